/*
 * Turns the lines of an FTP folder listing into entry records and keeps them in an ordered list
 * that can be searched, merged and stored. The list's PARSE runs each line through a single
 * entry's PARSE and adds the ones worth keeping under their names. Lookups by name start near the
 * previous match, so the cursor is state carried from one search to the next. The list also tracks
 * how much room it has, because that number becomes the array size in its package. Reading and
 * unpacking must follow the stored field order, and both cope with older forms.
 */
#include "classlib/internet/cls_InternetFTPFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/mdl_package.h"
#include "classlib/internet/FtpListing.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace zrv::stavik {

namespace {
// Strips blanks only; tabs stay, and a text of nothing but blanks becomes empty.
std::string ftpFileTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}
}  // namespace

ZRV_CLASS(cls_InternetFTPFile, kLibrary, ClassKind::Creatable, "") {
  using C = cls_InternetFTPFile;
  c.implements("tmp_Data");
  c.field("PATH", &C::PATH);
  c.field("ATTRIBUTES", &C::ATTRIBUTES);
  c.field("SIZE", &C::SIZE);
  c.field("DATETIME", &C::DATETIME);
  c.field("USER", &C::USER);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("FILENAME", &C::FILENAME, &C::letFILENAME);
  c.method("PARSE", &C::PARSE, {"pDirLine", opt("pDirSort", -1)});
  c.method("DIRECTORY", &C::DIRECTORY);
  c.method("NEWER", &C::NEWER, {"pOther", "pLastSyncDate", opt("pPreferFirst", false), opt("pPreferLast", false)});
  c.field("MODE", &C::MODE);
}

ZRV_CLASS(cls_InternetFTPFiles, kLibrary, ClassKind::Creatable, "") {
  using C = cls_InternetFTPFiles;
  c.implements("tmp_Data");
  c.implements("tmp_Database");
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", &C::EXISTS, {"pID"});
  c.method("count", &C::count);
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &C::add, {"pEntry", opt("pID", "")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", &C::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &C::SAVE, {"pFile", opt("pPW", "")});
  c.method("PARSE", &C::PARSE, {"pListing", opt("pDirSort", -1), opt("pAddFolder", "")});
  c.method("MERGE", &C::MERGE, {"pDirList"});
  c.method("LIST", &C::LIST);
  c.method("CLEAR", &C::CLEAR);
  c.method("COLLECTION", &C::COLLECTION);
}

// ---- one entry ------------------------------------------------------------------------------------

bool cls_InternetFTPFile::PARSE(const std::string& pDirLine, int32_t pDirSort) {
  auto e = ftp::parseListingLine(pDirLine, pDirSort, clock::now());
  // False has two meanings: here the line could not be read and the entry is untouched, while at
  // the end the fields are already overwritten but the entry is not worth keeping.
  if (!e) return false;
  ATTRIBUTES = e->attributes;
  MODE = e->mode;
  USER = e->user;
  SIZE = e->size;
  if (e->date) DATETIME = *e->date;  // a date that does not read keeps the one before
  letFILENAME(e->name);
  return e->keep;
}

int32_t cls_InternetFTPFile::NEWER(const Ref<cls_InternetFTPFile>& pOther, Date pLastSyncDate, bool pPreferFirst,
                                   bool pPreferLast) {
  if (!pOther) raise(err::ObjectRequired);
  // A last sync date up to this day, such as an unset one, means that no sync is known, and only
  // the sizes decide.
  const Date since1980 = *datetime::fromParts({1980, 1, 1, 0, 0, 0, 0});
  if (pLastSyncDate.serial > since1980.serial) {
    const bool firstChanged = DATETIME.serial > pLastSyncDate.serial;
    const bool lastChanged = pOther->DATETIME.serial > pLastSyncDate.serial;
    // With a last sync on 10 March, a first file of 12 March and a second of 5 March, only the
    // first changed and it is newer. If both changed, a preference decides, pPreferFirst before
    // pPreferLast; with no preference the sizes below do.
    if (firstChanged && (!lastChanged || pPreferFirst)) return ID_FileCompare_FirstIsNewer;
    if (lastChanged && (!firstChanged || pPreferLast)) return ID_FileCompare_FirstIsOlder;
  }
  if (SIZE != pOther->SIZE) {
    if (pPreferFirst) return ID_FileCompare_FirstIsNewer;
    if (pPreferLast) return ID_FileCompare_FirstIsOlder;
  }
  // Without a preference the larger file counts as newer: 100 against 200 bytes gives
  // FirstIsOlder. Equal sizes give BothAreEqual, as the two dates are not compared with each
  // other.
  if (SIZE < pOther->SIZE) return ID_FileCompare_FirstIsOlder;
  if (SIZE > pOther->SIZE) return ID_FileCompare_FirstIsNewer;
  return ID_FileCompare_BothAreEqual;
}

void cls_InternetFTPFile::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = upper(pFile->READFNC().toString());
  if (version < "1.0" || version > "1.1") {
    // An unknown version marks the read as stopped and takes nothing more from the file.
    readstop::mark();
    return;
  }
  // The order of these reads is the file format. MODE stands between ATTRIBUTES and SIZE, and only
  // from 1.1 on; a 1.0 record leaves the entry's MODE as it was.
  DATA()->letID(pFile->READFNC());
  data_record::readField(pFile, PATH);
  data_record::readField(pFile, ATTRIBUTES);
  if (version >= "1.1") data_record::readField(pFile, MODE);
  data_record::readField(pFile, SIZE);
  data_record::readField(pFile, DATETIME);
  data_record::readField(pFile, USER);
}

