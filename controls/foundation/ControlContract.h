// What every control of the library has in common, stated once: an identity made at run time
// (CTRLID) and a fixed type text (ctrlType), by which controls find themselves and their partners
// in their container; a command script that a click hands to the form's executor; links that
// open with the desktop; the switches ENABLED, RamSensitive and AllRefresh; redraws deferred until
// the control can draw, and hover tracking, both through the library's event queue with the
// control as the callback; and the control's own collection of contained controls.
//
// A control class derives from ControlContract, names its type text in its constructor, declares
// in its table the members and events of the contract it has (declareContract* below), and
// overrides drawFace (its redraw), clickStops, hoverEnded and controlMouseMove as it needs.
//
// Routing, in the order the controls rely on:
// - A click (routeClick): EXECUTE with SCRIPT when ENABLED; the control's own stop conditions; the
//   form's executor (the first control of type "ctl_Executor") receives SCRIPT whatever ENABLED
//   says, errors ignored; Click when ENABLED. A disabled control thus still hands its command to the
//   executor, which decides.
// - A command picked from a menu or bar (routeCommand): EXECUTE, then the executor.
// - A link (routeLink): "HTTP://" and "MAILTO:" targets (any case) go to the desktop's opener and
//   raise nothing; others raise EXECUTE and go to the executor.
//
// Redraws (redraw): while the control has no device context (before its window exists) the
// request is posted as "DRAWALL" and the queue runs it on a later tick; the queue keeps one entry
// per control and topic, so any number of requests before a tick give one paint (the control
// remembers its pending entry, so a repeated request costs no visit to the queue). A redraw asked
// from inside drawing returns at once. A control that has left its form draws and posts nothing
// more, so the queue lets it go. The labels and images placed inside the control are painted
// again over every face drawn.
//
// Hover (controlMouseMove, then the queue): with effects on and ENABLED, the first move over the
// control raises MouseOver and posts "MOUSEOVER"; each tick asks which window is under the pointer,
// keeps the entry while it is the control's own and otherwise raises MouseOut and lets it go.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "classlib/core/Interfaces.h"
#include "platform/forms/UserControl.h"

namespace zrv::kavrin {

class ControlContract : public forms::UserControl, public stavik::tmp_Callback {
 public:
  // Made on first read from a new identifier text; never stored, so each instance (also each load
  // of the same saved form) has its own.
  std::string CTRLID();
  std::string ctrlType() const { return type_; }
  std::string SCRIPT() const { return script_; }
  void letSCRIPT(const std::string& pValue);
  bool ENABLED() const { return enabled_; }
  void letENABLED(bool pValue);
  bool RamSensitive() const { return ramSensitive_; }
  void letRamSensitive(bool pValue);
  bool AllRefresh() const { return allRefresh_; }
  void letAllRefresh(bool pValue);
  // The collection of the controls inside this one (ContainedControls).
  Variant Controls();
  // A control of class pClassID named pControlName inside this one. Errors come back with their
  // number and text and the source "<TYPE>.CONTROLSSADD".
  ObjectRef ControlsAdd(const std::string& pClassID, const std::string& pControlName);

  // The queue's call: "DRAWALL" and "D" redraw, "MOUSEOVER" checks the hover. Answers False.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                   const Variant& pData2, const ObjectRef& pDataObjet) override;

  // Raised with the script or link target; handlers may rewrite it (the executor gets what the
  // control holds, not the rewrite).
  Event<std::string&> EXECUTE;
  Event<> Clicked;  // "Click" in the tables: Control::Click is the window's own click
  Event<> MouseOver;
  Event<> MouseOut;

  // ---- for the control classes ----------------------------------------------------------------
  void routeClick();
  void routeCommand(const std::string& pCommand);
  void routeLink(const std::string& pTarget);
  // The control's one redraw procedure (see above).
  void redraw();
  // True while the pointer is known to be over the control.
  bool mouseIsOver() const { return mouseOver_; }
  // The form's executor, or Nothing.
  ObjectRef executor();
  // The container's entry of this control (hGetMe with its own CTRLID).
  ObjectRef me();
  // Whether to draw the simplified face: RamSensitive and less memory than the control's threshold.
  bool drawsSimplified(int32_t thresholdMB = 128);
  // Sets the hand cursor of the icon library as the mouse pointer when memory allows it (128 MB or
  // more) or RamSensitive is off; errors are ignored.
  void applyHandPointer();

