// Values of any type: the runtime's variant.
//
// Components exchange values whose type is known only at run time: package texts carry a type code
// per value, late-bound calls pass arguments of any type, collections hold anything. The variant
// keeps the original platform's type codes because they are part of stored formats (a package
// writes "8" for a text, "3" for a 32-bit integer) and its conversions follow the platform's rules
// (banker's rounding to integers, the platform's error numbers), because callers rely on them.
//
// Numbers, dates, currency and Booleans live inside the variant without heap allocation; texts,
// arrays and objects move cheaply. Arrays are copied on assignment as the platform does, but the
// copy is deferred until one side writes (copy on write).
//
// A by-reference variant refers to a typed variable of the caller (Variant::ref(x)): reading gives
// the variable's value, let() converts to the variable's type and writes through. Arrays of such
// references are how a member writes into several of its caller's variables at once (UNPACK, READ).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zrv {

class Object;
template <class T>
using Ref = std::shared_ptr<T>;
using ObjectRef = Ref<Object>;

// The platform's type codes.
enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  Integer = 2,   // 16-bit
  Long = 3,      // 32-bit
  Single = 4,
  Double = 5,
  Currency = 6,  // 64-bit scaled by 10,000
  Date = 7,      // days since 1899-12-30, time as fraction
  String = 8,
  Object = 9,
  Error = 10,
  Boolean = 11,  // True = -1
  Variant = 12,  // only as an array's element type or a reference's target
  Decimal = 14,
  Byte = 17,
};
inline constexpr uint16_t kArrayFlag = 0x2000;

// Currency: a 64-bit integer of ten-thousandths.
struct Currency {
  int64_t scaled = 0;
  static Currency fromScaled(int64_t v) { return Currency{v}; }
  friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

// Date: days since 1899-12-30 with the time of day as fraction (negative days keep a positive
// fraction distance, as the platform stores dates before 1899-12-30).
struct Date {
  double serial = 0;
  friend bool operator==(Date a, Date b) { return a.serial == b.serial; }
};

// Decimal: a 96-bit unsigned mantissa, a sign and a power-of-ten scale of 0 to 28.
struct Decimal {
  uint64_t lo = 0;
  uint32_t hi = 0;
  uint8_t scale = 0;
  bool negative = false;
  friend bool operator==(const Decimal& a, const Decimal& b) {
    return a.lo == b.lo && a.hi == b.hi && a.scale == b.scale && a.negative == b.negative;
  }
};

// The platform's "missing argument" is an error value with this code; IsMissing tests for it.
inline constexpr int32_t kParamNotFound = static_cast<int32_t>(0x80020004u);

class Array;
class Variant;

// A text of the framework (code page 1252) with a tag so that a variant can be constructed from
// an error code unambiguously.
struct ErrorValue {
  int32_t code = 0;
};

class Variant {
 public:
  // Copy, move and destruction are inline for the values that own nothing (numbers, dates, Empty,
  // references) and for texts, because lists of variants move them by the million; arrays and
  // objects take the out-of-line paths.
  Variant() noexcept : type_(VarType::Empty) { u_.i64 = 0; }
  Variant(const Variant& other)
      : type_(other.type_), isArray_(other.isArray_), byRef_(other.byRef_), refType_(other.refType_) {
    if (other.ownsResource())
      copyResource(other);
    else
      copyBits(other);
  }
  Variant(Variant&& other) noexcept
      : type_(other.type_), isArray_(other.isArray_), byRef_(other.byRef_), refType_(other.refType_) {
    takeFrom(other);
  }
  Variant& operator=(const Variant& other) {
    if (this != &other) *this = Variant(other);  // other may live inside this (an array element)
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this == &other) return *this;
    // Releasing an array or an object may release the very value being moved in; take it first.
    if (ownsContainer()) {
      moveIntoContainer(std::move(other));
      return *this;
    }
    if (!byRef_ && type_ == VarType::String) u_.str.~basic_string();
    type_ = other.type_;
    isArray_ = other.isArray_;
    byRef_ = other.byRef_;
    refType_ = other.refType_;
    takeFrom(other);
    return *this;
  }
  ~Variant() {
    if (ownsResource()) releaseResource();
  }

