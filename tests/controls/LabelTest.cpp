// The markup label on real forms: the renderer's link hit test (bounding box, turned regions,
// edges inside), links on one line and wrapped over three at 0 and 90 degrees, the mask colour
// taken from the container, automatic sizing and ANGLE, smoothing by BACKSTYLE, new and loaded
// defaults, where a pressed link goes, and clicks through the see-through pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/resources/mdl_DrawMultiText.h"
#include "classlib/system/cls_APIFile.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/text/ctl_Label.h"
#include "platform/Dispatch.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ChromeFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {
namespace {

namespace mt = stavik::mdl_DrawMultiText;

constexpr const char* kLabel = "ZRV_Kavrin.ctl_Label";

mt::tMultiTextQuad quad(mt::tMultiTextPoint a, mt::tMultiTextPoint b, mt::tMultiTextPoint c, mt::tMultiTextPoint d) {
  mt::tMultiTextQuad q;
  return mt::hSetQuad(q, a, b, c, d);
}

mt::tMultiTextLink link(const std::string& target, std::vector<mt::tMultiTextQuad> regions) {
  mt::tMultiTextLink l;
  l.target = target;
  l.minX = l.minY = 1e9;
  l.maxX = l.maxY = -1e9;
  l.regionCount = static_cast<int32_t>(regions.size());
  for (size_t r = 0; r < regions.size(); ++r) {
    l.regions[r + 1] = regions[r];
    for (int k = 1; k <= 4; ++k) {
      l.minX = std::min(l.minX, regions[r].p[k].x);
      l.maxX = std::max(l.maxX, regions[r].p[k].x);
      l.minY = std::min(l.minY, regions[r].p[k].y);
      l.maxY = std::max(l.maxY, regions[r].p[k].y);
    }
  }
  return l;
}

TEST(LabelLinks, TheHitTestTakesTheBoxThenTheRegionsWithTheirEdgesInside) {
  // A link wrapped over three lines of a 100-wide frame: 60..100 on the first, all of the second,
  // 0..30 on the third; a second link turned a quarter (running down the screen); one without
  // regions, hit on its box alone.
  std::vector<mt::tMultiTextLink> links(1);
  links[0].target = "NEVER";
  links[0].minX = links[0].minY = -1000;
  links[0].maxX = links[0].maxY = 1000;
  links.push_back(link("WRAP", {quad({60, 0}, {100, 0}, {100, 10}, {60, 10}), quad({0, 10}, {100, 10}, {100, 20}, {0, 20}),
                                 quad({0, 20}, {30, 20}, {30, 30}, {0, 30})}));
  // Turned 90 degrees clockwise about (200, 0): x runs down, y runs left.
  links.push_back(link("TURNED", {quad({200, 10}, {200, 50}, {190, 50}, {190, 10})}));
  mt::tMultiTextLink box;
  box.target = "BOX";
  box.minX = 300;
  box.maxX = 310;
  box.minY = 0;
  box.maxY = 10;
  links.push_back(box);
  links.push_back(link("LATER", {quad({0, 0}, {100, 0}, {100, 30}, {0, 30})}));

  struct Case {
    double x, y;
    const char* target;
  } cases[] = {
      {70, 5, "WRAP"},     {60, 0, "WRAP"},     {100, 10, "WRAP"},  // rest of the first line, corners included
      {59, 5, "LATER"},    // left of the link's start: the first line is not the link's, a later link takes it
      {1, 15, "WRAP"},     {99, 15, "WRAP"},    // the whole middle line
      {10, 25, "WRAP"},    {30, 30, "WRAP"},    // the start of the last line, its far corner
      {31, 25, "LATER"},   // right of the link's end
      {195, 30, "TURNED"}, {190, 10, "TURNED"}, {201, 30, ""}, {195, 51, ""}, {189.9, 30, ""},
      {305, 5, "BOX"},     {310, 10, "BOX"},    {311, 5, ""},
      {-500, -500, ""},  // inside entry 0's box only: entry 0 is never tested
  };
  for (const Case& c : cases)
    EXPECT_EQ(mt::hFindLink(links, c.x, c.y), c.target) << "at " << c.x << ", " << c.y;
  // The side value is the cross product: positive inside a clockwise quad, 0 on the edge.
  EXPECT_GT(mt::hEdgeSide({0, 0}, {10, 0}, 5, 5), 0);
  EXPECT_EQ(mt::hEdgeSide({0, 0}, {10, 0}, 5, 0), 0);
  EXPECT_LT(mt::hEdgeSide({0, 0}, {10, 0}, 5, -1), 0);
  EXPECT_FALSE(mt::hPointInLink(links[1], 50, 5)) << "inside the box, outside every region";
  EXPECT_EQ(mt::hFindLink(std::vector<mt::tMultiTextLink>{}, 0, 0), "");
}

class LabelTest : public ChromeTest {
 protected:
  // A form in twips with the label (and whatever else) at 3000, 3000.
  // A form in twips with the label at 3000, 3000 (1500 x 600 unless given) and an executor.
  ctl_Label& label(Ref<forms::Form>& f, const std::vector<std::pair<std::string, Variant>>& settings,
                   std::pair<double, double> size = {1500, 600}) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    d.root.properties = {{"Width", 9000.0}, {"Height", 7000.0}};
    forms::FormNode n;
    n.className = kLabel;
    n.name = "lblTest";
    n.properties = {{"Left", 3000.0}, {"Top", 1000.0}, {"Width", size.first}, {"Height", size.second},
                    {"PropertyBag", bag(settings)}};
    forms::FormNode e;
    e.className = "ZRV_Kavrin.ctl_Executor";
    e.name = "exeMain";
    d.root.children = {n, e};
    f = make<forms::Form>(forms::writeFormDescription(d));
    f->show();
    pump();
    return f->control<ctl_Label>("lblTest");
  }
  // A point inside a region: a fraction along its top edge and half way down its side.
  static mt::tMultiTextPoint along(const mt::tMultiTextQuad& q, double alongTop, double down = 0.5) {
    const auto& p = q.p;
    return {p[1].x + alongTop * (p[2].x - p[1].x) + down * (p[4].x - p[1].x),
            p[1].y + alongTop * (p[2].y - p[1].y) + down * (p[4].y - p[1].y)};
  }
  // pixels away from a region's corner C1 (before its start) or C2 (past its end), along the line.
  static mt::tMultiTextPoint beyond(const mt::tMultiTextQuad& q, bool before, double pixels) {
    const auto& p = q.p;
    const double dx = p[2].x - p[1].x, dy = p[2].y - p[1].y;
    const double len = std::hypot(dx, dy);
    const mt::tMultiTextPoint from = before ? p[1] : p[2];
    const double sign = before ? -1 : 1;
    return {from.x + sign * pixels * dx / len + 0.5 * (p[4].x - p[1].x),
            from.y + sign * pixels * dy / len + 0.5 * (p[4].y - p[1].y)};
  }
};

