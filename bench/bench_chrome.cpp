// The window caption's REDRAW (two fonts made and freed, twenty text outputs into the title bar)
// beside the same twenty TextOutA calls with the fonts made once (aim: within 2 times), and a
// 30-entry popup converted, measured, drawn and restored by the window menu beside the drawing
// routine drawing the same 30 entries alone (aim: within 1.5 times).
// The window chrome's hot paths: a status bar repainted (two-band gradient, two lines, one line of
// text), as on every Resize and text change, and one step of the header's animation (the 7-pixel
// fade band shifted and stretched over the width), which runs every 25 ms while a window is
// animated (aim: well under 1 ms). Beside them, where cairo is built in (ZRV_HAVE_CAIRO: Debian's
// libcairo2-dev), cairo draws the same gradients, lines and text on an image surface (aim: within
// 2 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

#include "bench/BenchSize.h"
#include "classlib/menus/mdl_DrawMenu.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_WindowCaption.h"
#include "controls/chrome/ctl_WindowMenu.h"
#include "platform/HandleTable.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

#if defined(ZRV_HAVE_CAIRO)
#include <cairo.h>
#endif

using namespace zrv;
using namespace zrv::kavrin;

namespace {

// These pixel sizes match the form in chromeForm at 15 design units to the pixel: 7500 / 15 = 500,
// 375 / 15 = 25, 9000 / 15 = 600 and 1155 / 15 = 77. Change them together, or the cairo peers draw
// a different area.
constexpr int kBarW = 500, kBarH = 25, kHeaderW = 600, kHeaderH = 77;

// The benchmarks look the controls up by the names given here, barStatus and hdrTop. A caller has
// to hold the returned form for as long as it uses a reference to one of its controls.
Ref<forms::Form> chromeForm() {
  const std::string design =
      "ZRVFORM 1\nBegin Form frmBenchChrome\n  Caption = \"Chrome\"\n  Width = 9000\n  Height = 6000\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar barStatus\n    Width = 7500\n    Height = 375\n  End\n"
      "  Begin ZRV_Kavrin.ctl_Header hdrTop\n    Width = 9000\n    Height = 1155\n  End\nEnd\n";
  auto form = make<forms::Form>(forms::readFormDescription(design));
  form->show();
  return form;
}

void BM_StatusBarPaintZrv(benchmark::State& state) {
  auto form = chromeForm();
  auto& bar = form->control<ctl_StatusBar>("barStatus");
  bar.letAutoRedraw(true);
  bar.letTEXT("Kopiere Dateien nach C:\\Daten ...");
  // The paint handler is called directly, so a pass holds one whole repaint and no message
  // delivery.
  for (auto _ : state) bar.UserControl_Paint();
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// A fixed iteration count replaces the library's own choice by running time, so this benchmark and
// its cairo peer do the same number of passes.
BENCHMARK(BM_StatusBarPaintZrv)->Iterations(zrv::benchSize(10000, 10));

void BM_HeaderAnimationStepZrv(benchmark::State& state) {
  auto form = chromeForm();
  auto& header = form->control<ctl_Header>("hdrTop");
  header.letAutoRedraw(true);
  // One full paint before the loop keeps that cost out of the measured steps.
  header.UserControl_Paint();
  for (auto _ : state) header.animateStep();
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeaderAnimationStepZrv)->Iterations(zrv::benchSize(10000, 10));

#if defined(ZRV_HAVE_CAIRO)

void BM_StatusBarPaintCairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBarW, kBarH);
  cairo_t* c = cairo_create(s);
  for (auto _ : state) {
    cairo_set_source_rgb(c, 0, 24 / 255.0, 87 / 255.0);
    cairo_paint(c);
    const double mid = kBarH / 2.0;
    // The upper half runs from y = 0 down to 12.5 and the lower from y = 25 up to 12.5. Stop 1
    // therefore lies in the middle for both, and the one colour given for it makes the halves meet
    // without a step.
    for (int half = 0; half < 2; ++half) {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, half == 0 ? 0 : kBarH, 0, mid);
      cairo_pattern_add_color_stop_rgb(p, 0, 0, half == 0 ? 106 / 255.0 : 24 / 255.0, half == 0 ? 181 / 255.0 : 87 / 255.0);
      cairo_pattern_add_color_stop_rgb(p, 1, 0, 65 / 255.0, 134 / 255.0);
      cairo_rectangle(c, 0, half == 0 ? 0 : mid, kBarW, mid);
      cairo_set_source(c, p);
      cairo_fill(c);
      // The context keeps its own reference to the pattern set as its source, so this gives up
      // only the reference held here.
      cairo_pattern_destroy(p);
    }
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(c, 1);
    cairo_set_source_rgb(c, 0, 17 / 255.0, 61 / 255.0);
    // A line of width 1 is centred on its path, so y = 0.5 covers exactly pixel row 0, and y = 1.5
    // below covers row 1.
    cairo_move_to(c, 0, 0.5);
    cairo_line_to(c, kBarW, 0.5);
    cairo_stroke(c);
    cairo_set_source_rgb(c, 184 / 255.0, 197 / 255.0, 211 / 255.0);
    cairo_move_to(c, 0, 1.5);
    cairo_line_to(c, kBarW, 1.5);
    cairo_stroke(c);
    cairo_select_font_face(c, "Tahoma", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(c, 11);
    cairo_set_source_rgb(c, 1, 1, 1);
    // The point is the left end of the text's baseline, not its top edge.
    cairo_move_to(c, 5, 17);
    cairo_show_text(c, "Kopiere Dateien nach C:\\Daten ...");
  }
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StatusBarPaintCairo)->Iterations(zrv::benchSize(10000, 10));

