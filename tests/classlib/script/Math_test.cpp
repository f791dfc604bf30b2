// The calculator: number reading, term evaluation with its 15-digit intermediate results, named
// values, the small numeric members, and how clients reach the shared instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "classlib/core/sys_Global.h"
#include "classlib/tools/MathNumbers.h"
#include "classlib/script/cls_Math.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"

namespace zrv::stavik {
namespace {

int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// The general 15-digit text of a result, which is how the framework shows and compares them.
std::string text15(double v) {
  char buf[40];
  return std::string(buf, math::general15(v, buf));
}

class MathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = locale::current();
    locale::set(locale::forTag("de-DE"));  // written-back numbers then carry "," inside CALC
  }
  void TearDown() override { locale::set(saved_); }
  Ref<cls_Math> math_ = make<cls_Math>();
  LocaleSettings saved_;
};

struct ValueCase {
  const char* text;
  double value;
};

TEST_F(MathTest, ValueReadsNumbersLikeTheConverterAndUpperCasesTheCallersText) {
  const ValueCase cases[] = {
      {"", 0},          {"ABC", 0},     {"12ABC", 12},   {" 3,5 ", 3.5},   {"1.234,5", 1.234},
      {"-7", -7},       {"2EP3", 2000}, {"2E+3", 2000},  {"2e+3", 2000},   {"2EM3", 0.002},
      {"2E-3", 0.002},  {"5EP", 5},     {"STEP", 0},     {"1e+5x", 1e5},   {"&hff", 255},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    EXPECT_DOUBLE_EQ(math_->VALUE(t), c.value) << c.text;
    EXPECT_EQ(t, upper(c.text)) << c.text;
    EXPECT_DOUBLE_EQ(cls_MathConvert::read(c.text), c.value) << c.text;
  }
  std::string lower = "2e+3";
  math_->VALUE(lower);
  EXPECT_EQ(lower, "2E+3");
}

TEST_F(MathTest, ValueOfDeeplyNestedExponentFormsReadsZero) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "1EP";
  deep += "0";
  EXPECT_EQ(math_->VALUE(deep), 0);
  // A few levels are ordinary: 1 x 10^(0 x 10^0).
  std::string shallow = "1EP0EP0";
  EXPECT_EQ(math_->VALUE(shallow), 1);
}

struct CalcCase {
  const char* term;
  double value;
  const char* lastError;
};

