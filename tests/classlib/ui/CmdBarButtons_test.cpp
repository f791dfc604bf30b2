// Command-bar buttons and their list: the package fixtures the controls' form data carry, the
// lookups of the hosts, and the button's own versions of record and package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/data/mdl_package.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

// A package written as its pieces, each closed by chr 8.
std::string pieces(const std::vector<std::string>& parts) {
  // The chr 8 closes a piece rather than separating two, so the last piece has one too and an
  // empty piece is a bare chr 8.
  std::string out;
  for (const std::string& p : parts) out += p + '\x08';
  return out;
}

const char* const kDesktopIcon = "Ico\\20\\Computer\\Folders\\Desktop.ico";

// The identifier is set to "" on purpose: it then packs as a string, type 8, while one never set
// packs as type 0 and would not match the fixture.
Ref<cls_CmdBarButton> desktopButton() {
  auto b = make<cls_CmdBarButton>();
  b->TEXT = "&Desktop";
  b->ICON = kDesktopIcon;
  b->ICONALT = kDesktopIcon;
  b->letID("");
  return b;
}

// Each value is a pair of its VarType number and its text: 8 for a string, 11 for a Boolean. The
// twelve values begin with the version, the identifier, TEXT and ICON; the identifier comes again
// after the first two Booleans, and ICONALT stands next to last.
const std::string kDesktopPackage = pieces({"8", "1.1", "8", "", "8", "&Desktop", "8", kDesktopIcon, "11", "True",
                                            "11", "True", "8", "", "8", "", "11", "False", "11", "False", "8",
                                            kDesktopIcon, "8", ""});

// Compares whole strings, so a change in the order, type number or spelling of any packed value
// fails here.
TEST(CmdBarButtons, PackagesAreTheFixturesByteForByte) {
  auto empty = make<cls_CmdBarButtons>();
  empty->DATA()->letID(Variant(""));
  // 8201 is 8192 for an array plus 9 for objects, followed by its bounds 0 and 0. Slot 0 always
  // packs as Nothing and the buttons start at 1, so an empty list still has one element.
  const std::string emptyPackage = pieces({"8", "", "8201", "0", "0", "9", "Nothing", ""});
  EXPECT_EQ(empty->DATA()->PACKAGE(), emptyPackage);
  auto back = make<cls_CmdBarButtons>();
  // The entry made first shows that reading a package replaces the content instead of adding to
  // it.
  back->CREATE("x");
  std::string p = emptyPackage;
  back->DATA()->letPACKAGE(p);
  EXPECT_EQ(back->count(), 0);

  EXPECT_EQ(desktopButton()->DATA()->PACKAGE(), kDesktopPackage);
  // A fresh button's unset identifier packs as Empty.
  EXPECT_EQ(make<cls_CmdBarButton>()->DATA()->PACKAGE().substr(0, 11), pieces({"8", "1.1", "0", ""}) + "8" + '\x08');

  // Inside a list the button's package stands coded: every chr 8 as chr 31, "A", "I".
  auto list = make<cls_CmdBarButtons>();
  list->DATA()->letID(Variant(""));
  list->add(desktopButton());
  std::string coded;
  // Uncoded, the first chr 8 inside the button's package would end the list's piece too early. 8
  // is 0 * 16 + 8, hence "A" and "I".
  for (char c : kDesktopPackage) coded += c == '\x08' ? std::string("\x1F" "AI") : std::string(1, c);
  EXPECT_EQ(list->DATA()->PACKAGE(),
            pieces({"8", "", "8201", "0", "1", "9", "Nothing", "", "9", "ZRV_Stavik.cls_CmdBarButton", coded}));
  auto listBack = make<cls_CmdBarButtons>();
  std::string lp = list->DATA()->PACKAGE();
  listBack->DATA()->letPACKAGE(lp);
  ASSERT_EQ(listBack->count(), 1);
  EXPECT_EQ(listBack->ITEM(Variant(1))->DATA()->PACKAGE(), kDesktopPackage);
}

// ITEM takes its key as a position unless the second argument is False; only then does it search
// identifiers, ignoring case and outer blanks. So "B" alone finds nothing. Positions run from 1 to
// the count, and anything outside gives null. REMOVE finds the identifier "A" without such a flag.
TEST(CmdBarButtons, TheHostsLookupsFindByPositionUnlessToldToSearch) {
  auto list = make<cls_CmdBarButtons>();
  for (const char* id : {"A", "B", "C"}) list->CREATE(id, id);
  EXPECT_EQ(list->ITEM(Variant(" b "), false)->TEXT, "B");
  EXPECT_EQ(list->ITEM(Variant("B")), nullptr);
  EXPECT_EQ(list->ITEM(Variant(int32_t{2}))->TEXT, "B");
  EXPECT_EQ(list->ITEM(Variant(int32_t{0})), nullptr);
  EXPECT_EQ(list->ITEM(Variant(int32_t{4})), nullptr);
  EXPECT_FALSE(list->REMOVE(Variant(int32_t{5})));
  EXPECT_EQ(list->count(), 3);
  EXPECT_TRUE(list->REMOVE(Variant("A")));
  // The last button moves into the gap, so A, B, C becomes C, B. Positions noted before a REMOVE
  // may mean another button afterwards.
  EXPECT_EQ(list->ITEM(Variant(1))->TEXT, "C");
  EXPECT_EQ(list->ITEM(Variant(2))->TEXT, "B");

  auto ok = list->CREATE("OK", "&OK");
  // Without a script, CREATE builds one from the identifier.
  EXPECT_EQ(ok->SCRIPT, "OK();");
  EXPECT_EQ(ok->ICON + ok->ICONALT, "");
  EXPECT_TRUE(ok->VISIBLE && ok->ENABLED);
  EXPECT_FALSE(ok->DEFAULT || ok->Cancel);
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->CREATE("X", "", "ico", "", "RUN();")->ICONALT, "ico");

  auto passed = make<cls_CmdBarButton>();
  // The list keeps a copy. Later changes to the passed button do not reach it; they must go to the
  // one that add returns.
  Ref<cls_CmdBarButton> stored = list->add(passed);
  passed->TEXT = "later";
  EXPECT_EQ(stored->TEXT, "");
  EXPECT_EQ(stored->ID(), "");
}

