// Window functions; see cls_APIGUI.h.
#include "classlib/system/cls_APIGUI.h"

#include "classlib/system/cls_APIGUIMenu.h"
#include "classlib/system/cls_APIGUIMonitors.h"

#include <chrono>
#include <cstdio>

#include "classlib/Library.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_APIGUIMenu.h"
#include "classlib/system/cls_APIGUIMonitors.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Shell.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// Wraps the platform's window calls for scripts: finding windows by title, reading and changing
// their texts, styles and stacking, measuring and dragging forms, and a few desktop and device
// context helpers. The title search leaves its result in member fields that SEARCHAPP and
// SEARCHNAME read right after it. The POS... members and MOVE get their coordinates from POSITION,
// which handles both real windows and windowless controls. Form members are read by name in twips
// and converted to pixels before they reach a window call. SUBWIN, FOCUS and MOVE run the event
// loop, so other handlers can run before they return.
ZRV_CLASS(cls_APIGUI, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("MENU", &cls_APIGUI::MENU, &cls_APIGUI::setMENU);
  c.method("SEARCHAPP", &cls_APIGUI::SEARCHAPP, {"pName", "pWindow"});
  c.method("SEARCHNAME", &cls_APIGUI::SEARCHNAME, {"pName", "pWindow"});
  c.method("DEBUGHWND", &cls_APIGUI::DEBUGHWND, {"pHandle"});
  c.method("CLASSNAME", &cls_APIGUI::CLASSNAME, {"pHandle"});
  c.prop("WINDOWTEXT", &cls_APIGUI::WINDOWTEXT, &cls_APIGUI::setWINDOWTEXT, {"pHandle"});
  c.method("SUBWIN", &cls_APIGUI::SUBWIN,
           {"pHandleParent", "pTitle", "pClass", opt("pIgnoreCases", true), opt("pUsePatterns", true),
            opt("pWaitTime", int32_t{0})});
  c.method("ACTIVATE", &cls_APIGUI::ACTIVATE, {"pHandle"});
  c.method("FOCUS", &cls_APIGUI::FOCUS, {"pWindow"});
  c.method("TOPMOST", &cls_APIGUI::TOPMOST, {"pWindow", opt("pAlwaysOnTop", true)});
  c.method("FLASH", &cls_APIGUI::FLASH, {"pHandle", "pInvert"});
  c.prop("PARENT", &cls_APIGUI::PARENT, &cls_APIGUI::setPARENT, {"pHandle"});
  c.get("DESKTOP", &cls_APIGUI::DESKTOP);
  c.prop("TRANSPARENT", &cls_APIGUI::TRANSPARENT, &cls_APIGUI::setTRANSPARENT, {"pHandle"});
  c.method("POSITION", &cls_APIGUI::POSITION, {"pObjectOrHWND", "pcX1", "pcY1", "pcX2", "pcY2"});
  c.method("POSTOP", &cls_APIGUI::POSTOP, {"pObjectOrHWND"});
  c.method("POSLEFT", &cls_APIGUI::POSLEFT, {"pObjectOrHWND"});
  c.method("POSBOTTOM", &cls_APIGUI::POSBOTTOM, {"pObjectOrHWND"});
  c.method("POSRIGHT", &cls_APIGUI::POSRIGHT, {"pObjectOrHWND"});
  c.method("POSWIDTH", &cls_APIGUI::POSWIDTH, {"pObjectOrHWND"});
  c.method("POSHEIGHT", &cls_APIGUI::POSHEIGHT, {"pObjectOrHWND"});
  c.method("MOVE", &cls_APIGUI::MOVE, {"pWindow"});
  c.method("WALLPAPER", &cls_APIGUI::WALLPAPER, {"pFile"});
  c.get("SMALLFONTS", &cls_APIGUI::SMALLFONTS);
  c.method("DC", &cls_APIGUI::DC, {"pHWND"});
  c.method("DCRELEASE", &cls_APIGUI::DCRELEASE, {"pHWND", "pDC"});
  c.method("BLIT", &cls_APIGUI::BLIT,
           {"pDestDC", "pX", "pY", "pWidth", "pHeight", "pSrcDC", "pSrcX", "pSrcY", "pBlitMode"});
  c.propSet("MONITORS", &cls_APIGUI::MONITORS, &cls_APIGUI::setMONITORS);
}

