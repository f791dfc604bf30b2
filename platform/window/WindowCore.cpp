// Windows: the tree, classes, procedures, messages, positions, showing, activation, focus and
// capture.
#include "platform/window/WindowCore.h"
#include "platform/HandleCache.h"
#include "platform/window/WindowText.h"
#include "platform/window/Layered.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Shell.h"
#include "platform/window/MenuLayout.h"
#include "platform/window/Backend.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/AppInfo.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"

namespace zrv::user {
namespace core {

// Holds windows as shared records in a tree under one desktop window and turns calls on them into
// changes of the record plus messages to the window's procedure. A message can run code that
// destroys the window, so after a send the handle is looked up again before work goes on.
// SetWindowPos is the central path: showing, moving, stacking and maximizing run through it to
// messages, repainting and the back end. Focus, activation and capture are kept per thread.
// Invalid areas gather until a pass posted to the event loop paints them. DefWindowProcA answers
// system messages by calling back into these functions.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return compareNoCase(a, b) < 0;
}

namespace {

// One table for the process, read and written under its mutex. The map holds shared pointers, so a
// window keeps its class after the class has been unregistered. Atoms count up from 0xC000 and are
// not given back when a class goes.
struct ClassTable {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<WindowClass>, NoCaseLess> byName;
  ATOM nextAtom = 0xC000;
};

// Allocated once and not deleted, so the table stays valid for code that still runs while static
// objects are being destroyed.
ClassTable& classes() {
  static ClassTable* t = new ClassTable;
  return *t;
}

HandleTable& table() { return HandleTable::instance(); }

// Focus, active window, capture and pressed window exist once per thread. Functions that read them
// answer for the calling thread, not for the process.
thread_local ThreadTable<InputState> tInput;
// A borrowed pointer, not an owner. Whoever installs a sink keeps the former value and puts it
// back, as SizeMoveLoop::run does, so modal loops can nest.
thread_local MenuInputSink* tMenuSink = nullptr;

struct DesktopHolder {
  std::shared_ptr<Window> window;
  HWND handle = 0;
};

// Gives DefWindowProcA the shape of a stored procedure, so it can have a handle like any other and
// sit in a window's proc field.
LRESULT defProcEntry(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// The reference is taken under the lock and outlives it, so the caller can go on using the class
// even if another thread unregisters the name meanwhile.
std::shared_ptr<WindowClass> findClass(std::string_view name) {
  ClassTable& t = classes();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(std::string(name));
  return it == t.byName.end() ? nullptr : it->second;
}

// A name that is already present is left as it is, so a repeated call does nothing. The system
// flag set here makes UnregisterClassA refuse the class.
void registerSystemClass(const char* name, UINT style) {
  ClassTable& t = classes();
  std::lock_guard lock(t.mutex);
  if (t.byName.count(name)) return;
  auto c = std::make_shared<WindowClass>();
  c->name = name;
  c->style = style;
  c->atom = t.nextAtom++;
  c->proc = defWindowProc();
  c->background = COLOR_WINDOW + 1;
  c->system = true;
  t.byName[c->name] = c;
}

// The static is built on first use, once even when several threads arrive together. Nothing inside
// the lambda may call desktop(): that would enter this function again while its static is still
// being initialized.
DesktopHolder& desktopHolder() {
  static DesktopHolder* d = [] {
    auto* holder = new DesktopHolder;
    registerSystemClass("#32769", 0);
    registerSystemClass("#32768", CS_SAVEBITS);  // popup menus
    auto w = std::make_shared<Window>();
    w->cls = findClass("#32769");
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->proc = defWindowProc();
    // A process number other than ours makes ownedByUs false for the desktop, so functions that
    // test it, such as SetFocus and SetCapture, refuse the desktop.
    w->processId = desktopProcessId();
    w->threadId = 0;
    w->created = true;
    // The desktop takes the first monitor's rectangle. Its client rectangle starts at 0,0 again,
    // so a 1024x768 monitor gives {0, 0, 1024, 768}.
    RECT b = monitorLayout().front().bounds;
    w->rect = b;
    w->client = RECT{0, 0, b.right - b.left, b.bottom - b.top};
    holder->window = w;
    holder->handle = table().addShared(w);
    w->handle = holder->handle;
    // Stored last with release order, so a thread that reads the handle with acquire order also
    // sees the fields filled in above.
    w->liveHandle.store(w->handle, std::memory_order_release);
    return holder;
  }();
  return *d;
}

// Index 0 of the child list is the front of the stacking order. The child is removed before it is
// inserted, so calling this for a window already in the list moves it instead of listing it twice.
void linkChild(Window& parent, HWND child, bool atTop) {
  std::lock_guard lock(childListLock());
  auto& c = parent.children;
  c.erase(std::remove(c.begin(), c.end(), child), c.end());
  if (atTop) {
    // Topmost windows stay in front of the others.
    auto w = window(child);
    // Counts the run of topmost windows at the front. With [T1, T2, A, B] and B raised, B is taken
    // out, the loop stops at 2 and the list becomes [T1, T2, B, A]. A topmost child skips the loop
    // and goes to index 0.
    size_t pos = 0;
    if (w && !(w->exStyle & WS_EX_TOPMOST)) {
      while (pos < c.size()) {
        auto s = window(c[pos]);
        if (!s || !(s->exStyle & WS_EX_TOPMOST)) break;
        ++pos;
      }
    }
    c.insert(c.begin() + static_cast<ptrdiff_t>(pos), child);
  } else {
    c.push_back(child);
  }
}

void unlinkChild(HWND parent, HWND child) {
  if (auto p = window(parent)) {
    std::lock_guard lock(childListLock());
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
  }
}

bool ownedByUs(const Window& w) { return w.processId == static_cast<uint32_t>(getpid()); }


RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Left and top belong to the rectangle, right and bottom do not: {0, 0, 10, 10} holds (9, 9) but
// not (10, 10). An empty rectangle therefore holds no point.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The client rectangle is stored relative to the window's own top left corner, so adding it to the
// window's screen position gives the client origin.
POINT clientOriginOnScreen(const Window& w) {
  RECT s = screenRect(w);
  return POINT{s.left + w.client.left, s.top + w.client.top};
}

// Sends one activation change; `how` is WA_ACTIVE or WA_CLICKACTIVE.
void activate(HWND h, UINT how);

void postPaintPass(Window& w);

}  // namespace

// One lock guards the child lists of all windows. It is recursive so that a thread already holding
// it can call childrenOf or linkChild without blocking itself.
std::recursive_mutex& childListLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Returns a copy on purpose. Callers send messages while they walk the list, and a handler may
// create, destroy or reorder children, which would invalidate iterators into the live list.
std::vector<HWND> childrenOf(const Window& w) {
  std::lock_guard lock(childListLock());
  return w.children;
}

// The shared pointer keeps the record readable even when the window is destroyed during a later
// message. It does not say that the window still exists: for that, call window(h) again and test
// for null.
std::shared_ptr<Window> window(HWND h) {
  if (h == 0) return nullptr;
  return HandleCache<Window>::lookup(table(), h);
}

HWND desktop() { return desktopHolder().handle; }

// Climbs parents, not owners, so an owned dialog is its own top-level window. A handle that
// reaches nothing gives 0.
HWND topLevelOf(HWND h) {
  HWND d = desktop();
  for (auto w = window(h); w; w = window(w->parent)) {
    if (w->parent == d || w->parent == 0) return w->handle;
  }
  return 0;
}

uint32_t desktopProcessId() {
  // The desktop belongs to the display server's process: any number but ours.
  uint32_t own = static_cast<uint32_t>(getpid());
  return own == 4 ? 8 : 4;
}

InputState& inputState() { return tInput; }
MenuInputSink*& menuSink() { return tMenuSink; }

// A child's rect counts from its parent's client area, so each ancestor adds its position and its
// client offset. A top-level window at (100, 50) with its client at (4, 23) and a child at (10, 5)
// puts the child at (114, 78) on screen.
RECT screenRect(const Window& w) {
  RECT r = w.rect;
  for (auto p = window(w.parent); p && p->handle != desktop(); p = window(p->parent)) {
    r = offset(r, p->rect.left + p->client.left, p->rect.top + p->client.top);
  }
  return r;
}

RECT screenClientRect(const Window& w) {
  RECT s = screenRect(w);
  return RECT{s.left + w.client.left, s.top + w.client.top, s.left + w.client.right, s.top + w.client.bottom};
}

// Needs WS_VISIBLE on the window and on each ancestor below the desktop. A child of a hidden
// parent keeps its own bit but counts as not visible, and so does one whose parent chain is
// broken.
bool reallyVisible(const Window& w) {
  if (!(w.style & WS_VISIBLE)) return false;
  HWND d = desktop();
  for (HWND p = w.parent; p && p != d;) {
    auto pw = window(p);
    if (!pw || !(pw->style & WS_VISIBLE)) return false;
    p = pw->parent;
  }
  return true;
}

// Works from the outside in: y moves down past the border, the caption and the menu bar, and the
// client area is what remains. All rectangles are relative to the window's top left corner.
// frameInsets and nonClientHit both use this result, so sizing and hit testing agree about where
// the parts lie.
FrameLayout frameLayout(DWORD style, DWORD exStyle, int menuRows, int width, int height) {
  FrameLayout f;
  if (style & WS_THICKFRAME) {
    f.outer = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    f.outer = GetSystemMetrics(SM_CXFIXEDFRAME);
  } else if (style & WS_BORDER) {
    f.outer = GetSystemMetrics(SM_CXBORDER);
  }
  if (exStyle & WS_EX_CLIENTEDGE) f.clientEdge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) f.clientEdge += GetSystemMetrics(SM_CXBORDER);
  int y = f.outer;
  // WS_CAPTION is two bits, which WS_BORDER and WS_DLGFRAME also use one by one. Comparing with
  // the whole mask keeps a window that merely has a border from getting a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    bool tool = exStyle & WS_EX_TOOLWINDOW;
    int h = tool ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // The rectangle ends one pixel before the next part starts. With a border of 4 and h of 19 the
    // caption spans 4 to 22 and what follows begins at 23.
    f.caption = RECT{f.outer, y, width - f.outer, y + h - 1};
    y += h;
    if (style & WS_SYSMENU) {
      int bw = (tool ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE)) - 2;
      int bh = h - 1 - 4;
      int top = f.caption.top + 2;
      // Buttons are placed from right to left. With the caption's right edge at 296 and bw of 16,
      // close spans 278 to 294, maximize 260 to 276 and minimize 244 to 260: a gap of 2 before
      // close, none between the other two.
      f.close = RECT{f.caption.right - 2 - bw, top, f.caption.right - 2, top + bh};
      if (!tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        f.maximize = RECT{f.close.left - 2 - bw, top, f.close.left - 2, top + bh};
        f.minimize = RECT{f.maximize.left - bw, top, f.maximize.left, top + bh};
      }
      if (!tool) {
        int icon = GetSystemMetrics(SM_CXSMICON);
        f.icon = RECT{f.caption.left + 2, f.caption.top + 1, f.caption.left + 2 + icon, f.caption.top + 1 + icon};
      }
    }
  }
  // Child windows get no menu bar, because their menu argument is an identifier and not a menu.
  if (menuRows > 0 && !(style & WS_CHILD)) {
    int h = GetSystemMetrics(SM_CYMENU) * menuRows;
    f.menuBar = RECT{f.outer, y, width - f.outer, y + h - 1};
    y += h;
  }
  int e = f.outer + f.clientEdge;
  // The maxima keep the client area from turning inside out in a window smaller than its frame.
  // With e of 8 and a width of 10, right becomes 8 and not 2, so the client width is 0.
  f.client = RECT{e, y + f.clientEdge, std::max(e, width - e), std::max(y + f.clientEdge, height - e)};
  return f;
}

