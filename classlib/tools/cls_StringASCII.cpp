// See cls_StringASCII.h.
#include "classlib/tools/cls_StringASCII.h"

#include "classlib/Library.h"

namespace zrv::stavik {

// The cast marks `c` as used, since the class registers no members.
ZRV_CLASS(cls_StringASCII, kLibrary, ClassKind::NotCreatable, "") { (void)c; }

}  // namespace zrv::stavik
