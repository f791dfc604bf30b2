// The outlines pixel for pixel on a memory surface, and the border dispatcher's rectangles.
#include <functional>
#include <map>

#include "FaceFixture.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin::test {

ZRV_CLASS(frmFaceHost, "controls_tests", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

using Pixels = std::map<std::pair<int, int>, uint32_t>;

// An outline as the lists of its lines (end point left out) and pixels describe it.
struct Shape {
  Pixels px;
  void line(int xa, int ya, int xb, int yb, uint32_t c) {
    const int dx = (xb > xa) - (xb < xa), dy = (yb > ya) - (yb < ya);
    for (int x = xa, y = ya; x != xb || y != yb; x += dx, y += dy) px[{x, y}] = c;
  }
  void dot(int x, int y, uint32_t c) { px[{x, y}] = c; }
};

constexpr int L = 3, T = 2, R = 30, B = 17;
constexpr uint32_t C1 = kRed, C2 = kBlue;

Shape round4() {
  Shape s;
  s.line(L + 4, T, R - 3, T, C1);
  s.line(L + 4, B, R - 3, B, C1);
  s.line(L, T + 4, L, B - 3, C1);
  s.line(R, T + 4, R, B - 3, C1);
  for (auto [x, y] : {std::pair{L + 2, T + 1}, {L + 3, T + 1}, {L + 1, T + 2}, {L + 1, T + 3}, {R - 2, T + 1},
                      {R - 3, T + 1}, {R - 1, T + 2}, {R - 1, T + 3}, {L + 2, B - 1}, {L + 3, B - 1}, {L + 1, B - 2},
                      {L + 1, B - 3}, {R - 2, B - 1}, {R - 3, B - 1}, {R - 1, B - 2}, {R - 1, B - 3}})
    s.dot(x, y, C1);
  return s;
}

Shape round3() {
  Shape s;
  s.line(L + 3, T, R - 2, T, C1);
  s.line(L + 3, B, R - 2, B, C2);
  s.line(L, T + 3, L, B - 2, C1);
  s.line(R, T + 3, R, B - 2, C2);
  s.dot(L + 1, T + 1, C1), s.dot(L + 2, T + 1, C1), s.dot(L + 1, T + 2, C1), s.dot(R - 1, T + 1, C2);
  s.dot(R - 2, T + 1, C1), s.dot(R - 1, T + 2, C2), s.dot(L + 1, B - 1, C1), s.dot(L + 2, B - 1, C2);
  s.dot(L + 1, B - 2, C1), s.dot(R - 1, B - 1, C2), s.dot(R - 2, B - 1, C2), s.dot(R - 1, B - 2, C2);
  return s;
}

Shape round3Half() {
  Shape s;
  s.line(L + 3, T, R - 2, T, C1);
  s.line(L, T + 3, L, B - 2, C1);
  for (auto [x, y] :
       {std::pair{L + 1, T + 1}, {L + 2, T + 1}, {L + 1, T + 2}, {R - 2, T + 1}, {R - 1, T + 1}, {L + 1, B - 1},
        {L + 1, B - 2}})
    s.dot(x, y, C1);
  return s;
}

Shape roundShadow() {
  Shape s;
  s.line(L + 6, B, R - 4, B, C1);
  s.line(R, T + 6, R, B - 4, C1);
  for (auto [x, y] : {std::pair{R - 2, B - 2}, {R - 3, B - 1}, {R - 4, B - 1}, {R - 1, B - 3}, {R - 1, B - 4}})
    s.dot(x, y, C1);
  return s;
}

Shape round5() {
  Shape s;
  s.line(L + 5, T, R - 4, T, C1);
  s.line(L + 5, B, R - 4, B, C2);
  s.line(L, T + 5, L, B - 4, C1);
  s.line(R, T + 5, R, B - 4, C2);
  s.dot(L + 2, T + 2, C1), s.dot(L + 3, T + 1, C1), s.dot(L + 1, T + 3, C1), s.dot(L + 4, T + 1, C1);
  s.dot(L + 1, T + 4, C1), s.dot(R - 2, T + 2, C2), s.dot(R - 3, T + 1, C1), s.dot(R - 1, T + 3, C2);
  s.dot(R - 4, T + 1, C1), s.dot(R - 1, T + 4, C2), s.dot(L + 2, B - 2, C1), s.dot(L + 3, B - 1, C2);
  s.dot(L + 1, B - 3, C1), s.dot(L + 4, B - 1, C2), s.dot(L + 1, B - 4, C1), s.dot(R - 2, B - 2, C2);
  s.dot(R - 3, B - 1, C2), s.dot(R - 1, B - 3, C2), s.dot(R - 4, B - 1, C2), s.dot(R - 1, B - 4, C2);
  return s;
}

Shape edgeFrame() {
  Shape s;
  s.line(L, T, R - 1, T, C1);
  s.line(L, T, L, B - 1, C1);
  s.line(R - 1, B - 1, R - 1, T + 1, C2);
  s.line(R - 1, B - 1, L + 1, B - 1, C2);
  return s;
}

Shape focusBox(int o) {
  // The focus box (x1 + o + 2, y1 + o + 2)-(x2 + o - 4, y2 + o - 4), corners included.
  Shape s;
  const int x1 = L + o + 2, y1 = T + o + 2, x2 = R + o - 4, y2 = B + o - 4;
  s.line(x1, y1, x2, y1, C1);
  s.line(x2, y1, x2, y2, C1);
  s.line(x2, y2, x1, y2, C1);
  s.line(x1, y2, x1, y1, C1);
  return s;
}

}  // namespace

