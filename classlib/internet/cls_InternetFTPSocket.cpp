// The FTP client's sockets and their table; see cls_InternetFTP.h.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <limits>

#include "classlib/Library.h"
#include "classlib/app/cls_Time.h"
#include "classlib/data/mdl_package.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/Random.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/net/Winsock.h"

namespace zrv::stavik {

// The hidden window of a socket: its socket control and a short log of its traffic.
class frm_InternetFTPSocket : public forms::Form {
  ZRV_OBJECT(frm_InternetFTPSocket)
 public:
  frm_InternetFTPSocket();
  // Hands out a shared reference, so the socket object and Form_Unload can each hold the control
  // while the window is being taken down.
  Ref<net::Winsock> ctl_Socket() {
    return std::dynamic_pointer_cast<net::Winsock>(control<net::Winsock>("ctl_Socket").self());
  }
  forms::TextBox& txt_Log() { return control<forms::TextBox>("txt_Log"); }
  ObjectRef vOwner() const { return owner_.get(); }
  void setvOwner(const ObjectRef& pValue) { owner_ = pValue; }

 protected:
  void Form_Resize() override;
  void Form_Unload(int16_t& Cancel) override;

 private:
  // The socket holds its window through form_, so the way back is weak; two strong references
  // would keep both alive for ever.
  WeakLink<Object> owner_;
};

namespace {
// The control names here must match the ones that ctl_Socket() and txt_Log() look up.
constexpr const char* kFtpSocketDesign = R"(ZRVFORM 1
Begin Form frm_InternetFTPSocket
  Caption = "Socket"
  Width = 5430
  Height = 3990
  Begin VB.TextBox txt_Log
    MultiLine = -1
    ScrollBars = 2
    Left = 0
    Top = 0
    Width = 5310
    Height = 3510
  End
  Begin MSWinsockLib.Winsock ctl_Socket
  End
End
)";
}  // namespace

ZRV_CLASS(frm_InternetFTPSocket, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.get("ctl_Socket", &frm_InternetFTPSocket::ctl_Socket);
  c.propSet("vOwner", &frm_InternetFTPSocket::vOwner, &frm_InternetFTPSocket::setvOwner);
}

frm_InternetFTPSocket::frm_InternetFTPSocket() : Form(kFtpSocketDesign) {}

void frm_InternetFTPSocket::Form_Resize() {
  try {
    txt_Log().Move(0, Variant(0), Variant(ScaleWidth()), Variant(ScaleHeight()));
  } catch (const Error&) {
    // A minimised window has no inner area to fill.
  }
}

// Closing the window (by the user or by the socket's DESTROY) closes the connection first and
// then ends the socket; when the socket is the one unloading its window, its DESTROY is already
// running and the call does nothing.
void frm_InternetFTPSocket::Form_Unload(int16_t& /*Cancel*/) {
  // The wait below runs other events, and DESTROY drops the socket's reference to this window, so
  // the window holds itself until the handler returns.
  auto keep = self();
  Ref<net::Winsock> sock;
  try {
    sock = ctl_Socket();
  } catch (const Error&) {
  }
  // A missing or failing control reads as state 0, the closed state, which ends the wait below
  // instead of throwing out of it.
  auto stateOf = [&sock]() -> int32_t {
    try {
      return sock ? sock->State() : 0;
    } catch (const Error&) {
      return 0;
    }
  };
  try {
    if (stateOf() != 0) {
      sock->Close();
      while (stateOf() != 0) {
        setCaption("CLOSING " + std::to_string(static_cast<int>(random::next() * 100.0f)));
        EventLoop::current().waitFor(EventLoop::kSlice);
      }
    }
  } catch (const Error&) {
  }
  // The owner is null when bindWindow was not called or the socket is already gone; then closing
  // the connection is the whole job.
  if (auto owner = std::dynamic_pointer_cast<cls_InternetFTPSocket>(vOwner())) {
    try {
      owner->DESTROY();
    } catch (const Error&) {
    }
  }
}

