// The working half of the folder synchronisation; see FileSync.h.
#include "classlib/system/FileSync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "classlib/app/cls_Process.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/SyncEngine.h"
#include "classlib/system/cls_FileSyncBase.h"
#include "classlib/system/cls_FileSyncOpt.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::stavik::filesync {

namespace {

// The window's abort request (or the caller's progress object's) ends the run at the next check.
struct SyncAborted {};

// Split after the escape because a hex escape takes all hex digits that follow it, and the b and e
// of the next letters would be drawn into it.
const char kSkipped[] = "\xDC" "bersprungen";

using NoCaseSet = std::unordered_set<std::string, NoCaseHash, NoCaseEqual>;
using NoCaseTimes = std::unordered_map<std::string, int64_t, NoCaseHash, NoCaseEqual>;
using NoCaseNames = std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual>;

// The progress window, reached by member name as the dialog library's window would be; slots are
// looked up once because the per-entry calls (abort check, sub-progress) run thousands of times.
class SyncWindow {
 public:
  // A member the window's class does not list gets slot 0, and call() then goes by name instead.
  explicit SyncWindow(ObjectRef w) : w_(std::move(w)) {
    abort_ = slot("ABORT");
    progress_ = slot("PROGRESS");
  }

  void showTask(int32_t step) { dispatch::invoke(w_, "SHOWTASK", step); }
  void progress(int32_t cur, int32_t max) {
    Variant args[] = {Variant(cur), Variant(max)};
    call(progress_, "PROGRESS", CallKind::Method, args);
  }
  void log(const std::string& text) { dispatch::invoke(w_, "LOG", text); }
  void logError(const std::string& concerns, const std::string& message, const std::string& action) {
    dispatch::invoke(w_, "LOGERROR", concerns, message, action);
  }
  bool abortRequested() { return call(abort_, "ABORT", CallKind::Get, {}).toBool(); }
  // Leaves the run by exception; work() catches it and returns false. Without a process object
  // only the window's own request is looked at, so an abort of the caller's progress object waits
  // for a check that passes it.
  void checkAbort(const Ref<cls_Process>& process = nullptr) {
    if (abortRequested() || (process && process->ABORT())) throw SyncAborted{};
  }

  // The sub-progress bar: made visible once, its range and value set only when they change. The
  // bar is moved in steps of a two-hundredth of the range: the window cannot show finer steps and
  // a call per entry would cost more than the entry's own work.
  void sub(int32_t cur, int32_t max) {
    if (!bar_) {
      bar_ = dispatch::get(w_, "bar_ProgressSub").toObject();
      if (!bar_) raise(err::ObjectNotSet);
      if (!dispatch::get(bar_, "VISIBLE").toBool()) dispatch::let(bar_, "VISIBLE", Variant(true));
      dispatch::let(bar_, "ValueMin", Variant(int32_t{0}));
    }
    // With a max of 1000 the step is 5: after a bar position of 1 the values 2 to 5 are dropped
    // and 6 is shown. With a max below 400 the step is 1, so each change is shown. The end value
    // and any move backwards pass at once, which lets a new count start over on the same range.
    const int32_t step = std::max<int32_t>(1, max / 200);
    if (max != barMax_) {
      dispatch::let(bar_, "ValueMax", Variant(max));
      barMax_ = max;
    } else if (cur != max && cur - barCur_ < step && cur >= barCur_) {
      return;
    }
    dispatch::let(bar_, "ValueCur", Variant(cur));
    barCur_ = cur;
  }

  std::vector<std::array<std::string, 3>> errorRows() { return filesync::errorRows(w_); }

 private:
  int32_t slot(std::string_view name) const {
    const MemberInfo* m = w_->classInfo().member(name);
    return m ? m->dispId : 0;
  }
  Variant call(int32_t id, std::string_view name, CallKind kind, std::span<Variant> args) {
    return id ? dispatch::call(w_, id, kind, args) : dispatch::call(w_, name, kind, args);
  }

