// The record and collection template, through the step list (a plain collection) and its steps:
// lookups by key and by position, adding copies, removal, stored and packed forms, copies, and
// the rules of LOAD on damaged, foreign and missing files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "classlib/ui/cls_StepTab.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "tests/support/Helpers.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {

// A record with a field of every kind the template handles, a data object among them, and a list
// of such records with fields of its own: the shapes other classes of the library take.
class cls_TemplateSample : public DataRecord<cls_TemplateSample> {
  ZRV_OBJECT(cls_TemplateSample)
 public:
  int32_t COUNT = 0;
  double RATIO = 0;
  Date WHEN;
  Variant ANY;
  Ref<cls_StepTabs> STEPS;
  // The tuple's order is the order in the stored form: the hand-written nested.dat further down
  // lists version, key, COUNT, RATIO, WHEN, ANY and then the version of STEPS. Reordering members
  // here means reordering those items too.
  static constexpr auto kFields = std::make_tuple(&cls_TemplateSample::COUNT, &cls_TemplateSample::RATIO,
                                                  &cls_TemplateSample::WHEN, &cls_TemplateSample::ANY,
                                                  &cls_TemplateSample::STEPS);
};

class cls_TemplateSamples : public RecordCollection<cls_TemplateSamples, cls_TemplateSample> {
  ZRV_OBJECT(cls_TemplateSamples)
 public:
  std::string CAPTION;
  bool OPEN = false;
  // The list's own fields sit beside its items, so CAPTION and OPEN have to survive a round trip
  // along with the records. cls_StepTabs has no such fields, which is why a second list class is
  // needed here.
  static constexpr auto kFields = std::make_tuple(&cls_TemplateSamples::CAPTION, &cls_TemplateSamples::OPEN);
};

ZRV_CLASS(cls_TemplateSample, kLibrary, ClassKind::Creatable, "") {
  c.field("COUNT", &cls_TemplateSample::COUNT);
  c.implements("tmp_Data");
}
ZRV_CLASS(cls_TemplateSamples, kLibrary, ClassKind::Creatable, "") {
  c.field("CAPTION", &cls_TemplateSamples::CAPTION);
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

// Steps keyed "K1" ... "Kn", each with TEXT "text i".
Ref<cls_StepTabs> numberedSteps(int n) {
  auto tabs = make<cls_StepTabs>();
  // Counting from 1 keeps key, text and position in step: position 7 has key "K7" and TEXT "text
  // 7". A test can therefore tell from the TEXT alone which position was hit, even after items
  // have moved.
  for (int i = 1; i <= n; ++i)
    tabs->CREATE("K" + std::to_string(i), "page", "text " + std::to_string(i), "", "");
  return tabs;
}

// The TEXT of the item ITEM finds, or "" for Nothing.
std::string textAt(const Ref<cls_StepTabs>& tabs, const Variant& id, bool forceIndex) {
  // Nothing and a step with an empty TEXT both give "", so this helper suits only lists whose
  // steps all have a text.
  Ref<cls_StepTab> s = tabs->ITEM(id, forceIndex);
  return s ? s->TEXT : std::string();
}

std::vector<std::string> texts(const Ref<cls_StepTabs>& tabs) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= tabs->count(); ++i) out.push_back(tabs->ITEM(Variant(i))->TEXT);
  return out;
}

