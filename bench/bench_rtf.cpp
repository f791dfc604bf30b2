// The rich-text box on a 1 MB RTF document: reading it (a TextRTF let), writing it (TextRTF get),
// and the walk that turns rich text into HTML, which selects every character in turn and reads its
// bold, bullet, colour, italic and underline, once through the C++ members and once by name as a
// late-bound caller does. Beside them Debian's unrtf turns the same file into HTML as a program of
// its own (the figure includes starting it, a few milliseconds), where /usr/bin/unrtf is installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "platform/Dispatch.h"
#include "platform/forms/RichText.h"
#include "platform/forms/RichTextBox.h"

extern char** environ;

using namespace zrv;
using namespace zrv::forms;

namespace {

// A letter-like document: paragraphs of words in runs of bold, italic, underline and three colours,
// every fifth paragraph a bullet, every seventh indented, some accented characters.
const std::string& sampleRtf() {
  static const std::string rtf = [] {
    const size_t target = benchSize<size_t>(1 << 20, 16384);
    std::string s =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\r\n"
        "{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green90\\blue200;\\red0\\green128\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    static const char* words[] = {"quarterly", "figures", "K\\'e4se", "report", "the", "of", "and",
                                  "forecast", "Stra\\'dfe", "revenue", "a", "margin"};
    size_t paragraph = 0;
    size_t word = 0;
    while (s.size() < target) {
      if (paragraph % 5 == 0) s += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'95}}";
      if (paragraph % 7 == 0) s += "\\li720 ";
      for (int w = 0; w < 40; ++w, ++word) {
        switch (word % 9) {
          case 1: s += "{\\b "; break;
          case 3: s += "{\\i "; break;
          case 5: s += "\\cf" + std::to_string(1 + word % 3) + " "; break;
          case 7: s += "{\\ul "; break;
          default: break;
        }
        s += words[word % 12];
        switch (word % 9) {
          case 1:
          case 3:
          case 7: s += "}"; break;
          case 5: s += "\\cf0 "; break;
          default: break;
        }
        s += ' ';
      }
      s += "\\par\r\n\\pard ";
      ++paragraph;
    }
    s += "}";
    return s;
  }();
  return rtf;
}

Ref<RichTextBox> loadedBox() {
  auto box = make<RichTextBox>();
  box->setTextRTF(sampleRtf());
  return box;
}

void BM_RtfRead(benchmark::State& state) {
  auto box = make<RichTextBox>();
  for (auto _ : state) {
    box->setTextRTF(sampleRtf());
    benchmark::DoNotOptimize(box->document().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sampleRtf().size()));
  state.counters["chars"] = static_cast<double>(box->document().size());
  state.counters["runs"] = static_cast<double>(box->document().runs().size());
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);

// A font table of 100,000 entries: each entry's font is looked up once, so this grows linearly.
void BM_RtfReadFontTable(benchmark::State& state) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl";
  for (int i = 0; i < 100000; ++i) rtf += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 Font " + std::to_string(i) + ";}";
  rtf += "}\\f99999 x}";
  for (auto _ : state) benchmark::DoNotOptimize(zrv::forms::rich::readRtf(rtf).fonts().size());
}
BENCHMARK(BM_RtfReadFontTable)->Unit(benchmark::kMillisecond);

void BM_RtfWrite(benchmark::State& state) {
  auto box = loadedBox();
  for (auto _ : state) benchmark::DoNotOptimize(box->TextRTF());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sampleRtf().size()));
}
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);

// Reading the document and walking every character's attributes, as the HTML conversion does.
void BM_RtfReadAndWalkMembers(benchmark::State& state) {
  auto box = make<RichTextBox>();
  for (auto _ : state) {
    box->setTextRTF(sampleRtf());
    const auto n = static_cast<int32_t>(box->Text().size());
    int64_t bold = 0;
    for (int32_t i = 0; i < n; ++i) {
      box->setSelStart(i);
      box->setSelLength(1);
      bold += box->SelBold().toBool();
      bold += box->SelBullet().toBool();
      bold += box->SelColor().toLong() != 0;
      bold += box->SelItalic().toBool();
      bold += box->SelUnderline().toBool();
    }
    benchmark::DoNotOptimize(bold);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sampleRtf().size()));
}
BENCHMARK(BM_RtfReadAndWalkMembers)->Unit(benchmark::kMillisecond);

void BM_RtfReadAndWalkByName(benchmark::State& state) {
  auto box = make<RichTextBox>();
  const ObjectRef o = box->self();
  for (auto _ : state) {
    dispatch::let(o, "TextRTF", Variant(sampleRtf()));
    const auto n = static_cast<int32_t>(dispatch::get(o, "Text").toString().size());
    int64_t bold = 0;
    for (int32_t i = 0; i < n; ++i) {
      dispatch::let(o, "SelStart", Variant(i));
      dispatch::let(o, "SelLength", Variant(int32_t{1}));
      bold += dispatch::get(o, "SelBold").toBool();
      bold += dispatch::get(o, "SelBullet").toBool();
      bold += dispatch::get(o, "SelColor").toLong() != 0;
      bold += dispatch::get(o, "SelItalic").toBool();
      bold += dispatch::get(o, "SelUnderline").toBool();
    }
    benchmark::DoNotOptimize(bold);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sampleRtf().size()));
}
BENCHMARK(BM_RtfReadAndWalkByName)->Unit(benchmark::kMillisecond);

// unrtf --html on the same document, its output thrown away.
void BM_UnrtfHtml(benchmark::State& state) {
  const char* program = "/usr/bin/unrtf";
  if (access(program, X_OK) != 0) {
    state.SkipWithError("unrtf is not installed");
    return;
  }
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("zrv-bench-rtf-" + std::to_string(getpid()) + ".rtf");
  std::ofstream(file, std::ios::binary) << sampleRtf();
  const std::string path = file.string();
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>("--html"), const_cast<char*>(path.c_str()),
                            nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("unrtf did not start");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sampleRtf().size()));
}
BENCHMARK(BM_UnrtfHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
