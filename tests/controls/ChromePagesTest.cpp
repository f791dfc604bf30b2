// The header's and the title strip's pages in a page host: reading the first selected control,
// writing every selected one, the factor in either decimal form, chosen picture files, the
// library icon that replaces them, and the icon property edited from the property browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/ui/cls_Connect.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/chrome/pag_Header.h"
#include "controls/chrome/pag_Title.h"
#include "platform/Dispatch.h"
#include "platform/NativeLibrary.h"
#include "platform/PathMap.h"
#include "platform/draw/Image.h"
#include "platform/draw/Picture.h"
#include "platform/forms/PropertyPage.h"
#include "tests/controls/ChromeFixture.h"
#include "tests/support/ResourcePickerUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

class ChromePages : public ChromeTest {
 protected:
  void SetUp() override {
    ChromeTest::SetUp();
    draw::Image image;
    image.width = 16;
    image.height = 16;
    image.pixels.assign(256, 0xFF2040A0u);
    bmp = path::toWindows((tmp.path() / "bild.bmp").string());
    draw::Picture::fromBitmap(std::move(image)).saveFile(bmp);
  }
  static std::string value(PannelPageBase& page, const char* input) {
    return dispatch::get(page.input(input).self(), "Text").toString();
  }
  static void type(PannelPageBase& page, const char* input, const std::string& text) {
    dispatch::let(page.input(input).self(), "Text", Variant(text));
  }
  zrv::test::TempFolder tmp;
  std::string bmp;
};

TEST_F(ChromePages, TheHeaderPageReadsTheFirstAndWritesEveryHeader) {
  auto f = open({{"ZRV_Kavrin.ctl_Header", "hdrA",
                  {{"PictureAlign", 9}, {"PictureOffX", 4}, {"PictureOffY", -2}, {"PictureIcon", "Ico\\a.ico"},
                   {"PictureFactor", 0.5}, {"PictureCache", true}, {"ShowIconBorder", true}, {"Style", 1}},
                  {}},
                 {"ZRV_Kavrin.ctl_Header", "hdrB", {}, {}}},
                false, true, false);
  auto& a = f->control<ctl_Header>("hdrA");
  auto& b = f->control<ctl_Header>("hdrB");
  auto host = forms::showPropertyPages({a.self(), b.self()});
  auto& page = dynamic_cast<pag_Header&>(host->page(0));
  EXPECT_EQ(page.Caption(), "Header");
  EXPECT_EQ(inputsOverHeader(*host, page), std::vector<std::string>{});
  EXPECT_EQ(value(page, "lst_PictureAlign"), "9: X Mitte, Y Unten");
  EXPECT_EQ(value(page, "txt_PictureOffX"), "4");
  EXPECT_EQ(value(page, "txt_PictureOffY"), "-2");
  EXPECT_EQ(value(page, "txt_PictureIcon"), "Ico\\a.ico");
  EXPECT_EQ(value(page, "lst_Style"), "1: Gr\xFCn");
  EXPECT_FALSE(page.Changed());

  for (const char* typed : {"0,3", "0.3"}) {
    type(page, "txt_PictureFactor", typed);
    EXPECT_TRUE(page.Changed());
    page.PropertyPage_ApplyChanges();
    EXPECT_DOUBLE_EQ(a.PictureFactor(), 0.3) << typed;
    EXPECT_DOUBLE_EQ(b.PictureFactor(), 0.3) << typed;
  }
  EXPECT_EQ(b.PictureAlign(), 9);
  EXPECT_EQ(b.PictureOffY(), -2);
  EXPECT_EQ(b.Style(), 1);
  EXPECT_TRUE(b.ShowIconBorder());
  EXPECT_TRUE(b.PictureCache());

  // An icon file empties the path box; applying sets the picture and keeps the path empty.
  page.useIconFile(bmp);
  EXPECT_EQ(value(page, "txt_PictureIcon"), "");
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(a.PICTUREICONPIC());
  EXPECT_EQ(a.PICTUREICON(), "");
  // A library icon typed after it: the picture first, then the path, which wins.
  type(page, "txt_PictureIcon", "Ico\\b.ico");
  page.PropertyPage_ApplyChanges();
  EXPECT_EQ(b.PICTUREICON(), "Ico\\b.ico");
  EXPECT_FALSE(b.PICTUREICONPIC());

  // A header picture file is loaded at every apply until the selection changes.
  page.useHeaderFile(bmp);
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(b.PictureHeader());
  b.setPictureHeader(nullptr);
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(b.PictureHeader());
  page.PropertyPage_SelectionChanged();
  EXPECT_EQ(page.headerFile(), "");
  EXPECT_EQ(page.iconFile(), "");
  EXPECT_FALSE(page.Changed());
}

