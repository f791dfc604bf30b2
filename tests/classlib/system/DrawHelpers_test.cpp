// The drawing helpers (cls_APIDraw): frames, patterns, screen copies, rotated text and gradients.
// FRAME, FADE and TEXT also leave pictures in the build tree's "screenshots" folder.
#include <gtest/gtest.h>

#include "classlib/system/cls_APIDraw.h"
#include <cstring>

#include "platform/draw/FontGdi.h"
#include "tests/classlib/system/DesktopFixture.h"

namespace zrv::stavik::desktoptest {
namespace {

using namespace zrv::user;

// A memory DC with a colour bitmap, white.
struct Canvas {
  Canvas(int w, int h) : width(w), height(h) {
    const HDC screenDc = GetDC(0);
    dc = gdi::CreateCompatibleDC(screenDc);
    // Made from the screen's context, not from dc: a new memory context holds a monochrome bitmap,
    // and a bitmap compatible with it would have no colours.
    bitmap = gdi::CreateCompatibleBitmap(screenDc, w, h);
    ReleaseDC(0, screenDc);
    gdi::SelectObject(dc, bitmap);
    const RECT all{0, 0, w, h};
    // FillRect leaves out the right and bottom edges, so 0, 0, w, h covers the bitmap exactly. An
    // untouched Canvas thus serves as the blank picture in comparisons.
    gdi::FillRect(dc, &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  }
  ~Canvas() {
    // The context goes first, because a bitmap cannot be deleted while it is still selected into
    // one.
    gdi::DeleteDC(dc);
    gdi::DeleteObject(bitmap);
  }
  // Reads the picture row by row, so comparing two vectors compares every pixel of two canvases of
  // the same size.
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back(gdi::GetPixel(dc, x, y));
    return out;
  }
  int width, height;
  HDC dc = 0;
  gdi::HBITMAP bitmap = 0;
};

class DrawHelpers : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    draw = make<cls_APIDraw>();
  }
  Ref<cls_APIDraw> draw;
};

TEST_F(DrawHelpers, FrameStyles) {
  Canvas edge(40, 30), reference(40, 30);
  draw->FRAME(edge.dc, 5, 5, 35, 25);  // the defaults: a raised outer edge on all sides
  RECT r{5, 5, 35, 25};
  gdi::DrawEdge(reference.dc, &r, gdi::BDR_RAISEDOUTER, gdi::BF_RECT);
  EXPECT_EQ(edge.pixels(), reference.pixels());
  // Guards the comparison above: two blank pictures would be equal as well.
  EXPECT_NE(edge.pixels(), Canvas(40, 30).pixels());

  Canvas none(40, 30);
  // Style 3 matches none of the drawing styles and must leave the canvas blank.
  draw->FRAME(none.dc, 5, 5, 35, 25, 3);
  EXPECT_EQ(none.pixels(), Canvas(40, 30).pixels());

  Canvas focus(40, 30);
  draw->FRAME(focus.dc, 5, 5, 35, 25, ID_APIFrame_Focus);
  EXPECT_NE(focus.pixels(), Canvas(40, 30).pixels());
  // A focus rectangle inverts what lies below it, so drawing it a second time at the same place
  // removes it.
  draw->FRAME(focus.dc, 5, 5, 35, 25, ID_APIFrame_Focus);
  EXPECT_EQ(focus.pixels(), Canvas(40, 30).pixels());

  Canvas control(40, 30), controlReference(40, 30);
  draw->FRAME(control.dc, 5, 5, 25, 25, ID_APIFrame_Control, gdi::DFC_BUTTON, gdi::DFCS_BUTTONCHECK | gdi::DFCS_CHECKED);
  RECT c{5, 5, 25, 25};
  gdi::DrawFrameControl(controlReference.dc, &c, gdi::DFC_BUTTON, gdi::DFCS_BUTTONCHECK | gdi::DFCS_CHECKED);
  EXPECT_EQ(control.pixels(), controlReference.pixels());
}

TEST_F(DrawHelpers, PatternKeepsTheBitmap) {
  const gdi::HBITMAP pattern = gdi::CreateBitmap(8, 8, 1, 1, nullptr);  // black
  Canvas c(16, 16);
  draw->PATTERN(c.dc, 2, 2, 10, 10, pattern);
  EXPECT_EQ(gdi::GetPixel(c.dc, 2, 2), 0u);
  // The last two numbers are a corner, not a size, and the corner itself stays out: pixel (10, 10)
  // is still white, whereas a width of 10 from 2 on would have covered it.
  EXPECT_EQ(gdi::GetPixel(c.dc, 10, 10), 0xFFFFFFu);
  gdi::BITMAP info{};
  EXPECT_NE(gdi::GetObjectA(pattern, sizeof info, &info), 0);  // still alive
  // PATTERN leaves the bitmap to its caller, so the test deletes it itself.
  gdi::DeleteObject(pattern);
}

