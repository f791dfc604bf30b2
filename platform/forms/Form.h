// Forms: top-level windows with controls, built from a form description, with the platform's
// life cycle.
//
// Life cycle. A form object is made by its code with make<frmMain>() (never on the stack: a loaded
// form hands out references to itself); it is "unloaded" until something needs its window: reading
// or setting a form property or touching a control (C++ public variables of a form class of course
// do not count), Show, or loadForm(). Loading creates the
// window hidden, builds the controls of the description, then raises Initialize (the first time
// only) and Load. Show makes it visible (modeless), or with vbModal runs a nested ModalLoop until
// the form is hidden or unloaded, the other forms disabled meanwhile; showing a form modelessly
// while a modal form is up raises 401, showing a visible form modally 400. unloadForm (also
// Unload from the form's own handlers) raises QueryUnload(Cancel, UnloadMode) and
// Unload(Cancel), either of which can keep the form; then the window and the controls go and the
// form leaves the Forms collection. The object lives on with its C++ members; a new Show loads it
// again and raises Load again. Terminate is raised to holders when the object goes; a C++ form
// class puts its end-of-life work in its destructor.
//
// Form code. A C++ form class derives from Form, passes its description text to the constructor
// and overrides the Form_* hooks it needs (called before the holders of the matching events).
// Its controls' events are handled in connectControl, called for every control as it is created
// (from the description, Controls.Add or the Load of an array element), before the control
// raises anything; handle() keeps the connection for as long as the control is loaded:
//
//   class frmMain : public Form {
//     ZRV_OBJECT(frmMain)
//    public:
//     frmMain() : Form(kDesign) {}
//     TextBox& txtName() { return control<TextBox>("txtName"); }
//     void Form_Load() override { txtName().setText("start"); }
//     void connectControl(Control& c) override {
//       if (c.Name() == "cmdOK") handle(c.Click, [this] { hide(); });
//       if (c.Name() == "optKind") handle(c.Click, [this, i = c.Index()] { kind_ = i; });
//     }
//   };
//   ZRV_CLASS(frmMain, "MyProgram", ClassKind::NotCreatable, "") { declareFormMembers(c); }
//
// Late-bound holders connect to the events by name (dispatch::connect) on the form or a control.
//
// Drawing surface. Painting of the client area goes: background colour, paintSurface() (the hook
// where a drawing surface puts its persistent image: AutoRedraw, Line, Circle, Print ...), the
// windowless controls back to front, then Form_Paint and the Paint event. hDC() answers the
// surface's DC: the persistent image's with AutoRedraw, else surfaceDC(), the window's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/forms/Control.h"
#include "platform/forms/DrawSurface.h"

namespace zrv::forms {

enum FormShowConstants : int16_t { vbModeless = 0, vbModal = 1 };
// Why a form is being closed (QueryUnload's UnloadMode).
enum QueryUnloadConstants : int16_t {
  vbFormControlMenu = 0,
  vbFormCode = 1,
  vbAppWindows = 2,
  vbAppTaskManager = 3,
  vbFormMDIForm = 4,
  vbFormOwner = 5,
};
enum FormWindowStateConstants : int16_t { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };
enum FormBorderStyleConstants : int16_t {
  vbBSNone = 0,
  vbFixedSingle = 1,
  vbSizable = 2,
  vbFixedDouble = 3,
  vbFixedToolWindow = 4,
  vbSizableToolWindow = 5,
};
enum StartUpPositionConstants : int16_t {
  vbStartUpManual = 0,
  vbStartUpOwner = 1,
  vbStartUpScreen = 2,
  vbStartUpWindowsDefault = 3,
};
inline constexpr int16_t vbHimetric = 8;

class ControlsCollection;
class MDIForm;

class Form : public Control, public SurfaceMembers {
  ZRV_OBJECT(Form)
 public:
  Form();
  // The design as description text (docs/FORMATS.md); a bad text raises FormDescriptionError.
  explicit Form(std::string_view designText);
  explicit Form(FormDescription design);
  ~Form() override;

  // ---- life cycle -----------------------------------------------------------------------------
  bool loaded() const { return loaded_; }
  void loadForm();
  // Answers whether the form unloaded (False: QueryUnload or Unload cancelled).
  bool unloadForm(int16_t mode = vbFormCode);
  void Show(const Variant& Modal, const Variant& OwnerForm);
  void show(bool modal = false) { Show(Variant(static_cast<int16_t>(modal ? vbModal : vbModeless)), Variant::missing()); }
  void Hide();
  void hide() { Hide(); }
  // Whether the form is running its modal loop.
  bool shownModally() const { return modal_ != nullptr; }

