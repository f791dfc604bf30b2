// Invalidation and painting of windows.
#include <algorithm>

#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
namespace {

// Tracks what has to be repainted in a window as one update rectangle with an erase flag, plus a
// separate flag for the frame. InvalidateRect and RedrawWindow add to that state through
// invalidateTree, which walks down the child windows and converts the rectangle at each level.
// ValidateRect takes area away again and GetUpdateRect reports what is left. UpdateWindow and
// RedrawWindow hand over to paintNow when the painting should not wait.
bool emptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void invalidateTree(HWND h, const RECT* rect, bool erase, bool children, bool frame) {
  auto w = window(h);
  if (!w) return;
  if (frame) w->frameDirty = true;
  invalidateWindow(*w, rect, erase);
  if (!children) return;
  for (HWND c : childrenOf(*w)) {
    auto cw = window(c);
    if (!cw) continue;
    if (rect) {
      // The part of rect (parent client coordinates) that falls on the child, in its coordinates.
      RECT r{rect->left - cw->rect.left - cw->client.left, rect->top - cw->rect.top - cw->client.top,
             rect->right - cw->rect.left - cw->client.left, rect->bottom - cw->rect.top - cw->client.top};
      RECT all{0, 0, cw->client.right - cw->client.left, cw->client.bottom - cw->client.top};
      // Clipping to the child's client area: with the child at x 10 and its client area 2 further
      // in, a parent span of 5 to 50 becomes -7 to 38 and is cut to 0 to 38.
      r = RECT{std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right),
               std::min(r.bottom, all.bottom)};
      // A child the rectangle misses is skipped with its whole subtree, and its frame is not
      // marked either.
      if (!emptyRect(r)) invalidateTree(c, &r, erase, true, frame);
    } else {
      invalidateTree(c, nullptr, erase, true, frame);
    }
  }
}

}  // namespace
}  // namespace core

using namespace core;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    auto d = window(GetDesktopWindow());
    for (HWND t : childrenOf(*d)) invalidateTree(t, nullptr, erase != 0, true, true);
    return 1;
  }
  auto w = window(hwnd);
  if (!w) return 0;
  // Children are repainted with the parent unless the parent keeps off them.
  invalidateTree(hwnd, rect, erase != 0, !(w->style & WS_CLIPCHILDREN), false);
  return 1;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = window(hwnd);
  if (!w) return 0;
  if (!rect) {
    w->invalid = RECT{};
    w->erase = false;
    return 1;
  }
  RECT& inv = w->invalid;
  // The update area is kept as one rectangle: a validated band across it shrinks it.
  if (rect->left <= inv.left && rect->right >= inv.right) {
    // With an update area of 0,0 to 100,80, validating 0,0 to 100,30 moves the top to 30. A
    // rectangle that would leave a hole or a notch changes nothing, since one rectangle cannot
    // express the rest.
    if (rect->top <= inv.top && rect->bottom > inv.top) inv.top = std::min(rect->bottom, inv.bottom);
    if (rect->bottom >= inv.bottom && rect->top < inv.bottom) inv.bottom = std::max(rect->top, inv.top);
  }
  if (rect->top <= inv.top && rect->bottom >= inv.bottom) {
    if (rect->left <= inv.left && rect->right > inv.left) inv.left = std::min(rect->right, inv.right);
    if (rect->right >= inv.right && rect->left < inv.right) inv.right = std::max(rect->left, inv.left);
  }
  if (emptyRect(inv)) {
    inv = RECT{};
    w->erase = false;
  }
  return 1;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  auto w = window(hwnd);
  if (!w) return 0;
  // The area stays pending: asking for it does not validate it.
  if (rect) *rect = emptyRect(w->invalid) ? RECT{} : w->invalid;
  return emptyRect(w->invalid) ? 0 : 1;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!window(hwnd)) return 0;
  paintNow(hwnd, false);
  return 1;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, int32_t, UINT flags) {
  HWND h = hwnd ? hwnd : GetDesktopWindow();
  auto w = window(h);
  if (!w) return 0;
  // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither flag the window's clipping style
  // decides.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (flags & RDW_INVALIDATE) {
    if (h == GetDesktopWindow()) {
      for (HWND t : childrenOf(*w)) invalidateTree(t, nullptr, (flags & RDW_ERASE) != 0, true, (flags & RDW_FRAME) != 0);
    } else {
      invalidateTree(h, rect, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
    }
  }
  if (flags & RDW_VALIDATE) {
    ValidateRect(h, rect);
    if (flags & RDW_NOFRAME) w->frameDirty = false;
  }
  if (flags & RDW_UPDATENOW) {
    if (h == GetDesktopWindow()) {
      for (HWND t : childrenOf(*w)) paintNow(t, true);
    } else {
      paintNow(h, children);
    }
  }
  return 1;
}

}  // namespace zrv::user
