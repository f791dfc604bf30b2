#include "platform/Process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

namespace zrv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Captures a child's standard output.
struct Output {
  int fd[2] = {-1, -1};
  Output() { EXPECT_EQ(::pipe2(fd, O_CLOEXEC), 0); }
  ~Output() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  ProcessOptions options() const {
    ProcessOptions o;
    o.stdoutFd = fd[1];
    return o;
  }
  // Everything the child wrote, once it has ended.
  std::string read() {
    ::close(fd[1]);
    fd[1] = -1;
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
};

TEST(Process, ArgumentsArriveExactly) {
  // Framework text (1252): "\xFC" is u-umlaut and reaches the child as UTF-8.
  const std::vector<std::string> args = {"printf", "[%s]\n", "two words", "say \"hi\"", "back\\slash\\",
                                         "",       "tab\there", "$HOME;*|&", "\xFC"};
  const std::string expected =
      "[two words]\n[say \"hi\"]\n[back\\slash\\]\n[]\n[tab\there]\n[$HOME;*|&]\n[\xC3\xBC]\n";
  // The same list, once as a list and once as the Windows command line a component would build.
  for (bool asCommandLine : {false, true}) {
    Output out;
    Process p = asCommandLine ? Process::startCommandLine(cmdline::join(args), out.options())
                              : Process::start(args, out.options());
    EXPECT_EQ(p.wait(), 0);
    EXPECT_EQ(out.read(), expected) << (asCommandLine ? "command line" : "list");
  }
}

TEST(Process, ExitCodesAndKill) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"sh", "-c", "exit 3"}, 3},
      {{"SH.EXE", "-c", "exit 0"}, 0},  // ".exe" dropped, name found without regard to case
      {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    Process p = Process::start(c.args);
    EXPECT_EQ(p.wait(), c.code) << c.args[0] << " " << c.args.back();
    EXPECT_FALSE(p.isRunning());
    EXPECT_EQ(p.exitCode(), c.code);
    EXPECT_EQ(p.wait(), c.code);  // waiting again answers the same
  }

  Process sleeper = Process::start({"sleep", "30"});
  EXPECT_TRUE(sleeper.isRunning());
  const auto t0 = Clock::now();
  EXPECT_EQ(sleeper.waitFor(50ms), std::nullopt);
  EXPECT_GE(Clock::now() - t0, 45ms);
  sleeper.kill();
  EXPECT_EQ(sleeper.waitFor(5s), 128 + SIGKILL);
}

TEST(Process, WaitingRunsTheLoop) {
  int ticks = 0;
  Timer t(5ms, [&] { ++ticks; });
  Process p = Process::start({"sleep", "0.2"});
  const auto t0 = Clock::now();
  EXPECT_EQ(p.wait(), 0);
  EXPECT_GE(ticks, 5);
  // The exit ends the wait promptly (not a fixed poll period later).
  EXPECT_LT(Clock::now() - t0, 2s);
}

TEST(Process, ChildGetsNoStrayDescriptorsAndItsFolder) {
  int leak[2];
  ASSERT_EQ(::pipe(leak), 0);  // no close-on-exec, as a careless library would open it
  Output out;
  ProcessOptions o = out.options();
  o.hostWorkingFolder = "/tmp";
  const std::string script = "pwd; test -e /proc/self/fd/" + std::to_string(leak[0]) + " && echo leaked || echo clean";
  Process p = Process::start({"sh", "-c", script}, o);
  EXPECT_EQ(p.wait(), 0);
  EXPECT_EQ(out.read(), "/tmp\nclean\n");
  ::close(leak[0]);
  ::close(leak[1]);
}

TEST(Process, NoZombieWhenDroppedWhileRunning) {
  pid_t pid;
  {
    Process p = Process::start({"sleep", "0.1"});
    pid = p.pid();
  }
  // A zombie still answers kill(pid, 0); a reaped child does not.
  EXPECT_TRUE(EventLoop::current().waitForTrue([pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; }, 5s));
}

TEST(Process, FindProgram) {
  EXPECT_FALSE(Process::findProgram("sh").empty());
  EXPECT_EQ(Process::findProgram("sh.exe"), Process::findProgram("sh"));
  EXPECT_EQ(Process::findProgram("/bin/sh"), "/bin/sh");
  EXPECT_EQ(Process::findProgram("C:\\bin\\SH.Exe"), "/bin/sh");
  for (const char* missing : {"", ".exe", "no-such-program-zrv", "C:\\no\\such\\sh.exe", "/etc/passwd"})
    EXPECT_EQ(Process::findProgram(missing), "") << missing;
}

TEST(Process, MissingProgramIsFileNotFound) {
  for (const char* name : {"no-such-program-zrv.exe", "C:\\no\\such\\folder\\tool.exe"}) {
    try {
      Process::start({name, "x"});
      ADD_FAILURE() << name << " started";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::FileNotFound);
      EXPECT_NE(e.description().find(name), std::string::npos) << e.description();
    }
  }
  EXPECT_THROW(Process::startCommandLine(""), Error);
  Process none;
  EXPECT_THROW(none.wait(), Error);
  EXPECT_FALSE(none.isRunning());
}

}  // namespace
}  // namespace zrv
