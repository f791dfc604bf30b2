/*
 * Hosts a control that is itself written in user code: window messages, geometry changes and
 * design loading are turned into calls of its UserControl_ hooks. Initialize comes once, before
 * properties are read from a property bag or set up afresh; Show and Paint follow from WM_PAINT,
 * and Terminate comes when the control leaves its form. Drawing goes through a surface made on
 * first use, which shares the control's scale and one cached window DC that has to be given back
 * whenever the window moves, changes or goes. The extender and ambient objects hold a pointer back
 * to the control and answer from it or from its container. Late-bound callers reach both through
 * the class tables, and events through numeric identifiers.
 */
#include "platform/forms/UserControl.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/Form.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

using namespace user;

namespace {

// A double, so that dividing twips by it keeps the fraction the callers then round.
double ucTpp() { return static_cast<double>(twipsPerPixel()); }

// The colour of a picture pixel (0xAARRGGBB) as an OLE colour (red in the low byte).
uint32_t oleOfPixel(uint32_t argb) {
  // Red and blue change places, green stays and alpha is dropped: 0xFF112233 becomes 0x00332211.
  return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

}  // namespace

// ---- property bags -----------------------------------------------------------------------------

PropertyBagRef PropertyBagRef::create() {
  return PropertyBagRef(ClassRegistry::instance().create(kPropertyBagClass));
}

// A missing default shortens the argument list to one, so the bag sees a default that was not
// given instead of an empty value passed as one.
Variant PropertyBagRef::ReadProperty(const std::string& name, const Variant& defaultValue) const {
  Variant args[] = {Variant(name), defaultValue};
  return dispatch::call(bag_, "ReadProperty", CallKind::Method, std::span<Variant>(args, defaultValue.isMissing() ? 1 : 2));
}

void PropertyBagRef::WriteProperty(const std::string& name, const Variant& value, const Variant& defaultValue) {
  Variant args[] = {Variant(name), value, defaultValue};
  dispatch::call(bag_, "WriteProperty", CallKind::Method, std::span<Variant>(args, defaultValue.isMissing() ? 2 : 3));
}

// The bag may hand its contents over as a byte array or as something that converts to a string;
// both end up as the same plain bytes.
std::vector<uint8_t> PropertyBagRef::contents() const {
  Variant v = dispatch::get(bag_, "Contents");
  std::string bytes = v.isArray() ? v.array().bytes() : v.toString();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Errors from the bag pass through to the caller; readProperties relies on that to notice damaged
// bytes.
void PropertyBagRef::setContents(const std::vector<uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  dispatch::let(bag_, "Contents", Variant(Array::ofBytes(text)));
}

// ---- the control -------------------------------------------------------------------------------

// The control as its surface's owner: its scale, its window's DC, its colours and font.
struct UserControl::Surface : DrawSurface, SurfaceHost {
  // The DrawSurface base is constructed before the SurfaceHost base, so its constructor must do no
  // more than keep the reference it is given here.
  explicit Surface(UserControl& c) : DrawSurface(static_cast<SurfaceHost&>(*this)), uc(c) {}
  ScaleSpace& scaleSpace() override { return uc.space_; }
  // One DC is kept per window and reused. If the control has a new window since the last call, the
  // old DC goes back first, so at most one is held. Without a window the result is 0.
  HDC directDC() override {
    if (uc.window() == 0) return 0;
    if (uc.dcWindow_ != uc.window()) {
      uc.releaseDC();
      uc.dcWindow_ = uc.window();
      uc.windowDC_ = GetDC(uc.dcWindow_);
    }
    return uc.windowDC_;
  }
  void imageChanged() override {
    // The last argument asks for no background erase, so the old pixels stay until the paint
    // replaces them.
    if (uc.window() != 0) InvalidateRect(uc.window(), nullptr, 0);
  }
  // The font pointer refers to the control's own font, so the caller must not keep it beyond the
  // control.
  const FontDesc* ownerAppearance(int32_t& fore, int32_t& back) override {
    fore = uc.ForeColor();
    back = uc.BackColor();
    return &uc.font();
  }
  UserControl& uc;
};

UserControl::UserControl() : space_(static_cast<double>(twipsPerPixel())) {
  space_.setMode(vbTwips);
  // The control's own input goes to its hooks first; a form hears only what the control raises.
  own_.emplace_back(Click.connect([this] { UserControl_Click(); }));
  own_.emplace_back(DblClick.connect([this] { UserControl_DblClick(); }));
  // The key code is handed on by reference, so a change made in the hook reaches the variable of
  // whoever raised the event.
  own_.emplace_back(KeyDown.connect([this](int16_t& k, int16_t s) { UserControl_KeyDown(k, s); }));
  own_.emplace_back(KeyPress.connect([this](int16_t& k) { UserControl_KeyPress(k); }));
  own_.emplace_back(KeyUp.connect([this](int16_t& k, int16_t s) { UserControl_KeyUp(k, s); }));
  own_.emplace_back(MouseDown.connect([this](int16_t b, int16_t s, float x, float y) { UserControl_MouseDown(b, s, x, y); }));
  own_.emplace_back(MouseMove.connect([this](int16_t b, int16_t s, float x, float y) { UserControl_MouseMove(b, s, x, y); }));
  own_.emplace_back(MouseUp.connect([this](int16_t b, int16_t s, float x, float y) { UserControl_MouseUp(b, s, x, y); }));
  own_.emplace_back(GotFocus.connect([this] { UserControl_GotFocus(); }));
  own_.emplace_back(LostFocus.connect([this] { UserControl_LostFocus(); }));
  // The usual back colour of a user control is the button face, as the base class starts.
}

// The surface goes first: it holds a reference to this control and draws through the cached DC, so
// both must still exist while it is torn down.
UserControl::~UserControl() {
  surface_.reset();
  releaseDC();
}

// Made on first demand. Elsewhere a null surface_ means nothing has asked to draw yet, and those
// places then skip the surface work.
DrawSurface& UserControl::drawSurface() {
  if (!surface_) surface_ = std::make_unique<Surface>(*this);
  return *surface_;
}

// Brings the scale in line with the drawable size. With a window that is the client area, which
// leaves out borders; before there is one, the control's own pixel rectangle has to do. An
// existing surface is told last, when the scale already has the new size.
void UserControl::updateSpace() {
  RECT c{};
  if (window() != 0) {
    GetClientRect(window(), &c);
  } else {
    const RECT r = pixelRect();
    c.right = r.right - r.left;
    c.bottom = r.bottom - r.top;
  }
  space_.setPixelSize(c.right - c.left, c.bottom - c.top);
  if (surface_) surface_->ownerResized();
}

void UserControl::initializeOnce() {
  if (initialized_) return;
  // Set before the hook runs, so that code in Initialize which leads back here does not start it a
  // second time.
  initialized_ = true;
  UserControl_Initialize();
}

// Identifiers are positions in the class's event list counted from 1, found without regard to
// case; 0 means no such event. Reordering the list therefore changes the identifiers.
int32_t UserControl::eventDispId(std::string_view eventName) const {
  const auto& events = classInfo().events();
  for (size_t i = 0; i < events.size(); ++i)
    if (equalsNoCase(events[i].name, eventName)) return static_cast<int32_t>(i + 1);
  return 0;
}

// Made on first use and then kept, so later calls return the same object.
Ref<Extender> UserControl::ExtenderObject() {
  if (!extender_) extender_ = make<Extender>(this);
  return extender_;
}

Ref<AmbientProperties> UserControl::Ambient() {
  if (!ambient_) ambient_ = make<AmbientProperties>(this);
  return ambient_;
}

// Notes each name once, ignoring case. The list is emptied after properties are read or
// initialised and after the bag is written.
void UserControl::PropertyChanged(const std::string& PropertyName) {
  if (std::find_if(changed_.begin(), changed_.end(), [&](const std::string& n) { return equalsNoCase(n, PropertyName); }) ==
      changed_.end())
    changed_.push_back(PropertyName);
}

// Keeps letters and digits only, in upper case and without repeats, in the order they first
// appear: "a;A1" is stored as "A1".
void UserControl::setAccessKeys(const std::string& value) {
  std::string keys;
  for (char ch : value) {
    // The character functions are undefined for negative values, which a plain char above 127 can
    // be.
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalnum(u) == 0) continue;
    const char up = static_cast<char>(std::toupper(u));
    if (keys.find(up) == std::string::npos) keys.push_back(up);
  }
  accessKeys_ = keys;
}

// The value is checked before anything is stored, so a refused one leaves the control as it was.
// The style also decides the window's shape, hence the call to applyShape before the repaint.
void UserControl::setBackStyle(int16_t value) {
  if (value != vbTransparent && value != vbOpaque) raise(err::InvalidPropertyValue);
  backStyle_ = value;
  applyShape();
  invalidate();
}

void UserControl::setMaskColor(int32_t value) {
  maskColor_ = static_cast<uint32_t>(value);
  applyShape();
  invalidate();
}

void UserControl::setMaskPicture(const ObjectRef& value) {
  // Null is accepted and takes the mask away; any other object has to be a standard picture.
  if (value && dynamic_cast<draw::StdPicture*>(value.get()) == nullptr) raise(err::TypeMismatch);
  maskPicture_ = value;
  applyShape();
  invalidate();
}

// With the colour unchanged and a surface present, clearing the surface is enough. That avoids
// setBackColor, whose UpdateWindow would run a paint at once, inside the code that is calling.
void UserControl::clearForOwnPaint(int32_t value) {
  if (value != BackColor() || !surface_) {
    setBackColor(value);
    return;
  }
  surface_->cls();
}

// Setting the colour also wipes what was drawn on the surface, even when the colour is the same.
// UpdateWindow sends WM_PAINT before it returns, so the Paint hook can run inside this call.
void UserControl::setBackColor(int32_t value) {
  Control::setBackColor(value);
  if (surface_) surface_->cls();
  if (window() != 0) {
    InvalidateRect(window(), nullptr, 1);
    UpdateWindow(window());
  }
}

int32_t UserControl::hDC() {
  if (window() == 0) raise(err::InvalidCall, "hDC");
  return drawSurface().hDC();
}

void UserControl::releaseDC() {
  // A window that has been destroyed takes its DC with it, so the DC is handed back only while the
  // window still exists. The fields are cleared either way, and the next directDC call fetches a
  // fresh one.
  if (windowDC_ != 0 && IsWindow(dcWindow_) != 0) ReleaseDC(dcWindow_, windowDC_);
  windowDC_ = 0;
  dcWindow_ = 0;
}

// Setting the value it already has raises no notification.
void UserControl::setDefault(bool value) {
  if (default_ == value) return;
  default_ = value;
  // One default per form: the others give the role up.
  if (value && form() != nullptr)
    for (const Ref<Control>& c : form()->controls())
      if (auto* u = dynamic_cast<UserControl*>(c.get()); u != nullptr && u != this && u->default_) {
        // The field is cleared directly and the hook called by hand; the controls that lose the
        // role hear of it before this one hears that it has gained it.
        u->default_ = false;
        u->UserControl_AmbientChanged("DisplayAsDefault");
      }
  UserControl_AmbientChanged("DisplayAsDefault");
}

// Unlike setDefault this neither clears the flag on other controls nor calls AmbientChanged.
void UserControl::setCancel(bool value) { cancel_ = value; }

void UserControl::setAlign(int16_t value) {
  if (value < vbAlignNone || value > vbAlignRight) raise(err::InvalidPropertyValue);
  align_ = value;
  dockAligned();
}

// The position is rounded to a whole pixel before it is turned into the container's units, so code
// reads back where the control really stands. At 15 twips per pixel, 1000 twips give 66.67,
// rounded to 67 pixels, and without a container the result is 1005.
float UserControl::Left() const {
  touch();
  Control* k = containerControl();
  const double px = std::lround(leftTwips() / ucTpp());
  return static_cast<float>(k ? k->unitsFromPixelsX(px) : px * ucTpp());
}
float UserControl::Top() const {
  touch();
  Control* k = containerControl();
  const double px = std::lround(topTwips() / ucTpp());
  return static_cast<float>(k ? k->unitsFromPixelsY(px) : px * ucTpp());
}
// Same rounding as for Left, but through the container's size conversion: a scale origin that
// shifts positions must not shift a width or height.
float UserControl::Width() const {
  touch();
  Control* k = containerControl();
  const double px = std::lround(widthTwips() / ucTpp());
  return static_cast<float>(k ? k->sizeFromPixelsX(px) : px * ucTpp());
}
float UserControl::Height() const {
  touch();
  Control* k = containerControl();
  const double px = std::lround(heightTwips() / ucTpp());
  return static_cast<float>(k ? k->sizeFromPixelsY(px) : px * ucTpp());
}

// Filters the form's flat list, so only direct children are found, constituents among them. The
// pointers are borrowed from the form and are good only while it keeps those controls. Without a
// form the list is empty.
std::vector<Control*> UserControl::containedControls() const {
  std::vector<Control*> out;
  if (form() == nullptr) return out;
  for (const Ref<Control>& c : form()->controls())
    if (c->containerControl() == this) out.push_back(c.get());
  return out;
}

// Draws the windowless children again over fresh drawing. During the Paint hook it does nothing,
// because WM_PAINT calls it once the hook has finished; with autoRedraw on, paint draws them over
// the stored image. Asking for autoRedraw creates the surface if there was none.
void UserControl::repaintWindowlessChildren() {
  if (inPaintEvent_ || window() == 0 || drawSurface().autoRedraw()) return;
  bool any = false;
  for (Control* c : containedControls())
    if (!c->windowed() && c->Visible()) any = true;
  if (!any) return;
  // A DC of its own, returned below, so the cached windowDC_ is not touched.
  HDC dc = GetDC(window());
  if (dc == 0) return;
  paintWindowlessChildren(dc);
  ReleaseDC(window(), dc);
}

// Adds a control that belongs to this control's own make-up. It joins the form's list with this
// control as container, under a name prefixed with this control's name. If "Ctl1_Text" is taken,
// the next tries are "Ctl1_Text2" and "Ctl1_Text3".
Control& UserControl::addConstituent(std::string_view progId, std::string_view name) {
  if (form() == nullptr || window() == 0) raise(err::InvalidCall, "constituent control without a window");
  std::string unique = Name() + "_" + std::string(name);
  for (int n = 2; form()->findControl(unique) != nullptr; ++n)
    unique = Name() + "_" + std::string(name) + std::to_string(n);
  Control& c = form()->addControl(progId, unique, this);
  // Held weakly, since the form keeps the control alive; an entry whose control is gone is passed
  // over by isConstituent.
  constituents_.push_back(c.selfAs<Control>());
  c.setVisible(true);
  return c;
}

bool UserControl::isConstituent(const Control* c) const {
  return std::any_of(constituents_.begin(), constituents_.end(),
                     [c](const std::weak_ptr<Control>& w) { return !w.expired() && w.lock().get() == c; });
}

// The two roles are separate bits, so a control can hold both at once.
int UserControl::buttonRole() const {
  return (default_ ? kDefaultButton : 0) | (cancel_ ? kCancelButton : 0);
}

bool UserControl::answersAccessKey(int key) const {
  // The range is checked before the cast, as 321 would otherwise shrink to 65 and match "A". The
  // stored keys are upper case, so a lower-case code finds nothing.
  return key > 0 && key < 256 && accessKeys_.find(static_cast<char>(key)) != std::string::npos;
}

bool UserControl::accessKeyPress(int16_t keyAscii) {
  // Holds a reference for the whole call, because the hook may remove this control from its form.
  Ref<Object> keep = self();
  // Enter (13) and Escape (27) reach the hook without moving the focus; a real access key takes
  // the focus first.
  if (keyAscii != 13 && keyAscii != 27 && window() != 0 && canFocus()) user::SetFocus(window());
  UserControl_AccessKeyPress(keyAscii);
  return true;
}

void UserControl::containerAmbientChanged(const std::string& property) {
  UserControl_AmbientChanged(property);
}

// The drop target and the DC are given up on each call, but Terminate is raised only once until a
// new window clears terminated_.
void UserControl::leavingForm() {
  drag::unregisterDropTarget(window());
  releaseDC();
  if (terminated_) return;
  terminated_ = true;
  UserControl_Terminate();
}

// ---- designs -----------------------------------------------------------------------------------

void UserControl::readProperties(const FormNode& node) {
  // Comes before any property is set, so stored values override what Initialize put in place.
  initializeOnce();
  // The extender's properties (place, size, tab index ...) through the table; the bag's bytes
  // are skipped there and read here.
  Control::readProperties(node);
  PropertyBagRef bag = PropertyBagRef::create();
  if (const PropertyValue* v = node.find("PropertyBag"))
    if (const auto* b = std::get_if<Bytes>(v)) {
      try {
        bag.setContents(b->data);
      } catch (const Error&) {
        bag = PropertyBagRef::create();  // damaged bytes: the control reads its defaults
      }
    }
  // Runs even when the node holds no bag: the empty one makes each read fall back on the default
  // its caller passes.
  UserControl_ReadProperties(bag);
  // Setters used while reading may have called PropertyChanged; loading does not count as a
  // change.
  changed_.clear();
}

// The start without a stored design: the hook sets the first values itself, and those do not count
// as changes either.
void UserControl::initProperties() {
  initializeOnce();
  UserControl_InitProperties();
  changed_.clear();
}

// Runs the control's WriteProperties hook and then forgets the noted changes, as the bag now holds
// them.
std::vector<uint8_t> UserControl::writeBag() {
  PropertyBagRef bag = PropertyBagRef::create();
  UserControl_WriteProperties(bag);
  changed_.clear();
  return bag.contents();
}

// Builds a design node that readProperties can take back. It is not a pure query: writing the bag
// runs user code and clears the noted changes.
FormNode UserControl::describe() {
  FormNode n;
  n.className = classInfo().progId();
  n.name = Name();
  n.index = Index();
  auto add = [&n](const char* name, PropertyValue v) { n.properties.push_back(FormProperty{name, std::move(v)}); };
  // Position and size are written in twips from the pixel rectangle, whatever scale the container
  // uses.
  const RECT r = pixelRect();
  const double t = ucTpp();
  add("Left", static_cast<double>(r.left) * t);
  add("Top", static_cast<double>(r.top) * t);
  add("Width", static_cast<double>(r.right - r.left) * t);
  add("Height", static_cast<double>(r.bottom - r.top) * t);
  add("TabIndex", static_cast<double>(TabIndex()));
  // From here on a property is written only when it differs from its usual value, so its absence
  // in a node means that value.
  if (!Visible()) add("Visible", false);
  if (!Tag().empty()) add("Tag", Tag());
  if (!ToolTipText().empty()) add("ToolTipText", ToolTipText());
  if (default_) add("Default", true);
  if (cancel_) add("Cancel", true);
  if (align_ != vbAlignNone) add("Align", static_cast<double>(align_));
  add("PropertyBag", Bytes{writeBag()});
  // The controls placed inside it are part of its design.
  for (Control* c : containedControls())
    if (!isConstituent(c)) n.children.push_back(c->describe());
  return n;
}

// ---- window, painting, shape -------------------------------------------------------------------

void UserControl::windowCreated() {
  drag::registerDropTarget(window(), this);
  updateSpace();
  applyShape();
  dockAligned();
  // Recorded after docking, which may have changed the size. A later geometryChanged with this
  // same size then raises no Resize.
  const RECT r = pixelRect();
  lastPixelWidth_ = r.right - r.left;
  lastPixelHeight_ = r.bottom - r.top;
}

void UserControl::geometryChanged() {
  // A device context taken before a move keeps the old origin: the next drawing takes a new one.
  releaseDC();
  updateSpace();
  const RECT r = pixelRect();
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // A plain move ends here: the shape is relative to the window and Resize is for size changes
  // only.
  if (w == lastPixelWidth_ && h == lastPixelHeight_) return;
  // Stored before the hook is called. A Resize hook that changes the control's size comes back
  // here with the new size, and the nesting ends as soon as the size stays the same.
  lastPixelWidth_ = w;
  lastPixelHeight_ = h;
  applyShape();
  if (window() != 0) UserControl_Resize();
}

// Painted from back to front: the back colour or, when transparent, the mask picture, then the
// surface's drawing, then the windowless children. A transparent control gets no fill.
void UserControl::paint(HDC dc, const RECT& client) {
  if (backStyle_ == vbOpaque) style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  if (backStyle_ == vbTransparent)
    if (auto* p = dynamic_cast<draw::StdPicture*>(maskPicture_.get())) p->picture().render(dc, 0, 0);
  if (surface_) surface_->paint(dc);
  paintWindowlessChildren(dc);
}

LRESULT UserControl::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: {
      // The base class paints first; the hooks below then draw on top of its result.
      LRESULT r = Control::classMessage(msg, w, l);
      bool showing = false;
      // Show is raised once per showing, by the first paint that finds the window really visible,
      // and before Paint so that its drawing precedes it.
      if (!shown_ && IsWindowVisible(window()) != 0) {
        shown_ = true;
        showing = true;
        UserControl_Show();
      }
      // A persistent image repaints itself; without one the code draws again. What the code
      // changes on the control while it paints (its font, to measure and print with several) asks
      // for no second paint, or a Paint that sets fonts would run forever.
      // A control that moved or resized itself while painting is painted again, and so is one that
      // drew in its Show: that drawing came after this paint had put the window on screen.
      if (!surface_ || !surface_->autoRedraw()) {
        RECT before{};
        if (window() != 0) GetWindowRect(window(), &before);
        {
          inPaintEvent_ = true;
          // Clears the flag when the block is left, also by an exception; a flag left set would
          // stop repaintWindowlessChildren from then on.
          struct Done {
            bool& flag;
            ~Done() { flag = false; }
          } done{inPaintEvent_};
          UserControl_Paint();
        }
        // The labels and images inside the control stand over its drawing, as they do over the
        // persistent image.
        repaintWindowlessChildren();
        RECT after{};
        // Screen rectangles are compared, and the window is checked again since the hook may have
        // destroyed it. If nothing moved, validating drops the repaint requests made during the
        // hook.
        if (!showing && window() != 0 && GetWindowRect(window(), &after) != 0 && after.left == before.left &&
            after.top == before.top && after.right == before.right && after.bottom == before.bottom)
          ValidateRect(window(), nullptr);
      }
      return r;
    }
    case WM_CREATE:
      // A recreated window starts over: it gets its own Show, and its own Terminate when it
      // leaves.
      shown_ = false;
      terminated_ = false;
      break;
    case WM_SHOWWINDOW:
      // Shown: raised by the first paint on screen, as a hidden form's controls are not shown yet.
      if (w == 0 && shown_) {
        shown_ = false;
        UserControl_Hide();
      }
      break;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

void UserControl::applyShape() {
  HWND h = window();
  if (h == 0) return;
  if (backStyle_ == vbOpaque) {
    // An empty list removes the shape and gives back the full rectangle.
    setWindowShape(h, {});
    return;
  }
  // See-through: the window keeps only what it draws, so painting and hit testing agree.
  std::vector<RECT> rects;
  for (Control* c : containedControls())
    if (c->Visible()) rects.push_back(c->pixelRect());
  // A picture without pixels adds nothing, which leaves only the visible children.
  if (auto* p = dynamic_cast<draw::StdPicture*>(maskPicture_.get()); p != nullptr && !p->picture().image().empty()) {
    const draw::Image& img = p->picture().image();
    // Brought to the same byte order as oleOfPixel, so the two can be compared directly; a pixel's
    // alpha plays no part.
    const uint32_t mask = static_cast<uint32_t>(style::rgbOf(maskColor_));
    // Each row is cut into runs of pixels that differ from the mask colour, one rectangle per run
    // with an exclusive right edge. For a row of mask, mask, other, other, mask, the run starts at
    // 2 and ends at 4, giving {2, y, 4, y + 1}. The last mask pixel then leaves start equal to x,
    // and no empty rectangle is added.
    for (int32_t y = 0; y < img.height; ++y) {
      int32_t x = 0;
      while (x < img.width) {
        while (x < img.width && oleOfPixel(img.pixel(x, y)) == mask) ++x;
        const int32_t start = x;
        while (x < img.width && oleOfPixel(img.pixel(x, y)) != mask) ++x;
        if (x > start) rects.push_back(RECT{start, y, x, y + 1});
      }
    }
  }
  // An empty set would remove the shape; one empty rectangle keeps the window wholly see-through.
  if (rects.empty()) rects.push_back(RECT{0, 0, 0, 0});
  setWindowShape(h, rects);
}

// The container lays out all its docked children together, as a change to one can move the others.
void UserControl::dockAligned() {
  if (Control* k = containerControl(); k != nullptr && form() != nullptr) k->dockAlignedChildren();
}

// ---- extender ----------------------------------------------------------------------------------

UserControl& Extender::control() const {
  // The extender does not own its control. Its members go through this check, so a cleared pointer
  // gives a catchable error.
  if (control_ == nullptr) raise(err::ObjectNotSet);
  return *control_;
}

std::string Extender::Name() const { return control().Name(); }
int16_t Extender::Index() const { return control().Index(); }
float Extender::Left() const { return control().Left(); }
void Extender::setLeft(float value) { control().setLeft(value); }
float Extender::Top() const { return control().Top(); }
void Extender::setTop(float value) { control().setTop(value); }
float Extender::Width() const { return control().Width(); }
void Extender::setWidth(float value) { control().setWidth(value); }
float Extender::Height() const { return control().Height(); }
void Extender::setHeight(float value) { control().setHeight(value); }
bool Extender::Visible() const { return control().Visible(); }
void Extender::setVisible(bool value) { control().setVisible(value); }
bool Extender::Enabled() const { return control().Enabled(); }
void Extender::setEnabled(bool value) { control().setEnabled(value); }
std::string Extender::Tag() const { return control().Tag(); }
void Extender::setTag(const std::string& value) { control().setTag(value); }
std::string Extender::ToolTipText() const { return control().ToolTipText(); }
void Extender::setToolTipText(const std::string& value) { control().setToolTipText(value); }
bool Extender::TabStop() const { return control().TabStop(); }
void Extender::setTabStop(bool value) { control().setTabStop(value); }
int16_t Extender::TabIndex() const { return control().TabIndex(); }
void Extender::setTabIndex(int16_t value) { control().setTabIndex(value); }
bool Extender::Default() const { return control().Default(); }
void Extender::setDefault(bool value) { control().setDefault(value); }
bool Extender::Cancel() const { return control().Cancel(); }
void Extender::setCancel(bool value) { control().setCancel(value); }
int16_t Extender::Align() const { return control().Align(); }
void Extender::setAlign(int16_t value) { control().setAlign(value); }
void Extender::ZOrder(const Variant& Position) { control().ZOrder(Position); }
void Extender::Move(float Left, const Variant& Top, const Variant& Width, const Variant& Height) {
  control().Move(Left, Top, Width, Height);
}
ObjectRef Extender::Container() const { return control().Container(); }
void Extender::setContainer(const ObjectRef& value) { control().setContainer(value); }
ObjectRef Extender::Parent() const { return control().Parent(); }

// The names late-bound code uses. Name, Index and Parent have no setter here, Container is
// registered with propSet because it takes an object, and opt marks arguments a caller may leave
// out.
ZRV_CLASS(Extender, "VB", ClassKind::NotCreatable, "") {
  c.get("Name", &Extender::Name);
  c.get("Index", &Extender::Index);
  c.prop("Left", &Extender::Left, &Extender::setLeft);
  c.prop("Top", &Extender::Top, &Extender::setTop);
  c.prop("Width", &Extender::Width, &Extender::setWidth);
  c.prop("Height", &Extender::Height, &Extender::setHeight);
  c.prop("Visible", &Extender::Visible, &Extender::setVisible);
  c.prop("Enabled", &Extender::Enabled, &Extender::setEnabled);
  c.prop("Tag", &Extender::Tag, &Extender::setTag);
  c.prop("ToolTipText", &Extender::ToolTipText, &Extender::setToolTipText);
  c.prop("TabStop", &Extender::TabStop, &Extender::setTabStop);
  c.prop("TabIndex", &Extender::TabIndex, &Extender::setTabIndex);
  c.prop("Default", &Extender::Default, &Extender::setDefault);
  c.prop("Cancel", &Extender::Cancel, &Extender::setCancel);
  c.prop("Align", &Extender::Align, &Extender::setAlign);
  c.method("ZOrder", &Extender::ZOrder, {opt("Position")});
  c.method("Move", &Extender::Move, {"Left", opt("Top"), opt("Width"), opt("Height")});
  c.propSet("Container", &Extender::Container, &Extender::setContainer);
  c.get("Parent", &Extender::Parent);
}

// ---- ambient properties ------------------------------------------------------------------------

UserControl& AmbientProperties::control() const {
  if (control_ == nullptr) raise(err::ObjectNotSet);
  return *control_;
}

// The container's colour as it is now, read on each call; without a container a fixed colour is
// returned.
int32_t AmbientProperties::BackColor() const {
  Control* k = control().containerControl();
  return k != nullptr ? k->BackColor() : static_cast<int32_t>(0x8000000Fu);
}

int32_t AmbientProperties::ForeColor() const {
  Control* k = control().containerControl();
  return k != nullptr ? k->ForeColor() : static_cast<int32_t>(0x80000012u);
}

// Builds a new font object on each call, so changing it does not alter the container's font.
// Without a container the control's own font is copied.
ObjectRef AmbientProperties::Font() const {
  Control* k = control().containerControl();
  const FontDesc f = k != nullptr ? k->font() : control().font();
  auto font = make<draw::StdFont>();
  font->setName(f.name);
  // Currency counts in ten-thousandths, so a size of 8.25 becomes 82500; rounding keeps a
  // floating-point remainder from costing a unit.
  font->setSize(Currency::fromScaled(static_cast<int64_t>(std::llround(f.size * 10000.0))));
  font->setWeight(static_cast<int16_t>(f.weight));
  font->setItalic(f.italic);
  font->setUnderline(f.underline);
  font->setStrikethrough(f.strikethrough);
  font->setCharset(static_cast<int16_t>(f.charset));
  return font;
}

std::string AmbientProperties::DisplayName() const { return control().Name(); }

bool AmbientProperties::UserMode() const {
  const Form* f = control().form();
  // Without a form the control counts as running.
  return f == nullptr || !f->designMode();
}

int16_t AmbientProperties::TextAlign() const {
  Control* k = control().containerControl();
  // Not each container has a TextAlign, so the class table is asked before the late-bound read.
  if (k == nullptr || k->classInfo().member("TextAlign") == nullptr) return 0;
  try {
    const int32_t a = dispatch::get(k->self(), "TextAlign").toLong();
    // Only 0 to 4 are passed on; a container that answers 7, or whose read fails, counts as 0.
    return static_cast<int16_t>(a >= 0 && a <= 4 ? a : 0);
  } catch (const Error&) {
    return 0;
  }
}

std::string AmbientProperties::ScaleUnits() const {
  Control* k = control().containerControl();
  const ScaleSpace* s = k != nullptr ? k->scaleSpace() : nullptr;
  // No container, or one without a scale, is treated as mode 1, and an unknown mode also ends as
  // "Twip".
  switch (s != nullptr ? s->mode() : static_cast<int16_t>(1)) {
    case 0: return "User";
    case 1: return "Twip";
    case 2: return "Point";
    case 3: return "Pixel";
    case 4: return "Character";
    case 5: return "Inch";
    case 6: return "Millimeter";
    case 7: return "Centimeter";
    default: return "Twip";
  }
}

bool AmbientProperties::DisplayAsDefault() const { return control().Default(); }

int32_t AmbientProperties::LocaleID() const { return static_cast<int32_t>(locale::current().languageId); }

// All entries are getters: late-bound code can read the ambient values but finds no setter for
// them here.
ZRV_CLASS(AmbientProperties, "VB", ClassKind::NotCreatable, "") {
  c.get("BackColor", &AmbientProperties::BackColor);
  c.get("ForeColor", &AmbientProperties::ForeColor);
  c.get("Font", &AmbientProperties::Font);
  c.get("UserMode", &AmbientProperties::UserMode);
  c.get("DisplayName", &AmbientProperties::DisplayName);
  c.get("ScaleUnits", &AmbientProperties::ScaleUnits);
  c.get("TextAlign", &AmbientProperties::TextAlign);
  c.get("DisplayAsDefault", &AmbientProperties::DisplayAsDefault);
  c.get("LocaleID", &AmbientProperties::LocaleID);
  c.get("SupportsMnemonics", &AmbientProperties::SupportsMnemonics);
  c.get("ShowGrabHandles", &AmbientProperties::ShowGrabHandles);
  c.get("ShowHatching", &AmbientProperties::ShowHatching);
  c.get("MessageReflect", &AmbientProperties::MessageReflect);
  c.get("RightToLeft", &AmbientProperties::RightToLeft);
}

// ---- events by dispatch identifier --------------------------------------------------------------

Connection connectEvent(const ObjectRef& control, int32_t dispId, EventHandler handler) {
  if (!control) raise(err::ObjectNotSet);
  const auto& events = control->classInfo().events();
  auto* uc = dynamic_cast<UserControl*>(control.get());
  for (size_t i = 0; i < events.size(); ++i) {
    // A user control numbers its own events through eventDispId; for other controls the identifier
    // is the position in the list counted from 1.
    const int32_t id = uc != nullptr ? uc->eventDispId(events[i].name) : static_cast<int32_t>(i + 1);
    // The handler is moved away only on the match that also ends the loop, so it is never used
    // after the move.
    if (id == dispId) return events[i].connect(*control, std::move(handler));
  }
  raise(err::NoMember, "event " + std::to_string(dispId));
}

}  // namespace zrv::forms
