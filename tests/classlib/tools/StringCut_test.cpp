// The text cutter: pieces around markers, removals, fixed-width fields and the sound key.
#include "classlib/tools/cls_StringCut.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "platform/Text.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

struct PieceCase {
  const char* text;
  const char* part;
  bool emptyIfNotFound;
  const char* fromFirst;
  const char* fromLast;
  const char* toFirst;
  const char* toLast;
};

TEST(StringCut, PiecesAroundAPart) {
  const PieceCase cases[] = {
      {"a.b.c", ".", false, "a", "a.b", "b.c", "c"},
      {"a.b.c", ".", true, "a", "a.b", "b.c", "c"},
      {"a::b::c", "::", false, "a", "a::b", "b::c", "c"},
      {"aXbxc", "x", false, "aXb", "aXb", "c", "c"},  // case-sensitive
      {".a.", ".", false, "", ".a", "a.", ""},
      // not found: the whole text, or "" with the flag
      {"abc", "x", false, "abc", "abc", "abc", "abc"},
      {"abc", "x", true, "", "", "", ""},
      {"", "x", false, "", "", "", ""},
      // an empty part is found at the first character (backwards: behind the last one)
      {"abc", "", true, "", "abc", "abc", ""},
      {"", "", false, "", "", "", ""},
  };
  cls_StringCut cut;
  for (const auto& c : cases) {
    std::string text = c.text;
    const std::string where = std::string("\"") + c.text + "\" at \"" + c.part + "\" flag " +
                              (c.emptyIfNotFound ? "True" : "False");
    EXPECT_EQ(cut.FROMFIRST(text, c.part, c.emptyIfNotFound), c.fromFirst) << "FROMFIRST " << where;
    EXPECT_EQ(cut.FROMLAST(text, c.part, c.emptyIfNotFound), c.fromLast) << "FROMLAST " << where;
    EXPECT_EQ(cut.TOFIRST(text, c.part, c.emptyIfNotFound), c.toFirst) << "TOFIRST " << where;
    EXPECT_EQ(cut.TOLAST(text, c.part, c.emptyIfNotFound), c.toLast) << "TOLAST " << where;
    EXPECT_EQ(text, c.text);
  }
  // The defaults differ: FROM... keep the text when the part is missing, TO... give "".
  EXPECT_EQ(cls_StringCut::fromFirst("abc", "x"), "abc");
  EXPECT_EQ(cls_StringCut::fromLast("abc", "x"), "abc");
  EXPECT_EQ(cls_StringCut::toFirst("abc", "x"), "");
  EXPECT_EQ(cls_StringCut::toLast("abc", "x"), "");
}

TEST(StringCut, Removals) {
  cls_StringCut cut;
  std::string text = "a,b,,c";
  EXPECT_EQ(cut.CHAR(text, ","), "abc");
  EXPECT_EQ(text, "a,b,,c");
  EXPECT_EQ(cls_StringCut::removeAll("aabb", "ab"), "ab");  // one pass, left to right
  EXPECT_EQ(cls_StringCut::removeAll("abcabc", "bc"), "aa");
  EXPECT_EQ(cls_StringCut::removeAll("abc", ""), "abc");  // an empty part removes nothing
  EXPECT_EQ(cls_StringCut::removeAll("", "x"), "");

  EXPECT_EQ(cut.IDENT(std::string("a b\0c \xE4", 7)).toString(), "ABC\xC4");
  EXPECT_EQ(cls_StringCut::ident("Stra\xDF" "e"), "STRA\xDF" "E");  // "ß" has no capital
  std::string spaced(" a\0 b ", 6);
  EXPECT_EQ(cut.SPACES(spaced), "ab");
  EXPECT_EQ(cls_StringCut::spaces("A b"), "Ab");

  std::string name = "C:\\a/b.txt;x";
  EXPECT_EQ(cut.VALID(name).toString(), "Cabtxtx");
  EXPECT_EQ(name, "C:\\a/b.txt;x");
  EXPECT_EQ(cls_StringCut::valid("aBcb", "b"), "aBc");
  EXPECT_EQ(cls_StringCut::valid("", "b"), "");
  EXPECT_EQ(cls_StringCut::valid("abc", ""), "abc");
}

struct LengthCase {
  const char* text;
  int32_t len;
  const char* fill;
  bool alignLeft;
  bool usePoints;
  const char* expected;
};

