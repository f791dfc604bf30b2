// The record and collection template of the library's small data classes (UI models, messages,
// address records ...): a record is one object with a key and plain fields, a collection an
// ordered list of records of one class. Both answer the companions' events in one way, written
// here once, so a class adds only its fields, its version text, its key property and whatever it
// does differently (by overriding a handler and calling the template's).
//
// A record class:
//
//   class cls_StepTab : public DataRecord<cls_StepTab> {
//     ZRV_OBJECT(cls_StepTab)
//    public:
//     std::string TEXT;
//     bool VISIBLE = false;
//     std::string ID() { return keyText(); }
//     void letID(const std::string& pValue) { letKey(Variant(pValue)); }
//     static constexpr auto kFields = std::make_tuple(&cls_StepTab::TEXT, &cls_StepTab::VISIBLE);
//   };
//
// kFields lists the fields in stored order. A field is a plain value (std::string, bool, int16_t,
// int32_t, uint8_t, float, double, Currency, Date, Variant) or a data object (Ref<T> of a class
// with DATA) that goes through its own companion: stored as its own stored form, packed as its
// package text, copied with its DATA.COPY. A class may set kVersion to another version text, and
// give kPackedFields when its package holds the fields in another order than its stored form.
//
// Stored form (each value one typed item of the stream): the version text, DATA.ID in its own
// type, the fields; a collection then the count (Long) and each item's own stored form. Package:
// DATA.ID and the fields (a collection then its item array); the key comes back as a text.
// Reading a version text other than kVersion (compared in upper case) reads nothing more, keeps
// every value and marks the stop (ReadStop.h), so a LOAD around it fails.
//
// LOAD reads into a fresh object and copies it over this one only when the whole object was read:
// a failure part-way, a version text the reader (or a nested record's reader) does not know, a
// wrong password or a missing file give False and leave the object as it was.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik {

