// The second sample form (tests/forms/fixtures/CommonControls.zfrm) as program code would hold it:
// pictures for the toolbar, a filled progress bar and picker in Load, the size combo moved over the
// last place holder as an editor does, and every event the tests look at written to a log. A tab
// change puts the focus into the shown tab's field, skipping a focus that cannot be set. Shared by
// the control tests and the screenshot test.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/CommonControls2.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/TabbedDialog.h"
#include "platform/forms/Toolbar.h"

namespace zrv::forms {

inline std::string commonControlsDesign() {
  std::ifstream in(std::string(ZRV_FORMS_FIXTURES) + "/CommonControls.zfrm", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A 16 x 16 tool picture: a square of the colour with a dark edge, on the transparent magenta.
inline ObjectRef toolPicture(uint32_t argb) {
  draw::Image img;
  img.width = img.height = 16;
  img.pixels.assign(256, 0xFFFF00FFu);
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) img.pixel(x, y) = (y == 2 || y == 13 || x == 2 || x == 13) ? 0xFF202020u : argb;
  return make<draw::StdPicture>(draw::Picture::fromBitmap(img));
}

class frmControls : public Form {
  ZRV_OBJECT(frmControls)
 public:
  frmControls() : Form(std::string_view(commonControlsDesign())) {}

  std::vector<std::string> log;
  // The picker's value the form loads with: Tuesday, 5 March 2024, 14:07:09.
  static Date loadedDate() { return *datetime::fromParts(datetime::Parts{2024, 3, 5, 14, 7, 9, 0}); }

  void Form_Load() override {
    ObjectRef images = control<ImageList>("imgTools").ListImagesObject();
    const std::pair<const char*, uint32_t> pictures[] = {
        {"cut", 0xFFE04040u}, {"copy", 0xFF40A040u}, {"bold", 0xFF202080u},
        {"left", 0xFF808080u}, {"right", 0xFFA0A0A0u}, {"color", 0xFFFFC000u}};
    for (const auto& [key, colour] : pictures) dispatch::invoke(images, "Add", Variant::missing(), key, toolPicture(colour));
    control<ProgressBar>("barProgress").setValue(80);
    control<DTPicker>("datFrom").setValue(Variant(loadedDate()));
    // The size list over the last button, at the font list's distance from the top.
    Toolbar& bar = control<Toolbar>("barTools");
    Ref<Button> last = bar.button(Variant(bar.count()));
    ComboBox& size = control<ComboBox>("lstSize");
    size.Move(last->Left(), Variant(last->Top() + control<ComboBox>("lstFont").Top()), Variant::missing(),
              Variant::missing());
  }

  void connectControl(Control& c) override {
    const std::string name = c.Name() + (c.Index() >= 0 ? "(" + std::to_string(c.Index()) + ")" : "");
    if (auto* bar = dynamic_cast<Toolbar*>(&c)) {
      handle(bar->ButtonClick, [this](Ref<Button> b) { log.push_back("ButtonClick " + b->Key()); });
      handle(bar->ButtonDropDown, [this](Ref<Button> b) { log.push_back("ButtonDropDown " + b->Key()); });
    } else if (dynamic_cast<DTPicker*>(&c) != nullptr) {
      handle(c.Change, [this, name] { log.push_back("Change " + name); });
    } else if (auto* scroll = dynamic_cast<FlatScrollBar*>(&c)) {
      handle(c.Change, [this, scroll] { log.push_back("Change " + std::to_string(scroll->Value())); });
      handle(scroll->Scroll, [this, scroll] { log.push_back("Scroll " + std::to_string(scroll->Value())); });
    } else if (auto* tabs = dynamic_cast<SSTab*>(&c)) {
      handle(tabs->TabClick, [this, tabs](int16_t previous) {
        log.push_back("Click " + std::to_string(previous) + ">" + std::to_string(tabs->Tab()));
        static const char* const kFields[] = {"txtName", "txtVersion", "txtLinks"};
        try {
          control<Control>(kFields[tabs->Tab()]).SetFocus();
        } catch (const Error&) {
          // a focus that cannot be set (the form not shown yet) is skipped
        }
      });
    }
  }
};

}  // namespace zrv::forms
