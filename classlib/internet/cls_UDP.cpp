#include "classlib/internet/cls_UDP.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "classlib/Library.h"
#include "classlib/app/cls_Time.h"
#include "classlib/core/Services.h"
#include "classlib/data/mdl_package.h"
#include "classlib/internet/UDPDatagram.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/net/SocketForms.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Random.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_UDP, kLibrary, ClassKind::Creatable, "") {
  c.propSet("HANDLER", &cls_UDP::HANDLER, &cls_UDP::setHANDLER);
  c.propSet("CONFIG", &cls_UDP::CONFIG, &cls_UDP::setCONFIG);
  c.field("BUSY", &cls_UDP::BUSY);
  c.field("ONLINE", &cls_UDP::ONLINE);
  c.propSet("CLIENTS", &cls_UDP::CLIENTS, &cls_UDP::setCLIENTS);
  c.propSet("INCOME", &cls_UDP::INCOME, &cls_UDP::setINCOME);
  c.propSet("OUTGOING", &cls_UDP::OUTGOING, &cls_UDP::setOUTGOING);
  c.method("BIND", &cls_UDP::BIND, {"PARENT"});
  c.method("SEND", &cls_UDP::SEND, {"rData"});
  c.method("REQUEST", &cls_UDP::REQUEST,
           {"TOPIC", opt("CONTENT", ""), opt("NoINCOME", false), opt("ovrIP", ""), opt("ovrPort", 0)});
  c.method("SHUTDOWN", &cls_UDP::SHUTDOWN);
}

namespace {

using namespace udp_datagram;

constexpr const char* kBusyText =
    "Ein interner Fehler ist aufgetreten. Es wurde probiert, eine Anfrage an den Server zu stellen, w\xE4hrend "
    "noch eine zweite Anfrage in Arbeit war. Bitte setzen Sie sich mit Talvor in Verbindung! Sie k\xF6nnen "
    "trotzdem fortfahren, allerdings kann es sein, da\xDF jetzt eine Fehlfunktion als Folge auftritt "
    "(beispielsweise 'Eintrag 0').";
constexpr int32_t kMessageYesNo = 4;
constexpr int32_t kAnswerNo = 7;

std::mutex& udpFactoryLock() {
  static std::mutex m;
  return m;
}
cls_UDP::SocketFactory& udpFactory() {
  static cls_UDP::SocketFactory f;
  return f;
}

// The control of a new hidden frm_UDPSocket (kept in rForm, which holds the control), or what the
// factory set by a test makes.
ObjectRef makeUdpSocket(ObjectRef& rForm) {
  cls_UDP::SocketFactory factory;
  {
    std::lock_guard<std::mutex> g(udpFactoryLock());
    factory = udpFactory();
  }
  if (factory) return factory();
  auto form = make<net::frm_UDPSocket>();
  rForm = form;
  return form->Socket();
}

// The picture of a logical icon path from the resource service; Nothing while it has none.
Variant pictureOf(const std::string& path) {
  try {
    return dispatch::invoke(Services::get("RESOURCE"), "ITEM", path, int32_t{0}, true, true);
  } catch (const Error&) {
    return Variant(ObjectRef());
  }
}

bool isStringEmpty(const Variant& v) { return v.isEmpty() || (v.isString() && v.stringRef().empty()); }

// The dotted addresses a host text stands for: itself when it is one, else what the resolver
// gives (IPv4).
std::vector<std::string> addressesOf(const std::string& host) {
  in_addr a{};
  if (::inet_pton(AF_INET, host.c_str(), &a) == 1) return {host};
  std::vector<std::string> out;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(toUtf8(host).c_str(), nullptr, &hints, &list) == 0) {
    for (addrinfo* p = list; p; p = p->ai_next) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* sin = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
      if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) out.emplace_back(text);
    }
    ::freeaddrinfo(list);
  }
  if (out.empty()) out.push_back(host);
  return out;
}

