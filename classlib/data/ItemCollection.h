// The item-collection template of the library's item lists (installer projects, report
// definitions, the script language's variable spaces): the record collection of DataRecord.h with
// what those lists add.
//
// From the record collection: positions 1 to count, ITEM by position or identifier (the lowest
// matching position), EXISTS by identifier, add storing a copy and handing out the stored item,
// removal moving the last item into the gap, a deep copy, the package PACK(DATA.ID, items 0..count
// with position 0 empty), the stored record "1.0", DATA.ID, count, then each item's own record,
// and LOAD / SAVE as a record file of its own, with a password; a missing file, a failed read, a
// foreign version or a wrong password answer False and leave the list as it was.
//
// Added here: lists whose items point back at them (PARENT) override handOut, which runs every
// time the companion hands an item out (ITEM, add and CREATE go that way); CREATE of the standard
// shape adds a new item with its defaults as add does.
#pragma once

#include "classlib/data/DataRecord.h"

namespace zrv::stavik {

template <class D, class Item>
class ItemCollection : public RecordCollection<D, Item> {
  using Base = RecordCollection<D, Item>;

 public:
  // The stored item at a position (null outside 1 .. count), without a hand-out.
  Ref<Item> itemAt(int32_t position) const {
    return std::static_pointer_cast<Item>(DataCollection::at(position));
  }

 protected:
  ItemCollection() = default;

  // CREATE of the standard shape.
  Ref<Item> createItem(const Variant& pID) { return Base::add(make<Item>(), pID); }

  // Called for every item the companion hands out.
  virtual void handOut(const Ref<Item>& /*item*/) {}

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
};

}  // namespace zrv::stavik
