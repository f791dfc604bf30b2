/*
 * Draws every picture by asking, pixel by pixel, which zone a point lies in. The mask colours,
 * face shading, bevels and symbols all build on zoneAt, so a change of geometry there moves mask
 * and faces together, while symbolAt holds its own positions and has to be kept in step. A key
 * selects the picture: face turns it into the pressed zone, and picture wraps the result in an
 * object and caches it for the calling thread.
 */
#include "controls/pictures/DollyArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin::DollyArt {

namespace {

// The half pixel puts the centre between two columns and two rows, so columns 99 and 100 are
// equally far from it and the rings come out symmetrical.
constexpr double kCx = 99.5, kCy = 113.5;
constexpr int32_t kMagentaRgb = 0xFF00FF;

// Opposite halves share a mask colour but are separate zones, because each has its own pressed
// face and symbol.
enum class Zone { None, Red, CyanTop, CyanBottom, YellowLeft, YellowRight, BlueTop, BlueBottom, GreenLeft, GreenRight, Black, White };

// Tests from the centre outwards. Distances over 18 up to 21, and over 71 up to 73, match no
// branch and fall through to None. For example (99, 60) lies 53.5 above the centre, beyond the
// inner ring, and gives BlueTop.
Zone zoneAt(int32_t x, int32_t y) {
  const double dx = x - kCx, dy = y - kCy;
  const double r = std::hypot(dx, dy);
  if (r <= 18) return Zone::Red;
  if (r > 21 && r <= 71) {
    // Both offsets end in .5, so their difference is whole and the seam covers differences of -1,
    // 0 and 1. Ties are gone after this, so the comparison below always has a clear answer.
    if (std::abs(std::abs(dx) - std::abs(dy)) < 1.5) return Zone::None;  // the diagonal seams
    const bool vertical = std::abs(dy) > std::abs(dx);
    if (r <= 50) {
      if (vertical) return dy < 0 ? Zone::CyanTop : Zone::CyanBottom;
      return dx < 0 ? Zone::YellowLeft : Zone::YellowRight;
    }
    if (vertical) return dy < 0 ? Zone::BlueTop : Zone::BlueBottom;
    return dx < 0 ? Zone::GreenLeft : Zone::GreenRight;
  }
  // The radius test cuts an arc out of the two boxes where they meet the ring: at x = 99, row 186
  // is 72.5 away and stays None, while row 187 at 73.5 is Black.
  if (r > 73 && y >= 132 && y <= 199) {
    if (x >= 28 && x <= 99) return Zone::Black;
    if (x >= 104 && x <= 171) return Zone::White;
  }
  return Zone::None;
}

int32_t zoneColor(Zone z) {
  switch (z) {
    case Zone::Red: return 0x0000FF;
    case Zone::CyanTop:
    case Zone::CyanBottom: return 0xFFFF00;
    case Zone::YellowLeft:
    case Zone::YellowRight: return 0x00FFFF;
    case Zone::BlueTop:
    case Zone::BlueBottom: return 0xFF0000;
    case Zone::GreenLeft:
    case Zone::GreenRight: return 0x00FF00;
    case Zone::Black: return 0x000000;
    case Zone::White: return 0xFFFFFF;
    case Zone::None: break;
  }
  return kMagentaRgb;
}

// None has two uses: face takes it as nothing pressed, and picture takes it as an unknown key. A
// new pressed face therefore needs an entry here.
Zone pressedZone(std::string_view key) {
  static const std::pair<std::string_view, Zone> kFaces[] = {
      {"d03", Zone::Black},     {"d04", Zone::White},     {"d05", Zone::BlueTop},    {"d06", Zone::GreenRight},
      {"d07", Zone::BlueBottom}, {"d08", Zone::GreenLeft}, {"d09", Zone::CyanTop},    {"d10", Zone::YellowRight},
      {"d11", Zone::CyanBottom}, {"d12", Zone::YellowLeft}, {"d13", Zone::Red}};
  for (const auto& [k, z] : kFaces)
    if (k == key) return z;
  return Zone::None;
}

// Opaque, with each channel clamped, since shading can leave the range: a pressed red zone's blue
// of 55 with a shade of -70 becomes 0.
uint32_t argb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

// The button colour of a zone, lit from the top left (pLight -1 to 1).
uint32_t faceColor(Zone z, double light, bool pressed) {
  int r = 0, g = 0, b = 0;
  switch (z) {
    case Zone::Red: r = 205, g = 70, b = 55; break;
    case Zone::CyanTop:
    case Zone::CyanBottom:
    case Zone::YellowLeft:
    case Zone::YellowRight: r = 130, g = 150, b = 185; break;
    case Zone::BlueTop:
    case Zone::BlueBottom:
    case Zone::GreenLeft:
    case Zone::GreenRight: r = 70, g = 95, b = 140; break;
    case Zone::Black:
    case Zone::White: r = 95, g = 105, b = 125; break;
    case Zone::None: break;
  }
  // At rest a lit edge gets +35, the flat part +5 and a dark edge -35. Pressed, the bevel turns
  // round and everything drops by 35, giving -70, -40 and 0, so the button looks sunk.
  const int shade = static_cast<int>(35 * (pressed ? -light : light)) - (pressed ? 35 : 0);
  return argb(r + shade, g + shade, b + shade);
}

// A filled triangle (tip, and two base corners), for the symbols.
bool inTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy) {
  // The sign tells on which side of the line from point 2 to point 3 the first point lies. A point
  // with no mixed signs is inside, whichever way round the corners are given, and points on an
  // edge count as inside.
  auto side = [](double x1, double y1, double x2, double y2, double x3, double y3) {
    return (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
  };
  const double d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy), d3 = side(px, py, cx, cy, ax, ay);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// An arrow tip at (tx, ty) pointing along (ux, uy), pLength long and twice as wide at its base.
bool inArrow(double px, double py, double tx, double ty, double ux, double uy, double length) {
  // (ux, uy) must have length 1. The base corners lie 0.8 of the length to each side of the base's
  // middle: a tip at (99.5, 46.5) pointing up with length 10 has corners at (91.5, 56.5) and
  // (107.5, 56.5).
  const double bx = tx - ux * length, by = ty - uy * length;
  return inTriangle(px, py, tx, ty, bx - uy * length * 0.8, by + ux * length * 0.8, bx + uy * length * 0.8,
                    by - ux * length * 0.8);
}

// Whether a picture pixel belongs to a zone's symbol (arrows, bars, the centre ring).
bool symbolAt(Zone z, double x, double y) {
  const double dx = x - kCx, dy = y - kCy;
  switch (z) {
    // The tips lie 67 from the centre and the bases 57, which keeps the arrows within the outer
    // ring.
    case Zone::BlueTop: return inArrow(x, y, kCx, kCy - 67, 0, -1, 10);
    case Zone::BlueBottom: return inArrow(x, y, kCx, kCy + 67, 0, 1, 10);
    case Zone::GreenLeft: return inArrow(x, y, kCx - 67, kCy, -1, 0, 10);
    case Zone::GreenRight: return inArrow(x, y, kCx + 67, kCy, 1, 0, 10);
    case Zone::CyanTop:  // stretch: two tips apart
    case Zone::CyanBottom: {
      // 36 is about the middle of the inner ring, which runs from 21 to 50.
      const double c = z == Zone::CyanTop ? kCy - 36 : kCy + 36;
      if (z == Zone::CyanTop) return inArrow(x, y, kCx, c - 9, 0, -1, 6) || inArrow(x, y, kCx, c + 9, 0, 1, 6);
      return inArrow(x, y, kCx, c - 1, 0, 1, 6) || inArrow(x, y, kCx, c + 1, 0, -1, 6);  // shrink: tips meet
    }
    case Zone::YellowLeft:
    case Zone::YellowRight: {
      const double c = z == Zone::YellowLeft ? kCx - 36 : kCx + 36;
      // The right side stretches like the top, and the left side shrinks like the bottom.
      if (z == Zone::YellowRight) return inArrow(x, y, c - 9, kCy, -1, 0, 6) || inArrow(x, y, c + 9, kCy, 1, 0, 6);
      return inArrow(x, y, c - 1, kCy, 1, 0, 6) || inArrow(x, y, c + 1, kCy, -1, 0, 6);
    }
    case Zone::Red: {
      const double r = std::hypot(dx, dy);
      return r > 9 && r < 12;
    }
    case Zone::Black:  // a double arrow to the left
      return inArrow(x, y, 52, 175, -1, 0, 9) || inArrow(x, y, 66, 175, -1, 0, 9);
    case Zone::White:  // a small arrow beside a square
      return inArrow(x, y, 132, 175, 1, 0, 8) || (x >= 138 && x <= 150 && y >= 169 && y <= 181);
    case Zone::None: break;
  }
  return false;
}

}  // namespace

