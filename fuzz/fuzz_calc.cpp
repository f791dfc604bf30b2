// The calculator on arbitrary terms: CALC either gives a finite number or raises its own
// "MATH_CALC" error, never anything else, and finishes in time and memory proportional to the
// term however deep its groups nest. SOLVE with a few named values and its silent form must
// behave the same way.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/script/cls_Math.h"
#include "platform/Error.h"
#include "platform/Variant.h"

namespace {

void expectCalcError(const zrv::Error& e) {
  if (e.number() != 4000 || e.source() != "MATH_CALC") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto math = zrv::make<zrv::stavik::cls_Math>();
  const std::string term(reinterpret_cast<const char*>(data), size);

  // RND draws another number at each evaluation, so only terms without it must repeat exactly.
  const bool repeatable = term.find_first_of("Rr") == std::string::npos;
  double viaTry = 0;
  const bool ok = math->tryCalc(term, viaTry);
  const std::string diagnostic = math->LASTERROR();
  try {
    const double r = math->CALC(term);
    if (!std::isfinite(r)) __builtin_trap();
    if (repeatable && (!ok || r != viaTry)) __builtin_trap();
  } catch (const zrv::Error& e) {
    if (repeatable && ok) __builtin_trap();
    expectCalcError(e);
  }
  if (repeatable && math->LASTERROR() != diagnostic) __builtin_trap();

  static zrv::Variant vars(zrv::Array::ofValues({zrv::Variant("X"), zrv::Variant(-3), zrv::Variant("width"),
                                                 zrv::Variant(1.5)}));
  try {
    const double r = math->SOLVE(term, vars);
    if (!std::isfinite(r)) __builtin_trap();
  } catch (const zrv::Error& e) {
    expectCalcError(e);
  }
  const double silent = math->SOLVE("!" + term, vars);  // never raises
  if (!std::isfinite(silent)) __builtin_trap();
  return 0;
}
