// The state an FTP folder synchronisation carries from one run to the next.
//
// cls_InternetFTPSyncBase, the snapshot: the files and folders both sides held after the last
// completed run ("\docs\readme.txt", "\docs\"), and when that was. A name present on one side only
// is new there when the snapshot lacks it and was deleted on the other side when it holds it.
// cls_InternetFTPSyncOpt, the options: what takes no part, how differences are decided and which
// windows appear.
//
// Stored records (docs/FORMATS.md, "FTP synchronisation"): the snapshot "1.0", DATA.ID, SYNCDATE,
// FILES, FOLDERS; the options "1.1", DATA.ID, SYNCMODE, SHOWCHANGES, SHOWCOMPLEXDIALOG,
// SHOWSUCCESS, SHOWERRORS, the four exclusion lists, ASUMENOREMOTECHANGES (new in 1.1; a "1.0"
// record leaves it as it was).
//
// LOAD reads into a fresh object and takes it over only when it was read whole. A well-formed
// version number the reader does not know ("1.2", "0.9") in the outermost record reads nothing and
// still answers True; a version text that is no number (what a wrong password gives), a nested
// record of an unknown version, a failure part-way and a missing file answer False, and the
// object stays as it was.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "classlib/system/FileSyncRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_InternetFTPFiles;

// How differences are decided. Skip and Ask behave alike: no question is asked, and a file changed
// on both sides is left alone.
enum enm_InternetFTPSync : int32_t {
  ID_InternetFTPSync_Skip = 0,
  ID_InternetFTPSync_Ask = 1,
  ID_InternetFTPSync_PreferLocal = 2,
  ID_InternetFTPSync_ForceLocal = 3,
  ID_InternetFTPSync_PreferRemote = 4,
  ID_InternetFTPSync_ForceRemote = 5,
};

namespace ftpsync {
// How far a record reader got: everything, or nothing at all because the outermost version is a
// well-formed number it does not read (the object then keeps its values).
enum class ReadOutcome { Whole, OlderWithoutFlag, Skipped };
// Whether a version text is a number such as "1.0" or "12.3.4".
bool isVersionNumber(const std::string& text);
}  // namespace ftpsync

class cls_InternetFTPSyncBase : public Object, public DataOwner {
  ZRV_OBJECT(cls_InternetFTPSyncBase)
 public:
  cls_InternetFTPSyncBase();
  ~cls_InternetFTPSyncBase() override;

  Ref<cls_InternetFTPFiles> FILES();
  void setFILES(const Ref<cls_InternetFTPFiles>& pValue) { files_ = pValue; }
  Ref<cls_InternetFTPFiles> FOLDERS();
  void setFOLDERS(const Ref<cls_InternetFTPFiles>& pValue) { folders_ = pValue; }
  Date SYNCDATE{};
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  bool SAVE(const std::string& pFile, const std::string& pPW = "");

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;
  // The lists and the date, kept in the same form as the folder synchronisation's snapshot.
  filesync::SnapshotFields fields();

 private:
  Ref<cls_InternetFTPFiles> files_, folders_;
  ftpsync::ReadOutcome read_ = ftpsync::ReadOutcome::Whole;
};

class cls_InternetFTPSyncOpt : public Object, public DataOwner {
  ZRV_OBJECT(cls_InternetFTPSyncOpt)
 public:
  cls_InternetFTPSyncOpt();
  ~cls_InternetFTPSyncOpt() override;

  // Relative folder paths ("docs", "\docs\"): everything below them is left out on both sides.
  Ref<cls_Collection> EXCLUDEPATHES();
  void setEXCLUDEPATHES(const Ref<cls_Collection>& pValue) { excludePathes_ = pValue; }
  // Relative file names left out exactly.
  Ref<cls_Collection> EXCLUDEFILES();
  void setEXCLUDEFILES(const Ref<cls_Collection>& pValue) { excludeFiles_ = pValue; }
  // Wildcard patterns of relative file names.
  Ref<cls_Collection> EXCLUDEPATTERN();
  void setEXCLUDEPATTERN(const Ref<cls_Collection>& pValue) { excludePattern_ = pValue; }
  // Extensions without the dot.
  Ref<cls_Collection> EXCLUDEPOSTFIX();
  void setEXCLUDEPOSTFIX(const Ref<cls_Collection>& pValue) { excludePostfix_ = pValue; }
  int32_t SYNCMODE = ID_InternetFTPSync_Skip;
  bool SHOWERRORS = false;
  bool SHOWCHANGES = false;
  // Kept and copied; the synchronisation does not read it.
  bool SHOWCOMPLEXDIALOG = false;
  // Kept and copied; the synchronisation does not read it.
  bool SHOWSUCCESS = false;
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  bool SAVE(const std::string& pFile, const std::string& pPW = "");
  // The snapshot's lists stand in for the server's listing; the server is not listed.
  bool ASUMENOREMOTECHANGES = false;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;
  // The settings kept alike by the folder synchronisation's options.
  filesync::OptionFields fields();

 private:
  Ref<cls_Collection> excludePathes_, excludeFiles_, excludePattern_, excludePostfix_;
  ftpsync::ReadOutcome read_ = ftpsync::ReadOutcome::Whole;
};

}  // namespace zrv::stavik
