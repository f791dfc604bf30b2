// The compact record file's item codec; see cls_FileCompact.h and docs/FORMATS.md ("Compact record file").
#include "classlib/data/cls_FileCompact.h"
#include "classlib/data/FileMembers.h"

#include <cmath>
#include <cstring>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/RecordFormat.h"
#include "classlib/data/int_Data.h"

namespace zrv::stavik {

ZRV_CLASS(cls_FileCompact, kLibrary, ClassKind::Creatable, "") { describeFileMembers(c); }

namespace {

// Type bytes: the value's type code; arrays 0x80 + element type.
constexpr uint8_t kArrayBit = 0x80;
// Dates outside the years 100 to 9999 are no dates of the platform.
constexpr double kFirstDate = -657434.0;
// This bound is exclusive and the first one inclusive, so any time of day on the last day, such as
// 2958465.75, still passes.
constexpr double kLastDate = 2958466.0;

// Builds the bytes by shifting, so the layout does not depend on the machine's own byte order: a
// 16-bit 258 becomes 02 01, and -2 becomes FE FF.
template <class T>
void putLE(std::string& out, T v) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  auto u = static_cast<U>(v);
  for (size_t i = 0; i < sizeof(T); ++i) {
    out += static_cast<char>(static_cast<uint8_t>(u & 0xFF));
    u = static_cast<U>(u >> 8);
  }
}

// Starts at the highest byte and shifts downwards, so 02 01 gives 258 again. It does not test the
// length: the caller must supply sizeof(T) bytes from the given offset.
template <class T>
T getLE(std::string_view in, size_t at = 0) {
  static_assert(std::is_integral_v<T>);
  using U = std::make_unsigned_t<T>;
  U u = 0;
  for (size_t i = sizeof(T); i-- > 0;) u = static_cast<U>((u << 8) | static_cast<uint8_t>(in[at + i]));
  return static_cast<T>(u);
}

template <class F, class I>
I bitsOf(F f) {
  static_assert(sizeof(F) == sizeof(I));
  I i;
  // Copying the bytes keeps the exact bit pattern, and is defined behaviour where reading through
  // a cast pointer would not be.
  std::memcpy(&i, &f, sizeof i);
  return i;
}

template <class F, class I>
F floatOf(I i) {
  static_assert(sizeof(F) == sizeof(I));
  F f;
  std::memcpy(&f, &i, sizeof f);
  return f;
}

// The payload bytes of a scalar of the given type (texts and objects: -1, length-prefixed).
int payloadSize(VarType t) {
  switch (t) {
    case VarType::Empty:
    case VarType::Null: return 0;
    case VarType::Integer: return 2;
    case VarType::Long:
    case VarType::Single:
    case VarType::Error: return 4;
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date: return 8;
    case VarType::Boolean:
    case VarType::Byte: return 1;
    // Eight bytes for lo, four for hi, one for the scale and one for the sign. appendScalar must
    // write exactly the sizes listed here, since readScalar takes that many bytes.
    case VarType::Decimal: return 14;
    default: return -1;
  }
}

// The fewest bytes one element of an array of this element type takes.
int64_t minElementBytes(VarType element) {
  // A Variant element may be Empty, which is a type byte alone. Otherwise it is the type byte plus
  // the payload, or plus the 4-byte length of an empty text: 5 for a Long, 5 for a String, 9 for a
  // Double.
  if (element == VarType::Variant) return 1;
  const int p = payloadSize(element);
  return 1 + (p < 0 ? 4 : p);
}

}  // namespace


cls_FileCompact::cls_FileCompact() : FileBase("compact file", 0) {}

void cls_FileCompact::storeItems(ParamArray values) {
  for (const Variant& v : values) writeItem(v);
}

// ---- writing ----

// Value bytes, coded with the password (length-preserving) when one is set.
void cls_FileCompact::appendCoded(std::string& out, std::string_view bytes) const {
  // Empty input bypasses the coding, and takeCoded has the same shortcut, so both sides agree for
  // empty texts.
  if (password().empty() || bytes.empty())
    out += bytes;
  else
    out += cls_StringCode::crypt(bytes, password(), true);
}

void cls_FileCompact::appendText(std::string& out, std::string_view text) const {
  // A longer text would wrap in the 32-bit length, and the reader would then take the rest of it
  // for further items.
  if (text.size() > UINT32_MAX) raise(err::Framework, "FILE_STORE", "The text is too long to be stored.");
  putLE<uint32_t>(out, static_cast<uint32_t>(text.size()));
  appendCoded(out, text);
}

