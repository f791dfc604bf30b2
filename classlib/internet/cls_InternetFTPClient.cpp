// The FTP client object and its file and folder operations; see cls_InternetFTP.h.
#include <chrono>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_Time.h"
#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/internet/FtpListing.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/internet/cls_InternetFTPSyncBase.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"

namespace zrv::stavik {

// Exposes an FTP client class to the class library and carries out its file and folder operations.
// Short commands such as delete, make, remove, rename and change mode are sent one at a time
// through the CONTROL object, each waiting for its reply code. Listings and file transfers become
// jobs in queues instead, and the calling method loops, executing the queue and running the event
// loop, until its jobs have ended. CONNECT has to come first, because it also stores the login
// that RECONNECT uses. GLOBALABORT is the shared stop flag: the longer loops test it between steps
// and give up early, mostly with null or false.
ZRV_CLASS(cls_InternetFTP, kLibrary, ClassKind::Creatable, "") {
  using C = cls_InternetFTP;
  c.field("PASSIVE", &C::PASSIVE);
  c.field("PASSIVESOCKET", &C::PASSIVESOCKET);
  c.field("JOBIDCOUNTER", &C::JOBIDCOUNTER);
  c.field("SOCKETIDCOUNTER", &C::SOCKETIDCOUNTER);
  // These members are registered through getter and setter pairs because their getters build the
  // object on first read; a plain field would hand out null until something else had created it.
  c.propSet("SOCKETS", &C::SOCKETS, &C::setSOCKETS);
  c.propSet("FAILED", &C::FAILED, &C::setFAILED);
  c.propSet("QUEUES", &C::QUEUES, &C::setQUEUES);
  c.propSet("DONE", &C::DONE, &C::setDONE);
  c.propSet("CONTROL", &C::CONTROL, &C::setCONTROL);
  c.field("PASSIVEDATA", &C::PASSIVEDATA);
  c.field("SOCKETMAX", &C::SOCKETMAX);
  c.field("TIMEOUT", &C::TIMEOUT);
  c.field("GLOBALABORT", &C::GLOBALABORT);
  // An omitted pRemotePort becomes 21, the standard FTP control port.
  c.method("CONNECT", &C::CONNECT, {"pRemoteHost", "pUserName", "pPassword", opt("pRemotePort", 21)});
  c.method("DISCONNECT", &C::DISCONNECT);
  c.method("QUIT", &C::QUIT);
  c.method("EXECUTE", &C::EXECUTE);
  c.method("CONSOLE", &C::CONSOLE);
  c.method("CONTENTSERIAL", &C::CONTENTSERIAL,
           {"pSearchPattern", opt("pDirectories", false), opt("pCascade", false), opt("pIncludeFullPathes", true),
            opt("pProcess")});
  c.method("CONTENT", &C::CONTENT,
           {"pSearchPattern", opt("pDirectories", false), opt("pCascade", false), opt("pIncludeFullPathes", true),
            opt("pProcess")});
  c.method("DELETELIST", &C::DELETELIST, {"pKillList", opt("pProcess")});
  c.method("DELETE", &C::DELETE, {"pFile", opt("pRaiseErrors", true)});
  c.method("MAKEDIRLIST", &C::MAKEDIRLIST, {"pMakeList", opt("pProcess")});
  c.method("MAKEDIR", &C::MAKEDIR, {"pPath", opt("pRaiseErrors", true)});
  c.method("REMOVEDIRLIST", &C::REMOVEDIRLIST, {"pRemoveList", opt("pProcess")});
  c.method("REMOVEDIR", &C::REMOVEDIR, {"pPath", opt("pRaiseErrors", true)});
  c.method("DELTREE", &C::DELTREE, {"pPath", opt("pRaiseErrors", true), opt("pProcess")});
  c.method("UPLOAD", &C::UPLOAD, {"pLocalFile", "pRemoteFile", opt("pRaiseErrors", true), opt("pProcess")});
  c.method("DOWNLOAD", &C::DOWNLOAD, {"pRemoteFile", "pLocalFile", opt("pRaiseErrors", true), opt("pProcess")});
  c.method("EXISTS", &C::EXISTS, {"pFile"});
  c.method("ISPATH", &C::ISPATH, {"pPath"});
  c.method("UPLOADTREE", &C::UPLOADTREE, {"pLocalPath", "pRemotePath", opt("pRaiseErrors", true), opt("pProcess")});
  c.method("DOACTION", &C::DOACTION, {"pJob", "pAction", opt("pFile", ""), opt("pIndicator", 6)});
  c.method("DOPROGRESS", &C::DOPROGRESS, {"pJob", "pText", "pCurrent", "pMax", opt("pIndicator", 0)});
  c.method("DOINCOME", &C::DOINCOME, {"pJob", "pMessage"});
  c.method("DOOUTGOING", &C::DOOUTGOING, {"pJob", "pMessage"});
  c.method("DOERROR", &C::DOERROR, {"pJob", "pMessage", "rErrorHandling"});
  c.method("CONTENTFULL", &C::CONTENTFULL,
           {"pFolders", "pFiles", "pSearchPattern", opt("pCascade", false), opt("pIncludeFullPathes", true),
            opt("pProcess")});
  c.method("RECONNECT", &C::RECONNECT);
  c.propSet("ASYNC", &C::ASYNC, &C::setASYNC);
  c.method("RENAME", &C::RENAME, {"pOldName", "pNewName", opt("pRaiseErrors", true), opt("pCheckExistances", true)});
  c.method("GETMODE", &C::GETMODE, {"pFile", opt("pRaiseErrors", true), opt("pCheckExistance", true)});
  c.method("CHMODE", &C::CHMODE, {"pFile", "pMode", opt("pRaiseErrors", true), opt("pCheckExistance", true)});
  c.method("SYNC", &C::SYNC, {"pLocalPath", "pRemotePath", "pSyncBase", "pSyncOptions", opt("pProcess")});
  c.event("ACTION", &C::ACTION, {"pJob", "pAction", "pFile", "pIndicator"});
  c.event("PROGRESS", &C::PROGRESS, {"pJob", "pText", "pCurrent", "pMax", "pIndicator"});
  c.event("INCOMING", &C::INCOMING, {"pJob", "pMessage"});
  c.event("OUTGOING", &C::OUTGOING, {"pJob", "pMessage"});
  // The last argument is in-out: DOERROR fills it before raising the event and hands the handler's
  // value back to its caller.
  c.event("ERRORMSG", &C::ERRORMSG, {"pJob", "pMessage", "rErrorHandling"});
  c.event("ASYSNCDONE", &C::ASYSNCDONE, {"pAsyncJob"});
}

namespace {

// One round of a wait loop: what is due runs at once; with nothing due the thread blocks briefly
// in the loop instead of spinning a core.
void ftpRound() {
  auto& loop = EventLoop::current();
  // The wait is capped at one millisecond so that a caller's loop soon gets to look at its job
  // states and the abort flag again, even when no event arrives.
  if (!loop.yield()) loop.waitFor(std::chrono::milliseconds(1));
}

// Returns false whenever it returns at all, so a caller can write "return ftpFail(...)" for both
// error styles: with raiseErrors set, error 4000 leaves the caller as an exception, otherwise the
// caller just reports false.
bool ftpFail(bool raiseErrors, const char* source, const std::string& text) {
  if (raiseErrors) raise(4000, source, text);
  return false;
}

// Prepares names for a comparison that ignores case and outer spaces. Tabs and other white space
// are kept.
std::string ftpUpperTrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return upper(s);
}

// A trailing backslash is how callers mark a name as a folder; EXISTS, RENAME, GETMODE and CHMODE
// choose their branch by it. An empty name counts as a file.
bool ftpEndsWithBackslash(const std::string& s) { return !s.empty() && s.back() == '\\'; }

// The server folder of a local folder part, always from the root: "\pub\" and "pub\" give "/pub".
std::string ftpCwdTarget(const std::string& folderPart) {
  std::string p = ftp::makeRemotePath("\\" + folderPart);
  // The leading slash makes the CWD independent of the folder the server is currently in, which
  // ISPATH changes. An empty path becomes "/", the root.
  if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
  return p;
}

// Cuts every name to its text from position `from` on (1-based; the characters before it go).
void ftpCutNames(const Ref<cls_InternetFTPFiles>& list, size_t from) {
  // Position 0 or 1 means there is nothing in front to cut, so the names stay as they are.
  if (!list || from <= 1) return;
  for (int32_t i = 1; i <= list->count(); ++i) {
    auto e = list->ITEM(Variant(i), true);
    const std::string name = e->FILENAME();
    // With from = 5, "\pub\a.txt" loses its first four characters and becomes "\a.txt". The size
    // test keeps substr from throwing on a name shorter than the cut; such a name becomes empty.
    e->letFILENAME(name.size() >= from ? name.substr(from - 1) : std::string());
  }
}

}  // namespace

