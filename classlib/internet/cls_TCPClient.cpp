/*
 * Numbered request and answer exchange over cls_TCP, with a client that asks one configured server
 * and a server that asks a destination given per call. Arriving text is drained by onIncome,
 * sorted by handle into a queue of requests or a list of answers, and then process() is called. An
 * asking call sends a record and runs the thread's event loop in waitAnswer until its answer, a
 * connection failure or the deadline, so other handlers, and further asks, can run inside it.
 * PROCESS takes queued records, raises an event for each and sends the answer back.
 */
#include "classlib/internet/cls_TCPClient.h"

#include <chrono>
#include <limits>

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "classlib/system/cls_APISystem.h"
#include "platform/EventLoop.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_TCPClient, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TCPClient;
  c.field("USER", &C::USER);
  c.field("TIMEOUT", &C::TIMEOUT);
  c.field("SERVERIP", &C::SERVERIP);
  c.field("SERVERPORT", &C::SERVERPORT);
  c.propSet("SUBSYSTEM", &C::SUBSYSTEM, &C::setSUBSYSTEM);
  c.prop("PORT", &C::PORT, &C::letPORT);
  c.method("DEINIT", &C::DEINIT);
  c.method("COMMAND", &C::COMMAND, {"pModule", "pTopic", opt("pContent", "")});
  c.method("REQUEST", &C::REQUEST, {"pModule", "pTopic", opt("pContent", "")});
  c.method("REQUESTA", &C::REQUESTA, {"pModule", "pTopic", "pPara"});
  c.method("PROCESS", &C::PROCESS);
  c.field("RAISEERRORS", &C::RAISEERRORS);
  c.event("MessageReceived", &C::MessageReceived, {"pMsg"});
  // The event shares its late-bound name with the method above; in C++ the member has to be called
  // PROCESSEvent, as a class cannot have a function and a field of one name.
  c.event("PROCESS", &C::PROCESSEvent, {"rDone", "rAnswer", "pMsg"});
  c.event("ERROR", &C::ERROR, {"pErrorNumber", "pErrorDescription"});
}

ZRV_CLASS(cls_TCPServer, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TCPServer;
  c.field("BUSY", &C::BUSY);
  c.propSet("SUBSYSTEM", &C::SUBSYSTEM, &C::setSUBSYSTEM);
  c.prop("PORT", &C::PORT, &C::letPORT);
  c.method("PROCESS", &C::PROCESS);
  c.method("DEINIT", &C::DEINIT);
  c.field("TIMEOUT", &C::TIMEOUT);
  c.method("REQUEST", &C::REQUEST, {"pSourceModule", "pTargetIP", "pPort", "pTopic", opt("pContent", "")});
  c.method("REQUESTA", &C::REQUESTA, {"pSourceModule", "pTargetIP", "pPort", "pTopic", "pPara"});
  c.event("PROCESS", &C::PROCESSEvent, {"rDone", "rAnswer", "pMsg"});
}

namespace {

const char* const kTcpTimeoutText = "Timeout while waiting for answer. Check server or set longer timeout.";
const char* const kTcpBrokeText = "Connection to server broke down while data transfer was in progress.";

// True for text such as "A/B" or "A]". The heads written here use '/' between fields and ']' as
// their end, so a name holding either would be cut in the wrong place.
bool tcpFieldRefused(const std::string& s) { return s.find_first_of("/]") != std::string::npos; }

// One packed value back, or Empty when the package does not read.
Variant unpackTcpBody(const std::string& body) {
  Variant v;
  try {
    Variant targets[] = {Variant::ref(v)};
    mdl_package::unpack(body, targets);
  } catch (const Error&) {
    return Variant();
  }
  return v;
}

// Packs the value as a list of one, matching the single target that the unpack calls in this code
// pass.
std::string packTcpValue(const Variant& value) {
  Variant one[] = {value};
  return mdl_package::pack(one);
}

}  // namespace

// ---- TCPPeer ----------------------------------------------------------------------------------

TCPPeer::TCPPeer() : subsystem_(make<cls_TCP>()) { hookTransport(); }

TCPPeer::~TCPPeer() { DEINIT(); }

