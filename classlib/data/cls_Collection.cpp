// The general list of texts; see cls_Collection.h.
#include "classlib/data/cls_Collection.h"

#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"

#include <algorithm>
#include <bit>

#include "classlib/Library.h"
#include "classlib/tools/cls_StringCut.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Collection, kLibrary, ClassKind::Creatable, "") {
  c.field("RULE", &cls_Collection::RULE);
  c.method("add", &cls_Collection::add, {"pText"});
  c.method("INSERT", &cls_Collection::INSERT, {"pText", "pIndex"});
  c.get("count", &cls_Collection::count);
  c.prop("ITEM", &cls_Collection::ITEM, &cls_Collection::letITEM, {"pIndex"});
  c.method("EXISTS", &cls_Collection::EXISTS, {"pText"});
  c.method("REMOVE", &cls_Collection::REMOVE, {"pIndex"});
  c.method("REMOVEKEEPORDER", &cls_Collection::REMOVEKEEPORDER, {"pIndex"});
  c.method("REMOVECNT", &cls_Collection::REMOVECNT, {"pText"});
  c.method("CLEAR", &cls_Collection::CLEAR);
  c.prop("MAX", &cls_Collection::MAX, &cls_Collection::letMAX);
  c.method("CUT", &cls_Collection::CUT, {"pMax"});
  c.method("MERGE", &cls_Collection::MERGE, {"pCollection"});
  c.method("SORT", &cls_Collection::SORT, {opt("pAscending", true)});
  c.method("LIST", &cls_Collection::LIST, {"pPre", "pSeperator", "pPost"});
  c.method("DIFFERENCE", &cls_Collection::DIFFERENCE, {"pCol"});
  c.method("IMPORT", &cls_Collection::IMPORT, {"pData", opt("pSeperatorChar", "")});
  c.method("IMPORTARRAY", &cls_Collection::IMPORTARRAY, {"pArray"});
  c.get("DATA", &cls_Collection::DATA);
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
}

