/*
 * Pins down the byte string STRING, above all where its operations disagree with each other. A
 * STRING knows its length and can hold zero bytes, but copying, assignment and the functions that
 * return a new string stop at the first one. The tests therefore compare through stringBytes,
 * which reads the buffer by length and never goes through such a copy. Tables of cases carry a
 * description that is printed when a row fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/String.h"

using zrv::nerrix::STRING;

namespace {

// An empty STRING may have no buffer at all, so the pointer is tested before it is used.
std::string stringBytes(const STRING& s) { return s.buffer ? std::string(s.buffer, static_cast<size_t>(s.LEN())) : std::string(); }

const char kWithZero[] = {'a', 'b', 0, 'c', 'd'};

// The count passed to SET carries the bytes past the zero. All five survive only while the result
// is not copied, so callers initialise their local straight from this call.
STRING withZero() {
  STRING s;
  s.SET(kWithZero, 5);
  return s;
}

}  // namespace

TEST(EngineString, BytesKeepZerosButCopiesEndAtTheFirstZero) {
  STRING s = withZero();
  EXPECT_EQ(s.LEN(), 5);
  // The size includes a closing zero byte: 5 + 1.
  EXPECT_EQ(s.size, 6);
  EXPECT_EQ(s.PEEK(2), 0);
  EXPECT_EQ(s.PEEK(3), 'c');

  STRING target("x");
  // CONCAT goes by length, so "x" grows to 6 bytes with the zero inside, while the copies below
  // keep just "ab".
  target.CONCAT(s);
  EXPECT_EQ(stringBytes(target), std::string("x") + std::string(kWithZero, 5));

  STRING copied(s);
  STRING assigned;
  assigned = s;
  EXPECT_EQ(stringBytes(copied), "ab");
  EXPECT_EQ(stringBytes(assigned), "ab");
  EXPECT_EQ(stringBytes(s.LEFT(5)), "ab");
  EXPECT_EQ(stringBytes(s.UCASE()), "AB");
  EXPECT_EQ(stringBytes(s + "z"), "abz");

  STRING zero;
  zero.SET('\0');
  EXPECT_EQ(zero.LEN(), 1);
  // The source has length 1, but its only byte is a zero, so the copy has nothing left.
  EXPECT_TRUE(STRING(zero).EMPTY());
}

TEST(EngineString, ConcatOfItselfDoublesTheBytes) {
  STRING s = withZero();
  // The argument is the very string being enlarged, so its old bytes must still be readable while
  // the new buffer is filled.
  s.CONCAT(s);
  EXPECT_EQ(stringBytes(s), std::string(kWithZero, 5) + std::string(kWithZero, 5));
}

TEST(EngineString, LongsAreSpacesInTheConstructorAndDigitsElsewhere) {
  EXPECT_EQ(stringBytes(STRING(int32_t{3})), "   ");
  STRING s;
  s = int32_t{3};
  EXPECT_EQ(stringBytes(s), "3");
  s = int32_t{-45};
  EXPECT_EQ(stringBytes(s), "-45");
  STRING t("ab");
  // INSERT treats a long as the constructor does and adds three spaces, whereas CONCAT below
  // writes the digits "12".
  t.INSERT(0, int32_t{3});
  EXPECT_EQ(stringBytes(t), "   ab");
  t.CONCAT(int32_t{12});
  EXPECT_EQ(stringBytes(t), "   ab12");
  EXPECT_EQ(stringBytes(STRING('x', 3)), "xxx");
  EXPECT_TRUE(STRING('x', 0).EMPTY());
}

TEST(EngineString, Parts) {
  STRING abc("abc");
  STRING hello("hello");
  struct Case {
    const char* what;
    STRING got;
    const char* want;
  } cases[] = {
      {"MID with count 0 is empty", hello.MID(2, 0), ""},
      {"operator() with count 0 runs to the end", hello(2, 0), "llo"},
      {"MID with a negative start starts at 0", hello.MID(-5, 2), "he"},
      {"MID past the end is empty", abc.MID(10, 1), ""},
      {"MID with a negative count runs to the end", hello.MID(1, -1), "ello"},
      {"MID cut at the end", hello.MID(3, 10), "lo"},
      {"operator() with a count", hello(1, 3), "ell"},
      {"LEFT beyond the length", abc.LEFT(10), "abc"},
      {"LEFT of 0", abc.LEFT(0), ""},
      {"RIGHT", hello.RIGHT(2), "lo"},
      {"RIGHT beyond the length", abc.RIGHT(9), "abc"},
      {"TRIM keeps CR and LF", STRING(" \t\bx y\r\n").TRIM(true, true), "x y\r\n"},
      {"TRIM of tabs and spaces at both ends", STRING("\t a \t").TRIM(true, true), "a"},
      {"TRIM left only", STRING("  a  ").TRIM(true, false), "a  "},
      {"TRIM right only", STRING("  a  ").TRIM(false, true), "  a"},
      {"TRIM of blanks only", STRING(" \t ").TRIM(true, true), ""},
      {"PATH keeps the backslash", STRING("c:\\data\\x.bmp").PATH(), "c:\\data\\"},
      {"FILENAME", STRING("c:\\data\\x.bmp").FILENAME(), "x.bmp"},
      {"PATH without a backslash", STRING("x.bmp").PATH(), ""},
      {"FILENAME without a backslash", STRING("x.bmp").FILENAME(), ""},
      {"PATH does not split on slashes", STRING("c:/data/x.bmp").PATH(), ""},
      {"FILENAME does not split on slashes", STRING("c:/data/x.bmp").FILENAME(), ""},
      {"UCASE maps umlauts only", STRING("a\xE4\xE9z").UCASE(), "A\xC4\xE9Z"},
      {"LCASE maps umlauts only", STRING("A\xC4\xC9Z").LCASE(), "a\xE4\xC9z"},
  };
  // A count of 0 separates the two ways to cut: MID returns nothing, operator() runs to the end. A
  // negative start moves to 0 without shortening the count, so MID(-5, 2) of "hello" gives "he".
  // In the case rows \xE4 and \xC4 are a pair that is mapped, while \xE9 and \xC9 stay as they
  // are.
  for (auto& c : cases) EXPECT_EQ(stringBytes(c.got), c.want) << c.what;
}

TEST(EngineString, EditingInPlace) {
  STRING s("abcdef");
  s.ERASE(1, 2);
  EXPECT_EQ(stringBytes(s), "adef");
  s.INSERT(0, "x");
  EXPECT_EQ(stringBytes(s), "xadef");
  // A position past the end is no error; the character is appended.
  s.INSERT(99, 'z');
  EXPECT_EQ(stringBytes(s), "xadefz");
  s.INSERT(2, STRING("--"));
  EXPECT_EQ(stringBytes(s), "xa--defz");
}

TEST(EngineString, SingleBytes) {
  STRING s("abc");
  // Outside the string PEEK gives 0, which looks the same as a stored zero byte; only LEN tells
  // them apart.
  EXPECT_EQ(s.PEEK(-1), 0);
  EXPECT_EQ(s.PEEK(3), 0);
  EXPECT_EQ(s(1), 'b');
  // Index 3 is where the closing zero of "abc" sits. POKE must neither overwrite it nor lengthen
  // the string.
  s.POKE(3, 'x');
  s.POKE(-1, 'x');
  EXPECT_EQ(stringBytes(s), "abc");
  s.POKE(0, 'z');
  EXPECT_EQ(stringBytes(s), "zbc");
}

TEST(EngineString, ComparisonAndCase) {
  STRING empty1, empty2, a("a"), b("b");
  EXPECT_TRUE(empty1 == empty2);
  EXPECT_TRUE(empty1 == "");
  EXPECT_TRUE(empty1 < a);
  EXPECT_TRUE(empty1 < "a");
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(b > "a");
  EXPECT_TRUE(a <= "a");
  EXPECT_TRUE(a >= a);
  EXPECT_TRUE(a != b);
  EXPECT_EQ(STRING("abc").COMPARE("ABC", false), 0);
  EXPECT_NE(STRING("abc").COMPARE("ABC", true), 0);
  // Ignoring case follows the same letter pairs as UCASE and LCASE: \xE4 equals \xC4, but \xE9 and
  // \xC9 remain different.
  EXPECT_EQ(STRING("\xE4").COMPARE("\xC4", false), 0);
  EXPECT_NE(STRING("\xE9").COMPARE("\xC9", false), 0);
}

TEST(EngineString, Instr) {
  STRING hello("hello");
  EXPECT_EQ(hello.INSTR("lo", 0, true), 3);
  EXPECT_EQ(hello.INSTR("lo", 4, true), -1);
  EXPECT_EQ(hello.INSTR("LO", 0, false), 3);
  EXPECT_EQ(hello.INSTR("LO", 0, true), -1);
  // The start position itself is searched too: "hello" has an l at 2 and 3, and a search from 3
  // returns 3.
  EXPECT_EQ(hello.INSTR("l", 3, true), 3);
  EXPECT_EQ(hello.INSTR("", 0, true), -1);
  EXPECT_EQ(hello.INSTR(STRING(), 0, true), -1);
  EXPECT_EQ(hello.INSTR(STRING("ell"), -3, true), 1);
  // The first zero byte ends the search; an empty text finds a zero byte.
  STRING s = withZero();
  EXPECT_EQ(s.INSTR("cd", 0, true), -1);
  // Index 2 holds the zero byte, so the empty text is found there, while "cd" at index 3 lies
  // behind it and is out of reach.
  EXPECT_EQ(s.INSTR("", 0, true), 2);
}

TEST(EngineString, TruthValues) {
  // Blanks around the word do not matter, German and English words both count, and so do numbers
  // other than 0. Unknown text such as "abc" is false.
  for (const char* t : {" ja\t", "Yes", "-1", "2.5", "WAHR", "true"}) EXPECT_TRUE(STRING(t).BOOL()) << t;
  for (const char* t : {"nein", "0", "", "abc", "FALSCH", "no"}) EXPECT_FALSE(STRING(t).BOOL()) << t;
}

TEST(EngineString, NumbersAndConversions) {
  // Reading stops at the first character that cannot belong to the number, so trailing letters do
  // no harm.
  EXPECT_EQ(STRING("42abc").LONG(), 42);
  EXPECT_EQ(STRING().LONG(), 0);
  EXPECT_DOUBLE_EQ(STRING("2.5e1x").DOUBLE(), 25.0);
  STRING d;
  d = 0.25;
  EXPECT_DOUBLE_EQ(d.VALUE(), 0.25);
  STRING empty;
  // The conversion to char* always gives something readable, here a single zero byte, whereas
  // GETCHARS reports an empty string as a null pointer.
  char* p = empty;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, 0);
  EXPECT_EQ(empty.GETCHARS(), nullptr);
  STRING r;
  r.RESIZE(3, false);
  // Without keeping the old content only the length is promised, so the bytes are not looked at.
  EXPECT_EQ(r.LEN(), 3);
  STRING k("abcdef");
  k.RESIZE(3, true);
  EXPECT_EQ(stringBytes(k), "abc");
  k.RESIZE(0, true);
  EXPECT_TRUE(k.EMPTY());
  // At length 0 not even the closing zero is counted, unlike the length + 1 of a filled string.
  EXPECT_EQ(k.size, 0);
}
