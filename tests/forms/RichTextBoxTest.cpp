// The rich-text box on a test form, driven as forms, late-bound callers, the editor control's
// toolbar and users drive it: creation by name, the members and their events, Null for mixed
// selections, typing, undo, paste of text and of a picture, and pictures of a filled box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/RichTextBox.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/Backend.h"
#include "platform/window/Clipboard.h"
#include "tests/forms/FormFixture.h"
#include "tests/support/Xvfb.h"

namespace zrv::forms {

class frmRich : public Form {
  ZRV_OBJECT(frmRich)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmRich
  Caption = "Rich text"
  Width = 9600
  Height = 5400
  Begin RichTextLib.RichTextBox rtfText
    Left = 120
    Top = 120
    Width = 6000
    Height = 4200
    Text = ""
  End
  Begin RichTextBox rtfNotes(0)
    Left = 6240
    Top = 120
    Width = 3000
    Height = 1200
    Text = "first element"
  End
  Begin TextBox txtOther
    Left = 6240
    Top = 1440
    Width = 3000
    Height = 375
  End
End
)";
  frmRich() : Form(std::string_view(kDesign)) {}

  std::vector<std::string> log;
  void connectControl(Control& c) override {
    const std::string n = c.Name();
    handle(c.Change, [this, n] { log.push_back(n + "_Change"); });
    if (auto* r = dynamic_cast<RichTextBox*>(&c)) handle(r->SelChange, [this, n] { log.push_back(n + "_SelChange"); });
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  RichTextBox& box() { return control<RichTextBox>("rtfText"); }
};

ZRV_CLASS(frmRich, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using Log = std::vector<std::string>;
using RichTextBoxTest = testing::FormTest;

// Positions: "Plain "(0-5) "bold"(6-9) " it"(10-12) " ul"(13-15) " red"(16-19) " mono"(20-24)
// " big"(25-28), CR LF (29-30), "centred"(31-37), CR LF, "bullet"(40-45), CR LF, "right"(48-52).
constexpr const char* kSample =
    R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\colortbl ;\red255\green0\blue0;})"
    "\r\n"
    R"(\pard\f0\fs20 Plain {\b bold} {\i it} {\ul ul} \cf1 red\cf0  {\f1 mono} {\fs32 big}\par)"
    "\r\n"
    R"(\pard\li400\qc centred\par)"
    "\r\n"
    R"(\pard{\*\pn\pnlvlblt{\pntxtb\'95}}bullet\par)"
    "\r\n"
    R"(\pard\qr right})";

int richErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST_F(RichTextBoxTest, IsCreatedByNameFromDescriptionsControlsAddAndArrays) {
  auto f = make<frmRich>();
  f->loadForm();
  EXPECT_EQ(f->box().typeName(), "RichTextBox");
  Control& added = f->addControl("RichTextLib.RichTextBox", "rtfAdded");
  Control& plain = f->addControl("RichTextBox", "rtfPlain");
  Control& element = f->loadElement("rtfNotes", 1);
  for (Control* c : {&added, &plain, &element}) {
    ASSERT_NE(dynamic_cast<RichTextBox*>(c), nullptr) << c->Name();
    EXPECT_EQ(c->typeName(), "RichTextBox");
  }
  EXPECT_EQ(TestDriver::find("frmRich.rtfAdded"), &added);
  // Members by name; anything else is 438.
  const ObjectRef box = f->box().self();
  dispatch::let(box, "TextRTF", Variant(kSample));
  EXPECT_EQ(dispatch::get(box, "Text").toString(), "Plain bold it ul red mono big\r\ncentred\r\nbullet\r\nright");
  EXPECT_EQ(dispatch::defaultValue(box).toString(), f->box().Text());
  EXPECT_EQ(richErrorOf([&] { dispatch::get(box, "Caption"); }), 438);
  EXPECT_EQ(richErrorOf([&] { dispatch::let(box, "SelRed", Variant(true)); }), 438);
}

