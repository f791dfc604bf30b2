// The update program's hidden picture form: three image lists of 16, 20 and 32 pixels whose
// keyed pictures its own windows and dialogs show (mdl_API::hGetIcon). The pictures are drawn
// when the form loads: a sign in a colour by kind (a check for yes, a cross for no, abort and
// stop, "!" for attention, "i" for the informative ones, an arrow for lt, a folder, else a sheet).
#pragma once

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"

namespace zrv::pellor {

class frm_ResourceIcons : public forms::Form {
  ZRV_OBJECT(frm_ResourceIcons)
 public:
  frm_ResourceIcons();
  forms::ImageList& img_Icons16() { return control<forms::ImageList>("img_Icons16"); }
  forms::ImageList& img_Icons20() { return control<forms::ImageList>("img_Icons20"); }
  forms::ImageList& img_Icons32() { return control<forms::ImageList>("img_Icons32"); }
  void Form_Load() override;

  // The thread's form, loaded on first use.
  static Ref<frm_ResourceIcons> current();
};

}  // namespace zrv::pellor
