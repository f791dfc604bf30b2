// The compact record file: its bytes, the item sequence (n values in one STORE = n STOREs of one),
// round trips of every value kind and of nested data objects with and without password, the
// bounded reader on damaged input and addresses opened through the download hook.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_FileCompact.h"
#include "platform/DateTime.h"
#include "platform/TempFile.h"
#include "tests/support/SampleData.h"

namespace zrv::stavik {

using test::cls_SamplePacked;
using test::cls_SampleRecord;

namespace {

using namespace std::string_literals;

// Nesting is built from the inside out: a record passed as extra becomes the EXTRA of the next
// one, and extra is moved in, so the caller's Variant should not be used afterwards.
Ref<cls_SampleRecord> sample(const std::string& name, int32_t count = 0, Variant extra = Variant()) {
  auto s = make<cls_SampleRecord>();
  s->NAME = name;
  s->COUNT = count;
  s->EXTRA = std::move(extra);
  return s;
}

// Opens a file object directly on the given bytes. With an empty string it serves as a writer
// whose output is later taken with memoryContent, otherwise as a reader that starts at the first
// item.
Ref<cls_FileCompact> over(std::string bytes, const std::string& password = "") {
  auto f = make<cls_FileCompact>();
  FileAccess::openMemory(*f, std::move(bytes), password);
  return f;
}

// Everything goes out in a single STORE call, so the result can be compared with the bytes of
// several smaller calls.
std::string stored(std::span<Variant> values, const std::string& password = "") {
  auto f = over("", password);
  f->STORE(values);
  return FileAccess::memoryContent(*f);
}

// Hands back the raised Error so that a test can check number, source and description separately.
// When nothing is raised it records a failure and returns an Error with number 0, so the caller's
// own checks still run. Exceptions of other types pass through.
template <class F>
Error errorOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return Error(0, "", "");
}

std::vector<Variant> everyKind() {
  Array longs(VarType::Long, -1, 1);
  for (int32_t i = -1; i <= 1; ++i) longs.set(i, Variant(i * 1000));
  // The second argument is the lower bound: two values from 5 give the bounds 5 to 6, which shows
  // that bounds are stored and not assumed.
  Array inner = Array::ofValues({Variant(int16_t{7}), Variant("x")}, 5);
  Array mixed = Array::ofValues({Variant(), Variant(std::move(inner)), Variant::nothing(), Variant(true)}, 1);
  // Each part of the decimal is set to something other than zero, so a dropped part would show.
  // Scale 28 is accepted, while the damaged input test expects 29 to be refused.
  Decimal dec;
  dec.lo = 123456789012345ULL;
  dec.hi = 7;
  dec.scale = 28;
  dec.negative = true;
  // Chosen for the edges: the lowest Integer and Long, a Single below the normal float range, and
  // 0.1 + 0.2, which differs from 0.3 in its last bits. The s suffix keeps the zero bytes inside
  // the texts, where a plain literal would end at the first one. Tests address these values by
  // index, so a failure named #15 means the mixed array.
  return {Variant(),
          Variant::null(),
          Variant(int16_t{-32768}),
          Variant(int32_t{-2147483647 - 1}),
          Variant(1.5e-40f),
          Variant(0.1 + 0.2),
          Variant(Currency::fromScaled(INT64_MIN)),
          Variant(*datetime::fromParts({1899, 12, 29, 23, 59, 59, 999})),
          Variant("bytes \x00\r\n\x1f\xff"s),
          Variant(std::string()),
          Variant(ErrorValue{kParamNotFound}),
          Variant(true),
          Variant(dec),
          Variant(uint8_t{0}),
          Variant(std::move(longs)),
          Variant(std::move(mixed)),
          Variant(Array()),  // never dimensioned: comes back as 1 to 0
          Variant(Array::ofBytes("\x00\xff"s, 3)),
          Variant::nothing()};
}

// Walks arrays recursively and extends the label on the way: "#15[1][1]" is the second element of
// the array held in the second element of value 15. The expected value is dereferenced first, so a
// reference compares by what it refers to.
void expectSameValue(const Variant& got, const Variant& want, const std::string& where) {
  const Variant& w = want.deref();
  if (w.isArray()) {
    ASSERT_TRUE(got.isArray()) << where;
    const Array& a = got.array();
    const Array& b = w.array();
    EXPECT_EQ(a.elementType(), b.elementType()) << where;
    // An array without dimensions has no bounds to ask for, so the expected ones are put in by
    // hand: 1 to 0, an empty range.
    const int32_t lower = b.dimensions() == 0 ? 1 : b.lbound();
    const int32_t upper = b.dimensions() == 0 ? 0 : b.ubound();
    // The bounds must match before the loop runs, because it indexes the array read back by the
    // size of the expected one.
    ASSERT_EQ(a.lbound(), lower) << where;
    ASSERT_EQ(a.ubound(), upper) << where;
    for (size_t i = 0; i < b.size(); ++i) expectSameValue(a.at(i), b.at(i), where + "[" + std::to_string(i) + "]");
    return;
  }
  EXPECT_TRUE(got.sameAs(w)) << where << ": " << typeName(got);
}

TEST(FileCompact, ItemBytes) {
  Array a(VarType::Long, -1, 0);
  a.set(-1, Variant(int32_t{5}));
  a.set(0, Variant(int32_t{6}));
  Variant values[] = {Variant("ab"), Variant(int32_t{258}), Variant(true), Variant::nothing(), Variant(std::move(a)),
                      Variant(2.0)};
  // Each item starts with a type byte. Text adds a four-byte length, low byte first; Long 258 is
  // 02 01 00 00. Nothing is an object with a class name of length 0. The array's type byte is 80
  // plus the element type 3, followed by the bounds -1 and 0 and then complete items. The literal
  // is split before "ab" because a hex escape would otherwise take in the a and b as digits.
  EXPECT_EQ(stored(values),
            "\x08\x02\x00\x00\x00" "ab"
            "\x03\x02\x01\x00\x00"
            "\x0b\x01"
            "\x09\x00\x00\x00\x00"
            "\x83\xff\xff\xff\xff\x00\x00\x00\x00" "\x03\x05\x00\x00\x00" "\x03\x06\x00\x00\x00"
            "\x05\x00\x00\x00\x00\x00\x00\x00\x40"s);

  // One STORE of n values is the same stream as n STOREs of one value.
  auto f = over("");
  for (Variant& v : values) f->STORE(std::span<Variant>(&v, 1));
  EXPECT_EQ(FileAccess::memoryContent(*f), stored(values));

  // Objects: class name, then the object's own record.
  auto packed = make<cls_SamplePacked>();
  packed->TEXT = "p";
  Variant object[] = {Variant(packed)};
  // 1b is 27, the length of the class name with its library prefix. The object's record follows
  // without a mark of its own: here one text of length 1.
  EXPECT_EQ(stored(object), "\x09\x1b\x00\x00\x00" "ZRV_Stavik.cls_SamplePacked" "\x08\x01\x00\x00\x00p"s);
}

TEST(FileCompact, EveryValueKindComesBackWithAndWithoutPassword) {
  for (const std::string password : {"", "secret"}) {
    std::vector<Variant> values = everyKind();
    const std::string bytes = stored(values, password);
    auto f = over(bytes, password);
    for (size_t i = 0; i < values.size(); ++i) {
      // Checked before each read, so an item that consumed too much fails here instead of raising
      // inside READFNC.
      ASSERT_FALSE(f->ENDOFFILE());
      expectSameValue(f->READFNC(), values[i], password + "#" + std::to_string(i));
    }
    EXPECT_TRUE(f->ENDOFFILE());
    EXPECT_EQ(errorOf([&] { f->READFNC(); }).number(), err::InputPastEnd);

    // READ converts to the targets' types.
    std::string text;
    double number = 0;
    Variant targets[] = {Variant::ref(text), Variant::ref(number)};
    Variant two[] = {Variant(int32_t{12}), Variant("2.5")};
    // The targets are references to the locals: the Long 12 arrives in the string as "12" and the
    // text "2.5" in the double as 2.5.
    over(stored(two, password), password)->READ(targets);
    EXPECT_EQ(text, "12");
    EXPECT_EQ(number, 2.5);
  }
}

TEST(FileCompact, APasswordCodesValueBytesButNotTypesAndLengths) {
  Variant values[] = {Variant("very secret text"), Variant(int32_t{0x01020304})};
  const std::string coded = stored(values, "pw");
  // Coding keeps the length, so offsets are the same with and without a password.
  ASSERT_EQ(coded.size(), stored(values).size());
  EXPECT_EQ(coded.substr(0, 5), "\x08\x10\x00\x00\x00"s);
  EXPECT_EQ(coded.find("very secret text"), std::string::npos);
  EXPECT_EQ(coded.find("\x04\x03\x02\x01"s), std::string::npos);
  // Offset 21 is one type byte, four length bytes and the 16 characters of the first text, so it
  // is the type byte of the Long.
  EXPECT_EQ(coded[21], '\x03');
  EXPECT_EQ(over(coded, "pw")->READFNC().toString(), "very secret text");
  EXPECT_NE(over(coded, "other")->READFNC().toString(), "very secret text");
}

TEST(FileCompact, NestedObjectsAndArraysRoundTripThroughADiskFile) {
  const std::string name = temp::folder().windows + "compact-nested.bin";
  for (const std::string password : {"", "pw"}) {
    auto packed = make<cls_SamplePacked>();
    packed->TEXT = "packed only";
    // The record, Nothing and the packed object sit at 0 to 2 in an array that is itself two
    // records deep, so each reader must stop exactly where its parent goes on.
    Array arr = Array::ofValues({Variant(sample("deep", 3)), Variant::nothing(), Variant(packed)}, 0);
    auto top = sample("top", 1, Variant(sample("inner", 2, Variant(std::move(arr)))));
    auto out = make<cls_FileCompact>();
    ASSERT_TRUE(out->OPENURL(name, 2, password));
    // The companion writes only the record, without a class name, so the reading side has to
    // create a cls_SampleRecord itself before it calls READ.
    top->DATA()->STORE(out);
    // The output has to be closed before the same name is opened for reading, since closing puts
    // the written file in place.
    out->CLOSEURL();

    auto in = make<cls_FileCompact>();
    ASSERT_TRUE(in->OPENURL(name, 1, password));
    auto back = make<cls_SampleRecord>();
    back->DATA()->READ(in);
    EXPECT_TRUE(in->ENDOFFILE());
    in->CLOSEURL();
    EXPECT_EQ(back->NAME, "top");
    auto inner = std::dynamic_pointer_cast<cls_SampleRecord>(back->EXTRA.toObject());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->COUNT, 2);
    const Array& a = inner->EXTRA.array();
    ASSERT_EQ(a.size(), 3U);
    EXPECT_EQ(std::dynamic_pointer_cast<cls_SampleRecord>(a.at(0).toObject())->NAME, "deep");
    EXPECT_TRUE(a.at(1).isNothing());
    EXPECT_EQ(std::dynamic_pointer_cast<cls_SamplePacked>(a.at(2).toObject())->TEXT, "packed only");
  }
  std::filesystem::remove(temp::folder().host + "compact-nested.bin");
}

