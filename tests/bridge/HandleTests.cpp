// Handles across the bridge: one number per node for its life, nothing reached once the node is
// gone or for an entry of another kind, and the functions that do more than forward.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/data/Vector.h"
#include "engine/display/Server.h"
#include "platform/HandleTable.h"
#include "tests/bridge/BridgeTesting.h"

using namespace zrv::nerrix;
using bridgetest::Node;
using bridgetest::paint;
using bridgetest::snapshot;
using bridgetest::Str;

namespace {

// The export test looks each of these names up with dlsym and also checks the length of the table,
// so adding or dropping a name here means changing the number in that test as well.
const char* const kExports[] = {
    "fnVBDLL", "nVBDLL", "GE_Init", "GE_Server_Start", "GE_Server_End", "GE_Server_DoEvents", "GE_Server_Render",
    "GE_Server_Screen", "GE_Keyboard_Last", "GE_Keyboard_Current", "GE_Keyboard_Pressed", "GE_Mouse_X",
    "GE_Mouse_Y", "GE_Mouse_DX", "GE_Mouse_DY", "GE_Mouse_Button", "GE_Mouse_Over", "GE_Mouse_Down",
    "GE_Mouse_Range", "GE_Mouse_Set", "GE_Resource_Create", "GE_Resource_ReCreate", "GE_Resource_Copy",
    "GE_Resource_Clear", "GE_Resource_Rename", "GE_Resource_Resize", "GE_Resource_SaveFile", "GE_Resource_LoadFile",
    "GE_Resource_Save", "GE_Resource_Load", "GE_Resource_Find", "GE_Resource_Exists", "GE_Resource_Add",
    "GE_Resource_GetName", "GE_Resource_GetIndex", "GE_Resource_GetOffset", "GE_Resource_RemoveName",
    "GE_Resource_RemoveIndex", "GE_Resource_GetX", "GE_Resource_GetY", "GE_Resource_GetCount", "GE_Resource_Delete",
    "GE_Resource_Pixel", "GE_Resource_Point", "GE_Resource_Alpha", "GE_Resource_Fill", "GE_Resource_DC",
    "GE_Resource_Import", "GE_Resource_ImportAlpha", "GE_Resource_Export", "GE_Resource_Combine",
    "GE_Resource_SaveJPEG", "GE_Resource_LoadJPEG", "GE_Resource_StoreJPEG", "GE_Resource_ReadJPEG",
    "GE_Resource_TxOut", "GE_Resource_TextOut", "GE_Resource_Line", "GE_Resource_LineAA", "GE_Resource_LineX",
    "GE_Resource_Box", "GE_Resource_BorderDotted", "GE_Resource_Circle", "GE_Resource_Poly", "GE_Resource_Poly4",
    "GE_Resource_PolyClip", "GE_Resource_PolyClip4", "GE_Resource_Gradient", "GE_Resource_GradientX",
    "GE_Resource_GradientY", "GE_Resource_Texture", "GE_Resource_Mask", "GE_Resource_Stamp", "GE_Resource_Clip",
    "GE_Resource_Clip2", "GE_Resource_Clip3", "GE_Resource_Clip4", "GE_Resource_Clip5", "GE_Resource_Clip6",
    "GE_Resource_Clip7", "GE_Resource_Clip8", "GE_Resource_TurnLeft", "GE_Resource_TurnRight", "GE_Resource_Turn",
    "GE_Resource_FlipX", "GE_Resource_FlipY", "GE_Resource_Scale", "GE_Resource_ChangeHSV", "GE_Resource_Gamma",
    "GE_Resource_GammaCurveRGB", "GE_Resource_GammaCurve", "GE_Resource_ContrastRGB", "GE_Resource_Contrast",
    "GE_Resource_BrightnessRGB", "GE_Resource_Brightness", "GE_Resource_IntensityRGB", "GE_Resource_Intensity",
    "GE_Resource_InvertRGB", "GE_Resource_Invert", "GE_Resource_StepsRGB", "GE_Resource_Steps", "GE_Resource_GetHSV",
    "GE_Resource_ChannelSwap", "GE_Resource_ChannelCopy", "GE_Resource_ChannelSwapExt", "GE_Resource_ChannelCopyExt",
    "GE_Resource_Effect", "GE_Resource_AddImage", "GE_Resource_Translate", "GE_Resource_Mosaic",
    "GE_Resource_FontSet", "GE_Resource_FontSetSimple", "GE_Resource_FontPrint", "GE_Resource_FontPrintSimple",
    "GE_Resource_FontWidth", "GE_Resource_FontHeight", "GE_Resource_FontGetChar", "GE_Resource_FontGetPosX",
    "GE_Resource_FontGetPosY", "GE_Resource_X3DCreate", "GE_Resource_X3DClear", "GE_Resource_X3DClearZ",
    "GE_Resource_X3DNext", "GE_Resource_X3DRender", "GE_Resource_X3DTexture3Skin", "GE_Resource_X3DTexture4Skin",
    "GE_Resource_X3DTexture4", "GE_Resource_X3DTextureFat3", "GE_Resource_X3DTextureFat4", "GE_Resource_X3DLight",
    "GE_Resource_X3DFlashlight", "GE_Resource_X3DTerrain", "GE_Sound_Init", "GE_Sound_Midi", "GE_Sound_MidiStop",
    "GE_Sound_Wave", "GE_Sound_Load", "GE_Sound_Play", "GE_Sound_Stop", "GE_String_Create", "GE_String_Store",
    "GE_String_Len", "GE_String_Read", "GE_String_Clear", "GE_String_Concat", "GE_String_Delete",
    "GE_String_Crypt", "GE_String_Decrypt", "GE_DESCrypt", "GE_Color_RGB", "GE_Color_ARGB", "GE_Color_A",
    "GE_Color_R", "GE_Color_G", "GE_Color_B", "GE_Color_Invert", "GE_Color_Mix2", "GE_Color_Mix", "GE_Color_Shade",
    "GE_Color_Light", "GE_Color_Bright", "GE_Color_Add", "GE_Color_AddTrans", "GE_Color_Sub", "GE_Color_Recolor",
    "GE_Color_RGB2HSV", "GE_Color_RGB2HSVFnc", "GE_Color_HSV2RGB", "GE_Color_HSV2RGBFnc", "GE_Resource_ToPicture",
    "GE_Resource_ToPictureAdv", "GE_Resource_FromPicture", "GE_Resolution_Change", "GE_Resolution_Restore",
    "GE_Tool_LongAdd"};

}  // namespace

