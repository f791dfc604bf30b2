/*
 * Carries out and undoes the single steps of a setup: installing a file, writing a registry value,
 * creating a shortcut. EXECUTE and UNEXECUTE pick the private method by SORT, and each answers
 * with true or false. A job reaches the tools through its list, so it needs a PARENT for file
 * work, and it reports a destination in use by setting the list's NEEDREBOOT and adding to its
 * REPLACES. The tools keep folder listings, so steps that change folders have to make them forget
 * these. TEST writes the jobs out as text instead of running them.
 */
#include "classlib/installer/cls_AIPInstallerJob.h"

#include <sys/stat.h>

#include <cmath>
#include <mutex>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/installer/cls_AIPTools.h"
#include "classlib/system/FileToolHost.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APILink.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_MathConvert.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPInstallerJob, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPInstallerJob;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("SORT", &C::SORT);
  c.field("SOURCEFILE", &C::SOURCEFILE);
  c.field("DESTFILE", &C::DESTFILE);
  c.field("ARGUMENTS", &C::ARGUMENTS);
  c.field("KEY", &C::KEY);
  c.field("VALUE", &C::VALUE);
  c.field("HKey", &C::HKey);
  c.field("Target", &C::Target);
  c.field("DIRECTORY", &C::DIRECTORY);
  c.field("SHAREDFILE", &C::SHAREDFILE);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("EXECUTE", &C::EXECUTE);
  c.method("DESCRIPTION", &C::DESCRIPTION);
  c.method("UNEXECUTE", &C::UNEXECUTE);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_AIPInstallerJobs, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPInstallerJobs;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("SHAREDFILE", &C::SHAREDFILE);
  c.field("NEEDREBOOT", &C::NEEDREBOOT);
  c.propSet("REPLACES", &C::REPLACES, &C::setREPLACES);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CreateFile", &C::CreateFile, {"pSourceFile", "pDestinationFile"});
  c.method("CREATELINK", &C::CREATELINK, {"pDirectory", "pName", "pTarget", "pArguments"});
  c.method("CREATEREG", &C::CREATEREG, {"pPosition", "pKey", "pValue"});
  c.method("CLEAR", &C::CLEAR);
  c.method("TEST", &C::TEST);
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

// The one runtime library the platform of old protected itself: never copied over or removed.
bool isProtectedRuntime(const std::string& destination) {
  // The name is tested first, so the system is asked only for a path that holds it, in whatever
  // case.
  return upper(destination).find("MSVCRT40.DLL") != std::string::npos &&
         mdl_Global::hAPI()->SYSTEM()->NT();
}

// Whole seconds of a date: what every file system and the archive keep alike.
int64_t jobSeconds(const Date& d) { return static_cast<int64_t>(std::floor(d.serial * 86400.0 + 0.0005)); }

// The folder of a destination with its missing parents (MAKEDIR, errors off); a folder that is
// there already needs no walk through its parents. Looked up through the tools' kept listings
// when there are tools. Returns whether it made one.
bool makeFolderOf(const std::string& destination, cls_AIPTools* tools) {
  const std::string folder = cls_StringURL::path(destination);
  std::string host;
  path::KeptListings::Seen seen;
  try {
    host = tools ? tools->hKeptHost(folder, seen) : path::toHost(folder);
  } catch (...) {
    // A folder that cannot be turned into a host path is left to MAKEDIR below, with its errors
    // off.
    host.clear();
  }
  if (!host.empty()) {
    // A listing answers only when it was looked up and the entry is no link. Otherwise stat
    // decides, since it follows a link to see whether a folder lies behind it.
    if (seen.looked && !seen.link) {
      if (seen.there && seen.folder) return false;
    } else {
      struct stat st {};
      if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    }
  }
  mdl_Global::hFile()->MAKEDIR(folder, false);
  // With errors off, true says that MAKEDIR was called, not that it succeeded; the caller forgets
  // the listings either way.
  return true;
}

// Where a destination in use waits for its replacement: the name without its extension + ".NEW".
std::string waitingName(const std::string& destination) { return cls_StringURL::noPostfix(destination) + ".NEW"; }

}  // namespace

// ---- the job ----

int32_t cls_AIPInstallerJob::hCompareTime(const Date& pSourceTime, const std::string& pDestination) {
  // Both times are cut to whole seconds, so 10:00:00.4 and 10:00:00.9 count as equal. The half
  // millisecond that jobSeconds adds keeps a time that rounding put just below a full second from
  // falling into the one before.
  const int64_t source = jobSeconds(pSourceTime);
  const int64_t destination = jobSeconds(mdl_Global::hFile()->DATETIME(pDestination, true));
  // -1 means the source is newer, 1 that the destination is, 0 that they are equal.
  if (source > destination) return -1;
  if (source < destination) return 1;
  return 0;
}

