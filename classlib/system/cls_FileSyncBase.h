// The snapshot of the last folder synchronisation: the relative names of every file ("\Sub\A.txt")
// and folder ("\Sub\") that the first folder held when the last run ended, and when that was.
// Names only: a name's presence means the entry existed after the last run, which is how a
// deletion on one side is told from a new file on the other.
//
// Stored record: "1.0", DATA.ID, SYNCDATE, then the records of FILES and FOLDERS. Package:
// DATA.ID, FILES package, FOLDERS package, SYNCDATE (docs/FORMATS.md).
#pragma once

#include <string>

#include "classlib/data/DataOwner.h"
#include "classlib/system/FileSyncRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;

class cls_FileSyncBase : public Object, public DataOwner {
  ZRV_OBJECT(cls_FileSyncBase)
 public:
  cls_FileSyncBase();
  ~cls_FileSyncBase() override;

  Ref<cls_Collection> FILES();
  void setFILES(const Ref<cls_Collection>& pValue) { files_ = pValue; }
  Ref<cls_Collection> FOLDERS();
  void setFOLDERS(const Ref<cls_Collection>& pValue) { folders_ = pValue; }
  Date SYNCDATE() const { return syncDate_; }
  void letSYNCDATE(Date pValue) { syncDate_ = pValue; }
  // Read from / write to a record file; False on any failure, nothing shown.
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  bool SAVE(const std::string& pFile, const std::string& pPW = "");

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;
  // The lists and the date, kept in the same form as the FTP synchronisation's snapshot.
  filesync::SnapshotFields fields();

 private:
  Ref<cls_Collection> files_, folders_;
  Date syncDate_{};
};

}  // namespace zrv::stavik
