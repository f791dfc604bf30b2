// The string package as a stream: positions, reading and writing items, property lines in
// several locales, the error table and the late-bound surface.
#include <gtest/gtest.h>

#include "classlib/data/cls_StringPackage.h"
#include "classlib/data/mdl_package.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {
namespace {

using test::LocaleScope;
using test::dateOf;

// Writes values into string packages and reads them back: what is stored after opening an empty
// buffer comes out of CLOSEBUFFER as text, and a second package opened on that text reads it. An
// item is a type number and a value, each ended by BS, so the Long 7 is "3", BS, "7", BS. On
// input, POSITION and SIZE count the pieces between separators, with positions starting at 1; on
// output they count characters. Most tests therefore close the writer first and hand its text to
// openOn or packageLines, while expectPackageError checks the failing calls.
const std::string BS = "\x08";

// The check is an EXPECT because the ASSERT macros return without a value and cannot stand in a
// function that returns one. The text must not be empty: an empty buffer opens for output, and the
// readers then raise ObjectNotSet.
Ref<cls_StringPackage> openOn(std::string text) {
  auto p = make<cls_StringPackage>();
  EXPECT_TRUE(p->OPENBUFFER(text));
  return p;
}

// An empty source or description means that this part is not compared, which the calls for
// ObjectNotSet rely on. An exception of another type than Error is not caught here and leaves the
// helper.
void expectPackageError(const std::function<void()>& f, int32_t number, const std::string& source = "",
                 const std::string& description = "") {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), number);
    if (!source.empty()) EXPECT_EQ(e.source(), source);
    if (!description.empty()) EXPECT_EQ(e.description(), description);
  }
}

// All property lines a package holds, in order.
std::vector<std::string> packageLines(const std::string& package) {
  auto p = openOn(package);
  std::vector<std::string> lines;
  // Each READLINE consumes one whole item, which moves the position on until the end stops the
  // loop. An empty package would not get this far: it opens for output, where ENDOFFILE raises
  // ObjectNotSet as long as nothing is stored.
  while (!p->ENDOFFILE()) {
    std::string line;
    p->READLINE(line);
    lines.push_back(line);
  }
  return lines;
}

TEST(StringPackage, ReadingOneItemMovesToTheEnd) {
  auto p = openOn("3" + BS + "7" + BS);
  EXPECT_TRUE(p->OPENED());
  // Splitting at BS gives "3", "7" and an empty piece after the last separator, so one item counts
  // as three pieces. Reading it moves from piece 1 to piece 3, which is already the end.
  EXPECT_EQ(p->SIZE(), 3);
  EXPECT_FALSE(p->ENDOFFILE());
  EXPECT_TRUE(p->READFNC().sameAs(Variant(int32_t{7})));
  EXPECT_TRUE(p->ENDOFFILE());
  EXPECT_EQ(p->POSITION(), 3);
  EXPECT_TRUE(p->READFNC().isEmpty());
  EXPECT_EQ(p->READALL(), "3" + BS + "7" + BS);
}

TEST(StringPackage, WritingTextItemsAndClosing) {
  auto p = make<cls_StringPackage>();
  std::string empty;
  EXPECT_TRUE(p->OPENBUFFER(empty, 2));  // an empty buffer opens for output whatever the mode
  p->STORELINE("ab");
  // "8", BS, "ab" and BS are 1 + 1 + 2 + 1 = 5 characters.
  EXPECT_EQ(p->POSITION(), 5);
  EXPECT_EQ(p->SIZE(), 5);
  const std::string first = p->CLOSEBUFFER();
  EXPECT_EQ(first, "8" + BS + "ab" + BS);
  EXPECT_EQ(p->CLOSEBUFFER(), first);  // kept until the next OPENBUFFER
  EXPECT_FALSE(p->OPENED());
  EXPECT_EQ(p->POSITION(), 0);
  EXPECT_EQ(p->SIZE(), 0);
  EXPECT_TRUE(p->ENDOFFILE());
  std::string text = "3" + BS + "1" + BS;
  EXPECT_TRUE(p->OPENBUFFER(text, 2));  // a non-empty buffer opens for input whatever the mode
  EXPECT_EQ(p->CLOSEBUFFER(), "");

  // One STORE of n values is the same stream as n STOREs of one value.
  Variant values[] = {Variant("1.0"), Variant(int32_t{3}), Variant(2.5)};
  auto one = make<cls_StringPackage>(), many = make<cls_StringPackage>();
  one->OPENBUFFER(empty);
  many->OPENBUFFER(empty);
  one->STORE(values);
  for (Variant& v : values) many->STORE(std::span<Variant>(&v, 1));
  EXPECT_EQ(one->CLOSEBUFFER(), many->CLOSEBUFFER());
  // The type numbers are 8 for a text, 3 for a Long and 5 for a Double. The text "1.0" stays a
  // text and is not turned into a number.
  EXPECT_EQ(one->CLOSEBUFFER(), "8" + BS + "1.0" + BS + "3" + BS + "3" + BS + "5" + BS + "2.5" + BS);
}

