// The file toolbox: the class, its single-file members and whole-file content. Folders and drives
// are in FileToolFolders.cpp. See cls_FileTool.h for the rulings on what Linux cannot give.
#include "classlib/system/cls_FileTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_TimeTDC.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "classlib/system/FileSync.h"
#include "classlib/system/FileToolHost.h"
#include "classlib/system/cls_FileSyncBase.h"
#include "classlib/system/cls_FileSyncOpt.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "native/filecut/FileCut.h"
#include "platform/AppInfo.h"
#include "platform/DateTime.h"
#include "platform/NativeLibrary.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/Random.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

// SIZE and TIMEINFO are properties with an argument: their let members receive the file name first
// and the new value last. Where a member has a raise flag, it defaults to True, so callers who
// prefer a plain result must pass False.
ZRV_CLASS(cls_FileTool, kLibrary, ClassKind::Creatable, "") {
  c.method("SHORTNAME", &cls_FileTool::SHORTNAME, {"pFile"});
  c.method("TEMPORARY", &cls_FileTool::TEMPORARY, {opt("pPrefix", "zrv-temp")});
  c.method("TEMPNAME", &cls_FileTool::TEMPNAME, {opt("pPrefix", "zrv-temp")});
  c.method("TEMPDIR", &cls_FileTool::TEMPDIR);
  c.method("DELETE", &cls_FileTool::DELETE, {"pFilename", opt("pRaiseErrors", true)});
  c.method("CONTENT", &cls_FileTool::CONTENT,
           {"pSearchPattern", opt("pDirectories", false), opt("pCascade", false), opt("pIncludeFullPathes", true),
            opt("pProcess")});
  c.method("DELTREE", &cls_FileTool::DELTREE, {"pDirectory", opt("pRaiseErrors", true), opt("pProcess")});
  c.method("EXISTS", &cls_FileTool::EXISTS, {"pFilename"});
  c.method("ISPATH", &cls_FileTool::ISPATH, {"pExpression"});
  c.prop("SIZE", &cls_FileTool::SIZE, &cls_FileTool::letSIZE, {"pFilename"});
  c.method("DATETDC", &cls_FileTool::DATETDC, {"pFilename", opt("pRaiseErrors", true)});
  c.method("DATETIME", &cls_FileTool::DATETIME, {"pFilename", opt("pRaiseErrors", true)});
  c.method("VERSION", &cls_FileTool::VERSION, {"pFilename"});
  c.method("NEWER", &cls_FileTool::NEWER, {"pFile1", "pFile2"});
  c.method("DATECOMPARE", &cls_FileTool::DATECOMPARE, {"pFile1", "pFile2"});
  c.method("SEARCH", &cls_FileTool::SEARCH, {"pStartDir", "pFile", opt("pMaxLevel", -1), opt("pProcess")});
  c.method("MAKEDIR", &cls_FileTool::MAKEDIR, {"pPath", opt("pRaiseErrors", true)});
  c.method("SIZEFORMAT", &cls_FileTool::SIZEFORMAT, {"pSize"});
  c.method("FREESPACE", &cls_FileTool::FREESPACE, {"pDrive"});
  c.method("READ", &cls_FileTool::READ, {"pFilename", opt("pPassword", ""), opt("pRaiseError", true)});
  c.method("READBINARY", &cls_FileTool::READBINARY, {"pFilename", opt("pRaiseError", true)});
  c.method("DOWNLOADTO", &cls_FileTool::DOWNLOADTO, {"pURL", "pFile", opt("pProcess")});
  c.method("DOWNLOAD", &cls_FileTool::DOWNLOAD, {"pURL", opt("pProcess")});
  c.method("STORE", &cls_FileTool::STORE, {"pFile", "pContent", opt("pPassword", ""), opt("pRaiseError", true)});
  c.method("STOREBINARY", &cls_FileTool::STOREBINARY, {"pFile", "pContent", opt("pRaiseError", true)});
  c.prop("TIMEINFO", &cls_FileTool::TIMEINFO, &cls_FileTool::letTIMEINFO, {"pFile"});
  c.method("ACCESS", &cls_FileTool::ACCESS, {"pFile"});
  c.method("UPDATE", &cls_FileTool::UPDATE, {"pFileToInstall", "pPossiblyExistingFile"});
  c.method("ATTRIB", &cls_FileTool::ATTRIB, {"pFile", opt("pAttr", 0)});
  c.method("DIFFERENT", &cls_FileTool::DIFFERENT, {"pFile1", "pFile2"});
  c.method("INFO", &cls_FileTool::INFO, {"pFilename", "pInfoType"});
  c.method("REMOVEDIR", &cls_FileTool::REMOVEDIR, {"pPath", opt("pRaiseError", true)});
  c.method("VERSION2LONG", &cls_FileTool::VERSION2LONG, {"pV"});
  c.method("SYNC", &cls_FileTool::SYNC, {"pLocalPath", "pRemotePath", "pSyncBase", "pSyncOptions", opt("pProcess")});
  c.method("DRIVETYPE", &cls_FileTool::DRIVETYPE, {"pDrive"});
  c.method("DRIVELIST", &cls_FileTool::DRIVELIST, {opt("pDriveType", 0)});
  c.method("CRC", &cls_FileTool::CRC, {"pFile"});
  c.method("DRIVEEXISTS", &cls_FileTool::DRIVEEXISTS, {"pDriveLetter"});
  c.get("NETWORK", &cls_FileTool::NETWORK);
  c.method("DRIVELETTERFREE", &cls_FileTool::DRIVELETTERFREE, {opt("pStartDrive", "")});
  c.method("DRIVENAME", &cls_FileTool::DRIVENAME, {"pDrive"});
}

