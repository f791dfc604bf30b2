// A named yes/no flag: the record of the flag collection (cls_Flags) and a data class of its own.
//
// Record on the library's record template: the key is the name (NAME reads and sets DATA.ID),
// the one field is VALUE. Stored: "1.0", DATA.ID, VALUE (Boolean). Package: PACK(DATA.ID, VALUE);
// the key comes back as a text.
#pragma once

#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Flag : public Object, public DataOwner {
  ZRV_OBJECT(cls_Flag)
 public:
  cls_Flag();

  bool VALUE = false;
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
};

}  // namespace zrv::stavik
