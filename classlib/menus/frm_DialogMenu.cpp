/*
 * Shows one level of a cls_Menu tree as a popup window and leaves the choice in SEL_ID, SEL_LONG
 * and DLG_CHOICE. vMenu and the wanted position must be set before loading, because Form_Load
 * builds the drawing style, measures, places the window and starts the timers. Painting, hit
 * testing and scrolling walk the shown entries in the same order with the same heights, so a
 * change to one walk must be made in the others. Submenus are further windows of this class;
 * menuTick watches the open one and passes its choice up level by level. POS_X and POS_Y are
 * twips, while POS_W and POS_H are pixels.
 */
#include "classlib/menus/frm_DialogMenu.h"

#include <climits>

#include "classlib/Library.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/menus/frm_ResourceMenu.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_APISystem.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ImageList.h"
#include "platform/window/User.h"

namespace zrv::stavik {

namespace {

// ScaleMode 3 delivers mouse coordinates in pixels, which onMouseMove compares directly with the
// entry heights.
constexpr const char* kDialogMenuDesign = R"(ZRVFORM 1
Begin Form frm_DialogMenu
  Caption = ""
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  ScaleMode = 3
  Visible = False
End
)";

constexpr auto kMenuTick = std::chrono::milliseconds(25);
// Pixels the pointer may stray beyond the window's edges before mouseTick takes it as having left.
constexpr int32_t kLeaveMargin = 16;

// Halves go to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
int32_t roundMenu(double v) { return static_cast<int32_t>(numtext::roundHalfEven(v)); }

int32_t twips() { return user::twipsPerPixel(); }

// Gives a font object of its own, so that making the copy bold leaves the source alone.
Ref<draw::StdFont> copyOfFont(const draw::StdFont& source) {
  auto f = make<draw::StdFont>();
  mdl_DrawMenu::hCopyFont(*f, source);
  return f;
}

}  // namespace

ZRV_CLASS(frm_DialogMenu, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.field("vMenu", &frm_DialogMenu::vMenu);
  c.field("MODAL", &frm_DialogMenu::MODAL);
  c.field("POS_H", &frm_DialogMenu::POS_H);
  c.field("POS_W", &frm_DialogMenu::POS_W);
  c.field("SEL_LONG", &frm_DialogMenu::SEL_LONG);
  c.field("DLG_CHOICE", &frm_DialogMenu::DLG_CHOICE);
  c.field("POS_X1", &frm_DialogMenu::POS_X1);
  c.field("POS_Y1", &frm_DialogMenu::POS_Y1);
  c.field("POS_X2", &frm_DialogMenu::POS_X2);
  c.field("POS_Y2", &frm_DialogMenu::POS_Y2);
  c.field("SEL_ID", &frm_DialogMenu::SEL_ID);
  c.field("DLG_PICTURE", &frm_DialogMenu::DLG_PICTURE);
  c.field("DLG_FLAGS", &frm_DialogMenu::DLG_FLAGS);
  c.field("POS_X", &frm_DialogMenu::POS_X);
  c.field("POS_Y", &frm_DialogMenu::POS_Y);
  c.field("DLG_VISIBLE", &frm_DialogMenu::DLG_VISIBLE);
  c.field("MOUSE_IN", &frm_DialogMenu::MOUSE_IN);
}

frm_DialogMenu::frm_DialogMenu() : Form(kDialogMenuDesign) {}

frm_DialogMenu::~frm_DialogMenu() = default;

// ---- entries ------------------------------------------------------------------------------------

bool frm_DialogMenu::shownInWindow(int32_t index) const {
  if (!vMenu) return false;
  // Entries before the first title belong to no group and count as unfolded. With A, folded title
  // T, B, unfolded title U, C, the window shows A, T, U and C. A title stays in view when folded,
  // and even an invisible title governs the entries after it.
  bool group = true;
  for (int32_t i = 1; i <= vMenu->size(); ++i) {
    auto e = vMenu->child(i);
    if (!e) continue;
    if (e->TITLE) group = e->TITLEEXPANDED;
    if (i == index) return e->VISIBLE && (e->TITLE || group);
  }
  return false;
}

