// The child-tag list: lookups by position, name and attribute, the collection contract (copies on
// add, removal order, identifiers), record files and packages, and damaged stored input.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "classlib/data/cls_StringPackage.h"
#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {
namespace {

// Parses small XML texts into tags and checks the list that hangs below the root. The lookup tests
// share one four-tag sample, and their expected numbers are positions in it; the collection tests
// change a list and then read it back by position. Stored forms are checked three ways: a package
// text, a record file in a folder made for the test, and a string buffer written by hand with a
// wrong count or version. A list belongs to one test, so a test may clear or damage its own.
Ref<cls_XMLTag> parsedTags(const std::string& text) {
  auto tag = make<cls_XMLTag>();
  tag->PARSE(text);
  return tag;
}

// <r> with: 1 item id="a", 2 entry id=" B ", 3 item id="c" kind=5 (a Long), 4 item (no attributes).
Ref<cls_XMLTags> sampleList() {
  // The blanks around B and the mixed case are there for the attribute lookup, which ignores both,
  // and for the package test, where the blanks are lost.
  auto root = parsedTags("<r><item id=\"a\"/><entry id=\" B \"/><item id=\"c\"/><item/></r>");
  // Set in code rather than in the XML so that the value is surely a Long: the lookup by value and
  // the type check after COPY depend on it.
  root->TAGS()->at(3)->PROPERTIES()->letPROPERTY("kind", Variant(int32_t{5}));
  return root->TAGS();
}

TEST(XMLTagsFind, ByPositionNameAndAttribute) {
  auto list = sampleList();
  auto empty = make<cls_XMLTags>();
  struct Case {
    const char* what;
    Variant key;
    std::string property;
    Variant value;
    int32_t found;
  };
  // With an attribute given, the element name plays no part: "item" with id "  b" answers 2,
  // although tag 2 is an entry. A tag without the attribute compares as empty text, so id ""
  // answers 4, the first tag that has none.
  const Case cases[] = {
      {"empty name: the first tag", Variant(""), "", Variant::missing(), 1},
      {"a name", Variant("entry"), "", Variant::missing(), 2},
      {"a name, trimmed and any case", Variant("  ITEM "), "", Variant::missing(), 1},
      {"an unknown name", Variant("nothing"), "", Variant::missing(), -1},
      {"a text holding a number is a name", Variant("2"), "", Variant::missing(), -1},
      {"a position", Variant(int32_t{3}), "", Variant::missing(), 3},
      {"the last position", Variant(int32_t{4}), "", Variant::missing(), 4},
      {"position 0", Variant(int32_t{0}), "", Variant::missing(), -1},
      {"count + 1", Variant(int32_t{5}), "", Variant::missing(), -1},
      {"a Double position", Variant(2.0), "", Variant::missing(), 2},
      {"Empty is position 0", Variant(), "", Variant::missing(), -1},
      {"attribute text, any case, blanks", Variant("item"), "id", Variant("  b"), 2},
      {"attribute of any element name", Variant("nothing"), "id", Variant("C"), 3},
      {"attribute missing reads empty", Variant(""), "id", Variant(""), 4},
      {"attribute by value equality", Variant(""), "kind", Variant(int32_t{5}), 3},
      {"attribute by value, no match", Variant(""), "kind", Variant(int32_t{6}), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(list->FIND(c.key, c.property, c.value), c.found) << c.what;
  // The empty name means the first tag, but an empty list has none, so the answer is -1 and not 1.
  EXPECT_EQ(empty->FIND(Variant("")), -1);
  EXPECT_FALSE(empty->EXISTS(Variant(int32_t{1})));
  EXPECT_TRUE(list->EXISTS(Variant("entry")));
  try {
    list->FIND(Variant("item"), "id");  // a condition without a value
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
}

// A miss cannot be told from ITEM's result, which is a fresh tag and not null; a caller that needs
// to know asks FIND or EXISTS. The unchanged count shows that the fresh tag is not added.
TEST(XMLTagsFind, ItemOfAnUnknownNameIsANewEmptyTagOutsideTheList) {
  auto list = sampleList();
  auto none = list->ITEM(Variant("nothing"));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->NAME(), "");
  EXPECT_EQ(list->count(), 4);
  EXPECT_NE(list->ITEM(Variant("nothing")), none);
  EXPECT_EQ(list->ITEM(Variant(int32_t{2})), list->at(2));
  // ITEM is the default member for late-bound callers.
  Variant args[] = {Variant("entry")};
  // The empty member name asks the dispatcher for the default member, here with one argument.
  EXPECT_EQ(dispatch::call(list, "", CallKind::Get, args).toObject(), ObjectRef(list->at(2)));
}

TEST(XMLTagsCollection, AddStoresACopyAndRemoveMovesTheLast) {
  auto list = make<cls_XMLTags>();
  auto mine = parsedTags("<one a=\"1\"><kid/></one>");
  auto stored = list->add(mine, Variant("k1"));
  EXPECT_NE(stored, mine);
  // Changes the original's name and its children after adding, so the checks below fail if the
  // list shares either with the caller.
  mine->letNAME("changed");
  mine->TAGS()->CLEAR();
  EXPECT_EQ(list->at(1)->NAME(), "one");
  EXPECT_EQ(list->at(1)->TAGCOUNT(), 1);
  // The children are copied too, and their PARENT is the stored copy rather than the tag passed
  // in.
  EXPECT_EQ(list->at(1)->TAGS()->at(1)->PARENT(), list->at(1));
  list->CREATE(nullptr, "two");
  auto three = list->CREATE(mine, "three", ID_Tag_Closed);
  EXPECT_EQ(three->PARENT(), nullptr);  // pParent is not used
  EXPECT_EQ(three->SORT(), ID_Tag_Closed);
  EXPECT_EQ(list->DATABASE()->SEARCH(Variant(" K1 ")), 1);
  // The order was one, two, three. The last tag fills the gap, giving three, two, so positions
  // held from before a removal can point at another tag.
  EXPECT_TRUE(list->REMOVE(Variant(int32_t{1})));
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->at(1)->NAME(), "three");
  EXPECT_EQ(list->at(2)->NAME(), "two");
  EXPECT_FALSE(list->REMOVE(Variant(int32_t{3})));
  // FIND takes the text "2" as a name, but REMOVE succeeds with it although the two tags left are
  // named three and two.
  EXPECT_TRUE(list->REMOVE(Variant("2")));
  EXPECT_EQ(list->count(), 1);
  // Once DATABASE exists, members go through it and its subscribers see them.
  int imports = 0, clears = 0;
  // The connections are declared after the counters their lambdas refer to, so they are destroyed
  // first and cannot count into a dead variable.
  ScopedConnection a = list->DATABASE()->DatabaseImport.connect([&](const Ref<tmp_Data>&, const Variant&) { ++imports; });
  ScopedConnection b = list->DATABASE()->DatabaseClear.connect([&] { ++clears; });
  list->add(mine);
  list->CREATE(nullptr, "x");
  list->CLEAR();
  EXPECT_EQ(imports, 2);
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(list->count(), 0);
  try {
    list->add(nullptr);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::ObjectRequired);
  }
}

TEST(XMLTagsCollection, CopyAndPackage) {
  auto list = sampleList();
  list->DATA()->letID(Variant("ids"));
  auto copy = make<cls_XMLTags>();
  copy->DATA()->COPY(list);
  ASSERT_EQ(copy->count(), 4);
  EXPECT_NE(copy->at(1), list->at(1));
  EXPECT_EQ(copy->DATA()->ID().toString(), "ids");
  EXPECT_EQ(copy->at(3)->PROPERTIES()->PROPERTY("kind").type(), VarType::Long);
  EXPECT_EQ(copy->at(1)->PARENT(), nullptr);  // the owning tag links them

  // Package: ID, has-items, the tags as objects 0 to count with Nothing in slot 0.
  std::string package = list->DATA()->PACKAGE();
  // Offset 14 is the length of what comes first: "8\bids\b" for the identifier takes 6 characters
  // and "11\bTrue\b" for has-items takes 8.
  EXPECT_EQ(package.find("8201\b0\b4\b9\bNothing\b\b9\bZRV_Stavik.cls_XMLTag\b"), 14u) << package.substr(0, 60);
  auto back = make<cls_XMLTags>();
  back->DATA()->letPACKAGE(package);
  ASSERT_EQ(back->count(), 4);
  EXPECT_EQ(back->at(2)->PROPERTIES()->PROPERTY("id").toString(), "B");  // packages trim texts
  EXPECT_EQ(back->DATA()->ID().toString(), "ids");
  // With no tags the array part has the bounds 1 to 0, so there is not even the Nothing slot that
  // a filled list starts with.
  EXPECT_EQ(make<cls_XMLTags>()->DATA()->PACKAGE(), std::string("0\b\b11\bFalse\b8201\b1\b0\b"));
  std::string emptyPackage = make<cls_XMLTags>()->DATA()->PACKAGE();
  // back still holds four tags, so this shows that an empty package replaces the content instead
  // of adding nothing to it.
  back->DATA()->letPACKAGE(emptyPackage);
  EXPECT_EQ(back->count(), 0);
}

class XMLTagsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = temp::folder().host + "xmltags-XXXXXX";
    // mkdtemp writes the final name over the six X in pattern itself, so the folder path can be
    // taken from pattern only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, so a leftover folder
    // does not fail the test.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string name(const std::string& leaf) const { return path::toWindows(dir_ + leaf); }
  std::string dir_;
};

