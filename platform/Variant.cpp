/*
 * Implements a value that carries its own type (scalar, text, object, array, or reference to a
 * variable elsewhere) and the array it can hold. Queries and conversions first resolve a reference
 * through deref() and then switch on the type found; what doesn't fit raises an error instead of
 * returning a substitute. Copies of a variant share one array until arrayMut() is asked for write
 * access, which is when the array is cloned. Array keeps bytes in one string and other elements as
 * variants, and writes through setAt() convert to the element type. Its constructors and later
 * size changes go through redim(), which checks limits before it allocates.
 */
#include "platform/Variant.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Object.h"
#include "platform/Release.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"

namespace zrv {
namespace {

// Declared noreturn, so a conversion can end a branch with it and needs no dummy return value.
[[noreturn]] void typeMismatch() { raise(err::TypeMismatch); }
[[noreturn]] void overflow() { raise(err::Overflow); }

// The value of a number text, or the platform's error: 13 for no number, 6 for one too large.
double readNumber(const std::string& text, numtext::ShortRadix radix = numtext::ShortRadix::Plain) {
  // The text is read by the rules of the current locale, so the same text can give different
  // results under different settings.
  const numtext::Reading r = numtext::read(text, locale::current(), radix);
  // Tested before the general failure, so a number that is too large is reported as 6 and not as
  // 13.
  if (r.status == numtext::Reading::Overflow) overflow();
  if (!r) typeMismatch();
  return r.value;
}

// The value an object stands for when used as a plain value: its default member.
Variant objectValue(ObjectRef o) {  // by value: the caller's reference may be a reused slot
  if (!o) raise(err::ObjectNotSet);
  return dispatch::defaultValue(o);
}

template <class T>
T checkedRound(double d) {
  // NaN compares false with both limits below and would slip through to a cast with undefined
  // behaviour.
  if (std::isnan(d)) overflow();
  double r = numtext::roundHalfEven(d);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    overflow();
  return static_cast<T>(r);
}

}  // namespace

// ---- construction, copy, destruction -------------------------------------------------------

// A text, an array or an object; the type fields are already set.
void Variant::copyResource(const Variant& o) {
  // The union member has no live object yet, so it is constructed in place; an assignment would
  // work on raw storage. For an array only the pointer is copied: both variants then share it
  // until arrayMut() separates them.
  if (isArray_)
    new (&u_.arr) std::shared_ptr<Array>(o.u_.arr);
  else if (type_ == VarType::String)
    new (&u_.str) std::string(o.u_.str);
  else
    new (&u_.obj) ObjectRef(o.u_.obj);
}

// Precondition: the variant holds a text, an array or an object, since whatever isn't one of the
// first two is treated as an object reference. The type fields stay as they were, so the caller
// must set them before the variant is used again.
void Variant::releaseResource() noexcept {
  // Asked before the type, because type_ of an array is its element type: an array of texts has
  // type_ String while the union holds the array pointer.
  if (isArray_) {
    u_.arr.~shared_ptr<Array>();
  } else if (type_ == VarType::String) {
    u_.str.~basic_string();
  } else if (u_.obj && u_.obj.use_count() == 1) {
    // The last reference: the object may hold values that hold objects ..., linked as deep as code
    // builds them, so it goes through the thread's release queue instead of nesting destructors.
    ObjectRef last(std::move(u_.obj));
    // The moved-from reference is empty but still a live object, so its destructor must run before
    // the union storage is used for something else.
    u_.obj.~ObjectRef();
    releaseLater(std::move(last));
  } else {
    u_.obj.~ObjectRef();
  }
}

// Replaces a text, array or object by the value of o; the old content is released without a check,
// so this variant must hold one of these three.
void Variant::moveIntoContainer(Variant&& o) noexcept {
  // The new value is taken out first, because o may live inside the very array or object that the
  // release below destroys.
  Variant taken(std::move(o));
  releaseResource();
  type_ = taken.type_;
  isArray_ = taken.isArray_;
  byRef_ = taken.byRef_;
  refType_ = taken.refType_;
  takeFrom(taken);
}

// The type of an array variant is the element type plus the isArray_ flag; code that switches on
// type_ has to look at isArray_ first.
Variant::Variant(Array v) : type_(v.elementType()), isArray_(true) {
  new (&u_.arr) std::shared_ptr<Array>(std::make_shared<Array>(std::move(v)));
}

Variant Variant::null() noexcept {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

// ---- references ----------------------------------------------------------------------------

#define ZRV_VARIANT_REF(CppType, Code)              \
  Variant Variant::ref(CppType& target) noexcept {  \
    Variant v;                                      \
    v.byRef_ = true;                                \
    v.refType_ = Code;                              \
    v.type_ = Code;                                 \
    v.u_.ptr = &target;                             \
    return v;                                       \
  }
// Each of these stores the bare address of the target and owns nothing, so the variable must
// outlive the reference. The type code is what later tells loadTyped() and writeThrough() how to
// cast the pointer back; a code that doesn't match the C++ type would read or write foreign
// memory.
ZRV_VARIANT_REF(int16_t, VarType::Integer)
ZRV_VARIANT_REF(int32_t, VarType::Long)
ZRV_VARIANT_REF(uint8_t, VarType::Byte)
ZRV_VARIANT_REF(float, VarType::Single)
ZRV_VARIANT_REF(double, VarType::Double)
ZRV_VARIANT_REF(bool, VarType::Boolean)
ZRV_VARIANT_REF(Currency, VarType::Currency)
ZRV_VARIANT_REF(Date, VarType::Date)
ZRV_VARIANT_REF(Decimal, VarType::Decimal)
ZRV_VARIANT_REF(std::string, VarType::String)
ZRV_VARIANT_REF(ObjectRef, VarType::Object)
#undef ZRV_VARIANT_REF

Variant Variant::ref(Variant& target) noexcept {
  // A reference to a reference refers to the final target, so chains never form.
  if (target.byRef_) return target;
  Variant v;
  v.byRef_ = true;
  v.refType_ = VarType::Variant;
  v.type_ = VarType::Variant;
  v.u_.ptr = &target;
  return v;
}

namespace {
// A temporary variant holding the value of a typed reference, for reading.
Variant loadTyped(VarType t, void* p) {
  // Each case must use the same C++ type as the ref() overload with that code. The result is a
  // copy, so later changes of the variable don't show in it.
  switch (t) {
    case VarType::Integer: return Variant(*static_cast<int16_t*>(p));
    case VarType::Long: return Variant(*static_cast<int32_t*>(p));
    case VarType::Byte: return Variant(*static_cast<uint8_t*>(p));
    case VarType::Single: return Variant(*static_cast<float*>(p));
    case VarType::Double: return Variant(*static_cast<double*>(p));
    case VarType::Boolean: return Variant(*static_cast<bool*>(p));
    case VarType::Currency: return Variant(*static_cast<Currency*>(p));
    case VarType::Date: return Variant(*static_cast<Date*>(p));
    case VarType::Decimal: return Variant(*static_cast<Decimal*>(p));
    case VarType::String: return Variant(*static_cast<std::string*>(p));
    case VarType::Object: return Variant(*static_cast<ObjectRef*>(p));
    default: return Variant();
  }
}
}  // namespace

// Resolves a reference. A reference to a Variant gives the target itself; a typed one has no
// Variant to point to, so its current value is loaded into a slot and the slot is returned.
const Variant& Variant::derefTarget() const noexcept {
  if (refType_ == VarType::Variant) return *static_cast<const Variant*>(u_.ptr);
  // Typed targets are read into a per-thread slot; callers use the result before the next deref
  // of another typed reference on this thread (conversions copy what they need at once).
  thread_local ThreadObject<std::array<Variant, 4>> slot;
  thread_local unsigned next = 0;
  // Four slots are used in turn, so a function such as equals() can hold the results for both of
  // its operands. The fifth typed read on the thread overwrites the first, so the returned
  // reference must not be kept.
  Variant& s = (*slot)[next++ % 4];
  s = loadTyped(refType_, u_.ptr);
  return s;
}

// Const because it changes the target and not this variant. The value is converted to the target's
// type first, and a conversion that raises leaves the target untouched: the text "12" stored
// through a Long reference arrives as 12, while 40000 through an Integer reference raises
// overflow.
void Variant::writeThrough(const Variant& v) const {
  void* p = u_.ptr;
  switch (refType_) {
    case VarType::Variant: *static_cast<Variant*>(p) = v.value(); break;
    case VarType::Integer: *static_cast<int16_t*>(p) = v.toInteger(); break;
    case VarType::Long: *static_cast<int32_t*>(p) = v.toLong(); break;
    case VarType::Byte: *static_cast<uint8_t*>(p) = v.toByte(); break;
    case VarType::Single: *static_cast<float*>(p) = v.toSingle(); break;
    case VarType::Double: *static_cast<double*>(p) = v.toDouble(); break;
    case VarType::Boolean: *static_cast<bool*>(p) = v.toBool(); break;
    case VarType::Currency: *static_cast<Currency*>(p) = v.toCurrency(); break;
    case VarType::Date: *static_cast<Date*>(p) = v.toDate(); break;
    case VarType::Decimal: *static_cast<Decimal*>(p) = v.toDecimal(); break;
    case VarType::String: *static_cast<std::string*>(p) = v.toString(); break;
    case VarType::Object: *static_cast<ObjectRef*>(p) = v.toObject(); break;
    default: typeMismatch();
  }
}

// Assignment as a program sees it: a reference passes the value on to its target and stays a
// reference, while a plain variant takes over value and type.
void Variant::let(const Variant& v) {
  if (byRef_)
    writeThrough(v);
  else
    *this = v.value();
}

// The source is moved only if neither side is a reference. Moving a reference would copy its
// pointer and tie this variant to the other variable instead of giving it the value.
void Variant::let(Variant&& v) {
  if (byRef_)
    writeThrough(v);
  else if (v.byRef_)
    *this = v.value();
  else
    *this = std::move(v);
}

// ---- type queries --------------------------------------------------------------------------

uint16_t Variant::vartype() const noexcept {
  const Variant& d = deref();
  // For an array, the element type combined with the array flag, so an array of Long and a single
  // Long give different codes.
  if (d.isArray_) return static_cast<uint16_t>(kArrayFlag | static_cast<uint16_t>(d.type_));
  return static_cast<uint16_t>(d.type_);
}

VarType Variant::type() const noexcept { return deref().type_; }

// An omitted argument is an Error value with one particular code; other error values don't count
// as missing.
bool Variant::isMissing() const noexcept {
  const Variant& d = deref();
  return d.type_ == VarType::Error && !d.isArray_ && d.u_.i32 == kParamNotFound;
}

bool Variant::isNothing() const noexcept {
  const Variant& d = deref();
  return d.type_ == VarType::Object && !d.isArray_ && !d.u_.obj;
}

bool Variant::isNumeric() const noexcept {
  const Variant& d = deref();
  if (d.isArray_) return false;
  switch (d.type_) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
    case VarType::Byte:
    case VarType::Boolean: return true;
    case VarType::String: return numtext::parse(d.u_.str).has_value();
    default: return false;
  }
}

const Array& Variant::array() const {
  const Variant& d = deref();
  if (!d.isArray_) typeMismatch();
  return *d.u_.arr;
}

// Gives write access to the array. The returned reference should be used before the variant is
// copied again, because a later copy shares the same array and would see the writes.
Array& Variant::arrayMut() {
  Variant* d = this;
  if (byRef_) {
    // A typed reference points to a plain C++ variable, which can't hold an array.
    if (refType_ != VarType::Variant) typeMismatch();
    // The clone below has to land in the referenced variable, so the work continues on the target
    // and not on this reference.
    d = static_cast<Variant*>(u_.ptr);
  }
  if (!d->isArray_) typeMismatch();
  // Copy on write: after b = a both hold one array with a use count of 2; the first write access
  // through b clones it, and a keeps the old elements.
  if (d->u_.arr.use_count() > 1) d->u_.arr = std::make_shared<Array>(*d->u_.arr);
  return *d->u_.arr;
}

// ---- conversions ---------------------------------------------------------------------------

double Variant::toDouble() const {
  const Variant& d = deref();
  if (d.isArray_) typeMismatch();
  switch (d.type_) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidNull);
    case VarType::Integer: return d.u_.i16;
    case VarType::Long: return d.u_.i32;
    case VarType::Byte: return d.u_.u8;
    case VarType::Single: return static_cast<double>(d.u_.r4);
    case VarType::Double: return d.u_.r8;
    // Currency is an integer of ten-thousandths: 12345 stands for 1.2345.
    case VarType::Currency: return static_cast<double>(d.u_.i64) / 10000.0;
    case VarType::Date: return d.u_.r8;
    // True is -1 as a number, here as well as in toLong() and toInteger().
    case VarType::Boolean: return d.u_.b ? -1.0 : 0.0;
    case VarType::Decimal: return numtext::decimalToDouble(d.u_.dec);
    case VarType::String: return readNumber(d.u_.str);
    case VarType::Object: return objectValue(d.u_.obj).toDouble();
    default: typeMismatch();
  }
}

