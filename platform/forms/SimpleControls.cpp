/*
 * Implements check boxes, option buttons, frames, images, shapes, lines and timers for forms. The
 * class blocks expose properties and events by name, and a start-up initialiser registers a
 * factory for each control. Setters store the new value and invalidate or re-place the control,
 * and paint later draws from the stored fields. Check boxes and option buttons share a drawing
 * helper and override raiseClick, so a click changes the value before its event goes out. Timer
 * draws nothing and rebuilds its underlying timer when Interval or Enabled is set.
 */
#include "platform/forms/SimpleControls.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/FontGdi.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(CheckBox, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  c.prop("Caption", &CheckBox::Caption, &CheckBox::setCaption);
  c.prop("Value", &CheckBox::Value, &CheckBox::setValue);
  c.prop("Alignment", &CheckBox::Alignment, &CheckBox::setAlignment);
  c.defaultMember("Value");
  declareInputEvents(c);
}

ZRV_CLASS(OptionButton, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  c.prop("Caption", &OptionButton::Caption, &OptionButton::setCaption);
  c.prop("Value", &OptionButton::Value, &OptionButton::setValue);
  c.prop("Alignment", &OptionButton::Alignment, &OptionButton::setAlignment);
  c.defaultMember("Value");
  declareInputEvents(c);
}

ZRV_CLASS(Frame, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFontMembers(c);
  c.get("hWnd", asMember<Frame>(&Control::hWnd));
  c.prop("Caption", &Frame::Caption, &Frame::setCaption);
  c.prop("BorderStyle", &Frame::BorderStyle, &Frame::setBorderStyle);
  c.defaultMember("Caption");
  declareInputEvents(c, false);
}

ZRV_CLASS(Image, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  c.propSet("Picture", &Image::Picture, &Image::setPicture);
  c.prop("Stretch", &Image::Stretch, &Image::setStretch);
  c.prop("BorderStyle", &Image::BorderStyle, &Image::setBorderStyle);
  c.defaultMember("Picture");
  declareInputEvents(c, false);
}

ZRV_CLASS(Shape, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  // A C++ member function cannot bear its class's name, so the Shape property is served by
  // ShapeKind.
  c.prop("Shape", &Shape::ShapeKind, &Shape::setShapeKind);
  c.prop("BackStyle", &Shape::BackStyle, &Shape::setBackStyle);
  c.prop("BorderStyle", &Shape::BorderStyle, &Shape::setBorderStyle);
  c.prop("BorderWidth", &Shape::BorderWidth, &Shape::setBorderWidth);
  c.prop("BorderColor", &Shape::BorderColor, &Shape::setBorderColor);
  c.prop("FillStyle", &Shape::FillStyle, &Shape::setFillStyle);
  c.prop("FillColor", &Shape::FillColor, &Shape::setFillColor);
}

ZRV_CLASS(Line, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  c.prop("X1", &Line::X1, &Line::setX1);
  c.prop("Y1", &Line::Y1, &Line::setY1);
  c.prop("X2", &Line::X2, &Line::setX2);
  c.prop("Y2", &Line::Y2, &Line::setY2);
  c.prop("BorderStyle", &Line::BorderStyle, &Line::setBorderStyle);
  c.prop("BorderWidth", &Line::BorderWidth, &Line::setBorderWidth);
  c.prop("BorderColor", &Line::BorderColor, &Line::setBorderColor);
}

ZRV_CLASS(Timer, "VB", ClassKind::NotCreatable, "") {
  c.get("Name", asMember<Timer>(&Control::Name));
  c.get("Index", asMember<Timer>(&Control::Index));
  c.get("Parent", asMember<Timer>(&Control::Parent));
  c.prop("Left", asMember<Timer>(&Control::Left), asMember<Timer>(&Control::setLeft));
  c.prop("Top", asMember<Timer>(&Control::Top), asMember<Timer>(&Control::setTop));
  c.prop("Tag", asMember<Timer>(&Control::Tag), asMember<Timer>(&Control::setTag));
  c.prop("Interval", &Timer::Interval, &Timer::setInterval);
  c.prop("Enabled", &Timer::Enabled, &Timer::setEnabled);
  c.event("Timer", &Timer::Tick);
}

