// The hidden component resource form of a thread: its picture is the default splash picture of a
// component description, and the second image of its image list img_Icons gives the default
// component icon. It is never shown. The pictures are drawn here, at first use.
//
// Design:
//   frm_ResourceCOM   Picture: the splash picture (500 x 300 pixels)
//   img_Icons         32 x 32; image 1 a document, image 2 the component (a box)
#pragma once

#include "platform/Declare.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"

namespace zrv::stavik {

class frm_ResourceCOM : public forms::Form {
  ZRV_OBJECT(frm_ResourceCOM)
 public:
  frm_ResourceCOM();

  // The calling thread's form (made, filled and loaded on first use).
  static Ref<frm_ResourceCOM> current();

  forms::ImageList& img_Icons() { return control<forms::ImageList>("img_Icons"); }
  // New picture objects each time, so a description that replaces its picture changes nothing here.
  Ref<draw::StdPicture> splashPicture();
  Ref<draw::StdPicture> defaultIcon();

  void Form_Load() override;
};

}  // namespace zrv::stavik
