// File version information: blocks from Windows program files and from our own ELF files, and
// the text scan that VERSION and INFO make of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "classlib/Library.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/AppInfo.h"
#include "platform/PathMap.h"
#include "tests/classlib/system/VersionFixtures.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

// Each test writes its program files into its own temporary folder and hands their Windows names
// to the tool, which takes Windows paths and not host paths.
class VersionFileTest : public ::testing::Test {
 protected:
  // A program file carrying a version block with these texts; its Windows name.
  std::string program(const std::string& name, const std::string& fileVersion, const std::string& productVersion) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone reads it. Binary mode keeps the bytes of the block unchanged.
    std::ofstream(dir_.file(name), std::ios::binary)
        << test::peWithVersionBlock(versioninfo::makeBlock(fileVersion, productVersion, "Fixture"));
    return path::toWindows(dir_.file(name));
  }

  test::TempFolder dir_;
  cls_FileTool tool_;
};

// The combined number is major * 100000 + minor * 1000 + revision, so 1.02.0005 gives 100000 +
// 2000 + 5 = 102005. Product texts override only the parts they supply: "3" over file version
// 1.4.6 gives 3.4.6, or 304006. Types 15 and 0 lie outside the known ones and answer an empty
// Variant.
TEST_F(VersionFileTest, InfoReadsTheVersionTextsOfAProgramFile) {
  const struct {
    const char* fileVersion;
    const char* productVersion;
    int32_t infoType;
    Variant answer;
  } cases[] = {
      {"1.02.0005", "1.02.0005", ID_FileInfo_FileVersion, Variant("1.2.5")},
      {"1.02.0005", "1.02.0005", ID_FileInfo_FileVersionMajor, Variant(1)},
      {"1.02.0005", "1.02.0005", ID_FileInfo_FileVersionMinor, Variant(2)},
      {"1.02.0005", "1.02.0005", ID_FileInfo_FileVersionRevision, Variant(5)},
      {"1.02.0005", "1.02.0005", ID_FileInfo_FileVersionCombo, Variant(102005)},
      {"4.0", "4.0", ID_FileInfo_FileVersion, Variant("4.0")},  // revision 0 is not shown
      {"4.0", "4.0", ID_FileInfo_FileVersionCombo, Variant(400000)},
      {"1, 2, 0, 5", "1.2", ID_FileInfo_FileVersion, Variant("1.2")},  // commas read as dots
      {"1.0.0", "Pro 2.1.3", ID_FileInfo_ProductVersion, Variant("2.1.3")},  // a name before the number
      {"1.0.7", "2.1 Beta", ID_FileInfo_ProductVersion, Variant("2.1.7")},  // the file's revision stays
      {"1.0.7", "2.1 Beta", ID_FileInfo_ProductVersionMinor, Variant(1)},
      {"1.4.6", "3", ID_FileInfo_ProductVersion, Variant("3.4.6")},  // no dot: the major alone
      {"1.4.6", "3", ID_FileInfo_ProductVersionCombo, Variant(304006)},
      {"4.0", "", ID_FileInfo_ProductVersion, Variant("4.0")},  // no product key: the file's numbers
      {"1.2.3", "1.2.3", 15, Variant()},
      {"1.2.3", "1.2.3", 0, Variant()},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The counter gives every case a file of its own, so no case can see the content of an earlier
    // one.
    const std::string name = program("p" + std::to_string(n++) + ".exe", c.fileVersion, c.productVersion);
    const Variant got = tool_.INFO(name, c.infoType);
    EXPECT_EQ(got.type(), c.answer.type()) << c.fileVersion << " / " << c.productVersion << " / " << c.infoType;
    // Texts are compared only if the types agree and there is a value; for an empty answer the
    // type check above is the whole test.
    if (got.type() == c.answer.type() && !got.isEmpty()) {
      EXPECT_EQ(got.toString(), c.answer.toString()) << c.fileVersion << " / " << c.productVersion << " / " << c.infoType;
    }
  }
}

TEST_F(VersionFileTest, VersionCombinesTheNumbersAndDecidesNewer) {
  EXPECT_EQ(tool_.VERSION(program("a.dll", "1.02.0005", "1.02.0005")), 102005);
  // VERSION stops at the first comma and keeps only major 1, unlike INFO, which reads the same
  // text as 1.2.
  EXPECT_EQ(tool_.VERSION(program("b.dll", "1, 2, 0, 5", "1, 2, 0, 5")), 100000);  // commas end the number
  const std::string older = program("older.dll", "1.2.3", "1.2.3");
  const std::string newer = program("newer.dll", "1.2.4", "1.2.4");
  // The older version is the newer file: the version decides before the date.
  fs::last_write_time(dir_.file("older.dll"), fs::file_time_type::clock::now());
  // The dates are set to contradict the versions, so a comparison by date would give the opposite
  // result in every check below.
  fs::last_write_time(dir_.file("newer.dll"), fs::file_time_type::clock::now() - std::chrono::hours(100));
  // The answer describes the first argument, so swapping the two files swaps the result. UPDATE is
  // likewise true only when its first file is the newer one.
  EXPECT_EQ(tool_.NEWER(older, newer), ID_FileCompare_FirstIsOlder);
  EXPECT_EQ(tool_.NEWER(newer, older), ID_FileCompare_FirstIsNewer);
  EXPECT_TRUE(tool_.UPDATE(newer, older));
  EXPECT_FALSE(tool_.UPDATE(older, newer));
  EXPECT_TRUE(tool_.DIFFERENT(older, newer));
}

