// The value packer and the property bag: exact package bytes, round trips of every value kind
// (nested arrays, data objects with and without AUTOPACK, objects kept through a property bag),
// the conversions the package makes on purpose, and damaged input.
#include <gtest/gtest.h>

#include "classlib/Library.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/PropertyBag.h"
#include "classlib/data/cls_StringPackage.h"
#include "classlib/data/mdl_package.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {

// A data class with AUTOPACK: its stored form (version, identifier, fields, a child object) is
// also its package.
class cls_PackSample : public Object, public DataOwner {
  ZRV_OBJECT(cls_PackSample)
 public:
  cls_PackSample() : DataOwner(std::string(kLibrary) + ".cls_PackSample") { DATA()->letAUTOPACK(true); }
  std::string NAME;
  double AMOUNT = 0;
  Variant VALUES;
  ObjectRef CHILD;

 protected:
  void dataStore(const Ref<tmp_FileIO>& f) override {
    Variant items[] = {Variant("1.0"), DATA()->ID(), Variant(NAME), Variant(AMOUNT), VALUES, Variant(CHILD)};
    f->STORE(items);
  }
  void dataRead(const Ref<tmp_FileIO>& f) override {
    std::string version;
    Variant id;
    Variant items[] = {Variant::ref(version), Variant::ref(id), Variant::ref(NAME), Variant::ref(AMOUNT),
                       Variant::ref(VALUES), Variant::ref(CHILD)};
    f->READ(items);
    DATA()->letID(id);
  }
};
ZRV_CLASS(cls_PackSample, kLibrary, ClassKind::Creatable, "") {
  c.method("DATA", &cls_PackSample::DATA);
}

// A data class without AUTOPACK that packs itself; its identifier is unpacked into a text.
class cls_PackPlain : public Object, public DataOwner {
  ZRV_OBJECT(cls_PackPlain)
 public:
  cls_PackPlain() : DataOwner(std::string(kLibrary) + ".cls_PackPlain") {}
  std::string NAME;
  int32_t COUNT = 0;

 protected:
  void dataPack(std::string& p) override {
    Variant items[] = {DATA()->ID(), Variant(NAME), Variant(COUNT)};
    p = mdl_package::pack(items);
  }
  void dataUnpack(std::string& p) override {
    std::string id;
    Variant items[] = {Variant::ref(id), Variant::ref(NAME), Variant::ref(COUNT)};
    mdl_package::unpack(p, items);
    DATA()->letID(Variant(id));
  }
};
ZRV_CLASS(cls_PackPlain, kLibrary, ClassKind::Creatable, "") {
  c.field("NAME", &cls_PackPlain::NAME);
}

// An object without DATA that keeps itself in a property bag (as a font will).
class cls_PackFontLike : public Object, public PersistProperties {
  ZRV_OBJECT(cls_PackFontLike)
 public:
  std::string NAME = "Arial";
  double SIZE = 8.25;
  bool BOLD = false;
  void writeProperties(PropertyBag& bag) const override {
    bag.WriteProperty("Name", Variant(NAME), Variant("Arial"));
    bag.WriteProperty("Size", Variant(SIZE), Variant(8.25));
    bag.WriteProperty("Bold", Variant(BOLD), Variant(false));
  }
  void readProperties(const PropertyBag& bag) override {
    NAME = bag.ReadProperty("NAME", Variant("Arial")).toString();
    SIZE = bag.ReadProperty("size", Variant(8.25)).toDouble();
    BOLD = bag.ReadProperty("bold", Variant(false)).toBool();
  }
};
ZRV_CLASS(cls_PackFontLike, kLibrary, ClassKind::Creatable, "") {}

// A data class that reads its child and then fails, at every level of a chain.
class cls_PackFailing : public Object, public DataOwner {
  ZRV_OBJECT(cls_PackFailing)
 public:
  cls_PackFailing() : DataOwner(std::string(kLibrary) + ".cls_PackFailing") { DATA()->letAUTOPACK(true); }
  static inline int reads = 0;

