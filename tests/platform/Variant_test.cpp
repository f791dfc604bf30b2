/*
 * Checks the value type that carries numbers, texts, dates, arrays, objects and references,
 * together with its conversions. Conversion tests are mostly tables whose rows hold an input and
 * either the expected value or an error number; errorOf turns a raised error into its number and
 * gives 0 when there was none. Number and date texts depend on the current locale, which is shared
 * state, so the fixture sets en-US before and after each test. The later tests cover what is
 * shared and what is copied: references write through to a variable, arrays copy on assignment,
 * and moved-from values become Empty.
 */
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/Locale.h"
#include "tests/support/Helpers.h"

namespace zrv {
namespace {

using test::errorOf;

// Runs with en-US settings unless a test switches them; restores afterwards.
class VariantTest : public ::testing::Test {
 protected:
  void SetUp() override { locale::set(locale::forTag("en-US")); }
  void TearDown() override { locale::set(locale::forTag("en-US")); }
};

TEST_F(VariantTest, TypeCodesAreThePlatforms) {
  EXPECT_EQ(Variant().vartype(), 0);
  EXPECT_EQ(Variant::null().vartype(), 1);
  // The C++ type picks the code: int16_t is an Integer (2), while a plain int is a Long (3).
  EXPECT_EQ(Variant(int16_t{1}).vartype(), 2);
  EXPECT_EQ(Variant(1).vartype(), 3);
  EXPECT_EQ(Variant(1.0f).vartype(), 4);
  EXPECT_EQ(Variant(1.0).vartype(), 5);
  EXPECT_EQ(Variant(Currency{1}).vartype(), 6);
  EXPECT_EQ(Variant(Date{1}).vartype(), 7);
  EXPECT_EQ(Variant("a").vartype(), 8);
  EXPECT_EQ(Variant::nothing().vartype(), 9);
  // A missing argument is stored as an error value, so it has that type's code and only
  // isMissing() tells it from other errors.
  EXPECT_EQ(Variant::missing().vartype(), 10);
  EXPECT_EQ(Variant(true).vartype(), 11);
  EXPECT_EQ(Variant(Decimal{}).vartype(), 14);
  EXPECT_EQ(Variant(uint8_t{1}).vartype(), 17);
  // An array adds 8192 to the code of its elements: 3 for Long here, and 12 below because ofValues
  // stores its mixed values as Variants.
  EXPECT_EQ(Variant(Array(VarType::Long, 0, 2)).vartype(), 8192 + 3);
  EXPECT_EQ(Variant(Array::ofValues({1, "a"})).vartype(), 8192 + 12);
  EXPECT_TRUE(Variant::missing().isMissing());
  EXPECT_FALSE(Variant().isMissing());
}

TEST_F(VariantTest, ConversionTable) {
  struct Case {
    const char* name;
    Variant in;
    std::function<Variant(const Variant&)> convert;
    Variant expected;  // Empty when an error is expected
    int error;
  };
  // Each converter puts its result back into a Variant, so that all rows can share one function
  // type.
  auto lng = [](const Variant& v) { return Variant(v.toLong()); };
  auto integer = [](const Variant& v) { return Variant(v.toInteger()); };
  auto byte = [](const Variant& v) { return Variant(v.toByte()); };
  auto dbl = [](const Variant& v) { return Variant(v.toDouble()); };
  auto str = [](const Variant& v) { return Variant(v.toString()); };
  auto boolean = [](const Variant& v) { return Variant(v.toBool()); };
  auto cur = [](const Variant& v) { return Variant(v.toCurrency()); };
  // Numbers convert by rounding first and checking the range afterwards: 2147483647.5 rounds to
  // the even 2147483648, one past the largest Long, and gives 6. Currency counts ten-thousandths,
  // so 12345 prints as 1.2345, and 0.00005 is half a unit, which rounds to the even 0.
  const Case cases[] = {
      {"halves round to even (down)", Variant(2.5), lng, Variant(2), 0},
      {"halves round to even (up)", Variant(3.5), lng, Variant(4), 0},
      {"negative halves round to even", Variant(-2.5), lng, Variant(-2), 0},
      {"text with blanks and sign", Variant("  -12 "), lng, Variant(-12), 0},
      {"text halves round to even", Variant("0.5"), lng, Variant(0), 0},
      {"hexadecimal text", Variant("&HFF"), lng, Variant(255), 0},
      {"long hexadecimal text is 32-bit", Variant("&HFFFFFFFF"), lng, Variant(-1), 0},
      {"exponent", Variant("1.5E3"), lng, Variant(1500), 0},
      {"thousands separators", Variant("1,234"), lng, Variant(1234), 0},
      {"True is -1", Variant(true), lng, Variant(-1), 0},
      {"Empty is 0", Variant(), lng, Variant(0), 0},
      {"empty text is a type mismatch", Variant(""), lng, Variant(), 13},
      {"word is a type mismatch", Variant("abc"), lng, Variant(), 13},
      {"trailing junk is a type mismatch", Variant("12abc"), lng, Variant(), 13},
      {"Long overflow", Variant(2147483647.5), lng, Variant(), 6},
      {"Long minimum fits", Variant(-2147483648.0), lng, Variant(int32_t{-2147483647 - 1}), 0},
      {"Integer overflow", Variant(32768), integer, Variant(), 6},
      {"Byte rejects negatives", Variant(-1), byte, Variant(), 6},
      {"Null is invalid use of Null", Variant::null(), lng, Variant(), 94},
      {"object is not a number", Variant::nothing(), dbl, Variant(), 91},
      {"Double prints 15 digits", Variant(1.0 / 3.0), str, Variant("0.333333333333333"), 0},
      {"Double drops trailing zeros", Variant(2.5), str, Variant("2.5"), 0},
      {"large Double uses an exponent", Variant(1e20), str, Variant("1E+20"), 0},
      {"small Double uses an exponent", Variant(0.00001), str, Variant("1E-05"), 0},
      {"Single prints 7 digits", Variant(0.1f), str, Variant("0.1"), 0},
      {"Boolean text", Variant(false), str, Variant("False"), 0},
      {"Currency prints up to 4 decimals", Variant(Currency{12345}), str, Variant("1.2345"), 0},
      {"Currency rounds to 4 decimals half to even", Variant(0.00005), cur, Variant(Currency{0}), 0},
      {"Empty prints nothing", Variant(), str, Variant(""), 0},
      {"True word", Variant("true"), boolean, Variant(true), 0},
      {"number text as Boolean", Variant("0"), boolean, Variant(false), 0},
      {"word as Boolean", Variant("yes"), boolean, Variant(), 13},
  };
  for (const Case& c : cases) {
    if (c.error != 0) {
      EXPECT_EQ(errorOf([&] { c.convert(c.in); }), c.error) << c.name;
    } else {
      Variant got;
      // Checking for 0 first keeps an unexpected error from ending the test, so the remaining rows
      // still run.
      EXPECT_EQ(errorOf([&] { got = c.convert(c.in); }), 0) << c.name;
      EXPECT_TRUE(got.sameAs(c.expected)) << c.name << ": got " << got.toString();
    }
  }
}

// "&H"/"&O" texts: Integer reads up to four hexadecimal digits (octal up to &O177777) as a 16-bit
// pattern, every wider target reads their plain value; eight digits are a 32-bit pattern.
TEST_F(VariantTest, RadixTextsReadByTheirTarget) {
  struct Case {
    const char* text;
    VarType to;
    Variant expected;  // Empty when an error is expected
    int error;
  };
  // "&HFFFF" shows the rule: -1 as Integer, 65535 as Long, and 655350000 ten-thousandths as
  // Currency. "&H10000" has a fifth digit and overflows an Integer. Nine hexadecimal digits
  // overflow even a Double, which could hold the value, and "&O40000000000" is 4 * 8^10 = 2^32,
  // just past 32 bits.
  const Case cases[] = {
      {"&HFFFF", VarType::Long, Variant(65535), 0},
      {"&HF060", VarType::Long, Variant(61536), 0},
      {"&H8000", VarType::Long, Variant(32768), 0},
      {"&hffff", VarType::Double, Variant(65535.0), 0},
      {"&HFFFF", VarType::Currency, Variant(Currency{655350000}), 0},
      {"&O177777", VarType::Long, Variant(65535), 0},
      {"&HFFFF", VarType::Integer, Variant(int16_t{-1}), 0},
      {"&H8000", VarType::Integer, Variant(int16_t{-32768}), 0},
      {"&O177777", VarType::Integer, Variant(int16_t{-1}), 0},
      {"&H10000", VarType::Integer, Variant(), 6},
      {"&HFFFFFFFF", VarType::Long, Variant(-1), 0},
      {"&H80000000", VarType::Double, Variant(-2147483648.0), 0},
      {"&H100000000", VarType::Long, Variant(), 6},
      {"&H100000000", VarType::Double, Variant(), 6},
      {"&O40000000000", VarType::Long, Variant(), 6},
      {"&H123456789ABCDEF0123", VarType::Long, Variant(), 6},
      {"&H100000000G", VarType::Long, Variant(), 13},  // no number at all, however long
      {"&H", VarType::Long, Variant(), 13},
      {"&O8", VarType::Long, Variant(), 13},
  };
  for (const Case& c : cases) {
    // The target's type number is part of the message because the same text appears with several
    // targets.
    const std::string what = std::string(c.text) + " as type " + std::to_string(static_cast<int>(c.to));
    if (c.error != 0) {
      EXPECT_EQ(errorOf([&] { Variant(c.text).convert(c.to); }), c.error) << what;
    } else {
      Variant got;
      EXPECT_EQ(errorOf([&] { got = Variant(c.text).convert(c.to); }), 0) << what;
      EXPECT_TRUE(got.sameAs(c.expected)) << what << ": got " << got.toString();
    }
  }
}

// A number text too large for its target overflows (6); only a text that is no number at all is a
// type mismatch (13).
TEST_F(VariantTest, TextsTooLargeOverflow) {
  // A million digits make the text itself huge, not just its exponent; the last entry adds a
  // fraction to that.
  const std::string nines(1000000, '9');
  for (const std::string& text : {std::string("1e400"), std::string("-1E400"), std::string("1D99999999999"), nines,
                                  "1" + nines + ".5"}) {
    // Keeps a failure message from printing a million digits.
    const std::string shown = text.substr(0, 20);
    EXPECT_EQ(errorOf([&] { Variant(text).toDouble(); }), 6) << shown;
    EXPECT_EQ(errorOf([&] { Variant(text).toLong(); }), 6) << shown;
    EXPECT_EQ(errorOf([&] { Variant(text).toSingle(); }), 6) << shown;
    EXPECT_EQ(errorOf([&] { Variant(text).toCurrency(); }), 6) << shown;
    EXPECT_EQ(errorOf([&] { Variant(text).toDecimal(); }), 6) << shown;
  }
  // One stray character makes this no number at all, so the type mismatch wins over the overflow.
  EXPECT_EQ(errorOf([] { Variant("1e400x").toDouble(); }), 13);
  // Tiny magnitudes are no overflow: they read as zero.
  EXPECT_EQ(Variant("1e-400").toDouble(), 0.0);
  // Leading zeros add nothing to the size, so 400 of them are no overflow.
  EXPECT_EQ(Variant(std::string(400, '0') + "1e-400").toLong(), 0);
}

TEST_F(VariantTest, LocaleDecidesTheDecimalSeparator) {
  locale::set(locale::forTag("de-DE"));
  EXPECT_EQ(Variant(1.5).toString(), "1,5");
  EXPECT_DOUBLE_EQ(Variant("1,5").toDouble(), 1.5);
  // In German settings "." groups the thousands and "," starts the decimals, the reverse of en-US.
  EXPECT_DOUBLE_EQ(Variant("1.234,5").toDouble(), 1234.5);
  locale::set(locale::forTag("en-US"));
  EXPECT_EQ(Variant(1.5).toString(), "1.5");
  EXPECT_DOUBLE_EQ(Variant("1,5").toDouble(), 15);  // "," groups thousands here
}

TEST_F(VariantTest, DatesConvertAndPrintByLocale) {
  auto d = datetime::fromParts({2006, 5, 4, 13, 30, 0, 0});
  ASSERT_TRUE(d);
  EXPECT_EQ(Variant(*d).toString(), "5/4/2006 1:30:00 PM");
  EXPECT_EQ(Variant(Variant(0).toDate()).toString(), "12:00:00 AM");  // CStr(CDate(0))
  // The fraction of a negative serial still counts forward from midnight: 0.75 is 18:00. The day
  // part is zero, so the time stands alone.
  EXPECT_EQ(Variant(Date{-0.75}).toString(), "6:00:00 PM");
  locale::set(locale::forTag("de-DE"));
  EXPECT_EQ(Variant(*d).toString(), "04.05.2006 13:30:00");
  EXPECT_TRUE(Variant("04.05.2006 13:30").toDate() == *d);
  // The ISO form is read under German settings too.
  EXPECT_TRUE(Variant("2006-05-04T13:30:00").toDate() == *d);
  EXPECT_EQ(Variant(Date{0}).toString(), "00:00:00");  // day zero prints its time alone
  EXPECT_EQ(Variant(Date{1}).toString(), "31.12.1899");  // midnight prints its date alone
  EXPECT_EQ(Variant(Date{0.5}).toString(), "12:00:00");
  // Day zero is 30.12.1899, so -1 is the 29th, and the fraction 0.25 adds six hours to it instead
  // of taking them away.
  EXPECT_EQ(Variant(Date{-1.25}).toString(), "29.12.1899 06:00:00");
  // A text that names no real day is a type mismatch, whereas the number on the next line is
  // beyond the range of dates and overflows.
  EXPECT_EQ(errorOf([] { Variant("31.02.2006").toDate(); }), 13);
  EXPECT_EQ(errorOf([] { Variant(1e10).toDate(); }), 6);
  EXPECT_EQ(errorOf([] { Variant(Date{-4e52}).toString(); }), 6);  // no such day to print
  // Serial 732800 - 693594 etc.: the serial of 2006-05-04 is 38841.
  EXPECT_DOUBLE_EQ(std::floor(d->serial), 38841);
}

TEST_F(VariantTest, ReferencesReadAndWriteThroughConvertingToTheVariablesType) {
  int32_t n = 5;
  std::string s = "x";
  bool b = false;
  Variant any;
  // The references point at the locals above, which must live as long as they are used.
  Variant rn = Variant::ref(n), rs = Variant::ref(s), rb = Variant::ref(b), rv = Variant::ref(any);
  EXPECT_TRUE(rn.isByRef());
  // The code is that of the variable, without a mark for the reference; isByRef() tells the two
  // apart.
  EXPECT_EQ(rn.vartype(), 3);
  EXPECT_EQ(rn.toLong(), 5);
  rn.let(Variant("41.5"));  // text converted to Long, half to even
  EXPECT_EQ(n, 42);
  rs.let(Variant(2.5));
  EXPECT_EQ(s, "2.5");
  rb.let(Variant("True"));
  EXPECT_TRUE(b);
  // The variable behind this reference is itself a Variant, so it can take on the text, although
  // it was Empty before.
  rv.let(Variant("anything"));
  EXPECT_EQ(any.toString(), "anything");
  EXPECT_EQ(errorOf([&] { rn.let(Variant("abc")); }), 13);
  EXPECT_EQ(n, 42);  // a failed conversion leaves the variable as it was
  // A copy of a reference still refers to the same variable; value() detaches.
  Variant copy = rn;
  copy.let(Variant(7));
  EXPECT_EQ(n, 7);
  // value() gives an independent copy, so the let() that follows changes only that copy and n
  // keeps its 7.
  Variant detached = rn.value();
  detached.let(Variant(8));
  EXPECT_EQ(n, 7);
}

TEST_F(VariantTest, ArraysHaveBoundsAndCopyOnAssignment) {
  Array a(VarType::Long, 1, 3);
  EXPECT_EQ(a.lbound(), 1);
  EXPECT_EQ(a.ubound(), 3);
  // The text is converted to the element type, so the element read back is the Long 7.
  a.set(2, Variant("7"));
  EXPECT_TRUE(a.get(2).sameAs(Variant(7)));
  EXPECT_TRUE(a.get(1).sameAs(Variant(0)));  // new elements are the type's empty value
  EXPECT_EQ(errorOf([&] { a.get(4); }), 9);
  // The array has one dimension, and asking for the bound of a second is the same error as an
  // index out of range.
  EXPECT_EQ(errorOf([&] { a.ubound(2); }), 9);

  Variant v(a), w = v;
  w.arrayMut().set(1, Variant(99));
  EXPECT_TRUE(v.array().get(1).sameAs(Variant(0)));  // the copy was unshared before writing
  EXPECT_TRUE(w.array().get(1).sameAs(Variant(99)));

  Array m(VarType::Variant, {{0, 2}, {1, 3}});
  // One index for each dimension, in the order of the bounds: 1 within 0 to 2, and 3 within 1 to
  // 3.
  int32_t idx[] = {1, 3};
  m.set(idx, Variant("corner"));
  EXPECT_EQ(m.get(idx).toString(), "corner");
  // A redim that keeps the contents may change the last dimension, here from 1..3 to 1..4.
  // Changing the first one as well, as two lines below, raises 9.
  m.redim({{0, 2}, {1, 4}}, true);
  EXPECT_EQ(m.get(idx).toString(), "corner");
  EXPECT_EQ(errorOf([&] { m.redim({{0, 3}, {1, 4}}, true); }), 9);

  // The length 2 is given because the first byte is zero. Bytes are unsigned, so 0xff reads as 255
  // and not -1.
  Array bytes = Array::ofBytes(std::string("\x00\xff", 2));
  EXPECT_EQ(bytes.get(1).toLong(), 255);
  EXPECT_EQ(Array().dimensions(), 0);
  EXPECT_EQ(errorOf([] { Array().lbound(); }), 9);
  // An upper bound one below the lower makes an array with no elements that still has bounds,
  // unlike Array(), where asking for them raises 9.
  Array empty(VarType::String, 1, 0);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.ubound(), 0);
}

// An array of objects or texts names its element type in its type code, but is neither an object
// nor a text: the direct accessors of those are never reached for it.
TEST_F(VariantTest, ArraysOfObjectsAndTextsAreArraysOnly) {
  const Variant objects(Array(VarType::Object, 0, 1));
  const Variant texts(Array(VarType::String, 0, 1));
  // Has an element type but no dimensions yet, and must still count as an array.
  const Variant undimensioned(Array(VarType::Object, std::vector<Array::Bound>{}));
  for (const Variant* v : {&objects, &texts, &undimensioned}) {
    EXPECT_TRUE(v->isArray());
    EXPECT_FALSE(v->isObject());
    EXPECT_FALSE(v->isString());
    EXPECT_FALSE(v->isNothing());
    Variant copy = *v;
    // Seen through a reference, the array must not pass for an object either.
    EXPECT_FALSE(Variant::ref(copy).isObject());
  }
  EXPECT_EQ(objects.vartype(), kArrayFlag | 9);
  EXPECT_TRUE(Variant::nothing().isObject());
  EXPECT_TRUE(Variant("").isString());
  EXPECT_EQ(errorOf([&] { objects.toObject(); }), 424);
}

// Bounds no memory can hold fail with 7 before anything is allocated, whatever the element type;
// the array asked to grow keeps what it had.
TEST_F(VariantTest, HugeArraysAreOutOfMemory) {
  EXPECT_EQ(errorOf([] { Array(VarType::Variant, 0, 2000000000); }), 7);
  EXPECT_EQ(errorOf([] { Array(VarType::Long, 1, 0x7FFFFFFF); }), 7);
  // These bounds span 0x3FFFFFFF + 0x40000000 + 1 = 2^31 elements, one more than a signed 32-bit
  // count can hold.
  EXPECT_EQ(errorOf([] { Array(VarType::Double, -0x40000000, 0x3FFFFFFF); }), 7);
  // Each dimension has 65537 elements, which makes 4295098369 in total. Counted in 32 bits that
  // would wrap to 131073 and look like a small array.
  EXPECT_EQ(errorOf([] { Array(VarType::Byte, std::vector<Array::Bound>{{0, 0x10000}, {0, 0x10000}}); }), 7);
  Array kept(VarType::String, 0, 1);
  kept.set(1, Variant("x"));
  EXPECT_EQ(errorOf([&] { kept.redim({{0, 0x7FFFFFFF}}, true); }), 7);
  EXPECT_EQ(kept.ubound(), 1);
  EXPECT_EQ(kept.get(1).toString(), "x");
}

TEST_F(VariantTest, EqualityFollowsThePlatform) {
  EXPECT_TRUE(Variant(1).equals(Variant(1.0)));
  EXPECT_TRUE(Variant().equals(Variant(0)));
  EXPECT_TRUE(Variant().equals(Variant("")));
  // Numbers of different types compare by value, but a number and a text are never equal here,
  // even when the text reads as that number. Empty equals both 0 and the empty text, and Null does
  // not even equal itself.
  EXPECT_FALSE(Variant(1).equals(Variant("1")));
  EXPECT_FALSE(Variant::null().equals(Variant::null()));
  EXPECT_FALSE(Variant("a").equals(Variant("A")));
}

// Every kind of value survives copy and move onto every kind of value, and a moved-from variant
// is Empty; a value taken out of the array it replaces survives the array.
TEST_F(VariantTest, CopiesAndMovesBetweenEveryKind) {
  // The last entry of the list refers to this variable, so it is declared first and outlives the
  // list.
  int32_t target = 4;
  const std::vector<Variant> kinds = {
      Variant(), Variant::null(), Variant(int16_t{-2}), Variant(7), Variant(2.5), Variant(Currency{12345}),
      Variant(Decimal{99, 1, 3, true}), Variant(Date{45000.25}), Variant(true), Variant(ErrorValue{5}),
      Variant("short"), Variant(std::string(100, 'x')), Variant(Array::ofValues({Variant(1), Variant("two")})),
      Variant::ref(target)};
  for (size_t i = 0; i < kinds.size(); ++i) {
    const Variant& v = kinds[i];
    Variant copied(v);
    EXPECT_TRUE(copied.sameAs(v)) << i;
    Variant moved(std::move(copied));
    EXPECT_TRUE(moved.sameAs(v)) << i;
    EXPECT_TRUE(copied.isEmpty() && !copied.isByRef() && !copied.isArray()) << i;  // NOLINT: moved from
    // With 14 kinds this makes 196 pairs, each tried by copy and by move. Assigning over the
    // reference replaces the reference itself; only let() writes through, and a Long variable
    // could not hold most of these kinds.
    for (size_t j = 0; j < kinds.size(); ++j) {
      Variant x = kinds[j];
      x = v;
      EXPECT_TRUE(x.sameAs(v)) << i << " over " << j;
      Variant y = kinds[j], source = v;
      y = std::move(source);
      EXPECT_TRUE(y.sameAs(v)) << i << " over " << j;
      EXPECT_TRUE(source.isEmpty() && !source.isByRef()) << i << " over " << j;  // NOLINT: moved from
    }
    Variant self = v;
    Variant& alias = self;
    // Moving a value onto itself must keep it, although a moved-from Variant is otherwise Empty.
    self = std::move(alias);
    EXPECT_TRUE(self.sameAs(v)) << i;
  }
  const std::string text(50, 'e');
  Variant holder(Array::ofValues({Variant(text), Variant(2)}));
  // The right side is a reference into the array that holder owns. The element has to be secured
  // before the old array is released, or the assignment would read freed memory.
  holder = holder.arrayMut().variantAt(0);
  EXPECT_TRUE(holder.sameAs(Variant(text)));
  // holder is the bare text by now, so the array is built again to try the same with a move.
  holder = Variant(Array::ofValues({Variant(text), Variant(2)}));
  holder = std::move(holder.arrayMut().variantAt(0));
  EXPECT_TRUE(holder.sameAs(Variant(text)));
}

}  // namespace
}  // namespace zrv
