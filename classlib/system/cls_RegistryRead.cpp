// Reading registry values; see cls_RegistryRead.h.
#include "classlib/system/cls_RegistryRead.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/strings/cls_String.h"
#include "classlib/strings/cls_StringPack.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/RegistryCopy.h"
#include "classlib/system/RegistryDefaults.h"

namespace zrv::stavik {

using namespace mdl_Registry;

// Turns stored registry values back into texts, numbers, switches, arrays and lists. The key text
// is split, the key is opened for the length of the call, and an mdl_Registry helper fetches the
// value. BOOLVAL rests on LONGVAL and VALUE on STRINGVAL, so a change to either base method
// reaches both. The list readers learn the count first, then fetch items 1 to that count.
ZRV_CLASS(cls_RegistryRead, kLibrary, ClassKind::NotCreatable, "") {
  c.method("STRINGVAL", &cls_RegistryRead::STRINGVAL,
           {"pHKey", "pKey", opt("pDefault", std::string()), opt("pBufferSize", int32_t{1000})});
  c.method("LONGVAL", &cls_RegistryRead::LONGVAL, {"pHKey", "pKey", opt("pDefault", int32_t{-1})});
  c.method("VALUE", &cls_RegistryRead::VALUE, {"pHKey", "pKey", "pcData"});
  c.method("BOOLVAL", &cls_RegistryRead::BOOLVAL, {"pHKey", "pKey", opt("pDefault", false)});
  c.method("EXISTS", &cls_RegistryRead::EXISTS, {"pHKey", "pKey"});
  c.method("COLLECTION", &cls_RegistryRead::COLLECTION, {"pHKey", "pKey", opt("pDefault")});
  c.method("STRINGFIELD", &cls_RegistryRead::STRINGFIELD, {"pHKey", "pKey"});
}

namespace {

// The number of items a list's count value announces. A count larger than the number of values
// the key holds cannot be right (a damaged or hostile value); it is cut to that number, so such a
// value cannot make a reader loop or allocate without bound.
int32_t listLength(reg::HKey key, std::string_view countName) {
  // A missing or unreadable count becomes -1, and a stored negative one passes through; a loop
  // from 1 to n then does nothing. A count of 500 in a key holding 3 values comes back as 3.
  int32_t n = hQueryLong(key, countName).value_or(-1);
  reg::KeyInfo info;
  if (n > 0 && reg::queryInfoKey(key, info) == reg::Success && static_cast<uint32_t>(n) > info.values)
    n = static_cast<int32_t>(info.values);
  return n;
}

}  // namespace

std::string cls_RegistryRead::STRINGVAL(int32_t pHKey, const std::string& pKey, const std::string& pDefault,
                                        int32_t pBufferSize) {
  const KeyText k = hSplitKey(pKey);
  {
    const OpenKey key(hCreateKey(pHKey, k.path));
    if (key)
      if (auto text = hQueryText(key.get(), k.name, pBufferSize)) return std::move(*text);
  }
  // Reached when the stored text is missing, too long or its key cannot be opened. The computed
  // text obeys the same limit: with a pBufferSize of 1000, 999 characters pass and 1000 give
  // pDefault. The signed 64-bit comparison keeps a negative pBufferSize from turning into a huge
  // unsigned limit.
  if (hHive(pHKey) == reg::LocalMachine)
    if (auto computed = hMachineFallback(k.path, k.name);
        computed && static_cast<int64_t>(computed->size()) < pBufferSize)
      return std::move(*computed);
  return pDefault;
}

int32_t cls_RegistryRead::LONGVAL(int32_t pHKey, const std::string& pKey, int32_t pDefault) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  if (!key) return pDefault;
  return hQueryLong(key.get(), k.name).value_or(pDefault);
}

