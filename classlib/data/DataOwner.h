// The owner side of the persistence companions, for data classes and collection data classes.
//
// DataOwner gives a class its int_Data (public DATA), sets ACTIVEX and connects the companion's
// events to virtual handlers; a handler the class does not override leaves its event unanswered,
// so the companion falls back to the packed form. DatabaseOwner adds the int_Database (public
// DATABASE) with its events on virtual handlers in the same way. Both companions are made on first
// use and can be replaced (set): the owner's handlers then answer the new companion's events and
// no longer the old one's, and a replacement by Nothing makes a fresh companion at the next use.
//
// DataCollection is the usual collection data class on top: entries at positions 1 to count,
// identifiers compared trimmed and without regard to case when both are texts and by value
// otherwise, a removed entry replaced by the last one, a deep copy of identifier and entries and a
// package of the identifier and the entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classlib/data/int_Data.h"
#include "classlib/data/int_Database.h"
#include "platform/Events.h"

namespace zrv::stavik {

class DataOwner : public tmp_Data {
 public:
  // The companion, made on first use (lists that are never stored or copied never pay for it).
  Ref<int_Data> DATA() override {
    if (!data_) bindData(make<int_Data>(), true);
    return data_;
  }
  // Another companion takes over; its ACTIVEX is left as it is.
  void setDATA(const Ref<int_Data>& pValue) { bindData(pValue, false); }
  // Whether anyone besides this object holds its companion.
  bool companionShared() const noexcept { return data_ && data_.use_count() > 1; }

 protected:
  // ACTIVEX, the name the object factory re-creates the class by, is the class's own "library.class"
  // unless a class gives another (an empty one leaves ACTIVEX unset).
  DataOwner() = default;
  explicit DataOwner(std::string activeX);
  ~DataOwner() override;
  DataOwner(const DataOwner&) = delete;
  DataOwner& operator=(const DataOwner&) = delete;

  virtual void dataRenamed() {}
  virtual void dataRead(const Ref<tmp_FileIO>& /*pFile*/) {}
  virtual void dataStore(const Ref<tmp_FileIO>& /*pFile*/) {}
  virtual void dataCopy(const Ref<tmp_Data>& /*pOther*/, bool& /*pcDone*/) {}
  virtual void dataPack(std::string& /*pcPackage*/) {}
  virtual void dataUnpack(std::string& /*prPackage*/) {}
  virtual void dataSpawn(Ref<tmp_Data>& /*pcNewInstance*/) {}
  virtual void dataCompare(const Ref<tmp_Data>& /*pOther*/, int32_t& /*pcCompare*/) {}
  virtual void dataEquals(const Ref<tmp_Data>& /*pOther*/, bool& /*pcResult*/, bool& /*pcDone*/) {}

  // The companion, or null while none was made or set: for callers that must not make one (an
  // identifier read while nobody asked for DATA is Empty).
  Ref<int_Data> data_;

 private:
  friend class int_Data;  // a companion this class made calls its handlers directly
  void bindData(Ref<int_Data> data, bool fresh);
  std::unique_ptr<const std::string> activeX_;  // null: the class's own name
  std::vector<ScopedConnection> dataConnections_;
};

class DatabaseOwner : public DataOwner, public tmp_Database {
 public:
  // The collection companion, made on first use like DATA.
  Ref<int_Database> DATABASE() override {
    if (!database_) bindDatabase(make<int_Database>());
    return database_;
  }
  void setDATABASE(const Ref<int_Database>& pValue) { bindDatabase(pValue); }

 protected:
  DatabaseOwner() = default;
  explicit DatabaseOwner(std::string activeX) : DataOwner(std::move(activeX)) {}

  virtual void databaseCount(int32_t& /*rRet*/) {}
  virtual void databaseSearch(int32_t& /*rRet*/, const Variant& /*pID*/) {}
  virtual void databaseImport(const Ref<tmp_Data>& /*pEntry*/, const Variant& /*pID*/) {}
  virtual void databaseItem(Ref<tmp_Data>& /*rRet*/, int32_t /*pIndex*/) {}
  virtual void databaseItemObj(ObjectRef& /*rRet*/, int32_t /*pIndex*/) {}
  virtual void databaseRemove(int32_t /*pIndex*/) {}
  virtual void databaseClear() {}

  // The collection companion, or null while none was made or set. While nobody has asked for it,
  // nobody can listen to it, so members may act directly instead of going through it.
  Ref<int_Database> database_;

