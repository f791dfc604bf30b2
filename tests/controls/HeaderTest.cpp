// The header on real forms: its fixed height, backgrounds, picture allowance, logos, icon cache,
// text block, tab-stop rule, animation, identities, added controls, design and style files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"
#include "tests/controls/ChromeFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kHeaderId = "ZRV_Kavrin.ctl_Header";

// Fixture that opens a form with one header, paints it and reads its pixels. Sizes set through the
// extender are in twips, 15 to a pixel, while at and the picture sizes use pixels.
class Header : public ChromeTest {
 protected:
  // frmTest with the header hdrA at the given pixel width (no docked bars).
  ctl_Header& place(std::vector<std::pair<std::string, Variant>> settings, int widthPixels = 600) {
    form = open({{kHeaderId, "hdrA", std::move(settings), {}}}, false, true, false);
    auto& h = form->control<ctl_Header>("hdrA");
    // Switched on before the width change and the paint, so what they draw is kept for at to read.
    h.letAutoRedraw(true);
    h.ExtenderObject()->setWidth(static_cast<float>(widthPixels * 15));
    h.UserControl_Paint();
    return h;
  }
  // A picture of one colour, given with alpha in the top byte: 0xFF00FF00 is opaque green, which
  // at then reports as 0x00FF00.
  static ObjectRef solidPicture(int w, int h, uint32_t argb) {
    draw::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w * h), argb);
    return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
  }
  // Copies the header's pixels row by row, so two states can be compared as a whole. The width is
  // fixed at 600, the default of place.
  static std::vector<uint32_t> pixels(ctl_Header& h) {
    std::vector<uint32_t> all;
    for (int y = 0; y < ctl_Header::kHeightPixels; ++y)
      for (int x = 0; x < 600; ++x) all.push_back(at(h, x, y));
    return all;
  }
  Ref<forms::Form> form;
};

// The header draws from these boxes, so their scale must be in pixels and match the image. A
// picture replaced by one of another size fails here first.
TEST_F(Header, TheResourceFormHoldsItsPicturesAtTheirSizes) {
  Ref<frm_ResourceControls> res = frm_ResourceControls::current();
  const struct {
    forms::PictureBox* box;
    int w, h;
  } cases[] = {{&res->pic_HeaderBack(), 652, 75},
               {&res->pic_IconBorder(), 58, 58},
               {&res->pic_Talvor(), 73, 73},
               {&res->pic_Quardine(), 73, 73}};
  for (const auto& c : cases) {
    auto* picture = dynamic_cast<draw::StdPicture*>(c.box->Picture().get());
    ASSERT_NE(picture, nullptr) << c.box->Name();
    EXPECT_EQ(picture->picture().image().width, c.w) << c.box->Name();
    EXPECT_EQ(picture->picture().image().height, c.h) << c.box->Name();
    EXPECT_EQ(c.box->ScaleWidth(), c.w) << c.box->Name() << ": in pixels";
    EXPECT_EQ(c.box->ScaleHeight(), c.h) << c.box->Name();
  }
}

// 77 pixels are 1155 twips. A height set from outside is turned back to that value.
TEST_F(Header, IsAlways77PixelsHigh) {
  auto& h = place({});
  EXPECT_FLOAT_EQ(h.Height(), 1155);
  h.ExtenderObject()->setHeight(3000);
  EXPECT_FLOAT_EQ(h.Height(), 1155);
}

TEST_F(Header, BackgroundsAndTheMarkOfAnInvalidOne) {
  {
    // 7 is no known style. The header paints magenta and does not fall back to another background.
    auto& h = place({{"BackStyle", 7}, {"ShowTalvor", false}});
    EXPECT_EQ(at(h, 300, 30), 0xFF00FFu) << "light magenta";
  }
  {
    // 800 is wider than the 652 pixels of the background picture, so column 700 shows that the
    // plain colour reaches beyond that width.
    auto& h = place({{"BackStyle", 1}, {"BackColor", int32_t(0x00FF00)}, {"ShowTalvor", false}}, 800);
    EXPECT_EQ(at(h, 700, 40), 0x00FF00u);
    EXPECT_EQ(at(h, 30, 40), 0x00FF00u);
  }
  {
    auto& h = place({{"BackStyle", 0}, {"ShowTalvor", false}}, 800);
    // The columns stop at 140 because 652 + 140 = 792 is still inside the 800 pixels.
    for (int x : {20, 40, 100, 140})
      EXPECT_EQ(at(h, 652 + x, 50), at(h, x, 50)) << "the picture's left part again from x 652, column " << x;
    EXPECT_NE(at(h, 10, 50), at(h, 10 + 24 * 3 + 12, 50)) << "fields of two shades";
  }
  {
    // Row 0 must have the first colour exactly, so the fade starts at the edge and not one step
    // in.
    auto& h = place({{"BackStyle", 3}, {"BackColor", int32_t(0x0000FF)}, {"BackColor2", int32_t(0xFF0000)},
                     {"ShowTalvor", false}});
    EXPECT_EQ(at(h, 300, 0), 0x0000FFu) << "vertical fade from the first colour at the top";
  }
}

