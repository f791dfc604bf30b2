// What the layer draws itself: window frames, captions with their buttons, menu bars, popup
// menus and window backgrounds, in the classic look and the system colours.
#include <algorithm>

#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"
#include "platform/draw/Region.h"
#include "platform/draw/Surface.h"
#include "platform/window/MenuLayout.h"
#include "platform/window/WindowCore.h"

namespace zrv::user::core {

// Draws the parts of a window outside its client area, straight into the frame buffer of its
// top-level window. drawFrame works out where the window lies in that buffer, limits painting to
// its visible region less the client area, and lets a FramePainter draw borders, caption and
// buttons from the rectangles of frameLayout, with texts going through a frame DC. eraseBackground
// and paintMenuPopup paint through the DC they are given instead, adding its device origin.
// Nothing is kept between calls: styles, menu states and system colours are read afresh when
// painting.
std::shared_ptr<draw::Surface> windowSurface(HWND top);
draw::Region visibleRegion(const Window& w, bool clientOnly);

namespace {

using draw::Pixel;
using draw::Rect;
using draw::Region;

// GetSysColor answers a COLORREF, whose byte order differs from the surface's pixels. drawMenuText
// takes the COLORREF itself, so text colours do not pass through here.
Pixel colour(int index) { return draw::pixelFromColor(GetSysColor(index)); }

// Paints into a window's part of its top-level frame buffer, in window coordinates, inside clip.
class FramePainter {
 public:
  // clip is in surface coordinates, while the rectangles given to the methods are in window
  // coordinates; origin is the window's top-left corner in the surface and joins the two. The
  // surface is held by reference and must outlive the painter.
  FramePainter(draw::Surface& s, Region clip, POINT origin) : s_(s), clip_(std::move(clip)), o_(origin) {}

