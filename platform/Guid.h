// Globally unique identifiers as the component model writes them.
//
// New identifiers are random (version 4), as CoCreateGuid makes them, and their text is the
// upper-case "{8-4-4-4-12}" form of StringFromGUID2, which stored files and registry keys keep.
// Classes declared without an identifier get a stable one derived from their name, so a class
// keeps its identifier from build to build.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrv {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};

  static Guid create();
  // Derived from a name; the same name gives the same identifier everywhere.
  static Guid fromName(std::string_view name);
  // Accepts the braced and the bare form, any case; nothing for other text.
  static std::optional<Guid> parse(std::string_view text);

  std::string toString() const;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  bool isNull() const;
  friend bool operator==(const Guid& a, const Guid& b) = default;
};

struct GuidHash {
  size_t operator()(const Guid& g) const noexcept;
};

}  // namespace zrv