 private:
  void bindDatabase(Ref<int_Database> database);
  std::vector<ScopedConnection> databaseConnections_;
};

class DataCollection : public DatabaseOwner {
 public:
  int32_t size() const { return static_cast<int32_t>(items_.size()); }
  // The entry at a 1-based position, or null. Entries handed out here, through entries() and
  // through the companion's ITEM and ITEMOBJ are the stored ones (see entryHandedOut).
  ObjectRef at(int32_t position) const;
  const std::vector<ObjectRef>& entries() const;

 protected:
  DataCollection();
  explicit DataCollection(std::string activeX);
  ~DataCollection() override;
  // Stores an entry (it must implement tmp_Data) without copying; sets its identifier when given.
  void append(const ObjectRef& entry, const Variant& id = Variant::missing());
  void clearEntries();
  // Removes the entry at a position and moves those after it up one (the order stays).
  void eraseEntry(int32_t position);
  // The entries for the class's own reads, without handing them out.
  const std::vector<ObjectRef>& stored() const { return items_; }
  // Puts an equal entry (same identifier, same fields) in the place of the one at a position: the
  // collection reads as before, so searches and their index stay as they are.
  void replaceStored(int32_t position, ObjectRef entry) { items_[static_cast<size_t>(position - 1)] = std::move(entry); }
  // Moves with every change of the list of entries (replaceStored, which keeps the list reading as
  // before, leaves it): a class that keeps its own table of the entries knows it still holds.
  uint64_t entriesVersion() const noexcept { return version_; }
  // Replaces every entry by entries already known to be data objects of the collection's class.
  void replaceAll(std::vector<ObjectRef> entries);
  // Called before the entry at a position (0: every entry) leaves the collection's hands: a class
  // whose entries may be shared with other collections gives the position an entry of its own.
  virtual void entryHandedOut(int32_t /*position*/) {}
  // The entries as the package holds them: an object array 0 to count, position 0 empty.
  Variant entryArray() const;
  // Replaces the entries by those of such an array (see newEntry for what each position becomes);
  // Empty (a package that ends before its entry list) keeps the entries, any other value that is
  // no array raises 13 before anything changes.
  void takeEntryArray(const Variant& list);

  // A new entry of the collection's own class, or null for a collection of data objects of any
  // class. Unpacking keeps the packed objects of that class and puts a new entry at every other
  // position (null: keeps every data object and leaves other positions out); copying fills a new
  // entry from each entry of the other collection (null: the entry's own SPAWN).
  virtual ObjectRef newEntry() { return nullptr; }
  // The data side of an entry (entries always have one: append refuses others). A collection
  // whose entries are all of one class answers without the cross-class cast searches would
  // otherwise make once per entry.
  virtual tmp_Data* dataOf(Object& entry) const { return dynamic_cast<tmp_Data*>(&entry); }

  // Copy from a collection of the same class: its identifier and a copy of each entry.
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  // Package: PACK(DATA.ID, the entries as an object array 0 to count with position 0 empty).
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

  void databaseCount(int32_t& rRet) override { rRet = size(); }
  void databaseSearch(int32_t& rRet, const Variant& pID) override;
  void databaseImport(const Ref<tmp_Data>& pEntry, const Variant& pID) override { append(objectOf(pEntry), pID); }
  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override { rRet = as<tmp_Data>(at(pIndex)); }
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override { rRet = at(pIndex); }
  void databaseRemove(int32_t pIndex) override;
  void databaseClear() override { clearEntries(); }

 private:
  struct IdIndex;
  int32_t linearSearch(const Variant& pID) const;
  std::vector<ObjectRef> items_;
  // Raised by every change of the entries; with the identifier epoch it tells whether the index
  // of identifiers still holds.
  uint64_t version_ = 0;
  std::pair<uint64_t, uint64_t> searchedAt_{UINT64_MAX, UINT64_MAX};
  size_t walked_ = 0;  // entries the text searches since searchedAt_ walked
  std::unique_ptr<IdIndex> index_;
};

// Whether an entry's identifier matches a searched one: texts trimmed and without regard to case,
// other values by value (a number never equals a text; Empty equals "" and 0).
bool identifierMatches(const Variant& searched, const Variant& id);

// A setter that DataOwner or DatabaseOwner declares, as a member of the concrete class C: member
// tables take setters of the class they describe (c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA))).
template <class C, class B, class R, class... A>
constexpr auto ownedBy(R (B::*f)(A...)) {
  return static_cast<R (C::*)(A...)>(f);
}

}  // namespace zrv::stavik
