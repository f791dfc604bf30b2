// The lexical tools of the script language: character classes, the identifier rule, the
// classification of a text into a value kind, quoting, and shortcuts that make a script from
// source text or from a file. The parser and the solver decide with the static forms; the
// library hands out two instances per thread, the interpreter's own (mdl_Global::vTool) and the
// client's (the "SCRIPT" service, sys_Global.SCRIPT).
#pragma once

#include <string>
#include <string_view>

#include "classlib/script/ScriptEnums.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Script;

class cls_ScriptTool : public Object {
  ZRV_OBJECT(cls_ScriptTool)
 public:
  // A place where a client may keep a script; nothing here reads it.
  Ref<cls_Script> DEFAULT() const { return default_; }
  void setDEFAULT(const Ref<cls_Script>& pValue) { default_ = pValue; }
  // A new script after its PARSE of the text.
  Ref<cls_Script> PARSE(const std::string& pSourcecode);
  // A new script after its LOAD of the file (not run); also when loading failed.
  Ref<cls_Script> LOAD(const std::string& pFile);
  // Loads the file as a local file, runs it as its own procedure and answers CONTROL.RESULT.
  Variant EXECUTE(const std::string& pFile);
  bool ISCHAR(const std::string& pChar) const { return isChar(pChar); }
  bool ISVALUE(const std::string& pChar) const { return isValue(pChar); }
  bool ISWHITESPACE(const std::string& pChar) const { return isWhitespace(pChar); }
  bool ISIDENTIFIER(const std::string& pIdent) const { return isIdentifier(pIdent); }
  // With pOnlyConvertString the sort of a type word; otherwise the value kind of a text.
  int32_t EXPRESSIONTYPE(const std::string& pContent, bool pOnlyConvertString = false);
  std::string QUOTE(const std::string& pValue) const { return quote(pValue); }
  std::string UNQUOTE(const std::string& pValue) const { return std::string(unquote(pValue)); }

  static bool isChar(std::string_view c);
  static bool isValue(std::string_view c);
  static bool isWhitespace(std::string_view c);
  static bool isIdentifier(std::string_view ident);
  // The classification without the type-word form: void, body, long, double, quoted text, term or
  // variable definition.
  static enm_VarSort classify(std::string_view content);
  static std::string quote(std::string_view v) { return "\"" + std::string(v) + "\""; }
  // The text between the quotes when both ends are quotes (a lone quote is no quoted text).
  static std::string_view unquote(std::string_view v);
  static bool isQuoted(std::string_view v);
  // Spaces removed at both ends (only spaces, as the language's trim does).
  static std::string_view trim(std::string_view v);

 private:
  Ref<cls_Script> default_;
};

namespace mdl_Global {
// The interpreter's own tool on this thread.
Ref<cls_ScriptTool> vTool();
// The client's tool on this thread (the "SCRIPT" service).
Ref<cls_ScriptTool> hScript();
}  // namespace mdl_Global

}  // namespace zrv::stavik
