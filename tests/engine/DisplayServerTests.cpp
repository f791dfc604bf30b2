// The display server on the headless window layer: the window it makes, the picture it presents,
// the input it turns into KEYBOARD and MOUSE state, message boxes, and the ways the program ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Server.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Constants.h"
#include "platform/window/MessageBox.h"
#include "platform/window/User.h"

namespace zrv::nerrix {
namespace {

using namespace zrv::user;

// A server of the test's own (vServer stays untouched) whose window is taken down without ending
// the process: its procedure is swapped for the default one first.
class ServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The class is unregistered after its window is gone, since Windows refuses to remove a class
    // that still has windows, and before the delete, since the name is read from the server.
    // IsWindow covers a window that was already destroyed.
    for (QZSERVER* s : servers_) {
      if (s->window && IsWindow(s->window)) {
        SetWindowLongA(s->window, GWL_WNDPROC, defWindowProc());
        DestroyWindow(s->window);
      }
      UnregisterClassA(s->className.operator char*(), 0);
      delete s;
    }
    resetForTests();
  }
  // Hands out a server without a window, so a test can change sizes, title or mode before it calls
  // SETUP. The fixture keeps ownership. Each test passes its own class name.
  QZSERVER& make(const char* klass) {
    auto* s = new QZSERVER;
    s->className = klass;
    servers_.push_back(s);
    return *s;
  }
  static RECT rectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  // The client area's pixels as the window layer keeps them (0x00RRGGBB).
  static std::vector<uint32_t> clientPixels(HWND h, int& width, int& height) {
    // The capture holds the whole window with its frame, so the client area is cut out by its
    // offset from the window's corner. With a frame of 4 and a caption of 19 the offset is 4, 23,
    // and client pixel (0, 0) is read at 23 * 808 + 4 = 18588.
    std::vector<uint32_t> all;
    int ww = 0, wh = 0;
    captureWindow(h, all, ww, wh);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    RECT wr = rectOf(h), cr{};
    GetClientRect(h, &cr);
    width = cr.right;
    height = cr.bottom;
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) out[static_cast<size_t>(y * width + x)] = all[static_cast<size_t>((y + dy) * ww + x + dx)];
    }
    return out;
  }
  // Owning pointers, freed in TearDown even when an ASSERT ends the test early.
  std::vector<QZSERVER*> servers_;
};

