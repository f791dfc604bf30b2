#include <gtest/gtest.h>

#include <cstdint>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"

using namespace zrv::nerrix;

namespace {

constexpr int32_t kW = 16, kH = 12;

uint32_t& colourWord(RESOURCE& b, int x, int y) { return b.longData[2 * (y * b.width + x)]; }
uint32_t& lightWord(RESOURCE& b, int x, int y) { return b.longData[2 * (y * b.width + x) + 1]; }

RESOURCE frame(uint32_t color, uint32_t light, uint32_t zMax) {
  RESOURCE b;
  b.X3DCREATE(kW, kH);
  b.X3DCLEAR(color, light, zMax);
  return b;
}

// A node with the three layers the light spots read: size, light and depth.
RESOURCE lightTarget(int32_t w, int32_t h, int32_t depthValue) {
  RESOURCE node;
  node.ADD(RESOURCE(w, h, "colour"));
  node.ADD(RESOURCE(w, h, "light"));
  node.ADD(RESOURCE(w, h, "depth"));
  RESOURCE& depth = node.GET(2);
  for (int i = 0; i < depth.pixelCount; ++i) depth.longData[i] = static_cast<uint32_t>(depthValue);
  return node;
}

uint32_t renderOne(RESOURCE& b, int32_t mode, int32_t fadeDivide, int32_t fadeOffset) {
  RESOURCE target(kW, kH, "target");
  b.X3DRENDER(target, mode, fadeDivide, fadeOffset, 0x123456);
  return target.longData[0];
}

}  // namespace

TEST(X3dBuffer, CreateDescribesTheLogicalFrame) {
  RESOURCE b;
  b.X3DCREATE(kW, kH);
  EXPECT_EQ(b.name, "X3D Buffer");
  EXPECT_EQ(b.type, ID_ResType_Bitmap);
  EXPECT_EQ(b.width, kW);
  EXPECT_EQ(b.height, kH);
  EXPECT_EQ(b.pixelCount, kW * kH);
  EXPECT_EQ(b.dataSize, 2 * kW * kH * 4);
}

TEST(X3dBuffer, ClearSetsWordsDepthShiftAndCounter) {
  struct Case {
    uint32_t zMax, shift;
  };
  for (Case c : {Case{0, 0}, Case{255, 0}, Case{256, 1}, Case{511, 1}, Case{1000, 2}, Case{0xFFFFFFFFu, 24}}) {
    RESOURCE b = frame(0xAB123456, 0x77ABCDEF, c.zMax);
    EXPECT_EQ(b.param1, c.shift) << c.zMax;
    EXPECT_EQ(b.param2, 1u);
  }
  RESOURCE b = frame(0xAB123456, 0x77ABCDEF, 100);
  for (int i = 0; i < kW * kH; ++i) {
    ASSERT_EQ(b.longData[2 * i], 0xFF123456u);
    ASSERT_EQ(b.longData[2 * i + 1], 0x00ABCDEFu);
  }
  b.X3DNEXT();
  b.X3DNEXT();
  EXPECT_EQ(b.param2, 3u);

  colourWord(b, 3, 4) = 0x10AABBCC;
  lightWord(b, 3, 4) = 0x00010203;
  b.X3DCLEARZ();
  EXPECT_EQ(colourWord(b, 3, 4), 0xFFAABBCCu);
  EXPECT_EQ(lightWord(b, 3, 4), 0x00010203u);
}

TEST(X3dBuffer, RenderModes) {
  // Right after a clear every depth byte is 255: fog leaves the modulated colour alone.
  RESOURCE b = frame(0x80FF40, 0x8080FF, 255);
  for (int mode : {0, 1, 2, 7, -1}) EXPECT_EQ(renderOne(b, mode, 3, 10), 0x407F3Fu) << mode;
  EXPECT_EQ(renderOne(b, 3, 0, 0), 0xFFFFFFu);

  struct Case {
    uint32_t colour, light;
    int32_t mode, fadeDivide, fadeOffset;
    uint32_t out;
  };
  const Case cases[] = {
      // depth 100, no divide, no offset: colour scaled by 155/256 before the light
      {0x64FFFFFF, 0xFFFFFF, 1, 0, 0, 0x999999},
      // an offset past the depth leaves f at 0: scaled by 255/256 only
      {0x64FFFFFF, 0xFFFFFF, 1, 0, 255, 0xFDFDFD},
      {0x64FFFFFF, 0xFFFFFF, 1, 0, 100000, 0xFDFDFD},
      // f = 255 to white: full light gives 0xFEFEFE whatever the colour
      {0xC8123456, 0xFFFFFF, 2, 1, 0, 0xFEFEFE},
      {0xC8000000, 0x808080, 2, 5, 0, 0x7F7F7F},
      // to white, part way: ((c*g >> 8) + f) * l >> 8 with f = 100, g = 155
      {0x640000FF, 0xFFFFFF, 2, 0, 0, 0x6363FD},
      {0x00ABCDEF, 0x000000, 3, 0, 0, 0x000000},
      {0x7F000000, 0x000000, 3, 0, 0, 0x7F7F7F},
      // a divide of 33 acts as 1
      {0x64FFFFFF, 0xFFFFFF, 1, 33, 0, 0x353535},
  };
  for (const Case& c : cases) {
    colourWord(b, 0, 0) = c.colour;
    lightWord(b, 0, 0) = c.light;
    EXPECT_EQ(renderOne(b, c.mode, c.fadeDivide, c.fadeOffset), c.out) << std::hex << c.colour << " mode " << c.mode;
  }
}