namespace {

// The constant is there so that its initialiser runs; nothing reads it. That happens during static
// initialisation, in no fixed order against other source files, so registerControlClass must not
// rely on another file's globals being ready.
[[maybe_unused]] const bool kSimpleControlsRegistered = [] {
  registerControlClass("CheckBox", [] { return std::static_pointer_cast<Control>(make<CheckBox>()); });
  registerControlClass("OptionButton", [] { return std::static_pointer_cast<Control>(make<OptionButton>()); });
  registerControlClass("Frame", [] { return std::static_pointer_cast<Control>(make<Frame>()); });
  registerControlClass("Image", [] { return std::static_pointer_cast<Control>(make<Image>()); });
  registerControlClass("Shape", [] { return std::static_pointer_cast<Control>(make<Shape>()); });
  registerControlClass("Line", [] { return std::static_pointer_cast<Control>(make<Line>()); });
  registerControlClass("Timer", [] { return std::static_pointer_cast<Control>(make<Timer>()); });
  return true;
}();

// Both ends are allowed. Setters call it before they store, so a refused value leaves the control
// as it was.
void checkRange(int value, int low, int high) {
  if (value < low || value > high) raise(err::InvalidPropertyValue);
}

// The mark (check box or option) and the caption beside it, left or right of each other.
void paintMarkAndCaption(Control& c, HDC dc, const RECT& client, const std::string& text, int16_t alignment,
                         int markSize, const std::function<void(int x, int y)>& mark) {
  style::fill(dc, client, static_cast<uint32_t>(c.BackColor()));
  const int y = client.top + (client.bottom - client.top - markSize) / 2;
  RECT caption = client;
  if (alignment == 0) {
    mark(client.left + 1, y);
    // One pixel of margin, the mark and four pixels of gap: a 13 pixel mark puts the caption 18
    // pixels in.
    caption.left += markSize + 5;
  } else {
    mark(client.right - markSize - 1, y);
    caption.right -= markSize + 5;
  }
  const UINT format = gdi::DT_VCENTER | gdi::DT_SINGLELINE | (alignment == 0 ? gdi::DT_LEFT : gdi::DT_RIGHT);
  style::caption(dc, text, caption, format, static_cast<uint32_t>(c.ForeColor()), c.font(), c.enabledOnForm());
  if (c.window() != 0 && GetFocus() == c.window() && !text.empty()) {
    // Only the size of the measured text is used. Its place is worked out here, from the side the
    // caption is aligned to and centred in the height, so that the focus mark surrounds the drawn
    // text with a pixel to spare on each side.
    const RECT measured = style::textBounds(text, c.font(), caption, format);
    const int h = measured.bottom - measured.top;
    RECT focus{alignment == 0 ? caption.left - 1 : caption.right - (measured.right - measured.left) - 1,
               caption.top + (caption.bottom - caption.top - h) / 2 - 1, 0, 0};
    focus.right = focus.left + (measured.right - measured.left) + 2;
    focus.bottom = focus.top + h + 2;
    style::focusMark(dc, focus);
  }
}

}  // namespace

// ---- CheckBox ----------------------------------------------------------------------------------

CheckBox::CheckBox() = default;

void CheckBox::initProperties() { setCaption(Name()); }

std::string CheckBox::Caption() const {
  touch();
  return caption_;
}

void CheckBox::setCaption(const std::string& value) {
  touch();
  caption_ = value;
  // caption_ is what paint draws; the window text is brought into step when there is a window.
  if (window() != 0) SetWindowTextA(window(), value.c_str());
  invalidate();
}

int16_t CheckBox::Value() const {
  touch();
  return value_;
}

