/*
 * Sends and receives text messages over TCP, each message framed by a closing sequence. A cls_TCP
 * owns a sending and a receiving half, and each half owns a collection of connections with one
 * socket apiece. Socket events enter at the connection, which queues messages and raises numbered
 * events; these climb through the collection and the half to cls_TCP::hDispatch, which turns them
 * into the public events. Handlers may send again while a send is waiting, so arrivals are held
 * back per thread and reported later from the event loop. Parents must be set before use, and
 * DEINIT cuts these links.
 */
#include "classlib/internet/cls_TCP.h"

#include <chrono>
#include <cmath>

#include "classlib/Library.h"
#include "platform/EventLoop.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/net/SocketForms.h"
#include "platform/net/Winsock.h"

namespace zrv::stavik {

ZRV_CLASS(cls_TCPStats, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_TCPStats;
  c.field("RECEIVECOUNT", &C::RECEIVECOUNT);
  c.field("RECEIVEDATA", &C::RECEIVEDATA);
  c.field("SENDCOUNT", &C::SENDCOUNT);
  c.field("SENDDATA", &C::SENDDATA);
}

ZRV_CLASS(cls_TCPLocal, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_TCPLocal;
  c.method("HOST", &C::HOST);
  c.method("IP", &C::IP);
}

ZRV_CLASS(cls_TCPConnection, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_TCPConnection;
  c.propSet("hParent", &C::gethParent, &C::sethParent);
  c.field("LOCALPORT", &C::LOCALPORT);
  c.method("BUFFER", &C::BUFFER);
  c.method("QUEUE", &C::QUEUE);
  c.field("DATACOUNT", &C::DATACOUNT);
  c.method("RECEIVE", &C::RECEIVE, {"pMyPort", "pHandle"});
  c.method("SEND", &C::SEND);
  c.method("DEINIT", &C::DEINIT);
  c.method("REMOTEPORT", &C::REMOTEPORT);
  c.method("REMOTEIP", &C::REMOTEIP);
}

ZRV_CLASS(cls_TCPConnections, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_TCPConnections;
  c.propSet("hParent", &C::gethParent, &C::sethParent);
  c.method("CREATE", &C::CREATE);
  c.method("FIND", &C::FIND, {"pIP", "pPort"});
  c.method("REMOVE", &C::REMOVE, {"pCon"});
  c.method("COLLECT", &C::COLLECT, {"pMessageContainer"});
  c.method("ITEM", &C::ITEM, {"pIndex"});
  c.method("count", &C::count);
  c.method("RAISE", &C::RAISE, {"pEvent", "pLocalPort", "pRemoteIP", "pRemotePort", "pMessage"});
  c.method("DEINIT", &C::DEINIT);
  c.event("ConEvent", &C::ConEvent, {"pEvent", "pLocalPort", "pRemoteIP", "pRemotePort", "pMessage"});
}

ZRV_CLASS(cls_TCPReceive, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_TCPReceive;
  c.propSet("hParent", &C::gethParent, &C::sethParent);
  c.field("CONNECTIONS", &C::CONNECTIONS);
  c.prop("PORT", &C::PORT, &C::letPORT);
  c.method("RESET", &C::RESET);
  c.method("SHUTDOWN", &C::SHUTDOWN);
  c.method("INIT", &C::INIT);
  c.method("COLLECT", &C::COLLECT);
  c.method("DEINIT", &C::DEINIT);
  c.event("ConEvent", &C::ConEvent, {"pEvent", "pLocalPort", "pRemoteIP", "pRemotePort", "pMessage"});
}

ZRV_CLASS(cls_TCPSend, kLibrary, ClassKind::NotCreatable, "") {
  using C = cls_TCPSend;
  c.propSet("hParent", &C::gethParent, &C::sethParent);
  c.field("CONNECTIONS", &C::CONNECTIONS);
  c.method("MESSAGE", &C::MESSAGE, {"pIP", "pPort", "prData"});
  c.method("DEINIT", &C::DEINIT);
  c.event("ConEvent", &C::ConEvent, {"pEvent", "pLocalPort", "pRemoteIP", "pRemotePort", "pMessage"});
}

ZRV_CLASS(cls_TCP, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TCP;
  c.method("INCOME", &C::INCOME);
  c.method("THIS", &C::THIS);
  c.field("AUTO", &C::AUTO);
  c.field("SEND", &C::SEND);
  c.field("RECEIVE", &C::RECEIVE);
  c.method("STATS", &C::STATS);
  c.method("DEINIT", &C::DEINIT);
  c.event("MessageUndeliverable", &C::MessageUndeliverable, {"pMessage"});
  c.event("MessageDelivered", &C::MessageDelivered, {"pMessage"});
  c.event("MessageReceived", &C::MessageReceived, {"pNewMessages"});
  c.event("ConnectionClosed", &C::ConnectionClosed, {"pLocalPort"});
  c.event("ConnectionEstablished", &C::ConnectionEstablished, {"pLocalPort", "pRemoteIP", "pRemotePort"});
  c.event("ConnectionError", &C::ConnectionError,
          {"pLocalPort", "pRemoteIP", "pRemotePort", "pErrorNumber", "pDescription"});
}

namespace {

// The control belongs to the form, so the caller has to keep rForm for as long as it uses the
// socket and hand it to unloadTcpForm afterwards.
Ref<net::Winsock> newTcpSocket(ObjectRef& rForm) {
  auto form = make<net::frm_TCPSocket>();
  rForm = form;
  return form->sck_Socket();
}

void unloadTcpForm(ObjectRef& rForm) {
  // The reference is dropped even when unloading fails with an Error, and an already empty one is
  // accepted, so a second call does no harm.
  if (auto form = std::dynamic_pointer_cast<forms::Form>(rForm)) {
    try {
      form->unloadForm();
    } catch (const Error&) {
    }
  }
  rForm.reset();
}

}  // namespace

// The arrivals held back on this thread while one of its sends waits (see cls_TCP.h).
struct TcpHeldArrivals {
  int32_t sendWaits = 0;  // SEND waits running, one inside the other
  bool draining = false;
  bool drainPosted = false;
  std::deque<std::weak_ptr<cls_TCPConnection>> connections;

