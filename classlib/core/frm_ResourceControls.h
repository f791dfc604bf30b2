// The library's hidden control-resource form: one per thread, made on first use, never shown. Its
// ScaleX and ScaleY convert one pixel into another surface's scale mode, and its picture box
// pic_BufferFetch (invisible, in pixels, taking the size of its picture) holds a picture while it
// is measured and drawn: callers set its Picture and read Picture, ScaleWidth and ScaleHeight.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

namespace zrv::stavik {

class frm_ResourceControls : public forms::Form {
  ZRV_OBJECT(frm_ResourceControls)
 public:
  frm_ResourceControls();

  // The calling thread's form, loaded. A form whose window the layer took away (a reset of the
  // window layer) is replaced by a new one.
  static Ref<frm_ResourceControls> instance();

  forms::PictureBox& pic_BufferFetch() { return control<forms::PictureBox>("pic_BufferFetch"); }
};

}  // namespace zrv::stavik