void CheckBox::setValue(int16_t value) {
  touch();
  checkRange(value, 0, 2);
  if (value == value_) return;
  value_ = value;
  invalidate();
  // Setting the value from code clicks too, but only on a real change and not at design time. The
  // base version is called because CheckBox::raiseClick would toggle value_ again: 0 set to 1
  // would end up at 0.
  if (!designing()) Control::raiseClick();
}

void CheckBox::setAlignment(int16_t value) {
  touch();
  checkRange(value, 0, 1);
  alignment_ = value;
  invalidate();
}

void CheckBox::raiseClick() {
  // A checked box is cleared; an unchecked one, or one in the third state, becomes checked, so a
  // click does not lead to the third state. The value changes first so that event code reads the
  // new one.
  value_ = value_ == vbChecked ? vbUnchecked : vbChecked;
  invalidate();
  Control::raiseClick();
}

LRESULT CheckBox::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (GetFocus() != window()) user::SetFocus(window());
      return 0;
    case WM_KEYDOWN:
      if (w == VK_SPACE) {
        // A held Space repeats this message, which only sets the flag again; the click waits for
        // the release.
        spaceDown_ = true;
        return 0;
      }
      break;
    case WM_KEYUP:
      // A release counts only if the press came here too: Space pressed in another control before
      // the focus moved must not toggle this one.
      if (w == VK_SPACE && spaceDown_) {
        spaceDown_ = false;
        raiseClick();
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A change of focus drops a half-done Space press and repaints for the focus mark; the base
      // class still gets the message.
      spaceDown_ = false;
      invalidate();
      break;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

void CheckBox::paint(HDC dc, const RECT& client) {
  const bool enabled = enabledOnForm();
  paintMarkAndCaption(*this, dc, client, caption_, alignment_, 13,
                      [&](int x, int y) { style::checkMark(dc, x, y, value_, enabled); });
}

// ---- OptionButton ------------------------------------------------------------------------------

OptionButton::OptionButton() = default;

void OptionButton::initProperties() { setCaption(Name()); }

std::string OptionButton::Caption() const {
  touch();
  return caption_;
}

void OptionButton::setCaption(const std::string& value) {
  touch();
  caption_ = value;
  if (window() != 0) SetWindowTextA(window(), value.c_str());
  invalidate();
}

bool OptionButton::Value() const {
  touch();
  return value_;
}

// Collects the option buttons of the same form and container, this one included, in the order of
// the form's controls. Without a form the group is empty. The pointers own nothing, so the list is
// for immediate use.
std::vector<OptionButton*> OptionButton::group() const {
  std::vector<OptionButton*> out;
  if (form() == nullptr) return out;
  for (const Ref<Control>& c : form()->controls())
    if (auto* o = dynamic_cast<OptionButton*>(c.get()); o != nullptr && o->containerControl() == containerControl())
      out.push_back(o);
  return out;
}

// The chosen option answers true and rules out the rest of its group. With none chosen, an option
// gives way to another that has TabStop and a lower TabIndex: of 4, 5 and 6, all with TabStop,
// only 4 answers true.
bool OptionButton::tabStopNow() const {
  if (value_) return true;
  for (const OptionButton* o : group())
    if (o != this && (o->value_ || (o->TabStop() && o->TabIndex() < TabIndex()))) return false;
  return true;
}

void OptionButton::setValue(bool value) {
  touch();
  // Clearing an option raises no click and chooses no other in its place.
  if (!value) {
    if (value_) {
      value_ = false;
      invalidate();
    }
    return;
  }
  const bool changed = !value_;
  // The others are cleared, without clicks, before the event goes out, so its handler finds this
  // option as the one chosen.
  for (OptionButton* o : group())
    if (o != this && o->value_) {
      o->value_ = false;
      o->invalidate();
    }
  value_ = true;
  invalidate();
  if (changed && !designing()) Control::raiseClick();
}

void OptionButton::setAlignment(int16_t value) {
  touch();
  checkRange(value, 0, 1);
  alignment_ = value;
  invalidate();
}

void OptionButton::raiseClick() {
  if (value_) {
    Control::raiseClick();  // choosing the chosen one again still clicks
    return;
  }
  // No click is raised here, because setValue raises it when the value changes; a second call
  // would click twice.
  setValue(true);
}

LRESULT OptionButton::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (GetFocus() != window()) user::SetFocus(window());
      return 0;
    case WM_KEYDOWN:
      if (w == VK_SPACE) {
        raiseClick();
        return 0;
      }
      if (w == VK_DOWN || w == VK_RIGHT || w == VK_UP || w == VK_LEFT) {
        std::vector<OptionButton*> g = group();
        // Hidden and disabled options are stepped over. This option may drop out as well, hence
        // the test of at below.
        std::erase_if(g, [](OptionButton* o) { return !o->shownOnScreen() || !o->enabledOnForm(); });
        auto at = std::find(g.begin(), g.end(), this);
        if (g.size() > 1 && at != g.end()) {
          const bool forward = w == VK_DOWN || w == VK_RIGHT;
          const auto i = static_cast<size_t>(at - g.begin());
          // Wraps at both ends. Adding the size before taking one away keeps the unsigned index
          // from passing below zero: of three, going back from 0 gives (0 + 3 - 1) % 3 = 2.
          OptionButton* next = g[forward ? (i + 1) % g.size() : (i + g.size() - 1) % g.size()];
          // Moving the focus and clicking can run event code that removes the option; this
          // reference keeps it alive until both are done.
          Ref<Object> keep = next->self();
          user::SetFocus(next->window());
          next->raiseClick();
        }
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      invalidate();
      break;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

void OptionButton::paint(HDC dc, const RECT& client) {
  const bool enabled = enabledOnForm();
  paintMarkAndCaption(*this, dc, client, caption_, alignment_, 12,
                      [&](int x, int y) { style::radioMark(dc, x, y, value_, enabled); });
}

// ---- Frame -------------------------------------------------------------------------------------

Frame::Frame() = default;

void Frame::initProperties() { setCaption(Name()); }

std::string Frame::Caption() const {
  touch();
  return caption_;
}

void Frame::setCaption(const std::string& value) {
  touch();
  caption_ = value;
  if (window() != 0) SetWindowTextA(window(), value.c_str());
  invalidate();
}

void Frame::setBorderStyle(int16_t value) {
  touch();
  checkRange(value, 0, 1);
  borderStyle_ = value;
  invalidate();
}

void Frame::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  const int lineH = style::lineHeight(dc, font());
  if (borderStyle_ != 0) {
    RECT border = client;
    // The border's top edge runs through the middle of the caption line: a line height of 13
    // lowers it by 6 pixels.
    border.top += lineH / 2;
    style::etchedFrame(dc, border);
  }
  if (!caption_.empty()) {
    RECT text{client.left + 8, client.top, client.right - 8, client.top + lineH};
    const RECT measured = style::textBounds(caption_, font(), text, gdi::DT_SINGLELINE);
    // Wipes the border behind the caption with two pixels to spare on each side, but no further
    // right than the text area. It has to follow the border and come before the text.
    RECT behind{text.left - 2, text.top, std::min(text.right, measured.right + 2), text.bottom};
    style::fill(dc, behind, static_cast<uint32_t>(BackColor()));
    style::caption(dc, caption_, text, gdi::DT_SINGLELINE | gdi::DT_LEFT, static_cast<uint32_t>(ForeColor()), font(),
                   enabledOnForm());
  }
  // Labels, images, shapes and lines inside lie over the border and the caption, as on a form.
  paintWindowlessChildren(dc);
}

// ---- Image -------------------------------------------------------------------------------------

Image::Image() = default;

void Image::setPicture(const ObjectRef& value) {
  touch();
  // An empty reference passes and clears the picture; another kind of object is refused before
  // picture_ changes.
  if (value && !std::dynamic_pointer_cast<draw::StdPicture>(value)) raise(err::TypeMismatch);
  picture_ = value;
  if (!stretch_) fitToPicture();
  invalidate();
}

void Image::setStretch(bool value) {
  touch();
  stretch_ = value;
  if (!stretch_) fitToPicture();
  invalidate();
}

void Image::setBorderStyle(int16_t value) {
  touch();
  checkRange(value, 0, 1);
  borderStyle_ = value;
  if (!stretch_) fitToPicture();
  invalidate();
}

// Resizes the control to the picture's natural size and keeps its top left corner. Without a
// picture the size stays as it was.
void Image::fitToPicture() {
  auto p = std::dynamic_pointer_cast<draw::StdPicture>(picture_);
  if (!p || p->Type() == 0) return;
  // HIMETRIC to twips: 1440 twips an inch, 2540 HIMETRIC an inch.
  const double border = borderStyle_ != 0 ? 2 * 15.0 : 0;
  // Sizes are rounded to whole pixels of 15 twips: 1000 HIMETRIC is about 567 twips or 37.8
  // pixels, which becomes 38 pixels or 570 twips. A border adds 30 twips, one pixel on each side,
  // giving 600.
  setTwipRect(leftTwips(), topTwips(), std::round(p->Width() * 1440.0 / 2540.0 / 15.0) * 15.0 + border,
              std::round(p->Height() * 1440.0 / 2540.0 / 15.0) * 15.0 + border);
}

void Image::paint(HDC dc, const RECT& client) {
  RECT inner = client;
  if (borderStyle_ != 0) {
    gdi::FrameRect(dc, &client, gdi::GetSysColorBrush(gdi::COLOR_WINDOWFRAME));
    gdi::InflateRect(&inner, -1, -1);
  }
  auto p = std::dynamic_pointer_cast<draw::StdPicture>(picture_);
  if (!p || p->Type() == 0) return;
  int w = inner.right - inner.left, h = inner.bottom - inner.top;
  if (!stretch_) {
    w = static_cast<int>(std::lround(p->Width() * 96.0 / 2540.0));
    h = static_cast<int>(std::lround(p->Height() * 96.0 / 2540.0));
  }
  // HIMETRIC heights run upwards, so the source starts at the picture's height and has a negative
  // extent; without that the picture would come out upside down.
  p->Render(dc, inner.left, inner.top, w, h, 0, p->Height(), p->Width(), -p->Height(), Variant());
}

// ---- Shape -------------------------------------------------------------------------------------

Shape::Shape() = default;

void Shape::setShapeKind(int16_t value) {
  touch();
  checkRange(value, 0, 5);
  shape_ = value;
  invalidate();
}
void Shape::setBackStyle(int16_t value) {
  touch();
  checkRange(value, 0, 1);
  backStyle_ = value;
  invalidate();
}
void Shape::setBorderStyle(int16_t value) {
  touch();
  // This range is also that of borderPen's table, which is indexed without a check of its own.
  checkRange(value, 0, 6);
  borderStyle_ = value;
  invalidate();
}
void Shape::setBorderWidth(int16_t value) {
  touch();
  checkRange(value, 1, 8192);
  borderWidth_ = value;
  invalidate();
}
void Shape::setBorderColor(int32_t value) {
  touch();
  borderColour_ = static_cast<uint32_t>(value);
  invalidate();
}
void Shape::setFillStyle(int16_t value) {
  touch();
  checkRange(value, 0, 7);
  fillStyle_ = value;
  invalidate();
}
void Shape::setFillColor(int32_t value) {
  touch();
  fillColour_ = static_cast<uint32_t>(value);
  invalidate();
}

namespace {

// The pen of a border style (0 transparent ... 6 inside solid) and width.
gdi::HPEN borderPen(int16_t style, int16_t width, uint32_t colour) {
  static constexpr int kPenStyles[] = {gdi::PS_NULL, gdi::PS_SOLID, gdi::PS_DASH, gdi::PS_DOT, gdi::PS_DASHDOT,
                                       gdi::PS_DASHDOTDOT, gdi::PS_INSIDEFRAME};
  // The caller owns the pen and deletes it after selecting the old one back.
  return gdi::CreatePen(kPenStyles[style], width, style::rgbOf(colour));
}

}  // namespace

void Shape::paint(HDC dc, const RECT& client) {
  RECT r = client;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // These three kinds take the largest square that fits, centred: in 100 by 60 the side is 60 and
  // the left edge moves in by 20.
  if (shape_ == vbShapeSquare || shape_ == vbShapeCircle || shape_ == vbShapeRoundedSquare) {
    const int side = std::min(w, h);
    r.left += (w - side) / 2;
    r.top += (h - side) / 2;
    r.right = r.left + side;
    r.bottom = r.top + side;
  }
  const int round = std::min(r.right - r.left, r.bottom - r.top) / 4;
  // Draws the shape with the given pen and brush, then puts the old ones back, so that the caller
  // can delete its own afterwards.
  auto outline = [&](gdi::HPEN pen, gdi::HBRUSH brush) {
    gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
    gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
    switch (shape_) {
      case vbShapeOval:
      case vbShapeCircle: gdi::Ellipse(dc, r.left, r.top, r.right, r.bottom); break;
      case vbShapeRoundedRectangle:
      case vbShapeRoundedSquare: gdi::RoundRect(dc, r.left, r.top, r.right, r.bottom, round, round); break;
      default: gdi::Rectangle(dc, r.left, r.top, r.right, r.bottom); break;
    }
    gdi::SelectObject(dc, oldBrush);
    gdi::SelectObject(dc, oldPen);
  };
  gdi::HPEN none = gdi::CreatePen(gdi::PS_NULL, 1, 0);
  // The back goes first and without an outline, so that a hatch drawn over it lets it show in the
  // gaps.
  if (backStyle_ == 1) {
    gdi::HBRUSH back = gdi::CreateSolidBrush(style::rgbOf(static_cast<uint32_t>(BackColor())));
    outline(none, back);
    gdi::DeleteObject(back);
  }
  gdi::HBRUSH fill = 0;
  // Style 1 leaves fill at 0, which means no fill; styles 2 to 7 become the hatch indexes 0 to 5.
  if (fillStyle_ == 0)
    fill = gdi::CreateSolidBrush(style::rgbOf(fillColour_));
  else if (fillStyle_ >= 2)
    fill = gdi::CreateHatchBrush(fillStyle_ - 2, style::rgbOf(fillColour_));
  // A wide border lies wholly inside the shape (solid, as wide pens are), not centred on its
  // edge, where the half outside the control would be lost.
  const bool wide = borderWidth_ > 1 && borderStyle_ != 0;
  gdi::HPEN pen = borderPen(wide ? 6 : borderStyle_, borderWidth_, borderColour_);
  // Transparent mode leaves the gaps of hatches and broken pens unpainted; opaque mode would fill
  // them with the DC's background colour.
  const int oldMode = gdi::SetBkMode(dc, gdi::TRANSPARENT);
  outline(pen, fill != 0 ? fill : static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::NULL_BRUSH)));
  gdi::SetBkMode(dc, oldMode);
  gdi::DeleteObject(pen);
  gdi::DeleteObject(none);
  if (fill != 0) gdi::DeleteObject(fill);
}