  // ---- form code hooks ------------------------------------------------------------------------
  virtual void Form_Initialize() {}
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Deactivate() {}
  virtual void Form_Resize() {}
  virtual void Form_Paint() {}
  virtual void Form_QueryUnload(int16_t& /*Cancel*/, int16_t /*UnloadMode*/) {}
  virtual void Form_Unload(int16_t& /*Cancel*/) {}
  virtual void connectControl(Control& /*control*/) {}
  // Keeps a handler of a control's event until the control goes (for connectControl).
  template <class... A, class F>
  void handle(Event<A...>& event, F&& fn) {
    connections_.emplace_back(event.connect(std::forward<F>(fn)));
  }

  // ---- events ---------------------------------------------------------------------------------
  Event<> Initialize;
  Event<> Load;
  Event<> Activate;
  Event<> Deactivate;
  Event<> Resize;
  Event<> Paint;
  Event<int16_t&, int16_t> QueryUnload;  // Cancel, UnloadMode
  Event<int16_t&> Unload;                // Cancel
  Event<> Terminate;

  // ---- properties -----------------------------------------------------------------------------
  std::string Caption() const;
  void setCaption(const std::string& value);
  int32_t hWnd() const override;
  int32_t hDC() const;
  // Screen position and outer size, in twips.
  float Left() const override;
  void setLeft(float value) override;
  float Top() const override;
  void setTop(float value) override;
  float Width() const override;
  void setWidth(float value) override;
  float Height() const override;
  void setHeight(float value) override;
  bool Visible() const override;
  void setVisible(bool value) override;
  bool Enabled() const override;
  void setEnabled(bool value) override;
  void setBackColor(int32_t value) override;

  int16_t ScaleMode() const;
  void setScaleMode(int16_t value);
  float ScaleLeft() const;
  void setScaleLeft(float value);
  float ScaleTop() const;
  void setScaleTop(float value);
  float ScaleWidth() const;
  void setScaleWidth(float value);
  float ScaleHeight() const;
  void setScaleHeight(float value);
  // Width (height) from one mode to another: 0 user, 1-7 the fixed modes, 8 HiMetric (hundredths
  // of a millimetre); FromScale defaults to HiMetric, ToScale to the form's own mode.
  float ScaleX(float Width, const Variant& FromScale, const Variant& ToScale);
  float ScaleY(float Height, const Variant& FromScale, const Variant& ToScale);

  int16_t WindowState() const;
  void setWindowState(int16_t value);
  int16_t StartUpPosition() const { return startUpPosition_; }
  void setStartUpPosition(int16_t value);
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  bool ControlBox() const { return controlBox_; }
  void setControlBox(bool value);
  bool MinButton() const { return minButton_; }
  void setMinButton(bool value);
  bool MaxButton() const { return maxButton_; }
  void setMaxButton(bool value);
  bool ShowInTaskbar() const { return showInTaskbar_; }
  void setShowInTaskbar(bool value);
  bool KeyPreview() const { return keyPreview_; }
  void setKeyPreview(bool value) { keyPreview_ = value; }
  ObjectRef Icon() const { return icon_; }
  // The window's icon: the caption shows its small size, the task bar its large one.
  void setIcon(const ObjectRef& value);
  ObjectRef Picture() const { return picture_; }
  void setPicture(const ObjectRef& value);
  Ref<ControlsCollection> Controls();
  // The control that has (or last had) the focus on this form; Nothing when none.
  ObjectRef ActiveControl() const;
  // An MDI child lives in the client window of the MDI form (MdiForm.h). Design time only.
  bool MDIChild() const { return mdiChild_; }
  void setMDIChild(bool value);
  // PopupMenu menu[, flags[, x, y[, defaultMenu]]] (Menu.h): x, y in the form's scale.
  void PopupMenu(const ObjectRef& Menu, const Variant& Flags, const Variant& X, const Variant& Y,
                 const Variant& DefaultMenu);

