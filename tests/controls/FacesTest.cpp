// The face procedure: working colours in every branch, the face rectangle, the split into main and
// drop parts, press offsets and the erased hot look.
#include <algorithm>

#include "FaceFixture.h"
#include "controls/foundation/mdl_Colors.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin::test {

namespace {

constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

FaceRecord faceOf(int32_t border, int32_t fill = 0) {
  FaceRecord f;
  f.Style.BorderStyle = border;
  f.Style.BorderFill = fill;
  f.Style.BackColor = kWhite;
  f.Style.BorderColor = rgb(100, 150, 200);
  f.Style.BorderColor2 = rgb(100, 150, 200);
  f.Style.TextFont = make<draw::StdFont>();
  return f;
}

}  // namespace

TEST_F(FaceTest, WorkingColoursFollowBrightnessPressAndDarkness) {
  struct Case {
    const char* name;
    int32_t color;
    int32_t brightness;
    int32_t fill;
    bool pressed;
    bool isStatic;
    int32_t fill1, dark1, light1;
  };
  const Case cases[] = {
      {"metallic blends halfway to white", rgb(0, 0, 128), 0, 5, false, false, rgb(128, 128, 192),
       rgb(90, 90, 134), rgb(192, 192, 255)},
      {"plain colour as it is", rgb(100, 150, 200), 0, 0, false, false, rgb(100, 150, 200), rgb(70, 105, 140),
       rgb(150, 225, 255)},
      {"positive brightness tints toward white", rgb(100, 150, 200), 128, 0, false, false, rgb(178, 202, 228),
       rgb(125, 141, 160), rgb(255, 255, 255)},
      {"full negative brightness is black, shaded by 60", rgb(100, 150, 200), -256, 0, false, false, 0, 0,
       rgb(153, 153, 153)},
      {"pressed darkens by 15 and shades by 40", rgb(100, 150, 200), 0, 0, true, false, rgb(85, 128, 170),
       rgb(51, 77, 102), rgb(128, 192, 255)},
      {"pressed and dark darkens further", rgb(30, 30, 30), 0, 0, true, false, rgb(14, 14, 14), 0,
       rgb(22, 22, 22)},
      {"static ignores the press", rgb(100, 150, 200), 0, 0, true, true, rgb(100, 150, 200), rgb(70, 105, 140),
       rgb(150, 225, 255)},
  };
  RecordingSurface s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceStyle st;
    st.BorderColor = st.BorderColor2 = c.color;
    st.BorderColorBrightness = st.BorderColorBrightness2 = c.brightness;
    st.BorderFill = c.fill;
    st.BorderStatic = c.isStatic;
    st.BackColor = rgb(200, 200, 200);
    st.ShadowColorUsed = 7;
    mdl_DrawButton::hComputeFaceColors(s, st, false, c.pressed);
    EXPECT_EQ(st.FillColor1, c.fill1);
    // The second colour takes the same steps, except the extra darkening of a dark pressed face.
    EXPECT_EQ(st.FillColor2, c.brightness == 0 && c.color == rgb(30, 30, 30) ? rgb(26, 26, 26) : c.fill1);
    EXPECT_EQ(st.DarkColor1, c.dark1);
    EXPECT_EQ(st.LightColor1, c.light1);
    EXPECT_EQ(st.MixColor, mdl_Colors::hMixColors(st.FillColor1, st.FillColor2));
    EXPECT_EQ(st.BackColorUsed, rgb(200, 200, 200));
    EXPECT_EQ(st.BackLight, rgb(255, 255, 255));
    EXPECT_EQ(st.BackDark, rgb(120, 120, 120));
    EXPECT_EQ(st.DeepColor, rgb(59, 59, 59));
    // The shadow colour is worked out in unpressed paints only.
    EXPECT_EQ(st.ShadowColorUsed, c.pressed && !c.isStatic ? 7 : rgb(140, 140, 140));
  }
  // A given shadow colour is kept; FillColorsAsGiven keeps a metallic face's colours unblended.
  FaceStyle st;
  st.BorderColor = rgb(0, 0, 128);
  st.BorderFill = 5;
  st.FillColorsAsGiven = true;
  st.ShadowColor = rgb(1, 2, 3);
  mdl_DrawButton::hComputeFaceColors(s, st, false, false);
  EXPECT_EQ(st.FillColor1, rgb(0, 0, 128));
  EXPECT_EQ(st.ShadowColorUsed, rgb(1, 2, 3));
}