TEST_F(RichTextBoxTest, SelectionAttributesReadNullWhenMixed) {
  auto f = make<frmRich>();
  f->loadForm();
  const ObjectRef box = f->box().self();
  dispatch::let(box, "TextRTF", Variant(kSample));
  struct Case {
    int32_t start;
    int32_t length;
    const char* member;
    Variant expected;  // Null: mixed
  };
  const Variant null = Variant::null();
  const Case cases[] = {
      {6, 4, "SelBold", Variant(true)},
      {0, 5, "SelBold", Variant(false)},
      {4, 4, "SelBold", null},
      {7, 0, "SelBold", Variant(true)},  // an empty selection: the character before it
      {6, 0, "SelBold", Variant(false)},
      {11, 2, "SelItalic", Variant(true)},
      {10, 3, "SelItalic", null},
      {14, 2, "SelUnderline", Variant(true)},
      {13, 3, "SelUnderline", null},
      {17, 3, "SelColor", Variant(int32_t{255})},
      {16, 4, "SelColor", null},
      {21, 4, "SelFontName", Variant("Courier New")},
      {0, 5, "SelFontName", Variant("Arial")},
      {20, 5, "SelFontName", null},
      {26, 3, "SelFontSize", Variant(16.0f)},
      {0, 5, "SelFontSize", Variant(10.0f)},
      {0, 29, "SelFontSize", null},
      {31, 1, "SelIndent", Variant(int32_t{400})},
      {0, 1, "SelIndent", Variant(int32_t{0})},
      {20, 15, "SelIndent", null},
      {31, 0, "SelAlignment", Variant(int16_t{2})},
      {48, 1, "SelAlignment", Variant(int16_t{1})},
      {0, 53, "SelAlignment", null},
      {40, 1, "SelBullet", Variant(true)},
      {38, 2, "SelBullet", Variant(false)},  // the CR LF ending the paragraph before
      {44, 6, "SelBullet", null},
      {29, 2, "SelText", Variant("\r\n")},
  };
  for (const Case& c : cases) {
    dispatch::let(box, "SelStart", Variant(c.start));
    dispatch::let(box, "SelLength", Variant(c.length));
    const Variant v = dispatch::get(box, c.member);
    const std::string where = std::string(c.member) + " at " + std::to_string(c.start) + "+" + std::to_string(c.length);
    if (c.expected.isNull()) {
      EXPECT_TRUE(v.isNull()) << where << ": " << v.toString();
    } else {
      ASSERT_FALSE(v.isNull()) << where;
      EXPECT_EQ(v.type(), c.expected.type()) << where;
      EXPECT_EQ(v.toString(), c.expected.toString()) << where;
    }
  }
  // A let of Null is 94 for every attribute, whatever the selection; bad values 380.
  dispatch::let(box, "SelStart", Variant(int32_t{0}));
  dispatch::let(box, "SelLength", Variant(int32_t{10}));
  for (const char* member : {"SelBold", "SelItalic", "SelUnderline", "SelBullet", "SelFontName", "SelFontSize",
                             "SelColor", "SelIndent", "SelAlignment"})
    EXPECT_EQ(richErrorOf([&] { dispatch::let(box, member, null); }), 94) << member;
  const std::pair<const char*, Variant> refused[] = {
      {"SelAlignment", Variant(int32_t{3})}, {"SelIndent", Variant(int32_t{-1})},
      {"SelFontSize", Variant(int32_t{0})},  {"SelFontName", Variant("")},
      {"SelStart", Variant(int32_t{-1})},
  };
  for (const auto& r : refused)
    EXPECT_EQ(richErrorOf([&] { dispatch::let(box, r.first, r.second); }), 380) << r.first;
  EXPECT_EQ(f->box().Text().size(), 53u);  // nothing changed
}