// Collects the plain payload in p and codes it once at the end, because readScalar decodes the
// whole payload in one piece. Texts return early, as appendText codes them itself and keeps their
// length plain.
void cls_FileCompact::appendScalar(std::string& out, const Variant& v) const {
  std::string p;
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return;
    case VarType::Integer: putLE<int16_t>(p, v.toInteger()); break;
    case VarType::Long: putLE<int32_t>(p, v.toLong()); break;
    case VarType::Single: putLE<uint32_t>(p, bitsOf<float, uint32_t>(v.toSingle())); break;
    case VarType::Double: putLE<uint64_t>(p, bitsOf<double, uint64_t>(v.toDouble())); break;
    case VarType::Currency: putLE<int64_t>(p, v.toCurrency().scaled); break;
    case VarType::Date: {
      const double serial = v.toDate().serial;
      // Written as a negated range so that a NaN, for which both comparisons are false, is refused
      // too. writeItem has not yet written the type byte at this point, so nothing reaches the
      // file.
      if (!(serial >= kFirstDate && serial < kLastDate)) raise(err::Overflow);  // as the record file
      putLE<uint64_t>(p, bitsOf<double, uint64_t>(serial));
      break;
    }
    case VarType::String: appendText(out, v.stringRef()); return;
    case VarType::Error: putLE<int32_t>(p, v.errorCode()); break;
    case VarType::Boolean: p += static_cast<char>(v.toBool() ? 1 : 0); break;
    case VarType::Byte: p += static_cast<char>(v.toByte()); break;
    case VarType::Decimal: {
      const Decimal d = v.toDecimal();
      putLE<uint64_t>(p, d.lo);
      putLE<uint32_t>(p, d.hi);
      p += static_cast<char>(d.scale);
      p += static_cast<char>(d.negative ? 1 : 0);
      break;
    }
    default: raise(err::TypeMismatch);
  }
  appendCoded(out, p);
}

void cls_FileCompact::writeItem(const Variant& value) {
  const Variant& v = value.deref();
  // A local buffer, so the recursive calls for elements and objects cannot disturb it.
  std::string out;
  if (v.isArray()) {
    const Array& a = v.array();
    if (a.dimensions() > 1) raise(err::Framework, "FILE_STORE", "Only arrays of one dimension can be stored.");
    Nest nest(*this, false);
    // The high bit marks an array and the low seven hold the element type: a type code of 3
    // becomes 0x83, and readItem clears the bit to get 3 back.
    out += static_cast<char>(kArrayBit | static_cast<uint8_t>(a.elementType()));
    std::string bounds;
    putLE<int32_t>(bounds, a.dimensions() == 1 ? a.lbound() : 1);  // never dimensioned: 1 to 0
    putLE<int32_t>(bounds, a.dimensions() == 1 ? a.ubound() : 0);
    // Both bounds are coded together as one block of 8 bytes, which is how readItem decodes them.
    appendCoded(out, bounds);
    channel().write(out);
    for (size_t i = 0; i < a.size(); ++i) writeItem(a.at(i));
    return;
  }
  out += static_cast<char>(static_cast<uint8_t>(v.type()));
  if (v.type() == VarType::Object) {
    const ObjectRef& o = v.objectRef();
    if (!o) {
      // A name length of 0 stands for Nothing, so no record follows it; readItem takes any empty
      // name that way.
      putLE<uint32_t>(out, 0);  // Nothing
      channel().write(out);
      return;
    }
    auto data = as<tmp_Data>(o);
    if (!data) raise(err::NoMember, "DATA");
    Ref<int_Data> companion = data->DATA();
    const std::string name = companion->ACTIVEX();  // may raise before anything is written
    Nest nest(*this, false);
    appendText(out, name);
    // The type byte and name must go out before STORE, which writes the object's record to the
    // stream itself; the reader needs the name first to create the object.
    channel().write(out);
    companion->STORE(stream());
    return;
  }
  appendScalar(out, v);
  channel().write(out);
}

// ---- reading ----

// n bytes, decoded; a file that ends before them raises 62.
std::string cls_FileCompact::take(size_t n) {
  // Compared with the bytes left before reading, so a damaged length of some gigabytes fails here
  // instead of being requested from the channel.
  if (static_cast<int64_t>(n) > channel().remaining()) raise(err::InputPastEnd);
  std::string bytes = channel().read(n);
  // Covers a channel that delivers less than it announced; callers may rely on getting exactly n
  // bytes and index into them without a test.
  if (bytes.size() < n) raise(err::InputPastEnd);
  return bytes;
}
std::string cls_FileCompact::takeCoded(size_t n) {
  std::string bytes = take(n);
  // Decoding keeps the length, so the number of bytes taken is also the number of plain bytes
  // returned.
  if (password().empty() || bytes.empty()) return bytes;
  return cls_StringCode::decrypt(bytes, password(), true);
}
std::string cls_FileCompact::takeText() {
  // Read with take and not takeCoded, because lengths are stored plain even when a password is
  // set.
  const auto length = getLE<uint32_t>(take(4));
  return takeCoded(length);  // checked against the bytes left before anything is allocated
}

