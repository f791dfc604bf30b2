// The hidden resource form of the engine classes, one per thread, never shown: its picture boxes
// are the surfaces on which images render text (pic_Text), texture frames rescale pictures
// (pic_Scale) and IMPORT loads picture files (pic_LoadBuffer); img_Icons is an image list of small
// pictures for programs that want them.
//
// Design (pixels throughout, persistent images on):
//   pic_Text        no border; the forms layer's default font until a TEXTFORMAT member sets one,
//                   kept for the life of the form
//   pic_Scale       no border
//   pic_LoadBuffer  no border, AutoSize: it takes the size of the picture loaded into it
#pragma once

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"

namespace zrv::lomast {

class frm_Resource : public forms::Form {
  ZRV_OBJECT(frm_Resource)
 public:
  frm_Resource();

  // The calling thread's form (made and loaded on first use).
  static Ref<frm_Resource> current();

  forms::PictureBox& pic_Text() { return control<forms::PictureBox>("pic_Text"); }
  forms::PictureBox& pic_Scale() { return control<forms::PictureBox>("pic_Scale"); }
  forms::PictureBox& pic_LoadBuffer() { return control<forms::PictureBox>("pic_LoadBuffer"); }
  forms::ImageList& img_Icons() { return control<forms::ImageList>("img_Icons"); }
};

}  // namespace zrv::lomast
