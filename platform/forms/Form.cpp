/*
 * Carries a form through its life: loading on first use, showing it modally or not, answering its
 * window's messages, and unloading it with its controls. Many public members call touch() first,
 * so merely reading a property can create the window, build the described controls and run the
 * Load handlers. Forms of a thread share the list of loaded forms, which holds a reference to
 * each, the stack of modal forms and the form active last. Positions and sizes are kept in twips,
 * turned into pixels to place the window and written back by its move and size messages. Handlers
 * run in the middle of many steps and may unload the form, so several steps hold a reference and
 * look at loaded_ again afterwards.
 */
#include "platform/forms/Form.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/draw/ImageList.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/DriverScript.h"
#include "platform/forms/MdiForm.h"
#include "platform/forms/Menu.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/StylePainter.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/ToolTip.h"
#include "platform/window/Backend.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(Form, "VB", ClassKind::NotCreatable, "") { declareFormMembers(c); }

ZRV_CLASS(ControlsCollection, "VB", ClassKind::NotCreatable, "") {
  c.get("Count", &ControlsCollection::Count);
  c.get("Item", &ControlsCollection::Item, {"Index"});
  c.method("Add", &ControlsCollection::Add, {"ProgID", "Name", opt("Container")});
  c.method("Remove", &ControlsCollection::Remove, {"Index"});
  c.defaultMember("Item");
}

ZRV_CLASS(FormsCollection, "VB", ClassKind::NotCreatable, "") {
  c.get("Count", &FormsCollection::Count);
  c.get("Item", &FormsCollection::Item, {"Index"});
  c.defaultMember("Item");
}

ZRV_CLASS(Screen, "VB", ClassKind::NotCreatable, "") {
  c.get("ActiveForm", &Screen::ActiveForm);
  c.get("ActiveControl", &Screen::ActiveControl);
  c.prop("MousePointer", &Screen::MousePointer, &Screen::setMousePointer);
  c.get("TwipsPerPixelX", &Screen::TwipsPerPixelX);
  c.get("TwipsPerPixelY", &Screen::TwipsPerPixelY);
  c.get("Width", &Screen::Width);
  c.get("Height", &Screen::Height);
}

namespace {

// The image of a form's picture object; empty for none.
draw::Picture formPictureImage(const ObjectRef& picture) {
  // The cast gives null both for no object and for an object of another class, so either one
  // counts as no picture instead of raising.
  auto p = std::dynamic_pointer_cast<draw::StdPicture>(picture);
  return p ? p->picture() : draw::Picture();
}

// The thread's loaded forms in load order (a loaded form lives while it is loaded, even when its
// code dropped every reference, as a form shown and forgotten must), and the forms running modal
// loops, innermost last.
thread_local ThreadTable<std::vector<Ref<Form>>> tLoadedForms;

// Forms still loaded when the thread ends are released with the thread's objects, newest first,
// while the tables their release uses still stand.
thread_local bool tLoadedFormsHeld = false;

// The release at thread end is registered once, with the first form remembered; the flag goes back
// when it has run, so a form loaded after that registers it anew.
void rememberLoaded(Ref<Form> form) {
  if (!tLoadedFormsHeld) {
    tLoadedFormsHeld = true;
    atThreadExit([] {
      while (!tLoadedForms.empty()) {
        // The reference is moved out and its entry popped before it drops, since dropping it can
        // run the form's destructor and Terminate handlers, which must find the list in order.
        Ref<Form> last = std::move(tLoadedForms.back());
        tLoadedForms.pop_back();
      }
      tLoadedFormsHeld = false;
    });
  }
  tLoadedForms.push_back(std::move(form));
}

// The form whose window was active last (nullptr once it unloads): Activate and Deactivate
// follow changes of it, not every activation of a window.
thread_local Form* tActiveForm = nullptr;
// Drops the list's reference, which can be the last one, so loadForm and finishUnload hold their
// own while they call this.
void forgetForm(Form* f) {
  std::erase_if(tLoadedForms, [f](const Ref<Form>& r) { return r.get() == f; });
  if (tActiveForm == f) tActiveForm = nullptr;
}
// Raw pointers without ownership: Show adds a form, its Restore takes it out again, and the
// destructor erases it as well.
thread_local ThreadTable<std::vector<Form*>> tModalForms;
thread_local int16_t tScreenPointer = 0;
// Runs once: the next form to load takes the hook, after its controls are built and before its
// Load handlers.
thread_local std::function<void()> tFirstFormHook;

// Headless answers: a modal form that nothing is queued to answer clicks its Default button, and
// is closed unconfirmed when that does not close it.
void answerHeadless(const Ref<Form>& form, bool clicked) {
  // The answer is posted, not given at once, because Show calls this before its modal loop runs. A
  // weak reference keeps the queue from prolonging the form's life.
  std::weak_ptr<Object> weak = form;
  EventLoop::current().post([weak, clicked] {
    const Ref<Form> f = std::dynamic_pointer_cast<Form>(weak.lock());
    // By the time the task runs the form may be gone, unloaded or no longer modal; then there is
    // nothing to answer.
    if (!f || !f->loaded() || std::find(tModalForms.begin(), tModalForms.end(), f.get()) == tModalForms.end()) return;
    // While the test driver waits, or another modal form lies on top, the same question goes back
    // into the queue with its state unchanged.
    if (TestDriver::waiting() || tModalForms.back() != f.get()) return answerHeadless(f, clicked);
    if (!clicked) {
      // The texts of the visible labels, joined by " | ", stand for the question in the line
      // written to stderr.
      std::string shown;
      for (const Ref<Control>& c : f->controls())
        if (auto* l = dynamic_cast<Label*>(c.get()); l != nullptr && c->Visible() && !l->Caption().empty())
          shown += (shown.empty() ? "" : " | ") + l->Caption();
      for (const Ref<Control>& c : f->controls()) {
        auto* b = dynamic_cast<CommandButton*>(c.get());
        if (b == nullptr || !b->Default() || !b->Visible() || !b->Enabled()) continue;
        std::fprintf(stderr, "%s: %s -> %s\n", toUtf8(f->Caption()).c_str(), toUtf8(shown).c_str(),
                     toUtf8(b->Caption()).c_str());
        // The next round is queued before the click, since the click's handlers may run a modal
        // loop of their own. It carries true, so a form still modal after the click is closed
        // instead of clicked again.
        answerHeadless(f, true);
        b->setValue(true);
        return;
      }
      std::fprintf(stderr, "%s: %s -> closed\n", toUtf8(f->Caption()).c_str(), toUtf8(shown).c_str());
    }
    // The same reason as WM_CLOSE gives, so the unload handlers see what they would see if the
    // window were closed by its control menu.
    f->unloadForm(vbFormControlMenu);
  });
}

double formTpp() { return static_cast<double>(twipsPerPixel()); }

// Rounds to the nearest pixel: at 15 twips per pixel, 1000 twips are 66.67 and give 67.
int32_t toPixels(double twips) { return static_cast<int32_t>(std::lround(twips / formTpp())); }

// Screen positions beyond any monitor, where pixel sums would leave 32 bits, are refused.
void checkTwips(double v) {
  // NaN and the infinities fail the first test. At 15 twips per pixel the limit of 1e8 is about
  // 6.7 million pixels, which leaves room for adding positions and sizes.
  if (!std::isfinite(v) || v > 1e8 || v < -1e8) raise(err::InvalidPropertyValue);
}

// Restores a counter when a handler raises.
struct DepthGuard {
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  int& depth;
};

}  // namespace

// ---- construction ------------------------------------------------------------------------------