cls_InternetFTP::cls_InternetFTP() = default;

cls_InternetFTP::~cls_InternetFTP() {
  try {
    // Tests the member instead of calling CONTROL(), which would build a new control object for a
    // client that is just being destroyed. Errors from closing are swallowed because an exception
    // must not leave a destructor.
    if (control_) {
      control_->DISCONNECT();
      control_->QUIT();
    }
  } catch (const Error&) {
  }
  // Someone else may still hold the socket list after the client is gone, so its link back to the
  // client is cleared here.
  if (sockets_) sockets_->setPARENT(nullptr);
}

// The parts made on first read, each knowing the client as its PARENT.
template <class T>
const Ref<T>& cls_InternetFTP::madeWithParent(Ref<T>& pSlot) {
  if (!pSlot) {
    pSlot = make<T>();
    pSlot->setPARENT(selfAs<cls_InternetFTP>());
  }
  return pSlot;
}

Ref<cls_InternetFTPSockets> cls_InternetFTP::SOCKETS() { return madeWithParent(sockets_); }

Ref<cls_InternetFTPQueues> cls_InternetFTP::QUEUES() { return madeWithParent(queues_); }

Ref<cls_InternetFTPQueues> cls_InternetFTP::FAILED() { return madeWithParent(failed_); }

Ref<cls_InternetFTPQueues> cls_InternetFTP::DONE() { return madeWithParent(done_); }

// Built on first read like the other parts, but linked back through setFTP instead of setPARENT,
// so the shared template does not fit.
Ref<cls_InternetFTPControl> cls_InternetFTP::CONTROL() {
  if (!control_) {
    control_ = make<cls_InternetFTPControl>();
    control_->setFTP(selfAs<cls_InternetFTP>());
  }
  return control_;
}

Ref<cls_InternetFTPAsync> cls_InternetFTP::ASYNC() { return madeWithParent(async_); }

// CONTENTFULL reads the two exclusion members directly and not through these getters, so a
// collection that was never asked for stays null there and excludes nothing.
Ref<cls_Collection> cls_InternetFTP::vExcludePathes() {
  if (!excludePathes_) excludePathes_ = make<cls_Collection>();
  return excludePathes_;
}

