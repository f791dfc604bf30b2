// What changes with the element type of the typed collections (TypedCollection.h): the slot the
// array holds, the empty and out-of-range values, equality and order, the conversions of imported
// parts and stored values, the text of a value in LIST and how the copy handler copies a value.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "classlib/collections/CollectionSupport.h"
#include "classlib/core/Enums.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/data/cls_VAR.h"
#include "platform/Text.h"
#include "platform/Variant.h"

namespace zrv::stavik::collections {

// Shared by the three number lists: the value itself is the slot, the key and its equality.
template <class T>
struct NumberTraitsBase {
  using Value = T;
  using Slot = T;
  using Key = T;
  static constexpr bool kIndexed = false;
  static constexpr int32_t kInitialRule = ID_CollRule_All;
  static Slot empty() { return T{}; }
  static Value outOfRange() { return T{}; }
  static Slot slot(T v) { return v; }
  static Value value(const Slot& s) { return s; }
  static bool accept(Slot&, int32_t) { return true; }
  static Key key(const Slot& s) { return s; }
  static Key removeKey(T v) { return v; }
  static bool matches(const Slot& s, const Key& k) { return s == k; }
  static int compare(const Slot& a, const Slot& b) { return a < b ? -1 : (b < a ? 1 : 0); }
  static bool less(const Slot& a, const Slot& b) { return a < b; }
  static bool ordered(const Slot&) { return true; }
  static Slot copied(const Slot& s) { return s; }
};

struct IntTraits : NumberTraitsBase<int32_t> {
  static constexpr bool kDifference = true;
  static constexpr VarType kArrayType = VarType::Long;
  static const char* className() { return "cls_CollectionInt"; }
  static Slot imported(const Variant& v) { return mdl_Tools::hToLong(v); }
  static Slot stored(const Variant& v) { return v.toLong(); }
  static std::string text(const Slot& s) { return std::to_string(s); }
  static Variant toVariant(const Slot& s) { return Variant(s); }
};

struct DoubleTraits : NumberTraitsBase<double> {
  static constexpr bool kDifference = true;
  static constexpr VarType kArrayType = VarType::Double;
  static const char* className() { return "cls_CollectionDouble"; }
  static Slot imported(const Variant& v) { return mdl_Tools::hToDouble(v); }
  static Slot stored(const Variant& v) { return v.toDouble(); }
  static std::string text(const Slot& s) { return Variant(s).toString(); }
  static Variant toVariant(const Slot& s) { return Variant(s); }
  static bool ordered(const Slot& s) { return !std::isnan(s); }
};

// Booleans are held as the platform's 16-bit values, True -1 and False 0, so that the numeric
// order puts True before False.
struct BoolTraits {
  using Value = bool;
  using Slot = int16_t;
  using Key = int16_t;
  static constexpr bool kIndexed = false;
  static constexpr bool kDifference = false;
  static constexpr int32_t kInitialRule = ID_CollRule_All;
  static constexpr VarType kArrayType = VarType::Boolean;
  static const char* className() { return "cls_CollectionBool"; }
  static Slot empty() { return 0; }
  static Value outOfRange() { return false; }
  static Slot slot(bool v) { return v ? int16_t{-1} : int16_t{0}; }
  static Value value(const Slot& s) { return s != 0; }
  static bool accept(Slot&, int32_t) { return true; }
  static Key key(const Slot& s) { return s; }
  static Key removeKey(bool v) { return slot(v); }
  static bool matches(const Slot& s, const Key& k) { return s == k; }
  static int compare(const Slot& a, const Slot& b) { return a < b ? -1 : (b < a ? 1 : 0); }
  static bool less(const Slot& a, const Slot& b) { return a < b; }
  static bool ordered(const Slot&) { return true; }
  static Slot copied(const Slot& s) { return s; }
  static Slot imported(const Variant& v) { return slot(mdl_Tools::hToBoolean(v)); }
  static Slot stored(const Variant& v) { return slot(v.toBool()); }
  static std::string text(const Slot& s) { return Variant(s != 0).toString(); }
  static Variant toVariant(const Slot& s) { return Variant(s != 0); }
};

// Values of any type. add and INSERT take the value's text without surrounding blanks; equality
// compares the texts of both values upper-cased; order is the platform's order of two variants.
struct VariantTraits {
  using Value = Variant;
  using Slot = Variant;
  using Key = std::string;  // the value's text
  static constexpr bool kIndexed = true;
  static constexpr bool kDifference = false;
  static constexpr int32_t kInitialRule = ID_CollRule_Unique;
  static constexpr VarType kArrayType = VarType::Variant;
  static const char* className() { return "cls_CollectionVariant"; }
  static Slot empty() { return Variant(); }
  static Value outOfRange() { return Variant(std::string()); }
  static Slot slot(const Variant& v) { return v.value(); }
  static Value value(const Slot& s) { return s; }
  static bool accept(Slot& s, int32_t rule) {
    std::string text = s.isString() ? s.stringRef() : s.toString();
    std::string_view trimmed = trimSpaces(text);
    if (trimmed.empty() && (rule & ID_CollRule_AllowEmpty) == 0) return false;
    s = Variant(std::string(trimmed));
    return true;
  }
  static Key key(const Slot& s) { return s.isString() ? s.stringRef() : s.toString(); }
  static Key removeKey(const std::string& v) { return v; }
  static bool matches(const Slot& s, const Key& k) {
    if (s.isString()) return s.stringRef().size() == k.size() && equalsNoCase(s.stringRef(), k);
    return equalsNoCase(s.toString(), k);
  }
  static int compare(const Slot& a, const Slot& b) {
    if (a.isString() && b.isString()) return compareOrdinal(a.stringRef(), b.stringRef());
    return compareValues(a, b);
  }
  static bool less(const Slot& a, const Slot& b) { return compare(a, b) < 0; }
  static Slot copied(const Slot& s) { return cls_VAR::copy(s); }
  static Slot imported(const Variant& v) { return Variant(v.toString()); }
  static Slot stored(const Variant& v) { return v.value(); }
  static std::string text(const Slot& s) { return s.toString(); }
  static Variant toVariant(const Slot& s) { return s; }
};

}  // namespace zrv::stavik::collections
