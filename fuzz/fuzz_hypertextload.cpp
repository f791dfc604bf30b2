// The help engine's compiled-file LOAD on arbitrary bytes: a file either loads whole or fails
// with the engine's error 4000 and leaves the document as CLEAR left it; counts never make it
// take memory the file does not pay for. The first byte chooses whether a password is used.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "classlib/text/cls_Hypertext.h"
#include "platform/Error.h"
#include "platform/PathMap.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {
std::string gFile;
size_t gClearedPages = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-helpload-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::create_directories(std::filesystem::path(pattern) / "tmp");
  ::setenv("ZRV_REGISTRY_DIR", pattern.c_str(), 1);
  ::setenv("TMPDIR", (std::filesystem::path(pattern) / "tmp").c_str(), 1);
  gFile = (std::filesystem::path(pattern) / "input.zrv-tqx").string();
  auto h = make<cls_Hypertext>();
  h->CLEAR();
  gClearedPages = h->pages().size();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string password = (data[0] & 1) != 0 ? "pw" : "";
  {
    std::ofstream out(gFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  auto h = make<cls_Hypertext>();
  try {
    h->LOAD(path::toWindows(gFile), password);
  } catch (const Error& e) {
    if (e.number() != 4000 || e.source() != "HYPERTEXT") std::abort();
    if (h->pages().size() != gClearedPages) std::abort();
    return 0;
  }
  if (h->pages().size() > size || h->defines().size() > size) std::abort();
  return 0;
}
