// The hidden resource form; see frm_ResourceGlobal.h.
#include "classlib/core/frm_ResourceGlobal.h"

#include <algorithm>
#include <string_view>

#include "classlib/Library.h"
#include "classlib/core/ThreadForm.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(frm_ResourceGlobal, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

// pic_Clip's colours are the system's window background (&H80000005&) and window text
// (&H80000008&); the other boxes keep the picture box's own defaults.
constexpr std::string_view kResourceGlobalDesign = R"(ZRVFORM 1
Begin Form frm_ResourceGlobal
  Caption = "frm_ResourceGlobal"
  ShowInTaskbar = False
  Begin PictureBox pic_Clip
    ScaleMode = 3
    AutoRedraw = True
    AutoSize = True
    BorderStyle = 0
    BackColor = &H80000005&
    ForeColor = &H80000008&
    TabStop = False
    Left = 0
    Top = 0
    Width = 480
    Height = 480
  End
  Begin PictureBox pic_Menu(0)
    ScaleMode = 3
    AutoRedraw = True
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 600
    Top = 0
    Width = 480
    Height = 480
  End
  Begin PictureBox pic_Buffer
    ScaleMode = 3
    AutoRedraw = True
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 1200
    Top = 0
    Width = 480
    Height = 480
  End
End
)";

}  // namespace

frm_ResourceGlobal::frm_ResourceGlobal() : Form(kResourceGlobalDesign) {}

// The form belongs to the calling thread, so pictures loaded through it are not found in the form
// another thread gets.
Ref<frm_ResourceGlobal> frm_ResourceGlobal::instance() { return threadForm<frm_ResourceGlobal>(); }

// Scans the loaded elements for the highest index and loads the one above it. With elements 0, 1
// and 4 present, highest becomes 4 and element 5 is loaded; the gap at 2 and 3 is not filled.
forms::PictureBox& frm_ResourceGlobal::loadMenuPicture() {
  // Starting at 0 matches the design, which brings pic_Menu(0), so the first call loads element 1.
  int16_t highest = 0;
  for (const Ref<forms::Control>& c : controls())
    if (equalsNoCase(c->Name(), "pic_Menu")) highest = std::max(highest, c->Index());
  return dynamic_cast<forms::PictureBox&>(loadElement("pic_Menu", static_cast<int16_t>(highest + 1)));
}

// Counts elements instead of looking at indexes: a new form gives 1, and two calls of
// loadMenuPicture make it 3. With gaps in the array the count is not the next free index.
int32_t frm_ResourceGlobal::menuPictureCount() {
  int32_t n = 0;
  for (const Ref<forms::Control>& c : controls())
    if (equalsNoCase(c->Name(), "pic_Menu")) ++n;
  return n;
}

}  // namespace zrv::stavik
