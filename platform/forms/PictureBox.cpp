/*
 * Implements a picture box control that shows a background picture, takes drawing through a
 * surface and can hold child controls. The surface is made on first demand and calls back into the
 * box for its scale, DC, colours and font, so code that merely reacts to a change tests surface_
 * first. Changes of size, border or window lead to updateSpace, which gives the scale and the
 * surface the new client size. Painting stacks back colour, picture, drawn content and windowless
 * children, after which the Paint event may be raised.
 */
#include "platform/forms/PictureBox.h"

#include <algorithm>

#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(PictureBox, "VB", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  addSurfaceMembers(c, SurfaceKind::Control);
  addScaleMembers(c);
  c.prop("AutoSize", &PictureBox::AutoSize, &PictureBox::setAutoSize);
  c.prop("Align", &PictureBox::Align, &PictureBox::setAlign);
  c.prop("BorderStyle", &PictureBox::BorderStyle, &PictureBox::setBorderStyle);
  c.propSet("Picture", &PictureBox::Picture, &PictureBox::setPicture);
  c.get("hDC", &PictureBox::hDC);
  c.defaultMember("Picture");
  declareInputEvents(c);
  c.event("Change", asEvent<PictureBox>(&Control::Change));
  c.event("Paint", &PictureBox::Paint);
  c.event("Resize", &PictureBox::Resize);
}

namespace {
[[maybe_unused]] const bool kPictureBoxRegistered =
    registerControlClass("PictureBox", [] { return std::static_pointer_cast<Control>(make<PictureBox>()); });
}  // namespace

// The box as its surface's owner: its scale, its window's DC, its colours and font.
struct PictureBox::Surface : DrawSurface, SurfaceHost {
  explicit Surface(PictureBox& b) : DrawSurface(static_cast<SurfaceHost&>(*this)), box(b) {}
  ScaleSpace& scaleSpace() override { return box.space_; }
  // The DC is fetched once and kept for as long as the window stays the same. When the control has
  // a new window, the old DC is released first, provided its window still exists. Without a window
  // the answer is 0.
  HDC directDC() override {
    if (box.window() == 0) return 0;
    if (box.dcWindow_ != box.window()) {
      if (box.windowDC_ != 0 && IsWindow(box.dcWindow_) != 0) ReleaseDC(box.dcWindow_, box.windowDC_);
      box.dcWindow_ = box.window();
      box.windowDC_ = GetDC(box.dcWindow_);
    }
    return box.windowDC_;
  }
  void imageChanged() override {
    if (box.window() != 0) InvalidateRect(box.window(), nullptr, 0);
  }
  const FontDesc* ownerAppearance(int32_t& fore, int32_t& back) override {
    fore = box.ForeColor();
    back = box.BackColor();
    return &box.font();
  }
  PictureBox& box;
};

PictureBox::PictureBox() : space_(static_cast<double>(twipsPerPixel())) {
  space_.setMode(vbTwips);
}

// The surface goes first because it refers back to this box and its DC.
PictureBox::~PictureBox() {
  surface_.reset();
  if (windowDC_ != 0 && IsWindow(dcWindow_) != 0) ReleaseDC(dcWindow_, windowDC_);
}

DrawSurface& PictureBox::drawSurface() {
  if (!surface_) surface_ = std::make_unique<Surface>(*this);
  return *surface_;
}

int32_t PictureBox::hDC() { return drawSurface().hDC(); }

void PictureBox::setAutoSize(bool value) {
  autoSize_ = value;
  applyAutoSize();
}

void PictureBox::setAlign(int16_t value) {
  if (value < vbAlignNone || value > vbAlignRight) raise(err::InvalidPropertyValue);
  align_ = value;
  applyAlign();
}

