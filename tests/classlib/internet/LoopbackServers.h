// Servers on 127.0.0.1 for the transfer tests: a small HTTP server of our own whose routes play the
// failure cases (stalling, truncating, flaky, redirecting, asking for a password), and an FTP
// server from Debian's python3-pyftpdlib when it is installed.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackListener.h"

extern char** environ;

namespace zrv::testing {

// A port on loopback that refuses connections: bound but not listening, and held for the life of
// the object so that nobody else can take it meanwhile.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// HTTP/1.1 on loopback, one thread per connection, every answer closes its connection.
// Routes: files put() under their path (GET and HEAD); "/auth/<name>" the file "/files/<name>"
// only with the basic credentials user/secret; "/stall" announces 100000 bytes, sends 10 and then
// holds the connection; "/trickle" sends 20 bytes one by one 150 ms apart; "/truncated" announces 1000 and sends 500; "/flaky" truncates every
// odd-numbered answer and answers the next one whole; "/redirect?<location>" redirects there; anything else 404.
class HttpServer {
 public:
  static constexpr const char* kCredentials = "Basic dXNlcjpzZWNyZXQ=";  // user:secret

  struct Seen {
    std::string method;
    std::string target;
    std::string authorization;
  };

  HttpServer() {
    listen_ = zrv::test::listenOnLoopback(16, port_);
    acceptor_ = std::thread([this] { run(); });
  }
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer() {
    stop_ = true;
    acceptor_.join();
    for (std::thread& w : workers_) w.join();
    ::close(listen_);
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void put(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(body);
  }
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  int hits(const std::string& target) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Seen& s : seen_) n += s.target == target;
    return n;
  }
  static std::string trickleBody() { return "twenty bytes slowly."; }
  static std::string flakyBody() {
    std::string b;
    for (int i = 0; i < 400; ++i) b += "flaky line " + std::to_string(i) + "\r\n";
    return b;
  }

 private:
  void run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      workers_.emplace_back([this, fd] {
        serve(fd);
        ::close(fd);
      });
    }
  }

  bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }
  static void send(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  static std::string head(const std::string& status, size_t length, const std::string& extra = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" +
           extra + "\r\n";
  }

  void serve(int fd) {
    std::string request;
    char buf[4096];
    for (int i = 0; i < 100 && request.find("\r\n\r\n") == std::string::npos; ++i) {
      if (!readable(fd, 50)) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    Seen s;
    const size_t sp1 = request.find(' ');
    const size_t sp2 = request.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    s.method = request.substr(0, sp1);
    s.target = request.substr(sp1 + 1, sp2 - sp1 - 1);
    const size_t auth = request.find("\r\nAuthorization: ");
    if (auth != std::string::npos) {
      const size_t from = auth + 17;
      s.authorization = request.substr(from, request.find("\r\n", from) - from);
    }
    std::string file;
    bool found = false;
    int hitsSoFar = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(s);
      for (const Seen& x : seen_) hitsSoFar += x.target == s.target;
      std::string path = s.target;
      if (path.rfind("/auth/", 0) == 0) path = "/files/" + path.substr(6);
      if (auto it = files_.find(path); it != files_.end()) {
        file = it->second;
        found = true;
      }
    }
    const bool withBody = s.method != "HEAD";
    if (s.target == "/stall") {
      send(fd, head("200 OK", 100000) + "0123456789");
      for (int i = 0; i < 600 && !stop_; ++i) {  // hold until the client gives up (at most 30 s)
        if (readable(fd, 50) && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
      }
    } else if (s.target == "/trickle") {
      const std::string body = trickleBody();
      send(fd, head("200 OK", body.size()));
      for (char c : body) {  // one byte every 150 ms, 3 s in all
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        send(fd, std::string(1, c));
      }
    } else if (s.target == "/truncated" || (s.target == "/flaky" && hitsSoFar % 2 == 1)) {
      send(fd, head("200 OK", 1000) + std::string(500, 'x'));
      if (s.target == "/flaky") return;
    } else if (s.target == "/flaky") {
      const std::string body = flakyBody();
      send(fd, head("200 OK", body.size()) + body);
    } else if (s.target.rfind("/redirect?", 0) == 0) {
      send(fd, head("302 Found", 0, "Location: " + s.target.substr(10) + "\r\n"));
    } else if (s.target.rfind("/auth/", 0) == 0 && s.authorization != kCredentials) {
      send(fd, head("401 Unauthorized", 6, "WWW-Authenticate: Basic realm=\"test\"\r\n") + (withBody ? "denied" : ""));
    } else if (found) {
      send(fd, head("200 OK", file.size()) + (withBody ? file : std::string()));
    } else {
      send(fd, head("404 Not Found", 9) + (withBody ? "not found" : ""));
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;  // only the acceptor touches it until the destructor joins
  std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::vector<Seen> seen_;
};

// Debian's pyftpdlib serving one folder to user/secret on loopback, when it is installed.
class FtpServer {
 public:
  static constexpr const char* kPython = "/usr/bin/python3";

  static bool available() {
    pid_t pid = 0;
    const char* argv[] = {kPython, "-c", "import pyftpdlib", nullptr};
    if (::access(kPython, X_OK) != 0 || !spawnQuiet(argv, pid)) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The server binds port 0 itself and writes the port it got as its first line.
  explicit FtpServer(const std::string& folder) {
    static const char* kScript =
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "class Handler(FTPHandler):\n"
        "    authorizer = DummyAuthorizer()\n"
        "Handler.authorizer.add_user('user', 'secret', sys.argv[1], perm='elr')\n"
        "server = FTPServer(('127.0.0.1', 0), Handler)\n"
        "print(server.socket.getsockname()[1], flush=True)\n"
        "server.serve_forever()\n";
    const char* argv[] = {kPython, "-c", kScript, folder.c_str(), nullptr};
    if (!spawnQuiet(argv, pid_, &portPipe_)) return;
    std::string line;
    // Up to 30 s for the interpreter to start on a busy machine.
    for (int i = 0; i < 300 && line.find('\n') == std::string::npos; ++i) {
      pollfd p{portPipe_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[32];
      const ssize_t n = ::read(portPipe_, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    port_ = std::atoi(line.c_str());
    running_ = port_ > 0;
    if (!running_) stop();
  }
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;
  ~FtpServer() { stop(); }

  bool running() const { return running_; }
  std::string url(const std::string& credentials, const std::string& file) const {
    return "ftp://" + credentials + "127.0.0.1:" + std::to_string(port_) + "/" + file;
  }

 private:
  // Starts a program with its error output silenced; its output goes to *out (a pipe) when
  // asked for, otherwise is silenced too.
  static bool spawnQuiet(const char** argv, pid_t& pid, int* out = nullptr) {
    int pipeFds[2] = {-1, -1};
    if (out != nullptr && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (out != nullptr)
      posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    else
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (out != nullptr) {
      ::close(pipeFds[1]);
      if (rc == 0)
        *out = pipeFds[0];
      else
        ::close(pipeFds[0]);
    }
    return rc == 0;
  }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = 0;
    }
    if (portPipe_ >= 0) {
      ::close(portPipe_);
      portPipe_ = -1;
    }
  }

  pid_t pid_ = 0;
  int portPipe_ = -1;
  int port_ = 0;
  bool running_ = false;
};

}  // namespace zrv::testing
