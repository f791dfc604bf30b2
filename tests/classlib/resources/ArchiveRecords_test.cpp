// The archive's record classes: chunk lists, entries and headers with their stored and packed forms.
#include <gtest/gtest.h>

#include <string>

#include "classlib/data/FileBase.h"
#include "classlib/data/RecordFormat.h"
#include "classlib/data/cls_File.h"
#include "classlib/resources/cls_ArchiveHeader.h"
#include "platform/Dispatch.h"
#include "tests/classlib/resources/ArchiveFixture.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik::archivetest {
namespace {

using Chunks = std::vector<std::pair<int32_t, int32_t>>;

// Places count from 1 to count(), so the loop includes the upper bound.
Chunks chunksOf(const Ref<cls_ArchiveFileChunk>& c) {
  Chunks out;
  for (int32_t i = 1; i <= c->count(); ++i) out.emplace_back(c->START(i), c->SIZE(i));
  return out;
}

// The entry belongs to no header yet and has neither chunks nor an identifier; tests add what they
// need before handing it to a header.
Ref<cls_ArchiveFile> entry(const std::string& path, const std::string& name) {
  auto e = make<cls_ArchiveFile>();
  e->PATH = path;
  e->NAME = name;
  return e;
}

// Reading is lenient: a place outside 1 to count() gives 0 instead of an error, on an empty list
// too.
TEST(ArchiveChunks, PlacesOutsideTheListReadZeroAndRemovalMovesTheLast) {
  auto c = make<cls_ArchiveFileChunk>();
  EXPECT_EQ(c->START(0), 0);
  EXPECT_EQ(c->SIZE(0), 0);
  c->add(100, 10);
  c->add(200, 20);
  c->add(300, 30);
  EXPECT_EQ(c->START(4), 0);
  EXPECT_EQ(c->SIZE(-1), 0);
  // The last chunk takes the freed place instead of the rest moving up, so 100, 200, 300 becomes
  // 300, 200. A caller that removes while counting upwards has to look at the same place again.
  EXPECT_TRUE(c->REMOVE(1));
  EXPECT_EQ(chunksOf(c), (Chunks{{300, 30}, {200, 20}}));
  // Two chunks are left, so place 3 no longer exists and REMOVE answers false without raising.
  EXPECT_FALSE(c->REMOVE(3));
  EXPECT_FALSE(c->REMOVE(-1));
  // INSERT, unlike REMOVE, keeps the order: the chunk at place 2 moves on to place 3. Below, place
  // 4 with three chunks present is one behind the end and appends.
  c->INSERT(2, 150, 5);
  EXPECT_EQ(chunksOf(c), (Chunks{{300, 30}, {150, 5}, {200, 20}}));
  c->INSERT(4, 400, 1);
  EXPECT_EQ(c->count(), 4);
}

// With one chunk in the list INSERT takes places 1 and 2, where 2 appends, while CHANGE takes
// place 1 alone. The four calls use the first place below and above each range.
TEST(ArchiveChunks, InsertAndChangeOutsideTheirRangeRaiseNineAndChangeNothing) {
  auto c = make<cls_ArchiveFileChunk>();
  c->add(100, 10);
  for (const auto& bad : std::vector<std::function<void()>>{[&] { c->INSERT(0, 1, 1); }, [&] { c->INSERT(3, 1, 1); },
                                                            [&] { c->CHANGE(0, 1, 1); }, [&] { c->CHANGE(2, 1, 1); }})
    EXPECT_EQ(test::errorOf(bad), 9);
  EXPECT_EQ(chunksOf(c), (Chunks{{100, 10}}));
}

// The starts are stored as one array and the sizes as a second one, both running from 0 to 1 for a
// single chunk. Slot 0 holds a 0 and the chunk is in slot 1, which is why places count from 1.
TEST(ArchiveChunks, StoredAsTwoLongArraysFromZero) {
  auto c = make<cls_ArchiveFileChunk>();
  c->add(100, 1000);
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, "");
  c->DATA()->STORE(f);
  EXPECT_EQ(FileAccess::memoryContent(*f),
            " 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n100\r\n 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n1000\r\n");
  auto back = make<cls_ArchiveFileChunk>();
  std::string package = c->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(chunksOf(back), (Chunks{{100, 1000}}));
}

