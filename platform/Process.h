// Child programs: started from an argument list, waited for through the message loop.
//
// Components start other programs (the registration tool, the unpacker, an installer, a viewer)
// by Windows program name and often by a whole Windows command line. A program is never started
// through a shell: a command line is first split by the platform's own rules (cmdline::split), so
// spaces, quotes and shell characters in an argument stay data, and the list is handed to
// posix_spawn as it is. The child gets only descriptors 0-2 (all others are closed), default
// signal dispositions and an empty signal mask, whatever the calling process set up.
//
// Program names map to host executables by one rule (findProgram):
//   - a trailing ".exe" is dropped, in any case ("REGSVR32.EXE" -> "REGSVR32");
//   - a name with a folder ("C:\Tools\x", "sub\x", "/usr/bin/x") goes through path::toHost, which
//     finds existing names without regard to case;
//   - a bare name is looked for in the running program's own folder and then in the folders of
//     PATH (empty PATH entries, i.e. "the current folder", are skipped on purpose), first exactly,
//     then without regard to case when exactly one entry of a folder matches.
// The result must be an executable regular file. Arguments are framework text (1252) and reach
// the child as UTF-8.
//
// Waiting runs the calling thread's message loop (EventLoop::waitUntil slices), so timers and
// sockets stay alive while a component waits for its child; the child's exit wakes the wait at
// once through a pidfd. Exit codes: the program's own, or 128 + signal number when a signal ended
// it (as shells report it).
//
// No zombies: a Process reaps its child in wait, isRunning and its destructor. When it is
// destroyed while the child still runs, the child is not killed (a started viewer outlives the
// component that started it); it is reaped later by the destroying thread's loop as soon as it
// exits, or by the next start of any program.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

struct ProcessOptions {
  // Folder the child starts in (host form, UTF-8); empty: the caller's current folder.
  std::string hostWorkingFolder;
  // Descriptors the child gets as its standard input, output and error; -1 inherits the caller's.
  // They stay open in the caller. Use descriptors above 2.
  int stdinFd = -1;
  int stdoutFd = -1;
  int stderrFd = -1;
};

class Process {
 public:
  using Clock = std::chrono::steady_clock;

  Process() = default;
  Process(Process&& o) noexcept;
  Process& operator=(Process&& o) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Starts a program from an argument list in framework text; args[0] is the Windows (or host)
  // program name, mapped by findProgram. Raises FileNotFound (53) with the name when no program
  // is found, PermissionDenied (70) when it may not be run, InvalidCall (5) for an empty list.
  static Process start(const std::vector<std::string>& args, const ProcessOptions& options = {});
  // Splits a Windows command line by the platform's rules and starts the list.
  static Process startCommandLine(std::string_view commandLine, const ProcessOptions& options = {});
  // Starts a host executable by its host path with host (UTF-8) arguments; argv[0] is the path.
  static Process startHost(const std::string& hostProgram, const std::vector<std::string>& hostArgs,
                           const ProcessOptions& options = {});

  // The host path of a Windows program name (see above), or an empty text when there is none.
  static std::string findProgram(std::string_view windowsName);

  bool started() const noexcept { return pid_ > 0; }
  pid_t pid() const noexcept { return pid_; }

  // Whether the child still runs (reaps it when it has ended).
  bool isRunning();
  // The exit code once the child has ended and was reaped, else nothing.
  std::optional<int> exitCode() const noexcept { return exit_; }

  // Waits (running the loop) until the child ends; returns its exit code. Raises InvalidCall (5)
  // when nothing was started.
  int wait();
  // The same with a time-out: the exit code, or nothing when the child still runs at the deadline.
  std::optional<int> waitFor(std::chrono::milliseconds timeout);
  std::optional<int> waitUntil(Clock::time_point deadline);

  // Ends the child at once (SIGKILL, as the platform's terminate); does nothing once it was
  // reaped. Use wait() afterwards for the exit code.
  void kill(int sig = SIGKILL) noexcept;

 private:
  bool reap() noexcept;  // true once the child was reaped (now or before)
  void release() noexcept;

  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> exit_;
};

}  // namespace zrv