 protected:
  void dataRead(const Ref<tmp_FileIO>& f) override {
    ++reads;
    Variant child;
    Variant items[] = {Variant::ref(child)};
    f->READ(items);
    raise(err::TypeMismatch);
  }
};
ZRV_CLASS(cls_PackFailing, kLibrary, ClassKind::Creatable, "") {}

// An object that can be kept neither way.
class cls_PackOpaque : public Object {
  ZRV_OBJECT(cls_PackOpaque)
};
ZRV_CLASS(cls_PackOpaque, kLibrary, ClassKind::Creatable, "") {}

namespace {

using test::LocaleScope;
using test::dateOf;

const bool kFontRegistered = [] {
  PropertyBag::registerPersistable(std::string(kLibrary) + ".cls_PackFontLike",
                                   [] { return ObjectRef(make<cls_PackFontLike>()); });
  return true;
}();

std::string S(std::string_view s) { return std::string(s); }  // texts with "\x08" inside
const std::string B = "\x08";

Decimal decimalOf(const char* text) { return Variant(text).toDecimal(); }

Variant roundTrip(const Variant& v) {
  Variant in[] = {v};
  Variant out;
  Variant targets[] = {Variant::ref(out)};
  mdl_package::unpack(mdl_package::pack(in), targets);
  return out;
}

void expectSame(const Variant& got, const Variant& want) {
  ASSERT_EQ(got.vartype(), want.vartype()) << typeName(want);
  if (want.isArray()) {
    const Array& a = got.array();
    const Array& b = want.array();
    ASSERT_EQ(a.dimensions(), b.dimensions());
    if (b.dimensions() == 0) return;
    EXPECT_EQ(a.lbound(), b.lbound());
    ASSERT_EQ(a.ubound(), b.ubound());
    for (size_t i = 0; i < b.size(); ++i) expectSame(a.at(i), b.at(i));
    return;
  }
  EXPECT_TRUE(got.sameAs(want)) << "got " << (got.isObject() ? "object" : got.toString()) << " for "
                                << typeName(want);
}

// ---- the text -------------------------------------------------------------------------------

TEST(Package, StoresTextAndLongExactlyAsTheFixture) {
  Variant values[] = {Variant("1.0"), Variant(int32_t{3})};
  const std::string p = mdl_package::pack(values);
  EXPECT_EQ(p, "8" + B + "1.0" + B + "3" + B + "3" + B);
  EXPECT_EQ(p.size(), 10u);
}

TEST(Package, ItemsOfEveryKindAreWrittenTheSameInEveryLocale) {
  Array longs(VarType::Long, 1, 2);
  longs.set(1, Variant(int32_t{5}));
  longs.set(2, Variant(int32_t{6}));
  struct Case {
    Variant value;
    std::string text;
  };
  const Case cases[] = {
      {Variant(), "0" + B + B},
      {Variant::null(), "0" + B + B},  // Null has no package form
      {Variant(int16_t{-7}), "2" + B + "-7" + B},
      {Variant(int32_t{123456}), "3" + B + "123456" + B},
      {Variant(1.5f), "4" + B + "1.5" + B},
      {Variant(0.1), "5" + B + "0.1" + B},
      {Variant(-2.5e-7), "5" + B + "-2.5E-07" + B},
      {Variant(1e20), "5" + B + "1E+20" + B},
      {Variant(123456789012345.0), "5" + B + "123456789012345" + B},
      {Variant(Currency::fromScaled(123450)), "6" + B + "12.345" + B},
      {Variant(Currency::fromScaled(-5)), "6" + B + "-0.0005" + B},
      {Variant(dateOf(2024, 3, 5, 14, 7, 9)), "7" + B + "2024-03-05 14:07:09" + B},
      {Variant(dateOf(2024, 3, 5)), "7" + B + "2024-03-05" + B},
      {Variant(dateOf(2024, 3, 5, 0, 0, 1, 250)), "7" + B + "2024-03-05 00:00:01.250" + B},
      {Variant("a" + B + "b\r\n"), "8" + B + "a\x1f" "AIb\x1f" "AN\x1f" "AK" + B},
      {Variant(ErrorValue{7}), "10" + B + "7" + B},
      {Variant(true), "11" + B + "True" + B},
      {Variant(decimalOf("-12.5")), "14" + B + "-12.5" + B},
      {Variant(uint8_t{65}), "17" + B + "65" + B},
      {Variant::nothing(), "9" + B + "Nothing" + B + B},
      {Variant(longs), "8195" + B + "1" + B + "2" + B + "3" + B + "5" + B + "3" + B + "6" + B},
      {Variant(Array()), "8204" + B + "1" + B + "0" + B},  // never dimensioned
  };
  for (const char* tag : {"en-US", "de-DE"}) {
    LocaleScope scope(tag);
    for (const Case& c : cases) {
      std::string p;
      mdl_package::hPackVariant(p, c.value);
      EXPECT_EQ(p, c.text) << tag << " " << typeName(c.value);
    }
  }
}

TEST(Package, ReferencesPackTheirVariablesValueAndType) {
  int16_t small = 4;
  std::string text = "x";
  Variant refs[] = {Variant::ref(small), Variant::ref(text)};
  EXPECT_EQ(mdl_package::pack(refs), "2" + B + "4" + B + "8" + B + "x" + B);
}

TEST(Package, ValuesWithoutAPackageFormRaiseAndLeaveNothingBehind) {
  std::string p = "keep";
  try {
    mdl_package::hPackVariant(p, Variant(Date{1e9}));  // beyond the year 9999
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::Overflow);
  }
  EXPECT_EQ(p, "keep");
}