Ref<cls_Collection> cls_InternetFTP::vExcludeFiles() {
  if (!excludeFiles_) excludeFiles_ = make<cls_Collection>();
  return excludeFiles_;
}

// ---- connecting -----------------------------------------------------------------------------------

bool cls_InternetFTP::CONNECT(const std::string& pRemoteHost, const std::string& pUserName,
                              const std::string& pPassword, int32_t pRemotePort) {
  // The login is kept before the attempt is made, so RECONNECT can try again with it even if this
  // first connection fails.
  userName_ = pUserName;
  remoteHost_ = pRemoteHost;
  password_ = pPassword;
  remotePort_ = pRemotePort;
  // The timeout is copied at this moment. A later change of TIMEOUT on the client reaches the
  // control object with the next CONNECT; RECONNECT does not copy it again.
  CONTROL()->TIMEOUT = TIMEOUT;
  return CONTROL()->CONNECT(pRemoteHost, pUserName, pPassword, pRemotePort);
}

void cls_InternetFTP::DISCONNECT() { CONTROL()->DISCONNECT(); }
void cls_InternetFTP::QUIT() { CONTROL()->QUIT(); }
void cls_InternetFTP::EXECUTE() { QUEUES()->EXECUTE(); }
ObjectRef cls_InternetFTP::CONSOLE() { return CONTROL()->CONSOLE(); }

// Returns true at once if the connection is still up, otherwise tries the stored login up to three
// times. An attempt that returns false leads to the next one, while a raised Error ends the whole
// method with false, without using up the remaining attempts.
bool cls_InternetFTP::RECONNECT() {
  try {
    if (CONTROL()->CONNECTED()) return true;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      if (CONTROL()->CONNECT(remoteHost_, userName_, password_, remotePort_)) return true;
      // The pause and the QUIT belong between attempts, so three failed attempts contain two
      // pauses and the method returns straight after the last one.
      if (attempt < 3) {
        mdl_Global::hTime()->WAIT(2, true);
        CONTROL()->QUIT();
      }
    }
  } catch (const Error&) {
    // A connection that failed with an error is not up, whatever step raised it.
  }
  return false;
}

// ---- events ---------------------------------------------------------------------------------------

void cls_InternetFTP::DOACTION(const Ref<cls_InternetFTPJob>& pJob, const std::string& pAction,
                               const std::string& pFile, int32_t pIndicator) {
  // The flag and the window reference must both be set before the log line is sent. The ACTION
  // event is raised in either case.
  if (vSyncWindowOpen && vSyncWindow) dispatch::invoke(vSyncWindow, "LOG", pAction + " " + pFile);
  ACTION.raise(pJob, pAction, pFile, pIndicator);
}

void cls_InternetFTP::DOPROGRESS(const Ref<cls_InternetFTPJob>& pJob, const std::string& pText, int32_t pCurrent,
                                 int32_t pMax, int32_t pIndicator) {
  if (vSyncWindowOpen && vSyncWindow) {
    // The window's sub-progress bar; only what changed is set.
    if (ObjectRef bar = dispatch::get(vSyncWindow, "bar_ProgressSub").toObject()) {
      if (!dispatch::get(bar, "VISIBLE").toBool()) dispatch::let(bar, "VISIBLE", Variant(true));
      if (dispatch::get(bar, "ValueMin").toLong() != 0) dispatch::let(bar, "ValueMin", Variant(int32_t{0}));
      if (dispatch::get(bar, "ValueMax").toLong() != pMax) dispatch::let(bar, "ValueMax", Variant(pMax));
      if (dispatch::get(bar, "ValueCur").toLong() != pCurrent) dispatch::let(bar, "ValueCur", Variant(pCurrent));
    }
    // Gives pending events up to three turns so that the window can redraw during a transfer.
    // Event handlers can therefore run inside this call, before PROGRESS is raised.
    for (int i = 0; i < 3; ++i) EventLoop::current().yield();
  }
  PROGRESS.raise(pJob, pText, pCurrent, pMax, pIndicator);
}

void cls_InternetFTP::DOINCOME(const Ref<cls_InternetFTPJob>& pJob, const std::string& pMessage) {
  INCOMING.raise(pJob, pMessage);
}

void cls_InternetFTP::DOOUTGOING(const Ref<cls_InternetFTPJob>& pJob, const std::string& pMessage) {
  OUTGOING.raise(pJob, pMessage);
}

void cls_InternetFTP::DOERROR(const Ref<cls_InternetFTPJob>& pJob, const std::string& pMessage,
                              int32_t& rErrorHandling) {
  // Skip is the answer when no handler changes it. Whatever value the caller passed in is
  // overwritten before the event.
  rErrorHandling = ID_InternetFTPError_Skip;
  ERRORMSG.raise(pJob, pMessage, rErrorHandling);
}

// ---- commands on the main connection --------------------------------------------------------------

bool cls_InternetFTP::commandStep(const std::string& command, int32_t code) {
  // Sends one command and waits for the given reply code. If sending fails, the wait is not
  // started, and any failure of the two steps gives false.
  auto control = CONTROL();
  return control->SENDCOMMAND(command, true) && control->WAITFORRESPONSE(code, true);
}

namespace {

// Runs `step` on every item of a list and removes the items it carried out, the rest keeping their
// order, so the list is left holding exactly the failures; the count carried out.
template <class Step>
int32_t removeCarriedOut(cls_Collection& list, Step step) {
  int32_t done = 0;
  // The index moves on only past a failure, because after a removal the next item slides into
  // position i. With a, b, c where b fails: a is removed, b stays at 1, c is found at 2 and
  // removed, the result is 2 and the list holds b.
  for (int32_t i = 1; i <= list.count();) {
    if (step(list.ITEM(i))) {
      list.REMOVEKEEPORDER(i);
      ++done;
    } else {
      ++i;
    }
  }
  return done;
}

}  // namespace

