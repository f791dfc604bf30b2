// Property lists: name matching, replace-or-append, the collection companion by name, the index
// behind long lists, and the frozen record and package layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/data/cls_Flag.h"
#include "classlib/data/cls_Property.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/data/cls_StringPackage.h"
#include "classlib/data/mdl_package.h"
#include "platform/Dispatch.h"
#include "platform/TempFile.h"
#include "tests/support/MemoryStream.h"

namespace zrv::stavik {
namespace {

using test::MemoryStream;

// The string package and record file land separately; until then their placeholders say so.
bool propertyNotAvailable(const Error& e) { return e.description().find("not available") != std::string::npos; }

// Other tests rely on the order and the types: Width, Caption, Visible and Ratio are positions 1
// to 4, and the record test expects exactly int32, string, boolean and double.
Ref<cls_Propertylist> sample() {
  auto l = make<cls_Propertylist>();
  l->DATA()->letID(Variant("attrs"));
  l->add("Width", Variant(int32_t{12}));
  l->add("Caption", Variant("Hallo Welt"));
  l->add("Visible", Variant(true));
  l->add("Ratio", Variant(0.25));
  return l;
}

// Compares names by exact spelling and in order, with positions counted from 1. The count is
// asserted first so that ITEM is not asked for a position the other list lacks; a failed assertion
// leaves only this helper, and the calling test goes on.
void expectSameContent(const Ref<cls_Propertylist>& a, const Ref<cls_Propertylist>& b) {
  ASSERT_EQ(a->count(), b->count());
  for (int32_t i = 1; i <= a->count(); ++i) {
    EXPECT_EQ(a->ITEM(i)->NAME(), b->ITEM(i)->NAME());
    EXPECT_TRUE(a->ITEM(i)->value().sameAs(b->ITEM(i)->value())) << a->ITEM(i)->NAME();
  }
}

TEST(Propertylist, NamesMatchInUpperCaseWithoutBlanksAndNuls) {
  auto l = make<cls_Propertylist>();
  l->add("Back Color", Variant(int32_t{1}));
  // The literal is split before the e, which would otherwise be taken as a further hex digit of
  // \xDF.
  l->add("Gr\xF6\xDF" "e", Variant(int32_t{2}));  // 1252 "Größe"
  struct Case {
    std::string name;
    bool found;
  };
  // The length 10 keeps the NUL inside "Back\0Color", 4 + 1 + 5 characters. Only blanks and NULs
  // are dropped, so a hyphen still counts. \xF6 matches its capital \xD6, while \xDF is the same
  // byte in both spellings and does not match SS.
  const Case cases[] = {{"BACKCOLOR", true},           {" back color ", true},  {std::string("Back\0Color", 10), true},
                        {"B a c k C o l o r", true},   {"Back-Color", false},   {"BackColour", false},
                        {"GR\xD6\xDF" "E", true},      {"GROESSE", false},      {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(l->EXISTS(c.name), c.found) << c.name;
    // A missing name reads as Empty and raises no error, so EXISTS and PROPERTY have to agree.
    EXPECT_EQ(l->PROPERTY(c.name).isEmpty(), !c.found) << c.name;
  }
  EXPECT_EQ(l->PROPERTY("backcolor").toLong(), 1);
}

TEST(Propertylist, SettingReplacesInPlaceAndAppendsNewNames) {
  auto l = sample();
  l->letPROPERTY("CAPTION", Variant("Neu"));
  // The trailing blank and the small w still match "Width", so this replaces position 1. Of the
  // three calls only "Tag" appends, which makes the count 5.
  l->add("width ", Variant(int32_t{99}));
  l->add("Tag", Variant("t"));
  ASSERT_EQ(l->count(), 5);
  EXPECT_EQ(l->ITEM(2)->NAME(), "Caption");  // the first spelling stays
  EXPECT_EQ(l->ITEM(2)->VALUE().toString(), "Neu");
  EXPECT_EQ(l->ITEM(1)->VALUE().toLong(), 99);
  EXPECT_EQ(l->ITEM(5)->NAME(), "Tag");
  // Positions run from 1 to count; just outside on either side ITEM gives null.
  EXPECT_EQ(l->ITEM(0), nullptr);
  EXPECT_EQ(l->ITEM(6), nullptr);

  EXPECT_TRUE(l->PROPERTY("missing").isEmpty());
  // The default is used only when the name is missing, and without one the result is Empty.
  EXPECT_EQ(l->VALUE("missing", Variant("dflt")).toString(), "dflt");
  EXPECT_TRUE(l->VALUE("missing").isEmpty());
  EXPECT_EQ(l->VALUE("tag", Variant("dflt")).toString(), "t");

  auto inner = make<cls_Flag>();  // objects are kept by reference
  l->add("Obj", Variant(inner));
  EXPECT_TRUE(same(l->PROPERTY("obj").objectRef(), inner));
}

TEST(Propertylist, LateBoundMembers) {
  auto l = sample();
  ObjectRef o = l;
  Variant key("caption");
  // An empty member name calls the default member, which with a key returns that property's value.
  EXPECT_EQ(dispatch::call(o, "", CallKind::Get, std::span<Variant>(&key, 1)).toString(), "Hallo Welt");
  // For a Let call the new value comes last, after the key.
  Variant let[] = {Variant("Caption"), Variant("X")};
  dispatch::call(o, "PROPERTY", CallKind::Let, let);
  EXPECT_EQ(l->PROPERTY("caption").toString(), "X");
  dispatch::invoke(o, "add", "New", 5);
  EXPECT_EQ(dispatch::get(o, "count").toLong(), 5);
  // Names passed through dispatch are matched the same way, so "n e w" finds the "New" just added.
  EXPECT_TRUE(dispatch::invoke(o, "EXISTS", "n e w").toBool());
  Variant missing("nope");
  EXPECT_TRUE(dispatch::get(o, "VALUE", std::span<Variant>(&missing, 1)).isEmpty());
  Variant one(int32_t{1});
  ObjectRef item = dispatch::get(o, "ITEM", std::span<Variant>(&one, 1)).toObject();
  EXPECT_EQ(dispatch::get(item, "NAME").toString(), "Width");
  EXPECT_FALSE(dispatch::get(o, "DIRECTMODE").toBool());
}

TEST(Propertylist, TheCollectionCompanionWorksByName) {
  auto l = sample();
  // The companion works on the list itself and holds no copy: what is added, removed or cleared
  // through it shows up in l.
  auto db = l->DATABASE();
  EXPECT_EQ(db->count(), 4);
  EXPECT_TRUE(db->EXISTS(Variant(" vis ible")));
  EXPECT_TRUE(same(db->ITEMOBJ(Variant("ratio")), l->ITEM(4)));  // the stored property itself
  // With true as the second argument the number is a position, here the second property.
  EXPECT_EQ(objectOf(db->ITEM(Variant(2), true)), ObjectRef(l->ITEM(2)));

  // add stores a copy; a property of an existing name takes that place.
  auto p = make<cls_Property>("caption", Variant("copied"));
  // "caption" matches the existing "Caption", so the count stays 4 and only the value changes.
  db->add(p);
  EXPECT_EQ(l->count(), 4);
  EXPECT_EQ(l->PROPERTY("Caption").toString(), "copied");
  EXPECT_FALSE(same(l->ITEM(2), p));
  db->IMPORT(make<cls_Property>("ignored", Variant(1)), Variant("Extra"));  // the key names it
  EXPECT_EQ(l->ITEM(5)->NAME(), "Extra");

  // Removal does not keep the order. Of five properties "Width" was first, so "Extra" goes from
  // position 5 to 1 and the others stay where they are.
  EXPECT_TRUE(db->REMOVE(Variant("width")));  // the last moves into the gap
  EXPECT_EQ(l->ITEM(1)->NAME(), "Extra");
  EXPECT_FALSE(l->EXISTS("width"));
  db->CLEAR();
  EXPECT_EQ(l->count(), 0);
  EXPECT_FALSE(l->EXISTS("caption"));
}

// Long lists look names up through an index; it must follow removals and renames made through
// a stored property's own companion.
TEST(Propertylist, LookupsStayRightOnLongListsAfterRemovalsAndRenames) {
  auto l = make<cls_Propertylist>();
  for (int32_t i = 0; i < 100; ++i) l->add("Name " + std::to_string(i), Variant(i));
  // indexOf counts from 0 and gives -1 for a missing name, while the positions here count from 1.
  // Expecting position 0 therefore means the name must be absent.
  auto expectAt = [&](const std::string& name, int32_t position) {
    EXPECT_EQ(l->indexOf(name), position - 1) << name;
  };
  expectAt("NAME42", 43);
  // The true makes the number a position, so this removes "Name 0".
  l->DATABASE()->REMOVE(Variant(int32_t{1}), true);  // NAME99 moves to position 1
  expectAt("name 99", 1);
  expectAt("name 0", 0);

  auto renamed = l->ITEM(50);  // rename a stored property behind the list's back
  auto source = make<cls_Property>("Fresh Name", Variant(7));
  // The copy goes through the property's own companion and the list is never called. Its index
  // still holds "Name 49" for position 50, and the next lookup has to notice that.
  renamed->DATA()->COPY(source);
  expectAt("freshname", 50);
  EXPECT_EQ(l->PROPERTY("name 49").isEmpty(), true);
  renamed->DATA()->COPY(make<cls_Property>("name 10", Variant(8)));  // now a duplicate of position 11
  expectAt("NAME10", 11);  // the first one wins
  l->add("brand new", Variant(1));
  // One removal left 99 properties and the renames added none, so the new one is number 100.
  expectAt("BRANDNEW", 100);
}

TEST(Propertylist, RecordLayoutIsFrozen) {
  auto l = sample();
  auto s = std::make_shared<MemoryStream>();
  l->DATA()->STORE(s);
  // Version, key and count come first, then a name and a value for each property: 3 + 2 * 4 = 11
  // items. The properties carry no version of their own here, unlike a property stored alone,
  // which is version, name and value.
  const std::vector<Variant> expected = {
      Variant("1.0"),   Variant("attrs"),  Variant(int32_t{4}), Variant("Width"),  Variant(int32_t{12}),
      Variant("Caption"), Variant("Hallo Welt"), Variant("Visible"), Variant(true), Variant("Ratio"), Variant(0.25)};
  ASSERT_EQ(s->items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(s->items[i].sameAs(expected[i])) << "item " << i << ": " << s->items[i].toString();

  s->rewind();
  auto back = make<cls_Propertylist>();
  // Reading must replace what the list held, so this property has to be gone afterwards.
  back->add("old", Variant(1));
  back->DATA()->READ(s);
  expectSameContent(l, back);
  EXPECT_TRUE(back->DATA()->ID().sameAs(Variant("attrs")));
  EXPECT_FALSE(back->EXISTS("old"));

  // The 16-bit value checks that a number is stored in its own type and not widened.
  auto p = make<cls_Property>("Name", Variant(int16_t{3}));
  auto ps = std::make_shared<MemoryStream>();
  p->DATA()->STORE(ps);
  ASSERT_EQ(ps->items.size(), 3u);
  EXPECT_TRUE(ps->items[0].sameAs(Variant("1.0")));
  EXPECT_TRUE(ps->items[1].sameAs(Variant("Name")));
  EXPECT_TRUE(ps->items[2].sameAs(Variant(int16_t{3})));
}

TEST(Propertylist, ReadingStopsAtUnknownVersionsAndAtTheEndOfHostileCounts) {
  auto l = sample();
  auto s = std::make_shared<MemoryStream>();
  // An unknown version has to leave both the list and the rest of the stream untouched, so "next"
  // must still be unread.
  Variant unknown[] = {Variant("1.1"), Variant("next")};
  s->STORE(unknown);
  s->rewind();
  l->DATA()->READ(s);
  EXPECT_EQ(s->pos, 1u);  // only the version item was consumed
  EXPECT_EQ(l->count(), 4);

  auto h = std::make_shared<MemoryStream>();
  // The count claims 2147483647 properties but only two pairs follow. Reading has to go pair by
  // pair until the stream itself ends, and not prepare for the claimed number.
  Variant hostile[] = {Variant("1.0"), Variant("id"), Variant(int32_t{2147483647}), Variant("a"), Variant(1),
                       Variant("b"),   Variant(2)};
  h->STORE(hostile);
  h->rewind();
  auto back = make<cls_Propertylist>();
  try {
    back->DATA()->READ(h);
    // FAIL records the failure and returns from the test; it throws nothing, so the handler below
    // sees only an error raised by READ.
    FAIL() << "reading past the end must raise";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::InputPastEnd);
  }
  EXPECT_EQ(back->count(), 2);  // what was read stays

  auto d = std::make_shared<MemoryStream>();
  // "K E Y" and "Key" are the same name once blanks and case are ignored, so two stored pairs
  // become one property. The a and b left from the failed read must disappear as well.
  Variant twice[] = {Variant("1.0"), Variant(), Variant(int32_t{2}), Variant("Key"), Variant(1), Variant("K E Y"),
                     Variant(2)};
  d->STORE(twice);
  d->rewind();
  back->DATA()->READ(d);
  ASSERT_EQ(back->count(), 1);  // a name read twice keeps its first place and takes the later value
  EXPECT_EQ(back->ITEM(1)->NAME(), "Key");
  EXPECT_EQ(back->PROPERTY("key").toLong(), 2);
}

TEST(Propertylist, CopyIsDeepAndSpawnGivesAnEmptyList) {
  auto l = sample();
  auto flag = make<cls_Flag>();
  flag->VALUE = true;
  flag->letNAME("f");
  // An object as a value shows how deep the copy goes: the list must copy the flag too, although
  // add itself keeps objects by reference.
  l->add("Flag", Variant(flag));
  auto c = make<cls_Propertylist>();
  c->DATA()->COPY(l);
  ASSERT_EQ(c->count(), 5);
  EXPECT_TRUE(c->DATA()->ID().sameAs(Variant("attrs")));
  auto copied = std::dynamic_pointer_cast<cls_Flag>(c->PROPERTY("flag").objectRef());
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(same(copied, flag));
  EXPECT_TRUE(copied->VALUE);
  EXPECT_EQ(copied->NAME(), "f");
  EXPECT_FALSE(same(c->ITEM(1), l->ITEM(1)));
  // Changing the original after the copy shows that the properties are not shared; the copy still
  // says 12.
  l->letPROPERTY("width", Variant(int32_t{0}));
  EXPECT_EQ(c->PROPERTY("width").toLong(), 12);

  try {
    // Copying from an object of another class must raise a type mismatch.
    c->DATA()->COPY(make<cls_Flag>());
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
  // SPAWN gives a new list of the same class but takes over none of the four properties.
  auto spawned = std::dynamic_pointer_cast<cls_Propertylist>(objectOf(l->DATA()->SPAWN()));
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->count(), 0);
  EXPECT_EQ(l->DATA()->ACTIVEX(), "ZRV_Stavik.cls_Propertylist");
}

TEST(Propertylist, PackageRoundTripTurnsTheKeyIntoText) {
  auto l = sample();
  l->DATA()->letID(Variant(int32_t{5}));
  std::string package;
  try {
    package = l->DATA()->PACKAGE();
  } catch (const Error& e) {
    // Only the placeholder's error skips the test; anything else is raised again and fails it.
    if (propertyNotAvailable(e)) GTEST_SKIP() << "package packer not built yet";
    throw;
  }
  // The frozen layout: the key, then the names and the values as arrays from 1 to count.
  Variant id, names, values;
  // The references let unpack write into the three locals, in the order the package holds them.
  Variant targets[] = {Variant::ref(id), Variant::ref(names), Variant::ref(values)};
  mdl_package::unpack(package, targets);
  EXPECT_TRUE(id.sameAs(Variant(int32_t{5})));
  ASSERT_TRUE(names.isArray() && values.isArray());
  EXPECT_EQ(names.array().elementType(), VarType::String);
  EXPECT_EQ(names.array().lbound(), 1);
  EXPECT_EQ(names.array().ubound(), 4);
  EXPECT_EQ(values.array().ubound(), 4);
  EXPECT_EQ(names.array().get(2).toString(), "Caption");
  EXPECT_TRUE(values.array().get(4).sameAs(Variant(0.25)));

  auto back = make<cls_Propertylist>();
  back->DATA()->letPACKAGE(package);
  expectSameContent(l, back);
  // The package holds the key as the number 5, as checked above, yet letPACKAGE sets it as the
  // text "5".
  EXPECT_TRUE(back->DATA()->ID().sameAs(Variant("5")));

  // A package of a list without properties must also load, and it empties the four that back holds
  // by now.
  std::string empty = make<cls_Propertylist>()->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(empty);
  EXPECT_EQ(back->count(), 0);

  auto p = make<cls_Property>("Name", Variant("v"));
  std::string pp = p->DATA()->PACKAGE();
  auto q = make<cls_Property>();
  q->DATA()->letPACKAGE(pp);
  EXPECT_EQ(q->NAME(), "Name");
  EXPECT_EQ(q->VALUE().toString(), "v");
}

TEST(Propertylist, StoredFormRoundTripsThroughStringPackageAndRecordFile) {
  auto l = sample();
  try {
    auto out = make<cls_StringPackage>();
    std::string buffer;
    // The second argument sets the direction: 2 opens the buffer for STORE, 1 below opens the
    // finished text for READ.
    out->OPENBUFFER(buffer, 2);
    l->DATA()->STORE(out);
    std::string text = out->CLOSEBUFFER();
    auto in = make<cls_StringPackage>();
    in->OPENBUFFER(text, 1);
    auto back = make<cls_Propertylist>();
    back->DATA()->READ(in);
    expectSameContent(l, back);

    for (const char* password : {"", "geheim"}) {
      // Each password gets its own temporary file, so the second round cannot read what the first
      // one wrote. The library takes the Windows form of the name, std::remove the host's.
      const temp::Name file = temp::createName("props", ".dat");
      const bool saved = l->DATA()->SAVE(file.windows, password, true);
      auto loaded = make<cls_Propertylist>();
      // Loading is tried only after a successful save, so read stands for both steps.
      const bool read = saved && loaded->DATA()->LOAD(file.windows, password, true);
      // The file is removed before the assertion, because a failed ASSERT_TRUE returns from the
      // test at once and would leave it behind.
      std::remove(file.host.c_str());
      ASSERT_TRUE(read) << password;
      expectSameContent(l, loaded);
      EXPECT_TRUE(loaded->DATA()->ID().sameAs(Variant("attrs")));
    }
  } catch (const Error& e) {
    if (propertyNotAvailable(e)) GTEST_SKIP() << "string package or record file not built yet";
    throw;
  }
}

}  // namespace
}  // namespace zrv::stavik
