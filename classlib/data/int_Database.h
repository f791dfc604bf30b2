// The collection companion of every collection data class.
//
// It holds no entries: every call becomes an event answered by the owning collection
// (DatabaseOwner in DataOwner.h connects the handlers; DataCollection there is the usual
// owner-side implementation). Positions count from 1; 0 means none.
#pragma once

#include "classlib/core/Interfaces.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class int_Database : public Object {
  ZRV_OBJECT(int_Database)
 public:
  int32_t count();
  int32_t SEARCH(const Variant& pID);
  bool EXISTS(const Variant& pID);
  Ref<tmp_Data> ITEM(const Variant& pID, bool pForceIndex = false);
  ObjectRef ITEMOBJ(const Variant& pID, bool pForceIndex = false);
  ObjectRef DEFAULT(const Variant& pID, bool pForceIndex = false);  // the default member
  // A new object (SPAWN) filled by COPY from the entry at the position; not stored. Nothing for 0.
  Ref<tmp_Data> CLONE(const Variant& pID, bool pForceIndex = false);
  // True whatever the owner did, once the position was found.
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  // Stores a copy of the entry (SPAWN + COPY); the caller's object is never stored.
  void add(const Ref<tmp_Data>& pEntry, const Variant& pID = Variant::missing());
  // Stores the entry itself.
  void IMPORT(const Ref<tmp_Data>& pEntry, const Variant& pID = Variant::missing());
  void CLEAR();

  // The position an identifier stands for: its search result, else (or with pForceIndex) its
  // text read as a leading number, rounded half to even; 0 when outside 1 to count.
  int32_t position(const Variant& pID, bool pForceIndex);

  Event<int32_t&> DatabaseCount;
  Event<int32_t&, const Variant&> DatabaseSearch;
  Event<const Ref<tmp_Data>&, const Variant&> DatabaseImport;
  Event<Ref<tmp_Data>&, int32_t> DatabaseItem;
  Event<ObjectRef&, int32_t> DatabaseItemObj;
  Event<int32_t> DatabaseRemove;
  Event<> DatabaseClear;
};

// The leading number of a text as the position rule reads it (blanks, tabs and line feeds
// skipped wherever they stand; sign, digits, one ".", exponent; "&H"/"&O"); 0 when none.
double leadingNumber(std::string_view text);

}  // namespace zrv::stavik