// The test is made by changing into the folder, so a positive answer also moves the server's
// current folder. Code that sends bare names afterwards, as RENAME and CHMODE do, has to send its
// own CWD first.
bool cls_InternetFTP::ISPATH(const std::string& pPath) {
  return commandStep("CWD " + ftp::makeRemoteRootPath(pPath), 250);
}

// Works on the caller's own list: deleted files are taken out, so what is left afterwards are the
// files that could not be deleted. DELTREE relies on this and looks at the list, not at the count.
int32_t cls_InternetFTP::DELETELIST(const Ref<cls_Collection>& pKillList, const ObjectRef&) {
  if (!pKillList) raise(err::ObjectRequired);
  return removeCarriedOut(*pKillList, [&](const std::string& item) {
    return commandStep("DELE " + ftp::makeRemoteRootPath(item) + cls_StringURL::file(item), 250);
  });
}

bool cls_InternetFTP::DELETE(const std::string& pFile, bool pRaiseErrors) {
  auto list = make<cls_Collection>();
  list->add(pFile);
  // The list holds one file, so a count of 1 means success and 0 means failure.
  if (DELETELIST(list) == 1) return true;
  return ftpFail(pRaiseErrors, "DELETE", "Could not delete remote file " + pFile);
}

int32_t cls_InternetFTP::MAKEDIRLIST(const Ref<cls_Collection>& pMakeList, const ObjectRef&) {
  if (!pMakeList) raise(err::ObjectRequired);
  // Sorted the opposite way to REMOVEDIRLIST: a parent must exist before its child can be made,
  // and a child must be gone before its parent can be removed.
  pMakeList->SORT(true);
  int32_t done = 0;
  for (int32_t i = 1; i <= pMakeList->count();) {
    const std::string p = ftp::makeRemoteRootPath(pMakeList->ITEM(i));
    // An abort returns 0 even if some folders were already made; those have been taken off the
    // list by then.
    if (GLOBALABORT) return 0;
    // A folder that already exists stays in the list and is not counted. MAKEDIR therefore fails
    // for an existing folder, and a caller that accepts one has to ask ISPATH as well, as
    // UPLOADTREE does.
    if (ISPATH(p)) {
      ++i;
      continue;
    }
    bool made = commandStep("MKD " + p, 257);
    if (!made) {
      made = true;
      // The direct MKD failed, perhaps because a parent is absent, so the path is built up level
      // by level. Counting starts at 2 to step over the leading slash: "/a/b/" gives "/a/" at k =
      // 3 and "/a/b/" at k = 5.
      for (size_t k = 2; k <= p.size(); ++k) {
        if (p[k - 1] != '/') continue;
        const std::string part = p.substr(0, k);
        // A level counts as present if it was made just now or can be entered. The first level
        // that is neither ends the walk, since nothing below it could be made.
        if (!commandStep("MKD " + part, 257) && !ISPATH(part)) {
          made = false;
          break;
        }
      }
    }
    if (made) {
      pMakeList->REMOVEKEEPORDER(i);
      ++done;
    } else {
      ++i;
    }
  }
  return done;
}

bool cls_InternetFTP::MAKEDIR(const std::string& pPath, bool pRaiseErrors) {
  auto list = make<cls_Collection>();
  list->add(pPath);
  if (MAKEDIRLIST(list) == 1) return true;
  return ftpFail(pRaiseErrors, "MAKEDIR", "Could not create directory " + pPath);
}

int32_t cls_InternetFTP::REMOVEDIRLIST(const Ref<cls_Collection>& pRemoveList, const ObjectRef&) {
  if (!pRemoveList) raise(err::ObjectRequired);
  // Children have to come before their parents here, because a server normally refuses to remove a
  // folder that still has something in it.
  pRemoveList->SORT(false);
  return removeCarriedOut(*pRemoveList, [&](const std::string& item) {
    return commandStep("RMD " + ftp::makeRemoteRootPath(item), 250);
  });
}

bool cls_InternetFTP::REMOVEDIR(const std::string& pPath, bool pRaiseErrors) {
  auto list = make<cls_Collection>();
  list->add(pPath);
  if (REMOVEDIRLIST(list) == 1) return true;
  return ftpFail(pRaiseErrors, "REMOVEDIR", "Could not remove directory " + pPath);
}

// Empties the tree from the inside out: files first, then subfolders, then the folder itself.
// pPath needs its trailing backslash, as the pattern is simply appended: "\pub\" becomes
// "\pub\*.*". With pRaiseErrors set, a missing start folder and a folder still present at the end
// raise an error; the failures in between return false.
bool cls_InternetFTP::DELTREE(const std::string& pPath, bool pRaiseErrors, const ObjectRef&) {
  if (GLOBALABORT) return false;
  if (!ISPATH(pPath)) return ftpFail(pRaiseErrors, "DELTREE", "Remote path does not exist");
  auto files = CONTENT(pPath + "*.*", false, true, true);
  if (!files) return false;
  auto kill = files->COLLECTION();
  DELETELIST(kill);
  // Anything left in the list could not be deleted and would keep its folder from being removed,
  // so the work stops before any folder is touched.
  if (kill->count() > 0) return false;
  auto folders = CONTENT(pPath + "*.*", true, true, true);
  if (!folders) return false;
  auto remove = folders->COLLECTION();
  REMOVEDIRLIST(remove);
  if (remove->count() > 0) return false;
  if (!REMOVEDIR(pPath, false)) return false;
  // Asks the server once more instead of relying on the RMD reply alone.
  if (ISPATH(pPath)) return ftpFail(pRaiseErrors, "DELTREE", "Remote still exists");
  return true;
}

