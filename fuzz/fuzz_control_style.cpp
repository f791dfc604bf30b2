// Hostile bytes loaded as a control's style file: the bag check and the readers of the panel
// ("More" package, font and picture values) and the frame (its "DropMenu" menu package too), and
// the same bytes as a separator's stored design. Nothing crashes or hangs, only the library's
// errors leave the load, and each control can always write its design again afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/ctl_Seperator.h"
#include "platform/Error.h"

namespace {

template <class C>
void loadAndWrite(C& control, const std::string& file) {
  try {
    control.ctrlLoadStyle(file);
  } catch (const zrv::Error&) {
  }
  zrv::forms::PropertyBagRef bag = zrv::forms::PropertyBagRef::create();
  control.writeBag(bag);
  if (bag.contents().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  static const std::string file = "/tmp/fuzz_control_style." + std::to_string(::getpid()) + ".zrv-csy";
  static Ref<kavrin::ctl_Pannel> panel = make<kavrin::ctl_Pannel>();
  static Ref<kavrin::ctl_Frame> frame = make<kavrin::ctl_Frame>();
  static Ref<kavrin::ctl_Seperator> seperator = make<kavrin::ctl_Seperator>();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  loadAndWrite(*panel, file);
  loadAndWrite(*frame, file);
  // The separator has no style file: the same bytes as its stored design, when they are a bag.
  try {
    forms::PropertyBagRef bag = forms::PropertyBagRef::create();
    bag.setContents(std::vector<uint8_t>(data, data + size));
    seperator->UserControl_ReadProperties(bag);
    forms::PropertyBagRef out = forms::PropertyBagRef::create();
    seperator->UserControl_WriteProperties(out);
  } catch (const Error&) {
  }
  return 0;
}
