// The step tabs on wizard forms: where the rows start (a separator, a title strip, neither) and
// where the pages go; hidden steps sharing a row; selection by key, entry and index with its
// event; the page switch, the header's titles and the large icon; the rebuild that shows step 1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "classlib/ui/cls_StepTab.h"
#include "controls/text/ctl_StepTabs.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

constexpr double kPx = 15;  // twips per pixel on the test screen

// The wizard: the strip at 0, 600 (2400 x 5000), the header, two labels, three pages, a button
// bar docked right and a status bar docked at the bottom; pTop is the separator or title strip
// block (or nothing), pBars false leaves the two bars out.
std::string stepTabsWizard(const std::string& pTop, bool pBars, bool pShape) {
  // The frames and frm_Extra are given no position or size here, so whatever place a test reads
  // back from them was set by the strip's layout. The form's ForeColor 80 hex differs from the
  // default on purpose of the checks: it must turn up again on the unselected rows.
  std::string s = R"(ZRVFORM 1
Begin Form frmWizard
  Width = 9600
  Height = 7200
  ForeColor = &H00000080&
  Begin ZRV_Kavrin.ctl_StepTabs tab_Steps
    Left = 0
    Top = 600
    Width = 2400
    Height = 5000
  End
  Begin ZRV_Kavrin.ctl_Header ctl_CatHeader
    Left = 2400
    Top = 0
    Width = 4000
    Height = 1155
  End
  Begin Label lab_CatTitle
    Left = 2600
    Top = 1300
    Width = 3000
    Height = 300
  End
  Begin Label lab_CatDescription
    Left = 2600
    Top = 1600
    Width = 3000
    Height = 300
  End
  Begin Frame frm_Cat(1)
  End
  Begin Frame frm_Cat(2)
  End
  Begin Frame frm_Cat(3)
  End
  Begin Frame frm_Extra
  End
)";
  // The variable part goes in after the fixed controls and before the closing End, so each block
  // must be a complete Begin/End pair at form level.
  s += pTop;
  // The height of 495 is the number the row checks use, both as the distance between two rows and
  // as the height of the highlight.
  if (pShape) s += "  Begin Shape shp_CatCurrent\n    Left = 6000\n    Top = 0\n    Width = 300\n    Height = 495\n  End\n";
  // The bars take 1200 twips off the right and 420 off the bottom, which the page size check
  // subtracts again.
  if (pBars)
    s += "  Begin PictureBox bar_Buttons\n    Align = 4\n    Width = 1200\n  End\n"
         "  Begin PictureBox bar_Status\n    Align = 2\n    Height = 420\n  End\n";
  return s + "End\n";
}

// Its top at 1800 lies 1200 below the strip's own top of 600, which gives the expected row origin
// for this block.
constexpr const char* kSeparator = "  Begin ZRV_Kavrin.ctl_Seperator ctl_CatSep\n    Left = 2400\n    Top = 1800\n"
                                   "    Width = 4000\n    Height = 30\n  End\n";
constexpr const char* kTitle = "  Begin ZRV_Kavrin.ctl_Title ttl_Strip\n    Left = 2400\n    Top = 1200\n"
                               "    Width = 4000\n    Height = 600\n  End\n";

// The fixture for one form at a time: a test calls open, fills the list, then calls UPDATE itself,
// because adding steps does not count as a rebuild here.
class StepTabs : public ControlTest {
 protected:
  // Can be called again in one test. The new form replaces the old one, and assigning conn drops
  // the connection to the previous strip.
  void open(const std::string& design) {
    form = make<forms::Form>(design);
    form->show();
    pump();
    // Connected after the form is shown, so the list holds only events raised from here on. The
    // cast is to a reference and throws if the event carries anything but a step entry, which
    // fails the test.
    conn = tabs().Change.connect([this](ObjectRef tab, int32_t index, int32_t old) {
      changes.emplace_back(dynamic_cast<stavik::cls_StepTab&>(*tab).TEXT, index, old);
    });
  }
  ctl_StepTabs& tabs() { return form->control<ctl_StepTabs>("tab_Steps"); }
  // An index of -1 asks for a control that is not part of an array. The result is dereferenced
  // unchecked, so the name must exist on the form.
  forms::Control& control(const char* name, int16_t index = -1) { return *form->findControl(name, index); }
  // Three steps that differ in their page name: none, a frame that exists, and a name no control
  // on the form has. Only the first has a full text, so the other two must fall back to their
  // caption for the title.
  void threeSteps() {
    auto& list = *tabs().TABS();
    list.CREATE("Eins", "", "Eins", "Die erste", "Ico\\20\\Computer\\Signs\\Ok.ico", "", "Der erste Schritt");
    list.CREATE("Zwei", "frm_Extra", "Zwei", "Die zweite", "Ico\\20\\Computer\\Signs\\Info.ico");
    list.CREATE("Drei", "frm_Nirgends", "Drei", "Die dritte", "Ico\\20\\Computer\\Signs\\Ok.ico");
  }
  // Order of the flags: the three frm_Cat pages, then frm_Extra, the second step's own page.
  std::vector<bool> shownPages() {
    return {control("frm_Cat", 1).Visible(), control("frm_Cat", 2).Visible(), control("frm_Cat", 3).Visible(),
            control("frm_Extra").Visible()};
  }
  // Header values are read by member name through dispatch, as late-bound code would read them.
  std::string header(const char* member) { return dispatch::get(control("ctl_CatHeader").self(), member).toString(); }
  std::string caption(const char* name) { return dispatch::get(control(name).self(), "Caption").toString(); }