TEST_F(LabelTest, LinksOnOneLineAndWrappedOverThreeAreHitWhereTheyAreDrawnAtZeroAndNinetyDegrees) {
  for (double angle : {0.0, 90.0}) {
    SCOPED_TRACE(angle);
    Ref<forms::Form> f;
    auto& l = label(f,
                    {{"TEXT", "Kurz <A HREF=\"EINS\">eins</A> dann ein langer Satz mit "
                              "<A HREF=\"DREI\">einem Verweis der sich ueber drei ganze Zeilen zieht bis hier</A> Ende"},
                     {"WORDWRAP", true}, {"AUTOSIZE", false}, {"ANGLE", angle}},
                    {2400, 2400});
    l.UserControl_Paint();
    const auto& links = l.links();
    ASSERT_EQ(links.size(), 3u);
    const auto& one = links[1];
    const auto& three = links[2];
    EXPECT_EQ(one.target, "EINS");
    ASSERT_EQ(one.regionCount, 1);
    ASSERT_EQ(three.regionCount, 3) << "the rest of the first line, the middle line, the start of the last";
    auto hit = [&](mt::tMultiTextPoint p) { return l.linkAt(p.x, p.y); };
    EXPECT_EQ(hit(along(one.regions[1], 0.5)), "EINS");
    EXPECT_EQ(hit(beyond(one.regions[1], true, 3)), "");
    EXPECT_EQ(hit(beyond(one.regions[1], false, 3)), "");
    for (double t : {0.05, 0.5, 0.95}) {
      EXPECT_EQ(hit(along(three.regions[1], t)), "DREI") << t;
      EXPECT_EQ(hit(along(three.regions[2], t)), "DREI") << t;
      EXPECT_EQ(hit(along(three.regions[3], t)), "DREI") << t;
    }
    EXPECT_EQ(hit(beyond(three.regions[1], true, 3)), "") << "left of the link's start";
    EXPECT_EQ(hit(beyond(three.regions[3], false, 3)), "") << "right of the link's end";
    const auto& r = three.regions[2].p;
    if (angle == 0) {
      EXPECT_NEAR(r[1].y, r[2].y, 0.01) << "the middle line runs across";
    } else {
      EXPECT_NEAR(r[1].x, r[2].x, 0.01) << "a quarter turn clockwise: the lines run down the screen";
      EXPECT_GT(r[2].y, r[1].y);
    }
    forms::resetFormsForTests();
  }
}

