// Folder favourites: removal that keeps the order, CREATE's text, REMOVEFOLDER, and the flat
// registry list (its value names, a longer list saved over, long texts, damaged counts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// The trailing backslash matters: with it the list uses its own stem FolderFavorites for the value
// names, without it the last part of the path is taken as the stem.
const char* const kFavoritesKey = "Software\\Talvor\\Core\\Settings\\";

std::vector<std::string> urls(const Ref<cls_DialogFolderFavorites>& list) {
  std::vector<std::string> out;
  // ITEM counts from 1, so the loop includes count() itself.
  for (int32_t i = 1; i <= list->count(); ++i) out.push_back(list->ITEM(Variant(i))->URL());
  return out;
}

// Every value name of a key with its content as text (numbers in decimal).
std::vector<std::string> registryValues(const std::string& keyPath) {
  std::vector<std::string> out;
  const mdl_Registry::OpenKey key(mdl_Registry::hOpenKeyRead(ID_RegKey_User, keyPath));
  // A key that cannot be opened gives the same empty result as a key without values.
  if (!key) return out;
  std::string name;
  reg::Value value;
  // The names come in enumeration order, so a test comparing the whole result also checks that
  // order. The loop ends at the first answer other than Success.
  for (uint32_t i = 0; reg::enumValue(key.get(), i, name, &value) == reg::Success; ++i) {
    const std::string shown =
        value.type == reg::TypeDword ? std::to_string(reg::dwordOf(value.data)) : reg::textOf(value.data);
    out.push_back(name + "=" + shown);
  }
  return out;
}

TEST(FolderFavorites, RemovingKeepsTheOrderAndRemoveFolderIgnoresLetterCaseButNotBlanks) {
  auto list = make<cls_DialogFolderFavorites>();
  list->CREATE("C:\\a\\");
  list->CREATE("C:\\b\\");
  list->CREATE("C:\\c\\");
  list->CREATE("C:\\d\\");
  EXPECT_TRUE(list->REMOVE(Variant(1), true));
  // Moving the last entry into the gap would give d, b, c. The expected b, c, d shows that the
  // later entries move up instead.
  EXPECT_EQ(urls(list), (std::vector<std::string>{"C:\\b\\", "C:\\c\\", "C:\\d\\"}));
  EXPECT_FALSE(list->REMOVEFOLDER(" c:\\C\\"));
  EXPECT_TRUE(list->REMOVEFOLDER("c:\\C\\"));
  EXPECT_EQ(urls(list), (std::vector<std::string>{"C:\\b\\", "C:\\d\\"}));
  EXPECT_FALSE(list->REMOVEFOLDER("C:\\x\\"));
  list->CLEAR();
  EXPECT_EQ(list->count(), 0);
}

TEST(FolderFavorites, CreateTakesTheLastFolderNameWhenNoTextIsGiven) {
  struct Case {
    const char* url;
    const char* text;
    const char* expected;
  };
  // The derived text is the part between the last two backslashes, so a.txt after the last one is
  // ignored and docs remains. An address without a backslash gives an empty text, and a given text
  // wins over the derived one.
  const Case cases[] = {
      {"C:\\pub\\docs\\", "", "docs"},
      {"C:\\pub\\docs\\a.txt", "", "docs"},
      {"nothing", "", ""},
      {"C:\\pub\\docs\\", "Mine", "Mine"},
  };
  auto list = make<cls_DialogFolderFavorites>();
  for (const Case& c : cases) {
    auto f = list->CREATE(c.url, c.text, "d", "i");
    EXPECT_EQ(f->TEXT, c.expected) << c.url;
    EXPECT_EQ(f->URL(), c.url);
    EXPECT_EQ(f->DESCRIPTION, "d");
  }
}