// The form as its drawing surface's owner: its scale, its window's DC, its colours and font.
struct Form::Surface : DrawSurface, SurfaceHost {
  // DrawSurface is built before the SurfaceHost part exists, so its constructor may keep this
  // reference but must not call through it.
  explicit Surface(Form& f) : DrawSurface(static_cast<SurfaceHost&>(*this)), form(f) {}
  ScaleSpace& scaleSpace() override { return form.scale_; }
  HDC directDC() override { return form.surfaceDC(); }
  void imageChanged() override {
    if (form.hwnd_ != 0) InvalidateRect(form.hwnd_, nullptr, 0);
  }
  const FontDesc* ownerAppearance(int32_t& fore, int32_t& back) override {
    // Qualified calls go straight to Control's getters, past any override in a class derived from
    // it.
    fore = form.Control::ForeColor();
    back = form.Control::BackColor();
    return &form.font();
  }
  Form& form;
};

Form::Form() {
  setTabStop(false);
  scale_.setTwipsPerPixel(formTpp());
}

Form::Form(std::string_view designText) : Form(readFormDescription(designText)) {}

// Only stores the description; window and controls wait until loadForm. The form has no parent
// form or container, and index -1 marks it as no element of a control array.
Form::Form(FormDescription design) : Form() {
  design_ = std::move(design);
  hasDesign_ = true;
  attach(nullptr, nullptr, design_.root.name, -1);
}

// Terminate is raised while the controls are still there, so its handlers can reach them; they are
// released afterwards. The icons belong to the form, not to its window, and are destroyed here.
Form::~Form() {
  if (tActiveForm == this) tActiveForm = nullptr;
  Terminate.raise();
  releaseControls();
  std::erase(tModalForms, this);
  for (int32_t icon : windowIcons_)
    if (icon != 0) gdi::DestroyIcon(icon);
}

void Form::setIcon(const ObjectRef& value) {
  icon_ = value;
  applyIcon();
}

// Makes a small and a large icon from the picture and hands both to the window. Without a picture
// both handles are 0, which takes the window's icons away.
void Form::applyIcon() {
  int32_t made[2] = {0, 0};
  if (auto picture = std::dynamic_pointer_cast<draw::StdPicture>(icon_)) {
    made[0] = draw::iconOfPicture(picture->picture(), GetSystemMetrics(SM_CXSMICON));
    made[1] = draw::iconOfPicture(picture->picture(), GetSystemMetrics(SM_CXICON));
  }
  if (hwnd_ != 0) {
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, made[0]);
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, made[1]);
  }
  // The old icons are destroyed only after the window has been given the new ones, so it does not
  // refer to a destroyed handle in between.
  for (int i = 0; i < 2; ++i) {
    if (windowIcons_[i] != 0) gdi::DestroyIcon(windowIcons_[i]);
    windowIcons_[i] = made[i];
  }
}

const char* Form::windowClassName() const { return "ZrvForm"; }

// Lets const getters load the form on first use, hence the const_cast. A call can therefore run
// Initialize and Load handlers, and can raise what they raise.
void Form::touch() const {
  if (!loaded_) const_cast<Form*>(this)->loadForm();
}

// The flag is set before the handlers, so one that comes back here does not start them again.
// Unloading leaves it set: a form loaded a second time hears Load again but not Initialize.
void Form::initialize() {
  if (initialized_) return;
  initialized_ = true;
  Form_Initialize();
  Initialize.raise();
}

// ---- loading -----------------------------------------------------------------------------------

void Form::loadForm() {
  // The order matters: Initialize, the form's own described properties, the window, the controls,
  // the first-form hook, then Load. When a step raises, what was built is taken down without the
  // unload events, and the error goes on to the caller.
  if (loaded_) return;
  installMessageBoxPresenter();
  loaded_ = true;  // property access while loading must not load again
  activatedAside_ = false;
  loadProblems_.clear();
  // Handlers may drop the last outside reference to the form; this one keeps it alive to the end
  // of the load.
  Ref<Object> keep = weak_from_this().lock();
  try {
    initialize();
    if (hasDesign_) {
      designing_ = true;
      readProperties(design_.root);
      designing_ = false;
    }
    if (name_.empty()) name_ = typeName();
    scale_.setTwipsPerPixel(formTpp());
    // Until the window has its place, WM_SIZE and WM_MOVE must not write into the stored position
    // and size, or the creation size would replace the described one.
    windowPlaced_ = false;
    createWindow();
    applyIcon();
    if (mdiChild_) MDIForm::adoptChild(*this);
    placeWindow(true);
    windowPlaced_ = true;
    updateScale();
    // Remembered only after placeWindow, whose cascade counts the forms loaded before this one.
    // From here on the list keeps the form alive.
    rememberLoaded(selfAs<Form>());
    if (hasDesign_) {
      buildControls(design_.root, this);
      // Tab order: by the described TabIndex, controls without one after them in description order.
      std::stable_sort(tabOrder_.begin(), tabOrder_.end(), [](const Control* a, const Control* b) {
        // The stable sort leaves controls without an index in their described order: indexes 2,
        // none, 0, none become 0, 2, none, none, the last two in their old order.
        const int32_t ka = a->describedTabIndex_ >= 0 ? a->describedTabIndex_ : INT32_MAX;
        const int32_t kb = b->describedTabIndex_ >= 0 ? b->describedTabIndex_ : INT32_MAX;
        return ka < kb;
      });
    }
    if (tFirstFormHook) {
      // Taken out and cleared before the call, so that a form loaded by the hook does not run it
      // again.
      const std::function<void()> hook = std::move(tFirstFormHook);
      tFirstFormHook = nullptr;
      hook();
    }
    Form_Load();
    Load.raise();
    // A Load handler may have unloaded the form, and then there is no child to report to the MDI
    // form.
    if (mdiChild_ && loaded_) MDIForm::childLoaded(*this);
  } catch (...) {
    designing_ = false;
    // A form that its own handler unloaded before the error has been taken down already.
    if (loaded_) {
      releaseControls();
      destroyWindow();
      loaded_ = false;
      forgetForm(this);
    }
    throw;
  }
}

// Goes depth first: a container gets its properties and its window before its children are made,
// and is connected after them.
void Form::buildControls(const FormNode& node, Control* container) {
  for (const FormNode& child : node.children) {
    // A container may claim a described block as part of itself; such a block makes no control.
    if (container != nullptr && container->ownsDescribedBlock(child)) continue;
    Ref<Control> c = createControl(child.className);
    // Placed before its properties are read, so when reading raises, the control is already in
    // controls_ and releaseControls detaches it.
    Control& placed = placeControl(c, container, child.name, static_cast<int16_t>(child.index), true);
    placed.designing_ = true;
    try {
      placed.readProperties(child);
    } catch (...) {
      placed.designing_ = false;
      throw;
    }
    placed.designing_ = false;
    // Taken from the description itself, where numbers are doubles; loadForm sorts by it once the
    // controls are built.
    if (const PropertyValue* t = child.find("TabIndex"))
      if (const auto* d = std::get_if<double>(t)) placed.describedTabIndex_ = static_cast<int32_t>(*d);
    placed.createWindow();
    if (placed.isContainer()) buildControls(child, &placed);
    connectControl(placed);
  }
}

// Takes the control over: controls_ holds the reference, tabOrder_ a bare pointer that must be
// erased with it. Without a container the form itself is the container. The returned reference
// stays valid when the vectors grow, since it refers to the control and not to an entry.
Control& Form::placeControl(Ref<Control> c, Control* container, std::string name, int16_t index, bool design) {
  c->attach(this, container != nullptr ? container : this, std::move(name), index);
  c->fromDesign_ = design;
  // The tab-index setter is not used while reading: the order is settled after all are built.
  controls_.push_back(c);
  tabOrder_.push_back(c.get());
  return *c;
}

