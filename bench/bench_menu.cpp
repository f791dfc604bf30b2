// Popup menu drawing: a menu's 30 entries drawn one by one into the off-screen buffer and copied
// onto the target in one block each (a full paint), and a hover change (the entry that lost the
// selection and the one that gained it), directly and through a shown menu window moved over by
// the pointer. Where cairo is built in (ZRV_HAVE_CAIRO with ZRV_HAVE_FREETYPE: Debian's
// libcairo2-dev), cairo draws the same entries on an image surface: the same fills, gradients,
// outlines and texts from the same font file, each entry into a buffer painted onto the target.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "classlib/menus/cls_Menu.h"
#include "classlib/menus/frm_DialogMenu.h"
#include "classlib/menus/frm_ResourceMenu.h"
#include "classlib/menus/mdl_DrawMenu.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

#if defined(ZRV_HAVE_CAIRO) && defined(ZRV_HAVE_FREETYPE)
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/draw/Font.h"
// The cairo drawing needs FreeType as well, since its fonts are opened as FreeType faces. This one
// name stands for both conditions, so the block at the end of the file tests a single switch.
#define ZRV_MENU_CAIRO 1
#endif

namespace {

using namespace zrv;
using namespace zrv::stavik;
namespace dm = mdl_DrawMenu;

// With these sizes the whole menu is 220 wide and 30 * 20 = 600 high, and entry i covers the rows
// from i * 20 to i * 20 + 19.
constexpr int kEntries = 30;
constexpr int kW = 220;
constexpr int kH = 20;

struct MenuEntry {
  std::string caption;
  std::string shortcut;
  int32_t flags;
};

// The mix is fixed, so every run draws the same work. Order matters: the separator and title lines
// assign with = and wipe earlier bits, while the others add with |=. Entry 19 is first checked (19
// % 7 == 5) and then becomes a plain separator; entry 26 ends up checked, disabled and with a
// submenu.
std::vector<MenuEntry> menuEntries() {
  std::vector<MenuEntry> e;
  for (int i = 0; i < kEntries; ++i) {
    int32_t f = 0;
    if (i == 3) f = dm::kSelected;
    if (i % 7 == 5) f |= dm::kChecked;
    if (i % 9 == 8) f |= dm::kDisabled;
    if (i % 10 == 9) f = dm::kSeparator;
    if (i == 0) f = dm::kTitle;
    if (i % 11 == 4) f |= dm::kSubmenu;
    e.push_back({"Menu entry number " + std::to_string(i + 1), i % 3 == 0 ? "Ctrl+" + std::to_string(i) : "", f});
  }
  return e;
}

// Holds what the item drawing needs between calls. The style keeps just the handle of the target's
// device context, so the target object stays a member beside it for as long as entries are drawn.
struct MenuCanvas {
  Ref<cls_HiddenDC> target = make<cls_HiddenDC>();
  typ_MenuStyle style;
  MenuCanvas() {
    target->CREATE(kW, kEntries * kH);
    // This menu is made to read its default colours and is dropped when the constructor ends.
    auto menu = make<cls_Menu>();
    style.BorderColor = menu->BORDERCOLOR;
    style.IconBarColor = menu->ICONBARCOLOR;
    style.SelectBackColor = menu->SELECTBACKCOLOR;
    style.SelectForeColor = menu->SELECTFORECOLOR;
    style.TextColor = menu->TEXTCOLOR;
    style.InactiveTextColor = menu->INACTIVETEXTCOLOR;
    style.TextFont = make<draw::StdFont>();
    style.TextFont->setName("Tahoma");
    style.BoldFont = make<draw::StdFont>();
    // The name is set on the text font before the copy, so the bold font gets it too; bold is
    // switched on last, so the copy cannot undo it.
    dm::hCopyFont(*style.BoldFont, *style.TextFont);
    style.BoldFont->setBold(true);
    style.GlyphFont = make<draw::StdFont>();
    style.GlyphFont->setName("Marlett");
    style.Buffer = make<cls_HiddenDC>();
    style.TargetDC = target->hdc();
    style.IconSize = 16;
  }
  // The extra flags are or-ed in for this call alone, which lets a hover mark an entry as selected
  // without changing the shared entry list.
  void draw(const MenuEntry& e, int i, int32_t extra = 0) {
    dm::hDrawItem(style, 0, i * kH, kW, kH, e.caption, e.shortcut, "", e.flags | extra);
  }
};

void BM_MenuPaint30(benchmark::State& state) {
  MenuCanvas c;
  const auto entries = menuEntries();
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) c.draw(entries[static_cast<size_t>(i)], i);
    benchmark::ClobberMemory();
  }
  // Items are entries, not paints, so the reported rate is per entry drawn.
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_MenuPaint30)->Unit(benchmark::kMicrosecond);

