// Keyed byte scrambling of engine strings and the traditional DES-based crypt(3) password hash.
//
// Neither protects anything: the scrambling is a byte-wise addition any reader can undo, and the
// hash takes eight 7-bit characters and a 12-bit salt. Both stay for the texts and stored hashes of
// existing programs, not for new secrets.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "engine/bridge/Convert.h"
#include "engine/bridge/Vessik.h"

using namespace zrv::nerrix;
using namespace zrv::vessik;

namespace {

void scramble(int32_t stringHandle, int32_t keyHandle, int sign) {
  auto s = stringOf(stringHandle);
  auto key = stringOf(keyHandle);
  if (!s || !key) return;
  int32_t n = s->LEN();
  int32_t m = key->LEN();
  if (n <= 0 || m <= 0) return;  // an empty key adds zeros
  // The key may be the string itself; its bytes are taken before any is changed.
  const std::string keyBytes(key->buffer, static_cast<size_t>(m));
  const auto* k = reinterpret_cast<const unsigned char*>(keyBytes.data());
  auto* b = reinterpret_cast<unsigned char*>(s->buffer);
  for (int32_t i = 0, j = 0; i < n; ++i) {
    b[i] = static_cast<unsigned char>(b[i] + sign * k[j]);
    if (++j == m) j = 0;
  }
}

// ---- DES, as crypt(3) uses it: a zero block encrypted 25 times under the password, with the
// salt swapping pairs of bits of the expansion. Bits are numbered from the most significant one,
// as the standard's tables number them from 1.

constexpr uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kFp[64] = {40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31,
                             38, 6,  46, 14, 54, 22, 62, 30, 37, 5,  45, 13, 53, 21, 61, 29,
                             36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11, 51, 19, 59, 27,
                             34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};
constexpr uint8_t kSbox[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7, 0, 15, 7,  4,  14, 2,  13, 1,  10, 6, 12, 11,
     9,  5,  3,  8, 4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9, 7, 3, 10, 5,  0,  15, 12, 8,  2,  4,  9, 1,  7,
     5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,  8,  14, 12, 0,
     1,  10, 6,  9,  11, 5,  0,  14, 7,  11, 10, 4,  13, 1, 5,  8,  12, 6,  9,  3,  2,  15, 13, 8,  10, 1,
     3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,  6,  10, 2,  8,
     5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,  1,  10, 13, 0,
     6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15, 0,  3,  4,  7,
     2,  12, 1,  10, 14, 9,  10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,  3,  15, 0,  6,
     10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,  13, 1,  5,  0,
     15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14, 11, 8,  12, 7,
     1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12, 9,  5,  6,  1,
     13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,  4,  3,  2,  12,
     9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,  1,  10, 14, 3,
     5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,  6,  11, 13, 8,
     1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,  7,  4,  12, 5,
     6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,  2,  1,  14, 7,
     4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// The S-boxes followed by the permutation P: spTable[box][six input bits] is the box's four output
// bits already moved to where P puts them in the 32-bit result.
struct SpTable {
  uint32_t sp[8][64];
  SpTable() {
    for (int box = 0; box < 8; ++box) {
      for (int v = 0; v < 64; ++v) {
        int row = ((v >> 4) & 2) | (v & 1);
        int col = (v >> 1) & 15;
        uint32_t s = static_cast<uint32_t>(kSbox[box][row * 16 + col]) << (28 - 4 * box);
        uint32_t permuted = 0;
        for (int i = 0; i < 32; ++i)
          if (s & (1u << (32 - kP[i]))) permuted |= 1u << (31 - i);
        sp[box][v] = permuted;
      }
    }
  }
};

const SpTable& spTable() {
  static const SpTable table;
  return table;
}

// The 6-bit value of a salt character: the crypt(3) alphabet, the characters between its ranges
// continuing their numbering, anything else 0.
uint32_t saltValue(unsigned char c) {
  if (c < '.' || c > 'z') return 0;
  int v = c;
  if (v > 'Z') v -= 6;
  if (v > '9') v -= 7;
  return static_cast<uint32_t>(v - '.') & 63u;
}

char alphabet(uint32_t v) {
  int c = static_cast<int>(v) + '.';
  if (c > '9') c += 7;
  if (c > 'Z') c += 6;
  return static_cast<char>(c);
}

void desCrypt(char out[13], const char* salt, const char* password) {
  // Key: the first eight bytes, each moved up one bit (the top bit is lost).
  uint64_t key = 0;
  for (int i = 0, ended = 0; i < 8; ++i) {
    unsigned char c = ended ? 0 : static_cast<unsigned char>(password[i]);
    if (!c) ended = 1;
    key = (key << 8) | static_cast<uint8_t>(c << 1);
  }
  uint32_t c28 = 0, d28 = 0;
  for (int i = 0; i < 28; ++i) {
    c28 = (c28 << 1) | static_cast<uint32_t>((key >> (64 - kPc1[i])) & 1);
    d28 = (d28 << 1) | static_cast<uint32_t>((key >> (64 - kPc1[i + 28])) & 1);
  }
  uint64_t subkeys[16];
  for (int r = 0; r < 16; ++r) {
    for (int s = 0; s < kShifts[r]; ++s) {
      c28 = ((c28 << 1) | (c28 >> 27)) & 0x0FFFFFFFu;
      d28 = ((d28 << 1) | (d28 >> 27)) & 0x0FFFFFFFu;
    }
    uint64_t cd = (uint64_t{c28} << 28) | d28;
    uint64_t k = 0;
    for (int i = 0; i < 48; ++i) k = (k << 1) | ((cd >> (56 - kPc2[i])) & 1);
    subkeys[r] = k;
  }
  // Salt bit j of character i swaps expansion bits 6i + j and 6i + j + 24 (counted from the top).
  uint32_t saltBits = saltValue(static_cast<unsigned char>(salt[0])) |
                      (saltValue(static_cast<unsigned char>(salt[1])) << 6);
  uint64_t saltMask = 0;
  for (int k = 0; k < 12; ++k)
    if (saltBits & (1u << k)) saltMask |= uint64_t{1} << (23 - k);

  const auto& sp = spTable().sp;
  uint32_t left = 0, right = 0;  // the initial permutation of a zero block is zero
  for (int round = 0; round < 25; ++round) {
    for (int r = 0; r < 16; ++r) {
      // Expansion: the eight overlapping 6-bit groups of R, wrapping around its ends.
      uint64_t y = (uint64_t{right & 1u} << 33) | (uint64_t{right} << 1) | (right >> 31);
      uint64_t e = 0;
      for (int g = 0; g < 8; ++g) e |= ((y >> (28 - 4 * g)) & 63u) << (42 - 6 * g);
      uint64_t t = (e ^ (e >> 24)) & saltMask;
      e ^= t | (t << 24);
      e ^= subkeys[r];
      uint32_t f = 0;
      for (int g = 0; g < 8; ++g) f |= sp[g][(e >> (42 - 6 * g)) & 63u];
      uint32_t next = left ^ f;
      left = right;
      right = next;
    }
    // The halves leave swapped; the final and the next initial permutation cancel out.
    std::swap(left, right);
  }
  uint64_t pre = (uint64_t{left} << 32) | right;
  uint64_t block = 0;
  for (int i = 0; i < 64; ++i) block = (block << 1) | ((pre >> (64 - kFp[i])) & 1);

  out[0] = salt[0];
  out[1] = salt[1];
  for (int i = 0; i < 11; ++i) {
    uint32_t v = i < 10 ? static_cast<uint32_t>(block >> (58 - 6 * i)) & 63u : static_cast<uint32_t>(block & 15u) << 2;
    out[2 + i] = alphabet(v);
  }
}

}  // namespace

extern "C" {

void GE_String_Crypt(int32_t stringHandle, int32_t keyHandle) { scramble(stringHandle, keyHandle, 1); }
void GE_String_Decrypt(int32_t stringHandle, int32_t keyHandle) { scramble(stringHandle, keyHandle, -1); }

void GE_DESCrypt(char* out, const char* salt, const char* password) {
  if (!out || !salt) return;
  // The result ends at the salt's terminator: nothing for an empty salt, one character for one.
  if (!salt[0]) return;
  if (!salt[1]) {
    out[0] = salt[0];
    return;
  }
  char result[13];
  desCrypt(result, salt, textArg(password));
  std::memcpy(out, result, sizeof result);
}

}  // extern "C"
