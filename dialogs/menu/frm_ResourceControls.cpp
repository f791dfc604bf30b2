/*
 * Builds the hidden form from a design text held in the code and hands each thread its own
 * instance through one static accessor.
 */
#include "dialogs/menu/frm_ResourceControls.h"

#include <string_view>

#include "classlib/core/ThreadForm.h"

namespace zrv::gorvan {

namespace {
// The control names here must match the ones the accessors pass to control<>(), and ScaleMode 3
// makes the box measure in pixels.
constexpr std::string_view kDesign = R"(ZRVFORM 1
Begin Form frm_ResourceControls
  Caption = "frm_ResourceControls"
  ShowInTaskbar = False
  Begin PictureBox pic_Icon2Pic
    Visible = False
    ScaleMode = 3
    AutoRedraw = True
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 0
    Width = 480
    Height = 480
  End
  Begin MSComctlLib.ImageList img_Convert
  End
End
)";
}  // namespace

ZRV_CLASS(frm_ResourceControls, "ZRV_Gorvan", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_ResourceControls::frm_ResourceControls() : Form(kDesign) {}

Ref<frm_ResourceControls> frm_ResourceControls::current() { return stavik::threadForm<frm_ResourceControls>(); }

}  // namespace zrv::gorvan