TEST(RecordTemplate, AKeyIsTriedBeforeAPositionAndAPositionIsReadFromTheTextsLeadingNumber) {
  auto tabs = numberedSteps(16);
  // Position 3 gives up "K3" for a key in mixed case, so that " alpha " can be found only if the
  // search ignores case and outer blanks.
  tabs->ITEM(Variant(3))->letID("Alpha");
  auto five = make<cls_StepTab>();
  five->TEXT = "numeric five";
  tabs->add(five, Variant(int32_t{5}));  // position 17, key the number 5

  struct Case {
    Variant id;
    bool forceIndex;
    const char* text;  // "" for Nothing
  };
  // Halves go to the even number: "2.5" reads as 2 and "3.5" as 4. Blanks inside a number are
  // skipped, so "1 2" is 12, and "&H10" is hexadecimal 16. With 17 items, "0", "-1" and "18" fall
  // outside the list. "k7" is found as a key, but read as a position it has no leading number and
  // gives Nothing.
  const Case cases[] = {
      {Variant("2abc"), true, "text 2"},      {Variant("2.5"), true, "text 2"},
      {Variant("3.5"), true, "text 4"},       {Variant("1 2"), true, "text 12"},
      {Variant("&H10"), true, "text 16"},     {Variant("abc"), true, ""},
      {Variant("0"), true, ""},               {Variant("18"), true, ""},
      {Variant("-1"), true, ""},              {Variant(" alpha "), false, "text 3"},
      {Variant("k7"), false, "text 7"},       {Variant("k7"), true, ""},
      {Variant(int32_t{5}), false, "numeric five"},
      {Variant("5"), false, "text 5"},  // a text never equals the numeric key: position 5
      {Variant(int32_t{17}), true, "numeric five"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toString() + (c.forceIndex ? " as position" : " as key"));
    EXPECT_EQ(textAt(tabs, c.id, c.forceIndex), c.text);
  }
  EXPECT_TRUE(tabs->EXISTS(Variant(" alpha ")));
  EXPECT_TRUE(tabs->EXISTS(Variant(int32_t{5})));
  // ITEM does find something for "5", but only by falling back to position 5. EXISTS has no such
  // fallback, so the two can disagree on the same argument.
  EXPECT_FALSE(tabs->EXISTS(Variant("5")));
  EXPECT_FALSE(tabs->EXISTS(Variant("2")));  // a position is never taken
  // Late bound, ITEM's own default reads the key as a position.
  EXPECT_EQ(dispatch::invoke(tabs, "ITEM", "2abc").toObject(), tabs->ITEM(Variant(2)));
}

TEST(RecordTemplate, ANewCollectionFindsNothing) {
  auto tabs = make<cls_StepTabs>();
  EXPECT_EQ(tabs->count(), 0);
  EXPECT_EQ(tabs->ITEM(Variant(1)), nullptr);
  // With no entries even the empty key has no match. Once a record without a key is stored, the
  // same question is answered with true, as a later test shows.
  EXPECT_FALSE(tabs->EXISTS(Variant("")));
  EXPECT_FALSE(tabs->REMOVE(Variant(1)));
}

TEST(RecordTemplate, DuplicateKeysAreKeptAndTheFirstMatchIsFoundAndRemovedFirst) {
  auto tabs = make<cls_StepTabs>();
  tabs->CREATE("dup", "", "first", "", "");
  tabs->CREATE("other", "", "middle", "", "");
  tabs->CREATE("dup", "", "second", "", "");
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_EQ(textAt(tabs, Variant("DUP"), false), "first");
  // The list goes from first, middle, second to second, middle. The remaining "dup" now stands
  // before "other", so removal changes the order of the items and a position noted earlier may
  // mean another item afterwards.
  EXPECT_TRUE(tabs->REMOVE(Variant("dup")));
  // The last item moved into the gap.
  EXPECT_EQ(texts(tabs), (std::vector<std::string>{"second", "middle"}));
  EXPECT_TRUE(tabs->REMOVE(Variant("dup")));
  EXPECT_EQ(texts(tabs), (std::vector<std::string>{"middle"}));
  // With the key gone, "dup" is tried as a position, has no leading number and removes nothing.
  // The "1" below takes the same path but does name a position.
  EXPECT_FALSE(tabs->REMOVE(Variant("dup")));
  // "1" names no key: the position is taken.
  EXPECT_TRUE(tabs->REMOVE(Variant("1")));
  EXPECT_EQ(tabs->count(), 0);
}

TEST(RecordTemplate, RemovingPositionOneMovesTheLastItemThere) {
  auto tabs = numberedSteps(3);
  // The second argument skips the key search and takes 1 as a position straight away. The last
  // item fills the gap instead of the others moving up, so text 2 keeps its place.
  EXPECT_TRUE(tabs->REMOVE(Variant(int32_t{1}), true));
  EXPECT_EQ(texts(tabs), (std::vector<std::string>{"text 3", "text 2"}));
}

