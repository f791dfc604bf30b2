// The TCP transport: cls_TCP with its listening side (cls_TCPReceive: accepts connections on one
// port, gathers what arrives) and its sending side (cls_TCPSend: one connection per destination
// address and port, opened on the first message and reused). Each connection (cls_TCPConnection)
// has its own socket control; a message on the wire is its content followed by the closing
// sequence (TCPWire.h).
//
// The parts point to one another without owning: the root owns its sides, a side its collection,
// a collection its connections, and the back-pointers (hParent) are plain, so nothing is held in
// a cycle. DEINIT still shuts every socket down and must run before the root is dropped.
//
// One thread. A connection sends its queue in a loop that waits on the thread's loop for each
// SendComplete (or for the connection's end), so the socket events of every connection run inside
// MESSAGE; a MESSAGE from such a handler sends at once, in a loop of its own. Messages that arrive
// while a send of the thread waits are read and framed at once but reported (Received, and a
// close or error of their connection after them) only once no send waits any more, in arrival
// order: a server answering each arrival with a send would otherwise nest one send inside the
// next for as long as clients keep sending, until its stack ran out.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "classlib/internet/TCPWire.h"
#include "classlib/internet/cls_TCPMessage.h"
#include "platform/Declare.h"
#include "platform/Events.h"

namespace zrv::net {
class Winsock;
}

namespace zrv::stavik {

class cls_TCP;
class cls_TCPConnections;

// A back-pointer to the owner: plain (the owner outlives what it owns, and a root's sides are made
// in its constructor, before any reference to the root exists), and readable and settable late
// bound. A program may point it at another live object; it then reads as Nothing once that object
// has gone, instead of dangling.
template <class T>
class TcpBackLink {
 public:
  TcpBackLink& operator=(T* p) {
    raw_ = p;
    guarded_ = false;
    guard_.reset();
    return *this;
  }
  void set(const Ref<T>& p) {
    raw_ = p.get();
    guard_ = p;
    guarded_ = static_cast<bool>(p);
  }
  T* get() const { return guarded_ && guard_.expired() ? nullptr : raw_; }
  Ref<T> ref() const {
    T* p = get();
    return p ? p->template selfAs<T>() : nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  T* raw_ = nullptr;
  std::weak_ptr<T> guard_;
  bool guarded_ = false;
};

enum enm_ConnectionEvent : int32_t {
  ID_ConEvent_Delivered = 1,
  ID_ConEvent_Received = 2,
  ID_ConEvent_Connected = 3,
  ID_ConEvent_Closed = 4,
  ID_ConEvent_Undeliverable = 1000,
  ID_ConEvent_Error = 1001,
};

class cls_TCPStats : public Object {
  ZRV_OBJECT(cls_TCPStats)
 public:
  int32_t RECEIVECOUNT = 0;  // arrivals of data, not messages
  double RECEIVEDATA = 0;
  int32_t SENDCOUNT = 0;
  double SENDDATA = 0;  // each message with its closing sequence
};

class cls_TCPLocal : public Object {
  ZRV_OBJECT(cls_TCPLocal)
 public:
  ~cls_TCPLocal() override;
  std::string HOST();
  std::string IP();

 private:
  Ref<net::Winsock> socket();
  ObjectRef form_;
  Ref<net::Winsock> socket_;
};

class cls_TCPConnection : public Object {
  ZRV_OBJECT(cls_TCPConnection)
 public:
  cls_TCPConnection();
  ~cls_TCPConnection() override;

  TcpBackLink<cls_TCPConnections> hParent;
  Ref<cls_TCPConnections> gethParent() const { return hParent.ref(); }
  void sethParent(const Ref<cls_TCPConnections>& pValue) { hParent.set(pValue); }
  int32_t LOCALPORT = 0;
  Ref<cls_TCPMessage> BUFFER();
  Ref<cls_TCPMessages> QUEUE();
  double DATACOUNT = 0;

  void RECEIVE(int32_t pMyPort, int32_t pHandle);
  void SEND();
  void DEINIT();
  int32_t REMOTEPORT();
  std::string REMOTEIP();

  // The largest frame a receiving connection assembles; a larger one ends the connection.
  void setMaxFrame(size_t pBytes) { framer_ = tcp_wire::StreamFramer(pBytes); }
  // Whether this sending connection was opened for that host (name or address, as given) and port.
  bool madeFor(const std::string& pHost, int32_t pPort) const {
    return targetPort_ == pPort && targetPort_ > 0 && target_ == pHost;
  }

 private:
  void wire();
  void onArrival(int32_t bytes);
  // Queues the frames that have arrived and reports each one (see holding below).
  void deliverArrived();
  void releaseHeld();
  friend struct TcpHeldArrivals;
  void onSendComplete();
  void onConnect();
  void onClose();
  void onError(int32_t number, const std::string& description);
  void ended();  // raises Closed, closes and leaves the collection
  void raise(int32_t pEvent, const Ref<cls_TCPMessage>& pMessage);
  int32_t hLocalPort();
  cls_TCPStats* stats();

  ObjectRef form_;
  Ref<net::Winsock> socket_;
  std::vector<ScopedConnection> links_;
  Ref<cls_TCPMessage> buffer_;
  Ref<cls_TCPMessages> queue_;
  tcp_wire::StreamFramer framer_;
  std::deque<std::string> arrived_;  // complete frames not yet queued
  // Frames are held while a send of this thread waits, and the peer's close or error with them.
  bool held_ = false;
  bool tooLong_ = false;
  bool closeHeld_ = false;
  bool errorHeld_ = false;
  int32_t heldErrorNumber_ = 0;
  std::string heldErrorText_;
  std::string target_;  // the host the connection was opened for, as the first message named it
  int32_t targetPort_ = 0;
  int32_t mode_ = 0;  // 0 new, 1 receiving, 2 sending
  bool pending_ = false;
  uint64_t completions_ = 0;  // SendComplete reports so far
  int32_t sendDepth_ = 0;     // SEND loops running, one inside the other
  bool over_ = false;     // closed or failed: SEND's wait ends
  bool deinitDone_ = false;
};

class cls_TCPConnections : public Object {
  ZRV_OBJECT(cls_TCPConnections)
 public:
  ~cls_TCPConnections() override;