int32_t Variant::toLong() const {
  const Variant& d = deref();
  if (!d.isArray_) {
    switch (d.type_) {
      case VarType::Long: return d.u_.i32;
      case VarType::Integer: return d.u_.i16;
      case VarType::Byte: return d.u_.u8;
      case VarType::Boolean: return d.u_.b ? -1 : 0;
      case VarType::Empty: return 0;
      default: break;
    }
  }
  return checkedRound<int32_t>(d.toDouble());
}

int16_t Variant::toInteger() const {
  const Variant& d = deref();
  if (!d.isArray_) {
    switch (d.type_) {
      case VarType::Integer: return d.u_.i16;
      case VarType::Byte: return d.u_.u8;
      case VarType::Boolean: return d.u_.b ? -1 : 0;
      case VarType::String: return checkedRound<int16_t>(readNumber(d.u_.str, numtext::ShortRadix::Int16));
      default: break;
    }
  }
  return checkedRound<int16_t>(d.toDouble());
}

uint8_t Variant::toByte() const {
  const Variant& d = deref();
  if (!d.isArray_ && d.type_ == VarType::Byte) return d.u_.u8;
  return checkedRound<uint8_t>(d.toDouble());
}

float Variant::toSingle() const {
  const Variant& d = deref();
  if (!d.isArray_ && d.type_ == VarType::Single) return d.u_.r4;
  double v = d.toDouble();
  // The range is checked before narrowing, because casting a finite double beyond the float range
  // is undefined. Infinity and NaN have a float counterpart and pass.
  if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) overflow();
  return static_cast<float>(v);
}