ZRV_CLASS(cls_InternetFTPSocket, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPSocket;
  c.implements("tmp_Data");
  c.field("EXPECTEDSIZE", &C::EXPECTEDSIZE);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.propSet("Socket", &C::Socket, &C::setSocket);
  c.field("SENDED", &C::SENDED);
  c.field("SENDING", &C::SENDING);
  c.field("BUFFER", &C::BUFFER);
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("CONTROL", &C::CONTROL, &C::setCONTROL);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("CONNECTED", &C::CONNECTED);
  c.method("CLOSED", &C::CLOSED);
  c.method("DISCONNECT", &C::DISCONNECT);
  c.method("WAITFORCONNECT", &C::WAITFORCONNECT);
  c.method("WAITFORDISCONNECT", &C::WAITFORDISCONNECT);
  // A script that leaves the argument out has the connection closed when the wait times out.
  c.method("WAITFORSENDED", &C::WAITFORSENDED, {opt("pDisconnectOnTimeout", true)});
  c.method("LOGADD", &C::LOGADD, {"pT", opt("pCR", false)});
  c.method("SENDDATA", &C::SENDDATA, {"pT"});
  c.method("DESTROY", &C::DESTROY);
  c.method("STATE", &C::STATE);
  c.method("CONNECT", &C::CONNECT, {"pHost", "pPort"});
  c.method("CONSOLE", &C::CONSOLE);
  c.method("FTP", &C::FTP);
  // The published event has the same name as the method CLOSED, so its C++ member needs another
  // one, evClosed; CONNECTED is handled in the same way.
  c.event("CLOSED", &C::evClosed, {});
  c.event("CONNECTED", &C::evConnected, {});
  c.event("CONNECTIONREQUEST", &C::CONNECTIONREQUEST, {"pRequestId"});
  c.event("DATAARRIVAL", &C::DATAARRIVAL, {"pData", "pTotal"});
  c.event("SOCKETERROR", &C::SOCKETERROR,
          {"Number", "DESCRIPTION", "Scode", "Source", "HelpFile", "HelpContext", "CancelDisplay"});
  c.event("SENDCOMPLETE", &C::SENDCOMPLETE, {});
  c.event("SENDPROGRESS", &C::SENDPROGRESS, {"pBytesSent", "pBytesRemain"});
}

ZRV_CLASS(cls_InternetFTPSockets, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPSockets;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.prop("MAXIMUM", &C::MAXIMUM, &C::letMAXIMUM);
  c.field("SHOW", &C::SHOW);
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", false)});
  c.method("EXISTS", &C::EXISTS, {"pID", opt("pForceIndex", false)});
  c.method("FIND", &C::FIND, {"pID", opt("pForceIndex", false)});
  c.method("count", &C::count);
  c.method("REMOVE", &C::REMOVE, {"pID", opt("pForceIndex", false)});
  c.method("CREATE", &C::CREATE, {"pDescription"});
}

namespace {

// The password of a "PASS " text never reaches a log.
std::string ftpSocketLogText(const std::string& t) {
  // The limit counts bytes: a text of 20 still goes to echoCommand, one of 21 is logged as ">
  // BINARY DATA 21 BYTES".
  if (t.size() > 20) return "> BINARY DATA " + std::to_string(t.size()) + " BYTES";
  return ftp::echoCommand(t);
}

// A file sent by sendFile is read in pieces of this size, and the next piece is handed to the
// socket control once less than kSourceLowWater of the earlier ones waits there: the kernel's
// buffer keeps the connection busy meanwhile, and the sender holds about one piece in memory.
constexpr int64_t kSourcePiece = int64_t{1} << 20;
// In numbers, a piece is 1048576 bytes and the mark 262144, so at most 262143 + 1048576 = 1310719
// bytes of a file are handed over and not yet reported as sent.
constexpr int64_t kSourceLowWater = int64_t{256} << 10;

}  // namespace