  Ref<forms::Form> form;
  std::vector<std::tuple<std::string, int32_t, int32_t>> changes;
  // Declared last so that it is destroyed first: the handler writes to changes through this and
  // must be disconnected before that vector goes.
  ScopedConnection conn;
};

TEST_F(StepTabs, RowOriginAndPageAreaFollowTheFormsParts) {
  struct Case {
    const char* name;
    std::string top;
    bool bars;
    // A negative origin marks a case whose numbers are not known until the form is open; the loop
    // then fills in both values. With neither block the rows start at 50 * 15 = 750, and the pages
    // at 600 + 55 * 15 = 1425, which is 5 pixels below that row origin on the form.
    double origin;     // rows, relative to the strip
    double pageTop;    // pages, on the form
  } cases[] = {
      {"separator", kSeparator, true, 1800 - 600, 1800 + 5 * kPx},
      {"title strip", kTitle, true, -1, -1},
      {"neither", "", true, 50 * kPx, 600 + 55 * kPx},
      {"neither, no bars", "", false, 50 * kPx, 600 + 55 * kPx},
  };
  // Taken by non-const reference because the title strip case writes its computed numbers back.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(stepTabsWizard(c.top, c.bars, false));
    if (c.origin < 0) {
      // The title strip keeps its own height; the rows start 8 pixels above its bottom edge.
      const double bottom = control("ttl_Strip").Top() + control("ttl_Strip").Height();
      c.origin = bottom - 600 - 8 * kPx;
      c.pageTop = bottom + 5 * kPx;
    }
    threeSteps();
    // The layout is checked after the rebuild, once the steps are in the list; before it the
    // frames have no meaningful place.
    tabs().UPDATE();
    EXPECT_EQ(tabs().rowOrigin(), c.origin);
    forms::Control& page = control("frm_Cat", 2);
    EXPECT_EQ(page.Left(), 2400 + 5 * kPx);
    EXPECT_EQ(page.Top(), c.pageTop);
    const double buttons = c.bars ? control("bar_Buttons").Width() : 0;
    const double status = c.bars ? control("bar_Status").Height() : 0;
    // What remains between the strip's right edge and the button bar, less the 5 pixel margin at
    // the left. Without bars the subtracted width is 0 and the page reaches the form's right edge.
    EXPECT_EQ(page.Width(), form->ScaleWidth() - 2400 - buttons - 5 * kPx);
    EXPECT_EQ(page.Height(), form->ScaleHeight() - status - c.pageTop - 5 * kPx);
    EXPECT_EQ(dispatch::get(page.self(), "BorderStyle").toLong(), 0);
    EXPECT_EQ(control("frm_Extra").Top(), c.pageTop) << "a step's own page is laid out too";
    // Unloaded before the next case opens another form of the same name, and the recorded events
    // are dropped with it.
    form->unloadForm();
    changes.clear();
  }
}

TEST_F(StepTabs, HiddenStepsShareTheRowOfTheNextAndCanStillBeSelected) {
  open(stepTabsWizard(kSeparator, true, true));
  threeSteps();
  // The list counts from 1, rows() from 0: entry 2 is rows[1].
  tabs().TABS()->ITEM(Variant(2), true)->VISIBLE = false;
  tabs().UPDATE();
  const auto& rows = tabs().rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].CaptionBox.Visible);
  EXPECT_FALSE(rows[1].CaptionBox.Visible);
  EXPECT_FALSE(rows[1].IconBox.Visible);
  // Without the hidden step the third row would lie 990 below the first; one row of 495 shows that
  // the hidden one takes no space.
  EXPECT_EQ(rows[2].CaptionBox.Top, rows[0].CaptionBox.Top + 495) << "the third step's row is the second row";
  EXPECT_EQ(rows[1].CaptionBox.Top, rows[2].CaptionBox.Top);
  // The first row's centre lies by the header and the form's highlight shape.
  const double y0 = control("ctl_CatHeader").Height() - 495.0 / 2 - 7 * kPx;
  // With a header height of 1155 the centre offset is 1155 - 247.5 - 105 = 802.5, and the icon's
  // top lies 10 pixels (150 twips) above that centre.
  EXPECT_EQ(rows[0].IconBox.Top, tabs().rowOrigin() + y0 - 10 * kPx);
  EXPECT_EQ(rows[0].IconBox.Left, 10 * kPx);
  EXPECT_EQ(rows[0].CaptionBox.Left, 35 * kPx);
  EXPECT_EQ(dispatch::get(rows[0].Icon, "PICTUREICON").toString(), "Ico\\20\\Computer\\Signs\\Ok.ico");

  // Drops the event from the first UPDATE, which had already selected step 1. That selection is
  // also why the old index below is 1.
  changes.clear();
  tabs().SELECTION(Variant(int32_t{2}));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_tuple(std::string("Zwei"), 2, 1)) << "the old index is the one before";
  EXPECT_EQ(tabs().CURRENT(), 2);
  // The row's centre is rounded to a whole twip before half the highlight's height is taken off.
  // The exact comparison below depends on rounding in this order.
  const double middle = std::lround(rows[1].CaptionBox.Top + rows[1].CaptionBox.Height / 2);
  EXPECT_EQ(tabs().highlight().Top, middle - 495.0 / 2);
  EXPECT_EQ(tabs().highlight().Left, 5 * kPx);
  EXPECT_EQ(tabs().shadow().Left, 7 * kPx);
  EXPECT_EQ(tabs().shadow().Top, tabs().highlight().Top + 2 * kPx);
  EXPECT_TRUE(tabs().highlight().Visible);
  EXPECT_EQ(rows[1].ForeColor, tabs().ForeColor());
  EXPECT_EQ(rows[0].ForeColor, 0x80) << "the others take the form's text colour";
}

