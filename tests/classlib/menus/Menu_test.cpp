// The popup menu model: defaults, CREATE and its icon size rule, lookups, removal order, stored
// records of every version through LOAD and DATA.READ, packages with font and picture, copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/int_Database.h"
#include "classlib/data/mdl_package.h"
#include "classlib/menus/cls_Menu.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "platform/Dispatch.h"
#include "platform/draw/StdFont.h"
#include "tests/classlib/menus/MenuFixture.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {
namespace {

using menutest::iconPicture;
using menutest::menuOf;

std::string fontName(const ObjectRef& f) {
  auto font = std::dynamic_pointer_cast<draw::StdFont>(f);
  return font ? font->Name() : std::string("<none>");
}

// Positions start at 1, so the result's index 0 holds the caption of child 1. The removal and
// failed-load tests compare whole child lists through this.
std::vector<std::string> captions(cls_Menu& m) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= m.CHILDREN(); ++i) out.push_back(m.ITEM(Variant(i))->TEXT);
  return out;
}

TEST(Menu, NewObjectTakesItsStyleFromTheSystemAndTheResourceForm) {
  auto m = make<cls_Menu>();
  EXPECT_FALSE(m->ENABLED);
  EXPECT_FALSE(m->VISIBLE);
  EXPECT_FALSE(m->SELECTABLE());
  EXPECT_TRUE(m->TITLEEXPANDED);
  EXPECT_EQ(m->Width, -1);
  EXPECT_EQ(m->BORDERSTYLE, ID_BS_Round);
  EXPECT_EQ(m->BorderFill, ID_BorderFill_FadeX);
  EXPECT_EQ(fontName(m->TEXTFONT), "Tahoma");
  // The expected colours are asked from cls_GraphicsColor instead of being written as numbers, so
  // the test holds whatever the system colours are.
  cls_GraphicsColor colors;
  const auto sys = [&](int i) { return colors.SYSTEM(i); };
  EXPECT_EQ(m->TEXTCOLOR, sys(8));
  EXPECT_EQ(m->BORDERCOLOR, sys(15));
  EXPECT_EQ(m->SELECTFORECOLOR, sys(14));
  EXPECT_EQ(m->SELECTBACKCOLOR, sys(13));
  EXPECT_EQ(m->ICONBARCOLOR, sys(22));
  EXPECT_EQ(m->INACTIVETEXTCOLOR, sys(16));
  // The second border colour is derived, not a system colour of its own: the icon bar's colour,
  // index 22, made darker by 5.
  EXPECT_EQ(m->BorderColor2, colors.DARKER(sys(22), 5));
  EXPECT_EQ(m->DATA()->ACTIVEX(), "ZRV_Stavik.cls_Menu");
  // Late-bound creation through the factory table gives the same class.
  auto e = m->CREATE("Open", "OPEN");
  // CREATE turns ENABLED and VISIBLE on by default, while a bare make leaves both off, as checked
  // above. SELECTABLE follows from them.
  EXPECT_TRUE(e->ENABLED && e->VISIBLE && e->SELECTABLE());
  EXPECT_FALSE(e->CHECKBOX);
  EXPECT_EQ(dispatch::invoke(m, "CHILDREN").toLong(), 1);
}

TEST(Menu, SeparatorCaptionAndSelectable) {
  auto m = make<cls_Menu>();
  m->TEXT = "Datei";
  // Setting the property overwrites the caption in both directions: false replaces "Datei" with
  // "Menuitem", true replaces that with "-". A caption must therefore be set after this call, not
  // before it.
  m->letSEPERATOR(false);
  EXPECT_EQ(m->TEXT, "Menuitem");
  m->letSEPERATOR(true);
  EXPECT_EQ(m->TEXT, "-");
  EXPECT_TRUE(m->SEPERATOR());
  // Both flags are switched on first, so the false from SELECTABLE can only come from the entry
  // being a separator.
  m->ENABLED = m->VISIBLE = true;
  EXPECT_FALSE(m->SELECTABLE());
  auto sep = make<cls_Menu>();
  sep->CREATESEP();
  EXPECT_EQ(sep->ITEM(Variant(1))->TEXT, "-");
  EXPECT_EQ(sep->ITEM(Variant(1))->ID(), "");
}

