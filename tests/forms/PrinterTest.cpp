/*
 * Prints through the Printer object and judges the PDF it leaves by rendering pages to pixels, so
 * the checks hold whatever drawing commands the PDF contains. Drawing and NewPage build up a
 * document, EndDoc writes it to the output file and starts afresh, and KillDoc drops it. Tests
 * that print first point ZRV_PRINTER_FILE into a temporary folder. The rest covers where the
 * output path comes from and how members behave when called by name.
 */
#include "platform/forms/Printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "platform/Dispatch.h"
#include "platform/Process.h"
#include "platform/draw/Image.h"
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::forms {
namespace {

// A PDF page as pdftoppm renders it at `dpi`.
draw::Image rasterise(const std::string& pdf, int page, int dpi, const test::TempFolder& folder) {
  // With -singlefile, pdftoppm adds only ".png" to this prefix, not a page number, so the name
  // opened below is fixed.
  const std::string prefix = folder.file("page");
  Process p = Process::start({"pdftoppm", "-png", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                              std::to_string(page), "-singlefile", pdf, prefix});
  EXPECT_EQ(p.wait(), 0) << "pdftoppm (Debian's poppler-utils, from scripts/install-deps.sh)";
  std::ifstream in(prefix + ".png", std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  draw::DecodeResult r = draw::decodePng(bytes);
  EXPECT_TRUE(r.ok()) << r.failure;
  // After a failed decode the image list may be empty, so a blank image is returned; its zero size
  // then fails the caller's size check.
  return r.ok() ? r.images.front() : draw::Image{};
}

// Searches the raw bytes, so it relies on the page objects being stored uncompressed and with
// exactly this spacing.
int pageCount(const std::string& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int pages = 0;
  // "/Type /Page" also matches the start of "/Type /Pages", the page tree node. Comparing 12
  // characters adds 0 for that node and 1 for a real page.
  for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
    pages += text.compare(at, 12, "/Type /Pages") != 0;
  return pages;
}

// All three channels must be below 100. Values from 100 to 240 count as neither dark nor white, so
// a blurred edge cannot pass for either.
bool dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 && (pixel & 0xFF) < 100; }
// The renderer's scaling may leave white a step short of 255.
bool white(uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 240 && ((pixel >> 8) & 0xFF) > 240 && (pixel & 0xFF) > 240; }

TEST(Printer, PagesGoToAPdfFileThatShowsWhatWasDrawn) {
  test::TempFolder folder;
  const std::string pdf = folder.file("out.pdf");
  test::EnvScope env("ZRV_PRINTER_FILE", pdf.c_str());
  auto printer = make<Printer>();
  // A4 in twips: 210 mm / 25.4 * 1440 is about 11906. The 4.8 twips per pixel below mean 1440 /
  // 4.8 = 300 dots per inch.
  EXPECT_EQ(printer->Width(), 11906);
  EXPECT_EQ(printer->Height(), 16838);
  EXPECT_EQ(printer->ScaleMode(), vbTwips);
  EXPECT_DOUBLE_EQ(printer->TwipsPerPixelX(), 4.8);

  // Page 1, in twips: a thick line one inch down from one to five inches, a ring around
  // (4 in, 5 in) of radius 1 in, and a text at 8 inches.
  printer->setDrawWidth(20);
  printer->line(1440, 1440, 5 * 1440, 1440);
  printer->circle(4 * 1440, 5 * 1440, 1440);
  printer->letFontSize(48);
  printer->setCurrentX(1440);
  printer->setCurrentY(8 * 1440);
  printer->print("Hello");
  EXPECT_EQ(printer->Page(), 1);

  // Page 2, in millimetres and landscape: a red box filled, printed in grey.
  printer->NewPage();
  EXPECT_EQ(printer->Page(), 2);
  EXPECT_EQ(printer->currentY(), 0);
  printer->setOrientation(2);
  EXPECT_EQ(printer->Width(), 16838);
  printer->setScaleMode(vbMillimeters);
  // Colours have red in the low byte, so 0x0000FF is red; "BF" asks for a filled box.
  printer->line(20, 20, 100, 60, 0x0000FF, "BF");
  // Set after the box was drawn, yet the box must come out grey, so the mode has to act on what
  // the page already holds.
  printer->setColorMode(1);
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "nothing is written before EndDoc";
  printer->EndDoc();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(pageCount(pdf), 2);
  EXPECT_EQ(printer->Page(), 1) << "a new document starts at page 1";

  // At 30 dots per inch an inch is 30 pixels.
  const draw::Image one = rasterise(pdf, 1, 30, folder);
  // 11906 / 1440 * 30 gives 248 pixels and 16838 gives 351. This is an ASSERT because the pixel
  // checks below rely on that size.
  ASSERT_EQ(one.width, 248);
  ASSERT_EQ(one.height, 351);
  for (int x : {35, 90, 145}) EXPECT_TRUE(dark(one.pixel(x, 30))) << "the line at " << x;
  EXPECT_TRUE(white(one.pixel(90, 40))) << "below the line";
  EXPECT_TRUE(white(one.pixel(170, 30))) << "beyond the line's end";
  // The centre (4 in, 5 in) lies at pixel (120, 150) and the radius is 30, which puts the right
  // edge at x = 150 and the top at y = 120.
  EXPECT_TRUE(dark(one.pixel(150, 150))) << "the ring's right edge";
  EXPECT_TRUE(dark(one.pixel(120, 120))) << "the ring's top";
  EXPECT_TRUE(white(one.pixel(120, 150))) << "the ring's centre";
  // Glyph shapes depend on the font, so dark pixels are counted in the area starting 8 inches down
  // (y = 240) instead of testing single points.
  int ink = 0;
  for (int y = 240; y < 270; ++y)
    for (int x = 30; x < 120; ++x) ink += dark(one.pixel(x, y));
  EXPECT_GT(ink, 40) << "the text";
  EXPECT_TRUE(white(one.pixel(200, 320))) << "the paper";

  const draw::Image two = rasterise(pdf, 2, 30, folder);
  EXPECT_EQ(two.width, 351) << "landscape";
  EXPECT_EQ(two.height, 248);
  const uint32_t box = two.pixel(50, 40);  // 20-100 mm across, 20-60 mm down: 24-118, 24-71 pixels
  EXPECT_FALSE(white(box));
  EXPECT_EQ((box >> 16) & 0xFF, box & 0xFF) << "grey, not red";
  EXPECT_TRUE(white(two.pixel(150, 40)));
}

TEST(Printer, KillDocAndAnEmptyDocumentWriteNothing) {
  test::TempFolder folder;
  const std::string pdf = folder.file("none.pdf");
  test::EnvScope env("ZRV_PRINTER_FILE", pdf.c_str());
  auto printer = make<Printer>();
  printer->EndDoc();
  EXPECT_FALSE(std::filesystem::exists(pdf));
  printer->line(0, 0, 1000, 1000);
  printer->NewPage();
  // Drops both the drawn page and the one NewPage began, so the EndDoc that follows has nothing to
  // write.
  printer->KillDoc();
  EXPECT_EQ(printer->Page(), 1);
  printer->EndDoc();
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // NewPage alone starts a document and ends a blank page; the next page exists once drawn on.
  printer->NewPage();
  printer->NewPage();
  printer->EndDoc();
  EXPECT_EQ(pageCount(pdf), 2);
}

TEST(Printer, OutputFileComesFromTheEnvironmentThenTheRegistry) {
  test::ScratchRegistry registry;
  test::EnvScope env("ZRV_PRINTER_FILE", "/tmp/zrv-env.pdf");
  EXPECT_EQ(Printer::outputFile(), "/tmp/zrv-env.pdf");
  env.set(nullptr);
  reg::HKey key = 0;
  ASSERT_EQ(reg::createKey(reg::CurrentUser, "Software\\Talvor\\Core\\Printer", key), reg::Success);
  ASSERT_EQ(reg::setString(key, "File", "C:\\tmp\\zrv-reg.pdf"), reg::Success);
  reg::closeKey(key);
  // The registry holds a Windows path; the drive is dropped and the backslashes turned, so C:\tmp
  // becomes /tmp.
  EXPECT_EQ(Printer::outputFile(), "/tmp/zrv-reg.pdf");
}

TEST(Printer, MembersAnswerLateBoundAndCheckTheirValues) {
  test::TempFolder folder;
  test::EnvScope env("ZRV_PRINTER_FILE", folder.file("late.pdf").c_str());
  ObjectRef p = Printer::current();
  // Every caller shares this one printer, which is why the test ends with KillDoc: its unfinished
  // pages would otherwise stay in the shared document.
  EXPECT_TRUE(same(p, Printer::current()));
  EXPECT_EQ(p->typeName(), "Printer");
  dispatch::let(p, "ScaleMode", Variant(int16_t{vbMillimeters}));
  EXPECT_NEAR(dispatch::get(p, "ScaleWidth").toDouble(), 210.0, 0.1);
  dispatch::invoke(p, "Line", 10.0, 10.0, 50.0, 10.0);
  dispatch::invoke(p, "PrintOn", std::string("x"));
  EXPECT_GT(dispatch::get(p, "CurrentX").toDouble(), 0);
  dispatch::invoke(p, "NewPage");
  EXPECT_EQ(dispatch::get(p, "Page").toLong(), 2);
  EXPECT_NE(dispatch::get(p, "hDC").toLong(), 0);
  // 380 means the member exists but refuses the value; 438, expected further down, means the
  // object has no such member.
  EXPECT_EQ(test::errorOf([&] { dispatch::let(p, "ColorMode", Variant(int16_t{3})); }), 380);
  EXPECT_EQ(test::errorOf([&] { dispatch::let(p, "Orientation", Variant(int16_t{0})); }), 380);
  EXPECT_EQ(test::errorOf([&] { dispatch::let(p, "Width", Variant(int32_t{100})); }), 380);
  // What a printer lacks: the window's persistent image and clearing.
  EXPECT_EQ(test::errorOf([&] { dispatch::get(p, "AutoRedraw"); }), 438);
  EXPECT_EQ(test::errorOf([&] { dispatch::invoke(p, "Cls"); }), 438);
  dispatch::invoke(p, "KillDoc");
}

}  // namespace
}  // namespace zrv::forms