// The question of a silent server: Yes/No with the critical-sign picture; the answer (7 is No).
int32_t askUser(const std::string& question) {
  int32_t buttons = kMessageYesNo;
  std::string title = "ACHTUNG";
  Variant icon = pictureOf("Ico\\32\\Computer\\Signs\\Critical.ico");
  Variant args[] = {Variant(question), Variant::ref(buttons), Variant::ref(title), Variant::ref(icon)};
  return dispatch::call(Services::get("DIALOG"), "MESSAGE", CallKind::Method, args).toLong();
}

int32_t wholeSecond() { return static_cast<int32_t>(std::floor(mdl_Global::hTime()->PASSED())); }

}  // namespace

void cls_UDP::setSocketFactory(SocketFactory factory) {
  std::lock_guard<std::mutex> g(udpFactoryLock());
  udpFactory() = std::move(factory);
}

cls_UDP::cls_UDP() : slots_(static_cast<size_t>(kSlots) + 1) {
  net_ = makeUdpSocket(form_);
  const int32_t port = udp_settings::portBase() + static_cast<int32_t>(std::floor(random::rnd(1.0F) * 100));
  dispatch::let(net_, "LocalPort", Variant(port));
  arrival_ = dispatch::connect(net_, "DataArrival", [this](std::span<Variant> args) {
    dataArrival(args.empty() ? 0 : args[0].toLong());
  });
  config_ = make<cls_UDPConfig>();
  config_->setSocket(net_);
  auto s = config_->SETTINGS();
  s->CLIENTPORT = port + 1;
  s->SERVERPORT = port;
  s->SERVERIP = dispatch::get(net_, "LocalIP").toString();
  s->SERVER = false;
  requestCount_ = 0;
}

cls_UDP::~cls_UDP() = default;

Ref<cls_UDPConfig> cls_UDP::CONFIG() {
  if (!config_) {
    config_ = make<cls_UDPConfig>();
    config_->setSocket(net_);
  }
  // The back link needs the engine's own reference, which its constructor cannot have.
  if (!config_->SUBSYSTEM()) config_->setSUBSYSTEM(self());
  return config_;
}
Ref<cls_UDPClients> cls_UDP::CLIENTS() {
  if (!clients_) clients_ = make<cls_UDPClients>();
  return clients_;
}
Ref<cls_UDPIncome> cls_UDP::INCOME() {
  if (!income_) income_ = make<cls_UDPIncome>();
  return income_;
}
Ref<cls_UDPOutgoing> cls_UDP::OUTGOING() {
  if (!outgoing_) outgoing_ = make<cls_UDPOutgoing>();
  return outgoing_;
}

void cls_UDP::BIND(const ObjectRef& PARENT) {
  handler_ = PARENT;
  if (auto h = as<tmp_UDPNetwork>(PARENT)) {
    h->setNET(self());
  } else {
    dispatch::set(PARENT, "NET", self());
  }
}

void cls_UDP::log(const char* direction, const std::string& text) {
  if (!CONFIG()->SECURITY()->LOG) return;
  std::string ip;
  try {
    ip = dispatch::get(net_, "LocalIP").toString();
  } catch (const Error&) {
    return;
  }
  appendLog(ip, direction + text);
}

void cls_UDP::SEND(std::string& rData) {
  auto security = CONFIG()->SECURITY();
  if (!net_) raise(err::ObjectNotSet);
  if (security->CRYPT) {
    dispatch::invoke(net_, "SendData", cls_StringCode::crypt(rData, security->KEY, false));
  } else {
    dispatch::invoke(net_, "SendData", rData);
  }
  EventLoop::current().yield();
  log("SND: ", rData);
}

void cls_UDP::runLoopOnce() {
  // One turn of the loop that sleeps (at most one slice) when nothing is due, so a waiting request
  // does not spin a core; a datagram wakes it at once.
  EventLoop::current().waitFor(std::chrono::milliseconds(10));
}

void cls_UDP::localYield(const std::string& host) {
  if (host != CONFIG()->SETTINGS()->LOCALHOST()) return;
  for (int i = 0; i < 10; ++i) EventLoop::current().yield();
}

std::string cls_UDP::userName() {
  std::string user = CONFIG()->SETTINGS()->USER;
  if (user.empty()) user = mdl_Global::hAPISystem()->USER();
  return user;
}

