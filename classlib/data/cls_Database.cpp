/*
 * Forwards keyed access to the companion that DATABASE() gives and file access to the one that
 * DATA() gives; the overrides at the end supply what those companions cannot know, namely the
 * stored form and how to make an empty instance. dataStore and dataRead must stay mirror images:
 * version, identifier, count, then one object item per entry.
 */
#include "classlib/data/cls_Database.h"

#include "classlib/Library.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Database, kLibrary, ClassKind::Creatable, "") {
  c.get("DATABASE", &cls_Database::DATABASE);
  c.get("DATA", &cls_Database::DATA);
  c.get("ITEM", &cls_Database::ITEM, {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", &cls_Database::EXISTS, {"pID"});
  c.get("count", &cls_Database::count);
  c.method("REMOVE", &cls_Database::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &cls_Database::add, {"pEntry", opt("pID")});
  c.method("LOAD", &cls_Database::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_Database::SAVE, {"pFile", opt("pPW", "")});
  c.method("CLEAR", &cls_Database::CLEAR);
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

cls_Database::cls_Database() = default;

ObjectRef cls_Database::ITEM(const Variant& pID, bool pForceIndex) { return DATABASE()->DEFAULT(pID, pForceIndex); }

bool cls_Database::EXISTS(const Variant& pID) { return DATABASE()->EXISTS(pID); }

bool cls_Database::REMOVE(const Variant& pID, bool pForceIndex) { return DATABASE()->REMOVE(pID, pForceIndex); }

ObjectRef cls_Database::add(const ObjectRef& pEntry, const Variant& pID) {
  // Tested before the cast so that a missing object and an object of the wrong class raise
  // different errors.
  if (!pEntry) raise(err::ObjectRequired);
  auto entry = as<tmp_Data>(pEntry);
  if (!entry) raise(err::TypeMismatch);
  DATABASE()->add(entry, pID);
  // Hands back the entry at the last position instead of pEntry, so later changes by the caller
  // reach the stored object.
  return at(size());
}

bool cls_Database::LOAD(const std::string& pFile, const std::string& pPW) { return DATA()->LOAD(pFile, pPW, false); }
bool cls_Database::SAVE(const std::string& pFile, const std::string& pPW) { return DATA()->SAVE(pFile, pPW, false); }

void cls_Database::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The count must precede the entries because dataRead has no end mark to look for; three entries
  // give three head values and then three object items.
  Variant head[] = {Variant("1.0"), DATA()->ID(), Variant(count())};
  pFile->STORE(head);
  for (const ObjectRef& o : entries()) {
    Variant item[] = {Variant(o)};
    pFile->STORE(item);
  }
}

void cls_Database::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;  // unknown version: keep everything
  DATA()->letID(pFile->READFNC());
  const int32_t n = pFile->READFNC().toLong();
  // Clearing waits until version, identifier and count have been read, so a read error in those
  // leaves the old entries in place.
  clearEntries();
  // A hostile count ends at the end of the stream with its read error; items read before stay.
  for (int32_t i = 0; i < n; ++i) {
    const Variant item = pFile->READFNC();
    if (!item.isObject() || !as<tmp_Data>(item.objectRef())) raise(err::TypeMismatch);
    append(item.objectRef());
  }
}


void cls_Database::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Database>(); }

}  // namespace zrv::stavik
