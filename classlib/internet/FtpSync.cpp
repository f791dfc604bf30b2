// The FTP folder synchronisation; see FtpSync.h.
#include "classlib/internet/FtpSync.h"

#include <array>
#include <chrono>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/internet/cls_InternetFTPFile.h"
#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/FileSync.h"
#include "classlib/system/SyncEngine.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"

namespace zrv::stavik {

// ---- the opening call -----------------------------------------------------------------------------

bool cls_InternetFTP::SYNC(const std::string& pLocalPath, const std::string& pRemotePath,
                           const Ref<cls_InternetFTPSyncBase>& pSyncBase,
                           const Ref<cls_InternetFTPSyncOpt>& pSyncOptions, const Ref<cls_Process>& pProcess) {
  // Checked before anything is changed, so a missing object leaves the connection's abort flag and
  // window as they were.
  if (!pSyncBase || !pSyncOptions) raise(err::ObjectNotSet);
  // Holds the connection for the whole call: events handled while the window is open could
  // otherwise release the last reference to it.
  auto keep = selfAs<cls_InternetFTP>();
  // An abort left over from an earlier run would stop this one at its first check.
  GLOBALABORT = false;
  std::string remoteRoot = pRemotePath;
  for (char& ch : remoteRoot)
    if (ch == '/') ch = '\\';
  // SYNC works in two stages. The first call opens the window and hands it the connection, paths,
  // snapshot and options; a call made while that window is set does the synchronisation itself and
  // reports into it.
  if (vSyncWindow) return ftpsync::work(*this, vSyncWindow, pLocalPath, remoteRoot, pSyncBase, pSyncOptions, pProcess);

  const ObjectRef window = mdl_Dialog::hDialog("frm_InternetFTPSync");
  if (!window) raise(err::ObjectNotSet);
  vSyncWindow = window;
  vSyncWindowOpen = true;
  // Resets the state on every way out, including an error raised by the window. If vSyncWindow
  // stayed set, the next SYNC would take the working branch with a window that is gone. Declared
  // after keep, so it is destroyed first and the connection still exists then.
  struct Forget {
    cls_InternetFTP& ftp;
    ~Forget() {
      ftp.vSyncWindow = nullptr;
      ftp.vSyncWindowOpen = false;
      ftp.GLOBALABORT = false;
    }
  } forget{*this};
  dispatch::set(window, "FTP", keep);
  dispatch::let(window, "SYNCLOCALPATH", Variant(pLocalPath));
  dispatch::let(window, "SYNCREMOTEPATH", Variant(remoteRoot));
  dispatch::set(window, "SYNCBASE", pSyncBase);
  dispatch::set(window, "SYNCOPTIONS", pSyncOptions);
  dispatch::invoke(window, "SHOW", int32_t{1});
  // Read before the form is unloaded; an error while unloading then no longer changes the result.
  const bool ok = dispatch::get(window, "OK").toBool();
  try {
    mdl_Dialog::unloadForm(window);
  } catch (const Error&) {
  }
  return ok;
}

namespace ftpsync {

namespace {

// The decision before the force modes turn it; the run keeps the two lists apart until its end.
PairVerdict unforcedPair(const Ref<cls_InternetFTPFile>& local, const Ref<cls_InternetFTPFile>& remote, Date lastSync,
                         int32_t mode) {
  PairVerdict v;
  const Date since1980 = *datetime::fromParts({1980, 1, 1, 0, 0, 0, 0});
  // A last synchronisation at or before 1 January 1980 counts as none. Skip and Ask then have
  // nothing to measure changes against and fall through to the NEWER comparison.
  const bool known = lastSync.serial > since1980.serial;
  if ((mode == ID_InternetFTPSync_Skip || mode == ID_InternetFTPSync_Ask) && known) {
    // A change on one side only is carried over; anything else would overwrite a change or a file
    // nobody knows the history of, so it is left alone and reported when the files differ.
    const bool localChanged = local->DATETIME.serial > lastSync.serial;
    const bool remoteChanged = remote->DATETIME.serial > lastSync.serial;
    // With a last run on 10 May, a local file of 12 May and a remote one of 9 May give 1, an
    // upload. The opposite case gives -1, a download.
    if (localChanged != remoteChanged) {
      v.direction = localChanged ? 1 : -1;
      return v;
    }
    // Reached when both sides changed or neither did. Only the sizes are compared: 100 against 120
    // bytes is a conflict, while equal sizes are taken as no difference and go unreported.
    v.conflict = local->SIZE != remote->SIZE;
    return v;
  }
  // The remote entry asks first, as the local pass does: 1 (remote older) is an upload.
  const int32_t r = remote->NEWER(local, lastSync, mode == ID_InternetFTPSync_PreferRemote,
                                  mode == ID_InternetFTPSync_PreferLocal);
  // NEWER is asked from the remote side, so an older remote file means upload. A result other than
  // these two leaves the pair alone.
  v.direction = r == ID_FileCompare_FirstIsOlder ? 1 : r == ID_FileCompare_FirstIsNewer ? -1 : 0;
  return v;
}

}  // namespace

PairVerdict decidePair(const Ref<cls_InternetFTPFile>& local, const Ref<cls_InternetFTPFile>& remote, Date lastSync,
                       int32_t mode) {
  PairVerdict v = unforcedPair(local, remote, lastSync, mode);
  // A force mode turns only a copy that is due anyway: -1 under ForceLocal becomes 1, but a pair
  // judged equal stays 0 and is not transferred.
  if (v.direction != 0 && mode == ID_InternetFTPSync_ForceLocal) v.direction = 1;
  if (v.direction != 0 && mode == ID_InternetFTPSync_ForceRemote) v.direction = -1;
  return v;
}

namespace {

// The window's abort button, or the caller's progress object, ended the run.
struct FtpSyncAborted {};

// The literal is split because "b" is a hex digit: written in one piece, the escape would swallow
// it and no longer mean one character.
const char kFtpSkipped[] = "\xDC" "bersprungen";

std::string ftpSyncTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Names of one listing by their key: trimmed, letter case ignored.
template <class V>
using FtpSyncNames = std::unordered_map<std::string, V, NoCaseHash, NoCaseEqual>;

// The progress window, reached by member name as the dialog library's window is.
class FtpSyncWindow {
 public:
  explicit FtpSyncWindow(ObjectRef w) : w_(std::move(w)) {}
  void animate() {
    // The header control may be missing; the window then simply stays without animation.
    if (ObjectRef header = dispatch::get(w_, "ctl_Header1").toObject())
      dispatch::let(header, "Animated", Variant(true));
  }
  void showTask(int32_t step) { dispatch::invoke(w_, "SHOWTASK", step); }
  void progress(int32_t cur, int32_t max) { dispatch::invoke(w_, "PROGRESS", cur, max); }
  void log(const std::string& text) { dispatch::invoke(w_, "LOG", text); }
  void logError(const std::string& concerns, const std::string& message) {
    dispatch::invoke(w_, "LOGERROR", concerns, message, std::string(kFtpSkipped));
  }
  std::vector<std::array<std::string, 3>> errorRows() { return filesync::errorRows(w_); }

