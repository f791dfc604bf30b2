// Pixels of windows: a frame buffer per top-level window that its children draw into, device
// contexts of windows and of the screen, the frames, captions, menu bars and popup menus the
// layer draws, and the composed virtual screen.
#include <algorithm>
#include <map>

#include "platform/ThreadExit.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Paint.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Region.h"
#include "platform/draw/Surface.h"
#include "platform/window/Backend.h"
#include "platform/window/Layered.h"
#include "platform/window/MenuLayout.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
namespace {

using draw::Pixel;
using draw::Rect;
using draw::Region;
using draw::Surface;

// What an open DC of a window draws on: the window, its client area or whole rectangle, and for a
// paint's DC the update area (client coordinates) it is kept to.
struct DcPlace {
  HWND window = 0;
  bool client = true;
  bool painting = false;
  RECT paint{};
};

struct PixelStore {
  std::map<HWND, std::shared_ptr<Surface>> windows;
  std::shared_ptr<Surface> screen;
  RECT screenBounds;
  bool screenComposed = false;
  std::vector<RECT> screenDirty;
  std::map<HDC, DcPlace> dcs;
};
thread_local ThreadTable<PixelStore> tPixels;

Rect shifted(const RECT& r, POINT o) { return Rect{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y}; }
bool noArea(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

Pixel sysPixel(int index) { return draw::pixelFromColor(GetSysColor(index)); }

draw::Paint solid(Pixel p) {
  draw::Paint paint;
  paint.rop = 0xF0;
  paint.color = p;
  return paint;
}

POINT originInTop(const Window& w) {
  HWND top = topLevelOf(w.handle);
  auto t = window(top);
  RECT s = screenRect(w);
  RECT ts = t ? screenRect(*t) : s;
  return POINT{s.left - ts.left, s.top - ts.top};
}

Region shapeRegion(const Window& w, POINT o) {
  Region::Builder b;
  for (const RECT& r : w.shape) b.addRect(shifted(r, o));
  return b.finish();
}

Region withoutVisible(Region reg, const std::vector<HWND>& windows, const std::function<POINT(const Window&)>& origin) {
  for (HWND h : windows) {
    auto s = window(h);
    if (!s || !(s->style & WS_VISIBLE)) continue;
    POINT so = origin(*s);
    Region r(Rect{so.x, so.y, so.x + (s->rect.right - s->rect.left), so.y + (s->rect.bottom - s->rect.top)});
    if (!s->shape.empty()) r = Region::combine(r, shapeRegion(*s, so), Region::Op::And);
    reg = Region::combine(reg, r, Region::Op::Diff);
  }
  return reg;
}

}  // namespace

std::shared_ptr<Surface> windowSurface(HWND top) {
  auto w = window(top);
  if (!w) return nullptr;
  int width = std::max(1, static_cast<int>(w->rect.right - w->rect.left));
  int height = std::max(1, static_cast<int>(w->rect.bottom - w->rect.top));
  auto& s = tPixels.windows[top];
  if (!s || s->width() != width || s->height() != height) {
    auto n = Surface::create(width, height);
    if (n && s) {
      int cw = std::min(width, s->width()), ch = std::min(height, s->height());
      for (int y = 0; y < ch; ++y) std::copy(s->row(y), s->row(y) + cw, n->row(y));
    }
    s = n;
  }
  return s;
}

void forgetPixels(HWND top) {
  tPixels.windows.erase(top);
  forgetLayered(top);
}

void resetPixels() {
  for (auto& [dc, place] : tPixels.dcs) gdi::DeleteDC(dc);
  tPixels = PixelStore{};
  resetLayered();
}

// The part of the top-level frame buffer a window may draw on: its rectangle (or client area),
// inside its ancestors' client areas and shapes, less siblings above it where it clips them and
// its children where it clips those.
Region visibleRegion(const Window& w, bool clientOnly) {
  POINT o = originInTop(w);
  RECT r = clientOnly ? w.client : RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  Region reg(shifted(r, o));
  if (!w.shape.empty()) reg = Region::combine(reg, shapeRegion(w, o), Region::Op::And);
  auto origin = [](const Window& x) { return originInTop(x); };
  std::shared_ptr<Window> keep;
  const Window* cur = &w;
  while (cur->parent && cur->parent != desktop()) {
    auto p = window(cur->parent);
    if (!p) break;
    POINT po = originInTop(*p);
    reg = reg.intersect(shifted(p->client, po));
    if (!p->shape.empty()) reg = Region::combine(reg, shapeRegion(*p, po), Region::Op::And);
    if (cur->style & WS_CLIPSIBLINGS) {
      const std::vector<HWND> siblings = childrenOf(*p);
      auto it = std::find(siblings.begin(), siblings.end(), cur->handle);
      reg = withoutVisible(reg, std::vector<HWND>(siblings.begin(), it), origin);
    }
    keep = p;
    cur = keep.get();
  }
  if (w.style & WS_CLIPCHILDREN) reg = withoutVisible(reg, childrenOf(w), origin);
  return reg;
}

namespace {

// Points the DC at where its window lies now: the frame buffer of its top-level window, its origin
// and what it may touch there. False when the window or its frame buffer is gone.
bool placeDC(draw::DeviceContext& d, const DcPlace& place) {
  auto w = window(place.window);
  if (!w) return false;
  auto surf = windowSurface(topLevelOf(place.window));
  if (!surf) return false;
  POINT o = originInTop(*w);
  d.surface = surf;
  d.deviceOrigin = place.client ? gdi::POINT{o.x + w->client.left, o.y + w->client.top} : gdi::POINT{o.x, o.y};
  Region clip = visibleRegion(*w, place.client);
  if (place.painting) clip = clip.intersect(shifted(place.paint, POINT{o.x + w->client.left, o.y + w->client.top}));
  d.deviceClip = clip;
  return true;
}

HDC windowDC(HWND h, bool client, const RECT* paint) {
  auto w = window(h);
  if (!w) return 0;
  auto surf = windowSurface(topLevelOf(h));
  if (!surf) return 0;
  gdi::HDC dc = draw::createSurfaceDC(surf);
  auto d = draw::dcFrom(dc);
  if (!d) return 0;
  DcPlace place{h, client, paint != nullptr, paint ? *paint : RECT{}};
  placeDC(*d, place);
  tPixels.dcs[dc] = place;
  return dc;
}

}  // namespace

void windowDCsMoved(HWND top) {
  for (auto& [dc, place] : tPixels.dcs) {
    if (place.window == desktop() || topLevelOf(place.window) != top) continue;
    // A DC kept across a move or resize (a window's own DC, or the paint's DC of a window that
    // places itself while it paints) draws where the window is now, not where it was.
    if (auto d = draw::dcFrom(dc)) placeDC(*d, place);
  }
}

HDC frameDC(HWND h) {
  HDC dc = windowDC(h, false, nullptr);
  tPixels.dcs.erase(dc);
  return dc;
}

void endFrameDC(HDC dc) {
  if (dc) gdi::DeleteDC(dc);
}

namespace {

void markScreen(const RECT& r) {
  if (!noArea(r)) tPixels.screenDirty.push_back(r);
}

}  // namespace

// Composes the parts of the screen that changed: desktop colour, then the visible top-level
// windows from the bottom up, each inside its shape.
void composeScreen() {
  PixelStore& p = tPixels;
  RECT v{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  v.right = v.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  v.bottom = v.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (!p.screen || p.screen->width() != v.right - v.left || p.screen->height() != v.bottom - v.top ||
      p.screenBounds.left != v.left || p.screenBounds.top != v.top) {
    p.screen = Surface::create(v.right - v.left, v.bottom - v.top);
    p.screenBounds = v;
    p.screenDirty.assign(1, v);
  }
  if (!p.screen || p.screenDirty.empty()) return;
  Region::Builder dirtyB;
  for (const RECT& r : p.screenDirty) dirtyB.addRect(Rect{r.left - v.left, r.top - v.top, r.right - v.left, r.bottom - v.top});
  Region dirty = dirtyB.finish();
  p.screenDirty.clear();
  draw::paintRegionOn(*p.screen, dirty, dirty, solid(sysPixel(COLOR_DESKTOP)));
  auto d = window(desktop());
  std::vector<HWND> tops = childrenOf(*d);
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    auto w = window(*it);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    auto s = p.windows.find(*it);
    if (s == p.windows.end() || !s->second) continue;
    RECT r = screenRect(*w);
    POINT o{r.left - v.left, r.top - v.top};
    Region clip = dirty.intersect(Rect{o.x, o.y, o.x + s->second->width(), o.y + s->second->height()});
    if (!w->shape.empty()) clip = Region::combine(clip, shapeRegion(*w, o), Region::Op::And);
    if (clip.empty()) continue;
    // Layered windows blend with what lies below; the others cover it.
    if (composeLayered(*it, *p.screen, clip, o, *s->second)) continue;
    draw::Paint copy;
    copy.rop = 0xCC;  // SRCCOPY
    draw::blitBlock(*p.screen, clip, o.x, o.y, *s->second, 0, 0, s->second->width(), s->second->height(), copy);
  }
}

void screenChanged(const RECT& r) { markScreen(r); }

std::shared_ptr<Surface> screenSurface() {
  composeScreen();
  return tPixels.screen;
}

bool copyWindowPixels(HWND h, void* pixels, int pitch, int width, int height, bool xrgb) {
  auto it = tPixels.windows.find(h);
  std::shared_ptr<Surface> from = layeredBitmap(h);
  if (!from && it != tPixels.windows.end()) from = it->second;
  if (!from || !xrgb) return false;
  const Surface& s = *from;
  int w = std::min(width, s.width()), hh = std::min(height, s.height());
  for (int y = 0; y < hh; ++y) {
    Pixel* out = reinterpret_cast<Pixel*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    std::transform(s.row(y), s.row(y) + w, out, [](Pixel p) { return p & 0xFFFFFFu; });
  }
  return true;
}

}  // namespace core

