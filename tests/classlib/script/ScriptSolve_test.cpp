// The term solver: operator classes from left to right, signs, groups and calls, quoted texts,
// and the terms it cannot solve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "tests/classlib/script/ScriptSupport.h"

namespace zrv::stavik {
namespace {

TEST(ScriptSolve, NumbersTable) {
  struct Case {
    const char* term;
    double value;
  } cases[] = {
      {"2^3^2", 64}, {"2+3*4", 14},   {"10-2-3", 5},   {"(1+2)*3", 9},  {"-5+2", -3},     {"1 2", 12},
      {"7%3", 1},    {"7\\2", 3},     {"1<2", 1},      {"2<1", 0},      {"1<>2", 1},      {"2=2", 1},
      {"6&3", 2},    {"6|3", 7},      {"0.1+0.2", 0.3}, {"2*(3+(4-1))", 12}, {"1/4", 0.25}, {"-2*-1", 0},
  };
  for (const Case& c : cases) {
    auto s = make<cls_Script>();
    Variant r;
    s->SOLVE(c.term, r);
    if (std::string(c.term) == "-2*-1") {
      EXPECT_EQ(s->CONTROL()->ERRORID, ID_ScriptError_CouldNotSolve);  // "*-" is no operator
      continue;
    }
    EXPECT_EQ(s->CONTROL()->ERRORID, 0) << c.term << ": " << s->CONTROL()->ERRORMESSAGE;
    EXPECT_NEAR(r.toDouble(), c.value, 1e-12) << c.term;
  }
}

TEST(ScriptSolve, UnsolvableTerms) {
  struct Case {
    const char* term;
    int32_t id;
    int32_t level;
  } cases[] = {
      {"3*-2", 3000, 30}, {"1<=2", 3000, 30}, {"1>=2", 4001, 1000}, {"+", 4001, 1000}, {"1+", 3000, 30},
      {"1/0", 3000, 30},
  };
  for (const Case& c : cases) {
    auto s = make<cls_Script>();
    Variant r("unchanged");
    s->SOLVE(c.term, r);
    EXPECT_EQ(s->CONTROL()->ERRORID, c.id) << c.term;
    EXPECT_EQ(s->CONTROL()->ERRORLEVEL, c.level) << c.term;
    EXPECT_EQ(r.toString(), "unchanged") << c.term;
  }
  auto s = make<cls_Script>();
  Variant r;
  s->SOLVE("3*-2", r);
  EXPECT_EQ(s->CONTROL()->ERRORMESSAGE, "3*-2");
}

TEST(ScriptSolve, TextsCallsAndNames) {
  auto s = scripttest::ran(
      "long n = 4;\r\n"
      "class c = (long m = 1;);\r\n"
      "void f;\r\n"
      "f(long a, long b) = (RETURN(a() * 10 + b()););\r\n");
  ASSERT_EQ(s->CONTROL()->ERRORID, 0);
  struct Case {
    const char* term;
    const char* text;
  } cases[] = {
      {"\"ab\" + 1", "\"ab1\""},
      {"\"a;b\" + \"c\"", "\"a;bc\""},
      {"n() + 1", "5"},
      {"f(1;2)", "12"},
      {"f(1,2)", "12"},
      {"f(1;2;3)", "12"},  // extra arguments are ignored
      {"LEN(\"a;b,c\")", "5"},
      {"()", ""},
  };
  for (const Case& c : cases) {
    Variant r;
    s->SOLVE(c.term, r);
    EXPECT_EQ(scriptValueText(r), c.text) << c.term;
  }
  Variant obj;
  s->SOLVE("c", obj);
  EXPECT_TRUE(obj.isObject() && obj.objectRef());
  Variant plain(int32_t{1});
  s->SOLVE("n", plain);  // a plain variable has no sub-script: Nothing
  EXPECT_TRUE(plain.isObject() && !plain.objectRef());
}

// Brackets that give numbers and brackets that give texts take different ways through the
// reduction; one term must answer alike whichever it met before.
TEST(ScriptSolve, NumberAndTextBracketsAgree) {
  auto numbers = scripttest::ran("long v = 3;");
  auto texts = scripttest::ran("string v = \"a\";");
  ASSERT_EQ(numbers->CONTROL()->ERRORID, 0);
  ASSERT_EQ(texts->CONTROL()->ERRORID, 0);
  struct Case {
    const char* term;
    const char* withNumber;
    const char* withText;
  } cases[] = {
      {"v() + 1", "4", "\"a1\""},
      {"1 + v()", "4", "\"1a\""},
      {"-v() * 2 + 10", "4", "10"},  // a sign reads a text as 0
      {"v() < 4", "1", "0"},      // numbers sort before texts
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      Variant n, t;
      numbers->SOLVE(c.term, n);
      texts->SOLVE(c.term, t);
      EXPECT_EQ(scriptValueText(n), c.withNumber) << c.term;
      EXPECT_EQ(scriptValueText(t), c.withText) << c.term;
    }
  }
  // A call that answers a number as text reduces as the number would.
  for (const char* term : {"UCASE(v()) + 1", "-UCASE(v()) * 2 + 10", "2 ^ UCASE(v())"}) {
    Variant viaText, viaNumber;
    numbers->SOLVE(term, viaText);
    std::string plain(term);
    plain.replace(plain.find("UCASE(v())"), 10, "v()");
    numbers->SOLVE(plain, viaNumber);
    EXPECT_EQ(scriptValueText(viaText), scriptValueText(viaNumber)) << term;
  }
}

// A term is scanned once and solved many times: every solve takes the values of its calls anew,
// and a number between two steps still behaves as the text it is written as (15 significant
// digits), so sums of decimals land where the written form puts them.
TEST(ScriptSolve, RepeatedTermsTakeNewValuesAndKeepTheWrittenPrecision) {
  auto s = scripttest::ran(
      "double x = 0;\r\n"
      "long n = 0;\r\n"
      "WHILE(n() < 10) = (x = x() + 0.1; n = n() + 1;);\r\n"
      "double third = 1/3*3;\r\n");
  ASSERT_EQ(scripttest::errorId(s), 0) << s->CONTROL()->ERRORMESSAGE;
  EXPECT_EQ(scripttest::global(s, "n").toDouble(), 10);
  EXPECT_EQ(scripttest::global(s, "x").toDouble(), 1.0);  // 0.1 added ten times as doubles is 0.9999999999999999
  EXPECT_EQ(scripttest::global(s, "third").toDouble(), 0.999999999999999);

  auto other = scripttest::ran("long n = 7;\r\n");
  struct Case {
    const Ref<cls_Script>* script;
    const char* term;
    const char* text;
  } cases[] = {
      {&s, "n() + 1", "11"},
      {&other, "n() + 1", "8"},
      {&s, "\"v\" + 1/4", "\"v0.25\""},
      {&s, "\"v\" + 2.50", "\"v2.50\""},
      {&s, "\"v\" + 1/3", "\"v0.333333333333333\""},
      {&s, "-n()", "-10"},
      {&s, "2*(-n())", "-20"},
  };
  for (const Case& c : cases) {
    Variant r;
    (*c.script)->SOLVE(c.term, r);
    EXPECT_EQ(scriptValueText(r), c.text) << c.term;
  }
}

TEST(ScriptSolve, NumbersWrittenBackScanAsOneNumber) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {1e20, "100000000000000000000"}, {1e-7, "0.0000001"},  {-2.5, "-2.5"}, {0.1 + 0.2, "0.3"},
      {123456789012345678.0, "123456789012346000"}, {0, "0"}, {-0.0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(scriptValueText(Variant(c.v)), c.text) << c.v;
}

}  // namespace
}  // namespace zrv::stavik