TEST(RecordTemplate, AddStoresACopyAndItemHandsOutTheStoredRecord) {
  auto tabs = make<cls_StepTabs>();
  auto step = make<cls_StepTab>();
  step->letID("own");
  step->TEXT = "before";
  // The caller's record and the stored one part here: a later change to step does not reach the
  // list, while a change through stored does. Code that wants to go on editing an added record
  // must use the reference that add returns.
  Ref<cls_StepTab> stored = tabs->add(step);
  EXPECT_FALSE(same(stored, step));
  EXPECT_EQ(stored->ID(), "own");  // add without a key keeps the record's
  step->TEXT = "after";
  EXPECT_EQ(tabs->ITEM(Variant(1))->TEXT, "before");
  stored->TEXT = "changed";
  EXPECT_EQ(tabs->ITEM(Variant(1))->TEXT, "changed");
  EXPECT_TRUE(same(tabs->ITEM(Variant(1)), stored));

  // CREATE answers the stored copy too.
  Ref<cls_StepTab> created = tabs->CREATE("c", "", "made", "", "");
  created->TEXT = "edited";
  EXPECT_EQ(tabs->ITEM(Variant(2))->TEXT, "edited");

  // Both entries so far have keys, "own" and "c", so the empty text matches neither.
  EXPECT_FALSE(tabs->EXISTS(Variant("")));
  tabs->add(make<cls_StepTab>());  // no key at all
  EXPECT_TRUE(tabs->EXISTS(Variant("")));
  // The entry without a key has to go first; otherwise it would answer the next check and the key
  // of blanks would go untested. That key matches "" because outer blanks do not count.
  tabs->REMOVE(Variant(3), true);
  tabs->add(make<cls_StepTab>(), Variant("   "));
  EXPECT_TRUE(tabs->EXISTS(Variant("")));
}

TEST(RecordTemplate, CreateDefaultsDifferFromANewRecords) {
  auto tabs = make<cls_StepTabs>();
  Ref<cls_StepTab> s = tabs->CREATE("id", "page", "text", "desc", "icon");
  EXPECT_TRUE(s->VISIBLE);
  EXPECT_TRUE(s->ENABLED);
  // Joining the four texts checks them at once: the sum is empty only if each of them is.
  EXPECT_EQ(s->ICONSELECTED + s->FULLTEXT + s->TOOLTIP + s->PARENT, "");
  EXPECT_EQ(s->CATPAGE, "page");
  EXPECT_EQ(s->DESCRIPTION, "desc");
  EXPECT_EQ(s->ICON, "icon");
  auto plain = make<cls_StepTab>();
  EXPECT_FALSE(plain->VISIBLE);
  EXPECT_FALSE(plain->ENABLED);
  // A new record's key is Empty, not an empty text. The stored form keeps that difference, while a
  // package turns the key into a text.
  EXPECT_TRUE(plain->DATA()->ID().isEmpty());
  EXPECT_EQ(plain->DATA()->ACTIVEX(), "ZRV_Stavik.cls_StepTab");
  EXPECT_EQ(tabs->DATA()->ACTIVEX(), "ZRV_Stavik.cls_StepTabs");
  // Late bound, with the optional arguments left out.
  ObjectRef late = ClassRegistry::instance().create("ZRV_Stavik.cls_StepTabs");
  ObjectRef made = dispatch::invoke(late, "CREATE", "x", "p", "t", "d", "i").toObject();
  EXPECT_TRUE(dispatch::get(made, "VISIBLE").toBool());
  EXPECT_EQ(dispatch::get(made, "ID").toString(), "x");
}

// A step list with every field of each step set, and a key of its own of another type.
Ref<cls_StepTabs> filledSteps() {
  auto tabs = make<cls_StepTabs>();
  // A numeric key on the list shows whether a path keeps the key's type: files and copies give
  // back a Long, a package gives back the text "42".
  tabs->DATA()->letID(Variant(int32_t{42}));
  // The three steps are chosen to show mix-ups: the first has a different text in every field,
  // VISIBLE and ENABLED are set opposite ways in the first two, the second holds a line break, and
  // the third repeats the first key, so a result that merged duplicates would have the wrong
  // count.
  tabs->CREATE("first", "pageA", "Text A", "Desc A", "icoA", "selA", "Full A", "Tip A", "parentA", true, false);
  tabs->CREATE("second", "pageB", "Text\r\nB", "", "", "", "", "", "", false, true);
  tabs->CREATE("first", "", "", "", "");
  return tabs;
}