// Measures a large imaginary window so that the clamping in frameLayout does not take part. The
// returned RECT holds four thicknesses (left, top, right, bottom), not a place on the screen.
RECT frameInsets(DWORD style, DWORD exStyle, int menuRows) {
  FrameLayout f = frameLayout(style, exStyle, menuRows, 10000, 10000);
  return RECT{f.client.left, f.client.top, 10000 - f.client.right, 10000 - f.client.bottom};
}

// Calls the procedure directly on the calling thread, without the queue. The procedure is read
// from the window at each call, so one installed through SetWindowLongA gets the next message. A
// window that is gone answers 0.
LRESULT send(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto win = window(h);
  if (!win) return 0;
  return CallWindowProcA(win->proc, h, msg, w, l);
}

namespace {

// The new focus is stored before WM_KILLFOCUS goes out, so GetFocus inside that handler already
// gives the new window. If the handler moves the focus elsewhere, the second test withholds
// WM_SETFOCUS from a window that no longer has it. No messages are sent when the focus stays where
// it is.
void sendFocusChange(HWND newFocus) {
  InputState& in = tInput;
  HWND old = in.focus;
  if (old == newFocus) return;
  in.focus = newFocus;
  if (old && window(old)) send(old, WM_KILLFOCUS, static_cast<WPARAM>(newFocus), 0);
  if (newFocus && in.focus == newFocus && window(newFocus)) {
    send(newFocus, WM_SETFOCUS, static_cast<WPARAM>(old), 0);
  }
}

// Gives the calling thread's top-level windows from front to back. It is a snapshot, so callers
// look each handle up again before using it.
std::vector<HWND> ourTopLevels() {
  std::vector<HWND> out;
  auto d = desktopHolder().window;
  uint32_t tid = app::threadId();
  for (HWND h : childrenOf(*d)) {
    auto w = window(h);
    if (w && w->threadId == tid) out.push_back(h);
  }
  return out;
}

// The old window hears that it is inactive first, then in.active changes, then WM_ACTIVATEAPP
// follows if the thread as a whole changed state, and last the new window is raised and told. The
// focus is not set here for a new window: DefWindowProcA does that on WM_ACTIVATE. Passing 0
// leaves no window active and drops the focus.
void activate(HWND h, UINT how) {
  InputState& in = tInput;
  HWND old = in.active;
  if (old == h) return;
  if (old && window(old)) {
    send(old, WM_NCACTIVATE, 0, 0);
    // WM_NCACTIVATE may have destroyed the old window, hence the new lookup. The flag travels in
    // the high word of WM_ACTIVATE's wParam.
    bool minimized = window(old) && (window(old)->style & WS_MINIMIZE);
    send(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, minimized ? 1 : 0), static_cast<LPARAM>(h));
  }
  in.active = h;
  if (h == 0) {
    if (in.appActive) {
      in.appActive = false;
      for (HWND t : ourTopLevels()) send(t, WM_ACTIVATEAPP, 0, 0);
    }
    sendFocusChange(0);
    return;
  }
  // appActive changes when the first window becomes active or the last one stops being so.
  // Switching between two windows of the thread therefore sends no WM_ACTIVATEAPP.
  if (!in.appActive) {
    in.appActive = true;
    for (HWND t : ourTopLevels()) send(t, WM_ACTIVATEAPP, 1, 0);
  }
  auto w = window(h);
  if (!w) return;
  // The active window comes to the front of its siblings.
  if (auto p = window(w->parent)) {
    const std::vector<HWND> siblings = childrenOf(*p);
    // A window already in front is left alone, which saves a repaint. A normal window behind a
    // topmost one is linked again here but lands behind the topmost run.
    if (!siblings.empty() && siblings.front() != h) {
      linkChild(*p, h, true);
      invalidateWindow(*w, nullptr, false);
    }
  }
  send(h, WM_NCACTIVATE, 1, 0);
  bool minimized = w->style & WS_MINIMIZE;
  send(h, WM_ACTIVATE, MAKELONG(how, minimized ? 1 : 0), static_cast<LPARAM>(old));
}

// The window to activate when h stops being active: its owner when that is a visible enabled
// window, else the next visible top-level window of the thread.
HWND successorOf(HWND h) {
  auto w = window(h);
  if (w && w->owner) {
    auto o = window(w->owner);
    if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroying) return o->handle;
  }
  // Taken front to back, so the nearest window wins. Popup menu windows (#32768) are passed over
  // so that a menu does not become the active window. With no candidate the result is 0, which
  // activate takes as no active window.
  for (HWND t : ourTopLevels()) {
    if (t == h) continue;
    auto c = window(t);
    if (c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !c->destroying &&
        c->cls->name != "#32768") {
      return t;
    }
  }
  return 0;
}

// A window counts as its own ancestor here. SetParent uses this to refuse a loop in the tree, and
// the focus and capture code to find out whether a window lies inside one that is going away.
bool isAncestorOrSelf(HWND ancestor, HWND h) {
  for (auto w = window(h); w; w = window(w->parent)) {
    if (w->handle == ancestor) return true;
    if (w->handle == desktop()) break;
  }
  return false;
}

// Capture is cleared before WM_CAPTURECHANGED goes out, so the handler already finds none. The
// pressed window is dropped without a message. With includeDescendants a parent also takes the
// capture away from a child inside it.
void releaseCaptureOf(HWND h, bool includeDescendants) {
  InputState& in = tInput;
  if (in.capture && (in.capture == h || (includeDescendants && isAncestorOrSelf(h, in.capture)))) {
    HWND old = in.capture;
    in.capture = 0;
    send(old, WM_CAPTURECHANGED, 0, 0);
  }
  if (in.pressed && (in.pressed == h || (includeDescendants && isAncestorOrSelf(h, in.pressed)))) in.pressed = 0;
}

// WM_DESTROY goes to the parent before its children, so the parent's handler can still reach them.
// Marking each child as destroying makes a DestroyWindow call on it from a handler return 0, so
// the teardown is not started twice.
void sendDestroy(HWND h) {
  send(h, WM_DESTROY, 0, 0);
  auto w = window(h);
  if (!w) return;
  std::vector<HWND> kids = childrenOf(*w);
  for (HWND c : kids) {
    if (auto cw = window(c)) {
      cw->destroying = true;
      sendDestroy(c);
    }
  }
}

// Runs from the leaves up, the reverse of sendDestroy: children are gone before their parent gets
// WM_NCDESTROY. The handle still works during that message and is released at the very end.
void finalDestroy(HWND h) {
  auto w = window(h);
  if (!w) return;
  std::vector<HWND> kids = childrenOf(*w);
  for (HWND c : kids) finalDestroy(c);
  send(h, WM_NCDESTROY, 0, 0);
  // Callers up the stack may still hold the record, so its timers and properties are cleared now
  // instead of waiting for the destructor.
  w->timers.clear();
  w->props.clear();
  InputState& in = tInput;
  if (in.focus == h) in.focus = 0;
  if (in.active == h) in.active = 0;
  if (in.capture == h) in.capture = 0;
  if (in.pressed == h) in.pressed = 0;
  // A top-level window owns its menu, and the menu goes with it. For a child the menu slot is not
  // a menu to destroy.
  if (w->menu && !(w->style & WS_CHILD)) DestroyMenu(w->menu);
  forgetWindowMenus(h);
  forgetCaret(h);
  if (w->parent == desktop()) {
    backend().windowDestroyed(h);
    if (w->style & WS_VISIBLE) screenChanged(screenRect(*w));
    forgetPixels(h);
  }
  unlinkChild(w->parent, h);
  w->liveHandle.store(0, std::memory_order_release);
  // From here on window(h) gives null, while the record itself lives until the last shared pointer
  // to it is dropped.
  table().release(h);
}

}  // namespace

// Clips the request to the client area and merges it into the window's single invalid rectangle.
// While redrawing is switched off the request is dropped, not kept, which is why WM_SETREDRAW
// invalidates the whole window when it is switched on again.
void invalidateWindow(Window& w, const RECT* clientRect, bool erase) {
  if (w.noRedraw) return;
  RECT all{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
  RECT r = clientRect ? *clientRect : all;
  r.left = std::max(r.left, all.left);
  r.top = std::max(r.top, all.top);
  r.right = std::min(r.right, all.right);
  r.bottom = std::min(r.bottom, all.bottom);
  // A null rectangle means the whole window, so the frame is drawn again as well. Passing a
  // rectangle, even one covering the full client area, leaves the frame alone.
  if (!clientRect) w.frameDirty = true;
  if (r.right > r.left && r.bottom > r.top) {
    if (w.invalid.right <= w.invalid.left || w.invalid.bottom <= w.invalid.top) {
      w.invalid = r;
    } else {
      // The union is a bounding box: {0, 0, 10, 10} and {50, 50, 60, 60} give {0, 0, 60, 60}, and
      // the area between them is painted too.
      w.invalid.left = std::min(w.invalid.left, r.left);
      w.invalid.top = std::min(w.invalid.top, r.top);
      w.invalid.right = std::max(w.invalid.right, r.right);
      w.invalid.bottom = std::max(w.invalid.bottom, r.bottom);
    }
    w.erase = w.erase || erase;
  }
  // Posted even when no area was added, because a dirty frame alone also needs the pass.
  postPaintPass(w);
}

namespace {

bool hasUpdate(const Window& w) {
  return w.frameDirty || (w.invalid.right > w.invalid.left && w.invalid.bottom > w.invalid.top);
}

// A parent paints before its children and the children from back to front, so the front ones end
// on top. A hidden window, or one with redrawing off, ends the walk for everything inside it. Each
// message may destroy the window, hence the repeated lookups.
void paintTree(HWND h) {
  auto w = window(h);
  if (!w || !reallyVisible(*w) || w->noRedraw) return;
  if (w->frameDirty) {
    // Cleared before the message, so a request for a new frame made inside the handler is kept for
    // the next pass.
    w->frameDirty = false;
    send(h, WM_NCPAINT, 1, 0);
  }
  if (window(h) && hasUpdate(*w)) send(h, WM_PAINT, 0, 0);
  if (!window(h)) return;
  std::vector<HWND> kids = childrenOf(*w);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) paintTree(*it);
}

}  // namespace

