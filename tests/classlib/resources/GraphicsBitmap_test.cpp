// The picture service: packing, fitted sizes, the rescalers on the shared surface, ASSIGN and
// CONVERTRGB on a caller's picture box, and RETRIEVE over icon paths, files, hexadecimal data and
// a local HTTP server (python3's http.server, with a route that stalls).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "classlib/resources/cls_GraphicsBitmap.h"
#include "classlib/resources/frm_ResourceGraphics.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace zrv::stavik {

// A form with one picture box for the members that draw on a caller's box.
class frmBitmapHost : public forms::Form {
  ZRV_OBJECT(frmBitmapHost)
 public:
  // The form's scale mode 3 makes the box's width and height count in pixels. Without a border,
  // the whole size of the box is drawing area. The white background is the colour the tests expect
  // wherever nothing was drawn.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmBitmapHost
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
  frmBitmapHost() : Form(kDesign) {}
  // The name has to match the PictureBox entry in the design text. The form owns the box, so keep
  // the form alive while using the reference.
  forms::PictureBox& picHost() { return control<forms::PictureBox>("picHost"); }
};
ZRV_CLASS(frmBitmapHost, "classlib_resources_tests", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

constexpr uint32_t kMagentaPixel = 0xFF00FF;  // 0xRRGGBB as pictures hold it
constexpr uint32_t kBlackPixel = 0x000000;

// Pictures a person looks at land beside the test programs, in the build tree.
std::string bitmapPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  // Callers append the bare file name, so the slash belongs to the result.
  return dir.string() + "/";
}

// The function returns void because ASSERT_TRUE leaves by a plain return. A failed assertion ends
// this helper, not the test that called it.
void writeScaledPng(const ObjectRef& picture, const std::string& name) {
  auto p = std::dynamic_pointer_cast<draw::StdPicture>(picture);
  ASSERT_TRUE(p);
  const draw::Image& img = p->picture().image();
  auto s = draw::Surface::create(img.width, img.height);
  // The picture's pixels carry a high byte above the colour; it is masked off so that the surface
  // gets plain 0xRRGGBB.
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) s->row(y)[x] = img.pixel(x, y) & 0xFFFFFFu;
  EXPECT_TRUE(draw::writePng(*s, bitmapPictureFolder() + name));
}

// A bitmap whose left half is red and right half blue, so a mirrored or shifted copy shows.
Ref<draw::StdPicture> scaleTestBitmap(int w, int h) {
  draw::Image img;
  img.width = w;
  img.height = h;
  img.bitsPerPixel = 24;
  // Sized before the loop, because pixel(x, y) writes into this storage.
  img.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  // For an odd width the middle column is blue: at width 5, columns 0 and 1 are red and 2 to 4
  // blue.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixel(x, y) = 0xFF000000u | (x < w / 2 ? 0xFF0000u : 0x0000FFu);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(img)));
}

// A 32 x 32 icon: a green square of 16 in the middle, the rest transparent.
Ref<draw::StdPicture> scaleTestIcon() {
  draw::Image img;
  img.width = img.height = 32;
  img.pixels.assign(32 * 32, 0);
  // In the mask 1 means transparent and 0 opaque. Everything starts transparent, and the loop
  // below opens up rows and columns 8 to 23.
  img.mask.assign(32 * 32, 1);
  img.transparency = draw::Transparency::Mask;
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) {
      img.pixel(x, y) = 0xFF00FF00u;
      img.mask[static_cast<size_t>(y * 32 + x)] = 0;
    }
  std::vector<draw::Image> sizes;
  // Pushed in by move, as an initializer list would copy the pixels.
  sizes.push_back(std::move(img));
  return make<draw::StdPicture>(draw::Picture::fromIcon(std::move(sizes)));
}