TEST(CmdBarButtons, AButtonReadsItsOlderRecordAndPackageAndRefusesOtherVersions) {
  // Fills the fields with recognizable texts, so that a value the data does not supply can be seen
  // to stay rather than be reset.
  auto preset = [] {
    auto b = make<cls_CmdBarButton>();
    b->ICONALT = "alt before";
    b->TOOLTIP = "tip before";
    b->TEXT = "text before";
    return b;
  };
  // A "1.0" record ends after Cancel.
  test::MemoryStream s;
  // The identifier occurs twice, before TEXT and again after the two Booleans, and the later one,
  // "second", wins.
  for (const Variant& v : {Variant("1.0"), Variant("first"), Variant("T"), Variant("I"), Variant(false),
                           Variant(true), Variant("second"), Variant("S"), Variant(true), Variant(false)})
    s.items.push_back(v);
  s.rewind();
  auto b = preset();
  // The stream lives on the stack, so the shared pointer gets a deleter that does nothing; the
  // default one would delete a local object.
  b->DATA()->READ(std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {}));
  EXPECT_EQ(b->ID(), "second");
  EXPECT_EQ(b->TEXT, "T");
  EXPECT_FALSE(b->VISIBLE);
  EXPECT_TRUE(b->DEFAULT);
  EXPECT_EQ(b->ICONALT, "alt before");
  EXPECT_EQ(b->TOOLTIP, "tip before");
  EXPECT_TRUE(s.ENDOFFILE());

  // Another version reads nothing more.
  for (const char* version : {"2.0", "0.9", "1.2"}) {
    test::MemoryStream t;
    t.items = {Variant(version), Variant("id"), Variant("T")};
    auto c = preset();
    c->DATA()->READ(std::shared_ptr<tmp_FileIO>(&t, [](tmp_FileIO*) {}));
    EXPECT_EQ(c->TEXT, "text before") << version;
    EXPECT_EQ(t.pos, 1u);
  }

  // The nine-value package, and one cut before its identifier.
  auto d = preset();
  // This form lacks the identifier behind the version: "N" goes straight to TEXT, and "nid" is the
  // only identifier.
  std::string nine = pieces({"8", "1.0", "8", "N", "8", "I", "11", "False", "11", "True", "8", "nid", "8", "S", "11",
                             "True", "11", "True"});
  d->DATA()->letPACKAGE(nine);
  EXPECT_EQ(d->ID(), "nid");
  EXPECT_EQ(d->TEXT, "N");
  EXPECT_TRUE(d->Cancel);
  EXPECT_EQ(d->ICONALT, "alt before");
  auto e = preset();
  e->letID("old");
  // The package ends after TEXT. The values present are taken, the first identifier holds as no
  // second one follows, and the other fields keep what they had.
  std::string cut = pieces({"8", "1.1", "8", "first", "8", "T"});
  e->DATA()->letPACKAGE(cut);
  EXPECT_EQ(e->ID(), "first");
  EXPECT_EQ(e->TEXT, "T");
  EXPECT_EQ(e->TOOLTIP, "tip before");
  // With nothing after the version the identifier becomes empty, although the call before had set
  // it to "first". Unlike the other fields it does not keep its old value.
  std::string none = pieces({"8", "1.1"});
  e->DATA()->letPACKAGE(none);
  EXPECT_EQ(e->ID(), "");
}

TEST(CmdBarButtons, ListsGoThroughFilesAndCopiesWhole) {
  test::TempFolder dir;
  auto list = make<cls_CmdBarButtons>();
  auto b = list->CREATE("save", "&Save", "ico", "Saves", "DOC.SAVE();");
  // CREATE returns the stored button, so these changes land in the list. They differ from what
  // CREATE sets, so a value lost on the way would show.
  b->DEFAULT = true;
  b->ICONALT = "alt";
  list->CREATE("-", "-")->VISIBLE = false;
  list->CREATE("close", "Close")->Cancel = true;
  ASSERT_TRUE(list->SAVE(dir.file("buttons.dat"), "pw"));
  auto loaded = make<cls_CmdBarButtons>();
  ASSERT_TRUE(loaded->LOAD(dir.file("buttons.dat"), "pw"));
  auto copy = make<cls_CmdBarButtons>();
  copy->DATA()->COPY(list);
  for (const auto& other : {loaded, copy}) {
    ASSERT_EQ(other->count(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
      SCOPED_TRACE(i);
      // Comparing packages covers every packed value at once; the next check makes sure that the
      // buttons are separate objects and not shared with the source list.
      EXPECT_EQ(other->ITEM(Variant(i))->DATA()->PACKAGE(), list->ITEM(Variant(i))->DATA()->PACKAGE());
      EXPECT_FALSE(same(other->ITEM(Variant(i)), list->ITEM(Variant(i))));
    }
  }
  // A failed LOAD reports False and leaves the buttons loaded before in place.
  EXPECT_FALSE(loaded->LOAD(dir.file("buttons.dat"), "wrong"));
  EXPECT_EQ(loaded->count(), 3);
}

}  // namespace
}  // namespace zrv::stavik
