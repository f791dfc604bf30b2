// The image class: its defaults and colour rule, the tree members, files, copies and geometry,
// the byte tables.
#include <gtest/gtest.h>

#include <fstream>

#include "engineclasses/cls_GERes.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/engineclasses/EngineTesting.h"

namespace zrv::lomast {
namespace {

using etest::errorOf;

using etest::engineColour;

Ref<cls_GERes> image(int32_t w, int32_t h, const std::string& name = "") {
  auto r = make<cls_GERes>();
  r->CREATE(ID_ResType_Bitmap, name, w, h);
  return r;
}

TEST(Res, NewObjectOwnsATenByTenImage) {
  auto r = make<cls_GERes>();
  EXPECT_EQ(r->x(), 10);
  EXPECT_EQ(r->y(), 10);
  EXPECT_FALSE(r->VIRTUAL);
  EXPECT_NE(r->ID, 0);
  const int32_t handle = r->ID;
  r.reset();
  EXPECT_EQ(mdl_Vessik::GE_Resource_GetX(handle), 0);  // released with its object
}

TEST(Res, PixelTakesEveryStoredDefaultAndConvertsColours) {
  ObjectRef r = ClassRegistry::instance().create("ZRV_Lomast.cls_GERes");
  auto& res = dynamic_cast<cls_GERes&>(*r);
  dispatch::let(r, "COLOR", Variant(0x0000FF));  // Windows red
  dispatch::invoke(r, "PIXEL", 2, 3);
  EXPECT_EQ(engineColour(res, 2, 3) & 0xFFFFFFu, 0xFF0000u);  // the engine's own red
  EXPECT_EQ(dispatch::invoke(r, "POINT", 2, 3).toLong(), 0x0000FF);
  // -1 always means the stored colour, also where white with all bits was meant.
  res.COLOR = 0x00FF00;
  res.PIXEL(4, 4, -1);
  EXPECT_EQ(res.POINT(4, 4), 0x00FF00);
  // The stored draw mode with its stored key colour: mode 1 skips a source in the key colour.
  res.DRAWMODE = 1;
  res.TRANSCOLOR = 0x123456;
  res.PIXEL(5, 5, 0x123456);
  EXPECT_EQ(res.POINT(5, 5), 0);
  res.PIXEL(5, 5, 0x654321);
  EXPECT_EQ(res.POINT(5, 5), 0x654321);
}

TEST(Res, ExceptionsOfTheDefaultRule) {
  auto r = image(20, 20);
  r->TRANSPARENCY = 10;
  r->LINESAA(0, 3, 19, 11, 0xFFFFFF);  // transparency 128 whatever is stored
  auto at128 = image(20, 20);
  at128->LINESAA(0, 3, 19, 11, 0xFFFFFF, 128);
  auto at10 = image(20, 20);
  at10->LINESAA(0, 3, 19, 11, 0xFFFFFF, 10);
  bool differs = false;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      EXPECT_EQ(r->POINT(x, y), at128->POINT(x, y)) << x << "," << y;
      differs |= at10->POINT(x, y) != at128->POINT(x, y);
    }
  EXPECT_TRUE(differs);

