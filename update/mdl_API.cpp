/*
 * Finds a picture by bringing the wanted name and each stored key to the same trimmed upper-case
 * form, then scanning the list that the size selects.
 */
#include "update/mdl_API.h"

#include "classlib/tools/cls_StringURL.h"
#include "platform/Text.h"
#include "update/frm_ResourceIcons.h"

namespace zrv::pellor::mdl_API {

namespace {

// Strips spaces only, so tabs stay; when the text is all spaces both bounds meet and the result is
// empty.
std::string trimmed(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

}  // namespace

Ref<draw::StdPicture> hGetIcon(const std::string& pIcon, int16_t pSize) {
  std::string key = upper(trimmed(stavik::cls_StringURL::prefix(pIcon)));
  if (key == "OK") key = "YES";
  Ref<frm_ResourceIcons> icons = frm_ResourceIcons::current();
  forms::ImageList& list = pSize == 0 ? icons->img_Icons16() : pSize == 1 ? icons->img_Icons20() : icons->img_Icons32();
  // Positions start at 1 and the first equal key ends the search, even if its picture fails the
  // cast and gives null.
  for (int32_t i = 1; i <= list.count(); ++i) {
    Ref<forms::ListImage> image = list.image(Variant(i));
    if (image && upper(trimmed(image->Key())) == key) return std::dynamic_pointer_cast<draw::StdPicture>(image->Picture());
  }
  return nullptr;
}

}  // namespace zrv::pellor::mdl_API
