// Picture transfer between images and picture boxes on a form: STORE, READ and IMPORT of files
// the platform's picture loader reads.
#include <gtest/gtest.h>

#include <fstream>

#include "engineclasses/cls_GERes.h"
#include "platform/Declare.h"
#include "platform/Dispatch.h"
#include "platform/HandleTable.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"
#include "tests/engineclasses/EngineTesting.h"

namespace zrv::lomast {

// A picture box whose Picture is a bitmap of the test's choice (a device bitmap without a pixel
// buffer, a monochrome one); everything else is the real box's.
class DeviceBitmapBox : public Object {
  ZRV_OBJECT(DeviceBitmapBox)
 public:
  DeviceBitmapBox() = default;
  DeviceBitmapBox(ObjectRef box, gdi::HBITMAP bitmap) : box_(std::move(box)), bitmap_(bitmap) {}
  ~DeviceBitmapBox() override { gdi::DeleteObject(bitmap_); }
  int32_t Picture() const { return bitmap_; }
  void setPicture(const ObjectRef& pValue) { assigned = pValue; }
  ObjectRef Image() { return dispatch::get(box_, "Image").toObject(); }
  int32_t hDC() { return dispatch::get(box_, "hDC").toLong(); }
  int32_t hWnd() { return dispatch::get(box_, "hWnd").toLong(); }
  int16_t ScaleMode() { return static_cast<int16_t>(dispatch::get(box_, "ScaleMode").toLong()); }
  void setScaleMode(int16_t pValue) { dispatch::let(box_, "ScaleMode", Variant(pValue)); }
  double ScaleWidth() { return dispatch::get(box_, "ScaleWidth").toDouble(); }
  double ScaleHeight() { return dispatch::get(box_, "ScaleHeight").toDouble(); }
  void Refresh() { ++refreshed; }

  ObjectRef assigned;
  int refreshed = 0;

 private:
  ObjectRef box_;
  gdi::HBITMAP bitmap_ = 0;
};

ZRV_CLASS(DeviceBitmapBox, "ZrvEngineTests", ClassKind::NotCreatable, "") {
  c.propSet("Picture", &DeviceBitmapBox::Picture, &DeviceBitmapBox::setPicture);
  c.get("Image", &DeviceBitmapBox::Image);
  c.get("hDC", &DeviceBitmapBox::hDC);
  c.get("hWnd", &DeviceBitmapBox::hWnd);
  c.prop("ScaleMode", &DeviceBitmapBox::ScaleMode, &DeviceBitmapBox::setScaleMode);
  c.get("ScaleWidth", &DeviceBitmapBox::ScaleWidth);
  c.get("ScaleHeight", &DeviceBitmapBox::ScaleHeight);
  c.method("Refresh", &DeviceBitmapBox::Refresh);
}

namespace {

Ref<cls_GERes> filled(int32_t w, int32_t h, int32_t colour) {
  auto r = make<cls_GERes>();
  r->CREATE(ID_ResType_Bitmap, "", w, h);
  r->FILL(colour);
  return r;
}

// Gives a box a picture of its own size (a bitmap picture, whose Handle has a pixel buffer).
void givePicture(forms::PictureBox& box, int32_t w, int32_t h, uint32_t colour) {
  draw::Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), colour);
  dispatch::set(box.self(), "Picture", make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(img))));
}

// The Windows colour at a pixel of a box's picture, read from its bitmap's buffer.
int32_t picturePixel(forms::PictureBox& box, int32_t x, int32_t y) {
  auto picture = std::dynamic_pointer_cast<draw::StdPicture>(box.Picture());
  gdi::BITMAP bm;
  gdi::GetObjectA(picture->Handle(), sizeof bm, &bm);
  uint8_t bgr[4] = {};
  HandleTable::instance().read(bm.bmBits + (bm.bmHeight - 1 - y) * bm.bmWidthBytes + x * 4, bgr, 4);
  return bgr[2] | bgr[1] << 8 | bgr[0] << 16;
}

TEST(Pictures, StoreOfEqualSizeARectangleAndAnotherSize) {
  auto form = etest::pictureForm({{40, 30}, {40, 30}, {50, 20}});
  givePicture(etest::box(*form, 0), 40, 30, 0xFF000000u);
  givePicture(etest::box(*form, 1), 40, 30, 0xFF000000u);
  givePicture(etest::box(*form, 2), 50, 20, 0xFF000000u);
  filled(40, 30, 0x0000FF)->STORE(etest::box(*form, 0).self());
  EXPECT_EQ(picturePixel(etest::box(*form, 0), 0, 0), 0x0000FF);
  EXPECT_EQ(picturePixel(etest::box(*form, 0), 39, 29), 0x0000FF);
  // Only the rectangle changes.
  filled(40, 30, 0x00FF00)->STORE(etest::box(*form, 1).self(), 10, 5, 19, 14);
  EXPECT_EQ(picturePixel(etest::box(*form, 1), 10, 5), 0x00FF00);
  EXPECT_EQ(picturePixel(etest::box(*form, 1), 19, 14), 0x00FF00);
  EXPECT_EQ(picturePixel(etest::box(*form, 1), 9, 5), 0);
  EXPECT_EQ(picturePixel(etest::box(*form, 1), 20, 14), 0);
  // Another size is resampled to fill all of the picture.
  filled(100, 100, 0xFF0000)->STORE(etest::box(*form, 2).self());
  for (auto [x, y] : {std::pair{0, 0}, {49, 19}, {25, 10}}) EXPECT_EQ(picturePixel(etest::box(*form, 2), x, y), 0xFF0000);
  auto snapshot = make<cls_GERes>();
  snapshot->READ(etest::box(*form, 1).self());
  etest::writePicture(*snapshot, "store_rectangle");
}