Currency Variant::toCurrency() const {
  const Variant& d = deref();
  if (!d.isArray_ && d.type_ == VarType::Currency) return Currency{d.u_.i64};
  double v = d.toDouble() * 10000.0;
  // The limit is 2 to the power of 63. The test uses >=, since that value itself no longer fits an
  // int64_t and the cast below would be undefined.
  if (std::isnan(v) || std::fabs(v) >= 9.2233720368547758e18) overflow();
  return Currency{static_cast<int64_t>(numtext::roundHalfEven(v))};
}

Decimal Variant::toDecimal() const {
  const Variant& d = deref();
  if (!d.isArray_) {
    if (d.type_ == VarType::Decimal) return d.u_.dec;
    if (d.type_ == VarType::String) {
      // A text is read straight as a decimal, because the way through a double would cut it to
      // about 15 to 17 significant digits.
      const numtext::DecimalReading r = numtext::readDecimal(d.u_.str);
      if (r.status == numtext::Reading::Overflow) overflow();
      if (!r) typeMismatch();
      return r.value;
    }
  }
  auto r = numtext::decimalFromDouble(d.toDouble());
  if (!r) overflow();
  return *r;
}

// A text is accepted as one of the words below, in any case and with blanks around it, or else as
// a number: " true " gives true, "0" gives false and "2" gives true. Other texts raise the errors
// of readNumber().
bool Variant::toBool() const {
  const Variant& d = deref();
  if (d.isArray_) typeMismatch();
  switch (d.type_) {
    case VarType::Boolean: return d.u_.b;
    case VarType::Empty: return false;
    case VarType::Null: raise(err::InvalidNull);
    case VarType::String: {
      const std::string& s = d.u_.str;
      std::string t = upper(s);
      size_t b = t.find_first_not_of(" \t");
      size_t e = t.find_last_not_of(" \t");
      // A text of blanks alone has no first character to cut from, so this case is caught before
      // substr() would be called with npos.
      t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
      if (t == "TRUE" || t == "#TRUE#") return true;
      if (t == "FALSE" || t == "#FALSE#") return false;
      return readNumber(s) != 0;
    }
    case VarType::Object: return objectValue(d.u_.obj).toBool();
    case VarType::Error: typeMismatch();
    default: return d.toDouble() != 0;
  }
}