// A separator takes 4 pixels. H_ comes from hMeasure, which must have run first.
int32_t frm_DialogMenu::heightOf(int32_t index) const {
  auto e = vMenu->child(index);
  return e && e->TEXT == "-" ? 4 : H_;
}

// A title carries just its fold state and the selection; the disabled, check, submenu and centring
// flags apply to ordinary entries.
int32_t frm_DialogMenu::flagsOf(int32_t index) const {
  auto e = vMenu->child(index);
  if (!e) return 0;
  int32_t f = 0;
  if (e->TITLE) {
    f = e->TITLEEXPANDED ? mdl_DrawMenu::kTitle : mdl_DrawMenu::kTitle | mdl_DrawMenu::kFolded;
  } else {
    if (!e->ENABLED) f |= mdl_DrawMenu::kDisabled;
    if (e->CHECKED) f |= e->RADIO ? mdl_DrawMenu::kRadio : mdl_DrawMenu::kChecked;
    if (e->size() > 0) f |= mdl_DrawMenu::kSubmenu;
    if ((e->ALIGN & 1) != 0) f |= mdl_DrawMenu::kCentred;
  }
  if (index == sel_) f |= mdl_DrawMenu::kSelected;
  return f;
}

// Starts where hPaint starts: POS_H falls below the full height F_ when the menu scrolls, and the
// entries then begin under the upper arrow strip. INT32_MIN means the entry is not shown.
int32_t frm_DialogMenu::entryTop(int32_t index) const {
  int32_t y = -offset_ + (POS_H < F_ ? A_ : 0);
  for (int32_t i = 1; vMenu && i <= vMenu->size(); ++i) {
    if (!shownInWindow(i)) continue;
    if (i == index) return y;
    y += heightOf(i);
  }
  return INT32_MIN;
}

// ---- loading ------------------------------------------------------------------------------------

