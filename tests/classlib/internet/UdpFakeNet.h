// An in-memory network of UDP socket controls for the engine tests: the members and events the
// engine uses (LocalPort, LocalIP, RemoteHost, RemotePort, RemoteHostIP, Bind, Close, SendData,
// GetData, DataArrival), datagrams routed by address and bound port and delivered as posted work
// of the thread's loop, as the real control delivers them. Every datagram passes a tap (the test's
// record of the traffic) and a relay that may drop, repeat, hold back or forge datagrams.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/internet/cls_UDP.h"
#include "platform/Declare.h"
#include "platform/EventLoop.h"

namespace zrv::testing {

struct UdpDatagram {
  std::string fromIp;
  int32_t fromPort = 0;
  std::string toHost;
  int32_t toPort = 0;
  std::string text;
};

class FakeUdpControl;

class FakeUdpNet {
 public:
  // What the relay does with each datagram: call deliver (any number of times, now or later).
  using Relay = std::function<void(const UdpDatagram&, const std::function<void(const UdpDatagram&)>& deliver)>;

  static FakeUdpNet& instance() {
    static FakeUdpNet net;
    return net;
  }
  void reset() {
    controls.clear();
    traffic.clear();
    relay = nullptr;
    failBindPort = -1;
  }
  void send(const UdpDatagram& d) {
    traffic.push_back(d);
    if (relay) {
      relay(d, [this](const UdpDatagram& x) { deliver(x); });
    } else {
      deliver(d);
    }
  }
  inline void deliver(const UdpDatagram& d);
  // The texts sent from a port, oldest first.
  std::vector<std::string> sentFrom(int32_t port) const {
    std::vector<std::string> out;
    for (const auto& d : traffic)
      if (d.fromPort == port) out.push_back(d.text);
    return out;
  }

  std::vector<std::weak_ptr<FakeUdpControl>> controls;
  std::vector<UdpDatagram> traffic;
  Relay relay;
  int32_t failBindPort = -1;  // Bind to this port fails
};

class FakeUdpControl : public Object {
  ZRV_OBJECT(FakeUdpControl)
 public:
  int32_t LocalPort() const { return localPort_; }
  void letLocalPort(int32_t v) { localPort_ = v; }
  std::string LocalIP = "127.0.0.1";
  std::string RemoteHost;
  int32_t RemotePort = 0;
  std::string RemoteHostIP;
  int32_t State = 0;
  void Bind() {
    if (localPort_ == FakeUdpNet::instance().failBindPort) raise(10048, "Socket", "Address in use");
    State = 1;
    ++binds;
  }
  void Close() {
    State = 0;
    queue_.clear();
  }
  void SendData(const Variant& pData) {
    FakeUdpNet::instance().send(UdpDatagram{LocalIP, localPort_, RemoteHost, RemotePort, pData.toString()});
  }
  void GetData(Variant& pData) {
    if (queue_.empty()) return;
    UdpDatagram d = std::move(queue_.front());
    queue_.pop_front();
    RemoteHostIP = d.fromIp;
    RemotePort = d.fromPort;
    pData.let(Variant(d.text));
  }
  Event<int32_t> DataArrival;

  void arrive(const UdpDatagram& d) {
    if (State != 1) return;
    queue_.push_back(d);
    std::weak_ptr<FakeUdpControl> weak = selfAs<FakeUdpControl>();
    const int32_t size = static_cast<int32_t>(d.text.size());
    EventLoop::current().post([weak, size] {
      if (auto c = weak.lock()) c->DataArrival.raise(size);
    });
  }
  int binds = 0;

 private:
  int32_t localPort_ = 0;
  std::deque<UdpDatagram> queue_;
};

inline void FakeUdpNet::deliver(const UdpDatagram& d) {
  const std::string host = d.toHost == "localhost" ? "127.0.0.1" : d.toHost;
  for (const auto& w : controls) {
    auto c = w.lock();
    if (c && c->State == 1 && c->LocalPort() == d.toPort && c->LocalIP == host) {
      c->arrive(d);
      return;
    }
  }
}

// Installs the fake network as the engines' socket factory for the life of the object.
class FakeUdpScope {
 public:
  FakeUdpScope() {
    FakeUdpNet::instance().reset();
    stavik::cls_UDP::setSocketFactory([] {
      auto c = make<FakeUdpControl>();
      FakeUdpNet::instance().controls.push_back(c);
      return ObjectRef(c);
    });
  }
  ~FakeUdpScope() {
    stavik::cls_UDP::setSocketFactory(nullptr);
    FakeUdpNet::instance().reset();
  }
  FakeUdpScope(const FakeUdpScope&) = delete;
  FakeUdpScope& operator=(const FakeUdpScope&) = delete;
};

}  // namespace zrv::testing
