// Code_Code over small blocks (the package and record-file case: many calls with one password)
// and over a large buffer, bound by name the way the class library binds it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchSize.h"
#include "native/stringcode/CodeCode.h"
#include "platform/NativeLibrary.h"

namespace {

zrv::NativeFunction<ZrvCodeCodeFn> codeCode{ZRV_CODE_LIBRARY, "Code_Code"};

const unsigned char kKey[] = "a password of ordinary length";
const unsigned char kOtherKey[] = "another password";

void run(benchmark::State& state, int32_t direction) {
  std::vector<unsigned char> buffer(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<unsigned char>(i * 7);
  ZrvCodeCodeFn* fn = codeCode.bind();
  for (auto _ : state) {
    fn(buffer.data(), static_cast<int32_t>(buffer.size()), kKey, sizeof kKey - 1, direction);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_CodeEncode(benchmark::State& state) { run(state, ZRV_CODE_ENCODE); }
void BM_CodeDecode(benchmark::State& state) { run(state, ZRV_CODE_DECODE); }
BENCHMARK(BM_CodeEncode)->Arg(64)->Arg(zrv::benchSize(64 * 1024));
BENCHMARK(BM_CodeDecode)->Arg(64)->Arg(zrv::benchSize(64 * 1024));

// The worst case for the per-thread key cache: the key changes at every call, so every call
// derives its keystream anew.
void BM_CodeEncodeKeyChanging(benchmark::State& state) {
  std::vector<unsigned char> buffer(64, 'x');
  ZrvCodeCodeFn* fn = codeCode.bind();
  bool other = false;
  for (auto _ : state) {
    const unsigned char* key = other ? kOtherKey : kKey;
    int32_t keyLength = other ? sizeof kOtherKey - 1 : sizeof kKey - 1;
    fn(buffer.data(), static_cast<int32_t>(buffer.size()), key, keyLength, ZRV_CODE_ENCODE);
    other = !other;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CodeEncodeKeyChanging);

}  // namespace
