// The texture classes read from arbitrary bytes, as a texture set's LOAD reads its record file
// (through the record file's reader opened over memory, a fresh object, the stop of an unknown
// version watched) and as their packages are unpacked: counts, nested texture, vector and frame
// records, and packed pictures reaching the property bag and the picture loader through the
// frames' rebuild; beside them the vector collection and the wave record. The first byte picks the
// class (set, vectors, texture, frame list, frame, manager, wave), the form and whether a password
// is set. Nothing may crash, hang or allocate beyond the input; an
// object that was read whole must store (or pack) and read back to a stable form after one round.
#include <cstddef>
#include <cstdint>

#include "engineclasses/cls_GESound.h"
#include "engineclasses/cls_GETexture.h"
#include "fuzz/RecordFuzz.h"
#include "platform/window/MessageBox.h"

using namespace zrv;
using namespace zrv::lomast;

namespace {

Ref<stavik::tmp_Data> modelOfKind(uint8_t kind) {
  switch (kind % 8) {
    case 0:
    case 1: return make<cls_GETextures>();
    case 2: return make<cls_GEVectors>();
    case 3: return make<cls_GETexture>();
    case 4: return make<cls_GETextureFrames>();
    case 5: return make<cls_GETextureFrame>();
    case 6: return make<cls_GETextureMan>();
    default: return make<cls_GEWave>();
  }
}

// A picture the image transfer cannot take shows a message box; nobody is there to answer it.
const bool kQuietBoxes = [] {
  user::setMessageBoxPresenter([](const std::string&, const std::string&, gdi::UINT) { return user::IDOK; });
  return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::fuzzDataModel(data, size, modelOfKind);
}
