// A private Xvfb server for a test, and a scenario run in a child process on it (so SDL and Xlib
// state, and their allocations, end with the child). Tests skip when the programs are missing.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace zrv::test {

inline constexpr const char* kXvfbProgram = "/usr/bin/Xvfb";
inline constexpr const char* kXdotoolProgram = "/usr/bin/xdotool";

// Starts a program (args[0] a full path) with the test's environment; its id, or -1.
inline pid_t spawnProgram(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Xvfb with one screen ("3200x1080x24"), stopped at the end of the scope. The display number
// comes back through -displayfd once the server is ready.
class XvfbServer {
 public:
  explicit XvfbServer(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    pid_ = spawnProgram({kXvfbProgram, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-noreset",
                         "-nolisten", "tcp"},
                        &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(devnull);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&p, 1, 15000) == 1) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  static bool installed() { return access(kXvfbProgram, X_OK) == 0; }
  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs the scenario in a child process with DISPLAY set to the server's; answers its result, or
// -1 when the child crashed.
inline int runOnDisplay(const XvfbServer& server, const std::function<int()>& scenario) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    setenv("DISPLAY", server.display().c_str(), 1);
    _exit(scenario());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zrv::test
