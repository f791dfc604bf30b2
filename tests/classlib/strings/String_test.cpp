// The string service: wildcard matching, replacement, counting, the service object and its
// late-bound surface.
#include "classlib/strings/cls_String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <thread>

#include "classlib/tools/cls_StringCompare.h"
#include "classlib/strings/cls_StringCount.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/strings/cls_StringPack.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/core/sys_Global.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

struct MatchCase {
  const char* text;
  const char* pattern;
  bool ignoreCase;
  int32_t startPos;
  bool expected;
};

TEST(StringMatch, Table) {
  const MatchCase cases[] = {
      // the rules' own cases
      {"", "", false, 1, true},
      {"", "*", false, 1, true},
      {"", "?", false, 1, false},
      {"", "**", false, 1, false},  // an empty text matches only "" and "*"
      {"abc", "*", false, 1, true},
      {"abc", "a?c", false, 1, true},
      {"ABC", "a?c", true, 1, true},
      {"ABC", "a?c", false, 1, false},
      {"xxrunyy", "*run*", false, 1, true},
      {"abc", "*b", false, 1, false},
      {"abc", "bc", false, 2, true},
      // a literal run after "*" may have to be taken at a later occurrence
      {"aba", "*a", false, 1, true},
      {"a.txt.txt", "*.txt", false, 1, true},
      {"A.TXT.TXT", "*.txt", true, 1, true},
      {"mississippi", "m*iss*ppi", false, 1, true},
      {"mississippi", "m*iss*ppx", false, 1, false},
      {"abcbcd", "a*bcd", false, 1, true},
      // "?" is exactly one character, also after "*"
      {"abc", "???", false, 1, true},
      {"abc", "????", false, 1, false},
      {"abc", "*?", false, 1, true},
      {"a", "*??", false, 1, false},
      {"abc", "a*b*c*", false, 1, true},
      {"abc", "ab", false, 1, false},
      {"ab", "abc", false, 1, false},
      {"a?c", "a?c", false, 1, true},
      {"a*c", "a*c", false, 1, true},
      // start positions: below 1 is the whole text, beyond the end an empty text
      {"abc", "abc", false, 0, true},
      {"abc", "abc", false, -5, true},
      {"abc", "", false, 4, true},
      {"abc", "*", false, 10, true},
      {"abc", "?", false, 4, false},
      {"abc", "c", false, 3, true},
      // case folding follows the 1252 table: ä/Ä fold, ß has no capital
      {"\xE4" "bc", "\xC4" "BC", true, 1, true},
      {"\xE4" "bc", "\xC4" "BC", false, 1, false},
      {"\xDF", "SS", true, 1, false},
  };
  auto s = mdl_Global::hString();
  for (const auto& c : cases) {
    std::string text = c.text, pattern = c.pattern;
    EXPECT_EQ(s->MATCH(text, pattern, c.ignoreCase, c.startPos), c.expected)
        << "MATCH(\"" << c.text << "\", \"" << c.pattern << "\", " << c.ignoreCase << ", " << c.startPos << ")";
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(pattern, c.pattern);
  }
}