// Leaves the form empty but able to load again, since the description in design_ is kept.
void Form::releaseControls() {
  connections_.clear();
  // Children before their containers, so no window is destroyed twice.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) (*it)->detach();
  controls_.clear();
  tabOrder_.clear();
  activeControl_ = nullptr;
}

// Removes a control with everything inside it, level by level, and erases each from the tab order,
// the list and activeControl_, so no bare pointer to it stays there.
void Form::dropControl(Control* c) {
  // The control's own children go with it.
  std::vector<Control*> gone{c};
  // The list grows while it is walked, hence the index instead of an iterator. For a frame holding
  // a picture box that holds a button it becomes frame, box, button, and the removal below runs
  // button, box, frame.
  for (size_t i = 0; i < gone.size(); ++i)
    for (const Ref<Control>& k : controls_)
      if (k->container_ == gone[i]) gone.push_back(k.get());
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    Control* g = *it;
    if (activeControl_ == g) activeControl_ = nullptr;
    std::erase(tabOrder_, g);
    // Erasing the entry in controls_ may drop the last other reference; this one lasts to the end
    // of the round.
    Ref<Control> keep = g->selfAs<Control>();
    g->invalidate();
    g->detach();
    std::erase_if(controls_, [g](const Ref<Control>& r) { return r.get() == g; });
  }
}

// Index -1 stands for a control outside an array, so an array element is found only by its own
// index. The name is compared without regard to case.
Control* Form::findControl(std::string_view name, int16_t index) {
  touch();
  for (const Ref<Control>& c : controls_)
    if (c->index_ == index && equalsNoCase(c->name_, name)) return c.get();
  return nullptr;
}

bool Form::hasArray(std::string_view name) {
  touch();
  return std::any_of(controls_.begin(), controls_.end(),
                     [&](const Ref<Control>& c) { return c->index_ >= 0 && equalsNoCase(c->name_, name); });
}

// Adds an element to an existing control array, modelled on the element with the lowest index:
// with 3, 0 and 5 loaded, element 0 is the model. The new one shares the model's container and
// name and goes to the end of the tab order.
Control& Form::loadElement(std::string_view name, int16_t index) {
  touch();
  if (index < 0) raise(err::InvalidPropertyIndex);
  Control* model = nullptr;
  for (const Ref<Control>& c : controls_) {
    if (c->index_ < 0 || !equalsNoCase(c->name_, name)) continue;
    // The check sits inside the search, so a taken index is refused before anything is created.
    if (c->index_ == index) raise(err::ObjectAlreadyLoaded);
    if (model == nullptr || c->index_ < model->index_) model = c.get();
  }
  if (model == nullptr) raise(err::ElementNotExist, name);
  // A library's control (a user control) is made by its program identifier; the intrinsic and
  // common controls by their class name.
  const std::string& progId = model->classInfo().progId();
  Ref<Control> c =
      createControl(progId.empty() || isControlClass(model->typeName()) ? model->typeName() : progId);
  Control& e = placeControl(c, model->container_, model->name_, index, false);
  // A new element copies the model's properties: every property with a getter and a letter.
  for (const MemberInfo& m : model->classInfo().members()) {
    // Properties with parameters cannot be read without arguments. Name and Index were set by
    // placeControl, and the tab position is the one it gave.
    if (!m.get || !m.let || !m.get.params.empty() || equalsNoCase(m.name, "Visible") ||
        equalsNoCase(m.name, "TabIndex") || equalsNoCase(m.name, "Index") ||
        equalsNoCase(m.name, "Name"))
      continue;
    e.designing_ = true;
    try {
      // Each property is copied on its own, so one that raises an Error leaves the others
      // unaffected.
      Variant v = dispatch::get(model->self(), m.name);
      dispatch::let(e.self(), m.name, v);
    } catch (const Error&) {
      // a property the model does not answer (a write-only one behind a getter that refuses) or
      // the copy refuses (such as one that depends on others)
    }
    e.designing_ = false;
  }
  // The scale size was copied after the scale mode, and letting a scale size switches to a user
  // scale: a model in a standard unit gives its element that unit again.
  if (model->classInfo().member("ScaleMode") != nullptr) {
    const Variant mode = dispatch::get(model->self(), "ScaleMode");
    // Mode 0 is the user scale itself, which the copied values have set up already, so it needs no
    // second step.
    if (mode.toLong() != 0) dispatch::let(e.self(), "ScaleMode", mode);
  }
  // Object-valued properties (Font, Picture, MouseIcon, DragIcon, a user control's own ones) are
  // copied as new objects with the same settings, so the element and its model change apart;
  // other objects (an image list, a selected entry) belong to the model and are left alone.
  for (const MemberInfo& m : model->classInfo().members()) {
    // Members with a Set but no Let; those with a Let went through the loop above.
    if (!m.get || !m.set || m.let || !m.get.params.empty()) continue;
    ObjectRef copy;
    try {
      const Variant v = dispatch::get(model->self(), m.name);
      if (!v.isObject()) continue;
      const ObjectRef value = v.toObject();
      if (auto* font = dynamic_cast<draw::StdFont*>(value.get()))
        copy = font->Clone();
      else if (auto* picture = dynamic_cast<draw::StdPicture*>(value.get()))
        copy = make<draw::StdPicture>(picture->picture());
      if (!copy) continue;
      e.designing_ = true;
      dispatch::set(e.self(), m.name, copy);
    } catch (const Error&) {
      // as above: a value the copy refuses is left at its default
    }
    e.designing_ = false;
  }
  e.setFont(model->font_);
  // The element stays hidden until code shows it, which is why Visible was left out of the copy.
  e.visible_ = false;
  e.loadedFrom(*model);
  e.createWindow();
  connectControl(e);
  return e;
}

// Takes away only elements that loadElement made; those from the description raise, so they last
// as long as the form is loaded.
void Form::unloadElement(std::string_view name, int16_t index) {
  touch();
  Control* c = findControl(name, index);
  if (c == nullptr) raise(err::ElementNotExist, name);
  if (c->fromDesign_) raise(err::CannotUnloadDesignControl);
  dropControl(c);
}

// Makes a control by its program identifier while the form is loaded. The name must be free among
// all controls of the form, array elements included, because the check ignores the index.
Control& Form::addControl(std::string_view progId, std::string_view name, Control* container) {
  touch();
  if (name.empty()) raise(err::InvalidCall);
  for (const Ref<Control>& c : controls_)
    if (equalsNoCase(c->name_, name)) raise(err::ControlNameInUse, name);
  // The container must be a container control of this same form, or the form itself; null is
  // allowed too and means the form.
  if (container != nullptr && (container->form_ != this || !container->isContainer()) && container != this)
    raise(err::InvalidPropertyValue);
  Ref<Control> c = createControl(progId);
  Control& placed = placeControl(c, container, std::string(name), -1, false);
  // Controls added by code start hidden, as the platform's do.
  placed.visible_ = false;
  // There is no description to read here, so the control gets its initial properties this way
  // before its window is made.
  placed.initProperties();
  placed.createWindow();
  connectControl(placed);
  return placed;
}

// Looks for index -1, so an element of a control array is not found here; unloadElement is the way
// for those.
void Form::removeControl(std::string_view name) {
  touch();
  Control* c = findControl(name, -1);
  if (c == nullptr) raise(err::InvalidCall, name);
  if (c->fromDesign_) raise(err::CannotUnloadDesignControl);
  dropControl(c);
}

// ---- showing, hiding, unloading ----------------------------------------------------------------

