// Hostile bytes loaded as a panel's and a header's style file: the bag check, the panel's reader
// with its "More" package, font and picture values, the header's reader that stops at the first
// value that does not convert. Nothing crashes or hangs, only the library's errors leave the load,
// and both controls can always write their designs again afterwards.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "controls/chrome/ctl_Header.h"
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

  // The same bytes as a header's style: its reader stops at a value that does not convert, which
  // the helper undoes; the header then draws (no window: the drawing waits) and writes again.
  static Ref<kavrin::ctl_Header> header = make<kavrin::ctl_Header>();
  try {
    header->ctrlLoadStyle(file);
  } catch (const Error&) {
  }
  forms::PropertyBagRef headerBag = forms::PropertyBagRef::create();
  header->writeBag(headerBag);
  if (headerBag.contents().empty()) std::abort();
  return 0;
}