  TcpBackLink<cls_TCP> hParent;
  Ref<cls_TCP> gethParent() const { return hParent.ref(); }
  void sethParent(const Ref<cls_TCP>& pValue) { hParent.set(pValue); }

  Ref<cls_TCPConnection> CREATE();
  Ref<cls_TCPConnection> FIND(const std::string& pIP, int32_t pPort);
  bool REMOVE(const Ref<cls_TCPConnection>& pCon);
  int32_t COLLECT(const Ref<cls_TCPMessages>& pMessageContainer);
  Ref<cls_TCPConnection> ITEM(int32_t pIndex);
  int32_t count() const { return static_cast<int32_t>(connections_.size()); }
  void RAISE(int32_t pEvent, int32_t pLocalPort, const std::string& pRemoteIP, int32_t pRemotePort,
             const Ref<cls_TCPMessage>& pMessage);
  void DEINIT();

  // pEvent, pLocalPort, pRemoteIP, pRemotePort, pMessage
  Event<int32_t, int32_t, std::string, int32_t, Ref<cls_TCPMessage>> ConEvent;

  // The frame limit given to every connection made from now on.
  size_t maxFrame = tcp_wire::kDefaultMaxFrame;

 private:
  std::vector<Ref<cls_TCPConnection>> connections_;
  bool deinitDone_ = false;
};

class cls_TCPReceive : public Object {
  ZRV_OBJECT(cls_TCPReceive)
 public:
  cls_TCPReceive();
  ~cls_TCPReceive() override;

  TcpBackLink<cls_TCP> hParent;
  Ref<cls_TCP> gethParent() const { return hParent.ref(); }
  void sethParent(const Ref<cls_TCP>& pValue) { hParent.set(pValue); }
  Ref<cls_TCPConnections> CONNECTIONS;
  int32_t PORT() const { return port_; }
  void letPORT(int32_t pValue);
  void RESET();
  void SHUTDOWN();
  void INIT();
  int32_t COLLECT();
  void DEINIT();
  // The port actually listened on (the system's choice while PORT asks for none in particular).
  int32_t listeningPort();

  // Every ConEvent of CONNECTIONS, passed on.
  Event<int32_t, int32_t, std::string, int32_t, Ref<cls_TCPMessage>> ConEvent;

 private:
  void onConnectionRequest(int32_t requestID);
  ScopedConnection forward_;

  int32_t port_ = 0;
  ObjectRef form_;
  Ref<net::Winsock> listen_;
  ScopedConnection request_;
  bool deinitDone_ = false;
};

class cls_TCPSend : public Object {
  ZRV_OBJECT(cls_TCPSend)
 public:
  cls_TCPSend();

  TcpBackLink<cls_TCP> hParent;
  Ref<cls_TCP> gethParent() const { return hParent.ref(); }
  void sethParent(const Ref<cls_TCP>& pValue) { hParent.set(pValue); }
  Ref<cls_TCPConnections> CONNECTIONS;
  // Refuses a content holding the closing sequence (it would arrive as two messages).
  void MESSAGE(const std::string& pIP, int32_t pPort, const std::string& prData);
  void DEINIT();
  // The connection that the last MESSAGE went over (it may have ended since).
  Ref<cls_TCPConnection> lastConnection() const { return last_.lock(); }

  // Every ConEvent of CONNECTIONS, passed on.
  Event<int32_t, int32_t, std::string, int32_t, Ref<cls_TCPMessage>> ConEvent;

 private:
  ScopedConnection forward_;
  std::weak_ptr<cls_TCPConnection> last_;
  bool deinitDone_ = false;
};

class cls_TCP : public Object {
  ZRV_OBJECT(cls_TCP)
 public:
  cls_TCP();

  Ref<cls_TCPMessages> INCOME();
  Ref<cls_TCPLocal> THIS();
  bool AUTO = true;
  Ref<cls_TCPSend> SEND;
  Ref<cls_TCPReceive> RECEIVE;
  Ref<cls_TCPStats> STATS();
  void DEINIT();

  Event<Ref<cls_TCPMessage>> MessageUndeliverable;
  Event<Ref<cls_TCPMessage>> MessageDelivered;
  Event<int32_t> MessageReceived;
  Event<int32_t> ConnectionClosed;
  Event<int32_t, std::string, int32_t> ConnectionEstablished;
  // pLocalPort, pRemoteIP, pRemotePort, pErrorNumber, pDescription
  Event<Variant, std::string, int32_t, int32_t, std::string> ConnectionError;

  // The largest frame a receiving connection assembles (64 MiB unless set).
  void setMaxFrame(size_t pBytes);

 private:
  void hDispatch(int32_t pEvent, int32_t pLocalPort, const std::string& pRemoteIP, int32_t pRemotePort,
                 const Ref<cls_TCPMessage>& pMessage);

  Ref<cls_TCPMessages> income_;
  Ref<cls_TCPLocal> this_;
  Ref<cls_TCPStats> stats_;
  std::vector<ScopedConnection> links_;
  bool deinitDone_ = false;
};

}  // namespace zrv::stavik
