#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"

using namespace zrv::nerrix;

namespace {

constexpr int32_t kFrameW = 64, kFrameH = 64;

struct Frame {
  RESOURCE buffer;
  explicit Frame(uint32_t zMax = 255, uint32_t colour = 0) {
    buffer.X3DCREATE(kFrameW, kFrameH);
    buffer.X3DCLEAR(colour, 0xFFFFFF, zMax);
  }
  uint32_t word(int x, int y) const { return buffer.longData[2 * (y * kFrameW + x)]; }
  uint32_t colour(int x, int y) const { return word(x, y) & 0xFFFFFF; }
  uint32_t depth(int x, int y) const { return word(x, y) >> 24; }
  int drawn() const {
    int n = 0;
    for (int i = 0; i < kFrameW * kFrameH; ++i) n += (buffer.longData[2 * i] >> 24) != 255;
    return n;
  }
};

// A texture whose texel (u, v) reads 0x010000 * (u + 1) + v + 1, so every read shows where it came from.
RESOURCE gridTexture(int32_t w, int32_t h) {
  RESOURCE t(w, h, "texture");
  for (int v = 0; v < h; ++v) {
    for (int u = 0; u < w; ++u) t.longData[v * w + u] = 0xAA000000u | (static_cast<uint32_t>(u + 1) << 16) | (v + 1);
  }
  return t;
}

RESOURCE flatTexture(int32_t w, int32_t h, uint32_t colour) {
  RESOURCE t(w, h, "texture");
  for (int i = 0; i < t.pixelCount; ++i) t.longData[i] = colour;
  return t;
}

uint32_t texelAt(int u, int v) { return (static_cast<uint32_t>(u + 1) << 16) | (v + 1); }

// Draws a triangle with both sides visible and the face values computed.
void triangle(RESOURCE& buffer, RESOURCE& texture, VECTOR* p, VECTOR* t, int32_t mode = 0, unsigned char trans = 255,
              int32_t split = 0) {
  buffer.X3DTEXTURE3SKIN(texture, p, t, true, true, mode, 0, trans, nullptr, -100, -100, split);
}

}  // namespace

TEST(X3dSpan, TexelsDepthAndClipping) {
  Frame f;
  RESOURCE tex = gridTexture(4, 2);
  // Four pixels, u from texel 0 to texel 4 (exclusive): one texel each; row 1 of the texture.
  f.buffer.X3DTEXTURELINE(tex, 3, 10, 13, 0, 256 + 128, 4 * 256, 256 + 128, 20 * 256, 20 * 256, 0, 0, 255);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.word(10 + i, 3), 0x14000000u | texelAt(i, 1)) << i;  // the texel's top byte becomes the depth
  }
  EXPECT_EQ(f.depth(9, 3), 255u);
  EXPECT_EQ(f.depth(14, 3), 255u);
  // Ends given right to left are swapped; a start left of the frame advances the texel walk.
  f.buffer.X3DTEXTURELINE(tex, 5, 1, -2, 4 * 256, 0, 0, 0, 10 * 256, 10 * 256, 0, 0, 255);
  EXPECT_EQ(f.colour(0, 5), texelAt(2, 0));
  EXPECT_EQ(f.colour(1, 5), texelAt(3, 0));
  // Rows and columns outside the frame draw nothing, and a span past the right edge stops there.
  const int before = f.drawn();
  f.buffer.X3DTEXTURELINE(tex, -1, 0, 10, 0, 0, 0, 0, 256, 256, 0, 0, 255);
  f.buffer.X3DTEXTURELINE(tex, kFrameH, 0, 10, 0, 0, 0, 0, 256, 256, 0, 0, 255);
  f.buffer.X3DTEXTURELINE(tex, 0, kFrameW, kFrameW + 10, 0, 0, 0, 0, 256, 256, 0, 0, 255);
  EXPECT_EQ(f.drawn(), before);
  f.buffer.X3DTEXTURELINE(tex, kFrameH - 1, kFrameW - 2, 1000000, 0, 0, 0, 0, 256, 256, 0, 0, 255);
  EXPECT_EQ(f.drawn(), before + 2);
}

