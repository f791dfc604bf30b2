// The graphics file tools: saving as bitmap and JPEG with the progress object's brackets and the
// error switch, icon counts, and icons taken out of icon files and program files over a
// background colour, with and without the transparent pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/resources/cls_GraphicsDIB.h"
#include "classlib/resources/cls_GraphicsFiles.h"
#include "classlib/resources/mdl_JPEG.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/PngWriter.h"
#include "tests/draw/ImageFixtures.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

using draw::fixtures::ByteList;

// A 1-bit 32 x 32 icon: the lower half opaque in the colour (0x00RRGGBB), the upper half
// transparent (mask 1 over black).
ByteList halfTransparentIcon(uint32_t color) {
  draw::fixtures::Dib d;
  d.width = 32;
  d.height = 64;
  d.bits = 1;
  d.palette = {color, 0};
  d.pixels.assign(4 * 32 * 2, 0);
  // Rows are stored bottom up: rows 16-31 of each half are the picture's upper half.
  std::fill(d.pixels.begin() + 64, d.pixels.begin() + 128, 0xFF);   // black colour bits
  std::fill(d.pixels.begin() + 192, d.pixels.begin() + 256, 0xFF);  // transparent mask bits
  return d.bytes();
}

void writeIconFixture(const std::string& host, const ByteList& bytes) {
  std::ofstream(host, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string filesPictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// The picture's pixels over a checker board, so transparent parts show as such.
void writeOverChecker(const draw::Picture& picture, const std::string& name) {
  const draw::Image& img = picture.image();
  auto s = draw::Surface::create(img.width, img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint32_t p = img.pixel(x, y);
      const bool clear = picture.type() == draw::PictureType::Icon && (p >> 24) == 0;
      s->row(y)[x] = clear ? (((x / 4 + y / 4) & 1) ? 0xC0C0C0u : 0x808080u) : (p & 0xFFFFFFu);
    }
  EXPECT_TRUE(draw::writePng(*s, filesPictureFolder() + name));
}

Ref<draw::StdPicture> filesBitmap(int w, int h, uint32_t rgb) {
  draw::Image img;
  img.width = w;
  img.height = h;
  img.bitsPerPixel = 24;
  img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u | rgb);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(img)));
}

draw::Picture pictureOfVariant(const Variant& v) {
  auto p = std::dynamic_pointer_cast<draw::StdPicture>(v.toObject());
  if (!p) throw std::runtime_error("no picture");
  return p->picture();
}

class GraphicsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace draw::fixtures;
    const std::vector<Res> icons{{1, halfTransparentIcon(0xFF0000)}, {2, halfTransparentIcon(0x00FF00)}, {3, halfTransparentIcon(0x0000FF)}};
    const std::vector<Res> groups{{10, group({{1, 32}})}, {11, group({{2, 32}})}, {12, group({{3, 32}})}};
    writeIconFixture(folder_.file("Tool.exe"), peFile(icons, groups));
    writeIconFixture(folder_.file("Empty.dll"), peFile({}, {}));
    writeIconFixture(folder_.file("notes.txt"), ByteList{'h', 'i'});
    writeIconFixture(folder_.file("Signs.ico"), icoFile({{halfTransparentIcon(0xFFFF00), 32, 32, 1, 1}}));
  }
  std::string win(const std::string& name) const { return path::toWindows(folder_.file(name)); }

  test::TempFolder folder_;
  Ref<cls_GraphicsFiles> files_ = make<cls_GraphicsFiles>();
};

TEST_F(GraphicsFiles, SaveWritesBitmapsIconsAndJpegs) {
  const Ref<draw::StdPicture> bitmap = filesBitmap(20, 10, 0x336699);
  EXPECT_TRUE(files_->SAVE(bitmap, win("a.bmp")));
  EXPECT_EQ(draw::LoadPicture(win("a.bmp"))->picture().pixelWidth(), 20);
  // An icon stays an icon.
  const Ref<draw::StdPicture> icon = draw::LoadPicture(win("Signs.ico"));
  EXPECT_TRUE(files_->SAVE(icon, win("copy.ico"), ID_GraphicFormat_Bitmap));
  EXPECT_EQ(draw::LoadPicture(win("copy.ico"))->Type(), 3);

  // JPEG at the quality rounded halves to even: 84.5 writes 84, 85.5 writes 86.
  struct Case {
    double quality;
    int32_t written;
  };
  for (const Case c : {Case{84.5, 84}, Case{85.5, 86}, Case{100, 100}}) {
    SCOPED_TRACE(c.quality);
    ASSERT_TRUE(files_->SAVE(bitmap, win("q.jpg"), ID_GraphicFormat_JPEG, c.quality));
    auto dib = make<cls_GraphicsDIB>();
    ObjectRef picture = bitmap;
    dib->CreateFromPicture(picture);
    ASSERT_TRUE(mdl_JPEG::hSaveJPEG(dib, win("ref.jpg"), c.written));
    EXPECT_EQ(draw::readFileBytes(win("q.jpg")), draw::readFileBytes(win("ref.jpg")));
  }
  // An icon is no bitmap: the section stays empty and the writer refuses.
  EXPECT_FALSE(files_->SAVE(icon, win("icon.jpg"), ID_GraphicFormat_JPEG));
  // Late bound, with the defaults.
  EXPECT_TRUE(dispatch::invoke(files_, "SAVE", ObjectRef(bitmap), win("late.bmp")).toBool());
}

