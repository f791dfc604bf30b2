// Writing registry values; see cls_RegistryStore.h.
#include "classlib/system/cls_RegistryStore.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/strings/cls_String.h"
#include "classlib/strings/cls_StringPack.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryDel.h"

namespace zrv::stavik {

using namespace mdl_Registry;

// Writes texts, numbers, switches, arrays and lists in the layout that cls_RegistryRead expects.
// BOOLVAL goes through LONGVAL, and VALUE packs its data and goes through STRINGVAL. The list
// stores clear the old list through the registry service's DEL worker, then write the count and
// the items numbered from 1. A failed item write does not stop the ones after it, and nothing is
// rolled back.
ZRV_CLASS(cls_RegistryStore, kLibrary, ClassKind::NotCreatable, "") {
  c.method("STRINGVAL", &cls_RegistryStore::STRINGVAL, {"pHKey", "pKey", "pValue"});
  c.method("LONGVAL", &cls_RegistryStore::LONGVAL, {"pHKey", "pKey", "pValue"});
  c.method("VALUE", &cls_RegistryStore::VALUE, {"pHKey", "pKey", "prData"});
  c.method("BOOLVAL", &cls_RegistryStore::BOOLVAL, {"pHKey", "pKey", "pValue"});
  c.method("STRINGFIELD", &cls_RegistryStore::STRINGFIELD, {"pHKey", "pKey", "pValue", opt("pDeleteFirst", true)});
  c.method("COLLECTION", &cls_RegistryStore::COLLECTION, {"pHKey", "pKey", "pCollection", opt("pDeleteFirst", true)});
}

bool cls_RegistryStore::STRINGVAL(int32_t pHKey, const std::string& pKey, const std::string& pValue) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  return key && hSetText(key.get(), k.name, pValue);
}

bool cls_RegistryStore::LONGVAL(int32_t pHKey, const std::string& pKey, int32_t pValue) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  return key && hSetLong(key.get(), k.name, pValue);
}

bool cls_RegistryStore::VALUE(int32_t pHKey, const std::string& pKey, Variant& prData) {
  std::string package;
  // Packing comes before the key is opened, so data that cannot be packed leaves the old value in
  // place and creates no key.
  try {
    // The whole array is one item of the package, so it is read back with its bounds.
    std::vector<Variant> items{prData.value()};
    package = mdl_Global::hString()->PACK()->PACK(items);
  } catch (const Error&) {
    return false;
  }
  return STRINGVAL(pHKey, pKey, package);
}

bool cls_RegistryStore::BOOLVAL(int32_t pHKey, const std::string& pKey, bool pValue) {
  return LONGVAL(pHKey, pKey, pValue ? 1 : 0);
}

bool cls_RegistryStore::STRINGFIELD(int32_t pHKey, const std::string& pKey, Variant& pValue, bool pDeleteFirst) {
  // Must run before the new count is written, because FIELD uses the old count to find the items
  // to remove. If 2 items replaced 5 without it, items 3 to 5 would stay behind. Its False is
  // ignored, as it is the normal answer when no list was there.
  if (pDeleteFirst) mdl_Global::hReg()->DEL()->FIELD(pHKey, pKey);
  if (!pValue.isArray()) raise(err::TypeMismatch);
  const Array& texts = pValue.array();
  const int32_t upper = texts.ubound();
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  // The upper bound is stored, not the number of elements: an array 0 to 3 stores 3 and items 1 to
  // 3.
  bool written = key && hSetLong(key.get(), hCountName(k.name), upper);
  for (int32_t i = 1; i <= upper; ++i) {
    // Read before the key is tested, so a missing index raises even when the key could not be
    // opened. The count and the items before it stay written.
    const std::string item = texts.get(i).toString();
    written = (key && hSetText(key.get(), hItemName(k.name, i), item)) && written;
  }
  return written;
}

bool cls_RegistryStore::COLLECTION(int32_t pHKey, const std::string& pKey, const Ref<cls_Collection>& pCollection,
                                   bool pDeleteFirst) {
  if (pDeleteFirst) mdl_Global::hReg()->DEL()->FIELD(pHKey, pKey);
  if (!pCollection) raise(err::ObjectNotSet);
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  if (!key) return false;
  const std::vector<std::string>& items = pCollection->items();
  bool written = hSetLong(key.get(), hCountName(k.name), static_cast<int32_t>(items.size()));
  // The write stands left of the &&, so it runs even after an earlier failure, which the result
  // still remembers.
  written = hSetLong(key.get(), hRuleName(k.name), pCollection->RULE) && written;
  // The vector counts from 0 and the stored items from 1, so items[0] becomes item 1.
  for (size_t i = 0; i < items.size(); ++i)
    written = hSetText(key.get(), hItemName(k.name, static_cast<int32_t>(i + 1)), items[i]) && written;
  return written;
}

}  // namespace zrv::stavik