TEST(X3dSpan, DepthTestIsStrictAndShifted) {
  Frame f(1000);  // depth shift 2
  RESOURCE red = flatTexture(4, 4, 0xFF0000), blue = flatTexture(4, 4, 0x0000FF);
  f.buffer.X3DTEXTURELINE(red, 0, 0, 3, 0, 0, 0, 0, 400 * 256, 400 * 256, 0, 0, 255);
  EXPECT_EQ(f.word(0, 0), 0x64FF0000u);  // 400 >> 2 = 100
  f.buffer.X3DTEXTURELINE(blue, 0, 0, 3, 0, 0, 0, 0, 403 * 256, 403 * 256, 0, 0, 255);
  EXPECT_EQ(f.colour(0, 0), 0xFF0000u);  // same depth byte: not drawn
  f.buffer.X3DTEXTURELINE(blue, 0, 0, 3, 0, 0, 0, 0, 396 * 256, 396 * 256, 0, 0, 255);
  EXPECT_EQ(f.word(0, 0), 0x630000FFu);
  // Depths beyond the cleared range wrap around in the byte.
  f.buffer.X3DTEXTURELINE(red, 1, 0, 3, 0, 0, 0, 0, 1028 * 256, 1028 * 256, 0, 0, 255);
  EXPECT_EQ(f.depth(0, 1), 1u);
}

TEST(X3dSpan, TransparencyBandsAndDrawModes) {
  struct Case {
    int32_t mode;
    unsigned char transparency;
    uint32_t colour;
  };
  // Texel 0xFCFCFC over the cleared colour 0x404040.
  const Case cases[] = {
      {2, 0, 0x404040},   {2, 31, 0x404040},  {2, 32, 0x6F6F6F},  {2, 96, 0x6F6F6F},  {2, 97, 0x9E9E9E},
      {2, 128, 0x9E9E9E}, {2, 160, 0x9E9E9E}, {2, 161, 0xCDCDCD}, {2, 224, 0xCDCDCD}, {2, 225, 0xFCFCFC},
      {2, 255, 0xFCFCFC}, {0, 0, 0xFCFCFC},   {1, 255, 0x404040}, {3, 255, 0x404040}, {-1, 255, 0x404040},
  };
  RESOURCE tex = flatTexture(8, 8, 0x11FCFCFC);
  for (const Case& c : cases) {
    Frame f(255, 0x404040);
    f.buffer.X3DTEXTURELINE(tex, 0, 0, 0, 0, 0, 0, 0, 256, 256, c.mode, 0x404040, c.transparency);
    EXPECT_EQ(f.colour(0, 0), c.colour) << "mode " << c.mode << " transparency " << int(c.transparency);
    const uint32_t d = c.colour == 0x404040 ? 255 : 1;
    EXPECT_EQ(f.depth(0, 0), d);
  }
}

TEST(X3dSpan, TextureWidths) {
  struct Case {
    int32_t width;
    bool drawn;
    bool flat;
  };
  const Case cases[] = {{1, true, true},    {2, true, true},    {3, false, false},  {4, true, false},
                        {5, false, false},  {48, false, false}, {64, true, false},  {256, true, false},
                        {512, false, false}};
  for (const Case& c : cases) {
    Frame f;
    RESOURCE tex = gridTexture(c.width, 2);
    // Texel column 1 at pixel 1 for the widths that address by column.
    f.buffer.X3DTEXTURELINE(tex, 0, 0, 1, 0, 0, 2 * 256, 0, 256, 256, 0, 0, 255);
    if (!c.drawn) {
      EXPECT_EQ(f.drawn(), 0) << c.width;
      continue;
    }
    EXPECT_EQ(f.colour(1, 0), c.flat ? texelAt(0, 0) : texelAt(1, 0)) << c.width;
  }
  // Rows beyond the texture are read from its last row; columns wrap within the row.
  Frame f;
  RESOURCE tex = gridTexture(4, 3);
  f.buffer.X3DTEXTURELINE(tex, 0, 0, 0, 5 * 256, 40 * 256, 5 * 256, 40 * 256, 256, 256, 0, 0, 255);
  f.buffer.X3DTEXTURELINE(tex, 1, 0, 0, 0, -9 * 256, 0, -9 * 256, 256, 256, 0, 0, 255);
  EXPECT_EQ(f.colour(0, 0), texelAt(1, 2));
  EXPECT_EQ(f.colour(0, 1), texelAt(0, 0));
}