  ObjectRef w_;
  ObjectRef bar_;
  int32_t abort_ = 0, progress_ = 0;
  // No real range is -1, so the first call to sub() sets both the range and the value.
  int32_t barMax_ = -1, barCur_ = -1;
};

// ---- listing ----

struct DirCloser {
  // Closing the stream also closes the descriptor it was opened from, so a folder that was opened
  // as a stream needs no close of its own.
  void operator()(DIR* d) const { ::closedir(d); }
};

struct PendingFolder {
  // Open and owned by the stack entry. Whoever takes the entry off must close it or hand it to
  // listOneFolder, which takes it over.
  int fd;
  std::string rel;  // "\" or "\Sub\"
};

// One folder: its entries into the tree, its sub-folders (opened, never through a link) onto the
// stack in reverse so that they are walked in listing order.
void listOneFolder(PendingFolder folder, Tree& out, std::vector<PendingFolder>& stack) {
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(folder.fd));
  // fdopendir takes the descriptor over only when it succeeds; on failure it still belongs to this
  // function and would leak without the close.
  if (!dir) {
    ::close(folder.fd);
    return;
  }
  const int dirFd = ::dirfd(dir.get());
  // Entries are gathered first and sorted into the tree afterwards, because a clash of names is
  // known only once the whole folder has been read. The host spelling is kept beside the converted
  // name since openat needs the name as it stands on disk.
  struct Seen {
    std::string name;
    std::string host;
    bool folder;
    int64_t time;
  };
  std::vector<Seen> seen;
  while (const dirent* d = ::readdir(dir.get())) {
    const std::string_view host(d->d_name);
    if (host == "." || host == "..") continue;
    struct stat st {};
    bool isLink = d->d_type == DT_LNK;
    bool isFolder = d->d_type == DT_DIR;
    // Some file systems do not report the kind of an entry with its name; it is then asked for
    // without following a link, so that links are still recognised. An entry that has vanished
    // since is left out.
    if (d->d_type == DT_UNKNOWN) {
      if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      isLink = S_ISLNK(st.st_mode);
      isFolder = S_ISDIR(st.st_mode);
    }
    int64_t time = 0;
    if (isLink) {
      // What a link points to decides; a dangling link is listed as a file (its copy fails).
      if (::fstatat(dirFd, d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
        out.linkedFolders.push_back(folder.rel + path::toWindows(host) + "\\");
        continue;
      }
      time = st.st_mtim.tv_sec;
    } else if (!isFolder) {
      // Files need this call for their modification time, kept in whole seconds; folders skip it
      // because their time is not used.
      if (::fstatat(dirFd, d->d_name, &st, 0) != 0) continue;
      time = st.st_mtim.tv_sec;
    }
    seen.push_back({path::toWindows(host), std::string(host), isFolder, time});
  }
  // Names equal but for case: each of them is reported and none is listed.
  std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> counts;
  // Counted without the trailing backslash, so a folder "Foo" and a file "foo" clash too. With
  // "A.txt" and "a.txt" the count is 2 and both go to caseClashes.
  for (const Seen& s : seen) ++counts[s.name];
  std::vector<const Seen*> subFolders;
  for (const Seen& s : seen) {
    const std::string rel = folder.rel + s.name + (s.folder ? "\\" : "");
    if (counts[s.name] > 1) {
      out.caseClashes.push_back(rel);
      continue;
    }
    if (s.folder) {
      out.folders.push_back(rel);
      subFolders.push_back(&s);
    } else {
      out.files.push_back(rel);
      // files and fileTimes run in parallel: the time at an index belongs to the file at that
      // index, so the two must grow together.
      out.fileTimes.push_back(s.time);
    }
  }
  // With sub-folders A and B, B is pushed first and A is popped first, and all below A is walked
  // before B. The opening is relative to dirFd and so must happen while the stream is open.
  // O_NOFOLLOW refuses a folder that has been replaced by a link since it was read.
  for (auto it = subFolders.rbegin(); it != subFolders.rend(); ++it) {
    const int fd = ::openat(dirFd, (*it)->host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) stack.push_back({fd, folder.rel + (*it)->name + "\\"});
  }
}

}  // namespace

