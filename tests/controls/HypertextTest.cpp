// The hypertext viewer on a real form with the real help engine: pages from source text, a file
// and a resource; the layout of a short and a tall page, the thumb at the bottom, the relative
// position kept on resize and a page taller than the bar's range; navigation commands kept and
// others raised; the right-button menu; a file that fails and loads once it is there; the design.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "controls/foundation/frm_ResourceControls.h"
#include "controls/text/ctl_Hypertext.h"
#include "platform/Dispatch.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/TextFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kViewer = "ZRV_Kavrin.ctl_Hypertext";

// A page statement whose body may hold blanks (the quotes of the two hidden marks keep the body
// one word of the statement).
std::string pageOf(const std::string& id, const std::string& body) {
  return "PAGE " + id + " " + id + " {HIDE+} {HIDE- \"}" + body + "{HIDE- \"};";
}

std::string tallBody(int lines) {
  std::string body;
  for (int i = 0; i < lines; ++i) body += "Zeile " + std::to_string(i) + "{CR}";
  return body;
}

class HypertextTest : public TextControlTest {
 protected:
  ctl_Hypertext& viewer(double height = 200, const std::vector<std::pair<std::string, Variant>>& settings = {}) {
    form = pixelForm("frmHyper", {{kViewer, "hypTest", 10, 10, 300, height, settings}});
    auto& v = form->control<ctl_Hypertext>("hypTest");
    keep.emplace_back(v.ExecuteEvent.connect([this](std::string c) { raised.push_back("EXECUTE " + c); }));
    keep.emplace_back(v.ERROR.connect([this](std::string e, std::string c) { raised.push_back("ERROR " + e + " | " + c); }));
    keep.emplace_back(v.DESCRIPTION.connect([this](std::string d) { raised.push_back("DESCRIPTION " + d); }));
    return v;
  }
  // The page's bottom relative to the holder's inside.
  static double bottomGap(ctl_Hypertext& v) {
    return v.cHolder()->ScaleHeight() - (v.cContent()->Top() + v.cContent()->Height());
  }
  static void scrollTo(ctl_Hypertext& v, int32_t value) { v.cScroll()->setValue(static_cast<int16_t>(value)); }

  Ref<forms::Form> form;
  std::vector<std::string> raised;
  std::vector<ScopedConnection> keep;
  zrv::test::TempFolder temp;
};

TEST_F(HypertextTest, AShortPageSitsAtFiveFiveWithoutBar) {
  auto& v = viewer();
  ASSERT_NE(v.cContent(), nullptr);
  v.letData(pageOf("kurz", "Ein kurzer Text."));
  v.letPAGE("kurz");
  EXPECT_EQ(v.HYPERTEXT()->ID(), "kurz");
  EXPECT_FALSE(v.cScroll()->Visible());
  EXPECT_FALSE(v.cScroll()->Enabled());
  EXPECT_FALSE(v.cSep()->Visible());
  EXPECT_FLOAT_EQ(v.cContent()->Left(), 5);
  EXPECT_FLOAT_EQ(v.cContent()->Top(), 5);
  EXPECT_FLOAT_EQ(v.cContent()->Width(), v.cHolder()->ScaleWidth() - 10);
  EXPECT_FLOAT_EQ(v.cContent()->Height(), v.cHolder()->ScaleHeight() - 10);
  // The parts are the control's own: the design holds none of them.
  EXPECT_TRUE(form->describe().children.front().children.empty());
}

TEST_F(HypertextTest, ATallPageScrollsToItsBottomAndKeepsItsPlaceOnResize) {
  auto& v = viewer(200);
  v.letData(pageOf("lang", tallBody(80)));
  v.letPAGE("lang");
  ASSERT_TRUE(v.cScroll()->Visible());
  EXPECT_TRUE(v.cSep()->Visible());
  EXPECT_EQ(v.cScroll()->Value(), 0);
  EXPECT_FLOAT_EQ(v.cContent()->Top(), 5);
  const int32_t max = v.cScroll()->Max();
  EXPECT_EQ(max, static_cast<int32_t>(std::lround(v.cHolder()->ScaleHeight() - v.cContent()->Height() - 10)));
  EXPECT_EQ(v.cScroll()->LargeChange(), static_cast<int16_t>(v.cHolder()->ScaleHeight() - 10));
  EXPECT_EQ(v.cScroll()->SmallChange(), 5);
  EXPECT_FLOAT_EQ(v.cContent()->Width(), v.cScroll()->Left() - 10);

  scrollTo(v, max);
  EXPECT_DOUBLE_EQ(bottomGap(v), 5);

  // Halfway down, then the control grows: the same share of the new range.
  scrollTo(v, max / 2);
  EXPECT_FLOAT_EQ(v.cContent()->Top(), static_cast<float>(max / 2 + 5));
  form->control<forms::Control>("hypTest").setHeight(300);
  pump();
  const int32_t newMax = v.cScroll()->Max();
  EXPECT_GT(newMax, max);
  EXPECT_EQ(v.cScroll()->Value(), static_cast<int32_t>(std::lround(double(newMax) * (max / 2) / max)));
  EXPECT_FLOAT_EQ(v.cContent()->Top(), static_cast<float>(v.cScroll()->Value() + 5));
}

