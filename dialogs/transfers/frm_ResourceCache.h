// The dialog library's hidden resource form, one per thread (made on first use): its picture box
// pic_Combine composes a package picture with a state overlay painted over it at 0,0 in the
// overlay's own size, for the download window's image list.
#pragma once

#include <string>

#include "platform/Declare.h"
#include "platform/forms/Form.h"

namespace zrv::forms {
class PictureBox;
}

namespace zrv::gorvan {

class frm_ResourceCache : public forms::Form {
  ZRV_OBJECT(frm_ResourceCache)
 public:
  frm_ResourceCache();
  forms::PictureBox& pic_Combine();

  // The thread's form.
  static Ref<frm_ResourceCache> current();
  // pBase with pOverlay painted over it: persistent drawing on, the base as the box's picture, the
  // overlay at 0,0, the box's image taken, persistent drawing off and the box cleared. Nothing when
  // a step fails.
  ObjectRef combine(const ObjectRef& pBase, const ObjectRef& pOverlay);
};

}  // namespace zrv::gorvan
