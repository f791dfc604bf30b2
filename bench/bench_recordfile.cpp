// The record file on 100,000 mixed values (Long, Double, text, Boolean, Date in turn): typed
// STORE and READFNC with and without password, one value per call as data classes store their
// fields, side by side with writing and parsing the same values as plain text lines with the
// standard library, so the cost of the format (type lines, MODULATE, coding) shows. Saving
// replaces the file through a synced temporary file and a rename; the peers that write the same
// way (BM_PlainTextReplace, BM_PlainSmallReplace) show what that costs by itself, for one large
// file and for the small settings-sized files that SAVE mostly writes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace {

using zrv::Variant;
using zrv::stavik::cls_File;

constexpr int kCount = zrv::benchSize(100000);

const std::vector<Variant>& values() {
  static const std::vector<Variant> v = [] {
    std::vector<Variant> out;
    out.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
      switch (i % 5) {
        case 0: out.emplace_back(int32_t{i * 37}); break;
        case 1: out.emplace_back(i * 0.25 + 0.1); break;
        case 2: out.emplace_back("Entry number " + std::to_string(i)); break;
        case 3: out.emplace_back(i % 2 == 0); break;
        default: out.emplace_back(zrv::Date{45000.0 + i / 86400.0}); break;
      }
    }
    return out;
  }();
  return v;
}

std::string hostName(const char* leaf) { return zrv::temp::folder().host + leaf; }
std::string windowsName(const char* leaf) { return zrv::path::toWindows(hostName(leaf)); }

void storeAll(const std::string& name, const std::string& password) {
  auto f = zrv::make<cls_File>();
  f->OPENURL(name, 2, password);
  for (const Variant& v : values()) {
    Variant one[] = {v};
    f->STORE(one);
  }
  f->CLOSEURL();
}

void BM_RecordStore(benchmark::State& state, const char* password) {
  const std::string name = windowsName("bench_recordfile.rec");
  for (auto _ : state) storeAll(name, password);
  state.SetItemsProcessed(state.iterations() * kCount);
  std::remove(hostName("bench_recordfile.rec").c_str());
}

void BM_RecordRead(benchmark::State& state, const char* password) {
  const std::string name = windowsName("bench_recordfile.rec");
  storeAll(name, password);
  for (auto _ : state) {
    auto f = zrv::make<cls_File>();
    f->OPENURL(name, 1, password);
    for (int i = 0; i < kCount; ++i) benchmark::DoNotOptimize(f->READFNC());
    f->CLOSEURL();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  std::remove(hostName("bench_recordfile.rec").c_str());
}

// The same values as one text line each, written and parsed with the standard library.
void writePlain(const std::string& host) {
  std::ofstream out(host, std::ios::binary);
  char buf[32];
  for (const Variant& v : values()) {
    switch (v.type()) {
      case zrv::VarType::Long: out << v.toLong() << "\r\n"; break;
      case zrv::VarType::Double:
        std::snprintf(buf, sizeof buf, "%.17g", v.toDouble());
        out << buf << "\r\n";
        break;
      case zrv::VarType::String: out << v.stringRef() << "\r\n"; break;
      case zrv::VarType::Boolean: out << (v.toBool() ? "True" : "False") << "\r\n"; break;
      default:
        std::snprintf(buf, sizeof buf, "%.17g", v.toDate().serial);
        out << buf << "\r\n";
        break;
    }
  }
}

void BM_PlainTextWrite(benchmark::State& state) {
  const std::string host = hostName("bench_plaintext.txt");
  for (auto _ : state) writePlain(host);
  state.SetItemsProcessed(state.iterations() * kCount);
  std::remove(host.c_str());
}

void BM_PlainTextParse(benchmark::State& state) {
  const std::string host = hostName("bench_plaintext.txt");
  writePlain(host);
  for (auto _ : state) {
    std::ifstream in(host, std::ios::binary);
    std::string line;
    for (int i = 0; i < kCount && std::getline(in, line); ++i) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      switch (i % 5) {
        case 0: benchmark::DoNotOptimize(std::stol(line)); break;
        case 1:
        case 4: benchmark::DoNotOptimize(std::stod(line)); break;
        case 2: benchmark::DoNotOptimize(std::string(line)); break;
        default: benchmark::DoNotOptimize(line == "True"); break;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  std::remove(host.c_str());
}

// The plain lines written the way a save replaces a file: a new file beside the target, synced,
// then renamed over it.
void BM_PlainTextReplace(benchmark::State& state) {
  const std::string host = hostName("bench_plaintext.txt");
  const std::string temp = host + ".new";
  for (auto _ : state) {
    writePlain(temp);
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
    std::rename(temp.c_str(), host.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  std::remove(host.c_str());
}

// A settings-sized save: a list of 20 texts through SAVE, against the same lines written to a new
// file, synced and renamed by hand.
void BM_SmallSave(benchmark::State& state) {
  auto list = zrv::make<zrv::stavik::cls_Collection>();
  for (int i = 0; i < 20; ++i) list->add("Setting number " + std::to_string(i));
  const std::string name = windowsName("bench_smallsave.rec");
  for (auto _ : state) benchmark::DoNotOptimize(list->DATA()->SAVE(name));
  std::remove(hostName("bench_smallsave.rec").c_str());
}

void BM_PlainSmallReplace(benchmark::State& state) {
  const std::string host = hostName("bench_smallsave.txt");
  const std::string temp = host + ".new";
  for (auto _ : state) {
    {
      std::ofstream out(temp, std::ios::binary);
      for (int i = 0; i < 20; ++i) out << "Setting number " << i << "\r\n";
    }
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
    std::rename(temp.c_str(), host.c_str());
  }
  std::remove(host.c_str());
}

BENCHMARK_CAPTURE(BM_RecordStore, plain, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordStore, password, "geheim")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordRead, plain, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecordRead, password, "geheim")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSmallReplace)->Unit(benchmark::kMicrosecond);

}  // namespace