TEST(X3dTriangle, NearClipping) {
  RESOURCE tex = flatTexture(4, 4, 0xFF8040);
  {
    Frame f;
    VECTOR p[3] = {{-5, -5, 8}, {5, -5, 2}, {0, 5, 1}};
    VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    triangle(f.buffer, tex, p, t);
    EXPECT_EQ(f.drawn(), 0);
    EXPECT_EQ(f.buffer.param2, 2u);
  }
  {
    // One vertex in front of the near plane: three triangles, the arrays left holding the last.
    Frame f;
    VECTOR p[3] = {{-20, -20, 100}, {0, 10, 4}, {20, -20, 100}};
    VECTOR t[3] = {{0, 0, 0}, {2, 4, 0}, {4, 0, 0}};
    // Face values given as square-on, so the pieces are drawn without being cut further.
    VECTOR n(0, 0, -1);
    f.buffer.X3DTEXTURE3SKIN(tex, p, t, true, true, 0, 0, 255, &n, 1, 1, 0);
    EXPECT_GT(f.drawn(), 0);
    EXPECT_EQ(f.buffer.param2, 1u + 1u + 3u);
    // Near vertex 1, so (A, B) = (0, 2): the last piece is (CB, M, B) in slots (1, 0, 2).
    EXPECT_DOUBLE_EQ(p[1].z, 8);
    EXPECT_DOUBLE_EQ(p[1].x, 20 * 4.0 / 96);
    EXPECT_DOUBLE_EQ(p[1].y, 10 - 30 * 4.0 / 96);
    EXPECT_DOUBLE_EQ(t[1].x, 2 + 2 * 4.0 / 96);
    EXPECT_DOUBLE_EQ(p[0].x, 0);  // the middle of A and B
    EXPECT_DOUBLE_EQ(p[0].z, 100);
    EXPECT_DOUBLE_EQ(t[0].x, 2);
    EXPECT_DOUBLE_EQ(p[2].x, 20);
  }
  {
    // Two near vertices are moved onto z = 8 in the caller's arrays.
    Frame f;
    VECTOR p[3] = {{-4, -1, 4}, {4, -1, 4}, {0, 1, 12}};
    VECTOR t[3] = {{0, 0, 0}, {4, 0, 0}, {2, 4, 0}};
    triangle(f.buffer, tex, p, t);
    EXPECT_GT(f.drawn(), 0);
    EXPECT_DOUBLE_EQ(p[0].z, 8);
    EXPECT_DOUBLE_EQ(p[1].z, 8);
    EXPECT_DOUBLE_EQ(p[0].x, -2);
    EXPECT_DOUBLE_EQ(t[0].x, 1);
    EXPECT_DOUBLE_EQ(t[1].y, 2);
  }
}

TEST(X3dTriangle, CullingBySide) {
  RESOURCE tex = flatTexture(4, 4, 0xFFFFFF);
  struct Case {
    double facing;
    bool front, back, drawn;
  };
  const Case cases[] = {
      {0.5, true, false, true},  {0.5, false, true, false}, {-0.5, true, false, false}, {-0.5, false, true, true},
      {0, true, false, false},   {0, false, true, true},    {-0.5, true, true, true},   {0.5, false, false, false},
  };
  for (const Case& c : cases) {
    Frame f;
    VECTOR p[3] = {{-10, -10, 50}, {10, -10, 50}, {0, 10, 50}};
    VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    VECTOR n(0, 0, -1);
    f.buffer.X3DTEXTURE3SKIN(tex, p, t, c.front, c.back, 0, 0, 255, &n, c.facing, -1, 0);
    EXPECT_EQ(f.drawn() > 0, c.drawn) << c.facing << " " << c.front << c.back;
  }
  // Computed facing: this winding has its normal along the view ray, which counts as the front.
  Frame f;
  VECTOR p[3] = {{-10, -10, 50}, {10, -10, 50}, {0, 10, 50}};
  VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
  f.buffer.X3DTEXTURE3SKIN(tex, p, t, false, true, 0, 0, 255, nullptr, -100, -100, 0);
  EXPECT_EQ(f.drawn(), 0);
  f.buffer.X3DTEXTURE3SKIN(tex, p, t, true, false, 0, 0, 255, nullptr, -100, -100, 0);
  EXPECT_GT(f.drawn(), 0);
  // A face seen edge-on (facing 0) is culled when its back is hidden, drawn as a sliver otherwise.
  Frame edge;
  VECTOR e[3] = {{0, -10, 50}, {0, 10, 50}, {0, 0, 100}};
  edge.buffer.X3DTEXTURE3SKIN(tex, e, t, true, false, 0, 0, 255, nullptr, -100, -100, 0);
  EXPECT_EQ(edge.drawn(), 0);
  edge.buffer.X3DTEXTURE3SKIN(tex, e, t, true, true, 0, 0, 255, nullptr, -100, -100, 0);
  EXPECT_GT(edge.drawn(), 0);
}

