/*
 * Tests a list of equally sized pictures: its keyed collection, the fitting of pictures to the
 * list's size, the mask colour, the draw styles, loading from a form's description, and use as a
 * window icon. Small pictures are painted in memory in colours that survive scaling, then added,
 * drawn on a canvas or read back pixel by pixel. The first picture fixes the size unless it was
 * set before, and the mask colour is set before pictures are added, so the order of setup matters.
 * Two tests also write PNG files and print their paths for a person to look at.
 */
#include "platform/forms/ImageList.h"

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/TempFile.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/PngWriter.h"
#include "tests/draw/DrawFixture.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

using gdi::RGB;
using gdi::testing::Canvas;
using testing::FormTest;

// The same magenta in two forms: with an opaque alpha byte for image pixels, and without one for
// the MaskColor property. An OLE colour keeps red in its low byte, the reverse of ARGB, but
// magenta has equal red and blue and reads alike in both.
constexpr uint32_t kMagentaArgb = 0xFFFF00FFu;
constexpr int32_t kMagentaOle = 0x00FF00FF;

// Gives the number of the Error that f throws, or 0 for a normal return, so that success can be
// compared in the same way as failure.
int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

draw::Image filledImage(int w, int h, uint32_t argb) {
  draw::Image img;
  img.width = w;
  img.height = h;
  // Both sides are widened before the multiplication, so the product is not computed in int.
  img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), argb);
  return img;
}

Ref<draw::StdPicture> bitmapPicture(int w, int h, uint32_t argb) {
  return make<draw::StdPicture>(draw::Picture::fromBitmap(filledImage(w, h, argb)));
}

// A red square of side - 4 pixels in the middle of a magenta bitmap.
draw::Image squareOnMagenta(int side) {
  // The margin is 2 pixels on each side: side 6 leaves a 2 x 2 square at pixels 2 and 3, side 16
  // one of 12 x 12.
  draw::Image img = filledImage(side, side, kMagentaArgb);
  for (int y = 2; y < side - 2; ++y)
    for (int x = 2; x < side - 2; ++x) img.pixel(x, y) = 0xFFFF0000u;
  return img;
}

// The cast gives null if the object is no ListImages; callers use the result without a check.
Ref<ListImages> imagesOf(ImageList& list) { return std::dynamic_pointer_cast<ListImages>(list.ListImagesObject()); }

class ImageListTest : public FormTest {};

