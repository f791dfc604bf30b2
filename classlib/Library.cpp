// Self-registration entry points of the main class library.
#include "classlib/Library.h"
#include "platform/Component.h"

ZRV_COMPONENT_LIBRARY(zrv::stavik::kLibrary)
