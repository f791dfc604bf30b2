/*
 * Record streams are assembled by hand with record() and set against what RESOURCE's SAVE writes
 * and LOAD reads. The same bytes travel both ways: a tree saved into a QZPACKAGE is reopened with
 * OPEN and loaded into a fresh node, and the file form has to hold the identical bytes. Malformed
 * records go through LOAD on nodes that already have content, because a refusal must empty the
 * node as well as report ID_Return_NotDone. The offsets in the checks come from a fixed part of 51
 * bytes per record plus the length of the name.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/Resource.h"
#include "platform/PathMap.h"
#include "tests/engine/EngineFiles.h"
#include "tests/support/TempFolder.h"

using namespace zrv::nerrix;
using namespace zrv::enginetest;

namespace {

// Copies by length, not up to a zero byte, since records are full of zeros.
std::string packageBytes(const QZPACKAGE& p) { return std::string(p.data, static_cast<size_t>(p.length)); }

// Copies the integer in the machine's own byte order; the literals further down, such as 01 00 00
// 00 for 1, expect the low byte first.
std::string recordLong(int32_t v) {
  std::string s(4, 0);
  std::memcpy(s.data(), &v, 4);
  return s;
}

// One record by hand: magic, version, name, the eight fields, the block.
std::string record(const std::string& nodeName, int32_t type, const std::string& block, int32_t w = 0, int32_t h = 0,
                   int32_t pixels = 0, int32_t children = 0, int32_t version = 1, const std::string& magic = "QZ5/RES",
                   int32_t declaredSize = INT32_MIN) {
  // INT32_MIN as declaredSize means "the real size of the block"; another value goes into the
  // header unchanged, so a test can declare 100 bytes and supply three.
  std::string r = recordLong(static_cast<int32_t>(magic.size())) + magic + recordLong(version);
  r += recordLong(static_cast<int32_t>(nodeName.size())) + nodeName;
  r += recordLong(type) + recordLong(declaredSize == INT32_MIN ? static_cast<int32_t>(block.size()) : declaredSize);
  r += recordLong(w) + recordLong(h) + recordLong(pixels) + recordLong(0) + recordLong(0) + recordLong(children);
  return r + block;
}

// One tree with a nested child and nodes of the pool, text, long, image and sound types, so a
// single round trip covers their blocks and the order of children.
RESOURCE sampleTree() {
  RESOURCE root;
  root.RENAME("root");
  RESOURCE a;
  a.RENAME("a");
  a.ADD(RESOURCE("text", "x"));
  root.ADD(a);
  root.ADD(RESOURCE(int32_t{-5}, "b"));
  RESOURCE img(int32_t{2}, int32_t{1}, "img");
  img.longData[0] = 0xFF102030u;
  img.longData[1] = 0x00ABCDEFu;
  root.ADD(img);
  root.ADD(RESOURCE(int32_t{1}, int32_t{2}, int32_t{3}, "snd"));
  // A block larger than the reader's buffer, between small records.
  RESOURCE big(int32_t{200}, int32_t{100}, "big");
  // Multiplying by an odd number modulo 2^32 gives every index a different word, so a piece of the
  // block that is lost, repeated or shifted between reads shows up in the comparison.
  for (int32_t i = 0; i < big.pixelCount; ++i) big.longData[i] = static_cast<uint32_t>(i) * 2654435761u;
  root.ADD(big);
  root.ADD(RESOURCE("after", "after"));
  return root;
}

// Walks both trees in step. The device context is left out on purpose, because a loaded image is
// plain memory. Blocks are compared only when their sizes agree and are above zero, which keeps
// memcmp inside both and away from null pointers. The child count uses ASSERT because the loop
// indexes both child arrays with a's count.
void expectSameTree(const RESOURCE& a, const RESOURCE& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_TRUE(a.name == b.name);
  EXPECT_EQ(a.dataSize, b.dataSize);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.pixelCount, b.pixelCount);
  EXPECT_EQ(a.param1, b.param1);
  EXPECT_EQ(a.param2, b.param2);
  if (a.dataSize == b.dataSize && a.dataSize > 0) EXPECT_EQ(std::memcmp(a.charData, b.charData, static_cast<size_t>(a.dataSize)), 0);
  ASSERT_EQ(a.childCount, b.childCount);
  for (int32_t i = 0; i < a.childCount; ++i) expectSameTree(*a.children[i], *b.children[i]);
}

}  // namespace

TEST(EngineResourceFile, APoolNodeIsFiftyFourBytes) {
  RESOURCE r;
  r.RENAME("abc");
  QZPACKAGE p;
  EXPECT_EQ(r.SAVE(p), ID_Return_Done);
  // Magic length and magic take 4 + 7 bytes, the version 4, the name length 4 and the eight fields
  // 32, which makes 51; the name "abc" adds 3.
  EXPECT_EQ(p.length, 54);
  EXPECT_EQ(packageBytes(p), record("abc", 2, ""));
}

TEST(EngineResourceFile, PixelsAreStoredBlueGreenRedAlpha) {
  RESOURCE img(int32_t{2}, int32_t{1}, nullptr);
  img.longData[0] = 0xFF102030u;
  QZPACKAGE p;
  img.SAVE(p);
  EXPECT_EQ(p.length, 51 + 8);
  // The null name adds no bytes, so the block begins at 51. The word 0xFF102030 has its low byte
  // first: 30, 20, 10, FF.
  EXPECT_EQ(packageBytes(p).substr(51, 4), std::string("\x30\x20\x10\xFF", 4));
  // Saved from a GDI image, loaded as plain memory with the same pixels.
  ASSERT_NE(img.screenDC, 0);
  // The package has just been written; OPEN comes before LOAD so that the same bytes are read from
  // their start.
  p.OPEN();
  RESOURCE back;
  ASSERT_EQ(back.LOAD(p), ID_Return_Done);
  EXPECT_EQ(back.screenDC, 0);
  EXPECT_EQ(back.longData[0], 0xFF102030u);
  EXPECT_EQ(back.longData[1], 0u);
}

TEST(EngineResourceFile, ChildrenAreWrittenInPreOrder) {
  RESOURCE root, a, x, b;
  root.RENAME("root");
  a.RENAME("a");
  x.RENAME("x");
  b.RENAME("b");
  a.ADD(x);
  root.ADD(a);
  root.ADD(b);
  QZPACKAGE p;
  root.SAVE(p);
  std::string bytes = packageBytes(p);
  // Finds a one-letter name between its length (1) and the type that follows it (2, a pool), so a
  // stray letter elsewhere in the stream does not match.
  auto at = [&](const char* n) { return bytes.find(std::string("\x01\x00\x00\x00", 4) + n + std::string("\x02\x00\x00\x00", 4)); };
  EXPECT_EQ(bytes.find(std::string("\x04\x00\x00\x00root", 8)), 15u);
  // find answers npos, the largest size_t, for a missing name. Without this check a lost "b" would
  // still satisfy the comparison of "x" with "b" below.
  ASSERT_NE(at("b"), std::string::npos);
  EXPECT_LT(at("a"), at("x"));
  EXPECT_LT(at("x"), at("b"));
  // The root takes 51 + 4 = 55 bytes and each one-letter child 52, 211 in total.
  EXPECT_EQ(p.length, 55 + 3 * 52);
}

TEST(EngineResourceFile, RoundTripsThroughAPackageAndAFile) {
  RESOURCE tree = sampleTree();
  (void)static_cast<char*>(tree(1));  // the Long node's text area is part of its block
  QZPACKAGE p;
  tree.SAVE(p);
  p.OPEN();
  RESOURCE back;
  EXPECT_EQ(back.LOAD(p), ID_Return_Done);
  expectSameTree(tree, back);
  EXPECT_EQ(back(2).screenDC, 0);  // a loaded image is plain memory
  // LOAD must consume the package exactly; bytes left over would mean that a size or child count
  // was misread.
  EXPECT_TRUE(p.END());

  zrv::test::TempFolder tmp;
  std::string host = tmp.file("tree.res");
  EXPECT_EQ(tree.SAVE(win(host).c_str()), ID_Return_Done);
  EXPECT_EQ(readHost(host), packageBytes(p));
  RESOURCE fromFile;
  EXPECT_EQ(fromFile.LOAD(win(host).c_str()), ID_Return_Done);
  expectSameTree(tree, fromFile);

  // A file cut short anywhere is refused and leaves the node cleared.
  std::string whole = readHost(host);
  // The cuts fall in different places: 40 lies inside the root's 55-byte record, the middle lies
  // in the 80000-byte block of "big", and the last one removes just the final byte of the last
  // text.
  for (size_t cut : {size_t{40}, whole.size() / 2, whole.size() - 1}) {
    writeHost(host, whole.substr(0, cut));
    // The node starts with text and a name, so an empty result shows that LOAD cleared it and not
    // that it was empty before.
    RESOURCE r("old", "old");
    EXPECT_EQ(r.LOAD(win(host).c_str()), ID_Return_NotDone) << cut;
    EXPECT_EQ(r.childCount, 0) << cut;
    EXPECT_EQ(r.charData, nullptr) << cut;
  }

  // Unwritable and missing files give 0.
  EXPECT_EQ(tree.SAVE(win(tmp.file("no/folder/t.res")).c_str()), ID_Return_NotDone);
  // SAVE must not create the folders of a path it can't write to.
  EXPECT_FALSE(std::filesystem::exists(tmp.file("no")));
  EXPECT_EQ(fromFile.LOAD(win(tmp.file("missing.res")).c_str()), ID_Return_NotDone);
  EXPECT_EQ(fromFile.childCount, 0);
}

TEST(EngineResourceFile, VersionIsCheckedAndMagicIsNot) {
  {
    std::string bytes = record("n", 5, std::string("hi\0", 3), 0, 0, 0, 0, 2);
    // The length is passed along because the record contains zero bytes.
    QZPACKAGE q(STRING(bytes.data(), static_cast<int32_t>(bytes.size())));
    RESOURCE r("old", "name");
    r.ADD(RESOURCE());
    EXPECT_EQ(r.LOAD(q), ID_Return_NotDone);
    EXPECT_EQ(r.type, ID_ResType_String);  // type kept, the rest gone
    EXPECT_TRUE(r.name.EMPTY());
    EXPECT_EQ(r.childCount, 0);
    EXPECT_EQ(r.charData, nullptr);
    EXPECT_EQ(q.position, 15);  // just behind the version
  }
  // This magic has eight characters instead of seven, so the reader has to go by the stored length
  // to find the version behind it.
  std::string foreign = record("n", 5, std::string("hi\0", 3), 0, 0, 0, 0, 1, "OTHER!!!");
  QZPACKAGE p(STRING(foreign.data(), static_cast<int32_t>(foreign.size())));
  RESOURCE r;
  EXPECT_EQ(r.LOAD(p), ID_Return_Done);
  EXPECT_TRUE(r == "hi");
  EXPECT_TRUE(r.name == "n");
}

TEST(EngineResourceFile, RefusedRecordsLeaveTheNodeCleared) {
  const std::string img4 = std::string(16, 'p');
  // Each case breaks one rule. Some pass a simpler check: sides of -2 and -3 still multiply to the
  // declared 6 pixels, so the sign needs its own test. The cut at 30 lies inside the eight fields,
  // which start at byte 20 for a one-letter name.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"block beyond the data", record("n", 1, "abc", 0, 0, 0, 0, 1, "QZ5/RES", 100)},
      {"negative block", record("n", 1, "", 0, 0, 0, 0, 1, "QZ5/RES", -5)},
      {"image count not width x height", record("n", 3, img4, 2, 2, 3)},
      {"image block short of its pixels", record("n", 3, img4, 3, 2, 6)},
      {"negative image side", record("n", 3, "", -2, -3, 6)},
      {"text without its zero", record("n", 5, "abc")},
      {"empty text block", record("n", 5, "")},
      {"long block not 14 bytes", record("n", 6, "abcd")},
      {"more children than bytes", record("n", 2, "", 0, 0, 0, 1000)},
      {"negative children", record("n", 2, "", 0, 0, 0, -1)},
      {"child missing", record("n", 2, "", 0, 0, 0, 1)},
      {"child of a wrong version", record("n", 2, "", 0, 0, 0, 1) + record("c", 2, "", 0, 0, 0, 0, 3)},
      {"grandchild refused", record("n", 2, "", 0, 0, 0, 1) + record("c", 2, "", 0, 0, 0, 1) + record("g", 6, "x")},
      {"cut inside the fields", record("n", 2, "").substr(0, 30)},
      {"negative magic length", recordLong(-1) + record("n", 2, "").substr(4)},
      {"name beyond the data", recordLong(7) + "QZ5/RES" + recordLong(1) + recordLong(1000) + "abc"},
  };
  for (auto& c : cases) {
    QZPACKAGE p(STRING(c.bytes.data(), static_cast<int32_t>(c.bytes.size())));
    RESOURCE r("old", "old");
    r.ADD(RESOURCE());
    EXPECT_EQ(r.LOAD(p), ID_Return_NotDone) << c.what;
    EXPECT_EQ(r.childCount, 0) << c.what;
    EXPECT_EQ(r.charData, nullptr) << c.what;
    EXPECT_TRUE(r.name.EMPTY()) << c.what;
  }
  // An image block may be longer than its pixels (an imported picture keeps its palette).
  std::string longer = record("n", 3, std::string(16 + 1024, 'q'), 2, 2, 4);
  QZPACKAGE p(STRING(longer.data(), static_cast<int32_t>(longer.size())));
  RESOURCE r;
  EXPECT_EQ(r.LOAD(p), ID_Return_Done);
  EXPECT_EQ(r.dataSize, 16 + 1024);
}

TEST(EngineResourceFile, NestingStopsAtAHundredLevels) {
  // Each record but the last declares one child, and as children follow their parent directly,
  // joining the records gives a chain.
  auto chain = [](int levels) {
    std::string bytes;
    for (int i = 0; i < levels; ++i) bytes += record("l", 2, "", 0, 0, 0, i + 1 < levels ? 1 : 0);
    return bytes;
  };
  std::string ok = chain(101);  // root and 100 levels below it
  QZPACKAGE p(STRING(ok.data(), static_cast<int32_t>(ok.size())));
  RESOURCE r;
  EXPECT_EQ(r.LOAD(p), ID_Return_Done);
  std::string deep = chain(102);
  QZPACKAGE q(STRING(deep.data(), static_cast<int32_t>(deep.size())));
  // r still holds the chain loaded before, so the refusal has to remove a full tree.
  EXPECT_EQ(r.LOAD(q), ID_Return_NotDone);
  EXPECT_EQ(r.childCount, 0);
}
