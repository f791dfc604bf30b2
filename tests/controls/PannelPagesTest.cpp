// The panel's two pages in a page host: reading the first selected panel, applying to all, the
// factor in either decimal form, the pressed switch, a position the list lacks, and two pages of
// the same inputs in one host.
#include <gtest/gtest.h>

#include <string>

#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/pag_Pannel.h"
#include "platform/Dispatch.h"
#include "platform/forms/PropertyPage.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

class PannelPages : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    form = make<forms::Form>(design({
        Placed{"ZRV_Kavrin.ctl_Pannel", "pnlA",
               bag({{"BorderStyle", 40}, {"PicturePos", 3}, {"PictureFactor", 0.5}, {"Text", "&Eins"},
                    {"TextAlign", 7}, {"Script", "DIALOG.OK();"}})},
        Placed{"ZRV_Kavrin.ctl_Pannel", "pnlB", bag({{"BorderStyle", 10}}), 2000, 120},
    }));
    form->show();
  }
  ctl_Pannel& pnl(const char* name) { return form->control<ctl_Pannel>(name); }
  void open() {
    host = forms::showPropertyPages({pnl("pnlA").self(), pnl("pnlB").self()});
    looks = &dynamic_cast<pag_Pannel&>(host->page(0));
    text = &dynamic_cast<pag_Pannel2&>(host->page(1));
  }
  static std::string value(PannelPageBase& page, const char* input, const char* member = "Text") {
    return dispatch::get(page.input(input).self(), member).toString();
  }
  static void let(PannelPageBase& page, const char* input, const char* member, const Variant& v) {
    dispatch::let(page.input(input).self(), member, v);
  }

  Ref<forms::Form> form;
  Ref<forms::PropertyPageHost> host;
  pag_Pannel* looks = nullptr;
  pag_Pannel2* text = nullptr;
};

TEST_F(PannelPages, TheFirstPanelIsShownAndEveryPanelWritten) {
  open();
  EXPECT_EQ(looks->Caption(), "Aussehen");
  EXPECT_EQ(text->Caption(), "Text && Spezial");
  EXPECT_EQ(value(*looks, "lst_BorderStyle"), "40: Rahmen");
  EXPECT_EQ(value(*looks, "txt_PictureFactor"), Variant(0.5).toString());
  EXPECT_EQ(value(*looks, "lst_PicturePos"), "3: Unten");
  EXPECT_EQ(value(*text, "txt_Text"), "&Eins");
  EXPECT_EQ(value(*text, "lst_TextAlign"), "7: Y Oben - X Block");
  EXPECT_FALSE(looks->Changed());
  // The library's pages are larger than the host's standard: the host grows to them.
  EXPECT_NEAR(looks->Width(), 6630, 15);
  EXPECT_NEAR(text->Height(), 4770, 15);
  EXPECT_GT(host->findControl("cmdOK")->Top(), 450 + 4770 - 15);

  let(*looks, "opt_Pressed", "Value", Variant(int16_t{1}));
  EXPECT_TRUE(looks->Changed()) << "an edit marks the page";
  dispatch::let(looks->input("lst_BorderStyle").self(), "ListIndex", Variant(int32_t{8}));
  let(*text, "txt_Script", "Text", Variant("DIALOG.END();"));
  text->setChanged(true);
  host->apply();
  for (const char* name : {"pnlA", "pnlB"}) {
    EXPECT_TRUE(pnl(name).BorderPressed()) << name << ": pressed at once";
    EXPECT_EQ(pnl(name).BORDERSTYLE(), 80) << name;
    EXPECT_EQ(pnl(name).SCRIPT(), "DIALOG.END();") << name;
    EXPECT_EQ(pnl(name).TEXT(), "&Eins") << name;
    EXPECT_EQ(pnl(name).TEXTALIGN(), 7) << name;
  }
}

TEST_F(PannelPages, AStoredPositionTheListLacksSurvivesAnApply) {
  pnl("pnlA").letPicturePos(3);
  pnl("pnlB").letPicturePos(1);
  open();
  ASSERT_EQ(value(*looks, "lst_PicturePos", "ListIndex"), "3") << "\"3: Unten\" is the page's own entry";
  pnl("pnlA").letPicturePos(2);
  looks->PropertyPage_SelectionChanged();
  EXPECT_EQ(value(*looks, "lst_PicturePos"), "2: Oben");
  pnl("pnlA").letPicturePos(7);
  looks->PropertyPage_SelectionChanged();
  EXPECT_EQ(value(*looks, "lst_PicturePos", "ListIndex"), "-1") << "no entry: no selection, not the last one";
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlA").PicturePos(), 7);
  EXPECT_EQ(pnl("pnlB").PicturePos(), 1);
  pnl("pnlA").letPicturePos(2);
  looks->PropertyPage_SelectionChanged();
  dispatch::let(looks->input("lst_PicturePos").self(), "ListIndex", Variant(int32_t{-1}));
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlA").PicturePos(), 2) << "nothing selected: kept";
  EXPECT_EQ(pnl("pnlB").PicturePos(), 1);
}

TEST_F(PannelPages, FactorsInEitherDecimalForm) {
  for (const auto& [typed, factor] : {std::pair<const char*, double>{"0,5", 0.5}, {"0.5", 0.5}, {"2", 2},
                                      {"1,25x", 1.25}, {"viel", 0}}) {
    EXPECT_EQ(pageNumber(typed), factor) << typed;
  }
  open();
  let(*looks, "txt_PictureFactor", "Text", Variant("0,3"));
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlB").PictureFactor(), 0.3);
  let(*looks, "txt_PictureFactor", "Text", Variant("x"));
  looks->PropertyPage_ApplyChanges();
  EXPECT_EQ(pnl("pnlA").PictureFactor(), 0) << "stored as given";
}

TEST_F(PannelPages, TwoPagesWithTheSameInputsShareAHost) {
  auto h = make<forms::PropertyPageHost>();
  h->open({pnl("pnlA").self()}, {"ZRV_Kavrin.pag_Pannel", "ZRV_Kavrin.pag_Pannel"});
  ASSERT_EQ(h->pageCount(), 2);
  auto& first = dynamic_cast<pag_Pannel&>(h->page(0));
  auto& second = dynamic_cast<pag_Pannel&>(h->page(1));
  EXPECT_NE(&first.input("lst_BorderStyle"), &second.input("lst_BorderStyle"));
  EXPECT_EQ(value(second, "lst_BorderStyle"), "40: Rahmen");
}

}  // namespace
}  // namespace zrv::kavrin::test
