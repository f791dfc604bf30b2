// User controls: controls written as C++ classes (the control libraries' controls) that a form
// places by programmatic identifier, like any control, and that the host gives what the
// platform's user controls have: a window, an extender with the container-side members, ambient
// properties from the container, a property bag for their design and events raised to the form.
//
// A control class derives from UserControl, registers with the class registry under its library
// (ZRV_CLASS with ClassKind::Creatable, so createControl finds "Lib.ctlName"), starts its table
// with declareUserControlMembers(c) and overrides the UserControl_* hooks it needs:
//
//   class ctlSample : public UserControl {
//     ZRV_OBJECT(ctlSample)
//    public:
//     Event<std::string&> Changing;   // raised to the form; the form may rewrite the text
//     void UserControl_ReadProperties(PropertyBagRef& bag) override {
//       text_ = bag.ReadProperty("Text", "none").toString();
//     }
//     void UserControl_WriteProperties(PropertyBagRef& bag) override {
//       bag.WriteProperty("Text", text_, "none");
//     }
//   };
//   ZRV_CLASS(ctlSample, "TestLib", ClassKind::Creatable, "") {
//     declareUserControlMembers(c);
//     c.event("Changing", &ctlSample::Changing, {"Text"});
//   }
//
// Input the control's window receives (Click, keys, mouse, focus) arrives at the hooks, which are
// connected before anyone else; the form sees only the events the class declares in its table and
// raises itself, with by-reference arguments it reads back after raising. Hosts bind events by
// dispatch identifier (connectEvent): an event's identifier is its place in the table from 1
// unless the class answers eventDispId with the numbers its interface fixes.
//
// Life: Initialize before the first InitProperties (a control made by code) or ReadProperties (a
// control of a form description, whose "PropertyBag" bytes are handed over as a bag), Show and
// Hide with the window's visibility (Show at the first paint on screen), Resize only when the
// pixel size changes, Paint after the background with the contained windowless controls painted
// over what it drew, Terminate when the control leaves its form. hDC fails (5) until the window exists; a control painting from ReadProperties must
// catch that and paint later.
//
// Property bags belong to the class library, which links this layer and not the other way round:
// the host makes them by name through the class registry ("ZRV_Stavik.PropertyBag") and drives
// them by member name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/PictureBox.h"

namespace zrv::forms {

class UserControl;

inline constexpr std::string_view kPropertyBagClass = "ZRV_Stavik.PropertyBag";

// A property bag reached by member name.
class PropertyBagRef {
 public:
  // A new, empty bag; 429 when the class library is not in the process.
  static PropertyBagRef create();
  explicit PropertyBagRef(ObjectRef bag) : bag_(std::move(bag)) {}

  Variant ReadProperty(const std::string& name, const Variant& defaultValue = Variant::missing()) const;
  void WriteProperty(const std::string& name, const Variant& value, const Variant& defaultValue = Variant::missing());
  std::vector<uint8_t> contents() const;
  // 4000 for bytes that are no bag.
  void setContents(const std::vector<uint8_t>& bytes);
  const ObjectRef& object() const { return bag_; }

 private:
  ObjectRef bag_;
};

// The container's side of a user control: what the form knows of it (name, place, roles), as a
// late-bound object. Members it lacks raise 438, as late binding does.
class Extender : public Object {
  ZRV_OBJECT(Extender)
 public:
  explicit Extender(UserControl* control = nullptr) : control_(control) {}
  std::string Name() const;
  int16_t Index() const;
  // Snapped to whole pixels of the container (125 twips read back as 120).
  float Left() const;
  void setLeft(float value);
  float Top() const;
  void setTop(float value);
  float Width() const;
  void setWidth(float value);
  float Height() const;
  void setHeight(float value);
  bool Visible() const;
  void setVisible(bool value);
  bool Enabled() const;
  void setEnabled(bool value);
  std::string Tag() const;
  void setTag(const std::string& value);
  std::string ToolTipText() const;
  void setToolTipText(const std::string& value);
  bool TabStop() const;
  void setTabStop(bool value);
  int16_t TabIndex() const;
  void setTabIndex(int16_t value);
  bool Default() const;
  void setDefault(bool value);
  bool Cancel() const;
  void setCancel(bool value);
  int16_t Align() const;
  void setAlign(int16_t value);
  void ZOrder(const Variant& Position);
  void Move(float Left, const Variant& Top, const Variant& Width, const Variant& Height);
  ObjectRef Container() const;
  void setContainer(const ObjectRef& value);
  ObjectRef Parent() const;