TEST_F(LabelTest, TheMaskColourComesFromTheContainerAndStepsAwayFromTheTextColour) {
  for (int32_t back : {0x00C0C0, 0x000000, 0x0000FF}) {
    SCOPED_TRACE(back);
    auto f = open({{kLabel, "lblTest", {{"TEXT", "Text"}, {"TEXTCOLOR", back == 0x00C0C0 ? 0x112233 : back}}, {}}},
                  false, false, false);
    f->setBackColor(back);
    f->show();
    pump();
    auto& l = f->control<ctl_Label>("lblTest");
    l.UserControl_Paint();
    if (back == 0x00C0C0) {
      EXPECT_EQ(l.maskColorUsed(), back) << "a colour of its own stays";
    } else {
      // One step of red: 0 becomes 1, 255 becomes 254.
      EXPECT_EQ(l.maskColorUsed(), back == 0 ? 0x000001 : 0x0000FE);
    }
    EXPECT_EQ(l.MaskColor(), l.maskColorUsed());
    EXPECT_EQ(at(l, 0, 0), forms::DrawSurface::translateColor(static_cast<uint32_t>(l.maskColorUsed()))) << "the free area shows the mask colour";
    // The links' areas: the container's colour mixed one per cent toward black.
    EXPECT_NE(l.LINKSMASKCOLOR(), back == 0x000000 ? -1 : back);
    forms::resetFormsForTests();
  }
}

TEST_F(LabelTest, AutomaticSizeFollowsTheTextAndAnAngleTurnsItOff) {
  Ref<forms::Form> f;
  auto& l = label(f, {{"TEXT", "<B>Automatisch</B> gross"}, {"AUTOSIZE", true}});
  l.UserControl_Paint();
  pump();
  l.UserControl_Resize();
  const double tw = mt::vLastWidth(), th = mt::vTextHeight();
  EXPECT_GT(tw, 20);
  EXPECT_FLOAT_EQ(l.ExtenderObject()->Width(), static_cast<float>((tw + 2) * 15));
  EXPECT_FLOAT_EQ(l.ExtenderObject()->Height(), static_cast<float>((th + 2) * 15));

  // With word wrap only the height follows.
  l.letWORDWRAP(true);
  l.ExtenderObject()->setWidth(900);
  l.letTEXT("ein Text der umbrechen muss weil er zu lang ist");
  pump();
  EXPECT_FLOAT_EQ(l.ExtenderObject()->Width(), 900);
  EXPECT_FLOAT_EQ(l.ExtenderObject()->Height(), static_cast<float>((mt::vTextHeight() + 2) * 15));
  EXPECT_GT(mt::vTextHeight(), 2 * th) << "more than one line";

  // An angle turns the sizing off for good.
  l.letANGLE(45);
  EXPECT_FALSE(l.AUTOSIZE());
  const auto& changed = l.changedProperties();
  EXPECT_NE(std::find(changed.begin(), changed.end(), "AUTOSIZE"), changed.end());
  l.letANGLE(0);
  EXPECT_FALSE(l.AUTOSIZE());
  const float h = l.ExtenderObject()->Height();
  l.letTEXT("kurz");
  EXPECT_FLOAT_EQ(l.ExtenderObject()->Height(), h);
}

TEST_F(LabelTest, BackStyleOneDrawsUnsmoothedGlyphsAndTwoKeepsTheDefault) {
  Ref<forms::Form> f;
  auto& l = label(f, {{"TEXT", "glatt"}});
  struct Case {
    int32_t backStyle, antiAlias, quality;
  } cases[] = {{1, 0, 1}, {2, 0, 0}, {0, 0, 0}, {1, 2, 2}, {2, 3, 3}};
  for (const Case& c : cases) {
    l.letBACKSTYLE(c.backStyle);
    l.letANTIALIAS(c.antiAlias);
    EXPECT_EQ(l.lastOptions().aliasMode, c.quality) << c.backStyle << "/" << c.antiAlias;
  }
  // BACKSTYLE 0 fills with BackColor and the links take it.
  l.letBackColor(0x30A050);
  l.letBACKSTYLE(0);
  EXPECT_EQ(l.LINKSMASKCOLOR(), 0x30A050);
  EXPECT_EQ(at(l, 1, 1), 0x30A050u);
}

