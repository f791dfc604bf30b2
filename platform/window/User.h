// The window interface components call: windows, messages, menus, the screen and the monitors,
// under the host platform's names, argument order and failure results (0, False, a null handle).
//
// Everything a component keeps in a 32-bit slot is a 32-bit number here: windows, menus,
// monitors and window procedures are handles of platform/HandleTable (unique, 0x10000 or above,
// not reused soon, so IsWindow of a destroyed window is False), and a structure passed in a
// message's lParam is registered there for the length of the call (HandleTable::structure<T>
// reaches it; the handle reaches nothing once the message is handled).
//
// Threads: windows belong to the thread that created them and are used from that thread (the
// component's user-interface thread); PostMessage, PostThreadMessage, SendMessage (run by the
// owner's thread), SendMessageTimeout and IsWindow may be called from any thread.
// Windows of other programs are not visible: the desktop window is the only foreign window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HandleTable.h"
#include "platform/window/Constants.h"

namespace zrv::user {

// The scalar types and records both layers use are the raster layer's, so a rectangle from
// GetClientRect goes straight to FillRect.
using gdi::BOOL;
using gdi::DWORD;
using gdi::HBITMAP;
using gdi::HBRUSH;
using gdi::HCURSOR;
using gdi::HDC;
using gdi::HWND;
using gdi::LONG;
using gdi::POINT;
using gdi::RECT;
using gdi::SIZE;
using gdi::UINT;
using HMENU = int32_t;
using HMONITOR = int32_t;
using HINSTANCE = int32_t;
using WNDPROC = int32_t;    // handle of a window procedure (makeWindowProc)
using TIMERPROC = int32_t;  // handle of a timer procedure (makeTimerProc)
using WPARAM = uint32_t;
using LPARAM = int32_t;
using LRESULT = int32_t;
using ATOM = uint16_t;

// The C++ form of a window procedure and of a timer procedure.
using WindowProcFn = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using TimerProcFn = std::function<void(HWND, UINT, UINT, DWORD)>;

// Registers a procedure and gives its handle (what SetWindowLong(GWL_WNDPROC) and the class take).
// The procedure lives until releaseProc.
WNDPROC makeWindowProc(WindowProcFn fn);
TIMERPROC makeTimerProc(TimerProcFn fn);
void releaseProc(int32_t proc);

// ---- message parameter helpers -----------------------------------------------------------------
constexpr uint32_t MAKELONG(uint32_t lo, uint32_t hi) { return (lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16); }
constexpr uint32_t LOWORD(uint32_t v) { return v & 0xFFFFu; }
constexpr uint32_t HIWORD(uint32_t v) { return (v >> 16) & 0xFFFFu; }
constexpr int32_t GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFFu); }
constexpr int32_t GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) >> 16); }
constexpr LPARAM MAKELPARAM(int32_t lo, int32_t hi) {
  return static_cast<LPARAM>(MAKELONG(static_cast<uint32_t>(lo), static_cast<uint32_t>(hi)));
}

// The structures of message parameters, with the platform's 32-bit layout (text and pointer
// fields are handles of HandleTable blocks).
struct CREATESTRUCTA {
  int32_t lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int32_t cy, cx, y, x;
  LONG style;
  int32_t lpszName;   // handle of the zero-terminated 1252 text
  int32_t lpszClass;  // handle of the zero-terminated class name
  DWORD dwExStyle;
};
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int32_t x, y, cx, cy;
  UINT flags;
};
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  int32_t lppos;  // handle of the WINDOWPOS
};
struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};
struct MEASUREITEMSTRUCT {
  UINT CtlType, CtlID, itemID, itemWidth, itemHeight;
  DWORD itemData;
};
struct DRAWITEMSTRUCT {
  UINT CtlType, CtlID, itemID, itemAction, itemState;
  int32_t hwndItem;  // the menu for menu items
  HDC hDC;
  RECT rcItem;
  DWORD itemData;
};
static_assert(sizeof(CREATESTRUCTA) == 48 && sizeof(WINDOWPOS) == 28 && sizeof(NCCALCSIZE_PARAMS) == 52 &&
              sizeof(MINMAXINFO) == 40 && sizeof(MEASUREITEMSTRUCT) == 24 && sizeof(DRAWITEMSTRUCT) == 48);

// The structure in lParam of a message, for a procedure that handles it (null when lParam is no
// such structure).
template <class T>
T* messageStructure(LPARAM l) {
  return HandleTable::instance().structure<T>(l);
}