TEST_F(ImageListTest, KeysArePreciseAndTheFirstPictureOfAKeyStays) {
  auto f = make<Form>();
  auto& list = dynamic_cast<ImageList&>(f->addControl("MSComctlLib.ImageList", "imgIcons"));
  EXPECT_EQ(list.typeName(), "ImageList");
  ObjectRef images = dispatch::get(list.self(), "ListImages").toObject();
  EXPECT_EQ(images->typeName(), "ListImages");
  const Variant none = Variant::missing();
  // Kept in a variable so that the test can later show that the picture under this key is still
  // the same object.
  auto first = bitmapPicture(16, 16, 0xFF0000FFu);
  dispatch::invoke(images, "Add", none, "Open", first);
  dispatch::invoke(images, "Add", none, "open", bitmapPicture(16, 16, 0xFF00FF00u));  // case makes another key
  dispatch::invoke(images, "Add", none, none, bitmapPicture(16, 16, 0xFFFFFF00u));     // no key at all
  EXPECT_EQ(dispatch::get(images, "Count").toLong(), 3);

  // Three images exist, so 0 and 4 lie just outside the positions and 5 is too far for an
  // insertion. The Add cases tell a left-out picture, a null reference and an empty picture object
  // apart by their error numbers.
  const std::vector<std::pair<std::function<void()>, int32_t>> failures = {
      {[&] { dispatch::invoke(images, "Add", none, "Open", bitmapPicture(16, 16, 0xFF000000u)); }, err::KeyNotUnique},
      {[&] { dispatch::invoke(images, "Item", "OPEN"); }, err::ElementNotFound},
      {[&] { dispatch::invoke(images, "Item", " Open"); }, err::ElementNotFound},
      {[&] { dispatch::invoke(images, "Item", ""); }, err::ElementNotFound},
      {[&] { dispatch::invoke(images, "Item", 0); }, err::ElementNotFound},
      {[&] { dispatch::invoke(images, "Item", 4); }, err::ElementNotFound},
      {[&] { dispatch::invoke(images, "Add", 5, "x", first); }, err::ElementNotFound},
      {[&] { dispatch::invoke(images, "Add", none, "x"); }, err::ArgumentNotOptional},
      {[&] { dispatch::invoke(images, "Add", none, "x", ObjectRef()); }, err::ObjectNotSet},
      {[&] { dispatch::invoke(images, "Add", none, "x", make<draw::StdPicture>()); }, err::InvalidPicture},
      {[&] { dispatch::invoke(images, "Remove", "nothing"); }, err::ElementNotFound},
  };
  for (size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(errorOf(failures[i].first), failures[i].second) << i;
  // None of the refused calls may have added or removed an image.
  EXPECT_EQ(dispatch::get(images, "Count").toLong(), 3);
  EXPECT_TRUE(same(dispatch::get(dispatch::invoke(images, "Item", "Open").toObject(), "Picture").toObject(), first));

  // Insertion by position moves the others up; the default member reaches an image.
  dispatch::invoke(images, "Add", 1, "first", bitmapPicture(16, 16, 0xFF808080u));
  std::vector<Variant> byKey{Variant("Open")};
  ObjectRef open = dispatch::call(images, "", CallKind::Get, byKey).toObject();
  // The image inserted at 1 pushed Open from the first place to the second.
  EXPECT_EQ(dispatch::get(open, "Index").toLong(), 2);
  EXPECT_EQ(dispatch::get(dispatch::invoke(images, "Item", 1).toObject(), "Key").toString(), "first");

  // Tags keep their type; keys are set under the same rule as they are added.
  ObjectRef lower = dispatch::invoke(images, "Item", "open").toObject();
  dispatch::let(lower, "Tag", Variant(int32_t{42}));
  // The tag must come back as a Long and not as text.
  EXPECT_EQ(dispatch::get(lower, "Tag").type(), VarType::Long);
  EXPECT_EQ(errorOf([&] { dispatch::let(lower, "Key", Variant("Open")); }), err::KeyNotUnique);
  dispatch::let(lower, "Key", Variant("Open2"));
  EXPECT_TRUE(same(dispatch::invoke(images, "Item", "Open2").toObject(), lower));
  // The rename also has to drop the old key, or the image would still be found under it.
  EXPECT_EQ(errorOf([&] { dispatch::invoke(images, "Item", "open"); }), err::ElementNotFound);

  // Removed images keep their values and leave their places.
  dispatch::invoke(images, "Remove", "Open");
  // Before the removal the order was first, Open, the renamed image, and the one without a key.
  // Taking out Open leaves three, moves the renamed image from 3 to 2, and gives the removed one
  // index 0.
  EXPECT_EQ(dispatch::get(images, "Count").toLong(), 3);
  EXPECT_EQ(dispatch::get(open, "Index").toLong(), 0);
  EXPECT_EQ(dispatch::get(lower, "Index").toLong(), 2);
  dispatch::invoke(images, "Clear");
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(dispatch::get(lower, "Tag").toLong(), 42);
  // A removed image keeps its own values such as the tag, but its pixels belong to the list, so
  // Draw has nothing left to draw from.
  EXPECT_EQ(errorOf([&] { dispatch::invoke(lower, "Draw", 0); }), err::ElementNotFound);
  dispatch::invoke(images, "Add", none, "Open", first);  // the keys of cleared images are free again
  EXPECT_EQ(list.count(), 1);
}

TEST_F(ImageListTest, TheFirstPictureSettlesTheSizeAndOthersAreFittedToIt) {
  auto list = make<ImageList>();
  auto images = imagesOf(*list);
  // 0 means that the size is not settled yet.
  EXPECT_EQ(list->ImageWidth(), 0);
  images->Add(Variant::missing(), Variant("a"), Variant(ObjectRef(bitmapPicture(16, 12, 0xFF0000FFu))));
  EXPECT_EQ(list->ImageWidth(), 16);
  EXPECT_EQ(list->ImageHeight(), 12);
  // A list with images refuses another size; setting the value it already has is no change and
  // passes. A negative size is an invalid value.
  EXPECT_EQ(errorOf([&] { list->setImageWidth(32); }), kImageListNotEmpty);
  EXPECT_EQ(errorOf([&] { list->setImageHeight(12); }), 0);  // the size it has
  EXPECT_EQ(errorOf([&] { list->setImageHeight(-1); }), err::InvalidPropertyValue);

  // A bitmap of another size is scaled; an icon gives the size nearest the list's.
  images->Add(Variant::missing(), Variant("big"), Variant(ObjectRef(bitmapPicture(32, 24, 0xFF00FF00u))));
  // The two sizes of the icon have different colours, so a single pixel shows which one was taken:
  // for a list of 16 x 12 it must be the red one of 16, though the blue one comes first.
  draw::Image red16 = filledImage(16, 16, 0xFFFF0000u), blue32 = filledImage(32, 32, 0xFF0000FFu);
  // Both images are marked as masked, the form in which an icon carries its transparency.
  red16.transparency = blue32.transparency = draw::Transparency::Mask;
  images->Add(Variant::missing(), Variant("icon"),
              Variant(ObjectRef(make<draw::StdPicture>(draw::Picture::fromIcon({blue32, red16})))));
  for (int32_t p : {2, 3}) {
    const draw::Image img = list->pixels(p);
    // Width and height packed into one number: 16 x 100 + 12 = 1612.
    EXPECT_EQ(img.width * 100 + img.height, 1612) << p;
  }
  // A pixel near the middle, away from edges that scaling could blend.
  EXPECT_EQ(list->pixels(2).pixel(7, 5), 0xFF00FF00u);
  EXPECT_EQ(list->pixels(3).pixel(7, 5), 0xFFFF0000u);

  // The menus' way: the size set before the first picture; a cleared list takes a new size.
  images->Clear();
  // Possible again because the list was just cleared. With the size set beforehand, the 32-pixel
  // picture is scaled down to 20 and does not settle the size itself.
  list->setImageWidth(20);
  list->setImageHeight(20);
  images->Add(Variant::missing(), Variant("x"), Variant(ObjectRef(bitmapPicture(32, 32, 0xFF00FF00u))));
  EXPECT_EQ(list->pixels(1).width, 20);
  int cx = 0, cy = 0;
  // The native image list behind the handle must have the same size as the properties report.
  EXPECT_TRUE(gdi::ImageList_GetIconSize(list->hImageList(), &cx, &cy));
  EXPECT_EQ(cx * 100 + cy, 2020);
}

// The same square is drawn three times: transparent, normal on the list's BackColor, and from a
// second list that does not use its mask colour.
TEST_F(ImageListTest, MaskColourMakesPixelsTransparentForTheDrawStyles) {
  auto list = make<ImageList>();
  list->setMaskColor(kMagentaOle);
  list->setBackColor(0x0000FF00);  // green
  auto images = imagesOf(*list);
  auto square = make<draw::StdPicture>(draw::Picture::fromBitmap(squareOnMagenta(6)));
  ObjectRef img = images->Add(Variant::missing(), Variant("sq"), Variant(ObjectRef(square)));

  // Room for three pictures 6 pixels wide at x = 0, 7 and 14, with an empty column between them.
  // The names turn colours into letters, and untouched pixels read as dots.
  Canvas out(20, 6);
  out.name(RGB(255, 0, 0), 'r');
  out.name(RGB(0, 255, 0), 'g');
  out.name(RGB(255, 0, 255), 'm');
  dispatch::invoke(img, "Draw", out.dc(), 0, 0, int16_t{imlTransparent});
  dispatch::invoke(img, "Draw", out.dc(), 7, 0);  // normal: on the list's BackColor
  auto plain = make<ImageList>();
  plain->setUseMaskColor(false);
  plain->setMaskColor(kMagentaOle);
  imagesOf(*plain)->Add(Variant::missing(), Variant(), Variant(ObjectRef(square)));
  // Even the transparent style shows the magenta here, because without the mask no pixel of this
  // list was made transparent.
  plain->drawImage(1, out.dc(), 14, 0, imlTransparent);
  // From left to right: just the square, the square on green, the square on magenta.
  const std::vector<std::string> want = {
      ".......gggggg.mmmmmm",
      ".......gggggg.mmmmmm",
      "..rr...ggrrgg.mmrrmm",
      "..rr...ggrrgg.mmrrmm",
      ".......gggggg.mmmmmm",
      ".......gggggg.mmmmmm",
  };
  EXPECT_EQ(out.picture(), want);
  // The styles end with imlShadow, and 6 is the first number past it. The call after this one
  // passes 0 as device context, which is refused with an error of its own.
  EXPECT_EQ(errorOf([&] { dispatch::invoke(img, "Draw", out.dc(), 0, 0, 6); }), err::InvalidPropertyValue);
  EXPECT_EQ(errorOf([&] { dispatch::invoke(img, "Draw", 0, 0, 0); }), err::InvalidCall);

  // ExtractIcon: an icon picture of the list's size, transparent where the mask colour was.
  auto icon = std::dynamic_pointer_cast<draw::StdPicture>(dispatch::invoke(img, "ExtractIcon").toObject());
  ASSERT_TRUE(icon);
  // 3 is the picture type for icons.
  EXPECT_EQ(icon->Type(), 3);
  EXPECT_EQ(icon->picture().pixelWidth(), 6);
  Canvas onIcon(6, 6);
  onIcon.name(RGB(255, 0, 0), 'r');
  icon->picture().render(onIcon.dc(), 0, 0);
  // The dots show that the former magenta pixels are left unpainted when the icon is drawn.
  EXPECT_EQ(onIcon.picture(), (std::vector<std::string>{"......", "......", "..rr..", "..rr..", "......", "......"}));
}

// Every draw style of one picture side by side, written to a PNG to be looked at.
TEST_F(ImageListTest, DrawStylesGallery) {
  constexpr int kSide = 32;
  draw::Image disc = filledImage(kSide, kSide, kMagentaArgb);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Distances are taken in half pixels so that the centre falls between pixels 15 and 16: x =
      // 15 gives -1 and x = 16 gives 1. The limits 30 and 14 are thus radii of 15 and 7 pixels.
      const int dx = 2 * x - kSide + 1, dy = 2 * y - kSide + 1, r2 = dx * dx + dy * dy;
      if (r2 < 30 * 30) disc.pixel(x, y) = r2 < 14 * 14 ? 0xFFFFD700u : 0xFF1E50C8u;
      // A dark bar in columns 9 to 22 and rows 15 to 17; the samples below are taken clear of it.
      if (x > 8 && x < 23 && y > 14 && y < 18) disc.pixel(x, y) = 0xFF101010u;
    }
  auto list = make<ImageList>();
  list->setMaskColor(kMagentaOle);
  auto images = imagesOf(*list);
  images->Add(Variant::missing(), Variant("disc"),
              Variant(ObjectRef(make<draw::StdPicture>(draw::Picture::fromBitmap(disc)))));
  // Six cells of 32 pixels, each followed by a gap of 8, after a margin of 8: 6 x 40 + 8 = 248
  // wide and 48 high.
  constexpr int kWidth = 6 * (kSide + 8) + 8, kHeight = kSide + 16;
  Canvas gallery(kWidth, kHeight, RGB(212, 208, 200));
  // The style number also picks the cell, so style 2 starts at 8 + 2 x 40 = 88.
  for (int16_t style = imlNormal; style <= imlShadow; ++style)
    EXPECT_TRUE(list->drawImage(1, gallery.dc(), 8 + style * (kSide + 8), 8, style)) << style;
  // The yellow inside of the disc as each style shows it, and the corner outside the disc.
  auto inside = [&](int style) { return gallery.at(8 + style * (kSide + 8) + kSide / 2, 8 + 12); };
  // The first pixel of a cell lies outside the disc, so it shows what a style does with masked
  // pixels. The inside sample, at column 16 and row 12, lies in the yellow core above the bar.
  auto corner = [&](int style) { return gallery.at(8 + style * (kSide + 8), 8); };
  const gdi::COLORREF face = RGB(212, 208, 200), shadow = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
  EXPECT_EQ(inside(imlNormal), RGB(255, 215, 0));
  EXPECT_EQ(corner(imlNormal), gdi::GetSysColor(gdi::COLOR_WINDOW));  // the list's BackColor
  EXPECT_EQ(inside(imlTransparent), RGB(255, 215, 0));
  EXPECT_EQ(corner(imlTransparent), face);
  // Halfway between (255, 215, 0) and (0, 0, 128), rounded up. The focus style below mixes in a
  // quarter: 255 x 3/4 is 191, 215 x 3/4 is 161 and 128 / 4 is 32.
  EXPECT_EQ(inside(imlSelected), RGB(128, 108, 64));  // half the highlight colour (0, 0, 128)
  EXPECT_EQ(inside(imlFocus), RGB(191, 161, 32));
  EXPECT_EQ(inside(imlDisabled), shadow);
  // Column 31, row 16 is just outside the disc, but one pixel right of and below its edge. The
  // disabled style paints a highlight copy shifted by that pixel, which shows here.
  EXPECT_EQ(gallery.at(8 + imlDisabled * (kSide + 8) + kSide - 1, 8 + kSide / 2), gdi::GetSysColor(gdi::COLOR_3DHILIGHT));
  EXPECT_EQ(inside(imlShadow), shadow);
  // Starts after imlNormal, the one style that fills masked pixels with the list's BackColor.
  for (int style = imlTransparent; style <= imlShadow; ++style) EXPECT_EQ(corner(style), face) << style;

  // Four times as large, to be looked at.
  Canvas zoom(kWidth * 4, kHeight * 4);
  gdi::StretchBlt(zoom.dc(), 0, 0, kWidth * 4, kHeight * 4, gallery.dc(), 0, 0, kWidth, kHeight, gdi::SRCCOPY);
  const std::string path = temp::folder().host + "zrv-imagelist-styles.png";
  ASSERT_TRUE(draw::writePng(zoom.surface(), path));
  std::cout << "image list draw styles: " << path << "\n";
}