Date Variant::toDate() const {
  const Variant& d = deref();
  if (d.isArray_) typeMismatch();
  switch (d.type_) {
    case VarType::Date: return Date{d.u_.r8};
    case VarType::Null: raise(err::InvalidNull);
    case VarType::String: {
      auto r = datetime::parse(d.u_.str);
      if (!r) typeMismatch();
      return *r;
    }
    case VarType::Object: return objectValue(d.u_.obj).toDate();
    case VarType::Error: typeMismatch();
    default: {
      double v = d.toDouble();
      // A number becomes a date only if it is a valid serial; a stored Date is returned above
      // without this check.
      if (!datetime::isValidSerial(v)) overflow();
      return Date{v};
    }
  }
}

std::string Variant::toString() const {
  const Variant& d = deref();
  if (d.isArray_) typeMismatch();
  switch (d.type_) {
    case VarType::Empty: return std::string();
    case VarType::Null: raise(err::InvalidNull);
    case VarType::String: return d.u_.str;
    case VarType::Integer: return std::to_string(d.u_.i16);
    case VarType::Long: return std::to_string(d.u_.i32);
    case VarType::Byte: return std::to_string(d.u_.u8);
    case VarType::Single: return numtext::formatSingle(d.u_.r4);
    case VarType::Double: return numtext::formatDouble(d.u_.r8);
    case VarType::Currency: return numtext::formatCurrency(Currency{d.u_.i64});
    case VarType::Decimal: return numtext::formatDecimal(d.u_.dec);
    case VarType::Date: return datetime::format(Date{d.u_.r8});
    case VarType::Boolean: return d.u_.b ? "True" : "False";
    case VarType::Error: return "Error " + std::to_string(d.u_.i32);
    case VarType::Object: return objectValue(d.u_.obj).toString();
    default: typeMismatch();
  }
}