void frm_DialogMenu::Form_Load() {
  if (!vMenu) raise(err::ObjectNotSet, "vMenu");
  cls_Menu& menu = *vMenu;
  // 1-2. The window font takes only the face name of the menu's font.
  windowFont_ = make<draw::StdFont>();
  if (auto f = std::dynamic_pointer_cast<draw::StdFont>(menu.TEXTFONT)) windowFont_->setName(f->Name());
  style_.Effect3D = true;
  style_.GlyphFont = make<draw::StdFont>();
  style_.GlyphFont->setName(windowFont_->Name());
  // In Marlett, the Windows symbol font, the letters "t" and "u" that hPaint draws appear as up
  // and down arrows.
  style_.GlyphFont->setName("Marlett");
  style_.GlyphFont->setSize(Currency::fromScaled(style_.GlyphFont->Size().scaled * 3 / 2));
  style_.TextFont = copyOfFont(*windowFont_);
  style_.BoldFont = copyOfFont(*windowFont_);
  style_.BoldFont->setBold(true);
  style_.Buffer = make<cls_HiddenDC>();
  // 3. The shared icon list of the menu's icon size.
  auto resources = frm_ResourceMenu::current();
  // Icons is a plain pointer into the resource form, so IconsOwner holds a reference that keeps
  // the list alive.
  style_.Icons = &resources->icons(menu.IconSize);
  style_.IconsOwner = resources;
  // 4. Target and colours.
  style_.Target = shared_from_this();
  style_.IconSize = menu.IconSize;
  style_.TargetDC = 0;  // taken for each paint
  style_.IconBarColor = menu.ICONBARCOLOR;
  style_.InactiveTextColor = menu.INACTIVETEXTCOLOR;
  style_.BorderColor = menu.BORDERCOLOR;
  style_.SelectBackColor = menu.SELECTBACKCOLOR;
  style_.SelectForeColor = menu.SELECTFORECOLOR;
  style_.TextColor = menu.TEXTCOLOR;
  // 5. The banner.
  if (!menu.BANNER) {
    // The banner and its colour are written to the menu itself, so they outlast this window. If
    // the colour cannot be computed, the menu's present one stays.
    menu.BANNER = DLG_PICTURE;
    try {
      cls_GraphicsColor colors;
      menu.BANNERCOLOR = colors.DARKER(menu.SELECTBACKCOLOR, 20);
    } catch (const Error&) {
    }
  }
  // 6. Entry pictures go into the icon list under a key of their own.
  for (int32_t i = 1; i <= menu.size(); ++i) {
    try {
      auto e = menu.child(i);
      if (!e || !e->ICONPIC) continue;
      // Menu "file" with entry "open" gives MENU_FILE_OPEN. The list is shared, so a key already
      // in it is not added again and keeps its picture. One failing picture does not stop the
      // others.
      e->ICON = upper("MENU_" + menu.ID() + "_" + e->ID());
      if (!style_.Icons->find(e->ICON)) style_.Icons->add(Variant::missing(), Variant(e->ICON), e->ICONPIC);
    } catch (const Error&) {
    }
  }
  // 7. The glyph style draws the scroll arrows.
  glyphStyle_ = style_;
  glyphStyle_.TextFont = style_.GlyphFont;
  glyphStyle_.BoldFont = style_.GlyphFont;
  glyphStyle_.Buffer = make<cls_HiddenDC>();
  // 8. Open, entry 1 selected, measured.
  DLG_VISIBLE = true;
  sel_ = 1;
  selPainted_ = 0;
  user::RECT wr{};
  user::RECT cr{};
  user::GetWindowRect(hWnd(), &wr);
  user::GetClientRect(hWnd(), &cr);
  // The borders are the window size less the client size; hMeasure adds them to the content.
  frameW_ = (wr.right - wr.left) - (cr.right - cr.left);
  frameH_ = (wr.bottom - wr.top) - (cr.bottom - cr.top);
  try {
    hMeasure(true);
  } catch (const Error&) {
  }
  // 9. Placed, on top of everything, watching the pointer.
  const int32_t t = twips();
  Move(static_cast<float>(POS_X), Variant(static_cast<float>(POS_Y)), Variant(static_cast<float>(POS_W * t)),
       Variant(static_cast<float>(POS_H * t)));
  try {
    mdl_Global::hAPI()->GUI()->TOPMOST(shared_from_this(), true);
  } catch (const Error&) {
  }
  handle(MouseMove, [this](int16_t, int16_t, float x, float y) { onMouseMove(x, y); });
  handle(MouseUp, [this](int16_t, int16_t, float, float) { hActivate(false); });
  handle(KeyDown, [this](int16_t& key, int16_t) { onKeyDown(key); });
  // The pointer watch runs from the start, while the submenu watch waits until hActivate opens a
  // submenu.
  mouseCheck_ = Timer(kMenuTick, [this] { mouseTick(); }, true);
  menuCheck_ = Timer(kMenuTick, [this] { menuTick(); }, false);
}

