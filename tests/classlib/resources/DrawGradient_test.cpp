// The gradient fills: the smooth fills' inclusive rectangles and channels on a memory context, and
// the striped fill at any angle on a picture box (orientation, coverage, stripe count, restored
// settings, errors). The angled fills are also written to PNGs for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "platform/Dispatch.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/classlib/resources/GradientCanvas.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {

class frmGradientHost : public forms::Form {
  ZRV_OBJECT(frmGradientHost)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmGradientHost
  Caption = "Host"
  Width = 6000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picHost
    BorderStyle = 0
    BackColor = &H00FFFFFF&
  End
End
)";
  frmGradientHost() : Form(kDesign) {}
  forms::PictureBox& picHost() { return control<forms::PictureBox>("picHost"); }
};
ZRV_CLASS(frmGradientHost, "classlib_resources_tests", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

using namespace mdl_DrawGradient;

constexpr int32_t kRed = 0x0000FF;   // 0xBBGGRR
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kWhite = 0xFFFFFF;

std::string gradientPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// The pixels of a context as a PNG.
void writeGradientPng(gdi::HDC dc, int w, int h, const std::string& name) {
  auto s = draw::Surface::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const gdi::COLORREF c = gdi::GetPixel(dc, x, y);
      s->row(y)[x] = static_cast<uint32_t>(gdi::GetRValue(c) << 16 | gdi::GetGValue(c) << 8 | gdi::GetBValue(c));
    }
  EXPECT_TRUE(draw::writePng(*s, gradientPictureFolder() + name));
}

int32_t gradientPixelAt(gdi::HDC dc, int x, int y) { return static_cast<int32_t>(gdi::GetPixel(dc, x, y)); }

using gradient_test::GradientCanvas;

TEST(DrawGradient, ChannelPutsTheByteInTheHighHalf) {
  const struct {
    int32_t byte;
    uint16_t channel;
  } cases[] = {{0, 0x0000}, {1, 0x0100}, {128, 0x8000}, {255, 0xFF00}};
  for (const auto& c : cases) EXPECT_EQ(hChannel(c.byte), c.channel) << c.byte;
}

TEST(DrawGradient, SmoothFillsCoverTheInclusiveRectangle) {
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    GradientCanvas canvas(40, 30);
    const Variant nothing;
    if (vertical)
      hGradientVertical(canvas.dc, nothing, 5, 4, 24, 23, kRed, kBlue);
    else
      hGradientHorizontal(canvas.dc, nothing, 5, 4, 24, 23, kRed, kBlue);
    // First row (column) exactly colour 1; the last drawn one close to colour 2.
    EXPECT_EQ(gradientPixelAt(canvas.dc, 5, 4), kRed);
    const int32_t last = gradientPixelAt(canvas.dc, 24, 23);
    EXPECT_LE(last & 0xFF, 0x10) << std::hex << last;
    EXPECT_GE((last >> 16) & 0xFF, 0xEF) << std::hex << last;
    // The gradient runs along its own direction only.
    if (vertical) {
      EXPECT_EQ(gradientPixelAt(canvas.dc, 24, 4), kRed);
    } else {
      EXPECT_EQ(gradientPixelAt(canvas.dc, 5, 23), kRed);
    }
    // Nothing outside the inclusive corners.
    for (const auto& [x, y] : {std::pair{4, 10}, {25, 10}, {10, 3}, {10, 24}})
      EXPECT_EQ(gradientPixelAt(canvas.dc, x, y), kWhite) << x << "," << y;
  }
}

TEST(DrawGradient, SmoothFillsTranslateSystemColours) {
  GradientCanvas canvas(10, 10);
  constexpr int32_t kSystemWindowText = static_cast<int32_t>(0x80000008u);
  hGradientVertical(canvas.dc, Variant(), 0, 0, 9, 9, kSystemWindowText, kSystemWindowText);
  EXPECT_EQ(gradientPixelAt(canvas.dc, 3, 3), static_cast<int32_t>(gdi::GetSysColor(8)));
}

class DrawGradientAngle : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = make<frmGradientHost>();
    forms::PictureBox& box = host_->picHost();
    box.setScaleMode(3);
    box.setWidth(120);
    box.setHeight(80);
    device_ = box.self();
    dispatch::let(device_, "AutoRedraw", Variant(true));
    dc_ = dispatch::get(device_, "hdc").toLong();
  }
  void TearDown() override {
    if (host_) dispatch::invoke(host_->self(), "Hide");
  }
  forms::PictureBox& box() { return host_->picHost(); }
  void fill(double angle, int32_t stripes = 256, const Variant& minDist = Variant(3)) {
    hGradientAngle(dc_, Variant(device_), kX, kY, kW, kH, angle, kRed, kBlue, stripes, minDist);
  }
  static constexpr int kX = 10, kY = 8, kW = 100, kH = 60;
  Ref<frmGradientHost> host_;
  ObjectRef device_;
  gdi::HDC dc_ = 0;
};