// Empty and an omitted argument give a null reference, so callers must be ready for null; other
// values that aren't objects raise ObjectRequired.
ObjectRef Variant::toObject() const {
  const Variant& d = deref();
  if (!d.isArray_) {
    if (d.type_ == VarType::Object) return d.u_.obj;
    if (d.type_ == VarType::Empty) return nullptr;
    if (d.type_ == VarType::Error && d.u_.i32 == kParamNotFound) return nullptr;
  }
  raise(err::ObjectRequired);
}

int32_t Variant::errorCode() const {
  const Variant& d = deref();
  if (d.isArray_ || d.type_ != VarType::Error) typeMismatch();
  return d.u_.i32;
}

// Converts to a type chosen at run time and returns a new value, never a reference to the old
// one's storage. Array::setAt() relies on it to keep elements in their declared type, and redim()
// to make the zero value of a type.
Variant Variant::convert(VarType to) const {
  switch (to) {
    case VarType::Variant: return value();
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Integer: return Variant(toInteger());
    case VarType::Long: return Variant(toLong());
    case VarType::Byte: return Variant(toByte());
    case VarType::Single: return Variant(toSingle());
    case VarType::Double: return Variant(toDouble());
    case VarType::Currency: return Variant(toCurrency());
    case VarType::Date: return Variant(toDate());
    case VarType::Decimal: return Variant(toDecimal());
    case VarType::String: return Variant(toString());
    case VarType::Boolean: return Variant(toBool());
    case VarType::Object: return Variant(toObject());
    case VarType::Error: {
      const Variant& d = deref();
      if (d.type_ == VarType::Error) return d;
      return Variant(ErrorValue{toLong()});
    }
  }
  typeMismatch();
}

// ---- comparison ----------------------------------------------------------------------------

bool Variant::equals(const Variant& other) const {
  const Variant& a = deref();
  const Variant& b = other.deref();
  if (a.isArray_ || b.isArray_) typeMismatch();
  // Null equals nothing, not even another Null.
  if (a.type_ == VarType::Null || b.type_ == VarType::Null) return false;
  if (a.type_ == VarType::Object || b.type_ == VarType::Object) {
    // Two objects are equal if they are the same instance; default values aren't consulted, so an
    // object never equals a plain value.
    if (a.type_ == VarType::Object && b.type_ == VarType::Object) return a.u_.obj == b.u_.obj;
    return false;
  }
  const bool aText = a.type_ == VarType::String, bText = b.type_ == VarType::String;
  if (aText && bText) return a.u_.str == b.u_.str;
  // Empty is an empty text next to a text and zero next to a number.
  if (aText && b.type_ == VarType::Empty) return a.u_.str.empty();
  if (bText && a.type_ == VarType::Empty) return b.u_.str.empty();
  // A number and a text held in variants are never equal: numbers sort before texts.
  if (aText || bText) return false;
  // An error equals only an error with the same code. Without this line, comparing one with a
  // number would raise a type mismatch.
  if (a.type_ == VarType::Error || b.type_ == VarType::Error)
    return a.type_ == b.type_ && a.u_.i32 == b.u_.i32;
  if (a.type_ == VarType::Decimal || b.type_ == VarType::Decimal) return a.toDecimal() == b.toDecimal() ||
                                                                          a.toDouble() == b.toDouble();
  // The scaled integers are compared directly, since a double holds integers exactly only up to 2
  // to the power of 53.
  if (a.type_ == VarType::Currency && b.type_ == VarType::Currency) return a.u_.i64 == b.u_.i64;
  // The remaining types meet as doubles: Empty equals 0, and True equals an Integer of -1.
  return a.toDouble() == b.toDouble();
}

