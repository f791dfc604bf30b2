// Numbers and texts of binary digits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_PortToolConv : public Object {
  ZRV_OBJECT(cls_PortToolConv)
 public:
  // The number the digits of pExpression write, most significant first: each character adds its
  // digit value (other characters 0) and doubles the sum before the next ("21" gives 5). A value
  // beyond 32 bits raises 6 (overflow).
  int32_t BIN2LNG(const std::string& pExpression);
  // The binary digits of pExpression without leading zeros ("0" for 0). A negative number gives the
  // remainders of its halvings toward zero, 0 or -1 each ("-10-1" for -5).
  std::string LNG2BIN(int32_t pExpression);
};

}  // namespace zrv::stavik
