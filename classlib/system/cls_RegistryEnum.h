// Listing the subkeys and the value names of a registry key, each as a new cls_Collection with
// rule 8 (empty names kept: the key's default value is listed as an empty name; doubles kept).
// pKey is a key name; one closing and then one opening "\" are ignored.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;

class cls_RegistryEnum : public Object {
  ZRV_OBJECT(cls_RegistryEnum)
 public:
  // The subkeys in the registry's order; a missing key is created (and lists nothing).
  Ref<cls_Collection> KEY(int32_t pHKey, const std::string& pKey);
  // The value names in the order they were created; a missing key lists nothing and stays missing.
  Ref<cls_Collection> VALUE(int32_t pHKey, const std::string& pKey);
};

}  // namespace zrv::stavik