  // ---- controls -------------------------------------------------------------------------------
  // All controls in their stable order (description order, then creation order).
  const std::vector<Ref<Control>>& controls() { touch(); return controls_; }
  // By name (and array index); nullptr when there is none.
  Control* findControl(std::string_view name, int16_t index = -1);
  // Typed access for form code; raises 340 for a missing array element, 438 for a missing name
  // and 13 for another class.
  template <class T>
  T& control(std::string_view name, int16_t index = -1) {
    Control* c = findControl(name, index);
    if (c == nullptr) raise(index >= 0 && hasArray(name) ? err::ElementNotExist : err::NoMember, name);
    T* t = dynamic_cast<T*>(c);
    if (t == nullptr) raise(err::TypeMismatch, name);
    return *t;
  }
  bool hasArray(std::string_view name);
  // Load name(index): a new element of a control array, with the properties of the array's
  // lowest element except Visible (False) and TabIndex (last). Raises 360 when it exists, 340
  // when there is no such array.
  Control& loadElement(std::string_view name, int16_t index);
  // Unload name(index): 340 for a missing element; elements of the description raise 362.
  void unloadElement(std::string_view name, int16_t index);
  // Controls.Add: a control by class ("VB.TextBox", "TextBox", or a library's "Lib.Class").
  Control& addControl(std::string_view progId, std::string_view name, Control* container = nullptr);
  void removeControl(std::string_view name);
  // What the last load could not apply ("txtName.Width: Invalid property value"): a value the
  // property refused is skipped and the form loads without it.
  const std::vector<std::string>& loadProblems() const { return loadProblems_; }
  // The controls in tab order.
  const std::vector<Control*>& tabOrder() const { return tabOrder_; }
  // Whether the form is being designed (a form designer shows it) rather than run: its user
  // controls read Ambient.UserMode False then, and hear AmbientChanged("UserMode") as it changes.
  bool designMode() const { return designMode_; }
  void setDesignMode(bool value);
  Control* activeControl() const { return activeControl_; }

  // ---- layer hooks ----------------------------------------------------------------------------
  // The drawing surface's device context (hDC); the default is the window's client DC.
  virtual HDC surfaceDC() const;
  // Paints the surface's persistent content over the background: the AutoRedraw image.
  virtual void paintSurface(HDC dc, const RECT& area);
  // The drawing members' surface (DrawSurface.h): hDC is its DC, the persistent image with
  // AutoRedraw, else the window's.
  DrawSurface& drawSurface() override;

  const ScaleSpace* scaleSpace() const override { return &scale_; }
  bool isContainer() const override { return true; }
  ObjectRef Container() const override;
  void setContainer(const ObjectRef& container) override;
  void ZOrder(const Variant& Position) override;
  void SetFocus() override;
  void Refresh() override;
  const char* windowClassName() const override;
  void paint(HDC dc, const RECT& client) override;

  // Moves the focus to the next (previous) control in tab order that can take it; from: the
  // control to start after (default: the active control).
  void focusNext(bool backwards, Control* from = nullptr);
  // Whether a control can have the focus now: windowed, focusable, TabStop when asked, shown and
  // enabled.
  static bool focusable(const Control* c, bool byTab);

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override;
  uint32_t windowExStyle() const override;
  std::string windowText() const override { return caption_; }
  void touch() const override;
  // Between the form's QueryUnload and its Unload: an MDI form unloads its children here.
  virtual bool unloadChildrenFirst() { return true; }
  // A modal form that is modal to one window (a message box with an owner) disables that window
  // only, not every form of the thread.
  void setModalTo(HWND window) { modalTo_ = window; }
  // Whether its window becoming active changes the thread's active form. The message, input and
  // file boxes stand in for the platform's own dialogs, which leave the forms' Activate and
  // Deactivate alone.
  virtual bool changesActiveForm() const { return true; }

 private:
  friend class Control;
  friend class ControlsCollection;
  friend class MDIForm;
  void initialize();
  void buildControls(const FormNode& node, Control* container);
  Control& placeControl(Ref<Control> c, Control* container, std::string name, int16_t index, bool design);
  void dropControl(Control* c);
  void placeWindow(bool initial);
  void releaseSurfaceDC();
  void updateScale();
  void noteFocus(Control* c);
  void raiseActivate(bool active);
  // The window became active: Deactivate on the form active before, Activate on this one, when
  // the active form changes (not when the program comes back from another one).
  void becameActive();
  bool preTranslateKey(UINT msg, WPARAM w, Control* from);
  bool passFocusOn();
  void clickControl(Control* c);
  void releaseControls();
  void restyle();
  // The two halves of unloadForm: QueryUnload, then Unload and the end of the window.
  bool queryUnload(int16_t mode);
  bool finishUnload();
  void discard();
  friend void resetFormsForTests();

