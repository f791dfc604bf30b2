// Controls: what every control on a form has in common, windowed or windowless.
//
// A control is an Object with a member table (Declare.h) like every late-bound class. The members
// every control shares are listed once, by declareControlMembers<C>(c), which each control class
// calls first in its own ZRV_CLASS block and then adds its own members; the description loader,
// late-bound callers and the test driver all reach properties through that table, so nothing in
// the forms layer switches over property names.
//
//   ZRV_CLASS(TextBox, "VB", ClassKind::NotCreatable, "") {
//     declareControlMembers(c);
//     c.prop("Text", &TextBox::Text, &TextBox::setText);
//     c.event("Change", asEvent<TextBox>(&Control::Change));
//   }
//
// Windowed controls own a child window of a class registered by the forms layer
// (windowClassName()); windowless ones (Label, Image, Shape, Line) have none and are painted and
// hit-tested by their container. Messages become events in ONE place, handleMessage(): a windowed
// control's window procedure calls it for every message (so a message sent to the control's
// window raises the event, and a procedure installed over it with SetWindowLong sees the message
// first), and a container calls it for the mouse messages over a windowless child. The enabled
// rule is applied there: input to a disabled control (or one on a disabled form) is dropped.
// After the events, classMessage() gives the class its behaviour (painting, editing, pressing).
//
// Positions and sizes are in the container's scale units (twips unless the container has a
// ScaleMode); the control keeps them in twips relative to the container's client origin, so
// changing the container's scale changes the numbers, not the place. Mouse coordinates of events
// are in the container's units as well, measured from the control's own top left corner.
//
// Events reach holders that connected to the Event members (C++ code, or late-bound code through
// dispatch::connect by the event's name). A form's code handles its controls' events by
// connecting in Form::connectControl (Form.h), which the form calls for each control as it is
// created, before the control can raise anything; elements of a control array come through one
// by one, so the handler captures Index() where the platform would pass it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Declare.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/ScaleSpace.h"
#include "platform/window/User.h"

namespace zrv::forms {

using user::HDC;
using user::HWND;
using user::LPARAM;
using user::LRESULT;
using user::RECT;
using user::UINT;
using user::WPARAM;

class Form;

// A tool tip's text for an area of a control (its client pixels); `part` tells apart areas a
// control draws itself (an entry, a button), 0 the control as a whole.
struct ToolTipArea {
  std::string text;
  RECT rect{};
  int64_t part = 0;
};

enum MouseButtonConstants : int16_t { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftConstants : int16_t { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };
// The platform's button notification: a click without the mouse (BM_CLICK).
inline constexpr UINT BM_CLICK = 0x00F5;

class Control : public Object {
 public:
  ~Control() override;

  // ---- members of every control ---------------------------------------------------------------
  std::string Name() const { return name_; }
  // The element's index in its control array; -1 outside one.
  int16_t Index() const { return index_; }
  // The form the control is on (Nothing once the form has unloaded it).
  ObjectRef Parent() const;
  // The form, frame or picture box holding the control. Setting moves the control (and its
  // window) into another container of the same form; anything else raises 380.
  virtual ObjectRef Container() const;
  virtual void setContainer(const ObjectRef& container);

  // In the container's scale units.
  virtual float Left() const;
  virtual void setLeft(float value);
  virtual float Top() const;
  virtual void setTop(float value);
  virtual float Width() const;
  virtual void setWidth(float value);
  virtual float Height() const;
  virtual void setHeight(float value);
  // Move Left[, Top[, Width[, Height]]]: one repositioning, missing values kept.
  void Move(float Left, const Variant& Top, const Variant& Width, const Variant& Height);

