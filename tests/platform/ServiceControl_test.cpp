/*
 * Checks how services are described, asked and controlled, from the text of a systemd unit up to a
 * running host. The first tests are pure text: a ServiceConfig becomes a unit, and systemctl
 * answers and socket messages become states and messages. The host tests run a ServiceHost on this
 * thread's event loop, so nothing is started, answered or stopped unless the test lets that loop
 * run. The manager tests work through a fake systemctl or a scratch registry. Sockets and pid
 * files live in the folder named by ZRV_SERVICE_RUNTIME, which has to be set before a host or
 * manager is used.
 */
#include "platform/ServiceControl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::svc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as empty text, so a comparison with the expected content
// fails instead of throwing.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
  // literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid afterwards.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that did not exist before is removed again, not left behind as an empty one.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  // No value means the variable was not set, which is different from being set to empty text.
  std::optional<std::string> old_;
};

// A valid configuration that the tests vary one field at a time. Account, dependencies and start
// mode keep their defaults.
ServiceConfig updateService() {
  ServiceConfig c;
  c.name = "ZRV_PELLOR";
  c.displayName = "Talvor Rivi Dadudavado Update";
  c.program = "/opt/zrv/core/ZRV_Pellor";
  c.environment = {"ZRV_REGISTRY_DIR=/var/lib/zrv/registry", "ZRV_CORE_ROOT=/opt/zrv/core"};
  return c;
}

TEST(ServiceUnit, UserAndSystemUnitsByteForByte) {
  ServiceConfig c = updateService();
  // Dependencies are separated by semicolons. A name without a unit suffix gets ".service", so
  // Dbus becomes Dbus.service, while network-online.target stays as it is. Both lines, After and
  // Requires, list the result.
  c.dependencies = "network-online.target;Dbus";
  c.account = "zrvupdate";
  // The account is set, yet the user unit has no User line: such a unit runs as its own user.
  // ZRV_SERVICE comes from the service name and precedes the configured variables.
  const std::string user =
      "[Unit]\n"
      "Description=Talvor Rivi Dadudavado Update\n"
      "After=network-online.target Dbus.service\n"
      "Requires=network-online.target Dbus.service\n"
      "\n[Service]\n"
      "Type=notify\n"
      "NotifyAccess=main\n"
      "ExecStart=\"/opt/zrv/core/ZRV_Pellor\"\n"
      "Environment=\"ZRV_SERVICE=ZRV_PELLOR\"\n"
      "Environment=\"ZRV_REGISTRY_DIR=/var/lib/zrv/registry\"\n"
      "Environment=\"ZRV_CORE_ROOT=/opt/zrv/core\"\n"
      "\n[Install]\n"
      "WantedBy=default.target\n";
  EXPECT_EQ(unitText(c, false).value_or("-"), user);
  std::string system = user;
  // The match begins at the newline of the blank line before [Install], so inserting there makes
  // User the last line of the [Service] section.
  system.replace(system.find("\n[Install]"), 0, "User=zrvupdate\n");
  // 14 is the length of "default.target".
  system.replace(system.find("default.target"), 14, "multi-user.target");
  EXPECT_EQ(unitText(c, true).value_or("-"), system);
}

TEST(ServiceUnit, QuotingAndRefusals) {
  ServiceConfig c = updateService();
  // systemd expands % and $ in a command line, so each is doubled to stand for itself, and the
  // inner quotes get a backslash.
  c.program = "/opt/my core/100%/$HOME/\"x\"";
  // The name is in the Windows code page, where 0xFC is u with umlaut; the unit is UTF-8, where it
  // is C3 BC. The literal is split because "be" would otherwise be read as more hexadecimal digits
  // of the escape.
  c.displayName = "50% \xFC" "ber";
  c.environment.clear();
  const std::string text = unitText(c, false).value_or("");
  EXPECT_NE(text.find("ExecStart=\"/opt/my core/100%%/$$HOME/\\\"x\\\"\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Description=50%% \xC3\xBC" "ber\n"), std::string::npos) << text;

  // Anything that would add a line of its own to the unit is refused.
  for (auto change : std::vector<std::function<void(ServiceConfig&)>>{
           [](ServiceConfig& s) { s.displayName = "x\nExecStartPre=/bin/evil"; },
           [](ServiceConfig& s) { s.program = "/bin/x\r"; },
           [](ServiceConfig& s) { s.environment = {"A=1\nB=2"}; },
           [](ServiceConfig& s) { s.dependencies = "a b\nc"; },
           [](ServiceConfig& s) { s.name = "../evil"; },
           [](ServiceConfig& s) { s.account = "root\nUser=x"; },
       }) {
    // Each change is applied to a fresh valid configuration, so a refusal can only come from that
    // one field.
    ServiceConfig bad = updateService();
    change(bad);
    // The system form is used because the user form leaves the account out. The name with a path
    // in it is refused as well, since the name becomes part of file names.
    EXPECT_FALSE(unitText(bad, true)) << bad.name;
  }
}