// ---- Line --------------------------------------------------------------------------------------

Line::Line() = default;

void Line::setX1(float value) {
  touch();
  x1_ = value;
  place();
}
void Line::setY1(float value) {
  touch();
  y1_ = value;
  place();
}
void Line::setX2(float value) {
  touch();
  x2_ = value;
  place();
}
void Line::setY2(float value) {
  touch();
  y2_ = value;
  place();
}
void Line::setBorderStyle(int16_t value) {
  touch();
  checkRange(value, 0, 6);
  borderStyle_ = value;
  invalidate();
}
void Line::setBorderWidth(int16_t value) {
  touch();
  checkRange(value, 1, 8192);
  borderWidth_ = value;
  // The padding around the end points depends on the width, so the rectangle has to be worked out
  // again, not just repainted.
  place();
}
void Line::setBorderColor(int32_t value) {
  touch();
  borderColour_ = static_cast<uint32_t>(value);
  invalidate();
}

// The control's rectangle: the end points' bounding box in the container's pixels, widened by the
// pen so its whole width is painted.
void Line::place() {
  // End points are in the scale of the container, or else of the form; with neither they count as
  // twips.
  const Control* c = containerControl() != nullptr ? containerControl() : form();
  const double tw = static_cast<double>(twipsPerPixel());
  auto px = [&](double x) { return c != nullptr ? c->unitsToPixelsX(x) : x / tw; };
  auto py = [&](double y) { return c != nullptr ? c->unitsToPixelsY(y) : y / tw; };
  const double ax = px(x1_), ay = py(y1_), bx = px(x2_), by = py(y2_);
  // Half the pen plus a pixel: width 1 pads by 1 and width 5 by 3. Without it a level line would
  // have a box of no height.
  const double pad = std::floor(borderWidth_ / 2.0) + 1;
  // Rounded outwards to whole pixels: ends at 10 and 50 with a pad of 1 give a box from 9 to 51.
  const double left = std::floor(std::min(ax, bx) - pad), top = std::floor(std::min(ay, by) - pad);
  const double right = std::ceil(std::max(ax, bx) + pad), bottom = std::ceil(std::max(ay, by) + pad);
  setTwipRect(left * tw, top * tw, (right - left) * tw, (bottom - top) * tw);
  invalidate();
}

