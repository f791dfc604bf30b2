// Format: number, date and text patterns under a fixed locale (German and US English), the named
// formats, and how values that do not fit a pattern are shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Declare.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "tests/support/Helpers.h"

namespace zrv {
namespace {

using test::dateOf;
using test::errorOf;

// Keeps the current locale settings before each test and puts them back afterwards, so a test that
// calls use() cannot change what later tests see. The tests that pass a locale to format() do not
// depend on it.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = locale::current(); }
  void TearDown() override { locale::set(saved_); }
  static void use(const char* tag) { locale::set(locale::forTag(tag)); }

 private:
  LocaleSettings saved_;
};

// One value and pattern with the text expected under each locale. Expected texts are Windows-1252
// bytes, not UTF-8: "\xE4" is "ä" and "\x80" is the euro sign.
struct Case {
  Variant value;
  const char* pattern;
  const char* german;
  const char* english;
};

// Passes the locale, Sunday and the January 1 week rule explicitly, so the rows give the same
// result whatever the current locale is, week numbers included.
void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The trace names the pattern and value of a failing row; without it a failure would show only
    // a line of this shared helper. Null is written out by hand instead of being asked for its
    // text.
    SCOPED_TRACE(std::string(c.pattern) + " of " + (c.value.isNull() ? std::string("Null") : c.value.toString()));
    EXPECT_EQ(format(c.value, c.pattern, FirstDayOfWeek::Sunday, FirstWeekOfYear::Jan1, locale::forTag("de-DE")),
              c.german);
    EXPECT_EQ(format(c.value, c.pattern, FirstDayOfWeek::Sunday, FirstWeekOfYear::Jan1, locale::forTag("en-US")),
              c.english);
  }
}

// 1.005 lies slightly below its decimal spelling as a double, so "1.01" requires rounding the
// decimal digits, not the binary value. 1234567 under "#,##0," becomes 1234.567 and then 1,235.
// The mantissa of 9.999 rounds to 10.00, which must be shifted back to one leading digit with the
// exponent raised: 1.00E+01.
TEST_F(FormatTest, NumberPictures) {
  expectCases({
      {Variant(1234.5), "#0.00", "1234,50", "1234.50"},
      {Variant(0.0), "#0.00", "0,00", "0.00"},
      {Variant(-3.456), "#0.00", "-3,46", "-3.46"},
      {Variant(1.005), "#0.00", "1,01", "1.01"},      // decimal rounding, half away from zero
      {Variant(-2.5), "0", "-3", "-3"},
      {Variant(-0.0004), "####0.000", "0,000", "0.000"},  // no minus on a value that rounds to zero
      {Variant(3.14159), "####0.000", "3,142", "3.142"},
      {Variant(123456.0), "####0.000", "123456,000", "123456.000"},  // more digits than places
      {Variant(0.5), "#.00", ",50", ".50"},
      {Variant(1234567.891), "#,##0.00", "1.234.567,89", "1,234,567.89"},
      {Variant(1234567.0), "#,##0,", "1.235", "1,235"},  // a trailing comma divides by 1000
      {Variant(0.256), "0%", "26%", "26%"},
      {Variant(1.5), "0.0#", "1,5", "1.5"},
      {Variant(1.25), "0.0#", "1,25", "1.25"},
      {Variant(int32_t{123456}), "000-000", "123-456", "123-456"},
      {Variant(int32_t{42}), "00000", "00042", "00042"},
      {Variant(int32_t{5}), "\"Nr. \"0\\!", "Nr. 5!", "Nr. 5!"},
      {Variant(12345.0), "0.00E+00", "1,23E+04", "1.23E+04"},
      {Variant(0.000123), "0.00E+00", "1,23E-04", "1.23E-04"},
      {Variant(12345.0), "0.00E-00", "1,23E04", "1.23E04"},
      {Variant(-12345.0), "0.0E-00", "-1,2E04", "-1.2E04"},
      {Variant(9.999), "0.00E+00", "1,00E+01", "1.00E+01"},
      {Variant(0.0), "0.00E+00", "0,00E+00", "0.00E+00"},
  });
}

