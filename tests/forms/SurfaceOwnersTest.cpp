// The drawing surface in its owners: a form's paint path and the picture box.
#include <gtest/gtest.h>

#include "platform/Dispatch.h"
#include "platform/draw/DrawObjects.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/forms/FormFixture.h"
#include "tests/support/Helpers.h"

namespace zrv::forms {

class frmCanvas : public Form {
  ZRV_OBJECT(frmCanvas)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmCanvas
  Caption = "Canvas"
  Width = 4800
  Height = 3600
  BackColor = &H00FFFFFF&
  ScaleMode = 3
End
)";
  frmCanvas() : Form(kDesign) {}
  // Without AutoRedraw the code draws again on every paint.
  void Form_Paint() override {
    if (drawOnPaint) drawSurface().line(5, 20, 40, 20, 0xFF0000);
  }
  bool drawOnPaint = false;
};
ZRV_CLASS(frmCanvas, "forms_tests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
constexpr uint32_t kOwnerRed = 0x0000FF;
constexpr uint32_t kOwnerBlue = 0xFF0000;

// A pixel of a window's client area as the screen shows it.
uint32_t shownPixel(user::HWND h, int x, int y) {
  const user::HDC dc = user::GetDC(h);
  const uint32_t c = gdi::GetPixel(dc, x, y);
  user::ReleaseDC(h, dc);
  return c;
}

void repaintWindow(user::HWND h) {
  user::InvalidateRect(h, nullptr, 1);
  for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
  }
}

using SurfaceOwners = FormTest;

TEST_F(SurfaceOwners, FormShowsItsPersistentImageOnEveryPaint) {
  auto f = make<frmCanvas>();
  f->show();
  pump();
  ObjectRef o = f;
  dispatch::let(o, "AutoRedraw", Variant(true));
  dispatch::invoke(o, "Line", 5.0, 5.0, 40.0, 30.0, static_cast<int32_t>(kOwnerRed), std::string("BF"));
  EXPECT_EQ(dispatch::invoke(o, "Point", 10.0, 10.0).toLong(), static_cast<int32_t>(kOwnerRed));
  pump();
  EXPECT_EQ(shownPixel(f->window(), 10, 10), kOwnerRed) << "the image is shown on the next paint";
  repaintWindow(f->window());
  EXPECT_EQ(shownPixel(f->window(), 10, 10), kOwnerRed) << "and again after the window was invalidated";
  EXPECT_EQ(shownPixel(f->window(), 50, 10), 0xFFFFFFu);
  EXPECT_NE(dispatch::get(o, "hDC").toLong(), static_cast<int32_t>(f->surfaceDC())) << "hDC is the image's";

  // A new back colour clears, also the image; the form's font and colours are the surface's.
  f->setBackColor(static_cast<int32_t>(kOwnerBlue));
  pump();
  EXPECT_EQ(shownPixel(f->window(), 10, 10), kOwnerBlue);
  f->setFontSize(24);
  EXPECT_GT(f->TextHeight("x"), 30);
}

TEST_F(SurfaceOwners, FormWithoutAutoRedrawLosesTheDrawingUnlessPaintDrawsIt) {
  auto f = make<frmCanvas>();
  f->show();
  pump();
  f->Line(5, 20, 40, 20, Variant(static_cast<int32_t>(kOwnerRed)), "", 0);
  EXPECT_EQ(shownPixel(f->window(), 10, 20), kOwnerRed) << "drawn on the window at once";
  repaintWindow(f->window());
  EXPECT_EQ(shownPixel(f->window(), 10, 20), 0xFFFFFFu) << "gone after a repaint";
  f->drawOnPaint = true;
  repaintWindow(f->window());
  EXPECT_EQ(shownPixel(f->window(), 10, 20), kOwnerBlue) << "the Paint handler draws it again";
}