 private:
  ObjectRef w_;
};

// ---- exclusion filters ----

// Every entry at or below one of the excluded paths goes; the options keep the paths upper-cased.
void hFilterFolders(cls_InternetFTPFiles& list, cls_InternetFTPSyncOpt& options) {
  const Ref<cls_Collection> pathes = options.EXCLUDEPATHES();
  for (int32_t k = 1; k <= pathes->count(); ++k) {
    std::string p = upper(pathes->ITEM(k));
    // Writes the upper-case form back into the caller's options, so the collection passed in is
    // changed by a run.
    pathes->letITEM(k, p);
    // Separators at both ends make the test stop at whole folder names: "temp" becomes "\TEMP\",
    // which takes "\Temp\a.txt" but leaves "\Temporary\a.txt".
    if (p.empty() || p.front() != '\\') p.insert(p.begin(), '\\');
    if (p.back() != '\\') p += '\\';
    // The index moves on only when the entry stays; after a removal the next entry has taken
    // position i.
    for (int32_t i = 1; i <= list.count();) {
      const std::string name = upper(list.ITEM(Variant(i), true)->FILENAME());
      // The second test covers names listed without a leading separator.
      if (name.starts_with(p) || ("\\" + name).starts_with(p))
        list.REMOVE(Variant(i), true);
      else
        ++i;
    }
  }
}

// Applies the four kinds of exclusion in turn: exact names, folders, patterns and postfixes. Both
// the local and the remote file list pass through here, so that an excluded file is absent on both
// sides and does not look like one that was deleted on one of them.
void hFilterFiles(cls_InternetFTPFiles& list, cls_InternetFTPSyncOpt& options) {
  for (const std::string& name : options.EXCLUDEFILES()->items()) {
    const std::string key = ftpSyncTrim(name);
    // Asked first, because an excluded name need not occur in this listing.
    if (!key.empty() && list.EXISTS(Variant(key))) list.REMOVE(Variant(key), false);
  }
  hFilterFolders(list, options);
  for (const std::string& pattern : options.EXCLUDEPATTERN()->items()) {
    for (int32_t i = 1; i <= list.count();) {
      if (cls_String::match(list.ITEM(Variant(i), true)->FILENAME(), pattern, true))
        list.REMOVE(Variant(i), true);
      else
        ++i;
    }
  }
  const Ref<cls_Collection> postfixes = options.EXCLUDEPOSTFIX();
  for (int32_t k = 1; k <= postfixes->count(); ++k) {
    const std::string ext = upper(postfixes->ITEM(k));
    postfixes->letITEM(k, ext);
    for (int32_t i = 1; i <= list.count();) {
      if (upper(cls_StringURL::postfix(list.ITEM(Variant(i), true)->FILENAME())) == ext)
        list.REMOVE(Variant(i), true);
      else
        ++i;
    }
  }
}

// ---- the run ----

struct FtpSyncEntry {
  std::string name;  // relative, without the leading separator
  Ref<cls_InternetFTPFile> entry;
};

// Holds the state of one run. The tasks pass their results on through the members: listings from
// taskList and taskRemote, the plan from taskCompare, names to leave out from taskConfirm and
// transfers, and from these the new snapshot. They build on each other and must run in the order
// given in run(). The connection is held by reference and must outlive the object.
class FtpSyncRun {
 public:
  FtpSyncRun(cls_InternetFTP& ftp, const ObjectRef& window, std::string local, std::string remote,
             Ref<cls_InternetFTPSyncBase> base, Ref<cls_InternetFTPSyncOpt> options, Ref<cls_Process> process)
      : ftp_(ftp),
        w_(window),
        local_(std::move(local)),
        remote_(std::move(remote)),
        base_(std::move(base)),
        opt_(std::move(options)),
        process_(std::move(process)) {}

