// The engine stream's texts and lines on arbitrary input: a text's length is never trusted beyond
// the bytes that follow it, and reading always moves forward to the end.
#include <cstdlib>
#include <cstring>

#include "engine/data/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::nerrix;
  if (size > (1u << 20)) return 0;
  QZPACKAGE in(STRING(reinterpret_cast<const char*>(data), static_cast<int32_t>(size)));
  while (!in.END()) {
    int32_t before = in.position;
    char* text = nullptr;
    in >> text;
    if (!text) std::abort();
    size_t n = std::strlen(text);
    delete[] text;
    if (n > size) std::abort();
    if (in.position == before) break;  // fewer than four bytes left
  }
  in.OPEN();
  STRING line;
  char buffer[17];
  for (int i = 0; !in.END(); ++i) {
    if (i % 2) {
      in.READLINE(buffer, 16);
      if (std::strlen(buffer) > 16) std::abort();
    } else {
      in.READLINE(line);
    }
  }
  return 0;
}