// Throws instead of asserting, because a function that returns a reference cannot use ASSERT_TRUE.
// The reference stays good as long as something still holds the picture.
const draw::Picture& scaledPicture(const ObjectRef& o) {
  auto p = std::dynamic_pointer_cast<draw::StdPicture>(o);
  if (!p) throw std::runtime_error("no picture");
  return p->picture();
}

// The high byte is dropped, so results compare directly with 0xRRGGBB values.
uint32_t scaledRgbAt(const ObjectRef& o, int x, int y) { return scaledPicture(o).image().pixel(x, y) & 0xFFFFFFu; }

// The bounding box of the pixels that are not the background, as x, y, w, h.
std::array<int, 4> scaledContentBox(const ObjectRef& o, uint32_t background) {
  const draw::Image& img = scaledPicture(o).image();
  // The box starts inverted, so x1 is still -1 at the end if no pixel differed from the
  // background. That case is reported as four zeros.
  int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if ((img.pixel(x, y) & 0xFFFFFFu) != background) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {0, 0, 0, 0};
  // The corners are inclusive, hence the + 1: columns 25 to 74 are 50 wide.
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The library's temporary files ("zrv-temp...") in the temporary folder.
size_t bitmapTempFileCount() {
  size_t n = 0;
  // Callers compare a count from before with one from after, so files left by something else do
  // not disturb the result.
  for (const auto& e : std::filesystem::directory_iterator(temp::folder().host))
    n += e.path().filename().string().find("zrv-temp") != std::string::npos;
  return n;
}

class GraphicsBitmap : public ::testing::Test {
 protected:
  // The lookup is static and outlives the fixture, so it is cleared here to keep one test's lookup
  // from reaching the next.
  void TearDown() override { cls_GraphicsBitmap::setResourceLookup(nullptr); }
  Ref<cls_GraphicsBitmap> bitmap_ = make<cls_GraphicsBitmap>();
};

// ---- packing ---------------------------------------------------------------------------------

TEST_F(GraphicsBitmap, PackAndUnpackKeepTypeSizeAndPixels) {
  struct Case {
    const char* what;
    Ref<draw::StdPicture> picture;
  };
  // One picture of each kind, as the type has to survive the round trip too.
  const Case cases[] = {{"bitmap", scaleTestBitmap(50, 20)}, {"icon", scaleTestIcon()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Variant packed = bitmap_->PACK(c.picture);
    ASSERT_TRUE(packed.isString());
    const ObjectRef back = bitmap_->UNPACK(packed.toString());
    auto p = std::dynamic_pointer_cast<draw::StdPicture>(back);
    ASSERT_TRUE(p);
    // The pointers are compared, not the contents: unpacking must build its own object.
    EXPECT_NE(p.get(), c.picture.get()) << "a new picture";
    EXPECT_EQ(p->Type(), c.picture->Type());
    EXPECT_EQ(p->Width(), c.picture->Width());
    EXPECT_EQ(p->Height(), c.picture->Height());
    // Whole pixel values are compared, high byte included.
    EXPECT_EQ(p->picture().image().pixels, c.picture->picture().image().pixels);
    // The late-bound form hands the same text through.
    EXPECT_EQ(dispatch::invoke(bitmap_, "PACK", ObjectRef(c.picture)).toString(), packed.toString());
  }
  // Nothing packs, and unpacks to Nothing.
  EXPECT_FALSE(bitmap_->UNPACK(bitmap_->PACK(nullptr).toString()));
}

TEST_F(GraphicsBitmap, UnpackGivesNothingForForeignTextsAndRaisesForAnEmptyOne) {
  // The halved and the extended text both come from a valid package, so the damage alone is what
  // makes them fail.
  const std::string packed = bitmap_->PACK(scaleTestBitmap(4, 4)).toString();
  const std::string notPictures[] = {
      "x", "no picture at all", packed.substr(0, packed.size() / 2), packed + "trailing", std::string(1, '\0'),
      // A bag with another property.
      [] {
        // A well-formed bag that merely lacks the picture: being readable as a bag is not enough.
        auto bag = make<PropertyBag>();
        bag->WriteProperty("Other", Variant(int32_t{5}));
        return bag->contents();
      }(),
  };
  // A bad text gives Nothing without raising. Its size is printed on failure, since the texts may
  // hold unprintable bytes.
  for (const std::string& text : notPictures) EXPECT_FALSE(bitmap_->UNPACK(text)) << text.size();
  // 9 is the subscript error. Callers have to expect it for an empty text, unlike the foreign
  // texts above.
  EXPECT_EQ(test::errorOf([&] { bitmap_->UNPACK(""); }), 9);
}

// ---- fitted sizes ----------------------------------------------------------------------------

TEST_F(GraphicsBitmap, FittedSizesEnlargeReduceAndRoundHalvesToEven) {
  struct Case {
    int w, h, boxW, boxH, newW, newH;
  };
  // The smaller of the two ratios decides. For 50 x 20 in 100 x 100 they are 2 and 5, so the
  // factor is 2 and the result 100 x 40. For 25 x 100 in 1000 x 50 the height gives 0.5, and the
  // width of 12.5 is then rounded.
  const Case cases[] = {
      {50, 20, 100, 100, 100, 40},    // enlarged to touch the box
      {200, 100, 50, 50, 50, 25},     // reduced
      {25, 100, 1000, 50, 12, 50},    // 12.5 goes to the even 12
      {27, 100, 1000, 50, 14, 50},    // 13.5 goes to the even 14
      {30, 30, 0, 10, 0, 0},          // an empty box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.boxW) + "x" +
                 std::to_string(c.boxH));
    ObjectRef source = scaleTestBitmap(c.w, c.h);
    // Starting at -1 shows an output that was not written, even where 0 is expected.
    int32_t w = -1, h = -1;
    bitmap_->GETSCALEDSIZE(source, c.boxW, Variant(c.boxH), w, h);
    EXPECT_EQ(w, c.newW);
    EXPECT_EQ(h, c.newH);
    ObjectRef scaled = bitmap_->SCALEBYSIZE(source, c.boxW, Variant(c.boxH));
    // For the empty box the call must get through, but the size of its picture is not checked.
    if (c.newW > 0) {
      EXPECT_EQ(scaledPicture(scaled).pixelWidth(), c.newW);
      EXPECT_EQ(scaledPicture(scaled).pixelHeight(), c.newH);
    }
  }
  // No picture, or a height that is no number: 0 x 0 and no error.
  ObjectRef none;
  int32_t w = -1, h = -1;
  bitmap_->GETSCALEDSIZE(none, 100, Variant(100), w, h);
  EXPECT_EQ(w + h, 0);
  ObjectRef source = scaleTestBitmap(10, 10);
  // A text that cannot be read as a number counts like a missing picture, not as a type error.
  bitmap_->GETSCALEDSIZE(source, 100, Variant("tall"), w, h);
  EXPECT_EQ(w + h, 0);
}

// ---- rescalers ---------------------------------------------------------------------------------

TEST_F(GraphicsBitmap, ScaleInBoxCentresOnMagentaAndEnlargesOnlyWhenAsked) {
  struct Case {
    bool alsoFitSmaller;
    std::array<int, 4> content;
    const char* png;
  };
  // Fitting uses the factor 100 / 50 = 2: the content is 100 x 40 and starts at row (100 - 40) / 2
  // = 30. Keeping the size leaves 50 x 20, placed at (100 - 50) / 2 = 25 and (100 - 20) / 2 = 40.
  const Case cases[] = {{true, {0, 30, 100, 40}, "scaleinbox-fit.png"}, {false, {25, 40, 50, 20}, "scaleinbox-keep.png"}};
  ObjectRef source = scaleTestBitmap(50, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.png);
    ObjectRef out = bitmap_->SCALEINBOX(source, 100, Variant(100), c.alsoFitSmaller);
    ASSERT_TRUE(out);
    EXPECT_EQ(scaledPicture(out).type(), draw::PictureType::Bitmap);
    EXPECT_EQ(scaledPicture(out).pixelWidth(), 100);
    EXPECT_EQ(scaledPicture(out).pixelHeight(), 100);
    // Works because the source holds no magenta, so whatever differs from it is the picture.
    EXPECT_EQ(scaledContentBox(out, kMagentaPixel), c.content);
    const auto [x, y, w, h] = c.content;
    // The first pixel of the content must be red and the last one blue; a mirrored copy would swap
    // them.
    EXPECT_EQ(scaledRgbAt(out, x, y), 0xFF0000u) << "left half red";
    EXPECT_EQ(scaledRgbAt(out, x + w - 1, y + h - 1), 0x0000FFu) << "right half blue";
    writeScaledPng(out, c.png);
  }
  // A later call leaves the pictures of earlier ones as they were.
  ObjectRef first = bitmap_->SCALEINBOX(source, 100, Variant(100));
  // The size and the colour both differ from the first call, so a result that still shared the
  // drawing surface would show it in either.
  ObjectRef second = bitmap_->SCALEINBOXCOLOR(source, 30, Variant(60), true, 0x00FF00);
  EXPECT_EQ(scaledPicture(first).pixelWidth(), 100);
  EXPECT_EQ(scaledRgbAt(first, 0, 0), kMagentaPixel);
  EXPECT_EQ(scaledPicture(second).pixelWidth(), 30);
  EXPECT_EQ(scaledPicture(second).pixelHeight(), 60);
  EXPECT_EQ(scaledRgbAt(second, 0, 0), 0x00FF00u) << "the caller's colour (0xBBGGRR green)";
  // The factor is 30 / 50 = 0.6, giving 30 x 12 at row (60 - 12) / 2 = 24. Green reads the same in
  // both byte orders, so one value serves as argument and as background.
  EXPECT_EQ(scaledContentBox(second, 0x00FF00), (std::array<int, 4>{0, 24, 30, 12}));
}

