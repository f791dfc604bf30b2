/*
 * Keeps a list of texts in a vector and carries it through records, packages and copies. add is
 * the gate for new texts: it trims them and drops empty or repeated ones, and IMPORT cuts a longer
 * text into pieces and sends each through it. Reading, unpacking and copying fill the vector
 * directly, without that check, so what they bring in is taken as it stands. Positions count from
 * 1 outside and from 0 in the vector.
 */
#include "classlib/installer/cls_AIPDependencies.h"

#include <algorithm>
#include <utility>

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "classlib/strings/cls_StringParse.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPDependencies, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPDependencies;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("ITEM", &C::ITEM, {"pIndex"});
  c.method("EXISTS", &C::EXISTS, {"pText"});
  c.method("count", &C::count);
  c.method("REMOVE", &C::REMOVE, {"pIndex"});
  c.method("add", &C::add, {"pText"});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("IMPORT", &C::IMPORT, {"pData"});
  c.method("INFO", &C::INFO);
  c.method("CLEAR", &C::CLEAR);
  c.method("LIST", &C::LIST);
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
}

namespace {

// Only blanks are trimmed, not tabs or line ends. Once a first other character is found, a last
// one must exist too, so its position needs no test.
std::string trimmedDependency(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string withoutChars(std::string text, std::string_view chars) {
  // remove_if only moves the kept characters forward and returns their new end; erase then cuts
  // off the rest.
  text.erase(std::remove_if(text.begin(), text.end(), [&](char ch) { return chars.find(ch) != std::string_view::npos; }),
             text.end());
  return text;
}

std::string joinedDependencies(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

}  // namespace

std::string cls_AIPDependencies::ITEM(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > count()) return std::string();
  return texts_[static_cast<size_t>(pIndex - 1)];
}

bool cls_AIPDependencies::EXISTS(const std::string& pText) const {
  return std::any_of(texts_.begin(), texts_.end(), [&](const std::string& t) { return equalsNoCase(t, pText); });
}

bool cls_AIPDependencies::REMOVE(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) return false;
  // Removing position 1 from A, B, C leaves C, B. A loop that removes while going forward must
  // therefore look at the same position again. For the last position the text is moved onto
  // itself, which does no harm because pop_back drops it.
  texts_[static_cast<size_t>(pIndex - 1)] = std::move(texts_.back());
  texts_.pop_back();
  return true;
}

void cls_AIPDependencies::add(const std::string& pText) {
  std::string text = trimmedDependency(pText);
  // The trimmed text is the one compared, since EXISTS does not trim: " abc" is refused when "ABC"
  // is listed.
  if (text.empty() || EXISTS(text)) return;
  texts_.push_back(std::move(text));
}

void cls_AIPDependencies::IMPORT(const std::string& pData) {
  std::string data = pData;
  std::string cut = ",";
  // Carriage returns are looked for first, so a "/" or "," inside a line does not cut it.
  if (data.find('\r') != std::string::npos) {
    data = withoutChars(std::move(data), "\n");
    cut = "\r";
  } else if (data.find('/') != std::string::npos) {
    cut = "/";
  }
  const Ref<cls_Collection> pieces = make<cls_StringParse>()->FIELD(data, cut);
  // add drops the blanks and the repeats: "a, b,,A" leaves a and b.
  for (int32_t i = 1; i <= pieces->count(); ++i) add(withoutChars(pieces->ITEM(i), "\r\n"));
}

std::string cls_AIPDependencies::INFO() const { return joinedDependencies(texts_, ", "); }
std::string cls_AIPDependencies::LIST() const { return joinedDependencies(texts_, "\r\n"); }

void cls_AIPDependencies::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The count goes ahead of the texts because dataRead has no other sign of where they end.
  Variant head[] = {Variant(kVersion), DATA()->ID(), Variant(count())};
  pFile->STORE(head);
  for (const std::string& text : texts_) {
    Variant item(text);
    pFile->STORE(ParamArray(&item, 1));
  }
}

void cls_AIPDependencies::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!data_record::readVersion(*pFile, kVersion)) return;
  DATA()->letID(pFile->READFNC());
  const int32_t n = pFile->READFNC().toLong();
  if (n < 0) raise(err::Subscript);
  // The count is not trusted to reserve anything: each text must be there to be read.
  std::vector<std::string> texts;
  for (int32_t i = 0; i < n; ++i) texts.push_back(pFile->READFNC().toString());
  // The list is replaced only when every text has been read; an error on the way keeps the old
  // texts, though the ID is already the new one.
  texts_ = std::move(texts);
}

void cls_AIPDependencies::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_AIPDependencies*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  if (other == this) return;
  DATA()->letID(other->DATA()->ID());
  texts_ = other->texts_;
}

void cls_AIPDependencies::dataPack(std::string& pcPackage) {
  // Element 0 is a filler, so an empty list still makes an array, with bounds 0 to 0. Two texts
  // take elements 1 and 2.
  Array list(VarType::String, 0, count());
  list.set(0, Variant(std::string()));
  for (int32_t i = 1; i <= count(); ++i) list.set(i, Variant(texts_[static_cast<size_t>(i - 1)]));
  const Variant values[] = {DATA()->ID(), Variant(std::move(list))};
  pcPackage = mdl_package::pack(values);
}

void cls_AIPDependencies::dataUnpack(std::string& prPackage) {
  std::string key;
  // Starts as missing, so that a package without a list can be told from one with an empty list.
  Variant list = Variant::missing();
  Variant targets[] = {Variant::ref(key), Variant::ref(list)};
  mdl_package::unpack(prPackage, targets);
  if (list.isArray() && list.array().dimensions() == 1) {
    const Array& a = list.array();
    std::vector<std::string> texts;
    // Skips the filler at element 0; an array whose lower bound is above 1 is read from that
    // bound.
    for (int32_t i = std::max(a.lbound(), 1); i <= a.ubound(); ++i) texts.push_back(a.get(i).toString());
    texts_ = std::move(texts);
  } else if (!list.isMissing()) {
    // A value that is present but is no one-dimensional array empties the list, while a missing
    // one keeps it.
    texts_.clear();
  }
  DATA()->letID(Variant(std::move(key)));
}

}  // namespace zrv::stavik