namespace data_record {

// Whether the version item read from the stream is the one the reader knows; marks the stop when
// it is not.
bool readVersion(tmp_FileIO& pFile, const char* pVersion);
// LOAD of a whole object: a fresh instance (its SPAWN), first given what pPrepare copies into it,
// reads the file and is copied over pTarget, or taken over by pTakeOver when that answers True.
bool load(const Ref<tmp_Data>& pTarget, const std::string& pFile, const std::string& pPW,
          const std::function<bool(const Ref<tmp_Data>&)>& pTakeOver = nullptr,
          const std::function<void(const Ref<tmp_Data>&)>& pPrepare = nullptr);
// SAVE of a whole object: a cut-off write leaves the old file as it was. The new file replaces the
// old one by a rename once written out; pOwnerOnly makes it mode 0600 (files that hold passwords).
bool save(const Ref<tmp_Data>& pTarget, const std::string& pFile, const std::string& pPW, bool pOwnerOnly = false);

template <class T>
struct IsDataRef : std::false_type {};
template <class T>
struct IsDataRef<Ref<T>> : std::true_type {
  using Class = T;
};

// A data-object field is made on first use, so a class need not build it in its constructor.
template <class T>
Ref<T>& present(Ref<T>& field) {
  if (!field) field = make<T>();
  return field;
}

template <class F>
void storeField(const Ref<tmp_FileIO>& pFile, F& field) {
  if constexpr (IsDataRef<F>::value) {
    present(field)->DATA()->STORE(pFile);
  } else {
    Variant item(field);
    pFile->STORE(ParamArray(&item, 1));
  }
}

template <class F>
void readField(const Ref<tmp_FileIO>& pFile, F& field) {
  if constexpr (IsDataRef<F>::value) {
    auto fresh = make<typename IsDataRef<F>::Class>();
    fresh->DATA()->READ(pFile);
    field = std::move(fresh);
  } else if constexpr (std::is_same_v<F, Variant>) {
    field = pFile->READFNC();
  } else {
    Variant target = Variant::ref(field);
    target.let(pFile->READFNC());
  }
}

template <class F>
Variant packedField(F& field) {
  if constexpr (IsDataRef<F>::value)
    return Variant(present(field)->DATA()->PACKAGE());
  else
    return Variant(field);
}

// Unpacking reads every place into a slot and changes the fields only once the whole list was
// read, so a value that does not convert to its field's type changes nothing. A data-object field
// is unpacked from its package text.
template <class F>
struct UnpackSlot {
  std::string text;
  std::optional<F> value;
  Variant target(F& field) {
    if constexpr (IsDataRef<F>::value) {
      return Variant::ref(text);
    } else {
      value.emplace(field);
      return Variant::ref(*value);
    }
  }
  void finishObject(F& field) {
    if constexpr (IsDataRef<F>::value) present(field)->DATA()->letPACKAGE(text);
  }
  void finishPlain(F& field) {
    if constexpr (!IsDataRef<F>::value) field = std::move(*value);
  }
};

template <class F>
void copyField(F& field, F& other) {
  if constexpr (IsDataRef<F>::value)
    present(field)->DATA()->COPY(present(other));
  else
    field = other;
}

// The fields of a class: its kFields, or none.
template <class D>
constexpr auto fieldsOf() {
  if constexpr (requires { D::kFields; })
    return D::kFields;
  else
    return std::tuple<>();
}

// The fields in package order: kPackedFields, else the stored order.
template <class D>
constexpr auto packedFieldsOf() {
  if constexpr (requires { D::kPackedFields; })
    return D::kPackedFields;
  else
    return fieldsOf<D>();
}

template <class D, class Fn>
void eachField(D& self, Fn&& fn) {
  std::apply([&](auto... member) { (fn(self.*member), ...); }, fieldsOf<D>());
}

template <class D, class Fn>
void eachFieldPair(D& self, D& other, Fn&& fn) {
  std::apply([&](auto... member) { (fn(self.*member, other.*member), ...); }, fieldsOf<D>());
}

template <class D>
void storeFields(D& self, const Ref<tmp_FileIO>& pFile) {
  eachField(self, [&](auto& f) { storeField(pFile, f); });
}
template <class D>
void readFields(D& self, const Ref<tmp_FileIO>& pFile) {
  eachField(self, [&](auto& f) { readField(pFile, f); });
}
template <class D>
void appendPacked(D& self, std::vector<Variant>& values) {
  std::apply([&](auto... member) { (values.push_back(packedField(self.*member)), ...); }, packedFieldsOf<D>());
}

// Unpacks the key, the fields and, when pTail is given, one more value (a collection's item
// array), last or (pTailFirst) right after the key; the key is returned as the text it comes
// back as.
template <class D>
std::string unpackFields(D& self, std::string& prPackage, Variant* pTail, bool pTailFirst = false) {
  std::string key;
  auto slots = std::apply(
      [](auto... member) { return std::tuple<UnpackSlot<std::remove_reference_t<decltype(std::declval<D&>().*member)>>...>(); },
      packedFieldsOf<D>());
  std::vector<Variant> targets;
  targets.push_back(Variant::ref(key));
  if (pTail && pTailFirst) targets.push_back(Variant::ref(*pTail));
  std::apply(
      [&](auto... member) {
        std::apply([&](auto&... slot) { (targets.push_back(slot.target(self.*member)), ...); }, slots);
      },
      packedFieldsOf<D>());
  if (pTail && !pTailFirst) targets.push_back(Variant::ref(*pTail));
  mdl_package::unpack(prPackage, targets);
  // The nested objects first: they may still refuse their packages, and the plain fields cannot.
  std::apply(
      [&](auto... member) { std::apply([&](auto&... slot) { (slot.finishObject(self.*member), ...); }, slots); },
      packedFieldsOf<D>());
  std::apply(
      [&](auto... member) { std::apply([&](auto&... slot) { (slot.finishPlain(self.*member), ...); }, slots); },
      packedFieldsOf<D>());
  return key;
}

}  // namespace data_record

// A record: DATA with its key, the fields of D::kFields.
template <class D>
class DataRecord : public Object, public DataOwner {
 public:
  static constexpr const char* kVersion = "1.0";
  // Whether SAVE writes files for the owner's eyes only; a class whose records hold passwords sets it.
  static constexpr bool kOwnerOnly = false;

  // LOAD and SAVE of the whole record, for the classes that name them in their table.
  bool LOAD(const std::string& pFile, const std::string& pPW = "") {
    return data_record::load(selfAs<D>(), pFile, pPW);
  }
  bool SAVE(const std::string& pFile, const std::string& pPW = "") {
    return data_record::save(selfAs<D>(), pFile, pPW, D::kOwnerOnly);
  }

