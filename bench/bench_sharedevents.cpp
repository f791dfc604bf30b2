// The shared event queue with many distinct topics queued at once: posting them (each post checks
// that its callback and topic are not queued already and takes the lowest free slot), removing
// them one topic at a time, and one pass that delivers them all.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/core/Interfaces.h"
#include "classlib/system/cls_SharedEvents.h"
#include "platform/Declare.h"

namespace zrv::stavik {

// Measures the shared event queue in three phases: posting, removing by topic and delivering. Each
// pass works on a new queue, because removal and delivery use up what was posted, while one
// receiver and one list of topic names serve the whole benchmark. Building and dropping the queue
// happen with the timer paused. The receiver only counts its calls, so delivery times are mostly
// the queue's own work.
class cls_BenchReceiver : public Object, public tmp_Callback {
  ZRV_OBJECT(cls_BenchReceiver)
 public:
  int64_t calls = 0;
  Variant CALLBACK(const ObjectRef&, const std::string&, const Variant&, const Variant&, const ObjectRef&) override {
    ++calls;
    return Variant();
  }
};
ZRV_CLASS(cls_BenchReceiver, "ZRV_Bench", ClassKind::NotCreatable, "") { c.implements("tmp_Callback"); }

namespace {

void topicCounts(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1000, 10000, 100000}) b->Arg(benchSize(n));
}

// The running number makes each topic distinct (TOPIC0, TOPIC1 and so on), so no post repeats an
// earlier callback and topic pair.
std::vector<std::string> topics(int64_t n) {
  std::vector<std::string> t;
  t.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) t.push_back("TOPIC" + std::to_string(i));
  return t;
}

void SharedEventsAdd(benchmark::State& st) {
  const auto names = topics(st.range(0));
  auto receiver = make<cls_BenchReceiver>();
  for (auto _ : st) {
    st.PauseTiming();
    auto queue = make<cls_SharedEvents>();
    st.ResumeTiming();
    for (const std::string& t : names) queue->add(receiver, nullptr, t);
    benchmark::DoNotOptimize(queue->count());
    st.PauseTiming();
    // Dropped while the timer is paused, so freeing up to n queued entries is not counted as
    // posting.
    queue.reset();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(SharedEventsAdd)->Apply(topicCounts)->Unit(benchmark::kMillisecond);

void SharedEventsRemoveItem(benchmark::State& st) {
  const auto names = topics(st.range(0));
  auto receiver = make<cls_BenchReceiver>();
  for (auto _ : st) {
    st.PauseTiming();
    auto queue = make<cls_SharedEvents>();
    for (const std::string& t : names) queue->add(receiver, nullptr, t);
    st.ResumeTiming();
    // Topics go in the order they were posted, one call per topic, so n calls empty the queue.
    for (const std::string& t : names) queue->REMOVEITEM(receiver, t);
    benchmark::DoNotOptimize(queue->ISEMPTY());
    st.PauseTiming();
    queue.reset();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(SharedEventsRemoveItem)->Apply(topicCounts)->Unit(benchmark::kMillisecond);

void SharedEventsProcess(benchmark::State& st) {
  const auto names = topics(st.range(0));
  auto receiver = make<cls_BenchReceiver>();
  for (auto _ : st) {
    st.PauseTiming();
    auto queue = make<cls_SharedEvents>();
    // Filling belongs to the set-up here; only the PROCESS call below is timed.
    for (const std::string& t : names) queue->add(receiver, nullptr, t);
    st.ResumeTiming();
    queue->PROCESS();
    st.PauseTiming();
    queue.reset();
    st.ResumeTiming();
  }
  // The receiver outlives the passes, so this count adds up over all of them.
  benchmark::DoNotOptimize(receiver->calls);
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(SharedEventsProcess)->Apply(topicCounts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrv::stavik