// Strict identity of type and value, which doesn't convert: Integer 1 and Long 1 differ here
// although equals() accepts them, while two Nulls are the same. A NaN is not the same as itself,
// as floating-point values are compared with ==.
bool Variant::sameAs(const Variant& other) const {
  const Variant& a = deref();
  const Variant& b = other.deref();
  if (a.vartype() != b.vartype()) return false;
  // The type codes compared above include the array flag, so b is an array as well.
  if (a.isArray_) {
    const Array& x = *a.u_.arr;
    const Array& y = *b.u_.arr;
    if (x.bounds().size() != y.bounds().size()) return false;
    // Shape counts too: the same three values in 0 to 2 and in 1 to 3 are different arrays.
    for (size_t i = 0; i < x.bounds().size(); ++i)
      if (x.bounds()[i].lower != y.bounds()[i].lower || x.bounds()[i].count != y.bounds()[i].count) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (!x.at(i).sameAs(y.at(i))) return false;
    return true;
  }
  switch (a.type_) {
    case VarType::Empty:
    case VarType::Null: return true;
    case VarType::String: return a.u_.str == b.u_.str;
    case VarType::Object: return a.u_.obj == b.u_.obj;
    case VarType::Decimal: return a.u_.dec == b.u_.dec;
    case VarType::Single: return a.u_.r4 == b.u_.r4;
    case VarType::Double:
    case VarType::Date: return a.u_.r8 == b.u_.r8;
    case VarType::Integer: return a.u_.i16 == b.u_.i16;
    case VarType::Long:
    case VarType::Error: return a.u_.i32 == b.u_.i32;
    case VarType::Byte: return a.u_.u8 == b.u_.u8;
    case VarType::Boolean: return a.u_.b == b.u_.b;
    case VarType::Currency: return a.u_.i64 == b.u_.i64;
    default: return false;
  }
}

// ---- arrays --------------------------------------------------------------------------------

namespace {
// Elements from lower to upper; more than a bound can count is more than any memory holds.
int32_t boundCount(int32_t lower, int32_t upper) {
  // Computed in 64 bits, because the full 32-bit range has 4294967296 elements. 1 to 10 gives 10
  // and 0 to -1 gives 0, an empty dimension; an upper bound lower still gives a negative count,
  // which redim() refuses with a subscript error.
  const int64_t count = int64_t{upper} - lower + 1;
  if (count > std::numeric_limits<int32_t>::max()) raise(err::OutOfMemory);
  return static_cast<int32_t>(count);
}
}  // namespace

Array::Array(VarType elementType, int32_t lower, int32_t upper)
    : Array(elementType, std::vector<Bound>{Bound{lower, boundCount(lower, upper)}}) {}

// The element type must be set before redim() runs, as it decides the storage, the limits and the
// initial values.
Array::Array(VarType elementType, std::vector<Bound> bounds) : elementType_(elementType) {
  redim(std::move(bounds), false);
}

Array Array::ofValues(std::initializer_list<Variant> values, int32_t lower) {
  // The upper bound follows from the count: three values from 1 give 1 to 3, and an empty list
  // from 0 gives 0 to -1, an array without elements.
  Array a(VarType::Variant, lower, lower + static_cast<int32_t>(values.size()) - 1);
  size_t i = 0;
  for (const Variant& v : values) a.values_[i++] = v.value();
  return a;
}

Array Array::ofBytes(std::string_view bytes, int32_t lower) {
  Array a(VarType::Byte, lower, lower + static_cast<int32_t>(bytes.size()) - 1);
  // The text has exactly the length redim() has just allocated, so bounds and storage still agree.
  a.bytes_.assign(bytes);
  return a;
}

