// The script language beside Lua 5.4 on the same programs, each run in a fresh script or state: a
// WHILE loop counting a global to 1,000,000, a recursive fib(25) and fib(27) (242,785 and 635,621
// calls) and 20,000 appends of one character to a text. Reported per loop iteration, call or append
// (items per second); a decimal loop (x = x() + 0.1) is measured the same way. The set-up checks
// that both languages compute the same results and stops the program when they do not.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchSize.h"
#include "platform/Variant.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptVar.h"
#include "classlib/script/cls_ScriptVarspace.h"

#ifdef ZRV_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

using zrv::make;
using zrv::Ref;
using zrv::stavik::cls_Script;

const int kLoop = static_cast<int>(zrv::benchSize(1000000, 200));
const int kAppends = static_cast<int>(zrv::benchSize(20000, 200));
// The decimal loop's sum as both languages should give it: a million additions of 0.1 in doubles
// drift by about 1e-6 from the exact sum, so the check allows a part in a billion.
bool decimalRight(double sum) { return std::abs(sum - kLoop / 10.0) <= kLoop / 10.0 * 1e-9; }
// fib's argument: the benchmark's own in the optimised build, a small one in the smoke run.
int fibArg(const benchmark::State& state) { return zrv::kBenchSmokeRun ? 10 : static_cast<int>(state.range(0)); }

int64_t fibCalls(int k) { return k < 2 ? 1 : 1 + fibCalls(k - 1) + fibCalls(k - 2); }
double fibValue(int k) { return k < 2 ? k : fibValue(k - 1) + fibValue(k - 2); }

// Runs a script and answers the global it leaves; stops the program when the script failed.
zrv::Variant runQtx(const std::string& source, const char* global) {
  auto s = make<cls_Script>();
  s->PARSE(source);
  s->execute(true);
  auto v = s->GLOBALS()->find(global);
  if (s->CONTROL()->ERRORID != 0 || !v) {
    std::fprintf(stderr, "script failed: %d %s\n", s->CONTROL()->ERRORID, s->CONTROL()->ERRORMESSAGE.c_str());
    std::abort();
  }
  return v->CONTENT();
}

std::string whileSource() {
  return "long n = 0;\r\nWHILE(n() < " + std::to_string(kLoop) + ") = (n = n() + 1;);\r\n";
}
std::string fibSource(int k) {
  return "void fib;\r\n"
         "fib(long k) = (IF(k() < 2) = (RETURN(k());); RETURN(fib(k() - 1) + fib(k() - 2)););\r\n"
         "long r = fib(" + std::to_string(k) + ");\r\n";
}
std::string appendSource() {
  return "string s = \"\";\r\nlong n = 0;\r\nWHILE(n() < " + std::to_string(kAppends) +
         ") = (s = s() + \"x\"; n = n() + 1;);\r\n";
}
// What a text of kAppends appends should read as: its length, checked against the characters.
bool appendedRight(const std::string& text) {
  size_t xs = 0;
  for (char c : text) xs += c == 'x' ? 1 : 0;
  return xs == static_cast<size_t>(kAppends);
}
std::string decimalSource() {
  return "double x = 0;\r\nlong n = 0;\r\nWHILE(n() < " + std::to_string(kLoop) + ") = (x = x() + 0.1; n = n() + 1;);\r\n";
}

void BM_QtxWhile(benchmark::State& state) {
  const std::string src = whileSource();
  for (auto _ : state)
    if (runQtx(src, "n").toDouble() != kLoop) std::abort();
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_QtxWhile)->Unit(benchmark::kMillisecond);

void BM_QtxFib(benchmark::State& state) {
  const int k = fibArg(state);
  const std::string src = fibSource(k);
  for (auto _ : state)
    if (runQtx(src, "r").toDouble() != fibValue(k)) std::abort();
  state.SetItemsProcessed(state.iterations() * fibCalls(k));
}
BENCHMARK(BM_QtxFib)->Arg(25)->Arg(27)->Unit(benchmark::kMillisecond);

void BM_QtxAppend(benchmark::State& state) {
  const std::string src = appendSource();
  for (auto _ : state)
    if (!appendedRight(runQtx(src, "s").toString())) std::abort();
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_QtxAppend)->Unit(benchmark::kMillisecond);

void BM_QtxDecimal(benchmark::State& state) {
  const std::string src = decimalSource();
  for (auto _ : state)
    if (!decimalRight(runQtx(src, "x").toDouble())) std::abort();
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_QtxDecimal)->Unit(benchmark::kMillisecond);

#ifdef ZRV_HAVE_LUA
double runLua(const std::string& source, const char* global) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, source.c_str()) != LUA_OK) std::abort();
  lua_getglobal(L, global);
  const double v = lua_tonumber(L, -1);
  lua_close(L);
  return v;
}

std::string runLuaText(const std::string& source, const char* global) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, source.c_str()) != LUA_OK) std::abort();
  lua_getglobal(L, global);
  size_t n = 0;
  const char* p = lua_tolstring(L, -1, &n);
  std::string v = p ? std::string(p, n) : std::string();
  lua_close(L);
  return v;
}

void BM_LuaWhile(benchmark::State& state) {
  const std::string src = "n = 0 while n < " + std::to_string(kLoop) + " do n = n + 1 end";
  for (auto _ : state)
    if (runLua(src, "n") != kLoop) std::abort();
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_LuaWhile)->Unit(benchmark::kMillisecond);

void BM_LuaFib(benchmark::State& state) {
  const int k = fibArg(state);
  const std::string src = "function fib(k) if k < 2 then return k end return fib(k - 1) + fib(k - 2) end r = fib(" +
                          std::to_string(k) + ")";
  for (auto _ : state)
    if (runLua(src, "r") != fibValue(k)) std::abort();
  state.SetItemsProcessed(state.iterations() * fibCalls(k));
}
BENCHMARK(BM_LuaFib)->Arg(25)->Arg(27)->Unit(benchmark::kMillisecond);

void BM_LuaAppend(benchmark::State& state) {
  const std::string src = "s = \"\" n = 0 while n < " + std::to_string(kAppends) + " do s = s .. \"x\" n = n + 1 end";
  for (auto _ : state)
    if (!appendedRight(runLuaText(src, "s"))) std::abort();
  state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_LuaAppend)->Unit(benchmark::kMillisecond);

void BM_LuaDecimal(benchmark::State& state) {
  const std::string src = "x = 0 n = 0 while n < " + std::to_string(kLoop) + " do x = x + 0.1 n = n + 1 end";
  for (auto _ : state)
    if (!decimalRight(runLua(src, "x"))) std::abort();
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_LuaDecimal)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