TEST(FileCompact, DamagedInputRaisesTheReadErrorWithoutAllocating) {
  std::string deep;
  // Each round adds an array of Variant with the bounds 1 to 1, whose single element is the next
  // array. The final zero byte is an Empty value, so only the depth is wrong.
  for (int i = 0; i < 101; ++i) deep += "\x8c\x01\x00\x00\x00\x01\x00\x00\x00"s;
  deep += '\0';
  // The numbers separate the kinds of damage: contents that make no sense give Framework, a stream
  // that ends inside a value gives InputPastEnd, and an unknown class gives CannotCreate. In the
  // third case the bounds 0 to 2147483647 are followed by a single five-byte item.
  const struct {
    std::string bytes;
    int32_t number;
  } cases[] = {
      {"\x0c"s, err::Framework},                                            // Variant is no scalar type
      {"\x8d\x00\x00\x00\x00\x00\x00\x00\x00"s, err::Framework},            // no array type
      {"\x83\x00\x00\x00\x00\xff\xff\xff\x7f\x03\x01\x00\x00\x00"s, err::Framework},  // bounds exceed the file
      {"\x83\x05\x00\x00\x00\x02\x00\x00\x00"s, err::Framework},            // upper below lower - 1
      {"\x0e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x1d\x00"s, err::Framework},  // decimal scale 29
      {"\x07\x00\x00\x00\x00\x00\x00\xf8\x7f"s, err::Framework},            // a date that is NaN
      {"\x08\xff\xff\xff\xff" "abc"s, err::InputPastEnd},                   // text longer than the file
      {"\x03\x01\x02"s, err::InputPastEnd},                                 // cut number
      {"\x09\x15\x00\x00\x00" "ZRV_Stavik.cls_NoSuch"s, err::CannotCreate},  // no registered class
      {deep, err::Framework},                                               // nested too deep
  };
  for (const auto& c : cases) {
    const Error e = errorOf([&] { over(c.bytes)->READFNC(); });
    EXPECT_EQ(e.number(), c.number) << testing::PrintToString(c.bytes);
    if (c.number == err::Framework) EXPECT_EQ(e.source(), "FILE_READ");
  }
  // Dates the reader would refuse are refused by the writer too.
  Variant early[] = {Variant(Date{-700000.0})};
  EXPECT_EQ(errorOf([&] { stored(early); }).number(), err::Overflow);
}