  bool run();

 private:
  void checkAbort() {
    // Thrown rather than returned, so a check deep inside a loop or a callback ends the whole run;
    // work() turns it into a false result.
    if (ftp_.GLOBALABORT || (process_ && process_->ABORT())) throw FtpSyncAborted{};
  }
  bool taskList();
  bool taskRemote();
  void taskCompare();
  bool taskConfirm();
  bool taskExecute();
  void taskSnapshot();
  void closingMessage();
  void fillListing(cls_InternetFTPFiles& list, const Ref<cls_Collection>& paths, bool folders, int32_t offset,
                   int32_t total, const std::string& text, int32_t indicator);
  std::vector<FtpSyncEntry> normalised(cls_InternetFTPFiles& list, bool remote);
  void transfers();

  cls_InternetFTP& ftp_;
  FtpSyncWindow w_;
  std::string local_, remote_;
  Ref<cls_InternetFTPSyncBase> base_;
  Ref<cls_InternetFTPSyncOpt> opt_;
  Ref<cls_Process> process_;
  Ref<cls_FileTool> tool_ = mdl_Global::hFile();

  Ref<cls_InternetFTPFiles> localFiles_ = make<cls_InternetFTPFiles>(), localFolders_ = make<cls_InternetFTPFiles>(),
                            remoteFiles_ = make<cls_InternetFTPFiles>(), remoteFolders_ = make<cls_InternetFTPFiles>();
  Ref<cls_InternetFTPFiles> snapFiles_, snapFolders_;