TEST_F(GraphicsBitmap, TransparentPartsShowTheBackgroundOrBlack) {
  ObjectRef icon = scaleTestIcon();
  // At factor 2 the green square covers 16 to 47. The point (2, 2) is therefore in the transparent
  // part and (32, 32) inside the square.
  ObjectRef boxed = bitmap_->SCALEINBOXCOLOR(icon, 64, Variant(64), true, 0xFFFFFF);
  EXPECT_EQ(scaledRgbAt(boxed, 2, 2), 0xFFFFFFu);
  EXPECT_EQ(scaledRgbAt(boxed, 32, 32), 0x00FF00u);
  writeScaledPng(boxed, "scaleinboxcolor-icon.png");
  ObjectRef bySize = bitmap_->SCALEBYSIZE(icon, 64, Variant(64));
  // SCALEBYSIZE takes no background colour, so the cleared black surface shows through.
  EXPECT_EQ(scaledRgbAt(bySize, 2, 2), kBlackPixel);
  EXPECT_EQ(scaledRgbAt(bySize, 32, 32), 0x00FF00u);
}

TEST_F(GraphicsBitmap, ScaleToDistortsAndEmptySourcesGiveTheClearedSurface) {
  ObjectRef source = scaleTestBitmap(100, 50);
  // Each direction has its own factor, 0.3 across and 0.6 down, so the picture fills the square
  // without margins.
  ObjectRef out = bitmap_->SCALETO(source, 30, Variant(30));
  EXPECT_EQ(scaledPicture(out).pixelWidth(), 30);
  EXPECT_EQ(scaledPicture(out).pixelHeight(), 30);
  // The source has no black, so an uncovered edge would make this box smaller than 30 x 30.
  EXPECT_EQ(scaledContentBox(out, kBlackPixel), (std::array<int, 4>{0, 0, 30, 30})) << "the whole result is covered";
  // Bottom left and top right are probed, two corners that tell red from blue and reach both ends
  // of the height.
  EXPECT_EQ(scaledRgbAt(out, 0, 29), 0xFF0000u);
  EXPECT_EQ(scaledRgbAt(out, 29, 0), 0x0000FFu);
  writeScaledPng(out, "scaleto.png");

  // Without a picture nothing raises: the surface cleared and sized, filled where the member fills.
  ObjectRef none;
  ObjectRef inBox = bitmap_->SCALEINBOX(none, 20, Variant(10));
  EXPECT_EQ(scaledPicture(inBox).pixelWidth(), 20);
  // Four zeros mean that the whole result is magenta.
  EXPECT_EQ(scaledContentBox(inBox, kMagentaPixel), (std::array<int, 4>{0, 0, 0, 0}));
  ObjectRef to = bitmap_->SCALETO(none, 12, Variant(7));
  EXPECT_EQ(scaledPicture(to).pixelHeight(), 7);
  // SCALETO does not fill, so what remains is the black of the cleared surface.
  EXPECT_EQ(scaledContentBox(to, kBlackPixel), (std::array<int, 4>{0, 0, 0, 0}));
  // An object of another class counts as no picture, just as Nothing does.
  ObjectRef notPicture = make<cls_GraphicsBitmap>();
  EXPECT_NO_THROW(bitmap_->SCALEBYSIZE(notPicture, 10, Variant(10)));
}