// Without withWidth, as when a title is folded, the width and the chosen side stay and just the
// height is worked out anew. The final clamp still runs, so a menu that grew near the bottom edge
// moves up.
void frm_DialogMenu::hMeasure(bool withWidth) {
  cls_Menu& menu = *vMenu;
  // 1. The banner column.
  bannerW_ = bannerH_ = 0;
  if (auto banner = std::dynamic_pointer_cast<draw::StdPicture>(menu.BANNER); banner && !banner->picture().empty()) {
    bannerW_ = banner->picture().pixelWidth();
    bannerH_ = banner->picture().pixelHeight();
  }
  L_ = bannerW_;
  // 2.
  scrolling_ = false;
  POS_H = 0;
  if (withWidth) POS_W = 0;
  // 3. Entry height from the window font.
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, windowFont_->hFont());
  gdi::SIZE size{};
  gdi::GetTextExtentPoint32A(dc, "Hallo", 5, &size);
  // A text height of 13 gives 19.6, rounded to 20. An icon size of 32 raises the entry to 36.
  H_ = roundMenu(size.cy * 1.2 + 4);
  if (H_ < menu.IconSize + 4) H_ = menu.IconSize + 4;
  // 4. Heights of the shown entries; widths of all visible ones.
  for (int32_t i = 1; i <= menu.size(); ++i) {
    auto e = menu.child(i);
    if (!e) continue;
    const bool separator = e->TEXT == "-";
    if (shownInWindow(i)) POS_H += separator ? 4 : H_;
    // Entries in folded groups count towards the width too, so unfolding a title later needs no
    // wider window.
    if (withWidth && e->VISIBLE && !separator) {
      const std::string probe = e->TEXT + " " + e->SHORTCUT + " >> XX";
      gdi::GetTextExtentPoint32A(dc, probe.c_str(), static_cast<int>(probe.size()), &size);
      POS_W = std::max(POS_W, static_cast<int32_t>(size.cx));
    }
  }
  // The old font goes back first, because a font should not be selected in a device context that
  // is being deleted.
  gdi::SelectObject(dc, old);
  gdi::DeleteDC(dc);
  // 5-6.
  if (withWidth) POS_W += menu.IconSize + 8 + frameW_;
  POS_H += frameH_;
  A_ = roundMenu(H_ / 2.0);
  // F_ keeps the full height, borders included, before any cut to the monitor; C_ is the client
  // height and W_ the width of an entry without the banner.
  F_ = POS_H;
  C_ = POS_H - frameH_;
  if (withWidth) W_ = POS_W - frameW_;
  // 7. The monitor nearest to the point.
  const int32_t t = twips();
  const bool area = DLG_FLAGS == 2;
  // Once placed, DLG_FLAGS is -1, so a later measurement looks for the monitor at the window's own
  // position.
  user::POINT pt{roundMenu(static_cast<double>(area ? POS_X1 : POS_X) / t),
                 roundMenu(static_cast<double>(area ? POS_Y1 : POS_Y) / t)};
  user::MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (user::GetMonitorInfoA(user::MonitorFromPoint(pt, 2), &info) == 0) return;
  const user::RECT mon = info.rcMonitor;
  // 8. Taller than the monitor: scrolling.
  if (mon.bottom - mon.top < POS_H) {
    POS_H = mon.bottom - mon.top;
    scrolling_ = true;
    C_ = POS_H - frameH_;
    // With 1200 pixels of entries, borders of 6, A_ 10 and a monitor height of 1080, F_ is 1206
    // and C_ 1074, so the limit is 15 + 1206 - 1074 = 147. The last entry then ends at 10 - 147 +
    // 1200 = 1063, just above the lower arrow strip at 1064.
    maxOffset_ = roundMenu(A_ * 1.5 + F_ - C_);
  }
  if (withWidth && mon.right - mon.left < POS_W) POS_W = mon.right - mon.left;
  // 9. Placement.
  if (withWidth) {
    POS_W = L_ + POS_W;
    const int32_t R = mon.right;
    const int32_t B = mon.bottom;
    int32_t x = 0;
    int32_t y = 0;
    // The window goes right of and below the rectangle, or to the opposite side when it would
    // reach the monitor's edge. For x1 1600, x2 1800, width 200 and edge 1920 it starts at 1400.
    // Where both coordinates are equal there is no opposite side, so it is pushed back inside;
    // hActivate relies on this by passing the same y twice.
    if (DLG_FLAGS == 2) {
      const int32_t x1 = roundMenu(static_cast<double>(POS_X1) / t);
      const int32_t x2 = roundMenu(static_cast<double>(POS_X2) / t);
      const int32_t y1 = roundMenu(static_cast<double>(POS_Y1) / t);
      const int32_t y2 = roundMenu(static_cast<double>(POS_Y2) / t);
      x = x2;
      if (x2 + POS_W >= R) x = POS_X1 == POS_X2 ? R - POS_W : x1 - POS_W;
      y = y2;
      if (y2 + POS_H >= B) y = POS_Y1 == POS_Y2 ? B - POS_H : y1 - POS_H;
    } else {
      x = roundMenu(static_cast<double>(POS_X) / t);
      y = roundMenu(static_cast<double>(POS_Y) / t);
      // At x 1850 with width 200 and edge 1920, flag 1 flips the window to 1650, while other
      // values push it back to 1720.
      if (x + POS_W >= R) x = DLG_FLAGS == 1 ? x - POS_W : R - POS_W;
      if (y + POS_H >= B) y = DLG_FLAGS == 1 ? y - POS_H : B - POS_H;
    }
    POS_X = x * t;
    POS_Y = y * t;
    DLG_FLAGS = -1;
  }
  // 10. Clamped into the monitor, in twips.
  const int32_t width = POS_W * t;
  const int32_t height = POS_H * t;
  // Left and top are checked first, so the bottom and right edges have the last word.
  if (POS_X < mon.left * t) POS_X = mon.left * t;
  if (POS_Y < mon.top * t) POS_Y = mon.top * t;
  if (POS_Y + height > mon.bottom * t) POS_Y = mon.bottom * t - height;
  if (POS_X + width > mon.right * t) POS_X = mon.right * t - width;
}

