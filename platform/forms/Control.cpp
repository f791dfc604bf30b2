/*
 * Gives controls their common behaviour: place and size, state, fonts, form descriptions, windows,
 * and the turning of window messages into events. A control either owns a window or is windowless
 * and drawn and fed by its container. Messages enter at windowProc, which finds the control by
 * handle; handleMessage applies the shared rules and raises events, then passes the rest to
 * classMessage. Geometry is stored in twips and converted through the container's scale. attach()
 * has to come before createWindow(), because the container decides the parent, the style and the
 * place of the window.
 */
#include "platform/forms/Control.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/draw/ImageList.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/DescribedPicture.h"
#include "platform/forms/Form.h"
#include "platform/forms/StylePainter.h"
#include "platform/forms/ToolTip.h"

namespace zrv::forms {

using namespace user;

namespace {

// The control behind each window of the thread, and the control whose window is being created
// (its first messages come before CreateWindowEx returns the handle).
thread_local ThreadTable<std::unordered_map<HWND, Control*>> tControlWindows;
// Set by createWindow() around CreateWindowExA and restored afterwards. windowProc uses it to
// claim an unknown handle for the control being created.
thread_local Control* tCreating = nullptr;

// A double, so that dividing twips by it keeps the fraction of a pixel until pixelRect() rounds.
double tpp() { return static_cast<double>(twipsPerPixel()); }

bool isMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
bool isKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

// Names the one button a press, release or double click is about. Other messages, moves included,
// give 0; routeToWindowless() relies on that.
int16_t buttonOf(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return vbLeftButton;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return vbRightButton;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return vbMiddleButton;
    default: return 0;
  }
}

// Adds up the buttons held during a move, so left and right together give vbLeftButton |
// vbRightButton.
int16_t buttonsHeld(WPARAM w) {
  int16_t b = 0;
  if ((w & MK_LBUTTON) != 0) b |= vbLeftButton;
  if ((w & MK_RBUTTON) != 0) b |= vbRightButton;
  if ((w & MK_MBUTTON) != 0) b |= vbMiddleButton;
  return b;
}

}  // namespace

LRESULT Control::windowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  Control* c = nullptr;
  if (auto it = tControlWindows.find(h); it != tControlWindows.end()) {
    c = it->second;
  } else if (tCreating != nullptr && tCreating->hwnd_ == 0) {
    // The handle is stored at the first message, so handlers that run during creation already see
    // a valid hwnd_.
    c = tCreating;
    c->hwnd_ = h;
    tControlWindows[h] = c;
  }
  if (c == nullptr) return DefWindowProcA(h, msg, w, l);
  // Handlers may unload the form and drop the control while its message is being handled.
  std::shared_ptr<Object> keep = c->weak_from_this().lock();
  // No shared owner means the object is being destroyed or was never shared, so it must not run
  // handlers.
  if (!keep) return DefWindowProcA(h, msg, w, l);
  LRESULT r = c->handleMessage(msg, w, l);
  // A child window destroyed along with its parent is still listed when this arrives. Clearing
  // hwnd_ makes a later destroyWindow() do nothing instead of using a dead handle.
  if (msg == WM_NCDESTROY) {
    tControlWindows.erase(h);
    if (c->hwnd_ == h) c->hwnd_ = 0;
  }
  return r;
}

// Registers each name once per thread. The style is fixed by the first registration, so controls
// that share a class name need the same doubleClicks. Without CS_DBLCLKS Windows sends a second
// button press in place of the double click message.
void Control::ensureWindowClass(const char* name, bool doubleClicks) {
  static const WNDPROC proc = makeWindowProc(&Control::windowProc);
  thread_local ThreadTable<std::set<std::string>> registered;
  if (registered.count(name) != 0) return;
  WNDCLASSA wc{};
  wc.style = doubleClicks ? CS_DBLCLKS : 0;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hCursor = LoadCursorA(0, IDC_ARROW);
  RegisterClassA(&wc);  // already registered by another thread: the class is shared
  registered.insert(name);
}

int16_t shiftState() {
  int16_t s = 0;
  // The high bit of GetKeyState means the key is down; the low bit is the toggle state and is
  // masked off.
  if ((GetKeyState(VK_SHIFT) & 0x8000) != 0) s |= vbShiftMask;
  if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) s |= vbCtrlMask;
  if ((GetKeyState(VK_MENU) & 0x8000) != 0) s |= vbAltMask;
  return s;
}

// Returns the character after the first single ampersand, in the case it was written. A doubled
// ampersand is a literal one and is jumped over: "Save && E&xit" gives 'x'. An ampersand at the
// very end marks nothing, and a caption without a mark gives 0.
char accessKeyOf(std::string_view caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1];
    ++i;
  }
  return 0;
}

Control::Control() = default;

Control::~Control() {
  if (hwnd_ != 0) {
    tControlWindows.erase(hwnd_);  // messages of the going window reach no half-destroyed object
    DestroyWindow(hwnd_);
  }
}

// ---- identity and containment ------------------------------------------------------------------

ObjectRef Control::Parent() const {
  touch();
  return form_ != nullptr ? form_->weak_from_this().lock() : ObjectRef();
}

ObjectRef Control::Container() const {
  touch();
  return container_ != nullptr ? container_->weak_from_this().lock() : ObjectRef();
}

// The target has to be a container on the same form, or the form itself. The stored twips are
// kept, so the control sits at the same offset inside its new container.
void Control::setContainer(const ObjectRef& container) {
  touch();
  auto* target = dynamic_cast<Control*>(container.get());
  if (target == nullptr || form_ == nullptr || !target->isContainer() ||
      (target != form_ && target->form_ != form_))
    raise(err::InvalidPropertyValue);
  for (Control* c = target; c != nullptr; c = c->container_)
    if (c == this) raise(err::InvalidPropertyValue);  // into itself or its own child
  if (target == container_) return;
  // Called while container_ is still the old one, so that a windowless control's old place is
  // repainted. The call after the change covers the new place.
  invalidate();
  container_ = target;
  if (hwnd_ != 0) {
    SetParent(hwnd_, target->containerWindow());
    applyGeometry();
  } else {
    invalidate();
  }
}

