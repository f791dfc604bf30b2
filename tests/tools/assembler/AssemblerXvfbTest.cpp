// The assembler's window during a build as the X server shows it, through the SDL back end under
// Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/PathMap.h"
#include "platform/window/Backend.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xvfb.h"
#include "tests/tools/ToolFiles.h"
#include "tools/assembler/AssemblerForm.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::rastel {
namespace {

namespace fs = std::filesystem;

// Runs in the child on the server's display.
int assemblerScenario() {
  // The back end is chosen before a form exists, so that the window is created on the X server's
  // display.
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "assembler under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  // Declared before the form, so both outlive it.
  test::ScratchRegistry registry;
  test::TempFolder folder;
  fs::create_directories(folder.path() / "src" / "sub");
  for (int i = 0; i < 6; ++i) test::writeFile(folder.path() / "src" / "sub" / ("f" + std::to_string(i) + ".txt"), "x");
  fs::create_directories(ZRV_ASSEMBLER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_ASSEMBLER_SCREENSHOTS) / "assembler-sdl.png").string();

  auto form = make<frm_Main>();
  form->vCommand = "\"" + path::toWindows((folder.path() / "src").string()) + "\" \"" +
                   path::toWindows((folder.path() / "out.zrv-arc").string()) + "\"";
  form->vCommandGiven = true;
  int code = -1;
  bool pictured = false;
  form->onEnd = [&](int c) { code = c; };
  form->onFile = [&](int32_t i) {
    // With six files the third lies in the middle of the build. The window is presented for a
    // while first, because the picture is read from the server and not from the form.
    if (i != 3) return;
    test::presentFor(500);
    pictured = test::pictureFromServer(form->window(), png);
  };
  form->loadForm();
  // The window goes before the back end that made it is switched away.
  if (form->loaded()) form->unloadForm();
  user::useBackend("headless");
  if (!pictured) {
    std::fprintf(stderr, "assembler under Xvfb: no picture of the window\n");
    return 1;
  }
  std::cout << "assembler window on Xvfb: " << png << std::endl;
  // A picture alone is not enough: the build must also have reported 0 and left its archive.
  return code == 0 && fs::exists(folder.path() / "out.zrv-arc") ? 0 : 1;
}

TEST(AssemblerXvfb, TheWindowDuringABuildThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  // The scenario runs in a child process, where a failed expectation would not reach this test. It
  // therefore reports through its return value and the error stream; -1 is kept for a crash.
  const int result = test::runOnDisplay(server, assemblerScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::rastel
