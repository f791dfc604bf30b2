// Layered windows: their settings, composition onto the screen, hit testing and what a back end
// shows of them.
#include "platform/window/Layered.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/AppInfo.h"
#include "platform/draw/DrawObjects.h"
#include "platform/window/Backend.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
namespace {

using draw::Pixel;

// Holds what each layered window was given and uses it to draw the window, test hits on it and
// describe it to a back end. The two setters fill one LayeredState per window, whose mode decides
// which half of the fields counts, and then report the changed screen area. composeLayered,
// layeredHit and layeredLook read that state later, taking pixels from the stored bitmap or from
// the window's own frame. For bitmaps all three ask bitmapShows, so drawing and hit testing agree.
// The states are per thread, and the setters accept only windows of the calling thread.
struct LayeredState {
  enum class Mode { None, Attributes, Bitmap } mode = Mode::None;
  // SetLayeredWindowAttributes
  Pixel key = 0;  // 0x00RRGGBB
  uint8_t alpha = 255;
  DWORD flags = 0;
  // UpdateLayeredWindow: the window's pixels (premultiplied, alpha in the top byte).
  std::shared_ptr<draw::Surface> bitmap;
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
  DWORD ulwFlags = 0;
  Pixel ulwKey = 0;
};

thread_local std::map<HWND, LayeredState> tLayered;

// An entry whose mode is still None counts as not layered, so callers need only the null test. The
// pointer is into tLayered and ends with forgetLayered or resetLayered.
const LayeredState* stateOf(HWND h) {
  auto it = tLayered.find(h);
  return it == tLayered.end() || it->second.mode == LayeredState::Mode::None ? nullptr : &it->second;
}

// Adding 127 before dividing rounds to the nearest value: mix(200, 100, 128) is (25600 + 12700 +
// 127) / 255 = 150.
uint32_t mix(uint32_t s, uint32_t d, uint32_t a) { return (s * a + d * (255 - a) + 127) / 255; }
uint32_t scale(uint32_t v, uint32_t a) { return (v * a + 127) / 255; }

Pixel blendConstant(Pixel src, Pixel dst, uint32_t a) {
  return mix((src >> 16) & 0xFF, (dst >> 16) & 0xFF, a) << 16 | mix((src >> 8) & 0xFF, (dst >> 8) & 0xFF, a) << 8 |
         mix(src & 0xFF, dst & 0xFF, a);
}

Pixel blendPremultiplied(Pixel src, Pixel dst, uint32_t constant) {
  // The constant scales the pixel's alpha as well as its colours, so the result remains
  // premultiplied. For a colour of 64 with alpha 128 over 255 at constant 255: 64 + (255 * 127 +
  // 127) / 255 = 191.
  const uint32_t a = scale(src >> 24, constant);
  auto ch = [&](int shift) {
    const uint32_t s = scale((src >> shift) & 0xFF, constant);
    // The cap matters when a colour is larger than its alpha, as in a bitmap that is not really
    // premultiplied; without it the sum would spill into the next channel.
    return std::min<uint32_t>(255, s + ((((dst >> shift) & 0xFF) * (255 - a) + 127) / 255));
  };
  return ch(16) << 16 | ch(8) << 8 | ch(0);
}

// Whether the pixel of a bitmap-mode window shows at all.
bool bitmapShows(const LayeredState& st, Pixel p) {
  // The key is tested before ULW_OPAQUE, so key-coloured pixels stay hidden in an opaque window
  // too. The mask leaves the pixel's alpha out of the comparison.
  if ((st.ulwFlags & ULW_COLORKEY) && (p & 0xFFFFFF) == st.ulwKey) return false;
  if (st.ulwFlags & ULW_OPAQUE) return true;
  if ((st.ulwFlags & ULW_ALPHA) && st.blend.AlphaFormat == AC_SRC_ALPHA && (p >> 24) == 0) return false;
  if ((st.ulwFlags & ULW_ALPHA) && st.blend.SourceConstantAlpha == 0) return false;
  return true;
}

// Also fills w for the caller. The thread test matters because tLayered is thread_local: another
// thread would find no state for the window, or store one that the owner never sees.
bool usable(HWND hwnd, std::shared_ptr<Window>& w) {
  w = window(hwnd);
  return w && (w->exStyle & WS_EX_LAYERED) && w->parent == desktop() && w->threadId == app::threadId();
}

void showChange(const Window& w) {
  // A hidden window changes nothing on the screen; its stored state is used once it is shown.
  if (!reallyVisible(w)) return;
  screenChanged(screenRect(w));
  backend().windowPainted(w.handle);
}

}  // namespace

