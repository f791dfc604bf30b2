// STAND-INS of the progress, help and XML inspector windows; see DialogFormStandIns.h.
#include "classlib/ui/DialogFormStandIns.h"

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/NumberText.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

ZRV_CLASS(frm_DialogProcessBar, kLibrary, ClassKind::NotCreatable, "") {
  c.prop("ValueMin", &frm_DialogProcessBar::ValueMin, &frm_DialogProcessBar::setValueMin);
  c.prop("ValueMax", &frm_DialogProcessBar::ValueMax, &frm_DialogProcessBar::setValueMax);
  c.prop("ValueCur", &frm_DialogProcessBar::ValueCur, &frm_DialogProcessBar::setValueCur);
}

ZRV_CLASS(frm_DialogProcessLabel, kLibrary, ClassKind::NotCreatable, "") {
  c.prop("CAPTION", &frm_DialogProcessLabel::CAPTION, &frm_DialogProcessLabel::setCAPTION);
  c.defaultMember("CAPTION");
}

ZRV_CLASS(frm_DialogProcess, kLibrary, ClassKind::NotCreatable, "") {
  c.get("CONNECT", &frm_DialogProcess::CONNECT);
  c.propSet("PROCESS", &frm_DialogProcess::PROCESS, &frm_DialogProcess::setPROCESS);
  c.method("PROCESS_ABORT", &frm_DialogProcess::PROCESS_ABORT);
  c.method("SHOW", &frm_DialogProcess::SHOW, {opt("pModal")});
  c.method("UNLOAD", &frm_DialogProcess::UNLOAD);
  c.get("bar", &frm_DialogProcess::bar);
  c.get("lab_Details", &frm_DialogProcess::lab_Details);
}

ZRV_CLASS(StandInHypertext, kLibrary, ClassKind::NotCreatable, "") {
  c.field("SOURCE", &StandInHypertext::SOURCE);
  c.field("DATA", &StandInHypertext::DATA);
  c.field("PAGE", &StandInHypertext::PAGE);
}

ZRV_CLASS(frm_DialogHelpHyper, kLibrary, ClassKind::NotCreatable, "") {
  c.get("HYPERTEXT", &frm_DialogHelpHyper::HYPERTEXT);
  c.method("FULLSELECT", &frm_DialogHelpHyper::FULLSELECT, {"pSource", "pData", "pPage"});
}

ZRV_CLASS(frm_DialogHelp, kLibrary, ClassKind::NotCreatable, "") {
  c.get("CONNECT", &frm_DialogHelp::CONNECT);
  c.method("SHOW", &frm_DialogHelp::SHOW, {opt("pModal")});
  c.method("Form_Load", &frm_DialogHelp::Form_Load);
  c.method("UNLOAD", &frm_DialogHelp::UNLOAD);
  c.field("vVisible", &frm_DialogHelp::vVisible);
  c.get("cHyper", &frm_DialogHelp::cHyper);
}

ZRV_CLASS(frm_DialogXMLInspector, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("XML", &frm_DialogXMLInspector::XML, &frm_DialogXMLInspector::setXML);
  c.field("TITLE", &frm_DialogXMLInspector::TITLE);
  c.method("SHOW", &frm_DialogXMLInspector::SHOW, {opt("pModal")});
  c.method("UNLOAD", &frm_DialogXMLInspector::UNLOAD);
}

namespace {

struct DialogFormsMade {
  Ref<frm_DialogProcess> process;
  Ref<frm_DialogHelp> help;
  Ref<frm_DialogXMLInspector> inspector;
  int32_t processCount = 0;
  int32_t helpCount = 0;
};
DialogFormsMade& dialogFormsMade() {
  thread_local ThreadObject<DialogFormsMade> made;
  return *made;
}

ObjectRef makeProcessWindow() {
  auto f = make<frm_DialogProcess>();
  dialogFormsMade().process = f;
  ++dialogFormsMade().processCount;
  return f;
}
ObjectRef makeHelpWindow() {
  auto f = make<frm_DialogHelp>();
  dialogFormsMade().help = f;
  ++dialogFormsMade().helpCount;
  return f;
}
ObjectRef makeInspector() {
  auto f = make<frm_DialogXMLInspector>();
  dialogFormsMade().inspector = f;
  return f;
}
const bool dialogFormStandInsRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_DialogProcess", &makeProcessWindow),
     mdl_Dialog::hRegisterStandIn("frm_DialogHelp", &makeHelpWindow),
     mdl_Dialog::hRegisterStandIn("frm_DialogXMLInspector", &makeInspector), true);

