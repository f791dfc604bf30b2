// Update tags, descriptions and packed copies: reading a tag's key lines and a component
// description (beside inih reading the same lines into the same fields, when Debian's libinih-dev
// is installed; ours also decodes the description's icon) and packing a large file into the
// SZDD form (beside Debian's mscompress packing the same file, when it is installed; its time
// includes starting the program, ours reading and writing the files).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/BenchSize.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/tools/SzddPack.h"
#include "platform/DateTime.h"

#ifdef ZRV_HAVE_INIH
#include <ini.h>
#endif

// Measures each reader and packer on input built once, outside the timed loop. The tag and
// description texts come from the same classes that later read them, and each reader fills one
// object again and again, so a pass overwrites the fields of the pass before. The two packing
// benchmarks share one input file, written when first asked for and deleted at program exit, and
// each removes its own output after its loop. Rates count input bytes, so both sides of a
// comparison use the same measure.
extern char** environ;

namespace {

using namespace zrv;
using namespace zrv::stavik;

// Fills a tag and lets it write its own key lines, so both readers get exactly the form that
// iniText produces.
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

// The tag is made once, so the loop times readIniText on an existing object and not the
// construction of one.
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
  // Each member takes the value of one key in inihHandler; a key missing from the text leaves its
  // member as it was.
  std::string id, name, description, text, icon, version, updateurl, downloadurl, tagurl, filename, source, username,
      password;
  int32_t major = 0, minor = 0, revision = 0, build = 0, size = 0, needcore = 0, needinterface = 0, sizepacked = 0;
  bool packed = false;
  Date date{};
};

// Strips one pair of enclosing quotes: "Viewer" in quotes becomes Viewer and two quotes alone
// become an empty text. The length test keeps a single quote character from counting as both the
// opening and the closing one.
std::string inihUnquoted(const char* v) {
  size_t n = std::strlen(v);
  if (n >= 2 && v[0] == '"' && v[n - 1] == '"') return std::string(v + 1, n - 2);
  return std::string(v, n);
}

// inih calls this once for each key line, with user being the InihTag given to ini_parse_string.
// The section name is ignored, and keys are compared one after another with regard to case, so a
// key late in the chain costs more comparisons.
int inihHandler(void* user, const char*, const char* key, const char* value) {
  auto& t = *static_cast<InihTag*>(user);
  const auto is = [&](const char* k) { return std::strcmp(key, k) == 0; };
  // strtol stops at the first character that is not a digit and gives 0 when there is no number,
  // so a bad value does not end the parse.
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
  // inih takes a zero result as an error on the line, so keys that match nothing return 1 as well.
  return 1;
}

// One InihTag serves all iterations, as in the benchmark above, so its strings can reuse their
// storage after the first pass.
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

// A description of a component with three interfaces and two dependencies and a 1 x 1 icon.
std::string benchDescriptionText() {
  static const unsigned char icon[] = {
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x30, 0x00, 0x00, 0x00,
      0x16, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x60, 0x90, 0xFF, 0x00, 0x00, 0x00, 0x00};
  auto info = make<cls_COMInfo>();
  info->FILL("ZRV_Viewer", "ID={viewer};", "2.1.3", "Viewer", "Release viewer", "Talvor", Date{37806.0});
  info->INTERFACES()->CREATE("QV3\\PRINT", ID_InfoIntSupport_Simple, "pages");
  info->INTERFACES()->CREATE("QV3\\EXPORT", ID_InfoIntSupport_Normal, "html");
  info->DEPENDS()->CREATE("ID={core};");
  info->DEPENDS()->CREATE("ID={print};");
  // The picture is decoded here, before any timing starts; sizeof gives the full byte count
  // because icon is an array and not a pointer.
  info->IMAGES()->ICON = make<draw::StdPicture>(draw::Picture::load(draw::Bytes(icon, sizeof icon)));
  return info->fileText();
}

