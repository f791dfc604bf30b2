// Picture files built byte by byte for the decoder tests, so that each case shows the one field it
// is about; our own writers are tested against the decoders separately.
#pragma once

#include <cstdint>
#include <functional>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace zrv::draw::fixtures {

using ByteList = std::vector<uint8_t>;

// The run-time error number f raises, 0 when it raises none.
inline int errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

inline void le16(ByteList& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void le32(ByteList& b, uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

// A DIB: info header of headerSize bytes (40, 108, 124, or 12 for the core header), optional masks
// after a 40-byte header, palette (0x00RRGGBB entries), then the pixel bytes as given.
struct Dib {
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  std::vector<uint32_t> masks;  // written after a 40-byte header, or inside a V4/V5 header
  std::vector<uint32_t> palette;
  ByteList pixels;

  ByteList bytes() const {
    ByteList b;
    le32(b, headerSize);
    if (headerSize == 12) {
      le16(b, static_cast<uint32_t>(width));
      le16(b, static_cast<uint32_t>(height));
      le16(b, 1);
      le16(b, bits);
      for (uint32_t c : palette) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c >> 16));
      }
    } else {
      le32(b, static_cast<uint32_t>(width));
      le32(b, static_cast<uint32_t>(height));
      le16(b, 1);
      le16(b, bits);
      le32(b, compression);
      le32(b, static_cast<uint32_t>(pixels.size()));
      le32(b, 0);
      le32(b, 0);
      le32(b, colorsUsed);
      le32(b, 0);
      if (headerSize == 40) {
        for (uint32_t m : masks) le32(b, m);
      } else {
        for (size_t i = 0; i < 4; ++i) le32(b, i < masks.size() ? masks[i] : 0);
        b.resize(b.size() + (headerSize - 56), 0);
      }
      for (uint32_t c : palette) le32(b, c);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }

  // As a ".bmp" file; offset overrides the pixel offset of the file header.
  ByteList file(int64_t offset = -1) const {
    ByteList dib = bytes();
    ByteList b{'B', 'M'};
    le32(b, static_cast<uint32_t>(14 + dib.size()));
    le32(b, 0);
    le32(b, offset >= 0 ? static_cast<uint32_t>(offset) : static_cast<uint32_t>(14 + dib.size() - pixels.size()));
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
  }
};

// An icon or cursor file of the given entry blobs; hot spots go in the planes/bits fields.
struct IcoEntry {
  ByteList data;
  uint8_t width = 0;
  uint8_t height = 0;
  uint16_t hotX = 1;
  uint16_t hotY = 32;
};
inline ByteList icoFile(const std::vector<IcoEntry>& entries, uint16_t type = 1) {
  ByteList b;
  le16(b, 0);
  le16(b, type);
  le16(b, static_cast<uint32_t>(entries.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const auto& e : entries) {
    b.push_back(e.width);
    b.push_back(e.height);
    b.push_back(0);
    b.push_back(0);
    le16(b, e.hotX);
    le16(b, e.hotY);
    le32(b, static_cast<uint32_t>(e.data.size()));
    le32(b, offset);
    offset += static_cast<uint32_t>(e.data.size());
  }
  for (const auto& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

// ---- PNG with stored (uncompressed) deflate blocks ----------------------------------------

inline uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void pngChunk(ByteList& out, const char* type, const ByteList& data) {
  ByteList body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  uint32_t n = static_cast<uint32_t>(data.size());
  out.push_back(static_cast<uint8_t>(n >> 24));
  out.push_back(static_cast<uint8_t>(n >> 16));
  out.push_back(static_cast<uint8_t>(n >> 8));
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), body.begin(), body.end());
  uint32_t c = crc32(body.data(), body.size());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(c >> s));
}

// An 8-bit RGBA PNG of the pixels (0xAARRGGBB, top row first).
inline ByteList pngRgba(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
  ByteList raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t p = pixels[y * width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
      raw.push_back(static_cast<uint8_t>(p >> 24));
    }
  }
  ByteList z{0x78, 0x01};
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    z.push_back(at + n == raw.size() ? 1 : 0);
    le16(z, static_cast<uint32_t>(n));
    le16(z, static_cast<uint32_t>(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b2 = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b2 = (b2 + a) % 65521;
  }
  uint32_t adler = (b2 << 16) | a;
  for (int s = 24; s >= 0; s -= 8) z.push_back(static_cast<uint8_t>(adler >> s));

  ByteList out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ByteList ihdr;
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  pngChunk(out, "IHDR", ihdr);
  pngChunk(out, "IDAT", z);
  pngChunk(out, "IEND", {});
  return out;
}

