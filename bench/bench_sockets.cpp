// The socket control on loopback against plain blocking sockets doing the same exchange: what the
// loop, the event queue and late-bound-ready events cost per round trip, and the control's bulk
// throughput.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "bench/BenchSize.h"
#include "platform/EventLoop.h"
#include "platform/Object.h"
#include "platform/net/Winsock.h"

namespace {

using zrv::EventLoop;
using zrv::Ref;
using zrv::Variant;
using zrv::net::Winsock;

// Bound on each single wait, so a lost connection or reply ends a benchmark with an error instead
// of leaving it hanging.
constexpr auto kLimit = std::chrono::seconds(10);

// A connected pair of controls: a client and the control that accepted it.
struct ControlPair {
  Ref<Winsock> listener = zrv::make<Winsock>();
  Ref<Winsock> client = zrv::make<Winsock>();
  // Null until the ConnectionRequest handler has run; the constructor's wait tests for that.
  Ref<Winsock> server;
  // Its handler captures this and writes server. Declared after the controls, it is destroyed
  // before them.
  zrv::ScopedConnection onRequest;
  bool ok = false;
  ControlPair() {
    // Port 0 lets the system pick a free port, so the real number can only be read back through
    // LocalPort() once the listener is up.
    listener->setLocalPort(0);
    listener->Listen();
    // Connected before the client starts, so that the request finds its handler in place.
    onRequest = listener->ConnectionRequest.connect([this](int32_t id) {
      server = zrv::make<Winsock>();
      server->Accept(id);
    });
    client->Connect(Variant("127.0.0.1"), Variant(listener->LocalPort()));
    // Both conditions are needed: the client's state doesn't tell whether the handler has run, and
    // the benchmarks dereference server as soon as ok is true. If the limit passes first, ok is
    // false and they stop with an error.
    ok = EventLoop::current().waitForTrue(
        [this] { return client->State() == zrv::net::sckConnected && server != nullptr; }, kLimit);
  }
};

// Connected plain sockets (blocking, Nagle off as the control's peers would have it for requests).
struct PosixPair {
  int a = -1;
  int b = -1;
  PosixPair() {
    const int l = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so sin_port is 0 and bind picks a free port; getsockname then writes that
    // port into addr for the connect below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(l, reinterpret_cast<sockaddr*>(&addr), &len);
    ::listen(l, 1);
    // One thread can connect first and accept afterwards, because the kernel completes the
    // handshake against the listen backlog without waiting for accept.
    a = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(a, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    b = ::accept(l, nullptr, nullptr);
    ::close(l);
    const int one = 1;
    ::setsockopt(a, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(b, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~PosixPair() {
    ::close(a);
    ::close(b);
  }
};

// TCP keeps no message boundaries, so one recv may return only part of the data: for n = 64, a
// first read of 40 leaves got = 40 and the next asks for 24 at buf + 40. A closed peer (0) or an
// error (-1) gives false, with buf filled only up to got.
bool readExactly(int fd, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd, buf + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// A 64-byte request echoed back by the other control's DataArrival handler.
void BM_TcpRoundTripControl(benchmark::State& state) {
  ControlPair p;
  if (!p.ok) {
    state.SkipWithError("no connection");
    return;
  }
  const std::string msg(64, 'r');
  // Handlers run while waitForTrue turns the loop. Each call sends back whatever has arrived, so a
  // request split in two is echoed in two parts with the same total length.
  zrv::ScopedConnection echo = p.server->DataArrival.connect([&](int32_t) { p.server->SendData(Variant(p.server->takeText())); });
  std::string reply;
  // Appends, because the answer may also come in parts; the wait below compares the collected
  // length.
  zrv::ScopedConnection back = p.client->DataArrival.connect([&](int32_t) { reply += p.client->takeText(); });
  for (auto _ : state) {
    // Must come before the send: with the last 64 bytes still there, the wait would succeed at
    // once, before the new reply.
    reply.clear();
    p.client->SendData(Variant(msg));
    if (!EventLoop::current().waitForTrue([&] { return reply.size() == msg.size(); }, kLimit)) {
      state.SkipWithError("no reply");
      return;
    }
  }
}
BENCHMARK(BM_TcpRoundTripControl);

void BM_TcpRoundTripPosix(benchmark::State& state) {
  // One thread plays both ends in turn. The 64 bytes fit into the kernel's socket buffers, so send
  // returns before the other end reads.
  PosixPair p;
  const std::string msg(64, 'r');
  char buf[64];
  for (auto _ : state) {
    ::send(p.a, msg.data(), msg.size(), 0);
    readExactly(p.b, buf, sizeof buf);
    ::send(p.b, buf, sizeof buf, 0);
    readExactly(p.a, buf, sizeof buf);
  }
}
BENCHMARK(BM_TcpRoundTripPosix);

// A datagram and its answer between two UDP controls.
void BM_UdpRoundTripControl(benchmark::State& state) {
  auto a = zrv::make<Winsock>();
  auto b = zrv::make<Winsock>();
  a->setProtocol(zrv::net::sckUDPProtocol);
  b->setProtocol(zrv::net::sckUDPProtocol);
  a->Bind(Variant(0), Variant::missing());
  b->Bind(Variant(0), Variant::missing());
  a->setRemoteHost("127.0.0.1");
  // The ports exist only after both Bind calls, so each control is pointed at the other here and
  // not earlier.
  a->setRemotePort(b->LocalPort());
  b->setRemoteHost("127.0.0.1");
  b->setRemotePort(a->LocalPort());
  const std::string msg(64, 'u');
  zrv::ScopedConnection echo = b->DataArrival.connect([&](int32_t) { b->SendData(Variant(b->takeText())); });
  // A flag is enough where TCP needs a byte count, since a datagram arrives whole or not at all.
  bool answered = false;
  zrv::ScopedConnection back = a->DataArrival.connect([&](int32_t) {
    a->takeText();
    answered = true;
  });
  for (auto _ : state) {
    answered = false;
    a->SendData(Variant(msg));
    if (!EventLoop::current().waitForTrue([&] { return answered; }, kLimit)) {
      state.SkipWithError("no answer");
      return;
    }
  }
}
BENCHMARK(BM_UdpRoundTripControl);

void BM_UdpRoundTripPosix(benchmark::State& state) {
  const int a = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int b = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in aa = addr;
  sockaddr_in ba = addr;
  ::bind(a, reinterpret_cast<sockaddr*>(&aa), sizeof aa);
  ::bind(b, reinterpret_cast<sockaddr*>(&ba), sizeof ba);
  socklen_t len = sizeof aa;
  ::getsockname(a, reinterpret_cast<sockaddr*>(&aa), &len);
  // getsockname also writes to len, so it is set again before the second call.
  len = sizeof ba;
  ::getsockname(b, reinterpret_cast<sockaddr*>(&ba), &len);
  const std::string msg(64, 'u');
  char buf[128];
  for (auto _ : state) {
    ::sendto(a, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&ba), sizeof ba);
    // n is the datagram's own length, 64 here, and exactly that much is sent back; the larger
    // buffer leaves it uncut.
    const ssize_t n = ::recv(b, buf, sizeof buf, 0);
    ::sendto(b, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&aa), sizeof aa);
    ::recv(a, buf, sizeof buf, 0);
  }
  ::close(a);
  ::close(b);
}
BENCHMARK(BM_UdpRoundTripPosix);

// One large SendData taken by the other side's DataArrival handler until complete.
void BM_TcpBulkControl(benchmark::State& state) {
  ControlPair p;
  if (!p.ok) {
    state.SkipWithError("no connection");
    return;
  }
  const std::string data(zrv::benchSize<size_t>(size_t{16} << 20, 1 << 16), 'b');
  size_t got = 0;
  zrv::ScopedConnection take = p.server->DataArrival.connect([&](int32_t) { got += p.server->takeText().size(); });
  for (auto _ : state) {
    // Restarting from 0 lets the wait test for exact equality: an iteration ends only when all its
    // bytes are taken, so none spill into the next count.
    got = 0;
    p.client->SendData(Variant(data));
    if (!EventLoop::current().waitForTrue([&] { return got == data.size(); }, kLimit)) {
      state.SkipWithError("data missing");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_TcpBulkControl)->Unit(benchmark::kMillisecond);

}  // namespace