void paintNow(HWND h, bool children) {
  auto w = window(h);
  if (!w) return;
  if (children) {
    paintTree(h);
    return;
  }
  if (!reallyVisible(*w)) return;
  if (w->frameDirty) {
    w->frameDirty = false;
    send(h, WM_NCPAINT, 1, 0);
  }
  if (window(h) && hasUpdate(*w)) send(h, WM_PAINT, 0, 0);
}

namespace {

// True while a pass is waiting in this thread's event loop, so many invalidations in a row lead to
// one pass.
thread_local bool tPaintPosted = false;

// Does nothing for a window of another thread, since the pass walks the windows of the thread that
// posts it.
void postPaintPass(Window& w) {
  if (tPaintPosted || w.threadId != app::threadId()) return;
  tPaintPosted = true;
  EventLoop::current().post([] {
    // Reset before painting starts, so an invalidation made by a paint handler posts another pass
    // instead of being lost.
    tPaintPosted = false;
    std::vector<HWND> tops = ourTopLevels();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      auto w = window(*it);
      if (!w || !reallyVisible(*w)) continue;
      paintTree(*it);
      // Painting may have destroyed the window. If it is still there, the screen and the back end
      // are told after its whole tree is painted, so they get a finished picture.
      if (window(*it)) {
        screenChanged(screenRect(*w));
        backend().windowPainted(*it);
      }
    }
  });
}

}  // namespace

}  // namespace core

using namespace core;

// ---- procedures ----------------------------------------------------------------------------------

WNDPROC makeWindowProc(WindowProcFn fn) {
  // A ProcBox carries a window function or a timer function. CallWindowProcA accepts the first
  // kind, while SetTimer's tick accepts either.
  auto box = std::make_shared<ProcBox>();
  box->window = std::move(fn);
  return HandleTable::instance().addShared(box);
}

TIMERPROC makeTimerProc(TimerProcFn fn) {
  auto box = std::make_shared<ProcBox>();
  box->timer = std::move(fn);
  return HandleTable::instance().addShared(box);
}

void releaseProc(int32_t proc) {
  // The default procedure is shared by the classes that have none of their own, so its handle is
  // not released. The type check keeps the handle of some other object from being released by
  // mistake.
  if (proc != defWindowProc() && HandleTable::instance().get<ProcBox>(proc)) HandleTable::instance().release(proc);
}

WNDPROC defWindowProc() {
  static WNDPROC h = makeWindowProc(&core::defProcEntry);
  return h;
}

// A handle that is unknown or belongs to a timer procedure answers 0 without a call. A subclassing
// procedure passes messages on through this, with the old handle it got from SetWindowLongA.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto box = HandleTable::instance().get<ProcBox>(proc);
  if (!box || !box->window) return 0;
  return box->window(hwnd, msg, w, l);
}

// The message number is the global atom of the name, so parts of a program that register the same
// name get the same number without knowing each other.
UINT RegisterWindowMessageA(const char* name) {
  if (!name || !*name) return 0;
  return GlobalAddAtomA(name);
}

// ---- classes ---------------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
  ClassTable& t = classes();
  std::lock_guard lock(t.mutex);
  // A taken name fails instead of replacing the class, and case does not matter: after "Button",
  // "BUTTON" is refused. A window record takes its procedure when it is created, so later windows
  // rely on the entry staying as it is.
  if (t.byName.count(wc->lpszClassName)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc ? wc->lpfnWndProc : defWindowProc();
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->extraBytes = std::max(0, wc->cbWndExtra);
  c->atom = t.nextAtom++;
  t.byName[c->name] = c;
  return c->atom;
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
  if (!className) return 0;
  ClassTable& t = classes();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(className);
  // System classes stay, as desktopHolder registers them once and does not add them again. Windows
  // of an erased class go on working, since they hold their own reference to it.
  if (it == t.byName.end() || it->second->system) return 0;
  t.byName.erase(it);
  return 1;
}

BOOL GetClassInfoA(HINSTANCE, const char* className, WNDCLASSA* out) {
  auto c = className ? findClass(className) : nullptr;
  if (!c || !out) return 0;
  *out = WNDCLASSA{};
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbWndExtra = c->extraBytes;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  // This is the caller's own pointer, so it is valid just as long as the string the caller passed
  // in.
  out->lpszClassName = className;
  return 1;
}

std::string className(HWND hwnd) {
  auto w = window(hwnd);
  return w ? w->cls->name : std::string();
}