  void fill(const RECT& r, Pixel p) {
    // Empty and inverted rectangles are dropped, so callers may pass computed ones unchecked, such
    // as the sides of a ring of width 0.
    if (r.right <= r.left || r.bottom <= r.top) return;
    draw::Paint paint;
    // Raster operation 0xF0 is PATCOPY: the colour replaces whatever was there.
    paint.rop = 0xF0;
    paint.color = p;
    draw::paintRegionOn(s_, clip_, Region(Rect{r.left + o_.x, r.top + o_.y, r.right + o_.x, r.bottom + o_.y}), paint);
  }
  void pixel(int x, int y, Pixel p) { fill(RECT{x, y, x + 1, y + 1}, p); }
  // Two-colour lines along the edges: top and left in one, bottom and right in the other.
  void edge(const RECT& r, Pixel topLeft, Pixel bottomRight) {
    // The first two lines stop one pixel short, so the top-right and bottom-left corners go to the
    // bottomRight colour. In a 10 by 10 rectangle the top line covers x 0 to 8 and the right line
    // takes x 9 over the full height.
    fill(RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    fill(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    fill(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  }
  // Two nested edges, 2 pixels thick in all; drawFrame relies on this when it starts its border
  // ring at 2.
  void raised(const RECT& r) {
    edge(r, colour(COLOR_3DLIGHT), colour(COLOR_3DDKSHADOW));
    edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, colour(COLOR_3DHILIGHT), colour(COLOR_3DSHADOW));
  }
  void sunken(const RECT& r) {
    edge(r, colour(COLOR_3DSHADOW), colour(COLOR_3DHILIGHT));
    edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, colour(COLOR_3DDKSHADOW), colour(COLOR_3DLIGHT));
  }
  // Lies wholly inside r. The sides overlap at the corners, which does not show because they share
  // one colour.
  void ring(const RECT& r, int width, Pixel p) {
    fill(RECT{r.left, r.top, r.right, r.top + width}, p);
    fill(RECT{r.left, r.bottom - width, r.right, r.bottom}, p);
    fill(RECT{r.left, r.top, r.left + width, r.bottom}, p);
    fill(RECT{r.right - width, r.top, r.right, r.bottom}, p);
  }
  // The face goes first, as the edges lie on top of it. Unlike in raised, the brightest line is
  // the outermost.
  void button(const RECT& r) {
    fill(r, colour(COLOR_3DFACE));
    edge(r, colour(COLOR_3DHILIGHT), colour(COLOR_3DDKSHADOW));
    edge(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, colour(COLOR_3DLIGHT), colour(COLOR_3DSHADOW));
  }

 private:
  draw::Surface& s_;
  Region clip_;
  POINT o_;
};

void drawGlyphClose(FramePainter& p, const RECT& r, Pixel c) {
  int cx = (r.left + r.right) / 2 - 4, cy = (r.top + r.bottom) / 2 - 4;
  // Two diagonals, 2 pixels thick, cross in the middle row: at i = 0 they start at cx and cx + 6,
  // at i = 3 both start at cx + 3, and at i = 6 they have changed sides.
  for (int i = 0; i < 7; ++i) {
    p.fill(RECT{cx + i, cy + i, cx + i + 2, cy + i + 1}, c);
    p.fill(RECT{cx + 6 - i, cy + i, cx + 8 - i, cy + i + 1}, c);
  }
}

void drawGlyphMaximize(FramePainter& p, const RECT& r, Pixel c, bool restore) {
  int cx = (r.left + r.right) / 2 - 5, cy = (r.top + r.bottom) / 2 - 5;
  if (restore) {
    RECT back{cx + 3, cy, cx + 10, cy + 6}, front{cx, cy + 3, cx + 7, cy + 9};
    p.ring(back, 1, c);
    p.fill(RECT{back.left, back.top, back.right, back.top + 2}, c);
    // The front window is filled before its outline is drawn, to hide the part of the back one it
    // overlaps (x 3 to 6, y 3 to 5 of the glyph).
    p.fill(front, colour(COLOR_3DFACE));
    p.ring(front, 1, c);
    p.fill(RECT{front.left, front.top, front.right, front.top + 2}, c);
  } else {
    RECT box{cx, cy, cx + 9, cy + 9};
    p.ring(box, 1, c);
    p.fill(RECT{box.left, box.top, box.right, box.top + 2}, c);
  }
}

void drawGlyphMinimize(FramePainter& p, const RECT& r, Pixel c) {
  int cx = (r.left + r.right) / 2 - 4, bottom = (r.top + r.bottom) / 2 + 3;
  p.fill(RECT{cx, bottom - 2, cx + 6, bottom}, c);
}

// A small generic window picture where the program's icon goes.
void drawIcon(FramePainter& p, const RECT& r) {
  // The outline is drawn last and covers the top row of the 3-pixel title strip, leaving two rows
  // of caption colour.
  RECT box{r.left + 1, r.top + 2, r.right - 1, r.bottom - 2};
  p.fill(box, colour(COLOR_WINDOW));
  p.fill(RECT{box.left, box.top, box.right, box.top + 3}, colour(COLOR_ACTIVECAPTION));
  p.ring(box, 1, colour(COLOR_WINDOWFRAME));
}

}  // namespace

namespace {

// Step i of n from a to b, both ends included: from 0 to 200 in 5 steps gives 0, 50, 100, 150,
// 200. With n of 1 or less it answers a, which also avoids dividing by zero.
int mix(int a, int b, int i, int n) { return n <= 1 ? a : a + (b - a) * i / (n - 1); }

// The three channels are mixed apart, since mixing whole pixels would let one channel carry into
// the next.
Pixel blend(Pixel a, Pixel b, int i, int n) {
  return static_cast<Pixel>(mix((a >> 16) & 0xFF, (b >> 16) & 0xFF, i, n) << 16 |
                            mix((a >> 8) & 0xFF, (b >> 8) & 0xFF, i, n) << 8 | mix(a & 0xFF, b & 0xFF, i, n));
}

}  // namespace

void drawFrame(Window& w, bool active) {
  HWND top = topLevelOf(w.handle);
  auto surf = windowSurface(top);
  if (!surf) return;
  RECT s = screenRect(w);
  auto t = window(top);
  // A child window has no buffer of its own here, so its place is its offset from the top-level
  // window: with the top at (100, 50) and the child at (110, 80), o is (10, 30).
  RECT ts = t ? screenRect(*t) : s;
  POINT o{s.left - ts.left, s.top - ts.top};
  int width = s.right - s.left, height = s.bottom - s.top;
  Region clip = visibleRegion(w, false);
  // w.client is in window coordinates and the clip in surface ones, hence the added o. Cutting the
  // client area out keeps frame painting off what the program has drawn there.
  clip = Region::combine(clip, Region(Rect{o.x + w.client.left, o.y + w.client.top, o.x + w.client.right, o.y + w.client.bottom}),
                         Region::Op::Diff);
  FramePainter p(*surf, clip, o);
  // The number of menu rows depends on the window's width, and the layout needs it to place what
  // lies below.
  FrameLayout f = frameLayout(w.style, w.exStyle, menuBarRows(w, width), width, height);
  RECT all{0, 0, width, height};
  // The first matching style wins. WS_CAPTION contains both WS_DLGFRAME and WS_BORDER, so a
  // captioned window without a thick frame takes the dialog border, not the single line.
  if (w.style & WS_THICKFRAME) {
    p.raised(all);
    // The raised edge has used 2 pixels of the border, so an outer width of 4 leaves a ring of 2
    // and a width of 2 leaves none.
    p.ring(RECT{2, 2, width - 2, height - 2}, f.outer - 2, colour(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
  } else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) {
    p.raised(all);
    p.ring(RECT{2, 2, width - 2, height - 2}, f.outer - 2, colour(COLOR_3DFACE));
  } else if (w.style & WS_BORDER) {
    p.ring(all, 1, colour(COLOR_WINDOWFRAME));
  }
  if (f.caption.bottom > f.caption.top) {
    Pixel from = colour(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    Pixel to = colour(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    int n = f.caption.right - f.caption.left;
    // One column per step: the first has the pure start colour and the last the pure end colour.
    for (int i = 0; i < n; ++i) {
      p.fill(RECT{f.caption.left + i, f.caption.top, f.caption.left + i + 1, f.caption.bottom}, blend(from, to, i, n));
    }
    p.fill(RECT{f.caption.left, f.caption.bottom, f.caption.right, f.caption.bottom + 1}, colour(COLOR_3DFACE));
    Pixel ink = colour(COLOR_BTNTEXT);
    if (f.icon.right > f.icon.left) {
      // The window's icon (WM_SETICON), its small one first, else a generic picture.
      auto icon = draw::iconFrom(w.smallIcon != 0 ? w.smallIcon : w.bigIcon);
      if (icon) {
        // drawIconOn wants a DC, so a temporary one is set up on the same surface with the same
        // clip; the icon's position has o added to be in surface coordinates.
        draw::DeviceContext dc;
        dc.surface = surf;
        dc.memoryDC = false;
        dc.deviceClip = clip;
        draw::drawIconOn(dc, *icon, o.x + f.icon.left, o.y + f.icon.top, f.icon.right - f.icon.left,
                         f.icon.bottom - f.icon.top, gdi::DI_NORMAL);
      } else {
        drawIcon(p, f.icon);
      }
    }
    if (f.close.right > f.close.left) {
      p.button(f.close);
      drawGlyphClose(p, f.close, ink);
    }
    // Maximize and minimize are drawn as a pair: when the layout gives them room, the one whose
    // style bit is missing is shown greyed, not left out.
    if (f.maximize.right > f.maximize.left) {
      p.button(f.maximize);
      drawGlyphMaximize(p, f.maximize, (w.style & WS_MAXIMIZEBOX) ? ink : colour(COLOR_GRAYTEXT), w.style & WS_MAXIMIZE);
      p.button(f.minimize);
      drawGlyphMinimize(p, f.minimize, (w.style & WS_MINIMIZEBOX) ? ink : colour(COLOR_GRAYTEXT));
    }
  }
  if (f.menuBar.bottom > f.menuBar.top) {
    p.fill(f.menuBar, colour(COLOR_MENU));
    p.fill(RECT{f.menuBar.left, f.menuBar.bottom, f.menuBar.right, f.menuBar.bottom + 1}, colour(COLOR_3DFACE));
  }
  // Texts: the caption between the icon and the buttons, the menu bar's items.
  HDC dc = 0;
  if (f.caption.bottom > f.caption.top && !w.text.empty()) {
    // One frame DC serves the caption and the menu bar. It is fetched by whichever text comes
    // first and ended once, after both.
    dc = frameDC(w.handle);
    // The text starts 3 pixels after the icon, or after the caption's left end without one, and
    // stops 2 pixels before the minimize button, else the close button, else the caption's end.
    int left = (f.icon.right > f.icon.left ? f.icon.right : f.caption.left) + 3;
    int right = (f.minimize.right > f.minimize.left ? f.minimize.left
                 : f.close.right > f.close.left     ? f.close.left
                                                    : f.caption.right) - 2;
    drawMenuText(dc, w.text, RECT{left, f.caption.top, right, f.caption.bottom},
                 GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT), true, false);
  }
  if (f.menuBar.bottom > f.menuBar.top) {
    if (auto m = menu(w.menu)) {
      if (!dc) dc = frameDC(w.handle);
      std::vector<RECT> items = layoutMenuBar(w, *m);
      // Rectangles and items are matched by index, so the loop stops at the shorter list.
      for (size_t i = 0; i < items.size() && i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP)) continue;
        RECT r = items[i];
        if (static_cast<int>(i) == w.menuBarOpen) {
          p.edge(r, colour(COLOR_3DSHADOW), colour(COLOR_3DHILIGHT));  // the open item looks pressed
          r.left += 1;
          r.top += 1;
        }
        r.left += 6;
        drawMenuText(dc, it.text, r, GetSysColor((it.state & MFS_DISABLED) ? COLOR_GRAYTEXT : COLOR_MENUTEXT), false,
                     (it.state & MFS_DISABLED) != 0);
      }
    }
  }
  endFrameDC(dc);
  // The edge lies just outside the client rectangle, in the part the clip still lets through; its
  // 2 or 1 pixels must match the space the layout left around the client area.
  if (f.clientEdge == 2) {
    p.sunken(RECT{w.client.left - 2, w.client.top - 2, w.client.right + 2, w.client.bottom + 2});
  } else if (f.clientEdge == 1) {
    p.edge(RECT{w.client.left - 1, w.client.top - 1, w.client.right + 1, w.client.bottom + 1}, colour(COLOR_3DSHADOW),
           colour(COLOR_3DHILIGHT));
  }
}

}  // namespace zrv::user::core

namespace zrv::user::core {

// False means only that the class has no background brush. A DC or brush that cannot be found
// still answers True, with nothing painted.
bool eraseBackground(Window& w, HDC hdc) {
  HBRUSH b = w.cls->background;
  if (!b) return false;
  auto d = draw::dcFrom(hdc);
  if (!d) return true;
  draw::Rect r{d->deviceOrigin.x, d->deviceOrigin.y, d->deviceOrigin.x + (w.client.right - w.client.left),
               d->deviceOrigin.y + (w.client.bottom - w.client.top)};
  // A class may give a system colour index plus 1 in place of a brush handle, which keeps index 0
  // apart from no brush. COLOR_WINDOW, index 5, arrives as 6 and is painted as colour(5).
  if (b > 0 && b <= COLOR_GRADIENTINACTIVECAPTION + 1) {
    draw::Paint paint;
    paint.rop = 0xF0;
    paint.color = colour(b - 1);
    draw::paintRect(*d, r, paint);
  } else if (auto brush = draw::brushFrom(b)) {
    draw::paintRect(*d, r, draw::brushPaint(*d, *brush, 0xF0));
  }
  return true;
}

namespace {

// Takes r in the DC's coordinates and adds the device origin, as paintRect works in device
// coordinates.
void fillOn(draw::DeviceContext& d, const RECT& r, draw::Pixel p) {
  draw::Paint paint;
  paint.rop = 0xF0;
  paint.color = p;
  draw::paintRect(d, draw::Rect{r.left + d.deviceOrigin.x, r.top + d.deviceOrigin.y, r.right + d.deviceOrigin.x,
                                r.bottom + d.deviceOrigin.y},
                  paint);
}

}  // namespace

void paintMenuPopup(HDC hdc, const PopupLayout& layout, const Menu& m) {
  auto d = draw::dcFrom(hdc);
  if (!d) return;
  for (size_t i = 0; i < layout.items.size() && i < m.items.size(); ++i) {
    const RECT& r = layout.items[i];
    const MenuItem& it = m.items[i];
    bool selected = (it.state & MFS_HILITE) && !(it.type & MFT_SEPARATOR);
    // The item's background is always filled first, so old highlighting vanishes. An owner-drawn
    // item gets the plain menu colour even when selected, and nothing more here.
    fillOn(*d, r, colour(selected && !(it.type & MFT_OWNERDRAW) ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (it.type & MFT_OWNERDRAW) continue;
    if (it.type & MFT_SEPARATOR) {
      int mid = (r.top + r.bottom) / 2 - 1;
      fillOn(*d, RECT{r.left + 1, mid, r.right - 1, mid + 1}, colour(COLOR_3DSHADOW));
      fillOn(*d, RECT{r.left + 1, mid + 1, r.right - 1, mid + 2}, colour(COLOR_3DHILIGHT));
      continue;
    }
    bool disabled = (it.state & MFS_DISABLED) != 0;
    // Disabled goes before selected: a disabled item under the highlight keeps its grey text.
    draw::Pixel ink = colour(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    int cy = (r.top + r.bottom) / 2;
    // An item can have a bitmap for the unchecked state too. A checked item without a usable
    // bitmap falls through to the drawn check mark.
    HBITMAP mark = (it.state & MFS_CHECKED) ? it.checked : it.unchecked;
    gdi::BITMAP bm{};
    if (mark && gdi::GetObjectA(mark, sizeof bm, &bm)) {
      // The item's own check-mark bitmap (SetMenuItemBitmaps), centred in the left column.
      gdi::HDC src = gdi::CreateCompatibleDC(hdc);
      gdi::HGDIOBJ old = gdi::SelectObject(src, mark);
      // A bitmap larger than the column or the item is cropped to its top-left part, not scaled.
      int w = std::min(static_cast<int>(bm.bmWidth), layout.checkColumn);
      int h = std::min(static_cast<int>(bm.bmHeight), static_cast<int>(r.bottom - r.top));
      gdi::BitBlt(hdc, r.left + (layout.checkColumn - w) / 2, cy - h / 2, w, h, src, 0, 0, gdi::SRCCOPY);
      // The bitmap is taken out of the DC before the DC is deleted; it belongs to the item and is
      // needed again at the next paint.
      gdi::SelectObject(src, old);
      gdi::DeleteDC(src);
    } else if (it.state & MFS_CHECKED) {
      // A check mark in the left column.
      int x = r.left + (layout.checkColumn - 7) / 2;
      for (int k = 0; k < 7; ++k) {
        // Columns are 3 pixels tall. Their tops run cy - 1, cy, cy + 1 down the short stroke, then
        // cy + 1, cy, cy - 1, cy - 2 up the long one.
        int top = k < 3 ? cy - 1 + k : cy + 1 - (k - 3);
        fillOn(*d, RECT{x + k, top, x + k + 1, top + 3}, ink);
      }
    }
    if (it.subMenu) {
      // The arrow of a submenu at the right.
      int x = r.right - layout.checkColumn / 2 - 2;
      // Four columns of 7, 5, 3 and 1 pixels, centred on cy, make a triangle pointing right.
      for (int k = 0; k < 4; ++k) fillOn(*d, RECT{x + k, cy - 3 + k, x + k + 1, cy + 4 - k}, ink);
    }
    // A tab parts the label from the shortcut. Without one, tab is npos and substr(0, tab) yields
    // the whole text.
    size_t tab = it.text.find('\t');
    uint32_t inkRef = draw::colorFromPixel(ink);
    std::string_view text = it.text;
    drawMenuText(hdc, text.substr(0, tab), RECT{r.left + layout.checkColumn, r.top, r.right, r.bottom}, inkRef,
                 (it.state & MFS_DEFAULT) != 0, disabled);
    if (tab != std::string::npos) {
      // The shortcut column is the layout's, not the item's, so shortcuts line up down the menu.
      drawMenuText(hdc, text.substr(tab + 1), RECT{r.left + layout.shortcutColumn, r.top, r.right, r.bottom}, inkRef,
                   false, disabled);
    }
  }
}

}  // namespace zrv::user::core

