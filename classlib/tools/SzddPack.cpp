/*
 * Compresses bytes into an LZSS stream behind a 14-byte header and expands such a stream again.
 * Packing walks the input once: the matcher looks for an earlier copy of the bytes ahead, and the
 * writer emits either one byte or a ring slot with a length, eight such tokens to a flag byte.
 * Both directions must agree on the ring layout, where data position i occupies slot (i + 4080)
 * mod 4096. The matcher finds only inserted positions, so packing inserts each one before
 * searching at a later one.
 */
#include "classlib/tools/SzddPack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Error.h"

namespace zrv::stavik::szdd {

namespace {

constexpr size_t kRing = 4096;
constexpr size_t kRingMask = kRing - 1;
constexpr size_t kRingStart = kRing - 16;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
constexpr size_t kMaxDistance = kRing - kMaxMatch;
constexpr int kHashBits = 15;
constexpr int kChainDepth = 48;

inline uint32_t szddHash(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Hash chains over input that is borrowed, not copied: head_ holds the newest position for a hash,
// prev_ the one before it, in slots reused every 4096 positions.
class SzddMatcher {
 public:
  SzddMatcher(const uint8_t* p, size_t n) : p_(p), n_(n), head_(size_t{1} << kHashBits, -1), prev_(kRing, -1) {}

  void insert(size_t i) {
    if (i + kMinMatch > n_) return;
    const uint32_t h = szddHash(p_ + i);
    prev_[i & kRingMask] = head_[h];
    head_[h] = static_cast<int64_t>(i);
  }

  // The longest earlier match at i (0 when under three bytes) and its source.
  size_t longest(size_t i, size_t& source) const {
    if (i + kMinMatch > n_) return 0;
    const size_t limit = n_ - i < kMaxMatch ? n_ - i : kMaxMatch;
    const uint8_t* here = p_ + i;
    size_t best = kMinMatch - 1;
    int64_t c = head_[szddHash(here)];
    // The search gives up after 48 candidates, so a longer match further back can be missed.
    for (int depth = kChainDepth; c >= 0 && depth > 0; --depth) {
      const auto at = static_cast<size_t>(c);
      // Chains run from newest to oldest, so the first candidate too far back ends the search.
      // Within this distance the candidate's prev_ slot has not been reused yet.
      if (i - at > kMaxDistance) break;
      const uint8_t* there = p_ + at;
      // A candidate that differs at index best cannot beat the current length. The index stays
      // inside the input because best is below limit here.
      if (there[best] == here[best] && there[0] == here[0]) {
        // A match may run into the bytes it describes: in "aaaaa", position 1 matches position 0
        // for 4 bytes.
        size_t len = 0;
        while (len < limit && there[len] == here[len]) ++len;
        if (len > best) {
          best = len;
          source = at;
          if (len == limit) break;
        }
      }
      c = prev_[at & kRingMask];
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  std::vector<int64_t> head_;
  std::vector<int64_t> prev_;
};

class SzddWriter {
 public:
  explicit SzddWriter(std::string& out) : out_(out) {}
  void literal(uint8_t b) {
    flag(true);
    out_.push_back(static_cast<char>(b));
  }
  void pair(size_t source, size_t len) {
    flag(false);
    // Source 0 with length 3 gives slot 4080 (0xFF0), written as F0 F0: the low eight bits, then
    // the high four bits above length - 3.
    const size_t ring = (source + kRingStart) & kRingMask;
    out_.push_back(static_cast<char>(ring & 0xFF));
    out_.push_back(static_cast<char>(((ring >> 4) & 0xF0) | (len - kMinMatch)));
  }

 private:
  void flag(bool isLiteral) {
    // Starting at 8 makes the first token open a flag byte. flagAt_ is an index because out_ may
    // reallocate while it grows.
    if (bit_ == 8) {
      flagAt_ = out_.size();
      out_.push_back('\0');
      bit_ = 0;
    }
    if (isLiteral) out_[flagAt_] = static_cast<char>(static_cast<uint8_t>(out_[flagAt_]) | (1u << bit_));
    ++bit_;
  }
  std::string& out_;
  size_t flagAt_ = 0;
  int bit_ = 8;
};

}  // namespace

std::string pack(std::string_view data, char lastChar, const std::function<void()>& betweenBlocks) {
  if (data.size() > 0xFFFFFFFFu) raise(err::Framework, "SZDD", "File too large for the packed form.");
  std::string out;
  out.reserve(14 + data.size() / 2 + data.size() / 16 + 16);
  out.append("SZDD\x88\xF0\x27\x33", 8);
  // Inside the literal above, this letter would be taken as a further digit of the \x33 escape.
  out.push_back('A');
  out.push_back(lastChar);
  const auto length = static_cast<uint32_t>(data.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((length >> shift) & 0xFF));

  const auto* p = reinterpret_cast<const uint8_t*>(data.data());
  const size_t n = data.size();
  SzddMatcher matcher(p, n);
  SzddWriter writer(out);
  size_t nextBlock = kBlock;
  size_t i = 0;
  size_t source = 0;
  size_t len = matcher.longest(i, source);
  while (i < n) {
    if (len == 0) {
      writer.literal(p[i]);
      matcher.insert(i);
      ++i;
      len = matcher.longest(i, source);
    } else {
      // One byte later may start a longer match: then this byte goes as a literal.
      matcher.insert(i);
      size_t laterSource = 0;
      const size_t later = len < kMaxMatch ? matcher.longest(i + 1, laterSource) : 0;
      if (later > len) {
        writer.literal(p[i]);
        ++i;
        len = later;
        source = laterSource;
        continue;
      }
      writer.pair(source, len);
      // Starts at 1 because position i was inserted before the look-ahead.
      for (size_t k = 1; k < len; ++k) matcher.insert(i + k);
      i += len;
      len = matcher.longest(i, source);
    }
    if (betweenBlocks && i >= nextBlock) {
      nextBlock = i + kBlock;
      betweenBlocks();
    }
  }
  return out;
}

bool isPacked(std::string_view data) noexcept {
  static constexpr unsigned char kMagic[9] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A'};
  // Byte 9, the caller's lastChar, may hold anything and is not compared.
  return data.size() >= 14 && std::memcmp(data.data(), kMagic, sizeof kMagic) == 0;
}

std::string unpack(std::string_view data, const std::function<void()>& betweenBlocks) {
  if (!isPacked(data)) raise(err::Framework, "SZDD", "The data is not in the packed form.");
  const auto* in = reinterpret_cast<const unsigned char*>(data.data());
  const size_t length = size_t{in[10]} | size_t{in[11]} << 8 | size_t{in[12]} << 16 | size_t{in[13]} << 24;
  std::string out;
  // The header's length is outside input: reserve only what the data could plausibly give.
  out.reserve(std::min(length, data.size() * 9));
  unsigned char ring[4096];
  // A pair may name a slot not written yet, which then yields spaces.
  std::memset(ring, ' ', sizeof ring);
  unsigned pos = 4096 - 16;
  size_t at = 14;
  size_t nextBlock = kBlock;
  while (at < data.size() && out.size() < length) {
    const unsigned flags = in[at++];
    // The last group may hold fewer than eight tokens; its unused zero bits would otherwise read
    // as pairs.
    for (int bit = 0; bit < 8 && at < data.size() && out.size() < length; ++bit) {
      if (flags & (1u << bit)) {
        const unsigned char c = in[at++];
        out.push_back(static_cast<char>(c));
        ring[pos] = c;
        pos = (pos + 1) & 0xFFFu;
      } else {
        if (at + 1 >= data.size()) raise(err::Framework, "SZDD", "The packed data ends early.");
        unsigned from = in[at] | (unsigned{in[at + 1]} & 0xF0u) << 4;
        const unsigned count = (in[at + 1] & 0x0Fu) + 3;
        at += 2;
        // Each byte enters the ring before the next is read, so an overlapping pair repeats its
        // own output.
        for (unsigned k = 0; k < count; ++k) {
          const unsigned char c = ring[from];
          from = (from + 1) & 0xFFFu;
          out.push_back(static_cast<char>(c));
          ring[pos] = c;
          pos = (pos + 1) & 0xFFFu;
        }
      }
      if (betweenBlocks && out.size() >= nextBlock) {
        nextBlock += kBlock;
        betweenBlocks();
      }
    }
  }
  // Catches input that ran out early as well as a last pair that overshot the length.
  if (out.size() != length) raise(err::Framework, "SZDD", "The packed data does not give the length it names.");
  return out;
}

}  // namespace zrv::stavik::szdd
