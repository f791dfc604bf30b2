// The movie player through the SDL back end under Xvfb: the window full screen over the server's
// screen with its stretched picture, and the pointer of a glide as the server (xdotool) reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/Clock.h"
#include "platform/window/Backend.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Xvfb.h"
#include "tests/tools/ToolFiles.h"
#include "tests/tools/movieplayer/MovieFiles.h"
#include "tools/movieplayer/PlayerForm.h"

// Last: Xlib's macros would clash with the names of the forms layer.
#include "tests/tools/ServerPicture.h"

namespace zrv::wendry {
namespace {

namespace fs = std::filesystem;

int fail(const char* what) {
  std::fprintf(stderr, "movie player under Xvfb: %s\n", what);
  return 1;
}

// "x:300 y:260 screen:0 window:..." of xdotool; (-1, -1) when it gave nothing.
std::pair<int, int> serverPointer() {
  FILE* out = ::popen((std::string(test::kXdotoolProgram) + " getmouselocation").c_str(), "r");
  if (out == nullptr) return {-1, -1};
  int x = -1;
  int y = -1;
  if (std::fscanf(out, "x:%d y:%d", &x, &y) != 2) x = y = -1;
  ::pclose(out);
  return {x, y};
}

// Runs in the child on the server's display.
int playerScenario() {
  if (!user::useBackend("sdl")) return fail("the SDL back end did not start");
  test::ScratchRegistry registry;
  test::TempFolder folder;
  test::writeFile(folder.path() / "a.bmp", test::bitmap(64, 48, 0x3060C0));
  test::writeFile(folder.path() / "show.zrv-mov", "RES 1024 768\r\nSIMPLE a.bmp none.wav 1 100 100 600 500\r\n");
  fs::create_directories(ZRV_MOVIEPLAYER_SCREENSHOTS);
  const std::string png = (fs::path(ZRV_MOVIEPLAYER_SCREENSHOTS) / "movieplayer-sdl.png").string();

  uint64_t ticks = 1000;
  clock::setSource({{}, [&] { return ticks; }});
  auto form = make<form_Main>();
  form->vCommand = "\"" + (folder.path() / "show.zrv-mov").string() + "\"";
  form->vCommandGiven = true;
  int code = -1;
  int moves = 0;
  bool pictured = false;
  std::pair<int, int> read{-1, -1};
  gdi::RECT window{};
  form->onEnd = [&](int c) { code = c; };
  form->onPointer = [&](int32_t, int32_t) {
    if (++moves == 5) {
      // Elapsed 0.4 of 1 second: (100, 100) + 0.4 * (500, 400).
      test::presentFor(300);
      read = serverPointer();
      user::GetWindowRect(form->window(), &window);
      pictured = test::pictureFromServer(form->window(), png);
    }
    ticks += 100;
  };
  form->loadForm();
  if (form->loaded()) form->unloadForm();
  clock::resetSource();
  user::useBackend("headless");
  if (code != 0) return fail("the show did not end as planned");
  if (window.left != 0 || window.top != 0 || window.right != 1024 || window.bottom != 768)
    return fail("the window does not cover the screen");
  if (read != std::make_pair(300, 260)) {
    std::fprintf(stderr, "pointer read %d, %d\n", read.first, read.second);
    return fail("the server's pointer is not where the glide put it");
  }
  if (!pictured) return fail("no picture of the window");
  std::cout << "movie player on Xvfb: " << png << std::endl;
  return 0;
}

TEST(PlayerXvfb, AGlideFullScreenThroughTheSdlBackEnd) {
  if (!test::XvfbServer::installed() || !fs::exists(test::kXdotoolProgram)) GTEST_SKIP() << "Xvfb or xdotool missing";
  test::XvfbServer server("1024x768x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, playerScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::wendry
