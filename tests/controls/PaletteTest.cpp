// The palette grid on real forms: its new and stored values and the design round trip, the grid's
// layout per border style, the cells' marks, left, right and other presses, the double click,
// unplaced colours; the frame's colours, border styles, the memory variants and the focus
// rectangle as pixel tables; the paint that waits for the window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "classlib/resources/cls_GraphicsPalette.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/foundation/ControlContract.h"
#include "controls/pictures/ctl_Palette.h"
#include "platform/forms/Form.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

// Puts the palette control on a real form, paints it into its persistent image and reads back
// single pixels and the cell table. Most tests go through place(), which builds the form and
// paints once; after a change to the palette they call UPDATE before they look again. Mouse
// handlers are called directly with pixel positions taken from the cell table. Each place()
// replaces the form the fixture holds, so a control reference from an earlier call should not be
// used afterwards.
constexpr const char* kPaletteId = "ZRV_Kavrin.ctl_Palette";
// Both are greys with three equal bytes, so they read the same in either byte order.
constexpr int32_t kGrey200 = 0xC8C8C8, kBack = 0x808080;

class PaletteGrid : public PictureTest {
 protected:
  // One palette of w x h pixels on a pixel form, painted into its persistent image.
  ctl_Palette& place(std::vector<std::pair<std::string, Variant>> settings, int w = 225, int h = 185) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    // 6000 by 5000 twips are 400 by 333 pixels, enough for the default control of 225 by 185 at
    // (10, 10).
    d.root.properties = {{"Width", 6000.0}, {"Height", 5000.0}, {"ScaleMode", 3.0}};
    forms::FormNode n;
    n.className = kPaletteId;
    n.name = "palA";
    n.properties = {{"Left", 10.0}, {"Top", 10.0}, {"Width", double(w)}, {"Height", double(h)},
                    {"PropertyBag", bag(settings)}};
    d.root.children.push_back(n);
    form = make<forms::Form>(forms::writeFormDescription(d));
    form->show();
    pump();
    auto& p = form->control<ctl_Palette>("palA");
    // Has to be on before the paint, so that the drawing lands in the persistent image the pixel
    // checks read.
    p.letAutoRedraw(true);
    p.UserControl_Paint();
    return p;
  }
  // Leaves RamSensitive and BorderShadow out, which a stored design reads as False and True: the
  // memory size plays no part and the shadow is drawn.
  static std::vector<std::pair<std::string, Variant>> plain(int32_t style) {
    return {{"BorderStyle", style}, {"BorderColor", kGrey200}, {"BackColor", kBack}};
  }
  // The frame alone: the same control with its palette emptied.
  ctl_Palette& frameOnly(std::vector<std::pair<std::string, Variant>> settings, int w = 60, int h = 60) {
    auto& p = place(std::move(settings), w, h);
    // place() has already painted the default palette, so its cells must go and the frame be drawn
    // again before frame pixels can be read.
    p.Palette()->CLEAR();
    p.UPDATE();
    return p;
  }
  Ref<forms::Form> form;
};

TEST_F(PaletteGrid, NewAndStoredValuesAndTheDesignRoundTrip) {
  auto p = make<ctl_Palette>();
  // No form hosts this control, so the test raises the event itself; the values below are those of
  // a newly created control.
  p->UserControl_Initialize();
  EXPECT_TRUE(p->RamSensitive());
  EXPECT_EQ(p->BORDERSTYLE(), 70);
  EXPECT_TRUE(p->BorderShadow());
  EXPECT_EQ(p->ctrlType(), "ctl_Palette");
  EXPECT_EQ(p->propertyPages(), std::vector<std::string>{"ZRV_Kavrin.pag_Info"});
  EXPECT_EQ(p->Palette()->count(), 61) << "read before any paint: the default palette at once";

  auto& stored = place({});
  EXPECT_FALSE(stored.RamSensitive()) << "a design without the key";
  // 60 here against 70 above: a design that lacks the key does not get the value a new control
  // starts with.
  EXPECT_EQ(stored.BORDERSTYLE(), 60);
  EXPECT_TRUE(stored.BorderShadow());

  auto& set = place({{"ColorFrame", 0x112233}, {"ColorSpace", 3}, {"ColorWidth", 9}, {"ColorHeight", 8},
                     {"AllRefresh", true}, {"BorderColor", 0x445566}, {"RamSensitive", true}, {"BorderStyle", 30},
                     {"BorderPressed", true}, {"BorderStatic", true}, {"BorderFocus", true}, {"BorderShadow", false},
                     {"BackColor", 0x778899}});
  const std::vector<uint8_t> bytes = set.writeBag();
  stavik::PropertyBag back;
  // Built from the iterator pair so that zero bytes in the stored data do not cut the string
  // short.
  back.letContents(std::string(bytes.begin(), bytes.end()));
  const std::vector<std::pair<const char*, Variant>> keys = {
      {"ColorFrame", 0x112233}, {"ColorSpace", 3},        {"ColorWidth", 9},         {"ColorHeight", 8},
      {"AllRefresh", true},     {"BorderColor", 0x445566}, {"RamSensitive", true},   {"BorderStyle", 30},
      {"BorderPressed", true},  {"BorderStatic", true},    {"BorderFocus", true},    {"BorderShadow", false},
      {"BackColor", 0x778899}};
  // Compared as text, so a value may come back in another numeric type and still match.
  for (const auto& [key, value] : keys) EXPECT_EQ(back.ReadProperty(key).toString(), value.toString()) << key;
  // Defaults are written too.
  auto& defaults = place({});
  const std::vector<uint8_t> all = defaults.writeBag();
  stavik::PropertyBag every;
  every.letContents(std::string(all.begin(), all.end()));
  for (const auto& [key, value] : keys) EXPECT_FALSE(every.ReadProperty(key).isEmpty()) << key;
}

