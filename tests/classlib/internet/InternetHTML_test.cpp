// The HTML tool: the entity tables both ways and every byte through them, rich text to HTML, and
// pages packed with their files into an archive and unpacked again, including archives whose
// entry names try to leave the destination folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "classlib/internet/cls_Internet.h"
#include "classlib/internet/cls_InternetHTML.h"
#include "classlib/resources/cls_Archive.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// An output stream creates no folders, so the parents are made first. The temporary stream closes
// at the end of its statement, so the file can be read as soon as this returns.
void spill(const std::string& host, const std::string& content) {
  fs::create_directories(fs::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << content;
}

// Names match by exact case: <BR> and <br> become CR LF, while <Br> and &AUML; stay. In
// "&&lt;<<br>" the first & starts no known entity and is copied, then &lt; gives <, the next < is
// copied and <br> ends the line.
TEST(InternetHTML, Html2TextDecodesItsTableOnceFromLeftToRight) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a<BR>b<br>c<Br>", "a\r\nb\r\nc<Br>"},
      {"&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;&szlig;&euro;", "\xC4\xE4\xD6\xF6\xDC\xFC\xDF\x80"},
      {"&lt;b&gt; &amp; &quot;x&quot;", "<b> & \"x\""},
      {"&amp;lt;", "&lt;"},      // what decoding produced is not decoded again
      {"&amp;quot;", "&quot;"},  // the same for the quote entity
      {"&nbsp;&#228;&AUML;&lt", "&nbsp;&#228;&AUML;&lt"},
      {"&&lt;<<br>", "&<<\r\n"},
      {"", ""},
  };
  auto html = mdl_Global::hInternet()->HTML();
  for (const auto& c : cases) EXPECT_EQ(html->HTML2TEXT(c.in), c.out) << c.in;
}

// CR alone produces <br> and LF is dropped, which is why CR LF gives one break and "a\nb\rc"
// becomes "ab<br>c". Bytes outside the table, such as the apostrophe and \xE9, pass unchanged.
TEST(InternetHTML, Text2HtmlEncodesItsTable) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\r\nb\r\n", "a<br>b<br>"},
      {"a\nb\rc", "ab<br>c"},
      {"<&>\"'", "&lt;&amp;&gt;&quot;'"},
      {"\xC4\xE4\xD6\xF6\xDC\xFC\xDF\x80", "&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;&szlig;&euro;"},
      {"\xE9\xA0\t", "\xE9\xA0\t"},
      {"", ""},
  };
  auto html = make<cls_InternetHTML>();
  for (const auto& c : cases) EXPECT_EQ(html->TEXT2HTML(c.in), c.out) << c.in;
  // Late-bound calls find the method whatever the case of the name.
  EXPECT_EQ(dispatch::invoke(html, "text2html", std::string("x<y")).toString(), "x&lt;y");
}

TEST(InternetHTML, EveryByteValueComesBackWithCrLfLineEnds) {
  std::string text;
  for (int b = 0; b < 256; ++b) {
    // These two do not survive alone, so they enter the text as pairs, after each byte value
    // divisible by 16.
    if (b == '\r' || b == '\n') continue;
    text.push_back(static_cast<char>(b));
    if (b % 16 == 0) text += "\r\n";
  }
  // Text that already looks like markup must return literally: "&lt;" is encoded as "&amp;lt;",
  // and decoding takes off just that one layer.
  text += "&lt; &amp;amp; <br> <BR>\r\n\r\n";
  auto html = make<cls_InternetHTML>();
  EXPECT_EQ(html->HTML2TEXT(html->TEXT2HTML(text)), text);
  // A lone CR comes back as CR LF, a lone LF is lost.
  EXPECT_EQ(html->HTML2TEXT(html->TEXT2HTML("a\rb\nc")), "a\r\nbc");
}