TEST(X3dBuffer, RenderIntoAnotherSizeGivesGrey) {
  RESOURCE b = frame(0x112233, 0xFFFFFF, 255);
  RESOURCE target(kW + 1, kH, "target");
  b.X3DRENDER(target, 0, 0, 0, 0);
  for (int i = 0; i < target.pixelCount; ++i) ASSERT_EQ(target.longData[i] & 0xFFFFFF, 0x323232u);
  EXPECT_EQ(colourWord(b, 0, 0), 0xFF112233u);
}

TEST(X3dBuffer, FlashLightSpot) {
  RESOURCE node = lightTarget(kW, kH, 0);
  const uint32_t* light = node.GET(1).longData;
  // z = 256: the projection is 1:1, the spot centred on (8, 6) with radius 3.
  node.X3DFLASHLIGHT(VECTOR(0, 0, 256), 3, 0x204080);
  EXPECT_EQ(light[6 * kW + 8], 0x204080u);  // the centre gets level 255
  EXPECT_EQ(light[6 * kW + 9], (0x20 * 85 / 255) << 16 | (0x40 * 85 / 255) << 8 | (0x80 * 85 / 255));
  EXPECT_EQ(light[6 * kW + 12], 0u);
  EXPECT_EQ(light[2 * kW + 8], 0u);
  EXPECT_EQ(light[6 * kW + 11], 0u);  // on the rim the level is 0
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if ((x - 8) * (x - 8) + (y - 6) * (y - 6) >= 9) EXPECT_EQ(light[y * kW + x], 0u) << x << "," << y;
    }
  }
  // A second spot adds; channels stop at 255.
  node.X3DFLASHLIGHT(VECTOR(0, 0, 256), 3, 0x204080);
  node.X3DFLASHLIGHT(VECTOR(0, 0, 256), 3, 0x204080);
  EXPECT_EQ(light[6 * kW + 8], 0x60C0FFu);
}

TEST(X3dBuffer, LightSpotCutByTheFrame) {
  RESOURCE node = lightTarget(kW, kH, 0);
  const uint32_t* light = node.GET(1).longData;
  // Centred on the top-left pixel: only the quarter inside the frame is lit.
  node.X3DFLASHLIGHT(VECTOR(-8, -6, 256), 4, 0xFFFFFF);
  EXPECT_EQ(light[0], 0xFFFFFFu);
  EXPECT_EQ(light[2], 0x7F7F7Fu);
  EXPECT_EQ(light[2 * kW], 0x7F7F7Fu);
  EXPECT_EQ(light[4 * kW + 4], 0u);
  // A spot beyond the right edge and one behind the eye light nothing.
  RESOURCE other = lightTarget(kW, kH, 0);
  other.X3DFLASHLIGHT(VECTOR(10000, 0, 256), 4, 0xFFFFFF);
  other.X3DFLASHLIGHT(VECTOR(0, 0, -256), 4, 0xFFFFFF);
  other.X3DFLASHLIGHT(VECTOR(0, 0, 256), 0.5, 0xFFFFFF);  // projected radius below 1
  other.X3DLIGHT(VECTOR(0, 0, 0), 4, 0xFFFFFF);
  for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(other.GET(1).longData[i], 0u);
}

TEST(X3dBuffer, LightSpotFollowsDepth) {
  // Surfaces at the spot's depth are lit fully at the centre; far ones are not lit at all.
  RESOURCE node = lightTarget(kW, kH, 256);
  uint32_t* depth = node.GET(2).longData;
  const uint32_t* light = node.GET(1).longData;
  depth[6 * kW + 9] = 100000;  // far behind the spot
  depth[7 * kW + 8] = 258;     // two units behind: k = 2 at this pixel, so inside the window
  node.X3DLIGHT(VECTOR(0, 0, 256), 3, 0xFFFFFF);
  EXPECT_EQ(light[6 * kW + 8], 0xFFFFFFu);
  EXPECT_EQ(light[6 * kW + 9], 0u);
  // k = trunc(3 - 1.025) = 1, m = 2: outside the window z - k .. z + k.
  EXPECT_EQ(light[7 * kW + 8], 0u);
  EXPECT_EQ(light[6 * kW + 7], 0x555555u);
}

TEST(X3dBuffer, LightsNeedTheLayers) {
  RESOURCE b = frame(0, 0x101010, 255);
  b.X3DLIGHT(VECTOR(0, 0, 256), 3, 0xFFFFFF);
  b.X3DFLASHLIGHT(VECTOR(0, 0, 256), 3, 0xFFFFFF);
  for (int i = 0; i < kW * kH; ++i) ASSERT_EQ(b.longData[2 * i + 1], 0x101010u);
  // Layers smaller than the size layer are lit only inside their own pixels.
  RESOURCE node;
  node.ADD(RESOURCE(kW, kH, "colour"));
  node.ADD(RESOURCE(4, 4, "light"));
  node.ADD(RESOURCE(2, 2, "depth"));
  node.X3DFLASHLIGHT(VECTOR(0, 0, 256), 30, 0xFFFFFF);
  node.X3DLIGHT(VECTOR(0, 0, 256), 30, 0xFFFFFF);
  EXPECT_NE(node.GET(1).longData[15], 0u);
}