// ---- GIF with LZW codes that never grow past the first width ---------------------------------

// A GIF of one frame: palette of 2^bits entries (0x00RRGGBB), the frame's indices top row first
// (in interlaced order when interlaced is set, as the file stores them), optional transparent
// index. The LZW stream sends a clear code before the table would widen the codes, which every
// decoder must accept.
inline ByteList gifFile(uint16_t screenW, uint16_t screenH, uint16_t left, uint16_t top, uint16_t w, uint16_t h,
                        int bits, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices,
                        int transparent = -1, bool interlaced = false) {
  ByteList b{'G', 'I', 'F', '8', '9', 'a'};
  le16(b, screenW);
  le16(b, screenH);
  b.push_back(static_cast<uint8_t>(0x80 | (bits - 1)));
  b.push_back(0);
  b.push_back(0);
  for (int i = 0; i < (1 << bits); ++i) {
    uint32_t c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : 0;
    b.push_back(static_cast<uint8_t>(c >> 16));
    b.push_back(static_cast<uint8_t>(c >> 8));
    b.push_back(static_cast<uint8_t>(c));
  }
  if (transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(transparent), 0});
  b.push_back(0x2C);
  le16(b, left);
  le16(b, top);
  le16(b, w);
  le16(b, h);
  b.push_back(interlaced ? 0x40 : 0);
  const int minCode = bits < 2 ? 2 : bits;
  b.push_back(static_cast<uint8_t>(minCode));
  const uint32_t clear = 1u << minCode;
  const int width = minCode + 1;
  ByteList codes;
  uint32_t acc = 0;
  int nbits = 0;
  auto emit = [&](uint32_t code) {
    acc |= code << nbits;
    nbits += width;
    while (nbits >= 8) {
      codes.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      nbits -= 8;
    }
  };
  emit(clear);
  uint32_t sinceClear = 0;
  for (uint8_t idx : indices) {
    // Each code adds a table entry; the next code would need a wider width after clear+2+room.
    if (sinceClear == (1u << width) - clear - 2) {
      emit(clear);
      sinceClear = 0;
    }
    emit(idx);
    ++sinceClear;
  }
  emit(clear + 1);
  if (nbits > 0) codes.push_back(static_cast<uint8_t>(acc));
  for (size_t at = 0; at < codes.size(); at += 255) {
    size_t n = std::min<size_t>(255, codes.size() - at);
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), codes.begin() + static_cast<long>(at), codes.begin() + static_cast<long>(at + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// ---- program files with icon resources -----------------------------------------------------

struct Res {
  uint16_t id;
  ByteList data;
};

// A 1-bit icon DIB of n x n, every pixel of the given colour.
inline ByteList solidIcon(int n, uint32_t color) {
  Dib d;
  d.width = n;
  d.height = 2 * n;
  d.bits = 1;
  d.palette = {color, color};
  const size_t stride = static_cast<size_t>(((n + 31) / 32) * 4);
  d.pixels.assign(stride * static_cast<size_t>(n) * 2, 0);
  return d.bytes();
}

// An icon group naming single icons by number.
inline ByteList group(const std::vector<std::pair<uint16_t, int>>& members) {
  ByteList b;
  le16(b, 0);
  le16(b, 1);
  le16(b, static_cast<uint32_t>(members.size()));
  for (auto [id, n] : members) {
    b.insert(b.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n), 2, 0});
    le16(b, 1);
    le16(b, 1);
    le32(b, 0);
    le16(b, id);
  }
  return b;
}

