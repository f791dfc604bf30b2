// The picture controls' built-in pictures of the hidden resource form, drawn by the project when
// the form loads (as the window chrome's are), so they are the same on every machine.
//
// - pic_Splash (400 x 247): a deep blue band across the top with a lighter fade, where the
//   application's header picture sits (90, 2)-(395, 115); a pale body below with a thin rule; and
//   a bevelled well round (54, 62), where the splash centres the application's icon.
// - pic_Clock (133 x 134): a white round dial centred on (67, 65), radius 63, with a grey rim and
//   the numbers 12, 3, 6 and 9 in dark grey; magenta outside the dial, so only the round shape
//   shows where the clock uses the picture as its mask.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "controls/foundation/frm_ResourceControls.h"
#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

namespace {

constexpr uint32_t kPicturesMagenta = 0xFFFF00FFu;

uint32_t picturesArgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

draw::Image picturesCanvas(int32_t w, int32_t h, uint32_t fill) {
  draw::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  return image;
}

draw::Image splashBack() {
  draw::Image im = picturesCanvas(frm_ResourceControls::kSplashWidth, frm_ResourceControls::kSplashHeight, 0);
  for (int32_t y = 0; y < im.height; ++y) {
    for (int32_t x = 0; x < im.width; ++x) {
      if (y < 120) {
        // The header band: dark blue at the left, lighter to the right and towards its bottom.
        const double t = x / 399.0, u = y / 119.0;
        im.pixel(x, y) = picturesArgb(static_cast<int>(10 + 40 * t + 20 * u), static_cast<int>(40 + 70 * t + 30 * u),
                                      static_cast<int>(110 + 90 * t + 20 * u));
      } else if (y < 123) {
        im.pixel(x, y) = picturesArgb(230, 180, 40);  // a gold rule under the band
      } else {
        const double u = (y - 123) / 123.0;
        im.pixel(x, y) = picturesArgb(static_cast<int>(244 - 20 * u), static_cast<int>(246 - 18 * u),
                                      static_cast<int>(250 - 10 * u));
      }
    }
  }
  // The icon's well: 58 x 58 from (25, 33), bevelled, its inside a shade lighter than the band.
  for (int32_t y = 33; y < 91; ++y) {
    for (int32_t x = 25; x < 83; ++x) {
      const int32_t d = std::min(std::min(x - 25, y - 33), std::min(82 - x, 90 - y));
      if (d < 3) {
        const bool lit = (x - 25) + (y - 33) >= 57;  // sunk: the bottom right catches the light
        const int base = lit ? 200 - d * 20 : 30 + d * 10;
        im.pixel(x, y) = picturesArgb(base, base + 10, base + 30);
      } else {
        im.pixel(x, y) = picturesArgb(70, 100, 160);
      }
    }
  }
  return im;
}

// Digits of a 3 x 5 grid, row by row from the top, the high bit at the left.
constexpr std::pair<char, std::array<uint8_t, 5>> kDigits[] = {
    {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 7}}};

// Prints pText centred on (cx, cy) in the grid font, each cell pScale pixels square.
void printDigits(draw::Image& im, std::string_view text, int32_t cx, int32_t cy, int32_t scale, uint32_t color) {
  const auto n = static_cast<int32_t>(text.size());
  const int32_t w = n * 4 * scale - scale, h = 5 * scale;
  const int32_t left = cx - w / 2, top = cy - h / 2;
  for (int32_t i = 0; i < n; ++i) {
    const std::array<uint8_t, 5>* rows = nullptr;
    for (const auto& [c, r] : kDigits)
      if (c == text[static_cast<size_t>(i)]) rows = &r;
    if (rows == nullptr) continue;
    for (int32_t ry = 0; ry < 5; ++ry)
      for (int32_t rx = 0; rx < 3; ++rx) {
        if (((*rows)[static_cast<size_t>(ry)] >> (2 - rx) & 1) == 0) continue;
        for (int32_t py = 0; py < scale; ++py)
          for (int32_t px = 0; px < scale; ++px)
            im.pixel(left + i * 4 * scale + rx * scale + px, top + ry * scale + py) = color;
      }
  }
}

draw::Image clockDial() {
  draw::Image im = picturesCanvas(frm_ResourceControls::kClockWidth, frm_ResourceControls::kClockHeight,
                                  kPicturesMagenta);
  constexpr double cx = 67, cy = 65, outer = 63, rim = 57;
  for (int32_t y = 0; y < im.height; ++y) {
    for (int32_t x = 0; x < im.width; ++x) {
      const double r = std::hypot(x - cx, y - cy);
      if (r > outer) continue;
      if (r > rim) {
        // The rim: light grey, darker towards the outer edge and at the bottom right.
        const int shade = static_cast<int>(40 * (r - rim) / (outer - rim)) + ((x - cx) + (y - cy) > 0 ? 25 : 0);
        im.pixel(x, y) = picturesArgb(190 - shade, 190 - shade, 195 - shade);
      } else {
        im.pixel(x, y) = picturesArgb(255, 255, 255);
      }
    }
  }
  const uint32_t ink = picturesArgb(64, 64, 64);
  printDigits(im, "12", 67, 18, 2, ink);
  printDigits(im, "3", 114, 65, 2, ink);
  printDigits(im, "6", 67, 112, 2, ink);
  printDigits(im, "9", 20, 65, 2, ink);
  return im;
}

void putPicturesPicture(forms::PictureBox& box, draw::Image image) {
  box.setPicture(make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image))));
}

}  // namespace

void frm_ResourceControls::drawPictureControlsPictures() {
  putPicturesPicture(pic_Splash(), splashBack());
  putPicturesPicture(pic_Clock(), clockDial());
}

}  // namespace zrv::kavrin