TEST_F(PaletteGrid, TheGridFillsRowsAndStopsAtTheBottom) {
  auto& p = place(plain(0));
  const auto& cells = p.cells();
  // One more than the 61 colours: cells are numbered from 1 like the palette, and slot 0 stays
  // unused.
  ASSERT_EQ(cells.size(), 62u);
  // With a step of 14 the sixteenth cell runs from 210 to 221; a seventeenth would start at 224
  // and pass the width of 225, so it opens the next row.
  for (int n = 1; n <= 16; ++n) {
    EXPECT_EQ(cells[size_t(n)].left, (n - 1) * 14) << n;
    EXPECT_EQ(cells[size_t(n)].top, 0) << n;
  }
  EXPECT_EQ(cells[17].left, 0);
  EXPECT_EQ(cells[17].top, 14);
  // Cell 49 follows three full rows of 16, so it is the first of the fourth row: 3 * 14 = 42.
  EXPECT_EQ(cells[49].top, 42);
  EXPECT_EQ(cells[61].left, 12 * 14) << "13 cells in the fourth row";
  EXPECT_EQ(cells[61].right, 12 * 14 + 11);
  // 13 rows fit 185 pixels: more colours stop at row 13.
  for (int i = 0; i < 200; ++i) p.Palette()->add(0x010101 * (i % 200), false);
  p.UPDATE();
  int32_t last = 0;
  for (size_t n = 1; n < p.cells().size(); ++n)
    if (p.cells()[n].placed) last = int32_t(n);
  // 261 colours are in the palette but only 208 get a place. The thirteenth row starts at 12 * 14
  // = 168; a fourteenth would start at 182 and run over the bottom edge.
  EXPECT_EQ(last, 13 * 16);
  EXPECT_EQ(p.cells()[size_t(last)].top, 168);

  auto& framed = place(plain(70));
  EXPECT_EQ(framed.cells()[1].left, 4);
  EXPECT_EQ(framed.cells()[1].top, 4);
}

TEST_F(PaletteGrid, ANewPalettesBlackCellCarriesBothMarks) {
  auto& p = place(plain(0));
  // Both picked colours of a new palette are black, so this one cell shows the outline of COLOR1
  // and the inner square of COLOR2.
  const int32_t n = p.Palette()->FIND(0);
  ASSERT_GT(n, 0);
  const auto c = p.cells()[size_t(n)];
  EXPECT_EQ(at(p, c.left, c.top), 0u) << "outline";
  EXPECT_EQ(at(p, c.left + 1, c.top + 1), 0u) << "pressed-in lines";
  // The marks invert what lies beneath them, so on black they come out white.
  EXPECT_EQ(at(p, c.left + 3, c.top + 3), 0xFFFFFFu) << "inverting outline";
  EXPECT_EQ(at(p, c.left + 4, c.top + 4), 0u) << "between the marks";
  EXPECT_EQ(at(p, c.left + 5, c.top + 5), 0xFFFFFFu) << "inverting square";
  EXPECT_EQ(at(p, c.right - 4, c.bottom - 4), 0xFFFFFFu);
  EXPECT_EQ(at(p, c.right - 3, c.bottom - 3), 0u);
  // A cell of another colour: no marks.
  const auto o = p.cells()[size_t(n == 1 ? 2 : 1)];
  ASSERT_NE(o.color, 0);
  EXPECT_EQ(at(p, o.left + 5, o.top + 5), uint32_t(o.color) & 0xFFFFFF);
}