// ---- listings -------------------------------------------------------------------------------------

Ref<cls_InternetFTPFiles> cls_InternetFTP::listParallel(const std::string& pSearchPattern, bool pDirectories,
                                                        bool pCascade, bool pIncludeFullPathes, bool& rAborted) {
  rAborted = false;
  // Holds a reference to the client for the length of the call, since event handlers run inside
  // the loop and could release the last outside one.
  auto keep = self();
  const std::string local = ftp::makeLocalPath(pSearchPattern);
  const std::string namePattern = pDirectories ? cls_StringURL::file(pSearchPattern) : cls_StringURL::file(local);
  auto queue = QUEUES()->CREATE();
  queue->LIST(cls_StringURL::path(local) + namePattern);
  auto folders = make<cls_InternetFTPFiles>();
  auto files = make<cls_InternetFTPFiles>();
  auto work = make<cls_InternetFTPFiles>();
  // Cascading adds the subfolders to this same queue, so it runs empty only when the whole tree
  // has been read.
  while (queue->count() > 0) {
    EXECUTE();
    ftpRound();
    for (int32_t i = 1; i <= queue->count();) {
      if (GLOBALABORT) {
        rAborted = true;
        return nullptr;
      }
      auto job = queue->ITEM(Variant(i), true);
      // A listing that failed is dropped and the walk goes on, so the result can lack that
      // folder's entries without any sign of it. An abort is different and returns null, while an
      // empty list means that nothing was found.
      if (job->STATUS == ID_InternetFTPJobStat_Failed) {
        queue->REMOVE(Variant(i), true);
        continue;
      }
      if (job->STATUS != ID_InternetFTPJobStat_Done) {
        ++i;
        continue;
      }
      work->CLEAR();
      // The job's prefix supplies the folder, so the parsed names carry their path and can be used
      // to build the next listing.
      work->PARSE(job->LISITING(), ID_InternetFTPDirSort_Unknown, job->namePrefix());
      for (int32_t k = 1; k <= work->count(); ++k) {
        auto e = work->ITEM(Variant(k), true);
        if (e->DIRECTORY()) {
          // Folder names are not matched against the pattern; it is applied to files only.
          // Otherwise a search for "*.txt" would miss the folders it has to descend into.
          folders->add(e, "");
          // Folder names end in a backslash, so the pattern can be appended directly: "\pub\" with
          // "*.*" gives "\pub\*.*".
          if (pCascade) queue->LIST(e->FILENAME() + namePattern);
        } else if (!pDirectories && ftp::nameMatches(cls_StringURL::file(e->FILENAME()), namePattern)) {
          files->add(e, "");
        }
      }
      queue->REMOVE(Variant(i), true);
    }
    if (GLOBALABORT) {
      rAborted = true;
      return nullptr;
    }
  }
  if (!pIncludeFullPathes) {
    // A pattern without a folder part cuts from the first character: the names stay whole.
    const size_t from = cls_StringURL::path(pSearchPattern).size();
    ftpCutNames(files, from);
    ftpCutNames(folders, from);
  }
  QUEUES()->FLUSH();
  return pDirectories ? folders : files;
}

Ref<cls_InternetFTPFiles> cls_InternetFTP::CONTENT(const std::string& pSearchPattern, bool pDirectories,
                                                   bool pCascade, bool pIncludeFullPathes, const ObjectRef&) {
  // The flag is not passed on, because a null result already tells the caller about the abort.
  bool aborted = false;
  return listParallel(pSearchPattern, pDirectories, pCascade, pIncludeFullPathes, aborted);
}

Ref<cls_InternetFTPFiles> cls_InternetFTP::CONTENTSERIAL(const std::string& pSearchPattern, bool pDirectories,
                                                         bool pCascade, bool, const ObjectRef&) {
  return serial(pSearchPattern, pDirectories, pCascade);
}

// Reads one folder at a time and calls itself for each subfolder when cascading. The subfolders'
// results are merged before the folder's own entries are added, so deeper entries come first in
// the list.
Ref<cls_InternetFTPFiles> cls_InternetFTP::serial(const std::string& pSearchPattern, bool pDirectories,
                                                  bool pCascade) {
  auto keep = self();
  auto queue = QUEUES()->CREATE();
  const int32_t n = queue->LIST(pSearchPattern);
  auto result = make<cls_InternetFTPFiles>();
  Ref<cls_InternetFTPJob> job;
  for (;;) {
    job = QUEUES()->JOB(n);
    if (!job || job->ENDED()) break;
    EXECUTE();
    ftpRound();
  }
  // A failed listing gives an empty list, not null, so in a cascade an unreadable subfolder simply
  // adds nothing.
  if (!job || job->STATUS == ID_InternetFTPJobStat_Failed) return result;
  std::string folder = cls_StringURL::path(pSearchPattern);
  // Names are built from the root, so a pattern such as "pub\*.*" gets the prefix "\pub\".
  if (folder.empty() || folder.front() != '\\') folder = "\\" + folder;
  auto work = make<cls_InternetFTPFiles>();
  work->PARSE(job->LISITING(), ID_InternetFTPDirSort_Unknown, folder);
  // The listing text has been parsed by now, so the job can go. It is removed before the descent
  // so that finished jobs do not pile up with the depth of the tree.
  if (auto q = job->PARENT()) q->REMOVE(Variant(n), false);
  QUEUES()->FLUSH();
  if (pCascade) {
    for (int32_t k = 1; k <= work->count(); ++k) {
      auto e = work->ITEM(Variant(k), true);
      if (e->DIRECTORY())
        result->MERGE(serial(e->FILENAME() + cls_StringURL::file(pSearchPattern), pDirectories, pCascade));
    }
  }
  const std::string namePattern = cls_StringURL::file(pSearchPattern);
  for (int32_t k = 1; k <= work->count(); ++k) {
    auto e = work->ITEM(Variant(k), true);
    // The result holds either folders or files, never both; CONTENTFULL is the way to get the two
    // from a single walk.
    if (e->DIRECTORY() != pDirectories) continue;
    // The server lists the whole folder; the pattern is applied here.
    if (!pDirectories && !ftp::nameMatches(cls_StringURL::file(e->FILENAME()), namePattern)) continue;
    result->add(e, "");
  }
  return result;
}

