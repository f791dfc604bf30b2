// The record file: its bytes (archive start items, collection record), every open mode, typed
// round trips of every value kind with and without password, the reader's behaviour on closed,
// short and damaged files, raw lines, property lines and LOAD/SAVE of a data class through it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/RecordFormat.h"
#include "classlib/data/cls_File.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/NumberText.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {

// A data class with a version text, two fields and one value of any kind (objects and arrays
// included), stored through its DataStore/DataRead handlers; its package is its name.
class cls_FileTestItem : public Object, public DataOwner {
  ZRV_OBJECT(cls_FileTestItem)
 public:
  cls_FileTestItem() : DataOwner(std::string(kLibrary) + ".cls_FileTestItem") {}
  std::string NAME;
  int32_t COUNT = 0;
  Variant EXTRA;

 protected:
  // The order here is the record's layout and must match dataRead item for item. EXTRA comes last
  // and may be an object or an array, in which case STORE writes whole records inside this one.
  void dataStore(const Ref<tmp_FileIO>& f) override {
    Variant items[] = {Variant("1.0"), Variant(NAME), Variant(COUNT), EXTRA};
    f->STORE(items);
  }
  void dataRead(const Ref<tmp_FileIO>& f) override {
    std::string version;
    // The items refer to the fields themselves, so READ puts its values straight into NAME, COUNT
    // and EXTRA and converts them to the field's type. A failure at a later item leaves the
    // earlier fields already changed.
    Variant items[] = {Variant::ref(version), Variant::ref(NAME), Variant::ref(COUNT), Variant::ref(EXTRA)};
    f->READ(items);
  }
  // The packed form used in property lines carries NAME alone, so COUNT and EXTRA are lost on that
  // way. The property test therefore compares just the name of the object it gets back.
  void dataPack(std::string& p) override { p = NAME; }
  void dataUnpack(std::string& p) override { NAME = p; }
};
ZRV_CLASS(cls_FileTestItem, kLibrary, ClassKind::Creatable, "") { c.method("DATA", &cls_FileTestItem::DATA); }

// A list of texts with the general collection's stored record: "1.1", ID, RULE, count, texts;
// a "1.0" record has no RULE.
class cls_FileTestTexts : public Object, public DataOwner {
  ZRV_OBJECT(cls_FileTestTexts)
 public:
  cls_FileTestTexts() : DataOwner(std::string(kLibrary) + ".cls_FileTestTexts") {}
  std::vector<std::string> TEXTS;
  int32_t RULE = 1;

 protected:
  void dataStore(const Ref<tmp_FileIO>& f) override {
    Variant head[] = {Variant("1.1"), DATA()->ID(), Variant(RULE), Variant(static_cast<int32_t>(TEXTS.size()))};
    f->STORE(head);
    // The texts follow with no mark behind the last one, so the count in the head is the reader's
    // sole way to know where the list ends. Storing them one by one gives the same stream as one
    // large STORE.
    for (const std::string& t : TEXTS) {
      Variant one[] = {Variant(t)};
      f->STORE(one);
    }
  }
  void dataRead(const Ref<tmp_FileIO>& f) override {
    // Items are taken one at a time because the version decides whether a RULE item follows.
    // Reading RULE from a "1.0" record would take the count for it and shift everything behind it.
    std::string version = f->READFNC().toString();
    Variant id = f->READFNC();
    DATA()->letID(id);
    RULE = version == "1.1" ? f->READFNC().toLong() : 1;
    const int32_t count = f->READFNC().toLong();
    // The old texts go only after the head has been read, so a record that breaks off in its head
    // leaves TEXTS as it was. RULE and the ID may have changed by then.
    TEXTS.clear();
    for (int32_t i = 0; i < count; ++i) TEXTS.push_back(f->READFNC().toString());
  }
};
ZRV_CLASS(cls_FileTestTexts, kLibrary, ClassKind::Creatable, "") {}

// A collection of items on the usual template: "1.0", count, then each entry's own record.
class cls_FileTestItems : public Object, public DataCollection {
  ZRV_OBJECT(cls_FileTestItems)
 public:
  cls_FileTestItems() : DataCollection(std::string(kLibrary) + ".cls_FileTestItems") {}
  void put(const ObjectRef& o) { append(o); }

 protected:
  void dataStore(const Ref<tmp_FileIO>& f) override {
    Variant head[] = {Variant("1.0"), Variant(size())};
    f->STORE(head);
    // Entries write their records directly into the same file and dataRead gets no class name for
    // them. It makes a cls_FileTestItem for each one, so a collection holding another class could
    // not be read back.
    for (const ObjectRef& e : entries()) as<tmp_Data>(e)->DATA()->STORE(f);
  }
  void dataRead(const Ref<tmp_FileIO>& f) override {
    clearEntries();
    f->READFNC();  // version
    const int32_t count = f->READFNC().toLong();
    for (int32_t i = 0; i < count; ++i) {
      auto item = make<cls_FileTestItem>();
      // The item is read before it is appended, so an entry that fails to read is not added.
      // Entries read before it stay in the collection.
      item->DATA()->READ(f);
      append(item);
    }
  }
};
ZRV_CLASS(cls_FileTestItems, kLibrary, ClassKind::Creatable, "") {}

// A data class whose record holds itself: storing it never ends unless the writer stops it.
class cls_FileTestLoop : public Object, public DataOwner {
  ZRV_OBJECT(cls_FileTestLoop)
 public:
  cls_FileTestLoop() : DataOwner(std::string(kLibrary) + ".cls_FileTestLoop") {}

 protected:
  void dataStore(const Ref<tmp_FileIO>& f) override {
    // Storing the object as a value leads back into this handler, one level deeper each time. The
    // record never gets a value that ends it, so it is the writer's depth limit that has to raise.
    Variant me[] = {Variant(self())};
    f->STORE(me);
  }
};
ZRV_CLASS(cls_FileTestLoop, kLibrary, ClassKind::Creatable, "") {}

namespace {

using test::dateOf;

const char* const kCrLf = "\r\n";

Ref<cls_FileTestItem> item(const std::string& name, int32_t count = 0, Variant extra = Variant()) {
  auto r = make<cls_FileTestItem>();
  r->NAME = name;
  r->COUNT = count;
  r->EXTRA = std::move(extra);
  return r;
}

// Runs f and checks the Error it raises; the number is compared in every case, while an empty
// source or description means that this part is not compared. A missing error is recorded as a
// failure but does not stop the test, and exceptions of other types pass through to the caller.
template <class F>
void expectError(F&& f, int32_t number, const std::string& source, const std::string& description) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << source << " / " << description;
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), number) << e.description();
    if (!source.empty()) EXPECT_EQ(e.source(), source);
    if (!description.empty()) EXPECT_EQ(e.description(), description);
  }
}

