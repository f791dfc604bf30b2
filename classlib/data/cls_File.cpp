// The record file; see cls_File.h and docs/FORMATS.md ("Record file").
#include "classlib/data/cls_File.h"
#include "classlib/data/FileMembers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>

#include "classlib/Library.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/RecordFormat.h"
#include "classlib/data/int_Data.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_File, kLibrary, ClassKind::Creatable, "") { describeFileMembers(c); }

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr const char* kClosedWrite = "Can't write to file while file is closed.";
constexpr const char* kClosedRead = "Can't read from file while file is closed.";
constexpr const char* kWriteFailed = "Can't write to file. Access denied.";
constexpr const char* kReadFailed = "Can't write to file. Access denied or end of file reached.";

// Function-local so the hook is usable whatever the order in which the library's files start up
// (the transfer layer sets it from its own start-up code).
std::mutex& fetchMutex() {
  static std::mutex m;
  return m;
}
InternetFetch& fetchHook() {
  static InternetFetch f;
  return f;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// The platform's file error for a failed open.
[[noreturn]] void raiseOpenError(int e, bool creating, const std::string& name) {
  switch (e) {
    case ENOENT: raise(creating ? err::PathNotFound : err::FileNotFound, name);
    case ENOTDIR: raise(err::PathNotFound, name);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: raise(err::PermissionDenied, name);
    case ENAMETOOLONG: raise(err::BadFileName, name);
    case ENOSPC:
    case EDQUOT: raise(err::DiskFull, name);
    default: raise(err::PathFileAccess, name);
  }
}

// The leading number of a text, as the platform's Val reads it (blanks skipped, "." as point).
double leadingNumber(std::string_view s) {
  std::string digits;
  bool point = false, any = false;
  for (char c : s) {
    if (c == ' ' || c == '\t') continue;
    if ((c == '-' || c == '+') && digits.empty()) {
      digits += c;
    } else if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else {
      break;
    }
  }
  if (!any) return 0;
  return record::parseDouble(digits).value_or(0);
}

}  // namespace

void setInternetFetch(InternetFetch pFetch) {
  std::lock_guard<std::mutex> lock(fetchMutex());
  fetchHook() = std::move(pFetch);
}

struct cls_File::State {
  explicit State(cls_File& o) : owner(o) {}

  cls_File& owner;
  record::Channel ch;
  std::string password;
  bool morphing = true;
  std::string tempHost;  // a downloaded file that CLOSEURL deletes
  int depth = 0;         // arrays and objects being written or read
  std::string line;      // the item being built
  std::string text;      // a value's text before coding

  // Arrays and objects nest at most kMaxDepth deep on both sides.
  struct Nest {
    Nest(State& s, bool reading) : st(s) {
      if (++st.depth > record::kMaxDepth) {
        --st.depth;
        if (reading) record::raiseDamaged("arrays and objects are nested too deeply");
        raise(err::Framework, "FILE_STORE", "The value is nested too deeply to be stored.");
      }
    }
    ~Nest() { --st.depth; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    State& st;
  };

  // The file as the stream that nested objects store into and read from.
  Ref<tmp_FileIO> self() {
    if (auto o = owner.weak_from_this().lock()) return std::dynamic_pointer_cast<tmp_FileIO>(o);
    return Ref<tmp_FileIO>(Ref<tmp_FileIO>(), &owner);  // not owned by a reference: borrow
  }

  // A value line: MODULATE'd (texts and bytes) or as it is without a password, CRYPT'ed with one.
  void appendCoded(std::string& out, std::string_view value, bool modulate) {
    if (!password.empty()) {
      out += cls_StringCode::crypt(value, password, false);
    } else if (modulate) {
      bool controls = false;
      for (char c : value) controls |= static_cast<unsigned char>(c) < 32;
      if (controls)
        out += cls_StringCode::modulate(value);
      else
        out += value;
    } else {
      out += value;
    }
    out += kCrLf;
  }

  std::string decoded(std::string_view valueLine, bool modulated) const {
    if (!password.empty()) return cls_StringCode::decrypt(valueLine, password, false);
    if (modulated) return cls_StringCode::demodulate(valueLine);
    return std::string(valueLine);
  }

  void appendBound(std::string& out, int32_t bound) {
    if (password.empty()) {
      record::appendNumberLine(out, bound);
      out += kCrLf;
    } else {
      appendCoded(out, std::to_string(bound), false);
    }
  }