TEST(StringPackage, ReadStopsAtTheEndOfEitherSide) {
  auto p = openOn("3" + BS + "1" + BS + "3" + BS + "2" + BS + "3" + BS + "3" + BS);
  int32_t a = 0, b = 0;
  Variant two[] = {Variant::ref(a), Variant::ref(b)};
  p->READ(two);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  int32_t c = 0, d = -1;
  Variant more[] = {Variant::ref(c), Variant::ref(d)};
  p->READ(more);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, -1);  // nothing left for it
  std::string line = "kept";
  p->READLINE(line);
  EXPECT_EQ(line, "");
}

TEST(StringPackage, PositionAndTextItems) {
  auto p = openOn("8" + BS + "  padded  " + BS + "8" + BS + "x" + BS);
  p->letPOSITION(99);
  EXPECT_EQ(p->POSITION(), 5);  // cut to the number of pieces
  // Position 3 is the type number of the second item, and an item is read from its type number on.
  p->letPOSITION(3);
  EXPECT_EQ(p->READDIRECT(0), "x");
  p->letPOSITION(1);
  std::string line;
  p->READLINE(line);
  EXPECT_EQ(line, "padded");  // pieces lose their blanks
  EXPECT_EQ(p->READALL(), "8" + BS + "  padded  " + BS + "8" + BS + "x" + BS);
  p->letPOSITION(-4);  // kept as given
  EXPECT_EQ(p->POSITION(), -4);

  // Separators and line breaks inside texts survive both ways of storing.
  const std::string tricky = "a" + BS + "b\r\nc;=\"";
  auto w = make<cls_StringPackage>();
  std::string empty;
  w->OPENBUFFER(empty);
  w->STORELINE(tricky);
  w->STOREPROPERTY("t", Variant(tricky));
  auto r = openOn(w->CLOSEBUFFER());
  std::string back, name;
  Variant value;
  r->READLINE(back);
  r->READPROPERTY(name, value);
  EXPECT_EQ(back, tricky);
  EXPECT_EQ(name, "t");
  EXPECT_TRUE(value.sameAs(Variant(tricky)));
}

TEST(StringPackage, ErrorsOfTheStream) {
  auto p = make<cls_StringPackage>();
  std::string data = "x";
  expectPackageError([&] { p->STOREDIRECT(data); }, 4000, "FILE_STORE_DIRECT", "Can't write to file while file is closed.");
  expectPackageError([&] { p->READDIRECT(1); }, 4000, "FILE_READ_DIRECT", "Can't read from file while file is closed.");
  expectPackageError([&] { p->READALL(); }, 4000, "FILE_READ_ALL", "Cant't read from file while file is closed.");
  expectPackageError([&] { p->letPOSITION(1); }, 4000, "POSITION = ", "Can't set position while file is closed.");
  // Closed: the readers have no pieces (91); ENDOFFILE and SIZE answer.
  expectPackageError([&] { p->READFNC(); }, err::ObjectNotSet);
  EXPECT_TRUE(p->ENDOFFILE());
  p->STORELINE("after close");  // writers do not look at the state
  EXPECT_EQ(p->CLOSEBUFFER(), "8" + BS + "after close" + BS);

  std::string empty;
  p->OPENBUFFER(empty);  // open for output
  expectPackageError([&] { p->READFNC(); }, err::ObjectNotSet);
  expectPackageError([&] {
    Variant v;
    p->READ(std::span<Variant>(&v, 1));
  }, err::ObjectNotSet);
  expectPackageError([&] {
    std::string n;
    Variant v;
    p->READPROPERTY(n, v);
  }, err::ObjectNotSet);
  // With output open and nothing stored yet, ENDOFFILE and SIZE raise, although both answer on a
  // closed package. After the first STOREDIRECT below, SIZE answers 4 for "8", BS, "x", BS.
  expectPackageError([&] { p->ENDOFFILE(); }, err::ObjectNotSet);
  expectPackageError([&] { p->SIZE(); }, err::ObjectNotSet);
  expectPackageError([&] { p->READDIRECT(1); }, 4000, "FILE_READ_DIRECT",
              "Can't write to file. Access denied or end of file reached.");
  expectPackageError([&] { p->READALL(); }, 4000, "FILE_READ_DIRECT",
              "Can't write to file. Access denied or end of file reached.");
  p->STOREDIRECT(data);
  EXPECT_EQ(p->SIZE(), 4);
  // An item that cannot become text fails READDIRECT with its read error.
  auto q = openOn("9" + BS + "ZRV_Stavik.cls_SampleRecord" + BS + BS);
  expectPackageError([&] { q->READDIRECT(1); }, 4000, "FILE_READ_DIRECT");
}