TEST(Package, MultiDimensionalArraysHaveNoPackageForm) {
  Array grid(VarType::Variant, {Array::Bound{0, 2}, Array::Bound{0, 2}});
  std::string p;
  try {
    mdl_package::hPackVariant(p, Variant(grid));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::Subscript);
  }
}

// ---- round trips ----------------------------------------------------------------------------

TEST(Package, EveryValueKindRoundTripsExactlyInEveryLocale) {
  Array inner(VarType::String, -2, -1);
  inner.set(-2, Variant("x"));
  inner.set(-1, Variant(""));
  Array nested = Array::ofValues({Variant(int32_t{1}), Variant(inner), Variant(Array::ofBytes(std::string_view("\x00\xff", 2), 3)),
                                  Variant(Array())},
                                 5);
  const Variant values[] = {
      Variant(),
      Variant(int16_t{-32768}),
      Variant(int32_t{2147483647}),
      Variant(3.4028235e38f),
      Variant(1.0f / 3.0f),
      Variant(0.1 + 0.2),  // needs 17 digits
      Variant(-1.7976931348623157e308),
      Variant(4.9e-324),
      Variant(Currency::fromScaled(INT64_MIN)),
      Variant(Currency::fromScaled(INT64_MAX)),
      Variant(dateOf(1899, 12, 30, 6, 0, 0)),
      Variant(dateOf(100, 1, 1)),
      Variant(dateOf(9999, 12, 31, 23, 59, 59, 999)),
      Variant("tab\tnew\nline" + B + "sep\x1f" "AA" + std::string(1, '\0') + "ü"),
      Variant(ErrorValue{kParamNotFound}),
      Variant(false),
      Variant(decimalOf("79228162514264337593543950335")),
      Variant(decimalOf("-0.0000000000000000000000000001")),
      Variant(uint8_t{255}),
      Variant(Array(VarType::Long, 10, 12)),
      Variant(Array(VarType::Object, 0, 0)),
      Variant(nested),
      Variant::nothing(),
  };
  for (const char* tag : {"en-US", "de-DE"}) {
    LocaleScope scope(tag);
    for (const Variant& v : values) expectSame(roundTrip(v), v);
  }
}

