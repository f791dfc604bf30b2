/*
 * Holds an archive's descriptive fields and its list of entries, and moves both to and from a file
 * record or a package. An entry is addressed by its 1-based place, by its name or by its
 * identifier; the lookups scan the list from the front, so the first match wins. Places are not
 * stable, because a removal moves the last entry into the gap. Storing writes the header values
 * and the count first and then the entries, and reading relies on that order.
 */
#include "classlib/resources/cls_ArchiveHeader.h"

#include "classlib/Library.h"
#include "classlib/data/FileBase.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "classlib/resources/ArchiveFormat.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/Release.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ArchiveHeader, kLibrary, ClassKind::Creatable, "") {
  c.field("PASSWORD", &cls_ArchiveHeader::PASSWORD);
  c.field("SIZE", &cls_ArchiveHeader::SIZE);
  c.field("DATETIME", &cls_ArchiveHeader::DATETIME);
  c.field("NAME", &cls_ArchiveHeader::NAME);
  c.field("AUTHOR", &cls_ArchiveHeader::AUTHOR);
  c.field("DESCRIPTION", &cls_ArchiveHeader::DESCRIPTION);
  c.propSet("PROPERTIES", &cls_ArchiveHeader::PROPERTIES, &cls_ArchiveHeader::setPROPERTIES);
  c.propSet("DATABASE", &cls_ArchiveHeader::DATABASE, ownedBy<cls_ArchiveHeader>(&cls_ArchiveHeader::setDATABASE));
  c.propSet("DATA", &cls_ArchiveHeader::DATA, ownedBy<cls_ArchiveHeader>(&cls_ArchiveHeader::setDATA));
  c.method("SAVE", &cls_ArchiveHeader::SAVE, {"pFile", opt("pPW", "")});
  c.method("CLEAR", &cls_ArchiveHeader::CLEAR);
  c.method("LOAD", &cls_ArchiveHeader::LOAD, {"pFile", opt("pPW", "")});
  c.method("FILE", &cls_ArchiveHeader::FILE, {"pIndexOrFilename"});
  c.method("EXISTS", &cls_ArchiveHeader::EXISTS, {"pID"});
  c.get("count", &cls_ArchiveHeader::count);
  c.method("REMOVE", &cls_ArchiveHeader::REMOVE, {"pIndexOrFilename"});
  c.method("add", &cls_ArchiveHeader::add, {"pEntry", opt("pID")});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

cls_ArchiveHeader::cls_ArchiveHeader() = default;

cls_ArchiveHeader::~cls_ArchiveHeader() { releaseAllLater(entries_); }

Ref<cls_Propertylist> cls_ArchiveHeader::PROPERTIES() {
  if (!properties_) properties_ = make<cls_Propertylist>();
  return properties_;
}

// An Error ends in False and the file is discarded instead of closed. Storing also sets each
// entry's HEADERPOS to its position in pFile, so positions that belonged to another file are lost.
bool cls_ArchiveHeader::SAVE(const std::string& pFile, const std::string& pPW) {
  auto file = make<cls_File>();
  try {
    file->OPENURL(pFile, ID_FileOpen_Output, pPW, true, false);
    DATA()->STORE(file);
    file->CLOSEURL();
    return true;
  } catch (const Error&) {
    file->discard();
    return false;
  }
}

// Drops the entries but leaves NAME, PASSWORD, the properties and the other header fields as they
// are.
void cls_ArchiveHeader::CLEAR() {
  releaseAllLater(entries_);
  entries_.clear();
}

// False covers a missing file as well as a failed read. After a failed read the old entries are
// still there, but header fields may already hold values from the file.
bool cls_ArchiveHeader::LOAD(const std::string& pFile, const std::string& pPW) {
  auto file = make<cls_File>();
  try {
    if (!mdl_Global::hFile()->EXISTS(pFile)) return false;
    file->OPENURL(pFile, ID_FileOpen_Input, pPW, true, false);
    DATA()->READ(file);
    file->CLOSEURL();
    return true;
  } catch (const Error&) {
    file->discard();
    return false;
  }
}

// The key must already have gone through nameKey, as the entries' names do here. Nothing in add
// prevents two entries of one name; the earlier one is then found.
int32_t cls_ArchiveHeader::placeOf(std::string_view key) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    if (archive::nameKey(e->PATH + e->NAME) == key) return static_cast<int32_t>(i) + 1;
  }
  return 0;
}

// A text is taken as a name even if it looks like a number: "3" searches for an entry called 3,
// while the number 3 means the third place.
int32_t cls_ArchiveHeader::placeOfValue(const Variant& pIndexOrFilename) const {
  if (pIndexOrFilename.isString()) return placeOf(archive::nameKey(pIndexOrFilename.toString()));
  if (pIndexOrFilename.isObject() || pIndexOrFilename.isArray()) return 0;
  const double place = pIndexOrFilename.toDouble();
  // The range is tested on the double, before the cast, so a huge number cannot overflow. With
  // five entries 2.7 gives place 2, while 0.5 and 5.5 give 0.
  return place >= 1 && place <= count() ? static_cast<int32_t>(place) : 0;
}

