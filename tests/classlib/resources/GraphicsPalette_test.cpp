/*
 * Checks the colour palette class: its list operations, its record files with and without a
 * password, and its copying through packages. The list tests work on a palette directly. The file
 * tests share a fixture that gives each test a scratch folder, writes hand-made records into it
 * and compares palettes field by field. Colour positions count from 1, and a new palette already
 * holds 61 colours, so tests that need known contents call CLEAR first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/resources/cls_GraphicsPalette.h"
#include "platform/ClassRegistry.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {
namespace {

// Red sits in the lowest byte: rgbOf(255, 128, 0) is 255 + 32768 = 33023. Parts must lie in 0 to
// 255, since a larger one would carry into the next colour.
constexpr int32_t rgbOf(int r, int g, int b) { return r + 256 * g + 65536 * b; }

std::vector<int32_t> colorsOf(const cls_GraphicsPalette& p) {
  std::vector<int32_t> out;
  for (int32_t i = 1; i <= p.count(); ++i) out.push_back(p.COLOR(i));
  return out;
}

TEST(GraphicsPalette, ListOperations) {
  cls_GraphicsPalette p;
  EXPECT_EQ(p.count(), 61);
  EXPECT_EQ(p.NAME, "");
  EXPECT_EQ(p.COLOR(1), 0);
  EXPECT_EQ(p.COLOR(2), 16777215);
  EXPECT_EQ(p.COLOR(32), rgbOf(0, 0, 127));
  EXPECT_EQ(p.COLOR(61), rgbOf(179, 153, 153));
  // -1 can stand for "no such position" because a colour built from three bytes is never negative.
  for (int32_t outside : {0, 62, -1}) EXPECT_EQ(p.COLOR(outside), -1) << outside;
  p.letCOLOR(62, 5);  // ignored
  EXPECT_EQ(p.count(), 61);

  EXPECT_EQ(p.add(0), -1);  // black is there already
  EXPECT_EQ(p.count(), 61);
  // With false the duplicate check is skipped, so a second black is appended at position 62, while
  // FIND still reports the first one at 1.
  EXPECT_EQ(p.add(0, false), 62);
  EXPECT_EQ(p.FIND(0), 1);
  EXPECT_TRUE(p.REMOVECOLOR(0));  // the first copy goes, the last colour takes its place
  EXPECT_EQ(p.COLOR(1), 0);       // ... which is the second black
  EXPECT_EQ(p.count(), 61);
  EXPECT_TRUE(p.EXISTS(0));

  // Removal does not keep the order: the last colour moves from position 61 into the gap at 1.
  EXPECT_TRUE(p.REMOVE(1));
  EXPECT_EQ(p.COLOR(1), rgbOf(179, 153, 153));
  EXPECT_EQ(p.count(), 60);
  EXPECT_FALSE(p.REMOVE(0));
  // 61 was a valid position until the removal above left 60 colours.
  EXPECT_FALSE(p.REMOVE(61));
  EXPECT_FALSE(p.REMOVECOLOR(rgbOf(1, 2, 3)));

  // CLEAR empties only the colour list; the name and the chosen colour must survive it.
  p.NAME = "kept";
  p.COLOR1 = 7;
  p.CLEAR();
  EXPECT_EQ(p.count(), 0);
  EXPECT_EQ(p.FIND(0), -1);
  EXPECT_EQ(p.COLOR(1), -1);
  EXPECT_EQ(p.NAME, "kept");
  EXPECT_EQ(p.COLOR1, 7);
  EXPECT_EQ(p.add(rgbOf(1, 2, 3)), 1);
}

class PaletteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = temp::folder().host + "palette-XXXXXX";
    // mkdtemp replaces the X characters in pattern itself, so the string holds the real folder
    // name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override {
    // The error_code overload keeps a failed deletion from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string name(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }
  // A record file holding the given items, as another writer (or an older version) made it.
  void writeRecord(const std::string& leaf, std::vector<Variant> items) {
    auto f = make<cls_File>();
    f->OPENURL(name(leaf), ID_FileOpen_Output);
    f->STORE(items);
    f->CLOSEURL();
  }
  static Ref<cls_GraphicsPalette> sample() {
    auto p = make<cls_GraphicsPalette>();
    // Without this the four colours would follow the 61 initial ones. Red is added twice on
    // purpose, so a load that dropped duplicates would show; COLOR1 and COLOR2 match the colours
    // at positions 2 and 4.
    p->CLEAR();
    p->NAME = "Warm";
    for (int32_t c : {rgbOf(255, 0, 0), rgbOf(255, 128, 0), rgbOf(255, 0, 0), rgbOf(9, 9, 9)}) p->add(c, false);
    p->COLOR1 = rgbOf(255, 128, 0);
    p->COLOR2 = rgbOf(9, 9, 9);
    p->COLOR1INDEX = 2;
    p->COLOR2INDEX = 4;
    return p;
  }
  static void expectSame(const cls_GraphicsPalette& a, const cls_GraphicsPalette& b) {
    EXPECT_EQ(a.NAME, b.NAME);
    EXPECT_EQ(colorsOf(a), colorsOf(b));
    EXPECT_EQ(a.COLOR1, b.COLOR1);
    EXPECT_EQ(a.COLOR2, b.COLOR2);
    EXPECT_EQ(a.COLOR1INDEX, b.COLOR1INDEX);
    EXPECT_EQ(a.COLOR2INDEX, b.COLOR2INDEX);
  }
  std::string dir_;
};

TEST_F(PaletteFiles, SavedAndLoadedWithAndWithoutPassword) {
  auto p = sample();
  // Both passes write the same file, so the one left after the loop is coded with "secret", which
  // the raw read below relies on.
  for (const char* pw : {"", "secret"}) {
    ASSERT_TRUE(p->SAVE(name("p.dat"), pw)) << pw;
    auto back = make<cls_GraphicsPalette>();
    ASSERT_TRUE(back->LOAD(name("p.dat"), pw)) << pw;
    expectSame(*back, *p);
  }
  // The record's items in order, as another reader sees them.
  auto f = make<cls_File>();
  f->OPENURL(name("p.dat"), ID_FileOpen_Input, "secret");
  EXPECT_EQ(f->READFNC().toString(), "1.1");
  EXPECT_EQ(f->READFNC().toString(), "Warm");
  const Variant colors = f->READFNC();
  ASSERT_TRUE(colors.isArray());
  EXPECT_EQ(colors.array().elementType(), VarType::Long);
  // Four colours are stored with bounds 0 to 4: element 0 is a filler of 0, so that colour n
  // stands at index n.
  EXPECT_EQ(colors.array().lbound(), 0);
  EXPECT_EQ(colors.array().ubound(), 4);
  EXPECT_EQ(colors.array().get(0).toLong(), 0);
  EXPECT_EQ(colors.array().get(2).toLong(), rgbOf(255, 128, 0));
  // The order is COLOR1, COLOR2, COLOR1INDEX, COLOR2INDEX, and nothing may follow them.
  for (int32_t expected : {rgbOf(255, 128, 0), rgbOf(9, 9, 9), 2, 4}) EXPECT_EQ(f->READFNC().toLong(), expected);
  EXPECT_TRUE(f->ENDOFFILE());
}

TEST_F(PaletteFiles, OlderRecordKeepsTheIndexes) {
  Array colors(VarType::Long, 0, 2);
  colors.set(1, Variant(rgbOf(1, 1, 1)));
  colors.set(2, Variant(rgbOf(2, 2, 2)));
  // A "1.0" record ends after the two colours and has no indexes, so LOAD leaves the sample's 2
  // and 4 in place.
  writeRecord("old.dat", {Variant("1.0"), Variant("Old"), Variant(colors), Variant(11), Variant(22)});
  auto p = sample();
  ASSERT_TRUE(p->LOAD(name("old.dat")));
  EXPECT_EQ(p->NAME, "Old");
  EXPECT_EQ(colorsOf(*p), (std::vector<int32_t>{rgbOf(1, 1, 1), rgbOf(2, 2, 2)}));
  EXPECT_EQ(p->COLOR1, 11);
  EXPECT_EQ(p->COLOR2, 22);
  EXPECT_EQ(p->COLOR1INDEX, 2);
  EXPECT_EQ(p->COLOR2INDEX, 4);
}

TEST_F(PaletteFiles, FailedLoadsLeaveThePaletteUnchanged) {
  ASSERT_TRUE(sample()->SAVE(name("coded.dat"), "right"));
  Array colors(VarType::Long, 0, 1);
  colors.set(1, Variant(5));
  // A single element at index 1000000000, where the layout expects an array starting at 0.
  Array farBounds(VarType::Long, 1000000000, 1000000000);
  writeRecord("v2.dat", {Variant("2.0"), Variant("New"), Variant(colors), Variant(1), Variant(2)});
  // Four items instead of the seven of a "1.1" record. The name and colours can be read before the
  // end is hit, yet neither may reach the palette.
  writeRecord("short.dat", {Variant("1.1"), Variant("Cut"), Variant(colors), Variant(1)});
  writeRecord("far.dat", {Variant("1.1"), Variant("Far"), Variant(farBounds), Variant(1), Variant(2), Variant(3),
                          Variant(4)});
  writeRecord("scalar.dat", {Variant("1.1"), Variant("S"), Variant(7), Variant(1), Variant(2), Variant(3), Variant(4)});
  std::ofstream(dir_ + "empty.dat").close();
  struct Case {
    const char* what;
    std::string file;
    std::string password;
  };
  const Case cases[] = {{"wrong password", "coded.dat", "wrong"}, {"unknown version", "v2.dat", ""},
                        {"record cut short", "short.dat", ""},    {"array far from its start", "far.dat", ""},
                        {"colours not an array", "scalar.dat", ""},
                        {"missing file", "missing.dat", ""},       {"empty file", "empty.dat", ""}};
  for (const Case& c : cases) {
    auto p = make<cls_GraphicsPalette>();
    // Marker values that differ from a new palette's and from the records', so a partly applied
    // load is noticed.
    p->NAME = "mine";
    p->COLOR2INDEX = 9;
    EXPECT_FALSE(p->LOAD(name(c.file), c.password)) << c.what;
    EXPECT_EQ(p->NAME, "mine") << c.what;
    EXPECT_EQ(p->count(), 61) << c.what;
    EXPECT_EQ(p->COLOR2INDEX, 9) << c.what;
  }
  // A file that cannot be created is reported by the return value, not by an error.
  EXPECT_FALSE(sample()->SAVE(name("no-such-folder\\p.dat")));
}

TEST(GraphicsPalette, UnknownVersionInsideAnotherRecordStopsSilently) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, std::string());
  Variant items[] = {Variant("0.9"), Variant("next item")};
  f->STORE(items);
  auto reader = make<cls_File>();
  FileAccess::openMemory(*reader, FileAccess::memoryContent(*f));
  auto p = make<cls_GraphicsPalette>();
  // Only the version item is consumed before READ stops, so the reader stands at the item that
  // follows it.
  p->DATA()->READ(reader);  // no error, nothing taken
  EXPECT_EQ(p->count(), 61);
  EXPECT_EQ(reader->READFNC().toString(), "next item");
}

TEST(GraphicsPalette, PackageCopyAndSpawnCarryEveryField) {
  auto p = make<cls_GraphicsPalette>();
  p->NAME = "P";
  // Leaves 60 colours, which tells this palette from a new one with 61.
  p->REMOVE(3);
  p->COLOR1 = 1;
  p->COLOR2 = 2;
  p->COLOR1INDEX = 3;
  p->COLOR2INDEX = 4;
  std::string package = p->DATA()->PACKAGE();
  auto back = make<cls_GraphicsPalette>();
  back->CLEAR();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->NAME, "P");
  EXPECT_EQ(colorsOf(*back), colorsOf(*p));
  // Each field fills its own decimal digit, so 1, 2, 3 and 4 give 1234 and two swapped fields
  // would change the sum.
  EXPECT_EQ(back->COLOR1 * 1000 + back->COLOR2 * 100 + back->COLOR1INDEX * 10 + back->COLOR2INDEX, 1234);

  auto copy = make<cls_GraphicsPalette>();
  copy->CLEAR();
  copy->DATA()->COPY(p);
  EXPECT_EQ(colorsOf(*copy), colorsOf(*p));
  EXPECT_EQ(copy->COLOR1 * 1000 + copy->COLOR2 * 100 + copy->COLOR1INDEX * 10 + copy->COLOR2INDEX, 1234);

  // The class name travels with the package, so a palette inside another object comes back.
  EXPECT_EQ(p->DATA()->ACTIVEX(), "ZRV_Stavik.cls_GraphicsPalette");
  // SPAWN yields a new palette in its starting state: it has 61 colours although p holds 60.
  auto spawned = std::dynamic_pointer_cast<cls_GraphicsPalette>(objectOf(p->DATA()->SPAWN()));
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->count(), 61);
  ObjectRef created = ClassRegistry::instance().create("ZRV_Stavik.cls_GraphicsPalette");
  EXPECT_NE(std::dynamic_pointer_cast<cls_GraphicsPalette>(created), nullptr);
}

}  // namespace
}  // namespace zrv::stavik