bool cls_InternetFTP::CONTENTFULL(const Ref<cls_InternetFTPFiles>& pFolders, const Ref<cls_InternetFTPFiles>& pFiles,
                                  const std::string& pSearchPattern, bool pCascade, bool pIncludeFullPathes,
                                  const ObjectRef&) {
  // Both target lists must be supplied by the caller. They are filled at the very end, so an
  // aborted call returns false and leaves them as they were.
  if (!pFolders || !pFiles) raise(err::ObjectRequired);
  auto keep = self();
  const std::string namePattern = cls_StringURL::file(pSearchPattern);
  auto queue = QUEUES()->CREATE();
  // Lists everything in the folder, whatever the pattern, because subfolders are needed too; the
  // name pattern is applied to the files later.
  queue->LIST(cls_StringURL::path(pSearchPattern) + "*.*");
  auto folders = make<cls_InternetFTPFiles>();
  auto files = make<cls_InternetFTPFiles>();
  auto work = make<cls_InternetFTPFiles>();
  auto seen = make<cls_Collection>();
  // Holds the failures of the latest walk only.
  failedListings_.clear();
  // A synchronisation leaves out what its options exclude, by the name below its remote root.
  auto excluded = [this](const Ref<cls_Collection>& list, const std::string& name) {
    // With the root "\www\" of five characters, "\www\tmp\" is looked up as "tmp\". A name no
    // longer than the root is looked up as an empty string, and a missing or empty list excludes
    // nothing.
    return list && list->count() > 0 && list->EXISTS(name.size() > vSyncRoot.size() ? name.substr(vSyncRoot.size()) : "");
  };
  while (queue->count() > 0) {
    EXECUTE();
    ftpRound();
    for (int32_t i = 1; i <= queue->count();) {
      if (GLOBALABORT) return false;
      auto job = queue->ITEM(Variant(i), true);
      if (job->STATUS == ID_InternetFTPJobStat_Failed) {
        // Keeps the folder whose listing failed, so it can be told apart from one that is really
        // empty. The method still returns true in this case.
        failedListings_.push_back(job->namePrefix());
        queue->REMOVE(Variant(i), true);
        continue;
      }
      if (job->STATUS != ID_InternetFTPJobStat_Done) {
        ++i;
        continue;
      }
      work->CLEAR();
      work->PARSE(job->LISITING(), ID_InternetFTPDirSort_Unknown, job->namePrefix());
      for (int32_t k = 1; k <= work->count(); ++k) {
        auto e = work->ITEM(Variant(k), true);
        const std::string name = e->FILENAME();
        if (e->DIRECTORY()) {
          // A name met before is skipped, so a folder reported twice is neither added nor listed a
          // second time. Excluded names are remembered as well.
          if (seen->EXISTS(name)) continue;
          seen->add(name);
          // Leaving here also skips the LIST below, so nothing under an excluded folder is visited
          // on its account.
          if (excluded(excludePathes_, name)) continue;
          folders->add(e, "");
          if (pCascade) queue->LIST(name + "*.*");
        } else if (ftp::nameMatches(cls_StringURL::file(name), namePattern)) {
          if (seen->EXISTS(name)) continue;
          seen->add(name);
          if (excluded(excludeFiles_, name)) continue;
          files->add(e, "");
        }
      }
      queue->REMOVE(Variant(i), true);
    }
    if (GLOBALABORT) return false;
  }
  if (!pIncludeFullPathes) {
    const size_t from = cls_StringURL::path(pSearchPattern).size();
    ftpCutNames(files, from);
    ftpCutNames(folders, from);
  }
  QUEUES()->FLUSH();
  pFiles->DATA()->COPY(files);
  pFolders->DATA()->COPY(folders);
  return true;
}

// A folder is tested by entering it, a file by listing its name and comparing the first hit
// without regard to case. False can also mean that the operation was aborted.
bool cls_InternetFTP::EXISTS(const std::string& pFile) {
  if (GLOBALABORT) return false;
  if (ftpEndsWithBackslash(pFile)) return ISPATH(pFile);
  auto list = CONTENT(pFile, false, false, true);
  if (!list || list->count() == 0) return false;
  return ftpUpperTrim(list->ITEM(Variant(1), true)->FILENAME()) == ftpUpperTrim(ftp::makeLocalPath(pFile));
}

// ---- transfers ------------------------------------------------------------------------------------