TEST(Menu, CreateSetsTheIconSizeOnceFromTheFirstIconFolder) {
  // The icons of one case go into the same menu in order; size is the menu's IconSize after the
  // last of them.
  struct Case {
    std::vector<std::string> icons;
    int32_t size;
  };
  // Once a size is set it stays: 20 followed by an icon from folder 32 leaves 20. Within one path
  // the last Ico folder counts, so 16 followed by 32 gives 32. Icons without such a folder leave
  // the size at 0, and a later icon can still set it, as in the fourth case.
  const std::vector<Case> cases = {
      {{"Ico\\20\\Overlay\\New.ico"}, 20},
      {{"Ico\\20\\Overlay\\New.ico", "Ico\\32\\A.ico"}, 20},
      {{"Ico\\16\\Ico\\32\\Both.ico"}, 32},
      {{"", "Plain.ico", "Ico\\16\\A.ico"}, 16},
      {{"NoFolder.ico"}, 0},
  };
  for (const Case& c : cases) {
    auto m = make<cls_Menu>();
    for (const std::string& icon : c.icons) m->CREATE("x", "", true, true, false, Variant(icon));
    EXPECT_EQ(m->IconSize, c.size) << c.icons.back();
    // The entry keeps the icon text exactly as passed, also when it is empty or names no folder.
    EXPECT_EQ(m->ITEM(Variant(1))->ICON, c.icons.front());
  }
  // A picture never changes it and becomes the entry's ICONPIC.
  auto m = make<cls_Menu>();
  // The fifth argument asks for a checked entry and sets CHECKBOX along with CHECKED; with the
  // default, CHECKBOX stays off.
  auto e = m->CREATE("pic", "", true, true, true, Variant(ObjectRef(iconPicture(16, 0xFF0000))));
  EXPECT_EQ(m->IconSize, 0);
  EXPECT_TRUE(e->ICONPIC != nullptr);
  EXPECT_TRUE(e->CHECKED && e->CHECKBOX);
  // Neither text nor object: the entry is made but not appended.
  EXPECT_THROW(m->CREATE("bad", "", true, true, false, Variant(int32_t{5})), Error);
  EXPECT_EQ(m->CHILDREN(), 1);
}

TEST(Menu, TitlesAndTheirEndMark) {
  auto m = make<cls_Menu>();
  // The third argument ends up in TITLEEXPANDED, which is true on a new object, so false is the
  // value that proves it was passed on.
  auto t = m->CREATETITLE("Recent", "REC", false);
  EXPECT_TRUE(t->TITLE);
  EXPECT_FALSE(t->TITLEEXPANDED);
  // The end mark is an ordinary child at position 2. Code that walks or counts the children meets
  // it, although it is not visible.
  m->CREATETITLEEND();
  auto end = m->ITEM(Variant(2));
  EXPECT_EQ(end->TEXT, "INVISIBLE");
  EXPECT_FALSE(end->VISIBLE);
  EXPECT_TRUE(end->TITLE && end->TITLEEXPANDED);
  // 38 characters is the length of a GUID in braces: 32 digits, 4 hyphens and 2 braces.
  EXPECT_EQ(end->ID().size(), 38u);
  EXPECT_EQ(end->ID()[0], '{');
}