// ---- the list -------------------------------------------------------------------------------------

void cls_InternetFTPFiles::grow(int32_t newCount) {
  if (capacity_ >= newCount) return;
  // Growing in steps keeps one-at-a-time adding from re-allocating each time.
  capacity_ = newCount + (newCount <= 100 ? 10 : newCount <= 1000 ? 50 : 200);
}

void cls_InternetFTPFiles::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  RecordCollection::databaseImport(pEntry, pID);
  // The base class has stored the entry by now, so size() includes it.
  grow(size());
}

Ref<cls_InternetFTPFile> cls_InternetFTPFiles::CREATE(const Variant& pID) {
  DATABASE()->add(make<cls_InternetFTPFile>(), pID);
  return last();
}

Ref<cls_InternetFTPFile> cls_InternetFTPFiles::add(const Ref<cls_InternetFTPFile>& pEntry, const std::string& pID) {
  if (!pEntry) raise(err::ObjectRequired);
  // An entry added without an ID is filed under its file name.
  DATABASE()->add(pEntry, Variant(pID.empty() ? pEntry->FILENAME() : pID));
  return last();
}

void cls_InternetFTPFiles::databaseSearch(int32_t& rRet, const Variant& pID) {
  rRet = 0;
  const int32_t n = size();
  if (!pID.isString()) {
    // Anything but text is compared with the entries' IDs from the front, and the cursor is
    // neither used nor moved.
    for (int32_t p = 1; p <= n; ++p) {
      auto e = std::dynamic_pointer_cast<cls_InternetFTPFile>(at(p));
      if (e && identifierMatches(pID, e->DATA()->ID())) {
        rRet = p;
        return;
      }
    }
    return;
  }
  const std::string key = upper(ftpFileTrim(pID.toString()));
  // The search starts a little before the last match, which suits lookups in list order. With 400
  // entries and the cursor at 50 it is 50 - 1 - 5 = 44, so 44 to 400 are tried first and then 1 to
  // 43. If a name occurs twice, the cursor therefore decides which one is found.
  const double raw = (cursor_ == 0 ? 1.0 : cursor_) - n / 400.0 - 5.0;
  int32_t start = static_cast<int32_t>(std::nearbyint(raw));  // halves to the even neighbour
  if (start < 1) start = 1;
  auto matches = [&](int32_t p) {
    auto e = std::dynamic_pointer_cast<cls_InternetFTPFile>(at(p));
    return e && upper(e->FILENAME()) == key;
  };
  for (int32_t p = start; p <= n; ++p)
    if (matches(p)) {
      rRet = cursor_ = p;
      return;
    }
  // The start can lie past the end when entries were removed after the last match, hence the
  // second bound.
  for (int32_t p = 1; p < start && p <= n; ++p)
    if (matches(p)) {
      rRet = cursor_ = p;
      return;
    }
}

void cls_InternetFTPFiles::PARSE(const Ref<cls_Collection>& pListing, int32_t pDirSort,
                                 const std::string& pAddFolder) {
  if (!pListing) raise(err::ObjectRequired);
  const std::string prefix = ftp::makeLocalPath(pAddFolder);
  // One work entry serves all lines, so a line whose date does not read keeps the DATETIME of the
  // line before.
  auto work = make<cls_InternetFTPFile>();
  const int32_t n = pListing->count();
  for (int32_t i = 1; i <= n; ++i) {
    const std::string line = pListing->ITEM(i);
    if (pDirSort == ID_InternetFTPDirSort_Unknown) pDirSort = ftp::dirSort(line);
    // This line ends the listing; whatever follows is ignored.
    if (pDirSort == ID_InternetFTPDirSort_Unix && line == "..:") break;
    if (!work->PARSE(line, pDirSort)) continue;
    // The folder becomes part of the name, and so of the key the entry is found by.
    work->letFILENAME(prefix + work->FILENAME());
    add(work, "");
  }
}

