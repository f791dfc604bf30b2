#pragma once
// What the keyed element lists of the common controls (image lists, toolbars, image combos) share:
// each control holds its elements as `Ref<T>` in order, each element links back weakly and answers
// `Key()`, and a list object hands the control's elements out by position or key.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Object.h"
#include "platform/Variant.h"

namespace zrv::forms::keyed {

// The control an element or list object belongs to; `missing` is raised once the control is gone.
template <class Owner>
Ref<Owner> liveOwner(const WeakLink<Owner>& link, int32_t missing) {
  Ref<Owner> owner = link.get();
  if (!owner) raise(missing);
  return owner;
}

// The element's position from 1, or 0 when the control no longer holds it.
template <class T>
int32_t positionOfElement(const std::vector<Ref<T>>& items, const T* element) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == element) return static_cast<int32_t>(i) + 1;
  return 0;
}

// The position of the element with this key (exact, as the controls compare keys), 0 for none or
// for an empty key.
template <class T>
int32_t positionOfKey(const std::vector<Ref<T>>& items, const std::string& key) {
  if (key.empty()) return 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->Key() == key) return static_cast<int32_t>(i) + 1;
  return 0;
}

// An index as the lists take it: a text is a key, a number a position from 1; anything else, or
// nothing found, raises 35601.
template <class T>
int32_t positionOf(const std::vector<Ref<T>>& items, const Variant& index) {
  int32_t position = 0;
  if (index.isString()) {
    position = positionOfKey(items, index.toString());
  } else if (!index.isMissing() && !index.isEmpty() && !index.isObject()) {
    const int32_t n = index.toLong();
    if (n >= 1 && n <= static_cast<int32_t>(items.size())) position = n;
  }
  if (position == 0) raise(err::ElementNotFound);
  return position;
}

// Changing an element's key: a key another element holds raises 35602.
template <class T>
void checkNewKey(const std::vector<Ref<T>>& items, const std::string& value) {
  if (!value.empty() && positionOfKey(items, value) > 0) raise(err::KeyNotUnique);
}

// A picture reference as the elements keep it: Empty for none, a position or a key.
inline Variant pictureReference(const Variant& v) {
  if (v.isMissing() || v.isEmpty() || v.isNull()) return Variant();
  if (v.isString()) return v.toString().empty() ? Variant() : Variant(v.toString());
  return Variant(v.toLong());
}

}  // namespace zrv::forms::keyed