int32_t maskColorAt(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= kFaceSize || y >= kFaceSize) return kMagentaRgb;
  return zoneColor(zoneAt(x, y));
}

draw::Image face(std::string_view key) {
  draw::Image im;
  im.width = kFaceSize;
  im.height = kFaceSize;
  im.pixels.assign(static_cast<size_t>(kFaceSize * kFaceSize), 0);
  if (key == "hot") {
    for (int32_t y = 0; y < kFaceSize; ++y)
      for (int32_t x = 0; x < kFaceSize; ++x) {
        // The mask colour has red in its lowest byte and the image has it in the third, so the
        // outer two bytes change places: 0x0000FF becomes 0xFFFF0000.
        const auto c = static_cast<uint32_t>(maskColorAt(x, y));
        im.pixel(x, y) = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      }
    return im;
  }
  // "bit" and unknown keys give None. Pixels of zone None are finished before the comparison with
  // down, so nothing is then drawn pressed.
  const Zone down = pressedZone(key);
  for (int32_t y = 0; y < kFaceSize; ++y) {
    for (int32_t x = 0; x < kFaceSize; ++x) {
      const Zone z = zoneAt(x, y);
      if (z == Zone::None) {
        im.pixel(x, y) = 0xFFFF00FFu;  // the key colour: left out where the face is copied
        continue;
      }
      const bool pressed = z == down;
      // Light from the top left: the edge of a zone towards its neighbours reads as a bevel.
      const bool edgeTL = zoneAt(x - 2, y - 2) != z, edgeBR = zoneAt(x + 2, y + 2) != z;
      // Neighbours are looked up two pixels away, so the bevel is about two pixels wide, and the
      // lit edge wins where both apply. Pixel (29, 160) is Black and (27, 158) is None, so it gets
      // light 1. Lookups past the border are fine, since zoneAt gives None there.
      const double light = edgeTL ? 1 : (edgeBR ? -1 : 0.15);
      uint32_t c = faceColor(z, light, pressed);
      // A pressed symbol sits one pixel lower and further right.
      const double sx = pressed ? x - 1 : x, sy = pressed ? y - 1 : y;
      // Tests the middle of the pixel. The symbol is asked for only within its own zone, so it
      // can't spill into a neighbour.
      if (symbolAt(z, sx + 0.5, sy + 0.5)) c = pressed ? argb(255, 230, 120) : argb(245, 245, 250);
      im.pixel(x, y) = c;
    }
  }
  return im;
}

