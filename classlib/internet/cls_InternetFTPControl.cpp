// The FTP control connection; see cls_InternetFTP.h.
#include <chrono>

#include "classlib/Library.h"
#include "classlib/internet/cls_InternetFTP.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"

namespace zrv::stavik {

// Every name here is bound to a member of the class. Trailing parameters wrapped in opt may be
// left out by the caller and then take the value given.
ZRV_CLASS(cls_InternetFTPControl, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_InternetFTPControl;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("FTP", &C::FTP, &C::setFTP);
  c.field("COMMANDPASSIVE", &C::COMMANDPASSIVE);
  c.field("PASSIVE", &C::PASSIVE);
  c.field("PASSIVESOCKET", &C::PASSIVESOCKET);
  c.field("JOBIDCOUNTER", &C::JOBIDCOUNTER);
  c.field("TIMEOUT", &C::TIMEOUT);
  c.propSet("Socket", &C::Socket, &C::setSocket);
  c.method("CONNECTED", &C::CONNECTED);
  c.method("CLOSED", &C::CLOSED);
  // 21 is the standard FTP control port.
  c.method("CONNECT", &C::CONNECT, {"pRemoteHost", "pUserName", "pPassword", opt("pRemotePort", 21)});
  c.method("DISCONNECT", &C::DISCONNECT);
  c.method("QUIT", &C::QUIT);
  c.method("WAITFORCONNECT", &C::WAITFORCONNECT);
  c.method("WAITFORDISCONNECT", &C::WAITFORDISCONNECT);
  c.method("WAITFORRESPONSE", &C::WAITFORRESPONSE, {"pCode", opt("pDisconnectOnTimeout", true)});
  c.method("SENDCOMMAND", &C::SENDCOMMAND, {"pCommand", opt("pDisconnectOnTimeout", true)});
  c.method("WAITFORSENDED", &C::WAITFORSENDED, {opt("pDisconnectOnTimeout", true)});
  c.prop("CONSOLEVISIBLE", &C::CONSOLEVISIBLE, &C::letCONSOLEVISIBLE);
  c.prop("CONSOLE", &C::CONSOLE, &C::letCONSOLE);
  c.method("CONTROLCREATE", &C::CONTROLCREATE);
  c.method("DESTROY", &C::DESTROY);
  c.propSet("CONTROLPARENT", &C::CONTROLPARENT, &C::setCONTROLPARENT);
  c.field("USED", &C::USED);
  c.field("ID", &C::ID);
  c.get("CHILDPOOL", &C::CHILDPOOL);
  c.field("CONSOLEUSER", &C::CONSOLEUSER);
  c.prop("LASTCODE", &C::LASTCODE, &C::letLASTCODE);
  c.field("SENDED", &C::SENDED);
  c.field("SENDING", &C::SENDING);
  c.method("WAITFOROK", &C::WAITFOROK, {opt("pDisconnectOnTimeout", true)});
  c.method("SENDDIRECT", &C::SENDDIRECT, {"pCommand"});
  c.method("WAITCOMMAND", &C::WAITCOMMAND, {"pCommand", opt("pDisconnectOnTimeout", true)});
  c.method("PRINTLINE", &C::PRINTLINE, {"pLine"});
}

namespace {

// Only these three codes count as success. Others that FTP also uses for good news, such as 226,
// 230 or 331, do not, so the login compares exact codes through WAITFORRESPONSE instead.
bool ftpPositive(int32_t code) { return code == 150 || code == 200 || code == 250; }

}  // namespace

cls_InternetFTPControl::cls_InternetFTPControl() = default;

cls_InternetFTPControl::~cls_InternetFTPControl() {
  // The signal links go before the socket is closed: their handlers use this object, and one of
  // them calls self(), which must not happen during destruction. Errors are swallowed because an
  // exception leaving a destructor ends the program.
  links_.clear();
  if (socket_) {
    try {
      socket_->DESTROY();
    } catch (const Error&) {
    }
  }
  if (consoleForm_) {
    try {
      dispatch::set(consoleForm_, "vFTP", nullptr);
      mdl_Dialog::unloadForm(consoleForm_);
    } catch (const Error&) {
    }
  }
}

void cls_InternetFTPControl::setSocket(const Ref<cls_InternetFTPSocket>& pValue) {
  // Dropping the old links first keeps a replaced socket from reporting into this object. Passing
  // null therefore simply detaches the control from its socket, which CONNECT and DESTROY rely on.
  links_.clear();
  socket_ = pValue;
  if (!socket_) return;
  links_.emplace_back(socket_->DATAARRIVAL.connect([this](std::string& data, int32_t) { onArrival(data); }));
  links_.emplace_back(socket_->evClosed.connect([this] {
    // DESTROY can take this object out of its owner's pool, so a reference is held until the
    // handler returns.
    auto keep = self();
    printText("Connection closed");
    // Without a job as parent nobody else would clean up, so the control does it itself. With a
    // job, the job's next passes notice the lost connection and close the channel.
    if (!parent_.get()) DESTROY();
  }));
  links_.emplace_back(socket_->evConnected.connect([this] { printText("Connected to server"); }));
  links_.emplace_back(socket_->SENDCOMPLETE.connect([this] {
    SENDED = true;
    SENDING = false;
  }));
  // Progress only raises SENDING. Whoever waits lowers it again, so finding it raised once more
  // proves that bytes moved in between.
  links_.emplace_back(socket_->SENDPROGRESS.connect([this](int32_t, int32_t) {
    SENDING = true;
    SENDED = false;
  }));
}

// CONNECTED and CLOSED are not opposites: a socket that is still connecting or has an error is
// neither. A missing socket counts as closed.
bool cls_InternetFTPControl::CONNECTED() { return socket_ && socket_->STATE() == ID_InternetFTPSocket_Connected; }
bool cls_InternetFTPControl::CLOSED() { return !socket_ || socket_->STATE() == ID_InternetFTPSocket_Closed; }

// ---- console --------------------------------------------------------------------------------------

ObjectRef cls_InternetFTPControl::ownConsoleWindow() {
  // The window is made on first need and then kept. Its vFTP points back here and is cleared again
  // before the form is unloaded.
  if (!consoleForm_) {
    consoleForm_ = mdl_Dialog::hCreateDialog("frm_InternetFTPConsole");
    if (consoleForm_) {
      try {
        dispatch::set(consoleForm_, "vFTP", self());
      } catch (const Error&) {
      }
    }
  }
  return consoleForm_;
}

void cls_InternetFTPControl::dropConsoleWindow() {
  if (!consoleForm_) return;
  // The member is emptied before the calls out, so a nested call finds nothing left to drop, and
  // an error leaves no stale form behind.
  ObjectRef form = std::exchange(consoleForm_, nullptr);
  try {
    dispatch::set(form, "vFTP", nullptr);
    mdl_Dialog::unloadForm(form);
  } catch (const Error&) {
  }
}

ObjectRef cls_InternetFTPControl::CONSOLE() {
  // A console supplied by the user takes precedence, and the control's own window is then not
  // created.
  if (CONSOLEUSER) return CONSOLEUSER;
  ObjectRef form = ownConsoleWindow();
  if (!form) return nullptr;
  return dispatch::get(form, "con_Terminal").toObject();
}

void cls_InternetFTPControl::letCONSOLE(const ObjectRef& pUserConsole) {
  // The own window must be hidden before CONSOLEUSER is set, because letCONSOLEVISIBLE does not
  // touch the form once a user console is there.
  letCONSOLEVISIBLE(false);
  CONSOLEUSER = pUserConsole;
}

bool cls_InternetFTPControl::CONSOLEVISIBLE() const { return CONSOLEUSER ? true : consoleVisible_; }

void cls_InternetFTPControl::letCONSOLEVISIBLE(bool pVis) {
  // Setting the value it already has returns early, so no window is created just to be hidden.
  if (pVis == consoleVisible_) return;
  consoleVisible_ = pVis;
  if (CONSOLEUSER) return;
  if (ObjectRef form = ownConsoleWindow()) {
    try {
      if (pVis)
        dispatch::invoke(form, "SHOW", 0);
      else
        dispatch::invoke(form, "HIDE");
    } catch (const Error&) {
    }
  }
}

void cls_InternetFTPControl::printText(const std::string& text) {
  // Unlike PRINTLINE this does not ask CONSOLEVISIBLE, so the text also reaches a hidden window
  // and may create it.
  if (ObjectRef console = CONSOLE()) dispatch::invoke(console, "PRINTTEXT", text);
}

void cls_InternetFTPControl::PRINTLINE(const std::string& pLine) {
  if (!CONSOLEVISIBLE()) return;
  if (ObjectRef console = CONSOLE()) dispatch::invoke(console, "PRINTLINE", pLine);
}

// ---- replies --------------------------------------------------------------------------------------

void cls_InternetFTPControl::onArrival(std::string& data) {
  if (!socket_ || !CONNECTED()) return;
  auto keep = self();
  // The lines returned are for the console and the passive reply. The codes stay in replies_ until
  // a wait or a job takes them with takeCode.
  const std::vector<std::string> lines = replies_.feed(data);
  for (const std::string& line : lines) {
    printText("< " + line);
    // The blank after 227 marks the final line of a reply; a continued reply has a hyphen there.
    if (line.size() >= 4 && line.compare(0, 4, "227 ") == 0) passiveReply(line);
  }
}

void cls_InternetFTPControl::passiveReply(const std::string& line) {
  const auto address = ftp::readPassive(line);
  // An unreadable address makes no socket. The job then sees its Socket still null and gives up at
  // its time limit.
  if (!address) return;
  printText("[Creating socket for data stream]");
  auto job = parent_.get();
  auto client = ftp_.get();
  if (!job || !client || !socket_) return;
  // passiveHost chooses the host from the announced address, the server's address on the control
  // connection and the allowForeignPassiveHost setting. The port is used as announced.
  const std::string host = ftp::passiveHost(*address, socket_->peerAddress(), allowForeignPassiveHost);
  auto data = client->SOCKETS()->CREATE("Passive data channel for job " + std::to_string(job->ID));
  data->setCONTROL(selfAs<cls_InternetFTPControl>());
  // The job's waits look for a non-null Socket, so this assignment is their sign that the passive
  // reply was understood. The job then waits for the connection itself.
  job->Socket = data;
  data->CONNECT(host, address->port);
}

void cls_InternetFTPControl::letLASTCODE(int32_t pValue) {
  // Zero stands for "no reply" and empties the store instead of adding a code.
  if (pValue == 0)
    replies_.clear();
  else
    replies_.setLastCode(pValue);
}

// ---- waits ----------------------------------------------------------------------------------------

bool cls_InternetFTPControl::waitTrue(const std::function<bool()>& done) {
  // TIMEOUT is in seconds, and a negative value counts as 0. The deadline is fixed once, so
  // activity during the wait does not extend it; WAITFORSENDED has its own loop for that.
  const auto limit = std::chrono::duration<double>(TIMEOUT < 0 ? 0 : TIMEOUT);
  const auto deadline = EventLoop::Clock::now() + std::chrono::duration_cast<EventLoop::Clock::duration>(limit);
  return EventLoop::current().waitUntilTrue(done, deadline);
}

bool cls_InternetFTPControl::WAITFORCONNECT() {
  auto keep = self();
  if (CONNECTED()) return true;
  bool failed = false;
  const bool ok = waitTrue([&] {
    if (CONNECTED()) return true;
    // A refused or broken attempt never becomes connected.
    const int32_t st = socket_ ? socket_->STATE() : 0;
    failed = st == ID_InternetFTPSocket_Closed || st == ID_InternetFTPSocket_Error;
    return failed;
  });
  // The wait also ends with true when the attempt failed, so both values are needed to recognise
  // success.
  if (ok && !failed) return true;
  DISCONNECT();
  return false;
}

bool cls_InternetFTPControl::WAITFORDISCONNECT() {
  auto keep = self();
  return waitTrue([&] { return CLOSED(); });
}

int32_t cls_InternetFTPControl::waitNextCode(bool pDisconnectOnTimeout) {
  auto keep = self();
  int32_t code = 0;
  const bool answered = waitTrue([&] {
    // Stored codes are looked at before the connection state, so a reply that came just before the
    // server closed still counts.
    if (replies_.hasCode()) {
      code = replies_.takeCode();
      return true;
    }
    return !CONNECTED();  // a closed connection gives no more answers
  });
  // A closed connection counts as answered, so only a real timeout disconnects. In both cases the
  // result is 0, which is no FTP code.
  if (!answered && pDisconnectOnTimeout) DISCONNECT();
  return code;
}

bool cls_InternetFTPControl::WAITFORRESPONSE(int32_t pCode, bool pDisconnectOnTimeout) {
  // Exactly one code is consumed, whether it fits or not: waiting for 220 while 421 is stored
  // returns false and the 421 is gone.
  if (replies_.hasCode()) return replies_.takeCode() == pCode;  // a code already there counts
  return waitNextCode(pDisconnectOnTimeout) == pCode;
}

bool cls_InternetFTPControl::WAITFOROK(bool pDisconnectOnTimeout) {
  return ftpPositive(waitNextCode(pDisconnectOnTimeout));
}

bool cls_InternetFTPControl::WAITFORSENDED(bool pDisconnectOnTimeout) {
  auto keep = self();
  auto& loop = EventLoop::current();
  // Events already queued run first. SENDING is then cleared, so only progress from here on renews
  // the clock.
  loop.yield();
  SENDING = false;
  auto start = EventLoop::Clock::now();
  const auto limit = std::chrono::duration_cast<EventLoop::Clock::duration>(std::chrono::duration<double>(TIMEOUT));
  for (;;) {
    if (SENDING) {
      start = EventLoop::Clock::now();  // progress renews the clock
      SENDING = false;
    }
    // SENDED is tested before the connection, so a command that went out completely counts even if
    // the server closed right after it.
    if (SENDED) return true;
    if (!CONNECTED()) return false;
    if (EventLoop::Clock::now() - start > limit) break;
    // The limit is on idle time, not on the whole send: with TIMEOUT 20, progress seen at second
    // 15 moves the end to second 35.
    loop.waitUntil(start + limit);
  }
  if (pDisconnectOnTimeout) DISCONNECT();
  return false;
}

// ---- commands -------------------------------------------------------------------------------------

bool cls_InternetFTPControl::send(const std::string& command) {
  const auto framed = ftp::frameCommand(command);
  if (!framed) return false;
  // Old codes and the old SENDED mark must go before the data is handed over. Otherwise the next
  // wait could take an earlier command's reply or completion for this one.
  replies_.clear();
  SENDED = false;
  printText(ftp::echoCommand(command));
  socket_->SENDDATA(*framed);
  return true;
}

bool cls_InternetFTPControl::SENDDIRECT(const std::string& pCommand) {
  // Returns without waiting. The job's step-by-step listing uses this and watches SENDED and the
  // reply codes on its later passes.
  if (!CONNECTED()) return false;
  return send(pCommand);
}

bool cls_InternetFTPControl::SENDCOMMAND(const std::string& pCommand, bool pDisconnectOnTimeout) {
  if (!CONNECTED()) return false;
  auto keep = self();
  if (!send(pCommand)) return false;
  // True means that the command was sent; the reply is still to be collected.
  return WAITFORSENDED(pDisconnectOnTimeout);
}

bool cls_InternetFTPControl::WAITCOMMAND(const std::string& pCommand, bool pDisconnectOnTimeout) {
  if (!SENDCOMMAND(pCommand, pDisconnectOnTimeout)) return false;
  return WAITFOROK(true);
}

// ---- login and closing ----------------------------------------------------------------------------

bool cls_InternetFTPControl::CONNECT(const std::string& pRemoteHost, const std::string& pUserName,
                                     const std::string& pPassword, int32_t pRemotePort) {
  auto client = ftp_.get();
  if (!client) return false;
  auto keep = self();
  // A new socket for every attempt; the one of an earlier attempt leaves the table, so retries
  // do not use up the socket budget.
  if (socket_) {
    auto old = socket_;
    // Detached before it is destroyed, so that its closing signal cannot reach the handler that
    // would DESTROY a control without a parent.
    setSocket(nullptr);
    try {
      old->DESTROY();
    } catch (const Error&) {
    }
  }
  auto s = client->SOCKETS()->CREATE("Control channel");
  s->setCONTROL(selfAs<cls_InternetFTPControl>());
  setSocket(s);
  // Every connection gets its own clean-up: without this a second QUIT (after a RECONNECT) would
  // find the first one's mark, send "QUIT" and leave the new connection open and logged in.
  destroyed_ = false;
  // The login data is kept because CONTROLCREATE logs its children in with it.
  remoteHost_ = pRemoteHost;
  userName_ = pUserName;
  password_ = pPassword;
  remotePort_ = pRemotePort;
  DISCONNECT();
  replies_.clear();
  socket_->CONNECT(pRemoteHost, pRemotePort);
  // Each step runs only if the one before succeeded. An unexpected code returns false but leaves
  // the connection open, so the caller has to clean up, as CONTROLCREATE does.
  return WAITFORCONNECT() && WAITFORRESPONSE(220, true) && SENDCOMMAND("USER " + pUserName, true) &&
         WAITFORRESPONSE(331, true) && SENDCOMMAND("PASS " + pPassword, true) && WAITFORRESPONSE(230, true);
}

void cls_InternetFTPControl::DISCONNECT() {
  if (CLOSED()) return;
  auto keep = self();
  socket_->DISCONNECT();
  // Waiting runs the event loop, so other handlers may execute before this returns.
  WAITFORDISCONNECT();
}

void cls_InternetFTPControl::QUIT() {
  auto keep = self();
  if (CONNECTED()) SENDCOMMAND("QUIT", true);
  DESTROY();
}

// ---- the pool -------------------------------------------------------------------------------------

Variant cls_InternetFTPControl::CHILDPOOL() {
  // Positions start at 1; an empty pool gives an array with bounds 1 to 0.
  Array a(VarType::Object, 1, static_cast<int32_t>(children_.size()));
  for (size_t i = 0; i < children_.size(); ++i) a.set(static_cast<int32_t>(i + 1), Variant(ObjectRef(children_[i])));
  return Variant(std::move(a));
}

Ref<cls_InternetFTPControl> cls_InternetFTPControl::CONTROLCREATE() {
  auto keep = self();
  for (size_t i = 0; i < children_.size();) {
    Ref<cls_InternetFTPControl> child = children_[i];
    if (child->USED) {
      ++i;
      continue;
    }
    const int32_t st = child->socket_ ? child->socket_->STATE() : 0;
    // An idle child whose connection is still up is already logged in and can be handed out at
    // once.
    if (st == ID_InternetFTPSocket_Connected || st == ID_InternetFTPSocket_Open) {
      PRINTLINE("Reusing control thread #" + std::to_string(child->ID));
      child->USED = true;
      return child;
    }
    PRINTLINE("Cleaning up control thread #" + std::to_string(child->ID));
    child->DESTROY();
    // The child normally removes itself from the pool in its DESTROY, so it is erased here only if
    // it still stands at this position. The index stays put because the next child has moved into
    // it.
    if (i < children_.size() && children_[i] == child) children_.erase(children_.begin() + static_cast<long>(i));
  }
  auto client = ftp_.get();
  // Two places are kept free, enough for the child's control socket and its job's data socket.
  // With SOCKETMAX 10, creation stops once 8 sockets exist.
  if (!client || client->SOCKETS()->count() >= client->SOCKETMAX - 2) return nullptr;
  ++childCounter_;
  PRINTLINE("Creating new control thread #" + std::to_string(childCounter_));
  auto child = make<cls_InternetFTPControl>();
  child->ID = childCounter_;
  child->TIMEOUT = TIMEOUT;
  child->CONSOLEUSER = CONSOLEUSER;
  child->letCONSOLEVISIBLE(CONSOLEVISIBLE());
  try {
    if (ObjectRef console = child->CONSOLE()) dispatch::let(console, "BACKCOLOR", Variant(int32_t{128}));
  } catch (const Error&) {
  }
  child->setCONTROLPARENT(selfAs<cls_InternetFTPControl>());
  child->USED = true;
  child->setFTP(client);
  // The child joins the pool, marked as used, before CONNECT runs the event loop, so a nested call
  // neither reuses nor removes it.
  children_.push_back(child);
  if (child->CONNECT(remoteHost_, userName_, password_, remotePort_)) return child;
  // A child that could not log in is of no use to a later job: it leaves the pool at once.
  child->USED = false;
  // With an owner set, DESTROY would only park a child whose connection is still open. Without one
  // it closes fully, but then cannot leave the pool by itself, hence the erase below.
  child->setCONTROLPARENT(nullptr);
  child->DESTROY();
  std::erase(children_, child);
  return nullptr;
}

void cls_InternetFTPControl::DESTROY() {
  if (destroyed_) return;
  auto keep = self();
  while (!children_.empty()) {
    const size_t before = children_.size();
    Ref<cls_InternetFTPControl> first = children_.front();
    first->DESTROY();
    // A child with a live connection only parks itself and stays in the list. Erasing it here is
    // what lets the loop end.
    if (children_.size() == before && !children_.empty() && children_.front() == first)
      children_.erase(children_.begin());
  }
  auto owner = controlParent_.get();
  const int32_t st = socket_ ? socket_->STATE() : 0;
  // A pooled child with a live connection is not torn down but marked free, so that CONTROLCREATE
  // can give it to the next job without a new login.
  if (owner && (st == ID_InternetFTPSocket_Open || st == ID_InternetFTPSocket_Connected)) {
    PRINTLINE("Closing control thread #" + std::to_string(ID));
    USED = false;
    return;
  }
  PRINTLINE("Destroying control thread #" + std::to_string(ID));
  // Set before DISCONNECT, whose wait can deliver the closed signal and so call DESTROY again.
  destroyed_ = true;
  try {
    DISCONNECT();
  } catch (const Error&) {
  }
  if (socket_) {
    auto s = socket_;
    setSocket(nullptr);
    try {
      s->DESTROY();
    } catch (const Error&) {
    }
  }
  dropConsoleWindow();
  if (owner) std::erase(owner->children_, selfAs<cls_InternetFTPControl>());
}

}  // namespace zrv::stavik