namespace {

// Measured from searchStart_, which search sets once, so the recursive calls share one time budget
// instead of getting five seconds each.
constexpr uint64_t kSearchLimitMs = 5000;

// A window text or class name read as the platform gives it: a buffer of `buffer` characters
// of which the platform may fill `limit` including the terminating zero.
std::string readWindowText(int32_t handle, int buffer, int limit, bool className) {
  // limit must not be larger than buffer. The terminating zero takes one place, so the title
  // search (50) sees at most 49 characters, and CLASSNAME and WINDOWTEXT (99) at most 98.
  std::string b(static_cast<size_t>(buffer), '\0');
  const int n = className ? user::GetClassNameA(handle, b.data(), limit) : user::GetWindowTextA(handle, b.data(), limit);
  return n > 0 ? b.substr(0, static_cast<size_t>(n)) : std::string();
}

// Strips spaces only; tabs and other white space stay. A text of nothing but spaces becomes empty.
std::string trimBlanks(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Exact halves go to the even neighbour: at 12 twips per pixel, 30 twips are 2.5 and give 2, while
// 42 twips are 3.5 and give 4.
int32_t twipsToPixels(double twips, int perPixel) {
  return static_cast<int32_t>(numtext::roundHalfEven(twips / perPixel));
}

// A member read by name, or fallback when the object does not answer it.
Variant tryGet(const ObjectRef& o, std::string_view member, Variant fallback = Variant(int32_t{0})) {
  try {
    return dispatch::get(o, member);
  } catch (const Error&) {
    // The fallback is 0 unless the caller names another, so a member that cannot be read counts as
    // 0 in the sums of formRect and POSITION.
    return fallback;
  }
}

// Left, top, width and height in pixels, in the order and unit SetWindowPos takes them.
struct FormRect {
  int32_t x = 0, y = 0, cx = 0, cy = 0, hwnd = 0;
};
// The form's place in pixels and its window; what cannot be read stays 0.
FormRect formRect(const ObjectRef& form) {
  const int tpp = user::twipsPerPixel();
  FormRect r;
  r.x = twipsToPixels(tryGet(form, "LEFT").toDouble(), tpp);
  r.y = twipsToPixels(tryGet(form, "TOP").toDouble(), tpp);
  r.cx = twipsToPixels(tryGet(form, "Width").toDouble(), tpp);
  r.cy = twipsToPixels(tryGet(form, "Height").toDouble(), tpp);
  r.hwnd = tryGet(form, "hwnd").toLong();
  return r;
}

// Drops platform errors only; any other exception still leaves the caller. Used for steps whose
// failure must not stop the steps after them.
template <class F>
void ignoringErrors(F&& step) {
  try {
    step();
  } catch (const Error&) {
  }
}

}  // namespace

cls_APIGUI::~cls_APIGUI() = default;

ObjectRef cls_APIGUI::MENU() {
  // Created on first use and then kept, so later reads give the same menu object.
  if (!menu_) menu_ = make<cls_APIGUIMenu>();
  return menu_;
}

// The monitor list is shared by the whole thread (the service "API.GUI.MONITORS").
ObjectRef cls_APIGUI::MONITORS() {
  if (!monitors_) monitors_ = mdl_Global::hMonitors();
  return monitors_;
}

// ---- title search ------------------------------------------------------------------------------

void cls_APIGUI::search(const std::string& pName, const ObjectRef& pWindow) {
  // Only the titles are reset. A non-empty title is the sign of a hit, and the handle fields are
  // read only after that test, so they may still hold values of an earlier search.
  searchStart_ = clock::tickCount64();
  prefixTitle_.clear();
  exactTitle_.clear();
  searchWindow(dispatch::get(pWindow, "hwnd").toLong(), upper(pName));
}

// Walks pHandle and the siblings after it, going down into the children of each window that does
// not match. pKey must already be in upper case, because the titles are converted before the
// comparison.
void cls_APIGUI::searchWindow(int32_t pHandle, const std::string& pKey) {
  for (int32_t w = pHandle; w != 0; w = user::GetWindow(w, user::GW_HWNDNEXT)) {
    // A window without a thread id is passed over together with its children.
    if (user::GetWindowThreadProcessId(w, nullptr) != 0) {
      const std::string title = upper(readWindowText(w, 50, 50, false));
      const int32_t child = user::GetWindow(w, user::GW_CHILD);
      // The key must be followed by a space: "EDITOR" finds "EDITOR - A.TXT" but not "EDITORS".
      // The size test comes first, so the index after the key is inside the title.
      if (title.size() > pKey.size() && title.compare(0, pKey.size(), pKey) == 0 && title[pKey.size()] == ' ') {
        // What is kept is the first child of the matching window, not the window itself.
        prefixHandle_ = child;
        prefixTitle_ = title;
        return;
      }
      if (trimBlanks(title) == pKey) {
        exactHandle_ = child;
        exactTitle_ = title;
        return;
      }
      if (child != 0) searchWindow(child, pKey);
    }
    // Tested after each window, so once the time is up every level of the recursion ends at its
    // next test, and whatever was found by then is used.
    if (clock::tickCount64() - searchStart_ > kSearchLimitMs) return;
  }
}

int32_t cls_APIGUI::SEARCHAPP(const std::string& pName, const ObjectRef& pWindow) {
  search(pName, pWindow);
  // A title that continues after the name wins over an exact one. The result is 0 when the
  // matching window has no child, and -1 when no title matched.
  if (!prefixTitle_.empty()) return prefixHandle_;
  if (!exactTitle_.empty()) return exactHandle_;
  return -1;
}

std::string cls_APIGUI::SEARCHNAME(const std::string& pName, const ObjectRef& pWindow) {
  search(pName, pWindow);
  // The title found is returned in upper case, as the search stored it; without a hit the caller
  // gets its own text back unchanged.
  if (!prefixTitle_.empty()) return prefixTitle_;
  if (!exactTitle_.empty()) return exactTitle_;
  return pName;
}

// ---- texts, parents, styles --------------------------------------------------------------------

void cls_APIGUI::DEBUGHWND(int32_t pHandle) {
  char hex[16];
  // The handle is formatted as unsigned, so a negative one shows as its eight hex digits: -1 gives
  // "FFFFFFFF".
  std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(pHandle));
  const std::string text = std::string(hex) + ": '" + CLASSNAME(pHandle) + "'";
  user::MessageBoxA(0, text.c_str(), WINDOWTEXT(pHandle).c_str(), user::MB_OK);
}

