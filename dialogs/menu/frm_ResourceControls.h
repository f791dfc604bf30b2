// The dialog library's hidden resource form of a thread, apart from the control library's form of
// that name: the picture box that flattens back pictures onto their fill colour (pic_Icon2Pic) and
// the image list that turns square pictures into icons (img_Convert), for the library's build of
// the drawing core. It is never shown.
#pragma once

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"

namespace zrv::gorvan {

class frm_ResourceControls : public forms::Form {
  ZRV_OBJECT(frm_ResourceControls)
 public:
  frm_ResourceControls();

  // The calling thread's form, loaded.
  static Ref<frm_ResourceControls> current();

  forms::PictureBox& pic_Icon2Pic() { return control<forms::PictureBox>("pic_Icon2Pic"); }
  forms::ImageList& img_Convert() { return control<forms::ImageList>("img_Convert"); }
};

}  // namespace zrv::gorvan
