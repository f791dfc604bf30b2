/*
 * RESOURCE nodes are exercised in memory: construction by type, text and number views, GDI-backed
 * images, child lookup, copying and replacement. Two rules run through the checks. A child lookup
 * that finds nothing answers the node it was asked on, so callers get a valid reference instead of
 * null, and adding or copying a node duplicates its block and children. Assignment and CREATE drop
 * the earlier content, and they have to work even when the source lies inside the node being
 * replaced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/data/Resource.h"
#include "platform/draw/Gdi.h"

using namespace zrv::nerrix;

namespace {

// ADD's second argument names the stored copy, so one unnamed temporary per name is enough.
RESOURCE nodeWithChildren(std::initializer_list<const char*> names) {
  RESOURCE root;
  for (const char* n : names) root.ADD(RESOURCE(), n);
  return root;
}

// Ends every name with a comma, so an unnamed child still shows as an empty entry. The buffer of
// an empty name is not touched.
std::string childNames(const RESOURCE& r) {
  std::string s;
  for (int32_t i = 0; i < r.childCount; ++i) s += std::string(r.children[i]->name.EMPTY() ? "" : r.children[i]->name.buffer) + ",";
  return s;
}

}  // namespace

TEST(EngineResource, NewNodesByConstructor) {
  RESOURCE pool;
  EXPECT_EQ(pool.type, ID_ResType_Pool);
  EXPECT_TRUE(pool.name.EMPTY());
  EXPECT_EQ(pool.charData, nullptr);
  EXPECT_EQ(pool.childCount, 0);
  EXPECT_EQ(static_cast<char*>(pool), nullptr);

  RESOURCE text("hello", "t");
  EXPECT_EQ(text.type, ID_ResType_String);
  // Five characters and the closing zero.
  EXPECT_EQ(text.dataSize, 6);
  EXPECT_TRUE(text == "hello");
  EXPECT_TRUE(text != "hell");
  EXPECT_TRUE(text.name == "t");

  RESOURCE number(int32_t{42}, "n");
  EXPECT_EQ(number.type, ID_ResType_Long);
  EXPECT_EQ(number.dataSize, 14);
  EXPECT_TRUE(number == int32_t{42});
  EXPECT_TRUE(number != int32_t{41});
  EXPECT_STREQ(static_cast<char*>(number), "42");

  RESOURCE sound(int32_t{22050}, int32_t{16}, int32_t{100}, "s");
  EXPECT_EQ(sound.type, ID_ResType_Sound);
  EXPECT_EQ(sound.param1, 22050u);
  EXPECT_EQ(sound.param2, 16u);
  EXPECT_EQ(sound.dataSize, 100);
  EXPECT_TRUE(text != int32_t{42});  // not a Long node
}

TEST(EngineResource, LongTextsBeyondNineCharactersStayOutsideTheBlock) {
  // The first two values have nine characters, the others ten and eleven ("-2147483648"). The text
  // must be right on both sides of that border while the block stays at 14 bytes.
  for (int32_t v : {999999999, -99999999, 1000000000, INT32_MIN}) {
    RESOURCE n(v, "n");
    EXPECT_EQ(std::string(static_cast<char*>(n)), std::to_string(v));
    EXPECT_EQ(n.dataSize, 14);
  }
}

TEST(EngineResource, GdiImagesHaveZeroedPixelsOnADeviceContext) {
  RESOURCE img(int32_t{3}, int32_t{2}, "img");
  EXPECT_EQ(img.type, ID_ResType_Bitmap);
  EXPECT_EQ(img.pixelCount, 6);
  EXPECT_EQ(img.dataSize, 24);
  EXPECT_NE(img.screenDC, 0);
  EXPECT_NE(img.memoryDC, 0);
  EXPECT_NE(img.dibSection, 0);
  // A negative height makes the bitmap top-down: row 0 comes first in memory, so pixel (x, y) is
  // word y * width + x, as the SetPixel check below relies on.
  EXPECT_EQ(img.bitmapInfo.bmiHeader.biHeight, -2);
  EXPECT_EQ(img.bitmapInfo.bmiHeader.biBitCount, 32);
  EXPECT_EQ(img.bitmapRecord.bmWidth, 3);
  EXPECT_EQ(zrv::gdi::GetBkMode(img.memoryDC), zrv::gdi::TRANSPARENT);
  for (int32_t i = 0; i < img.pixelCount; ++i) EXPECT_EQ(img.longData[i], 0u);
  // What the platform draws into the DC lands in the node's block.
  EXPECT_NE(zrv::gdi::SetPixel(img.memoryDC, 1, 1, 0x000000FF), zrv::gdi::CLR_INVALID);
  // GDI's colour 0x000000FF is red in its low byte, while a pixel word keeps red in bits 16 to 23,
  // hence 0xFF0000. The mask leaves alpha out of the comparison.
  EXPECT_EQ(img.longData[1 * 3 + 1] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(static_cast<char*>(img), img.charData);

  img.RESIZE(4);  // a GDI image keeps its block
  EXPECT_EQ(img.dataSize, 24);

  // The copy takes pixels and name but no device context, so it is plain memory independent of the
  // GDI objects.
  RESOURCE copy(img);
  EXPECT_EQ(copy.screenDC, 0);
  EXPECT_EQ(copy.pixelCount, 6);
  EXPECT_EQ(std::memcmp(copy.charData, img.charData, 24), 0);
  EXPECT_TRUE(copy.name == "img");
}

TEST(EngineResource, ImageSizesWithoutPixels) {
  struct Case {
    int32_t w, h;
  } cases[] = {{0, 5}, {5, 0}, {-1, 3}, {50000, 50000}};
  // 50000 x 50000 is 2.5 billion pixels, more than an int32_t holds. A refused size also resets
  // width to 0, so the fields don't describe pixels that are absent.
  for (auto c : cases) {
    RESOURCE img(c.w, c.h, "x");
    EXPECT_EQ(img.type, ID_ResType_Bitmap);
    EXPECT_EQ(img.pixelCount, 0) << c.w << "x" << c.h;
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.charData, nullptr);
  }
  // Past the raster layer's side limit the image is plain memory.
  RESOURCE wide(int32_t{40000}, int32_t{1}, "wide");
  EXPECT_EQ(wide.pixelCount, 40000);
  EXPECT_EQ(wide.screenDC, 0);
  ASSERT_NE(wide.longData, nullptr);
  EXPECT_EQ(wide.longData[39999], 0u);
}

TEST(EngineResource, AssignmentReplacesTypeAndName) {
  RESOURCE r("x", "named");
  r.ADD(RESOURCE(), "child");
  r = "text";
  EXPECT_EQ(r.type, ID_ResType_String);
  EXPECT_TRUE(r.name.EMPTY());
  EXPECT_EQ(r.childCount, 0);
  r.RENAME("again");
  r = int32_t{42};
  EXPECT_EQ(r.type, ID_ResType_Long);
  EXPECT_TRUE(r.name.EMPTY());
  EXPECT_EQ(r.dataSize, 14);
  EXPECT_STREQ(static_cast<char*>(r), "42");
  // A node's own text assigned to it.
  RESOURCE s("self", "s");
  s = s.charData;
  EXPECT_TRUE(s == "self");
}

TEST(EngineResource, ChildLookupsAnswerTheNodeItselfWhenNothingIsFound) {
  RESOURCE root = nodeWithChildren({"a", "b", "a"});
  EXPECT_EQ(root.FIND("a"), 0);
  EXPECT_EQ(root.FIND("z"), -1);
  EXPECT_TRUE(root.EXISTS("b"));
  EXPECT_FALSE(root.EXISTS("B"));
  EXPECT_EQ(&root.GET("z"), &root);
  EXPECT_EQ(&root.GET(-1), &root);
  EXPECT_EQ(&root.GET(root.childCount), &root);
  // The second argument is an offset from the first match, not the number of the match: "a" is
  // found at 0, plus 1 gives the node "b". With "b" at 1, -1 leads to index 0, and 5 leads to 6,
  // past the end, which answers the root.
  EXPECT_EQ(&root.GET("a", 1), root.children[1]);
  EXPECT_EQ(&root.GET("b", -1), root.children[0]);
  EXPECT_EQ(&root.GET("b", 5), &root);
  EXPECT_EQ(&root("b"), root.children[1]);
  EXPECT_EQ(&root(2), root.children[2]);
  EXPECT_EQ(root.REMOVE(-1), ID_Return_NotDone);
  EXPECT_EQ(root.REMOVE("z"), ID_Return_NotDone);
  EXPECT_EQ(childNames(root), "a,b,a,");

  // Removing by name takes the first match only; the second "a" stays and moves down to index 1.
  EXPECT_EQ(root.REMOVE("a"), ID_Return_Done);
  EXPECT_EQ(childNames(root), "b,a,");
  EXPECT_EQ(root.FIND("a"), 1);
  root >> int32_t{0};
  EXPECT_EQ(childNames(root), "a,");
  // A null name removes the whole child list. It reports success on an empty list too, unlike an
  // unknown name or a bad index.
  EXPECT_EQ(root.REMOVE(nullptr), ID_Return_Done);
  EXPECT_EQ(root.childCount, 0);
  EXPECT_EQ(root.children, nullptr);
  EXPECT_EQ(root.REMOVE(nullptr), ID_Return_Done);
}

TEST(EngineResource, AddCopiesDeeply) {
  RESOURCE leaf("leaf text", "leaf");
  RESOURCE folder;
  folder.ADD(leaf);
  // ADD returns the stored copy, not its argument, so the reference shows the new name while leaf
  // keeps its own.
  RESOURCE& added = folder.ADD(leaf, "renamed");
  EXPECT_TRUE(added.name == "renamed");
  EXPECT_NE(added.charData, leaf.charData);
  RESOURCE root;
  root << folder << folder;
  EXPECT_EQ(root.childCount, 2);
  EXPECT_TRUE(root(1)(1) == "leaf text");
  // A node may add itself: the copy is taken before the child list grows.
  root.ADD(root, "self");
  EXPECT_EQ(root.childCount, 3);
  // The copy was taken while root had two children, so "self" holds two, not three.
  EXPECT_EQ(root(2).childCount, 2);
  // A node assigned one of its own descendants.
  root = root(0);
  // root now has the contents of the folder that was its first child, "leaf" and "renamed". That
  // source belonged to the tree being replaced, so its data must outlive the clearing.
  EXPECT_EQ(root.childCount, 2);
  EXPECT_TRUE(root(0).name == "leaf");
  root >> "leaf";
  EXPECT_TRUE(root(0).name == "renamed");
}

TEST(EngineResource, CreateReplacesEverything) {
  RESOURCE r = nodeWithChildren({"a", "b"});
  r.CREATE(ID_ResType_Bitmap, "pic", 2, 2);
  EXPECT_EQ(r.childCount, 0);
  EXPECT_TRUE(r.name == "pic");
  EXPECT_EQ(r.pixelCount, 4);
  // The node was a GDI image a moment ago, so the change of type must also drop its device
  // context. For this type the first number is a size in bytes.
  r.CREATE(ID_ResType_Binary, nullptr, 5);
  EXPECT_EQ(r.screenDC, 0);
  EXPECT_EQ(r.dataSize, 5);
  EXPECT_TRUE(r.name.EMPTY());
  r.CREATE(ID_ResType_Empty, "e");
  EXPECT_EQ(r.charData, nullptr);
  // A type number without a constructor of its own is kept as given and gets no block; RESIZE can
  // still add one, which it refuses to do for a GDI image.
  r.CREATE(77, "other");
  EXPECT_EQ(r.type, 77);
  EXPECT_EQ(r.dataSize, 0);
  EXPECT_EQ(static_cast<char*>(r), nullptr);
  r.RESIZE(8);
  EXPECT_EQ(r.dataSize, 8);
  EXPECT_EQ(r.type, 77);
  r.CLEAR();
  EXPECT_EQ(r.type, 77);
  EXPECT_EQ(r.dataSize, 0);
}
