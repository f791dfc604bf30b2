// What the choice-control tests share: a form built from nodes (so controls can sit in frames
// and control arrays), the pixels of a control's persistent image, and the pictures folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/Surface.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/UserControl.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {

class ChoiceTest : public ControlTest {
 protected:
  using Settings = std::vector<std::pair<std::string, Variant>>;

  static forms::FormNode node(const std::string& cls, const std::string& name, const Settings& settings,
                              double left, double top, double width = 1200, double height = 600, int32_t index = -1) {
    forms::FormNode n;
    n.className = cls;
    n.name = name;
    n.index = index;
    n.properties = {{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}};
    if (cls.rfind("ZRV_Kavrin.", 0) == 0) n.properties.push_back({"PropertyBag", bag(settings)});
    return n;
  }
  static forms::FormNode option(const std::string& name, const Settings& settings, double left = 120,
                                double top = 120, int32_t index = -1) {
    return node("ZRV_Kavrin.ctl_Option", name, settings, left, top, 1800, 375, index);
  }
  // A shown form frmTest holding the nodes; back colour -1 keeps the form's own.
  Ref<forms::Form> loadNodes(const std::vector<forms::FormNode>& nodes, int32_t back = -1) {
    forms::resetFormsForTests();  // one frmTest at a time, for the driver's paths
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    d.root.properties = {{"Width", 9000.0}, {"Height", 6000.0}};
    if (back >= 0) d.root.properties.push_back({"BackColor", static_cast<double>(back)});
    d.root.children = nodes;
    auto f = make<forms::Form>(forms::writeFormDescription(d));
    f->show();
    pump();
    tick();
    pump();
    return f;
  }

  // The colour (0x00BBGGRR) of a pixel of a user control's persistent image.
  static uint32_t pixel(forms::UserControl& c, int x, int y) {
    const draw::Surface* image = c.drawSurface().imagePixels();
    if (image == nullptr) return 0xFFFFFFFFu;
    return draw::colorFromPixel(image->pixel(x, y)) & 0xFFFFFF;
  }

  static std::string pictureFolder() {
    const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
  }
};

}  // namespace zrv::kavrin::test
