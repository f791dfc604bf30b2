// FTP transfer jobs and their queues; see cls_InternetFTP.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "classlib/Library.h"
#include "classlib/app/cls_Time.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/internet/FtpListing.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

ZRV_CLASS(cls_InternetFTPJob, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPJob;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("SORT", &C::SORT);
  c.field("LOCALFOLDER", &C::LOCALFOLDER);
  c.field("REMOTEFOLDER", &C::REMOTEFOLDER);
  c.field("LOCALFILE", &C::LOCALFILE);
  c.field("REMOTEFILE", &C::REMOTEFILE);
  c.field("EXCLUSIVE", &C::EXCLUSIVE);
  c.field("PROGRESS", &C::PROGRESS);
  c.field("FTPCOMMAND", &C::FTPCOMMAND);
  c.field("STATUS", &C::STATUS);
  c.field("Socket", &C::Socket);
  c.field("BLOCKED", &C::BLOCKED);
  c.field("ID", &C::ID);
  c.field("CONTROLCHANNEL", &C::CONTROLCHANNEL);
  c.propSet("LISITING", &C::LISITING, &C::setLISITING);
  c.method("EXECUTE", &C::EXECUTE);
  c.method("FTP", &C::FTP);
  c.method("REMOTEFILEFULL", &C::REMOTEFILEFULL);
  c.method("LOCALFILEFULL", &C::LOCALFILEFULL);
  c.method("CONTROLOPEN", &C::CONTROLOPEN);
  c.method("CONTROLCLOSE", &C::CONTROLCLOSE);
  c.method("ENDED", &C::ENDED);
  c.field("CURSTEP", &C::CURSTEP);
  c.field("WAITSENDED", &C::WAITSENDED);
  c.field("WAITRESPONSE", &C::WAITRESPONSE);
  c.field("WAITTIME", &C::WAITTIME);
  c.field("WAITCONNECT", &C::WAITCONNECT);
  c.field("WAITDISCONNECT", &C::WAITDISCONNECT);
  c.field("RESPONSEOK", &C::RESPONSEOK);
  c.method("SORTTEXT", &C::SORTTEXT);
  c.method("STATUSTEXT", &C::STATUSTEXT);
}

ZRV_CLASS(cls_InternetFTPQueue, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPQueue;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("ID", &C::ID);
  c.field("PAUSED", &C::PAUSED);
  c.field("WAITINGFOR", &C::WAITINGFOR);
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", true)});
  c.method("FIND", &C::FIND, {"pID"});
  c.method("EXISTS", &C::EXISTS, {"pID"});
  c.method("count", &C::count);
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &C::add, {"pEntry", opt("pID", -1)});
  c.method("CREATE", &C::CREATE);
  c.method("UPLOAD", &C::UPLOAD, {"pLocalFile", "pRemoteFile"});
  c.method("DOWNLOAD", &C::DOWNLOAD, {"pRemoteFile", "pLocalFile"});
  c.method("LIST", &C::LIST, {"pRemoteFile"});
  c.method("FTP", &C::FTP);
  c.method("EXECUTE", &C::EXECUTE);
  c.method("COUNTSTATUS", &C::COUNTSTATUS, {"pStatus"});
}

ZRV_CLASS(cls_InternetFTPQueues, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPQueues;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", true)});
  c.method("FIND", &C::FIND, {"pID"});
  c.method("EXISTS", &C::EXISTS, {"pID"});
  c.method("count", &C::count);
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("add", &C::add, {"pEntry", opt("pID", -1)});
  c.method("CREATE", &C::CREATE);
  c.method("EXECUTE", &C::EXECUTE);
  c.method("FTP", &C::FTP);
  c.method("COUNTSTATUS", &C::COUNTSTATUS, {"pStatus"});
  c.method("JOB", &C::JOB, {"pJobID"});
  c.method("JOBEXISTS", &C::JOBEXISTS, {"pJobID"});
  c.method("FLUSH", &C::FLUSH);
}

