// The menu tool's array builder: fields, defaults, flags by their leading number, submenus from
// objects, and its three errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/menus/cls_MenuTool.h"
#include "tests/classlib/menus/MenuFixture.h"

namespace zrv::stavik {
namespace {

// Runs element lists through cls_MenuTool's BUILD and checks the menu that comes back, or the
// error it raises. entries() packs the values into a zero-based Variant array, so three elements
// get the bounds 0 to 2. The tests cover text elements, submenus given as objects, and rejected
// input. BUILD starts from a fresh tool in each case, so no case depends on another.
Variant entries(const std::vector<Variant>& elements) {
  Array a(VarType::Variant, 0, static_cast<int32_t>(elements.size()) - 1);
  for (size_t i = 0; i < elements.size(); ++i) a.set(static_cast<int32_t>(i), elements[i]);
  return Variant(std::move(a));
}

TEST(MenuBuild, TextElementsBecomeEntries) {
  struct Case {
    const char* element;
    const char* caption;
    const char* id;
    bool enabled, visible, checked;
    const char* icon;
  };
  // A field that is present but empty reads as 0, while a missing one takes its default:
  // "Save|SAVE||1" is disabled, "Close" is enabled. Only a leading number counts: "-1" is on,
  // "True" has none and is off, "  7x" is 7 and on.
  const std::vector<Case> cases = {
      {"Open|OPEN", "Open", "OPEN", true, true, false, ""},
      {"Close", "Close", "", true, true, false, ""},
      {"Save|SAVE|0", "Save", "SAVE", false, true, false, ""},
      {"Save|SAVE||1", "Save", "SAVE", false, true, false, ""},
      {"Mark|MARK|1|1|1|Ico\\16\\Overlay\\New.ico", "Mark", "MARK", true, true, true, "Ico\\16\\Overlay\\New.ico"},
      {" Open | OPEN ", "Open", "OPEN", true, true, false, ""},
      {"Neg|N|-1|True|  7x", "Neg", "N", true, false, true, ""},
  };
  for (const Case& c : cases) {
    Variant list = entries({Variant(c.element)});
    auto m = cls_MenuTool().BUILD(list);
    ASSERT_EQ(m->CHILDREN(), 1) << c.element;
    auto e = m->ITEM(Variant(1));
    EXPECT_EQ(e->TEXT, c.caption) << c.element;
    EXPECT_EQ(e->ID(), c.id) << c.element;
    EXPECT_EQ(e->ENABLED, c.enabled) << c.element;
    EXPECT_EQ(e->VISIBLE, c.visible) << c.element;
    EXPECT_EQ(e->CHECKED, c.checked) << c.element;
    // A set check flag also turns the entry into a check box; without it the entry stays plain.
    EXPECT_EQ(e->CHECKBOX, c.checked) << c.element;
    EXPECT_EQ(e->ICON, c.icon) << c.element;
    EXPECT_EQ(m->IconSize, 0) << c.element;
  }
}

TEST(MenuBuild, ObjectsGiveCopiedSubmenusOfThePreviousEntry) {
  auto sub1 = menutest::menuOf({"One", "Two"});
  auto sub2 = menutest::menuOf({"Three"});
  // Both objects follow "File", so their entries are joined under it: two plus one give three
  // children, and "Quit" is the second top entry.
  Variant list = entries({Variant("File|FILE"), Variant(ObjectRef(sub1)), Variant(ObjectRef(sub2)), Variant("Quit")});
  auto m = cls_MenuTool().BUILD(list);
  ASSERT_EQ(m->CHILDREN(), 2);
  auto file = m->ITEM(Variant(1));
  ASSERT_EQ(file->CHILDREN(), 3);
  EXPECT_EQ(file->ITEM(Variant(3))->TEXT, "Three");
  EXPECT_EQ(file->ITEM(Variant(2))->ID(), "TWO");
  // These are references, so inequality shows that BUILD made a new entry instead of sharing the
  // one in sub1.
  EXPECT_NE(file->ITEM(Variant(1)), sub1->ITEM(Variant(1)));
  // An upper bound of -1 makes the array empty, which gives an empty menu and no error.
  Variant empty = Variant(Array(VarType::Variant, 0, -1));
  EXPECT_EQ(cls_MenuTool().BUILD(empty)->CHILDREN(), 0);
}

TEST(MenuBuild, ErrorsNameTheStructure) {
  struct Case {
    Variant list;
    const char* start;
  };
  // In order: a submenu with no entry before it, a number, an empty Variant, and seven fields
  // where six are the most used above.
  const std::vector<Case> cases = {
      {entries({Variant(ObjectRef(make<cls_Menu>()))}), "You have to specify a normal entry BEFORE"},
      {entries({Variant("a"), Variant(int32_t{5})}), "Invalid entry structure. You can use STRINGS"},
      {entries({Variant()}), "Invalid entry structure. You can use STRINGS"},
      {entries({Variant("a|b|c|d|e|f|g")}), "Invalid entry structure. Have to be: 'Text | ID"},
  };
  for (const Case& c : cases) {
    Variant list = c.list;
    try {
      cls_MenuTool().BUILD(list);
      // Without this a BUILD that raises nothing would pass unnoticed.
      ADD_FAILURE() << c.start;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 1000);
      EXPECT_EQ(e.source(), "BUILD");
      EXPECT_EQ(e.description().rfind(c.start, 0), 0u) << e.description();
    }
  }
}

}  // namespace
}  // namespace zrv::stavik