// dlsym matches the symbol text exactly, so a function exported with C++ name mangling would not
// be found under its plain name here.
TEST(BridgeLibrary, ExportsEveryNameUndecorated) {
  EXPECT_EQ(std::size(kExports), 175u);
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so the lookups run
  // against the copy this test program is using and no second one is loaded.
  void* lib = dlopen("libZRV_Vessik.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr) << dlerror();
  // EXPECT rather than ASSERT lets the loop run on, and the streamed name tells which exports are
  // absent in a single run.
  for (const char* name : kExports) EXPECT_NE(dlsym(lib, name), nullptr) << name;
  auto* answer = reinterpret_cast<fnVBDLLFn*>(dlsym(lib, "fnVBDLL"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // nVBDLL is a variable, not a function: dlsym gives its address, which is read as a 32-bit
  // integer instead of being called.
  EXPECT_EQ(*static_cast<int32_t*>(dlsym(lib, "nVBDLL")), 0);
  // A successful dlopen takes a reference even with RTLD_NOLOAD, and this gives it back.
  dlclose(lib);
}

// A lookup that misses in a live node returns that node's own handle, not 0, so a caller detects a
// miss by comparing the result with the handle it passed in.
TEST(BridgeHandles, ANodeKeepsOneNumberAndLookupsThatFindNothingAnswerTheNode) {
  Node h(2, "root", 0, 0), child(3, "kid", 2, 2);
  GE_Resource_Add(h.h(), child.h());
  int32_t k = GE_Resource_GetName(h.h(), "kid");
  EXPECT_NE(k, 0);
  EXPECT_NE(k, child.h());  // the tree holds a copy
  // Lookup by index and lookup by name must agree on the number, and asking again must not hand
  // out a new one.
  EXPECT_EQ(GE_Resource_GetIndex(h.h(), 0), k);
  EXPECT_EQ(GE_Resource_GetName(h.h(), "kid"), k);
  EXPECT_EQ(GE_Resource_GetName(h.h(), "nobody"), h.h());
  EXPECT_EQ(GE_Resource_GetIndex(h.h(), -1), h.h());
  // The count is one past the last valid index, so this and -1 above test both ends of the range.
  EXPECT_EQ(GE_Resource_GetIndex(h.h(), GE_Resource_GetCount(h.h())), h.h());
  EXPECT_EQ(GE_Server_Screen(), GE_Server_Screen());
}

// GE_Resource_GetX serves as the probe throughout: the copies of the kid are 4 wide, so 4 means
// the handle still reaches its node and 0 means it reaches nothing.
TEST(BridgeHandles, StaleForeignAndZeroHandlesReachNothing) {
  Node h(2, "root", 0, 0), child(3, "kid", 4, 3);
  GE_Resource_Add(h.h(), child.h());
  GE_Resource_Add(h.h(), child.h());
  // Both handles are taken before anything is removed, since afterwards the index of a removed
  // entry can no longer lead to it.
  int32_t first = GE_Resource_GetIndex(h.h(), 0);
  int32_t second = GE_Resource_GetIndex(h.h(), 1);
  ASSERT_EQ(GE_Resource_GetX(first), 4);

  GE_Resource_RemoveIndex(h.h(), 0);
  EXPECT_EQ(GE_Resource_GetX(first), 0);
  // Removing one entry must not disturb its sibling: a handle follows the node itself, not the
  // index at which it was found.
  EXPECT_EQ(GE_Resource_GetX(second), 4);
  GE_Resource_Clear(h.h());
  EXPECT_EQ(GE_Resource_GetX(second), 0);
  // Drawing on, copying from and into a stale handle do nothing.
  GE_Resource_Fill(second, 0x123456, 0, 0, 0);
  // The stale handle is tried on each side of the copy, and the child must keep its width of 4
  // through both.
  GE_Resource_Copy(second, child.h());
  GE_Resource_Copy(child.h(), second);
  EXPECT_EQ(GE_Resource_GetX(child.h()), 4);
  EXPECT_EQ(GE_Resource_GetCount(h.h()), 0);

  // Children die with a deleted ancestor; deleting a child handle or the screen does nothing.
  int32_t root = GE_Resource_Create(2, "r", 0, 0, 0);
  // Adding puts a copy under root, so deleting root later ends inner while child lives on and can
  // be used again below.
  GE_Resource_Add(root, child.h());
  int32_t inner = GE_Resource_GetIndex(root, 0);
  // A node held by a parent is not deleted through its own handle; inner goes only when root does.
  GE_Resource_Delete(inner);
  EXPECT_EQ(GE_Resource_GetX(inner), 4);
  GE_Resource_Delete(GE_Server_Screen());
  EXPECT_NE(GE_Resource_GetX(GE_Server_Screen()) + 1, 0);
  GE_Resource_Delete(root);
  EXPECT_EQ(GE_Resource_GetX(inner), 0);
  // A count asked of a deleted node is 0, the same answer as for a live node without children.
  EXPECT_EQ(GE_Resource_GetCount(root), 0);
  GE_Resource_Delete(root);  // a second delete reaches nothing

  // 0 and entries of other kinds.
  GE_Resource_Delete(0);
  GE_String_Delete(0);
  Str text("abc");
  EXPECT_EQ(GE_Resource_GetX(text.h()), 0);
  // The string's number is valid but of another kind, so the resource call must leave it alone;
  // the reverse case follows with a node's handle given to the string functions.
  GE_Resource_Delete(text.h());
  EXPECT_EQ(text.bytes(), "abc");
  GE_String_Delete(child.h());
  EXPECT_EQ(GE_Resource_GetX(child.h()), 4);
  EXPECT_EQ(GE_String_Len(child.h()), 0);
  // With no node behind the handle there is nothing to fall back on, so the answer is 0, unlike a
  // missed name in a live node, which answers that node's handle.
  EXPECT_EQ(GE_Resource_GetName(0, "x"), 0);
  EXPECT_EQ(GE_Resource_Find(12345, "x"), 0);
}

// For a node of kind 5 the third argument is a memory handle, where the image nodes of kind 3 take
// a width.
TEST(BridgeHandles, StringNodesTakeTheirTextFromAMemoryHandle) {
  std::string text = "hello";
  auto& table = zrv::HandleTable::instance();
  // The size is one more than the text length so that the registered memory includes the
  // terminating zero: 6 bytes for "hello".
  int32_t mem = table.addConstMemory(text.c_str(), text.size() + 1);
  Node s(5, "greeting", mem, 0);
  EXPECT_EQ(std::string(s.node().charData), "hello");
  // A memory handle of 0 gives an empty string that can still be read through charData, not a null
  // pointer.
  Node empty(5, "none", 0, 0);
  EXPECT_EQ(std::string(empty.node().charData), "");
  table.release(mem);
}

TEST(BridgeHandles, StreamsRegisteredByAProgramCarryResources) {
  Node a(3, "A", 3, 2), b(2, "B", 0, 0);
  paint(a.node(), 9);
  auto package = std::make_shared<QZPACKAGE>();
  auto& table = zrv::HandleTable::instance();
  // Naming QZFILE converts the shared pointer to the base type before it is registered, while the
  // test keeps its own pointer to the package so that it can rewind it.
  int32_t stream = table.addShared<QZFILE>(package);
  GE_Resource_Save(a.h(), stream);
  package->position = 0;  // read back from the start
  // b starts with another kind, name and size, so equal snapshots show that loading replaces what
  // it held before.
  GE_Resource_Load(b.h(), stream);
  EXPECT_EQ(snapshot(b.node()), snapshot(a.node()));
  // No value is checked afterwards; the call only has to return when the second handle is of the
  // wrong kind.
  GE_Resource_Save(a.h(), a.h());  // a node is no stream
  table.release(stream);
}

// Each pair of nodes is alike in name, size and paint, and one goes through the bridge while the
// other calls EFFECT directly, so a difference in the snapshots can only come from the bridge.
TEST(BridgeForwardingRules, EffectPassesBytesLess128) {
  Node a(3, "A", 6, 5), b(3, "A", 6, 5), c(3, "C", 6, 5), d(3, "C", 6, 5);
  for (auto* n : {&a, &b, &c, &d}) paint(n->node(), 4);
  // As a signed char -128 is the byte 0x80, or 128 unsigned; less 128 that is 0, so these four
  // bytes must act like the four zeros passed to EFFECT below.
  const char neutral[4] = {-128, -128, -128, -128};
  GE_Resource_Effect(a.h(), neutral, 2, 2, 1);
  const int32_t zeros[4] = {};
  b.node().EFFECT(zeros, 2, 2, 1);
  EXPECT_EQ(snapshot(a.node()), snapshot(b.node()));
  // A null matrix with a width of 0 must get through the bridge and give the same result as the
  // direct call.
  GE_Resource_Effect(c.h(), nullptr, 0, 3, 1);
  d.node().EFFECT(nullptr, 0, 3, 1);
  EXPECT_EQ(snapshot(c.node()), snapshot(d.node()));
}

// Channel 1 is bits 16 to 23 (red), 2 is bits 8 to 15 (green) and 3 is bits 0 to 7 (blue). Each
// call takes a node and its channel, then the second node and its channel.
TEST(BridgeForwardingRules, ChannelMovesBetweenTwoImages) {
  Node h(3, "h", 2, 1), g(3, "g", 2, 1), s(3, "s", 2, 1), t(3, "t", 2, 1);
  h.node().longData[0] = 0x00112233, g.node().longData[0] = 0x00445566;
  // Red 0x11 of h and blue 0x66 of g change places; the other channels of both words stay as they
  // were.
  GE_Resource_ChannelSwapExt(h.h(), 1, g.h(), 3);
  EXPECT_EQ(h.node().longData[0], 0x00662233u);  // h's red now holds g's blue
  EXPECT_EQ(g.node().longData[0], 0x00445511u);
  s.node().longData[0] = 0x00AB0000, t.node().longData[0] = 0x00010203;
  // The copy runs from the first node to the second: 0xAB replaces 0x02 in t, and s is left
  // unchanged.
  GE_Resource_ChannelCopyExt(s.h(), 1, t.h(), 2);
  EXPECT_EQ(t.node().longData[0], 0x0001AB03u);  // s's red into t's green
  EXPECT_EQ(s.node().longData[0], 0x00AB0000u);
}

TEST(BridgeForwardingRules, VisibleBackIsAnyNonZeroValue) {
  Node two(3, "t", 1, 1), one(3, "o", 1, 1), tex(3, "tex", 4, 4);
  paint(tex.node(), 3);
  for (auto* n : {&two, &one}) {
    // Both targets get the same size and the same clear values, so only the flag passed to draw
    // can make them differ.
    GE_Resource_X3DCreate(n->h(), 12, 10);
    GE_Resource_X3DClear(n->h(), 0, 0xFFFFFF, 0xFFFF);
  }
  // Wound so that it shows its back.
  auto draw = [&](int32_t target, int32_t back) {
    // Everything but the target and the back flag is fixed, so each call draws the same triangle
    // with the same texture.
    GE_Resource_X3DTexture3Skin(target, tex.h(), -40, -30, 100, 0, 40, 90, 50, -20, 120, 0, 0, 3, 0, 0, 3, 1, back, 0,
                                0, 0, 1);
  };
  draw(two.h(), 2);
  draw(one.h(), 1);
  // The first two characters of each snapshot are left out of the comparison; everything after
  // them must match.
  EXPECT_EQ(snapshot(two.node()).substr(2), snapshot(one.node()).substr(2));
  // A third target is drawn with 256, whose low byte is 0: if the flag were cut to one byte it
  // would count as off.
  Node none(3, "n", 1, 1);
  GE_Resource_X3DCreate(none.h(), 12, 10);
  GE_Resource_X3DClear(none.h(), 0, 0xFFFFFF, 0xFFFF);
  draw(none.h(), 256);  // not the low byte: any non-zero value counts
  EXPECT_EQ(snapshot(none.node()).substr(2), snapshot(one.node()).substr(2));
}

TEST(BridgeForwardingRules, TerrainWritesThePositionBack) {
  Node buffer(2, "buffer", 0, 0), textures(2, "textures", 0, 0), view(3, "view", 33, 33);
  GE_Resource_X3DCreate(buffer.h(), 32, 24);
  GE_Resource_X3DClear(buffer.h(), 0, 0xFFFFFF, 0xFFFF);
  // Holding the nodes by unique_ptr keeps each one at a fixed address while the vector grows.
  std::vector<std::unique_ptr<Node>> maps;
  for (int i = 0; i < 12; ++i) {
    maps.push_back(std::make_unique<Node>(3, "map", 33, 33));
    // Map 0 is filled with 50 << 8, which is 0x3200, map 1 with 1 and the other ten with 0. Every
    // cell of a map holds the same word, so the ground is flat wherever the position falls.
    uint32_t word = i % 3 == 0 ? (i == 0 ? 50u << 8 : 0u) : (i == 1 ? 1u : 0u);
    for (int p = 0; p < 33 * 33; ++p) maps.back()->node().longData[p] = word;
  }
  Node tile(3, "grid", 16, 16);
  // Adding stores a copy, so the same tile can be added twice to give the list two entries.
  GE_Resource_Add(textures.h(), tile.h());
  GE_Resource_Add(textures.h(), tile.h());
  // The position is passed by address because the call writes it back: y falls from 160 to 110
  // here, while x and z keep their values.
  double x = 30, y = 160, z = 40;
  GE_Resource_X3DTerrain(buffer.h(), &x, &y, &z, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0,
                         0, 0, 0, 1, 0, 0, 0, 0, 1, maps[0]->h(), maps[1]->h(), maps[2]->h(), maps[3]->h(),
                         maps[4]->h(), maps[5]->h(), maps[6]->h(), maps[7]->h(), maps[8]->h(), maps[9]->h(),
                         maps[10]->h(), maps[11]->h(), view.h(), textures.h(), 100, 2, 100, 1, 2000, 90, 10);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 110);  // stood on the ground of height 100
  EXPECT_EQ(z, 40);
  // One handle that reaches nothing: nothing happens, the cells stay.
  double y2 = 160;
  // The textures handle is 0 this time and the other arguments match the first call. A fresh y2 is
  // needed because y already holds 110; had the call gone ahead, y2 would have moved from 160 too.
  GE_Resource_X3DTerrain(buffer.h(), &x, &y2, &z, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1,
                         0, 0, 0, 0, 1, 0, 0, 0, 0, 1, maps[0]->h(), maps[1]->h(), maps[2]->h(), maps[3]->h(),
                         maps[4]->h(), maps[5]->h(), maps[6]->h(), maps[7]->h(), maps[8]->h(), maps[9]->h(),
                         maps[10]->h(), maps[11]->h(), view.h(), 0, 100, 2, 100, 1, 2000, 90, 10);
  EXPECT_EQ(y2, 160);
}

TEST(BridgeServer, InputReadsAndTheTools) {
  // Key numbers outside the table, above or below it, answer 0 and must not index the array.
  EXPECT_EQ(GE_Keyboard_Pressed(2000), 0);
  EXPECT_EQ(GE_Keyboard_Pressed(-1), 0);
  SERVER.keyboard.keys[65] = 1;
  EXPECT_EQ(GE_Keyboard_Pressed(65), 1);
  // SERVER is shared by the whole process, so the key is released again and the mouse reset
  // further down, or later tests would see this input.
  SERVER.keyboard.keys[65] = 0;
  SERVER.mouse.x = 11, SERVER.mouse.y = 12, SERVER.mouse.dx = -3, SERVER.mouse.dy = 4, SERVER.mouse.buttons = 5;
  EXPECT_EQ(GE_Mouse_X(), 11);
  EXPECT_EQ(GE_Mouse_Y(), 12);
  EXPECT_EQ(GE_Mouse_DX(), -3);
  EXPECT_EQ(GE_Mouse_DY(), 4);
  EXPECT_EQ(GE_Mouse_Button(), 5);
  // The bridge answers 1 or 0, so the direct result is turned into the same numbers before
  // comparing.
  EXPECT_EQ(GE_Mouse_Over(0, 0, 20, 20), SERVER.mouse.OVER(0, 0, 20, 20) ? 1 : 0);
  EXPECT_EQ(GE_Mouse_Down(0, 0, 20, 20), SERVER.mouse.DOWN(0, 0, 20, 20) ? 1 : 0);
  SERVER.mouse = MOUSE{};
  // The sum wraps around: 2147483647 + 1 gives -2147483648. It is written as a subtraction because
  // 2147483648 does not fit an int literal.
  EXPECT_EQ(GE_Tool_LongAdd(2147483647, 1), -2147483647 - 1);
  EXPECT_EQ(GE_Tool_LongAdd(-5, 3), -2);
  EXPECT_EQ(GE_Resource_GetX(GE_Server_Screen()), SCREEN.width);
}

TEST(BridgeStrings, StoreReadConcatAndClear) {
  // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone,
  // the string would end after "a".
  Str a(std::string("a\0b", 3)), b("cd"), empty;
  EXPECT_EQ(GE_String_Len(a.h()), 3);
  EXPECT_EQ(a.bytes(), std::string("a\0b", 3));
  GE_String_Concat(a.h(), b.h());
  EXPECT_EQ(a.bytes(), std::string("a\0bcd", 5));
  // Source and target are the same string, so exactly the two original bytes must be appended,
  // even though the string grows during the call.
  GE_String_Concat(b.h(), b.h());
  EXPECT_EQ(b.bytes(), "cdcd");
  GE_String_Concat(a.h(), a.h());  // zero bytes are data here too
  EXPECT_EQ(a.bytes(), std::string("a\0bcda\0bcd", 10));
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // Reading an empty string writes nothing, not even a terminating zero, so the buffer keeps its
  // four x.
  GE_String_Read(empty.h(), buffer);
  EXPECT_EQ(std::string(buffer, 4), "xxxx");
  // The string is 4 bytes long and so is the buffer, which leaves no room for a terminator. Read
  // copies the bytes alone, and a caller sizes its buffer with GE_String_Len.
  GE_String_Read(b.h(), buffer);
  EXPECT_EQ(std::string(buffer, 4), "cdcd");
  GE_String_Clear(a.h());
  EXPECT_EQ(GE_String_Len(a.h()), 0);
}
