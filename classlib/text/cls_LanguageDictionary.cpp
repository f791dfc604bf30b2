/*
 * Keeps a word list in memory as a table ordered by per-character weights, searches it by halving,
 * and reads and writes it in two text formats. The searches, add and the similarity lookup rely on
 * the table being in the order that compare defines, so a new character order or a word replaced
 * in place calls for SORT before the next search. Words sit at 1 to count_ and element 0 is no
 * word, which frees 0 to mean "not found". Loading parses into a separate table and takes it over
 * only on success, while saving checks every word before it opens the target.
 */
#include "classlib/text/cls_LanguageDictionary.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "classlib/Library.h"
#include "classlib/core/Errors.h"
#include "classlib/data/cls_File.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_LanguageDictionary, kLibrary, ClassKind::Creatable, "") {
  c.field("FILENAME", &cls_LanguageDictionary::FILENAME);
  c.field("CHANGED", &cls_LanguageDictionary::CHANGED);
  c.method("CHARORDER", &cls_LanguageDictionary::CHARORDER, {"pText"});
  c.method("CLEAR", &cls_LanguageDictionary::CLEAR);
  c.get("count", &cls_LanguageDictionary::count);
  c.method("FIND", &cls_LanguageDictionary::FIND,
           {"pWord", opt("pCaseCompare", true), opt("p1", 0), opt("p2", 0)});
  c.method("add", &cls_LanguageDictionary::add, {"pWord", opt("pFlags", ""), opt("pTranslation", "")});
  c.method("FINDPOS", &cls_LanguageDictionary::FINDPOS, {"pWord", opt("p1", 0), opt("p2", 0)});
  c.method("SAVE", &cls_LanguageDictionary::SAVE, {opt("pFile", ""), opt("pRaiseErrors", true), opt("pDictFormat", 0)});
  c.method("LOAD", &cls_LanguageDictionary::LOAD,
           {"pFile", opt("pRaiseErrors", true), opt("vNoSort", false), opt("pDictFormat", 0)});
  // Both bounds at 0 ask for the whole table in FIND, FINDPOS and SORT, so these defaults carry a
  // meaning and can't be changed on their own.
  c.method("SORT", &cls_LanguageDictionary::SORT, {opt("p1", 0), opt("p2", 0)});
  c.method("SORTED", &cls_LanguageDictionary::SORTED, {opt("pStrict", false)});
  c.method("COMPARE", &cls_LanguageDictionary::COMPARE, {"a", "b"});
  c.prop("WORD", &cls_LanguageDictionary::WORD, &cls_LanguageDictionary::letWORD, {"pIndex"});
  c.prop("FLAGS", &cls_LanguageDictionary::FLAGS, &cls_LanguageDictionary::letFLAGS, {"pIndex"});
  c.method("SIMILARITIES", &cls_LanguageDictionary::SIMILARITIES, {"pWord", opt("pFindOtherLetters", false)});
}

