// Colour arithmetic, the schemes, the design presets of the button and the face record's copies.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <thread>

#include "classlib/menus/cls_HiddenDC.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_Designs.h"
#include "platform/draw/Gdi.h"

namespace zrv::kavrin {
namespace {

// Red sits in the lowest byte, then green, then blue: rgb(1, 2, 3) is 1 + 512 + 196608 = 197121.
// Nothing is masked, so an argument outside 0..255 would carry into the next channel.
constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

TEST(Colours, SystemColoursAreTranslatedOncePerThread) {
  EXPECT_EQ(mdl_Colors::hTranslateSystemColor(0), 0);
  EXPECT_EQ(mdl_Colors::hTranslateSystemColor(rgb(1, 2, 3)), rgb(1, 2, 3));
  // The high bit marks a system colour and the low bits carry its index, here 15, the same index
  // the next check passes to GetSysColor.
  const int32_t face = static_cast<int32_t>(0x8000000Fu);  // button face
  const int32_t first = mdl_Colors::hTranslateSystemColor(face);
  EXPECT_EQ(first, static_cast<int32_t>(gdi::GetSysColor(15)) & 0xFFFFFF);
  // Read after the first translation, so a second translation of the same value has to leave the
  // count where it is.
  const int32_t translated = mdl_Colors::translatedSystemColors();
  EXPECT_EQ(mdl_Colors::hTranslateSystemColor(face), first);
  EXPECT_EQ(mdl_Colors::translatedSystemColors(), translated) << "asked again, found in the cache";
  // hSplitColor is given the system value, not its translation, so it has to translate before it
  // takes the channels apart.
  EXPECT_EQ(mdl_Colors::hSplitColor(face), (typRGB{first & 0xFF, (first >> 8) & 0xFF, first >> 16}));
}

// Each thread keeps its own translations: a fresh thread translates (and counts) afresh, and a
// value that names no system colour is refused every time without entering the cache.
TEST(Colours, EachThreadTranslatesItsOwnSystemColoursOnce) {
  // The indexes must differ from one another: the fresh thread at the end expects one counted
  // translation per entry, and a repeated index would come from the cache.
  constexpr int32_t kIndexes[] = {15, 16, 18, 5, 0};
  auto translateAll = [&] {
    // On the test's own thread this need not be 0, because an earlier test may already have
    // translated index 15 there.
    const int32_t before = mdl_Colors::translatedSystemColors();
    int32_t added = 0;
    for (const int32_t index : kIndexes) {
      const int32_t system = static_cast<int32_t>(0x80000000u) | index;
      const int32_t expected = static_cast<int32_t>(gdi::GetSysColor(index)) & 0xFFFFFF;
      const int32_t counted = mdl_Colors::translatedSystemColors();
      EXPECT_EQ(mdl_Colors::hTranslateSystemColor(system), expected) << index;
      // Adds 1 for an index new to this thread and 0 for one it already holds, so the total is
      // right with a cold or a warm cache.
      added += mdl_Colors::translatedSystemColors() - counted;
      EXPECT_EQ(mdl_Colors::hTranslateSystemColor(system), expected) << index;
      EXPECT_EQ(mdl_Colors::hSplitColor(system).Red, expected & 0xFF) << index;
    }
    // Each index was asked for twice more, by the second translation and by the split. Had either
    // one counted, the total would exceed the sum of the first calls.
    EXPECT_EQ(mdl_Colors::translatedSystemColors(), before + added) << "asked again, found in the cache";
    for (const uint32_t bad : {0x800000FFu, 0x80000100u, 0xFF000000u, 0x80FFFFFFu}) {
      const int32_t counted = mdl_Colors::translatedSystemColors();
      // The second attempt matters: a refused value that had been cached would return a colour
      // instead of throwing.
      for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(mdl_Colors::hTranslateSystemColor(static_cast<int32_t>(bad)), Error) << std::hex << bad;
      EXPECT_EQ(mdl_Colors::translatedSystemColors(), counted) << std::hex << bad;
    }
  };
  translateAll();
  // Started after this thread has filled its own cache, so a count of 0 inside shows that nothing
  // is shared. The join keeps the locals captured by reference alive until the thread is done.
  std::thread([&] {
    EXPECT_EQ(mdl_Colors::translatedSystemColors(), 0);
    translateAll();
    EXPECT_EQ(mdl_Colors::translatedSystemColors(), static_cast<int32_t>(std::size(kIndexes)));
  }).join();
}

TEST(Colours, JoinClampsAndWritesTheClampedChannelsBack) {
  // A named variable, because the join changes its argument: -5 becomes 0, 300 becomes 255 and 128
  // stays.
  typRGB c{-5, 300, 128};
  EXPECT_EQ(mdl_Colors::hJoinColor(c), rgb(0, 255, 128));
  EXPECT_EQ(c, (typRGB{0, 255, 128}));
}

TEST(Colours, ArithmeticRoundsHalvesToEven) {
  // Mixing 1 with 2 gives 1.5, rounded to 2, while 2 with 3 gives 2.5, also 2. Lightening by 50
  // takes 200 to 300, clamped to 255, and lifts a zero channel by half of 255, 127.5, to 128.
  // Darkening by -50 scales 10 to 15 but leaves a zero channel at 0.
  const struct {
    const char* what;
    int32_t got;
    int32_t expected;
  } cases[] = {
      {"mix: 1.5, 2.5, 3.5", mdl_Colors::hMixColors(rgb(1, 2, 3), rgb(2, 3, 4)), rgb(2, 2, 4)},
      {"lighten black", mdl_Colors::hLighten(0, 20), rgb(51, 51, 51)},
      {"lighten clamps, zero channel gains", mdl_Colors::hLighten(rgb(200, 100, 0), 50), rgb(255, 150, 128)},
      {"darken white fully", mdl_Colors::hDarken(rgb(255, 255, 255), 100), 0},
      {"negative darken lightens", mdl_Colors::hDarken(rgb(100, 10, 0), -50), rgb(150, 15, 0)},
      {"blue", mdl_Draw::hColorBlue(), rgb(0, 106, 181)},
      {"dark blue", mdl_Draw::hColorDarkBlue(), rgb(0, 24, 87)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  // The weight counts in 256ths of the second colour: 255 * 128 / 256 is 127.5, which goes to 128.
  // Weights 0 and 256 return one colour unchanged.
  EXPECT_EQ(mdl_Colors::hBlendColors(0, 128, rgb(255, 255, 255)), (typRGB{128, 128, 128}));  // 127.5
  EXPECT_EQ(mdl_Colors::hBlendColors(rgb(10, 20, 30), 0, rgb(255, 255, 255)), (typRGB{10, 20, 30}));
  EXPECT_EQ(mdl_Colors::hBlendColors(rgb(10, 20, 30), 256, rgb(1, 2, 3)), (typRGB{1, 2, 3}));
  // The average cuts towards zero instead of rounding to even: -1.5 gives -1, 2.5 gives 2 and
  // 255.5 gives 255.
  EXPECT_EQ(mdl_Colors::hAverageRGB({-3, 5, 255}, {0, 0, 256}), (typRGB{-1, 2, 255}));
  // The RGB forms leave channels outside 0..255 for the caller to clamp.
  EXPECT_EQ(mdl_Colors::hLightenRGB({200, 0, -10}, 50), (typRGB{300, 128, 118}));
  EXPECT_EQ(mdl_Colors::hDarkenRGB({200, 300, 0}, -50), (typRGB{300, 450, 0}));
  // Halves go to the even neighbour on both sides of zero; absurd percentages saturate.
  EXPECT_EQ(mdl_Colors::hDarkenRGB({5, -5, 7}, 50), (typRGB{2, -2, 4}));
  // The factor is about 1e10, so 100 and -100 leave the int32_t range and stop at its ends, while
  // 0 times the factor stays 0.
  EXPECT_EQ(mdl_Colors::hDarkenRGB({100, -100, 0}, -1e12), (typRGB{INT32_MAX, INT32_MIN, 0}));
  // With a percentage that is not a number, every channel becomes INT32_MIN, whatever its sign.
  EXPECT_EQ(mdl_Colors::hLightenRGB({1, 0, -1}, std::nan("")), (typRGB{INT32_MIN, INT32_MIN, INT32_MIN}));
}

TEST(Colours, SchemesAndTheirEdges) {
  EXPECT_EQ(mdl_Colors::hSchemeColor(1, 0).toLong(), rgb(131, 153, 177));
  EXPECT_EQ(mdl_Colors::hSchemeColor(4, -2).toLong(), rgb(141, 198, 141));
  EXPECT_EQ(mdl_Colors::hSchemeColor(5, 1).toLong(), rgb(0, 6, 108));
  // The valid indexes run from -2 to 1. Scheme 6 gives 0 for all of them, as do the indexes 2 and
  // -3 just outside the range in a known scheme.
  for (int32_t i = -2; i <= 1; ++i) EXPECT_EQ(mdl_Colors::hSchemeColor(6, i).toLong(), 0);
  EXPECT_EQ(mdl_Colors::hSchemeColor(1, 2).toLong(), 0) << "an index outside the table reads as an unknown scheme";
  EXPECT_EQ(mdl_Colors::hSchemeColor(1, -3).toLong(), 0);
  EXPECT_EQ(mdl_Colors::hSchemeColor(1, 0).type(), VarType::Long);
}

// The unset colours and the brightness of 40 are markers: a preset that applies replaces the
// colours and sets the brightness to 0, so an untouched record can be told from a changed one.
FaceStyle unsetStyle() {
  FaceStyle s;
  s.BorderColor = kUnsetColor;
  s.BorderColor2 = kUnsetColor;
  s.TextColor = kUnsetColor;
  s.TextBorderColor = kUnsetColor;
  s.BorderColorBrightness = 40;
  return s;
}

TEST(Designs, OnlyDesignOneWithSelectorOneChangesTheRecord) {
  // Preset 11 does change the record under design 1 with selector 1, as the next test shows, so
  // only the pair can be what holds it back here.
  for (const auto& [design, selector] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 1}}) {
    FaceStyle s = unsetStyle();
    mdl_Designs::hApplyDesign(s, design, selector, 11);
    EXPECT_EQ(s.BorderColorBrightness, 40);
    EXPECT_EQ(s.BorderColor, kUnsetColor);
    EXPECT_EQ(s.BorderStyle, 0);
  }
}

TEST(Designs, ColourPresetTakesItsSchemeAndCommonStepFillsTheRest) {
  FaceStyle s = unsetStyle();
  mdl_Designs::hApplyDesign(s, 1, 1, 11);  // green
  EXPECT_EQ(s.BorderColor, rgb(44, 151, 44));
  // The same colour that scheme 4 gives at index -2.
  EXPECT_EQ(s.BorderColor2, rgb(141, 198, 141));
  EXPECT_EQ(s.TextBorderColor, rgb(0, 113, 0));
  EXPECT_EQ(s.TextColor, rgb(255, 255, 255));
  EXPECT_EQ(s.BorderColorBrightness, 0);
  EXPECT_EQ(s.BorderFill, 3);
  EXPECT_EQ(s.BorderStyle, 70);

  FaceStyle plain = unsetStyle();
  plain.BorderFill = 1;
  plain.BorderStyle = 20;
  mdl_Designs::hApplyDesign(plain, 1, 1, 0);
  EXPECT_EQ(plain.BorderColor, rgb(193, 204, 216));
  EXPECT_EQ(plain.BorderColor2, rgb(232, 245, 255));
  EXPECT_EQ(plain.TextColor, 0);
  // The text border ends up with the border colour of this preset.
  EXPECT_EQ(plain.TextBorderColor, rgb(193, 204, 216));
  EXPECT_EQ(plain.BorderFill, 1) << "a fill of its own stays";
  EXPECT_EQ(plain.BorderStyle, 20);
}

TEST(Designs, CaptionPresetFillsOnlyWhatIsEmpty) {
  FaceStyle kept = unsetStyle();
  kept.Text = "Weiter";
  mdl_Designs::hApplyDesign(kept, 1, 1, 21);
  EXPECT_EQ(kept.Text, "Weiter");
  // The icon is filled in although the text was kept: each empty field is decided on its own.
  EXPECT_EQ(kept.PictureIcon, "Ico\\20\\Computer\\Signs\\Abort.ico");

  FaceStyle empty = unsetStyle();
  mdl_Designs::hApplyDesign(empty, 1, 1, 23);
  // The literal is split because the c after \xE4 is a hex digit and would be read as part of the
  // escape.
  EXPECT_EQ(empty.Text, "&N\xE4" "chstes");

  FaceStyle withPicture = unsetStyle();
  withPicture.PictureIconPic = make<stavik::cls_HiddenDC>();
  mdl_Designs::hApplyDesign(withPicture, 1, 1, 20);
  EXPECT_EQ(withPicture.Text, "&OK");
  EXPECT_TRUE(withPicture.PictureIcon.empty()) << "a picture object counts as an icon";
}

TEST(FaceRecords, ACopySharesItsObjectsAndOwnsItsValues) {
  FaceRecord a;
  a.Style.IconCacheDC = make<stavik::cls_HiddenDC>();
  a.Style.PictureIconPic = make<stavik::cls_HiddenDC>();
  a.Style.Text = "&OK";
  a.Width = 80;
  FaceRecord b = a;
  // A second copy, inside the record, must still lead to the same objects as the first.
  b.MainStyle = b.Style;
  EXPECT_EQ(b.MainStyle.IconCacheDC.get(), a.Style.IconCacheDC.get());
  EXPECT_EQ(b.Style.PictureIconPic.get(), a.Style.PictureIconPic.get());
  // Changed only after copying, so a value shared between the records would show up in a.
  b.Style.Text = "x";
  b.Width = 1;
  EXPECT_EQ(a.Style.Text, "&OK");
  EXPECT_EQ(a.Width, 80);
}

}  // namespace
}  // namespace zrv::kavrin