int32_t Array::lbound(int dimension) const {
  if (dimension < 1 || dimension > dimensions()) raise(err::Subscript);
  return bounds_[static_cast<size_t>(dimension - 1)].lower;
}

int32_t Array::ubound(int dimension) const {
  if (dimension < 1 || dimension > dimensions()) raise(err::Subscript);
  return bounds_[static_cast<size_t>(dimension - 1)].upper();
}

size_t Array::size() const noexcept {
  // Without dimensions the product below would be the neutral 1 and claim an element that doesn't
  // exist.
  if (bounds_.empty()) return 0;
  size_t n = 1;
  for (const Bound& b : bounds_) n *= static_cast<size_t>(b.count);
  return n;
}

// Turns one index per dimension into a position in the storage, with the first dimension varying
// fastest. For bounds 0 to 2 and 1 to 4, the index (2, 3) has the offsets 2 and 2 and the strides
// 1 and 3, so its position is 2 + 2 * 3 = 8.
size_t Array::flatIndex(std::span<const int32_t> index) const {
  if (index.size() != bounds_.size() || bounds_.empty()) raise(err::Subscript);
  size_t flat = 0, stride = 1;
  for (size_t d = 0; d < bounds_.size(); ++d) {
    // Subtracted in 64 bits, since an index and a lower bound of opposite sign can exceed 32 bits.
    const int64_t off = int64_t{index[d]} - bounds_[d].lower;
    if (off < 0 || off >= bounds_[d].count) raise(err::Subscript);
    flat += static_cast<size_t>(off) * stride;
    stride *= static_cast<size_t>(bounds_[d].count);
  }
  return flat;
}

Variant Array::at(size_t flat) const {
  if (flat >= size()) raise(err::Subscript);
  // The cast to an unsigned byte comes first, because char may be signed and 0xE4 would otherwise
  // turn negative instead of 228.
  if (elementType_ == VarType::Byte) return Variant(static_cast<uint8_t>(bytes_[flat]));
  return values_[flat];
}

// Converts before it stores, so elements keep the declared type: 2.5 put into a Long array becomes
// 2. If the conversion raises, the old element remains.
void Array::setAt(size_t flat, const Variant& v) {
  if (flat >= size()) raise(err::Subscript);
  if (elementType_ == VarType::Byte)
    bytes_[flat] = static_cast<char>(v.toByte());
  else
    values_[flat] = v.convert(elementType_);
}

// Hands out the stored element for direct change. Byte arrays have no variants to refer to and
// raise a subscript error. Writes through the reference skip the conversion of setAt(), so the
// caller has to keep the element type, and a redim() makes the reference invalid.
Variant& Array::variantAt(size_t flat) {
  if (elementType_ == VarType::Byte || flat >= values_.size()) raise(err::Subscript);
  return values_[flat];
}

Variant Array::get(std::span<const int32_t> index) const { return at(flatIndex(index)); }

void Array::set(std::span<const int32_t> index, const Variant& v) { setAt(flatIndex(index), v); }

namespace {

// Bytes of one element in the platform's own arrays, whose storage is one block below 2 GB.
int64_t platformElementSize(VarType t) {
  // Used for the size limit in redim() only; a text counts 4 bytes whatever its length, and the
  // elements stored here take sizeof(Variant) or one byte.
  switch (t) {
    case VarType::Byte: return 1;
    case VarType::Integer:
    case VarType::Boolean: return 2;
    case VarType::Long:
    case VarType::Single:
    case VarType::String:
    case VarType::Object:
    case VarType::Error: return 4;
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return 8;
    default: return 16;  // Variant, Decimal
  }
}

uint64_t physicalMemory() {
  static const uint64_t bytes = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    // If the system doesn't tell its memory size, the largest number is returned and the check in
    // redim() never refuses anything. The value is determined once per process.
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : UINT64_MAX;
  }();
  return bytes;
}

}  // namespace

