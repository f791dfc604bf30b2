// cls_CollectionTool: builds general collections (cls_Collection) from a separated text, from a
// list of arguments or from an array. Every result is a new list with cls_Collection's own
// initial rule (unique without regard to case), so its add trims each text and drops empty and
// repeated ones. The thread's shared instance is the global object's COLLECTIONS.
#pragma once

#include <string>

#include "classlib/data/cls_Collection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CollectionTool final : public Object {
  ZRV_OBJECT(cls_CollectionTool)
 public:
  // The collection after IMPORT of pString at pSeperatorChar (or the separator IMPORT chooses).
  Ref<cls_Collection> GETBYSTRING(const std::string& pString, const std::string& pSeperatorChar = std::string());
  // The collection of the arguments' texts, in order; arguments without a text are skipped.
  Variant GETBYVALUES(ParamArray pArray);
  // The collection after IMPORTARRAY of the array: the texts of its first dimension's elements.
  Variant GETBYARRAY(Variant& pArray);
};

namespace mdl_Global {
// The calling thread's collection builder (sys_Global.COLLECTIONS).
Ref<cls_CollectionTool> hCollections();
}  // namespace mdl_Global

}  // namespace zrv::stavik