TEST_F(DrawHelpers, CaptureAndZoomTheScreen) {
  // A screen with a known picture: a window whose client area carries marks.
  auto screenForm = make<cls_DeskTestForm>();
  // The form covers the whole 1024 by 768 screen, so its client coordinates are screen coordinates
  // and the marks can be looked up directly.
  screenForm->create(0, 0, 1024, 768);
  const HWND w = screenForm->hwnd();
  const HDC wdc = GetDC(w);
  gdi::SetPixel(wdc, 0, 0, 0x0000FF);
  gdi::SetPixel(wdc, 100, 5, 0x00FF00);
  gdi::SetPixel(wdc, 1023, 767, 0xFF0000);
  // Neighbouring pixels alternate in colour, so an enlargement that is off by a single source
  // pixel shows at once.
  for (int y = 200; y < 210; ++y)
    for (int x = 300; x < 310; ++x) gdi::SetPixel(wdc, x, y, (x + y) % 2 ? 0x112233 : 0x445566);
  ReleaseDC(w, wdc);
  pump();

  Canvas whole(1024, 768);
  draw->CAPTURE(whole.dc);
  EXPECT_EQ(gdi::GetPixel(whole.dc, 0, 0), 0x0000FFu);
  EXPECT_EQ(gdi::GetPixel(whole.dc, 1023, 767), 0xFF0000u);

  Canvas right(1024, 768);
  draw->CAPTURE(right.dc, 100);
  EXPECT_EQ(gdi::GetPixel(right.dc, 0, 5), 0x00FF00u);    // column 100 at column 0
  // The copy starts at screen column 100, so the mark at column 1023 lands at 923, and column 924
  // keeps the canvas white.
  EXPECT_EQ(gdi::GetPixel(right.dc, 923, 767), 0xFF0000u);  // the right edge included
  EXPECT_EQ(gdi::GetPixel(right.dc, 924, 767), 0xFFFFFFu);  // nothing beyond it

  Canvas zoom(100, 100);
  // Both corners belong to the areas: 300 to 309 are 10 pixels and 0 to 99 are 100, so each source
  // pixel becomes a block of 10 by 10.
  draw->ZOOM(zoom.dc, 0, 0, 99, 99, 300, 200, 309, 209);
  for (int sy = 0; sy < 10; ++sy)
    for (int sx = 0; sx < 10; ++sx) {
      const uint32_t want = (300 + sx + 200 + sy) % 2 ? 0x112233u : 0x445566u;
      // The first and last pixel of each block are tested, which pins down both block edges. For
      // (300, 200) the sum 500 is even, so the block from (0, 0) to (9, 9) has to be 0x445566.
      EXPECT_EQ(gdi::GetPixel(zoom.dc, sx * 10, sy * 10), want);
      EXPECT_EQ(gdi::GetPixel(zoom.dc, sx * 10 + 9, sy * 10 + 9), want);
    }
}

