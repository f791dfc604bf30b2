// Form descriptions: a form's, MDI form's or user control's design as text (docs/FORMATS.md,
// "Form description"): controls with class, name and control-array index, their properties,
// nested containers and menus. The reader builds a plain tree and checks only what the text itself
// can get wrong (syntax, value shapes, duplicate properties, clashing names, size limits); what a
// property means is left to the forms that are built from the tree.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zrv::forms {

struct FontDesc {
  std::string name;
  double size = 8.25;  // points
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  int32_t charset = 0;
  bool operator==(const FontDesc&) const = default;
};
// An OLE colour: RGB in the low three bytes, or a system colour (0x800000nn).
struct ColourValue {
  uint32_t value = 0;
  bool operator==(const ColourValue&) const = default;
};
// A picture by reference (a file or resource name), resolved when the form loads.
struct PictureRef {
  std::string source;
  bool operator==(const PictureRef&) const = default;
};
// Raw bytes, such as a user control's property bag.
struct Bytes {
  std::vector<uint8_t> data;
  bool operator==(const Bytes&) const = default;
};

// A list of texts and numbers, such as a list box's entries (List) and their numbers (ItemData).
// Descriptions holding one are of version 2.
struct ListValue {
  std::vector<std::variant<std::string, double>> items;
  bool operator==(const ListValue&) const = default;
};

// Text (1252) | number | boolean | colour | font | picture reference | bytes | list.
using PropertyValue = std::variant<std::string, double, bool, ColourValue, FontDesc, PictureRef, Bytes, ListValue>;

struct FormProperty {
  std::string name;
  PropertyValue value;
  bool operator==(const FormProperty&) const = default;
};

struct FormNode {
  std::string className;  // "Form", "TextBox", "Menu", "ZRV_Gorvan.ctl_Grid" ...
  std::string name;
  int32_t index = -1;  // control-array index; -1 outside an array
  std::vector<FormProperty> properties;  // in written order
  std::vector<FormNode> children;        // contained controls and menu items, in written order
  // The property of that name (without regard to case), or null.
  const PropertyValue* find(std::string_view property) const;
  bool operator==(const FormNode&) const = default;
};

// Versions a reader takes: 1, and 2, which adds list values.
inline constexpr int32_t kFormDescVersion = 2;

struct FormDescription {
  // The version read; the writer writes it, raised to 2 when the tree holds a list value.
  int32_t version = 1;
  FormNode root;
  bool operator==(const FormDescription&) const = default;
};

// Limits that keep hostile input from exhausting memory.
inline constexpr size_t kFormDescMaxBytes = 16u << 20;
inline constexpr int kFormDescMaxDepth = 32;
inline constexpr size_t kFormDescMaxNodes = 65536;
inline constexpr size_t kFormDescMaxProperties = 262144;

class FormDescriptionError : public std::runtime_error {
 public:
  FormDescriptionError(int line, const std::string& message);
  // 1-based; 0 for faults of the whole text (size).
  int line() const { return line_; }

 private:
  int line_;
};

FormDescription readFormDescription(std::string_view text);
// CRLF lines, two spaces of indentation a level; version 1 unless the description asks for a later
// one or holds a list value. Raises std::invalid_argument for a tree no reader would accept back
// (bad names, a number that is not finite, an unknown version).
std::string writeFormDescription(const FormDescription& description);

}  // namespace zrv::forms