int GetClassNameA(HWND hwnd, char* buffer, int size) {
  auto w = window(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // size counts the terminating zero. The name "Button" with a size of 4 gives "But" and the
  // result 3.
  size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

// ---- creating and destroying -------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, int32_t param) {
  // Makes sure the desktop and the system classes exist before the class is looked up and a parent
  // is chosen.
  desktopHolder();
  auto cls = className ? findClass(className) : nullptr;
  if (!cls) return 0;
  std::shared_ptr<Window> parentWin;
  // A child needs a living parent other than the desktop. For other windows the argument names an
  // owner: it may be 0, but a handle that reaches nothing fails the call.
  if (style & WS_CHILD) {
    parentWin = window(parent);
    if (!parentWin || parentWin->handle == desktop()) return 0;
  } else if (parent && !window(parent)) {
    return 0;
  }
  auto w = std::make_shared<Window>();
  w->cls = cls;
  // WS_VISIBLE is held back until the window is complete. With the bit set early, ShowWindow at
  // the end would take the window as shown already and leave out WM_SHOWWINDOW and the first
  // drawing.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    if (!(style & WS_CHILD)) w->exStyle |= WS_EX_WINDOWEDGE;
  }
  // A window that is neither child nor popup is an overlapped one, which has a caption even when
  // the caller did not ask for it.
  if (!(style & (WS_CHILD | WS_POPUP))) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
  w->proc = cls->proc;
  w->extra.assign(static_cast<size_t>(cls->extraBytes), 0);
  w->threadId = app::threadId();
  w->processId = static_cast<uint32_t>(getpid());
  w->loop = EventLoop::current().handle();
  core::currentQueue();  // posted and sent messages reach the window through its thread's queue
  w->cursor = cls->cursor;
  // The same arguments mean different things here. A child takes parent as its parent and menu as
  // its identifier. A top-level window hangs under the desktop, takes the top-level window of
  // parent as its owner, and keeps menu if it is a real menu.
  if (style & WS_CHILD) {
    w->parent = parent;
    w->id = menu;
  } else {
    w->parent = desktop();
    if (parent) w->owner = topLevelOf(parent);
    if (menu && IsMenu(menu)) w->menu = menu;
  }
  // Default position and size of top-level windows: cascaded on the primary work area.
  if (!(style & WS_CHILD)) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    static int cascade = 0;
    if (x == CW_USEDEFAULT) {
      // Steps of 26 pixels that start over after eight windows: 0, 26, 52 and so on to 182, then 0
      // again. A default x also replaces y, and a default width also replaces height.
      int step = (cascade++ % 8) * 26;
      x = mi.rcWork.left + step;
      y = mi.rcWork.top + step;
    }
    if (width == CW_USEDEFAULT) {
      // Three quarters of the work area in whole pixels: 1024 by 738 gives a window of 768 by 553.
      width = (mi.rcWork.right - mi.rcWork.left) * 3 / 4;
      height = (mi.rcWork.bottom - mi.rcWork.top) * 3 / 4;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  // Negative sizes count as 0. Until WM_NCCALCSIZE is answered below, the client area is the whole
  // window.
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->client = RECT{0, 0, std::max(0, width), std::max(0, height)};
  w->invalid = RECT{};
  HWND h = HandleTable::instance().addShared(w);
  if (!h) return 0;
  w->handle = h;
  w->liveHandle.store(h, std::memory_order_release);
  auto holder = window(w->parent);
  // A new top-level window goes to the front, a new child behind its siblings, so the child
  // created first stays the front one.
  if (holder) linkChild(*holder, h, !(style & WS_CHILD));

  // The handles made below refer to this memory without copying it, so the strings and cs must
  // outlive the messages. The Scoped objects take the handles back when the function returns.
  std::string nameKeep = windowName ? windowName : "";
  std::string classKeep = cls->name;
  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.dwExStyle = exStyle;
  HandleTable& ht = HandleTable::instance();
  HandleTable::Scoped nameH(ht, windowName ? ht.addConstMemory(nameKeep.c_str(), nameKeep.size() + 1) : 0);
  HandleTable::Scoped classH(ht, ht.addConstMemory(classKeep.c_str(), classKeep.size() + 1));
  cs.lpszName = nameH.get();
  cs.lpszClass = classH.get();
  HandleTable::Scoped csH(ht, ht.addStructure(&cs));

  if (!(style & WS_CHILD)) {
    MINMAXINFO mm{};
    mm.ptMaxSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    HandleTable::Scoped mmH(ht, ht.addStructure(&mm));
    core::send(h, WM_GETMINMAXINFO, 0, mmH.get());
  }
  // An answer of 0 refuses the window before WM_CREATE, so it is removed by finalDestroy, which
  // sends WM_NCDESTROY but no WM_DESTROY. A refusal of WM_CREATE further down goes through
  // DestroyWindow and sends both.
  if (!core::send(h, WM_NCCREATE, 0, csH.get())) {
    if (window(h)) finalDestroy(h);
    return 0;
  }
  if (!window(h)) return 0;
  {
    // With wParam 0 the message carries one rectangle: the window goes in and the client area
    // comes out, in the same coordinates. For a window {100, 50, 400, 250} and an answer {104, 73,
    // 396, 246}, the stored client area is {4, 23, 296, 196}.
    RECT r = w->rect;
    HandleTable::Scoped rH(ht, ht.addStructure(&r));
    core::send(h, WM_NCCALCSIZE, 0, rH.get());
    w->client = RECT{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    if (w->client.right < w->client.left) w->client.right = w->client.left;
    if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
  }
  if (core::send(h, WM_CREATE, 0, csH.get()) == -1 || !window(h)) {
    if (window(h)) DestroyWindow(h);
    return 0;
  }
  w->created = true;
  core::send(h, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  POINT org{w->rect.left + w->client.left, w->rect.top + w->client.top};
  core::send(h, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
    core::send(parent, WM_PARENTNOTIFY, MAKELONG(WM_CREATE, static_cast<uint32_t>(w->id)), h);
  }
  if (!window(h)) return 0;
  // Showing comes last, when the client area is known and WM_CREATE has been accepted, so painting
  // and activation meet a finished window. It may still end in the window's destruction, hence the
  // final lookup.
  if (style & WS_VISIBLE) {
    if (style & WS_MAXIMIZE) {
      ShowWindow(h, SW_SHOWMAXIMIZED);
    } else if (style & WS_MINIMIZE) {
      ShowWindow(h, SW_SHOWMINIMIZED);
    } else {
      ShowWindow(h, SW_SHOW);
    }
  }
  return window(h) ? h : 0;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = window(hwnd);
  if (!w || hwnd == desktop() || !ownedByUs(*w) || w->destroying) return 0;
  // Set before the first message, so a DestroyWindow call made from one of the handlers below
  // returns 0 instead of starting over.
  w->destroying = true;
  if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
    core::send(w->parent, WM_PARENTNOTIFY, MAKELONG(WM_DESTROY, static_cast<uint32_t>(w->id)), hwnd);
  }
  // Owned windows go first.
  if (!(w->style & WS_CHILD)) {
    // Each owned window runs through its own DestroyWindow, which takes the windows it owns in
    // turn. The list is a snapshot, and handles that died on the way are skipped.
    for (HWND t : ourTopLevels()) {
      auto o = window(t);
      if (o && o->owner == hwnd) DestroyWindow(t);
    }
  }
  // Hidden while the record is still whole, so that the windows underneath are invalidated and the
  // back end is told.
  if (w->style & WS_VISIBLE) {
    SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  }
  InputState& in = tInput;
  // Activation, focus and capture move on before WM_DESTROY, so the handler no longer finds its
  // window in those roles. A focus inside a dying child goes to its top-level window, and inside a
  // dying top-level window to none.
  if (in.active == hwnd) {
    HWND next = successorOf(hwnd);
    activate(next, WA_ACTIVE);
  }
  if (in.focus && isAncestorOrSelf(hwnd, in.focus)) {
    HWND top = topLevelOf(hwnd);
    sendFocusChange(top != hwnd && window(top) ? top : 0);
  }
  releaseCaptureOf(hwnd, true);
  // One of the messages above may already have brought the window down. That counts as success.
  if (!window(hwnd)) return 1;
  sendDestroy(hwnd);
  finalDestroy(hwnd);
  return 1;
}

BOOL IsWindow(HWND hwnd) { return window(hwnd) ? 1 : 0; }

BOOL IsWindowVisible(HWND hwnd) {
  auto w = window(hwnd);
  return w && reallyVisible(*w) ? 1 : 0;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = window(hwnd);
  return w && !(w->style & WS_DISABLED) ? 1 : 0;
}

// Climbs while the window is a child, so an owned popup is not a child of its owner. A window is
// not its own child either.
BOOL IsChild(HWND parent, HWND hwnd) {
  auto w = window(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return 1;
    w = window(w->parent);
  }
  return 0;
}

BOOL IsIconic(HWND hwnd) {
  auto w = window(hwnd);
  return w && (w->style & WS_MINIMIZE) ? 1 : 0;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = window(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? 1 : 0;
}

HWND GetDesktopWindow() { return desktop(); }

// For a popup this gives the owner, not the desktop its record hangs under. An overlapped window
// answers 0 even when it has an owner.
HWND GetParent(HWND hwnd) {
  auto w = window(hwnd);
  if (!w) return 0;
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return 0;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = window(hwnd);
  if (!w || hwnd == desktop()) return 0;
  switch (flags) {
    case GA_PARENT: return w->parent;
    case GA_ROOT: return topLevelOf(hwnd);
    // Goes on from the top-level window through its owners. For a message box owned by a dialog
    // that the main window owns, GA_ROOT gives the message box and GA_ROOTOWNER the main window.
    case GA_ROOTOWNER: {
      HWND h = topLevelOf(hwnd);
      for (auto t = window(h); t && t->owner; t = window(t->owner)) h = t->owner;
      return h;
    }
    default: return 0;
  }
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = window(child);
  if (!w || child == desktop() || !ownedByUs(*w)) return 0;
  HWND target = newParent ? newParent : desktop();
  auto p = window(target);
  // A window cannot move into itself or into a window inside it. Such a loop would make the walks
  // up the parent chain endless.
  if (!p || isAncestorOrSelf(child, target)) return 0;
  HWND old = w->parent;
  bool wasVisible = w->style & WS_VISIBLE;
  // Hidden at the old place and shown at the new one, so both places repaint, and shown with
  // SW_SHOWNA so that the move does not activate it. The numbers in rect stay the same and now
  // count from the new parent's client area.
  if (wasVisible) ShowWindow(child, SW_HIDE);
  unlinkChild(old, child);
  w->parent = target;
  if (target == desktop()) {
    w->style &= ~WS_CHILD;
  } else {
    w->style |= WS_CHILD;
    w->owner = 0;
  }
  linkChild(*p, child, true);
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto w = window(hwnd);
  if (!w) return 0;
  if (cmd == GW_CHILD) {
    const std::vector<HWND> kids = childrenOf(*w);
    return kids.empty() ? 0 : kids.front();
  }
  if (cmd == GW_OWNER) return w->owner;
  auto p = window(w->parent);
  if (!p) return 0;
  const std::vector<HWND> s = childrenOf(*p);
  // The list runs from front to back, so GW_HWNDNEXT gives the window behind and GW_HWNDPREV the
  // one in front. At either end the result is 0.
  auto it = std::find(s.begin(), s.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return s.empty() ? 0 : s.front();
    case GW_HWNDLAST: return s.empty() ? 0 : s.back();
    case GW_HWNDNEXT: return (it == s.end() || it + 1 == s.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == s.end() || it == s.begin()) ? 0 : *(it - 1);
    default: return 0;
  }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : desktop(), GW_CHILD); }

// Searches direct children from front to back, starting just behind childAfter. The result is 0
// when childAfter is not among them. A null name matches anything. Class names are compared
// ignoring case, titles exactly. The title comes from the record, so no WM_GETTEXT is sent.
HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName) {
  auto p = window(parent ? parent : desktop());
  if (!p) return 0;
  std::vector<HWND> kids = childrenOf(*p);
  auto it = kids.begin();
  if (childAfter) {
    it = std::find(kids.begin(), kids.end(), childAfter);
    if (it == kids.end()) return 0;
    ++it;
  }
  for (; it != kids.end(); ++it) {
    auto w = window(*it);
    if (!w) continue;
    if (className && !equalsNoCase(w->cls->name, className)) continue;
    if (windowName && w->text != windowName) continue;
    return *it;
  }
  return 0;
}

HWND FindWindowA(const char* className, const char* windowName) {
  return FindWindowExA(0, 0, className, windowName);
}

BOOL EnumChildWindows(HWND parent, const WNDENUMPROC& fn, LPARAM l) {
  auto p = window(parent ? parent : desktop());
  if (!p || !fn) return 0;
  // Visits a child, then everything inside it, then its next sibling. Since the list is a copy, fn
  // may destroy windows, and those already gone are skipped.
  std::vector<HWND> kids = childrenOf(*p);
  for (HWND c : kids) {
    if (!window(c)) continue;
    if (!fn(c, l)) return 0;
    // A 0 from the inner call can also mean that fn destroyed c, so the enumeration ends here if c
    // is still there with children and goes on to the next sibling otherwise.
    if (!EnumChildWindows(c, fn, l)) {
      auto cw = window(c);
      if (cw && !childrenOf(*cw).empty()) return 0;
    }
  }
  return 1;
}

BOOL EnumWindows(const WNDENUMPROC& fn, LPARAM l) {
  auto d = window(desktop());
  std::vector<HWND> tops = childrenOf(*d);
  for (HWND t : tops) {
    if (window(t) && !fn(t, l)) return 0;
  }
  return 1;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto w = window(hwnd);
  if (!w) {
    if (processId) *processId = 0;
    return 0;
  }
  if (processId) *processId = w->processId;
  // The desktop's thread number is 0, which would read as a failure, so 1 is answered for it.
  return w->threadId ? w->threadId : 1;
}

// ---- window data ---------------------------------------------------------------------------------

LONG GetWindowLongA(HWND hwnd, int index) {
  auto w = window(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return w->proc;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_HWNDPARENT: return (w->style & WS_CHILD) ? w->parent : w->owner;
    case GWL_HINSTANCE: return 0;
    default:
      // Index 0 and above addresses the class's extra bytes, four at a time. With 8 extra bytes
      // the indexes 0 to 4 are valid and 5 is not. memcpy is used because the index need not be a
      // multiple of 4.
      if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        return v;
      }
      return 0;
  }
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  auto w = window(hwnd);
  if (!w || !ownedByUs(*w)) return 0;
  // The old value is the result, so 0 can mean either a failure or an old value of 0.
  LONG old = GetWindowLongA(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      // A handle that is no procedure is refused. Stored, it would make each later message to the
      // window answer 0.
      if (!HandleTable::instance().get<ProcBox>(value)) return 0;
      w->proc = value;
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      struct STYLESTRUCT {
        DWORD oldStyle, newStyle;
      } ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      HandleTable& ht = HandleTable::instance();
      HandleTable::Scoped sH(ht, ht.addStructure(&ss));
      // The handler reaches ss through the handle and may change newStyle, so the style is read
      // back from ss afterwards and not from value.
      core::send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), sH.get());
      if (!window(hwnd)) return 0;
      if (index == GWL_STYLE) {
        // WS_VISIBLE is changed only by showing.
        w->style = (ss.newStyle & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      } else {
        // A window that stops being layered is drawn as any other again.
        if ((w->exStyle & WS_EX_LAYERED) && !(ss.newStyle & WS_EX_LAYERED)) {
          forgetLayered(hwnd);
          if (w->parent == desktop() && reallyVisible(*w)) screenChanged(screenRect(*w));
        }
        w->exStyle = ss.newStyle;
      }
      core::send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), sH.get());
      return old;
    }
    case GWL_ID: w->id = value; return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_HWNDPARENT:
      if (w->style & WS_CHILD) return 0;
      w->owner = value;
      return old;
    default:
      if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, 4);
        return old;
      }
      return 0;
  }
}

std::string windowText(HWND hwnd) {
  auto w = window(hwnd);
  return w ? w->text : std::string();
}

