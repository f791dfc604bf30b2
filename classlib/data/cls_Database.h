// A keyed collection of data objects of any class, on the library's collection template.
//
// Unlike the typed collections it does not know its item class, so each item is stored as one
// typed object item of the stream (class name and the object's own record, written and read by
// the stream, which re-creates the object through the object factory), and packed as an object
// element of the item array. Only data objects (tmp_Data) are accepted as items.
// Stored: "1.0", DATA.ID, count (Long), then each item as one object item. Package:
// PACK(DATA.ID, the object array 0..count with position 0 empty). COPY is deep (each item
// SPAWN + COPY).
#pragma once

#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Database : public Object, public DataCollection {
  ZRV_OBJECT(cls_Database)
 public:
  cls_Database();

  // The stored item with the key (or, failing that, at the position); Nothing when none.
  ObjectRef ITEM(const Variant& pID, bool pForceIndex = true);
  bool EXISTS(const Variant& pID);
  int32_t count() const { return size(); }
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  // Stores a copy of the data object (under pID when given) and returns the copy.
  ObjectRef add(const ObjectRef& pEntry, const Variant& pID = Variant::missing());
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  bool SAVE(const std::string& pFile, const std::string& pPW = "");
  void CLEAR() { clearEntries(); }

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;
};

}  // namespace zrv::stavik
