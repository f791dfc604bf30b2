// The page scanner of the page packing: any page, no crash; every literal handed to the packer
// lies inside the page; with a packer that keeps each literal the result holds no blank at either
// end and never grows beyond the page's lines with their added blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/internet/cls_InternetHTML.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zrv::stavik::cls_InternetHTML;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  size_t handed = 0;
  const std::string out = cls_InternetHTML::packPage(page, [&](const std::string& literal) {
    handed += literal.size();
    if (literal.size() > page.size()) std::abort();
    return literal;
  });
  if (handed > page.size()) std::abort();
  if (!out.empty() && (out.front() == ' ' || out.back() == ' ')) std::abort();
  if (out.size() > 3 * page.size() + 3) std::abort();
  // A packer that renames each literal sees the same literals.
  size_t again = 0;
  (void)cls_InternetHTML::packPage(page, [&](const std::string& literal) {
    again += literal.size();
    return std::string("x");
  });
  if (again != handed) std::abort();
  return 0;
}