namespace {

// Below this size a lookup scans the list; from it on the index is built and kept.
constexpr size_t kHashIndexFrom = 16;
// MAX reserves room up to this many texts at once; larger capacities are only remembered.
constexpr int32_t kReserveLimit = 1 << 16;

std::string_view stripSpaces(std::string_view s) noexcept {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Ordinal order of the characters' 16-bit codes, as every list of the framework sorts.
bool inOrder(const std::string& a, const std::string& b, int direction) noexcept {
  const int c = compareOrdinal(a, b);
  return direction == ID_CollRule_SortedDescending ? c >= 0 : c <= 0;
}

}  // namespace

// ---- index ------------------------------------------------------------------------------------

namespace {
constexpr size_t kNone = static_cast<size_t>(-1);
uint64_t foldHash(std::string_view s) noexcept { return NoCaseHash()(s); }
}  // namespace

size_t cls_Collection::Index::find(std::string_view text, uint64_t h) const noexcept {
  if (slots.empty()) return kNone;
  const size_t mask = slots.size() - 1;
  for (size_t i = home(h);; i = (i + 1) & mask) {
    const IndexSlot& s = slots[i];
    if (s.count == 0) return kNone;
    if (s.hash == h && equalsNoCase(s.key, text)) return i;
  }
}

void cls_Collection::Index::grow() {
  std::vector<IndexSlot> old = std::move(slots);
  size_t size = old.empty() ? 64 : old.size() * 2;
  slots = std::vector<IndexSlot>(size);
  shift = 64 - std::countr_zero(size);
  const size_t mask = size - 1;
  for (auto& s : old) {
    if (s.count == 0) continue;
    size_t i = home(s.hash);
    while (slots[i].count != 0) i = (i + 1) & mask;
    slots[i] = std::move(s);
  }
}

void cls_Collection::Index::add(const std::string& text) {
  const uint64_t h = foldHash(text);
  size_t at = find(text, h);
  if (at != kNone) {
    ++slots[at].count;
    return;
  }
  if ((used + 1) * 4 > slots.size() * 3) grow();
  const size_t mask = slots.size() - 1;
  size_t i = home(h);
  while (slots[i].count != 0) i = (i + 1) & mask;
  slots[i].hash = h;
  slots[i].count = 1;
  slots[i].key = text;
  ++used;
}

void cls_Collection::Index::remove(std::string_view text) {
  size_t i = find(text, foldHash(text));
  if (i == kNone) return;
  if (--slots[i].count == 0) {
    ++slots[i].count;
    removeAll(text);
  }
}

// Drops the key and shifts later members of its probe run back, so no tombstones are needed.
void cls_Collection::Index::removeAll(std::string_view text) {
  size_t i = find(text, foldHash(text));
  if (i == kNone) return;
  const size_t mask = slots.size() - 1;
  for (size_t j = (i + 1) & mask; slots[j].count != 0; j = (j + 1) & mask) {
    size_t k = home(slots[j].hash);
    // slots[j] may move to i only when its home does not lie cyclically in (i, j].
    bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots[i] = std::move(slots[j]);
    i = j;
  }
  slots[i].count = 0;
  slots[i].hash = 0;
  slots[i].key.clear();
  --used;
}

void cls_Collection::Index::clear() noexcept {
  for (auto& s : slots) {
    s.count = 0;
    s.key.clear();
  }
  used = 0;
}

bool cls_Collection::buildIndexIfWorthIt() const {
  if (indexed_) return true;
  if (items_.size() < kHashIndexFrom) return false;
  index_.clear();
  while (index_.slots.size() * 3 < items_.size() * 4) index_.grow();
  for (const auto& s : items_) index_.add(s);
  indexed_ = true;
  return true;
}

void cls_Collection::indexAdd(const std::string& text) const {
  if (indexed_) index_.add(text);
}

void cls_Collection::indexRemove(std::string_view text) const {
  if (indexed_) index_.remove(text);
}

bool cls_Collection::contains(std::string_view text) const {
  if (buildIndexIfWorthIt()) return index_.find(text, foldHash(text)) != kNone;
  return std::any_of(items_.begin(), items_.end(), [&](const std::string& s) { return equalsNoCase(s, text); });
}

// ---- order ------------------------------------------------------------------------------------

int cls_Collection::sortDirection() const noexcept {
  if ((RULE & ID_CollRule_SortedDescending) != 0) return ID_CollRule_SortedDescending;
  if ((RULE & ID_CollRule_SortedAscending) != 0) return ID_CollRule_SortedAscending;
  return 0;
}

// The text at `at` (the last one) moves before every text it belongs in front of, going back
// from the end. On a list known to be sorted that place is found by binary search.
void cls_Collection::placeSorted(size_t at) {
  const int dir = sortDirection();
  const std::string& x = items_[at];
  auto first = items_.begin();
  auto pos = first + static_cast<std::ptrdiff_t>(at);
  if (sortedAs_ == dir || at <= 1) {
    auto place = dir == ID_CollRule_SortedDescending
                     ? std::upper_bound(first, pos, x, [](const std::string& a, const std::string& b) { return compareOrdinal(b, a) < 0; })
                     : std::upper_bound(first, pos, x, OrdinalLess());
    std::rotate(place, pos, pos + 1);
    sortedAs_ = dir;
  } else {
    auto place = pos;
    while (place != first && !inOrder(*(place - 1), x, dir)) --place;
    std::rotate(place, pos, pos + 1);
    sortedAs_ = 0;
  }
}

// After a text was put at `at` outside the sort rule: is the list still known to be in order?
void cls_Collection::afterPlainChange(size_t at) {
  if (sortedAs_ == 0) return;
  if ((at > 0 && !inOrder(items_[at - 1], items_[at], sortedAs_)) ||
      (at + 1 < items_.size() && !inOrder(items_[at], items_[at + 1], sortedAs_)))
    sortedAs_ = 0;
}

// ---- adding -----------------------------------------------------------------------------------

void cls_Collection::appendTrimmed(std::string_view text) {
  if (text.empty() && (RULE & ID_CollRule_AllowEmpty) == 0) return;
  if ((RULE & ID_CollRule_Unique) != 0 && contains(text)) return;
  items_.emplace_back(text);
  indexAdd(items_.back());
  if (sortDirection() != 0)
    placeSorted(items_.size() - 1);
  else
    afterPlainChange(items_.size() - 1);
}

void cls_Collection::add(const std::string& pText) { appendTrimmed(stripSpaces(pText)); }
void cls_Collection::addText(std::string_view text) { appendTrimmed(stripSpaces(text)); }

void cls_Collection::appendAsIs(std::string text) {
  items_.push_back(std::move(text));
  indexAdd(items_.back());
  afterPlainChange(items_.size() - 1);
}

void cls_Collection::assign(std::vector<std::string> texts) {
  items_ = std::move(texts);
  index_.clear();
  indexed_ = false;
  sortedAs_ = 0;
}

// Equal entries are removed keeping the order of the rest, so INSERT at 1 moves a text to the
// front of a most-recently-used list without disturbing the others.
void cls_Collection::INSERT(const std::string& pText, int32_t pIndex) {
  std::string_view text = stripSpaces(pText);
  if (text.empty() && (RULE & ID_CollRule_AllowEmpty) == 0) return;
  if (sortDirection() != 0) {
    appendTrimmed(text);
    return;
  }
  if ((RULE & ID_CollRule_Unique) != 0 && contains(text)) {
    std::string keep(text);  // pText may be one of the entries about to go
    std::erase_if(items_, [&](const std::string& s) { return equalsNoCase(s, keep); });
    if (indexed_) index_.removeAll(keep);  // every entry under this key is gone
    appendTrimmed(keep);
    if (pIndex < count()) {
      // appendTrimmed put it last; rotate it into place
      size_t at = static_cast<size_t>(std::max(pIndex, 1) - 1);
      std::rotate(items_.begin() + static_cast<std::ptrdiff_t>(at), items_.end() - 1, items_.end());
      afterPlainChange(at);
    }
    return;
  }
  if (pIndex > count()) {
    appendTrimmed(text);
    return;
  }
  size_t at = static_cast<size_t>(std::max(pIndex, 1) - 1);
  items_.emplace(items_.begin() + static_cast<std::ptrdiff_t>(at), text);
  indexAdd(items_[at]);
  afterPlainChange(at);
}

// ---- reading and replacing --------------------------------------------------------------------

std::string cls_Collection::ITEM(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > count()) return std::string();
  return items_[static_cast<size_t>(pIndex - 1)];
}