TEST_F(FaceTest, OutlinesSetExactlyTheListedLinesAndPixels) {
  struct Case {
    const char* name;
    std::function<void(FaceSurface&)> draw;
    Shape expected;
  };
  FaceStyle focus;
  focus.BorderFocus = true;
  focus.DarkColor1 = C1;
  FaceStyle pressedFocus = focus;
  pressedFocus.PressOffset = 1;
  const std::vector<Case> cases = {
      {"round4", [](FaceSurface& s) { mdl_Draw::hDrawRound4(s, L, T, R, B, C1); }, round4()},
      {"round3", [](FaceSurface& s) { mdl_Draw::hDrawRound3(s, L, T, R, B, C1, C2); }, round3()},
      {"round3 half", [](FaceSurface& s) { mdl_Draw::hDrawRound3Half(s, L, T, R, B, C1); }, round3Half()},
      {"shadow", [](FaceSurface& s) { mdl_Draw::hDrawRoundShadow(s, L, T, R, B, C1); }, roundShadow()},
      {"round5", [](FaceSurface& s) { mdl_Draw::hDrawRound5(s, L, T, R, B, C1, C2); }, round5()},
      {"edge frame", [](FaceSurface& s) { mdl_Draw::hDrawEdgeFrame(s, L, T, R, B, C1, C2); }, edgeFrame()},
      {"focus box", [&](FaceSurface& s) { mdl_DrawButton::hDrawFocusBox(s, focus, L, T, R, B); }, focusBox(0)},
      {"focus box pressed", [&](FaceSurface& s) { mdl_DrawButton::hDrawFocusBox(s, pressedFocus, L, T, R, B); },
       focusBox(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(40, 24);
    c.draw(surface());
    Pixels seen;
    for (auto p : marked(40, 24)) seen[p] = at(p.first, p.second);
    EXPECT_EQ(seen, c.expected.px);
  }
  // Without BorderFocus the focus box draws nothing.
  open(40, 24);
  focus.BorderFocus = false;
  mdl_DrawButton::hDrawFocusBox(surface(), focus, L, T, R, B);
  EXPECT_TRUE(marked(40, 24).empty());
}

TEST_F(FaceTest, OutlinesTakeSystemColours) {
  // A system colour is drawn as the colour it stands for, not taken for "the fore colour".
  constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
  open(40, 24);
  pic().setForeColor(kRed);
  mdl_Draw::hDrawRound4(surface(), L, T, R, B, kButtonFace);
  const uint32_t face = static_cast<uint32_t>(mdl_Colors::hTranslateSystemColor(kButtonFace));
  EXPECT_EQ(at(L + 5, T), face);      // a line
  EXPECT_EQ(at(L + 2, T + 1), face);  // the first pixel
  EXPECT_EQ(at(R - 1, B - 3), face);  // the last pixel
}

namespace {
FaceStyle plainStyle(int32_t border) {
  FaceStyle st;
  st.BorderStyle = border;
  st.BorderFill = 1;  // no fill: only the border shows
  st.BackColor = kWhite;
  st.BorderColor = 0xC0C0C0;
  st.BorderColor2 = 0xC0C0C0;
  st.TextFont = make<draw::StdFont>();
  return st;
}
}  // namespace

TEST_F(FaceTest, RoundButtonOuterRingStaysInsideA40x20Face) {
  open(40, 20);
  FaceRecord face;
  face.Style = plainStyle(70);
  face.Style.BorderShadow = true;
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(hdc(), surface(), face, true, false, false, links);
  // Hot with a shadow: the black ring is round4 (0, 0, 38, 18).
  EXPECT_EQ(at(4, 0), 0u);
  EXPECT_EQ(at(34, 0), 0u);
  EXPECT_EQ(at(3, 0), uint32_t(kWhite));
  EXPECT_EQ(at(35, 0), uint32_t(kWhite));
  EXPECT_EQ(at(38, 4), 0u);
  EXPECT_EQ(at(4, 18), 0u);
  // The shadow runs down x = 39 (the adjusted right edge) in the automatic shadow colour.
  EXPECT_EQ(at(39, 10), uint32_t(face.MainStyle.ShadowColorUsed));
  EXPECT_EQ(face.MainStyle.ShadowColorUsed, mdl_Colors::hDarken(kWhite, 30));
  // Not hot: no ring and no shadow.
  open(40, 20);
  FaceRecord cold;
  cold.Style = plainStyle(70);
  cold.Style.BorderShadow = true;
  cold.Style.BackColor = kWhite;
  mdl_DrawButton::hDrawFace(hdc(), surface(), cold, false, false, false, links);
  EXPECT_EQ(at(10, 0), uint32_t(kWhite));
  EXPECT_EQ(at(39, 19), uint32_t(kWhite));
}

TEST_F(FaceTest, LineStyleBoxCoversTheWholeSurface) {
  open(40, 20);
  FaceRecord face;
  face.Style = plainStyle(10);
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(hdc(), surface(), face, false, false, false, links);
  for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 19}, {39, 19}, {20, 0}, {20, 19}, {0, 10}, {39, 10}})
    EXPECT_EQ(at(x, y), 0u) << x << "," << y;
  EXPECT_EQ(at(20, 10), uint32_t(kWhite));
}