Variant cls_UDP::REQUEST(const std::string& TOPIC, const Variant& CONTENT, bool NoINCOME, const std::string& ovrIP,
                         int32_t ovrPort) {
  auto keep = self();
  Variant result;
  try {
    auto config = CONFIG();
    auto settings = config->SETTINGS();
    auto transmission = config->TRANSMISSION();
    if (auto port = config->bindFailure())
      raise(4000, "UDP.REQUEST", "Could not bind socket to port " + std::to_string(*port));
    const std::string host = ovrIP.empty() ? settings->SERVERIP : ovrIP;
    const int32_t port = ovrPort == 0 ? settings->SERVERPORT : ovrPort;
    localYield(host);
    auto out = OUTGOING();
    if (++out->ID > transmission->MAXID) out->ID = 0;
    if (out->count > transmission->MAXCOUNTER) out->count = 0;
    std::string user = settings->USER;
    if (user.empty()) user = mdl_Global::hAPISystem()->USER();
    if (settings->SERVER) user = "Server";

    if (NoINCOME) {
      std::string text = std::string(kTagCommand) +
                         packPayload(out->ID, user, settings->LOCALHOST(), settings->LOCALPORT(), TOPIC, CONTENT);
      dispatch::let(net_, "RemoteHost", Variant(host));
      dispatch::let(net_, "RemotePort", Variant(port));
      ++out->count;
      SEND(text);
      localYield(host);
      return Variant();
    }

    const std::vector<std::string> parts = blocks(CONTENT.toString(), transmission->BLOCKSIZE);
    if (BUSY) {
      if (!settings->SERVER && !settings->NOWARN) dispatch::invoke(Services::get("DIALOG"), "ERRMSG", kBusyText, "Fehler");
      result = Variant("ERROR");
      localYield(host);
      return result;
    }
    BUSY = true;
    answerSigns_ = 0;
    waitingOn_ = Peer{addressesOf(host), port, true};
    struct WaitingEnd {
      cls_UDP* e;
      ~WaitingEnd() { e->waitingOn_.active = false; }
    } waitingEnd{this};
    auto timeout = config->TIMEOUT();
    int32_t i = 0;
    INCOME()->COLL = 0;
    const std::string localHost = settings->LOCALHOST();
    const int32_t localPort = settings->LOCALPORT();
    // Seconds since the first send, or since the last piece of an answer, collision or Yes: a
    // server that confirms every block but never answers keeps the silence counter at 0, and the
    // request must still end.
    int32_t quiet = 0;
    bool moveOn = false;
    for (;;) {  // restart: all blocks from the first
      if (moveOn) {
        // All blocks go again under a new identifier, by which the server tells them from blocks
        // that continue the request it holds.
        if (++OUTGOING()->ID > transmission->MAXID) OUTGOING()->ID = 0;
      }
      moveOn = false;
      lastSent_ = false;
      answerOpen_ = false;
      auto income = INCOME();
      income->TICKER = 0;
      income->COLL = 0;
      income->WAIT = true;
      income->DATA = Variant("");
      income->BUFFER.clear();
      size_t b = 0;
      bool restart = false;
      while (!restart) {  // send block b
        int32_t k = 0;
        INCOME()->CONFIRM = false;
        const bool last = b + 1 == parts.size();
        std::string text = std::string(last ? kTagRequest : kTagRepeat) +
                           packPayload(OUTGOING()->ID, user, localHost, localPort, TOPIC, Variant(parts[b]));
        dispatch::let(net_, "RemoteHost", Variant(host));
        dispatch::let(net_, "RemotePort", Variant(port));
        ++OUTGOING()->count;
        if (last) lastSent_ = true;
        SEND(text);
        int32_t t0 = wholeSecond();
        for (;;) {  // wait
          // The loop runs without sleeping when what this wait acts on came in already (an answer
          // from an engine of this thread arrives while the send lets the loop run).
          income = INCOME();
          if (!income->WAIT || income->COLL > 0 || (income->CONFIRM && !last)) {
            EventLoop::current().yield();
          } else {
            runLoopOnce();
          }
          const int32_t t1 = wholeSecond();
          income = INCOME();
          if (income->CONFIRM && !last) {
            ++b;
            break;
          }
          if (income->TICKER != 0) {
            income->TICKER = 0;
            k = 0;
            i = 0;
          }
          if (answerSigns_ != 0) {
            answerSigns_ = 0;
            quiet = 0;
          }
          if (t1 != t0) {
            ++k;
            ++i;
            ++quiet;
            t0 = t1;
            if (income->CONFIRM) {
              if (isStringEmpty(income->DATA) && k > timeout->REFRESH) break;  // the same block again
            } else if (isStringEmpty(income->DATA) && k > timeout->RESEND) {
              restart = true;
              moveOn = true;
              break;
            }
          }
          if (income->COLL > 0) {
            income->COLL = 0;
            OUTGOING()->ID += 2;
            i = 0;
            quiet = 0;
            restart = true;
            break;
          }
          if (i >= timeout->ABORT || quiet >= timeout->ABORT) {
            const int32_t silent = std::max(i, quiet);
            if (settings->SERVER || settings->NOWARN)
              raise(4000, "UDP.REQUEST", "Timeout while waiting for answer. Check server or set longer timeout.");
            const std::string question =
                "Es wurde eine Anfrage an den Server gestellt, doch seit " + std::to_string(silent) +
                " Sekunden ist keine Antwort eingegangen. Stellen Sie sicher, dass der Server bereit ist! Wollen "
                "Sie fortfahren? Wenn Sie 'Nein' w\xE4hlen, wird dieser Client beendet!";
            const int32_t answer = askUser(question);
            if (answer == kAnswerNo) {
              SHUTDOWN();
              raise(4000, "Network subsystem", "Double server access detected!");
            }
            i = 0;
            quiet = 0;
          }
          if (!income->WAIT) {
            Variant value;
            income->READ(value);
            result = value;
            localYield(host);
            BUSY = false;
            return result;
          }
        }
      }
    }
  } catch (const Error& e) {
    BUSY = false;
    return Variant("ERROR:" + std::to_string(e.number()) + " " + e.description());
  }
}

