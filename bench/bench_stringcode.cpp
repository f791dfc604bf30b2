// The string coder on 1 MB: MODULATE/DEMODULATE (every text value of every package passes through
// them) on ordinary text and on binary data, and CRC-16.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/tools/cls_StringCode.h"

namespace {

using zrv::stavik::cls_StringCode;

constexpr size_t kSize = zrv::benchSize(size_t{1} << 20);

// Text with a line break every 60 characters or so: the usual package content.
std::string textData() {
  std::string s;
  s.reserve(kSize);
  const std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit 12345";
  while (s.size() + line.size() + 2 <= kSize) s += line + "\r\n";
  s.resize(kSize, 'x');
  return s;
}

std::string binaryData() {
  std::mt19937 rng(1);
  std::string s(kSize, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

void modulate(benchmark::State& state, const std::string& data) {
  for (auto _ : state) benchmark::DoNotOptimize(cls_StringCode::modulate(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
void demodulate(benchmark::State& state, const std::string& data) {
  std::string coded = cls_StringCode::modulate(data);
  for (auto _ : state) benchmark::DoNotOptimize(cls_StringCode::demodulate(coded));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * coded.size()));
}

void BM_ModulateText(benchmark::State& state) { modulate(state, textData()); }
void BM_ModulateBinary(benchmark::State& state) { modulate(state, binaryData()); }
void BM_DemodulateText(benchmark::State& state) { demodulate(state, textData()); }
void BM_DemodulateBinary(benchmark::State& state) { demodulate(state, binaryData()); }
// Text without control characters comes back as it is (the common case of short values).
void BM_ModulatePlain(benchmark::State& state) { modulate(state, std::string(kSize, 'a')); }
void BM_DemodulatePlain(benchmark::State& state) { demodulate(state, std::string(kSize, 'a')); }

void BM_Crc(benchmark::State& state) {
  std::string data = binaryData();
  for (auto _ : state) benchmark::DoNotOptimize(cls_StringCode::crc16(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

BENCHMARK(BM_ModulateText);
BENCHMARK(BM_ModulateBinary);
BENCHMARK(BM_ModulatePlain);
BENCHMARK(BM_DemodulateText);
BENCHMARK(BM_DemodulateBinary);
BENCHMARK(BM_DemodulatePlain);
BENCHMARK(BM_Crc);

}  // namespace