void BM_HeaderAnimationStepCairo(benchmark::State& state) {
  // The band: a 413 x 7 picture stretched over the width, in two pieces at the offset.
  cairo_surface_t* band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 413, 7);
  {
    cairo_t* b = cairo_create(band);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 413, 0);
    // The first and last stops have the same colour, so the right edge of one piece joins the left
    // edge of the next without a visible seam.
    cairo_pattern_add_color_stop_rgb(p, 0, 0, 0.1, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.77, 0.87, 0.94);
    cairo_pattern_add_color_stop_rgb(p, 1, 0, 0.1, 0.35);
    cairo_set_source(b, p);
    cairo_paint(b);
    cairo_pattern_destroy(p);
    cairo_destroy(b);
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kHeaderW, kHeaderH);
  cairo_t* c = cairo_create(s);
  int offset = 0;
  for (auto _ : state) {
    // Each step moves the band 600 / 25 = 24 pixels to the left. The offset reaches -600 after 25
    // steps; the next gives -624, which wraps to -24. It thus stays between -600 and 0, where two
    // pieces are enough to cover the width.
    offset -= kHeaderW / 25;
    if (offset < -kHeaderW) offset += kHeaderW;
    // At offset -24 piece 0 covers x from -24 to 576 and piece 1 from 576 to 1176; the clip cuts
    // off what lies outside the header.
    for (int piece = 0; piece < 2; ++piece) {
      // Save and restore undo the clip, the shift and the scale for each piece. Without them the
      // second piece would be placed in the already stretched coordinates of the first.
      cairo_save(c);
      const double x = offset + piece * kHeaderW;
      cairo_rectangle(c, 0, kHeaderH - 7, kHeaderW, 7);
      cairo_clip(c);
      // The shift has to come before the scale, so that x counts in header pixels and only the
      // band's 413 columns are stretched to 600.
      cairo_translate(c, x, kHeaderH - 7);
      cairo_scale(c, kHeaderW / 413.0, 1);
      cairo_set_source_surface(c, band, 0, 0);
      cairo_paint(c);
      cairo_restore(c);
    }
  }
  cairo_surface_flush(s);
  cairo_destroy(c);
  cairo_surface_destroy(s);
  cairo_surface_destroy(band);
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeaderAnimationStepCairo)->Iterations(zrv::benchSize(10000, 10));

