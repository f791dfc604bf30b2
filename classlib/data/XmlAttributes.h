// The attributes of a parsed XML tag, packed into one text until a caller asks for them as a
// cls_Propertylist.
//
// A listing of 100,000 update tags holds 400,000 attributes that are mostly written back or
// looked up by name and seldom changed; a reference-counted property object with its own
// companion for each of them costs several times the document itself. Packed, the attributes of
// a tag are one text: per attribute the length of the name, the name, the length of the value and
// the value, lengths in 7-bit groups, lowest first. Every value is a text, as the scanner reads
// it. Names match as property lists match them (case, blanks and NUL characters aside), so
// setting a name that is there replaces its value in its place.
//
// The packed text is shared and never changed in place: the scanner puts the attributes of many
// tags into one block (XmlAttributeBlocks), copies of a tag share their owner's, and a change
// makes a new text. A tag kept after the rest of its document is gone keeps its block alive.
// Internal to the XML tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zrv::stavik {

class cls_Propertylist;

// The packed form, on a text that is being built.
struct XmlPacked {
  // The most attributes a tag keeps packed. A longer list moves into the tag's property list,
  // whose index of names keeps lookups in long lists fast.
  static constexpr size_t kMaxPacked = 16;

  // Appends an attribute that the caller knows is not there yet.
  static void add(std::string& packed, std::string_view name, std::string_view value);
  // Replaces the value of the attribute of that name, or appends a new one; answers false, and
  // changes nothing, when that would hold more than kMaxPacked attributes.
  static bool set(std::string& packed, std::string_view name, std::string_view value);
  static std::optional<std::string_view> find(std::string_view packed, std::string_view name);
  // The first character of a name as names are matched (upper case, blanks and NUL skipped), or
  // 0 for a name of nothing else: names whose first characters differ are different names.
  static unsigned char keyChar(std::string_view name) noexcept {
    // Names mostly begin with a letter, which decides at once.
    if (!name.empty() && name.front() != ' ' && name.front() != '\0')
      return upper()[static_cast<unsigned char>(name.front())];
    return keyCharAfterBlanks(name);
  }
  // The code page's upper case of every byte.
  static const std::array<unsigned char, 256>& upper() noexcept {
    static const std::array<unsigned char, 256> table = makeUpperTable();
    return table;
  }
  // A small sum over a name as names are matched (upper case, blanks and NUL skipped): names
  // whose keys differ are different names.
  static unsigned char key(std::string_view name) noexcept {
    // The sum of the upper-case characters, blanks and NUL counting nothing: a loop without a
    // branch.
    static const std::array<unsigned char, 256> weight = makeWeightTable();
    unsigned sum = 0;
    for (const char c : name) sum += weight[static_cast<unsigned char>(c)];
    return static_cast<unsigned char>(sum);
  }

  static unsigned char keyCharAfterBlanks(std::string_view name) noexcept;
  static std::array<unsigned char, 256> makeUpperTable() noexcept;
  static std::array<unsigned char, 256> makeWeightTable() noexcept;

  // Reads the packed texts one after the other.
  class Cursor {
   public:
    explicit Cursor(std::string_view packed) : p_(packed) {}
    bool done() const noexcept { return p_.empty(); }
    std::string_view next() noexcept {
      size_t length = static_cast<unsigned char>(p_.front());
      p_.remove_prefix(1);
      if (length & 0x80) {
        length &= 0x7F;
        for (int shift = 7;; shift += 7) {
          const auto byte = static_cast<unsigned char>(p_.front());
          p_.remove_prefix(1);
          length |= static_cast<size_t>(byte & 0x7F) << shift;
          if (!(byte & 0x80)) break;
        }
      }
      const std::string_view text = p_.substr(0, length);
      p_.remove_prefix(length);
      return text;
    }
    size_t offset(std::string_view packed) const noexcept { return packed.size() - p_.size(); }

   private:
    std::string_view p_;
  };
};

class XmlAttributes {
 public:
  bool empty() const noexcept { return packed_.empty(); }
  std::string_view packed() const noexcept { return packed_; }
  // Replaces the value of the attribute of that name, or appends a new one; false, and nothing
  // changed, when that would hold more than XmlPacked::kMaxPacked attributes.
  bool set(std::string_view name, std::string_view value);
  // The value of the named attribute, if there is one.
  std::optional<std::string_view> find(std::string_view name) const { return XmlPacked::find(packed_, name); }
  // Calls visit(name, value) for each attribute in order.
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (XmlPacked::Cursor c{packed_}; !c.done();) {
      const std::string_view name = c.next();
      visit(name, c.next());
    }
  }
  // Sets every attribute, in order, into the list, and leaves this empty.
  void moveTo(cls_Propertylist& list);
  void clear() noexcept {
    owner_.reset();
    packed_ = {};
  }
  // Takes a packed text that owner keeps alive.
  void adopt(std::shared_ptr<const char> owner, std::string_view packed) noexcept {
    owner_ = std::move(owner);
    packed_ = packed;
  }
  // Takes a packed text of its own.
  void adopt(std::string packed);

 private:
  std::shared_ptr<const char> owner_;
  std::string_view packed_;
};

// The blocks a parse packs the attributes of its tags into, so that a tag's attributes cost no
// allocation of their own.
class XmlAttributeBlocks {
 public:
  // Copies a tag's packed attributes into the current block and hands them to the tag. A new
  // block, when the current one is full, is made for about `rest` more bytes of attributes (the
  // length of the text still to read bounds them), between 256 bytes and 64 kB: a parse of one
  // small tag takes little, a long listing few blocks.
  void place(XmlAttributes& into, std::string_view packed, size_t rest);

 private:
  static constexpr size_t kMinBlock = 256, kMaxBlock = 64 * 1024;
  std::shared_ptr<char> block_;
  size_t used_ = 0, size_ = 0;
};

}  // namespace zrv::stavik