  struct Surface;
  std::unique_ptr<Surface> surface_;
  FormDescription design_;
  bool hasDesign_ = false;
  bool loaded_ = false;
  bool initialized_ = false;
  int unloadingDepth_ = 0;  // inside QueryUnload / Unload
  int swallowChar_ = -1;    // the character of a key the form handled (Tab, Enter, Esc, Alt+key)
  ModalLoop* modal_ = nullptr;
  std::vector<HWND> disabledByModal_;
  std::vector<Ref<Control>> controls_;
  std::vector<Control*> tabOrder_;
  std::vector<ScopedConnection> connections_;
  std::vector<std::string> loadProblems_;
  Control* activeControl_ = nullptr;
  Ref<ControlsCollection> controlsObject_;
  ScaleSpace scale_;
  std::string caption_;
  int16_t windowState_ = vbNormal;
  int16_t startUpPosition_ = vbStartUpWindowsDefault;
  int16_t borderStyle_ = vbSizable;
  bool controlBox_ = true;
  bool minButton_ = true;
  bool maxButton_ = true;
  bool showInTaskbar_ = true;
  bool keyPreview_ = false;
  bool mdiChild_ = false;
  bool formVisible_ = false;  // Visible as set by code and the description (shown on Show)
  bool designMode_ = false;
  HWND modalTo_ = 0;
  bool activatedAside_ = false;  // a form that changes no active form heard its Activate
  ObjectRef icon_;
  int32_t windowIcons_[2] = {0, 0};  // the small and large icons made of icon_ for the window
  void applyIcon();
  ObjectRef picture_;
  double formLeftTw_ = 0, formTopTw_ = 0, formWidthTw_ = 4800, formHeightTw_ = 3600;
  bool windowPlaced_ = false;  // the window has the form's place and size (track the user's changes)
  mutable HDC ownDC_ = 0;  // the window's DC handed out as hDC
  WeakLink<Form> owner_;  // Show's OwnerForm: unloading it unloads this form first
};

// The form's members, for the start of a form class's table.
template <class C>
void declareFormMembers(ClassBuilder<C>& c) {
  c.get("Name", asMember<C>(&Control::Name));
  c.prop("Caption", asMember<C>(&Form::Caption), asMember<C>(&Form::setCaption));
  c.get("hWnd", asMember<C>(&Form::hWnd));
  c.get("hDC", asMember<C>(&Form::hDC));
  c.prop("Left", asMember<C>(&Form::Left), asMember<C>(&Form::setLeft));
  c.prop("Top", asMember<C>(&Form::Top), asMember<C>(&Form::setTop));
  c.prop("Width", asMember<C>(&Form::Width), asMember<C>(&Form::setWidth));
  c.prop("Height", asMember<C>(&Form::Height), asMember<C>(&Form::setHeight));
  c.method("Move", asMember<C>(&Control::Move), {"Left", opt("Top"), opt("Width"), opt("Height")});
  c.prop("ScaleMode", asMember<C>(&Form::ScaleMode), asMember<C>(&Form::setScaleMode));
  c.prop("ScaleLeft", asMember<C>(&Form::ScaleLeft), asMember<C>(&Form::setScaleLeft));
  c.prop("ScaleTop", asMember<C>(&Form::ScaleTop), asMember<C>(&Form::setScaleTop));
  c.prop("ScaleWidth", asMember<C>(&Form::ScaleWidth), asMember<C>(&Form::setScaleWidth));
  c.prop("ScaleHeight", asMember<C>(&Form::ScaleHeight), asMember<C>(&Form::setScaleHeight));
  c.method("ScaleX", asMember<C>(&Form::ScaleX), {"Width", opt("FromScale"), opt("ToScale")});
  c.method("ScaleY", asMember<C>(&Form::ScaleY), {"Height", opt("FromScale"), opt("ToScale")});
  c.prop("WindowState", asMember<C>(&Form::WindowState), asMember<C>(&Form::setWindowState));
  c.prop("StartUpPosition", asMember<C>(&Form::StartUpPosition), asMember<C>(&Form::setStartUpPosition));
  c.prop("BorderStyle", asMember<C>(&Form::BorderStyle), asMember<C>(&Form::setBorderStyle));
  c.prop("ControlBox", asMember<C>(&Form::ControlBox), asMember<C>(&Form::setControlBox));
  c.prop("MinButton", asMember<C>(&Form::MinButton), asMember<C>(&Form::setMinButton));
  c.prop("MaxButton", asMember<C>(&Form::MaxButton), asMember<C>(&Form::setMaxButton));
  c.prop("ShowInTaskbar", asMember<C>(&Form::ShowInTaskbar), asMember<C>(&Form::setShowInTaskbar));
  c.prop("KeyPreview", asMember<C>(&Form::KeyPreview), asMember<C>(&Form::setKeyPreview));
  c.propSet("Icon", asMember<C>(&Form::Icon), asMember<C>(&Form::setIcon));
  c.propSet("Picture", asMember<C>(&Form::Picture), asMember<C>(&Form::setPicture));
  declarePointerMembers(c);
  c.prop("Visible", asMember<C>(&Form::Visible), asMember<C>(&Form::setVisible));
  c.prop("Enabled", asMember<C>(&Form::Enabled), asMember<C>(&Form::setEnabled));
  c.prop("Tag", asMember<C>(&Control::Tag), asMember<C>(&Control::setTag));
  c.method("ZOrder", asMember<C>(&Form::ZOrder), {opt("Position")});
  c.method("Refresh", asMember<C>(&Form::Refresh));
  c.method("SetFocus", asMember<C>(&Form::SetFocus));
  c.method("Show", asMember<C>(&Form::Show), {opt("Modal"), opt("OwnerForm")});
  c.method("Hide", asMember<C>(&Form::Hide));
  c.get("Controls", asMember<C>(&Form::Controls));
  c.get("ActiveControl", asMember<C>(&Form::ActiveControl));
  c.prop("MDIChild", asMember<C>(&Form::MDIChild), asMember<C>(&Form::setMDIChild));
  c.method("PopupMenu", asMember<C>(&Form::PopupMenu), {"Menu", opt("Flags"), opt("X"), opt("Y"), opt("DefaultMenu")});
  declareFontMembers(c);
  addSurfaceMembers(c, SurfaceKind::Control);
  declareInputEvents(c);
  c.event("Initialize", asEvent<C>(&Form::Initialize));
  c.event("Load", asEvent<C>(&Form::Load));
  c.event("Activate", asEvent<C>(&Form::Activate));
  c.event("Deactivate", asEvent<C>(&Form::Deactivate));
  c.event("Resize", asEvent<C>(&Form::Resize));
  c.event("Paint", asEvent<C>(&Form::Paint));
  c.event("QueryUnload", asEvent<C>(&Form::QueryUnload), {"Cancel", "UnloadMode"});
  c.event("Unload", asEvent<C>(&Form::Unload), {"Cancel"});
  c.event("Terminate", asEvent<C>(&Form::Terminate));
}

// A form's Controls: Count, Item (by position from 0 or by name), Add, Remove.
class ControlsCollection : public Object {
  ZRV_OBJECT(ControlsCollection)
 public:
  explicit ControlsCollection(Form* form = nullptr) : form_(form) {}
  int32_t Count() const;
  ObjectRef Item(const Variant& Index) const;
  ObjectRef Add(const std::string& ProgID, const std::string& Name, const Variant& Container);
  void Remove(const Variant& Index);

 private:
  friend class Form;
  Form* form_;
};

// The loaded forms of the thread, in load order (Forms).
class FormsCollection : public Object {
  ZRV_OBJECT(FormsCollection)
 public:
  int32_t Count() const;
  ObjectRef Item(int32_t Index) const;
};

// Screen: the active form and control, the global mouse pointer and the pixel size in twips.
class Screen : public Object {
  ZRV_OBJECT(Screen)
 public:
  ObjectRef ActiveForm() const;
  ObjectRef ActiveControl() const;
  int16_t MousePointer() const;
  void setMousePointer(int16_t value);
  float TwipsPerPixelX() const;
  float TwipsPerPixelY() const;
  float Width() const;
  float Height() const;
};

// The thread's loaded forms (load order) and the global objects.
std::vector<Form*> loadedForms();
Ref<FormsCollection> formsObject();
Ref<Screen> screenObject();
// The form running the innermost modal loop, or nullptr.
Form* modalForm();
// Called once, as the thread's next form loads (before its Load handler); programs steered by a
// driver script queue its steps there.
void setFirstFormHook(std::function<void()> hook);
// Drops every loaded form of the thread without raising events (between tests), then resets the
// window layer.
void resetFormsForTests();

}  // namespace zrv::forms