 private:
  UserControl& control() const;
  UserControl* control_;
};

// What the container tells its controls about itself.
class AmbientProperties : public Object {
  ZRV_OBJECT(AmbientProperties)
 public:
  explicit AmbientProperties(UserControl* control = nullptr) : control_(control) {}
  int32_t BackColor() const;
  int32_t ForeColor() const;
  // A new font object with the container's font.
  ObjectRef Font() const;
  // False while the form is being designed (Form::designMode), True when it runs.
  bool UserMode() const;
  std::string DisplayName() const;
  // The container's ScaleMode as a unit name ("Twip", "Pixel", "User" ...).
  std::string ScaleUnits() const;
  // The container's TextAlign when it has one (0 general, 1 left, 2 centre, 3 right, 4 justified),
  // else 0, general alignment.
  int16_t TextAlign() const;
  bool DisplayAsDefault() const;
  int32_t LocaleID() const;
  bool SupportsMnemonics() const { return true; }
  bool ShowGrabHandles() const { return false; }
  bool ShowHatching() const { return false; }
  bool MessageReflect() const { return false; }
  bool RightToLeft() const { return false; }

 private:
  UserControl& control() const;
  UserControl* control_;
};

enum BackStyleConstants : int16_t { vbTransparent = 0, vbOpaque = 1 };

// The drawing surface (Line, Circle, Print, AutoRedraw ... and the ScaleMode with the rest of the
// scale) is the control's own, for its code: mouse events and contained controls are in its scale.
// Drags end on a user control like on any drop target: with OLEDropMode 1 its OLEDragOver and
// OLEDragDrop reach the control's code in its own scale.
class UserControl : public Control, public SurfaceMembers, public ScaleMembers, public DragDropParticipant {
 public:
  ~UserControl() override;
  Control& dragControl() override { return *this; }

  // ---- hooks of the control's code ------------------------------------------------------------
  virtual void UserControl_Initialize() {}
  virtual void UserControl_InitProperties() {}
  virtual void UserControl_ReadProperties(PropertyBagRef& /*PropBag*/) {}
  virtual void UserControl_WriteProperties(PropertyBagRef& /*PropBag*/) {}
  virtual void UserControl_Resize() {}
  virtual void UserControl_Paint() {}
  virtual void UserControl_Show() {}
  virtual void UserControl_Hide() {}
  virtual void UserControl_AmbientChanged(const std::string& /*PropertyName*/) {}
  virtual void UserControl_GotFocus() {}
  virtual void UserControl_LostFocus() {}
  virtual void UserControl_Click() {}
  virtual void UserControl_DblClick() {}
  virtual void UserControl_KeyDown(int16_t& /*KeyCode*/, int16_t /*Shift*/) {}
  virtual void UserControl_KeyPress(int16_t& /*KeyAscii*/) {}
  virtual void UserControl_KeyUp(int16_t& /*KeyCode*/, int16_t /*Shift*/) {}
  virtual void UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void UserControl_MouseMove(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/) {}
  virtual void UserControl_MouseUp(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/) {}
  // 13 or 27 when Enter or Esc reached the control for its default or cancel role; otherwise one
  // of its AccessKeys (upper case).
  virtual void UserControl_AccessKeyPress(int16_t /*KeyAscii*/) {}
  virtual void UserControl_Terminate() {}

  // The programmatic identifiers of the control's property pages, in tab order.
  virtual std::vector<std::string> propertyPages() const { return {}; }
  // The dispatch identifier of an event of the class's table (default: its place, from 1).
  virtual int32_t eventDispId(std::string_view eventName) const;