void cls_UDP::SHUTDOWN() {
  handler_.reset();
  arrival_ = ScopedConnection();
  ObjectRef net = std::move(net_);
  net_.reset();
  if (net) dispatch::invoke(net, "Close");
  if (auto form = std::dynamic_pointer_cast<forms::Form>(form_)) {
    try {
      form->unloadForm();
    } catch (const Error&) {
    }
  }
  form_.reset();
}

bool cls_UDP::fromPeer(const Peer& peer) const {
  if (!peer.active || peer.port != sourcePort_) return false;
  for (const std::string& a : peer.addresses)
    if (a == sourceIp_) return true;
  return false;
}

bool cls_UDP::handlerBusy(bool& known) {
  known = false;
  if (!handler_) return false;
  try {
    bool busy = false;
    if (auto h = as<tmp_UDPNetwork>(handler_)) {
      busy = h->BUSY();
    } else {
      busy = dispatch::get(handler_, "BUSY").toBool();
    }
    known = true;
    return busy;
  } catch (const Error&) {
    return false;
  }
}

void cls_UDP::setHandlerBusy(bool value) {
  if (!handler_) return;
  try {
    if (auto h = as<tmp_UDPNetwork>(handler_)) {
      h->letBUSY(value);
    } else {
      dispatch::let(handler_, "BUSY", Variant(value));
    }
  } catch (const Error&) {
  }
}

Variant cls_UDP::callHandler(const std::string& user, const std::string& host, int32_t port, const std::string& topic,
                             const std::string& content) {
  ObjectRef handler = handler_;
  if (!handler) raise(err::ObjectNotSet);
  if (auto h = as<tmp_UDPNetwork>(handler)) return h->RECEIVE(user, host, port, topic, Variant(content));
  return dispatch::invoke(handler, "RECEIVE", user, host, port, topic, content);
}