// A form's Picture is drawn at its top left under everything drawn on it, on every paint and
// after Cls of a persistent image.
TEST_F(SurfaceOwners, FormShowsItsPictureAtTheTopLeft) {
  auto f = make<frmCanvas>();
  f->show();
  pump();
  draw::Image red;
  red.width = 20;
  red.height = 10;
  red.pixels.assign(200, 0xFFFF0000u);  // ARGB
  f->setPicture(make<draw::StdPicture>(draw::Picture::fromBitmap(red)));
  pump();
  EXPECT_EQ(shownPixel(f->window(), 5, 5), kOwnerRed);
  EXPECT_EQ(shownPixel(f->window(), 30, 5), 0xFFFFFFu) << "the back colour beside it";
  repaintWindow(f->window());
  EXPECT_EQ(shownPixel(f->window(), 19, 9), kOwnerRed);
  f->letAutoRedraw(true);
  f->Cls();
  pump();
  EXPECT_EQ(shownPixel(f->window(), 5, 5), kOwnerRed) << "Cls clears to the picture";
  f->setPicture(nullptr);
  pump();
  EXPECT_EQ(shownPixel(f->window(), 5, 5), 0xFFFFFFu);
}

// What a text engine relies on of the picture box, late-bound as it reaches it: each row sets a
// member and reads back what it must give.
TEST_F(SurfaceOwners, PictureBoxMembersATextEngineDrawsWith) {
  auto f = make<frmCanvas>();
  f->show();
  auto& pic = static_cast<PictureBox&>(f->addControl("VB.PictureBox", "picText"));
  ObjectRef p = pic.self();
  dispatch::let(p, "BorderStyle", Variant(int16_t{0}));
  dispatch::let(p, "Width", Variant(120.0));
  dispatch::let(p, "ScaleMode", Variant(int16_t{vbPixels}));
  dispatch::let(p, "AutoRedraw", Variant(true));
  struct Row {
    const char* member;
    Variant value;
    int error;      // what the let raises, 0 for nothing
    double readsBack;
  };
  const std::vector<Row> rows = {
      {"CurrentX", Variant(10.25), 0, 10.25},
      {"CurrentY", Variant(3.5), 0, 3.5},
      {"FontSize", Variant(9.5), 0, 9.5},
      {"FontSize", Variant(1.0), 0, 1.0},
      {"FontSize", Variant(2160.0), 0, 2160.0},
      {"FontSize", Variant(0.5), 380, 2160.0},
      {"FontSize", Variant(2160.5), 380, 2160.0},
      {"Height", Variant(20000.0), 0, 20000.0},
      {"Height", Variant(32767.0), 0, 32767.0},
      {"Height", Variant(50000.0), 0, 32767.0},  // stops at the limit, without an error
      {"MousePointer", Variant(int16_t{99}), 0, 99},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.member) + " = " + r.value.toString());
    int error = 0;
    try {
      dispatch::let(p, r.member, r.value);
    } catch (const Error& e) {
      error = e.number();
    }
    EXPECT_EQ(error, r.error);
    EXPECT_DOUBLE_EQ(dispatch::get(p, r.member).toDouble(), r.readsBack);
  }
  // Drawing below the limit is clipped: the image is no taller than the box may be.
  dispatch::let(p, "FontSize", Variant(8.0));
  EXPECT_DOUBLE_EQ(dispatch::get(p, "ScaleHeight").toDouble(), 32767);
  dispatch::invoke(p, "Line", 0.0, 40000.0, 10.0, 40000.0);
  const draw::Surface* image = pic.drawSurface().imagePixels();
  ASSERT_NE(image, nullptr);
  EXPECT_LE(image->height(), 32767);

  // An icon as the mouse icon.
  draw::Image icon;
  icon.width = icon.height = 16;
  icon.pixels.assign(16 * 16, 0xFF0000FFu);
  auto iconPicture = make<draw::StdPicture>(draw::Picture::fromIcon({icon}));
  dispatch::set(p, "MouseIcon", iconPicture);
  EXPECT_TRUE(same(dispatch::get(p, "MouseIcon").toObject(), iconPicture));

  // Mouse events reach a subscriber in the box's scale.
  std::vector<float> seen;
  ScopedConnection c(pic.MouseMove.connect([&](int16_t, int16_t, float x, float y) { seen = {x, y}; }));
  user::SendMessageA(pic.window(), user::WM_MOUSEMOVE, 0, user::MAKELPARAM(7, 9));
  EXPECT_EQ(seen, (std::vector<float>{7, 9}));

  // With AutoRedraw, Image is the picture flattened onto BackColor: a half-transparent icon shows
  // the back colour where it is transparent.
  draw::Image half;
  half.width = half.height = 8;
  half.pixels.assign(64, 0xFF00FF00u);
  half.mask.assign(64, 0);
  for (int i = 0; i < 32; ++i) half.pixels[static_cast<size_t>(i)] = 0, half.mask[static_cast<size_t>(i)] = 1;
  half.transparency = draw::Transparency::Mask;
  dispatch::let(p, "AutoSize", Variant(true));
  dispatch::let(p, "BackColor", Variant(static_cast<int32_t>(0x0000FF)));
  dispatch::set(p, "Picture", make<draw::StdPicture>(draw::Picture::fromIcon({half})));
  auto flat = std::dynamic_pointer_cast<draw::StdPicture>(dispatch::get(p, "Image").toObject());
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->picture().image().pixel(1, 1) & 0xFFFFFFu, 0xFF0000u);  // red back colour (0x00BBGGRR 0x0000FF)
  EXPECT_EQ(flat->picture().image().pixel(1, 6) & 0xFFFFFFu, 0x00FF00u);  // the icon's green
}

