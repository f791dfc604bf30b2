// The stations of an account: creating with free identifiers, the online rule, clean-up and
// log-off, removal order, and the stored list read item by item.
#include <gtest/gtest.h>

#include <string>

#include "classlib/rights/cls_RSUserStations.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// The deleter does nothing because the stream is a local of the calling test; it must therefore
// outlive the returned reference.
Ref<tmp_FileIO> stationStream(test::MemoryStream& s) { return std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {}); }

// Joins the addresses in position order without a separator, so one comparison checks content,
// count and order together: "CB" means C at position 1 and B at 2.
std::string stationIps(const Ref<cls_RSUserStations>& list) {
  std::string out;
  for (int32_t i = 1; i <= list->count(); ++i) out += list->ITEM(Variant(i), true)->IP;
  return out;
}

}  // namespace

TEST(Stations, AnEmptyListAndTheFirstCreatedStation) {
  auto list = make<cls_RSUserStations>();
  EXPECT_FALSE(list->ONLINE());
  EXPECT_EQ(list->First(), nullptr);
  EXPECT_EQ(list->FREEID(), 1);
  EXPECT_EQ(list->ITEM(Variant(1)), nullptr);
  // No station 4 exists, so clean-up and log-off have to cope with a current station that is
  // missing; afterwards CURRENT is 0.
  list->CURRENT = 4;
  list->CLEANUP();
  list->LOGOFF();
  EXPECT_EQ(list->CURRENT, 0);

  auto s = list->CREATE("10.0.0.1", 8000);
  EXPECT_EQ(s->ID(), 1);
  EXPECT_EQ(s->TIMETOLIVE, 256);
  EXPECT_TRUE(s->ONLINE());
  EXPECT_EQ(s->INFO(), "8000@10.0.0.1");
  // An online station gets at least 256: a request for 100 is raised, one for 1000 is kept. An
  // offline station gets 0 whatever was asked.
  EXPECT_EQ(list->CREATE("b", 1, true, 100)->TIMETOLIVE, 256);
  EXPECT_EQ(list->CREATE("c", 1, true, 1000)->TIMETOLIVE, 1000);
  EXPECT_EQ(list->CREATE("d", 1, false, 1000)->TIMETOLIVE, 0);
  // Station "d" was created offline and is dropped; the three online ones keep their order.
  list->CLEANUP();
  EXPECT_EQ(stationIps(list), "10.0.0.1bc");
}

TEST(Stations, FreeIdentifiersAndTheOrderOfRemovals) {
  // The lowest unused number from 1 upwards counts, not the highest plus one: with 2, 1 and 4
  // taken the answer is 3.
  struct Row {
    std::vector<int32_t> ids;
    int32_t free;
  } rows[] = {{{2, 1, 4}, 3}, {{3, 2}, 1}, {{1, 2, 3}, 4}, {{}, 1}};
  for (const Row& r : rows) {
    auto list = make<cls_RSUserStations>();
    for (int32_t id : r.ids) list->CREATE("x", 0, true, 256, id);
    EXPECT_EQ(list->FREEID(), r.free);
  }
  auto list = make<cls_RSUserStations>();
  list->CREATE("A", 0, true, 256, 2);
  list->CREATE("B", 0, true, 256, 3);
  // Identifiers 2 and 3 are taken, so C gets 1 although it stands at position 3.
  auto made = list->CREATE("C", 0);
  EXPECT_EQ(made->ID(), 1);
  EXPECT_EQ(list->ITEM(Variant(3), true), made);
  // The forced index means position 1, which is A, and not C with identifier 1. The last station
  // then fills the gap: A, B, C becomes C, B.
  EXPECT_TRUE(list->REMOVE(Variant(1), true));
  EXPECT_EQ(stationIps(list), "CB");

  auto mixed = make<cls_RSUserStations>();
  for (auto [ip, online] : {std::pair{"A", true}, {"B", false}, {"C", true}, {"D", false}}) mixed->CREATE(ip, 0, online);
  // Removing B moves offline D into its place, so a forward walk that stepped on after a removal
  // would pass over D.
  mixed->CLEANUP();
  EXPECT_EQ(stationIps(mixed), "AC");
  EXPECT_EQ(mixed->First()->IP, "A");

  auto entry = make<cls_RSUserStation>();
  entry->letID(5);
  // The list stores a copy under the given key 7; the source keeps its 5, and its later address
  // does not reach the copy.
  auto stored = mixed->add(entry, Variant(7));
  EXPECT_EQ(stored->ID(), 7);
  EXPECT_EQ(entry->ID(), 5);
  entry->IP = "later";
  EXPECT_EQ(stored->IP, "");
}

