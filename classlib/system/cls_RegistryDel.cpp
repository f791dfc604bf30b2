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

namespace {

// The subkeys of an open key in the registry's order, up to the first index that fails.
std::vector<std::string> subkeysOf(reg::HKey key) {
  std::vector<std::string> names;
  std::string name;
  for (uint32_t i = 0; reg::enumKey(key, i, name) == reg::Success; ++i) names.push_back(name);
  return names;
}

}  // namespace

bool cls_RegistryDel::KEY(int32_t pHKey, const std::string& pKey, bool pSecurityLock) {
  if (pSecurityLock && !hMayDeleteKey(pHKey, pKey)) return false;
  // Depth first, without recursion (a chain of keys may be deeper than the stack): each key's
  // subkeys are listed before any of them goes, since deleting while listing would shift the
  // indexes. Keys below pKey are opened and deleted through their parent's handle, so each costs
  // the same however deep it lies. The guard needs no second look at them: every key below one it
  // allows is allowed too.
  struct Level {
    reg::HKey key;
    std::vector<std::string> subkeys;
    size_t next = 0;
  };
  std::vector<Level> levels;
  struct CloseAll {
    std::vector<Level>& levels;
    ~CloseAll() {
      for (const Level& l : levels) reg::closeKey(l.key);
    }
  } closeAll{levels};

  const reg::HKey top = hCreateKey(pHKey, pKey);  // a missing key is created, and goes again below
  if (!top) return false;
  levels.push_back(Level{top, {}});
  levels.back().subkeys = subkeysOf(top);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.subkeys.size()) {
      reg::HKey child = 0;
      if (reg::createKey(level.key, level.subkeys[level.next++], child) == reg::Success) {
        levels.push_back(Level{child, {}});
        levels.back().subkeys = subkeysOf(child);
      }
      continue;
    }
    reg::closeKey(level.key);
    levels.pop_back();
    if (!levels.empty()) {
      const Level& parent = levels.back();
      reg::deleteKey(parent.key, parent.subkeys[parent.next - 1]);
    }
  }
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
