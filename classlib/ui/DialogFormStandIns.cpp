// STAND-INS of the help and XML inspector windows; see DialogFormStandIns.h.
#include "classlib/ui/DialogFormStandIns.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/ThreadExit.h"

namespace zrv::stavik {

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

// The counted references keep the newest form of each kind alive after its caller has let go of
// it, so tests can still read what it recorded.
struct DialogFormsMade {
  Ref<frm_DialogHelp> help;
  Ref<frm_DialogXMLInspector> inspector;
  int32_t helpCount = 0;
};
// Each thread gets its own record, so forms made on one thread do not show up in the counts or
// last forms of another.
DialogFormsMade& dialogFormsMade() {
  thread_local ThreadObject<DialogFormsMade> made;
  return *made;
}

// Takes the place of the last help window and counts it. Making a second window drops this
// record's hold on the first, while helpCount goes on to 2.
ObjectRef makeHelpWindow() {
  auto f = make<frm_DialogHelp>();
  dialogFormsMade().help = f;
  ++dialogFormsMade().helpCount;
  return f;
}
// Inspectors are remembered but not counted; helpCount covers help windows alone.
ObjectRef makeInspector() {
  auto f = make<frm_DialogXMLInspector>();
  dialogFormsMade().inspector = f;
  return f;
}
// The comma expression runs both registrations while this unit's statics are initialised; the
// constant itself carries no information. The bridge can make these forms by name only after that
// has happened.
const bool dialogFormStandInsRegistered =
    (mdl_Dialog::hRegisterStandIn("frm_DialogHelp", &makeHelpWindow),
     mdl_Dialog::hRegisterStandIn("frm_DialogXMLInspector", &makeInspector), true);

}  // namespace

// Overwrites all three values, so the engine object holds the last request and no history.
void frm_DialogHelpHyper::FULLSELECT(int32_t pSource, const std::string& pData, const std::string& pPage) {
  engine_->SOURCE = pSource;
  engine_->DATA = pData;
  engine_->PAGE = pPage;
}

// Both parts exist from construction, so a caller can fill CONNECT before the window is shown or
// loaded.
frm_DialogHelp::frm_DialogHelp() : connect_(make<cls_Connect>()), hyper_(make<frm_DialogHelpHyper>()) {}

// An omitted argument records "SHOW", a given one is appended: SHOW with 1 records "SHOW 1".
// Showing neither loads the page nor sets vVisible; that is left to Form_Load.
void frm_DialogHelp::SHOW(const Variant& pModal) {
  steps_.push_back(pModal.isMissing() ? "SHOW" : "SHOW " + pModal.toString());
}

// Takes its page from the parameter block at this moment, so MODE, NAME and MESSAGE must be set
// before; later changes do not reach the control. Blocks nobody has touched are made on reading
// and give their defaults.
void frm_DialogHelp::Form_Load() {
  hyper_->FULLSELECT(connect_->DIALOG()->MODE, connect_->FILE()->NAME, connect_->DIALOG()->MESSAGE);
  icon = "Ico\\32\\Computer\\Signs\\help.ico";
  topmost = true;
  vVisible = true;
  steps_.push_back("Form_Load");
}

// Clears the flag alone: the page, the icon and the parameter block stay readable. Each call adds
// its own step, so a double unload can be seen.
void frm_DialogHelp::UNLOAD() {
  vVisible = false;
  steps_.push_back("UNLOAD");
}

// An explicit -1 looks the same as an omitted argument in this list.
void frm_DialogXMLInspector::SHOW(const Variant& pModal) { shows.push_back(pModal.isMissing() ? -1 : pModal.toLong()); }

namespace DialogFormStandIns {
Ref<frm_DialogHelp> lastHelpWindow() { return dialogFormsMade().help; }
Ref<frm_DialogXMLInspector> lastInspector() { return dialogFormsMade().inspector; }
int32_t helpWindowsMade() { return dialogFormsMade().helpCount; }
void reset() { dialogFormsMade() = DialogFormsMade{}; }
}  // namespace DialogFormStandIns

}  // namespace zrv::stavik