TEST(FileCompact, ClosedAndMissingFilesAndRawMembers) {
  auto f = make<cls_FileCompact>();
  // Opening a missing file for reading succeeds but leaves nothing open; the object then acts like
  // a file at its end, and READFNC gives Empty instead of raising.
  EXPECT_TRUE(f->OPENURL(temp::folder().windows + "no-such-compact.bin"));
  EXPECT_TRUE(f->ENDOFFILE());
  EXPECT_TRUE(f->READFNC().isEmpty());
  EXPECT_EQ(f->POSITION(), 0);
  EXPECT_EQ(errorOf([&] { f->OPENURL(""); }).source(), "OPENURL");
  std::string line;
  EXPECT_EQ(errorOf([&] { f->READLINE(line); }).source(), "FILE_READ_LINE");

  auto raw = over("");
  raw->STORELINE("line");
  std::string direct = "xy";
  raw->STOREDIRECT(direct);
  // Positions count from 1: "line" with CR LF takes six bytes and "xy" two, so the next byte is
  // number 9, and position 7 below is the x.
  EXPECT_EQ(raw->POSITION(), 9);
  EXPECT_EQ(raw->READALL(), "line\r\nxy");
  raw->letPOSITION(7);
  EXPECT_EQ(raw->READDIRECT(2), "xy");
}