std::string cls_APIGUI::CLASSNAME(int32_t pHandle) { return readWindowText(pHandle, 100, 99, true); }

std::string cls_APIGUI::WINDOWTEXT(int32_t pHandle) { return readWindowText(pHandle, 100, 99, false); }

void cls_APIGUI::setWINDOWTEXT(int32_t pHandle, const std::string& pValue) {
  user::SetWindowTextA(pHandle, pValue.c_str());
}

// Looks at the direct children of pHandleParent only; title and class must both match. pWaitTime
// is in seconds, and 0 is returned when no child matched in that time.
int32_t cls_APIGUI::SUBWIN(int32_t pHandleParent, const std::string& pTitle, const std::string& pClass,
                           bool pIgnoreCases, bool pUsePatterns, int32_t pWaitTime) {
  const auto start = EventLoop::Clock::now();
  const auto end = start + std::chrono::seconds(pWaitTime < 0 ? 0 : pWaitTime);
  const Ref<cls_String> strings = mdl_Global::hString();
  while (true) {
    // Each pass starts again at the first child, since windows may have come or gone during the
    // wait.
    int32_t w = user::GetWindow(pHandleParent, user::GW_CHILD);
    std::string tp = trimBlanks(pTitle);
    std::string cp = trimBlanks(pClass);
    do {
      std::string t = trimBlanks(WINDOWTEXT(w));
      std::string c = trimBlanks(CLASSNAME(w));
      bool match;
      if (pUsePatterns) {
        // pIgnoreCases reaches only the title here, the class is matched with false. Without
        // patterns, the branch below ignores case for both.
        match = strings->MATCH(t, tp, pIgnoreCases, 1) && strings->MATCH(c, cp, false, 1);
      } else if (pIgnoreCases) {
        match = upper(t) == upper(tp) && upper(c) == upper(cp);
      } else {
        match = t == tp && c == cp;
      }
      // A parent without children still runs the body once with handle 0. The test for 0 keeps
      // empty search texts from reporting that as a hit.
      if (match && w != 0) return w;
      if (w != 0) w = user::GetWindow(w, user::GW_HWNDNEXT);
    } while (w != 0);
    // The time is tested after a full pass, so a wait time of 0, or a negative one, still searches
    // once.
    if (EventLoop::Clock::now() >= end) return 0;
    EventLoop::current().waitUntil(end);
  }
}

