// The item-collection template: one ordered list of data objects of an item class, shared by the
// library's item lists (the variable space of the script language, and the installer and report
// lists that build on it).
//
// On DataCollection: positions 1 to count; a lookup by identifier finds the lowest position that
// matches; add and CREATE store a copy and hand out the stored item; removal moves the last item
// into the gap; a deep copy; the package PACK(DATA.ID, items 0..count with position 0 empty). The
// stored record is "1.0", DATA.ID, count (Long), then each item's own record; a read goes into new
// items first, so a read that fails leaves the list as it was. LOAD and SAVE keep a list as a
// record file of its own; a missing file, or one whose records another version or password wrote,
// answers False and changes nothing.
//
// Lists whose items point back at them (PARENT) override handOut, which runs every time the
// companion hands an item out (ITEM, add and CREATE go that way).
#pragma once

#include <string>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "classlib/data/ReadStop.h"
#include "platform/Declare.h"

namespace zrv::stavik {

template <class Item>
class ItemCollection : public DataCollection {
 public:
  int32_t count() const { return size(); }

  // The stored item at a position (null outside 1 .. count).
  Ref<Item> itemAt(int32_t position) const {
    return std::static_pointer_cast<Item>(DataCollection::at(position));
  }

 protected:
  ItemCollection() = default;

  // The template's members, for the instances' own tables.
  Ref<Item> itemOf(const Variant& pID, bool pForceIndex) {
    return std::dynamic_pointer_cast<Item>(DATABASE()->DEFAULT(pID, pForceIndex));
  }
  bool existsId(const Variant& pID) { return DATABASE()->EXISTS(pID); }
  bool removeItem(const Variant& pID, bool pForceIndex) { return DATABASE()->REMOVE(pID, pForceIndex); }
  Ref<Item> addCopy(const Ref<Item>& pEntry, const Variant& pID) {
    DATABASE()->add(pEntry, pID);
    Ref<Item> stored = itemAt(size());
    handOut(stored);
    return stored;
  }
  bool loadList(const std::string& pFile, const std::string& pPW) {
    readstop::Scope stop;
    return DATA()->LOAD(pFile, pPW, false) && !stop.stopped();
  }
  bool saveList(const std::string& pFile, const std::string& pPW) { return DATA()->SAVE(pFile, pPW, false); }

  // Called for every item the companion hands out.
  virtual void handOut(const Ref<Item>& /*item*/) {}

  ObjectRef newEntry() override { return make<Item>(); }

  void databaseItem(Ref<tmp_Data>& rRet, int32_t pIndex) override {
    Ref<Item> item = itemAt(pIndex);
    if (item) handOut(item);
    rRet = item;
  }
  void databaseItemObj(ObjectRef& rRet, int32_t pIndex) override {
    Ref<Item> item = itemAt(pIndex);
    if (item) handOut(item);
    rRet = item;
  }

  void dataStore(const Ref<tmp_FileIO>& pFile) override {
    Variant head[] = {Variant("1.0"), DATA()->ID(), Variant(size())};
    pFile->STORE(head);
    for (const ObjectRef& o : entries()) as<tmp_Data>(o)->DATA()->STORE(pFile);
  }

  void dataRead(const Ref<tmp_FileIO>& pFile) override {
    if (pFile->READFNC().toString() != "1.0") {
      readstop::mark();
      return;
    }
    Variant id = pFile->READFNC();
    const int32_t n = pFile->READFNC().toLong();
    // Each item reads at least its version item, so a hostile count ends at the end of the stream.
    std::vector<Ref<Item>> read;
    for (int32_t i = 0; i < n; ++i) {
      auto item = make<Item>();
      item->DATA()->READ(pFile);
      read.push_back(std::move(item));
    }
    clearEntries();
    for (auto& item : read) append(item);
    DATA()->letID(id);
  }
};

}  // namespace zrv::stavik
