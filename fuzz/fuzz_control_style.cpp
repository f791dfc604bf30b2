// Hostile bytes loaded as a panel's style file: the bag check, the panel's reader with its "More"
// package, font and picture values. Nothing crashes or hangs, only the library's errors leave the
// load, and the panel can always write its design again afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "controls/foundation/ctl_Pannel.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  static const std::string file = "/tmp/fuzz_control_style." + std::to_string(::getpid()) + ".ctl_Pannel.zrv-csy";
  static Ref<kavrin::ctl_Pannel> panel = make<kavrin::ctl_Pannel>();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    panel->ctrlLoadStyle(file);
  } catch (const Error&) {
  }
  forms::PropertyBagRef bag = forms::PropertyBagRef::create();
  panel->writeBag(bag);
  if (bag.contents().empty()) std::abort();
  return 0;
}