void cls_APIGUI::ACTIVATE(int32_t pHandle) { user::SetActiveWindow(pHandle); }

void cls_APIGUI::FOCUS(const ObjectRef& pWindow) {
  const FormRect r = formRect(pWindow);
  // Going to the top-most group and back leaves the window above the other normal windows without
  // keeping it always on top. The flags are 0, so each call also applies position and size, which
  // is why the form's rectangle is read first.
  user::SetWindowPos(r.hwnd, user::HWND_TOPMOST, r.x, r.y, r.cx, r.cy, 0);
  user::SetWindowPos(r.hwnd, user::HWND_NOTOPMOST, r.x, r.y, r.cx, r.cy, 0);
  user::SetWindowPos(r.hwnd, user::HWND_TOP, r.x, r.y, r.cx, r.cy, 0);
  EventLoop& loop = EventLoop::current();
  ACTIVATE(r.hwnd);
  // Lets the window handle its messages before the next step. An error raised by a handler that
  // runs here is dropped, so the remaining focus steps still happen.
  ignoringErrors([&] { loop.yield(); });
  user::SetForegroundWindow(r.hwnd);
  ignoringErrors([&] { loop.yield(); });
  user::SetFocus(r.hwnd);
  ignoringErrors([&] { loop.yield(); });
  // Last comes the object's own SetFocus; an object that has none or refuses it is left as the
  // window calls put it.
  ignoringErrors([&] { dispatch::invoke(pWindow, "SetFocus"); });
}

void cls_APIGUI::TOPMOST(const ObjectRef& pWindow, bool pAlwaysOnTop) {
  const FormRect r = formRect(pWindow);
  // The window leaves the top-most group first and joins it again only when asked to. The
  // rectangle is passed in both calls because flags of 0 apply it.
  user::SetWindowPos(r.hwnd, user::HWND_NOTOPMOST, r.x, r.y, r.cx, r.cy, 0);
  user::SetWindowPos(r.hwnd, pAlwaysOnTop ? user::HWND_TOPMOST : user::HWND_NOTOPMOST, r.x, r.y, r.cx, r.cy, 0);
}

void cls_APIGUI::FLASH(int32_t pHandle, bool pInvert) { user::FlashWindow(pHandle, pInvert ? gdi::TRUE : gdi::FALSE); }

int32_t cls_APIGUI::PARENT(int32_t pHandle) { return user::GetParent(pHandle); }

void cls_APIGUI::setPARENT(int32_t pHandle, int32_t pValue) { user::SetParent(pHandle, pValue); }

int32_t cls_APIGUI::DESKTOP() { return user::GetDesktopWindow(); }

bool cls_APIGUI::TRANSPARENT(int32_t pHandle) {
  return (static_cast<uint32_t>(user::GetWindowLongA(pHandle, user::GWL_EXSTYLE)) & user::WS_EX_TRANSPARENT) != 0;
}

