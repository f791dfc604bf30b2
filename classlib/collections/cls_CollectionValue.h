// cls_CollectionValue: one named entry of a cls_CollectionValues list, a name (its DATA.ID) with
// its own list of values (a cls_CollectionVariant, made on first use). A data class: stored record
// "1.0", name, the value list's own record; package of the name and the value list's package.
//
// The list that holds an entry keeps an index of names; an entry renamed through its own NAME or
// DATA (ITEM get hands out the stored object) tells its list, which then drops that index.
//
// A list may hold a great many entries that are never stored or copied one by one, so the entry
// makes its companion only when DATA is first asked for; until then the name lives in the entry
// alone, and the new companion takes it as its ID.
#pragma once

#include <memory>
#include <string>

#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CollectionValues;

class cls_CollectionValue final : public Object, public DataOwner {
  ZRV_OBJECT(cls_CollectionValue)
 public:
  cls_CollectionValue();

  // The companion, made on first use with the name as its ID.
  Ref<int_Data> DATA() override;
  void setDATA(const Ref<int_Data>& pValue);

  // The value list, created with its class's defaults on first use.
  Ref<cls_CollectionVariant> VALUES();
  void setVALUES(const Ref<cls_CollectionVariant>& pValue) { values_ = pValue; }
  // DATA.ID as text; let stores the text as DATA.ID.
  std::string NAME();
  void letNAME(const std::string& pValue);

  // C++: the name as last set ("" when DATA.ID has no text form), without a copy.
  const std::string& nameText() const noexcept { return name_; }
  // C++: whether DATA has been asked for, and so the companion exists.
  bool companionMade() const noexcept { return data_ != nullptr; }

 protected:
  void dataRenamed() override;
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  friend class cls_CollectionValues;
  void adoptName(const Ref<int_Data>& data);

  Ref<cls_CollectionVariant> values_;
  std::string name_;
  bool nameIsText_ = true;
  bool named_ = false;           // NAME was set before the companion existed
  bool naming_ = false;          // letNAME is storing name_ itself
  bool adopting_ = false;        // a new companion is taking the name
  std::weak_ptr<Object> owner_;  // the list that holds the entry, told about renames
};

}  // namespace zrv::stavik
