// The image's and the splash's pages in a page host: the lists they fill, reading the first
// selected control, writing every selected one in each page's order, the factor in either decimal
// form, numbers at the start of a box, the alignment from its entry, chosen files and the library
// icon that replaces them, and editing the icon property through the icon picker.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "classlib/ui/cls_Connect.h"
#include "controls/pictures/ctl_Image.h"
#include "controls/pictures/ctl_Splash.h"
#include "controls/pictures/pag_Image.h"
#include "controls/pictures/pag_Splash.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/forms/PropertyPage.h"
#include "tests/controls/PictureFixture.h"
#include "tests/support/ResourcePickerUser.h"

namespace zrv::kavrin::test {
namespace {

// Drives the property pages of the image and splash controls inside a page host. Each test opens a
// form, shows the host for some of its controls, fills the page's boxes and calls the page's
// handlers directly. Data flows from the first selected control into the boxes, and with
// PropertyPage_ApplyChanges from the boxes into every selected control. A chosen file is
// remembered by the page beside the path box, so the order of choosing, typing and applying
// decides which of the two a control ends up with.
constexpr const char* kPageOk = "Ico\\32\\Computer\\Signs\\Ok.ico";
constexpr const char* kPageHelp = "Ico\\32\\Computer\\Signs\\Help.ico";

class PicturePages : public PictureTest {
 protected:
  // The base must be set up first. The bitmap is 16 x 16 pixels, which a control later reports as
  // 240 twips, and its path is converted to the Windows form that saveFile and the pages are
  // given.
  void SetUp() override {
    PictureTest::SetUp();
    bmp = path::toWindows((tmp_.path() / "bild.bmp").string());
    solidPicture(16, 16, 0xFF2040A0u)->picture().saveFile(bmp);
  }
  // Goes through dispatch by member name, so one helper reads text boxes, lists and options alike;
  // an option's Value comes back as "1" or "0".
  static std::string value(PannelPageBase& page, const char* input, const char* member = "Text") {
    return dispatch::get(page.input(input).self(), member).toString();
  }
  // Replaces the whole text rather than adding to it. The page reacts during the call: the tests
  // see Changed or a forgotten file right afterwards, without pumping.
  static void type(PannelPageBase& page, const char* input, const std::string& text) {
    dispatch::let(page.input(input).self(), "Text", Variant(text));
  }
  static std::vector<std::string> entries(PannelPageBase& page, const char* input) {
    std::vector<std::string> all;
    const ObjectRef box = page.input(input).self();
    const int32_t n = dispatch::get(box, "ListCount").toLong();
    for (int32_t i = 0; i < n; ++i) {
      // List takes its index as an argument in a span of writable Variants, so each pass hands
      // over a fresh one instead of the loop counter.
      Variant index(i);
      all.push_back(dispatch::get(box, "List", std::span<Variant>(&index, 1)).toString());
    }
    return all;
  }
  std::string bmp;
};

TEST_F(PicturePages, TheImagePageReadsTheFirstAndWritesAllThreeIgnoringErrors) {
  // Only imgA has settings. Once the page is applied, the same values on imgB and imgC can only
  // have come through the page.
  auto f = open({{"ZRV_Kavrin.ctl_Image", "imgA", {{"PictureIcon", kPageHelp}, {"PictureFactor", 0.5}, {"RamSensitive", true}}, {}},
                 {"ZRV_Kavrin.ctl_Image", "imgB", {}, {}},
                 {"ZRV_Kavrin.ctl_Image", "imgC", {}, {}}},
                false, true, false);
  auto& a = f->control<ctl_Image>("imgA");
  auto& b = f->control<ctl_Image>("imgB");
  auto& c = f->control<ctl_Image>("imgC");
  auto host = forms::showPropertyPages({a.self(), b.self(), c.self()});
  auto& page = dynamic_cast<pag_Image&>(host->page(0));
  EXPECT_EQ(page.Caption(), "Image");
  EXPECT_EQ(entries(page, "txt_PictureFactor"), (std::vector<std::string>{"2", "1", "0,5", "0,3"}));
  EXPECT_EQ(entries(page, "txt_PictureIcon").size(), 7u);
  EXPECT_EQ(entries(page, "txt_PictureIcon").front(), kPageOk);
  EXPECT_EQ(value(page, "txt_PictureIcon"), kPageHelp);
  EXPECT_EQ(value(page, "opt_RamSensitive", "Value"), "1");
  EXPECT_EQ(value(page, "opt_Cache", "Value"), "0");
  // Filling the boxes from the control must not count as an edit.
  EXPECT_FALSE(page.Changed());

  // Applied unchanged: the factor shown in the user's format comes back as 0.5.
  page.PropertyPage_ApplyChanges();
  for (ctl_Image* i : {&a, &b, &c}) {
    EXPECT_DOUBLE_EQ(i->PictureFactor(), 0.5);
    EXPECT_EQ(i->PICTUREICON(), kPageHelp);
    EXPECT_TRUE(i->RamSensitive());
  }
  // Comma and point both give 0.3, and "2x" gives 2 because only the number at the start counts.
  // The check reads imgC, the last one selected, so a write that stopped early would show.
  for (const char* typed : {"0,3", "0.3", "2x"}) {
    type(page, "txt_PictureFactor", typed);
    EXPECT_TRUE(page.Changed());
    page.PropertyPage_ApplyChanges();
    EXPECT_DOUBLE_EQ(c.PictureFactor(), typed[0] == '2' ? 2.0 : 0.3) << typed;
  }
  // Served to a control without these members, the page ignores the errors.
  auto host2 = forms::showPropertyPages({f->control<forms::UserControl>("imgA").self()});
  EXPECT_NO_THROW(host2->page(0).PropertyPage_ApplyChanges());
}

TEST_F(PicturePages, TheImagePageForgetsAChosenFileOnceALibraryIconIsChosen) {
  auto f = open({{"ZRV_Kavrin.ctl_Image", "imgA", {}, {}}, {"ZRV_Kavrin.ctl_Image", "imgB", {}, {}}}, false, true, false);
  auto& a = f->control<ctl_Image>("imgA");
  auto& b = f->control<ctl_Image>("imgB");
  auto host = forms::showPropertyPages({a.self(), b.self()});
  auto& page = dynamic_cast<pag_Image&>(host->page(0));
  // The path first, then the file's picture, which empties the path.
  page.useIconFile(bmp);
  EXPECT_EQ(value(page, "txt_PictureIcon"), "");
  EXPECT_TRUE(page.Changed());
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(a.PICTUREICONPIC());
  EXPECT_EQ(b.PICTUREICON(), "");
  // 16 pixels at 15 twips each are 240, so imgB took its size from the file's picture although it
  // is not the first control.
  EXPECT_EQ(b.PictureWidth(), 240) << "the file's 16 pixels";

  // Picking a standard icon afterwards: the icon holds, the file is forgotten.
  type(page, "txt_PictureIcon", kPageHelp);
  // Typing alone forgets the file, before anything is applied. Otherwise the next apply would
  // bring the file's picture back over the icon.
  EXPECT_EQ(page.iconFile(), "");
  page.PropertyPage_ApplyChanges();
  EXPECT_EQ(a.PICTUREICON(), kPageHelp);
  EXPECT_FALSE(a.PICTUREICONPIC());
  EXPECT_FALSE(b.PICTUREICONPIC());
  // So does clearing it, and a new selection.
  page.useIconFile(bmp);
  type(page, "txt_PictureIcon", kPageOk);
  // A path has already been typed here, so the file is gone before the click; the check confirms
  // that clearing leaves it so.
  page.input("but_IconClear").Click.raise();
  EXPECT_EQ(page.iconFile(), "");
  page.useIconFile(bmp);
  // Reading the selection again discards the pending file and the changed mark together.
  page.PropertyPage_SelectionChanged();
  EXPECT_EQ(page.iconFile(), "");
  EXPECT_FALSE(page.Changed());
}

TEST_F(PicturePages, EditingTheIconPropertyPicksFromTheLibraryAndApplies) {
  NativeLibrary::open("ZRV_Gorvan");
  auto f = open({{"ZRV_Kavrin.ctl_Image", "imgA", {}, {}}, {"ZRV_Kavrin.ctl_Splash", "splA", {}, {}}}, false, true, false);
  auto& img = f->control<ctl_Image>("imgA");
  auto& spl = f->control<ctl_Splash>("splA");
  auto imageHost = forms::showPropertyPages({img.self()});
  auto splashHost = forms::showPropertyPages({spl.self()});
  const std::string question = "Ico\\32\\Computer\\Signs\\Question.ico";
  // The lower-case name shows that the property is matched without regard to case. No apply is
  // called afterwards, so the edit itself must write the picked icon to the control.
  zrv::test::pickResource(question, [&] { imageHost->page(0).PropertyPage_EditProperty("pictureicon"); });
  zrv::test::pickResource(question, [&] { splashHost->page(0).PropertyPage_EditProperty("PictureIcon"); });
  EXPECT_EQ(img.PICTUREICON(), question);
  EXPECT_EQ(spl.PICTUREICON(), question);
  imageHost->page(0).PropertyPage_EditProperty("PictureFactor");  // not the page's: nothing
}

TEST_F(PicturePages, TheSplashPageReadsAlignmentsAndNumbersAndWritesEverySplash) {
  // splA differs from the others in every setting the page is checked for, and its negative offset
  // shows that the sign survives the way into the box.
  auto f = open({{"ZRV_Kavrin.ctl_Splash", "splA",
                  {{"PictureAlign", 6}, {"PictureOffX", 4}, {"PictureOffY", -2}, {"PictureIcon", kPageHelp},
                   {"PictureFactor", 0.5}, {"PictureCache", true}, {"ShowTalvor", false}},
                  {}},
                 {"ZRV_Kavrin.ctl_Splash", "splB", {}, {}},
                 {"ZRV_Kavrin.ctl_Splash", "splC", {}, {}}},
                false, true, false);
  auto& a = f->control<ctl_Splash>("splA");
  auto& b = f->control<ctl_Splash>("splB");
  auto& c = f->control<ctl_Splash>("splC");
  auto host = forms::showPropertyPages({a.self(), b.self(), c.self()});
  auto& page = dynamic_cast<pag_Splash&>(host->page(0));
  EXPECT_EQ(page.Caption(), "Splash");
  EXPECT_EQ(entries(page, "lst_PictureAlign").size(), 9u);
  EXPECT_EQ(value(page, "lst_PictureAlign"), "6: X Rechts, Y Oben");
  EXPECT_EQ(value(page, "txt_PictureOffX"), "4");
  EXPECT_EQ(value(page, "txt_PictureOffY"), "-2");
  EXPECT_EQ(value(page, "txt_PictureIcon"), kPageHelp);
  EXPECT_EQ(value(page, "opt_ZRV", "Value"), "0");
  EXPECT_EQ(value(page, "opt_Cache", "Value"), "1");
  EXPECT_FALSE(page.Changed());

  // Numbers are read from the start of the text: "12abc" gives 12, and an empty box gives 0, which
  // replaces the -2 of splA.
  type(page, "txt_PictureOffX", "12abc");
  type(page, "txt_PictureOffY", "");
  type(page, "txt_PictureFactor", "0,5");
  // The list index is not the alignment: entry 8 is the ninth and last, and its text starts with
  // 10. Taking two characters covers both "10" and "6:", so the entries must keep their number in
  // front.
  dispatch::let(page.input("lst_PictureAlign").self(), "ListIndex", Variant(8));  // "10: X Rechts, Y Unten"
  EXPECT_TRUE(page.Changed());
  page.PropertyPage_ApplyChanges();
  // The icon, ShowTalvor and the cache option were never edited, yet splB and splC take them from
  // splA, because an apply writes all boxes and not just the changed ones.
  for (ctl_Splash* s : {&a, &b, &c}) {
    EXPECT_EQ(s->PictureOffX(), 12);
    EXPECT_EQ(s->PictureOffY(), 0);
    EXPECT_EQ(s->PictureAlign(), 10) << "from the entry's first two characters";
    EXPECT_DOUBLE_EQ(s->PictureFactor(), 0.5);
    EXPECT_EQ(s->PICTUREICON(), kPageHelp);
    EXPECT_FALSE(s->ShowTalvor());
    EXPECT_TRUE(s->PictureCache());
  }
}

TEST_F(PicturePages, OnTheSplashPageAFileWinsUntilAPathIsEnteredAfterIt) {
  auto f = open({{"ZRV_Kavrin.ctl_Splash", "splA", {}, {}}}, false, true, false);
  auto& a = f->control<ctl_Splash>("splA");
  auto host = forms::showPropertyPages({a.self()});
  auto& page = dynamic_cast<pag_Splash&>(host->page(0));
  // Icon and header files are remembered separately, and one apply writes both.
  page.useIconFile(bmp);
  page.useHeaderFile(bmp);
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(a.PICTUREICONPIC());
  EXPECT_EQ(a.PICTUREICON(), "");
  EXPECT_TRUE(a.PictureHeader());
  // Entered after the file, the path wins on the next apply, and the control must not keep the
  // earlier picture beside it.
  type(page, "txt_PictureIcon", kPageHelp);
  page.PropertyPage_ApplyChanges();
  EXPECT_EQ(a.PICTUREICON(), kPageHelp);
  EXPECT_FALSE(a.PICTUREICONPIC()) << "the path drops the picture";
  page.PropertyPage_SelectionChanged();
  EXPECT_EQ(page.iconFile(), "");
  EXPECT_EQ(page.headerFile(), "");

  // A file that is no picture ends the apply with its error.
  const std::string junk = path::toWindows((tmp_.path() / "kein.bmp").string());
  { std::ofstream(tmp_.path() / "kein.bmp") << "kein Bild"; }
  // The file exists, so the error is about its content and not a missing path. Choosing it raises
  // nothing; the error comes only when the apply loads it.
  page.useHeaderFile(junk);
  EXPECT_THROW(page.PropertyPage_ApplyChanges(), Error);
}

}  // namespace
}  // namespace zrv::kavrin::test
