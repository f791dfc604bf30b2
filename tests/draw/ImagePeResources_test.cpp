/*
 * Checks that icons are found and extracted from program files, first from bytes in memory and
 * then through a mapped Windows path. The fixtures build small PE32, PE32+ and NE files from one
 * set of icons and icon groups, so the same expectations apply to every container. A group names
 * its images by number, and extraction gathers those that exist into one decoded result. The
 * damaged files show that counting stops at what can be reached, and the last test follows the
 * same data to a real icon handle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/PathMap.h"

#include "platform/draw/Icon.h"
#include "platform/draw/PeResources.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::ByteList;
using fixtures::group;
using fixtures::neFile;
using fixtures::peFile;
using fixtures::Res;
using fixtures::solidIcon;

// Numbered icon images: 1 and 2 are red in two sizes, 3 is blue. The colour tells which group an
// extracted image came from.
const std::vector<Res> kIcons{{1, solidIcon(16, 0xFF0000)}, {2, solidIcon(32, 0xFF0000)}, {3, solidIcon(32, 0x0000FF)}};
// Group 5 holds both red images. Group 7 names the blue one and number 99, which is left out of
// the icons on purpose.
const std::vector<Res> kGroups{{5, group({{1, 16}, {2, 32}})}, {7, group({{3, 32}, {99, 48}})}};

TEST(ImagePeResources, IconsOfProgramFilesByPositionAndNumber) {
  for (const auto& [name, file] : std::vector<std::pair<const char*, ByteList>>{
           {"PE32", peFile(kIcons, kGroups)}, {"PE32+", peFile(kIcons, kGroups, true)}, {"NE", neFile(kIcons, kGroups)}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(extractIconCount(file), 2);
    DecodeResult first = extractIcon(file, 0);
    ASSERT_TRUE(first.ok()) << first.failure;
    ASSERT_EQ(first.images.size(), 2u);
    EXPECT_EQ(first.images[0].width, 16);
    EXPECT_EQ(first.images[1].width, 32);
    EXPECT_EQ(first.images[1].pixel(0, 0), 0xFFFF0000u);
    // The second group names a missing icon (99): the one that exists is taken.
    DecodeResult second = extractIcon(file, 1);
    ASSERT_TRUE(second.ok()) << second.failure;
    ASSERT_EQ(second.images.size(), 1u);
    EXPECT_EQ(second.images[0].pixel(5, 5), 0xFF0000FFu);
    // A negative index selects the group by its number, here 7, which is the same group as
    // position 1.
    DecodeResult byNumber = extractIcon(file, -7);
    ASSERT_TRUE(byNumber.ok());
    EXPECT_EQ(byNumber.images[0].pixels, second.images[0].pixels);
    EXPECT_FALSE(extractIcon(file, 2).ok());
    EXPECT_FALSE(extractIcon(file, -6).ok());
    // INT32_MIN has no positive counterpart in 32 bits, so turning it into a group number by plain
    // negation would overflow.
    EXPECT_FALSE(extractIcon(file, INT32_MIN).ok());
  }
}

TEST(ImagePeResources, IconFilesCountOne) {
  ByteList ico = fixtures::icoFile({{solidIcon(16, 0x00FF00), 16, 16}});
  EXPECT_EQ(extractIconCount(ico), 1);
  EXPECT_TRUE(extractIcon(ico, 0).ok());
  EXPECT_FALSE(extractIcon(ico, 1).ok());
}

TEST(ImagePeResources, DamagedProgramFilesCountWhatTheyCanReach) {
  ByteList good = peFile(kIcons, kGroups);
  // Returns a changed copy, leaving good intact for the next case. The bytes overwrite what is
  // there and never extend the file, so they must fit before its end.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteList b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  // File offset of the resource section. The root directory there has a 16-byte header and then
  // 8-byte entries, so rsrc + 12 is the entry counts and rsrc + 16 + 12 is the offset field of the
  // second entry.
  const size_t rsrc = 0x200;
  struct Case {
    const char* name;
    ByteList file;
    int32_t count;
  };
  ByteList cut = good;
  // The root header and its two entries take 16 + 2 * 8 = 32 bytes, leaving 8 bytes of whatever
  // follows.
  cut.resize(rsrc + 40);  // the section ends inside the type directories
  // 0x3C holds the offset of the PE header. 0x58 is the magic of the optional header, and in PE32
  // the data directories start 96 bytes after it at 8 bytes each, so a further 16 reaches the
  // resource entry.
  std::vector<Case> cases{
      {"text", ByteList(200, 'x'), 0},
      {"MZ only", ByteList{'M', 'Z'}, 0},
      {"header offset past the end", patched(0x3C, {0xFF, 0xFF, 0xFF, 0x7F}), 0},
      {"unknown optional header", patched(0x58, {0x07, 0x01}), 0},
      {"resource directory outside every section", patched(0x58 + 96 + 16, {0x00, 0x00, 0x00, 0x70}), 0},
      // The group type points back at the root: its two entries are types, not groups with data.
      {"directory pointing at the root", patched(rsrc + 16 + 12, {0, 0, 0, 0x80}), 2},
      {"section cut short", cut, 0},
      // Entries are read while they lie in the section; the first two are still the icon types.
      {"entry counts far past the section", patched(rsrc + 12, {0xFF, 0xFF, 0xFF, 0xFF}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extractIconCount(c.file), c.count);
    // Whether these succeed is left open; the requirement is that each call returns and that a
    // failure names its reason.
    for (int32_t i : {0, 1, -5, -7}) {
      DecodeResult r = extractIcon(c.file, i);
      if (!r.ok()) EXPECT_FALSE(r.failure.empty());
    }
  }
}

TEST(ImagePeResources, ExtractIconByWindowsPath) {
  char tmpl[] = "/tmp/zrv-extract-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  path::resetDrives();
  path::setDrive('E', dir);
  auto write = [&](const char* name, const ByteList& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
  };
  write("Tool.exe", peFile(kIcons, kGroups));
  write("Empty.dll", peFile({}, {}));
  write("notes.txt", ByteList{'h', 'i'});
  // The index 0xFFFFFFFF asks for the number of icons instead of a handle.
  EXPECT_EQ(gdi::ExtractIconA(0, "E:\\tool.EXE", 0xFFFFFFFFu), 2);
  EXPECT_EQ(gdi::ExtractIconA(0, "E:\\Empty.dll", 0xFFFFFFFFu), 0);
  EXPECT_EQ(gdi::ExtractIconA(0, "E:\\notes.txt", 0xFFFFFFFFu), 0);
  EXPECT_EQ(gdi::ExtractIconA(0, "E:\\missing.exe", 0xFFFFFFFFu), 0);

  // The first group's 32-pixel image, as a new icon that outlives everything made on the way.
  gdi::HICON icon = gdi::ExtractIconA(0, "E:\\Tool.exe", 0);
  ASSERT_NE(icon, 0);
  gdi::ICONINFO info;
  ASSERT_TRUE(gdi::GetIconInfo(icon, &info));
  gdi::BITMAP bm;
  ASSERT_NE(gdi::GetObjectA(info.hbmColor, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 32);
  // GetIconInfo hands out its own bitmaps, which the caller must delete; destroying the icon does
  // not free them.
  gdi::DeleteObject(info.hbmMask);
  gdi::DeleteObject(info.hbmColor);
  EXPECT_TRUE(gdi::DestroyIcon(icon));

  // Position 2 is past the two groups and gives 0, as does a program without icons.
  EXPECT_EQ(gdi::ExtractIconA(0, "E:\\Tool.exe", 2), 0);
  EXPECT_EQ(gdi::ExtractIconA(0, "E:\\Empty.dll", 0), 0);
  EXPECT_EQ(gdi::ExtractIconA(0, "E:\\notes.txt", 0), 1);  // no program and no icon file
  EXPECT_EQ(gdi::ExtractIconA(0, nullptr, 0), 0);
  path::resetDrives();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zrv::draw
