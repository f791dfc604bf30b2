// The source debugger's window during a conversion as the X server shows it, through the SDL back
// end under Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xvfb.h"
#include "tools/sourcedebugger/DebuggerForm.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/FolderUser.h"

namespace zrv::urvane {
namespace {

namespace fs = std::filesystem;

// Runs in the child on the server's display.
int debuggerScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "source debugger under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  test::ScratchRegistry registry;
  test::TempFolder folder;
  test::MessageBoxRecorder boxes;
  fs::copy(ZRV_SOURCEDEBUGGER_FIXTURES "/project", folder.path(), fs::copy_options::recursive);
  const std::string chosen = path::toWindows(folder.path().string()) + "\\";
  // The developer's code base, so that asking for it takes no dialog.
  reg::HKey key = 0;
  reg::createKey(reg::CurrentUser, "Software\\Talvor\\Core\\Settings", key);
  reg::setString(key, "Basepath", chosen);
  reg::closeKey(key);
  // The folder dialog, shown on the server's display, starts in the code base, the project's
  // folder: the developer confirms it. The last step waits for it to close.
  forms::TestDriver user;
  user.whenModal("frm_DialogFolder", [](forms::Form& f) {
    zrv::test::FolderUser::leaveList(f);
    zrv::test::FolderUser::press(f, 'O');
  });
  user.when([] { return forms::TestDriver::form("frm_DialogFolder") == nullptr; }, [] {});
  fs::create_directories(ZRV_SOURCEDEBUGGER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_SOURCEDEBUGGER_SCREENSHOTS) / "sourcedebugger-sdl.png").string();

  auto form = make<frm_Main>();
  int code = -1;
  bool pictured = false;
  form->onEnd = [&](int c) { code = c; };
  form->onRow = [&] {
    if (pictured || form->lab_Proc().Caption() != "Private Sub cmd_OK_Click()") return;
    test::presentFor(500);
    pictured = test::pictureFromServer(form->window(), png);
  };
  form->loadForm();
  if (form->loaded()) form->unloadForm();
  user::useBackend("headless");
  zrv::test::DialogUser::reset();
  if (!pictured) {
    std::fprintf(stderr, "source debugger under Xvfb: no picture of the window\n");
    return 1;
  }
  std::cout << "source debugger window on Xvfb: " << png << std::endl;
  return code == 0 && fs::exists(folder.path() / "Converted" / "frm_Main.frm") ? 0 : 1;
}

TEST(SourceDebuggerXvfb, TheWindowDuringAConversionThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, debuggerScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::urvane
