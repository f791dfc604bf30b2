/*
 * Builds 128-bit identifiers from random bytes, from a name or from text, and writes them out as
 * text. The three makers each fill a 16-byte buffer in the order the digits are written and turn
 * it into fields through one shared helper; the random and name-based ones first stamp version
 * bits into the buffer. No state is kept between calls.
 */
#include "platform/Guid.h"

#include <sys/random.h>

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "platform/Random.h"

namespace zrv {
namespace {

// Reads the high byte first whatever the machine's byte order, so toString prints the bytes in
// buffer order. b must hold 16 bytes.
Guid fromBytes(const uint8_t* b) {
  Guid g;
  g.data1 = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  g.data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
  g.data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
  std::memcpy(g.data4.data(), b + 8, 8);
  return g;
}

// Must run before fromBytes. With version 4, 0xAB in byte 6 becomes 0x4B and 0xFF in byte 8
// becomes 0xBF.
void setVersion(uint8_t* b, int version) {
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | (version << 4));
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Guid Guid::create() {
  uint8_t b[16];
  size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // Fills what getrandom left open; with got at 14, the copy is cut to 2 bytes.
  for (size_t i = got; i < sizeof b; i += 4) {
    uint32_t w = random::secureWord();
    std::memcpy(b + i, &w, std::min<size_t>(4, sizeof b - i));
  }
  setVersion(b, 4);
  return fromBytes(b);
}

Guid Guid::fromName(std::string_view name) {
  // Two independent 64-bit FNV-1a passes give the 128 bits; marked as a name-based identifier.
  uint64_t h1 = 1469598103934665603ull, h2 = 0x84222325cbf29ce4ull;
  // The cast stops bytes from 0x80 up being sign-extended. Changing any step here changes the
  // identifiers of named classes.
  for (char c : name) {
    h1 = (h1 ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h2 = (h2 ^ static_cast<unsigned char>(c)) * 0x100000001b3ull + 0x9E3779B97F4A7C15ull;
  }
  uint8_t b[16];
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<uint8_t>(h1 >> (56 - 8 * i));
    b[8 + i] = static_cast<uint8_t>(h2 >> (56 - 8 * i));
  }
  setVersion(b, 5);
  return fromBytes(b);
}

std::optional<Guid> Guid::parse(std::string_view t) {
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return std::nullopt;
  uint8_t b[16];
  size_t k = 0;
  for (size_t i = 0; i < t.size();) {
    if (t[i] == '-') {
      ++i;
      continue;
    }
    int hi = hexValue(t[i]), lo = hexValue(t[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b[k++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  return fromBytes(b);
}

std::string Guid::toString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
  return buf;
}

bool Guid::isNull() const { return *this == Guid{}; }

size_t GuidHash::operator()(const Guid& g) const noexcept {
  uint64_t a;
  std::memcpy(&a, g.data4.data(), 8);
  return static_cast<size_t>(a ^ (uint64_t{g.data1} << 32) ^ (uint64_t{g.data2} << 16) ^ g.data3);
}

}  // namespace zrv
