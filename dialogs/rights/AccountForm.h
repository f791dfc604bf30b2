// What the account editors share (the person's editor, the editor of service, module and system
// accounts, the quick editor and the rename form): the account they edit in place (vUser), the
// rights system around it (vRS, may be unset), their answer (vOK), the editing backup taken at
// load and put back on the abort road, the link buttons to the account's own and effective rights
// and settings, the symbol chooser, and the whole text selected as a box takes the focus.
//
// The link buttons act only with a rights system: without one they are hidden and their handlers
// do nothing. After the account's own rights or settings were edited, OK recomputes the effective
// sets of the rights system, so that a right taken away stops counting as the editor closes; the
// abort road needs no recomputation (the backup holds the effective sets as they were).
//
// No password ever enters a control here but a masked box being typed in, nor a caption, a
// message or an error's text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dialogs/rights/RightsForm.h"

namespace zrv::forms {
class ImageCombo;
class ImageList;
}  // namespace zrv::forms

namespace zrv::stavik {
class cls_RSUser;
class cls_RightSystem;
}  // namespace zrv::stavik

namespace zrv::gorvan {

class AccountForm : public RightsForm {
  ZRV_OBJECT(AccountForm)
 public:
  explicit AccountForm(std::string_view designText);

  bool vOK = false;
  ObjectRef vUserObject();
  void setvUser(const ObjectRef& pValue);
  ObjectRef vRSObject();
  void setvRS(const ObjectRef& pValue);

  void abortResult() override;
  // The link buttons as their Click runs them ("but_Rights", "but_TRights", "but_Settings",
  // "but_TSettings").
  void linkButton(const std::string& pName);

  template <class C>
  static void declareAccountMembers(ClassBuilder<C>& c) {
    declareDialogFormMembers(c);
    c.field("vOK", static_cast<bool C::*>(&AccountForm::vOK));
    c.propSet("vUser", forms::asMember<C>(&AccountForm::vUserObject), forms::asMember<C>(&AccountForm::setvUser));
    c.propSet("vRS", forms::asMember<C>(&AccountForm::vRSObject), forms::asMember<C>(&AccountForm::setvRS));
  }

 protected:
  // Raises "Object not set" without an account and takes the backup; vOK False.
  void beginAccount();
  // Blue underlined borderless text buttons; the rights buttons hidden without a rights system.
  void setupLinkButtons(std::initializer_list<std::pair<const char*, const char*>> pButtons);
  // Hooks the command bar, the link buttons and the boxes that select their text on focus.
  bool connectAccountControl(forms::Control& pControl, std::initializer_list<std::string_view> pSelectAll);
  void fillSymbols(forms::ImageList& pImages);
  // The chosen symbol's key, "" when none is chosen.
  std::string chosenSymbol();
  // The rights system's effective sets, when the account's own sets were edited.
  void recomputeIfEdited();
  // The text of a box, a combo box or a text box (by name and array index).
  std::string textOf(std::string_view pName, int16_t pIndex = -1);
  void setTextOf(std::string_view pName, const std::string& pText, int16_t pIndex = -1);

  Ref<stavik::cls_RSUser> vUser_;
  Ref<stavik::cls_RightSystem> vRS_;
  bool ownSetsEdited_ = false;
};

// Blanks cut from both ends (only blanks, as the account names are cut).
std::string trimBlanks(std::string_view pText);

}  // namespace zrv::gorvan
