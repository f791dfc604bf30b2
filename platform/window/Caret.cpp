// The thread's caret: its shape, place and counts, and the inversion that draws and erases it.
#include "platform/window/Caret.h"

#include <atomic>
#include <chrono>

#include "platform/AppInfo.h"
#include "platform/EventLoop.h"
#include "platform/draw/Gdi.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace {

std::atomic<UINT> gBlinkTime{530};

struct CaretState {
  HWND owner = 0;
  HBITMAP bitmap = 0;  // 0 solid, 1 grey, else the shape's bitmap
  int width = 0;
  int height = 0;
  POINT pos{};
  int hidden = 1;       // HideCaret calls not yet matched (CreateCaret counts as one)
  int suspended = 0;    // paints of the owner's top-level window under way
  bool on = true;       // blink phase
  bool drawn = false;   // inverted on the pixels now
  bool stepped = false;
  Timer timer;
};
thread_local CaretState tCaret;

// Inverts the caret's rectangle on the owner's client pixels: drawing and erasing are the same.
void invert(CaretState& c) {
  HDC dc = GetDC(c.owner);
  if (dc == 0) return;
  if (c.bitmap == 0) {
    gdi::PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, gdi::DSTINVERT);
  } else if (c.bitmap == 1) {
    // Grey: the top bit of each channel flips, which shows on light and dark pixels alike.
    gdi::HBRUSH grey = gdi::CreateSolidBrush(0x808080);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, grey);
    gdi::PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, gdi::PATINVERT);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(grey);
  } else {
    HDC src = gdi::CreateCompatibleDC(dc);
    gdi::HGDIOBJ old = gdi::SelectObject(src, c.bitmap);
    gdi::BitBlt(dc, c.pos.x, c.pos.y, c.width, c.height, src, 0, 0, gdi::SRCINVERT);
    gdi::SelectObject(src, old);
    gdi::DeleteDC(src);
  }
  ReleaseDC(c.owner, dc);
}

bool wanted(const CaretState& c) {
  if (c.owner == 0 || c.hidden > 0 || c.suspended > 0 || !c.on || c.width <= 0 || c.height <= 0) return false;
  auto w = core::window(c.owner);
  return w && core::reallyVisible(*w);
}

// Brings the pixels in line with the state.
void sync(CaretState& c) {
  if (wanted(c) != c.drawn) {
    invert(c);
    c.drawn = !c.drawn;
  }
}

void tick() {
  CaretState& c = tCaret;
  c.on = !c.on;
  sync(c);
}

// The timer runs only while the caret shows and blinks.
void updateTimer(CaretState& c) {
  const UINT ms = gBlinkTime.load();
  const bool run = c.owner != 0 && c.hidden == 0 && !c.stepped && ms != INFINITE;
  if (!run) {
    c.timer.reset();
    return;
  }
  if (!c.timer) {
    c.timer = Timer(std::chrono::milliseconds(ms), tick);
  } else {
    c.timer.setInterval(std::chrono::milliseconds(ms));  // restarts the count
  }
}

// The caret shows at once after a move or a show, its blink restarting.
void restartPhase(CaretState& c) {
  c.on = true;
  sync(c);
  updateTimer(c);
}

void drop(CaretState& c) {
  if (c.drawn) invert(c);
  c.timer.reset();
  const bool stepped = c.stepped;
  c = CaretState{};
  c.stepped = stepped;
}

bool ownedHere(HWND hwnd) {
  auto w = core::window(hwnd);
  return w && w->threadId == app::threadId();
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!ownedHere(hwnd)) return 0;
  CaretState& c = tCaret;
  // A caret made again while a window of the same top-level window paints (a control sizing its
  // caret to the line it paints) stays off the pixels until that paint ends.
  const int suspended = c.owner != 0 && core::topLevelOf(c.owner) == core::topLevelOf(hwnd) ? c.suspended : 0;
  drop(c);
  c.suspended = suspended;
  c.owner = hwnd;
  c.bitmap = bitmap;
  if (bitmap > 1) {
    gdi::BITMAP bm{};
    if (gdi::GetObjectA(bitmap, sizeof bm, &bm) == 0) {
      c.owner = 0;
      return 0;
    }
    c.width = bm.bmWidth;
    c.height = bm.bmHeight;
  } else {
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  }
  return 1;
}

BOOL DestroyCaret() {
  if (tCaret.owner == 0) return 0;
  drop(tCaret);
  return 1;
}

BOOL SetCaretPos(int x, int y) {
  CaretState& c = tCaret;
  if (c.owner == 0) return 0;
  if (c.pos.x == x && c.pos.y == y) return 1;
  if (c.drawn) {
    invert(c);
    c.drawn = false;
  }
  c.pos = POINT{x, y};
  restartPhase(c);
  return 1;
}

BOOL GetCaretPos(POINT* pt) {
  if (pt == nullptr) return 0;
  *pt = tCaret.pos;  // where the last caret was (0, 0 before any)
  return 1;
}

BOOL ShowCaret(HWND hwnd) {
  CaretState& c = tCaret;
  if (c.owner == 0 || (hwnd != 0 && hwnd != c.owner)) return 0;
  if (c.hidden == 0) return 1;
  if (--c.hidden == 0) restartPhase(c);
  return 1;
}

BOOL HideCaret(HWND hwnd) {
  CaretState& c = tCaret;
  if (c.owner == 0 || (hwnd != 0 && hwnd != c.owner)) return 0;
  ++c.hidden;
  sync(c);
  updateTimer(c);
  return 1;
}

BOOL SetCaretBlinkTime(UINT ms) {
  if (ms == 0) return 0;
  gBlinkTime = ms;
  CaretState& c = tCaret;
  if (ms == INFINITE) c.on = true;
  sync(c);
  updateTimer(c);
  return 1;
}

UINT GetCaretBlinkTime() { return gBlinkTime.load(); }

namespace caret {
HWND owner() { return tCaret.owner; }
bool drawn() { return tCaret.drawn; }
bool blinking() { return static_cast<bool>(tCaret.timer) && tCaret.timer.enabled(); }
void setStepped(bool stepped) {
  tCaret.stepped = stepped;
  updateTimer(tCaret);
}
void step() {
  if (tCaret.owner != 0 && tCaret.hidden == 0 && gBlinkTime.load() != INFINITE) tick();
}
}  // namespace caret

namespace core {

void caretPaintBegins(HWND hwnd) {
  CaretState& c = tCaret;
  if (c.owner == 0 || topLevelOf(hwnd) != topLevelOf(c.owner)) return;
  ++c.suspended;
  sync(c);
}

void caretPaintEnds(HWND hwnd) {
  CaretState& c = tCaret;
  if (c.owner == 0 || c.suspended == 0 || topLevelOf(hwnd) != topLevelOf(c.owner)) return;
  --c.suspended;
  sync(c);
}

void forgetCaret(HWND hwnd) {
  // Destroyed with its window; the pixels go with the window, so nothing is erased.
  CaretState& c = tCaret;
  if (c.owner != hwnd) return;
  c.drawn = false;
  drop(c);
}

void resetCaret() {
  tCaret.drawn = false;
  drop(tCaret);
  tCaret.stepped = false;
  gBlinkTime = 530;
}

}  // namespace core

}  // namespace zrv::user
