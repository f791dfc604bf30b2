// Pictures for a person to look at, written to "pictures/" beside the test program: the six fade
// bands, percent bars at 0, 33 and 100 per cent in several fills and frames, sliders with ticks and
// a hot thumb, and the fade-bar and percent-bar pages. The test checks only that each was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/buttons/ctl_Percent.h"
#include "controls/buttons/ctl_Slider.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/choices/ChoiceFixture.h"

namespace zrv::kavrin::test {
namespace {

using forms::TestDriver;

// Builds forms full of bars and sliders, brings them to a settled state and saves snapshots of the
// form or of a property-page window. Controls are placed on a grid worked out from the loop
// counters, so a picture shows the variants side by side. Events are pumped before a snapshot is
// taken, since pending painting would otherwise be missing from it.
class BarPictures : public ChoiceTest {};

TEST_F(BarPictures, BandsBarsAndSliders) {
  std::vector<forms::FormNode> nodes;
  // The bands are 105 high and start 180 apart, at 120, 300 and so on to 1020, which leaves 75
  // between them.
  for (int32_t style = 0; style < 6; ++style)
    nodes.push_back(node("ZRV_Kavrin.ctl_Fadebar", "fad" + std::to_string(style), {{"Style", style}}, 120,
                         120 + style * 180, 8600, 105));
  const double values[] = {0, 33, 100};
  // One row per fill and one column per value. The last row starts at 1320 + 5 * 420 = 3420 and
  // ends at 3780, above the sliders at 4000; the last column ends at 120 + 2 * 2900 + 2800 = 8720,
  // within the form's 9000.
  for (int32_t fill = 0; fill < 6; ++fill)
    for (int col = 0; col < 3; ++col)
      nodes.push_back(node("ZRV_Kavrin.ctl_Percent", "bar" + std::to_string(fill) + "_" + std::to_string(col),
                           {{"ValueCur", values[col]},
                            {"vValueFill", fill},
                            {"ValueColor", int32_t{0xB56A00}},
                            {"vValueColor2", int32_t{0x571800}},
                            {"BorderStyle", fill % 2 == 0 ? 80 : 50},
                            {"BorderOuter", fill < 3},
                            {"BackColor", int32_t{0xF0F0F0}},
                            {"BorderColor", int32_t{0xFFFFFF}},
                            {"vBorderColor2", int32_t{0x808080}},
                            {"vBorderFill", fill == 5 ? 5 : 0}},
                           120 + col * 2900, 1320 + fill * 420, 2800, 360));
  // The values come out as 20, 50 and 80. The middle slider goes without the outer border, and the
  // last has ticks twice as dense.
  for (int i = 0; i < 3; ++i)
    nodes.push_back(node("ZRV_Kavrin.ctl_Slider", "sld" + std::to_string(i),
                         {{"ValueCur", 20.0 + i * 30},
                          {"TicksInterval", i == 2 ? 5.0 : 10.0},
                          {"BorderOuter", i != 1},
                          {"vValueFill", 5},
                          {"ValueColor", int32_t{0xB56A00}},
                          {"vValueColor2", int32_t{0x571800}},
                          {"BackColor", int32_t{0xF0F0F0}},
                          {"BorderColor", int32_t{0xFFFFFF}},
                          {"vBorderColor2", int32_t{0x808080}}},
                         120 + i * 2900, 4000, 2800, 450));
  auto f = loadNodes(nodes);
  auto& hot = f->control<ctl_Slider>("sld1");
  // The thumb's place is asked of the loaded control, because it moves with the value; a fixed
  // coordinate would miss it once the layout changes.
  TestDriver::mouseMoveTo("frmTest.sld1", hot.thumb().left + 5, 15);
  pump();
  const std::string file = pictureFolder() + "bars.png";
  // Stops the test on failure, since asking for the size of a file that does not exist throws.
  ASSERT_TRUE(TestDriver::snapshot("frmTest", file));
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

TEST_F(BarPictures, Pages) {
  auto f = loadNodes({node("ZRV_Kavrin.ctl_Fadebar", "fadA", {{"Style", 3}}, 120, 120, 3000, 105),
                      node("ZRV_Kavrin.ctl_Percent", "barA", {{"ValueCur", 33.0}}, 120, 600, 3000, 360)});
  const struct {
    const char* control;
    const char* file;
  } pages[] = {{"fadA", "page-fadebar.png"}, {"barA", "page-percent.png"}};
  for (const auto& p : pages) {
    // Opened for one control at a time, so the page shows that control's values alone.
    auto host = forms::showPropertyPages({f->findControl(p.control)->self()});
    host->selectPage(0);
    pump();
    const std::string file = pictureFolder() + p.file;
    ASSERT_TRUE(TestDriver::snapshot(host->Name(), file)) << p.file;
    // Closed before the next window opens, so two hosts are never open together when a snapshot is
    // looked up by name.
    host->unloadForm();
  }
}

}  // namespace
}  // namespace zrv::kavrin::test
