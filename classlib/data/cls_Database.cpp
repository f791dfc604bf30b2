#include "classlib/data/cls_Database.h"

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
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

cls_Database::cls_Database() : DataCollection(std::string(kLibrary) + ".cls_Database") {}

ObjectRef cls_Database::ITEM(const Variant& pID, bool pForceIndex) { return DATABASE()->DEFAULT(pID, pForceIndex); }

bool cls_Database::EXISTS(const Variant& pID) { return DATABASE()->EXISTS(pID); }

bool cls_Database::REMOVE(const Variant& pID, bool pForceIndex) { return DATABASE()->REMOVE(pID, pForceIndex); }

ObjectRef cls_Database::add(const ObjectRef& pEntry, const Variant& pID) {
  if (!pEntry) raise(err::ObjectRequired);
  auto entry = as<tmp_Data>(pEntry);
  if (!entry) raise(err::TypeMismatch);
  DATABASE()->add(entry, pID);
  return at(size());
}

bool cls_Database::LOAD(const std::string& pFile, const std::string& pPW) { return DATA()->LOAD(pFile, pPW, false); }
bool cls_Database::SAVE(const std::string& pFile, const std::string& pPW) { return DATA()->SAVE(pFile, pPW, false); }

void cls_Database::dataStore(const Ref<tmp_FileIO>& pFile) {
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
  clearEntries();
  // A hostile count ends at the end of the stream with its read error; items read before stay.
  for (int32_t i = 0; i < n; ++i) {
    const Variant item = pFile->READFNC();
    if (!item.isObject() || !as<tmp_Data>(item.objectRef())) raise(err::TypeMismatch);
    append(item.objectRef());
  }
}

void cls_Database::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_Database>(objectOf(pOther));
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  if (other.get() == this) return;
  std::vector<ObjectRef> copies;
  copies.reserve(other->entries().size());
  for (const ObjectRef& o : other->entries()) {
    auto source = as<tmp_Data>(o);
    Ref<tmp_Data> copy = source->DATA()->SPAWN();
    copy->DATA()->COPY(source);
    copies.push_back(objectOf(copy));
  }
  DATA()->letID(other->DATA()->ID());
  clearEntries();
  for (auto& c : copies) append(c);
}

void cls_Database::dataPack(std::string& pcPackage) {
  Array list(VarType::Object, 0, count());
  for (int32_t i = 1; i <= count(); ++i) list.set(i, Variant(at(i)));
  Variant items[] = {DATA()->ID(), Variant(std::move(list))};
  pcPackage = mdl_package::pack(items);
}

void cls_Database::dataUnpack(std::string& prPackage) {
  std::string id;
  Variant list;
  Variant refs[] = {Variant::ref(id), Variant::ref(list)};
  mdl_package::unpack(prPackage, refs);
  clearEntries();
  if (list.isArray() && list.array().dimensions() == 1) {
    const Array& a = list.array();
    // Position 0 is the unused spare; elements that are no data objects are left out.
    for (int32_t i = std::max(a.lbound(), 1); i <= a.ubound(); ++i) {
      const Variant e = a.get(i);
      if (e.isObject() && as<tmp_Data>(e.objectRef())) append(e.objectRef());
    }
  }
  DATA()->letID(Variant(std::move(id)));
}

void cls_Database::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_Database>(); }

}  // namespace zrv::stavik
