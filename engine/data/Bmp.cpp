// BMP import and export of resource nodes.
//
// Import takes uncompressed 8-bit and 24-bit files, bottom-up or top-down, into plain memory: the
// pixels, then a 256-word palette area (0x00RRGGBB), which an 8-bit import fills and whose index
// it also keeps in each pixel's alpha byte. The whole header is read before the node is touched,
// so a refused file (wrong signature, compression, depth or size) leaves the node as it was.
// Export writes 24 bits with a 56-byte header block: two zero bytes stand between the information
// header and the first row, and the pixel offset says so.
#include <cstring>
#include <vector>

#include "engine/data/Resource.h"

namespace zrv::nerrix {

namespace {

struct BmpHeader {
  uint8_t b = 0, m = 0;
  uint32_t fileSize = 0;
  uint32_t offset = 0;
  uint32_t infoSize = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bits = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xRes = 0, yRes = 0;
  uint32_t colorsUsed = 0;
  uint32_t important = 0;
};

template <typename T>
void field(QZFILE& in, T& v) {
  unsigned char b[sizeof(T)];
  if (in.READ(b, sizeof(T))) std::memcpy(&v, b, sizeof(T));
}

template <typename T>
void put(std::vector<unsigned char>& out, T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.insert(out.end(), b, b + sizeof(T));
}

// Drops n bytes of the stream (fewer when it ends).
void skip(QZFILE& in, int64_t n) {
  char scrap[4096];
  while (n > 0) {
    auto part = static_cast<int32_t>(n < 4096 ? n : 4096);
    if (!in.READ(scrap, part)) return;
    n -= part;
  }
}

}  // namespace

enm_ReturnCode RESOURCE::IMPORT(const char* path) {
  QZFILE in;
  STRING file(path);
  if (!in.EXISTS(file)) return ID_Return_NotDone;
  in.OPENINPUT(file);
  BmpHeader h;
  uint8_t reserved = 0;
  field(in, h.b);
  field(in, h.m);
  field(in, h.fileSize);
  for (int i = 0; i < 4; ++i) field(in, reserved);
  field(in, h.offset);
  field(in, h.infoSize);
  field(in, h.width);
  field(in, h.height);
  field(in, h.planes);
  field(in, h.bits);
  field(in, h.compression);
  field(in, h.imageSize);
  field(in, h.xRes);
  field(in, h.yRes);
  field(in, h.colorsUsed);
  field(in, h.important);
  int64_t consumed = 54;

  const bool topDown = h.height < 0;
  const int64_t w = h.width;
  const int64_t rows = topDown ? -int64_t{h.height} : h.height;
  if (h.b != 'B' || h.m != 'M' || h.compression != 0 || (h.bits != 8 && h.bits != 24) || w < 1 || rows == 0 ||
      w * rows * 4 + 1024 > INT32_MAX)
    return ID_Return_NotDone;

  CLEAR();
  type = ID_ResType_Bitmap;
  name = path;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(rows);
  pixelCount = width * height;
  // Rows a short file lacks stay 0.
  int32_t bytes = pixelCount * 4 + 1024;
  setBlock(new char[static_cast<size_t>(bytes)](), bytes);
  uint32_t* palette = longData + pixelCount;

  if (h.bits == 8) {
    param2 = 8;
    // A longer information header comes before the palette.
    if (h.infoSize > 40) {
      skip(in, int64_t{h.infoSize} - 40);
      consumed += int64_t{h.infoSize} - 40;
    }
    uint32_t entries = h.colorsUsed == 0 || h.colorsUsed > 256 ? 256 : h.colorsUsed;
    for (uint32_t i = 0; i < entries; ++i) {
      unsigned char q[4] = {0, 0, 0, 0};
      if (in.READ(q, 4)) consumed += 4;
      palette[i] = (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
    }
  } else {
    param2 = 24;
  }
  if (h.offset > consumed) skip(in, int64_t{h.offset} - consumed);

  const int32_t rowBytes = h.bits == 8 ? width : width * 3;
  const int32_t stride = (rowBytes + 3) & ~3;
  std::vector<unsigned char> row(static_cast<size_t>(stride));
  for (int64_t i = 0; i < rows; ++i) {
    int64_t y = topDown ? i : rows - 1 - i;
    std::memset(row.data(), 0, row.size());
    // A short read keeps what arrived (the last row may lack its padding); the rows after it
    // stay 0.
    const bool more = in.READ(row.data(), stride);
    uint32_t* out = longData + y * width;
    if (h.bits == 8) {
      for (int32_t x = 0; x < width; ++x) out[x] = (uint32_t{row[x]} << 24) | (palette[row[x]] & 0xFFFFFFu);
    } else {
      const unsigned char* p = row.data();
      for (int32_t x = 0; x < width; ++x, p += 3) out[x] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    if (!more) break;
  }
  in.CLOSE();
  return ID_Return_Done;
}

enm_ReturnCode RESOURCE::IMPORT(const char* path, const char* alphaPath) {
  if (!IMPORT(path)) return ID_Return_NotDone;
  RESOURCE mask;
  if (!mask.IMPORT(alphaPath)) return ID_Return_NotDone;
  for (int32_t i = 0; i < pixelCount; ++i) {
    // A mask smaller than the picture gives alpha 0 where it has no pixel.
    uint32_t alpha = i < mask.pixelCount ? (mask.longData[i] >> 16) & 0xFFu : 0;
    longData[i] = (longData[i] & 0xFFFFFFu) | (alpha << 24);
  }
  return ID_Return_Done;
}

enm_ReturnCode RESOURCE::EXPORT(const char* path) const {
  const int64_t stride = (int64_t{width} * 3 + 3) & ~int64_t{3};
  const int64_t imageSize = stride * height;
  if (width < 0 || height < 0 || imageSize + 56 > UINT32_MAX) return ID_Return_NotDone;
  if (pixelCount > 0 && (!longData || int64_t{dataSize} < int64_t{width} * height * 4)) return ID_Return_NotDone;
  QZFILE out;
  if (!out.OPENOUTPUT(STRING(path))) return ID_Return_NotDone;
  std::vector<unsigned char> head;
  head.reserve(56);
  head.push_back('B');
  head.push_back('M');
  put(head, static_cast<uint32_t>(imageSize + 56));
  for (int i = 0; i < 4; ++i) head.push_back(0);
  put(head, uint32_t{56});
  put(head, uint32_t{40});
  put(head, width);
  put(head, height);
  put(head, uint16_t{1});
  put(head, uint16_t{24});
  put(head, uint32_t{0});
  put(head, static_cast<uint32_t>(imageSize));
  put(head, int32_t{2834});
  put(head, int32_t{2834});
  put(head, uint32_t{0});
  put(head, uint32_t{0});
  head.push_back(0);
  head.push_back(0);
  bool ok = out.WRITE(head.data(), static_cast<int32_t>(head.size()));
  // Rows go out in batches of about 256 KB: one write per row would cost a system call each.
  const auto rowBytes = static_cast<size_t>(stride);
  const size_t perBatch = rowBytes ? (rowBytes >= (256u << 10) ? 1 : (256u << 10) / rowBytes) : 1;
  std::vector<unsigned char> batch(rowBytes * perBatch);
  size_t filled = 0;
  for (int32_t y = height - 1; y >= 0 && ok; --y) {
    unsigned char* p = batch.data() + filled * rowBytes;
    const uint32_t* src = longData + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x, p += 3) {
      p[0] = static_cast<unsigned char>(src[x]);
      p[1] = static_cast<unsigned char>(src[x] >> 8);
      p[2] = static_cast<unsigned char>(src[x] >> 16);
    }
    for (size_t pad = static_cast<size_t>(width) * 3; pad < rowBytes; ++pad) *p++ = 0;
    if (++filled == perBatch || y == 0) {
      ok = out.WRITE(batch.data(), static_cast<int32_t>(filled * rowBytes));
      filled = 0;
    }
  }
  out.CLOSE();
  return ok ? ID_Return_Done : ID_Return_NotDone;
}

}  // namespace zrv::nerrix
