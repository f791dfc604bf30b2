// Debian's nginx serving a folder on a loopback port of the test's choice, for the tests and
// benchmarks of the update engine. Stopped (and its folder removed) at the end of its scope.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/LoopbackListener.h"
#include "tests/support/Minisign.h"

namespace zrv::test {

// Runs one nginx child process for the life of the object. The constructor makes a scratch folder,
// picks a port, writes a config and spawns nginx, then polls the port; an attempt whose server
// exits or never answers is followed by another with a new config. All state hangs on pid_: above
// zero means a child that still has to be stopped and reaped, so callers check running() before
// they use base().
class Nginx {
 public:
  // Serves root (a host folder) at http://127.0.0.1:<port>.
  explicit Nginx(const std::string& root) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-nginx-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
      // The port is released again before nginx binds it, so another process can take it in
      // between; that is why there are up to five attempts.
      const int fd = listenOnLoopback(1, port_);
      ::close(fd);
      {
        // The inner scope closes the stream, so the config is on disk before nginx is spawned.
        std::ofstream conf(dir_ + "/nginx.conf");
        conf << (::geteuid() == 0 ? "user root;\n" : "") << "daemon off;\nmaster_process off;\npid " << dir_
             << "/nginx.pid;\nerror_log " << dir_ << "/error.log;\nevents {}\nhttp {\n  access_log off;\n"
             << "  client_body_temp_path " << dir_ << ";\n  proxy_temp_path " << dir_ << ";\n  fastcgi_temp_path "
             << dir_ << ";\n  uwsgi_temp_path " << dir_ << ";\n  scgi_temp_path " << dir_ << ";\n"
             << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root << ";\n  }\n}\n";
      }
      const std::string conf = dir_ + "/nginx.conf", error = dir_ + "/error.log";
      std::vector<const char*> argv{"nginx", "-c", conf.c_str(), "-p", dir_.c_str(), "-e", error.c_str(), nullptr};
      pid_t pid = 0;
      if (::posix_spawnp(&pid, "nginx", nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) return;
      pid_ = pid;
      if (!waitUntilServing()) stop();
    }
  }
  ~Nginx() {
    stop();
    // With an error code the removal cannot throw out of the destructor.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  bool running() const { return pid_ > 0; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  bool waitUntilServing() {
    // 200 tries with 50 ms between them give nginx roughly ten seconds.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // waitpid has reaped the child here, so the pid is forgotten and stop() cannot signal a
        // process that reuses it.
        pid_ = -1;
        return false;
      }
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port_));
      const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace zrv::test
