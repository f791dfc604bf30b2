// The universal text file: its lines (one per STORE call), round trips of every value kind and of
// nested data objects with and without password, record-wise reading, and the bounded reader on
// damaged lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_FileCompact.h"
#include "classlib/data/cls_FileTUF.h"
#include "platform/DateTime.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "tests/support/Helpers.h"
#include "tests/support/SampleData.h"

namespace zrv::stavik {

using test::cls_SamplePacked;
using test::cls_SampleRecord;

// A collection on the usual template: version and count, then each entry's own record.
class cls_TufSamples : public Object, public DataCollection {
  ZRV_OBJECT(cls_TufSamples)
 public:
  cls_TufSamples() : DataCollection(std::string(kLibrary) + ".cls_TufSamples") {}
  void put(const ObjectRef& o) { append(o); }

 protected:
  void dataStore(const Ref<tmp_FileIO>& f) override {
    // Version and count go out in one call and so share one line, which dataRead has to take with
    // one READ as well.
    Variant head[] = {Variant("1.0"), Variant(size())};
    f->STORE(head);
    // Entries are written without their class names. dataRead makes a cls_SampleRecord for each,
    // so only entries of that class can be read back.
    for (const ObjectRef& e : entries()) as<tmp_Data>(e)->DATA()->STORE(f);
  }
  void dataRead(const Ref<tmp_FileIO>& f) override {
    // Reading replaces the content; without this the entries read would be added to those already
    // held.
    clearEntries();
    std::string version;
    int32_t count = 0;
    // Both targets must be in the same call. Reading is record-wise, so a READ for the version
    // alone would drop the count with the rest of its line.
    Variant head[] = {Variant::ref(version), Variant::ref(count)};
    f->READ(head);
    for (int32_t i = 0; i < count; ++i) {
      auto e = make<cls_SampleRecord>();
      e->DATA()->READ(f);
      append(e);
    }
  }
};
ZRV_CLASS(cls_TufSamples, kLibrary, ClassKind::Creatable, "") {}

// A data class whose record holds itself.
class cls_TufLoop : public Object, public DataOwner {
  ZRV_OBJECT(cls_TufLoop)
 public:
  cls_TufLoop() : DataOwner(std::string(kLibrary) + ".cls_TufLoop") {}