// The picture moves right by 68 pixels if an icon or its border is shown and the picture is left
// aligned. In the table 0, 4 and 8 count as left. 1, 2 and 10, which is 8 + 2, do not and start at
// 0.
TEST_F(Header, TheHeaderPictureKeepsClearOfTheIconOnlyWhenLeftAligned) {
  const struct {
    int32_t align;
    bool icon;
    int32_t left;
  } cases[] = {{0, true, 68}, {8, true, 68}, {4, true, 68}, {0, false, 0}, {1, true, 0}, {2, true, 0}, {10, true, 0}};
  for (const auto& c : cases) {
    auto& h = place({{"PictureAlign", c.align},
                     {"PictureIcon", c.icon ? "Ico\\32\\Computer\\Signs\\Ok.ico" : ""},
                     {"ShowIconBorder", false}});
    // Set after the header is loaded, so pictureLeft has to follow the new picture without a paint
    // by the test.
    h.setPictureHeader(solidPicture(40, 20, 0xFF00FF00u));
    EXPECT_EQ(h.pictureLeft(), c.left) << "align " << c.align << (c.icon ? " with icon" : " without");
    // Clears the forms before the next case opens its own frmTest.
    forms::resetFormsForTests();
  }
  // The frame alone counts too.
  auto& h = place({{"PictureAlign", 0}, {"ShowIconBorder", true}, {"PictureOffX", 3}});
  h.setPictureHeader(solidPicture(40, 20, 0xFF00FF00u));
  EXPECT_EQ(h.pictureLeft(), 71);
  EXPECT_EQ(at(h, 72, 40), 0x00FF00u) << "drawn from there";
}

// A header read from a design and one added at run time start with opposite logos and borders.
// Both sets are fixed by this test, since stored designs leave out values that equal the defaults.
TEST_F(Header, NewAndLoadedHeadersDifferInLogosFrameAndFactor) {
  auto& loaded = place({});
  EXPECT_TRUE(loaded.ShowTalvor());
  EXPECT_FALSE(loaded.ShowQuardine());
  EXPECT_FALSE(loaded.ShowIconBorder());
  EXPECT_EQ(loaded.PictureAlign(), 1);
  EXPECT_DOUBLE_EQ(loaded.PictureFactor(), 1.0) << "a missing factor is read as True and corrected";
  // Added to the form that holds the loaded header, and checked before the loop below replaces
  // that form.
  auto& fresh = dynamic_cast<ctl_Header&>(form->addControl(kHeaderId, "hdrNew"));
  EXPECT_FALSE(fresh.ShowTalvor());
  EXPECT_TRUE(fresh.ShowQuardine());
  EXPECT_TRUE(fresh.ShowIconBorder());
  EXPECT_EQ(fresh.PictureAlign(), 0);
  EXPECT_EQ(fresh.Style(), 4);
  // Zero and negative factors are both brought to 1. True counts as -1 when read as a number, so a
  // missing factor ends the same way.
  for (double stored : {0.0, -3.0}) {
    auto& h = place({{"PictureFactor", stored}});
    EXPECT_DOUBLE_EQ(h.PictureFactor(), 1.0) << stored;
  }
  // The logos sit at the top right: the Talvor disc's blue under the right edge.
  auto& talvor = place({{"BackStyle", 1}, {"BackColor", int32_t(0xFFFFFF)}});
  // The logo is 73 wide and ends 5 pixels from the right edge, so it starts at 600 - 5 - 73 = 522.
  // The point lies 20 columns and 45 rows into it. The next check takes column 1 of its top row, a
  // corner outside the disc.
  EXPECT_NE(at(talvor, 600 - 5 - 73 + 20, 5 + 45), 0xFFFFFFu) << "the disc";
  EXPECT_EQ(at(talvor, 600 - 5 - 72, 5), 0xFFFFFFu) << "magenta corners show the background";
}