TEST(ServiceUnit, ShowAnswersMapToStates) {
  // LoadState is decisive first: a unit that is not found is Unknown although it also says
  // inactive. A failed unit counts as Stopped, a reloading one as Running, and SubState may be
  // absent.
  const struct {
    const char* show;
    int32_t state;
  } cases[] = {
      {"LoadState=not-found\nActiveState=inactive\nSubState=dead\n", Unknown},
      {"LoadState=loaded\nActiveState=inactive\nSubState=dead\n", Stopped},
      {"LoadState=loaded\nActiveState=failed\nSubState=failed\n", Stopped},
      {"LoadState=loaded\nActiveState=activating\nSubState=start\n", StartPending},
      {"LoadState=loaded\nActiveState=deactivating\nSubState=stop-sigterm\n", StopPending},
      {"LoadState=loaded\nActiveState=active\nSubState=running\n", Running},
      {"LoadState=loaded\nActiveState=reloading\n", Running},
      {"", Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(stateFromShow(c.show), c.state) << c.show;
}

TEST(ServiceMessages, ReadAndWritten) {
  // Control codes run from 1 to 255 and states go no higher than 7. One newline at the end is
  // optional, a second one is refused, and the words are case-sensitive. Kind and value are not
  // looked at in rows that expect a refusal.
  const struct {
    const char* text;
    bool ok;
    ControlMessage::Kind kind;
    int32_t value;
  } cases[] = {
      {"STATUS\n", true, ControlMessage::Status, 0},
      {"STATUS", true, ControlMessage::Status, 0},
      {"CONTROL 1\n", true, ControlMessage::Control, 1},
      {"CONTROL 200\n", true, ControlMessage::Control, 200},
      {"STATE 7\n", true, ControlMessage::StateAnswer, 7},
      {"FAIL\n", true, ControlMessage::Fail, 0},
      {"CONTROL 0\n", false, {}, 0},
      {"CONTROL 256\n", false, {}, 0},
      {"CONTROL -1\n", false, {}, 0},
      {"CONTROL 1x\n", false, {}, 0},
      {"STATE 8\n", false, {}, 0},
      {"status\n", false, {}, 0},
      {"STATUS\n\n", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const auto& c : cases) {
    const auto m = parseControlMessage(c.text);
    ASSERT_EQ(m.has_value(), c.ok) << c.text;
    if (!m) continue;
    EXPECT_EQ(m->kind, c.kind) << c.text;
    EXPECT_EQ(m->value, c.value) << c.text;
    // Writing a message and reading it back keeps its value.
    EXPECT_EQ(parseControlMessage(formatControlMessage(*m))->value, m->value);
  }
  EXPECT_FALSE(parseControlMessage(std::string(kMaxMessage + 1, 'A')));
}

// The runtime folder is private to the user; one that others may enter is made private first.
TEST(ServiceRuntime, PrivateFolder) {
  test::TempFolder root;
  ScopedEnv runtime("ZRV_SERVICE_RUNTIME", root.file("zrv-services"));
  const std::string folder = runtimeFolder();
  ASSERT_EQ(folder, root.file("zrv-services"));
  ::chmod(folder.c_str(), 0777);
  // The second call finds the folder at 0777 and returns the same path, having set the mode back
  // to 0700.
  EXPECT_EQ(runtimeFolder(), folder);
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(socketPath("ZRV_PELLOR"), folder + "/ZRV_PELLOR.sock");
}

// The hosted side, asked from another thread as another process would.
TEST(ServiceHostTest, StatesEventsAndControls) {
  test::TempFolder root;
  ScopedEnv runtime("ZRV_SERVICE_RUNTIME", root.file("zrv-services"));
  std::vector<std::string> events;
  // The pause callback reads this by reference, so changing it later makes the running host meet a
  // refusal.
  bool refusePause = false;
  ServiceHost host;
  ServiceHost::Events e;
  // The comma expression records the call and then returns true, which tells the host that the
  // start succeeded.
  e.start = [&] { return events.push_back("start"), true; };
  e.pause = [&] { return events.push_back("pause"), !refusePause; };
  e.resume = [&] { return events.push_back("continue"), true; };
  e.userCode = [&](int32_t code) { events.push_back("code " + std::to_string(code)); };
  e.stop = [&] { events.push_back("stop"); };
  ASSERT_TRUE(host.start("ZRV_TEST", AcceptStop | AcceptPauseContinue, e));
  // start() returns before the service counts as running; the start is completed when the event
  // loop runs below.
  EXPECT_EQ(host.state(), StartPending);

  // askService waits for its answer, and the answer comes from the loop of this thread. Asking
  // directly from here would block that loop, so the question goes out on another thread while
  // this one runs the loop in steps of 5 ms. The result is the message text without its newline,
  // or "none" if nobody answered.
  auto ask = [&](ControlMessage m) {
    auto answer = std::async(std::launch::async, [m] { return askService("ZRV_TEST", m); });
    while (answer.wait_for(0ms) != std::future_status::ready) EventLoop::current().waitFor(5ms);
    const auto a = answer.get();
    if (!a) return std::string("none");
    return formatControlMessage(*a).substr(0, formatControlMessage(*a).size() - 1);
  };
  EventLoop::current().waitFor(20ms);
  // State 4 is Running; further down, 7 is Paused and 3 is StopPending.
  EXPECT_EQ(ask({ControlMessage::Status, 0}), "STATE 4");
  EXPECT_EQ(ask({ControlMessage::Control, ControlContinue}), "FAIL");  // not paused
  EXPECT_EQ(ask({ControlMessage::Control, ControlPause}), "STATE 7");
  EXPECT_EQ(ask({ControlMessage::Control, ControlPause}), "FAIL");
  EXPECT_EQ(ask({ControlMessage::Control, ControlContinue}), "STATE 4");
  refusePause = true;
  // This time the callback is reached and says no, so the host answers FAIL and goes back to
  // Running.
  EXPECT_EQ(ask({ControlMessage::Control, ControlPause}), "FAIL");
  EXPECT_EQ(host.state(), Running);
  // A user code goes to its callback and leaves the state alone, so the answer is still Running.
  EXPECT_EQ(ask({ControlMessage::Control, 200}), "STATE 4");
  EXPECT_EQ(ask({ControlMessage::Control, 100}), "FAIL");  // neither a control nor a user code
  EventLoop::current().waitFor(20ms);
  // The answer is StopPending, not Stopped: the stop is completed in the loop run that follows.
  EXPECT_EQ(ask({ControlMessage::Control, ControlStop}), "STATE 3");
  EventLoop::current().waitFor(20ms);
  EXPECT_EQ(host.state(), Stopped);
  EXPECT_EQ(ask({ControlMessage::Status, 0}), "none");  // the socket is gone
  EXPECT_FALSE(fs::exists(socketPath("ZRV_TEST")));
  // Two pauses are recorded for three requests: the one sent while already paused was refused
  // without reaching the callback, like the first continue. Code 100 left no trace either.
  EXPECT_EQ(events, (std::vector<std::string>{"start", "pause", "continue", "pause", "code 200", "stop"}));
}

TEST(ServiceHostTest, WithoutPauseAcceptedAndSigterm) {
  test::TempFolder root;
  ScopedEnv runtime("ZRV_SERVICE_RUNTIME", root.file("zrv-services"));
  bool stopped = false;
  ServiceHost host;
  ServiceHost::Events e;
  // Only the stop callback is given; without a start callback the host still becomes Running.
  e.stop = [&] { stopped = true; };
  ASSERT_TRUE(host.start("ZRV_TEST", AcceptStop, e));
  EventLoop::current().waitFor(20ms);
  // The host was started without AcceptPauseContinue, so the pause is refused and the state stays.
  EXPECT_FALSE(host.control(ControlPause));
  EXPECT_EQ(host.state(), Running);
  // SIGTERM (as systemd stops a unit) becomes the stop through the loop.
  ::kill(::getpid(), SIGTERM);
  // The signal takes effect only while the loop runs. Five seconds is the upper limit; the wait
  // ends as soon as the callback has run.
  EXPECT_TRUE(EventLoop::current().waitForTrue([&] { return stopped; }, 5s));
  EXPECT_EQ(host.state(), Stopped);
}

// A fake systemctl on PATH records its calls and answers "show" from a file.
class FakeSystemctl : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = root.path() / "bin";
    fs::create_directories(bin);
    const fs::path script = bin / "systemctl";
    // The script appends its arguments as one line to "calls", prints the "show" file when they
    // contain "show", and exits with 0, so each command looks successful to the manager.
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo \"$*\" >> \"" << root.file("calls") << "\"\n"
                             "case \"$*\" in *show*) cat \"" << root.file("show") << "\" ;; esac\n"
                             "exit 0\n";
    fs::permissions(script, fs::perms::owner_all);
    // The fake folder comes first so that its systemctl is found before a real one. The old PATH
    // stays behind it because the script needs cat.
    path_.emplace("PATH", bin.string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""));
    config_.emplace("XDG_CONFIG_HOME", root.file("config"));
    runtime_.emplace("ZRV_SERVICE_RUNTIME", root.file("zrv-services"));
    show("LoadState=not-found\nActiveState=inactive\n");
  }
  // Replaces the whole answer that later "show" calls will print.
  void show(const std::string& text) { std::ofstream(root.file("show"), std::ios::trunc) << text; }
  // Removes the record after reading it, so the next call returns only what was run since.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    std::ifstream in(root.file("calls"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    std::filesystem::remove(root.file("calls"));
    return out;
  }

  test::TempFolder root;
  // Declared after root and therefore destroyed before it: the variables are restored while the
  // folder they point into still exists.
  std::optional<ScopedEnv> path_, config_, runtime_;
};

