// The recent-documents list is a file other programs write. Whatever it holds, adding an entry
// either leaves it alone or gives a list that ends as the old one did and holds the entry; adding
// the same entry again replaces it, so the list then holds it no more often than before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/system/ShellRecent.h"

using namespace zrv::stavik::mdl_Shell;

namespace {

size_t countOf(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const std::string_view old(reinterpret_cast<const char*>(data), size);
  const RecentEntry entry{"file:///zrv/fuzz%20entry", "text/plain", "fuzz", "2026-12-17T09:30:00.000000Z"};
  const auto text = hAddBookmark(old, entry);
  if (!text) return 0;
  constexpr std::string_view kMine = "<bookmark href=\"file:///zrv/fuzz%20entry\"";
  if (text->find(kMine) == std::string::npos) std::abort();
  const size_t footer = old.rfind("</xbel>");
  if (footer != std::string_view::npos && std::string_view(*text).substr(text->size() - (old.size() - footer)) !=
                                              old.substr(footer))
    std::abort();
  const auto twice = hAddBookmark(*text, entry);
  // Outside the root element nothing is touched, so count there and inside alike.
  if (!twice || countOf(*twice, std::string(kMine)) != countOf(*text, std::string(kMine))) std::abort();
  return 0;
}