  void writeItem(const Variant& value) {
    const Variant& v = value.deref();
    line.clear();
    if (v.isArray()) {
      const Array& a = v.array();
      if (a.dimensions() > 1)
        raise(err::Framework, "FILE_STORE", "Only arrays of one dimension can be stored.");
      Nest nest(*this, false);
      record::appendNumberLine(line, kArrayFlag + static_cast<int64_t>(a.elementType()));
      line += kCrLf;
      // A never dimensioned array stores the bounds 1 and 0.
      appendBound(line, a.dimensions() == 1 ? a.lbound() : 1);
      appendBound(line, a.dimensions() == 1 ? a.ubound() : 0);
      ch.write(line);
      for (size_t i = 0; i < a.size(); ++i) writeItem(a.at(i));
      return;
    }
    if (v.type() == VarType::Object) {
      const ObjectRef& o = v.objectRef();
      record::appendNumberLine(line, static_cast<int64_t>(VarType::Object));
      line += kCrLf;
      if (!o) {
        appendCoded(line, "Nothing", false);
        ch.write(line);
        return;
      }
      auto data = as<tmp_Data>(o);
      if (!data) raise(err::NoMember, "DATA");
      Ref<int_Data> companion = data->DATA();
      const std::string name = companion->ACTIVEX();  // may raise before anything is written
      Nest nest(*this, false);
      appendCoded(line, name, false);
      ch.write(line);
      companion->STORE(self());
      return;
    }
    const VarType t = v.type();
    record::appendNumberLine(line, static_cast<int64_t>(t));
    line += kCrLf;
    if (t == VarType::String) {
      appendCoded(line, v.stringRef(), true);
    } else {
      text.clear();
      record::appendValueText(text, v);
      appendCoded(line, text, t == VarType::Byte);
    }
    ch.write(line);
  }

  std::string_view nextLine() {
    std::string_view l;
    if (!ch.readLine(l)) raise(err::InputPastEnd);
    return l;
  }

  int32_t readBound() {
    std::string_view l = nextLine();
    std::optional<int64_t> n =
        password.empty() ? record::parseNumberLine(l) : record::parseNumberLine(decoded(l, false));
    if (!n || *n < INT32_MIN || *n > INT32_MAX) record::raiseDamaged("an array bound is no number");
    return static_cast<int32_t>(*n);
  }

  Variant readItem() {
    std::string_view typeLine = nextLine();
    const std::optional<int64_t> code = record::parseNumberLine(typeLine);
    if (!code || !record::isStorableType(*code))
      record::raiseDamaged("the type line '" + std::string(typeLine.substr(0, 40)) + "' names no value type");
    if (*code >= kArrayFlag) {
      const auto element = static_cast<VarType>(*code - kArrayFlag);
      const int64_t lower = readBound();
      const int64_t upper = readBound();
      const int64_t count = upper - lower + 1;
      // Never allocate what the rest of the file cannot fill.
      if (count < 0 || count > ch.remaining() / record::kMinItemBytes)
        record::raiseDamaged("array bounds " + std::to_string(lower) + " to " + std::to_string(upper) +
                             " exceed the file");
      Nest nest(*this, true);
      Array a(element, static_cast<int32_t>(lower), static_cast<int32_t>(upper));
      for (size_t i = 0; i < static_cast<size_t>(count); ++i) a.setAt(i, readItem());
      return Variant(std::move(a));
    }
    const auto type = static_cast<VarType>(*code);
    std::string_view valueLine = nextLine();
    if (type == VarType::Object) {
      const std::string name(trim(decoded(valueLine, false)));
      if (equalsNoCase(name, "Nothing")) return Variant::nothing();
      Nest nest(*this, true);
      // Only registered classes are created; a stored name is never run as anything else.
      ObjectRef o = mdl_ObjectServer::hCreateObject(name);
      auto data = as<tmp_Data>(o);
      if (!data) raise(err::CannotCreate, name);
      data->DATA()->READ(self());
      return Variant(std::move(o));
    }
    if (password.empty() && type != VarType::String && type != VarType::Byte)
      return record::parseValue(type, valueLine);
    if (type == VarType::String) return Variant(decoded(valueLine, true));
    const std::string plain = decoded(valueLine, type == VarType::Byte);
    return record::parseValue(type, plain);
  }

  // Property lines: "name=value;" written like STORELINE, coded as value lines when a password is
  // set.
  void writePropertyLine(std::string_view l) {
    if (!ch.isOpen()) raise(err::Framework, "FILE_STORE_LINE", kClosedWrite);
    line.clear();
    appendCoded(line, l, false);
    ch.write(line);
  }

