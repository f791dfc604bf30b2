// The off-screen surface: the same size keeps handle and content, an explicit Create may shrink,
// Width and Height only grow, pictures are copied in (bitmaps only), refused sizes leave it empty,
// and nothing of the drawing layer is left behind once the object goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/menus/cls_HiddenDC.h"
#include "platform/Dispatch.h"
#include "platform/draw/DrawObjects.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik {
namespace {

constexpr gdi::COLORREF kMark = 0x00336699;

// A picture holding a bitmap of w x h pixels, all of one colour (0xRRGGBB).
Ref<draw::StdPicture> bitmapPicture(int w, int h, uint32_t rgb) {
  draw::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u | rgb);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(image));
}

Ref<draw::StdPicture> iconPicture() {
  draw::Image image;
  image.width = 16;
  image.height = 16;
  image.pixels.assign(256, 0xFF00FF00u);
  image.mask.assign(256, 0);
  return make<draw::StdPicture>(draw::Picture::fromIcon({image}));
}

void mark(const cls_HiddenDC& s, int x, int y) { gdi::SetPixel(s.hdc(), x, y, kMark); }
bool marked(const cls_HiddenDC& s, int x, int y) { return gdi::GetPixel(s.hdc(), x, y) == kMark; }

// The drawing layer makes its stock objects on first use; they stay for the process.
size_t liveAfterWarmUp() {
  make<cls_HiddenDC>()->CREATE(1, 1);
  return draw::table().liveCount();
}

TEST(HiddenDC, SizesAndContent) {
  const size_t before = liveAfterWarmUp();
  {
    const Ref<cls_HiddenDC> s = make<cls_HiddenDC>();
    EXPECT_EQ(s->hdc(), 0);
    EXPECT_EQ(s->Width(), 0);
    EXPECT_EQ(s->Height(), 0);
    s->CREATE(0, 0);  // the size it has: nothing happens
    EXPECT_EQ(s->hdc(), 0);

    s->CREATE(100, 50);
    ASSERT_NE(s->hdc(), 0);
    const int32_t dc = s->hdc();
    mark(*s, 99, 49);
    // Late bound, in any case, the same size: handle and content stay.
    dispatch::invoke(s->self(), "CREATE", int32_t{100}, int32_t{50});
    EXPECT_EQ(s->hdc(), dc);
    EXPECT_TRUE(marked(*s, 99, 49));

    const struct {
      const char* what;
      int32_t width, height;  // written in this order, -1 for no write
      int32_t wantW, wantH;
      bool keepsContent;
    } grows[] = {
        {"Width 40 is smaller", 40, -1, 100, 50, true},
        {"Height 10 is smaller", -1, 10, 100, 50, true},
        {"Width 100 is the same", 100, -1, 100, 50, true},
        {"Width 120 grows", 120, -1, 120, 50, false},
        {"Height 60 grows", -1, 60, 120, 60, false},
    };
    for (const auto& g : grows) {
      SCOPED_TRACE(g.what);
      mark(*s, 0, 0);
      if (g.width >= 0) dispatch::let(s->self(), "Width", Variant(g.width));
      if (g.height >= 0) dispatch::let(s->self(), "Height", Variant(g.height));
      EXPECT_EQ(s->Width(), g.wantW);
      EXPECT_EQ(s->Height(), g.wantH);
      EXPECT_NE(s->hdc(), 0);
      gdi::BITMAP bm;
      gdi::GetObjectA(gdi::GetCurrentObject(s->hdc(), gdi::OBJ_BITMAP), sizeof(bm), &bm);
      EXPECT_EQ(bm.bmWidth, g.wantW);
      EXPECT_EQ(bm.bmHeight, g.wantH);
      if (g.keepsContent) EXPECT_TRUE(marked(*s, 0, 0));
    }

    s->CREATE(80, 50);  // an explicit Create may shrink
    EXPECT_EQ(s->Width(), 80);
    EXPECT_EQ(s->Height(), 50);

    s->CREATE(-5, 10);  // refused by the drawing layer: empty
    EXPECT_EQ(s->hdc(), 0);
    EXPECT_EQ(s->Width(), 0);
    EXPECT_EQ(s->Height(), 0);
  }
  EXPECT_EQ(draw::table().liveCount(), before) << "the surface and its context are freed";
}

TEST(HiddenDC, CreateFromPicture) {
  const size_t before = liveAfterWarmUp();
  {
    const Ref<draw::StdPicture> small = bitmapPicture(32, 32, 0x00FF00);
    const Ref<draw::StdPicture> wide = bitmapPicture(200, 10, 0x0000FF);
    const gdi::COLORREF green = gdi::RGB(0, 255, 0), blue = gdi::RGB(0, 0, 255);
    const struct {
      const char* what;
      int32_t startW, startH;  // 0, 0: a new object
      Ref<draw::StdPicture> picture;
      int32_t wantW, wantH;
      int copiedW, copiedH;
      gdi::COLORREF colour;
    } cases[] = {
        {"32x32 on a new object", 0, 0, small, 32, 32, 32, 32, green},
        {"32x32 on 100x50", 100, 50, small, 100, 50, 32, 32, green},
        {"200x10 on 100x50", 100, 50, wide, 200, 50, 200, 10, blue},
        {"an icon on a new object", 0, 0, iconPicture(), 0, 0, 0, 0, 0},
        {"an icon on 100x50", 100, 50, iconPicture(), 100, 50, 0, 0, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const Ref<cls_HiddenDC> s = make<cls_HiddenDC>();
      if (c.startW > 0) {
        s->CREATE(c.startW, c.startH);
        mark(*s, c.startW - 1, c.startH - 1);
      }
      dispatch::invoke(s->self(), "CreateFromPicture", ObjectRef(c.picture));
      EXPECT_EQ(s->Width(), c.wantW);
      EXPECT_EQ(s->Height(), c.wantH);
      EXPECT_EQ(s->hdc() == 0, c.wantW == 0);
      if (c.copiedW > 0) {
        EXPECT_EQ(gdi::GetPixel(s->hdc(), 0, 0), c.colour);
        EXPECT_EQ(gdi::GetPixel(s->hdc(), c.copiedW - 1, c.copiedH - 1), c.colour);
      }
      // What the picture does not cover keeps its content unless the surface had to grow.
      if (c.startW > 0 && c.wantW == c.startW && c.wantH == c.startH)
        EXPECT_TRUE(marked(*s, c.startW - 1, c.startH - 1));
    }
    EXPECT_EQ(small->Handle() != 0, true) << "the picture keeps its bitmap";
  }
  EXPECT_EQ(draw::table().liveCount(), before);
}

}  // namespace
}  // namespace zrv::stavik