// The counter rises once for a new path, not for each paint. With the cache switched off another
// path leaves it at 2. The second half shows that path and picture replace each other, except that
// an empty path changes nothing.
TEST_F(Header, TheIconIsCachedOncePerPath) {
  auto& h = place({{"PictureIcon", "Ico\\32\\Computer\\Signs\\Ok.ico"}, {"PictureCache", true}});
  EXPECT_EQ(h.cacheCalls(), 1);
  h.UserControl_Paint();
  EXPECT_EQ(h.cacheCalls(), 1);
  h.letPICTUREICON("Ico\\32\\Computer\\Signs\\Help.ico");
  EXPECT_EQ(h.cacheCalls(), 2);
  h.letPictureCache(false);
  h.letPICTUREICON("Ico\\32\\Computer\\Signs\\Ok.ico");
  EXPECT_EQ(h.cacheCalls(), 2);

  auto pic = draw::LoadPicture();
  h.setPICTUREICONPIC(pic);
  EXPECT_EQ(h.PICTUREICON(), "");
  h.letPICTUREICON("");
  EXPECT_EQ(h.PICTUREICONPIC().get(), pic.get()) << "an empty path keeps the picture";
  h.letPICTUREICON("Ico\\32\\Computer\\Signs\\Ok.ico");
  EXPECT_FALSE(h.PICTUREICONPIC());
}

TEST_F(Header, ANarrowHeaderReservesTwoTextLines) {
  // Below 875 pixels plus the text's width two lines are reserved; an empty text counts 5 a line.
  auto& narrow = place({{"Title", "Kopf"}}, 800);
  // Kept as a number, because the next place opens another form and the reference to the narrow
  // header must not be used after it.
  const double twoLines = narrow.titleTop();
  auto& wide = place({{"Title", "Kopf"}}, 900);
  // The text is empty, so the limit is 875: 800 reserves two lines and 900 one. The extra line
  // adds 5 to the block, and centring puts half of that above it, so the narrow title starts 2.5
  // higher.
  EXPECT_DOUBLE_EQ(twoLines + 2.5, wide.titleTop());
}

// The outline switches are stored but not drawn. The green border colour would stand out in the
// comparison if an outline appeared.
TEST_F(Header, OutlineSwitchesRedrawButChangeNothingVisible) {
  auto& h = place({{"Title", "Kopf"}, {"Text", "Zeile"}});
  const auto before = pixels(h);
  h.letTEXTBORDER(true);
  h.letTitleBORDER(true);
  h.letTitleBORDERCOLOR(0x00FF00);
  EXPECT_EQ(pixels(h), before);
}

// The paint sets the tab stop and the focus clears it, so the state depends on which came last. A
// repaint after the focus makes the header a tab stop again.
TEST_F(Header, IsATabStopAfterEveryPaintButNotAfterTheFocus) {
  auto& h = place({});
  EXPECT_TRUE(h.ExtenderObject()->TabStop());
  h.UserControl_GotFocus();
  EXPECT_FALSE(h.ExtenderObject()->TabStop());
  h.UserControl_Paint();
  EXPECT_TRUE(h.ExtenderObject()->TabStop());
}

// CTRLID gives a new value at each read, so it cannot serve as a lasting key: a caller must keep
// the value it has read.
TEST_F(Header, IdentitiesAreNewAtEveryReadAndAddedControlsNameTheirSource) {
  auto& h = place({});
  const std::string a = dispatch::get(h.self(), "CTRLID").toString();
  const std::string b = dispatch::get(h.self(), "CTRLID").toString();
  EXPECT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(dispatch::get(h.self(), "ctrlType").toString(), "ctl_Header");
  try {
    h.ControlsAdd("ZRV_Nirgends.ctl_Nichts", "ctlX");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The source names the header and not the frame, so a caller can tell which control refused.
    EXPECT_EQ(e.source(), "CTL_HEADER.CONTROLSSADD");
  }
  EXPECT_TRUE(h.ControlsAdd("VB.Label", "lblIn"));
}

// Each step moves the band left by a twenty-fifth of the width, here 600 / 25 = 24 pixels, and
// repaints only the band. Steps are called directly, so the result does not depend on when the
// timer runs.
TEST_F(Header, TheAnimationMovesOnlyTheBandByAFractionOfTheWidth) {
  auto& h = place({{"Animated", true}, {"BackStyle", 1}, {"BackColor", int32_t(0xFFFFFF)}, {"ShowTalvor", false}});
  EXPECT_TRUE(h.timerRunning());
  const uint32_t top = at(h, 300, 30);
  const int32_t start = h.animationOffset();  // the timer may have run while the form loaded
  h.animateStep();
  EXPECT_EQ(h.animationOffset(), start - 24) << "600 / 25";
  h.animateStep();
  EXPECT_EQ(h.animationOffset(), start - 48);
  EXPECT_EQ(at(h, 300, 30), top) << "nothing above the band repainted";
  // 25 steps of 24 cover the whole 600 pixels, so the wrap is met wherever the offset started.
  for (int i = 0; i < 25; ++i) {
    h.animateStep();
    EXPECT_GE(h.animationOffset(), -600) << "kept within one width";
  }
  const int32_t now = h.animationOffset();
  h.UserControl_Paint();
  EXPECT_EQ(h.animationOffset(), now) << "a full redraw keeps the offset";
  h.letAnimated(false);
  EXPECT_FALSE(h.timerRunning());
}