TEST_F(GraphicsBitmap, RescalersRunLateBound) {
  ObjectRef source = scaleTestBitmap(50, 20);
  // The last argument is left off, and the enlarged result shows that it defaults to fitting
  // smaller pictures.
  const ObjectRef out = dispatch::invoke(bitmap_, "SCALEINBOX", source, 100, 100).toObject();
  EXPECT_EQ(scaledContentBox(out, kMagentaPixel), (std::array<int, 4>{0, 30, 100, 40}));
  int32_t w = 0, h = 0;
  // Variant::ref ties the last two arguments to w and h, so the call can write its results back
  // into them.
  std::vector<Variant> args{Variant(source), Variant(int32_t{100}), Variant(int32_t{100}), Variant::ref(w),
                            Variant::ref(h)};
  dispatch::call(bitmap_, "GETSCALEDSIZE", CallKind::Method, args);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 40);
}

TEST_F(GraphicsBitmap, EachThreadRescalesOnItsOwnSurface) {
  const Ref<frm_ResourceGraphics> mine = frm_ResourceGraphics::current();
  // A second request on the same thread must return the same form, not build another.
  EXPECT_EQ(frm_ResourceGraphics::current(), mine);
  EXPECT_FALSE(mine->Visible()) << "never shown";
  EXPECT_TRUE(mine->loadProblems().empty()) << mine->loadProblems().front();
  bool distinct = false;
  std::array<int, 4> content{};
  // The thread just stores its findings in locals. They are checked after the join, so both the
  // reads and the expectations stay on the test's own thread.
  std::thread other([&] {
    distinct = frm_ResourceGraphics::current() != mine;
    ObjectRef source = scaleTestBitmap(10, 40);
    content = scaledContentBox(make<cls_GraphicsBitmap>()->SCALEINBOX(source, 20, Variant(20)), kMagentaPixel);
  });
  other.join();
  EXPECT_TRUE(distinct);
  // 10 x 40 in 20 x 20 has the factor 0.5, giving 5 x 20. The left margin of 7.5 goes to 8.
  EXPECT_EQ(content, (std::array<int, 4>{8, 0, 5, 20}));
  ObjectRef source = scaleTestBitmap(40, 10);
  // This thread's surface still works after the other thread has ended; 40 x 10 becomes 20 x 5 at
  // row 8.
  EXPECT_EQ(scaledContentBox(bitmap_->SCALEINBOX(source, 20, Variant(20)), kMagentaPixel), (std::array<int, 4>{0, 8, 20, 5}));
}

