// Random sequences of bridge calls over a few nodes and strings, with live, stale, foreign and
// made-up handles, odd sizes and pixel buffers of any shape: no call may crash, read or write
// outside what it was given, or leak.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/bridge/Vessik.h"
#include "engine/data/Stream.h"
#include "platform/HandleTable.h"

namespace {

// A read cursor over the input bytes. Once they run out each draw yields zeros instead of failing,
// so a step that starts on the last byte still completes with defined values.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  // The first byte is the highest, so 00 00 01 02 gives 258. If the input ends early the low bytes
  // become zero: a lone 01 gives 0x01000000.
  int32_t long32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return static_cast<int32_t>(v);
  }
  // Small values mostly, sometimes any 32-bit value.
  int32_t coord() {
    uint8_t k = byte();
    // Below 240 the next byte is taken as signed, giving -128 to 127. From 240 up, four more bytes
    // make a full 32-bit value.
    return k < 240 ? static_cast<int32_t>(static_cast<int8_t>(byte())) : long32();
  }
  // Gives 0 to n - 1. n must be above zero because it is the divisor, and values beyond 256 add
  // nothing since only one byte is drawn.
  int32_t small(int32_t n) { return static_cast<int32_t>(byte() % static_cast<uint32_t>(n)); }
  // The divisor runs from 1 to 8, so the result is finite and stays within -128 to 127; -3 over 6
  // gives -0.5.
  double number() { return static_cast<double>(static_cast<int8_t>(byte())) / (byte() % 8 + 1); }
  std::string text() {
    std::string s(byte() % 12, ' ');
    for (char& c : s) c = static_cast<char>(byte() | 1);  // no zero bytes: these are C texts
    return s;
  }
};

// Counts nodes below h, stopping early: self-adds double a tree, so large ones are not grown.
int32_t treeSize(int32_t h, int32_t limit) {
  // h counts as one node itself, whatever the handle refers to.
  int32_t n = 1;
  int32_t count = GE_Resource_GetCount(h);
  // Each child gets only what is left of the limit, so the result never exceeds it and a result
  // equal to limit means "that many or more". With limit 3 and five leaf children, n goes 1, 2, 3
  // and the loop stops. Callers therefore test for less than the limit they passed.
  for (int32_t i = 0; i < count && n < limit; ++i) n += treeSize(GE_Resource_GetIndex(h, i), limit - n);
  return n;
}

// The state that the steps of one run share. owned and strings hold what the destructor must
// delete; handles is only a pool to pick from and may repeat a number, name a child node or hold
// one already deleted.
struct World {
  std::vector<int32_t> owned, handles, strings;
  std::shared_ptr<zrv::nerrix::QZPACKAGE> package = std::make_shared<zrv::nerrix::QZPACKAGE>();
  // Must stay declared after package, because members are initialised in declaration order and
  // this one registers that object.
  int32_t stream = zrv::HandleTable::instance().addShared<zrv::nerrix::QZFILE>(package);

  // One byte chooses both the kind of handle and the entry: 130 with 64 handles picks entry 130 %
  // 64 = 2. An empty pool falls through to the next test, so at the start of a run everything
  // below 225 gives the stream. Callers can't rely on getting the right kind of handle.
  int32_t pick(Input& in) {
    uint8_t k = in.byte();
    if (k < 200 && !handles.empty()) return handles[k % handles.size()];
    if (k < 215 && !strings.empty()) return strings[k % strings.size()];
    if (k < 225) return stream;
    if (k < 235) return 0;
    return in.long32();
  }
  int32_t pickString(Input& in) {
    uint8_t k = in.byte();
    if (k < 220 && !strings.empty()) return strings[k % strings.size()];
    // Draws a fresh byte, so about one time in seven a string call gets some other kind of handle.
    return pick(in);
  }
  void keep(int32_t h) {
    // Zero is left out because pick has its own case for it. When the pool is full the handle is
    // dropped from picking only; ownership is kept separately in owned.
    if (h && handles.size() < 64) handles.push_back(h);
  }
  ~World() {
    // Deletes through owned and not through handles, where the same number can occur twice or
    // belong to a child.
    for (int32_t h : owned) GE_Resource_Delete(h);
    for (int32_t h : strings) GE_String_Delete(h);
    zrv::HandleTable::instance().release(stream);
  }
};