// Same type, bounds and values; data items by their fields.
void expectSame(const Variant& a, const Variant& b, const std::string& where) {
  // The ASSERT macros leave just this call, not the test. A mismatch deep inside a nested value is
  // recorded with its path in where, such as "nested arrays[0][0]", and the callers carry on with
  // the next element.
  ASSERT_EQ(a.vartype(), b.vartype()) << where;
  if (a.isArray()) {
    const Array& x = a.array();
    const Array& y = b.array();
    ASSERT_EQ(x.lbound(), y.lbound()) << where;
    ASSERT_EQ(x.ubound(), y.ubound()) << where;
    // Elements are compared by their offset from zero, whatever the lower bound is. That is enough
    // because both bounds have been found equal above.
    for (size_t i = 0; i < x.size(); ++i) expectSame(x.at(i), y.at(i), where + "[" + std::to_string(i) + "]");
    return;
  }
  if (a.isObject()) {
    ASSERT_EQ(a.isNothing(), b.isNothing()) << where;
    if (a.isNothing()) return;
    // Only cls_FileTestItem objects can be compared here; an object of another class makes the
    // cast empty and fails the check below.
    auto p = std::dynamic_pointer_cast<cls_FileTestItem>(a.toObject());
    auto q = std::dynamic_pointer_cast<cls_FileTestItem>(b.toObject());
    ASSERT_TRUE(p && q) << where;
    EXPECT_NE(p, q) << where;  // a new object, not the stored one
    EXPECT_EQ(p->NAME, q->NAME) << where;
    EXPECT_EQ(p->COUNT, q->COUNT) << where;
    expectSame(p->EXTRA, q->EXTRA, where + ".EXTRA");
    return;
  }
  EXPECT_TRUE(a.sameAs(b)) << where << ": " << a.toString() << " / " << b.toString();
}

// Splits at CR LF pairs, so a lone CR or LF stays inside its line. A line end at the very end adds
// no empty line: " 8 \r\na\r\n" gives " 8 " and "a". Text behind the last line end becomes a line
// of its own.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find(kCrLf, at);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(at));
      break;
    }
    out.push_back(bytes.substr(at, end - at));
    // The step of 2 is the length of kCrLf and has to change with it.
    at = end + 2;
  }
  return out;
}

class RecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = temp::folder().host + "recordfile-XXXXXX";
    // mkdtemp replaces the six X characters in the buffer it is given, so it needs the writable
    // string, and pattern holds the real folder name afterwards. A folder of its own keeps the
    // fixed leaf names of one test apart from those of another.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    // The tests open files by their Windows names, so a folder without such a name would make the
    // later checks meaningless.
    ASSERT_FALSE(path::toWindows(dir_).empty());
  }
  void TearDown() override {
    std::error_code ec;
    // The form with an error code does not throw, so a folder that cannot be deleted does not turn
    // into a test failure.
    std::filesystem::remove_all(dir_, ec);
    // Some tests switch the process to German settings; without this the next test in the same
    // process would run with them.
    locale::reload();
  }
  // Two names for one file: host() is for direct access with the standard library, name() for the
  // calls to the record file.
  std::string host(const std::string& leaf) const { return dir_ + leaf; }
  std::string name(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }
  // A file that cannot be opened gives an empty string, the same as an empty file. Tests that care
  // about the difference ask for the file's existence.
  static std::string bytes(const std::string& hostName) {
    std::ifstream in(hostName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void put(const std::string& hostName, const std::string& content) {
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the caller opens the file.
    std::ofstream(hostName, std::ios::binary) << content;
  }
  // The bytes one STORE of the values writes.
  std::string stored(std::vector<Variant> values, const std::string& password = "") {
    // The same stored.rec is written by each call and mode 2 replaces its old content. Several
    // tests call this just to create the file and then open stored.rec themselves. An error in
    // STORE passes to the caller.
    auto f = make<cls_File>();
    f->OPENURL(name("stored.rec"), 2, password);
    f->STORE(values);
    // The bytes must be fetched after closing, since output may still be buffered before that.
    f->CLOSEURL();
    return bytes(host("stored.rec"));
  }
  Ref<cls_File> reader(const std::string& content, const std::string& password = "") {
    // Every call rewrites in.rec, so a test should be done with one reader's content before it
    // asks for the next.
    put(host("in.rec"), content);
    auto f = make<cls_File>();
    f->OPENURL(name("in.rec"), 1, password);
    return f;
  }

  std::string dir_;
};

// ---- Bytes on disk ----

TEST_F(RecordFile, ArchiveStartItemsAreByteExact) {
  // A written-back archive's start items, and those of a new archive closed unchanged (Integers).
  EXPECT_EQ(stored({Variant("Talvor Package File"), Variant(12345), Variant(12400)}),
            " 8 \r\nTalvor Package File\r\n 3 \r\n12345\r\n 3 \r\n12400\r\n");
  // The type line follows the C++ type, not the size of the number: an int is a Long and gives " 3
  // ", an int16_t is an Integer and gives " 2 ". The same 100 written as a plain int would change
  // the bytes.
  EXPECT_EQ(stored({Variant("Talvor Archive File"), Variant(int16_t{100}), Variant(int16_t{0})}),
            " 8 \r\nTalvor Archive File\r\n 2 \r\n100\r\n 2 \r\n0\r\n");
  // One STORE of n values writes the same stream as n STOREs of one value.
  auto f = make<cls_File>();
  f->OPENURL(name("single.rec"), 2);
  for (Variant v : {Variant("Talvor Package File"), Variant(12345), Variant(12400)}) {
    Variant one[] = {v};
    f->STORE(one);
  }
  f->CLOSEURL();
  EXPECT_EQ(bytes(host("single.rec")), stored({Variant("Talvor Package File"), Variant(12345), Variant(12400)}));
}

TEST_F(RecordFile, TypeLinesStayPlainWithAPasswordAndValueLinesArePrintable) {
  // The first line of a record that starts with a version text is " 8 ", with or without password.
  const std::string coded = stored({Variant("1.0"), Variant(-7), Variant("Geheimer Text\r\nzwei"),
                                    Variant(Array::ofValues({Variant(1), Variant("x")}, -1))},
                                   "geheim");
  const std::vector<std::string> l = linesOf(coded);
  // Three simple values take two lines each, which makes 6. The array adds its type line, two
  // bound lines and two elements of two lines each, 7 more, so 13 in all. The line break inside
  // the text must be escaped, or the count would be 14.
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0], " 8 ");
  EXPECT_EQ(l[2], " 3 ");
  EXPECT_EQ(l[4], " 8 ");
  // 8204 is the platform's array flag 8192 plus 12 for Variant elements. Such elements carry their
  // own type lines.
  EXPECT_EQ(l[6], " 8204 ");
  EXPECT_EQ(l[9], " 3 ");  // element items after the two coded bound lines
  EXPECT_EQ(l[11], " 8 ");
  for (size_t i : {1u, 3u, 5u, 7u, 8u, 10u, 12u}) {
    EXPECT_FALSE(l[i].empty()) << i;
    for (unsigned char c : l[i]) EXPECT_TRUE(c >= 32 || c == 31) << "line " << i;  // 31 starts an escape
  }
  EXPECT_NE(l[1], "1.0");
  EXPECT_NE(l[3], "-7");
  EXPECT_EQ(coded.find("Geheim"), std::string::npos);
  EXPECT_NE(l[7], "-1 ");  // bounds are coded texts with a password ...
  EXPECT_EQ(linesOf(stored({Variant(Array::ofValues({Variant(1)}, -1))}))[1], "-1 ");  // ... printed numbers without
}

