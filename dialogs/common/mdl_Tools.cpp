#include "dialogs/common/mdl_Tools.h"

#include <array>
#include <span>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/strings/cls_String.h"
#include "classlib/tools/cls_Language.h"
#include "classlib/tools/cls_StringCut.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::gorvan::mdl_Tools {

namespace {

constexpr int16_t kGerman = 7;
constexpr const char* kBar = "|";

// One place of the form is one step: reading it, building its key and gathering (or choosing and
// writing) all happen, or, when any of it fails, none of it does and the next place follows.
template <class F>
void step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
    // The object does not have the property, or it refused the read or the write.
  }
}

// The lists of items a control may carry, with the item texts in the order they are gathered and
// the order they are set.
struct ItemList {
  const char* member;  // the control's member holding the list
  std::array<const char*, 5> gather;
  std::array<const char*, 5> apply;
};
constexpr ItemList kButtons{"BUTTONS",
                            {"TEXT", "Caption", "ToolTipText", "Description", "Tag"},
                            {"TEXT", "Caption", "ToolTipText", "Description", "Tag"}};
constexpr ItemList kPanels{"Panels",
                           {"TEXT", "Caption", "ToolTipText", "Description", "Tag"},
                           {"TEXT", "ToolTipText", "Caption", "Description", "Tag"}};
constexpr std::array<const char*, 5> kControlGather{"TITLE", "TEXT", "ToolTipText", "Caption", "Tag"};
constexpr std::array<const char*, 5> kControlApply{"TEXT", "TITLE", "ToolTipText", "Caption", "Tag"};
constexpr std::array<const char*, 2> kHeaderTexts{"TEXT", "ToolTipText"};

// The controls of the form in the order of its Controls collection (counted from 0); none when
// the form has no such collection.
std::vector<ObjectRef> controlsOf(const ObjectRef& form) {
  std::vector<ObjectRef> all;
  step([&] {
    const ObjectRef controls = dispatch::get(form, "Controls").toObject();
    const int32_t count = dispatch::get(controls, "Count").toLong();
    for (int32_t i = 0; i < count; ++i) {
      Variant index(i);
      step([&] { all.push_back(dispatch::get(controls, "Item", std::span<Variant>(&index, 1)).toObject()); });
    }
  });
  return all;
}

// The control's name for its keys: for a member of a control array the name and "(index)".
std::string controlName(const ObjectRef& control) {
  std::string name = dispatch::get(control, "Name").toString();
  step([&] {
    const int32_t index = dispatch::get(control, "Index").toLong();
    if (index >= 0) name += "(" + std::to_string(index) + ")";
  });
  return name;
}

// The number of items in the control's list; 0 when it has none.
int32_t itemCount(const ObjectRef& control, std::string_view list) {
  int32_t count = 0;
  step([&] { count = dispatch::get(dispatch::get(control, list).toObject(), "Count").toLong(); });
  return count;
}

// Item i of the control's list, as control.LIST(i) reaches it: through the list's default member.
ObjectRef itemOf(const ObjectRef& control, std::string_view list, int32_t i) {
  Variant index(i);
  return dispatch::get(control, list, std::span<Variant>(&index, 1)).toObject();
}

bool isListView(const ObjectRef& control) { return upper(control->typeName()) == "LISTVIEW"; }

void gatherPlace(const Ref<stavik::cls_CollectionValues>& texts, const ObjectRef& object, std::string_view property,
                 const std::string& key) {
  step([&] { hCollectText(texts, key, dispatch::get(object, property).toString()); });
}

void applyPlace(const Ref<stavik::cls_CollectionValues>& texts, const ObjectRef& object, std::string_view property,
                const std::string& key) {
  step([&] { dispatch::let(object, property, hLocalValue(texts, key, dispatch::get(object, property))); });
}

std::string itemKey(const std::string& name, std::string_view list, int32_t i, std::string_view property) {
  return name + "." + upper(list) + "(" + std::to_string(i) + ")." + upper(property);
}

