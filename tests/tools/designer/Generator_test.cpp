#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/tools/designer/GeneratorDesigns.h"
#include "tools/designer/ClassSource.h"

namespace zrv::oskaby::test {
namespace {

using GeneratorTest = DesignerTest;

std::string golden(const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(ZRV_DESIGNER_GOLDEN) / (name + ".cls");
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file header: a line break and thirteen lines.
constexpr size_t kHeaderLines = 13;
std::string withoutHeader(const std::string& text) {
  size_t at = 0;
  for (size_t i = 0; i <= kHeaderLines; ++i) at = text.find("\r\n", at) + 2;
  return text.substr(at);
}

TEST_F(GeneratorTest, TextsMatchTheGoldenFilesByteForByte) {
  for (const auto& [name, design] : goldenDesigns()) {
    const std::string expected = golden(name);
    ASSERT_FALSE(expected.empty()) << name;
    EXPECT_EQ(hCompile(design(), true), expected) << name;
    // Without attributes: no header and no default-member line; the text begins with the banner
    // line's apostrophe.
    const std::string bare = hCompile(design(), false);
    std::string expectedBare = withoutHeader(expected);
    const std::string attribute = "\r\nAttribute ITEM.VB_UserMemId = 0";
    if (const size_t at = expectedBare.find(attribute); at != std::string::npos) expectedBare.erase(at, attribute.size());
    EXPECT_EQ(bare, expectedBare) << name;
    EXPECT_EQ(bare.substr(0, 2), "'\x80") << name;
  }
}

TEST_F(GeneratorTest, GoldenTextsKeepTheTextConventions) {
  for (const auto& [name, design] : goldenDesigns()) {
    const std::string text = golden(name);
    EXPECT_EQ(text.substr(0, 19), "\r\nVERSION 1.0 CLASS") << name;
    // Every line ends with CR LF, no lone line feed or carriage return.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << name << " at " << i;
      if (text[i] == '\r') ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << name << " at " << i;
    }
    // Lines of blanks only hold exactly 4, 8 or 16 of them.
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = std::min(text.find("\r\n", start), text.size());
      const std::string line = text.substr(start, end - start);
      if (!line.empty() && line.find_first_not_of(' ') == std::string::npos)
        EXPECT_TRUE(line.size() == 4 || line.size() == 8 || line.size() == 16) << name << ": " << line.size();
      start = end + 2;
    }
    // A banner line is an apostrophe and 139 euro signs (0x80).
    EXPECT_NE(text.find("\r\n'" + std::string(139, '\x80') + "\r\n"), std::string::npos) << name;
    // The text ends with the gap of the handlers, the empty line after a function, or the indent
    // after the custom text.
    const bool gapEnd = text.ends_with("\r\n\r\n\r\n\r\n\r\n");
    const bool functionEnd = text.ends_with("\r\nEnd Function\r\n");
    const bool customEnd = text.ends_with("\r\n    ") && text.find("Custom additions") != std::string::npos;
    EXPECT_TRUE(gapEnd || functionEnd || customEnd) << name;
  }
}

TEST_F(GeneratorTest, TheOpenDesignStaysAsItWas) {
  auto d = plainDesign("cls_Locked");
  d->DATA_LOCK = true;
  d->DATABASE_ADVANCED = true;
  d->DATABASE_LOCK = true;
  d->DATABASE_TYPE = "   ";
  const std::string text = hCompile(d, false);
  EXPECT_EQ(d->MEMBERS()->COUNT(), 0);
  EXPECT_TRUE(d->DATABASE_ADVANCED && d->DATABASE_LOCK);
  // Blanks only make no collection.
  EXPECT_EQ(text.find("tmp_Database"), std::string::npos);
  EXPECT_EQ(text.find("vItem"), std::string::npos);
  EXPECT_NE(text.find("\r\nPublic LOCKID As String\r\nPublic LOCKED As Boolean\r\n"), std::string::npos);
}

TEST_F(GeneratorTest, CollectionDesignsDeclareTheirEntries) {
  struct Case {
    const char* entryType;
    const char* declaration;
  } const cases[] = {
      {"cls_Line", "\r\nPrivate vItem() AS New cls_Line\r\n"},
      {"String", "\r\nPrivate vItem() AS String\r\n"},
      {" string ", "\r\nPrivate vItem() AS New  string \r\n"},  // the type test takes the text as it stands
  };
  for (const Case& c : cases) {
    auto d = plainDesign("cls_Lines");
    d->DATABASE_TYPE = c.entryType;
    const std::string text = hCompile(d, true);
    EXPECT_NE(text.find(c.declaration), std::string::npos) << c.entryType;
    EXPECT_NE(text.find("\r\nImplements tmp_Data\r\nImplements tmp_Database\r\n"), std::string::npos);
    EXPECT_NE(text.find("pcPackage = ESTRING.PACK.PACK(DATA.ID, vItem())"), std::string::npos);
    EXPECT_NE(text.find("ESTRING.PACK.UNPACK prPackage,vMyID, vItem()\r\n"), std::string::npos);
    // Entries are copied one by one, so the copy is complete.
    EXPECT_NE(text.find("    Next vI\r\n    \r\n\r\n    pcDone = True\r\n"), std::string::npos);
  }
}

TEST(DesignerTypes, ValueTypesClassesAndNames) {
  struct Case {
    const char* type;
    bool value;
  } const types[] = {
      {"string", true},   {"BOOLEAN", true},  {"Long", true},       {"single", true},   {"Integer", true},
      {"Double", true},   {"variant", true},  {"Date", true},       {"x_STR_y", true},  {"str_Point", true},
      {"enm_a", true},    {"MyEnm_Kind", true}, {"byte", false},    {"currency", false}, {"object", false},
      {"cls_Part", false}, {"", false},       {"Strings", false},
  };
  for (const Case& c : types) {
    EXPECT_EQ(hIsVB(c.type), c.value) << c.type;
    EXPECT_EQ(hNew(c.type), c.value ? std::string(c.type) : std::string("New ") + c.type) << c.type;
  }

  struct Name {
    const char* in;
    const char* out;
  } const names[] = {{"", ""}, {"x", "X"}, {"NAME", "Name"}, {"vAGE", "Vage"}, {"\xe4RGER", "\xc4rger"}};
  for (const Name& n : names) EXPECT_EQ(hName(n.in), n.out) << n.in;
}

}  // namespace
}  // namespace zrv::oskaby::test