// ---- painting -----------------------------------------------------------------------------------

void frm_DialogMenu::Form_Paint() { hPaint(false, -1); }

// With changedOnly just the entries that lost and gained the selection are drawn, and nothing
// happens if it is unchanged. An index other than -1 limits drawing to that entry.
void frm_DialogMenu::hPaint(bool changedOnly, int32_t index) {
  if (!vMenu || !loaded()) return;
  if (changedOnly && sel_ == selPainted_) return;
  // The window's device context for this paint: one that stays valid whatever happens in between.
  const user::HWND hwnd = hWnd();
  const user::HDC dc = user::GetDC(hwnd);
  if (dc == 0) return;
  // The destructor releases the context on every way out, errors included.
  struct Release {
    user::HWND h;
    user::HDC d;
    ~Release() { user::ReleaseDC(h, d); }
  } release{hwnd, dc};
  style_.TargetDC = glyphStyle_.TargetDC = dc;
  // mouseTick and hScrollToSelection change offset_ without checking its range; it is brought back
  // here before use. A menu that fits after folding returns to 0.
  offset_ = std::clamp(offset_, 0, std::max(maxOffset_, 0));
  if (!scrolling_) offset_ = 0;
  cls_Menu& menu = *vMenu;
  if (index == -1 && !changedOnly && bannerW_ > 0) {
    mdl_DrawMenu::hFillRect(style_.TargetDC, gdi::RECT{0, 0, bannerW_, POS_H - bannerH_ - 1}, menu.BANNERCOLOR);
    if (auto banner = std::dynamic_pointer_cast<draw::StdPicture>(menu.BANNER))
      banner->picture().render(style_.TargetDC, 0, POS_H - bannerH_, bannerW_, bannerH_, 0, 0, bannerW_, bannerH_);
  }
  int32_t y = -offset_ + (POS_H < F_ ? A_ : 0);
  bool arrowCovered = false;
  for (int32_t i = 1; i <= menu.size(); ++i) {
    if (!shownInWindow(i)) continue;
    auto e = menu.child(i);
    const int32_t h = heightOf(i);
    const int32_t flags = flagsOf(i);
    // Recorded even when the entry itself is not drawn, because hActivate places the submenu by
    // it. A new selection must therefore be painted before it is activated.
    if (i == sel_) selTop_ = y;
    const bool wanted = index == -1 || index == i;
    const bool changed = !changedOnly || i == sel_ || i == selPainted_;
    if (wanted && changed && y + H_ >= A_ && y < POS_H) {
      mdl_DrawMenu::hDrawItem(style_, L_, y, W_, h, e->TEXT, e->SHORTCUT, e->ICON, flags);
      ++painted_;
      if (scrolling_ && y <= A_) arrowCovered = true;
    }
    y += h;
  }
  // The arrows come last, so they cover entries that reach into their strips.
  if (scrolling_) {
    (void)arrowCovered;
    mdl_DrawMenu::hDrawItem(glyphStyle_, 0, 0, W_, A_, "t", "", "", mdl_DrawMenu::kCentred);
    mdl_DrawMenu::hDrawItem(glyphStyle_, 0, C_ - A_, W_, A_, "u", "", "", mdl_DrawMenu::kCentred);
  }
  selPainted_ = sel_;
}