// Keys are compared through ID(), which gives equal texts for a Long 7 and a "7", so the helper
// also serves unpacked lists; tests that care about the type check it themselves. The list's own
// key is not compared. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectSameSteps(const Ref<cls_StepTabs>& a, const Ref<cls_StepTabs>& b) {
  ASSERT_EQ(a->count(), b->count());
  for (int32_t i = 1; i <= a->count(); ++i) {
    SCOPED_TRACE(i);
    auto x = a->ITEM(Variant(i));
    auto y = b->ITEM(Variant(i));
    EXPECT_EQ(x->ID(), y->ID());
    EXPECT_EQ(x->TEXT, y->TEXT);
    EXPECT_EQ(x->TOOLTIP, y->TOOLTIP);
    EXPECT_EQ(x->DESCRIPTION, y->DESCRIPTION);
    EXPECT_EQ(x->FULLTEXT, y->FULLTEXT);
    EXPECT_EQ(x->ICONSELECTED, y->ICONSELECTED);
    EXPECT_EQ(x->ICON, y->ICON);
    EXPECT_EQ(x->VISIBLE, y->VISIBLE);
    EXPECT_EQ(x->ENABLED, y->ENABLED);
    EXPECT_EQ(x->CATPAGE, y->CATPAGE);
    EXPECT_EQ(x->PARENT, y->PARENT);
  }
}

TEST(RecordTemplate, SavedAndLoadedWithAndWithoutPasswordTheListIsTheSameAndItsKeyKeepsItsType) {
  test::TempFolder dir;
  for (const char* pw : {"", "secret"}) {
    SCOPED_TRACE(pw);
    auto tabs = filledSteps();
    const std::string file = dir.file(std::string("steps") + pw + ".dat");
    ASSERT_TRUE(tabs->SAVE(file, pw));
    auto back = make<cls_StepTabs>();
    // The stale step must be gone after LOAD. If LOAD appended instead of replacing, the count
    // would be 4 and not 3.
    back->CREATE("stale", "", "", "", "");
    ASSERT_TRUE(back->LOAD(file, pw));
    expectSameSteps(tabs, back);
    EXPECT_EQ(back->DATA()->ID().type(), VarType::Long);
    EXPECT_EQ(back->DATA()->ID().toLong(), 42);
    EXPECT_EQ(back->ITEM(Variant(1))->DATA()->ID().type(), VarType::String);
  }
}

TEST(RecordTemplate, TheStoredFormIsTheVersionTheKeyTheFieldsThenTheCountAndEachItem) {
  auto tabs = make<cls_StepTabs>();
  tabs->CREATE("k", "page", "t", "d", "i");
  test::MemoryStream s;
  // The stream lives on the stack, so the shared pointer gets a deleter that does nothing; the
  // default one would delete an object that was never allocated with new.
  tabs->DATA()->STORE(std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {}));
  // Three items belong to the list: version, key and count. Twelve belong to the step: version,
  // key and ten fields. The step therefore starts at index 3 and its fields fill 5 to 14. Their
  // order is not that of CREATE's arguments: CATPAGE is the second argument but is stored at index
  // 13.
  ASSERT_EQ(s.items.size(), 3u + 12u);
  EXPECT_EQ(s.items[0].toString(), "1.0");
  EXPECT_TRUE(s.items[1].isEmpty());
  EXPECT_EQ(s.items[2].type(), VarType::Long);
  EXPECT_EQ(s.items[3].toString(), "1.0");
  EXPECT_EQ(s.items[4].toString(), "k");
  EXPECT_EQ(s.items[5].toString(), "t");          // TEXT
  EXPECT_EQ(s.items[7].toString(), "d");          // DESCRIPTION
  EXPECT_EQ(s.items[10].toString(), "i");         // ICON
  EXPECT_EQ(s.items[11].type(), VarType::Boolean);  // VISIBLE
  EXPECT_EQ(s.items[13].toString(), "page");      // CATPAGE
}

TEST(RecordTemplate, PackedAndUnpackedTheListIsTheSameAndEveryKeyComesBackAsText) {
  auto tabs = filledSteps();
  // The second step gets a numeric key so that the check on its type below means something; the
  // keys given through CREATE are texts already.
  tabs->ITEM(Variant(2))->DATA()->letID(Variant(int32_t{7}));
  auto back = make<cls_StepTabs>();
  std::string package = tabs->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(package);
  EXPECT_EQ(back->DATA()->ID().type(), VarType::String);
  EXPECT_EQ(back->DATA()->ID().toString(), "42");
  expectSameSteps(tabs, back);
  EXPECT_EQ(back->ITEM(Variant(2))->DATA()->ID().type(), VarType::String);

  // A single step: the key and the ten fields, no version.
  auto step = tabs->ITEM(Variant(1));
  auto stepBack = make<cls_StepTab>();
  std::string p = step->DATA()->PACKAGE();
  stepBack->DATA()->letPACKAGE(p);
  EXPECT_EQ(stepBack->ID(), "first");
  EXPECT_EQ(stepBack->PARENT, "parentA");
  EXPECT_FALSE(stepBack->ENABLED);
}

