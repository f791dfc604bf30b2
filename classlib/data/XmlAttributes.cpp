#include "classlib/data/XmlAttributes.h"

#include <array>

#include "classlib/data/cls_Propertylist.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

// The code page's upper case of every byte, looked up once: names are compared on every
// attribute the scanner reads.
const std::array<unsigned char, 256>& upperTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = upperChar(static_cast<unsigned char>(c));
    return t;
  }();
  return table;
}

// Whether two names are one as property lists match them: upper case, blanks and NUL ignored.
bool sameName(std::string_view a, std::string_view b) noexcept {
  const auto& up = upperTable();
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && (a[i] == ' ' || a[i] == '\0')) ++i;
    while (j < b.size() && (b[j] == ' ' || b[j] == '\0')) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i] != b[j] &&
        up[static_cast<unsigned char>(a[i])] != up[static_cast<unsigned char>(b[j])])
      return false;
    ++i;
    ++j;
  }
}

}  // namespace

unsigned char XmlAttributes::keyChar(std::string_view name) noexcept {
  for (const char c : name)
    if (c != ' ' && c != '\0') return upperTable()[static_cast<unsigned char>(c)];
  return 0;
}

bool XmlAttributes::set(std::string_view name, std::string_view value) {
  size_t count = 0;
  for (Cursor c{packed_}; !c.done(); ++count) {
    const bool same = sameName(c.next(), name);
    const size_t valueAt = c.offset(packed_);
    c.next();
    if (same) {
      std::string rebuilt;
      rebuilt.reserve(packed_.size() + value.size() + 5);
      rebuilt.append(packed_, 0, valueAt);
      append(rebuilt, value);
      rebuilt.append(packed_, c.offset(packed_));
      packed_ = std::move(rebuilt);
      return true;
    }
  }
  if (count >= kMaxPacked) return false;
  append(packed_, name);
  append(packed_, value);
  return true;
}

std::optional<std::string_view> XmlAttributes::find(std::string_view name) const {
  for (Cursor c{packed_}; !c.done();) {
    const bool same = sameName(c.next(), name);
    const std::string_view value = c.next();
    if (same) return value;
  }
  return std::nullopt;
}

void XmlAttributes::moveTo(cls_Propertylist& list) {
  forEach([&](std::string_view name, std::string_view value) { list.set(name, Variant(std::string(value))); });
  clear();
}

}  // namespace zrv::stavik