void cls_APIGUI::setTRANSPARENT(int32_t pHandle, bool pValue) {
  // The whole style is read, one bit changed and the result written back, so the other extended
  // style bits survive.
  uint32_t style = static_cast<uint32_t>(user::GetWindowLongA(pHandle, user::GWL_EXSTYLE));
  style = pValue ? (style | user::WS_EX_TRANSPARENT) : (style & ~static_cast<uint32_t>(user::WS_EX_TRANSPARENT));
  user::SetWindowLongA(pHandle, user::GWL_EXSTYLE, static_cast<int32_t>(style));
}

// ---- positions -----------------------------------------------------------------------------------

void cls_APIGUI::POSITION(const Variant& pObjectOrHWND, int32_t& pcX1, int32_t& pcY1, int32_t& pcX2, int32_t& pcY2) {
  // The outputs are cleared first, so they hold defined values whichever way the method goes on.
  pcX1 = pcY1 = pcX2 = pcY2 = 0;
  if (mdl_Tools::hHasWindow(pObjectOrHWND)) {
    int32_t hwnd = 0;
    ignoringErrors([&] {
      hwnd = pObjectOrHWND.isObject() ? dispatch::get(pObjectOrHWND.toObject(), "hwnd").toLong() : pObjectOrHWND.toLong();
    });
    gdi::RECT r{};
    user::GetWindowRect(hwnd, &r);
    pcX1 = r.left;
    pcY1 = r.top;
    pcX2 = r.right;
    pcY2 = r.bottom;
    return;
  }
  // A windowless control: its rectangle summed in twips through its containers.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The size is added only in the first round, for the control itself; each container after it
  // shifts both corners by its own offset. Example: LEFT 300 and Width 1200 give 300 and 1500; a
  // container at LEFT 600 makes them 900 and 2100, which at 15 twips per pixel is 60 and 140.
  bool first = true;
  ObjectRef o;
  // When no object can be had, the loop is skipped and the corners end as 0, 0, -1, -1, which
  // POSWIDTH and POSHEIGHT turn into 0.
  ignoringErrors([&] { o = pObjectOrHWND.toObject(); });
  while (o && !mdl_Tools::hIsTopLevel(Variant(o))) {
    ObjectRef container;
    bool readable = false;
    try {
      container = dispatch::get(o, "CONTAINER").toObject();
      readable = true;
    } catch (const Error&) {
    }
    // PARENT is the second choice, for objects that do not answer CONTAINER or have none.
    if (!container) {
      try {
        container = dispatch::get(o, "PARENT").toObject();
        readable = true;
      } catch (const Error&) {
      }
    }
    // The chain ends here without a top-level object; o stays the last object reached, and its
    // window, if it has one, is used for the conversion below.
    if (!readable || !container) break;
    Variant scale;
    bool hasScale = false;
    try {
      scale = dispatch::get(container, "SCALEMODE");
      // The container's scale mode decides the unit in which LEFT and TOP of its controls read, so
      // it is set to twips for the reads and put back afterwards. A container without the member
      // is read as it is.
      dispatch::let(container, "SCALEMODE", Variant(int16_t{1}));
      hasScale = true;
    } catch (const Error&) {
    }
    const double left = tryGet(o, "LEFT").toDouble();
    const double top = tryGet(o, "TOP").toDouble();
    x1 = numtext::roundHalfEven(x1 + left);
    y1 = numtext::roundHalfEven(y1 + top);
    x2 = numtext::roundHalfEven(x2 + left);
    y2 = numtext::roundHalfEven(y2 + top);
    if (first) {
      x2 = x1 + tryGet(o, "Width").toDouble();
      y2 = y1 + tryGet(o, "Height").toDouble();
      first = false;
    }
    // Must come after the reads of LEFT, TOP, Width and Height, which depend on the temporary
    // mode.
    if (hasScale) ignoringErrors([&] { dispatch::let(container, "SCALEMODE", scale); });
    o = container;
  }
  const int tpp = user::twipsPerPixel();
  const int32_t hwnd = o ? tryGet(o, "hwnd").toLong() : 0;
  gdi::POINT a{twipsToPixels(x1, tpp), twipsToPixels(y1, tpp)};
  gdi::POINT b{twipsToPixels(x2, tpp), twipsToPixels(y2, tpp)};
  // The sums are relative to the client area of the object the loop ended on; its window turns
  // them into screen coordinates. Without a window they stay relative.
  if (hwnd != 0) {
    user::ClientToScreen(hwnd, &a);
    user::ClientToScreen(hwnd, &b);
  }
  pcX1 = a.x;
  pcY1 = a.y;
  // Right and bottom become the last pixel inside the control: one that starts at 60 and is 80
  // pixels wide ends at 139.
  pcX2 = b.x - 1;
  pcY2 = b.y - 1;
}

