// Barcode numbers come from scanners, forms and imported lists, so the number tool and the symbol
// builder take any text. Checking, completing and filling must end in a result or error 5, a
// completed number must validate, and a filled symbol always has the bar count of its symbology.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classlib/resources/cls_Barcode.h"
#include "classlib/resources/cls_BarcodeTool.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int32_t kModes[4] = {ID_BarCode_Auto, ID_BarCode_EAN13, ID_BarCode_EAN8, 7};
  const int32_t mode = kModes[data[0] & 3];
  const std::string number(reinterpret_cast<const char*>(data + 1), size - 1);
  auto tool = make<cls_BarcodeTool>();
  (void)tool->SORT(number);
  (void)tool->CHECKDIGIT(number, mode);
  try {
    const std::string completed = tool->COMPLETE(number, mode);
    const bool digitsOnly = completed.find_first_not_of("0123456789") == std::string::npos;
    if (digitsOnly && !tool->VALIDATE(completed, mode == ID_BarCode_Auto ? tool->SORT(completed) : mode)) std::abort();
  } catch (const Error& e) {
    if (e.number() != 5) std::abort();
  }
  auto code = make<cls_Barcode>();
  try {
    code->FILL(number, mode);
  } catch (const Error& e) {
    if (e.number() != 5) std::abort();
  }
  if (code->mode() == 13 && code->elemCount() != 30) std::abort();
  if (code->mode() == 8 && code->elemCount() != 22) std::abort();
  code->RENDER(ObjectRef(), 0, 0, 34.02, 30);
  return 0;
}
