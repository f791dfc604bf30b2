// Deleting registry keys, values and lists; see cls_RegistryDel.h.
#include "classlib/system/cls_RegistryDel.h"

#include <vector>

#include "classlib/Library.h"

namespace zrv::stavik {

using namespace mdl_Registry;

ZRV_CLASS(cls_RegistryDel, kLibrary, ClassKind::NotCreatable, "") {
  c.method("KEY", &cls_RegistryDel::KEY, {"pHKey", "pKey", opt("pSecurityLock", true)});
  c.method("VALUE", &cls_RegistryDel::VALUE, {"pHKey", "pKey"});
  c.method("AUTO", &cls_RegistryDel::AUTO, {"pHKey", "pKey", opt("pSecurityLock", true)});
  c.method("FIELD", &cls_RegistryDel::FIELD, {"pHKey", "pKey"});
}

bool cls_RegistryDel::KEY(int32_t pHKey, const std::string& pKey, bool pSecurityLock) {
  if (pSecurityLock && !hMayDeleteKey(pHKey, pKey)) return false;
  std::vector<std::string> subkeys;
  {
    // Listed first and deleted afterwards: deleting while listing would shift the indexes.
    const OpenKey key(hCreateKey(pHKey, pKey));
    if (!key) return false;
    std::string name;
    for (uint32_t i = 0; reg::enumKey(key.get(), i, name) == reg::Success; ++i) subkeys.push_back(name);
  }
  const bool endsWithSeparator = !pKey.empty() && pKey.back() == '\\';
  for (const std::string& name : subkeys)
    KEY(pHKey, endsWithSeparator ? pKey + name : pKey + '\\' + name, pSecurityLock);
  return reg::deleteKey(hHive(pHKey), pKey) == reg::Success;
}

bool cls_RegistryDel::VALUE(int32_t pHKey, const std::string& pKey) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  return key && reg::deleteValue(key.get(), k.name) == reg::Success;
}

bool cls_RegistryDel::AUTO(int32_t pHKey, const std::string& pKey, bool pSecurityLock) {
  if (pSecurityLock && !hMayDeleteKey(pHKey, pKey)) return false;
  // A key with subkeys is refused here, so AUTO never removes a tree.
  if (reg::deleteKey(hHive(pHKey), pKey) == reg::Success) return true;
  return VALUE(pHKey, pKey);
}

bool cls_RegistryDel::FIELD(int32_t pHKey, const std::string& pKey) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  if (!key) return false;
  const std::string countName = hCountName(k.name);
  int32_t n = hQueryLong(key.get(), countName).value_or(-1);
  if (n == -1) return false;
  // No more item values can exist than the key holds values (see the list readers).
  reg::KeyInfo info;
  if (n > 0 && reg::queryInfoKey(key.get(), info) == reg::Success && static_cast<uint32_t>(n) > info.values)
    n = static_cast<int32_t>(info.values);
  reg::deleteValue(key.get(), countName);
  reg::deleteValue(key.get(), hRuleName(k.name));
  for (int32_t i = 1; i <= n; ++i) reg::deleteValue(key.get(), hItemName(k.name, i));
  return true;
}

}  // namespace zrv::stavik
