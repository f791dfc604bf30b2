// The enumerations of the script language: variable sorts, error numbers and levels, and the
// descriptions of command libraries.
#pragma once

#include <cstdint>

namespace zrv::stavik {

// The fixed int32_t base lets a variable hold numbers that have no enumerator, so a switch over a
// converted value needs a default branch.
enum enm_VarSort : int32_t {
  ID_VarSort_Void = 0,
  ID_VarSort_Long = 1,
  ID_VarSort_Double = 2,
  ID_VarSort_String = 3,
  ID_VarSort_Term = 4,
  ID_VarSort_Jumpmark = 5,
  ID_VarSort_None = 6,
  ID_VarSort_Class = 7,
  // 256 and 512 are single bits above the low byte and share none with the sorts 0 to 7.
  ID_VarSort_Procedure = 256,
  ID_VarSort_VarDef = 512,
};

// Levels and error numbers overlap: 1000 is Runtime here but CommentNotOpened in
// enm_ScriptErrorID, so a bare number means nothing without knowing which of the two it is.
enum enm_ScriptErrorLevel : int32_t {
  ID_ScriptErrorLevel_None = 0,
  ID_ScriptErrorLevel_Loading = 10,
  ID_ScriptErrorLevel_Parser = 20,
  ID_ScriptErrorLevel_Solver = 30,
  ID_ScriptErrorLevel_Definition = 40,
  ID_ScriptErrorLevel_Syntax = 50,
  ID_ScriptErrorLevel_Interpreter = 60,
  ID_ScriptErrorLevel_Internal = 70,
  ID_ScriptErrorLevel_Runtime = 1000,
};

enum enm_ScriptErrorID : int32_t {
  ID_ScriptError_None = 0,
  // Up to 1005 the numbers form pairs: even for a missing opening, the next odd one for a missing
  // close.
  ID_ScriptError_CommentNotOpened = 1000,
  ID_ScriptError_CommentNotClosed = 1001,
  ID_ScriptError_BracketNotOpened = 1002,
  ID_ScriptError_BracketNotClosed = 1003,
  ID_ScriptError_TextNotOpened = 1004,
  ID_ScriptError_TextNotClosed = 1005,
  ID_ScriptError_EmptyCommandNotAllowed = 1054,
  ID_ScriptError_LeftValueMissing = 1055,
  ID_ScriptError_DefinitionNotAllowedHere = 1060,
  ID_ScriptError_RedefinitionWithWrongType = 1061,
  ID_ScriptError_ParametersNotAllowedInClass = 1065,
  ID_ScriptError_ClassNotYetDeclared = 1066,
  ID_ScriptError_NotAClass = 1067,
  ID_ScriptError_WrongType = 1068,
  ID_ScriptError_InvalidArrayMacro = 2000,
  ID_ScriptError_InvalidIdentifier = 2001,
  ID_ScriptError_InvalidOperator = 2002,
  ID_ScriptError_InvalidVarType = 2003,
  ID_ScriptError_CouldNotSolve = 3000,
  ID_ScriptError_ParameterNotOptional = 4000,
  ID_ScriptError_CommandOrVarUnknown = 4001,
  ID_ScriptError_IndexInvalid = 7000,
  // Also what a script reports when it nests or recurses deeper than the interpreter allows.
  ID_ScriptError_Unknown = 10000,
  ID_ScriptError_CommandIndexInvalid = 10002,
  ID_ScriptError_InvalidFetchCall = 10003,
  ID_ScriptError_SubspaceNotInitialized = 10004,
};

// A larger number means a higher priority, with Internal above High.
enum enm_LibPriority : int32_t {
  ID_LibPriority_None = 0,
  ID_LibPriority_Low = 4,
  ID_LibPriority_Normal = 6,
  ID_LibPriority_High = 8,
  ID_LibPriority_Internal = 10,
};

// The scale runs from risky to harmless, so a zero-initialised value means HighRisk, and a higher
// number means less risk.
enum enm_LibSecurity : int32_t {
  ID_LibSecurity_HighRisk = 0,
  ID_LibSecurity_NormalRisk = 5,
  ID_LibSecurity_NoRsik = 10,
};

// Zero is a real choice here, not "none": an unset value selects priority order.
enum enm_LibSort : int32_t {
  ID_LibSort_Priority = 0,
  ID_LibSort_Alphabetical = 1,
};

}  // namespace zrv::stavik