Ref<cls_AIPTools> cls_AIPInstallerJob::tools() const {
  Ref<cls_AIPInstallerJobs> list = parent_.get();
  // File jobs cannot do without the tools, so a job outside a list raises here; keptTools gives
  // null instead, for callers that can go on without them.
  if (!list) raise(err::ObjectNotSet);
  return list->tools();
}

Ref<cls_AIPTools> cls_AIPInstallerJob::keptTools() const noexcept {
  try {
    if (Ref<cls_AIPInstallerJobs> list = parent_.get()) return list->tools();
  } catch (...) {
    // No project, no tools: nothing kept either.
  }
  return nullptr;
}

void cls_AIPInstallerJob::forgetKeptFolders() const noexcept {
  if (Ref<cls_AIPTools> kept = keptTools()) kept->hForgetFolders();
}

bool cls_AIPInstallerJob::EXECUTE() {
  switch (SORT) {
    case ID_JobType_File:
      return executeFile();
    case ID_JobType_RegKey:
      return executeRegistry();
    case ID_JobType_Link:
      return executeLink();
    default:
      return false;
  }
}

bool cls_AIPInstallerJob::executeFile() {
  // True also covers the cases where nothing needs doing: a protected runtime, or a destination at
  // least as new as the source.
  if (isProtectedRuntime(DESTFILE)) return true;
  auto file = mdl_Global::hFile();
  Ref<cls_AIPTools> kept = keptTools();
  // The folder comes first: a new one makes the kept listings stale, and they must be gone before
  // hDestinationAt looks up the destination.
  if (makeFolderOf(DESTFILE, kept.get()) && kept) kept->hForgetFolders();
  Ref<cls_AIPTools> t = tools();
  std::string newHost;  // the destination's host path while it does not exist
  if (t->hDestinationAt(DESTFILE, newHost)) {
    newHost.clear();
    // Only a strictly newer source replaces the destination; with equal times the file there
    // stays.
    if (hCompareTime(t->FILETIME(SOURCEFILE), DESTFILE) != -1) return true;
    if (!file->ACCESS(DESTFILE)) {
      // The destination is in use: its new version waits beside it for the setup program. A
      // waiting file that belongs to another destination (tool.dll and tool.exe share tool.NEW)
      // is not overwritten.
      Ref<cls_AIPInstallerJobs> list = parent_.get();
      if (!list) raise(err::ObjectNotSet);
      const std::string waiting = waitingName(DESTFILE);
      // REPLACES holds destinations, not waiting files, so both names are derived again here. The
      // same destination is let through, so a later job may renew its own waiting file.
      for (const std::string& other : list->REPLACES()->items())
        if (!equalsNoCase(other, DESTFILE) && equalsNoCase(waitingName(other), waiting)) return false;
      std::string source;
      try {
        source = t->FILE(SOURCEFILE);
      } catch (const Error&) {
        return false;
      }
      // The copy below adds a file beside the destination, which the kept listings would not show.
      t->hForgetFolders();
      if (source.empty() || !cls_FileTool::copyFile(source, waiting)) return false;
      // Set only after the copy succeeded, so the list does not announce a replacement that is not
      // there.
      list->NEEDREBOOT = true;
      // A destination renewed by a second job is entered once.
      if (!list->REPLACES()->contains(DESTFILE)) list->REPLACES()->appendAsIs(DESTFILE);
      return true;
    }
  }
  // An archived file goes straight to its place: the extraction writes aside and renames, with the
  // entry's times, as the copy of an extracted file would.
  t->hInstall(SOURCEFILE, DESTFILE, newHost);
  return true;
}

bool cls_AIPInstallerJob::executeRegistry() {
  auto store = mdl_Global::hReg()->STORE();
  // A leading "#" marks a number: "#5" is stored as the number 5, while "5" is stored as text.
  if (!VALUE.empty() && VALUE[0] == '#') {
    const int32_t number = Variant(cls_MathConvert::readPlain(std::string_view(VALUE).substr(1))).toLong();
    return store->LONGVAL(HKey, KEY, number);
  }
  return store->STRINGVAL(HKey, KEY, VALUE);
}