// Returns the header's own entry, not a copy: changes to it are changes to the header.
Ref<cls_ArchiveFile> cls_ArchiveHeader::FILE(const Variant& pIndexOrFilename) {
  const int32_t place = placeOfValue(pIndexOrFilename);
  return place > 0 ? entries_[static_cast<size_t>(place) - 1] : nullptr;
}

// Compares identifiers, unlike FILE and REMOVE, which take a place or a name.
bool cls_ArchiveHeader::EXISTS(const Variant& pID) {
  for (const auto& e : entries_)
    if (identifierMatches(pID, e->DATA()->ID())) return true;
  return false;
}

// Fills the gap with the last entry: removing place 2 from A, B, C, D leaves A, D, C. A loop that
// removes while going upwards must test the same place again; one that runs from the end down need
// not.
void cls_ArchiveHeader::removeAt(int32_t place) {
  if (place < 1 || place > count()) return;
  const auto at = static_cast<size_t>(place) - 1;
  Ref<cls_ArchiveFile> gone = std::move(entries_[at]);
  entries_[at] = std::move(entries_.back());
  entries_.pop_back();
  releaseLater(std::move(gone));
}

bool cls_ArchiveHeader::REMOVE(const Variant& pIndexOrFilename) {
  const int32_t place = placeOfValue(pIndexOrFilename);
  if (place == 0) return false;
  removeAt(place);
  return true;
}

// Appends a copy and returns it, so later changes to pEntry do not reach the header; use the
// returned entry for those. Nothing as pEntry adds an empty entry.
Ref<cls_ArchiveFile> cls_ArchiveHeader::add(const Ref<cls_ArchiveFile>& pEntry, const Variant& pID) {
  auto copy = make<cls_ArchiveFile>();
  if (pEntry) copy->DATA()->COPY(pEntry);
  if (!pID.isMissing()) copy->DATA()->letID(pID);
  entries_.push_back(copy);
  return copy;
}

void cls_ArchiveHeader::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant("2.0"),      DATA()->ID(),  Variant(PASSWORD),    Variant(SIZE),
                     Variant(DATETIME),   Variant(NAME), Variant(AUTHOR),      Variant(DESCRIPTION),
                     Variant(ObjectRef(PROPERTIES())), Variant(count())};
  pFile->STORE(items);
  for (const auto& e : entries_) {
    // Must be set before STORE, because the position is part of the record being written.
    e->HEADERPOS = pFile->POSITION();
    e->DATA()->STORE(pFile);
  }
}

void cls_ArchiveHeader::dataRead(const Ref<tmp_FileIO>& pFile) {
  // An empty file is no error: the header and its entries stay as they were.
  if (pFile->ENDOFFILE()) return;
  const Variant first = pFile->READFNC();
  Variant id;
  if (first.isString() && first.toString() == "2.0") {
    id = pFile->READFNC();
    PASSWORD = pFile->READFNC().toString();
    SIZE = pFile->READFNC().toLong();
    DATETIME = pFile->READFNC().toDate();
    NAME = pFile->READFNC().toString();
    AUTHOR = pFile->READFNC().toString();
    DESCRIPTION = pFile->READFNC().toString();
    const Variant properties = pFile->READFNC();
    auto list = properties.isObject() ? std::dynamic_pointer_cast<cls_Propertylist>(properties.objectRef()) : nullptr;
    properties_ = list ? list : make<cls_Propertylist>();
  } else {
    // The older layout has no version text, so the value already read is the identifier. A "2.0"
    // record opened with a wrong password can end up here too, as its first value no longer reads
    // "2.0"; failures in the next fields are therefore reported as a wrong password.
    id = first;
    try {
      PASSWORD = pFile->READFNC().toString();
      SIZE = pFile->READFNC().toLong();
      DATETIME = pFile->READFNC().toDate();
      NAME = pFile->READFNC().toString();
      AUTHOR = pFile->READFNC().toString();
      DESCRIPTION = pFile->READFNC().toString();
    } catch (const Error&) {
      archive::wrongPassword("ARCHIVE");
    }
    std::string line;
    // Two lines are passed over unseen, then lines are dropped through the first "Nothing" after
    // them; this comparison is case-sensitive. The end of the file is tested before each line, so
    // a record without the mark raises instead of looping.
    for (int skip = 0; skip < 2; ++skip) {
      if (pFile->ENDOFFILE()) raise(err::InputPastEnd);
      pFile->READLINE(line);
    }
    do {
      if (pFile->ENDOFFILE()) raise(err::InputPastEnd);
      pFile->READLINE(line);
    } while (archive::trimmed(line) != "Nothing");
  }
  const int32_t n = pFile->READFNC().toLong();
  // Without this test a negative count would skip the loop and pass for an archive without
  // entries.
  if (n < 0) archive::damaged("a negative entry count");
  // Entries are read one by one, never allocated for the count up front: a count the rest of the
  // file cannot hold ends at its end with the reader's error.
  std::vector<Ref<cls_ArchiveFile>> read;
  for (int32_t i = 0; i < n; ++i) {
    auto e = make<cls_ArchiveFile>();
    e->DATA()->READ(pFile);
    read.push_back(std::move(e));
  }
  // The previous entries are given up only now that all new ones have been read, so a damaged
  // record does not leave a half-filled list.
  releaseAllLater(entries_);
  entries_ = std::move(read);
  DATA()->letID(id);
}

