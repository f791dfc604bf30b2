// The owner side of the persistence companions, for data classes and collection data classes.
//
// DataOwner gives a class its int_Data (public DATA), sets ACTIVEX and connects the companion's
// events to virtual handlers; a handler the class does not override leaves its event unanswered,
// so the companion falls back to the packed form. DataCollection adds an int_Database and answers
// its events the usual way: entries at positions 1 to count, identifiers compared trimmed and
// without regard to case when both are texts and by value otherwise, a removed entry replaced by
// the last one.
#pragma once

#include <string>
#include <vector>

#include "classlib/data/int_Data.h"
#include "classlib/data/int_Database.h"
#include "platform/Events.h"

namespace zrv::stavik {

class DataOwner : public tmp_Data {
 public:
  // The companion, made on first use (lists that are never stored or copied never pay for it).
  Ref<int_Data> DATA() override {
    if (!data_) attach();
    return data_;
  }

 protected:
  // activeX: "library.class", the name the object factory re-creates the class by.
  explicit DataOwner(const std::string& activeX);
  ~DataOwner() override = default;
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

 private:
  void attach();
  std::string activeX_;
  Ref<int_Data> data_;
  std::vector<ScopedConnection> connections_;
};

class DataCollection : public DataOwner, public tmp_Database {
 public:
  // The collection companion, made on first use like DATA.
  Ref<int_Database> DATABASE() override {
    if (!database_) attachDatabase();
    return database_;
  }
  int32_t size() const { return static_cast<int32_t>(items_.size()); }
  // The entry at a 1-based position, or null.
  ObjectRef at(int32_t position) const;
  const std::vector<ObjectRef>& entries() const { return items_; }

 protected:
  explicit DataCollection(const std::string& activeX);
  // Stores an entry (it must implement tmp_Data) without copying; sets its identifier when given.
  void append(const ObjectRef& entry, const Variant& id = Variant::missing());
  void clearEntries() { items_.clear(); }

 private:
  void attachDatabase();
  std::vector<ObjectRef> items_;
  Ref<int_Database> database_;
  std::vector<ScopedConnection> dbConnections_;
};

// Whether an entry's identifier matches a searched one: texts trimmed and without regard to case,
// other values by value (a number never equals a text; Empty equals "" and 0).
bool identifierMatches(const Variant& searched, const Variant& id);

}  // namespace zrv::stavik