void appendWindowText(HWND hwnd, std::string_view more) {
  // Adds to the stored text directly, without WM_SETTEXT, so the procedure is not told and nothing
  // is repainted by this.
  if (auto w = window(hwnd)) w->text.append(more);
}

int GetWindowTextA(HWND hwnd, char* buffer, int size) {
  if (!buffer || size <= 0 || !window(hwnd)) return 0;
  HandleTable& ht = HandleTable::instance();
  HandleTable::Scoped bH(ht, ht.addMemory(buffer, static_cast<size_t>(size)));
  // Emptied first, so a procedure that ignores WM_GETTEXT leaves an empty string and not old
  // buffer contents. The handle covers exactly size bytes.
  buffer[0] = 0;
  return static_cast<int>(core::send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), bH.get()));
}

int GetWindowTextLengthA(HWND hwnd) { return static_cast<int>(core::send(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  if (!window(hwnd)) return 0;
  std::string keep = text ? text : "";
  HandleTable& ht = HandleTable::instance();
  HandleTable::Scoped tH(ht, ht.addConstMemory(keep.c_str(), keep.size() + 1));
  return core::send(hwnd, WM_SETTEXT, 0, tH.get()) ? 1 : 0;
}

// ---- geometry ------------------------------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  auto w = window(hwnd);
  if (!w || !rect) return 0;
  *rect = screenRect(*w);
  return 1;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  auto w = window(hwnd);
  if (!w || !rect) return 0;
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return 1;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  auto w = window(hwnd);
  if (!w || !pt) return 0;
  POINT o = clientOriginOnScreen(*w);
  pt->x += o.x;
  pt->y += o.y;
  return 1;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  auto w = window(hwnd);
  if (!w || !pt) return 0;
  POINT o = clientOriginOnScreen(*w);
  pt->x -= o.x;
  pt->y -= o.y;
  return 1;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  // Both 0 and the desktop stand for screen coordinates, so their offset stays 0. With from at
  // (100, 50) and to at (30, 20) each point moves by (70, 30), and the result packs 70 in the low
  // word and 30 in the high word.
  if (from && from != desktop() && !ClientToScreen(from, &a)) return 0;
  if (to && to != desktop() && !ClientToScreen(to, &b)) return 0;
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return static_cast<int>(MAKELONG(static_cast<uint32_t>(dx), static_cast<uint32_t>(dy)));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return 0;
  // Turns a wanted client rectangle into the window around it. The menu counts as one row,
  // whatever its length: with insets of 4, 42, 4, 4 the client {0, 0, 300, 200} becomes {-4, -42,
  // 304, 204}.
  RECT f = frameInsets(style, exStyle, menu != 0);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return 1;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = window(hwnd);
  if (!w || hwnd == desktop() || !ownedByUs(*w)) return 0;
  HandleTable& ht = HandleTable::instance();
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  // Values the caller asked to ignore are replaced by the current ones. The handler then sees the
  // real rectangle, and the comparisons for moved and sized below come out false unless the
  // handler changes something.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  // Both are true on a change of state, so showing a visible window or hiding a hidden one does
  // not count as either.
  bool show = (flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
  bool hide = (flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
  HandleTable::Scoped wpH(ht, ht.addStructure(&wp));
  if (!(flags & SWP_NOSENDCHANGING)) {
    core::send(hwnd, WM_WINDOWPOSCHANGING, 0, wpH.get());
    if (!window(hwnd)) return 0;
  }
  // The old place is noted in screen coordinates and in the parent's coordinates before rect
  // changes. The code near the end needs both to repaint what the window uncovered.
  RECT oldScreen = screenRect(*w);
  const RECT oldRect = w->rect;
  const bool wasVisible = reallyVisible(*w);
  bool moved = wp.x != w->rect.left || wp.y != w->rect.top;
  bool sized = wp.cx != w->rect.right - w->rect.left || wp.cy != w->rect.bottom - w->rect.top;
  w->rect = RECT{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  if (!(flags & SWP_NOZORDER)) {
    if (auto p = window(w->parent)) {
      // The topmost bit is set before linkChild runs, because linkChild reads it to choose the
      // slot.
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        linkChild(*p, hwnd, true);
      } else if (insertAfter == HWND_BOTTOM) {
        linkChild(*p, hwnd, false);
      } else if (insertAfter != hwnd) {
        std::lock_guard lock(childListLock());
        auto& s = p->children;
        auto self = std::find(s.begin(), s.end(), hwnd);
        // Moves the window directly behind insertAfter: with [A, B, C], placing C after A gives
        // [A, C, B]. The position is searched again after the erase because the erase shifts the
        // entries. If insertAfter is no sibling, the order stays as it was.
        if (self != s.end() && std::find(s.begin(), s.end(), insertAfter) != s.end()) {
          s.erase(self);
          s.insert(std::find(s.begin(), s.end(), insertAfter) + 1, hwnd);
        }
      }
    }
  }
  // The client area depends on the size and the frame, so it is asked for when either may have
  // changed. SWP_FRAMECHANGED forces the question after a style change at the same size.
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = w->rect;
    p.rgrc[1] = w->rect;
    p.rgrc[2] = RECT{w->rect.left + w->client.left, w->rect.top + w->client.top, w->rect.left + w->client.right,
                     w->rect.top + w->client.bottom};
    p.lppos = wpH.get();
    HandleTable::Scoped pH(ht, ht.addStructure(&p));
    core::send(hwnd, WM_NCCALCSIZE, 1, pH.get());
    if (!window(hwnd)) return 0;
    RECT c = p.rgrc[0];
    w->client = RECT{c.left - w->rect.left, c.top - w->rect.top, std::max(c.left, c.right) - w->rect.left,
                     std::max(c.top, c.bottom) - w->rect.top};
  }
  if (show) w->style |= WS_VISIBLE;
  if (hide) w->style &= ~WS_VISIBLE;
  bool topLevel = w->parent == desktop();
  if (show || hide || moved || sized || (flags & SWP_FRAMECHANGED) || !(flags & SWP_NOZORDER)) windowDCsMoved(topLevelOf(hwnd));
  // Showing a top-level window activates it unless the flags, its extended style or WS_DISABLED
  // forbid it. The second branch does the same for a visible window whose stacking order is
  // changed, and that is how BringWindowToTop activates.
  if (show && topLevel && !(flags & SWP_NOACTIVATE) && !(w->exStyle & WS_EX_NOACTIVATE) &&
      !(w->style & WS_DISABLED)) {
    activate(hwnd, WA_ACTIVE);
    if (!window(hwnd)) return 0;
  } else if (!(flags & SWP_NOACTIVATE) && topLevel && (w->style & WS_VISIBLE) && tInput.active != hwnd &&
             !show && !hide && !(flags & SWP_NOZORDER)) {
    activate(hwnd, WA_ACTIVE);
    if (!window(hwnd)) return 0;
  }
  if (show || sized || moved || (flags & SWP_FRAMECHANGED) || !(flags & SWP_NOZORDER)) {
    if (w->style & WS_VISIBLE) {
      // A child window that appears, moves or changes size paints at its new place with the
      // windows inside it; a top-level window's pixels move with it, so only a new size or a
      // first showing repaints its inside.
      if (!topLevel || show || sized) RedrawWindow(hwnd, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      else invalidateWindow(*w, nullptr, true);
    }
  }
  if (show && reallyVisible(*w) && !(flags & SWP_NOREDRAW)) {
    // A window that appears draws its frame and background at once; WM_PAINT follows later.
    w->frameDirty = false;
    core::send(hwnd, WM_NCPAINT, 1, 0);
    if (!window(hwnd)) return 0;
    // The background is drawn just below, so the mark is taken off and the later paint does not
    // erase again.
    w->erase = false;
    HDC dc = GetDC(hwnd);
    core::send(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
    if (!window(hwnd)) return 0;
  }
  if (hide || moved || sized) {
    // What was under the old place shows again.
    auto d = window(desktop());
    for (HWND t : ourTopLevels()) {
      auto o = window(t);
      if (!o || t == hwnd || !(o->style & WS_VISIBLE)) continue;
      RECT r = screenRect(*o);
      // Two rectangles overlap when each starts before the other ends in both directions. Windows
      // that just touch share no pixels and are not repainted.
      if (r.left < oldScreen.right && oldScreen.left < r.right && r.top < oldScreen.bottom &&
          oldScreen.top < r.bottom) {
        invalidateWindow(*o, nullptr, true);
      }
    }
    if (auto p = window(w->parent); p && p->handle != desktop()) {
      // Only where the child stood: the parent may paint over its other children, which are not
      // asked to paint again.
      invalidateWindow(*p, &oldRect, true);
      // Siblings the child covered paint again there (with what is inside them): the parent
      // alone does not draw over them.
      if (wasVisible) {
        for (HWND sib : std::vector<HWND>(p->children)) {
          auto o = window(sib);
          if (!o || sib == hwnd || !(o->style & WS_VISIBLE)) continue;
          const RECT& r = o->rect;
          if (r.left < oldRect.right && oldRect.left < r.right && r.top < oldRect.bottom && oldRect.top < r.bottom) {
            RedrawWindow(sib, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
          }
        }
      }
    }
    (void)d;
  }
  // The screen is composed again at the old and the new place. A move reported for one of them
  // would leave either a ghost of the window or a gap.
  if (topLevel && (show || hide || moved || sized)) {
    screenChanged(oldScreen);
    screenChanged(screenRect(*w));
  }
  if (topLevel) {
    if (show) backend().windowShown(hwnd);
    else if (hide) backend().windowHidden(hwnd);
    else if ((moved || sized) && (w->style & WS_VISIBLE)) backend().windowPlaced(hwnd);
  }
  // Sent last, when place, client area and visibility are final. DefWindowProcA makes WM_MOVE and
  // WM_SIZE out of it, so a procedure that handles it without passing it on does not get those two
  // from there.
  core::send(hwnd, WM_WINDOWPOSCHANGED, 0, wpH.get());
  return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  auto w = window(hwnd);
  if (!w || hwnd == desktop() || !ownedByUs(*w)) return 0;
  // The result of the function is this earlier state, not success. It looks at the window's own
  // bit, so a child of a hidden parent can count as visible.
  BOOL wasVisible = (w->style & WS_VISIBLE) ? 1 : 0;
  bool topLevel = w->parent == desktop();
  if (cmd == SW_HIDE) {
    if (!wasVisible) return 0;
    core::send(hwnd, WM_SHOWWINDOW, 0, 0);
    if (!window(hwnd)) return wasVisible;
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!window(hwnd)) return wasVisible;
    InputState& in = tInput;
    // Activation passes on first, because the focus then goes to the window that is active now:
    // the hidden window's own top-level window if that is the active one, else whichever window
    // is.
    if (in.active == hwnd) activate(successorOf(hwnd), WA_ACTIVE);
    if (in.focus && isAncestorOrSelf(hwnd, in.focus)) {
      HWND top = topLevelOf(hwnd);
      sendFocusChange(top != hwnd && in.active == top ? top : (in.active ? in.active : 0));
    }
    return wasVisible;
  }
  bool activateIt = topLevel && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE &&
                    cmd != SW_MINIMIZE;
  // Starts as a call that changes neither place, size nor order. The branches below take bits away
  // when they have a rectangle to set.
  UINT swp = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  int x = 0, y = 0, cx = 0, cy = 0;
  if (cmd == SW_SHOWMAXIMIZED && !(w->style & WS_MAXIMIZE)) {
    // The normal place is kept in properties of our own so restoring finds it.
    w->props["#zrv.restore.l"] = w->rect.left;
    w->props["#zrv.restore.t"] = w->rect.top;
    w->props["#zrv.restore.r"] = w->rect.right;
    w->props["#zrv.restore.b"] = w->rect.bottom;
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
    RECT f = frameInsets(w->style, w->exStyle, w->menu != 0);
    // A top-level window without caption (a show, a game's screen) covers its whole monitor, task
    // bar included; a captioned one its work area.
    const bool fullScreen = (w->style & WS_CAPTION) != WS_CAPTION;
    RECT area = topLevel ? (fullScreen ? mi.rcMonitor : mi.rcWork) : RECT{0, 0, 0, 0};
    if (!topLevel) {
      if (auto p = window(w->parent)) area = RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    }
    // The side edges lie outside the area; the caption stays inside it.
    x = area.left - f.left;
    // The top uses the side border's thickness, f.left, and not f.top, which would push the
    // caption off the area. With the area {0, 0, 1024, 738} and insets 4, 23, 4, 4 the window is
    // placed at (-4, -4) with size 1032 by 746, and the caption starts at 0.
    y = area.top - f.left;
    cx = area.right - area.left + f.left + f.right;
    cy = area.bottom - area.top + f.left + f.bottom;
    swp &= ~(SWP_NOMOVE | SWP_NOSIZE);
    swp |= SWP_FRAMECHANGED;
  } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    // The properties hold edges, so width and height are differences. Without a saved place the
    // window keeps its rectangle and just changes state.
    if (w->props.count("#zrv.restore.l")) {
      x = w->props["#zrv.restore.l"];
      y = w->props["#zrv.restore.t"];
      cx = w->props["#zrv.restore.r"] - x;
      cy = w->props["#zrv.restore.b"] - y;
      swp &= ~(SWP_NOMOVE | SWP_NOSIZE);
    }
    swp |= SWP_FRAMECHANGED;
  } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
    // The place is saved from the normal state alone. Minimizing a maximized window keeps the
    // place saved earlier, otherwise restoring would bring back the maximized rectangle as the
    // normal one.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
      // A minimised child window is placed as an icon by its parent; restoring finds its place.
      w->props["#zrv.restore.l"] = w->rect.left;
      w->props["#zrv.restore.t"] = w->rect.top;
      w->props["#zrv.restore.r"] = w->rect.right;
      w->props["#zrv.restore.b"] = w->rect.bottom;
    }
    if (!(w->style & WS_MINIMIZE)) swp |= SWP_FRAMECHANGED;  // a new state: the frame and WM_SIZE follow
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  }
  if (!wasVisible) {
    core::send(hwnd, WM_SHOWWINDOW, 1, 0);
    if (!window(hwnd)) return wasVisible;
    swp |= SWP_SHOWWINDOW;
  }
  if (!activateIt) swp |= SWP_NOACTIVATE;
  // The flags are still the plain starting set, so the window is already in the wanted state.
  // Skipping SetWindowPos avoids needless messages, and at most the activation remains to be done.
  if (wasVisible && swp == (SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | (activateIt ? 0 : SWP_NOACTIVATE))) {
    if (activateIt && tInput.active != hwnd) activate(hwnd, WA_ACTIVE);
    return wasVisible;
  }
  SetWindowPos(hwnd, 0, x, y, cx, cy, swp);
  // With SWP_NOZORDER, SetWindowPos activates a window it newly shows. One that was visible
  // already, such as a maximized window being restored, is activated here.
  if (window(hwnd) && activateIt && tInput.active != hwnd && (w->style & WS_VISIBLE)) activate(hwnd, WA_ACTIVE);
  if (window(hwnd) && (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMAXIMIZED ||
                       cmd == SW_RESTORE)) {
    UINT kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    core::send(hwnd, WM_SIZE, kind, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  }
  return wasVisible;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = window(hwnd);
  if (!w) return 0;
  // The result says whether the window was disabled before the call, not whether the call worked.
  // A call that changes nothing sends no WM_ENABLE.
  BOOL wasDisabled = (w->style & WS_DISABLED) ? 1 : 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    core::send(hwnd, WM_ENABLE, 1, 0);
  } else if (!enable && !wasDisabled) {
    w->style |= WS_DISABLED;
    InputState& in = tInput;
    // Focus and capture leave the window and everything inside it before WM_ENABLE, so a disabled
    // window does not go on receiving keys or a captured mouse.
    if (in.focus && isAncestorOrSelf(hwnd, in.focus)) sendFocusChange(0);
    releaseCaptureOf(hwnd, true);
    core::send(hwnd, WM_ENABLE, 0, 0);
  }
  return wasDisabled;
}

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  auto w = window(hwnd);
  if (!w) return 0;
  BOOL wasActive = tInput.active == hwnd ? 1 : 0;
  // Changes just how the frame is drawn: in.active stays, so a later call with invert 0 can draw
  // the true state again.
  if (invert) core::send(hwnd, WM_NCACTIVATE, wasActive ? 0 : 1, 0);
  else core::send(hwnd, WM_NCACTIVATE, wasActive, 0);
  return wasActive;
}