  static std::string objectPropertyText(const ObjectRef& o) {
    auto data = as<tmp_Data>(o);
    if (!data) return std::string();
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        Ref<int_Data> d = data->DATA();
        return d->ACTIVEX() + ": \"" + cls_StringCode::modulate(d->PACKAGE()) + "\";";
      } catch (const Error&) {
      }
    }
    return std::string();
  }

  void storeProperty(const std::string& name, const Variant& value, int32_t indent) {
    const Variant& v = value.deref();
    if (v.isArray()) {
      const Array& a = v.array();
      if (a.dimensions() > 1)
        raise(err::Framework, "FILE_STORE", "Only arrays of one dimension can be stored.");
      Nest nest(*this, false);
      const int32_t lower = a.dimensions() == 1 ? a.lbound() : 1;
      const int32_t upper = a.dimensions() == 1 ? a.ubound() : 0;
      const std::string blanks(static_cast<size_t>(std::max(indent, 0)), ' ');
      writePropertyLine(blanks + name + ".LBound = " + std::to_string(lower) + ";");
      writePropertyLine(blanks + name + ".UBound = " + std::to_string(upper) + ";");
      for (size_t i = 0; i < a.size(); ++i)
        storeProperty(name + ".Item[" + std::to_string(static_cast<int64_t>(lower) + static_cast<int64_t>(i)) + "]",
                      a.at(i), 4);
      return;
    }
    std::string l = name + "=";
    switch (v.type()) {
      case VarType::Integer:
      case VarType::Long:
      case VarType::Byte:
      case VarType::Single:
      case VarType::Double:
      case VarType::Decimal: record::appendValueText(l, v), l += ';'; break;
      case VarType::Currency: l += record::currencyText(v.toCurrency()) + "$;"; break;
      case VarType::Date: {
        const datetime::Parts p = datetime::toParts(v.toDate());
        l += std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day) + " " +
             std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second) + ";";
        break;
      }
      case VarType::Boolean: l += v.toBool() ? "True;" : "False;"; break;
      case VarType::String: l += "\"" + cls_StringCode::modulate(v.stringRef()) + "\";"; break;
      case VarType::Object:
        l += v.objectRef() ? objectPropertyText(v.objectRef()) : std::string("Nothing;");
        break;
      default: break;  // Empty, Null, error values: the line ends with "="
    }
    writePropertyLine(l);
  }

  // False when the line is no property (and pRaiseError is off).
  bool readProperty(std::string& rName, Variant& rValue, bool pRaiseError) {
    if (!ch.isOpen()) raise(err::Framework, "FILE_READ_LINE", kClosedRead);
    std::string_view raw;
    if (!ch.readLine(raw)) raise(err::Framework, "FILE_READ_LINE", kReadFailed);
    const std::string lineText = password.empty() ? std::string(raw) : decoded(raw, false);
    std::string_view l = trim(lineText);
    const size_t eq = l.find('=');
    if (l.empty() || l.back() != ';' || eq == std::string_view::npos || eq >= l.size() - 1) {
      if (pRaiseError) raise(err::Framework, "READPROPERTY", "No property in this line");
      return false;
    }
    const std::string name(trim(l.substr(0, eq)));
    const std::string_view value = trim(l.substr(eq + 1, l.size() - eq - 2));
    const std::string up = upper(value);
    if (up == "TRUE" || up == "FALSE") {
      rName = name;
      rValue.let(Variant(up == "TRUE"));
      return true;
    }
    if (name.size() >= 7 && upper(std::string_view(name).substr(name.size() - 7)) == ".LBOUND") {
      const double lowerValue = numtext::roundHalfEven(leadingNumber(value));
      std::string upperName;
      Variant upperValue;
      readProperty(upperName, upperValue, pRaiseError);
      const int64_t lower = static_cast<int64_t>(std::clamp(lowerValue, -2147483648.0, 2147483647.0));
      const int64_t upperBound = upperValue.toLong();
      const int64_t count = upperBound - lower + 1;
      if (count < 0 || count > ch.remaining() / record::kMinItemBytes)
        record::raiseDamaged("property array bounds " + std::to_string(lower) + " to " +
                             std::to_string(upperBound) + " exceed the file");
      Nest nest(*this, true);
      Array a(VarType::Variant, static_cast<int32_t>(lower), static_cast<int32_t>(upperBound));
      for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        std::string elementName;
        Variant element;
        readProperty(elementName, element, pRaiseError);
        a.setAt(i, element);
      }
      rName = name.substr(0, name.rfind('.'));
      rValue.let(Variant(std::move(a)));
      return true;
    }
    rName = name;
    if (up == "NOTHING") {
      rValue.let(Variant::nothing());
      return true;
    }
    if (value.find('"') == std::string_view::npos) {
      if (value.find('$') != std::string_view::npos) {
        rValue.let(record::parseValue(VarType::Currency, value.substr(0, value.size() - 1)));
      } else if (std::count(value.begin(), value.end(), '-') == 2) {
        rValue.let(record::parseValue(VarType::Date, value));
      } else if (value.find('.') != std::string_view::npos) {
        rValue.let(record::parseValue(VarType::Double, value));
      } else {
        rValue.let(record::parseValue(VarType::Long, value));
      }
      return true;
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      rValue.let(Variant(cls_StringCode::demodulate(value.substr(1, value.size() - 2))));
      return true;
    }
    // "library.class: "package"": a registered class filled from its package.
    const size_t colon = value.find(':');
    const std::string className(trim(value.substr(0, colon)));
    std::string_view package = colon == std::string_view::npos ? std::string_view() : trim(value.substr(colon + 1));
    package = package.size() >= 2 ? package.substr(1, package.size() - 2) : std::string_view();
    ObjectRef o = mdl_ObjectServer::hCreateObject(className);
    if (auto data = as<tmp_Data>(o)) {
      std::string unpacked = cls_StringCode::demodulate(package);
      for (int attempt = 0; attempt < 2; ++attempt) {
        try {
          std::string copy = unpacked;
          data->DATA()->letPACKAGE(copy);
          break;
        } catch (const Error&) {
        }
      }
    }
    rValue.let(Variant(std::move(o)));
    return true;
  }

  void deleteTemp() noexcept {
    if (!tempHost.empty()) ::unlink(tempHost.c_str());
    tempHost.clear();
  }
};

