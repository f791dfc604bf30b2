/*
 * Edits two on/off members of the selected controls through two check boxes.
 * PropertyPage_Initialize must run first, since it places the boxes that showSwitch and ticked
 * look up by name. A selection change then loads them from the first control, and an apply writes
 * them to each selected one.
 */
#include "controls/foundation/pag_Frame.h"

#include <utility>

#include "controls/Library.h"
#include "platform/Dispatch.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Frame, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

pag_Frame::pag_Frame() {
  setCaption("Frame");
  setPageSize(6615, 4740);
}

void pag_Frame::PropertyPage_Initialize() {
  label("lbl_Special", "Spezial:", 120, 1380, true);
  label("lbl_RamSensitiv", "RamSense", 300, 1680);
  label("lbl_AllRefresh", "AllRefresh", 300, 1980);
  for (const auto& [name, top] : {std::pair<const char*, float>{"opt_RamSensitiv", 1680}, {"opt_AllRefresh", 1980}}) {
    forms::Control& c = place("VB.CheckBox", name, 1080, top, 255, 255);
    own_.emplace_back(c.Click.connect([this] {
      // reading_ is true while the page fills its own boxes, so only clicks outside that time mark
      // it as changed.
      if (!reading_) setChanged(true);
    }));
  }
  setChanged(false);
}

void pag_Frame::PropertyPage_SelectionChanged() {
  if (SelectedCount() == 0) return;
  const ObjectRef c = SelectedControls(0);
  reading_ = true;
  showSwitch(c, "RamSensitive", "opt_RamSensitiv");
  showSwitch(c, "AllRefresh", "opt_AllRefresh");
  reading_ = false;
  setChanged(false);
}

void pag_Frame::PropertyPage_ApplyChanges() {
  const bool ram = ticked("opt_RamSensitiv");
  const bool all = ticked("opt_AllRefresh");
  for (int32_t i = 0; i < SelectedCount(); ++i) {
    const ObjectRef c = SelectedControls(i);
    for (const auto& [member, value] : {std::pair<const char*, bool>{"RamSensitive", ram}, {"AllRefresh", all}}) {
      // Each write has its own try, so a control that refuses one member still gets the other, and
      // the rest of the selection is still served.
      try {
        dispatch::let(c, member, Variant(value));
      } catch (const std::exception&) {
      }
    }
  }
}

}  // namespace zrv::kavrin
