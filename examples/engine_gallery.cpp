// Writes pictures of everything the graphics engine draws into its images, for a person to look
// at: every shape in the common draw modes, gradients at several angles, stamps turned and
// smoothed, a textured quadrilateral and every filter on one photo-like picture.
//
//   engine_gallery <folder>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/Resource.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"

using zrv::nerrix::RESOURCE;

namespace {

// Builds five picture sheets in memory and writes each as a PNG into the folder named on the
// command line. Shapes and filters are drawn on small panels first and pasted into a grid, while
// gradients, stamps and textures go straight onto their sheet. The test photo is computed, so no
// input file is needed: red follows a sine across x between 28 and 228, green rises down the rows
// and blue alternates in 16-pixel squares. Each save result feeds the exit code.
RESOURCE photo(int32_t w, int32_t h) {
  RESOURCE img(w, h, "photo");
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto r = static_cast<uint32_t>(128 + 100 * std::sin(x / 9.0));
      const auto g = static_cast<uint32_t>(255 * y / h);
      const auto b = static_cast<uint32_t>((x / 16 + y / 16) % 2 ? 200 : 40);
      img.longData[y * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  return img;
}

bool save(const RESOURCE& img, const std::string& folder, const char* name) {
  // The stride is in bytes, four per pixel. A null surface ends the test below before it is
  // dereferenced and counts as a failed write.
  auto surface = zrv::draw::Surface::wrap(img.longData, img.width, img.height, img.width * 4, false);
  const std::string path = folder + "/" + name;
  const bool ok = surface && zrv::draw::writePng(*surface, path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
  return ok;
}

// Pastes a panel into the sheet at (x, y).
void paste(RESOURCE& sheet, const RESOURCE& panel, int32_t x, int32_t y) { sheet.CLIP(x, y, panel, 0, 0, 0, 0); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: engine_gallery <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  constexpr uint32_t ink = 0x80FF4020;  // half-covering orange, so the alpha modes show
  // One row per mode. The count 6 is repeated in the sheet height and the row loop, and the file
  // name lists the values, so they have to change together.
  const int32_t modes[] = {0, 1, 2, 4, 8, 64};
  using Draw = std::function<void(RESOURCE&, int32_t mode)>;
  // LINEAA takes no mode here: row 0 passes 96 and the other five rows pass 160, so those five
  // repeat the same call. POLYCLIP's corners reach outside the 64-pixel cell, which leaves the
  // limits 10 to 53 something to cut.
  const std::vector<Draw> shapes = {
      [](RESOURCE& r, int32_t m) { r.LINE(4, 4, 59, 40, ink, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.LINEAA(4, 4, 59, 40, ink, m == 0 ? 96 : 160); },
      [](RESOURCE& r, int32_t m) { r.BOX(8, 8, 55, 55, ink, false, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.BOX(8, 8, 55, 55, ink, true, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.BORDERDOTTED(8, 8, 55, 55, ink, 0xFF2040FF, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.CIRCLE(32, 32, 26, ink, false, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.CIRCLE(32, 32, 26, ink, true, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.POLY(32, 4, 60, 58, 4, 50, ink, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.POLY4(6, 10, 56, 4, 10, 58, 58, 52, ink, m, 0, 128); },
      [](RESOURCE& r, int32_t m) { r.POLYCLIP(32, -20, 80, 58, -10, 50, ink, 10, 10, 53, 53, m, 0, 128); },
  };
  // Each 64-pixel cell sits in a 68-pixel slot with a 2-pixel margin: ten shapes give 680 by 408,
  // and column 9 starts at 9 * 68 + 2 = 614.
  RESOURCE sheet(static_cast<int32_t>(shapes.size()) * 68, 6 * 68, "sheet");
  sheet.FILL(0xFF202020, 0, 0, 0);
  for (size_t row = 0; row < 6; ++row)
    for (size_t col = 0; col < shapes.size(); ++col) {
      // A new cell per shape and mode gives every blend the same gradient beneath it.
      RESOURCE cell(64, 64, "cell");
      cell.GRADIENTX(0, 0, 63, 63, 0xFF60C060, 0xFF3030A0, 0, 0, 0);
      shapes[col](cell, modes[row]);
      paste(sheet, cell, static_cast<int32_t>(col) * 68 + 2, static_cast<int32_t>(row) * 68 + 2);
    }
  // The save call stands left of && so that it still runs after an earlier sheet has failed.
  ok = save(sheet, folder, "shapes-modes-0-1-2-4-8-64.png") && ok;

  RESOURCE gradients(4 * 132, 100, "gradients");
  const double angles[] = {0, 0.5, 45, 200};
  for (int i = 0; i < 4; ++i)
    gradients.GRADIENT(i * 132 + 2, 2, i * 132 + 129, 97, angles[i], 0xFFFF2000, 0xFF0040FF, 0, 0, 0);
  ok = save(gradients, folder, "gradients-0-0.5-45-200.png") && ok;

  const RESOURCE source = photo(48, 32);
  RESOURCE stamps(8 * 72, 2 * 72, "stamps");
  stamps.FILL(0xFF202020, 0, 0, 0);
  for (int i = 0; i < 8; ++i)
    for (int aa = 0; aa < 2; ++aa)
      stamps.STAMP(i * 72 + 36, aa * 72 + 36, i * 3.14159265 / 4 + 0.2, 1.2, source, 0, 0, 0, aa != 0);
  ok = save(stamps, folder, "stamps-8-angles-plain-and-smooth.png") && ok;

  const RESOURCE tile = photo(64, 64);
  RESOURCE textured(3 * 140, 140, "texture");
  textured.FILL(0xFF202020, 0, 0, 0);
  const int32_t offsets[3][2] = {{0, 0}, {16, 0}, {-16, -16}};
  for (int i = 0; i < 3; ++i) {
    const int32_t x = i * 140;
    // The corners go left to right along the top, then left to right along the bottom, not around
    // the outline.
    textured.TEXTURE(tile, x + 20, 10, x + 125, 25, x + 5, 120, x + 110, 132, offsets[i][0], offsets[i][1], 0, 0, 0);
  }
  ok = save(textured, folder, "texture-offsets-0-16x-16xy.png") && ok;

  const RESOURCE base = photo(96, 64);
  const int32_t blur[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // These weights sum to 0, so evenly coloured areas cancel out; the blur weights sum to 9, the
  // last argument of their call.
  const int32_t edges[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
  // The empty first entry leaves the photo unchanged for comparison. Sixteen entries fill the 4 by
  // 4 sheet exactly; another would land below its edge.
  const std::vector<std::function<void(RESOURCE&)>> filters = {
      [](RESOURCE&) {},
      [](RESOURCE& r) { r.RECOLOR(0x00FF8000); },
      [](RESOURCE& r) { r.CHANGEHSV(1, 120, 1, 0, 1, 0, 0, 0, 0); },
      [](RESOURCE& r) { r.GAMMA(2.2, 0, 0, 0); },
      [](RESOURCE& r) { r.CONTRAST(60, 0, 0, 0); },
      [](RESOURCE& r) { r.BRIGHTNESS(-30, 0, 0, 0); },
      [](RESOURCE& r) { r.INTENSITY(150, 0, 0, 0); },
      [](RESOURCE& r) { r.INVERT(0, 0, 0); },
      [](RESOURCE& r) { r.STEPS(4, 0, 0, 0); },
      [](RESOURCE& r) { r.CHANNELSWAP(1, 3); },
      [&](RESOURCE& r) { r.EFFECT(blur, 3, 3, 9); },
      [&](RESOURCE& r) { r.EFFECT(edges, 3, 3, 1); },
      [](RESOURCE& r) { r.TRANSLATE(0, 2, 0, 1, -64, 1, 1); },
      [](RESOURCE& r) { r.MOSAIC(8, 8); },
      [&](RESOURCE& r) {
        RESOURCE mirrored;
        mirrored.FLIPX(base);
        r.ADDIMAGE(0, 1, mirrored, 0, 1, 2);
      },
      [](RESOURCE& r) {
        RESOURCE mask(96, 64, "mask");
        mask.CIRCLE(48, 32, 24, 0xFF000000, true, 0, 0, 0);
        r.MASK(mask, 4, 0, 0xFFFFFFFF, 0xFF000000, 0, 0, 0);
      },
  };
  RESOURCE filtered(4 * 100, 4 * 68, "filters");
  filtered.FILL(0xFF202020, 0, 0, 0);
  for (size_t i = 0; i < filters.size(); ++i) {
    // Filters change their panel in place, so each gets its own copy of the photo.
    RESOURCE panel(base, "panel");
    filters[i](panel);
    // Entry 6, for example, goes to column 2, row 1, at (202, 70).
    paste(filtered, panel, static_cast<int32_t>(i % 4) * 100 + 2, static_cast<int32_t>(i / 4) * 68 + 2);
  }
  ok = save(filtered, folder, "filters-on-a-photo.png") && ok;
  return ok ? 0 : 1;
}