namespace {

// A download's bytes go to its part file once this many have gathered (and at the end).
constexpr size_t kPartWrite = size_t{256} << 10;

// These cover the replies that the listing steps wait for: 200 to TYPE and MODE, 250 to CWD. The
// codes that end a transfer are judged in collectFinalCodes.
bool ftpJobPositive(int32_t code) { return code == 150 || code == 200 || code == 250; }

// One pass that builds the result, so a replacement never moves the rest of the text (a listing of
// many lines has one replacement per line).
std::string ftpJobReplaceAll(std::string s, std::string_view from, std::string_view to) {
  size_t at = s.find(from);
  if (at == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  size_t done = 0;
  for (; at != std::string::npos; at = s.find(from, done)) {
    out.append(s, done, at - done);
    out.append(to);
    // The search goes on behind the match and does not look at inserted text again, so replacing
    // "//" by "/" in "///" gives "//".
    done = at + from.size();
  }
  out.append(s, done, std::string::npos);
  return out;
}

}  // namespace

// ---- a job ----------------------------------------------------------------------------------------

cls_InternetFTPJob::~cls_InternetFTPJob() {
  // A job dropped before its clean-up pass still hands its connection back.
  partDiscard();
  // Closing may raise an error, which must not leave a destructor.
  try {
    if (Socket) Socket->DESTROY();
    if (CONTROLCHANNEL) CONTROLCHANNEL->DESTROY();
  } catch (const Error&) {
  }
}

Ref<cls_Collection> cls_InternetFTPJob::LISITING() {
  if (!listing_) listing_ = make<cls_Collection>();
  return listing_;
}

Ref<cls_InternetFTP> cls_InternetFTPJob::FTP() {
  // The client is reached from job to queue to queue collection. If one link is missing the result
  // is null, which callers have to test for.
  auto queue = parent_.get();
  auto queues = queue ? queue->PARENT() : nullptr;
  return queues ? queues->PARENT() : nullptr;
}

std::string cls_InternetFTPJob::REMOTEFILEFULL() const {
  // Backslashes are turned first, so that doubled separators are found whichever way they were
  // written: folder "\a\" and file "b" give "/a//b" and then "/a/b".
  std::string s = ftpJobReplaceAll(REMOTEFOLDER + "/" + REMOTEFILE, "\\", "/");
  return ftpJobReplaceAll(std::move(s), "//", "/");
}

std::string cls_InternetFTPJob::LOCALFILEFULL() const { return LOCALFOLDER + "\\" + LOCALFILE; }

bool cls_InternetFTPJob::CONTROLOPEN() {
  auto client = FTP();
  if (!client) return false;
  // This may reuse an idle connection or log a new one in, which runs the event loop. Null means
  // no free socket or a failed login, and the job then stays waiting.
  CONTROLCHANNEL = client->CONTROL()->CONTROLCREATE();
  if (!CONTROLCHANNEL) return false;
  // The control finds the job through this parent when a passive reply arrives, and with a parent
  // it does not destroy itself when the connection closes.
  CONTROLCHANNEL->setPARENT(selfAs<cls_InternetFTPJob>());
  return true;
}

bool cls_InternetFTPJob::CONTROLCLOSE() {
  if (!CONTROLCHANNEL) return false;
  auto control = std::exchange(CONTROLCHANNEL, nullptr);
  // A connection that is still up is only parked by this and can serve the next job.
  control->DESTROY();
  if (Socket) std::exchange(Socket, nullptr)->DESTROY();
  return true;
}

std::string cls_InternetFTPJob::SORTTEXT() const {
  switch (SORT) {
    case ID_InternetFTP_List: return "Auflisten";
    case ID_InternetFTP_Upload: return "Upload";
    case ID_InternetFTP_Download: return "Download";
    default: return "";
  }
}

std::string cls_InternetFTPJob::STATUSTEXT() const {
  switch (STATUS) {
    case ID_InternetFTPJobStat_Waiting: return "Wartet";
    case ID_InternetFTPJobStat_Execution: return "Arbeitet";
    // Uploads show this text as well, since both directions share the status.
    case ID_InternetFTPJobStat_ExecuteTransfer: return "Empfange";
    case ID_InternetFTPJobStat_Done: return "Fertig";
    case ID_InternetFTPJobStat_Failed: return "Fehler";
    default: return "";
  }
}

void cls_InternetFTPJob::EXECUTE() {
  // A pass can run the event loop, and from there the job could be executed again. The mark makes
  // such a nested call return at once.
  if (BLOCKED) return;
  BLOCKED = true;
  auto keep = self();
  try {
    pass();
  } catch (...) {
    // The mark must also be lowered on an error, or the job would never run again.
    BLOCKED = false;
    throw;
  }
  BLOCKED = false;
}

void cls_InternetFTPJob::fail() {
  // Only the status changes and the part file goes. The sockets are released by the next pass,
  // which finds the job ended.
  STATUS = ID_InternetFTPJobStat_Failed;
  partDiscard();
}

bool cls_InternetFTPJob::partWrite(std::string_view bytes) {
  // The first call creates the part file even when there are no bytes yet, so an empty download
  // still produces a file.
  if (partFd_ < 0) {
    const std::string host = path::toHost(LOCALFILEFULL());
    if (host.empty()) return false;
    const size_t slash = host.rfind('/');
    try {
      // The part file is made in the target's own folder, so the later rename stays within one
      // file system. For "/data/a.txt" that is "/data/"; a name without a slash uses the current
      // folder.
      temp::TempFile part =
          temp::createIn(slash == std::string::npos ? std::string(".") : host.substr(0, slash + 1), ".ftp-", ".part");
      partHost_ = part.host();
      // From here on the job owns the descriptor and has to close it, in partFinish or
      // partDiscard.
      partFd_ = part.release();
    } catch (const Error&) {
      return false;
    }
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(partFd_, bytes.data(), bytes.size());
    // A write interrupted by a signal is repeated, and a short one goes on with the remaining
    // bytes.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool cls_InternetFTPJob::partFinish() {
  // The member is cleared at once, so a later partDiscard does nothing. That is why a failure
  // below removes the file itself.
  const int fd = std::exchange(partFd_, -1);
  if (fd < 0) return false;
  // Some write errors are reported only on closing, so a failed close counts as a failed download.
  const bool closed = ::close(fd) == 0;
  // The rename replaces an existing target in one step, so the target name never shows a
  // half-written download.
  if (!closed || ::rename(partHost_.c_str(), path::toHost(LOCALFILEFULL()).c_str()) != 0) {
    ::unlink(partHost_.c_str());
    return false;
  }
  return true;
}

void cls_InternetFTPJob::partDiscard() noexcept {
  if (partFd_ < 0) return;
  ::close(std::exchange(partFd_, -1));
  ::unlink(partHost_.c_str());
}

bool cls_InternetFTPJob::timedOut(double now) const {
  // WAITTIME is renewed whenever something moves, so this measures idle time. With TIMEOUT 20 and
  // WAITTIME 100 it turns true at 120.
  const double limit = CONTROLCHANNEL ? CONTROLCHANNEL->TIMEOUT : 20;
  return now - WAITTIME >= limit;
}

void cls_InternetFTPJob::startLines(const char* kind) {
  if (!CONTROLCHANNEL) return;
  CONTROLCHANNEL->PRINTLINE(std::string(21, '-'));
  CONTROLCHANNEL->PRINTLINE(std::string("BEGIN JOB ") + kind + " " + std::to_string(ID));
}

void cls_InternetFTPJob::shortRule() {
  if (CONTROLCHANNEL) CONTROLCHANNEL->PRINTLINE(std::string(18, '-'));
}

void cls_InternetFTPJob::pass() {
  if (ENDED()) {
    // The data socket is released here because CONTROLCLOSE returns early when there is no control
    // channel.
    if (Socket) std::exchange(Socket, nullptr)->DESTROY();
    CONTROLCLOSE();
    return;
  }
  const double now = mdl_Global::hTime()->PASSED();
  if (STATUS == ID_InternetFTPJobStat_Waiting) {
    CURSTEP = 0;
    // Without a connection the job stays waiting and tries again on a later pass.
    if (!CONTROLCHANNEL && !CONTROLOPEN()) return;
    CURSTEP = 1;
    STATUS = ID_InternetFTPJobStat_Execution;
    // A job set back to waiting may still carry marks from an earlier run.
    WAITSENDED = WAITRESPONSE = WAITCONNECT = WAITDISCONNECT = false;
    RESPONSEOK = true;
    WAITTIME = now;
  }
  if (!CONTROLCHANNEL) {
    fail();
    return;
  }
  // Only the step phase is held back here. During a transfer the receiving methods read the reply
  // codes and check the time themselves.
  if (STATUS == ID_InternetFTPJobStat_Execution && !waitChecks(now)) return;
  auto client = FTP();
  const bool passive = client && client->PASSIVE;
  bool stay = false;
  if (STATUS == ID_InternetFTPJobStat_Execution && (SORT == ID_InternetFTP_List || SORT == ID_InternetFTP_Upload ||
                                                    SORT == ID_InternetFTP_Download)) {
    // Jobs need passive mode; without it nothing could ever move, so they end at once.
    if (!passive) {
      fail();
      return;
    }
    if (SORT == ID_InternetFTP_List) {
      stay = listStep(now);
      // A step that stays does not renew WAITTIME, so repeated passes add up to the limit.
      if (stay && timedOut(now)) fail();
    } else {
      // This ends either in the transfer status or in failure, so the step counter below does not
      // move for uploads and downloads.
      transferSetup(SORT == ID_InternetFTP_Upload);
    }
  } else if (STATUS == ID_InternetFTPJobStat_ExecuteTransfer) {
    if (SORT == ID_InternetFTP_List) listReceiving(now);
    if (SORT == ID_InternetFTP_Upload) uploadReceiving(now);
    if (SORT == ID_InternetFTP_Download) downloadReceiving(now);
    return;
  }
  // The status is tested again because the step may have failed or started the transfer; neither
  // may advance.
  if (STATUS == ID_InternetFTPJobStat_Execution && !stay) {
    ++CURSTEP;
    WAITTIME = now;
  }
}

bool cls_InternetFTPJob::waitChecks(double now) {
  cls_InternetFTPControl& ctl = *CONTROLCHANNEL;
  // The waits are settled in the order in which things happen: command out, reply in, data
  // connection open or closed. Several can be settled in one pass, but the first unmet one ends
  // it.
  if (WAITSENDED) {
    if (ctl.SENDED) {
      WAITSENDED = false;
    } else {
      if (ctl.SENDING) {
        WAITTIME = now;
        // Lowered here so that the next pass can tell new progress from old.
        ctl.SENDING = false;
      }
      if (timedOut(now) || !ctl.CONNECTED()) fail();
      return false;
    }
  }
  if (WAITRESPONSE) {
    // The code is looked for before the connection is tested, so a last reply before closing is
    // not lost.
    if (!ctl.hasCode()) {
      if (timedOut(now) || !ctl.CONNECTED()) fail();
      return false;
    }
    // One code is taken per command, and the step after the command reads the verdict from
    // RESPONSEOK.
    RESPONSEOK = ftpJobPositive(ctl.takeCode());
    WAITRESPONSE = false;
  }
  // Without a data socket there is nothing to connect or close, so both waits are dropped.
  if (!Socket) {
    WAITCONNECT = WAITDISCONNECT = false;
  } else {
    if (WAITCONNECT) {
      if (!Socket->CONNECTED()) {
        if (timedOut(now) || Socket->STATE() == ID_InternetFTPSocket_Error) fail();
        return false;
      }
      WAITCONNECT = false;
    }
    if (WAITDISCONNECT) {
      if (!Socket->CLOSED()) {
        if (timedOut(now)) fail();
        return false;
      }
      WAITDISCONNECT = false;
    }
  }
  return true;
}

bool cls_InternetFTPJob::sendStep(const std::string& command) {
  if (!CONTROLCHANNEL->SENDDIRECT(command)) fail();
  // These marks make waitChecks hold back the next step until the command has gone out and its
  // reply has come.
  WAITSENDED = WAITRESPONSE = true;
  return STATUS != ID_InternetFTPJobStat_Failed;
}

// One step of a listing per pass; True when the step must wait and stays as it is.
bool cls_InternetFTPJob::listStep(double now) {
  cls_InternetFTPControl& ctl = *CONTROLCHANNEL;
  // Even steps up to 10 send a command, and the odd step after each checks the outcome: TYPE,
  // MODE, PASV, CWD to the root, CWD to the folder. Step 1 only announces the job, and step 12
  // sends LIST and changes to the transfer status.
  switch (CURSTEP) {
    case 1:
      startLines("LIST");
      if (auto client = FTP())
        client->DOACTION(selfAs<cls_InternetFTPJob>(), "Verzeichnsinhalt abfragen", REMOTEFOLDER,
                         ID_InternetFTPIndicator_Check);
      break;
    case 2: sendStep("TYPE I"); break;
    case 4: sendStep("MODE S"); break;
    case 3:
    case 5:
    case 9:
    case 11:
      if (!RESPONSEOK) fail();
      break;
    case 6:
      // Cleared before PASV, so that a socket found in the next step can only come from the new
      // reply.
      Socket = nullptr;
      if (!ctl.SENDDIRECT("PASV")) fail();
      // WAITRESPONSE is left out on purpose: the 227 reply creates the socket in passiveReply, and
      // the next step looks at the codes itself.
      WAITSENDED = true;
      break;
    case 7:
      // The reply makes the data socket; a refusal instead ends the job.
      while (ctl.hasCode())
        if (ctl.takeCode() >= 400) fail();
      // True keeps the job on this step until the socket appears or pass finds the time limit
      // reached.
      if (!Socket) return true;
      Socket->EXPECTEDSIZE = 1024;
      WAITCONNECT = true;
      break;
    case 8: sendStep("CWD /"); break;
    case 10:
      // For an empty folder nothing is sent. RESPONSEOK is still true from the change to the root,
      // so the next step passes.
      if (!REMOTEFOLDER.empty()) sendStep("CWD " + ftp::makeRemoteRootPath(REMOTEFOLDER));
      break;
    case 12:
      // A pattern ending in "*.*" loses its last two characters, so "a*.*" becomes "a*" and no
      // longer asks for a dot in the name.
      if (REMOTEFILE.size() >= 3 && REMOTEFILE.compare(REMOTEFILE.size() - 3, 3, "*.*") == 0)
        REMOTEFILE.resize(REMOTEFILE.size() - 2);
      // The whole folder is listed and the name pattern applied on this side: servers differ in
      // whether LIST globs (some refuse a pattern outright) and in letter case, while a plain LIST
      // of the current folder works everywhere.
      if (!ctl.SENDDIRECT("LIST")) {
        fail();
        return false;
      }
      STATUS = ID_InternetFTPJobStat_ExecuteTransfer;
      Socket->SENDED = Socket->SENDING = false;
      // The marks of the final reply start afresh, since collectFinalCodes only ever sets them.
      finalOk_ = finalRefused_ = false;
      seenBytes_ = 0;
      WAITTIME = now;
      shortRule();
      break;
    default: break;
  }
  return false;
}

// Takes the reply codes that came since the transfer command: the final 226 (or 250) or a refusal.
bool cls_InternetFTPJob::collectFinalCodes() {
  bool any = false;
  while (CONTROLCHANNEL->hasCode()) {
    const int32_t code = CONTROLCHANNEL->takeCode();
    any = true;
    // For an upload only 226 confirms the file, while a listing or download also accepts 250.
    // Codes below 400 that do not confirm, such as 150, change no mark but still count as a sign
    // of life.
    if (code == 226 || (code == 250 && SORT != ID_InternetFTP_Upload))
      finalOk_ = true;
    else if (code >= 400)
      finalRefused_ = true;
  }
  return any;
}

void cls_InternetFTPJob::listReceiving(double now) {
  if (collectFinalCodes()) WAITTIME = now;
  // A changed byte count means that data came in, which renews the idle clock.
  if (Socket && Socket->received() != seenBytes_) {
    seenBytes_ = Socket->received();
    WAITTIME = now;
  }
  if (finalRefused_ || !Socket) {
    fail();
    return;
  }
  // The end of the data and the final code travel on two connections and can arrive in either
  // order, so both are required.
  if (!(Socket->CLOSED() && finalOk_)) {
    // Losing the control connection matters only until the final code is in; after that just the
    // data is awaited.
    if (timedOut(now) || (!CONTROLCHANNEL->CONNECTED() && !finalOk_)) fail();
    return;
  }
  if (auto client = FTP())
    client->DOPROGRESS(nullptr, "Verzeichnisinhalt erhalten", 100, 100, ID_InternetFTPIndicator_List);
  const std::string text = ftp::listingText(std::move(Socket->BUFFER));
  auto lines = LISITING();
  lines->CLEAR();
  // Set before the import, so that empty lines are accepted as entries.
  lines->RULE = ID_CollRule_AllowEmpty;
  lines->IMPORT(text, "\r");
  EventLoop::current().yield();
  // The yield above can run handlers that release the socket, so it is tested again.
  if (Socket) {
    Socket->BUFFER.clear();
    std::exchange(Socket, nullptr)->DESTROY();
  }
  STATUS = ID_InternetFTPJobStat_Done;
  PROGRESS = 100;
}

// Upload and download set-up, in one pass: the data connection is open and the transfer command
// accepted when it ends in Receiving.
void cls_InternetFTPJob::transferSetup(bool upload) {
  // The set-up waits inside the event loop instead of spreading over passes, so this object must
  // be kept alive while other code runs.
  auto keep = self();
  auto client = FTP();
  cls_InternetFTPControl& ctl = *CONTROLCHANNEL;
  startLines(upload ? "UPLOAD" : "DOWNLOAD");
  if (client)
    client->DOACTION(selfAs<cls_InternetFTPJob>(), upload ? "Dateiupload" : "Download", REMOTEFILEFULL(),
                     ID_InternetFTPIndicator_Check);
  // Each command is followed by its own reply check, because sending the next one clears the
  // stored codes.
  if (!(ctl.SENDCOMMAND("TYPE I", true) && ctl.WAITFORRESPONSE(200, true) && ctl.SENDCOMMAND("MODE S", true) &&
        ctl.WAITFORRESPONSE(200, true))) {
    fail();
    return;
  }
  // The wait below takes any non-null Socket for the new data connection, so the old one must be
  // gone before PASV.
  Socket = nullptr;
  if (!ctl.SENDCOMMAND("PASV", true)) {
    fail();
    return;
  }
  int32_t refused = 0;
  const auto deadline = EventLoop::Clock::now() + std::chrono::duration_cast<EventLoop::Clock::duration>(
                                                      std::chrono::duration<double>(ctl.TIMEOUT));
  // The wait ends with the new socket, a code of 400 or more, a lost control connection or the
  // time limit. All but the first leave Socket null and fail below; lower codes such as the 227
  // itself are just consumed.
  EventLoop::current().waitUntilTrue(
      [&] {
        while (ctl.hasCode()) {
          const int32_t c = ctl.takeCode();
          if (c >= 400) refused = c;
        }
        return Socket != nullptr || refused != 0 || !ctl.CONNECTED();
      },
      deadline);
  if (!Socket || !Socket->WAITFORCONNECT()) {
    fail();
    return;
  }
  // A download first asks the client whether the remote file exists, so a missing one fails before
  // RETR is sent.
  if (!upload && !(client && client->EXISTS(REMOTEFILEFULL()))) {
    fail();
    return;
  }
  if (!ctl.SENDCOMMAND((upload ? "STOR " : "RETR ") + REMOTEFILEFULL(), true)) {
    fail();
    return;
  }
  // 125 says the same as 150 when the data connection was already open.
  const int32_t code = ctl.waitNextCode(true);
  if (code != 150 && code != 125) {
    fail();
    return;
  }
  // The waits above run the event loop, in which the socket may have been released.
  if (!Socket) {
    fail();
    return;
  }
  Socket->SENDED = Socket->SENDING = false;
  finalOk_ = finalRefused_ = false;
  seenBytes_ = 0;
  shortRule();
  STATUS = ID_InternetFTPJobStat_ExecuteTransfer;
  // The time is read anew because the set-up may have taken a while; otherwise that would count as
  // idle time of the transfer.
  WAITTIME = mdl_Global::hTime()->PASSED();
}

namespace {

// A local file at least this large goes out as it is read (cls_InternetFTPSocket::sendFile);
// a smaller one is read whole first. Returns the open descriptor and the size, or -1.
constexpr int64_t kStreamUpload = int64_t{1} << 20;

int ftpOpenLargeSource(const std::string& local, int64_t& size) {
  const std::string host = path::toHost(local);
  if (host.empty()) return -1;
  // O_CLOEXEC keeps the descriptor from being inherited by programs this process starts.
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // Only regular files of at least 1048576 bytes are streamed. One byte less, or a file that
  // cannot be opened, returns -1, and the caller reads the file whole instead.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kStreamUpload) {
    ::close(fd);
    return -1;
  }
  size = static_cast<int64_t>(st.st_size);
  return fd;
}

}  // namespace

void cls_InternetFTPJob::uploadReceiving(double now) {
  // An upload takes several passes: one starts the sending, later ones watch it, the one that sees
  // SENDED closes the data connection, and the rest wait for the final code.
  if (collectFinalCodes()) WAITTIME = now;
  if (finalRefused_) {
    fail();
    PROGRESS = 100;
    return;
  }
  if (!Socket) {
    // The data went out and the data connection was closed: the server's 226 confirms the file.
    if (finalOk_) {
      STATUS = ID_InternetFTPJobStat_Done;
      PROGRESS = 100;
    } else if (timedOut(now) || !CONTROLCHANNEL->CONNECTED()) {
      fail();
      PROGRESS = 100;
    }
    return;
  }
  if (Socket->SENDED) {
    // In stream mode, closing the data connection is what tells the server that the file is
    // complete, so this has to come before the wait for 226.
    std::exchange(Socket, nullptr)->DESTROY();
    WAITTIME = now;
    return;
  }
  if (Socket->SENDING || Socket->sendPending()) {
    if (Socket->SENDING) {
      WAITTIME = now;
      Socket->SENDING = false;
    }
    if (timedOut(now) || Socket->CLOSED()) {
      fail();
      PROGRESS = 100;
    }
    return;
  }
  // PROGRESS leaves 0 when the sending starts. If it is not 0 here, with nothing pending and
  // nothing completed, the sending broke off, and the job fails instead of sending the file twice.
  if (PROGRESS != 0) {
    fail();
    PROGRESS = 100;
    return;
  }
  const std::string local = LOCALFILEFULL();
  Socket->EXPECTEDSIZE = mdl_Global::hFile()->SIZE(local);
  int64_t size = 0;
  if (const int fd = ftpOpenLargeSource(local, size); fd >= 0) {
    // Marked as started before the bytes are handed over, so that a later pass does not start
    // again.
    PROGRESS = 1;
    WAITTIME = now;
    Socket->sendFile(fd, size);
    return;
  }
  std::string bytes = mdl_Global::hFile()->READBINARY(local, true);
  PROGRESS = 1;
  WAITTIME = now;
  if (bytes.empty()) {
    Socket->SENDED = true;  // nothing to send: the closed data connection is the whole file
    return;
  }
  Socket->sendBytes(std::move(bytes));
}

void cls_InternetFTPJob::downloadReceiving(double now) {
  // The final code can come before the last data, so it is only noted here and weighed further
  // down.
  if (collectFinalCodes()) WAITTIME = now;
  if (Socket && Socket->received() != seenBytes_) {
    seenBytes_ = Socket->received();
    WAITTIME = now;
  }
  if (finalRefused_ || !Socket) {
    fail();
    return;
  }
  // What came so far goes to disk in large writes, so the disk works while the network does and
  // the download never sits in memory whole. Small remainders wait for the end.
  if (!partWrite(Socket->BUFFER.size() >= kPartWrite ? std::string_view(Socket->BUFFER) : std::string_view())) {
    fail();
    return;
  }
  // The socket is told only after the write succeeded, so bytes are not dropped before they are
  // stored.
  if (Socket->BUFFER.size() >= kPartWrite) Socket->bufferStored();
  if (!(Socket->CLOSED() && finalOk_)) {
    if (timedOut(now) || (!CONTROLCHANNEL->CONNECTED() && !finalOk_)) fail();
    return;
  }
  if (auto client = FTP())
    client->DOACTION(selfAs<cls_InternetFTPJob>(), "Schreibe Datei ", LOCALFILEFULL(), ID_InternetFTPIndicator_Check);
  // The target appears only if the remainder was written too. If that write fails, partFinish is
  // skipped and fail() removes the part file.
  const bool written = partWrite(Socket->BUFFER) && partFinish();
  Socket->BUFFER.clear();
  std::exchange(Socket, nullptr)->DESTROY();
  if (!written) {
    fail();
    return;
  }
  STATUS = ID_InternetFTPJobStat_Done;
  PROGRESS = 100;
}

namespace {

// Jobs and queues carry a number: they are found by it, or by position when forced; 0 for none.
template <class T>
int32_t ftpNumberedFind(const std::vector<Ref<T>>& pItems, int32_t pID) {
  // The result is a position counted from 1, and of several entries with the same number the first
  // is found.
  for (size_t i = 0; i < pItems.size(); ++i)
    if (pItems[i]->ID == pID) return static_cast<int32_t>(i + 1);
  return 0;
}

template <class T>
int32_t ftpNumberedPosition(const std::vector<Ref<T>>& pItems, const Variant& pID, bool pForceIndex) {
  // With entries numbered 7 and 9, an unforced 9 gives position 2. A forced 9 is past the end and
  // gives 0, while a forced 2 gives the second entry.
  const int32_t at = pForceIndex ? pID.toLong() : ftpNumberedFind(pItems, pID.toLong());
  return at >= 1 && at <= static_cast<int32_t>(pItems.size()) ? at : 0;
}

// A negative number keeps the entry's own.
template <class T>
void ftpNumberedAdd(std::vector<Ref<T>>& pItems, const Ref<T>& pEntry, int32_t pID) {
  if (!pEntry) raise(err::ObjectRequired);
  pItems.push_back(pEntry);
  if (pID >= 0) pEntry->ID = pID;
}

}  // namespace

// ---- a queue --------------------------------------------------------------------------------------

Ref<cls_InternetFTPJob> cls_InternetFTPQueue::ITEM(const Variant& pID, bool pForceIndex) {
  const int32_t at = ftpNumberedPosition(jobs_, pID, pForceIndex);
  if (at == 0) return nullptr;
  Ref<cls_InternetFTPJob> job = jobs_[static_cast<size_t>(at - 1)];
  // add does not set a parent, so an entry that came in that way is tied to its queue when it is
  // fetched.
  job->setPARENT(selfAs<cls_InternetFTPQueue>());
  return job;
}

int32_t cls_InternetFTPQueue::FIND(int32_t pID) { return ftpNumberedFind(jobs_, pID); }

bool cls_InternetFTPQueue::REMOVE(const Variant& pID, bool pForceIndex) {
  const int32_t at = ftpNumberedPosition(jobs_, pID, pForceIndex);
  if (at == 0) return false;
  jobs_.erase(jobs_.begin() + (at - 1));
  return true;
}

Ref<cls_InternetFTPJob> cls_InternetFTPQueue::add(const Ref<cls_InternetFTPJob>& pEntry, int32_t pID) {
  ftpNumberedAdd(jobs_, pEntry, pID);
  return nullptr;
}

Ref<cls_InternetFTP> cls_InternetFTPQueue::FTP() {
  auto queues = parent_.get();
  return queues ? queues->PARENT() : nullptr;
}

Ref<cls_InternetFTPJob> cls_InternetFTPQueue::CREATE() {
  auto job = make<cls_InternetFTPJob>();
  // Counting up before use gives each job of a client its own number, starting above the counter's
  // present value.
  if (auto client = FTP()) job->ID = ++client->JOBIDCOUNTER;
  job->setPARENT(selfAs<cls_InternetFTPQueue>());
  jobs_.push_back(job);
  return job;
}

int32_t cls_InternetFTPQueue::UPLOAD(const std::string& pLocalFile, const std::string& pRemoteFile) {
  auto job = CREATE();
  job->LOCALFOLDER = cls_StringURL::path(pLocalFile);
  job->LOCALFILE = cls_StringURL::file(pLocalFile);
  job->REMOTEFOLDER = cls_StringURL::path(pRemoteFile);
  job->REMOTEFILE = cls_StringURL::file(pRemoteFile);
  job->SORT = ID_InternetFTP_Upload;
  return job->ID;
}

int32_t cls_InternetFTPQueue::DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile) {
  // The arguments are swapped because a download fills the same four path fields as an upload. The
  // new job is the last in the list, so its kind can be corrected there.
  const int32_t id = UPLOAD(pLocalFile, pRemoteFile);
  jobs_.back()->SORT = ID_InternetFTP_Download;
  return id;
}