HWND Control::containerWindow() const {
  // Windowless containers do not exist among the intrinsic controls; a container is its window.
  return hwnd_;
}

// ---- geometry ----------------------------------------------------------------------------------

double Control::unitsFromPixelsX(double px) const {
  if (const ScaleSpace* s = scaleSpace()) return s->fromPixelX(px);
  return px * tpp();
}
double Control::unitsFromPixelsY(double py) const {
  if (const ScaleSpace* s = scaleSpace()) return s->fromPixelY(py);
  return py * tpp();
}
double Control::unitsToPixelsX(double x) const {
  if (const ScaleSpace* s = scaleSpace()) return s->toPixelX(x);
  return x / tpp();
}
double Control::unitsToPixelsY(double y) const {
  if (const ScaleSpace* s = scaleSpace()) return s->toPixelY(y);
  return y / tpp();
}
double Control::sizeFromPixelsX(double pw) const {
  if (const ScaleSpace* s = scaleSpace()) return s->sizeFromPixelsX(pw);
  return pw * tpp();
}
double Control::sizeFromPixelsY(double ph) const {
  if (const ScaleSpace* s = scaleSpace()) return s->sizeFromPixelsY(ph);
  return ph * tpp();
}
double Control::sizeToPixelsX(double w) const {
  if (const ScaleSpace* s = scaleSpace()) return s->sizeToPixelsX(w);
  return w / tpp();
}
double Control::sizeToPixelsY(double h) const {
  if (const ScaleSpace* s = scaleSpace()) return s->sizeToPixelsY(h);
  return h / tpp();
}

// The stored twips go to pixels and then into the container's units. With 15 twips per pixel, 300
// stored twips are 20 pixels, which a container scaled in pixels from 0 reports as 20 and one
// without a scale as 300. A control with no container reports twips.
float Control::Left() const {
  touch();
  return static_cast<float>(container_ ? container_->unitsFromPixelsX(leftTw_ / tpp()) : leftTw_);
}
float Control::Top() const {
  touch();
  return static_cast<float>(container_ ? container_->unitsFromPixelsY(topTw_ / tpp()) : topTw_);
}
float Control::Width() const {
  touch();
  return static_cast<float>(container_ ? container_->sizeFromPixelsX(widthTw_ / tpp()) : widthTw_);
}
float Control::Height() const {
  touch();
  return static_cast<float>(container_ ? container_->sizeFromPixelsY(heightTw_ / tpp()) : heightTw_);
}

// Negative positions are allowed and place the control partly or wholly off its container; the
// negative check is made for sizes alone.
void Control::setLeft(float value) {
  touch();
  setTwipRect(container_ ? container_->unitsToPixelsX(value) * tpp() : value, topTw_, widthTw_, heightTw_);
}
void Control::setTop(float value) {
  touch();
  setTwipRect(leftTw_, container_ ? container_->unitsToPixelsY(value) * tpp() : value, widthTw_, heightTw_);
}
void Control::setWidth(float value) {
  touch();
  double tw = container_ ? container_->sizeToPixelsX(value) * tpp() : value;
  if (tw < 0) raise(err::InvalidPropertyValue);
  setTwipRect(leftTw_, topTw_, tw, heightTw_);
}
void Control::setHeight(float value) {
  touch();
  double tw = container_ ? container_->sizeToPixelsY(value) * tpp() : value;
  if (tw < 0) raise(err::InvalidPropertyValue);
  setTwipRect(leftTw_, topTw_, widthTw_, tw);
}

// All four values reach setTwipRect() in one call, so the window moves and the geometry hooks run
// once instead of once per property.
void Control::Move(float Left, const Variant& Top, const Variant& Width, const Variant& Height) {
  touch();
  // Each missing value keeps the current one, in the current units.
  auto valueOr = [](const Variant& v, float current) {
    return v.isMissing() || v.isEmpty() ? current : static_cast<float>(v.toDouble());
  };
  float top = valueOr(Top, this->Top());
  float width = valueOr(Width, this->Width());
  float height = valueOr(Height, this->Height());
  if (width < 0 || height < 0) raise(err::InvalidPropertyValue);
  if (container_ == nullptr) {
    setTwipRect(Left, top, width, height);
    return;
  }
  setTwipRect(container_->unitsToPixelsX(Left) * tpp(), container_->unitsToPixelsY(top) * tpp(),
              container_->sizeToPixelsX(width) * tpp(), container_->sizeToPixelsY(height) * tpp());
}

void Control::setTwipRect(double left, double top, double width, double height) {
  // Far beyond any screen, and where pixel sums would leave 32 bits: refused as the platform
  // refuses an out-of-range position.
  constexpr double kLimit = 1e8;
  // All four values are checked before one is stored, so a refused rectangle leaves the old
  // geometry whole. The isfinite test also catches NaN, which passes a "less than zero" check
  // because comparisons with it are false.
  for (double v : {left, top, width, height})
    if (!std::isfinite(v) || v > kLimit || v < -kLimit) raise(err::InvalidPropertyValue);
  // The old place of a windowless control has to be marked before the fields change;
  // applyGeometry() marks the new one.
  invalidate();
  leftTw_ = left;
  topTw_ = top;
  widthTw_ = width;
  heightTw_ = height;
  applyGeometry();
}

// Position and size are rounded separately, so a control keeps its pixel size wherever it stands.
// At 15 twips per pixel, left 100 and width 100 both round to 7, giving right 14, although 200
// twips alone would round to 13.
RECT Control::pixelRect() const {
  const double t = tpp();
  RECT r;
  r.left = static_cast<int32_t>(std::lround(leftTw_ / t));
  r.top = static_cast<int32_t>(std::lround(topTw_ / t));
  r.right = r.left + static_cast<int32_t>(std::lround(widthTw_ / t));
  r.bottom = r.top + static_cast<int32_t>(std::lround(heightTw_ / t));
  return r;
}