// ---- one socket ---------------------------------------------------------------------------------

cls_InternetFTPSocket::cls_InternetFTPSocket() {
  auto form = make<frm_InternetFTPSocket>();
  form_ = form;
  winsock_ = form->ctl_Socket();
  hook();
}

// The links go before Close, because their handlers would otherwise run on an object that is being
// destroyed. Errors are swallowed, as an exception leaving a destructor ends the program.
cls_InternetFTPSocket::~cls_InternetFTPSocket() {
  dropSource();
  links_.clear();
  if (winsock_) {
    try {
      winsock_->Close();
    } catch (const Error&) {
    }
  }
  winsock_.reset();
  if (auto form = std::dynamic_pointer_cast<forms::Form>(form_)) {
    try {
      form->unloadForm();
    } catch (const Error&) {
    }
  }
}

// The handlers capture a plain this, so the links must not outlive the socket; DESTROY and the
// destructor both clear them.
void cls_InternetFTPSocket::hook() {
  links_.emplace_back(winsock_->DataArrival.connect([this](int32_t total) { onArrival(total); }));
  links_.emplace_back(winsock_->CloseEvent.connect([this] { onClose(); }));
  links_.emplace_back(winsock_->ConnectEvent.connect([this] { onConnect(); }));
  links_.emplace_back(winsock_->ConnectionRequest.connect([this](int32_t id) {
    LOGADD("[Connection request]");
    CONNECTIONREQUEST.raise(id);
  }));
  links_.emplace_back(winsock_->SendProgress.connect([this](int32_t s, int32_t r) { onSendProgress(s, r); }));
  links_.emplace_back(winsock_->SendComplete.connect([this] { onSendComplete(); }));
  links_.emplace_back(winsock_->Error.connect([this](int16_t n, std::string& d, int32_t sc, const std::string& src,
                                                     const std::string& hf, int32_t hc, bool& cancel) {
    // A listener of SOCKETERROR may drop the last outside reference or call DESTROY, hence the
    // reference held here and the second look at winsock_ after the event.
    auto keep = self();
    sendPending_ = false;
    if (sourceActive_) {
      // With the file marked as failed, a later onSendComplete does not report it as sent.
      sourceFailed_ = true;
      dropSource();
    }
    SOCKETERROR.raise(n, d, sc, src, hf, hc, cancel);
    if (winsock_) winsock_->Close();
  }));
}

ObjectRef cls_InternetFTPSocket::winsockObject() const { return winsock_; }

// The constructor leaves the window without an owner, so CREATE and dataSpawn call this right
// after make. Without it, closing the window would close the connection but not end the socket.
void cls_InternetFTPSocket::bindWindow() {
  if (auto form = std::dynamic_pointer_cast<frm_InternetFTPSocket>(form_)) form->setvOwner(self());
}

void cls_InternetFTPSocket::showWindow() {
  if (auto form = std::dynamic_pointer_cast<forms::Form>(form_)) form->Show(Variant(0), Variant::missing());
}

std::string cls_InternetFTPSocket::peerAddress() const { return winsock_ ? winsock_->RemoteHostIP() : std::string(); }

std::string cls_InternetFTPSocket::logText() const {
  auto form = std::dynamic_pointer_cast<frm_InternetFTPSocket>(form_);
  return form ? form->txt_Log().Text() : std::string();
}

// The ID lives in the DATA object, not in the socket or its control, so it can still be read after
// DESTROY has released those two.
std::string cls_InternetFTPSocket::ID() { return DATA()->ID().toString(); }

void cls_InternetFTPSocket::letID(const std::string& pValue) {
  DATA()->letID(Variant(pValue));
  setCaption("vSocket [" + pValue + "]");
}

void cls_InternetFTPSocket::setCaption(const std::string& text) {
  if (auto form = std::dynamic_pointer_cast<forms::Form>(form_)) form->setCaption(text);
}

