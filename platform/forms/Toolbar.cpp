/*
 * Lays out, paints and runs a row or rows of buttons kept in one vector, with a parallel vector of
 * rectangles that relayout() rebuilds. Changes that affect size or position go through relayout(),
 * which also fits the toolbar's height to its rows; other changes only repaint. Hit testing, tips
 * and painting all read those rectangles, so they must be current before any of these run. A mouse
 * press holds a button under capture, and press() raises the click only when the release lands on
 * that button. Buttons and their collection refer back to the toolbar and may outlive it, so they
 * look it up on each call.
 */
#include "platform/forms/Toolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/KeyedElements.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

// readProperties sets described buttons by these member names, so a renamed member must be renamed
// in its list too.
ZRV_CLASS(Button, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Index", &Button::Index);
  c.prop("Key", &Button::Key, &Button::setKey);
  c.prop("Caption", &Button::Caption, &Button::setCaption);
  c.prop("ToolTipText", &Button::ToolTipText, &Button::setToolTipText);
  c.prop("Tag", &Button::Tag, &Button::setTag);
  c.prop("Image", &Button::Image, &Button::setImage);
  c.prop("Style", &Button::Style, &Button::setStyle);
  c.prop("Value", &Button::Value, &Button::setValue);
  c.prop("Enabled", &Button::Enabled, &Button::setEnabled);
  c.prop("Visible", &Button::Visible, &Button::setVisible);
  c.get("Left", &Button::Left);
  c.get("Top", &Button::Top);
  c.prop("Width", &Button::Width, &Button::setWidth);
  c.get("Height", &Button::Height);
  c.defaultMember("Key");
}

