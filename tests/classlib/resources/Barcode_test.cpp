// EAN numbers and symbols: the check digit and completion rules, the character and parity
// tables, the bar list of EAN-13 and EAN-8 symbols against the published module patterns, RENDER's
// positions on a recording surface, and symbols drawn on a millimetre picture box that a barcode
// reader (zbarimg) decodes back to the same digits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/core/sys_Global.h"
#include "classlib/resources/cls_Barcode.h"
#include "classlib/resources/cls_BarcodeTool.h"
#include "platform/Dispatch.h"
#include "platform/Process.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik {

// A surface that records what RENDER asks of it. Its font is 0.1 units wide per point and 4 units
// high, so the size RENDER sets and the bar height it leaves are known in advance.
class BarcodeRecorder : public Object {
  ZRV_OBJECT(BarcodeRecorder)
 public:
  struct Box {
    double x1, y1, x2, y2;
    Variant color;
    std::string flags;
  };
  struct Text {
    double x, y;
    std::string text;
  };
  double FontSize() { return fontSize; }
  void letFontSize(double v) { fontSize = v; }
  std::string FontName() { return fontName; }
  void letFontName(const std::string& v) { fontName = v; }
  double CurrentX() { return currentX; }
  void letCurrentX(double v) { currentX = v; }
  double CurrentY() { return currentY; }
  void letCurrentY(double v) { currentY = v; }
  double TextWidth(const std::string& pText) { return 0.1 * fontSize * static_cast<double>(pText.size()); }
  double TextHeight(const std::string&) { return 4; }
  void Line(double pX1, double pY1, double pX2, double pY2, const Variant& pColor, const std::string& pBox) {
    boxes.push_back({pX1, pY1, pX2, pY2, pColor, pBox});
  }
  void PrintOn(ParamArray pItems) {
    for (const Variant& v : pItems) {
      texts.push_back({currentX, currentY, v.toString()});
      currentX += TextWidth(v.toString());
    }
  }

  double fontSize = 8;
  std::string fontName = "Courier";
  double currentX = 0;
  double currentY = 0;
  std::vector<Box> boxes;
  std::vector<Text> texts;
};
ZRV_CLASS(BarcodeRecorder, "classlib_resources_tests", ClassKind::NotCreatable, "") {
  c.prop("FontSize", &BarcodeRecorder::FontSize, &BarcodeRecorder::letFontSize);
  c.prop("FontName", &BarcodeRecorder::FontName, &BarcodeRecorder::letFontName);
  c.prop("CurrentX", &BarcodeRecorder::CurrentX, &BarcodeRecorder::letCurrentX);
  c.prop("CurrentY", &BarcodeRecorder::CurrentY, &BarcodeRecorder::letCurrentY);
  c.method("TextWidth", &BarcodeRecorder::TextWidth, {"pText"});
  c.method("TextHeight", &BarcodeRecorder::TextHeight, {"pText"});
  c.method("Line", &BarcodeRecorder::Line, {"pX1", "pY1", "pX2", "pY2", opt("pColor"), opt("pBox", std::string())});
  c.method("PrintOn", &BarcodeRecorder::PrintOn, {"pItems"});
}

// A caller's own surface object: the plain members only, printing through Print.
class BarcodePlainSurface : public Object {
  ZRV_OBJECT(BarcodePlainSurface)
 public:
  double FontSize() { return 10; }
  void letFontSize(double) {}
  double CurrentX() { return currentX; }
  void letCurrentX(double v) { currentX = v; }
  double TextWidth(const std::string&) { return 1; }
  // Text positions are written in tenths of a module.
  void Print(ParamArray pItems) {
    for (const Variant& v : pItems) printed += v.toString() + "@" + std::to_string(std::lround(currentX / 0.33 * 10)) + " ";
  }
  double currentX = 0;
  std::string printed;
};
ZRV_CLASS(BarcodePlainSurface, "classlib_resources_tests", ClassKind::NotCreatable, "") {
  c.prop("FontSize", &BarcodePlainSurface::FontSize, &BarcodePlainSurface::letFontSize);
  c.prop("CurrentX", &BarcodePlainSurface::CurrentX, &BarcodePlainSurface::letCurrentX);
  c.method("TextWidth", &BarcodePlainSurface::TextWidth, {"pText"});
  c.method("Print", &BarcodePlainSurface::Print, {"pItems"});
}