// ---- property lines -------------------------------------------------------------------------

TEST(StringPackage, PropertyLinesAreTheSameInEveryLocaleAndReadBack) {
  struct Case {
    Variant value;
    std::string line;
    Variant back;  // what READPROPERTY gives
  };
  // The third column differs from the first where the line cannot carry the type: an Integer and a
  // Byte come back as Long, a Single as Double. Currency keeps its type through the "$" mark; the
  // scaled -123456 is divided by 10000 and gives -12.3456. The text literal is split after \x1f
  // because a hex escape takes in all hex digits that follow, here the A.
  const Case cases[] = {
      {Variant(1.5), "n=1.5;", Variant(1.5)},
      {Variant(3.0), "n=3;", Variant(int32_t{3})},  // no fraction: read as a Long
      {Variant(-0.25f), "n=-0.25;", Variant(-0.25)},
      {Variant(1e20), "n=1E+20;", Variant(1e20)},
      {Variant(-1e-5), "n=-1E-05;", Variant(-1e-5)},
      {Variant(int16_t{-3}), "n=-3;", Variant(int32_t{-3})},
      {Variant(uint8_t{9}), "n=9;", Variant(int32_t{9})},
      {Variant(Currency::fromScaled(-123456)), "n=-12.3456$;", Variant(Currency::fromScaled(-123456))},
      {Variant(dateOf(2024, 1, 5, 9, 3, 0)), "n=2024-1-5 9:3:0;", Variant(dateOf(2024, 1, 5, 9, 3, 0))},
      {Variant(true), "n=True;", Variant(true)},
      {Variant(" x\ty "), "n=\" x\x1f" "AJy \";", Variant(" x\ty ")},
      {Variant::nothing(), "n=Nothing;", Variant::nothing()},
  };
  // German writes a decimal comma, so a line built by the locale's rules would differ in the
  // second round. The package is also read inside the scope, which puts the reader under the same
  // condition.
  for (const char* tag : {"en-US", "de-DE"}) {
    LocaleScope scope(tag);
    for (const Case& c : cases) {
      auto w = make<cls_StringPackage>();
      std::string empty;
      w->OPENBUFFER(empty);
      w->STOREPROPERTY("n", c.value);
      const std::string package = w->CLOSEBUFFER();
      EXPECT_EQ(packageLines(package), std::vector<std::string>{c.line}) << tag;
      auto r = openOn(package);
      std::string name;
      Variant back;
      r->READPROPERTY(name, back);
      EXPECT_EQ(name, "n");
      EXPECT_TRUE(back.sameAs(c.back)) << tag << " " << c.line << " -> " << typeName(back);
    }
  }
}

TEST(StringPackage, ArrayPropertiesAndDataObjects) {
  auto w = make<cls_StringPackage>();
  std::string empty;
  w->OPENBUFFER(empty);
  // The last argument, 2, indents the two bounds lines by two blanks; the item lines come without
  // it, and READPROPERTY gives the name without blanks. One call reads all four lines, which is
  // why the end is reached afterwards.
  w->STOREPROPERTY("list", Variant(Array::ofValues({Variant(int32_t{7}), Variant("s")}, 0)), 2);
  const std::string package = w->CLOSEBUFFER();
  EXPECT_EQ(package, "8" + BS + "  list.LBound = 0;" + BS + "8" + BS + "  list.UBound = 1;" + BS + "8" + BS +
                         "list.Item[0]=7;" + BS + "8" + BS + "list.Item[1]=\"s\";" + BS);
  auto r = openOn(package);
  std::string name;
  Variant back;
  r->READPROPERTY(name, back);
  EXPECT_EQ(name, "list");
  ASSERT_TRUE(back.isArray());
  EXPECT_EQ(back.array().lbound(), 0);
  EXPECT_TRUE(back.array().get(0).sameAs(Variant(int32_t{7})));
  EXPECT_TRUE(back.array().get(1).sameAs(Variant("s")));
  EXPECT_TRUE(r->ENDOFFILE());

  // A data object: class name, ": " and its quoted, coded package (the sample's package is its NAME).
  ObjectRef obj = ClassRegistry::instance().create("ZRV_Stavik.cls_SampleRecord");
  // The semicolon in the name would end the property line early if the object's package stood in
  // it uncoded.
  dispatch::let(obj, "NAME", Variant("n;1"));
  auto w2 = make<cls_StringPackage>();
  w2->OPENBUFFER(empty);
  w2->STOREPROPERTY("obj", Variant(obj));
  auto r2 = openOn(w2->CLOSEBUFFER());
  r2->READPROPERTY(name, back);
  ASSERT_TRUE(back.isObject());
  EXPECT_NE(back.objectRef(), obj);
  EXPECT_EQ(dispatch::get(back.objectRef(), "NAME").toString(), "n;1");
}

