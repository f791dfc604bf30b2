// The screen: system metrics, system colours, monitors and the mouse pointer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/Text.h"
#include "platform/draw/DrawObjects.h"
#include "platform/window/Backend.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
namespace {

// Answers questions about the screen from one process-wide monitor layout, which becomes handle
// table entries when first asked for or when a layout is set. Metrics, monitor lookup and display
// settings work on a snapshot from monitors(), taken under the lock and used after it. The first
// monitor of the layout counts as primary: it sizes the desktop window and gets index 1. The
// pointer's position and clip live in the shared input state and are passed on to the back end,
// while the cursor shape is kept per thread.
struct MonitorEntry {
  MonitorLayout layout;
  HMONITOR handle = 0;
  int index = 0;
};

// The layout holds at least one monitor, so front() is valid on it. The monitors list stays empty
// until first needed and then follows the layout's order.
struct Screen {
  std::mutex mutex;
  std::vector<MonitorLayout> layout;
  std::vector<std::shared_ptr<MonitorEntry>> monitors;
  int twips = 15;
};

std::vector<MonitorLayout> defaultLayout() {
  MonitorLayout m;
  m.bounds = RECT{0, 0, 1024, 768};
  // The work area leaves out the bottom 30 rows (768 - 738).
  m.work = RECT{0, 0, 1024, 738};
  return {m};
}

Screen& screen() {
  static Screen* s = [] {
    auto* n = new Screen;
    n->layout = defaultLayout();
    return n;
  }();
  return *s;
}

// The desktop window covers the primary monitor.
void placeDesktop(const MonitorLayout& primary) {
  draw::setScreenSize(primary.bounds.right - primary.bounds.left, primary.bounds.bottom - primary.bounds.top);
  if (auto d = window(GetDesktopWindow())) {
    d->rect = primary.bounds;
    // The client area starts at 0,0 wherever the monitor lies: bounds from 1280 to 2304 give a
    // client from 0 to 1024.
    d->client = RECT{0, 0, primary.bounds.right - primary.bounds.left, primary.bounds.bottom - primary.bounds.top};
  }
}

// Monitors are handles of the table: setting a new layout releases the old ones.
void rebuildLocked(Screen& s) {
  // The caller holds the mutex. Entries in a snapshot taken earlier stay alive through their
  // shared pointers, but their handles are released here.
  for (auto& m : s.monitors) HandleTable::instance().release(m->handle);
  s.monitors.clear();
  int i = 0;
  for (const MonitorLayout& l : s.layout) {
    auto e = std::make_shared<MonitorEntry>();
    e->layout = l;
    // Numbers start at 1; GetMonitorInfoA takes 1 as the primary monitor, and the device names use
    // the same number.
    e->index = ++i;
    e->handle = HandleTable::instance().addShared(e);
    s.monitors.push_back(e);
  }
}

// Returns a copy of the list, so callers can walk it without the lock while another thread sets a
// new layout.
std::vector<std::shared_ptr<MonitorEntry>> monitors() {
  Screen& s = screen();
  std::vector<std::shared_ptr<MonitorEntry>> result;
  MonitorLayout primary;
  {
    std::lock_guard lock(s.mutex);
    // The list is filled before placeDesktop runs, so a nested call from there returns here
    // instead of building it again.
    if (!s.monitors.empty()) return s.monitors;
    rebuildLocked(s);
    result = s.monitors;
    primary = s.layout.front();
  }
  // Outside the lock: the desktop window, when this makes it, reads the layout itself.
  placeDesktop(primary);
  return result;
}

// The smallest rectangle around all monitors, gaps included. Its left or top can be negative:
// 0..1024 with a second monitor at -800..0 gives -800..1024.
RECT virtualBounds() {
  auto ms = monitors();
  RECT v = ms.front()->layout.bounds;
  for (auto& m : ms) {
    v.left = std::min(v.left, m->layout.bounds.left);
    v.top = std::min(v.top, m->layout.bounds.top);
    v.right = std::max(v.right, m->layout.bounds.right);
    v.bottom = std::max(v.bottom, m->layout.bounds.bottom);
  }
  return v;
}

// Right and bottom edges are exclusive, so rectangles that only share an edge give 0. {0,0,10,10}
// and {6,8,20,20} overlap by 4 x 2 = 8.
int64_t overlapArea(const RECT& a, const RECT& b) {
  int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return (w > 0 && h > 0) ? w * h : 0;
}

int64_t distanceSquared(const RECT& r, const RECT& m) {
  // Distance between the rectangles (0 when they touch or overlap).
  int64_t dx = std::max<int64_t>({0, m.left - r.right + 1, r.left - m.right + 1});
  int64_t dy = std::max<int64_t>({0, m.top - r.bottom + 1, r.top - m.bottom + 1});
  return dx * dx + dy * dy;
}

thread_local HCURSOR tCursor = 0;

}  // namespace

