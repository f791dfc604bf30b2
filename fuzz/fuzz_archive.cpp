// Package archives arrive from installers, downloads and resource folders, so their reader takes
// any bytes. The first byte chooses the password (none or one), the rest is the archive file. Open,
// header load, listing, extraction of every entry, the check and compaction must end in a result
// or a framework error, never a crash, a hang or a huge allocation, and must not write outside
// the scratch folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "classlib/resources/cls_Archive.h"
#include "platform/Error.h"
#include "platform/PathMap.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

std::filesystem::path gFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-archive-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  gFolder = pattern;
  ::setenv("ZRV_REGISTRY_DIR", pattern.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string password = (data[0] & 1) != 0 ? "pw" : "";
  const std::string file = (gFolder / "a.zrv-arc").string();
  const std::string out = (gFolder / "out.bin").string();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data) + 1,
                                                                static_cast<std::streamsize>(size - 1));
  const std::string name = path::toWindows(file);
  const std::string outName = path::toWindows(out);
  cls_Archive archive;
  try {
    archive.OPENURL(name, password);
  } catch (const Error&) {
    return 0;
  }
  for (int step = 0; step < 4; ++step) {
    try {
      switch (step) {
        case 0: {
          const auto names = archive.CONTENT("", false, true, true);
          for (const auto& n : names->items()) archive.EXTRACT(n, outName);
          archive.CONTENT("", true, true, true);
          archive.FILEINFO(names->count() > 0 ? names->ITEM(1) : "x");
          break;
        }
        case 1:
          archive.HEADERLOAD();
          for (int32_t i = 1; i <= archive.HEADER()->count(); ++i)
            archive.EXTRACT(archive.HEADER()->FILE(Variant(i))->FILENAME(), outName);
          break;
        case 2:
          archive.CHECK();
          break;
        case 3:
          archive.COMPRESS(false);
          break;
      }
    } catch (const Error&) {
    }
  }
  try {
    archive.CLOSEURL();
  } catch (const Error&) {
  }
  return 0;
}