// The handlers move to the new transport, and events of the earlier one no longer arrive here.
// With null the object has no transport: PORT reads 0, while letPORT and sendRecord raise
// ObjectNotSet.
void TCPPeer::setSUBSYSTEM(const Ref<cls_TCP>& pValue) {
  subsystem_ = pValue;
  hookTransport();
}

// The handlers hold a plain this, so the links must be gone before the object is; DEINIT clears
// them, and the destructor calls it.
void TCPPeer::hookTransport() {
  links_.clear();
  if (!subsystem_) return;
  links_.emplace_back(subsystem_->MessageReceived.connect([this](int32_t) { onIncome(); }));
  links_.emplace_back(subsystem_->MessageUndeliverable.connect([this](Ref<cls_TCPMessage> m) {
    if (m) lost(m->DESTIP, m->DESTPORT);
  }));
  links_.emplace_back(subsystem_->ConnectionError.connect(
      [this](Variant, std::string ip, int32_t port, int32_t, std::string) { lost(ip, port); }));
}

int32_t TCPPeer::PORT() { return subsystem_ ? subsystem_->RECEIVE->PORT() : 0; }

void TCPPeer::letPORT(int32_t pValue) {
  if (!subsystem_) zrv::raise(err::ObjectNotSet);
  subsystem_->RECEIVE->letPORT(pValue);
}

// The flag is set first, so a repeated call, such as the base destructor after the derived one,
// does nothing. Links go before the transport shuts down, so its last events do not reach this
// object. An Error is swallowed because destructors call this, and an exception leaving a
// destructor ends the program.
void TCPPeer::DEINIT() {
  if (deinitDone_) return;
  deinitDone_ = true;
  links_.clear();
  try {
    if (subsystem_) subsystem_->DEINIT();
  } catch (const Error&) {
  }
}

Ref<cls_TCPServerMsgs> TCPPeer::requests() {
  if (!requests_) requests_ = make<cls_TCPServerMsgs>();
  return requests_;
}

Ref<cls_TCPServerMsgs> TCPPeer::answers() {
  if (!answers_) answers_ = make<cls_TCPServerMsgs>();
  return answers_;
}

// A failure is noted only while some waitAnswer runs. The end of the last wait empties the list;
// outside a wait nothing would, and it would grow.
void TCPPeer::lost(const std::string& pIP, int32_t pPort) {
  if (waits_ > 0) failures_.emplace_back(pIP, pPort);
}

int32_t TCPPeer::sendRecord(bool pRequest, const std::string& pUser, const std::string& pModule,
                            const std::string& pTopic, const Variant& pContent, const std::string& pIP, int32_t pPort,
                            const char* pSource) {
  if (tcpFieldRefused(pUser) || tcpFieldRefused(pModule) || tcpFieldRefused(pTopic)) {
    forcePack_ = false;
    zrv::raise(4000, pSource, "User, module or topic contains '/' or ']'.");
  }
  if (!subsystem_) zrv::raise(err::ObjectNotSet);
  // The counter starts again at 1 after the largest number rather than going negative.
  messageID_ = messageID_ == std::numeric_limits<int32_t>::max() ? 1 : messageID_ + 1;
  auto rec = make<cls_TCPServerMsg>();
  rec->REQUEST = pRequest;
  rec->letID(messageID_);
  rec->IP = subsystem_->THIS()->IP();
  rec->PORT = PORT();
  rec->MODULE = pModule;
  rec->TOPIC = pTopic;
  rec->USER = pUser;
  // A string travels as it is, other values packed. The force flag serves one record and is
  // cleared before the send, because MESSAGE runs the event loop and a handler may send a record
  // of its own.
  rec->PACKED = forcePack_ || !pContent.isString();
  forcePack_ = false;
  std::string text = (pRequest ? "REQUEST:" : "COMMAND:") + rec->HEADER();
  if (rec->PACKED)
    text += packTcpValue(pContent);
  else if (pContent.isString())
    text += pContent.stringRef();
  else
    text += pContent.toString();
  subsystem_->SEND->MESSAGE(pIP, pPort, text);
  return messageID_;
}