namespace {

constexpr std::string_view kDictHeader = "Talvor Dictionary File";
constexpr std::string_view kDictVersion = "1.0";
constexpr std::string_view kDictEnd = "-EOF-";
constexpr size_t kDictFlushAt = 1024;
constexpr int32_t kDictGrowth = 1000;

// The middle of p1..p2, halves to the even number, as every search and the sort take it.
int32_t dictMidpoint(int32_t p1, int32_t p2) noexcept {
  const int64_t s = static_cast<int64_t>(p1) + p2;
  int64_t m = s / 2;
  if (s % 2 != 0 && m % 2 != 0) m += s > 0 ? 1 : -1;
  return static_cast<int32_t>(std::clamp<int64_t>(m, p1, p2));
}

// The leading number of a count line, rounded; only a hint for the table's size.
int64_t dictCountOf(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  // Digits stop being taken in once n reaches 1,000,000,000, so a long run of digits can't
  // overflow; the rest is only skipped.
  int64_t n = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    if (n < 1'000'000'000) n = n * 10 + (line[i] - '0');
    ++i;
  }
  // Rounds halves to the even number: "2.5" gives 2, "3.5" gives 4, and "2.51" gives 3 because a
  // later digit that isn't 0 puts it above the half.
  if (i + 1 < line.size() && line[i] == '.' && line[i + 1] >= '5' && line[i + 1] <= '9') {
    bool above = line[i + 1] > '5';
    for (size_t j = i + 2; !above && j < line.size() && line[j] >= '0' && line[j] <= '9'; ++j) above = line[j] != '0';
    if (above || n % 2 != 0) ++n;
  }
  // A negative count becomes 0, since the result goes into a reserve size, where a negative number
  // would turn into a huge one.
  return negative ? 0 : n;
}

// An explicit format wins over the file name; the ending is looked at only for AutoSelect. An
// ending other than the two known ones leaves AutoSelect in place, which then fails the last check
// and raises.
int32_t formatOf(const std::string& file, int32_t format) {
  if (format == ID_DictionaryFormat_AutoSelect) {
    const std::string ext = upper(cls_StringURL::postfix(file));
    if (ext == "ZRV-DIC") return ID_DictionaryFormat_Talvor;
    if (ext == "DIC") return ID_DictionaryFormat_Mozilla;
  }
  if (format == ID_DictionaryFormat_Talvor || format == ID_DictionaryFormat_Mozilla) return format;
  raise(err::Framework, "DICTIONARY", "Could not recognize file format!");
}

[[noreturn]] void refuseWord(int32_t index, const char* what) {
  raise(err::Framework, "DICTIONARY", "Word " + std::to_string(index) + " holds " + what);
}

}  // namespace

cls_LanguageDictionary::cls_LanguageDictionary() : words_(1) { CHARORDER(kDefaultOrder); }

const typ_DictionaryWord cls_LanguageDictionary::kEmptyWord{};

// The table holds pointers, so inserting and sorting move pointers and not whole entries. Growing
// it in add leaves null elements behind; this creates the entry on first write, and the reference
// stays good when the table is later resized.
typ_DictionaryWord& cls_LanguageDictionary::slot(int32_t i) {
  auto& p = words_[static_cast<size_t>(i)];
  if (!p) p = std::make_unique<typ_DictionaryWord>();
  return *p;
}

// A character's weight is its place in pText counted from 1; bytes not listed weigh 0 and sort
// before the listed ones. When a character appears twice, the later place counts: in "aba" the "a"
// weighs 3. The words already in the table are not sorted again here.
void cls_LanguageDictionary::CHARORDER(const std::string& pText) {
  order_.fill(0);
  for (size_t i = 0; i < pText.size(); ++i)
    order_[static_cast<unsigned char>(pText[i])] = static_cast<int32_t>(std::min<size_t>(i + 1, INT32_MAX));
}

void cls_LanguageDictionary::CLEAR() {
  words_.clear();
  words_.resize(1);
  count_ = 0;
}