  // ---- members --------------------------------------------------------------------------------
  Ref<Extender> ExtenderObject();
  Ref<AmbientProperties> Ambient();
  // Tells the container that a stored property changed (its design must be written again).
  void PropertyChanged(const std::string& PropertyName);
  // The names reported since the design was last written (writeBag clears them).
  const std::vector<std::string>& changedProperties() const { return changed_; }
  // Letters and digits whose Alt combination reaches AccessKeyPress.
  std::string AccessKeys() const { return accessKeys_; }
  void setAccessKeys(const std::string& value);
  // 0: see-through (the container shows where the control does not draw: outside its contained
  // controls and the MaskPicture's pixels that are not MaskColor), 1: opaque.
  int16_t BackStyle() const { return backStyle_; }
  void setBackStyle(int16_t value);
  int32_t MaskColor() const { return static_cast<int32_t>(maskColor_); }
  void setMaskColor(int32_t value);
  ObjectRef MaskPicture() const { return maskPicture_; }
  void setMaskPicture(const ObjectRef& value);
  // Setting it clears what was drawn and repaints the background.
  void setBackColor(int32_t value) override;
  // For the control's own painting, which draws its whole face next: the surface cleared in the
  // colour. An unchanged colour skips the repaint that setBackColor brings (its paint would only
  // reach the control's drawing again); a new one takes setBackColor's whole way.
  void clearForOwnPaint(int32_t value);
  DrawSurface& drawSurface() override;
  ScaleSpace& scaleSpaceOf() override { return space_; }
  const ScaleSpace* scaleSpace() const override { return &space_; }
  // The surface's device context (the persistent image's with AutoRedraw); 5 while the window
  // does not exist.
  int32_t hDC();
  bool Default() const { return default_; }
  void setDefault(bool value);
  bool Cancel() const { return cancel_; }
  void setCancel(bool value);
  int16_t Align() const { return align_; }
  void setAlign(int16_t value);
  // Geometry snapped to whole pixels of the container.
  float Left() const override;
  float Top() const override;
  float Width() const override;
  float Height() const override;
  // The controls placed inside this one (by a description or through their Container).
  std::vector<Control*> containedControls() const;
  // Paints the contained windowless controls on the window again, over what the control's code
  // drew there outside a persistent image (a control that draws its face whenever a property
  // changes calls it after drawing). Within the Paint event it waits for the paint's end.
  void repaintWindowlessChildren();
  // A control of the control's own make-up (the picture box it shows a page in, its scroll bar,
  // its toolbar): made by class inside it once its window exists, shown, under a name no other
  // control of the form has (the control's own name, "_" and the given name, with a number added
  // while that is taken), and left out of the control's design, which the control rebuilds itself.
  // 5 while the control has no window.
  Control& addConstituent(std::string_view progId, std::string_view name);
  bool isConstituent(const Control* c) const;

  // ---- for the host ---------------------------------------------------------------------------
  // The control's design: a new bag filled by WriteProperties, as its bytes.
  std::vector<uint8_t> writeBag();
  // The control as a node of a form description: class, name, index, the extender's properties
  // and "PropertyBag" with the bytes of writeBag.
  FormNode describe() override;
  void readProperties(const FormNode& node) override;
  void initProperties() override;

  const char* windowClassName() const override { return "ZrvUserControl"; }
  bool isContainer() const override { return true; }
  int16_t dockSide() const override { return align_; }
  int buttonRole() const override;
  bool answersAccessKey(int key) const override;
  bool accessKeyPress(int16_t keyAscii) override;
  void containerAmbientChanged(const std::string& property) override;
  void leavingForm() override;
  void paint(HDC dc, const RECT& client) override;

 protected:
  UserControl();
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  void windowCreated() override;
  void geometryChanged() override;

 private:
  friend class Extender;
  void initializeOnce();
  void applyShape();
  void dockAligned();
  void releaseDC();
  void updateSpace();
  struct Surface;

  std::vector<ScopedConnection> own_;
  std::vector<std::weak_ptr<Control>> constituents_;
  Ref<Extender> extender_;
  Ref<AmbientProperties> ambient_;
  std::vector<std::string> changed_;
  std::string accessKeys_;
  int16_t backStyle_ = vbOpaque;
  uint32_t maskColor_ = 0x8000000Fu;
  ObjectRef maskPicture_;
  bool default_ = false;
  bool cancel_ = false;
  int16_t align_ = vbAlignNone;
  bool initialized_ = false;
  bool terminated_ = false;
  bool shown_ = false;
  bool inPaintEvent_ = false;
  int lastPixelWidth_ = -1;
  int lastPixelHeight_ = -1;
  ScaleSpace space_;
  std::unique_ptr<Surface> surface_;
  HDC windowDC_ = 0;
  HWND dcWindow_ = 0;
};

// The members a form sees on every user control (the extender's), for the start of a user control
// class's table; the control's own members follow in the slots its interface fixes. The
// UserControl members (BackStyle, Ambient, hDC ...) belong to the control's code, not to its table.
template <class C>
void declareUserControlMembers(ClassBuilder<C>& c) {
  declareControlMembers(c);
  declareFocusMembers(c);
  c.prop("Default", asMember<C>(&UserControl::Default), asMember<C>(&UserControl::setDefault));
  c.prop("Cancel", asMember<C>(&UserControl::Cancel), asMember<C>(&UserControl::setCancel));
  c.prop("Align", asMember<C>(&UserControl::Align), asMember<C>(&UserControl::setAlign));
}

// Connects a late-bound handler to a control's event by its dispatch identifier (438 when the
// control has no event with it).
Connection connectEvent(const ObjectRef& control, int32_t dispId, EventHandler handler);

}  // namespace zrv::forms
