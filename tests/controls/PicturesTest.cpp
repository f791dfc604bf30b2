// Icons on faces (size, position, the narrowed text rectangle, the kept copy, the memory rule,
// overlays) and free-standing pictures, on a memory surface.
#include <algorithm>

#include "FaceFixture.h"
#include "classlib/system/cls_APISystem.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin::test {

namespace {

// Every pixel is opaque red, so the drawn icon can be found again on the surface by its colour
// alone.
Ref<draw::StdPicture> redBitmap(int w, int h) {
  draw::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w * h), 0xFFFF0000u);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

// Edges are inclusive: a 16 pixel icon starting at 6 ends at 21. The start values are inverted, so
// the first pixel found sets all four edges, and an untouched Box{} compares equal to "nothing red
// was drawn".
struct Box {
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  bool operator==(const Box&) const = default;
};

}  // namespace

class IconTest : public FaceTest {
 protected:
  // The rectangle of red pixels on the surface.
  Box red(int w, int h) {
    Box b;
    for (auto [x, y] : marked(w, h)) {
      // Other marked pixels may lie on the surface too; only the icon's colour may widen the box.
      if (at(x, y) != uint32_t(kRed)) continue;
      b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y), b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
    }
    return b;
  }
  // The text rectangle starts as 1, 2, 3, 4, values no layout here would produce together, so a
  // side that hDrawIcon leaves alone can be told from one it sets.
  FaceStyle iconStyle(int pos, const std::string& text, int offset, int size = 16) {
    FaceStyle st;
    st.PictureIconPic = redBitmap(size, size);
    st.PicturePos = pos;
    st.Text = text;
    st.PressOffset = offset;
    st.MainWidth = 100;
    st.TextLeft = 1, st.TextTop = 2, st.TextRight = 3, st.TextBottom = 4;
    return st;
  }
};