// Brings the window, or the painted area, in line with the stored twips, then lets the class react
// through geometryChanged(). The container's docking_ flag is tested because dockAlignedChildren()
// itself moves children through here; without the test each placement would start another layout.
void Control::applyGeometry() {
  if (hwnd_ != 0) {
    RECT r = pixelRect();
    MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
  } else {
    invalidate();
  }
  geometryChanged();
  if (isContainer() && hwnd_ != 0) dockAlignedChildren();
  // A docked control that changed its own size takes its place again at once (a bottom bar that
  // grows moves up).
  if (dockSide() != 0 && container_ != nullptr && !container_->docking_) container_->dockAlignedChildren();
}

// Lays out the docked children and returns the client area left over. Top and bottom bars take the
// full width first, then left and right columns share the height between them. In a 300 by 200
// client, a top bar of 20, a bottom bar of 30 and a left column of 50 leave the rectangle 50, 20,
// 300, 170. A call made while a layout is running returns the whole client area and moves nothing.
RECT Control::dockAlignedChildren() {
  RECT client{};
  const HWND cw = containerWindow();
  if (cw != 0) GetClientRect(cw, &client);
  Form* f = form_ != nullptr ? form_ : dynamic_cast<Form*>(this);
  if (f == nullptr || cw == 0 || docking_) return client;
  docking_ = true;
  // Clears the flag on every way out. If a placement raised and left docking_ set, this container
  // would never lay out its children again.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{docking_};
  // References are collected first, because placing a control can run code that changes the form's
  // list or drops a control.
  std::vector<Ref<Control>> docked;
  for (const Ref<Control>& c : f->controls_)
    if (c->container_ == this && c->visible_ && c->dockSide() != 0) docked.push_back(c);
  const double t = tpp();
  int top = client.top, bottom = client.bottom, left = client.left, right = client.right;
  // A control may answer a new width with a new height of its own (a toolbar that wraps its
  // rows): it is placed once more with the size it took.
  auto placeBar = [&](Control& c, bool atTop) {
    int h = c.pixelRect().bottom - c.pixelRect().top;
    // Two rounds at most, so a control that keeps changing its size cannot hold the loop. A
    // toolbar asked to be 20 high that takes 40 is placed again at 40, and top then advances by
    // 40.
    for (int round = 0; round < 2; ++round) {
      c.setTwipRect(left * t, (atTop ? top : bottom - h) * t, std::max(0, right - left) * t, h * t);
      const int took = c.pixelRect().bottom - c.pixelRect().top;
      if (took == h) break;
      h = took;
    }
    if (atTop)
      top += h;
    else
      bottom -= h;
  };
  auto placeColumn = [&](Control& c, bool atLeft) {
    int w = c.pixelRect().right - c.pixelRect().left;
    for (int round = 0; round < 2; ++round) {
      c.setTwipRect((atLeft ? left : right - w) * t, top * t, w * t, std::max(0, bottom - top) * t);
      const int took = c.pixelRect().right - c.pixelRect().left;
      if (took == w) break;
      w = took;
    }
    if (atLeft)
      left += w;
    else
      right -= w;
  };
  for (const Ref<Control>& c : docked)
    if (c->dockSide() == 1 || c->dockSide() == 2) placeBar(*c, c->dockSide() == 1);
  for (const Ref<Control>& c : docked)
    if (c->dockSide() == 3 || c->dockSide() == 4) placeColumn(*c, c->dockSide() == 3);
  // When the bars need more room than there is, the rest shrinks to zero size instead of turning
  // inside out.
  const RECT rest{left, top, std::max(left, right), std::max(top, bottom)};
  dockedAreaChanged(rest);
  return rest;
}

// ---- state -------------------------------------------------------------------------------------

bool Control::Visible() const {
  touch();
  return visible_;
}

void Control::setVisible(bool value) {
  touch();
  if (visible_ == value) return;
  visible_ = value;
  if (hwnd_ != 0) {
    // The focus moves on while the window is still visible; once hidden, it would keep the
    // keyboard out of the user's sight. SW_SHOWNA then shows a window without activating it.
    if (!value && GetFocus() == hwnd_ && form_ != nullptr) form_->focusNext(false);
    ShowWindow(hwnd_, value ? SW_SHOWNA : SW_HIDE);
  } else {
    invalidate();
  }
  // A docked control that shows or hides gives or takes room from the others.
  if (dockSide() != 0 && container_ != nullptr) container_->dockAlignedChildren();
}

bool Control::Enabled() const {
  touch();
  return enabled_;
}

void Control::setEnabled(bool value) {
  touch();
  if (enabled_ == value) return;
  enabled_ = value;
  if (hwnd_ != 0) EnableWindow(hwnd_, value ? 1 : 0);
  invalidate();
}

// IsWindowVisible already takes the parent windows into account. A windowless control has to ask
// its container, up to the first one that has a window.
bool Control::shownOnScreen() const {
  if (hwnd_ != 0) return IsWindowVisible(hwnd_) != 0;
  return visible_ && container_ != nullptr && container_->shownOnScreen();
}

// One disabled container anywhere above is enough to disable the control, even though its own
// Enabled still reads True.
bool Control::enabledOnForm() const {
  for (const Control* c = this; c != nullptr; c = c->container_)
    if (!c->enabled_) return false;
  return true;
}

int16_t Control::TabIndex() const {
  touch();
  if (form_ == nullptr) return 0;
  const auto& order = form_->tabOrder_;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == this) return static_cast<int16_t>(i);
  return 0;
}