TEST_F(MathTest, CalcEvaluatesTermsByLevelsFromLeftToRight) {
  const CalcCase cases[] = {
      {"1 + 2 * 3", 7, ""},
      {"(1 + 2) * 3", 9, ""},
      {"2^3^2", 64, ""},
      {"-2^2", 4, ""},
      {"2^-1", 0.5, ""},
      {"8 / 4 / 2", 1, ""},
      {"7 % 3", 1, ""},
      {"-7 % 3", -1, ""},
      {"7.5 % 2", 0, ""},
      {"6.5 % 4", 2, ""},
      {"7 \\ 2", 3, ""},
      {"-7 \\ 2", -3, ""},
      {"* 5", 0, ""},
      {"*", 0, ""},
      {"3,5 * 2", 7, ""},
      {"2 * (3 + 4", 14, ""},
      {"2) + 3", 5, ""},
      {"2(3)", 3, ""},
      {"1 000 + 1", 1001, ""},
      {"5 - - 3", 8, ""},
      {"2 * -3", -6, ""},
      {": + 3", 3, ""},  // ":" stands where an operand should and reads as 0
      {"sin(0)", 0, ""},
      {"S IN(0)", 0, ""},
      {"ABS(-2) + Int(-1.5)", 0, ""},
      {"ARCSIN(1)", 1.5707963267949, ""},
      {"LOG(1000) + LN(1)", 3, ""},
      {"FOO(2)", 2, "Invalid function: FOO"},
      {"FOO(2) + (1)", 3, ""},  // the later group's own CALC empties the diagnostic
      {"2 * X", 0, "Unresolved character: X"},
      {"2 * x + ab", 0, "Unresolved character: b"},
      {"1E+5", 100000, "Unresolved character: P"},
      {"-1E+5", -100000, ""},
      {"1e+5", 6, "Unresolved character: e"},  // lower-case e is no exponent: operands 1e and 5
      {"(1E+20)", 1e20, "Unresolved character: E"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(math_->CALC(c.term), c.value) << c.term;
    EXPECT_EQ(math_->LASTERROR(), c.lastError) << c.term;
  }
}

TEST_F(MathTest, IntermediateResultsCarryFifteenSignificantDigits) {
  const CalcCase cases[] = {
      {"1 / 3", 0.333333333333333, ""},
      {"1 / 3 * 3", 0.999999999999999, ""},
      {"2^0.5", 1.4142135623731, ""},
      {"0.1 + 0.2", 0.3, ""},  // not 0.30000000000000004
      {"(2 / 3) * 3", 2, ""},
      {"1.23456789012345678", 1.23456789012345678, ""},  // a lone operand is read in full
      {"(1.23456789012345678)", 1.23456789012346, ""},
      {"10 ^ 20 * 3", 3e20, ""},  // letters are looked for before the reduction
  };
  for (const auto& c : cases) {
    EXPECT_EQ(math_->CALC(c.term), c.value) << c.term;
    EXPECT_EQ(math_->LASTERROR(), c.lastError) << c.term;
  }
  // An exponent form reads back as mantissa times a power of ten, which is what CALC continues with.
  EXPECT_EQ(math_->CALC("(1 / 3 * 10^-7) * 1"), math::pow10(-8) * 3.33333333333333);
  EXPECT_EQ(text15(math_->CALC("1 / 7")), "0.142857142857143");
}

TEST_F(MathTest, CalcRaisesMathCalcForTermsItCannotReduce) {
  const char* failing[] = {
      "", "()", "5 *", "(2)(3)", "2 < 3", "5 % 0", "SQR(-1)", "+", "2 +", "sin()", "LN(0)",
      "(-8)^(1/3)", "2147483648 % 2", "(-2147483648) \\ (-1)", "1 / 0", "0^-1", "HYPSIN(1000)",
      "1E400", "(2) 3", "&HFF",
  };
  for (const char* term : failing) {
    try {
      math_->CALC(term);
      ADD_FAILURE() << "no error for " << term;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::Framework) << term;
      EXPECT_EQ(e.source(), "MATH_CALC") << term;
      EXPECT_EQ(e.description(), "Term coul not be parsed! Check syntax.") << term;
    }
  }
}

TEST_F(MathTest, LastErrorKeepsWhatWasRecordedBeforeAFailure) {
  EXPECT_THROW(math_->CALC("FOO(1) < 2"), Error);
  EXPECT_EQ(math_->LASTERROR(), "Invalid function: FOO");
  math_->letLASTERROR("set by client");
  EXPECT_EQ(math_->LASTERROR(), "set by client");
  math_->CALC("1");
  EXPECT_EQ(math_->LASTERROR(), "");
}

// What one CALC of a text gives: its value or its failure, and the diagnostic it leaves.
struct Outcome {
  bool ok;
  double value;
  std::string lastError;
  bool operator==(const Outcome&) const = default;
};
Outcome outcomeOf(cls_Math& math, const std::string& term) {
  Outcome o{};
  o.ok = math.tryCalc(term, o.value);
  if (!o.ok) o.value = 0;
  o.lastError = math.LASTERROR();
  return o;
}

TEST_F(MathTest, TextsSeenBeforeGiveWhatTheyGaveTheFirstTime) {
  // Recent texts are kept compiled and those made of constants alone folded to their value: each
  // text, again and again among others, gives what a calculator that never saw it gives. The
  // texts cover values, failures, diagnostics, exponent forms on the way, functions, signs and the
  // operators the folding leaves to the general way.
  const std::string terms[] = {
      "1 + 2 * 3", "(4 + 5) * (2 - 7) / 5", "2^10 - 3 * (7 + 1)", "SIN(0) + COS(0) * 3.5", "-(2 + 3) * -4",
      "1 / 3 * 3", "(1 / 3 * 10^-7) * 1", "10 ^ 20 * 3", "(1E+20)", "1E+5", "-1E+5", "2 * X", "FOO(2)",
      "FOO(2) + (1)", "FOO(1) < 2", "7 % 3", "-7 \\ 2", "1 / 0", "5 *", "", "()", "--5", "* 5", ": + 3",
      "2 * (3 + 4", "0.1 + 0.2", "HYPSIN(1000)", "SQR(-1)", "2^0.5", "1.23456789012345678",
      "(1.23456789012345678)", "12.75 * 8 - (3.5 + 0.25) * 16", "1E400", "(2) 3",
  };
  std::vector<Outcome> expected;
  for (const std::string& t : terms) expected.push_back(outcomeOf(*make<cls_Math>(), t));
  for (int round = 0; round < 3; ++round)
    for (size_t k = 0; k < std::size(terms); ++k)
      EXPECT_EQ(outcomeOf(*math_, terms[k]), expected[k]) << terms[k] << " in round " << round;
  // More texts than are kept, and one too long to keep, still give their own values.
  std::string longSum = "0";
  for (int i = 0; i < 2000; ++i) longSum += "+1";
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 100; ++i) EXPECT_EQ(math_->CALC(std::to_string(i) + " * 2"), 2 * i);
    EXPECT_EQ(math_->CALC(longSum), 2000);
  }
}