// This and the five members below each run the whole of POSITION for one number. Code that needs
// several values should call POSITION once.
int32_t cls_APIGUI::POSTOP(const Variant& pObjectOrHWND) {
  int32_t x1, y1, x2, y2;
  POSITION(pObjectOrHWND, x1, y1, x2, y2);
  return y1;
}

int32_t cls_APIGUI::POSLEFT(const Variant& pObjectOrHWND) {
  int32_t x1, y1, x2, y2;
  POSITION(pObjectOrHWND, x1, y1, x2, y2);
  return x1;
}

int32_t cls_APIGUI::POSBOTTOM(const Variant& pObjectOrHWND) {
  int32_t x1, y1, x2, y2;
  POSITION(pObjectOrHWND, x1, y1, x2, y2);
  return y2;
}

int32_t cls_APIGUI::POSRIGHT(const Variant& pObjectOrHWND) {
  int32_t x1, y1, x2, y2;
  POSITION(pObjectOrHWND, x1, y1, x2, y2);
  return x2;
}

int32_t cls_APIGUI::POSWIDTH(const Variant& pObjectOrHWND) {
  int32_t x1, y1, x2, y2;
  POSITION(pObjectOrHWND, x1, y1, x2, y2);
  // Counts both corner pixels: a windowless control from 60 to 139 is 80 wide.
  return x2 - x1 + 1;
}

int32_t cls_APIGUI::POSHEIGHT(const Variant& pObjectOrHWND) {
  int32_t x1, y1, x2, y2;
  POSITION(pObjectOrHWND, x1, y1, x2, y2);
  return y2 - y1 + 1;
}

// ---- dragging ----------------------------------------------------------------------------------

