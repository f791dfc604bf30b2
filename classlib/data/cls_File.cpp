// The record file's item codec; see cls_File.h and docs/FORMATS.md ("Record file").
#include "classlib/data/cls_File.h"
#include "classlib/data/FileMembers.h"

#include <climits>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/RecordFormat.h"
#include "classlib/data/int_Data.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_File, kLibrary, ClassKind::Creatable, "") { describeFileMembers(c); }

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Strips blanks only, not tabs. The result is a view into the argument's characters, so it must be
// used or copied while they still exist.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

cls_File::cls_File() : FileBase("record file", 5.0) {}

// A value line: MODULATE'd (texts and bytes) or as it is without a password, CRYPT'ed with one.
void cls_File::appendCoded(std::string& out, std::string_view value, bool modulate) {
  // A password overrides the modulate flag: the value is then crypted and not modulated as well,
  // and decoded makes the same choice in the same order.
  if (!password().empty()) {
    out += cls_StringCode::crypt(value, password(), false);
  } else if (modulate) {
    bool controls = false;
    // The cast matters where char is signed: without it, bytes from 128 up would be negative and
    // count as control characters.
    for (char c : value) controls |= static_cast<unsigned char>(c) < 32;
    // A carriage return or line feed left in the value would end its line early and shift every
    // item after it, so such values are modulated.
    if (controls)
      out += cls_StringCode::modulate(value);
    else
      out += value;
  } else {
    out += value;
  }
  out += kLineEnd;
}

// The counterpart of appendCoded. It returns a string of its own, so the result does not depend on
// the line it was read from.
std::string cls_File::decoded(std::string_view valueLine, bool modulated) const {
  if (!password().empty()) return cls_StringCode::decrypt(valueLine, password(), false);
  if (modulated) return cls_StringCode::demodulate(valueLine);
  return std::string(valueLine);
}

// Without a password the bound is formatted straight into the buffer; with one it must pass
// through appendCoded, as readBound decodes it before parsing.
void cls_File::appendBound(std::string& out, int32_t bound) {
  if (password().empty()) {
    record::appendNumberLine(out, bound);
    out += kLineEnd;
  } else {
    appendCoded(out, std::to_string(bound), false);
  }
}

void cls_File::storeItems(ParamArray values) {
  for (const Variant& v : values) writeItem(v);
}

void cls_File::writeItem(const Variant& value) {
  const Variant& v = value.deref();
  record::Channel& ch = channel();
  // line_ is one buffer shared by nested calls, and storing an element clears it here again. Each
  // branch therefore has to write it to the channel before it goes into elements or an object's
  // own record.
  line_.clear();
  if (v.isArray()) {
    const Array& a = v.array();
    // Refused before anything is written, so a rejected array leaves no half item of its own
    // behind.
    if (a.dimensions() > 1) raise(err::Framework, "FILE_STORE", "Only arrays of one dimension can be stored.");
    Nest nest(*this, false);
    // The flag is added to the element type, and readItem subtracts it again. An array with bounds
    // 1 to 3 becomes this line, two bound lines and then three complete items, each with its own
    // type line.
    record::appendNumberLine(line_, kArrayFlag + static_cast<int64_t>(a.elementType()));
    line_ += kLineEnd;
    // A never dimensioned array stores the bounds 1 and 0.
    appendBound(line_, a.dimensions() == 1 ? a.lbound() : 1);
    appendBound(line_, a.dimensions() == 1 ? a.ubound() : 0);
    ch.write(line_);
    for (size_t i = 0; i < a.size(); ++i) writeItem(a.at(i));
    return;
  }
  if (v.type() == VarType::Object) {
    const ObjectRef& o = v.objectRef();
    record::appendNumberLine(line_, static_cast<int64_t>(VarType::Object));
    line_ += kLineEnd;
    // The word Nothing takes the place of the class name and no record follows; readItem compares
    // it without regard to case.
    if (!o) {
      appendCoded(line_, "Nothing", false);
      ch.write(line_);
      return;
    }
    auto data = as<tmp_Data>(o);
    if (!data) raise(err::NoMember, "DATA");
    Ref<int_Data> companion = data->DATA();
    const std::string name = companion->ACTIVEX();  // may raise before anything is written
    Nest nest(*this, false);
    appendCoded(line_, name, false);
    ch.write(line_);
    companion->STORE(stream());
    return;
  }
  const VarType t = v.type();
  record::appendNumberLine(line_, static_cast<int64_t>(t));
  line_ += kLineEnd;
  if (t == VarType::String) {
    appendCoded(line_, v.stringRef(), true);
  } else {
    text_.clear();
    record::appendValueText(text_, v);
    appendCoded(line_, text_, t == VarType::Byte);
  }
  ch.write(line_);
}