bool cls_AIPInstallerJob::executeLink() {
  // Forgotten beforehand, because the folder and the shortcut are made without the tools'
  // knowledge.
  forgetKeptFolders();
  auto file = mdl_Global::hFile();
  file->MAKEDIR(DIRECTORY, false);
  mdl_Global::hAPI()->LINK()->CREATE(DIRECTORY, VALUE, Target, ARGUMENTS);
  // The outcome is judged by the file itself: for VALUE "Tool" there must be a "Tool.LNK" in the
  // folder.
  return file->EXISTS(cls_StringURL::pathNorm(DIRECTORY) + VALUE + ".LNK");
}

bool cls_AIPInstallerJob::UNEXECUTE() {
  // A shared result stays in place and counts as undone, so the caller sees no failure.
  if (SHAREDFILE) return true;
  forgetKeptFolders();
  switch (SORT) {
    case ID_JobType_File:
      return unexecuteFile();
    case ID_JobType_RegKey:
      return unexecuteRegistry();
    case ID_JobType_Link:
      return unexecuteLink();
    default:
      return false;
  }
}

bool cls_AIPInstallerJob::unexecuteFile() {
  if (isProtectedRuntime(DESTFILE)) return true;
  auto file = mdl_Global::hFile();
  // A file that is gone already counts as removed.
  if (!file->EXISTS(DESTFILE)) return true;
  // A destination with another time was replaced or changed since: it is not ours to remove.
  if (hCompareTime(tools()->FILETIME(SOURCEFILE), DESTFILE) != 0) return true;
  // A file in use gives false, so the caller can tell that it is still there.
  if (!file->ACCESS(DESTFILE)) return false;
  try {
    if (!file->DELETE(DESTFILE, true)) return false;
  } catch (const Error&) {
    return false;
  }
  // Runs with errors off and its result is not looked at; a folder that stays does not make the
  // undo fail.
  file->REMOVEDIR(cls_StringURL::path(DESTFILE), false);
  return true;
}

bool cls_AIPInstallerJob::unexecuteRegistry() {
  // Only the value this job wrote goes, then its key when nothing is left in it; values and keys
  // the install found there stay.
  const mdl_Registry::KeyText where = mdl_Registry::hSplitKey(KEY);
  reg::HKey key = 0;
  // A key that cannot be opened leaves nothing to undo and counts as done.
  if (reg::openKey(mdl_Registry::hHive(HKey), where.path, key) != reg::Success) return true;
  reg::deleteValue(key, where.name);
  reg::KeyInfo info{};
  // The query's result must be tested as well: info starts zeroed, so after a failed query the key
  // would look empty and be deleted.
  const bool empty = reg::queryInfoKey(key, info) == reg::Success && info.subKeys == 0 && info.values == 0;
  // Nothing between opening and this line returns early, so the handle is closed on each path, and
  // before its key is deleted.
  reg::closeKey(key);
  // An empty path would mean the hive itself, which must not be deleted; hMayDeleteKey can refuse
  // further keys.
  if (empty && !where.path.empty() && mdl_Registry::hMayDeleteKey(HKey, where.path))
    reg::deleteKey(mdl_Registry::hHive(HKey), where.path);
  return true;
}

bool cls_AIPInstallerJob::unexecuteLink() {
  auto file = mdl_Global::hFile();
  file->DELETE(DIRECTORY + VALUE + ".LNK", false);
  file->REMOVEDIR(DIRECTORY, false);
  return true;
}

std::string cls_AIPInstallerJob::DESCRIPTION() {
  switch (SORT) {
    case ID_JobType_File:
      return "Datei " + cls_StringURL::file(SOURCEFILE) + " nach " + cls_StringURL::path(DESTFILE);
    case ID_JobType_RegKey:
      return "Registrierung " + KEY;
    case ID_JobType_Link:
      // The escape is the u umlaut in single-byte text; it ends before "p", which is no
      // hexadecimal digit.
      return "Verkn\xFCpfung " + DIRECTORY + VALUE;
    default:
      return std::string();
  }
}

void cls_AIPInstallerJob::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = upper(pFile->READFNC().toString());
  // Versions compare as texts; outside the range the stop is marked and the job keeps its fields.
  if (version < "1.0" || version > "1.1") {
    readstop::mark();
    return;
  }
  DATA()->letID(pFile->READFNC());
  data_record::readField(pFile, SORT);
  data_record::readField(pFile, SOURCEFILE);
  data_record::readField(pFile, DESTFILE);
  data_record::readField(pFile, ARGUMENTS);
  data_record::readField(pFile, KEY);
  data_record::readField(pFile, VALUE);
  data_record::readField(pFile, HKey);
  data_record::readField(pFile, Target);
  data_record::readField(pFile, DIRECTORY);
  // A "1.0" record has no SHAREDFILE. Its jobs are taken as shared, so UNEXECUTE leaves their
  // results in place instead of removing something that may belong to others.
  if (version >= "1.1")
    data_record::readField(pFile, SHAREDFILE);
  else
    SHAREDFILE = true;
}