void PictureBox::setBorderStyle(int16_t value) {
  if (value != 0 && value != 1) raise(err::InvalidPropertyValue);
  if (value == borderStyle_) return;
  borderStyle_ = value;
  if (window() != 0) {
    // A new extended style takes effect on the frame only with SWP_FRAMECHANGED. The client area
    // changes with it, hence updateSpace, and an auto-sized box must then grow or shrink by the
    // border.
    SetWindowLongA(window(), GWL_EXSTYLE, static_cast<LONG>(windowExStyle()));
    SetWindowPos(window(), 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    updateSpace();
  }
  applyAutoSize();
}

ObjectRef PictureBox::Picture() const { return picture_; }

// Nothing clears the picture; an object that is no StdPicture raises before anything is changed.
// picture_ is assigned ahead of applyAutoSize, which reads it.
void PictureBox::setPicture(const ObjectRef& value) {
  Ref<draw::StdPicture> p;
  if (value) {
    p = std::dynamic_pointer_cast<draw::StdPicture>(value);
    if (!p) raise(err::TypeMismatch);
  }
  picture_ = p;
  drawSurface().setBackgroundPicture(p ? p->picture() : draw::Picture());
  applyAutoSize();
  if (surface_ && surface_->autoRedraw()) surface_->cls();
  invalidate();
}

// The height is applied first and then measured in pixels. If it is over the limit, the twips are
// scaled down in proportion: a box measuring twice kMaxPixelHeight is halved.
void PictureBox::setHeight(float value) {
  Control::setHeight(value);
  const RECT r = pixelRect();
  const int pixels = static_cast<int>(r.bottom - r.top);
  if (pixels > kMaxPixelHeight)
    setTwipRect(leftTwips(), topTwips(), widthTwips(), heightTwips() * kMaxPixelHeight / pixels);
}

void PictureBox::setBackColor(int32_t value) {
  Control::setBackColor(value);
  // A new back colour clears what was drawn.
  if (surface_) surface_->cls();
}

void PictureBox::updateSpace() {
  RECT c{};
  if (window() != 0) {
    GetClientRect(window(), &c);
  } else {
    // Without a window the client area is worked out from the outer size: 100 pixels with a border
    // of 2 on either side leave 96. A box smaller than its borders counts as 0.
    const RECT r = pixelRect();
    c.right = std::max(0, static_cast<int>(r.right - r.left) - 2 * borderPixels());
    c.bottom = std::max(0, static_cast<int>(r.bottom - r.top) - 2 * borderPixels());
  }
  space_.setPixelSize(c.right - c.left, c.bottom - c.top);
  if (surface_) surface_->ownerResized();
}

void PictureBox::windowCreated() {
  updateSpace();
  applyAlign();
}

void PictureBox::geometryChanged() { updateSpace(); }

// Does nothing without a picture. A picture 100 pixels wide with a border of 2 a side at 15 twips
// per pixel gives 104 * 15 = 1560 twips.
void PictureBox::applyAutoSize() {
  if (!autoSize_ || !picture_ || picture_->picture().empty()) return;
  const double t = twipsPerPixel();
  const int border = 2 * borderPixels();
  setTwipRect(leftTwips(), topTwips(), (picture_->picture().pixelWidth() + border) * t,
              (picture_->picture().pixelHeight() + border) * t);
}

// The container does the docking, as one aligned child affects the room left for others; a box not
// yet on a form is skipped.
void PictureBox::applyAlign() {
  if (Control* k = containerControl(); k != nullptr && form() != nullptr) k->dockAlignedChildren();
}

void PictureBox::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  if (picture_) picture_->picture().render(dc, 0, 0);
  if (surface_) surface_->paint(dc);
  paintWindowlessChildren(dc);
}

LRESULT PictureBox::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: {
      if (window() == 0) break;
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(window(), &ps);
      RECT client{};
      GetClientRect(window(), &client);
      paint(dc, client);
      // Painting is finished before the Paint event is raised, so the handler does not draw into
      // this DC.
      EndPaint(window(), &ps);
      // A persistent image repaints itself; without one the code draws again.
      if (!surface_ || !surface_->autoRedraw()) Paint.raise();
      return 0;
    }
    case WM_SIZE:
      // The scale is updated first, so that a Resize handler sees the new size.
      updateSpace();
      Resize.raise();
      break;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

}  // namespace zrv::forms