  // BORDERDOTTED: draw mode -1 becomes DRAWMODE AND 1, a second colour of -1 the key colour.
  auto dotted = image(20, 20);
  auto plain = image(20, 20);
  dotted->DRAWMODE = 3;
  dotted->TRANSPARENCY = 255;
  plain->TRANSPARENCY = 255;
  dotted->BORDERDOTTED(0, 0, 19, 19, 0x0000FF, 0x00FF00);
  plain->BORDERDOTTED(0, 0, 19, 19, 0x0000FF, 0x00FF00, 1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(dotted->POINT(i, 0), plain->POINT(i, 0)) << i;
}

TEST(Res, TreeMembers) {
  auto root = image(10, 10, "root");
  auto child = image(4, 4, "first");
  root->ADD(child, "renamed");
  // The new name is the source's own.
  auto again = image(2, 2, "second");
  root->ADD(again);
  EXPECT_EQ(root->COUNT(), 2);
  EXPECT_TRUE(root->EXISTS("renamed"));
  EXPECT_FALSE(root->EXISTS("first"));
  // The source object itself took the new name: added again without one, the copy has it.
  auto elsewhere = image(10, 10);
  elsewhere->ADD(child);
  EXPECT_TRUE(elsewhere->EXISTS("renamed"));
  EXPECT_EQ(root->FIND("second"), 1);
  auto item = root->ITEM(Variant("renamed"));
  EXPECT_TRUE(item->VIRTUAL);
  EXPECT_EQ(item->x(), 4);
  EXPECT_EQ(root->ITEM(Variant(1))->x(), 2);
  EXPECT_EQ(root->ITEMREL("renamed", 1)->x(), 2);
  // A missing name gives a wrapper of the parent itself, which deletes nothing when it goes.
  auto missing = root->ITEM(Variant("nobody"));
  EXPECT_EQ(missing->ID, root->ID);
  missing.reset();
  EXPECT_EQ(root->x(), 10);
  EXPECT_EQ(root->REMOVE(Variant("nobody")), ID_RetCode_Fail);
  EXPECT_EQ(root->REMOVE(Variant("renamed")), ID_RetCode_OK);
  EXPECT_EQ(root->COUNT(), 1);
  EXPECT_EQ(root->REMOVE(Variant(0)), ID_RetCode_OK);
  EXPECT_EQ(root->REMOVE(Variant(0)), ID_RetCode_Fail);
  // The wrapper of a removed child reaches nothing.
  EXPECT_EQ(item->x(), 0);
  item->PIXEL(0, 0, 0xFF);
  // DESTROY on a wrapper leaves the node alive.
  auto wrap = root->ITEM(Variant("x"));
  wrap->DESTROY();
  EXPECT_EQ(wrap->ID, 0);
  EXPECT_EQ(root->x(), 10);
}

TEST(Res, SizeOnAWrapperTakesOwnership) {
  auto root = image(10, 10);
  auto wrap = root->ITEM(Variant("none"));
  wrap->SIZE(3, 4);
  EXPECT_FALSE(wrap->VIRTUAL);
  EXPECT_NE(wrap->ID, root->ID);
  EXPECT_EQ(root->x(), 10);
  const int32_t h = wrap->ID;
  wrap.reset();
  EXPECT_EQ(mdl_Vessik::GE_Resource_GetX(h), 0);
}

TEST(Res, FilesAndBuffers) {
  etest::Scratch scratch;
  auto r = image(6, 4);
  r->FILL(0x336699);
  EXPECT_EQ(r->IMPORT(scratch.path("missing.bmp")), ID_RetCode_Fail);
  EXPECT_EQ(r->x(), 6);
  EXPECT_EQ(r->POINT(0, 0), 0x336699);
  EXPECT_EQ(r->EXPORT(scratch.path("out.bmp")), ID_RetCode_OK);
  EXPECT_EQ(r->EXPORT(scratch.path("no/such/folder/out.bmp")), ID_RetCode_Fail);
  auto back = make<cls_GERes>();
  EXPECT_EQ(back->IMPORT(scratch.path("out.bmp")), ID_RetCode_OK);
  EXPECT_EQ(back->x(), 6);
  EXPECT_EQ(back->POINT(1, 1), 0x336699);
  // Mixed case takes the engine's BMP path as well.
  std::filesystem::copy_file(scratch.path("out.bmp"), scratch.path("mixed.Bmp"));
  auto mixed = make<cls_GERes>();
  EXPECT_EQ(mixed->IMPORT(scratch.path("mixed.Bmp")), ID_RetCode_OK);
  EXPECT_EQ(mixed->x(), 6);
  // SAVE and LOAD only take texts.
  r->SAVE(Variant(5));
  EXPECT_FALSE(std::filesystem::exists(scratch.path("5")));
  r->SAVE(Variant(scratch.path("tree.res")));
  auto loaded = make<cls_GERes>();
  loaded->LOAD(Variant(scratch.path("tree.res")));
  EXPECT_EQ(loaded->x(), 6);
  // JPEG through a text of one character per byte.
  const std::string jpeg = r->STOREJPEG(90);
  ASSERT_GT(jpeg.size(), 100u);
  EXPECT_EQ(static_cast<uint8_t>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(jpeg[1]), 0xD8);
  auto fromJpeg = make<cls_GERes>();
  fromJpeg->READJPEG(jpeg);
  EXPECT_EQ(fromJpeg->x(), 6);
  EXPECT_NEAR(fromJpeg->POINT(2, 2) & 0xFF, 0x99, 6);
}

TEST(Res, CopyKeepsOrDropsNameAndChildren) {
  auto source = image(8, 8, "source");
  source->FILL(0x0000FF);
  auto same = image(8, 8, "kept");
  same->ADD(image(1, 1, "child"));
  same->COPY(source);
  EXPECT_EQ(same->COUNT(), 1);
  EXPECT_TRUE(same->ITEM(Variant("child"))->ID != same->ID);
  EXPECT_EQ(same->POINT(3, 3), 0x0000FF);
  auto other = image(5, 5, "dropped");
  other->ADD(image(1, 1, "child"));
  other->COPY(source);
  EXPECT_EQ(other->COUNT(), 0);
  EXPECT_EQ(other->x(), 8);
  EXPECT_EQ(other->POINT(7, 7), 0x0000FF);
  auto x = image(4, 4);
  x->XCOPY(source);
  EXPECT_EQ(x->x(), 4);
  EXPECT_EQ(x->POINT(3, 3), 0x0000FF);
  auto c = image(1, 1);
  c->CLONE(same);
  EXPECT_EQ(c->COUNT(), 1);
  EXPECT_EQ(c->x(), 8);
}

TEST(Res, TurnsResampleAssignAndScaleBySize) {
  auto r = image(30, 10, "named");
  r->ADD(image(1, 1));
  r->PIXEL(0, 0, 0x0000FF, 0, 0, 255);
  r->TURNRIGHT();
  EXPECT_EQ(r->x(), 10);
  EXPECT_EQ(r->y(), 30);
  EXPECT_EQ(r->COUNT(), 0);
  EXPECT_FALSE(r->EXISTS("named"));
  EXPECT_EQ(r->POINT(9, 0), 0x0000FF);  // the top-left corner went to the top right
  r->TURNLEFT();
  EXPECT_EQ(r->POINT(0, 0), 0x0000FF);
  r->FLIPX();
  EXPECT_EQ(r->POINT(29, 0), 0x0000FF);

  auto s = image(20, 10);
  s->RESAMPLE(0, 5);
  EXPECT_EQ(s->x(), 20);
  s->RESAMPLE(10, 5, false);
  EXPECT_EQ(s->x(), 10);
  EXPECT_EQ(s->y(), 5);

  auto src = image(200, 100);
  src->FILL(0x00FF00);
  auto target = image(100, 100);
  target->ASSIGN(src, 0x0000FF);
  EXPECT_EQ(target->POINT(50, 10), 0x0000FF);  // background above
  EXPECT_EQ(target->POINT(50, 50), 0x00FF00);
  EXPECT_EQ(target->POINT(0, 25), 0x00FF00);
  EXPECT_EQ(target->POINT(99, 74), 0x00FF00);
  EXPECT_EQ(target->POINT(50, 24), 0x0000FF);
  EXPECT_EQ(target->POINT(50, 75), 0x0000FF);
  // Errors ignored: no source at all leaves the filled background.
  target->ASSIGN(nullptr, 0x123456);
  EXPECT_EQ(target->POINT(10, 10), 0x123456);

  auto tall = image(10, 20);
  tall->SCALEBYSIZE(50, 50);
  EXPECT_EQ(tall->x(), 25);
  EXPECT_EQ(tall->y(), 50);
  auto odd = image(3, 7);
  odd->SCALEBYSIZE(5, 5);  // 2.142... x 5
  EXPECT_EQ(odd->x(), 2);
  EXPECT_EQ(odd->y(), 5);
}

TEST(Res, GammaAndEffectTables) {
  auto r = image(4, 4);
  r->FILL(0x404040);
  Variant identity(Array(VarType::Long, 0, 255));
  for (int32_t k = 0; k <= 255; ++k) identity.arrayMut().set(k, Variant(k));
  Variant a = identity, b = identity, c = identity;
  r->GAMMA(a, b, c, 0, -1, 255);
  EXPECT_EQ(r->POINT(1, 1), 0x404040);  // entry k is a(k): an identity table changes nothing
  r->FILL(0xFFFFFF);
  r->GAMMA(a, b, c, 0, -1, 255);
  EXPECT_EQ(r->POINT(1, 1), 0xFFFFFF);  // a full channel stays full
  Variant fromOne(Array(VarType::Long, 1, 255));
  for (int32_t k = 1; k <= 255; ++k) fromOne.arrayMut().set(k, Variant(255 - k));
  Variant d = fromOne, e = fromOne, f = fromOne;
  r->GAMMA(d, e, f, 0, -1, 255);
  EXPECT_EQ(r->POINT(1, 1), 0x000000);
  Variant shortArray(Array(VarType::Long, 1, 100));
  EXPECT_EQ(errorOf([&] { r->GAMMA(shortArray, shortArray, shortArray); }), err::Subscript);
  Variant bad = identity;
  bad.arrayMut().set(7, Variant(300));
  EXPECT_EQ(errorOf([&] { r->GAMMA(bad, bad, bad); }), err::InvalidCall);

  // EFFECT with all zeros and weight 0 divides by 1: the image goes black, no fault.
  r->FILL(0x808080);
  Variant zeros(Array(VarType::Long, {{1, 3}, {1, 3}}));
  for (size_t i = 0; i < 9; ++i) zeros.arrayMut().setAt(i, Variant(0));
  r->EFFECT(zeros);
  EXPECT_EQ(r->POINT(1, 1), 0);
  Variant one = zeros;
  one.arrayMut().set(std::array<int32_t, 2>{2, 2}, Variant(1));
  r->FILL(0x808080);
  r->EFFECT(one);
  EXPECT_EQ(r->POINT(1, 1), 0x808080);
  Variant wrong = zeros;
  wrong.arrayMut().setAt(0, Variant(200));
  EXPECT_EQ(errorOf([&] { r->EFFECT(wrong); }), err::InvalidCall);
  Variant flat(Array(VarType::Long, 1, 9));
  EXPECT_EQ(errorOf([&] { r->EFFECT(flat); }), err::Subscript);
}

TEST(Res, TextureTakesTexelsUnshifted) {
  auto texture = image(16, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) texture->PIXEL(x, y, x * 16 + y * 0x1000, 0, 0, 255);
  auto target = image(16, 16);
  target->TEXTURE(texture, 0, 0, 16, 0, 0, 16, 16, 16, true, true, 0, -1, 255);
  auto unshifted = image(16, 16);
  mdl_Vessik::GE_Resource_Texture(unshifted->ID, texture->ID, 0, 0, 16, 0, 0, 16, 16, 16, 0, 0, 0, 0, 255);
  auto shifted = image(16, 16);
  mdl_Vessik::GE_Resource_Texture(shifted->ID, texture->ID, 0, 0, 16, 0, 0, 16, 16, 16, -1, -1, 0, 0, 255);
  bool differs = false;
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(target->POINT(x, y), unshifted->POINT(x, y)) << x << "," << y;
      differs |= shifted->POINT(x, y) != unshifted->POINT(x, y);
    }
  EXPECT_TRUE(differs);  // the flags as offsets would have moved every texel
}

}  // namespace
}  // namespace zrv::lomast
