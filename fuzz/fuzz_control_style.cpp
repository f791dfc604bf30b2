// Hostile bytes loaded as a control's style file: the bag check and the readers of the panel
// ("More" package, font and picture values), the frame (its "DropMenu" menu package too), the
// button and the header (whose reader stops at the first value that does not convert, which the
// helper undoes); the same bytes as a separator's stored design, and as the text of the panel's
// "More", the frame's and the button's "DropMenu" and the command bar's "Buttons" packages.
// Nothing crashes or hangs, only the library's errors leave the load, and each control can always
// write its design again afterwards.
//
// The choice and value controls (option, fade bar, percent bar, slider) read the same bytes as
// their stored design and paint it on a shown form; input that starts with "N" is instead taken
// as doubles for the bars' range, value, tick interval and thumb size (NaN, infinities, tiny and
// huge values), which must paint in bounded time.
// The title bar takes the bytes as its style file and as its "DropMenu" and "More" packages, the
// window menu as its "ICONS" table.
// The picture controls read them too: the image control's reader, which skips each unusable value
// on its own, and the splash's, which stops at one (the helper undoes the load); both redraw
// without a window and write their designs again.
// The palette grid and the gradient area read them as their stored design, redraw and write it.
// The category side bar reads them as its "Categories" text, rebuilds its buttons and writes again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Fadebar.h"
#include "controls/buttons/ctl_Option.h"
#include "controls/buttons/ctl_Percent.h"
#include "controls/buttons/ctl_Slider.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "controls/chrome/ctl_WindowMenu.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/ctl_Seperator.h"
#include "controls/pictures/ctl_Gradient.h"
#include "controls/pictures/ctl_Image.h"
#include "controls/pictures/ctl_Palette.h"
#include "controls/pictures/ctl_Splash.h"
#include "controls/text/ctl_Steps.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"