// The caller must hold a reference to this object, as ask does: handlers run during the wait and
// may drop the last one outside. An answer that is already stored counts too.
TCPPeer::Outcome TCPPeer::waitAnswer(int32_t n, const std::string& pIP, int32_t pPort, double pTimeout,
                                     Variant& rAnswer) {
  // The sending connection tells the address the destination's name reached; an answer counts only
  // from there (or from the name itself when it is an address).
  Ref<cls_TCPConnection> con = subsystem_ ? subsystem_->SEND->lastConnection() : nullptr;
  // Read from the connection until it is not empty, then kept, so the address stays known after
  // the connection ends. The connection is picked before the wait, since a handler that sends
  // would change lastConnection.
  std::string reached;
  auto reachedNow = [&] {
    if (con && reached.empty()) reached = con->REMOTEIP();
    return reached;
  };
  Ref<cls_TCPServerMsg> found;
  auto answered = [&] {
    reachedNow();
    for (int32_t i = 1; i <= answers()->count(); ++i) {
      auto a = answers()->ITEM(Variant(i));
      if (a->ID() == n && (a->IP == pIP || a->IP == reached)) {
        found = a;
        return true;
      }
    }
    return false;
  };
  ++waits_;
  // Failures before this index came before this wait. If an outer wait has already noted one, a
  // nested wait starts at mark 1 and ignores entry 0. Marks stay valid because the list is cleared
  // only when waits_ falls to 0.
  const size_t mark = failures_.size();
  struct Leave {
    TCPPeer& peer;
    ~Leave() {
      if (--peer.waits_ == 0) peer.failures_.clear();
    }
  } leave{*this};
  // Port and address must both match, so trouble on another connection does not end this wait. An
  // address not yet known is not compared.
  auto broke = [&] {
    for (size_t i = mark; i < failures_.size(); ++i) {
      const auto& [ip, port] = failures_[i];
      if (port == pPort && (ip == pIP || (!reached.empty() && ip == reached))) return true;
    }
    return false;
  };
  // The timeout is in seconds, so 2.5 waits up to 2500 ms; a negative one counts as 0.
  const auto deadline = EventLoop::Clock::now() + std::chrono::duration_cast<EventLoop::Clock::duration>(
                                                      std::chrono::duration<double>(pTimeout < 0 ? 0 : pTimeout));
  const bool ended = EventLoop::current().waitUntilTrue([&] { return answered() || broke(); }, deadline);
  // The answer is checked before failures in the condition, so it wins when both are there.
  if (found) {
    rAnswer = found->CONTENT;
    // Removed at once: left in the list, it could match a later request after the counter has
    // started again at 1.
    for (int32_t i = 1; i <= answers()->count(); ++i)
      if (answers()->ITEM(Variant(i)) == found) {
        answers()->REMOVE(Variant(i), true);
        break;
      }
    return Outcome::Answered;
  }
  // Lets handle drop an answer that comes too late instead of storing it.
  abandoned_.insert(n);
  return ended ? Outcome::Broke : Outcome::TimedOut;
}

// For replies sent while messages are being handled: a peer that cannot be reached must not stop
// the handling of the others. Without a transport nothing is sent.
void TCPPeer::sendQuietly(const std::string& pIP, int32_t pPort, const std::string& pText) {
  try {
    if (subsystem_) subsystem_->SEND->MESSAGE(pIP, pPort, pText);
  } catch (const Error&) {
  }
}

// Record 7 answered with the string "OK" goes out as "ANSWER:[7/PLAIN]OK"; a value that is not a
// string is packed and marked PACKED.
void TCPPeer::sendAnswer(const Ref<cls_TCPServerMsg>& pRecord, const Variant& pAnswer) {
  const std::string id = std::to_string(pRecord->ID());
  if (pAnswer.isString())
    sendQuietly(pRecord->IP, pRecord->PORT, "ANSWER:[" + id + "/PLAIN]" + pAnswer.stringRef());
  else
    sendQuietly(pRecord->IP, pRecord->PORT, "ANSWER:[" + id + "/PACKED]" + packTcpValue(pAnswer));
}

// The inbox is emptied before process() runs, so answers are stored before queued requests are
// worked on. The local references keep this object and the inbox alive if a handler drops or
// replaces them.
void TCPPeer::onIncome() {
  if (!subsystem_) return;
  auto keep = selfAs<TCPPeer>();
  auto income = subsystem_->INCOME();
  while (auto m = income->takeFirst()) handle(m);
  process();
}