// Turns the end of the file into an error, so the readers below need no test for a missing line.
std::string_view cls_File::nextLine() {
  std::string_view l;
  if (!channel().readLine(l)) raise(err::InputPastEnd);
  return l;
}

int32_t cls_File::readBound() {
  std::string_view l = nextLine();
  std::optional<int64_t> n =
      password().empty() ? record::parseNumberLine(l) : record::parseNumberLine(decoded(l, false));
  // The range test must come before the cast, which would otherwise cut a larger number down to a
  // wrong but plausible bound.
  if (!n || *n < INT32_MIN || *n > INT32_MAX) damaged("an array bound is no number");
  return static_cast<int32_t>(*n);
}

Variant cls_File::readItem() {
  std::string_view typeLine = nextLine();
  const std::optional<int64_t> code = record::parseNumberLine(typeLine);
  // The message quotes at most 40 characters, because a damaged file may hold one very long line.
  if (!code || !record::isStorableType(*code))
    damaged("the type line '" + std::string(typeLine.substr(0, 40)) + "' names no value type");
  if (*code >= kArrayFlag) {
    const auto element = static_cast<VarType>(*code - kArrayFlag);
    const int64_t lower = readBound();
    const int64_t upper = readBound();
    // Counted in 64 bits because the full 32-bit range would overflow. Bounds 1 to 0 give 0, a
    // valid empty array, while 5 to 3 give -1 and are refused below.
    const int64_t count = upper - lower + 1;
    // Never allocate what the rest of the file cannot fill.
    if (count < 0 || count > channel().remaining() / record::kMinItemBytes)
      damaged("array bounds " + std::to_string(lower) + " to " + std::to_string(upper) + " exceed the file");
    Nest nest(*this, true);
    Array a(element, static_cast<int32_t>(lower), static_cast<int32_t>(upper));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) a.setAt(i, readItem());
    return Variant(std::move(a));
  }
  const auto type = static_cast<VarType>(*code);
  std::string_view valueLine = nextLine();
  if (type == VarType::Object) {
    // Copied into a string within this statement, because trim returns a view of the temporary
    // that decoded made.
    const std::string name(trim(decoded(valueLine, false)));
    if (equalsNoCase(name, "Nothing")) return Variant::nothing();
    Nest nest(*this, true);
    // Only registered classes are created; a stored name is never run as anything else.
    ObjectRef o = mdl_ObjectServer::hCreateObject(name);
    // The factory may create an object that is no data object; it could not read a record, so that
    // ends here with the stored name in the error.
    auto data = as<tmp_Data>(o);
    if (!data) raise(err::CannotCreate, name);
    data->DATA()->READ(stream());
    return Variant(std::move(o));
  }
  // Without a password, these values need no decoding and are parsed straight from the line
  // without a copy. Texts and bytes go on to be demodulated.
  if (password().empty() && type != VarType::String && type != VarType::Byte)
    return record::parseValue(type, valueLine);
  if (type == VarType::String) return Variant(decoded(valueLine, true));
  const std::string plain = decoded(valueLine, type == VarType::Byte);
  return record::parseValue(type, plain);
}

}  // namespace zrv::stavik