// A result of 0 doesn't mean the same word: all unlisted bytes share weight 0, so with the order
// "ab" the words "a!" and "a#" compare equal. That is why the searches test for equality with ==
// and use this only to choose a side. A word that is the start of another comes first.
int cls_LanguageDictionary::compare(std::string_view a, std::string_view b) const noexcept {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int32_t wa = order_[static_cast<unsigned char>(a[i])];
    const int32_t wb = order_[static_cast<unsigned char>(b[i])];
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Returns the index of the word with exactly these bytes, or 0. Words that differ but compare
// equal send the search to the upper half.
int32_t cls_LanguageDictionary::findExact(std::string_view word, int32_t p1, int32_t p2) const {
  while (p1 <= p2) {
    if (p1 == p2) return at(p1).WORD == word ? p1 : 0;
    const int32_t m = dictMidpoint(p1, p2);
    const std::string& here = at(m).WORD;
    if (here == word) return m;
    if (compare(word, here) < 0)
      p2 = m - 1;
    else
      p1 = m + 1;
  }
  return 0;
}

int32_t cls_LanguageDictionary::FIND(const std::string& pWord, bool pCaseCompare, int32_t p1, int32_t p2) const {
  // Without case comparison three spellings are tried in turn: as given, in lower case, and as
  // given with its first letter raised. "hOUSE" is looked up as "hOUSE", "house" and "HOUSE". The
  // range p1..p2 is not used on this path.
  if (!pCaseCompare) {
    if (int32_t k = findExact(pWord); k != 0) return k;
    if (int32_t k = findExact(lower(pWord)); k != 0) return k;
    std::string first = pWord;
    if (!first.empty()) first[0] = static_cast<char>(upperChar(static_cast<unsigned char>(first[0])));
    return findExact(first);
  }
  if (p1 == 0 && p2 == 0) return findExact(pWord);
  // A range given by the caller: only element 0 and the words can be reached.
  return findExact(pWord, std::max(p1, 0), std::min(p2, count_));
}

// Gives the index of a word that is present, or the negated index at which it would have to be
// inserted. With "a", "c", "e" in the table, "b" is first compared with element 2, which narrows
// the range to 1..1, and as it sorts after "a" the result is -2. An empty table gives -1, so a
// missing word still yields a usable position.
int32_t cls_LanguageDictionary::FINDPOS(const std::string& pWord, int32_t p1, int32_t p2) const {
  if (p1 == 0 && p2 == 0) {
    if (count_ == 0) return -1;
    p1 = 1;
    p2 = count_;
  }
  p1 = std::max(p1, 0);
  p2 = std::min(p2, count_);
  for (;;) {
    // The halving has emptied the range, and p1 is normally the insertion point. In a table of two
    // words, a word after both moves p1 to 3 and leaves p2 at 2; element 3 is past the count, so
    // it isn't compared and the result is -3.
    if (p2 < p1) {
      if (p2 >= 1 && compare(pWord, at(p2).WORD) < 0) return -p2;
      if (p1 >= 1 && p1 <= count_ && compare(pWord, at(p1).WORD) > 0) return -(p1 + 1);
      return -p1;
    }
    const std::string& first = at(p1).WORD;
    if (p1 == p2) {
      if (first == pWord) return p1;
      return compare(pWord, first) > 0 ? -(p1 + 1) : -p1;
    }
    const int32_t m = dictMidpoint(p1, p2);
    const std::string& here = at(m).WORD;
    if (here == pWord) return m;
    if (compare(pWord, here) < 0)
      p2 = m - 1;
    else
      p1 = m + 1;
  }
}

void cls_LanguageDictionary::add(const std::string& pWord, const std::string& pFlags, const std::string& pTranslation) {
  const int32_t k = FINDPOS(pWord);
  // A word already present keeps its flags and translation; the new ones are dropped and CHANGED
  // isn't set.
  if (k > 0) return;
  // Keeps room for the shift below, which writes up to element count_ + 1. A table fresh from
  // CLEAR or LOAD has no spare elements, so its first add grows it, and then about a thousand
  // words fit before the next resize.
  if (static_cast<int64_t>(count_) + 1 >= static_cast<int64_t>(words_.size()) - 1)
    words_.resize(static_cast<size_t>(count_) + kDictGrowth + 1);
  CHANGED = true;
  const auto p = static_cast<size_t>(-k);
  const auto n = static_cast<size_t>(count_);
  // Moves elements p to n up by one, starting from the top so that none is overwritten before it
  // has moved. Element p is left null and slot makes a new entry there. When the word belongs at
  // the end, p is n + 1 and nothing moves.
  if (p <= n) std::move_backward(words_.begin() + static_cast<ptrdiff_t>(p), words_.begin() + static_cast<ptrdiff_t>(n + 1),
                                 words_.begin() + static_cast<ptrdiff_t>(n + 2));
  ++count_;
  typ_DictionaryWord& w = slot(static_cast<int32_t>(p));
  setWord(w, pWord);
  w.FLAGS = pFlags;
  w.TRANSLATION = pTranslation;
}

void cls_LanguageDictionary::SORT(int32_t p1, int32_t p2) {
  // Only a sort of the whole table marks the dictionary as changed. loadText clears CHANGED before
  // it sorts, so a file that had to be put in order counts as changed after loading.
  if (p1 == 0 && p2 == 0) CHANGED = true;
  if (p1 < 1) p1 = 1;
  if (p2 < 1) p2 = count_;
  p2 = std::min(p2, count_);
  if (p1 >= p2) return;
  // Stable, so a run of words that compare equal keeps its order. While every weight fits a byte,
  // each word's first eight weights are packed into a number that orders the words as compare
  // does wherever two numbers differ (a word that ends reads as weight 0, which is where the
  // shorter word sorts anyway), so most comparisons never reach the words themselves.
  const bool packable = std::all_of(order_.begin(), order_.end(), [](int32_t w) { return w >= 0 && w <= 255; });
  // The word pointers stay valid during the sort because only these records are reordered; the
  // entries themselves don't move until the order is settled.
  struct Keyed {
    uint64_t prefix;
    const std::string* word;
    int32_t at;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(p2 - p1 + 1));
  for (int32_t i = p1; i <= p2; ++i) {
    const std::string& w = at(i).WORD;
    uint64_t prefix = 0;
    // With the order "abc", "ab" packs to the bytes 1, 2, 0 ... and "abc" to 1, 2, 3 ..., so the
    // shorter word comes first without compare. If a weight is above 255, every prefix stays 0 and
    // compare decides each pair.
    if (packable)
      for (size_t k = 0; k < 8; ++k)
        prefix = (prefix << 8) | (k < w.size() ? static_cast<uint64_t>(order_[static_cast<unsigned char>(w[k])]) : 0);
    keyed.push_back({prefix, &w, i});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return compare(*a.word, *b.word) < 0;
  });
  // All pointers are moved out first and put back afterwards; writing them straight into their new
  // places would overwrite some not yet moved.
  std::vector<WordPtr> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(words_[static_cast<size_t>(k.at)]));
  std::move(sorted.begin(), sorted.end(), words_.begin() + p1);
}