void Form::placeWindow(bool initial) {
  // Moves the window to the stored twips. On the first placement the start-up position may replace
  // the left and top, and the result is written back so that Left and Top report it.
  if (hwnd_ == 0) return;
  if (mdiChild_) return MDIForm::placeChild(*this, initial);
  int32_t x = toPixels(formLeftTw_), y = toPixels(formTopTw_);
  const int32_t w = toPixels(formWidthTw_), h = toPixels(formHeightTw_);
  if (initial && startUpPosition_ != vbStartUpManual) {
    RECT work{};
    std::vector<MonitorLayout> mons = monitorLayout();
    // The first monitor's work area is the frame to place in; without monitors it stays an empty
    // rectangle at 0, 0.
    if (!mons.empty()) work = mons.front().work;
    // The owner of a form being loaded is the form that is active then.
    HWND active = GetActiveWindow();
    // With no other window active, a form to be centred on its owner is centred on the work area
    // instead.
    if (startUpPosition_ == vbStartUpOwner && active != 0 && active != hwnd_) GetWindowRect(active, &work);
    if (startUpPosition_ == vbStartUpScreen || startUpPosition_ == vbStartUpOwner) {
      // Centred in the rectangle: in a work area from 0 to 1920, a form 400 pixels wide starts at
      // 760.
      x = work.left + (work.right - work.left - w) / 2;
      y = work.top + (work.bottom - work.top - h) / 2;
    } else {
      // Cascade by the number of loaded forms, as a window manager places new windows.
      const int32_t step = 22 * static_cast<int32_t>(tLoadedForms.size() % 8);
      x = work.left + 22 + step;
      y = work.top + 22 + step;
    }
    formLeftTw_ = x * formTpp();
    formTopTw_ = y * formTpp();
  }
  MoveWindow(hwnd_, x, y, w, h, 1);
}

// Gives the scale the client area in pixels, without frame and title bar, then lets the drawing
// surface follow.
void Form::updateScale() {
  if (hwnd_ == 0) return;
  RECT c{};
  GetClientRect(hwnd_, &c);
  scale_.setPixelSize(c.right - c.left, c.bottom - c.top);
  // A minimised form keeps its picture for when it is restored.
  if (surface_ && IsIconic(hwnd_) == 0) surface_->ownerResized();
}

// Refusals that can be judged without a window come before touch(), so a wrong call does not load
// the form. A modal call returns only when the form is hidden or unloaded; a modeless one returns
// at once.
void Form::Show(const Variant& Modal, const Variant& OwnerForm) {
  Form* owner = nullptr;
  if (!OwnerForm.isMissing() && !OwnerForm.isEmpty()) {
    owner = dynamic_cast<Form*>(OwnerForm.toObject().get());
    if (owner == nullptr || owner == this) raise(err::InvalidCall);
  }
  const bool modal = !Modal.isMissing() && !Modal.isEmpty() && Modal.toLong() != 0;
  // Read before touch(), since loading may change the active window; Restore goes back to this
  // one.
  const HWND previouslyActive = GetActiveWindow();
  // While a modal form runs, a modeless Show is refused, except for a form that is itself among
  // the modal ones.
  if (!modal && !tModalForms.empty() && std::find(tModalForms.begin(), tModalForms.end(), this) == tModalForms.end())
    raise(err::ModelessWhileModal);
  if (modal && (mdiChild_ || dynamic_cast<MDIForm*>(this) != nullptr)) raise(err::MdiModal);
  touch();
  if (!loaded_) return;  // unloaded by its own Load handler
  if (modal && IsWindowVisible(hwnd_) != 0) raise(err::AlreadyShown);
  if (owner != nullptr) {
    owner->touch();
    owner_ = owner->selfAs<Form>();
  }
  formVisible_ = true;
  if (IsWindowVisible(hwnd_) == 0) {
    // A form about to appear learns its size first (then Activate follows).
    Form_Resize();
    Resize.raise();
    // A Resize handler may have unloaded the form, and then there is no window to show.
    if (!loaded_) return;
  }
  if (windowState_ == vbMinimized)
    ShowWindow(hwnd_, SW_SHOWMINIMIZED);
  else if (windowState_ == vbMaximized)
    ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  else
    ShowWindow(hwnd_, SW_SHOW);
  if (mdiChild_)
    MDIForm::showChild(*this);
  else
    SetActiveWindow(hwnd_);
  if (!modal) return;

  // Every other form of the thread waits until this one is hidden or unloaded (or only the one
  // window it is modal to).
  std::vector<HWND> disabled;
  // Only windows that were enabled are disabled and noted, so one that code had disabled stays so
  // when the modal form ends.
  if (modalTo_ != 0) {
    if (IsWindow(modalTo_) != 0 && IsWindowEnabled(modalTo_) != 0) {
      EnableWindow(modalTo_, 0);
      disabled.push_back(modalTo_);
    }
  } else {
    for (const Ref<Form>& f : tLoadedForms)
      if (f.get() != this && f->hwnd_ != 0 && IsWindowEnabled(f->hwnd_) != 0) {
        EnableWindow(f->hwnd_, 0);
        disabled.push_back(f->hwnd_);
      }
  }
  // Declared before the loop and Restore, so it is destroyed after them: a form unloaded during
  // the loop still exists while Restore uses it.
  Ref<Object> keep = self();
  if (headlessAnswers() && user::backend().name() == "headless") answerHeadless(selfAs<Form>(), false);
  ModalLoop loop;
  modal_ = &loop;
  tModalForms.push_back(this);
  // The work is in a destructor so that it is also done when an error leaves the loop; otherwise
  // the other windows would stay disabled.
  struct Restore {
    Form* form;
    std::vector<HWND>& windows;
    HWND previous;
    ~Restore() {
      form->modal_ = nullptr;
      // Taken off the stack first, so the last entry below is the next outer modal form. The
      // windows are enabled before one of them is made active.
      std::erase(tModalForms, form);
      for (HWND h : windows)
        if (IsWindow(h) != 0) EnableWindow(h, 1);
      // Back to the form that was active before (an outer modal form, else the window active when
      // this one was shown), as the platform activates the owner; its focused control has the
      // focus again.
      const HWND back = !tModalForms.empty() ? tModalForms.back()->hwnd_ : previous;
      if (back != 0 && back != form->hwnd_ && IsWindow(back) != 0 && IsWindowVisible(back) != 0) SetActiveWindow(back);
    }
  } restore{this, disabled, previouslyActive};
  // Runs until Hide, finishUnload or discard calls end() on it through modal_.
  loop.run();
}

// The form stays loaded with its controls, so the code after a modal Show can still read what was
// entered. Hiding a form that is not loaded loads it first.
void Form::Hide() {
  touch();
  formVisible_ = false;
  if (hwnd_ != 0) ShowWindow(hwnd_, SW_HIDE);
  if (modal_ != nullptr) modal_->end();
}

// Asks in turn the owned forms, this form's QueryUnload, the children and Unload, and returns
// whether the form is unloaded now; one not loaded counts as such. A refusal stops there, but
// owned forms already unloaded stay unloaded.
bool Form::unloadForm(int16_t mode) {
  if (!loaded_) return true;
  // The depth is above 0 while this form's own QueryUnload or Unload handlers run; unloading it
  // from inside them would start the same questions again.
  if (unloadingDepth_ > 0) raise(err::CannotUnloadHere);
  // Keeps the form through its handlers. The loop that follows walks a copy of the list, because
  // an unloading form takes its entry out.
  Ref<Object> keep = weak_from_this().lock();
  // The forms this one owns go first, told why; one that stays keeps its owner too.
  for (const Ref<Form>& owned : std::vector<Ref<Form>>(tLoadedForms))
    if (owned->owner_.get().get() == this && owned->loaded_ && !owned->unloadForm(vbFormOwner)) return false;
  if (!queryUnload(mode)) return false;
  if (!unloadChildrenFirst()) return false;
  return finishUnload();
}

