// Universal dialogs: the properties text, the typed creators, lookups by group and item name,
// and a description through files, packages and copies (the form EXECUTE opens is tested with the dialog library).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/ui/cls_DialogUniversal.h"
#include "platform/Dispatch.h"
#include "tests/support/Helpers.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// CONTENT of a description by late binding, as a script or the dialog form reaches it.
void letContentLate(const ObjectRef& dialog, const char* group, const char* name, const Variant& value) {
  Variant args[] = {Variant(group), Variant(name), value};
  // CallKind::Let makes this an assignment to CONTENT; contentLate reads the same member with the
  // two names alone.
  dispatch::call(dialog, "CONTENT", CallKind::Let, args);
}
Variant contentLate(const ObjectRef& dialog, const char* group, const char* name) {
  Variant args[] = {Variant(group), Variant(name)};
  return dispatch::get(dialog, "CONTENT", args);
}

// The items are added without keys, so their order is all that identifies them, and it is the
// order in which the creators list them in a caption.
Ref<cls_Collection> texts(std::initializer_list<const char*> items) {
  auto c = make<cls_Collection>();
  for (const char* t : items) c->add(t);
  return c;
}

// Only the group is handed back; the local reference to its list ends here, so callers work with
// the group alone.
Ref<cls_DialogUniversalGroup> oneGroup() {
  auto groups = make<cls_DialogUniversalGroups>();
  return groups->CREATE("g", "Group");
}

TEST(UniversalDialog, ThePropertiesTextSetsTheItemsOptions) {
  struct Case {
    const char* properties;
    bool enabled;
    bool mustfill;
    const char* tooltip;
  };
  // Commas, semicolons, slashes and line breaks all end an entry, so "Size, in cm" keeps only
  // "Size" and "a/b" only "a". A piece without "=" is dropped, and a repeated name takes its last
  // value. Truth words count in capitals only, German ones included: "YES" and "WAHR" switch an
  // option on, "Yes" and "true" do not. Among numbers, -1 switches ENABLED on and 1 does not. A
  // value that starts with a number shrinks to that number, so "5 files" becomes "5".
  const Case cases[] = {
      {"MUSTFILL=TRUE,TOOLTIP=Your name", false, true, "Your name"},
      {"mustfill=true", false, false, ""},  // the value stays lower case: a text
      {"ENABLED=1", false, false, ""},
      {"ENABLED=-1", true, false, ""},
      {"ENABLED=YES", true, false, ""},
      {"ENABLED=Yes", false, false, ""},
      {"TOOLTIP=Size, in cm", false, false, "Size"},
      {"TOOLTIP=a/b,MUSTFILL=TRUE", false, false, "a"},
      {"TOOLTIP=5 files", false, false, "5"},
      {"TOOLTIP=x;TOOLTIP=y", false, false, "y"},
      {"no equals;TOOLTIP=t", false, false, "t"},
      {"MUSTFILL=JA\r\nENABLED=WAHR", true, true, ""},
      {"", false, false, ""},
  };
  auto group = oneGroup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    // The name "i" is used again in every round; the checks read the item that CREATE returns, so
    // no lookup has to choose among them.
    auto item = group->CREATE("i", ID_DialogItem_Text, "", Variant(""), -1, -1, 0, c.properties);
    EXPECT_EQ(item->ENABLED, c.enabled);
    EXPECT_EQ(item->MUSTFILL, c.mustfill);
    EXPECT_EQ(item->TOOPLTIP, c.tooltip);
  }

  // The values as the parser reads them.
  const auto parsed = parseDialogProperties("PASSWORDCHAR=-,WIDTH=,a = b=c,X=2.5,y=,5,Z=FALSCH,W=no");
  // The text has eight pieces between commas, and the bare "5" has no "=", which leaves seven. The
  // checks below index up to 6, so a shorter result must stop the test here.
  ASSERT_EQ(parsed.size(), 7u);
  EXPECT_EQ(parsed[0].first, "PASSWORDCHAR");
  // A lone minus sign is read as a number and gives the Double 0, not the text "-". The empty
  // value of WIDTH below gives 0 as well.
  EXPECT_EQ(parsed[0].second.type(), VarType::Double);
  EXPECT_EQ(parsed[0].second.toDouble(), 0);
  EXPECT_EQ(parsed[1].first, "WIDTH");
  EXPECT_EQ(parsed[1].second.toDouble(), 0);
  EXPECT_EQ(parsed[2].first, "A ");  // blanks beside "=" stay
  // Only the first "=" splits name from value: "a = b=c" gives the name "A " and the value " b=c",
  // with the second "=" and the leading blank kept.
  EXPECT_EQ(parsed[2].second.toString(), " b=c");
  EXPECT_EQ(parsed[3].second.toDouble(), 2.5);
  EXPECT_EQ(parsed[4].first, "Y");
  // FALSCH in capitals becomes a real Boolean, while the lower-case "no" of the last entry stays a
  // text.
  EXPECT_EQ(parsed[5].second.type(), VarType::Boolean);
  EXPECT_FALSE(parsed[5].second.toBool());
  EXPECT_EQ(parsed[6].second.toString(), "no");
}

