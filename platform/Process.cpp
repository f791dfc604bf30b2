// Child programs; see Process.h for the rules.
#include "platform/Process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/AppInfo.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

extern char** environ;

namespace zrv {

namespace {

bool isExecutableFile(const std::string& hostPath) {
  struct stat st {};
  return !hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(hostPath.c_str(), X_OK) == 0;
}

// The one entry of a folder whose name equals `name` without regard to case (by the framework's
// 1252 table), or an empty text when none or several do.
std::string findNoCase(const std::string& folder, std::string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return {};
  std::string found;
  int matches = 0;
  while (const dirent* e = ::readdir(dir.get())) {
    if (equalsNoCase(fromUtf8(e->d_name), name)) {
      found = folder + "/" + e->d_name;
      ++matches;
    }
  }
  return matches == 1 ? found : std::string();
}

std::vector<std::string> searchFolders() {
  std::vector<std::string> folders;
  std::string own = app::hostFolder();
  if (!own.empty()) folders.push_back(std::move(own));
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (true) {
      const size_t colon = rest.find(':');
      std::string_view item = rest.substr(0, colon);
      // An empty entry means the current folder; a program name must not pick up whatever lies
      // in the folder the user happens to be in.
      if (!item.empty() && item.front() == '/') folders.emplace_back(item);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return folders;
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  return fd < 0 ? -1 : static_cast<int>(fd);  // older kernels: ENOSYS, we check per slice then
#else
  (void)pid;
  return -1;
#endif
}

// Children whose Process went away while they still ran. Only these pids are ever reaped here
// (never waitpid(-1)), so children that other code in the process owns are left alone. A pid stays
// ours until reaped, so it cannot be reused while it is on this list.
struct Orphans {
  std::mutex mu;
  std::vector<pid_t> pids;

  static Orphans& get() {
    static Orphans* o = new Orphans;  // used from thread-exit and static destructors: never destroyed
    return *o;
  }

  // Reaps `pid` if it is still listed and has ended; true when it is no longer listed.
  bool reapOne(pid_t pid) {
    std::lock_guard<std::mutex> lock(mu);
    auto it = std::find(pids.begin(), pids.end(), pid);
    if (it == pids.end()) return true;
    int status = 0;
    pid_t r;
    do r = ::waitpid(pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    pids.erase(it);
    return true;
  }

  void sweep() {
    std::lock_guard<std::mutex> lock(mu);
    std::erase_if(pids, [](pid_t pid) {
      int status = 0;
      pid_t r;
      do r = ::waitpid(pid, &status, WNOHANG);
      while (r < 0 && errno == EINTR);
      return r != 0;
    });
  }
};

// Takes over a child that still runs, and its pidfd (closed here in every case).
void adopt(pid_t pid, int pidfd) noexcept {
  Orphans& orphans = Orphans::get();
  try {
    std::lock_guard<std::mutex> lock(orphans.mu);
    orphans.pids.push_back(pid);
  } catch (...) {
    // Out of memory: it stays a zombie until we exit, the least bad outcome here.
  }
  if (pidfd < 0) return;  // the next start's sweep reaps it
  // The pidfd turns readable when the child ends; reap it then. The descriptor belongs to the
  // watch's handler and is closed with it (also when the loop ends first).
  struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { ::close(fd); }
  };
  std::shared_ptr<Fd> fd;
  try {
    fd = std::make_shared<Fd>(pidfd);
  } catch (...) {
    ::close(pidfd);
    return;
  }
  try {
    auto id = std::make_shared<WatchId>(0);
    *id = EventLoop::current().watchFd(pidfd, POLLIN, [pid, fd, id](short) {
      if (Orphans::get().reapOne(pid)) EventLoop::current().unwatch(*id);
    });
  } catch (...) {
    // No watch: the sweep reaps it.
  }
}

}  // namespace

std::string Process::findProgram(std::string_view windowsName) {
  std::string name(windowsName);
  if (name.size() > 4 && equalsNoCase(std::string_view(name).substr(name.size() - 4), ".exe")) name.resize(name.size() - 4);
  if (name.empty()) return {};

  if (name.find_first_of("\\/:") != std::string::npos) {
    std::string host = path::toHost(name);
    return isExecutableFile(host) ? host : std::string();
  }

  const std::vector<std::string> folders = searchFolders();
  const std::string utf8 = toUtf8(name);
  for (const auto& folder : folders) {
    std::string candidate = folder + "/" + utf8;
    if (isExecutableFile(candidate)) return candidate;
  }
  for (const auto& folder : folders) {
    std::string candidate = findNoCase(folder, name);
    if (isExecutableFile(candidate)) return candidate;
  }
  return {};
}

Process Process::start(const std::vector<std::string>& args, const ProcessOptions& options) {
  if (args.empty()) raise(err::InvalidCall, "no program given");
  std::string program = findProgram(args[0]);
  if (program.empty()) raise(err::FileNotFound, args[0]);
  std::vector<std::string> hostArgs;
  hostArgs.reserve(args.size());
  hostArgs.push_back(program);
  for (size_t i = 1; i < args.size(); ++i) hostArgs.push_back(toUtf8(args[i]));
  return startHost(program, hostArgs, options);
}

Process Process::startCommandLine(std::string_view commandLine, const ProcessOptions& options) {
  return start(cmdline::split(commandLine), options);
}

Process Process::startHost(const std::string& hostProgram, const std::vector<std::string>& hostArgs,
                           const ProcessOptions& options) {
  Orphans::get().sweep();

  std::vector<char*> argv;
  argv.reserve(hostArgs.size() + 2);
  if (hostArgs.empty()) argv.push_back(const_cast<char*>(hostProgram.c_str()));
  for (const auto& a : hostArgs) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  struct Cleanup {
    posix_spawn_file_actions_t* a;
    posix_spawnattr_t* b;
    ~Cleanup() {
      posix_spawn_file_actions_destroy(a);
      posix_spawnattr_destroy(b);
    }
  } cleanup{&actions, &attr};

  if (options.stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stdinFd, 0);
  if (options.stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stdoutFd, 1);
  if (options.stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, options.stderrFd, 2);
  if (!options.hostWorkingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.hostWorkingFolder.c_str());
  // Descriptors of libraries that forgot close-on-exec must not leak into the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, hostProgram.c_str(), &actions, &attr, argv.data(), environ);
  if (rc != 0) {
    const std::string name = fromUtf8(hostProgram);
    if (rc == ENOENT || rc == ENOTDIR) raise(err::FileNotFound, name);
    if (rc == EACCES || rc == EPERM) raise(err::PermissionDenied, name);
    raise(err::InvalidCall, name + ": " + std::strerror(rc));
  }
  Process p;
  p.pid_ = pid;
  p.pidfd_ = openPidfd(pid);
  return p;
}

Process::Process(Process&& o) noexcept : pid_(o.pid_), pidfd_(o.pidfd_), exit_(o.exit_) {
  o.pid_ = -1;
  o.pidfd_ = -1;
  o.exit_.reset();
}

Process& Process::operator=(Process&& o) noexcept {
  if (this != &o) {
    release();
    pid_ = o.pid_;
    pidfd_ = o.pidfd_;
    exit_ = o.exit_;
    o.pid_ = -1;
    o.pidfd_ = -1;
    o.exit_.reset();
  }
  return *this;
}

Process::~Process() { release(); }

void Process::release() noexcept {
  if (pid_ > 0 && !reap()) {
    adopt(pid_, pidfd_);
    pidfd_ = -1;  // adopt's now
  }
  if (pidfd_ >= 0) ::close(pidfd_);
  pid_ = -1;
  pidfd_ = -1;
}

bool Process::reap() noexcept {
  if (exit_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid_, &status, WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  // r < 0 (ECHILD) means someone else reaped it (a waitpid(-1) elsewhere); the code is lost.
  exit_ = r == pid_ ? exitCodeOf(status) : -1;
  return true;
}

bool Process::isRunning() { return pid_ > 0 && !reap(); }

int Process::wait() {
  if (pid_ <= 0) raise(err::InvalidCall, "no program was started");
  return *waitUntil(Clock::time_point::max());
}

std::optional<int> Process::waitFor(std::chrono::milliseconds timeout) { return waitUntil(Clock::now() + timeout); }

std::optional<int> Process::waitUntil(Clock::time_point deadline) {
  if (pid_ <= 0) return exit_;
  if (reap()) return exit_;
  EventLoop& loop = EventLoop::current();
  // The pidfd wakes the wait the moment the child ends. The watch reaps and drops itself, so a
  // handler that waits for something else inside our wait does not see a readable pidfd for ever.
  FdWatch watch;
  if (pidfd_ >= 0) {
    watch = FdWatch(pidfd_, POLLIN, [this, &watch](short) {
      if (reap()) watch.reset();
    });
  }
  loop.waitUntilTrue([this] { return reap(); }, deadline);
  return exit_;
}

void Process::kill(int sig) noexcept {
  // Safe against pid reuse: the pid stays ours until we reap it.
  if (pid_ > 0 && !exit_) ::kill(pid_, sig);
}

}  // namespace zrv