TEST(Menu, LookupsByPositionAndIdentifier) {
  auto m = menuOf({"A", "B", "C"});
  // The third entry gets the identifier "2" on purpose: text "2" and number 2 then lead to
  // different entries, and each lookup shows which meaning it chose.
  m->ITEM(Variant(3))->letID("2");
  m->ITEM(Variant(1))->letID("File");
  m->ITEM(Variant(2))->letID("abc");
  struct Case {
    const char* what;
    Ref<cls_Menu> got;
    const char* caption;  // nullptr: nothing
  };
  // CHILD goes by the argument's type: text is an identifier, a number is a position. ITEM turns
  // text into a position unless its second argument is false, so "abc" becomes 0 and finds
  // nothing. The lookups run while this table is built, before the loop checks them.
  const std::vector<Case> cases = {
      {"CHILD text '2' finds the identifier", m->CHILD(Variant("2")), "C"},
      {"CHILD number 2 is the position", m->CHILD(Variant(int32_t{2})), "B"},
      {"ITEM text '2' is a position", m->ITEM(Variant("2")), "B"},
      {"ITEM text '2' unforced finds the identifier", m->ITEM(Variant("2"), false), "C"},
      {"ITEM number unforced is still a position", m->ITEM(Variant(int32_t{2}), false), "B"},
      {"CHILD ' file ' ignores blanks and case", m->CHILD(Variant(" file ")), "A"},
      {"ITEM 'abc' is position 0", m->ITEM(Variant("abc")), nullptr},
      {"ITEM 'abc' unforced", m->ITEM(Variant("abc"), false), "B"},
      {"ITEM 4 is outside", m->ITEM(Variant(int32_t{4})), nullptr},
      {"CHILD unknown", m->CHILD(Variant("nope")), nullptr},
  };
  for (const Case& c : cases) {
    // The null case needs its own branch, since the other one reads TEXT; there, got is tested
    // first so that a failed lookup is reported and does not crash.
    if (c.caption == nullptr)
      EXPECT_EQ(c.got, nullptr) << c.what;
    else
      EXPECT_TRUE(c.got && c.got->TEXT == c.caption) << c.what;
  }
}

TEST(Menu, RemovingMovesTheLastChildIntoTheGap) {
  auto m = menuOf({"1", "2", "3", "4", "5"});
  // Child 5 moves to position 2 and the others keep their places, giving 1, 5, 3, 4. A position
  // remembered for the last child is no longer valid after a removal.
  EXPECT_TRUE(m->DATABASE()->REMOVE(Variant(int32_t{2}), true));
  EXPECT_EQ(captions(*m), (std::vector<std::string>{"1", "5", "3", "4"}));
  m->DATABASE()->CLEAR();
  EXPECT_EQ(m->CHILDREN(), 0);
}

TEST(Menu, ChildRecursionPrefersOwnChildren) {
  auto m = menuOf({"Deep", "Top"});
  // "Inner" sits below the first child and gets the same identifier as the second child. A plain
  // depth-first walk would meet "Inner" first, so finding "Top" shows that a level's own children
  // are checked before the search goes deeper.
  auto deep = m->ITEM(Variant(1))->CREATE("Inner", "X");
  m->ITEM(Variant(2))->letID("X");
  EXPECT_EQ(m->CHILDRECURSION("X")->TEXT, "Top");
  // Identifiers are compared without regard to case here too.
  EXPECT_EQ(m->CHILDRECURSION("x")->TEXT, "Top");
  deep->CREATE("Deepest", "Z");
  // "Deepest" is three levels below the root, so the search has to repeat itself at each level.
  EXPECT_EQ(m->CHILDRECURSION("Z")->TEXT, "Deepest");
  EXPECT_EQ(m->CHILDRECURSION("nothing"), nullptr);
}

