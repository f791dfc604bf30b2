// The 3D renderer on arbitrary points, texel coordinates, sizes, flags and draw parameters (NaN,
// huge values, depths near 0): every routine stays inside the buffers, layers and textures it is
// given, whatever it is asked to draw.
#include <cstdint>
#include <cstring>

#include "engine/data/Resource.h"
#include "engine/data/Vector.h"

namespace {

using namespace zrv::nerrix;

// Turns the input into a script of drawing calls. Input hands out the bytes in order and gives 0
// once they are used up, so a read past the end still yields a value. The entry point first sizes
// and clears a buffer, then builds one texture and one node with layers of its own. Each round of
// its loop then takes a mode, a transparency, flags and a selector, and draws with further values
// from the same bytes. The buffer, texture and layers last for the whole input, so later calls
// meet what earlier ones left.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  int32_t long32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return static_cast<int32_t>(v);
  }
  // Mostly modest values, sometimes any bit pattern at all (NaN, infinities, huge, tiny).
  double number() {
    // Kinds 0 to 199 take four more bytes but keep only the low 16 bits, signed, divided by 1 to
    // 4. Kind 5 with low bits 0xFFFE gives -2 / 2 = -1. Kinds from 200 take eight bytes as the raw
    // pattern of a double.
    const uint8_t kind = byte();
    if (kind < 200) return static_cast<double>(static_cast<int16_t>(long32() & 0xFFFF)) / (kind % 4 + 1);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  VECTOR vec() {
    const double x = number(), y = number(), z = number();
    return {x, y, z};
  }
};

RESOURCE texture(Input& in) {
  static constexpr int32_t kWidths[] = {1, 2, 3, 4, 5, 8, 16, 48, 64, 256};
  const int32_t w = kWidths[in.byte() % 10];
  const int32_t h = 1 + in.byte() % 20;
  RESOURCE t(w, h, "texture");
  // Gives each pixel its own value: pixel 3 is 0x030303. The largest index, 256 * 20 - 1, still
  // fits 32 bits.
  for (int32_t i = 0; i < t.pixelCount; ++i) t.longData[i] = 0x10101u * static_cast<uint32_t>(i);
  return t;
}