TEST(FileCompact, InternetNamesGoThroughTheDownloadHook) {
  auto f = make<cls_FileCompact>();
  const Error e = errorOf([&] { f->OPENURL("HTTP://user:pw@example.invalid/x.bin"); });
  EXPECT_EQ(e.number(), err::Framework);
  EXPECT_EQ(e.source(), "FILE_OPEN_xxx");
  EXPECT_EQ(e.description().find("pw"), std::string::npos);

  // A failing download is the same error, whatever the hook raised.
  setInternetFetch([](const std::string&, double) -> temp::Name { raise(err::FileNotFound, "secret"); });
  EXPECT_EQ(errorOf([&] { f->OPENURL("http://host/x.bin"); }).source(), "FILE_OPEN_xxx");
  // With the last argument false the same failure comes back as a false result instead of an
  // error.
  EXPECT_FALSE(f->OPENURL("http://host/x.bin", 1, "", false));

  std::string host;
  setInternetFetch([&](const std::string&, double limit) {
    EXPECT_EQ(limit, 0.0);
    temp::Name n = temp::createName("compact", ".tmp");
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the name is returned. They form one Long item, 2a being 42.
    std::ofstream(n.host, std::ios::binary) << "\x03\x2a\x00\x00\x00"s;
    host = n.host;
    return n;
  });
  ASSERT_TRUE(f->OPENURL("http://host/x.bin", 5));
  EXPECT_EQ(f->READFNC().toLong(), 42);
  f->CLOSEURL();
  // The file object takes over the downloaded file and deletes it on closing.
  EXPECT_FALSE(std::filesystem::exists(host));
  // The hook outlives the test and holds a reference to the local host, so it must be cleared
  // before returning.
  setInternetFetch(nullptr);
}

}  // namespace
}  // namespace zrv::stavik
