// The synchronisation window's LOG on a loaded window (a row with the time of day and the text
// added to the log list, selected and scrolled into view), beside plain code that appends the
// same time and text pairs to a vector.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSize.h"
#include "dialogs/transfers/frm_DialogFileSync.h"
#include "platform/forms/ListView.h"

using namespace zrv;

namespace {

const int64_t kCalls = benchSize<int64_t>(100000, 100);

void BM_SyncWindowLog(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = make<gorvan::frm_DialogFileSync>();
    w->loadForm();
    state.ResumeTiming();
    for (int64_t i = 0; i < kCalls; ++i) w->LOG("Datei kopiert: C:\\Daten\\Ordner\\Datei.txt");
    benchmark::DoNotOptimize(w->lst_Log().ListItemsObject()->Count());
    state.PauseTiming();
    w->unloadForm();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SyncWindowLog)->Unit(benchmark::kMillisecond);

// The same pairs in a vector: the time of day as hh:mm:ss and the text.
void BM_PlainLogVector(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int64_t i = 0; i < kCalls; ++i) {
      const std::time_t now = std::time(nullptr);
      std::tm parts{};
      localtime_r(&now, &parts);
      char text[16];
      std::strftime(text, sizeof text, "%H:%M:%S", &parts);
      rows.emplace_back(text, "Datei kopiert: C:\\Daten\\Ordner\\Datei.txt");
    }
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlainLogVector)->Unit(benchmark::kMillisecond);

}  // namespace
