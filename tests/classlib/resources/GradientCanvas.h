// A white 32-bit memory context for the gradient tests: the pixels a fill painted, their bounding
// box, and a PNG of them for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/draw/Gdi.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"

namespace zrv::stavik::gradient_test {

// White has the same value in GDI's 0xBBGGRR order and in 0xRRGGBB, so it serves both as brush
// colour and for comparison with at().
inline constexpr int32_t kCanvasWhite = 0xFFFFFF;

struct GradientCanvas {
  GradientCanvas(int w, int h) : width(w), height(h) {
    gdi::BITMAPINFO bi;
    bi.bmiHeader.biWidth = w;
    // A negative height asks GDI for a top-down bitmap, with row 0 at the top as in at().
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = 32;
    int32_t bits = 0;
    bitmap = gdi::CreateDIBSection(0, &bi, gdi::DIB_RGB_COLORS, &bits);
    dc = gdi::CreateCompatibleDC(0);
    old = gdi::SelectObject(dc, bitmap);
    clear();
  }
  ~GradientCanvas() {
    // GDI does not delete a bitmap properly while a context has it selected, so the old object
    // goes back in first.
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
  // A copy would free the same handles a second time in its destructor.
  GradientCanvas(const GradientCanvas&) = delete;
  GradientCanvas& operator=(const GradientCanvas&) = delete;
  void clear() const {
    const gdi::RECT all{0, 0, width, height};
    const gdi::HBRUSH white = gdi::CreateSolidBrush(kCanvasWhite);
    gdi::FillRect(dc, &all, white);
    gdi::DeleteObject(white);
  }
  int32_t at(int x, int y) const { return static_cast<int32_t>(gdi::GetPixel(dc, x, y)); }
  // The painted (not white) pixels' bounding box and count.
  struct Painted {
    // The bounds start inverted so that the first painted pixel replaces all four. With nothing
    // painted they stay that way, so look at count before using them.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
  };
  // The bounds are inclusive: a box from left 3 to right 5 is 5 - 3 + 1 = 3 pixels wide.
  Painted painted() const {
    Painted p;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (at(x, y) != kCanvasWhite) {
          p.left = std::min(p.left, x);
          p.top = std::min(p.top, y);
          p.right = std::max(p.right, x);
          p.bottom = std::max(p.bottom, y);
          ++p.count;
        }
    return p;
  }
  void writePng(const std::string& name) const {
    const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
    std::filesystem::create_directories(dir);
    auto s = draw::Surface::create(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const gdi::COLORREF c = gdi::GetPixel(dc, x, y);
        // GDI keeps red in the low byte and the surface keeps it in the high one: 0x0000FF read
        // here is stored as 0xFF0000.
        s->row(y)[x] = static_cast<uint32_t>(gdi::GetRValue(c) << 16 | gdi::GetGValue(c) << 8 | gdi::GetBValue(c));
      }
    EXPECT_TRUE(draw::writePng(*s, (dir / name).string()));
  }
  int width, height;
  gdi::HDC dc = 0;
  gdi::HBITMAP bitmap = 0;
  gdi::HGDIOBJ old = 0;
};

}  // namespace zrv::stavik::gradient_test
