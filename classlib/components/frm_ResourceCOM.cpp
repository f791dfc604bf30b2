/*
 * Draws the default splash picture and the default icons pixel by pixel and keeps them in a form
 * that each thread has for itself. Form_Load fills the form's picture and image list, and
 * splashPicture and defaultIcon read from these, so the form must be loaded before either is
 * called; current is the way to get it.
 */
#include "classlib/components/frm_ResourceCOM.h"

#include <algorithm>
#include <cstdint>

#include "classlib/Library.h"
#include "classlib/core/ThreadForm.h"

namespace zrv::stavik {

namespace {

constexpr const char* kComResourceDesign = R"(ZRVFORM 1
Begin Form frm_ResourceCOM
  Caption = "frm_ResourceCOM"
  ScaleMode = 3
  Visible = False
  ShowInTaskbar = False
  Begin MSComctlLib.ImageList img_Icons
    ImageWidth = 32
    ImageHeight = 32
  End
End
)";

// Parts are not masked, so each must be 0 to 255 or it spills into its neighbour. (0, 50, 150)
// gives 0xFF003296.
constexpr uint32_t comArgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Deep blue fading to black downwards, with a lighter band and thin rising lines.
draw::Image comSplashImage() {
  draw::Image img;
  img.width = 500;
  img.height = 300;
  img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
  for (int32_t y = 0; y < img.height; ++y) {
    for (int32_t x = 0; x < img.width; ++x) {
      // Falls from 255 in the top row to 96 in the last (299 * 160 / 300 is 159), so the base blue
      // goes from 150 down to 56.
      const uint32_t fade = static_cast<uint32_t>(255 - y * 160 / img.height);
      uint32_t r = 0, g = 50 * fade / 255, b = 150 * fade / 255;
      if (y > 95 && y < 180) {
        r += 10;
        g += 25;
        b += 40;
      }
      // Each row down moves the matching x two to the left, so the lines rise to the right, 61
      // pixels apart within a row.
      if ((x + 2 * y) % 61 == 0) {
        g = std::min<uint32_t>(255, g + 40);
        b = std::min<uint32_t>(255, b + 60);
      }
      img.pixel(x, y) = comArgb(r, g, b);
    }
  }
  return img;
}

// A 32 x 32 icon image with a transparent background.
draw::Image comIconCanvas() {
  draw::Image img;
  img.width = 32;
  img.height = 32;
  img.pixels.assign(32 * 32, 0);
  img.transparency = draw::Transparency::Alpha;
  return img;
}

// Both corners belong to the rectangle. Nothing is clipped, so the coordinates must lie within the
// image.
void comFill(draw::Image& img, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) img.pixel(x, y) = colour;
}

draw::Image comDocumentIcon() {
  draw::Image img = comIconCanvas();
  comFill(img, 6, 2, 25, 29, comArgb(40, 40, 40));
  comFill(img, 7, 3, 24, 28, comArgb(255, 255, 255));
  for (int y = 8; y <= 24; y += 4) comFill(img, 10, y, 21, y, comArgb(90, 110, 160));
  return img;
}

// A box seen from above-front: top, front and side faces.
draw::Image comComponentIcon() {
  draw::Image img = comIconCanvas();
  // Each row down shifts one to the left: row 4 covers columns 12 to 30, row 11 columns 5 to 23.
  // The side face below starts its column 23 + i at row 12 - i, directly under this face.
  for (int i = 0; i < 8; ++i) comFill(img, 4 + 8 - i, 4 + i, 22 + 8 - i, 4 + i, comArgb(120, 170, 240));
  comFill(img, 4, 12, 22, 28, comArgb(0, 50, 150));
  for (int i = 0; i < 8; ++i) comFill(img, 23 + i, 12 - i, 23 + i, 28 - i, comArgb(0, 30, 100));
  comFill(img, 8, 17, 18, 19, comArgb(255, 210, 60));
  return img;
}

}  // namespace

ZRV_CLASS(frm_ResourceCOM, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
}

frm_ResourceCOM::frm_ResourceCOM() : Form(kComResourceDesign) {}

void frm_ResourceCOM::Form_Load() {
  setPicture(make<draw::StdPicture>(draw::Picture::fromBitmap(comSplashImage())));
  forms::ImageList& icons = img_Icons();
  // Images still there from an earlier load are not added twice. The order counts, as defaultIcon
  // takes image 2 by its index.
  if (icons.count() == 0) {
    icons.add(Variant::missing(), Variant("document"), make<draw::StdPicture>(draw::Picture::fromIcon({comDocumentIcon()})));
    icons.add(Variant::missing(), Variant("component"),
              make<draw::StdPicture>(draw::Picture::fromIcon({comComponentIcon()})));
  }
}

Ref<frm_ResourceCOM> frm_ResourceCOM::current() {
  return threadForm<frm_ResourceCOM>();
}

Ref<draw::StdPicture> frm_ResourceCOM::splashPicture() {
  auto own = std::dynamic_pointer_cast<draw::StdPicture>(Picture());
  // If the form holds no StdPicture, the caller gets an empty picture object instead of null.
  return make<draw::StdPicture>(own ? own->picture() : draw::Picture());
}

Ref<draw::StdPicture> frm_ResourceCOM::defaultIcon() {
  return std::dynamic_pointer_cast<draw::StdPicture>(img_Icons().image(Variant(2))->ExtractIcon());
}

}  // namespace zrv::stavik