TEST(RecordTemplate, ACopyIsDeepAndACopyFromAnotherClassFails) {
  auto tabs = filledSteps();
  auto copy = make<cls_StepTabs>();
  copy->DATA()->COPY(tabs);
  expectSameSteps(tabs, copy);
  EXPECT_EQ(copy->DATA()->ID().type(), VarType::Long);
  EXPECT_FALSE(same(copy->ITEM(Variant(1)), tabs->ITEM(Variant(1))));
  // Different objects alone would not prove a deep copy, so a change to the copied step must also
  // leave the original's text alone.
  copy->ITEM(Variant(1))->TEXT = "mine";
  EXPECT_EQ(tabs->ITEM(Variant(1))->TEXT, "Text A");

  auto spawned = objectOf(tabs->DATA()->SPAWN());
  EXPECT_EQ(spawned->typeName(), "cls_StepTabs");
  EXPECT_EQ(dispatch::invoke(spawned, "count").toLong(), 0);

  // Both directions are tried, a step copying from a list and a list from a step, because record
  // and collection each have to refuse a foreign class.
  EXPECT_EQ(test::errorOf([&] { tabs->ITEM(Variant(1))->DATA()->COPY(tabs); }), 13);
  EXPECT_EQ(test::errorOf([&] { tabs->DATA()->COPY(tabs->ITEM(Variant(1))); }), 13);
}

// Stream items written straight into a record file.
void writeItems(const std::string& file, const std::vector<Variant>& items, const std::string& pw = "") {
  // The items go into the file as given, with no check of version or count, which is how the tests
  // below get files that SAVE would not write. The password has to match the one given to LOAD
  // later.
  auto f = make<cls_File>();
  f->OPENURL(file, 2, pw);
  std::vector<Variant> copy = items;
  f->STORE(copy);
  f->CLOSEURL();
}

// A step's stored items with the given version text.
std::vector<Variant> stepItems(const char* version, const char* key) {
  // Twelve items in the stored order: version, key, six texts starting with TEXT, the two
  // Booleans, two more texts. A new field in cls_StepTab needs an item here, and the offsets built
  // on 12 in the tests below change with it.
  return {Variant(version), Variant(key), Variant("t"), Variant(""), Variant(""), Variant(""), Variant(""),
          Variant(""), Variant(true), Variant(true), Variant(""), Variant("")};
}

std::vector<Variant> listItems(const char* version, std::vector<std::vector<Variant>> steps) {
  // The count is taken from the steps passed in, so it is right until a test overwrites index 2.
  std::vector<Variant> out{Variant(version), Variant("list"), Variant(static_cast<int32_t>(steps.size()))};
  for (auto& s : steps) out.insert(out.end(), s.begin(), s.end());
  return out;
}