bool composeLayered(HWND h, draw::Surface& screen, const draw::Region& clip, POINT origin,
                    const draw::Surface& framePixels) {
  const LayeredState* st = stateOf(h);
  if (!st) return false;
  const bool fromBitmap = st->mode == LayeredState::Mode::Bitmap;
  const draw::Surface& src = fromBitmap && st->bitmap ? *st->bitmap : framePixels;
  for (const draw::Rect& r : clip.rects()) {
    // Rows and columns are limited to the screen here and to the source below, so the clip, the
    // window and the bitmap may differ in size or lie partly off screen.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, screen.height()); ++y) {
      const int sy = y - origin.y;
      if (sy < 0 || sy >= src.height()) continue;
      Pixel* out = screen.row(y);
      const Pixel* in = src.row(sy);
      for (int x = std::max(r.left, 0); x < std::min(r.right, screen.width()); ++x) {
        const int sx = x - origin.x;
        if (sx < 0 || sx >= src.width()) continue;
        const Pixel p = in[sx];
        if (!fromBitmap) {
          if ((st->flags & LWA_COLORKEY) && (p & 0xFFFFFF) == st->key) continue;
          // Blending reads what the screen already holds, so everything below the window must be
          // drawn first, and drawing the same area twice would blend it twice.
          out[x] = (st->flags & LWA_ALPHA) ? blendConstant(p, out[x], st->alpha) : (p & 0xFFFFFF);
          continue;
        }
        if (!bitmapShows(*st, p)) continue;
        if ((st->ulwFlags & ULW_OPAQUE) || !(st->ulwFlags & ULW_ALPHA)) {
          out[x] = p & 0xFFFFFF;
        } else if (st->blend.AlphaFormat == AC_SRC_ALPHA) {
          out[x] = blendPremultiplied(p, out[x], st->blend.SourceConstantAlpha);
        } else {
          out[x] = blendConstant(p, out[x], st->blend.SourceConstantAlpha);
        }
      }
    }
  }
  return true;
}

bool layeredHit(HWND h, POINT pt) {
  const LayeredState* st = stateOf(h);
  if (!st) return true;
  auto w = window(h);
  if (!w) return false;
  RECT s = screenRect(*w);
  const int x = pt.x - s.left, y = pt.y - s.top;
  if (st->mode == LayeredState::Mode::Bitmap) {
    // The bitmap may be smaller than the window rectangle; points beyond it show nothing and are
    // not hit.
    if (!st->bitmap || !st->bitmap->contains(x, y)) return false;
    return bitmapShows(*st, st->bitmap->pixel(x, y));
  }
  if (!(st->flags & LWA_COLORKEY)) return true;
  auto frame = windowSurface(h);
  // Without a frame, or outside it, no pixel can be compared with the key, and the point counts as
  // hit.
  return !frame || !frame->contains(x, y) || (frame->pixel(x, y) & 0xFFFFFF) != st->key;
}

LayeredLook layeredLook(HWND h) {
  LayeredLook look;
  const LayeredState* st = stateOf(h);
  if (!st) return look;
  look.layered = true;
  const bool fromBitmap = st->mode == LayeredState::Mode::Bitmap;
  if (!fromBitmap && (st->flags & LWA_ALPHA)) look.opacity = st->alpha;
  if (fromBitmap && (st->ulwFlags & ULW_ALPHA) && !(st->ulwFlags & ULW_OPAQUE)) look.opacity = st->blend.SourceConstantAlpha;
  // A shaped window with no shown pixel also has an empty visible list, so shaped is what
  // separates it from one that shows everywhere.
  look.shaped = fromBitmap ? (st->ulwFlags & (ULW_COLORKEY | ULW_ALPHA)) != 0 && !(st->ulwFlags & ULW_OPAQUE)
                           : (st->flags & LWA_COLORKEY) != 0;
  if (!look.shaped) return look;
  auto surface = fromBitmap ? st->bitmap : windowSurface(h);
  if (!surface) return look;
  // Runs of shown pixels row by row; a run the row above had too grows that rectangle.
  std::vector<RECT> open;
  // Example: rows 0 and 1 show columns 2 to 4 and row 2 shows 2 to 5. Row 1 grows the first
  // rectangle to {2, 0, 5, 2}; row 2 has another right edge, so that one is finished and {2, 2, 6,
  // 3} begins.
  for (int y = 0; y < surface->height(); ++y) {
    std::vector<RECT> runs;
    const Pixel* row = surface->row(y);
    for (int x = 0; x < surface->width();) {
      auto shows = [&](Pixel p) {
        return fromBitmap ? bitmapShows(*st, p) : (p & 0xFFFFFF) != st->key;
      };
      while (x < surface->width() && !shows(row[x])) ++x;
      const int start = x;
      while (x < surface->width() && shows(row[x])) ++x;
      // Equal ends mean that the row ended in hidden pixels, with no run to keep.
      if (x > start) runs.push_back(RECT{start, y, x, y + 1});
    }
    std::vector<RECT> next;
    for (RECT r : runs) {
      auto same = std::find_if(open.begin(), open.end(), [&](const RECT& o) { return o.left == r.left && o.right == r.right; });
      if (same != open.end()) {
        r.top = same->top;
        open.erase(same);
      }
      next.push_back(r);
    }
    // Matched rectangles were removed from open, so those left ended on the row above and are
    // final.
    look.visible.insert(look.visible.end(), open.begin(), open.end());
    open = std::move(next);
  }
  look.visible.insert(look.visible.end(), open.begin(), open.end());
  return look;
}