// Patterns that make a first-occurrence matcher fail and a naive backtracking one explode.
TEST(StringMatch, LongInputsNeedBacktrackingButStayPolynomial) {
  std::string text(5000, 'a');
  EXPECT_FALSE(cls_String::match(text, "*a*a*a*a*a*a*a*a*a*b"));
  text += 'b';
  EXPECT_TRUE(cls_String::match(text, "*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(cls_String::match(text, "*aab"));
  EXPECT_FALSE(cls_String::match(text, "*aaba"));
}

struct ReplaceCase {
  const char* text;
  const char* search;
  const char* with;
  int32_t mode;
  bool ignoreCase;
  const char* expected;
};

TEST(StringReplace, Modes) {
  const ReplaceCase cases[] = {
      {"a,b,c", ",", ".", 0, false, "a.b.c"},
      {"a,b,c", ",", ".", 1, false, "a.b,c"},
      {"a,b,c", ",", ".", 2, false, "a,b.c"},
      {"a,b,c", ",", ".", 7, false, "a.b.c"},  // an unknown mode counts as every occurrence
      {"abc", "", "x", 0, false, "abc"},
      {"", "a", "x", 0, false, ""},
      {"abc", "x", "y", 0, false, "abc"},
      {"aaa", "aa", "b", 0, false, "ba"},
      {"aaa", "aa", "b", 1, false, "ba"},
      {"aaa", "aa", "b", 2, false, "ab"},
      // the search starts again at the beginning: replacements that complete another
      // occurrence are replaced in turn
      {"aabb", "ab", "", 0, false, ""},
      {"aaab", "ab", "b", 0, false, "b"},
      {"xabbx", "ab", "a", 0, false, "xax"},
      // a replacement that contains the search text: the search goes on behind it and ends
      {"a.b.", ".", "..", 0, false, "a..b.."},
      {"aa", "a", "aa", 0, false, "aaaa"},
      {"xax", "a", "A", 0, true, "xAx"},   // contains it only when case is ignored
      {"xAx", "a", "aa", 0, true, "xaax"},
      {"xax", "a", "A", 0, false, "xAx"},  // case-sensitive: plain replacement
      // case folding
      {"Hello HELLO hello", "hello", "bye", 0, true, "bye bye bye"},
      {"Hello HELLO hello", "hello", "bye", 0, false, "Hello HELLO bye"},
      {"Hello HELLO", "hello", "bye", 1, true, "bye HELLO"},
      {"Hello HELLO", "hello", "bye", 2, true, "Hello bye"},
      {"\xE4" "x\xC4", "\xC4", "o", 0, true, "oxo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cls_String::replace(c.text, c.search, c.with, c.mode, false, c.ignoreCase), c.expected)
        << "REPLACE(\"" << c.text << "\", \"" << c.search << "\", \"" << c.with << "\", " << c.mode << ", "
        << c.ignoreCase << ")";
}

TEST(StringReplace, ReturnedOrInPlace) {
  auto s = mdl_Global::hString();
  std::string text = "1,5";
  EXPECT_EQ(s->REPLACE(text, ",", ".").toString(), "1.5");
  EXPECT_EQ(text, "1,5");
  const Variant r = s->REPLACE(text, ",", ".", cls_String::ID_StringReplaceALL, false, false);
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(text, "1.5");
}

// Restart-at-the-beginning semantics as written, step by step (a cap stops endless chains).
std::optional<std::string> naiveRestart(std::string t, const std::string& s, const std::string& r) {
  for (int steps = 0; steps < 300; ++steps) {
    const size_t p = t.find(s);
    if (p == std::string::npos) return t;
    t = t.substr(0, p) + r + t.substr(p + s.size());
  }
  return std::nullopt;
}

// The same without regard to case: found in the capitals, replaced in the text as it is.
std::optional<std::string> naiveRestartIgnoringCase(std::string t, const std::string& s, const std::string& r) {
  for (int steps = 0; steps < 300; ++steps) {
    const size_t p = upper(t).find(upper(s));
    if (p == std::string::npos) return t;
    t = t.substr(0, p) + r + t.substr(p + s.size());
  }
  return std::nullopt;
}

TEST(StringReplace, LinearFormGivesTheRestartResults) {
  std::mt19937 rng(7);
  auto word = [&](size_t maxLen, const char* letters) {
    std::string w(rng() % (maxLen + 1), 'a');
    for (char& ch : w) ch = letters[rng() % std::strlen(letters)];
    return w;
  };
  for (const bool ignoreCase : {false, true}) {
    const char* letters = ignoreCase ? "abAB" : "ab";
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
      std::string search = word(3, letters), with = word(4, letters), text = word(10, letters);
      if (search.empty() || (ignoreCase ? upper(with).find(upper(search)) : with.find(search)) != std::string::npos)
        continue;
      const auto expected =
          ignoreCase ? naiveRestartIgnoringCase(text, search, with) : naiveRestart(text, search, with);
      if (!expected) continue;
      ASSERT_EQ(cls_String::replace(text, search, with, cls_String::ID_StringReplaceALL, false, ignoreCase), *expected)
          << text << " / " << search << " / " << with << " / " << ignoreCase;
      ++compared;
    }
    EXPECT_GT(compared, 5000) << ignoreCase;
  }
}

TEST(StringReplace, EndlessChainsEnd) {
  // "ab" -> "bbaa" rebuilds "ab" in front of every insertion for ever when restarted.
  const std::string out = cls_String::replace("aab", "ab", "bbaa");
  EXPECT_FALSE(out.empty());
  EXPECT_LT(out.size(), 100000u);
  // Chains that end but grow exponentially are cut as well.
  const std::string grown = cls_String::replace(std::string(40, 'a') + "b", "ab", "bba");
  EXPECT_LT(grown.size(), 1000000u);
}

TEST(StringReplace, Patterns) {
  const ReplaceCase cases[] = {
      {"a1b a2b", "a?b", "X", 0, false, "X X"},
      {"a1b a2b", "a?b", "X", 1, false, "X a2b"},
      {"a1b a2b", "a?b", "X", 2, false, "a1b X"},
      {"abcabc", "*c", "X", 0, false, "XX"},      // the shortest part from the leftmost start
      {"abcabc", "b*", "X", 0, false, "aXcaXc"},  // a final "*" takes nothing
      {"xaaby", "a*b", "X", 0, false, "xXy"},
      {"xAbx", "a?", "Y", 0, true, "xYx"},
      {"xAbx", "a?", "Y", 0, false, "xAbx"},
      {"abc", "*", "X", 0, false, "abc"},  // stars alone would match nothing
      {"abc", "**", "X", 0, false, "abc"},
      {"abc", "a*z", "X", 0, false, "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cls_String::replace(c.text, c.search, c.with, c.mode, true, c.ignoreCase), c.expected)
        << "REPLACE(\"" << c.text << "\", \"" << c.search << "\", \"" << c.with << "\", " << c.mode << ", patterns)";
}

struct PartsCase {
  const char* text;
  const char* search;
  bool usePattern;
  bool ignoreCase;
  int32_t beginAt;
  int32_t expected;
};

TEST(StringCount, Parts) {
  const PartsCase cases[] = {
      {"a-b-c", "-", false, false, 1, 2},
      {"aaaa", "aa", false, false, 1, 2},  // occurrences do not overlap
      {"aaa", "aa", false, false, 1, 1},
      {"a-b-c", "-", false, false, 3, 1},
      {"a-b-c", "-", false, false, 4, 1},
      {"a-b-c", "-", false, false, 5, 0},
      {"a-b-c", "-", false, false, 6, 0},  // beyond the text
      {"a-b-c", "-", false, false, 0, 2},
      {"", "-", false, false, 1, 0},
      {"abc", "", false, false, 1, 0},
      {"aAa", "a", false, false, 1, 2},
      {"aAa", "a", false, true, 1, 3},
      {"a1b a2b", "a?b", true, false, 1, 2},
      {"a1b a2b", "A?B", true, true, 1, 2},
      {"abc", "*", true, false, 1, 0},
  };
  auto s = mdl_Global::hString();
  for (const auto& c : cases) {
    std::string text = c.text, search = c.search;
    EXPECT_EQ(s->count()->PARTS(text, search, c.usePattern, c.ignoreCase, c.beginAt), c.expected)
        << "PARTS(\"" << c.text << "\", \"" << c.search << "\", " << c.usePattern << ", " << c.ignoreCase << ", "
        << c.beginAt << ")";
  }
}

TEST(StringService, OneObjectPerThreadWithItsTools) {
  auto s = mdl_Global::hString();
  ASSERT_TRUE(s);
  EXPECT_EQ(mdl_Global::hString(), s);
  EXPECT_TRUE(same(make<sys_Global>()->ESTRING(), s));
  for (const char* tool : {"URL", "CUT", "PARSE", "PACK", "CODE", "count", "ASCII", "COMPARE"}) {
    const Variant first = dispatch::invoke(s, tool);
    ASSERT_TRUE(first.isObject() && first.toObject()) << tool;
    EXPECT_TRUE(same(first.toObject(), dispatch::invoke(s, tool).toObject())) << tool;
  }
  EXPECT_EQ(s->CUT()->typeName(), "cls_StringCut");
  EXPECT_EQ(s->COMPARE()->typeName(), "cls_StringCompare");
  Ref<cls_String> other;
  std::thread([&] { other = mdl_Global::hString(); }).join();
  ASSERT_TRUE(other);
  EXPECT_NE(other, s);
}

TEST(StringService, LateBoundWithTextsByReference) {
  ObjectRef s = mdl_Global::hString();
  std::string text = "a.txt.txt", pattern = "*.TXT";
  EXPECT_TRUE(dispatch::invoke(s, "match", Variant::ref(text), Variant::ref(pattern), true).toBool());
  EXPECT_FALSE(dispatch::invoke(s, "MATCH", Variant::ref(text), Variant::ref(pattern)).toBool());
  EXPECT_EQ(text, "a.txt.txt");

  // In place: the caller's variable receives the new text.
  std::string number = "1,5";
  std::vector<Variant> args{Variant::ref(number), Variant(","), Variant(".")};
  std::vector<NamedArg> named{{"pResultAsReturn", Variant(false)}};
  EXPECT_TRUE(dispatch::call(s, "REPLACE", CallKind::Method, args, named).isEmpty());
  EXPECT_EQ(number, "1.5");

  // Through a tool: LENGTH writes its result back into the caller's text.
  const ObjectRef cut = dispatch::invoke(s, "CUT").toObject();
  std::string field = "1";
  EXPECT_EQ(dispatch::invoke(cut, "LENGTH", Variant::ref(field), 4, "0", false).toString(), "0001");
  EXPECT_EQ(field, "0001");
  std::string path = "C:\\t\\ZRV_Tool.exe";
  EXPECT_EQ(dispatch::invoke(dispatch::invoke(s, "URL").toObject(), "PREFIX", path).toString(), "ZRV_Tool");
}

TEST(StringService, UnpackForwardsToThePackagePacker) {
  auto s = mdl_Global::hString();
  std::string package = "8\x08" "a\x08" "3\x08" "7\x08";
  std::string text;
  int32_t number = 0;
  std::vector<Variant> refs{Variant::ref(text), Variant::ref(number)};
  s->UNPACK(package, refs);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(number, 7);
  // PACK through late binding gives the same text back.
  std::vector<Variant> values{Variant("a"), Variant(7)};
  EXPECT_EQ(dispatch::call(s->PACK(), "PACK", CallKind::Method, values).toString(), package);
}

}  // namespace
