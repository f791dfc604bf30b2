/*
 * Gives each thread a hidden form whose controls serve as work surfaces. The controls come from a
 * text design, and the service set makes the form or finds the existing one when it is asked for.
 */
#include "engineclasses/frm_Resource.h"

#include "classlib/core/Services.h"
#include "engineclasses/Library.h"

namespace zrv::lomast {

namespace {

// The control names here must match those the accessors in the class look up by text; the compiler
// does not compare them.
constexpr const char* kResourceFormDesign = R"(ZRVFORM 1
Begin Form frm_Resource
  Caption = "frm_Resource"
  ScaleMode = 3
  Visible = False
  ShowInTaskbar = False
  Begin PictureBox pic_Text
    BorderStyle = 0
    AutoRedraw = True
    ScaleMode = 3
  End
  Begin PictureBox pic_Scale
    BorderStyle = 0
    AutoRedraw = True
    ScaleMode = 3
  End
  Begin PictureBox pic_LoadBuffer
    BorderStyle = 0
    AutoRedraw = True
    AutoSize = True
    ScaleMode = 3
  End
  Begin MSComctlLib.ImageList img_Icons
    ImageWidth = 16
    ImageHeight = 16
  End
End
)";

// The service set keeps one form per thread and drops it with the thread's other services.
constexpr const char* kResourceFormService = "ZRV_Lomast.RESOURCEFORM";

}  // namespace

ZRV_CLASS(frm_Resource, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }
ZRV_SERVICE(kResourceFormService, frm_Resource);

frm_Resource::frm_Resource() : Form(kResourceFormDesign) {}

Ref<frm_Resource> frm_Resource::current() {
  auto form = stavik::Services::get<frm_Resource>(kResourceFormService);
  // Tested at each call, so a form that was unloaded in the meantime is loaded again.
  if (!form->loaded()) form->loadForm();
  return form;
}

}  // namespace zrv::lomast
