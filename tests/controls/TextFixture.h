// What the text control tests share: a form in pixels holding controls at given places with their
// bags, shown and pumped, and the colour of a pixel a control drew into its persistent image.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/Surface.h"
#include "platform/forms/UserControl.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {

class TextControlTest : public ControlTest {
 protected:
  struct Spot {
    std::string progId;
    std::string name;
    double left = 10, top = 10, width = 200, height = 100;
    std::vector<std::pair<std::string, Variant>> settings;
  };

  // A form named pName in pixels, 640 x 480, with the controls in order.
  static Ref<forms::Form> pixelForm(const std::string& pName, const std::vector<Spot>& spots, bool showIt = true) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = pName;
    d.root.properties = {{"Width", 9600.0}, {"Height", 7200.0}, {"ScaleMode", 3.0}};
    for (const Spot& s : spots) {
      forms::FormNode n;
      n.className = s.progId;
      n.name = s.name;
      n.properties = {{"Left", s.left}, {"Top", s.top}, {"Width", s.width}, {"Height", s.height}};
      if (s.progId.find('.') != std::string::npos) {
        n.properties.push_back({"PropertyBag", bag(s.settings)});
      } else {
        for (const auto& [key, value] : s.settings) n.properties.push_back({key, value.toDouble()});
      }
      d.root.children.push_back(n);
    }
    auto f = make<forms::Form>(forms::writeFormDescription(d));
    if (showIt) {
      f->show();
      pump();
    } else {
      f->loadForm();
    }
    return f;
  }

  // The colour (0x00BBGGRR) of a pixel the control drew into its persistent image.
  static uint32_t pixelOf(forms::UserControl& c, int x, int y) {
    const draw::Surface* image = c.drawSurface().imagePixels();
    if (image == nullptr) return 0xFFFFFFFFu;
    return draw::colorFromPixel(image->pixel(x, y)) & 0xFFFFFF;
  }

  // Whether a control's written design holds the key (keys at their default are left out).
  static bool bagHolds(forms::UserControl& c, const std::string& key) {
    forms::PropertyBagRef b = forms::PropertyBagRef::create();
    b.setContents(c.writeBag());
    return b.ReadProperty(key, Variant("(missing)")).toString() != "(missing)";
  }

  // A control's design through a form description and back: the loaded copy's form.
  static Ref<forms::Form> roundTrip(forms::UserControl& c) {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmBack";
    d.root.properties = {{"ScaleMode", 3.0}};
    d.root.children.push_back(c.describe());
    const std::string saved = forms::writeFormDescription(d);
    auto g = make<forms::Form>(saved);
    g->loadForm();
    return g;
  }
};

}  // namespace zrv::kavrin::test
