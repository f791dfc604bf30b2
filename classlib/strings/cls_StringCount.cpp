// The counting tools; see cls_StringCount.h.
#include "classlib/strings/cls_StringCount.h"

#include <limits>

#include "classlib/Library.h"
#include "classlib/strings/cls_String.h"
#include "platform/Text.h"

namespace zrv::stavik {

// Counts the non-overlapping occurrences of a search text within a text. The registered PARTS only
// forwards to the static parts, which folds both texts if asked and then steps from match to
// match, by plain search or through cls_String::findPattern.
ZRV_CLASS(cls_StringCount, kLibrary, ClassKind::NotCreatable, "") {
  c.method(
      "PARTS", &cls_StringCount::PARTS,
      {"prString", "prSearch", opt("pUsePattern", false), opt("pIgnoreCases", false), opt("pBeginAt", int32_t{1})});
}

int32_t cls_StringCount::PARTS(std::string& prString, std::string& prSearch, bool pUsePattern, bool pIgnoreCases,
                               int32_t pBeginAt) {
  return parts(prString, prSearch, pUsePattern, pIgnoreCases, pBeginAt);
}

int32_t cls_StringCount::parts(std::string_view text, std::string_view search, bool usePattern, bool ignoreCase,
                               int32_t beginAt) {
  const size_t from = beginAt > 1 ? static_cast<size_t>(beginAt) - 1 : 0;
  if (search.empty() || from >= text.size()) return 0;
  std::string foldedText, foldedSearch;
  // text and search become views into the folded copies, so those are declared outside this block
  // and must outlive both loops.
  if (ignoreCase) {
    foldedText = upper(text);
    foldedSearch = upper(search);
    text = foldedText;
    search = foldedSearch;
  }
  int64_t n = 0;
  if (usePattern) {
    for (auto m = cls_String::findPattern(text, search, from); m.first != std::string_view::npos;
         m = cls_String::findPattern(text, search, m.first + m.second))
      ++n;
  } else {
    // Resuming behind the whole match keeps the parts apart: "aaaa" holds "aa" twice, not three
    // times. The empty search text, which would never advance, has already returned 0.
    for (size_t p = text.find(search, from); p != std::string_view::npos; p = text.find(search, p + search.size())) ++n;
  }
  return static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

}  // namespace zrv::stavik