// A form with a white picture box measured in millimetres.
class frmBarcodeHost : public forms::Form {
  ZRV_OBJECT(frmBarcodeHost)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmBarcodeHost
  Caption = "Barcode"
  Width = 12000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picCode
    BorderStyle = 0
    BackColor = &H00FFFFFF&
  End
End
)";
  frmBarcodeHost() : Form(kDesign) {}
  forms::PictureBox& picCode() { return control<forms::PictureBox>("picCode"); }
};
ZRV_CLASS(frmBarcodeHost, "classlib_resources_tests", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

// ---- the tool ------------------------------------------------------------------------------------

TEST(BarcodeTool, SortCheckDigitCompleteAndValidate) {
  auto tool = make<cls_BarcodeTool>();
  struct Case {
    const char* number;
    int32_t mode;
    int32_t sort;
    const char* check;
    const char* complete;  // nullptr: raises 5
    bool valid;
  };
  const Case cases[] = {
      {"4006381333931", 0, 13, "1", "4006381333931", true},
      {"400638133393", 0, 13, "1", "4006381333931", false},  // no check digit yet
      {"4006381333935", 0, 13, "1", "4006381333931", false},  // a wrong one is replaced
      {"96385074", 0, 8, "4", "96385074", true},
      {"9638507", 0, 8, "4", "96385074", false},
      {"400000000002", 0, 13, "0", "4000000000020", false},  // sum 10: check digit 0, not 10
      {"123", ID_BarCode_EAN8, -1, "", "00001236", false},  // padded to seven digits
      {"123", ID_BarCode_EAN13, -1, "", "0000000001236", false},
      {"40063813339", ID_BarCode_EAN13, -1, "", "0400638133390", false},  // 11 digits: too short to sum
      {"400638133393", 7, 13, "0", nullptr, false},                         // another mode
      {"123456789", 0, -1, "0", nullptr, false},
      {"", 0, -1, "0", nullptr, false},
      // Longer than 13: only the first twelve count, as COMPLETE keeps them.
      {"40063813339312", ID_BarCode_EAN13, -1, "1", "4006381333931", false},
      // A non-digit among the summed characters leaves no check digit.
      {"40063813339A1", 0, 13, "", "40063813339A", false},
      {"9638507", ID_BarCode_EAN13, 8, "", "0000096385074", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.number) + " mode " + std::to_string(k.mode));
    EXPECT_EQ(tool->SORT(k.number), k.sort);
    EXPECT_EQ(tool->CHECKDIGIT(k.number, k.mode), k.check);
    if (k.complete == nullptr) {
      EXPECT_EQ(test::errorOf([&] { tool->COMPLETE(k.number, k.mode); }), 5);
      EXPECT_EQ(test::errorOf([&] { tool->VALIDATE(k.number, k.mode); }), 5);
    } else {
      EXPECT_EQ(tool->COMPLETE(k.number, k.mode), k.complete);
      EXPECT_EQ(tool->VALIDATE(k.number, k.mode), k.valid);
    }
  }
}

TEST(BarcodeTool, IsTheSharedBarcodeServiceAndAnswersByName) {
  ObjectRef shared = make<sys_Global>()->BARCODE();
  ASSERT_TRUE(std::dynamic_pointer_cast<cls_BarcodeTool>(shared));
  EXPECT_TRUE(same(shared, mdl_Global::hBarcode()));
  EXPECT_EQ(dispatch::invoke(shared, "CHECKDIGIT", "400638133393").toString(), "1");
  EXPECT_EQ(dispatch::invoke(shared, "COMPLETE", "123", int32_t{8}).toString(), "00001236");
  EXPECT_TRUE(dispatch::invoke(shared, "VALIDATE", "96385074").toBool());
  EXPECT_EQ(dispatch::invoke(shared, "SORT", "1234567").toLong(), ID_BarCode_EAN8);
}