// ---- a caller's picture box ----------------------------------------------------------------------

TEST_F(GraphicsBitmap, AssignFitsIntoTheBoxAndRestoresItsScaleMode) {
  // Held for the whole test, because the box belongs to the form.
  auto host = make<frmBitmapHost>();
  forms::PictureBox& box = host->picHost();
  box.setWidth(80);
  box.setHeight(40);
  // ASSIGN has to come back to this mode, which differs from the form's 3.
  box.setScaleMode(1);  // twips
  ObjectRef dest = box.self();
  // With AutoRedraw on, drawing goes into a lasting bitmap, which is what Image() hands out below.
  dispatch::let(dest, "AutoRedraw", Variant(true));
  ObjectRef source = scaleTestBitmap(50, 20);
  bitmap_->ASSIGN(source, dest, 0x00FFFF, true);
  EXPECT_EQ(box.ScaleMode(), 1);
  ObjectRef shown = box.Image();
  // 50 x 20 into 80 x 40: factor 160, 80 x 32 at (0, 4) on yellow (0xBBGGRR 0x00FFFF).
  EXPECT_EQ(scaledContentBox(shown, 0xFFFF00), (std::array<int, 4>{0, 4, 80, 32}));
  writeScaledPng(shown, "assign.png");
  // Without fill the box keeps what it had around the picture.
  box.drawSurface().cls();
  bitmap_->ASSIGN(source, dest, 0x00FFFF, false);
  EXPECT_EQ(scaledRgbAt(box.Image(), 0, 0), 0xFFFFFFu);
  // A destination without the members draws nothing and raises nothing.
  ObjectRef notABox = make<cls_GraphicsBitmap>();
  EXPECT_NO_THROW(bitmap_->ASSIGN(source, notABox));
}

