/*
 * Implements the collection members without holding any entries: each question is raised as an
 * event, and the connected class answers through a reference argument. Lookups, cloning and
 * removal first turn their argument into a checked 1-based position, trying it as an identifier
 * and then as a number. Entries come in either as a spawned copy, through add, or as the object
 * itself, through IMPORT.
 */
#include "classlib/data/int_Database.h"

#include <cmath>
#include <string>

#include "classlib/Library.h"
#include "classlib/data/int_Data.h"
#include "platform/Error.h"
#include "platform/NumberText.h"

namespace zrv::stavik {

// Reads as much of a number as the text starts with and gives 0 when there is none. Blanks, tabs
// and line feeds are dropped wherever they stand, so "1 2abc" reads as 12.
double leadingNumber(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const bool hex = s[1] == 'H' || s[1] == 'h';
    double v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      // The first character that is no digit of the base ends the number: "&H1F" gives 1 * 16 + 15
      // = 31, and "&O18" stops at the 8 and gives 1.
      if (d < 0 || (!hex && d > 7)) break;
      v = v * (hex ? 16 : 8) + d;
    }
    return v;
  }
  // The longest prefix of the form [sign] digits [. digits] [E [sign] digits].
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t digitsStart = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  }
  // Rejects a bare sign or a lone point, while ".5" and "5." pass.
  if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == '.')) return 0;
  size_t end = i;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t expStart = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    // The exponent counts only if it has a digit: "1E3" is 1000, but "12E+" is cut back to "12".
    if (j > expStart) end = j;
  }
  return numtext::parseInvariant(s.substr(0, end)).value_or(0);
}

int32_t int_Database::count() {
  // Zero is what callers get when no handler answers, so an unconnected collection looks empty.
  int32_t n = 0;
  DatabaseCount.raise(n);
  return n;
}

int32_t int_Database::SEARCH(const Variant& pID) {
  int32_t pos = 0;
  DatabaseSearch.raise(pos, pID);
  return pos;
}

bool int_Database::EXISTS(const Variant& pID) { return SEARCH(pID) != 0; }

int32_t int_Database::position(const Variant& pID, bool pForceIndex) {
  // An identifier takes precedence over a position: 2 finds the entry whose identifier is "2" even
  // if it stands fifth. Only when there is none, or pForceIndex is set, does it mean the second
  // entry.
  int32_t pos = pForceIndex ? 0 : SEARCH(pID);
  if (pos == 0) {
    std::string text;
    try {
      text = pID.toString();
    } catch (const Error&) {
      return 0;
    }
    // Halves go to the even neighbour: 2.5 gives position 2, 3.5 gives 4, and 0.5 gives 0 and so
    // no entry.
    const double r = numtext::roundHalfEven(leadingNumber(text));
    // Written as a negated range so that a value that is not a number fails as well; the bounds
    // also keep the cast to int32_t defined.
    if (!(r >= 1 && r <= 2147483647.0)) return 0;
    pos = static_cast<int32_t>(r);
  }
  // Checks the answer of a search handler as well as a number, so later events are raised only
  // with positions from 1 to count.
  if (pos < 0 || pos > count()) return 0;
  return pos;
}

Ref<tmp_Data> int_Database::ITEM(const Variant& pID, bool pForceIndex) {
  const int32_t pos = position(pID, pForceIndex);
  if (pos == 0) return nullptr;
  Ref<tmp_Data> item;
  DatabaseItem.raise(item, pos);
  return item;
}

ObjectRef int_Database::ITEMOBJ(const Variant& pID, bool pForceIndex) {
  const int32_t pos = position(pID, pForceIndex);
  if (pos == 0) return nullptr;
  ObjectRef item;
  DatabaseItemObj.raise(item, pos);
  return item;
}

ObjectRef int_Database::DEFAULT(const Variant& pID, bool pForceIndex) { return ITEMOBJ(pID, pForceIndex); }

Ref<tmp_Data> int_Database::CLONE(const Variant& pID, bool pForceIndex) {
  Ref<tmp_Data> item = ITEM(pID, pForceIndex);
  if (!item) return nullptr;
  // The copy belongs to the caller and is not entered in the collection.
  Ref<tmp_Data> copy = item->DATA()->SPAWN();
  copy->DATA()->COPY(item);
  return copy;
}

bool int_Database::REMOVE(const Variant& pID, bool pForceIndex) {
  const int32_t pos = position(pID, pForceIndex);
  if (pos == 0) return false;
  // How the gap is closed is up to the handler. cls_XMLTags moves its last tag there, so positions
  // taken before a removal may name other entries afterwards.
  DatabaseRemove.raise(pos);
  return true;
}

void int_Database::add(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  if (!pEntry) raise(err::ObjectRequired);
  Ref<tmp_Data> copy = pEntry->DATA()->SPAWN();
  copy->DATA()->COPY(pEntry);
  // pID is passed on, not applied here: the handler must store the copy and set the identifier
  // when one is given.
  DatabaseImport.raise(copy, pID);
}

// The collection and the caller share the entry afterwards, so later changes by the caller show in
// the collection if the handler stores it as it is.
void int_Database::IMPORT(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  if (!pEntry) raise(err::ObjectRequired);
  DatabaseImport.raise(pEntry, pID);
}

void int_Database::CLEAR() { DatabaseClear.raise(); }

ZRV_CLASS(int_Database, kLibrary, ClassKind::Creatable, "") {
  c.method("count", &int_Database::count);
  c.method("SEARCH", &int_Database::SEARCH, {"pID"});
  c.method("EXISTS", &int_Database::EXISTS, {"pID"});
  c.method("ITEM", &int_Database::ITEM, {"pID", opt("pForceIndex", false)});
  c.method("ITEMOBJ", &int_Database::ITEMOBJ, {"pID", opt("pForceIndex", false)});
  c.method("DEFAULT", &int_Database::DEFAULT, {"pID", opt("pForceIndex", false)});
  c.method("CLONE", &int_Database::CLONE, {"pID", opt("pForceIndex", false)});
  c.method("REMOVE", &int_Database::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &int_Database::add, {"pEntry", opt("pID")});
  c.method("IMPORT", &int_Database::IMPORT, {"pEntry", opt("pID")});
  c.method("CLEAR", &int_Database::CLEAR);
  // DEFAULT forwards to ITEMOBJ, so calling the collection directly with an identifier or a number
  // gives the entry as a plain object.
  c.defaultMember("DEFAULT");
  c.event("DatabaseCount", &int_Database::DatabaseCount, {"rRet"});
  c.event("DatabaseSearch", &int_Database::DatabaseSearch, {"rRet", "pID"});
  c.event("DatabaseImport", &int_Database::DatabaseImport, {"pEntry", "pID"});
  c.event("DatabaseItem", &int_Database::DatabaseItem, {"rRet", "pIndex"});
  c.event("DatabaseItemObj", &int_Database::DatabaseItemObj, {"rRet", "pIndex"});
  c.event("DatabaseRemove", &int_Database::DatabaseRemove, {"pIndex"});
  c.event("DatabaseClear", &int_Database::DatabaseClear);
}

}  // namespace zrv::stavik