// The sections stand for positive, negative, zero and Null. A negative section supplies its own
// sign marks, so -5 becomes "(5.00)" without a minus; when that section is empty the first one is
// used and the minus returns.
TEST_F(FormatTest, SectionsForNegativeZeroAndNull) {
  const char* p = "0.00;(0.00);\"null\";\"n/a\"";
  expectCases({
      {Variant(5.0), p, "5,00", "5.00"},
      {Variant(-5.0), p, "(5,00)", "(5.00)"},
      {Variant(0.0), p, "null", "null"},
      {Variant::null(), p, "n/a", "n/a"},
      {Variant(-5.0), "0;;\"z\"", "-5", "-5"},  // an empty negative section uses the first one
  });
}

// The Decimal has 18 digits, more than a double reliably holds. Currency counts ten-thousandths,
// so -5 is -0.0005, which rounds away from zero to -0.001. "12,5" is 12.5 in German, but in
// English the comma is a group separator and the number is 125.
TEST_F(FormatTest, ExactTypesKeepTheirDigits) {
  Decimal d{};
  d.lo = 123456789012345678ull;  // 12345678901.2345678
  d.scale = 7;
  expectCases({
      {Variant(Currency::fromScaled(12345000)), "#0.00", "1234,50", "1234.50"},
      {Variant(Currency::fromScaled(-5)), "0.000", "-0,001", "-0.001"},
      {Variant(d), "0.000", "12345678901,235", "12345678901.235"},
      {Variant(true), "0", "-1", "-1"},
      {Variant(), "0.0", "0,0", "0.0"},
      {Variant("12,5"), "0.00", "12,50", "125.00"},  // texts read with the locale's separators
      {Variant("abc"), "0.00", "abc", "abc"},         // no number: unchanged
  });
}

// "mm" means minutes after an hour or before seconds, and the month elsewhere. "/" becomes the
// locale's date separator. March 5, 2024 is day 31 + 29 + 5 = 65, and as a Tuesday it is weekday 3
// counted from Sunday.
TEST_F(FormatTest, DatePatterns) {
  const Variant t(dateOf(2024, 3, 5, 14, 7, 9));
  expectCases({
      {t, "dd.mm.yyyy HH:MM:SS", "05.03.2024 14:07:09", "05.03.2024 14:07:09"},
      {t, "d/m/yy", "5.3.24", "5/3/24"},
      {t, "dddd, mmmm d", "Dienstag, M\xE4rz 5", "Tuesday, March 5"},
      {t, "ddd mmm", "Di Mrz", "Tue Mar"},
      {t, "hh:nn AM/PM", "02:07 PM", "02:07 PM"},
      {t, "h:mm a/p", "2:07 p", "2:07 p"},
      {t, "mm:ss", "07:09", "07:09"},  // minutes before seconds
      {t, "q y w ww", "1 65 3 10", "1 65 3 10"},
      {t, "ddddd", "05.03.2024", "3/5/2024"},
      {t, "ttttt", "14:07:09", "2:07:09 PM"},
      {t, "\"am \"d\\d", "am 5d", "am 5d"},
      {Variant(45000.0), "dd.mm.yyyy", "15.03.2023", "15.03.2023"},  // a number as date serial
      {Variant("2024-12-24"), "d mmmm", "24 Dezember", "24 December"},
  });
}

