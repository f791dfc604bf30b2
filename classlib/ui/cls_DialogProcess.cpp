/*
 * Connects a progress object to a progress window, so that code which reports to the object moves
 * the window without knowing it. The constructor supplies a first progress object, setPROCESS ties
 * its four events to this handle, and CREATE opens the window and passes it the same object. From
 * then on events flow from the process through levelUpdate, UPDATE and DONE to the form, while
 * ABORTED carries the user's wish the other way, from the form into the process.
 */
#include "classlib/ui/cls_DialogProcess.h"

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"

namespace zrv::stavik {

ZRV_CLASS(cls_DialogProcess, kLibrary, ClassKind::Creatable, "") {
  c.method("CREATE", &cls_DialogProcess::CREATE, {"pText", "pTitle", opt("pIcon", ""), opt("pCanAbort", true)});
  c.method("RANGE", &cls_DialogProcess::RANGE, {"pMin", "pMax"});
  c.prop("MIN", &cls_DialogProcess::MIN, &cls_DialogProcess::setMIN);
  c.prop("MAX", &cls_DialogProcess::MAX, &cls_DialogProcess::setMAX);
  c.prop("VALUE", &cls_DialogProcess::VALUE, &cls_DialogProcess::setVALUE);
  c.method("UPDATE", &cls_DialogProcess::UPDATE);
  c.method("DONE", &cls_DialogProcess::DONE);
  c.method("ABORTED", &cls_DialogProcess::ABORTED);
  c.propSet("PROCESS", &cls_DialogProcess::PROCESS, &cls_DialogProcess::setPROCESS);
}

namespace {
// Runs one step of CREATE or RANGE; their errors are ignored and the next step runs.
template <class Step>
void progressStep(Step&& step) {
  try {
    step();
  } catch (const Error&) {
  }
}
}  // namespace

cls_DialogProcess::cls_DialogProcess() {
  // Gives the handle a process from the start, so CREATE and ABORTED have one without a call of
  // setPROCESS. Level and abort flag are set before the handlers are connected; these two settings
  // therefore cannot reach a window.
  auto p = make<cls_Process>();
  p->setCURLEVEL(ID_ProcLevel_Main);
  p->setABORT(false);
  setPROCESS(p);
}

void cls_DialogProcess::setPROCESS(const Ref<cls_Process>& pValue) {
  process_ = pValue;
  // The old connections are dropped before the null test, so passing null also detaches the handle
  // from its former process. The handlers capture this, which is why they are held in members of
  // the handle.
  onUpdate_ = ScopedConnection();
  onDone_ = ScopedConnection();
  onLevelStart_ = ScopedConnection();
  onLevelUpdate_ = ScopedConnection();
  if (!process_) return;
  onUpdate_ = process_->UPDATE.connect([this] { UPDATE(); });
  onDone_ = process_->DONE.connect([this] { DONE(); });
  onLevelStart_ = process_->LEVELSTART.connect([this](const Ref<cls_ProcessLevel>& l) { levelUpdate(l); });
  onLevelUpdate_ = process_->LEVELUPDATE.connect([this](const Ref<cls_ProcessLevel>& l) { levelUpdate(l); });
}

void cls_DialogProcess::CREATE(const std::string& pText, const std::string& pTitle, const Variant& pIcon,
                               bool pCanAbort) {
  // Each assignment is a step of its own, so a failing title, for example, still lets the message,
  // the icon and SHOW run. SHOW comes last, when the parameter block is filled.
  progressStep([&] { form_ = mdl_Dialog::hDialog("frm_DialogProcess"); });
  progressStep([&] { dispatch::set(form_, "PROCESS", process_); });
  ObjectRef dialog;
  progressStep([&] { dialog = dispatch::get(dispatch::get(form_, "CONNECT").toObject(), "DIALOG").toObject(); });
  progressStep([&] { dispatch::let(dialog, "TITLE", Variant(pTitle)); });
  progressStep([&] { dispatch::let(dialog, "MESSAGE", Variant(pText)); });
  progressStep([&] {
    if (pIcon.isObject())
      dispatch::set(dialog, "ICON", pIcon.toObject());
    else if (pIcon.type() == VarType::Long)
      dispatch::let(dialog, "ICON", pIcon);
    else
      dispatch::let(dialog, "PARAMETER", Variant(pIcon.toString()));
  });
  progressStep([&] { dispatch::let(dialog, "FLAGS", Variant(pCanAbort)); });
  progressStep([&] { dispatch::invoke(form_, "SHOW"); });
}

ObjectRef cls_DialogProcess::bar() { return dispatch::get(form_, "bar").toObject(); }

void cls_DialogProcess::RANGE(double pMin, double pMax) {
  progressStep([&] { dispatch::let(bar(), "ValueMin", Variant(pMin)); });
  progressStep([&] { dispatch::let(bar(), "ValueMax", Variant(pMax)); });
}

double cls_DialogProcess::MIN() { return dispatch::get(bar(), "ValueMin").toDouble(); }
void cls_DialogProcess::setMIN(double pValue) { dispatch::let(bar(), "ValueMin", Variant(pValue)); }
double cls_DialogProcess::MAX() { return dispatch::get(bar(), "ValueMax").toDouble(); }
void cls_DialogProcess::setMAX(double pValue) { dispatch::let(bar(), "ValueMax", Variant(pValue)); }
double cls_DialogProcess::VALUE() { return dispatch::get(bar(), "ValueCur").toDouble(); }
void cls_DialogProcess::setVALUE(double pValue) { dispatch::let(bar(), "ValueCur", Variant(pValue)); }

void cls_DialogProcess::UPDATE() { EventLoop::current().yield(); }

void cls_DialogProcess::DONE() {
  if (!form_) return;
  // form_ is cleared after the unload; if that raises, the handle still holds the form and DONE
  // can be called again.
  mdl_Dialog::unloadForm(form_);
  form_ = nullptr;
}

bool cls_DialogProcess::ABORTED() {
  // The window is asked first, so without one the call fails before PROCESS is touched.
  const bool aborted = dispatch::invoke(form_, "PROCESS_ABORT").toBool();
  if (!process_) raise(err::ObjectNotSet);
  process_->setABORT(aborted);
  return process_->ABORT();
}

void cls_DialogProcess::levelUpdate(const Ref<cls_ProcessLevel>& pLevel) {
  if (pLevel->hasRange()) {
    // The bar is fetched once for the three writes. The value goes last, when both limits of the
    // new level are in place.
    const ObjectRef b = bar();
    dispatch::let(b, "ValueMax", Variant(pLevel->MAX));
    dispatch::let(b, "ValueMin", Variant(pLevel->MIN));
    dispatch::let(b, "ValueCur", Variant(pLevel->VALUE));
  }
  dispatch::let(dispatch::get(form_, "lab_Details").toObject(), "CAPTION", Variant(pLevel->DETAILS));
  // Lets the window repaint at each level event, although the caller is still busy with its work.
  UPDATE();
}

}  // namespace zrv::stavik
