// The text cutter (the CUT member of the string services): the pieces of a text before or after
// a marker, removal of characters or parts, fixed-width fields and a German sound key.
//
// The members take their text by reference because the framework's callers pass it that way;
// only LENGTH writes its result back. Every member is a single pass over the text that allocates
// the result once; the static forms are the direct C++ entry points of the same operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringCut : public Object {
  ZRV_OBJECT(cls_StringCut)
 public:
  // The characters VALID removes when the caller names none (those a file name cannot hold).
  static constexpr const char* kInvalidChars = "\\/:.,;<>?*";

  // The text before the first / last occurrence of pPart (case-sensitive); when pPart does not
  // occur, "" with pEmptyIfNotFound, else the whole text.
  std::string FROMFIRST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound = false);
  std::string FROMLAST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound = false);
  // The text after the first / last occurrence of pPart; not found as above (default "").
  std::string TOFIRST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound = true);
  std::string TOLAST(std::string& prText, const std::string& pPart, bool pEmptyIfNotFound = true);
  // The text with every occurrence of pPart removed, left to right; an empty pPart removes nothing.
  std::string CHAR(std::string& prText, const std::string& pPart);
  // The text without NUL characters and blanks, in upper case.
  Variant IDENT(const std::string& pString);
  // The text without blanks and NUL characters.
  std::string SPACES(std::string& prText);
  // The text without every character that occurs in pInvalidChars.
  Variant VALID(std::string& prText, const std::string& pInvalidChars = kInvalidChars);
  // The text brought to exactly pLen characters (see length); prText receives the result too.
  Variant LENGTH(std::string& prText, int32_t pLen, const std::string& pPart = " ", bool pAlignLeft = true,
                 bool pUsePoints = false);
  // A German sound key of a word (see phonetic).
  std::string PHOENETIC(std::string& prText);

  // Direct forms of the members above.
  static std::string fromFirst(std::string_view text, std::string_view part, bool emptyIfNotFound = false);
  static std::string fromLast(std::string_view text, std::string_view part, bool emptyIfNotFound = false);
  static std::string toFirst(std::string_view text, std::string_view part, bool emptyIfNotFound = true);
  static std::string toLast(std::string_view text, std::string_view part, bool emptyIfNotFound = true);
  static std::string removeAll(std::string_view text, std::string_view part);
  static std::string ident(std::string_view text);
  static std::string spaces(std::string_view text);
  static std::string valid(std::string_view text, std::string_view invalidChars = kInvalidChars);
  // Shorter texts are filled with the first character of fill (a blank when fill is empty) after
  // the text (alignLeft) or before it; longer ones keep their first (alignLeft) or last len
  // characters, and with usePoints and len >= 4 only len - 3 of them beside "...". len <= 0 gives "".
  static std::string length(std::string_view text, int32_t len, std::string_view fill = " ", bool alignLeft = true,
                            bool usePoints = false);
  // Upper case, a fixed list of replacements that map German spellings of one sound to one
  // letter, then every run of equal characters reduced to one.
  static std::string phonetic(std::string_view text);
};

// Calls piece(std::string_view) for each piece of text cut at every occurrence of cut, searched
// from the start and then after each occurrence, and last for the rest (untrimmed). An empty cut
// gives the whole text as one piece.
template <class Sink>
void forEachField(std::string_view text, std::string_view cut, Sink&& piece) {
  if (cut.empty()) {
    piece(text);
    return;
  }
  size_t from = 0;
  for (;;) {
    size_t at = text.find(cut, from);
    if (at == std::string_view::npos) break;
    piece(text.substr(from, at - from));
    from = at + cut.size();
  }
  piece(text.substr(from));
}

}  // namespace zrv::stavik