// ---- input --------------------------------------------------------------------------------------

void frm_DialogMenu::onMouseMove(float fx, float fy) {
  const int32_t x = roundMenu(fx);
  const int32_t y = roundMenu(fy);
  // Windows can send move messages while the pointer rests; without this test they would take the
  // selection back from the keyboard.
  if (x == lastX_ && y == lastY_) return;
  lastX_ = x;
  lastY_ = y;
  // Over an arrow strip nothing is selected. The stored lastY_ lets mouseTick do the scrolling.
  if (scrolling_ && (y < A_ || y >= C_ - A_)) {
    sel_ = 0;
    hPaint(true, -1);
    return;
  }
  int32_t top = -offset_ + (scrolling_ ? A_ : 0);
  int32_t hit = 0;
  for (int32_t i = 1; i <= vMenu->size(); ++i) {
    if (!shownInWindow(i)) continue;
    const int32_t h = heightOf(i);
    if (y >= top && y < top + h) {
      hit = i;
      break;
    }
    top += h;
  }
  // Outside the entries the old selection stays.
  if (hit == 0 || hit == sel_) return;
  sel_ = hit;
  hPaint(true, -1);
  auto e = vMenu->child(hit);
  // In a modal window, moving over an entry with children does not open its submenu; a click,
  // Enter or the right arrow key does.
  if (e && e->size() > 0 && MODAL) return;
  hActivate(true);
}

void frm_DialogMenu::onKeyDown(int16_t& key) {
  // While a submenu is open, this window ignores the keys.
  if (subOpen_ || !vMenu) return;
  const int32_t count = vMenu->size();
  auto step = [&](int32_t direction) {
    // One full cycle at most: a menu without selectable entries keeps its selection.
    int32_t s = sel_;
    for (int32_t n = 0; n < count; ++n) {
      s += direction;
      // The selection wraps: with five entries, down from 5 goes to 1 and up from 1 goes to 5, and
      // entries that are not selectable are passed over.
      if (s < 1) s = count;
      if (s > count) s = 1;
      auto e = vMenu->child(s);
      if (e && e->SELECTABLE()) {
        sel_ = s;
        break;
      }
    }
    hScrollToSelection();
    hPaint(true, -1);
  };
  // Virtual key codes: 13 Enter, 27 Escape, 38 up, 39 right, 40 down.
  switch (key) {
    case 13:
      hActivate(false);
      break;
    case 27:
      cancel();
      return;
    case 38:
      step(-1);
      break;
    case 39:
      hActivate(true);
      return;
    case 40:
      step(1);
      break;
    default:
      return;
  }
  // Enter may have closed the window, hence the test for loaded.
  if (loaded() && sel_ != selAfterKey_) {
    selAfterKey_ = sel_;
    EventLoop::current().yield();
  }
}

void frm_DialogMenu::hScrollToSelection() {
  if (!scrolling_) return;
  int32_t y = A_ - offset_;
  for (int32_t i = 1; i <= vMenu->size(); ++i) {
    if (!shownInWindow(i)) continue;
    const int32_t h = heightOf(i);
    if (i == sel_) {
      // Scrolls just far enough to free the entry from the arrow strips. If the lower strip starts
      // at 1064, an entry from 1060 to 1080 raises the offset by 16. Everything moves, so the
      // whole window is repainted.
      if (y < A_) offset_ -= A_ - y;
      if (y + h > C_ - A_) offset_ += y + h - (C_ - A_);
      hPaint(false, -1);
      return;
    }
    y += h;
  }
}

// ---- choosing -----------------------------------------------------------------------------------

