// The script language beside Lua 5.4 on the same two programs: a WHILE loop counting a global to
// 100,000 and a recursive fib(25) (242,785 calls), both with globals, since the script language
// looks every name up when it runs. Reported per loop iteration and per call (items per second);
// a decimal loop (x = x() + 0.1) is measured the same way. The set-up checks that both languages
// compute the same results and stops the program when they do not.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchSize.h"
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

const int kLoop = static_cast<int>(zrv::benchSize(100000, 200));
const int kFib = static_cast<int>(zrv::benchSize(25, 10));

int64_t fibCalls(int k) { return k < 2 ? 1 : 1 + fibCalls(k - 1) + fibCalls(k - 2); }
double fibValue(int k) { return k < 2 ? k : fibValue(k - 1) + fibValue(k - 2); }

// Runs a script and answers the global it leaves; stops the program when the script failed.
double runQtx(const std::string& source, const char* global) {
  auto s = make<cls_Script>();
  s->PARSE(source);
  s->execute(true);
  auto v = s->GLOBALS()->find(global);
  if (s->CONTROL()->ERRORID != 0 || !v) {
    std::fprintf(stderr, "script failed: %d %s\n", s->CONTROL()->ERRORID, s->CONTROL()->ERRORMESSAGE.c_str());
    std::abort();
  }
  return v->CONTENT().toDouble();
}

std::string whileSource() {
  return "long n = 0;\r\nWHILE(n() < " + std::to_string(kLoop) + ") = (n = n() + 1;);\r\n";
}
std::string fibSource() {
  return "void fib;\r\n"
         "fib(long k) = (IF(k() < 2) = (RETURN(k());); RETURN(fib(k() - 1) + fib(k() - 2)););\r\n"
         "long r = fib(" + std::to_string(kFib) + ");\r\n";
}
std::string decimalSource() {
  return "double x = 0;\r\nlong n = 0;\r\nWHILE(n() < " + std::to_string(kLoop) + ") = (x = x() + 0.1; n = n() + 1;);\r\n";
}

void BM_QtxWhile(benchmark::State& state) {
  const std::string src = whileSource();
  for (auto _ : state)
    if (runQtx(src, "n") != kLoop) std::abort();
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_QtxWhile)->Unit(benchmark::kMillisecond);

void BM_QtxFib(benchmark::State& state) {
  const std::string src = fibSource();
  for (auto _ : state)
    if (runQtx(src, "r") != fibValue(kFib)) std::abort();
  state.SetItemsProcessed(state.iterations() * fibCalls(kFib));
}
BENCHMARK(BM_QtxFib)->Unit(benchmark::kMillisecond);

void BM_QtxDecimal(benchmark::State& state) {
  const std::string src = decimalSource();
  for (auto _ : state)
    if (std::abs(runQtx(src, "x") - kLoop / 10.0) > 1e-6) std::abort();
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

void BM_LuaWhile(benchmark::State& state) {
  const std::string src = "n = 0 while n < " + std::to_string(kLoop) + " do n = n + 1 end";
  for (auto _ : state)
    if (runLua(src, "n") != kLoop) std::abort();
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_LuaWhile)->Unit(benchmark::kMillisecond);

void BM_LuaFib(benchmark::State& state) {
  const std::string src = "function fib(k) if k < 2 then return k end return fib(k - 1) + fib(k - 2) end r = fib(" +
                          std::to_string(kFib) + ")";
  for (auto _ : state)
    if (runLua(src, "r") != fibValue(kFib)) std::abort();
  state.SetItemsProcessed(state.iterations() * fibCalls(kFib));
}
BENCHMARK(BM_LuaFib)->Unit(benchmark::kMillisecond);

void BM_LuaDecimal(benchmark::State& state) {
  const std::string src = "x = 0 n = 0 while n < " + std::to_string(kLoop) + " do x = x + 0.1 n = n + 1 end";
  for (auto _ : state)
    if (std::abs(runLua(src, "x") - kLoop / 10.0) > 1e-6) std::abort();
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_LuaDecimal)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
