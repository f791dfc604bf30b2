// What the window chrome tests share: a form with a top-docked bar of 420 twips, a left-docked
// panel of 1200 twips, an executor and the chrome controls, in twips or in pixels; the pixels a
// control drew, read back from its persistent image.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/Surface.h"
#include "platform/forms/UserControl.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {

class ChromeTest : public ControlTest {
 protected:
  struct Item {
    std::string progId;
    std::string name;
    std::vector<std::pair<std::string, Variant>> settings;
    std::vector<std::pair<std::string, double>> extender;  // Align, sizes ...
  };

  // frmTest, 9000 x 6000 twips, with picTools (top, 420) and picSide (left, 1200) first.
  static std::string chromeDesign(const std::vector<Item>& items, bool pixels = false, bool docked = true) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    d.root.properties = {{"Width", 9000.0}, {"Height", 6000.0}};
    if (pixels) d.root.properties.push_back({"ScaleMode", 3.0});
    if (docked) {
      forms::FormNode tools;
      tools.className = "PictureBox";
      tools.name = "picTools";
      tools.properties = {{"Align", 1.0}, {"Height", pixels ? 28.0 : 420.0}};
      forms::FormNode side;
      side.className = "PictureBox";
      side.name = "picSide";
      side.properties = {{"Align", 3.0}, {"Width", pixels ? 80.0 : 1200.0}};
      d.root.children.push_back(tools);
      d.root.children.push_back(side);
    }
    for (const Item& i : items) {
      forms::FormNode n;
      n.className = i.progId;
      n.name = i.name;
      n.properties = {{"Left", pixels ? 300.0 : 3000.0}, {"Top", pixels ? 200.0 : 3000.0},
                      {"Width", pixels ? 100.0 : 1500.0}, {"Height", pixels ? 40.0 : 600.0}};
      for (const auto& [key, value] : i.extender) n.properties.push_back({key, value});
      n.properties.push_back({"PropertyBag", bag(i.settings)});
      d.root.children.push_back(n);
    }
    return forms::writeFormDescription(d);
  }

  Ref<forms::Form> open(const std::vector<Item>& items, bool pixels = false, bool showIt = true, bool docked = true) {
    auto f = make<forms::Form>(chromeDesign(items, pixels, docked));
    if (showIt) {
      f->show();
      pump();
    } else {
      f->loadForm();
    }
    return f;
  }

  // The colour (0x00BBGGRR) of a pixel the control drew into its persistent image.
  static uint32_t at(forms::UserControl& c, int x, int y) {
    const draw::Surface* image = c.drawSurface().imagePixels();
    if (image == nullptr) return 0xFFFFFFFFu;
    return draw::colorFromPixel(image->pixel(x, y)) & 0xFFFFFF;
  }
};

}  // namespace zrv::kavrin::test
