// The UDP engine's receive side on arbitrary datagrams: the first byte sets enciphering, the
// source rule and whether the handler serves; the rest is a run of datagrams cut at byte 0xFF, each
// handed to the engine as the socket control delivers it (from 127.0.0.1:4300). The peer confirms
// every answer datagram at once, so serving never waits. Nothing may crash or hang, and no request
// slot may outlive its limit.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "classlib/core/Interfaces.h"
#include "classlib/internet/cls_UDP.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/EventLoop.h"

namespace zrv::fuzzudp {

// A UDP control with the members the engine uses; each answer datagram sent is confirmed back.
class FuzzUdpControl : public Object {
  ZRV_OBJECT(FuzzUdpControl)
 public:
  int32_t LocalPort = 0;
  std::string LocalIP = "127.0.0.1";
  std::string RemoteHost;
  int32_t RemotePort = 0;
  std::string RemoteHostIP;
  void Bind() {}
  void Close() {}
  void SendData(const Variant& pData) {
    std::string text = pData.toString();
    if (crypt) text = stavik::cls_StringCode::decrypt(text, "qmtrlfavodh", false);
    const std::string tag = text.substr(0, 4);
    if (tag == "TNX:" || tag == "TDN:") {
      std::string reply = "CNF:";
      if (crypt) reply = stavik::cls_StringCode::crypt(reply, "qmtrlfavodh", false);
      arrive(reply, RemoteHost, RemotePort);
    }
  }
  void GetData(Variant& pData) {
    if (queue.empty()) return;
    auto d = std::move(queue.front());
    queue.pop_front();
    RemoteHostIP = d.ip;
    RemotePort = d.port;
    pData.let(Variant(d.text));
  }
  Event<int32_t> DataArrival;

  struct Datagram {
    std::string text;
    std::string ip;
    int32_t port;
  };
  void arrive(const std::string& text, const std::string& ip, int32_t port) {
    queue.push_back({text, ip, port});
    std::weak_ptr<FuzzUdpControl> weak = selfAs<FuzzUdpControl>();
    const int32_t size = static_cast<int32_t>(text.size());
    EventLoop::current().post([weak, size] {
      if (auto c = weak.lock()) c->DataArrival.raise(size);
    });
  }
  std::deque<Datagram> queue;
  bool crypt = false;
};

class FuzzHandler : public Object, public stavik::tmp_UDPNetwork {
  ZRV_OBJECT(FuzzHandler)
 public:
  bool BUSY() override { return busy; }
  void letBUSY(bool v) override { busy = v; }
  ObjectRef NET() override { return nullptr; }
  void setNET(const ObjectRef&) override {}
  Variant RECEIVE(const std::string&, const std::string&, int32_t, const std::string& pxTopic,
                  const Variant& pxContent) override {
    return Variant(pxTopic + pxContent.toString());
  }
  bool busy = false;
};

ZRV_CLASS(FuzzUdpControl, "fuzz_udp", ClassKind::NotCreatable, "") {
  c.field("LocalPort", &FuzzUdpControl::LocalPort);
  c.field("LocalIP", &FuzzUdpControl::LocalIP);
  c.field("RemoteHost", &FuzzUdpControl::RemoteHost);
  c.field("RemotePort", &FuzzUdpControl::RemotePort);
  c.field("RemoteHostIP", &FuzzUdpControl::RemoteHostIP);
  c.method("Bind", &FuzzUdpControl::Bind);
  c.method("Close", &FuzzUdpControl::Close);
  c.method("SendData", &FuzzUdpControl::SendData, {"pData"});
  c.method("GetData", &FuzzUdpControl::GetData, {"pData"});
  c.event("DataArrival", &FuzzUdpControl::DataArrival, {"bytesTotal"});
}
ZRV_CLASS(FuzzHandler, "fuzz_udp", ClassKind::NotCreatable, "") {}

}  // namespace zrv::fuzzudp

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  Ref<fuzzudp::FuzzUdpControl> control;
  stavik::cls_UDP::setSocketFactory([&control] {
    control = make<fuzzudp::FuzzUdpControl>();
    return ObjectRef(control);
  });
  auto engine = make<stavik::cls_UDP>();
  stavik::cls_UDP::setSocketFactory(nullptr);
  auto handler = make<fuzzudp::FuzzHandler>();
  handler->busy = (flags & 4) != 0;
  engine->BIND(handler);
  engine->ONLINE = true;
  auto config = engine->CONFIG();
  config->SECURITY()->CRYPT = control->crypt = (flags & 1) != 0;
  config->SECURITY()->ANYSOURCE = (flags & 2) != 0;
  config->TRANSMISSION()->MAXREQUESTS = 3;
  config->TRANSMISSION()->MAXCOUNTER = 20;

  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 0;
  for (int n = 0; n < 64 && at <= input.size(); ++n) {
    size_t end = input.find('\xFF', at);
    if (end == std::string::npos) end = input.size();
    std::string text = input.substr(at, end - at);
    if (control->crypt) text = stavik::cls_StringCode::crypt(text, "qmtrlfavodh", false);
    control->arrive(text, "127.0.0.1", 4300);
    for (int i = 0; i < 4; ++i) EventLoop::current().yield();
    if (engine->requestCount() > 3) __builtin_trap();
    at = end + 1;
  }
  engine->SHUTDOWN();
  return 0;
}