// ---- the list ----

namespace {

std::mutex& listingLock() {
  static std::mutex m;
  return m;
}
std::string& listingSetting() {
  static std::string name;
  return name;
}

}  // namespace

void cls_AIPInstallerJobs::setTestListing(const std::string& pWindowsPath) {
  std::lock_guard<std::mutex> hold(listingLock());
  listingSetting() = pWindowsPath;
}

std::string cls_AIPInstallerJobs::testListing() {
  std::lock_guard<std::mutex> hold(listingLock());
  // The name is drawn once, under the lock, and then kept, so later TEST calls write to the same
  // file until a program sets another.
  if (listingSetting().empty()) listingSetting() = temp::createName("zrv-aip-jobs-", ".txt").windows;
  return listingSetting();
}

Ref<cls_Collection> cls_AIPInstallerJobs::REPLACES() {
  // Made at first use and then kept, so all file jobs of the list see each other's waiting
  // destinations.
  if (!replaces_) replaces_ = make<cls_Collection>();
  return replaces_;
}

// Looked up from the list's PARENT at each call; the list keeps no tools of its own.
Ref<cls_AIPTools> cls_AIPInstallerJobs::tools() const { return cls_AIPTools::hOf(parent_.get()); }

void cls_AIPInstallerJobs::handOut(const Ref<cls_AIPInstallerJob>& item) {
  // Without this link a file job could reach neither the tools nor REPLACES.
  item->setPARENT(selfAs<cls_AIPInstallerJobs>());
}

Ref<cls_AIPInstallerJob> cls_AIPInstallerJobs::CREATE(const Variant& pID) {
  Ref<cls_AIPInstallerJob> job = createItem(pID);
  // The job takes the list's setting of this moment; changing SHAREDFILE later affects only jobs
  // created after that.
  job->SHAREDFILE = SHAREDFILE;
  return job;
}

void cls_AIPInstallerJobs::CreateFile(const std::string& pSourceFile, const std::string& pDestinationFile) {
  // Goes through CREATE, as the two methods below do, so the new job gets its SHAREDFILE from the
  // list.
  Ref<cls_AIPInstallerJob> job = CREATE();
  job->SORT = ID_JobType_File;
  job->SOURCEFILE = pSourceFile;
  job->DESTFILE = pDestinationFile;
}

void cls_AIPInstallerJobs::CREATELINK(const std::string& pDirectory, const std::string& pName,
                                      const std::string& pTarget, const std::string& pArguments) {
  Ref<cls_AIPInstallerJob> job = CREATE();
  job->SORT = ID_JobType_Link;
  job->DIRECTORY = pDirectory;
  // VALUE serves two sorts: here it is the shortcut's name without ".LNK", in a registry job the
  // data to write.
  job->VALUE = pName;
  job->Target = pTarget;
  job->ARGUMENTS = pArguments;
}

void cls_AIPInstallerJobs::CREATEREG(int32_t pPosition, const std::string& pKey, const std::string& pValue) {
  Ref<cls_AIPInstallerJob> job = CREATE();
  job->SORT = ID_JobType_RegKey;
  job->HKey = pPosition;
  job->KEY = pKey;
  job->VALUE = pValue;
}

void cls_AIPInstallerJobs::CLEAR() { clearEntries(); }

void cls_AIPInstallerJobs::TEST() {
  auto out = make<cls_File>();
  out->OPENURL(testListing(), 2, "", true, false);
  for (int32_t i = 1; i <= size(); ++i) {
    Ref<cls_AIPInstallerJob> job = itemAt(i);
    switch (job->SORT) {
      case ID_JobType_File:
        out->STORELINE("Copy " + job->SOURCEFILE + " -> " + job->DESTFILE);
        break;
      case ID_JobType_RegKey: {
        Variant line("Reg at " + std::to_string(job->HKey) + ": " + job->KEY + " = " + job->VALUE);
        out->STORE(ParamArray(&line, 1));
        break;
      }
      case ID_JobType_Link: {
        Variant line("Link in " + job->DIRECTORY + ": " + job->VALUE + " -> " + job->Target + " " + job->ARGUMENTS);
        out->STORE(ParamArray(&line, 1));
        break;
      }
      // A job of another sort leaves no line, just as EXECUTE does nothing for it.
      default:
        break;
    }
  }
  out->CLOSEURL();
}

}  // namespace zrv::stavik
