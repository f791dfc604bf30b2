// Download of one large file from a loopback HTTP server into a local file: cls_InternetHTTP's
// DOWNLOAD (transfer form on the thread's message loop, content collected, then written) side by
// side with the curl command line writing the same file (skipped when /usr/bin/curl is missing).
//
// The size is ZRV_BENCH_DOWNLOAD_MB megabytes (default 8, shrunk like every large input in the
// sanitizer build's smoke run; a release run by hand uses 100:
// ZRV_BENCH_DOWNLOAD_MB=100 build/release/bin/bench_download).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "tests/support/LoopbackListener.h"

extern char** environ;

namespace {

size_t benchBytes() {
  const char* mb = std::getenv("ZRV_BENCH_DOWNLOAD_MB");
  const long n = mb ? std::atol(mb) : 0;
  if (n <= 0) return zrv::benchSize<size_t>(8 * 1024 * 1024);
  return static_cast<size_t>(n) * 1024 * 1024;
}

// Serves one body to every request, one thread per connection, closing after each answer.
class BodyServer {
 public:
  explicit BodyServer(size_t bytes) : body_(bytes, '\0') {
    for (size_t i = 0; i < bytes; ++i) body_[i] = static_cast<char>((i * 131) >> 3);
    head_ = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\nConnection: close\r\n\r\n";
    int port = 0;
    listen_ = zrv::test::listenOnLoopback(16, port);
    url_ = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
    acceptor_ = std::thread([this] {
      while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) workers_.emplace_back([this, fd] { serve(fd); });
      }
    });
  }
  ~BodyServer() {
    stop_ = true;
    acceptor_.join();
    for (std::thread& w : workers_) w.join();
    ::close(listen_);
  }
  const std::string& url() const { return url_; }

 private:
  void serve(int fd) {
    char buf[4096];
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    sendAll(fd, head_);
    sendAll(fd, body_);
    ::close(fd);
  }
  static void sendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  std::string body_;
  std::string head_;
  std::string url_;
  int listen_ = -1;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

BodyServer& server() {
  static BodyServer s(benchBytes());
  return s;
}

void BM_DownloadInternetHTTP(benchmark::State& state) {
  const std::string url = server().url();  // the server is made before the clock runs
  const auto target = zrv::temp::createName("zrv-bench-", ".bin");
  auto http = zrv::make<zrv::stavik::cls_InternetHTTP>();
  const std::string local = zrv::path::toWindows(target.host);
  for (auto _ : state) {
    if (!http->DOWNLOAD(url, local)) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchBytes()));
  ::unlink(target.host.c_str());
}
BENCHMARK(BM_DownloadInternetHTTP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadCurlCommandLine(benchmark::State& state) {
  const char* curl = "/usr/bin/curl";
  if (::access(curl, X_OK) != 0) {
    state.SkipWithError("/usr/bin/curl is not installed");
    return;
  }
  const auto target = zrv::temp::createName("zrv-bench-", ".bin");
  const std::string url = server().url();
  for (auto _ : state) {
    const char* argv[] = {curl, "-s", "-f", "-o", target.host.c_str(), url.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, curl, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
      state.SkipWithError("curl could not be started");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * benchBytes()));
  ::unlink(target.host.c_str());
}
BENCHMARK(BM_DownloadCurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
