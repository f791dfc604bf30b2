/*
 * Decides what a piece of script text is (letter, number, identifier, quoted text, kind of
 * expression) and makes scripts from text or files. The static tests look characters up in fixed
 * sets, and classify runs them in a set order, the first match deciding. PARSE, LOAD and EXECUTE
 * work on a new cls_Script per call and keep no hold on it. Interpreter and client reach separate
 * instances, through vTool and hScript.
 */
#include "classlib/script/cls_ScriptTool.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptVar.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ScriptTool, kLibrary, ClassKind::Creatable, "") {
  c.propSet("DEFAULT", &cls_ScriptTool::DEFAULT, &cls_ScriptTool::setDEFAULT);
  c.method("PARSE", &cls_ScriptTool::PARSE, {"pSourcecode"});
  c.method("LOAD", &cls_ScriptTool::LOAD, {"pFile"});
  c.method("EXECUTE", &cls_ScriptTool::EXECUTE, {"pFile"});
  c.method("ISCHAR", &cls_ScriptTool::ISCHAR, {"pChar"});
  c.method("ISVALUE", &cls_ScriptTool::ISVALUE, {"pChar"});
  c.method("ISWHITESPACE", &cls_ScriptTool::ISWHITESPACE, {"pChar"});
  c.method("ISIDENTIFIER", &cls_ScriptTool::ISIDENTIFIER, {"pIdent"});
  c.method("EXPRESSIONTYPE", &cls_ScriptTool::EXPRESSIONTYPE, {"pContent", opt("pOnlyConvertString", false)});
  c.method("QUOTE", &cls_ScriptTool::QUOTE, {"pValue"});
  c.method("UNQUOTE", &cls_ScriptTool::UNQUOTE, {"pValue"});
}

ZRV_SERVICE("SCRIPT", cls_ScriptTool);

namespace mdl_Global {
Ref<cls_ScriptTool> hScript() { return Services::get<cls_ScriptTool>("SCRIPT"); }
// The interpreter's own instance, apart from the client's so that a client's DEFAULT never
// reaches the interpreter.
Ref<cls_ScriptTool> vTool() {
  thread_local ThreadObject<Ref<cls_ScriptTool>> tool;
  if (!*tool) *tool = make<cls_ScriptTool>();
  return *tool;
}
}  // namespace mdl_Global

namespace {

// Windows-1252: Ü Ö Ä ü ö ä ß.
constexpr std::string_view kToolLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xDC\xD6\xC4\xFC\xF6\xE4\xDF";
constexpr std::string_view kToolValueChars = "-1234567890,.";
constexpr std::string_view kToolWhite = " \t\r\n";
constexpr std::string_view kToolFirstName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xDC\xD6\xC4\xFC\xF6\xE4_";
// Digits, point and brackets may follow the first character, so a path such as a.[1].b passes as
// one identifier. ß counts as a letter but is in neither name set.
constexpr std::string_view kToolFurtherName = "[]ABCDEFGHIJKLMNOPQRSTUVWXYZ\xDC\xD6\xC4\xFC\xF6\xE4" "1234567890_.";

// The text is looked up as one run in upper case: in the letter set "bcd" is found and "bd" is
// not. Empty text has to be refused first, since find would report it at position 0.
bool toolContains(std::string_view set, std::string_view text) {
  return !text.empty() && set.find(upper(std::string(text))) != std::string_view::npos;
}

bool toolInSet(std::string_view set, char ch) {
  const std::string u = upper(std::string(1, ch));
  return set.find(u[0]) != std::string_view::npos;
}

}  // namespace

bool cls_ScriptTool::isChar(std::string_view c) { return toolContains(kToolLetters, c); }
bool cls_ScriptTool::isWhitespace(std::string_view c) { return toolContains(kToolWhite, c); }

bool cls_ScriptTool::isValue(std::string_view c) {
  if (c.empty()) return false;
  for (char ch : c)
    if (kToolValueChars.find(ch) == std::string_view::npos) return false;
  return true;
}

bool cls_ScriptTool::isIdentifier(std::string_view ident) {
  // A closing index is cut off at the first bracket, so its expression is not held to the name
  // rules: "list[i+1]" is tested as "list". "[1]" leaves nothing and is refused.
  if (ident.find('[') != std::string_view::npos && !ident.empty() && ident.back() == ']')
    ident = ident.substr(0, ident.find('['));
  if (ident.empty()) return false;
  if (!toolInSet(kToolFirstName, ident[0])) return false;
  for (size_t i = 1; i < ident.size(); ++i)
    if (!toolInSet(kToolFurtherName, ident[i])) return false;
  return true;
}

std::string_view cls_ScriptTool::trim(std::string_view v) {
  const size_t b = v.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return v.substr(b, v.find_last_not_of(' ') - b + 1);
}

bool cls_ScriptTool::isQuoted(std::string_view v) {
  // A quote in between disqualifies the text; otherwise "a" + "b" would pass for one string and
  // classify could not answer term.
  return v.size() >= 2 && v.front() == '"' && v.back() == '"' && v.substr(1, v.size() - 2).find('"') == std::string_view::npos;
}

std::string_view cls_ScriptTool::unquote(std::string_view v) {
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

enm_VarSort cls_ScriptTool::classify(std::string_view content) {
  const std::string_view t = trim(content);
  if (t.empty()) return ID_VarSort_Void;
  // A body shows by the semicolon before its closing parenthesis: (RETURN 1;) is a procedure,
  // while (1) falls through the later tests and ends as a term.
  if (t.front() == '(' && t.back() == ')') {
    const std::string_view inner = trim(t.substr(0, t.size() - 1));
    if (!inner.empty() && inner.back() == ';') return ID_VarSort_Procedure;
  }
  if (isValue(t)) return t.find_first_of(".,") != std::string_view::npos ? ID_VarSort_Double : ID_VarSort_Long;
  if (isQuoted(t)) return ID_VarSort_String;
  const size_t space = t.find(' ');
  if (space == std::string_view::npos) return ID_VarSort_Term;
  std::string_view rest = t.substr(space + 1);
  // Drops the initial value: "long x = 5" leaves "x" and is a definition, "a + b" leaves "+ b" and
  // is a term. The first word is not checked here.
  if (const size_t eq = rest.find('='); eq != std::string_view::npos) rest = rest.substr(0, eq);
  return isIdentifier(trim(rest)) ? ID_VarSort_VarDef : ID_VarSort_Term;
}

int32_t cls_ScriptTool::EXPRESSIONTYPE(const std::string& pContent, bool pOnlyConvertString) {
  // The type words are known to GETSORT alone, so a throwaway variable answers; an unknown word is
  // reported there as a parser error and gives 0.
  if (pOnlyConvertString) return make<cls_ScriptVar>()->GETSORT(pContent);
  return classify(pContent);
}

Ref<cls_Script> cls_ScriptTool::PARSE(const std::string& pSourcecode) {
  auto s = make<cls_Script>();
  s->PARSE(pSourcecode);
  return s;
}

Ref<cls_Script> cls_ScriptTool::LOAD(const std::string& pFile) {
  auto s = make<cls_Script>();
  s->load(pFile, false);
  return s;
}

Variant cls_ScriptTool::EXECUTE(const std::string& pFile) {
  auto s = make<cls_Script>();
  s->load(pFile, true);
  return s->CONTROL()->RESULT;
}

}  // namespace zrv::stavik
