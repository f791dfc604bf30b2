// The graphics-engine class library's self-registration entry points (regsvr32).
#include "engineclasses/Library.h"

#include "platform/Component.h"

ZRV_COMPONENT_LIBRARY(zrv::lomast::kLibrary)