TEST_F(ChromePages, TheTitlePageForgetsAPictureFileOnceALibraryIconIsChosen) {
  auto f = open({{"ZRV_Kavrin.ctl_Title", "ttlA", {{"PictureIcon", "Ico\\a.ico"}}, {}},
                 {"ZRV_Kavrin.ctl_Title", "ttlB", {}, {}}},
                false, true, false);
  auto& a = f->control<ctl_Title>("ttlA");
  auto& b = f->control<ctl_Title>("ttlB");
  auto host = forms::showPropertyPages({a.self(), b.self()});
  auto& page = dynamic_cast<pag_Title&>(host->page(0));
  EXPECT_EQ(inputsOverHeader(*host, page), std::vector<std::string>{});
  EXPECT_EQ(value(page, "txt_PictureIcon"), "Ico\\a.ico");
  EXPECT_FALSE(page.Changed());

  page.useIconFile(bmp);
  EXPECT_EQ(page.pictureFile(), bmp);
  EXPECT_EQ(value(page, "txt_PictureIcon"), "");
  EXPECT_TRUE(page.Changed());
  page.PropertyPage_ApplyChanges();
  EXPECT_TRUE(a.PICTUREICONPIC());
  EXPECT_TRUE(b.PICTUREICONPIC());
  EXPECT_EQ(b.PICTUREICON(), "");

  // The user's later choice of a library icon holds: the file is forgotten.
  type(page, "txt_PictureIcon", "Ico\\32\\Computer\\Signs\\Help.ico");
  EXPECT_EQ(page.pictureFile(), "");
  page.PropertyPage_ApplyChanges();
  EXPECT_EQ(a.PICTUREICON(), "Ico\\32\\Computer\\Signs\\Help.ico");
  EXPECT_FALSE(a.PICTUREICONPIC());

  // So does a cleared box, and a new selection forgets the file too.
  page.useIconFile(bmp);
  page.input("but_IconClear").Click.raise();
  EXPECT_EQ(page.pictureFile(), bmp) << "the box was empty already: no change";
  page.PropertyPage_SelectionChanged();
  EXPECT_EQ(page.pictureFile(), "");
  EXPECT_EQ(value(page, "txt_PictureIcon"), "Ico\\32\\Computer\\Signs\\Help.ico");
}

TEST_F(ChromePages, EditingTheIconPropertyPicksFromTheLibraryAndAppliesEvenWhenCancelled) {
  NativeLibrary::open("ZRV_Gorvan");  // the dialog library's factory, as on an installed system
  auto f = open({{"ZRV_Kavrin.ctl_Header", "hdrA", {{"PictureIcon", "Ico\\a.ico"}}, {}},
                 {"ZRV_Kavrin.ctl_Title", "ttlA", {{"PictureIcon", "Ico\\a.ico"}}, {}}},
                false, true, false);
  const std::string help = "Ico\\32\\Computer\\Signs\\Help.ico";
  int pickers = 0;

  auto& h = f->control<ctl_Header>("hdrA");
  auto headerHost = forms::showPropertyPages({h.self()});
  auto& hp = dynamic_cast<pag_Header&>(headerHost->page(0));
  pickers += zrv::test::pickResource(help, [&] { hp.PropertyPage_EditProperty("pictureicon"); });
  EXPECT_EQ(h.PICTUREICON(), help);
  // Cancelled: the icon stays, and the page is applied all the same.
  type(hp, "txt_PictureOffX", "9");
  pickers += zrv::test::pickResource("", [&] { hp.PropertyPage_EditProperty("PICTUREICON"); });
  EXPECT_EQ(h.PICTUREICON(), help);
  EXPECT_EQ(h.PictureOffX(), 9);
  type(hp, "txt_PictureOffX", "3");
  hp.PropertyPage_EditProperty("Title");  // not the page's: nothing
  EXPECT_EQ(h.PictureOffX(), 9);
  headerHost->unloadForm();

  auto& t = f->control<ctl_Title>("ttlA");
  auto titleHost = forms::showPropertyPages({t.self()});
  auto& tp = dynamic_cast<pag_Title&>(titleHost->page(0));
  pickers += zrv::test::pickResource(help, [&] { tp.PropertyPage_EditProperty("PictureIcon"); });
  EXPECT_EQ(t.PICTUREICON(), help);
  EXPECT_EQ(pickers, 3) << "one picker each time";
}

}  // namespace
}  // namespace zrv::kavrin::test