TEST(X3dTriangle, SubdivisionFollowsSizeAndObliqueness) {
  RESOURCE tex = flatTexture(4, 4, 0xFFFFFF);
  {
    // Square-on and far larger than the frame: one call.
    Frame f;
    VECTOR p[3] = {{-400, -400, 50}, {400, -400, 50}, {0, 400, 50}};
    VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    triangle(f.buffer, tex, p, t);
    EXPECT_EQ(f.buffer.param2, 2u);
    EXPECT_EQ(f.drawn(), kFrameW * kFrameH);
  }
  {
    // A large floor seen at a grazing angle: cut down to level 4, 4^4 = 256 pieces.
    Frame f;
    VECTOR p[3] = {{-500, 2, 20}, {500, 2, 20}, {0, 2, 40}};
    VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    triangle(f.buffer, tex, p, t);
    EXPECT_EQ(f.buffer.param2, 1u + 1 + 4 + 16 + 64 + 256);
    EXPECT_GT(f.drawn(), 0);
  }
  {
    // Small on screen: never cut, however oblique.
    Frame f;
    VECTOR p[3] = {{-1, 2, 200}, {1, 2, 200}, {0, 2, 260}};
    VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    triangle(f.buffer, tex, p, t);
    EXPECT_EQ(f.buffer.param2, 2u);
  }
}

TEST(X3dTriangle, MiddleVertexBelowTheFrameKeepsTheLastRow) {
  Frame f;
  RESOURCE tex = flatTexture(4, 4, 0xFFFFFF);
  // Top vertex inside the frame, the other two far below it.
  VECTOR p[3] = {{0, -5, 50}, {-100, 100, 50}, {100, 101, 50}};
  VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
  VECTOR n(0, 0, -1);
  f.buffer.X3DTEXTURE3SKIN(tex, p, t, true, true, 0, 0, 255, &n, 1, 1, 0);
  EXPECT_EQ(f.depth(kFrameW / 2, kFrameH - 1), 50u);
  EXPECT_EQ(f.depth(kFrameW / 2, kFrameH - 2), 50u);
}

TEST(X3dTriangle, DegenerateAndHostilePointsDrawNothingOutside) {
  RESOURCE tex = gridTexture(16, 16);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const VECTOR bad[][3] = {
      {{0, 0, 50}, {10, 10, 50}, {20, 20, 50}},        // collinear
      {{nan, 0, 50}, {10, 0, 50}, {0, 10, 50}},        // NaN
      {{-1e300, 0, 50}, {1e300, 0, 60}, {0, 1e300, 70}},  // huge
      {{-inf, 0, 50}, {10, 0, 50}, {0, 10, 50}},
      {{-1, -1, 1e-300}, {1, -1, 1e-300}, {0, 1, 9}},  // z near 0
  };
  for (const auto& tri : bad) {
    for (int split : {0, 1, 4}) {
      Frame f;
      VECTOR p[3] = {tri[0], tri[1], tri[2]};
      VECTOR t[3] = {{0, 0, 0}, {1e12, 0, 0}, {0, -1e12, 0}};
      triangle(f.buffer, tex, p, t, 0, 255, split);
    }
  }
  // Collinear points and points behind the eye without clipping draw nothing.
  Frame f;
  VECTOR line[3] = {{0, 0, 50}, {10, 10, 50}, {20, 20, 50}};
  VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
  triangle(f.buffer, tex, line, t);
  VECTOR behind[3] = {{-10, -10, 50}, {10, -10, 50}, {0, 10, -5}};
  triangle(f.buffer, tex, behind, t, 0, 255, 1);
  EXPECT_EQ(f.drawn(), 0);
}

