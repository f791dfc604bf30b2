// The peers of the FTP client's tests: pyftpdlib started from ftp_server.py (beside this file) on
// a port it chose itself, and a scripted peer that answers a fixed play of replies and keeps every
// byte the client sent.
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
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/LoopbackListener.h"

extern char** environ;

namespace zrv::testing {

class PyFtpServer {
 public:
  static constexpr const char* kPython = "/usr/bin/python3";

  // The launcher script: beside this header, found from the source name or from the folders
  // above the working folder (tests run inside the build tree).
  static std::string script() {
    namespace fs = std::filesystem;
    const fs::path beside = fs::path(__FILE__).parent_path() / "ftp_server.py";
    if (fs::exists(beside)) return fs::absolute(beside).string();
    fs::path dir = fs::current_path();
    for (int i = 0; i < 8; ++i, dir = dir.parent_path()) {
      const fs::path p = dir / "tests/classlib/internet/ftp_server.py";
      if (fs::exists(p)) return p.string();
    }
    return {};
  }

  // `unlistable` names a server folder ("/site/docs") whose listing the server refuses;
  // `quitCloseDelay` (seconds) makes the server answer QUIT at once but close the connection only
  // that much later, ignoring what comes in meanwhile, as a busy server may.
  PyFtpServer(const std::string& root, int perIp = 0, int bytesPerSecond = 0, const std::string& unlistable = "",
              double quitCloseDelay = 0) {
    const std::string path = script();
    if (path.empty() || ::access(kPython, X_OK) != 0) return;
    const std::string a = std::to_string(perIp), b = std::to_string(bytesPerSecond);
    const std::string delay = std::to_string(quitCloseDelay);
    const char* argv[] = {kPython,           path.c_str(),  root.c_str(), a.c_str(), b.c_str(),
                          unlistable.c_str(), delay.c_str(), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawn(&pid_, kPython, &fa, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      pid_ = 0;
      return;
    }
    pipe_ = fds[0];
    std::string line;
    for (int i = 0; i < 300 && line.find('\n') == std::string::npos; ++i) {
      pollfd p{pipe_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[32];
      const ssize_t n = ::read(pipe_, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) stop();
  }
  PyFtpServer(const PyFtpServer&) = delete;
  PyFtpServer& operator=(const PyFtpServer&) = delete;
  ~PyFtpServer() { stop(); }

  bool running() const { return port_ > 0 && pid_ > 0; }
  int port() const { return port_; }
  // Ends the server at once, as a crash would.
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    stop();
  }

 private:
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = 0;
    }
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
  }
  pid_t pid_ = 0;
  int pipe_ = -1;
  int port_ = 0;
};

// One connection on loopback, played from a script: each step waits for one command line from the
// client (when `expect` is not empty) and then sends its reply bytes as they stand (split or
// joined as the test wrote them). Everything received is kept.
class ScriptedFtpPeer {
 public:
  struct Step {
    std::string expect;  // the command line the step waits for, without its line end; "" waits for nothing
    std::vector<std::string> replies;  // sent one after another, with a short pause between
  };

  explicit ScriptedFtpPeer(std::vector<Step> steps) : steps_(std::move(steps)) {
    listen_ = zrv::test::listenOnLoopback(4, port_);
    thread_ = std::thread([this] { run(); });
  }
  ScriptedFtpPeer(const ScriptedFtpPeer&) = delete;
  ScriptedFtpPeer& operator=(const ScriptedFtpPeer&) = delete;
  ~ScriptedFtpPeer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }

  int port() const { return port_; }
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  void run() {
    int fd = -1;
    for (int i = 0; i < 600 && fd < 0 && !stop_; ++i) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (fd < 0) return;
    std::string pending;
    for (const Step& s : steps_) {
      if (!s.expect.empty()) {
        bool got = false;
        while (!got && !stop_) {
          const size_t lf = pending.find('\n');
          if (lf != std::string::npos) {
            pending.erase(0, lf + 1);
            got = true;
            break;
          }
          pollfd p{fd, POLLIN, 0};
          if (::poll(&p, 1, 50) <= 0) continue;
          char buf[4096];
          const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
          if (n <= 0) break;
          pending.append(buf, static_cast<size_t>(n));
          std::lock_guard<std::mutex> lock(mutex_);
          received_.append(buf, static_cast<size_t>(n));
        }
        if (!got) break;
      }
      for (const std::string& r : s.replies) {
        ::send(fd, r.data(), r.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
    }
    // Keep reading until the client goes, so late commands are seen too.
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
  }

  std::vector<Step> steps_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
};

}  // namespace zrv::testing