// The three inputs are two arrays of different length, two plain numbers instead of arrays, and
// two arrays that begin at 1 instead of 0.
TEST(ArchiveChunks, ArraysThatAreNoChunkListAreDamage) {
  for (const char* bytes : {" 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n1\r\n 8195 \r\n 0 \r\n 0 \r\n 3 \r\n0\r\n",
                            " 3 \r\n1\r\n 3 \r\n2\r\n", " 8195 \r\n 1 \r\n 1 \r\n 3 \r\n0\r\n 8195 \r\n 1 \r\n 1 \r\n 3 \r\n0\r\n"}) {
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, bytes);
    auto c = make<cls_ArchiveFileChunk>();
    // The list is filled beforehand so that a READ which changed it before noticing the damage
    // would show below.
    c->add(5, 6);
    try {
      c->DATA()->READ(f);
      ADD_FAILURE() << bytes;
    } catch (const Error& e) {
      EXPECT_EQ(e.source(), "ARCHIVE");
    }
    EXPECT_EQ(chunksOf(c), (Chunks{{5, 6}}));
  }
}

// FILE looks by path and name, ignoring case and surrounding blanks, or by a place counted from 1.
// EXISTS looks at the identifier, which the entries added here do not have.
TEST(ArchiveHeaderRecord, FindsByTrimmedNameOrPlaceAndRemovesByMovingTheLast) {
  auto h = make<cls_ArchiveHeader>();
  for (const char* n : {"A.ico", "B.ico", "New.ico", "D.ico", "E.ico"}) h->add(entry("Ico\\20\\", n));
  ASSERT_TRUE(h->FILE(Variant(" ico\\20\\new.ICO ")));
  EXPECT_EQ(h->FILE(Variant(" ico\\20\\new.ICO "))->NAME, "New.ico");
  // The entry is there by name but has no identifier yet, so EXISTS denies it until letID has
  // given it one.
  EXPECT_FALSE(h->EXISTS(Variant("ico\\20\\new.ico")));
  h->FILE(Variant(int32_t{3}))->DATA()->letID(Variant("ico\\20\\new.ico"));
  EXPECT_TRUE(h->EXISTS(Variant(" ICO\\20\\NEW.ICO")));
  EXPECT_FALSE(h->FILE(Variant(int32_t{6})));
  // Removing place 2 of five moves the last entry, E.ico, there. The places of A, New and D stay
  // the same, but a place remembered for E would now be wrong.
  EXPECT_TRUE(h->REMOVE(Variant(int32_t{2})));
  EXPECT_EQ(h->count(), 4);
  EXPECT_EQ(h->FILE(Variant(int32_t{2}))->NAME, "E.ico");
  EXPECT_FALSE(h->REMOVE(Variant("Ico\\20\\B.ico")));
}

// add returns the copy it stored, with chunks and properties copied along. Later changes to the
// entry passed in do not reach the header; to change the stored one, use the returned reference.
TEST(ArchiveHeaderRecord, AddStoresACopyWithTheGivenIdentifier) {
  auto h = make<cls_ArchiveHeader>();
  auto e = entry("X\\", "y.txt");
  e->CHUNKS()->add(100, 3);
  e->PROPERTIES()->add("Key", Variant("Value"));
  const auto added = h->add(e, Variant("id1"));
  EXPECT_NE(added.get(), e.get());
  EXPECT_EQ(added->FILENAME(), "X\\y.txt");
  EXPECT_EQ(added->CHUNKS()->START(1), 100);
  EXPECT_EQ(added->PROPERTIES()->VALUE("Key").toString(), "Value");
  EXPECT_EQ(added->DATA()->ID().toString(), "id1");
  e->NAME = "changed";
  EXPECT_EQ(added->NAME, "y.txt");
}

// The client's property list can be replaced by Set; Nothing leaves a new empty one.
TEST(ArchiveHeaderRecord, PropertiesAreSetByLateBinding) {
  auto header = make<cls_ArchiveHeader>();
  auto list = make<cls_Propertylist>();
  list->set("owner", Variant("me"));
  dispatch::set(header, "PROPERTIES", list);
  // The header keeps the very list it was given, not a copy, so later changes to that list show in
  // the header.
  EXPECT_TRUE(same(header->PROPERTIES(), list));
  dispatch::set(header, "PROPERTIES", nullptr);
  EXPECT_FALSE(same(header->PROPERTIES(), list));
  EXPECT_EQ(header->PROPERTIES()->count(), 0);
}