bool cls_InternetFTP::transfer(bool upload, const std::string& pLocal, const std::string& pRemote,
                               bool pRaiseErrors) {
  auto keep = self();
  const char* source = upload ? "UPLOAD" : "DOWNLOAD";
  // The local side is checked before a job is queued: an upload needs the file itself, a download
  // only the folder it will be written to.
  if (upload && !mdl_Global::hFile()->EXISTS(pLocal))
    return ftpFail(pRaiseErrors, source, "Can't upload because local file " + pLocal + " does not exist");
  if (!upload && !mdl_Global::hFile()->ISPATH(cls_StringURL::path(pLocal)))
    return ftpFail(pRaiseErrors, source, "Can't download because local folder " + pLocal + " does not exist");
  // A queue of its own holds just this one transfer, so item 1 is the job to wait for and other
  // queues are not disturbed.
  auto queue = QUEUES()->CREATE();
  if (upload)
    queue->UPLOAD(pLocal, pRemote);
  else
    queue->DOWNLOAD(pRemote, pLocal);
  Ref<cls_InternetFTPJob> job = queue->ITEM(Variant(1), true);
  while (!job->ENDED()) {
    ftpRound();
    queue->EXECUTE();
  }
  bool ok = job->STATUS == ID_InternetFTPJobStat_Done;
  if (!ok) {
    ok = ftpFail(pRaiseErrors, source,
                 upload ? "Can't upload " + pLocal + " to " + pRemote : "Can't download " + pRemote + " to " + pLocal);
  }
  queue->REMOVE(Variant(1), true);
  QUEUES()->FLUSH();
  return ok;
}

bool cls_InternetFTP::UPLOAD(const std::string& pLocalFile, const std::string& pRemoteFile, bool pRaiseErrors,
                             const ObjectRef&) {
  return transfer(true, pLocalFile, pRemoteFile, pRaiseErrors);
}

bool cls_InternetFTP::DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile, bool pRaiseErrors,
                               const ObjectRef&) {
  return transfer(false, pLocalFile, pRemoteFile, pRaiseErrors);
}

Ref<cls_Collection> cls_InternetFTP::UPLOADTREE(const std::string& pLocalPath, const std::string& pRemotePath,
                                                bool pRaiseErrors, const ObjectRef&) {
  // The returned list names the local files that failed, so an empty list means full success. Null
  // means that a remote folder could not be made or that the run was aborted.
  auto keep = self();
  if (!mdl_Global::hFile()->ISPATH(pLocalPath) && pRaiseErrors)
    raise(4000, "UPLOADTREE", "Local path '" + pLocalPath + "' does not exist!");
  // MAKEDIR also reports false for a folder that is already there, so ISPATH decides whether this
  // is a real failure.
  if (!MAKEDIR(pRemotePath, false) && !ISPATH(pRemotePath)) {
    if (pRaiseErrors) raise(4000, "UPLOADTREE", "Could not create remote directory '" + pRemotePath + "'");
    return nullptr;
  }
  auto localFolders = mdl_Global::hFile()->CONTENT(pLocalPath + "*.*", true, true, true);
  if (localFolders) {
    localFolders->SORT(true);
    for (int32_t i = 1; i <= localFolders->count(); ++i) {
      const std::string f = localFolders->ITEM(i);
      // Swaps the local root for the remote one: with "C:\web\" and "\www\", the folder
      // "C:\web\img\" becomes "\www\img\". The min keeps substr within the string if a name is
      // shorter than the root.
      const std::string r = pRemotePath + f.substr(std::min(f.size(), pLocalPath.size()));
      if (!MAKEDIR(r, false) && !ISPATH(r)) {
        if (!pRaiseErrors) return nullptr;
        raise(4000, "UPLOADTREE", "Could not create remote directory '" + r + "'");
      }
    }
  }
  auto failed = make<cls_Collection>();
  auto localFiles = mdl_Global::hFile()->CONTENT(pLocalPath + "*.*", false, true, true);
  // The folders exist by now, so the uploads can be queued together and finish in any order.
  auto queue = QUEUES()->CREATE();
  if (localFiles)
    for (int32_t i = 1; i <= localFiles->count(); ++i) {
      const std::string f = localFiles->ITEM(i);
      queue->UPLOAD(f, pRemotePath + f.substr(std::min(f.size(), pLocalPath.size())));
    }
  while (queue->count() > 0) {
    ftpRound();
    queue->EXECUTE();
    if (GLOBALABORT) return nullptr;
    for (int32_t i = 1; i <= queue->count();) {
      if (GLOBALABORT) return nullptr;
      auto job = queue->ITEM(Variant(i), true);
      if (!job->ENDED()) {
        ++i;
        continue;
      }
      // A failed file is noted before its job leaves the queue; the others carry on.
      if (job->STATUS == ID_InternetFTPJobStat_Failed) failed->add(job->LOCALFILEFULL());
      queue->REMOVE(Variant(i), true);
      if (ObjectRef console = CONSOLE())
        dispatch::invoke(console, "PRINTTEXT", std::to_string(queue->count()) + " jobs left...");
    }
  }
  return failed;
}

// ---- rename and modes -----------------------------------------------------------------------------