TEST_F(RecordFile, CollectionRecordOfASampleCollectionIsByteExact) {
  // The general collection's record through a sample collection of texts (RULE 1, ID empty, "a", "b").
  auto list = make<cls_FileTestTexts>();
  list->TEXTS = {"a", "b"};
  ASSERT_TRUE(list->DATA()->SAVE(name("list.rec")));
  // The empty ID takes type 0 and an empty value line, so it still fills two lines. Behind it come
  // RULE with 1 and the count with 2.
  EXPECT_EQ(bytes(host("list.rec")),
            " 8 \r\n1.1\r\n 0 \r\n\r\n 3 \r\n1\r\n 3 \r\n2\r\n 8 \r\na\r\n 8 \r\nb\r\n");
  auto back = make<cls_FileTestTexts>();
  // A value other than the default is set first, so that the check below proves that LOAD has set
  // RULE.
  back->RULE = 5;
  ASSERT_TRUE(back->DATA()->LOAD(name("list.rec")));
  EXPECT_EQ(back->TEXTS, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(back->RULE, 1);
  // A "1.0" record has no RULE item.
  put(host("old.rec"), " 8 \r\n1.0\r\n 8 \r\nkey\r\n 3 \r\n1\r\n 8 \r\nz\r\n");
  back->RULE = 5;
  // The object is used again with two texts in it; ending up with "z" alone shows that loading
  // replaces the list and does not add to it.
  ASSERT_TRUE(back->DATA()->LOAD(name("old.rec")));
  EXPECT_EQ(back->RULE, 1);
  EXPECT_EQ(back->DATA()->ID().toString(), "key");
  EXPECT_EQ(back->TEXTS, std::vector<std::string>{"z"});
}

// ---- Open modes ----

TEST_F(RecordFile, InputOfAMissingFileLeavesTheFileClosedAndSilent) {
  auto f = make<cls_File>();
  EXPECT_TRUE(f->OPENURL(name("missing.rec"), 1));
  // Positions of an open file start at 1, so 0 is how a closed file shows itself. OPENURL has
  // still returned True for the missing file.
  EXPECT_EQ(f->POSITION(), 0);
  EXPECT_EQ(f->SIZE(), 0);
  EXPECT_TRUE(f->ENDOFFILE());
  std::string text = "kept";
  int32_t number = 7;
  Variant targets[] = {Variant::ref(text), Variant::ref(number)};
  f->READ(targets);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(f->READFNC().isEmpty());
  EXPECT_FALSE(std::filesystem::exists(host("missing.rec")));
  // The raw members report the closed file.
  std::string line;
  expectError([&] { f->READLINE(line); }, 4000, "FILE_READ_LINE", "Can't read from file while file is closed.");
  expectError([&] { f->READALL(); }, 4000, "FILE_READ_ALL", "Cant't read from file while file is closed.");
  expectError([&] { f->READDIRECT(1); }, 4000, "FILE_READ_DIRECT", "Can't read from file while file is closed.");
  expectError([&] { f->STOREDIRECT(line); }, 4000, "FILE_STORE_DIRECT", "Can't write to file while file is closed.");
  expectError([&] { f->STORELINE("x"); }, 4000, "FILE_STORE_LINE", "Can't write to file while file is closed.");
  expectError([&] { f->letPOSITION(1); }, 4000, "POSITION = ", "Can't set position while file is closed.");
  Variant one[] = {Variant(1)};
  // Typed reading from a closed file is silent and leaves its targets alone, but typed storing
  // raises, so that no data is lost unnoticed.
  expectError([&] { f->STORE(one); }, 4000, "FILE_STORE", "Can't write to file while file is closed.");
}

TEST_F(RecordFile, EveryOpenModeStartsWhereItShould) {
  struct Case {
    int32_t mode;
    bool exists;          // the file holds "old\r\n" before opening
    int32_t position;     // POSITION after opening
    int32_t size;         // SIZE after opening
    std::string content;  // the file after writing "new" and closing
  };
  const Case cases[] = {
      {2, true, 1, 0, "new"},         {2, false, 1, 0, "new"},  // output: created or emptied
      {3, true, 6, 5, "old\r\nnew"},  {3, false, 1, 0, "new"},  // read/write without truncation, at the end
      {4, true, 1, 5, "new\r\n"},     {4, false, 1, 0, "new"},  // random works as binary
      {5, true, 1, 5, "new\r\n"},     {5, false, 1, 0, "new"},  // binary: a missing file is created empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.exists ? " existing" : " new"));
    // The case before has left m.rec behind, and the cases marked as new need it gone. Removing a
    // missing file is no error here.
    std::filesystem::remove(host("m.rec"));
    if (c.exists) put(host("m.rec"), "old\r\n");
    auto f = make<cls_File>();
    ASSERT_TRUE(f->OPENURL(name("m.rec"), c.mode));
    // The position counts from 1. Opening the 5 bytes of "old\r\n" for mode 3 therefore gives 6,
    // the place just behind the last byte. Modes 4 and 5 start at 1, so "new" covers "old" and the
    // line end stays.
    EXPECT_EQ(f->POSITION(), c.position);
    EXPECT_EQ(f->SIZE(), c.size);
    std::string data = "new";
    f->STOREDIRECT(data);
    f->CLOSEURL();
    EXPECT_EQ(bytes(host("m.rec")), c.content);
  }
  // Mode 3 moves anywhere and overwrites without emptying the file.
  put(host("a.rec"), "0123456789");
  auto f = make<cls_File>();
  f->OPENURL(name("a.rec"), 3);
  // Position 3 is the byte "2". Writing "ab" replaces "23" and moves on to 5, where the next two
  // bytes are "45".
  f->letPOSITION(3);
  std::string ab = "ab";
  f->STOREDIRECT(ab);
  EXPECT_EQ(f->POSITION(), 5);
  EXPECT_EQ(f->READDIRECT(2), "45");
  // The file has 10 bytes, so writing at 13 leaves bytes 11 and 12 to be filled, and the two
  // letters bring the size to 14.
  f->letPOSITION(13);  // beyond the end: the gap is filled with zero bytes
  f->STOREDIRECT(ab);
  f->CLOSEURL();
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first of them.
  EXPECT_EQ(bytes(host("a.rec")), std::string("01ab456789\0\0ab", 14));
}

TEST_F(RecordFile, InputFilesAreReadOnly) {
  put(host("r.rec"), " 3 \r\n1\r\n");
  auto f = make<cls_File>();
  f->OPENURL(name("r.rec"), 1);
  std::string data = "x";
  expectError([&] { f->STOREDIRECT(data); }, 4000, "FILE_STORE_DIRECT", "Can't write to file. Access denied.");
  expectError([&] { f->STORELINE("x"); }, 4000, "FILE_STORE_LINE", "Can't write to file. Access denied.");
  Variant one[] = {Variant(2)};
  // The raw members raise their own error 4000 for a file opened for input, while STORE raises the
  // platform's error for a bad file mode.
  expectError([&] { f->STORE(one); }, err::BadFileMode, "", "");
  // The refused writes have not moved the position, so the first item can still be read.
  EXPECT_EQ(f->READFNC().toLong(), 1);
  f->CLOSEURL();
  EXPECT_EQ(bytes(host("r.rec")), " 3 \r\n1\r\n");
}

TEST_F(RecordFile, OpenFailuresHonourRaiseErrorAndAnEmptyNameAlwaysRaises) {
  auto f = make<cls_File>();
  // The false asks for no error, yet a missing name is raised all the same. The failures below do
  // give False when asked that way.
  expectError([&] { f->OPENURL("", 1, "", false); }, 4000, "OPENURL", "No filename specified");
  // The folder is never created, so output cannot create a file in it. The expected description
  // carries the Windows name exactly as it was passed in.
  const std::string inMissingFolder = name("nofolder\\x.rec");
  expectError([&] { f->OPENURL(inMissingFolder, 2); }, err::PathNotFound, "", "Path not found: " + inMissingFolder);
  EXPECT_FALSE(f->OPENURL(inMissingFolder, 2, "", false));
  EXPECT_EQ(f->POSITION(), 0);
  std::filesystem::create_directory(host("folder"));
  expectError([&] { f->OPENURL(name("folder"), 1); }, err::PathFileAccess, "", "");
  // Modes run from 1 to 5; 6 and 0 are tried as the neighbours on both sides.
  expectError([&] { f->OPENURL(name("x.rec"), 6); }, err::InvalidCall, "", "");
  EXPECT_FALSE(f->OPENURL(name("x.rec"), 0, "", false));
  // Opening again closes the file that was open (and writes it out).
  ASSERT_TRUE(f->OPENURL(name("first.rec"), 2));
  f->STORELINE("one");
  ASSERT_TRUE(f->OPENURL(name("first.rec"), 1));
  std::string line;
  f->READLINE(line);
  EXPECT_EQ(line, "one");
}

TEST_F(RecordFile, InternetNamesGoThroughTheFetcher) {
  auto f = make<cls_File>();
  // No fetcher is set yet, so both names fail. The capitals show that the scheme is recognized in
  // either case, and mode 5 goes to the fetcher as well as mode 1.
  for (const char* url : {"HTTP://example.org/a.rec", "ftp://example.org/a.rec"}) {
    expectError([&] { f->OPENURL(url, 1); }, 4000, "FILE_OPEN_xxx", "Can't get internet file");
    EXPECT_FALSE(f->OPENURL(url, 5, "", false));
  }
  // Without pAllowInternet (or in an output mode) the name is a local name like any other.
  EXPECT_TRUE(f->OPENURL("http://example.org/a.rec", 1, "", true, false));
  // As a local name it means a missing file, which for input is no error and leaves the file
  // closed.
  EXPECT_EQ(f->POSITION(), 0);

  std::string fetchedHost;
  setInternetFetch([&](const std::string& url, double limit) {
    EXPECT_EQ(limit, 5.0);  // the record file fetches within 5 seconds
    // The fetcher creates the file and hands it over with the returned name. From then on the
    // record file owns it and has to delete it.
    temp::Name n = temp::createName("zrv-test-", ".tmp");
    // The address is written as the record's text, so reading it back proves that the fetcher got
    // the name unchanged, capital letter included.
    std::ofstream(n.host, std::ios::binary) << " 8 \r\n" << url << "\r\n";
    fetchedHost = n.host;
    return n;
  });
  ASSERT_TRUE(f->OPENURL("Http://example.org/x", 1));
  EXPECT_EQ(f->READFNC().toString(), "Http://example.org/x");
  EXPECT_TRUE(std::filesystem::exists(fetchedHost));
  f->CLOSEURL();
  EXPECT_FALSE(std::filesystem::exists(fetchedHost));  // the download is deleted at closing
  setInternetFetch([](const std::string&, double) -> temp::Name { raise(err::FileNotFound); });
  // The fetcher's own error is not passed on; the caller gets the same general error as without a
  // fetcher.
  expectError([&] { f->OPENURL("http://example.org/x", 1); }, 4000, "FILE_OPEN_xxx", "Can't get internet file");
  // The fetcher is a setting outside this object and would stay in force for the tests that
  // follow.
  setInternetFetch(nullptr);
}

TEST_F(RecordFile, ReleasingTheFileWritesItOut) {
  put(host("r.rec"), " 3 \r\n1\r\n");
  Variant v[] = {Variant(5)};
  {
    auto f = make<cls_File>();
    f->OPENURL(name("r.rec"), 5);
    // Mode 5 starts at the first byte, so without this step the new item would overwrite the old
    // one. The file has 8 bytes, and position 9 is where it can be extended.
    f->letPOSITION(f->SIZE() + 1);
    f->STORE(v);
  }
  EXPECT_EQ(bytes(host("r.rec")), " 3 \r\n1\r\n 3 \r\n5\r\n");
  // Output replaces the file when it is released, as at CLOSEURL ...
  {
    auto f = make<cls_File>();
    f->OPENURL(name("r.rec"), 2);
    f->STORE(v);
  }
  EXPECT_EQ(bytes(host("r.rec")), " 3 \r\n5\r\n");
  // ... but not after discard(), nor after a store member failed.
  {
    auto f = make<cls_File>();
    f->OPENURL(name("r.rec"), 2);
    f->STORE(v);
    f->discard();
  }
  EXPECT_EQ(bytes(host("r.rec")), " 3 \r\n5\r\n");
  {
    auto f = make<cls_File>();
    f->OPENURL(name("r.rec"), 2);
    // An array with two dimensions has no record form, so STORE raises. The file was opened for
    // output, yet its earlier content must survive the failed attempt.
    Variant nested[] = {Variant(Array(VarType::Variant, std::vector<Array::Bound>{{0, 1}, {0, 1}}))};
    EXPECT_THROW(f->STORE(nested), Error);
  }
  EXPECT_EQ(bytes(host("r.rec")), " 3 \r\n5\r\n");
}

TEST_F(RecordFile, OutputThatCannotBeWrittenOutIsReportedAtClosing) {
  // A file size limit makes the buffered output fail when it is written out.
  struct rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // The default action of this signal ends the process. When it is ignored, a write beyond the
  // limit fails with an error that the record file can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Just the soft limit is lowered. The hard limit stays as it was, so the old value can be set
  // again without special rights.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto f = make<cls_File>();
  f->OPENURL(name("full.rec"), 2);
  // A line is 20 characters and a line end, 22 bytes, so 100 lines make 2200 bytes and go well
  // beyond the limit of 1000.
  for (int i = 0; i < 100; ++i) f->STORELINE("twenty characters...");
  // The outcomes are kept in variables until the limit and the signal handler are back in place.
  // An ASSERT in between would leave the test early, with the limit still in force for the whole
  // process.
  bool reported = false;
  try {
    f->CLOSEURL();
  } catch (const Error& e) {
    reported = e.source() == "FILE_STORE";
  }
  // The text of 5000 characters alone is larger than the limit. SAVE is not asked to raise, so it
  // must answer with False.
  auto a = item("x", 1, Variant(std::string(5000, 'x')));
  const bool saved = a->DATA()->SAVE(name("full2.rec"));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(reported);
  EXPECT_EQ(f->POSITION(), 0);  // closed all the same
  EXPECT_FALSE(saved);
}

// ---- Typed items ----

std::vector<std::pair<std::string, Variant>> everyKindOfValue() {
  // The text has a decimal point, so it is parsed with a fixed locale instead of the current one.
  // Without the point its digits are the largest whole number a Decimal can hold, 29 digits long.
  Decimal dec = *numtext::parseDecimal("-79228162514264.337593543950335", locale::forTag("en-US"));
  Array longs(VarType::Long, -2, 2);
  for (int32_t i = -2; i <= 2; ++i) longs.set(i, Variant(i * 1000));
  // Three arrays lie inside one another with the lower bounds 1, 0 and 3, and an empty String
  // array stands beside them, so a reader that mixes up the bounds of two levels is caught.
  Array nested = Array::ofValues({Variant(Array::ofValues({Variant(Array::ofValues({Variant("deep")}, 3))})),
                                  Variant(Array(VarType::String, 1, 0))},
                                 1);
  Array items(VarType::Object, 0, 2);
  // Index 1 is never set, so the array also shows that an unset object element survives between
  // two set ones.
  items.set(0, Variant(ObjectRef(item("first", 1))));
  items.set(2, Variant(ObjectRef(item("third", 3, Variant(Array::ofValues({Variant(1.5), Variant::null()}))))));
  std::string allBytes;
  // This takes in CR, LF, the zero byte and character 31, which starts an escape, so the text can
  // only stay on one line if these are coded properly.
  for (int c = 0; c < 256; ++c) allBytes += static_cast<char>(c);
  // The order matters: the round trip test reads the first four entries a second time with READ
  // into typed targets. New kinds belong further down.
  return {
      {"empty", Variant()},
      {"null", Variant::null()},
      {"integer min", Variant(int16_t{-32768})},
      {"integer max", Variant(int16_t{32767})},
      {"long min", Variant(std::numeric_limits<int32_t>::min())},
      {"single", Variant(1.1f)},
      {"single max", Variant(std::numeric_limits<float>::max())},
      {"double tenth", Variant(0.1)},
      {"double sum", Variant(0.1 + 0.2)},
      {"double third", Variant(1.0 / 3.0)},
      {"double tiny", Variant(-4.9e-324)},
      {"double huge", Variant(1.7976931348623157e308)},
      {"double million", Variant(1e6)},
      {"currency max", Variant(Currency::fromScaled(std::numeric_limits<int64_t>::max()))},
      {"currency", Variant(Currency::fromScaled(-12345))},
      {"date time ms", Variant(dateOf(2024, 5, 4, 10, 30, 15, 250))},
      {"date only", Variant(dateOf(1999, 12, 31))},
      {"date zero", Variant(Date{0})},
      {"time only", Variant(Date{0.75})},
      {"date before 1900", Variant(Date{-1.25})},
      {"text empty", Variant("")},
      {"text blanks", Variant("  both sides  ")},
      {"text controls", Variant(std::string("a\r\nb\x08\x1f\0z", 8))},
      {"text all bytes", Variant(allBytes)},
      {"text like a type line", Variant(" 8 ")},
      {"error", Variant(ErrorValue{5})},
      {"missing", Variant::missing()},
      {"true", Variant(true)},
      {"false", Variant(false)},
      {"decimal", Variant(dec)},
      {"byte", Variant(uint8_t{255})},
      {"nothing", Variant::nothing()},
      {"long array -2..2", Variant(longs)},
      {"empty string array", Variant(Array(VarType::String, 1, 0))},
      {"byte array", Variant(Array::ofBytes(std::string("\0\r\n\xff", 4), 5))},
      {"nested arrays", Variant(nested)},
      {"object array", Variant(items)},
      {"object with nested object",
       Variant(ObjectRef(item("outer", 2, Variant(ObjectRef(item("inner", 3, Variant(longs)))))))},
  };
}

TEST_F(RecordFile, EveryKindOfValueRoundTripsWithAndWithoutPassword) {
  const auto values = everyKindOfValue();
  for (const char* password : {"", "geheim"}) {
    SCOPED_TRACE(std::string("password '") + password + "'");
    std::vector<Variant> all;
    // The values go into one file one after another, so a value that reads one line too few or too
    // many also spoils what follows it.
    for (const auto& v : values) all.push_back(v.second);
    stored(all, password);
    auto f = make<cls_File>();
    ASSERT_TRUE(f->OPENURL(name("stored.rec"), 1, password));
    for (const auto& v : values) {
      Variant back;
      // The error is caught here to name the value that failed. The rest is then skipped, because
      // the position in the file is no longer known.
      try {
        back = f->READFNC();
      } catch (const Error& e) {
        FAIL() << v.first << ": " << e.description();
      }
      expectSame(back, v.second, v.first);
    }
    EXPECT_TRUE(f->ENDOFFILE());
    // READ converts to the targets' types; an array target takes the stored bounds.
    f->letPOSITION(1);
    // The targets take the first four entries again: Empty, Null and the two Integers. The Integer
    // -32768 arrives as text and 32767 as a Double, since READ converts to what the target holds.
    Variant empty, null;
    std::string asText;
    double asDouble = 0;
    Variant targets[] = {Variant::ref(empty), Variant::ref(null), Variant::ref(asText), Variant::ref(asDouble)};
    f->READ(targets);
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(asText, "-32768");
    EXPECT_EQ(asDouble, 32767.0);
  }
}

TEST_F(RecordFile, NeverDimensionedArraysAndValuesWithoutARecordForm) {
  stored({Variant(Array())});
  // An array that was never dimensioned is written with the bounds 1 to 0, the sign for no
  // elements, and comes back as an empty array with these bounds.
  EXPECT_EQ(bytes(host("stored.rec")), " 8204 \r\n 1 \r\n 0 \r\n");
  auto f = make<cls_File>();
  f->OPENURL(name("stored.rec"), 1);
  Variant back = f->READFNC();
  ASSERT_TRUE(back.isArray());
  EXPECT_EQ(back.array().lbound(), 1);
  EXPECT_EQ(back.array().ubound(), 0);
  // Dates outside the years 100 to 9999 are no dates: nothing is written that cannot be read.
  expectError([&] { stored({Variant(Date{1e9})}); }, err::Overflow, "", "");
  expectError([&] { reader(" 7 \r\n1E+300\r\n")->READFNC(); }, err::TypeMismatch, "", "");
  Array twoDims(VarType::Long, {{0, 2}, {0, 2}});
  // Two dimensions would need more than the two bound lines a record has.
  expectError([&] { stored({Variant(twoDims)}); }, 4000, "FILE_STORE", "Only arrays of one dimension can be stored.");
}

TEST_F(RecordFile, NumbersAndDatesAreWrittenTheSameInEveryLocale) {
  // German settings write 1.5 with a comma, so a writer that used the current locale would fail
  // here. A file has to be readable on a machine with other settings.
  locale::set(locale::forTag("de-DE"));
  // Currency keeps four decimals as a whole number, so 15000 stands for 1.5. A date without a time
  // of day is written without one.
  EXPECT_EQ(linesOf(stored({Variant(1.5), Variant(2.5f), Variant(Currency::fromScaled(15000)),
                            Variant(dateOf(2024, 5, 4, 10, 3, 7)), Variant(dateOf(2024, 5, 4)), Variant(1e20)})),
            (std::vector<std::string>{" 5 ", "1.5", " 4 ", "2.5", " 6 ", "1.5", " 7 ", "2024-05-04 10:03:07", " 7 ",
                                      "2024-05-04", " 5 ", "1E+20"}));
}

TEST_F(RecordFile, ValueLinesAreReadTolerantly) {
  struct Case {
    const char* type;
    const char* text;
    Variant expected;
  };
  const Case cases[] = {
      {" 5 ", "1,5", Variant(1.5)},                       // a decimal comma
      {" 5 ", " 2.5E+3 ", Variant(2500.0)},
      {"5", "-0.25", Variant(-0.25)},                     // a type line without blanks
      {" 4 ", "0,5", Variant(0.5f)},
      {" 6 ", "12,3456", Variant(Currency::fromScaled(123456))},
      {" 7 ", "04.05.2024", Variant(dateOf(2024, 5, 4))},  // the German order
      {" 7 ", "2024-05-04T10:03:07", Variant(dateOf(2024, 5, 4, 10, 3, 7))},
      {" 7 ", "45000.5", Variant(Date{45000.5})},          // a serial number
      {" 11 ", "TRUE", Variant(true)},
      {" 11 ", "#FALSE#", Variant(false)},
      {" 11 ", "-1", Variant(true)},
      {" 3 ", " 42 ", Variant(42)},
      {" 3 ", "2.5", Variant(2)},                          // rounded half to even
      {" 2 ", "&H10", Variant(int16_t{16})},
      {" 2 ", "&HFFFF", Variant(int16_t{-1})},  // 16 bits for an Integer, as CInt reads it
      {" 3 ", "&HFFFF", Variant(65535)},        // the plain value for a Long, as CLng reads it
      {" 17 ", "200", Variant(uint8_t{200})},
  };
  for (const Case& c : cases) {
    // The two texts become one item of two lines; the type texts are used as they stand, since
    // blanks around the number are part of what is tested.
    auto f = reader(std::string(c.type) + "\r\n" + c.text + "\r\n");
    expectSame(f->READFNC(), c.expected, std::string(c.type) + c.text);
  }
  // Lines may end with LF alone, and the last line may lack its end.
  auto f = reader(" 8 \nab\n 3 \r\n7");
  EXPECT_EQ(f->READFNC().toString(), "ab");
  EXPECT_EQ(f->READFNC().toLong(), 7);
  // Values that are no value of their type, or too large for it, raise the platform's errors.
  expectError([&] { reader(" 3 \r\nabc\r\n")->READFNC(); }, err::TypeMismatch, "", "");
  expectError([&] { reader(" 2 \r\n40000\r\n")->READFNC(); }, err::Overflow, "", "");
  expectError([&] { reader(" 3 \r\n99999999999999999999\r\n")->READFNC(); }, err::Overflow, "", "");
  expectError([&] { reader(" 11 \r\nmaybe\r\n")->READFNC(); }, err::TypeMismatch, "", "");
}

// A number beyond its type's range is an overflow (6) in every numeric type, as the conversions
// of the text say; a tiny one underflows to zero.
TEST_F(RecordFile, NumbersBeyondTheirRangeOverflowAndTinyOnesAreZero) {
  for (const char* type : {" 2 ", " 3 ", " 4 ", " 5 ", " 6 ", " 17 "}) {
    // These numbers are too large even for a Double. The comma form makes sure that the tolerant
    // way of reading decimals ends in the same error and not in a type mismatch.
    for (const char* text : {"1e400", "-1E400", "1,5e400"}) {
      SCOPED_TRACE(std::string(type) + text);
      expectError([&] { reader(std::string(type) + "\r\n" + text + "\r\n")->READFNC(); }, err::Overflow, "", "");
    }
  }
  // 1e39 fits a Double but lies above the largest Single, about 3.4e38, so the narrowing itself
  // has to be checked.
  expectError([&] { reader(" 4 \r\n1e39\r\n")->READFNC(); }, err::Overflow, "", "");  // a double, no single
  expectSame(reader(" 5 \r\n1e-400\r\n")->READFNC(), Variant(0.0), "tiny double");
  // 1e-60 is still a proper Double and becomes zero only when it is made a Single, whereas 1e-400
  // is already too small for a Double.
  expectSame(reader(" 4 \r\n1e-60\r\n")->READFNC(), Variant(0.0f), "tiny single");
}

TEST_F(RecordFile, AWrongPasswordIsNoticedThroughTheValues) {
  stored({Variant(123456789), Variant("text")}, "right");
  auto f = make<cls_File>();
  f->OPENURL(name("stored.rec"), 1, "wrong");
  // The type line is plain, so the reader still expects a Long, and the wrongly decoded text does
  // not convert to a number. A text item in first place would have no such conversion to fail.
  expectError([&] { f->READFNC(); }, err::TypeMismatch, "", "");
  f->OPENURL(name("stored.rec"), 1, "right");
  EXPECT_EQ(f->READFNC().toLong(), 123456789);
  // Morphing on or off codes the same: seeking readers find every line where it was written.
  f->PASSWORD("right", false);
  EXPECT_EQ(f->READFNC().toString(), "text");
}

TEST_F(RecordFile, ReadingPastTheEndRaisesTheReadError) {
  auto f = reader(" 3 \r\n1\r\n 8 \r\n");
  EXPECT_EQ(f->READFNC().toLong(), 1);
  // The type line of the second item is still there, so this is not yet the end. The failed read
  // uses it up, which is why the next check finds the end reached.
  EXPECT_FALSE(f->ENDOFFILE());
  expectError([&] { f->READFNC(); }, err::InputPastEnd, "", "");  // an item cut off after its type line
  EXPECT_TRUE(f->ENDOFFILE());
  expectError([&] { f->READFNC(); }, err::InputPastEnd, "", "");
  // READ fills the elements it can, then raises.
  f = reader(" 3 \r\n1\r\n");
  int32_t a = 0, b = 9;
  Variant targets[] = {Variant::ref(a), Variant::ref(b)};
  expectError([&] { f->READ(targets); }, err::InputPastEnd, "", "");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 9);
}

