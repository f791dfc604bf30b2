// See cls_StringCompare.h.
#include "classlib/tools/cls_StringCompare.h"

#include "classlib/Library.h"

namespace zrv::stavik {

// Registers the class without adding a method; the cast silences the unused-parameter warning.
ZRV_CLASS(cls_StringCompare, kLibrary, ClassKind::NotCreatable, "") { (void)c; }

}  // namespace zrv::stavik
