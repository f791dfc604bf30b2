// Layered windows composed by the screen: constant alpha, colour key and per-pixel alpha, exact
// pixels, hit testing through what does not show, and a screenshot of one over another.
#include <cstdlib>
#include <filesystem>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Surface.h"
#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

using Layered = WindowTest;

constexpr uint32_t kRed = 0xFF0000u, kBlue = 0x0000FFu, kGreen = 0x00FF00u;

// The blend rule of a constant alpha, per channel.
uint32_t mixed(uint32_t src, uint32_t dst, uint32_t a) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

uint32_t desktopColour() {
  DWORD c = GetSysColor(COLOR_DESKTOP);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A popup window whose class fills it with one colour (0x00RRGGBB).
HWND filled(const char* cls, uint32_t rgb, int x, int y, int w, int h, DWORD ex = 0) {
  WNDCLASSA wc{};
  wc.lpszClassName = cls;
  wc.hbrBackground = gdi::CreateSolidBrush(gdi::RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  RegisterClassA(&wc);
  return CreateWindowExA(ex, cls, "", WS_POPUP | WS_VISIBLE, x, y, w, h, 0, 0, 0, 0);
}

struct ScreenShot {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ScreenShot() { EXPECT_TRUE(captureScreen(px, w, h)); }
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

TEST_F(Layered, ConstantAlphaAndColourKeyComposeOverWhatLiesBelow) {
  HWND back = filled("ZrvLayerBack", kBlue, 100, 100, 200, 200);
  HWND front = filled("ZrvLayerFront", kRed, 200, 200, 200, 200, WS_EX_LAYERED);
  ASSERT_TRUE(back && front);
  EXPECT_FALSE(SetLayeredWindowAttributes(back, 0, 128, LWA_ALPHA)) << "not a layered window";
  ASSERT_TRUE(SetLayeredWindowAttributes(front, 0, 128, LWA_ALPHA));
  pump();
  {
    ScreenShot s;
    EXPECT_EQ(s.at(250, 250), mixed(kRed, kBlue, 128));
    EXPECT_EQ(s.at(250, 250), 0x80007Fu) << "red at 128 over blue";
    EXPECT_EQ(s.at(350, 350), mixed(kRed, desktopColour(), 128));
    EXPECT_EQ(s.at(150, 150), kBlue);
  }
  gdi::COLORREF key = 1;
  uint8_t alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(front, &key, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, LWA_ALPHA);
  EXPECT_EQ(WindowFromPoint(POINT{250, 250}), front);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
  EXPECT_FALSE(UpdateLayeredWindow(front, 0, nullptr, nullptr, 0, nullptr, 0, &blend, ULW_ALPHA))
      << "attributes were set";

  // A colour key: the front window's red is cut out, except a green square drawn on it.
  ASSERT_TRUE(SetLayeredWindowAttributes(front, gdi::RGB(255, 0, 0), 0, LWA_COLORKEY));
  HDC dc = GetDC(front);
  gdi::HBRUSH green = gdi::CreateSolidBrush(gdi::RGB(0, 255, 0));
  gdi::RECT box{40, 40, 60, 60};
  gdi::FillRect(dc, &box, green);
  gdi::DeleteObject(green);
  ReleaseDC(front, dc);
  pump();
  {
    ScreenShot s;
    EXPECT_EQ(s.at(220, 220), kBlue) << "the key colour lets the window below show";
    EXPECT_EQ(s.at(350, 350), desktopColour());
    EXPECT_EQ(s.at(250, 250), kGreen);
  }
  EXPECT_EQ(WindowFromPoint(POINT{220, 220}), back) << "the mouse goes through the key colour";
  EXPECT_EQ(WindowFromPoint(POINT{250, 250}), front);

  // No longer layered: the window covers what lies below again.
  SetWindowLongA(front, GWL_EXSTYLE, 0);
  pump();
  EXPECT_EQ(ScreenShot().at(220, 220), kRed);
  EXPECT_EQ(WindowFromPoint(POINT{220, 220}), front);
}

TEST_F(Layered, PerPixelAlphaComesFromTheBitmapAndMovesTheWindow) {
  HWND back = filled("ZrvLayerBack2", kBlue, 100, 100, 300, 300);
  WNDCLASSA wc{};
  wc.lpszClassName = "ZrvLayerBitmap";
  RegisterClassA(&wc);
  HWND layer = CreateWindowExA(WS_EX_LAYERED, "ZrvLayerBitmap", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, 0);
  ASSERT_TRUE(back && layer);
  // Four columns of 10 pixels: opaque red, red at alpha 128 (premultiplied), nothing, opaque green.
  auto pixels = draw::Surface::create(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = x < 10 ? 0xFFFF0000u : x < 20 ? 0x80800000u : x < 30 ? 0u : 0xFF00FF00u;
      pixels->setPixel(x, y, p);
    }
  HDC mem = gdi::CreateCompatibleDC(0);
  gdi::HBITMAP bmp = draw::createBitmapFromSurface(pixels);
  gdi::HGDIOBJ old = gdi::SelectObject(mem, bmp);
  const POINT at{150, 150};
  const SIZE size{40, 20};
  const POINT from{0, 0};
  struct Case {
    uint8_t constant;
    uint32_t opaque, half;
  } cases[] = {
      {255, kRed, 0x80 << 16 | ((0xFF * 127 + 127) / 255)},                  // 128 + blue * 127 / 255
      {128, mixed(kRed, kBlue, 128), ((0x80 * 128 + 127) / 255) << 16 | 191},  // alpha 64: blue * 191 / 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constant);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, c.constant, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(layer, 0, &at, &size, mem, &from, 0, &blend, ULW_ALPHA));
    pump();
    RECT r{};
    GetWindowRect(layer, &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.right - r.left, 40);
    ScreenShot s;
    EXPECT_EQ(s.at(155, 160), c.opaque);
    EXPECT_EQ(s.at(165, 160), c.half);
    EXPECT_EQ(s.at(175, 160), kBlue) << "alpha 0 shows what lies below";
  }
  EXPECT_EQ(WindowFromPoint(POINT{175, 160}), back) << "and the mouse goes through";
  EXPECT_EQ(WindowFromPoint(POINT{155, 160}), layer);
  // Moving without a new bitmap keeps the pixels; what was under the old place shows again.
  const POINT next{250, 250};
  BLENDFUNCTION full{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(layer, 0, &next, nullptr, 0, nullptr, 0, &full, ULW_ALPHA));
  pump();
  ScreenShot s;
  EXPECT_EQ(s.at(155, 160), kBlue);
  EXPECT_EQ(s.at(255, 260), kRed);
  EXPECT_EQ(s.at(285, 260), kGreen);

  // Screenshot for a person to look at: a layered window over another.
  std::filesystem::path out = std::filesystem::temp_directory_path() / "zrv-window-layered.png";
  if (const char* dir = std::getenv("ZRV_SCREENSHOT_DIR")) out = std::filesystem::path(dir) / "zrv-window-layered.png";
  HWND glass = filled("ZrvLayerGlass", kRed, 200, 120, 150, 100, WS_EX_LAYERED);
  SetLayeredWindowAttributes(glass, 0, 128, LWA_ALPHA);
  pump();
  EXPECT_TRUE(saveScreenPng(out.string()));
  EXPECT_GT(std::filesystem::file_size(out), 100u);
  EXPECT_EQ(ScreenShot().at(210, 130), 0x80007Fu);

  gdi::SelectObject(mem, old);
  gdi::DeleteDC(mem);
  gdi::DeleteObject(bmp);
}

}  // namespace
}  // namespace zrv::user::testing