// ---- classes -----------------------------------------------------------------------------------
struct WNDCLASSA {
  UINT style = 0;
  WNDPROC lpfnWndProc = 0;
  int32_t cbClsExtra = 0;
  int32_t cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  int32_t hIcon = 0;
  HCURSOR hCursor = 0;
  HBRUSH hbrBackground = 0;  // a system colour index + 1, as the platform allows
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
};
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(const char* className, HINSTANCE hInstance);
BOOL GetClassInfoA(HINSTANCE hInstance, const char* className, WNDCLASSA* out);
int GetClassNameA(HWND hwnd, char* buffer, int size);
std::string className(HWND hwnd);

// ---- windows -----------------------------------------------------------------------------------
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, int32_t param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
HWND GetDesktopWindow();
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetAncestor(HWND hwnd, UINT flags);
enum : UINT { GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3 };
HWND FindWindowA(const char* className, const char* windowName);
HWND FindWindowExA(HWND parent, HWND childAfter, const char* className, const char* windowName);
using WNDENUMPROC = std::function<BOOL(HWND, LPARAM)>;
BOOL EnumChildWindows(HWND parent, const WNDENUMPROC& fn, LPARAM l);
BOOL EnumWindows(const WNDENUMPROC& fn, LPARAM l);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
DWORD GetCurrentProcessId();

LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, const char* text);
std::string windowText(HWND hwnd);

BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL BringWindowToTop(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL FlashWindow(HWND hwnd, BOOL invert);

HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Window shapes: a set of rectangles in window coordinates outside of which the window neither
// draws nor is hit; an empty set removes the shape. (The platform takes a region handle.)
BOOL setWindowShape(HWND hwnd, const std::vector<RECT>& rects);
// The platform's form: a region of the raster layer in window coordinates, which the window then
// owns (it is deleted); 0 removes the shape. GetWindowRgn copies the shape into dest and answers
// the region kind (0 when the window has no shape).
int SetWindowRgn(HWND hwnd, gdi::HRGN region, BOOL redraw);
int GetWindowRgn(HWND hwnd, gdi::HRGN dest);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);

// ---- layered windows ---------------------------------------------------------------------------
// A top-level window with WS_EX_LAYERED is composed over what lies below it (Layered.h gives the
// rules): from its own painting with a constant alpha and/or a colour key, or from a bitmap with
// per-pixel alpha given by UpdateLayeredWindow (which also moves and sizes it). Once attributes
// are set, UpdateLayeredWindow fails, as on the platform.
enum : DWORD { LWA_COLORKEY = 1, LWA_ALPHA = 2 };
enum : DWORD { ULW_COLORKEY = 1, ULW_ALPHA = 2, ULW_OPAQUE = 4 };
enum : uint8_t { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
struct BLENDFUNCTION {
  uint8_t BlendOp;
  uint8_t BlendFlags;
  uint8_t SourceConstantAlpha;
  uint8_t AlphaFormat;
};
static_assert(sizeof(BLENDFUNCTION) == 4);
BOOL SetLayeredWindowAttributes(HWND hwnd, gdi::COLORREF key, uint8_t alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, gdi::COLORREF* key, uint8_t* alpha, DWORD* flags);
// The destination DC is not used (the screen's); a null source keeps the bitmap and only moves or
// sizes the window. The source's 32-bit pixels carry the alpha in their top byte, premultiplied.
BOOL UpdateLayeredWindow(HWND hwnd, HDC destination, const POINT* dest, const SIZE* size, HDC source,
                         const POINT* sourcePoint, gdi::COLORREF key, const BLENDFUNCTION* blend, DWORD flags);

// ---- painting ----------------------------------------------------------------------------------
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  uint8_t rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 64);
enum : UINT {
  RDW_INVALIDATE = 0x0001, RDW_INTERNALPAINT = 0x0002, RDW_ERASE = 0x0004, RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010, RDW_NOERASE = 0x0020, RDW_NOCHILDREN = 0x0040, RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100, RDW_ERASENOW = 0x0200, RDW_FRAME = 0x0400, RDW_NOFRAME = 0x0800,
};
// The client area (or part of it) needs painting: WM_PAINT follows from the event loop.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Paints what is due now (WM_NCPAINT, WM_PAINT) instead of waiting for the loop.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, int32_t region, UINT flags);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Device contexts of a window's client area, of the whole window (frame included), and with a
// window of 0 or the desktop, of the whole virtual screen.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// ---- properties --------------------------------------------------------------------------------
BOOL SetPropA(HWND hwnd, const char* name, int32_t data);
int32_t GetPropA(HWND hwnd, const char* name);
int32_t RemovePropA(HWND hwnd, const char* name);

// ---- messages ----------------------------------------------------------------------------------
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// The list box entry (from 0) at a screen point, -1 when the point is over none (common controls'
// drag-list helper; scrolling while dragging is not done).
int LBItemFromPt(HWND listBox, POINT screenPoint, BOOL autoScroll);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// The handle of DefWindowProcA as a procedure (the procedure of classes that have none).
WNDPROC defWindowProc();
UINT RegisterWindowMessageA(const char* name);

