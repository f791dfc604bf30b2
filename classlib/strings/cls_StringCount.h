// The counting tools of the string services (their "count" member).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringCount : public Object {
  ZRV_OBJECT(cls_StringCount)
 public:
  // The number of non-overlapping occurrences of prSearch in prString from position pBeginAt
  // (1-based; below 1 counts as 1) on, searched left to right; 0 when pBeginAt lies beyond the
  // text or prSearch is empty. pIgnoreCases compares upper-cased; pUsePattern counts the parts
  // that match prSearch as a MATCH pattern (leftmost, then shortest, as REPLACE finds them).
  int32_t PARTS(std::string& prString, std::string& prSearch, bool pUsePattern = false, bool pIgnoreCases = false,
                int32_t pBeginAt = 1);

  // Direct form of PARTS.
  static int32_t parts(std::string_view text, std::string_view search, bool usePattern = false,
                       bool ignoreCase = false, int32_t beginAt = 1);
};

}  // namespace zrv::stavik
