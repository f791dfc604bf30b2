// The general collection's stored record, package and copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_StringPackage.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {
namespace {

// The rule is set before the first add, so all the texts go in under it.
Ref<cls_Collection> listOf(std::initializer_list<const char*> texts, int32_t rule = 1) {
  auto c = make<cls_Collection>();
  c->RULE = rule;
  for (const char* t : texts) c->add(t);
  return c;
}

// Binary mode matters because the stored record is compared down to its CR LF pairs.
std::string fileBytes(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(CollectionData, StoredRecordIsByteExact) {
  auto name = temp::createName("zrv-coll-", ".rec");
  auto list = listOf({"a", "b"});
  ASSERT_TRUE(list->DATA()->SAVE(name.windows, "", true));
  // Each field is a type line followed by a value line: the version 1.1, the unset identifier with
  // an empty value, the rule 1, the count 2, then the two texts.
  EXPECT_EQ(fileBytes(name.host), " 8 \r\n1.1\r\n 0 \r\n\r\n 3 \r\n1\r\n 3 \r\n2\r\n 8 \r\na\r\n 8 \r\nb\r\n");
  auto back = make<cls_Collection>();
  // Set to something other than the stored rule, so the 1 checked below must come from the record.
  back->RULE = 0;
  ASSERT_TRUE(back->DATA()->LOAD(name.windows, "", true));
  EXPECT_EQ(back->items(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(back->RULE, 1);
  std::filesystem::remove(name.host);
}

TEST(CollectionData, OlderRecordWithoutRuleReadsRuleOne) {
  auto name = temp::createName("zrv-coll-", ".rec");
  {
    std::ofstream out(name.host, std::ios::binary);
    // After the version and the identifier comes the count at once, with no rule between them. A
    // reader that ignored the version would take this 1 for the rule and lose step with the
    // fields.
    out << " 8 \r\n1.0\r\n 8 \r\nkey\r\n 3 \r\n1\r\n 8 \r\n x \r\n";
  }
  auto back = make<cls_Collection>();
  back->RULE = 8;
  ASSERT_TRUE(back->DATA()->LOAD(name.windows, "", true));
  EXPECT_EQ(back->RULE, 1);
  EXPECT_EQ(back->DATA()->ID().toString(), "key");
  ASSERT_EQ(back->count(), 1);
  std::filesystem::remove(name.host);
}

TEST(CollectionData, PackageAndCopyKeepIdentifierRuleAndTexts) {
  auto list = listOf({"b", "a", ""}, 8);
  list->DATA()->letID(Variant("L1"));
  // More than the three texts need, which shows that the package carries the capacity while the
  // copy below ends up with 3.
  list->letMAX(10);
  auto back = make<cls_Collection>();
  std::string package = list->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->items(), list->items());
  EXPECT_EQ(back->RULE, 8);
  EXPECT_EQ(back->MAX(), 10);
  EXPECT_EQ(back->DATA()->ID().toString(), "L1");

  // An empty package sets only the identifier, to an empty text, and keeps the texts.
  std::string empty;
  // back still holds the three texts from the first package, so the count shows whether they
  // survive.
  back->DATA()->letPACKAGE(empty);
  EXPECT_EQ(back->DATA()->ID().type(), VarType::String);
  EXPECT_EQ(back->DATA()->ID().toString(), "");
  EXPECT_EQ(back->count(), 3);

  auto copy = make<cls_Collection>();
  copy->DATA()->COPY(list);
  EXPECT_EQ(copy->items(), list->items());
  EXPECT_EQ(copy->RULE, 8);
  EXPECT_EQ(copy->DATA()->ID().toString(), "L1");
  EXPECT_EQ(copy->MAX(), 3);  // the capacity is not part of a copy
}

TEST(CollectionData, IdentifierComesBackFromAPackageAsText) {
  auto list = listOf({"a"});
  // The number goes in as a Long and returns as the text "7", so code that compares identifiers
  // after a package must not rely on their type.
  list->DATA()->letID(Variant(int32_t{7}));
  std::string package = list->DATA()->PACKAGE();
  auto back = make<cls_Collection>();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->DATA()->ID().type(), VarType::String);
  EXPECT_EQ(back->DATA()->ID().toString(), "7");
  EXPECT_EQ(back->items(), list->items());
}

TEST(CollectionData, RoundTripThroughAPasswordFile) {
  auto name = temp::createName("zrv-coll-", ".rec");
  // The third text holds a backspace and a lone CR. Since CR LF ends a line in the record, the CR
  // by itself must not cut the text short.
  auto list = listOf({"eins", "zwei", "drei\x08mit\rZeichen"});
  ASSERT_TRUE(list->DATA()->SAVE(name.windows, "geheim", true));
  const std::string bytes = fileBytes(name.host);
  EXPECT_EQ(bytes.find("zwei"), std::string::npos);  // value lines are coded
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(bytes.rfind(" 8 \r\n", 0), 0u);           // type lines stay plain
  auto back = make<cls_Collection>();
  ASSERT_TRUE(back->DATA()->LOAD(name.windows, "geheim", true));
  EXPECT_EQ(back->items(), list->items());
  std::filesystem::remove(name.host);
}

}  // namespace
}  // namespace zrv::stavik
