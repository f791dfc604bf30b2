// Stands in for the window layer's drawing until the raster layer is there.
#include "platform/window/MenuLayout.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
// Answers the window layer's drawing calls without any pixels: device contexts come back as 0, and
// captures and saves report failure. The paint cycle still keeps its state, because BeginPaint
// hands out the window's pending area and clears it.
void drawFrame(Window&, bool) {}
bool eraseBackground(Window& w, HDC) { return w.cls->background != 0; }
void paintMenuPopup(HDC, const PopupLayout&, const Menu&) {}
void screenChanged(const RECT&) {}
void forgetPixels(HWND) {}
bool copyWindowPixels(HWND, void*, int, int, int, bool) { return false; }
}  // namespace core

HDC GetDC(HWND) { return 0; }
HDC GetWindowDC(HWND) { return 0; }
int ReleaseDC(HWND, HDC) { return 0; }
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  auto w = core::window(hwnd);
  if (!w || !ps) return 0;
  *ps = PAINTSTRUCT{};
  ps->rcPaint = w->invalid;
  bool erase = w->erase;
  // Cleared before WM_ERASEBKGND goes out, so an area the handler invalidates again stays pending
  // for the next paint.
  w->invalid = RECT{};
  w->erase = false;
  ps->fErase = erase ? (core::send(hwnd, WM_ERASEBKGND, 0, 0) ? 0 : 1) : 1;
  return 0;
}
BOOL EndPaint(HWND, const PAINTSTRUCT* ps) { return ps ? 1 : 0; }
bool captureWindow(HWND, std::vector<uint32_t>&, int&, int&) { return false; }
bool captureScreen(std::vector<uint32_t>&, int&, int&) { return false; }
bool saveWindowPng(HWND, const std::string&) { return false; }
bool saveScreenPng(const std::string&) { return false; }
}  // namespace zrv::user