 protected:
  DataRecord() = default;

  // The key, for a class's key property.
  Variant key() { return DATA()->ID(); }
  std::string keyText() { return DATA()->ID().toString(); }
  void letKey(const Variant& pValue) { DATA()->letID(pValue); }

  void dataStore(const Ref<tmp_FileIO>& pFile) override {
    Variant head[] = {Variant(D::kVersion), DATA()->ID()};
    pFile->STORE(head);
    data_record::storeFields(me(), pFile);
  }

  void dataRead(const Ref<tmp_FileIO>& pFile) override {
    if (!data_record::readVersion(*pFile, D::kVersion)) return;
    DATA()->letID(pFile->READFNC());
    data_record::readFields(me(), pFile);
  }

  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override {
    D* other = dynamic_cast<D*>(objectOf(pOther).get());
    if (!other) raise(err::TypeMismatch);
    pcDone = true;
    if (other == &me()) return;
    DATA()->letID(other->DATA()->ID());
    data_record::eachFieldPair(me(), *other, [](auto& mine, auto& theirs) { data_record::copyField(mine, theirs); });
  }

  void dataPack(std::string& pcPackage) override {
    std::vector<Variant> values{DATA()->ID()};
    data_record::appendPacked(me(), values);
    pcPackage = mdl_package::pack(values);
  }

  void dataUnpack(std::string& prPackage) override {
    std::string k = data_record::unpackFields(me(), prPackage, nullptr);
    DATA()->letID(Variant(std::move(k)));
  }

  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override { pcNewInstance = make<D>(); }

 private:
  D& me() { return static_cast<D&>(*this); }
};

// A collection of records of class Item (position 0 unused, items 1 to count, keys not unique,
// the first match found, a removal moving the last item into the gap). A class may give fields of
// its own (kFields): they are stored and packed after the key and before the items.
template <class D, class Item>
class RecordCollection : public Object, public DataCollection {
 public:
  static constexpr const char* kVersion = "1.0";
  // Whether SAVE writes files for the owner's eyes only; a class whose records hold passwords sets it.
  static constexpr bool kOwnerOnly = false;

  // The stored item itself (not a copy): pID is a position unless pForceIndex is False, then a
  // key first and a position second. Nothing when nothing is found.
  Ref<Item> ITEM(const Variant& pID, bool pForceIndex = true) {
    ObjectRef item = DATABASE()->DEFAULT(pID, pForceIndex);
    // Entries are nearly always of the entry class itself: that is checked without a cast search.
    if (!item) return nullptr;
    const Object& entry = *item;
    if (typeid(entry) == typeid(Item)) return std::static_pointer_cast<Item>(std::move(item));
    return std::dynamic_pointer_cast<Item>(item);
  }
  // A key only; a position is never taken.
  bool EXISTS(const Variant& pID) { return DATABASE()->EXISTS(pID); }
  int32_t count() { return DATABASE()->count(); }
  // A key first and a position second, unless pForceIndex is True.
  bool REMOVE(const Variant& pID, bool pForceIndex = false) { return DATABASE()->REMOVE(pID, pForceIndex); }
  // Stores a copy of pEntry (under pID when given) and returns the stored copy.
  Ref<Item> add(const Ref<Item>& pEntry, const Variant& pID = Variant::missing()) {
    DATABASE()->add(pEntry, pID);
    return last();
  }
  bool LOAD(const std::string& pFile, const std::string& pPW = "") {
    return data_record::load(
        selfAs<D>(), pFile, pPW, [this](const Ref<tmp_Data>& fresh) { return takeOverLoaded(fresh); },
        [this](const Ref<tmp_Data>& fresh) { giveOwnFields(fresh); });
  }
  bool SAVE(const std::string& pFile, const std::string& pPW = "") {
    return data_record::save(selfAs<D>(), pFile, pPW, D::kOwnerOnly);
  }