void cls_APIGUI::MOVE(const ObjectRef& pWindow) {
  const int tpp = user::twipsPerPixel();
  gdi::POINT c0{};
  user::GetCursorPos(&c0);
  const Variant form(pWindow);
  // Distance in pixels from the form's corner to the cursor at the start. It is subtracted from
  // each later cursor position, so the outline follows from where the form was grabbed.
  const int32_t offX = c0.x - POSLEFT(form);
  const int32_t offY = c0.y - POSTOP(form);
  dispatch::invoke(pWindow, "REFRESH");
  int32_t left = dispatch::get(pWindow, "LEFT").toLong();
  int32_t top = dispatch::get(pWindow, "TOP").toLong();
  int32_t prevLeft = left, prevTop = top;
  const int32_t hwnd = dispatch::get(pWindow, "hwnd").toLong();

  struct Outline {
    int32_t l, t, r, b;
  };
  // Takes the corner in twips and gives pixels. Width and Height are read anew at each call.
  auto outlineOf = [&](int32_t l, int32_t t) {
    const double w = dispatch::get(pWindow, "Width").toDouble();
    const double h = dispatch::get(pWindow, "Height").toDouble();
    return Outline{twipsToPixels(l, tpp), twipsToPixels(t, tpp), twipsToPixels(l + w, tpp), twipsToPixels(t + h, tpp)};
  };
  // Drawing the same outline a second time removes it, so each one drawn must be drawn again
  // before the method ends.
  auto draw = [&](const Outline& o) { mdl_Tools::hDrawInvertedFrame(hwnd, o.l, o.t, o.r, o.b); };

  Outline r = outlineOf(left, top);
  draw(r);
  // Connected before the loop starts, so the release of the button is noticed from the first wait
  // on.
  ScopedConnection mouseUp = dispatch::connect(pWindow, "MouseUp", [this](std::span<Variant>) { moving_ = false; });
  moving_ = true;
  // Clears moving_ on every way out, also when an error leaves the loop early.
  struct StopMoving {
    cls_APIGUI* self;
    ~StopMoving() { self->moving_ = false; }
  } stop{this};
  EventLoop& loop = EventLoop::current();
  do {
    // One slice of the loop per round: the form's events arrive and no core spins.
    loop.waitFor(std::chrono::milliseconds(10));
    gdi::POINT c{};
    user::GetCursorPos(&c);
    left = (c.x - offX - 1) * tpp;
    top = (c.y - offY - 1) * tpp;
    // Redraws only after a real change of position. The old outline is removed first, then the new
    // one is drawn and remembered in r.
    if (left != prevLeft || top != prevTop) {
      const Outline next = outlineOf(left, top);
      draw(outlineOf(prevLeft, prevTop));
      draw(next);
      r = next;
      prevLeft = left;
      prevTop = top;
    }
  } while (moving_);
  // The handler is disconnected before the form is moved, as the drag is over.
  mouseUp = ScopedConnection();
  // Removes the last outline; the form then gets its new corner in twips.
  draw(r);
  dispatch::invoke(pWindow, "MOVE", left, top);
}

// ---- desktop and drawing -----------------------------------------------------------------------

void cls_APIGUI::WALLPAPER(const std::string& pFile) {
  // The platform call takes a writable buffer, so the constant parameter is copied.
  std::string file = pFile;
  user::SystemParametersInfoA(user::SPI_SETDESKWALLPAPER, 0, file.data(), 0);
  // The call above is made with 0 as its last argument, which leaves the user's profile unchanged,
  // so the file name is stored here. A registry error is dropped and the wallpaper call stands.
  ignoringErrors([&] { mdl_Global::hReg()->STORE()->STRINGVAL(ID_RegKey_User, "Control Panel\\Desktop\\Wallpaper", pFile); });
}

// Judges by the height of the desktop font: up to 16 pixels counts as small, so 13 gives true and
// 20 gives false. Without a device context the answer is true.
bool cls_APIGUI::SMALLFONTS() {
  bool result = true;
  const gdi::HDC d = user::GetWindowDC(user::GetDesktopWindow());
  if (d == 0) return result;
  // In MM_TEXT one unit is one pixel, which the comparison with 16 relies on. The former mode is
  // put back before the context is released.
  const int old = gdi::SetMapMode(d, gdi::MM_TEXT);
  gdi::TEXTMETRICA tm{};
  gdi::GetTextMetricsA(d, &tm);
  gdi::SetMapMode(d, old);
  user::ReleaseDC(user::GetDesktopWindow(), d);
  if (tm.tmHeight > 16) result = false;
  return result;
}

// The caller owns the context it gets and must hand it back through DCRELEASE with the same
// window.
int32_t cls_APIGUI::DC(int32_t pHWND) { return user::GetDC(pHWND); }

int32_t cls_APIGUI::DCRELEASE(int32_t pHWND, int32_t pDC) { return user::ReleaseDC(pHWND, pDC); }

// pX and pY are taken by reference but only read. pBlitMode goes to BitBlt as the raster
// operation, bit for bit.
void cls_APIGUI::BLIT(int32_t pDestDC, int32_t& pX, int32_t& pY, int32_t pWidth, int32_t pHeight, int32_t pSrcDC,
                      int32_t pSrcX, int32_t pSrcY, int32_t pBlitMode) {
  gdi::BitBlt(pDestDC, pX, pY, pWidth, pHeight, pSrcDC, pSrcX, pSrcY, static_cast<gdi::DWORD>(pBlitMode));
}

}  // namespace zrv::stavik