TEST_F(GraphicsFiles, SaveFailuresAnswerFalseOrRaiseAfterTheProgressIsDone) {
  auto process = make<cls_Process>();
  int started = 0, done = 0;
  ScopedConnection s(process->START.connect([&] { ++started; }));
  ScopedConnection d(process->DONE.connect([&] { ++done; }));
  const Ref<draw::StdPicture> bitmap = filesBitmap(4, 4, 0xFFFFFF);

  // Another format writes nothing, also with the error switch.
  EXPECT_FALSE(files_->SAVE(bitmap, win("seven.bmp"), 7, 100, -1, process, true));
  EXPECT_FALSE(std::filesystem::exists(folder_.file("seven.bmp")));
  EXPECT_EQ(started, 1);
  EXPECT_EQ(done, 1);

  const std::string missing = win("no-such-folder") + "\\a.bmp";
  for (int32_t format : {0, 1}) {
    SCOPED_TRACE(format);
    EXPECT_FALSE(files_->SAVE(bitmap, missing, format));
    started = done = 0;
    try {
      files_->SAVE(bitmap, missing, format, 100, -1, process, true);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 4000);
      EXPECT_EQ(e.source(), "GRAPHICS.FILES.SAVE");
      EXPECT_EQ(e.description(), "Could not store '" + missing + "'.");
      EXPECT_EQ(started, 1);
      EXPECT_EQ(done, 1) << "once, before the error";
    }
  }
  EXPECT_FALSE(files_->SAVE(nullptr, win("nothing.bmp")));
}

TEST_F(GraphicsFiles, IconCounts) {
  struct Case {
    std::string file;
    int32_t count;
  };
  const Case cases[] = {
      {win("Tool.exe"), 3},       {win("Empty.dll"), 0},  {win("notes.txt"), 0},
      {win("missing.exe"), 0},    {win("missing.ICO"), 1},  // by the name alone
      {win("Signs.ico"), 1},      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(files_->ICONCOUNT(c.file), c.count) << c.file;
}

TEST_F(GraphicsFiles, IconsOfProgramFilesOverTheirBackground) {
  // pIndex 5 of three icons is the third (blue); over magenta the upper half goes transparent.
  const Variant blue = files_->ICONEXTRACT(win("Tool.exe"), 5);
  const draw::Picture icon = pictureOfVariant(blue);
  EXPECT_EQ(icon.type(), draw::PictureType::Icon);
  EXPECT_EQ(icon.pixelWidth(), 32);
  EXPECT_EQ(icon.image().pixel(16, 24), 0xFF0000FFu);
  EXPECT_EQ(icon.image().pixel(16, 4) >> 24, 0u) << "transparent";
  writeOverChecker(icon, "iconextract-transparent.png");

  // Without the transparent pass: a 32 x 32 bitmap on the colour (white).
  const draw::Picture onWhite = pictureOfVariant(files_->ICONEXTRACTCOLOR(win("Tool.exe"), 0, false, 0xFFFFFF));
  EXPECT_EQ(onWhite.type(), draw::PictureType::Bitmap);
  EXPECT_EQ(onWhite.pixelWidth(), 32);
  EXPECT_EQ(onWhite.pixelHeight(), 32);
  EXPECT_EQ(onWhite.image().pixel(3, 3) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(onWhite.image().pixel(3, 28) & 0xFFFFFFu, 0xFF0000u);
  writeOverChecker(onWhite, "iconextract-white.png");

  // With the pass over another colour the background stays.
  const draw::Picture onGrey = pictureOfVariant(files_->ICONEXTRACTCOLOR(win("Tool.exe"), 1, true, 0x808080));
  EXPECT_EQ(onGrey.type(), draw::PictureType::Icon);
  EXPECT_EQ(onGrey.image().pixel(3, 3), 0xFF808080u);
  EXPECT_EQ(onGrey.image().pixel(3, 28), 0xFF00FF00u);
  writeOverChecker(onGrey, "iconextract-grey.png");

  // Files without icons give Empty, without an error.
  for (const char* name : {"Empty.dll", "notes.txt", "missing.exe"})
    EXPECT_TRUE(files_->ICONEXTRACT(win(name)).isEmpty()) << name;
}

TEST_F(GraphicsFiles, IconFilesLoadWhole) {
  const draw::Picture signs = pictureOfVariant(files_->ICONEXTRACTCOLOR(win("Signs.ico"), 3, false, 0xFFFFFF));
  EXPECT_EQ(signs.type(), draw::PictureType::Icon) << "index, switch and colour do not apply";
  EXPECT_EQ(signs.sourceFormat(), draw::ImageFormat::Ico);
  EXPECT_EQ(test::errorOf([&] { files_->ICONEXTRACT(win("missing.ico")); }), 53);
  writeIconFixture(folder_.file("broken.ico"), ByteList{'h', 'i'});
  EXPECT_EQ(test::errorOf([&] { files_->ICONEXTRACT(win("broken.ico")); }), 481);
}

}  // namespace
}  // namespace zrv::stavik