  // One instance per thread, so no locking is needed: the sends, the events and the drain that
  // share it all run on the same thread's loop.
  static TcpHeldArrivals& here() {
    thread_local TcpHeldArrivals held;
    return held;
  }
  void hold(cls_TCPConnection& c) {
    // held_ keeps a connection from being listed twice however many chunks arrive during the wait.
    // The list holds weak references, so a connection that goes away meanwhile is skipped by
    // drain().
    if (c.held_) return;
    c.held_ = true;
    connections.push_back(c.selfAs<cls_TCPConnection>());
  }
  // Reported from the thread's loop, not from the send that just ended: that send may itself run
  // inside a handler, and the reports would nest again.
  void postDrain() {
    // drainPosted allows one posted drain at a time; drain() clears it first, so that a later wait
    // can post again.
    if (connections.empty() || drainPosted) return;
    drainPosted = true;
    EventLoop::current().post([] { here().drain(); });
  }
  void drain() {
    drainPosted = false;
    // A handler called from the drain may run the loop itself and so reach a second drain. That
    // one returns here, which leaves the order of the list to the outer one.
    if (sendWaits > 0 || draining) return;  // the send's end, or the running drain, goes on
    draining = true;
    // A destructor does this so that it also happens when a handler throws. postDrain() returns at
    // once when the list is empty, so a normal end posts nothing.
    struct End {
      TcpHeldArrivals& h;
      ~End() {
        h.draining = false;
        if (h.sendWaits == 0) h.postDrain();  // a handler failed: the rest later
      }
    } end{*this};
    // The condition is checked again for each connection, because a handler called by
    // releaseHeld() can change both the counter and the list. The entry is removed before the
    // call, so the connection can be listed anew during it.
    while (sendWaits == 0 && !connections.empty()) {
      std::weak_ptr<cls_TCPConnection> next = std::move(connections.front());
      connections.pop_front();
      if (auto c = next.lock()) c->releaseHeld();
    }
  }
};

// ---- cls_TCPLocal -----------------------------------------------------------------------------

cls_TCPLocal::~cls_TCPLocal() {
  socket_.reset();
  unloadTcpForm(form_);
}

Ref<net::Winsock> cls_TCPLocal::socket() {
  // The socket is made at the first question for name or address, so a cls_TCPLocal that is not
  // asked costs no form.
  if (!socket_) socket_ = newTcpSocket(form_);
  return socket_;
}

std::string cls_TCPLocal::HOST() { return socket()->LocalHostName(); }
std::string cls_TCPLocal::IP() { return socket()->LocalIP(); }

// ---- cls_TCPConnection ------------------------------------------------------------------------

cls_TCPConnection::cls_TCPConnection() { socket_ = newTcpSocket(form_); }

cls_TCPConnection::~cls_TCPConnection() { DEINIT(); }

// Does not return null: it gives the message now being assembled or sent and makes an empty one on
// first use. onError reports this same object as undeliverable.
Ref<cls_TCPMessage> cls_TCPConnection::BUFFER() {
  if (!buffer_) buffer_ = make<cls_TCPMessage>();
  return buffer_;
}

Ref<cls_TCPMessages> cls_TCPConnection::QUEUE() {
  if (!queue_) queue_ = make<cls_TCPMessages>();
  return queue_;
}

void cls_TCPConnection::wire() {
  // RECEIVE and every SEND call this, but the events are connected once. It has to come before
  // Accept or Connect, or their first events would find no handler.
  if (!links_.empty() || !socket_) return;
  std::weak_ptr<cls_TCPConnection> weak = selfAs<cls_TCPConnection>();
  // Each handler keeps the connection alive while it runs: it may leave its collection inside.
  links_.emplace_back(socket_->DataArrival.connect([weak](int32_t n) {
    if (auto me = weak.lock()) me->onArrival(n);
  }));
  links_.emplace_back(socket_->SendComplete.connect([weak] {
    if (auto me = weak.lock()) me->onSendComplete();
  }));
  links_.emplace_back(socket_->ConnectEvent.connect([weak] {
    if (auto me = weak.lock()) me->onConnect();
  }));
  links_.emplace_back(socket_->CloseEvent.connect([weak] {
    if (auto me = weak.lock()) me->onClose();
  }));
  links_.emplace_back(socket_->Error.connect(
      [weak](int16_t number, std::string& description, int32_t, const std::string&, const std::string&, int32_t,
             bool&) {
        if (auto me = weak.lock()) me->onError(number, description);
      }));
}

void cls_TCPConnection::RECEIVE(int32_t pMyPort, int32_t pHandle) {
  wire();
  // Mode 1 marks a receiving connection and mode 2 a sending one. onArrival, onSendComplete and
  // onConnect choose their work by it.
  mode_ = 1;
  LOCALPORT = pMyPort;
  socket_->Accept(pHandle);
}

// Gives 0 when the socket is gone or refuses the question, so events can still be raised for a
// connection that is being taken down.
int32_t cls_TCPConnection::REMOTEPORT() {
  try {
    return socket_ ? socket_->RemotePort() : 0;
  } catch (const Error&) {
    return 0;
  }
}

std::string cls_TCPConnection::REMOTEIP() {
  try {
    return socket_ ? socket_->RemoteHostIP() : std::string();
  } catch (const Error&) {
    return {};
  }
}

int32_t cls_TCPConnection::hLocalPort() {
  try {
    return socket_ ? socket_->LocalPort() : 0;
  } catch (const Error&) {
    return 0;
  }
}

cls_TCPStats* cls_TCPConnection::stats() {
  // Climbs from the connection to its collection and on to the cls_TCP. It is null once the
  // connection has been detached, so callers must test it; the object belongs to the cls_TCP and
  // is not to be kept.
  if (!hParent || !hParent->hParent) return nullptr;
  return hParent->hParent->STATS().get();
}

void cls_TCPConnection::raise(int32_t pEvent, const Ref<cls_TCPMessage>& pMessage) {
  if (hParent) hParent->RAISE(pEvent, hLocalPort(), REMOTEIP(), REMOTEPORT(), pMessage);
}

void cls_TCPConnection::SEND() {
  wire();
  mode_ = 2;
  // One loop sends the whole queue, each message after the control took the previous one, so the
  // chain of SendComplete events never nests. A SEND from a handler running inside that wait (a
  // message sent while another one is going out) runs a loop of its own: the outer loop is
  // suspended below it, and a message left to it would not go out before the handler returns.
  auto keep = selfAs<cls_TCPConnection>();
  ++sendDepth_;
  struct Leave {
    int32_t& depth;
    ~Leave() { --depth; }
  } leave{sendDepth_};
  for (;;) {
    if (pending_) {
      // Cleared before the event is raised, because its handler may call SEND again and would
      // otherwise report the same message a second time.
      pending_ = false;
      raise(ID_ConEvent_Delivered, BUFFER());
    }
    if (QUEUE()->count() == 0 || over_ || !socket_) return;
    const int16_t state = socket_->State();
    if (state == net::sckClosed) {
      // The message is only looked at, not taken: it stays first in the queue until the connection
      // stands and takeFirst() fetches it. Having it in buffer_ already lets onError name it when
      // the connection cannot be made.
      buffer_ = QUEUE()->ITEM(Variant(int32_t{1}));
      if (buffer_->DESTPORT > 0) {
        target_ = buffer_->DESTIP;
        targetPort_ = buffer_->DESTPORT;
        socket_->Connect(Variant(buffer_->DESTIP), Variant(buffer_->DESTPORT));
      }
      return;  // the Connect event sends
    }
    if (state != net::sckConnected) return;  // still connecting: the Connect event sends
    buffer_ = QUEUE()->takeFirst();
    // The frame is built once: contents may be large, and each copy of them shows.
    const std::string& seq = tcp_wire::closingSequence();
    std::string frame;
    if (buffer_->CONTENT.isString()) {
      const std::string& content = buffer_->CONTENT.stringRef();
      frame.reserve(content.size() + seq.size());
      frame.append(content);
    } else {
      frame = buffer_->CONTENT.toString();
    }
    // The two counts differ on purpose of this order: DATACOUNT gets the content alone, SENDDATA
    // the frame with its closing sequence. The size is kept because frame is moved away before the
    // end.
    const size_t contentSize = frame.size();
    frame.append(seq);
    if (cls_TCPStats* s = stats()) {
      s->SENDCOUNT += 1;
      s->SENDDATA += static_cast<double>(frame.size());
    }
    pending_ = true;
    DATACOUNT += static_cast<double>(contentSize);
    // The control reports once all it holds has gone, so any report after this hand-over will do.
    const uint64_t ticket = completions_;
    socket_->SendData(Variant(std::move(frame)));
    TcpHeldArrivals& held = TcpHeldArrivals::here();
    // From here on, arrivals on this thread are held back instead of reported. WaitEnd takes the
    // count back even if the wait throws, and only the outermost wait posts the drain.
    ++held.sendWaits;
    struct WaitEnd {
      TcpHeldArrivals& h;
      ~WaitEnd() {
        if (--h.sendWaits == 0) h.postDrain();
      }
    } waitEnd{held};
    // There is no time-out: the wait ends with a completion or with over_, so every path that ends
    // a connection must set over_.
    EventLoop::current().waitUntilTrue([this, ticket] { return completions_ > ticket || over_; },
                                       EventLoop::Clock::time_point::max());
  }
}

void cls_TCPConnection::onArrival(int32_t bytes) {
  if (!socket_) return;
  if (cls_TCPStats* s = stats()) {
    s->RECEIVECOUNT += 1;
    s->RECEIVEDATA += bytes;
  }
  // Taken from the control in either mode, and counted before the mode is checked, so dropped data
  // shows in the statistics as well. The counts here are raw bytes, closing sequences included.
  const std::string data = socket_->takeText(bytes);
  DATACOUNT += bytes;
  if (mode_ != 1) return;  // no peer sends on a connection it was sent on: dropped
  std::vector<std::string> frames;
  // An overlong frame is only noted, so that the complete frames in front of it are still
  // delivered before deliverArrived() reports the error.
  if (!framer_.append(data, frames)) tooLong_ = true;
  for (std::string& frame : frames) arrived_.push_back(std::move(frame));
  TcpHeldArrivals& held = TcpHeldArrivals::here();
  if (held.sendWaits > 0 && (!arrived_.empty() || tooLong_)) {
    held.hold(*this);
    return;
  }
  deliverArrived();
}

void cls_TCPConnection::releaseHeld() {
  // Cleared first, so that a handler which sends again can have this connection held a second
  // time. The order is messages, then close, then error; once the close has been handled, onError
  // finds over_ set and does nothing.
  held_ = false;
  auto keep = selfAs<cls_TCPConnection>();
  deliverArrived();
  if (closeHeld_) {
    // Reset before the call because onClose() sets it again if the connection was held anew during
    // deliverArrived(). The close then waits for the next release.
    closeHeld_ = false;
    onClose();
  }
  if (errorHeld_) {
    errorHeld_ = false;
    onError(heldErrorNumber_, heldErrorText_);
  }
}

void cls_TCPConnection::deliverArrived() {
  auto keep = selfAs<cls_TCPConnection>();
  // A handler of one frame may wait, and the next arrival is then handled inside it: whichever
  // call runs takes the oldest frame first, so the frames are queued in the order they came.
  while (!arrived_.empty()) {
    // A handler of the previous frame may have ended the connection; frames still waiting are then
    // not reported.
    if (over_) return;
    std::string frame = std::move(arrived_.front());
    arrived_.pop_front();
    auto msg = BUFFER();
    msg->SOURCEIP = REMOTEIP();
    msg->SOURCEPORT = REMOTEPORT();
    msg->DESTIP = socket_ ? socket_->LocalIP() : std::string();
    msg->DESTPORT = LOCALPORT;
    msg->CONTENT = Variant(std::move(frame));
    // Queued before the event is raised, because with AUTO set the event leads to COLLECT, which
    // looks for the message in this queue. buffer_ is renewed first too, so a nested arrival does
    // not write into this message.
    QUEUE()->push(msg);
    buffer_ = make<cls_TCPMessage>();
    raise(ID_ConEvent_Received, msg);
  }
  if (tooLong_ && !over_) {
    tooLong_ = false;
    onError(10040, "Message too long");
  }
}

void cls_TCPConnection::onSendComplete() {
  // A SEND that is waiting sees the raised count and goes on by itself. SEND is called from here
  // only when none is running, which avoids nesting one send in another for each report.
  ++completions_;
  if (sendDepth_ == 0 && mode_ == 2) SEND();  // reports the last message delivered
}

void cls_TCPConnection::onConnect() {
  // The event comes before the queue is sent, so listeners learn of the connection ahead of any
  // delivery on it.
  raise(ID_ConEvent_Connected, nullptr);
  if (mode_ == 2) SEND();
}

void cls_TCPConnection::ended() {
  // Set first so that a waiting SEND stops and a second close or error is ignored. The Closed
  // event reads port and address from the socket and therefore comes before Close. REMOVE comes
  // last and detaches the connection, which keep holds until the end.
  over_ = true;
  auto keep = selfAs<cls_TCPConnection>();
  try {
    raise(ID_ConEvent_Closed, nullptr);
  } catch (const Error&) {
  }
  try {
    if (socket_) socket_->Close();
  } catch (const Error&) {
  }
  if (hParent) hParent->REMOVE(keep);
}

void cls_TCPConnection::onClose() {
  if (over_) return;
  if (held_) {  // after the messages that came before it
    closeHeld_ = true;
    return;
  }
  ended();
}

void cls_TCPConnection::onError(int32_t number, const std::string& description) {
  if (over_) return;
  if (held_) {
    // Only the first error during a hold is kept; later ones are dropped, as they would be after
    // over_ is set.
    if (!errorHeld_) {
      errorHeld_ = true;
      heldErrorNumber_ = number;
      heldErrorText_ = description;
    }
    return;
  }
  over_ = true;
  // For these three numbers the message in BUFFER() goes back to the sender's side as
  // undeliverable. Any other number travels as text such as "10040: Message too long", which
  // hDispatch takes apart again. Either way ended() follows, so listeners get Closed afterwards.
  if (number == 10061 || number == 11001 || number == 11002) {
    raise(ID_ConEvent_Undeliverable, BUFFER());
  } else {
    auto msg = make<cls_TCPMessage>();
    msg->CONTENT = Variant(std::to_string(number) + ": " + description);
    raise(ID_ConEvent_Error, msg);
  }
  ended();
}

void cls_TCPConnection::DEINIT() {
  if (deinitDone_) return;
  deinitDone_ = true;
  over_ = true;
  try {
    // Disconnecting the events before closing means that the Close here does not come back as
    // onClose(). The guard above lets REMOVE, the collection and the destructor all call DEINIT.
    links_.clear();
    if (socket_ && socket_->State() != net::sckClosed) socket_->Close();
  } catch (const Error&) {
  }
  // The control may be delivering the event that ended the connection: it goes once that is over.
  EventLoop::current().post([socket = std::move(socket_), form = std::move(form_)]() mutable {
    socket.reset();
    unloadTcpForm(form);
  });
}

// ---- cls_TCPConnections -----------------------------------------------------------------------

cls_TCPConnections::~cls_TCPConnections() { DEINIT(); }

Ref<cls_TCPConnection> cls_TCPConnections::CREATE() {
  auto con = make<cls_TCPConnection>();
  // A plain back pointer that owns nothing; REMOVE and DEINIT reset it to null. maxFrame is copied
  // here, so a later change reaches only connections created after it.
  con->hParent = this;
  con->setMaxFrame(maxFrame);
  connections_.push_back(con);
  return con;
}

Ref<cls_TCPConnection> cls_TCPConnections::FIND(const std::string& pIP, int32_t pPort) {
  for (const auto& c : connections_)
    if (c->REMOTEPORT() == pPort && c->REMOTEIP() == pIP) return c;
  return nullptr;
}

bool cls_TCPConnections::REMOVE(const Ref<cls_TCPConnection>& pCon) {
  for (size_t i = 0; i < connections_.size(); ++i) {
    if (connections_[i] != pCon) continue;
    Ref<cls_TCPConnection> gone = connections_[i];
    gone->DEINIT();
    gone->hParent = nullptr;
    // The last connection fills the gap, so the order is not kept: removing A from A, B, C leaves
    // C, B. Indexes obtained for ITEM before a removal may then mean another connection.
    if (i + 1 != connections_.size()) connections_[i] = connections_.back();
    connections_.pop_back();
    return true;
  }
  return false;
}

int32_t cls_TCPConnections::COLLECT(const Ref<cls_TCPMessages>& pMessageContainer) {
  int32_t moved = 0;
  // The loop runs over a copy, so the list may change meanwhile. Messages come out connection by
  // connection, each queue in its own order, and not by time of arrival across connections.
  const std::vector<Ref<cls_TCPConnection>> snapshot = connections_;
  for (const auto& c : snapshot) {
    auto q = c->QUEUE();
    while (auto m = q->takeFirst()) {
      pMessageContainer->push(m);
      ++moved;
    }
  }
  return moved;
}

Ref<cls_TCPConnection> cls_TCPConnections::ITEM(int32_t pIndex) {
  // Indexes start at 1; anything outside 1 to count() gives null instead of an error.
  if (pIndex < 1 || pIndex > count()) return nullptr;
  return connections_[static_cast<size_t>(pIndex - 1)];
}

void cls_TCPConnections::RAISE(int32_t pEvent, int32_t pLocalPort, const std::string& pRemoteIP, int32_t pRemotePort,
                               const Ref<cls_TCPMessage>& pMessage) {
  ConEvent.raise(pEvent, pLocalPort, pRemoteIP, pRemotePort, pMessage);
}

void cls_TCPConnections::DEINIT() {
  if (deinitDone_) return;
  deinitDone_ = true;
  std::vector<Ref<cls_TCPConnection>> all;
  // The list is emptied before the connections are shut down, so a REMOVE arriving meanwhile finds
  // nothing and cannot disturb the loop. An Error from one connection does not stop the others.
  all.swap(connections_);
  for (const auto& c : all) {
    try {
      c->DEINIT();
    } catch (const Error&) {
    }
    c->hParent = nullptr;
  }
}

// ---- cls_TCPReceive ---------------------------------------------------------------------------

cls_TCPReceive::cls_TCPReceive() : CONNECTIONS(make<cls_TCPConnections>()) {
  // Events of the collection are passed on unchanged as events of this object, so cls_TCP needs to
  // listen only to the two halves.
  forward_ = CONNECTIONS->ConEvent.connect(
      [this](int32_t e, int32_t lp, std::string ip, int32_t rp, Ref<cls_TCPMessage> m) { ConEvent.raise(e, lp, ip, rp, m); });
  listen_ = newTcpSocket(form_);
  request_ = listen_->ConnectionRequest.connect([this](int32_t id) { onConnectionRequest(id); });
}

cls_TCPReceive::~cls_TCPReceive() { DEINIT(); }

void cls_TCPReceive::letPORT(int32_t pValue) {
  // Assigning a port starts listening on it at once. Assigning 0 stops the listening, and INIT
  // then raises error 4000.
  port_ = pValue;
  RESET();
}

void cls_TCPReceive::RESET() {
  SHUTDOWN();
  INIT();
}

void cls_TCPReceive::SHUTDOWN() {
  try {
    // Closes the listening socket only; connections already accepted have sockets of their own and
    // go on.
    if (listen_ && listen_->State() == net::sckListening) listen_->Close();
  } catch (const Error&) {
  }
}

void cls_TCPReceive::INIT() {
  if (port_ == 0) zrv::raise(4000, "NET.SEND.INIT", "Please specify port first");
  SHUTDOWN();
  if (!listen_) zrv::raise(err::ObjectNotSet);
  listen_->setLocalPort(port_);
  listen_->Listen();
}

int32_t cls_TCPReceive::listeningPort() { return listen_ ? listen_->LocalPort() : 0; }

int32_t cls_TCPReceive::COLLECT() {
  if (!hParent || !CONNECTIONS) return 0;
  return CONNECTIONS->COLLECT(hParent->INCOME());
}

void cls_TCPReceive::onConnectionRequest(int32_t requestID) {
  const std::string ip = listen_->RemoteHostIP();
  const int32_t port = listen_->RemotePort();
  // An address and port pair stands for one connection, so an older entry with the same pair is
  // removed before the new one is made. Otherwise FIND could return the old one.
  if (auto old = CONNECTIONS->FIND(ip, port)) CONNECTIONS->REMOVE(old);
  CONNECTIONS->CREATE()->RECEIVE(port_, requestID);
}

void cls_TCPReceive::DEINIT() {
  if (deinitDone_) return;
  deinitDone_ = true;
  try {
    SHUTDOWN();
    // Requests are cut off before the collection goes, because onConnectionRequest uses
    // CONNECTIONS without testing it.
    request_.disconnect();
    if (CONNECTIONS) CONNECTIONS->DEINIT();
    CONNECTIONS.reset();
    listen_.reset();
    unloadTcpForm(form_);
  } catch (const Error&) {
  }
}

// ---- cls_TCPSend ------------------------------------------------------------------------------

cls_TCPSend::cls_TCPSend() : CONNECTIONS(make<cls_TCPConnections>()) {
  forward_ = CONNECTIONS->ConEvent.connect(
      [this](int32_t e, int32_t lp, std::string ip, int32_t rp, Ref<cls_TCPMessage> m) { ConEvent.raise(e, lp, ip, rp, m); });
}

void cls_TCPSend::MESSAGE(const std::string& pIP, int32_t pPort, const std::string& prData) {
  // Checked before anything is queued: the receiver splits at this sequence, so content holding it
  // would arrive as two messages.
  if (prData.find(tcp_wire::closingSequence()) != std::string::npos)
    zrv::raise(4000, "NET.SEND", "Content contains the closing sequence.");
  if (!CONNECTIONS) zrv::raise(err::ObjectNotSet);
  // A connection is known by the address it reached; one opened for a host name is known by that
  // name too, from the start (while the name is still being looked up it has no address yet).
  auto con = CONNECTIONS->FIND(pIP, pPort);
  // Uses the second way of matching only when FIND had no result, and a new connection is made
  // only when both fail. Messages to one target thus share a connection and its queue.
  for (int32_t i = 1; !con && i <= CONNECTIONS->count(); ++i)
    if (CONNECTIONS->ITEM(i)->madeFor(pIP, pPort)) con = CONNECTIONS->ITEM(i);
  if (!con) con = CONNECTIONS->CREATE();
  auto msg = make<cls_TCPMessage>();
  msg->CONTENT = Variant(prData);
  msg->DESTIP = pIP;
  msg->DESTPORT = pPort;
  msg->DONE = false;
  // The side's own control is never bound: its address, and port 0.
  msg->SOURCEIP = hParent ? hParent->THIS()->IP() : std::string();
  msg->SOURCEPORT = 0;
  con->QUEUE()->push(msg);
  last_ = con;
  // On a standing connection this returns after the queue has been sent; on a new one it starts
  // connecting and returns, and the message goes out with the Connect event.
  con->SEND();
}

void cls_TCPSend::DEINIT() {
  if (deinitDone_) return;
  deinitDone_ = true;
  try {
    if (CONNECTIONS) CONNECTIONS->DEINIT();
    CONNECTIONS.reset();
  } catch (const Error&) {
  }
}

// ---- cls_TCP ----------------------------------------------------------------------------------

cls_TCP::cls_TCP() : SEND(make<cls_TCPSend>()), RECEIVE(make<cls_TCPReceive>()) {
  // The collections get the cls_TCP itself as parent, not their half, because stats() climbs from
  // connection to collection to cls_TCP. Both halves report to the same dispatcher.
  RECEIVE->hParent = this;
  SEND->hParent = this;
  RECEIVE->CONNECTIONS->hParent = this;
  SEND->CONNECTIONS->hParent = this;
  auto dispatch = [this](int32_t e, int32_t lp, std::string ip, int32_t rp, Ref<cls_TCPMessage> m) {
    hDispatch(e, lp, ip, rp, m);
  };
  links_.emplace_back(RECEIVE->ConEvent.connect(dispatch));
  links_.emplace_back(SEND->ConEvent.connect(dispatch));
}

Ref<cls_TCPMessages> cls_TCP::INCOME() {
  if (!income_) income_ = make<cls_TCPMessages>();
  return income_;
}

Ref<cls_TCPLocal> cls_TCP::THIS() {
  if (!this_) this_ = make<cls_TCPLocal>();
  return this_;
}

Ref<cls_TCPStats> cls_TCP::STATS() {
  if (!stats_) stats_ = make<cls_TCPStats>();
  return stats_;
}

void cls_TCP::setMaxFrame(size_t pBytes) {
  // Sets the limit on the receiving side only, and for connections accepted from now on.
  if (RECEIVE && RECEIVE->CONNECTIONS) RECEIVE->CONNECTIONS->maxFrame = pBytes;
}

void cls_TCP::hDispatch(int32_t pEvent, int32_t pLocalPort, const std::string& pRemoteIP, int32_t pRemotePort,
                        const Ref<cls_TCPMessage>& pMessage) {
  switch (pEvent) {
    case ID_ConEvent_Received: {
      // Without AUTO the messages stay in the queues of their connections until someone calls
      // COLLECT. With it they move to INCOME, and the difference of the two counts tells listeners
      // how many are new.
      if (!AUTO) return;
      const int32_t before = INCOME()->count();
      RECEIVE->COLLECT();
      MessageReceived.raise(INCOME()->count() - before);
      return;
    }
    case ID_ConEvent_Delivered:
      MessageDelivered.raise(pMessage);
      return;
    case ID_ConEvent_Undeliverable:
      MessageUndeliverable.raise(pMessage);
      return;
    case ID_ConEvent_Closed:
      ConnectionClosed.raise(pLocalPort);
      return;
    case ID_ConEvent_Connected:
      ConnectionEstablished.raise(pLocalPort, pRemoteIP, pRemotePort);
      return;
    case ID_ConEvent_Error: {
      const std::string text = pMessage ? pMessage->CONTENT.toString() : std::string();
      // Only the first colon divides, so a description may hold colons itself. "10040: Message too
      // long" gives "10040" for the number and keeps the blank in front of the description.
      const size_t colon = text.find(':');
      const std::string number = colon == std::string::npos ? text : text.substr(0, colon);
      const std::string description = colon == std::string::npos ? std::string() : text.substr(colon + 1);
      ConnectionError.raise(Variant(pLocalPort), pRemoteIP, pRemotePort, tcp_wire::leadingNumber(number),
                            description);
      return;
    }
    default:
      return;
  }
}

void cls_TCP::DEINIT() {
  if (deinitDone_) return;
  // Set before the work, so a handler that calls DEINIT again returns at once. The receiving half
  // goes first, so no new connections are accepted while the sending half is taken down.
  deinitDone_ = true;
  try {
    if (RECEIVE) RECEIVE->DEINIT();
    if (SEND) SEND->DEINIT();
  } catch (const Error&) {
  }
  links_.clear();
}

}  // namespace zrv::stavik