// Goes through the package, so the entries are rebuilt for this header rather than shared with the
// other one.
void cls_ArchiveHeader::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_ArchiveHeader>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  std::string package = other->DATA()->PACKAGE();
  DATA()->letPACKAGE(package);
  pcDone = true;
}

void cls_ArchiveHeader::dataPack(std::string& pcPackage) {
  // Element 0 stays unused so that index and place agree: two entries give bounds 0 to 2, with 1
  // and 2 filled. dataUnpack starts at 1 for the same reason.
  Array list(VarType::Object, 0, count());
  for (int32_t i = 1; i <= count(); ++i) list.set(i, Variant(ObjectRef(entries_[static_cast<size_t>(i) - 1])));
  Variant items[] = {DATA()->ID(),       mdl_package::secretValue(PASSWORD), Variant(SIZE),   Variant(DATETIME),
                     Variant(NAME),      Variant(AUTHOR),   Variant(DESCRIPTION), Variant(ObjectRef(PROPERTIES())),
                     Variant(std::move(list))};
  pcPackage = mdl_package::pack(items);
}

void cls_ArchiveHeader::dataUnpack(std::string& prPackage) {
  Variant id;
  ObjectRef properties;
  Variant list;
  // The package holds the password in the form secretValue makes, so it is unpacked into a local
  // and turned back by secretFrom before it reaches PASSWORD.
  Variant password(PASSWORD);
  Variant refs[] = {Variant::ref(id),   Variant::ref(password),    Variant::ref(SIZE),
                    Variant::ref(DATETIME), Variant::ref(NAME),    Variant::ref(AUTHOR),
                    Variant::ref(DESCRIPTION), Variant::ref(properties), Variant::ref(list)};
  mdl_package::unpack(prPackage, refs);
  PASSWORD = mdl_package::secretFrom(password);
  auto props = std::dynamic_pointer_cast<cls_Propertylist>(properties);
  properties_ = props ? props : make<cls_Propertylist>();
  // Runs after unpack, so a package that cannot be unpacked does not cost the header its entries.
  CLEAR();
  if (list.isArray() && list.array().dimensions() == 1) {
    const Array& a = list.array();
    for (int32_t i = std::max(a.lbound(), 1); i <= a.ubound(); ++i) {
      const Variant e = a.get(i);
      auto entry = e.isObject() ? std::dynamic_pointer_cast<cls_ArchiveFile>(e.objectRef()) : nullptr;
      // An element that is no entry becomes an empty one instead of being skipped, which keeps the
      // places of those behind it.
      entries_.push_back(entry ? entry : make<cls_ArchiveFile>());
    }
  }
  DATA()->letID(id);
}

void cls_ArchiveHeader::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_ArchiveHeader>(); }

// Gives the 1-based place that databaseItem expects, or 0 when no identifier matches.
void cls_ArchiveHeader::databaseSearch(int32_t& rRet, const Variant& pID) {
  rRet = 0;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (identifierMatches(pID, entries_[i]->DATA()->ID())) {
      rRet = static_cast<int32_t>(i) + 1;
      return;
    }
}

// Takes in the object itself, where add stores a copy: the caller and the header then share the
// entry, and a given pID changes the caller's object too.
void cls_ArchiveHeader::databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) {
  auto entry = std::dynamic_pointer_cast<cls_ArchiveFile>(objectOf(pEntry));
  if (!entry) raise(err::TypeMismatch);
  if (!pID.isMissing()) entry->DATA()->letID(pID);
  entries_.push_back(std::move(entry));
}

// A place outside 1 to count gives Nothing, not an error.
void cls_ArchiveHeader::databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) {
  rRet = pIndex >= 1 && pIndex <= count() ? entries_[static_cast<size_t>(pIndex) - 1] : nullptr;
}

void cls_ArchiveHeader::databaseItemObj(ObjectRef& rRet, int32_t pIndex) {
  rRet = pIndex >= 1 && pIndex <= count() ? entries_[static_cast<size_t>(pIndex) - 1] : nullptr;
}

}  // namespace zrv::stavik
