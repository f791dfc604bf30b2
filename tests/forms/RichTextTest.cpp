// The rich-text document and its RTF reader and writer: hand-written documents read to the plain
// text another reader (unrtf) gives, attributes land on the characters they belong to, documents of
// our writer read back the same, edits keep attributes on their characters, and hostile input stays
// bounded.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/draw/PngWriter.h"
#include "platform/forms/RichText.h"
#include "tests/support/TempFolder.h"

namespace zrv::forms::rich {
namespace {

// Reads the file in binary mode, so its CR LF pairs and its bytes above 0x7F reach the reader
// unchanged. A file that cannot be opened gives an empty string, not an error, so a wrong name
// shows up only in the comparison that follows.
std::string rtfFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZRV_FORMS_FIXTURES) / "rtf" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// unrtf's plain text of a file: its header up to the dashed line dropped, LF made CR LF. It runs in
// a folder of its own, where it leaves the pictures it finds.
std::string unrtfText(const std::string& path, const test::TempFolder& dir) {
  // The cd makes the pictures unrtf writes land in the temporary folder, and && keeps unrtf from
  // running anywhere else should the cd fail. The quotes let both paths hold spaces.
  const std::string command = "cd '" + dir.path().string() + "' && /usr/bin/unrtf --text '" + path + "' 2>/dev/null";
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  ::pclose(p);
  const size_t dashes = out.find("\n-----------------");
  // The search starts at dashes + 1 to step over the line feed in front of the dashes; from dashes
  // itself it would find that same line feed and leave the dashed line in the text. With no line
  // end after the dashes, npos + 1 wraps to 0 and nothing is erased.
  if (dashes != std::string::npos) out.erase(0, out.find('\n', dashes + 1) + 1);
  std::string text;
  for (char c : out) {
    if (c == '\n') text += "\r\n";
    else text.push_back(c);
  }
  return text;
}

// Applied to both sides of the comparison, so line ends at the very end of the text do not count.
// Line ends inside the text and trailing spaces still do.
std::string rtfTrim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

TEST(RichTextReader, PlainTextOfHandWrittenDocumentsEqualsUnrtf) {
  if (!std::filesystem::exists("/usr/bin/unrtf")) GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh)";
  test::TempFolder dir;
  for (const char* name : {"letter.rtf", "features.rtf", "minimal.rtf"}) {
    const std::string path = (std::filesystem::path(ZRV_FORMS_FIXTURES) / "rtf" / name).string();
    const std::string expected = rtfTrim(unrtfText(path, dir));
    // Nothing comes back when the command cannot be started or prints no text. Stopping here keeps
    // an empty reference from matching a reader that also returned nothing.
    ASSERT_FALSE(expected.empty()) << name;
    EXPECT_EQ(rtfTrim(readRtf(rtfFixture(name)).text()), expected) << name;
  }
}

// The attributes of the characters that hold a piece of text.
struct Span {
  const char* piece;
  bool bold;
  bool italic;
  bool underline;
  // Red is in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
  uint32_t colour;
  // Compared by name, because a format holds only an index into the font table of its document.
  const char* font;
  // A twip is a twentieth of a point, so 200 is 10 pt and 280 is 14 pt.
  int32_t sizeTwips;
};