ZRV_CLASS(Buttons, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.get("Count", &Buttons::Count);
  c.get("Item", &Buttons::Item, {"Index"});
  c.method("Add", &Buttons::Add, {opt("Index"), opt("Key"), opt("Caption"), opt("Style"), opt("Image")});
  c.method("Remove", &Buttons::Remove, {"Index"});
  c.method("Clear", &Buttons::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(Toolbar, "MSComctlLib", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.get("hWnd", asMember<Toolbar>(&Control::hWnd));
  c.get("Buttons", &Toolbar::ButtonsObject);
  c.propSet("ImageList", &Toolbar::ImageListObject, &Toolbar::setImageListObject);
  c.prop("Wrappable", &Toolbar::Wrappable, &Toolbar::setWrappable);
  c.prop("ShowTips", &Toolbar::ShowTips, &Toolbar::setShowTips);
  c.prop("Align", &Toolbar::Align, &Toolbar::setAlign);
  c.get("ButtonWidth", &Toolbar::ButtonWidth);
  c.get("ButtonHeight", &Toolbar::ButtonHeight);
  declareInputEvents(c, false);
  c.event("ButtonClick", &Toolbar::ButtonClick, {"Button"});
  c.event("ButtonDropDown", &Toolbar::ButtonDropDown, {"Button"});
}

namespace {

// Runs during static initialisation and lets the control be made under its short and its qualified
// class name.
[[maybe_unused]] const bool kToolbarRegistered = [] {
  const ControlFactory maker = [] { return std::static_pointer_cast<Control>(make<Toolbar>()); };
  registerControlClass("Toolbar", maker);
  registerControlClass("MSComctlLib.Toolbar", maker);
  return true;
}();

constexpr int kToolbarPad = 2;   // around the rows
// Used while a separator has no width of its own.
constexpr int kSeparatorWidth = 8;

// Gap styles cannot be clicked, do not count towards the common button size, and are the only ones
// with a width that can be set.
bool gapStyle(int16_t style) { return style == tbrSeparator || style == tbrPlaceholder; }

}  // namespace

// ---- Button ------------------------------------------------------------------------------------

Ref<Toolbar> Button::owner() const { return keyed::liveOwner(owner_, err::ElementNotFound); }

// Positions count from 1; a button that has left its toolbar answers 0.
int32_t Button::Index() const {
  Ref<Toolbar> bar = owner_.get();
  return bar ? keyed::positionOfElement(bar->buttons_, this) : 0;
}

void Button::setKey(const std::string& value) {
  // Setting the same key again must return here, before the new key is checked against a list that
  // holds this button itself.
  if (value == key_) return;
  if (Ref<Toolbar> bar = owner_.get()) keyed::checkNewKey(bar->buttons_, value);
  key_ = value;
}

void Button::setCaption(const std::string& value) {
  caption_ = value;
  // One caption can change the width and height of all the buttons, so a repaint would not be
  // enough.
  if (Ref<Toolbar> bar = owner_.get()) bar->relayout();
}

void Button::setImage(const Variant& value) {
  image_ = keyed::pictureReference(value);
  // The button size comes from the image list, not from the single picture, so nothing moves.
  if (Ref<Toolbar> bar = owner_.get()) bar->invalidate();
}

void Button::setStyle(int16_t value) {
  if (value < tbrDefault || value > tbrDropdown) raise(err::InvalidPropertyValue);
  style_ = value;
  if (Ref<Toolbar> bar = owner_.get()) bar->relayout();
}

// Changes the state only; ButtonClick is raised by press(), not from here.
void Button::setValue(int16_t value) {
  if (value != tbrUnpressed && value != tbrPressed) raise(err::InvalidPropertyValue);
  value_ = value;
  Ref<Toolbar> bar = owner_.get();
  if (!bar) return;
  // A pressed group button releases the others of its run.
  if (value_ == tbrPressed && style_ == tbrButtonGroup) {
    // A run is an unbroken stretch of group buttons. With group buttons at positions 2 to 4,
    // pressing the third gives at = 2 and releases indexes 1 and 3; the loops stop at the first
    // button of another style. The fields are written directly, so one repaint at the end serves
    // them all.
    const int32_t at = Index() - 1;
    for (int32_t i = at - 1; i >= 0 && bar->buttons_[static_cast<size_t>(i)]->style_ == tbrButtonGroup; --i)
      bar->buttons_[static_cast<size_t>(i)]->value_ = tbrUnpressed;
    for (int32_t i = at + 1; i < bar->count() && bar->buttons_[static_cast<size_t>(i)]->style_ == tbrButtonGroup; ++i)
      bar->buttons_[static_cast<size_t>(i)]->value_ = tbrUnpressed;
  }
  bar->invalidate();
}

void Button::setEnabled(bool value) {
  enabled_ = value;
  if (Ref<Toolbar> bar = owner_.get()) bar->invalidate();
}

void Button::setVisible(bool value) {
  visible_ = value;
  // Hidden buttons take no room, so the ones after them move.
  if (Ref<Toolbar> bar = owner_.get()) bar->relayout();
}

// A hidden button has an empty rectangle and answers 0; one without a toolbar raises an error.
float Button::Left() const {
  Ref<Toolbar> bar = owner();
  return static_cast<float>(bar->sizeFromPixelsX(bar->buttonRect(*this).left));
}

float Button::Top() const {
  Ref<Toolbar> bar = owner();
  return static_cast<float>(bar->sizeFromPixelsY(bar->buttonRect(*this).top));
}

float Button::Width() const {
  Ref<Toolbar> bar = owner();
  return static_cast<float>(bar->sizeFromPixelsX(bar->widthOf(*this)));
}

void Button::setWidth(float value) {
  // NaN passes the comparison with 0, so the finiteness test is needed as well.
  if (value < 0 || !std::isfinite(value)) raise(err::InvalidPropertyValue);
  Ref<Toolbar> bar = owner();
  if (!gapStyle(style_)) return;  // a button's size is the toolbar's
  // Kept in pixels. Zero is a valid width; a negative field means that none was set.
  widthPx_ = static_cast<int>(std::lround(bar->sizeToPixelsX(value)));
  bar->relayout();
}

float Button::Height() const {
  Ref<Toolbar> bar = owner();
  return static_cast<float>(bar->sizeFromPixelsY(bar->buttonHeightPx()));
}

// ---- Buttons -----------------------------------------------------------------------------------

Ref<Toolbar> Buttons::owner() const { return keyed::liveOwner(owner_, err::ObjectNotSet); }

int32_t Buttons::Count() const { return owner()->count(); }

ObjectRef Buttons::Item(const Variant& Index) const { return owner()->button(Index); }

ObjectRef Buttons::Add(const Variant& Index, const Variant& Key, const Variant& Caption, const Variant& Style,
                       const Variant& Image) {
  // Missing and empty arguments both mean the default. The range of the style is checked in
  // Toolbar::add.
  const std::string caption = Caption.isMissing() || Caption.isEmpty() ? std::string() : Caption.toString();
  const int16_t style = Style.isMissing() || Style.isEmpty() ? tbrDefault : Style.toInteger();
  return owner()->add(Index, Key, caption, style, Image);
}

void Buttons::Remove(const Variant& Index) { owner()->remove(Index); }

void Buttons::Clear() { owner()->clear(); }

// ---- Toolbar -----------------------------------------------------------------------------------

Toolbar::Toolbar() { setTwipRect(0, 0, 4800, 390); }

Toolbar::~Toolbar() {
  // Code may still hold buttons after the toolbar has gone; cutting the link makes them act as
  // buttons without one.
  for (const Ref<Button>& b : buttons_) b->owner_.reset();
}

ObjectRef Toolbar::ButtonsObject() {
  // Made on first use and then kept, so later calls answer the same object.
  if (!collection_) {
    collection_ = make<Buttons>();
    collection_->owner_ = selfAs<Toolbar>();
  }
  return collection_;
}

ObjectRef Toolbar::ImageListObject() const {
  // A form description gives the list by name, and that control may be created after the toolbar.
  // The name is therefore looked up when the list is asked for, and kept for another try while it
  // is not found.
  if (!imageListName_.empty() && form() != nullptr) {
    if (Control* c = form()->findControl(imageListName_); dynamic_cast<ImageList*>(c) != nullptr) {
      imageList_ = c->self();
      // Cleared before relayout(), which asks for the list again; with the name still set, each
      // lookup would start another one.
      imageListName_.clear();
      const_cast<Toolbar*>(this)->relayout();
    }
  }
  return imageList_;
}

void Toolbar::setImageListObject(const ObjectRef& value) {
  // A null value is allowed and takes the list away.
  if (value && !std::dynamic_pointer_cast<ImageList>(value)) raise(err::TypeMismatch);
  imageList_ = value;
  // A name still waiting from the description must not replace the list set here.
  imageListName_.clear();
  relayout();
}

void Toolbar::setWrappable(bool value) {
  wrappable_ = value;
  relayout();
}

float Toolbar::ButtonWidth() const { return static_cast<float>(sizeFromPixelsX(buttonWidthPx())); }
float Toolbar::ButtonHeight() const { return static_cast<float>(sizeFromPixelsY(buttonHeightPx())); }

bool Toolbar::ownsDescribedBlock(const FormNode& block) const { return equalsNoCase(block.className, "Button"); }

// Buttons are first added with defaults and then given their described values one at a time, so
// one bad value costs only itself.
void Toolbar::readProperties(const FormNode& node) {
  Control::readProperties(node);
  if (const PropertyValue* v = node.find("ImageList"))
    if (const auto* name = std::get_if<std::string>(v)) imageListName_ = *name;
  for (const FormNode& child : node.children) {
    if (!ownsDescribedBlock(child)) continue;
    Ref<Button> b = add(Variant::missing(), Variant::missing(), std::string(), tbrDefault, Variant());
    // Style before Width, which counts only for the gap styles; each value read leniently, as the
    // rest of the description.
    for (const char* name : {"Key", "Caption", "ToolTipText", "Tag", "Image", "Style", "Value", "Enabled", "Visible",
                             "Width"}) {
      // Only strings, numbers and flags are taken; a value of another kind is skipped.
      const PropertyValue* v = child.find(name);
      if (v == nullptr) continue;
      Variant value;
      if (const auto* text = std::get_if<std::string>(v)) value = Variant(*text);
      else if (const auto* number = std::get_if<double>(v)) value = Variant(*number);
      else if (const auto* flag = std::get_if<bool>(v)) value = Variant(*flag);
      else continue;
      try {
        // Goes through the property setters, so their range checks apply. Since Style precedes
        // Value, a pressed group button already releases its run, and the last pressed one
        // described wins.
        dispatch::let(b, name, value);
      } catch (const Error&) {
        // a value the button refuses keeps its default
      }
    }
  }
}

void Toolbar::loadedFrom(Control& model) {
  auto* m = dynamic_cast<Toolbar*>(&model);
  if (m == nullptr) return;
  imageList_ = m->ImageListObject();  // an object property, which the copy of the members leaves out
  for (const Ref<Button>& b : m->buttons_) {
    // The remaining fields are copied directly, so the model's pressed states arrive unchanged
    // instead of passing through setValue, which could release neighbours. The relayout at the end
    // takes in the visibility and widths set after add().
    Ref<Button> copy = add(Variant::missing(), Variant(b->key_), b->caption_, b->style_, b->image_);
    copy->toolTip_ = b->toolTip_;
    copy->tag_ = b->tag_;
    copy->value_ = b->value_;
    copy->enabled_ = b->enabled_;
    copy->visible_ = b->visible_;
    copy->widthPx_ = b->widthPx_;
  }
  relayout();
}

int32_t Toolbar::positionOfKey(const std::string& key) const { return keyed::positionOfKey(buttons_, key); }

int32_t Toolbar::positionOf(const Variant& index) const { return keyed::positionOf(buttons_, index); }

Ref<Button> Toolbar::button(const Variant& index) const { return buttons_[static_cast<size_t>(positionOf(index) - 1)]; }

// All checks come before the button is made, so a refused call leaves the toolbar as it was.
Ref<Button> Toolbar::add(const Variant& index, const Variant& key, const std::string& caption, int16_t style,
                         const Variant& image) {
  const std::string k = key.isMissing() || key.isEmpty() ? std::string() : key.toString();
  if (positionOfKey(k) > 0) raise(err::KeyNotUnique);
  if (style < tbrDefault || style > tbrDropdown) raise(err::InvalidPropertyValue);
  // Without an index the button goes to the end. With three buttons, 1 to 4 are accepted: 1
  // inserts in front and 4 appends.
  int32_t at = count() + 1;
  if (!index.isMissing() && !index.isEmpty()) {
    at = index.toLong();
    if (at < 1 || at > count() + 1) raise(err::ElementNotFound);
  }
  auto b = make<Button>();
  b->key_ = k;
  b->caption_ = caption;
  b->style_ = style;
  b->image_ = keyed::pictureReference(image);
  b->owner_ = selfAs<Toolbar>();
  buttons_.insert(buttons_.begin() + (at - 1), b);
  relayout();
  return b;
}

void Toolbar::remove(const Variant& index) {
  const int32_t p = positionOf(index);
  // A reference into the vector, so it is valid only until the erase below.
  Ref<Button>& b = buttons_[static_cast<size_t>(p - 1)];
  // Otherwise the release of the mouse would press a button that is no longer in the toolbar.
  if (held_ == b.get()) held_ = nullptr;
  b->owner_.reset();
  buttons_.erase(buttons_.begin() + (p - 1));
  relayout();
}

void Toolbar::clear() {
  for (const Ref<Button>& b : buttons_) b->owner_.reset();
  buttons_.clear();
  held_ = nullptr;
  relayout();
}

// ---- layout ------------------------------------------------------------------------------------

int Toolbar::buttonWidthPx() const {
  // All buttons other than gaps share the width of the widest. Without a list it is 16 + 7 = 23
  // pixels; a caption 40 pixels wide raises it to 48. Hidden buttons count as well.
  auto* list = dynamic_cast<ImageList*>(ImageListObject().get());
  int w = (list != nullptr && list->ImageWidth() > 0 ? list->ImageWidth() : 16) + 7;
  for (const Ref<Button>& b : buttons_)
    if (!b->caption_.empty() && !gapStyle(b->style_)) {
      const RECT r = style::textBounds(b->caption_, font(), RECT{0, 0, 1000, 100}, gdi::DT_SINGLELINE);
      w = std::max(w, static_cast<int>(r.right - r.left) + 8);
    }
  return w;
}

// Without a list or captions this is 15 + 6 = 21 pixels. One caption on any button adds a text
// line to them all: with text 13 high, 21 + 13 + 2 = 36.
int Toolbar::buttonHeightPx() const {
  auto* list = dynamic_cast<ImageList*>(ImageListObject().get());
  int h = (list != nullptr && list->ImageHeight() > 0 ? list->ImageHeight() : 15) + 6;
  const bool captions = std::any_of(buttons_.begin(), buttons_.end(),
                                    [](const Ref<Button>& b) { return !b->caption_.empty() && !gapStyle(b->style_); });
  if (captions) {
    // A fixed sample with a tall letter and a descender keeps the height independent of which
    // letters the captions use.
    const RECT r = style::textBounds("Ag", font(), RECT{0, 0, 1000, 100}, gdi::DT_SINGLELINE);
    h += static_cast<int>(r.bottom - r.top) + 2;
  }
  return h;
}

int Toolbar::widthOf(const Button& b) const {
  // A negative widthPx_ means not set: a separator then takes its fixed width and a placeholder
  // that of a button. A dropdown is wider by its arrow part, which painting and mouse handling
  // split off again at the right edge.
  switch (b.style_) {
    case tbrSeparator: return b.widthPx_ >= 0 ? b.widthPx_ : kSeparatorWidth;
    case tbrPlaceholder: return b.widthPx_ >= 0 ? b.widthPx_ : buttonWidthPx();
    case tbrDropdown: return buttonWidthPx() + kArrowWidth;
    default: return buttonWidthPx();
  }
}

void Toolbar::setAlign(int16_t value) {
  if (value < 0 || value > 4) raise(err::InvalidPropertyValue);
  align_ = value;
  // The new edge affects the siblings too, so the container docks them again. Before there is a
  // container and a form, the value is only stored.
  if (Control* k = containerControl(); k != nullptr && form() != nullptr) k->dockAlignedChildren();
}

void Toolbar::relayout() {
  // Setting the height below can lead back here through geometryChanged, and so can finding the
  // image list; the flag ends such nested calls.
  if (laying_) return;
  laying_ = true;
  const int width = static_cast<int>(std::lround(sizeToPixelsX(widthTwips())));
  const int bh = buttonHeightPx();
  // Same length and order as buttons_; hidden buttons keep an empty rectangle.
  rects_.assign(buttons_.size(), RECT{});
  int x = kToolbarPad, y = kToolbarPad;
  bool rowUsed = false;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const Button& b = *buttons_[i];
    if (!b.visible_) continue;
    const int w = widthOf(b);
    // In a toolbar 50 pixels wide with 23 by 21 buttons, the first spans 2 to 25 and the second 25
    // to 48, which just fits. The third would reach 71, so it starts a row at y = 23, and the
    // height becomes 46. rowUsed keeps the first visible button in the top row even when the
    // toolbar is narrower than it.
    if (wrappable_ && rowUsed && x + w > width - kToolbarPad) {
      x = kToolbarPad;
      y += bh;
    }
    rects_[i] = RECT{x, y, x + w, y + bh};
    x += w;
    rowUsed = true;
  }
  // The toolbar is as high as its rows.
  const int wanted = y + bh + kToolbarPad;
  const double heightTw = sizeFromPixelsY(wanted);
  // Differences under half a twip are rounding and cause no resize. Without a form the height is
  // left alone.
  if (std::abs(heightTw - heightTwips()) >= 0.5 && form() != nullptr) {
    setTwipRect(leftTwips(), topTwips(), widthTwips(), heightTw);
  }
  laying_ = false;
  invalidate();
}

RECT Toolbar::buttonRect(const Button& b) const {
  // Buttons are found by identity; one that is not laid out gets an empty rectangle.
  for (size_t i = 0; i < buttons_.size() && i < rects_.size(); ++i)
    if (buttons_[i].get() == &b) return rects_[i];
  return RECT{};
}

Button* Toolbar::buttonAt(int x, int y) const {
  for (size_t i = 0; i < buttons_.size() && i < rects_.size(); ++i) {
    const RECT& r = rects_[i];
    // Right and bottom edges are exclusive, so a point on the border of two neighbours belongs to
    // just one.
    if (buttons_[i]->visible_ && x >= r.left && x < r.right && y >= r.top && y < r.bottom) return buttons_[i].get();
  }
  return nullptr;
}

// A button's tip over the button; elsewhere the toolbar's own.
ToolTipArea Toolbar::toolTipAt(int x, int y) {
  if (const Button* b = buttonAt(x, y); b != nullptr && showTips_ && b->style_ != tbrSeparator) {
    // The position serves as the part, so neighbours with equal texts still count as separate
    // areas. A button without a tip text answers an empty one and does not fall back to the
    // toolbar's.
    for (size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i].get() == b) return ToolTipArea{b->toolTip_, rects_[i], static_cast<int64_t>(i) + 1};
  }
  return Control::toolTipAt(x, y);
}

