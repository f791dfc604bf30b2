/*
 * Registers the folder favourite and its list with the class system and keeps such a list in the
 * registry. A stored list is one count value plus up to four text values per entry, all in one key
 * and named from the same stem. Saving and loading first turn the caller's key text into that key
 * and stem by the same helper, so equal arguments reach the same list. Saving clears the list
 * stored before and then writes; loading empties the list in memory and then reads, letting the
 * values found limit the count. Entries are numbered from 1 in memory and in the registry alike.
 */
#include "classlib/ui/cls_DialogFolderFavorite.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "classlib/Library.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_DialogFolderFavorite, kLibrary, ClassKind::Creatable, "") {
  using C = cls_DialogFolderFavorite;
  c.field("TEXT", &C::TEXT);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("ICON", &C::ICON);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("URL", &C::URL, &C::letURL);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_DialogFolderFavorites, kLibrary, ClassKind::Creatable, "") {
  using C = cls_DialogFolderFavorites;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  // A registered call that omits pForceIndex gets false here but true in ITEM. REMOVEFOLDER has a
  // position in hand and passes true itself.
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {"pURL", opt("pText", ""), opt("pDescription", ""), opt("pIcon", "")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("LOADREG", &C::LOADREG, {"pHKey", "pKey"});
  c.method("SAVEREG", &C::SAVEREG, {"pHKey", "pKey"});
  c.method("CLEAR", &C::CLEAR);
  c.method("REMOVEFOLDER", &C::REMOVEFOLDER, {"pPath"});
  c.implements("tmp_Database");
  c.implements("tmp_Data");
}

namespace {

// Where a list lies: the key that holds its values and the stem every value name begins with.
struct FavoriteList {
  std::string key;
  std::string stem;
};

// A trailing backslash means the text names no list, so the default name is added: "App\" becomes
// "App\FolderFavorites". Any other text is split as it stands.
FavoriteList favoriteListAt(const std::string& pKey) {
  std::string path = pKey;
  if (!path.empty() && path.back() == '\\') path += "FolderFavorites";
  const mdl_Registry::KeyText k = mdl_Registry::hSplitKey(path);
  return {k.path, k.name};
}

// favoriteEntryOf recognises only these parts, while LOADREG and SAVEREG spell them out
// themselves. A part added there but not here would survive clearFavoriteList and not count as an
// entry when loading.
const char* const kFavoriteParts[] = {"TEXT", "URL", "DESCRIPTION", "ICON"};

std::string favoriteValueName(const std::string& stem, int32_t i, const char* part) {
  return stem + "[" + std::to_string(i) + "]." + part;
}

// The entry number of a value name of the list, 0 for any other name.
int32_t favoriteEntryOf(const std::string& stem, const std::string& name) {
  // The length test comes first because it makes reading the character after the stem valid. The
  // stem is matched without regard to case.
  if (name.size() <= stem.size() + 1 || !equalsNoCase(name.substr(0, stem.size()), stem) || name[stem.size()] != '[')
    return 0;
  size_t i = stem.size() + 1;
  // 64 bits hold the one step beyond INT32_MAX that ends the digit loop, so a long number is
  // rejected below instead of overflowing.
  int64_t n = 0;
  const size_t digits = i;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && n <= INT32_MAX) n = n * 10 + (name[i++] - '0');
  // With the stem "Fav", "Fav[12].URL" gives 12, while "Fav[].URL", "Fav[0].URL" and "Fav[12]URL"
  // give 0.
  if (i == digits || n < 1 || n > INT32_MAX || name.compare(i, 2, "].") != 0) return 0;
  const std::string part = name.substr(i + 2);
  for (const char* p : kFavoriteParts)
    if (equalsNoCase(part, p)) return static_cast<int32_t>(n);
  return 0;
}

// The entry numbers of the values present, from 1 to at most limit. A list is found by walking its
// key's values, so a damaged count never makes anyone walk a billion names.
std::vector<std::pair<std::string, int32_t>> favoriteValues(reg::HKey key, const std::string& stem, int32_t limit) {
  // The names are collected before anyone acts on them: deleting during the walk would shift the
  // indexes and skip values. An entry appears once for each of its parts present.
  std::vector<std::pair<std::string, int32_t>> out;
  std::string name;
  for (uint32_t i = 0; reg::enumValue(key, i, name) == reg::Success; ++i) {
    const int32_t n = favoriteEntryOf(stem, name);
    if (n >= 1 && n <= limit) out.emplace_back(name, n);
  }
  return out;
}

// Deletes the list stored before: the values of its entries up to its count, then the count.
void clearFavoriteList(reg::HKey key, const std::string& stem) {
  const int32_t stored = mdl_Registry::hQueryLong(key, mdl_Registry::hCountName(stem)).value_or(-1);
  if (stored <= 0) return;
  for (const auto& [name, n] : favoriteValues(key, stem, stored)) reg::deleteValue(key, name);
  // The count goes last, so a clearing that breaks off can still find the remaining values next
  // time.
  reg::deleteValue(key, mdl_Registry::hCountName(stem));
}

}  // namespace

