// The files a movie plays (a plain bitmap, a tone), and what SDL's disk driver heard of it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zrv::test {

inline void put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 24-bit bitmap: the colour (0xRRGGBB) darkening from left to right.
inline std::string bitmap(int width, int height, uint32_t rgb) {
  const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  std::string b = "BM";
  put32(b, 54 + row * static_cast<uint32_t>(height));
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, static_cast<uint32_t>(width));
  put32(b, static_cast<uint32_t>(height));
  put16(b, 1);
  put16(b, 24);
  for (int i = 0; i < 6; ++i) put32(b, 0);
  for (int y = 0; y < height; ++y) {
    std::string line;
    for (int x = 0; x < width; ++x) {
      const uint32_t f = 255 - static_cast<uint32_t>(x * 160 / width);
      line.push_back(static_cast<char>((rgb & 0xFF) * f / 255));
      line.push_back(static_cast<char>(((rgb >> 8) & 0xFF) * f / 255));
      line.push_back(static_cast<char>(((rgb >> 16) & 0xFF) * f / 255));
    }
    line.resize(row, '\0');
    b += line;
  }
  return b;
}

// A mono 16-bit tone of 440 Hz.
inline std::string toneWave(int rate, double seconds) {
  const auto frames = static_cast<uint32_t>(rate * seconds);
  std::string w = "RIFF";
  put32(w, 36 + frames * 2);
  w += "WAVEfmt ";
  put32(w, 16);
  put16(w, 1);
  put16(w, 1);
  put32(w, static_cast<uint32_t>(rate));
  put32(w, static_cast<uint32_t>(rate * 2));
  put16(w, 2);
  put16(w, 16);
  w += "data";
  put32(w, frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    put16(w, static_cast<uint16_t>(static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate))));
  return w;
}

inline size_t fileSize(const std::string& path) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<size_t>(n);
}

// Stereo frames of 32-bit floats with sound in the disk driver's output from byte `from` on.
inline size_t heardFrames(const std::string& path, size_t from) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t heard = 0;
  for (size_t at = from - from % 8; at + 8 <= bytes.size(); at += 8) {
    float l = 0;
    float r = 0;
    std::memcpy(&l, bytes.data() + at, 4);
    std::memcpy(&r, bytes.data() + at + 4, 4);
    if (std::fabs(l) > 1e-4f || std::fabs(r) > 1e-4f) ++heard;
  }
  return heard;
}

}  // namespace zrv::test
