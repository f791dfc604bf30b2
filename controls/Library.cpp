// The control library's self-registration entry points (regsvr32).
#include "controls/Library.h"

#include "platform/Component.h"

ZRV_COMPONENT_LIBRARY(zrv::kavrin::kLibrary)