TEST_F(PaletteGrid, PressesPickRedrawTwoCellsAndReport) {
  auto& p = place(plain(0));
  auto pal = p.Palette();
  pal->CLEAR();
  // Red stands in cells 1 and 3 on purpose: marks go by colour in a full paint but by cell in a
  // press.
  pal->add(0x0000FF, false);
  pal->add(0x00FF00, false);
  pal->add(0x0000FF, false);
  pal->COLOR1 = 0x0000FF;
  // No cell has this colour, so no back-colour square disturbs the pixels read below.
  pal->COLOR2 = 0x123456;
  p.UPDATE();
  // Copies, because UPDATE lays the cells out again while these corners are still needed.
  const auto c1 = p.cells()[1], c2 = p.cells()[2], c3 = p.cells()[3];
  EXPECT_EQ(at(p, c1.left + 3, c1.top + 3), 0xFFFF00u) << "both red cells marked (red xor white)";
  EXPECT_EQ(at(p, c3.left + 3, c3.top + 3), 0xFFFF00u);

  std::vector<std::string> seen;
  ScopedConnection fore = p.ForeColorPicked.connect([&](int32_t c, int32_t i) {
    // Also notes COLOR1 at the time of the event, which shows that the palette already holds the
    // new colour when a handler runs.
    seen.push_back("fore " + std::to_string(c) + " " + std::to_string(i) + " " + std::to_string(pal->COLOR1));
  });
  ScopedConnection backc = p.BackColorPicked.connect(
      [&](int32_t c, int32_t i) { seen.push_back("back " + std::to_string(c) + " " + std::to_string(i)); });
  ScopedConnection dbl = p.ColorDblClick.connect(
      [&](int32_t c, int32_t i) { seen.push_back("dbl " + std::to_string(c) + " " + std::to_string(i)); });

  // A left press redraws the cell that was marked and the one now picked, nothing else. Cell 3 has
  // the same red as cell 1 but is neither, so it shows an outdated mark until UPDATE.
  p.UserControl_MouseDown(1, 0, float(c2.left + 2), float(c2.top + 2));
  EXPECT_EQ(pal->COLOR1, 0x00FF00);
  EXPECT_EQ(pal->COLOR1INDEX, 2);
  EXPECT_EQ(at(p, c1.left + 3, c1.top + 3), 0x0000FFu) << "the first red cell lost its mark";
  EXPECT_EQ(at(p, c3.left + 3, c3.top + 3), 0xFFFF00u) << "the second keeps it until the next paint";
  EXPECT_EQ(at(p, c2.left + 3, c2.top + 3), 0xFF00FFu) << "green xor white";
  p.UPDATE();
  EXPECT_EQ(at(p, c3.left + 3, c3.top + 3), 0x0000FFu);

  // Right button, on the very corner: the right and bottom edges still belong to the cell.
  p.UserControl_MouseDown(2, 1, float(c3.right), float(c3.bottom));
  EXPECT_EQ(pal->COLOR2, 0x0000FF);
  EXPECT_EQ(pal->COLOR2INDEX, 3);
  EXPECT_EQ(at(p, c3.left + 5, c3.top + 5), 0xFFFF00u) << "the back-colour square";

  p.UserControl_MouseDown(4, 0, float(c1.left + 2), float(c1.top + 2));
  EXPECT_EQ(pal->COLOR1, 0x00FF00) << "the middle button picks nothing";
  p.UserControl_MouseDown(1, 0, float(c1.left + 2), float(c1.top + 2));
  // A double click brings no position; the event reports the colour and index of the press before
  // it, here 255 and 1.
  p.UserControl_DblClick();
  // Colours in decimal: 65280 is the green 0x00FF00 and 255 the red 0x0000FF. The middle button
  // left no entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"fore 65280 2 65280", "back 255 3", "fore 255 1 255", "dbl 255 1"}));
}

