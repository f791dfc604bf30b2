// The hidden form that holds a MIDI player: the multimedia control MIDI with its device type set
// to the sequencer. Every MIDI object has its own.
#pragma once

#include "platform/devices/MciControl.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

class frm_MediaMCI : public forms::Form {
  ZRV_OBJECT(frm_MediaMCI)
 public:
  frm_MediaMCI();
  Ref<devices::MMControl> MIDI();
};

}  // namespace zrv::stavik
