// The universal text file's item codec; see cls_FileTUF.h and docs/FORMATS.md ("Universal text
// file").
#include "classlib/data/cls_FileTUF.h"
#include "classlib/data/FileMembers.h"

#include <charconv>
#include <climits>
#include <optional>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/RecordFormat.h"
#include "classlib/data/int_Data.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_FileTUF, kLibrary, ClassKind::Creatable, "") { describeFileMembers(c); }

namespace {

// The fewest characters an element and the blank (or closing brace) after it take: "0:0:" + 1.
constexpr size_t kMinElementChars = 5;

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<int64_t> wholeNumber(std::string_view s) {
  s = trimBlanks(s);
  if (s.empty() || s.size() > 12) return std::nullopt;
  int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

// A read position in one line; its errors are the file's damage errors.
struct cls_FileTUF::Cursor {
  const cls_FileTUF& file;
  std::string_view line;
  size_t at = 0;
  size_t left() const { return line.size() - at; }
  void expect(char c, const char* what) {
    if (at >= line.size() || line[at] != c) file.damaged(std::string("expected ") + what);
    ++at;
  }
  // Unsigned decimal digits up to the given stop character (consumed).
  uint64_t number(char stop) {
    uint64_t v = 0;
    size_t digits = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
      if (++digits > 10) file.damaged("a number is too long");
      v = v * 10 + static_cast<uint64_t>(line[at] - '0');
      ++at;
    }
    if (digits == 0) file.damaged("a number is missing");
    if (stop != 0) expect(stop, "a separator after a number");
    return v;
  }
};

cls_FileTUF::cls_FileTUF() : FileBase("universal text file", 0) {}

// ---- writing ----

// length ":" value, the value coded: CRYPT with a password, else MODULATE for texts.
void cls_FileTUF::appendValue(std::string& out, std::string_view text, bool modulate) const {
  std::string coded;
  if (!password().empty())
    coded = cls_StringCode::crypt(text, password(), false);
  else if (modulate)
    coded = cls_StringCode::modulate(text);
  else
    coded.assign(text);
  out += std::to_string(coded.size());
  out += ':';
  out += coded;
}

void cls_FileTUF::appendElement(std::string& out, const Variant& value, std::vector<Ref<int_Data>>& objects) {
  const Variant& v = value.deref();
  if (v.isArray()) {
    const Array& a = v.array();
    if (a.dimensions() > 1) raise(err::Framework, "FILE_STORE", "Only arrays of one dimension can be stored.");
    Nest nest(*this, false);
    const int32_t lower = a.dimensions() == 1 ? a.lbound() : 1;  // never dimensioned: 1 to 0
    const int32_t upper = a.dimensions() == 1 ? a.ubound() : 0;
    out += std::to_string(kArrayFlag + static_cast<int>(a.elementType()));
    out += ':';
    appendValue(out, std::to_string(lower) + " " + std::to_string(upper), false);
    out += '{';
    for (size_t i = 0; i < a.size(); ++i) {
      if (i > 0) out += ' ';
      appendElement(out, a.at(i), objects);
    }
    out += '}';
    return;
  }
  const VarType t = v.type();
  out += std::to_string(static_cast<int>(t));
  out += ':';
  if (t == VarType::Object) {
    const ObjectRef& o = v.objectRef();
    if (!o) {
      appendValue(out, "Nothing", false);
      return;
    }
    auto data = as<tmp_Data>(o);
    if (!data) raise(err::NoMember, "DATA");
    Ref<int_Data> companion = data->DATA();
    appendValue(out, companion->ACTIVEX(), false);  // may raise: then nothing is written
    objects.push_back(std::move(companion));
    return;
  }
  if (t == VarType::String) {
    appendValue(out, v.stringRef(), true);
    return;
  }
  std::string text;
  record::appendValueText(text, v);
  appendValue(out, text, false);
}

void cls_FileTUF::storeItems(ParamArray values) {
  // The whole line is built first, so a value that cannot be stored leaves the file untouched.
  std::string line = std::to_string(values.size());
  std::vector<Ref<int_Data>> objects;
  for (const Variant& v : values) {
    line += ' ';
    appendElement(line, v, objects);
  }
  line += "\r\n";
  channel().write(line);
  for (const Ref<int_Data>& companion : objects) {
    Nest nest(*this, false);
    companion->STORE(stream());
  }
}

// ---- reading ----

std::string cls_FileTUF::decoded(std::string_view value, bool modulated) const {
  if (!password().empty()) return cls_StringCode::decrypt(value, password(), false);
  if (modulated) return cls_StringCode::demodulate(value);
  return std::string(value);
}

Variant cls_FileTUF::parseElement(Cursor& c, std::vector<ObjectRef>& objects) {
  const uint64_t code = c.number(':');
  if (!record::isStorableType(static_cast<int64_t>(code)))
    damaged("the type code " + std::to_string(code) + " names no value type");
  const uint64_t length = c.number(':');
  if (length > c.left()) damaged("a value is longer than its line");
  const std::string_view raw = c.line.substr(c.at, length);
  c.at += length;
  if (code >= kArrayFlag) {
    const std::string bounds = decoded(raw, false);
    const std::string_view b = trimBlanks(bounds);
    const size_t blank = b.find(' ');
    const auto lower = blank == std::string_view::npos ? std::nullopt : wholeNumber(b.substr(0, blank));
    const auto upper = blank == std::string_view::npos ? std::nullopt : wholeNumber(b.substr(blank + 1));
    if (!lower || !upper || *lower < INT32_MIN || *lower > INT32_MAX || *upper < INT32_MIN || *upper > INT32_MAX)
      damaged("array bounds are no numbers");
    const int64_t count = *upper - *lower + 1;
    // Never allocate what the rest of the line cannot fill.
    if (count < 0 || static_cast<uint64_t>(count) > c.left() / kMinElementChars)
      damaged("array bounds " + std::to_string(*lower) + " to " + std::to_string(*upper) + " exceed the line");
    c.expect('{', "'{' after array bounds");
    Nest nest(*this, true);
    Array a(static_cast<VarType>(code - kArrayFlag), static_cast<int32_t>(*lower), static_cast<int32_t>(*upper));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      if (i > 0) c.expect(' ', "a blank between array elements");
      a.setAt(i, parseElement(c, objects));
    }
    c.expect('}', "'}' after array elements");
    return Variant(std::move(a));
  }
  const auto type = static_cast<VarType>(code);
  if (type == VarType::Object) {
    const std::string name(trimBlanks(decoded(raw, false)));
    if (equalsNoCase(name, "Nothing")) return Variant::nothing();
    // Only registered classes are created; a stored name is never run as anything else.
    ObjectRef o = mdl_ObjectServer::hCreateObject(name);
    if (!as<tmp_Data>(o)) raise(err::CannotCreate, name);
    objects.push_back(o);
    return Variant(std::move(o));
  }
  if (type == VarType::String) return Variant(decoded(raw, true));
  if (password().empty()) return record::parseValue(type, raw);
  return record::parseValue(type, decoded(raw, false));
}

