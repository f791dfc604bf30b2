// Deleting registry keys, values and stored lists.
//
// Key deletions are guarded: while pSecurityLock is on (the default) only keys that
// mdl_Registry::hMayDeleteKey allows can go (application keys below SOFTWARE\ of the user and
// machine hives, class registrations), never a hive, SOFTWARE\ itself or the system's own keys.
// Every member answers False for what it did not delete.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/tools/mdl_Registry.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RegistryDel : public Object {
  ZRV_OBJECT(cls_RegistryDel)
 public:
  // The key pKey (a key name, not split) with all its subkeys, depth first. A key that did not
  // exist is created by the listing and deleted again, so this answers True for it too.
  bool KEY(int32_t pHKey, const std::string& pKey, bool pSecurityLock = true);
  // The value that the key text names.
  bool VALUE(int32_t pHKey, const std::string& pKey);
  // pKey as a key without subkeys when that works, else as a value.
  bool AUTO(int32_t pHKey, const std::string& pKey, bool pSecurityLock = true);
  // A stored list (count, rule and item values); False when it has no count value.
  bool FIELD(int32_t pHKey, const std::string& pKey);
};

}  // namespace zrv::stavik