TEST(RichTextReader, AttributesLandOnTheirCharacters) {
  const Document d = readRtf(rtfFixture("letter.rtf"));
  const Span spans[] = {
      {"Dear reader", false, false, false, 0, "Arial", 200},
      {"figures", true, false, false, 0, "Arial", 200},
      {" of the ", false, false, false, 0, "Arial", 200},
      {"third", false, true, false, 0, "Arial", 200},
      {"red", false, false, false, 0x0000FF, "Arial", 200},
      {"forecast", false, false, true, 0, "Arial", 200},
      {"blue", false, false, false, 0xFF0000, "Arial", 200},
      {"Centred in another font", false, false, false, 0, "Times New Roman", 280},
      {"K\xe4se", false, false, false, 0, "Arial", 200},
  };
  for (const Span& s : spans) {
    // Takes the first occurrence, so a piece added to the table must not appear earlier in the
    // letter with other attributes.
    const size_t at = d.text().find(s.piece);
    ASSERT_NE(at, std::string::npos) << s.piece;
    // Goes through each byte of the piece, since a run that starts late or ends early would go
    // unnoticed if only the first one were looked at.
    for (size_t i = at; i < at + std::string(s.piece).size(); ++i) {
      const CharFormat& f = d.runs()[d.runAt(i)].format;
      EXPECT_EQ(f.bold, s.bold) << s.piece;
      EXPECT_EQ(f.italic, s.italic) << s.piece;
      EXPECT_EQ(f.underline, s.underline) << s.piece;
      EXPECT_EQ(f.colour, s.colour) << s.piece;
      EXPECT_EQ(d.fontName(f.font), s.font) << s.piece;
      EXPECT_EQ(f.sizeTwips, s.sizeTwips) << s.piece;
    }
  }
  // An ASSERT, because the subscripts below would run past the vector if there were fewer
  // paragraphs.
  ASSERT_EQ(d.paragraphs().size(), 4u);
  EXPECT_EQ(d.paragraphs()[0], ParaFormat{});
  EXPECT_EQ(d.paragraphs()[1].indent, 720);
  // Alignment 2 is centred and 1 is right; the default ParaFormat has 0.
  EXPECT_EQ(d.paragraphs()[2].alignment, 2);
  EXPECT_EQ(d.paragraphs()[3], ParaFormat{});
  // A paragraph's characters know their paragraph across the CR LF that ends the one before.
  const size_t centred = d.text().find("Centred");
  EXPECT_EQ(d.paragraphAt(centred), 2u);
  EXPECT_EQ(d.paragraphAt(centred - 1), 1u);  // the LF
  EXPECT_EQ(d.paragraphAt(centred - 2), 1u);  // the CR
}

TEST(RichTextReader, CharactersBulletsAndIndents) {
  struct Case {
    const char* rtf;
    const char* text;
  };
  const Case cases[] = {
      {R"({\rtf1 A\u228?B{\uc2\u8364\'80\'80}C\u-3913?D})", "A\xe4" "B\x80" "C?D"},
      {R"({\rtf1 \uc0\u246 x})", "\xf6x"},
      {R"({\rtf1 a\tab b\emdash c\endash d\lquote e\rquote f\ldblquote g\rdblquote h\bullet i\~j\_k\-l})",
       "a\tb\x97" "c\x96" "d\x91" "e\x92" "f\x93g\x94h\x95i\xa0j-kl"},
      {R"({\rtf1 x\'0dy\'0az})", "xyz"},
      {R"({\rtf1 one\par two\line three\page four})", "one\r\ntwo\r\nthree\r\nfour"},
      {R"({\rtf1 kept\par\par})", "kept\r\n"},
      {R"({\rtf1 {\pntext\'b7\tab}{\*\pn\pnlvlblt{\pntxtb\'b7}}item})", "item"},
      {R"({\rtf1 a{\*\unknown b{c}d}e{\stylesheet{x;}}f})", "aef"},
      {"not rtf at all", ""},
      {R"({\rtf1 before}after)", "before"},
  };
  for (const Case& c : cases) EXPECT_EQ(readRtf(c.rtf).text(), c.text) << c.rtf;

  const Document d = readRtf(
      R"({\rtf1\pard{\pntext\'b7\tab}{\*\pn\pnlvlblt\pnindent0{\pntxtb\'b7}}\fi-360\li720 first\par)"
      R"(\pard\li400\qr second\par\pard\ls1 third\par\pard plain})");
  ASSERT_EQ(d.paragraphs().size(), 4u);
  EXPECT_TRUE(d.paragraphs()[0].bullet);
  // The indent is where the first line starts: \li720 with \fi-360 gives 720 - 360 = 360. The
  // hanging value of 360 puts the later lines back at 720.
  EXPECT_EQ(d.paragraphs()[0].indent, 360);
  EXPECT_EQ(d.paragraphs()[0].hanging, 360);
  EXPECT_FALSE(d.paragraphs()[1].bullet);
  EXPECT_EQ(d.paragraphs()[1].indent, 400);
  EXPECT_EQ(d.paragraphs()[1].alignment, 1);
  // This paragraph has no \pntext or \pn group; \ls1 alone makes it a bullet, and the \pard after
  // it clears that for the last one.
  EXPECT_TRUE(d.paragraphs()[2].bullet);
  EXPECT_EQ(d.paragraphs()[3], ParaFormat{});
}

