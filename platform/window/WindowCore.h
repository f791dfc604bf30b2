// The C++ core under the window interface: windows, classes, menus and the state of the thread's
// input (focus, activation, capture, mouse), shared by the files of this folder.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/draw/Surface.h"
#include "platform/window/User.h"

namespace zrv::user::core {

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct ProcBox {
  WindowProcFn window;
  TimerProcFn timer;
};

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  int extraBytes = 0;
  bool system = false;
};

struct Window {
  HWND handle = 0;
  // The handle while the window is registered, 0 once destroyed (HandleCache trusts it).
  std::atomic<Handle> liveHandle{0};
  std::shared_ptr<WindowClass> cls;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  int32_t id = 0;
  int32_t userData = 0;
  HWND parent = 0;  // the desktop for top-level windows
  HWND owner = 0;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect;                   // in the parent's client coordinates (the screen for top-level ones)
  RECT client;                 // the client area in window coordinates
  WNDPROC proc = 0;
  std::map<std::string, int32_t, NoCaseLess> props;
  std::vector<uint8_t> extra;
  HMENU menu = 0;
  uint32_t threadId = 0;
  uint32_t processId = 0;
  LoopHandle loop;
  bool destroying = false;
  bool created = false;
  std::vector<RECT> shape;
  std::map<UINT, Timer> timers;
  // Painting: the part of the client area to paint (empty when none) and whether the frame needs
  // drawing.
  RECT invalid;
  bool erase = false;
  bool frameDirty = true;
  bool noRedraw = false;  // WM_SETREDRAW off
  bool activeFrame = false;
  int menuBarOpen = -1;  // the menu bar item whose popup is open
  HCURSOR cursor = 0;
  // WM_SETICON's icons (the caller keeps them): the caption shows the small one, else the large.
  gdi::HICON smallIcon = 0;
  gdi::HICON bigIcon = 0;
};

struct MenuItem {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HMENU subMenu = 0;
  HBITMAP checked = 0;
  HBITMAP unchecked = 0;
  HBITMAP bitmap = 0;
  DWORD data = 0;
  std::string text;
  bool measured = false;
  SIZE size;
};

struct Menu {
  HMENU handle = 0;
  bool popup = false;
  std::vector<MenuItem> items;
  HWND window = 0;  // the window whose menu bar this is
};

std::shared_ptr<Window> window(HWND h);
// Every thread's top-level windows are children of the one desktop window, so its child list is
// changed and read by several threads: every child list is changed under this lock, and read
// through childrenOf (a copy taken under it) wherever the parent may be the desktop.
std::recursive_mutex& childListLock();
std::vector<HWND> childrenOf(const Window& w);
std::shared_ptr<Menu> menu(HMENU h);
HWND desktop();
// The top-level window a window belongs to (itself when it is one).
HWND topLevelOf(HWND h);
uint32_t desktopProcessId();

// Window geometry in screen coordinates.
RECT screenRect(const Window& w);
RECT screenClientRect(const Window& w);
// Whether the window and all its ancestors are visible.
bool reallyVisible(const Window& w);

// Where the parts of a window's frame lie for its style, in window coordinates (empty rectangles
// for parts it does not have). Drawing and hit testing both use this, so they agree.
struct FrameLayout {
  int outer = 0;       // the frame proper: sizing frame, dialog frame or border
  int clientEdge = 0;  // the sunken edge of WS_EX_CLIENTEDGE (2) or WS_EX_STATICEDGE (1)
  RECT caption;        // without the line below it
  RECT close, maximize, minimize, icon;
  RECT menuBar;        // without the line below it
  RECT client;
};
// menuRows: the rows of the menu bar (0 without one; a bar wraps when its items do not fit).
FrameLayout frameLayout(DWORD style, DWORD exStyle, int menuRows, int width, int height);
// Frame sizes the layer draws for a style (left, top, right, bottom thickness including the
// caption and the menu bar).
RECT frameInsets(DWORD style, DWORD exStyle, int menuRows);
// The rows the window's menu bar takes at a window width (0 without a menu bar).
int menuBarRows(const Window& w, int width);

// Sends a message through the window's procedure chain.
LRESULT send(HWND h, UINT msg, WPARAM w, LPARAM l);

// Input state of the thread.
struct InputState {
  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  HWND pressed = 0;  // implicit grab: the window a button went down in
  UINT buttons = 0;  // MK_ bits
  POINT cursor;
  std::optional<RECT> clip;
  uint8_t keys[256] = {};
  bool appActive = false;
  int lastButton = 0;  // the button of the last press or release: 0 left, 1 right, 2 middle
};
InputState& inputState();

// The open menu loop, if any, gets input before the windows.
struct MenuInputSink {
  virtual ~MenuInputSink() = default;
  virtual void key(UINT vk) = 0;
  virtual void character(unsigned char c) = 0;
  virtual void mouseMove(POINT pt) = 0;
  virtual void mouseButton(POINT pt, bool down) = 0;
};
MenuInputSink*& menuSink();

// Called when a window is destroyed (menus of the window, timers).
void forgetWindowMenus(HWND h);
// The caret (Caret.cpp): off the pixels while a window of its top-level window paints, gone with
// its window, and dropped between tests.
void caretPaintBegins(HWND h);
void caretPaintEnds(HWND h);
void forgetCaret(HWND h);
void resetCaret();
void destroyAllMenus();
void resetScreen();
void resetKeys();
// The character a key gives with Shift held or not (0 for keys that give none).
char charOfKey(UINT vk, bool shift);

// Marks part of the client area (all of it and the frame when null) for the next paint pass.
void invalidateWindow(Window& w, const RECT* clientRect, bool erase);

// Paints the window's frame and client area now when they need it, then its children.
void paintNow(HWND h, bool children);

// Drawing by the layer (the raster side of the window layer).
// Draws the window's frame, caption and menu bar in active or inactive colours.
void drawFrame(Window& w, bool active);
// Fills the client area of the DC's window with the class background.
bool eraseBackground(Window& w, HDC dc);
// Paints the plain items of an open popup menu (owner-drawn ones get WM_DRAWITEM).
void paintMenuPopup(HDC dc, const struct PopupLayout& layout, const Menu& m);
// The frame buffer of a top-level window (made or resized on demand).
std::shared_ptr<draw::Surface> windowSurface(HWND top);
// The open DCs of the windows in a top-level window follow a window there that moved, changed size,
// shape or stacking, or appeared or went away: they draw where it is now.
void windowDCsMoved(HWND top);
// A screen area changed (a top-level window appeared, moved, repainted or went away).
void screenChanged(const RECT& r);
// A top-level window's pixels are no longer needed.
void forgetPixels(HWND top);
// Drops every frame buffer, the screen and open DCs (between tests).
void resetPixels();

// Copies a top-level window's pixels (frame included) into a 32-bit XRGB buffer of a back end;
// false when the layer keeps no pixels for it.
bool copyWindowPixels(HWND h, void* pixels, int pitch, int width, int height, bool xrgb);

}  // namespace zrv::user::core
