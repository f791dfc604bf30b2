// The file-system toolbox (sys_Global.FILE, mdl_Global::hFile): one stateless class whose members
// answer questions about files, folders and drives and carry out small file operations. Nearly
// every part of the framework calls it, most often EXISTS, ISPATH, SIZEFORMAT, DELETE and
// TEMPORARY, so its answers and error texts are fixed.
//
// Names are the framework's Windows paths (1252 text) and reach the host only through
// path::toHost; names found on the host come back through path::toWindows, so a host name with
// characters that 1252 lacks lists with "?" in their place (and such an entry cannot be opened
// again by that name). What Linux cannot give is ruled here:
//
// - Attributes: read-only (1) is the write permission bits (all cleared; cleared read-only gives
//   the owner write access back) and is also noted, with hidden (2), system (4) and archive (32),
//   in the extended attribute "user.zrv.attrib" (the bits as a decimal text) where the file system
//   keeps such attributes. A file counts as read-only when it has no write bit or the noted bit 1
//   is set, so read-only holds for a superuser too. Where extended attributes are not supported,
//   hidden, system and archive are not kept. Names beginning with "." are not hidden.
// - Share locks: our processes hold advisory locks (flock) on the files they have open through the
//   record files (shared while reading, exclusive while writing); ACCESS, TIMEINFO and STORE treat a
//   file that another open holds as locked. Programs that take no such locks are not seen.
// - File times: the creation time is the birth time where the file system records it, else the
//   last change of the file's status; it cannot be set, so TIMEINFO let sets last access and last
//   write only.
// - Links: DELTREE, recursive listings and SEARCH never descend into a symbolic link to a folder
//   (DELTREE removes the link itself); a one-folder listing shows such a link as a folder.
// - There are no short (8.3) names: SHORTNAME gives an existing path back as it was given, and
//   masks are matched against the long names only.
// - Temporary files are made by platform/TempFile (exclusive, owner-only, in the user's own
//   temporary folder): TEMPORARY's name is "zrv-temp-" + thread + "-" + prefix + "-" + random
//   characters + ".zrv-tmp"; TEMPNAME makes such a name without creating the file; TEMPDIR is that
//   folder, not the TEMP variable.
// - Drives are the drive table of platform/PathMap with each drive's kind and label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_Process;
class cls_FileToolNetwork;
class cls_FileSyncBase;
class cls_FileSyncOpt;

// How two files compare (NEWER, DATECOMPARE).
enum enm_FileCompare : int32_t {
  ID_FileCompare_FirstIsNewer = -1,
  ID_FileCompare_BothAreEqual = 0,
  ID_FileCompare_FirstIsOlder = 1,
};

// Drive kinds; -1 only as a filter of DRIVELIST.
enum enm_DriveType : int32_t {
  ID_DriveType_All = -1,
  ID_DriveType_Unknown = 1,
  ID_DriveType_Removeable = 2,
  ID_DriveType_Harddisk = 3,
  ID_DriveType_Remote = 4,
  ID_DriveType_CD = 5,
  ID_DriveType_RAMDrive = 6,
};

// The fields INFO answers.
enum enm_FileInfo : int32_t {
  ID_FileInfo_ProductVersion = 10,
  ID_FileInfo_ProductVersionMajor = 11,
  ID_FileInfo_ProductVersionMinor = 12,
  ID_FileInfo_ProductVersionRevision = 13,
  ID_FileInfo_ProductVersionCombo = 14,
  ID_FileInfo_FileVersion = 20,
  ID_FileInfo_FileVersionMajor = 21,
  ID_FileInfo_FileVersionMinor = 22,
  ID_FileInfo_FileVersionRevision = 23,
  ID_FileInfo_FileVersionCombo = 24,
};

class cls_FileTool : public Object {
  ZRV_OBJECT(cls_FileTool)
 public:
  cls_FileTool();

