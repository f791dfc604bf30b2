// Fetching a mailbox of 1,000 messages of 20 kB each (RETR 1 ... RETR 1000 on one logged-in
// connection) from a loopback POP3 server: cls_InternetPOP3's RECEIVE side by side with libcurl's
// POP3 on one easy handle that keeps its connection.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/internet/cls_InternetPOP3.h"
#include "tests/support/LoopbackListener.h"

#ifdef ZRV_HAVE_CURL
#include <curl/curl.h>
#endif

namespace {

const int kMessages = zrv::benchSize(1000, 20);
constexpr size_t kMessageBytes = 20 * 1024;

// One message: header, then lines of text (a few begin with "." and go out stuffed).
std::string message(int n) {
  std::string m = "Subject: message " + std::to_string(n) + "\r\nFrom: a@example.org\r\n\r\n";
  for (int line = 0; m.size() < kMessageBytes; ++line)
    m += (line % 50 == 0 ? "." : "") + std::string("Zeile ") + std::to_string(line) + " mit etwas Text darin.\r\n";
  return m;
}

// A POP3 server that answers CAPA, RETR n, QUIT and "+OK" to everything else, one thread per
// connection.
class MailboxServer {
 public:
  // The whole RETR reply is built once, so serving a message costs the server little more than the
  // sends. The acceptor starts last because it uses the listening socket and its workers use the
  // reply.
  MailboxServer() {
    const std::string one = message(1);
    std::string stuffed;
    for (size_t i = 0; i < one.size();) {
      size_t end = one.find("\r\n", i);
      end = end == std::string::npos ? one.size() : end + 2;
      // POP3 ends a message with a line holding a single dot, so a line that begins with one gets
      // a second: ".Zeile 0" goes out as "..Zeile 0", and the client takes the extra dot off
      // again.
      if (one[i] == '.') stuffed += '.';
      stuffed.append(one, i, end - i);
      i = end;
    }
    // The stuffed text ends in CRLF, which puts the closing dot on a line of its own. The size
    // announced is that of the message before stuffing.
    reply_ = "+OK " + std::to_string(one.size()) + " octets\r\n" + stuffed + ".\r\n";
    listen_ = zrv::test::listenOnLoopback(16, port_);
    acceptor_ = std::thread([this] {
      while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        // The 50 ms limit lets the thread look at stop_ regularly; blocked in accept, it would
        // keep the destructor's join waiting.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) workers_.emplace_back([this, fd] { serve(fd); });
      }
    });
  }
  // The acceptor is joined before the workers because it alone adds to workers_; after that the
  // list can be walked without a lock.
  ~MailboxServer() {
    stop_ = true;
    acceptor_.join();
    for (std::thread& w : workers_) w.join();
    ::close(listen_);
  }
  int port() const { return port_; }
  // Counts the bytes on the wire, with status line, stuffed dots and closing dot, and serves both
  // clients' byte rates.
  size_t messageBytes() const { return reply_.size(); }

 private:
  void serve(int fd) {
    sendAll(fd, "+OK ready\r\n");
    std::string pending;
    char buf[4096];
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      // One recv may bring half a command or several, so complete lines are taken off the front
      // and the rest waits in pending. A line still carries its "\r", which the prefix comparisons
      // ignore.
      for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, lf);
        pending.erase(0, lf + 1);
        // The message number is not looked at: every RETR gets the same reply.
        if (line.rfind("RETR", 0) == 0) {
          sendAll(fd, reply_);
        } else if (line.rfind("CAPA", 0) == 0) {
          sendAll(fd, "+OK\r\nUSER\r\n.\r\n");
        } else if (line.rfind("QUIT", 0) == 0) {
          sendAll(fd, "+OK bye\r\n");
          ::close(fd);
          // The socket is already closed here, so leaving the loop with break would close the
          // descriptor a second time.
          return;
        } else {
          sendAll(fd, "+OK\r\n");
        }
      }
    }
    ::close(fd);
  }
  static void sendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      // send may accept only part of the data, so the loop goes on from done. MSG_NOSIGNAL turns a
      // connection closed by the client into an error return instead of a SIGPIPE that would end
      // the process.
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  std::string reply_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

// The server starts on the first call and runs until the program exits, shared by the benchmarks.
// Both ask for its port before their loops, so its start is not timed.
MailboxServer& server() {
  static MailboxServer s;
  return s;
}

void BM_Pop3ReceiveInternetPOP3(benchmark::State& state) {
  const int port = server().port();
  auto client = zrv::make<zrv::stavik::cls_InternetPOP3>();
  // Login happens once, outside the timed loop. The server answers "+OK" to any name and password.
  if (!client->CONNECT("127.0.0.1", "anna", "geheim", port, 5)) {
    state.SkipWithError("login failed");
    return;
  }
  std::string data;
  for (auto _ : state) {
    for (int n = 1; n <= kMessages; ++n) {
      if (!client->RECEIVE(std::to_string(n), data)) {
        state.SkipWithError("RECEIVE failed");
        return;
      }
      benchmark::DoNotOptimize(data.data());
    }
  }
  client->DISCONNECT();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMessages *
                          static_cast<int64_t>(server().messageBytes()));
}
// Much of the work is done by the server's thread while the client waits, so wall time is measured
// rather than this thread's CPU time.
BENCHMARK(BM_Pop3ReceiveInternetPOP3)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef ZRV_HAVE_CURL
// libcurl hands over a message in pieces, so they are appended. Returning fewer bytes than were
// offered would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_Pop3ReceiveCurl(benchmark::State& state) {
  const std::string base = "pop3://127.0.0.1:" + std::to_string(server().port()) + "/";
  CURL* curl = curl_easy_init();
  std::string data;
  curl_easy_setopt(curl, CURLOPT_USERNAME, "anna");
  curl_easy_setopt(curl, CURLOPT_PASSWORD, "geheim");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &data);
  for (auto _ : state) {
    for (int n = 1; n <= kMessages; ++n) {
      // collect only appends, so without this the messages would pile up; clearing typically keeps
      // the buffer for the next one.
      data.clear();
      const std::string url = base + std::to_string(n);
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      // The first transfer opens the connection and logs in, so that cost falls inside the timed
      // loop here; later transfers reuse the handle's connection.
      if (curl_easy_perform(curl) != CURLE_OK) {
        state.SkipWithError("curl failed");
        curl_easy_cleanup(curl);
        return;
      }
      benchmark::DoNotOptimize(data.data());
    }
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMessages *
                          static_cast<int64_t>(server().messageBytes()));
}
BENCHMARK(BM_Pop3ReceiveCurl)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
