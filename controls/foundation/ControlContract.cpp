/*
 * Carries out what the controls of the library share: passing on clicks, commands and links,
 * drawing once a window is there, and following the pointer. Work that has to wait is posted to
 * the shared event queue, which comes back through CALLBACK with the topic. The flags drawing_,
 * redrawPosted_, mouseOver_ and gone_ tie the calls together: they stop nested drawing, a second
 * pending entry, a repeated MouseOver, and drawing after the control has left its form.
 */
#include "controls/foundation/ControlContract.h"

#include <exception>

#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/foundation/ContainedControls.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {
constexpr const char* kExecutorType = "ctl_Executor";
constexpr const char* kHandCursor = "cur\\Hand Up.ico";
constexpr int16_t kCustomPointer = 99;
}  // namespace

std::string ControlContract::CTRLID() {
  if (id_.empty()) id_ = mdl_GlobalExtern::hAPI()->SYSTEM()->GUID(std::string(), stavik::ID_GUIDType_Talvor);
  return id_;
}

void ControlContract::letSCRIPT(const std::string& pValue) {
  script_ = pValue;
  PropertyChanged("Script");
}

void ControlContract::letENABLED(bool pValue) {
  enabled_ = pValue;
  PropertyChanged("Enabled");
}

void ControlContract::letRamSensitive(bool pValue) {
  ramSensitive_ = pValue;
  PropertyChanged("RamSensitive");
  redraw();
}

void ControlContract::letAllRefresh(bool pValue) {
  PropertyChanged("AllRefresh");
  allRefresh_ = pValue;
  redraw();
}

Variant ControlContract::Controls() { return Variant(ObjectRef(make<ContainedControls>(selfAs<forms::UserControl>()))); }

ObjectRef ControlContract::ControlsAdd(const std::string& pClassID, const std::string& pControlName) {
  try {
    if (form() == nullptr) raise(err::ObjectNotSet);
    return form()->addControl(pClassID, pControlName, this).self();
  } catch (const Error& e) {
    throw Error(e.number(), upper(typeName()) + ".CONTROLSSADD", e.description());
  }
}

Variant ControlContract::CALLBACK(const ObjectRef& /*pCaller*/, const std::string& pTopic, const Variant& /*pData1*/,
                                  const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
  if (gone_) return Variant(false);
  if (pTopic == "DRAWALL" || pTopic == "D") {
    // While its entry runs the queue takes no second one for the same topic, so the flag stays up
    // until the redraw is over.
    redraw();
    redrawPosted_ = false;
  } else if (pTopic == "MOUSEOVER")
    checkHover();
  return Variant(false);
}

ObjectRef ControlContract::executor() { return mdl_Tools::hGetByType(self(), kExecutorType); }

ObjectRef ControlContract::me() { return mdl_Tools::hGetMe(self(), CTRLID()); }

void ControlContract::handToExecutor(const std::string& command) {
  try {
    // Exceptions end here, so a failing command does not keep routeClick from raising Clicked.
    if (ObjectRef e = executor()) dispatch::invoke(e, "DoExecute", command);
  } catch (const std::exception&) {
  }
}

void ControlContract::routeClick() {
  if (enabled_) {
    // Handlers get a copy, so their rewrite does not reach script_. enabled_ is read again below,
    // so a handler that disables the control also holds back Clicked.
    std::string script = script_;
    EXECUTE.raise(script);
  }
  if (clickStops()) return;
  handToExecutor(script_);
  if (enabled_) Clicked.raise();
}

void ControlContract::routeCommand(const std::string& pCommand) {
  // Unlike in routeClick, a standard exception from a handler is dropped, and the executor still
  // gets the command.
  try {
    std::string command = pCommand;
    EXECUTE.raise(command);
  } catch (const std::exception&) {
  }
  handToExecutor(pCommand);
}

void ControlContract::routeLink(const std::string& pTarget) {
  // Both prefixes are seven characters long; a shorter target is compared whole and matches
  // neither.
  const std::string head = upper(pTarget.substr(0, 7));
  if (head == "HTTP://" || head == "MAILTO:") {
    mdl_GlobalExtern::hAPI()->FILE()->EXECUTE(hWnd(), pTarget, std::string(), std::string());
    return;
  }
  routeCommand(pTarget);
}