void cls_Collection::letITEM(int32_t pIndex, const std::string& pValue) {
  if (pIndex < 1 || pIndex > count()) return;
  size_t at = static_cast<size_t>(pIndex - 1);
  indexRemove(items_[at]);
  items_[at] = pValue;
  indexAdd(items_[at]);
  const int dir = sortDirection();
  if (dir == 0) {
    afterPlainChange(at);
    return;
  }
  if (sortedAs_ != dir) sortedAs_ = 0;
  // Moves the text back past the texts it belongs before, else forward past those it follows.
  auto it = items_.begin() + static_cast<std::ptrdiff_t>(at);
  auto place = it;
  while (place != items_.begin() && !inOrder(*(place - 1), *it, dir)) --place;
  if (place != it) {
    std::rotate(place, it, it + 1);
  } else {
    auto after = it + 1;
    while (after != items_.end() && !inOrder(*it, *after, dir)) ++after;
    std::rotate(it, it + 1, after);
  }
}

std::string cls_Collection::LIST(const std::string& pPre, const std::string& pSeperator,
                                 const std::string& pPost) const {
  size_t n = pPre.size() + pPost.size();
  for (const auto& s : items_) n += s.size() + pSeperator.size();
  std::string out;
  out.reserve(n);
  out += pPre;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i != 0) out += pSeperator;
    out += items_[i];
  }
  out += pPost;
  return out;
}