// The client is reached through the table. A socket without a table, such as a fresh one from
// dataSpawn, gets null, and then has no timeout and no progress display.
Ref<cls_InternetFTP> cls_InternetFTPSocket::FTP() {
  auto table = parent_.get();
  return table ? table->PARENT() : nullptr;
}

// The console of the control object takes precedence over the client's; with neither, printConsole
// prints nothing.
ObjectRef cls_InternetFTPSocket::CONSOLE() {
  if (auto control = control_.get()) return control->CONSOLE();
  if (auto client = FTP()) return client->CONSOLE();
  return nullptr;
}

void cls_InternetFTPSocket::printConsole(const std::string& text) {
  ObjectRef console = CONSOLE();
  if (console) dispatch::invoke(console, "PRINTTEXT", text);
}

int32_t cls_InternetFTPSocket::STATE() { return winsock_ ? winsock_->State() : 0; }
bool cls_InternetFTPSocket::CONNECTED() { return winsock_ && winsock_->State() == net::sckConnected; }
// A released control counts as closed, so a DESTROY that runs during WAITFORCONNECT or
// WAITFORDISCONNECT ends that wait.
bool cls_InternetFTPSocket::CLOSED() { return !winsock_ || winsock_->State() == net::sckClosed; }

// Starts the connection; the outcome shows in the control's state, which WAITFORCONNECT watches,
// and in the connect and error events.
void cls_InternetFTPSocket::CONNECT(const std::string& pHost, int32_t pPort) {
  if (winsock_) winsock_->Connect(Variant(pHost), Variant(pPort));
}

void cls_InternetFTPSocket::DISCONNECT() {
  if (CLOSED()) return;
  winsock_->Close();
  WAITFORDISCONNECT();
}

// Compares the time passed since waitStart_ with the client's TIMEOUT, read afresh on each call:
// with a start of 100 and a TIMEOUT of 30, 130 still waits and 131 gives up. Without a client
// there is no limit. The three waits share waitStart_, so one begun inside another restarts the
// clock for both.
bool cls_InternetFTPSocket::timedOut() const {
  auto self = const_cast<cls_InternetFTPSocket*>(this);
  auto client = self->FTP();
  return client && mdl_Global::hTime()->PASSED() > waitStart_ + client->TIMEOUT;
}

bool cls_InternetFTPSocket::WAITFORCONNECT() {
  waitStart_ = mdl_Global::hTime()->PASSED();
  // Events run inside the loop and may release the last outside reference to this socket; the same
  // holds for the other two waits.
  auto keep = self();
  auto& loop = EventLoop::current();
  while (!CONNECTED()) {
    loop.waitFor(EventLoop::kSlice);
    if (timedOut()) {
      // DISCONNECT starts a wait of its own and resets waitStart_, which no longer matters here
      // because the method returns next.
      DISCONNECT();
      return false;
    }
    if (CLOSED() || STATE() == net::sckError) {
      // A refused or failed connection never becomes connected; waiting on would only burn the time.
      return false;
    }
  }
  return true;
}

// On a timeout the result is false and the connection is left in whatever state it has reached.
bool cls_InternetFTPSocket::WAITFORDISCONNECT() {
  waitStart_ = mdl_Global::hTime()->PASSED();
  auto keep = self();
  auto& loop = EventLoop::current();
  while (!CLOSED()) {
    loop.waitFor(EventLoop::kSlice);
    if (timedOut()) return false;
  }
  return true;
}

