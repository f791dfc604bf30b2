// Listing registry keys and values; see cls_RegistryEnum.h.
#include "classlib/system/cls_RegistryEnum.h"

#include "classlib/Library.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/tools/mdl_Registry.h"

namespace zrv::stavik {

using namespace mdl_Registry;

// Lists what lies directly under a registry key. Both listings clean the key name, open the key
// and ask for entry 0, 1, 2 and so on until the registry call reports anything but success. A key
// that cannot be opened gives an empty list, not a null one.
ZRV_CLASS(cls_RegistryEnum, kLibrary, ClassKind::NotCreatable, "") {
  c.method("KEY", &cls_RegistryEnum::KEY, {"pHKey", "pKey"});
  c.method("VALUE", &cls_RegistryEnum::VALUE, {"pHKey", "pKey"});
}

namespace {
Ref<cls_Collection> newList() {
  auto list = make<cls_Collection>();
  // Set before the first add, since the key's default value arrives as an empty name.
  list->RULE = ID_CollRule_AllowEmpty;
  return list;
}
}  // namespace

Ref<cls_Collection> cls_RegistryEnum::KEY(int32_t pHKey, const std::string& pKey) {
  auto list = newList();
  const OpenKey key(hCreateKey(pHKey, cls_StringURL::pathPure(pKey)));
  if (!key) return list;
  std::string name;
  for (uint32_t i = 0; reg::enumKey(key.get(), i, name) == reg::Success; ++i) list->add(name);
  return list;
}

Ref<cls_Collection> cls_RegistryEnum::VALUE(int32_t pHKey, const std::string& pKey) {
  auto list = newList();
  const OpenKey key(hOpenKeyRead(pHKey, cls_StringURL::pathPure(pKey)));
  if (!key) return list;
  reg::KeyInfo info;
  if (reg::queryInfoKey(key.get(), info) != reg::Success) info = reg::KeyInfo{};
  // A buffer for the longest name: a value added meanwhile with a longer name ends the listing.
  std::string buffer(info.maxValueNameLength + 1, '\0');
  for (uint32_t i = 0;; ++i) {
    // Goes in as the room in the buffer and comes back as the name's length. Without the reset, a
    // 3-character name would leave the next call 3 bytes of room.
    uint32_t size = static_cast<uint32_t>(buffer.size());
    if (reg::enumValue(key.get(), i, buffer.data(), &size, nullptr, nullptr, nullptr) != reg::Success) break;
    list->add(std::string(buffer.data(), size));
  }
  return list;
}

}  // namespace zrv::stavik
