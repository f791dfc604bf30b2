// The request/answer layer over the TCP transport: cls_TCPClient sends commands and requests to
// one server and serves the requests a server sends back; cls_TCPServer queues, confirms and
// answers the requests and commands of clients (holding them back while BUSY) and can ask a
// client itself. Texts: docs/FORMATS.md ("TCP messaging").
//
// Both work in arrival order: received texts, queued records and answers are taken first in,
// first out. A request's wait runs on the thread's loop and ends on its answer, on a failure
// toward its own destination, or at TIMEOUT; the answer leaves the store once returned, and one
// that comes after its request gave up is dropped.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "classlib/internet/cls_TCP.h"
#include "classlib/internet/cls_TCPMessage.h"
#include "platform/Declare.h"
#include "platform/Events.h"

namespace zrv::stavik {

enum enm_TCPError : int32_t {
  ID_TCPError_Timeout = 1,
  ID_TCPError_ConnectionBroke = 2,
};

// What the client and the server share: the transport, the counter, the two stores, the receive
// handling and the request's wait.
class TCPPeer : public Object {
 public:
  ~TCPPeer() override;

  Ref<cls_TCP> SUBSYSTEM() const { return subsystem_; }
  void setSUBSYSTEM(const Ref<cls_TCP>& pValue);
  int32_t PORT();
  void letPORT(int32_t pValue);
  void DEINIT();

  // The requests and commands waiting for PROCESS, and the answers not yet claimed.
  Ref<cls_TCPServerMsgs> requests();
  Ref<cls_TCPServerMsgs> answers();

 protected:
  TCPPeer();

  // Sends "REQUEST:"/"COMMAND:" + header + body to pIP:pPort; the message number. The user, module
  // and topic must hold no "/" or "]" (4000 with pSource).
  int32_t sendRecord(bool pRequest, const std::string& pUser, const std::string& pModule, const std::string& pTopic,
                     const Variant& pContent, const std::string& pIP, int32_t pPort, const char* pSource);
  enum class Outcome { Answered, TimedOut, Broke };
  // Waits at most pTimeout seconds for the answer to request n sent to pIP:pPort.
  Outcome waitAnswer(int32_t n, const std::string& pIP, int32_t pPort, double pTimeout, Variant& rAnswer);
  void sendAnswer(const Ref<cls_TCPServerMsg>& pRecord, const Variant& pAnswer);
  void sendQuietly(const std::string& pIP, int32_t pPort, const std::string& pText);

  virtual void onMessageText(const Ref<cls_TCPServerMsg>&) {}
  virtual void process() = 0;

 private:
  void hookTransport();
  void onIncome();
  void handle(const Ref<cls_TCPMessage>& pMessage);
  void lost(const std::string& pIP, int32_t pPort);

  Ref<cls_TCP> subsystem_;
  std::vector<ScopedConnection> links_;
  int32_t messageID_ = 0;

 protected:
  bool forcePack_ = false;  // the next record travels packed

 private:
  Ref<cls_TCPServerMsgs> requests_;
  Ref<cls_TCPServerMsgs> answers_;
  std::vector<std::pair<std::string, int32_t>> failures_;  // since the oldest running wait began
  int32_t waits_ = 0;
  std::set<int32_t> abandoned_;
  bool deinitDone_ = false;
};

class cls_TCPClient : public TCPPeer {
  ZRV_OBJECT(cls_TCPClient)
 public:
  cls_TCPClient();
  ~cls_TCPClient() override;

  std::string USER;
  double TIMEOUT = 10.0;
  std::string SERVERIP;
  int32_t SERVERPORT = 3000;
  bool RAISEERRORS = true;

  void COMMAND(const std::string& pModule, const std::string& pTopic, const Variant& pContent = Variant(""));
  Variant REQUEST(const std::string& pModule, const std::string& pTopic, const Variant& pContent = Variant(""));
  Variant REQUESTA(const std::string& pModule, const std::string& pTopic, const Variant& pPara);
  void PROCESS();

  Event<Ref<cls_TCPServerMsg>> MessageReceived;
  Event<bool&, Variant&, Ref<cls_TCPServerMsg>> PROCESSEvent;
  Event<int32_t, std::string> ERROR;

 protected:
  void onMessageText(const Ref<cls_TCPServerMsg>& pMsg) override { MessageReceived.raise(pMsg); }
  void process() override { PROCESS(); }

 private:
  Variant ask(const std::string& pModule, const std::string& pTopic, const Variant& pContent);
  bool processing_ = false;
};

class cls_TCPServer : public TCPPeer {
  ZRV_OBJECT(cls_TCPServer)
 public:
  cls_TCPServer();
  ~cls_TCPServer() override;

  bool BUSY = false;
  double TIMEOUT = 10.0;
  void PROCESS();
  Variant REQUEST(const std::string& pSourceModule, const std::string& pTargetIP, int32_t pPort,
                  const std::string& pTopic, const Variant& pContent = Variant(""));
  Variant REQUESTA(const std::string& pSourceModule, const std::string& pTargetIP, int32_t pPort,
                   const std::string& pTopic, const Variant& pPara);

  Event<bool&, Variant&, Ref<cls_TCPServerMsg>> PROCESSEvent;

 protected:
  void process() override { PROCESS(); }

 private:
  Variant ask(const std::string& pModule, const std::string& pIP, int32_t pPort, const std::string& pTopic,
              const Variant& pContent);
  int32_t depth_ = 0;
};

}  // namespace zrv::stavik