void cls_InternetFTPFiles::MERGE(const Ref<cls_InternetFTPFiles>& pDirList) {
  if (!pDirList) raise(err::ObjectRequired);
  const std::vector<ObjectRef> theirs = pDirList->entries();  // merging a list into itself works too
  // append goes past databaseImport, which would otherwise do the growing, so room for all new
  // entries is counted here.
  grow(size() + static_cast<int32_t>(theirs.size()));
  for (const ObjectRef& o : theirs) {
    auto copy = make<cls_InternetFTPFile>();
    copy->DATA()->COPY(as<tmp_Data>(o));
    append(copy);
  }
}

std::string cls_InternetFTPFiles::LIST() {
  std::string out;
  for (const ObjectRef& o : entries()) {
    out += std::dynamic_pointer_cast<cls_InternetFTPFile>(o)->FILENAME();
    // Each name gets a line end, the last one too; an empty list gives an empty text.
    out += "\r\n";
  }
  return out;
}

void cls_InternetFTPFiles::CLEAR() { DATABASE()->CLEAR(); }

void cls_InternetFTPFiles::databaseClear() {
  clearEntries();
  // The cursor keeps its old value; databaseSearch copes with one beyond the end.
  capacity_ = 0;
}

Ref<cls_Collection> cls_InternetFTPFiles::COLLECTION() {
  auto c = make<cls_Collection>();
  for (const ObjectRef& o : entries()) c->add(std::dynamic_pointer_cast<cls_InternetFTPFile>(o)->FILENAME());
  return c;
}

void cls_InternetFTPFiles::dataRead(const Ref<tmp_FileIO>& pFile) {
  RecordCollection::dataRead(pFile);
  // A list just read has no spare room; the next entry added makes it grow.
  capacity_ = size();
}

void cls_InternetFTPFiles::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  RecordCollection::dataCopy(pOther, pcDone);
  capacity_ = size();
}

void cls_InternetFTPFiles::entriesTakenOver() { capacity_ = size(); }

// Package: the key, the entry array with all its room (positions 0 to the capacity, those past the
// count empty) and the count.
void cls_InternetFTPFiles::dataPack(std::string& pcPackage) {
  const int32_t n = size();
  // Three entries added one by one to an empty list have room for 11, so the array runs from 0 to
  // 11 with 1 to 3 filled, and the count stored is 3.
  Array list(VarType::Object, 0, std::max(capacity_, n));
  for (int32_t i = 1; i <= n; ++i) list.set(i, Variant(at(i)));
  Variant values[] = {DATA()->ID(), Variant(std::move(list)), Variant(n)};
  pcPackage = mdl_package::pack(values);
}

// The count says how many positions of the array are entries; a package without one (as this
// library wrote them before) holds entries up to the array's end. A position without an entry gets
// a blank one. A count the array cannot hold, or an entry of another class, is refused before
// anything changes; a package without an array leaves the entries as they are.
void cls_InternetFTPFiles::dataUnpack(std::string& prPackage) {
  refuseForeignEntries(prPackage, 1);
  std::string id;
  Variant list;
  Variant count;
  Variant refs[] = {Variant::ref(id), Variant::ref(list), Variant::ref(count)};
  mdl_package::unpack(prPackage, refs);
  if (list.isArray() && list.array().dimensions() == 1) {
    const Array& a = list.array();
    const int32_t top = a.ubound();
    const int32_t n = count.isEmpty() ? std::max(top, 0) : count.toLong();
    if (n < 0 || n > top) raise(err::Subscript);
    // Everything is read into this list first, so an error on the way leaves the present entries
    // alone.
    std::vector<ObjectRef> taken;
    taken.reserve(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
      const Variant e = i >= a.lbound() ? a.get(i) : Variant();
      ObjectRef o = e.isObject() ? e.objectRef() : nullptr;
      if (!dynamic_cast<cls_InternetFTPFile*>(o.get())) o = make<cls_InternetFTPFile>();
      taken.push_back(std::move(o));
    }
    clearEntries();
    for (ObjectRef& o : taken) append(o);
    // Taking the room from the array makes a later dataPack write the same bounds again.
    capacity_ = top;
  }
  DATA()->letID(Variant(std::move(id)));
}

}  // namespace zrv::stavik