// The timeout measures silence, not the length of the send. onSendProgress sets SENDING, and the
// loop clears it and restarts the clock, so with a TIMEOUT of 30 a long upload that reports
// progress every 10 is not cut off. SENDED, set by onSendComplete, ends the wait with success.
bool cls_InternetFTPSocket::WAITFORSENDED(bool pDisconnectOnTimeout) {
  waitStart_ = mdl_Global::hTime()->PASSED();
  auto keep = self();
  auto& loop = EventLoop::current();
  loop.yield();
  SENDING = false;
  for (;;) {
    if (SENDING) {
      waitStart_ = mdl_Global::hTime()->PASSED();
      SENDING = false;
    }
    if (SENDED) return true;
    if (timedOut()) break;
    loop.waitFor(EventLoop::kSlice);
  }
  if (pDisconnectOnTimeout) DISCONNECT();
  return false;
}

void cls_InternetFTPSocket::LOGADD(const std::string& pT, bool pCR) {
  // A longer text is left out altogether, not shortened: 100 bytes are logged, 101 are not.
  if (pT.size() > 100) return;
  auto form = std::dynamic_pointer_cast<frm_InternetFTPSocket>(form_);
  if (!form) return;
  // Added at the end through the selection, which costs only what is added (the log is never
  // shortened; a long session must not copy all of it for every line); the caret stays at the end.
  forms::TextBox& log = form->txt_Log();
  log.setSelStart(std::numeric_limits<int32_t>::max());  // clamped to the end of the text
  log.setSelText(pCR ? pT + "\r\n" : pT);
}

void cls_InternetFTPSocket::SENDDATA(const std::string& pT) { sendBytes(pT); }

void cls_InternetFTPSocket::sendBytes(std::string pT) {
  // The log line and the pending flag both read pT, so they have to come before the move empties
  // it.
  LOGADD(ftpSocketLogText(pT));
  if (!winsock_) return;
  sendPending_ = !pT.empty();
  winsock_->sendText(std::move(pT));
}

void cls_InternetFTPSocket::bufferStored() {
  // Bytes taken out of BUFFER go on counting in stored_: with 3000 stored and 500 in BUFFER,
  // stored_ becomes 3500. The size must be added before the clear.
  stored_ += static_cast<int64_t>(BUFFER.size());
  BUFFER.clear();  // keeps its room for the next arrivals
}

// Takes over fd: dropSource closes it after the last piece is read, on a failure, or when the
// socket ends. The caller must not close it as well.
void cls_InternetFTPSocket::sendFile(int fd, int64_t size) {
  // Closes the file of an earlier send first; overwriting sourceFd_ while it is open would leak
  // that descriptor.
  dropSource();
  sourceFd_ = fd;
  sourceSize_ = size;
  sourceHanded_ = sourceSent_ = 0;
  sourceFailed_ = false;
  sourceActive_ = size > 0;
  LOGADD("> BINARY DATA " + std::to_string(size) + " BYTES");
  if (!winsock_) {
    sourceActive_ = false;
    dropSource();
    return;
  }
  sendPending_ = size > 0;
  if (sourceActive_) feedSource();
}