TEST(X3dQuad, PlanarQuadShowsTheWholeTextureOnce) {
  Frame f(511);
  RESOURCE tex = gridTexture(4, 4);
  // z = 256 maps camera units 1:1 to pixels: the quad covers (16, 16) to (48, 48).
  const VECTOR p[4] = {{-16, -16, 256}, {16, -16, 256}, {-16, 16, 256}, {16, 16, 256}};
  f.buffer.X3DTEXTURE4(tex, p, true, true, 0, 0, 255, nullptr, -100, -100, 0);
  EXPECT_EQ(f.buffer.param2, 1u + 4u);
  for (int v = 0; v < 4; ++v) {
    for (int u = 0; u < 4; ++u) {
      EXPECT_EQ(f.colour(16 + 8 * u + 4, 16 + 8 * v + 4), texelAt(u, v)) << u << "," << v;
    }
  }
  EXPECT_EQ(f.colour(17, 17), texelAt(0, 0));
  EXPECT_EQ(f.depth(20, 20), 128u);
  EXPECT_EQ(f.depth(15, 30), 255u);
  EXPECT_EQ(f.depth(30, 49), 255u);
  // The given texel corners of the skin form: a quarter turn of the texture.
  Frame g;
  const VECTOR t[4] = {{4, 0, 0}, {4, 4, 0}, {0, 0, 0}, {0, 4, 0}};
  g.buffer.X3DTEXTURE4SKIN(tex, p, t, true, true, 0, 0, 255, nullptr, -100, -100, 0);
  EXPECT_EQ(g.colour(16 + 4, 16 + 4), texelAt(3, 0));
  EXPECT_EQ(g.colour(48 - 4, 16 + 4), texelAt(3, 3));
  EXPECT_EQ(g.colour(16 + 4, 48 - 4), texelAt(0, 0));
}

TEST(X3dQuad, NearerSurfaceWinsInEitherOrder) {
  RESOURCE red = flatTexture(4, 4, 0xFF0000), blue = flatTexture(4, 4, 0x0000FF);
  const VECTOR nearQuad[4] = {{-8, -8, 100}, {8, -8, 100}, {-8, 8, 100}, {8, 8, 100}};
  const VECTOR farQuad[4] = {{-40, -40, 200}, {40, -40, 200}, {-40, 40, 200}, {40, 40, 200}};
  for (bool nearFirst : {true, false}) {
    Frame f;
    if (nearFirst) f.buffer.X3DTEXTURE4(red, nearQuad, true, true, 0, 0, 255, nullptr, -100, -100, 0);
    f.buffer.X3DTEXTURE4(blue, farQuad, true, true, 0, 0, 255, nullptr, -100, -100, 0);
    if (!nearFirst) f.buffer.X3DTEXTURE4(red, nearQuad, true, true, 0, 0, 255, nullptr, -100, -100, 0);
    EXPECT_EQ(f.word(32, 32), 0x64FF0000u);
    EXPECT_EQ(f.word(5, 32), 0xC80000FFu);
  }
}

namespace {

// The billboard target: colour in the node's own image, size in child 0, depth in child 2 and runs
// in child 3.
struct FatFrame {
  RESOURCE node;
  FatFrame() : node(kFrameW, kFrameH, "frame") {
    node.ADD(RESOURCE(kFrameW, kFrameH, "size"));
    node.ADD(RESOURCE(kFrameW, kFrameH, "light"));
    node.ADD(RESOURCE(kFrameW, kFrameH, "depth"));
    node.ADD(RESOURCE(kFrameW, kFrameH, "runs"));
    node.param1 = 20;
    for (int i = 0; i < kFrameW * kFrameH; ++i) depth()[i] = 0xFFFFFFFFu;
  }
  uint32_t* colour() { return node.longData; }
  uint32_t* depth() { return node.GET(2).longData; }
  uint32_t* runs() { return node.GET(3).longData; }
};

}  // namespace

