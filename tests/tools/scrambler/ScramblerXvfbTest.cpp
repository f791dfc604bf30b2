// The scrambler's window during a stage as the X server shows it, through the SDL back end under
// Xvfb.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/Random.h"
#include "platform/window/Backend.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xvfb.h"
#include "tests/tools/ToolFiles.h"
#include "tools/scrambler/ScramblerForm.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::tambrel {
namespace {

namespace fs = std::filesystem;

// Runs in the child on the server's display.
int scramblerScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "scrambler under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  test::ScratchRegistry registry;
  test::TempFolder folder;
  std::string script;
  // With its line comment cut, each line leaves 36 characters for the block comment stage: 34 of
  // code, the blank before the slashes and the blank that joins the lines. A hundred lines make
  // 3600 positions, so that stage does get past the 2000 that onStep waits for.
  for (int i = 0; i < 100; ++i) script += "var vLongerName = vLongerName + 1; // counting\r\n";
  test::writeFile(folder.path() / "big.jsx", script);
  fs::create_directories(ZRV_SCRAMBLER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_SCRAMBLER_SCREENSHOTS) / "scrambler-sdl.png").string();

  auto form = make<frm_Main>();
  form->vCommand = (folder.path() / "big.jsx").string();
  form->vCommandGiven = true;
  form->vProgramFolder = "C:\\Tools";
  form->vProgramName = "ZRV_Tambrel";
  // Stays -1 unless onEnd is called, so a run that never reports its end fails the check at the
  // bottom.
  int code = -1;
  bool pictured = false;
  form->onEnd = [&](int c) { code = c; };
  form->onStep = [&](size_t position) {
    // Lets the second stage get well under way before the picture. Since pictured holds the result
    // of the attempt, a failed one is repeated at the next step and a successful one is the last.
    if (pictured || form->lab_Process().Caption() != "Cutting block comments..." || position < 2000) return;
    test::presentFor(500);
    pictured = test::pictureFromServer(form->window(), png);
  };
  form->loadForm();
  if (form->loaded()) form->unloadForm();
  user::useBackend("headless");
  if (!pictured) {
    std::fprintf(stderr, "scrambler under Xvfb: no picture of the window\n");
    return 1;
  }
  std::cout << "scrambler window on Xvfb: " << png << std::endl;
  return code == 0 && fs::exists(folder.path() / "big.js") ? 0 : 1;
}

TEST(ScramblerXvfb, TheWindowDuringAStageThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, scramblerScenario);
  // The scenario itself returns only 0 or 1, which leaves -1 free to mean that the child gave no
  // result.
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::tambrel
