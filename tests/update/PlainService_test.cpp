// The update service as a plain daemon with real processes: the set-up dialog installs it, starts
// the update program detached as the service host, pauses, continues, sends a user code, stops
// and removes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/EventLoop.h"
#include "platform/ServiceControl.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "update/cls_CoreUpdate.h"
#include "update/cls_Service.h"
#include "update/frm_AppServiceSetup.h"

namespace zrv::pellor {
namespace {

using namespace std::chrono_literals;

class EnvFor {
 public:
  EnvFor(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvFor() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class PlainService : public ::testing::Test {
 protected:
  void SetUp() override {
    svc::setServiceManager(svc::makePlainManager());
    core = hCoreUpdate();
    core->SERVICE->program = ZRV_PELLOR_PROGRAM;
  }
  void TearDown() override {
    // Nothing is left running, whatever failed.
    if (core->SERVICE->STATUS() >= svc::Running) core->SERVICE->CONTROLSEND(svc::ControlStop);
    core->SERVICE->UNINSTALL();
    svc::setServiceManager(nullptr);
    for (forms::Form* f : forms::loadedForms()) f->unloadForm(forms::vbFormCode);
  }
  bool waitForState(int32_t state) {
    const bool reached =
        EventLoop::current().waitForTrue([&] { return core->SERVICE->STATUS() == state; }, 60s);
    if (!reached) {
      std::ifstream log(root.file("data/zrv/services/ZRV_PELLOR.log"));
      std::ostringstream text;
      text << log.rdbuf();
      std::cerr << "service log:\n" << text.str() << "\n";
    }
    return reached;
  }
  void press(const std::string& path) {
    static int n = 0;
    forms::TestDriver::clickAt(path, 4 + (n++ % 2) * 12, 6);
  }

  zrv::test::ScratchRegistry registry;
  zrv::test::TempFolder root;
  EnvFor runtime{"ZRV_SERVICE_RUNTIME", root.file("run")};
  EnvFor data{"XDG_DATA_HOME", root.file("data")};
  Ref<cls_CoreUpdate> core;
};

TEST_F(PlainService, InstallStartPauseContinueCodeStopUninstall) {
  auto dialog = make<frm_AppServiceSetup>();
  dialog->show(false);
  press("frm_AppServiceSetup.but_Install");
  EXPECT_EQ(dialog->lab_Installed().Caption(), "Ja");
  EXPECT_EQ(dialog->lab_Running().Caption(), "Gestoppt");
  // Installing again without re-install keeps the service as it is.
  EXPECT_TRUE(core->SERVICE->INSTALL(false));
  EXPECT_EQ(core->SERVICE->STATUS(), svc::Stopped);

  press("frm_AppServiceSetup.but_Start");
  ASSERT_TRUE(waitForState(svc::Running));
  std::ifstream pidFile(root.file("run/ZRV_PELLOR.pid"));
  long pid = 0;
  ASSERT_TRUE(pidFile >> pid);
  EXPECT_GT(pid, 1);
  // The host runs in a process of its own session.
  EXPECT_NE(::getsid(static_cast<pid_t>(pid)), ::getsid(0));
  EXPECT_FALSE(core->SERVICE->CONTROLSEND(100));  // already running

  EXPECT_TRUE(core->SERVICE->CONTROLSEND(svc::ControlPause));
  EXPECT_EQ(core->SERVICE->STATUS(), svc::Paused);
  EXPECT_FALSE(core->SERVICE->CONTROLSEND(svc::ControlPause));
  EXPECT_TRUE(core->SERVICE->CONTROLSEND(svc::ControlContinue));
  EXPECT_EQ(core->SERVICE->STATUS(), svc::Running);
  EXPECT_TRUE(core->SERVICE->CONTROLSEND(200));
  EXPECT_FALSE(core->SERVICE->CONTROLSEND(99));  // no control and no user code

  // The dialog shows a snapshot: opened again, it shows the running service.
  dialog->unloadForm();
  dialog->show(false);
  EXPECT_EQ(dialog->lab_Running().Caption(), "L\xE4uft");
  press("frm_AppServiceSetup.but_Stop");
  ASSERT_TRUE(waitForState(svc::Stopped));
  EXPECT_TRUE(EventLoop::current().waitForTrue([&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 10s));
  press("frm_AppServiceSetup.but_Uninstall");
  EXPECT_EQ(core->SERVICE->STATUS(), svc::Unknown);
  EXPECT_EQ(dialog->lab_Installed().Caption(), "Nein");
}

}  // namespace
}  // namespace zrv::pellor