TEST(InternetHTML, LongTextsAreEncodedCharacterByCharacter) {
  // Long texts are looked at sixteen bytes at a time: every byte, at every place within such a
  // block, between plain runs, next to another changed byte and in the short tail, is encoded as
  // when it stands alone.
  auto html = make<cls_InternetHTML>();
  // One-byte texts are shorter than a block, so their results serve as the reference for the long
  // ones.
  std::string alone[256];
  for (int b = 0; b < 256; ++b) alone[b] = html->TEXT2HTML(std::string(1, static_cast<char>(b)));
  // Shifts 0 to 16 move the text through all sixteen places in a block and once past its end.
  for (size_t shift = 0; shift < 17; ++shift) {
    std::string text(shift, 'x'), expected(shift, 'x');
    for (int b = 0; b < 256; ++b)
      for (int repeat = 0; repeat < 1 + b % 3; ++repeat) {
        text.push_back(static_cast<char>(b));
        expected += alone[b];
        // Byte 5, for example, is added three times (1 + 5 % 3), each time followed by a plain
        // run; byte 6 is added once with none, so it touches the next byte.
        if (b % 5 == 0) {
          text += "plain run";
          expected += "plain run";
        }
      }
    ASSERT_EQ(html->TEXT2HTML(text), expected) << "shifted by " << shift;
  }
}

// The colour table begins with an empty entry, so \cf1 is red and \cf2 is blue. A body that sets
// no colour is expected in #000000.
std::string rtf(const std::string& body) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
         "\\f0 " + body + "}";
}

TEST(InternetHTML, Rtf2HtmlMarksTheAttributesWhereTheyChange) {
  const struct {
    const char* what;
    std::string rtf, html;
  } cases[] = {
      {"pure red", rtf("\\cf1 Hallo\\par Welt"), "<FONT COLOR=#FF0000>Hallo<BR>Welt</FONT>"},
      {"black with entities", rtf("a<b & \"c\" \\'e4"), "<FONT COLOR=#000000>a&lt;b &amp; &quot;c&quot; &auml;</FONT>"},
      {"bold, italic, underline", rtf("a\\b b\\b0 c\\i d\\i0\\ul e\\ulnone f"),
       "<FONT COLOR=#000000>a<B>b</B>c<I>d</I><U>e</U>f</FONT>"},
      {"colour change", rtf("\\cf1 r\\cf2 b"), "<FONT COLOR=#FF0000>r</FONT><FONT COLOR=#0000FF>b</FONT>"},
      {"bullets", rtf("x\\par{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 eins\\par "
                      "{\\pntext\\'b7\\tab}zwei\\par\\pard y"),
       ""},
  };
  auto html = make<cls_InternetHTML>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = html->RTF2HTML(c.rtf);
    // An empty expectation marks the bullet case, which is checked by fragments: no empty item,
    // one list around both items, and the list closed before the plain text that follows.
    if (!c.html.empty()) {
      EXPECT_EQ(got, c.html);
    } else {
      EXPECT_EQ(got.find("<LI></LI>"), std::string::npos) << got;
      EXPECT_NE(got.find("<UL><LI>eins</LI><LI>zwei"), std::string::npos) << got;
      EXPECT_NE(got.find("</LI></UL>y"), std::string::npos) << got;
    }
  }
}

// The callback receives the text between two quotes and its result takes that place; the brackets
// make each call visible. In "it's a 'b'" the apostrophe pairs with the quote before b, so the
// literal is "s a ". Lines end at CR outside quotes, so the LF of a CR LF pair stays at the head
// of the next line.
TEST(InternetHTML, PackPageNormalisesOutsideQuotesAndHandsOnEachLiteral) {
  const auto bracket = [](const std::string& literal) { return "[" + literal + "]"; };
  const struct {
    std::string page, packed;
  } cases[] = {
      {"a  b", "a b \r\n"},
      {"x = ( 1 ) ;  y", "x =(1 );y \r\n"},  // blanks go behind the seven, not in front
      {"<img src=\"a.png\">", "<img src=\"[a.png]\"> \r\n"},
      {"it's a 'b'", "it'[s a ]'b' \r\n"},  // the last quote never closes: the rest stays
      {"a /* gone */b", "a b \r\n"},
      {"a/*/b", "ab \r\n"},
      {"<p title=\"/* kept */\">", "<p title=\"[/* kept */]\"> \r\n"},
      {"line one\r\nline two\r\n\r\n", "line one \r\n\nline two \r\n\n \r\n\n \r\n"},
      {"\"a\rb\"\rc", "\"[a\rb]\" \r\nc \r\n"},
      {"x \"never closed  /* here", "x \"never closed  /* here \r\n"},
      {"   ", "\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cls_InternetHTML::packPage(c.page, bracket), c.packed) << c.page;
}

// Gives each test an empty folder named after the process, so test processes running side by side
// do not share files. Only "out" is made beforehand, because unpacking refuses a destination that
// does not exist.
class PagePacking : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp::folder().host + "html-pack-" + std::to_string(::getpid()) + "/";
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "out");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The tool and the archive take Windows paths while the file helpers here take host paths; both
  // must name the same file.
  std::string win(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }

  std::string dir_;
  Ref<cls_InternetHTML> html_ = make<cls_InternetHTML>();
};