  Ref<cls_Collection> vLocalDelete = make<cls_Collection>(), vRemoteDelete = make<cls_Collection>(),
                      vLocalDeltree = make<cls_Collection>(), vRemoteDeltree = make<cls_Collection>(),
                      vLocalMake = make<cls_Collection>(), vRemoteMake = make<cls_Collection>(),
                      vUploads = make<cls_Collection>(), vDownloads = make<cls_Collection>();
  // Shares the eight collections above, so it has to be declared after them: members are
  // initialised in the order of their declaration.
  syncengine::PlanLists plan_{vLocalDelete, vRemoteDelete, vLocalDeltree, vRemoteDeltree,
                              vLocalMake,   vRemoteMake,   vUploads,      vDownloads};
  // Relative names the new snapshot leaves out: uploads that failed or were deselected.
  std::unordered_set<std::string, NoCaseHash, NoCaseEqual> keepOut_;
  // Counted on by both the plan's steps and the transfers, so one progress bar covers the two.
  int32_t done_ = 0, total_ = 0;
};

// Entries of a listing for the paths the file tool gave, named from the root's closing "\" on.
void FtpSyncRun::fillListing(cls_InternetFTPFiles& list, const Ref<cls_Collection>& paths, bool folders,
                             int32_t offset, int32_t total, const std::string& text, int32_t indicator) {
  // The position of the root's closing "\", which local_ must already have. For "C:\Data\" it is
  // 7, and "C:\Data\sub\a.txt" is named "\sub\a.txt".
  const size_t cut = local_.size() - 1;
  int32_t i = 0;
  for (const std::string& path : paths->items()) {
    // The offset lets files and folders share one count: the folders go on where the files ended.
    ftp_.DOPROGRESS(nullptr, text, offset + ++i, total, indicator);
    auto e = list.CREATE();
    if (folders) {
      e->ATTRIBUTES = ID_InternetFTPAtt_Directory;
      e->SIZE = 0;
      e->DATETIME = clock::now();
    } else {
      e->ATTRIBUTES = ID_InternetFTPAtt_Normal;
      e->SIZE = tool_->SIZE(path);
      e->DATETIME = tool_->DATETIME(path, true);
    }
    e->letFILENAME(path.size() > cut ? path.substr(cut) : std::string("\\"));
    checkAbort();
  }
}

bool FtpSyncRun::taskList() {
  w_.animate();
  w_.showTask(1);
  checkAbort();
  w_.progress(1, 7);
  // The result is not looked at: the folder may exist already, and the ISPATH test after it
  // decides. The remote folder is treated the same way below.
  tool_->MAKEDIR(local_, false);
  if (!tool_->ISPATH(local_)) {
    if (opt_->SHOWERRORS)
      filesync::message("ERRMSG",
                     mdl_Tools::hLocalText("Der lokale Ordner ('" + local_ +
                                               "') existiert nicht. Daher kann der Abgleich NICHT durchgef\xFChrt "
                                               "werden!",
                                           "The local folder ('" + local_ +
                                               "') does not exists. Therefore the synchronization cannot be executed."),
                     "");
    return false;
  }
  checkAbort();
  w_.progress(2, 7);
  // An earlier run ends with the connection closed after its listing when it had nothing to do.
  if (!ftp_.CONTROL()->CONNECTED()) ftp_.RECONNECT();
  ftp_.MAKEDIR(remote_, false);
  if (!ftp_.ISPATH(remote_)) {
    if (opt_->SHOWERRORS)
      filesync::message("ERRMSG",
                     mdl_Tools::hLocalText("Der remote Ordner ('" + remote_ +
                                               "') existiert nicht und konnte auch nicht erstellt werden. Daher kann "
                                               "der Abgleich NICHT durchgef\xFChrt werden!",
                                           "The remote folder ('" + remote_ +
                                               "') does not exists and could not be created. Therefore the "
                                               "synchronization cannot be executed."),
                     "");
    return false;
  }
  checkAbort();
  w_.progress(3, 7);
  ftp_.DOACTION(nullptr, mdl_Tools::hLocalText("Liste Dateien auf", "Listing files"), local_,
                ID_InternetFTPIndicator_Check);
  checkAbort();
  w_.progress(4, 7);
  Ref<cls_Collection> files = tool_->CONTENT(local_ + "*.*", false, true, true, process_);
  // No collection means the listing was broken off, which is not the same as an empty folder;
  // going on would treat the local files as deleted.
  if (!files) throw FtpSyncAborted{};
  ftp_.DOACTION(nullptr, "Liste Ordner auf", local_, ID_InternetFTPIndicator_Check);
  Ref<cls_Collection> folders = tool_->CONTENT(local_ + "*.*", true, true, true, process_);
  if (!folders) throw FtpSyncAborted{};
  checkAbort();
  w_.progress(5, 7);
  ftp_.DOACTION(nullptr, "Lege FTP Directory an", "", ID_InternetFTPIndicator_Check);
  const int32_t total = files->count() + folders->count();
  fillListing(*localFiles_, files, false, 0, total, "Lege FTP Directory an", ID_InternetFTPIndicator_None);
  checkAbort();
  w_.progress(6, 7);
  fillListing(*localFolders_, folders, true, files->count(), total, "Lege FTP Directory an",
              ID_InternetFTPIndicator_None);
  checkAbort();
  w_.progress(7, 7);
  // taskRemote filters its lists by the same options. An entry filtered on one side only would
  // appear to be missing there.
  hFilterFiles(*localFiles_, *opt_);
  hFilterFolders(*localFolders_, *opt_);
  checkAbort();
  return true;
}

bool FtpSyncRun::taskRemote() {
  w_.showTask(2);
  checkAbort();
  w_.progress(1, 4);
  if (opt_->ASUMENOREMOTECHANGES) {
    // Takes the last snapshot for the server's present state, without listing the server. It is
    // copied because the filters below remove entries, which must not reach the caller's snapshot.
    remoteFolders_->DATA()->COPY(base_->FOLDERS());
    remoteFiles_->DATA()->COPY(base_->FILES());
  } else {
    // The exclusions and the root are lent to the connection for this one listing. They are taken
    // back on the error path as well, since they would otherwise affect later listings made
    // through the same connection.
    ftp_.vExcludeFiles()->DATA()->COPY(opt_->EXCLUDEFILES());
    ftp_.vExcludePathes()->DATA()->COPY(opt_->EXCLUDEPATHES());
    ftp_.vSyncRoot = remote_;
    bool listed = false;
    try {
      listed = ftp_.CONTENTFULL(remoteFolders_, remoteFiles_, remote_ + "*.*", true, false, process_);
    } catch (...) {
      ftp_.vExcludeFiles()->CLEAR();
      ftp_.vExcludePathes()->CLEAR();
      ftp_.vSyncRoot.clear();
      throw;
    }
    ftp_.vExcludeFiles()->CLEAR();
    ftp_.vExcludePathes()->CLEAR();
    ftp_.vSyncRoot.clear();
    // A folder whose listing failed would look deleted on the server, and its files would be
    // deleted here: the run ends before it changes anything.
    const std::vector<std::string> unlisted = ftp_.vFailedListings();
    // One unlisted folder is enough to stop, even when CONTENTFULL reports success.
    if (!listed || !unlisted.empty()) {
      ftp_.CONTROL()->QUIT();
      // Comes before the messages, so a listing that failed because of an abort ends quietly and
      // not with an error box.
      checkAbort();
      for (const std::string& folder : unlisted)
        w_.logError(folder, "Ordner auf dem Server konnte nicht aufgelistet werden");
      if (opt_->SHOWERRORS)
        filesync::message("ERRMSG",
                       "Der Inhalt des FTP Servers konnte nicht abgerufen werden! Syncornisation kann nicht "
                       "fortgesetzt werden!",
                       "");
      return false;
    }
  }
  // The control connection is not needed while the lists are compared and the user is asked;
  // taskExecute opens it again.
  ftp_.CONTROL()->QUIT();
  checkAbort();
  hFilterFiles(*remoteFiles_, *opt_);
  hFilterFolders(*remoteFolders_, *opt_);
  checkAbort();
  w_.progress(3, 4);
  // The force modes judge against one side's listing, in a working copy: the caller's snapshot is
  // rewritten only by a run that completes.
  snapFiles_ = base_->FILES();
  snapFolders_ = base_->FOLDERS();
  const int32_t mode = opt_->SYNCMODE;
  if (mode == ID_InternetFTPSync_ForceLocal || mode == ID_InternetFTPSync_ForceRemote) {
    // Under ForceRemote the local listing serves as the snapshot. Each local entry then counts as
    // known from the last run, and one missing on the server reads as deleted there. ForceLocal
    // mirrors this with the remote listing.
    const bool local = mode == ID_InternetFTPSync_ForceRemote;
    snapFiles_ = make<cls_InternetFTPFiles>();
    snapFiles_->DATA()->COPY(local ? localFiles_ : remoteFiles_);
    snapFolders_ = make<cls_InternetFTPFiles>();
    snapFolders_->DATA()->COPY(local ? localFolders_ : remoteFolders_);
  }
  checkAbort();
  // Leaves exactly one closing "\" on both roots, because the later steps build full paths by
  // plain joining: "C:\Data\" + "sub\a.txt".
  for (std::string* root : {&local_, &remote_}) {
    while (!root->empty() && (root->back() == '\\' || root->back() == '/')) root->pop_back();
    *root += '\\';
  }
  w_.progress(4, 4);
  checkAbort();
  return true;
}

// The names of a listing without their one leading separator. A remote name that would reach
// outside the local root (a link's target with "/", a ".." part) gets an error row and is dropped.
std::vector<FtpSyncEntry> FtpSyncRun::normalised(cls_InternetFTPFiles& list, bool remote) {
  std::vector<FtpSyncEntry> out;
  out.reserve(static_cast<size_t>(list.count()));
  for (int32_t i = 1; i <= list.count(); ++i) {
    auto e = list.ITEM(Variant(i), true);
    std::string name = e->FILENAME();
    if (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.erase(0, 1);
    if (remote) {
      // With a separator at both ends one search finds ".." as a first, middle or last part:
      // "..\a" becomes "\..\a\". A name such as "a..b" passes.
      const std::string parts = "\\" + name + "\\";
      if (name.find('/') != std::string::npos || parts.find("\\..\\") != std::string::npos) {
        w_.logError(remote_ + name, "Name auf dem Server nicht verwendbar");
        continue;
      }
    }
    out.push_back({std::move(name), std::move(e)});
  }
  return out;
}

void FtpSyncRun::taskCompare() {
  w_.showTask(3);
  checkAbort();
  const int32_t total = localFiles_->count() + localFolders_->count() + remoteFiles_->count() + remoteFolders_->count();
  w_.progress(1, total);
  // These four lists must stay unchanged until the plan is made: the index below keeps pointers to
  // their entries.
  const std::vector<FtpSyncEntry> localFolders = normalised(*localFolders_, false);
  const std::vector<FtpSyncEntry> localFiles = normalised(*localFiles_, false);
  const std::vector<FtpSyncEntry> remoteFolders = normalised(*remoteFolders_, true);
  const std::vector<FtpSyncEntry> remoteFiles = normalised(*remoteFiles_, true);
  // The pair rule looks the entries up by key, letter case ignored, the name trimmed.
  auto index = [](const std::vector<FtpSyncEntry>& list) {
    FtpSyncNames<const FtpSyncEntry*> names;
    names.reserve(list.size());
    // emplace keeps the first entry when two names differ only in letter case or outer blanks.
    for (const FtpSyncEntry& e : list) names.emplace(ftpSyncTrim(e.name), &e);
    return names;
  };
  auto indexSnapshot = [](cls_InternetFTPFiles& list) {
    syncengine::NameSet names;
    for (int32_t i = 1; i <= list.count(); ++i) {
      std::string name = list.ITEM(Variant(i), true)->FILENAME();
      if (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.erase(0, 1);
      // Trimmed like the keys of the index, so a name is recognised in the snapshot whatever
      // blanks surround it.
      names.insert(ftpSyncTrim(name));
    }
    return names;
  };
  auto namesOf = [](const std::vector<FtpSyncEntry>& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const FtpSyncEntry& e : list) names.push_back(e.name);
    return names;
  };
  // Only files are indexed, because only file pairs are judged by date and size.
  const auto localFileNames = index(localFiles), remoteFileNames = index(remoteFiles);
  const int32_t mode = opt_->SYNCMODE;
  int32_t counter = 0;
  syncengine::PlanRules rules;
  rules.mode = mode;
  rules.path = [this](const std::string& rel, bool remote, bool) { return (remote ? remote_ : local_) + rel; };
  // Decides one file present on both sides. Both names come from the lists handed to plan(), so
  // at() finds them; the lookup must trim exactly as the index did.
  rules.pair = [&](const std::string& localRel, const std::string& remoteRel) -> int32_t {
    // The force modes turn the copies their way once the plan is made.
    const PairVerdict v = unforcedPair(localFileNames.at(ftpSyncTrim(localRel))->entry,
                                       remoteFileNames.at(ftpSyncTrim(remoteRel))->entry, base_->SYNCDATE, mode);
    if (v.conflict) w_.logError(local_ + localRel, "Konflikt: Datei auf beiden Seiten verschieden");
    return v.direction;
  };
  rules.entryDone = [&] {
    // The bar moves once in 100 entries, while an abort is noticed after each one.
    if (++counter % 100 == 0) w_.progress(counter, total);
    checkAbort();
  };
  vLocalDelete->RULE = vRemoteDelete->RULE = vUploads->RULE = vDownloads->RULE = 0;
  syncengine::plan({namesOf(localFiles), namesOf(localFolders)}, {namesOf(remoteFiles), namesOf(remoteFolders)},
                   indexSnapshot(*snapFiles_), indexSnapshot(*snapFolders_), rules, plan_);
}

// Returns false when there is nothing to carry out, which run() counts as success. A refusal by
// the user is an abort instead and makes the run end false.
bool FtpSyncRun::taskConfirm() {
  w_.showTask(4);
  checkAbort();
  w_.progress(0, 1);
  // The order must match the member names given to the confirmation window below, since both
  // arrays are walked by the same index.
  const Ref<cls_Collection> lists[] = {vLocalDelete, vRemoteDelete, vLocalDeltree, vRemoteDeltree,
                                       vLocalMake,   vRemoteMake,   vUploads,      vDownloads};
  int32_t total = 0;
  for (const auto& l : lists) total += l->count();
  if (total == 0) {
    w_.showTask(6);
    w_.progress(1, 1);
    // Pairs left alone are still differences: they are reported, not called synchronous.
    if (!w_.errorRows().empty())
      closingMessage();
    else
      filesync::message("DONE",
                     "Der FTP-Server und der lokale Ordner sind bereits synchron. Es sind keine Ma\xDFnahmen "
                     "notwendig.",
                     "Fertig");
    return false;
  }
  syncengine::sortFolderLists(plan_);
  if (opt_->SHOWCHANGES) {
    // Remembered because the window gets the collections themselves and can take entries out of
    // them.
    const std::vector<std::string> planned = vUploads->items();
    const ObjectRef confirm = mdl_Dialog::hDialog("frm_InternetFTPConfirm");
    if (!confirm) raise(err::ObjectNotSet);
    const char* names[] = {"vLocalDelete", "vRemoteDelete", "vLocalDeltree", "vRemoteDeltree",
                           "vLocalMake",   "vRemoteMake",   "vUploads",      "vDownloads"};
    for (size_t i = 0; i < 8; ++i) dispatch::set(confirm, names[i], lists[i]);
    dispatch::invoke(confirm, "SHOW", int32_t{1});
    if (!dispatch::get(confirm, "OK").toBool()) throw FtpSyncAborted{};
    // A deselected upload stays out of the new snapshot. Recorded there, the file would be known
    // but absent on the server, and the next run would read that as a deletion and remove the
    // local file.
    for (const std::string& name : planned)
      if (!vUploads->contains(name)) keepOut_.insert(name);
  }
  return true;
}

// The server's folder as a side of the synchronisation: a connection that went down is restored
// before each operation (the result is not looked at: the operation then fails on its own).
class FtpFolderSide : public syncengine::Side {
 public:
  explicit FtpFolderSide(cls_InternetFTP& ftp) : ftp_(ftp) {}
  void prepare() override {
    if (!ftp_.CONTROL()->CONNECTED()) ftp_.RECONNECT();
  }
  bool deleteFile(const std::string& path) override { return ftp_.DELETE(path, false); }
  bool removeFolder(const std::string& path) override { return ftp_.REMOVEDIR(path, false); }
  // Creating a folder that exists already fails on many servers, so an existing folder counts as
  // success too.
  bool makeFolder(const std::string& path) override { return ftp_.MAKEDIR(path, false) || ftp_.ISPATH(path); }

 private:
  cls_InternetFTP& ftp_;
};

void FtpSyncRun::transfers() {
  // Leaves before a queue is created when there is nothing to transfer.
  if (vUploads->count() == 0 && vDownloads->count() == 0) return;
  struct Planned {
    bool upload;
    std::string name;
  };
  // Leads from a job's ID back to the planned file, so a failed job can be reported by name and
  // direction.
  std::map<int32_t, Planned> jobs;
  auto queue = ftp_.QUEUES()->CREATE();
  for (const std::string& name : vUploads->items()) {
    jobs[queue->UPLOAD(local_ + name, remote_ + name)] = {true, name};
    checkAbort();
  }
  for (const std::string& name : vDownloads->items()) {
    // Source first, target second, so the paths stand the other way round than for an upload.
    jobs[queue->DOWNLOAD(remote_ + name, local_ + name)] = {false, name};
    checkAbort();
  }
  auto& loop = EventLoop::current();
  for (;;) {
    queue->EXECUTE();
    // The jobs advance through events. When none was waiting, a pause of one millisecond keeps the
    // loop from using up the processor.
    if (!loop.yield()) loop.waitFor(std::chrono::milliseconds(1));
    checkAbort();
    for (int32_t i = 1; i <= queue->count();) {
      checkAbort();
      auto job = queue->ITEM(Variant(i), true);
      if (!job->ENDED()) {
        ++i;
        continue;
      }
      // Failed jobs count as well, so the bar follows what is finished and not what succeeded.
      w_.progress(++done_, total_);
      if (job->STATUS == ID_InternetFTPJobStat_Failed) {
        auto planned = jobs.find(job->ID);
        if (planned != jobs.end()) {
          const Planned& p = planned->second;
          w_.logError(local_ + p.name, p.upload ? "Datei konnte nicht hochgeladen werden"
                                                 : "Datei konnte nicht heruntergeladen werden");
          // The new snapshot is taken from the local folder, where the file of a failed upload
          // still lies. Without this note it would be recorded as present on both sides.
          if (p.upload) keepOut_.insert(p.name);
        }
      }
      // An ended job leaves the queue, so i stays on the entry that moves up, and an empty queue
      // means that everything has ended.
      queue->REMOVE(Variant(i), true);
      if (ObjectRef console = ftp_.CONSOLE())
        dispatch::invoke(console, "PRINTTEXT", std::to_string(queue->count()) + " jobs left...");
    }
    if (queue->count() == 0) {
      ftp_.QUEUES()->FLUSH();
      break;
    }
  }
}

bool FtpSyncRun::taskExecute() {
  w_.showTask(5);
  checkAbort();
  total_ = plan_.total();
  done_ = 0;
  w_.progress(0, total_);
  // taskRemote closed the connection. Without a new one the run stops here, before anything was
  // changed on either side.
  if (!ftp_.RECONNECT()) {
    filesync::message("ERRMSG",
                   "Die Verbindung zum FTP-Server konnte nicht wieder aufgebaut werden! Synchronisation "
                   "fehlgeschlagen!",
                   "");
    return false;
  }
  checkAbort();
  // The confirmation may have changed the order of the folder lists.
  syncengine::sortFolderLists(plan_);
  syncengine::LocalFolderSide local(*tool_);
  FtpFolderSide server(ftp_);
  syncengine::StepHooks hooks;
  hooks.log = [this](const std::string& text) { w_.log(text); };
  // Continues the same count that transfers() uses afterwards, measured against the plan's total.
  hooks.counted = [this] { w_.progress(++done_, total_); };
  hooks.failed = [this](const std::string& path, const std::string& message, bool) { w_.logError(path, message); };
  hooks.checkAbort = [this] { checkAbort(); };
  hooks.logLocalMake = false;
  hooks.localMakePreparesRemote = true;
  // Runs before the transfers, so that folders newly made on either side are there when files are
  // copied into them.
  syncengine::carryOutChanges(plan_, local, server, hooks);
  transfers();
  // Fills the bar even if fewer steps were counted than planned.
  w_.progress(total_, total_);
  return true;
}

// Lists the local folder afresh once the changes are done, because downloads and deletions have
// altered it since taskList. The two sides should now agree, so the local listing, less the names
// in keepOut_, serves as the record for both.
void FtpSyncRun::taskSnapshot() {
  w_.showTask(6);
  w_.progress(1, 5);
  Ref<cls_Collection> files = tool_->CONTENT(local_ + "*.*", false, true, true, process_);
  w_.progress(2, 5);
  // Skipped when the file listing was broken off; the test below then ends the run with the old
  // snapshot intact.
  Ref<cls_Collection> folders = files ? tool_->CONTENT(local_ + "*.*", true, true, true, process_) : nullptr;
  w_.progress(3, 5);
  if (!files || !folders) throw FtpSyncAborted{};
  checkAbort();
  // Built aside: the caller's snapshot changes only once the whole new one is there.
  auto newFiles = make<cls_InternetFTPFiles>();
  auto newFolders = make<cls_InternetFTPFiles>();
  const size_t cut = local_.size() - 1;
  int32_t i = 0;
  for (const std::string& path : files->items()) {
    ftp_.DOPROGRESS(nullptr, "Erstelle Datei-Listing", ++i, files->count(), ID_InternetFTPIndicator_List);
    const std::string rel = path.size() > cut ? path.substr(cut) : std::string("\\");
    // rel starts with "\" and keepOut_ holds names without it. Since rel is at least "\",
    // substr(1) is valid.
    if (!keepOut_.count(rel.substr(1))) {
      auto e = newFiles->CREATE();
      e->ATTRIBUTES = ID_InternetFTPAtt_Normal;
      e->SIZE = tool_->SIZE(path);
      e->DATETIME = tool_->DATETIME(path, true);
      e->letFILENAME(rel);
    }
    checkAbort();
  }
  w_.progress(4, 5);
  i = 0;
  for (const std::string& path : folders->items()) {
    ftp_.DOPROGRESS(nullptr, "Erstelle Ordner-Listing", ++i, folders->count(), ID_InternetFTPIndicator_List);
    auto e = newFolders->CREATE();
    e->ATTRIBUTES = ID_InternetFTPAtt_Directory;
    e->SIZE = 0;
    e->DATETIME = clock::now();
    e->letFILENAME(path.size() > cut ? path.substr(cut) : std::string("\\"));
    checkAbort();
  }
  base_->FILES()->DATA()->COPY(newFiles);
  base_->FOLDERS()->DATA()->COPY(newFolders);
  // The next run calls a file changed when its date is later than this. It is set only here, so a
  // run that stops earlier keeps the old date together with the old lists.
  base_->SYNCDATE = clock::now();
  w_.progress(5, 5);
  closingMessage();
}

void FtpSyncRun::closingMessage() { filesync::closingReport(w_.errorRows()); }

// Each task can end the run, and the snapshot comes last so that a run cut short leaves the
// previous one in force. When there is nothing to do, the result is true although snapshot and
// date are not renewed.
bool FtpSyncRun::run() {
  if (!taskList()) return false;
  if (!taskRemote()) return false;
  taskCompare();
  if (!taskConfirm()) return true;  // nothing to do: the folders are already equal
  if (!taskExecute()) return false;
  taskSnapshot();
  return true;
}

}  // namespace

bool work(cls_InternetFTP& ftp, const ObjectRef& window, const std::string& localPath, const std::string& remotePath,
          const Ref<cls_InternetFTPSyncBase>& base, const Ref<cls_InternetFTPSyncOpt>& options,
          const Ref<cls_Process>& process) {
  // The progress and error rows go through the window, so a run without one is refused at once.
  if (!window) raise(err::ObjectNotSet);
  FtpSyncRun run(ftp, window, localPath, remotePath, base, options, process);
  try {
    return run.run();
  } catch (const FtpSyncAborted&) {
    return false;
  } catch (const Error& e) {
    // The window's paint handler could not report it: the failure is shown, the run ends False
    // and the snapshot is left as it was.
    try {
      filesync::message("ERRMSG", e.description(), "");
    } catch (const Error&) {
    }
    return false;
  }
}

}  // namespace ftpsync
}  // namespace zrv::stavik