ZRV_SERVICE("FILE", cls_FileTool);

namespace mdl_Global {
Ref<cls_FileTool> hFile() { return Services::get<cls_FileTool>("FILE"); }
}  // namespace mdl_Global

namespace {

// Bound by its decorated name, as programs of the original platform bind it.
NativeFunction<ZrvFileCutFn> toolFileCut{ZRV_FILE_CUT_LIBRARY, ZRV_FILE_CUT_DECORATED};

// An empty result means that the name has no place on the host; the members below test for that or
// let the following call fail.
std::string toolHostOf(const std::string& windowsName) { return path::toHost(windowsName); }

bool toolStatOf(const std::string& windowsName, struct stat& st) {
  // stat follows symbolic links, so a link is judged by its target.
  const std::string host = toolHostOf(windowsName);
  return !host.empty() && ::stat(host.c_str(), &st) == 0;
}

[[noreturn]] void toolFileError(const char* source, const std::string& before, const std::string& name,
                            const std::string& after) {
  raise(err::Framework, source, before + name + after);
}

// The local date and time (whole seconds) of a moment of the host clock.
Date toolLocalDate(time_t t) {
  struct tm parts {};
  ::localtime_r(&t, &parts);
  datetime::Parts p;
  // The C structure counts years from 1900 and months from 0: March 2024 arrives as 124 and 2 and
  // becomes 2024 and 3. Fractions of a second are not carried over, so file dates compare by whole
  // seconds.
  p.year = parts.tm_year + 1900;
  p.month = parts.tm_mon + 1;
  p.day = parts.tm_mday;
  p.hour = parts.tm_hour;
  p.minute = parts.tm_min;
  p.second = parts.tm_sec;
  return datetime::fromParts(p).value_or(Date{0});
}

// 100-nanosecond intervals since 1 January 1601 (UTC), the platform's file time.
constexpr int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;
int64_t toolFileTimeOf(int64_t seconds, int64_t nanoseconds) {
  // One second is 10,000,000 intervals and 100 nanoseconds are one. For 1 second and 500
  // nanoseconds the result is the epoch constant plus 10,000,005; a remainder below 100
  // nanoseconds is dropped.
  return seconds * 10000000LL + nanoseconds / 100 + kFileTimeOfUnixEpoch;
}

// A temporary name's random part: 12 characters from the run time's generator, seeded anew from
// the timer at every call, as the framework's names are.
std::string toolRandomPart() {
  random::randomize();
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  // 26 letters and 10 digits make 36 characters. The modulo keeps the index between 0 and 35 even
  // if the product is rounded up to 36.
  for (int i = 0; i < 12; ++i) s += kChars[static_cast<size_t>(random::next() * 36.0f) % 36];
  return s;
}

std::string toolTempPrefix(const std::string& prefix) {
  // The thread number keeps names of different threads apart: thread 7 with the prefix "abc" gives
  // "zrv-temp-7-abc-".
  return "zrv-temp-" + std::to_string(app::threadId()) + "-" + prefix + "-";
}

}  // namespace