// Each thread has a message queue (MessageQueue.h). PostMessage puts a message in the queue of the
// window's thread (any thread may post; False when the window is gone or the queue holds 10,000
// messages); PostThreadMessage (and PostMessage with no window) posts a thread message. A program
// written around its own pump takes them with GetMessage/PeekMessage (a window filter takes the
// window and its children, -1 only thread messages; a range of 0, 0 takes every message) in post
// order, and passes them to TranslateMessage (a key down also posts its character) and
// DispatchMessage. Posted window messages no pump takes are dispatched by the thread's event loop
// in their turn, as is input, timers and painting, so components need no pump. GetMessage answers
// 0 with WM_QUIT after PostQuitMessage once no posted message is left, -1 for a window that is not
// one.
//
// SendMessage to a window of another thread queues the message there and waits: the owner runs it
// at its next wait (the event loop, a pump call, or its own wait for a reply), while the sender
// runs the messages sent to it meanwhile, so threads sending to each other do not deadlock.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
static_assert(sizeof(MSG) == 28);
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2 };
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM w, LPARAM l);
DWORD GetCurrentThreadId();
// Sends and waits at most timeoutMs for the answer (written to result); 0 when the time passed
// first (a message the owner had not begun is then withdrawn). SMTO_BLOCK runs no message sent to
// the caller while it waits.
enum : UINT { SMTO_NORMAL = 0, SMTO_BLOCK = 1, SMTO_ABORTIFHUNG = 2, SMTO_NOTIMEOUTIFNOTHUNG = 8 };
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT flags, UINT timeoutMs, DWORD* result);
// Answers the message sent from another thread that the caller runs now, so its sender goes on;
// the procedure's own result is then dropped. False outside such a message.
BOOL ReplyMessage(LRESULT result);
// Whether the caller runs a message sent from another thread.
BOOL InSendMessage();

// Timers: WM_TIMER to the window (or the procedure called), on the thread's event loop.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// Global atoms: strings in a process-wide table, 0xC000 and above, names compared ignoring case;
// "#n" and numbers below 0xC000 are integer atoms.
ATOM GlobalAddAtomA(const char* name);
ATOM GlobalFindAtomA(const char* name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameA(ATOM atom, char* buffer, int size);

// Hot keys: WM_HOTKEY to the window while one of the process's windows has the focus (the key
// does not reach the focus window then).
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
BOOL UnregisterHotKey(HWND hwnd, int id);

// Keys: the state of a virtual key (high bit down, low bit toggled).
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);
// The virtual key of a native key: the key's unshifted X11 key symbol (Latin-1 symbols are their
// code points), 0 when none. The German and US layouts' symbol keys get the platform's OEM codes.
UINT virtualKeyFromNative(uint32_t keysym);

// ---- screen, mouse and monitors ----------------------------------------------------------------
int GetSystemMetrics(int index);
using gdi::GetSysColor;
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursorA(HINSTANCE instance, int32_t id);
enum : int32_t {
  IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
  IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_SIZEALL = 32646,
  IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650,
};

struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
struct MONITORINFOEXA {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
  char szDevice[32];
};
static_assert(sizeof(MONITORINFO) == 40 && sizeof(MONITORINFOEXA) == 72);
HMONITOR MonitorFromPoint(POINT pt, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);  // also takes a MONITORINFOEXA by cbSize
using MONITORENUMPROC = std::function<BOOL(HMONITOR, HDC, RECT*, LPARAM)>;
BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, const MONITORENUMPROC& fn, LPARAM l);

// Display settings: the platform's DEVMODEA record (156 bytes); only the display fields are filled.
struct DEVMODEA {
  char dmDeviceName[32];
  uint16_t dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra;
  DWORD dmFields;
  int32_t dmPositionX, dmPositionY;
  DWORD dmDisplayOrientation, dmDisplayFixedOutput;
  int16_t dmColor, dmDuplex, dmYResolution, dmTTOption, dmCollate;
  char dmFormName[32];
  uint16_t dmLogPixels;
  DWORD dmBitsPerPel, dmPelsWidth, dmPelsHeight, dmDisplayFlags, dmDisplayFrequency;
  DWORD dmICMMethod, dmICMIntent, dmMediaType, dmDitherType, dmReserved1, dmReserved2, dmPanningWidth,
      dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156);
constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFFu;
constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFEu;
enum : DWORD { DM_POSITION = 0x20, DM_BITSPERPEL = 0x40000, DM_PELSWIDTH = 0x80000, DM_PELSHEIGHT = 0x100000,
               DM_DISPLAYFREQUENCY = 0x400000 };
