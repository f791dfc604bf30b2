// The persistence companions with a sample data class and a sample collection class, answering
// their events the way the library's data classes do.
#include <gtest/gtest.h>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

// A data class whose packed form is its name; it answers DataPack/DataUnpack only.
class cls_TestRecord : public Object, public DataOwner {
  ZRV_OBJECT(cls_TestRecord)
 public:
  // The name given here must match the registration below, because the companion creates new
  // instances through it.
  cls_TestRecord() : DataOwner(std::string(kLibrary) + ".cls_TestRecord") {}
  std::string NAME;
  int32_t compared = 0;

 protected:
  // The packed text passes through the reference parameter. Copying, comparing and testing for
  // equality all work on it when no handler answers, so NAME alone decides their results.
  void dataPack(std::string& p) override { p = NAME; }
  void dataUnpack(std::string& p) override { NAME = p; }
};
ZRV_CLASS(cls_TestRecord, kLibrary, ClassKind::Creatable, "") {
  c.method("DATA", &cls_TestRecord::DATA);
  c.field("NAME", &cls_TestRecord::NAME);
}

// A data class that answers nothing, so every fallback shows.
class cls_TestSilent : public Object, public DataOwner {
  ZRV_OBJECT(cls_TestSilent)
 public:
  // The empty name leaves the companion without a class to create, which the SPAWN and ACTIVEX
  // failures below depend on.
  cls_TestSilent() : DataOwner("") {}
};
ZRV_CLASS(cls_TestSilent, kLibrary, ClassKind::NotCreatable, "") {}

class cls_TestRecords : public Object, public DataCollection {
  ZRV_OBJECT(cls_TestRecords)
 public:
  cls_TestRecords() : DataCollection(std::string(kLibrary) + ".cls_TestRecords") {}
};
ZRV_CLASS(cls_TestRecords, kLibrary, ClassKind::Creatable, "") {}

namespace {

Ref<cls_TestRecord> record(const std::string& name) {
  auto r = make<cls_TestRecord>();
  r->NAME = name;
  return r;
}

TEST(Companion, CopyCompareAndEqualityFallBackToThePackedForm) {
  auto a = record("alpha"), b = record("beta");
  EXPECT_EQ(a->DATA()->PACKAGE(), "alpha");
  // The packed texts are compared in order, and "alpha" comes before "beta".
  EXPECT_EQ(a->DATA()->COMPARE(b), -1);
  EXPECT_EQ(b->DATA()->COMPARE(a), 1);
  EXPECT_FALSE(a->DATA()->DATAEQUALS(b));
  b->DATA()->COPY(a);
  EXPECT_EQ(b->NAME, "alpha");
  EXPECT_EQ(a->DATA()->COMPARE(b), 0);
  EXPECT_TRUE(a->DATA()->DATAEQUALS(b));
}

TEST(Companion, TheCompareHandlerSeesTheSentinelAndItsAnswerWins) {
  auto a = record("a"), b = record("b");
  int32_t seen = 0;
  // The handler gets the result by reference, holding a value that means unanswered. Without an
  // answer the packed forms "a" and "b" would give -1, so the 1 can only come from the handler.
  ScopedConnection c = a->DATA()->DataCompare.connect([&](const Ref<tmp_Data>&, int32_t& r) {
    seen = r;
    r = 1;
  });
  EXPECT_EQ(a->DATA()->COMPARE(b), 1);
  EXPECT_EQ(seen, -66);
}

TEST(Companion, SpawnUsesTheFactoryOrFailsWithTheSpawnError) {
  auto a = record("x");
  auto fresh = a->DATA()->SPAWN();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(objectOf(fresh), ObjectRef(a));
  // An empty name shows that SPAWN makes a blank object and does not copy the one it was called
  // on.
  EXPECT_EQ(std::dynamic_pointer_cast<cls_TestRecord>(fresh)->NAME, "");
  auto silent = make<cls_TestSilent>();
  try {
    silent->DATA()->SPAWN();
    // Without this line the test would pass if SPAWN returned instead of throwing.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "DATA.SPAWN");
    EXPECT_EQ(e.description(),
              "Can't spawn a new instance! Add SPAWN-Event to data class or set ACTIVEX to class!");
  }
  try {
    silent->DATA()->ACTIVEX();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.source(), "DATA.ACTIVEX");
  }
  EXPECT_EQ(silent->DATA()->PACKAGE(), "");  // unanswered DataPack
}