void drawing(World& w, Input& in) {
  // The two are picked independently, so target and source can be the same node.
  int32_t h = w.pick(in), src = w.pick(in);
  int32_t x1 = in.coord(), y1 = in.coord(), x2 = in.coord(), y2 = in.coord();
  // These values are drawn before the call is chosen, even if the call ignores some of them.
  // Adding, removing or reordering a draw changes what existing inputs do from that point on.
  int32_t colour = in.long32(), mode = in.long32() & 0x3FFFF, key = in.long32(), alpha = in.long32();
  switch (in.small(24)) {
    case 0: GE_Resource_Pixel(h, x1, y1, colour, mode, key, alpha); break;
    case 1: GE_Resource_Fill(h, colour, mode, key, alpha); break;
    case 2: GE_Resource_Line(h, x1, y1, x2, y2, colour, mode, key, alpha); break;
    case 3: GE_Resource_LineAA(h, x1, y1, x2, y2, colour, alpha); break;
    case 4: GE_Resource_LineX(h, y1, x1, x2, colour, in.long32(), mode, key, alpha); break;
    case 5: GE_Resource_Box(h, x1, y1, x2, y2, colour, in.long32(), mode, key, alpha); break;
    // The mask keeps this argument within 0 to 63, negative coordinates included: -1 becomes 63.
    case 6: GE_Resource_Circle(h, x1, y1, x2 & 63, colour, in.long32(), mode, key, alpha); break;
    case 7: GE_Resource_Poly4(h, x1, y1, x2, y2, in.coord(), in.coord(), in.coord(), in.coord(), colour, mode, key, alpha); break;
    case 8: GE_Resource_PolyClip(h, x1, y1, x2, y2, in.coord(), in.coord(), colour, in.coord(), in.coord(), in.coord(), in.coord(), mode, key, alpha); break;
    case 9: GE_Resource_Gradient(h, x1, y1, x2, y2, in.number(), colour, key, mode, key, alpha); break;
    case 10: GE_Resource_Texture(h, src, x1, y1, x2, y2, in.coord(), in.coord(), in.coord(), in.coord(), in.coord(), in.coord(), mode, key, alpha); break;
    case 11: GE_Resource_Mask(h, src, in.coord(), in.coord(), colour, key, mode, key, alpha); break;
    case 12: GE_Resource_Stamp(h, x1, y1, in.number(), in.number() / 16, src, mode, key, alpha, in.long32()); break;
    case 13: GE_Resource_Clip(h, x1, y1, x2, y2, src, in.coord(), in.coord(), in.coord(), in.coord(), mode, key, alpha); break;
    case 14: GE_Resource_Clip4(h, x1, y1, src, x2, y2, in.coord(), in.coord(), mode, key, alpha); break;
    case 15: GE_Resource_Clip7(h, src, mode, key, alpha); break;
    case 16: GE_Resource_TurnLeft(h, src); break;
    case 17: GE_Resource_FlipY(h, src); break;
    case 18: GE_Resource_Scale(h, src); break;
    case 19: GE_Resource_ChannelSwapExt(h, x1, src, y1); break;
    case 20: GE_Resource_ChannelCopyExt(h, x1, src, y1); break;
    case 21: GE_Resource_AddImage(h, x1, y1, src, x2, y2, in.coord()); break;
    case 22: GE_Resource_Combine(h, src, w.pick(in)); break;
    // The temporary text lives until the end of the full expression, so its pointer stays valid
    // for the whole call.
    default: GE_Resource_FontPrintSimple(h, x1, y1, in.text().c_str(), colour, x2 & 255); break;
  }
}