// Each pass draws two entries: the old one with its own flags, the new one with the selection
// added. The first pass draws 5 plain and 6 selected, the second 6 plain and 5 selected. Entry 3,
// selected in the list itself, is not touched.
void BM_MenuHoverChange(benchmark::State& state) {
  MenuCanvas c;
  const auto entries = menuEntries();
  int sel = 5;
  for (auto _ : state) {
    const int next = sel == 5 ? 6 : 5;
    c.draw(entries[static_cast<size_t>(sel)], sel);
    c.draw(entries[static_cast<size_t>(next)], next, dm::kSelected);
    sel = next;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MenuHoverChange)->Unit(benchmark::kMicrosecond);

// The whole path of a hover in a shown window: pointer input, hit test, the changed-only paint.
void BM_MenuWindowHover(benchmark::State& state) {
  auto menu = make<cls_Menu>();
  // Captions and shortcuts are carried over, the flags are not: this menu has no title, separator
  // or preselected entry from the list.
  for (const auto& e : menuEntries()) menu->CREATE(e.caption, "", true, true, false)->SHORTCUT = e.shortcut;
  auto w = make<frm_DialogMenu>();
  w->POS_X = 15 * 100;
  w->POS_Y = 15 * 20;
  w->DLG_VISIBLE = true;
  w->vMenu = menu;
  w->show(false);
  // Both points lie 3 below the top of their entry, in client coordinates; they are turned into
  // screen coordinates before the pointer input gets them.
  user::POINT a{30, w->entryTop(5) + 3};
  user::POINT b{30, w->entryTop(6) + 3};
  user::ClientToScreen(w->hWnd(), &a);
  user::ClientToScreen(w->hWnd(), &b);
  bool flip = false;
  for (auto _ : state) {
    // The target alternates, first b (entry 6), then a (entry 5), so each move crosses into the
    // other entry. Moving to the same point again would leave nothing to repaint.
    const user::POINT& p = flip ? a : b;
    user::input::mouseMove(p.x, p.y);
    flip = !flip;
  }
  // The last move may have ended on either entry, depending on whether the number of passes was
  // odd or even. Any other selection means the timed moves did not hover as intended, and the
  // result is reported as an error.
  if (w->selection() != 5 && w->selection() != 6) state.SkipWithError("the hover did not select");
  w->unloadForm();
}
BENCHMARK(BM_MenuWindowHover)->Unit(benchmark::kMicrosecond);

#ifdef ZRV_MENU_CAIRO
// Members are initialised in the order they are declared, so the two surfaces must stay ahead of
// the contexts created on them.
struct CairoMenu {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kEntries * kH);
  cairo_surface_t* buffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* tc = cairo_create(target);
  cairo_t* cr = cairo_create(buffer);
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
  FT_Face bold = nullptr;
  cairo_font_face_t* font = nullptr;
  cairo_font_face_t* boldFont = nullptr;
  CairoMenu() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    const auto r = draw::FontEngine::shared().resolve("Tahoma", 400, false, 0);
    const auto rb = draw::FontEngine::shared().resolve("Tahoma", 700, false, 0);
    // The chain stops at the first step that fails and leaves both font faces null; cairo then
    // draws with its default face, because setting a null face restores that one.
    if (FT_Init_FreeType(&ft) == 0 && FT_New_Face(ft, r.file.c_str(), r.index, &face) == 0 &&
        FT_New_Face(ft, rb.file.c_str(), rb.index, &bold) == 0) {
      font = cairo_ft_font_face_create_for_ft_face(face, 0);
      boldFont = cairo_ft_font_face_create_for_ft_face(bold, 0);
      cairo_set_font_size(cr, 11.0);
    }
  }
  ~CairoMenu() {
    cairo_destroy(cr);
    cairo_destroy(tc);
    cairo_surface_destroy(buffer);
    cairo_surface_destroy(target);
    if (font != nullptr) cairo_font_face_destroy(font);
    if (boldFont != nullptr) cairo_font_face_destroy(boldFont);
    // Cairo's caches can still refer to the FreeType faces after the font faces are released. They
    // are emptied here, before those faces and then the library are closed.
    cairo_debug_reset_static_data();
    if (bold != nullptr) FT_Done_Face(bold);
    if (face != nullptr) FT_Done_Face(face);
    if (ft != nullptr) FT_Done_FreeType(ft);
  }
  void fill(double x, double y, double w, double h, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  }
  void gradient(double x, double y, double w, double h, bool vertical, double r0, double g0, double b0, double r1,
                double g1, double b1) {
    // The colours run along one axis over exactly the filled area: top to bottom when vertical,
    // otherwise left to right. The context holds its own reference to the pattern, so it can be
    // released right after the fill.
    cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, y, 0, y + h) : cairo_pattern_create_linear(x, 0, x + w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, r0, g0, b0);
    cairo_pattern_add_color_stop_rgb(p, 1, r1, g1, b1);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // Here y is the baseline of the text, not its top edge.
  void text(const std::string& s, double x, double y, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
  }
  void draw(const MenuEntry& e, int i, int32_t extra = 0) {
    const int32_t f = e.flags | extra;
    const bool selected = (f & dm::kSelected) != 0;
    const bool title = (f & dm::kTitle) != 0;
    // The buffer is reused for each entry, so it is filled completely first; otherwise the
    // previous entry would show through.
    fill(0, 0, kW, kH, 0.83, 0.82, 0.78);
    gradient(0, 0, 24, kH, false, 0.83, 0.82, 0.78, 1, 1, 1);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    // A line of width 1 centred on 19.5 covers just the last pixel row, 19 to 20. The outline's
    // 0.5 offsets below do the same for the border pixels.
    cairo_move_to(cr, 24, kH - 0.5);
    cairo_line_to(cr, kW, kH - 0.5);
    cairo_stroke(cr);
    if ((f & dm::kSeparator) != 0) {
      fill(24, kH / 2 - 1, kW - 24, 2, 0.6, 0.6, 0.6);
    } else {
      if (title || selected) {
        gradient(0, 0, kW, kH / 2, true, 0.5, 0.5, 0.8, 0.3, 0.3, 0.7);
        gradient(0, kH / 2, kW, kH / 2, true, 0.1, 0.1, 0.5, 0.3, 0.3, 0.7);
        cairo_set_source_rgb(cr, 0.04, 0.14, 0.42);
        cairo_rectangle(cr, 0.5, 0.5, kW - 1, kH - 1);
        cairo_stroke(cr);
      }
      cairo_set_font_face(cr, title ? boldFont : font);
      cairo_set_font_size(cr, 11.0);
      // The outline is the caption in black at 3 * 5 - 1 = 14 offsets around its place, with the
      // white caption drawn over it. A selected, enabled entry thus costs 15 caption draws, a
      // disabled one a single draw.
      if (selected && (f & dm::kDisabled) == 0)
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -2; dy <= 2; ++dy)
            if (dx != 0 || dy != 0) text(e.caption, 29 + dx, 14 + dy, 0, 0, 0);
      text(e.caption, 29, 14, selected ? 1 : 0, selected ? 1 : 0, selected ? 1 : 0);
      if (!e.shortcut.empty()) text(e.shortcut, kW - 50, 14, 0.5, 0.5, 0.6);
    }
    cairo_surface_flush(buffer);
    // The offset puts the buffer's top left corner at the entry's place, and the rectangle keeps
    // the fill inside that strip. Entry 5 lands on rows 100 to 119.
    cairo_set_source_surface(tc, buffer, 0, i * kH);
    cairo_rectangle(tc, 0, i * kH, kW, kH);
    cairo_fill(tc);
  }
};

void BM_CairoMenuPaint30(benchmark::State& state) {
  CairoMenu c;
  const auto entries = menuEntries();
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) c.draw(entries[static_cast<size_t>(i)], i);
    // Flushing inside the loop keeps any pending drawing within the measured time.
    cairo_surface_flush(c.target);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CairoMenuPaint30)->Unit(benchmark::kMicrosecond);

// Swaps entries 5 and 6 in the same order as BM_MenuHoverChange, so the two times can be compared
// directly.
void BM_CairoMenuHoverChange(benchmark::State& state) {
  CairoMenu c;
  const auto entries = menuEntries();
  int sel = 5;
  for (auto _ : state) {
    const int next = sel == 5 ? 6 : 5;
    c.draw(entries[static_cast<size_t>(sel)], sel);
    c.draw(entries[static_cast<size_t>(next)], next, dm::kSelected);
    sel = next;
    cairo_surface_flush(c.target);
  }
}
BENCHMARK(BM_CairoMenuHoverChange)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
