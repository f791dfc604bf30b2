// The hidden graphics form of a thread: its picture boxes are the off-screen surfaces on which the
// bitmap tools rescale pictures (pic_Scale) and the file tools draw extracted icons over a
// background colour (pic_Convert). It is never shown.
//
// One form per thread, made on first use and kept for as long as the thread's shared services
// live, so rescaling calls of one thread share one surface and threads never share one. Each call
// clears and resizes the surface it uses; what a call returns is a new picture copied from the
// surface's persistent image, which later calls do not change.
//
// Design (pixels throughout):
//   pic_Convert  no border, persistent image on, back colour light magenta (0xFF00FF)
//   pic_Scale    no border, back colour black
//   img_Convert  image list with the mask colour magenta (0xFF00FF)
#pragma once

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"

namespace zrv::stavik {

class frm_ResourceGraphics : public forms::Form {
  ZRV_OBJECT(frm_ResourceGraphics)
 public:
  frm_ResourceGraphics();

  // The calling thread's form (made and loaded on first use).
  static Ref<frm_ResourceGraphics> current();

  forms::PictureBox& pic_Convert() { return control<forms::PictureBox>("pic_Convert"); }
  forms::PictureBox& pic_Scale() { return control<forms::PictureBox>("pic_Scale"); }
  forms::ImageList& img_Convert() { return control<forms::ImageList>("img_Convert"); }
};

}  // namespace zrv::stavik