void cls_UDP::dataArrival(int32_t bytesTotal) {
  auto keep = self();
  if (!net_) return;
  std::string text(static_cast<size_t>(std::max<int32_t>(bytesTotal, 0)), ' ');
  try {
    Variant args[] = {Variant::ref(text)};
    dispatch::call(net_, "GetData", CallKind::Method, args);
  } catch (const Error&) {
  }
  try {
    sourceIp_ = dispatch::get(net_, "RemoteHostIP").toString();
    sourcePort_ = dispatch::get(net_, "RemotePort").toLong();
  } catch (const Error&) {
    sourceIp_.clear();
    sourcePort_ = 0;
  }
  auto config = CONFIG();
  auto security = config->SECURITY();
  if (security->CRYPT) text = cls_StringCode::decrypt(text, security->KEY, false);
  log("REC: ", text);
  if (!ONLINE) return;
  auto out = OUTGOING();
  if (out->count > config->TRANSMISSION()->MAXCOUNTER) {
    out->count = 0;
    auto clients = CLIENTS();
    for (int32_t n = 1; n <= clients->count(); ++n) clients->CLIENT(Variant(n))->LASTID = 0;
  }
  ++out->count;

  const std::string_view tag = std::string_view(text).substr(0, 4);
  const std::string body = text.size() > 4 ? text.substr(4) : std::string();
  const bool anySource = security->ANYSOURCE;
  const bool fromWaitedPeer = anySource || fromPeer(waitingOn_) || fromPeer(answering_);
  // Replies carry no identifier. The server confirms a request's last block before it answers
  // the request, so an answer is this request's only once that confirmation is in: a piece of an
  // answer that comes earlier belongs to a request given up before (or to a transmission sent
  // again) and is confirmed, so its sender finishes, but not taken.
  const bool fromServer = waitingOn_.active && (anySource || fromPeer(waitingOn_));
  const bool answerExpected = fromServer && answerOpen_;
  try {
    if (tag == kTagConfirm) {
      if (fromWaitedPeer) {
        INCOME()->CONFIRM = true;
        ++INCOME()->TICKER;
        if (fromServer && lastSent_) answerOpen_ = true;
        // The peer has the whole answer, and its next request may follow this very datagram: the
        // slot goes now, before anything else is read, or that request's blocks would be
        // confirmed and dropped as blocks of a complete request.
        if (endPending_ && (anySource || fromPeer(answering_))) {
          int32_t unused = 0;
          dropSlot(endPending_, unused);
          endPending_.reset();
        }
      }
    } else if (tag == kTagCollision) {
      if (fromWaitedPeer) ++INCOME()->COLL;
    } else if ((tag == kTagChunk || tag == kTagDone) && fromServer && !answerExpected) {
      std::string reply(kTagConfirm);
      try {
        SEND(reply);
      } catch (const Error&) {
      }
    } else if (tag == kTagChunk) {
      if (answerExpected) {
        auto income = INCOME();
        ++income->TICKER;
        ++answerSigns_;
        income->BUFFER += body;
        std::string reply(kTagConfirm);
        try {
          SEND(reply);
        } catch (const Error&) {
        }
      }
    } else if (tag == kTagDone) {
      if (answerExpected) {
        auto income = INCOME();
        ++income->TICKER;
        ++answerSigns_;
        ++OUTGOING()->count;
        if (static_cast<int64_t>(income->BUFFER.size()) != doneLength(body)) {
          income->DATA = Variant("");
          income->BUFFER.clear();
          auto o = OUTGOING();
          ++o->ID;
          ++o->count;
          auto settings = config->SETTINGS();
          std::string resend = std::string(kTagRequest) + packPayload(o->ID, userName(), settings->LOCALHOST(),
                                                                   settings->LOCALPORT(), "~RESEND", Variant(""));
          try {
            SEND(resend);
          } catch (const Error&) {
          }
        } else {
          Variant value = answerValue(income->BUFFER);
          income->STORE(value);
          income->BUFFER.clear();
          income->WAIT = false;
        }
        std::string reply(kTagConfirm);
        try {
          SEND(reply);
        } catch (const Error&) {
        }
      }
    } else if (tag == kTagCommand) {
      const Payload p = readPayload(body);
      if (anySource || (p.host == sourceIp_ && p.port == sourcePort_)) {
        try {
          callHandler(p.user, p.host, p.port, p.topic, p.content);
        } catch (const Error&) {
        }
        if (p.id <= 1) CLIENTS()->byHost(p.host)->LASTID = p.id;
      }
    } else if (tag == kTagRepeat || tag == kTagRequest) {
      handleBlock(tag == kTagRequest, body);
    }
  } catch (const Error&) {
    // The receive side swallows every failure: a datagram never reaches the program as an error.
  }
  try {
    queuePass();
  } catch (const Error&) {
  }
}