  virtual bool Visible() const;
  virtual void setVisible(bool value);
  virtual bool Enabled() const;
  virtual void setEnabled(bool value);
  std::string Tag() const { return tag_; }
  void setTag(const std::string& value) { tag_ = value; }
  std::string ToolTipText() const { return toolTip_; }
  void setToolTipText(const std::string& value) { toolTip_ = value; }
  // The place in the form's tab order, 0 first. Setting a place moves the others up or down;
  // values past the end go to the end.
  int16_t TabIndex() const;
  void setTabIndex(int16_t value);
  bool TabStop() const { return tabStop_; }
  void setTabStop(bool value) { tabStop_ = value; }
  // The control's window; windowless controls have none and raise 438 as the platform's do.
  virtual int32_t hWnd() const;
  // 0 (or missing): in front of its siblings; 1: behind them.
  virtual void ZOrder(const Variant& Position);
  // Repaints now.
  virtual void Refresh();
  // Gives the control the focus; raises 5 when it cannot have it (hidden, disabled, windowless).
  virtual void SetFocus();

  // Fonts of controls that show text (the loader sets them from a font value).
  std::string FontName() const { return font_.name; }
  void setFontName(const std::string& value);
  float FontSize() const { return static_cast<float>(font_.size); }
  void setFontSize(float value);
  bool FontBold() const { return font_.weight >= 600; }
  void setFontBold(bool value);
  bool FontItalic() const { return font_.italic; }
  void setFontItalic(bool value);
  bool FontUnderline() const { return font_.underline; }
  void setFontUnderline(bool value);
  bool FontStrikethru() const { return font_.strikethrough; }
  void setFontStrikethru(bool value);
  // The font as an object (draw::StdFont): changing it changes the control's font; setting one
  // takes over its settings.
  ObjectRef Font();
  void setFontObject(const ObjectRef& value);
  // 0 default ... 15, 99 custom (MouseIcon).
  int16_t MousePointer() const { return mousePointer_; }
  void setMousePointer(int16_t value);
  ObjectRef MouseIcon() const { return mouseIcon_; }
  void setMouseIcon(const ObjectRef& value) { mouseIcon_ = value; }
  // OLE colours (a system colour is 0x800000nn).
  int32_t BackColor() const { return static_cast<int32_t>(backColor_); }
  virtual void setBackColor(int32_t value);
  int32_t ForeColor() const { return static_cast<int32_t>(foreColor_); }
  virtual void setForeColor(int32_t value);
  // The picture shown under the pointer while the control is dragged (a StdPicture or Nothing;
  // other objects raise 13).
  ObjectRef DragIcon() const { return dragIcon_; }
  void setDragIcon(const ObjectRef& value);

  // ---- events (a class declares those it raises with asEvent) ---------------------------------
  Event<> Click;
  Event<> DblClick;
  Event<int16_t&, int16_t> KeyDown;  // KeyCode (0 swallows the key), Shift
  Event<int16_t&> KeyPress;          // KeyAscii (0 swallows the character; another replaces it)
  Event<int16_t&, int16_t> KeyUp;
  Event<int16_t, int16_t, float, float> MouseDown;  // Button, Shift, X, Y
  Event<int16_t, int16_t, float, float> MouseMove;
  Event<int16_t, int16_t, float, float> MouseUp;
  Event<> GotFocus;
  Event<> LostFocus;
  Event<> Change;

  // ---- for the forms layer and control writers ------------------------------------------------
  // The one entry of messages (see the top of this file). For a windowless control the mouse
  // coordinates in lParam are its own client pixels.
  LRESULT handleMessage(UINT msg, WPARAM w, LPARAM l);

