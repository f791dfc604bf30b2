/*
 * Turns a bare number into a complete EAN-13 or EAN-8 number and checks numbers against that form.
 * In automatic mode SORT picks the symbology from the length. COMPLETE pads or cuts the number to
 * its body and takes the last digit from CHECKDIGIT, and VALIDATE compares a number with what
 * COMPLETE makes of it.
 */
#include "classlib/resources/cls_BarcodeTool.h"

#include <string>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "platform/ClassInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_BarcodeTool, kLibrary, ClassKind::Creatable, "") {
  c.method("SORT", &cls_BarcodeTool::SORT, {"pNumber"});
  c.method("VALIDATE", &cls_BarcodeTool::VALIDATE, {"pNumber", opt("pMode", int32_t{ID_BarCode_Auto})});
  c.method("COMPLETE", &cls_BarcodeTool::COMPLETE, {"pNumber", opt("pMode", int32_t{ID_BarCode_Auto})});
  c.method("CHECKDIGIT", &cls_BarcodeTool::CHECKDIGIT, {"pNumber", opt("pMode", int32_t{ID_BarCode_Auto})});
}
ZRV_SERVICE("BARCODE", cls_BarcodeTool);

namespace mdl_Global {
Ref<cls_BarcodeTool> hBarcode() { return Services::get<cls_BarcodeTool>("BARCODE"); }
}  // namespace mdl_Global

int32_t cls_BarcodeTool::SORT(const std::string& pNumber) {
  switch (pNumber.size()) {
    case 7:
    case 8:
      return ID_BarCode_EAN8;
    case 12:
    case 13:
      return ID_BarCode_EAN13;
    default:
      return ID_BarCode_Unknown;
  }
}

std::string cls_BarcodeTool::CHECKDIGIT(const std::string& pNumber, int32_t pMode) {
  if (pMode == ID_BarCode_Auto) pMode = SORT(pNumber);
  if (pMode != ID_BarCode_EAN13 && pMode != ID_BarCode_EAN8) return "0";
  const size_t count = pMode == ID_BarCode_EAN13 ? 12 : 7;
  if (pNumber.size() < count) return std::string();
  // The sum runs over exactly the characters COMPLETE keeps, so a longer number cannot give a
  // check digit that disagrees with its completed form. The weights count from the right: the
  // digit next to the check digit always weighs 3.
  int sum = 0;
  for (size_t i = 0; i < count; ++i) {
    const char ch = pNumber[i];
    if (ch < '0' || ch > '9') return std::string();
    sum += (ch - '0') * ((count - i) % 2 == 1 ? 3 : 1);
  }
  // The outer modulo turns a 10 back into 0: 1234567 as EAN-8 sums to 3+2+9+4+15+6+21 = 60, so 10
  // - 0 ends as 0 and not as the character after 9.
  return std::string(1, static_cast<char>('0' + (10 - sum % 10) % 10));
}

std::string cls_BarcodeTool::COMPLETE(const std::string& pNumber, int32_t pMode) {
  if (pMode == ID_BarCode_Auto) pMode = SORT(pNumber);
  if (pMode != ID_BarCode_EAN13 && pMode != ID_BarCode_EAN8) raise(err::InvalidCall);
  // Both mode values equal the full length of their symbol, so one less is the body without the
  // check digit: 12 or 7.
  const size_t body = static_cast<size_t>(pMode) - 1;
  std::string number = pNumber;
  // Padding happens only with an explicit mode, since SORT accepts no length below the body. 123
  // as EAN-8 becomes 0000123, which gives CHECKDIGIT its seven characters.
  if (number.size() < body) number.insert(0, body - number.size(), '0');
  return number.substr(0, body) + CHECKDIGIT(number, pMode);
}

bool cls_BarcodeTool::VALIDATE(const std::string& pNumber, int32_t pMode) { return pNumber == COMPLETE(pNumber, pMode); }

}  // namespace zrv::stavik
