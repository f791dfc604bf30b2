// The caret: counted showing and hiding, its shapes inverted on the window's pixels, blinking on
// a stepped or real timer (none while hidden), painting under it, and its end with its window.
#include <chrono>
#include <vector>

#include "platform/draw/Gdi.h"
#include "platform/window/Caret.h"
#include "tests/window/WindowFixture.h"

namespace zrv::user {
namespace {

using testing::WindowTest;

// A frameless white window at the screen's origin, so window and client pixels coincide.
HWND whiteWindow() {
  HWND h = CreateWindowExA(0, "ZrvTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, 0, 0, 0, 0);
  UpdateWindow(h);
  return h;
}

uint32_t pixelAt(HWND h, int x, int y) {
  std::vector<uint32_t> pixels;
  int w = 0;
  int hh = 0;
  if (!captureWindow(h, pixels, w, hh) || x >= w || y >= hh) return 0xDEADBEEF;
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

TEST_F(WindowTest, CaretShowsOnlyWhenEveryHideIsMatchedAndInvertsItsShape) {
  HWND h = whiteWindow();
  ASSERT_EQ(pixelAt(h, 10, 10), 0xFFFFFFu);
  uint32_t green[16];
  for (uint32_t& p : green) p = 0x0000FF00u;
  const HBITMAP bitmap = gdi::CreateBitmap(4, 4, 1, 32, green);
  struct Case {
    const char* shape;
    HBITMAP bitmap;
    int width, height;
    uint32_t inverted;   // white under the caret becomes this
    int lastX, lastY;  // the caret's far corner, relative to its place
  };
  const Case cases[] = {
      {"solid", 0, 2, 8, 0x000000u, 1, 7},
      {"grey", 1, 3, 5, 0x7F7F7Fu, 2, 4},
      {"bitmap (its own size)", bitmap, 20, 20, 0xFF00FFu, 3, 3},
  };
  caret::setStepped(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    ASSERT_TRUE(CreateCaret(h, c.bitmap, c.width, c.height));
    EXPECT_TRUE(SetCaretPos(10, 10));
    EXPECT_FALSE(caret::drawn()) << "a caret is made hidden";
    EXPECT_TRUE(HideCaret(h));
    EXPECT_TRUE(ShowCaret(h));
    EXPECT_FALSE(caret::drawn()) << "one HideCaret is still unmatched";
    EXPECT_TRUE(ShowCaret(0));
    EXPECT_TRUE(caret::drawn());
    EXPECT_EQ(pixelAt(h, 10, 10), c.inverted);
    EXPECT_EQ(pixelAt(h, 10 + c.lastX, 10 + c.lastY), c.inverted);
    EXPECT_EQ(pixelAt(h, 11 + c.lastX, 10), 0xFFFFFFu) << "nothing right of the caret";
    EXPECT_EQ(pixelAt(h, 10, 11 + c.lastY), 0xFFFFFFu) << "nothing below the caret";
    // Moving takes it off the old place.
    EXPECT_TRUE(SetCaretPos(30, 20));
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(pixelAt(h, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(pixelAt(h, 30, 20), c.inverted);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(pixelAt(h, 30, 20), 0xFFFFFFu) << "destroying erases it";
  }
  EXPECT_FALSE(DestroyCaret()) << "no caret left";
  EXPECT_FALSE(ShowCaret(h));
  gdi::DeleteObject(bitmap);
}

TEST_F(WindowTest, CaretBlinksOnSteppedTicksAndPaintingUnderItKeepsItWhole) {
  HWND h = whiteWindow();
  caret::setStepped(true);
  ASSERT_TRUE(CreateCaret(h, 0, 1, 10));
  SetCaretPos(5, 5);
  ShowCaret(h);
  EXPECT_FALSE(caret::blinking()) << "stepped: no timer";
  const uint32_t seen[] = {0x000000u, 0xFFFFFFu, 0x000000u, 0xFFFFFFu};
  for (uint32_t want : seen) {
    EXPECT_EQ(pixelAt(h, 5, 5), want);
    caret::step();
  }
  // On again, then the window repaints its whole client area: the caret is on it once, not
  // inverted twice.
  ASSERT_TRUE(caret::drawn());
  InvalidateRect(h, nullptr, 1);
  UpdateWindow(h);
  EXPECT_EQ(pixelAt(h, 5, 5), 0x000000u);
  caret::step();
  EXPECT_EQ(pixelAt(h, 5, 5), 0xFFFFFFu);

  // A hidden caret does not blink; SetCaretBlinkTime(INFINITE) keeps it on.
  HideCaret(h);
  caret::step();
  EXPECT_FALSE(caret::drawn());
  ShowCaret(h);
  EXPECT_TRUE(caret::drawn()) << "showing starts with the on phase";
  EXPECT_TRUE(SetCaretBlinkTime(INFINITE));
  caret::step();
  EXPECT_TRUE(caret::drawn());
  EXPECT_FALSE(SetCaretBlinkTime(0));
  EXPECT_EQ(GetCaretBlinkTime(), INFINITE);
}

TEST_F(WindowTest, CaretTimerRunsOnlyWhileTheCaretShows) {
  HWND h = whiteWindow();
  ASSERT_TRUE(SetCaretBlinkTime(20));
  EXPECT_EQ(GetCaretBlinkTime(), 20u);
  ASSERT_TRUE(CreateCaret(h, 0, 2, 10));
  EXPECT_FALSE(caret::blinking()) << "made hidden: no timer";
  ShowCaret(h);
  EXPECT_TRUE(caret::blinking());
  // The loop's timer turns it off and on again.
  int changes = 0;
  bool last = caret::drawn();
  const bool turned = EventLoop::current().waitUntilTrue(
      [&] {
        if (caret::drawn() != last) {
          last = caret::drawn();
          ++changes;
        }
        return changes >= 3;
      },
      EventLoop::Clock::now() + std::chrono::seconds(5));
  EXPECT_TRUE(turned);
  HideCaret(h);
  EXPECT_FALSE(caret::blinking()) << "hidden: the timer is gone";
  EXPECT_FALSE(caret::drawn());
  ShowCaret(h);
  EXPECT_TRUE(caret::blinking());

  // The caret goes with its window; a window of another class takes a new one.
  DestroyWindow(h);
  EXPECT_EQ(caret::owner(), 0);
  EXPECT_FALSE(caret::blinking());
  EXPECT_FALSE(CreateCaret(h, 0, 1, 1)) << "a destroyed window";
  HWND other = whiteWindow();
  HWND second = whiteWindow();
  ASSERT_TRUE(CreateCaret(other, 0, 1, 5));
  EXPECT_FALSE(ShowCaret(second)) << "not the owner";
  EXPECT_FALSE(HideCaret(second));
  ASSERT_TRUE(CreateCaret(second, 0, 1, 5));
  EXPECT_EQ(caret::owner(), second) << "one caret per thread: the new one replaces it";
}

}  // namespace
}  // namespace zrv::user