// The event is raised only when the form's own handler has not refused already. A cancel value
// other than 0 keeps the form.
bool Form::queryUnload(int16_t mode) {
  int16_t cancel = 0;
  DepthGuard g(unloadingDepth_);
  Form_QueryUnload(cancel, mode);
  if (cancel == 0) QueryUnload.raise(cancel, mode);
  return cancel == 0;
}

// Raises Unload, the last chance to refuse, then takes the form down. Nothing after the handlers
// can stop it.
bool Form::finishUnload() {
  Ref<Object> keep = weak_from_this().lock();
  int16_t cancel = 0;
  {
    // The guard ends with this block, so the count is back before the form is taken down.
    DepthGuard g(unloadingDepth_);
    Form_Unload(cancel);
    if (cancel == 0) Unload.raise(cancel);
  }
  if (cancel != 0) return false;
  if (!loaded_) return true;  // a handler unloaded it meanwhile
  // A form that unloads hears no Deactivate; the one active after it hears Activate.
  if (tActiveForm == this) tActiveForm = nullptr;
  formVisible_ = false;
  if (hwnd_ != 0) ShowWindow(hwnd_, SW_HIDE);
  if (modal_ != nullptr) modal_->end();
  // Controls go before the form's window, and the DC is given back while hwnd_ is still set, as
  // releaseSurfaceDC needs it.
  releaseControls();
  releaseSurfaceDC();
  destroyWindow();
  surface_.reset();  // the persistent image goes with the window
  loaded_ = false;
  owner_.reset();
  // The list's reference may be the last one besides keep, so this comes at the very end.
  forgetForm(this);
  return true;
}

// ---- messages ----------------------------------------------------------------------------------

LRESULT Form::classMessage(UINT msg, WPARAM w, LPARAM l) {
  // Menu messages and, for an MDI child, the child's own handling come first; what the switch does
  // not return from goes on to Control.
  if ((msg == WM_COMMAND || msg == WM_INITMENUPOPUP) && handleMenuMessage(*this, msg, w, l)) return 0;
  if (LRESULT r = 0; mdiChild_ && MDIForm::childMessage(*this, msg, w, l, r)) return r;
  switch (msg) {
    case WM_CLOSE:
      unloadForm(vbFormControlMenu);
      return 0;
    case WM_QUERYENDSESSION:
      // A 0 refuses the end of the session, so a form whose handlers cancel can hold it up.
      return unloadForm(vbAppWindows) ? 1 : 0;
    case WM_SIZE:
      // A minimised window's size is not the form's size and is not stored, so Width and Height
      // keep the earlier one.
      if (hwnd_ != 0 && windowPlaced_ && IsIconic(hwnd_) == 0) {
        RECT r{};
        // This is the outer rectangle, so Width and Height include frame and title bar, whereas
        // the scale uses the client area.
        GetWindowRect(hwnd_, &r);
        formWidthTw_ = (r.right - r.left) * formTpp();
        formHeightTw_ = (r.bottom - r.top) * formTpp();
      }
      updateScale();
      dockAlignedChildren();
      if (loaded_) {
        // Collected with references first, since a control reacting to its new space may change
        // controls_.
        std::vector<Ref<Control>> inside;
        for (const Ref<Control>& c : controls_)
          if (c->container_ == this) inside.push_back(c);
        for (const Ref<Control>& c : inside) c->containerResized();
      }
      // A hidden form hears no Resize here; Show raises it itself before the window appears.
      if (loaded_ && IsWindowVisible(hwnd_) != 0) {
        Form_Resize();
        Resize.raise();
      }
      break;
    case WM_MOVE:
      if (hwnd_ != 0 && windowPlaced_) {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        formLeftTw_ = r.left * formTpp();
        formTopTw_ = r.top * formTpp();
      }
      break;
    case WM_ACTIVATE:
      // Losing activation is not reported here: Deactivate is raised by becameActive when another
      // form takes over.
      if (LOWORD(w) != WA_INACTIVE) becameActive();
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd_, &ps);
      RECT client{};
      GetClientRect(hwnd_, &client);
      paint(dc, client);
      EndPaint(hwnd_, &ps);
      // Raised after EndPaint, when the painting DC is no longer valid; the drawing surface has
      // the form's own DC.
      Form_Paint();
      Paint.raise();
      return 0;
    }
    case WM_ERASEBKGND:
      // Says the background is done, since paint fills it; a separate erase would flicker.
      return 1;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

// Painted from back to front: back colour, picture, drawing, then the children without windows on
// top.
void Form::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  // The picture lies at the top left under the drawing (a persistent image holds it already).
  if (picture_ && !(surface_ && surface_->autoRedraw())) formPictureImage(picture_).render(dc, 0, 0);
  paintSurface(dc, client);
  paintWindowlessChildren(dc);
}

// Made on first use, so a form that is not drawn on has no surface and paintSurface does nothing.
DrawSurface& Form::drawSurface() {
  touch();
  if (!surface_) {
    surface_ = std::make_unique<Surface>(*this);
    surface_->setBackgroundPicture(formPictureImage(picture_));
  }
  return *surface_;
}

void Form::paintSurface(HDC dc, const RECT& /*area*/) {
  if (surface_) surface_->paint(dc);
}

// Fetched once and kept until releaseSurfaceDC, so successive drawing calls share one DC. Without
// a window it returns 0.
HDC Form::surfaceDC() const {
  if (hwnd_ == 0) return 0;
  if (ownDC_ == 0) ownDC_ = GetDC(hwnd_);
  return ownDC_;
}

void Form::releaseSurfaceDC() {
  if (ownDC_ != 0 && hwnd_ != 0) ReleaseDC(hwnd_, ownDC_);
  ownDC_ = 0;
}

void Form::raiseActivate(bool active) {
  if (!loaded_) return;
  if (active) {
    Form_Activate();
    Activate.raise();
  } else {
    Form_Deactivate();
    Deactivate.raise();
  }
}

void Form::setDesignMode(bool value) {
  if (designMode_ == value) return;
  designMode_ = value;
  // A copy with references, so a control reacting to the change may alter controls_ during the
  // walk.
  std::vector<Ref<Control>> all = controls_;
  for (const Ref<Control>& c : all) c->containerAmbientChanged("UserMode");
}

// Turns window activations into events for changes of form: coming back to the form that was
// active last raises nothing.
void Form::becameActive() {
  if (!loaded_) return;
  if (!changesActiveForm()) {
    // A box of our own hears its own Activate once a showing, and leaves the forms' alone.
    if (!activatedAside_) {
      activatedAside_ = true;
      raiseActivate(true);
    }
    return;
  }
  if (tActiveForm == this) return;
  Form* old = tActiveForm;
  // Changed before the handlers run, so that an activation they cause is compared with this form
  // and not the old one.
  tActiveForm = this;
  Ref<Object> keep = self();
  if (old != nullptr && old->loaded_) {
    Ref<Object> keepOld = old->self();
    old->raiseActivate(false);
  }
  // A Deactivate handler may have made another form active, and then this one does not get its
  // Activate.
  if (tActiveForm == this) raiseActivate(true);
}

void Form::noteFocus(Control* c) {
  activeControl_ = c;
  if (mdiChild_) MDIForm::childFocused(*this);
}

// By Tab the control must also be a tab stop; otherwise being able to take the focus, having a
// window, and being shown and enabled is enough.
bool Form::focusable(const Control* c, bool byTab) {
  return c->canFocus() && (!byTab || (c->tabStop_ && c->tabStopNow())) && c->hwnd_ != 0 && c->shownOnScreen() && c->enabledOnForm();
}

