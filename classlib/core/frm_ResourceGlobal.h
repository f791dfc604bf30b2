// The library's hidden resource form: one per thread, made on first use, never shown. Its picture
// boxes are scratch surfaces for other classes: pic_Clip (a picture is put there to be measured
// and copied; it starts in the system's window colours), pic_Buffer, and the control array
// pic_Menu, whose elements keep the bitmaps that menus show (cls_APIGUIMenu.ICON loads one per
// call and none is ever unloaded, so a menu never shows a bitmap that is gone while the form
// lives). Every box has pixels as its scale, keeps its drawing (AutoRedraw), takes the size of a
// picture assigned to it and has no border.
#pragma once

#include <cstdint>

#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

namespace zrv::stavik {

class frm_ResourceGlobal : public forms::Form {
  ZRV_OBJECT(frm_ResourceGlobal)
 public:
  frm_ResourceGlobal();

  // The calling thread's form, loaded. A form whose window the layer took away (a reset of the
  // window layer) is replaced by a new one.
  static Ref<frm_ResourceGlobal> instance();

  forms::PictureBox& pic_Clip() { return control<forms::PictureBox>("pic_Clip"); }
  forms::PictureBox& pic_Buffer() { return control<forms::PictureBox>("pic_Buffer"); }
  forms::PictureBox& pic_Menu(int16_t index) { return control<forms::PictureBox>("pic_Menu", index); }
  // Loads the pic_Menu element one above the highest one loaded and answers it.
  forms::PictureBox& loadMenuPicture();
  // How many pic_Menu elements are loaded (element 0 included).
  int32_t menuPictureCount();
};

}  // namespace zrv::stavik
