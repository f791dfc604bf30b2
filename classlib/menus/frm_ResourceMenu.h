// The hidden menu resource form of a thread: the label whose font name and back colour give two
// style defaults of every new menu entry, and the four image lists in which all menus of the
// thread cache their icons (one per icon size: 16, 20, 32 and the general list). It is never shown.
//
// Design:
//   lab_Menu     back colour system colour 22, font "Tahoma" 8.25
//   img_Menu16, img_Menu20, img_Menu32, img_Menu   image lists, sized by the first icon added
#pragma once

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/StdControls.h"

namespace zrv::stavik {

class frm_ResourceMenu : public forms::Form {
  ZRV_OBJECT(frm_ResourceMenu)
 public:
  frm_ResourceMenu();

  // The calling thread's form (made and loaded on first use).
  static Ref<frm_ResourceMenu> current();

  forms::Label& lab_Menu() { return control<forms::Label>("lab_Menu"); }
  // The list for an icon size: 16, 20 and 32 have their own, any other size the general one.
  forms::ImageList& icons(int32_t iconSize);
};

}  // namespace zrv::stavik
