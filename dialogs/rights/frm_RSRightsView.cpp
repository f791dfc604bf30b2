/*
 * Sets up the viewing flavour of the shared rights window: same base and same design builder as
 * the editor, but built with false and without an abort button.
 */
#include "dialogs/rights/frm_RSRightsView.h"

#include <string>

#include "controls/buttons/ctl_CmdBar.h"
#include "dialogs/cls_CoreDialog.h"

namespace zrv::gorvan {

namespace {

[[maybe_unused]] const bool kRightsViewRegistered =
    registerForm("frm_RSRightsView", [] { return ObjectRef(make<frm_RSRightsView>()); });

}  // namespace

// Unlike the editor's table, this one does not declare vAbsolute.
ZRV_CLASS(frm_RSRightsView, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSRightsView;
  declareDialogFormMembers(c);
  c.field("vOK", static_cast<bool C::*>(&C::vOK));
  c.propSet("vRightSets", &C::vRightSetsObject, &C::setvRightSets);
  c.propSet("vRights", &C::vRightsObject, &C::setvRights);
}

const char* frm_RSRightsView::design() {
  static const std::string text = rightSetsDesign("frm_RSRightsView", "Effektive Einstellungen ansehen");
  return text.c_str();
}

frm_RSRightsView::frm_RSRightsView() : RightSetsForm(design(), false) {}

// Overrides the base's hook, because the shared design brings the abort button along.
void frm_RSRightsView::dressWindow() { control<kavrin::ctl_CmdBar>("bar_Buttons").letbutAbort(false); }

}  // namespace zrv::gorvan
