/*
 * Each builder makes a fresh cls_Collection, fills it and hands it out, so no state is kept
 * between calls. Separated text and arrays go to the collection's own import, while an argument
 * list is turned into texts here. The service name registered below must match the one
 * hCollections asks for.
 */
#include "classlib/collections/cls_CollectionTool.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CollectionTool, kLibrary, ClassKind::Creatable, "") {
  c.method("GETBYSTRING", &cls_CollectionTool::GETBYSTRING, {"pString", opt("pSeperatorChar", "")});
  c.method("GETBYVALUES", &cls_CollectionTool::GETBYVALUES, {"pArray"});
  c.method("GETBYARRAY", &cls_CollectionTool::GETBYARRAY, {"pArray"});
}
ZRV_SERVICE("COLLECTIONS", cls_CollectionTool);

Ref<cls_CollectionTool> mdl_Global::hCollections() { return Services::get<cls_CollectionTool>("COLLECTIONS"); }

Ref<cls_Collection> cls_CollectionTool::GETBYSTRING(const std::string& pString, const std::string& pSeperatorChar) {
  auto list = make<cls_Collection>();
  list->IMPORT(pString, pSeperatorChar);
  return list;
}

Variant cls_CollectionTool::GETBYVALUES(ParamArray pArray) {
  auto list = make<cls_Collection>();
  for (const Variant& v : pArray) {
    std::string text;
    try {
      // Only the conversion stands inside the try: an argument without a text is passed over, but
      // an error raised by add reaches the caller.
      text = v.toString();
    } catch (const Error&) {
      continue;
    }
    list->add(text);
  }
  return Variant(ObjectRef(list));
}

Variant cls_CollectionTool::GETBYARRAY(Variant& pArray) {
  auto list = make<cls_Collection>();
  list->IMPORTARRAY(pArray);
  return Variant(ObjectRef(list));
}

}  // namespace zrv::stavik
