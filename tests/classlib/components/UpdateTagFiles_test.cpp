// The update tag's files (key lines, XML, stored record, program files) and its update check
// against a loopback HTTP server: fetching, retrying, refusing pages that are no tag, and leaving
// the tag as it was when only asked whether something newer exists.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/app/cls_CoreVersion.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/forms/App.h"
#include "platform/forms/Form.h"
#include "tests/classlib/internet/LoopbackServers.h"
#include "tests/support/PublishedUpdate.h"
#include "tests/classlib/system/VersionFixtures.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// Runs an update tag through real files in a temporary folder and then through fetches from a
// loopback server. The file tests save or write a file, load it into a tag and compare fields or
// the whole XML text, mostly starting from one filled sample so that cleared values stand out. The
// check tests start from a small local tag with build 10 and serve pages whose build is newer,
// equal or unusable. Message forms and the update window are answered by a scripted user whose
// state is shared by the whole process, so answers must be in place before the call that opens a
// form.
Ref<cls_AppUpdateTag> tagForFiles() {
  auto t = make<cls_AppUpdateTag>();
  // A fixed id keeps the written text predictable. Two samples made by separate calls also give
  // the same XMLDATA, which the round trip test relies on when it builds its expected tag.
  t->letID("ID={files};");
  t->NAME = "Viewer";
  t->MAJOR = 2;
  t->MINOR = 1;
  t->REVISION = 3;
  t->BUILD = 77;
  t->DATETIME = test::dateOf(2003, 4, 5, 16, 7, 8);
  t->SIZE = 4096;
  t->UPDATEURL = "http://u/";
  t->DOWNLOADURL = "http://d/v.exe";
  t->TAGURL = "http://t/v.xml";
  t->NEEDCORE = 120;
  t->NEEDINTERFACE = 9;
  t->DESCRIPTION = "desc";
  t->TEXT = "legal";
  t->ICON = "v.ico";
  t->FILENAME = "v.exe";
  t->Source = "C:\\src";
  t->PACKED = true;
  t->SIZEPACKED = 2000;
  t->CRC = 65256;
  t->USERNAME = "user";
  t->PASSWORD = "secret";
  // These last five texts have no key line and no XML attribute. They come back from the stored
  // record alone.
  t->RELATEDEXE = "re";
  t->RELATEDXML = "rx";
  t->BUILDTERM = "bt";
  t->RELATEDPACKAGE = "rp";
  t->RELATEDINTERFACE = "ri";
  return t;
}