void Toolbar::windowCreated() { relayout(); }

void Toolbar::geometryChanged() {
  // A resize made by relayout() itself needs no second pass.
  if (!laying_) relayout();
}

// ---- input -------------------------------------------------------------------------------------

void Toolbar::press(Button& b) {
  // The handler may remove the button, so a reference keeps it alive through the event.
  Ref<Button> keep = b.selfAs<Button>();
  // The state changes before the event, so the handler reads the new Value. A check button
  // toggles, while a group button stays pressed when clicked again.
  if (b.style_ == tbrCheck) b.setValue(b.value_ == tbrPressed ? tbrUnpressed : tbrPressed);
  if (b.style_ == tbrButtonGroup) b.setValue(tbrPressed);
  ButtonClick.raise(keep);
}

LRESULT Toolbar::classMessage(UINT msg, WPARAM w, LPARAM l) {
  using namespace user;
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  switch (msg) {
    case WM_PAINT: ImageListObject(); break;  // a described list that came after the toolbar
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click and must work like any other
    // press.
    case WM_LBUTTONDBLCLK: {
      Button* b = buttonAt(x, y);
      if (b == nullptr || !b->enabled_ || gapStyle(b->style_)) return 0;
      const RECT r = buttonRect(*b);
      // The arrow part acts on the press itself: no button is held and no ButtonClick follows.
      if (b->style_ == tbrDropdown && x >= r.right - kArrowWidth) {
        ButtonDropDown.raise(b->selfAs<Button>());
        return 0;
      }
      held_ = b;
      heldInside_ = true;
      // With the capture, moves and the release arrive even when the pointer has left the toolbar.
      SetCapture(window());
      invalidate();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (held_ != nullptr) {
        // Sliding off the held button raises it and sliding back sinks it again, showing whether a
        // release would click.
        const bool inside = buttonAt(x, y) == held_;
        if (inside != heldInside_) {
          heldInside_ = inside;
          invalidate();
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      Button* b = held_;
      const bool inside = b != nullptr && buttonAt(x, y) == b;
      // Cleared before the capture is released, because that sends WM_CAPTURECHANGED, which then
      // finds nothing to cancel.
      held_ = nullptr;
      if (GetCapture() == window()) ReleaseCapture();
      invalidate();
      // Comes last, since the handler may change the buttons or the toolbar.
      if (inside) press(*b);
      return 0;
    }
    // Losing the capture while a button is held cancels the press without a click.
    case WM_CAPTURECHANGED:
      if (held_ != nullptr) {
        held_ = nullptr;
        invalidate();
      }
      return 0;
    case WM_SIZE: relayout(); break;
    default: break;
  }
  return Control::classMessage(msg, w, l);
}

// ---- painting ----------------------------------------------------------------------------------

void Toolbar::drawButton(HDC dc, const Button& b, const RECT& r) const {
  const bool enabled = b.enabled_ && enabledOnForm();
  const bool down = (held_ == &b && heldInside_) || b.value_ == tbrPressed;
  RECT face = r;
  if (b.style_ == tbrDropdown) face.right -= kArrowWidth;
  // While such a button is held by the mouse it gets the ordinary frame, so the press stays
  // visible.
  if (b.value_ == tbrPressed && held_ != &b) {
    // A check or group button that stays down: sunken on a lighter face.
    style::fill(dc, face, 0x80000016u);
    gdi::DrawEdge(dc, &face, gdi::EDGE_SUNKEN, gdi::BF_RECT);
  } else {
    style::buttonFrame(dc, face, down, false);
  }
  const int shift = down ? 1 : 0;
  auto* list = dynamic_cast<ImageList*>(ImageListObject().get());
  // Without a picture the caption starts from this line, near the top of the face.
  int pictureBottom = face.top + 3;
  if (list != nullptr && !b.image_.isEmpty()) {
    // Images are named by key or by position; a key the list does not hold leaves 0.
    int32_t position = 0;
    if (b.image_.isString()) {
      if (Ref<ListImage> found = list->find(b.image_.toString())) position = found->Index();
    } else {
      position = b.image_.toLong();
    }
    // Centred on the face without the arrow part: for a face from 2 to 25 and a picture 16 wide, x
    // is 5. A pressed button moves its content by one pixel each way.
    const int x = (face.left + face.right - list->ImageWidth()) / 2 + shift;
    const int y = face.top + 3 + shift;
    list->drawImage(position, dc, x, y, enabled ? imlTransparent : imlDisabled);
    pictureBottom = y + list->ImageHeight();
  }
  if (!b.caption_.empty()) {
    RECT text{face.left + 2 + shift, pictureBottom + 1 + shift, face.right - 2 + shift, face.bottom - 2 + shift};
    style::caption(dc, b.caption_, text, gdi::DT_CENTER | gdi::DT_SINGLELINE | gdi::DT_TOP, ForeColor(), font(),
                   enabled);
  }
  if (b.style_ == tbrDropdown) {
    // The same split as in the mouse handling; this part is drawn raised even while the face is
    // down.
    const RECT part{face.right, r.top, r.right, r.bottom};
    style::buttonFrame(dc, part, false, false);
    style::arrow(dc, part, style::Arrow::Down, enabled);
  }
}

void Toolbar::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  for (size_t i = 0; i < buttons_.size() && i < rects_.size(); ++i) {
    const Button& b = *buttons_[i];
    // A placeholder only keeps its room free, showing the background.
    if (!b.visible_ || b.style_ == tbrPlaceholder) continue;
    const RECT& r = rects_[i];
    if (b.style_ == tbrSeparator) {
      // The line is two pixels wide in the middle of the gap: for a gap from 48 to 56 it runs from
      // 51 to 53.
      const int mid = (r.left + r.right) / 2;
      const RECT line{mid - 1, r.top + 2, mid + 1, r.bottom - 2};
      style::thinFrame(dc, line, true);
      continue;
    }
    drawButton(dc, b, r);
  }
  // Drawn last, so that children without a window appear over the background and the buttons.
  paintWindowlessChildren(dc);
}

}  // namespace zrv::forms
