// A native library without classes, for tests that load a library into the test program itself,
// and for tests that must show a library was not loaded: when $ZRV_TEST_LOAD_MARK names a file,
// loading the library creates it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int32_t Plain_Answer() { return 42; }

namespace {
__attribute__((constructor)) void markLoaded() {
  if (const char* mark = std::getenv("ZRV_TEST_LOAD_MARK")) {
    if (std::FILE* f = std::fopen(mark, "w")) std::fclose(f);
  }
}
}  // namespace
