// The attributes of a parsed XML tag, packed into one text until a caller asks for them as a
// cls_Propertylist.
//
// A listing of 100,000 update tags holds 400,000 attributes that are mostly written back or
// looked up by name and seldom changed; a reference-counted property object with its own
// companion for each of them costs several times the document itself. Packed, the attributes of
// a tag are one allocation: per attribute the length of the name, the name, the length of the
// value and the value, lengths in 7-bit groups, lowest first. Every value is a text, as the
// scanner reads it. Names match as property lists match them (case, blanks and NUL characters
// aside), so setting a name that is there replaces its value in its place. Internal to the XML
// tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrv::stavik {

class cls_Propertylist;

class XmlAttributes {
 public:
  // The most attributes a tag keeps packed. A longer list moves into the tag's property list,
  // whose index of names keeps lookups in long lists fast.
  static constexpr size_t kMaxPacked = 16;

  bool empty() const noexcept { return packed_.empty(); }
  // Replaces the value of the attribute of that name, or appends a new one; answers false, and
  // changes nothing, when that would hold more than kMaxPacked attributes.
  bool set(std::string_view name, std::string_view value);
  // Appends an attribute that the caller knows is not there yet.
  void add(std::string_view name, std::string_view value) {
    // Most attributes are short: they go in as one piece.
    char entry[128];
    if (name.size() + value.size() <= sizeof entry - 2 && name.size() < 0x80 && value.size() < 0x80) {
      char* p = entry;
      *p++ = static_cast<char>(name.size());
      p = std::copy(name.begin(), name.end(), p);
      *p++ = static_cast<char>(value.size());
      p = std::copy(value.begin(), value.end(), p);
      packed_.append(entry, static_cast<size_t>(p - entry));
      return;
    }
    append(packed_, name);
    append(packed_, value);
  }
  // The first character of a name as names are matched (upper case, blanks and NUL skipped), or
  // 0 for a name of nothing else: names whose first characters differ are different names.
  static unsigned char keyChar(std::string_view name) noexcept;
  // The value of the named attribute, if there is one.
  std::optional<std::string_view> find(std::string_view name) const;
  // Calls visit(name, value) for each attribute in order.
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (Cursor c{packed_}; !c.done();) {
      const std::string_view name = c.next();
      visit(name, c.next());
    }
  }
  // Sets every attribute, in order, into the list, and leaves this empty.
  void moveTo(cls_Propertylist& list);
  void clear() noexcept { std::string().swap(packed_); }
  // Room for attributes whose packed form takes about this many bytes.
  void reserve(size_t bytes) { packed_.reserve(bytes); }

 private:
  // Reads the packed texts one after the other.
  class Cursor {
   public:
    explicit Cursor(std::string_view packed) : p_(packed) {}
    bool done() const noexcept { return p_.empty(); }
    std::string_view next() noexcept {
      size_t length = 0;
      for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(p_.front());
        p_.remove_prefix(1);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
      }
      const std::string_view text = p_.substr(0, length);
      p_.remove_prefix(length);
      return text;
    }
    size_t offset(std::string_view packed) const noexcept { return packed.size() - p_.size(); }

   private:
    std::string_view p_;
  };

  static void append(std::string& out, std::string_view text) {
    size_t length = text.size();
    while (length >= 0x80) {
      out.push_back(static_cast<char>((length & 0x7F) | 0x80));
      length >>= 7;
    }
    out.push_back(static_cast<char>(length));
    out.append(text);
  }

  std::string packed_;
};

}  // namespace zrv::stavik
