// The value packer: the package text in which values, arrays and data objects travel as one text.
//
// A package is a run of items, each a type-code piece followed by its value pieces, every piece
// closed by chr 8 (the layout is frozen in docs/FORMATS.md, section "Package text"). Data objects
// travel as their class name and their own package, other objects through a property bag
// ("ANY:"), arrays as their bounds and one item per element. The string services' PACK/UNPACK,
// the string package stream (cls_StringPackage) and every data class's packed form go through
// here, so this module also owns the value texts (numbers and dates written the same in every
// locale, read tolerantly) and the property lines that streams write with STOREPROPERTY.
//
// Package texts come from registry values, files and network messages, so the reader trusts
// nothing: array bounds must be fillable from the pieces that are left, nesting is limited
// (NestingGuard, shared with the property bag) and class names reach only the object factory,
// which creates registered classes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class int_Data;

namespace mdl_package {

// The piece separator (backspace).
inline constexpr char kSeparator = '\x08';
// Deepest nesting of arrays, objects and property bags a reader or writer follows.
inline constexpr int kMaxNesting = 64;

// Appends one item for the value (a reference packs its variable's value and type).
void hPackVariant(std::string& rPackage, const Variant& pValue);

// Reads the item that starts at the 1-based piece rIndex into rTarget (written with let(), so a
// reference converts to its variable's type) and moves rIndex past the item's pieces. Pieces
// beyond the end read as "". Damaged input (bounds the remaining pieces cannot fill, nesting
// beyond kMaxNesting) raises 4000 "UNPACK".
void hUnpackVariant(const std::vector<std::string>& pPieces, int32_t& rIndex, Variant& rTarget);
void hUnpackVariant(const cls_Collection& pPieces, int32_t& rIndex, Variant& rTarget);
void hUnpackVariant(std::span<const std::string_view> pPieces, int32_t& rIndex, Variant& rTarget);

// The pieces of a package text: cut at every separator, empty pieces kept, each piece without its
// leading and trailing blanks (as cls_StringParse.FIELD cuts it). The views point into text.
std::vector<std::string_view> splitPieces(std::string_view text);

// PACK: the package of all values, lowest index first.
std::string pack(std::span<const Variant> values);
// UNPACK: fills the targets in order until the package or the targets run out; the targets left
// over keep their values; an empty package sets only the first target, to Empty.
void unpack(std::string_view package, ParamArray targets);

// A secret (a password) as a package value: its text when unpacking gives that text back, else
// (a blank at either end, which unpacking trims from every text) a Byte array of its characters.
Variant secretValue(const std::string& secret);
// The secret back from the value unpacked at its place: a Byte array's characters, or the text
// as packages without that form hold it.
std::string secretFrom(const Variant& value);

// PACKANY: the value in a new property bag under "Any_Content", the bag's bytes as a text of one
// character per byte. Raises when the value cannot be kept (an object that neither has DATA nor
// persists its properties).
std::string packAny(const Variant& value);
// UNPACKANY: the value back from such a text; Empty for a text that is no such bag.
Variant unpackAny(std::string_view text);

// The companion of a data object (through tmp_Data, or a late-bound DATA member), or null.
Ref<int_Data> dataOf(const ObjectRef& object);

// The value text of a single value inside a package: numbers with "." as decimal point and the
// shortest digits that read back exactly, dates "yyyy-mm-dd[ hh:nn:ss[.fff]]", currency exactly,
// Booleans "True"/"False", texts as they are (not yet MODULATE-coded). Empty and Null give "".
std::string valueText(const Variant& value);
// Reads a value text back as the given type (tolerant: "," or "." as decimal point, the platform's
// and the library's date forms). Raises 13 when the text is no value of that type.
Variant readValueText(std::string_view text, VarType type);

// Property lines ("name=value;"), as the streams' STOREPROPERTY writes them: calls emit once per
// line (arrays give bound lines indented by pIndent and one line per element).
void hWriteProperty(const std::string& pName, const Variant& pValue, int32_t pIndent,
                    const std::function<void(const std::string&)>& emit);
// READPROPERTY over a stream whose next line nextLine() reads (as text). Returns False (rName and
// rValue unchanged) for a line that is no property when pRaiseError is False; raises 4000
// "READPROPERTY" / "No property in this line" when it is True. linesLeft() tells how many lines
// the stream still holds at most: an array whose bounds ask for more raises 4000 "READPROPERTY"
// before anything is allocated (without it, arrays are limited to kUnknownLinesLeft elements).
inline constexpr int64_t kUnknownLinesLeft = int64_t{1} << 20;
bool hReadProperty(const std::function<std::string()>& nextLine, std::string& rName, Variant& rValue,
                   bool pRaiseError, const std::function<int64_t()>& linesLeft = nullptr);

// Counts one level of nesting for the lifetime of the guard; beyond kMaxNesting raises 4000 with
// the given source and "Nesting too deep". One count per thread, shared by every reader and writer
// of packages, property lines and property bags, so nesting through objects is counted too.
class NestingGuard {
 public:
  explicit NestingGuard(const char* source);
  ~NestingGuard();
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

// An integer piece as the package reader takes type codes and bounds: a sign and digits, nothing
// else (no blanks); empty when the piece is no such integer or does not fit 64 bits.
std::optional<int64_t> strictInt(std::string_view s);

}  // namespace mdl_package
}  // namespace zrv::stavik
