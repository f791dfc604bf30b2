// Update tags and packed copies: reading a tag's key lines (beside inih reading the same lines
// into the same fields, when Debian's libinih-dev is installed) and packing a large file into the
// SZDD form (beside Debian's mscompress packing the same file, when it is installed; its time
// includes starting the program, ours reading and writing the files).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/tools/SzddPack.h"
#include "platform/DateTime.h"

#ifdef ZRV_HAVE_INIH
#include <ini.h>
#endif

extern char** environ;

namespace {

using namespace zrv;
using namespace zrv::stavik;

std::string benchTagLines() {
  auto t = make<cls_AppUpdateTag>();
  t->CLEAR();
  t->NAME = "Viewer for the release notes";
  t->DESCRIPTION = "Shows the notes of every release of the product";
  t->TEXT = "(C) 2003 by the maker. All rights reserved!";
  t->ICON = "Ico\\32\\Viewer.ico";
  t->MAJOR = 2;
  t->MINOR = 1;
  t->REVISION = 3;
  t->BUILD = 77;
  t->SIZE = 409600;
  t->UPDATEURL = "http://www.example.org/updates/";
  t->DOWNLOADURL = "http://www.example.org/files/viewer.exe";
  t->TAGURL = "http://www.example.org/files/viewer.xml";
  t->FILENAME = "viewer.exe";
  t->Source = "C:\\Release\\viewer.exe";
  t->PACKED = true;
  t->SIZEPACKED = 200000;
  return t->iniText();
}

void BM_TagKeyLines_Ours(benchmark::State& state) {
  const std::string lines = benchTagLines();
  auto t = make<cls_AppUpdateTag>();
  for (auto _ : state) {
    t->readIniText(lines);
    benchmark::DoNotOptimize(t->BUILD);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_TagKeyLines_Ours);

#ifdef ZRV_HAVE_INIH
// The same fields from the same lines: texts unquoted, numbers converted, the date parsed.
struct InihTag {
  std::string id, name, description, text, icon, version, updateurl, downloadurl, tagurl, filename, source, username,
      password;
  int32_t major = 0, minor = 0, revision = 0, build = 0, size = 0, needcore = 0, needinterface = 0, sizepacked = 0;
  bool packed = false;
  Date date{};
};

std::string inihUnquoted(const char* v) {
  size_t n = std::strlen(v);
  if (n >= 2 && v[0] == '"' && v[n - 1] == '"') return std::string(v + 1, n - 2);
  return std::string(v, n);
}

int inihHandler(void* user, const char*, const char* key, const char* value) {
  auto& t = *static_cast<InihTag*>(user);
  const auto is = [&](const char* k) { return std::strcmp(key, k) == 0; };
  const auto num = [&] { return static_cast<int32_t>(std::strtol(value, nullptr, 10)); };
  if (is("ID")) t.id = inihUnquoted(value);
  else if (is("TITLE")) t.name = inihUnquoted(value);
  else if (is("DESCRIPTION")) t.description = inihUnquoted(value);
  else if (is("TEXT")) t.text = inihUnquoted(value);
  else if (is("ICON")) t.icon = inihUnquoted(value);
  else if (is("VERSION")) t.version = inihUnquoted(value);
  else if (is("MAJOR")) t.major = num();
  else if (is("MINOR")) t.minor = num();
  else if (is("REVISION")) t.revision = num();
  else if (is("BUILD")) t.build = num();
  else if (is("FILESIZE")) t.size = num();
  else if (is("NEEDCORE")) t.needcore = num();
  else if (is("NEEDINTERFACE")) t.needinterface = num();
  else if (is("UPDATEURL")) t.updateurl = inihUnquoted(value);
  else if (is("DOWNLOADURL")) t.downloadurl = inihUnquoted(value);
  else if (is("TAGURL")) t.tagurl = inihUnquoted(value);
  else if (is("DATETIME")) t.date = datetime::parse(value).value_or(Date{});
  else if (is("FILENAME")) t.filename = inihUnquoted(value);
  else if (is("SOURCE")) t.source = inihUnquoted(value);
  else if (is("PACKED")) t.packed = std::strcmp(value, "True") == 0;
  else if (is("SIZEPACKED")) t.sizepacked = num();
  else if (is("USERNAME")) t.username = inihUnquoted(value);
  else if (is("PASSWORD")) t.password = inihUnquoted(value);
  return 1;
}

void BM_TagKeyLines_Inih(benchmark::State& state) {
  const std::string lines = benchTagLines();
  InihTag t;
  for (auto _ : state) {
    ini_parse_string(lines.c_str(), inihHandler, &t);
    benchmark::DoNotOptimize(t.build);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_TagKeyLines_Inih);
#endif

// A file of program-like bytes: text runs, repeats near and far, and noise.
const std::string& benchPackInput() {
  static const std::string data = [] {
    const size_t n = benchSize<size_t>(100u * 1024 * 1024, 256 * 1024);
    std::string s;
    s.reserve(n + 64);
    uint32_t x = 12345;
    while (s.size() < n) {
      x = x * 1103515245u + 12345u;
      switch ((x >> 16) % 5) {
        case 0: s.append("MOV EAX, [EBP+08]; CALL 0040123C; "); break;
        case 1: s.append(static_cast<size_t>((x >> 8) % 24), '\0'); break;
        case 2:
          for (int i = 0; i < 6; ++i) s.push_back(static_cast<char>((x >> (i * 4)) & 0xFF));
          break;
        case 3: s.append(s, s.size() > 3000 ? s.size() - 3000 + (x >> 8) % 2000 : 0, (x >> 4) % 17 + 3); break;
        default: s.append(s, s.size() > 64 ? s.size() - 64 : 0, 12); break;
      }
    }
    s.resize(n);
    return s;
  }();
  return data;
}

// The input as a file, removed when the program ends.
struct BenchPackFile {
  BenchPackFile() {
    name = (std::filesystem::temp_directory_path() / ("zrv-bench-szdd-" + std::to_string(::getpid()) + ".bin")).string();
    std::ofstream(name, std::ios::binary) << benchPackInput();
  }
  ~BenchPackFile() {
    std::error_code ec;
    std::filesystem::remove(name, ec);
  }
  std::string name;
};

std::string benchPackFile() {
  static const BenchPackFile file;
  return file.name;
}

void BM_SzddPack_Ours(benchmark::State& state) {
  const std::string in = benchPackFile();
  const std::string out = in.substr(0, in.size() - 1) + "_";
  size_t packed = 0;
  for (auto _ : state) {
    std::ifstream f(in, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string bytes = szdd::pack(s.str(), 'n');
    std::ofstream(out, std::ios::binary) << bytes;
    packed = bytes.size();
  }
  state.counters["packed_bytes"] = static_cast<double>(packed);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(benchPackInput().size()));
  std::filesystem::remove(out);
}
BENCHMARK(BM_SzddPack_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SzddPack_Mscompress(benchmark::State& state) {
  constexpr const char* kProgram = "/usr/bin/mscompress";
  if (::access(kProgram, X_OK) != 0) {
    state.SkipWithError("Debian's mscompress is not installed");
    return;
  }
  const std::string in = benchPackFile();
  const std::string out = in + "_";  // it appends "_" to the whole name
  for (auto _ : state) {
    const char* argv[] = {kProgram, in.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, kProgram, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("mscompress could not be started");
      return;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  std::error_code ec;
  state.counters["packed_bytes"] = static_cast<double>(std::filesystem::file_size(out, ec));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(benchPackInput().size()));
  std::filesystem::remove(out, ec);
}
BENCHMARK(BM_SzddPack_Mscompress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