// Checks neighbouring pairs and stops at the first one out of order. In strict mode a step down by
// compareOrdinal is enough; otherwise the pair must also step down by the character weights. Equal
// neighbours pass.
bool cls_LanguageDictionary::SORTED(bool pStrict) const {
  std::string_view before;
  for (int32_t i = 1; i <= count_; ++i) {
    const std::string& w = at(i).WORD;
    if (compareOrdinal(w, before) < 0 && (pStrict || compare(w, before) < 0)) return false;
    before = w;
  }
  return true;
}

void cls_LanguageDictionary::checkIndex(int32_t pIndex) const {
  // Accepts element 0 and the spare elements past count_, as the bound is the size of the table
  // and not the number of words; entry is the accessor that keeps to 1..count_.
  if (pIndex < 0 || static_cast<size_t>(pIndex) >= words_.size()) raise(err::Subscript);
}

std::string cls_LanguageDictionary::WORD(int32_t pIndex) const {
  checkIndex(pIndex);
  return at(pIndex).WORD;
}

// The word stays at its index whatever its new spelling, so the order may no longer hold until
// SORT has run. Its flags and translation are kept.
void cls_LanguageDictionary::letWORD(int32_t pIndex, const std::string& pNewWord) {
  checkIndex(pIndex);
  setWord(slot(pIndex), pNewWord);
  CHANGED = true;
}

std::string cls_LanguageDictionary::FLAGS(int32_t pIndex) const {
  checkIndex(pIndex);
  return at(pIndex).FLAGS;
}

void cls_LanguageDictionary::letFLAGS(int32_t pIndex, const std::string& pNewFlags) {
  checkIndex(pIndex);
  slot(pIndex).FLAGS = pNewFlags;
  CHANGED = true;
}