cls_FileTool::cls_FileTool() {
  // Drives added at run time by earlier runs come back once per process.
  static std::once_flag restored;
  std::call_once(restored, [] {
    // An exception leaving call_once would leave the flag unset, and the next object would try
    // again. Catching everything here limits it to one attempt per process and lets construction
    // succeed without the drives.
    try {
      path::restoreDrives();
    } catch (...) {
    }
  });
}

int32_t cls_FileTool::attributesOf(const std::string& pFile) {
  // A negative number has its high bits set, so passing it on would make tests for single
  // attributes succeed by accident; 0 stands for no attributes instead.
  const int32_t bits = filetool::attributes(toolHostOf(pFile));
  return bits < 0 ? 0 : bits;
}

// ---- temporary files ----

std::string cls_FileTool::TEMPORARY(const std::string& pPrefix) {
  // Unlike TEMPNAME, this really creates the file and leaves it in place with one line break in
  // it; the caller deletes it.
  temp::TempFile file = temp::create(toolTempPrefix(pPrefix), ".zrv-tmp");
  const char crlf[2] = {'\r', '\n'};
  if (::write(file.fd(), crlf, 2) != 2) {
    // Saved before unlink, which may overwrite errno. The half-made file is removed so that a
    // failure leaves nothing behind.
    const int error = errno;
    ::unlink(file.host().c_str());
    raise(error == ENOSPC ? err::DiskFull : err::PathFileAccess, file.windows());
  }
  return file.windows();
}

std::string cls_FileTool::TEMPNAME(const std::string& pPrefix) {
  const temp::Folder folder = temp::folder();
  std::string name;
  do {
    name = path::folderForm(folder.windows) + toolTempPrefix(pPrefix) + toolRandomPart() + ".zrv-tmp";
  } while (EXISTS(name));
  return name;
}

// ---- existence, deletion, size ----

bool cls_FileTool::EXISTS(const std::string& pFilename) {
  // Answers for files only: a folder, an empty name or any exception gives False.
  try {
    if (pFilename.empty()) return false;
    // The name ends at the first zero character, as it would in a C string; without one, find
    // returns npos and the whole name is kept.
    const std::string name = pFilename.substr(0, pFilename.find('\0'));
    const size_t cut = name.find_last_of("\\/");
    // "C:\Data\*.txt" splits into the folder "C:\Data\" and the mask "*.txt". Only the last part
    // is examined for wildcards.
    const std::string mask = cut == std::string::npos ? name : name.substr(cut + 1);
    if (filetool::hasWildcards(mask)) {
      // A directory search for normal entries: hidden, system and folders are not matched.
      const std::string folder = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
      const std::string hostFolder = folder.empty() ? std::string() : toolHostOf(folder);
      // A folder was named but has no host path. Going on would search with an empty folder, as
      // for a bare mask.
      if (!folder.empty() && hostFolder.empty()) return false;
      bool found = false;
      filetool::forEachEntry(hostFolder, [&](const filetool::Entry& e) {
        // Returning True goes on to the next entry. The search ends at the first match that is
        // neither hidden nor a system file.
        if (e.folder || !path::matchMask(e.name, mask)) return true;
        const int32_t bits = filetool::attributes(filetool::join(hostFolder, e.host));
        found = bits >= 0 && (bits & (2 | 4)) == 0;
        return !found;
      });
      if (found) return true;
    }
    struct stat st {};
    // Also reached when a mask matched nothing, because a host file name may itself contain such
    // characters. Unlike the mask search, this test accepts hidden files.
    return toolStatOf(name, st) && !S_ISDIR(st.st_mode);
  } catch (...) {
    return false;
  }
}

