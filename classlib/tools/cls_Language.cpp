/*
 * Turns the locale's numeric language identifier into a short specifier and picks among
 * caller-supplied values by it. The queries all go back to IDENTCODE, and the class keeps nothing
 * between calls. SPECIFIER splits the identifier into a primary and a sub language, and CHOICE
 * compares the result with the names listed in each pair.
 */
#include "classlib/tools/cls_Language.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "platform/Locale.h"
#include "platform/Text.h"

namespace zrv::stavik {

int32_t cls_Language::IDENTCODE() const { return locale::current().languageId; }

int16_t cls_Language::PRIMARY() const { return static_cast<int16_t>(IDENTCODE() & 0x3FF); }

std::string cls_Language::SPECIFIER() const {
  const int32_t id = IDENTCODE();
  const int primary = id & 0x3FF;
  // The bits above the low ten tell variants apart: 1033 is 9 + 1 * 1024 and gives "US", 2057 is 9
  // + 2 * 1024 and gives "UK".
  const int sub = id >> 10;
  switch (primary) {
    case 0: return "";
    case 7: return "DE";
    case 9:
      if (sub == 1) return "US";
      if (sub == 2) return "UK";
      return "??";
    case 12: return "FR";
    case 16: return "IL";
    case 21: return "PL";
    default: return "??";
  }
}

Variant cls_Language::CHOICE(ParamArray pPairs) const {
  std::vector<Variant> pairs;
  if (pPairs.size() == 1 && pPairs[0].isArray()) {
    const Array& a = pPairs[0].array();
    for (size_t i = 0; i < a.size(); ++i) pairs.push_back(a.at(i));
  } else {
    for (const Variant& v : pPairs) pairs.push_back(v.value());
  }
  // The fallback at the end reads pairs[1], so one whole pair must exist.
  if (pairs.size() < 2) return Variant();
  const std::string me = SPECIFIER();
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const std::string list = pairs[i].toString();
    size_t start = 0;
    // For "US,UK" start runs 0, 3, 6 and the loop ends, 6 being beyond the size of 5.
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      std::string name = list.substr(start, comma - start);
      const auto b = name.find_first_not_of(' ');
      const auto e = name.find_last_not_of(' ');
      name = b == std::string::npos ? std::string() : upper(name.substr(b, e - b + 1));
      if (name == me) return pairs[i + 1];
      start = comma + 1;
    }
  }
  return pairs[1];
}

ZRV_CLASS(cls_Language, kLibrary, ClassKind::Creatable, "") {
  c.get("PRIMARY", &cls_Language::PRIMARY);
  c.get("SPECIFIER", &cls_Language::SPECIFIER);
  c.method("CHOICE", &cls_Language::CHOICE, {"pChoices"});
  c.get("IDENTCODE", &cls_Language::IDENTCODE);
}
ZRV_SERVICE("LANGUAGE", cls_Language);

namespace mdl_Global {
Ref<cls_Language> hLanguage() { return Services::get<cls_Language>("LANGUAGE"); }
}  // namespace mdl_Global

}  // namespace zrv::stavik
