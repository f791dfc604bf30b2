// What a panel holds, as it shows on screen: a windowless label and a button with an icon and a
// caption placed inside the panel (which counts its children in pixels) look as they do on the
// form itself. The pixels are read back from the form's window; a picture of it is written to
// "pictures/" beside the test program for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "controls/foundation/ctl_Pannel.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::kavrin::test {
namespace {

constexpr uint32_t kLabelBack = 0x2040E0;  // 0x00BBGGRR: a red no face uses
constexpr int32_t kCaptionColor = 0x000000;

std::string contentsPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

class PannelContents : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    setLong(kCoolEffectsKey, 0);
    mdl_Tools::forgetCachedSettings();
  }

  static forms::FormNode label(const std::string& name, double left, double top, double width, double height) {
    forms::FormNode n;
    n.className = "Label";
    n.name = name;
    n.properties = {{"Left", left},         {"Top", top},
                    {"Width", width},       {"Height", height},
                    {"BackStyle", 1.0},     {"BackColor", static_cast<double>(kLabelBack)},
                    {"ForeColor", 0.0},     {"Caption", std::string("Feld")}};
    return n;
  }
  static forms::FormNode button(const std::string& name, double left, double top, double width, double height) {
    forms::FormNode n;
    n.className = "ZRV_Kavrin.ctl_Button";
    n.name = name;
    n.properties = {{"Left", left},
                    {"Top", top},
                    {"Width", width},
                    {"Height", height},
                    {"TabStop", false},
                    {"PropertyBag", bag({{"Text", std::string("&Hinzuf\xFCgen")},
                                         {"TextColor", kCaptionColor},
                                         {"PictureIcon", std::string("Ico\\20\\Computer\\Signs\\New.ico")}})}};
    return n;
  }

  // frmTest with a label and a button on the form (twips) and the same two inside pnlBox (pixels).
  Ref<forms::Form> open() {
    forms::FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmTest";
    d.root.properties = {{"Width", 7200.0}, {"Height", 5400.0}, {"BackColor", static_cast<double>(0xF0F0F0)}};
    d.root.children.push_back(label("lblForm", 240, 240, 1200, 300));
    d.root.children.push_back(button("btnForm", 240, 900, 1395, 375));
    forms::FormNode panel;
    panel.className = "ZRV_Kavrin.ctl_Pannel";
    panel.name = "pnlBox";
    panel.properties = {{"Left", 2400.0},
                        {"Top", 240.0},
                        {"Width", 3600.0},
                        {"Height", 3000.0},
                        {"PropertyBag", bag({{"Text", std::string()},
                                             {"BackColor", int32_t{0xF0F0F0}},
                                             {"BorderColor", int32_t{0xF0D8C0}},
                                             {"BorderColor2", int32_t{0xF0D8C0}},
                                             {"BorderStyle", 0},
                                             {"BorderShadow", false}})}};
    panel.children.push_back(label("lblPanel", 16, 16, 80, 20));
    panel.children.push_back(button("btnPanel", 16, 60, 93, 25));
    d.root.children.push_back(panel);
    auto f = make<forms::Form>(forms::writeFormDescription(d));
    f->show();
    pump();
    tick();
    pump();
    return f;
  }

  // The form window's pixels (0x00RRGGBB turned to 0x00BBGGRR) and where its client area starts.
  struct Shot {
    std::vector<uint32_t> px;
    int w = 0;
    int h = 0;
    user::POINT client{};
    // The pixel at x, y of a control's rectangle, that rectangle given in the form's client area.
    uint32_t at(const user::RECT& r, int x, int y) const {
      const int sx = client.x + r.left + x;
      const int sy = client.y + r.top + y;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) return 0xFFFFFFFFu;
      const uint32_t rgb = px[static_cast<size_t>(sy * w + sx)];
      return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    // How many pixels of a rectangle have the colour.
    int count(const user::RECT& r, uint32_t color) const {
      int n = 0;
      for (int y = 0; y < r.bottom - r.top; ++y)
        for (int x = 0; x < r.right - r.left; ++x)
          if (at(r, x, y) == color) ++n;
      return n;
    }
  };
  static Shot shoot(forms::Form& f) {
    Shot s;
    EXPECT_TRUE(user::captureWindow(f.window(), s.px, s.w, s.h));
    user::RECT outer{};
    user::GetWindowRect(f.window(), &outer);
    user::POINT origin{0, 0};
    user::ClientToScreen(f.window(), &origin);
    s.client = user::POINT{origin.x - outer.left, origin.y - outer.top};
    return s;
  }
  // How many pixels of two rectangles of one size differ.
  static int differing(const Shot& s, const user::RECT& a, const user::RECT& b) {
    int n = 0;
    for (int y = 0; y < a.bottom - a.top; ++y)
      for (int x = 0; x < a.right - a.left; ++x)
        if (s.at(a, x, y) != s.at(b, x, y)) ++n;
    return n;
  }
  // A control's rectangle in the form's client pixels, through every container it stands in.
  static user::RECT onForm(forms::Form& f, forms::Control& c) {
    user::RECT r = c.pixelRect();
    for (forms::Control* p = c.containerControl(); p != nullptr && p != &f; p = p->containerControl()) {
      const user::RECT o = p->pixelRect();
      r.left += o.left;
      r.right += o.left;
      r.top += o.top;
      r.bottom += o.top;
    }
    return r;
  }
};