TEST_F(HypertextTest, APageTallerThanTheBarsRangeStillReachesItsBottom) {
  auto& v = viewer(120);
  v.letData(pageOf("riesig", tallBody(3000)));
  v.letPAGE("riesig");
  ASSERT_TRUE(v.cScroll()->Visible());
  EXPECT_GE(v.cScroll()->Max(), -32768);
  scrollTo(v, v.cScroll()->Max());
  EXPECT_DOUBLE_EQ(bottomGap(v), 5);
  scrollTo(v, 0);
  EXPECT_FLOAT_EQ(v.cContent()->Top(), 5);
}

TEST_F(HypertextTest, NavigationCommandsStayAndOthersAreRaised) {
  auto& v = viewer(200);
  v.letData(pageOf("eins", "Erste") + pageOf("zwei", tallBody(60)));
  v.letPAGE("eins");
  v.letPAGE("zwei");
  scrollTo(v, v.cScroll()->Max());
  auto engine = v.HYPERTEXT();
  engine->ExecuteEvent.raise("  nav.back ");
  EXPECT_EQ(engine->ID(), "eins");
  EXPECT_FLOAT_EQ(v.cContent()->Top(), 5);
  for (const char* c : {"NAV", "NAV   ", "http://example.org", "NAVI"}) engine->ExecuteEvent.raise(c);
  EXPECT_EQ(raised, (std::vector<std::string>{"EXECUTE NAV", "EXECUTE NAV   ", "EXECUTE http://example.org",
                                              "EXECUTE NAVI"}));
  raised.clear();

  // A link's description is the page box's tool tip too; engine errors pass on as they are.
  engine->DESCRIPTION.raise("Zur zweiten Seite");
  EXPECT_EQ(v.cContent()->ToolTipText(), "Zur zweiten Seite");
  engine->ERROR.raise("Image not found", "bild.ico");
  EXPECT_EQ(raised, (std::vector<std::string>{"DESCRIPTION Zur zweiten Seite", "ERROR Image not found | bild.ico"}));

  // EXECUTE shows the page reached from its top; the history buttons' answers follow it.
  v.EXECUTE("NAV.NEXT");
  EXPECT_EQ(engine->ID(), "zwei");
  EXPECT_EQ(v.cScroll()->Value(), 0);
  EXPECT_FLOAT_EQ(v.cContent()->Top(), 5);
  EXPECT_TRUE(v.IS_LAST());
  EXPECT_FALSE(v.IS_FIRST());
}

TEST_F(HypertextTest, TheRightButtonMenuShowsTheHistoryFromItsTop) {
  auto& v = viewer(200);
  v.letData(pageOf("eins", tallBody(60)));
  v.letPAGE("eins");
  scrollTo(v, v.cScroll()->Max());
  auto menus = frm_ResourceControls::current();
  forms::TestDriver d;
  d.choosePopupEntry("frm_ResourceControls.mnu_Hypertext.mnu_HypertextHistory");
  // Near the page's bottom, which is what shows.
  forms::TestDriver::clickAt("frmHyper.hypTest_cContent", 20, static_cast<int>(v.cContent()->Height()) - 20, 1);
  ASSERT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(menus->vCmd, "NAV.HISTORY");
  EXPECT_EQ(v.HYPERTEXT()->ID(), "_HISTORY");
  EXPECT_FLOAT_EQ(v.cContent()->Top(), 5);
  for (const std::string& r : raised) EXPECT_EQ(r.rfind("EXECUTE", 0), std::string::npos) << r;
}