  // Typed constructors: each gives its natural type code.
  Variant(int16_t v) noexcept : type_(VarType::Integer) { u_.i64 = 0; u_.i16 = v; }
  Variant(int32_t v) noexcept : type_(VarType::Long) { u_.i64 = 0; u_.i32 = v; }
  Variant(uint8_t v) noexcept : type_(VarType::Byte) { u_.i64 = 0; u_.u8 = v; }
  Variant(float v) noexcept : type_(VarType::Single) { u_.i64 = 0; u_.r4 = v; }
  Variant(double v) noexcept : type_(VarType::Double) { u_.r8 = v; }
  Variant(bool v) noexcept : type_(VarType::Boolean) { u_.i64 = 0; u_.b = v; }
  Variant(Currency v) noexcept : type_(VarType::Currency) { u_.i64 = v.scaled; }
  Variant(Date v) noexcept : type_(VarType::Date) { u_.r8 = v.serial; }
  Variant(const Decimal& v) noexcept : type_(VarType::Decimal) { u_.dec = v; }
  Variant(ErrorValue v) noexcept : type_(VarType::Error) { u_.i64 = 0; u_.i32 = v.code; }
  Variant(std::string v) : type_(VarType::String) { new (&u_.str) std::string(std::move(v)); }
  Variant(std::string_view v) : Variant(std::string(v)) {}
  Variant(const char* v) : Variant(std::string(v)) {}
  Variant(ObjectRef v) noexcept : type_(VarType::Object) { new (&u_.obj) ObjectRef(std::move(v)); }
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>>>
  Variant(Ref<T> v) noexcept : Variant(ObjectRef(std::move(v))) {}
  Variant(Array v);
  // Other integer widths are not platform types: refuse them at compile time rather than guess.
  Variant(int64_t) = delete;
  Variant(uint32_t) = delete;
  Variant(long long) = delete;
  Variant(unsigned long long) = delete;

  static Variant null() noexcept;
  static Variant missing() noexcept { return Variant(ErrorValue{kParamNotFound}); }
  static Variant nothing() noexcept { return Variant(ObjectRef()); }

  // References to a caller's typed variable. The variable must outlive the reference.
  static Variant ref(Variant& target) noexcept;
  static Variant ref(int16_t& target) noexcept;
  static Variant ref(int32_t& target) noexcept;
  static Variant ref(uint8_t& target) noexcept;
  static Variant ref(float& target) noexcept;
  static Variant ref(double& target) noexcept;
  static Variant ref(bool& target) noexcept;
  static Variant ref(Currency& target) noexcept;
  static Variant ref(Date& target) noexcept;
  static Variant ref(Decimal& target) noexcept;
  static Variant ref(std::string& target) noexcept;
  static Variant ref(ObjectRef& target) noexcept;

  // Type code of the value (of the referenced value for a reference; arrays carry kArrayFlag).
  uint16_t vartype() const noexcept;
  VarType type() const noexcept;  // element type for arrays
  bool isByRef() const noexcept { return byRef_; }
  // The type of the referenced variable (VarType::Variant for a variant target).
  VarType refTargetType() const noexcept { return byRef_ ? refType_ : type_; }

  bool isEmpty() const noexcept { return deref().type_ == VarType::Empty; }
  bool isNull() const noexcept { return deref().type_ == VarType::Null; }
  bool isMissing() const noexcept;
  // An object (or Nothing), a text: never an array of them, whose type code names the element type
  // as well, so that objectRef() and stringRef() only ever read what the value holds.
  bool isObject() const noexcept { return deref().type_ == VarType::Object && !deref().isArray_; }
  bool isNothing() const noexcept;
  bool isString() const noexcept { return deref().type_ == VarType::String && !deref().isArray_; }
  bool isArray() const noexcept { return deref().isArray_; }
  bool isNumeric() const noexcept;  // IsNumeric: numbers, and texts that read as numbers

  // The platform's conversion functions. Each raises the platform's error (13 type mismatch,
  // 6 overflow, 94 invalid use of Null ...) when the value cannot be converted.
  int16_t toInteger() const;  // CInt
  int32_t toLong() const;     // CLng
  uint8_t toByte() const;     // CByte
  float toSingle() const;     // CSng
  double toDouble() const;    // CDbl
  bool toBool() const;        // CBool
  Currency toCurrency() const;  // CCur
  Date toDate() const;          // CDate
  Decimal toDecimal() const;    // CDec
  std::string toString() const;  // CStr (locale forms; Empty gives "")
  ObjectRef toObject() const;    // object or Nothing; 424 for other values
  int32_t errorCode() const;     // the code of an error value
  // Converts to the given type code (CVar with a target type); Variant gives the value itself.
  Variant convert(VarType to) const;

  // Direct access without conversion; behaviour is undefined unless the type matches.
  const std::string& stringRef() const noexcept { return deref().u_.str; }
  const ObjectRef& objectRef() const noexcept { return deref().u_.obj; }
  const Array& array() const;
  Array& arrayMut();  // unshares before writing

  // The value itself (follows a reference).
  const Variant& deref() const noexcept { return byRef_ ? derefTarget() : *this; }
  Variant value() const { return deref(); }

  // Assignment as the platform's Let: through a reference, the value is converted to the
  // variable's type and stored there; otherwise the variant takes the value.
  void let(const Variant& v);
  void let(Variant&& v);

  // Equality as the platform's "=" operator with binary text comparison; Null compares unequal.
  bool equals(const Variant& other) const;
  // Same type code and same value (objects by identity); used by tests and containers.
  bool sameAs(const Variant& other) const;

