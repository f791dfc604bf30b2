// A word list for spell checking and word lookup, kept sorted in a character order of its own.
//
// Words are 1252 text, so the order is a weight per byte: a byte's weight is its position in the
// order text (the later one when it occurs twice), and bytes that are not listed weigh 0, sort
// before every listed one and equal one another. Two different words can therefore compare equal;
// the exact matches of FIND and FINDPOS compare bytes. The default order puts digits first, then
// all upper-case letters, then all lower-case ones, each umlaut right after its base letter and
// "ß" after "s".
//
// The table keeps element 0 empty and the words at 1 to count; its capacity grows in steps of 1000
// so that adding one word at a time does not re-size it each time. WORD and FLAGS reach any
// position inside the capacity (empty beyond count) and raise error 9 outside it.
//
// Two file formats (docs/FORMATS.md, "Dictionary files"): the own format keeps all five fields of
// each word, the word list of spell checkers keeps word and flags. LOAD reads into a fresh table and
// takes it over only when the whole file was read, so a failed LOAD leaves the dictionary, FILENAME
// and CHANGED as they were. SAVE refuses fields that would make its file load shifted (a "|", CR
// or LF in the own format; a "/" in a word or a LF anywhere in the word list) and writes through
// the record file's output mode, which replaces the target only once the file is complete.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_DictionaryFormat : int32_t {
  ID_DictionaryFormat_AutoSelect = 0,  // by the extension: "ZRV-DIC" own format, "DIC" word list
  ID_DictionaryFormat_Talvor = 1,
  ID_DictionaryFormat_Mozilla = 10,
};

struct typ_DictionaryWord {
  std::string WORD;
  std::string FLAGS;
  std::string UPPERWORD;
  std::string PHONETIC;
  std::string TRANSLATION;  // free text; only the own file format keeps it
};

class cls_LanguageDictionary : public Object {
  ZRV_OBJECT(cls_LanguageDictionary)
 public:
  static constexpr const char* kDefaultOrder =
      "0123456789A\xC4"
      "BCDEFGHIJKLMNO\xD6"
      "PQRSTU\xDC"
      "VWXYZa\xE4"
      "bcdefghijklmno\xF6"
      "pqrs\xDFtu\xFC"
      "vwxyz";

  cls_LanguageDictionary();

  std::string FILENAME;  // the file of the last successful LOAD; SAVE's default file
  bool CHANGED = false;  // set by add, WORD and FLAGS let and a full SORT; cleared by LOAD

  // Rebuilds the weights from the text: the byte at position i weighs i, all others 0. Neither
  // re-sorts nor touches CHANGED.
  void CHARORDER(const std::string& pText);
  // Empties the words; FILENAME, CHANGED and the order stay.
  void CLEAR();
  int32_t count() const noexcept { return count_; }
  // The word's position, 0 when absent. With pCaseCompare a binary search of p1..p2 (0, 0: all)
  // for the exact bytes; without, the whole list is searched for the word as passed, in lower
  // case, and with its first character in upper case, in this order.
  int32_t FIND(const std::string& pWord, bool pCaseCompare = true, int32_t p1 = 0, int32_t p2 = 0) const;
  // Inserts the word at its place in the order; a word present (exactly) is left as it is.
  void add(const std::string& pWord, const std::string& pFlags = "", const std::string& pTranslation = "");
  // The word's position when present, else -k where inserting at k keeps the order.
  int32_t FINDPOS(const std::string& pWord, int32_t p1 = 0, int32_t p2 = 0) const;
  // pDictFormat: enm_DictionaryFormat. False (or error 4000 with pRaiseErrors) on failure.
  bool SAVE(const std::string& pFile = "", bool pRaiseErrors = true, int32_t pDictFormat = 0);
  // Reads the file in place of the words; a list out of order is sorted unless vNoSort.
  bool LOAD(const std::string& pFile, bool pRaiseErrors = true, bool vNoSort = false, int32_t pDictFormat = 0);
  // Sorts p1..p2 (0, 0: all, which also sets CHANGED) in the character order; words that compare
  // equal may change places.
  void SORT(int32_t p1 = 0, int32_t p2 = 0);
  // Whether the words are in order. Only pairs out of code-unit order are looked at; pStrict
  // fails on any of them, otherwise such a pair fails only when it is out of the character order.
  bool SORTED(bool pStrict = false) const;
  // -1, 0 or 1 in the character order; a shorter word before a longer one that it begins.
  int32_t COMPARE(const std::string& a, const std::string& b) const noexcept { return compare(a, b); }
  std::string WORD(int32_t pIndex) const;
  // Sets the word with its upper-case form and phonetic key, and CHANGED; never re-sorts.
  void letWORD(int32_t pIndex, const std::string& pNewWord);
  std::string FLAGS(int32_t pIndex) const;
  void letFLAGS(int32_t pIndex, const std::string& pNewFlags);
  // Words with the same initial and phonetic key, nearest first around the word's place; with
  // pFindOtherLetters also those of the variants with another first letter that sound alike.
  // Never the word itself, in any case.
  Ref<cls_Collection> SIMILARITIES(const std::string& pWord, bool pFindOtherLetters = false) const;

  // Direct access for C++ callers.
  int compare(std::string_view a, std::string_view b) const noexcept;
  const typ_DictionaryWord& entry(int32_t pIndex) const;  // 1 to count
  // LOAD of a file's content in format 1 or 10 (FILENAME stays); raises the error that LOAD wraps.
  void loadText(std::string_view content, int32_t pDictFormat, bool vNoSort = false);
  // The weight of a byte in the current order.
  int32_t weight(unsigned char c) const noexcept { return order_[c]; }

 private:
  int32_t findExact(std::string_view word) const { return findExact(word, 1, count_); }
  // The same within positions p1..p2 (element 0 and the words).
  int32_t findExact(std::string_view word, int32_t p1, int32_t p2) const;
  void similarInto(cls_Collection& out, const std::string& pWord, const std::string& key) const;
  void checkIndex(int32_t pIndex) const;
  void setWord(typ_DictionaryWord& w, const std::string& word) const;
  // Each word in a block of its own, so that an insertion moves one pointer per following word;
  // an empty place (element 0, the capacity beyond count) holds none and reads as an empty word.
  using WordPtr = std::unique_ptr<typ_DictionaryWord>;
  static const typ_DictionaryWord kEmptyWord;
  const typ_DictionaryWord& at(int32_t i) const {
    const auto& p = words_[static_cast<size_t>(i)];
    return p ? *p : kEmptyWord;
  }
  typ_DictionaryWord& slot(int32_t i);

  void loadInto(std::vector<WordPtr>& words, int32_t& n, bool& unsorted, std::string_view all,
                bool vNoSort, int32_t format) const;
  void saveTo(const std::string& file, int32_t format) const;

  std::array<int32_t, 256> order_{};
  std::vector<WordPtr> words_;  // element 0 unused; size = capacity + 1
  int32_t count_ = 0;
};

}  // namespace zrv::stavik