TEST_F(HypertextTest, EmptyDataKeepsThePageAndTheResourceSourceLoadsByName) {
  auto& v = viewer();
  v.letData(pageOf("bleibt", "Bleibt stehen."));
  v.letPAGE("bleibt");
  v.letData("");
  EXPECT_EQ(v.HYPERTEXT()->ID(), "bleibt");
  EXPECT_GE(v.HYPERTEXT()->pages().size(), 2u);

  // The resource library's own help pages, once from CLEAR and once more from the resource.
  v.letSOURCE(ID_HyperSource_Resource);
  const size_t afterClear = [&] {
    auto h = make<stavik::cls_Hypertext>();
    h->CLEAR();
    return h->pages().size() - 1;
  }();
  v.letData("Txt\\Hypertext\\Hypertext.tht");
  EXPECT_EQ(v.HYPERTEXT()->pages().size() - 1, 2 * afterClear);
  v.letData("Txt\\Hypertext\\Fehlt.tht");
  EXPECT_EQ(v.HYPERTEXT()->pages().size() - 1, afterClear);
  EXPECT_TRUE(raised.empty());
}

TEST_F(HypertextTest, AFileLoadsOnceAndAFailedLoadIsRaisedAndRetried) {
  auto& v = viewer();
  const std::string path = (temp.path() / "hilfe.tht").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << pageOf("start", "Anfang") << pageOf("mitte", "Mitte") << pageOf("ende", "Ende");
  }
  v.FULLSELECT(ID_HyperSource_File, path, "mitte");
  EXPECT_EQ(v.loadedFile(), path);
  EXPECT_EQ(v.HYPERTEXT()->ID(), "mitte");
  // The same path again: the page is stored, not shown, until PAGE is set.
  v.FULLSELECT(ID_HyperSource_File, path, "ende");
  EXPECT_EQ(v.PAGE(), "ende");
  EXPECT_EQ(v.HYPERTEXT()->ID(), "mitte");
  v.letPAGE("ende");
  EXPECT_EQ(v.HYPERTEXT()->ID(), "ende");
  // Another source replaces the file's pages; back at source 1 the same name loads again.
  v.letSOURCE(ID_HyperSource_Direct);
  EXPECT_EQ(v.loadedFile(), "");
  v.letSOURCE(ID_HyperSource_File);
  EXPECT_EQ(v.loadedFile(), path);
  EXPECT_EQ(v.HYPERTEXT()->ID(), "ende");

  const std::string later = (temp.path() / "spaeter.tht").string();
  v.letData(later);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_NE(raised[0].find("ERROR "), std::string::npos);
  EXPECT_NE(raised[0].find(" | " + later), std::string::npos) << raised[0];
  EXPECT_EQ(v.loadedFile(), path);
  {
    std::ofstream out(later, std::ios::binary);
    out << pageOf("ende", "Jetzt da");
  }
  v.letData(later);
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_EQ(v.loadedFile(), later);
  EXPECT_EQ(v.HYPERTEXT()->ID(), "ende");
}

TEST_F(HypertextTest, TheDesignRoundTripsThroughAFormDescription) {
  auto& v = viewer(200, {{"Data", Variant(pageOf("gespeichert", "Aus dem Entwurf") + pageOf("zwei", "Zwei"))},
                         {"Source", Variant(int32_t{0})},
                         {"Page", Variant(std::string("zwei"))}});
  EXPECT_EQ(v.SOURCE(), 0);
  EXPECT_EQ(v.PAGE(), "zwei");
  EXPECT_FALSE(v.NOUPDATE());
  pump();
  EXPECT_EQ(v.HYPERTEXT()->ID(), "zwei");
  EXPECT_EQ(dispatch::get(v.self(), "ctrlType").value().toString(), "ctl_Hypertext");
  EXPECT_FALSE(dispatch::get(v.self(), "CTRLID").value().toString().empty());
  auto back = roundTrip(v);
  auto& copy = back->control<ctl_Hypertext>("hypTest");
  EXPECT_EQ(copy.Data(), v.Data());
  EXPECT_EQ(copy.PAGE(), "zwei");
  EXPECT_EQ(copy.HYPERTEXT()->ID(), "zwei");
  for (const char* key : {"Data", "Source", "Page"}) EXPECT_TRUE(bagHolds(v, key)) << key;

  // A control made by code starts black behind its holder, with source 0.
  auto& added = dynamic_cast<ctl_Hypertext&>(form->addControl(kViewer, "hypAdded"));
  EXPECT_EQ(added.BackColor(), 0);
  EXPECT_EQ(added.SOURCE(), 0);
}

}  // namespace
}  // namespace zrv::kavrin::test