// The resource section of a PE file: root -> types 3 and 14 -> names -> one language each.
inline ByteList resourceSection(const std::vector<Res>& icons, const std::vector<Res>& groups, uint32_t rva) {
  ByteList b;
  auto dirHeader = [&](uint16_t ids) {
    b.resize(b.size() + 12, 0);
    le16(b, 0);
    le16(b, ids);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
  };
  dirHeader(2);
  size_t rootEntries = b.size();
  b.resize(b.size() + 16, 0);
  std::vector<const std::vector<Res>*> types{&icons, &groups};
  const uint32_t typeIds[2] = {3, 14};
  std::vector<std::pair<size_t, const ByteList*>> dataFixups;
  for (int t = 0; t < 2; ++t) {
    put32(rootEntries + 8 * static_cast<size_t>(t), typeIds[t]);
    put32(rootEntries + 8 * static_cast<size_t>(t) + 4, 0x80000000u | static_cast<uint32_t>(b.size()));
    const auto& list = *types[static_cast<size_t>(t)];
    dirHeader(static_cast<uint16_t>(list.size()));
    size_t nameEntries = b.size();
    b.resize(b.size() + 8 * list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i) {
      put32(nameEntries + 8 * i, list[i].id);
      put32(nameEntries + 8 * i + 4, 0x80000000u | static_cast<uint32_t>(b.size()));
      dirHeader(1);
      le32(b, 1033);
      le32(b, static_cast<uint32_t>(b.size() + 4));  // the data entry follows
      dataFixups.emplace_back(b.size(), &list[i].data);
      b.resize(b.size() + 16, 0);
    }
  }
  for (auto [at, data] : dataFixups) {
    put32(at, rva + static_cast<uint32_t>(b.size()));
    put32(at + 4, static_cast<uint32_t>(data->size()));
    b.insert(b.end(), data->begin(), data->end());
  }
  return b;
}

inline ByteList peFile(const std::vector<Res>& icons, const std::vector<Res>& groups, bool plus = false) {
  const uint32_t rva = 0x1000;
  ByteList rsrc = resourceSection(icons, groups, rva);
  ByteList b(0x40, 0);
  b[0] = 'M';
  b[1] = 'Z';
  b[0x3C] = 0x40;
  b.insert(b.end(), {'P', 'E', 0, 0});
  const uint16_t optSize = plus ? 240 : 224;
  le16(b, plus ? 0x8664 : 0x14C);
  le16(b, 1);
  le32(b, 0);
  le32(b, 0);
  le32(b, 0);
  le16(b, optSize);
  le16(b, 0x2102);
  size_t opt = b.size();
  b.resize(opt + optSize, 0);
  b[opt] = plus ? 0x0B : 0x0B;
  b[opt + 1] = plus ? 0x02 : 0x01;
  size_t count = opt + (plus ? 108 : 92);
  b[count] = 16;
  size_t dirs = opt + (plus ? 112 : 96);
  for (int k = 0; k < 4; ++k) {
    b[dirs + 16 + static_cast<size_t>(k)] = static_cast<uint8_t>(rva >> (8 * k));
    b[dirs + 20 + static_cast<size_t>(k)] = static_cast<uint8_t>(rsrc.size() >> (8 * k));
  }
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  b.insert(b.end(), name, name + 8);
  le32(b, static_cast<uint32_t>(rsrc.size()));
  le32(b, rva);
  le32(b, static_cast<uint32_t>(rsrc.size()));
  le32(b, 0x200);
  b.resize(b.size() + 16, 0);
  b.resize(0x200, 0);
  b.insert(b.end(), rsrc.begin(), rsrc.end());
  return b;
}

// A 16-bit NE file with the same resources, in 16-byte units.
inline ByteList neFile(const std::vector<Res>& icons, const std::vector<Res>& groups) {
  ByteList b(0x40, 0);
  b[0] = 'M';
  b[1] = 'Z';
  b[0x3C] = 0x40;
  ByteList ne(0x40, 0);
  ne[0] = 'N';
  ne[1] = 'E';
  ne[0x24] = 0x40;  // the resource table follows the header
  b.insert(b.end(), ne.begin(), ne.end());
  ByteList table;
  le16(table, 4);
  size_t tableSize = 2 + (8 + 12 * icons.size()) + (8 + 12 * groups.size()) + 2;
  size_t dataAt = (0x80 + tableSize + 15) / 16 * 16;
  ByteList data;
  auto type = [&](uint16_t id, const std::vector<Res>& list) {
    le16(table, 0x8000u | id);
    le16(table, static_cast<uint32_t>(list.size()));
    le32(table, 0);
    for (const Res& r : list) {
      le16(table, static_cast<uint32_t>((dataAt + data.size()) / 16));
      le16(table, static_cast<uint32_t>((r.data.size() + 15) / 16));
      le16(table, 0x30);
      le16(table, 0x8000u | r.id);
      le32(table, 0);
      data.insert(data.end(), r.data.begin(), r.data.end());
      data.resize((data.size() + 15) / 16 * 16, 0);
    }
  };
  type(3, icons);
  type(14, groups);
  le16(table, 0);
  b.insert(b.end(), table.begin(), table.end());
  b.resize(dataAt, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

}  // namespace zrv::draw::fixtures