 protected:
  // Storing the object as a value writes its class name and then calls this method again for its
  // record, so the recursion has no end of its own and relies on the writer to stop it.
  void dataStore(const Ref<tmp_FileIO>& f) override {
    Variant me[] = {Variant(self())};
    f->STORE(me);
  }
};
ZRV_CLASS(cls_TufLoop, kLibrary, ClassKind::Creatable, "") {}

namespace {

using test::dateOf;

Ref<cls_SampleRecord> tufSample(const std::string& name, int32_t count = 0, Variant extra = Variant()) {
  auto s = make<cls_SampleRecord>();
  s->NAME = name;
  s->COUNT = count;
  s->EXTRA = std::move(extra);
  return s;
}

// One value of every kind the file carries, arrays and Nothing included.
std::vector<Variant> everyTufKind() {
  Array longs(VarType::Long, -1, 1);
  for (int32_t i = -1; i <= 1; ++i) longs.set(i, Variant(i * 1000));
  Array texts(VarType::String, 0, 2);
  texts.set(0, Variant(""));
  // Contains the line's own separators (blank, colon, braces), so the reader can only find the end
  // of the text by its length.
  texts.set(1, Variant(" blank {}: "));
  // A real chr 31 followed by letters that look like hex digits must not be mistaken for a coded
  // control character on reading. The literal is split so that the compiler does not add AB to the
  // escape.
  texts.set(2, Variant(std::string("cr\r\nlf\x1f" "AB")));
  Array inner = Array::ofValues({Variant(int16_t{7}), Variant("x")}, 5);
  Array mixed = Array::ofValues({Variant(), Variant(std::move(inner)), Variant::nothing(), Variant(true)}, 1);
  Decimal dec;
  dec.lo = 123456789012345ULL;
  dec.hi = 7;
  dec.scale = 5;
  dec.negative = true;
  return {Variant(),
          Variant::null(),
          Variant(int16_t{-32768}),
          Variant(int32_t{2147483647}),
          Variant(1.5f),
          Variant(0.1 + 0.2),
          Variant(Currency::fromScaled(-123456789)),
          Variant(dateOf(2024, 2, 29, 13, 5, 7, 250)),
          Variant(std::string("text: with 1:2 {braces}\r\n\x01\x1f" "AA and \xe4\xdf")),
          Variant(std::string()),
          Variant(ErrorValue{448}),
          Variant(false),
          Variant(dec),
          Variant(uint8_t{255}),
          Variant(std::move(longs)),
          Variant(std::move(texts)),
          Variant(std::move(mixed)),
          Variant(Array()),  // never dimensioned: comes back as 1 to 0
          Variant(Array::ofBytes("\x00\xff", 0)),
          Variant::nothing()};
}

// Arrays are compared element by element, with the index added to the label at each level, and
// bounds are asserted first because the loop indexes both arrays by the expected size.
void expectSameTufValue(const Variant& got, const Variant& want, const std::string& where) {
  const Variant& w = want.deref();
  if (w.isArray()) {
    ASSERT_TRUE(got.isArray()) << where;
    const Array& a = got.array();
    const Array& b = w.array();
    EXPECT_EQ(a.elementType(), b.elementType()) << where;
    // An array without dimensions has no bounds to compare, so the fixed range 1 to 0 is checked
    // and the function ends here.
    if (b.dimensions() == 0) {
      EXPECT_EQ(a.lbound(), 1) << where;
      EXPECT_EQ(a.ubound(), 0) << where;
      return;
    }
    ASSERT_EQ(a.lbound(), b.lbound()) << where;
    ASSERT_EQ(a.ubound(), b.ubound()) << where;
    for (size_t i = 0; i < b.size(); ++i) expectSameTufValue(a.at(i), b.at(i), where + "[" + std::to_string(i) + "]");
    return;
  }
  EXPECT_TRUE(got.sameAs(w)) << where << ": " << typeName(got) << " " << (got.isObject() ? "" : got.toString());
}

// One STORE call gives one line for all the values; only objects among them add further lines for
// their records.
std::string tufStored(std::span<Variant> values, const std::string& password = "") {
  auto f = make<cls_FileTUF>();
  FileAccess::openMemory(*f, std::string(), password);
  f->STORE(values);
  return FileAccess::memoryContent(*f);
}

Ref<cls_FileTUF> tufOver(std::string bytes, const std::string& password = "") {
  auto f = make<cls_FileTUF>();
  FileAccess::openMemory(*f, std::move(bytes), password);
  return f;
}

// Returns the raised Error for closer checks, or reports a failure and returns number 0 when the
// call went through.
template <class F>
Error tufError(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return Error(0, "", "");
}

TEST(FileTUF, EachStoreCallIsOneLineHoldingItsElements) {
  Variant first[] = {Variant("1.0"), Variant(int32_t{5}), Variant(true)};
  Array a(VarType::Long, -1, 0);
  a.set(-1, Variant(int32_t{5}));
  a.set(0, Variant(int32_t{6}));
  Variant second[] = {Variant(std::move(a))};
  Variant none[1];
  auto f = tufOver("");
  f->STORE(first);
  f->STORE(second);
  // The array has one element because C++ has no arrays of length zero; the span over it is empty.
  // Such a call still writes a line, holding just the count 0.
  f->STORE(std::span<Variant>(none, 0));
  // A line is the element count, then type:length:text for each element. For the array the type is
  // 8192 + 3 = 8195, the length 4 covers only the bounds "-1 0", and the elements stand in braces
  // in the same form.
  EXPECT_EQ(FileAccess::memoryContent(*f),
            "3 8:3:1.0 3:1:5 11:4:True\r\n"
            "1 8195:4:-1 0{3:1:5 3:1:6}\r\n"
            "0\r\n");

  // A matrix (version, then sixteen numbers in one call) takes two items here and seventeen in
  // the record file and the compact file.
  std::vector<Variant> matrix;
  for (int i = 0; i < 16; ++i) matrix.emplace_back(i * 0.5);
  Variant version[] = {Variant("1.0")};
  auto tuf = tufOver("");
  tuf->STORE(version);
  tuf->STORE(matrix);
  const std::string text = FileAccess::memoryContent(*tuf);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  // The first line with its CR LF takes 11 characters and the start of the second 16, which makes
  // the 27 compared here.
  EXPECT_EQ(text.substr(0, 27), "1 8:3:1.0\r\n16 5:1:0 5:3:0.5");
  auto compact = make<cls_FileCompact>();
  FileAccess::openMemory(*compact, "");
  compact->STORE(version);
  compact->STORE(matrix);
  // Reopens the object on a copy of its own output, so that reading starts at the first item.
  FileAccess::openMemory(*compact, FileAccess::memoryContent(*compact));
  int items = 0;
  // The compact file has no lines, so the version and the sixteen numbers count as 1 + 16 items.
  for (; !compact->ENDOFFILE(); ++items) compact->READFNC();
  EXPECT_EQ(items, 17);
}

TEST(FileTUF, EveryValueKindComesBackWithAndWithoutPassword) {
  for (const std::string password : {"", "secret"}) {
    std::vector<Variant> values = everyTufKind();
    const std::string bytes = tufStored(values, password);
    // Holds because the list has Nothing but no real object, and control characters in the texts
    // are coded, so the CR LF inside them does not break the line.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 1) << "one call, one line";
    // Printable in the framework's sense: controls only as MODULATE's chr 31 marks.
    for (char c : bytes.substr(0, bytes.size() - 2)) EXPECT_TRUE(c == '\x1f' || static_cast<unsigned char>(c) >= 32);

    // READ assigns the record's elements in order.
    std::vector<Variant> got(values.size());
    std::vector<Variant> refs;
    // Each reference points into got, which must keep its size from here on, as growing the vector
    // would leave the references dangling.
    for (Variant& g : got) refs.push_back(Variant::ref(g));
    tufOver(bytes, password)->READ(refs);
    for (size_t i = 0; i < values.size(); ++i) expectSameTufValue(got[i], values[i], password + "#" + std::to_string(i));

    // READFNC hands the same elements out one at a time.
    auto f = tufOver(bytes, password);
    for (size_t i = 0; i < values.size(); ++i) {
      ASSERT_FALSE(f->ENDOFFILE());
      expectSameTufValue(f->READFNC(), values[i], "fnc#" + std::to_string(i));
    }
    EXPECT_TRUE(f->ENDOFFILE());
    EXPECT_EQ(tufError([&] { f->READFNC(); }).number(), err::InputPastEnd);
  }
}

TEST(FileTUF, APasswordCodesTheValuesButNotTheTypes) {
  Variant values[] = {Variant("very secret text"), Variant(int32_t{424242})};
  const std::string plain = tufStored(values);
  const std::string coded = tufStored(values, "pw");
  // Checked on the plain output first, so that not finding the text in the coded output means
  // something.
  EXPECT_NE(plain.find("very secret text"), std::string::npos);
  EXPECT_EQ(coded.find("very secret text"), std::string::npos);
  EXPECT_EQ(coded.find("424242"), std::string::npos);
  // The count and the type codes stay readable: two elements, the first a text (8) and, as the
  // next check shows, the second a Long (3).
  EXPECT_EQ(coded.substr(0, 4), "2 8:");
  EXPECT_NE(coded.find(" 3:"), std::string::npos);
  // A wrong password shows as different text or a conversion error, never as the stored values.
  std::string text;
  int32_t number = 0;
  Variant targets[] = {Variant::ref(text), Variant::ref(number)};
  try {
    tufOver(coded, "other")->READ(targets);
  } catch (const Error&) {
  }
  // Holds in either case: text was decoded to something else, or it kept its initial value because
  // an error came first.
  EXPECT_NE(text, "very secret text");
}

TEST(FileTUF, NestedObjectsAndArraysRoundTripThroughADiskFile) {
  const auto dir = std::filesystem::path(temp::folder().host);
  const std::string name = path::toWindows((dir / "tuf-nested.tuf").string());
  for (const std::string password : {"", "pw"}) {
    auto list = make<cls_TufSamples>();
    Array arr = Array::ofValues({Variant(tufSample("deep", 3)), Variant::nothing(), Variant(2.25)}, 0);
    // The record "one" holds "inner", which holds an array with another record at index 0, so
    // records have to be read from within records and from within an array.
    list->put(tufSample("one", 1, Variant(tufSample("inner", 2, Variant(std::move(arr))))));
    auto packed = make<cls_SamplePacked>();
    packed->TEXT = "packed only";
    list->put(tufSample("two", 2, Variant(packed)));
    list->put(tufSample("three"));

    auto out = make<cls_FileTUF>();
    ASSERT_TRUE(out->OPENURL(name, 2, password));
    // Writes the head line and then the three entries, each followed by the lines of the objects
    // it holds.
    list->DATA()->STORE(out);
    out->CLOSEURL();

    auto back = make<cls_TufSamples>();
    auto in = make<cls_FileTUF>();
    ASSERT_TRUE(in->OPENURL(name, 1, password));
    back->DATA()->READ(in);
    // Nothing may be left over: an unread line would mean that some nested record was not consumed
    // in full.
    EXPECT_TRUE(in->ENDOFFILE());
    in->CLOSEURL();

    ASSERT_EQ(back->size(), 3);
    auto one = std::dynamic_pointer_cast<cls_SampleRecord>(back->at(1));
    EXPECT_EQ(one->NAME, "one");
    auto inner = std::dynamic_pointer_cast<cls_SampleRecord>(one->EXTRA.toObject());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->NAME, "inner");
    EXPECT_EQ(inner->COUNT, 2);
    const Array& a = inner->EXTRA.array();
    ASSERT_EQ(a.size(), 3U);
    EXPECT_EQ(std::dynamic_pointer_cast<cls_SampleRecord>(a.at(0).toObject())->COUNT, 3);
    EXPECT_TRUE(a.at(1).isNothing());
    EXPECT_EQ(a.at(2).toDouble(), 2.25);
    auto two = std::dynamic_pointer_cast<cls_SampleRecord>(back->at(2));
    EXPECT_EQ(std::dynamic_pointer_cast<cls_SamplePacked>(two->EXTRA.toObject())->TEXT, "packed only");
    EXPECT_EQ(std::dynamic_pointer_cast<cls_SampleRecord>(back->at(3))->NAME, "three");
  }
  std::filesystem::remove(dir / "tuf-nested.tuf");
}

TEST(FileTUF, ObjectRecordsFollowTheLineThatNamesThem) {
  auto packed = make<cls_SamplePacked>();
  packed->TEXT = "p";
  Variant values[] = {Variant(packed), Variant(int32_t{1})};
  // The line is finished first, with the Long after the class name, and the object's record comes
  // on the next line. A reader therefore has to complete the line before it fills the object. 27
  // is the length of the class name.
  EXPECT_EQ(tufStored(values), "2 9:27:ZRV_Stavik.cls_SamplePacked 3:1:1\r\n1 8:1:p\r\n");
}

TEST(FileTUF, ReadingIsRecordWise) {
  Variant rec1[] = {Variant("a"), Variant("b"), Variant("c")};
  Variant rec2[] = {Variant(int32_t{2})};
  // The stream holds four records: a b c, then 2, then a b c, then 2. The reads below depend on
  // this order.
  auto f = tufOver("");
  f->STORE(rec1);
  f->STORE(rec2);
  f->STORE(rec1);
  f->STORE(rec2);
  const std::string bytes = FileAccess::memoryContent(*f);

  auto in = tufOver(bytes);
  // Fewer targets than elements: the rest of the record is dropped.
  std::string x = "keep", y = "keep";
  Variant two[] = {Variant::ref(x), Variant::ref(y)};
  Variant one[] = {Variant::ref(x)};
  // Takes "a" and moves past b and c, so the next READ starts at the record holding 2.
  in->READ(one);
  EXPECT_EQ(x, "a");
  // More targets than elements: the others keep their values.
  x = "keep";
  in->READ(two);
  EXPECT_EQ(x, "2");
  EXPECT_EQ(y, "keep");
  // READ after READFNC takes the rest of the started record.
  EXPECT_EQ(in->READFNC().toString(), "a");
  // READFNC has taken "a" from the third record, so this call gets b and c and uses the record up.
  in->READ(two);
  EXPECT_EQ(x, "b");
  EXPECT_EQ(y, "c");
  EXPECT_EQ(in->READFNC().toLong(), 2);
  EXPECT_TRUE(in->ENDOFFILE());
  EXPECT_EQ(tufError([&] { in->READ(one); }).number(), err::InputPastEnd);

  // A file that never opened reads nothing and raises nothing; writing to it raises.
  auto closed = make<cls_FileTUF>();
  EXPECT_TRUE(closed->OPENURL(path::toWindows((std::filesystem::path(temp::folder().host) / "no-such.tuf").string())));
  // x still holds "b" from the reads above; the reset makes an unwanted assignment visible.
  x = "keep";
  closed->READ(one);
  EXPECT_EQ(x, "keep");
  EXPECT_TRUE(closed->READFNC().isEmpty());
  EXPECT_TRUE(closed->ENDOFFILE());
  EXPECT_EQ(tufError([&] { closed->STORE(one); }).source(), "FILE_STORE");
}

TEST(FileTUF, DamagedLinesRaiseTheReadErrorWithoutAllocating) {
  // Each level is an array of Variant (8192 + 12 = 8204) with the three-character bounds "1 1".
  // The innermost element is Empty and all the braces are closed, so the line is well formed apart
  // from its depth.
  std::string deep = "1 ";
  for (int i = 0; i < 101; ++i) deep += "8204:3:1 1{";
  deep += "0:0:";
  deep += std::string(101, '}');
  // Broken structure gives Framework, while a well-formed element whose text is no number gives
  // TypeMismatch. In the case with the bounds 1 to 2000000000, the length 12 is right for the
  // bounds text, but only one element follows.
  const struct {
    std::string bytes;
    int32_t number;
  } cases[] = {
      {"x\r\n", err::Framework},                                   // no count
      {"3 8:1:a\r\n", err::Framework},                             // count exceeds the line
      {"1 99:1:a\r\n", err::Framework},                            // no value type
      {"1 8:9:abc\r\n", err::Framework},                           // value longer than the line
      {"1 8:1:ab\r\n", err::Framework},                            // text after the last element
      {"1 8195:12:1 2000000000{3:1:5}\r\n", err::Framework},      // bounds the line cannot fill
      {"1 8195:3:3 0{}\r\n", err::Framework},                      // upper below lower - 1
      {"1 8195:3:a b{}\r\n", err::Framework},                      // bounds no numbers
      {"1 8195:3:1 1 3:1:5}\r\n", err::Framework},                 // missing brace
      {"1 3:1:x\r\n", err::TypeMismatch},                          // no number
      {"1 9:21:ZRV_Stavik.cls_NoSuch\r\n", err::CannotCreate},     // no registered class
      {"1 9:8:cmd.exe \r\n", err::CannotCreate},
      {deep + "\r\n", err::Framework},                             // nested too deep
  };
  for (const auto& c : cases) {
    auto f = tufOver(c.bytes);
    const Error e = tufError([&] { f->READFNC(); });
    EXPECT_EQ(e.number(), c.number) << c.bytes;
    if (c.number == err::Framework) EXPECT_EQ(e.source(), "FILE_READ") << c.bytes;
  }
}

TEST(FileTUF, AnObjectThatHoldsItselfStopsTheWriter) {
  auto f = tufOver("");
  Variant loop[] = {Variant(make<cls_TufLoop>())};
  // The error has to come from the writer's own limit; without one the nested calls would exhaust
  // the stack.
  const Error e = tufError([&] { f->STORE(loop); });
  EXPECT_EQ(e.source(), "FILE_STORE");
}

TEST(FileTUF, PropertyAndRawLines) {
  for (const std::string password : {"", "pw"}) {
    auto f = tufOver("", password);
    f->STOREPROPERTY("Width", Variant(1.5), 4);
    f->STOREPROPERTY("List", Variant(Array::ofValues({Variant("a"), Variant(int32_t{2})}, 1)), 4);
    f->STORELINE("raw line");
    // The reader needs the password used for writing, since the values of the properties are coded
    // with it.
    auto in = tufOver(FileAccess::memoryContent(*f), password);
    std::string name;
    Variant value;
    in->READPROPERTY(name, value, true);
    EXPECT_EQ(name, "Width");
    EXPECT_EQ(value.toDouble(), 1.5);
    in->READPROPERTY(name, value, true);
    EXPECT_EQ(name, "List");
    ASSERT_TRUE(value.isArray());
    // The array was built with the lower bound 1, so its first element is at index 1.
    EXPECT_EQ(value.array().get(1).toString(), "a");
    std::string line;
    // Also shows that the second READPROPERTY took its record to the end, as READLINE goes on from
    // wherever it stopped.
    in->READLINE(line);
    EXPECT_EQ(line, "raw line");
  }
}

TEST(FileTUF, InternetNamesGoThroughTheDownloadHook) {
  auto f = make<cls_FileTUF>();
  // Expects that no hook is installed at this point, so tests that set one have to clear it when
  // they end.
  const Error e = tufError([&] { f->OPENURL("http://example.invalid/x.tuf"); });
  EXPECT_EQ(e.source(), "FILE_OPEN_xxx");
  EXPECT_EQ(e.description(), "Can't get internet file");

  std::string host;
  setInternetFetch([&](const std::string& url, double limit) {
    // The address reaches the hook unchanged, with its scheme still in upper case.
    EXPECT_EQ(url, "FTP://host/x.tuf");
    EXPECT_EQ(limit, 0.0);  // the download's own default
    temp::Name n = temp::createName("tuf", ".tmp");
    // The temporary stream closes with this statement, so the line is complete on disk before the
    // file object opens it.
    std::ofstream(n.host, std::ios::binary) << "1 8:5:hello\r\n";
    host = n.host;
    return n;
  });
  ASSERT_TRUE(f->OPENURL("FTP://host/x.tuf"));
  EXPECT_EQ(f->READFNC().toString(), "hello");
  f->CLOSEURL();
  // Closing also removes the downloaded copy, which the hook only created.
  EXPECT_FALSE(std::filesystem::exists(host));
  // The lambda refers to the local host and must not stay installed after the test returns.
  setInternetFetch(nullptr);
}

}  // namespace
}  // namespace zrv::stavik
