// The page scanner of the page packing: any page, no crash; the literals handed to the packer
// together never exceed the page with its normalised line ends (each CR outside quotes becomes
// " " CR LF); with a packer that keeps each literal the result holds no blank at either end and
// never grows beyond that either; a renaming packer sees the same literals.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/internet/cls_InternetHTML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zrv::stavik::cls_InternetHTML;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const size_t bound = 3 * page.size() + 3;
  size_t handed = 0;
  const std::string out = cls_InternetHTML::packPage(page, [&](const std::string& literal) {
    handed += literal.size();
    return literal;
  });
  if (handed > bound) std::abort();
  if (!out.empty() && (out.front() == ' ' || out.back() == ' ')) std::abort();
  if (out.size() > bound) std::abort();
  // A packer that renames each literal sees the same literals.
  size_t again = 0;
  (void)cls_InternetHTML::packPage(page, [&](const std::string& literal) {
    again += literal.size();
    return std::string("x");
  });
  if (again != handed) std::abort();
  return 0;
}