#endif

}  // namespace

// ---- the window caption and the window menu ------------------------------------------------------

namespace {

// Neither control is given a size here. The peers use this form too, one for its window handle and
// the other for the menu control's style.
Ref<forms::Form> windowChromeForm() {
  const std::string design =
      "ZRVFORM 1\nBegin Form frmBenchWindow\n  Caption = \"Rechner\"\n  Width = 9000\n  Height = 6000\n"
      "  Begin ZRV_Kavrin.ctl_WindowCaption capMain\n  End\n"
      "  Begin ZRV_Kavrin.ctl_WindowMenu wmnMain\n  End\nEnd\n";
  auto form = make<forms::Form>(forms::readFormDescription(design));
  form->show();
  return form;
}

void BM_CaptionRedrawZrv(benchmark::State& state) {
  auto form = windowChromeForm();
  auto& caption = form->control<ctl_WindowCaption>("capMain");
  for (auto _ : state) caption.REDRAW();
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptionRedrawZrv)->Iterations(zrv::benchSize(10000, 10));

// Each font gives nine black outputs and one white one, so two fonts make the twenty of a pass.
// The device context is fetched and released in every pass; only the fonts are kept.
void BM_CaptionTextOutPeer(benchmark::State& state) {
  auto form = windowChromeForm();
  const user::HWND hwnd = form->hWnd();
  // The braces zero every field, so those not set below ask for GDI's defaults.
  gdi::LOGFONTA lf{};
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Tahoma");
  lf.lfHeight = 12;
  lf.lfWeight = 300;
  const gdi::HFONT f1 = gdi::CreateFontIndirectA(&lf);
  const gdi::HFONT f2 = gdi::CreateFontIndirectA(&lf);
  const std::string t1 = "Talvor ", t2 = "MyApp";
  for (auto _ : state) {
    const gdi::HDC dc = user::GetWindowDC(hwnd);
    // With an opaque background each output would fill its own text box and wipe out parts of the
    // outputs before it. The mode is set in each pass because the context is fetched anew.
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    int x = 20;
    for (const auto& [font, text] : {std::pair{f1, &t1}, std::pair{f2, &t2}}) {
      const gdi::HGDIOBJ old = gdi::SelectObject(dc, font);
      gdi::SetTextColor(dc, 0);
      // The black copies at offsets -1 to 1 form an outline. The white text has to come last, or
      // the black copy at offset 0, 0 would cover it.
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) gdi::TextOutA(dc, x + i, 8 + j, text->data(), static_cast<int>(text->size()));
      gdi::SetTextColor(dc, 0xFFFFFF);
      gdi::TextOutA(dc, x, 8, text->data(), static_cast<int>(text->size()));
      // Putting the old font back leaves f1 and f2 selected nowhere, as their deletion after the
      // loop requires.
      gdi::SelectObject(dc, old);
      x += 50;
    }
    user::ReleaseDC(hwnd, dc);
  }
  gdi::DeleteObject(f1);
  gdi::DeleteObject(f2);
  state.counters["redraws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptionTextOutPeer)->Iterations(zrv::benchSize(10000, 10));

// The popup, the height of the drawing bitmap and the peer's loop all depend on this count.
constexpr int kEntries = 30;

// Thirty entries: captions with letters, every fifth a separator, every third with a shortcut.
user::HMENU benchPopup() {
  const user::HMENU popup = user::CreatePopupMenu();
  for (int i = 0; i < kEntries; ++i) {
    // Of the thirty entries, 4, 9, 14, 19, 24 and 29 become separators. Entries 9 and 24 would
    // also qualify for a shortcut, but the continue skips it, which leaves eight shortcuts.
    if (i % 5 == 4) {
      user::AppendMenuA(popup, user::MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // The tab parts the caption from the shortcut: entry 3 becomes "&Eintrag Nummer 3", a tab and
    // "Strg+3", with the ID 103.
    std::string text = "&Eintrag Nummer " + std::to_string(i);
    if (i % 3 == 0) text += "\tStrg+" + std::to_string(i);
    user::AppendMenuA(popup, user::MF_STRING, static_cast<uint32_t>(100 + i), text.c_str());
  }
  return popup;
}

// The members are initialised in the order of their declaration and each needs the one before it,
// so they must not be reordered. The destructor puts the old bitmap back first, because a bitmap
// can't be deleted while it is selected into a context.
struct DrawTarget {
  gdi::HDC dc = gdi::CreateCompatibleDC(0);
  gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, 400, 25 * kEntries);
  gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
  ~DrawTarget() {
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
};

void BM_WindowMenuPopupZrv(benchmark::State& state) {
  auto form = windowChromeForm();
  auto& wm = form->control<ctl_WindowMenu>("wmnMain");
  const user::HMENU popup = benchPopup();
  DrawTarget target;
  HandleTable& ht = HandleTable::instance();
  const int32_t hwnd = form->hWnd();
  for (auto _ : state) {
    // A pass follows one popup through its life: this call hands over the whole menu, then each
    // entry is measured and drawn, and the last call after the entries ends it.
    wm.process(hwnd, 0x117, popup, 0);
    for (int i = 0; i < kEntries; ++i) {
      user::MENUITEMINFOA info{};
      info.fMask = user::MIIM_ID | user::MIIM_DATA;
      // The 1 asks for the entry by position. The separators were all added with ID 0, so an ID
      // could not tell them apart.
      user::GetMenuItemInfoA(popup, static_cast<user::UINT>(i), 1, &info);
      user::MEASUREITEMSTRUCT mi{user::ODT_MENU, 0, info.wID, 0, 16, info.dwItemData};
      // The structure is passed as a number from the handle table. It has to stay alive while that
      // number is in use, and its height is read again for the rectangle below.
      HandleTable::Scoped mh(ht, ht.addStructure(&mi));
      wm.process(hwnd, 0x2C, 0, mh.get());
      user::DRAWITEMSTRUCT di{};
      di.CtlType = user::ODT_MENU;
      di.itemID = info.wID;
      di.hwndItem = popup;
      di.hDC = target.dc;
      // Rows start every 25 pixels whatever height was measured, so the last one starts at 29 * 25
      // = 725, inside the bitmap's 750 rows.
      di.rcItem = gdi::RECT{0, i * 25, 300, i * 25 + static_cast<int32_t>(mi.itemHeight)};
      di.itemData = info.dwItemData;
      HandleTable::Scoped dh(ht, ht.addStructure(&di));
      wm.process(hwnd, 0x2B, 0, dh.get());
    }
    wm.process(hwnd, 0x212, 0, 0);
  }
  user::DestroyMenu(popup);
  state.counters["popups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowMenuPopupZrv)->Iterations(zrv::benchSize(300, 3));

void BM_WindowMenuEntriesPeer(benchmark::State& state) {
  auto form = windowChromeForm();
  auto& wm = form->control<ctl_WindowMenu>("wmnMain");
  // This is a reference, so setting the target below changes the style object itself and not a
  // copy.
  stavik::typ_MenuStyle& style = wm.style();
  DrawTarget target;
  style.TargetDC = target.dc;
  for (auto _ : state) {
    for (int i = 0; i < kEntries; ++i) {
      // These conditions repeat those of benchPopup and have to change with them, or the two
      // benchmarks no longer draw the same entries. The texts are built inside the timed loop.
      const bool separator = i % 5 == 4;
      const std::string caption = separator ? "-" : "&Eintrag Nummer " + std::to_string(i);
      const std::string shortcut = !separator && i % 3 == 0 ? "Strg+" + std::to_string(i) : "";
      stavik::mdl_DrawMenu::hDrawItem(style, 0, i * 25, 300, separator ? 4 : 25, caption, shortcut, "",
                                      separator ? stavik::mdl_DrawMenu::kSeparator : 0);
    }
  }
  state.counters["popups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowMenuEntriesPeer)->Iterations(zrv::benchSize(300, 3));

}  // namespace