TEST(RichTextReader, BytesAreReadInTheDeclaredCodePage) {
  struct Case {
    const char* what;
    const char* rtf;
    const char* text;
  };
  // The text is held as 1252 bytes, whatever page the input declares. In the first case 1250 turns
  // \'bf, \'b3 and \'e6 into Polish letters that 1252 lacks, giving ?, while \'f3 and \'e4 are the
  // same in both pages; the raw byte 0xBF is converted like an escaped one. In the second, \'e0 is
  // a Cyrillic letter inside the group and reads as ?, but after the group it is the 1252
  // character again.
  const Case cases[] = {
      {"Polish: what 1252 lacks becomes ?", "{\\rtf1\\ansi\\ansicpg1250 Za\\'bf\\'f3\\'b3\\'e6 \\'e4 lit\xbfx}",
       "Za?\xf3?? \xe4 lit?x"},
      {"a font's character set rules inside its group",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Arial Cyr;}}"
       "a\\'e0{\\f1 \\'e0\\'ab}\\'e0}",
       "a\xe0?\xab\xe0"},
      {"double-byte characters are one character each", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4 x}", "?? x"},
      {"the fallback bytes after \\u are skipped whole", "{\\rtf1\\ansi\\ansicpg936\\uc2\\u20013\\'d6\\'d0x}", "?x"},
      {"symbol fonts keep their bytes",
       "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 \\'b3}", "\xb3"},
      {"a code page the host cannot convert reads as 1252", "{\\rtf1\\ansi\\ansicpg99999 \\'e4}", "\xe4"},
      {"1252 stays as it is", "{\\rtf1\\ansi\\ansicpg1252 \\'80\\'81\\'e4}", "\x80\x81\xe4"},
  };
  for (const Case& c : cases) EXPECT_EQ(readRtf(c.rtf).text(), c.text) << c.what;

  // A font's name is decoded with the font's own character set: 238 selects code page 1250, where
  // \'b3 has no match in 1252 and \'e4 has.
  const Document d = readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Czcionka\\'b3\\'e4;}}\\f0 x}");
  EXPECT_EQ(d.fontName(d.runs().back().format.font), "Czcionka?\xe4");
}

std::vector<uint8_t> rtfSmallPng() {
  draw::Image image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
  return draw::encodePng(image);
}

