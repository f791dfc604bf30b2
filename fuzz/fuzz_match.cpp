// Wildcard matching on arbitrary texts and patterns: never crashes, stays within text x pattern
// steps (long inputs full of stars must not hang), and agrees with a table-driven reference on
// small inputs. Input: one flag byte (bit 0 ignore case), then text NUL pattern.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/strings/cls_String.h"
#include "platform/Text.h"

namespace {

// dp[i][j]: text from i matches pattern from j.
bool reference(std::string_view text, std::string_view pattern, bool ignoreCase) {
  if (text.empty()) return pattern.empty() || pattern == "*";
  const size_t n = text.size(), m = pattern.size();
  std::vector<std::vector<char>> dp(n + 1, std::vector<char>(m + 1, 0));
  dp[n][m] = 1;
  for (size_t j = m; j-- > 0;) dp[n][j] = pattern[j] == '*' && dp[n][j + 1];
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;) {
      const char p = pattern[j];
      if (p == '*')
        dp[i][j] = dp[i][j + 1] || dp[i + 1][j];
      else if (p == '?' || p == text[i] ||
               (ignoreCase && zrv::upperChar(static_cast<unsigned char>(p)) ==
                                  zrv::upperChar(static_cast<unsigned char>(text[i]))))
        dp[i][j] = dp[i + 1][j + 1];
    }
  return dp[0][0] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool ignoreCase = (data[0] & 1) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\0');
  const std::string_view text = rest.substr(0, cut);
  const std::string_view pattern = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  const bool got = zrv::stavik::cls_String::match(text, pattern, ignoreCase);
  if (text.size() <= 64 && pattern.size() <= 64 && got != reference(text, pattern, ignoreCase)) std::abort();
  // A text matches itself when it holds no wildcard, and always matches "*".
  if (!zrv::stavik::cls_String::match(text, "*")) std::abort();
  if (text.find_first_of("*?") == std::string_view::npos && !zrv::stavik::cls_String::match(text, text)) std::abort();
  return 0;
}