  Form* form() const { return form_; }
  Control* containerControl() const { return container_; }
  HWND window() const { return hwnd_; }
  bool windowed() const { return windowClassName() != nullptr; }
  // The class of the control's window; nullptr for a windowless control.
  virtual const char* windowClassName() const { return nullptr; }
  // Whether it can take the focus at all (windowed controls that are not labels, frames ...).
  virtual bool canFocus() const { return windowed(); }
  // Whether Tab stops here now, TabStop being set (an option group is one stop: its chosen button).
  virtual bool tabStopNow() const { return true; }
  // The access key of the caption ("&Name": 'N'), 0 when none. Alt with the key gives the control
  // the focus (a label: the next control in tab order) and clicks a button.
  virtual char accessKey() const { return 0; }
  // Whether Alt with the key (an upper-case letter or digit) is this control's access key; a
  // control with several keys (a user control's AccessKeys) answers for each.
  virtual bool answersAccessKey(int key) const;
  // A key that belongs to the control without reaching its events: its access key, or Enter (13)
  // and Esc (27) when it holds the default or cancel role. Answers true when the control acted on
  // it itself; false leaves the form's usual handling (focus, click).
  virtual bool accessKeyPress(int16_t /*keyAscii*/) { return false; }
  // A container's BackColor, ForeColor or Font changed (for the controls inside, whose ambient
  // properties follow it).
  virtual void containerAmbientChanged(const std::string& /*property*/) {}
  // The container's client area changed size.
  virtual void containerResized() {}
  // The side of its container a docked control keeps to (Align: 1 top, 2 bottom, 3 left, 4
  // right); 0 for a control placed where it is put.
  virtual int16_t dockSide() const { return 0; }
  // Places the visible docked controls directly inside this container along its client edges, in
  // the order they were made: top and bottom ones across the whole width first, then left and
  // right ones over the height between them, each keeping its own height (width). Answers the
  // client rectangle they leave. Runs when the container changes size and when a docked control
  // inside changes its own size, shows or hides.
  RECT dockAlignedChildren();
  // The control leaves its form (unloaded with it or removed): its window is about to go.
  virtual void leavingForm() {}
  // What Enter and Esc do on the form: kDefaultButton is clicked by Enter, kCancelButton by Esc.
  static constexpr int kDefaultButton = 1;
  static constexpr int kCancelButton = 2;
  virtual int buttonRole() const { return 0; }
  // Controls that act on Enter themselves (a focused button) get it instead of the default button.
  virtual bool takesEnter() const { return false; }
  // Whether its access key clicks it as well as focusing it (buttons, check boxes, options).
  virtual bool clicksOnAccessKey() const { return buttonRole() != 0 || takesEnter(); }
  // Whether a left press and release inside raises Click (buttons decide for themselves).
  virtual bool clicksOnRelease() const { return true; }
  // Whether two quick clicks make a double click (DblClick); without, each is a click of its own
  // (check boxes). Fixed per window class.
  virtual bool doubleClicks() const { return true; }
  // Whether it contains other controls (form, frame, picture box).
  virtual bool isContainer() const { return false; }
  // Whether a block nested in this container's description is a part of its own (a toolbar's
  // buttons) that the form does not build as a control.
  virtual bool ownsDescribedBlock(const FormNode& /*block*/) const { return false; }
  // The scale of a container with a ScaleMode (form, picture box); nullptr: twips.
  virtual const ScaleSpace* scaleSpace() const { return nullptr; }
  // The tool tip for the point x, y (the control's client pixels; ToolTip.h): an area registered
  // with the tool-tip service, else ToolTipText over the whole control. Controls that draw parts
  // of their own answer the part's text and rectangle.
  virtual ToolTipArea toolTipAt(int x, int y);
  // The pixel rectangle relative to the container's client area.
  RECT pixelRect() const;
  // Visible itself and all its containers (a form: its window shown).
  bool shownOnScreen() const;
  // Enabled itself and all its containers up to the form.
  bool enabledOnForm() const;
  const FontDesc& font() const { return font_; }
  virtual void setFont(const FontDesc& font);
  // A design-time control of a form description gets readProperties with its block; one made at
  // run time (Controls.Add, Load of an array element) gets initProperties. The default
  // readProperties sets each property through the member table (properties the table does not
  // know are skipped, as the description format is read leniently); user controls override both.
  virtual void readProperties(const FormNode& node);
  virtual void initProperties() {}
  // A new element of a control array (Load), after the properties were copied from the array's
  // lowest element (the model); for what the copy does not carry over.
  virtual void loadedFrom(Control& /*model*/) {}
  // Sets one property from a description value (fonts and pictures by their value kind).
  void setDescribedProperty(const std::string& name, const PropertyValue& value);
  // Lists a described value the control could not take among its form's loadProblems().
  void noteLoadProblem(const std::string& property, const std::string& what);
  // The control as a block of a form description, which readProperties takes back: every
  // property its table can read and set without an index (texts, numbers, booleans, colours for
  // names ending in "Color"), its font as Font, and the controls inside a container as nested
  // blocks. Pictures are left out (a description names their files, which a picture object does
  // not know). Classes add their own parts (a list box's entries).
  virtual FormNode describe();
  // True while readProperties runs: design-time-only properties may be set then (afterwards
  // their letters raise 382/383 through designOnly()).
  bool designing() const { return designing_; }

