// STAND-IN for the file tool's network object; see cls_FileToolNetwork.h.
#include "classlib/system/cls_FileToolNetwork.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(cls_FileToolNetwork, kLibrary, ClassKind::NotCreatable, "") {}

}  // namespace zrv::stavik