void TCPPeer::handle(const Ref<cls_TCPMessage>& pMessage) {
  auto split = pMessage->CONTENT.isString() ? tcp_wire::splitText(pMessage->CONTENT.stringRef())
                                            : tcp_wire::splitText(pMessage->CONTENT.toString());
  // Text that does not split into a known kind is dropped without a reply.
  if (!split) return;
  switch (split->kind) {
    case tcp_wire::Kind::Request:
    case tcp_wire::Kind::Command:
    case tcp_wire::Kind::Message: {
      auto rec = make<cls_TCPServerMsg>();
      rec->letHEADER(split->header);
      if (!rec->PACKED) rec->CONTENT = Variant(std::move(split->body));
      // A packed body that does not read leaves the content Empty; the record is still passed on.
      if (rec->PACKED) {
        Variant v = unpackTcpBody(split->body);
        // A command keeps values only.
        if (split->kind == tcp_wire::Kind::Command && v.isObject()) v = Variant();
        rec->CONTENT = v;
      }
      // The address comes from the connection, not from the header, so the reply goes to where the
      // message came from; the port is the one in the record.
      rec->IP = pMessage->SOURCEIP;
      rec->REQUEST = split->kind == tcp_wire::Kind::Request;
      if (split->kind == tcp_wire::Kind::Message) {
        onMessageText(rec);
        return;
      }
      // Queued before the confirmation goes out, because that send may run the event loop.
      // Requests and commands are both confirmed, record 7 with "CONFIRM:[7]".
      requests()->push(rec);
      sendQuietly(rec->IP, rec->PORT, "CONFIRM:[" + std::to_string(rec->ID()) + "]");
      return;
    }
    // No wait depends on a confirmation, so it is read and dropped.
    case tcp_wire::Kind::Confirm:
      return;
    case tcp_wire::Kind::Answer: {
      const auto head = tcp_wire::readAnswerHead(split->header);
      if (abandoned_.erase(head.id) > 0) return;  // its request gave up: nobody reads it
      std::string text;
      if (!head.packed) {
        text = std::move(split->body);
      } else {
        // The content is stored as text even when it came packed. A package that does not read
        // gives an empty text, which still ends the wait as answered.
        try {
          Variant targets[] = {Variant::ref(text)};
          mdl_package::unpack(split->body, targets);
        } catch (const Error&) {
          text.clear();
        }
      }
      auto entry = answers()->CREATE(Variant(head.id));
      entry->letID(head.id);
      entry->CONTENT = Variant(std::move(text));
      entry->IP = pMessage->SOURCEIP;
      return;
    }
  }
}

// ---- cls_TCPClient ----------------------------------------------------------------------------

cls_TCPClient::cls_TCPClient() {
  // A failed lookup of the user name leaves USER as it was and does not stop construction.
  try {
    USER = make<cls_APISystem>()->USER();
  } catch (const Error&) {
  }
  // Until the program sets SERVERIP, the client talks to its own machine.
  SERVERIP = SUBSYSTEM()->THIS()->IP();
}

cls_TCPClient::~cls_TCPClient() { DEINIT(); }

// Returns without waiting for the other side; errors from sending go to the caller.
void cls_TCPClient::COMMAND(const std::string& pModule, const std::string& pTopic, const Variant& pContent) {
  sendRecord(false, USER, pModule, pTopic, pContent, SERVERIP, SERVERPORT, "NETCLIENT.COMMAND");
}

Variant cls_TCPClient::ask(const std::string& pModule, const std::string& pTopic, const Variant& pContent) {
  auto keep = selfAs<cls_TCPClient>();
  const int32_t n = sendRecord(true, USER, pModule, pTopic, pContent, SERVERIP, SERVERPORT, "NETCLIENT.REQUEST");
  Variant answer;
  const Outcome o = waitAnswer(n, SERVERIP, SERVERPORT, TIMEOUT, answer);
  if (o == Outcome::Answered) return answer;
  const int32_t number = o == Outcome::TimedOut ? ID_TCPError_Timeout : ID_TCPError_ConnectionBroke;
  const std::string text = o == Outcome::TimedOut ? kTcpTimeoutText : kTcpBrokeText;
  // The event comes first, then the run-time error if RAISEERRORS is set, numbered 4000 plus the
  // event's number. Without it the caller gets Empty.
  ERROR.raise(number, text);
  if (RAISEERRORS) zrv::raise(4000 + number, "NETCLIENT.REQUEST", text);
  return Variant();
}