TEST(RecordTemplate, LoadFailsAndChangesNothingOnForeignDamagedOrMissingFiles) {
  test::TempFolder dir;
  const std::string good = dir.file("good.dat");
  writeItems(good, listItems("1.0", {stepItems("1.0", "a"), stepItems("1.0", "b")}));
  {
    // Loading the intact file first shows that the hand-built layout is readable, so each failure
    // below comes from the one thing changed in its case.
    auto probe = make<cls_StepTabs>();
    ASSERT_TRUE(probe->LOAD(good));
    EXPECT_EQ(probe->count(), 2);
    EXPECT_EQ(probe->DATA()->ID().toString(), "list");
  }
  // A file cut off after its first step.
  std::vector<Variant> cut = listItems("1.0", {stepItems("1.0", "a"), stepItems("1.0", "b")});
  // Of 27 items 20 stay: the list's 3, the first step's 12, and the second step's version, key and
  // three fields. The data thus ends in the middle of a record, not between two.
  cut.resize(3 + 12 + 5);
  std::vector<Variant> beyond = listItems("1.0", {stepItems("1.0", "a")});
  beyond[2] = Variant(int32_t{1000000});

  struct Case {
    const char* name;
    std::vector<Variant> items;
    const char* savedWith;
    const char* loadedWith;
  };
  // The blank before "1.0" must make the version unknown: unlike keys, versions are compared
  // without trimming. A foreign version in a nested step fails the whole LOAD, even though the
  // step before it is readable.
  const Case cases[] = {
      {"unknown version", listItems("1.1", {stepItems("1.0", "a")}), "", ""},
      {"version with a leading blank", listItems(" 1.0", {stepItems("1.0", "a")}), "", ""},
      {"nested unknown version", listItems("1.0", {stepItems("1.0", "a"), stepItems("2.0", "b")}), "", ""},
      {"cut off", cut, "", ""},
      {"count beyond the items", beyond, "", ""},
      {"wrong password", listItems("1.0", {stepItems("1.0", "a")}), "right", "wrong"},
      {"password missing", listItems("1.0", {stepItems("1.0", "a")}), "right", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.file("case.dat");
    writeItems(file, c.items, c.savedWith);
    auto tabs = filledSteps();
    // Holding the first step tells a list left alone from one that was emptied and rebuilt with
    // equal contents: after the failed LOAD it must still be the very same object.
    Ref<cls_StepTab> held = tabs->ITEM(Variant(1));
    EXPECT_FALSE(tabs->LOAD(file, c.loadedWith));
    expectSameSteps(filledSteps(), tabs);
    EXPECT_TRUE(same(held, tabs->ITEM(Variant(1))));
    EXPECT_EQ(tabs->DATA()->ID().toLong(), 42);
  }
  auto tabs = filledSteps();
  EXPECT_FALSE(tabs->LOAD(dir.file("missing.dat")));
  EXPECT_FALSE(tabs->LOAD(""));
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_FALSE(tabs->SAVE(dir.file("no/such/folder/x.dat")));
  EXPECT_FALSE(tabs->SAVE(""));
}

TEST(RecordTemplate, ReadingAStreamStopsSilentlyAfterAVersionItDoesNotRead) {
  // DATA.READ itself keeps what it had and leaves the rest of the stream to the next reader.
  test::MemoryStream s;
  for (const Variant& v : stepItems("1.1", "x")) s.items.push_back(v);
  s.rewind();
  auto stream = std::shared_ptr<tmp_FileIO>(&s, [](tmp_FileIO*) {});
  auto step = make<cls_StepTab>();
  step->TEXT = "kept";
  step->DATA()->READ(stream);
  EXPECT_EQ(step->TEXT, "kept");
  // Only the version has been taken, so the key "x" is what the next reader gets.
  EXPECT_EQ(s.pos, 1u);
  EXPECT_EQ(stream->READFNC().toString(), "x");

  // A list whose second step is foreign reads that step's version only; its count still holds.
  test::MemoryStream t;
  for (const Variant& v : listItems("1.0", {stepItems("1.0", "a"), stepItems("9.9", "b")})) t.items.push_back(v);
  // Sixteen items stay, the last being the second step's version "9.9". The list still makes that
  // step and leaves it blank, so the count of 2 holds. LOAD rejects a file with such a nested
  // version, while READ on its own does not report it.
  t.items.erase(t.items.begin() + 3 + 12 + 1, t.items.end());
  t.rewind();
  auto list = make<cls_StepTabs>();
  list->DATA()->READ(std::shared_ptr<tmp_FileIO>(&t, [](tmp_FileIO*) {}));
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->ITEM(Variant(1))->ID(), "a");
  EXPECT_EQ(list->ITEM(Variant(2))->ID(), "");
  EXPECT_TRUE(t.ENDOFFILE());
}

Ref<cls_TemplateSamples> filledSamples() {
  auto list = make<cls_TemplateSamples>();
  list->CAPTION = "caption";
  list->OPEN = true;
  list->DATA()->letID(Variant(2.5));
  auto a = make<cls_TemplateSample>();
  a->COUNT = -7;
  // 0.1 has no exact binary form, so the exact comparison later fails if a path loses digits. The
  // int16_t in ANY likewise shows up a path that widens it to Long.
  a->RATIO = 0.1;
  a->WHEN = test::dateOf(2024, 5, 4, 10, 3, 7);
  a->ANY = Variant(int16_t{3});
  a->STEPS = filledSteps();
  list->add(a, Variant("a"));
  // This record leaves STEPS unset, so the paths also meet a nested object that is not there.
  auto b = make<cls_TemplateSample>();
  b->ANY = Variant("text");
  list->add(b, Variant(int32_t{9}));
  return list;
}