TEST_F(RecordFile, DamagedRecordsRaiseTheReadersOwnErrorWithoutAllocating) {
  // 8195 is the array flag 8192 plus 3 for Long. The bounds 0 to 2000000000 claim far more
  // elements than the one item behind them, so they must be refused before memory is taken. The
  // widest bounds give 4294967296 elements, a count that does not fit into 32 bits.
  const std::pair<const char*, std::string> cases[] = {
      {"no type number", "abc\r\n1\r\n"},
      {"unknown type", " 13 \r\n1\r\n"},
      {"array of arrays", " 16392 \r\n 0 \r\n 0 \r\n"},
      {"bounds beyond the file", " 8195 \r\n 0 \r\n 2000000000 \r\n 3 \r\n1\r\n"},
      {"the widest bounds", " 8204 \r\n-2147483648 \r\n 2147483647 \r\n"},
      {"upper below lower", " 8195 \r\n 5 \r\n 3 \r\n"},
      {"bound no number", " 8195 \r\n x \r\n 3 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    expectError([&] { reader(c.second)->READFNC(); }, 4000, "FILE_READ", "");
  }
  // Arrays nested far deeper than any data: the depth is limited, the stack is not exhausted.
  std::string deep;
  // Three lines make one level: an array with the bounds 0 to 0, whose single element is the next
  // array. The Long added at the end is the innermost value.
  for (int i = 0; i < 100000; ++i) deep += " 8204 \r\n 0 \r\n 0 \r\n";
  deep += " 3 \r\n1\r\n";
  expectError([&] { reader(deep)->READFNC(); }, 4000, "FILE_READ",
              "The record file is damaged: arrays and objects are nested too deeply");
  // Nesting within the limit reads.
  std::string fine;
  // Exactly kMaxDepth levels must still be read, so the limit itself is allowed and the error
  // starts above it.
  for (int i = 0; i < record::kMaxDepth; ++i) fine += " 8204 \r\n 0 \r\n 0 \r\n";
  fine += " 3 \r\n1\r\n";
  EXPECT_TRUE(reader(fine)->READFNC().isArray());
  // A class name that names no registered data class creates nothing.
  expectError([&] { reader(" 9 \r\nShell.Application\r\n")->READFNC(); }, err::CannotCreate, "", "");
  // cls_File can be created by its name through the registry, as a later test does. A record must
  // still not create it, because it is no data class.
  expectError([&] { reader(" 9 \r\nZRV_Stavik.cls_File\r\n")->READFNC(); }, err::CannotCreate, "", "");
  // The word is recognized in small letters and with blanks around it.
  EXPECT_TRUE(reader(" 9 \r\n  nothing \r\n")->READFNC().isNothing());
}

TEST_F(RecordFile, ObjectsThatStoreThemselvesStopAtTheNestingLimit) {
  auto loop = make<cls_FileTestLoop>();
  expectError([&] { stored({Variant(ObjectRef(loop))}); }, 4000, "FILE_STORE",
              "The value is nested too deeply to be stored.");
  auto plain = make<cls_File>();  // an object without DATA
  expectError([&] { stored({Variant(ObjectRef(plain))}); }, err::NoMember, "", "");
}

TEST_F(RecordFile, ACollectionOfObjectsRoundTripsThroughSaveAndLoad) {
  for (const char* password : {"", "pw"}) {
    auto list = make<cls_FileTestItems>();
    list->put(item("one", 1, Variant(Array::ofValues({Variant(ObjectRef(item("child", 9))), Variant("x")}, 3))));
    list->put(item("two", 2, Variant(dateOf(2020, 2, 29))));
    // The last argument asks for errors to be raised, so a failure shows its text instead of a
    // bare False.
    ASSERT_TRUE(list->DATA()->SAVE(name("items.rec"), password, true));
    auto back = make<cls_FileTestItems>();
    ASSERT_TRUE(back->DATA()->LOAD(name("items.rec"), password, true));
    ASSERT_EQ(back->size(), 2);
    // Entries are numbered from 1. The comparison also makes sure that the loaded items are new
    // objects and goes down into the child inside the array.
    for (int32_t i = 1; i <= 2; ++i) expectSame(Variant(back->at(i)), Variant(list->at(i)), "entry " + std::to_string(i));
  }
}

// ---- Raw lines, direct bytes, positions ----

TEST_F(RecordFile, RawLinesAndBytesIgnoreThePassword) {
  auto f = make<cls_File>();
  f->OPENURL(name("raw.rec"), 5, "geheim");
  f->STORELINE("plain line");
  std::string direct = "xyz";
  f->STOREDIRECT(direct);
  // The line takes 10 characters and 2 for its end, the direct bytes 3 more, so the size is 15 and
  // the next byte to write is number 16.
  EXPECT_EQ(f->POSITION(), 16);
  EXPECT_EQ(f->SIZE(), 15);
  EXPECT_TRUE(f->ENDOFFILE());
  f->letPOSITION(1);
  EXPECT_FALSE(f->ENDOFFILE());
  std::string line;
  f->READLINE(line);
  EXPECT_EQ(line, "plain line");
  EXPECT_EQ(f->READDIRECT(3), "xyz");
  expectError([&] { f->READDIRECT(1); }, 4000, "FILE_READ_DIRECT",
              "Can't write to file. Access denied or end of file reached.");
  expectError([&] { f->READLINE(line); }, 4000, "FILE_READ_LINE",
              "Can't write to file. Access denied or end of file reached.");
  f->letPOSITION(3);
  EXPECT_EQ(f->READALL(), "plain line\r\nxyz");  // from the first byte, the position kept
  EXPECT_EQ(f->POSITION(), 3);
  // Asking for no bytes is allowed and gives an empty text without an error.
  EXPECT_EQ(f->READDIRECT(0), "");
  f->CLOSEURL();
  EXPECT_EQ(bytes(host("raw.rec")), "plain line\r\nxyz");
  EXPECT_EQ(f->POSITION(), 0);
  EXPECT_EQ(f->SIZE(), 0);
}

TEST_F(RecordFile, LargeBlocksAndLongLinesCrossTheBuffers) {
  std::string block;
  // As 7 and 256 share no factor, the pattern runs through all 256 byte values before it repeats,
  // so single CR, LF and zero bytes fall on many places of the block.
  for (int i = 0; i < 450000; ++i) block += static_cast<char>(i * 7 % 256);
  std::string line(200000, 'L');
  auto f = make<cls_File>();
  f->OPENURL(name("big.rec"), 2);
  // Raw and typed parts share one stream with nothing to tell them apart, so the reading below has
  // to use the matching members in the same order.
  f->STORELINE("head");
  f->STOREDIRECT(block);
  Variant v[] = {Variant(line), Variant(block)};
  f->STORE(v);
  f->CLOSEURL();
  f->OPENURL(name("big.rec"), 1);
  std::string head;
  f->READLINE(head);
  EXPECT_EQ(head, "head");
  // The block is fetched in two unequal parts, 200000 and 250000 bytes, so the second read has to
  // go on exactly where the first one stopped.
  EXPECT_EQ(f->READDIRECT(200000), block.substr(0, 200000));
  EXPECT_EQ(f->READDIRECT(250000), block.substr(200000));
  EXPECT_EQ(f->READFNC().toString(), line);
  EXPECT_EQ(f->READFNC().toString(), block);
  EXPECT_TRUE(f->ENDOFFILE());
}

TEST_F(RecordFile, MembersBindByName) {
  ObjectRef f = ClassRegistry::instance().create("ZRV_Stavik.cls_File");
  dispatch::invoke(f, "OPENURL", Variant(name("late.rec")), Variant(2));
  // The loose arguments are gathered into the list of values that STORE takes. Both items are 8
  // bytes long, so the next position is 17.
  dispatch::invoke(f, "STORE", Variant("a"), Variant(1));
  EXPECT_EQ(dispatch::get(f, "POSITION").toLong(), 17);
  dispatch::invoke(f, "CLOSEURL");
  EXPECT_EQ(bytes(host("late.rec")), " 8 \r\na\r\n 3 \r\n1\r\n");
}

// ---- Property lines ----

TEST_F(RecordFile, PropertyLinesAreTheStringPackagesLines) {
  locale::set(locale::forTag("de-DE"));
  const std::vector<std::pair<std::string, Variant>> props = {
      {"d", Variant(1.5)},
      {"n", Variant(12)},
      {"whole", Variant(3.0)},
      {"big", Variant(1e20)},
      {"c", Variant(Currency::fromScaled(15000))},
      {"t", Variant(dateOf(2024, 5, 4, 10, 3, 7))},
      {"b", Variant(true)},
      {"s", Variant(std::string("a\x08z;=\""))},
      {"o", Variant::nothing()},
      {"x", Variant(ObjectRef(item("packed")))},
      {"a", Variant(Array::ofValues({Variant(7), Variant("x")}))},
  };
  auto f = make<cls_File>();
  f->OPENURL(name("p.rec"), 2);
  for (const auto& p : props) f->STOREPROPERTY(p.first, p.second, 4);
  // An Empty value leaves nothing behind the equals sign, not even the semicolon. Reading this
  // last line back is used below as the case of a line that holds no property.
  f->STOREPROPERTY("e", Variant(), 4);
  f->CLOSEURL();
  // The control character becomes character 31 and two letters, while the semicolon and the quote
  // inside the text stay as they are. An array takes a line for each bound and each element; the
  // indent of 4 shows on the bound lines alone.
  EXPECT_EQ(linesOf(bytes(host("p.rec"))),
            (std::vector<std::string>{"d=1.5;", "n=12;", "whole=3;", "big=1E+20;", "c=1.5$;", "t=2024-5-4 10:3:7;", "b=True;",
                                      "s=\"a\x1f" "AIz;=\"\";", "o=Nothing;", "x=ZRV_Stavik.cls_FileTestItem: \"packed\";",
                                      "    a.LBound = 0;", "    a.UBound = 1;", "a.Item[0]=7;", "a.Item[1]=\"x\";", "e="}));

  f->OPENURL(name("p.rec"), 1);
  // Property lines carry no type number, so the reader derives the kind from the form of the text:
  // 1.5$ is a Currency and 3 a Long. The object and the array are checked separately below.
  const std::vector<std::pair<std::string, Variant>> expected = {
      {"d", Variant(1.5)},
      {"n", Variant(12)},
      {"whole", Variant(3)},  // a double without fraction comes back as a Long
      {"big", Variant(1e20)},  // an exponent form is a Double
      {"c", Variant(Currency::fromScaled(15000))},
      {"t", Variant(dateOf(2024, 5, 4, 10, 3, 7))},
      {"b", Variant(true)},
      {"s", Variant(std::string("a\x08z;=\""))},
      {"o", Variant::nothing()},
  };
  for (const auto& p : expected) {
    std::string n;
    Variant v;
    f->READPROPERTY(n, v, true);
    EXPECT_EQ(n, p.first);
    expectSame(v, p.second, p.first);
  }
  std::string n;
  Variant v;
  f->READPROPERTY(n, v, true);
  EXPECT_EQ(n, "x");
  // The class is named in front of the colon, so the reader can make the object and pass the
  // packed text to its dataUnpack.
  auto obj = std::dynamic_pointer_cast<cls_FileTestItem>(v.toObject());
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->NAME, "packed");
  // One call takes all four lines of the array, both bounds and both elements, and returns the
  // plain name without the suffixes.
  f->READPROPERTY(n, v, true);
  EXPECT_EQ(n, "a");
  expectSame(v, Variant(Array::ofValues({Variant(7), Variant("x")})), "a");
  // This is the line "e=" that was written for the Empty value.
  expectError([&] { f->READPROPERTY(n, v, true); }, 4000, "READPROPERTY", "No property in this line");
  // Without pRaiseError a line that is no property changes nothing.
  f = reader("no property here\r\n");
  n = "kept";
  v = Variant(1);
  f->READPROPERTY(n, v, false);
  EXPECT_EQ(n, "kept");
  EXPECT_EQ(v.toLong(), 1);
  // The bounds claim two thousand million elements with no element line behind them, which must
  // end in the reader's own error and not in an attempt to make the array.
  expectError([&] { reader("a.LBound = 0;\r\na.UBound = 2000000000;\r\n")->READPROPERTY(n, v, true); }, 4000,
              "READPROPERTY", "");
}