  // ---- folders and drives ----
  // Raises 5 for a path that does not exist (there are no short names to give).
  std::string SHORTNAME(const std::string& pFile);
  // ---- single files ----
  // Creates an empty file of the two bytes CR LF and returns its name; the platform's file errors
  // reach the caller.
  std::string TEMPORARY(const std::string& pPrefix = "zrv-temp");
  std::string TEMPNAME(const std::string& pPrefix = "zrv-temp");
  std::string TEMPDIR();
  bool DELETE(const std::string& pFilename, bool pRaiseErrors = true);
  // The files (or folders, with a trailing "\") matching the pattern; Nothing when pProcess asked
  // to abort while searching.
  Ref<cls_Collection> CONTENT(const std::string& pSearchPattern, bool pDirectories = false, bool pCascade = false,
                              bool pIncludeFullPathes = true, const Ref<cls_Process>& pProcess = nullptr);
  bool DELTREE(const std::string& pDirectory, bool pRaiseErrors = true, const Ref<cls_Process>& pProcess = nullptr);
  bool EXISTS(const std::string& pFilename);
  bool ISPATH(const std::string& pExpression);
  // The length, 0 for a missing file; lengths beyond 2^31 - 1 read as 2^31 - 1.
  int32_t SIZE(const std::string& pFilename);
  void letSIZE(const std::string& pFilename, int32_t pValue);
  std::string DATETDC(const std::string& pFilename, bool pRaiseErrors = true);
  Date DATETIME(const std::string& pFilename, bool pRaiseErrors = true);
  int32_t VERSION(const std::string& pFilename);
  int32_t NEWER(const std::string& pFile1, const std::string& pFile2);
  int32_t DATECOMPARE(const std::string& pFile1, const std::string& pFile2);
  std::string SEARCH(const std::string& pStartDir, const std::string& pFile, int32_t pMaxLevel = -1,
                     const Ref<cls_Process>& pProcess = nullptr);
  bool MAKEDIR(const std::string& pPath, bool pRaiseErrors = true);
  std::string SIZEFORMAT(double pSize);
  double FREESPACE(const std::string& pDrive);
  // ---- whole files ----
  std::string READ(const std::string& pFilename, const std::string& pPassword = "", bool pRaiseError = true);
  std::string READBINARY(const std::string& pFilename, bool pRaiseError = true);
  bool DOWNLOADTO(const std::string& pURL, const std::string& pFile, const Ref<cls_Process>& pProcess = nullptr);
  std::string DOWNLOAD(const std::string& pURL, const Ref<cls_Process>& pProcess = nullptr);
  bool STORE(const std::string& pFile, const std::string& pContent, const std::string& pPassword = "",
             bool pRaiseError = true);
  bool STOREBINARY(const std::string& pFile, const std::string& pContent, bool pRaiseError = true);
  // ---- single files, continued ----
  std::string TIMEINFO(const std::string& pFile);
  void letTIMEINFO(const std::string& pFile, const std::string& pValue);
  bool ACCESS(const std::string& pFile);
  // Copies pSource over pTarget (Windows paths) the one way every copy of the framework's file
  // tools takes: a new file beside the target renamed into place (filetool::copyOver), so a
  // library that a program has loaded from pTarget is replaced, never overwritten. False when the
  // copy failed; the target is then unchanged.
  static bool copyFile(const std::string& pSource, const std::string& pTarget);
  bool UPDATE(const std::string& pFileToInstall, const std::string& pPossiblyExistingFile);
  void ATTRIB(const std::string& pFile, int32_t pAttr = 0);
  bool DIFFERENT(const std::string& pFile1, const std::string& pFile2);
  Variant INFO(const std::string& pFilename, int32_t pInfoType);
  bool REMOVEDIR(const std::string& pPath, bool pRaiseError = true);
  int32_t VERSION2LONG(const std::string& pV);
  // Makes two folders alike by the snapshot of the last run (FileSync.h). Called with no progress
  // window open it opens "frm_DialogFileSync" and returns its verdict; the window's call does the
  // work. Both paths end with "\"; the snapshot is rewritten after a run that carried out actions.
  bool SYNC(const std::string& pLocalPath, const std::string& pRemotePath, const Ref<cls_FileSyncBase>& pSyncBase,
            const Ref<cls_FileSyncOpt>& pSyncOptions, const Ref<cls_Process>& pProcess = nullptr);
  int32_t DRIVETYPE(const std::string& pDrive);
  Ref<cls_Collection> DRIVELIST(int32_t pDriveType = 0);
  int32_t CRC(const std::string& pFile);
  bool DRIVEEXISTS(const std::string& pDriveLetter);
  Ref<cls_FileToolNetwork> NETWORK();
  std::string DRIVELETTERFREE(const std::string& pStartDrive = "");
  std::string DRIVENAME(const std::string& pDrive);

  // For C++ callers: the attribute bits as ATTRIB sets them (1 read-only, 2 hidden, 4 system,
  // 32 archive, 16 for a folder); 0 for a missing name.
  static int32_t attributesOf(const std::string& pFile);

 private:
  void listTree(cls_Collection& list, const std::string& folder, const std::string& mask, bool directories,
                const Ref<cls_Process>& process);
  bool listFolder(cls_Collection& list, const std::string& folder, const std::string& mask, bool directories,
                  const Ref<cls_Process>& process, std::vector<std::string>* subFolders);
  std::string readWhole(const std::string& name, int32_t mode, const std::string& password, bool raise,
                        const char* source);
  bool storeWhole(const std::string& name, const std::string& content, const std::string& password, bool raise);

  Ref<cls_FileToolNetwork> vNetwork;
  ObjectRef vSyncDialog;  // the progress window this tool opened, while it is open
};

namespace mdl_Global {
// The calling thread's file tool (sys_Global.FILE).
Ref<cls_FileTool> hFile();
}  // namespace mdl_Global

}  // namespace zrv::stavik
