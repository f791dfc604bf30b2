/*
 * Owns the window, the pixel buffers and the input state of the display. SETUP creates the window,
 * allocates the buffers and lends the current one to screen, where programs draw. RENDER shows
 * that buffer and lends the next one; DOEVENTS pumps messages into windowProc, which updates
 * keyboard, mouse and clientRect. Drawing and mouse input both go through viewRect, so pointer
 * positions match the picture. QUIT, the destruction of the window and a failed buffer set-up end
 * the whole process and do not return.
 */
#include "engine/display/Server.h"

#include <cstdlib>
#include <string>

#include "platform/EventLoop.h"
#include "platform/forms/MessageBox.h"
#include "platform/window/Constants.h"
#include "platform/window/MessageBox.h"

namespace zrv::nerrix {

using namespace zrv::user;

QZSERVER vServer;
QZSERVER& SERVER = vServer;
RESOURCE& SCREEN = vServer.screen;

namespace {

// Ends the process at once, without clean-up, as the end of the display does.
[[noreturn]] void endProcess(int code) { std::_Exit(code); }

constexpr int kCaptionHeight = 19;

}  // namespace

// Sets only the size of the picture; its pixels come with the lock at the end of SETUP.
QZSERVER::QZSERVER() : title("ZRVGE Server", "Title"), className("ZRVGE Server", "ClassName") {
  screen.RENAME("ZRVGE Server");
  screen.width = 800;
  screen.height = 600;
}

QZSERVER::~QZSERVER() {
  if (proc_) releaseProc(proc_);
}

void QZSERVER::CONNECT(int32_t hwnd) { window = hwnd; }

std::string QZSERVER::titleText() const {
  const char* t = const_cast<RESOURCE&>(title).operator char*();
  return t ? std::string(t) : std::string();
}

void QZSERVER::SETUP(HINSTANCE hInstance) {
  if (fullScreen) {
    windowWidth = screen.width;
    windowHeight = screen.height;
  }
  instance = hInstance;
  // Made once and reused if SETUP runs again; the destructor releases it.
  if (!proc_) {
    proc_ = makeWindowProc([this](HWND h, UINT m, WPARAM w, LPARAM l) { return windowProc(h, m, w, l); });
  }
  const char* name = className.operator char*();
  windowClass = WNDCLASSA{};
  windowClass.style = CS_BYTEALIGNCLIENT | CS_OWNDC;
  windowClass.lpfnWndProc = proc_;
  windowClass.hInstance = hInstance;
  windowClass.hIcon = 0;  // the instance holds no icons here
  windowClass.hCursor = 0;
  windowClass.hbrBackground = COLOR_WINDOW + 1;
  windowClass.lpszMenuName = "";
  windowClass.lpszClassName = name;

  if (sizeable) windowStyle |= WS_THICKFRAME;
  if (minimizeBox) windowStyle |= WS_MINIMIZEBOX;
  if (maximizeBox) windowStyle |= WS_MAXIMIZEBOX;
  if (systemMenu) windowStyle |= WS_SYSMENU;
  const std::string text = titleText();
  if (!text.empty()) windowStyle |= WS_CAPTION;
  // An overlapped window always gets a caption from the window layer, as on the platform; a
  // window without a title is a pop-up one so that it has none.
  if (text.empty()) windowStyle |= WS_POPUP;

  // If registering the class or creating the window fails, SETUP returns before the buffers are
  // allocated. With empty buffers lock and present do nothing.
  if (!RegisterClassA(&windowClass)) return;

  // Display modes are only recorded: nothing switches them.
  requestedMode = DEVMODEA{};
  requestedMode.dmSize = sizeof(DEVMODEA);
  requestedMode.dmPelsWidth = static_cast<DWORD>(screen.width);
  requestedMode.dmPelsHeight = static_cast<DWORD>(screen.height);
  requestedMode.dmDisplayFrequency = 60;
  requestedMode.dmDisplayFlags = 0;
  requestedMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  savedMode = DEVMODEA{};
  savedMode.dmSize = sizeof(DEVMODEA);
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &savedMode);
  if (requestedMode.dmPelsWidth == savedMode.dmPelsWidth && requestedMode.dmPelsHeight == savedMode.dmPelsHeight) {
    requestedMode.dmPelsWidth = 0xFFFFFFFFu;
  } else {
    // A differing mode is recorded with the current refresh rate in place of the 60 above.
    requestedMode.dmDisplayFrequency = savedMode.dmDisplayFrequency;
  }

  // These now become outer sizes: with a frame of 4 pixels, 640 x 480 grows to 648 x 507. Full
  // screen needs them too, because centre uses them once the display is switched to a window.
  windowWidth += 2 * GetSystemMetrics(SM_CXFRAME);
  windowHeight += 2 * GetSystemMetrics(SM_CYFRAME) + kCaptionHeight;