TEST_F(ImageListTest, DescribedImagesLoadWithTheForm) {
  // The Windows form of the temporary folder's path, because the path goes into the description,
  // where the form's own loader reads it.
  const std::string file = temp::folder().windows + "zrv-imagelist-square.bmp";
  const std::vector<uint8_t> bmp = draw::encodeBmp(squareOnMagenta(16));
  // The file must exist before loadForm, which is when the described pictures are read.
  draw::writeFileBytes(file, bmp);
  const std::string design = "ZRVFORM 1\n"
                             "Begin Form frmIcons\n"
                             "  Begin MSComctlLib.ImageList imgMenu16\n"
                             "    ImageWidth = 16\n"
                             "    ImageHeight = 16\n"
                             "    MaskColor = &H00FF00FF&\n"
                             "    Begin ListImage imgOpen\n"
                             "      Key = \"open\"\n"
                             "      Tag = \"File\"\n"
                             "      Picture = picture(\"" + file + "\")\n"
                             "    End\n"
                             "    Begin ListImage imgMissing\n"
                             "      Key = \"gone\"\n"
                             "      Picture = picture(\"C:\\zrv-no-such-folder\\none.bmp\")\n"
                             "    End\n"
                             "  End\n"
                             "End\n";
  auto f = make<Form>(design);
  // Loads the form without showing it; that is enough to create the controls and their images.
  f->loadForm();
  ObjectRef list = f->Controls()->Item(Variant("imgMenu16"));
  ObjectRef images = dispatch::get(list, "ListImages").toObject();
  EXPECT_EQ(dispatch::get(images, "Count").toLong(), 1);  // the missing file is left out
  ObjectRef open = dispatch::invoke(images, "Item", "open").toObject();
  EXPECT_EQ(dispatch::get(open, "Tag").toString(), "File");
  EXPECT_EQ(dispatch::get(list, "MaskColor").toLong(), kMagentaOle);
  // The shift leaves the alpha byte. Pixel 0, 0 is in the magenta margin, and since the bitmap has
  // the list's 16 x 16 size, no scaling has touched it.
  EXPECT_EQ(f->control<ImageList>("imgMenu16").pixels(1).pixel(0, 0) >> 24, 0u);  // magenta made transparent
  EXPECT_THROW(dispatch::get(list, "hWnd"), Error);  // no window at run time
}

