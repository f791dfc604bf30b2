// The class source generator: from a class design to the text of one class module, in the
// ".cls" form of the generated language, that implements the framework's persistence contract.
//
// The text is 1252 with CR LF line ends; every banner and comment mark holds the euro sign as the
// byte 0x80. Nothing in a design is checked: names, types and switches are written as they stand,
// so a design file from elsewhere can put any text into the generated class.
//
// The generated DATA_DataCopy copies every bound member that is not an array and then sets pcDone,
// which would leave arrays behind; so when a bound member is an array the handler leaves pcDone
// as it is, and the companion copies through the package, which carries every array.
#pragma once

#include <string>

#include "platform/Object.h"

namespace zrv::oskaby {

class cls_Class;

// True when the type is a value type (declared without "New "): the generated language's plain
// types in any case, and any name holding "STR_" (structures) or "ENM_" (enumerations).
bool hIsVB(const std::string& pType);
// The first character in upper case, the rest in lower case.
std::string hName(const std::string& pName);
// The type as it stands for a value type, else "New " and the type.
std::string hNew(const std::string& pType);

// The class text of a design; pAttributes adds the ".cls" file header and its attribute lines.
// Works on a copy of the design, which it never changes.
std::string hCompile(const Ref<cls_Class>& pDesign, bool pAttributes);

}  // namespace zrv::oskaby
