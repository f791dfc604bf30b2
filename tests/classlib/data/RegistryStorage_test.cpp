// int_Data.STOREREG/READREG: the package in the registry list layout (".COUNT" and "." + i,
// pieces of 200 characters), read back exactly - blanks at piece ends, empty and repeated pieces
// included - and False without change when the list cannot be read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Dispatch.h"
#include "platform/Registry.h"

#include "tests/support/SampleData.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::stavik {

using test::cls_SamplePacked;

namespace {

namespace fs = std::filesystem;
using mdl_Registry::hHive;

constexpr const char* kPath = "Software\\ZrvTest\\Storage";
const std::string kKey = std::string(kPath) + "\\Obj";

// Each test gets empty hives in a folder of its own.
class RegistryStorage : public ::testing::Test {
 protected:
  void SetUp() override { registry_.emplace(); }
  void TearDown() override { registry_.reset(); }

  // Direct access to the values, past the registry service.
  struct Key {
    explicit Key(bool create = true) {
      if (create)
        reg::createKey(hHive(ID_RegKey_User), kPath, h);
      else
        reg::openKey(hHive(ID_RegKey_User), kPath, h);
    }
    ~Key() {
      if (h != 0) reg::closeKey(h);
    }
    std::optional<std::string> text(const std::string& name) const {
      return mdl_Registry::hQueryText(h, name, 100000);
    }
    std::optional<int32_t> number(const std::string& name) const { return mdl_Registry::hQueryLong(h, name); }
    void setText(const std::string& name, const std::string& t) const { mdl_Registry::hSetText(h, name, t); }
    void setNumber(const std::string& name, int32_t n) const { mdl_Registry::hSetLong(h, name, n); }
    reg::HKey h = 0;
  };

  static Ref<cls_SamplePacked> sample(std::string text) {
    auto s = make<cls_SamplePacked>();
    s->TEXT = std::move(text);
    return s;
  }

 private:
  std::optional<test::ScratchRegistry> registry_;
};

TEST_F(RegistryStorage, APackageOf1000CharactersTravelsInFivePieces) {
  std::string package;
  for (int i = 0; i < 1000; ++i) package += static_cast<char>('!' + (i * 7) % 90);
  package[200] = ' ';  // piece 2 starts with blanks
  package[201] = ' ';
  package[399] = ' ';  // and ends with one
  package[600] = '\x08';
  auto s = sample(package);
  ASSERT_TRUE(s->DATA()->STOREREG(ID_RegKey_User, kKey));

  Key key;
  EXPECT_EQ(key.number("Obj.COUNT"), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(key.text("Obj." + std::to_string(i)), package.substr((i - 1) * 200, 200));
  EXPECT_FALSE(key.text("Obj.6").has_value());
  EXPECT_FALSE(key.number("Obj.RULE").has_value());

  auto back = sample("before");
  ASSERT_TRUE(back->DATA()->READREG(ID_RegKey_User, kKey));
  EXPECT_EQ(back->TEXT, package);
  EXPECT_EQ(back->unpacked, 1);

  // Late-bound callers reach both members.
  auto third = sample("");
  EXPECT_TRUE(dispatch::invoke(third->DATA(), "READREG", static_cast<int32_t>(ID_RegKey_User), kKey).toBool());
  EXPECT_EQ(third->TEXT, package);
}

TEST_F(RegistryStorage, RepeatedBlankAndEmptyPiecesComeBackExactly) {
  // Repeated pieces, written by STOREREG: 400 equal characters are two equal pieces.
  auto s = sample(std::string(400, 'a') + "  tail  ");
  ASSERT_TRUE(s->DATA()->STOREREG(ID_RegKey_User, kKey));
  auto back = sample("");
  ASSERT_TRUE(back->DATA()->READREG(ID_RegKey_User, kKey));
  EXPECT_EQ(back->TEXT, std::string(400, 'a') + "  tail  ");

  // A list written by another writer, with leading blanks, empty, all-blank and repeated pieces.
  {
    Key key;
    const char* pieces[] = {"  lead", "", "rep", "rep", "   ", "", "end "};
    key.setNumber("Obj.COUNT", 7);
    for (int i = 0; i < 7; ++i) key.setText("Obj." + std::to_string(i + 1), pieces[i]);
  }
  ASSERT_TRUE(back->DATA()->READREG(ID_RegKey_User, kKey));
  EXPECT_EQ(back->TEXT, "  leadreprep   end ");
}

TEST_F(RegistryStorage, AShorterPackageLeavesNoOldPiecesBehind) {
  ASSERT_TRUE(sample(std::string(1000, 'x'))->DATA()->STOREREG(ID_RegKey_User, kKey));
  ASSERT_TRUE(sample(std::string(250, 'y'))->DATA()->STOREREG(ID_RegKey_User, kKey));
  Key key;
  EXPECT_EQ(key.number("Obj.COUNT"), 2);
  EXPECT_EQ(key.text("Obj.2"), std::string(50, 'y'));
  for (int i = 3; i <= 5; ++i) EXPECT_FALSE(key.text("Obj." + std::to_string(i)).has_value()) << i;
  auto back = sample("");
  ASSERT_TRUE(back->DATA()->READREG(ID_RegKey_User, kKey));
  EXPECT_EQ(back->TEXT, std::string(250, 'y'));
}

TEST_F(RegistryStorage, UnreadableOrEmptyListsAnswerFalseAndChangeNothing) {
  auto s = sample("unchanged");
  // Missing list; READREG creates no keys.
  EXPECT_FALSE(s->DATA()->READREG(ID_RegKey_User, kKey));
  EXPECT_EQ(Key(false).h, 0U);

  // An empty package is stored as an empty list, which reads as nothing.
  ASSERT_TRUE(sample("")->DATA()->STOREREG(ID_RegKey_User, kKey));
  EXPECT_EQ(Key().number("Obj.COUNT"), 0);
  EXPECT_FALSE(s->DATA()->READREG(ID_RegKey_User, kKey));

  const struct {
    int32_t count;
    int pieces;  // pieces 1..pieces written
  } damaged[] = {{-1, 2}, {3, 2}, {2000000000, 2}};
  for (const auto& d : damaged) {
    {
      Key key;
      key.setNumber("Obj.COUNT", d.count);
      for (int i = 1; i <= d.pieces; ++i) key.setText("Obj." + std::to_string(i), "p");
    }
    EXPECT_FALSE(s->DATA()->READREG(ID_RegKey_User, kKey)) << d.count;
  }
  EXPECT_EQ(s->TEXT, "unchanged");
  EXPECT_EQ(s->unpacked, 0);

  // Hives that fail every call.
  EXPECT_FALSE(s->DATA()->STOREREG(ID_RegKey_Performance, kKey));
  EXPECT_FALSE(s->DATA()->READREG(ID_RegKey_Performance, kKey));
}

}  // namespace
}  // namespace zrv::stavik