// The control is taken out before the insertion point is worked out, so the value is its final
// position. In the order A, B, C, giving A the value 1 leaves B, C and then B, A, C. A value past
// the end puts it last.
void Control::setTabIndex(int16_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  if (form_ == nullptr) return;
  auto& order = form_->tabOrder_;
  std::erase(order, this);
  size_t at = std::min(static_cast<size_t>(value), order.size());
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), this);
}

int32_t Control::hWnd() const {
  touch();
  // A windowless control answers as if it had no such member, instead of returning 0.
  if (!windowed()) raise(err::NoMember, "hWnd");
  return hwnd_;
}

void Control::ZOrder(const Variant& Position) {
  touch();
  // Just the value 1 sends the control to the back; missing, empty or other values bring it to the
  // front.
  const bool back = !Position.isMissing() && !Position.isEmpty() && Position.toLong() == 1;
  thread_local int64_t front = 0;
  thread_local int64_t rear = 0;
  // The counters run away from zero in both directions, so the latest call wins without
  // renumbering: two calls to the front give 1 and 2, a later one to the back gives -1. Windowless
  // controls are drawn and hit by this key, while windows follow SetWindowPos.
  zKey_ = back ? --rear : ++front;
  if (hwnd_ != 0)
    SetWindowPos(hwnd_, back ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  else
    invalidate();
}

// UpdateWindow paints at once instead of when the message queue is next idle. For a windowless
// control the container's window is painted, since it draws the child.
void Control::Refresh() {
  touch();
  if (hwnd_ != 0) {
    InvalidateRect(hwnd_, nullptr, 1);
    UpdateWindow(hwnd_);
  } else if (container_ != nullptr) {
    invalidate();
    if (HWND cw = container_->containerWindow()) UpdateWindow(cw);
  }
}

void Control::SetFocus() {
  touch();
  if (hwnd_ == 0 || !canFocus() || !shownOnScreen() || !enabledOnForm()) raise(err::InvalidCall);
  // Qualified because the plain name would find this member function again.
  user::SetFocus(hwnd_);
}

// A windowless control marks its current rectangle in the container's window. Code that moves or
// hides one therefore has to consider both the state before and the state after the change.
void Control::invalidate() {
  if (hwnd_ != 0) {
    InvalidateRect(hwnd_, nullptr, 1);
  } else if (container_ != nullptr) {
    if (HWND cw = container_->containerWindow()) {
      RECT r = pixelRect();
      InvalidateRect(cw, &r, 1);
    }
  }
}

void Control::designOnly() const {
  if (!designing_) raise(err::PropertyReadOnly);
}

// ---- fonts and colours -------------------------------------------------------------------------

void Control::setFont(const FontDesc& font) {
  font_ = font;
  if (auto* obj = dynamic_cast<draw::StdFont*>(fontObject_.get()); obj != nullptr && !syncingFont_) {
    // The object handed out follows (its change notices come back here and are ignored).
    syncingFont_ = true;
    try {
      obj->setName(font.name);
      // Currency holds ten-thousandths, so 8.25 points are stored as 82500; describeFont() divides
      // by the same factor on the way back.
      obj->setSize(Currency::fromScaled(static_cast<int64_t>(std::llround(font.size * 10000.0))));
      obj->setWeight(static_cast<int16_t>(font.weight));
      obj->setItalic(font.italic);
      obj->setUnderline(font.underline);
      obj->setStrikethrough(font.strikethrough);
      obj->setCharset(static_cast<int16_t>(font.charset));
    } catch (...) {
      syncingFont_ = false;
      throw;
    }
    syncingFont_ = false;
  }
  invalidate();
  notifyAmbientChanged("Font");
}

namespace {
FontDesc describeFont(const draw::StdFont& f) {
  FontDesc d;
  d.name = f.Name();
  d.size = static_cast<double>(f.Size().scaled) / 10000.0;
  d.weight = f.Weight();
  d.italic = f.Italic();
  d.underline = f.Underline();
  d.strikethrough = f.Strikethrough();
  d.charset = f.Charset();
  return d;
}
}  // namespace

ObjectRef Control::Font() {
  touch();
  // The object is made on first request. It is stored before setFont() runs because setFont()
  // fills whatever fontObject_ holds, and the watcher is connected last so that this filling is
  // not seen as a change. From then on, edits to the object come back through the watcher into
  // font_.
  if (!fontObject_) {
    auto obj = make<draw::StdFont>();
    fontObject_ = obj;
    setFont(font_);
    fontWatch_ = obj->FontChanged.connect([this](const std::string&) {
      if (syncingFont_) return;
      auto* f = dynamic_cast<draw::StdFont*>(fontObject_.get());
      syncingFont_ = true;
      setFont(describeFont(*f));
      syncingFont_ = false;
    });
  }
  return fontObject_;
}

// Copies the values of the given font and does not keep the object, so later changes to it do not
// reach this control. Null or another kind of object is refused.
void Control::setFontObject(const ObjectRef& value) {
  touch();
  auto* given = dynamic_cast<draw::StdFont*>(value.get());
  if (given == nullptr) raise(err::InvalidPropertyValue);
  setFont(describeFont(*given));
}
void Control::setFontName(const std::string& value) {
  touch();
  FontDesc f = font_;
  f.name = value;
  setFont(f);
}
void Control::setFontSize(float value) {
  touch();
  // Sizes from 1 to 2160 points, fractions included.
  if (!(value >= 1) || value > 2160) raise(err::InvalidPropertyValue);
  FontDesc f = font_;
  f.size = value;
  setFont(f);
}
void Control::setFontBold(bool value) {
  touch();
  FontDesc f = font_;
  f.weight = value ? 700 : 400;
  setFont(f);
}
void Control::setFontItalic(bool value) {
  touch();
  FontDesc f = font_;
  f.italic = value;
  setFont(f);
}
void Control::setFontUnderline(bool value) {
  touch();
  FontDesc f = font_;
  f.underline = value;
  setFont(f);
}
void Control::setFontStrikethru(bool value) {
  touch();
  FontDesc f = font_;
  f.strikethrough = value;
  setFont(f);
}
void Control::setMousePointer(int16_t value) {
  touch();
  // 0 to 15 index the table in cursorForMousePointer(), and 99 asks for the MouseIcon picture.
  if (value < 0 || (value > 15 && value != 99)) raise(err::InvalidPropertyValue);
  mousePointer_ = value;
}

void Control::setBackColor(int32_t value) {
  touch();
  backColor_ = static_cast<uint32_t>(value);
  invalidate();
  notifyAmbientChanged("BackColor");
}
void Control::setForeColor(int32_t value) {
  touch();
  foreColor_ = static_cast<uint32_t>(value);
  invalidate();
  notifyAmbientChanged("ForeColor");
}

void Control::setDragIcon(const ObjectRef& value) {
  touch();
  // Null is accepted and clears the icon; an object that is not a picture raises.
  if (value && dynamic_cast<draw::StdPicture*>(value.get()) == nullptr) raise(err::TypeMismatch);
  dragIcon_ = value;
}

// The key is expected in upper case; only the caption's character is folded.
bool Control::answersAccessKey(int key) const {
  return std::toupper(static_cast<unsigned char>(accessKey())) == key;
}

void Control::notifyAmbientChanged(const std::string& property) {
  if (!isContainer()) return;
  Form* f = form_ != nullptr ? form_ : dynamic_cast<Form*>(this);
  if (f == nullptr) return;
  // Tells direct children only. They are copied first, since a child's reaction may change the
  // form's list while it is being walked.
  std::vector<Ref<Control>> inside;
  for (const Ref<Control>& c : f->controls_)
    if (c->container_ == this) inside.push_back(c);
  for (const Ref<Control>& c : inside) c->containerAmbientChanged(property);
}

// ---- descriptions ------------------------------------------------------------------------------

void Control::readProperties(const FormNode& node) {
  for (const FormProperty& p : node.properties) {
    try {
      setDescribedProperty(p.name, p.value);
    } catch (const Error& e) {
      // One bad value does not keep the form from loading; the form lists it.
      noteLoadProblem(p.name, e.description());
    }
  }
}

// Builds the node from the class's member table, reading values the way outside code would, and
// then adds the children of a container in turn. Only properties that can be both read and
// assigned and take no parameters are written, so that readProperties() can put them back.
FormNode Control::describe() {
  FormNode n;
  // Intrinsic classes by the short name the factory knows; library classes by their identifier.
  n.className = isControlClass(typeName()) ? typeName() : classInfo().progId();
  n.name = name_;
  n.index = index_;
  // Name and Index have their own fields in the node. The separate font properties are left out
  // because the whole font is written once as "Font".
  static constexpr std::string_view kSkipped[] = {"Name",     "Index",    "FontName",      "FontSize",
                                                  "FontBold", "FontItalic", "FontUnderline", "FontStrikethru"};
  bool hasFont = false;
  ObjectRef me = self();
  for (const MemberInfo& m : classInfo().members()) {
    // Tested before the filters below, so that Font is noted even if its own entry is then passed
    // over.
    if (equalsNoCase(m.name, "Font")) hasFont = true;
    if (!m.get || !m.let || !m.get.params.empty()) continue;
    if (std::any_of(std::begin(kSkipped), std::end(kSkipped), [&](std::string_view s) { return equalsNoCase(s, m.name); }))
      continue;
    Variant v;
    try {
      v = dispatch::get(me, m.name).value();
    } catch (const Error&) {
      continue;  // a property that cannot be read now is left to its default
    }
    if (v.isArray()) continue;
    // A number is written as a colour when its property name ends in "Color" with something before
    // it: BackColor qualifies, a property named just Color does not.
    const bool colour = m.name.size() > 5 && equalsNoCase(std::string_view(m.name).substr(m.name.size() - 5), "Color");
    PropertyValue value;
    switch (v.type()) {
      case VarType::String: value = v.toString(); break;
      case VarType::Boolean: value = v.toBool(); break;
      case VarType::Integer:
      case VarType::Long:
      case VarType::Byte:
        if (colour)
          value = ColourValue{static_cast<uint32_t>(v.toLong())};
        else
          value = v.toDouble();
        break;
      case VarType::Single:
      case VarType::Double:
      case VarType::Currency:
      case VarType::Decimal: value = v.toDouble(); break;
      default: continue;
    }
    n.properties.push_back(FormProperty{m.name, std::move(value)});
  }
  if (hasFont) n.properties.push_back(FormProperty{"Font", font_});
  if (isContainer())
    if (Form* f = form_ != nullptr ? form_ : dynamic_cast<Form*>(this)) {
      std::vector<Ref<Control>> inside;
      for (const Ref<Control>& c : f->controls_)
        if (c->container_ == this) inside.push_back(c);
      for (const Ref<Control>& c : inside) n.children.push_back(c->describe());
    }
  return n;
}

void Control::noteLoadProblem(const std::string& property, const std::string& what) {
  // Entries read like "Text1.FontSize: reason". With no form to hold the list, the problem is
  // dropped.
  if (Form* f = form_ != nullptr ? form_ : dynamic_cast<Form*>(this))
    f->loadProblems_.push_back(Name() + "." + property + ": " + what);
}

// Fonts go straight to setFont(), pictures are loaded and assigned as objects with set, and plain
// values go through let. A property without the needed setter is passed over silently, while
// errors raised by a setter travel up to readProperties().
void Control::setDescribedProperty(const std::string& name, const PropertyValue& value) {
  if (const auto* f = std::get_if<FontDesc>(&value)) {
    setFont(*f);
    return;
  }
  const MemberInfo* m = classInfo().member(name);
  if (m == nullptr) return;  // read leniently: a property this class does not have
  ObjectRef me = self();
  if (const auto* p = std::get_if<PictureRef>(&value)) {
    if (!m->set) return;
    dispatch::set(me, name, loadDescribedPicture(p->source));
    return;
  }
  if (!m->let) return;
  Variant v;
  if (const auto* s = std::get_if<std::string>(&value))
    v = Variant(*s);
  else if (const auto* d = std::get_if<double>(&value))
    v = Variant(*d);
  else if (const auto* b = std::get_if<bool>(&value))
    v = Variant(*b);
  else if (const auto* c = std::get_if<ColourValue>(&value))
    v = Variant(static_cast<int32_t>(c->value));
  else
    return;  // bytes belong to user controls, which read their own blocks
  dispatch::let(me, name, v);
}

// ---- windows -----------------------------------------------------------------------------------

void Control::attach(Form* form, Control* container, std::string name, int16_t index) {
  form_ = form;
  container_ = container;
  name_ = std::move(name);
  index_ = index;
}

// Does nothing for a windowless class or when a window already exists, so it can be called again
// without harm.
void Control::createWindow() {
  const char* cls = windowClassName();
  if (cls == nullptr || hwnd_ != 0) return;
  ensureWindowClass(cls, doubleClicks());
  uint32_t style = windowStyle();
  HWND parent = 0;
  RECT r{};
  if (container_ != nullptr) {
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    parent = container_->containerWindow();
    r = pixelRect();
  }
  // A control without a container, such as a top-level form, is created hidden whatever visible_
  // says.
  if (visible_ && container_ != nullptr) style |= WS_VISIBLE;
  if (!enabled_) style |= WS_DISABLED;
  std::string text = windowText();
  // Creations can nest when the first messages of one window create another, so the outer control
  // is put back instead of null.
  Control* outer = tCreating;
  tCreating = this;
  HWND h = CreateWindowExA(windowExStyle(), cls, text.c_str(), style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, parent, 0, 0, 0);
  tCreating = outer;
  if (h == 0) {
    hwnd_ = 0;
    raise(err::OutOfMemory);
  }
  hwnd_ = h;
  tControlWindows[h] = this;
  windowCreated();
}

void Control::destroyWindow() {
  if (hwnd_ == 0) return;
  HWND h = hwnd_;
  // Handle and table entry go before DestroyWindow, so the messages it sends do not find this
  // control in windowProc and raise no events on it.
  hwnd_ = 0;
  tControlWindows.erase(h);
  DestroyWindow(h);
}

void Control::detach() {
  // leavingForm() runs while form_ and the window are still there, because it may need both.
  if (form_ != nullptr) leavingForm();
  destroyWindow();
  form_ = nullptr;
  container_ = nullptr;
  mouseTarget_ = nullptr;
}

// ---- messages into events ----------------------------------------------------------------------

HCURSOR cursorForMousePointer(int16_t pointer) {
  // vbDefault (0) has no cursor of its own; 4 (an icon) and 14 (arrow and question mark, which
  // the window layer lacks) show the arrow, as does 99 without a MouseIcon.
  static constexpr int32_t kShapes[] = {0,           IDC_ARROW,   IDC_CROSS,  IDC_IBEAM,  IDC_ARROW,
                                        IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE,
                                        IDC_UPARROW, IDC_WAIT,    IDC_NO,     IDC_APPSTARTING, IDC_ARROW,
                                        IDC_SIZEALL};
  // Returns 0 for "no pointer of its own", which lets setPointerCursor() leave the choice to
  // default handling. The table covers 1 to 15; larger numbers, 99 among them, get the arrow.
  if (pointer <= 0) return 0;
  if (pointer >= static_cast<int16_t>(std::size(kShapes))) return LoadCursorA(0, IDC_ARROW);
  return LoadCursorA(0, kShapes[pointer]);
}

namespace {

// The pointers made from MouseIcon pictures, one per picture object while it lives.
struct IconCursor {
  std::weak_ptr<Object> picture;
  HCURSOR cursor = 0;
};
thread_local std::unordered_map<const Object*, IconCursor> tIconCursors;

HCURSOR cursorOfPicture(const ObjectRef& icon) {
  auto picture = std::dynamic_pointer_cast<draw::StdPicture>(icon);
  if (!picture) return 0;
  // Dead entries are cleared before the lookup because the key is a bare address. A new picture
  // could be given the address of a destroyed one and would otherwise receive its cursor.
  for (auto it = tIconCursors.begin(); it != tIconCursors.end();) {
    if (it->second.picture.expired()) {
      if (it->second.cursor != 0) gdi::DestroyIcon(it->second.cursor);
      it = tIconCursors.erase(it);
    } else {
      ++it;
    }
  }
  IconCursor& c = tIconCursors[picture.get()];
  // A fresh entry holds an empty weak pointer, which counts as expired, so this fills it once. A
  // failed conversion is kept as 0 and not tried again while the picture lives. The cursor belongs
  // to the table, so callers must not destroy it.
  if (c.picture.expired()) {
    c.picture = picture;
    c.cursor = draw::iconOfPicture(picture->picture(), GetSystemMetrics(SM_CXCURSOR));
  }
  return c.cursor;
}

}  // namespace

// Picks the pointer in order of rank: Screen's, then that of the windowless control under the
// mouse, then this control's own. Returns false when none applies or the mouse is outside the
// client area, and the message then takes its normal course.
bool Control::setPointerCursor(HWND over, LPARAM l) {
  if (LOWORD(static_cast<uint32_t>(l)) != static_cast<uint32_t>(HTCLIENT)) return false;
  const Control* source = nullptr;  // Screen's pointer has no icon of its own
  int16_t pointer = screenObject()->MousePointer();
  // A control's own pointer holds over its window, not over the windowed controls inside it; a
  // windowless control's over its place.
  if (pointer == 0 && over == hwnd_) {
    pointer = mousePointer_;
    source = this;
    if (isContainer()) {
      POINT p{};
      // WM_SETCURSOR carries no position, so the mouse is asked for and brought into client
      // coordinates.
      GetCursorPos(&p);
      ScreenToClient(hwnd_, &p);
      if (Control* c = windowlessAt(p.x, p.y); c != nullptr && c->mousePointer_ != 0) {
        pointer = c->mousePointer_;
        source = c;
      }
    }
  }
  HCURSOR cursor = cursorForMousePointer(pointer);
  // 99: the MouseIcon's picture as the pointer (the arrow without one).
  if (pointer == 99 && source != nullptr) {
    if (const HCURSOR own = cursorOfPicture(source->mouseIcon_); own != 0) cursor = own;
  }
  if (cursor == 0) return false;
  SetCursor(cursor);
  return true;
}

Control* Control::windowlessAt(int x, int y) const {
  if (form_ == nullptr && !isContainer()) return nullptr;
  Form* f = form_ != nullptr ? form_ : dynamic_cast<Form*>(const_cast<Control*>(this));
  if (f == nullptr) return nullptr;
  Control* best = nullptr;
  for (const Ref<Control>& c : f->controls_) {
    if (c->container_ != this || c->windowed() || !c->visible_) continue;
    RECT r = c->pixelRect();
    // Right and bottom edges are outside. On equal keys the later control in the list wins, which
    // matches paintWindowlessChildren(): its stable sort draws that one last, so the control hit
    // is the one seen on top.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom && (best == nullptr || c->zKey_ >= best->zKey_))
      best = c.get();
  }
  return best;
}

// Returns 0 when a windowless child took the message and -1 when none is there. A disabled child
// still takes it, so a click on it does not fall through to the container.
LRESULT Control::routeToWindowless(UINT msg, WPARAM w, LPARAM l) {
  const int x = GET_X_LPARAM(l);
  const int y = GET_Y_LPARAM(l);
  Control* target = mouseTarget_ != nullptr ? mouseTarget_ : windowlessAt(x, y);
  if (target == nullptr) return -1;
  Ref<Control> keep = target->selfAs<Control>();
  if (buttonOf(msg) != 0 && (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)) {
    // From a press until the last button is up, mouse messages go to the same child, even when the
    // mouse leaves it. The capture brings them to this window from outside too.
    mouseTarget_ = target;
    SetCapture(hwnd_);
  }
  const bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
  RECT r = target->pixelRect();
  // Coordinates are moved to the child's own corner: a click at 50, 40 on a child placed at 30, 30
  // arrives as 20, 10.
  target->handleMessage(msg, w, MAKELPARAM(x - r.left, y - r.top));
  // On a release, w lists the buttons still down, so the target is kept until none is left.
  if (up && (w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
    mouseTarget_ = nullptr;
    if (GetCapture() == hwnd_) ReleaseCapture();
  }
  return 0;
}

void Control::raiseMouse(Event<int16_t, int16_t, float, float>& e, UINT msg, WPARAM w, LPARAM l) {
  const double px = GET_X_LPARAM(l);
  const double py = GET_Y_LPARAM(l);
  // A press or release reports the one button that changed; a move reports all buttons held.
  int16_t button = msg == WM_MOUSEMOVE ? buttonsHeld(w) : buttonOf(msg);
  int16_t shift = 0;
  if ((w & MK_SHIFT) != 0) shift |= vbShiftMask;
  if ((w & MK_CONTROL) != 0) shift |= vbCtrlMask;
  // Mouse messages carry Shift and Control in w but not Alt, so Alt is read from the keyboard
  // state.
  if ((GetKeyState(VK_MENU) & 0x8000) != 0) shift |= vbAltMask;
  float x, y;
  if (scaleSpace() != nullptr) {
    // A container with its own scale reports in it, origin included.
    x = static_cast<float>(unitsFromPixelsX(px));
    y = static_cast<float>(unitsFromPixelsY(py));
  } else if (container_ != nullptr) {
    // Without a scale of its own, a control reports the distance from its own corner in the
    // container's units, so the size conversion is used and the container's origin stays out.
    x = static_cast<float>(container_->sizeFromPixelsX(px));
    y = static_cast<float>(container_->sizeFromPixelsY(py));
  } else {
    x = static_cast<float>(px * tpp());
    y = static_cast<float>(py * tpp());
  }
  e.raise(button, shift, x, y);
}

// Applies the common rules in a fixed order: disabled controls drop input, windowless children get
// the mouse first, then tool tips are told, then events are raised. What is not used up ends in
// classMessage(), so an event handler runs before the class acts on the same message.
LRESULT Control::handleMessage(UINT msg, WPARAM w, LPARAM l) {
  const bool input = isMouseMessage(msg) || isKeyMessage(msg) || msg == BM_CLICK;
  // The enabled rule, once for every control: a disabled control (or one inside a disabled
  // container) neither raises input events nor acts on input.
  if (input && !enabledOnForm()) return 0;
  // The wheel is left out because WM_MOUSEWHEEL gives screen coordinates, which cannot be compared
  // with the children's rectangles.
  if (isMouseMessage(msg) && isContainer() && msg != WM_MOUSEWHEEL) {
    if (routeToWindowless(msg, w, l) == 0) return 0;
  }
  if (input) ToolTips::current().noteInput(*this, msg, w, l);
  Form* f = form_ != nullptr ? form_ : dynamic_cast<Form*>(this);
  switch (msg) {
    case WM_SETCURSOR:
      if (setPointerCursor(static_cast<HWND>(w), l)) return 1;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto code = static_cast<int16_t>(w & 0xFFFF);
      const int16_t shift = shiftState();
      // The form's keyboard interface first (Tab, Enter, Esc, access keys): those keys never
      // reach the control's events, as on the platform.
      if (f != nullptr && f->preTranslateKey(msg, w, this)) return 0;
      // With KeyPreview the form sees the key before the control. The f != this test keeps a form
      // from getting its own key twice. A handler that sets the code to 0 stops it there: neither
      // the control's event nor classMessage() follows. A changed code is passed on in w.
      if (f != nullptr && f != this && f->KeyPreview()) f->KeyDown.raise(code, shift);
      if (code != 0) KeyDown.raise(code, shift);
      if (code == 0) return 0;
      w = static_cast<WPARAM>(static_cast<uint16_t>(code));
      break;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      auto ascii = static_cast<int16_t>(w & 0xFF);
      // Holds one character to be dropped, or a negative number for none. It is cleared by the
      // next character whether or not that one matches, so it cannot eat a later key. For
      // WM_SYSCHAR the case is ignored.
      if (f != nullptr && f->swallowChar_ >= 0) {
        const bool same = f->swallowChar_ == ascii || (msg == WM_SYSCHAR && std::tolower(f->swallowChar_) == std::tolower(ascii));
        f->swallowChar_ = -1;
        if (same) return 0;
      }
      if (msg == WM_SYSCHAR) break;
      if (f != nullptr && f != this && f->KeyPreview()) f->KeyPress.raise(ascii);
      if (ascii != 0) KeyPress.raise(ascii);
      if (ascii == 0) return 0;
      w = static_cast<WPARAM>(static_cast<uint8_t>(ascii));
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto code = static_cast<int16_t>(w & 0xFFFF);
      const int16_t shift = shiftState();
      if (f != nullptr && f != this && f->KeyPreview()) f->KeyUp.raise(code, shift);
      if (code != 0) KeyUp.raise(code, shift);
      if (code == 0) return 0;
      w = static_cast<WPARAM>(static_cast<uint16_t>(code));
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (msg == WM_LBUTTONDOWN) pressedInside_ = true;
      raiseMouse(MouseDown, msg, w, l);
      break;
    case WM_LBUTTONDBLCLK:
      // The release that ends a double click must not count as another click, so the press is
      // forgotten here.
      pressedInside_ = false;
      DblClick.raise();
      break;
    case WM_MOUSEMOVE:
      raiseMouse(MouseMove, msg, w, l);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      raiseMouse(MouseUp, msg, w, l);
      // A click needs a left press and release on the same control, with the mouse inside at the
      // end. MouseUp has already been raised, so a handler sees MouseUp before Click.
      if (msg == WM_LBUTTONUP && pressedInside_ && clicksOnRelease()) {
        pressedInside_ = false;
        RECT r = pixelRect();
        // hwnd_ is read again because the MouseUp handler may have dropped the window. Only width
        // and height are used, since the message coordinates already start at the control's own
        // corner.
        if (hwnd_ != 0) GetClientRect(hwnd_, &r);
        const int x = GET_X_LPARAM(l);
        const int y = GET_Y_LPARAM(l);
        if (x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top) raiseClick();
      }
      // Releasing the right or middle button leaves a left press in progress untouched.
      pressedInside_ = msg == WM_LBUTTONUP ? false : pressedInside_;
      break;
    }
    case BM_CLICK:
      raiseClick();
      return 0;
    case WM_SETFOCUS:
      if (f != nullptr && f != this) f->noteFocus(this);
      // A form passes the focus on to its controls and has it itself only when none can take it.
      if (f == this && f->passFocusOn()) return 0;
      GotFocus.raise();
      break;
    case WM_KILLFOCUS:
      LostFocus.raise();
      break;
    default:
      break;
  }
  return classMessage(msg, w, l);
}

// An area found by the tool tip object comes first; otherwise the control's own text covers its
// whole surface, measured from 0, 0.
ToolTipArea Control::toolTipAt(int x, int y) {
  ToolTipArea area = ToolTips::current().areaAt(*this, x, y);
  if (!area.text.empty()) return area;
  RECT r = pixelRect();
  if (hwnd_ != 0) GetClientRect(hwnd_, &r);
  return ToolTipArea{toolTip_, RECT{0, 0, r.right - r.left, r.bottom - r.top}, 0};
}

void Control::raiseClick() { Click.raise(); }
void Control::raiseChange() { Change.raise(); }

LRESULT Control::classMessage(UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT && hwnd_ != 0) {
    PAINTSTRUCT ps{};
    // BeginPaint also marks the area as painted. Without the pair Windows would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    paint(dc, client);
    EndPaint(hwnd_, &ps);
    return 0;
  }
  if (msg == WM_ERASEBKGND && hwnd_ != 0) return 1;  // paint() covers the whole area
  return defaultMessage(msg, w, l);
}