TEST_F(XMLTagsFiles, SaveAndLoadTwoTagsWithAttributesAndChildren) {
  auto root = parsedTags("<r><a x=\"1\" y=\"two\">text<c/><d z=\"3\"><e/></d></a><b w=\"\"/></r>");
  auto list = root->TAGS();
  ASSERT_TRUE(list->SAVE(name("list.dat")));
  auto back = make<cls_XMLTags>();
  // This tag has to disappear: a LOAD that appended would give a count of 3.
  back->CREATE(nullptr, "old");
  ASSERT_TRUE(back->LOAD(name("list.dat")));
  ASSERT_EQ(back->count(), 2);
  for (int32_t i = 1; i <= 2; ++i) EXPECT_EQ(back->at(i)->XMLDATA(false, false, false), list->at(i)->XMLDATA(false, false, false));
  EXPECT_EQ(back->at(1)->VALUE(), "text");
  EXPECT_EQ(back->at(1)->TAGS()->at(2)->TAGS()->at(1)->PARENT(), back->at(1)->TAGS()->at(2));
  EXPECT_TRUE(back->at(2)->PROPERTIES()->EXISTS("w"));
  // With a password; a missing or empty file answers False.
  ASSERT_TRUE(list->SAVE(name("coded.dat"), "pw"));
  EXPECT_TRUE(back->LOAD(name("coded.dat"), "pw"));
  EXPECT_EQ(back->count(), 2);
  EXPECT_FALSE(back->LOAD(name("missing.dat")));
  std::ofstream(dir_ + "empty.dat").close();
  EXPECT_FALSE(back->LOAD(name("empty.dat")));
  EXPECT_EQ(back->count(), 2);  // a failed load leaves the list as it was
  EXPECT_FALSE(list->SAVE(name("no-such-folder\\x.dat")));
}

