// The version viewer's window as the X server shows it, through the SDL back end under Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/window/Backend.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/Xvfb.h"
#include "tools/versionviewer/ViewerForm.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::sorvek {
namespace {

namespace fs = std::filesystem;

// Runs in the child on the server's display.
int viewerScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "version viewer under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  test::ScratchRegistry registry;
  fs::create_directories(ZRV_VERSIONVIEWER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_VERSIONVIEWER_SCREENSHOTS) / "versionviewer-sdl.png").string();
  auto form = make<frm_Main>();
  int code = -1;
  form->onEnd = [&](int c) { code = c; };
  form->loadForm();
  test::presentFor(500);
  const bool pictured = test::pictureFromServer(form->window(), png);
  if (form->loaded()) form->unloadForm();
  user::useBackend("headless");
  if (!pictured) {
    std::fprintf(stderr, "version viewer under Xvfb: no picture of the window\n");
    return 1;
  }
  std::cout << "version viewer on Xvfb: " << png << std::endl;
  return code == 0 ? 0 : 1;
}

TEST(ViewerXvfb, TheWindowThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, viewerScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::sorvek