// The test framework builds a new fixture for each test, so each one works in its own folder and
// reused names such as lib.dll cannot meet a file from another test.
class UpdateTagFileTest : public ::testing::Test {
 protected:
  // The tag takes paths in Windows form while the streams and fs calls here take native ones. Use
  // w(name) for LOAD and SAVE, and dir_.file(name) for everything done to the same file directly.
  std::string w(const std::string& name) const { return path::toWindows(dir_.file(name)); }
  // Binary mode keeps \r\n and \n exactly as given. The temporary stream closes at the end of the
  // statement, so the content is complete before a following LOAD, and an existing file is
  // replaced.
  void write(const std::string& name, const std::string& content) {
    std::ofstream(dir_.file(name), std::ios::binary) << content;
  }
  // Binary mode again, so that the exact comparisons see the line ends as written. A file that
  // cannot be opened gives an empty string.
  std::string read(const std::string& name) const {
    std::ifstream in(dir_.file(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  test::TempFolder dir_;
};

TEST_F(UpdateTagFileTest, KeyLinesOfACleredAndAFilledTagAreByteExact) {
  auto cleared = make<cls_AppUpdateTag>();
  cleared->CLEAR();
  // The id has to be set after CLEAR, because CLEAR gives the tag a new one.
  cleared->letID("ID={c};");
  // CLEAR sets NEEDCORE to the build of the running core, so the expected text takes the number
  // from there. A literal would fail with the next core build.
  const std::string core = std::to_string(make<cls_CoreVersion>()->BUILD());
  // Texts are quoted, numbers and the date are not. The cleared tag has no PACKED and SIZEPACKED
  // lines, whereas the filled one below has them between SOURCE and USERNAME.
  EXPECT_EQ(cleared->iniText(),
            "ID = \"ID={c};\"\r\nTITLE = \"\"\r\nDESCRIPTION = \"\"\r\nTEXT = \"\"\r\nICON = \"\"\r\n"
            "VERSION = \"1.0\"\r\nMAJOR = 1\r\nMINOR = 0\r\nREVISION = 0\r\nBUILD = 1\r\nFILESIZE = 0\r\n"
            "NEEDCORE = " + core + "\r\nNEEDINTERFACE = 0\r\nUPDATEURL = \"\"\r\nDOWNLOADURL = \"\"\r\n"
            "TAGURL = \"\"\r\nDATETIME = 1900-01-01 00:00:00\r\nFILENAME = \"\"\r\nSOURCE = \"\"\r\n"
            "USERNAME = \"\"\r\nPASSWORD = \"\"\r\n");

  auto filled = tagForFiles();
  // The upper case extension shows that the kind of file is chosen without regard to case.
  ASSERT_TRUE(filled->SAVE(w("filled.INI")));
  EXPECT_EQ(read("filled.INI"),
            "ID = \"ID={files};\"\r\nTITLE = \"Viewer\"\r\nDESCRIPTION = \"desc\"\r\nTEXT = \"legal\"\r\n"
            "ICON = \"v.ico\"\r\nVERSION = \"2.1.3\"\r\nMAJOR = 2\r\nMINOR = 1\r\nREVISION = 3\r\nBUILD = 77\r\n"
            "FILESIZE = 4096\r\nNEEDCORE = 120\r\nNEEDINTERFACE = 9\r\nUPDATEURL = \"http://u/\"\r\n"
            "DOWNLOADURL = \"http://d/v.exe\"\r\nTAGURL = \"http://t/v.xml\"\r\nDATETIME = 2003-04-05 16:07:08\r\n"
            "FILENAME = \"v.exe\"\r\nSOURCE = \"C:\\src\"\r\nPACKED = True\r\nSIZEPACKED = 2000\r\n"
            "USERNAME = \"user\"\r\nPASSWORD = \"secret\"\r\n");
}

TEST_F(UpdateTagFileTest, EveryFormRoundTripsThroughItsFile) {
  auto original = tagForFiles();
  for (const char* name : {"t.ini", "t.inf", "t.xml", "t.zrv-udt"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(original->SAVE(w(name)));
    auto back = make<cls_AppUpdateTag>();
    ASSERT_TRUE(back->LOAD(w(name)));
    EXPECT_EQ(back->ID(), original->ID());
    const bool whole = std::string(name) == "t.zrv-udt";
    // Everything but the checksum and the carried texts travels in every form; the stored
    // record carries those too.
    auto expected = tagForFiles();
    // The key lines hold no checksum, so the sample's 65256 comes back as 0 from t.ini and t.inf.
    if (std::string(name) != "t.zrv-udt" && std::string(name) != "t.xml") expected->CRC = 0;
    if (!whole) expected->RELATEDEXE = expected->RELATEDXML = expected->BUILDTERM = expected->RELATEDPACKAGE =
        expected->RELATEDINTERFACE = "";
    EXPECT_EQ(back->XMLDATA(), expected->XMLDATA());
    // XMLDATA leaves these five texts out, so the comparison above cannot see them. Joined they
    // are "rerxbtrpri" for the stored record and an empty string for the other three forms.
    EXPECT_EQ(back->RELATEDEXE + back->RELATEDXML + back->BUILDTERM + back->RELATEDPACKAGE + back->RELATEDINTERFACE,
              expected->RELATEDEXE + expected->RELATEDXML + expected->BUILDTERM + expected->RELATEDPACKAGE +
                  expected->RELATEDINTERFACE);
  }
}

TEST_F(UpdateTagFileTest, KeyLineReaderTable) {
  // Each row gives the lines, the field to look at and its value afterwards. A line is split at
  // its first equals sign, so "a = b" survives as a value, and one quote is taken off each end.
  // Halves round to the even number: 2.5 gives 2 and 3.5 gives 4. Later lines win: VERSION 3.4.5
  // followed by MAJOR = 7 leaves 7, while MAJOR = 7 followed by VERSION 3.4 leaves 3.
  const struct {
    const char* lines;
    const char* field;
    Variant expected;
  } cases[] = {
      {"TITLE = Demo", "NAME", Variant("Demo")},
      {"TITLE = \"Demo\"", "NAME", Variant("Demo")},
      {"NAME=\"Demo", "NAME", Variant("Demo")},
      {"NAME = Demo\"", "NAME", Variant("Demo")},
      {"TITLE = \"\"", "NAME", Variant("")},
      {"TITLE = \"say \"hi\"\"", "NAME", Variant("say \"hi\"")},
      {"title = Demo", "NAME", Variant("")},
      {"  TITLE   =   a = b  ", "NAME", Variant("a = b")},
      {"'TITLE = x\n#TITLE = x\n//TITLE = x\nTITLE x", "NAME", Variant("")},
      {"MAJOR = 2x", "MAJOR", Variant(2)},
      {"MAJOR = x2", "MAJOR", Variant(0)},
      {"MAJOR = 2.5", "MAJOR", Variant(2)},
      {"MAJOR = 3.5", "MAJOR", Variant(4)},
      {"VERSION = \"3.4.5\"\r\nMAJOR = 7", "MAJOR", Variant(7)},
      {"VERSION = \"3.4.5\"", "REVISION", Variant(5)},
      {"MAJOR = 7\nVERSION = 3.4", "MAJOR", Variant(3)},
      {"CORE = 12", "NEEDCORE", Variant(12)},
      {"INTERFACE = 4", "NEEDINTERFACE", Variant(4)},
      {"SIZE = 10\nFILESIZE = 11", "SIZE", Variant(11)},
      {"PACKED = yes", "PACKED", Variant(true)},
      {"PACKED = \"nope\"", "PACKED", Variant(false)},
      {"SOURCE = \"C:\\a\"", "Source", Variant("C:\\a")},
      {"AUTHOR = me\nCOPYRIGHT = (c)", "NAME", Variant("")},
      {"TEXT = \"first\nDESCRIPTION = second\"", "TEXT", Variant("first")},
      {"TEXT = \"first\nDESCRIPTION = second\"", "DESCRIPTION", Variant("second")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    auto t = make<cls_AppUpdateTag>();
    // CLEAR sets MAJOR to 1, which tells a value read as zero from a line that was skipped: "MAJOR
    // = x2" must give 0, not 1.
    t->CLEAR();
    t->readIniText(c.lines);
    // The field is fetched by its name and both sides are compared as text, so the number type of
    // the field does not matter.
    EXPECT_EQ(dispatch::get(t, c.field).toString(), c.expected.toString());
  }

  auto dated = make<cls_AppUpdateTag>();
  // Either key name sets DATETIME, and the date and time may be parted by a blank or by a T.
  for (const char* line : {"DATE = 2004-05-06 07:08:09", "DATETIME = 2004-05-06T07:08:09"}) {
    dated->readIniText(line);
    EXPECT_EQ(datetime::formatInvariant(dated->DATETIME), "2004-05-06 07:08:09") << line;
  }
}

TEST_F(UpdateTagFileTest, ALineBreakInAValueIsWrittenAsABlank) {
  auto t = tagForFiles();
  // The last part looks like a key line of its own. If the break before it were written as it is,
  // loading would take MAJOR = 9 and override the sample's 2.
  t->TEXT = "one\r\ntwo\nMAJOR = 9";
  ASSERT_TRUE(t->SAVE(w("b.ini")));
  auto back = make<cls_AppUpdateTag>();
  ASSERT_TRUE(back->LOAD(w("b.ini")));
  // Each of the two characters \r and \n becomes one blank, hence two blanks after "one" and a
  // single one after "two".
  EXPECT_EQ(back->TEXT, "one  two MAJOR = 9");
  EXPECT_EQ(back->MAJOR, 2);
}

TEST_F(UpdateTagFileTest, ABadDateOrAHugeNumberEndsTheLoadKeepingWhatWasRead) {
  write("bad.ini", "TITLE = Before\r\nDATETIME = someday\r\nTEXT = after\r\n");
  auto t = make<cls_AppUpdateTag>();
  EXPECT_EQ(test::errorOf([&] { t->LOAD(w("bad.ini")); }), err::TypeMismatch);
  EXPECT_EQ(t->NAME, "Before");
  // Lines are taken in file order and the error leaves LOAD at the date, so the TEXT line behind
  // it is not reached.
  EXPECT_EQ(t->TEXT, "");
  write("big.inf", "MAJOR = 5\nMINOR = 99999999999\n");
  // 99999999999 does not fit into 32 bits. MAJOR stands on the line before it and therefore keeps
  // its 5.
  EXPECT_EQ(test::errorOf([&] { t->LOAD(w("big.inf")); }), err::Overflow);
  EXPECT_EQ(t->MAJOR, 5);
}

TEST_F(UpdateTagFileTest, TheExtensionChoosesWhatIsReadAndWritten) {
  auto t = tagForFiles();
  // A missing file leaves the tag alone.
  EXPECT_FALSE(t->LOAD(w("missing.ini")));
  EXPECT_EQ(t->NAME, "Viewer");
  // Unknown kinds: nothing read (the tag is cleared), nothing written.
  write("notes.txt", "TITLE = x\n");
  EXPECT_FALSE(t->LOAD(w("notes.txt")));
  EXPECT_EQ(t->NAME, "");
  // The sample had build 77, and 1 is the value CLEAR gives. The tag was thus reset as a whole
  // although LOAD answered false.
  EXPECT_EQ(t->BUILD, 1);
  for (const char* name : {"out.txt", "out.dll", "noextension"}) {
    EXPECT_FALSE(tagForFiles()->SAVE(w(name))) << name;
    // A refused SAVE must not leave an empty file behind either.
    EXPECT_FALSE(fs::exists(dir_.file(name))) << name;
  }
  // An XML file with another element is read as nothing; one the parser refuses raises its error.
  write("other.xml", "<package name=\"x\"/>");
  // The tag was emptied by the load above, so it is filled again. Otherwise the empty NAME below
  // would prove nothing.
  t = tagForFiles();
  // True means here that the XML could be parsed, not that a tag was found in it. Callers cannot
  // tell the two apart by the result.
  EXPECT_TRUE(t->LOAD(w("other.xml")));
  EXPECT_EQ(t->NAME, "");
  write("broken.xml", "<updatetag name=\"x\"");
  EXPECT_EQ(test::errorOf([&] { t->LOAD(w("broken.xml")); }), err::Framework);
  EXPECT_EQ(t->NAME, "");
  // The XML form is the XML text alone, without a line end.
  ASSERT_TRUE(tagForFiles()->SAVE(w("x.XML")));
  EXPECT_EQ(read("x.XML"), tagForFiles()->XMLDATA());
}

TEST_F(UpdateTagFileTest, AProgramFileGivesItsGreaterVersionAndItsFileData) {
  // The columns are the file version, the product version and the text expected from the tag.
  // Parts are compared from the left, so 3.0.0 beats 2.9.9, and a revision of zero is dropped from
  // the text: 2.1.0 becomes 2.1.
  const struct {
    const char* file;
    const char* product;
    const char* version;
  } cases[] = {
      {"2.0.5", "2.1.0", "2.1"},
      {"3.0.0", "2.9.9", "3.0"},
      {"1.2.3", "1.2.4", "1.2.4"},
      {"1.2.8", "1.2.4", "1.2.8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write("lib.dll", test::peWithVersionBlock(versioninfo::makeBlock(c.file, c.product, "Fixture")));
    // Starting from the filled sample proves that LOAD clears first: build 77, the name and PACKED
    // must all be gone afterwards.
    auto t = tagForFiles();
    ASSERT_TRUE(t->LOAD(w("lib.dll")));
    EXPECT_EQ(t->VERSION(), c.version);
    EXPECT_EQ(t->BUILD, 1);
    EXPECT_EQ(t->NAME, "");
    EXPECT_EQ(t->DESCRIPTION, "");
    EXPECT_EQ(t->FILENAME, "lib.dll");
    EXPECT_EQ(t->Source, w("lib.dll"));
    EXPECT_EQ(t->SIZE, static_cast<int32_t>(fs::file_size(dir_.file("lib.dll"))));
    EXPECT_EQ(t->NEEDCORE, make<cls_CoreVersion>()->BUILD());
    EXPECT_FALSE(t->PACKED);
    // Serial 40000 is a day in July 2009, and the sample's date of April 2003 is about 37716. A
    // larger value can therefore not be the sample's own date.
    EXPECT_GT(t->DATETIME.serial, 40000.0);
  }
  write("plain.exe", "not a program");
  auto t = make<cls_AppUpdateTag>();
  ASSERT_TRUE(t->LOAD(w("plain.exe")));
  // A program file without a version block still loads, but as version zero with an empty text,
  // not as the 1.0 of a cleared tag.
  EXPECT_EQ(t->MAJOR, 0);
  EXPECT_EQ(t->VERSION(), "");
  EXPECT_FALSE(t->SAVE(w("plain.exe")));
}

TEST_F(UpdateTagFileTest, OurLibrariesAndProgramsWithoutExtensionAreProgramFiles) {
  const std::string block = test::peWithVersionBlock(versioninfo::makeBlock("4.3.2", "4.3.2", "Fixture"));
  // The second name has no extension, so its content has to show that it is a program. The plain
  // text file "notes" further down is refused for lack of the version block.
  for (const char* name : {"libtool.so", "ourtool"}) {
    SCOPED_TRACE(name);
    write(name, block);
    auto t = tagForFiles();
    ASSERT_TRUE(t->LOAD(w(name)));
    EXPECT_EQ(t->VERSION(), "4.3.2");
    EXPECT_EQ(t->FILENAME, name);
    EXPECT_EQ(t->NAME, "");
    EXPECT_FALSE(t->SAVE(w(name)));
  }
  // Without our record a file without extension is no tag file.
  write("notes", "TITLE = x\n");
  auto t = tagForFiles();
  EXPECT_FALSE(t->LOAD(w("notes")));
  EXPECT_EQ(t->NAME, "");
}

TEST(UpdateTagApp, ReadsTheApplicationObjectByName) {
  auto app = ZRV_APP();
  auto t = make<cls_AppUpdateTag>();
  // READAPP replaces NAME only if the object has one to offer. This text is the fallback checked
  // below.
  t->NAME = "kept unless the object names itself";
  t->BUILD = 42;
  t->READAPP(app);
  EXPECT_EQ(t->DESCRIPTION, app->FileDescription());
  EXPECT_EQ(t->TEXT, app->LegalCopyright());
  EXPECT_EQ(t->MAJOR, app->Major());
  EXPECT_EQ(t->MINOR, app->Minor());
  EXPECT_EQ(t->REVISION, app->Revision());
  // The product name comes first, then the title. With both empty the tag keeps the name it had.
  const std::string named = !app->ProductName().empty() ? app->ProductName() : app->Title();
  EXPECT_EQ(t->NAME, named.empty() ? "kept unless the object names itself" : named);
  // READAPP takes over the three version parts but leaves the build alone.
  EXPECT_EQ(t->BUILD, 42);

  // An object without those members raises the platform's error; what came before stays.
  auto other = make<cls_AppUpdateTag>();
  other->DESCRIPTION = "x";
  // A second tag serves as the wrong kind of object: it lacks members that READAPP asks for by
  // name.
  EXPECT_EQ(test::errorOf([&] { t->READAPP(other); }), err::NoMember);
}

// ---- the update check ----

class UpdateCheckTest : public ::testing::Test {
 protected:
  // The answer is set after the reset. A test that resets midway has to set it again in the same
  // order.
  void SetUp() override {
    zrv::test::DialogUser::reset();
    // Every question is answered No, so no test opens the maker's page on the desktop.
    zrv::test::DialogUser::answerMessages(ID_MessageSel_No);
  }
  // The scripted user is static and outlives the fixture, so answers and shown forms left behind
  // would reach the next test.
  void TearDown() override {
    zrv::test::DialogUser::reset();
  }

  // The page is written by XMLDATA, the text form the tag itself produces. Because of CLEAR it has
  // version 1.0 like the local tag, which leaves the build to decide which of the two is newer.
  static std::string served(const std::string& name, int32_t build) {
    auto t = make<cls_AppUpdateTag>();
    t->CLEAR();
    t->NAME = name;
    t->BUILD = build;
    return t->XMLDATA();
  }
  // With build 10, a served 11 is newer and a served 10 is not. The path need not exist on the
  // server, which is how the failing fetches are set up.
  Ref<cls_AppUpdateTag> local(const std::string& path) {
    auto t = make<cls_AppUpdateTag>();
    t->CLEAR();
    t->NAME = "Local";
    t->BUILD = 10;
    t->TAGURL = server_.url(path);
    return t;
  }
  // The block of the last message form the dialog front showed; Nothing when none was shown.
  static Ref<cls_Connect> lastMessage() {
    return zrv::test::DialogUser::last("frm_DialogMessage");
  }
  static bool nothingShown() { return zrv::test::DialogUser::shown().empty(); }
  // Zero is the default pointer. Checking it after a fetch shows that no wait pointer was left on
  // the screen, even when the fetch failed.
  static int16_t pointer() { return forms::screenObject()->MousePointer(); }

  testing::HttpServer server_;
};

TEST_F(UpdateCheckTest, FetchesThePublishedTagWithOrWithoutCredentials) {
  server_.put("/files/tag.xml", served("Published", 12));
  auto t = local("/files/tag.xml");
  EXPECT_TRUE(t->GETNEWTAG());
  EXPECT_EQ(t->NAME, "Published");
  EXPECT_EQ(t->BUILD, 12);
  EXPECT_EQ(pointer(), 0);

  auto guarded = local("/auth/tag.xml");
  guarded->USERNAME = "user";
  guarded->PASSWORD = "secret";
  EXPECT_TRUE(guarded->GETNEWTAG());
  EXPECT_EQ(guarded->BUILD, 12);

  // A refused password is a failed fetch, tried twice.
  auto refused = local("/auth/tag.xml");
  refused->USERNAME = "user";
  refused->PASSWORD = "wrong";
  EXPECT_FALSE(refused->GETNEWTAG());
  EXPECT_EQ(refused->NAME, "Local");
  // One request with the right password and two with the wrong one make 3.
  EXPECT_EQ(server_.hits("/auth/tag.xml"), 3);
}

TEST_F(UpdateCheckTest, FailedFetchesAreTriedTwiceWithAPauseAfterEach) {
  // This page counts as a failed fetch and is asked for again, whereas the login page of the next
  // test, equally without a tag, is fetched once.
  server_.put("/files/html.htm", "<html><body>Error 404: page moved</body></html>");
  // The page is a well formed tag. Its length alone, from a name of 10100 characters, makes the
  // fetch fail.
  server_.put("/files/big.xml", served(std::string(10100, 'n'), 1));
  for (const char* path : {"/files/missing.xml", "/files/html.htm", "/files/big.xml"}) {
    SCOPED_TRACE(path);
    auto t = local(path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t->GETNEWTAG());
    // Two pauses of about a second each, with 100 milliseconds of slack. The steady clock is not
    // disturbed when the system time is set.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900)) << "two pauses";
    EXPECT_EQ(server_.hits(path), 2);
    EXPECT_EQ(t->NAME, "Local");
    EXPECT_EQ(pointer(), 0);
  }
  EXPECT_TRUE(nothingShown()) << "a failed fetch shows nothing";
}

TEST_F(UpdateCheckTest, APageThatIsNoTagReadsNothing) {
  server_.put("/files/page.htm", "<html><body>Proxy login</body></html>");
  auto t = local("/files/page.htm");
  EXPECT_FALSE(t->GETNEWTAG()) << "no updatetag element was read";
  EXPECT_EQ(t->NAME, "Local");
  EXPECT_EQ(t->BUILD, 10);
  // The page arrived, so there is no second try, although the result is false.
  EXPECT_EQ(server_.hits("/files/page.htm"), 1);

  // A tag whose attribute fails to convert keeps what it read before that attribute.
  server_.put("/files/odd.xml", "<updatetag name=\"Odd\" build=\"99999999999\"/>");
  auto odd = local("/files/odd.xml");
  // The overflow in build does not leave GETNEWTAG, unlike the one LOAD raised for big.inf. The
  // result is true because an updatetag element was read, and build stays at the local 10.
  EXPECT_TRUE(odd->GETNEWTAG());
  EXPECT_EQ(odd->NAME, "Odd");
  EXPECT_EQ(odd->BUILD, 10);
}

TEST_F(UpdateCheckTest, NoAddressAtAllIsReported) {
  auto t = make<cls_AppUpdateTag>();
  t->NAME = "Nameless";
  EXPECT_FALSE(t->GETNEWTAG());
  const auto error = lastMessage();
  ASSERT_TRUE(error);
  EXPECT_NE(error->DIALOG()->PARAMETER.find("Critical"), std::string::npos) << "shown as an error";
  // The message holds one byte per character, with \xFC as the u umlaut. The escape ends before
  // the r because r is no hex digit.
  EXPECT_EQ(error->TEXT()->TEXT, "Es wurde f\xFCr 'Nameless' keine Update-Quelle angegeben!");
  EXPECT_EQ(pointer(), 0);
  // An address given to the call is taken over the tag's own.
  server_.put("/files/tag.xml", served("Given", 3));
  EXPECT_TRUE(t->GETNEWTAG(server_.url("/files/tag.xml")));
  EXPECT_EQ(t->NAME, "Given");
}

TEST_F(UpdateCheckTest, TheAvailabilityCheckLeavesTheTagAsItWas) {
  server_.put("/files/newer.xml", served("Published", 11));
  server_.put("/files/same.xml", served("Published", 10));
  auto t = local("/files/newer.xml");
  // The XML text serves as a snapshot of the tag. Had the fetched values stayed in it, the name
  // and the build would differ.
  const std::string before = t->XMLDATA();
  EXPECT_TRUE(t->GETAVAILABLE());
  EXPECT_EQ(t->XMLDATA(), before);
  EXPECT_TRUE(nothingShown());

  t->TAGURL = server_.url("/files/same.xml");
  // A new snapshot is needed because TAGURL, just changed, is part of the XML text.
  const std::string same = t->XMLDATA();
  EXPECT_FALSE(t->GETAVAILABLE());
  EXPECT_EQ(t->XMLDATA(), same);
  const auto info = lastMessage();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->DIALOG()->TITLE, "Info");
  EXPECT_EQ(info->DIALOG()->BUTTONS, ID_Message_OK);
  // The reset empties the list of shown forms, so the check below speaks of the next call alone.
  // The answer has to be given anew.
  zrv::test::DialogUser::reset();
  zrv::test::DialogUser::answerMessages(ID_MessageSel_No);
  // With false the same result comes without the message.
  EXPECT_FALSE(t->GETAVAILABLE(false));
  EXPECT_TRUE(nothingShown());

  // A fetch that fails asks whether to visit the maker's page (answered No here).
  t->TAGURL = server_.url("/files/gone.xml");
  const std::string gone = t->XMLDATA();
  EXPECT_FALSE(t->GETAVAILABLE());
  const auto question = lastMessage();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->DIALOG()->BUTTONS, ID_Message_YesNo);
  // The first letter is left out so that both spellings, with a capital and a small w, match.
  EXPECT_NE(question->TEXT()->TEXT.find("ebsite"), std::string::npos);
  EXPECT_EQ(t->XMLDATA(), gone);
  EXPECT_EQ(pointer(), 0);
}

TEST_F(UpdateCheckTest, AStalledAnswerCostsTwoTimeLimitsAndTwoPauses) {
  auto t = local("/stall");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(t->GETNEWTAG());
  const auto took = std::chrono::steady_clock::now() - start;
  // The two pauses take about 2 of these seconds, which leaves some 19 for the two time limits.
  EXPECT_GE(took, std::chrono::seconds(21));
  EXPECT_LT(took, std::chrono::seconds(40)) << "each try ends at its time limit";
}

TEST_F(UpdateCheckTest, TheUpdateWindowGetsTheTagAndAnInterfaceTagOnlyWhenAsked) {
  // What the dialog library's update window was handed, seen when it shows; the user closes it.
  struct Handed {
    // The references keep the tags alive after the window is unloaded, so they can still be
    // compared once the call has returned.
    ObjectRef updateTag, interfaceTag;
    bool modal = false;
  };
  std::vector<Handed> handed;
  // Call this before the method that opens the window. The window is modal, so nothing after that
  // call runs until the form is closed.
  const auto look = [&handed] {
    zrv::test::DialogUser::answer([&handed](forms::Form& form, cls_Connect&) {
      const ObjectRef f = form.self();
      handed.push_back({dispatch::get(f, "UPDATETAG").toObject(), dispatch::get(f, "INTERFACETAG").toObject(),
                        form.shownModally()});
      // Unloading ends the modal display and lets the call return. The two tags must be read from
      // the form before this.
      form.unloadForm();
    });
  };
  auto t = local("/files/none.xml");
  look();
  // True as first argument means no interface tag, even though an address is given. The result is
  // false because the user closed the window without installing.
  EXPECT_FALSE(t->GETUPDATE(true, 0, "http://i/"));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_TRUE(handed[0].modal);
  EXPECT_EQ(handed[0].updateTag, ObjectRef(t));
  EXPECT_FALSE(handed[0].interfaceTag);

  look();
  // With false, an interface tag is made from the other two arguments, build 5 and the address.
  EXPECT_FALSE(t->GETUPDATE(false, 5, "http://i/tag.xml"));
  ASSERT_EQ(handed.size(), 2u);
  ASSERT_TRUE(handed[1].interfaceTag);
  EXPECT_EQ(dispatch::get(handed[1].interfaceTag, "BUILD").toLong(), 5);
  EXPECT_EQ(dispatch::get(handed[1].interfaceTag, "TAGURL").toString(), "http://i/tag.xml");

  auto given = make<cls_AppUpdateTag>();
  look();
  EXPECT_FALSE(t->GETUPDATEINTERFACE(given));
  ASSERT_EQ(handed.size(), 3u);
  // The window gets the very tag that was passed in, not one built from a number and an address.
  EXPECT_EQ(handed[2].interfaceTag, ObjectRef(given));
}

TEST_F(UpdateCheckTest, TheUpdateWindowAnswersTrueOnceTheUpdateIsInstalled) {
  // Published build 11 stands against the local 10, so there is something newer to install.
  zrv::test::PublishedUpdate published(11);
  ASSERT_TRUE(published.ready()) << "minisign is needed (scripts/install-deps.sh)";
  auto t = make<cls_AppUpdateTag>();
  t->NAME = "Local";
  t->BUILD = 10;
  t->TAGURL = published.tagUrl();
  // The user's part has to be arranged before GETUPDATE, which does not return until the window is
  // done.
  zrv::test::PublishedUpdate::install();
  EXPECT_TRUE(t->GETUPDATE(true, 0, ""));
  EXPECT_EQ(published.ran(), 1);
}

}  // namespace
}  // namespace zrv::stavik