TEST(RichTextWriter, DocumentsReadBackWithTheSameTextAndRuns) {
  struct Case {
    const char* name;
    std::function<Document()> build;
  };
  const Case cases[] = {
      {"empty", [] { return Document(); }},
      {"special characters",
       [] {
         // Braces and backslashes are RTF syntax, so they come back as text only if the writer
         // escapes them.
         Document d;
         d.replace(0, 0, "braces {} and \\ backslash\ttab \x80\xe4\xff \x01 ctrl; 1234 digits", CharFormat{});
         return d;
       }},
      {"formats, fonts and colours",
       [] {
         Document d;
         CharFormat f;
         // The index belongs to the font table of this document, so the name is looked up in d
         // before the format is used.
         f.font = d.fontIndex("Arial");
         d.append("plain ", f);
         CharFormat b = f;
         b.bold = true;
         b.colour = 0x0000FF;
         d.append("bold red", b);
         CharFormat i = f;
         i.italic = i.underline = true;
         i.font = d.fontIndex("Courier New");
         i.sizeTwips = 360;
         d.append(" 18pt italic", i);
         // The CR LF that ends a paragraph has a character format too, here the italic one, and
         // has to read back in that run.
         d.endParagraph(i, ParaFormat{});
         d.append("next", f);
         return d;
       }},
      {"paragraph formats and a trailing empty paragraph",
       [] {
         Document d;
         d.append("bullet", CharFormat{});
         // The values are indent, hanging, alignment and bullet, in that order.
         d.endParagraph(CharFormat{}, ParaFormat{360, 360, 0, true});
         d.append("indented and right", CharFormat{});
         d.endParagraph(CharFormat{}, ParaFormat{1440, 0, 1, false});
         d.append("centred", CharFormat{});
         d.endParagraph(CharFormat{true, false, false, 0, 240, 0x00FF00}, ParaFormat{0, 0, 2, false});
         // The last endParagraph leaves an empty fourth paragraph. It has no characters, yet its
         // indent and bullet must survive writing and reading.
         d.setLastParagraph(ParaFormat{200, 0, 0, true});
         return d;
       }},
      {"pictures",
       [] {
         Document d;
         d.append("before ", CharFormat{});
         PictureData png;
         png.bytes = rtfSmallPng();
         png.pixelWidth = 3;
         png.pixelHeight = 2;
         // The goal size is in twips at 15 to the pixel: 3 pixels give 45 and 2 give 30.
         png.goalWidth = 45;
         png.goalHeight = 30;
         d.appendPicture(png, CharFormat{});
         PictureData jpeg;
         jpeg.kind = PictureKind::Jpeg;
         jpeg.bytes = {0xFF, 0xD8, 0xFF, 0xD9};
         d.appendPicture(jpeg, CharFormat{});
         PictureData dib;
         dib.kind = PictureKind::Dib;
         dib.bytes = std::vector<uint8_t>(64, 0x5A);
         d.appendPicture(dib, CharFormat{});
         d.append(" after", CharFormat{});
         return d;
       }},
  };
  for (const Case& c : cases) {
    const Document d = c.build();
    const std::string rtf = writeRtf(d);
    const Document back = readRtf(rtf);
    EXPECT_EQ(back.text(), d.text()) << c.name << "\n" << rtf;
    EXPECT_TRUE(back == d) << c.name << "\n" << rtf;
    // Writing what was read must give the same bytes, so repeated loading and saving does not
    // change a document.
    EXPECT_EQ(writeRtf(back), rtf) << c.name;
  }
}

