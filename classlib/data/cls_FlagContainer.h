// A named set of flags: a record whose key is its name and whose one field is a flag collection.
//
// The FLAGS field goes through its own companion: stored as its own record, packed as its
// package text, copied with its DATA.COPY (so a copy never shares the collection). A FLAGS set to
// Nothing from outside is replaced by a new empty collection when the record is next used.
// Stored: "1.0", DATA.ID, then the record of FLAGS. Package: PACK(DATA.ID, FLAGS.DATA.PACKAGE).
#pragma once

#include <string>

#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Flags.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_FlagContainer : public Object, public DataOwner {
  ZRV_OBJECT(cls_FlagContainer)
 public:
  cls_FlagContainer();

  Ref<cls_Flags> FLAGS();
  void setFLAGS(const Ref<cls_Flags>& pValue) { flags_ = pValue; }
  // The key: DATA.ID as text.
  std::string NAME();
  void letNAME(const std::string& pValue);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  Ref<cls_Flags> flags_;
};

}  // namespace zrv::stavik
