// One named value of a property list (cls_Propertylist): the list hands these out through ITEM and
// sets their values; on their own they are small data classes that store, pack and copy their
// name and value.
//
// Stored record (frozen, see docs/FORMATS.md "Property lists"): "1.0", NAME (String), VALUE (one
// typed item in its own type). Package: PACK(NAME, VALUE), no version. The companion's ID is not
// part of either: a property is known by its name.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Property : public Object, public DataOwner {
  ZRV_OBJECT(cls_Property)
 public:
  cls_Property() = default;
  cls_Property(std::string name, Variant value);
  ~cls_Property() override;

  // Set by the object factory for the legacy name "WPU_PROPERTY.CLASS"; a flag only, stored
  // nowhere: a property in direct mode behaves like any other.
  bool DIRECTMODE = false;

  const std::string& NAME() const noexcept { return name_; }
  Variant VALUE() const { return value_; }

  // For the owning list and C++ callers (late-bound callers set values through the list).
  const Variant& value() const noexcept { return value_; }
  void letVALUE(Variant pValue) { value_ = std::move(pValue); }
  void letNAME(std::string pName);
  // The name as lists match it: upper case without blanks and NUL characters.
  const std::string& key() const noexcept { return key_; }
  // Counts every change of name of an existing property (lists use it to know that their index
  // of names may be stale).
  static uint64_t renames() noexcept { return renames_.load(std::memory_order_relaxed); }

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  std::string name_;
  std::string key_;
  Variant value_;
  static std::atomic<uint64_t> renames_;
};

}  // namespace zrv::stavik