TEST(Menu, CopyStyleCopiesColoursAndFontNameOnly) {
  auto from = make<cls_Menu>();
  // The seven colours get the different numbers 1 to 7, so two of them swapped in COPYSTYLE would
  // show in the comparison below.
  from->TEXTCOLOR = 1;
  from->BORDERSTYLE = ID_BS_Frame;
  from->BorderFill = 4;
  from->BORDERCOLOR = 2;
  from->BorderColor2 = 3;
  from->SELECTFORECOLOR = 4;
  from->SELECTBACKCOLOR = 5;
  from->ICONBARCOLOR = 6;
  from->INACTIVETEXTCOLOR = 7;
  from->CHECKHOLD = from->CHECKAUTO = true;
  from->IconSize = 32;
  from->Width = 200;
  from->TEXT = "caption";
  std::dynamic_pointer_cast<draw::StdFont>(from->TEXTFONT)->setName("Arial");
  std::dynamic_pointer_cast<draw::StdFont>(from->TEXTFONT)->setBold(true);
  auto to = make<cls_Menu>();
  // The target's font reference is kept to show that COPYSTYLE writes the name into the existing
  // font object. Sharing the source's font would make later changes to one menu show in the other,
  // and would carry the bold over as well.
  const ObjectRef ownFont = to->TEXTFONT;
  to->COPYSTYLE(from);
  EXPECT_EQ(to->TEXTFONT, ownFont);
  EXPECT_EQ(fontName(to->TEXTFONT), "Arial");
  EXPECT_FALSE(std::dynamic_pointer_cast<draw::StdFont>(to->TEXTFONT)->Bold());
  EXPECT_EQ(std::vector<int32_t>({to->TEXTCOLOR, to->BORDERSTYLE, to->BorderFill, to->BORDERCOLOR, to->BorderColor2,
                                  to->SELECTFORECOLOR, to->SELECTBACKCOLOR, to->ICONBARCOLOR, to->INACTIVETEXTCOLOR}),
            std::vector<int32_t>({1, ID_BS_Frame, 4, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(to->CHECKHOLD && to->CHECKAUTO);
  // Icon size, width and caption belong to the single menu, not to its style, and keep the values
  // of a new object.
  EXPECT_EQ(to->IconSize, 0);
  EXPECT_EQ(to->Width, -1);
  EXPECT_EQ(to->TEXT, "");
  // CREATE passes the style on at that moment only.
  auto child = from->CREATE("c");
  // The child holds its own value, so raising the parent's colour to 99 afterwards does not reach
  // it.
  from->TEXTCOLOR = 99;
  EXPECT_EQ(child->TEXTCOLOR, 1);
}

// A three-level tree with every stored field set away from its default.
Ref<cls_Menu> richTree() {
  auto root = make<cls_Menu>();
  root->letID("ROOT");
  root->TEXT = "Root";
  // The size is set before the first CREATE and equals the folder in Alpha's icon path, so the
  // icon rule has nothing to change.
  root->IconSize = 20;
  root->Width = 180;
  auto a = root->CREATE("Alpha", "A", true, true, true, Variant("Ico\\20\\a.ico"));
  a->BOLD = true;
  a->ALIGN = ID_TA_Right;
  a->SHORTCUT = "Ctrl+A";
  a->TAG = "tag a";
  a->RADIO = true;
  a->TITLE = true;
  a->TITLEEXPANDED = false;
  a->INACTIVETEXTCOLOR = 0x123456;
  a->ICONBARCOLOR = 0x654321;
  a->CHECKAUTO = a->CHECKHOLD = true;
  a->BORDERSTYLE = ID_BS_Sunken;
  a->BorderFill = ID_BorderFill_Gradient;
  a->BORDERCOLOR = 11;
  a->BorderColor2 = 12;
  a->SELECTFORECOLOR = 13;
  a->SELECTBACKCOLOR = 14;
  a->TEXTCOLOR = 15;
  a->ICONPIC = iconPicture(16, 0x00AA00);
  // This value is set although a record does not carry it: the save and load test expects 0 after
  // reading.
  a->BANNERCOLOR = 77;
  auto font = std::dynamic_pointer_cast<draw::StdFont>(a->TEXTFONT);
  font->setName("Verdana");
  font->setItalic(true);
  // Currency counts in ten-thousandths, so 120000 is a font size of 12.
  font->setSize(Currency::fromScaled(120000));
  // An entry with an empty identifier that is neither enabled nor visible, so that false and empty
  // values have to survive storing too.
  root->CREATE("Beta", "", false, false);
  // Created after Alpha's colours were changed, so Sub starts out with Alpha's style and the
  // deeper levels hold values other than the defaults as well.
  auto sub = a->CREATE("Sub", "S");
  sub->CREATE("Leaf", "L")->TAG = "leaf";
  return root;
}

// Compares two entries field by field and then their children in pairs. The path in where grows on
// the way down, so a failure in the leaf of the rich tree reads "root/1/1/1". The banner fields
// are left out because they are not stored.
void expectSameEntry(cls_Menu& x, cls_Menu& y, const std::string& where) {
  EXPECT_EQ(x.ID(), y.ID()) << where;
  EXPECT_EQ(x.TEXT, y.TEXT) << where;
  EXPECT_EQ(x.ICON, y.ICON) << where;
  EXPECT_EQ(x.BOLD, y.BOLD) << where;
  EXPECT_EQ(x.ENABLED, y.ENABLED) << where;
  EXPECT_EQ(x.VISIBLE, y.VISIBLE) << where;
  EXPECT_EQ(x.CHECKED, y.CHECKED) << where;
  EXPECT_EQ(x.ALIGN, y.ALIGN) << where;
  EXPECT_EQ(x.SHORTCUT, y.SHORTCUT) << where;
  EXPECT_EQ(x.TAG, y.TAG) << where;
  EXPECT_EQ(x.Width, y.Width) << where;
  EXPECT_EQ(x.IconSize, y.IconSize) << where;
  EXPECT_EQ((std::vector<int32_t>{x.BORDERSTYLE, x.BorderFill, x.BORDERCOLOR, x.BorderColor2, x.SELECTFORECOLOR,
                                  x.SELECTBACKCOLOR, x.TEXTCOLOR, x.INACTIVETEXTCOLOR, x.ICONBARCOLOR}),
            (std::vector<int32_t>{y.BORDERSTYLE, y.BorderFill, y.BORDERCOLOR, y.BorderColor2, y.SELECTFORECOLOR,
                                  y.SELECTBACKCOLOR, y.TEXTCOLOR, y.INACTIVETEXTCOLOR, y.ICONBARCOLOR}))
      << where;
  EXPECT_EQ((std::vector<bool>{x.TITLE, x.TITLEEXPANDED, x.RADIO, x.CHECKBOX, x.CHECKAUTO, x.CHECKHOLD}),
            (std::vector<bool>{y.TITLE, y.TITLEEXPANDED, y.RADIO, y.CHECKBOX, y.CHECKAUTO, y.CHECKHOLD}))
      << where;
  auto fx = std::dynamic_pointer_cast<draw::StdFont>(x.TEXTFONT);
  auto fy = std::dynamic_pointer_cast<draw::StdFont>(y.TEXTFONT);
  // ASSERT leaves only this call of the function; the callers go on with the next entry.
  ASSERT_TRUE(fx && fy) << where;
  EXPECT_EQ(fx->Name(), fy->Name()) << where;
  EXPECT_EQ(fx->Size().scaled, fy->Size().scaled) << where;
  EXPECT_EQ(fx->Italic(), fy->Italic()) << where;
  auto px = std::dynamic_pointer_cast<draw::StdPicture>(x.ICONPIC);
  auto py = std::dynamic_pointer_cast<draw::StdPicture>(y.ICONPIC);
  // Having a picture must agree first; type and width are compared only if both sides have one.
  EXPECT_EQ(px == nullptr, py == nullptr) << where;
  if (px && py) {
    EXPECT_EQ(px->Type(), py->Type()) << where;
    EXPECT_EQ(px->Width(), py->Width()) << where;
  }
  // Equal counts are required before the loop, because ITEM gives nothing for a position outside
  // and the recursion dereferences its result.
  ASSERT_EQ(x.CHILDREN(), y.CHILDREN()) << where;
  for (int32_t i = 1; i <= x.CHILDREN(); ++i)
    expectSameEntry(*x.ITEM(Variant(i)), *y.ITEM(Variant(i)), where + "/" + std::to_string(i));
}

TEST(Menu, ThreeLevelTreeSurvivesSaveAndLoad) {
  test::TempFolder dir;
  auto tree = richTree();
  ASSERT_TRUE(tree->SAVE(dir.file("menu.dat"), "geheim"));
  auto back = make<cls_Menu>();
  ASSERT_TRUE(back->LOAD(dir.file("menu.dat"), "geheim"));
  expectSameEntry(*tree, *back, "root");
  auto a = back->ITEM(Variant(1));
  // Alpha had BANNERCOLOR 77 when it was saved; the loaded entry has 0, so neither banner field is
  // part of the record.
  EXPECT_EQ(a->BANNER, nullptr);
  EXPECT_EQ(a->BANNERCOLOR, 0);
  // The caller's root keeps its identity; a wrong password or a missing file changes nothing.
  const ObjectRef firstChild = back->ITEM(Variant(1));
  EXPECT_FALSE(back->LOAD(dir.file("menu.dat"), "falsch"));
  EXPECT_FALSE(back->LOAD(dir.file("missing.dat")));
  // This compares the object, not its contents. A failed load that had rebuilt an equal tree would
  // pass the field comparison below but not this line.
  EXPECT_EQ(ObjectRef(back->ITEM(Variant(1))), firstChild);
  expectSameEntry(*tree, *back, "after failed loads");
}

// A hand-made record file: the version text and the items after it.
void writeRecord(const std::string& path, const std::vector<Variant>& items) {
  auto f = make<cls_File>();
  // Mode 2 opens for writing; the reading test below uses 1. If opening fails, ASSERT leaves only
  // this helper, and the calling test goes on to its LOAD, which then fails.
  ASSERT_TRUE(f->OPENURL(path, 2));
  std::vector<Variant> all(items);
  f->STORE(all);
  f->CLOSEURL();
}

// Fills the children's place in a hand-made record. Leaving the item out would shift what follows
// it by one.
Variant noChildren() { return Variant(Array(VarType::Object, 0, 0)); }

// Ten items in stored order, from BORDERSTYLE (10) through TEXTCOLOR (6) and the packed font to
// Width (99). The numbers differ from each other, so a field read from the wrong place shows.
std::vector<Variant> tailWithoutIconSize(const std::string& fontText) {
  return {Variant(int32_t{10}), Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{3}), Variant(int32_t{4}),
          Variant(int32_t{5}),  Variant(int32_t{6}), Variant(fontText),   Variant(std::string()), Variant(int32_t{99})};
}

TEST(Menu, OlderRecordsReadTheirFieldsAndKeepTheRest) {
  test::TempFolder dir;
  auto courier = make<draw::StdFont>();
  courier->setName("Courier New");
  // A record holds the font as packed text, not as an object.
  const std::string fontText = mdl_package::packAny(Variant(ObjectRef(courier)));
  // "1.0": twelve items, TAG third and twelfth (the twelfth wins); no IconSize, no flags.
  std::vector<Variant> v10 = {Variant("1.0"), Variant("OLD"), Variant("Old"),  Variant("first tag"),
                              Variant("Ico\\16\\x.ico"), Variant(true), Variant(true), Variant(false),
                              Variant(true),  Variant(int32_t{1}), Variant("F2"), noChildren(), Variant("last tag")};
  // Ten more items make 23 in all with the version text.
  for (const Variant& t : tailWithoutIconSize(fontText)) v10.push_back(t);
  writeRecord(dir.file("v10.dat"), v10);
  auto m = make<cls_Menu>();
  ASSERT_TRUE(m->LOAD(dir.file("v10.dat")));
  EXPECT_EQ(m->ID(), "OLD");
  EXPECT_EQ(m->TEXT, "Old");
  EXPECT_EQ(m->TAG, "last tag");
  EXPECT_EQ(m->ICON, "Ico\\16\\x.ico");
  // The four stored flags are true, true, false, true in the order bold, enabled, visible,
  // checked; the single false sits where a shift by one would be noticed.
  EXPECT_TRUE(m->BOLD && m->ENABLED && !m->VISIBLE && m->CHECKED);
  EXPECT_EQ(m->SHORTCUT, "F2");
  EXPECT_EQ(m->BORDERSTYLE, 10);
  EXPECT_EQ(m->TEXTCOLOR, 6);
  EXPECT_EQ(m->Width, 99);
  EXPECT_EQ(fontName(m->TEXTFONT), "Courier New");
  // The icon lies in folder 16, yet the size stays 0: the rule that derives it belongs to CREATE
  // and does not run on loading.
  EXPECT_EQ(m->IconSize, 0);
  EXPECT_FALSE(m->TITLE || m->RADIO || m->CHECKBOX || m->CHECKAUTO || m->CHECKHOLD);
  EXPECT_TRUE(m->TITLEEXPANDED);

  // "1.1": eleven items and IconSize; the flags of "1.2" keep their values.
  std::vector<Variant> v11 = {Variant("1.1"), Variant("MID"), Variant("Mid"), Variant(""), Variant(false),
                              Variant(true),  Variant(true),  Variant(false), Variant(int32_t{0}), Variant(""),
                              noChildren(),   Variant("t11")};
  auto tail = tailWithoutIconSize(fontText);
  for (size_t i = 0; i < tail.size(); ++i) {
    // The size goes in before index 7, between TEXTCOLOR (6) and the font text. That is where a
    // "1.1" record differs from the shared tail.
    if (i == 7) v11.push_back(Variant(int32_t{32}));
    v11.push_back(tail[i]);
  }
  writeRecord(dir.file("v11.dat"), v11);
  auto m11 = make<cls_Menu>();
  // RADIO is false on a new object, so it is set to true first; otherwise a flag that was kept
  // could not be told from one that was reset.
  m11->RADIO = true;
  ASSERT_TRUE(m11->LOAD(dir.file("v11.dat")));
  EXPECT_EQ(m11->TAG, "t11");
  EXPECT_EQ(m11->IconSize, 32);
  EXPECT_TRUE(m11->RADIO);
}

TEST(Menu, UnknownVersionFailsLoadButReadKeepsFieldsAndEmptiesTheIdentifier) {
  test::TempFolder dir;
  writeRecord(dir.file("v20.dat"), {Variant("2.0"), Variant("NEW"), Variant("ignored")});
  auto m = menuOf({"keep"});
  m->letID("MINE");
  m->TEXT = "Mine";
  const ObjectRef child = m->ITEM(Variant(1));
  // LOAD is all or nothing: after a refusal the identifier, the caption and even the child object
  // are the ones from before.
  EXPECT_FALSE(m->LOAD(dir.file("v20.dat")));
  EXPECT_EQ(m->ID(), "MINE");
  EXPECT_EQ(m->TEXT, "Mine");
  EXPECT_EQ(ObjectRef(m->ITEM(Variant(1))), child);

  // DATA.READ on a stream keeps the plain behaviour and only marks the stop.
  test::MemoryStream s;
  s.items = {Variant("2.0"), Variant("NEW")};
  readstop::Scope scope;
  // The stream lives on the test's stack, so the shared pointer gets a deleter that does nothing;
  // the default one would delete an object that was never allocated with new.
  m->DATA()->READ(std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {}));
  EXPECT_TRUE(scope.stopped());
  // READ has emptied the identifier without taking "NEW" from the record, while caption and
  // children stay. Whoever calls READ directly must ask the scope whether it stopped.
  EXPECT_EQ(m->ID(), "");
  EXPECT_EQ(m->TEXT, "Mine");
  // Only the version text was consumed. READ does not skip the rest of a record it does not know,
  // so the caller's position is then inside that record.
  EXPECT_EQ(s.pos, 1u);
  EXPECT_EQ(m->CHILDREN(), 1);
}

// An entry stored by a later version: its record is a version text this one does not read.
class LaterVersionEntry : public cls_Menu {
 protected:
  // The record is the version text and nothing more. A reader that stops right after the version
  // therefore stands at the start of what follows, which lets the rest of the tree be read
  // correctly.
  void dataStore(const Ref<tmp_FileIO>& pFile) override {
    Variant v[] = {Variant("2.0")};
    pFile->STORE(v);
  }
};

TEST(Menu, AnUnknownVersionDeepInTheTreeFailsTheWholeLoad) {
  test::TempFolder dir;
  auto tree = richTree();
  auto sub = tree->ITEM(Variant(1))->ITEM(Variant(1));
  // Sub already holds Leaf, so the foreign entry becomes its second child, three levels below the
  // root.
  sub->DATABASE()->IMPORT(make<LaterVersionEntry>(), Variant("LATER"));
  ASSERT_TRUE(tree->SAVE(dir.file("tree.dat")));
  auto m = menuOf({"untouched"});
  EXPECT_FALSE(m->LOAD(dir.file("tree.dat")));
  EXPECT_EQ(captions(*m), std::vector<std::string>{"untouched"});
  // The file itself reads to its end: what failed the load was the entry's stop alone.
  readstop::Scope scope;
  auto plain = make<cls_Menu>();
  auto f = make<cls_File>();
  ASSERT_TRUE(f->OPENURL(dir.file("tree.dat"), 1));
  // Reads through DATA directly, without LOAD's refusal, so the partly read tree can be looked at.
  plain->DATA()->READ(f);
  f->CLOSEURL();
  EXPECT_TRUE(scope.stopped());
  auto readSub = plain->ITEM(Variant(1))->ITEM(Variant(1));
  ASSERT_EQ(readSub->CHILDREN(), 2);
  EXPECT_EQ(readSub->ITEM(Variant(1))->TAG, "leaf");
  // The entry was imported as "LATER", but its identifier is empty after reading, as for a single
  // unknown record.
  EXPECT_EQ(readSub->ITEM(Variant(2))->ID(), "");
  // A new menu has Width -1, so 180 came from the file: the unknown entry deep inside did not put
  // the root's own items out of step.
  EXPECT_EQ(plain->Width, 180);
}

TEST(Menu, TreesDeeperThanTheRecordFileNestsAreRefused) {
  test::TempFolder dir;
  // Each CREATE goes below the entry made before it, giving a chain with one child per level. The
  // root is not counted, so 40 levels are 41 objects.
  auto deepTree = [](int levels) {
    auto root = make<cls_Menu>();
    auto level = root;
    for (int i = 0; i < levels; ++i) level = level->CREATE("level " + std::to_string(i));
    return root;
  };
  // A tree that is too deep makes SAVE return false instead of raising an error.
  EXPECT_FALSE(deepTree(120)->SAVE(dir.file("deep.dat")));
  ASSERT_TRUE(deepTree(40)->SAVE(dir.file("forty.dat")));
  auto m = make<cls_Menu>();
  ASSERT_TRUE(m->LOAD(dir.file("forty.dat")));
  int depth = 0;
  // Follows the first child down to an entry without children; the count leaves out the root and
  // so equals the number asked for.
  for (auto e = m; e->CHILDREN() > 0; e = e->ITEM(Variant(1))) ++depth;
  EXPECT_EQ(depth, 40);
}

TEST(Menu, PackageCarriesTheTreeWithFontAndPicture) {
  auto tree = richTree();
  const std::string package = tree->DATA()->PACKAGE();
  auto back = make<cls_Menu>();
  // The setter works on a string of its own, so the original package is still intact for the piece
  // count below.
  std::string copy = package;
  back->DATA()->letPACKAGE(copy);
  expectSameEntry(*tree, *back, "package");
  EXPECT_EQ(mdl_package::splitPieces(package).size() > 30, true);
}

TEST(Menu, PackingACaptionWithAtTakesCaptionAndTagFromIt) {
  auto m = make<cls_Menu>();
  // After the "@ " comes a package of two values: the first becomes the caption, the second the
  // tag.
  Variant inner[] = {Variant("Shown"), Variant("Hidden tag")};
  const std::string innerPackage = mdl_package::pack(inner);
  m->TEXT = "@ " + innerPackage;
  // Kept beforehand because PACKAGE changes the object it packs: afterwards TEXT is "Shown" and
  // the marked caption exists only inside the package.
  const std::string before = m->TEXT;
  const std::string package = m->DATA()->PACKAGE();
  EXPECT_EQ(m->TEXT, "Shown");
  EXPECT_EQ(m->TAG, "Hidden tag");
  // The package itself still holds the caption as it was.
  auto back = make<cls_Menu>();
  std::string p = package;
  back->DATA()->letPACKAGE(p);
  EXPECT_EQ(back->TEXT, before);
}

TEST(Menu, CopyIsDeepAndIndependent) {
  auto tree = richTree();
  // SPAWN supplies another object of the menu's class; COPY then fills it from the tree.
  auto copy = std::dynamic_pointer_cast<cls_Menu>(objectOf(tree->DATA()->SPAWN()));
  ASSERT_TRUE(copy);
  copy->DATA()->COPY(tree);
  expectSameEntry(*tree, *copy, "copy");
  // Equal fields alone would not rule out shared objects, so children and fonts are also compared
  // by identity.
  EXPECT_NE(copy->ITEM(Variant(1)), tree->ITEM(Variant(1)));
  EXPECT_NE(copy->ITEM(Variant(1))->TEXTFONT, tree->ITEM(Variant(1))->TEXTFONT);
  copy->ITEM(Variant(1))->ITEM(Variant(1))->TEXT = "changed";
  EXPECT_EQ(tree->ITEM(Variant(1))->ITEM(Variant(1))->TEXT, "Sub");
}

}  // namespace
}  // namespace zrv::stavik