// ---- focus, activation, capture ----------------------------------------------------------------

HWND SetFocus(HWND hwnd) {
  InputState& in = tInput;
  HWND old = in.focus;
  if (hwnd == 0) {
    sendFocusChange(0);
    return old;
  }
  auto w = window(hwnd);
  if (!w || !ownedByUs(*w) || w->threadId != app::threadId()) return 0;
  // A disabled or minimized window anywhere up to the top level refuses the focus for everything
  // inside it.
  for (auto p = w; p && p->handle != desktop(); p = window(p->parent)) {
    if (p->style & (WS_DISABLED | WS_MINIMIZE)) return 0;
  }
  HWND top = topLevelOf(hwnd);
  // The top-level window is activated first. Its default handling of WM_ACTIVATE may take the
  // focus itself, and the call below then moves it on to the wanted window.
  if (in.active != top) {
    activate(top, WA_ACTIVE);
    if (!window(hwnd)) return 0;
  }
  sendFocusChange(hwnd);
  return old;
}

HWND GetFocus() { return tInput.focus; }

HWND SetActiveWindow(HWND hwnd) {
  InputState& in = tInput;
  HWND old = in.active;
  auto w = window(hwnd);
  // 0 is accepted and leaves no window active. A child is refused here, while SetForegroundWindow
  // finds the child's top-level window itself.
  if (hwnd && (!w || w->parent != desktop() || !ownedByUs(*w))) return 0;
  activate(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return tInput.active; }

BOOL SetForegroundWindow(HWND hwnd) {
  HWND top = topLevelOf(hwnd);
  if (!top || !window(top) || !ownedByUs(*window(top))) return 0;
  activate(top, WA_ACTIVE);
  return 1;
}

HWND GetForegroundWindow() { return tInput.appActive ? tInput.active : 0; }

HWND SetCapture(HWND hwnd) {
  InputState& in = tInput;
  HWND old = in.capture;
  auto w = window(hwnd);
  if (!w || !ownedByUs(*w)) return 0;
  if (old == hwnd) return old;
  // Stored before the old holder is told, so GetCapture in its handler gives the new window, which
  // is also named in lParam. Setting the same window again sends nothing.
  in.capture = hwnd;
  if (old) core::send(old, WM_CAPTURECHANGED, 0, hwnd);
  return old;
}

BOOL ReleaseCapture() {
  InputState& in = tInput;
  if (in.capture) {
    HWND old = in.capture;
    in.capture = 0;
    core::send(old, WM_CAPTURECHANGED, 0, 0);
  }
  return 1;
}

HWND GetCapture() { return tInput.capture; }

// ---- hit testing ---------------------------------------------------------------------------------

BOOL setWindowShape(HWND hwnd, const std::vector<RECT>& rects) {
  auto w = window(hwnd);
  if (!w) return 0;
  w->shape = rects;
  windowDCsMoved(topLevelOf(hwnd));
  // What the old shape covered shows the parent (or the screen) again.
  if (w->parent == desktop()) {
    screenChanged(screenRect(*w));
    invalidateWindow(*w, nullptr, true);
  } else {
    // The child's rect is already in the parent's client coordinates and can be passed on
    // unchanged.
    InvalidateRect(w->parent, &w->rect, 1);
  }
  return 1;
}

namespace core {
namespace {

bool inShape(const Window& w, POINT screenPt) {
  // No rectangles means no shape, and the whole window can be hit. Otherwise the point is moved
  // into window coordinates, in which the shape is stored.
  if (w.shape.empty()) return true;
  RECT s = screenRect(w);
  POINT p{screenPt.x - s.left, screenPt.y - s.top};
  for (const RECT& r : w.shape) {
    if (inside(r, p)) return true;
  }
  return false;
}

// The deepest window under pt among the children of parent, or 0.
HWND hitChildren(const Window& parent, POINT pt, bool fromPoint) {
  // Goes from front to back and the first window that takes the point wins, so the order of the
  // tests matters. fromPoint adds the rules of WindowFromPoint: transparent windows, disabled
  // children and the WM_NCHITTEST question.
  for (HWND c : childrenOf(parent)) {
    auto w = window(c);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (fromPoint && (w->exStyle & WS_EX_TRANSPARENT)) continue;
    if (!inside(screenRect(*w), pt) || !inShape(*w, pt)) continue;
    if ((w->exStyle & WS_EX_LAYERED) && !layeredHit(c, pt)) continue;
    // A disabled child passes the point to its parent instead of letting a sibling behind it have
    // it. If the parent is the desktop the answer is 0.
    if (fromPoint && (w->style & WS_DISABLED) && (w->style & WS_CHILD)) return parent.handle == desktop() ? 0 : parent.handle;
    // Asked only of the calling thread's windows, since send runs the procedure right here.
    // HTTRANSPARENT makes the search go on with the window behind.
    if (fromPoint && w->threadId == app::threadId()) {
      LRESULT hit = send(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
      if (hit == HTTRANSPARENT) continue;
    }
    // Goes deeper only inside the client area. A point on the frame belongs to the window itself,
    // even if a child reaches under it.
    if (fromPoint && inside(screenClientRect(*w), pt)) {
      if (HWND deeper = hitChildren(*w, pt, true)) return deeper;
    }
    return c;
  }
  return 0;
}

}  // namespace
}  // namespace core

HWND WindowFromPoint(POINT pt) {
  auto d = window(desktop());
  HWND h = core::hitChildren(*d, pt, true);
  return h ? h : desktop();
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  auto p = window(parent);
  if (!p) return 0;
  // pt is in the parent's client coordinates. Only direct children are looked at, and hidden or
  // disabled ones count too. A point outside the parent's window gives 0, one over no child gives
  // the parent.
  POINT s = pt;
  ClientToScreen(parent, &s);
  RECT r = screenRect(*p);
  if (!inside(r, s)) return 0;
  for (HWND c : childrenOf(*p)) {
    auto w = window(c);
    if (w && inside(screenRect(*w), s) && core::inShape(*w, s)) return c;
  }
  return parent;
}

// ---- properties ----------------------------------------------------------------------------------

BOOL SetPropA(HWND hwnd, const char* name, int32_t data) {
  auto w = window(hwnd);
  if (!w || !name) return 0;
  w->props[name] = data;
  return 1;
}

int32_t GetPropA(HWND hwnd, const char* name) {
  auto w = window(hwnd);
  if (!w || !name) return 0;
  auto it = w->props.find(name);
  return it == w->props.end() ? 0 : it->second;
}

int32_t RemovePropA(HWND hwnd, const char* name) {
  auto w = window(hwnd);
  if (!w || !name) return 0;
  auto it = w->props.find(name);
  // 0 is the answer for a missing property, so it cannot be told apart from a stored 0.
  if (it == w->props.end()) return 0;
  int32_t v = it->second;
  w->props.erase(it);
  return v;
}

// ---- timers --------------------------------------------------------------------------------------

namespace core {
namespace {
thread_local ThreadTable<std::map<UINT, Timer>> tThreadTimers;
thread_local UINT tNextThreadTimer = 0x7FFF;
}  // namespace
}  // namespace core

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<Window> w;
  if (hwnd) {
    w = window(hwnd);
    if (!w || w->threadId != app::threadId()) return 0;
  } else {
    // A timer without a window ignores the caller's number and gets the thread's next one. The
    // counter is raised first, so the first is 0x8000.
    id = ++core::tNextThreadTimer;
  }
  // The shortest interval is 10 milliseconds: 0 and 1 both become 10.
  auto interval = std::chrono::milliseconds(std::max<UINT>(elapseMs, 10));
  // Captures handles and not pointers. Each tick looks them up again, so after the procedure is
  // released or the window is destroyed a tick does nothing.
  auto tick = [hwnd, id, proc] {
    DWORD now = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(EventLoop::Clock::now().time_since_epoch()).count());
    if (proc) {
      auto box = HandleTable::instance().get<ProcBox>(proc);
      if (box && box->timer) box->timer(hwnd, WM_TIMER, id, now);
      else if (box && box->window) box->window(hwnd, WM_TIMER, id, static_cast<LPARAM>(now));
    } else if (hwnd && window(hwnd)) {
      core::send(hwnd, WM_TIMER, id, 0);
    }
  };
  if (w) {
    // The old timer is removed first because emplace keeps an existing entry. Setting the same
    // number again therefore restarts the timer with the new interval and procedure.
    w->timers.erase(id);
    w->timers.emplace(id, Timer(interval, tick));
    return id ? id : 1;
  }
  core::tThreadTimers.emplace(id, Timer(interval, tick));
  return id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  if (!hwnd) return core::tThreadTimers.erase(id) ? 1 : 0;
  auto w = window(hwnd);
  if (!w) return 0;
  return w->timers.erase(id) ? 1 : 0;
}

