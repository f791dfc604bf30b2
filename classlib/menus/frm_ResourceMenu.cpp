/*
 * Builds the hidden form from an embedded design text and looks its image lists up by control
 * name, so a control renamed in the design must be renamed in the lookups here and in the header
 * as well.
 */
#include "classlib/menus/frm_ResourceMenu.h"

#include "classlib/Library.h"
#include "classlib/core/ThreadForm.h"

namespace zrv::stavik {

namespace {

constexpr const char* kMenuFormDesign = R"(ZRVFORM 1
Begin Form frm_ResourceMenu
  Caption = "frm_ResourceMenu"
  ScaleMode = 3
  Visible = False
  ShowInTaskbar = False
  Begin Label lab_Menu
    BackColor = &H80000016&
    Font = font("Tahoma", 8.25, 400, False, False, False, 0)
  End
  Begin MSComctlLib.ImageList img_Menu16
  End
  Begin MSComctlLib.ImageList img_Menu20
  End
  Begin MSComctlLib.ImageList img_Menu32
  End
  Begin MSComctlLib.ImageList img_Menu
  End
End
)";

}  // namespace

ZRV_CLASS(frm_ResourceMenu, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_ResourceMenu::frm_ResourceMenu() : Form(kMenuFormDesign) {}

Ref<frm_ResourceMenu> frm_ResourceMenu::current() { return threadForm<frm_ResourceMenu>(); }

forms::ImageList& frm_ResourceMenu::icons(int32_t iconSize) {
  switch (iconSize) {
    case 16:
      return control<forms::ImageList>("img_Menu16");
    case 20:
      return control<forms::ImageList>("img_Menu20");
    case 32:
      return control<forms::ImageList>("img_Menu32");
    // Sizes 24 and 48, for instance, share this list, and whichever stores its icon first fixes
    // the image size for both.
    default:
      return control<forms::ImageList>("img_Menu");
  }
}

}  // namespace zrv::stavik