// ---- removing ---------------------------------------------------------------------------------

void cls_Collection::removeAt(size_t at) {
  indexRemove(items_[at]);
  if (at + 1 != items_.size()) {
    items_[at] = std::move(items_.back());
    sortedAs_ = 0;
  }
  items_.pop_back();
}

bool cls_Collection::REMOVE(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) return false;
  removeAt(static_cast<size_t>(pIndex - 1));
  return true;
}

bool cls_Collection::REMOVEKEEPORDER(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) return false;
  auto it = items_.begin() + (pIndex - 1);
  indexRemove(*it);
  items_.erase(it);
  return true;
}

bool cls_Collection::REMOVECNT(const std::string& pText) {
  if (!contains(pText)) return false;
  std::string text(pText);  // pText may be one of the entries
  size_t i = 0;
  while (i < items_.size()) {
    if (equalsNoCase(items_[i], text))
      removeAt(i);  // the moved-in last text is looked at next
    else
      ++i;
  }
  return true;
}

void cls_Collection::CLEAR() {
  items_.clear();
  index_.clear();
  sortedAs_ = 0;
}

void cls_Collection::letMAX(int32_t pValue) {
  if (pValue < count()) return;
  capacity_ = pValue;
  items_.reserve(static_cast<size_t>(std::min(pValue, kReserveLimit)));
}

void cls_Collection::CUT(int32_t pMax) {
  size_t keep = static_cast<size_t>(std::max(pMax, 0));
  if (keep >= items_.size()) return;
  for (size_t i = keep; i < items_.size(); ++i) indexRemove(items_[i]);
  items_.resize(keep);
}

void cls_Collection::DIFFERENCE(const Ref<cls_Collection>& pCol) {
  if (!pCol || items_.empty()) return;
  if (pCol.get() == this) {
    CLEAR();
    return;
  }
  if (pCol->items_.empty()) return;
  Index other;
  for (const auto& s : pCol->items_) other.add(s);
  auto inOther = [&](const std::string& s) { return other.find(s, foldHash(s)) != kNone; };
  if (indexed_)
    for (const auto& s : items_)
      if (inOther(s)) indexRemove(s);
  std::erase_if(items_, inOther);
}

// ---- several at once --------------------------------------------------------------------------

void cls_Collection::MERGE(const Ref<cls_Collection>& pCollection) {
  if (!pCollection) return;
  if (pCollection.get() == this) {
    std::vector<std::string> copy = items_;
    for (const auto& s : copy) add(s);
    return;
  }
  for (const auto& s : pCollection->items_) add(s);
}

void cls_Collection::SORT(bool pAscending) {
  if (pAscending) {
    std::stable_sort(items_.begin(), items_.end(), OrdinalLess());
    sortedAs_ = ID_CollRule_SortedAscending;
  } else {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::string& a, const std::string& b) { return compareOrdinal(b, a) < 0; });
    sortedAs_ = ID_CollRule_SortedDescending;
  }
}

void cls_Collection::IMPORT(const std::string& pData, const std::string& pSeperatorChar) {
  if (!pSeperatorChar.empty()) {
    forEachField(pData, pSeperatorChar, [&](std::string_view piece) { addText(piece); });
    return;
  }
  if (pData.find('\r') != std::string::npos) {
    std::string data = pData;
    data.erase(std::remove(data.begin(), data.end(), '\n'), data.end());
    forEachField(data, "\r", [&](std::string_view piece) { addText(piece); });
    return;
  }
  std::string_view sep = ",";
  for (std::string_view candidate : {"\t", "/", ";"}) {
    if (pData.find(candidate) != std::string::npos) {
      sep = candidate;
      break;
    }
  }
  forEachField(pData, sep, [&](std::string_view piece) { addText(piece); });
}

