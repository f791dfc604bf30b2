// Request round trips on 127.0.0.1: cls_UDP's REQUEST (a block confirmed, the answer in confirmed
// chunks and an end datagram, every datagram through the socket control and the thread's loop)
// between two engines of this thread, side by side with a ZeroMQ REQ/REP pair over TCP on
// 127.0.0.1 carrying the same request and answer (run when libzmq3-dev is installed).
//
// The argument is the request's length: 3 characters take one block and one chunk; 4000 take four
// blocks of 1000 and three chunks.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "classlib/internet/cls_UDP.h"
#include "platform/Declare.h"

#ifdef ZRV_HAVE_ZMQ
#include <zmq.h>
#endif

namespace zrv::stavik {
namespace {

// Answers "echo:" + the content, as the ZeroMQ side does.
class BenchEcho : public Object, public tmp_UDPNetwork {
  ZRV_OBJECT(BenchEcho)
 public:
  bool BUSY() override { return busy; }
  void letBUSY(bool v) override { busy = v; }
  ObjectRef NET() override { return net; }
  void setNET(const ObjectRef& v) override { net = v; }
  Variant RECEIVE(const std::string&, const std::string&, int32_t, const std::string&,
                  const Variant& pxContent) override {
    return Variant("echo:" + pxContent.toString());
  }
  bool busy = false;
  ObjectRef net;
};

}  // namespace

ZRV_CLASS(BenchEcho, "bench_udp", ClassKind::NotCreatable, "") {
  c.prop("BUSY", &BenchEcho::BUSY, &BenchEcho::letBUSY);
  c.propSet("NET", &BenchEcho::NET, &BenchEcho::setNET);
  c.method("RECEIVE", &BenchEcho::RECEIVE, {"pUser", "pHost", "pPort", "pxTopic", "pxContent"});
  c.implements("tmp_UDPNetwork");
}

namespace {

// A UDP port of 127.0.0.1 that was free a moment ago.
int32_t freeUdpPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

void BM_UdpRequest(benchmark::State& state) {
  ::setenv("ZRV_LOCAL_IP", "127.0.0.1", 1);
  auto handler = make<BenchEcho>();
  auto server = make<cls_UDP>();
  server->CONFIG()->SETTINGS()->SERVERPORT = freeUdpPort();
  server->CONFIG()->SETSERVER();
  server->BIND(handler);
  server->ONLINE = true;
  auto client = make<cls_UDP>();
  client->CONFIG()->SETTINGS()->CLIENTPORT = freeUdpPort();
  client->CONFIG()->SETCLIENT();
  client->CONFIG()->SETTINGS()->SERVERIP = "127.0.0.1";
  client->CONFIG()->SETTINGS()->SERVERPORT = server->CONFIG()->SETTINGS()->SERVERPORT;
  client->CONFIG()->SETTINGS()->NOWARN = true;
  client->ONLINE = true;
  const std::string content(static_cast<size_t>(state.range(0)), 'q');
  const std::string expected = "echo:" + content;
  for (auto _ : state) {
    const Variant answer = client->REQUEST("Echo", Variant(content));
    if (answer.toString() != expected) {
      state.SkipWithError("wrong answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  client->SHUTDOWN();
  server->SHUTDOWN();
  handler->net.reset();
}
BENCHMARK(BM_UdpRequest)->Arg(3)->Arg(4000)->Unit(benchmark::kMicrosecond);

#ifdef ZRV_HAVE_ZMQ
void BM_ZeroMqReqRep(benchmark::State& state) {
  void* context = zmq_ctx_new();
  void* rep = zmq_socket(context, ZMQ_REP);
  void* req = zmq_socket(context, ZMQ_REQ);
  const int linger = 0;
  zmq_setsockopt(rep, ZMQ_LINGER, &linger, sizeof linger);
  zmq_setsockopt(req, ZMQ_LINGER, &linger, sizeof linger);
  zmq_bind(rep, "tcp://127.0.0.1:*");
  char endpoint[256] = {};
  size_t size = sizeof endpoint;
  zmq_getsockopt(rep, ZMQ_LAST_ENDPOINT, endpoint, &size);
  zmq_connect(req, endpoint);
  const std::string content(static_cast<size_t>(state.range(0)), 'q');
  const std::string expected = "echo:" + content;
  std::string buffer(expected.size() + 16, '\0');
  for (auto _ : state) {
    zmq_send(req, content.data(), content.size(), 0);
    const int got = zmq_recv(rep, buffer.data(), buffer.size(), 0);
    const std::string answer = "echo:" + buffer.substr(0, static_cast<size_t>(got < 0 ? 0 : got));
    zmq_send(rep, answer.data(), answer.size(), 0);
    const int back = zmq_recv(req, buffer.data(), buffer.size(), 0);
    if (back != static_cast<int>(expected.size()) || buffer.compare(0, expected.size(), expected) != 0) {
      state.SkipWithError("wrong answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  zmq_close(req);
  zmq_close(rep);
  zmq_ctx_term(context);
}
BENCHMARK(BM_ZeroMqReqRep)->Arg(3)->Arg(4000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace zrv::stavik