  // Coordinates of this container's children and of its mouse events: units <-> client pixels.
  double unitsFromPixelsX(double px) const;
  double unitsFromPixelsY(double py) const;
  double unitsToPixelsX(double x) const;
  double unitsToPixelsY(double y) const;
  double sizeFromPixelsX(double pw) const;
  double sizeFromPixelsY(double ph) const;
  double sizeToPixelsX(double w) const;
  double sizeToPixelsY(double h) const;
  // The container's client window and the offset of its client area within it (a windowless
  // container has none; frames and picture boxes are windowed).
  HWND containerWindow() const;

  // Sets the twip geometry at once (relative to the container's client origin).
  void setTwipRect(double left, double top, double width, double height);
  double leftTwips() const { return leftTw_; }
  double topTwips() const { return topTw_; }
  double widthTwips() const { return widthTw_; }
  double heightTwips() const { return heightTw_; }
  int64_t zKey() const { return zKey_; }

  // Paints the control into dc, whose origin is the control's top left corner (windowless ones
  // are painted by their container; windowed ones on WM_PAINT).
  virtual void paint(HDC dc, const RECT& client);
  // A container's paint calls this after its own background and content: its windowless children
  // (labels, images, shapes, lines), back to front, each clipped to its rectangle.
  void paintWindowlessChildren(HDC dc);

 protected:
  Control();
  // Class behaviour after the events have been raised. The default hands windowed controls'
  // messages to DefWindowProc and answers 0 for windowless ones.
  virtual LRESULT classMessage(UINT msg, WPARAM w, LPARAM l);
  LRESULT defaultMessage(UINT msg, WPARAM w, LPARAM l);
  // Window style bits beyond WS_CHILD, WS_VISIBLE and WS_DISABLED, and the extended style.
  virtual uint32_t windowStyle() const { return 0; }
  virtual uint32_t windowExStyle() const { return 0; }
  // The text the window is created with.
  virtual std::string windowText() const { return std::string(); }
  // Called after the window exists (also after it was made anew).
  virtual void windowCreated() {}
  // Raises 383 outside of loading: for letters of properties that are read-only at run time.
  void designOnly() const;
  // Repaints the control's area (its window, or its place in the container).
  void invalidate();
  // Raises the shared events; controls call these from classMessage.
  // Virtual for controls whose click changes their value first (check box, option button).
  virtual void raiseClick();
  void raiseChange();
  // Tells the controls directly inside this container that one of its ambient properties changed.
  void notifyAmbientChanged(const std::string& property);
  // Called by the layer when geometry changed (after the window moved).
  virtual void geometryChanged() {}
  // The part of the client area the docked controls left, after they were placed (an MDI form
  // puts its client window there).
  virtual void dockedAreaChanged(const RECT& /*rest*/) {}
  // Form overrides: a property touched loads the form.
  virtual void touch() const {}