// Reads the next record into pending_; raises 62 at the end of the file.
void cls_FileTUF::readRecord() {
  dropItems();
  std::string_view view;
  if (!channel().readLine(view)) raise(err::InputPastEnd);
  const std::string line(view);  // the channel's view does not survive nested reads
  Cursor c{*this, line};
  const uint64_t count = c.number(0);
  if (count > c.left() / kMinElementChars) damaged("the element count exceeds the line");
  std::vector<Variant> elements;
  elements.reserve(static_cast<size_t>(count));
  std::vector<ObjectRef> objects;
  for (uint64_t i = 0; i < count; ++i) {
    c.expect(' ', "a blank before an element");
    elements.push_back(parseElement(c, objects));
  }
  if (c.at != line.size()) damaged("text after the last element");
  // The objects' own records follow the line, in the order the objects appear in it.
  for (const ObjectRef& o : objects) {
    Nest nest(*this, true);
    as<tmp_Data>(o)->DATA()->READ(stream());
    dropItems();  // what the object left of its last record is its own
  }
  pending_ = std::move(elements);
  next_ = 0;
}

Variant cls_FileTUF::readItem() {
  while (!holdsItems()) readRecord();  // records without elements are passed over
  return std::move(pending_[next_++]);
}

void cls_FileTUF::readItems(ParamArray targets) {
  if (!holdsItems()) readRecord();
  // Move the elements out first: a target's conversion error must not leave a half-read record.
  std::vector<Variant> elements(std::make_move_iterator(pending_.begin() + static_cast<ptrdiff_t>(next_)),
                                std::make_move_iterator(pending_.end()));
  dropItems();
  for (size_t i = 0; i < targets.size() && i < elements.size(); ++i) targets[i].let(std::move(elements[i]));
}

}  // namespace zrv::stavik