// ---- the tables ----------------------------------------------------------------------------------

TEST(Barcode, CharacterAndParityTables) {
  auto code = make<cls_Barcode>();
  struct Row {
    int set, digit;
    double w[4];
  };
  const Row rows[] = {
      {0, 0, {-3, 2, -1, 1}},
      {1, 0, {-1, 1, -2, 3}},
      {2, 0, {3, -2, 1, -1}},
      {0, 1, {-27.0 / 13, 25.0 / 13, -27.0 / 13, 12.0 / 13}},
      {2, 7, {14.0 / 13, -38.0 / 13, 14.0 / 13, -25.0 / 13}},
      {1, 8, {-(39.0 / 13 - 1.0 / 13), 14.0 / 13, -(26.0 / 13 - 1.0 / 13), 14.0 / 13}},
      {0, 3, {-1, 4, -1, 1}},
      {1, 3, {-1, 1, -4, 1}},
      {2, 9, {3, -1, 1, -2}},
  };
  for (const Row& r : rows)
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(code->width(r.set, r.digit, e), r.w[e], 1e-12) << r.set << "/" << r.digit << "/" << e;
  // Every character is seven modules of alternating spaces and bars; sets A and B start with a
  // space, set C with a bar.
  for (int set = 0; set < 3; ++set)
    for (int d = 0; d < 10; ++d) {
      double total = 0;
      for (int e = 0; e < 4; ++e) {
        const double w = code->width(set, d, e);
        EXPECT_EQ(w > 0, (e % 2 == 0) == (set == 2)) << set << "/" << d << "/" << e;
        total += std::fabs(w);
      }
      EXPECT_NEAR(total, 7, 1e-12) << set << "/" << d;
    }
  const char* parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
  for (int first = 0; first < 10; ++first) {
    std::string row;
    for (int pos = 0; pos < 6; ++pos) row += code->parity(pos, first) == 0 ? 'A' : 'B';
    EXPECT_EQ(row, parity[first]) << first;
  }
}

// ---- the bar list --------------------------------------------------------------------------------

// The published module patterns (1 = bar) of the left-hand odd (L), even (G) and right-hand (R)
// characters, written out independently of the width table.
std::string barcodeModules(const std::string& digits) {
  static const char* kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
  static const char* kG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
  static const char* kR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};
  static const char* kFirst[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
  auto d = [&](size_t i) { return digits[i] - '0'; };
  std::string m = "101";
  if (digits.size() == 13) {
    for (size_t i = 1; i <= 6; ++i) m += kFirst[d(0)][i - 1] == 'L' ? kL[d(i)] : kG[d(i)];
    m += "01010";
    for (size_t i = 7; i <= 12; ++i) m += kR[d(i)];
  } else {
    for (size_t i = 0; i < 4; ++i) m += kL[d(i)];
    m += "01010";
    for (size_t i = 4; i < 8; ++i) m += kR[d(i)];
  }
  return m + "101";
}

// The bar list laid out on whole modules (the 1/13 adjustments round away).
std::string barcodeModulesOf(const cls_Barcode& code, size_t width) {
  std::string m(width, '0');
  for (int i = 0; i < code.elemCount(); ++i) {
    const auto from = static_cast<size_t>(std::lround(code.elemX(i)));
    const auto count = static_cast<size_t>(std::lround(code.elemW(i)));
    for (size_t k = from; k < from + count && k < width; ++k) m[k] = '1';
  }
  return m;
}

