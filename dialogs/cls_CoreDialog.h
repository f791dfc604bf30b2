// STAND-IN of the dialog library's factory "ZRV_Gorvan.cls_CoreDialog" (docs/STANDINS.md).
//
// Create answers a new, not yet shown form for a name of the dialog library, matched exactly
// (letter case included). The forms are the class library's stand-ins, registered there by name
// (mdl_Dialog::hRegisterStandIn); a name of the library whose form has no stand-in yet answers
// Empty without a word, as a form that cannot be made does. Any other name is shown as not found
// in a critical message box and answers Empty. Errors while a form is made are swallowed.
#pragma once

#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::gorvan {

class cls_CoreDialog : public Object {
  ZRV_OBJECT(cls_CoreDialog)
 public:
  Variant Create(std::string& pDlg);
};

// Whether the dialog library has a form of that exact name.
bool knowsForm(std::string_view pName);

}  // namespace zrv::gorvan