Variant cls_FileCompact::readScalar(VarType t) {
  // Texts must leave before the next line, since payloadSize has no fixed size for them and would
  // give -1.
  if (t == VarType::String) return Variant(takeText());
  const int size = payloadSize(t);
  const std::string p = takeCoded(static_cast<size_t>(size));
  switch (t) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Integer: return Variant(getLE<int16_t>(p));
    case VarType::Long: return Variant(getLE<int32_t>(p));
    case VarType::Single: return Variant(floatOf<float, uint32_t>(getLE<uint32_t>(p)));
    case VarType::Double: return Variant(floatOf<double, uint64_t>(getLE<uint64_t>(p)));
    case VarType::Currency: return Variant(Currency::fromScaled(getLE<int64_t>(p)));
    case VarType::Date: {
      const double serial = floatOf<double, uint64_t>(getLE<uint64_t>(p));
      // The same range as in appendScalar, so each date that can be written can be read back; here
      // a violation means damaged data, not an overflow.
      if (!(serial >= kFirstDate && serial < kLastDate)) damaged("a date outside the years 100 to 9999");
      return Variant(Date{serial});
    }
    case VarType::Error: return Variant(ErrorValue{getLE<int32_t>(p)});
    // Any byte other than 0 reads as True, although appendScalar writes only 0 or 1.
    case VarType::Boolean: return Variant(p[0] != 0);
    case VarType::Byte: return Variant(static_cast<uint8_t>(p[0]));
    case VarType::Decimal: {
      Decimal d;
      d.lo = getLE<uint64_t>(p);
      // The offsets follow the order of writing: lo in bytes 0 to 7, hi in 8 to 11, the scale in
      // 12 and the sign in 13.
      d.hi = getLE<uint32_t>(p, 8);
      d.scale = static_cast<uint8_t>(p[12]);
      if (d.scale > 28 || static_cast<uint8_t>(p[13]) > 1) damaged("a decimal with a bad scale or sign");
      d.negative = p[13] != 0;
      return Variant(d);
    }
    default: damaged("no value type");
  }
}

Variant cls_FileCompact::readItem() {
  // The cast keeps array codes from 0x80 up positive where char is signed, so the messages below
  // show the real byte value.
  const auto code = static_cast<uint8_t>(take(1)[0]);
  if ((code & kArrayBit) != 0) {
    const auto element = static_cast<VarType>(code & ~kArrayBit);
    // Adding the record file's array flag lets both formats share one rule for which element types
    // can be stored.
    if (!record::isStorableType(kArrayFlag + static_cast<int64_t>(element)))
      damaged("the type byte " + std::to_string(code) + " names no array type");
    const std::string bounds = takeCoded(8);
    const int64_t lower = getLE<int32_t>(bounds);
    const int64_t upper = getLE<int32_t>(bounds, 4);
    // For a Long array from 1 to 3 the count is 3 and each element needs at least 5 bytes; with 14
    // bytes left, 14 / 5 gives 2 and the array is refused.
    const int64_t count = upper - lower + 1;
    // Never allocate what the rest of the file cannot fill.
    if (count < 0 || count > channel().remaining() / minElementBytes(element))
      damaged("array bounds " + std::to_string(lower) + " to " + std::to_string(upper) + " exceed the file");
    // Opened before the elements are read and held until the return, so arrays within arrays add
    // up in the nesting depth.
    Nest nest(*this, true);
    Array a(element, static_cast<int32_t>(lower), static_cast<int32_t>(upper));
    // Each element is a complete item with its own type byte, so an array of Variants can mix
    // types and hold further arrays or objects.
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) a.setAt(i, readItem());
    return Variant(std::move(a));
  }
  if (!record::isStorableType(code)) damaged("the type byte " + std::to_string(code) + " names no value type");
  const auto type = static_cast<VarType>(code);
  if (type != VarType::Object) return readScalar(type);
  const std::string name = takeText();
  if (name.empty()) return Variant::nothing();
  Nest nest(*this, true);
  // Only registered classes are created; a stored name is never run as anything else.
  ObjectRef o = mdl_ObjectServer::hCreateObject(name);
  auto data = as<tmp_Data>(o);
  if (!data) raise(err::CannotCreate, name);
  // The object reads its own record from this same stream, and the next item is expected directly
  // where it stops.
  data->DATA()->READ(stream());
  return Variant(std::move(o));
}

}  // namespace zrv::stavik
