// One server of the request/answer layer under load: fifty clients, each on a thread of its own,
// ask at once and without pause. The server answers each request with a send that waits on its
// loop, where the next request of another client arrives; what arrives meanwhile must wait for the
// send instead of being answered inside it, or the server's stack grows with every request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "classlib/internet/cls_TCPClient.h"
#include "platform/EventLoop.h"
#include "platform/Error.h"

namespace zrv::stavik {
namespace {

// Distinct free ports: every socket stays bound until all of them are known.
std::vector<int32_t> freePorts(size_t n) {
  std::vector<int> fds;
  std::vector<int32_t> ports;
  for (size_t i = 0; i < n; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    fds.push_back(fd);
    ports.push_back(ntohs(a.sin_port));
  }
  for (int fd : fds) ::close(fd);
  return ports;
}

TEST(TCPLoad, FiftyClientsOnTheirOwnThreadsKeepTheServersStackFlat) {
  constexpr int kClients = 50;
  // The full load of a thousand requests per client; under the address sanitizer every frame is
  // several times larger, so a tenth of it overflows that stack all the same.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZRV_TCP_LOAD_SANITIZED 1
#endif
#endif
#ifdef ZRV_TCP_LOAD_SANITIZED
  constexpr int kRequests = 100;
#else
  constexpr int kRequests = 1000;
#endif
  const std::vector<int32_t> ports = freePorts(kClients + 1);
  auto server = make<cls_TCPServer>();
  server->letPORT(ports[0]);

  // How far below the test's own frame the server's handler runs, at the deepest.
  const auto* base = static_cast<const char*>(__builtin_frame_address(0));
  std::ptrdiff_t deepest = 0;
  int64_t served = 0;
  ScopedConnection echo = server->PROCESSEvent.connect([&](bool& done, Variant& answer, Ref<cls_TCPServerMsg> m) {
    const auto* here = static_cast<const char*>(__builtin_frame_address(0));
    deepest = std::max(deepest, base - here);
    ++served;
    done = true;
    answer = Variant("re:" + m->CONTENT.toString());
  });

  std::atomic<int> finished{0};
  std::atomic<int> wrong{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      {
        auto client = make<cls_TCPClient>();
        try {
          client->letPORT(ports[static_cast<size_t>(c) + 1]);
          client->SERVERIP = "127.0.0.1";
          client->SERVERPORT = ports[0];
          client->TIMEOUT = 120;
          client->USER = "client" + std::to_string(c);
          for (int r = 0; r < kRequests; ++r) {
            const std::string content = std::to_string(c) + "." + std::to_string(r);
            if (client->REQUEST("load", "echo", Variant(content)).toString() != "re:" + content) ++wrong;
          }
        } catch (const Error&) {
          ++failed;
        }
        client->DEINIT();
      }
      ++finished;
    });
  }
  EventLoop::current().waitUntilTrue([&] { return finished.load() == kClients; },
                                     EventLoop::Clock::now() + std::chrono::minutes(5));
  for (auto& t : clients) t.join();
  server->DEINIT();

  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(served, int64_t{kClients} * kRequests);
  // A handler runs a bounded number of levels below the loop: a few hundred kilobytes at most, where
  // answering inside the waits of other answers ran out of the thread's eight megabytes.
  EXPECT_LT(deepest, std::ptrdiff_t{1} << 20);
}

}  // namespace
}  // namespace zrv::stavik