TEST_F(IconTest, IconsArePlacedByPositionAndNarrowTheText) {
  struct Case {
    const char* name;
    int pos;
    const char* text;
    int offset;
    Box drawn;
    int textLeft, textTop, textRight, textBottom;
  };
  // The face is 100 x 24 and the icon 16 x 16. "left" draws at x 6 to 21 and y (24 - 16) / 2 = 4,
  // and the text starts at 6 + 16 + 4 = 26. "right" mirrors this: the icon starts at 78 and the
  // text ends 4 before it, at 74. A press offset of 1 moves the left icon by 2 each way but the
  // top icon by 1. Without a caption the icon is centred at (42, 4), yet the text rectangle is
  // narrowed as if there were one.
  const Case cases[] = {
      {"left", 0, "x", 0, {6, 4, 21, 19}, 26, 2, 100, 4},
      {"left pressed", 0, "x", 1, {8, 6, 23, 21}, 26, 2, 100, 4},
      {"right", 1, "x", 0, {78, 4, 93, 19}, 0, 2, 74, 4},
      {"top", 2, "x", 0, {42, 6, 57, 21}, 0, 26, 100, 24},
      {"top pressed", 2, "x", 1, {43, 7, 58, 22}, 0, 26, 100, 24},
      {"bottom", 3, "x", 0, {42, 2, 57, 17}, 0, 0, 100, 10},
      {"centre", 4, "x", 0, {42, 4, 57, 19}, 0, 0, 100, 24},
      {"left without caption", 0, "", 0, {42, 4, 57, 19}, 26, 2, 100, 4},
      {"top without caption", 2, "", 0, {42, 4, 57, 19}, 0, 26, 100, 24},
      {"code 7 draws nothing", 7, "x", 0, {}, 1, 2, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new surface for each case, or the red of the case before would join the box.
    open(100, 30);
    FaceStyle st = iconStyle(c.pos, c.text, c.offset);
    mdl_DrawButton::hDrawIcon(hdc(), surface(), st, 0, 0, 100, 24);
    EXPECT_EQ(red(100, 30), c.drawn);
    EXPECT_EQ(st.TextLeft, c.textLeft);
    EXPECT_EQ(st.TextTop, c.textTop);
    EXPECT_EQ(st.TextRight, c.textRight);
    EXPECT_EQ(st.TextBottom, c.textBottom);
  }
}

TEST_F(IconTest, FactorScalesOrFitsTheIcon) {
  struct Case {
    double factor;
    int side;
    double stored;
  };
  // The picture is 32 pixels wide. A negative factor gives the side in pixels (-16 draws 16, -64
  // enlarges to 64), a positive one multiplies (0.5 draws 16), and 0 draws the picture's own size
  // and is replaced in the style by 1.0. The other values stay as they were set.
  for (const Case& c : {Case{-16, 16, -16}, Case{0.5, 16, 0.5}, Case{0, 32, 1.0}, Case{-64, 64, -64}}) {
    SCOPED_TRACE(c.factor);
    open(100, 80);
    FaceStyle st = iconStyle(4, "", 0, 32);
    st.PictureFactor = c.factor;
    mdl_DrawButton::hDrawIcon(hdc(), surface(), st, 0, 0, 100, 80);
    const Box b = red(100, 80);
    EXPECT_EQ(b.x2 - b.x1 + 1, c.side);
    EXPECT_EQ(b.y2 - b.y1 + 1, c.side);
    EXPECT_EQ(st.PictureFactor, c.stored);
  }
}

TEST_F(IconTest, TheCopyIsKeptBetweenPaints) {
  open(100, 30);
  FaceStyle st = iconStyle(4, "", 0);
  mdl_DrawButton::hDrawIcon(hdc(), surface(), st, 0, 0, 100, 24);
  ASSERT_NE(st.IconCacheDC, nullptr);
  // Held only to compare addresses: the same address after the second paint means that the copy
  // was not made anew.
  const auto* kept = st.IconCacheDC.get();
  st.PictureIconPic.reset();  // the copy is drawn from, not the picture
  // A fresh surface, so the red found below can come only from the second call.
  open(100, 30);
  mdl_DrawButton::hDrawIcon(hdc(), surface(), st, 0, 0, 100, 24);
  EXPECT_EQ(st.IconCacheDC.get(), kept);
  EXPECT_EQ(red(100, 30), (Box{42, 4, 57, 19}));
}

TEST_F(IconTest, PicturesThatCannotBeCopiedArePaintedAsTheyAre) {
  // An empty picture copies as 0 x 0: it goes the object way and is painted 16 x 16, uncached.
  RecordingSurface s;
  s.mode = 3;
  FaceStyle st = iconStyle(4, "", 0);
  st.PictureIconPic = make<draw::StdPicture>();
  mdl_DrawButton::hDrawIcon(0, s, st, 0, 0, 100, 24);
  // (100 - 16) / 2 = 42 and (24 - 16) / 2 = 4 centre it. Comparing the whole log also shows that
  // nothing else was recorded.
  EXPECT_EQ(s.log, std::vector<std::string>{"paint 42,4 16,16"});
  EXPECT_EQ(st.IconCacheDC, nullptr);
}

TEST_F(IconTest, NoIconOnSmallMachinesWhenAsked) {
  setLong(stavik::cls_APISystem::kRamKey, 32);
  // The memory size just stored has to be read again, not taken from an earlier look.
  mdl_Tools::forgetCachedSettings();
  open(100, 30);
  FaceStyle st = iconStyle(0, "x", 0);
  st.RamSensitive = true;
  mdl_DrawButton::hDrawIcon(hdc(), surface(), st, 0, 0, 100, 24);
  EXPECT_EQ(red(100, 30), Box{});
  // The text gets the full width of 0 to 100 instead of the preset 1 to 3, so a suppressed icon
  // leaves no gap.
  EXPECT_EQ(st.TextLeft, 0);
  EXPECT_EQ(st.TextRight, 100);
  // Without RamSensitive the icon shows all the same.
  st.RamSensitive = false;
  // No new surface is needed here, since the first call left no red behind.
  mdl_DrawButton::hDrawIcon(hdc(), surface(), st, 0, 0, 100, 24);
  EXPECT_EQ(red(100, 30), (Box{6, 4, 21, 19}));
}

TEST_F(IconTest, ResourceIconsAndOverlays) {
  const std::string critical = "Ico\\32\\Computer\\Signs\\Critical.ico";
  const std::string abort = "Ico\\32\\Computer\\Signs\\Abort.ico";
  auto draw = [&](const std::string& path) {
    open(40, 40);
    FaceStyle st;
    st.PictureIcon = path;
    st.PicturePos = 4;
    st.PictureCache = true;
    st.MainWidth = 40;
    mdl_DrawButton::hDrawIcon(hdc(), surface(), st, 0, 0, 40, 40);
    // The style remembers the path as given, with the "#" of a joined one.
    EXPECT_EQ(st.CachedIconPath, path);
    std::vector<uint32_t> px;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) px.push_back(at(x, y));
    return px;
  };
  // "#" joins two paths into one icon with an overlay. The joined result has to differ from both
  // single icons, which it would not if one of the two were dropped.
  const auto one = draw(critical), two = draw(abort), both = draw(critical + "#" + abort);
  EXPECT_NE(one, two);
  EXPECT_NE(both, one);
  EXPECT_NE(both, two);
  // More than a quarter of the 1600 pixels have to be covered, so a nearly blank result does not
  // pass as "different".
  EXPECT_GT(std::count_if(both.begin(), both.end(), [](uint32_t c) { return c != uint32_t(kWhite); }), 400);
}

TEST_F(IconTest, FreePicturesAtAnAnchorOrInARectangle) {
  struct Case {
    int32_t align;
    bool inRect;
    int32_t x, y;
    Box drawn;
  };
  // The picture is 20 x 10. In the rectangle, "middle" gives y (50 - 10) / 2 = 20. With an anchor
  // at (30, 20), centring gives 30 - 10 = 20 and 20 - 5 = 15. For code 6 the right edge ends just
  // before the anchor, at column 29, while the top row lies on it.
  const Case cases[] = {
      {10, true, 0, 0, {80, 40, 99, 49}},    // right, bottom of (0, 0)-(100, 50)
      {0, true, 0, 0, {0, 20, 19, 29}},      // left, middle
      {5, true, 0, 0, {40, 0, 59, 9}},       // centre, top
      {1, false, 30, 20, {20, 15, 39, 24}},  // centred on the anchor
      {6, false, 30, 20, {10, 20, 29, 29}},  // right edge and top on the anchor
      {3, false, 30, 20, {20, 15, 39, 24}},  // an unknown code centres too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    open(100, 50);
    mdl_Draw::hDrawPicture(hdc(), surface(), c.x, c.y, Variant(ObjectRef(redBitmap(20, 10))), 1.0, c.align,
                           c.inRect, 100, 50);
    EXPECT_EQ(red(100, 50), c.drawn);
  }
}

}  // namespace zrv::kavrin::test
