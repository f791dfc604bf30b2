/*
 * Paints the program's icons pixel by pixel and keeps them in three image lists, one for each
 * size, where they are found by key. Loading the form fills the lists; until then they are empty.
 * For each key a sign and a colour are chosen, and the sign is computed from proportions of the
 * icon size, so one routine serves 16, 20 and 32 pixels. Keys with the same sign and colour get
 * the same picture.
 */
#include "update/frm_ResourceIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "classlib/core/ThreadForm.h"
#include "platform/draw/Image.h"
#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"

namespace zrv::pellor {

namespace {

constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_ResourceIcons
  Caption = "frm_ResourceIcons"
  Visible = False
  ShowInTaskbar = False
  Begin MSComctlLib.ImageList img_Icons16
    ImageWidth = 16
    ImageHeight = 16
  End
  Begin MSComctlLib.ImageList img_Icons20
    ImageWidth = 20
    ImageHeight = 20
  End
  Begin MSComctlLib.ImageList img_Icons32
    ImageWidth = 32
    ImageHeight = 32
  End
End
)";

// The array sizes are written out, so they have to be kept equal to the number of keys: a size
// that is too large compiles and leaves empty keys at the end.
constexpr std::array<std::string_view, 6> kKeys16{"stop", "folder", "no", "yes", "abort", "lt"};
constexpr std::array<std::string_view, 30> kKeys20{
    "abort", "folder", "about", "attention", "copyright", "critical", "data", "database", "delete", "tool",
    "help",  "ignore", "information", "load", "name", "new", "no", "yes", "options", "question",
    "quit",  "retry", "save", "search", "stop", "tip", "package", "update", "version", "lt"};
// The same 30 keys as in the 20 pixel list but in another order: "folder" is second there and
// second to last here. A position found in one list is therefore not valid in the other; the key
// is.
constexpr std::array<std::string_view, 30> kKeys32{
    "abort", "about", "attention", "copyright", "critical", "data", "database", "delete", "tool", "help",
    "ignore", "information", "load", "name", "new", "no", "yes", "options", "question", "quit",
    "retry", "save", "search", "stop", "tip", "package", "update", "version", "folder", "lt"};

enum class Sign { Check, Cross, Bang, Info, Arrow, Folder, Sheet, Globe };

// Opaque colour with alpha in the top byte: argb(30, 150, 60) is 0xFF1E963C. Nothing is masked, so
// a component above 255 would spill into its neighbour.
constexpr uint32_t argb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

struct Look {
  Sign sign;
  uint32_t colour;
};

// Keys without a rule of their own, such as "save" or "database", fall through to the sheet, so a
// new key gets a picture without a change here.
Look lookOf(std::string_view key) {
  if (key == "yes") return {Sign::Check, argb(30, 150, 60)};
  if (key == "no" || key == "abort" || key == "stop" || key == "quit" || key == "delete" || key == "critical")
    return {Sign::Cross, argb(200, 30, 30)};
  if (key == "attention") return {Sign::Bang, argb(230, 170, 0)};
  if (key == "information" || key == "about" || key == "help" || key == "tip" || key == "question" ||
      key == "version" || key == "copyright" || key == "name")
    return {Sign::Info, argb(30, 90, 200)};
  if (key == "lt") return {Sign::Arrow, argb(0, 90, 170)};
  if (key == "folder") return {Sign::Folder, argb(230, 190, 70)};
  if (key == "update" || key == "load" || key == "search" || key == "retry") return {Sign::Globe, argb(20, 120, 190)};
  return {Sign::Sheet, argb(90, 110, 160)};
}

// Distance of (px, py) from the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  // Projects the point onto the line and clamps it to the ends. For the segment (0,0)-(10,0) and
  // the point (13,4), t is 1.3, clamped to 1, and the distance to (10,0) is 5. The two ends must
  // differ, or this divides by zero.
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

draw::Image drawIcon(std::string_view key, int32_t size) {
  draw::Image img;
  img.width = img.height = size;
  // Zero means fully transparent, so each pixel the loops leave alone stays see-through.
  img.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  img.transparency = draw::Transparency::Alpha;
  const Look look = lookOf(key);
  const double s = size;
  // Centre, disc radius and line width in pixels: 7.5, 7.2 and about 1.8 at size 16; 15.5, 14.4
  // and about 3.6 at size 32.
  const double c = (s - 1) / 2, r = s * 0.45, stroke = std::max(1.5, s / 9);
  const uint32_t white = argb(255, 255, 255), dark = argb(40, 40, 40);
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const double fx = x, fy = y;
      const double u = fx / s, v = fy / s;  // 0..1 across the icon
      uint32_t& p = img.pixel(x, y);
      // Folder, sheet and arrow are complete after this switch, and their `continue` moves on to
      // the next pixel. The other signs leave it to be drawn as a white mark on a disc.
      switch (look.sign) {
        case Sign::Folder:
          if ((u > 0.08 && u < 0.45 && v > 0.18 && v < 0.3) || (u > 0.08 && u < 0.92 && v >= 0.3 && v < 0.82))
            p = look.colour;
          // The test for a painted pixel keeps the border inside the folder; without it the edge
          // conditions would also colour the transparent margin.
          if (p != 0 && (u < 0.13 || u > 0.87 || v > 0.77)) p = argb(170, 130, 30);
          continue;
        case Sign::Sheet:
          if (u > 0.18 && u < 0.82 && v > 0.06 && v < 0.94) {
            p = (u < 0.23 || u > 0.77 || v < 0.11 || v > 0.89) ? dark : white;
            // Every third pixel row becomes a line of text: rows 6, 9 and 12 at size 16.
            if (u > 0.3 && u < 0.7 && v > 0.25 && v < 0.8 && static_cast<int>(v * s) % 3 == 0) p = look.colour;
          }
          continue;
        case Sign::Arrow:
          // A triangle pointing to the right, at the row's caption.
          if (u > 0.2 && u < 0.8 && std::fabs(v - 0.5) < (0.8 - u) * 0.75) p = look.colour;
          continue;
        default:
          break;
      }
      const double d = std::hypot(fx - c, fy - c);
      if (d > r) continue;
      // The dark rim is 1 pixel wide at size 16 and 2 at size 32.
      p = d > r - std::max(1.0, s / 16) ? dark : look.colour;
      bool mark = false;
      switch (look.sign) {
        case Sign::Check:
          // Two strokes sharing their lower corner. Testing the distance against half the line
          // width gives a line of full width with round ends.
          mark = segmentDistance(fx, fy, c - r * 0.45, c, c - r * 0.1, c + r * 0.4) < stroke / 2 ||
                 segmentDistance(fx, fy, c - r * 0.1, c + r * 0.4, c + r * 0.5, c - r * 0.4) < stroke / 2;
          break;
        case Sign::Cross:
          mark = segmentDistance(fx, fy, c - r * 0.4, c - r * 0.4, c + r * 0.4, c + r * 0.4) < stroke / 2 ||
                 segmentDistance(fx, fy, c - r * 0.4, c + r * 0.4, c + r * 0.4, c - r * 0.4) < stroke / 2;
          break;
        case Sign::Bang:
          mark = segmentDistance(fx, fy, c, c - r * 0.55, c, c + r * 0.1) < stroke / 2 ||
                 std::hypot(fx - c, fy - (c + r * 0.45)) < stroke * 0.6;
          break;
        case Sign::Info:
          mark = segmentDistance(fx, fy, c, c - r * 0.1, c, c + r * 0.55) < stroke / 2 ||
                 std::hypot(fx - c, fy - (c - r * 0.45)) < stroke * 0.6;
          break;
        case Sign::Globe:
          // An ellipse, narrowed by the factor 2.2 across, plus a horizontal and a vertical line
          // through the centre.
          mark = std::fabs(std::hypot((fx - c) * 2.2, fy - c) - r * 0.8) < stroke / 2 || std::fabs(fy - c) < stroke / 3 ||
                 std::fabs(fx - c) < stroke / 3;
          break;
        default:
          break;
      }
      if (mark) p = white;
    }
  }
  return img;
}

template <size_t N>
void fill(forms::ImageList& list, const std::array<std::string_view, N>& keys, int32_t size) {
  // A list that already has entries is left alone, so loading the form again doesn't add the same
  // keys twice.
  if (list.count() > 0) return;
  for (std::string_view key : keys)
    list.add(Variant::missing(), Variant(std::string(key)),
             make<draw::StdPicture>(draw::Picture::fromIcon({drawIcon(key, size)})));
}

}  // namespace

ZRV_CLASS(frm_ResourceIcons, "ZRV_Pellor", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_ResourceIcons::frm_ResourceIcons() : Form(kDesign) {}

// Each size passed here equals the ImageWidth and ImageHeight of its list in the design text; the
// two have to change together.
void frm_ResourceIcons::Form_Load() {
  fill(img_Icons16(), kKeys16, 16);
  fill(img_Icons20(), kKeys20, 20);
  fill(img_Icons32(), kKeys32, 32);
}

Ref<frm_ResourceIcons> frm_ResourceIcons::current() { return stavik::threadForm<frm_ResourceIcons>(); }

}  // namespace zrv::pellor