TEST(StringCut, Length) {
  const LengthCase cases[] = {
      {"1", 4, "0", false, false, "0001"},
      {"1", 4, "0", true, false, "1000"},
      {"ab", 4, "xy", true, false, "abxx"},  // the first character of the fill
      {"ab", 4, "", true, false, "ab  "},    // no fill character: blanks
      {"abcdef", 4, " ", true, false, "abcd"},
      {"abcdef", 4, " ", false, false, "cdef"},
      {"abcdef", 4, " ", true, true, "a..."},
      {"abcdef", 4, " ", false, true, "...f"},
      {"abcdef", 5, " ", true, true, "ab..."},
      {"abcdef", 3, " ", true, true, "abc"},  // too short for points
      {"abcd", 4, "0", false, true, "abcd"},
      {"ab", 0, " ", true, false, ""},
      {"ab", -3, " ", true, false, ""},
  };
  cls_StringCut cut;
  for (const auto& c : cases) {
    std::string text = c.text;
    const Variant r = cut.LENGTH(text, c.len, c.fill, c.alignLeft, c.usePoints);
    EXPECT_EQ(r.toString(), c.expected) << "LENGTH(\"" << c.text << "\", " << c.len << ", \"" << c.fill << "\", "
                                        << c.alignLeft << ", " << c.usePoints << ")";
    EXPECT_EQ(text, c.expected) << "the text receives the result";
  }
}

TEST(StringCut, SoundKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"Meier", "MEIA"},     {"Mayer", "MEIA"},     {"Maier", "MEIA"},          {"Schmidt", "SCHMID"},
      {"Schmitt", "SCHMID"}, {"M\xFCller", "M\xDCLA"}, {"Mueller", "M\xDCLA"}, {"Philipp", "WILIP"},
      {"Fischer", "WISCHA"}, {"", ""},
  };
  cls_StringCut cut;
  for (const auto& [word, key] : cases) {
    std::string text = word;
    EXPECT_EQ(cut.PHOENETIC(text), key) << word;
    EXPECT_EQ(text, word);
  }
}

// The sound key is its replacements applied one after another, each over the whole text from the
// left, then runs of one letter cut to one: checked against that plain form over generated words
// full of the letters and pairs the replacements look for.
TEST(StringCut, SoundKeyIsTheReplacementsInTurn) {
  const std::pair<std::string, std::string> sounds[] = {
      {"\xC4", "E"},   {"\xDF", "SS"},  {"AE", "\xC4"}, {"OE", "\xD6"}, {"UE", "\xDC"}, {"SCH", "\xDF"},
      {"CH", "\xB5"},  {"HE", "\xC4"},  {"CH", "K"},    {"QUE", "K"},   {"CKS", "X"},   {"ER", "A"},
      {"EY", "EI"},    {"AI", "EI"},    {"AY", "EI"},   {"EY", "EI"},   {"TZ", "Z"},    {"ES", "EZ"},
      {"IE", "I"},     {"PH", "W"},     {"V", "W"},     {"F", "W"},     {"B", "P"},     {"H", ""},
      {"B", "P"},      {"G", "K"},      {"C", "K"},     {"S", "Z"},     {"T", "D"},     {"Y", "I"},
      {"\xDF", "SCH"}, {"\xB5", "CH"},
  };
  auto plain = [&](const std::string& word) {
    std::string s = upper(word);
    for (const auto& [search, with] : sounds) {
      std::string out;
      size_t pos = 0;
      for (size_t p = s.find(search); p != std::string::npos; p = s.find(search, pos)) {
        out += s.substr(pos, p - pos) + with;
        pos = p + search.size();
      }
      s = out + s.substr(pos);
    }
    std::string key;
    for (char ch : s)
      if (key.empty() || key.back() != ch) key.push_back(ch);
    return key;
  };
  const char* pieces[] = {"sch", "ch", "e", "r", "s", "t", "z", "h", "ae", "\xE4", "\xDF", "\xB5", "que", "cks", "y",
                          "ai", "ie", "ph", "v", "f", "b", "g", "c", "x", "o", "u", "ee", "ss"};
  std::mt19937 rng(3);
  for (int i = 0; i < 3000; ++i) {
    std::string word;
    for (size_t k = rng() % 9; k > 0; --k) word += pieces[rng() % std::size(pieces)];
    EXPECT_EQ(cls_StringCut::phonetic(word), plain(word)) << word;
  }
}

}  // namespace