// Covers the key names and the omitted defaults. Style 4 is not written and still comes back as 4,
// so the default for writing and the one for reading must stay equal.
TEST_F(Header, TheDesignUsesTheWritersSpellingsAndItsDefaults) {
  auto& h = place({{"PictureOffX", 7}, {"PictureOffY", 9}});
  EXPECT_EQ(h.PictureOffX(), 7);
  forms::PropertyBagRef b = forms::PropertyBagRef::create();
  h.writeBag(b);
  EXPECT_TRUE(b.ReadProperty("Style").isEmpty()) << "Style 4 is the write default, so it is left out";
  EXPECT_TRUE(b.ReadProperty("Animated").isEmpty());
  auto copy = make<ctl_Header>();
  copy->readBag(b);
  EXPECT_EQ(copy->PictureOffX(), 7);
  EXPECT_EQ(copy->PictureOffY(), 9);
  EXPECT_EQ(copy->Style(), 4);

  // A value that does not convert ends the read; the keys after it keep what they had.
  forms::PropertyBagRef bad = forms::PropertyBagRef::create();
  // The header reads BackStyle first, then ShowTalvor, then Title. The failure in the middle
  // leaves BackStyle at 2 and Title empty: readBag does not undo what it has already taken over.
  bad.WriteProperty("BackStyle", 2);
  bad.WriteProperty("ShowTalvor", "vielleicht");
  bad.WriteProperty("Title", "Nie gelesen");
  auto target = make<ctl_Header>();
  EXPECT_THROW(target->readBag(bad), Error);
  EXPECT_EQ(target->BACKSTYLE(), 2);
  EXPECT_EQ(target->Title(), "");
}

TEST_F(Header, StyleFilesCarryEveryKeyAndABadOneChangesNothing) {
  zrv::test::TempFolder tmp;
  const std::string file = (tmp.path() / "Blau.ctl_Header.zrv-csy").string();
  // The values differ from the defaults of an added header in most keys, so a key lost on the way
  // shows in the comparison of the two bags.
  auto& from = place({{"BackStyle", 2}, {"BackColor", 11}, {"BackColor2", 12}, {"Style", 1}, {"Animated", true},
                      {"ShowIconBorder", true}, {"ShowQuardine", true}, {"PictureAlign", 9}, {"PictureOffX", 4},
                      {"PictureOffY", 5}, {"PictureIcon", "Ico\\x.ico"}, {"PictureFactor", 0.5},
                      {"PictureCache", true}, {"Text", "T"}, {"Title", "K"}, {"TextColor", 13}, {"TitleColor", 14}});
  from.ctrlSaveStyle(file);
  // Added at run time, so it starts from the defaults of a new header and not from those of a
  // design.
  auto& to = dynamic_cast<ctl_Header&>(form->addControl(kHeaderId, "hdrB"));
  to.ctrlLoadStyle(file);
  forms::PropertyBagRef a = forms::PropertyBagRef::create();
  forms::PropertyBagRef b = forms::PropertyBagRef::create();
  from.writeBag(a);
  to.writeBag(b);
  // Comparing the written contents as a whole also covers keys added later, as long as they are
  // written and set above.
  EXPECT_EQ(a.contents(), b.contents()) << "every key restored";
  EXPECT_TRUE(to.timerRunning()) << "the animation switch too";
  const auto& changed = to.changedProperties();
  EXPECT_NE(std::find(changed.begin(), changed.end(), "ShowIconBorder"), changed.end());

  // A file with a value of the wrong type changes nothing.
  {
    stavik::PropertyBag bad;
    // A valid value placed ahead of the wrong one. If loading took over values as it read them,
    // BackStyle would be 3 afterwards and not 2. Unlike readBag, loading a style is all or
    // nothing.
    bad.WriteProperty("BackStyle", 3);
    bad.WriteProperty("PictureHeader", "kein Bild");
    // The stream lives in this inner block, so the file is closed and complete before it is
    // loaded.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bad.contents();
  }
  EXPECT_THROW(to.ctrlLoadStyle(file), Error);
  forms::PropertyBagRef c = forms::PropertyBagRef::create();
  to.writeBag(c);
  // Compared with the bag from before the failed load, which was equal for both headers.
  EXPECT_EQ(c.contents(), a.contents());
}

}  // namespace
}  // namespace zrv::kavrin::test