TEST(Package, DataObjectsRoundTripWithAndWithoutAutopack) {
  auto child = make<cls_PackPlain>();
  child->NAME = "child";
  child->COUNT = 7;
  child->DATA()->letID(Variant(int32_t{42}));
  auto parent = make<cls_PackSample>();
  parent->NAME = "parent";
  parent->AMOUNT = 2.75;
  parent->VALUES = Variant(Array::ofValues({Variant("a"), Variant(int32_t{1})}, 1));
  parent->CHILD = child;
  parent->DATA()->letID(Variant(dateOf(2020, 1, 2)));

  const Variant back = roundTrip(Variant(ObjectRef(parent)));
  auto copy = std::dynamic_pointer_cast<cls_PackSample>(back.toObject());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, parent);
  EXPECT_EQ(copy->NAME, "parent");
  EXPECT_EQ(copy->AMOUNT, 2.75);
  expectSame(copy->VALUES, parent->VALUES);
  expectSame(copy->DATA()->ID(), parent->DATA()->ID());  // the stored form keeps the type
  auto childCopy = std::dynamic_pointer_cast<cls_PackPlain>(copy->CHILD);
  ASSERT_NE(childCopy, nullptr);
  EXPECT_EQ(childCopy->NAME, "child");
  EXPECT_EQ(childCopy->COUNT, 7);
  // The identifier of a packed form comes back as a text.
  expectSame(childCopy->DATA()->ID(), Variant("42"));

  // The object item is the class name and the coded package of the object.
  std::string p;
  mdl_package::hPackVariant(p, Variant(ObjectRef(child)));
  EXPECT_EQ(p, "9" + B + "ZRV_Stavik.cls_PackPlain" + B +
                   cls_StringCode::modulate("3" + B + "42" + B + "8" + B + "child" + B + "3" + B + "7" + B) + B);
}

TEST(Package, ObjectsWithoutDataTravelThroughAPropertyBag) {
  auto font = make<cls_PackFontLike>();
  font->NAME = "Tahoma";
  font->BOLD = true;
  std::string p;
  mdl_package::hPackVariant(p, Variant(ObjectRef(font)));
  EXPECT_EQ(p.substr(0, 7), "9" + B + "ANY:" + B);
  auto copy = std::dynamic_pointer_cast<cls_PackFontLike>(roundTrip(Variant(ObjectRef(font))).toObject());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->NAME, "Tahoma");
  EXPECT_EQ(copy->SIZE, 8.25);
  EXPECT_TRUE(copy->BOLD);

  // PACKANY of plain values and bags, and UNPACKANY of what is no bag.
  expectSame(mdl_package::unpackAny(mdl_package::packAny(Variant(" padded "))), Variant(" padded "));
  auto bag = make<PropertyBag>();
  bag->WriteProperty("Inner", Variant(int32_t{5}));
  auto bagBack = std::dynamic_pointer_cast<PropertyBag>(roundTrip(Variant(ObjectRef(bag))).toObject());
  ASSERT_NE(bagBack, nullptr);
  expectSame(bagBack->ReadProperty("inner"), Variant(int32_t{5}));
  EXPECT_TRUE(mdl_package::unpackAny("no bag").isEmpty());

  try {
    mdl_package::hPackVariant(p, Variant(ObjectRef(make<cls_PackOpaque>())));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "PROPERTYBAG");
  }
}

// ---- the conversions the package makes on purpose --------------------------------------------

