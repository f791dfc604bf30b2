/*
 * Compares, edits and searches attributes in their packed text, and ties finished texts to an
 * owner. A cursor reads names and values in turn, so every name read must be followed by reading
 * its value, even when the name does not match. XmlAttributes edits a copy and then adopts it,
 * while XmlAttributeBlocks lays the texts of many tags side by side in one shared block.
 */
#include "classlib/data/XmlAttributes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "classlib/data/cls_Propertylist.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

// The code page's upper case of every byte.
const std::array<unsigned char, 256>& upperTable() { return XmlPacked::upper(); }

// Whether two names are one as property lists match them: upper case, blanks and NUL ignored.
bool sameName(std::string_view a, std::string_view b) noexcept {
  const auto& up = upperTable();
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && (a[i] == ' ' || a[i] == '\0')) ++i;
    while (j < b.size() && (b[j] == ' ' || b[j] == '\0')) ++j;
    // Blanks are skipped before this test, so trailing ones do not count: "AB " and "a b" reach
    // their ends together and match.
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i] != b[j] && up[static_cast<unsigned char>(a[i])] != up[static_cast<unsigned char>(b[j])]) return false;
    ++i;
    ++j;
  }
}

void appendText(std::string& out, std::string_view text) {
  size_t length = text.size();
  // A length of 300 becomes the bytes 0xAC (44 with the continuation bit) and 0x02.
  while (length >= 0x80) {
    out.push_back(static_cast<char>((length & 0x7F) | 0x80));
    length >>= 7;
  }
  out.push_back(static_cast<char>(length));
  out.append(text);
}

}  // namespace

void XmlPacked::add(std::string& packed, std::string_view name, std::string_view value) {
  // Most attributes are short: they go in as one piece.
  char entry[128];
  // The 2 leaves room for the two length bytes; a length below 0x80 is a single group, so the
  // bytes equal those appendText writes.
  if (name.size() + value.size() <= sizeof entry - 2 && name.size() < 0x80 && value.size() < 0x80) {
    char* p = entry;
    *p++ = static_cast<char>(name.size());
    p = std::copy(name.begin(), name.end(), p);
    *p++ = static_cast<char>(value.size());
    p = std::copy(value.begin(), value.end(), p);
    packed.append(entry, static_cast<size_t>(p - entry));
    return;
  }
  appendText(packed, name);
  appendText(packed, value);
}

bool XmlPacked::set(std::string& packed, std::string_view name, std::string_view value) {
  size_t count = 0;
  for (Cursor c{packed}; !c.done(); ++count) {
    const bool same = sameName(c.next(), name);
    const size_t valueAt = c.offset(packed);
    c.next();
    if (same) {
      std::string rebuilt;
      rebuilt.reserve(packed.size() + value.size() + 5);
      // Everything through the name stays, so the name keeps its first spelling; only the value's
      // length and text are exchanged.
      rebuilt.append(packed, 0, valueAt);
      appendText(rebuilt, value);
      rebuilt.append(packed, c.offset(packed));
      packed = std::move(rebuilt);
      return true;
    }
  }
  // Reached only when no name matched: a full list still takes new values for its names, but not a
  // 17th name.
  if (count >= kMaxPacked) return false;
  add(packed, name, value);
  return true;
}

std::optional<std::string_view> XmlPacked::find(std::string_view packed, std::string_view name) {
  for (Cursor c{packed}; !c.done();) {
    const bool same = sameName(c.next(), name);
    const std::string_view value = c.next();
    if (same) return value;
  }
  return std::nullopt;
}

std::array<unsigned char, 256> XmlPacked::makeUpperTable() noexcept {
  // Looked up once: names are compared on every attribute the scanner reads.
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = upperChar(static_cast<unsigned char>(c));
  return t;
}

unsigned char XmlPacked::keyCharAfterBlanks(std::string_view name) noexcept {
  for (const char c : name)
    if (c != ' ' && c != '\0') return upperTable()[static_cast<unsigned char>(c)];
  return 0;
}

// Equal sums prove nothing, since "ab" and "BA" share one.
std::array<unsigned char, 256> XmlPacked::makeWeightTable() noexcept {
  std::array<unsigned char, 256> t = upper();
  t[static_cast<unsigned char>(' ')] = 0;
  t[0] = 0;
  return t;
}

bool XmlAttributes::set(std::string_view name, std::string_view value) {
  std::string changed(packed_);
  if (!XmlPacked::set(changed, name, value)) return false;
  adopt(std::move(changed));
  return true;
}

void XmlAttributes::adopt(std::string packed) {
  if (packed.empty()) {
    clear();
    return;
  }
  // The string moves to its final place before the view is taken, because a short string holds its
  // characters inside itself.
  auto text = std::make_shared<const std::string>(std::move(packed));
  packed_ = *text;
  owner_ = std::shared_ptr<const char>(text, text->data());
}

void XmlAttributes::moveTo(cls_Propertylist& list) {
  forEach([&](std::string_view name, std::string_view value) { list.set(name, Variant(std::string(value))); });
  clear();
}

void XmlAttributeBlocks::place(XmlAttributes& into, std::string_view packed, size_t rest) {
  if (packed.empty()) return;
  if (size_ - used_ < packed.size()) {
    // With 100 left to read, a 40-byte text gets a block of 256 and a 300-byte text one of 300.
    size_ = std::max(packed.size(), std::clamp(rest, kMinBlock, kMaxBlock));
    block_ = std::shared_ptr<char>(new char[size_], std::default_delete<char[]>());
    used_ = 0;
  }
  char* at = block_.get() + used_;
  std::memcpy(at, packed.data(), packed.size());
  used_ += packed.size();
  // The pointer shares the block's count, so earlier blocks live on through their tags.
  into.adopt(std::shared_ptr<const char>(block_, at), std::string_view(at, packed.size()));
}

}  // namespace zrv::stavik
