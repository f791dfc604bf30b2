// Writing registry values: texts (REG_SZ), numbers and Boolean switches (REG_DWORD), whole arrays
// as one package text, and lists of texts as numbered values with a count (and a rule) value.
//
// Targets are named as for cls_RegistryRead; missing keys are created. Every member answers True
// when everything it had to write was written; the list stores too answer False when one of their
// writes failed, so a caller can tell a list that did not arrive whole.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/tools/mdl_Registry.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;

class cls_RegistryStore : public Object {
  ZRV_OBJECT(cls_RegistryStore)
 public:
  bool STRINGVAL(int32_t pHKey, const std::string& pKey, const std::string& pValue);
  bool LONGVAL(int32_t pHKey, const std::string& pKey, int32_t pValue);
  // The whole array (or value) as one package text; False when it could not be packed or written.
  bool VALUE(int32_t pHKey, const std::string& pKey, Variant& prData);
  bool BOOLVAL(int32_t pHKey, const std::string& pKey, bool pValue);
  // The count (= the array's upper bound) and items 1 to it; element 0 is not stored. With
  // pDeleteFirst the old list is deleted first. Raises 9 for an array without bounds or without
  // index 1 (after the old list was deleted), 13 for a value that is no array.
  bool STRINGFIELD(int32_t pHKey, const std::string& pKey, Variant& pValue, bool pDeleteFirst = true);
  // The count, the rule and the items of the collection. Raises 91 without a collection (after
  // the old list was deleted).
  bool COLLECTION(int32_t pHKey, const std::string& pKey, const Ref<cls_Collection>& pCollection,
                  bool pDeleteFirst = true);
};

}  // namespace zrv::stavik