bool cls_InternetFTP::RENAME(const std::string& pOldName, const std::string& pNewName, bool pRaiseErrors,
                             bool pCheckExistances) {
  // The old name alone decides whether this is a folder or a file rename.
  const bool folder = ftpEndsWithBackslash(pOldName);
  auto failNow = [&](const std::string& text) { return ftpFail(pRaiseErrors, "RENAME", text); };
  // Without these checks the server's own replies decide, and the final check for the new name is
  // left out too.
  if (pCheckExistances) {
    if (folder) {
      if (!ISPATH(pOldName)) return failNow("Could not find remote folder " + pOldName);
      if (ISPATH(pNewName)) return failNow("Target file already folder " + pNewName);
    } else {
      if (!EXISTS(pOldName)) return failNow("Could not find remote file " + pOldName);
      if (EXISTS(pNewName)) return failNow("Target file already exists " + pNewName);
    }
  }
  // A rename stays inside the old name's folder: a new name in another folder is refused before
  // anything is renamed.
  const std::string oldFolder = folder ? cls_StringURL::pathExceptLast(pOldName) : cls_StringURL::path(pOldName);
  const std::string newFolder = folder ? cls_StringURL::pathExceptLast(pNewName) : cls_StringURL::path(pNewName);
  // Only the last part of the new name is sent with RNTO, so a different folder would silently be
  // lost. "\pub\a.txt" may become "b.txt" or "\PUB\b.txt", as case is ignored, but "\old\b.txt" is
  // refused.
  if (!newFolder.empty() && ftpCwdTarget(upper(newFolder)) != ftpCwdTarget(upper(oldFolder)))
    return failNow("Renaming to target file " + pNewName + " failed");
  auto control = CONTROL();
  if (folder) {
    // This has to follow the existence checks, because ISPATH moves the server's current folder
    // and the names sent below carry no path.
    if (!control->WAITCOMMAND("CWD " + ftpCwdTarget(cls_StringURL::pathExceptLast(pOldName)), true))
      return failNow("Could not rename remote file " + pOldName);
    // RNFR is answered with 350, meaning that the server waits for the second half, so that code
    // is awaited explicitly. RNTO must come directly after it, with no other command in between.
    if (!(control->SENDCOMMAND("RNFR " + cls_StringURL::pathLast(pOldName), true) &&
          control->WAITFORRESPONSE(350, true)) ||
        !control->WAITCOMMAND("RNTO " + cls_StringURL::pathLast(pNewName), true))
      return failNow("Could not rename remote folder " + pOldName);
  } else {
    if (!control->WAITCOMMAND("CWD " + ftpCwdTarget(cls_StringURL::path(pOldName)), true) ||
        !(control->SENDCOMMAND("RNFR " + cls_StringURL::file(pOldName), true) && control->WAITFORRESPONSE(350, true)) ||
        !control->WAITCOMMAND("RNTO " + cls_StringURL::file(pNewName), true))
      return failNow("Could not rename remote file " + pOldName);
  }
  // A folder is confirmed by entering it under its new name, a file by finding it in a listing.
  if (pCheckExistances && !(folder ? ISPATH(pNewName) : EXISTS(pNewName)))
    return failNow("Renaming to target file " + pNewName + " failed");
  return true;
}

// Returns the mode from a directory listing, or -1 if there is none and errors are not raised.
int32_t cls_InternetFTP::GETMODE(const std::string& pFile, bool pRaiseErrors, bool) {
  Ref<cls_InternetFTPFiles> list;
  if (ftpEndsWithBackslash(pFile)) {
    // A folder's own mode stands in the listing of its parent.
    const std::string parent = "\\" + cls_StringURL::pathExceptLast(pFile);
    // The root has no parent whose listing could show it, so it goes straight to the failure at
    // the end.
    if (pFile != "\\" && !GLOBALABORT) {
      auto folders = CONTENT(ftp::makeLocalPath(parent) + "*.*", true, false, true);
      const std::string wanted = ftpUpperTrim(ftp::makeLocalPath(pFile));
      for (int32_t i = 1; folders && i <= folders->count(); ++i) {
        auto e = folders->ITEM(Variant(i), true);
        if (ftpUpperTrim(e->FILENAME()) == wanted) return e->MODE;
      }
    }
  } else if (!GLOBALABORT) {
    list = CONTENT(pFile, false, false, true);
    if (list && list->count() > 0) return list->ITEM(Variant(1), true)->MODE;
  }
  ftpFail(pRaiseErrors, "GETMOUDE", "Could not get file mode information");
  return -1;
}

bool cls_InternetFTP::CHMODE(const std::string& pFile, int32_t pMode, bool pRaiseErrors, bool) {
  // For a folder this check enters it, so the CWD to its parent below is needed before the bare
  // name can be used.
  if (!EXISTS(pFile)) return ftpFail(pRaiseErrors, "CHMOD", "Could not find remote file " + pFile);
  auto control = CONTROL();
  std::string name;
  if (ftpEndsWithBackslash(pFile)) {
    if (!control->WAITCOMMAND("CWD " + ftpCwdTarget(cls_StringURL::pathExceptLast(pFile)), true))
      return ftpFail(pRaiseErrors, "CHMODE", "Could not change to directory " + pFile);
    name = cls_StringURL::pathLast(pFile);
  } else {
    if (!control->WAITCOMMAND("CWD " + ftpCwdTarget(cls_StringURL::path(pFile)), true))
      return ftpFail(pRaiseErrors, "CHMOD", "Could not go to file location " + pFile);
    name = cls_StringURL::file(pFile);
  }
  // The mode is sent as its decimal digits, which servers read as octal permissions. Pass 644 to
  // send "SITE CHMOD 644 name"; the C++ octal literal 0644 would be sent as 420. SITE commands are
  // server specific, so a server may refuse this one.
  if (!control->WAITCOMMAND("SITE CHMOD " + std::to_string(pMode) + " " + name, true))
    return ftpFail(pRaiseErrors, "CHMOD", "Could not set mode " + std::to_string(pMode) + " for file" + pFile);
  return true;
}

}  // namespace zrv::stavik