// The settings of a display device ("\\.\DISPLAYn", compared ignoring case; null: the primary).
// Mode numbers other than the current and registry settings give only mode 0, the current one.
BOOL EnumDisplaySettingsA(const char* deviceName, DWORD modeNum, DEVMODEA* mode);

// ---- menus -------------------------------------------------------------------------------------
struct MENUITEMINFOA {
  UINT cbSize = sizeof(MENUITEMINFOA);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = 0;
  HBITMAP hbmpChecked = 0;
  HBITMAP hbmpUnchecked = 0;
  DWORD dwItemData = 0;
  char* dwTypeData = nullptr;  // the text buffer (1252)
  UINT cch = 0;
  HBITMAP hbmpItem = 0;
};
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, uint32_t idOrSubMenu, const char* text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, uint32_t idOrSubMenu, const char* text);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuStringA(HMENU menu, UINT id, char* buffer, int size, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
LONG GetMenuCheckMarkDimensions();
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Shows the popup menu at (x, y) and runs the menu loop (a modal loop of the thread's event loop)
// until an item is chosen or the menu is closed. With TPM_RETURNCMD the chosen command is the
// result (0 when none); otherwise WM_COMMAND is posted to the window and the result is True.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* rect);
BOOL EndMenu();
// The screen rectangle of a menu item by position: an item of the window's menu bar, or of a popup
// menu the menu loop shows now (the window is not needed then). FALSE for a menu that is neither.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect);

// ---- clipboard ---------------------------------------------------------------------------------
// The process's clipboard (Clipboard.h). Open, empty and set while one thread holds it open; the
// clipboard is held by a thread, not a window, and another thread's OpenClipboard fails until it
// is closed. SetClipboardData takes CF_BITMAP only: the clipboard keeps the bitmap's pixels and
// deletes the bitmap, which it owns from then on. GetClipboardData(CF_BITMAP) gives a bitmap the
// clipboard owns, valid until CloseClipboard. Texts and device-independent bitmaps travel in
// global memory on the platform, which this layer does not have: their formats are answered by
// IsClipboardFormatAvailable only (the forms layer's Clipboard object carries texts).
using HANDLE = int32_t;
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// ---- input for tests and back ends -------------------------------------------------------------
// Input enters here: the headless back end's tests call these, a real back end feeds its events
// through them. Coordinates are screen pixels.
namespace input {
void mouseMove(int x, int y);
// button: 0 left, 1 right, 2 middle.
void mouseDown(int button);
void mouseUp(int button);
void click(int x, int y, int button = 0);
// The wheel turned by delta (120 a notch away from the user), as WM_MOUSEWHEEL to the focus window.
void mouseWheel(int delta);
void keyDown(UINT vk);
void keyUp(UINT vk);
// Text typed: UTF-8, delivered as WM_CHAR of 1252 bytes ("?" for characters 1252 lacks).
void typeText(std::string_view utf8);
// A key pressed and released with its character when it has one.
void pressKey(UINT vk);
}  // namespace input

// ---- screenshots ---------------------------------------------------------------------------------
// A top-level window's pixels (frame included) or the composed virtual screen, as 0x00RRGGBB
// values, rows top first; and the same written as PNG files.
bool captureWindow(HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height);
bool captureScreen(std::vector<uint32_t>& pixels, int& width, int& height);
bool saveWindowPng(HWND hwnd, const std::string& path);
bool saveScreenPng(const std::string& path);

// ---- presenting a picture ----------------------------------------------------------------------
// Shows a 32-bit picture (width x height pixels, rows `pitch` bytes apart, top first) in the
// rectangle `target` of a window's client area (client coordinates; null: the whole client area),
// scaled by nearest sampling; the rest of the client area turns black. For programs that draw
// their own frames (a game's back buffer): the back end shows the picture at once (SDL2 by one
// texture update and one copy), or, headless, the pixels land in the window's frame buffer, without
// a paint pass, and stay until the window paints over them. False for a window that is not ours, a
// picture of no pixels or a pitch shorter than a row.
BOOL presentPixels(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch, const RECT* target);

// ---- headless screen layout --------------------------------------------------------------------
struct MonitorLayout {
  RECT bounds;
  RECT work;
  int bitsPerPixel = 32;
  int refreshRate = 60;
};
// Sets the monitors (the first is the primary and must contain 0,0); existing monitor handles
// become invalid. The default is one 1024x768 monitor with a 30-pixel task bar at the bottom.
void setMonitorLayout(const std::vector<MonitorLayout>& monitors);
std::vector<MonitorLayout> monitorLayout();
// Twips per pixel of the screen: 15 unless a setting changes it.
int twipsPerPixel();
void setTwipsPerPixel(int twips);

// Destroys every window, menu and timer of the calling thread and resets focus, capture and the
// mouse (between tests).
void resetForTests();

}  // namespace zrv::user
