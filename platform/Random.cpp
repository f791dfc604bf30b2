#include "platform/Random.h"

#include <sys/random.h>

#include <cstring>
#include <random>

#include "platform/Clock.h"

namespace zrv::random {
namespace {

// A 24-bit linear congruential generator: the state is the number itself, so Rnd(0) can answer
// the last number and Rnd(-n) can restart a sequence from n.
constexpr uint32_t kMask = 0xFFFFFF;
constexpr uint32_t kInitial = 0x50000;
thread_local uint32_t tState = kInitial;

float current() { return static_cast<float>(tState) / 16777216.0f; }

void step() { tState = (tState * 0x43FD43FDu + 0xC39EC3u) & kMask; }

uint32_t bitsOf(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return static_cast<uint32_t>(b ^ (b >> 32));
}

}  // namespace

float next() {
  step();
  return current();
}

float rnd(float argument) {
  if (argument < 0) {
    uint32_t b;
    std::memcpy(&b, &argument, sizeof b);
    tState = (b + (b >> 24)) & kMask;
    step();
    return current();
  }
  if (argument == 0) return current();
  return next();
}

void randomize(double seed) {
  uint32_t b = bitsOf(seed);
  // Keep the low byte of the old state, mix the seed's bits into the upper two bytes.
  tState = ((((b & 0xFFFF) ^ (b >> 16)) << 8) | (tState & 0xFF)) & kMask;
}

void randomize() { randomize(clock::timer()); }

uint32_t secureWord() {
  uint32_t v = 0;
  if (getrandom(&v, sizeof v, 0) == static_cast<ssize_t>(sizeof v)) return v;
  static thread_local std::random_device rd;
  return rd();
}

}  // namespace zrv::random