TEST(Pictures, UnsupportedDepthAndMissingBufferAreReportedByMessage) {
  auto form = etest::pictureForm({{16, 8}});
  auto mono = make<DeviceBitmapBox>(etest::box(*form, 0).self(), gdi::CreateBitmap(16, 8, 1, 1, nullptr));
  auto image = filled(16, 8, 0x0000FF);
  auto boxes = etest::shownBoxes([&] { image->STORE(mono); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "ZURIZOR Failure");
  EXPECT_EQ(boxes[0].prompt, "Only 24 bit or 32 bit bitmaps are supported.");
  EXPECT_EQ(mono->refreshed, 0);
  auto readBoxes = etest::shownBoxes([&] { image->READ(mono); });
  ASSERT_EQ(readBoxes.size(), 1u);
  EXPECT_EQ(image->x(), 16);
  EXPECT_EQ(image->POINT(0, 0), 0x0000FF);

  auto device = make<DeviceBitmapBox>(etest::box(*form, 0).self(), gdi::CreateBitmap(16, 8, 1, 32, nullptr));
  auto noBuffer = etest::shownBoxes([&] { image->STORE(device); });
  ASSERT_EQ(noBuffer.size(), 1u);
  EXPECT_EQ(noBuffer[0].prompt, "Could not get bitmap pointer!");
  EXPECT_EQ(device->refreshed, 0);
}

TEST(Pictures, ReadOfABufferlessPictureGoesThroughTheMirror) {
  auto form = etest::pictureForm({{200, 100}});
  forms::PictureBox& pic = etest::box(*form, 0);
  pic.drawSurface().line(0, 0, 200, 100, 0x00FF00, "BF");
  pic.drawSurface().line(0, 0, 9, 9, 0x0000FF, "BF");
  auto device = make<DeviceBitmapBox>(pic.self(), gdi::CreateBitmap(200, 100, 1, 32, nullptr));
  auto image = make<cls_GERes>();
  image->READ(device);
  EXPECT_EQ(image->x(), 204);
  EXPECT_EQ(image->y(), 101);
  EXPECT_TRUE(device->assigned);  // the box's image became its picture first
  // The box is the mirror's top rows: the extra row is at the bottom, the extra columns at the right.
  EXPECT_EQ(image->POINT(3, 3), 0x0000FF);
  EXPECT_EQ(image->POINT(100, 50), 0x00FF00);
}

TEST(Pictures, ImportOfPictureFiles) {
  etest::Scratch scratch;
  // A JPEG written by the engine, a GIF of one white pixel.
  filled(32, 24, 0x0000FF)->SAVEJPEG(scratch.path("red.jpg"), 90);
  {
    static const unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0,
                                         0,   0,   ',', 0,   0,   0,   0, 1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, ';'};
    std::ofstream(scratch.path("white.gif"), std::ios::binary).write(reinterpret_cast<const char*>(kGif), sizeof kGif);
  }
  auto r = make<cls_GERes>();
  EXPECT_EQ(r->IMPORT(scratch.path("red.jpg")), ID_RetCode_OK);
  EXPECT_EQ(r->x(), 32);
  EXPECT_EQ(r->y(), 24);
  EXPECT_NEAR(r->POINT(5, 5) & 0xFF, 0xFF, 8);
  EXPECT_EQ(r->IMPORT(scratch.path("white.gif")), ID_RetCode_OK);
  EXPECT_EQ(r->x(), 1);
  EXPECT_EQ(r->POINT(0, 0), 0xFFFFFF);
  // Failures of the loader are the code, not an error; the image stays.
  EXPECT_EQ(r->IMPORT(scratch.path("missing.jpg")), ID_RetCode_Fail);
  std::ofstream(scratch.path("noise.png")) << "not a picture";
  EXPECT_EQ(r->IMPORT(scratch.path("noise.png")), ID_RetCode_Fail);
  EXPECT_EQ(r->x(), 1);
  etest::writePicture(*r, "import_gif");
}

}  // namespace
}  // namespace zrv::lomast
