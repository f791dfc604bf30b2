// Every border with every fill in the five looks (normal, hot, pressed, focused, drop part
// pressed), icons at the five positions, the caption kinds and the fade bands, drawn side by side
// on one picture box and written to "pictures/face-grid.png" beside the test program, for a person
// to look at after a change of the drawing core. The test itself only checks that every cell was
// painted.
#include <filesystem>

#include "FaceFixture.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin::test {

namespace {

constexpr int kCellW = 100, kCellH = 24, kGap = 6;
constexpr int32_t kBorders[] = {0, 10, 20, 30, 40, 50, 60, 70, 80};
constexpr int32_t kFills[] = {0, 2, 3, 4, 5};

std::string pictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

}  // namespace

TEST_F(FaceTest, GridOfFacesIsWrittenForReview) {
  const int rows = static_cast<int>(std::size(kBorders) * std::size(kFills)) + 4;
  const int width = 5 * (kCellW + kGap) + kGap, height = rows * (kCellH + kGap) + kGap;
  open(width, height);
  std::vector<LinkArea> links;
  auto font = make<draw::StdFont>();
  font->setName("Tahoma");
  auto cell = [&](int row, int col) { return std::pair{kGap + col * (kCellW + kGap), kGap + row * (kCellH + kGap)}; };
  auto face = [&](int row, int col, FaceStyle style, bool hot, bool pressed, bool dropPressed, int h = kCellH) {
    FaceRecord r;
    r.RectSet = true;
    std::tie(r.Left, r.Top) = cell(row, col);
    r.Width = kCellW;
    r.Height = h;
    style.BackStyle = 1;  // the grid's cells leave the rest of the surface alone
    r.Style = std::move(style);
    mdl_DrawButton::hDrawFace(hdc(), surface(), r, hot, pressed, dropPressed, links);
  };
  FaceStyle base;
  base.BorderColor = 0xB48246;   // steel blue
  base.BorderColor2 = 0x8B3D48;  // dark slate
  base.BackColor = kWhite;
  base.TextColor = 0;
  base.TextFont = font;
  base.TextAlign = 1;
  base.BorderFillAngle = 30;
  int row = 0;
  for (int32_t border : kBorders) {
    for (int32_t fill : kFills) {
      FaceStyle st = base;
      st.BorderStyle = border;
      st.BorderFill = fill;
      st.Text = "&Face " + std::to_string(border) + "/" + std::to_string(fill);
      face(row, 0, st, false, false, false);
      face(row, 1, st, true, false, false);
      face(row, 2, st, true, true, false);
      st.BorderFocus = true;
      face(row, 3, st, false, false, false);
      st.BorderFocus = false;
      st.DropButton = st.DropSeperate = true;
      face(row, 4, st, true, false, true);
      ++row;
    }
  }
  // Icons at the five positions.
  for (int pos = 0; pos < 5; ++pos) {
    FaceStyle st = base;
    st.BorderStyle = 20;
    st.BorderFill = 3;
    st.PictureIcon = "Ico\\32\\Computer\\Signs\\Help.ico";
    st.PictureFactor = -16;
    st.PicturePos = pos;
    st.Text = "Icon";
    face(row, pos, st, false, false, false);
  }
  ++row;
  // Plain, markup, outlined and linked captions, on faces tall enough for the renderer's frame
  // (8 pixels in from the top and bottom).
  const std::string captions[] = {"&Plain", "<B>Bold</B> <I>it</I>", "Outlined", "<A HREF=x>a link</A>"};
  for (int i = 0; i < 4; ++i) {
    FaceStyle st = base;
    st.BorderStyle = 10;
    st.BorderFill = 1;
    st.Text = captions[i];
    st.TextBorder = i == 2;
    st.TextBorderColor = 0x00C0FF;
    face(row, i, st, false, false, false, 2 * kCellH + kGap);
  }
  row += 2;
  pic().scaleSpaceOf().setMode(3);  // the faces leave the surface in twips
  // The fade bands at three offsets, each on a strip of its own.
  const int32_t offsets[] = {0, -100, 150};
  for (int i = 0; i < 3; ++i) {
    auto host = make<frmFaceHost>();
    host->loadForm();
    forms::PictureBox& band = host->picFace();
    band.setWidth(300);
    band.setHeight(7);
    ControlFaceSurface strip(band, band.drawSurface(), band.scaleSpaceOf());
    int32_t offset = offsets[i];
    mdl_Draw::hDrawFade(strip, i * 2 + 1, offset);
    auto [x, y] = cell(row, 0);
    pic().drawSurface().paintPicture(band.drawSurface().image(), x, y + i * 10);
  }
  ASSERT_TRUE(draw::writePng(*pic().drawSurface().imagePixels(), pictureFolder() + "face-grid.png"));
  for (int r = 0; r < static_cast<int>(std::size(kBorders) * std::size(kFills)); ++r) {
    for (int c = 0; c < 5; ++c) {
      auto [x, y] = cell(r, c);
      bool painted = false;
      for (int dy = 0; dy < kCellH && !painted; ++dy)
        for (int dx = 0; dx < kCellW && !painted; ++dx) painted = at(x + dx, y + dy) != uint32_t(kWhite);
      EXPECT_TRUE(painted) << r << "," << c;
    }
  }
}

}  // namespace zrv::kavrin::test
