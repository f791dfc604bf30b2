// The hidden control-resource form; see frm_ResourceControls.h.
#include "classlib/core/frm_ResourceControls.h"

#include <string_view>

#include "classlib/Library.h"
#include "classlib/core/ThreadForm.h"

namespace zrv::stavik {

ZRV_CLASS(frm_ResourceControls, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

// The box is invisible, but with AutoRedraw its drawing goes into a bitmap that is kept in memory,
// so it can be drawn on and read back without being on screen.
constexpr std::string_view kResourceControlsDesign = R"(ZRVFORM 1
Begin Form frm_ResourceControls
  Caption = "frm_ResourceControls"
  ShowInTaskbar = False
  Begin PictureBox pic_BufferFetch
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
End
)";

}  // namespace

frm_ResourceControls::frm_ResourceControls() : Form(kResourceControlsDesign) {}

// Ask again for each use instead of keeping the result: after a reset of the window layer a kept
// Ref would still hold the old form.
Ref<frm_ResourceControls> frm_ResourceControls::instance() { return threadForm<frm_ResourceControls>(); }

}  // namespace zrv::stavik
