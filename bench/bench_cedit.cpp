// The code editor on a 100,000-line C file: loading it, the style scan of every row (the
// renderer's mode without output: tokens, codes and end styles, nothing drawn) beside
// KSyntaxHighlighting highlighting the same lines with its C definition, and typing at the end of
// the file on a picture box.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/text/cls_CEdit.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/support/CEditLanguage.h"

#ifdef ZRV_HAVE_KSYNTAX
#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>
#include <QString>
#endif

using namespace zrv;
using namespace zrv::stavik;

namespace {

const int kRows = benchSize(100000, 500);

const std::string& sampleText() {
  static const std::string text = cedit_lang::sampleC(kRows);
  return text;
}

Ref<cls_CEdit> loadedEditor() {
  auto edit = make<cls_CEdit>();
  cedit_lang::useC(*edit);
  edit->TEXT()->letCONTENT(sampleText());
  return edit;
}

void BM_CEditLoad(benchmark::State& state) {
  auto edit = make<cls_CEdit>();
  cedit_lang::useC(*edit);
  for (auto _ : state) {
    edit->TEXT()->letCONTENT(sampleText());
    benchmark::DoNotOptimize(edit->TEXT()->count());
  }
  state.SetItemsProcessed(state.iterations() * edit->TEXT()->count());
}
BENCHMARK(BM_CEditLoad)->Unit(benchmark::kMillisecond);

void BM_CEditStyleScan(benchmark::State& state) {
  auto edit = loadedEditor();
  auto render = edit->RENDER();
  auto& text = *edit->TEXT();
  const int32_t rows = text.count();
  for (auto _ : state) {
    render->RENDERMODE = ID_CEditRender_PlainText;
    for (int32_t r = 1; r <= rows; ++r) render->ROW(r, true);
    benchmark::DoNotOptimize(text.STYLE(rows));
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_CEditStyleScan)->Unit(benchmark::kMillisecond);

// A key press at the end of the loaded file with a picture box as the screen: the row store's
// insertion and the redraw of that one row.
void BM_CEditTypeAtEnd(benchmark::State& state) {
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmBenchCode
  Width = 9000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picCode
    BorderStyle = 0
    ScaleMode = 3
    Width = 480
    Height = 320
  End
End
)";
  auto host = make<forms::Form>(forms::readFormDescription(kDesign));
  host->loadForm();
  auto edit = make<cls_CEdit>();
  auto& box = host->control<forms::PictureBox>("picCode");
  box.letAutoRedraw(true);
  edit->setDEVICE(box.self());
  cedit_lang::useC(*edit);
  edit->TEXT()->letCONTENT(sampleText());
  auto& cursor = *edit->CURSOR();
  cursor.MOVELAST();
  int typed = 0;
  for (auto _ : state) {
    cursor.KeyPress('a' + typed % 26);
    if (++typed % 60 == 0) cursor.KeyDown(13, 0);  // a new row now and then keeps rows short
  }
  state.SetItemsProcessed(state.iterations());
  edit.reset();
  host.reset();
  forms::resetFormsForTests();
}
BENCHMARK(BM_CEditTypeAtEnd)->Unit(benchmark::kMicrosecond);

#ifdef ZRV_HAVE_KSYNTAX
// Counts the formatted runs, as our scan counts its pieces.
class CountingHighlighter : public KSyntaxHighlighting::AbstractHighlighter {
 public:
  size_t runs = 0;
  KSyntaxHighlighting::State line(const QString& text, const KSyntaxHighlighting::State& state) {
    return highlightLine(text, state);
  }

 protected:
  void applyFormat(int, int, const KSyntaxHighlighting::Format&) override { ++runs; }
};

void BM_KSyntaxHighlightingC(benchmark::State& state) {
  KSyntaxHighlighting::Repository repo;
  const auto definition = repo.definitionForName(QStringLiteral("C"));
  if (!definition.isValid()) {
    state.SkipWithError("no C definition");
    return;
  }
  CountingHighlighter highlighter;
  highlighter.setDefinition(definition);
  highlighter.setTheme(repo.defaultTheme());
  std::vector<QString> lines;
  const std::string& text = sampleText();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(QString::fromLatin1(text.data() + start, static_cast<int>(end - start)));
    start = end + 2;
  }
  for (auto _ : state) {
    KSyntaxHighlighting::State s;
    for (const QString& l : lines) s = highlighter.line(l, s);
    benchmark::DoNotOptimize(highlighter.runs);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_KSyntaxHighlightingC)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