template <class Place>
void eachItemPlace(const ObjectRef& control, const std::string& name, std::string_view list, int32_t count,
                   const auto& properties, Place&& place) {
  for (int32_t i = 1; i <= count; ++i) {
    ObjectRef item;
    step([&] { item = itemOf(control, list, i); });
    if (!item) continue;
    for (const char* property : properties) place(item, property, itemKey(name, list, i, property));
  }
}

void gatherControl(const Ref<stavik::cls_CollectionValues>& texts, const ObjectRef& control) {
  const std::string name = controlName(control);
  const auto gather = [&](const ObjectRef& object, std::string_view property, const std::string& key) {
    gatherPlace(texts, object, property, key);
  };
  for (const char* property : kControlGather) gather(control, property, name + "." + upper(property));
  for (const ItemList* list : {&kButtons, &kPanels})
    eachItemPlace(control, name, list->member, itemCount(control, list->member), list->gather, gather);
  if (isListView(control))
    eachItemPlace(control, name, "ColumnHeaders", itemCount(control, "ColumnHeaders"), kHeaderTexts, gather);
}

void applyControl(const Ref<stavik::cls_CollectionValues>& texts, const ObjectRef& control) {
  const std::string name = controlName(control);
  const auto apply = [&](const ObjectRef& object, std::string_view property, const std::string& key) {
    applyPlace(texts, object, property, key);
  };
  for (const char* property : kControlApply) apply(control, property, name + "." + upper(property));
  for (const ItemList* list : {&kButtons, &kPanels}) {
    const int32_t count = itemCount(control, list->member);
    if (count <= 0) continue;
    eachItemPlace(control, name, list->member, count, list->apply, apply);
    // A command bar draws its buttons from their texts once; this makes it draw them anew.
    if (list == &kButtons) step([&] { dispatch::invoke(control, "ButtonsChanged"); });
  }
  if (isListView(control))
    eachItemPlace(control, name, "ColumnHeaders", itemCount(control, "ColumnHeaders"), kHeaderTexts, apply);
}

}  // namespace

void hLocalizeForm(const ObjectRef& pForm, const Ref<stavik::cls_CollectionValues>& pTexts) {
  if (!pForm || !pTexts) return;
  std::string formKey;
  step([&] { formKey = dispatch::get(pForm, "Name").toString() + ".Caption"; });
  if (pTexts->count() == 0) {
    if (!formKey.empty()) gatherPlace(pTexts, pForm, "Caption", formKey);
    for (const ObjectRef& control : controlsOf(pForm)) step([&] { gatherControl(pTexts, control); });
  }
  if (!formKey.empty()) applyPlace(pTexts, pForm, "Caption", formKey);
  for (const ObjectRef& control : controlsOf(pForm)) step([&] { applyControl(pTexts, control); });
}

void hCollectText(const Ref<stavik::cls_CollectionValues>& pTexts, const std::string& pKey, const std::string& pText) {
  if (pText.find(kBar) == std::string::npos) return;
  Variant halves[2];
  if (pText.ends_with(kBar)) {
    halves[0] = pText;
    halves[1] = pText;
  } else {
    const Ref<stavik::cls_StringCut> cut = mdl_CoreDevWrapper::hString()->CUT();
    std::string text = pText;
    halves[0] = cut->FROMFIRST(text, kBar);
    halves[1] = cut->TOFIRST(text, kBar);
  }
  pTexts->CREATE(pKey, halves);
}

Variant hLocalValue(const Ref<stavik::cls_CollectionValues>& pTexts, const std::string& pKey, const Variant& pCurrent) {
  if (!pTexts->EXISTS(pKey)) return pCurrent;
  const int32_t half = mdl_CoreDevWrapper::hLanguage()->PRIMARY() == kGerman ? 1 : 2;
  return Variant(pTexts->ITEMKEY(pKey)->VALUES()->ITEM(half).toString());
}

}  // namespace zrv::gorvan::mdl_Tools
