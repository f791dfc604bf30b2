// Desktop settings in the layer's own store and the end of the session through the session
// manager: the stored setting seeds the store, only SPIF_UPDATEINIFILE writes it back, and
// ExitWindowsEx's flags reach a recording manager (never the real session).
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "platform/window/Desktop.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::user::testing {
namespace {

// Checks that the screen saver switch is read from the registry and then held in memory, and that
// a request to end the session arrives as an action and a force flag. The recorder takes the
// session manager's place and accepts each request, keeping them in order. The fixture reloads the
// settings around each test, so that no test sees the values another one left in memory.
class DesktopRecorder : public session::Manager {
 public:
  bool request(session::Action action, bool force) override {
    seen.emplace_back(action, force);
    return true;
  }
  std::vector<std::pair<session::Action, bool>> seen;
};

// Reads the registry directly, past the settings store, so a test can tell what was written from
// what is merely held in memory. A missing key and a missing value both give "(none)".
std::string storedScreenSaver() {
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, "Control Panel\\Desktop", key) != reg::Success) return "(none)";
  reg::Value v;
  const bool found = reg::queryValue(key, "ScreenSaveActive", v) == reg::Success;
  reg::closeKey(key);
  return found ? reg::textOf(v.data) : "(none)";
}

// The registry member is built before SetUp and destroyed after TearDown, so both reloads run
// while the scratch registry is in place. Clearing the manager keeps a recorder from reaching the
// next test.
class Desktop : public ::testing::Test {
 protected:
  void SetUp() override { reloadDesktopSettings(); }
  void TearDown() override {
    reloadDesktopSettings();
    session::setManager(nullptr);
  }
  static bool screenSaver() {
    BOOL active = 7;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    return active != 0;
  }
  zrv::test::ScratchRegistry registry;
};

TEST_F(Desktop, TheScreenSaverSwitchIsSeededFromTheUserHiveAndWrittenOnlyWhenAsked) {
  EXPECT_TRUE(screenSaver()) << "active when nothing is stored";
  reg::HKey key = 0;
  ASSERT_EQ(reg::createKey(reg::CurrentUser, "Control Panel\\Desktop", key), reg::Success);
  reg::setString(key, "ScreenSaveActive", "0");
  reg::closeKey(key);
  EXPECT_TRUE(screenSaver()) << "the store keeps what it read";
  reloadDesktopSettings();
  EXPECT_FALSE(screenSaver());

  // Without SPIF_UPDATEINIFILE only the value in memory turns to 1; the registry still holds the
  // "0" stored above.
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0));
  EXPECT_TRUE(screenSaver());
  EXPECT_EQ(storedScreenSaver(), "0");
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE));
  EXPECT_EQ(storedScreenSaver(), "1");

  EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, nullptr, 0));
  BOOL unused = 0;
  EXPECT_FALSE(SystemParametersInfoA(0x0072, 0, &unused, 0)) << "an action the layer does not keep";
}

TEST_F(Desktop, SessionEndsReachTheManagerWithTheirKindAndForce) {
  EXPECT_FALSE(session::logindEnabled());
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0)) << "no manager, logind not enabled: nothing happens";
  auto recorder = std::make_shared<DesktopRecorder>();
  session::setManager(recorder);
  EXPECT_TRUE(ExitWindowsEx(EWX_SHUTDOWN, 0));
  EXPECT_TRUE(ExitWindowsEx(EWX_POWEROFF | EWX_FORCE, 0));
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
  EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
  using session::Action;
  // EWX_POWEROFF arrives as Shutdown, with no kind of its own, and EWX_FORCE only sets the flag.
  // EWX_LOGOFF is 0, so a log-off is recognised by the absence of the other kinds.
  EXPECT_EQ(recorder->seen, (std::vector<std::pair<Action, bool>>{
                                {Action::Shutdown, false}, {Action::Shutdown, true}, {Action::Reboot, true},
                                {Action::Logoff, false}}));
}

}  // namespace
}  // namespace zrv::user::testing