// Packs a page with its stylesheet, script and picture, then unpacks it and follows the rewritten
// references. They cover both quote kinds, a parent folder, a backslash path and a missing file.
TEST_F(PagePacking, CompressAndDecompressRoundTripWithNewNames) {
  // The length is given because the data holds a zero byte, at which a plain C string would end,
  // losing the last two of the ten bytes.
  spill(dir_ + "site/pics/logo.png", std::string("\x89PNG\r\n\x1A\n\0\1", 10));
  spill(dir_ + "site/css/style.css", "body { color: red; }");
  spill(dir_ + "js/app.js", "var a = 1;");
  const std::string page =
      "<html><head><link rel=\"stylesheet\" href=\"css/style.css\">\r\n"
      "<script src='../js/app.js'></script></head>\r\n"
      "<body>Mine /* a note */ <img src=\"pics/logo.png\"> <img src=\"pics/missing.gif\">\r\n"
      "<a href=\"other.htm\">x</a> <img src=\"pics\\logo.png\"><p style=\"/* inline */\">\r\n"
      "It's the end /* stays */ <img src=\"pics/logo.png\"></body></html>\r\n";
  spill(dir_ + "site/index.html", page);
  ASSERT_TRUE(html_->COMPRESS(win("site/index.html"), win("page.zrv-arc")));

  ASSERT_TRUE(html_->DECOMPRESS(win("page.zrv-arc"), win("out") + "\\"));
  const std::string packed = slurp(dir_ + "out/index.html");
  // Neither other.htm nor missing.gif exists on disk, and both references must stay as written.
  EXPECT_NE(packed.find("href=\"other.htm\""), std::string::npos);
  EXPECT_NE(packed.find("src=\"pics/missing.gif\""), std::string::npos);
  EXPECT_EQ(packed.find("a note"), std::string::npos);
  EXPECT_NE(packed.find("style=\"/* inline */\""), std::string::npos);
  // An apostrophe in the text opens a literal that never closes: the rest stays as it stands.
  EXPECT_NE(packed.find("It's the end /* stays */ <img src=\"pics/logo.png\"></body></html>"), std::string::npos);

  // A packed reference is a GUID in upper-case hex plus the extension of the source file.
  const std::regex ref("(?:src|href)=[\"']([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\.([a-z]+)[\"']");
  std::map<std::string, int> byExt;
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(packed.begin(), packed.end(), ref); it != std::sregex_iterator(); ++it) {
    const std::string file = (*it)[1].str() + "." + (*it)[2].str();
    names.insert(file);
    ++byExt[(*it)[2].str()];
    const std::string want = (*it)[2] == "css"   ? std::string("body { color: red; }")
                             : (*it)[2] == "js"  ? std::string("var a = 1;")
                                                 : std::string("\x89PNG\r\n\x1A\n\0\1", 10);
    // Comparing contents shows that each new name leads to the right file, not merely to an
    // existing one.
    EXPECT_EQ(slurp(dir_ + "out/" + file), want) << file;
  }
  // The picture named twice is stored twice, under two names.
  EXPECT_EQ(byExt["png"], 2);
  EXPECT_EQ(byExt["css"], 1);
  EXPECT_EQ(byExt["js"], 1);
  // Two pictures, one stylesheet and one script make four distinct names. The logo reference after
  // "It's" adds none, since it lies behind the unclosed quote.
  EXPECT_EQ(names.size(), 4u);

  auto archive = make<cls_Archive>();
  archive->OPENURL(win("page.zrv-arc"));
  // The page's files sit in an archive folder named after the page, so this count leaves out the
  // page itself.
  EXPECT_EQ(archive->CONTENT("_FilesFor_index.html\\*")->count(), 4);
  archive->CLOSEURL();
}

