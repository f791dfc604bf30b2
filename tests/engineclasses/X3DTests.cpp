// The 3D class over the engine's frame buffer: its size, CLEAR's converted light, the texture
// members' defaults from the buffer's image, point arrays, terrain writing the position back, a
// target of another size, and a small scene rendered into a picture.
#include <gtest/gtest.h>

#include "engineclasses/cls_GEColors.h"
#include "engineclasses/cls_GEX3D.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/engineclasses/EngineTesting.h"

namespace zrv::lomast {
namespace {

using etest::errorOf;

// renderedCentre reads pixel (32, 24) of this frame, and the default quad is built around the same
// middle.
constexpr int32_t kW = 64, kH = 48;

// The fill takes a Windows colour, with red in the low byte, while engineColour answers with red
// in bits 16 to 23. 0x0000FF therefore goes in as red and is read back near 0xFF0000.
Ref<cls_GERes> image(int32_t w, int32_t h, int32_t windowsColour) {
  auto r = make<cls_GERes>();
  r->CREATE(ID_ResType_Bitmap, "", w, h);
  r->FILL(windowsColour);
  return r;
}

Ref<cls_GEVector> v(double x, double y, double z) {
  auto p = make<cls_GEVector>();
  p->FILL(x, y, z);
  return p;
}

// An array of vectors at the given lower bound.
Variant points(int32_t lower, std::initializer_list<Ref<cls_GEVector>> vs) {
  // The upper bound follows from the count: three vectors from 1 give 1 to 3, the same three from
  // 0 give 0 to 2. PointArraysNeedTheIndexesOneToThree relies on that difference.
  Array a(VarType::Object, lower, lower + static_cast<int32_t>(vs.size()) - 1);
  int32_t i = lower;
  for (const auto& p : vs) a.set(i++, Variant(ObjectRef(p)));
  return Variant(std::move(a));
}

// A quadrangle covering the middle of the frame, facing the viewer (corners top left, top right,
// bottom left, bottom right).
Variant quad(double z = 50) { return points(1, {v(-20, -15, z), v(20, -15, z), v(-20, 15, z), v(20, 15, z)}); }

// The buffer's image is made opaque because a texture call that omits its transparency takes the
// image's own. Without this, the tests that pass only a texture and points would depend on the
// image's default.
Ref<cls_GEX3D> frame() {
  auto x3d = make<cls_GEX3D>();
  x3d->CREATE(kW, kH);
  x3d->RESOURCE->TRANSPARENCY = ID_Trans_None;
  return x3d;
}

// The target is a new black image of exactly the frame's size, so 0 means that nothing was drawn
// at the middle. Another size would be filled with grey and never read as 0. The mask drops the
// top byte.
uint32_t renderedCentre(cls_GEX3D& x3d) {
  auto target = image(kW, kH, 0);
  x3d.RENDER(target);
  return etest::engineColour(*target, kW / 2, kH / 2) & 0xFFFFFFu;
}

TEST(X3D, BufferSizeAndTheResourceMadeOnDemand) {
  auto x3d = make<cls_GEX3D>();
  EXPECT_EQ(x3d->x(), 640);
  EXPECT_EQ(x3d->y(), 480);
  x3d->CREATE(kW, kH);
  EXPECT_EQ(x3d->x(), kW);
  // Keeps the first image alive, so that its replacement can't land at the same address and make
  // the comparison below meaningless.
  const Ref<cls_GERes> first = x3d->RESOURCE;
  x3d->RESOURCE = nullptr;
  EXPECT_EQ(x3d->x(), make<cls_GERes>()->x()) << "a new image object";
  ASSERT_TRUE(x3d->RESOURCE);
  EXPECT_NE(x3d->RESOURCE, first);
  x3d->CREATE(10, 20);
  EXPECT_EQ(dispatch::get(x3d, "y").toLong(), 20);
  // Another image assigned is the buffer from then on.
  auto own = make<cls_GERes>();
  x3d->RESOURCE = own;
  // CREATE resizes the assigned object itself, which is why the new width shows through own.
  x3d->CREATE(8, 8);
  EXPECT_EQ(own->x(), 8);
}

TEST(X3D, ClearConvertsItsLightAndDefaultsToWhite) {
  auto tex = image(4, 4, 0xFFFFFF);
  auto x3d = frame();
  x3d->CLEAR();
  x3d->TEXTURE4(tex, quad());
  // A white texture shows the light's colour unchanged, so this pixel tells what CLEAR passed on.
  const uint32_t white = renderedCentre(*x3d);
  EXPECT_GE(white & 0xFF, 0xF0u);
  EXPECT_EQ(white >> 16, white & 0xFF);
  x3d->CLEAR(0x0000FF);  // red as a Windows colour
  x3d->TEXTURE4(tex, quad());
  const uint32_t red = renderedCentre(*x3d);
  EXPECT_GE(red >> 16, 0xF0u);
  // Green and blue must be exactly 0. A light passed on with its bytes unswapped would come out
  // blue and fail here.
  EXPECT_EQ(red & 0xFFFF, 0u);
  // Late bound without arguments.
  dispatch::invoke(x3d, "CLEAR");
  EXPECT_EQ(renderedCentre(*x3d), 0u) << "the buffer colour is 0";
}

TEST(X3D, TextureMembersTakeTheBuffersDefaultsWhenOmitted) {
  auto tex = image(4, 4, 0xFFFFFF);
  auto x3d = frame();
  // The buffer's blending mode with full transparency: the engine draws nothing.
  x3d->RESOURCE->DRAWMODE = ID_DrawMode_Transparent;
  x3d->RESOURCE->TRANSPARENCY = ID_Trans_Full;
  x3d->CLEAR();
  dispatch::invoke(x3d, "TEXTURE4", Variant(ObjectRef(tex)), quad());
  EXPECT_EQ(renderedCentre(*x3d), 0u) << "the buffer's own mode and transparency";
  // The transparency is the seventh argument; the -1 given for the mode leaves that to the buffer.
  // No CLEAR is needed before this call, since the one above drew nothing.
  x3d->TEXTURE4(tex, quad(), true, true, -1, -1, ID_Trans_None);
  EXPECT_NE(renderedCentre(*x3d), 0u) << "only the transparency given";
  // Without this the quad just drawn would still be in the middle and the next check would pass
  // whatever the call did.
  x3d->CLEAR();
  x3d->TEXTURE4(tex, quad(), true, true, ID_DrawMode_Solid);
  EXPECT_NE(renderedCentre(*x3d), 0u) << "only the mode given";
  x3d->RESOURCE->DRAWMODE = ID_DrawMode_Solid;
  x3d->RESOURCE->TRANSPARENCY = ID_Trans_None;
  // Every texture member with its optional arguments left out, late bound.
  const Variant t{ObjectRef(tex)};
  for (const char* member : {"TEXTURE3SKIN", "TEXTURE4SKIN"}) {
    SCOPED_TRACE(member);
    // Clearing in each round keeps the second member from passing on the pixels of the first.
    x3d->CLEAR();
    // Both members get four points, so the three-cornered one also shows that an element beyond
    // index 3 raises no error.
    const Variant tp = points(1, {v(0, 0, 0), v(3, 0, 9), v(0, 3, 9), v(3, 3, 9)});
    dispatch::invoke(x3d, member, t, quad(), tp);
    EXPECT_NE(renderedCentre(*x3d), 0u);
  }
  // The thick members reach engine operations that draw nothing into a plain buffer.
  x3d->CLEAR();
  dispatch::invoke(x3d, "TEXTUREFAT4", t, quad());
  dispatch::invoke(x3d, "TEXTUREFAT3", t, quad());
  x3d->LIGHT(v(0, 0, 50), 10, 0xFFFFFF);
  x3d->FLASHLIGHT(v(0, 0, 50), 10, 0xFFFFFF);
  // One check covers all four calls, because nothing has been cleared since the first of them.
  EXPECT_EQ(renderedCentre(*x3d), 0u);
}

TEST(X3D, PointArraysNeedTheIndexesOneToThree) {
  auto tex = image(4, 4, 0xFFFFFF);
  auto x3d = frame();
  const auto a = v(-20, -15, 50), b = v(20, -15, 50), c = v(0, 15, 50);
  const Variant tp = points(1, {v(0, 0, 0), v(3, 0, 0), v(0, 3, 0)});
  x3d->CLEAR();
  // The array runs from 0 to 2, so index 3 is missing although there are three points.
  EXPECT_EQ(errorOf([&] { x3d->TEXTURE3SKIN(tex, points(0, {a, b, c}), tp); }), err::Subscript);
  EXPECT_EQ(renderedCentre(*x3d), 0u) << "nothing reached the bridge";
  x3d->TEXTURE3SKIN(tex, points(1, {a, b, c}), tp);
  EXPECT_NE(renderedCentre(*x3d), 0u);
  x3d->CLEAR();
  // Both arrays run from 0 to 3 here. The far-off point in element 0 would distort the triangle if
  // it were read as a corner.
  x3d->TEXTURE3SKIN(tex, points(0, {v(99, 99, 99), a, b, c}), points(0, {v(0, 0, 0), v(0, 0, 0), v(3, 0, 0), v(0, 3, 0)}));
  EXPECT_NE(renderedCentre(*x3d), 0u) << "element 0 unused";
  // Four corners need index 4, and this array ends at 3.
  EXPECT_EQ(errorOf([&] { x3d->TEXTURE4(tex, points(1, {a, b, c})); }), err::Subscript);
  EXPECT_EQ(errorOf([&] { x3d->TEXTURE4(nullptr, quad()); }), err::ObjectNotSet);
  // The bounds are right this time, but an element without an object is refused too.
  EXPECT_EQ(errorOf([&] { x3d->TEXTURE4(tex, points(1, {a, b, c, nullptr})); }), err::ObjectNotSet);
  EXPECT_EQ(errorOf([&] { x3d->TEXTURE4(tex, quad(), true, true, -1, -1, -1, Variant("x")); }), err::TypeMismatch);
}

TEST(X3D, TerrainWritesThePositionBackIntoTheSameVector) {
  auto x3d = frame();
  x3d->CLEAR(-1, 0xFFFF);
  const auto map = [](int32_t colour) { return image(33, 33, colour); };
  auto pos = v(30, 123.7, 40);
  // A second reference to the same vector. Had TERRAIN put a new object into pos, the two would
  // differ afterwards.
  const Ref<cls_GEVector> held = pos;
  auto look = make<cls_GEMatrix>();
  look->A1 = look->B2 = look->C3 = look->D4 = 1;
  x3d->TERRAIN(pos, look, look, map(0x808080), map(0), map(0), map(0x808080), map(0), map(0), map(0x808080), map(0),
               map(0), map(0x808080), map(0), map(0), map(0xFFFFFF), make<cls_GERes>(), 100, 2, 100, 1, 2000, 90, 10);
  EXPECT_EQ(pos, held);
  // The height goes in as 123.7 and comes back as 123, while x and Z, whole from the start, stay
  // as they were.
  EXPECT_DOUBLE_EQ(pos->y, 123) << "no ground: the integer part";
  EXPECT_DOUBLE_EQ(pos->x, 30);
  EXPECT_DOUBLE_EQ(pos->Z, 40);
}

TEST(X3D, RenderIntoATargetOfAnotherSizeFillsItGrey) {
  auto x3d = frame();
  x3d->CLEAR();
  // Three pixels too wide (67 against 64) with the right height: one differing side is enough.
  auto target = image(kW + 3, kH, 0);
  x3d->RENDER(target);
  EXPECT_EQ(etest::engineColour(*target, 5, 5) & 0xFFFFFFu, 0x323232u);
  EXPECT_EQ(errorOf([&] { x3d->RENDER(nullptr); }), err::ObjectNotSet);
}

TEST(X3D, ASmallSceneRendered) {
  auto x3d = make<cls_GEX3D>();
  x3d->CREATE(160, 120);
  x3d->RESOURCE->TRANSPARENCY = ID_Trans_None;
  x3d->CLEAR(0xE0FFFF, 3000);
  auto checker = make<cls_GERes>();
  checker->CREATE(ID_ResType_Bitmap, "", 8, 8);
  // Fields with an even x + y, such as (0, 0), get the light colour and the odd ones the dark.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) checker->PIXEL(x, y, (x + y) % 2 ? 0x2040C0 : 0xF0F0F0, 0, -1, 255);
  auto green = image(4, 4, 0x30A030);
  // A floor going into the distance, a wall and a triangle in front of it.
  x3d->TEXTURE4SKIN(checker, points(1, {v(-40, 20, 60), v(40, 20, 60), v(-40, 20, 200), v(40, 20, 200)}),
                    points(1, {v(0, 0, 0), v(8, 0, 0), v(0, 8, 0), v(8, 8, 0)}));
  x3d->TEXTURE4(green, points(1, {v(-40, -40, 150), v(40, -40, 150), v(-40, 20, 150), v(40, 20, 150)}));
  x3d->TEXTURE3SKIN(checker, points(1, {v(-10, 10, 70), v(10, 10, 70), v(0, -12, 70)}),
                    points(1, {v(0, 0, 0), v(8, 0, 0), v(4, 8, 0)}));
  auto target = image(160, 120, 0);
  x3d->RENDER(target);
  const std::string path = etest::writePicture(*target, "x3d-scene");
  EXPECT_FALSE(path.empty());
  const uint32_t wall = etest::engineColour(*target, 40, 30) & 0xFFFFFFu;
  // The wall's texture has green 0xA0 against red 0x30, a lead of 0x70, and the light lowers only
  // blue. A lead above 0x40 therefore tells the wall from the checker and the empty background.
  EXPECT_GT((wall >> 8) & 0xFF, (wall >> 16) + 0x40) << std::hex << wall;
  // The middle of the picture lies inside the triangle, whose depth of 70 is nearer than the
  // wall's 150.
  EXPECT_NE(etest::engineColour(*target, 80, 60) & 0xFFFFFFu, wall) << "the triangle in front of it";
}

}  // namespace
}  // namespace zrv::lomast