const typ_DictionaryWord& cls_LanguageDictionary::entry(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > count_) raise(err::Subscript);
  return at(pIndex);
}

// Keeps the upper-case and phonetic forms in step with the word. similarInto matches on these two
// stored forms, so a word set without them wouldn't be found there.
void cls_LanguageDictionary::setWord(typ_DictionaryWord& w, const std::string& word) const {
  w.WORD = word;
  w.UPPERWORD = upper(word);
  w.PHONETIC = cls_StringCut::phonetic(word);
}

// Collects words that share the phonetic key and, ignoring case, the first letter of pWord. It
// walks down from the word's position and then up from it, so the closest neighbours on each side
// come first. The whole table is visited, which makes each call linear in the number of words.
void cls_LanguageDictionary::similarInto(cls_Collection& out, const std::string& pWord, const std::string& key) const {
  const int32_t i = std::abs(FINDPOS(pWord));
  const std::string initial = pWord.empty() ? std::string() : std::string(1, static_cast<char>(upperChar(static_cast<unsigned char>(pWord[0]))));
  auto take = [&](int32_t k) {
    const typ_DictionaryWord& w = at(k);
    if (w.PHONETIC == key && std::string_view(w.UPPERWORD).substr(0, 1) == initial) out.add(w.WORD);
  };
  for (int32_t k = std::min(i - 1, count_); k >= 1; --k) take(k);
  for (int32_t k = i + 1; k <= count_; ++k) take(k);
}

Ref<cls_Collection> cls_LanguageDictionary::SIMILARITIES(const std::string& pWord, bool pFindOtherLetters) const {
  auto result = make<cls_Collection>();
  const std::string key = cls_StringCut::phonetic(pWord);
  similarInto(*result, pWord, key);
  if (pFindOtherLetters) {
    const std::string rest = pWord.size() > 1 ? pWord.substr(1) : std::string();
    for (const auto& [from, to] : {std::pair{'A', 'Z'}, std::pair{'a', 'z'}}) {
      for (char c = from; c <= to; ++c) {
        std::string variant = c + rest;
        // Each variant costs a full walk of the table, so only those that keep the phonetic key of
        // the original go on.
        if (variant == pWord || cls_StringCut::phonetic(variant) != key) continue;
        auto found = make<cls_Collection>();
        similarInto(*found, variant, key);
        result->MERGE(found);
      }
    }
  }
  // The search for a case variant such as "kat" can pick up "Kat", the very word asked for.
  result->REMOVECNT(pWord);
  return result;
}

// ---- files ----

bool cls_LanguageDictionary::SAVE(const std::string& pFile, bool pRaiseErrors, int32_t pDictFormat) {
  try {
    const std::string file = pFile.empty() ? FILENAME : pFile;
    if (file.empty()) raise(err::Framework, "DICTIONARY", "No filename specified");
    saveTo(file, formatOf(file, pDictFormat));
    return true;
  } catch (const Error& e) {
    if (!pRaiseErrors) return false;
    mdl_Errors::hRaise("DICTIONARY.SAVE", "Could not save file: " + e.description());
  }
}

