// POP3 servers on 127.0.0.1 for the mail client's tests: a scripted peer of our own that records
// the exact bytes it receives and answers each command line as the test says (in chunks, with
// pauses, or not at all), and Debian's dovecot-pop3d, run unprivileged on a private configuration
// over a maildir fixture (as the user "nobody" when the tests run as root, since its login process
// refuses root).
#pragma once

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoopbackListener.h"

namespace zrv::testing {

// One answer of the scripted peer: its pieces, each sent after pauseMs; close ends the connection
// after them.
struct Pop3Answer {
  std::vector<std::string> pieces;
  int pauseMs = 0;
  bool close = false;
};

class ScriptedPop3 {
 public:
  using Script = std::function<Pop3Answer(const std::string& line)>;

  ScriptedPop3(std::string greeting, Script script) : greeting_(std::move(greeting)), script_(std::move(script)) {
    listen_ = zrv::test::listenOnLoopback(8, port_);
    thread_ = std::thread([this] { run(); });
  }
  ScriptedPop3(const ScriptedPop3&) = delete;
  ScriptedPop3& operator=(const ScriptedPop3&) = delete;
  ~ScriptedPop3() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }

  int port() const { return port_; }
  // Every byte received so far, over all connections.
  std::string received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Whether the last connection has ended (closed by either side).
  bool sawClose() const { return sawClose_; }

 private:
  static void sendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  void run() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      sawClose_ = false;
      serve(fd);
      ::close(fd);
      sawClose_ = true;
    }
  }

  void serve(int fd) {
    if (!greeting_.empty()) sendAll(fd, greeting_);
    std::string pending;
    char buf[4096];
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buf, static_cast<size_t>(n));
      }
      pending.append(buf, static_cast<size_t>(n));
      for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, lf);
        pending.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const Pop3Answer answer = script_(line);
        for (const std::string& piece : answer.pieces) {
          if (answer.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.pauseMs));
          sendAll(fd, piece);
        }
        if (answer.close) return;
      }
    }
  }

  std::string greeting_;
  Script script_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> sawClose_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
};

// dovecot-pop3d on a private configuration: user "anna", password "geheim", the maildir given
// as files (name -> content, each stored as a new message in that order).
class Dovecot {
 public:
  static bool available() { return ::access("/usr/sbin/dovecot", X_OK) == 0; }

  Dovecot(const std::string& root, const std::vector<std::string>& messages) : root_(root) {
    namespace fs = std::filesystem;
    fs::remove_all(root_);
    for (const char* d : {"base", "state", "home", "mail/cur", "mail/new", "mail/tmp"}) fs::create_directories(root_ + d);
    for (size_t i = 0; i < messages.size(); ++i) {
      // Maildir keeps LF line ends; the server sends CR LF.
      std::ofstream(root_ + "mail/cur/" + std::to_string(1000 + i) + ".fixture:2,", std::ios::binary) << messages[i];
    }
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (uid == 0) {  // the login process refuses root
      const passwd* nobody = ::getpwnam("nobody");
      uid = nobody ? nobody->pw_uid : 65534;
      gid = nobody ? nobody->pw_gid : 65534;
      for (const auto& e : fs::recursive_directory_iterator(root_)) ::chown(e.path().c_str(), uid, gid);
      ::chown(root_.c_str(), uid, gid);
    }
    const passwd* user = ::getpwuid(uid);
    const std::string name = user ? user->pw_name : "nobody";
    std::string group = name;
    if (const auto* g = ::getgrgid(gid)) group = g->gr_name;
    port_ = freePort();
    std::ofstream(root_ + "passwd") << "anna:{PLAIN}geheim\n";
    std::ofstream conf(root_ + "dovecot.conf");
    conf << "protocols = pop3\nlisten = 127.0.0.1\n"
         << "base_dir = " << root_ << "base\nstate_dir = " << root_ << "state\n"
         << "default_internal_user = " << name << "\ndefault_internal_group = " << group << "\n"
         << "default_login_user = " << name << "\n"
         << "ssl = no\ndisable_plaintext_auth = no\nauth_failure_delay = 0\nauth_mechanisms = plain\n"
         << "log_path = " << root_ << "log\nmail_location = maildir:" << root_ << "mail\n"
         << "passdb {\n  driver = passwd-file\n  args = " << root_ << "passwd\n}\n"
         << "userdb {\n  driver = static\n  args = uid=" << uid << " gid=" << gid << " home=" << root_ << "home\n}\n"
         << "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    port = " << port_ << "\n  }\n}\n"
         << "service anvil {\n  chroot =\n}\n"
         << "service stats {\n  unix_listener stats-reader {\n    user = " << name << "\n  }\n"
         << "  unix_listener stats-writer {\n    user = " << name << "\n  }\n}\n";
    conf.close();
    for (const char* f : {"passwd", "dovecot.conf"}) ::chown((root_ + f).c_str(), uid, gid);
    ::chmod(root_.c_str(), 0755);

    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(126);
      const std::string confPath = root_ + "dovecot.conf";
      ::execl("/usr/sbin/dovecot", "dovecot", "-F", "-c", confPath.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 100 && !ready_; ++i) {
      ready_ = answers();
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  Dovecot(const Dovecot&) = delete;
  Dovecot& operator=(const Dovecot&) = delete;
  ~Dovecot() {
    if (pid_ > 0) {
      ::kill(-pid_, SIGTERM);
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  bool running() const { return ready_; }
  int port() const { return port_; }

 private:
  static int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
  }

  // Whether the server greets on its port.
  bool answers() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      pollfd p{fd, POLLIN, 0};
      char c = 0;
      ok = ::poll(&p, 1, 1000) > 0 && ::recv(fd, &c, 1, 0) == 1 && c == '+';
    }
    ::close(fd);
    return ok;
  }

  std::string root_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace zrv::testing
