/*
 * Keeps flags by name, on top of a collection template that does the searching, adding and
 * removing through DATABASE(). Lookups come back as general objects and are cast to cls_Flag, with
 * null standing for no match. SET and ISSET search by name and then work on the stored flag
 * itself. For files, a head with version, key and count goes first, and each flag then writes or
 * reads its own record.
 */
#include "classlib/data/cls_Flags.h"

#include "classlib/Library.h"
#include "platform/Text.h"

namespace zrv::stavik {

// The defaults here repeat those of the C++ declarations, such as pForceIndex being true for ITEM
// but false for REMOVE, so a change to one needs the same change in the other.
ZRV_CLASS(cls_Flags, kLibrary, ClassKind::Creatable, "") {
  c.get("DATABASE", &cls_Flags::DATABASE);
  c.get("DATA", &cls_Flags::DATA);
  c.get("ITEM", &cls_Flags::ITEM, {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", &cls_Flags::EXISTS, {"pID"});
  c.get("count", &cls_Flags::count);
  c.method("REMOVE", &cls_Flags::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &cls_Flags::add, {"pEntry", opt("pID")});
  c.method("CREATE", &cls_Flags::CREATE, {"pName", opt("pValue", false)});
  c.method("LOAD", &cls_Flags::LOAD, {"pFile", opt("pPW", "")});
  c.method("SAVE", &cls_Flags::SAVE, {"pFile", opt("pPW", "")});
  c.method("CLEAR", &cls_Flags::CLEAR);
  c.method("SET", &cls_Flags::SET, {"pName", opt("pValue", true)});
  c.method("ISSET", &cls_Flags::ISSET, {"pName"});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

cls_Flags::cls_Flags() = default;

Ref<cls_Flag> cls_Flags::ITEM(const Variant& pID, bool pForceIndex) {
  return std::dynamic_pointer_cast<cls_Flag>(DATABASE()->DEFAULT(pID, pForceIndex));
}

bool cls_Flags::EXISTS(const Variant& pID) { return DATABASE()->EXISTS(pID); }

bool cls_Flags::REMOVE(const Variant& pID, bool pForceIndex) { return DATABASE()->REMOVE(pID, pForceIndex); }

Ref<cls_Flag> cls_Flags::add(const Ref<cls_Flag>& pEntry, const Variant& pID) {
  DATABASE()->add(pEntry, pID);
  // Positions start at 1, so size() is the last one; this relies on the new entry having been
  // stored at the end.
  return std::dynamic_pointer_cast<cls_Flag>(at(size()));
}

Ref<cls_Flag> cls_Flags::CREATE(const std::string& pName, bool pValue) {
  auto flag = make<cls_Flag>();
  flag->VALUE = pValue;
  // The caller gets what add returns, the stored flag, and not the local one, so later changes to
  // VALUE reach the collection.
  return add(flag, Variant(pName));
}

bool cls_Flags::LOAD(const std::string& pFile, const std::string& pPW) { return DATA()->LOAD(pFile, pPW, false); }
bool cls_Flags::SAVE(const std::string& pFile, const std::string& pPW) { return DATA()->SAVE(pFile, pPW, false); }

void cls_Flags::SET(const std::string& pName, bool pValue) {
  // A null cast means the search found no flag, and only then is one created.
  if (auto flag = std::dynamic_pointer_cast<cls_Flag>(at(DATABASE()->SEARCH(Variant(pName)))))
    flag->VALUE = pValue;
  else
    CREATE(pName, pValue);
}

bool cls_Flags::ISSET(const std::string& pName) {
  auto flag = std::dynamic_pointer_cast<cls_Flag>(at(DATABASE()->SEARCH(Variant(pName))));
  return flag && flag->VALUE;
}

void cls_Flags::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant("1.0"), DATA()->ID(), Variant(count())};
  pFile->STORE(head);
  for (const ObjectRef& o : entries()) as<tmp_Data>(o)->DATA()->STORE(pFile);
}

void cls_Flags::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (upper(pFile->READFNC().toString()) != "1.0") return;  // unknown version: keep everything
  DATA()->letID(pFile->READFNC());
  const int32_t n = pFile->READFNC().toLong();
  // The old flags go only after the count has been read, so a raise in the head does not lose
  // them. A count of zero or below leaves the collection empty.
  clearEntries();
  // Each flag reads at least its version item, so a hostile count ends at the end of the stream
  // with its read error; the flags read before stay.
  for (int32_t i = 0; i < n; ++i) {
    auto flag = make<cls_Flag>();
    // The flag is read before it is appended, so one whose record breaks off never enters the
    // collection.
    flag->DATA()->READ(pFile);
    append(flag);
  }
}


void cls_Flags::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Flags>(); }

}  // namespace zrv::stavik
