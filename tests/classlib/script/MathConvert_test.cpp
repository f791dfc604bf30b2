// Number conversion: the tolerant reader and the fixed text shapes, with the locale fixed where
// the shape follows it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "classlib/tools/cls_MathConvert.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"

namespace zrv::stavik {
namespace {

// Checks the number converter through tables of inputs and expected results, calling VALUE, TEXT,
// SPACED and EXP on one converter object per test. VALUE and TEXT are run under two locales with
// the same expected results, while SPACED and EXP take their decimal separator from the current
// locale. That locale is shared state, so the fixture saves it before each test and puts it back
// afterwards. A few calls go through dispatch instead, to cover argument passing by reference and
// omitted arguments.
class MathConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = locale::current(); }
  void TearDown() override { locale::set(saved_); }
  void useLocale(const char* tag) { locale::set(locale::forTag(tag)); }
  Ref<cls_MathConvert> conv_ = make<cls_MathConvert>();
  LocaleSettings saved_;
};

struct ReadCase {
  const char* text;
  double value;
};

// Comma and point both act as the decimal separator and a second one ends the number, so "1.234,5"
// gives 1.234. An exponent is itself read as a full number: in "2EP1E+1" the part after EP is 10,
// giving 2e10. Four hex digits are taken as signed 16 bits, so &HFFFF is -1 but &H10000 is 65536.
TEST_F(MathConvertTest, ValueReadsTheLeadingNumberWhateverTheLocale) {
  const ReadCase cases[] = {
      {"1,5", 1.5},
      {"1.5", 1.5},
      {"1.234,5", 1.234},
      {"12ABC", 12},
      {"1 000", 1000},
      {"", 0},
      {"1.5EP3", 1500},
      {"2em2", 0.02},
      {"1E-3", 0.001},
      {"4E2", 400},
      {"2EP1E+1", 2e10},
      {"E+5", 0},
      {"7E+", 7},
      {"&HFF", 255},
      {"&O17", 15},
      // Further forms of the reader.
      {"&HFFFF", -1},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&o177777", -1},
      {"&HG", 0},
      {"1D2", 100},
      {"1e2", 100},
      {"-.5", -0.5},
      {"+ 2", 2},
      {"\t\n 7", 7},
      {"\r7", 0},
      {"--5", 0},
      {"12E", 12},
      {"1E+1E+1", 1e10},
      {"1EM1EP1", 1},  // "EP" wins although "EM" stands further left: 10^1 x 1EM1
      {"0.1000000000000000055511151231257827", 0.1},
      {"12345678901234567890123", 12345678901234567890123.0},
      {"0.000000000000000000000000001", 1e-27},
      {"1E-400", 0},
      {"-0", 0},
  };
  for (const char* tag : {"de-DE", "en-US"}) {
    useLocale(tag);
    for (const auto& c : cases) EXPECT_EQ(conv_->VALUE(c.text), c.value) << c.text << " " << tag;
  }
  // The table cannot show this, because -0.0 compares equal to 0.
  EXPECT_EQ(std::signbit(conv_->VALUE("-0")), false);
  // Out of the double range the reader gives infinity rather than failing.
  EXPECT_EQ(conv_->VALUE("1E400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(conv_->VALUE("-1EP400"), -std::numeric_limits<double>::infinity());
  // A zero mantissa has to win here, since 0 times infinity would be NaN.
  EXPECT_EQ(conv_->VALUE("0EP400"), 0);
  // The caller's text stays as it was.
  std::string t = "2e+3";
  // The Variant refers to t itself, so a write to the argument inside the call would show up in t.
  std::vector<Variant> args{Variant::ref(t)};
  EXPECT_EQ(dispatch::call(conv_, "VALUE", CallKind::Method, args).toDouble(), 2000);
  EXPECT_EQ(t, "2e+3");
}

struct TextCase {
  double value;
  int32_t digits;
  const char* text;
};

// With digits of -1 the value shows up to 15 significant digits; otherwise halves go to the even
// neighbour, so 2.5 gives "2" and 3.5 gives "4". A value in exponent form gets its zeros after the
// exponent, as in "1E+20,00".
TEST_F(MathConvertTest, TextWritesACommaUnderEveryLocale) {
  const TextCase cases[] = {
      {3, 2, "3,00"},         {1.5, -1, "1,5"},      {1.2, 3, "1,200"},         {2.5, 0, "2"},
      {3.5, 0, "4"},          {1.25, 1, "1,2"},      {1.2345, 2, "1,23"},       {-0.4, 0, "0"},
      {1.0 / 3, -1, "0,333333333333333"},            {1e20, -1, "1E+20"},       {1e-5, -1, "1E-05"},
      {0.0001, -1, "0,0001"}, {123456789012345678.0, -1, "1,23456789012346E+17"},
      {-1.5e-7, -1, "-1,5E-07"},                     {1e20, 2, "1E+20,00"},     {100, -1, "100"},
  };
  for (const char* tag : {"en-US", "de-DE"}) {
    useLocale(tag);
    for (const auto& c : cases) EXPECT_EQ(conv_->TEXT(c.value, c.digits), c.text) << c.value << " " << c.digits;
  }
  EXPECT_EQ(dispatch::invoke(conv_, "TEXT", 1.5).toString(), "1,5");
  EXPECT_THROW(conv_->TEXT(1, -2), Error);
}

// len is the full width, including the closing blank.
struct SpacedCase {
  double value;
  int32_t digits;
  int32_t len;
  const char* text;
};

// Text too long for the column loses its left end: "12345678.90 " has 12 characters, so a width of
// 10 drops the leading "12".
TEST_F(MathConvertTest, SpacedIsARightAlignedColumnInTheLocalesForm) {
  useLocale("en-US");
  const SpacedCase cases[] = {
      {3.14159, 2, 10, "     3.14 "},
      {12345678.9, 2, 10, "345678.90 "},
      {7, 2, 0, ""},
      {-3.14159, 2, 10, "    -3.14 "},
      {2.5, 0, 10, "        3 "},  // halves away from zero, unlike TEXT
      {-2.5, -1, 5, "  -3 "},
      {2.675, 2, 8, "   2.68 "},  // rounded on the 15 significant digits the value shows
      {0.999, 2, 6, " 1.00 "},
      {0, 3, 8, "  0.000 "},
      {0.0005, 3, 8, "  0.001 "},
      {1e20, 1, 25, " 100000000000000000000.0 "},
      {1.5, 1000, 6, "00000 "},
  };
  for (const auto& c : cases) {
    const std::string s = conv_->SPACED(c.value, c.digits, c.len);
    EXPECT_EQ(s, c.text) << c.value;
    if (c.len > 0) EXPECT_EQ(s.size(), static_cast<size_t>(c.len));
  }
  // Omitted arguments act as 2 digits and a width of 10.
  EXPECT_EQ(dispatch::invoke(conv_, "SPACED", 3.14159).toString(), "     3.14 ");
  useLocale("de-DE");
  EXPECT_EQ(conv_->SPACED(3.14159), "     3,14 ");
  EXPECT_THROW(conv_->SPACED(1, 2, -1), Error);
}

TEST_F(MathConvertTest, TextsBeyondTheLimitAreOutOfMemory) {
  // Asked-for sizes beyond what the library builds are refused with 7 before anything is
  // allocated; wide columns below it are built.
  useLocale("en-US");
  const std::string wide = conv_->SPACED(1, 2, 1 << 20);
  EXPECT_EQ(wide.size(), size_t{1} << 20);
  EXPECT_EQ(wide.substr(wide.size() - 6), " 1.00 ");
  // The two extra characters are the "1" and the comma before the decimals.
  EXPECT_EQ(conv_->TEXT(1, 1 << 20).size(), (size_t{1} << 20) + 2);
  const std::function<void()> tooLarge[] = {
      [&] { conv_->SPACED(1, 2, 2000000000); },
      [&] { conv_->SPACED(1, 2, INT32_MAX); },
      [&] { conv_->SPACED(1, 2000000000, 2000000000); },
      [&] { conv_->TEXT(1, 2000000000); },
      [&] { conv_->TEXT(1e300, INT32_MAX); },
  };
  // Only Error is caught, so another exception type, such as std::bad_alloc, also fails the test.
  for (size_t i = 0; i < std::size(tooLarge); ++i) {
    try {
      tooLarge[i]();
      ADD_FAILURE() << i;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::OutOfMemory) << i;
    }
  }
}

// A minus sign costs one decimal and a three-digit positive exponent drops its plus, which keeps
// eight characters; 1e-100 still takes nine. Rounding can raise the exponent: 9.999 becomes
// 1.00E+01.
TEST_F(MathConvertTest, ExpIsEightCharactersOfScientificNotation) {
  useLocale("en-US");
  struct ExpCase {
    double value;
    const char* text;
  };
  const ExpCase cases[] = {
      {12345, "1.23E+04"}, {0.00123, "1.23E-03"}, {0, "0.00E+00"},     {-1234, "-1.2E+03"},
      {-0.00001, "-1.0E-05"}, {9.999, "1.00E+01"}, {1e100, "1.00E100"}, {1e-100, "1.00E-100"},
      {1.005, "1.01E+00"},   {-9.96, "-1.0E+01"},
  };
  for (const auto& c : cases) EXPECT_EQ(conv_->EXP(c.value), c.text) << c.value;
  useLocale("de-DE");
  EXPECT_EQ(conv_->EXP(12345), "1,23E+04");
}

}  // namespace
}  // namespace zrv::stavik