// Tops up the control's queue. For a file of 2500000 bytes the first call hands over 1048576; the
// next piece follows once at least 786433 are reported sent, and the last one is 402848 bytes.
// After that sourceFd_ is -1 and further calls do nothing.
void cls_InternetFTPSocket::feedSource() {
  while (sourceFd_ >= 0 && sourceHanded_ - sourceSent_ < kSourceLowWater) {
    const auto want = static_cast<size_t>(std::min(kSourcePiece, sourceSize_ - sourceHanded_));
    std::string piece(want, '\0');
    size_t got = 0;
    // read may return fewer bytes than asked for, so it is repeated until the piece is full. An
    // interrupted call is tried again; end of file or another error leaves the piece short.
    while (got < want) {
      const ssize_t n = ::read(sourceFd_, piece.data() + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got < want || !winsock_) {
      // The file shrank or could not be read: what was sent is not the file, so the send never
      // completes.
      sourceFailed_ = true;
      sendPending_ = false;
      dropSource();
      return;
    }
    // The count is advanced and a finished file closed before the hand-over, so a progress event
    // that arrives during sendText sees this piece as handed out and does not read past the end.
    sourceHanded_ += static_cast<int64_t>(want);
    if (sourceHanded_ == sourceSize_) dropSource();
    try {
      winsock_->sendText(std::move(piece));
    } catch (const Error&) {
      // Treated like a failed read: the file is closed and the send is no longer pending.
      sourceFailed_ = true;
      sendPending_ = false;
      dropSource();
      return;
    }
  }
}

// The descriptor is set to -1 as it is closed, so repeated calls do not close it twice.
// sourceActive_ is left alone, since the last piece may still be on its way when the file is
// closed.
void cls_InternetFTPSocket::dropSource() noexcept {
  if (sourceFd_ >= 0) ::close(std::exchange(sourceFd_, -1));
}

void cls_InternetFTPSocket::onArrival(int32_t total) {
  if (!winsock_) return;
  auto keep = self();
  // Counts arrivals nested through the yield at the end of this method.
  ++arrivalDepth_;
  // A data socket has no listener for the text itself: it goes straight into BUFFER then.
  const bool heard = DATAARRIVAL.hasSubscribers();
  std::string data;
  if (heard) {
    data = winsock_->takeText();
    BUFFER += data;
  } else {
    winsock_->appendTextTo(BUFFER);
  }
  const int64_t got = received();
  auto table = parent_.get();
  auto client = table ? table->PARENT() : nullptr;
  // EXPECTEDSIZE is an estimate that doubles until it covers what has come: 1024 with 5000 bytes
  // received becomes 8192. Doubling stops at 1 << 30, which keeps the result within 32 bits.
  if (EXPECTEDSIZE > 0 && client) {
    while (EXPECTEDSIZE < got && EXPECTEDSIZE < (1 << 30)) EXPECTEDSIZE *= 2;
    client->DOPROGRESS(nullptr, "Download", static_cast<int32_t>(got), EXPECTEDSIZE,
                       ID_InternetFTPIndicator_Download);
  }
  if (form_) setCaption("vSocket [" + ID() + "]" + std::to_string(got));
  // BUFFER already contains this text when the listeners run, so they can work with either the new
  // part or the whole.
  if (heard) DATAARRIVAL.raise(data, total);
  // Just the outermost arrival yields. One delivered during that yield runs at depth 2 and returns
  // without yielding, so a fast sender cannot pile up calls on the stack.
  if (arrivalDepth_ < 2) EventLoop::current().yield();
  --arrivalDepth_;
}

void cls_InternetFTPSocket::onSendProgress(int32_t sent, int32_t remain) {
  auto keep = self();
  if (sourceActive_) {
    // What is left of the whole file, not of the pieces the control holds.
    sourceSent_ += sent;
    // The clamp is for large files: with 2900000000 bytes left, 2147483647 is reported.
    remain = static_cast<int32_t>(std::min<int64_t>(sourceSize_ - sourceSent_, INT32_MAX));
  }
  // These two flags are what WAITFORSENDED polls: the send is not finished, but it is moving.
  SENDED = false;
  SENDING = true;
  auto client = FTP();
  // The estimate grows until it covers the rest, and the difference is shown as done: 1000 with
  // 3000 remaining becomes 4000, shown as 1000 of 4000.
  if (EXPECTEDSIZE > 0 && client) {
    while (EXPECTEDSIZE < remain && EXPECTEDSIZE < (1 << 30)) EXPECTEDSIZE *= 2;
    client->DOPROGRESS(nullptr, "Upload", EXPECTEDSIZE - remain, EXPECTEDSIZE, ID_InternetFTPIndicator_Upload);
  }
  setCaption("vSocket [" + ID() + "]" + std::to_string(sent) + " / " + std::to_string(remain));
  SENDPROGRESS.raise(sent, remain);
  // Comes after the listeners; if one of them called DESTROY, the file is closed and feedSource
  // returns without reading.
  if (sourceActive_) feedSource();
}

void cls_InternetFTPSocket::onSendComplete() {
  auto keep = self();
  // After a failure feedSource has no file left to read, so this branch returns without setting
  // SENDED and a partial file is not announced as complete.
  if (sourceActive_) {
    // The control ran dry between two pieces of a file: only its last piece completes the send.
    if (sourceFailed_ || sourceSent_ < sourceSize_) {
      feedSource();
      return;
    }
    sourceActive_ = false;
    dropSource();
  }
  SENDED = true;
  SENDING = false;
  sendPending_ = false;
  LOGADD("[Send Complete]");
  setCaption("vSocket [" + ID() + "]");
  printConsole("vSocket " + ID() + " finished uploading");
  // Raised last, when the state of the finished send is settled, so a listener can start the next
  // send from here without having its flags overwritten.
  SENDCOMPLETE.raise();
}

void cls_InternetFTPSocket::onConnect() {
  auto keep = self();
  printConsole("vSocket " + ID() + " connected");
  LOGADD("[Connected]");
  evConnected.raise();
}

void cls_InternetFTPSocket::onClose() {
  auto keep = self();
  // After the other side has closed, the control still needs its own Close before it reaches the
  // closed state that CLOSED() and the waits look for.
  if (winsock_) winsock_->Close();
  LOGADD("[Closed]");
  printConsole("vSocket " + ID() + " closed");
  const int64_t got = received();
  // Up to 5000 bytes the text itself is printed; from 5001 on, just the number.
  printConsole(got <= 5000 ? "RECEIVED: " + BUFFER : "RECEIVED: " + std::to_string(got) + " bytes");
  evClosed.raise();
}

void cls_InternetFTPSocket::DESTROY() {
  // DESTROY comes back to itself twice: unloading the window runs Form_Unload, and REMOVE at the
  // end calls it for a socket still in the table. The flag is set before either can happen, so
  // both return here.
  if (destroyed_) return;
  destroyed_ = true;
  auto keep = self();
  // Comes before DISCONNECT, whose wait still delivers events; with the file closed, a late
  // progress event cannot hand over another piece.
  dropSource();
  try {
    DISCONNECT();
    if (winsock_) winsock_->Close();
  } catch (const Error&) {
  }
  // The links are kept until the disconnect is over, so events raised during it still reach their
  // handlers.
  links_.clear();
  winsock_.reset();
  if (auto form = std::dynamic_pointer_cast<forms::Form>(form_)) {
    try {
      form->unloadForm();
    } catch (const Error&) {
    }
  }
  form_.reset();
  try {
    printConsole("vSocket terminate " + ID() + " closed");
  } catch (const Error&) {
  }
  // Gives up the table's slot. When REMOVE started the DESTROY, the slot is already empty and this
  // lookup normally finds nothing.
  if (auto table = parent_.get(); table && table->PARENT()) table->REMOVE(Variant(ID()));
}

// Writes a version mark and the ID, in the order dataRead takes them back. The connection, BUFFER
// and DESCRIPTION are not stored.
void cls_InternetFTPSocket::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant("1.0"), DATA()->ID()};
  pFile->STORE(items);
}

