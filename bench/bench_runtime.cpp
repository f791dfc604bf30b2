// Variant conversions and a late-bound call against the same call made directly.
#include <benchmark/benchmark.h>

#include "platform/Declare.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

// Times variant conversions, copies and moves, a UTF-8 round trip, and one addition called
// directly, late-bound by name and late-bound by member id. The class is the target of all three
// calls, and its registration supplies the name and parameters the late-bound ones use. Those two
// loops build their argument array on each pass, so that cost is part of their times.
class cls_BenchTarget : public zrv::Object {
  ZRV_OBJECT(cls_BenchTarget)
 public:
  int32_t ADD(int32_t pA, int32_t pB, bool pNegate) { return pNegate ? -(pA + pB) : pA + pB; }
};
ZRV_CLASS(cls_BenchTarget, "ZRV_Bench", zrv::ClassKind::Creatable, "") {
  c.method("ADD", &cls_BenchTarget::ADD, {"pA", "pB", zrv::opt("pNegate", false)});
}

namespace {

void BM_VariantTextToLong(benchmark::State& state) {
  zrv::Variant v("  123456 ");
  for (auto _ : state) benchmark::DoNotOptimize(v.toLong());
}
BENCHMARK(BM_VariantTextToLong);

void BM_VariantDoubleToText(benchmark::State& state) {
  zrv::Variant v(1234.5678);
  for (auto _ : state) benchmark::DoNotOptimize(v.toString());
}
BENCHMARK(BM_VariantDoubleToText);

void BM_VariantCopyNumber(benchmark::State& state) {
  zrv::Variant v(42);
  for (auto _ : state) {
    zrv::Variant w = v;
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_VariantCopyNumber);

void BM_VariantMoveText(benchmark::State& state) {
  zrv::Variant v(std::string(100, 'x'));
  for (auto _ : state) {
    // The text moves out and back, so v is full again for the next pass; one pass times two moves.
    zrv::Variant w = std::move(v);
    v = std::move(w);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_VariantMoveText);

void BM_Utf8RoundTrip(benchmark::State& state) {
  std::string s;
  // The cast keeps eight bits, so 1024 steps run through the 256 byte values four times.
  for (int i = 0; i < 1024; ++i) s.push_back(static_cast<char>(i));
  for (auto _ : state) benchmark::DoNotOptimize(zrv::fromUtf8(zrv::toUtf8(s)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_Utf8RoundTrip);

void BM_DirectCall(benchmark::State& state) {
  auto t = zrv::make<cls_BenchTarget>();
  int32_t a = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a = t->ADD(a, 2, false));
  }
}
BENCHMARK(BM_DirectCall);

void BM_LateBoundCallByName(benchmark::State& state) {
  zrv::ObjectRef t = zrv::make<cls_BenchTarget>();
  for (auto _ : state) {
    zrv::Variant args[] = {zrv::Variant(1), zrv::Variant(2)};
    // Two arguments are enough, since pNegate is registered with the default false.
    benchmark::DoNotOptimize(zrv::dispatch::call(t, "add", zrv::CallKind::Method, args));
  }
}
BENCHMARK(BM_LateBoundCallByName);

void BM_LateBoundCallBySlot(benchmark::State& state) {
  zrv::ObjectRef t = zrv::make<cls_BenchTarget>();
  // Looked up once, so the loop passes an id instead of a name.
  const int32_t id = t->classInfo().member("ADD")->dispId;
  for (auto _ : state) {
    zrv::Variant args[] = {zrv::Variant(1), zrv::Variant(2)};
    benchmark::DoNotOptimize(zrv::dispatch::call(t, id, zrv::CallKind::Method, args));
  }
}
BENCHMARK(BM_LateBoundCallBySlot);

}  // namespace
