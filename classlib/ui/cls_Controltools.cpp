// STAND-IN of the control tools; see cls_Controltools.h.
#include "classlib/ui/cls_Controltools.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/ui/cls_ControltoolsImageList.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Controltools, kLibrary, ClassKind::NotCreatable, "") { c.get("IMAGELIST", &cls_Controltools::IMAGELIST); }
ZRV_SERVICE_STANDIN("CONTROLTOOLS", cls_Controltools);

Ref<cls_ControltoolsImageList> cls_Controltools::IMAGELIST() {
  // Callers of one instance share this object, which works because the image-list finder holds no
  // state that one caller could disturb for another.
  if (!imageList_) imageList_ = make<cls_ControltoolsImageList>();
  return imageList_;
}

}  // namespace zrv::stavik
