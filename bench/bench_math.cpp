// The calculator on one-off terms (each term parsed and evaluated once, as the library's callers
// use it), side by side with muparser doing the same: set the expression, evaluate it. Both get
// the same terms in their own syntax; the set-up checks that both give the same values and stops
// the program when they do not. One-off texts differ in trailing blanks, so that no text comes
// again before the calculator's store of recent terms has let it go. Then the same few texts again
// and again (the calculator keeps them compiled) beside muparser evaluating expressions it
// compiled once. Also the number reader alone, long terms, and SOLVE with many named values (its
// growth with their number).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSize.h"
#include "classlib/script/cls_Math.h"

#ifdef ZRV_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

using zrv::stavik::cls_Math;

struct Term {
  const char* calc;  // the calculator's syntax
  const char* mu;    // muparser's syntax
};

// Terms whose intermediate results are exact in 15 digits, so that the calculator's passage of
// results through text and muparser's plain doubles agree to the last bit.
const Term kTerms[] = {
    {"1 + 2 * 3", "1 + 2 * 3"},
    {"(4 + 5) * (2 - 7) / 5", "(4 + 5) * (2 - 7) / 5"},
    {"2^10 - 3 * (7 + 1)", "2^10 - 3 * (7 + 1)"},
    {"SIN(0) + COS(0) * 3.5", "sin(0) + cos(0) * 3.5"},
    {"ABS(-2.5) * 4 + SQR(16)", "abs(-2.5) * 4 + sqrt(16)"},
    {"((1.5 + 2.5) * (3 - 1)) / (4 * 0.5)", "((1.5 + 2.5) * (3 - 1)) / (4 * 0.5)"},
    {"EXP(0) + 10 / 4 - 0.25", "exp(0) + 10 / 4 - 0.25"},
    {"1 + 2 - 3 + 4 * 5 / 2 - 6 + 7 * 8 - 9 / 3 + 10", "1 + 2 - 3 + 4 * 5 / 2 - 6 + 7 * 8 - 9 / 3 + 10"},
    {"12.75 * 8 - (3.5 + 0.25) * 16", "12.75 * 8 - (3.5 + 0.25) * 16"},
    {"-(2 + 3) * -4", "-(2 + 3) * -4"},
};

// The same text in both syntaxes.
std::string longTerm() {
  std::string t = "1";
  for (int i = 0; i < 250; ++i) t += (i % 4 == 0) ? " + 2 * (3 - 1.5)" : (i % 4 == 1 ? " - 0.5" : " + 1.25 * 4");
  return t;
}

void fail(const char* what, const char* term, double a, double b) {
  std::fprintf(stderr, "bench_math: %s differ for \"%s\": %.17g vs %.17g\n", what, term, a, b);
  std::abort();
}

#ifdef ZRV_HAVE_MUPARSER
double muEval(mu::Parser& p, const std::string& term) {
  p.SetExpr(term);
  return p.Eval();
}
#endif

// Runs once before the benchmarks: every term must give the same value in both evaluators.
const bool kChecked = [] {
  auto math = zrv::make<cls_Math>();
#ifdef ZRV_HAVE_MUPARSER
  mu::Parser p;
  for (const Term& t : kTerms) {
    const double a = math->CALC(t.calc);
    const double b = muEval(p, t.mu);
    if (a != b) fail("results", t.calc, a, b);
  }
  const double a = math->CALC(longTerm());
  const double b = muEval(p, longTerm());
  if (a != b) fail("results", "long term", a, b);
#else
  std::fprintf(stderr, "bench_math: built without muparser, only the calculator runs\n");
  (void)math;
#endif
  return true;
}();

// Each term with 0 to 63 trailing blanks: 640 texts, far more than the calculator keeps.
std::vector<std::string> oneOffTexts(bool calcSyntax) {
  std::vector<std::string> texts;
  for (size_t blanks = 0; blanks < 64; ++blanks)
    for (const Term& t : kTerms) texts.push_back(std::string(calcSyntax ? t.calc : t.mu) + std::string(blanks, ' '));
  return texts;
}