TEST(FolderFavorites, TheRegistryListHasItsLayoutAndComesBackWhole) {
  test::ScratchRegistry registry;
  auto list = make<cls_DialogFolderFavorites>();
  list->CREATE("C:\\one\\", "One", "first place", "Ico\\20\\a.ico");
  list->CREATE("http://host/x", "X");
  list->CREATE("C:\\three\\", "", "", "");
  ASSERT_TRUE(list->SAVEREG(ID_RegKey_User, kFavoritesKey));
  // Empty fields leave no value behind: one count, four values for the first favourite and two
  // each for the others make nine. The third TEXT is the name CREATE derived, stored like a given
  // one.
  EXPECT_EQ(registryValues("Software\\Talvor\\Core\\Settings"),
            (std::vector<std::string>{
                "FolderFavorites.COUNT=3",
                "FolderFavorites[1].TEXT=One",
                "FolderFavorites[1].URL=C:\\one\\",
                "FolderFavorites[1].DESCRIPTION=first place",
                "FolderFavorites[1].ICON=Ico\\20\\a.ico",
                "FolderFavorites[2].TEXT=X",
                "FolderFavorites[2].URL=http://host/x",
                "FolderFavorites[3].TEXT=three",
                "FolderFavorites[3].URL=C:\\three\\",
            }));
  // The key with the stem written out names the same list.
  auto back = make<cls_DialogFolderFavorites>();
  // Loading has to replace this entry, not append to it. Otherwise the comparison of the addresses
  // below fails.
  back->CREATE("stale");
  ASSERT_TRUE(back->LOADREG(ID_RegKey_User, std::string(kFavoritesKey) + "FolderFavorites"));
  // Stops the test on a difference, because the loop below reads three items by index and needs
  // them to exist.
  ASSERT_EQ(urls(back), urls(list));
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(back->ITEM(Variant(i))->TEXT, list->ITEM(Variant(i))->TEXT);
    EXPECT_EQ(back->ITEM(Variant(i))->DESCRIPTION, list->ITEM(Variant(i))->DESCRIPTION);
    EXPECT_EQ(back->ITEM(Variant(i))->ICON, list->ITEM(Variant(i))->ICON);
  }
}

TEST(FolderFavorites, SavingOverALongerListLeavesNothingOfItBehind) {
  test::ScratchRegistry registry;
  auto five = make<cls_DialogFolderFavorites>();
  // Four fields each make 21 values with the count. The shorter list then has to remove entries 4
  // and 5 and also the old DESCRIPTION and ICON of entries 1 to 3, which it does not write itself.
  for (int i = 1; i <= 5; ++i) five->CREATE("C:\\f" + std::to_string(i) + "\\", "", "desc", "icon");
  ASSERT_TRUE(five->SAVEREG(ID_RegKey_User, kFavoritesKey));
  auto three = make<cls_DialogFolderFavorites>();
  for (int i = 1; i <= 3; ++i) three->CREATE("C:\\t" + std::to_string(i) + "\\");
  ASSERT_TRUE(three->SAVEREG(ID_RegKey_User, kFavoritesKey));
  const auto values = registryValues("Software\\Talvor\\Core\\Settings");
  EXPECT_EQ(values.size(), 1u + 3u * 2u);
  EXPECT_EQ(values.front(), "FolderFavorites.COUNT=3");
  // The search respects letter case, so it finds the old content "desc" and would not stumble over
  // the value name DESCRIPTION.
  for (const std::string& v : values) EXPECT_EQ(v.find("desc"), std::string::npos) << v;

  // An empty list leaves only the count 0, and loading it empties a list.
  ASSERT_TRUE(make<cls_DialogFolderFavorites>()->SAVEREG(ID_RegKey_User, kFavoritesKey));
  EXPECT_EQ(registryValues("Software\\Talvor\\Core\\Settings"),
            (std::vector<std::string>{"FolderFavorites.COUNT=0"}));
  // This list still holds its five entries in memory, so a count of 0 afterwards shows that
  // loading cleared them. A stored empty list answers True, unlike a missing one.
  EXPECT_TRUE(five->LOADREG(ID_RegKey_User, kFavoritesKey));
  EXPECT_EQ(five->count(), 0);
}