RESOURCE layered(Input& in, int32_t w, int32_t h) {
  RESOURCE node(w, h, "layers");
  for (int i = 0; i < 4; ++i) {
    // Layers a little smaller or larger than the size layer.
    const int32_t lw = i == 0 ? w : w + static_cast<int8_t>(in.byte()) % 3;
    const int32_t lh = i == 0 ? h : h + static_cast<int8_t>(in.byte()) % 3;
    node.ADD(RESOURCE(lw < 1 ? 1 : lw, lh < 1 ? 1 : lh, "layer"));
  }
  node.param1 = in.byte() % 40;
  RESOURCE& depth = node.GET(2);
  // Depths may be any 32-bit pattern, and become 0 once the input runs out.
  for (int32_t i = 0; i < depth.pixelCount; ++i) depth.longData[i] = static_cast<uint32_t>(in.long32());
  return node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Input in{data, size};
  const int32_t w = 1 + in.byte() % 40, h = 1 + in.byte() % 40;
  RESOURCE buffer;
  buffer.X3DCREATE(w, h);
  buffer.X3DCLEAR(static_cast<uint32_t>(in.long32()), static_cast<uint32_t>(in.long32()),
                  static_cast<uint32_t>(in.long32()));
  RESOURCE tex = texture(in);
  RESOURCE layers = layered(in, w, h);
  // A round takes at least four bytes, so the loop ends after at most 1024 rounds.
  while (in.at < in.size) {
    // The signed remainder also gives negative modes: byte 0xFF becomes -1.
    const int32_t mode = static_cast<int8_t>(in.byte()) % 4;
    const auto transparency = in.byte();
    const uint8_t flags = in.byte();
    switch (in.byte() % 8) {
      case 0:
        buffer.X3DTEXTURELINE(tex, in.long32(), in.long32(), in.long32(), in.long32(), in.long32(), in.long32(),
                              in.long32(), in.long32(), in.long32(), mode, 0, transparency);
        break;
      case 1: {
        VECTOR p[3] = {in.vec(), in.vec(), in.vec()};
        VECTOR t[3] = {in.vec(), in.vec(), in.vec()};
        VECTOR n = in.vec();
        // Without its flag bit, each value is -100 and takes no input, the same pair the
        // four-point calls pass.
        const double facing = flags & 4 ? in.number() : -100, tilt = flags & 8 ? in.number() : -100;
        buffer.X3DTEXTURE3SKIN(tex, p, t, flags & 1, flags & 2, mode, 0, transparency, flags & 16 ? &n : nullptr,
                               facing, tilt, in.byte() % 6);
        break;
      }
      case 2: {
        const VECTOR p[4] = {in.vec(), in.vec(), in.vec(), in.vec()};
        const VECTOR t[4] = {in.vec(), in.vec(), in.vec(), in.vec()};
        // The texel coordinates are already read here, so both variants use up the same amount of
        // input.
        if (flags & 32) {
          buffer.X3DTEXTURE4(tex, p, flags & 1, flags & 2, mode, 0, transparency, nullptr, -100, -100, 0);
        } else {
          buffer.X3DTEXTURE4SKIN(tex, p, t, flags & 1, flags & 2, mode, 0, transparency, nullptr, -100, -100, 0);
        }
        break;
      }
      case 3: {
        const VECTOR p[4] = {in.vec(), in.vec(), in.vec(), in.vec()};
        RESOURCE& target = flags & 64 ? buffer : layers;
        if (flags & 1) {
          target.X3DFAT4(p, tex, flags & 2);
        } else {
          target.X3DFAT(p, tex, flags & 2);
        }
        break;
      }
      case 4: {
        const VECTOR pos = in.vec();
        const double radius = in.number();
        RESOURCE& target = flags & 64 ? buffer : layers;
        if (flags & 1) {
          target.X3DLIGHT(pos, radius, static_cast<uint32_t>(in.long32()));
        } else {
          target.X3DFLASHLIGHT(pos, radius, static_cast<uint32_t>(in.long32()));
        }
        break;
      }
      case 5: {
        // With the lowest flag bit clear, the target is one pixel wider than the buffer.
        RESOURCE target(flags & 1 ? w : w + 1, h, "target");
        buffer.X3DRENDER(target, in.long32(), in.long32(), in.long32(), 0);
        break;
      }
      case 6: {
        const int32_t side = 1 + in.byte() % 12;
        RESOURCE maps[13];
        for (RESOURCE& m : maps) {
          m = RESOURCE(side, side, "map");
          // Map values run from -3 to 3, and the cast turns -1 into 0xFFFFFFFF.
          for (int32_t i = 0; i < m.pixelCount; ++i) m.longData[i] = static_cast<uint32_t>(in.long32() % 4);
        }
        RESOURCE textures;
        textures.ADD(RESOURCE(4, 4, "none"));
        textures.ADD(tex);
        RESOURCE sizes;
        sizes.ADD(tex);
        sizes.ADD(RESOURCE(8, 8, "small"));
        textures.ADD(sizes);
        VECTOR pos = in.vec();
        MATRIX view, toCamera;
        view.SET_ROTATE_Y(in.number());
        toCamera.SET_ROTATE_Y(in.number());
        // Remainders keep the sign, so these last three arguments stay within 99999, 9999 and 999
        // either side of 0.
        buffer.X3DTERRAIN(pos, view, toCamera, maps[0], maps[1], maps[2], maps[3], maps[4], maps[5], maps[6], maps[7],
                          maps[8], maps[9], maps[10], maps[11], maps[12], textures,
                          static_cast<int8_t>(in.byte()), static_cast<int8_t>(in.byte()),
                          static_cast<int8_t>(in.byte()), static_cast<int8_t>(in.byte()) % 4, in.long32() % 100000,
                          in.long32() % 10000, in.long32() % 1000);
        break;
      }
      default:
        buffer.X3DCLEARZ();
        buffer.X3DNEXT();
        break;
    }
  }
  return 0;
}