 private:
  friend class Form;
  friend class ControlsCollection;
  static LRESULT windowProc(HWND h, UINT msg, WPARAM w, LPARAM l);
  static void ensureWindowClass(const char* name, bool doubleClicks);
  void attach(Form* form, Control* container, std::string name, int16_t index);
  void createWindow();
  void destroyWindow();
  void detach();
  void applyGeometry();
  void raiseMouse(Event<int16_t, int16_t, float, float>& e, UINT msg, WPARAM w, LPARAM l);
  // WM_SETCURSOR: the pointer MousePointer asks for (Screen's first); false leaves the window's own.
  bool setPointerCursor(HWND over, LPARAM l);
  LRESULT routeToWindowless(UINT msg, WPARAM w, LPARAM l);
  Control* windowlessAt(int x, int y) const;

  Form* form_ = nullptr;
  Control* container_ = nullptr;
  HWND hwnd_ = 0;
  std::string name_;
  int16_t index_ = -1;
  std::string tag_;
  std::string toolTip_;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = true;
  bool designing_ = false;
  FontDesc font_{"MS Sans Serif", 8.25, 400, false, false, false, 0};
  uint32_t backColor_ = 0x8000000Fu;  // button face
  uint32_t foreColor_ = 0x80000012u;  // button text
  double leftTw_ = 0, topTw_ = 0, widthTw_ = 1215, heightTw_ = 495;
  int64_t zKey_ = 0;
  Control* mouseTarget_ = nullptr;  // the windowless child that got the button down
  bool pressedInside_ = false;      // the left button went down on this control
  bool fromDesign_ = false;         // built from the form's description (cannot be unloaded)
  int32_t describedTabIndex_ = -1;  // TabIndex of the description, for the first tab order
  int16_t mousePointer_ = 0;
  ObjectRef mouseIcon_;
  ObjectRef dragIcon_;
  ObjectRef fontObject_;            // the StdFont handed out by Font, kept in step with font_
  ScopedConnection fontWatch_;
  bool syncingFont_ = false;
  bool docking_ = false;  // dockAlignedChildren is placing the docked controls
};

// Pointer conversions for a class table that lists members declared in a base class.
// The cursor of a MousePointer value (MousePointerConstants); 0 for vbDefault, which leaves the
// window's own.
user::HCURSOR cursorForMousePointer(int16_t pointer);

template <class C, class B, class R, class... A>
auto asMember(R (B::*fn)(A...)) -> R (C::*)(A...) {
  return fn;
}
template <class C, class B, class R, class... A>
auto asMember(R (B::*fn)(A...) const) -> R (C::*)(A...) const {
  return fn;
}
template <class C, class B, class... A>
auto asEvent(Event<A...> B::*e) -> Event<A...> C::* {
  return e;
}

// The members every control has, for the start of a control class's table. Events are declared by
// each class (declareInputEvents gives the usual set).
template <class C>
void declareControlMembers(ClassBuilder<C>& c) {
  c.get("Name", asMember<C>(&Control::Name));
  c.get("Index", asMember<C>(&Control::Index));
  c.get("Parent", asMember<C>(&Control::Parent));
  c.propSet("Container", asMember<C>(&Control::Container), asMember<C>(&Control::setContainer));
  c.prop("Left", asMember<C>(&Control::Left), asMember<C>(&Control::setLeft));
  c.prop("Top", asMember<C>(&Control::Top), asMember<C>(&Control::setTop));
  c.prop("Width", asMember<C>(&Control::Width), asMember<C>(&Control::setWidth));
  c.prop("Height", asMember<C>(&Control::Height), asMember<C>(&Control::setHeight));
  c.method("Move", asMember<C>(&Control::Move), {"Left", opt("Top"), opt("Width"), opt("Height")});
  c.prop("Visible", asMember<C>(&Control::Visible), asMember<C>(&Control::setVisible));
  c.prop("Enabled", asMember<C>(&Control::Enabled), asMember<C>(&Control::setEnabled));
  c.prop("Tag", asMember<C>(&Control::Tag), asMember<C>(&Control::setTag));
  c.prop("ToolTipText", asMember<C>(&Control::ToolTipText), asMember<C>(&Control::setToolTipText));
  c.prop("TabIndex", asMember<C>(&Control::TabIndex), asMember<C>(&Control::setTabIndex));
  c.method("ZOrder", asMember<C>(&Control::ZOrder), {opt("Position")});
  c.method("Refresh", asMember<C>(&Control::Refresh));
}

// TabStop, hWnd and SetFocus: the members of controls that can have the focus.
template <class C>
void declareFocusMembers(ClassBuilder<C>& c) {
  c.prop("TabStop", asMember<C>(&Control::TabStop), asMember<C>(&Control::setTabStop));
  c.get("hWnd", asMember<C>(&Control::hWnd));
  c.method("SetFocus", asMember<C>(&Control::SetFocus));
}

template <class C>
void declareFontMembers(ClassBuilder<C>& c) {
  c.propSet("Font", asMember<C>(&Control::Font), asMember<C>(&Control::setFontObject));
  c.prop("FontName", asMember<C>(&Control::FontName), asMember<C>(&Control::setFontName));
  c.prop("FontSize", asMember<C>(&Control::FontSize), asMember<C>(&Control::setFontSize));
  c.prop("FontBold", asMember<C>(&Control::FontBold), asMember<C>(&Control::setFontBold));
  c.prop("FontItalic", asMember<C>(&Control::FontItalic), asMember<C>(&Control::setFontItalic));
  c.prop("FontUnderline", asMember<C>(&Control::FontUnderline), asMember<C>(&Control::setFontUnderline));
  c.prop("FontStrikethru", asMember<C>(&Control::FontStrikethru), asMember<C>(&Control::setFontStrikethru));
  c.prop("BackColor", asMember<C>(&Control::BackColor), asMember<C>(&Control::setBackColor));
  c.prop("ForeColor", asMember<C>(&Control::ForeColor), asMember<C>(&Control::setForeColor));
}

template <class C>
void declarePointerMembers(ClassBuilder<C>& c) {
  c.prop("MousePointer", asMember<C>(&Control::MousePointer), asMember<C>(&Control::setMousePointer));
  c.propSet("MouseIcon", asMember<C>(&Control::MouseIcon), asMember<C>(&Control::setMouseIcon));
  c.propSet("DragIcon", asMember<C>(&Control::DragIcon), asMember<C>(&Control::setDragIcon));
}

// Click, DblClick, the key and mouse events, GotFocus and LostFocus.
template <class C>
void declareInputEvents(ClassBuilder<C>& c, bool keysAndFocus = true) {
  c.event("Click", asEvent<C>(&Control::Click));
  c.event("DblClick", asEvent<C>(&Control::DblClick));
  if (keysAndFocus) {
    c.event("KeyDown", asEvent<C>(&Control::KeyDown), {"KeyCode", "Shift"});
    c.event("KeyPress", asEvent<C>(&Control::KeyPress), {"KeyAscii"});
    c.event("KeyUp", asEvent<C>(&Control::KeyUp), {"KeyCode", "Shift"});
    c.event("GotFocus", asEvent<C>(&Control::GotFocus));
    c.event("LostFocus", asEvent<C>(&Control::LostFocus));
  }
  c.event("MouseDown", asEvent<C>(&Control::MouseDown), {"Button", "Shift", "X", "Y"});
  c.event("MouseMove", asEvent<C>(&Control::MouseMove), {"Button", "Shift", "X", "Y"});
  c.event("MouseUp", asEvent<C>(&Control::MouseUp), {"Button", "Shift", "X", "Y"});
}

// The current shift state as events pass it.
int16_t shiftState();
// The access key of a caption: the character after the first single "&" ("&&" is a plain "&");
// 0 when there is none.
char accessKeyOf(std::string_view caption);

}  // namespace zrv::forms