void ControlContract::post(const std::string& topic) {
  Ref<stavik::tmp_Callback> me(self(), static_cast<stavik::tmp_Callback*>(this));
  mdl_GlobalExtern::hSharedEvents()->add(me, nullptr, topic);
}

void ControlContract::postRedraw() {
  if (redrawPosted_) return;
  post("DRAWALL");
  // Set only after post has returned: if post throws, the flag stays down and the next request
  // tries again.
  redrawPosted_ = true;
}

void ControlContract::redraw() {
  if (drawing_ || gone_) return;
  if (window() == 0) {  // no device context before the window exists: a later tick draws
    postRedraw();
    return;
  }
  drawing_ = true;
  // Lowers the flag on every way out, also when drawFace throws; a flag left up would block all
  // later redraws.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{drawing_};
  // hDC is called only to learn whether it raises an Error; if so, the paint is put off.
  try {
    (void)hDC();
  } catch (const Error&) {
    postRedraw();
    return;
  }
  if (allRefresh_) letAutoRedraw(true);
  drawFace();
  if (allRefresh_) letAutoRedraw(false);
  // The face covers the whole window: the labels and images placed inside stand over it again.
  repaintWindowlessChildren();
}

void ControlContract::leavingForm() {
  // Raised before the base class runs, so a redraw set off from there returns at once.
  gone_ = true;
  mouseOver_ = false;
  UserControl::leavingForm();
}

void ControlContract::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  controlMouseMove(Button, Shift, X, Y);
  if (mouseOver_ || !enabled_ || !mdl_Tools::hCoolEffects()) return;
  mouseOver_ = true;
  MouseOver.raise();
  post("MOUSEOVER");
}

void ControlContract::checkHover() {
  if (window() == 0) return;  // the window is gone: the entry leaves the queue
  user::POINT p{};
  user::GetCursorPos(&p);
  if (user::WindowFromPoint(p) == window()) {
    mdl_GlobalExtern::hSharedEvents()->REPEAT = true;
    return;
  }
  // Cleared before hoverEnded, so a face redrawn there already sees the pointer gone.
  mouseOver_ = false;
  hoverEnded();
  MouseOut.raise();
}

bool ControlContract::drawsSimplified(int32_t thresholdMB) {
  // With the default threshold of 128 and ramSensitive_ on, 127 MB gives the simplified face and
  // 128 MB the full one.
  return ramSensitive_ && mdl_Tools::hMemoryMB() < thresholdMB;
}

void ControlContract::applyHandPointer() {
  try {
    if (mdl_Tools::hMemoryMB() < 128 && ramSensitive_) return;
    ObjectRef cursor = mdl_GlobalExtern::hResource()->ITEM(kHandCursor, 0, true, true).toObject();
    if (!cursor) return;
    setMouseIcon(cursor);
    setMousePointer(kCustomPointer);
  } catch (const std::exception&) {
  }
}

void ControlContract::readContractProperties(forms::PropertyBagRef& bag) {
  script_ = bag.ReadProperty("Script", std::string()).toString();
  enabled_ = bag.ReadProperty("Enabled", true).toBool();
  // The default must match the one in writeContractProperties, since a property bag leaves out a
  // value equal to its default. A new control starts with ramSensitive_ true, which differs from
  // False and is therefore written.
  ramSensitive_ = bag.ReadProperty("RamSensitive", false).toBool();
  allRefresh_ = bag.ReadProperty("AllRefresh", false).toBool();
}

void ControlContract::writeContractProperties(forms::PropertyBagRef& bag) {
  bag.WriteProperty("Script", script_);
  bag.WriteProperty("Enabled", enabled_, true);
  bag.WriteProperty("RamSensitive", ramSensitive_, false);
  bag.WriteProperty("AllRefresh", allRefresh_, false);
}

}  // namespace zrv::kavrin