// Every word is checked before the target is opened, so a refused word leaves the file untouched.
// The characters refused are those at which loadInto would cut. A "|" is allowed in the
// translation because that is the last field and runs to the end of the line; in the Mozilla
// format a "/" in the flags is allowed because only the first one separates.
void cls_LanguageDictionary::saveTo(const std::string& file, int32_t format) const {
  const bool own = format == ID_DictionaryFormat_Talvor;
  for (int32_t i = 1; i <= count_; ++i) {
    const typ_DictionaryWord& w = at(i);
    if (own) {
      for (const std::string* f : {&w.WORD, &w.FLAGS, &w.UPPERWORD, &w.PHONETIC})
        if (f->find_first_of("|\r\n") != std::string::npos) refuseWord(i, "a \"|\", carriage return or line feed");
      if (w.TRANSLATION.find_first_of("\r\n") != std::string::npos)
        refuseWord(i, "a carriage return or line feed in its translation");
    } else if (w.WORD.find_first_of("/\n") != std::string::npos || w.FLAGS.find('\n') != std::string::npos) {
      refuseWord(i, "a \"/\" or line feed");
    }
  }

  auto f = make<cls_File>();
  f->OPENURL(file, ID_FileOpen_Output, "", true, false);
  try {
    std::string buffer;
    auto flushIfFull = [&] {
      if (buffer.size() > kDictFlushAt) {
        f->STOREDIRECT(buffer);
        buffer.clear();
      }
    };
    if (own) {
      f->STORELINE(std::string(kDictHeader));
      f->STORELINE(std::string(kDictVersion));
      f->STORELINE(std::to_string(count_));
      for (int32_t i = 1; i <= count_; ++i) {
        const typ_DictionaryWord& w = at(i);
        buffer.append(w.WORD).append(1, '|').append(w.FLAGS).append(1, '|').append(w.UPPERWORD).append(1, '|');
        buffer.append(w.PHONETIC).append(1, '|').append(w.TRANSLATION).append("\r\n");
        flushIfFull();
      }
      if (!buffer.empty()) f->STOREDIRECT(buffer);
      f->STORELINE(std::string(kDictEnd));
    } else {
      std::string head = std::to_string(count_) + "\n";
      f->STOREDIRECT(head);
      auto lineOf = [&](int32_t i) {
        const typ_DictionaryWord& w = at(i);
        buffer.append(w.WORD);
        if (!w.FLAGS.empty()) buffer.append(1, '/').append(w.FLAGS);
      };
      // Stops one short so that the last word gets no line feed after it; loadInto accepts such a
      // last line. An empty dictionary is written as the count line alone.
      for (int32_t i = 1; i < count_; ++i) {
        lineOf(i);
        buffer.append(1, '\n');
        flushIfFull();
      }
      if (count_ > 0) lineOf(count_);
      if (!buffer.empty()) f->STOREDIRECT(buffer);
    }
    f->CLOSEURL();
  } catch (...) {
    f->discard();
    throw;
  }
}

bool cls_LanguageDictionary::LOAD(const std::string& pFile, bool pRaiseErrors, bool vNoSort, int32_t pDictFormat) {
  try {
    const int32_t format = formatOf(pFile, pDictFormat);
    std::string content;
    {
      auto f = make<cls_File>();
      f->OPENURL(pFile, ID_FileOpen_Input, "", true, true);
      content = f->READALL();
      f->CLOSEURL();
    }
    loadText(content, format, vNoSort);
    // Set only after the content has been taken over, so a failed load keeps the old name together
    // with the old words.
    FILENAME = pFile;
    return true;
  } catch (const Error& e) {
    if (!pRaiseErrors) return false;
    mdl_Errors::hRaise("DICTIONARY.LOAD", "Could not load file: " + e.description());
  }
}

void cls_LanguageDictionary::loadText(std::string_view content, int32_t pDictFormat, bool vNoSort) {
  if (pDictFormat != ID_DictionaryFormat_Talvor && pDictFormat != ID_DictionaryFormat_Mozilla)
    raise(err::Framework, "DICTIONARY", "Could not recognize file format!");
  std::vector<WordPtr> words;
  int32_t n = 0;
  bool unsorted = false;
  // Anything raised in here leaves words_, count_ and CHANGED as they were, since the parser fills
  // local variables only.
  loadInto(words, n, unsorted, content, vNoSort, pDictFormat);
  words_ = std::move(words);
  count_ = n;
  CHANGED = false;
  if (unsorted && !vNoSort) SORT(0, 0);
}