TEST_F(MathTest, RandomTermsAreEvaluatedAfreshEachTime) {
  std::set<double> seen;
  for (int i = 0; i < 20; ++i) seen.insert(math_->CALC("RND(1000000) + 1"));
  EXPECT_GT(seen.size(), 1u);
}

TEST(MathNumbers, PassageIsTheValueOfTheFifteenDigitText) {
  // The text route written out: the general 15-digit text, read back.
  auto viaText = [](double v) {
    char buf[40];
    const size_t n = math::general15(v, buf);
    const char* e = std::find(buf, buf + n, 'E');
    double mantissa = 0;
    std::from_chars(buf, e, mantissa);
    if (e == buf + n) return math::Passage{mantissa, false};
    int exponent = 0;
    std::from_chars(e + 2, buf + n, exponent);
    return math::Passage{math::scale10(mantissa, e[1] == '-' ? -exponent : exponent), true};
  };
  std::vector<double> values = {0.1 + 0.2, 1.0 / 3, 2.5, 0.001, 0.000999, 0.0001, 99999999999999.9,
                                123456789012345.6, 1e14, 1e15 - 0.5, 12.75, 1e-5, 3e20, 0.3};
  uint64_t x = 88172645463325252ull;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  for (int i = 0; i < 20000; ++i) {
    const double m = static_cast<double>(next() % 1000000000000000ull >> (next() % 50));
    values.push_back(m / math::exactPow10(static_cast<int>(next() % 12)));
    values.push_back(std::bit_cast<double>((next() & 0x000FFFFFFFFFFFFFull) | (uint64_t{1013 + next() % 60} << 52)));
  }
  for (double v : values)
    for (double signed_ : {v, -v}) {
      const math::Passage got = math::passage(signed_);
      const math::Passage want = viaText(signed_);
      ASSERT_EQ(got.value, want.value) << text15(signed_);
      ASSERT_EQ(got.exponentForm, want.exponentForm) << text15(signed_);
    }
}

TEST_F(MathTest, DeepAndLongTermsEndWithoutExhaustingTheStack) {
  const std::string deep(100000, '(');
  EXPECT_THROW(math_->CALC(deep + "1"), Error);
  std::string nested;
  for (int i = 0; i < cls_Math::kMaxGroupDepth; ++i) nested += "(";
  EXPECT_EQ(math_->CALC(nested + "2+3"), 5);  // unclosed groups run to the end
  std::string sum = "0";
  for (int i = 0; i < 100000; ++i) sum += "+1";
  EXPECT_EQ(math_->CALC(sum), 100000);
  std::string signs = "1";
  for (int i = 0; i < 50000; ++i) signs += "*-1";
  EXPECT_EQ(math_->CALC(signs), 1);
}

struct Pair {
  const char* name;
  Variant value;
};

Variant pairs(std::initializer_list<Pair> list) {
  Array a(VarType::Variant, 0, static_cast<int32_t>(list.size() * 2) - 1);
  int32_t i = 0;
  for (const auto& p : list) {
    a.set(i++, Variant(p.name));
    a.set(i++, p.value);
  }
  return Variant(std::move(a));
}

