#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"

using namespace zrv::nerrix;

namespace {

constexpr int32_t kTerrainW = 64, kTerrainH = 48, kMap = 33, kTile = 100;

void fill(RESOURCE& image, uint32_t word) {
  for (int i = 0; i < image.pixelCount; ++i) image.longData[i] = word;
}

RESOURCE image(int32_t side, uint32_t word) {
  RESOURCE r(side, side, "map");
  fill(r, word);
  return r;
}

// Four layers of maps over a 33 x 33 grid of 100-unit cells; the viewer looks along -z.
struct Scene {
  RESOURCE buffer;
  RESOURCE geo[4], tex[4], rot[4];
  RESOURCE view = image(kMap, 0xFFFFFF);
  RESOURCE textures;
  MATRIX look, toCamera;
  int32_t tileY = 2;
  Scene() {
    buffer.X3DCREATE(kTerrainW, kTerrainH);
    buffer.X3DCLEAR(0, 0xFFFFFF, 0xFFFF);
    for (int l = 0; l < 4; ++l) {
      geo[l] = image(kMap, 0x808080);
      tex[l] = image(kMap, 0);
      rot[l] = image(kMap, 0);
    }
    textures.ADD(RESOURCE(4, 4, "unused"));
    RESOURCE grid(16, 16, "grid");
    for (int i = 0; i < 256; ++i) grid.longData[i] = 0x010101u * static_cast<uint32_t>(i);
    textures.ADD(grid);
    look.SET(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    toCamera = look;
  }
  void run(VECTOR& pos, int32_t stand = 0, int32_t angle = 90, int32_t tileX = kTile, int32_t oversize = 1) {
    buffer.X3DTERRAIN(pos, look, toCamera, geo[0], tex[0], rot[0], geo[1], tex[1], rot[1], geo[2], tex[2], rot[2],
                      geo[3], tex[3], rot[3], view, textures, tileX, tileY, kTile, oversize, 2000, angle, stand);
  }
  int drawn(int rowFirst = 0, int rowLast = kTerrainH - 1) const {
    int n = 0;
    for (int y = rowFirst; y <= rowLast; ++y) {
      for (int x = 0; x < kTerrainW; ++x) n += (buffer.longData[2 * (y * kTerrainW + x)] >> 24) != 255;
    }
    return n;
  }
  std::vector<uint32_t> colours() const {
    std::vector<uint32_t> c(kTerrainW * kTerrainH);
    for (int i = 0; i < kTerrainW * kTerrainH; ++i) c[static_cast<size_t>(i)] = buffer.longData[2 * i];
    return c;
  }
};

}  // namespace

TEST(X3dTerrain, StandHeight) {
  struct Case {
    uint32_t ground1, ground3, groundT;  // green of the layer (height / 2); 0 = no tile in that layer
    double y;
    double expected;
  };
  const Case cases[] = {
      {0, 0, 0, 123.7, 123},      // no layer: the integer part only
      {0, 0, 0, -5.5, -5},
      {50, 150, 0, 160, 110},     // grounds 100 and 300: stand 150 lands on 100
      {50, 150, 0, 260, 310},     // stand 250 on 300
      {50, 0, 0, 900, 110},       // one ground holds the viewer whatever the height
      {0, 150, 0, -40, 310},
      {50, 0, 90, 160, 190},      // a transparent layer above the ground lifts the viewer
      {50, 0, 25, 160, 110},      // ... one below it does not
  };
  for (const Case& c : cases) {
    Scene s;
    const uint32_t grounds[4] = {c.ground1, 0, c.ground3, c.groundT};
    for (int l = 0; l < 4; ++l) {
      if (grounds[l] == 0) continue;
      fill(s.geo[l], grounds[l] << 8);
      fill(s.tex[l], 1);
    }
    VECTOR pos(30, c.y, 40);
    s.run(pos, 10);
    EXPECT_DOUBLE_EQ(pos.y, c.expected) << c.ground1 << " " << c.ground3 << " " << c.groundT << " " << c.y;
    EXPECT_DOUBLE_EQ(pos.x, 30);
    EXPECT_DOUBLE_EQ(pos.z, 40);
  }
}

TEST(X3dTerrain, ViewerOutsideTheMapStandsOnTheEdgeCell) {
  Scene s;
  fill(s.tex[0], 1);
  s.geo[0].longData[(kMap / 2) * kMap + (kMap - 1)] = 70 << 8;  // the right edge cell of the viewer's row
  VECTOR pos(1e6, 500, 0);
  s.run(pos, 5);
  EXPECT_DOUBLE_EQ(pos.y, 145);
  EXPECT_DOUBLE_EQ(pos.x, 1e6);
}

TEST(X3dTerrain, GroundSeenFromAbove) {
  Scene s;
  fill(s.geo[0], 0x800080);  // height 0, corners in place
  fill(s.tex[0], 1);
  VECTOR pos(0, 10, 0);
  s.run(pos, 10);
  EXPECT_DOUBLE_EQ(pos.y, 10);
  // The ground lies below the eye: the lower half of the frame, nothing above the horizon.
  EXPECT_EQ(s.drawn(0, kTerrainH / 2 - 1), 0);
  EXPECT_GT(s.drawn(kTerrainH / 2 + 2, kTerrainH - 1), kTerrainW * 10);
}

TEST(X3dTerrain, TextureWordsWithoutTile) {
  for (uint32_t word : {0u, 0x80000001u, 2u}) {
    Scene s;
    fill(s.tex[0], word);
    VECTOR pos(0, 10, 0);
    s.run(pos, 10);
    EXPECT_EQ(s.drawn(), 0) << std::hex << word;  // 2 is beyond the texture sets
  }
  // A word with the top bit still counts as ground under the viewer.
  Scene s;
  fill(s.geo[0], 40 << 8);
  fill(s.tex[0], 0x80000001u);
  VECTOR pos(0, 0, 0);
  s.run(pos, 10);
  EXPECT_DOUBLE_EQ(pos.y, 90);
}

TEST(X3dTerrain, SecondLayerShowsItsOtherSide) {
  Scene s;
  fill(s.geo[1], 0x800080);
  fill(s.tex[1], 1);
  VECTOR above(0, 10, 0);
  s.run(above, 0);
  EXPECT_EQ(s.drawn(), 0);
  VECTOR below(0, -10, 0);
  s.run(below, 0);
  EXPECT_GT(s.drawn(0, kTerrainH / 2 - 2), kTerrainW * 10);  // a ceiling over the viewer
}

TEST(X3dTerrain, RotationCodes) {
  auto render = [](uint32_t code) {
    Scene s;
    fill(s.geo[0], 0x800080);
    fill(s.tex[0], 1);
    fill(s.rot[0], code);
    VECTOR pos(0, 10, 0);
    s.run(pos, 10);
    return s.colours();
  };
  const auto plain = render(0);
  EXPECT_EQ(render(4), plain);
  EXPECT_EQ(render(8), plain);
  EXPECT_EQ(render(7), render(2));
  EXPECT_NE(render(2), plain);
  EXPECT_NE(render(1), plain);
  EXPECT_NE(render(3), render(1));
  EXPECT_NE(render(5), render(6));
}

TEST(X3dTerrain, TextureSizeByDistance) {
  Scene s;
  fill(s.geo[0], 0x800080);
  fill(s.tex[0], 1);
  RESOURCE set;
  const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  const int32_t sides[3] = {64, 32, 16};
  for (int i = 0; i < 3; ++i) {
    RESOURCE t(sides[i], sides[i], "size");
    fill(t, colours[i]);
    set.ADD(t);
  }
  s.textures.REMOVE(1);
  s.textures.ADD(set);
  VECTOR pos(0, 10, 0);
  s.run(pos, 10);
  // Near the viewer (bottom rows) the largest picture, toward the horizon a smaller one.
  EXPECT_EQ(s.buffer.longData[2 * ((kTerrainH - 1) * kTerrainW + kTerrainW / 2)] & 0xFFFFFF, colours[0]);
  EXPECT_EQ(s.buffer.longData[2 * ((kTerrainH / 2 + 2) * kTerrainW + kTerrainW / 2)] & 0xFFFFFF, colours[1]);
}

TEST(X3dTerrain, TransparentLayerBlendsOverTheGround) {
  Scene s;
  fill(s.geo[0], 0x800080);
  fill(s.tex[0], 1);
  RESOURCE white(16, 16, "white"), black(16, 16, "black");
  fill(white, 0xFCFCFC);
  fill(black, 0);
  s.textures.REMOVE(1);
  s.textures.ADD(black);
  s.textures.ADD(white);
  fill(s.geo[3], 0x801080);  // 32 units above the ground
  fill(s.tex[3], 2);
  VECTOR pos(0, 10, 0);
  s.run(pos, 10);
  EXPECT_DOUBLE_EQ(pos.y, 42);  // lifted onto the transparent layer
  // Three quarters white over the black ground.
  EXPECT_EQ(s.buffer.longData[2 * ((kTerrainH - 1) * kTerrainW + kTerrainW / 2)] & 0xFFFFFF, 0xBDBDBDu);
}

TEST(X3dTerrain, TileSizesBelowOneChangeNothing) {
  for (int bad = 0; bad < 3; ++bad) {
    Scene s;
    fill(s.tex[0], 1);
    VECTOR pos(0, 12.5, 0);
    if (bad == 0) s.run(pos, 0, 90, 0);
    if (bad == 1) s.run(pos, 0, 90, kTile, 0);
    if (bad == 2) {
      s.buffer.X3DTERRAIN(pos, s.look, s.toCamera, s.geo[0], s.tex[0], s.rot[0], s.geo[1], s.tex[1], s.rot[1],
                          s.geo[2], s.tex[2], s.rot[2], s.geo[3], s.tex[3], s.rot[3], s.view, s.textures, kTile, 1,
                          -3, 1, 2000, 90, 0);
    }
    EXPECT_DOUBLE_EQ(pos.y, 12.5);
    EXPECT_EQ(s.drawn(), 0);
    EXPECT_EQ(s.view.longData[0], 0xFFFFFFu);
  }
}
TEST(X3dTerrain, ViewMapFollowsTheView) {
  auto white = [](const Scene& s, int x, int z) { return s.view.longData[z * kMap + x] == 0xFFFFFFu; };
  auto count = [](const Scene& s) {
    int n = 0;
    for (int i = 0; i < kMap * kMap; ++i) n += s.view.longData[i] != 0;
    return n;
  };
  const int c = kMap / 2;  // the viewer's cell
  Scene ahead;
  fill(ahead.geo[0], 0x800080);
  fill(ahead.tex[0], 1);
  VECTOR pos(0, 10, 0);
  ahead.run(pos, 10, 60);
  // Without a turn the cone opens toward -z: lower map rows.
  EXPECT_TRUE(white(ahead, c, c));
  EXPECT_TRUE(white(ahead, c, 3));
  EXPECT_TRUE(white(ahead, c + 3, c + 3));  // inside the disc of radius 5
  EXPECT_FALSE(white(ahead, c, c + 8));
  EXPECT_FALSE(white(ahead, c + 10, c));
  EXPECT_FALSE(white(ahead, 0, 0));

  // The view matrix turns the cone: a quarter turn about y opens it toward +x.
  Scene turned;
  fill(turned.geo[0], 0x800080);
  fill(turned.tex[0], 1);
  turned.look.SET_ROTATE_Y(std::numbers::pi / 2);
  pos = VECTOR(0, 10, 0);
  turned.run(pos, 10, 60);
  EXPECT_TRUE(white(turned, c + 12, c));
  EXPECT_FALSE(white(turned, c, 3));
  EXPECT_FALSE(white(turned, c - 10, c));
  EXPECT_LT(turned.drawn(), ahead.drawn());  // the camera still looks along -z: the far cells are gone

  // Below 10 degrees a single ray: little more than the disc around the viewer.
  Scene narrow;
  fill(narrow.geo[0], 0x800080);
  fill(narrow.tex[0], 1);
  pos = VECTOR(0, 10, 0);
  narrow.run(pos, 10, 4);
  EXPECT_TRUE(white(narrow, c, c));
  EXPECT_LE(count(narrow), 81 + 2 * kMap);
  EXPECT_GE(count(narrow), 69);
  EXPECT_LT(narrow.drawn(), ahead.drawn());
  EXPECT_GT(narrow.drawn(), 0);
}
