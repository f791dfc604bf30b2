/*
 * Decodes a RIFF/WAVE image into interleaved float samples between -1 and 1. The reader walks the
 * chunks in file order, takes the layout from "fmt " and returns as soon as it has converted the
 * first "data" chunk, so later chunks are not looked at. The file variant loads the whole file
 * into memory and passes it on.
 */
#include "platform/devices/WaveFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zrv::devices {

namespace {

// Does no bounds check: the caller makes sure that four bytes exist from `at` on.
uint32_t le32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// A wave file beyond this many channels is no sound this reader plays.
constexpr uint16_t kMostChannels = 32;

// Expects a format and width that readWave() has accepted: any float that is not 32 bits wide is
// read as 64, and any other PCM width as 32.
float sampleAt(const unsigned char* p, uint16_t format, uint16_t bits) {
  if (format == kFormatFloat) {
    if (bits == 32) {
      float f;
      uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[3]) << 24;
      std::memcpy(&f, &u, sizeof f);
      // Only a NaN differs from itself; it becomes silence, as clamp would let it through.
      return f == f ? std::clamp(f, -1.0f, 1.0f) : 0.0f;  // louder than full scale is full scale
    }
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d == d ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
  }
  switch (bits) {
    // Eight-bit samples are unsigned with silence at 128, so 0 gives -1.0 and 192 gives 0.5.
    case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16: return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8)) / 32768.0f;
    case 24: {
      // The three bytes go into the upper part of the word, so that the shift back by 8 carries
      // the sign down: FF FF FF becomes FFFFFF00, then -1.
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24) >> 8;
      return static_cast<float>(v) / 8388608.0f;
    }
    default: {
      const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
      // Divided as a double, since a float can't hold every 32-bit integer; only the result is
      // rounded.
      return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
  }
}

}  // namespace

std::optional<WaveSound> readWave(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string_view id = b.substr(at, 4);
    const uint32_t size = le32(b, at + 4);
    const size_t body = at + 8;
    // The loop condition guarantees the eight header bytes, so this can't go below zero. The
    // declared size may still be larger than what is left.
    const size_t available = b.size() - body;
    if (id == "fmt ") {
      if (size < 16 || available < 16) return std::nullopt;
      format = le16(b, body);
      channels = le16(b, body + 2);
      rate = le32(b, body + 4);
      bits = le16(b, body + 14);
      if (format == kFormatExtensible) {
        if (size < 40 || available < 40) return std::nullopt;
        format = le16(b, body + 24);  // the sub-format's first two bytes carry the plain format
      }
      haveFormat = true;
    } else if (id == "data") {
      // The samples can't be read without their layout, so a "data" chunk ahead of "fmt " is
      // refused. The channel and width checks also keep bytesPerFrame from being zero.
      if (!haveFormat || channels == 0 || channels > kMostChannels || rate == 0 || rate > 768000) return std::nullopt;
      const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool flt = format == kFormatFloat && (bits == 32 || bits == 64);
      if (!pcm && !flt) return std::nullopt;
      const size_t bytesPerFrame = static_cast<size_t>(bits / 8) * channels;
      // A data chunk cut short, or declared too long, plays as far as its bytes go. An incomplete
      // last frame is dropped: 10 bytes of 16-bit stereo make 2 frames, or 4 samples.
      const size_t length = std::min<size_t>(size, available);
      const size_t frames = length / bytesPerFrame;
      WaveSound sound;
      sound.rate = static_cast<int32_t>(rate);
      sound.channels = channels;
      sound.samples.resize(frames * channels);
      const auto* p = reinterpret_cast<const unsigned char*>(b.data() + body);
      for (size_t i = 0; i < sound.samples.size(); ++i) sound.samples[i] = sampleAt(p + i * (bits / 8), format, bits);
      return sound;
    }
    // Chunks are padded to an even length.
    const uint64_t next = static_cast<uint64_t>(body) + size + (size & 1u);
    // The sum is 64 bits wide so that a huge declared size can't wrap round and send the walk
    // backwards. With a body at 20 and a size of 5, the next chunk starts at 26.
    if (next > b.size()) break;
    at = static_cast<size_t>(next);
  }
  return std::nullopt;
}

std::optional<WaveSound> readWaveFile(const std::string& path) {
  // A folder opens as a stream on the host but fails on reading, and reading through stream
  // iterators throws: only regular files are read, and a failed read is no sound.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<size_t>(in.gcount()));
  // The last, partial chunk also ends in a failed read, so only bad() marks a real error.
  if (in.bad()) return std::nullopt;
  return readWave(bytes);
}

}  // namespace zrv::devices