TEST_F(MathTest, SolveSubstitutesNamedValues) {
  struct Case {
    const char* term;
    Variant vars;
    double value;
  };
  const Case cases[] = {
      {"A * B", pairs({{"A", 2}, {"B", 3}}), 6},
      {"a + 1", pairs({{"A", 2}}), 3},
      {"WIDTH * HEIGHT", pairs({{"WIDTH", 2}, {"HEIGHT", 3}}), 6},
      {"X^2", pairs({{"X", -3}}), 9},
      {"2 - X", pairs({{"X", -3}}), 5},
      {"2-X", pairs({{"X", -3}}), 5},
      {"2 * X", pairs({{"X", -3}}), -6},
      {"X * 2", pairs({{"X", 1.5}}), 3},
      {"X * 2", pairs({{"X", "1,25"}}), 2.5},
      {"X + X", pairs({{"X", 1}, {"X", 5}}), 2},  // the first pair of a name wins
      {"Y + 1", pairs({{"X", 1}}), 1},
      {"", Variant(Array(VarType::Variant, 0, -1)), 0},
      {"!2 < 3", pairs({{"X", 1}}), 0},
  };
  for (const auto& c : cases) {
    Variant vars = c.vars;
    EXPECT_EQ(math_->SOLVE(c.term, vars), c.value) << c.term;
  }
  Variant v = pairs({{"Y", 1}});
  math_->SOLVE("Z + 1", v);
  EXPECT_EQ(math_->LASTERROR(), "Unresolved character: Z");
}

TEST_F(MathTest, SolveFailuresPassUnlessTheTermIsSilent) {
  Variant ok = pairs({{"X", 1}});
  EXPECT_THROW(math_->SOLVE("2 < 3", ok), Error);
  EXPECT_EQ(math_->SOLVE("!2 < 3", ok), 0);

  Variant notArray("X");
  EXPECT_EQ(errorOf([&] { math_->SOLVE("X + 1", notArray); }), err::TypeMismatch);
  EXPECT_EQ(math_->SOLVE("!X + 1", notArray), 1);

  Variant fromOne(Array(VarType::Variant, 1, 2));
  fromOne.arrayMut().set(1, Variant("X"));
  fromOne.arrayMut().set(2, Variant(5));
  EXPECT_EQ(errorOf([&] { math_->SOLVE("X + 1", fromOne); }), err::Subscript);

  Variant noValue(Array::ofValues({Variant("X")}));
  EXPECT_EQ(errorOf([&] { math_->SOLVE("X + 1", noValue); }), err::Subscript);
  EXPECT_EQ(math_->SOLVE("!X + 1", noValue), 1);  // the name stays and reads as 0

  Variant badValue = pairs({{"X", "abc"}, {"Y", 4}});
  EXPECT_EQ(errorOf([&] { math_->SOLVE("X + Y", badValue); }), err::TypeMismatch);
  EXPECT_EQ(math_->SOLVE("!X + Y", badValue), 4);
}

TEST_F(MathTest, SolveLooksUpManyNamesInListOrder) {
  // 300 pairs N1 = 1 ... N300 = 300, then N7 again: the first pair of a name wins, whatever the
  // order of lookups, and names compare without regard to case.
  Array a(VarType::Variant, 0, 601);
  for (int32_t i = 0; i < 300; ++i) {
    a.set(2 * i, Variant("N" + std::to_string(i + 1)));
    a.set(2 * i + 1, Variant(i + 1));
  }
  a.set(600, Variant("n7"));
  a.set(601, Variant(1000));
  Variant vars(std::move(a));
  EXPECT_EQ(math_->SOLVE("n300 + N1 + n7 + N150 - N7", vars), 451);
  EXPECT_EQ(math_->SOLVE("N2 * N3", vars), 6);

  // A name that cannot be read as text fails every lookup that reaches it (the numbers of the
  // term are looked up too); names before it are still found, also after such a failure.
  Variant broken = pairs({{"X", 1}, {"Y", 2}});
  broken.arrayMut().set(2, Variant::null());
  EXPECT_EQ(errorOf([&] { math_->SOLVE("X + 1", broken); }), err::InvalidNull);
  EXPECT_EQ(math_->SOLVE("!Y + X", broken), 1);
  EXPECT_EQ(math_->SOLVE("!X + Y + X", broken), 2);
}