TEST(Package, ConversionsOnTheWayBack) {
  // Pieces lose their blanks: texts come back trimmed, all-blank texts empty.
  expectSame(roundTrip(Variant("  two words  ")), Variant("two words"));
  expectSame(roundTrip(Variant("   ")), Variant(""));
  // Other blanks are protected by the coding.
  expectSame(roundTrip(Variant("\tx\t")), Variant("\tx\t"));
  // Null has no package form: it comes back Empty.
  expectSame(roundTrip(Variant::null()), Variant());
  // A dimensioned empty array comes back erased.
  const Variant empty = roundTrip(Variant(Array(VarType::Long, 0, -1)));
  EXPECT_EQ(empty.vartype(), kArrayFlag | 3);
  EXPECT_EQ(empty.array().dimensions(), 0);
  // Values are converted to typed targets; numbers read with either decimal sign.
  int32_t n = 0;
  std::string s;
  double d = 0;
  bool b = false;
  Variant targets[] = {Variant::ref(n), Variant::ref(s), Variant::ref(d), Variant::ref(b)};
  mdl_package::unpack("5" + B + "2.5" + B + "3" + B + "17" + B + "5" + B + "1,25" + B + "11" + B + "yes" + B, targets);
  EXPECT_EQ(n, 2);  // half to even
  EXPECT_EQ(s, "17");
  EXPECT_EQ(d, 1.25);
  EXPECT_TRUE(b);
  // A text that is no number in a number variable is a type mismatch.
  try {
    mdl_package::unpack("8" + B + "abc" + B, std::span<Variant>(targets, 1));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
}

// A number beyond its type's range is an overflow (6), as the conversions of the text say, into a
// variable of any type; a tiny one underflows to zero.
TEST(Package, NumbersBeyondTheirRangeOverflowAndTinyOnesAreZero) {
  for (const char* code : {"2", "3", "4", "5", "6", "17"}) {
    for (const char* text : {"1e400", "-1E400", "1,5E400"}) {
      SCOPED_TRACE(std::string(code) + " " + text);
      Variant any;
      double d = 0;
      for (Variant target : {Variant::ref(any), Variant::ref(d)}) {
        try {
          mdl_package::unpack(std::string(code) + B + text + B, std::span<Variant>(&target, 1));
          ADD_FAILURE();
        } catch (const Error& e) {
          EXPECT_EQ(e.number(), err::Overflow);
        }
      }
    }
  }
  Variant tiny;
  Variant target = Variant::ref(tiny);
  mdl_package::unpack("5" + B + "1e-400" + B, std::span<Variant>(&target, 1));
  expectSame(tiny, Variant(0.0));
}

TEST(Package, UnpackFillsTargetsUntilEitherRunsOut) {
  Variant a = Variant("keep a"), b = Variant("keep b"), c = Variant("keep c");
  Variant targets[] = {Variant::ref(a), Variant::ref(b), Variant::ref(c)};
  // An empty package sets only the first target, to Empty.
  mdl_package::unpack("", targets);
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(b.toString(), "keep b");
  // A short package leaves the rest alone; an empty type code gives Empty.
  mdl_package::unpack(B + B + "3" + B + "9" + B, targets);
  EXPECT_TRUE(a.isEmpty());
  expectSame(b, Variant(int32_t{9}));
  EXPECT_EQ(c.toString(), "keep c");
  // A package without its last separator still reads its last item.
  mdl_package::unpack("3" + B + "4", targets);
  expectSame(a, Variant(int32_t{4}));
  // Plain elements take their value; extra items stay unread.
  Variant plain[] = {Variant()};
  mdl_package::unpack("3" + B + "1" + B + "3" + B + "2" + B, plain);
  expectSame(plain[0], Variant(int32_t{1}));
}

TEST(Package, HUnpackVariantWalksPiecesAndReadsEmptyBeyondTheEnd) {
  const std::vector<std::string> pieces = {"8192", "0", "1", "3", "1", "8", "x", ""};
  int32_t index = 1;
  Variant v;
  mdl_package::hUnpackVariant(pieces, index, v);
  EXPECT_EQ(index, 8);
  EXPECT_EQ(v.vartype(), kArrayFlag | 12);  // element type Empty is no array type: read as Variant
  EXPECT_EQ(v.array().lbound(), 0);
  expectSame(v.array().get(1), Variant("x"));
  Variant past;
  index = 20;
  mdl_package::hUnpackVariant(pieces, index, past);
  EXPECT_TRUE(past.isEmpty());
  EXPECT_EQ(index, 22);
}

// ---- damaged and hostile input --------------------------------------------------------------

TEST(Package, DamagedInputRaisesTheReadersOwnErrorBeforeAllocating) {
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "8204" + B + "0" + B + "0" + B;
  deep += "3" + B + "1" + B;
  const std::string cases[] = {
      "8195" + B + "0" + B + "2000000000" + B,          // bounds the text cannot fill
      "8195" + B + "1" + B + "3" + B + "3" + B + "1" + B,  // one element of three
      "8195" + B + "x" + B + "1" + B,                   // bounds that are no numbers
      deep,                                             // nesting beyond the limit
  };
  for (const std::string& p : cases) {
    Variant v;
    Variant targets[] = {Variant::ref(v)};
    try {
      mdl_package::unpack(p, targets);
      FAIL() << p.size();
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::Framework);
      EXPECT_EQ(e.source(), "UNPACK");
    }
  }
}