// SAVE and LOAD work on a file that holds nothing but the header record. The byte C4 in the author
// checks that text outside ASCII comes back unchanged.
TEST_F(ArchiveTest, HeaderSavedAndLoadedAloneKeepsFieldsAndEntries) {
  auto h = make<cls_ArchiveHeader>();
  h->NAME = "Title";
  h->AUTHOR = "Autor \xC4";
  h->SIZE = 42;
  h->PROPERTIES()->add("P", Variant(int32_t{7}));
  auto e = entry("Ico\\", "A.ico");
  e->CHUNKS()->add(100, 10);
  e->DATEINFO = "info";
  h->add(e);
  ASSERT_TRUE(h->SAVE(w("h.rec"), "pw"));
  auto back = make<cls_ArchiveHeader>();
  // A wrong password makes LOAD return false instead of raising, as a missing file does at the
  // end. The same object can load again afterwards.
  EXPECT_FALSE(back->LOAD(w("h.rec"), "other"));
  ASSERT_TRUE(back->LOAD(w("h.rec"), "pw"));
  EXPECT_EQ(back->NAME, "Title");
  EXPECT_EQ(back->AUTHOR, "Autor \xC4");
  EXPECT_EQ(back->SIZE, 42);
  EXPECT_EQ(back->PROPERTIES()->VALUE("P").toLong(), 7);
  ASSERT_EQ(back->count(), 1);
  EXPECT_EQ(back->FILE(Variant(int32_t{1}))->DATEINFO, "info");
  EXPECT_EQ(chunksOf(back->FILE(Variant(int32_t{1}))->CHUNKS()), (Chunks{{100, 10}}));
  EXPECT_FALSE(back->LOAD(w("missing.rec")));
}

// Builds the bytes of an entry's record as an older writer left them.
std::string plainRecord(std::initializer_list<Variant> items) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, "");
  std::vector<Variant> v(items);
  f->STORE(v);
  return FileAccess::memoryContent(*f);
}

// One header holds three entries in layouts 2.1, 2.0 and 1.0, so the version has to be looked at
// per entry. The whole is then read behind the current and behind the older header layout.
TEST_F(ArchiveTest, HeaderMixesEntryVersionsAndReadsTheOlderHeaderLayout) {
  const std::string chunks = " 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n100\r\n 8195 \r\n 0 \r\n 1 \r\n 3 \r\n0\r\n 3 \r\n5\r\n";
  auto props = make<cls_Propertylist>();
  auto pf = make<cls_File>();
  FileAccess::openMemory(*pf, "");
  props->DATA()->STORE(pf);
  const std::string emptyProps = FileAccess::memoryContent(*pf);
  const Date when = test::dateOf(2001, 2, 3, 4, 5, 6);
  // Layout 2.1 is the full one: its identifier is kept, and the text with the file's times stands
  // behind the date.
  const std::string v21 = plainRecord({Variant("2.1"), Variant("id"), Variant("New\\"), Variant("N.ico"),
                                       Variant(int32_t{5}), Variant(when), Variant("times"), Variant("ico"),
                                       Variant("d"), Variant("C:\\n.ico"), Variant(int32_t{0})}) +
                          emptyProps + chunks;
  // Layout 2.0 has no times text, and its second item is read but not taken over, so the
  // identifier stays empty.
  const std::string v20 = plainRecord({Variant("2.0"), Variant("dropped"), Variant("Mid\\"), Variant("M.ico"),
                                       Variant(int32_t{5}), Variant(when), Variant("ico"), Variant("d"),
                                       Variant("C:\\m.ico"), Variant(int32_t{0})}) +
                          emptyProps + chunks;
  // Layout 1.0 holds its date as text, has two plain lines before the source path, no property
  // list, and one more number behind the chunks. That number must be consumed, or the next record
  // would start at the wrong place.
  const std::string v10 = plainRecord({Variant("1.0"), Variant("x"), Variant("Old\\"), Variant("O.ico"),
                                       Variant(int32_t{5}), Variant("2001-02-03"), Variant("ico"), Variant("d")}) +
                          "left-over line\r\n nothing \r\n" + plainRecord({Variant("C:\\o.ico")}) + chunks +
                          plainRecord({Variant(int32_t{0})});
  // The fields that both header layouts share; the fourth one is the NAME checked below.
  const std::string fields = plainRecord({Variant(""), Variant(int32_t{0}), Variant(Date{}), Variant("T"),
                                          Variant(""), Variant("")});
  const std::string current = plainRecord({Variant("2.0"), Variant()}) + fields + " 9 \r\nZRV_Stavik.cls_Propertylist\r\n" +
                              emptyProps + plainRecord({Variant(int32_t{3})}) + v21 + v20 + v10;
  // The older header begins with some other text in place of the version 2.0, and four plain lines
  // stand where the current layout stores its property list.
  const std::string older = plainRecord({Variant("hid")}) + fields + "skipped\r\nskipped\r\nmore\r\nNothing\r\n" +
                            plainRecord({Variant(int32_t{3})}) + v21 + v20 + v10;
  for (const auto& bytes : {current, older}) {
    write("h.rec", bytes);
    auto h = make<cls_ArchiveHeader>();
    ASSERT_TRUE(h->LOAD(w("h.rec")));
    ASSERT_EQ(h->count(), 3);
    EXPECT_EQ(h->NAME, "T");
    const auto a = h->FILE(Variant(int32_t{1}));
    const auto b = h->FILE(Variant(int32_t{2}));
    const auto c = h->FILE(Variant(int32_t{3}));
    EXPECT_EQ(a->FILENAME(), "New\\N.ico");
    EXPECT_EQ(a->DATEINFO, "times");
    EXPECT_EQ(a->DATA()->ID().toString(), "id");
    EXPECT_EQ(b->FILENAME(), "Mid\\M.ico");
    EXPECT_EQ(b->DATEINFO, "");
    EXPECT_TRUE(b->DATA()->ID().isEmpty());
    EXPECT_EQ(b->Source, "C:\\m.ico");
    EXPECT_EQ(c->FILENAME(), "Old\\O.ico");
    EXPECT_EQ(c->DATEINFO, "");
    EXPECT_EQ(c->Source, "C:\\o.ico");
    EXPECT_EQ(c->DATETIME.serial, test::dateOf(2001, 2, 3).serial);
    for (const auto& e : {a, b, c}) EXPECT_EQ(chunksOf(e->CHUNKS()), (Chunks{{100, 5}}));
  }
  EXPECT_EQ(make<cls_ArchiveHeader>()->DATA()->ACTIVEX(), "ZRV_Stavik.cls_ArchiveHeader");
}