TEST(Companion, IdentifiersAreCopiesAndRenamingIsAnnounced) {
  auto a = record("a");
  int renamed = 0;
  ScopedConnection c = a->DATA()->DataRenamed.connect([&] { ++renamed; });
  auto inner = record("inner");
  a->DATA()->letID(Variant(ObjectRef(inner)));
  EXPECT_EQ(renamed, 1);
  ObjectRef got = a->DATA()->ID().toObject();
  EXPECT_NE(got, ObjectRef(inner));  // a deep copy, not the caller's object
  EXPECT_EQ(std::dynamic_pointer_cast<cls_TestRecord>(got)->NAME, "inner");
}

TEST(Companion, LateBoundSubscribersAnswerByName) {
  auto silent = make<cls_TestSilent>();
  // A late-bound subscriber receives the event's arguments as variants and answers by writing into
  // the first one, which carries the packed text back to PACKAGE.
  Connection c = dispatch::connect(silent->DATA(), "DataPack", [](std::span<Variant> a) { a[0].let(Variant("packed")); });
  EXPECT_EQ(silent->DATA()->PACKAGE(), "packed");
  EXPECT_EQ(dispatch::get(silent->DATA(), "PACKAGE").toString(), "packed");
}

TEST(Database, PositionRule) {
  auto list = make<cls_TestRecords>();
  for (const char* n : {"a", "b", "c"}) list->DATABASE()->add(record(n), Variant(std::string("k") + n));
  auto db = list->DATABASE();
  ASSERT_EQ(db->count(), 3);
  struct Case {
    Variant id;
    int32_t pos;
  };
  // A text that reads as a number is a position, with halves rounded to the even neighbour: "2.5"
  // gives 2, while "3.5" gives 4, which is beyond the three entries and so 0. Other texts are
  // looked up as keys, ignoring case and outer blanks, so " KB " finds "kb" at 2.
  const Case cases[] = {{Variant("2"), 2},   {Variant("2.5"), 2}, {Variant("3.5"), 0}, {Variant("1.5"), 2},
                        {Variant(" 1 2"), 0}, {Variant("&H2"), 2}, {Variant("x"), 0},   {Variant(-1), 0},
                        {Variant(" KB "), 2}, {Variant("kc"), 3}};
  for (const Case& c : cases) EXPECT_EQ(db->position(c.id, false), c.pos) << c.id.toString();
  EXPECT_EQ(db->position(Variant("kb"), true), 0);  // forced: the key is not read as a number
}

TEST(Database, AddStoresACopyAndRemoveMovesTheLastEntry) {
  auto list = make<cls_TestRecords>();
  auto db = list->DATABASE();
  auto mine = record("one");
  db->add(mine, Variant("1"));
  db->add(record("two"));
  db->add(record("three"));
  EXPECT_NE(list->at(1), ObjectRef(mine));  // the caller's object is never stored
  EXPECT_EQ(std::dynamic_pointer_cast<cls_TestRecord>(list->at(1))->NAME, "one");
  EXPECT_TRUE(db->EXISTS(Variant("1")));
  EXPECT_FALSE(db->REMOVE(Variant(9)));
  // The forced flag makes 1 a position and not the key "1". The last entry fills the gap, so one,
  // two, three becomes three, two, and the clone of position 2 below is "two".
  EXPECT_TRUE(db->REMOVE(Variant(1), true));
  EXPECT_EQ(std::dynamic_pointer_cast<cls_TestRecord>(list->at(1))->NAME, "three");
  auto clone = db->CLONE(Variant(2), true);
  EXPECT_EQ(std::dynamic_pointer_cast<cls_TestRecord>(objectOf(clone))->NAME, "two");
  EXPECT_EQ(db->count(), 2);  // a clone is not stored
  db->CLEAR();
  EXPECT_EQ(db->count(), 0);
  // Asking for an entry of the emptied list gives Nothing and does not raise an error.
  EXPECT_EQ(db->ITEM(Variant(1)), nullptr);
}

TEST(Database, UnansweredCompanionGivesZeroAndNothing) {
  // This companion has no owner to answer its events, so reading falls back to zero and Nothing.
  // Adding Nothing still raises an error.
  auto db = make<int_Database>();
  EXPECT_EQ(db->count(), 0);
  EXPECT_EQ(db->ITEMOBJ(Variant(1)), nullptr);
  try {
    db->add(nullptr);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::ObjectRequired);
  }
}

}  // namespace
}  // namespace zrv::stavik