TEST_F(StepTabs, SelectionByKeyEntryAndIndexSwitchesPagesAndTitles) {
  open(stepTabsWizard("", true, false));
  threeSteps();
  tabs().UPDATE();
  // The first rebuild goes from no selection, index 0, to step 1 and raises the event for it.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_tuple(std::string("Eins"), 1, 0));
  EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(caption("lab_CatTitle"), "Der erste Schritt") << "the full text is the title";
  EXPECT_EQ(header("Title"), "Der erste Schritt");
  EXPECT_EQ(header("TEXT"), "Die erste");
  // The step names the icon in folder 20, the header gets the same file from folder 32.
  EXPECT_EQ(header("PICTUREICON"), "Ico\\32\\Computer\\Signs\\Ok.ico");

  tabs().SELECTION(Variant("  zWEI "));
  EXPECT_EQ(tabs().CURRENT(), 2) << "keys are found trimmed and in any case";
  EXPECT_EQ(shownPages(), (std::vector<bool>{false, true, false, true})) << "with the step's own page";
  EXPECT_EQ(caption("lab_CatTitle"), "Zwei") << "an empty full text gives the caption";
  EXPECT_EQ(caption("lab_CatDescription"), "Die zweite");
  EXPECT_EQ(header("PICTUREICON"), "Ico\\32\\Computer\\Signs\\Info.ico");

  // Selecting by entry passes the list's own object, not a copy; the loop below shows that a fresh
  // entry outside the list is ignored.
  tabs().SELECTION(Variant(ObjectRef(tabs().TABS()->ITEM(Variant(3), true))));
  EXPECT_EQ(tabs().CURRENT(), 3);
  EXPECT_EQ(shownPages(), (std::vector<bool>{false, false, true, false})) << "a page name no control has shows frm_Cat only";

  const size_t before = changes.size();
  for (const Variant& v : {Variant("Vier"), Variant(int32_t{0}), Variant(int32_t{4}), Variant(int32_t{3}),
                           Variant(ObjectRef(make<stavik::cls_StepTab>()))})
    tabs().SELECTION(v);
  EXPECT_EQ(changes.size(), before) << "unknown keys and entries, indexes out of range and the current one do nothing";
  EXPECT_EQ(tabs().CURRENT(), 3);
  EXPECT_EQ(changes.back(), std::make_tuple(std::string("Drei"), 3, 2));

  // A click on a row's caption selects it.
  const auto& row = tabs().rows()[0].CaptionBox;
  // Press and release both land 10 twips inside the caption box, in the control's own coordinates.
  tabs().UserControl_MouseDown(1, 0, static_cast<float>(row.Left + 10), static_cast<float>(row.Top + 10));
  tabs().UserControl_MouseUp(1, 0, static_cast<float>(row.Left + 10), static_cast<float>(row.Top + 10));
  EXPECT_EQ(tabs().CURRENT(), 1);
}

TEST_F(StepTabs, ARebuildWithStepOneCurrentShowsItsPageWithoutAnEvent) {
  open(stepTabsWizard("", true, false));
  threeSteps();
  tabs().UPDATE();
  // Step 1 is already current, so the second rebuild has no change to report, yet it must still
  // lay out and show the page.
  changes.clear();
  tabs().UPDATE();
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(tabs().highlight().Visible);
  EXPECT_EQ(caption("lab_CatTitle"), "Der erste Schritt");

  // An emptied list leaves the strip without rows and selects nothing.
  tabs().TABS()->DATABASE()->CLEAR();
  tabs().UPDATE();
  EXPECT_TRUE(tabs().rows().empty());
  EXPECT_FALSE(tabs().highlight().Visible);
  // The type name reported is ctl_Steps, which is not the name of the class.
  EXPECT_EQ(tabs().ctrlType(), "ctl_Steps");
}

}  // namespace
}  // namespace zrv::kavrin::test