TEST_F(GraphicsBitmap, ConvertRgbMakesTheDrawingALoadedPicture) {
  auto host = make<frmBitmapHost>();
  forms::PictureBox& box = host->picHost();
  box.setWidth(30);
  box.setHeight(20);
  ObjectRef dest = box.self();
  dispatch::let(dest, "AutoRedraw", Variant(true));
  // Pixels for the moment, so that the coordinates of the red square below are exact.
  box.setScaleMode(3);
  // Fills 5 to 10 in both directions with red, given as 0xBBGGRR. The checks below probe (7, 7)
  // inside it and (20, 15) outside.
  box.drawSurface().line(5, 5, 10, 10, 0x0000FF, "BF");
  // Back to twips, so that the mode 3 found afterwards must come from CONVERTRGB. Unlike ASSIGN,
  // it does not restore the caller's mode.
  box.setScaleMode(1);
  // In the merge mode the black box leaves the drawing as it is.
  box.drawSurface().setDrawMode(15);
  // Taken just before the call, so the later comparison covers the file CONVERTRGB writes on its
  // way.
  const size_t tempFiles = bitmapTempFileCount();
  bitmap_->CONVERTRGB(dest);
  EXPECT_EQ(box.ScaleMode(), 3);
  EXPECT_TRUE(box.drawSurface().autoRedraw());
  const draw::Picture& p = scaledPicture(box.Picture());
  EXPECT_EQ(p.sourceFormat(), draw::ImageFormat::Bmp) << "loaded from the saved file";
  EXPECT_EQ(p.pixelWidth(), 30);
  EXPECT_EQ(p.pixelHeight(), 20);
  EXPECT_EQ(p.image().pixel(7, 7) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(p.image().pixel(20, 15) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(bitmapTempFileCount(), tempFiles) << "the temporary file is gone";
  // Without the members the platform's error reaches the caller.
  EXPECT_EQ(test::errorOf([&] { bitmap_->CONVERTRGB(make<cls_GraphicsBitmap>()); }), 438);
}

}  // namespace
}  // namespace zrv::stavik