// Pass the original first and the result second, since the two are not treated alike: the
// original's STEPS may be unset, but the result must have an object there. Record keys are
// compared as texts because a package does not keep their type, while ANY must match in both value
// and type.
void expectSameSamples(const Ref<cls_TemplateSamples>& x, const Ref<cls_TemplateSamples>& y) {
  EXPECT_EQ(x->CAPTION, y->CAPTION);
  EXPECT_EQ(x->OPEN, y->OPEN);
  ASSERT_EQ(x->count(), y->count());
  for (int32_t i = 1; i <= x->count(); ++i) {
    SCOPED_TRACE(i);
    auto p = x->ITEM(Variant(i));
    auto q = y->ITEM(Variant(i));
    EXPECT_EQ(p->DATA()->ID().toString(), q->DATA()->ID().toString());
    EXPECT_EQ(p->COUNT, q->COUNT);
    EXPECT_EQ(p->RATIO, q->RATIO);
    EXPECT_EQ(p->WHEN.serial, q->WHEN.serial);
    EXPECT_TRUE(p->ANY.equals(q->ANY));
    EXPECT_EQ(p->ANY.type(), q->ANY.type());
    ASSERT_NE(q->STEPS, nullptr);
    // The nested list must be copied as well; sharing it would let a change in one record show up
    // in the other.
    EXPECT_FALSE(same(p->STEPS, q->STEPS));
    if (p->STEPS) expectSameSteps(p->STEPS, q->STEPS);
  }
}

TEST(RecordTemplate, FieldsOfEveryKindAndNestedDataObjectsGoThroughFilesPackagesAndCopies) {
  test::TempFolder dir;
  auto list = filledSamples();
  const std::string file = dir.file("samples.dat");
  ASSERT_TRUE(list->SAVE(file, "pw"));
  auto loaded = make<cls_TemplateSamples>();
  ASSERT_TRUE(loaded->LOAD(file, "pw"));
  expectSameSamples(list, loaded);
  EXPECT_EQ(loaded->DATA()->ID().type(), VarType::Double);
  EXPECT_EQ(loaded->ITEM(Variant(2))->DATA()->ID().type(), VarType::Long);

  auto unpacked = make<cls_TemplateSamples>();
  std::string package = list->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  expectSameSamples(list, unpacked);
  EXPECT_EQ(unpacked->ITEM(Variant(2))->DATA()->ID().type(), VarType::String);

  auto copy = make<cls_TemplateSamples>();
  copy->DATA()->COPY(list);
  expectSameSamples(list, copy);

  // A record's own LOAD, and a nested object whose record is foreign.
  auto one = list->ITEM(Variant(1));
  ASSERT_TRUE(one->SAVE(dir.file("one.dat")));
  auto oneBack = make<cls_TemplateSample>();
  ASSERT_TRUE(oneBack->LOAD(dir.file("one.dat")));
  EXPECT_EQ(oneBack->STEPS->count(), 3);
  {
    // The outer record is readable up to ANY: version, key, COUNT 1, RATIO 1.5, a date and an
    // empty text. The last item is the version of the nested STEPS, and "7.0" is unknown. LOAD
    // must then fail as a whole, so COUNT stays 99 and does not become the 1 already read.
    std::vector<Variant> items{Variant("1.0"), Variant("k"), Variant(int32_t{1}), Variant(1.5),
                               Variant(test::dateOf(2020, 1, 1)), Variant(""), Variant("7.0")};
    writeItems(dir.file("nested.dat"), items);
    auto kept = make<cls_TemplateSample>();
    kept->COUNT = 99;
    EXPECT_FALSE(kept->LOAD(dir.file("nested.dat")));
    EXPECT_EQ(kept->COUNT, 99);
  }
}

}  // namespace
}  // namespace zrv::stavik

