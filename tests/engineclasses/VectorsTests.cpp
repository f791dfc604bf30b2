// The keyed vector collection: positions and identifiers, removal, FREEID, ADD and CREATE, the
// record file with and without password, a hand-made record, failing loads that change nothing,
// an internet name, packages and copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "classlib/data/cls_File.h"
#include "engineclasses/cls_GEVectors.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/engineclasses/EngineTesting.h"

namespace zrv::lomast {
namespace {

using etest::errorOf;

// The identifier is a Variant because the collection accepts numbers and texts. Left empty, it is
// not set at all.
Ref<cls_GEVector> vec(double x, double y, const Variant& id = Variant()) {
  auto v = make<cls_GEVector>();
  v->FILL(x, y, 0);
  if (!id.isEmpty()) v->DATA()->letID(id);
  return v;
}

// Five entries with identifiers 10, 20 ... and x = 1 ... 5.
Ref<cls_GEVectors> five() {
  // Identifiers and positions never coincide here, so a lookup that used the wrong one of the two
  // would give a wrong x or nothing.
  auto c = make<cls_GEVectors>();
  for (int i = 1; i <= 5; ++i) c->ADD(vec(i, 0), Variant(i * 10));
  return c;
}

TEST(Vectors, NewCollectionAndPositions) {
  auto c = make<cls_GEVectors>();
  EXPECT_EQ(c->COUNT(), 0);
  // A position outside the collection gives null, not an error, and 0 is outside because positions
  // start at 1.
  EXPECT_FALSE(c->ITEM(Variant(1)));
  EXPECT_FALSE(c->ITEM(Variant(0)));
  EXPECT_EQ(c->FREEID(), 1);
  auto f = five();
  // Forced (the default): a position, whatever the identifiers; the text "2" as well.
  EXPECT_EQ(f->ITEM(Variant(2))->x, 2);
  EXPECT_EQ(f->ITEM(Variant("2"))->x, 2);
  // Unforced: an identifier first, then a position.
  EXPECT_EQ(f->ITEM(Variant(50), false)->x, 5);
  EXPECT_EQ(f->ITEM(Variant(5), false)->x, 5) << "no identifier 5: position 5";
  // With five entries, 6 is neither an identifier nor a position.
  EXPECT_FALSE(f->ITEM(Variant(6), false));
  EXPECT_FALSE(f->ITEM(Variant("abc"), false));
  // The default member through late binding takes the same two arguments.
  ObjectRef late = dispatch::invoke(f, "ITEM", Variant(40), false).toObject();
  EXPECT_EQ(std::dynamic_pointer_cast<cls_GEVector>(late)->x, 4);
  EXPECT_EQ(f->classInfo().defaultMember()->name, "ITEM");
}

TEST(Vectors, IdentifierSearchTrimsTextsAndKeepsNumbersApart) {
  auto c = make<cls_GEVectors>();
  c->ADD(vec(1, 0), Variant("ABC"));
  c->ADD(vec(2, 0), Variant("1"));
  // The search ignores outer blanks and letter case, but not the type of the identifier.
  EXPECT_TRUE(c->EXISTS(Variant("  abc ")));
  EXPECT_FALSE(c->EXISTS(Variant(1))) << "the number 1 is not the text 1";
  EXPECT_TRUE(c->EXISTS(Variant("1")));
  EXPECT_EQ(c->FREEID(), 1) << "the text 1 does not occupy the number 1";
  // Duplicates both stay; the lower position is found.
  c->ADD(vec(3, 0), Variant("abc"));
  EXPECT_EQ(c->COUNT(), 3);
  // "Abc" matches the entries at positions 1 and 3.
  EXPECT_EQ(c->ITEM(Variant("Abc"), false)->x, 1);
}

TEST(Vectors, RemovalMovesTheLastEntryInAndFreeIdFillsTheGap) {
  auto c = five();
  // With true the value is a position. The last entry then fills the hole, so x runs 1, 5, 3, 4:
  // the order changes, and a loop that removes entries must look at the same position again.
  EXPECT_TRUE(c->REMOVE(Variant(2), true));
  EXPECT_EQ(c->COUNT(), 4);
  const double expected[] = {1, 5, 3, 4};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(c->ITEM(Variant(i))->x, expected[i - 1]) << i;
  // Identifier 40 still belongs to the entry with x = 4, wherever the earlier removal left it.
  EXPECT_TRUE(c->REMOVE(Variant(40)));  // by identifier
  EXPECT_FALSE(c->REMOVE(Variant(9)));
  EXPECT_FALSE(c->REMOVE(Variant("nothing")));
  auto ids = make<cls_GEVectors>();
  for (int id : {1, 2, 4}) ids->ADD(vec(0, 0), Variant(id));
  // The lowest unused number is given, not the highest plus one.
  EXPECT_EQ(ids->FREEID(), 3);
}

TEST(Vectors, AddStoresCopiesAndCreateMakesAVector) {
  auto c = make<cls_GEVectors>();
  auto v = vec(1, 2, Variant(3));
  v->TAG = 9;
  // The stored object is a copy: it takes the TAG along, but pID 7 replaces the vector's own
  // identifier 3.
  auto stored = c->ADD(v, Variant(7));
  EXPECT_NE(stored, v);
  EXPECT_EQ(stored->ID(), 7);
  EXPECT_EQ(stored->TAG, 9);
  // Changing the source after ADD must not reach the entry already stored.
  v->x = 100;
  EXPECT_EQ(c->ITEM(Variant(1))->x, 1);
  EXPECT_EQ(c->ITEM(Variant(1)), stored) << "ITEM gives the stored entry itself";
  EXPECT_EQ(c->ADD(v)->ID(), 3) << "without pID the copy keeps the vector's identifier";
  // A missing argument takes the place of the identifier, so the coordinates can follow it; Z is
  // left out and becomes 0.
  auto made = c->CREATE(Variant::missing(), 1.5, 2.5);
  EXPECT_EQ(made->x, 1.5);
  EXPECT_EQ(made->y, 2.5);
  EXPECT_EQ(made->Z, 0);
  EXPECT_EQ(c->COUNT(), 3);
  // The null is refused before anything is added, so the count stays at 3.
  EXPECT_EQ(errorOf([&] { c->ADD(nullptr); }), err::ObjectRequired);
  EXPECT_EQ(c->COUNT(), 3);
  // Late bound, with the optional arguments left out.
  ObjectRef late = dispatch::invoke(c, "CREATE", Variant("k"), 4.0).toObject();
  EXPECT_EQ(std::dynamic_pointer_cast<cls_GEVector>(late)->x, 4);
}

// Compares entry by entry at equal positions, so a changed order counts as a difference. The count
// is asserted first because the loop runs over the first collection and would meet null in a
// shorter second one. The collection's own identifier is not compared; tests that care about it
// check it themselves.
void expectSame(const Ref<cls_GEVectors>& a, const Ref<cls_GEVectors>& b) {
  ASSERT_EQ(a->COUNT(), b->COUNT());
  for (int i = 1; i <= a->COUNT(); ++i) {
    auto x = a->ITEM(Variant(i));
    auto y = b->ITEM(Variant(i));
    EXPECT_EQ(x->x, y->x);
    EXPECT_EQ(x->y, y->y);
    EXPECT_EQ(x->Z, y->Z);
    EXPECT_EQ(x->TAG, y->TAG);
    EXPECT_TRUE(x->DATA()->ID().equals(y->DATA()->ID()));
  }
}

TEST(Vectors, SaveAndLoadWithAndWithoutPassword) {
  etest::Scratch scratch;
  auto c = five();
  // The helper leaves TAG and Z at 0, where a lost field would go unnoticed; these two entries
  // make it visible.
  c->ITEM(Variant(3))->TAG = -2;
  c->ITEM(Variant(4))->Z = 0.125;
  c->DATA()->letID(Variant(42));
  // The empty text means no password. Each round writes its own file, v.dat and vsecret.dat, so
  // the second cannot read what the first left.
  for (const char* pw : {"", "secret"}) {
    SCOPED_TRACE(pw);
    const std::string file = scratch.path(std::string("v") + pw + ".dat");
    ASSERT_TRUE(c->SAVE(file, pw));
    auto back = make<cls_GEVectors>();
    ASSERT_TRUE(back->LOAD(file, pw));
    expectSame(c, back);
    EXPECT_EQ(back->DATA()->ID().toLong(), 42);
  }
}

TEST(Vectors, FailingLoadsLeaveTheCollectionAsItWas) {
  etest::Scratch scratch;
  const std::string file = scratch.path("v.dat");
  ASSERT_TRUE(five()->SAVE(file, "right"));
  auto c = make<cls_GEVectors>();
  // The saved entries have x from 1 to 5, so a 9 that survives proves that no failed load replaced
  // or added anything.
  c->ADD(vec(9, 9), Variant(1));
  EXPECT_FALSE(c->LOAD(file, "wrong"));
  EXPECT_FALSE(c->LOAD(file)) << "enciphered lines read without the password";
  EXPECT_FALSE(c->LOAD(scratch.path("missing.dat")));
  EXPECT_FALSE(c->LOAD(""));
  // A file cut inside its last entry.
  ASSERT_TRUE(five()->SAVE(file));
  // The plain save has replaced the enciphered file under the same name, so the next failure comes
  // from the missing bytes and not from a password.
  const auto size = std::filesystem::file_size(file);
  std::filesystem::resize_file(file, size - 20);
  EXPECT_FALSE(c->LOAD(file));
  ASSERT_EQ(c->COUNT(), 1);
  EXPECT_EQ(c->ITEM(Variant(1))->x, 9);
  // Saving into a folder that does not exist also answers false instead of raising.
  EXPECT_FALSE(c->SAVE(scratch.path("no/such/folder/v.dat")));
}

TEST(Vectors, ReadsAHandMadeRecordWithOlderVectors) {
  etest::Scratch scratch;
  const std::string file = scratch.path("hand.dat");
  {
    auto out = make<stavik::cls_File>();
    ASSERT_TRUE(out->OPENURL(file, 2));
    // The layout is the collection's version, its identifier and the number of entries, then the
    // entries. Each vector brings its own version item, so old and new ones may be mixed in one
    // file.
    Variant items[] = {Variant("1.0"), Variant("set"), Variant(2),
                       // a vector of version "1.0": x, y, Z only
                       Variant("1.0"), Variant(1.5), Variant(2.5), Variant(3.5),
                       // and one of "1.1"
                       Variant("1.1"), Variant(8), Variant(-1.0), Variant(0.0), Variant(4.0), Variant(6)};
    out->STORE(items);
    // Closed before LOAD opens the same name, so that everything written is there to read.
    out->CLOSEURL();
  }
  auto c = make<cls_GEVectors>();
  ASSERT_TRUE(c->LOAD(file));
  EXPECT_EQ(c->DATA()->ID().toString(), "set");
  ASSERT_EQ(c->COUNT(), 2);
  EXPECT_EQ(c->ITEM(Variant(1))->Z, 3.5);
  // The item after the vector's version "1.1" is its identifier, and the last one its TAG.
  EXPECT_EQ(c->ITEM(Variant(2))->ID(), 8);
  EXPECT_EQ(c->ITEM(Variant(2))->TAG, 6);
  EXPECT_EQ(c->ITEM(Variant(8), false)->Z, 4);
}

TEST(Vectors, LoadsFromAnInternetName) {
  etest::Scratch scratch;
  ASSERT_TRUE(five()->SAVE(scratch.path("remote.dat")));
  // Serves the scratch folder from a local port. The object has to live until both loads are done;
  // port 0 reports that it did not start.
  etest::LocalHttpServer server(std::filesystem::path(scratch.path("remote.dat")).parent_path().string());
  ASSERT_GT(server.port(), 0) << "python3 could not start the server";
  auto c = make<cls_GEVectors>();
  ASSERT_TRUE(c->LOAD("http://127.0.0.1:" + std::to_string(server.port()) + "/remote.dat"));
  EXPECT_EQ(c->COUNT(), 5);
  EXPECT_EQ(c->ITEM(Variant(30), false)->x, 3);
  // A name the server cannot supply counts as a failed load, and the five entries stay.
  EXPECT_FALSE(c->LOAD("http://127.0.0.1:" + std::to_string(server.port()) + "/absent.dat"));
  EXPECT_EQ(c->COUNT(), 5);
}

TEST(Vectors, PackagesAndCopiesAreDeep) {
  auto c = five();
  // A number on purpose: a package turns it into a text, whereas the record file above gives the
  // number back.
  c->DATA()->letID(Variant(12));
  auto unpacked = make<cls_GEVectors>();
  std::string package = c->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  expectSame(c, unpacked);
  EXPECT_TRUE(unpacked->DATA()->ID().isString()) << "the identifier comes back as a text";
  EXPECT_EQ(unpacked->DATA()->ID().toString(), "12");
  auto copy = make<cls_GEVectors>();
  copy->DATA()->COPY(c);
  expectSame(c, copy);
  // Changing an entry of the copy shows whether the entries themselves were duplicated or only
  // their handles.
  copy->ITEM(Variant(1))->x = -1;
  EXPECT_EQ(c->ITEM(Variant(1))->x, 1);
  // SPAWN gives an object of the same class but none of the contents.
  auto spawned = c->DATA()->SPAWN();
  EXPECT_EQ(std::dynamic_pointer_cast<cls_GEVectors>(stavik::objectOf(spawned))->COUNT(), 0);
}

}  // namespace
}  // namespace zrv::lomast