TEST(XMLTagsStored, DamagedCountsAndVersionsEndTheReading) {
  // A record that claims 2,000,000,000 tags but holds one: the reader stops at the end.
  auto writer = make<cls_StringPackage>();
  std::string buffer;
  writer->OPENBUFFER(buffer, 2);
  // The head of a list record: version, identifier, the has-items flag and the count, followed by
  // the tags themselves.
  Variant head[] = {Variant("1.0"), Variant(), Variant(true), Variant(int32_t{2000000000})};
  writer->STORE(head);
  auto one = parsedTags("<a/>");
  one->DATA()->STORE(writer);
  std::string damaged = writer->CLOSEBUFFER();
  auto reader = make<cls_StringPackage>();
  reader->OPENBUFFER(damaged, 1);
  auto list = make<cls_XMLTags>();
  // The loop cannot trust the count alone; it also has to stop where the buffer ends, after one
  // tag.
  list->DATA()->READ(reader);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->at(1)->NAME(), "a");

  // An unknown list version leaves the list empty; an unknown tag version leaves the tag.
  auto w2 = make<cls_StringPackage>();
  std::string b2;
  w2->OPENBUFFER(b2, 2);
  Variant items[] = {Variant("2.0"), Variant("x")};
  w2->STORE(items);
  std::string unknown = w2->CLOSEBUFFER();
  auto r2 = make<cls_StringPackage>();
  r2->OPENBUFFER(unknown, 1);
  // The list still holds the tag read above, so a count of 0 shows that READ empties it before
  // turning the version down.
  list->DATA()->READ(r2);
  EXPECT_EQ(list->count(), 0);
  auto tag = parsedTags("<keep/>");
  auto r3 = make<cls_StringPackage>();
  r3->OPENBUFFER(unknown, 1);
  tag->DATA()->READ(r3);
  EXPECT_EQ(tag->NAME(), "keep");
}

}  // namespace
}  // namespace zrv::stavik
