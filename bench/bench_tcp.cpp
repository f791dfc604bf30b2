// The TCP messaging on 127.0.0.1, side by side with ZeroMQ over TCP on 127.0.0.1 (run when
// libzmq3-dev is installed): a client's REQUEST answered by a server of the same thread against a
// REQ/REP pair carrying the same request and answer, and 1 KiB messages streamed over one
// connection (each waiting for its send to complete) against PUSH/PULL; and one server under fifty
// clients on threads of their own.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/internet/cls_TCPClient.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

#ifdef ZRV_HAVE_ZMQ
#include <zmq.h>
#endif

namespace zrv::stavik {
namespace {

// Binds a socket to port 0 so that the kernel assigns a free port, reads the number back and
// closes the socket, leaving the port for the caller to open. Each call asks anew.
int32_t benchTcpPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  // The port is stored in network byte order: 8080 is the bytes 1F 90, which a little-endian
  // machine would read as 36895 without the conversion.
  return ntohs(a.sin_port);
}

// Client and server share this thread, so the server's handler has to run while REQUEST is still
// waiting for its answer. The time therefore covers both sides.
void BM_TcpRequest(benchmark::State& state) {
  auto server = make<cls_TCPServer>();
  auto client = make<cls_TCPClient>();
  server->letPORT(benchTcpPort());
  client->letPORT(benchTcpPort());
  client->SERVERIP = "127.0.0.1";
  client->SERVERPORT = server->PORT();
  // done and answer are references: the handler hands its result back by setting them. The "echo:"
  // prefix shows that an answer came through the handler and isn't just the request returned.
  ScopedConnection echo = server->PROCESSEvent.connect([](bool& done, Variant& answer, Ref<cls_TCPServerMsg> m) {
    done = true;
    answer = Variant("echo:" + m->CONTENT.toString());
  });
  const std::string content(static_cast<size_t>(state.range(0)), 'q');
  // Built once outside the loop, so that only the comparison adds to the measured time.
  const std::string expected = "echo:" + content;
  for (auto _ : state) {
    if (client->REQUEST("bench", "echo", Variant(content)).toString() != expected) {
      state.SkipWithError("wrong answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  // Also reached after a wrong answer, since break leaves only the measuring loop.
  client->DEINIT();
  server->DEINIT();
}
BENCHMARK(BM_TcpRequest)->Arg(100)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_TcpStream1K(benchmark::State& state) {
  auto rx = make<cls_TCP>();
  auto tx = make<cls_TCP>();
  const int32_t port = benchTcpPort();
  // Only rx is given a receiving port; tx is used for sending alone.
  rx->RECEIVE->letPORT(port);
  const std::string content(1024, 'm');
  const int32_t batch = benchSize(1000, 16);
  for (auto _ : state) {
    for (int32_t i = 0; i < batch; ++i) tx->SEND->MESSAGE("127.0.0.1", port, content);
    // The sends may finish before the last messages are in the income list, so the loop runs on
    // until the whole batch is counted.
    if (!EventLoop::current().waitForTrue([&] { return rx->INCOME()->count() >= batch; }, std::chrono::seconds(30))) {
      state.SkipWithError("messages lost");
      break;
    }
    // Without this the old batch would still satisfy the count, and the next wait would end before
    // its own messages had arrived.
    rx->INCOME()->CLEAR();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  // Counts message content only, 1024 bytes each, without what the protocol adds.
  state.SetBytesProcessed(state.iterations() * batch * 1024);
  rx->DEINIT();
  tx->DEINIT();
}
BENCHMARK(BM_TcpStream1K)->Unit(benchmark::kMillisecond);

// One server of this thread answering fifty clients, each on a thread of its own and asking
// without pause: the server's sends wait while the other clients' requests arrive, which must
// queue behind them. Each iteration starts the clients afresh (their connections included).
void BM_TcpFiftyClients(benchmark::State& state) {
  constexpr int kClients = 50;
  const int requests = benchSize(200, 4);
  auto server = make<cls_TCPServer>();
  server->letPORT(benchTcpPort());
  ScopedConnection echo = server->PROCESSEvent.connect([](bool& done, Variant& answer, Ref<cls_TCPServerMsg> m) {
    done = true;
    answer = Variant("echo:" + m->CONTENT.toString());
  });
  // One port for each client, chosen here before the threads start; they only read the vector, and
  // every iteration uses the same ports again.
  std::vector<int32_t> ports;
  for (int c = 0; c < kClients; ++c) ports.push_back(benchTcpPort());
  for (auto _ : state) {
    // Written by the client threads and read by this one, hence atomic; declared inside the loop,
    // both start each iteration at 0.
    std::atomic<int> finished{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      // c is copied because the loop goes on changing it. The rest is taken by reference, which
      // holds because all threads are joined before these variables go out of scope.
      clients.emplace_back([&, c] {
        {
          // Made on the thread that uses it, in an inner block, so that this reference is released
          // before the thread counts itself finished.
          auto client = make<cls_TCPClient>();
          // An exception leaving a thread function would end the whole process. An Error instead
          // counts as one wrong answer and skips this client's remaining requests.
          try {
            client->letPORT(ports[static_cast<size_t>(c)]);
            client->SERVERIP = "127.0.0.1";
            client->SERVERPORT = server->PORT();
            client->TIMEOUT = 120;
            for (int r = 0; r < requests; ++r)
              if (client->REQUEST("bench", "echo", Variant("q")).toString() != "echo:q") ++wrong;
          } catch (const Error&) {
            ++wrong;
          }
          // Outside the try block, so it runs after a failure as well.
          client->DEINIT();
        }
        ++finished;
      });
    }
    // This thread must run the loop before joining: the server answers from here, and a join at
    // this point would block while the clients wait for their answers.
    EventLoop::current().waitUntilTrue([&] { return finished.load() == kClients; },
                                       EventLoop::Clock::now() + std::chrono::minutes(10));
    // Needed before the vector is destroyed, because destroying a thread that is still joinable
    // terminates the program.
    for (auto& t : clients) t.join();
    if (wrong.load() != 0) {
      state.SkipWithError("wrong or missing answers");
      break;
    }
  }
  // With 200 requests per client, one iteration counts 50 x 200 = 10,000 items.
  state.SetItemsProcessed(state.iterations() * kClients * requests);
  server->DEINIT();
}
// Real time, since this thread's CPU time would leave out the work done on the client threads.
BENCHMARK(BM_TcpFiftyClients)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_ZMQ
void BM_ZeroMqReqRepTcp(benchmark::State& state) {
  void* context = zmq_ctx_new();
  void* rep = zmq_socket(context, ZMQ_REP);
  void* req = zmq_socket(context, ZMQ_REQ);
  // With linger 0, closing a socket drops unsent messages; otherwise zmq_ctx_term could wait for
  // them after a failed run.
  const int linger = 0;
  zmq_setsockopt(rep, ZMQ_LINGER, &linger, sizeof linger);
  zmq_setsockopt(req, ZMQ_LINGER, &linger, sizeof linger);
  zmq_bind(rep, "tcp://127.0.0.1:*");
  char endpoint[256] = {};
  size_t size = sizeof endpoint;
  // The wildcard bind picks the port, so the full address has to be read back before the other
  // socket can connect.
  zmq_getsockopt(rep, ZMQ_LAST_ENDPOINT, endpoint, &size);
  zmq_connect(req, endpoint);
  const std::string content(static_cast<size_t>(state.range(0)), 'q');
  const std::string expected = "echo:" + content;
  // Serves for request and answer alike. zmq_recv cuts a message that is too long but returns its
  // full length, so the length check below still notices it.
  std::string buffer(expected.size() + 16, '\0');
  for (auto _ : state) {
    // REQ and REP sockets insist on strict turns of send and receive, so these four calls must
    // keep their order.
    zmq_send(req, content.data(), content.size(), 0);
    const int got = zmq_recv(rep, buffer.data(), buffer.size(), 0);
    // A failed receive returns -1 and is treated as empty; the answer is then just "echo:" and
    // fails the check below.
    const std::string answer = "echo:" + buffer.substr(0, static_cast<size_t>(got < 0 ? 0 : got));
    zmq_send(rep, answer.data(), answer.size(), 0);
    const int back = zmq_recv(req, buffer.data(), buffer.size(), 0);
    // Only the first expected.size() bytes are compared, as the buffer is longer than the answer.
    if (back != static_cast<int>(expected.size()) || buffer.compare(0, expected.size(), expected) != 0) {
      state.SkipWithError("wrong answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  zmq_close(req);
  zmq_close(rep);
  // Comes after both closes, because it blocks while any socket of the context is open.
  zmq_ctx_term(context);
}
BENCHMARK(BM_ZeroMqReqRepTcp)->Arg(100)->Arg(65536)->Unit(benchmark::kMicrosecond);

void BM_ZeroMqPushPull1K(benchmark::State& state) {
  void* context = zmq_ctx_new();
  void* pull = zmq_socket(context, ZMQ_PULL);
  void* push = zmq_socket(context, ZMQ_PUSH);
  const int linger = 0;
  zmq_setsockopt(pull, ZMQ_LINGER, &linger, sizeof linger);
  zmq_setsockopt(push, ZMQ_LINGER, &linger, sizeof linger);
  zmq_bind(pull, "tcp://127.0.0.1:*");
  char endpoint[256] = {};
  size_t size = sizeof endpoint;
  zmq_getsockopt(pull, ZMQ_LAST_ENDPOINT, endpoint, &size);
  zmq_connect(push, endpoint);
  const std::string content(1024, 'm');
  std::string buffer(2048, '\0');
  const int32_t batch = benchSize(1000, 16);
  for (auto _ : state) {
    // Send and receive alternate, so at most one message is under way at a time.
    for (int32_t i = 0; i < batch; ++i) {
      zmq_send(push, content.data(), content.size(), 0);
      // The same thread takes each message as it comes, as our receiving side does.
      if (zmq_recv(pull, buffer.data(), buffer.size(), 0) != 1024) {
        state.SkipWithError("lost");
        break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetBytesProcessed(state.iterations() * batch * 1024);
  zmq_close(push);
  zmq_close(pull);
  zmq_ctx_term(context);
}
BENCHMARK(BM_ZeroMqPushPull1K)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace zrv::stavik
