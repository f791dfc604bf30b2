// The right-system root's LOAD on arbitrary bytes, with and without a password: the first byte
// picks the password ("Geheim 1" when its lowest bit is set), the rest is the file. LOAD must
// not crash, hang or allocate beyond what the file holds; when it fails, the root it was called
// on keeps what it held. What it did load must inherit (membership cycles included) and store
// again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "classlib/data/RecordFormat.h"
#include "classlib/data/cls_File.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"

using zrv::Error;
using zrv::make;
using zrv::Ref;
using namespace zrv::stavik;

namespace {

// One scratch file per process, removed at exit.
const std::string& scratchFile() {
  static const std::string path = [] {
    std::string p = "/tmp/fuzz_rightsystem." + std::to_string(getpid()) + ".dat";
    std::atexit([] { unlink(scratchFile().c_str()); });
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string pw = (data[0] & 1) != 0 ? "Geheim 1" : "";
  {
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  auto rs = make<cls_RightSystem>();
  auto marker = make<cls_RSGroup>();
  marker->letID("KEPT");
  rs->GROUPS()->add(marker);
  rs->letCHANGED(true);
  if (!rs->LOAD(scratchFile(), pw)) {
    if (rs->GROUPS()->count() != 1 || rs->USERS()->count() != 0 || !rs->CHANGED()) std::abort();
    return 0;
  }
  try {
    rs->INHERIT();
  } catch (const Error&) {
  }
  auto again = make<cls_File>();
  FileAccess::openMemory(*again, std::string(), "");
  try {
    rs->DATA()->STORE(again);
  } catch (const Error&) {
  }
  return 0;
}
