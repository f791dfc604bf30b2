// The folder favourite dialog "frm_DialogFolderFavorite" ("Ordner-Favorit erstellen"): the user
// completes a new favourite before its opener stores it: name, description, icon and the store
// (the user's own favourites, which every application sees, or the calling application's). The
// opener makes the form directly, sets FAVORITE (never made by the form), shows it modally and
// reads OK and USER; the favourite is edited in place, and only on an accepted OK.
//
// An application without a registry base keeps no settings of its own: then only the user's
// store is offered (the other option hidden) and USER comes back True.
#pragma once

#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class TextBox;
}
namespace zrv::kavrin {
class ctl_Image;
class ctl_Option;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_DialogFolderFavorite;
}

namespace zrv::gorvan {

class frm_DialogFolderFavorite : public DialogForm {
  ZRV_OBJECT(frm_DialogFolderFavorite)
 public:
  static constexpr const char* kDefaultIcon = "Ico\\16\\Computer\\folders\\Favorite.ico";

  frm_DialogFolderFavorite();
  // The form description the window is made from.
  static const char* description();
  // Shows a new form for pFavorite: false when aborted; pUser the chosen store.
  static bool hEdit(const Ref<stavik::cls_DialogFolderFavorite>& pFavorite, bool& pUser);

  Ref<stavik::cls_DialogFolderFavorite> FAVORITE;
  bool USER = false;
  bool OK = false;

  forms::TextBox& txt_Name();
  forms::TextBox& txt_Target();
  forms::TextBox& txt_Description();
  kavrin::ctl_Image& img_Icon();
  kavrin::ctl_Option& opt_User();
  kavrin::ctl_Option& opt_Application();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
  // "DIALOG.OK();", "DIALOG.ABORT();", "DIALOG.HELP();" in any case; "CHANGEICON" exactly.
  void command(const std::string& pCommand);
  void hChooseIcon();
};

}  // namespace zrv::gorvan
