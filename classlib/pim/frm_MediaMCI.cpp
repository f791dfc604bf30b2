/*
 * Builds a form from a design text and hands out the MIDI control on it as a typed reference.
 */
#include "classlib/pim/frm_MediaMCI.h"

#include <string_view>

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(frm_MediaMCI, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.get("MIDI", &frm_MediaMCI::MIDI);
}

namespace {

constexpr std::string_view kMediaMciDesign = R"(ZRVFORM 1
Begin Form frm_MediaMCI
  Caption = "frm_MediaMCI"
  ShowInTaskbar = False
  Begin MCI.MMControl MIDI
    Visible = False
    DeviceType = "Sequencer"
  End
End
)";

}  // namespace

frm_MediaMCI::frm_MediaMCI() : Form(kMediaMciDesign) {}

Ref<devices::MMControl> frm_MediaMCI::MIDI() {
  // The name must match the control in the design text. The cast gives null for a control of
  // another type.
  return std::dynamic_pointer_cast<devices::MMControl>(control<devices::MMControl>("MIDI").self());
}

}  // namespace zrv::stavik