TEST(Package, UnknownClassesAreNeverCreatedAndCyclesStopAtTheNestingLimit) {
  Variant v = Variant("x");
  Variant targets[] = {Variant::ref(v)};
  mdl_package::unpack("9" + B + "ZRV_Stavik.cls_PackOpaque" + B + "x" + B, targets);
  EXPECT_TRUE(v.isEmpty());
  mdl_package::unpack("9" + B + "No.Such.Class" + B + "x" + B, targets);
  EXPECT_TRUE(v.isEmpty());

  auto a = make<cls_PackSample>();
  a->CHILD = a;  // packs itself forever
  std::string p;
  try {
    mdl_package::hPackVariant(p, Variant(ObjectRef(a)));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.description(), "Nesting too deep");
  }
  a->CHILD = nullptr;
  EXPECT_TRUE(p.empty());  // nothing of the failed item is left behind
}

TEST(Package, FailingObjectsAreRetriedWithoutRepeatingNestedWork) {
  // Each level reads its child, then fails; the level gives up after one attempt because the
  // attempt went through a nested object, so forty levels cost forty reads, not 2^40.
  std::string item = "0" + B + B;
  for (int level = 0; level < 40; ++level)
    item = "9" + B + "ZRV_Stavik.cls_PackFailing" + B + cls_StringCode::modulate(item) + B;
  cls_PackFailing::reads = 0;
  Variant v = Variant("x");
  Variant targets[] = {Variant::ref(v)};
  mdl_package::unpack(item, targets);
  EXPECT_TRUE(v.isEmpty());      // the outermost object could not be filled
  EXPECT_EQ(cls_PackFailing::reads, 40 + 1);  // the innermost, which nests nothing, is tried twice
}

// ---- the property bag -----------------------------------------------------------------------

TEST(PropertyBag, LayoutIsFrozen) {
  PropertyBag bag;
  bag.WriteProperty("Caption", Variant("ab"));
  bag.WriteProperty("Width", Variant(int32_t{300}));
  bag.WriteProperty("Visible", Variant(true), Variant(true));  // equal to its default: left out
  static const char kWant[] = "\x01\x02"
                              "\x07" "caption" "\x08\x02" "ab"
                              "\x05" "width" "\x03\x04" "\x2c\x01\x00\x00"
                              "\x00";
  const std::string want(kWant, sizeof kWant - 1);
  EXPECT_EQ(bag.contents(), want);
}

TEST(PropertyBag, NamesIgnoreCaseAndDefaultsStandInForMissingValues) {
  PropertyBag bag;
  bag.WriteProperty("BackColor", Variant(int32_t{255}));
  expectSame(bag.ReadProperty("BACKCOLOR"), Variant(int32_t{255}));
  expectSame(bag.ReadProperty("missing", Variant(7.5)), Variant(7.5));
  EXPECT_TRUE(bag.ReadProperty("missing").isEmpty());
  bag.WriteProperty("backcolor", Variant(int32_t{0}), Variant(int32_t{0}));  // back to its default
  EXPECT_FALSE(bag.has("BackColor"));
  bag.WriteProperty("a", Variant(1.0));
  bag.WriteProperty("A", Variant("x"));
  EXPECT_EQ(bag.names(), std::vector<std::string>{"a"});
}