void cls_Collection::IMPORTARRAY(const Variant& pArray) {
  if (pArray.isString()) {
    IMPORT(pArray.stringRef());
    return;
  }
  if (!pArray.isArray()) return;
  const Array& a = pArray.array();
  int32_t lower = 0;
  int32_t upper = -1;
  try {
    lower = a.lbound(1);
    upper = a.ubound(1);
  } catch (const Error&) {
    return;  // never dimensioned
  }
  for (int64_t i = lower; i <= upper; ++i) {
    std::string text;
    try {
      text = a.get(static_cast<int32_t>(i)).toString();
    } catch (const Error&) {
      continue;
    }
    add(text);
  }
}

}  // namespace zrv::stavik

namespace zrv::stavik {

cls_Collection::cls_Collection() = default;

void cls_Collection::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant head[] = {Variant("1.1"), DATA()->ID(), Variant(RULE), Variant(count())};
  pFile->STORE(head);
  for (const std::string& t : items_) {
    Variant item[] = {Variant(t)};
    pFile->STORE(item);
  }
}

void cls_Collection::dataRead(const Ref<tmp_FileIO>& pFile) {
  // The version alone through READFNC: the head was stored with one STORE, and a stream that keeps
  // the items of one STORE together (the universal text file) hands the rest of that record to the
  // READ below instead of dropping it.
  const std::string version = pFile->READFNC().toString();
  if (version != "1.0" && version != "1.1") {
    readstop::mark();  // an unknown version consumes only itself; a LOAD around it fails
    return;
  }
  Variant id;
  int32_t rule = ID_CollRule_Unique, n = 0;
  if (version == "1.1") {
    Variant fields[] = {Variant::ref(id), Variant::ref(rule), Variant::ref(n)};
    pFile->READ(fields);
  } else {
    Variant fields[] = {Variant::ref(id), Variant::ref(n)};
    pFile->READ(fields);
  }
  // Texts are read one by one: a stored count never reserves more than the stream delivers.
  std::vector<std::string> texts;
  for (int32_t i = 0; i < n; ++i) {
    std::string t;
    Variant item[] = {Variant::ref(t)};
    pFile->READ(item);
    texts.push_back(std::move(t));
  }
  DATA()->letID(id);
  RULE = rule;
  assign(std::move(texts));
}

void cls_Collection::dataPack(std::string& pcPackage) {
  Array texts(VarType::String, 1, count());
  for (int32_t i = 0; i < count(); ++i) texts.set(i + 1, Variant(items_[static_cast<size_t>(i)]));
  const Variant values[] = {DATA()->ID(), Variant(std::move(texts)), Variant(RULE), Variant(MAX()), Variant(count())};
  pcPackage = mdl_package::pack(values);
}

void cls_Collection::dataUnpack(std::string& prPackage) {
  // The identifier comes back as text, whatever it was stored as; an empty package gives "".
  std::string id;
  Variant texts;
  int32_t rule = RULE, capacity = capacity_, n = 0;
  Variant targets[] = {Variant::ref(id), Variant::ref(texts), Variant::ref(rule), Variant::ref(capacity),
                       Variant::ref(n)};
  mdl_package::unpack(prPackage, targets);
  DATA()->letID(Variant(std::move(id)));
  if (!texts.isArray()) return;  // an empty package sets only the identifier
  std::vector<std::string> list;
  const Array& a = texts.array();
  for (size_t i = 0; i < a.size(); ++i) list.push_back(a.at(i).toString());
  RULE = rule;
  assign(std::move(list));
  letMAX(capacity);
}

void cls_Collection::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto other = std::dynamic_pointer_cast<cls_Collection>(pOther);
  if (!other) return;
  DATA()->letID(other->DATA()->ID());
  RULE = other->RULE;
  assign(other->items_);
  pcDone = true;
}

}  // namespace zrv::stavik