TEST_F(ServerTest, DefaultWindowHasTheFrameCaptionAndPlace) {
  QZSERVER& s = make("ZrvSrvDefault");
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  RECT r = rectOf(s.window);
  // 800 x 600 plus two sizing frames of 4 and the caption of 19, centred on 1024 x 768.
  EXPECT_EQ(r.right - r.left, 808);
  EXPECT_EQ(r.bottom - r.top, 627);
  EXPECT_EQ(r.left, (1024 - 808) / 2);
  // The odd difference is rounded down: 141 / 2 = 70.
  EXPECT_EQ(r.top, (768 - 627) / 2);
  const auto style = static_cast<uint32_t>(GetWindowLongA(s.window, GWL_STYLE));
  for (uint32_t bit : {WS_CAPTION, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_SYSMENU, WS_VISIBLE}) {
    // Compared with the whole value rather than with non-zero, because WS_CAPTION consists of two
    // bits and one of them alone would not be a caption.
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  char text[64] = {};
  GetWindowTextA(s.window, text, sizeof text);
  EXPECT_STREQ(text, "ZRVGE Server");
  WNDCLASSA wc{};
  ASSERT_TRUE(GetClassInfoA(0, "ZrvSrvDefault", &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_BYTEALIGNCLIENT | CS_OWNDC));
  EXPECT_EQ(s.clientRect.right, 800);
  EXPECT_EQ(s.clientRect.bottom, 600);
  // The screen image is the server's buffer.
  EXPECT_TRUE(s.locked);
  EXPECT_EQ(s.screen.type, ID_ResType_Bitmap);
  EXPECT_EQ(s.screen.param2, 123u);
  EXPECT_EQ(s.screen.pixelCount, 800 * 600);
  // Four bytes a pixel: pixelCount is 480000 and dataSize 1920000.
  EXPECT_EQ(s.screen.dataSize, 4 * 800 * 600);
  EXPECT_NE(s.screen.longData, nullptr);
  EXPECT_STREQ(s.screen.name.operator char*(), "ZRVGE Server");
  // The desktop is 1024 x 768: the request differs and takes the desktop's refresh rate.
  EXPECT_EQ(s.requestedMode.dmPelsWidth, 800u);
  EXPECT_EQ(s.requestedMode.dmPelsHeight, 600u);
  EXPECT_EQ(s.requestedMode.dmDisplayFrequency, s.savedMode.dmDisplayFrequency);
  EXPECT_EQ(s.savedMode.dmPelsWidth, 1024u);
  // Clearing the screen node leaves the buffer alone (ASan would see a wrong free).
  s.screen.CLEAR();
}

TEST_F(ServerTest, EmptyTitleGivesNoCaptionAndDesktopSizeGivesWidthMinusOne) {
  QZSERVER& s = make("ZrvSrvNoTitle");
  s.title = "";
  // The screen image now has exactly the size of the desktop, which selects the other way of
  // filling requestedMode.
  s.screen.width = 1024;
  s.screen.height = 768;
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(s.window, GWL_STYLE)) & WS_CAPTION, 0u);
  // This is -1 in an unsigned field. Here the request asks for 60 as its frequency, where a
  // differing size takes over the saved one.
  EXPECT_EQ(s.requestedMode.dmPelsWidth, 0xFFFFFFFFu);
  EXPECT_EQ(s.requestedMode.dmDisplayFrequency, 60u);
}

