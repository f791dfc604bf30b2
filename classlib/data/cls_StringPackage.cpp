// The string package: tmp_FileIO over one package text in memory.
//
// It is the form in which every data object with AUTOPACK travels as one text (int_Data.PACKAGE
// stores into one opened on an empty buffer and reads from one opened on the text), and a public
// stream clients may use themselves. Items are those of the value packer (mdl_package); the
// package adds the stream view: a read position counted in pieces, text items and property lines.
//
// Opened on a text, the package keeps the text and views of its pieces (cut and trimmed as
// cls_StringParse.FIELD cuts them) rather than a list of copies, so opening costs one pass.
// The password is kept but applied to nothing: string packages are never enciphered.
#include "classlib/data/cls_StringPackage.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/mdl_package.h"

namespace zrv::stavik {

struct cls_StringPackage::State {
  bool hasInput = false;                // open for input: buffer and pieces are valid
  std::string buffer;                   // the text given to OPENBUFFER
  std::vector<std::string_view> input;  // its pieces (views into buffer)
  std::string output;
  int32_t position = 0;
  bool opened = false;
  std::string password;
  bool morphing = true;

  int32_t pieceCount() const { return static_cast<int32_t>(input.size()); }
  // Members that work on the input pieces: while open for output or closed there are none.
  void needInput() const {
    if (!hasInput) raise(err::ObjectNotSet);
  }
  void appendText(const std::string& text) {
    output.push_back('8');
    output.push_back(mdl_package::kSeparator);
    output += cls_StringCode::modulate(text);
    output.push_back(mdl_package::kSeparator);
    position = static_cast<int32_t>(std::min<size_t>(output.size(), INT32_MAX));
  }
  // Reading items into the elements, from the current position, until either runs out.
  void read(ParamArray targets) {
    needInput();
    for (Variant& target : targets) {
      if (position > pieceCount()) break;
      mdl_package::hUnpackVariant(std::span<const std::string_view>(input), position, target);
      if (position >= pieceCount()) break;
    }
  }
};

cls_StringPackage::cls_StringPackage() : s_(std::make_unique<State>()) {}

// Closing has nothing to release: the state goes with the object.
cls_StringPackage::~cls_StringPackage() = default;

bool cls_StringPackage::OPENBUFFER(std::string& rBuffer, int32_t /*pOpenMode*/, const std::string& pPassword,
                                   bool /*pRaiseError*/, bool /*pAllowInternet*/, const ObjectRef& /*pProcess*/) {
  CLOSEBUFFER();
  s_->output.clear();
  if (!rBuffer.empty()) {
    s_->buffer = rBuffer;
    s_->input = mdl_package::splitPieces(s_->buffer);
    s_->hasInput = true;
  }
  s_->position = 1;
  s_->opened = true;
  PASSWORD(pPassword, true);
  return true;
}

std::string cls_StringPackage::CLOSEBUFFER() {
  s_->hasInput = false;
  s_->input.clear();
  s_->buffer.clear();
  s_->position = 1;
  s_->opened = false;
  return s_->output;
}

void cls_StringPackage::PASSWORD(const std::string& pNewPassword, bool pMorphing) {
  s_->password = pNewPassword;
  s_->morphing = pMorphing;
}

bool cls_StringPackage::OPENED() const { return s_->opened; }

int32_t cls_StringPackage::SIZE() {
  if (!s_->opened) return 0;
  if (!s_->output.empty()) return static_cast<int32_t>(std::min<size_t>(s_->output.size(), INT32_MAX));
  s_->needInput();
  return s_->pieceCount();
}

bool cls_StringPackage::ENDOFFILE() {
  if (!s_->opened) return true;
  s_->needInput();
  return s_->position >= s_->pieceCount();
}

int32_t cls_StringPackage::POSITION() { return s_->opened ? s_->position : 0; }

void cls_StringPackage::letPOSITION(int32_t pValue) {
  if (!s_->opened) raise(err::Framework, "POSITION = ", "Can't set position while file is closed.");
  s_->position = s_->hasInput ? std::min(pValue, s_->pieceCount()) : pValue;
}

void cls_StringPackage::STOREDIRECT(std::string& rData) {
  if (!s_->opened) raise(err::Framework, "FILE_STORE_DIRECT", "Can't write to file while file is closed.");
  try {
    s_->appendText(rData);
  } catch (const std::exception&) {
    raise(err::Framework, "FILE_STORE_DIRECT", "Can't write to file. Access denied.");
  }
}

void cls_StringPackage::STORELINE(const std::string& rData) { s_->appendText(rData); }

void cls_StringPackage::READLINE(std::string& rData) { rData = READFNC().toString(); }

std::string cls_StringPackage::READDIRECT(int32_t /*pLen*/) {
  if (!s_->opened) raise(err::Framework, "FILE_READ_DIRECT", "Can't read from file while file is closed.");
  try {
    std::string text;
    Variant target = Variant::ref(text);
    s_->read(std::span<Variant>(&target, 1));
    return text;
  } catch (const Error&) {
    raise(err::Framework, "FILE_READ_DIRECT", "Can't write to file. Access denied or end of file reached.");
  }
}

std::string cls_StringPackage::READALL() {
  if (!s_->opened) raise(err::Framework, "FILE_READ_ALL", "Cant't read from file while file is closed.");
  if (!s_->hasInput)
    raise(err::Framework, "FILE_READ_DIRECT", "Can't write to file. Access denied or end of file reached.");
  return s_->buffer;
}

void cls_StringPackage::READ(ParamArray rData) { s_->read(rData); }

Variant cls_StringPackage::READFNC() {
  Variant value;
  s_->read(std::span<Variant>(&value, 1));
  return value;
}

void cls_StringPackage::STORE(ParamArray rData) {
  struct Track {
    State& s;
    ~Track() { s.position = static_cast<int32_t>(std::min<size_t>(s.output.size(), INT32_MAX)); }
  } track{*s_};  // the items written before a failing one stay, and the position follows them
  for (const Variant& v : rData) mdl_package::hPackVariant(s_->output, v);
}

void cls_StringPackage::STOREPROPERTY(const std::string& pName, const Variant& pValue, int32_t pIndent) {
  mdl_package::hWriteProperty(pName, pValue, pIndent, [this](const std::string& line) { STORELINE(line); });
}

void cls_StringPackage::READPROPERTY(std::string& rName, Variant& rValue, bool pRaiseError) {
  s_->needInput();
  mdl_package::hReadProperty([this] {
    std::string line;
    READLINE(line);
    return line;
  }, rName, rValue, pRaiseError, [this] {
    // Each line is one text item of two pieces.
    return std::max<int64_t>(0, (int64_t{s_->pieceCount()} - s_->position + 1) / 2);
  });
}

ZRV_CLASS(cls_StringPackage, kLibrary, ClassKind::Creatable, "") {
  c.implements("tmp_FileIO");
  c.method("OPENBUFFER", &cls_StringPackage::OPENBUFFER,
           {opt("rBuffer", ""), opt("pOpenMode", 1), opt("pPassword", ""), opt("pRaiseError", true),
            opt("pAllowInternet", true), opt("pProcess")});
  c.method("CLOSEBUFFER", &cls_StringPackage::CLOSEBUFFER);
  c.method("PASSWORD", &cls_StringPackage::PASSWORD, {opt("pNewPassword", ""), opt("pMorphing", true)});
  c.method("OPENED", &cls_StringPackage::OPENED);
  c.get("SIZE", &cls_StringPackage::SIZE);
  c.method("ENDOFFILE", &cls_StringPackage::ENDOFFILE);
  c.prop("POSITION", &cls_StringPackage::POSITION, &cls_StringPackage::letPOSITION);
  c.method("STOREDIRECT", &cls_StringPackage::STOREDIRECT, {"rData"});
  c.method("STORELINE", &cls_StringPackage::STORELINE, {"rData"});
  c.method("READLINE", &cls_StringPackage::READLINE, {"rData"});
  c.method("READDIRECT", &cls_StringPackage::READDIRECT, {"pLen"});
  c.method("READALL", &cls_StringPackage::READALL);
  c.method("READ", &cls_StringPackage::READ, {"rData"});
  c.method("READFNC", &cls_StringPackage::READFNC);
  c.method("STORE", &cls_StringPackage::STORE, {"rData"});
  c.method("STOREPROPERTY", &cls_StringPackage::STOREPROPERTY, {"pName", "pValue", opt("pIndent", 4)});
  c.method("READPROPERTY", &cls_StringPackage::READPROPERTY, {"rName", "rValue", opt("pRaiseError", true)});
}

}  // namespace zrv::stavik