bool cls_RegistryRead::VALUE(int32_t pHKey, const std::string& pKey, Variant& pcData) {
  // With an empty default, a missing value, an empty one and a package of 10000 characters or more
  // look alike here: nothing is stored.
  std::string text = STRINGVAL(pHKey, pKey, std::string(), 10000);
  if (text.empty()) return false;
  Variant stored;
  try {
    // The single target matches the single item that cls_RegistryStore.VALUE packs; the reference
    // lets UNPACK write straight into stored.
    std::vector<Variant> into{Variant::ref(stored)};
    mdl_Global::hString()->PACK()->UNPACK(text, into);
  } catch (const Error&) {
    return false;  // not a package this library can read: nothing stored for us
  }
  if (!stored.isArray()) return false;
  // Checked after the stored data, so a pcData that is no array raises when an array is stored and
  // gives False otherwise.
  if (!pcData.isArray()) raise(err::TypeMismatch);
  const Array& from = stored.array();
  Array to = pcData.array();
  const int32_t lower = to.lbound();
  const int32_t upper = to.ubound();
  // The target's bounds drive the copy, not the stored ones. With pcData 1 to 3 and a stored array
  // 0 to 2, elements 1 and 2 are copied, then index 3 raises; stored element 0 is passed over.
  for (int32_t i = lower; i <= upper; ++i) {
    try {
      Variant element;
      hCopyValue(from.get(i), element);
      to.set(i, element);
    } catch (...) {
      pcData.let(Variant(std::move(to)));  // what was copied before the failing index stays
      throw;
    }
  }
  pcData.let(Variant(std::move(to)));
  return true;
}

bool cls_RegistryRead::BOOLVAL(int32_t pHKey, const std::string& pKey, bool pDefault) {
  // The default travels as 1 or 0, so a missing value gives pDefault back. A stored 2 or -1 counts
  // as True.
  return LONGVAL(pHKey, pKey, pDefault ? 1 : 0) != 0;
}

bool cls_RegistryRead::EXISTS(int32_t pHKey, const std::string& pKey) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  return key && hValueExists(key.get(), k.name);
}

Ref<cls_Collection> cls_RegistryRead::COLLECTION(int32_t pHKey, const std::string& pKey,
                                                 const Ref<cls_Collection>& pDefault) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  const std::string countName = hCountName(k.name);
  const std::string ruleName = hRuleName(k.name);
  // pDefault is handed back as it came, so a caller that gave none gets a null reference.
  // cls_RegistryStore.STRINGFIELD writes no rule value, so a list it stored afresh ends here too.
  if (!key || !hValueExists(key.get(), countName) || !hValueExists(key.get(), ruleName)) return pDefault;
  auto list = make<cls_Collection>();
  // The rule comes first, so every item is placed and filtered as the stored list was.
  list->RULE = hQueryLong(key.get(), ruleName).value_or(-1);
  const int32_t n = listLength(key.get(), countName);
  // A missing item, or one of 1000 characters or more, is added as an empty text; the rule decides
  // what becomes of it.
  for (int32_t i = 1; i <= n; ++i) list->add(hQueryText(key.get(), hItemName(k.name, i), 1000).value_or(std::string()));
  return list;
}

Variant cls_RegistryRead::STRINGFIELD(int32_t pHKey, const std::string& pKey) {
  const KeyText k = hSplitKey(pKey);
  const OpenKey key(hCreateKey(pHKey, k.path));
  const std::string countName = hCountName(k.name);
  if (!key || !hValueExists(key.get(), countName)) {
    Array none(VarType::String, 0, 0);
    none.set(0, Variant(std::string()));
    return Variant(std::move(none));
  }
  int32_t n = listLength(key.get(), countName);
  if (n < -1) n = -1;  // a negative count is an empty list
  // A count of 2 gives elements 0 to 2, a count of 0 the empty element 0 alone, and -1 an array
  // without elements, which is why element 0 is set under a condition.
  Array texts(VarType::String, 0, n);
  if (n >= 0) texts.set(0, Variant(std::string()));
  for (int32_t i = 1; i <= n; ++i)
    texts.set(i, Variant(hQueryText(key.get(), hItemName(k.name, i), 1000).value_or(std::string())));
  return Variant(std::move(texts));
}

}  // namespace zrv::stavik