namespace {

using namespace zrv;

// ---- the choice and value controls --------------------------------------------------------------

Ref<forms::Form> choiceForm() {
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmFuzz";
  d.root.properties = {{"Width", 6000.0}, {"Height", 4000.0}};
  const char* classes[] = {"ctl_Option", "ctl_Fadebar", "ctl_Percent", "ctl_Slider"};
  double top = 120;
  for (const char* c : classes) {
    forms::FormNode n;
    n.className = std::string("ZRV_Kavrin.") + c;
    n.name = c;
    n.properties = {{"Left", 120.0}, {"Top", top}, {"Width", 3000.0}, {"Height", 450.0}};
    d.root.children.push_back(n);
    top += 600;
  }
  auto f = make<forms::Form>(forms::writeFormDescription(d));
  f->show();
  return f;
}

template <class C>
void readAndPaint(C& control, const std::vector<uint8_t>& bytes) {
  forms::PropertyBagRef bag = forms::PropertyBagRef::create();
  try {
    bag.setContents(bytes);
    control.readBag(bag);
  } catch (const Error&) {
  }
  control.redraw();
  forms::PropertyBagRef out = forms::PropertyBagRef::create();
  control.writeBag(out);
  if (out.contents().empty()) std::abort();
}

void fuzzChoices(const uint8_t* data, size_t size) {
  // Kept to the end of the process: a form torn down among the static destructors would outlive
  // the window layer's own tables.
  static Ref<forms::Form>* const held = new Ref<forms::Form>(choiceForm());
  const Ref<forms::Form>& form = *held;
  auto& option = form->control<kavrin::ctl_Option>("ctl_Option");
  auto& fade = form->control<kavrin::ctl_Fadebar>("ctl_Fadebar");
  auto& percent = form->control<kavrin::ctl_Percent>("ctl_Percent");
  auto& slider = form->control<kavrin::ctl_Slider>("ctl_Slider");
  if (size > 0 && data[0] == 'N') {
    double v[6] = {0, 100, 50, 10, 10, 1};
    std::memcpy(v, data + 1, std::min(sizeof v, size - 1));
    percent.letValueMin(v[0]);
    percent.letValueMax(v[1]);
    percent.letValueCur(v[2]);
    slider.letValueMin(v[0]);
    slider.letValueMax(v[1]);
    slider.letTicksInterval(v[3]);
    slider.letChangeLarge(v[4]);
    slider.letChangeSmall(v[5]);
    slider.letValueInt(v[5] > 0);
    slider.letValueCur(v[2]);
    fade.letSpeed(static_cast<int32_t>(static_cast<uint32_t>(data[size - 1]) << 24));
    fade.tick();
    option.letVALUEDEFAULT(Variant(static_cast<int32_t>(data[size - 1])));
    return;
  }
  const std::vector<uint8_t> bytes(data, data + size);
  readAndPaint(option, bytes);
  readAndPaint(fade, bytes);
  readAndPaint(percent, bytes);
  readAndPaint(slider, bytes);
  option.hAutoSize();
  fade.tick();
}

}  // namespace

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
  fuzzChoices(data, size);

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
  packages.WriteProperty("More", Variant(text));
  button->UserControl_ReadProperties(packages);
  bar->UserControl_ReadProperties(packages);
  frame->readBag(packages);
  panel->readBag(packages);
  forms::PropertyBagRef again = forms::PropertyBagRef::create();
  button->writeBag(again);
  bar->UserControl_WriteProperties(again);
  frame->writeBag(again);
  panel->writeBag(again);
  if (again.contents().empty()) std::abort();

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

  // The title bar: the bytes as its style file, and as its "DropMenu" and "More" packages. The
  // window menu: the bytes as its "ICONS" package, then a caption looked up in the table.
  static Ref<kavrin::ctl_TitleBar> titleBar = make<kavrin::ctl_TitleBar>();
  loadAndWrite(*titleBar, file);
  forms::PropertyBagRef titlePackages = forms::PropertyBagRef::create();
  titlePackages.WriteProperty("DropMenu", Variant(text));
  titlePackages.WriteProperty("More", Variant(text));
  titleBar->readBag(titlePackages);
  forms::PropertyBagRef titleAgain = forms::PropertyBagRef::create();
  titleBar->writeBag(titleAgain);
  if (titleAgain.contents().empty()) std::abort();
  static Ref<kavrin::ctl_WindowMenu> windowMenu = [] {
    auto m = make<kavrin::ctl_WindowMenu>();
    m->UserControl_Initialize();
    return m;
  }();
  forms::PropertyBagRef icons = forms::PropertyBagRef::create();
  icons.WriteProperty("ICONS", Variant(text));
  windowMenu->UserControl_ReadProperties(icons);
  (void)windowMenu->iconFor(text.substr(0, 64));
  forms::PropertyBagRef iconsAgain = forms::PropertyBagRef::create();
  windowMenu->UserControl_WriteProperties(iconsAgain);
  if (iconsAgain.contents().empty()) std::abort();
  windowMenu->ICONS()->CLEAR();

  static Ref<kavrin::ctl_Image> image = make<kavrin::ctl_Image>();
  static Ref<kavrin::ctl_Splash> splash = make<kavrin::ctl_Splash>();
  loadAndWrite(*image, file);
  loadAndWrite(*splash, file);
  // The same bytes as the image's stored design, as a form load hands it over.
  try {
    forms::PropertyBagRef bag = forms::PropertyBagRef::create();
    bag.setContents(std::vector<uint8_t>(data, data + size));
    image->UserControl_ReadProperties(bag);
  } catch (const Error&) {
  }
  // The grid and the gradient skip each unusable value on their own; their limits hold after.
  static Ref<kavrin::ctl_Palette> palette = make<kavrin::ctl_Palette>();
  static Ref<kavrin::ctl_Gradient> gradient = make<kavrin::ctl_Gradient>();
  for (forms::UserControl* c : {static_cast<forms::UserControl*>(palette.get()),
                                static_cast<forms::UserControl*>(gradient.get())}) {
    forms::PropertyBagRef bag = forms::PropertyBagRef::create();
    try {
      bag.setContents(std::vector<uint8_t>(data, data + size));
    } catch (const Error&) {
      break;
    }
    c->UserControl_ReadProperties(bag);
    c->UserControl_Paint();
    forms::PropertyBagRef written = forms::PropertyBagRef::create();
    c->UserControl_WriteProperties(written);
    if (written.contents().empty()) std::abort();
  }
  if (gradient->STRIPES() < 2 || gradient->STRIPES() > 1024 || gradient->STRIPEMINDIST() < 1) std::abort();

  static Ref<kavrin::ctl_Steps> steps = make<kavrin::ctl_Steps>();
  forms::PropertyBagRef categories = forms::PropertyBagRef::create();
  categories.WriteProperty("Categories", Variant(text));
  categories.WriteProperty("CatCurrent", Variant(int32_t{static_cast<int32_t>(size % 7) - 2}));
  steps->UserControl_ReadProperties(categories);
  steps->CatNext();
  steps->CatPrevious();
  forms::PropertyBagRef stepsAgain = forms::PropertyBagRef::create();
  steps->UserControl_WriteProperties(stepsAgain);
  if (stepsAgain.contents().empty()) std::abort();
  if (steps->pairs().size() > static_cast<size_t>(steps->Categories()->count()) + 1) std::abort();
  return 0;
}