namespace zrv::stavik {
namespace {

TEST(RecordTemplate, EveryModelIsMadeByNameAndComesBackFromAPackageAsItsOwnClass) {
  // The list is kept by hand, so a new model class is covered only once its name is added. The
  // name serves twice: behind the library prefix for creating the object, and alone as the
  // expected typeName.
  const char* const classes[] = {
      "cls_StepTab",           "cls_StepTabs",           "cls_TermElement",
      "cls_TermElements",      "cls_DialogFolderFavorite", "cls_DialogFolderFavorites",
      "cls_DialogUniversal",   "cls_DialogUniversalGroups", "cls_DialogUniversalGroup",
      "cls_DialogUniversalItem", "cls_CmdBarButton",       "cls_CmdBarButtons",
  };
  for (const char* name : classes) {
    SCOPED_TRACE(name);
    const std::string progId = std::string("ZRV_Stavik.") + name;
    ObjectRef made = ClassRegistry::instance().create(progId);
    ASSERT_NE(made, nullptr);
    Ref<int_Data> data = as<tmp_Data>(made)->DATA();
    EXPECT_EQ(data->ACTIVEX(), progId);
    EXPECT_EQ(objectOf(data->SPAWN())->typeName(), name);
    // Carried inside a package, the object is re-created by the object factory.
    Variant carried[] = {Variant(made)};
    std::string package = mdl_package::pack(carried);
    Variant back;
    // The reference ties the target to back, so unpack writes the re-created object there and not
    // just into the array element.
    Variant targets[] = {Variant::ref(back)};
    mdl_package::unpack(package, targets);
    ASSERT_TRUE(back.isObject());
    EXPECT_EQ(back.objectRef()->typeName(), name);
    EXPECT_FALSE(same(back.objectRef(), made));
  }
}

}  // namespace
// The key search answers from an index once a collection is searched twice without a change; it
// must give what a walk over the entries gives after every kind of change: entries renamed from
// outside (any case, blanks, numbers, Empty), added, removed, cleared, and given another companion.
TEST(RecordTemplate, TheKeySearchStaysRightAcrossRenamesRemovalsAndNewCompanions) {
  auto tabs = numberedSteps(40);
  // The fixed seed gives the same numbers on each run, so the step named in a failure can be
  // reached again.
  std::mt19937 random(20261217);
  // Gives 0 to n - 1. It must not be called with 0, which would divide by zero; hence the checks
  // on n in the cases that pick an entry.
  auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
  const Variant keys[] = {Variant("K1"), Variant(" k7 "), Variant("K39"), Variant("NEW"), Variant("k20"),
                          Variant(""), Variant("5"), Variant("  "), Variant("none")};
  // The plain walk is the yardstick for SEARCH: the first matching position counted from 1, or 0
  // for none. ITEM reads i as a position here, so an entry renamed to the number 5 does not divert
  // the walk.
  auto walk = [&](const Variant& key) {
    for (int32_t i = 1; i <= tabs->count(); ++i)
      if (identifierMatches(key, tabs->ITEM(Variant(i))->DATA()->ID())) return i;
    return 0;
  };
  for (int step = 0; step < 600; ++step) {
    const int32_t n = tabs->count();
    // Case 7 changes nothing, and neither does case 6 in 19 of 20 draws, so about a quarter of the
    // rounds search an unchanged list. Clearing comes up about once in 160 rounds, some four times
    // in 600.
    switch (pick(8)) {
      case 0:
        if (n) tabs->ITEM(Variant(1 + pick(n)))->DATA()->letID(Variant(pick(2) ? " new " : "new"));
        break;
      case 1:
        if (n) tabs->ITEM(Variant(1 + pick(n)))->DATA()->letID(Variant("k" + std::to_string(1 + pick(40))));
        break;
      case 2:
        // The number 5 must not be found by the text "5", whereas Empty must be found by "" and by
        // blanks.
        if (n) tabs->ITEM(Variant(1 + pick(n)))->DATA()->letID(pick(2) ? Variant(5) : Variant());
        break;
      case 3:
        if (n) tabs->REMOVE(Variant(1 + pick(n)), true);
        break;
      case 4:
        tabs->CREATE(pick(2) ? "NEW" : "K" + std::to_string(1 + pick(40)), "page", "added", "", "");
        break;
      case 5:
        if (n) {
          // The key changes here without a letID on the companion the entry had before, so an
          // index that watched only the old companion would miss it.
          auto other = make<int_Data>();
          other->letID(Variant("K7"));
          tabs->ITEM(Variant(1 + pick(n)))->setDATA(other);
        }
        break;
      case 6:
        if (pick(20) == 0) {
          tabs->DATABASE()->CLEAR();
          // Thirty draws from forty names will almost surely repeat some, so the refilled list
          // again has duplicates whose first position counts.
          for (int i = 0; i < 30; ++i) tabs->CREATE("K" + std::to_string(1 + pick(40)), "page", "refilled", "", "");
        }
        break;
      default:
        break;  // searches with nothing changed in between
    }
    for (const Variant& key : keys) {
      const int32_t expected = walk(key);
      EXPECT_EQ(tabs->DATABASE()->SEARCH(key), expected) << "step " << step << " key '" << key.toString() << "'";
      // The second search must agree with the first, whether the answer comes from a walk or from
      // the index. After a change only the first key's first search meets a list not yet searched;
      // the other keys follow with nothing changed in between.
      EXPECT_EQ(tabs->DATABASE()->SEARCH(key), expected) << "step " << step << " again";
    }
  }
}

}  // namespace zrv::stavik
