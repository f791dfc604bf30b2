/*
 * Checks the designer's member and member list by sending them through copies, packages, stream
 * records and password-protected files and comparing what comes out. unusual() and threeMembers()
 * build sources whose values differ from a new object's, so a lost field shows, and
 * expectSameFields() and names() do the comparing. Several tests read or write the single items of
 * a file directly, which fixes the layout and order of the records and not just the round trip.
 * Other tests cover the order, search and ownership rules of the list and its behaviour on damaged
 * input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "tests/tools/designer/DesignerFixture.h"
#include "tools/designer/cls_Members.h"

namespace zrv::oskaby::test {
namespace {

using MembersTest = DesignerTest;

// The names of the list's members in order.
std::vector<std::string> names(cls_Members& list) {
  std::vector<std::string> out;
  // Positions run from 1 to COUNT(). The second argument makes ITEM() take the number as a
  // position and not as an identifier.
  for (int32_t i = 1; i <= list.COUNT(); ++i) out.push_back(list.ITEM(Variant(i), true)->MNAME);
  return out;
}

// A member with every field set away from its creation value.
Ref<cls_Member> unusual() {
  // A new member is public with the other four flags off and the type String, so each value here
  // is the opposite or another text. A field added to the class belongs here and in
  // expectSameFields(), or its loss goes unnoticed.
  auto m = member("vOwner", "cls_Owner");
  m->MPUBLIC = false;
  m->MARRAY = true;
  m->MDATAID = true;
  m->MNOTBOUND = true;
  m->MCHILD = true;
  return m;
}

// Identifiers are not compared, because copies, packages and records of a member drop them; the
// tests check that separately.
void expectSameFields(const cls_Member& a, const cls_Member& b) {
  EXPECT_EQ(a.MNAME, b.MNAME);
  EXPECT_EQ(a.MTYPE, b.MTYPE);
  EXPECT_EQ(a.MPUBLIC, b.MPUBLIC);
  EXPECT_EQ(a.MARRAY, b.MARRAY);
  EXPECT_EQ(a.MDATAID, b.MDATAID);
  EXPECT_EQ(a.MNOTBOUND, b.MNOTBOUND);
  EXPECT_EQ(a.MCHILD, b.MCHILD);
}

TEST_F(MembersTest, MemberStartsAsPublicBoundStringAndIsMadeAgainByItsStoredName) {
  auto m = make<cls_Member>();
  EXPECT_EQ(m->MNAME, "");
  EXPECT_EQ(m->MTYPE, "String");
  EXPECT_TRUE(m->MPUBLIC);
  EXPECT_FALSE(m->MARRAY || m->MDATAID || m->MNOTBOUND || m->MCHILD);
  EXPECT_EQ(m->DATA()->ACTIVEX(), "ZRV_Oskaby.cls_Member");
  for (const char* name : {"ZRV_Oskaby.cls_Member", "ZRV_Oskaby.cls_Members", "ZRV_Oskaby.cls_Class"}) {
    // The name a member or list reports through ACTIVEX() must be accepted by hCreateObject() and
    // lead back to an object that reports the same name.
    const ObjectRef made = stavik::mdl_ObjectServer::hCreateObject(name);
    ASSERT_TRUE(made) << name;
    EXPECT_EQ(stavik::as<stavik::tmp_Data>(made)->DATA()->ACTIVEX(), name);
  }
}

TEST_F(MembersTest, MemberRecordIsVersionThenSevenFieldsWithoutIdentifier) {
  const std::string file = folder_.file("m.rec");
  auto m = unusual();
  // The identifier is set so that it would show up as a ninth item if the record contained it.
  m->DATA()->letID(Variant("KEY"));
  auto out = make<stavik::cls_File>();
  // Mode 2 opens the file for writing; the tests that read use mode 1.
  out->OPENURL(file, 2);
  m->DATA()->STORE(out);
  out->CLOSEURL();
  const std::vector<Variant> items = readItems(file);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].toString(), "1.2");
  EXPECT_EQ(items[1].toString(), "vOwner");
  EXPECT_EQ(items[2].toString(), "cls_Owner");
  // The stored type is checked as well as the value. Items 3 to 7 are MPUBLIC, MARRAY, MDATAID,
  // MNOTBOUND and MCHILD, and in unusual() only the first of them is false.
  for (size_t i = 3; i < 8; ++i) EXPECT_EQ(items[i].type(), VarType::Boolean) << i;
  EXPECT_FALSE(items[3].toBool());
  EXPECT_TRUE(items[4].toBool() && items[5].toBool() && items[6].toBool() && items[7].toBool());
}

// Older member records hold fewer fields; the rest keep the values the member had.
TEST_F(MembersTest, OlderMemberRecordsLeaveLaterFieldsAsTheyWere) {
  // Version 1.0 holds four fields, 1.1 adds MDATAID and MNOTBOUND, and 1.2 adds MCHILD. The three
  // expected flags are therefore false, the creation value, wherever the record is too old to hold
  // them.
  struct Case {
    const char* what;
    std::vector<Variant> items;
    bool dataId, notBound, child;
  } const cases[] = {
      {"1.0", {Variant("1.0"), Variant("a"), Variant("Long"), Variant(false), Variant(true)}, false, false, false},
      {"1.1",
       {Variant("1.1"), Variant("a"), Variant("Long"), Variant(false), Variant(true), Variant(true), Variant(true)},
       true, true, false},
      {"1.2",
       {Variant("1.2"), Variant("a"), Variant("Long"), Variant(false), Variant(true), Variant(true), Variant(true),
        Variant(true)},
       true, true, true},
  };
  for (const Case& c : cases) {
    const std::string file = folder_.file(std::string("m") + c.what);
    std::vector<Variant> items = c.items;
    // With the version 1.0 record, "next" is the sixth item. A reader that took seven fields
    // regardless of the version would swallow it, and one that stopped early would leave a field
    // in its place.
    items.push_back(Variant("next"));  // whatever follows stays for the next reader
    writeItems(file, items);
    auto in = make<stavik::cls_File>();
    in->OPENURL(file, 1);
    auto m = make<cls_Member>();
    m->DATA()->READ(in);
    EXPECT_EQ(m->MNAME, "a") << c.what;
    EXPECT_EQ(m->MTYPE, "Long") << c.what;
    EXPECT_FALSE(m->MPUBLIC) << c.what;
    EXPECT_TRUE(m->MARRAY) << c.what;
    EXPECT_EQ(m->MDATAID, c.dataId) << c.what;
    EXPECT_EQ(m->MNOTBOUND, c.notBound) << c.what;
    EXPECT_EQ(m->MCHILD, c.child) << c.what;
    EXPECT_EQ(in->READFNC().toString(), "next") << c.what;
  }
}

TEST_F(MembersTest, UnknownMemberVersionReadsNothingMore) {
  const std::string file = folder_.file("m.rec");
  // Only the version is consumed: the name stays empty and "a" is still the next item in the
  // stream.
  writeItems(file, {Variant("2.0"), Variant("a")});
  auto in = make<stavik::cls_File>();
  in->OPENURL(file, 1);
  auto m = make<cls_Member>();
  m->DATA()->READ(in);
  EXPECT_EQ(m->MNAME, "");
  EXPECT_EQ(in->READFNC().toString(), "a");
}

TEST_F(MembersTest, MemberCopyAndPackageCarryTheFieldsButNotTheIdentifier) {
  auto source = unusual();
  source->DATA()->letID(Variant("KEY"));
  auto copy = make<cls_Member>();
  copy->DATA()->COPY(source);
  expectSameFields(*copy, *source);
  EXPECT_TRUE(copy->DATA()->ID().isEmpty());

  const std::string package = source->DATA()->PACKAGE();
  // There is one slot more than the seven fields, and the last must stay empty, which shows that
  // nothing follows them. The references point into this vector, so it must not grow once they are
  // taken.
  std::vector<Variant> values(8);
  std::vector<Variant> refs;
  for (Variant& v : values) refs.push_back(Variant::ref(v));
  stavik::mdl_package::unpack(package, refs);
  EXPECT_EQ(values[0].toString(), "vOwner");  // the seven fields, no identifier, no version
  EXPECT_EQ(values[1].toString(), "cls_Owner");
  EXPECT_FALSE(values[2].toBool());
  EXPECT_TRUE(values[6].toBool());
  EXPECT_TRUE(values[7].isEmpty());

  auto unpacked = make<cls_Member>();
  std::string text = package;
  unpacked->DATA()->letPACKAGE(text);
  expectSameFields(*unpacked, *source);
}

// The list as the main window and the generator use it.
TEST_F(MembersTest, ListOrderSearchAndItems) {
  auto list = make<cls_Members>();
  EXPECT_EQ(list->COUNT(), 0);
  // No identifiers are given here, so the searches below meet three members without one.
  for (const char* n : {"A", "B", "C"}) list->DATABASE()->add(member(n));
  EXPECT_EQ(names(*list), (std::vector<std::string>{"A", "B", "C"}));

  // Without identifiers, the empty text and 0 match the first member.
  EXPECT_EQ(list->DATABASE()->SEARCH(Variant("")), 1);
  EXPECT_EQ(list->DATABASE()->SEARCH(Variant(0)), 1);

  // A removed member's place goes to the last one.
  EXPECT_TRUE(list->DATABASE()->REMOVE(Variant(1), true));
  // With A, B, C, removing position 1 moves C into the gap and shortens the list, giving C, B.
  // Code that removes while counting upwards would therefore skip the moved member.
  EXPECT_EQ(names(*list), (std::vector<std::string>{"C", "B"}));
  // A position past the end or below 1 gives an empty handle and raises no error, so callers have
  // to test the result.
  EXPECT_FALSE(list->ITEM(Variant(3), true));
  EXPECT_FALSE(list->ITEM(Variant(0), true));
  // Removing the last keeps the others in order.
  EXPECT_TRUE(list->DATABASE()->REMOVE(Variant(2), true));
  EXPECT_EQ(names(*list), (std::vector<std::string>{"C"}));

  // Items are the stored members themselves.
  list->ITEM(Variant(1), true)->MNAME = "D";
  EXPECT_EQ(names(*list), (std::vector<std::string>{"D"}));

  // Identifiers are searched trimmed and without regard to case.
  list->DATABASE()->add(member("E"), Variant("ABC"));
  // D has position 1 and no identifier, so E is found at 2.
  EXPECT_EQ(list->DATABASE()->SEARCH(Variant(" abc ")), 2);
  EXPECT_EQ(list->ITEM(Variant(" abc "))->MNAME, "E");
  EXPECT_EQ(list->ITEM(Variant(1))->MNAME, "D");  // no identifier 1: a position
}

TEST_F(MembersTest, AddStoresACopyAndRefusesOtherClasses) {
  auto list = make<cls_Members>();
  auto m = member("A");
  list->DATABASE()->add(m);
  // The change reaches only the caller's object. To change a stored member, take it from ITEM(),
  // which hands out the stored object itself.
  m->MNAME = "changed";
  EXPECT_EQ(list->ITEM(Variant(1), true)->MNAME, "A");
  // A list is no member, so IMPORT() raises an error, and the count must still be 1 afterwards.
  EXPECT_THROW(list->DATABASE()->IMPORT(make<cls_Members>()), Error);
  EXPECT_EQ(list->COUNT(), 1);
}

// The list and all three members carry identifiers, so each test can tell which of them a copy,
// record or package keeps. The members differ from one another, which makes a wrong order visible.
Ref<cls_Members> threeMembers() {
  auto list = make<cls_Members>();
  list->NAME = "list";
  list->AUTHOR = "ann";
  list->DESCRIPTION = "three";
  list->DATA()->letID(Variant("LIST"));
  list->DATABASE()->add(member("A"), Variant("a"));
  list->DATABASE()->add(unusual(), Variant("b"));
  list->DATABASE()->add(member("C", "Long"), Variant("c"));
  return list;
}

TEST_F(MembersTest, ListCopyIsDeepWithoutAnyIdentifier) {
  auto source = threeMembers();
  auto copy = make<cls_Members>();
  copy->DATA()->COPY(source);
  EXPECT_EQ(copy->NAME, "list");
  EXPECT_EQ(copy->AUTHOR, "ann");
  EXPECT_EQ(copy->DESCRIPTION, "three");
  EXPECT_TRUE(copy->DATA()->ID().isEmpty());
  ASSERT_EQ(copy->COUNT(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    const auto a = copy->ITEM(Variant(i), true);
    const auto b = source->ITEM(Variant(i), true);
    // Different addresses show that the members were copied, not shared; the rename after the loop
    // confirms that a change to the copy leaves the source alone.
    EXPECT_NE(a.get(), b.get());
    expectSameFields(*a, *b);
    EXPECT_TRUE(a->DATA()->ID().isEmpty());
  }
  copy->ITEM(Variant(1), true)->MNAME = "X";
  EXPECT_EQ(source->ITEM(Variant(1), true)->MNAME, "A");
}

TEST_F(MembersTest, ListRecordKeepsTheListIdentifierButNoMemberIdentifiers) {
  const std::string file = folder_.file("list.rec");
  auto source = threeMembers();
  ASSERT_TRUE(source->SAVE(file));
  const std::vector<Variant> items = readItems(file);
  // This makes 29 items. The count is at index 4, and the member records begin at 5, 13 and 21,
  // each with its own version.
  ASSERT_EQ(items.size(), 5u + 3 * 8);  // identifier, three texts, count, three member records
  EXPECT_EQ(items[0].toString(), "LIST");
  EXPECT_EQ(items[4].toLong(), 3);
  EXPECT_EQ(items[5].toString(), "1.2");

  auto loaded = make<cls_Members>();
  // Loading replaces the content: if the old member stayed, the count would be 4.
  loaded->DATABASE()->add(member("old"));
  ASSERT_TRUE(loaded->LOAD(file));
  EXPECT_EQ(loaded->DATA()->ID().toString(), "LIST");
  EXPECT_EQ(loaded->NAME, "list");
  ASSERT_EQ(loaded->COUNT(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    expectSameFields(*loaded->ITEM(Variant(i), true), *source->ITEM(Variant(i), true));
    EXPECT_TRUE(loaded->ITEM(Variant(i), true)->DATA()->ID().isEmpty());
  }
}

TEST_F(MembersTest, NewListRecordIsFourItemsAndTheCountZero) {
  const std::string file = folder_.file("empty.rec");
  ASSERT_TRUE(make<cls_Members>()->SAVE(file));
  const std::vector<Variant> items = readItems(file);
  // The identifier is written even when it is empty, so the count is at index 4 in every list
  // record.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[4].toLong(), 0);
}

TEST_F(MembersTest, ListLoadAnswersFalseAndKeepsTheListOnEveryFailure) {
  const std::string negative = folder_.file("negative.rec");
  // The leading empty item stands for the identifier, then come name, author and description, and
  // the count is last.
  writeItems(negative, {Variant(), Variant("n"), Variant("a"), Variant("d"), Variant(-1)});
  const std::string beyond = folder_.file("beyond.rec");
  // The count promises two billion members but a single complete record follows, so loading has to
  // fail when the stream runs out.
  writeItems(beyond, {Variant(), Variant("n"), Variant("a"), Variant("d"), Variant(2000000000), Variant("1.2"),
                      Variant("x"), Variant("String"), Variant(true), Variant(false), Variant(false),
                      Variant(false), Variant(false)});
  const std::string unknown = folder_.file("unknown.rec");
  writeItems(unknown, {Variant(), Variant("n"), Variant("a"), Variant("d"), Variant(1), Variant("9.9")});
  const std::string saved = folder_.file("pw.rec");
  // The same file is loaded with the right password at the end, so the failure in the table comes
  // from the password and not from the file.
  ASSERT_TRUE(threeMembers()->SAVE(saved, "secret"));

  struct Case {
    const char* what;
    std::string file;
    std::string password;
  } cases[] = {
      {"missing file", folder_.file("none.rec"), ""},
      {"count below zero", negative, ""},
      {"count beyond the stream", beyond, ""},
      {"unknown member version", unknown, ""},
      {"wrong password", saved, "other"},
  };
  for (const Case& c : cases) {
    // Each case starts with a filled list. The damaged records carry the name "n", so a load that
    // assigned fields before it failed would show in the name, and one that cleared the list first
    // would show in the members.
    auto list = make<cls_Members>();
    list->NAME = "kept";
    list->DATABASE()->add(member("A"));
    EXPECT_FALSE(list->LOAD(c.file, c.password)) << c.what;
    EXPECT_EQ(list->NAME, "kept") << c.what;
    EXPECT_EQ(names(*list), std::vector<std::string>{"A"}) << c.what;
  }
  auto list = make<cls_Members>();
  EXPECT_TRUE(list->LOAD(saved, "secret"));
  EXPECT_EQ(list->COUNT(), 3);
  // Saving follows the same rule as loading: a folder that does not exist gives false and no error
  // reaches the caller.
  EXPECT_FALSE(list->SAVE(folder_.file("no-such-folder/x.rec")));
}

TEST_F(MembersTest, ListReadOfDamagedCountRaisesTheReaderError) {
  const std::string negative = folder_.file("negative.rec");
  writeItems(negative, {Variant(), Variant("n"), Variant("a"), Variant("d"), Variant(-1)});
  auto in = make<stavik::cls_File>();
  in->OPENURL(negative, 1);
  auto list = make<cls_Members>();
  try {
    // READ() passes the error on, while LOAD() answers false for the same damaged record. Code
    // that calls READ() directly has to handle the error itself.
    list->DATA()->READ(in);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::Subscript);
  }
}

TEST_F(MembersTest, ListPackageIsIdentifierThreeTextsAndTheMemberArray) {
  auto source = threeMembers();
  std::string package = source->DATA()->PACKAGE();
  // Five values are expected and the sixth slot must stay empty. Unlike a member's package, this
  // one begins with the identifier. The author at index 2 is checked after unpacking below.
  std::vector<Variant> values(6);
  std::vector<Variant> refs;
  for (Variant& v : values) refs.push_back(Variant::ref(v));
  stavik::mdl_package::unpack(package, refs);
  EXPECT_EQ(values[0].toString(), "LIST");
  EXPECT_EQ(values[1].toString(), "list");
  EXPECT_EQ(values[3].toString(), "three");
  // The check must stop the test here, because the next line uses the value as an array.
  ASSERT_TRUE(values[4].isArray());
  EXPECT_EQ(values[4].array().ubound(), 3);
  EXPECT_TRUE(values[5].isEmpty());

  auto unpacked = make<cls_Members>();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "LIST");
  EXPECT_EQ(unpacked->AUTHOR, "ann");
  ASSERT_EQ(unpacked->COUNT(), 3);
  // The members are compared by position, so this also confirms that the package keeps their
  // order.
  for (int32_t i = 1; i <= 3; ++i) expectSameFields(*unpacked->ITEM(Variant(i), true), *source->ITEM(Variant(i), true));
}

}  // namespace
}  // namespace zrv::oskaby::test