Ref<cls_DialogFolderFavorite> cls_DialogFolderFavorites::CREATE(const std::string& pURL, const std::string& pText,
                                                                const std::string& pDescription,
                                                                const std::string& pIcon) {
  auto favorite = make<cls_DialogFolderFavorite>();
  favorite->letURL(pURL);
  // Without a text, the last part of the path serves as the caption. The URL as passed in is also
  // the ID handed to store.
  favorite->TEXT = pText.empty() ? make<cls_StringURL>()->PATHLAST(pURL) : pText;
  favorite->DESCRIPTION = pDescription;
  favorite->ICON = pIcon;
  return store(favorite, pURL);
}

bool cls_DialogFolderFavorites::LOADREG(int32_t pHKey, const std::string& pKey) {
  const FavoriteList list = favoriteListAt(pKey);
  // Emptied before the key is opened, so a failed load leaves an empty list, not the old entries.
  clearEntries();
  const mdl_Registry::OpenKey key(mdl_Registry::hOpenKeyRead(pHKey, list.key));
  if (!key) return false;
  const std::optional<int32_t> stored = mdl_Registry::hQueryLong(key.get(), mdl_Registry::hCountName(list.stem));
  if (!stored) return false;
  // A stored count of zero is a valid empty list and succeeds; a missing count fails above.
  if (*stored <= 0) return true;
  // A count above the highest entry present is cut to it; gaps below give empty favourites.
  int32_t count = 0;
  // With a stored count of 1000 and values only for entries 1 and 3, count becomes 3 and entry 2
  // loads empty.
  for (const auto& entry : favoriteValues(key.get(), list.stem, *stored)) count = std::max(count, entry.second);
  auto text = [&](int32_t i, const char* part) {
    return mdl_Registry::hQueryText(key.get(), favoriteValueName(list.stem, i, part), INT32_MAX).value_or("");
  };
  for (int32_t i = 1; i <= count; ++i) {
    auto favorite = make<cls_DialogFolderFavorite>();
    favorite->TEXT = text(i, "TEXT");
    favorite->letURL(text(i, "URL"));
    favorite->DESCRIPTION = text(i, "DESCRIPTION");
    favorite->ICON = text(i, "ICON");
    append(favorite);
  }
  return true;
}

bool cls_DialogFolderFavorites::SAVEREG(int32_t pHKey, const std::string& pKey) {
  const FavoriteList list = favoriteListAt(pKey);
  const mdl_Registry::OpenKey key(mdl_Registry::hCreateKey(pHKey, list.key));
  if (!key) return false;
  // Must precede the writing: empty parts are not written, so an old text under the same number
  // would otherwise reappear on loading.
  clearFavoriteList(key.get(), list.stem);
  bool ok = mdl_Registry::hSetLong(key.get(), mdl_Registry::hCountName(list.stem), size());
  for (int32_t i = 1; i <= size(); ++i) {
    auto favorite = std::dynamic_pointer_cast<cls_DialogFolderFavorite>(at(i));
    // The write stands before "&& ok", so one failure makes the result false without stopping the
    // remaining writes.
    auto put = [&](const char* part, const std::string& value, bool always) {
      if (always || !value.empty())
        ok = mdl_Registry::hSetText(key.get(), favoriteValueName(list.stem, i, part), value) && ok;
    };
    put("TEXT", favorite->TEXT, false);
    // Written even when empty, so every entry leaves a value behind; otherwise LOADREG would cut
    // off a last entry whose parts are all empty.
    put("URL", favorite->URL(), true);
    put("DESCRIPTION", favorite->DESCRIPTION, false);
    put("ICON", favorite->ICON, false);
  }
  return ok;
}

bool cls_DialogFolderFavorites::REMOVEFOLDER(const std::string& pPath) {
  const std::string wanted = upper(pPath);
  for (int32_t i = 1; i <= size(); ++i) {
    auto favorite = std::dynamic_pointer_cast<cls_DialogFolderFavorite>(at(i));
    // Compares without regard to case and removes the first match only. Returning at once also
    // keeps the loop from running on over shifted positions.
    if (upper(favorite->URL()) == wanted) return REMOVE(Variant(i), true);
  }
  return false;
}

}  // namespace zrv::stavik