void cls_UDP::handleBlock(bool last, const std::string& body) {
  const Payload p = readPayload(body);
  if (!CONFIG()->SECURITY()->ANYSOURCE && (p.host != sourceIp_ || p.port != sourcePort_)) return;
  // Stored before it is confirmed: sending the confirmation lets the loop run, and a peer that has
  // it sends its next block at once, which must then find this one in the slot.
  storeBlock(last, body, p);
  try {
    dispatch::let(net_, "RemoteHost", Variant(p.host));
    dispatch::let(net_, "RemotePort", Variant(p.port));
    ++OUTGOING()->count;
    std::string reply(kTagConfirm);
    SEND(reply);
  } catch (const Error&) {
  }
}

void cls_UDP::storeBlock(bool last, const std::string& body, const Payload& p) {
  const std::string userKey = upper(p.user);
  for (int32_t j = 1; j <= requestCount_; ++j) {
    auto& slot = slots_[static_cast<size_t>(j)];
    if (!slot || slot->USER != userKey || slot->HOST != p.host) continue;
    if (slot->DONE) return;  // complete but not yet served: confirmed and dropped
    const Payload stored = readPayload(slot->REQUEST);
    if (stored.id != p.id) {
      // The sender moves its identifier on whenever it sends all blocks again, so a block under
      // another identifier starts the request anew: a block sent again takes its own place
      // instead of being joined a second time.
      slot->REQUEST = body;
    } else {
      // Blocks are cut anywhere, so their texts are joined exactly as sent, blanks at the edges
      // included.
      slot->REQUEST = packPayload(p.id, stored.user, stored.host, stored.port, p.topic,
                                  Variant(blockContent(slot->REQUEST) + blockContent(body)));
    }
    slot->DONE = last;
    slot->TIME = kSlotLife;
    return;
  }
  const int32_t limit = std::min(CONFIG()->TRANSMISSION()->MAXREQUESTS, kSlots);
  if (requestCount_ >= limit) return;
  ++requestCount_;
  auto& slot = slots_[static_cast<size_t>(requestCount_)];
  if (!slot) slot = make<cls_UDPRequest>();
  slot->HOST = p.host;
  slot->USER = userKey;
  slot->REQUEST = body;
  slot->DONE = last;
  slot->TIME = kSlotLife;
}

void cls_UDP::dropSlot(const Ref<cls_UDPRequest>& slot, int32_t& j) {
  for (int32_t l = 1; l <= requestCount_; ++l) {
    if (same(slots_[static_cast<size_t>(l)], slot)) {
      removeSlot(l);
      if (l < j) --j;
      return;
    }
  }
}

void cls_UDP::removeSlot(int32_t j) {
  // The later slots move up, so the order of the remaining requests is kept. The removed object is
  // not used again: a pass that still holds it must not find a newer request under it.
  if (j < 1 || j > requestCount_) return;
  for (int32_t l = j; l < requestCount_; ++l) slots_[static_cast<size_t>(l)] = std::move(slots_[static_cast<size_t>(l + 1)]);
  slots_[static_cast<size_t>(requestCount_)].reset();
  --requestCount_;
}

