/*
 * Finds neighbouring controls through late-bound property reads, parses captions, fills text marks
 * and caches two machine settings. hGetMe and hGetByType each hand a test to probe, which does the
 * walking and swallows the read errors. hCoolEffects builds on hMemoryMB, and both keep their
 * answers in the thread's tSettings until forgetCachedSettings resets it.
 */
#include "controls/foundation/mdl_Tools.h"

#include <exception>
#include <functional>
#include <string_view>

#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/window/MessageBox.h"

namespace zrv::kavrin::mdl_Tools {

namespace {

// The predefined registry handle HKEY_CURRENT_USER, cast because 0x80000001 is too large for a
// positive int32_t.
constexpr int32_t kCurrentUser = static_cast<int32_t>(0x80000001u);
constexpr const char* kCoolEffectsKey = "Software\\Talvor\\Core\\Settings\\CoolEffects";

// A memoryMB of zero means not yet read, while effects needs effectsDecided beside it because
// false is a valid answer.
struct Settings {
  int32_t memoryMB = 0;
  bool effectsDecided = false;
  bool effects = false;
};
thread_local Settings tSettings;

// Walks pMe's container: Parent.Controls, else the parent's own count and items. The first entry
// the test accepts is the result; entries the test cannot read are passed over.
ObjectRef probe(const ObjectRef& pMe, const std::function<bool(const ObjectRef&)>& accepts) {
  ObjectRef parent;
  try {
    parent = dispatch::get(pMe, "Parent").toObject();
  } catch (const std::exception&) {
    return nullptr;
  }
  ObjectRef list;
  int32_t count = 0;
  try {
    list = dispatch::get(parent, "Controls").toObject();
    count = dispatch::get(list, "Count").toLong();
  } catch (const std::exception&) {
    try {
      // The list may already hold Parent.Controls when only its Count failed, so it is set back to
      // the parent before the parent's own count is tried.
      list = parent;
      count = dispatch::get(parent, "COUNT").toLong();
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    try {
      Variant index[] = {Variant(i)};
      // When the parent serves as its own list, it is called with an empty member name instead of
      // Item. Indexes run from 0 to count - 1.
      ObjectRef entry = list == parent ? dispatch::call(list, "", CallKind::Get, index).toObject()
                                       : dispatch::call(list, "Item", CallKind::Get, index).toObject();
      if (entry && accepts(entry)) return entry;
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

// Whether a late-bound read of member can reach anything on entry. A control without the member
// answers the read with a raised error, which the walk would catch and pass over; asking the
// class first passes over it the same way without the cost of raising on every plain control.
bool hasMember(const ObjectRef& entry, std::string_view member) {
  return entry && entry->classInfo().member(member) != nullptr;
}

}  // namespace

ObjectRef hGetMe(const ObjectRef& pMe, const std::string& pID) {
  if (pID.empty()) {
    try {
      const std::string text = "Control type '" + (pMe ? pMe->typeName() : std::string("Nothing")) +
                               "' called hGetMe() with empty ID!";
      user::MessageBoxA(0, text.c_str(), "Critical error!", user::MB_OK | user::MB_ICONHAND);
    } catch (const std::exception&) {
    }
    return nullptr;
  }
  return probe(pMe, [&](const ObjectRef& entry) {
    return hasMember(entry, "CTRLID") && dispatch::get(entry, "CTRLID").toString() == pID;
  });
}

ObjectRef hGetByType(const ObjectRef& pMe, const std::string& pType) {
  const std::string wanted = upper(pType);
  return probe(pMe, [&](const ObjectRef& entry) {
    return hasMember(entry, "ctrlType") && upper(dispatch::get(entry, "ctrlType").toString()) == wanted;
  });
}

std::string hAccessKey(std::string_view pText) {
  std::string key;
  // Stopping one short of the end leaves out a final "&" and keeps pText[i + 1] valid. There is no
  // break, so a later mark wins: "Save && E&xit" skips both doubled signs and gives "x", and "&A
  // &B" gives "b".
  for (size_t i = 0; i + 1 < pText.size(); ++i) {
    if (pText[i] != '&') continue;
    if (i > 0 && pText[i - 1] == '&') continue;
    if (pText[i + 1] == '&') continue;
    key = lower(std::string(1, pText[i + 1]));
  }
  return key;
}

int32_t hMemoryMB() {
  if (tSettings.memoryMB > 0) return tSettings.memoryMB;
  tSettings.memoryMB = mdl_GlobalExtern::hAPI()->SYSTEM()->MEMORY(true, true);
  return tSettings.memoryMB;
}

bool hCoolEffects() {
  if (tSettings.effectsDecided) return tSettings.effects;
  // Set before the reads: if one of them raises, later calls on this thread answer false without
  // asking again.
  tSettings.effectsDecided = true;
  const bool nt = mdl_GlobalExtern::hAPI()->SYSTEM()->NT();
  // With 127 MB, or without NT, the registry is not read at all; from 128 MB on NT the user's
  // value decides.
  if (hMemoryMB() >= 128 && nt)
    tSettings.effects = mdl_GlobalExtern::hReg()->READ()->BOOLVAL(kCurrentUser, kCoolEffectsKey, true);
  else
    tSettings.effects = false;
  return tSettings.effects;
}

Variant hIsAssigned(const ObjectRef& pObject) { return Variant(pObject != nullptr); }

std::string hLocalText(std::string_view pGerman, std::string_view pEnglish, std::initializer_list<Variant> pArgs) {
  std::string text = stavik::mdl_Tools::hLocalText(pGerman, pEnglish);
  size_t index = 0;
  for (const Variant& arg : pArgs) {
    const std::string mark = "{" + std::to_string(index++) + "}";
    // Converted before the search, so an argument without text raises even when its mark does not
    // occur.
    const std::string value = arg.toString();
    // The search goes on behind the inserted value, so an argument whose text is its own mark
    // cannot loop forever. With "{0}-{1}" and the arguments "{1}" and "x", the first pass gives
    // "{1}-{1}" and the second "x-x".
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

void forgetCachedSettings() { tSettings = Settings{}; }

}  // namespace zrv::kavrin::mdl_Tools