// ---- the default procedure -----------------------------------------------------------------------

namespace core {
namespace {

LRESULT nonClientHit(const Window& w, POINT pt) {
  RECT s = screenRect(w);
  if (!inside(s, pt)) return HTNOWHERE;
  // The client area is tested first, then the sizing edges, then the parts of the caption. The
  // edges come before the buttons, so a point in the border sizes the window even next to a
  // button.
  if (inside(screenClientRect(w), pt)) return HTCLIENT;
  FrameLayout f = frameLayout(w.style, w.exStyle, menuBarRows(w, s.right - s.left), s.right - s.left, s.bottom - s.top);
  POINT p{pt.x - s.left, pt.y - s.top};
  int width = s.right - s.left, height = s.bottom - s.top;
  if ((w.style & WS_THICKFRAME) && !(w.style & WS_MAXIMIZE)) {
    int edge = f.outer;
    bool left = p.x < edge, right = p.x >= width - edge, top = p.y < edge, bottom = p.y >= height - edge;
    if (top || bottom || left || right) {
      // Corners reach further along the edge than the edge is thick. With an edge of 4 and a
      // caption of 19 a corner is 23 pixels long: in a wide window (10, 2) gives HTTOPLEFT and
      // (100, 2) gives HTTOP.
      int corner = GetSystemMetrics(SM_CYCAPTION) + edge;
      bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
      bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
      if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
      if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
      if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
      return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
  }
  if (inside(f.close, p)) return HTCLOSE;
  if (inside(f.maximize, p)) return HTMAXBUTTON;
  if (inside(f.minimize, p)) return HTMINBUTTON;
  if (inside(f.icon, p)) return HTSYSMENU;
  if (inside(f.caption, p)) return HTCAPTION;
  if (inside(f.menuBar, p)) return HTMENU;
  // What remains is frame that cannot be dragged, such as a fixed border, a client edge or the
  // line under the caption.
  return HTBORDER;
}

}  // namespace
}  // namespace core

namespace core {
namespace {

// Moving or sizing a window with the mouse (a button held on the caption or the sizing frame):
// a modal loop that takes all input until the button is released or Escape cancels.
class SizeMoveLoop final : public MenuInputSink {
 public:
  SizeMoveLoop(HWND h, int hit, POINT start) : h_(h), hit_(hit), start_(start) {
    // Kept for the whole drag: each mouse move is reckoned from it, and Escape puts the window
    // back there.
    if (auto w = window(h)) original_ = w->rect;
    // The window may set its own tracking limits.
    MINMAXINFO mm{};
    mm.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    HandleTable& ht = HandleTable::instance();
    HandleTable::Scoped mmH(ht, ht.addStructure(&mm));
    send(h, WM_GETMINMAXINFO, 0, mmH.get());
    // Read back after the message, since the window may have changed the values in mm.
    minTrack_ = mm.ptMinTrackSize;
    maxTrack_ = mm.ptMaxTrackSize;
  }
  void run() {
    MenuInputSink*& sink = menuSink();
    MenuInputSink* outer = sink;
    sink = this;
    send(h_, WM_ENTERSIZEMOVE, 0, 0);
    // The WM_ENTERSIZEMOVE handler can take long enough for the button to be up already, or
    // destroy the window. The loop would then wait for a release that has happened, so it is not
    // started.
    if ((inputState().buttons & MK_LBUTTON) && window(h_)) loop_.run();
    // Gives the input back to an outer loop if there was one. This comes before WM_EXITSIZEMOVE,
    // so that handler already gets normal input.
    sink = outer;
    if (window(h_)) send(h_, WM_EXITSIZEMOVE, 0, 0);
  }
  void key(UINT vk) override {
    if (vk == VK_ESCAPE) {
      place(original_);
      loop_.end();
    }
  }
  void character(unsigned char) override {}
  void mouseMove(POINT pt) override {
    // The distance is taken from the start of the drag and not from the last move, so a limit
    // reached on the way leaves no lasting error when the mouse comes back.
    int dx = pt.x - start_.x, dy = pt.y - start_.y;
    RECT r = original_;
    auto has = [&](std::initializer_list<int> codes) {
      for (int c : codes) {
        if (c == hit_) return true;
      }
      return false;
    };
    if (hit_ == HTCAPTION) {
      r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    } else {
      // The maximum is raised to at least the minimum, as std::clamp needs its low bound not above
      // its high one. Dragging the left edge of a window from 100 to 400 by 250, with a minimum
      // width of 112, stops at 288 and not at 350.
      int minW = minTrack_.x, minH = minTrack_.y, maxW = std::max(minW, static_cast<int>(maxTrack_.x)),
          maxH = std::max(minH, static_cast<int>(maxTrack_.y));
      if (has({HTLEFT, HTTOPLEFT, HTBOTTOMLEFT})) r.left = std::clamp(r.left + dx, r.right - maxW, r.right - minW);
      if (has({HTRIGHT, HTTOPRIGHT, HTBOTTOMRIGHT})) r.right = std::clamp(r.right + dx, r.left + minW, r.left + maxW);
      if (has({HTTOP, HTTOPLEFT, HTTOPRIGHT})) r.top = std::clamp(r.top + dy, r.bottom - maxH, r.bottom - minH);
      if (has({HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT})) r.bottom = std::clamp(r.bottom + dy, r.top + minH, r.top + maxH);
    }
    // The window sees the rectangle (screen coordinates) before it is placed and may change it:
    // WM_MOVING for a move, WM_SIZING with the edge being dragged for a size.
    HandleTable& ht = HandleTable::instance();
    HandleTable::Scoped rH(ht, ht.addStructure(&r));
    // The edge numbers of WM_SIZING run in the same order as the hit codes from HTLEFT on, so one
    // subtraction converts them: HTLEFT gives WMSZ_LEFT, and HTRIGHT the number after it.
    if (hit_ == HTCAPTION) send(h_, WM_MOVING, 0, rH.get());
    else send(h_, WM_SIZING, static_cast<WPARAM>(hit_ - HTLEFT + WMSZ_LEFT), rH.get());
    place(r);
  }
  void mouseButton(POINT, bool down) override {
    if (!down) loop_.end();
  }

