// The registry entries of an installer option: one entry (cls_AIPKey) is a hive, a key path whose
// last part names the value ("...\" for the key's default value) and the value to write; the
// option's list of them (cls_AIPKeys) is an item collection. Each entry becomes one registry job
// of the project's job list, which writes the value on install and takes it back on undo.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPKeys;
class cls_AIPOption;
class cls_AIPInstallerJobs;

class cls_AIPKey : public DataRecord<cls_AIPKey> {
  ZRV_OBJECT(cls_AIPKey)
 public:
  int32_t POSITION = 0;  // the hive (an enm_RegKey); 0 names none
  std::string KEY;
  // Written as its text; a text beginning with "#" is written as a 32-bit number.
  Variant VALUE;
  // Set: an object, which has no text form (CREATEJOB and PARSE then raise 13).
  const Variant& value() const noexcept { return VALUE; }
  void setVALUE(const ObjectRef& pValue) { VALUE = Variant(pValue); }

  Ref<cls_AIPKeys> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPKeys>& pValue) { parent_ = pValue; }

  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  // Resolves the installer variables in KEY and VALUE; VALUE holds a text afterwards.
  void PARSE();

  static constexpr auto kFields = std::make_tuple(&cls_AIPKey::POSITION, &cls_AIPKey::KEY, &cls_AIPKey::VALUE);

 private:
  WeakLink<cls_AIPKeys> parent_;
};

class cls_AIPKeys : public ItemCollection<cls_AIPKeys, cls_AIPKey> {
  ZRV_OBJECT(cls_AIPKeys)
 public:
  Ref<cls_AIPOption> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPOption>& pValue) { parent_ = pValue; }

  Ref<cls_AIPKey> CREATE(const Variant& pID = Variant::missing()) { return createItem(pID); }
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  void PARSE();

 protected:
  void handOut(const Ref<cls_AIPKey>& item) override { item->setPARENT(selfAs<cls_AIPKeys>()); }

 private:
  WeakLink<cls_AIPOption> parent_;
};

}  // namespace zrv::stavik
