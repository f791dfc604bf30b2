// The term solver on arbitrary terms, with the default library only: SOLVE records what it cannot
// solve and never raises, however the brackets nest; dialogs are answered at once. The procedures
// run compiled, and their recursion is bounded so that no term runs long.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Ref<cls_Script> s = [] {
    auto script = make<cls_Script>();
    script->PARSE(
        "long n = 3; string t = \"ab\"; class c = (long m = 1; long * 2;);"
        "void f; f(long a, long b = 2) = (RETURN(a() * b()););"
        "void g; g(long k) = (IF(k() > 8) = (RETURN(k());); IF(k() < 2) = (RETURN(k() + n());); "
        "RETURN(g(k() - 1) + f(g(k() - 2); k())););");
    script->execute(true);
    return script;
  }();
  const std::string term(reinterpret_cast<const char*>(data), size);
  s->CONTROL()->ERRORCLEAR();
  Variant r;
  s->SOLVE(term, r);  // never raises
  return 0;
}
