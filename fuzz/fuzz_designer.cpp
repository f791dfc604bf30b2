// The data-class designer's models read from arbitrary bytes, as a design file or a member list
// file is read and as their packages are unpacked: the first byte picks the design, the member
// list or one member, the form and whether a password is set. Nothing may crash, hang or allocate
// beyond the input; a model that was read whole must store (or pack) and read back to a stable
// form after one round.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/RecordFuzz.h"
#include "platform/Clock.h"
#include "tools/designer/cls_Class.h"

using namespace zrv;

namespace {

Ref<stavik::tmp_Data> designerModelOfKind(uint8_t kind) {
  switch (kind % 8) {
    case 0:
    case 1:
    case 2: return make<oskaby::cls_Class>();
    case 3:
    case 4:
    case 5: return make<oskaby::cls_Members>();
    default: return make<oskaby::cls_Member>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A design's creation values read the user's settings and the date: a registry of the run's own
  // and a fixed day keep every fresh design the same.
  static std::string dir = (std::filesystem::temp_directory_path() / "zrv-fuzz-designer-XXXXXX").string();
  if (mkdtemp(dir.data()) != nullptr) {
    setenv("ZRV_REGISTRY_DIR", dir.c_str(), 1);
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  }
  clock::setSource(clock::Source{[] { return Date{46146.0}; }, {}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, designerModelOfKind);
}