int32_t cls_InternetFTPQueue::LIST(const std::string& pRemoteFile) {
  auto job = CREATE();
  job->REMOTEFOLDER = cls_StringURL::path(pRemoteFile);
  job->REMOTEFILE = cls_StringURL::file(pRemoteFile);
  job->SORT = ID_InternetFTP_List;
  return job->ID;
}

void cls_InternetFTPQueue::EXECUTE() {
  auto keep = self();
  auto client = FTP();
  // The count is read anew on every turn, since a job's pass can run the event loop and the queue
  // may change meanwhile. The job itself is held by its own reference.
  for (int32_t i = 1; i <= count(); ++i) {
    Ref<cls_InternetFTPJob> job = jobs_[static_cast<size_t>(i - 1)];
    // With the socket budget used up no new job is started, though running jobs earlier in the
    // queue have had their pass.
    if (client && client->SOCKETS()->count() >= client->SOCKETMAX && job->STATUS == ID_InternetFTPJobStat_Waiting)
      return;
    const bool endedBefore = job->ENDED();
    job->EXECUTE();
    // A job that has just ended gets its clean-up pass at once, so that its connection is free for
    // the next job in the same round.
    if (!endedBefore && job->ENDED()) job->EXECUTE();
    // An exclusive job, or one that could not start yet, ends the round, and the jobs behind it
    // get no pass.
    if (job->EXCLUSIVE || job->STATUS == ID_InternetFTPJobStat_Waiting) return;
  }
}