TEST_F(LabelTest, NewAndLoadedLabelsTakeTheirOwnDefaultsAndDesignsRoundTrip) {
  auto f = open({{kLabel, "lblLoaded", {}, {}}}, false, true, false);
  auto& loaded = f->control<ctl_Label>("lblLoaded");
  EXPECT_EQ(loaded.TEXT(), "");
  EXPECT_EQ(loaded.TEXTALIGN(), 4);
  EXPECT_FALSE(loaded.AUTOSIZE());
  EXPECT_EQ(loaded.LINKSMASKCOLOR() == 0 || loaded.drawn(), true);
  auto& fresh = dynamic_cast<ctl_Label&>(f->addControl(kLabel, "lblNew"));
  EXPECT_EQ(fresh.TEXT(), "Core Label Control");
  EXPECT_EQ(fresh.TEXTALIGN(), 7);
  EXPECT_TRUE(fresh.AUTOSIZE());
  EXPECT_TRUE(fresh.LINKSMASK());
  auto font = std::dynamic_pointer_cast<draw::StdFont>(fresh.TEXTFONT());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Name(), "Tahoma");

  // Every setting through a description and back.
  loaded.letTEXT("<I>gespeichert</I>");
  loaded.letTEXTALIGN(9);
  loaded.letANGLE(12.5);
  loaded.letWORDWRAP(true);
  loaded.letTEXTBORDER(true);
  loaded.letTEXTBORDERWIDTH(3);
  loaded.letTEXTBORDERCOLOR(0x123456);
  loaded.letANTIALIAS(2);
  loaded.letBACKSTYLE(0);
  loaded.letBackColor(0x010203);
  loaded.letLINKSMASK(false);
  loaded.letLINKSTEXTCOLOR(0x0A0B0C);
  loaded.letFONT(Variant("Arial"));
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmTest";
  d.root.children.push_back(loaded.describe());
  const std::string saved = forms::writeFormDescription(d);
  EXPECT_NE(saved.find("PropertyBag"), std::string::npos);
  forms::resetFormsForTests();
  auto g = make<forms::Form>(saved);
  g->loadForm();
  auto& back = g->control<ctl_Label>("lblLoaded");
  EXPECT_EQ(back.TEXT(), "<I>gespeichert</I>");
  EXPECT_EQ(back.TEXTALIGN(), 9);
  EXPECT_DOUBLE_EQ(back.ANGLE(), 12.5);
  EXPECT_TRUE(back.WORDWRAP());
  EXPECT_TRUE(back.TEXTBORDER());
  EXPECT_EQ(back.TEXTBORDERWIDTH(), 3);
  EXPECT_EQ(back.TEXTBORDERCOLOR(), 0x123456);
  EXPECT_EQ(back.ANTIALIAS(), 2);
  EXPECT_EQ(back.BACKSTYLE(), 0);
  EXPECT_EQ(back.BackColorValue(), 0x010203);
  EXPECT_FALSE(back.LINKSMASK());
  EXPECT_EQ(back.LINKSTEXTCOLOR(), 0x0A0B0C);
  EXPECT_EQ(std::dynamic_pointer_cast<draw::StdFont>(back.TEXTFONT())->Name(), "Arial");
}

