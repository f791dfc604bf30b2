// Reading registry values: texts, numbers, Boolean switches, stored arrays, and the lists that
// cls_RegistryStore writes (a count value, a rule value and numbered item values).
//
// Every member names its target by a hive (enm_RegKey) and one key text, key path and value name
// together ("Software\Talvor\Core\Path"; a text ending in "\" names the key's default value). The
// key is created when it is missing, as the system's create-or-open call does, also by reading.
// Failure shows in the result (the default, False, an empty list), never as an error.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/tools/mdl_Registry.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;

class cls_RegistryRead : public Object {
  ZRV_OBJECT(cls_RegistryRead)
 public:
  // The stored text when it has at most pBufferSize - 1 characters; else pDefault.
  std::string STRINGVAL(int32_t pHKey, const std::string& pKey, const std::string& pDefault = std::string(),
                        int32_t pBufferSize = 1000);
  // The stored number (data of at most 4 bytes, shorter data filling the low bytes); else pDefault.
  int32_t LONGVAL(int32_t pHKey, const std::string& pKey, int32_t pDefault = -1);
  // Copies a stored array (written by cls_RegistryStore.VALUE) into pcData, index by index over
  // pcData's bounds; False, and pcData untouched, when none is stored. Raises 9 when pcData has an
  // index the stored array lacks (the elements before it are filled).
  bool VALUE(int32_t pHKey, const std::string& pKey, Variant& pcData);
  // LONGVAL not 0.
  bool BOOLVAL(int32_t pHKey, const std::string& pKey, bool pDefault = false);
  bool EXISTS(int32_t pHKey, const std::string& pKey);
  // A list stored by cls_RegistryStore.COLLECTION, read back through add under its stored rule;
  // pDefault when its count or rule value is missing.
  Ref<cls_Collection> COLLECTION(int32_t pHKey, const std::string& pKey, const Ref<cls_Collection>& pDefault = nullptr);
  // A list stored by cls_RegistryStore.STRINGFIELD as an array of texts 0 to n, element 0 empty;
  // the array with the single empty element 0 when there is none.
  Variant STRINGFIELD(int32_t pHKey, const std::string& pKey);
};

}  // namespace zrv::stavik
