// Helpers of the script tests: a script parsed from a text and run, and its globals read back.
#pragma once

#include <string>

#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"

namespace zrv::stavik::scripttest {

inline Ref<cls_Script> parsed(const std::string& source) {
  auto s = make<cls_Script>();
  s->PARSE(source);
  return s;
}

inline Ref<cls_Script> ran(const std::string& source) {
  auto s = parsed(source);
  s->execute(true);
  return s;
}

// The content of a global variable, Empty when there is none.
inline Variant global(const Ref<cls_Script>& s, const std::string& name) {
  Ref<cls_ScriptVar> v = s->GLOBALS()->find(name);
  return v ? v->CONTENT() : Variant();
}

inline int32_t errorId(const Ref<cls_Script>& s) { return s->CONTROL()->ERRORID; }
inline int32_t errorLevel(const Ref<cls_Script>& s) { return s->CONTROL()->ERRORLEVEL; }

}  // namespace zrv::stavik::scripttest