TEST(Barcode, FillBuildsTheBarsOfEan13AndEan8) {
  struct Case {
    const char* number;
    int32_t mode;
    const char* digits;
    int bars;
    double last;
    size_t modules;
  };
  const Case cases[] = {
      {"4006381333931", 0, "4006381333931", 30, 94, 95},
      {"400638133393", 0, "4006381333931", 30, 94, 95},
      {"5901234123457", 0, "5901234123457", 30, 94, 95},
      {"0012345678905", 0, "0012345678905", 30, 94, 95},
      {"96385074", 0, "96385074", 22, 66, 67},
      {"123", ID_BarCode_EAN8, "00001236", 22, 66, 67},
      {"73513537", 0, "73513537", 22, 66, 67},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.number);
    auto code = make<cls_Barcode>();
    code->FILL(k.number, k.mode);
    EXPECT_EQ(code->digits(), k.digits);
    EXPECT_EQ(code->mode(), static_cast<int32_t>(std::string(k.digits).size()));
    ASSERT_EQ(code->elemCount(), k.bars);
    EXPECT_DOUBLE_EQ(code->elemX(0), 0);
    EXPECT_NEAR(code->elemX(k.bars - 1), k.last, 1e-9);
    EXPECT_EQ(barcodeModulesOf(*code, k.modules), barcodeModules(k.digits));
    // Guard bars are the two outer pairs and the centre pair.
    const int half = k.bars / 2;
    for (int i = 0; i < k.bars; ++i) {
      const bool guard = i < 2 || i >= k.bars - 2 || i == half - 1 || i == half;
      EXPECT_EQ(code->elemH(i), guard ? cls_Barcode::kGuardHeight : cls_Barcode::kDataHeight) << i;
    }
  }
}

TEST(Barcode, FillKeepsTheSymbolForUnknownOrUnusableNumbers) {
  auto code = make<cls_Barcode>();
  code->FILL("96385074");
  code->FILL("123456789");                 // no symbology of that length
  code->FILL("4006381333931", 7);          // no such mode
  EXPECT_EQ(test::errorOf([&] { code->FILL("40063813339A1"); }), 5);
  EXPECT_EQ(test::errorOf([&] { code->FILL("9638x074"); }), 5);
  EXPECT_EQ(code->digits(), "96385074");
  EXPECT_EQ(code->elemCount(), 22);
  // By name, with the mode left out.
  ObjectRef byName = code;
  dispatch::invoke(byName, "FILL", "4006381333931");
  EXPECT_EQ(code->elemCount(), 30);
}

// ---- drawing -------------------------------------------------------------------------------------

TEST(Barcode, RenderPlacesBarsAndDigitsInTheRectangle) {
  auto code = make<cls_Barcode>();
  auto out = make<BarcodeRecorder>();
  code->RENDER(out, 10, 5, 34.02, 30);
  EXPECT_TRUE(out->boxes.empty()) << "nothing before the first FILL";
  EXPECT_TRUE(out->texts.empty());

  code->FILL("4006381333931");
  code->RENDER(out, 10, 5, 34.02, 30);  // millimetres at the nominal size: s = 1
  ASSERT_EQ(out->boxes.size(), 30u);
  EXPECT_NEAR(out->fontSize, 15, 1e-9) << "the digit 1 becomes 1.5 units wide";
  EXPECT_EQ(out->fontName, "Arial");
  const double b = 30 - 4;
  const BarcodeRecorder::Box& first = out->boxes.front();
  EXPECT_NEAR(first.x1, 10 + 2.31, 1e-9);
  EXPECT_NEAR(first.x2 - first.x1, 0.33, 1e-9);
  EXPECT_DOUBLE_EQ(first.y1, 5);
  EXPECT_NEAR(first.y2, 5 + (30 + b) / 2, 1e-9) << "guard bars reach halfway into the digits";
  EXPECT_EQ(first.color.toLong(), 0);
  EXPECT_EQ(first.flags, "BF");
  EXPECT_NEAR(out->boxes[2].y2, 5 + b, 1e-9) << "a data bar";
  EXPECT_NEAR(out->boxes.back().x1, 10 + 0.33 * (94 + 7), 1e-9);
  std::string printed;
  for (const auto& t : out->texts) printed += t.text;
  EXPECT_EQ(printed, "4006381333931");
  ASSERT_EQ(out->texts.size(), 13u);
  const double positions[13] = {0.5, 12.5, 19.5, 26.5, 33.5, 40.5, 47.5, 58.5, 65.5, 72.5, 79.5, 86.5, 93.5};
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_NEAR(out->texts[i].x, 10 + 0.33 * positions[i], 1e-9) << i;
    EXPECT_DOUBLE_EQ(out->texts[i].y, 5 + b);
  }

  // EAN-8 at twice the nominal size.
  auto out8 = make<BarcodeRecorder>();
  code->FILL("96385074");
  code->RENDER(out8, 0, 0, 2 * 23.28, 40);
  ASSERT_EQ(out8->boxes.size(), 22u);
  EXPECT_NEAR(out8->boxes.front().x1, 2 * 0.33 * 2, 1e-9);
  EXPECT_NEAR(out8->fontSize, 30, 1e-9);
  const double positions8[8] = {6.5, 13.5, 20.5, 27.5, 38.5, 45.5, 52.5, 59.5};
  ASSERT_EQ(out8->texts.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(out8->texts[i].x, 2 * 0.33 * positions8[i], 1e-9) << i;

  // A surface with only some of the members gets what it can take: no bars, no text height, the
  // digits through its plain Print.
  auto plain = make<BarcodePlainSurface>();
  EXPECT_NO_THROW(code->RENDER(plain, 0, 0, 23.28, 10));
  EXPECT_EQ(plain->printed, "9@65 6@135 3@205 8@275 5@385 0@455 7@525 4@595 ");

  // A surface without the members: nothing raised.
  EXPECT_NO_THROW(code->RENDER(make<cls_BarcodeTool>(), 0, 0, 10, 10));
  EXPECT_NO_THROW(code->RENDER(ObjectRef(), 0, 0, 10, 10));
}