 private:
  // A file of an older version may lack some of the own fields: those keep the values they had
  // before the LOAD, so the fresh object that reads the file starts from them.
  void giveOwnFields(const Ref<tmp_Data>& pFresh) {
    D* fresh = dynamic_cast<D*>(objectOf(pFresh).get());
    if (!fresh || fresh == &me()) return;
    data_record::eachFieldPair(*fresh, me(), [](auto& theirs, auto& mine) { data_record::copyField(theirs, mine); });
  }

  // The entries a LOAD read are new objects that nobody else holds: they move over as they are
  // instead of being copied one by one; the identifier and the own fields are copied as COPY does.
  bool takeOverLoaded(const Ref<tmp_Data>& pFresh) {
    D* fresh = dynamic_cast<D*>(objectOf(pFresh).get());
    if (!fresh || fresh == &me() || typeid(*fresh) != typeid(me())) return false;
    const std::vector<ObjectRef> items = fresh->entries();
    DATA()->letID(fresh->DATA()->ID());
    clearEntries();
    for (const ObjectRef& item : items) append(item);
    data_record::eachFieldPair(me(), *fresh, [](auto& mine, auto& theirs) { data_record::copyField(mine, theirs); });
    entriesTakenOver();
    return true;
  }

 protected:
  RecordCollection() = default;
  // After a LOAD took its entries over without a copy: a class that keeps state derived from its
  // entries (which its dataCopy would set) sets it here.
  virtual void entriesTakenOver() {}

  // What a class's CREATE ends with: a copy of the record it built, stored under its key.
  Ref<Item> store(const Ref<Item>& pMade, const std::string& pKey) {
    DATABASE()->add(pMade, Variant(pKey));
    return last();
  }
  Ref<Item> last() { return ITEM(Variant(size()), true); }

  ObjectRef newEntry() override { return make<Item>(); }
  // Every entry is an Item (imports, reads, copies and unpacking take no other class).
  tmp_Data* dataOf(Object& entry) const override { return &static_cast<Item&>(entry); }

  // Only entries of the entry class come in; a null entry stands for a new one.
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override {
    if (!pEntry) {
      append(make<Item>(), pID);
      return;
    }
    if (!dynamic_cast<Item*>(objectOf(pEntry).get())) raise(err::TypeMismatch);
    append(objectOf(pEntry), pID);
  }

  // Refuses a package whose entry list (value pAt) is no list or holds an object of another
  // class (a package of another collection class), before anything of the collection changes. A
  // package that ends before the list, or leaves it empty, passes: the entries stay.
  static void refuseForeignEntries(std::string pPackage, size_t pAt) {
    std::vector<Variant> values(pAt + 1);
    std::vector<Variant> refs;
    refs.reserve(values.size());
    for (Variant& v : values) refs.push_back(Variant::ref(v));
    mdl_package::unpack(pPackage, refs);
    const Variant& list = values[pAt];
    if (list.isEmpty()) return;
    if (!list.isArray() || list.array().dimensions() != 1) raise(err::TypeMismatch);
    const Array& a = list.array();
    for (int32_t i = std::max(a.lbound(), 1); i <= a.ubound(); ++i) {
      const Variant e = a.get(i);
      if (e.isObject() && !e.isNothing() && !dynamic_cast<Item*>(e.objectRef().get())) raise(err::TypeMismatch);
    }
  }

  // The entries after the own part: a stored count below 0 is a read error; a count beyond what
  // the stream holds ends where the stream does (each entry reads at least its version item).
  void readEntries(const Ref<tmp_FileIO>& pFile) {
    const int32_t n = pFile->READFNC().toLong();
    if (n < 0) raise(err::Subscript);
    clearEntries();
    for (int32_t i = 1; i <= n; ++i) {
      auto item = make<Item>();
      item->DATA()->READ(pFile);
      append(item);
    }
  }

  void dataStore(const Ref<tmp_FileIO>& pFile) override {
    Variant head[] = {Variant(D::kVersion), DATA()->ID()};
    pFile->STORE(head);
    data_record::storeFields(me(), pFile);
    Variant n(size());
    pFile->STORE(ParamArray(&n, 1));
    for (const ObjectRef& item : entries()) as<tmp_Data>(item)->DATA()->STORE(pFile);
  }

