// A small canvas for pixel tests: a memory DC on a top-down 32-bit DIB section, and the canvas
// read back as rows of characters ('.' for the background colour, '#' for black, '?' for
// anything else unless a legend names it) so expected pictures can be written as text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"

namespace zrv::gdi::testing {

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background = RGB(255, 255, 255)) : width_(width), height_(height) {
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits_);
    dc_ = CreateCompatibleDC(0);
    old_ = SelectObject(dc_, bitmap_);
    clear(background);
    legend_[background] = '.';
    legend_[RGB(0, 0, 0)] = '#';
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int32_t bits() const { return bits_; }
  draw::Surface& surface() const { return *draw::bitmapFrom(bitmap_)->surface; }

  void clear(COLORREF c) { surface().fill(draw::pixelFromColor(c)); }
  COLORREF at(int x, int y) const { return draw::colorFromPixel(surface().pixel(x, y) & 0xFFFFFF); }
  void set(int x, int y, COLORREF c) { surface().setPixel(x, y, draw::pixelFromColor(c)); }
  // Characters for colours in picture().
  void name(COLORREF c, char ch) { legend_[c] = ch; }

  std::vector<std::string> picture() const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string row;
      for (int x = 0; x < width_; ++x) {
        auto it = legend_.find(at(x, y));
        row += it == legend_.end() ? '?' : it->second;
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  int width_, height_;
  HBITMAP bitmap_ = 0;
  int32_t bits_ = 0;
  HDC dc_ = 0;
  HGDIOBJ old_ = 0;
  std::map<COLORREF, char> legend_;
};

// Selects an object for the length of a scope and deletes it afterwards.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ obj) : dc_(dc), obj_(obj), old_(SelectObject(dc, obj)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(obj_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ obj_;
  HGDIOBJ old_;
};

}  // namespace zrv::gdi::testing