// The window may be gone by now if an event handler unloaded it, and a windowless control never
// had one; both answer 0.
LRESULT Control::defaultMessage(UINT msg, WPARAM w, LPARAM l) {
  return hwnd_ != 0 ? DefWindowProcA(hwnd_, msg, w, l) : 0;
}

void Control::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, backColor_);
  if (isContainer()) paintWindowlessChildren(dc);
}

void Control::paintWindowlessChildren(HDC dc) {
  Form* f = form_ != nullptr ? form_ : dynamic_cast<Form*>(this);
  if (f == nullptr) return;
  std::vector<Control*> flat;
  for (const Ref<Control>& c : f->controls_)
    if (c->container_ == this && !c->windowed() && c->visible_) flat.push_back(c.get());
  // Lowest key first, so later controls cover earlier ones. The sort is stable, which leaves
  // controls with equal keys in list order.
  std::stable_sort(flat.begin(), flat.end(), [](Control* a, Control* b) { return a->zKey_ < b->zKey_; });
  for (Control* c : flat) {
    RECT r = c->pixelRect();
    const int saved = gdi::SaveDC(dc);
    // The clip is set before the origin moves because r is in the container's coordinates. After
    // the shift the child draws from 0, 0 as if it had a window, and RestoreDC undoes both for the
    // next child.
    gdi::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    gdi::OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
    RECT own{0, 0, r.right - r.left, r.bottom - r.top};
    c->paint(dc, own);
    gdi::RestoreDC(dc, saved);
  }
}

}  // namespace zrv::forms