// Walks the tree with a stack of open folders instead of recursion. The result is false for an
// empty path, a root that cannot be opened, or a stop; after a stop, out holds what was read so
// far. The root itself may be a link, as it is opened without O_NOFOLLOW.
bool listTree(const std::string& hostRoot, Tree& out, const std::function<bool()>& stop) {
  if (hostRoot.empty()) return false;
  const int root = ::open(hostRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return false;
  std::vector<PendingFolder> stack{{root, "\\"}};
  bool stopped = false;
  while (!stack.empty()) {
    PendingFolder next = std::move(stack.back());
    stack.pop_back();
    // After a stop the loop goes on just to close the descriptors still on the stack; stop is not
    // asked again.
    if (stopped || (stop && stop())) {
      stopped = true;
      ::close(next.fd);
      continue;
    }
    // One folder read: the framework's listings let the message loop run once per folder.
    EventLoop::current().yield();
    listOneFolder(std::move(next), out, stack);
  }
  return !stopped;
}

namespace {

// ---- copying ----

// ---- the run ----

struct SideNames {
  NoCaseNames files;  // relative name -> spelling on this side
  NoCaseNames folders;
  bool made = false;
};

// Holds the state of one synchronisation. run() lists both sides, plans and confirms; carryOut()
// changes the folders; record() lists the first side again and writes the snapshot; report() shows
// the outcome. The order matters, since each step reads what the one before left in the members.
// The tool is held by reference and must outlive the object.
class SyncRun {
 public:
  SyncRun(cls_FileTool& tool, const ObjectRef& window, std::string local, std::string remote,
          Ref<cls_FileSyncBase> base, Ref<cls_FileSyncOpt> options, Ref<cls_Process> process)
      : tool_(tool),
        w_(window),
        local_(std::move(local)),
        remote_(std::move(remote)),
        base_(std::move(base)),
        opt_(std::move(options)),
        process_(std::move(process)) {}

  bool run();

 private:
  // Task 1 and 2 helpers.
  bool listSide(const std::string& folder, Tree& tree);
  void excludeFiles(cls_Collection& list);
  void excludeFolders(cls_Collection& list);
  void blockName(const std::string& rel, const std::string& fullPath, bool clash);
  bool blocked(const std::string& rel) const;
  Ref<cls_Collection> collect(const std::vector<std::string>& names, int32_t done, int32_t total);
  std::string targetName(const std::string& rel, bool remote);

  void carryOut();
  void record();
  void report();

  cls_FileTool& tool_;
  SyncWindow w_;
  std::string local_, remote_;
  Ref<cls_FileSyncBase> base_;
  Ref<cls_FileSyncOpt> opt_;
  Ref<cls_Process> process_;

  // The listings as read, with the entries that exclusions or blocking later take out of the
  // working lists; targetName() relies on these full listings.
  Tree localTree_, remoteTree_;
  // The keys ignore case, so a name in one side's spelling also finds the time on the other side.
  NoCaseTimes localTimes_, remoteTimes_;
  SideNames localNames_, remoteNames_;
  NoCaseSet blockedNames_;  // files and folders ("\X\") that take no part on either side
  Ref<cls_Collection> snapFiles_, snapFolders_;

  // The planner fills these lists, the confirmation window receives them and carryOut() works them
  // off. They must stay declared before plan_, which is initialised from them.
  Ref<cls_Collection> vLocalDelete = make<cls_Collection>(), vLocalDeltree = make<cls_Collection>(),
                      vLocalMake = make<cls_Collection>(), vRemoteDelete = make<cls_Collection>(),
                      vRemoteDeltree = make<cls_Collection>(), vRemoteMake = make<cls_Collection>(),
                      vUploads = make<cls_Collection>(), vDownloads = make<cls_Collection>();
  // The order here is by action, local before remote; the array in run() is ordered by side.
  // Neither may be used as a pattern for the other.
  syncengine::PlanLists plan_{vLocalDelete, vRemoteDelete, vLocalDeltree, vRemoteDeltree,
                              vLocalMake,   vRemoteMake,   vUploads,      vDownloads};

  NoCaseSet keepOldState_;  // relative names whose action did not happen (unchecked or failed)
  // Relative names of files whose copy failed; record() takes them out of the new snapshot.
  NoCaseSet failedCopies_;
  bool copied_ = false;
};

// An abort makes the listing return false rather than throw, so that its open folders get closed;
// the caller's checkAbort then turns it into the exception.
bool SyncRun::listSide(const std::string& folder, Tree& tree) {
  return listTree(path::toHost(folder), tree, [this] { return w_.abortRequested() || (process_ && process_->ABORT()); });
}

void SyncRun::blockName(const std::string& rel, const std::string& fullPath, bool clash) {
  // A linked folder present on both sides is logged once. A clash is reported for each spelling:
  // "A.txt" and "a.txt" are one entry in this set, so the second insert fails, yet both names must
  // appear in the error list.
  if (!blockedNames_.insert(rel).second && !clash) return;
  if (clash) {
    w_.logError(fullPath,
                mdl_Tools::hLocalText("Namen unterscheiden sich nur in Gro\xDF- und Kleinschreibung; nicht abgeglichen",
                           "Names differ only in case; not synchronised"),
                kSkipped);
  } else {
    w_.log(mdl_Tools::hLocalText("Verkn\xFCpfter Ordner wird nicht abgeglichen: ", "Linked folder is not synchronised: ") +
           fullPath);
  }
}

// A name takes no part when it, or one of the folders above it, is blocked.
bool SyncRun::blocked(const std::string& rel) const {
  if (blockedNames_.empty()) return false;
  if (blockedNames_.count(rel)) return true;
  // For "\A\B\c.txt" this tests "\A\" and "\A\B\". The search starts at 1 to pass the leading
  // backslash, and a trailing one ends the loop because the whole name has been tested already.
  for (size_t at = rel.find('\\', 1); at != std::string::npos && at + 1 < rel.size(); at = rel.find('\\', at + 1)) {
    if (blockedNames_.count(rel.substr(0, at + 1))) return true;
  }
  return false;
}

// Turns listed names into a working list without the blocked ones. Files and folders of a side
// share one bar, so done is the count from the earlier call: with 30 files and 10 folders, the
// files run from 1 to 30 of 40 and the folders from 31 to 40. Blocked names count as well, or the
// bar would stop short.
Ref<cls_Collection> SyncRun::collect(const std::vector<std::string>& names, int32_t done, int32_t total) {
  auto list = make<cls_Collection>();
  int32_t i = done;
  for (const std::string& rel : names) {
    ++i;
    if (!blocked(rel)) list->addText(rel);
    w_.sub(i, total);
    w_.checkAbort(process_);
  }
  return list;
}

// The four exclusion steps, each removal filling the gap with the last entry, as the list does.
void SyncRun::excludeFiles(cls_Collection& list) {
  const auto removeWhere = [&list](const auto& pred) {
    // The index moves on only when nothing was removed, because the entry that fills the gap has
    // not been tested yet. From a, b, c the removal of a gives c, b, and position 1 is looked at
    // again. The order of the list is therefore not kept.
    for (int32_t i = 1; i <= list.count();) {
      if (pred(list.items()[static_cast<size_t>(i) - 1]))
        list.REMOVE(i);
      else
        ++i;
    }
  };
  for (const std::string& file : opt_->EXCLUDEFILES()->items()) {
    removeWhere([&](const std::string& e) { return equalsNoCase(e, file); });
  }
  const Ref<cls_Collection> pathes = opt_->EXCLUDEPATHES();
  for (int32_t p = 1; p <= pathes->count(); ++p) {
    // The upper-case form is stored back into the collection and read again for the comparison, so
    // the exclusion matches without regard to case.
    pathes->letITEM(p, upper(pathes->ITEM(p)));
    const std::string folder = pathes->ITEM(p);
    // An equality test, not a prefix test: a file goes only when its path part is the excluded
    // folder itself, and a folder further down needs its own exclusion.
    removeWhere([&](const std::string& e) { return upper(cls_StringURL::path(e)) == folder; });
  }
  for (const std::string& pattern : opt_->EXCLUDEPATTERN()->items()) {
    removeWhere([&](const std::string& e) { return cls_String::match(e, pattern, true); });
  }
  const Ref<cls_Collection> postfixes = opt_->EXCLUDEPOSTFIX();
  for (int32_t p = 1; p <= postfixes->count(); ++p) {
    postfixes->letITEM(p, upper(postfixes->ITEM(p)));
    const std::string postfix = postfixes->ITEM(p);
    removeWhere([&](const std::string& e) { return upper(cls_StringURL::postfix(e)) == postfix; });
  }
}

// Compares whole folder names, so excluding "\A\" leaves "\A\B\" in the list. Files are handled
// apart, in excludeFiles().
void SyncRun::excludeFolders(cls_Collection& list) {
  const Ref<cls_Collection> pathes = opt_->EXCLUDEPATHES();
  for (int32_t p = 1; p <= pathes->count(); ++p) {
    pathes->letITEM(p, upper(pathes->ITEM(p)));
    const std::string folder = pathes->ITEM(p);
    for (int32_t i = 1; i <= list.count();) {
      if (upper(list.items()[static_cast<size_t>(i) - 1]) == folder)
        list.REMOVE(i);
      else
        ++i;
    }
  }
}

// The spelling a copy or deletion uses on the target side: the target's own name when it has
// the entry, else the name under the target's spelling of the nearest folder it has.
std::string SyncRun::targetName(const std::string& rel, bool remote) {
  // Made at the first copy or creation: a run with nothing to do never needs them.
  SideNames& target = remote ? remoteNames_ : localNames_;
  if (!target.made) {
    const Tree& tree = remote ? remoteTree_ : localTree_;
    // Filled from the full listing, not from the working list, so an excluded folder still lends
    // its spelling to what is copied below it.
    for (const std::string& f : tree.files) target.files.emplace(f, f);
    for (const std::string& f : tree.folders) target.folders.emplace(f, f);
    target.made = true;
  }
  if (auto it = target.files.find(rel); it != target.files.end()) return it->second;
  size_t cut = rel.rfind('\\');
  // Climbs from the innermost folder outwards. For "\docs\sub\x.txt" on a side that has just
  // "\Docs\", "\docs\sub\" is not found, "\docs\" is, and the result is "\Docs\sub\x.txt". A
  // folder name ends in a backslash, so it is itself looked up first. The stop at 0 keeps the root
  // out and cut - 1 from wrapping.
  while (cut != std::string::npos && cut > 0) {
    const std::string folder = rel.substr(0, cut + 1);
    if (auto it = target.folders.find(folder); it != target.folders.end()) return it->second + rel.substr(cut + 1);
    cut = rel.rfind('\\', cut - 1);
  }
  return rel;
}

bool SyncRun::run() {
  // ---- task 1: the first folder ----
  w_.showTask(1);
  w_.progress(1, 7);
  // Whether the folder could be made is judged by the ISPATH test that follows, which also accepts
  // a folder that was there before.
  mdl_Global::hFile()->MAKEDIR(local_, false);
  if (!mdl_Global::hFile()->ISPATH(local_)) {
    if (opt_->SHOWERRORS())
      message("ERRMSG",
                  "Der lokale Ordner ('" + local_ +
                      "') existiert nicht. Daher kann der Abgleich NICHT durchgef\xFC" "hrt werden!",
                  "");
    return false;
  }
  w_.checkAbort();
  w_.progress(2, 7);
  tool_.MAKEDIR(remote_, false);
  if (!tool_.ISPATH(remote_)) {
    if (opt_->SHOWERRORS())
      message("ERRMSG",
                  "Der remote Ordner ('" + remote_ +
                      "') existiert nicht und konnte auch nicht erstellt werden. Daher kann der Abgleich NICHT "
                      "durchgef\xFC" "hrt werden!",
                  "");
    return false;
  }
  w_.checkAbort();
  w_.progress(3, 7);
  w_.log("Liste Dateien auf " + local_);
  w_.checkAbort();
  w_.progress(4, 7);
  if (!listSide(local_, localTree_)) w_.checkAbort(process_);
  w_.log("Liste Ordner auf " + local_);
  w_.checkAbort(process_);

  w_.progress(5, 7);
  w_.log("Lege Aufstellung an");
  // Relative names begin with a backslash, so the root gives up its last one: "C:\Data\" and
  // "\Sub\x.txt" join to "C:\Data\Sub\x.txt". Both roots must therefore end in a backslash and may
  // not be empty.
  const std::string localBase = local_.substr(0, local_.size() - 1);
  const std::string remoteBase = remote_.substr(0, remote_.size() - 1);
  // Blocking has to come before collect(), which leaves the blocked names out.
  for (const std::string& rel : localTree_.caseClashes) blockName(rel, localBase + rel, true);
  for (const std::string& rel : localTree_.linkedFolders) blockName(rel, localBase + rel, false);
  const int32_t localTotal = static_cast<int32_t>(localTree_.files.size() + localTree_.folders.size());
  Ref<cls_Collection> localFiles = collect(localTree_.files, 0, localTotal);
  w_.progress(6, 7);
  Ref<cls_Collection> localFolders =
      collect(localTree_.folders, static_cast<int32_t>(localTree_.files.size()), localTotal);
  for (size_t i = 0; i < localTree_.files.size(); ++i) localTimes_.emplace(localTree_.files[i], localTree_.fileTimes[i]);
  w_.progress(7, 7);
  excludeFiles(*localFiles);
  excludeFolders(*localFolders);

  // ---- task 2: the second folder ----
  w_.showTask(2);
  w_.progress(1, 4);
  w_.checkAbort();
  if (!listSide(remote_, remoteTree_)) w_.checkAbort(process_);
  const size_t blockedBefore = blockedNames_.size();
  for (const std::string& rel : remoteTree_.caseClashes) blockName(rel, remoteBase + rel, true);
  for (const std::string& rel : remoteTree_.linkedFolders) blockName(rel, remoteBase + rel, false);
  // The first side's lists were built before these names were known and are filtered again here.
  // The second side's lists are collected below and need no such step.
  if (blockedNames_.size() != blockedBefore) {
    // Names blocked on the second side take no part on the first either.
    for (const Ref<cls_Collection>& list : {localFiles, localFolders}) {
      std::vector<std::string> kept;
      for (const std::string& rel : list->items())
        if (!blocked(rel)) kept.push_back(rel);
      list->assign(std::move(kept));
    }
  }
  const int32_t remoteTotal = static_cast<int32_t>(remoteTree_.files.size() + remoteTree_.folders.size());
  Ref<cls_Collection> remoteFolders = collect(remoteTree_.folders, 0, remoteTotal);
  Ref<cls_Collection> remoteFiles =
      collect(remoteTree_.files, static_cast<int32_t>(remoteTree_.folders.size()), remoteTotal);
  for (size_t i = 0; i < remoteTree_.files.size(); ++i)
    remoteTimes_.emplace(remoteTree_.files[i], remoteTree_.fileTimes[i]);
  excludeFiles(*remoteFiles);
  excludeFolders(*remoteFolders);
  w_.checkAbort();
  w_.progress(3, 4);
  w_.checkAbort();
  // Modes 3 and 5 judge against the master's listing, in a working copy of the snapshot.
  const int32_t mode = opt_->SYNCMODE();
  snapFiles_ = base_->FILES();
  snapFolders_ = base_->FOLDERS();
  if (mode == ID_FileSync_ForceLocal || mode == ID_FileSync_ForceRemote) {
    // ForceRemote takes the first side's listing as the snapshot and ForceLocal the second side's.
    // The copies go into new collections, so the caller's snapshot is not overwritten before
    // record() does it.
    const bool local = mode == ID_FileSync_ForceRemote;
    snapFiles_ = make<cls_Collection>();
    snapFiles_->DATA()->COPY(local ? localFiles : remoteFiles);
    snapFolders_ = make<cls_Collection>();
    snapFolders_->DATA()->COPY(local ? localFolders : remoteFolders);
  }
  w_.checkAbort();
  w_.progress(4, 4);

  // ---- task 3: the changes ----
  w_.showTask(3);
  w_.progress(1, 5);
  syncengine::NameSet snapFiles, snapFolders;
  for (const std::string& rel : snapFiles_->items()) snapFiles.insert(syncengine::trimmed(rel));
  for (const std::string& rel : snapFolders_->items()) snapFolders.insert(syncengine::trimmed(rel));
  syncengine::PlanRules rules;
  rules.mode = opt_->SYNCMODE();
  rules.path = [&](const std::string& rel, bool remote, bool make) {
    // A path to be made uses the target's spelling of the folders above it; other paths use the
    // name as given.
    return (remote ? remoteBase : localBase) + (make ? targetName(rel, remote) : rel);
  };
  rules.pair = [this](const std::string& localRel, const std::string&) -> int32_t {
    // Gives 1 when the first side's file is newer, -1 when the second side's is and 0 when they
    // are equal: times 200 and 150 give 1. One name serves for both lookups, as the maps ignore
    // case. Changes within the same second count as equal.
    const int64_t mine = localTimes_[localRel], theirs = remoteTimes_[localRel];
    return theirs < mine ? 1 : theirs > mine ? -1 : 0;
  };
  rules.passDone = [this](int32_t pass) { w_.progress(pass + 1, 5); };
  rules.entryDone = [this] { w_.checkAbort(); };
  syncengine::plan({localFiles->items(), localFolders->items()}, {remoteFiles->items(), remoteFolders->items()},
                   snapFiles, snapFolders, rules, plan_);

  // ---- task 4: confirming ----
  w_.showTask(4);
  w_.progress(0, 1);
  // The positions carry meaning below: 0 to 2 are the first side, 3 to 5 the second, and these six
  // hold full paths; 6 and 7 are the copies and hold relative names. The array of member names
  // must keep the same order.
  const Ref<cls_Collection> lists[] = {vLocalDelete, vLocalDeltree, vLocalMake, vRemoteDelete,
                                       vRemoteDeltree, vRemoteMake, vUploads, vDownloads};
  int32_t total = 0;
  for (const auto& l : lists) total += l->count();
  // With nothing to do the run counts as a success, but record() is skipped, so the snapshot and
  // its date stay as they were.
  if (total == 0) {
    w_.showTask(6);
    w_.progress(1, 1);
    message("DONE", "Beide Ordner sind bereits synchron. Es sind keine Aktionen notwendig.", "Fertig");
    return true;
  }
  syncengine::sortFolderLists(plan_);
  if (opt_->SHOWCHANGES()) {
    std::vector<std::vector<std::string>> before;
    // Copies of the entries, because the window takes unchecked ones out of the very lists it is
    // given; the comparison afterwards needs both states.
    for (const auto& l : lists) before.push_back(l->items());
    std::string name = "frm_DialogFileSyncConfirm";
    const ObjectRef confirm = mdl_Dialog::hCreateDialog(name);
    if (!confirm) raise(err::ObjectNotSet);
    const char* names[] = {"vLocalDelete", "vLocalDeltree", "vLocalMake", "vRemoteDelete",
                           "vRemoteDeltree", "vRemoteMake", "vUploads", "vDownloads"};
    for (size_t i = 0; i < 8; ++i) dispatch::set(confirm, names[i], lists[i]);
    dispatch::invoke(confirm, "SHOW", int32_t{1});
    // A refusal ends the run before carryOut(), with the snapshot unchanged.
    if (!dispatch::get(confirm, "OK").toBool()) return false;
    // What the user unchecked did not happen: its names keep their old snapshot state.
    for (size_t i = 0; i < 8; ++i) {
      const bool full = i < 6;
      const std::string& cut = (i < 3) ? localBase : remoteBase;
      for (const std::string& entry : before[i]) {
        if (lists[i]->contains(entry)) continue;
        // Full paths are cut back to relative names, as the snapshot holds those: "C:\Data\Old\"
        // less "C:\Data" is "\Old\". Copies are relative already and go in unchanged.
        keepOldState_.insert(full && entry.size() >= cut.size() ? entry.substr(cut.size()) : entry);
      }
    }
  }
  carryOut();
  record();
  // True means the run reached its end; single entries may still have failed, and report() shows
  // those.
  return true;
}

void SyncRun::carryOut() {
  const std::string localBase = local_.substr(0, local_.size() - 1);
  const std::string remoteBase = remote_.substr(0, remote_.size() - 1);
  w_.showTask(5);
  const int32_t total = plan_.total();
  int32_t done = 0;
  w_.progress(done, total);
  // Sorted once more because the confirmation window may have altered the lists since the first
  // sort.
  syncengine::sortFolderLists(plan_);

  syncengine::LocalFolderSide first(tool_), second(tool_);
  syncengine::StepHooks hooks;
  hooks.log = [this](const std::string& text) { w_.log(text); };
  // done is shared with the copy loops below, so the bar runs through all actions in one count up
  // to total.
  hooks.counted = [&] { w_.progress(++done, total); };
  hooks.failed = [&](const std::string& entry, const std::string& message, bool remote) {
    w_.logError(entry, message, kSkipped);
    const std::string& base = remote ? remoteBase : localBase;
    // A failed action is noted by relative name, and record() then keeps its old snapshot state;
    // the run goes on with the next entry.
    if (entry.size() >= base.size()) keepOldState_.insert(entry.substr(base.size()));
  };
  // An abort in this stage skips record(): changes made so far remain on disk while the snapshot
  // still shows the earlier state.
  hooks.checkAbort = [this] { w_.checkAbort(); };
  // Must come before the copies, which may need folders that are made here.
  syncengine::carryOutChanges(plan_, first, second, hooks);
  // The copies run to their end; an abort request takes effect after them.
  copied_ = true;
  const std::string copyFailed = mdl_Tools::hLocalText("Datei konnte nicht kopiert werden", "File could not be copied");
  for (const std::string& r : vUploads->items()) {
    ++done;
    w_.progress(done, total);
    w_.log("Kopiere Datei nach Ordner 2: " + r);
    // The source is read under its own name and the target written under the spelling that side
    // already uses, so no second file differing only in case appears there. A failure is listed
    // and the loop goes on.
    if (!cls_FileTool::copyFile(localBase + r, remoteBase + targetName(r, true))) {
      w_.logError(localBase + r, copyFailed, kSkipped);
      failedCopies_.insert(r);
    }
  }
  for (const std::string& r : vDownloads->items()) {
    ++done;
    w_.progress(done, total);
    w_.log("Kopiere Datei nach Ordner 1: " + r);
    if (!cls_FileTool::copyFile(remoteBase + r, localBase + targetName(r, false))) {
      w_.logError(remoteBase + r, copyFailed, kSkipped);
      failedCopies_.insert(r);
    }
  }
  w_.progress(total, total);
}

// Takes the new snapshot from a fresh listing of the first side instead of from the plan, so it
// shows what is really there after the changes. The corrections for failed and unchecked entries
// follow, and the caller's object is written last.
void SyncRun::record() {
  w_.showTask(6);
  w_.progress(1, 5);
  Tree now;
  if (!listSide(local_, now)) w_.checkAbort(process_);
  w_.progress(2, 5);
  w_.progress(3, 5);
  w_.checkAbort();
  // The new snapshot is built aside and written to the caller's only when the run went through.
  auto files = make<cls_Collection>();
  auto folders = make<cls_Collection>();
  const int32_t n = static_cast<int32_t>(now.files.size());
  const int32_t m = static_cast<int32_t>(now.folders.size());
  // Of names equal but for case within one folder, the listing kept none; the snapshot keeps
  // them as they are, one entry per name.
  for (const std::string& rel : now.caseClashes) (rel.back() == '\\' ? folders : files)->addText(rel);
  int32_t i = 0;
  for (const std::string& rel : now.files) {
    files->addText(rel);
    w_.sub(++i, n + m);
    w_.checkAbort();
  }
  w_.progress(4, 5);
  for (const std::string& rel : now.folders) {
    folders->addText(rel);
    w_.sub(++i, n + m);
    w_.checkAbort();
  }
  // After a failed upload the file is still in the first side's listing; left in, the snapshot
  // would record it as synchronised.
  for (const std::string& rel : failedCopies_) files->REMOVECNT(rel);
  for (const std::string& rel : keepOldState_) {
    const bool folder = !rel.empty() && rel.back() == '\\';
    const Ref<cls_Collection>& list = folder ? folders : files;
    // Restores the state before the run. A name the old snapshot had is put back if the listing
    // lacks it; a name it lacked is taken out. If making "\New\" on the second side was unchecked,
    // the listing has it but the old snapshot does not, so it is removed and stays unrecorded.
    const bool before = (folder ? snapFolders_ : snapFiles_)->contains(rel);
    if (before && !list->contains(rel))
      list->addText(rel);
    else if (!before)
      list->REMOVECNT(rel);
  }
  // The last point at which an abort leaves the old snapshot whole; no check stands between the
  // writes below, so files, folders and date change together.
  w_.checkAbort();
  base_->FILES()->assign(files->items());
  base_->FOLDERS()->assign(folders->items());
  base_->letSYNCDATE(clock::now());
  w_.progress(5, 5);
  report();
}

void SyncRun::report() { closingReport(w_.errorRows()); }

}  // namespace

bool work(cls_FileTool& tool, const ObjectRef& window, const std::string& localPath, const std::string& remotePath,
          const Ref<cls_FileSyncBase>& base, const Ref<cls_FileSyncOpt>& options, const Ref<cls_Process>& process) {
  // Stands before the run object is built, whose window wrapper asks the window for its class at
  // once. It is also outside the try block, so this error reaches the caller instead of becoming
  // false.
  if (!window) raise(err::ObjectNotSet);
  SyncRun run(tool, window, localPath, remotePath, base, options, process);
  try {
    return run.run();
  } catch (const SyncAborted&) {
    return false;
  } catch (const Error& e) {
    // A failure of a listing, a window or a message ends the run without touching the snapshot;
    // it is shown, as the window's paint handler could not report it.
    try {
      // The dialog can fail as well; that second error is dropped so that the caller still gets
      // its false.
      message("ERRMSG", e.description(), "");
    } catch (const Error&) {
    }
    return false;
  }
}

// Reads the error list back from the window's own list control, so the closing report shows just
// what the window shows. Positions count from 1, and a row is its text followed by its sub-items 1
// and 2.
std::vector<std::array<std::string, 3>> errorRows(const ObjectRef& window) {
  std::vector<std::array<std::string, 3>> rows;
  const ObjectRef items = dispatch::get(dispatch::get(window, "lst_Errors").toObject(), "ListItems").toObject();
  const int32_t n = dispatch::get(items, "count").toLong();
  for (int32_t i = 1; i <= n; ++i) {
    Variant index[] = {Variant(i)};
    const ObjectRef row = dispatch::call(items, "", CallKind::Get, index).toObject();
    Variant one[] = {Variant(int32_t{1})};
    Variant two[] = {Variant(int32_t{2})};
    rows.push_back({dispatch::get(row, "TEXT").toString(),
                    dispatch::call(row, "SubItems", CallKind::Method, one).toString(),
                    dispatch::call(row, "SubItems", CallKind::Method, two).toString()});
  }
  return rows;
}

// The member name picks the kind of dialog, such as DONE, ERRMSG or TEXT; the text is passed
// before the title.
void message(const char* member, const std::string& text, const std::string& title) {
  Variant args[] = {Variant(text), Variant(title)};
  dispatch::call(Services::get("DIALOG"), member, CallKind::Method, args);
}

// No rows give a single success message. Otherwise two dialogs follow each other: first the number
// of errors, then the list with one line per row, its three columns joined by blanks.
void closingReport(const std::vector<std::array<std::string, 3>>& rows) {
  if (rows.empty()) {
    message("DONE", "Synchronisation fehlerfrei abgeschlossen", "");
    return;
  }
  message("ERRMSG",
          "Synchronisation teilweise abgeschlossen. Insgesamt sind " + std::to_string(rows.size()) +
              " Fehler aufgetreten!",
          "");
  std::string text = "Die folgenden Fehler sind aufgetreten:\r\n\r\n";
  for (const auto& row : rows) text += row[0] + " " + row[1] + " " + row[2] + "\r\n";
  message("TEXT", text, "Fehlerliste:");
}

}  // namespace zrv::stavik::filesync
