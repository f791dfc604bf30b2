// The string service (sys_Global.ESTRING, mdl_Global::hString): the shared entry to the text
// tools of the library. It owns one object of each tool (URL, CUT, PARSE, PACK, CODE, count,
// ASCII, COMPARE), created with it and always present, and does three jobs itself: replacing
// parts of a text (REPLACE), wildcard matching (MATCH) and reading a package into variables
// (UNPACK, the same as PACK.UNPACK).
//
// Both REPLACE and MATCH run on untrusted texts (file masks, user input, network data), so both
// are bounded: MATCH backtracks in at most text x pattern steps, and REPLACE always ends (see
// replace) in time linear in the texts it reads and writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringURL;
class cls_StringCut;
class cls_StringParse;
class cls_StringPack;
class cls_StringCode;
class cls_StringCount;
class cls_StringASCII;
class cls_StringCompare;

class cls_String : public Object {
  ZRV_OBJECT(cls_String)
 public:
  // enm_StringReplaceMode: every occurrence, the first, the last.
  static constexpr int32_t ID_StringReplaceALL = 0;
  static constexpr int32_t ID_StringReplaceFIRST = 1;
  static constexpr int32_t ID_StringReplaceLAST = 2;

  cls_String();

  Ref<cls_StringURL> URL() const { return url_; }
  Ref<cls_StringCut> CUT() const { return cut_; }
  Ref<cls_StringParse> PARSE() const { return parse_; }
  Ref<cls_StringPack> PACK() const { return pack_; }
  Ref<cls_StringCode> CODE() const { return code_; }
  Ref<cls_StringCount> count() const { return count_; }
  Ref<cls_StringASCII> ASCII() const { return ascii_; }
  Ref<cls_StringCompare> COMPARE() const { return compare_; }

  // pxString with pSearch replaced by pReplaceWith (see replace). With pResultAsReturn the new
  // text is returned and pxString stays as it is; without, pxString receives the new text and
  // the result is Empty. Raises nothing.
  Variant REPLACE(std::string& pxString, const std::string& pSearch, const std::string& pReplaceWith,
                  int32_t pMode = ID_StringReplaceALL, bool pUsePatterns = false, bool pResultAsReturn = true,
                  bool pIgnoreCases = false);
  // Whether the text from pStartPos (1-based) on matches the wildcard pattern (see match).
  // Neither text changes. Raises nothing.
  bool MATCH(std::string& prString, std::string& prPattern, bool pIgnoreCases = false, int32_t pStartPos = 1);
  // Reads a package into the caller's variables: PACK.UNPACK.
  void UNPACK(std::string& prPackage, ParamArray rData);

  // Replacement of a plain text (or, with usePatterns, of every non-overlapping, leftmost-shortest
  // part that matches a MATCH pattern), comparing upper-cased when ignoreCase:
  // - mode ALL replaces every occurrence. The search starts again at the beginning of the changed
  //   text after each replacement, so a replacement that completes another occurrence is replaced
  //   in turn ("aabb", "ab" -> "" gives ""). When the replacement itself contains the search text
  //   that would never end, so then (and with patterns) the search goes on behind each inserted
  //   replacement. Some replacements rebuild the search text from their neighbours without end
  //   although they do not contain it ("aab", "ab" -> "bbaa"); such chains are followed only up to a
  //   budget proportional to the texts, after which the search also goes on behind the insertions.
  // - mode FIRST replaces the first occurrence, mode LAST the last one (the last found left to
  //   right, for patterns); any other mode counts as ALL.
  // An empty search text, or a pattern of stars only, changes nothing.
  static std::string replace(std::string_view text, std::string_view search, std::string_view with,
                             int32_t mode = ID_StringReplaceALL, bool usePatterns = false, bool ignoreCase = false);
  // Wildcard match of the whole text: "?" is any one character, "*" any run of characters (none
  // too), every other character itself (both sides upper-cased when ignoreCase). An empty text
  // matches only "" and "*". At most text x pattern steps.
  static bool match(std::string_view text, std::string_view pattern, bool ignoreCase = false);
  // The leftmost, then shortest, part of text at or after from that matches pattern as a whole
  // (both already folded when case is to be ignored): {start, length}, or {npos, 0}. A pattern that
  // would match an empty part (stars only, or "") matches nothing. At most text x pattern steps
  // when called repeatedly behind each match.
  static std::pair<size_t, size_t> findPattern(std::string_view text, std::string_view pattern, size_t from = 0);

 private:
  Ref<cls_StringURL> url_;
  Ref<cls_StringCut> cut_;
  Ref<cls_StringParse> parse_;
  Ref<cls_StringPack> pack_;
  Ref<cls_StringCode> code_;
  Ref<cls_StringCount> count_;
  Ref<cls_StringASCII> ascii_;
  Ref<cls_StringCompare> compare_;
};

namespace mdl_Global {
// The calling thread's string service (sys_Global.ESTRING).
Ref<cls_String> hString();
}  // namespace mdl_Global

}  // namespace zrv::stavik
