// The HTML text conversions on 16 MiB of German text with markup characters: cls_InternetHTML's
// TEXT2HTML and HTML2TEXT side by side with libxml2's entity coding (xmlEncodeSpecialChars, and
// xmlStringDecodeEntities on what it encoded) of the same text in UTF-8.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSize.h"
#include "classlib/internet/cls_InternetHTML.h"
#include "platform/Text.h"

#ifdef ZRV_HAVE_LIBXML2
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#endif

namespace {

const size_t kBytes = zrv::benchSize<size_t>(16 * 1024 * 1024);

// Code page 1252 text: prose with umlauts, now and then markup characters and line ends.
const std::string& sample() {
  // Built once, on the first call. The benchmarks make that call before their timed loops, so
  // building the text is not measured.
  static const std::string text = [] {
    // The literal is split after \xDF because a hex escape takes in all hex digits that follow it,
    // and the e of the next word part would be read as one.
    const std::string piece =
        "Der Gr\xF6\xDF" "enwahn des \xC4rgers: <b>fett</b> & \"zitiert\" kostet 5 \x80 f\xFCr M\xFCller.\r\n"
        "Eine ganz gew\xF6hnliche Zeile ohne besondere Zeichen, wie die meisten in einem Text.\r\n";
    std::string t;
    // The loop appends whole pieces until kBytes is reached, so the text overshoots by less than
    // one piece; reserving for that avoids regrowing.
    t.reserve(kBytes + piece.size());
    while (t.size() < kBytes) t += piece;
    return t;
  }();
  return text;
}

void BM_Text2HtmlInternetHTML(benchmark::State& state) {
  const std::string& text = sample();
  for (auto _ : state) benchmark::DoNotOptimize(zrv::stavik::cls_InternetHTML::encode(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Text2HtmlInternetHTML)->Unit(benchmark::kMillisecond);

void BM_Html2TextInternetHTML(benchmark::State& state) {
  // Encoded once ahead of the loop, so that only the decoding is timed.
  const std::string html = zrv::stavik::cls_InternetHTML::encode(sample());
  for (auto _ : state) benchmark::DoNotOptimize(zrv::stavik::cls_InternetHTML::decode(html));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample().size()));
}
BENCHMARK(BM_Html2TextInternetHTML)->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_LIBXML2
const std::string& utf8Sample() {
  static const std::string text = zrv::toUtf8(sample());
  return text;
}

void BM_Text2HtmlLibxml2(benchmark::State& state) {
  const std::string& text = utf8Sample();
  for (auto _ : state) {
    xmlChar* out = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(text.c_str()));
    benchmark::DoNotOptimize(out);
    xmlFree(out);
  }
  // Counts the code page 1252 bytes, although the UTF-8 text is longer (two bytes for an umlaut,
  // three for the euro sign), so that the rates compare directly with those of cls_InternetHTML.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample().size()));
}
BENCHMARK(BM_Text2HtmlLibxml2)->Unit(benchmark::kMillisecond);

void BM_Html2TextLibxml2(benchmark::State& state) {
  xmlChar* encoded = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(utf8Sample().c_str()));
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  // Lifts the parser's built-in size limits, which a text of this length could otherwise hit.
  xmlCtxtUseOptions(ctxt, XML_PARSE_HUGE);
  for (auto _ : state) {
    xmlChar* out = xmlStringDecodeEntities(ctxt, encoded, XML_SUBSTITUTE_REF, 0, 0, 0);
    // Leaving by break instead of return lets the context and the encoded text still be freed
    // below.
    if (out == nullptr) {
      state.SkipWithError("libxml2 refused the text");
      break;
    }
    benchmark::DoNotOptimize(out);
    xmlFree(out);
  }
  xmlFreeParserCtxt(ctxt);
  xmlFree(encoded);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample().size()));
}
BENCHMARK(BM_Html2TextLibxml2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