Variant cls_TCPClient::REQUEST(const std::string& pModule, const std::string& pTopic, const Variant& pContent) {
  return ask(pModule, pTopic, pContent);
}

Variant cls_TCPClient::REQUESTA(const std::string& pModule, const std::string& pTopic, const Variant& pPara) {
  forcePack_ = true;  // an array travels packed whatever it holds
  return ask(pModule, pTopic, pPara);
}

void cls_TCPClient::PROCESS() {
  // A handler that runs the event loop can lead back here; the inner call leaves at once and the
  // running loop picks up what was queued meanwhile.
  if (processing_) return;
  processing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{processing_};
  auto keep = selfAs<cls_TCPClient>();
  while (auto rec = requests()->takeFirst()) {
    bool done = false;
    Variant answer("OK");
    // The handler's rDone is not read here: each record is raised once, and a request whose
    // handler leaves rAnswer alone is answered "OK".
    PROCESSEvent.raise(done, answer, rec);
    if (rec->REQUEST) sendAnswer(rec, answer);
  }
}

// ---- cls_TCPServer ----------------------------------------------------------------------------

cls_TCPServer::cls_TCPServer() = default;

cls_TCPServer::~cls_TCPServer() { DEINIT(); }

// Unlike the client's ask, this raises no event: a timeout and a broken connection both end in
// error 4000 and differ only in the text.
Variant cls_TCPServer::ask(const std::string& pModule, const std::string& pIP, int32_t pPort,
                           const std::string& pTopic, const Variant& pContent) {
  auto keep = selfAs<cls_TCPServer>();
  const int32_t n = sendRecord(true, "SERVER", pModule, pTopic, pContent, pIP, pPort, "NETCLIENT.REQUEST");
  Variant answer;
  const Outcome o = waitAnswer(n, pIP, pPort, TIMEOUT, answer);
  if (o == Outcome::Answered) return answer;
  zrv::raise(4000, "NETCLIENT.REQUEST", o == Outcome::TimedOut ? kTcpTimeoutText : kTcpBrokeText);
}

Variant cls_TCPServer::REQUEST(const std::string& pSourceModule, const std::string& pTargetIP, int32_t pPort,
                               const std::string& pTopic, const Variant& pContent) {
  return ask(pSourceModule, pTargetIP, pPort, pTopic, pContent);
}

Variant cls_TCPServer::REQUESTA(const std::string& pSourceModule, const std::string& pTargetIP, int32_t pPort,
                                const std::string& pTopic, const Variant& pPara) {
  forcePack_ = true;
  return ask(pSourceModule, pTargetIP, pPort, pTopic, pPara);
}

void cls_TCPServer::PROCESS() {
  // While BUSY is set, records stay queued until a later call finds it clear.
  if (BUSY) return;
  // Held before leave is made, so it is released after it and depth_ still exists when leave
  // counts down.
  auto keep = selfAs<cls_TCPServer>();
  ++depth_;
  struct Leave {
    int32_t& depth;
    ~Leave() { --depth; }
  } leave{depth_};
  while (requests()->count() > 0) {
    bool done = false;
    Variant answer("OK");
    auto work = make<cls_TCPServerMsg>();
    work->DATA()->COPY(requests()->takeFirst());
    PROCESSEvent.raise(done, answer, work);
    // A record the handler did not finish goes back into the queue, and its answer is discarded. A
    // nested call then returns, so that the handler waiting outside it can go on; the outermost
    // call lets other events run five times before it tries again.
    if (!done) {
      requests()->add(work, Variant(work->ID()));
      if (depth_ > 1) return;
      for (int i = 0; i < 5; ++i) EventLoop::current().yield();
      continue;
    }
    // Reached only for finished records; a command gets no answer.
    if (work->REQUEST) sendAnswer(work, answer);
  }
}

}  // namespace zrv::stavik