TEST(UniversalDialog, TheTypedCreatorsBuildTheirItems) {
  auto group = oneGroup();
  const auto rgb = texts({"red", "green", "blue"});
  struct Case {
    Ref<cls_DialogUniversalItem> item;
    int32_t sort;
    const char* caption;
    Variant content;
    int32_t length;
    int32_t height;
  };
  // The creators run while this array is filled, so the group holds all the items before the first
  // check. A creator that takes a list joins it to the caption with "|": "Colour" and three
  // entries give "Colour|red|green|blue". The content is then the chosen position as a Long for
  // option buttons, dropdowns and list boxes, the text itself for the combo list, and for the
  // check list the key behind "#", so ticking "b" selects "Beta#b".
  const Case cases[] = {
      {group->CREATELABEL("l", "Label"), 10, "Label", Variant(""), -1, -1},
      {group->CREATESEPERATOR("s"), 11, "", Variant(""), -1, -1},
      {group->CREATETEXT("a", "Name"), 20, "Name", Variant(""), 150, -1},
      {group->CREATELONG("n", "Count", 7), 30, "Count", Variant(int32_t{7}), 150, -1},
      {group->CREATEDOUBLE("d", "Ratio"), 31, "Ratio", Variant(0.0), 150, -1},
      {group->CREATEBOOLEAN("b", "Yes?", true, 90), 32, "Yes?", Variant(true), 90, -1},
      {group->CREATETEXTMULTILINE("m", "Notes"), 21, "Notes", Variant(""), 150, 150},
      {group->CREATECHECKBOX("x", "Check"), 40, "Check", Variant(false), 150, -1},
      {group->CREATEOPTIONBUTTON("c", "Colour", rgb, 2), 41, "Colour|red|green|blue", Variant(int32_t{2}), -1, -1},
      {group->CREATEDROPDOWN("dd", "Colour", rgb, 2), 50, "Colour|red|green|blue", Variant(int32_t{2}), 150, -1},
      {group->CREATECOMBOLIST("cb", "Colour", rgb, "pink"), 51, "Colour|red|green|blue", Variant("pink"), 150, -1},
      {group->CREATELISTBOX("lb", "Colour", rgb, -1, 80, 60), 52, "Colour|red|green|blue", Variant(int32_t{-1}), 80,
       60},
      {group->CREATECHECKLIST("cl", "Pick", texts({"Alpha#a", "Beta#b"}), texts({"b"})), 53, "Pick|Alpha#a|Beta#b",
       Variant("b"), 150, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.item->SORT, c.sort);
    EXPECT_EQ(c.item->CAPTION, c.caption);
    // The type is checked beside the value, so that CREATEDOUBLE without a content must store a
    // Double 0.0 and CREATELONG a Long.
    EXPECT_EQ(c.item->CONTENT.type(), c.content.type());
    EXPECT_TRUE(c.item->CONTENT.equals(c.content));
    EXPECT_EQ(c.item->LENGTH, c.length);
    EXPECT_EQ(c.item->Height, c.height);
    EXPECT_EQ(c.item->SIZEMODE, 0);
    EXPECT_TRUE(c.item->VISIBLE);
    // None of the creators was given an ENABLED option, and without one an item stays disabled
    // though it is visible.
    EXPECT_FALSE(c.item->ENABLED);
    EXPECT_TRUE(c.item->VALUE1.isMissing() && c.item->VALUE4.isMissing());
  }
  EXPECT_EQ(group->count(), 13);
  // A creator that needs a list raises error 91 when it gets null. For the check list this holds
  // for the list of ticked keys too, even when the entries are there.
  EXPECT_EQ(test::errorOf([&] { group->CREATEDROPDOWN("z", "Z", nullptr, 0); }), 91);
  EXPECT_EQ(test::errorOf([&] { group->CREATECHECKLIST("z", "Z", rgb, nullptr); }), 91);
  // The two failed calls must not leave a half-built item in the group, so the count stays at 13.
  EXPECT_EQ(group->count(), 13);
}