// Pictures a person looks at land beside the test programs, in the build tree.
std::string barcodePictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// What zbarimg reads from a picture file ("EAN-13:..."), or a note when it is not installed.
std::string barcodeReaderOutput(const std::string& png) {
  const std::string reader = "/usr/bin/zbarimg";
  if (!std::filesystem::exists(reader)) return "zbarimg missing";
  const std::string outPath = png + ".txt";
  const int fd = ::open(outPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return "no output file";
  // The reader's complaints about a missing system bus are noise here.
  const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ProcessOptions options;
  options.stdoutFd = fd;
  options.stderrFd = quiet;
  Process p = Process::startHost(reader, {reader, "--quiet", png}, options);
  p.waitFor(std::chrono::seconds(30));
  ::close(fd);
  if (quiet >= 0) ::close(quiet);
  std::ifstream in(outPath);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(Barcode, DrawnSymbolsReadBackThroughABarcodeReader) {
  struct Case {
    const char* number;
    const char* expected;
    const char* file;
  };
  const Case cases[] = {
      {"4006381333931", "EAN-13:4006381333931", "barcode_ean13.png"},
      {"590123412345", "EAN-13:5901234123457", "barcode_ean13_completed.png"},
      {"96385074", "EAN-8:96385074", "barcode_ean8.png"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.number);
    auto host = make<frmBarcodeHost>();
    forms::PictureBox& box = host->picCode();
    box.setWidth(640);
    box.setHeight(300);
    ObjectRef out = box.self();
    dispatch::let(out, "AutoRedraw", Variant(true));
    box.setScaleMode(6);  // millimetres
    auto code = make<cls_Barcode>();
    code->FILL(k.number);
    // Three times the nominal size, with a wide quiet zone around it.
    const double width = 3 * (code->mode() == 13 ? 34.02 : 23.28);
    code->RENDER(out, 20, 10, width, 55);
    auto picture = std::dynamic_pointer_cast<draw::StdPicture>(ObjectRef(box.Image()));
    ASSERT_TRUE(picture);
    const draw::Image& img = picture->picture().image();
    auto s = draw::Surface::create(img.width, img.height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) s->row(y)[x] = img.pixel(x, y) & 0xFFFFFFu;
    const std::string png = barcodePictureFolder() + k.file;
    ASSERT_TRUE(draw::writePng(*s, png));
    EXPECT_EQ(barcodeReaderOutput(png), k.expected);
  }
}

}  // namespace
}  // namespace zrv::stavik