TEST_F(FaceTest, UnknownBorderCodeDrawsOnlyTheCaption) {
  RecordingSurface s;
  FaceRecord face;
  face.Style = plainStyle(15);
  face.Style.BorderFill = 0;  // would fill, were the code known
  face.Style.Text = "Hi";
  std::vector<LinkArea> links;
  mdl_DrawButton::hDrawFace(0, s, face, false, false, false, links);
  EXPECT_TRUE(s.filter("boxf").empty());
  EXPECT_TRUE(s.filter("line").empty());
  EXPECT_TRUE(s.filter("pset").empty());
  EXPECT_EQ(s.prints().size(), 3u);  // "H", "i" and the line end
  EXPECT_EQ(s.filter("back").size(), 1u);  // cleared once, by the face (the part has the same colour)
}

TEST_F(FaceTest, PressedSquareStylesDrawTheirSunkenEdges) {
  // Style 30 pressed: the sunken inner edge first, then the outer one; unpressed raised, outer first.
  // Style 60 pressed: the sunken edges reach the right and bottom lines, and the black box is drawn
  // over them again.
  for (int32_t border : {30, 60}) {
    for (bool pressed : {false, true}) {
      SCOPED_TRACE(std::to_string(border) + (pressed ? " pressed" : ""));
      open(40, 20, 0xC0C0C0);
      FaceRecord face;
      face.Style = plainStyle(border);
      face.Style.BackColor = 0xC0C0C0;
      std::vector<LinkArea> links;
      mdl_DrawButton::hDrawFace(hdc(), surface(), face, false, pressed, false, links);
      const uint32_t topLeft = at(1, 1), bottomRight = at(37, 18);
      if (border == 60) {
        EXPECT_EQ(at(0, 0), 0u);
        EXPECT_EQ(at(39, 19), 0u);
        EXPECT_EQ(at(39, 5), 0u);  // the box's right line over the edges
      }
      // A raised edge is light at the top left; a sunken one dark.
      const auto lum = [](uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
      if (pressed) {
        EXPECT_LT(lum(topLeft), lum(0xC0C0C0));
      } else {
        EXPECT_GT(lum(topLeft), lum(bottomRight));
      }
    }
  }
}

}  // namespace zrv::kavrin::test