TEST(PropertyBag, EveryValueKindAndNestedBagsRoundTrip) {
  auto inner = make<PropertyBag>();
  inner->WriteProperty("Deep", Variant(Array::ofBytes(S("\x00\x08 "), 0)));
  const Variant values[] = {
      Variant(),         Variant::null(),          Variant(int16_t{-1}),  Variant(int32_t{-2}),
      Variant(0.5f),     Variant(0.1),             Variant(Currency::fromScaled(-1)),
      Variant(dateOf(2001, 2, 3, 4, 5, 6)),        Variant("text "),      Variant(ErrorValue{5}),
      Variant(true),     Variant(decimalOf("1.5")), Variant(uint8_t{200}), Variant::nothing(),
      Variant(Array::ofValues({Variant(int32_t{1}), Variant(Array(VarType::String, 2, 3))}, -1)),
  };
  PropertyBag bag;
  for (size_t i = 0; i < std::size(values); ++i) bag.WriteProperty("v" + std::to_string(i), values[i]);
  bag.WriteProperty("Inner", Variant(ObjectRef(inner)));
  PropertyBag back;
  back.setContents(bag.contents());
  for (size_t i = 0; i < std::size(values); ++i) expectSame(back.ReadProperty("V" + std::to_string(i)), values[i]);
  auto innerBack = std::dynamic_pointer_cast<PropertyBag>(back.ReadProperty("inner").toObject());
  ASSERT_NE(innerBack, nullptr);
  expectSame(innerBack->ReadProperty("deep"), inner->ReadProperty("deep"));
  // The late-bound form of the contents is a byte array.
  EXPECT_EQ(back.Contents().array().bytes(), bag.contents());
}

// Arrays of objects are values like any array: read from a bag, written to another, handed out.
TEST(PropertyBag, ArraysOfObjectsAreKeptAsArrays) {
  const Variant values[] = {Variant(Array(VarType::Object, std::vector<Array::Bound>{})),
                            Variant(Array(VarType::Object, 0, 1))};
  for (const Variant& v : values) {
    PropertyBag bag;
    bag.WriteProperty("list", v);
    PropertyBag back;
    back.setContents(bag.contents());
    const Variant got = back.ReadProperty("list");
    EXPECT_TRUE(got.isArray());
    EXPECT_FALSE(got.isObject());
    EXPECT_EQ(got.vartype(), kArrayFlag | 9);
  }
}

TEST(PropertyBag, DamagedContentsAreRefusedWithoutSideEffects) {
  PropertyBag bag;
  bag.WriteProperty("list", Variant(Array::ofValues({Variant("a"), Variant(int32_t{2})}, 0)));
  bag.WriteProperty("name", Variant("value"));
  const std::string good = bag.contents();
  // Every cut-off form fails cleanly and leaves the bag as it was.
  for (size_t n = 0; n < good.size(); ++n) {
    PropertyBag target;
    target.WriteProperty("old", Variant(int32_t{1}));
    EXPECT_THROW(target.setContents(std::string_view(good).substr(0, n)), Error) << n;
    EXPECT_TRUE(target.has("old"));
  }
  const std::string hostile[] = {
      S("\x03\x00") + std::string(1, '\0'),                                   // unknown version
      S("\x01\xff\xff\xff\xff\x0f"),                                         // a huge entry count
      S("\x01\x01\x01x\x21\x0b\x0c\x00\x01\x00\x00\x00\x00\xff\xff\xff\x7f"),  // array bigger than its bytes
      S("\x01\x01\x01x\x30\x00") + std::string(1, '\0'),                      // a font in a version 1 bag
  };
  for (const std::string& h : hostile) {
    PropertyBag target;
    try {
      target.setContents(h);
      FAIL();
    } catch (const Error& e) {
      EXPECT_EQ(e.source(), "PROPERTYBAG");
    }
  }
}

TEST(PropertyBag, LongChainsOfBagsAreReleasedWithoutRecursion) {
  auto top = make<PropertyBag>();
  auto cur = top;
  for (int i = 0; i < 200000; ++i) {
    auto next = make<PropertyBag>();
    cur->WriteProperty("next", Variant(ObjectRef(next)));
    cur = next;
  }
  cur.reset();
  top.reset();  // would overflow the stack if released recursively
  SUCCEED();
}

}  // namespace
}  // namespace zrv::stavik
