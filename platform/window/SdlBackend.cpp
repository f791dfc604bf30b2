// The SDL2 back end: every visible top-level window is a borderless SDL window at the same place
// and size, showing the pixels the layer keeps for it (frame and caption included, drawn by us);
// real input becomes the layer's input through the thread's event loop. Pictures a program
// presents itself go through a software renderer of the window: one streaming-texture update and
// one scaled copy per frame. Under SDL's dummy video driver (SDL_VIDEODRIVER=dummy) the windows
// exist only in SDL, without input, pointer, monitors of the host or clipboard. The pointer is warped
// and confined through Xlib, monitors come from RandR 1.5 (which sees Xvfb's monitors) or SDL; the
// clipboard is the X selection (HostClipboard.h).
// Our headers come first: Xlib's macros (None, True, Status ...) must not reach them. The file
// is kept out of unity batches for the same reason.
#include <cstring>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Surface.h"
#include "platform/window/Backend.h"
#include "platform/window/HostClipboard.h"
#include "platform/window/Layered.h"
#include "platform/window/WindowCore.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>

namespace zrv::user {
namespace {

// SDL's key codes of keys without a character, to the X key symbols the key table knows.
uint32_t keysymOfSdl(SDL_Keycode k) {
  if (!(k & SDLK_SCANCODE_MASK)) {
    switch (k) {
      case SDLK_RETURN: return 0xFF0D;
      case SDLK_ESCAPE: return 0xFF1B;
      case SDLK_BACKSPACE: return 0xFF08;
      case SDLK_TAB: return 0xFF09;
      case SDLK_DELETE: return 0xFFFF;
      default: return static_cast<uint32_t>(k);  // characters: their code point, as Latin-1 key symbols
    }
  }
  switch (k) {
    case SDLK_F1: return 0xFFBE; case SDLK_F2: return 0xFFBF; case SDLK_F3: return 0xFFC0;
    case SDLK_F4: return 0xFFC1; case SDLK_F5: return 0xFFC2; case SDLK_F6: return 0xFFC3;
    case SDLK_F7: return 0xFFC4; case SDLK_F8: return 0xFFC5; case SDLK_F9: return 0xFFC6;
    case SDLK_F10: return 0xFFC7; case SDLK_F11: return 0xFFC8; case SDLK_F12: return 0xFFC9;
    case SDLK_HOME: return 0xFF50; case SDLK_LEFT: return 0xFF51; case SDLK_UP: return 0xFF52;
    case SDLK_RIGHT: return 0xFF53; case SDLK_DOWN: return 0xFF54; case SDLK_PAGEUP: return 0xFF55;
    case SDLK_PAGEDOWN: return 0xFF56; case SDLK_END: return 0xFF57; case SDLK_INSERT: return 0xFF63;
    case SDLK_LSHIFT: return 0xFFE1; case SDLK_RSHIFT: return 0xFFE2; case SDLK_LCTRL: return 0xFFE3;
    case SDLK_RCTRL: return 0xFFE4; case SDLK_CAPSLOCK: return 0xFFE5; case SDLK_LALT: return 0xFFE9;
    case SDLK_RALT: return 0xFFEA; case SDLK_LGUI: return 0xFFEB; case SDLK_RGUI: return 0xFFEC;
    case SDLK_APPLICATION: return 0xFF67; case SDLK_PAUSE: return 0xFF13; case SDLK_PRINTSCREEN: return 0xFF61;
    case SDLK_NUMLOCKCLEAR: return 0xFF7F; case SDLK_SCROLLLOCK: return 0xFF14;
    case SDLK_KP_ENTER: return 0xFF8D; case SDLK_KP_MULTIPLY: return 0xFFAA; case SDLK_KP_PLUS: return 0xFFAB;
    case SDLK_KP_MINUS: return 0xFFAD; case SDLK_KP_PERIOD: return 0xFFAE; case SDLK_KP_DIVIDE: return 0xFFAF;
    case SDLK_KP_0: return 0xFFB0; case SDLK_KP_1: return 0xFFB1; case SDLK_KP_2: return 0xFFB2;
    case SDLK_KP_3: return 0xFFB3; case SDLK_KP_4: return 0xFFB4; case SDLK_KP_5: return 0xFFB5;
    case SDLK_KP_6: return 0xFFB6; case SDLK_KP_7: return 0xFFB7; case SDLK_KP_8: return 0xFFB8;
    case SDLK_KP_9: return 0xFFB9;
    default: return 0;
  }
}

int sdlButton(uint8_t b) { return b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : 0; }

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    EventLoop::current().unwatch(source_);
    for (auto& [id, c] : cursors_) SDL_FreeCursor(c);
    for (auto& [h, c] : iconCursors_)
      if (c) SDL_FreeCursor(c);
    for (auto& [h, p] : pictures_) dropPicture(p);
    for (auto& [h, win] : windows_) SDL_DestroyWindow(win);
    windows_.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool start() {
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    const bool dummy = wanted && std::strcmp(wanted, "dummy") == 0;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, dummy ? "dummy" : "x11");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (dummy) return true;
    // The display connection: a hidden probe window gives SDL's Xlib display.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!probe) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(probe, &info) && info.subsystem == SDL_SYSWM_X11) display_ = info.info.x11.display;
    SDL_DestroyWindow(probe);
    if (!display_) return false;
    source_ = EventLoop::current().addInputSource(
        ConnectionNumber(display_), [this] { return XPending(display_) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); },
        [this] { dispatch(); });
    hostClipboard_ = openX11Clipboard();
    return true;
  }

  std::string name() const override { return "sdl"; }

  // Monitors as SDL sees them, or as RandR 1.5 does where it sees more (a single X screen split
  // into monitors, as Xvfb and some drivers set up).
  std::optional<std::vector<MonitorLayout>> monitors() override {
    std::vector<MonitorLayout> fromSdl = sdlMonitors();
    std::vector<MonitorLayout> fromRandr = randrMonitors();
    std::vector<MonitorLayout> out = fromRandr.size() > fromSdl.size() ? fromRandr : fromSdl;
    // The primary monitor must hold the origin; put the one that does first.
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i].bounds.left <= 0 && out[i].bounds.top <= 0 && out[i].bounds.right > 0 && out[i].bounds.bottom > 0) {
        std::swap(out[0], out[i]);
        break;
      }
    }
    if (out.empty()) return std::nullopt;
    return out;
  }

  void windowShown(HWND h) override {
    RECT r{};
    if (!GetWindowRect(h, &r)) return;
    SDL_Window* win = find(h);
    if (!win) {
      std::string title = toUtf8(windowText(h));
      win = SDL_CreateWindow(title.c_str(), r.left, r.top, std::max(1, static_cast<int>(r.right - r.left)),
                             std::max(1, static_cast<int>(r.bottom - r.top)),
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN |
                                 ((core::window(h) && (core::window(h)->exStyle & WS_EX_TOOLWINDOW)) ? SDL_WINDOW_SKIP_TASKBAR : 0) |
                                 ((core::window(h) && (core::window(h)->exStyle & WS_EX_TOPMOST)) ? SDL_WINDOW_ALWAYS_ON_TOP : 0));
      if (!win) return;
      windows_[h] = win;
    }
    SDL_SetWindowPosition(win, r.left, r.top);
    SDL_ShowWindow(win);
    followFullScreen(h, win, r);
    windowPainted(h);
  }

  void windowPlaced(HWND h) override {
    SDL_Window* win = find(h);
    RECT r{};
    if (!win || !GetWindowRect(h, &r)) return;
    SDL_SetWindowPosition(win, r.left, r.top);
    int w = 0, hgt = 0;
    SDL_GetWindowSize(win, &w, &hgt);
    if (w != r.right - r.left || hgt != r.bottom - r.top) {
      // A new size means a new window surface: the renderer drawing into the old one goes.
      if (auto p = pictures_.find(h); p != pictures_.end()) {
        dropPicture(p->second);
        pictures_.erase(p);
      }
    }
    SDL_SetWindowSize(win, std::max(1, static_cast<int>(r.right - r.left)), std::max(1, static_cast<int>(r.bottom - r.top)));
    followFullScreen(h, win, r);
    windowPainted(h);
  }

  // A pop-up window that covers a whole monitor (a game's screen) is shown full screen on it, over
  // the host's panels; placed otherwise, or given another style, it is an ordinary window again.
  void followFullScreen(HWND h, SDL_Window* win, const RECT& r) {
    const auto w = core::window(h);
    bool covers = false;
    if (w && (w->style & WS_POPUP) && !(w->style & (WS_CHILD | WS_CAPTION | WS_THICKFRAME))) {
      MONITORINFO info{};
      info.cbSize = sizeof info;
      const HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
      covers = monitor && GetMonitorInfoA(monitor, &info) && info.rcMonitor.left == r.left &&
               info.rcMonitor.top == r.top && info.rcMonitor.right == r.right && info.rcMonitor.bottom == r.bottom;
    }
    const bool shown = (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (covers != shown) SDL_SetWindowFullscreen(win, covers ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  void windowHidden(HWND h) override {
    if (SDL_Window* win = find(h)) SDL_HideWindow(win);
  }

  void windowDestroyed(HWND h) override {
    auto it = windows_.find(h);
    if (it == windows_.end()) return;
    if (auto p = pictures_.find(h); p != pictures_.end()) {
      dropPicture(p->second);
      pictures_.erase(p);
    }
    SDL_DestroyWindow(it->second);
    windows_.erase(it);
    layered_.erase(h);
  }

  void windowPainted(HWND h) override {
    SDL_Window* win = find(h);
    if (!win) return;
    std::string title = toUtf8(windowText(h));
    if (title != SDL_GetWindowTitle(win)) SDL_SetWindowTitle(win, title.c_str());
    SDL_Surface* s = SDL_GetWindowSurface(win);
    if (!s) return;
    if (!core::copyWindowPixels(h, s->pixels, s->pitch, s->w, s->h, s->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                                                                          s->format->format == SDL_PIXELFORMAT_RGB888)) {
      DWORD c = GetSysColor(COLOR_BTNFACE);
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    showLayered(h, win);
    // A program's picture goes back over its client area (it presents the whole surface).
    if (auto p = pictures_.find(h); p != pictures_.end()) drawPicture(p->second);
    else SDL_UpdateWindowSurface(win);
    if (display_) XFlush(display_);
  }

  bool present(HWND h, const uint32_t* pixels, int width, int height, int pitch, const RECT& client,
               const RECT& target) override {
    SDL_Window* win = find(h);
    if (!win) return false;
    Picture& p = pictures_[h];
    if (!p.renderer) {
      // The software renderer draws into the window surface that painting uses too, so frames and
      // pictures mix on one window.
      p.renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
      if (!p.renderer) {
        pictures_.erase(h);
        return false;
      }
    }
    if (!p.texture || p.width != width || p.height != height) {
      if (p.texture) SDL_DestroyTexture(p.texture);
      p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
      p.width = width;
      p.height = height;
      if (!p.texture) {
        dropPicture(p);
        pictures_.erase(h);
        return false;
      }
      SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_NONE);
    }
    SDL_UpdateTexture(p.texture, nullptr, pixels, pitch);
    p.client = client;
    p.target = target;
    drawPicture(p);
    return true;
  }

  // A layered window shows its constant alpha as the window's opacity (a compositing window
  // manager draws it) and the parts that show at all as the X window's shape.
  void showLayered(HWND h, SDL_Window* win) {
    if (!display_) return;
    core::LayeredLook look = core::layeredLook(h);
    auto was = layered_.find(h);
    if (!look.layered && was == layered_.end()) return;
    SDL_SetWindowOpacity(win, look.opacity / 255.0f);
    const bool wasShaped = was != layered_.end() && was->second;
    if (look.layered) layered_[h] = look.shaped;
    else layered_.erase(h);
    if (!look.shaped && !wasShaped) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
    int event = 0, error = 0;
    if (!XShapeQueryExtension(display_, &event, &error)) return;
    if (!look.shaped) {
      XShapeCombineMask(display_, info.info.x11.window, ShapeBounding, 0, 0, None, ShapeSet);
      return;
    }
    std::vector<XRectangle> rects;
    rects.reserve(look.visible.size());
    for (const RECT& r : look.visible) {
      rects.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                 static_cast<unsigned short>(r.right - r.left), static_cast<unsigned short>(r.bottom - r.top)});
    }
    XShapeCombineRectangles(display_, info.info.x11.window, ShapeBounding, 0, 0, rects.data(),
                            static_cast<int>(rects.size()), ShapeSet, Unsorted);
  }

  void warpPointer(POINT p) override {
    if (!display_) return;
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, p.x, p.y);
    XFlush(display_);
  }

  void confinePointer(const RECT* r) override {
    if (!display_) return;
    // X confines the pointer to a window: an invisible input-only window over the rectangle.
    if (confine_) {
      XUngrabPointer(display_, CurrentTime);
      XDestroyWindow(display_, confine_);
      confine_ = 0;
    }
    if (r && r->right > r->left && r->bottom > r->top) {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      confine_ = XCreateWindow(display_, DefaultRootWindow(display_), r->left, r->top,
                               static_cast<unsigned>(r->right - r->left), static_cast<unsigned>(r->bottom - r->top), 0,
                               0, InputOnly, CopyFromParent, CWOverrideRedirect, &a);
      XMapWindow(display_, confine_);
      XGrabPointer(display_, confine_, True, 0, GrabModeAsync, GrabModeAsync, confine_, None, CurrentTime);
    }
    XFlush(display_);
  }

  void clipboardChanged(const clipboard::Data& data) override {
    if (hostClipboard_) hostClipboard_->offer(data);
  }

  std::optional<clipboard::Data> hostClipboard(bool withPicture) override {
    return hostClipboard_ ? hostClipboard_->read(withPicture) : std::nullopt;
  }

  void pointerShape(HCURSOR cursor) override {
    // SetCursor(0) hides the pointer (a game's own window); any shape shows it again.
    if (cursor == 0) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    if (LoadCursorA(0, cursor) == 0) {
      // Not a system shape: an icon of the raster layer (a MouseIcon) becomes a colour pointer.
      if (SDL_Cursor* own = iconCursor(cursor)) {
        SDL_SetCursor(own);
        return;
      }
    }
    SDL_SystemCursor kind = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursor) {
      case IDC_IBEAM: kind = SDL_SYSTEM_CURSOR_IBEAM; break;
      case IDC_WAIT: kind = SDL_SYSTEM_CURSOR_WAIT; break;
      case IDC_APPSTARTING: kind = SDL_SYSTEM_CURSOR_WAITARROW; break;
      case IDC_CROSS: kind = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
      case IDC_SIZENWSE: kind = SDL_SYSTEM_CURSOR_SIZENWSE; break;
      case IDC_SIZENESW: kind = SDL_SYSTEM_CURSOR_SIZENESW; break;
      case IDC_SIZEWE: kind = SDL_SYSTEM_CURSOR_SIZEWE; break;
      case IDC_SIZENS: kind = SDL_SYSTEM_CURSOR_SIZENS; break;
      case IDC_SIZEALL: kind = SDL_SYSTEM_CURSOR_SIZEALL; break;
      case IDC_NO: kind = SDL_SYSTEM_CURSOR_NO; break;
      case IDC_HAND: kind = SDL_SYSTEM_CURSOR_HAND; break;
      default: break;
    }
    SDL_Cursor*& c = cursors_[kind];
    if (!c) c = SDL_CreateSystemCursor(kind);
    if (c) SDL_SetCursor(c);
  }

 private:
  // A program's picture on a window: its renderer, the texture the picture goes into, and where.
  struct Picture {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    RECT client{};
    RECT target{};
  };

  static void dropPicture(Picture& p) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.renderer) SDL_DestroyRenderer(p.renderer);
    p = Picture{};
  }

  // The client area black where the picture leaves it, the picture scaled into its rectangle.
  static void drawPicture(Picture& p) {
    const SDL_Rect client{p.client.left, p.client.top, p.client.right - p.client.left, p.client.bottom - p.client.top};
    const SDL_Rect to{p.client.left + p.target.left, p.client.top + p.target.top, p.target.right - p.target.left,
                      p.target.bottom - p.target.top};
    SDL_RenderSetClipRect(p.renderer, &client);
    const bool covered = to.x <= client.x && to.y <= client.y && to.x + to.w >= client.x + client.w &&
                         to.y + to.h >= client.y + client.h;
    if (!covered) {
      SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
      SDL_RenderFillRect(p.renderer, &client);
    }
    if (to.w > 0 && to.h > 0) SDL_RenderCopy(p.renderer, p.texture, nullptr, &to);
    SDL_RenderPresent(p.renderer);
  }

  SDL_Cursor* iconCursor(HCURSOR cursor) {
    auto found = iconCursors_.find(cursor);
    if (found != iconCursors_.end()) return found->second;
    auto icon = draw::iconFrom(cursor);
    if (!icon || icon->width <= 0 || icon->height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon->width, icon->height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    for (int y = 0; y < icon->height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                              static_cast<ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < icon->width; ++x) {
        const bool opaque = !icon->mask || (icon->mask->pixel(x, y) & 0xFFFFFFu) == 0;
        const uint32_t c = icon->color ? icon->color->pixel(x, y) : 0;
        uint32_t alpha = opaque ? 0xFFu : 0u;
        if (icon->color && icon->colorHasAlpha) alpha = c >> 24;
        row[x] = (alpha << 24) | (c & 0xFFFFFFu);
      }
    }
    SDL_Cursor* made = SDL_CreateColorCursor(surface, icon->hotX, icon->hotY);
    SDL_FreeSurface(surface);
    iconCursors_[cursor] = made;
    return made;
  }

  std::vector<MonitorLayout> randrMonitors() {
    std::vector<MonitorLayout> out;
    if (!display_) return out;
    int n = 0, eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display_, &eventBase, &errorBase) || !XRRQueryVersion(display_, &major, &minor) ||
        !(major > 1 || (major == 1 && minor >= 5))) {
      return out;
    }
    XRRMonitorInfo* ms = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &n);
    for (int i = 0; ms && i < n; ++i) {
      MonitorLayout m;
      m.bounds = RECT{ms[i].x, ms[i].y, ms[i].x + ms[i].width, ms[i].y + ms[i].height};
      m.work = m.bounds;
      m.bitsPerPixel = DefaultDepth(display_, DefaultScreen(display_)) >= 24 ? 32 : 16;
      if (ms[i].primary) out.insert(out.begin(), m);
      else out.push_back(m);
    }
    if (ms) XRRFreeMonitors(ms);
    return out;
  }

  static std::vector<MonitorLayout> sdlMonitors() {
    std::vector<MonitorLayout> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect b, u;
      if (SDL_GetDisplayBounds(i, &b) != 0) continue;
      if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
      MonitorLayout m;
      m.bounds = RECT{b.x, b.y, b.x + b.w, b.y + b.h};
      m.work = RECT{u.x, u.y, u.x + u.w, u.y + u.h};
      SDL_DisplayMode mode;
      if (SDL_GetCurrentDisplayMode(i, &mode) == 0) {
        m.refreshRate = mode.refresh_rate ? mode.refresh_rate : 60;
        m.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format)) >= 24 ? 32 : 16;
      }
      out.push_back(m);
    }
    return out;
  }

  SDL_Window* find(HWND h) {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : it->second;
  }

  HWND ofSdlWindow(uint32_t id) {
    for (auto& [h, win] : windows_) {
      if (SDL_GetWindowID(win) == id) return h;
    }
    return 0;
  }

  POINT toScreen(uint32_t windowId, int x, int y) {
    RECT r{};
    HWND h = ofSdlWindow(windowId);
    if (h && GetWindowRect(h, &r)) return POINT{r.left + x, r.top + y};
    return POINT{x, y};
  }

  void dispatch() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_MOUSEMOTION: {
          POINT p = toScreen(e.motion.windowID, e.motion.x, e.motion.y);
          input::mouseMove(p.x, p.y);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          POINT p = toScreen(e.button.windowID, e.button.x, e.button.y);
          POINT now{};
          GetCursorPos(&now);
          if (now.x != p.x || now.y != p.y) input::mouseMove(p.x, p.y);
          if (e.type == SDL_MOUSEBUTTONDOWN) input::mouseDown(sdlButton(e.button.button));
          else input::mouseUp(sdlButton(e.button.button));
          break;
        }
        case SDL_MOUSEWHEEL:
          if (e.wheel.y != 0) input::mouseWheel(e.wheel.y * 120 * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1));
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          UINT vk = virtualKeyFromNative(keysymOfSdl(e.key.keysym.sym));
          if (!vk) break;
          if (e.type == SDL_KEYDOWN) input::keyDown(vk);
          else input::keyUp(vk);
          break;
        }
        case SDL_TEXTINPUT: input::typeText(e.text.text); break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            if (HWND h = ofSdlWindow(e.window.windowID)) windowPainted(h);
          } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (HWND h = ofSdlWindow(e.window.windowID)) PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
          }
          break;
        default: break;
      }
    }
  }

  Display* display_ = nullptr;
  WatchId source_ = 0;
  ::Window confine_ = 0;
  std::map<HWND, SDL_Window*> windows_;
  std::map<HWND, bool> layered_;
  std::map<HWND, Picture> pictures_;  // layered windows shown, and whether they are shaped
  std::map<int, SDL_Cursor*> cursors_;
  std::map<HCURSOR, SDL_Cursor*> iconCursors_;
  std::unique_ptr<HostClipboard> hostClipboard_;
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend() {
  auto b = std::make_unique<SdlBackend>();
  if (!b->start()) return nullptr;
  return b;
}

}  // namespace zrv::user
