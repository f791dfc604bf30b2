// Replacement on arbitrary texts: always ends (chains that rebuild the search text are cut),
// memory stays proportional to the texts, and small cases agree with the restart-at-the-start
// rule applied step by step, pattern search with a brute-force leftmost-shortest search, and
// searches without regard to case with case-sensitive ones in upper-cased texts.
// Input: one byte (bits 0-1 mode, bit 2 patterns, bit 3 ignore case), then text NUL search NUL
// replacement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "classlib/strings/cls_String.h"
#include "classlib/strings/cls_StringCount.h"
#include "platform/Text.h"

namespace {

using zrv::stavik::cls_String;

std::optional<std::string> naiveRestart(std::string t, std::string_view s, std::string_view r) {
  for (int steps = 0; steps < 200; ++steps) {
    const size_t p = t.find(s);
    if (p == std::string::npos) return t;
    t.replace(p, s.size(), r);
    if (t.size() > 4096) return std::nullopt;
  }
  return std::nullopt;
}

std::pair<size_t, size_t> bruteFind(std::string_view text, std::string_view pattern) {
  if (pattern.find_first_not_of('*') == std::string_view::npos) return {std::string_view::npos, 0};
  for (size_t i = 0; i < text.size(); ++i)
    for (size_t l = 1; i + l <= text.size(); ++l)
      if (cls_String::match(text.substr(i, l), pattern)) return {i, l};
  return {std::string_view::npos, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t mode = data[0] & 3;
  const bool patterns = (data[0] & 4) != 0;
  const bool ignoreCase = (data[0] & 8) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t a = rest.find('\0');
  const std::string_view text = rest.substr(0, a);
  std::string_view search, with;
  if (a != std::string_view::npos) {
    rest.remove_prefix(a + 1);
    const size_t b = rest.find('\0');
    search = rest.substr(0, b);
    if (b != std::string_view::npos) with = rest.substr(b + 1);
  }

  const std::string out = cls_String::replace(text, search, with, mode, patterns, ignoreCase);
  // Bounded growth: every replacement found in the text itself, plus the chain budget.
  const size_t bound = text.size() * (with.size() + 1) + 16 * (text.size() + with.size() + 4096);
  if (out.size() > bound) std::abort();
  if (search.empty() && out != text) std::abort();
  // Ignoring case finds exactly what a case-sensitive search finds in the upper-cased texts.
  if (ignoreCase && zrv::upper(out) != cls_String::replace(zrv::upper(text), zrv::upper(search), zrv::upper(with),
                                                           mode, patterns, false))
    std::abort();

  if (!patterns && !ignoreCase && mode == 0 && !search.empty() && text.size() <= 16 && search.size() <= 4 &&
      with.size() <= 6 && with.find(search) == std::string_view::npos) {
    const auto expected = naiveRestart(std::string(text), search, with);
    if (expected && *expected != out) std::abort();
  }
  if (patterns && !search.empty() && text.size() <= 24 && search.size() <= 8 &&
      cls_String::findPattern(text, search) != bruteFind(text, search))
    std::abort();
  (void)zrv::stavik::cls_StringCount::parts(text, search, patterns, ignoreCase, 1);
  return 0;
}