TEST_F(PannelContents, ALabelAndAnIconButtonInsideThePanelLookAsOnTheForm) {
  auto f = open();
  ASSERT_TRUE(forms::TestDriver::snapshot("frmTest", contentsPictureFolder() + "panel-contents.png"));
  forms::Control& lblForm = f->control<forms::Label>("lblForm");
  forms::Control& lblPanel = f->control<forms::Label>("lblPanel");
  forms::Control& btnForm = *f->findControl("btnForm");
  forms::Control& btnPanel = *f->findControl("btnPanel");
  ASSERT_EQ(lblPanel.containerControl(), f->findControl("pnlBox"));
  const Shot s = shoot(*f);

  // The labels: equal sizes, so their pictures match pixel for pixel, back colour and caption.
  const user::RECT lf = onForm(*f, lblForm);
  const user::RECT lp = onForm(*f, lblPanel);
  ASSERT_EQ(lp.right - lp.left, lf.right - lf.left);
  ASSERT_EQ(lp.bottom - lp.top, lf.bottom - lf.top);
  const int area = (lf.right - lf.left) * (lf.bottom - lf.top);
  EXPECT_GT(s.count(lf, kLabelBack), area / 2);
  EXPECT_LT(s.count(lf, kLabelBack), area) << "the caption";
  EXPECT_EQ(differing(s, lf, lp), 0);

  // The buttons, the same way: icon and caption both.
  const user::RECT bf = onForm(*f, btnForm);
  const user::RECT bp = onForm(*f, btnPanel);
  ASSERT_EQ(bf.right - bf.left, bp.right - bp.left);
  ASSERT_EQ(bf.bottom - bf.top, bp.bottom - bp.top);
  EXPECT_GT(s.count(bf, static_cast<uint32_t>(kCaptionColor)), 5) << "the caption on the form";
  EXPECT_EQ(differing(s, bf, bp), 0);

  // A property set later draws the panel's face at once, outside a paint: the label stays on it.
  f->control<ctl_Pannel>("pnlBox").letBorderColor(0xE0C8B0);
  const Shot later = shoot(*f);
  EXPECT_EQ(differing(later, lf, lp), 0);
  pump();
  EXPECT_EQ(differing(shoot(*f), lf, lp), 0);
}

}  // namespace
}  // namespace zrv::kavrin::test