TEST(Stations, KeysAfterAPackageAreTextsAndFindByText) {
  auto list = make<cls_RSUserStations>();
  list->CREATE("one", 0, true, 256, 3);
  list->CREATE("two", 0, true, 256, 9);
  list->CREATE("three", 0, true, 256, 1);
  list->CURRENT = 9;
  auto back = make<cls_RSUserStations>();
  std::string package = list->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->CURRENT, 9);
  EXPECT_EQ(back->ITEM(Variant(1), true)->DATA()->ID().type(), VarType::String);
  EXPECT_EQ(back->ITEM(Variant(1), true)->ID(), 3);
  // The text "3" finds the identifier, while the number 3 matches no text and is read as a
  // position.
  EXPECT_EQ(back->ITEM(Variant("3"))->IP, "one");
  EXPECT_EQ(back->ITEM(Variant(3))->IP, "three");  // no identifier is the number 3: position 3
  back->ITEM(Variant(2), true)->DATA()->letID(Variant("AB"));
  EXPECT_EQ(back->ITEM(Variant(" ab "))->IP, "two");
  auto wordy = make<cls_RSUserStation>();
  // The numeric identifier is converted from the stored key on reading, so a text that is no
  // number raises an error there.
  wordy->DATA()->letID(Variant("no number"));
  EXPECT_THROW(wordy->ID(), Error);
}

TEST(Stations, TheStoredTwoStationListReadsItemByItemAndBack) {
  auto list = make<cls_RSUserStations>();
  list->CREATE("10.0.0.1", 8000, true, 300);
  list->CREATE("10.0.0.2", 9000, false);
  list->CURRENT = 2;
  test::MemoryStream s;
  list->DATA()->STORE(stationStream(s));
  // Four items belong to the list, then five to each station: version, identifier, time to live,
  // port and address. That makes 4 + 2 * 5 = 14.
  const std::vector<std::string> expected = {"1.0", "", "2", "2", "1.0", "1", "300", "8000", "10.0.0.1",
                                             "1.0", "2", "0", "9000", "10.0.0.2"};
  ASSERT_EQ(s.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.items[i].toString(), expected[i]) << i;
  s.rewind();
  auto back = make<cls_RSUserStations>();
  back->DATA()->READ(stationStream(s));
  EXPECT_EQ(back->CURRENT, 2);
  EXPECT_EQ(stationIps(back), "10.0.0.110.0.0.2");
  EXPECT_EQ(back->ITEM(Variant(1), true)->TIMETOLIVE, 300);

  test::MemoryStream other;
  // The unknown version stops reading after one item, before anything in the list is replaced.
  other.items = {Variant("1.1"), Variant(""), Variant(5)};
  back->DATA()->READ(stationStream(other));
  EXPECT_EQ(other.pos, 1u);
  EXPECT_EQ(back->count(), 2);
  EXPECT_EQ(back->CURRENT, 2);

  test::TempFolder dir;
  ASSERT_TRUE(list->SAVE(dir.file("st.dat"), "pw"));
  auto loaded = make<cls_RSUserStations>();
  ASSERT_TRUE(loaded->LOAD(dir.file("st.dat"), "pw"));
  EXPECT_EQ(stationIps(loaded), "10.0.0.110.0.0.2");
  EXPECT_FALSE(loaded->LOAD(dir.file("st.dat"), "other"));
}

}  // namespace zrv::stavik