void filters(World& w, Input& in) {
  int32_t h = w.pick(in);
  int32_t mode = in.long32() & 0x3FFFF, key = in.long32(), alpha = in.long32();
  switch (in.small(10)) {
    case 0: GE_Resource_ChangeHSV(h, in.number(), in.number(), in.number(), in.number(), in.number(), in.number(), mode, key, alpha); break;
    case 1: {
      std::string t(768, '\0');
      for (char& c : t) c = static_cast<char>(in.byte());
      // The three tables of 256 bytes lie one after another in the same string, at offsets 0, 256
      // and 512.
      GE_Resource_Gamma(h, t.data(), t.data() + 256, t.data() + 512, mode, key, alpha);
      break;
    }
    case 2: GE_Resource_GammaCurveRGB(h, in.number(), in.number(), in.number(), mode, key, alpha); break;
    case 3: GE_Resource_Contrast(h, in.number(), mode, key, alpha); break;
    case 4: GE_Resource_InvertRGB(h, in.long32(), in.long32(), in.long32(), mode, key, alpha); break;
    case 5: GE_Resource_StepsRGB(h, in.coord(), in.coord(), in.coord(), mode, key, alpha); break;
    case 6: {
      int32_t kw = in.small(6), kh = in.small(6);
      // The buffer has exactly kw * kh bytes, 0 to 25, so it must be sized from the same two
      // values that are passed to the call. Either side may be zero.
      std::string k(static_cast<size_t>(kw * kh), '\0');
      for (char& c : k) c = static_cast<char>(in.byte());
      GE_Resource_Effect(h, k.data(), kw, kh, in.coord());
      break;
    }
    case 7: GE_Resource_Translate(h, in.coord(), in.coord(), in.coord(), in.coord(), in.coord(), in.coord(), in.coord()); break;
    case 8: GE_Resource_Mosaic(h, in.coord(), in.coord()); break;
    default: {
      // Left uninitialised on purpose of no consequence here: the values are not read after the
      // call.
      double c[6];
      GE_Resource_GetHSV(h, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]);
      break;
    }
  }
}

void pictures(World& w, Input& in) {
  std::vector<uint8_t> block(static_cast<size_t>(in.byte()) * 16);
  auto& table = zrv::HandleTable::instance();
  // An empty block is not registered, and base 0 then also tells the end of the function that
  // there is nothing to release.
  int32_t base = block.empty() ? 0 : table.addMemory(block.data(), block.size());
  // Added as unsigned so that a wrap is well defined. The offset may be negative or larger than
  // the block, so the address can point before it, into it or past it.
  int32_t address = static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(in.coord()));
  int32_t bits = in.byte() < 200 ? (in.byte() & 1 ? 24 : 32) : in.coord();
  int32_t h = w.pick(in), width = in.small(48), stride = in.coord(), rows = in.coord();
  switch (in.small(3)) {
    case 0: GE_Resource_ToPicture(h, address, bits, width, stride, rows); break;
    case 1: GE_Resource_ToPictureAdv(h, address, bits, width, stride, rows, in.coord(), in.coord(), in.coord(), in.coord()); break;
    default: GE_Resource_FromPicture(h, address, bits, width, stride, in.small(48)); break;
  }
  // Has to happen before block is destroyed on return, or the table would keep an entry for freed
  // memory. It takes base, not the shifted address.
  if (base) table.release(base);
}

