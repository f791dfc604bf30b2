#include <gtest/gtest.h>

#include "platform/draw/Icon.h"
#include "platform/draw/PeResources.h"
#include "tests/draw/ImageFixtures.h"

namespace zrv::draw {
namespace {

using fixtures::ByteList;
using fixtures::le16;
using fixtures::le32;

struct Res {
  uint16_t id;
  ByteList data;
};

// A 1-bit icon DIB of n x n, every pixel of the given colour.
ByteList solidIcon(int n, uint32_t color) {
  fixtures::Dib d;
  d.width = n;
  d.height = 2 * n;
  d.bits = 1;
  d.palette = {color, color};
  const size_t stride = static_cast<size_t>(((n + 31) / 32) * 4);
  d.pixels.assign(stride * static_cast<size_t>(n) * 2, 0);
  return d.bytes();
}

// An icon group naming single icons by number.
ByteList group(const std::vector<std::pair<uint16_t, int>>& members) {
  ByteList b;
  le16(b, 0);
  le16(b, 1);
  le16(b, static_cast<uint32_t>(members.size()));
  for (auto [id, n] : members) {
    b.insert(b.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n), 2, 0});
    le16(b, 1);
    le16(b, 1);
    le32(b, 0);
    le16(b, id);
  }
  return b;
}

// The resource section of a PE file: root -> types 3 and 14 -> names -> one language each.
ByteList resourceSection(const std::vector<Res>& icons, const std::vector<Res>& groups, uint32_t rva) {
  ByteList b;
  auto dirHeader = [&](uint16_t ids) {
    b.resize(b.size() + 12, 0);
    le16(b, 0);
    le16(b, ids);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
  };
  dirHeader(2);
  size_t rootEntries = b.size();
  b.resize(b.size() + 16, 0);
  std::vector<const std::vector<Res>*> types{&icons, &groups};
  const uint32_t typeIds[2] = {3, 14};
  std::vector<std::pair<size_t, const ByteList*>> dataFixups;
  for (int t = 0; t < 2; ++t) {
    put32(rootEntries + 8 * static_cast<size_t>(t), typeIds[t]);
    put32(rootEntries + 8 * static_cast<size_t>(t) + 4, 0x80000000u | static_cast<uint32_t>(b.size()));
    const auto& list = *types[static_cast<size_t>(t)];
    dirHeader(static_cast<uint16_t>(list.size()));
    size_t nameEntries = b.size();
    b.resize(b.size() + 8 * list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i) {
      put32(nameEntries + 8 * i, list[i].id);
      put32(nameEntries + 8 * i + 4, 0x80000000u | static_cast<uint32_t>(b.size()));
      dirHeader(1);
      le32(b, 1033);
      le32(b, static_cast<uint32_t>(b.size() + 4));  // the data entry follows
      dataFixups.emplace_back(b.size(), &list[i].data);
      b.resize(b.size() + 16, 0);
    }
  }
  for (auto [at, data] : dataFixups) {
    put32(at, rva + static_cast<uint32_t>(b.size()));
    put32(at + 4, static_cast<uint32_t>(data->size()));
    b.insert(b.end(), data->begin(), data->end());
  }
  return b;
}

ByteList peFile(const std::vector<Res>& icons, const std::vector<Res>& groups, bool plus = false) {
  const uint32_t rva = 0x1000;
  ByteList rsrc = resourceSection(icons, groups, rva);
  ByteList b(0x40, 0);
  b[0] = 'M';
  b[1] = 'Z';
  b[0x3C] = 0x40;
  b.insert(b.end(), {'P', 'E', 0, 0});
  const uint16_t optSize = plus ? 240 : 224;
  le16(b, plus ? 0x8664 : 0x14C);
  le16(b, 1);
  le32(b, 0);
  le32(b, 0);
  le32(b, 0);
  le16(b, optSize);
  le16(b, 0x2102);
  size_t opt = b.size();
  b.resize(opt + optSize, 0);
  b[opt] = plus ? 0x0B : 0x0B;
  b[opt + 1] = plus ? 0x02 : 0x01;
  size_t count = opt + (plus ? 108 : 92);
  b[count] = 16;
  size_t dirs = opt + (plus ? 112 : 96);
  for (int k = 0; k < 4; ++k) {
    b[dirs + 16 + static_cast<size_t>(k)] = static_cast<uint8_t>(rva >> (8 * k));
    b[dirs + 20 + static_cast<size_t>(k)] = static_cast<uint8_t>(rsrc.size() >> (8 * k));
  }
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  b.insert(b.end(), name, name + 8);
  le32(b, static_cast<uint32_t>(rsrc.size()));
  le32(b, rva);
  le32(b, static_cast<uint32_t>(rsrc.size()));
  le32(b, 0x200);
  b.resize(b.size() + 16, 0);
  b.resize(0x200, 0);
  b.insert(b.end(), rsrc.begin(), rsrc.end());
  return b;
}

// A 16-bit NE file with the same resources, in 16-byte units.
ByteList neFile(const std::vector<Res>& icons, const std::vector<Res>& groups) {
  ByteList b(0x40, 0);
  b[0] = 'M';
  b[1] = 'Z';
  b[0x3C] = 0x40;
  ByteList ne(0x40, 0);
  ne[0] = 'N';
  ne[1] = 'E';
  ne[0x24] = 0x40;  // the resource table follows the header
  b.insert(b.end(), ne.begin(), ne.end());
  ByteList table;
  le16(table, 4);
  size_t tableSize = 2 + (8 + 12 * icons.size()) + (8 + 12 * groups.size()) + 2;
  size_t dataAt = (0x80 + tableSize + 15) / 16 * 16;
  ByteList data;
  auto type = [&](uint16_t id, const std::vector<Res>& list) {
    le16(table, 0x8000u | id);
    le16(table, static_cast<uint32_t>(list.size()));
    le32(table, 0);
    for (const Res& r : list) {
      le16(table, static_cast<uint32_t>((dataAt + data.size()) / 16));
      le16(table, static_cast<uint32_t>((r.data.size() + 15) / 16));
      le16(table, 0x30);
      le16(table, 0x8000u | r.id);
      le32(table, 0);
      data.insert(data.end(), r.data.begin(), r.data.end());
      data.resize((data.size() + 15) / 16 * 16, 0);
    }
  };
  type(3, icons);
  type(14, groups);
  le16(table, 0);
  b.insert(b.end(), table.begin(), table.end());
  b.resize(dataAt, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

const std::vector<Res> kIcons{{1, solidIcon(16, 0xFF0000)}, {2, solidIcon(32, 0xFF0000)}, {3, solidIcon(32, 0x0000FF)}};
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
    DecodeResult byNumber = extractIcon(file, -7);
    ASSERT_TRUE(byNumber.ok());
    EXPECT_EQ(byNumber.images[0].pixels, second.images[0].pixels);
    EXPECT_FALSE(extractIcon(file, 2).ok());
    EXPECT_FALSE(extractIcon(file, -6).ok());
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
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteList b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const size_t rsrc = 0x200;
  struct Case {
    const char* name;
    ByteList file;
    int32_t count;
  };
  ByteList cut = good;
  cut.resize(rsrc + 40);  // the section ends inside the type directories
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
    for (int32_t i : {0, 1, -5, -7}) {
      DecodeResult r = extractIcon(c.file, i);
      if (!r.ok()) EXPECT_FALSE(r.failure.empty());
    }
  }
}

}  // namespace
}  // namespace zrv::draw