TEST_F(ServerTest, MouseIsInScreenPixelsWhateverTheClientSize) {
  QZSERVER& s = make("ZrvSrvMouse");
  s.screen.width = 400;
  s.screen.height = 300;
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  POINT o{0, 0};
  ClientToScreen(s.window, &o);
  // Input is given in desktop coordinates, so the client origin is added. The 800 x 600 client
  // area shows 400 x 300 screen pixels, so 400, 300 becomes 200, 150.
  input::mouseMove(o.x + 400, o.y + 300);
  s.DOEVENTS();
  EXPECT_EQ(s.mouse.x, 200);
  EXPECT_EQ(s.mouse.y, 150);
  input::mouseMove(o.x + 600, o.y + 300);
  s.DOEVENTS();
  EXPECT_EQ(s.mouse.x, 300);
  // dx is counted in screen pixels as well: 200 client pixels to the right are 100 here.
  EXPECT_EQ(s.mouse.dx, 100);
  EXPECT_EQ(s.mouse.dy, 0);
  EXPECT_EQ(s.mouse.buttons, 0);
  input::mouseDown(1);
  s.DOEVENTS();
  // Button 1 appears as the value 2 and Shift, further down, as 4, the same bits Windows uses in
  // its mouse messages. The button is released first, so that 4 stands alone.
  EXPECT_EQ(s.mouse.buttons, 2);
  input::mouseUp(1);
  // Shift alone counts for DOWN.
  input::keyDown(VK_SHIFT);
  input::mouseMove(o.x + 602, o.y + 300);
  s.DOEVENTS();
  EXPECT_EQ(s.mouse.buttons, 4);
  // Both corners are the same point, so the rectangle is one pixel in size and its edges count as
  // inside.
  EXPECT_TRUE(s.mouse.DOWN(301, 150, 301, 150));
  input::keyUp(VK_SHIFT);
  // A client area of no size keeps the old position.
  SetWindowPos(s.window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  // Makes sure the case is really reached: with a width of 0 there is no scale by which to convert
  // a position.
  ASSERT_EQ(s.clientRect.right, 0);
  // Sent straight to the window, since no desktop point lies within an empty client area.
  SendMessageA(s.window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(s.mouse.x, 301);
  EXPECT_EQ(s.mouse.y, 150);
  EXPECT_EQ(s.mouse.dx, 0);
}

TEST_F(ServerTest, KeysSetTheTableAndTheLastAndCurrentKey) {
  QZSERVER& s = make("ZrvSrvKeys");
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  input::keyDown('A');
  // Checked before any DOEVENTS: the key state is already set when keyDown returns.
  EXPECT_EQ(s.keyboard.keys[65], 1);
  EXPECT_EQ(s.keyboard.lastKey, 65);
  EXPECT_EQ(s.keyboard.currentKey, 65);
  input::keyUp('A');
  EXPECT_EQ(s.keyboard.keys[65], 0);
  // DOEVENTS clears currentKey but leaves lastKey, so code that waits for a key has to reset
  // lastKey itself.
  s.DOEVENTS();
  EXPECT_EQ(s.keyboard.currentKey, 0);
  EXPECT_EQ(s.keyboard.lastKey, 65);
  // German keys arrive as the platform's OEM codes.
  input::keyDown(VK_OEM_7);
  EXPECT_EQ(s.keyboard.keys[VK_OEM_7], 1);
  input::keyUp(VK_OEM_7);
}

TEST_F(ServerTest, NumLockSwitchesToFullScreenAndBack) {
  QZSERVER& s = make("ZrvSrvNumLock");
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  // Place and style are kept now, because the second NumLock has to bring back exactly these.
  const RECT windowed = rectOf(s.window);
  const auto windowedStyle = static_cast<uint32_t>(GetWindowLongA(s.window, GWL_STYLE));
  input::keyDown(VK_NUMLOCK);
  input::keyUp(VK_NUMLOCK);
  EXPECT_TRUE(s.fullScreen);
  RECT r = rectOf(s.window);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.bottom, 768);
  // The full style is compared, so a caption or sizing frame left over from the window would fail
  // here.
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(s.window, GWL_STYLE)), static_cast<uint32_t>(WS_VISIBLE | WS_POPUP));
  EXPECT_EQ(s.clientRect.right, 1024);
  input::keyDown(VK_NUMLOCK);
  input::keyUp(VK_NUMLOCK);
  EXPECT_FALSE(s.fullScreen);
  r = rectOf(s.window);
  EXPECT_EQ(r.left, windowed.left);
  EXPECT_EQ(r.top, windowed.top);
  EXPECT_EQ(r.right, windowed.right);
  EXPECT_EQ(r.bottom, windowed.bottom);
  // WS_CLIPSIBLINGS is masked out on both sides, so that bit may differ after the round trip while
  // the others must match.
  EXPECT_EQ(static_cast<uint32_t>(GetWindowLongA(s.window, GWL_STYLE)) & ~WS_CLIPSIBLINGS, windowedStyle & ~WS_CLIPSIBLINGS);
  char text[64] = {};
  GetWindowTextA(s.window, text, sizeof text);
  EXPECT_STREQ(text, "ZRVGE Server");
}

// A picture whose pixel (x, y) tells its place.
void paintPattern(RESOURCE& screen) {
  for (int y = 0; y < screen.height; ++y) {
    // y takes the low 12 bits and x the 12 above, so places do not collide for sizes up to 4096.
    // Pixel (5, 0) becomes 0xFF005000.
    for (int x = 0; x < screen.width; ++x) screen.longData[y * screen.width + x] = 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y);
  }
}

TEST_F(ServerTest, RenderStretchesTheScreenIntoTheClientArea) {
  QZSERVER& s = make("ZrvSrvRender");
  s.screen.width = 400;
  s.screen.height = 300;
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  paintPattern(s.screen);
  uint32_t* before = s.screen.longData;
  s.RENDER();
  // Windowed: the frame just shown stays in SCREEN.
  EXPECT_EQ(s.screen.longData, before);
  EXPECT_EQ(s.screen.longData[5], (5u << 12) | 0xFF000000u);
  int w = 0, h = 0;
  auto px = clientPixels(s.window, w, h);
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  // Each screen pixel fills a block of 2 x 2, unmixed: (401, 17) shows (200, 8), and the last
  // pixel (799, 599) shows (399, 299). The captured values carry no top byte.
  for (auto [cx, cy] : std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 3}, {799, 599}, {401, 17}}) {
    EXPECT_EQ(px[static_cast<size_t>(cy * w + cx)], (uint32_t(cx / 2) << 12) | uint32_t(cy / 2)) << cx << "," << cy;
  }
}

