/*
 * Drives picture objects the way late-bound code does: members called by name, painting through
 * Render onto a canvas, and loading and saving with errors compared by number. The painted picture
 * is a 2 x 2 checkerboard, so a flipped or misplaced source changes the letters read back.
 */
#include <gtest/gtest.h>

#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "tests/draw/DrawFixture.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::errorNumber;

Ref<StdPicture> checkerPicture() {
  Image img;
  img.width = 2;
  img.height = 2;
  img.pixels = {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u};  // red, blue / blue, red
  return make<StdPicture>(Picture::fromBitmap(img));
}

TEST(PictureObject, LateBoundMembers) {
  ObjectRef created = ClassRegistry::instance().create("stdole.StdPicture");
  ASSERT_TRUE(created);
  EXPECT_EQ(dispatch::invoke(created, "Type").toLong(), 0);
  EXPECT_EQ(dispatch::invoke(created, "Handle").toLong(), 0);

  Ref<StdPicture> p = checkerPicture();
  EXPECT_EQ(dispatch::invoke(p, "type").toLong(), 1);
  // Himetric at 96 dots per inch: 2 * 2540 / 96 = 52.9, rounded to 53.
  EXPECT_EQ(dispatch::invoke(p, "Width").toLong(), 53);
  EXPECT_EQ(dispatch::invoke(p, "Height").toLong(), 53);
  EXPECT_EQ(dispatch::invoke(p, "hPal").toLong(), 0);
  EXPECT_NE(dispatch::invoke(p, "Handle").toLong(), 0);
  // An empty member name reaches the default member, which answers the handle.
  EXPECT_EQ(dispatch::call(p, "", CallKind::Get, {}).toLong(), p->Handle());
}

TEST(PictureObject, RenderTakesTheSourceInHimetricFromTheBottom) {
  Ref<StdPicture> p = checkerPicture();
  gdi::testing::Canvas c(4, 2);
  c.name(gdi::RGB(255, 0, 0), 'R');
  c.name(gdi::RGB(0, 0, 255), 'B');
  const int32_t w = p->Width();
  const int32_t h = p->Height();
  // Source y counts up from the bottom edge, so an upright copy starts at y = h and runs down by
  // -h.
  p->Render(c.dc(), 0, 0, 2, 2, 0, h, w, -h, Variant());  // upright
  // A source from just above the middle down to the bottom edge: the bottom row alone, stretched
  // over two rows.
  std::vector<Variant> args{Variant(c.dc()), Variant(2), Variant(0), Variant(2), Variant(2), Variant(0),
                            Variant(h / 2 + 1), Variant(w), Variant(-(h / 2 + 1))};
  // The source starts 53 / 2 + 1 = 27 above the bottom, so columns 2 and 3 show blue, red in both
  // rows.
  dispatch::call(p, "Render", CallKind::Method, args);
  EXPECT_EQ(c.picture(), (std::vector<std::string>{"RBBR", "BRBR"}));
  EXPECT_EQ(errorNumber([&] { p->Render(4242, 0, 0, 2, 2, 0, h, w, -h, Variant()); }), 5);
  make<StdPicture>()->Render(c.dc(), 0, 0, 2, 2, 0, 0, 0, 0, Variant());  // empty: nothing, no error
}

TEST(PictureObject, LoadAndSavePicture) {
  EXPECT_EQ(LoadPicture()->Type(), 0);
  // 53 is file not found, 91 an object not set, 481 an invalid picture.
  EXPECT_EQ(errorNumber([] { LoadPicture("C:\\no\\such\\picture.bmp"); }), 53);
  EXPECT_EQ(errorNumber([] { SavePicture(nullptr, "C:\\x.bmp"); }), 91);
  EXPECT_EQ(errorNumber([] { SavePicture(make<StdPicture>(), "C:\\x.bmp"); }), 481);
}

}  // namespace
}  // namespace zrv::draw