TEST_F(PaletteGrid, PressesOutsideCellsAndOnAnEmptyPaletteDoNothing) {
  // Style 15 insets the grid by 4 and a 20-pixel control places one cell: the rest stay unplaced
  // with zero corners, and (0, 0) answers nothing.
  auto& p = place(plain(15), 20, 20);
  // The first cell covers 4 to 15; the second would start at 18 and does not fit into 20 pixels.
  ASSERT_TRUE(p.cells()[1].placed);
  EXPECT_FALSE(p.cells()[2].placed);
  int events = 0;
  ScopedConnection fore = p.ForeColorPicked.connect([&](int32_t, int32_t) { ++events; });
  // The zero corners of an unplaced cell would contain exactly this point, so the search must go
  // by the placed flag and not by the corners alone.
  p.UserControl_MouseDown(1, 0, 0, 0);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(p.Palette()->COLOR1INDEX, 0);

  auto before = make<ctl_Palette>();
  before->UserControl_MouseDown(1, 0, 0, 0);  // before the first paint: no table
  EXPECT_EQ(before->Palette()->COLOR1INDEX, 0);

  auto& empty = place(plain(10), 60, 60);
  empty.Palette()->CLEAR();
  empty.UPDATE();
  // Only the unused slot 0 is left.
  EXPECT_EQ(empty.cells().size(), 1u);
  EXPECT_EQ(at(empty, 30, 30), uint32_t(kGrey200)) << "the frame only";
  EXPECT_EQ(at(empty, 0, 0), 0u);
}

TEST_F(PaletteGrid, FrameColoursFollowBrightnessAndThePressedLook) {
  struct Case {
    int32_t border;
    bool pressed, isStatic;
    int32_t base, dark, light, offset;
  };
  // Row one: 200 darkened by 30 % is 140, or 0x8C. Row two is a dark border pressed in: the base
  // drops to 19 (0x13) and the original 30 becomes the light side. Row three equals row one,
  // because static cancels the pressed look and its offset.
  const Case cases[] = {
      {kGrey200, false, false, kGrey200, 0x8C8C8C, 0xFFFFFF, 0},
      {0x1E1E1E, true, false, 0x131313, 0x000000, 0x1E1E1E, 1},
      {kGrey200, true, true, kGrey200, 0x8C8C8C, 0xFFFFFF, 0},
  };
  for (const Case& c : cases) {
    const auto f = ctl_Palette::frameColors(c.border, kBack, c.pressed, c.isStatic);
    EXPECT_EQ(f.base, c.base) << std::hex << c.border;
    EXPECT_EQ(f.dark, c.dark) << std::hex << c.border;
    EXPECT_EQ(f.light, c.light) << std::hex << c.border;
    EXPECT_EQ(f.pressedOffset, c.offset);
  }
  // The dark branch: 30 darkened by 10 % is 27, then by 30 % is 19.
  EXPECT_EQ(ctl_Palette::frameColors(0x1E1E1E, kBack, false, false).dark, 0x0C0C0C);
  // Style 15 is no style of its own and still gets an inset of 4, which other tests here use for a
  // grid without a border.
  const std::pair<int32_t, int32_t> insets[] = {{0, 0}, {10, 2}, {20, 2}, {30, 3}, {50, 3}, {40, 4},
                                                {60, 4}, {70, 4}, {15, 4}};
  for (const auto& [style, inset] : insets) EXPECT_EQ(ctl_Palette::insetOf(style), inset) << style;
}

TEST_F(PaletteGrid, BorderStylesAsPixels) {
  // Style 0 clears to the base colour and draws nothing else.
  auto& none = frameOnly(plain(0), 60, 60);
  // The far corner and the right edge show that the clearing reaches the last pixel.
  EXPECT_EQ(at(none, 59, 59), uint32_t(kGrey200));
  EXPECT_EQ(at(none, 59, 0), uint32_t(kGrey200));
  // Style 15: no border, the grid at 4.
  auto& odd = place(plain(15), 60, 60);
  EXPECT_EQ(at(odd, 0, 0), uint32_t(kGrey200));
  EXPECT_EQ(odd.cells()[1].left, 4);
  // Style 10: the black box.
  auto& boxed = frameOnly(plain(10), 60, 60);
  EXPECT_EQ(at(boxed, 0, 0), 0u);
  EXPECT_EQ(at(boxed, 59, 59), 0u);
  EXPECT_EQ(at(boxed, 1, 1), uint32_t(kGrey200));
  // Style 70: the back colour in the cut corner, black outline, bevel, shadow in the last row.
  auto& round = frameOnly(plain(70), 60, 60);
  // The corner lies outside the rounded outline, so it takes the control's back colour and not the
  // frame's base colour.
  EXPECT_EQ(at(round, 0, 0), uint32_t(kBack)) << "cut corner";
  EXPECT_EQ(at(round, 10, 0), 0u) << "outline";
  EXPECT_EQ(at(round, 10, 1), 0xFFFFFFu) << "light bevel";
  EXPECT_EQ(at(round, 10, 57), 0x8C8C8Cu) << "dark bevel";
  // 128 less 30 % is 89.6, rounded to 90, or 0x5A.
  EXPECT_EQ(at(round, 10, 59), 0x5A5A5Au) << "shadow: the back colour darkened by 30 %";
  // The shadow takes the last row, 59, which moves the outline up to 58 and the dark bevel to 57.
  EXPECT_EQ(at(round, 10, 58), 0u) << "outline one inside the bottom edge";
}

