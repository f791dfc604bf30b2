// A keyed collection of named flags (cls_Flag) on the library's collection template, with SET and
// ISSET by name for the common use: a set of switches that is stored and copied as a whole.
//
// Template behaviour: ITEM by key or position (the stored flag itself), add and CREATE store
// copies, keys are not unique and the first match wins, removal moves the last flag into the gap.
// Stored: "1.0", DATA.ID, count (Long), then each flag's own record. Package: PACK(DATA.ID, the
// flag array 0..count with position 0 empty). COPY is deep.
#pragma once

#include <string>

#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Flag.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Flags : public Object, public DataCollection {
  ZRV_OBJECT(cls_Flags)
 public:
  cls_Flags();

  // The stored flag with the key (or, failing that, at the position); Nothing when none.
  Ref<cls_Flag> ITEM(const Variant& pID, bool pForceIndex = true);
  bool EXISTS(const Variant& pID);
  int32_t count() const { return size(); }
  bool REMOVE(const Variant& pID, bool pForceIndex = false);
  // Stores a copy of the flag (under pID when given) and returns the copy.
  Ref<cls_Flag> add(const Ref<cls_Flag>& pEntry, const Variant& pID = Variant::missing());
  // Stores a new flag with the name as its key and returns it.
  Ref<cls_Flag> CREATE(const std::string& pName, bool pValue = false);
  // The whole collection from / to a record file; False on any failure (a missing file changes
  // nothing).
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  bool SAVE(const std::string& pFile, const std::string& pPW = "");
  void CLEAR() { clearEntries(); }
  // Sets the value of the flag with that name, creating it when missing.
  void SET(const std::string& pName, bool pValue = true);
  // Whether a flag with that name exists and is set.
  bool ISSET(const std::string& pName);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  ObjectRef newEntry() override { return make<cls_Flag>(); }
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;
};

}  // namespace zrv::stavik