TEST_F(FakeSystemctl, UserUnitInstallStartStopUninstall) {
  auto m = makeSystemdManager(false);
  EXPECT_EQ(m->status("ZRV_PELLOR"), Unknown);
  ServiceConfig c = updateService();
  ASSERT_TRUE(m->install(c));
  // User units go below XDG_CONFIG_HOME, which the fixture has pointed into the temporary folder.
  const fs::path unit = root.path() / "config/systemd/user/ZRV_PELLOR.service";
  EXPECT_EQ(readFile(unit), unitText(c, false).value());
  EXPECT_FALSE(m->install(c));  // already there
  show("LoadState=loaded\nActiveState=inactive\nSubState=dead\n");
  EXPECT_EQ(m->status("ZRV_PELLOR"), Stopped);
  EXPECT_TRUE(m->start("ZRV_PELLOR"));
  show("LoadState=loaded\nActiveState=activating\n");
  EXPECT_EQ(m->status("ZRV_PELLOR"), StartPending);
  show("LoadState=loaded\nActiveState=active\n");
  // No host answers here: the state is systemd's.
  EXPECT_EQ(m->status("ZRV_PELLOR"), Running);
  // No host listens on the service's socket, so nothing can carry out a pause; a stop still works
  // because systemd can do it.
  EXPECT_FALSE(m->control("ZRV_PELLOR", ControlPause));
  EXPECT_TRUE(m->control("ZRV_PELLOR", ControlStop));
  EXPECT_TRUE(m->uninstall("ZRV_PELLOR"));
  EXPECT_FALSE(fs::exists(unit));
  // From here on this string hides the fixture's show() method.
  const std::string show = "--user show -p LoadState -p ActiveState -p SubState ZRV_PELLOR.service";
  // Start and stop pass --no-block and so return before systemd is done. Uninstalling uses a stop
  // that waits, then disables the unit, and reloads once the unit file is gone.
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         show, "--user daemon-reload", show, show, "--user start --no-block ZRV_PELLOR.service", show,
                         show, show, show, "--user stop --no-block ZRV_PELLOR.service",
                         "--user stop ZRV_PELLOR.service", "--user disable ZRV_PELLOR.service",
                         "--user daemon-reload"}));
}