TEST_F(DrawHelpers, RotatedTextKeepsScaleModeAndFont) {
  auto form = make<cls_DeskTestForm>();
  form->create(0, 0, 200, 200);
  const HDC dc = form->hdc();
  const RECT all{0, 0, 200, 200};
  gdi::FillRect(dc, &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  const gdi::HGDIOBJ fontBefore = gdi::GetCurrentObject(dc, gdi::OBJ_FONT);
  form->setSCALEMODE(1);
  // Given in pixels; in scale mode 1 the form reports this point as 1500 and 2700 twips.
  form->setCurrent(100, 180);
  form->setFONTSIZE(10);

  gdi::HFONT seen = 0;
  draw->TEXT(form, "Hallo Welt", 90);
  // TEXT may change the scale mode and the selected font while it draws, but both must be as
  // before when it returns.
  EXPECT_EQ(form->SCALEMODE(), 1);
  EXPECT_EQ(gdi::GetCurrentObject(dc, gdi::OBJ_FONT), fontBefore);
  (void)seen;
  // Upwards from (100, 180): ink above the start point in a narrow column, none to the right.
  int inkAbove = 0, inkRight = 0;
  // Text at 90 degrees runs upwards, so its ink is counted in a band around x = 100 above the
  // start point. A second count, from x = 130 on, must stay 0, as horizontal text would reach into
  // it.
  for (int y = 60; y < 180; ++y)
    for (int x = 80; x < 118; ++x) inkAbove += gdi::GetPixel(dc, x, y) != 0xFFFFFFu;
  for (int y = 0; y < 200; ++y)
    for (int x = 130; x < 200; ++x) inkRight += gdi::GetPixel(dc, x, y) != 0xFFFFFFu;
  EXPECT_GT(inkAbove, 30);
  EXPECT_EQ(inkRight, 0);
  pump();
  EXPECT_TRUE(saveWindowPng(form->hwnd(), shotFolder() + "/draw_text_90.png"));

  // A font size of 10 gives a font 15 pixels high.
  gdi::LOGFONTA requested{};
  // A positive height asks for the whole character cell, so the resulting tmHeight is 15 itself.
  requested.lfHeight = 15;
  std::strcpy(requested.lfFaceName, "DejaVu Sans");
  const gdi::HFONT f15 = gdi::CreateFontIndirectA(&requested);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, f15);
  gdi::TEXTMETRICA expected{};
  gdi::GetTextMetricsA(dc, &expected);
  // The test font is taken out of the context before it is deleted, and the form's own font is
  // back for the next TEXT call.
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(f15);
  EXPECT_EQ(expected.tmHeight, 15);
  gdi::FillRect(dc, &all, static_cast<HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
  form->setCurrent(10, 10);
  draw->TEXT(form, "Ag", 0);
  int top = 200, bottom = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (gdi::GetPixel(dc, x, y) != 0xFFFFFFu) {
        // Collects the highest and lowest inked rows. Text started at y = 10 in a 15-pixel cell
        // must stay within rows 10 to 24.
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GE(top, 10);
  EXPECT_LT(bottom, 25);  // within the 15-pixel cell
}

TEST_F(DrawHelpers, FadeRunsBetweenTheTwoColours) {
  Canvas c(101, 10);
  // Colours keep red in the low byte, so the fade runs from red to blue. The canvas is one column
  // wider than the area, to show that column 100 is not painted.
  draw->FADE(Variant(c.dc), 0, 0, 100, 10, 0x0000FF, 0xFF0000, ID_APIDrawFade_Horizontal);
  EXPECT_EQ(gdi::GetPixel(c.dc, 0, 5), 0x0000FFu);
  const uint32_t last = gdi::GetPixel(c.dc, 99, 5);
  // The last painted column need not reach pure blue: blue above 0xF0 and red below 0x10 are close
  // enough.
  EXPECT_GT((last >> 16) & 0xFF, 0xF0u);  // next to blue
  EXPECT_LT(last & 0xFF, 0x10u);
  EXPECT_EQ(gdi::GetPixel(c.dc, 100, 5), 0xFFFFFFu);

  Canvas v(10, 50);
  // The high bit marks a system colour and the low bits give its index, here 5, COLOR_WINDOW. The
  // first row must show exactly that colour.
  draw->FADE(Variant(v.dc), 0, 0, 10, 50, static_cast<int32_t>(0x80000005u), 0x000000, ID_APIDrawFade_Vertical);
  EXPECT_EQ(gdi::GetPixel(v.dc, 5, 0), gdi::GetSysColor(gdi::COLOR_WINDOW));  // a system colour as it stands

  Canvas t(20, 20);
  // FADE draws nothing for the triangle direction, so the canvas stays blank.
  draw->FADE(Variant(t.dc), 0, 0, 20, 20, 0, 0xFF, ID_APIDrawFade_Triangle);
  EXPECT_EQ(t.pixels(), Canvas(20, 20).pixels());

  // A form's hdc and a picture of the three frames and two fades for people to look at.
  auto form = make<cls_DeskTestForm>();
  form->create(0, 0, 240, 140);
  const HDC dc = form->hdc();
  const RECT all{0, 0, 240, 140};
  gdi::FillRect(dc, &all, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
  // The form itself is passed in place of a context; FADE then has to get the context from the
  // form's hdc.
  draw->FADE(Variant(ObjectRef(form)), 10, 10, 230, 40, 0x0000FF, 0xFF0000, ID_APIDrawFade_Horizontal);
  draw->FADE(Variant(ObjectRef(form)), 10, 50, 110, 130, static_cast<int32_t>(0x80000002u), 0xFFFFFF,
             ID_APIDrawFade_Vertical);
  draw->FRAME(dc, 120, 50, 170, 80, ID_APIFrame_Edge, 2);
  draw->FRAME(dc, 180, 50, 230, 80, ID_APIFrame_Edge, 4);
  draw->FRAME(dc, 120, 90, 170, 130, ID_APIFrame_Focus);
  draw->FRAME(dc, 190, 95, 220, 125, ID_APIFrame_Control, gdi::DFC_BUTTON, gdi::DFCS_BUTTONCHECK | gdi::DFCS_CHECKED);
  pump();
  EXPECT_TRUE(saveWindowPng(form->hwnd(), shotFolder() + "/draw_frame_fade.png"));
}

TEST_F(DrawHelpers, AnimationAcceptsTheDesktop) {
  draw->ANIMATION(0, 0, 10, 10, 100, 100, 200, 200);  // draws nothing, raises nothing
  const RECT a{0, 0, 1, 1};
  EXPECT_TRUE(DrawAnimatedRects(GetDesktopWindow(), IDANI_CAPTION, &a, &a));
  // The number belongs to no window, so the call reports failure, while the desktop above is
  // accepted.
  EXPECT_FALSE(DrawAnimatedRects(0x7FFF0, IDANI_CAPTION, &a, &a));
}

}  // namespace
}  // namespace zrv::stavik::desktoptest
