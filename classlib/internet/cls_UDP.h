// The UDP request/answer engine: one UDP socket control, the settings tree, the peer table, the
// store of the answer being received, the outgoing counters and the slots of peers' requests.
//
// A program binds its handler (tmp_UDPNetwork) with BIND, binds the socket through CONFIG, sets
// ONLINE and calls REQUEST. Requests go out in confirmed blocks and come back in confirmed chunks
// (docs/FORMATS.md, "UDP datagrams"); every received datagram ends with one pass over the request
// slots, which lets the handler answer the complete ones. Everything runs on the thread's loop:
// REQUEST waits on it, and the socket's events (and so the handler) run inside those waits.
//
// Datagrams are taken only from where they claim to come from: a block or command counts only when
// its payload's host and port are the datagram's real source, and a reply (CNF:, COL:, TNX:, TDN:)
// only from the peer that the engine's request addressed or the peer it is answering
// (SECURITY.ANYSOURCE lifts both checks for peers behind address translation).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/internet/cls_UDPConfig.h"
#include "classlib/internet/cls_UDPState.h"
#include "platform/Declare.h"
#include "platform/Events.h"

namespace zrv::stavik {

namespace udp_datagram {
struct Payload;
}

class cls_UDP : public Object {
  ZRV_OBJECT(cls_UDP)
 public:
  // The slots for peers' requests; MAXREQUESTS above this counts as this.
  static constexpr int32_t kSlots = 2000;
  // The lifetime of an unfinished request, in queue passes.
  static constexpr double kSlotLife = 1000;

  cls_UDP();
  ~cls_UDP() override;

  ObjectRef HANDLER() const { return handler_; }
  void setHANDLER(const ObjectRef& pValue) { handler_ = pValue; }
  Ref<cls_UDPConfig> CONFIG();
  void setCONFIG(const Ref<cls_UDPConfig>& pValue) { config_ = pValue; }
  bool BUSY = false;
  bool ONLINE = false;
  Ref<cls_UDPClients> CLIENTS();
  void setCLIENTS(const Ref<cls_UDPClients>& pValue) { clients_ = pValue; }
  Ref<cls_UDPIncome> INCOME();
  void setINCOME(const Ref<cls_UDPIncome>& pValue) { income_ = pValue; }
  Ref<cls_UDPOutgoing> OUTGOING();
  void setOUTGOING(const Ref<cls_UDPOutgoing>& pValue) { outgoing_ = pValue; }

  void BIND(const ObjectRef& PARENT);
  void SEND(std::string& rData);
  Variant REQUEST(const std::string& TOPIC, const Variant& CONTENT = Variant(""), bool NoINCOME = false,
                  const std::string& ovrIP = "", int32_t ovrPort = 0);
  void SHUTDOWN();

  // The socket control's DataArrival handler: reads and acts on one datagram.
  void dataArrival(int32_t bytesTotal);
  // The request slots in use (1 to count), oldest first.
  int32_t requestCount() const { return requestCount_; }
  Ref<cls_UDPRequest> requestSlot(int32_t index) const { return slots_.at(static_cast<size_t>(index)); }
  // The socket control (Nothing after SHUTDOWN).
  ObjectRef socket() const { return net_; }

  // Makes the socket control of a new engine; by default the control of a hidden frm_UDPSocket.
  // Tests put a control of their own in its place.
  using SocketFactory = std::function<ObjectRef()>;
  static void setSocketFactory(SocketFactory factory);

 private:
  struct Peer {
    std::vector<std::string> addresses;  // dotted addresses the host text stands for
    int32_t port = 0;
    bool active = false;
  };

  void localYield(const std::string& host);
  void runLoopOnce();
  bool fromPeer(const Peer& peer) const;
  void handleBlock(bool last, const std::string& body);
  void storeBlock(bool last, const std::string& body, const udp_datagram::Payload& p);
  void queuePass();
  void serveSlot(int32_t& j);
  void removeSlot(int32_t j);
  // Removes a slot wherever it is now; j, a position of the running pass, follows the slots that move.
  void dropSlot(const Ref<cls_UDPRequest>& slot, int32_t& j);
  // Sends one answer datagram until confirmed; false when the peer is given up.
  bool sendConfirmed(const std::string& text, const std::string& host, int32_t port);
  void waitForConfirmation(int32_t& tries);
  bool handlerBusy(bool& known);
  void setHandlerBusy(bool value);
  Variant callHandler(const std::string& user, const std::string& host, int32_t port, const std::string& topic,
                      const std::string& content);
  void log(const char* direction, const std::string& text);
  std::string userName();

  ObjectRef handler_;
  Ref<cls_UDPConfig> config_;
  Ref<cls_UDPClients> clients_;
  Ref<cls_UDPIncome> income_;
  Ref<cls_UDPOutgoing> outgoing_;
  ObjectRef net_;
  ObjectRef form_;
  ScopedConnection arrival_;
  std::vector<Ref<cls_UDPRequest>> slots_;
  int32_t requestCount_ = 0;
  // The real source of the datagram being handled.
  std::string sourceIp_;
  int32_t sourcePort_ = 0;
  Peer waitingOn_;   // the destination of the waiting request
  Peer answering_;   // the peer the queue pass is answering
  // The waiting request: its last block has gone out (in this transmission); the server has
  // confirmed it since, so answers are taken; pieces of an answer taken since the wait last looked.
  bool lastSent_ = false;
  bool answerOpen_ = false;
  int32_t answerSigns_ = 0;
  // The slot whose answer's end datagram waits for its confirmation.
  Ref<cls_UDPRequest> endPending_;
};

}  // namespace zrv::stavik