// Reads the whole text, icon lines included, into the same object in each iteration.
void BM_DescriptionLoad_Ours(benchmark::State& state) {
  const std::string text = benchDescriptionText();
  auto info = make<cls_COMInfo>();
  for (auto _ : state) {
    info->readText(text);
    benchmark::DoNotOptimize(info->VERSION()->MAJOR);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DescriptionLoad_Ours);

#ifdef ZRV_HAVE_INIH
// inih on the same text: the key lines go into the same kinds of fields (texts unquoted, numbers
// converted); the section and icon lines, which it cannot read, it skips as bad lines.
struct InihDescription {
  // A text goes to the slot that its key has in kTexts and a number to its slot in kNumbers, so
  // those tables must not outgrow these arrays: 12 of the 16 texts and all 8 numbers are in use.
  std::string texts[16];
  int32_t numbers[8] = {};
  std::string items[12];
};

int inihDescriptionHandler(void* user, const char*, const char* key, const char* value) {
  auto& d = *static_cast<InihDescription*>(user);
  static const char* const kTexts[] = {"ID", "Name", "Project", "Node", "ActiveX", "Description",
                                       "Copyright.Company", "Copyright.Author", "Copyright.Legal", "URL.Help",
                                       "URL.Update", "URL.Homepage"};
  static const char* const kNumbers[] = {"Version.Sort", "Version.Compat", "Version.Major", "Version.Minor",
                                         "Version.Revision", "Version.Build", "Dependencies.Count", "Interfaces.Count"};
  std::string v(value);
  // The closing semicolon has to go before the quotes are looked at, since inihUnquoted strips
  // them only when the last character is a quote.
  if (!v.empty() && v.back() == ';') v.pop_back();
  // Keys match without regard to case here, and the first match ends the search.
  for (size_t i = 0; i < std::size(kTexts); ++i)
    if (strcasecmp(key, kTexts[i]) == 0) {
      d.texts[i] = inihUnquoted(v.c_str());
      return 1;
    }
  for (size_t i = 0; i < std::size(kNumbers); ++i)
    if (strcasecmp(key, kNumbers[i]) == 0) {
      d.numbers[i] = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
      return 1;
    }
  // Keys with an index in brackets count from 1, so [3] fills items[2]. An index outside 1 to 12,
  // or one without digits, which reads as 0, is dropped. The name before the bracket plays no
  // part, so a later line with the same index replaces the earlier one.
  if (std::strchr(key, '[') != nullptr) {
    const long index = std::strtol(std::strchr(key, '[') + 1, nullptr, 10);
    if (index >= 1 && index <= 12) d.items[index - 1] = inihUnquoted(v.c_str());
  }
  return 1;
}

void BM_DescriptionLoad_Inih(benchmark::State& state) {
  const std::string text = benchDescriptionText();
  InihDescription d;
  for (auto _ : state) {
    ini_parse_string(text.c_str(), inihDescriptionHandler, &d);
    // Slot 2 is Version.Major, the same value that the benchmark of our reader keeps alive.
    benchmark::DoNotOptimize(d.numbers[2]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DescriptionLoad_Inih);
#endif

// A file of program-like bytes: text runs, repeats near and far, and noise.
const std::string& benchPackInput() {
  static const std::string data = [] {
    const size_t n = benchSize<size_t>(100u * 1024 * 1024, 256 * 1024);
    std::string s;
    // The largest piece added below is the 34-byte text, and the last one starts at n - 1 or
    // earlier, so the string ends at n + 33 at most and never reallocates.
    s.reserve(n + 64);
    // The fixed seed makes the bytes the same in every run, so packed sizes can be compared
    // between runs.
    uint32_t x = 12345;
    while (s.size() < n) {
      x = x * 1103515245u + 12345u;
      // The choice uses the upper bits because the low bits of such a generator repeat after a
      // short period.
      switch ((x >> 16) % 5) {
        case 0: s.append("MOV EAX, [EBP+08]; CALL 0040123C; "); break;
        case 1: s.append(static_cast<size_t>((x >> 8) % 24), '\0'); break;
        case 2:
          // The six bytes are taken 4 bits apart, so neighbours share half their bits.
          for (int i = 0; i < 6; ++i) s.push_back(static_cast<char>((x >> (i * 4)) & 0xFF));
          break;
        // Copies 3 to 19 bytes from 1001 to 3000 bytes back, or from the start while the text is
        // still short.
        case 3: s.append(s, s.size() > 3000 ? s.size() - 3000 + (x >> 8) % 2000 : 0, (x >> 4) % 17 + 3); break;
        // The near repeat: 12 bytes from 64 back.
        default: s.append(s, s.size() > 64 ? s.size() - 64 : 0, 12); break;
      }
    }
    // Cuts off what the last piece added beyond n.
    s.resize(n);
    return s;
  }();
  return data;
}

// The input as a file, removed when the program ends.
struct BenchPackFile {
  BenchPackFile() {
    // The process id keeps two benchmark runs at the same time from sharing a file.
    name = (std::filesystem::temp_directory_path() / ("zrv-bench-szdd-" + std::to_string(::getpid()) + ".bin")).string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anyone opens it.
    std::ofstream(name, std::ios::binary) << benchPackInput();
  }
  ~BenchPackFile() {
    // With an error code, remove does not throw out of the destructor when the file is already
    // gone.
    std::error_code ec;
    std::filesystem::remove(name, ec);
  }
  std::string name;
};

// The static object is built on the first call, so a run that filters out the packing benchmarks
// writes no file.
std::string benchPackFile() {
  static const BenchPackFile file;
  return file.name;
}

void BM_SzddPack_Ours(benchmark::State& state) {
  const std::string in = benchPackFile();
  // The last letter gives way to an underscore, so .bin becomes .bi_; this also keeps the name
  // apart from the .bin_ that mscompress writes.
  const std::string out = in.substr(0, in.size() - 1) + "_";
  size_t packed = 0;
  for (auto _ : state) {
    std::ifstream f(in, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // The letter passed is the n that the output name has lost.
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
  // Checked before the loop, so a machine without the program reports a skipped benchmark instead
  // of failing.
  if (::access(kProgram, X_OK) != 0) {
    state.SkipWithError("Debian's mscompress is not installed");
    return;
  }
  const std::string in = benchPackFile();
  const std::string out = in + "_";  // it appends "_" to the whole name
  for (auto _ : state) {
    // The argument list must end with a null pointer, and in must outlive the call since the list
    // only points to its characters.
    const char* argv[] = {kProgram, in.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, kProgram, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("mscompress could not be started");
      return;
    }
    // Waiting inside the loop makes the time cover the whole run of the program and leaves no
    // finished child behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  std::error_code ec;
  state.counters["packed_bytes"] = static_cast<double>(std::filesystem::file_size(out, ec));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(benchPackInput().size()));
  std::filesystem::remove(out, ec);
}
// The work happens in a child process, whose processor time the benchmark thread does not see, so
// wall-clock time is the measure that counts.
BENCHMARK(BM_SzddPack_Mscompress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