std::string numberStep(const char* name, double v) { return std::string(name) + "=" + numtext::formatDoubleInvariant(v); }

}  // namespace

void frm_DialogProcessBar::setValueMin(double v) {
  min_ = v;
  if (log) log->push_back(numberStep("ValueMin", v));
}
void frm_DialogProcessBar::setValueMax(double v) {
  max_ = v;
  if (log) log->push_back(numberStep("ValueMax", v));
}
void frm_DialogProcessBar::setValueCur(double v) {
  cur_ = v;
  if (log) log->push_back(numberStep("ValueCur", v));
}

void frm_DialogProcessLabel::setCAPTION(const std::string& v) {
  caption_ = v;
  if (log) log->push_back("CAPTION=" + v);
}

frm_DialogProcess::frm_DialogProcess()
    : connect_(make<cls_Connect>()), bar_(make<frm_DialogProcessBar>()), details_(make<frm_DialogProcessLabel>()) {
  bar_->log = log_;
  details_->log = log_;
}

void frm_DialogProcess::SHOW(const Variant& pModal) {
  // The load handler, as the window's first showing runs it.
  if (!loaded) {
    const auto& d = connect_->DIALOG();
    caption = d->TITLE;
    description = d->MESSAGE;
    iconPath = d->PARAMETER;
    iconPicture = d->ICON.isObject() ? d->ICON.toObject() : nullptr;
    iconShown = !iconPath.empty() || iconPicture != nullptr;
    canAbort = d->FLAGS != 0;
    d->CHOICE = 0;
    loaded = true;
  }
  log_->push_back(pModal.isMissing() ? "SHOW" : "SHOW " + pModal.toString());
}

void frm_DialogProcess::UNLOAD() {
  loaded = false;
  log_->push_back("UNLOAD");
}

void frm_DialogProcess::pressAbort() {
  connect_->DIALOG()->CHOICE = 2;
  if (process_) process_->setABORT(true);
}

void frm_DialogHelpHyper::FULLSELECT(int32_t pSource, const std::string& pData, const std::string& pPage) {
  engine_->SOURCE = pSource;
  engine_->DATA = pData;
  engine_->PAGE = pPage;
}

bool frm_DialogProcess::PROCESS_ABORT() const { return connect_->DIALOG()->CHOICE == 2; }

frm_DialogHelp::frm_DialogHelp() : connect_(make<cls_Connect>()), hyper_(make<frm_DialogHelpHyper>()) {}

void frm_DialogHelp::SHOW(const Variant& pModal) {
  steps_.push_back(pModal.isMissing() ? "SHOW" : "SHOW " + pModal.toString());
}

void frm_DialogHelp::Form_Load() {
  hyper_->FULLSELECT(connect_->DIALOG()->MODE, connect_->FILE()->NAME, connect_->DIALOG()->MESSAGE);
  icon = "Ico\\32\\Computer\\Signs\\help.ico";
  topmost = true;
  vVisible = true;
  steps_.push_back("Form_Load");
}

void frm_DialogHelp::UNLOAD() {
  vVisible = false;
  steps_.push_back("UNLOAD");
}

void frm_DialogXMLInspector::SHOW(const Variant& pModal) { shows.push_back(pModal.isMissing() ? -1 : pModal.toLong()); }

namespace DialogFormStandIns {
Ref<frm_DialogProcess> lastProcessWindow() { return dialogFormsMade().process; }
Ref<frm_DialogHelp> lastHelpWindow() { return dialogFormsMade().help; }
Ref<frm_DialogXMLInspector> lastInspector() { return dialogFormsMade().inspector; }
int32_t processWindowsMade() { return dialogFormsMade().processCount; }
int32_t helpWindowsMade() { return dialogFormsMade().helpCount; }
void reset() { dialogFormsMade() = DialogFormsMade{}; }
}  // namespace DialogFormStandIns

}  // namespace zrv::stavik