TEST_F(ServerTest, FullScreenKeepsTheAspectBetweenBlackBarsAndFlipsBuffers) {
  QZSERVER& s = make("ZrvSrvFull");
  s.fullScreen = true;
  s.screen.width = 400;
  s.screen.height = 200;
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  RECT r = rectOf(s.window);
  EXPECT_EQ(r.right - r.left, 1024);
  EXPECT_EQ(r.bottom - r.top, 768);
  // A 400 x 200 picture fills the width of 1024 and gets a height of 512, which leaves bars of
  // (768 - 512) / 2 = 128 above and below.
  RECT view = s.viewRect();
  EXPECT_EQ(view.left, 0);
  EXPECT_EQ(view.top, 128);
  EXPECT_EQ(view.right, 1024);
  EXPECT_EQ(view.bottom, 640);
  paintPattern(s.screen);
  // Kept to tell the two buffers apart: after one RENDER longData must point elsewhere, and after
  // the second back here.
  uint32_t* first = s.screen.longData;
  s.RENDER();
  EXPECT_NE(s.screen.longData, first) << "the next frame goes into the other buffer";
  int w = 0, h = 0;
  auto px = clientPixels(s.window, w, h);
  ASSERT_EQ(w, 1024);
  EXPECT_EQ(px[static_cast<size_t>(10 * w + 500)], 0u);
  EXPECT_EQ(px[static_cast<size_t>(700 * w + 500)], 0u);
  EXPECT_EQ(px[static_cast<size_t>(128 * w + 0)], 0u);
  // The last pixel of the view: 1023 * 400 / 1024 gives column 399, and (639 - 128) * 200 / 512
  // gives row 199.
  EXPECT_EQ(px[static_cast<size_t>(639 * w + 1023)], (399u << 12) | 199u);
  // The mouse maps back through the bars.
  input::mouseMove(512, 128 + 256);
  s.DOEVENTS();
  EXPECT_EQ(s.mouse.x, 200);
  EXPECT_EQ(s.mouse.y, 100);
  s.RENDER();
  EXPECT_EQ(s.screen.longData, first);
}

TEST_F(ServerTest, MessagesGoToTheBoxWithTheirCaptions) {
  struct Box {
    std::string text, caption;
    UINT type;
  };
  std::vector<Box> boxes;
  // Takes the place of the box: it records what would be shown and answers 7, which MESSAGE must
  // pass on. No window is needed, so SETUP is not called.
  setMessageBoxPresenter([&](const std::string& t, const std::string& c, gdi::UINT type) {
    boxes.push_back({t, c, type});
    return 7;
  });
  QZSERVER& s = make("ZrvSrvBox");
  EXPECT_EQ(s.MESSAGE("hello", 4, nullptr), 7);
  s.DEBUG("x", 5);
  s.DEBUG("only");
  s.DEBUG("Cap", "text");
  s.DEBUG(-12);
  // Removed before the checks, because the presenter refers to the local vector and a failing
  // ASSERT would leave the test with it still set.
  setMessageBoxPresenter(nullptr);
  ASSERT_EQ(boxes.size(), 5u);
  EXPECT_EQ(boxes[0].text, "hello");
  EXPECT_EQ(boxes[0].caption, "ZRVGE Server");
  EXPECT_EQ(boxes[0].type, 4u);
  EXPECT_EQ(boxes[1].text, "x: 5");
  EXPECT_EQ(boxes[1].caption, "Debug");
  EXPECT_EQ(boxes[1].type, 0u);
  EXPECT_EQ(boxes[2].text, "only");
  EXPECT_EQ(boxes[2].caption, "Debug");
  EXPECT_EQ(boxes[3].text, "text");
  EXPECT_EQ(boxes[3].caption, "Cap");
  EXPECT_EQ(boxes[4].text, "-12");
}