 private:
  void place(const RECT& r) {
    // The window may have been destroyed by the message before. Ending the loop here keeps it from
    // holding the input for a window that is gone.
    if (!window(h_)) return loop_.end();
    SetWindowPos(h_, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HWND h_;
  int hit_;
  POINT start_;
  RECT original_;
  POINT minTrack_;
  POINT maxTrack_;
  ModalLoop loop_;
};

}  // namespace
}  // namespace core

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto win = window(hwnd);
  if (!win) return 0;
  HandleTable& ht = HandleTable::instance();
  switch (msg) {
    case WM_NCCREATE: {
      // The text is stored before WM_CREATE, so a handler of that message can already read it. The
      // answer 1 lets the creation go on.
      if (auto* cs = ht.structure<CREATESTRUCTA>(l); cs && cs->lpszName) win->text = ht.readNarrow(cs->lpszName);
      return 1;
    }
    case WM_NCCALCSIZE: {
      RECT* r = nullptr;
      // wParam tells which structure lParam carries: the parameter block of a resize, whose first
      // rectangle is used, or a single rectangle as during creation. Either way the rectangle is
      // changed in place from window to client area.
      if (w) {
        if (auto* p = ht.structure<NCCALCSIZE_PARAMS>(l)) r = &p->rgrc[0];
      } else {
        r = ht.structure<RECT>(l);
      }
      if (r) {
        // The menu bar takes as many rows as its items need at the new width.
        RECT f = frameInsets(win->style, win->exStyle, menuBarRows(*win, r->right - r->left));
        r->left += f.left;
        r->top += f.top;
        r->right -= f.right;
        r->bottom -= f.bottom;
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
      }
      return 0;
    }
    // The coordinates are read as signed 16-bit numbers, so points on a monitor left of or above
    // the primary one stay negative.
    case WM_NCHITTEST: return core::nonClientHit(*win, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    case WM_SETTEXT:
      win->text = ht.readNarrow(l);
      if ((win->style & WS_CAPTION) == WS_CAPTION) {
        win->frameDirty = true;
        // Passing the window's own invalid rectangle adds no client area. The call serves to post
        // the paint pass that draws the caption with the new text.
        invalidateWindow(*win, &win->invalid, false);
      }
      return 1;
    case WM_SETICON: {
      gdi::HICON& slot = w == ICON_BIG ? win->bigIcon : win->smallIcon;
      const gdi::HICON old = slot;
      slot = static_cast<gdi::HICON>(l);
      if ((win->style & WS_CAPTION) == WS_CAPTION && old != slot) {
        win->frameDirty = true;
        invalidateWindow(*win, &win->invalid, false);
      }
      return old;
    }
    case WM_GETICON:
      if (w == ICON_BIG) return win->bigIcon;
      // ICON_SMALL2 falls back on the big icon when there is no small one, while a plain request
      // for the small icon answers 0 then.
      if (w == ICON_SMALL2 && win->smallIcon == 0) return win->bigIcon;
      return win->smallIcon;
    case WM_GETTEXT: {
      if (w == 0) return 0;
      // wParam counts the terminating zero: the text "Hello" with a count of 4 gives "Hel" and the
      // result 3.
      size_t n = std::min(win->text.size(), static_cast<size_t>(w - 1));
      std::string out = win->text.substr(0, n);
      out.push_back('\0');
      if (!ht.write(l, out.data(), out.size())) return 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(win->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = ht.structure<WINDOWPOS>(l);
      if (!wp) return 0;
      // A changed frame can shift the client area even when the window stays in place, so
      // SWP_FRAMECHANGED sends WM_MOVE, and below WM_SIZE, despite the other flags.
      if (!(wp->flags & SWP_NOMOVE) || (wp->flags & SWP_FRAMECHANGED)) {
        send(hwnd, WM_MOVE, 0, MAKELPARAM(win->rect.left + win->client.left, win->rect.top + win->client.top));
      }
      if (window(hwnd) && (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))) {
        UINT kind = (win->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (win->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        send(hwnd, WM_SIZE, kind,
             MAKELPARAM(win->client.right - win->client.left, win->client.bottom - win->client.top));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE && !(win->style & WS_MINIMIZE)) {
        HWND f = tInput.focus;
        // A focus already inside the window is kept, so activating a dialog does not take it from
        // the field that has it.
        if (!f || !isAncestorOrSelf(hwnd, f)) sendFocusChange(hwnd);
      }
      return 0;
    case WM_NCACTIVATE:
      win->activeFrame = w != 0;
      // The frame shows the new state at once (no WM_NCPAINT later), so what a subclasser draws
      // in the caption after calling this stays.
      if (reallyVisible(*win) && !win->noRedraw) {
        win->frameDirty = false;
        drawFrame(*win, win->activeFrame);
      } else {
        win->frameDirty = true;
      }
      postPaintPass(*win);
      return 1;
    case WM_MOUSEACTIVATE:
      if (win->style & WS_CHILD) {
        // The parent is asked first, and a nonzero answer from it wins over the default.
        if (LRESULT r = send(win->parent, WM_MOUSEACTIVATE, w, l)) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (win->style & WS_CHILD) {
        if (send(win->parent, WM_SETCURSOR, w, l)) return 1;
      }
      // A parent asked about its child's client area leaves the choice to the child, whose own
      // default then sets the child's cursor.
      if (LOWORD(static_cast<uint32_t>(l)) == static_cast<uint32_t>(HTCLIENT) && static_cast<HWND>(w) == hwnd) {
        SetCursor(win->cursor ? win->cursor : LoadCursorA(0, IDC_ARROW));
        return 1;
      }
      return 0;
    case WM_ERASEBKGND: return eraseBackground(*win, static_cast<HDC>(w)) ? 1 : 0;
    case WM_SETREDRAW:
      win->noRedraw = w == 0;
      // The flag is cleared in the line above, because invalidateWindow drops its request while
      // redrawing is off.
      if (w) invalidateWindow(*win, nullptr, true);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Draws nothing, but the pair marks the area as painted. Without it the window would be
      // asked to paint again in each pass.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      drawFrame(*win, win->activeFrame);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF012 is handled like 0xF010.
      switch (w & 0xFFF0u) {
        case SC_CLOSE: send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      // Top-level windows, and child windows with a caption of their own (MDI children, inside
      // their client window), move and size with the mouse.
      if ((win->parent == desktop() || (win->style & WS_CAPTION) == WS_CAPTION) &&
          !(win->style & WS_MAXIMIZE) &&
          (static_cast<int32_t>(w) == HTCAPTION ||
           (!(win->style & WS_MINIMIZE) && static_cast<int32_t>(w) >= HTLEFT &&
            static_cast<int32_t>(w) <= HTBOTTOMRIGHT))) {
        // Returns when the drag is over, since the loop runs inside this message.
        SizeMoveLoop(hwnd, static_cast<int32_t>(w), POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}).run();
        return 0;
      }
      if (static_cast<int32_t>(w) == HTSYSMENU) {
        RECT s = screenRect(*win);
        FrameLayout f = frameLayout(win->style, win->exStyle, menuBarRows(*win, s.right - s.left), s.right - s.left,
                                    s.bottom - s.top);
        UINT cmd = runSystemMenu(hwnd, s.left + f.caption.left, s.top + f.caption.bottom + 1);
        if (cmd && window(hwnd)) send(hwnd, WM_SYSCOMMAND, cmd, 0);
        return 0;
      }
      if (static_cast<int32_t>(w) == HTMENU && win->menu) {
        auto m = menu(win->menu);
        if (!m) return 0;
        // The item rectangles are in window coordinates, so the screen point is converted before
        // the comparison. The menu loop starts with the item that was hit, and the chosen command
        // is posted, so it is handled after this message has returned.
        std::vector<RECT> items = layoutMenuBar(*win, *m);
        RECT s = screenRect(*win);
        POINT p{GET_X_LPARAM(l) - s.left, GET_Y_LPARAM(l) - s.top};
        for (size_t i = 0; i < items.size(); ++i) {
          if (inside(items[i], p)) {
            UINT cmd = runMenuLoop(hwnd, win->menu, 0, 0, 0, static_cast<int>(i));
            if (cmd) PostMessageA(hwnd, WM_COMMAND, MAKELONG(cmd, 0), 0);
            break;
          }
        }
      }
      return 0;
    case WM_NCLBUTTONUP:
      // The caption buttons act on release, not on press, and go through WM_SYSCOMMAND so that the
      // window's procedure can step in.
      if (static_cast<int32_t>(w) == HTCLOSE) send(hwnd, WM_SYSCOMMAND, SC_CLOSE, l);
      if (static_cast<int32_t>(w) == HTMINBUTTON) send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, l);
      if (static_cast<int32_t>(w) == HTMAXBUTTON)
        send(hwnd, WM_SYSCOMMAND, (win->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, l);
      return 0;
    case WM_SYSCHAR:
      // The menu bar belongs to the top-level window, so a child passes the key up to it.
      if (win->style & WS_CHILD) return send(topLevelOf(hwnd), WM_SYSCHAR, w, l);
      openMenuBarByKey(hwnd, static_cast<unsigned char>(w));
      return 0;
    case WM_SYSKEYDOWN:
      // VK_F1 + 9 is F10, which opens the menu bar without a letter, hence the 0. Bit 29 of
      // lParam, tested below for F4, says that Alt is held down.
      if (w == VK_F1 + 9) {
        HWND top = topLevelOf(hwnd);
        openMenuBarByKey(top, 0);
      } else if (w == VK_F1 + 3 && (static_cast<uint32_t>(l) & (1u << 29))) {
        send(topLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4
      }
      return 0;
    case WM_CONTEXTMENU:
      if (win->style & WS_CHILD) send(win->parent, WM_CONTEXTMENU, w, l);
      return 0;
    default: return 0;
  }
}

void resetForTests() {
  // The windows go first, while the input state, menus and queue still exist, because their
  // destroy handlers use them. A window already taken along by its owner makes DestroyWindow
  // return 0.
  std::vector<HWND> tops = core::ourTopLevels();
  for (HWND t : tops) DestroyWindow(t);
  core::tThreadTimers.clear();
  core::destroyAllMenus();
  InputState& in = tInput;
  in = InputState{};
  core::tMenuSink = nullptr;
  core::resetScreen();
  core::resetKeys();
  core::resetCaret();
  core::resetPixels();
  core::resetQueue();
  detail::resetShell();
}

int LBItemFromPt(HWND listBox, POINT screenPoint, BOOL /*autoScroll*/) {
  if (!IsWindow(listBox)) return -1;
  POINT p = screenPoint;
  if (!ScreenToClient(listBox, &p)) return -1;
  RECT client{};
  GetClientRect(listBox, &client);
  // Checked here because the list box answers a point outside its client area with the nearest
  // entry, which would look like a hit.
  if (p.x < client.left || p.y < client.top || p.x >= client.right || p.y >= client.bottom) return -1;
  const auto answer = static_cast<uint32_t>(SendMessageA(listBox, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y)));
  // The high word says the point lies beyond the last entry.
  if (HIWORD(answer) != 0) return -1;
  return static_cast<int>(LOWORD(answer));
}

}  // namespace zrv::user