// January 7, 2024 is a Sunday: it opens week 2 when weeks start on Sunday but closes week 1 when
// they start on Monday. January 1, 2021 is a Friday, so its Monday week has only three days in
// 2021 and counts as week 53 of 2020. January 1, 2023 is a Sunday before the first full week and
// stays in week 52 of 2022.
TEST_F(FormatTest, WeeksFollowTheirRules) {
  const auto en = locale::forTag("en-US");
  struct W {
    Date d;
    FirstDayOfWeek day;
    FirstWeekOfYear week;
    int expected;
  };
  for (const W& w : std::vector<W>{
           {dateOf(2024, 1, 1), FirstDayOfWeek::Sunday, FirstWeekOfYear::Jan1, 1},
           {dateOf(2024, 1, 7), FirstDayOfWeek::Sunday, FirstWeekOfYear::Jan1, 2},
           {dateOf(2024, 1, 7), FirstDayOfWeek::Monday, FirstWeekOfYear::Jan1, 1},
           {dateOf(2021, 1, 1), FirstDayOfWeek::Monday, FirstWeekOfYear::FirstFourDays, 53},  // ISO-like
           {dateOf(2021, 1, 4), FirstDayOfWeek::Monday, FirstWeekOfYear::FirstFourDays, 1},
           {dateOf(2023, 1, 1), FirstDayOfWeek::Monday, FirstWeekOfYear::FirstFullWeek, 52},
           {dateOf(2023, 1, 2), FirstDayOfWeek::Monday, FirstWeekOfYear::FirstFullWeek, 1},
       }) {
    SCOPED_TRACE(datetime::formatInvariant(w.d));
    EXPECT_EQ(weekOfYear(w.d, w.day, w.week, en), w.expected);
  }
  // the German custom is Monday and the first four-day week
  EXPECT_EQ(weekOfYear(dateOf(2021, 1, 1), FirstDayOfWeek::System, FirstWeekOfYear::System, locale::forTag("de-DE")), 53);
}

// "@" pads a missing character with a space, "&" drops it, and "!" fills from the left. Text
// longer than the picture is not cut. The literal is split after "\xDF" because the following "e"
// would otherwise be read as part of the hex escape.
TEST_F(FormatTest, TextPictures) {
  expectCases({
      {Variant("ab"), "@@@@@", "   ab", "   ab"},
      {Variant("ab"), "!@@@@@", "ab   ", "ab   "},
      {Variant("ab"), "&&&&&", "ab", "ab"},
      {Variant("12345"), "&&&-&&", "123-45", "123-45"},
      {Variant("abcdef"), "@@@", "abcdef", "abcdef"},
      {Variant("Stra\xDF" "e"), ">", "STRA\xDF" "E", "STRA\xDF" "E"},
      {Variant("MiXeD"), "<@@@@@", "mixed", "mixed"},
  });
}

// Names match without regard to case, as "percent" shows. "Yes/No" and "On/Off" give English words
// in both locales, and any nonzero number counts as true: 2 gives "On".
TEST_F(FormatTest, NamedFormats) {
  const Variant t(dateOf(2024, 3, 5, 14, 7, 0));
  expectCases({
      {Variant(3.0), "Fixed", "3,00", "3.00"},
      {Variant(1234.5), "Standard", "1.234,50", "1,234.50"},
      {Variant(0.5), "percent", "50,00%", "50.00%"},
      {Variant(1234.5), "Scientific", "1,23E+03", "1.23E+03"},
      {Variant(-1234.5), "Currency", "-1.234,50 \x80", "($1,234.50)"},
      {Variant(0.0), "Yes/No", "No", "No"},
      {Variant(int32_t{2}), "On/Off", "On", "On"},
      {Variant(2.5), "General Number", "2,5", "2.5"},
      {t, "Short Date", "05.03.2024", "3/5/2024"},
      {t, "Long Date", "Dienstag, 5. M\xE4rz 2024", "Tuesday, March 5, 2024"},
      {t, "Medium Date", "05-Mrz-24", "05-Mar-24"},
      {t, "Short Time", "14:07", "14:07"},
  });
}

TEST_F(FormatTest, WithoutPatternAndForValuesWithoutTextForm) {
  use("de-DE");
  EXPECT_EQ(format(Variant()), "");
  EXPECT_EQ(format(Variant(1.5)), "1,5");
  EXPECT_EQ(format(Variant(true)), "True");
  EXPECT_EQ(format(Variant("text")), "text");
  use("en-US");
  EXPECT_EQ(format(Variant(1.5), "0.00"), "1.50");  // the current locale by default

  // Null is an error both without a pattern and with one that has no Null section; the
  // four-section pattern tested above gives it a text instead.
  EXPECT_EQ(errorOf([] { format(Variant::null()); }), err::InvalidNull);
  EXPECT_EQ(errorOf([] { format(Variant::null(), "0.00"); }), err::InvalidNull);
  EXPECT_EQ(errorOf([] { format(Variant(Array(VarType::Long, 0, 1)), "0"); }), err::TypeMismatch);
}

}  // namespace
}  // namespace zrv