// Gives the focus back to the control that had it last, even one that is no tab stop, else to the
// first in tab order that can take it. False means the form has none.
bool Form::passFocusOn() {
  if (activeControl_ != nullptr && focusable(activeControl_, false)) {
    user::SetFocus(activeControl_->hwnd_);
    return true;
  }
  for (Control* c : tabOrder_)
    if (focusable(c, true)) {
      user::SetFocus(c->hwnd_);
      return true;
    }
  return false;
}

// The reference keeps the control alive when its click handler removes it from the form.
void Form::clickControl(Control* c) {
  Ref<Object> keep = c->self();
  c->handleMessage(BM_CLICK, 0, 0);
}

// Returns true when the key is used up here. Menu shortcuts go first, then Tab, Enter and Esc,
// then the access keys with Alt.
bool Form::preTranslateKey(UINT msg, WPARAM w, Control* from) {
  if (handleMenuShortcut(*this, msg, w)) return true;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (msg == WM_KEYDOWN && !alt) {
    // A control that asks for every key (a combo box with its list open) keeps Tab, Enter and Esc.
    if (from != nullptr && from->window() != 0 &&
        (SendMessageA(from->window(), WM_GETDLGCODE, w, 0) & DLGC_WANTALLKEYS) != 0)
      return false;
    switch (w) {
      case VK_TAB:
        if (ctrl) return false;
        swallowChar_ = '\t';
        focusNext((GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return true;
      case VK_RETURN: {
        // A focused control that takes Enter itself wins over the form's default button.
        if (from != nullptr && from->takesEnter()) {
          swallowChar_ = '\r';
          clickControl(from);
          return true;
        }
        for (Control* c : tabOrder_)
          if ((c->buttonRole() & Control::kDefaultButton) != 0 && c->shownOnScreen() && c->enabledOnForm()) {
            swallowChar_ = '\r';
            // The control is offered the key first and clicked only when it declines; Esc below
            // works the same way.
            if (!c->accessKeyPress(13)) clickControl(c);
            return true;
          }
        return false;
      }
      case VK_ESCAPE:
        for (Control* c : tabOrder_)
          if ((c->buttonRole() & Control::kCancelButton) != 0 && c->shownOnScreen() && c->enabledOnForm()) {
            swallowChar_ = 0x1B;
            if (!c->accessKeyPress(27)) clickControl(c);
            return true;
          }
        return false;
      default:
        return false;
    }
  }
  if (msg == WM_SYSKEYDOWN && alt && !ctrl) {
    // Letter and digit key codes equal the upper-case characters, so they can be compared with 'A'
    // to 'Z' and '0' to '9' directly.
    const int key = static_cast<int>(w & 0xFF);
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
    // The controls' access keys in tab order, starting after the focused one, so that two
    // controls with the same key take turns.
    const size_t n = tabOrder_.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
      if (tabOrder_[i] == from) start = i + 1;
    // With five controls and the focus on number 2, start is 3 and the order is 3, 4, 0, 1, 2, the
    // focused one last. When from is not in the list, the search starts at 0.
    for (size_t k = 0; k < n; ++k) {
      Control* c = tabOrder_[(start + k) % n];
      if (!c->answersAccessKey(key)) continue;
      if (!c->shownOnScreen() || !c->enabledOnForm()) continue;
      swallowChar_ = key;
      if (c->accessKeyPress(static_cast<int16_t>(key))) {
        // the control took its key itself
      } else if (!c->canFocus()) {
        focusNext(false, c);  // a label hands the focus on
      } else {
        user::SetFocus(c->hwnd_);
        if (c->clicksOnAccessKey()) clickControl(c);
      }
      // Ends with the first match. The handlers may have changed tabOrder_, so the loop must not
      // go on.
      return true;
    }
  }
  return false;
}

// Moves the focus to the next tab stop after from, or after the active control when none is given;
// with no candidate the focus stays where it is.
void Form::focusNext(bool backwards, Control* from) {
  touch();
  if (tabOrder_.empty()) return;
  if (from == nullptr) from = activeControl_;
  const auto n = static_cast<std::ptrdiff_t>(tabOrder_.size());
  std::ptrdiff_t at = -1;
  for (std::ptrdiff_t i = 0; i < n; ++i)
    if (tabOrder_[static_cast<size_t>(i)] == from) at = i;
  for (std::ptrdiff_t k = 1; k <= n; ++k) {
    // The added n keeps the remainder positive: going back from 0 among four gives -1, then 3.
    // Without a starting control the walk begins at the first entry, or at the last when going
    // backwards. The starting control itself comes up last.
    std::ptrdiff_t i = at < 0 ? (backwards ? n - k : k - 1) : ((at + (backwards ? -k : k)) % n + n) % n;
    Control* c = tabOrder_[static_cast<size_t>(i)];
    if (focusable(c, true)) {
      user::SetFocus(c->hwnd_);
      return;
    }
  }
}

// ---- properties --------------------------------------------------------------------------------

std::string Form::Caption() const {
  touch();
  return caption_;
}

void Form::setCaption(const std::string& value) {
  touch();
  // Without a control box the title bar exists only while there is a caption, so going between
  // empty and not empty changes the window style.
  const bool titleBarChanges = !controlBox_ && caption_.empty() != value.empty();
  caption_ = value;
  if (hwnd_ != 0) SetWindowTextA(hwnd_, value.c_str());
  if (titleBarChanges) restyle();
}

int32_t Form::hWnd() const {
  touch();
  return hwnd_;
}

int32_t Form::hDC() const {
  touch();
  return const_cast<Form*>(this)->drawSurface().hDC();
}

// Answers from the stored twips, which WM_MOVE keeps in step with the window; the size below
// follows WM_SIZE.
float Form::Left() const {
  touch();
  return static_cast<float>(formLeftTw_);
}
float Form::Top() const {
  touch();
  return static_cast<float>(formTopTw_);
}
float Form::Width() const {
  touch();
  return static_cast<float>(formWidthTw_);
}
float Form::Height() const {
  touch();
  return static_cast<float>(formHeightTw_);
}
void Form::setLeft(float value) {
  touch();
  checkTwips(value);
  formLeftTw_ = value;
  // Not an initial placement, so the start-up position is not applied again. While the description
  // is being read there is no window yet, and only the field is set.
  placeWindow(false);
}
void Form::setTop(float value) {
  touch();
  checkTwips(value);
  formTopTw_ = value;
  placeWindow(false);
}
void Form::setWidth(float value) {
  touch();
  checkTwips(value);
  if (value < 0) raise(err::InvalidPropertyValue);
  formWidthTw_ = value;
  placeWindow(false);
}
void Form::setHeight(float value) {
  touch();
  checkTwips(value);
  if (value < 0) raise(err::InvalidPropertyValue);
  formHeightTw_ = value;
  placeWindow(false);
}

// Asks the window rather than formVisible_, so it tells what is on the screen now.
bool Form::Visible() const {
  touch();
  return hwnd_ != 0 && IsWindowVisible(hwnd_) != 0;
}

void Form::setVisible(bool value) {
  touch();
  if (designing_) return;  // a described Visible has no meaning before Show
  if (value)
    show(false);
  else
    Hide();
}

bool Form::Enabled() const {
  touch();
  return enabled_;
}

void Form::setEnabled(bool value) {
  touch();
  enabled_ = value;
  if (hwnd_ != 0) EnableWindow(hwnd_, value ? 1 : 0);
}

void Form::setBackColor(int32_t value) {
  Control::setBackColor(value);
  // A new back colour clears what was drawn.
  if (surface_) surface_->cls();
  if (hwnd_ != 0) InvalidateRect(hwnd_, nullptr, 1);
}

ObjectRef Form::Container() const { raise(err::NoMember, "Container"); }
void Form::setContainer(const ObjectRef&) { raise(err::NoMember, "Container"); }

void Form::ZOrder(const Variant& Position) {
  touch();
  // Only 1 sends the form to the back; another value or none brings it to the front, in both cases
  // without activating it.
  const bool back = !Position.isMissing() && !Position.isEmpty() && Position.toLong() == 1;
  SetWindowPos(hwnd_, back ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Form::SetFocus() {
  touch();
  if (IsWindowVisible(hwnd_) == 0 || IsWindowEnabled(hwnd_) == 0) raise(err::InvalidCall);
  SetActiveWindow(hwnd_);
  // Qualified because inside the class the plain name would find this method.
  user::SetFocus(hwnd_);
}

void Form::Refresh() {
  touch();
  InvalidateRect(hwnd_, nullptr, 1);
  // InvalidateRect only marks the area; this has it painted at once, so Paint handlers run before
  // Refresh returns.
  UpdateWindow(hwnd_);
}

int16_t Form::ScaleMode() const {
  touch();
  return scale_.mode();
}
void Form::setScaleMode(int16_t value) {
  touch();
  scale_.setMode(value);
}
float Form::ScaleLeft() const {
  touch();
  return static_cast<float>(scale_.left());
}
void Form::setScaleLeft(float value) {
  touch();
  scale_.setLeft(value);
}
float Form::ScaleTop() const {
  touch();
  return static_cast<float>(scale_.top());
}
void Form::setScaleTop(float value) {
  touch();
  scale_.setTop(value);
}
float Form::ScaleWidth() const {
  touch();
  return static_cast<float>(scale_.width());
}
void Form::setScaleWidth(float value) {
  touch();
  scale_.setWidth(value);
}
float Form::ScaleHeight() const {
  touch();
  return static_cast<float>(scale_.height());
}
void Form::setScaleHeight(float value) {
  touch();
  scale_.setHeight(value);
}

namespace {
// A value in twips from one of ScaleX's modes; HiMetric (8) is handled here, the rest by the space.
double scaleConvert(const ScaleSpace& s, double v, const Variant& fromV, const Variant& toV, bool vertical) {
  // A missing source mode means HiMetric, a missing target the form's current mode.
  const int from = fromV.isMissing() || fromV.isEmpty() ? vbHimetric : fromV.toLong();
  const int to = toV.isMissing() || toV.isEmpty() ? s.mode() : toV.toLong();
  // An inch has 1440 twips and 2540 HiMetric units.
  constexpr double kTwipsPerHimetric = 1440.0 / 2540.0;
  auto viaTwips = [&](int mode, double value, bool into) {
    // into: value in mode -> twips; else twips -> mode
    if (mode == vbHimetric) return into ? value * kTwipsPerHimetric : value / kTwipsPerHimetric;
    // The size of one unit is asked for per axis, since a user scale can differ across and down.
    const double t = vertical ? s.convertY(1.0, mode, vbTwips) : s.convertX(1.0, mode, vbTwips);
    return into ? value * t : value / t;
  };
  if (from < 0 || from > 8 || to < 0 || to > 8) raise(err::InvalidCall);
  if (from == to) return v;
  // Goes by way of twips: 2540 HiMetric become 1440 twips, and in inches that is 1.
  return viaTwips(to, viaTwips(from, v, true), false);
}
}  // namespace

float Form::ScaleX(float Width, const Variant& FromScale, const Variant& ToScale) {
  touch();
  return static_cast<float>(scaleConvert(scale_, Width, FromScale, ToScale, false));
}
float Form::ScaleY(float Height, const Variant& FromScale, const Variant& ToScale) {
  touch();
  return static_cast<float>(scaleConvert(scale_, Height, FromScale, ToScale, true));
}

// A visible window is asked itself, since the user may have minimised or maximised it; a hidden
// form gives the state its next Show will use.
int16_t Form::WindowState() const {
  touch();
  if (hwnd_ != 0 && IsWindowVisible(hwnd_) != 0)
    return IsIconic(hwnd_) != 0 ? vbMinimized : (IsZoomed(hwnd_) != 0 ? vbMaximized : vbNormal);
  return windowState_;
}

void Form::setWindowState(int16_t value) {
  touch();
  if (value < vbNormal || value > vbMaximized) raise(err::InvalidPropertyValue);
  windowState_ = value;
  if (hwnd_ != 0 && IsWindowVisible(hwnd_) != 0)
    ShowWindow(hwnd_, value == vbMinimized ? SW_MINIMIZE : (value == vbMaximized ? SW_MAXIMIZE : SW_RESTORE));
}

void Form::setStartUpPosition(int16_t value) {
  touch();
  designOnly();
  // Only stored here; placeWindow uses it when the form loads.
  if (value < 0 || value > 3) raise(err::InvalidPropertyValue);
  startUpPosition_ = value;
}

void Form::setBorderStyle(int16_t value) {
  touch();
  designOnly();
  if (value < vbBSNone || value > vbSizableToolWindow) raise(err::InvalidPropertyValue);
  borderStyle_ = value;
  restyle();
}
void Form::setControlBox(bool value) {
  touch();
  designOnly();
  controlBox_ = value;
  restyle();
}
void Form::setMinButton(bool value) {
  touch();
  designOnly();
  minButton_ = value;
  restyle();
}
void Form::setMaxButton(bool value) {
  touch();
  designOnly();
  maxButton_ = value;
  restyle();
}
void Form::setShowInTaskbar(bool value) {
  touch();
  designOnly();
  showInTaskbar_ = value;
  restyle();
}

void Form::setPicture(const ObjectRef& value) {
  touch();
  picture_ = value;
  if (surface_) {
    surface_->setBackgroundPicture(formPictureImage(picture_));
    // As in a picture box: a persistent image starts again from the new picture.
    if (surface_->autoRedraw()) surface_->cls();
  }
  if (hwnd_ != 0) InvalidateRect(hwnd_, nullptr, 1);
}


uint32_t Form::windowStyle() const {
  // Keeps the form's painting out of the areas its child windows cover.
  uint32_t s = WS_CLIPCHILDREN;
  switch (borderStyle_) {
    case vbBSNone: s |= WS_POPUP; break;
    case vbFixedSingle: s |= WS_CAPTION | WS_BORDER; break;
    case vbSizable: s |= WS_CAPTION | WS_THICKFRAME; break;
    case vbFixedDouble: s |= WS_CAPTION | WS_DLGFRAME; break;
    case vbFixedToolWindow: s |= WS_CAPTION; break;
    case vbSizableToolWindow: s |= WS_CAPTION | WS_THICKFRAME; break;
    default: break;
  }
  // A bordered form without caption text and control box has no title bar, only its frame; it is a
  // pop-up window, since an overlapped one always gets a caption.
  if (borderStyle_ != vbBSNone && !controlBox_ && caption_.empty()) {
    // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME together, so clearing it takes the frame
    // too, and the one the border style needs is set again. A sizable form keeps its
    // WS_THICKFRAME.
    s &= ~WS_CAPTION;
    s |= WS_POPUP;
    s |= borderStyle_ == vbFixedDouble ? WS_DLGFRAME : (borderStyle_ == vbFixedSingle ? WS_BORDER : 0);
  }
  if (borderStyle_ != vbBSNone && controlBox_) {
    s |= WS_SYSMENU;
    // Fixed dialogs and tool windows have no minimise and maximise buttons.
    if (borderStyle_ == vbFixedSingle || borderStyle_ == vbSizable) {
      if (minButton_) s |= WS_MINIMIZEBOX;
      if (maxButton_) s |= WS_MAXIMIZEBOX;
    }
  }
  return s;
}

uint32_t Form::windowExStyle() const {
  uint32_t s = WS_EX_CONTROLPARENT;
  if (borderStyle_ == vbFixedDouble) s |= WS_EX_DLGMODALFRAME;
  if (borderStyle_ == vbFixedToolWindow || borderStyle_ == vbSizableToolWindow) s |= WS_EX_TOOLWINDOW;
  if (showInTaskbar_) s |= WS_EX_APPWINDOW;
  // An MDI child lives inside its parent's window and gets no taskbar button, whatever
  // showInTaskbar_ says.
  if (mdiChild_) s = (s & ~WS_EX_APPWINDOW) | WS_EX_MDICHILD;
  return s;
}

void Form::restyle() {
  if (hwnd_ == 0) return;
  // These bits are the window's present state, which windowStyle() does not know; without them a
  // visible or disabled window would lose that mark.
  const uint32_t keep = static_cast<uint32_t>(GetWindowLongA(hwnd_, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED | WS_CHILD);
  SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>(windowStyle() | keep));
  SetWindowLongA(hwnd_, GWL_EXSTYLE, static_cast<LONG>(windowExStyle()));
  // SWP_FRAMECHANGED makes the new styles count for the frame. That can change the client area,
  // hence the update of the scale after it.
  SetWindowPos(hwnd_, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  updateScale();
}

Ref<ControlsCollection> Form::Controls() {
  touch();
  if (!controlsObject_) controlsObject_ = make<ControlsCollection>(this);
  return controlsObject_;
}

ObjectRef Form::ActiveControl() const {
  touch();
  return activeControl_ != nullptr ? activeControl_->weak_from_this().lock() : ObjectRef();
}

// ---- collections and globals -------------------------------------------------------------------

int32_t ControlsCollection::Count() const {
  return form_ != nullptr ? static_cast<int32_t>(form_->controls().size()) : 0;
}

ObjectRef ControlsCollection::Item(const Variant& Index) const {
  if (form_ == nullptr) raise(err::Subscript);
  const auto& all = form_->controls();
  if (!Index.isString()) {
    // A number is the position in the form's list, from 0, and not a control array's index. A name
    // gives the first control placed with it, so for an array one of its elements.
    const int32_t i = Index.toLong();
    if (i < 0 || static_cast<size_t>(i) >= all.size()) raise(err::Subscript);
    return all[static_cast<size_t>(i)];
  }
  const std::string name = Index.toString();
  for (const Ref<Control>& c : all)
    if (equalsNoCase(c->Name(), name)) return c;
  raise(err::Subscript);
}

ObjectRef ControlsCollection::Add(const std::string& ProgID, const std::string& Name, const Variant& Container) {
  if (form_ == nullptr) raise(err::InvalidCall);
  Control* container = nullptr;
  if (!Container.isMissing() && !Container.isEmpty()) {
    container = dynamic_cast<Control*>(Container.toObject().get());
    if (container == nullptr) raise(err::TypeMismatch);
  }
  return form_->addControl(ProgID, Name, container).self();
}

void ControlsCollection::Remove(const Variant& Index) {
  if (form_ == nullptr) raise(err::InvalidCall);
  if (!Index.isString()) {
    ObjectRef c = Item(Index);
    // A position is turned into a name, which removeControl looks up outside arrays; a position
    // that holds an array element therefore raises. The cast holds because Item returns entries of
    // controls() only.
    form_->removeControl(static_cast<Control*>(c.get())->Name());
  } else {
    form_->removeControl(Index.toString());
  }
}

int32_t FormsCollection::Count() const { return static_cast<int32_t>(tLoadedForms.size()); }

ObjectRef FormsCollection::Item(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= tLoadedForms.size()) raise(err::Subscript);
  return tLoadedForms[static_cast<size_t>(Index)];
}

namespace {
// Finds the loaded form whose window is active; null when none is, or when the active window
// belongs to something other than a loaded form.
Form* activeForm() {
  HWND a = GetActiveWindow();
  for (const Ref<Form>& f : tLoadedForms)
    if (f->window() == a && a != 0) return f.get();
  return nullptr;
}
}  // namespace

ObjectRef Screen::ActiveForm() const {
  Form* f = activeForm();
  // With an MDI form active, its active child is the active form.
  if (auto* mdi = dynamic_cast<MDIForm*>(f); mdi != nullptr && mdi->activeChild() != nullptr) f = mdi->activeChild();
  return f != nullptr ? f->self() : ObjectRef();
}

ObjectRef Screen::ActiveControl() const {
  Form* f = activeForm();
  if (auto* mdi = dynamic_cast<MDIForm*>(f); mdi != nullptr && mdi->activeChild() != nullptr) f = mdi->activeChild();
  return f != nullptr ? f->ActiveControl() : ObjectRef();
}

int16_t Screen::MousePointer() const { return tScreenPointer; }
void Screen::setMousePointer(int16_t value) {
  if (value < 0 || (value > 15 && value != 99)) raise(err::InvalidPropertyValue);
  tScreenPointer = value;
  // It shows at once, wherever the pointer is; back to 0, the arrow until the pointer moves.
  const HCURSOR cursor = cursorForMousePointer(value);
  SetCursor(cursor != 0 ? cursor : LoadCursorA(0, IDC_ARROW));
}
float Screen::TwipsPerPixelX() const { return static_cast<float>(twipsPerPixel()); }
float Screen::TwipsPerPixelY() const { return static_cast<float>(twipsPerPixel()); }
// Pixels turned into twips: 1920 pixels at 15 twips each are 28800.
float Screen::Width() const { return static_cast<float>(GetSystemMetrics(SM_CXSCREEN) * twipsPerPixel()); }
float Screen::Height() const { return static_cast<float>(GetSystemMetrics(SM_CYSCREEN) * twipsPerPixel()); }

// The pointers hold no reference, so they are good only while the forms stay loaded.
std::vector<Form*> loadedForms() {
  std::vector<Form*> out;
  for (const Ref<Form>& f : tLoadedForms) out.push_back(f.get());
  return out;
}

Ref<FormsCollection> formsObject() {
  // One object per thread, made on first request, so repeated calls return the same one; the
  // screen object works likewise.
  thread_local ThreadObject<Ref<FormsCollection>> forms;
  if (!*forms) *forms = make<FormsCollection>();
  return *forms;
}

Ref<Screen> screenObject() {
  thread_local ThreadObject<Ref<Screen>> screen;
  if (!*screen) *screen = make<Screen>();
  return *screen;
}

void setFirstFormHook(std::function<void()> hook) { tFirstFormHook = std::move(hook); }

Form* modalForm() { return tModalForms.empty() ? nullptr : tModalForms.back(); }

// Takes a form down without asking its handlers, so it cannot be refused. It leaves tLoadedForms
// alone; its caller has emptied that already.
void Form::discard() {
  if (tActiveForm == this) tActiveForm = nullptr;
  if (modal_ != nullptr) modal_->end();
  releaseControls();
  releaseSurfaceDC();
  destroyWindow();
  loaded_ = false;
}

void resetFormsForTests() {
  // Moved into a local list first, so code that runs while the forms go finds no loaded forms;
  // clear() then gives the moved-from list a definite state.
  std::vector<Ref<Form>> forms = std::move(tLoadedForms);
  tLoadedForms.clear();
  for (const Ref<Form>& f : forms) f->discard();
  // The forms are released before the tool tips and the window layer are reset, since their
  // destructors may still use them.
  forms.clear();
  ToolTips::current().reset();
  user::resetForTests();
}

}  // namespace zrv::forms
