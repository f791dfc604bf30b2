// Design presets of the button: before every redraw the button fills the parts of its face style
// that its properties leave unset (colours equal to kUnsetColor, an empty caption, no icon) from
// the preset its Design and DesignButton choose.
#pragma once

#include <cstdint>

#include "controls/foundation/FaceRecord.h"

namespace zrv::kavrin::mdl_Designs {

// Only design 1 with selector 1 changes anything. DesignButton 10-13 take the red, green, blue
// and gold schemes for the face; 20-24 and 30-36 give a caption and an icon where the record has
// none; every value then fills what is still unset from the blue-grey scheme.
void hApplyDesign(FaceStyle& pRecord, int32_t pDesign, int32_t pSelector, int32_t pDesignButton);

}  // namespace zrv::kavrin::mdl_Designs