TEST(FolderFavorites, LongTextsAndDamagedCountsComeBackAsTheRulesSay) {
  test::ScratchRegistry registry;
  auto list = make<cls_DialogFolderFavorites>();
  const std::string longText(5000, 'x');
  list->CREATE("C:\\long\\", longText);
  ASSERT_TRUE(list->SAVEREG(ID_RegKey_User, "Software\\App\\Ext\\FolderFavorites"));
  auto back = make<cls_DialogFolderFavorites>();
  // Saved with the stem written out and loaded with just the trailing backslash: both spellings
  // have to lead to the same values.
  ASSERT_TRUE(back->LOADREG(ID_RegKey_User, "Software\\App\\Ext\\"));
  ASSERT_EQ(back->count(), 1);
  EXPECT_EQ(back->ITEM(Variant(1))->TEXT, longText);

  // A count above the highest entry present is cut to it; a gap gives an empty favourite.
  {
    const mdl_Registry::OpenKey key(mdl_Registry::hCreateKey(ID_RegKey_User, "Software\\Damaged"));
    // The highest numbered entry of stem L is 3, so two thousand million becomes 3. L[x] has no
    // number and Other[9] has another stem; counting the latter would give 9.
    mdl_Registry::hSetLong(key.get(), "L.COUNT", 2000000000);
    mdl_Registry::hSetText(key.get(), "L[1].URL", "C:\\a\\");
    mdl_Registry::hSetText(key.get(), "L[3].ICON", "i3");
    mdl_Registry::hSetText(key.get(), "L[x].URL", "ignored");
    mdl_Registry::hSetText(key.get(), "Other[9].URL", "ignored");
  }
  ASSERT_TRUE(back->LOADREG(ID_RegKey_User, "Software\\Damaged\\L"));
  ASSERT_EQ(back->count(), 3);
  // Entry 2 has no values at all and entry 3 has just an icon, so both come back with an empty
  // address and keep their positions.
  EXPECT_EQ(urls(back), (std::vector<std::string>{"C:\\a\\", "", ""}));
  EXPECT_EQ(back->ITEM(Variant(3))->ICON, "i3");
  // A count below the entries present keeps it.
  {
    const mdl_Registry::OpenKey key(mdl_Registry::hCreateKey(ID_RegKey_User, "Software\\Damaged"));
    // The values of entries 1 and 3 are still in the key. The smaller of count and highest entry
    // wins, here 1 against 3.
    mdl_Registry::hSetLong(key.get(), "L.COUNT", 1);
  }
  ASSERT_TRUE(back->LOADREG(ID_RegKey_User, "Software\\Damaged\\L"));
  EXPECT_EQ(back->count(), 1);
  // No list at all: empty, False.
  EXPECT_FALSE(back->LOADREG(ID_RegKey_User, "Software\\Nowhere\\"));
  EXPECT_EQ(back->count(), 0);
}

TEST(FolderFavorites, AListSavedToAFileComesBackInOrder) {
  test::TempFolder dir;
  auto list = make<cls_DialogFolderFavorites>();
  list->CREATE("C:\\a\\", "A", "da", "ia");
  list->CREATE("C:\\b\\");
  ASSERT_TRUE(list->SAVE(dir.file("fav.dat"), "pw"));
  auto back = make<cls_DialogFolderFavorites>();
  ASSERT_TRUE(back->LOAD(dir.file("fav.dat"), "pw"));
  EXPECT_EQ(urls(back), urls(list));
  EXPECT_EQ(back->ITEM(Variant(1))->DESCRIPTION, "da");
  // No text was given for this favourite. CREATE derived "b" from the folder, and it has to be
  // there after the file round trip too.
  EXPECT_EQ(back->ITEM(Variant(2))->TEXT, "b");
}

}  // namespace
}  // namespace zrv::stavik