void cls_LanguageDictionary::loadInto(std::vector<WordPtr>& words, int32_t& n, bool& unsorted,
                                      std::string_view all, bool vNoSort, int32_t format) const {
  const char cut = format == ID_DictionaryFormat_Talvor ? '\r' : '\n';
  // Reserving for the announced count never exceeds the lines the file holds.
  const auto lineCount = static_cast<int64_t>(std::count(all.begin(), all.end(), cut)) + 1;
  words.clear();
  words.resize(1);
  std::string_view before;
  n = 0;
  unsorted = false;
  auto next = [&](typ_DictionaryWord&& w) {
    if (!vNoSort && !unsorted && compare(w.WORD, before) < 0) unsorted = true;
    words.push_back(std::make_unique<typ_DictionaryWord>(std::move(w)));
    // The view must point into the stored entry, because w has been moved from and goes away.
    // Entries are allocated one by one, so it survives a reallocation of the table.
    before = words.back()->WORD;
    ++n;
  };

  size_t pos = 0;
  int32_t lineNo = 0;
  if (format == ID_DictionaryFormat_Talvor) {
    for (;;) {
      const size_t end = all.find('\r', pos);
      if (end == std::string_view::npos) break;  // text after the last carriage return is ignored
      std::string_view line = all.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line[0] == '\n') line.remove_prefix(1);
      ++lineNo;
      if (lineNo == 1) {
        if (line != kDictHeader) raise(err::Framework, "DICTIONARY", "Wrong file format!");
        continue;
      }
      // The version line is passed over without being compared.
      if (lineNo == 2) continue;
      if (lineNo == 3) {
        // The smaller number wins: a file that announces 1000000 words but holds 4 carriage
        // returns reserves 5 + 1 elements.
        words.reserve(static_cast<size_t>(std::min(dictCountOf(line), lineCount)) + 1);
        continue;
      }
      // A word line can't be mistaken for the end mark, as it must contain four bars. Lines after
      // the mark aren't read.
      if (line == kDictEnd) break;
      size_t bars[4];
      size_t from = 0;
      // In "cat|N|CAT|KT|a|b" the bars are found at 3, 5, 9 and 12. The flags are then the 5 - 3 -
      // 1 = 1 character from 4 on, and the translation is all from 13 on, "a|b", with its own bar.
      for (size_t& b : bars) {
        b = line.find('|', from);
        if (b == std::string_view::npos)
          raise(err::Framework, "DICTIONARY", "Damaged word in line " + std::to_string(lineNo));
        from = b + 1;
      }
      typ_DictionaryWord w;
      w.WORD = line.substr(0, bars[0]);
      w.FLAGS = line.substr(bars[0] + 1, bars[1] - bars[0] - 1);
      w.UPPERWORD = line.substr(bars[1] + 1, bars[2] - bars[1] - 1);
      w.PHONETIC = line.substr(bars[2] + 1, bars[3] - bars[2] - 1);
      w.TRANSLATION = line.substr(bars[3] + 1);
      next(std::move(w));
    }
    // Reached with 0 when the content has no carriage return at all, an empty file included; the
    // header check in the loop never ran then.
    if (lineNo == 0) raise(err::Framework, "DICTIONARY", "Wrong file format!");
  } else {
    while (pos < all.size()) {
      size_t end = all.find('\n', pos);
      if (end == std::string_view::npos) end = all.size();  // a last line without line feed, not empty
      const std::string_view line = all.substr(pos, end - pos);
      pos = end + 1;
      ++lineNo;
      const size_t slash = line.find('/');
      // The first line holds the count and is not taken as a word, whatever it contains.
      if (lineNo == 1) {
        words.reserve(static_cast<size_t>(std::min(dictCountOf(line.substr(0, slash)), lineCount)) + 1);
        continue;
      }
      typ_DictionaryWord w;
      // This format stores no upper-case or phonetic form, so both are worked out here, while the
      // other branch takes them from the file. Without a slash the cut at npos yields the whole
      // line and the flags stay empty.
      setWord(w, std::string(line.substr(0, slash)));
      if (slash != std::string_view::npos) w.FLAGS = line.substr(slash + 1);
      next(std::move(w));
    }
  }
}

}  // namespace zrv::stavik