void cls_UDP::queuePass() {
  if (requestCount_ == 0) return;
  bool known = false;
  if (handlerBusy(known) || !known) return;
  setHandlerBusy(true);
  struct BusyEnd {
    cls_UDP* e;
    ~BusyEnd() { e->setHandlerBusy(false); }
  } busyEnd{this};
  int32_t j = 1;
  while (j <= requestCount_) {
    auto slot = slots_[static_cast<size_t>(j)];
    try {
      if (!slot->DONE) {
        slot->TIME -= 1;
        if (slot->TIME <= 0) {
          slot->DONE = true;
          removeSlot(j);
          continue;
        }
      }
      if (slot->DONE) {
        serveSlot(j);
        continue;
      }
    } catch (const Error&) {
    }
    ++j;
  }
}

void cls_UDP::serveSlot(int32_t& j) {
  auto slot = slots_[static_cast<size_t>(j)];
  const Payload p = readPayload(slot->REQUEST);
  auto client = CLIENTS()->byHost(p.host);
  auto security = CONFIG()->SECURITY();
  if (p.id > 1 && p.id <= client->LASTID) {
    try {
      dispatch::let(net_, "RemoteHost", Variant(p.host));
      dispatch::let(net_, "RemotePort", Variant(p.port));
      ++OUTGOING()->count;
      std::string text(kTagCollision);
      SEND(text);
    } catch (const Error&) {
    }
    dropSlot(slot, j);
    return;
  }
  client->LASTID = p.id;
  std::string answer;
  if (p.topic == "~RESEND" || p.topic == "~INCOME" || p.topic == "~RETURN") {
    answer = client->LASTANSWER.isEmpty() ? std::string() : client->LASTANSWER.toString();
  } else if (p.topic == "~REQUEST") {
    if (security->DEBUGGER) answer = client->LASTREQUEST;
  } else {
    if (security->DEBUGGER) {
      const Variant one[] = {Variant(slot->REQUEST)};
      client->LASTREQUEST = mdl_package::pack(one);
    }
    try {
      const Variant one[] = {callHandler(p.user, p.host, p.port, p.topic, p.content)};
      answer = mdl_package::pack(one);
    } catch (const Error&) {
      answer.clear();
    }
    client->LASTANSWER = Variant(answer);
  }
  if (answer.empty()) answer = " ";
  const std::string total = std::to_string(answer.size());

  answering_ = Peer{addressesOf(p.host), p.port, true};
  struct AnsweringEnd {
    cls_UDP* e;
    ~AnsweringEnd() { e->answering_.active = false; }
  } answeringEnd{this};
  for (const std::string& chunk : chunks(answer)) {
    if (!sendConfirmed(std::string(kTagChunk) + chunk, p.host, p.port)) {
      dropSlot(slot, j);
      return;
    }
  }
  endPending_ = slot;
  const bool ended = sendConfirmed(std::string(kTagDone) + total, p.host, p.port);
  endPending_.reset();
  if (ended) {
    EventLoop::current().yield();
    EventLoop::current().yield();
  }
  // Its confirmation took the slot away already, unless it was given up.
  dropSlot(slot, j);
}

bool cls_UDP::sendConfirmed(const std::string& text, const std::string& host, int32_t port) {
  int32_t tries = 0;
  for (;;) {
    INCOME()->CONFIRM = false;
    try {
      dispatch::let(net_, "RemoteHost", Variant(host));
      dispatch::let(net_, "RemotePort", Variant(port));
      ++OUTGOING()->count;
      std::string copy = text;
      SEND(copy);
    } catch (const Error&) {
    }
    waitForConfirmation(tries);
    if (tries > 4) return false;
    if (INCOME()->CONFIRM) return true;
  }
}

void cls_UDP::waitForConfirmation(int32_t& tries) {
  int32_t t0 = wholeSecond();
  int32_t k = 0;
  for (;;) {
    const int32_t t1 = wholeSecond();
    if (t1 != t0) {
      t0 = t1;
      ++k;
      ++tries;
    }
    for (int n = 0; n < 3; ++n) {
      if (INCOME()->CONFIRM) break;
      runLoopOnce();
    }
    if (INCOME()->CONFIRM || k > 2) return;
  }
}

}  // namespace zrv::stavik
