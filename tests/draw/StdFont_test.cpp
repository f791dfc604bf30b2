/*
 * Sets font properties both by name through dispatch and through the typed setters, and reads them
 * back in either way. Setters check their range and raise error 380 for a bad value; a real change
 * is announced through FontChanged to every connected holder. hFont() turns the current settings
 * into a GDI font, which is read back as a LOGFONTA to see what arrived.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/StdFont.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::errorNumber;

TEST(StdFont, LateBoundMembersAndDefaults) {
  ObjectRef f = ClassRegistry::instance().create("stdole.StdFont");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->typeName(), "StdFont");
  EXPECT_EQ(dispatch::call(f, "", CallKind::Get, {}).toString(), "MS Sans Serif");  // Name is the default
  EXPECT_EQ(dispatch::invoke(f, "Size").toDouble(), 8.25);
  EXPECT_EQ(dispatch::invoke(f, "Weight").toLong(), 400);
  EXPECT_FALSE(dispatch::invoke(f, "Bold").toBool());

  std::vector<Variant> args{Variant("Tahoma")};
  // The lower-case name reaches the same property as "Name" below, so members are found without
  // regard to case.
  dispatch::call(f, "name", CallKind::Let, args);
  args = {Variant(true)};
  dispatch::call(f, "Italic", CallKind::Let, args);
  EXPECT_EQ(dispatch::invoke(f, "Name").toString(), "Tahoma");
  EXPECT_TRUE(dispatch::invoke(f, "Italic").toBool());
}

TEST(StdFont, SizeIsKeptInTenThousandthsOfAPoint) {
  auto f = make<StdFont>();
  struct Case {
    double set;
    int64_t kept;  // ten-thousandths
  };
  // The value is rounded to the nearest ten-thousandth: 9.123456 becomes 91234.56 and is kept as
  // 91235. The last two cases are the smallest and the largest size allowed, and the last one is
  // also what the final check expects to find.
  for (const Case& c : {Case{8.25, 82500}, Case{9.123456, 91235}, Case{0.0001, 1}, Case{2048, 20480000}}) {
    std::vector<Variant> args{Variant(c.set)};
    dispatch::call(f, "Size", CallKind::Let, args);
    EXPECT_EQ(f->Size().scaled, c.kept) << c.set;
  }
  // Zero is already too small, and 2048.0001 is a single step above the limit.
  for (double bad : {0.0, -1.0, 2048.0001}) {
    std::vector<Variant> args{Variant(bad)};
    EXPECT_EQ(errorNumber([&] { dispatch::call(f, "Size", CallKind::Let, args); }), 380) << bad;
  }
  EXPECT_EQ(f->Size().scaled, 20480000);  // a refused value leaves the size alone
}

// Bold is read off the weight: 600 and above counts as bold. Setting it writes 700 or 400, so a
// finer weight is lost once setBold changes the state.
TEST(StdFont, BoldAndWeightAreOneSetting) {
  auto f = make<StdFont>();
  f->setBold(true);
  EXPECT_EQ(f->Weight(), 700);
  f->setBold(false);
  EXPECT_EQ(f->Weight(), 400);
  struct Case {
    int16_t weight;
    bool bold;
  };
  for (const Case& c : {Case{0, false}, Case{599, false}, Case{600, true}, Case{900, true}, Case{1000, true}}) {
    f->setWeight(c.weight);
    EXPECT_EQ(f->Bold(), c.bold) << c.weight;
  }
  // Weights run from 0 to 1000 with both ends allowed, and a charset must fit in one byte.
  EXPECT_EQ(errorNumber([&] { f->setWeight(1001); }), 380);
  EXPECT_EQ(errorNumber([&] { f->setWeight(-1); }), 380);
  EXPECT_EQ(errorNumber([&] { f->setCharset(256); }), 380);
  EXPECT_EQ(errorNumber([&] { f->setName(""); }), 380);
}

TEST(StdFont, EveryHolderOfASharedFontLearnsOfRealChanges) {
  auto shared = make<StdFont>();
  std::vector<std::string> first, second;
  ScopedConnection a = shared->FontChanged.connect([&](const std::string& p) { first.push_back(p); });
  ScopedConnection b = shared->FontChanged.connect([&](const std::string& p) { second.push_back(p); });
  shared->setSize(Currency::fromScaled(120000));
  shared->setSize(Currency::fromScaled(120000));  // unchanged: no notice
  shared->setBold(true);
  // setBold(true) has already put the weight at 700, so this changes nothing and sends no second
  // notice.
  shared->setWeight(700);  // already 700
  shared->setStrikethrough(true);
  shared->setName("MS Sans Serif");  // the default
  const std::vector<std::string> expected{"Size", "Bold", "Strikethrough"};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);

  // A clone is a separate font: changing it tells the original's holders nothing.
  Ref<StdFont> copy = shared->Clone();
  EXPECT_TRUE(copy->sameAs(*shared));
  copy->setItalic(true);
  EXPECT_FALSE(shared->Italic());
  EXPECT_FALSE(copy->sameAs(*shared));
  EXPECT_EQ(first.size(), 3u);
}

TEST(StdFont, HFontFollowsTheSettings) {
  auto f = make<StdFont>();
  f->setName("Arial");
  f->setUnderline(true);
  f->setCharset(2);
  struct Case {
    int64_t size;  // ten-thousandths of a point
    int32_t height;
  };
  gdi::HFONT before = 0;
  for (const Case& c : {Case{82500, -11}, Case{80000, -11}, Case{120000, -16}, Case{75000, -10}, Case{71250, -10},
                        Case{70000, -9}}) {
    f->setSize(Currency::fromScaled(c.size));
    const gdi::HFONT h = f->hFont();
    ASSERT_NE(h, 0);
    EXPECT_EQ(f->hFont(), h);  // kept while nothing changes
    // Sizes 8.25 and 8 share the height -11, yet the handle must differ: a changed setting is what
    // renews the font, not a changed height.
    EXPECT_NE(h, before);
    before = h;
    gdi::LOGFONTA lf{};
    ASSERT_EQ(gdi::GetObjectA(h, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, c.height) << c.size;
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, 2);
    EXPECT_STREQ(lf.lfFaceName, "Arial");
  }
}

}  // namespace
}  // namespace zrv::draw