TEST_F(PaletteGrid, LowMemoryVariantsWithRamSensitive) {
  setLong(stavik::cls_APISystem::kRamKey, 24);
  // The memory size is cached, so the new value counts only after this call, and it has to come
  // before place() paints.
  mdl_Tools::forgetCachedSettings();
  auto s = plain(70);
  s.push_back({"RamSensitive", true});
  auto& mid = place(s, 60, 60);
  EXPECT_EQ(at(mid, 0, 0), 0u) << "drawn as style 60: the box";
  EXPECT_EQ(mid.cells()[1].left, 4) << "the inset stays 4";
  setLong(stavik::cls_APISystem::kRamKey, 12);
  mdl_Tools::forgetCachedSettings();
  auto s2 = plain(30);
  s2.push_back({"RamSensitive", true});
  auto& low = place(s2, 60, 60);
  EXPECT_EQ(at(low, 0, 0), 0u) << "the box alone";
  EXPECT_EQ(at(low, 1, 1), uint32_t(kGrey200));
  // The inset follows the style that was set, not the one drawn: 30 gives 3, while the plain box
  // of style 10 would give 2.
  EXPECT_EQ(low.cells()[1].left, 3);
  // Without RamSensitive the memory plays no part.
  auto& full = frameOnly(plain(70), 60, 60);
  EXPECT_EQ(at(full, 0, 0), uint32_t(kBack));
}

TEST_F(PaletteGrid, TheFocusRectangleInvertsDotted) {
  auto s = plain(0);
  s.push_back({"BorderFocus", true});
  s.push_back({"ColorWidth", 2});
  auto& p = frameOnly(s);
  // 0xFFFFFF xor 0xC8C8C8 is 0x373737, a value different from the base colour, so counting it
  // finds the rectangle's dots alone.
  const uint32_t inverted = 0xFFFFFF ^ uint32_t(kGrey200);
  EXPECT_EQ(at(p, 4, 4), inverted) << "top left";
  // Dotted: count the inverted pixels of each side, and of the rows and columns just outside.
  auto countRow = [&](int y) {
    int k = 0;
    for (int x = 0; x < 60; ++x) k += at(p, x, y) == inverted;
    return k;
  };
  auto countColumn = [&](int x) {
    int k = 0;
    for (int y = 0; y < 60; ++y) k += at(p, x, y) == inverted;
    return k;
  };
  EXPECT_GT(countRow(55), 10) << "the bottom side at SH - 5";
  EXPECT_GT(countColumn(54), 10) << "the right side at W1 - 5, one further in";
  // The empty neighbours on all four sides pin the rectangle to columns 4 to 54 and rows 4 to 55.
  EXPECT_EQ(countRow(56), 0);
  EXPECT_EQ(countColumn(55), 0);
  EXPECT_EQ(countRow(3), 0);
  EXPECT_EQ(countColumn(3), 0);
  // A solid top side from 4 to 54 would count 51 pixels.
  EXPECT_LT(countRow(4), 51) << "dotted, not solid";
}

TEST_F(PaletteGrid, APaintWithoutAWindowWaitsOnTheQueue) {
  auto p = make<ctl_Palette>();
  auto events = mdl_GlobalExtern::hSharedEvents();
  // The queue is shared and may already hold entries, so only the difference counts.
  const int32_t before = events->count();
  p->UserControl_Paint();
  // Changing a property while a paint is already waiting must not queue a second one: the count
  // rises by one in all.
  p->letColorWidth(10);
  EXPECT_EQ(events->count(), before + 1);
  // A callback under a name the control does not know returns an empty value.
  EXPECT_TRUE(static_cast<ControlContract&>(*p).CALLBACK(nullptr, "OTHER", Variant(0), Variant(0), nullptr).isEmpty());
  tick();
}

}  // namespace
}  // namespace zrv::kavrin::test
