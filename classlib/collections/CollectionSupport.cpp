/*
 * Supplies the ordering, random drawing and size limits that the typed lists share, plus their
 * file round trip. compareValues decides the order of two variants, and ValueKinds::note gathers
 * the kinds a list holds, so that a caller knows beforehand whether that order is consistent
 * enough for a library sort. Nothing here keeps state between calls except the run time's random
 * generator, which drawPosition advances.
 */
#include "classlib/collections/CollectionSupport.h"

#include <array>
#include <limits>

#include "classlib/data/cls_File.h"
#include "classlib/data/int_Data.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Random.h"
#include "platform/Text.h"

namespace zrv::stavik::collections {
namespace {

bool isNumber(VarType t) noexcept {
  switch (t) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
    case VarType::Boolean:
    case VarType::Decimal:
    case VarType::Byte:
      return true;
    default:
      return false;
  }
}

// Memory a list may reserve for its elements.
constexpr size_t kCapacityBytes = size_t{256} << 20;

}  // namespace

int compareOrdinal(std::string_view a, std::string_view b) noexcept { return zrv::compareOrdinal(a, b); }

int compareValues(const Variant& a, const Variant& b) {
  const Variant* x = &a.deref();
  const Variant* y = &b.deref();
  Variant xd, yd;
  // xd and yd own the default values that x and y then point to, so they must outlive the
  // comparison. A default value that is still an object raises below.
  if (x->isObject()) {
    xd = dispatch::defaultValue(x->objectRef());
    x = &xd.deref();
  }
  if (y->isObject()) {
    yd = dispatch::defaultValue(y->objectRef());
    y = &yd.deref();
  }
  if (x->isArray() || y->isArray() || x->isObject() || y->isObject()) raise(err::TypeMismatch);
  // Null equals every value that gets this far, so 1 = Null = 2 although 1 < 2; hence note files
  // Null under other.
  if (x->isNull() || y->isNull()) return 0;
  const bool xs = x->isString(), ys = y->isString();
  if (xs && ys) return compareOrdinal(x->stringRef(), y->stringRef());
  // A number stays below a text whatever the characters: "5" against 7 gives 1.
  if (xs) return y->isEmpty() ? compareOrdinal(x->stringRef(), {}) : 1;
  if (ys) return x->isEmpty() ? compareOrdinal({}, y->stringRef()) : -1;
  const double p = x->isEmpty() ? 0.0 : x->toDouble();
  const double q = y->isEmpty() ? 0.0 : y->toDouble();
  return p < q ? -1 : (q < p ? 1 : 0);
}

void ValueKinds::note(const Variant& v) noexcept {
  const Variant& d = v.deref();
  if (d.isArray()) {
    other = true;
  } else if (d.isString()) {
    text = true;
  } else if (d.isEmpty()) {
    empty = true;
  } else if (isNumber(d.type())) {
    number = true;
    if (d.type() == VarType::Double || d.type() == VarType::Single) {
      const double r = d.toDouble();
      if (r != r) other = true;  // NaN orders against nothing
    }
  } else {
    other = true;
  }
}

std::string_view trimSpaces(std::string_view s) noexcept {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

int32_t drawPosition(int32_t n) {
  if (n <= 1) return 1;
  const double r = random::next();
  // With n = 4, a draw of 0.5 gives 2 + 1 = 3; the clamp holds the result in range should the
  // product reach n.
  const auto k = static_cast<int32_t>(r * n) + 1;
  return std::clamp(k, 1, n);
}

int32_t capacityLimit(size_t elementSize) noexcept {
  const size_t n = kCapacityBytes / std::max<size_t>(elementSize, 1);
  // Elements of 8 bytes give 268435456 / 8 = 33554432. Staying one below the int32_t maximum
  // leaves room for the lists' spare slot 0.
  return static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max() - 1));
}

void checkCapacity(int64_t wanted, size_t elementSize) {
  if (wanted > capacityLimit(elementSize)) raise(err::OutOfMemory);
}

bool loadOrSave(const Ref<int_Data>& data, const std::string& pFile, const std::string& pPW, bool store) {
  try {
    auto file = make<cls_File>();
    file->OPENURL(pFile, store ? ID_FileOpen_Output : ID_FileOpen_Input, pPW, true, true, nullptr);
    // The record file opens a missing input file as closed and reads nothing from it; for a list
    // that is a first read that fails, as it is for an empty file.
    if (!store && file->ENDOFFILE()) return false;
    if (store)
      data->STORE(file);
    else
      data->READ(file);
    file->CLOSEURL();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zrv::stavik::collections