// The desktop is placed after the lock is released, since making its window can call back into
// monitors(). Only the calling thread's cursor is reset.
void resetScreen() {
  Screen& s = screen();
  {
    std::lock_guard lock(s.mutex);
    s.layout = defaultLayout();
    s.twips = 15;
    rebuildLocked(s);
  }
  placeDesktop(defaultLayout().front());
  tCursor = 0;
}

}  // namespace core

using namespace core;

void setMonitorLayout(const std::vector<MonitorLayout>& layout) {
  Screen& s = screen();
  {
    std::lock_guard lock(s.mutex);
    // An empty list falls back to the default monitor, which keeps front() valid.
    s.layout = layout.empty() ? defaultLayout() : layout;
    rebuildLocked(s);
  }
  placeDesktop(s.layout.front());
}

std::vector<MonitorLayout> monitorLayout() {
  Screen& s = screen();
  std::lock_guard lock(s.mutex);
  return s.layout;
}

int twipsPerPixel() {
  Screen& s = screen();
  std::lock_guard lock(s.mutex);
  return s.twips;
}

void setTwipsPerPixel(int twips) {
  Screen& s = screen();
  std::lock_guard lock(s.mutex);
  s.twips = twips > 0 ? twips : 15;
}

int GetSystemMetrics(int index) {
  auto primary = [] { return monitors().front()->layout; };
  switch (index) {
    case SM_CXSCREEN: { auto p = primary(); return p.bounds.right - p.bounds.left; }
    case SM_CYSCREEN: { auto p = primary(); return p.bounds.bottom - p.bounds.top; }
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXFIXEDFRAME: case SM_CYFIXEDFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 12;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CXFULLSCREEN: { auto p = primary(); return p.work.right - p.work.left; }
    // The work height less the 19 of SM_CYCAPTION: 738 - 19 = 719 on the default monitor.
    case SM_CYFULLSCREEN: { auto p = primary(); return p.work.bottom - p.work.top - 19; }
    // Wider than the work area by two SM_CXFRAME borders of 4: 1024 + 8 = 1032 on the default
    // monitor.
    case SM_CXMAXIMIZED: { auto p = primary(); return p.work.right - p.work.left + 8; }
    case SM_CYMAXIMIZED: { auto p = primary(); return p.work.bottom - p.work.top + 8; }
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_MOUSEPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CLEANBOOT: return 0;
    case SM_XVIRTUALSCREEN: return virtualBounds().left;
    case SM_YVIRTUALSCREEN: return virtualBounds().top;
    case SM_CXVIRTUALSCREEN: { RECT v = virtualBounds(); return v.right - v.left; }
    case SM_CYVIRTUALSCREEN: { RECT v = virtualBounds(); return v.bottom - v.top; }
    case SM_CMONITORS: return static_cast<int>(monitors().size());
    case SM_SAMEDISPLAYFORMAT: {
      auto ms = monitors();
      for (auto& m : ms) {
        if (m->layout.bitsPerPixel != ms.front()->layout.bitsPerPixel) return 0;
      }
      return 1;
    }
    default: return 0;
  }
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (!rect) return 0;
  auto ms = monitors();
  RECT r = *rect;
  // An empty rectangle grows to one pixel, otherwise its overlap would be 0 with every monitor:
  // {50,50,50,50} is looked up as {50,50,51,51}.
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  // The monitor with the largest share of the rectangle; the first one on a tie.
  HMONITOR best = 0;
  int64_t bestArea = 0;
  for (auto& m : ms) {
    int64_t a = overlapArea(r, m->layout.bounds);
    if (a > bestArea) {
      bestArea = a;
      best = m->handle;
    }
  }
  if (best) return best;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return ms.front()->handle;
  if (flags == MONITOR_DEFAULTTONEAREST) {
    // -1 marks that no monitor has been measured yet; at equal distances the earlier one stays.
    int64_t bestDist = -1;
    for (auto& m : ms) {
      int64_t d = distanceSquared(r, m->layout.bounds);
      if (bestDist < 0 || d < bestDist) {
        bestDist = d;
        best = m->handle;
      }
    }
    return best;
  }
  return 0;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  // One pixel wide and high, so x = 1024 is already outside a monitor whose right edge is 1024.
  RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
  return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r{};
  // Without a window rectangle there is nothing to measure from, so MONITOR_DEFAULTTONEAREST also
  // gets the primary monitor.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : monitors().front()->handle;
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  // The caller sets cbSize first: it tells which of the two structures was passed, and only the
  // larger one has room for the device name.
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) return 0;
  auto m = HandleTable::instance().get<MonitorEntry>(monitor);
  if (!m) return 0;
  info->rcMonitor = m->layout.bounds;
  info->rcWork = m->layout.work;
  info->dwFlags = m->index == 1 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize == sizeof(MONITORINFOEXA)) {
    auto* ex = reinterpret_cast<MONITORINFOEXA*>(info);
    std::snprintf(ex->szDevice, sizeof ex->szDevice, "\\\\.\\DISPLAY%d", m->index);
  }
  return 1;
}

