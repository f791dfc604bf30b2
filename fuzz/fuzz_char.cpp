// The text cutter and the path tools on arbitrary texts: no crash, and the invariants that tie
// them together (CHAR removes exactly what PARTS counts, LENGTH gives the asked length, PATHNORM
// closes with "\"). Input: one length byte, then text NUL part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "classlib/strings/cls_StringCount.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/tools/cls_StringURL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zrv::stavik::cls_StringCount;
  using Cut = zrv::stavik::cls_StringCut;
  using Url = zrv::stavik::cls_StringURL;
  if (size == 0) return 0;
  const int32_t len = static_cast<int8_t>(data[0]);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\0');
  const std::string_view text = rest.substr(0, cut);
  const std::string_view part = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  const std::string removed = Cut::removeAll(text, part);
  const auto count = static_cast<size_t>(cls_StringCount::parts(text, part));
  if (removed.size() != text.size() - count * part.size()) std::abort();
  if (part.empty() && removed != text) std::abort();

  const std::string fitted = Cut::length(text, len, part, (data[0] & 1) != 0, (data[0] & 2) != 0);
  if (fitted.size() != static_cast<size_t>(len > 0 ? len : 0)) std::abort();

  for (const std::string& piece : {Cut::fromFirst(text, part), Cut::fromLast(text, part), Cut::toFirst(text, part),
                                   Cut::toLast(text, part), Cut::valid(text, part), Cut::spaces(text),
                                   Cut::ident(text), Cut::phonetic(text)})
    if (piece.size() > 3 * text.size()) std::abort();

  const std::string norm = Url::pathNorm(text);
  if (!text.empty() && norm.back() != '\\') std::abort();
  (void)Url::path(text), (void)Url::file(text), (void)Url::postfix(text), (void)Url::prefix(text);
  (void)Url::noPostfix(text), (void)Url::pathPure(text), (void)Url::pathFirst(text), (void)Url::pathLast(text);
  (void)Url::pathExceptLast(text), (void)Url::drive(text);
  (void)Url::trace(text, part), (void)Url::relation(text, part);
  return 0;
}
