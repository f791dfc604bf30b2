// The dialog library's factory "ZRV_Gorvan.cls_CoreDialog" and its global object.
//
// Create answers a new, not yet loaded form for one of the library's 42 form names, compared
// whole and exact (letter case counts, nothing is trimmed). The forms register their makers here
// by name (registerForm), so the factory includes none of them. A known name without a form of
// the library yet is answered by a stand-in form the class library registered under that name
// (mdl_Dialog::standInMaker), while one exists; a form of the library always wins. A known name
// that nothing can make, or whose making fails, answers Empty without a word; an unknown name is
// reported in a critical message box and answers Empty. The factory keeps no state, so any number
// may live side by side, on any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::gorvan {

class cls_CoreDialog : public Object {
  ZRV_OBJECT(cls_CoreDialog)
 public:
  Variant Create(std::string pDlg);
};

// The library's global object: one per thread, members usable without naming it. CDIALOG keeps a
// factory a client stores there; nothing of the library reads it.
class sys_Global : public Object {
  ZRV_OBJECT(sys_Global)
 public:
  Ref<cls_CoreDialog> CDIALOG() const { return cDialog_; }
  void setCDIALOG(const Ref<cls_CoreDialog>& pValue) { cDialog_ = pValue; }

 private:
  Ref<cls_CoreDialog> cDialog_;
};

// The names Create answers, in the order it compares them.
extern const std::array<std::string_view, 42> kDialogNames;

// Whether the library has a form of that exact name.
bool knowsForm(std::string_view pName);

// A form of the library under its name: the maker answers a new, unloaded form. A later
// registration of the same name replaces the earlier one; null removes it. Names outside
// kDialogNames are refused (false): Create would never ask for them.
using FormMaker = ObjectRef (*)();
bool registerForm(std::string_view pName, FormMaker pMake);
FormMaker formMaker(std::string_view pName);

}  // namespace zrv::gorvan
