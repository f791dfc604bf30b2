// The pictures of the rights windows: the hidden form frm_ResourceRightsystem with its five image
// lists, and the two procedures every rights window shows stored symbols through.
//
// A symbol is a text stored with a container, an account or a group; it names a key of one of the
// lists. Keys are lower case; a symbol picked in a symbol combo is stored as the upper-case key,
// one a command sets is lower case, so display always goes through hImageKey, which tries the
// symbol as it is, in lower and in upper case, then the fallback and last "error".
//
//   list            size   keys, in order                                            shown by
//   img_Containers  20     folder workstation nethood user users checklist company   container trees,
//                          internet lock ok trash options printer save search        container symbols
//                          desktop
//   img_Elements    20     group male female module system service                   element lists
//   img_Rights      16     unset set inherit folder                                  right trees and lists
//   img_Users       20     male female                                               a person's symbols
//   img_Special     20     system service module                                     other accounts' symbols
//
// The form is made on first use, one per thread, and stays loaded (rightsResources). Its pictures
// are the resource library's 24-bit bitmaps under Pic\Rights\20 and Pic\Rights\16 on a magenta
// ground the lists make transparent.
#pragma once

#include <string>

#include "platform/Declare.h"
#include "platform/forms/Form.h"

namespace zrv::forms {
class ImageCombo;
class ImageList;
}  // namespace zrv::forms

namespace zrv::gorvan {

class frm_ResourceRightsystem : public forms::Form {
  ZRV_OBJECT(frm_ResourceRightsystem)
 public:
  frm_ResourceRightsystem();
  static const char* design();

  forms::ImageList& img_Containers();
  forms::ImageList& img_Elements();
  forms::ImageList& img_Rights();
  forms::ImageList& img_Users();
  forms::ImageList& img_Special();
};

// The thread's resource form, loaded.
Ref<frm_ResourceRightsystem> rightsResources();

// A key under which pImageList holds a picture: pKey (pFallback when pKey is empty) as it is, in
// lower case, in upper case, then pFallback, then "error"; "" when the list holds none of them.
// Never raises.
std::string hImageKey(const std::string& pKey, forms::ImageList& pImageList, const std::string& pFallback);
std::string hImageKey(const std::string& pKey, const ObjectRef& pImageList, const std::string& pFallback);

// Fills an empty symbol combo with every keyed picture of the list (entry key: the upper-case
// image key, no text) and selects the entry of pSymbol, else the first entry. Adding to a combo
// that holds one of the keys already fails, so each combo is filled once, right after its load.
void hFillSymbolCombo(forms::ImageCombo& pCombo, forms::ImageList& pImageList, const std::string& pSymbol);

}  // namespace zrv::gorvan
