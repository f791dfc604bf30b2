// Scrambling a script of 1 MB (comments and blanks removed, own names renamed) beside terser, which
// minifies the same file with name mangling under Node (Debian's nodejs and node-terser). Terser's
// time is measured inside Node around its minify call, so Node's start and loading terser do not
// count. Without node or terser the peer reports an error and only the scrambler runs.
//
// Release build on a shared 15-core machine (load about 19): scrambling 1 MB 47 ms, terser's
// minify with mangling of the same file 2.2 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchSize.h"
#include "platform/Random.h"
#include "tools/scrambler/ScramblerStages.h"

namespace {

constexpr const char* kNode = "/usr/bin/node";
constexpr const char* kTerser = "/usr/share/nodejs/terser";

// A script of about `bytes` bytes, CR LF lines, in one function scope so that terser mangles its
// names as the scrambler renames them.
std::string script(size_t bytes) {
  std::string text = "(function () {\r\n";
  for (int n = 0; text.size() < bytes; ++n) {
    const std::string i = std::to_string(n);
    text += "// block " + i +
            ": sums with a factor\r\n"
            "function hWork" +
            i +
            "(pValue, pFactor) {\r\n"
            "    var vSum = 0; /* running total */\r\n"
            "    for (var vIndex = 0; vIndex < pValue; vIndex++) {\r\n"
            "        vSum = vSum + vIndex * pFactor; // scaled\r\n"
            "    }\r\n"
            "    var vText = \"items: \" + vSum + ' // kept';\r\n"
            "    return { pCount: vSum, value: vText };\r\n"
            "}\r\n"
            "var vResult" +
            i + " = hWork" + i + "(" + i + " % 7, 3);\r\n";
  }
  return text + "})();\r\n";
}

const std::string& benchScript() {
  static const std::string text = script(zrv::benchSize<size_t>(1 << 20, 4096));
  return text;
}

void BM_ScrambleScript(benchmark::State& state) {
  const std::string& text = benchScript();
  zrv::random::randomize(1);
  for (auto _ : state) {
    zrv::tambrel::RenameTable table;
    benchmark::DoNotOptimize(zrv::tambrel::scramble(text, table));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScrambleScript)->Unit(benchmark::kMillisecond);

void BM_TerserMangle(benchmark::State& state) {
  namespace fs = std::filesystem;
  if (!fs::exists(kNode) || !fs::exists(kTerser)) {
    state.SkipWithError("node or node-terser is not installed");
    return;
  }
  const std::string& text = benchScript();
  const fs::path file = fs::temp_directory_path() / ("zrv-bench-terser-" + std::to_string(::getpid()) + ".js");
  std::ofstream(file, std::ios::binary) << text;
  const std::string program = "const t = require('" + std::string(kTerser) +
                              "'); const fs = require('fs');"
                              "const code = fs.readFileSync('" +
                              file.string() +
                              "', 'latin1');"
                              "const s = process.hrtime.bigint();"
                              "t.minify(code, {mangle: true, compress: false}).then(r => {"
                              "  const ms = Number(process.hrtime.bigint() - s) / 1e6;"
                              "  if (!r.code) process.exit(1); console.log(ms); });";
  const std::string command = std::string("NODE_PATH=/usr/share/nodejs ") + kNode + " -e \"" + program + "\"";
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    double ms = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    if (pipe != nullptr) ::pclose(pipe);
    if (ms < 0) {
      state.SkipWithError("terser failed");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  fs::remove(file);
}
BENCHMARK(BM_TerserMangle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(zrv::kBenchSmokeRun ? 1 : 5);

}  // namespace