TEST_F(PagePacking, RefusalsAndChecks) {
  spill(dir_ + "p.html", "<p>x</p>");
  EXPECT_FALSE(html_->COMPRESS(win("none.html"), win("a.zrv-arc")));
  // A page name made of blanks is refused, and neither failed call may leave an archive behind.
  EXPECT_FALSE(html_->COMPRESS(win("p.html"), win("a.zrv-arc"), "  "));
  EXPECT_FALSE(fs::exists(dir_ + "a.zrv-arc"));
  ASSERT_TRUE(html_->COMPRESS(win("p.html"), win("a.zrv-arc"), "page.html"));
  EXPECT_FALSE(html_->DECOMPRESS(win("missing.zrv-arc"), win("out") + "\\"));
  EXPECT_FALSE(html_->DECOMPRESS(win("a.zrv-arc"), win("nofolder") + "\\", "page.html"));
  // Without a third argument the page is looked up as index.html, but this archive holds it as
  // page.html.
  EXPECT_FALSE(html_->DECOMPRESS(win("a.zrv-arc"), win("out") + "\\"));  // no index.html inside
  EXPECT_TRUE(html_->DECOMPRESS(win("a.zrv-arc"), win("out") + "\\", "page.html"));
  // Packing ends the line with a blank and CR LF, so the text is not byte for byte the source.
  EXPECT_EQ(slurp(dir_ + "out/page.html"), "<p>x</p> \r\n");
}

// The names try a parent step, a drive prefix, a subfolder and a leading slash. Unpacking must
// refuse the archive as a whole, without first writing its valid page.
TEST_F(PagePacking, HostileEntryNamesAreRefusedAndNothingIsWritten) {
  spill(dir_ + "src.txt", "payload");
  const std::string hostile[] = {"_FilesFor_index.html\\..", "_FilesFor_index.html\\C:evil.txt",
                                 "_FilesFor_index.html\\sub/evil.txt", "_FilesFor_index.html\\/evil.txt"};
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    // Each name gets a new archive, so an entry from an earlier round cannot be what causes the
    // refusal.
    fs::remove(dir_ + "h.zrv-arc");
    {
      auto archive = make<cls_Archive>();
      archive->OPENURL(win("h.zrv-arc"));
      // The page entry is valid, which leaves the second entry as the reason to refuse.
      archive->ADDDIRECT(win("src.txt"), "index.html");
      archive->ADDDIRECT(win("src.txt"), name);
      archive->CLOSEURL();
    }
    // Unpacking goes one level down, so a file that climbed out by ".." would show up in "out",
    // where "deeper" must remain the single entry.
    fs::remove_all(dir_ + "out");
    fs::create_directories(dir_ + "out/deeper");
    EXPECT_FALSE(html_->DECOMPRESS(win("h.zrv-arc"), win("out/deeper") + "\\"));
    EXPECT_TRUE(fs::is_empty(dir_ + "out/deeper"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ + "out"), fs::directory_iterator()), 1);
  }
  // The page name itself is held to the same rule.
  EXPECT_FALSE(html_->DECOMPRESS(win("h.zrv-arc"), win("out/deeper") + "\\", "..\\index.html"));
}

// Repeated calls must return the same object and not an equal copy, and the late-bound HTML
// property must lead to that object too.
TEST(InternetService, HandsOutOneToolOfEachKind) {
  auto internet = mdl_Global::hInternet();
  EXPECT_EQ(internet, mdl_Global::hInternet());
  EXPECT_EQ(internet->HTML(), internet->HTML());
  EXPECT_TRUE(same(internet->HTTP(), internet->HTTP()));
  EXPECT_TRUE(same(dispatch::get(internet, "HTML").toObject(), internet->HTML()));
  EXPECT_TRUE(same(internet->FTP(), internet->FTP()));
}

}  // namespace
}  // namespace zrv::stavik