  void dataRead(const Ref<tmp_FileIO>& pFile) override {
    if (!data_record::readVersion(*pFile, D::kVersion)) return;
    DATA()->letID(pFile->READFNC());
    data_record::readFields(me(), pFile);
    readEntries(pFile);
  }

  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override {
    if constexpr (requires { D::kCopyInPlace; }) {
      if (copyInPlace(pOther)) {
        pcDone = true;
        return;
      }
    }
    DataCollection::dataCopy(pOther, pcDone);
    D* other = dynamic_cast<D*>(objectOf(pOther).get());
    if (other && other != &me())
      data_record::eachFieldPair(me(), *other, [](auto& mine, auto& theirs) { data_record::copyField(mine, theirs); });
  }

  // A copy that fills the entries this collection already has instead of making new ones, for
  // collections copied over and over (a holder's totals): only entries nobody else holds (the
  // collection alone refers to them and to their companions) are filled again, so no one can
  // tell the difference from new entries. A class opts in with kCopyInPlace when the copy of one
  // entry cannot fail half-way (plain fields only) and its entry class answers no companion event
  // of its own beyond the record's (copyEntry copies the fields itself). False, with nothing
  // changed, when the copy must take the general way.
  bool copyInPlace(const Ref<tmp_Data>& pOther) {
    D* other = dynamic_cast<D*>(objectOf(pOther).get());
    if (!other || other == &me() || typeid(*other) != typeid(me())) return false;
    const std::vector<ObjectRef>& theirs = other->entries();
    const std::vector<ObjectRef>& mine = entries();
    for (const ObjectRef& e : theirs) {
      const Object* source = e.get();
      if (!source || typeid(*source) != typeid(Item)) return false;
    }
    const size_t reused = std::min(mine.size(), theirs.size());
    for (size_t i = 0; i < reused; ++i) {
      const Object* held = mine[i].get();
      if (mine[i].use_count() != 1 || typeid(*held) != typeid(Item)) return false;
      auto& entry = static_cast<Item&>(*mine[i]);
      if (entry.companionShared()) return false;
    }
    for (size_t i = 0; i < reused; ++i)
      copyEntry(static_cast<Item&>(*mine[i]), static_cast<Item&>(*theirs[i]), theirs[i]);
    while (static_cast<size_t>(size()) > theirs.size()) eraseEntry(size());
    for (size_t i = reused; i < theirs.size(); ++i) {
      auto made = make<Item>();
      copyEntry(*made, static_cast<Item&>(*theirs[i]), theirs[i]);
      append(made);
    }
    DATA()->letID(other->DATA()->ID());
    data_record::eachFieldPair(me(), *other, [](auto& mine_, auto& theirs_) { data_record::copyField(mine_, theirs_); });
    return true;
  }

  // One entry of copyInPlace: what its DATA.COPY does (the record's dataCopy), done directly while
  // nobody listens to the entry's companion, and without renaming an entry whose identifier is
  // the same text already. A companion with listeners takes COPY, events and all.
  static void copyEntry(Item& mine, Item& theirs, const ObjectRef& theirsRef) {
    const Ref<int_Data> data = mine.DATA();
    if (data->DataCopy.hasSubscribers() || data->DataRenamed.hasSubscribers()) {
      data->COPY(as<tmp_Data>(theirsRef));
      return;
    }
    const Ref<int_Data> source = theirs.DATA();
    const Variant& have = data->identifier();
    const Variant& want = source->identifier();
    if (!(have.isString() && want.isString() && have.stringRef() == want.stringRef())) data->letID(source->ID());
    data_record::eachFieldPair(mine, theirs, [](auto& m, auto& t) { data_record::copyField(m, t); });
  }

  void dataPack(std::string& pcPackage) override {
    std::vector<Variant> values{DATA()->ID()};
    data_record::appendPacked(me(), values);
    values.push_back(entryArray());
    pcPackage = mdl_package::pack(values);
  }

  void dataUnpack(std::string& prPackage) override {
    refuseForeignEntries(prPackage, 1 + std::tuple_size_v<decltype(data_record::packedFieldsOf<D>())>);
    Variant list;
    std::string k = data_record::unpackFields(me(), prPackage, &list);
    takeEntryArray(list);
    DATA()->letID(Variant(std::move(k)));
  }

  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override { pcNewInstance = make<D>(); }

 private:
  D& me() { return static_cast<D&>(*this); }
};

}  // namespace zrv::stavik