draw::Image pointer() {
  draw::Image im;
  im.width = kPointerSize;
  im.height = kPointerSize;
  // Starts fully transparent; pixels outside the hand are skipped and stay so.
  im.pixels.assign(static_cast<size_t>(kPointerSize * kPointerSize), 0);
  // A pointing hand: the index finger up from a rounded palm, outlined in black.
  auto inside = [](int32_t x, int32_t y) {
    const bool finger = x >= 9 && x <= 13 && y >= 1 && y <= 16;
    // The two exclusions round the lower corners, three pixels square on the right and two on the
    // left.
    const bool palm = x >= 5 && x <= 22 && y >= 13 && y <= 27 && !(x >= 20 && y >= 25) && !(x <= 6 && y >= 26);
    // Columns 15, 18 and 21 start only at row 13, which leaves notches between the folded fingers.
    const bool knuckles = y >= 10 && y <= 14 && x >= 13 && x <= 22 && ((x - 13) % 3 != 2 || y >= 13);
    return finger || palm || knuckles;
  };
  for (int32_t y = 0; y < kPointerSize; ++y)
    for (int32_t x = 0; x < kPointerSize; ++x) {
      if (!inside(x, y)) continue;
      // A hand pixel with one of its four direct neighbours outside belongs to the outline; inside
      // only compares numbers, so coordinates off the image do no harm.
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      im.pixel(x, y) = edge ? 0xFF000000u : 0xFFFFFFFFu;
    }
  return im;
}

ObjectRef picture(std::string_view key) {
  // The transparent comparison lets find take the string_view without building a string. Later
  // calls on the same thread get the same object back.
  thread_local std::map<std::string, ObjectRef, std::less<>> pictures;
  if (auto it = pictures.find(key); it != pictures.end()) return it->second;
  ObjectRef made;
  if (key == "hot") {
    made = make<draw::StdPicture>(draw::Picture::fromBitmap(face(key)));
  } else if (key == "Hand") {
    // The key must be validated before face is called, because face draws an unknown key as "bit".
    made = make<draw::StdPicture>(draw::Picture::fromIcon(std::vector<draw::Image>{pointer()}, true));
  } else if (key == "bit" || pressedZone(key) != Zone::None) {
    made = make<draw::StdPicture>(draw::Picture::fromBitmap(face(key)));
  } else {
    // Returns before the map is touched, so unknown keys don't make the cache grow.
    return nullptr;
  }
  pictures.emplace(std::string(key), made);
  return made;
}

}  // namespace zrv::kavrin::DollyArt