TEST_F(RichTextBoxTest, MembersChangeTheSelectionAndRaiseEvents) {
  auto f = make<frmRich>();
  f->loadForm();
  RichTextBox& b = f->box();
  f->take();
  b.setText("one two\r\nthree");
  EXPECT_EQ(f->take(), (Log{"rtfText_Change", "rtfText_SelChange"}));
  b.setSelStart(4);
  b.setSelLength(3);
  EXPECT_EQ(f->take(), (Log{"rtfText_SelChange", "rtfText_SelChange"}));
  EXPECT_EQ(b.SelText(), "two");
  b.setSelBold(Variant(true));
  b.setSelColor(Variant(int32_t{0x00FF00}));
  b.setSelFontSize(Variant(14.5));
  b.setSelFontName(Variant("Courier New"));
  EXPECT_TRUE(f->take().empty());  // formatting is no text change
  b.setSelText("2");
  EXPECT_EQ(f->take(), (Log{"rtfText_Change", "rtfText_SelChange"}));
  EXPECT_EQ(b.Text(), "one 2\r\nthree");
  EXPECT_EQ(b.SelStart(), 5);
  // The replacement takes the replaced text's format.
  b.setSelStart(4);
  b.setSelLength(1);
  EXPECT_TRUE(b.SelBold().toBool());
  EXPECT_EQ(b.SelColor().toLong(), 0x00FF00);
  EXPECT_EQ(b.SelFontSize().toDouble(), 14.5);
  EXPECT_EQ(b.SelFontName().toString(), "Courier New");
  // Paragraph attributes reach every paragraph the selection touches; positions count CR LF.
  b.setSelStart(2);
  b.setSelLength(6);
  b.setSelAlignment(Variant(int32_t{2}));
  b.setSelBullet(Variant(true));
  b.setSelStart(9);
  EXPECT_EQ(b.SelAlignment().toLong(), 2);
  EXPECT_TRUE(b.SelBullet().toBool());
  EXPECT_EQ(b.Text(), "one 2\r\nthree");
  // An empty selection's format goes to the next typed character only.
  b.setSelStart(static_cast<int32_t>(b.Text().size()));
  b.setSelItalic(Variant(true));
  EXPECT_TRUE(b.SelItalic().toBool());
  b.setSelText("!");
  b.setSelStart(static_cast<int32_t>(b.Text().size()) - 1);
  b.setSelLength(1);
  EXPECT_TRUE(b.SelItalic().toBool());
  // The window's text is the box's.
  user::SetWindowTextA(b.window(), "by message");
  EXPECT_EQ(b.Text(), "by message");
  char buffer[32] = {};
  EXPECT_EQ(user::GetWindowTextA(b.window(), buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "by message");
  // A TextRTF let of something that is not RTF is plain text, without an error.
  f->take();
  dispatch::let(b.self(), "TextRTF", Variant("plain {text} with \\ and\r\ntwo lines"));
  EXPECT_EQ(b.Text(), "plain {text} with \\ and\r\ntwo lines");
  EXPECT_EQ(b.TextRTF().substr(0, 6), "{\\rtf1");
  EXPECT_EQ(f->take(), (Log{"rtfText_Change", "rtfText_SelChange"}));
}

// The editor control's toolbar commands, as it runs them through late binding.
void richToggle(const ObjectRef& box, const char* member) {
  const Variant v = dispatch::get(box, member);
  // True when it was False; False when it was True or mixed.
  dispatch::let(box, member, Variant(!v.isNull() && !v.toBool()));
}
void richIndentStep(const ObjectRef& box, int32_t step) {
  try {
    const Variant v = dispatch::get(box, "SelIndent");
    if (v.isNull()) dispatch::let(box, "SelIndent", Variant::null());
    dispatch::let(box, "SelIndent", Variant(v.toLong() + step));
  } catch (const Error&) {
    dispatch::let(box, "SelIndent", Variant(int32_t{0}));
  }
}

TEST_F(RichTextBoxTest, ToolbarEdgeCasesOfTheEditor) {
  auto f = make<frmRich>();
  f->loadForm();
  RichTextBox& b = f->box();
  const ObjectRef box = b.self();
  b.setText("hello world\r\nsecond line");
  // A partly bold selection toggles off; a plain one on.
  b.setSelStart(0);
  b.setSelLength(5);
  b.setSelBold(Variant(true));
  b.setSelStart(3);
  b.setSelLength(5);
  EXPECT_TRUE(b.SelBold().isNull());
  richToggle(box, "SelBold");
  EXPECT_FALSE(b.SelBold().toBool());
  b.setSelStart(0);
  b.setSelLength(11);
  EXPECT_TRUE(b.SelBold().isNull());  // "hel" is still bold
  richToggle(box, "SelBold");
  EXPECT_FALSE(b.SelBold().isNull());
  EXPECT_FALSE(b.SelBold().toBool());
  richToggle(box, "SelBold");
  EXPECT_TRUE(b.SelBold().toBool());
  richToggle(box, "SelBullet");
  EXPECT_TRUE(b.SelBullet().toBool());
  // Two indents add 400 twips; removing from 0 fails and resets to 0.
  richIndentStep(box, 200);
  richIndentStep(box, 200);
  EXPECT_EQ(b.SelIndent().toLong(), 400);
  // Mixed indents: the step fails on Null and both paragraphs go back to 0.
  b.setSelStart(0);
  b.setSelLength(20);
  EXPECT_TRUE(b.SelIndent().isNull());
  richIndentStep(box, 200);
  EXPECT_EQ(b.SelIndent().toLong(), 0);
  richIndentStep(box, -200);
  EXPECT_EQ(b.SelIndent().toLong(), 0);
  b.setSelStart(15);
  EXPECT_EQ(b.SelIndent().toLong(), 0);
}

draw::Picture richPicture(int w, int h) {
  draw::Image image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.pixels.push_back(0xFF000000u | (static_cast<uint32_t>(x * 255 / w) << 16) |
                             (static_cast<uint32_t>(y * 255 / h) << 8) | 0x40u);
  return draw::Picture::fromBitmap(std::move(image));
}

TEST_F(RichTextBoxTest, TypingUndoAndPasteOfTextAndPictures) {
  auto f = make<frmRich>();
  f->loadForm();
  f->show();
  RichTextBox& b = f->box();
  b.setText("start ");
  b.setSelStart(6);
  b.setSelBold(Variant(true));
  TestDriver::type("frmRich.rtfText", "bold");
  pump();
  EXPECT_EQ(b.Text(), "start bold");
  b.setSelStart(7);
  b.setSelLength(2);
  EXPECT_TRUE(b.SelBold().toBool());
  // Ctrl+Z takes back the typing as one edit.
  b.setSelStart(10);
  TestDriver::keys("^z");
  pump();
  EXPECT_EQ(b.Text(), "start ");
  EXPECT_FALSE(TestDriver::waiting());
  // Enter makes a paragraph; Backspace takes its CR LF whole; Shift+Home selects to the line start.
  TestDriver::keys("a{ENTER}b");
  pump();
  EXPECT_EQ(b.Text(), "start a\r\nb");
  TestDriver::keys("{LEFT}{BS}");
  pump();
  EXPECT_EQ(b.Text(), "start ab");
  TestDriver::keys("{END}+{HOME}");
  pump();
  EXPECT_EQ(b.SelText(), "start ab");
  // Paste of text replaces the selection; undo brings it back.
  user::clipboard::clear();
  user::clipboard::setText("pasted\r\ntext");
  TestDriver::keys("^v");
  pump();
  EXPECT_EQ(b.Text(), "pasted\r\ntext");
  TestDriver::keys("^z");
  pump();
  EXPECT_EQ(b.Text(), "start ab");
  // A picture on the clipboard is embedded as one character, written as PNG.
  user::clipboard::clear();
  user::clipboard::setPicture(richPicture(24, 16));
  b.setSelStart(6);
  TestDriver::keys("^v");
  pump();
  user::clipboard::clear();
  EXPECT_EQ(b.Text(), std::string("start ") + rich::kPictureChar + "ab");
  ASSERT_EQ(b.document().pictures().size(), 1u);
  const std::string rtf = b.TextRTF();
  EXPECT_NE(rtf.find("\\pngblip"), std::string::npos);
  // It survives a trip through TextRTF and shows at its own size.
  b.setTextRTF(rtf);
  ASSERT_EQ(b.document().pictures().size(), 1u);
  const rich::PictureData& p = *b.document().pictures()[0];
  EXPECT_EQ(draw::decodePng(p.bytes).images.at(0).width, 24);
  EXPECT_EQ(p.goalWidth, 24 * 15);
  // Copy puts plain and rich text on the clipboard; a paste of it keeps the formats.
  b.setText("copy me");
  b.setSelStart(0);
  b.setSelLength(4);
  b.setSelItalic(Variant(true));
  TestDriver::keys("^c{END}^v");
  pump();
  EXPECT_EQ(b.Text(), "copy mecopy");
  b.setSelStart(7);
  b.setSelLength(4);
  EXPECT_TRUE(b.SelItalic().toBool());
  EXPECT_EQ(user::clipboard::text().value_or(""), "copy");
  // A click puts the caret; the box took the focus.
  TestDriver::clickAt("frmRich.rtfText", 5, 8);
  pump();
  EXPECT_EQ(b.SelStart(), 0);
  EXPECT_EQ(b.SelLength(), 0);
}

// A box worth looking at: fonts, colours, bullets, an indent, alignments and two pictures.
void richFillSample(frmRich& f) {
  RichTextBox& b = f.box();
  b.setTextRTF(
      R"({\rtf1\ansi\deff0{\fonttbl{\f0 DejaVu Sans;}{\f1 DejaVu Serif;}}{\colortbl ;\red200\green0\blue0;\red0\green90\blue200;})"
      R"(\pard\f0\fs24{\b Rich text} in {\i several} {\ul styles}, \cf1 red\cf0  and \cf2 blue\cf0 .\par)"
      R"(\pard{\*\pn\pnlvlblt{\pntxtb\'95}}\li360 first bullet\par second bullet\par)"
      R"(\pard\qc\f1\fs32 A centred heading\par)"
      R"(\pard\qr\f0\fs20 right-aligned small text\par)"
      R"(\pard pictures: })");
  b.setSelStart(static_cast<int32_t>(b.Text().size()));
  user::clipboard::clear();
  user::clipboard::setPicture(richPicture(40, 30));
  b.SetFocus();
  TestDriver::keys("^v ^v");
  user::clipboard::clear();
}

std::string richScreenshotPath(const std::string& name) {
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  return (std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / name).string();
}

TEST_F(RichTextBoxTest, HeadlessPictureOfAFilledBox) {
  auto f = make<frmRich>();
  f->loadForm();
  f->show();
  richFillSample(*f);
  pump();
  const std::string png = richScreenshotPath("richtext-headless.png");
  ASSERT_TRUE(TestDriver::snapshot("frmRich", png));
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const draw::DecodeResult shot = draw::decodePng(bytes);
  ASSERT_TRUE(shot.ok());
  // The red of "red" and the pictures' blue-green show inside the box.
  size_t red = 0;
  size_t picture = 0;
  for (uint32_t px : shot.images[0].pixels) {
    const uint32_t rgb = px & 0xFFFFFFu;
    if ((rgb >> 16) > 0x90u && ((rgb >> 8) & 0xFFu) < 0x50u && (rgb & 0xFFu) < 0x50u) ++red;
    if ((rgb & 0xFFu) == 0x40u && ((rgb >> 8) & 0xFFu) > 0x80u) ++picture;
  }
  EXPECT_GT(red, 10u);
  EXPECT_GT(picture, 100u);
}

int richSdlScenario() {
  if (!user::useBackend("sdl")) {
    std::fprintf(stderr, "rich text under Xvfb: the SDL back end did not start\n");
    return 1;
  }
  auto f = make<frmRich>();
  f->loadForm();
  f->setLeft(600);
  f->setTop(600);
  f->show();
  richFillSample(*f);
  EventLoop::current().waitFor(std::chrono::milliseconds(500));
  const bool ok = TestDriver::snapshot("frmRich", richScreenshotPath("richtext-sdl.png"));
  resetFormsForTests();
  user::useBackend("headless");
  return ok ? 0 : 1;
}

TEST_F(RichTextBoxTest, PictureOfAFilledBoxThroughTheSdlBackEndUnderXvfb) {
  if (!test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb missing";
  test::XvfbServer server("1280x1024x24");
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  const int result = test::runOnDisplay(server, richSdlScenario);
  ASSERT_NE(result, -1) << "the scenario crashed";
  EXPECT_EQ(result, 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::forms