bool cls_FileTool::DELETE(const std::string& pFilename, bool pRaiseErrors) {
  if (!EXISTS(pFilename)) {
    if (pRaiseErrors) toolFileError("FILE_DO_DELETE", "File '", pFilename, "' does not exist");
    return false;
  }
  const std::string host = toolHostOf(pFilename);
  // Attributes are cleared first so that a read-only mark does not stand in the way of the
  // deletion.
  filetool::setAttributes(host, 0);
  ::unlink(host.c_str());
  // Success is judged by whether the file is still there, not by the result of unlink.
  if (EXISTS(pFilename)) {
    if (pRaiseErrors) toolFileError("FILE_DO_DELETE", "Could not delete '", pFilename, "'");
    return false;
  }
  return true;
}

int32_t cls_FileTool::SIZE(const std::string& pFilename) {
  // A missing file and an empty one both give 0; use EXISTS to tell them apart.
  if (!EXISTS(pFilename)) return 0;
  struct stat st {};
  if (!toolStatOf(pFilename, st)) return 0;
  // The interface holds 32-bit lengths: larger files read as the largest length it can hold.
  return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

void cls_FileTool::letSIZE(const std::string& pFilename, int32_t pValue) {
  // A missing file is passed over silently, and the result of the native call is not reported;
  // read SIZE afterwards to learn the outcome.
  if (!EXISTS(pFilename)) return;
  const std::string host = toolHostOf(pFilename);
  toolFileCut(host.c_str(), pValue);
}

// ---- dates and times ----

Date cls_FileTool::DATETIME(const std::string& pFilename, bool pRaiseErrors) {
  struct stat st {};
  // stat alone would also answer for a folder; EXISTS limits this to files. Without pRaiseErrors a
  // missing file gives the zero date.
  if (EXISTS(pFilename) && toolStatOf(pFilename, st)) return toolLocalDate(st.st_mtim.tv_sec);
  if (pRaiseErrors) toolFileError("FILE_GET_DATETIME", "File '", pFilename, "' does not exist");
  return Date{0};
}

std::string cls_FileTool::DATETDC(const std::string& pFilename, bool pRaiseErrors) {
  struct stat st {};
  if (EXISTS(pFilename) && toolStatOf(pFilename, st)) {
    // Uses the same conversion as DATETIME, so both describe the same local second. The last
    // argument of SPECIFIC is 0 because no fraction is left.
    const datetime::Parts p = datetime::toParts(toolLocalDate(st.st_mtim.tv_sec));
    return mdl_Global::hTDC()->CREATE->SPECIFIC(p.year, p.month, p.day, p.hour, p.minute, p.second, 0);
  }
  if (pRaiseErrors) toolFileError("FILE_GET_TDC", "File '", pFilename, "' does not exist");
  return {};
}

std::string cls_FileTool::TIMEINFO(const std::string& pFile) {
  try {
    const std::string host = toolHostOf(pFile);
    if (host.empty()) return {};
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the S_ISREG test then
    // rejects it.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct statx sx {};
    // The empty path with AT_EMPTY_PATH queries the opened descriptor, so the type test and the
    // times belong to the same file even if its name is reused meanwhile.
    const bool ok = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0 && S_ISREG(sx.stx_mode);
    ::close(fd);
    // Opened without sharing on the platform: a file that another open holds gives nothing.
    if (!ok || filetool::isHeld(host)) return {};
    // Not every file system records a creation time. Where it is absent, the time of the last
    // status change takes its place.
    const statx_timestamp created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    std::vector<Variant> values;
    for (const statx_timestamp& t : {created, sx.stx_atime, sx.stx_mtime}) {
      const auto ft = static_cast<uint64_t>(toolFileTimeOf(t.tv_sec, t.tv_nsec));
      // Each time is packed as its high and then its low 32 bits, both as signed numbers, giving
      // six values in the order created, accessed, modified. An interval count of
      // 0x01DA000080000000 yields 31064064 and -2147483648; a reader has to go back through
      // unsigned numbers.
      values.emplace_back(static_cast<int32_t>(static_cast<uint32_t>(ft >> 32)));
      values.emplace_back(static_cast<int32_t>(static_cast<uint32_t>(ft & 0xFFFFFFFFu)));
    }
    return mdl_package::pack(values);
  } catch (...) {
    return {};
  }
}

void cls_FileTool::letTIMEINFO(const std::string& pFile, const std::string& pValue) {
  // TIMEINFO returns an empty text on failure, so passing its result straight on changes nothing
  // in that case.
  if (pValue.empty()) return;
  try {
    const std::string host = toolHostOf(pFile);
    struct stat st {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (::access(host.c_str(), W_OK) != 0 || filetool::isHeld(host)) return;
    struct timespec times[2];
    // utimensat takes the access time first and the modification time second. It has no place for
    // a creation time, so that part of the text cannot be applied. Its result is not reported.
    if (filetool::timesOfInfo(pValue, times)) ::utimensat(AT_FDCWD, host.c_str(), times, 0);
  } catch (...) {
  }
}


int32_t cls_FileTool::DATECOMPARE(const std::string& pFile1, const std::string& pFile2) {
  const bool first = EXISTS(pFile1);
  const bool second = EXISTS(pFile2);
  // A missing file counts as older than an existing one, and two missing files as equal. With both
  // cases settled here, DATETIME below raises only if a file vanishes in between.
  if (!first) return second ? ID_FileCompare_FirstIsOlder : ID_FileCompare_BothAreEqual;
  if (!second) return ID_FileCompare_FirstIsNewer;
  const double a = DATETIME(pFile1, true).serial;
  const double b = DATETIME(pFile2, true).serial;
  if (a > b) return ID_FileCompare_FirstIsNewer;
  if (a < b) return ID_FileCompare_FirstIsOlder;
  return ID_FileCompare_BothAreEqual;
}

int32_t cls_FileTool::NEWER(const std::string& pFile1, const std::string& pFile2) {
  const int32_t v1 = VERSION(pFile1);
  const int32_t v2 = VERSION(pFile2);
  // The version decides first, and the dates are read only when both are equal. VERSION gives 0
  // when it cannot read one, so such a file counts as older than one with version 100000, whatever
  // their dates.
  if (v1 > v2) return ID_FileCompare_FirstIsNewer;
  if (v1 < v2) return ID_FileCompare_FirstIsOlder;
  // With equal versions a missing file raises here, unlike in DATECOMPARE.
  const double a = DATETIME(pFile1, true).serial;
  const double b = DATETIME(pFile2, true).serial;
  if (a > b) return ID_FileCompare_FirstIsNewer;
  if (a < b) return ID_FileCompare_FirstIsOlder;
  return ID_FileCompare_BothAreEqual;
}

bool cls_FileTool::UPDATE(const std::string& pFileToInstall, const std::string& pPossiblyExistingFile) {
  // With nothing installed yet the answer is yes. Otherwise only a strictly newer file qualifies;
  // an equal one is not installed again.
  if (!EXISTS(pPossiblyExistingFile)) return true;
  return NEWER(pFileToInstall, pPossiblyExistingFile) == ID_FileCompare_FirstIsNewer;
}

bool cls_FileTool::DIFFERENT(const std::string& pFile1, const std::string& pFile2) {
  // Contents are not compared: files with the same version, the same date to the second and the
  // same size count as equal. As SIZE stops at 2147483647, larger files do not differ by size.
  if (NEWER(pFile1, pFile2) != ID_FileCompare_BothAreEqual) return true;
  return SIZE(pFile1) != SIZE(pFile2);
}

// ---- access and attributes ----

bool cls_FileTool::copyFile(const std::string& pSource, const std::string& pTarget) {
  return filetool::copyOver(path::toHost(pSource), path::toHost(pTarget));
}

bool cls_FileTool::ACCESS(const std::string& pFile) {
  try {
    // Nothing is in the way of a file that does not exist yet, so the answer is True.
    if (!EXISTS(pFile)) return true;
    const std::string host = toolHostOf(pFile);
    // The append test: read-only files (by the attribute, so also for a superuser) and files that
    // another open holds cannot be changed now.
    if (filetool::isReadOnly(host) || filetool::isHeld(host)) return false;
    // Without O_CREAT or O_TRUNC the open neither creates nor empties anything, and no byte is
    // written: it only shows whether appending would be allowed.
    const int fd = ::open(host.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);

    const std::string scratch = cls_StringURL::noPostfix(pFile) + ".CAS";
    const std::string scratchHost = toolHostOf(scratch);
    // lstat does not follow links, so even a link with a missing target counts as an occupied
    // scratch name.
    struct stat st {};
    // A file of the scratch name is never touched: the append test then answers alone.
    if (scratchHost.empty() || ::lstat(scratchHost.c_str(), &st) == 0) return true;
    filetool::setAttributes(host, 0);
    // Renaming tests what opening cannot: whether the folder lets the entry be changed.
    // RENAME_NOREPLACE makes the check and the move one step, so a file that took the scratch name
    // since the lstat is not overwritten.
    if (::renameat2(AT_FDCWD, host.c_str(), AT_FDCWD, scratchHost.c_str(), RENAME_NOREPLACE) != 0) return false;
    if (::lstat(scratchHost.c_str(), &st) != 0) return false;
    if (::lstat(host.c_str(), &st) == 0) return false;
    // True requires the way back to work as well, so that the file has its own name again when
    // access is reported.
    return ::renameat2(AT_FDCWD, scratchHost.c_str(), AT_FDCWD, host.c_str(), RENAME_NOREPLACE) == 0;
  } catch (...) {
    return false;
  }
}

void cls_FileTool::ATTRIB(const std::string& pFile, int32_t pAttr) {
  // Errors are swallowed and nothing is returned. The registered default of 0 for pAttr clears the
  // attributes.
  try {
    filetool::setAttributes(toolHostOf(pFile), pAttr);
  } catch (...) {
  }
}

// ---- texts and numbers ----

std::string cls_FileTool::SIZEFORMAT(double pSize) {
  // Computed in doubles: sizes beyond 32 bits format as well (a number that is none counts as 0).
  double s = std::isfinite(pSize) ? std::trunc(pSize) : 0;
  // Sizes from 1 to 1023 bytes are raised to 1024 so that they show as "1 KB"; only a file of 0
  // bytes shows "0 KB".
  if (std::trunc(s / 1024) == 0 && s > 0) s = 1024;
  char digits[400];
  // Adding 0.0 turns a negative zero into a plain one, which would otherwise print as "-0". The
  // largest double has 309 digits, so the buffer suffices.
  std::snprintf(digits, sizeof digits, "%.0f", std::trunc(s / 1024) + 0.0);
  const std::string t(digits);
  std::string out;
  // Works from the last digit and puts a dot after every third one. 1264196608 bytes are 1234567
  // KB, which first becomes "1.234.567." and then loses the final dot below.
  for (size_t i = t.size(); i-- > 0;) {
    const size_t fromEnd = t.size() - 1 - i;
    std::string piece(1, t[i]);
    if (fromEnd % 3 == 0) piece += '.';
    out.insert(0, piece);
  }
  if (!out.empty() && out.front() == '.') out.erase(0, 1);
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out + " KB";
}

int32_t cls_FileTool::VERSION2LONG(const std::string& pV) {
  // As used here, fromFirst yields the text before the first dot and toFirst the text after it, so
  // the parts are peeled off from the left. A fourth part is ignored.
  const int32_t major = versioninfo::leadingNumber(cls_StringCut::fromFirst(pV, ".", false));
  const std::string rest = cls_StringCut::toFirst(pV, ".", true);
  const int32_t minor = versioninfo::leadingNumber(cls_StringCut::fromFirst(rest, ".", false));
  const std::string last = cls_StringCut::toFirst(rest, ".", true);
  const int32_t revision = versioninfo::leadingNumber(cls_StringCut::fromFirst(last, ".", false));
  // "2.5.17" gives 200000 + 5000 + 17 = 205017. The numbers sort like the versions only while the
  // minor part stays below 100 and the revision below 1000. The sum is formed in 64 bits so that
  // it cannot overflow before it is limited: major 30000 would give 3000000000 and is returned as
  // 2147483647.
  const int64_t v = int64_t{major} * 100000 + int64_t{minor} * 1000 + revision;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// ---- version information ----

int32_t cls_FileTool::VERSION(const std::string& pFilename) {
  try {
    return versioninfo::versionNumber(versioninfo::blockOfFile(toolHostOf(pFilename)));
  } catch (...) {
    // A file whose version block cannot be read counts as version 0, which lets NEWER compare any
    // two names without an exception at this point.
    return 0;
  }
}

Variant cls_FileTool::INFO(const std::string& pFilename, int32_t pInfoType) {
  std::string block;
  // Only the reading of the block is guarded: a failure there gives an empty Variant, while an
  // error raised by versioninfo::info reaches the caller.
  try {
    block = versioninfo::blockOfFile(toolHostOf(pFilename));
  } catch (...) {
    return {};
  }
  return versioninfo::info(block, pInfoType);
}

// ---- whole files ----

std::string cls_FileTool::readWhole(const std::string& name, int32_t mode, const std::string& password, bool raise,
                                    const char* source) {
  // Tested separately so that the message can tell a missing file from one that could not be read.
  // With raise False both cases return an empty text, the same as an empty file.
  if (!EXISTS(name)) {
    if (raise) toolFileError(source, "File '", name, "' does not exist!");
    return {};
  }
  try {
    auto file = make<cls_File>();
    file->OPENURL(name, mode, password, true, true, nullptr);
    std::string content = file->READALL();
    file->CLOSEURL();
    return content;
  } catch (const Error&) {
    if (raise) toolFileError(source, "File '", name, "' could not be read!");
    return {};
  }
}

bool cls_FileTool::storeWhole(const std::string& name, const std::string& content, const std::string& password,
                              bool raise) {
  try {
    const std::string host = toolHostOf(name);
    struct stat st {};
    // What the platform refuses to write: a read-only file (by the attribute, so also for a
    // superuser) and one that another open holds.
    if (!host.empty() && ::stat(host.c_str(), &st) == 0 && (filetool::isReadOnly(host) || filetool::isHeld(host))) {
      // The qualification is needed because the parameter raise hides the function. The error is
      // caught below, so callers see the general "File could not be stored" or False, not
      // PermissionDenied.
      zrv::raise(err::PermissionDenied, name);
    }
    auto file = make<cls_File>();
    file->OPENURL(name, ID_FileOpen_Output, password, true, true, nullptr);
    // STOREDIRECT gets a copy of its own, so the caller's content stays unchanged whatever it does
    // with the buffer.
    std::string data = content;
    file->STOREDIRECT(data);
    file->CLOSEURL();
    return true;
  } catch (const Error&) {
    if (raise) zrv::raise(err::Framework, "cls_FileTool.STORE", "File could not be stored");
    return false;
  }
}

std::string cls_FileTool::READ(const std::string& pFilename, const std::string& pPassword, bool pRaiseError) {
  return readWhole(pFilename, ID_FileOpen_Input, pPassword, pRaiseError, "FILE.READ");
}

std::string cls_FileTool::READBINARY(const std::string& pFilename, bool pRaiseError) {
  // Differs from READ in the open mode and in having no password.
  return readWhole(pFilename, ID_FileOpen_Binary, "", pRaiseError, "FILE.READBINARY");
}

bool cls_FileTool::STORE(const std::string& pFile, const std::string& pContent, const std::string& pPassword,
                         bool pRaiseError) {
  return storeWhole(pFile, pContent, pPassword, pRaiseError);
}

bool cls_FileTool::STOREBINARY(const std::string& pFile, const std::string& pContent, bool pRaiseError) {
  // The same path as STORE with an empty password; the output mode is identical.
  return storeWhole(pFile, pContent, "", pRaiseError);
}

std::string cls_FileTool::DOWNLOAD(const std::string& pURL, const Ref<cls_Process>& /*pProcess*/) {
  auto file = make<cls_File>();
  // There is no catch here and no raise flag: a failure to open or read goes to the caller as it
  // is.
  file->OPENURL(pURL, ID_FileOpen_Binary, "", true, true, nullptr);
  std::string content = file->READALL();
  file->CLOSEURL();
  return content;
}

bool cls_FileTool::DOWNLOADTO(const std::string& pURL, const std::string& pFile, const Ref<cls_Process>& pProcess) {
  // The HTTP tool lives in the internet layer above this one: reached by its service name.
  const ObjectRef http = Services::get("INTERNET.HTTP");
  std::vector<Variant> args{Variant(pURL),   Variant(std::string()), Variant(std::string()), Variant(false),
                            Variant(ObjectRef(pProcess)), Variant(int32_t{0}), Variant(3.0)};
  const std::string content = dispatch::call(http, "DOWNLOADPARTDIRECT", CallKind::Method, args).toString();
  // An empty answer counts as a failed download. The target is opened only after the whole content
  // has arrived, so until then an existing file keeps its contents.
  if (content.empty()) return false;
  auto file = make<cls_File>();
  file->OPENURL(pFile, ID_FileOpen_Output, "", true, true, nullptr);
  std::string data = content;
  file->STOREDIRECT(data);
  file->CLOSEURL();
  return true;
}

// Reads the whole file into memory and raises if it is missing or unreadable, so a checksum is
// never given for a failed read.
int32_t cls_FileTool::CRC(const std::string& pFile) { return cls_StringCode::crc16(READBINARY(pFile, true)); }

bool cls_FileTool::SYNC(const std::string& pLocalPath, const std::string& pRemotePath,
                        const Ref<cls_FileSyncBase>& pSyncBase, const Ref<cls_FileSyncOpt>& pSyncOptions,
                        const Ref<cls_Process>& pProcess) {
  if (!pSyncBase || !pSyncOptions) raise(err::ObjectNotSet);
  // SYNC has two roles. The first call finds no window, creates it and shows it; a call made while
  // that window is open finds vSyncDialog set and does the actual work, reporting to it.
  if (vSyncDialog) return filesync::work(*this, vSyncDialog, pLocalPath, pRemotePath, pSyncBase, pSyncOptions, pProcess);
  std::string name = "frm_DialogFileSync";
  const ObjectRef window = mdl_Dialog::hCreateDialog(name);
  if (!window) raise(err::ObjectNotSet);
  // Must be set before SHOW, or a SYNC call coming from the window would open a second window
  // instead of starting the work.
  vSyncDialog = window;
  // The destructor clears vSyncDialog however SYNC is left, including by an exception. Otherwise
  // the next call would take the old window for an open one and skip the dialog.
  struct Forget {
    ObjectRef& slot;
    ~Forget() { slot = nullptr; }
  } forget{vSyncDialog};
  dispatch::let(window, "SYNCLOCALPATH", Variant(pLocalPath));
  dispatch::let(window, "SYNCREMOTEPATH", Variant(pRemotePath));
  dispatch::set(window, "SYNCBASE", pSyncBase);
  dispatch::set(window, "SYNCOPTIONS", pSyncOptions);
  dispatch::invoke(window, "SHOW", int32_t{1});
  // Read before the window is unloaded. An Error during unloading is ignored and does not change
  // the result.
  const bool ok = dispatch::get(window, "OK").toBool();
  try {
    mdl_Dialog::unloadForm(window);
  } catch (const Error&) {
  }
  return ok;
}

Ref<cls_FileToolNetwork> cls_FileTool::NETWORK() {
  // Created at the first request and kept for the life of this object.
  if (!vNetwork) vNetwork = make<cls_FileToolNetwork>();
  return vNetwork;
}

}  // namespace zrv::stavik