TEST_F(SurfaceOwners, PictureBoxDrawsFitsAndDocks) {
  auto f = make<frmCanvas>();
  f->show();
  auto& pic = static_cast<PictureBox&>(f->addControl("VB.PictureBox", "picBox"));
  ObjectRef p = f->Controls()->Item(Variant("picBox"));
  EXPECT_EQ(p->typeName(), "PictureBox");
  // The form's scale is pixels, so are the box's position and size.
  dispatch::let(p, "Width", Variant(100.0));
  dispatch::let(p, "Height", Variant(60.0));
  dispatch::let(p, "Visible", Variant(true));
  pump();
  // 100 x 60 pixels less the sunken edge of two pixels each side, in twips.
  EXPECT_DOUBLE_EQ(dispatch::get(p, "ScaleWidth").toDouble(), 96 * 15.0);
  dispatch::let(p, "ScaleMode", Variant(int16_t{vbPixels}));
  EXPECT_DOUBLE_EQ(dispatch::get(p, "ScaleHeight").toDouble(), 56);

  int paints = 0;
  ScopedConnection c(pic.Paint.connect([&] { ++paints; }));
  dispatch::let(p, "BackColor", Variant(static_cast<int32_t>(0xFFFFFF)));
  dispatch::let(p, "AutoRedraw", Variant(true));
  dispatch::invoke(p, "Circle", 30.0, 30.0, 10.0, static_cast<int32_t>(kOwnerRed));
  pump();
  EXPECT_EQ(shownPixel(pic.window(), 40, 30), kOwnerRed);
  EXPECT_EQ(shownPixel(pic.window(), 30, 30), 0xFFFFFFu);
  EXPECT_EQ(paints, 0) << "no Paint with AutoRedraw";
  dispatch::let(p, "AutoRedraw", Variant(false));
  repaintWindow(pic.window());
  EXPECT_GT(paints, 0);
  EXPECT_EQ(shownPixel(pic.window(), 40, 30), kOwnerRed) << "the image stays as the background";

  // AutoSize fits the box to its picture plus the edge.
  auto img = draw::Surface::create(20, 10);
  const gdi::HBITMAP b = draw::createBitmapFromSurface(img);
  auto picture = make<draw::StdPicture>(draw::Picture::fromBitmapHandle(b));
  gdi::DeleteObject(b);
  dispatch::set(p, "Picture", picture);
  dispatch::let(p, "AutoSize", Variant(true));
  EXPECT_DOUBLE_EQ(dispatch::get(p, "Width").toDouble(), 24);
  EXPECT_DOUBLE_EQ(dispatch::get(p, "Height").toDouble(), 14);
  dispatch::let(p, "BorderStyle", Variant(int16_t{0}));
  EXPECT_DOUBLE_EQ(dispatch::get(p, "Width").toDouble(), 20);
  EXPECT_EQ(test::errorOf([&] { dispatch::set(p, "Picture", f); }), 13);

  // Align 1 docks it to the top across the form, also after the form grows.
  dispatch::let(p, "AutoSize", Variant(false));
  dispatch::let(p, "Align", Variant(int16_t{vbAlignTop}));
  user::RECT client{};
  user::GetClientRect(f->window(), &client);
  EXPECT_DOUBLE_EQ(dispatch::get(p, "Left").toDouble(), 0);
  EXPECT_DOUBLE_EQ(dispatch::get(p, "Width").toDouble(), client.right);
  f->setWidth(6000);
  pump();
  user::GetClientRect(f->window(), &client);
  EXPECT_DOUBLE_EQ(dispatch::get(p, "Width").toDouble(), client.right);
  EXPECT_EQ(test::errorOf([&] { dispatch::let(p, "Align", Variant(int16_t{5})); }), 380);
}