void frm_DialogMenu::hActivate(bool hover) {
  if (!vMenu || sel_ < 1) return;
  try {
    auto e = vMenu->child(sel_);
    if (!e) return;
    cls_Menu& menu = *vMenu;
    if (e->size() > 0) {
      if (subOpen_ && subIndex_ == sel_ && sub_) return;
      if (sub_) {
        // The submenu shown before is handed to menuTick, which closes it on its next run.
        closeList_.push_back(sub_);
        sub_.reset();
      }
      subOpen_ = true;
      subIndex_ = sel_;
      closeRequest_ = false;
      const int32_t t = twips();
      const int32_t left = roundMenu(Left());
      const int32_t width = roundMenu(Width());
      // The rectangle is 4 pixels narrower on each side, so the submenu overlaps this window's
      // edge.
      const int32_t x1 = left + 4 * t;
      const int32_t x2 = left + width - 4 * t;
      const int32_t y = roundMenu(Top()) + selTop_ * t;
      // Besides watching the submenu, the running timer keeps mouseTick from cancelling while the
      // pointer is over it.
      menuCheck_.setEnabled(true);
      sub_ = std::dynamic_pointer_cast<frm_DialogMenu>(mdl_Global::hMenu()->MANUALARROUND(e, x1, y, x2, y, nullptr));
      return;
    }
    if (sub_) {
      if (sel_ == subIndex_) return;
      closeRequest_ = true;
    }
    // Hovering opens and closes submenus but goes no further; folding, checking and choosing need
    // a click or Enter.
    if (hover) return;
    if (e->TITLE) {
      e->TITLEEXPANDED = !e->TITLEEXPANDED;
      hMeasure(false);
      setHeight(static_cast<float>(POS_H * twips()));
      // hMeasure may have moved POS_Y to keep the taller window on the monitor.
      setTop(static_cast<float>(POS_Y));
      hPaint(false, -1);
      return;
    }
    if (menu.CHECKAUTO) {
      if (e->RADIO) {
        // A radio group is an unbroken run of RADIO entries. With 2 to 5 marked and 4 selected,
        // first is 2 and last is 5; 4 gets the check and the others lose it.
        int32_t first = sel_;
        int32_t last = sel_;
        while (first > 1 && menu.child(first - 1) && menu.child(first - 1)->RADIO) --first;
        while (last < menu.size() && menu.child(last + 1) && menu.child(last + 1)->RADIO) ++last;
        for (int32_t j = first; j <= last; ++j) {
          auto r = menu.child(j);
          const bool want = j == sel_;
          if (r->CHECKED == want) continue;
          r->CHECKED = want;
          if (menu.CHECKHOLD) hPaintEntry(j);
        }
        // CHECKHOLD keeps the menu open after the check changes; otherwise the entry is also
        // chosen below.
        if (menu.CHECKHOLD) return;
      } else if (e->CHECKBOX) {
        e->CHECKED = !e->CHECKED;
        if (menu.CHECKHOLD) {
          hPaintEntry(sel_);
          return;
        }
      }
    }
    choose(sel_);
  } catch (const Error&) {
  }
}

void frm_DialogMenu::choose(int32_t index) {
  bool flash = false;
  try {
    flash = mdl_Global::hAPI()->SYSTEM()->MEMORY(true, true) >= 64;
  } catch (const Error&) {
  }
  if (flash) {
    EventLoop& loop = EventLoop::current();
    // No entry has position -1, so the old selection is drawn unselected, then selected again,
    // which makes it blink.
    sel_ = -1;
    hPaint(true, -1);
    // The condition is never true, so this is a plain 40 ms wait in which events still run. They
    // may close the window, hence the test after it.
    loop.waitForTrue([] { return false; }, std::chrono::milliseconds(40));
    if (!loaded()) return;
    sel_ = index;
    hPaint(true, -1);
    loop.waitForTrue([] { return false; }, std::chrono::milliseconds(40));
    if (!loaded()) return;
  }
  auto e = vMenu->child(index);
  SEL_ID = e ? e->ID() : std::string();
  SEL_LONG = index;
  DLG_CHOICE = 1;
  // An entry without an identifier, say the third, yields "3". A parent's menuTick takes an empty
  // SEL_ID as no choice, so the text must not stay empty.
  if (SEL_ID.empty()) SEL_ID = std::to_string(SEL_LONG);
  unloadForm();
}