int32_t cls_InternetFTPQueue::COUNTSTATUS(int32_t pStatus) {
  int32_t n = 0;
  for (const auto& j : jobs_) n += j->STATUS == pStatus ? 1 : 0;
  return n;
}

// ---- the collection of queues -----------------------------------------------------------------------

Ref<cls_InternetFTPQueue> cls_InternetFTPQueues::ITEM(const Variant& pID, bool pForceIndex) {
  const int32_t at = ftpNumberedPosition(queues_, pID, pForceIndex);
  if (at == 0) return nullptr;
  Ref<cls_InternetFTPQueue> q = queues_[static_cast<size_t>(at - 1)];
  q->setPARENT(selfAs<cls_InternetFTPQueues>());
  return q;
}

int32_t cls_InternetFTPQueues::FIND(int32_t pID) { return ftpNumberedFind(queues_, pID); }

bool cls_InternetFTPQueues::REMOVE(const Variant& pID, bool pForceIndex) {
  const int32_t at = ftpNumberedPosition(queues_, pID, pForceIndex);
  if (at == 0) return false;
  queues_.erase(queues_.begin() + (at - 1));
  return true;
}

Ref<cls_InternetFTPQueue> cls_InternetFTPQueues::add(const Ref<cls_InternetFTPQueue>& pEntry, int32_t pID) {
  ftpNumberedAdd(queues_, pEntry, pID);
  return nullptr;
}

