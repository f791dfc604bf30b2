// Reading and writing a large form description (many controls in nested frames, every kind of
// value), beside pugixml parsing the same design written as XML the way designer files of other
// toolkits store forms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSize.h"
#include "platform/forms/FormDescription.h"

#ifdef ZRV_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

using namespace zrv::forms;

const size_t kFormBenchControls = zrv::benchSize<size_t>(20000, 200);

std::string largeFormDescription() {
  std::string s = "ZRVFORM 1\r\nBegin Form frmBig\r\n  Caption = \"Big\"\r\n";
  for (size_t f = 0; f < kFormBenchControls / 100; ++f) {
    s += "  Begin Frame fra" + std::to_string(f) + "\r\n";
    for (size_t i = 0; i < 100; ++i) {
      s += "    Begin TextBox txt" + std::to_string(f) + "(" + std::to_string(i) + ")\r\n";
      s += "      Left = " + std::to_string(i * 120) + "\r\n      Top = 240.5\r\n      Text = \"Line \"\"" +
           std::to_string(i) + "\"\"\"\r\n      Enabled = True\r\n      BackColor = &H8000000F&\r\n"
           "      Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\r\n"
           "      Tag = bytes(0102030405060708090A0B0C0D0E0F10)\r\n    End\r\n";
    }
    s += "  End\r\n";
  }
  return s + "End\r\n";
}

std::string largeFormXml() {
  std::string s = "<form name=\"frmBig\"><property name=\"Caption\"><string>Big</string></property>";
  for (size_t f = 0; f < kFormBenchControls / 100; ++f) {
    s += "<widget class=\"Frame\" name=\"fra" + std::to_string(f) + "\">";
    for (size_t i = 0; i < 100; ++i)
      s += "<widget class=\"TextBox\" name=\"txt" + std::to_string(f) + "\" index=\"" + std::to_string(i) +
           "\"><property name=\"Left\"><number>" + std::to_string(i * 120) +
           "</number></property><property name=\"Top\"><number>240.5</number></property>"
           "<property name=\"Text\"><string>Line &quot;" + std::to_string(i) +
           "&quot;</string></property><property name=\"Enabled\"><bool>true</bool></property>"
           "<property name=\"BackColor\"><color>8000000F</color></property><property name=\"Font\"><font "
           "family=\"Tahoma\" size=\"8.25\" weight=\"400\"/></property><property name=\"Tag\"><bytes>"
           "0102030405060708090A0B0C0D0E0F10</bytes></property></widget>";
    s += "</widget>";
  }
  return s + "</form>";
}

void BM_FormDescRead(benchmark::State& state) {
  const std::string text = largeFormDescription();
  for (auto _ : state) benchmark::DoNotOptimize(readFormDescription(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormDescRead)->Unit(benchmark::kMillisecond);

void BM_FormDescWrite(benchmark::State& state) {
  const FormDescription d = readFormDescription(largeFormDescription());
  for (auto _ : state) benchmark::DoNotOptimize(writeFormDescription(d));
}
BENCHMARK(BM_FormDescWrite)->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_PUGIXML
void BM_FormXmlParsePugixml(benchmark::State& state) {
  const std::string text = largeFormXml();
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormXmlParsePugixml)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
