/*
 * Turns named values into one block of bytes and back. Writing runs from contents() through
 * writeBag and writeValue, which call each other for nested bags and hand up a flag once a font or
 * picture was met; reading runs from setContents() through readBag and readValue, which cut each
 * payload out before looking inside it. Both sides share one form of tag, length and payload, so a
 * change on one side needs its match on the other. Class factories and picture limits are
 * process-wide, each behind its own mutex, and must be set before contents that depend on them are
 * read.
 */
#include "classlib/data/PropertyBag.h"

#include <bit>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/data/int_Data.h"
#include "classlib/data/mdl_package.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"

namespace zrv::stavik {
namespace {

// Value tags. The plain types use their type codes; the rest start at 0x20.
enum Tag : uint8_t {
  kNothing = 9,
  kBag = 0x20,
  kArray = 0x21,
  kDataObject = 0x22,
  kPersistObject = 0x23,
  kFont = 0x30,
  kPicture = 0x31,
};
// Bags holding a font or picture anywhere within are version 2, so that readers that know only
// version 1 refuse them at the first byte; every other bag stays version 1, byte for byte.
constexpr uint8_t kPlainVersion = 1;
constexpr uint8_t kRichVersion = 2;
// Font flags (the payload's last byte).
constexpr uint8_t kFontItalic = 1;
constexpr uint8_t kFontUnderline = 2;
constexpr uint8_t kFontStrikethrough = 4;
// Written after the last entry of each bag; readBag refuses a bag without it. An empty bag is thus
// three bytes, 01 00 00: version, count, end.
constexpr uint8_t kEnd = 0x00;
constexpr const char* kSource = "PROPERTYBAG";

[[noreturn]] void damaged(const std::string& what) {
  raise(err::Framework, kSource, "The property bag contents are damaged: " + what);
}

// ---- writing -------------------------------------------------------------------------------

void putVarint(std::string& out, uint64_t v) {
  // Seven bits a byte, lowest group first, the top bit set while more follow: 300 is written as AC
  // 02 (300 & 7F = 2C, plus 80; then 300 >> 7 = 2). Values below 128 take one byte.
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

template <class T>
void putFixed(std::string& out, T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  // Little-endian on every host.
  if constexpr (std::endian::native == std::endian::big)
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
  out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

void putStr(std::string& out, std::string_view s) {
  putVarint(out, s.size());
  out.append(s);
}

void writeBag(std::string& out, const PropertyBag& bag, bool& rich);

// Appends tag, length and payload; the payload is built by fill into a scratch text first so the
// length can be written in front of it.
template <class Fill>
void putValue(std::string& out, uint8_t tag, Fill&& fill) {
  std::string payload;
  fill(payload);
  // An Integer 5 comes out as 02 02 05 00: tag 2, length 2, then the two bytes, low one first.
  out.push_back(static_cast<char>(tag));
  putStr(out, payload);
}

// Appends one tagged value or raises. Plain types return from the switch; only objects go on to
// the casts below it. rich is set here but never cleared, so one font among many values is enough
// to mark the bag being written.
void writeValue(std::string& out, const Variant& value, bool& rich) {
  const Variant& v = value.deref();
  if (v.isArray()) {
    mdl_package::NestingGuard guard(kSource);
    const Array& a = v.array();
    putValue(out, kArray, [&](std::string& p) {
      putFixed<uint16_t>(p, static_cast<uint16_t>(a.elementType()));
      p.push_back(static_cast<char>(a.dimensions()));
      for (const Array::Bound& b : a.bounds()) {
        putFixed<int32_t>(p, b.lower);
        putFixed<int32_t>(p, b.count);
      }
      // Byte arrays go out as one raw run, other elements as full tagged values. Three bytes in
      // one dimension take 2 + 1 + 8 + 3 = 14 payload bytes; three Integers take 11 + 3 * 4 = 23.
      if (a.elementType() == VarType::Byte) {
        p += a.bytes();
      } else {
        for (size_t i = 0; i < a.size(); ++i) writeValue(p, a.at(i), rich);
      }
    });
    return;
  }
  switch (v.type()) {
    case VarType::Empty: putValue(out, 0, [](std::string&) {}); return;
    case VarType::Null: putValue(out, 1, [](std::string&) {}); return;
    case VarType::Integer: putValue(out, 2, [&](std::string& p) { putFixed<int16_t>(p, v.toInteger()); }); return;
    case VarType::Long: putValue(out, 3, [&](std::string& p) { putFixed<int32_t>(p, v.toLong()); }); return;
    case VarType::Single: putValue(out, 4, [&](std::string& p) { putFixed<float>(p, v.toSingle()); }); return;
    case VarType::Double: putValue(out, 5, [&](std::string& p) { putFixed<double>(p, v.toDouble()); }); return;
    case VarType::Currency:
      putValue(out, 6, [&](std::string& p) { putFixed<int64_t>(p, v.toCurrency().scaled); });
      return;
    case VarType::Date: putValue(out, 7, [&](std::string& p) { putFixed<double>(p, v.toDate().serial); }); return;
    case VarType::String: putValue(out, 8, [&](std::string& p) { p = v.stringRef(); }); return;
    case VarType::Error: putValue(out, 10, [&](std::string& p) { putFixed<int32_t>(p, v.errorCode()); }); return;
    case VarType::Boolean:
      putValue(out, 11, [&](std::string& p) { p.push_back(v.toBool() ? '\1' : '\0'); });
      return;
    case VarType::Decimal:
      putValue(out, 14, [&](std::string& p) {
        const Decimal d = v.toDecimal();
        putFixed<uint64_t>(p, d.lo);
        putFixed<uint32_t>(p, d.hi);
        p.push_back(static_cast<char>(d.scale));
        p.push_back(d.negative ? '\1' : '\0');
      });
      return;
    case VarType::Byte: putValue(out, 17, [&](std::string& p) { p.push_back(static_cast<char>(v.toByte())); }); return;
    case VarType::Object: break;
    default: raise(err::TypeMismatch);
  }
  const ObjectRef& o = v.objectRef();
  if (!o) {
    putValue(out, kNothing, [](std::string&) {});
    return;
  }
  // A bag can be put into itself, directly or through others, so writing needs a limit on depth to
  // end at all.
  mdl_package::NestingGuard guard(kSource);
  // The order of the casts decides how an object is kept: one that persists its properties and
  // also has DATA is kept by its properties. WriteProperty accepts the same kinds and must be
  // extended together with this chain.
  if (auto* bag = dynamic_cast<const PropertyBag*>(o.get())) {
    putValue(out, kBag, [&](std::string& p) { writeBag(p, *bag, rich); });
    return;
  }
  if (auto* font = dynamic_cast<const draw::StdFont*>(o.get())) {
    rich = true;
    putValue(out, kFont, [&](std::string& p) {
      putStr(p, font->Name());
      putFixed<int64_t>(p, font->Size().scaled);
      putFixed<uint16_t>(p, static_cast<uint16_t>(font->Weight()));
      p.push_back(static_cast<char>(font->Charset()));
      p.push_back(static_cast<char>((font->Italic() ? kFontItalic : 0) | (font->Underline() ? kFontUnderline : 0) |
                                    (font->Strikethrough() ? kFontStrikethrough : 0)));
    });
    return;
  }
  if (auto* picture = dynamic_cast<const draw::StdPicture*>(o.get())) {
    rich = true;
    const draw::Picture& pic = picture->picture();
    putValue(out, kPicture, [&](std::string& p) {
      // Type and size go in front of the file bytes so that readPicture can compare them with what
      // the file decodes to. An empty picture ends after them.
      p.push_back(static_cast<char>(pic.type()));
      putFixed<int32_t>(p, pic.width());
      putFixed<int32_t>(p, pic.height());
      if (!pic.empty()) {
        const std::vector<uint8_t> file = pic.persistBytes();
        p.append(reinterpret_cast<const char*>(file.data()), file.size());
      }
    });
    return;
  }
  if (auto* persist = dynamic_cast<const PersistProperties*>(o.get())) {
    // The object writes into a bag of its own, stored behind its programmatic identifier. Passing
    // rich on makes a font among its properties turn the outer bag into version 2 as well.
    PropertyBag inner;
    persist->writeProperties(inner);
    putValue(out, kPersistObject, [&](std::string& p) {
      putStr(p, o->classInfo().progId());
      writeBag(p, inner, rich);
    });
    return;
  }
  // An object with DATA is kept as two texts: ACTIVEX, by which it is created again, and PACKAGE,
  // which is handed to the new object.
  if (Ref<int_Data> data = mdl_package::dataOf(o)) {
    const std::string activeX = data->ACTIVEX();
    const std::string package = data->PACKAGE();
    putValue(out, kDataObject, [&](std::string& p) {
      putStr(p, activeX);
      putStr(p, package);
    });
    return;
  }
  raise(err::Framework, kSource,
        "Can't keep an object of class " + o->typeName() + ": it has no DATA and does not persist its properties.");
}

// ---- reading -------------------------------------------------------------------------------

class Reader {
 public:
  // Views the input without copying it: the bytes must outlive the reader and every view that
  // take() or str() hands out. at_ never passes the end, so left() cannot wrap.
  explicit Reader(std::string_view in) : in_(in) {}
  size_t left() const noexcept { return in_.size() - at_; }
  bool done() const noexcept { return at_ == in_.size(); }

  uint8_t byte() {
    if (at_ >= in_.size()) damaged("unexpected end");
    return static_cast<uint8_t>(in_[at_++]);
  }
  uint64_t varint() {
    uint64_t v = 0;
    // At most five groups of seven bits, 35 bits in all; a fifth byte that still asks for more is
    // refused instead of shifting on.
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t b = byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    damaged("length too long");
  }
  // A length that the remaining input can hold.
  size_t length() {
    const uint64_t n = varint();
    if (n > left()) damaged("length beyond the end");
    return static_cast<size_t>(n);
  }
  std::string_view take(size_t n) {
    if (n > left()) damaged("unexpected end");
    std::string_view s = in_.substr(at_, n);
    at_ += n;
    return s;
  }
  std::string_view str() { return take(length()); }
  template <class T>
  T fixed() {
    std::string_view s = take(sizeof(T));
    unsigned char b[sizeof(T)];
    std::memcpy(b, s.data(), sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
      for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
  }

 private:
  std::string_view in_;
  size_t at_ = 0;
};

// Reads a bag whose version may be at most maxVersion: a version-1 bag holds nothing of version 2.
void readBag(Reader& r, PropertyBag& bag, uint8_t maxVersion);

struct Persistables {
  std::mutex lock;
  std::unordered_map<std::string, std::function<ObjectRef()>, NoCaseHash, NoCaseEqual> create;
};
Persistables& persistables() {
  // Built on first use, so classes may register from static initialisers in other sources whatever
  // their order.
  static Persistables p;
  return p;
}

// A registered persistable class by name, or Nothing: bag contents never pick other classes.
ObjectRef createPersistable(const std::string& name) {
  std::function<ObjectRef()> create;
  {
    Persistables& p = persistables();
    std::lock_guard<std::mutex> g(p.lock);
    auto it = p.create.find(name);
    if (it == p.create.end()) return nullptr;
    // Copied out so that the factory runs after the lock is released: it may then register classes
    // itself without waiting for a mutex its own thread holds.
    create = it->second;
  }
  return create();
}

template <class T>
T fixedPayload(std::string_view payload) {
  if (payload.size() != sizeof(T)) damaged("wrong value size");
  Reader r(payload);
  return r.fixed<T>();
}

std::mutex gPictureLimitsLock;
draw::ImageLimits gPictureLimits;

draw::ImageLimits pictureLimits() {
  std::lock_guard<std::mutex> g(gPictureLimitsLock);
  return gPictureLimits;
}

Ref<draw::StdFont> readFont(Reader& p) {
  const std::string_view name = p.str();
  const int64_t size = p.fixed<int64_t>();
  const uint16_t weight = p.fixed<uint16_t>();
  const uint8_t charset = p.byte();
  const uint8_t flags = p.byte();
  if (!p.done()) damaged("bytes after a font");
  // The weight was written as unsigned 16 bits, so a negative one arrives above 1000 and is
  // refused too. A flags byte of 8 or more has a bit set that no style uses.
  if (name.empty() || size <= 0 || size > draw::StdFont::kMaxSizeScaled || weight > 1000 ||
      (flags & ~(kFontItalic | kFontUnderline | kFontStrikethrough)) != 0)
    damaged("font settings");
  auto font = make<draw::StdFont>();
  font->setName(std::string(name));
  font->setSize(Currency::fromScaled(size));
  font->setWeight(static_cast<int16_t>(weight));
  font->setCharset(charset);
  font->setItalic((flags & kFontItalic) != 0);
  font->setUnderline((flags & kFontUnderline) != 0);
  font->setStrikethrough((flags & kFontStrikethrough) != 0);
  return font;
}

// A picture comes back from its file; its type and size must be the ones written, so a payload
// cannot turn a kept icon into a bitmap or pass off another picture.
Ref<draw::StdPicture> readPicture(std::string_view payload) {
  Reader p(payload);
  const uint8_t type = p.byte();
  const int32_t width = p.fixed<int32_t>();
  const int32_t height = p.fixed<int32_t>();
  const std::string_view file = p.take(p.left());
  if (type == static_cast<uint8_t>(draw::PictureType::None)) {
    if (width != 0 || height != 0 || !file.empty()) damaged("picture settings");
    return make<draw::StdPicture>();
  }
  if (type != static_cast<uint8_t>(draw::PictureType::Bitmap) && type != static_cast<uint8_t>(draw::PictureType::Icon))
    damaged("picture type " + std::to_string(type));
  const draw::Bytes bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  draw::DecodeResult decoded = draw::decodeImage(bytes, pictureLimits());
  if (!decoded.ok()) damaged("picture: " + (decoded.failure.empty() ? std::string("no image") : decoded.failure));
  draw::Picture picture = draw::Picture::fromDecoded(std::move(decoded), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (static_cast<uint8_t>(picture.type()) != type || picture.width() != width || picture.height() != height)
    damaged("picture differs from its settings");
  return make<draw::StdPicture>(std::move(picture));
}

// Checked before the number read is cast to VarType, so that no array is made with a type code
// outside this list.
bool validElementType(uint16_t t) {
  switch (t) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 14: case 17:
      return true;
    default:
      return false;
  }
}

// Reads one tagged value. The payload is cut out by its length first and read by a reader of its
// own, so damage inside a value cannot make it run into the next entry. version is that of the bag
// around it, passed on through arrays to decide whether fonts and pictures may occur.
Variant readValue(Reader& r, uint8_t version) {
  const uint8_t tag = r.byte();
  const std::string_view payload = r.str();
  switch (tag) {
    case 0: return Variant();
    case 1: return Variant::null();
    case 2: return Variant(fixedPayload<int16_t>(payload));
    case 3: return Variant(fixedPayload<int32_t>(payload));
    case 4: return Variant(fixedPayload<float>(payload));
    case 5: return Variant(fixedPayload<double>(payload));
    case 6: return Variant(Currency::fromScaled(fixedPayload<int64_t>(payload)));
    case 7: {
      const double serial = fixedPayload<double>(payload);
      if (!datetime::isValidSerial(serial)) damaged("date out of range");
      return Variant(Date{serial});
    }
    case 8: return Variant(std::string(payload));
    case kNothing: return Variant::nothing();
    case 10: return Variant(ErrorValue{fixedPayload<int32_t>(payload)});
    case 11: return Variant(fixedPayload<uint8_t>(payload) != 0);
    case 14: {
      if (payload.size() != 14) damaged("wrong value size");
      Reader p(payload);
      Decimal d;
      d.lo = p.fixed<uint64_t>();
      d.hi = p.fixed<uint32_t>();
      d.scale = p.byte();
      d.negative = p.byte() != 0;
      if (d.scale > 28) damaged("decimal scale");
      return Variant(d);
    }
    case 17: return Variant(fixedPayload<uint8_t>(payload));
    default: break;
  }
  mdl_package::NestingGuard guard(kSource);
  Reader p(payload);
  switch (tag) {
    case kBag: {
      auto bag = make<PropertyBag>();
      // Hands its own version down as the highest allowed, so a version 1 bag cannot carry a font
      // one level deeper.
      readBag(p, *bag, version);
      if (!p.done()) damaged("bytes after a nested bag");
      return Variant(ObjectRef(bag));
    }
    case kArray: {
      const uint16_t element = p.fixed<uint16_t>();
      if (!validElementType(element)) damaged("array element type");
      const uint8_t dims = p.byte();
      std::vector<Array::Bound> bounds;
      int64_t total = dims == 0 ? 0 : 1;
      for (uint8_t d = 0; d < dims; ++d) {
        Array::Bound b;
        b.lower = p.fixed<int32_t>();
        b.count = p.fixed<int32_t>();
        // The last index must fit 32 bits as well: lower 2147483647 with count 1 passes, with
        // count 2 it does not.
        if (b.count < 0 || int64_t{b.lower} + b.count - 1 > INT32_MAX) damaged("array bounds");
        total *= b.count;
        // Every element takes at least one byte (two outside byte arrays): refuse what the
        // input cannot fill before allocating it.
        if (total > static_cast<int64_t>(p.left())) damaged("array larger than its contents");
        bounds.push_back(b);
      }
      const auto type = static_cast<VarType>(element);
      if (dims == 0) return Variant(Array(type, std::vector<Array::Bound>{}));
      // With the bounds read, what is left is elements only, and each needs a tag and a length:
      // ten elements cannot come from fewer than 20 bytes.
      if (type != VarType::Byte && total * 2 > static_cast<int64_t>(p.left())) damaged("array larger than its contents");
      Array a(type, std::move(bounds));
      if (type == VarType::Byte) {
        std::string_view bytes = p.take(static_cast<size_t>(total));
        for (size_t i = 0; i < bytes.size(); ++i) a.setAt(i, Variant(static_cast<uint8_t>(bytes[i])));
      } else {
        for (size_t i = 0; i < static_cast<size_t>(total); ++i) a.setAt(i, readValue(p, version));
      }
      if (!p.done()) damaged("bytes after an array");
      return Variant(std::move(a));
    }
    case kDataObject: {
      const std::string name(p.str());
      std::string package(p.str());
      // Both texts are read first, so a cut-off payload raises before any object is created. An
      // object without DATA gives Nothing, and the rest of the bag still loads.
      ObjectRef o = mdl_ObjectServer::hCreateObject(name);
      Ref<int_Data> data = mdl_package::dataOf(o);
      if (!data) return Variant::nothing();  // the class is not available here
      data->letPACKAGE(package);
      return Variant(o);
    }
    case kPersistObject: {
      const std::string name(p.str());
      PropertyBag inner;
      // Read whole even when the class turns out not to be registered: damage inside still raises,
      // while a sound bag of an unknown class gives Nothing.
      readBag(p, inner, version);
      ObjectRef o = createPersistable(name);
      auto* persist = dynamic_cast<PersistProperties*>(o.get());
      if (persist == nullptr) return Variant::nothing();
      persist->readProperties(inner);
      return Variant(o);
    }
    case kFont:
      if (version < kRichVersion) damaged("a font in a version 1 bag");
      return Variant(ObjectRef(readFont(p)));
    case kPicture:
      if (version < kRichVersion) damaged("a picture in a version 1 bag");
      return Variant(ObjectRef(readPicture(payload)));
    default: damaged("unknown value kind " + std::to_string(tag));
  }
}

}  // namespace

// ---- the bag -------------------------------------------------------------------------------

namespace {

// Appends the bag; rich becomes true when it holds a font or picture anywhere within, which makes
// it (and every bag around it) version 2.
void writeBag(std::string& out, const PropertyBag& bag, bool& rich) {
  // The version byte comes first but is only known at the end: version 1 is written and changed in
  // place once the entries show a font or picture. An offset is kept, not a pointer, because out
  // grows.
  const size_t versionAt = out.size();
  out.push_back(static_cast<char>(kPlainVersion));
  bool inner = false;
  const std::vector<std::string> keys = bag.names();
  putVarint(out, keys.size());
  for (const std::string& k : keys) {
    putStr(out, k);
    writeValue(out, bag.ReadProperty(k), inner);
  }
  out.push_back(static_cast<char>(kEnd));
  // inner covers this bag alone; rich is passed on so the bag around it follows, while a sibling
  // without fonts or pictures stays version 1.
  if (inner) {
    out[versionAt] = static_cast<char>(kRichVersion);
    rich = true;
  }
}

// Adds entries to bag as it reads and raises midway on damage, so callers hand in a new bag and
// use it only after the return.
void readBag(Reader& r, PropertyBag& bag, uint8_t maxVersion) {
  const uint8_t version = r.byte();
  if (version != kPlainVersion && version != kRichVersion) damaged("unknown version " + std::to_string(version));
  if (version > maxVersion) damaged("a version 2 bag inside a version 1 bag");
  const uint64_t count = r.varint();
  // An entry takes at least three bytes (key length, tag, value length).
  if (count > r.left() / 3) damaged("more entries than bytes");
  for (uint64_t i = 0; i < count; ++i) {
    const std::string key(r.str());
    // A key met twice keeps its first place and its last value, as WriteProperty replaces.
    bag.WriteProperty(key, readValue(r, version));
  }
  if (r.byte() != kEnd) damaged("missing end mark");
}

// Whether the value may be left out. Without a default nothing is; arrays always count as
// different; objects go by same() and never reach equals().
bool equalsDefault(const Variant& value, const Variant& def) {
  if (def.isMissing()) return false;
  const Variant& a = value.deref();
  const Variant& b = def.deref();
  if (a.isArray() || b.isArray()) return false;
  if (a.isObject() || b.isObject()) return a.isObject() && b.isObject() && same(a.objectRef(), b.objectRef());
  try {
    return a.equals(b);
  } catch (const Error&) {
    return false;  // values that cannot be compared are different
  }
}

}  // namespace

PropertyBag::~PropertyBag() {
  // Release nested bags that only this bag holds one after the other instead of recursively, so
  // a long chain of bags cannot exhaust the stack.
  std::vector<ObjectRef> pending;
  // A count of 2 means the entry and the local o are the only holders. The entry is emptied and
  // the bag queued; a bag held elsewhere is left alone and lives on.
  auto detach = [&pending](std::vector<Entry>& entries) {
    for (Entry& e : entries) {
      if (!e.value.isObject()) continue;
      ObjectRef o = e.value.objectRef();
      if (o && o.use_count() == 2 && dynamic_cast<PropertyBag*>(o.get()) != nullptr) {
        e.value = Variant();
        pending.push_back(std::move(o));
      }
    }
  };
  detach(entries_);
  while (!pending.empty()) {
    ObjectRef o = std::move(pending.back());
    pending.pop_back();
    // By the time o is dropped at the end of this round, the nested bags only it held sit in
    // pending, so its destructor has no chain to descend into.
    detach(static_cast<PropertyBag*>(o.get())->entries_);
  }
}

void PropertyBag::setPictureLimits(const draw::ImageLimits& limits) {
  std::lock_guard<std::mutex> g(gPictureLimitsLock);
  gPictureLimits = limits;
}

void PropertyBag::registerPersistable(const std::string& progId, std::function<ObjectRef()> create) {
  Persistables& p = persistables();
  std::lock_guard<std::mutex> g(p.lock);
  // A second registration of the same identifier replaces the first.
  p.create[progId] = std::move(create);
}

const PropertyBag::Entry* PropertyBag::find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (equalsNoCase(e.key, name)) return &e;
  return nullptr;
}

bool PropertyBag::has(std::string_view name) const { return find(name) != nullptr; }

std::vector<std::string> PropertyBag::names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.key);
  return out;
}

Variant PropertyBag::ReadProperty(const std::string& Name, const Variant& DefaultValue) const {
  // A name kept with the value Empty counts as present and wins over the default.
  if (const Entry* e = find(Name)) return e->value;
  return DefaultValue.isMissing() ? Variant() : DefaultValue.value();
}

void PropertyBag::WriteProperty(const std::string& Name, const Variant& Value, const Variant& DefaultValue) {
  auto it = entries_.begin();
  for (; it != entries_.end(); ++it)
    if (equalsNoCase(it->key, Name)) break;
  // Equal to its default: a name already kept must go too, or readers would still get the old
  // value.
  if (equalsDefault(Value, DefaultValue)) {
    if (it != entries_.end()) entries_.erase(it);
    return;
  }
  if (Value.deref().isObject() && !Value.isNothing()) {
    // Check now that the object can be kept, so a bad value fails where it is written.
    const ObjectRef& o = Value.objectRef();
    // The same kinds writeValue can write. Objects inside arrays are not looked at here and raise
    // later, in contents().
    if (dynamic_cast<const PropertyBag*>(o.get()) == nullptr && dynamic_cast<const PersistProperties*>(o.get()) == nullptr &&
        dynamic_cast<const draw::StdFont*>(o.get()) == nullptr && dynamic_cast<const draw::StdPicture*>(o.get()) == nullptr &&
        !mdl_package::dataOf(o))
      raise(err::Framework, kSource,
            "Can't keep an object of class " + o->typeName() + ": it has no DATA and does not persist its properties.");
  }
  // Replacing keeps the entry's place; a new name goes to the end in lower case, which fixes the
  // order contents() writes.
  if (it != entries_.end())
    it->value = Value.value();
  else
    entries_.push_back(Entry{lower(Name), Value.value()});
}

std::string PropertyBag::contents() const {
  std::string out;
  bool rich = false;
  writeBag(out, *this, rich);
  return out;
}

void PropertyBag::setContents(std::string_view bytes) {
  Reader r(bytes);
  // Read into a bag of its own and swapped in last: if anything raises, this bag keeps its old
  // entries.
  PropertyBag fresh;
  readBag(r, fresh, kRichVersion);
  if (!r.done()) damaged("bytes after the end mark");
  entries_.swap(fresh.entries_);
}

Variant PropertyBag::Contents() const { return Variant(Array::ofBytes(contents())); }

void PropertyBag::letContents(const Variant& pValue) {
  const Variant& v = pValue.deref();
  if (v.isArray() && v.array().elementType() == VarType::Byte)
    setContents(v.array().bytes());
  else
    setContents(v.toString());
}

ZRV_CLASS(PropertyBag, kLibrary, ClassKind::Creatable, "") {
  c.method("ReadProperty", &PropertyBag::ReadProperty, {"Name", opt("DefaultValue")});
  c.method("WriteProperty", &PropertyBag::WriteProperty, {"Name", "Value", opt("DefaultValue")});
  c.prop("Contents", &PropertyBag::Contents, &PropertyBag::letContents);
}

}  // namespace zrv::stavik