TEST_F(LabelTest, APressedLinkOpensWebAndMailOnTheDesktopAndHandsEveryOtherToTheExecutor) {
  zrv::test::TempFolder tmp;
  const std::filesystem::path record = tmp.path() / "opened.txt";
  const std::filesystem::path opener = tmp.path() / "opener.sh";
  {
    std::ofstream o(opener);
    o << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record.string() << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  stavik::cls_APIFile::setOpener(opener.string());
  Ref<forms::Form> f;
  auto& l = label(f,
                  {{"TEXT", "<A HREF=\"http://example.org/a b\">web</A> <A HREF=\"CHANGEICON\">icon</A> "
                            "<A HREF=\"mailto:x@example.org\">mail</A>"},
                   {"AUTOSIZE", false}},
                  {3000, 600});
  std::vector<std::string> events, executed;
  ScopedConnection c1 = l.EXECUTE.connect([&](std::string& s) { events.push_back(s); });
  ScopedConnection c2 =
      f->control<ctl_Executor>("exeMain").EXECUTE.connect([&](std::string& s) { executed.push_back(s); });
  l.UserControl_Paint();
  ASSERT_EQ(l.links().size(), 4u);
  auto centre = [&](int i) { return along(l.links()[static_cast<size_t>(i)].regions[1], 0.5); };

  // The pointer: the hand over a link, the default beside them.
  l.UserControl_MouseMove(0, 0, static_cast<float>(centre(2).x), static_cast<float>(centre(2).y));
  EXPECT_EQ(l.MousePointer(), 99);
  EXPECT_TRUE(l.MouseIcon());
  l.UserControl_MouseMove(0, 0, 1, 35);
  EXPECT_EQ(l.MousePointer(), 0);

  l.UserControl_MouseDown(1, 0, 1, 35);
  EXPECT_TRUE(events.empty());
  l.UserControl_MouseDown(1, 0, static_cast<float>(centre(2).x), static_cast<float>(centre(2).y));
  EXPECT_EQ(events, std::vector<std::string>{"CHANGEICON"});
  EXPECT_EQ(executed, std::vector<std::string>{"CHANGEICON"});
  l.UserControl_MouseDown(1, 0, static_cast<float>(centre(1).x), static_cast<float>(centre(1).y));
  l.UserControl_MouseDown(1, 0, static_cast<float>(centre(3).x), static_cast<float>(centre(3).y));
  EXPECT_EQ(events.size(), 1u) << "web and mail raise nothing";
  std::string lines;
  EventLoop::current().waitUntilTrue(
      [&] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        return std::count(lines.begin(), lines.end(), '\n') >= 2;
      },
      EventLoop::Clock::now() + std::chrono::seconds(20));
  stavik::cls_APIFile::setOpener(std::string());
  EXPECT_NE(lines.find("1|http://example.org/a b\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("1|mailto:x@example.org\n"), std::string::npos) << lines;
}

TEST_F(LabelTest, AClickOnASeeThroughPixelReachesTheControlBelow) {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmClick";
  d.root.properties = {{"Width", 6000.0}, {"Height", 4000.0}, {"ScaleMode", 3.0}};
  forms::FormNode below;
  below.className = "PictureBox";
  below.name = "picBelow";
  below.properties = {{"Left", 10.0}, {"Top", 10.0}, {"Width", 200.0}, {"Height", 100.0}};
  forms::FormNode lbl;
  lbl.className = kLabel;
  lbl.name = "lblOver";
  lbl.properties = {{"Left", 10.0}, {"Top", 10.0}, {"Width", 200.0}, {"Height", 100.0},
                    {"PropertyBag", bag({{"TEXT", "<FONT SIZE=\"24\"><B>MMMM</B></FONT>"}, {"TEXTALIGN", 4}})}};
  d.root.children = {below, lbl};
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  pump();
  auto& l = f->control<ctl_Label>("lblOver");
  l.ExtenderObject()->ZOrder(Variant(int16_t{0}));
  l.UserControl_Paint();
  pump();
  int labelClicks = 0, belowClicks = 0;
  ScopedConnection c1 = l.Clicked.connect([&] { ++labelClicks; });
  ScopedConnection c2 = f->control<forms::PictureBox>("picBelow").Click.connect([&] { ++belowClicks; });
  // A pixel of the text and one far from it.
  int tx = -1, ty = -1;
  const uint32_t mask = forms::DrawSurface::translateColor(static_cast<uint32_t>(l.maskColorUsed()));
  EXPECT_EQ(at(l, 190, 90), mask);
  // A pixel inside a stroke of the bold text (its neighbours drawn too).
  auto drawn = [&](int x, int y) { return at(l, x, y) != mask; };
  for (int y = 1; y < 60 && tx < 0; ++y)
    for (int x = 1; x < 150; ++x)
      if (drawn(x, y) && drawn(x - 1, y) && drawn(x + 1, y) && drawn(x, y - 1) && drawn(x, y + 1)) {
        tx = x;
        ty = y;
        break;
      }
  ASSERT_GE(tx, 0) << "the text drew something";
  forms::TestDriver::clickAt("frmClick.lblOver", 190, 90);
  pump();
  EXPECT_EQ(belowClicks, 1);
  EXPECT_EQ(labelClicks, 0);
  forms::TestDriver::clickAt("frmClick.lblOver", tx, ty);
  pump();
  EXPECT_EQ(labelClicks, 1);
  EXPECT_EQ(belowClicks, 1);
}

}  // namespace
}  // namespace zrv::kavrin::test