TEST(RichTextDocument, EditsKeepAttributesOnTheirCharacters) {
  Document d;
  CharFormat bold;
  bold.bold = true;
  d.append("ab", CharFormat{});
  d.endParagraph(CharFormat{}, ParaFormat{0, 0, 2, false});
  d.append("cd", bold);
  d.setLastParagraph(ParaFormat{300, 0, 0, false});
  // A lone LF becomes CR LF; the new paragraph takes the format of the one it was cut from.
  size_t end = d.replace(1, 0, "X\nY", CharFormat{});
  // replace returns the position after the inserted text: X, CR, LF and Y are four characters from
  // 1, so 5.
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(d.text(), "aX\r\nYb\r\ncd");
  ASSERT_EQ(d.paragraphs().size(), 3u);
  EXPECT_EQ(d.paragraphs()[1].alignment, 2);
  EXPECT_EQ(d.paragraphs()[2].indent, 300);
  // Position 7 is the LF of the second CR LF, still plain; 8 is the c, where the bold run starts.
  EXPECT_FALSE(d.runs()[d.runAt(7)].format.bold);
  EXPECT_TRUE(d.runs()[d.runAt(8)].format.bold);
  EXPECT_EQ(d.runs()[d.runAt(8)].start, 8u);
  // An edge inside a CR LF takes the pair whole; joining paragraphs drops the later one's format.
  end = d.replace(7, 1, "", CharFormat{});
  EXPECT_EQ(d.text(), "aX\r\nYbcd");
  // The deletion asked for at 7 began at 6, where the CR stood, so 6 is what comes back.
  EXPECT_EQ(end, 6u);
  ASSERT_EQ(d.paragraphs().size(), 2u);
  EXPECT_TRUE(d.runs()[d.runAt(6)].format.bold);
  // Formatting across a paragraph end, then a slice that starts on its LF.
  d.formatCharacters(1, 4, [](CharFormat& f) { f.italic = true; });
  EXPECT_TRUE(d.runs()[d.runAt(3)].format.italic);
  EXPECT_FALSE(d.runs()[d.runAt(4)].format.italic);
  const Document s = d.slice(3, 6);
  EXPECT_EQ(s.text(), "\r\nYb");
  EXPECT_TRUE(s.runs()[s.runAt(0)].format.italic);
  // Emptied, the document keeps the given format for what is typed next.
  d.replace(0, d.size(), "", bold);
  EXPECT_EQ(d.text(), "");
  // Even an empty document has one run and one paragraph, so the first of each can be read without
  // a check.
  EXPECT_EQ(d.runs().size(), 1u);
  EXPECT_TRUE(d.runs()[0].format.bold);
  EXPECT_EQ(d.paragraphs().size(), 1u);
}

TEST(RichTextReader, HostileInputStaysBounded) {
  // Text nested this deep is dropped, but the braces must still be matched for the reader to find
  // its way back to the tail. The space before tail is text, since the one after \rtf1 has already
  // ended that control word.
  const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " tail}";
  const Document d = readRtf(deep);
  EXPECT_EQ(d.text().find("deep"), std::string::npos);
  EXPECT_EQ(d.text(), " tail");

  struct Case {
    std::string rtf;
    std::string text;
  };
  // In the first case \bin5 takes x, y, }, b and }, so c is still in the inner group, the last
  // brace closes that group and the input ends with the outer one open. A picture that is kept
  // takes one character, read as ?, whatever size it claims; metafiles and a picture without data
  // leave nothing.
  const Case cases[] = {
      {"{\\rtf1 a{\\bin5 xy}b}c}", "ac"},  // \bin takes five bytes, braces included
      {"{\\rtf1 a\\bin999999999 xyz", "a"},                   // more than the input holds
      {"{\\rtf1 \\fs99999999999999999999 big\\f-99999999999 x}", "bigx"},
      {"{\\rtf1 {\\pict\\pngblip\\picw99999999\\pich99999999 89504e47}t}", "?t"},
      {"{\\rtf1 {\\pict\\wmetafile8 0102}{\\pict\\emfblip 0102}{\\pict\\pngblip}w}", "w"},
      {"{\\rtf1 {\\object{\\*\\objdata 0102}{\\result r}}{\\pict\\pngblip\\bin3 \x89PN}}", "r?"},
      {"{\\rtf1 \\'zz\\'4", ""},
      {"{\\rtf1 \\u", ""},
      {"{\\rtf1 x\\", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(readRtf(c.rtf).text(), c.text) << c.rtf;
  // Picks the \object case by its position, so a case added before it means changing this index.
  const Document pictured = readRtf(cases[5].rtf);
  ASSERT_EQ(pictured.pictures().size(), 1u);
  EXPECT_EQ(pictured.pictures()[0]->bytes, (std::vector<uint8_t>{0x89, 'P', 'N'}));
}

}  // namespace
}  // namespace zrv::forms::rich
