// The window chrome's built-in pictures of the hidden resource form, drawn by the project when the
// form loads: nothing is read from files, so the pictures are the same on every machine.
//
// - pic_HeaderBack (652 x 75): dark blue with a grid of slightly lighter fields, fading lighter
//   towards the right, so a header's text stays readable at the left.
// - pic_IconBorder (58 x 58): a bevelled light frame three pixels wide with a thin dark inner line,
//   magenta inside so the header's background shows through round the icon.
// - pic_Talvor and pic_Quardine (73 x 73): two round emblems on magenta, a blue disc with a white
//   "T" bar and a gold diamond with a dark square in its centre.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "controls/foundation/frm_ResourceControls.h"
#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

namespace {

constexpr uint32_t kChromeMagenta = 0xFFFF00FFu;

uint32_t chromeArgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

draw::Image chromeCanvas(int32_t w, int32_t h, uint32_t fill) {
  draw::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  return image;
}

draw::Image headerBack() {
  draw::Image im = chromeCanvas(652, 75, 0);
  for (int32_t y = 0; y < im.height; ++y) {
    for (int32_t x = 0; x < im.width; ++x) {
      const double t = x / 651.0;
      int r = static_cast<int>(0 + 30 * t), g = static_cast<int>(36 + 60 * t), b = static_cast<int>(110 + 70 * t);
      // Fields of 24 x 18 pixels with one-pixel seams; every other field a shade lighter.
      const bool seam = x % 24 == 0 || y % 18 == 0;
      const bool light = ((x / 24) + (y / 18)) % 2 == 0;
      if (seam) {
        r -= 12, g -= 18, b -= 25;
      } else if (light) {
        r += 8, g += 12, b += 14;
      }
      im.pixel(x, y) = chromeArgb(r, g, b);
    }
  }
  return im;
}

draw::Image iconBorder() {
  draw::Image im = chromeCanvas(58, 58, kChromeMagenta);
  for (int32_t y = 0; y < 58; ++y) {
    for (int32_t x = 0; x < 58; ++x) {
      const int32_t d = std::min(std::min(x, y), std::min(57 - x, 57 - y));
      if (d > 3) continue;
      if (d == 3) {
        im.pixel(x, y) = chromeArgb(40, 50, 70);
      } else {
        // Lit from the top left: those edges lighter than the bottom and right ones.
        const bool lit = x + y < 57;
        const int base = lit ? 235 - d * 15 : 150 - d * 15;
        im.pixel(x, y) = chromeArgb(base, base + 5, base + 15);
      }
    }
  }
  return im;
}

draw::Image talvor() {
  draw::Image im = chromeCanvas(73, 73, kChromeMagenta);
  const double c = 36;
  for (int32_t y = 0; y < 73; ++y) {
    for (int32_t x = 0; x < 73; ++x) {
      const double r = std::hypot(x - c, y - c);
      if (r > 34) continue;
      if (r > 31) {
        im.pixel(x, y) = chromeArgb(230, 235, 245);
        continue;
      }
      const int shade = static_cast<int>(60 * (1 - r / 31));
      im.pixel(x, y) = chromeArgb(10 + shade / 2, 60 + shade, 160 + shade);
      const bool bar = y >= 18 && y <= 25 && x >= 17 && x <= 55;
      const bool stem = x >= 32 && x <= 40 && y >= 18 && y <= 56;
      if (bar || stem) im.pixel(x, y) = chromeArgb(255, 255, 255);
    }
  }
  return im;
}

draw::Image quardine() {
  draw::Image im = chromeCanvas(73, 73, kChromeMagenta);
  for (int32_t y = 0; y < 73; ++y) {
    for (int32_t x = 0; x < 73; ++x) {
      const int32_t d = std::abs(x - 36) + std::abs(y - 36);
      if (d > 35) continue;
      if (d > 32) {
        im.pixel(x, y) = chromeArgb(120, 80, 0);
      } else if (std::abs(x - 36) <= 9 && std::abs(y - 36) <= 9) {
        im.pixel(x, y) = chromeArgb(60, 40, 20);
      } else {
        const int shade = 40 * (32 - d) / 32;
        im.pixel(x, y) = chromeArgb(215 + shade, 165 + shade, 20 + shade);
      }
    }
  }
  return im;
}

void putPicture(forms::PictureBox& box, draw::Image image) {
  box.setPicture(make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image))));
}

}  // namespace

void frm_ResourceControls::drawChromePictures() {
  putPicture(pic_HeaderBack(), headerBack());
  putPicture(pic_IconBorder(), iconBorder());
  putPicture(pic_Talvor(), talvor());
  putPicture(pic_Quardine(), quardine());
}

}  // namespace zrv::kavrin