TEST(UniversalDialog, MultilineTextKeepsTheCallersOptionsBesideItsScrollbars) {
  auto group = oneGroup();
  struct Case {
    const char* properties;
    double scrollbars;
    const char* tooltip;
    bool mustfill;
  };
  // The creator's own scrollbars argument is 3 in all rows and applies unless the text names
  // SCROLLBARS itself, as the third row does with 2. The second row shows that the cut at the
  // slash, which leaves a stray "b", costs neither the tooltip "a" nor the scrollbars.
  const Case cases[] = {
      {"TOOLTIP=a;MUSTFILL=TRUE", 3, "a", true},
      {"TOOLTIP=a/b", 3, "a", false},
      {"SCROLLBARS=2,TOOLTIP=t", 2, "t", false},
      {"", 3, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    auto item = group->CREATETEXTMULTILINE("m", "Notes", "", 150, 150, 3, c.properties);
    EXPECT_EQ(item->PROPERTIES()->VALUE("SCROLLBARS").toDouble(), c.scrollbars);
    EXPECT_EQ(item->TOOPLTIP, c.tooltip);
    EXPECT_EQ(item->MUSTFILL, c.mustfill);
  }
}

TEST(UniversalDialog, ItemsAreFoundByGroupAndItemNameOrPosition) {
  auto dialog = make<cls_DialogUniversal>();
  dialog->GROUPS()->CREATE("first", "First")->CREATETEXT("name", "Name", "x");
  auto second = dialog->GROUPS()->CREATE("other", "Other");
  second->CREATETEXT("a", "A", "content a");
  second->CREATETEXT("b", "B", "content b");
  // This repeats the key "a". Lookups by that name must go on finding the first item, and "b" must
  // keep position 2.
  second->CREATETEXT("a", "A again", "ignored");
  // Group and item names are both matched without regard to letter case, and blanks around the
  // group name do not count.
  EXPECT_EQ(dialog->ITEM(" FIRST ", "NAME")->CONTENT.toString(), "x");
  EXPECT_EQ(dialog->ITEM("2", "1")->CONTENT.toString(), "content a");  // positions when no key matches
  EXPECT_EQ(dialog->ITEM("other", "A")->CAPTION, "A");
  // An unknown item is answered with null, but an unknown group raises error 91, since there is no
  // group to search. CONTENT raises 91 in both cases because it has to reach into the item.
  EXPECT_EQ(dialog->ITEM("other", "nothing"), nullptr);
  EXPECT_EQ(test::errorOf([&] { dialog->ITEM("missing", "a"); }), 91);
  EXPECT_EQ(test::errorOf([&] { dialog->CONTENT("missing", "a"); }), 91);
  EXPECT_EQ(test::errorOf([&] { dialog->CONTENT("other", "nothing"); }), 91);
  // The content was a text before; assigning a number replaces value and type together, and the
  // second lookup by position reads the same item.
  dialog->letCONTENT("other", "b", Variant(int32_t{5}));
  EXPECT_EQ(second->ITEM(Variant(2))->CONTENT.toLong(), 5);
  // Late bound, CONTENT takes its two names and then the value.
  letContentLate(dialog, "other", "b", Variant("late"));
  EXPECT_EQ(contentLate(dialog, "other", "b").toString(), "late");
}

// Most fields get values that a new description does not have, so that one forgotten in saving,
// packing or copying makes expectSameDescription fail. A field added to the classes needs a value
// here and a comparison there, or its loss goes unnoticed.
Ref<cls_DialogUniversal> sampleDescription() {
  auto d = make<cls_DialogUniversal>();
  d->TITLE = "Title";
  d->HELPTEXT = "Help";
  d->ICON = "ico";
  d->STATUSTEXT = "status";
  d->GROUPSPERCOL = 2;
  d->POSITIONMODE = ID_DialogUniPos_Manual;
  d->POSITIONX = 1500;
  d->POSITIONY = 600;
  auto g = d->GROUPS()->CREATE("g1", "Group 1", "gi", true);
  g->CREATETEXT("t", "Text", "hello", 120, "MUSTFILL=TRUE,TOOLTIP=tip,PASSWORDCHAR=*");
  // VALUE1 is given and VALUE2 is left out, so the round trips must keep a missing value apart
  // from a present one. The date content checks that a type other than text or number survives.
  g->CREATE("v", ID_DialogItem_Date, "When", Variant(test::dateOf(2024, 2, 29)), -1, -1, 2, "", Variant("v1"));
  d->GROUPS()->CREATE("g2", "Group 2")->CREATECHECKLIST("c", "Pick", texts({"A#a", "B#b"}), texts({"a", "b"}));
  return d;
}

void expectSameDescription(const Ref<cls_DialogUniversal>& a, const Ref<cls_DialogUniversal>& b) {
  EXPECT_EQ(b->TITLE, a->TITLE);
  EXPECT_EQ(b->HELPTEXT, a->HELPTEXT);
  EXPECT_EQ(b->ICON, a->ICON);
  EXPECT_EQ(b->STATUSTEXT, a->STATUSTEXT);
  EXPECT_EQ(b->GROUPSPERCOL, a->GROUPSPERCOL);
  EXPECT_EQ(b->POSITIONMODE, a->POSITIONMODE);
  EXPECT_EQ(b->POSITIONX, a->POSITIONX);
  EXPECT_EQ(b->POSITIONY, a->POSITIONY);
  // A failed ASSERT leaves only this function, which is why it returns void; the calling test
  // carries on. It is needed here because the loop reads both lists by position.
  ASSERT_EQ(b->GROUPS()->count(), a->GROUPS()->count());
  for (int32_t g = 1; g <= a->GROUPS()->count(); ++g) {
    auto ga = a->GROUPS()->ITEM(Variant(g));
    auto gb = b->GROUPS()->ITEM(Variant(g));
    EXPECT_EQ(gb->CAPTION, ga->CAPTION);
    EXPECT_EQ(gb->NAME, ga->NAME);
    EXPECT_EQ(gb->EXPANDABLE, ga->EXPANDABLE);
    EXPECT_EQ(gb->Width, ga->Width);
    EXPECT_EQ(gb->ICON, ga->ICON);
    // The identifiers are compared as text, so a change of their variant type passes here; the
    // package test checks separately that the type is String after unpacking.
    EXPECT_EQ(gb->DATA()->ID().toString(), ga->DATA()->ID().toString());
    ASSERT_EQ(gb->count(), ga->count());
    for (int32_t i = 1; i <= ga->count(); ++i) {
      // The trace names group and item, so "1/2" is the second item of the first group.
      SCOPED_TRACE(std::to_string(g) + "/" + std::to_string(i));
      auto x = ga->ITEM(Variant(i));
      auto y = gb->ITEM(Variant(i));
      EXPECT_EQ(y->NAME(), x->NAME());
      EXPECT_EQ(y->SORT, x->SORT);
      EXPECT_EQ(y->CAPTION, x->CAPTION);
      EXPECT_EQ(y->CONTENT.type(), x->CONTENT.type());
      EXPECT_TRUE(y->CONTENT.equals(x->CONTENT));
      EXPECT_EQ(y->LENGTH, x->LENGTH);
      EXPECT_EQ(y->Height, x->Height);
      EXPECT_EQ(y->SIZEMODE, x->SIZEMODE);
      EXPECT_EQ(y->MUSTFILL, x->MUSTFILL);
      EXPECT_EQ(y->TOOPLTIP, x->TOOPLTIP);
      EXPECT_EQ(y->VISIBLE, x->VISIBLE);
      // Pointers to members let one loop body compare several fields of both items.
      for (auto v : {&cls_DialogUniversalItem::VALUE1, &cls_DialogUniversalItem::VALUE2,
                     &cls_DialogUniversalItem::VALUE4}) {
        EXPECT_EQ(((*y).*v).isMissing(), ((*x).*v).isMissing());
        // Values are compared only where the source has one; for missing values the line above has
        // already decided.
        if (!((*x).*v).isMissing()) EXPECT_TRUE(((*y).*v).equals((*x).*v));
      }
      EXPECT_EQ(y->PROPERTIES()->count(), x->PROPERTIES()->count());
      EXPECT_EQ(y->PROPERTIES()->VALUE("PASSWORDCHAR").toString(), x->PROPERTIES()->VALUE("PASSWORDCHAR").toString());
      // Each item must own its options object. Were it shared, a change to the copy's options
      // would show in the source.
      EXPECT_FALSE(same(y->PROPERTIES(), x->PROPERTIES()));
    }
  }
}

TEST(UniversalDialog, ADescriptionGoesThroughFilesPackagesAndCopiesWhole) {
  test::TempFolder dir;
  auto d = sampleDescription();
  // Both rounds write the same file, so the second also shows that a save with a password replaces
  // the plain one and is read back with that password.
  for (const char* pw : {"", "pw"}) {
    SCOPED_TRACE(pw);
    ASSERT_TRUE(d->SAVE(dir.file("d.dat"), pw));
    auto back = make<cls_DialogUniversal>();
    ASSERT_TRUE(back->LOAD(dir.file("d.dat"), pw));
    expectSameDescription(d, back);
  }
  auto unpacked = make<cls_DialogUniversal>();
  std::string package = d->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  expectSameDescription(d, unpacked);
  EXPECT_EQ(unpacked->GROUPS()->ITEM(Variant(1))->DATA()->ID().type(), VarType::String);

  auto copy = make<cls_DialogUniversal>();
  copy->DATA()->COPY(d);
  expectSameDescription(d, copy);
  // Equal values alone would also pass if the copy pointed at the source's groups, so the lists
  // must be different objects.
  EXPECT_FALSE(same(copy->GROUPS(), d->GROUPS()));

  // A group and an item on their own.
  auto g = d->GROUPS()->ITEM(Variant(1));
  ASSERT_TRUE(g->SAVE(dir.file("g.dat")));
  auto gBack = make<cls_DialogUniversalGroup>();
  ASSERT_TRUE(gBack->LOAD(dir.file("g.dat")));
  // A group saved on its own takes its items along: the text and the date of the sample.
  EXPECT_EQ(gBack->count(), 2);
  EXPECT_EQ(gBack->CAPTION, "Group 1");
  auto item = g->ITEM(Variant(2));
  ASSERT_TRUE(item->SAVE(dir.file("i.dat")));
  auto itemBack = make<cls_DialogUniversalItem>();
  ASSERT_TRUE(itemBack->LOAD(dir.file("i.dat")));
  EXPECT_EQ(itemBack->VALUE1.toString(), "v1");
  // An argument never given must come back as missing, not as an empty value.
  EXPECT_TRUE(itemBack->VALUE2.isMissing());
}

TEST(UniversalDialog, AnItemWhoseOptionsRecordIsForeignDoesNotLoad) {
  test::TempFolder dir;
  // These 15 values are the item's own part of the record, beginning with its version "1.0". The
  // options' record follows directly in the same flat sequence, and the text "tip" closes it.
  std::vector<Variant> items{Variant("1.0"), Variant("n"), Variant(int32_t{20}), Variant(int32_t{150}),
                             Variant(int32_t{-1}), Variant(int32_t{0}), Variant("Caption"), Variant("x"),
                             Variant(false), Variant(true), Variant(), Variant(), Variant(), Variant(),
                             Variant(false)};
  // Only the options' version varies; the item's own stays "1.0", so a refusal can come only from
  // the nested record.
  for (const char* version : {"1.0", "2.0"}) {
    SCOPED_TRACE(version);
    std::vector<Variant> all = items;
    all.push_back(Variant(version));  // the options' own record
    // Version "1.0" of the options carries two more values, which makes 15 + 1 + 2 + 1 = 19 in the
    // file against 17 for "2.0".
    if (std::string(version) == "1.0") {
      all.push_back(Variant(""));
      all.push_back(Variant(int32_t{0}));
    }
    all.push_back(Variant("tip"));
    auto f = make<cls_File>();
    f->OPENURL(dir.file("item.dat"), 2);
    f->STORE(all);
    // The file is closed before LOAD opens it by the same path.
    f->CLOSEURL();
    auto item = make<cls_DialogUniversalItem>();
    item->CAPTION = "before";
    const bool known = std::string(version) == "1.0";
    EXPECT_EQ(item->LOAD(dir.file("item.dat")), known);
    // The caption stands in the file ahead of the options' version, yet a refused record must
    // leave the old caption in place. Loading must therefore not leave the item half filled.
    EXPECT_EQ(item->CAPTION, known ? "Caption" : "before");
  }
}

TEST(UniversalDialog, ANewDescriptionIsEmpty) {
  auto d = make<cls_DialogUniversal>();
  EXPECT_EQ(d->POSITIONMODE, 0);
  EXPECT_EQ(d->GROUPSPERCOL, 0);
  // The joined text is empty only if all four parts are.
  EXPECT_EQ(d->TITLE + d->HELPTEXT + d->ICON + d->STATUSTEXT, "");
  EXPECT_EQ(d->GROUPS()->count(), 0);
  auto item = make<cls_DialogUniversalItem>();
  EXPECT_EQ(item->SORT, 0);
  // An item made directly has an Empty content and is invisible, whereas the typed creators set a
  // typed content and make it visible.
  EXPECT_TRUE(item->CONTENT.isEmpty());
  EXPECT_FALSE(item->VISIBLE);
}

}  // namespace
}  // namespace zrv::stavik