TEST_F(FaceTest, HotFacesLeanTowardTheSelectionColour) {
  const int32_t h = mdl_GlobalExtern::hGraphics()->COLOR()->SYSTEM(13);
  RecordingSurface s;
  for (bool pressed : {false, true}) {
    FaceStyle st;
    st.BorderColor = st.BorderColor2 = rgb(100, 150, 200);
    mdl_DrawButton::hComputeFaceColors(s, st, true, pressed);
    typRGB t = mdl_Colors::hAverageRGB(mdl_Colors::hSplitColor(rgb(100, 150, 200)),
                                       mdl_Colors::hBlendColors(h, pressed ? 128 : 180, kWhite));
    if (pressed) t = mdl_Colors::hDarkenRGB(t, 15);
    EXPECT_EQ(st.FillColor1, mdl_Colors::hJoinColor(t)) << pressed;
  }
}

TEST_F(FaceTest, WholeSurfaceFaceEndsOnePixelAboveTheBottom) {
  RecordingSurface s;
  FaceRecord face = faceOf(10);
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links);
  EXPECT_EQ(face.Width, 100);
  EXPECT_EQ(face.Height, 24);
  EXPECT_EQ(face.MainStyle.MainWidth, 100);
  // (0, 0, 100, 23) reaches the dispatcher, which makes the bottom 24 for a square style.
  const auto boxes = s.filter("box");
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "f 0,0-100,24 c" + std::to_string(face.MainStyle.FillColor1)),
            boxes.end());
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), " 0,0-99,23 c0"), boxes.end());
  EXPECT_EQ(s.mode, 1);  // left in twips
}

TEST_F(FaceTest, SeparateDropPartRectanglesDependOnTheBorderStyle) {
  // The main width leaves room for the Marlett arrow: 100 - 6 - 2 = 92 with the test font.
  struct Case {
    int32_t border;
    std::string mainFill, dropFill;
  };
  const Case cases[] = {
      {20, "0,0-92,24", "92,0-100,24"},
      {50, "0,0-92,25", "90,0-100,24"},
      {70, "2,2-95,21", "94,2-97,21"},
      {10, "0,0-92,24", "91,0-100,24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.border);
    RecordingSurface s;
    FaceRecord face = faceOf(c.border);
    face.Style.DropButton = true;
    face.Style.DropSeperate = true;
    std::vector<LinkArea> links;
    mdl_DrawButton::hDrawFace(0, s, face, false, false, true, links);
    EXPECT_EQ(face.Style.MainWidth, 92);
    std::vector<std::string> fills;
    for (const auto& b : s.filter("boxf ")) fills.push_back(b.substr(0, b.find(' ')));
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], c.mainFill);
    EXPECT_EQ(fills[1], c.dropFill);
    // The drop part is pressed on its own and shows the arrow glyph in Marlett.
    EXPECT_EQ(face.MainStyle.PressOffset, 0);
    EXPECT_EQ(face.DropStyle.PressOffset, 1);
    EXPECT_EQ(face.DropStyle.Text, "6");
    EXPECT_EQ(dynamic_cast<draw::StdFont&>(*face.DropStyle.TextFont).Name(), "Marlett");
    EXPECT_EQ(s.font_.name, "Tahoma");  // restored after the drop part
  }
}

TEST_F(FaceTest, DropPartDoesNotWipeTheMainPart) {
  // Both parts clear to the same back colour; painting the drop part must leave the main one.
  open(100, 24);
  FaceRecord face = faceOf(20);
  face.Style.DropButton = true;
  face.Style.DropSeperate = true;
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(hdc(), surface(), face, false, false, false, links);
  EXPECT_EQ(at(40, 12), uint32_t(face.MainStyle.FillColor1));
  EXPECT_EQ(at(96, 3), uint32_t(face.DropStyle.FillColor1));
}

