// Checks and completes EAN-13 and EAN-8 numbers (sys_Global.BARCODE, mdl_Global::hBarcode): the
// symbology by length, the modulo-10 check digit with weights 1 and 3, padding and validation.
// The tool keeps no state.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_BarCode : int32_t {
  ID_BarCode_Unknown = -1,
  ID_BarCode_Auto = 0,
  ID_BarCode_EAN13 = 13,
  ID_BarCode_EAN8 = 8,
};

class cls_BarcodeTool : public Object {
  ZRV_OBJECT(cls_BarcodeTool)
 public:
  // By length only: 7 or 8 characters are EAN-8, 12 or 13 EAN-13, anything else unknown.
  int32_t SORT(const std::string& pNumber);
  // True when the number is already complete with its right check digit.
  bool VALIDATE(const std::string& pNumber, int32_t pMode = ID_BarCode_Auto);
  // The number padded on the left with "0" and ended with its computed check digit; an unknown
  // mode raises 5.
  std::string COMPLETE(const std::string& pNumber, int32_t pMode = ID_BarCode_Auto);
  // "0" to "9"; the empty text for a number too short for its mode or with a non-digit among the
  // characters that enter the sum; "0" for a mode other than EAN-13 and EAN-8.
  std::string CHECKDIGIT(const std::string& pNumber, int32_t pMode = ID_BarCode_Auto);
};

namespace mdl_Global {
// The calling thread's barcode tool.
Ref<cls_BarcodeTool> hBarcode();
}  // namespace mdl_Global

}  // namespace zrv::stavik