TEST_F(FakeSystemctl, AutomaticStartEnablesTheUnit) {
  auto m = makeSystemdManager(false);
  ServiceConfig c = updateService();
  c.startMode = StartAutomatic;
  ASSERT_TRUE(m->install(c));
  // The reload comes first so that systemd knows the new unit file when it is enabled.
  EXPECT_EQ(calls(), (std::vector<std::string>{"--user daemon-reload", "--user enable ZRV_PELLOR.service"}));
}

// The plain daemon's record and states without a process.
TEST(PlainDaemon, RecordInTheMachineHive) {
  // Takes the place of the real registry, where the plain manager would otherwise keep its record
  // of the service.
  test::ScratchRegistry registry;
  test::TempFolder root;
  ScopedEnv runtime("ZRV_SERVICE_RUNTIME", root.file("zrv-services"));
  auto m = makePlainManager();
  ServiceConfig c = updateService();
  c.program = "/bin/true";
  EXPECT_EQ(m->status("ZRV_PELLOR"), Unknown);
  EXPECT_FALSE(m->start("ZRV_PELLOR"));
  ASSERT_TRUE(m->install(c));
  EXPECT_FALSE(m->install(c));
  EXPECT_EQ(m->status("ZRV_PELLOR"), Stopped);
  // The service is installed but not running, so there is nothing to stop.
  EXPECT_FALSE(m->control("ZRV_PELLOR", ControlStop));
  // A pid file of a process that is gone is stale.
  std::ofstream(root.file("zrv-services/ZRV_PELLOR.pid")) << "999999999\n";
  // 999999999 is above the highest process number Linux gives out, so it cannot belong to a
  // running process by chance.
  EXPECT_EQ(m->status("ZRV_PELLOR"), Stopped);
  EXPECT_TRUE(m->uninstall("ZRV_PELLOR"));
  EXPECT_EQ(m->status("ZRV_PELLOR"), Unknown);
  EXPECT_FALSE(m->uninstall("ZRV_PELLOR"));
}

}  // namespace
}  // namespace zrv::svc