// Sets new bounds, with all elements blank or, with preserve, the old ones kept where they still
// fit. Checks come first, the storage second and the bounds last, so an error raised on the way
// doesn't leave bounds that disagree with the storage.
void Array::redim(std::vector<Bound> bounds, bool preserve) {
  // Bounds that no memory could hold fail with 7 before anything is allocated: what the platform
  // could never hold (2 GB and more), and what this machine cannot (more than its memory).
  const int64_t elementBytes = platformElementSize(elementType_);
  int64_t total = 1, platformBytes = elementBytes;
  for (const Bound& b : bounds) {
    // Refuses negative counts and an upper bound beyond 32 bits; a count of 0 is allowed.
    if (b.count < 0 || int64_t{b.lower} + b.count - 1 > std::numeric_limits<int32_t>::max()) raise(err::Subscript);
    total *= b.count;
    platformBytes *= b.count;
    // Tested in every round, so the product is below 2 to the power of 31 before the next count
    // multiplies it and 64 bits can't overflow. At 16 bytes per Variant, 134217727 elements pass
    // and 134217728 fail.
    if (platformBytes >= (int64_t{1} << 31)) raise(err::OutOfMemory);
  }
  // With no bounds the product is still 1, but such an array has no elements.
  const size_t n = bounds.empty() ? 0 : static_cast<size_t>(total);
  const size_t hostBytes = n * (elementType_ == VarType::Byte ? 1 : sizeof(Variant));
  if (hostBytes > physicalMemory()) raise(err::OutOfMemory);
  if (preserve && !bounds_.empty()) {
    if (bounds.size() != bounds_.size()) raise(err::Subscript);
    // Only the last dimension may change when values are kept; another size further in front would
    // shift the strides and give old values new indexes. From (0 to 2, 0 to 1) to (0 to 2, 0 to
    // 3), the six old values stay at positions 0 to 5 of twelve.
    for (size_t d = 0; d + 1 < bounds.size(); ++d)
      if (bounds[d].lower != bounds_[d].lower || bounds[d].count != bounds_[d].count) raise(err::Subscript);
    // The last dimension varies slowest, so the kept values are a prefix of the storage.
  }
  const bool keep = preserve && !bounds_.empty();
  // The new storage is made aside, so an allocation that fails leaves the array as it was.
  try {
    if (elementType_ == VarType::Byte) {
      std::string fresh = keep ? bytes_.substr(0, std::min(n, bytes_.size())) : std::string();
      fresh.resize(n, '\0');
      bytes_.swap(fresh);
    } else {
      // New elements start as the element type's empty value.
      Variant blank;
      switch (elementType_) {
        case VarType::Variant: break;
        case VarType::String: blank = Variant(std::string()); break;
        case VarType::Object: blank = Variant::nothing(); break;
        default: blank = Variant(int32_t{0}).convert(elementType_); break;
      }
      std::vector<Variant> fresh;
      // Reserved before any value is moved: this is the step that can run out of memory for the
      // element block, and at this point the old elements are still complete.
      fresh.reserve(n);
      if (keep) {
        const size_t kept = std::min(n, values_.size());
        for (size_t i = 0; i < kept; ++i) fresh.push_back(std::move(values_[i]));
      }
      fresh.resize(n, blank);
      values_.swap(fresh);
    }
  } catch (const std::bad_alloc&) {
    raise(err::OutOfMemory);
  }
  // Replaced only after the storage is in place, since size() and flatIndex() trust the bounds to
  // match it.
  bounds_ = std::move(bounds);
}

std::string Array::bytes() const {
  if (elementType_ != VarType::Byte) typeMismatch();
  return bytes_;
}

// ---- names ---------------------------------------------------------------------------------

std::string typeName(const Variant& v) {
  // Stays in place for a type code that none of the cases names.
  const char* base = "Unknown";
  switch (v.type()) {
    case VarType::Empty: base = "Empty"; break;
    case VarType::Null: base = "Null"; break;
    case VarType::Integer: base = "Integer"; break;
    case VarType::Long: base = "Long"; break;
    case VarType::Single: base = "Single"; break;
    case VarType::Double: base = "Double"; break;
    case VarType::Currency: base = "Currency"; break;
    case VarType::Date: base = "Date"; break;
    case VarType::String: base = "String"; break;
    case VarType::Object: base = "Object"; break;
    case VarType::Error: base = "Error"; break;
    case VarType::Boolean: base = "Boolean"; break;
    case VarType::Variant: base = "Variant"; break;
    case VarType::Decimal: base = "Decimal"; break;
    case VarType::Byte: base = "Byte"; break;
  }
  // Arrays are answered before objects, so an array of objects is "Object()" and no element is
  // asked for its class name; a single object gives its own class name.
  if (v.isArray()) return std::string(base) + "()";
  if (v.type() == VarType::Object) {
    const ObjectRef& o = v.objectRef();
    return o ? o->typeName() : "Nothing";
  }
  return base;
}

}  // namespace zrv