// The empty SEL_ID tells a parent menu that nothing was chosen, so the parent stays open.
void frm_DialogMenu::cancel() {
  DLG_CHOICE = 2;
  SEL_ID.clear();
  SEL_LONG = 0;
  unloadForm();
}

void frm_DialogMenu::closeWindow(const Ref<frm_DialogMenu>& window) {
  if (window && window->loaded()) window->unloadForm();
}

// ---- timers -------------------------------------------------------------------------------------

void frm_DialogMenu::menuTick() {
  try {
    // The list is moved out first, so the loop stays valid if closing a window adds to it.
    auto list = std::move(closeList_);
    closeList_.clear();
    for (auto& w : list) closeWindow(w);
    if (sub_ && sub_->DLG_VISIBLE && !closeRequest_) return;
    // Stopped before the yield below, so that this work is not entered a second time.
    menuCheck_.setEnabled(false);
    // A choice in the submenu becomes this window's own and closes it; a parent's menuTick then
    // finds it in the same way.
    if (!closeRequest_ && sub_ && !sub_->SEL_ID.empty()) {
      SEL_ID = sub_->SEL_ID;
      DLG_CHOICE = 1;
      unloadForm();
      return;
    }
    if (closeRequest_) {
      auto w = std::move(sub_);
      sub_.reset();
      closeWindow(w);
    }
    // The keyboard returns to this window. subOpen_ is cleared after the yield, so keys handled
    // during it are still ignored.
    if (loaded()) SetFocus();
    EventLoop::current().yield();
    subOpen_ = false;
    subIndex_ = 0;
    closeRequest_ = false;
    if (sub_) {
      auto w = std::move(sub_);
      sub_.reset();
      closeWindow(w);
    }
    if (loaded()) mouseCheck_.setEnabled(true);
  } catch (const Error&) {
  }
}

void frm_DialogMenu::mouseTick() {
  if (!loaded()) return;
  if (scrolling_ && lastY_ != INT32_MIN) {
    if (lastY_ <= A_) {
      // Scrolls a quarter of an entry per tick, 5 pixels for a height of 20, for as long as the
      // last seen pointer position lies in the strip.
      offset_ = roundMenu(offset_ - H_ / 4.0);
      hPaint(false, -1);
    } else if (lastY_ > C_ - A_) {
      offset_ = roundMenu(offset_ + H_ / 4.0);
      hPaint(false, -1);
    }
  }
  // Leaving cancels the menu only after the pointer has been inside once, so a menu opened away
  // from the pointer stays up.
  if (mdl_Global::hMouse()->OVERTOLERANCE(shared_from_this(), kLeaveMargin, kLeaveMargin, kLeaveMargin, kLeaveMargin)) {
    MOUSE_IN = true;
  } else if (MOUSE_IN && !menuCheck_.enabled()) {
    cancel();
  }
}

// Submenu windows are closed before this one lets go of its own resources. Dropping the style
// targets ends the references to itself, and resetting the timers ends callbacks that use this
// object. DLG_VISIBLE turns false last, which is what a parent's menuTick waits for.
void frm_DialogMenu::Form_Unload(int16_t& /*Cancel*/) {
  auto list = std::move(closeList_);
  closeList_.clear();
  for (auto& w : list) closeWindow(w);
  if (sub_) {
    auto w = std::move(sub_);
    sub_.reset();
    closeWindow(w);
  }
  style_.Buffer.reset();
  glyphStyle_.Buffer.reset();
  style_.Target.reset();
  glyphStyle_.Target.reset();
  mouseCheck_.reset();
  menuCheck_.reset();
  DLG_VISIBLE = false;
}

}  // namespace zrv::stavik