TEST_F(ServerTest, MessagesShowTheLayersBoxAndGiveItsAnswer) {
  // The real box of the forms layer, answered as a user would.
  QZSERVER& s = make("ZrvSrvRealBox");
  s.SETUP(0);
  ASSERT_NE(s.window, 0);
  forms::TestDriver d;
  // The answer is laid down beforehand, as MESSAGE does not return until the box has been
  // answered.
  d.answerMsgBox(forms::vbNo);
  EXPECT_EQ(s.MESSAGE("Save?", 4, nullptr), forms::vbNo);
  EXPECT_EQ(d.lastPrompt(), "Save?");
  d.answerMsgBox(forms::vbOK);
  s.DEBUG("x", 5);
  EXPECT_EQ(d.lastPrompt(), "x: 5");
  EXPECT_TRUE(d.finished()) << d.failures();
}

TEST(ServerConstruction, DefaultsAndTheGlobals) {
  QZSERVER s;
  EXPECT_EQ(s.windowWidth, 800);
  EXPECT_EQ(s.windowHeight, 600);
  EXPECT_EQ(s.windowStyle, static_cast<uint32_t>(WS_VISIBLE));
  EXPECT_STREQ(s.title.operator char*(), "ZRVGE Server");
  EXPECT_STREQ(s.className.operator char*(), "ZRVGE Server");
  EXPECT_EQ(s.screen.width, 800);
  EXPECT_EQ(s.screen.height, 600);
  // The size is known from construction, but there is no pixel buffer before SETUP.
  EXPECT_EQ(s.screen.longData, nullptr);
  EXPECT_FALSE(s.fullScreen || s.topMost || s.locked);
  EXPECT_TRUE(s.sizeable && s.minimizeBox && s.maximizeBox && s.systemMenu);
  EXPECT_EQ(&SERVER, &vServer);
  EXPECT_EQ(&SCREEN, &vServer.screen);
  // The handle belongs to no real window; CONNECT is expected to store it as given.
  s.CONNECT(0x12345);
  EXPECT_EQ(s.window, 0x12345);
}

// Ending the display ends the process: in child processes.
class ServerEnd : public ::testing::Test {
 protected:
  // In this style the child starts the test program afresh and runs up to the tested statement,
  // instead of going on from a fork of the current state. The parent's vServer therefore stays
  // without a window.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ServerEnd, QuitScrollLockCloseAndQuitMessageEndWithZero) {
  EXPECT_EXIT(
      {
        vServer.SETUP(0);
        vServer.QUIT();
      },
      ::testing::ExitedWithCode(0), "");
  // From here on, exit code 3 marks a process that outlived the action, so it cannot be mistaken
  // for the expected 0.
  EXPECT_EXIT(
      {
        vServer.SETUP(0);
        input::keyDown(VK_SCROLL);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        vServer.SETUP(0);
        SendMessageA(vServer.window, WM_CLOSE, 0, 0);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  // PostQuitMessage only puts the message in the queue; the process ends when DOEVENTS picks it
  // up.
  EXPECT_EXIT(
      {
        vServer.SETUP(0);
        PostQuitMessage(0);
        vServer.DOEVENTS();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  // Without a window QUIT still ends the process.
  EXPECT_EXIT(vServer.QUIT(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ServerEnd, FailedSetUpShowsTheStepAndEndsWithOne) {
  EXPECT_EXIT(
      {
        setMessageBoxPresenter([](const std::string& t, const std::string&, gdi::UINT) {
          // The child's variables are out of reach for the parent, so the text goes to stderr,
          // where EXPECT_EXIT looks for it. A screen width of 0 is what makes this step of SETUP
          // fail.
          if (t == "Back buffer creation failed") std::fputs("box: back buffer\n", stderr);
          return 1;
        });
        vServer.screen.width = 0;
        vServer.SETUP(0);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "box: back buffer");
}

}  // namespace
}  // namespace zrv::nerrix
