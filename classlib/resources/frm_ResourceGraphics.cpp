/*
 * Describes the hidden form as a text design, registers the class and a service that share this
 * one type, and hands out the calling thread's instance. The constructor passes the design to the
 * form base; current() fetches the instance from the service set and loads it before anyone gets
 * it.
 */
#include "classlib/resources/frm_ResourceGraphics.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"

namespace zrv::stavik {

namespace {

constexpr const char* kGraphicsFormDesign = R"(ZRVFORM 1
Begin Form frm_ResourceGraphics
  Caption = "frm_ResourceGraphics"
  ScaleMode = 3
  Visible = False
  ShowInTaskbar = False
  Begin PictureBox pic_Convert
    BorderStyle = 0
    AutoRedraw = True
    BackColor = &H00FF00FF&
    ScaleMode = 3
  End
  Begin PictureBox pic_Scale
    BorderStyle = 0
    BackColor = &H00000000&
    ScaleMode = 3
  End
  Begin MSComctlLib.ImageList img_Convert
    MaskColor = &H00FF00FF&
    UseMaskColor = True
  End
End
)";

// The service set keeps one form per thread and drops it with the thread's other services.
constexpr const char* kGraphicsFormService = "GRAPHICS.FORM";

}  // namespace

ZRV_CLASS(frm_ResourceGraphics, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }
ZRV_SERVICE(kGraphicsFormService, frm_ResourceGraphics);

frm_ResourceGraphics::frm_ResourceGraphics() : Form(kGraphicsFormDesign) {}

Ref<frm_ResourceGraphics> frm_ResourceGraphics::current() {
  auto form = Services::get<frm_ResourceGraphics>(kGraphicsFormService);
  // A form that is already loaded is left as it is, so repeated calls do not load it again.
  if (!form->loaded()) form->loadForm();
  return form;
}

}  // namespace zrv::stavik