TEST_F(VersionFileTest, FilesWithoutVersionInformationAnswerNothing) {
  std::ofstream(dir_.file("plain.txt")) << "no version here";
  // 0x240 keeps the 0x200 header bytes and 0x40 bytes of the section. The third directory loses
  // its entry at 0x40, and the data entry at 0x48 is gone, so the path to the block breaks off.
  const std::string damaged = test::peWithVersionBlock(versioninfo::makeBlock("1.2.3", "1.2.3")).substr(0, 0x240);
  std::ofstream(dir_.file("cut.exe"), std::ios::binary) << damaged;
  for (const char* name : {"plain.txt", "cut.exe", "missing.exe"}) {
    const std::string w = path::toWindows(dir_.file(name));
    EXPECT_EQ(tool_.VERSION(w), 0) << name;
    for (int32_t type : {10, 14, 20, 24}) EXPECT_TRUE(tool_.INFO(w, type).isEmpty()) << name << " " << type;
  }
}

// The empty part between the two dots cannot be converted to a number, and the error reaches the
// caller instead of turning into an empty answer.
TEST_F(VersionFileTest, AProductPartThatIsNoNumberIsATypeMismatch) {
  const std::string name = program("bad.exe", "1.0.0", "1..2");
  EXPECT_EQ(test::errorOf([&] { tool_.INFO(name, ID_FileInfo_ProductVersion); }), err::TypeMismatch);
}

TEST(VersionRecord, TheClassLibraryCarriesItsOwnVersion) {
  // The address of a library member leads moduleOf to the module that contains it, whichever file
  // that is in this build.
  const app::Module library = app::moduleOf(reinterpret_cast<const void*>(&mdl_Global::hFile));
  const std::string name = path::toWindows(library.hostFile);
  ASSERT_FALSE(name.empty()) << library.hostFile;
  cls_FileTool tool;
  EXPECT_EQ(tool.VERSION(name), kVersion.major * 100000 + kVersion.minor * 1000 + kVersion.revision);
  // A revision of 0 is left out of the text, as in the "4.0" case above.
  const std::string text = std::to_string(kVersion.major) + "." + std::to_string(kVersion.minor) +
                           (kVersion.revision > 0 ? "." + std::to_string(kVersion.revision) : "");
  EXPECT_EQ(tool.INFO(name, ID_FileInfo_FileVersion).toString(), text);
  EXPECT_EQ(tool.INFO(name, ID_FileInfo_ProductVersion).toString(), text);
}

TEST(VersionRecord, TheBlockReaderRefusesDamagedHeaders) {
  const std::string good = test::peWithVersionBlock(versioninfo::makeBlock("2.3.4", "2.3.4"));
  // The undamaged file has to yield its block first; otherwise the size limits below would hold
  // trivially with empty results.
  ASSERT_FALSE(versioninfo::blockOf(good).empty());
  EXPECT_EQ(versioninfo::versionNumber(versioninfo::blockOf(good)), 203004);
  // Every cut and every single damaged byte of the headers reads as "no block" or as a block that
  // lies inside the file; none reads outside it.
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    EXPECT_LE(versioninfo::blockOf(good.substr(0, cut)).size(), cut);
  }
  // 0x290 covers the 0x200 header bytes, the 0x58 bytes of directories and data entry, and the
  // first 0x38 bytes of the block.
  for (size_t at = 0; at < 0x290 && at < good.size(); ++at) {
    std::string bad = good;
    bad[at] = static_cast<char>(0xFF);
    EXPECT_LE(versioninfo::blockOf(bad).size(), bad.size());
  }
  EXPECT_TRUE(versioninfo::blockOf("").empty());
  // Two bytes pass for a DOS signature but end long before the offset field at 0x3C.
  EXPECT_TRUE(versioninfo::blockOf("MZ").empty());
  // The literal is split because E would otherwise be read as another hex digit of the escape.
  EXPECT_TRUE(versioninfo::blockOf("\x7F" "ELF").empty());
}

}  // namespace
}  // namespace zrv::stavik