// A first item that is no known version selects the older layout. When its fields then cannot be
// read, the error is reported as a wrong password, since decoding with the wrong one also gives
// unreadable fields.
TEST_F(ArchiveTest, OlderHeaderWhoseFieldsFailToReadIsAWrongPassword) {
  write("h.rec", plainRecord({Variant("hid")}) + " 3 \r\nnot a number\r\n");
  auto h = make<cls_ArchiveHeader>();
  auto f = make<cls_File>();
  f->OPENURL(w("h.rec"), 1);
  try {
    h->DATA()->READ(f);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "ARCHIVE");
    EXPECT_EQ(e.description(), "Password incorrect.");
  }
}

// The count claims 2000000000 entries although the file ends right behind it, and the second
// record claims -1. LOAD must answer false for both and must not reserve room for the claimed
// number first.
TEST_F(ArchiveTest, HeaderCountBeyondTheFileEndsWithAnErrorNotAnAllocation) {
  write("h.rec", plainRecord({Variant("2.0"), Variant(), Variant(""), Variant(int32_t{0}), Variant(Date{}), Variant(""),
                              Variant(""), Variant(""), Variant(ObjectRef()), Variant(int32_t{2000000000})}));
  EXPECT_FALSE(make<cls_ArchiveHeader>()->LOAD(w("h.rec")));
  write("h.rec", plainRecord({Variant("2.0"), Variant(), Variant(""), Variant(int32_t{0}), Variant(Date{}), Variant(""),
                              Variant(""), Variant(""), Variant(ObjectRef()), Variant(int32_t{-1})}));
  EXPECT_FALSE(make<cls_ArchiveHeader>()->LOAD(w("h.rec")));
}

TEST_F(ArchiveTest, EntryComparesItsTimeWithAFile) {
  write("f.txt", "x");
  const auto files = mdl_Global::hFile();
  auto e = make<cls_ArchiveFile>();
  e->DATETIME = files->DATETIME(w("f.txt"));
  EXPECT_EQ(e->NEWER(w("f.txt")), ID_FileCompare_BothAreEqual);
  EXPECT_FALSE(e->UPDATE(w("f.txt")));
  // A serial counts days, so the entry is now one day newer than the file; taking 2 off below
  // makes it one day older.
  e->DATETIME.serial += 1;
  EXPECT_EQ(e->NEWER(w("f.txt")), ID_FileCompare_FirstIsNewer);
  EXPECT_TRUE(e->UPDATE(w("f.txt")));
  e->DATETIME.serial -= 2;
  EXPECT_EQ(e->NEWER(w("f.txt")), ID_FileCompare_FirstIsOlder);
  // UPDATE answers true for a missing file, while NEWER has nothing to compare with and raises.
  EXPECT_TRUE(e->UPDATE(w("missing.txt")));
  try {
    e->NEWER(w("missing.txt"));
    ADD_FAILURE();
  } catch (const Error& err) {
    EXPECT_EQ(err.number(), 4000);
    EXPECT_EQ(err.source(), "FILE_GET_DATETIME");
  }
}

}  // namespace
}  // namespace zrv::stavik::archivetest