BOOL EnumDisplaySettingsA(const char* deviceName, DWORD modeNum, DEVMODEA* mode) {
  if (!mode) return 0;
  // Each monitor has a single mode, number 0, so a caller counting upwards fails at 1 and stops.
  if (modeNum != ENUM_CURRENT_SETTINGS && modeNum != ENUM_REGISTRY_SETTINGS && modeNum != 0) return 0;
  auto ms = monitors();
  std::shared_ptr<MonitorEntry> m;
  for (auto& e : ms) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\DISPLAY%d", e->index);
    // A null device name means the primary monitor; a given name is matched without regard to
    // case.
    if (deviceName ? compareNoCase(deviceName, name) == 0 : e->index == 1) m = e;
  }
  if (!m) return 0;
  // Clears the whole structure, including a dmSize set by the caller, so the buffer must be a full
  // DEVMODEA.
  std::memset(mode, 0, sizeof *mode);
  std::snprintf(mode->dmDeviceName, sizeof mode->dmDeviceName, "\\\\.\\DISPLAY%d", m->index);
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmSpecVersion = 0x0401;
  mode->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmPositionX = m->layout.bounds.left;
  mode->dmPositionY = m->layout.bounds.top;
  mode->dmLogPixels = 96;
  mode->dmBitsPerPel = static_cast<DWORD>(m->layout.bitsPerPixel);
  mode->dmPelsWidth = static_cast<DWORD>(m->layout.bounds.right - m->layout.bounds.left);
  mode->dmPelsHeight = static_cast<DWORD>(m->layout.bounds.bottom - m->layout.bounds.top);
  mode->dmDisplayFrequency = static_cast<DWORD>(m->layout.refreshRate);
  return 1;
}

BOOL EnumDisplayMonitors(HDC, const RECT* clip, const MONITORENUMPROC& fn, LPARAM l) {
  if (!fn) return 0;
  // Walks a snapshot, so the callback may set a new layout; it gets a copy of the bounds, and
  // returning 0 ends the walk with result 0.
  for (auto& m : monitors()) {
    RECT r = m->layout.bounds;
    if (clip && overlapArea(*clip, r) == 0) continue;
    if (!fn(m->handle, 0, &r, l)) return 0;
  }
  return 1;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return 0;
  *pt = inputState().cursor;
  return 1;
}

BOOL SetCursorPos(int x, int y) {
  input::mouseMove(x, y);
  // Reads the position back instead of passing x and y, so the host pointer goes where the input
  // state has it after the move.
  backend().warpPointer(inputState().cursor);
  return 1;
}

BOOL ClipCursor(const RECT* rect) {
  InputState& in = inputState();
  if (rect) {
    in.clip = *rect;
    POINT p = in.cursor;
    // The right edge is exclusive: with 100..200, x = 250 moves to 199. The inner max keeps the
    // upper bound from dropping below the lower one for an empty rectangle, which std::clamp does
    // not allow.
    int x = std::clamp(p.x, rect->left, std::max(rect->left, rect->right - 1));
    int y = std::clamp(p.y, rect->top, std::max(rect->top, rect->bottom - 1));
    if (x != p.x || y != p.y) input::mouseMove(x, y);
  } else {
    in.clip.reset();
  }
  backend().confinePointer(rect);
  return 1;
}

BOOL GetClipCursor(RECT* rect) {
  if (!rect) return 0;
  InputState& in = inputState();
  if (in.clip) {
    *rect = *in.clip;
  } else {
    // With no clip set, the pointer's range is the whole virtual screen.
    RECT v = virtualBounds();
    *rect = v;
  }
  return 1;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = tCursor;
  tCursor = cursor;
  // The back end hears only of changes, compared with this thread's own last shape.
  if (old != cursor) backend().pointerShape(cursor);
  return old;
}

HCURSOR GetCursor() { return tCursor; }

// Known numbers serve as their own handles and anything else gives 0, which the SDL back end's
// pointerShape uses to tell system shapes from icons.
HCURSOR LoadCursorA(HINSTANCE, int32_t id) {
  // Pointer shapes are the system's numbers; a back end turns them into its own pointers.
  switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW: case IDC_SIZENWSE:
    case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_SIZEALL: case IDC_NO: case IDC_HAND:
    case IDC_APPSTARTING:
      return id;
    default: return 0;
  }
}

}  // namespace zrv::user