void cls_InternetFTPSocket::dataRead(const Ref<tmp_FileIO>& pFile) {
  // With another version mark the ID is neither read nor changed.
  if (upper(pFile->READFNC().toString()) != "1.0") return;
  DATA()->letID(pFile->READFNC());
}

// Copies the ID alone. pcDone stays as it was when the other object is not a socket, which tells
// the caller that nothing was copied.
void cls_InternetFTPSocket::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  if (auto other = std::dynamic_pointer_cast<cls_InternetFTPSocket>(objectOf(pOther))) {
    DATA()->letID(other->DATA()->ID());
    pcDone = true;
  }
}

void cls_InternetFTPSocket::dataPack(std::string& pcPackage) {
  Variant id = DATA()->ID();
  pcPackage = mdl_package::pack(std::span<const Variant>(&id, 1));
}

void cls_InternetFTPSocket::dataUnpack(std::string& prPackage) {
  Variant id;
  // unpack writes through this reference into id, so id must outlive the call.
  Variant target = Variant::ref(id);
  mdl_package::unpack(prPackage, ParamArray(&target, 1));
  DATA()->letID(Variant(id.toString()));
}

void cls_InternetFTPSocket::dataSpawn(Ref<tmp_Data>& pcNewInstance) {
  auto s = make<cls_InternetFTPSocket>();
  // The new socket has a bound window but no table yet, so FTP() gives null until PARENT is set.
  s->bindWindow();
  pcNewInstance = s;
}

