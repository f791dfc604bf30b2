// What the picture controls' tests share: the window chrome's form builder and pixel reader, a
// solid picture of any size, and a style file's path in a folder of the test's own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "classlib/core/Interfaces.h"
#include "platform/draw/Image.h"
#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"
#include "tests/controls/ChromeFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {

class PictureTest : public ChromeTest {
 protected:
  // A w x h bitmap in one colour (0xAARRGGBB), optionally with a one-pixel frame of another.
  static Ref<draw::StdPicture> solidPicture(int w, int h, uint32_t argb, uint32_t frame = 0) {
    draw::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w * h), argb);
    if (frame != 0)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (x == 0 || y == 0 || x == w - 1 || y == h - 1) image.pixel(x, y) = frame;
    return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
  }
  // The library queue's call, through the interface it uses.
  static Variant callback(stavik::tmp_Callback& c, const std::string& topic) {
    return c.CALLBACK(nullptr, topic, Variant(0), Variant(0), nullptr);
  }
  std::string styleFile(const std::string& name) const { return (tmp_.path() / name).string(); }
  // The width and height of a control's persistent image (pixels), 0 without one.
  static std::pair<int, int> imageSize(forms::UserControl& c) {
    const draw::Surface* image = c.drawSurface().imagePixels();
    if (image == nullptr) return {0, 0};
    return {image->width(), image->height()};
  }

  zrv::test::TempFolder tmp_;
};

}  // namespace zrv::kavrin::test
