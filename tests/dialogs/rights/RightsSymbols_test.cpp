// The rights windows' pictures: the five lists with their keys, sizes and order, the symbol lookup
// with its fallbacks, and filling a symbol chooser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ImageList.h"
#include "tests/dialogs/common/DialogFixture.h"

namespace zrv::gorvan::test {
namespace {

// Checks the icons of the rights windows and the two helpers that use them. rightsResources gives
// one hidden form with the image lists, hImageKey turns a wished symbol into a key that a list
// really holds, and hFillSymbolCombo makes chooser entries from a list. The tests only read the
// shared lists; where one needs an empty or an extended list, it makes its own. Letter case does
// not matter in a wished symbol, but the lookup answers the list's lower case key while the
// chooser's keys are upper case.
class RightsSymbols : public DialogTest {};

std::vector<std::string> keysOf(forms::ImageList& list) {
  // Image lists count from 1, so the loop runs up to and including count().
  std::vector<std::string> keys;
  for (int32_t i = 1; i <= list.count(); ++i) keys.push_back(list.image(Variant(i))->Key());
  return keys;
}

TEST_F(RightsSymbols, TheListsHoldTheirKeysInOrderAtTheirSizes) {
  auto res = rightsResources();
  EXPECT_TRUE(res->loadProblems().empty()) << res->loadProblems().front();
  EXPECT_FALSE(res->Visible());
  EXPECT_EQ(res, rightsResources()) << "one per thread";
  struct Row {
    // Refers to a list inside the resource form, which res keeps alive while the table is in use.
    forms::ImageList& list;
    int size;
    std::vector<std::string> keys;
  };
  const Row rows[] = {
      {res->img_Containers(),
       20,
       {"folder", "workstation", "nethood", "user", "users", "checklist", "company", "internet", "lock", "ok", "trash",
        "options", "printer", "save", "search", "desktop"}},
      {res->img_Elements(), 20, {"group", "male", "female", "module", "system", "service"}},
      {res->img_Rights(), 16, {"unset", "set", "inherit", "folder"}},
      {res->img_Users(), 20, {"male", "female"}},
      {res->img_Special(), 20, {"system", "service", "module"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.list.Name());
    EXPECT_EQ(keysOf(r.list), r.keys);
    EXPECT_EQ(r.list.ImageWidth(), r.size);
    EXPECT_EQ(r.list.ImageHeight(), r.size);
    // The magenta ground is transparent, the picture itself is not.
    const draw::Image first = r.list.pixels(1);
    // An assertion, because the next check reads the first pixel and an empty picture has none.
    ASSERT_EQ(first.width, r.size);
    // The top byte of a pixel is its alpha, and 0 there means fully transparent.
    EXPECT_EQ(first.pixels[0] >> 24, 0u) << "corner";
    size_t opaque = 0;
    for (uint32_t p : first.pixels) opaque += (p >> 24) != 0 ? 1 : 0;
    // More than a quarter must be visible: over 100 of the 400 pixels at size 20, over 64 of the
    // 256 at size 16.
    EXPECT_GT(opaque, first.pixels.size() / 4) << "the picture";
  }
}

TEST_F(RightsSymbols, TheLookupFallsBackAndNeverRaises) {
  auto res = rightsResources();
  struct Case {
    std::string key;
    forms::ImageList& list;
    std::string fallback, expected;
  };
  auto empty = make<forms::ImageList>();
  // "FOLDER" is found as "folder" in the list's own spelling. An empty or unknown key gives the
  // fallback, but only if the list holds it: img_Rights has neither "robot" nor "none", so the
  // answer is empty.
  const Case cases[] = {
      {"FOLDER", res->img_Containers(), "folder", "folder"},
      {"Save", res->img_Containers(), "folder", "save"},
      {"", res->img_Elements(), "group", "group"},
      {"robot", res->img_Elements(), "male", "male"},
      {"SERVICE", res->img_Special(), "system", "service"},
      {"robot", res->img_Rights(), "none", ""},
      {"", *empty, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "/" + c.fallback);
    EXPECT_EQ(hImageKey(c.key, c.list, c.fallback), c.expected);
  }
  // A list that holds "error" answers it when nothing else fits.
  auto withError = make<forms::ImageList>();
  // Added to a fresh list with a borrowed picture, which leaves img_Users as it is for the other
  // tests. "male" is not in this list, so the fallback fails too.
  withError->add(Variant::missing(), Variant("error"), res->img_Users().image(Variant(1))->Picture());
  EXPECT_EQ(hImageKey("robot", *withError, "male"), "error");
  EXPECT_EQ(hImageKey("male", ObjectRef(), "male"), "") << "no list at all";
}

TEST_F(RightsSymbols, TheSymbolChooserListsEveryKeyAndSelectsTheSymbol) {
  auto res = rightsResources();
  struct Case {
    forms::ImageList& list;
    std::string symbol;
    std::vector<std::string> keys;
    std::string selected;
  };
  // An empty or unknown symbol selects the first entry, here "MALE".
  const Case cases[] = {
      {res->img_Users(), "female", {"MALE", "FEMALE"}, "FEMALE"},
      {res->img_Users(), "", {"MALE", "FEMALE"}, "MALE"},
      {res->img_Users(), "robot", {"MALE", "FEMALE"}, "MALE"},
      {res->img_Special(), "SeRvIcE", {"SYSTEM", "SERVICE", "MODULE"}, "SERVICE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    auto combo = make<forms::ImageCombo>();
    hFillSymbolCombo(*combo, c.list, c.symbol);
    std::vector<std::string> keys;
    for (int32_t i = 1; i <= combo->count(); ++i) {
      auto item = combo->item(Variant(i));
      keys.push_back(item->Key());
      EXPECT_EQ(item->Text(), "");
      // The entry's image is named by the list's key, so "male" in upper case has to equal the
      // entry's key "MALE".
      EXPECT_EQ(upper(item->Image().toString()), item->Key());
    }
    EXPECT_EQ(keys, c.keys);
    auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(combo->SelectedItem());
    // Null when nothing is selected or the selection is no ComboItem; the key below may not be
    // read then.
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Key(), c.selected);
    // Filled once: a second fill meets its own keys.
    EXPECT_ANY_THROW(hFillSymbolCombo(*combo, c.list, c.symbol));
  }
  auto none = make<forms::ImageCombo>();
  auto emptyList = make<forms::ImageList>();
  // With no entries there is no first one to fall back to, so a given symbol leaves the selection
  // null.
  hFillSymbolCombo(*none, *emptyList, "male");
  EXPECT_EQ(none->count(), 0);
  EXPECT_EQ(none->SelectedItem(), nullptr);
}

}  // namespace
}  // namespace zrv::gorvan::test