cls_File::cls_File() : s_(std::make_unique<State>(*this)) {}

cls_File::~cls_File() {
  s_->ch.closeQuietly();
  s_->deleteTemp();
}

bool cls_File::OPENURL(const std::string& pFilename, int32_t pOpenMode, const std::string& pPassword,
                       bool pRaiseError, bool pAllowInternet, const ObjectRef& /*pProcess*/) {
  if (pFilename.empty()) raise(err::Framework, "OPENURL", "No filename specified");
  try {
    CLOSEURL();
    PASSWORD(pPassword, true);
    if (pOpenMode < ID_FileOpen_Input || pOpenMode > ID_FileOpen_Binary) raise(err::InvalidCall);
    std::string host;
    bool downloaded = false;
    if (pAllowInternet && (pOpenMode == ID_FileOpen_Input || pOpenMode == ID_FileOpen_Binary) &&
        (startsWithNoCase(pFilename, "HTTP://") || startsWithNoCase(pFilename, "FTP://"))) {
      InternetFetch fetch;
      {
        std::lock_guard<std::mutex> lock(fetchMutex());
        fetch = fetchHook();
      }
      temp::Name got;
      try {
        if (fetch) got = fetch(pFilename);
      } catch (const Error&) {
        got = temp::Name();
      }
      if (got.host.empty()) raise(err::Framework, "FILE_OPEN_xxx", "Can't get internet file");
      host = got.host;
      s_->tempHost = got.host;
      downloaded = true;
    } else {
      host = path::toHost(pFilename);
    }

    int flags = O_CLOEXEC | O_NONBLOCK;  // never block on a FIFO planted under the name
    switch (pOpenMode) {
      case ID_FileOpen_Input: flags |= O_RDONLY; break;
      case ID_FileOpen_Output: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
      default: flags |= O_RDWR | O_CREAT; break;  // append, random (as binary) and binary
    }
    const bool creating = (flags & O_CREAT) != 0;
    int fd = host.empty() ? -1 : ::open(host.c_str(), flags, 0666);
    const int e = host.empty() ? ENOENT : errno;
    if (fd < 0) {
      if (pOpenMode == ID_FileOpen_Input && !downloaded && (e == ENOENT || e == ENOTDIR))
        return true;  // a missing input file leaves the object closed; reads deliver nothing
      s_->deleteTemp();
      raiseOpenError(e, creating, pFilename);
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      s_->deleteTemp();
      raise(err::PathFileAccess, pFilename);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    s_->ch.openFd(fd, pOpenMode != ID_FileOpen_Input);
    if (pOpenMode == ID_FileOpen_Append) s_->ch.seek(s_->ch.size());
    return true;
  } catch (const Error&) {
    if (!pRaiseError) return false;
    throw;
  }
}

void cls_File::CLOSEURL() {
  // Output that cannot be written out is reported (a silently short file would let SAVE answer
  // True); everything else about closing is ignored.
  try {
    s_->ch.close();
  } catch (const Error& e) {
    s_->deleteTemp();
    raise(err::Framework, "FILE_STORE", std::string(kWriteFailed) + " " + e.description());
  }
  s_->deleteTemp();
}

void cls_File::PASSWORD(const std::string& pNewPassword, bool pMorphing) {
  s_->password = pNewPassword;
  s_->morphing = pMorphing;  // kept; the password codes every line unchanged either way
}

int32_t cls_File::POSITION() { return s_->ch.isOpen() ? clamp32(s_->ch.pos() + 1) : 0; }

void cls_File::letPOSITION(int32_t pValue) {
  if (!s_->ch.isOpen()) raise(err::Framework, "POSITION = ", "Can't set position while file is closed.");
  if (pValue < 1) raise(err::InvalidCall);
  s_->ch.seek(static_cast<int64_t>(pValue) - 1);
}

int32_t cls_File::SIZE() { return s_->ch.isOpen() ? clamp32(s_->ch.size()) : 0; }

bool cls_File::ENDOFFILE() { return !s_->ch.isOpen() || s_->ch.atEnd(); }

void cls_File::STOREDIRECT(std::string& rData) {
  if (!s_->ch.isOpen()) raise(err::Framework, "FILE_STORE_DIRECT", kClosedWrite);
  try {
    s_->ch.write(rData);
  } catch (const Error&) {
    raise(err::Framework, "FILE_STORE_DIRECT", kWriteFailed);
  }
}

void cls_File::STORELINE(const std::string& rData) {
  if (!s_->ch.isOpen()) raise(err::Framework, "FILE_STORE_LINE", kClosedWrite);
  try {
    s_->ch.write(rData);
    s_->ch.write(kCrLf);
  } catch (const Error&) {
    raise(err::Framework, "FILE_STORE_LINE", kWriteFailed);
  }
}

std::string cls_File::READDIRECT(int32_t pLen) {
  if (!s_->ch.isOpen()) raise(err::Framework, "FILE_READ_DIRECT", kClosedRead);
  if (pLen < 0 || pLen > s_->ch.remaining()) raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  try {
    return s_->ch.read(static_cast<size_t>(pLen));
  } catch (const Error&) {
    raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  }
}

void cls_File::READLINE(std::string& rData) {
  if (!s_->ch.isOpen()) raise(err::Framework, "FILE_READ_LINE", kClosedRead);
  std::string_view l;
  bool got = false;
  try {
    got = s_->ch.readLine(l);
  } catch (const Error&) {
    got = false;
  }
  if (!got) raise(err::Framework, "FILE_READ_LINE", kReadFailed);
  rData.assign(l);
}

std::string cls_File::READALL() {
  if (!s_->ch.isOpen()) raise(err::Framework, "FILE_READ_ALL", "Cant't read from file while file is closed.");
  const int64_t keep = s_->ch.pos();
  try {
    s_->ch.seek(0);
    std::string all = s_->ch.read(static_cast<size_t>(s_->ch.size()));
    s_->ch.seek(keep);
    return all;
  } catch (const Error&) {
    s_->ch.seek(keep);
    raise(err::Framework, "FILE_READ_DIRECT", kReadFailed);
  }
}

void cls_File::STORE(ParamArray rData) {
  if (!s_->ch.isOpen()) raise(err::Framework, "FILE_STORE", kClosedWrite);
  for (Variant& v : rData) s_->writeItem(v);
}

void cls_File::READ(ParamArray rData) {
  if (!s_->ch.isOpen()) return;  // a file that never opened reads nothing
  for (Variant& v : rData) v.let(s_->readItem());
}

Variant cls_File::READFNC() {
  if (!s_->ch.isOpen()) return Variant();
  return s_->readItem();
}

void cls_File::STOREPROPERTY(const std::string& pName, const Variant& pValue, int32_t pIndent) {
  s_->storeProperty(pName, pValue, pIndent);
}

void cls_File::READPROPERTY(std::string& rName, Variant& rValue, bool pRaiseError) {
  s_->readProperty(rName, rValue, pRaiseError);
}

void RecordFileAccess::openMemory(cls_File& file, std::string bytes, const std::string& password) {
  file.CLOSEURL();
  file.PASSWORD(password, true);
  file.s_->ch.openMemory(std::move(bytes), true);
}

std::string RecordFileAccess::memoryContent(cls_File& file) { return file.s_->ch.memory(); }

}  // namespace zrv::stavik