TEST_F(RecordFile, PropertyLinesAreCodedWithAPassword) {
  auto f = make<cls_File>();
  f->OPENURL(name("p.rec"), 2, "geheim");
  f->STOREPROPERTY("secret", Variant("value"), 4);
  f->CLOSEURL();
  // The name is coded along with the value, unlike lines written with STORELINE, which stay plain
  // even with a password.
  EXPECT_EQ(bytes(host("p.rec")).find("secret"), std::string::npos);
  f->OPENURL(name("p.rec"), 1, "geheim");
  std::string n;
  Variant v;
  f->READPROPERTY(n, v, true);
  EXPECT_EQ(n, "secret");
  EXPECT_EQ(v.toString(), "value");
}

// ---- LOAD and SAVE of a data class ----

TEST_F(RecordFile, LoadAndSaveOfADataClass) {
  auto a = item("name", 42, Variant(Array::ofValues({Variant(1.25), Variant("two")}, 1)));
  for (const char* password : {"", "pw"}) {
    ASSERT_TRUE(a->DATA()->SAVE(name("item.rec"), password));
    auto b = item("");
    ASSERT_TRUE(b->DATA()->LOAD(name("item.rec"), password));
    // The password serves as the place name in the failure text, so it shows which round has
    // failed.
    expectSame(Variant(ObjectRef(b)), Variant(ObjectRef(a)), password);
  }
  // The loop's last round has left item.rec coded with "pw", so the order of the passwords matters
  // for this check.
  EXPECT_FALSE(item("")->DATA()->LOAD(name("item.rec"), "wrong"));  // COUNT fails to decode

  auto b = item("unchanged");
  const std::string missing = name("missing.rec");
  EXPECT_FALSE(b->DATA()->LOAD(missing));
  EXPECT_EQ(b->NAME, "unchanged");
  expectError([&] { b->DATA()->LOAD(missing, "", true); }, 4000, "DATA.LOAD",
              "Could not read from file: File '" + missing + "' does not exist!");
  const std::string badFolder = name("no\\folder.rec");
  EXPECT_FALSE(a->DATA()->SAVE(badFolder));
  expectError([&] { a->DATA()->SAVE(badFolder, "", true); }, 4000, "DATA.SAVE",
              "Could not write to file: Path not found: " + badFolder);
  // A damaged file: False, or the reader's error text behind the LOAD prefix.
  put(host("bad.rec"), " 8 \r\n1.0\r\n 8195 \r\n 0 \r\n 99999999 \r\n");
  // The bounds 0 to 99999999 have no elements behind them. The version and the missing name are no
  // help here, as LOAD has to turn the reader's error into False.
  EXPECT_FALSE(b->DATA()->LOAD(name("bad.rec")));
  try {
    b->DATA()->LOAD(name("bad.rec"), "", true);
    ADD_FAILURE();
  } catch (const Error& e) {
    // Searching backwards from place 0 can match only at the very start, so this checks the
    // beginning of the text and leaves the reader's exact words behind it open.
    EXPECT_EQ(e.description().rfind("Could not read from file: The record file is damaged", 0), 0u) << e.description();
  }
}

}  // namespace
}  // namespace zrv::stavik
