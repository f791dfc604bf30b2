// Component descriptions: defaults and FILL, the version text, the lists, the description file
// byte for byte, its tolerant reader, and the icon that icotool accepts.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/frm_ResourceCOM.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn, so the tool runs with
// the test's own environment.
extern char** environ;

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// A 1 x 1 icon of 32 bits: 70 bytes, so two icon lines of 37 and 33 bytes.
const std::string kTinyIcon = [] {
  const unsigned char b[] = {
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00, 0x30, 0x00, 0x00, 0x00,
      0x16, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x60, 0x90, 0xFF, 0x00, 0x00, 0x00, 0x00};
  // The length is passed because the data starts with a zero byte, where a plain C string would
  // end.
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}();

Ref<draw::StdPicture> pictureOf(const std::string& bytes) {
  return make<draw::StdPicture>(
      draw::Picture::load(draw::Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
}

// Gives the picture back as file bytes, so two icons can be compared for being identical rather
// than merely similar.
std::string iconBytes(const Ref<draw::StdPicture>& p) {
  const auto b = p->picture().saveBytes();
  return std::string(b.begin(), b.end());
}

// Used for the byte-exact file, so each value that shows there is fixed. The help and update
// addresses are set after FILL, which would otherwise leave its own derived ones. PRINT becomes
// interface 2, because a new description already holds QV3\INFO as its first.
Ref<cls_COMInfo> describedViewer() {
  auto info = make<cls_COMInfo>();
  info->FILL("ZRV_Viewer", "ID={viewer};", "2.1.3", "Viewer", "Release viewer", "Talvor",
             test::dateOf(2003, 7, 4));
  info->DEPENDS()->CREATE("ID={core};");
  info->INTERFACES()->CREATE("QV3\\PRINT", ID_InfoIntSupport_Simple, "pages");
  info->VERSION()->SORT = ID_InfoVerSort_Release;
  info->VERSION()->BUILD = 17;
  info->IMAGES()->OWNSPLASH = true;
  info->IMAGES()->ICON = pictureOf(kTinyIcon);
  info->URL()->HELP = "viewer.zrv-hlp";
  info->URL()->UPDATE = "http://www.talvor.com/files/viewer.zrv-upd";
  return info;
}

class ComponentInfoTest : public ::testing::Test {
 protected:
  std::string w(const std::string& name) const { return path::toWindows(dir_.file(name)); }
  // Written and read in binary, so the line ends reach the comparison unchanged.
  void write(const std::string& name, const std::string& content) {
    std::ofstream(dir_.file(name), std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_.file(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  test::TempFolder dir_;
};

TEST_F(ComponentInfoTest, ANewDescriptionHasItsDefaults) {
  auto info = make<cls_COMInfo>();
  EXPECT_EQ(info->VERSION()->COMPLETE(), "1.0");
  EXPECT_EQ(datetime::formatInvariant(info->VERSION()->LASTEDIT), "2001-07-05 00:00:00");
  EXPECT_EQ(info->VERSION()->BUILD, 1);
  // A new description is not empty here: it already declares full support of QV3\INFO, and later
  // tests count from that entry.
  ASSERT_EQ(info->INTERFACES()->count(), 1);
  EXPECT_EQ(info->INTERFACES()->ITEM(1)->ID, "QV3\\INFO");
  EXPECT_EQ(info->INTERFACES()->ITEM(1)->SUPPORT, ID_InfoIntSupport_Full);
  EXPECT_EQ(info->DEPENDS()->count(), 0);
  // The parts point back to the description they belong to.
  EXPECT_EQ(info->DIALOG()->hParent(), info);
  EXPECT_EQ(info->INTERFACES()->hParent(), info);
  // The pictures of the resource form: the splash bitmap and the component icon (its second image).
  auto images = info->IMAGES();
  EXPECT_EQ(images->SPLASH->Type(), 1);
  EXPECT_EQ(images->SPLASH->picture().pixelWidth(), 500);
  EXPECT_EQ(images->ICON->Type(), 3);
  EXPECT_EQ(images->ICON->picture().pixelWidth(), 32);
  EXPECT_FALSE(images->OWNSPLASH);
  // An object member set to Nothing is made afresh when read.
  info->VERSION()->MAJOR = 7;
  info->setVERSION(nullptr);
  EXPECT_EQ(info->VERSION()->MAJOR, 1);
  // The same reading by name, as late-bound callers do it, also yields an object.
  EXPECT_EQ(dispatch::get(info, "COPYRIGHT").toObject() != nullptr, true);
}

TEST_F(ComponentInfoTest, VersionTextAndLists) {
  // Each row holds the text given, the text COMPLETE answers and the revision. A revision of 0 is
  // not written, so "3.4.0" comes back as "3.4". An empty second text marks input that must fail.
  const struct {
    const char* text;
    const char* complete;
    int32_t revision;
  } cases[] = {{"3", "3.0", 0}, {"3.4", "3.4", 0}, {"3.4.5", "3.4.5", 5}, {"3.4.0", "3.4", 0},
               {"3.4.5.6", "3.4.6", 6},  // the rest stays with the revision, "5.6" rounds
               {"3.x", "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cls_COMInfoVersion v;
    // The build number is no part of the version text, so letCOMPLETE must leave this 9 alone.
    v.BUILD = 9;
    if (c.complete[0] == '\0') {
      EXPECT_EQ(test::errorOf([&] { v.letCOMPLETE(c.text); }), err::TypeMismatch) << "\"x\" is no whole number";
      continue;
    }
    v.letCOMPLETE(c.text);
    EXPECT_EQ(v.COMPLETE(), c.complete);
    EXPECT_EQ(v.REVISION, c.revision);
    EXPECT_EQ(v.BUILD, 9);
  }

  // The list starts with QV3\INFO at position 1, so "A" becomes item 2 and "B" item 3.
  cls_COMInfoInterfaces list;
  auto created = list.CREATE("A");
  EXPECT_EQ(created->SUPPORT, ID_InfoIntSupport_Normal);
  EXPECT_EQ(list.CREATE("QV3\\INFO")->ID, "A") << "a known identifier adds nothing and answers the last item";
  // Identifiers are compared with their case, so "a" is not found although "A" is held.
  EXPECT_FALSE(list.EXIST("a"));
  auto outside = make<cls_COMInfoInterface>();
  outside->ID = "B";
  EXPECT_TRUE(list.add(outside));
  EXPECT_NE(list.ITEM(3), outside) << "the list keeps a copy";
  // Refused because the identifier "B" is in the list by now, even though the stored item is
  // another object.
  EXPECT_FALSE(list.add(outside));
  // Positions run from 1 to 3; outside them ITEM answers null and raises no error.
  EXPECT_FALSE(list.ITEM(0));
  EXPECT_FALSE(list.ITEM(4));
}

// The company name is compared with the own company without regard to case, and that decides the
// author. The legal line and the node path keep the spelling given, while the addresses are
// lower-cased.
TEST_F(ComponentInfoTest, FillTakesItsDefaultsFromTheCompany) {
  for (const char* company : {"Talvor", "TALVOR", "tAlVoR", "Other Co"}) {
    SCOPED_TRACE(company);
    auto info = make<cls_COMInfo>();
    info->FILL("ZRV_X", "ID={x};", "4.2", "Proj", "Name", company, test::dateOf(2003, 12, 24));
    const bool ours = std::string(company) != "Other Co";
    EXPECT_EQ(info->COPYRIGHT()->AUTHOR, ours ? cls_COMInfo::defaults().author : "Unkown");
    // The year is taken from the date passed to FILL, here 24 December 2003.
    EXPECT_EQ(info->COPYRIGHT()->LEGAL, std::string("(C) 2003 by ") + company + ". All rights reserved!");
    EXPECT_EQ(info->Node, std::string(company) + "\\Proj\\");
    EXPECT_EQ(info->DESCRIPTION, "No description available.");
    EXPECT_EQ(info->VERSION()->COMPLETE(), "4.2");
    const std::string site = info->URL()->HOMEPAGE;
    EXPECT_EQ(site, lower(std::string("http://www.") + company + ".com"));
    // rfind with position 0 tries the start alone, so the result 0 means the update address begins
    // with the homepage.
    EXPECT_EQ(info->URL()->UPDATE.rfind(site + "/files/", 0), 0u);
    // Eight characters are the length of ".zrv-upd"; the name in front of the extension is left
    // open.
    EXPECT_EQ(info->URL()->UPDATE.substr(info->URL()->UPDATE.size() - 8), ".zrv-upd");
    EXPECT_EQ(info->URL()->HELP.substr(info->URL()->HELP.size() - 8), ".zrv-hlp");
    EXPECT_EQ(info->URL()->HELP, lower(info->URL()->HELP));
  }
}

TEST_F(ComponentInfoTest, FillAndTheBannerFollowTheSettings) {
  // The defaults belong to the class and are shared by the whole process, so they are kept here
  // and put back at the end for the tests that follow.
  const cls_COMInfo::Defaults before = cls_COMInfo::defaults();
  cls_COMInfo::Defaults changed;
  changed.ownCompany = "Example";
  changed.author = "A. Writer";
  changed.homepagePattern = "https://%s.example.org/%n%d";  // only "%s" is special
  // Carriage return and line feed each become one blank, hence the two blanks in the banner. A
  // real line break would put "line" on a line without the leading "#".
  changed.formatName = "Format\r\nline";
  changed.bannerNotice = "Notice";
  cls_COMInfo::setDefaults(changed);
  auto info = make<cls_COMInfo>();
  // "EXAMPLE" matches the own company "Example" despite its case, so the changed author is used.
  info->FILL("ZRV_X", "ID={x};", "1.0", "Proj", "Name", "EXAMPLE", test::dateOf(2003, 12, 24));
  EXPECT_EQ(info->COPYRIGHT()->AUTHOR, "A. Writer");
  // Just the "%s" is replaced, by the lower-cased company; "%n" and "%d" stay as they are and must
  // also survive the file.
  EXPECT_EQ(info->URL()->HOMEPAGE, "https://example.example.org/%n%d");
  ASSERT_TRUE(info->SAVE(w("set.zrv-cdf")));
  const std::string text = read("set.zrv-cdf");
  EXPECT_NE(text.find("\r\n# Format  line\r\n# Notice\r\n"), std::string::npos) << "the banner stays two lines";
  auto back = make<cls_COMInfo>();
  EXPECT_TRUE(back->LOAD(w("set.zrv-cdf")));
  EXPECT_EQ(back->URL()->HOMEPAGE, info->URL()->HOMEPAGE);
  cls_COMInfo::setDefaults(before);
}

// Pins the file format down to its line ends, then reads the file back and compares the whole text
// and the icon.
TEST_F(ComponentInfoTest, TheDescriptionFileIsByteExactAndReadsBack) {
  auto info = describedViewer();
  ASSERT_TRUE(info->SAVE(w("viewer.zrv-cdf")));
  const std::string hashes(80, '#');
  // The version "2.1.3" is split into Major 2, Minor 1 and Revision 3, and the date is written
  // without leading zeros as 2003-7-4. Enumerations appear as numbers: Release is 2, Full 100 and
  // Simple 20. Backslashes are not doubled, so the node text ends in a backslash directly before
  // its closing quote. The icon's 70 bytes fill one line of 74 digits and one of 66.
  EXPECT_EQ(read("viewer.zrv-cdf"),
            hashes + "\r\n#\r\n# " + cls_COMInfo::defaults().formatName + "\r\n# " +
                cls_COMInfo::defaults().bannerNotice + "\r\n#\r\n" +
                hashes +
                "\r\n\r\n\r\nproperties HEADER {\r\n  Version = 1.0;\r\n  Content = \"zrv-cdf\";\r\n};\r\n\r\n\r\n"
                "properties DATA {\r\n"
                "  ID = \"ID={viewer};\";\r\n"
                "  Name = \"Release viewer\";\r\n"
                "  Project = \"Viewer\";\r\n"
                "  Node = \"Talvor\\Viewer\\\";\r\n"
                "  ActiveX = \"ZRV_Viewer\";\r\n"
                "  Description = \"No description available.\";\r\n"
                "  Copyright.Company = \"Talvor\";\r\n"
                "  Copyright.Author = \"Talvor Rivi\";\r\n"
                "  Copyright.Legal = \"(C) 2003 by Talvor. All rights reserved!\";\r\n"
                "  URL.Help = \"viewer.zrv-hlp\";\r\n"
                "  URL.Update = \"http://www.talvor.com/files/viewer.zrv-upd\";\r\n"
                "  URL.Homepage = \"http://www.talvor.com\";\r\n"
                "  Version.Sort = 2;\r\n"
                "  Version.Compat = 0;\r\n"
                "  Version.LastEdit = 2003-7-4;\r\n"
                "  Version.Major = 2;\r\n"
                "  Version.Minor = 1;\r\n"
                "  Version.Revision = 3;\r\n"
                "  Version.Build = 17;\r\n"
                "  Images.OwnSplash = true;\r\n"
                "  Images.Icon = ICON;\r\n"
                "  Dependencies.Count = 1;\r\n"
                "  Dependencies.Item[1] = \"ID={core};\";\r\n"
                "  Interfaces.Count = 2;\r\n"
                "  Interfaces.Item[1].ID = \"QV3\\INFO\";\r\n"
                "  Interfaces.Item[1].Data = \"\";\r\n"
                "  Interfaces.Item[1].Support = 100;\r\n"
                "  Interfaces.Item[2].ID = \"QV3\\PRINT\";\r\n"
                "  Interfaces.Item[2].Data = \"pages\";\r\n"
                "  Interfaces.Item[2].Support = 20;\r\n"
                "};\r\n\r\n\r\n"
                "hex ICON {\r\n"
                "  00000100010001010000010020003000000016000000280000000100000002000000010020\r\n"
                "  00000000000800000000000000000000000000000000000000306090FF00000000\r\n"
                "};\r\n");

  auto back = make<cls_COMInfo>();
  ASSERT_TRUE(back->LOAD(w("viewer.zrv-cdf")));
  // Comparing the complete texts covers each member that is written, without naming them one by
  // one.
  EXPECT_EQ(back->fileText(), info->fileText());
  EXPECT_EQ(iconBytes(back->IMAGES()->ICON), kTinyIcon);
  EXPECT_EQ(datetime::formatInvariant(back->VERSION()->LASTEDIT), "2003-07-04 00:00:00");
  // One entry in the folder is the description itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
      << "the icon never goes through a file beside the description";
}

// The round trip is checked first, without outside help. The second part hands the icon to
// icotool, so a program other than the project's own reader judges the format.
TEST_F(ComponentInfoTest, TheDefaultIconRoundTripsAndIcotoolAcceptsIt) {
  auto info = make<cls_COMInfo>();
  info->FILL("ZRV_X", "ID={x};", "1.0", "P", "N", "C", test::dateOf(2003, 12, 24));
  ASSERT_TRUE(info->SAVE(w("x.zrv-cdf")));
  auto back = make<cls_COMInfo>();
  ASSERT_TRUE(back->LOAD(w("x.zrv-cdf")));
  EXPECT_EQ(iconBytes(back->IMAGES()->ICON), iconBytes(info->IMAGES()->ICON));
  EXPECT_EQ(datetime::formatInvariant(back->VERSION()->LASTEDIT), "2003-12-24 00:00:00");

  constexpr const char* kIcotool = "/usr/bin/icotool";
  // Reached after the round-trip checks, so they have run even where the tool is missing.
  if (::access(kIcotool, X_OK) != 0) GTEST_SKIP() << "Debian's icoutils is not installed";
  const std::string text = read("x.zrv-cdf");
  // Twelve is the length of "hex ICON {" with its line end, so the text starts at the first icon
  // line. The icon block is the last in the file, which lets rfind find its closing "};".
  const size_t from = text.find("hex ICON {\r\n") + 12;
  std::string hex;
  // Drops indentation and line ends, since unhex is given the digits as one run.
  for (char c : text.substr(from, text.rfind("};") - from))
    if (c != ' ' && c != '\r' && c != '\n') hex.push_back(c);
  write("x.ico", cls_StringCode::unhex(hex));
  const std::string ico = dir_.file("x.ico");
  // The argument list has to end with a null pointer; -l asks the tool to list the images in the
  // file.
  const char* argv[] = {kIcotool, "-l", ico.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawn answers the error number itself, and 0 when the process was started.
  ASSERT_EQ(posix_spawn(&pid, kIcotool, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The exit code has a meaning only if the process ended by itself, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ComponentInfoTest, TheReaderIsTolerant) {
  // Added to each case because reading fails without a usable icon, which would hide what the case
  // is about.
  const std::string hexIcon = "hex ICON {\n" + cls_StringCode::hexcode(kTinyIcon) + "\n};\n";
  // One final ";" is dropped from a quoted value, then its first and last characters. So "a;";;
  // leaves a;" and the unclosed "first loses its t. Unquoted, 12abc gives its leading number and
  // abc gives nothing. A number for a whole-number member is rounded, 7.6 to 8. Naming an item
  // beyond the end makes the list grow, with empty items in between.
  const struct {
    const char* data;
    const char* check;  // "member=value" read back late-bound, or a list check
    const char* expected;
  } cases[] = {
      {"Version.LastEdit = 2003-12-24;", "LASTEDIT", "2003-12-24 00:00:00"},
      {"version.lastedit = 2003-7-4", "LASTEDIT", "2003-07-04 00:00:00"},
      {"Name = \"a = b; c\";", "NAME", "a = b; c"},
      {"Name = \"a;\";;", "NAME", "a;\""},
      {"Name = \"first\nsecond line\n  Project = \"P\";", "NAME", "firs"},
      {"Name = \"first\nsecond line\n  Project = \"P\";", "PROJECT", "P"},
      {"Name = 12abc;", "NAME", "12"},
      {"Name = abc;", "NAME", ""},
      {"Version.Major = 0;", "MAJOR", "0"},
      {"Version.Major = 7.6;", "MAJOR", "8"},
      {"Images.OwnSplash = TRUE;", "OWNSPLASH", "True"},
      {"Unknown.Key = 1;\nName = x;", "NAME", ""},
      {"Interfaces.Item[3].ID = \"third\";", "INTERFACES", "3:QV3\\INFO||third"},
      {"Interfaces.Count = 0;\nInterfaces.Item[2].Support = 20;", "INTERFACES", "2:|"},
      {"Interfaces.Item[1].Data = \"d\";", "INTERFACES", "1:QV3\\INFO"},
      {"Dependencies.Item[2] = \"two\";", "DEPENDS", "2:|two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    auto info = make<cls_COMInfo>();
    // The line before the block must have no effect, and the block ends at its own "};" ahead of
    // the icon.
    info->readText(std::string("outside = 1\nproperties DATA {\n") + c.data + "\n};\n" + hexIcon);
    const std::string what = c.check;
    std::string got;
    // Members of the version and image parts are fetched through their part; names such as NAME
    // and PROJECT are read from the description itself by the last branch.
    if (what == "LASTEDIT") got = datetime::formatInvariant(info->VERSION()->LASTEDIT);
    else if (what == "MAJOR") got = std::to_string(info->VERSION()->MAJOR);
    else if (what == "OWNSPLASH") got = info->IMAGES()->OWNSPLASH ? "True" : "False";
    else if (what == "INTERFACES" || what == "DEPENDS") {
      const int32_t n = what == "INTERFACES" ? info->INTERFACES()->count() : info->DEPENDS()->count();
      got = std::to_string(n) + ":";
      // Joins the identifiers behind the count, so an empty one shows as nothing between two bars:
      // three items with an empty second give "3:QV3\INFO||third".
      for (int32_t i = 1; i <= n; ++i) {
        if (i > 1) got += "|";
        got += what == "INTERFACES" ? info->INTERFACES()->ITEM(i)->ID : info->DEPENDS()->ITEM(i)->ID;
      }
    } else {
      got = dispatch::get(info, what).toString();
    }
    EXPECT_EQ(got, c.expected);
  }

  // Icon digits in either case, a pair split over two lines, blanks around the lines.
  std::string hex = cls_StringCode::hexcode(kTinyIcon);
  // Lower-cases each third digit, which also leaves pairs with one digit of either case.
  for (size_t i = 0; i < hex.size(); i += 3) hex[i] = static_cast<char>(std::tolower(hex[i]));
  auto info = make<cls_COMInfo>();
  // 31 is odd, so the first line holds 15 whole bytes and the first digit of the sixteenth.
  info->readText("hex ICON {\n  " + hex.substr(0, 31) + "  \n" + hex.substr(31) + "\n};\n");
  EXPECT_EQ(iconBytes(info->IMAGES()->ICON), kTinyIcon);
}

// Unlike the lines the tolerant reader passes over, these raise an error. What was read before the
// bad line stays in the description.
TEST_F(ComponentInfoTest, BadLinesFailKeepingWhatWasRead) {
  const std::string icon = "hex ICON {\n" + cls_StringCode::hexcode(kTinyIcon) + "\n};\n";
  // Name comes first in each case so that its value can prove the point. The errors come from an
  // index that is no number, an index without its closing bracket, a quoted text for a number, and
  // an index that is too high.
  const struct {
    const char* data;
    int error;
  } cases[] = {
      {"Name = \"kept\";\nInterfaces.Item[x].ID = \"a\";", err::TypeMismatch},
      {"Name = \"kept\";\nInterfaces.Item[2.ID = \"a\";", err::TypeMismatch},
      {"Name = \"kept\";\nVersion.Major = \"two\";", err::TypeMismatch},
      {"Name = \"kept\";\nDependencies.Item[10001] = \"far\";", err::Subscript},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    auto info = make<cls_COMInfo>();
    EXPECT_EQ(test::errorOf([&] { info->readText(std::string("properties DATA {\n") + c.data + "\n};\n" + icon); }),
              c.error);
    EXPECT_EQ(info->NAME, "kept");
    // The index 10001 is refused before the list grows, so no empty items are left behind.
    EXPECT_LE(info->DEPENDS()->count(), 0);
  }
  // Without icon bytes, or with bytes that are no picture, the members are read and the picture fails.
  auto info = make<cls_COMInfo>();
  // The two bytes given are no picture, so the call fails with 481. The picture is made after the
  // members are read, which is why the name is there.
  EXPECT_EQ(test::errorOf([&] { info->readText("properties DATA {\nName = \"kept\";\n};\nhex ICON {\n  4142\n};\n"); }),
            481);
  EXPECT_EQ(info->NAME, "kept");
  // A file that does not exist must raise an error as well; which one is left open.
  EXPECT_NE(test::errorOf([&] { info->LOAD(w("missing.zrv-cdf")); }), 0);
}

}  // namespace
}  // namespace zrv::stavik