TEST_F(MathTest, SmallNumericMembers) {
  Variant x(Array::ofValues({Variant(3), Variant(1.0), Variant("2")}));
  EXPECT_EQ(math_->MIN(x), 1);
  EXPECT_EQ(math_->MAX(x), 3);
  Variant single(Array::ofValues({Variant(-4.5)}));
  EXPECT_EQ(math_->MIN(single), -4.5);
  EXPECT_EQ(math_->MAX(single), -4.5);
  Variant empty(Array(VarType::Variant, 0, -1));
  EXPECT_EQ(errorOf([&] { math_->MIN(empty); }), err::Subscript);
  Variant text(Array::ofValues({Variant(1), Variant("abc")}));
  EXPECT_EQ(errorOf([&] { math_->MAX(text); }), err::TypeMismatch);

  EXPECT_EQ(math_->ENTROPY(0, 0), 1);
  EXPECT_EQ(math_->ENTROPY(5, 0), 0);
  EXPECT_EQ(math_->ENTROPY(1, 1), 1);
  EXPECT_EQ(text15(math_->ENTROPY(1, 3)), "0.811278124459133");
  EXPECT_EQ(errorOf([&] { math_->ENTROPY(2147483647, 1); }), err::Overflow);

  EXPECT_EQ(std::bit_cast<uint64_t>(math_->pI()), 0x400921FB54442D28u);
  EXPECT_NEAR(math_->LOG2(8), 3, 1e-15);
  EXPECT_NEAR(math_->LOG10(1000), 3, 1e-15);
  EXPECT_NEAR(math_->LOGX(81, 3), 4, 1e-15);
  EXPECT_EQ(errorOf([&] { math_->LOG2(0); }), err::InvalidCall);
  EXPECT_EQ(errorOf([&] { math_->LOG10(-1); }), err::InvalidCall);
  EXPECT_EQ(errorOf([&] { math_->LOGX(2, 0); }), err::InvalidCall);
}

TEST_F(MathTest, ConvertIsCreatedWhenNeededAndReplaceable) {
  Ref<cls_MathConvert> first = math_->CONVERT();
  ASSERT_TRUE(first);
  EXPECT_EQ(math_->CONVERT(), first);
  auto other = make<cls_MathConvert>();
  math_->setCONVERT(other);
  EXPECT_EQ(math_->CONVERT(), other);
  math_->setCONVERT(nullptr);
  EXPECT_TRUE(math_->CONVERT());
}

TEST(MathService, ClientsReachTheThreadsInstanceOnly) {
  EXPECT_EQ(errorOf([] { ClassRegistry::instance().create("ZRV_Stavik.cls_Math"); }), err::CannotCreate);
  EXPECT_EQ(errorOf([] { ClassRegistry::instance().create("{61904EF0-CAD7-4139-A9F4-CB44DE88AFE4}"); }),
            err::CannotCreate);
  EXPECT_EQ(errorOf([] { ClassRegistry::instance().create("ZRV_Stavik.cls_MathConvert"); }), err::CannotCreate);

  auto global = make<sys_Global>();
  ObjectRef viaGlobal = global->EMATH();
  Ref<cls_Math> mine = mdl_Global::hMath();
  EXPECT_EQ(viaGlobal, ObjectRef(mine));
  EXPECT_EQ(mdl_Global::hMath(), mine);
  EXPECT_EQ(mine->classInfo().iid().toString(), "{B9E3E2EB-6F1A-4111-92ED-7B16F3C1F2DD}");

  // Late-bound use as a client would: CALC by name, VALUE writing its capitals back.
  EXPECT_EQ(dispatch::invoke(viaGlobal, "calc", "1 + 2").toDouble(), 3);
  std::string t = "2e+3";
  std::vector<Variant> args{Variant::ref(t)};
  EXPECT_EQ(dispatch::call(viaGlobal, "VALUE", CallKind::Method, args).toDouble(), 2000);
  EXPECT_EQ(t, "2E+3");
  try {
    dispatch::invoke(viaGlobal, "CALC", "5 *");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "MATH_CALC");
  }
  std::vector<Variant> letArgs{Variant("x")};
  dispatch::call(viaGlobal, "LASTERROR", CallKind::Let, letArgs);
  EXPECT_EQ(mine->LASTERROR(), "x");

  ObjectRef other;
  std::thread([&] { other = mdl_Global::hMath(); }).join();
  EXPECT_NE(other, ObjectRef(mine));
}

}  // namespace
}  // namespace zrv::stavik