 private:
  friend class Array;
  // A text, an array or an object held by value (not through a reference).
  bool ownsResource() const noexcept {
    return !byRef_ && (isArray_ || type_ == VarType::String || type_ == VarType::Object);
  }
  bool ownsContainer() const noexcept { return !byRef_ && (isArray_ || type_ == VarType::Object); }
  // The payload of a value that owns nothing; the type fields are already set.
  void copyBits(const Variant& o) noexcept {
    if (byRef_)
      u_.ptr = o.u_.ptr;
    else if (type_ == VarType::Decimal)
      u_.dec = o.u_.dec;
    else
      u_.i64 = o.u_.i64;
  }
  // Takes o's payload (the type fields are already set from o, any payload of this is gone) and
  // leaves o Empty.
  void takeFrom(Variant& o) noexcept {
    if (!byRef_ && isArray_) {
      new (&u_.arr) std::shared_ptr<Array>(std::move(o.u_.arr));
      o.u_.arr.~shared_ptr<Array>();
    } else if (!byRef_ && type_ == VarType::String) {
      new (&u_.str) std::string(std::move(o.u_.str));
      o.u_.str.~basic_string();
    } else if (!byRef_ && type_ == VarType::Object) {
      new (&u_.obj) ObjectRef(std::move(o.u_.obj));
      o.u_.obj.~ObjectRef();
    } else {
      copyBits(o);
    }
    o.clear();
  }
  // Back to Empty without releasing anything.
  void clear() noexcept {
    type_ = VarType::Empty;
    isArray_ = false;
    byRef_ = false;
    refType_ = VarType::Empty;
    u_.i64 = 0;
  }
  void copyResource(const Variant& o);
  void releaseResource() noexcept;
  void moveIntoContainer(Variant&& o) noexcept;
  const Variant& derefTarget() const noexcept;
  void writeThrough(const Variant& v) const;

  VarType type_;
  bool isArray_ = false;
  bool byRef_ = false;
  VarType refType_ = VarType::Empty;
  union U {
    U() noexcept : i64(0) {}
    ~U() {}
    int16_t i16;
    int32_t i32;
    int64_t i64;
    uint8_t u8;
    bool b;
    float r4;
    double r8;
    Decimal dec;
    void* ptr;
    std::string str;
    ObjectRef obj;
    std::shared_ptr<Array> arr;
  } u_;
};

// An array with one or more dimensions, each with its own lower bound. Elements are variants
// converted to the element type on assignment; byte arrays keep their bytes packed.
class Array {
 public:
  struct Bound {
    int32_t lower = 0;
    int32_t count = 0;
    int32_t upper() const { return lower + count - 1; }
  };

  Array() = default;  // never dimensioned: bounds raise 9
  // One dimension from lower to upper (upper = lower - 1 gives an empty array).
  Array(VarType elementType, int32_t lower, int32_t upper);
  Array(VarType elementType, std::vector<Bound> bounds);
  static Array ofValues(std::initializer_list<Variant> values, int32_t lower = 0);
  static Array ofBytes(std::string_view bytes, int32_t lower = 0);

  VarType elementType() const noexcept { return elementType_; }
  int dimensions() const noexcept { return static_cast<int>(bounds_.size()); }
  int32_t lbound(int dimension = 1) const;  // raises 9 for a dimension it lacks
  int32_t ubound(int dimension = 1) const;
  size_t size() const noexcept;
  const std::vector<Bound>& bounds() const noexcept { return bounds_; }

  // Element access by index (one per dimension); raises 9 outside the bounds.
  Variant get(std::span<const int32_t> index) const;
  Variant get(int32_t index) const { return get(std::span<const int32_t>(&index, 1)); }
  void set(std::span<const int32_t> index, const Variant& v);
  void set(int32_t index, const Variant& v) { set(std::span<const int32_t>(&index, 1), v); }
  // Element by flat position 0 .. size()-1 (first dimension varies fastest).
  Variant at(size_t flat) const;
  void setAt(size_t flat, const Variant& v);
  // Direct access to variant elements of a Variant array (by-reference passing of elements).
  Variant& variantAt(size_t flat);

  // ReDim: new bounds; with preserve only the last dimension may change and values stay.
  void redim(std::vector<Bound> bounds, bool preserve);

  // Byte arrays: the bytes as one text of one character per byte.
  std::string bytes() const;

 private:
  size_t flatIndex(std::span<const int32_t> index) const;
  VarType elementType_ = VarType::Variant;
  std::vector<Bound> bounds_;
  std::vector<Variant> values_;
  std::string bytes_;  // storage of Byte arrays
};

// The platform's names of type codes ("Long", "String", "Long()" ...), as TypeName gives them for
// values that are not objects.
std::string typeName(const Variant& v);

}  // namespace zrv