  const DWORD exStyle = topMost ? WS_EX_TOPMOST : 0;
  if (!fullScreen) {
    window = CreateWindowExA(exStyle, name, text.c_str(), windowStyle, CW_USEDEFAULT, CW_USEDEFAULT, windowWidth,
                             windowHeight, 0, 0, hInstance, 0);
    if (!window) return;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    centre();
  } else {
    // A borderless window covering the monitor stands in for the display-mode change.
    window = CreateWindowExA(exStyle, name, "", WS_VISIBLE | WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0, hInstance, 0);
    if (!window) return;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  GetClientRect(window, &clientRect);

  DOEVENTS();

  // The product is formed in 64 bits because two large sides can overflow 32. The limit keeps the
  // size in bytes, at 4 per pixel, within an int32_t; 800 x 600 needs 480000 pixels.
  const int64_t pixels = int64_t{screen.width} * screen.height;
  if (screen.width < 1 || screen.height < 1 || pixels > INT32_MAX / 4) failSetup("Back buffer creation failed");
  // Both buffers are allocated even in a window, since full screen can be switched on later and
  // then alternates between them.
  for (auto& b : buffers_) b.assign(static_cast<size_t>(pixels), 0u);
  current_ = 0;
  lock();
}

void QZSERVER::failSetup(const char* text) {
  MESSAGE(text, 0, nullptr);
  if (window && IsWindow(window)) {
    // Its destruction would end the process with 0: a failed set-up ends with 1.
    SetWindowLongA(window, GWL_WNDPROC, defWindowProc());
    DestroyWindow(window);
  }
  endProcess(1);
}

void QZSERVER::centre() {
  int x = (GetSystemMetrics(SM_CXSCREEN) - windowWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - windowHeight) / 2;
  // SWP_FRAMECHANGED makes a style set just before, as in toggleFullScreen, take effect on the
  // frame. SWP_NOZORDER leaves the window's place in the stack alone.
  SetWindowPos(window, 0, x, y, windowWidth, windowHeight, SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Points screen at the current buffer. The memory still belongs to buffers_, so it must not be
// reallocated while screen is in use; SETUP allocates first and locks afterwards.
void QZSERVER::lock() {
  if (locked) return;
  auto& buffer = buffers_[current_];
  if (buffer.empty()) return;
  locked = true;
  screen.BORROWPIXELS(buffer.data(), screen.width, screen.height);
}

// Only clears the flag, so that the next lock points screen at the buffer that is current by then.
void QZSERVER::unlock() { locked = false; }

// Gives the part of the client area that shows the picture: all of it in a window, a centred part
// in full screen. For 800 x 600 on 1920 x 1080, 1920 * 600 exceeds 1080 * 800, so w = 1080 * 800 /
// 600 = 1440 and left = 240. Multiplying crosswise compares the aspects without fractions.
RECT QZSERVER::viewRect() const {
  RECT client = clientRect;
  if (!fullScreen || screen.width < 1 || screen.height < 1) return RECT{0, 0, client.right, client.bottom};
  const int64_t cw = client.right, ch = client.bottom;
  int64_t w = cw, h = ch;
  // Keep the picture's aspect: the side that does not fit shrinks.
  if (cw * screen.height > ch * screen.width) {
    w = ch * screen.width / screen.height;
  } else {
    h = cw * screen.height / screen.width;
  }
  const auto left = static_cast<int32_t>((cw - w) / 2), top = static_cast<int32_t>((ch - h) / 2);
  return RECT{left, top, left + static_cast<int32_t>(w), top + static_cast<int32_t>(h)};
}

void QZSERVER::present() {
  if (!window || buffers_[current_].empty()) return;
  RECT view = viewRect();
  presentPixels(window, buffers_[current_].data(), screen.width, screen.height, screen.width * 4, &view);
}

void QZSERVER::RENDER() {
  // The order matters: the finished buffer is shown before current_ changes, and lock then lends
  // the new current one. In full screen that buffer still holds an older frame, so a program has
  // to redraw the whole picture.
  unlock();
  present();
  // Full screen keeps two buffers like a flip chain: the next frame is drawn into the other one.
  if (fullScreen && !buffers_[1].empty()) current_ ^= 1;
  lock();
}

void QZSERVER::DOEVENTS() {
  keyboard.currentKey = 0;
  // Restarts a looping MIDI segment whose time is up.
  sound.MIDI(sound.path, -666, sound.playFrom, sound.playTo);
  EventLoop::current().yield();
  MSG msg{};
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    // A quit message belongs to no window and would not reach windowProc, so it is handled here.
    if (msg.message == WM_QUIT) QUIT();
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void QZSERVER::QUIT() {
  unlock();
  // The window's destruction ends the process; without one the process ends here.
  if (window && IsWindow(window) && GetWindowLongA(window, GWL_WNDPROC) == proc_) {
    // WM_CLOSE destroys the window, and WM_DESTROY then ends the process. A window from CONNECT
    // that has another procedure is left alone, and the process ends below.
    CallWindowProcA(proc_, window, WM_CLOSE, 0, 0);
  }
  endProcess(0);
}

int32_t QZSERVER::MESSAGE(const char* text, int32_t type, const char* caption) {
  forms::installMessageBoxPresenter();
  // A null caption selects the window's title, and a null text is replaced before the call.
  const std::string t = caption ? std::string(caption) : titleText();
  return MessageBoxA(window, text ? text : "", t.c_str(), static_cast<UINT>(type));
}

void QZSERVER::DEBUG(const char* text) { MESSAGE(text, 0, "Debug"); }

void QZSERVER::DEBUG(const char* caption, const char* text) { MESSAGE(text, 0, caption); }

void QZSERVER::DEBUG(int32_t value) { MESSAGE(std::to_string(value).c_str(), 0, "Debug"); }

void QZSERVER::DEBUG(const char* text, int32_t value) {
  // DEBUG("count", 3) shows "count: 3".
  const std::string s = std::string(text ? text : "") + ": " + std::to_string(value);
  MESSAGE(s.c_str(), 0, "Debug");
}

void QZSERVER::toggleFullScreen() {
  fullScreen = !fullScreen;
  if (fullScreen) {
    SetWindowTextA(window, "");
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_VISIBLE | WS_POPUP));
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoA(monitor, &info);
    // The monitor's bounds are desktop coordinates, so the size is a difference: a second monitor
    // from 1920 to 3840 is 1920 wide.
    SetWindowPos(window, 0, info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right - info.rcMonitor.left,
                 info.rcMonitor.bottom - info.rcMonitor.top, SWP_NOZORDER | SWP_FRAMECHANGED);
  } else {
    SetWindowTextA(window, titleText().c_str());
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(windowStyle));
    centre();
  }
  // viewRect works from clientRect, so it has to match the new size before the next frame or mouse
  // message.
  GetClientRect(window, &clientRect);
}

LRESULT QZSERVER::windowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    // Arrives while CreateWindowExA is still running, so window is not set yet and hwnd has to be
    // used.
    case WM_CREATE:
      if (fullScreen) {
        SetWindowPos(hwnd, topMost ? HWND_TOPMOST : HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), 0);
      } else {
        SetWindowPos(hwnd, topMost ? HWND_TOPMOST : HWND_TOP, 0, 0, windowWidth, windowHeight, 0);
      }
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      endProcess(0);
    case WM_SIZE: {
      LRESULT r = DefWindowProcA(hwnd, msg, w, l);
      GetClientRect(hwnd, &clientRect);
      return r;
    }
    case WM_ERASEBKGND:
      // The picture comes from RENDER and stays until the next one.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // The pair marks the area as painted; without it the system would keep sending WM_PAINT.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 1;
    }
    case WM_CLOSE:
      // WM_DESTROY already ends the process inside this call. QUIT does not return either, so the
      // case cannot fall through.
      DestroyWindow(window);
      QUIT();
    case WM_KEYDOWN: {
      const auto k = static_cast<int32_t>(w);
      keyboard.lastKey = k;
      keyboard.currentKey = k;
      // The code is checked against the table's size before it is used as an index; lastKey and
      // currentKey take it in any case.
      if (k >= 0 && k < KEYBOARD::kKeyCount) keyboard.keys[k] = 1;
      if (k == VK_NUMLOCK) toggleFullScreen();
      if (k == VK_SCROLL) QUIT();
      return DefWindowProcA(hwnd, msg, w, l);
    }
    case WM_KEYUP: {
      const auto k = static_cast<int32_t>(w);
      if (k >= 0 && k < KEYBOARD::kKeyCount) keyboard.keys[k] = 0;
      return DefWindowProcA(hwnd, msg, w, l);
    }
    case WM_SETCURSOR:
      // Hides the pointer over the client area only; elsewhere the default processing picks the
      // one for the frame.
      if (LOWORD(static_cast<DWORD>(l)) == HTCLIENT) {
        SetCursor(0);
        return 1;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      // Converts client pixels into picture pixels. With the view of 1440 starting at 240 and a
      // picture 800 wide, mx = 960 gives 720 * 800 / 1440 = 400. Positions beside the picture are
      // not clamped: mx = 0 gives -133.
      const RECT view = viewRect();
      const int64_t vw = view.right - view.left, vh = view.bottom - view.top;
      const int64_t mx = LOWORD(static_cast<DWORD>(l)), my = HIWORD(static_cast<DWORD>(l));
      // A window of no client area keeps the old position.
      const int32_t x = vw > 0 ? static_cast<int32_t>((mx - view.left) * screen.width / vw) : mouse.x;
      const int32_t y = vh > 0 ? static_cast<int32_t>((my - view.top) * screen.height / vh) : mouse.y;
      SetCursor(0);
      // The movement is taken before the old position is overwritten, and it covers this one
      // message only.
      mouse.dx = x - mouse.x;
      mouse.dy = y - mouse.y;
      // The middle button is masked out, although its messages still update the position.
      mouse.buttons = static_cast<int32_t>(w & (MK_LBUTTON | MK_RBUTTON | MK_SHIFT));
      mouse.x = x;
      mouse.y = y;
      return 1;
    }
    default:
      break;
  }
  // Full screen takes the default processing too: the window layer computes the frame, the
  // client area and the sizes through it.
  return DefWindowProcA(hwnd, msg, w, l);
}

}  // namespace zrv::nerrix
