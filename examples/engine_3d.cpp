// Writes pictures of what the engine's software 3D renderer draws, for a person to look at: a
// textured cube in the four render modes with fog, two light spots, overlapping billboards, and a
// four-layer terrain seen from two places with its view map.
//
//   engine_3d <folder>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"

using zrv::nerrix::MATRIX;
using zrv::nerrix::RESOURCE;
using zrv::nerrix::VECTOR;

namespace {

constexpr int32_t kW = 320, kH = 240;

bool save(const RESOURCE& img, const std::string& folder, const char* name) {
  auto surface = zrv::draw::Surface::wrap(img.longData, img.width, img.height, img.width * 4, false);
  const std::string path = folder + "/" + name;
  // A surface that could not be made counts as a failed write, because && then skips writePng.
  const bool ok = surface && zrv::draw::writePng(*surface, path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
  return ok;
}

// Makes eight squares to a side whatever the size, with a white border one pixel wide. With side
// 64, the pixel x = 10, y = 3 lies in square 1, 0; the sum is odd, so it gets colour a.
RESOURCE checker(int32_t side, uint32_t a, uint32_t b) {
  RESOURCE t(side, side, "checker");
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      t.longData[y * side + x] = edge ? 0xFFFFFF : (((x * 8 / side) + (y * 8 / side)) % 2 ? a : b);
    }
  return t;
}

void fill(RESOURCE& img, uint32_t word) {
  for (int32_t i = 0; i < img.pixelCount; ++i) img.longData[i] = word;
}

// A cube of side 2s turned about two axes, its centre at depth z.
void drawCube(RESOURCE& buffer, RESOURCE& texture, double s, double z, double turn) {
  MATRIX a, b;
  a.SET_ROTATE_Y(turn);
  b.SET_ROTATE_X(turn * 0.7);
  const MATRIX m = a % b;
  // The three low bits of i choose the signs of x, y and z: corner 5 (bits 1 and 4) is (s, -s, s).
  auto corner = [&](int i) {
    const VECTOR p((i & 1) ? s : -s, (i & 2) ? s : -s, (i & 4) ? s : -s);
    VECTOR q = m % p;
    // The shift comes after the turn, so the cube turns about its own centre and not about the
    // origin.
    q.z += z;
    return q;
  };
  // Faces as top-left, top-right, bottom-left, bottom-right corner indices.
  static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2},
                                       {1, 5, 3, 7}, {4, 5, 0, 1}, {2, 3, 6, 7}};
  // Face {0, 1, 2, 3} has the z bit clear in all four corners, so it is the side at -s. Its first
  // corner is the top left with y = -s, which means y grows downwards.
  for (const auto& f : kFaces) {
    const VECTOR quad[4] = {corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3])};
    buffer.X3DTEXTURE4(texture, quad, true, false, 0, 0, 255, nullptr, -100, -100, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: engine_3d <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  // Collects the results of all saves. &= still runs its right side when ok is already false, so
  // one failed picture does not stop the later ones.
  bool ok = true;

  // The cube in the four render modes, fogged by depth.
  RESOURCE texture = checker(64, 0x2060C0, 0xE0A020);
  RESOURCE buffer;
  buffer.X3DCREATE(kW, kH);
  RESOURCE out(kW, kH, "out");
  // Indexed by the render mode, so the order must follow the mode numbers 0 to 3.
  const char* names[4] = {"cube-normal.png", "cube-fade-black.png", "cube-fade-white.png", "cube-depth.png"};
  for (int mode = 0; mode < 4; ++mode) {
    // Cleared for each mode, so the four pictures show the same scene. The depth limit 1023 lies
    // behind both cubes: the farther one reaches at most 800 + 60 * 1.73, about 904.
    buffer.X3DCLEAR(0x000000, 0xE0E0FF, 1023);
    drawCube(buffer, texture, 120, 420, 0.6);
    drawCube(buffer, texture, 60, 800, 1.1);
    buffer.X3DRENDER(out, mode, 1, 60, 0);
    ok &= save(out, folder, names[mode]);
  }

  // Two light spots on a layered target whose surface stands at depth 300.
  RESOURCE lit;
  lit.ADD(RESOURCE(kW, kH, "colour"));
  lit.ADD(RESOURCE(kW, kH, "light"));
  lit.ADD(RESOURCE(kW, kH, "depth"));
  fill(lit.GET(1), 0x202020);
  // The same depth as the z of both lights below, so their centres lie on the surface.
  fill(lit.GET(2), 300);
  lit.X3DFLASHLIGHT(VECTOR(-60, 0, 300), 70, 0xFF8040);
  lit.X3DLIGHT(VECTOR(40, 20, 300), 80, 0x4080FF);
  ok &= save(lit.GET(1), folder, "light-spots.png");

  // Billboards: nearer ones cover farther ones whatever the drawing order.
  RESOURCE fat(kW, kH, "billboards");
  fat.ADD(RESOURCE(kW, kH, "size"));
  fat.ADD(RESOURCE(kW, kH, "light"));
  fat.ADD(RESOURCE(kW, kH, "depth"));
  fat.ADD(RESOURCE(kW, kH, "runs"));
  fat.param1 = 20;
  fill(fat, 0x102030);
  fill(fat.GET(2), 0xFFFFFFFF);
  RESOURCE red = checker(32, 0xC02020, 0x801010), green = checker(32, 0x20C020, 0x108010);
  RESOURCE blue = checker(32, 0x2020C0, 0x101080);
  auto board = [&](RESOURCE& tex, double x, double y, double z, double half, bool mirror) {
    // The fourth corner lies deeper than the others by half, which tilts the board: the red one
    // has three corners at z = 400 and one at 490.
    const VECTOR q[4] = {{x - half, y - half, z}, {x + half, y - half, z}, {x - half, y + half, z},
                         {x + half, y + half, z + half}};
    fat.X3DFAT4(q, tex, mirror);
  };
  // The depths run 400, 300, 500, neither front to back nor back to front, so the order of drawing
  // alone could not give the right covering.
  board(red, -60, -20, 400, 90, false);
  board(green, 0, 0, 300, 80, false);
  board(blue, 60, 30, 500, 150, true);
  ok &= save(fat, folder, "billboards.png");

  // Terrain: rolling ground, a plateau, a roof and a lake, seen from two places.
  constexpr int32_t kMap = 64;
  // Index 0 is the ground, 1 the roof, 2 the plateau and 3 the lake; the terrain call takes them
  // in this order.
  RESOURCE geo[4], tex[4], rot[4];
  for (int l = 0; l < 4; ++l) {
    geo[l] = RESOURCE(kMap, kMap, "geo");
    tex[l] = RESOURCE(kMap, kMap, "tex");
    rot[l] = RESOURCE(kMap, kMap, "rot");
  }
  for (int32_t z = 0; z < kMap; ++z)
    for (int32_t x = 0; x < kMap; ++x) {
      const int i = z * kMap + x;
      // The height swings by 30 around 40, so it stays between 10 and 70 and fits the single byte
      // it gets below.
      const auto ground = static_cast<uint32_t>(40 + 30 * std::sin(x / 5.0) * std::cos(z / 7.0));
      // The shift binds tighter than the |, so the height goes into the middle byte: 40 (0x28)
      // gives 0x802880.
      geo[0].longData[i] = 0x800080 | ground << 8;
      tex[0].longData[i] = ground < 30 ? 3 : 1;
      rot[0].longData[i] = static_cast<uint32_t>((x * 7 + z * 3) % 4);
      // Compares squared distances, a disc of about 6.3 cells around (40, 20): x = 46 in row 20 is
      // inside (36), x = 47 is not (49).
      const bool plateau = (x - 40) * (x - 40) + (z - 20) * (z - 20) < 40;
      geo[2].longData[i] = 0x800080 | 110u << 8;
      tex[2].longData[i] = plateau ? 2 : 0;
      const bool roof = x > 20 && x < 28 && z > 36 && z < 44;
      geo[1].longData[i] = 0x800080 | 90u << 8;
      tex[1].longData[i] = roof ? 2 : 0;
      geo[3].longData[i] = 0x800080 | 32u << 8;
      // The lake's surface stands at height 32, so it gets a texture just where the ground lies
      // lower.
      tex[3].longData[i] = ground < 32 ? 3 : 0;
    }
  RESOURCE textures;
  // Takes number 0, which the texture maps above use for cells without a surface; grass, stone and
  // water follow as 1, 2 and 3.
  textures.ADD(RESOURCE(4, 4, "none"));
  RESOURCE grass;
  // The same pattern in four sizes, each half the one before; at side 8 a square is a single
  // pixel.
  for (int32_t side : {64, 32, 16, 8}) grass.ADD(checker(side, 0x308030, 0x50A040));
  textures.ADD(grass);
  textures.ADD(checker(32, 0x807060, 0xA09080));
  textures.ADD(checker(16, 0x2040C0, 0x3060E0));
  RESOURCE view(kMap, kMap, "view");
  const VECTOR places[2] = {{-1200, 0, 1500}, {900, 0, -600}};
  const double headings[2] = {0.3, 2.4};
  for (int k = 0; k < 2; ++k) {
    buffer.X3DCLEAR(0x80B0E0, 0xFFFFFF, 8191);
    // A copy, because the terrain call takes a position it can change and places is constant.
    VECTOR pos = places[k];
    MATRIX look, toCamera;
    look.SET_ROTATE_Y(headings[k]);
    // The opposite angle about the same axis undoes the turn of look, so the two must be changed
    // together.
    toCamera.SET_ROTATE_Y(-headings[k]);
    buffer.X3DTERRAIN(pos, look, toCamera, geo[0], tex[0], rot[0], geo[1], tex[1], rot[1], geo[2], tex[2], rot[2],
                      geo[3], tex[3], rot[3], view, textures, 100, 4, 100, 2, 4000, 80, 60);
    buffer.X3DRENDER(out, 2, 3, 100, 0);
    ok &= save(out, folder, k == 0 ? "terrain-1.png" : "terrain-2.png");
    ok &= save(view, folder, k == 0 ? "terrain-1-view.png" : "terrain-2-view.png");
  }
  return ok ? 0 : 1;
}
