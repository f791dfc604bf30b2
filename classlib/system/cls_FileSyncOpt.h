// The options of a folder synchronisation (cls_FileTool.SYNC): which files and folders take no
// part, which side wins, and which windows appear. The caller keeps the object between runs,
// usually in a record file of its own (SAVE/LOAD).
//
// Stored record: "1.0", DATA.ID, SYNCMODE, SHOWCHANGES, SHOWCOMPLEXDIALOG, SHOWSUCCESS, SHOWERRORS,
// then the records of EXCLUDEPATHES, EXCLUDEFILES, EXCLUDEPATTERN, EXCLUDEPOSTFIX. Package:
// DATA.ID, the four list packages, SYNCMODE and the four flags (docs/FORMATS.md).
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "classlib/system/FileSyncRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;

// Which side wins a synchronisation. 3 and 5 make one folder the master; the others all give the
// two-way synchronisation by snapshot and modification dates.
enum enm_FileSync : int32_t {
  ID_FileSync_Skip = 0,
  ID_FileSync_Ask = 1,
  ID_FileSync_PreferLocal = 2,
  ID_FileSync_ForceLocal = 3,
  ID_FileSync_PreferRemote = 4,
  ID_FileSync_ForceRemote = 5,
};

class cls_FileSyncOpt : public Object, public DataOwner {
  ZRV_OBJECT(cls_FileSyncOpt)
 public:
  cls_FileSyncOpt();
  ~cls_FileSyncOpt() override;

  // Folders below the synchronised ones, "\Backup\".
  Ref<cls_Collection> EXCLUDEPATHES();
  void setEXCLUDEPATHES(const Ref<cls_Collection>& pValue) { excludePathes_ = pValue; }
  // Relative file names, "\Sub\Name.ext".
  Ref<cls_Collection> EXCLUDEFILES();
  void setEXCLUDEFILES(const Ref<cls_Collection>& pValue) { excludeFiles_ = pValue; }
  // Wildcard patterns a relative file name must not match.
  Ref<cls_Collection> EXCLUDEPATTERN();
  void setEXCLUDEPATTERN(const Ref<cls_Collection>& pValue) { excludePattern_ = pValue; }
  // Extensions without the dot.
  Ref<cls_Collection> EXCLUDEPOSTFIX();
  void setEXCLUDEPOSTFIX(const Ref<cls_Collection>& pValue) { excludePostfix_ = pValue; }
  int32_t SYNCMODE() const { return syncMode_; }
  void letSYNCMODE(int32_t pValue) { syncMode_ = pValue; }
  bool SHOWERRORS() const { return showErrors_; }
  void letSHOWERRORS(bool pValue) { showErrors_ = pValue; }
  bool SHOWCHANGES() const { return showChanges_; }
  void letSHOWCHANGES(bool pValue) { showChanges_ = pValue; }
  // Kept with the others; the synchronisation does not consult it.
  bool SHOWCOMPLEXDIALOG() const { return showComplexDialog_; }
  void letSHOWCOMPLEXDIALOG(bool pValue) { showComplexDialog_ = pValue; }
  // Kept with the others; the synchronisation does not consult it.
  bool SHOWSUCCESS() const { return showSuccess_; }
  void letSHOWSUCCESS(bool pValue) { showSuccess_ = pValue; }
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
  // The settings the record keeps, shared in form with the FTP synchronisation's options.
  filesync::OptionFields fields();

 private:
  Ref<cls_Collection> excludePathes_, excludeFiles_, excludePattern_, excludePostfix_;
  int32_t syncMode_ = ID_FileSync_Skip;
  bool showErrors_ = false;
  bool showChanges_ = false;
  bool showComplexDialog_ = false;
  bool showSuccess_ = false;
};

}  // namespace zrv::stavik