TEST(StringPackage, LinesThatAreNoProperty) {
  // A property line needs both an equals sign and a closing semicolon: "n=" and "n=1" lack the
  // semicolon, "no equals;" lacks the sign.
  for (const std::string& line : {std::string("n="), std::string("no equals;"), std::string("n=1")}) {
    auto w = make<cls_StringPackage>();
    std::string empty;
    w->OPENBUFFER(empty);
    w->STORELINE(line);
    std::string name = "old";
    Variant value = Variant("old");
    auto r = openOn(w->CLOSEBUFFER());
    expectPackageError([&] { r->READPROPERTY(name, value); }, 4000, "READPROPERTY", "No property in this line");
    EXPECT_TRUE(r->ENDOFFILE());  // the item is consumed anyway
    r->letPOSITION(1);
    // With false as the third argument the same line raises nothing and leaves both arguments as
    // they were. The position was set back to 1 because the failed read had already used up the
    // item.
    r->READPROPERTY(name, value, false);
    EXPECT_EQ(name, "old");
    EXPECT_EQ(value.toString(), "old");
  }
  // Empty values write a line without ";", which reads back as no property.
  auto w = make<cls_StringPackage>();
  std::string empty;
  w->OPENBUFFER(empty);
  w->STOREPROPERTY("e", Variant());
  EXPECT_EQ(packageLines(w->CLOSEBUFFER()), std::vector<std::string>{"e="});
  // Unquoted values that are no number: type mismatch; too large: overflow.
  for (auto [line, number] : {std::pair{"n=abc;", err::TypeMismatch}, std::pair{"n=99999999999;", err::Overflow}}) {
    auto w3 = make<cls_StringPackage>();
    w3->OPENBUFFER(empty);
    w3->STORELINE(line);
    auto r = openOn(w3->CLOSEBUFFER());
    std::string n;
    Variant v;
    expectPackageError([&] { r->READPROPERTY(n, v); }, number);
  }
}

TEST(StringPackage, HostileArrayPropertiesAreRefused) {
  auto w = make<cls_StringPackage>();
  std::string empty;
  w->OPENBUFFER(empty);
  w->STORELINE("a.LBound = 0;");
  // The bounds promise two billion and one elements while a single item follows, so the reader
  // must not size the array by them.
  w->STORELINE("a.UBound = 2000000000;");
  w->STORELINE("a.Item[0]=1;");
  auto r = openOn(w->CLOSEBUFFER());
  std::string n;
  Variant v;
  expectPackageError([&] { r->READPROPERTY(n, v); }, 4000, "READPROPERTY");

  auto deep = make<cls_StringPackage>();
  deep->OPENBUFFER(empty);
  // Each pair of bounds opens an array whose first element is again an array, giving 100 levels
  // with no item line at all. The reader has to stop at its own nesting limit.
  for (int i = 0; i < 100; ++i) {
    deep->STORELINE("a.LBound = 0;");
    deep->STORELINE("a.UBound = 0;");
  }
  auto r2 = openOn(deep->CLOSEBUFFER());
  expectPackageError([&] { r2->READPROPERTY(n, v); }, 4000, "READPROPERTY", "Nesting too deep");
}

TEST(StringPackage, LateBoundMembers) {
  ObjectRef p = ClassRegistry::instance().create("ZRV_Stavik.cls_StringPackage");
  dispatch::invoke(p, "OPENBUFFER");
  dispatch::invoke(p, "STORE", Variant("x"), Variant(int32_t{2}));
  EXPECT_EQ(dispatch::invoke(p, "CLOSEBUFFER").toString(), "8" + BS + "x" + BS + "3" + BS + "2" + BS);
  std::string text = "3" + BS + "5" + BS;
  std::vector<Variant> args{Variant::ref(text)};
  dispatch::call(p, "OPENBUFFER", CallKind::Method, args);
  EXPECT_EQ(dispatch::invoke(p, "READFNC").toLong(), 5);
  EXPECT_EQ(dispatch::get(p, "POSITION").toLong(), 3);
  EXPECT_NE(as<tmp_FileIO>(p), nullptr);
}

}  // namespace
}  // namespace zrv::stavik
