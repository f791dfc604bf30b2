// Hostile bytes loaded as a panel's style file: the bag check, the panel's reader with its "More"
// package, font and picture values. Nothing crashes or hangs, only the library's errors leave the
// load, and the panel can always write its design again afterwards.
// The same bytes also go to a button as its style file, and, as the text of the "DropMenu" and
// "Buttons" packages, into a button's and a command bar's design (the bar then lays itself out).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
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

  // The button and the command bar.
  static const std::string buttonFile =
      "/tmp/fuzz_control_style." + std::to_string(::getpid()) + ".ctl_Button.zrv-csy";
  static Ref<kavrin::ctl_Button> button = make<kavrin::ctl_Button>();
  static Ref<kavrin::ctl_CmdBar> bar = make<kavrin::ctl_CmdBar>();
  {
    std::ofstream out(buttonFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    button->ctrlLoadStyle(buttonFile);
  } catch (const Error&) {
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  forms::PropertyBagRef packages = forms::PropertyBagRef::create();
  packages.WriteProperty("DropMenu", Variant(text));
  packages.WriteProperty("Buttons", Variant(text));
  packages.WriteProperty("Orientation", Variant(int32_t{static_cast<int32_t>(size % 5)}));
  button->UserControl_ReadProperties(packages);
  bar->UserControl_ReadProperties(packages);
  forms::PropertyBagRef again = forms::PropertyBagRef::create();
  button->writeBag(again);
  bar->UserControl_WriteProperties(again);
  if (again.contents().empty()) std::abort();
  return 0;
}
