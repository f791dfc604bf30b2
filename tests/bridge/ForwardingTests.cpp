// Each forwarding function against the engine member it stands for: the same call made through
// the bridge on handles and directly on nodes of the same content must leave the same trees.
// Arguments are all different, so a swapped pair or a dropped argument shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/Vector.h"
#include "tests/bridge/BridgeTesting.h"

using namespace zrv::nerrix;
using bridgetest::Node;
using bridgetest::paint;
using bridgetest::snapshot;

namespace {

// Runs a table of paired calls, one on handles and one on engine nodes, and compares what they
// leave as text through snapshot. The first test gives each entry of cases freshly painted inputs,
// so no entry depends on another. The other tests cover what a tree comparison cannot show, such
// as returned values, JPEG bytes in caller buffers and font measurements. The two colours here
// have different top bytes that are not zero, so lost alpha or an exchanged pair can show.
constexpr uint32_t kC1 = 0x40C08020, kC2 = 0x9010F0E0, kKey = 0x00123456;

// One comparison. The same letter means a handle in bridge and a separately built node of equal
// content in engine. The callbacks return nothing, so a function's answer has to be checked in one
// of the later tests.
struct Case {
  const char* name;
  std::function<void(int32_t a, int32_t b, int32_t c)> bridge;
  std::function<void(RESOURCE& a, RESOURCE& b, RESOURCE& c)> engine;
};

// The bridge takes colours as int32_t, so a value with its top bit set, such as kC2, goes in as a
// negative number with the same 32 bits.
int32_t s(uint32_t v) { return static_cast<int32_t>(v); }

// Builds a 256-byte table whose entry i is (7 * i + shift) modulo 256. As 7 is odd, each byte
// value occurs exactly once, so two inputs never share an output. With shift 1, entry 0 is 1,
// entry 1 is 8 and entry 37 is 260 - 256 = 4. The shifts 1, 50 and 99 give tables that differ at
// every index, so exchanged tables can show.
std::string table(int shift) {
  std::string t(256, '\0');
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<char>((i * 7 + shift) & 255);
  return t;
}

// Some bridge arguments do not fit in a byte, and the engine side spells out what must remain of
// them: 0x1C8 becomes 0xC8, 0x150 becomes 0x50 and 300 becomes 300 - 256 = 44. Truth values follow
// the same rule, so 256 counts as false and 2 as true. In a new entry both callbacks must do the
// same steps, each in its own argument order, which can differ as in ChannelSwapExt.
std::vector<Case> cases() {
  // Static, because the lambdas use these strings without capturing them and run after this
  // function has returned.
  static const std::string red = table(1), green = table(50), blue = table(99);
  return {
      {"Pixel", [](int32_t a, int32_t, int32_t) { GE_Resource_Pixel(a, 3, 2, s(kC1), 0, s(kKey), 0x1C8); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.PIXEL(3, 2, kC1, 0, kKey, 0xC8); }},
      {"Fill", [](int32_t a, int32_t, int32_t) { GE_Resource_Fill(a, s(kC2), 0, s(kKey), 0x150); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.FILL(kC2, 0, kKey, 0x50); }},
      {"Line", [](int32_t a, int32_t, int32_t) { GE_Resource_Line(a, 1, 0, 6, 5, s(kC1), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.LINE(1, 0, 6, 5, kC1, 0, 0, 0); }},
      {"LineAA", [](int32_t a, int32_t, int32_t) { GE_Resource_LineAA(a, 0, 1, 7, 4, s(kC1), 300); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.LINEAA(0, 1, 7, 4, kC1, 44); }},
      {"LineX (row first)", [](int32_t a, int32_t, int32_t) { GE_Resource_LineX(a, 2, 1, 6, s(kC1), 1, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.LINEX(2, 1, 6, kC1, true, 0, 0, 0); }},
      {"Box", [](int32_t a, int32_t, int32_t) { GE_Resource_Box(a, 1, 1, 5, 4, s(kC1), 1, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.BOX(1, 1, 5, 4, kC1, true, 0, 0, 0); }},
      {"Box filled 256 is an outline",
       [](int32_t a, int32_t, int32_t) { GE_Resource_Box(a, 1, 1, 5, 4, s(kC1), 256, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.BOX(1, 1, 5, 4, kC1, false, 0, 0, 0); }},
      {"BorderDotted",
       [](int32_t a, int32_t, int32_t) { GE_Resource_BorderDotted(a, 0, 0, 7, 5, s(kC1), s(kC2), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.BORDERDOTTED(0, 0, 7, 5, kC1, kC2, 0, 0, 0); }},
      {"Circle", [](int32_t a, int32_t, int32_t) { GE_Resource_Circle(a, 3, 2, 2, s(kC1), 1, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CIRCLE(3, 2, 2, kC1, true, 0, 0, 0); }},
      {"Poly", [](int32_t a, int32_t, int32_t) { GE_Resource_Poly(a, 0, 0, 7, 1, 3, 5, s(kC1), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.POLY(0, 0, 7, 1, 3, 5, kC1, 0, 0, 0); }},
      {"Poly4", [](int32_t a, int32_t, int32_t) { GE_Resource_Poly4(a, 0, 0, 7, 1, 6, 5, 1, 4, s(kC1), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.POLY4(0, 0, 7, 1, 6, 5, 1, 4, kC1, 0, 0, 0); }},
      {"PolyClip",
       [](int32_t a, int32_t, int32_t) { GE_Resource_PolyClip(a, 0, 0, 7, 1, 3, 5, s(kC1), 1, 2, 5, 4, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.POLYCLIP(0, 0, 7, 1, 3, 5, kC1, 1, 2, 5, 4, 0, 0, 0); }},
      {"PolyClip4",
       [](int32_t a, int32_t, int32_t) {
         GE_Resource_PolyClip4(a, 0, 0, 7, 1, 6, 5, 1, 4, s(kC1), 1, 2, 5, 4, 0, 0, 0);
       },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.POLYCLIP4(0, 0, 7, 1, 6, 5, 1, 4, kC1, 1, 2, 5, 4, 0, 0, 0); }},
      {"Gradient",
       [](int32_t a, int32_t, int32_t) { GE_Resource_Gradient(a, 0, 0, 7, 5, 30.0, s(kC1), s(kC2), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.GRADIENT(0, 0, 7, 5, 30.0, kC1, kC2, 0, 0, 0); }},
      {"GradientX",
       [](int32_t a, int32_t, int32_t) { GE_Resource_GradientX(a, 1, 0, 6, 5, s(kC1), s(kC2), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.GRADIENTX(1, 0, 6, 5, kC1, kC2, 0, 0, 0); }},
      {"GradientY",
       [](int32_t a, int32_t, int32_t) { GE_Resource_GradientY(a, 1, 0, 6, 5, s(kC1), s(kC2), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.GRADIENTY(1, 0, 6, 5, kC1, kC2, 0, 0, 0); }},
      {"Texture",
       [](int32_t a, int32_t b, int32_t) { GE_Resource_Texture(a, b, 0, 0, 7, 0, 7, 5, 0, 5, 1, 2, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.TEXTURE(b, 0, 0, 7, 0, 7, 5, 0, 5, 1, 2, 0, 0, 0); }},
      {"Mask", [](int32_t a, int32_t b, int32_t) { GE_Resource_Mask(a, b, 4, 2, s(kC1), s(kC2), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.MASK(b, 4, 2, kC1, kC2, 0, 0, 0); }},
      {"Stamp", [](int32_t a, int32_t, int32_t c) { GE_Resource_Stamp(a, 4, 3, 0.5, 0.75, c, 0, 0, 0, 1); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.STAMP(4, 3, 0.5, 0.75, c, 0, 0, 0, true); }},
      {"Clip", [](int32_t a, int32_t b, int32_t) { GE_Resource_Clip(a, 1, 1, 6, 4, b, 0, 1, 3, 3, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.CLIP(1, 1, 6, 4, b, 0, 1, 3, 3, 0, 0, 0, 0); }},
      {"Clip2", [](int32_t a, int32_t b, int32_t) { GE_Resource_Clip2(a, 1, 1, 6, 4, b, 2, 1, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.CLIP(1, 1, 6, 4, b, 2, 1, 0, 0, 0, 0); }},
      {"Clip3", [](int32_t a, int32_t, int32_t c) { GE_Resource_Clip3(a, 1, 1, 6, 4, c, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.CLIP(1, 1, 6, 4, c, 0, 0, 0, 0); }},
      {"Clip4", [](int32_t a, int32_t b, int32_t) { GE_Resource_Clip4(a, 2, 1, b, 1, 1, 4, 3, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.CLIP(2, 1, b, 1, 1, 4, 3, 0, 0, 0, 0); }},
      {"Clip5", [](int32_t a, int32_t b, int32_t) { GE_Resource_Clip5(a, 2, 1, b, 1, 2, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.CLIP(2, 1, b, 1, 2, 0, 0, 0, 0); }},
      {"Clip6", [](int32_t a, int32_t, int32_t c) { GE_Resource_Clip6(a, 2, 1, c, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.CLIP(2, 1, c, 0, 0, 0, 0); }},
      {"Clip7", [](int32_t a, int32_t, int32_t c) { GE_Resource_Clip7(a, c, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.CLIP(c, 0, 0, 0, 0); }},
      {"Clip8", [](int32_t a, int32_t, int32_t c) { GE_Resource_Clip8(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.CLIP(c); }},
      {"TurnLeft", [](int32_t a, int32_t, int32_t c) { GE_Resource_TurnLeft(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.TURNLEFT(c); }},
      {"TurnRight", [](int32_t a, int32_t, int32_t c) { GE_Resource_TurnRight(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.TURNRIGHT(c); }},
      {"Turn", [](int32_t a, int32_t, int32_t c) { GE_Resource_Turn(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.TURN(c); }},
      {"FlipX", [](int32_t a, int32_t, int32_t c) { GE_Resource_FlipX(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.FLIPX(c); }},
      {"FlipY", [](int32_t a, int32_t, int32_t c) { GE_Resource_FlipY(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.FLIPY(c); }},
      {"Scale", [](int32_t a, int32_t, int32_t c) { GE_Resource_Scale(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.SCALE(c); }},
      {"ChangeHSV",
       [](int32_t a, int32_t, int32_t) { GE_Resource_ChangeHSV(a, 1.1, 10, 0.9, 0.05, 1.2, 3, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CHANGEHSV(1.1, 10, 0.9, 0.05, 1.2, 3, 0, 0, 0); }},
      {"Gamma tables",
       [](int32_t a, int32_t, int32_t) { GE_Resource_Gamma(a, red.data(), green.data(), blue.data(), 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.GAMMA(red.data(), green.data(), blue.data(), 0, 0, 0); }},
      {"GammaCurveRGB", [](int32_t a, int32_t, int32_t) { GE_Resource_GammaCurveRGB(a, 0.8, 1.2, 1.5, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.GAMMA(0.8, 1.2, 1.5, 0, 0, 0); }},
      {"GammaCurve", [](int32_t a, int32_t, int32_t) { GE_Resource_GammaCurve(a, 1.7, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.GAMMA(1.7, 0, 0, 0); }},
      {"ContrastRGB", [](int32_t a, int32_t, int32_t) { GE_Resource_ContrastRGB(a, 0.8, 1.2, 1.5, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CONTRAST(0.8, 1.2, 1.5, 0, 0, 0); }},
      {"Contrast", [](int32_t a, int32_t, int32_t) { GE_Resource_Contrast(a, 1.3, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CONTRAST(1.3, 0, 0, 0); }},
      {"BrightnessRGB",
       [](int32_t a, int32_t, int32_t) { GE_Resource_BrightnessRGB(a, 0.8, 1.2, 1.5, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.BRIGHTNESS(0.8, 1.2, 1.5, 0, 0, 0); }},
      {"Brightness", [](int32_t a, int32_t, int32_t) { GE_Resource_Brightness(a, 1.3, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.BRIGHTNESS(1.3, 0, 0, 0); }},
      {"IntensityRGB", [](int32_t a, int32_t, int32_t) { GE_Resource_IntensityRGB(a, 0.8, 1.2, 1.5, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.INTENSITY(0.8, 1.2, 1.5, 0, 0, 0); }},
      {"Intensity", [](int32_t a, int32_t, int32_t) { GE_Resource_Intensity(a, 1.3, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.INTENSITY(1.3, 0, 0, 0); }},
      {"InvertRGB (truth values by their low byte)",
       [](int32_t a, int32_t, int32_t) { GE_Resource_InvertRGB(a, 1, 256, 2, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.INVERT(true, false, true, 0, 0, 0); }},
      {"Invert", [](int32_t a, int32_t, int32_t) { GE_Resource_Invert(a, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.INVERT(0, 0, 0); }},
      {"StepsRGB", [](int32_t a, int32_t, int32_t) { GE_Resource_StepsRGB(a, 2, 3, 4, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.STEPS(2, 3, 4, 0, 0, 0); }},
      {"Steps", [](int32_t a, int32_t, int32_t) { GE_Resource_Steps(a, 3, 0, 0, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.STEPS(3, 0, 0, 0); }},
      {"ChannelSwap", [](int32_t a, int32_t, int32_t) { GE_Resource_ChannelSwap(a, 1, 3); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CHANNELSWAP(1, 3); }},
      {"ChannelCopy", [](int32_t a, int32_t, int32_t) { GE_Resource_ChannelCopy(a, 2, 1); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CHANNELCOPY(2, 1); }},
      {"ChannelSwapExt (engine order)", [](int32_t a, int32_t b, int32_t) { GE_Resource_ChannelSwapExt(a, 1, b, 3); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.CHANNELSWAP(b, 3, 1); }},
      {"ChannelCopyExt (on the target)", [](int32_t a, int32_t b, int32_t) { GE_Resource_ChannelCopyExt(a, 1, b, 2); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { b.CHANNELCOPY(a, 1, 2); }},
      {"Effect (bytes - 128)",
       [](int32_t a, int32_t, int32_t) {
         // Each weight travels as an unsigned byte with 128 added. The first byte gives 127 - 128
         // = -1, the char -128 is the byte 128 and gives 0, and the char -120 is the byte 136 and
         // gives 8.
         const char k[9] = {127, -128, -127, -126, -120, 126, -128, -128, -125};
         GE_Resource_Effect(a, k, 3, 3, 4);
       },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) {
         const int32_t k[9] = {-1, 0, 1, 2, 8, -2, 0, 0, 3};
         a.EFFECT(k, 3, 3, 4);
       }},
      {"AddImage", [](int32_t a, int32_t b, int32_t) { GE_Resource_AddImage(a, 5, 2, b, 3, 1, 3); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { a.ADDIMAGE(5, 2, b, 3, 1, 3); }},
      {"Translate", [](int32_t a, int32_t, int32_t) { GE_Resource_Translate(a, 1, 2, 3, 1, 5, 2, 3); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.TRANSLATE(1, 2, 3, 1, 5, 2, 3); }},
      {"Mosaic", [](int32_t a, int32_t, int32_t) { GE_Resource_Mosaic(a, 3, 2); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.MOSAIC(3, 2); }},
      {"FontPrintSimple", [](int32_t a, int32_t, int32_t) { GE_Resource_FontPrintSimple(a, 1, 0, "Hi", s(kC1), 50); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.PRINT(1, 0, "Hi", kC1, 50); }},
      {"TxOut", [](int32_t a, int32_t, int32_t) { GE_Resource_TxOut(a, 1, 0, "Hg"); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.TXOUT(1, 0, "Hg"); }},
      {"TextOut",
       [](int32_t a, int32_t, int32_t) {
         // Of the flags after the 0, the 256 counts as false by its low byte. The y of -2 lies
         // above the image and has to arrive as a negative number.
         GE_Resource_TextOut(a, 1, -2, "Hg", s(kC1), "DejaVu Sans", 9.5, 0, 1, 256, 1, s(kC2), 0, 1);
       },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) {
         a.TEXTOUT(1, -2, "Hg", kC1, "DejaVu Sans", 9.5, 0, true, false, 1, kC2, 0, 1);
       }},
      {"Combine", [](int32_t a, int32_t b, int32_t c) { GE_Resource_Combine(a, b, c); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE& c) { a.COMBINE(b, c); }},
      {"Copy (onto the second handle)", [](int32_t a, int32_t b, int32_t) { GE_Resource_Copy(a, b); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE&) { b = a; }},
      {"Add", [](int32_t a, int32_t, int32_t c) { GE_Resource_Add(a, c); },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) { a.ADD(c, nullptr); }},
      {"Add, RemoveIndex",
       [](int32_t a, int32_t b, int32_t c) {
         // Removing index 0 must take b, which was added first, and leave c; the snapshot shows
         // both the new count and which child stayed.
         GE_Resource_Add(a, b), GE_Resource_Add(a, c), GE_Resource_RemoveIndex(a, 0);
       },
       [](RESOURCE& a, RESOURCE& b, RESOURCE& c) { a.ADD(b), a.ADD(c), a.REMOVE(0); }},
      {"Add, RemoveName",
       [](int32_t a, int32_t b, int32_t c) { GE_Resource_Add(a, b), GE_Resource_Add(a, c), GE_Resource_RemoveName(a, "C"); },
       [](RESOURCE& a, RESOURCE& b, RESOURCE& c) { a.ADD(b), a.ADD(c), a.REMOVE("C"); }},
      {"Rename", [](int32_t a, int32_t, int32_t) { GE_Resource_Rename(a, "renamed"); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.RENAME("renamed"); }},
      {"ReCreate", [](int32_t a, int32_t, int32_t) { GE_Resource_ReCreate(a, 3, "N", 4, 5, 0); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CREATE(3, "N", 4, 5, 0, 0); }},
      {"ReCreate as binary, Resize (the new block's bytes are not set: only its size counts)",
       [](int32_t a, int32_t, int32_t) {
         GE_Resource_ReCreate(a, 1, "bin", 12, 0, 0), GE_Resource_Resize(a, 7);
         RESOURCE& n = bridgetest::nodeOf(a);
         // Has to follow the resize, since charData and dataSize are read here and describe the
         // block then in place. snapshot copies dataSize bytes, and unset ones would leave the
         // comparison to chance.
         std::memset(n.charData, 0, static_cast<size_t>(n.dataSize));
       },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) {
         a.CREATE(1, "bin", 12, 0, 0, 0), a.RESIZE(7);
         std::memset(a.charData, 0, static_cast<size_t>(a.dataSize));
       }},
      {"Clear", [](int32_t a, int32_t, int32_t) { GE_Resource_Clear(a); },
       [](RESOURCE& a, RESOURCE&, RESOURCE&) { a.CLEAR(); }},
      {"X3D: create, clear, triangle, render",
       [](int32_t a, int32_t b, int32_t c) {
         // Each call works on what the earlier ones left in a, so both callbacks keep one order:
         // create, clear, draw, next, render. A step changed on one side needs the same change on
         // the other.
         GE_Resource_X3DCreate(a, 8, 6);
         GE_Resource_X3DClear(a, s(kC1), 0xFFFFFF, 0xFFFF);
         // The bridge takes the triangle as loose numbers: three points of three coordinates, then
         // the texture pairs 0, 0 and 3, 0 and 0, 3. The 1 and 2 that follow are truth values and
         // both mean true. The engine's null pointer and its two -100 arguments have no place in
         // this call, so the bridge has to supply them.
         GE_Resource_X3DTexture3Skin(a, c, -40, -30, 100, 50, -20, 120, 0, 40, 90, 0, 0, 3, 0, 0, 3, 1, 2, 0, 0, 0, 1);
         GE_Resource_X3DNext(a);
         GE_Resource_X3DRender(a, b, 0, 2, 1, s(kC2));
       },
       [](RESOURCE& a, RESOURCE& b, RESOURCE& c) {
         a.X3DCREATE(8, 6);
         a.X3DCLEAR(kC1, 0xFFFFFF, 0xFFFF);
         VECTOR p[3] = {{-40, -30, 100}, {50, -20, 120}, {0, 40, 90}};
         VECTOR t[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
         a.X3DTEXTURE3SKIN(c, p, t, true, true, 0, 0, 0, nullptr, -100, -100, 1);
         a.X3DNEXT();
         a.X3DRENDER(b, 0, 2, 1, kC2);
       }},
      {"X3D: four-point skin, quad, clear depth",
       [](int32_t a, int32_t, int32_t c) {
         GE_Resource_X3DCreate(a, 8, 6);
         GE_Resource_X3DClear(a, 0, 0xFFFFFF, 0xFFFF);
         // The four points go round the shape, and four texture pairs follow in the same order.
         // The two truth values are 1 and 0 here, where the triangle has both true, so exchanging
         // them can show.
         GE_Resource_X3DTexture4Skin(a, c, -40, -30, 100, 50, -30, 110, 50, 40, 120, -40, 40, 100, 0, 0, 4, 0, 4, 3,
                                     0, 3, 1, 0, 0, 0, 0, 2);
         GE_Resource_X3DClearZ(a);
         GE_Resource_X3DTexture4(a, c, -20, -20, 80, 30, -20, 80, 30, 20, 80, -20, 20, 80, 1, 1, 0, 0, 0, 1);
       },
       [](RESOURCE& a, RESOURCE&, RESOURCE& c) {
         a.X3DCREATE(8, 6);
         a.X3DCLEAR(0, 0xFFFFFF, 0xFFFF);
         const VECTOR p[4] = {{-40, -30, 100}, {50, -30, 110}, {50, 40, 120}, {-40, 40, 100}};
         const VECTOR t[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
         a.X3DTEXTURE4SKIN(c, p, t, true, false, 0, 0, 0, nullptr, -100, -100, 2);
         a.X3DCLEARZ();
         const VECTOR q[4] = {{-20, -20, 80}, {30, -20, 80}, {30, 20, 80}, {-20, 20, 80}};
         a.X3DTEXTURE4(c, q, true, true, 0, 0, 0, nullptr, -100, -100, 1);
       }},
      {"X3D: billboards and lights on a layered target",
       [](int32_t a, int32_t b, int32_t c) {
         for (int i = 0; i < 4; ++i) GE_Resource_Add(a, b);
         // Set directly on the node, on both sides. snapshot does not print param1, so a
         // difference could show only through what is drawn.
         bridgetest::nodeOf(a).param1 = 20;
         // Child 2 gets all bits set, as -1 is 0xFFFFFFFF, and child 1 gets zeros, in place of the
         // pattern from b. Both fills must precede the drawing, or they would wipe out its result.
         GE_Resource_Fill(GE_Resource_GetIndex(a, 2), -1, 0, 0, 0);
         GE_Resource_Fill(GE_Resource_GetIndex(a, 1), 0, 0, 0, 0);
         // After the points come a truth value and then 7, 8 and 9, which have no counterpart in
         // the engine call. The case holds only if these three leave no trace in the trees.
         GE_Resource_X3DTextureFat3(a, c, -700, -500, 51200, 500, -600, 51200, 0, 600, 51200, 1, 7, 8, 9);
         // These points come in two rows, the pair at y -700 before the pair at 200, and not round
         // the shape as in the quad case. The truth value is 0 here and 1 above, so both settings
         // are covered.
         GE_Resource_X3DTextureFat4(a, c, -900, -700, 60000, 300, -700, 60000, -900, 200, 60000, 300, 200, 60000, 0,
                                    7, 8, 9);
         GE_Resource_X3DLight(a, 200, -300, 51200, 500, s(kC1));
         GE_Resource_X3DFlashlight(a, -400, 100, 51200, 400, s(kC2));
       },
       [](RESOURCE& a, RESOURCE& b, RESOURCE& c) {
         for (int i = 0; i < 4; ++i) a.ADD(b);
         a.param1 = 20;
         a.GET(2).FILL(0xFFFFFFFF, 0, 0, 0);
         a.GET(1).FILL(0, 0, 0, 0);
         const VECTOR p[3] = {{-700, -500, 51200}, {500, -600, 51200}, {0, 600, 51200}};
         a.X3DFAT(p, c, true);
         const VECTOR q[4] = {{-900, -700, 60000}, {300, -700, 60000}, {-900, 200, 60000}, {300, 200, 60000}};
         a.X3DFAT4(q, c, false);
         a.X3DLIGHT(VECTOR(200, -300, 51200), 500, kC1);
         a.X3DFLASHLIGHT(VECTOR(-400, 100, 51200), 400, kC2);
       }},
  };
}

}  // namespace

// Compares all three trees, not just the first, because some functions write elsewhere: Copy
// writes to b, and ChannelCopyExt changes b from a. It also catches a call that alters an image it
// should only read. Fields that snapshot leaves out are not compared.
TEST(BridgeForwarding, EachFunctionLeavesWhatItsEngineMemberLeaves) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The third image is smaller than the others, so a size taken from the wrong image can show.
    // Names and sizes must match the engine nodes below, because snapshot includes both.
    Node a(3, "A", 8, 6), b(3, "B", 8, 6), cc(3, "C", 5, 4);
    RESOURCE ea(8, 6, "A"), eb(8, 6, "B"), ec(5, 4, "C");
    // Each pair shares a seed and so starts with equal pixels; the seeds differ between images, so
    // reading from the wrong source gives other colours.
    paint(a.node(), 1), paint(ea, 1);
    paint(b.node(), 2), paint(eb, 2);
    paint(cc.node(), 3), paint(ec, 3);
    c.bridge(a.h(), b.h(), cc.h());
    c.engine(ea, eb, ec);
    EXPECT_EQ(snapshot(a.node()), snapshot(ea));
    EXPECT_EQ(snapshot(b.node()), snapshot(eb));
    EXPECT_EQ(snapshot(cc.node()), snapshot(ec));
  }
}

// Checks answers against the engine's, or against fixed numbers where the setup determines them.
// The removals come last because they change the tree, and the lookups before them count on both
// children.
TEST(BridgeForwarding, ReadingFunctionsAnswerWhatTheEngineAnswers) {
  Node a(3, "A", 8, 6), c1(3, "first", 2, 2), c2(3, "second", 3, 1);
  paint(a.node(), 7);
  GE_Resource_Add(a.h(), c1.h());
  GE_Resource_Add(a.h(), c2.h());
  RESOURCE& n = a.node();
  EXPECT_EQ(static_cast<uint32_t>(GE_Resource_Point(a.h(), 3, 4)), n.PIXEL(3, 4));
  // Column 8 is one past the last in an image 8 wide; the answer is 0, not a pixel of the next
  // row.
  EXPECT_EQ(GE_Resource_Point(a.h(), 8, 0), 0);
  EXPECT_EQ(GE_Resource_Alpha(a.h(), 5, 1), n.ALPHA(5, 1));
  EXPECT_EQ(GE_Resource_DC(a.h()), n.DC());
  // Rules out that the equality above held only because both sides answered 0.
  EXPECT_NE(GE_Resource_DC(a.h()), 0);
  EXPECT_EQ(GE_Resource_GetX(a.h()), 8);
  EXPECT_EQ(GE_Resource_GetY(a.h()), 6);
  EXPECT_EQ(GE_Resource_GetCount(a.h()), 2);
  EXPECT_EQ(GE_Resource_Find(a.h(), "second"), 1);
  EXPECT_EQ(GE_Resource_Find(a.h(), "third"), -1);
  EXPECT_EQ(GE_Resource_Exists(a.h(), "first"), 1);
  EXPECT_EQ(GE_Resource_Exists(a.h(), "third"), 0);
  // The children are 2 and 3 wide, so the width alone tells which one a handle leads to.
  EXPECT_EQ(GE_Resource_GetX(GE_Resource_GetName(a.h(), "second")), 3);
  EXPECT_EQ(GE_Resource_GetX(GE_Resource_GetIndex(a.h(), 0)), 2);
  // One step on from "first" is index 1. The handles themselves are compared, so both ways to the
  // same child must give the same handle.
  EXPECT_EQ(GE_Resource_GetOffset(a.h(), "first", 1), GE_Resource_GetIndex(a.h(), 1));
  double cells[6] = {}, direct[6] = {};
  GE_Resource_GetHSV(a.h(), &cells[0], &cells[1], &cells[2], &cells[3], &cells[4], &cells[5]);
  n.GETHSV(&direct[0], &direct[1], &direct[2], &direct[3], &direct[4], &direct[5]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cells[i], direct[i]) << i;
  EXPECT_EQ(GE_Resource_RemoveName(a.h(), "third"), 0);
  EXPECT_EQ(GE_Resource_RemoveName(a.h(), "first"), 1);
  // Only "second" is left, at index 0, so index 1 is out of range and answers 0, while index 0
  // succeeds.
  EXPECT_EQ(GE_Resource_RemoveIndex(a.h(), 1), 0);
  EXPECT_EQ(GE_Resource_RemoveIndex(a.h(), 0), 1);
}

TEST(BridgeForwarding, JpegBuffersRoundTripLikeTheEngine) {
  Node a(3, "A", 16, 8), back(3, "B", 1, 1);
  paint(a.node(), 5);
  // StoreJPEG is given no buffer size, so the caller must provide enough room. This reserves four
  // bytes for each of the 16 * 8 pixels plus 1024, 1536 bytes in all, for each side's output.
  std::vector<char> buffer(16 * 8 * 4 + 1024), direct(buffer.size());
  int32_t n = GE_Resource_StoreJPEG(a.h(), buffer.data(), 80);
  // Stops the test unless n is positive, because it serves as a length below and a negative one
  // would become huge.
  ASSERT_GT(n, 0);
  EXPECT_EQ(n, a.node().STOREJPEG(direct.data(), 80));
  EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(n)), std::string(direct.data(), static_cast<size_t>(n)));
  EXPECT_EQ(GE_Resource_StoreJPEG(a.h(), nullptr, 80), 0);
  GE_Resource_ReadJPEG(back.h(), buffer.data(), n);
  // engine begins as a default node, while back is a named 1 by 1 image. Equal snapshots mean that
  // reading leaves both with the same type, name and size, whatever they held before.
  RESOURCE engine;
  engine.READJPEG(direct.data(), n);
  EXPECT_EQ(snapshot(back.node()), snapshot(engine));
}

// Builds the same font on both sides from two images named after characters, then compares
// printing, measuring and position lookup. The fonts are compared before they are used, so a later
// difference points at those calls and not at the setup.
TEST(BridgeForwarding, BitmapFontsLikeTheEngine) {
  Node font(2, "font", 0, 0), ga(3, "A", 3, 5), gb(3, "B", 4, 5), img(3, "I", 16, 8);
  paint(ga.node(), 21), paint(gb.node(), 22), paint(img.node(), 23);
  RESOURCE efont, eimg(16, 8, "I");
  paint(eimg, 23);
  efont.CREATE(2, "font");
  GE_Resource_Add(font.h(), ga.h()), GE_Resource_Add(font.h(), gb.h());
  efont.ADD(ga.node()), efont.ADD(gb.node());
  GE_Resource_FontSet(font.h(), 2, 1, 1);
  efont.FONTSET(2, 1, true);
  EXPECT_EQ(snapshot(font.node()), snapshot(efont));
  GE_Resource_FontPrint(img.h(), font.h(), 1, 2, "ABA", 150, 0x140);
  eimg.PRINT(efont, 1, 2, "ABA", 150, 0x40);
  EXPECT_EQ(snapshot(img.node()), snapshot(eimg));
  EXPECT_EQ(GE_Resource_FontWidth(img.h(), font.h(), "ABA", 150), eimg.FONTWIDTH(efont, "ABA", 150));
  EXPECT_EQ(GE_Resource_FontHeight(img.h(), font.h(), "AB", 200), eimg.FONTHEIGHT(efont, "AB", 200));
  EXPECT_EQ(GE_Resource_FontGetChar(img.h(), font.h(), 1, 2, "ABA", 150, 7, 3),
            eimg.FONTGETCHAR(efont, 1, 2, "ABA", 150, 7, 3));
  // The engine writes both coordinates in one call, where the bridge has a function for each, so
  // one engine answer serves two checks.
  int32_t x = 0, y = 0;
  eimg.FONTGETPOS(efont, 1, 2, "ABA", 150, 2, x, y);
  EXPECT_EQ(GE_Resource_FontGetPosX(img.h(), font.h(), 1, 2, "ABA", 150, 2), x);
  EXPECT_EQ(GE_Resource_FontGetPosY(img.h(), font.h(), 1, 2, "ABA", 150, 2), y);
  // Guards against a match that holds only because x kept its starting value of 0.
  EXPECT_NE(x, 0);
  // The low byte of 256 is 0, so it means false. This comes last because the printing and
  // measuring above use the first settings.
  GE_Resource_FontSetSimple(font.h(), 3, 256);
  efont.FONTSET(3, false);
  EXPECT_EQ(snapshot(font.node()), snapshot(efont));
}