void BM_CalcOneOff(benchmark::State& state) {
  auto math = zrv::make<cls_Math>();
  const std::vector<std::string> terms = oneOffTexts(true);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(math->CALC(terms[i]));
    if (++i == terms.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CalcOneOff);

void BM_CalcRepeated(benchmark::State& state) {
  auto math = zrv::make<cls_Math>();
  std::vector<std::string> terms;
  for (const Term& t : kTerms) terms.emplace_back(t.calc);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(math->CALC(terms[i]));
    if (++i == terms.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_CalcRepeated);

void BM_CalcLongTerm(benchmark::State& state) {
  auto math = zrv::make<cls_Math>();
  const std::string term = longTerm();
  for (auto _ : state) benchmark::DoNotOptimize(math->CALC(term));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * term.size()));
}
BENCHMARK(BM_CalcLongTerm);

#ifdef ZRV_HAVE_MUPARSER
void BM_MuparserOneOff(benchmark::State& state) {
  mu::Parser p;
  const std::vector<std::string> terms = oneOffTexts(false);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(muEval(p, terms[i]));
    if (++i == terms.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MuparserOneOff);

// One parser per term, each expression set (and compiled on its first evaluation) before the
// measurement.
void BM_MuparserCompiledOnce(benchmark::State& state) {
  std::vector<mu::Parser> parsers(std::size(kTerms));
  for (size_t k = 0; k < parsers.size(); ++k) {
    parsers[k].SetExpr(kTerms[k].mu);
    benchmark::DoNotOptimize(parsers[k].Eval());
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parsers[i].Eval());
    if (++i == parsers.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MuparserCompiledOnce);

void BM_MuparserLongTerm(benchmark::State& state) {
  mu::Parser p;
  const std::string term = longTerm();
  for (auto _ : state) benchmark::DoNotOptimize(muEval(p, term));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * term.size()));
}
BENCHMARK(BM_MuparserLongTerm);
#endif

// SOLVE with n named values and a term that uses every name once ("V1 + V2 + ... + Vn"), the
// names listed in reverse so that each lookup would walk far in a list searched pair by pair.
void BM_SolveNames(benchmark::State& state) {
  auto math = zrv::make<cls_Math>();
  const auto n = static_cast<int32_t>(state.range(0));
  zrv::Array pairs(zrv::VarType::Variant, 0, 2 * n - 1);
  std::string term;
  for (int32_t i = 0; i < n; ++i) {
    const std::string name = "V" + std::to_string(n - i);
    pairs.set(2 * i, zrv::Variant(name));
    pairs.set(2 * i + 1, zrv::Variant(1.0));
    term += (i == 0 ? "V" : " + V") + std::to_string(i + 1);
  }
  zrv::Variant vars(std::move(pairs));
  if (math->SOLVE(term, vars) != n) {
    std::fprintf(stderr, "bench_math: SOLVE gave a wrong sum\n");
    std::abort();
  }
  for (auto _ : state) benchmark::DoNotOptimize(math->SOLVE(term, vars));
  state.SetComplexityN(state.range(0));
}
void solveNameCounts(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1000, 10000, 16000, 100000}) b->Arg(zrv::benchSize(n));
}
BENCHMARK(BM_SolveNames)->Apply(solveNameCounts)->Complexity()->Unit(benchmark::kMillisecond);

// The number reader as the tolerant conversions use it.
void BM_Value(benchmark::State& state) {
  auto math = zrv::stavik::mdl_Global::hMath();
  const char* texts[] = {"12,5", "2E+3", "-7", "3.14159265358979", "1 000", "12ABC"};
  size_t i = 0;
  for (auto _ : state) {
    std::string t = texts[i];
    benchmark::DoNotOptimize(math->VALUE(t));
    if (++i == 6) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Value);

}  // namespace