// A picture of the list as a window's icon: the caption shows it at 16 pixels, scaled from 32.
TEST_F(ImageListTest, APictureOfTheListBecomesTheWindowIcon) {
  auto list = make<ImageList>();
  list->setMaskColor(kMagentaOle);
  auto images = imagesOf(*list);
  ObjectRef img = images->Add(Variant::missing(), Variant("app"),
                              Variant(ObjectRef(make<draw::StdPicture>(draw::Picture::fromBitmap(squareOnMagenta(32))))));
  auto f = make<Form>();
  f->setCaption("Icon");
  f->show();
  // Without an icon of its own the form answers 0, the state that the last check of this test
  // expects again.
  EXPECT_EQ(user::SendMessageA(f->window(), user::WM_GETICON, user::ICON_SMALL, 0), 0);
  dispatch::set(f, "Icon", dispatch::invoke(img, "ExtractIcon").toObject());
  // The caption must be repainted with the new icon before its pixels are read.
  pump();
  const auto small = static_cast<gdi::HICON>(user::SendMessageA(f->window(), user::WM_GETICON, user::ICON_SMALL, 0));
  const auto big = static_cast<gdi::HICON>(user::SendMessageA(f->window(), user::WM_GETICON, user::ICON_BIG, 0));
  gdi::ICONINFO info;
  // GetIconInfo hands over copies of both bitmaps, and the caller has to delete them, as is done
  // below. ASSERT stops here because info would be unset after a failure.
  ASSERT_TRUE(gdi::GetIconInfo(small, &info));
  gdi::BITMAP bm;
  gdi::GetObjectA(info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  gdi::DeleteObject(info.hbmMask);
  gdi::DeleteObject(info.hbmColor);
  EXPECT_NE(big, 0);
  // The caption's icon place: red in the middle, the caption colour at the corner (magenta was masked).
  const gdi::HDC dc = user::GetWindowDC(f->window());
  // The icon starts at 6, 5 in the window and is 16 pixels wide, so adding 8 reaches its middle.
  // At its corner lies the masked margin, where magenta would show if the mask had been lost.
  EXPECT_EQ(gdi::GetPixel(dc, 6 + 8, 5 + 8), RGB(255, 0, 0));
  EXPECT_NE(gdi::GetPixel(dc, 6, 5), RGB(255, 0, 255));
  user::ReleaseDC(f->window(), dc);
  const std::string path = temp::folder().host + "zrv-imagelist-window-icon.png";
  ASSERT_TRUE(user::saveWindowPng(f->window(), path));
  std::cout << "window icon: " << path << "\n";
  // Setting Icon to nothing must take the icon off the window again.
  dispatch::set(f, "Icon", ObjectRef());
  EXPECT_EQ(user::SendMessageA(f->window(), user::WM_GETICON, user::ICON_SMALL, 0), 0);
}

}  // namespace
}  // namespace zrv::forms
