/*
 * Edits an account in place for the editor forms derived from it, with a backup as the way back.
 * beginAccount must run first: it refuses a missing account and takes the backup that abortResult
 * puts back. In between, linkButton opens the account's own sets for editing or its effective sets
 * for viewing, and notes in ownSetsEdited_ that the own ones were opened. recomputeIfEdited uses
 * that note to run INHERIT on the rights system at most once per round of editing.
 */
#include "dialogs/rights/AccountForm.h"

#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUser.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/ui/cls_ControlTools.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/Dispatch.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

ZRV_CLASS(AccountForm, "ZRV_Gorvan", ClassKind::NotCreatable, "") { AccountForm::declareAccountMembers(c); }

// Text of blanks alone gives an empty string; tabs and other white space stay. For "  a b " the
// first kept position is 2 and the last is 4, so 3 characters are taken and the inner blank
// survives.
std::string trimBlanks(std::string_view pText) {
  const auto b = pText.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  return std::string(pText.substr(b, pText.find_last_not_of(' ') - b + 1));
}

AccountForm::AccountForm(std::string_view designText) : RightsForm(designText) {}

ObjectRef AccountForm::vUserObject() { return vUser_; }
void AccountForm::setvUser(const ObjectRef& pValue) {
  setMemberObject(vUser_, pValue, "vUser");
}
ObjectRef AccountForm::vRSObject() { return vRS_; }
void AccountForm::setvRS(const ObjectRef& pValue) {
  setMemberObject(vRS_, pValue, "vRS");
}

// The account is checked before the backup, so a missing one raises with vOK and the edit note
// still untouched.
void AccountForm::beginAccount() {
  if (!vUser_) raise(err::ObjectNotSet, "vUser");
  keepBackup(vUser_);
  vOK = false;
  ownSetsEdited_ = false;
}

void AccountForm::setupLinkButtons(std::initializer_list<std::pair<const char*, const char*>> pButtons) {
  for (const auto& button : pButtons) {
    const char* name = button.first;
    const char* text = button.second;
    steps({[&] {
      auto& b = control<kavrin::ctl_Button>(name);
      b.letTEXT(text);
      b.letBORDERSTYLE(0);
      b.letBACKSTYLE(1);
      b.letTEXTCOLOR(0x00FF0000);
      // Left-aligned, so that the column reads like a list of links.
      b.letTEXTALIGN(0);
      dispatch::let(b.TEXTFONT(), "Underline", Variant(true));
      const std::string n = name;
      const bool rights = n == "but_Rights" || n == "but_TRights" || n == "but_Settings" || n == "but_TSettings";
      // Without a rights system there is nothing to edit or show.
      if (rights && !vRS_) b.setVisible(false);
    }});
  }
}

// True means the name was recognised, even if the control had another type and nothing was hooked;
// false leaves the control to the caller.
bool AccountForm::connectAccountControl(forms::Control& pControl, std::initializer_list<std::string_view> pSelectAll) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
    return true;
  }
  if (name == "but_Rights" || name == "but_TRights" || name == "but_Settings" || name == "but_TSettings") {
    // The name is captured by value, because the handler runs long after this call has returned.
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) handle(b->Clicked, [this, name] { linkButton(name); });
    return true;
  }
  for (std::string_view s : pSelectAll) {
    if (name != s) continue;
    forms::Control* field = &pControl;
    handle(pControl.GotFocus, [field] {
      steps({[&] { mdl_CoreDevWrapper::hTextBox()->SELECTALL(field->self()); }});
    });
    return true;
  }
  return false;
}

void AccountForm::linkButton(const std::string& pName) {
  // The buttons are hidden without a rights system; a click that still arrives does nothing.
  if (!vRS_ || !vUser_) return;
  const bool settings = pName == "but_Settings" || pName == "but_TSettings";
  Ref<stavik::cls_RSRights> catalogue = settings ? vRS_->SETTINGS() : vRS_->RIGHTS();
  if (pName == "but_Rights" || pName == "but_Settings") {
    // Set before the editor opens, so the note stands whatever way EDIT ends; at worst that costs
    // one needless INHERIT.
    ownSetsEdited_ = true;
    catalogue->EDIT(settings ? vUser_->SETTINGS() : vUser_->RIGHTS());
    return;
  }
  setMousePointer(11);
  // Effective sets are recomputed before they are shown, so they include edits made a moment ago.
  // The pointer is put back on both roads, and a failure of INHERIT still reaches the caller.
  try {
    vRS_->INHERIT();
  } catch (...) {
    setMousePointer(0);
    throw;
  }
  setMousePointer(0);
  catalogue->VIEW(settings ? vUser_->TSETTINGS() : vUser_->TRIGHTS());
}

void AccountForm::recomputeIfEdited() {
  if (!ownSetsEdited_ || !vRS_) return;
  // Cleared before the work, so a second call does nothing until own sets are opened again.
  ownSetsEdited_ = false;
  steps({[&] { vRS_->INHERIT(); }});
}

void AccountForm::abortResult() {
  putBackBackup();
  vOK = false;
  ownSetsEdited_ = false;
}

void AccountForm::fillSymbols(forms::ImageList& pImages) {
  hFillSymbolCombo(control<forms::ImageCombo>("lst_Symbol"), pImages, vUser_->ACCOUNT()->SYMBOL);
}

std::string AccountForm::chosenSymbol() {
  auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(control<forms::ImageCombo>("lst_Symbol").SelectedItem());
  return chosen ? chosen->Key() : std::string();
}

// A control that is neither kind raises a type mismatch carrying its name, not its content.
std::string AccountForm::textOf(std::string_view pName, int16_t pIndex) {
  forms::Control& c = control<forms::Control>(pName, pIndex);
  if (auto* box = dynamic_cast<forms::TextBox*>(&c)) return box->Text();
  if (auto* combo = dynamic_cast<forms::ComboBox*>(&c)) return combo->Text();
  raise(err::TypeMismatch, pName);
}

void AccountForm::setTextOf(std::string_view pName, const std::string& pText, int16_t pIndex) {
  forms::Control& c = control<forms::Control>(pName, pIndex);
  if (auto* box = dynamic_cast<forms::TextBox*>(&c)) return box->setText(pText);
  if (auto* combo = dynamic_cast<forms::ComboBox*>(&c)) return combo->setText(pText);
  raise(err::TypeMismatch, pName);
}

}  // namespace zrv::gorvan