// Which end of the rectangle shows which colour, and that the stripes cover exactly the
// rectangle, at the exact angles (smooth fill beneath) and between them.
TEST_F(DrawGradientAngle, OrientationAndCoverage) {
  const int left = kX, top = kY, right = kX + kW - 1, bottom = kY + kH - 1, midX = kX + kW / 2, midY = kY + kH / 2;
  const struct {
    double angle;
    std::pair<int, int> redAt, blueAt;
  } cases[] = {
      {0, {left, midY}, {right, midY}},        {90, {midX, top}, {midX, bottom}},
      {180, {right, midY}, {left, midY}},      {270, {midX, bottom}, {midX, top}},
      {45, {left, top}, {right, bottom}},      {30, {left, top}, {right, bottom}},
      {135, {right, top}, {left, bottom}},     {-90, {midX, bottom}, {midX, top}},
      {360, {left, midY}, {right, midY}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    box().drawSurface().cls();
    fill(c.angle);
    EXPECT_EQ(gradientPixelAt(dc_, c.redAt.first, c.redAt.second), kRed);
    EXPECT_EQ(gradientPixelAt(dc_, c.blueAt.first, c.blueAt.second), kBlue);
    int unpainted = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) unpainted += gradientPixelAt(dc_, x, y) == kWhite ? 1 : 0;
    EXPECT_EQ(unpainted, 0);
    for (int x = left - 1; x <= right + 1; ++x) {
      EXPECT_EQ(gradientPixelAt(dc_, x, top - 1), kWhite) << x;
      EXPECT_EQ(gradientPixelAt(dc_, x, bottom + 1), kWhite) << x;
    }
    for (int y = top; y <= bottom; ++y) {
      EXPECT_EQ(gradientPixelAt(dc_, left - 1, y), kWhite) << y;
      EXPECT_EQ(gradientPixelAt(dc_, right + 1, y), kWhite) << y;
    }
    writeGradientPng(dc_, 120, 80, "gradient_" + std::to_string(static_cast<int>(c.angle)) + ".png");
  }
}

// Stripes are never narrower than the least distance and never more than asked for: along the
// 30 degree gradient the stripes meet a row of the rectangle as runs of one colour.
TEST_F(DrawGradientAngle, StripeCountFollowsTheLeastDistance) {
  const struct {
    int32_t stripes;
    Variant minDist;
    size_t colours;  // distinct colours along the middle row of a horizontal fill (extent 101)
  } cases[] = {
      {256, Variant(3), 34},     // 101 / 3 = 33.67 -> 34
      {256, Variant(10.0), 10},  // 10.1 -> 10
      {20, Variant(3), 20},      // the wanted count is below the bound
      {10, Variant::null(), 10},  // Null: no bound
      {1, Variant(3), 2},        // never fewer than 2
      {256, Variant(500), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stripes);
    box().drawSurface().cls();
    hGradientAngle(dc_, Variant(device_), kX, kY, kW, kH, 0, kRed, kBlue, c.stripes, c.minDist);
    std::set<int32_t> seen;
    for (int x = kX; x < kX + kW; ++x) seen.insert(gradientPixelAt(dc_, x, kY + kH / 2));
    EXPECT_EQ(seen.size(), c.colours);
    EXPECT_TRUE(seen.count(kRed) && seen.count(kBlue)) << "the end stripes hold the exact colours";
  }
}

// Stripe colours mix each channel separately, halves to the even neighbour: over three stripes
// red 100 to 105 gives 102 in the middle (2.5 -> 2), blue 0 to 255 gives 128 (127.5 -> 128).
TEST_F(DrawGradientAngle, MiddleStripeRoundsHalvesToEven) {
  const auto from = static_cast<int32_t>(gdi::RGB(100, 0, 0));
  const auto to = static_cast<int32_t>(gdi::RGB(105, 0, 255));
  hGradientAngle(dc_, Variant(device_), kX, kY, kW, kH, 0, from, to, 3, Variant(1));
  EXPECT_EQ(gradientPixelAt(dc_, kX, kY), from);
  EXPECT_EQ(gradientPixelAt(dc_, kX + kW / 2, kY + kH / 2), static_cast<int32_t>(gdi::RGB(102, 0, 128)));
  EXPECT_EQ(gradientPixelAt(dc_, kX + kW - 1, kY + kH - 1), to);
}

TEST_F(DrawGradientAngle, RestoresTheDeviceSettingsAndReportsErrors) {
  box().setScaleMode(1);
  dispatch::let(device_, "FillStyle", Variant(int16_t{1}));
  dispatch::let(device_, "FillColor", Variant(int32_t{0x123456}));
  dispatch::let(device_, "DrawStyle", Variant(int16_t{2}));
  fill(30);
  EXPECT_EQ(dispatch::get(device_, "ScaleMode").toLong(), 1);
  EXPECT_EQ(dispatch::get(device_, "FillStyle").toLong(), 1);
  EXPECT_EQ(dispatch::get(device_, "FillColor").toLong(), 0x123456);
  EXPECT_EQ(dispatch::get(device_, "DrawStyle").toLong(), 2);
  // The stripes were drawn in pixels although the box measured in twips.
  EXPECT_EQ(gradientPixelAt(dc_, kX, kY), kRed);

  EXPECT_EQ(test::errorOf([&] { fill(30, 256, Variant(0)); }), 11);
  const ObjectRef notASurface = make<cls_GraphicsColor>();
  EXPECT_EQ(test::errorOf([&] {
              hGradientAngle(dc_, Variant(notASurface), 0, 0, 10, 10, 0, kRed, kBlue, 4, Variant(1));
            }),
            438);
}

}  // namespace
}  // namespace zrv::stavik
