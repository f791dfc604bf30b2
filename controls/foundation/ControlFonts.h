// The fonts the drawn controls start with, and the check a control's font property makes on the
// object it is given.
#pragma once

#include "platform/Declare.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

// A new 8-point Tahoma, upright, bold as asked: the caption font of a new button, panel, option
// or frame (the frame's title is the bold one).
Ref<draw::StdFont> tahomaControlFont(bool bold);

// The font object a control is given: none for nothing, the font itself, and TypeMismatch for any
// other object, raised before the control changes anything.
Ref<draw::StdFont> fontFromObject(const ObjectRef& pValue);

}  // namespace zrv::kavrin