TEST_F(FaceTest, DropArrowOverTheFaceSitsAtTheRightEdge) {
  RecordingSurface s;
  FaceRecord face = faceOf(10);
  face.Style.Text = "Go";
  face.Style.TextAlign = 1;
  face.Style.DropButton = true;
  face.Style.DropGlyph = "u";
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(0, s, face, false, true, false, links);
  EXPECT_EQ(face.MainStyle.Text, "Go   ");
  // Centred with its blanks: (0 + 100) / 2 - 30 / 2 = 35, pressed one pixel on.
  const auto p = s.prints();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p[0].substr(0, p[0].find(' ')), "G@36,6");
  // The glyph right-aligned in (0, 0, 104, 23): 104 - 5 - 6 = 93, shifted with the main part.
  EXPECT_NE(std::find_if(p.begin(), p.end(), [](const std::string& e) { return e.rfind("u@94,6", 0) == 0; }),
            p.end());
}

TEST_F(FaceTest, StaticFacesNeitherShiftNorTakePressedColours) {
  RecordingSurface s;
  FaceRecord face = faceOf(20);
  face.Style.BorderStatic = true;
  face.Style.BorderFocus = true;
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(0, s, face, false, true, false, links);
  EXPECT_EQ(face.MainStyle.PressOffset, 0);
  EXPECT_EQ(face.MainStyle.FillColor1, rgb(100, 150, 200));
  // The focus box stays where an unpressed face has it.
  const auto boxes = s.filter("box ");
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "2,2-96,20 c" + std::to_string(face.MainStyle.DarkColor1)),
            boxes.end());
}

TEST_F(FaceTest, AFaceThatLosesItsHotLookErasesItsLastRectangle) {
  RecordingSurface s;
  s.back = rgb(1, 2, 3);
  FaceRecord face = faceOf(0, 1);
  face.RectSet = true;
  face.Left = 5;
  face.Top = 6;
  face.Width = 50;
  face.Height = 20;
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(0, s, face, true, false, false, links);
  EXPECT_TRUE(face.WasHot);
  EXPECT_TRUE(s.filter("boxf").empty());
  s.log.clear();
  s.back = rgb(1, 2, 3);
  mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links);
  ASSERT_FALSE(s.filter("boxf").empty());
  EXPECT_EQ(s.filter("boxf ")[0], "5,6-55,26 c" + std::to_string(rgb(1, 2, 3)));
  EXPECT_FALSE(face.WasHot);
  // A face with its own background (BackStyle 1) leaves the surface alone.
  face.WasHot = true;
  face.Style.BackStyle = 1;
  s.log.clear();
  mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links);
  EXPECT_TRUE(s.filter("boxf").empty());
  EXPECT_TRUE(s.filter("back").empty());
}

TEST_F(FaceTest, HandPointerIsSetOnceAndNotReloaded) {
  RecordingSurface s;
  FaceRecord face = faceOf(0);
  face.Style.MouseHand = true;
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links);
  EXPECT_EQ(s.pointer, 99);
  // The hand is the library's own cursor, not the default icon of a miss.
  EXPECT_TRUE(mdl_GlobalExtern::hResource()->ITEM("cur\\Hand up.ico", 0, false, false).isObject());
  EXPECT_EQ(s.filter("icon").size(), 1u);
  s.log.clear();
  mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links);
  EXPECT_TRUE(s.filter("icon").empty());
  EXPECT_TRUE(s.filter("pointer").empty());
}

TEST_F(FaceTest, WorkingCopiesKeepTheirOwnIconCopies) {
  RecordingSurface s;
  FaceRecord face = faceOf(0);
  auto mainCopy = make<stavik::cls_HiddenDC>();
  auto dropCopy = make<stavik::cls_HiddenDC>();
  face.MainStyle.IconCacheDC = mainCopy;
  face.DropStyle.IconCacheDC = dropCopy;
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links);
  EXPECT_EQ(face.DropStyle.IconCacheDC.get(), dropCopy.get());
  EXPECT_EQ(face.Style.IconCacheDC, nullptr);
}

TEST_F(FaceTest, AFailingSurfaceStillGetsTheRestOfTheFace) {
  // A surface without a font object to take: the caption step fails on its own, the rest is drawn.
  RecordingSurface s;
  FaceRecord face = faceOf(10);
  face.Style.TextFont.reset();
  face.Style.Text = "Ok";
  std::vector<LinkArea> links;
  EXPECT_NO_THROW(mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links));
  EXPECT_FALSE(s.filter("box ").empty());
  EXPECT_FALSE(s.prints().empty());
}

}  // namespace zrv::kavrin::test