using namespace core;

int SetWindowRgn(HWND hwnd, gdi::HRGN region, BOOL) {
  if (!window(hwnd)) return 0;
  std::vector<RECT> rects;
  if (region) {
    auto r = draw::regionFrom(region);
    if (!r) return 0;
    for (const Rect& x : r->region.rects()) rects.push_back(RECT{x.left, x.top, x.right, x.bottom});
    // An empty region leaves nothing of the window (no rectangle would mean no shape at all).
    if (rects.empty()) rects.push_back(RECT{0, 0, 0, 0});
    gdi::DeleteObject(region);
  }
  setWindowShape(hwnd, rects);
  return 1;
}

int GetWindowRgn(HWND hwnd, gdi::HRGN dest) {
  auto w = window(hwnd);
  auto r = draw::regionFrom(dest);
  if (!w || !r || w->shape.empty()) return gdi::ERROR;
  Region::Builder b;
  for (const RECT& x : w->shape) b.addRect(Rect{x.left, x.top, x.right, x.bottom});
  r->region = b.finish();
  if (r->region.empty()) return gdi::NULLREGION;
  return r->region.isRect() ? gdi::SIMPLEREGION : gdi::COMPLEXREGION;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd || hwnd == desktop()) {
    auto s = screenSurface();
    if (!s) return 0;
    gdi::HDC dc = draw::createSurfaceDC(s);
    if (auto d = draw::dcFrom(dc)) {
      d->deviceOrigin = gdi::POINT{-tPixels.screenBounds.left, -tPixels.screenBounds.top};
    }
    tPixels.dcs[dc] = DcPlace{desktop(), false, false, RECT{}};
    return dc;
  }
  return windowDC(hwnd, true, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd || hwnd == desktop()) return GetDC(0);
  return windowDC(hwnd, false, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
  auto it = tPixels.dcs.find(dc);
  if (it == tPixels.dcs.end()) return 0;
  HWND h = it->second.window;
  tPixels.dcs.erase(it);
  gdi::DeleteDC(dc);
  if (h != desktop()) {
    HWND top = topLevelOf(h);
    if (auto t = window(top); t && reallyVisible(*t)) {
      markScreen(screenRect(*t));
      backend().windowPainted(top);
    }
  }
  return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  auto w = window(hwnd);
  if (!w || !ps) return 0;
  RECT inv = w->invalid;
  bool erase = w->erase;
  w->invalid = RECT{};
  w->erase = false;
  *ps = PAINTSTRUCT{};
  caretPaintBegins(hwnd);
  HDC dc = windowDC(hwnd, true, &inv);
  ps->hdc = dc;
  ps->rcPaint = noArea(inv) ? RECT{} : inv;
  ps->fErase = 1;
  if (erase && dc) ps->fErase = send(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0) ? 0 : 1;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return 0;
  ReleaseDC(hwnd, ps->hdc);
  caretPaintEnds(hwnd);
  return 1;
}

}  // namespace zrv::user

namespace zrv::user {

bool captureWindow(HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height) {
  HWND top = core::topLevelOf(hwnd);
  auto s = top ? core::layeredBitmap(top) : nullptr;
  if (!s && top) s = core::windowSurface(top);
  if (!s) return false;
  width = s->width();
  height = s->height();
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::transform(s->row(y), s->row(y) + width, pixels.begin() + static_cast<ptrdiff_t>(y) * width,
                   [](uint32_t p) { return p & 0xFFFFFFu; });
  return true;
}

bool captureScreen(std::vector<uint32_t>& pixels, int& width, int& height) {
  auto s = core::screenSurface();
  if (!s) return false;
  width = s->width();
  height = s->height();
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) std::copy(s->row(y), s->row(y) + width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  return true;
}

bool saveWindowPng(HWND hwnd, const std::string& path) {
  HWND top = core::topLevelOf(hwnd);
  auto s = top ? core::windowSurface(top) : nullptr;
  return s && draw::writePng(*s, path);
}

bool saveScreenPng(const std::string& path) {
  auto s = core::screenSurface();
  return s && draw::writePng(*s, path);
}

}  // namespace zrv::user