TEST(X3dBillboard, NearerWinsAndTextureRunsFromTheFirstPoint) {
  RESOURCE red = flatTexture(4, 4, 0xFF0000), blue = flatTexture(4, 4, 0x0000FF);
  const VECTOR nearQuad[4] = {{-1600, -1600, 200 * 256}, {1600, -1600, 200 * 256}, {-1600, 1600, 200 * 256},
                              {1600, 1600, 200 * 256}};
  const VECTOR farQuad[4] = {{-8000, -8000, 400 * 256}, {8000, -8000, 400 * 256}, {-8000, 8000, 400 * 256},
                             {8000, 8000, 400 * 256}};
  for (bool nearFirst : {true, false}) {
    FatFrame f;
    if (nearFirst) f.node.X3DFAT4(nearQuad, red, false);
    f.node.X3DFAT4(farQuad, blue, false);
    if (!nearFirst) f.node.X3DFAT4(nearQuad, red, false);
    EXPECT_EQ(f.colour()[32 * kFrameW + 32], 0xFF0000u) << nearFirst;
    EXPECT_EQ(f.depth()[32 * kFrameW + 32], 200u * 256) << nearFirst;
    EXPECT_EQ(f.colour()[32 * kFrameW + 16], 0x0000FFu) << nearFirst;
    EXPECT_EQ(f.colour()[2 * kFrameW + 32], 0u) << nearFirst;
  }
  // A texture whose texel shows its place: columns run toward the second point, rows toward the
  // third; mirrored, the walk starts from the far corner.
  RESOURCE grid = gridTexture(4, 4);
  FatFrame plain, mirrored;
  plain.node.X3DFAT4(nearQuad, grid, false);
  mirrored.node.X3DFAT4(nearQuad, grid, true);
  auto at = [](FatFrame& f, int x, int y) { return f.colour()[y * kFrameW + x] & 0xFFFFFF; };
  EXPECT_EQ(at(plain, 25, 25), texelAt(0, 0));
  EXPECT_EQ(at(plain, 40, 25), texelAt(3, 0));  // the span reaches two columns past the edge
  EXPECT_EQ(at(plain, 25, 39), texelAt(0, 3));
  EXPECT_EQ(at(plain, 30, 34), texelAt(1, 2));
  EXPECT_EQ(at(mirrored, 25, 25), texelAt(2, 2));
  EXPECT_EQ(at(mirrored, 38, 25), texelAt(1, 2));
}

TEST(X3dBillboard, RunsRecordedAndJumped) {
  RESOURCE tex = flatTexture(4, 4, 0x00FF00);
  // Row 32 lies inside the lower part only: one span from column 2 to the long edge.
  const VECTOR tri[3] = {{-30, -20, 256}, {30, -20, 256}, {-30, 20, 256}};
  FatFrame f;
  f.node.X3DFAT(tri, tex, false);
  const uint32_t* colour = f.colour() + 32 * kFrameW;
  const uint32_t* run = f.runs() + 32 * kFrameW;
  int first = 0, last = kFrameW - 1;
  while (first < kFrameW && colour[first] == 0) ++first;
  while (last >= 0 && colour[last] == 0) --last;
  ASSERT_GT(last, first + 16);
  // The first segment of the span records 0, the rest the span's last column.
  for (int x = first; x < first + 8; ++x) EXPECT_EQ(run[x], 0u) << x;
  for (int x = first + 8; x <= last; ++x) EXPECT_EQ(run[x], static_cast<uint32_t>(last)) << x;

  // A hidden pixel at column 10 whose run reaches column 20 makes the next span jump over 11..19.
  FatFrame g;
  g.depth()[32 * kFrameW + 10] = 0;
  g.runs()[32 * kFrameW + 10] = 20;
  g.node.X3DFAT(tri, tex, false);
  colour = g.colour() + 32 * kFrameW;
  EXPECT_EQ(colour[9], 0x00FF00u);
  EXPECT_EQ(colour[10], 0u);
  for (int x = 11; x < 20; ++x) EXPECT_EQ(colour[x], 0u) << x;
  EXPECT_EQ(colour[20], 0x00FF00u);
  EXPECT_EQ(g.colour()[31 * kFrameW + 15], 0x00FF00u);  // other rows are whole
}

TEST(X3dBillboard, ClippingAndMissingLayers) {
  RESOURCE tex = flatTexture(4, 4, 0x00FF00);
  // Behind the near plane entirely: nothing; partly: only the part beyond it.
  FatFrame f;
  const VECTOR behind[3] = {{-10, -10, 40}, {10, -10, 30}, {0, 10, 20}};
  f.node.X3DFAT(behind, tex, false);
  for (int i = 0; i < kFrameW * kFrameH; ++i) ASSERT_EQ(f.colour()[i], 0u);
  const VECTOR across[3] = {{-100, -100, 100}, {100, -100, 100}, {0, 100, 10}};
  f.node.X3DFAT(across, tex, false);
  int drawn = 0;
  for (int i = 0; i < kFrameW * kFrameH; ++i) drawn += f.colour()[i] != 0;
  EXPECT_GT(drawn, 0);
  for (int i = 0; i < kFrameW * kFrameH; ++i) {
    if (f.colour()[i]) EXPECT_GE(f.depth()[i], 50u);
  }
  // The interleaved buffer has no layers: billboards leave it alone.
  Frame b;
  const VECTOR quad[4] = {{-10, -10, 100}, {10, -10, 100}, {-10, 10, 100}, {10, 10, 100}};
  b.buffer.X3DFAT4(quad, tex, false);
  EXPECT_EQ(b.drawn(), 0);
}