TEST_F(SurfaceOwners, APictureBoxImageShrinksWithTheBoxAndGrowsBackEmpty) {
  auto f = make<frmCanvas>();
  f->show();
  auto& pic = static_cast<PictureBox&>(f->addControl("VB.PictureBox", "picBox"));
  ObjectRef p = pic.self();
  dispatch::let(p, "BorderStyle", Variant(int16_t{0}));
  dispatch::let(p, "Width", Variant(100.0));
  dispatch::let(p, "Height", Variant(80.0));
  dispatch::let(p, "Visible", Variant(true));
  dispatch::let(p, "ScaleMode", Variant(int16_t{vbPixels}));
  dispatch::let(p, "BackColor", Variant(static_cast<int32_t>(0xFFFFFF)));
  dispatch::let(p, "AutoRedraw", Variant(true));
  dispatch::invoke(p, "Line", 60.0, 50.0, 70.0, 60.0, static_cast<int32_t>(kOwnerBlue), std::string("BF"));
  dispatch::invoke(p, "PSet", 5.0, 5.0, static_cast<int32_t>(kOwnerRed));
  EXPECT_EQ(dispatch::invoke(p, "Point", 65.0, 55.0).toLong(), static_cast<int32_t>(kOwnerBlue));

  // Smaller than the drawing, then as large again: what lay outside is gone, the rest stays.
  dispatch::let(p, "Width", Variant(40.0));
  dispatch::let(p, "Height", Variant(30.0));
  const ObjectRef imageObject = dispatch::get(p, "Image").toObject();
  auto* image = dynamic_cast<draw::StdPicture*>(imageObject.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->picture().pixelWidth(), 40);
  dispatch::let(p, "Width", Variant(100.0));
  dispatch::let(p, "Height", Variant(80.0));
  EXPECT_EQ(dispatch::invoke(p, "Point", 65.0, 55.0).toLong(), 0xFFFFFF) << "the back colour, not the old drawing";
  EXPECT_EQ(dispatch::invoke(p, "Point", 5.0, 5.0).toLong(), static_cast<int32_t>(kOwnerRed));
  pump();
  EXPECT_EQ(shownPixel(pic.window(), 65, 55), 0xFFFFFFu);
  EXPECT_EQ(shownPixel(pic.window(), 5, 5), kOwnerRed);
}

}  // namespace
}  // namespace zrv::forms