// ---- the table ----------------------------------------------------------------------------------

void cls_InternetFTPSockets::letMAXIMUM(int32_t pValue) {
  if (pValue < 0) raise(err::InvalidCall);
  // Growing adds empty slots. Shrinking drops the table's references to the sockets in the slots
  // cut off, without calling DESTROY on them.
  slots_.resize(static_cast<size_t>(pValue));
}

// Returns a slot number counted from 1, or 0 for no match. With pForceIndex the range alone is
// checked, so an empty slot 3 of 5 is still "found": EXISTS says true while ITEM returns null.
int32_t cls_InternetFTPSockets::FIND(const Variant& pID, bool pForceIndex) {
  if (pForceIndex) {
    const int32_t n = pID.toLong();
    return n > 0 && n <= MAXIMUM() ? n : 0;
  }
  // IDs are compared as text, and the first match wins.
  const std::string id = pID.toString();
  for (int32_t i = 1; i <= MAXIMUM(); ++i) {
    const auto& s = slots_[static_cast<size_t>(i - 1)];
    if (s && s->ID() == id) return i;
  }
  return 0;
}

Ref<cls_InternetFTPSocket> cls_InternetFTPSockets::ITEM(const Variant& pID, bool pForceIndex) {
  const int32_t i = FIND(pID, pForceIndex);
  return i > 0 ? slots_[static_cast<size_t>(i - 1)] : nullptr;
}

bool cls_InternetFTPSockets::EXISTS(const Variant& pID, bool pForceIndex) { return FIND(pID, pForceIndex) > 0; }

int32_t cls_InternetFTPSockets::count() {
  int32_t n = 0;
  for (const auto& s : slots_) n += s ? 1 : 0;
  return n;
}

bool cls_InternetFTPSockets::REMOVE(const Variant& pID, bool pForceIndex) {
  const int32_t i = FIND(pID, pForceIndex);
  // A socket that is not there counts as removed, so the result is true here too.
  if (i == 0) return true;
  Ref<cls_InternetFTPSocket> s = slots_[static_cast<size_t>(i - 1)];
  // The slot is emptied before DESTROY, which calls REMOVE again and must not find this socket
  // there; the local reference keeps it alive meanwhile.
  slots_[static_cast<size_t>(i - 1)].reset();
  if (s) s->DESTROY();
  return true;
}

Ref<cls_InternetFTPSocket> cls_InternetFTPSockets::CREATE(const std::string& pDescription) {
  size_t slot = 0;
  while (slot < slots_.size() && slots_[slot]) ++slot;
  // A full table grows by five: with 5 slots taken it becomes 10, and the new socket goes into
  // slot 6 with ID "6". Otherwise the lowest free slot is used, so the number of a removed socket
  // comes back.
  if (slot == slots_.size()) slots_.resize(slots_.size() + 5);
  auto s = make<cls_InternetFTPSocket>();
  s->bindWindow();
  slots_[slot] = s;
  // Until the table is set, the socket cannot reach its client, and so neither TIMEOUT nor the
  // client's console.
  s->setPARENT(selfAs<cls_InternetFTPSockets>());
  s->DESCRIPTION = pDescription;
  s->letID(std::to_string(slot + 1));
  if (SHOW) s->showWindow();
  return s;
}

}  // namespace zrv::stavik