// The caller shares ownership, and UpdateLayeredWindow puts new pixels in a new surface, so a
// bitmap held here keeps its contents.
std::shared_ptr<draw::Surface> layeredBitmap(HWND h) {
  const LayeredState* st = stateOf(h);
  return st && st->mode == LayeredState::Mode::Bitmap ? st->bitmap : nullptr;
}

void forgetLayered(HWND h) { tLayered.erase(h); }

void resetLayered() { tLayered.clear(); }

}  // namespace core

using namespace core;

BOOL SetLayeredWindowAttributes(HWND hwnd, gdi::COLORREF key, uint8_t alpha, DWORD flags) {
  std::shared_ptr<Window> w;
  if (!usable(hwnd, w) || (flags & ~(LWA_COLORKEY | LWA_ALPHA))) return 0;
  LayeredState& st = tLayered[hwnd];
  // Starts from defaults, which also drops a bitmap from UpdateLayeredWindow; the window then
  // shows its own painting.
  st = LayeredState{};
  st.mode = LayeredState::Mode::Attributes;
  // Stored in pixel order for direct comparison: the colour 0x000000FF, red, becomes 0x00FF0000.
  st.key = draw::pixelFromColor(key & 0xFFFFFF) & 0xFFFFFF;
  st.alpha = alpha;
  st.flags = flags;
  showChange(*w);
  return 1;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, gdi::COLORREF* key, uint8_t* alpha, DWORD* flags) {
  std::shared_ptr<Window> w;
  if (!usable(hwnd, w)) return 0;
  const LayeredState* st = stateOf(hwnd);
  // A window in bitmap mode has no attributes to report, so the call fails.
  if (!st || st->mode != LayeredState::Mode::Attributes) return 0;
  if (key) *key = draw::colorFromPixel(st->key);
  if (alpha) *alpha = st->alpha;
  if (flags) *flags = st->flags;
  return 1;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* dest, const SIZE* size, HDC source, const POINT* sourcePoint,
                         gdi::COLORREF key, const BLENDFUNCTION* blend, DWORD flags) {
  std::shared_ptr<Window> w;
  if (!usable(hwnd, w) || (flags & ~(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE))) return 0;
  // After SetLayeredWindowAttributes this call fails until forgetLayered has dropped the state.
  if (const LayeredState* st = stateOf(hwnd); st && st->mode == LayeredState::Mode::Attributes) return 0;
  if ((flags & ULW_ALPHA) && !blend) return 0;
  if (size && (size->cx <= 0 || size->cy <= 0)) return 0;
  RECT old = screenRect(*w);
  // Without dest or size the current position or size is kept.
  const int x = dest ? dest->x : old.left, y = dest ? dest->y : old.top;
  const int cx = size ? size->cx : old.right - old.left, cy = size ? size->cy : old.bottom - old.top;
  std::shared_ptr<draw::Surface> bitmap;
  if (source) {
    auto dc = draw::dcFrom(source);
    if (!dc || !dc->surface) return 0;
    bitmap = draw::Surface::create(std::max(1, cx), std::max(1, cy));
    if (!bitmap) return 0;
    // The source point is in the DC's logical coordinates, while the surface is read by device
    // pixel.
    const gdi::POINT at = dc->toDevice(gdi::POINT{sourcePoint ? sourcePoint->x : 0, sourcePoint ? sourcePoint->y : 0});
    const draw::Surface& s = *dc->surface;
    for (int r = 0; r < cy; ++r)
      for (int c = 0; c < cx; ++c) bitmap->setPixel(c, r, s.pixel(at.x + c, at.y + r));  // outside: 0, nothing shows
  } else if (const LayeredState* st = stateOf(hwnd); !st || !st->bitmap) {
    return 0;  // nothing to show yet
  }
  // All checks are done by now, so a refused call has left the old state as it was. The state is
  // stored before the move, so drawing that the move causes already uses the new bitmap.
  LayeredState& st = tLayered[hwnd];
  st.mode = LayeredState::Mode::Bitmap;
  if (bitmap) st.bitmap = bitmap;
  if (blend) st.blend = *blend;
  st.ulwFlags = flags;
  st.ulwKey = draw::pixelFromColor(key & 0xFFFFFF) & 0xFFFFFF;
  if (x != old.left || y != old.top || cx != old.right - old.left || cy != old.bottom - old.top) {
    SetWindowPos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Moving can run the window's own code, which may destroy it.
    if (!window(hwnd)) return 0;
  }
  // The old rectangle is reported as well, so that what lay under the window is drawn again where
  // it moved away.
  screenChanged(old);
  showChange(*w);
  return 1;
}

}  // namespace zrv::user
