// System information on a machine the test plays: memory totals of any size with the user's
// overrides, the core's performance figure, the NT switches, uptime through the replaceable clock,
// identifier texts, the screen-saver setting of the window layer, and the end of the session
// through a recording session manager (never the real one).
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CorePerformance.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/window/Desktop.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::stavik {
namespace {

// 64 bits wide on purpose: 24 * 1024 * kMB is 25769803776, which would not fit into 32 bits.
constexpr uint64_t kMB = 1024ull * 1024ull;

// Notes each request with its force flag and reports it as accepted, without ending anything.
class RecordingSession : public user::session::Manager {
 public:
  bool request(user::session::Action action, bool force) override {
    requests.emplace_back(action, force);
    return true;
  }
  std::vector<std::pair<user::session::Action, bool>> requests;
};

class SystemInfo : public ::testing::Test {
 protected:
  void SetUp() override { system = make<cls_APISystem>(); }
  void TearDown() override {
    // These three sources are process-wide and outlive the fixture. Left in place, they would feed
    // later tests, and the clock source would refer to a local variable of a finished test.
    sysinfo::setMemoryTotalSource(nullptr);
    clock::resetSource();
    user::session::setManager(nullptr);
  }
  static void machineWith(uint64_t bytes) {
    sysinfo::setMemoryTotalSource([bytes] { return bytes; });
  }
  static void setOverride(const char* key, int32_t value) {
    // Written through the framework's own registry object, the same route by which the values are
    // read back.
    mdl_Global::hReg()->STORE()->LONGVAL(ID_RegKey_User, key, value);
  }

  // Declared before system, so it is set up first and destroyed last; the overrides are written
  // while it is in place.
  test::ScratchRegistry registry;
  Ref<cls_APISystem> system;
};

TEST_F(SystemInfo, MemorySnapsToModuleSizesAndNeverWrapsOnLargeMachines) {
  // Each row gives the machine's bytes, the answer in megabytes and the answer of MEMORY(false).
  // 127 and 6 snap to the module sizes 128 and 8, while 11 and 600 stay. 259 MB less one byte
  // gives 256, yet its byte form is not snapped. 3072 MB is 3221225472, which becomes -1073741824
  // after subtracting 2^32.
  const struct {
    uint64_t bytes;
    int32_t megabytes;
    int32_t bytesForm;
  } cases[] = {
      {127 * kMB, 128, static_cast<int32_t>(127 * kMB)},
      {6 * kMB, 8, static_cast<int32_t>(6 * kMB)},
      {11 * kMB, 11, static_cast<int32_t>(11 * kMB)},
      {258 * kMB + kMB - 1, 256, static_cast<int32_t>(259 * kMB - 1)},
      {600 * kMB, 600, static_cast<int32_t>(600 * kMB)},
      {3072 * kMB, 3072, -1073741824},         // the 32-bit total read as a signed number
      {24ull * 1024 * kMB, 4095, -1},          // clamped at 0xFFFFFFFF, as the platform reports it
  };
  for (const auto& c : cases) {
    machineWith(c.bytes);
    EXPECT_EQ(system->MEMORY(), c.megabytes) << c.bytes;
    EXPECT_EQ(system->MEMORY(false), c.bytesForm) << c.bytes;
  }
}

TEST_F(SystemInfo, TheRamOverrideWinsWhenAllowedAndPositive) {
  machineWith(600 * kMB);
  setOverride(cls_APISystem::kRamKey, 64);
  EXPECT_EQ(system->MEMORY(), 64);
  // The override is returned as it stands: even the byte form gives 64, not 64 MB in bytes.
  EXPECT_EQ(system->MEMORY(false), 64);
  // The second argument switches the override off, so the machine's real 600 shows again.
  EXPECT_EQ(system->MEMORY(true, false), 600);
  EXPECT_EQ(dispatch::invoke(system, "MEMORY", Variant::missing(), false).toLong(), 600) << "late bound, first left out";
  // Zero and negative overrides count as not set, and the measured size is used.
  for (const int32_t ignored : {0, -5}) {
    setOverride(cls_APISystem::kRamKey, ignored);
    EXPECT_EQ(system->MEMORY(), 600) << ignored;
  }
}

TEST_F(SystemInfo, ThePerformanceFigureIsMeasuredOnceWithTheOverrides) {
  machineWith(256 * kMB);
  auto small = make<cls_CorePerformance>();
  EXPECT_EQ(small->MEMORY(), 256);
  EXPECT_FALSE(small->AUTOCACHE);
  machineWith(301 * kMB);
  // The object keeps the figure from its construction: the machine now has 301 MB, but only the
  // object made afterwards sees that.
  EXPECT_EQ(small->MEMORY(), 256) << "measured when made";
  ObjectRef byName = ClassRegistry::instance().create("ZRV_Stavik.cls_CorePerformance");
  EXPECT_EQ(dispatch::get(byName, "MEMORY").toLong(), 301);
  EXPECT_TRUE(dispatch::get(byName, "AUTOCACHE").toBool());
  dispatch::let(byName, "AUTOCACHE", Variant(false));
  EXPECT_FALSE(dispatch::get(byName, "AUTOCACHE").toBool());
  // The limit for AUTOCACHE is strict: 301 switches it on, 300 does not. The override also wins
  // here over the 301 MB the machine still reports.
  setOverride(cls_APISystem::kRamKey, 300);
  EXPECT_FALSE(make<cls_CorePerformance>()->AUTOCACHE) << "300 is not above 300";
  // Two calls must give the same object, so the core measures once and not on each access.
  EXPECT_TRUE(mdl_Global::hCore()->PERFORMANCE() == mdl_Global::hCore()->PERFORMANCE());
}

TEST_F(SystemInfo, NtUnlessTheUserOverridesSayOtherwise) {
  EXPECT_TRUE(system->NT());
  reg::HKey key = 0;
  // The key can be opened only because the NT call above looked for overrides and created it on
  // the way.
  EXPECT_EQ(reg::openKey(reg::CurrentUser, "Software\\Talvor\\Core\\Overrides", key), reg::Success)
      << "reading the overrides makes their key";
  reg::closeKey(key);
  setOverride(cls_APISystem::kForce95Key, 1);
  EXPECT_FALSE(system->NT());
  // With both overrides set, the one that forces NT wins over the one that forces 95.
  setOverride(cls_APISystem::kForceNTKey, 1);
  EXPECT_TRUE(system->NT());
  EXPECT_EQ(system->OS(), "5.1");
  EXPECT_EQ(system->MODE(), ID_OSMode_Normal);
}

TEST_F(SystemInfo, RunningCountsSecondsWithoutTheOldWrap) {
  uint64_t ticks = 30ull * 24 * 3600 * 1000 + 500;
  // The lambda reads ticks by reference, so assigning to the variable moves the clock. 30 days are
  // 2592000 seconds and the extra 500 milliseconds give the .5.
  clock::setSource(clock::Source{nullptr, [&ticks] { return ticks; }});
  EXPECT_DOUBLE_EQ(system->RUNNING(), 2592000.5);
  // A 32-bit millisecond count would have started again at about 4294967 seconds; 60 days must
  // still read 5184000.
  ticks = 60ull * 24 * 3600 * 1000;  // beyond the 49.7 days of a 32-bit count
  EXPECT_DOUBLE_EQ(system->RUNNING(), 5184000.0);
}

TEST_F(SystemInfo, IdentifierTextsHaveTheirFormsAndDoNotRepeat) {
  // 32 hex digits, four hyphens and two braces make 38 characters. The other form has 4 characters
  // of prefix, 58 hex digits, 6 decimal digits and 2 closing characters, 70 in all.
  const std::regex systemForm("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  const std::regex frameworkForm("ID=\\{[0-9A-F]{58}[0-9]{6}\\};");
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string g = system->GUID("", ID_GUIDType_System);
    EXPECT_EQ(g.size(), 38u);
    EXPECT_TRUE(std::regex_match(g, systemForm)) << g;
    const std::string id = system->GUID(i % 2 ? "extra data" : "");
    EXPECT_EQ(id.size(), 70u);
    EXPECT_TRUE(std::regex_match(id, frameworkForm)) << id;
    // insert reports false for a text already in the set, so both forms are checked against every
    // earlier one.
    EXPECT_TRUE(seen.insert(g).second);
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  // The last digits are today's day number times ten; read the day before and after, as the
  // identifier may be made on either side of midnight.
  const auto dayBefore = static_cast<int64_t>(clock::now().serial * 10);
  const std::string id = dispatch::invoke(system, "GUID").toString();
  const auto dayAfter = static_cast<int64_t>(clock::now().serial * 10);
  // The digits start after the 4-character prefix and the 58 hex digits, at position 62.
  const std::string digits = id.substr(62, 6);
  EXPECT_TRUE(digits == std::to_string(dayBefore) || digits == std::to_string(dayAfter)) << id;
}

TEST_F(SystemInfo, NamesComeFromTheHost) {
  EXPECT_EQ(system->USER(), sysinfo::userName());
  EXPECT_FALSE(system->USER().empty());
  EXPECT_EQ(system->COMPUTER(), sysinfo::computerName());
  // The name must be the bare host name, without a domain part.
  EXPECT_EQ(system->COMPUTER().find('.'), std::string::npos);
}

TEST_F(SystemInfo, TheScreenSaverSwitchStaysInTheWindowLayer) {
  // The starting value is not assumed: the test flips whatever it finds, then restores it through
  // the late-bound route.
  const bool before = system->SCREENSAVER();
  system->letSCREENSAVER(!before);
  EXPECT_EQ(system->SCREENSAVER(), !before);
  dispatch::let(system, "SCREENSAVER", Variant(before));
  EXPECT_EQ(system->SCREENSAVER(), before);
  EXPECT_FALSE(mdl_Global::hReg()->READ()->EXISTS(ID_RegKey_User, "Control Panel\\Desktop\\ScreenSaveActive"))
      << "switched without updating the stored setting";
}

TEST_F(SystemInfo, SessionEndsGoToTheSessionManagerOnly) {
  EXPECT_FALSE(user::session::logindEnabled());
  EXPECT_FALSE(user::ExitWindowsEx(user::EWX_SHUTDOWN, 0)) << "no manager: nothing happens";
  system->SHUTDOWN();  // and nothing is reported

  // Even with logind switched on, the recording manager takes the requests (set first, so this
  // test can never reach the real session).
  auto recorder = std::make_shared<RecordingSession>();
  // The test keeps its own reference to the recorder, so the requests can be read after the calls.
  user::session::setManager(recorder);
  mdl_Global::hReg()->STORE()->LONGVAL(ID_RegKey_Machine, "Software\\Talvor\\Core\\Session\\UseLogind", 1);
  EXPECT_TRUE(user::session::logindEnabled());
  system->SHUTDOWN();
  system->REBOOT(true);
  dispatch::invoke(system, "LOGOFF");
  using user::session::Action;
  // Order and force flags both matter: only REBOOT was called with true, and the late-bound LOGOFF
  // without arguments must fall back to false.
  EXPECT_EQ(recorder->requests, (std::vector<std::pair<Action, bool>>{
                                    {Action::Shutdown, false}, {Action::Reboot, true}, {Action::Logoff, false}}));
}

}  // namespace
}  // namespace zrv::stavik