 protected:
  // Queues the hover check ("MOUSEOVER") for controls that track the pointer themselves.
  void postHoverCheck() { post("MOUSEOVER"); }
  explicit ControlContract(std::string type) : type_(std::move(type)) {}
  // The persisted contract members: "Script", "Enabled" (default True), "RamSensitive" (False
  // when missing), "AllRefresh" (False).
  void readContractProperties(forms::PropertyBagRef& bag);
  void writeContractProperties(forms::PropertyBagRef& bag);
  // The contract members stored as they are, for readers that keep their own key order: no
  // report, no redraw.
  void storeScript(std::string value) { script_ = std::move(value); }
  void storeEnabled(bool value) { enabled_ = value; }
  void storeRamSensitive(bool value) { ramSensitive_ = value; }
  void storeAllRefresh(bool value) { allRefresh_ = value; }
  // The plain let of a face property: stores the value, reports the key, then redraws.
  template <class T>
  void letFaceProperty(T& field, const T& value, const char* key) {
    field = value;
    PropertyChanged(key);
    redraw();
  }

  // Draws the face; runs inside redraw with a device context at hand.
  virtual void drawFace() {}
  // Control-specific reasons for a click to stop before the executor (a drop menu open ...).
  virtual bool clickStops() { return false; }
  // The pointer left: controls whose face shows the hover state redraw here.
  virtual void hoverEnded() {}
  // The control's own mouse-move event, raised before hover tracking.
  virtual void controlMouseMove(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/) {}
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void leavingForm() override;

 private:
  void handToExecutor(const std::string& command);
  void post(const std::string& topic);
  void postRedraw();
  void checkHover();

  std::string type_;
  std::string id_;
  std::string script_;
  bool enabled_ = true;
  bool ramSensitive_ = true;  // new controls start simplified-drawing aware
  bool allRefresh_ = false;
  bool mouseOver_ = false;
  bool drawing_ = false;
  bool redrawPosted_ = false;  // a "DRAWALL" entry of this control is queued
  bool gone_ = false;          // left its form
};

// Table lines of the contract members, for the control classes that have them.
template <class C>
void declareContractIdentity(ClassBuilder<C>& c) {
  c.get("CTRLID", forms::asMember<C>(&ControlContract::CTRLID));
  c.get("ctrlType", forms::asMember<C>(&ControlContract::ctrlType));
}
template <class C>
void declareContractScript(ClassBuilder<C>& c) {
  c.prop("SCRIPT", forms::asMember<C>(&ControlContract::SCRIPT), forms::asMember<C>(&ControlContract::letSCRIPT));
}
// The control's own ENABLED takes the place of the container's Enabled: a disabled control of
// the library still receives its clicks, so it can still hand its script to the executor.
template <class C>
void declareContractEnabled(ClassBuilder<C>& c) {
  c.prop("ENABLED", forms::asMember<C>(&ControlContract::ENABLED), forms::asMember<C>(&ControlContract::letENABLED));
}
template <class C>
void declareContractRamSensitive(ClassBuilder<C>& c) {
  c.prop("RamSensitive", forms::asMember<C>(&ControlContract::RamSensitive),
         forms::asMember<C>(&ControlContract::letRamSensitive));
}
template <class C>
void declareContractAllRefresh(ClassBuilder<C>& c) {
  c.prop("AllRefresh", forms::asMember<C>(&ControlContract::AllRefresh), forms::asMember<C>(&ControlContract::letAllRefresh));
}
template <class C>
void declareContractControls(ClassBuilder<C>& c) {
  c.method("Controls", forms::asMember<C>(&ControlContract::Controls));
  c.method("ControlsAdd", forms::asMember<C>(&ControlContract::ControlsAdd), {"pClassID", "pControlName"});
}

}  // namespace zrv::kavrin
