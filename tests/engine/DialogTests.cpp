// The engine's dialogs on the headless display server: keys typed one per frame, the box over the
// screen image, and the screen as it was afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Dialog.h"
#include "engine/display/Server.h"
#include "platform/EventLoop.h"
#include "platform/window/Constants.h"
#include "platform/window/User.h"
#include "tests/engine/RasterImages.h"

namespace zrv::nerrix {
namespace {

using namespace zrv::user;

// A font of the letters a-z, A-Z and C: 3 x 5 glyphs, one column drawn opaque, the rest clear.
RESOURCE testFont() {
  RESOURCE font;
  for (char c : std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ[]")) {
    const char name[2] = {c, 0};
    RESOURCE g(3, 5, name);
    g.FILL(0x00FF00FFu, 0, 0, 255);
    g.LINE(0, 0, 0, 4, 0xFF000000u, 0, 0, 255);
    font.ADD(g);
  }
  font.FONTSET(1, false);
  return font;
}

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vServer.windowWidth = 800;
    vServer.windowHeight = 600;
    vServer.windowStyle = WS_VISIBLE;
    vServer.className = "ZrvDialogServer";
    vServer.screen.width = 640;
    vServer.screen.height = 480;
    vServer.SETUP(0);
  }
  static void TearDownTestSuite() {
    // The server's window goes without ending the process.
    SetWindowLongA(vServer.window, GWL_WNDPROC, defWindowProc());
    DestroyWindow(vServer.window);
    vServer.window = 0;
  }
  void SetUp() override {
    ASSERT_NE(vServer.window, 0);
    RESOURCE font = testFont();
    DIALOG.INIT(font);
  }
  // Runs the steps one per frame: a step waits until the dialog began a new frame (it clears the
  // last key then), since the window layer may run posted work more than once within a frame.
  static void script(std::vector<std::function<void()>> steps) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [shared, next](size_t i) {
      if (i >= shared->size()) {
        *next = nullptr;
        return;
      }
      size_t following = i;
      if (vServer.keyboard.lastKey == 0) {
        (*shared)[i]();
        following = i + 1;
        // A step that pressed no key still takes its frame.
        if (vServer.keyboard.lastKey == 0) vServer.keyboard.lastKey = -1;
      }
      EventLoop::current().post([next, following] {
        if (*next) (*next)(following);
      });
    };
    EventLoop::current().post([next] { (*next)(0); });
  }
  static std::function<void()> press(UINT vk) {
    return [vk] {
      input::keyDown(vk);
      input::keyUp(vk);
    };
  }
};

TEST_F(DialogTest, FontsDifferOnlyInColour) {
  EXPECT_EQ(DIALOG.boxColour, 128u);
  EXPECT_EQ(DIALOG.boxTransparency, 128);
  const RESOURCE& t = DIALOG.textFont.GET("a");
  EXPECT_EQ(t.PIXEL(0, 0), 0xFFB4B4B4u);
  EXPECT_EQ(t.PIXEL(1, 0), 0x00B4B4B4u);
  EXPECT_EQ(DIALOG.titleFont.GET("a").PIXEL(0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(DIALOG.inputFont.GET("a").PIXEL(0, 4), 0xFF00FFFFu);
  EXPECT_EQ(DIALOG.inputFont.childCount, DIALOG.titleFont.childCount);
}

TEST_F(DialogTest, InputTypesOneKeyPerFrame) {
  script({press(VK_BACK), [] { input::keyDown(VK_SHIFT); }, press('C'), [] { input::keyUp(VK_SHIFT); },
          press(VK_RETURN)});
  EXPECT_STREQ(DIALOG.INPUT(STRING("T"), STRING("x"), STRING("ab")).operator char*(), "aC");
  script({press(VK_BACK), press(VK_BACK), press(VK_BACK), press('Z'), press(VK_OEM_7), press('1'), press(VK_RETURN)});
  EXPECT_STREQ(DIALOG.INPUT(STRING("T"), STRING("x"), STRING("q")).operator char*(), "z\xE4"
                                                                                      "1");
  script({press('A'), press('B'), press(VK_ESCAPE)});
  EXPECT_STREQ(DIALOG.INPUT(STRING("T"), STRING("x"), STRING("ab")).operator char*(), "");
}

TEST_F(DialogTest, ConfirmBoxOverTheScreenWhichComesBack) {
  RESOURCE& screen = vServer.screen;
  screen.FILL(0xFF000000u, 0, 0, 255);
  screen.PIXEL(5, 5, 0xFF123456u, 0, 0, 255);
  std::vector<uint32_t> during;
  script({[&] {
            during.assign(screen.longData, screen.longData + screen.pixelCount);
            enginetest::writePicture(screen, "zrv-engine-confirm.png");
          },
          press(VK_RETURN)});
  EXPECT_TRUE(DIALOG.CONFIRM(STRING("Title"), STRING("Really")));
  ASSERT_EQ(during.size(), 640u * 480u);
  auto at = [&](int x, int y) { return during[static_cast<size_t>(y * 640 + x)]; };
  // The box spans 32-607 x 205-274: blue 128 mixed half over black.
  const uint32_t inside = at(32, 205);
  EXPECT_EQ(inside & 0xFFu, 64u);
  EXPECT_EQ(at(607, 274), inside);
  EXPECT_EQ(at(31, 205), 0xFF000000u);
  EXPECT_EQ(at(32, 204), 0xFF000000u);
  EXPECT_EQ(at(608, 274), 0xFF000000u);
  EXPECT_EQ(at(607, 275), 0xFF000000u);
  // After the dialog the screen is as before.
  EXPECT_EQ(screen.PIXEL(5, 5), 0xFF123456u);
  EXPECT_EQ(screen.PIXEL(32, 205), 0xFF000000u);
  script({press('X'), press(VK_ESCAPE)});
  EXPECT_FALSE(DIALOG.CONFIRM(STRING("Title"), STRING("Really")));
  script({press(VK_RETURN)});
  DIALOG.MESSAGE(STRING("Title"), STRING("Done"));
}

}  // namespace
}  // namespace zrv::nerrix