void Line::paint(HDC dc, const RECT& client) {
  const Control* c = containerControl() != nullptr ? containerControl() : form();
  const double tw = static_cast<double>(twipsPerPixel());
  auto px = [&](double x) { return c != nullptr ? c->unitsToPixelsX(x) : x / tw; };
  auto py = [&](double y) { return c != nullptr ? c->unitsToPixelsY(y) : y / tw; };
  const RECT me = pixelRect();
  // Converts to pixels as place does, then takes off the control's own corner: an end at 10 in a
  // control that starts at 9 lands at 1.
  const auto toLocalX = [&](double x) { return client.left + static_cast<int>(std::lround(px(x) - me.left)); };
  const auto toLocalY = [&](double y) { return client.top + static_cast<int>(std::lround(py(y) - me.top)); };
  gdi::HPEN pen = borderPen(borderStyle_, borderWidth_, borderColour_);
  gdi::HGDIOBJ old = gdi::SelectObject(dc, pen);
  gdi::MoveToEx(dc, toLocalX(x1_), toLocalY(y1_), nullptr);
  gdi::LineTo(dc, toLocalX(x2_), toLocalY(y2_));
  // LineTo leaves the last pixel out; the platform's line controls draw it.
  gdi::LineTo(dc, toLocalX(x2_) + 1, toLocalY(y2_));
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(pen);
}

// ---- Timer -------------------------------------------------------------------------------------

Timer::Timer() = default;

void Timer::setInterval(int32_t value) {
  touch();
  checkRange(value, 0, 65535);
  interval_ = value;
  arm();
}

void Timer::setEnabled(bool value) {
  touch();
  enabled_ = value;
  arm();
}

void Timer::arm() {
  // Without a form the settings are only stored, and arm has to run again once there is one. The
  // zrv:: is needed because plain Timer means this control class here.
  if (!enabled_ || interval_ <= 0 || form() == nullptr) {
    timer_ = zrv::Timer();
    return;
  }
  // The callback holds the control weakly, since the control owns the timer and a strong reference
  // back could keep both alive for good. Locking it while Tick runs lets a handler drop the
  // control without destroying it in the middle of the event.
  std::weak_ptr<Object> me = self();
  timer_ = zrv::Timer(std::chrono::milliseconds(interval_), [this, me] {
    if (auto keep = me.lock()) Tick.raise();
  });
}

}  // namespace zrv::forms
