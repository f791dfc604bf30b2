// The cost of the package format: packing and unpacking 100,000 mixed values (Long, Double, text,
// Boolean, Date) next to writing and parsing the same values as plain text lines with the
// standard library (to_chars/from_chars, one value a line, the type known to the reader), plus
// the same package read item by item through the string package stream.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/data/cls_StringPackage.h"
#include "classlib/data/mdl_package.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

// Sizes the value list and the target vectors and also scales the item counts, so the rates of all
// benchmarks here refer to the same number of values.
constexpr int kValues = benchSize(100000);

const std::vector<Variant>& mixedValues() {
  // Built once, on the first call, and shared afterwards. The callers fetch it before their timed
  // loops, so making the values is never measured.
  static const std::vector<Variant> values = [] {
    std::vector<Variant> v;
    v.reserve(kValues);
    for (int i = 0; i < kValues; ++i) {
      // The position alone decides the type, and BM_PlainLines_Parse relies on the same i % 5
      // order. Value 0 is the Long -50000, value 3 is False, value 4 the Date 40001.0 and value 8
      // True, since 8 & 8 is not zero. The texts contain no line break, which the line format
      // needs.
      switch (i % 5) {
        case 0: v.emplace_back(int32_t{i * 37 - 50000}); break;
        case 1: v.emplace_back(i / 7.0); break;
        case 2: v.emplace_back("value number " + std::to_string(i)); break;
        case 3: v.emplace_back((i & 8) != 0); break;
        default: v.emplace_back(Date{40000.0 + i / 4.0}); break;
      }
    }
    return v;
  }();
  return values;
}

void BM_Package_Pack(benchmark::State& state) {
  const auto& values = mixedValues();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string p = mdl_package::pack(values);
    bytes = p.size();
    benchmark::DoNotOptimize(p);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_Package_Pack)->Unit(benchmark::kMillisecond);

void BM_Package_Unpack(benchmark::State& state) {
  const std::string p = mdl_package::pack(mixedValues());
  // The targets are made once with one slot per packed value; later passes overwrite the values
  // left by the pass before.
  std::vector<Variant> targets(kValues);
  for (auto _ : state) {
    mdl_package::unpack(p, targets);
    benchmark::DoNotOptimize(targets.data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_Package_Unpack)->Unit(benchmark::kMillisecond);

void BM_StringPackage_ReadFnc(benchmark::State& state) {
  std::string p = mdl_package::pack(mixedValues());
  for (auto _ : state) {
    // Each pass reads its stream to the end, so the next one needs a new stream; creating and
    // opening it is part of the measured time.
    auto stream = make<cls_StringPackage>();
    stream->OPENBUFFER(p);
    while (!stream->ENDOFFILE()) benchmark::DoNotOptimize(stream->READFNC());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StringPackage_ReadFnc)->Unit(benchmark::kMillisecond);

// ---- the same values as plain lines ---------------------------------------------------------

void writeLine(std::string& out, const Variant& v) {
  // 64 characters are ample for the shortest exact form of a double, so the conversion cannot run
  // out of room and its error code is not looked at.
  char buf[64];
  switch (v.type()) {
    case VarType::Long: out.append(buf, std::to_chars(buf, buf + 64, v.toLong()).ptr); break;
    case VarType::Double: out.append(buf, std::to_chars(buf, buf + 64, v.toDouble()).ptr); break;
    // A date is written as its bare serial number, so in the text it looks just like a Double.
    case VarType::Date: out.append(buf, std::to_chars(buf, buf + 64, v.toDate().serial).ptr); break;
    case VarType::Boolean: out += v.toBool() ? "1" : "0"; break;
    default: out += v.stringRef(); break;
  }
  out.push_back('\n');
}

void BM_PlainLines_Write(benchmark::State& state) {
  const auto& values = mixedValues();
  size_t bytes = 0;
  for (auto _ : state) {
    // The string starts empty in each pass, so its growth is measured too.
    std::string out;
    for (const Variant& v : values) writeLine(out, v);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_PlainLines_Write)->Unit(benchmark::kMillisecond);

void BM_PlainLines_Parse(benchmark::State& state) {
  const auto& values = mixedValues();
  std::string text;
  for (const Variant& v : values) writeLine(text, v);
  std::vector<Variant> out(kValues);
  for (auto _ : state) {
    size_t from = 0;
    for (int i = 0; i < kValues; ++i) {
      // Every value, the last one included, ends with a line break, so the search always finds
      // one.
      const size_t at = text.find('\n', from);
      const char* b = text.data() + from;
      const char* e = text.data() + at;
      // The text carries no type marks; the type follows from the position, as in mixedValues().
      switch (i % 5) {
        case 0: {
          int32_t n = 0;
          std::from_chars(b, e, n);
          out[static_cast<size_t>(i)] = Variant(n);
          break;
        }
        case 1:
        // Doubles and dates are parsed alike and differ only in the Variant made from the number.
        case 4: {
          double d = 0;
          std::from_chars(b, e, d);
          out[static_cast<size_t>(i)] = i % 5 == 1 ? Variant(d) : Variant(Date{d});
          break;
        }
        case 3: out[static_cast<size_t>(i)] = Variant(*b == '1'); break;
        default: out[static_cast<size_t>(i)] = Variant(std::string(b, e)); break;
      }
      // Steps over the line break: the first line, -50000, ends at offset 6, so the second starts
      // at 7.
      from = at + 1;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_PlainLines_Parse)->Unit(benchmark::kMillisecond);

}  // namespace