void strings(World& w, Input& in) {
  switch (in.small(8)) {
    case 0:
      if (w.strings.size() < 8) w.strings.push_back(GE_String_Create());
      break;
    case 1: {
      std::string bytes = in.text();
      bytes.push_back('\0');
      bytes += in.text();
      // The data has a zero byte in the middle, and the length is cut by 0 to 2. Two empty texts
      // leave one byte, so the length passed can be 1, 0 or -1.
      GE_String_Store(w.pickString(in), bytes.data(), static_cast<int32_t>(bytes.size()) - in.small(3));
      break;
    }
    case 2: {
      int32_t s = w.pickString(in);
      // A negative length is raised to zero first, since converted to size_t it would ask for a
      // huge buffer.
      std::string out(static_cast<size_t>(std::max(GE_String_Len(s), 0)), '\0');
      GE_String_Read(s, out.data());
      break;
    }
    case 3: {
      int32_t s = w.pickString(in);
      // A string joined to itself doubles, so long targets are skipped: 10 bytes reach 5120 after
      // nine rounds and then grow no more.
      if (GE_String_Len(s) < 4096) GE_String_Concat(s, w.pickString(in));
      break;
    }
    case 4: GE_String_Crypt(w.pickString(in), w.pickString(in)); break;
    case 5: GE_String_Decrypt(w.pickString(in), w.pickString(in)); break;
    case 6: GE_String_Clear(w.pickString(in)); break;
    default:
      if (!w.strings.empty()) {
        size_t i = in.byte() % w.strings.size();
        GE_String_Delete(w.strings[i]);
        w.strings.erase(w.strings.begin() + static_cast<std::ptrdiff_t>(i));  // its number stays stale
      }
      break;
  }
}

void tree(World& w, Input& in) {
  switch (in.small(12)) {
    case 0:
      if (w.owned.size() < 6) {
        // The first argument runs from -1 to 6 and both sizes from 0 to 39, so values at and below
        // zero occur too.
        int32_t h = GE_Resource_Create(in.small(8) - 1, in.text().c_str(), in.small(40), in.small(40), in.small(64));
        w.owned.push_back(h);
        w.keep(h);
      }
      break;
    case 1:
      if (!w.owned.empty()) {
        size_t i = in.byte() % w.owned.size();
        GE_Resource_Delete(w.owned[i]);  // stays in handles: a stale number from now on
        w.owned.erase(w.owned.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        // Runs only while owned is empty, so it can't delete a node that the destructor would
        // delete again.
        GE_Resource_Delete(w.pick(in));
      }
      break;
    case 2: {
      int32_t h = w.pick(in), child = w.pick(in);
      // Both sizes are bounded before the add: at most 127 nodes gain at most 31, and a target
      // that has reached 128 is refused next time.
      if (treeSize(h, 128) < 128 && treeSize(child, 32) < 32) GE_Resource_Add(h, child);
      break;
    }
    case 3: {
      int32_t source = w.pick(in);
      if (treeSize(source, 128) < 128) GE_Resource_Copy(source, w.pick(in));
      break;
    }
    case 4: w.keep(GE_Resource_GetIndex(w.pick(in), in.coord())); break;
    case 5: w.keep(GE_Resource_GetName(w.pick(in), in.text().c_str())); break;
    case 6: GE_Resource_RemoveIndex(w.pick(in), in.coord()); break;
    case 7: GE_Resource_Clear(w.pick(in)); break;
    case 8: GE_Resource_ReCreate(w.pick(in), in.small(8) - 1, in.text().c_str(), in.small(40), in.small(40), in.small(64)); break;
    case 9: {
      int32_t h = w.pick(in);
      if (treeSize(h, 128) < 128) {
        // A new package and a new handle replace the old pair so that the save starts on an empty
        // stream. The handle must be made after the package is replaced, or it would still refer
        // to the closed one.
        w.package->CLOSE();
        w.package = std::make_shared<zrv::nerrix::QZPACKAGE>();
        zrv::HandleTable::instance().release(w.stream);
        w.stream = zrv::HandleTable::instance().addShared<zrv::nerrix::QZFILE>(w.package);
        GE_Resource_Save(h, w.stream);
        // Save leaves the position behind the written data; the load has to start at the
        // beginning.
        w.package->position = 0;
        GE_Resource_Load(w.pick(in), w.stream);
      }
      break;
    }
    case 10: {
      int32_t h = w.pick(in);
      // Widened to 64 bits before multiplying so that large sizes can't overflow and slip under
      // the limit.
      int64_t pixels = int64_t{GE_Resource_GetX(h)} * GE_Resource_GetY(h);
      if (pixels < 4096) {
        std::vector<char> buffer(static_cast<size_t>(pixels * 4 + 1024));
        int32_t n = GE_Resource_StoreJPEG(h, buffer.data(), in.small(101));
        // Passes n, n - 1 or n - 2 bytes, so some pictures arrive cut short but the length never
        // exceeds what was stored: for n = 700, a draw of 0 gives min(700, 701) = 700 and a draw
        // of 3 gives 698.
        if (n > 0) GE_Resource_ReadJPEG(w.pick(in), buffer.data(), std::min(n, n - in.small(4) + 1));
      }
      break;
    }
    default: GE_Resource_Resize(w.pick(in), in.small(256)); break;
  }
}

void x3d(World& w, Input& in) {
  int32_t h = w.pick(in), tex = w.pick(in);
  double v[20];
  // Spreads the values over -2048 to 2032.
  for (double& d : v) d = in.number() * 16;
  switch (in.small(7)) {
    case 0: GE_Resource_X3DCreate(h, in.small(40), in.small(40)); break;
    case 1: GE_Resource_X3DClear(h, in.long32(), in.long32(), in.long32()); break;
    // Every third value of the first nine is moved up by 64, which makes positive ones more
    // frequent but still lets zero and negative ones through.
    case 2: GE_Resource_X3DTexture3Skin(h, tex, v[0], v[1], v[2] + 64, v[3], v[4], v[5] + 64, v[6], v[7], v[8] + 64, v[9], v[10], v[11], v[12], v[13], v[14], in.long32(), in.long32(), in.long32() & 0x3FFFF, in.long32(), in.long32(), in.small(6)); break;
    case 3: GE_Resource_X3DTexture4(h, tex, v[0], v[1], v[2] + 64, v[3], v[4], v[5] + 64, v[6], v[7], v[8] + 64, v[9], v[10], v[11] + 64, in.long32(), in.long32(), in.long32() & 0x3FFFF, in.long32(), in.long32(), in.small(6)); break;
    case 4: GE_Resource_X3DTextureFat4(h, tex, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], in.long32(), 0, 0, 0); break;
    case 5: GE_Resource_X3DLight(h, v[0], v[1], v[2], v[3], in.long32()); break;
    default: GE_Resource_X3DRender(h, tex, in.small(8), in.coord(), in.coord(), in.long32()); break;
  }
}

