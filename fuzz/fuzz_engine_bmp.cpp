// The engine's BMP import on arbitrary files: nothing is read or written outside the node's block,
// a refused file leaves the node as it was, and what imports exports and imports to the same
// colours.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/Resource.h"
#include "platform/PathMap.h"

namespace {

// One scratch folder for the run, holding the input and the exported copy, removed at exit (a
// plain array: it outlives the exit handlers).
char scratchFolder[] = "/tmp/zrv-fuzz-engine-bmp-XXXXXX";

std::string scratch() {
  static const bool made = [] {
    if (!mkdtemp(scratchFolder)) std::abort();
    std::atexit([] {
      std::remove((std::string(scratchFolder) + "/in.bmp").c_str());
      std::remove((std::string(scratchFolder) + "/out.bmp").c_str());
      ::rmdir(scratchFolder);
    });
    return true;
  }();
  (void)made;
  return scratchFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::nerrix;
  if (size > (1u << 20)) return 0;
  // Headers may promise up to 2 GB of pixels, which the import takes at its word; the fuzzer
  // keeps to pictures that fit its memory.
  if (size >= 26) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, data + 18, 4);
    std::memcpy(&h, data + 22, 4);
    int64_t rows = h < 0 ? -int64_t{h} : h;
    if (int64_t{w} * rows > (int64_t{1} << 18)) return 0;
  }
  std::string in = scratch() + "/in.bmp", out = scratch() + "/out.bmp";
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  RESOURCE node("before", "before");
  std::string inPath = zrv::path::toWindows(in), outPath = zrv::path::toWindows(out);
  if (node.IMPORT(inPath.c_str()) != ID_Return_Done) {
    if (!(node == "before")) std::abort();
    return 0;
  }
  if (node.dataSize != node.pixelCount * 4 + 1024) std::abort();
  if (node.EXPORT(outPath.c_str()) != ID_Return_Done) std::abort();
  RESOURCE back;
  if (back.IMPORT(outPath.c_str()) != ID_Return_Done || back.pixelCount != node.pixelCount) std::abort();
  for (int32_t i = 0; i < node.pixelCount; ++i)
    if ((back.longData[i] ^ node.longData[i]) & 0xFFFFFFu) std::abort();
  return 0;
}
