/*
 * Converts between texts of binary digits and 32-bit whole numbers, one loop over the digits in
 * each direction.
 */
#include "classlib/pim/cls_PortToolConv.h"

#include <climits>

#include "classlib/Library.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_PortToolConv, kLibrary, ClassKind::Creatable, "") {
  c.method("BIN2LNG", &cls_PortToolConv::BIN2LNG, {"pExpression"});
  c.method("LNG2BIN", &cls_PortToolConv::LNG2BIN, {"pExpression"});
}

int32_t cls_PortToolConv::BIN2LNG(const std::string& pExpression) {
  int64_t sum = 0;
  for (size_t i = 0; i < pExpression.size(); ++i) {
    const char ch = pExpression[i];
    sum += (ch >= '0' && ch <= '9') ? ch - '0' : 0;
    if (i + 1 < pExpression.size()) sum *= 2;
    // Tested after every character, so the 64-bit sum stays far from its own limit. A 1 followed
    // by 31 zeros raises before the last zero is read.
    if (sum > INT32_MAX) raise(err::Overflow);
  }
  return static_cast<int32_t>(sum);
}

std::string cls_PortToolConv::LNG2BIN(int32_t pExpression) {
  std::string out;
  int32_t n = pExpression;
  do {
    const int32_t quotient = n / 2;  // toward zero
    // Remainders come lowest digit first, so each goes in front: 6 gives 0, 1, 1 and the text
    // "110".
    out.insert(0, std::to_string(n - 2 * quotient));
    n = quotient;
  } while (n != 0);
  return out;
}

}  // namespace zrv::stavik