// Needs no World because these calls take plain numbers and texts, not handles.
void pure(Input& in) {
  int32_t a = in.long32(), b = in.long32(), c = in.long32(), d = in.long32();
  double h, s, v;
  int32_t r, g, bl;
  switch (in.small(6)) {
    case 0: GE_Color_Mix2(a, b, c, d), GE_Color_Mix(a, b, c), GE_Color_Shade(a, b), GE_Color_AddTrans(a, b, c); break;
    case 1: GE_Color_RGB2HSV(a, b, c, &h, &s, &v); break;
    case 2: GE_Color_HSV2RGB(in.number() * 1000, in.number(), in.number() * 1e6, &r, &g, &bl); break;
    case 3: GE_Color_Recolor(a, b), GE_Tool_LongAdd(c, d); break;
    // Covers draws 4 and 5, so this call comes up twice as often as the other cases.
    default: {
      char out[16];
      std::string salt = in.text(), password = in.text();
      GE_DESCrypt(out, salt.c_str(), password.c_str());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  // Built anew for each input, and its destructor empties the process-wide handle table of what
  // the run registered, so one run doesn't depend on the last.
  World w;
  // The step limit bounds the time spent on long inputs; short ones end when their bytes are used
  // up.
  for (int step = 0; step < 200 && in.more(); ++step) {
    switch (in.small(8)) {
      // Tree calls get two of the eight draws, as they are what fills the pool of node handles for
      // the other groups.
      case 0: case 1: tree(w, in); break;
      case 2: drawing(w, in); break;
      case 3: filters(w, in); break;
      case 4: pictures(w, in); break;
      case 5: strings(w, in); break;
      case 6: x3d(w, in); break;
      default: pure(in); break;
    }
  }
  return 0;
}