Ref<cls_InternetFTPQueue> cls_InternetFTPQueues::CREATE() {
  auto q = make<cls_InternetFTPQueue>();
  q->setPARENT(selfAs<cls_InternetFTPQueues>());
  // Queues share the counter with jobs but take its value before counting up: at 5 the queue gets
  // 5 and the next job 7.
  if (auto client = PARENT()) q->ID = client->JOBIDCOUNTER++;
  queues_.push_back(q);
  return q;
}

void cls_InternetFTPQueues::EXECUTE() {
  auto keep = self();
  // The queues take turns, each giving its jobs one round, so jobs in different queues advance
  // side by side.
  for (int32_t i = 1; i <= count(); ++i) {
    Ref<cls_InternetFTPQueue> q = queues_[static_cast<size_t>(i - 1)];
    q->EXECUTE();
  }
}

int32_t cls_InternetFTPQueues::COUNTSTATUS(int32_t pStatus) {
  int32_t n = 0;
  for (const auto& q : queues_) n += q->COUNTSTATUS(pStatus);
  return n;
}

Ref<cls_InternetFTPJob> cls_InternetFTPQueues::JOB(int32_t pJobID) {
  // Job numbers are looked up across all queues; the first queue that has the number supplies the
  // job.
  for (const auto& q : queues_)
    if (q->EXISTS(pJobID)) return q->ITEM(Variant(pJobID), false);
  return nullptr;
}

bool cls_InternetFTPQueues::JOBEXISTS(int32_t pJobID) {
  for (const auto& q : queues_)
    if (q->EXISTS(pJobID)) return true;
  return false;
}

void cls_InternetFTPQueues::FLUSH() {
  // Only queues without jobs go. Jobs that are done or failed still count until they are removed.
  std::erase_if(queues_, [](const Ref<cls_InternetFTPQueue>& q) { return q->count() == 0; });
}

}  // namespace zrv::stavik
