// A Samba server of a test's own on a loopback port of its choice: smbd with a configuration in a
// temporary folder, guests allowed, no NetBIOS. Tests that need it skip (why() says why) where
// smbd is missing or cannot run in the environment.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

extern char** environ;

namespace zrv::test {

// A free loopback port: the kernel picks one for a socket that is then closed.
inline int freeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(s);
    return 0;
  }
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool loopbackAccepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// smbd with a configuration of its own in a temporary folder, on loopback only, guests allowed;
// every share serves one folder of the server's own (holding "hello.txt"), writable unless asked.
class SambaServer {
 public:
  struct Share {
    std::string name;
    std::string comment;  // empty: none
    bool readOnly = false;
  };

  explicit SambaServer(const std::vector<Share>& shares) {
    const char* smbd = "/usr/sbin/smbd";
    if (::access(smbd, X_OK) != 0) {
      why_ = "smbd is not installed";
      return;
    }
    port_ = freeLoopbackPort();
    const std::filesystem::path root = dir_.path();
    for (const char* sub : {"share", "priv", "lock", "state", "cache", "pid", "log"})
      std::filesystem::create_directories(root / sub);
    std::ofstream(root / "share" / "hello.txt") << "hello";
    const std::string r = root.string();
    std::ofstream(root / "smb.conf") << "[global]\n"
                                     << "  smb ports = " << port_ << "\n"
                                     << "  interfaces = 127.0.0.1\n  bind interfaces only = yes\n"
                                     << "  private dir = " << r << "/priv\n  lock directory = " << r << "/lock\n"
                                     << "  state directory = " << r << "/state\n  cache directory = " << r << "/cache\n"
                                     << "  pid directory = " << r << "/pid\n  ncalrpc dir = " << r << "/state/rpc\n"
                                     << "  log file = " << r << "/log/log.%m\n"
                                     << "  disable netbios = yes\n  map to guest = Bad User\n"
                                     << "  server role = standalone server\n  load printers = no\n"
                                     << "  printcap name = /dev/null\n  disable spoolss = yes\n";
    std::ofstream list(root / "smb.conf", std::ios::app);
    for (const Share& s : shares) {
      list << "[" << s.name << "]\n  path = " << r << "/share\n  guest ok = yes\n"
           << "  read only = " << (s.readOnly ? "yes" : "no") << "\n";
      if (!s.comment.empty()) list << "  comment = " << s.comment << "\n";
    }
    list.close();
    const std::string conf = (root / "smb.conf").string();
    // Without --no-process-group smbd makes a session of its own, so the signal it sends its
    // whole group when it ends does not reach the test.
    std::vector<std::string> args{smbd, "--foreground", "-s", conf};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (root / "log" / "smbd.out").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = ::posix_spawn(&pid_, smbd, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = 0;
      why_ = "smbd could not be started";
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (loopbackAccepts(port_)) return;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        why_ = "smbd ended at once (it may need privileges this environment lacks)";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = "smbd did not listen in time";
  }
  ~SambaServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  SambaServer(const SambaServer&) = delete;
  SambaServer& operator=(const SambaServer&) = delete;

  // Empty when the server runs; otherwise why it does not.
  const std::string& why() const { return why_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  TempFolder dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string why_;
};

}  // namespace zrv::test
