// Flags, flag collections, flag containers and the general data object collection: the record
// and collection template (keys, positions, copies), their stored layouts and round trips.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "classlib/data/cls_Database.h"
#include "classlib/data/cls_Flag.h"
#include "classlib/data/cls_FlagContainer.h"
#include "classlib/data/cls_Flags.h"
#include "classlib/data/cls_Property.h"
#include "platform/Dispatch.h"
#include "platform/TempFile.h"
#include "tests/support/MemoryStream.h"

namespace zrv::stavik {
namespace {

using test::MemoryStream;

// Checks named boolean flags, the collections that hold them and a collection of mixed data
// objects, using their own members and the DATA() companion that stores, reads, copies, packs and
// saves them. Most tests build known contents, send them through a memory stream, a record file or
// a package, and compare what comes back with the source. A memory stream written by STORE has to
// be rewound before READ. Where a record file or package is needed, an Error whose description
// contains "not available" can turn the test into a skip, while other errors are rethrown and fail
// it.
bool notAvailable(const Error& e) { return e.description().find("not available") != std::string::npos; }

// The size is asserted first so that the loop can't index past the stored items. A failed ASSERT
// leaves only this helper; the calling test goes on.
void expectItems(const MemoryStream& s, const std::vector<Variant>& expected) {
  ASSERT_EQ(s.items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(s.items[i].sameAs(expected[i])) << "item " << i << ": " << s.items[i].toString();
}

// The collection key is a Long on purpose, so tests can tell whether a round trip keeps its type
// or turns it into text. Beta is created without a value and counts as not set.
Ref<cls_Flags> sampleFlags() {
  auto f = make<cls_Flags>();
  f->DATA()->letID(Variant(int32_t{9}));
  f->CREATE("Alpha", true);
  f->CREATE("Beta");
  f->CREATE("Gamma", true);
  return f;
}

// Compares by position, counting from 1, so a changed order fails too. The collection key is not
// compared; callers check it themselves where it matters.
void expectSameFlags(const Ref<cls_Flags>& a, const Ref<cls_Flags>& b) {
  ASSERT_EQ(a->count(), b->count());
  for (int32_t i = 1; i <= a->count(); ++i) {
    EXPECT_EQ(a->ITEM(Variant(i))->NAME(), b->ITEM(Variant(i))->NAME());
    EXPECT_EQ(a->ITEM(Variant(i))->VALUE, b->ITEM(Variant(i))->VALUE);
  }
}

TEST(Flag, RecordKeyIsTheNameAndLayoutIsFrozen) {
  auto f = make<cls_Flag>();
  f->letNAME("Ready");
  f->VALUE = true;
  // Setting NAME is enough to set the record key, since the test never calls letID.
  EXPECT_TRUE(f->DATA()->ID().sameAs(Variant("Ready")));
  auto s = std::make_shared<MemoryStream>();
  f->DATA()->STORE(s);
  expectItems(*s, {Variant("1.0"), Variant("Ready"), Variant(true)});
  s->rewind();
  auto back = make<cls_Flag>();
  back->DATA()->READ(s);
  EXPECT_EQ(back->NAME(), "Ready");
  EXPECT_TRUE(back->VALUE);
  // Late-bound access by member name has to give the same value as the direct call.
  EXPECT_EQ(dispatch::get(back, "NAME").toString(), "Ready");
}

TEST(Flags, NewCollectionFindsNothing) {
  auto f = make<cls_Flags>();
  EXPECT_EQ(f->count(), 0);
  EXPECT_EQ(f->ITEM(Variant(int32_t{1})), nullptr);
  EXPECT_FALSE(f->EXISTS(Variant("x")));
  EXPECT_FALSE(f->REMOVE(Variant(int32_t{1})));
  EXPECT_FALSE(f->ISSET("x"));
}

TEST(Flags, KeysAndPositions) {
  auto f = sampleFlags();
  // Key lookup ignores case and surrounding blanks, so "  alpha " finds "Alpha".
  EXPECT_TRUE(f->EXISTS(Variant("  alpha ")));
  EXPECT_EQ(f->ITEM(Variant(" alpha"), false)->NAME(), "Alpha");
  EXPECT_EQ(f->ITEM(Variant("alpha")), nullptr);  // ITEM takes a position by default
  // A text given as a position counts by its leading number: "2abc" and "2.5" both lead to item 2,
  // Beta.
  EXPECT_EQ(f->ITEM(Variant("2abc"))->NAME(), "Beta");
  EXPECT_EQ(f->ITEM(Variant("2.5"))->NAME(), "Beta");
  EXPECT_EQ(f->ITEM(Variant(int32_t{4})), nullptr);
  EXPECT_TRUE(f->ISSET("GAMMA"));
  EXPECT_FALSE(f->ISSET("beta"));
  // SET without a value turns the existing Beta on and adds nothing. Delta doesn't exist yet, so
  // the next call creates it even though its value is false, which takes the count from 3 to 4.
  f->SET("beta");
  f->SET("Delta", false);
  EXPECT_TRUE(f->ISSET("beta"));
  EXPECT_EQ(f->count(), 4);
  EXPECT_TRUE(f->EXISTS(Variant("delta")));

  // removing position 1 moves the last item there
  EXPECT_TRUE(f->REMOVE(Variant(int32_t{1}), true));
  // The order was Alpha, Beta, Gamma, Delta. Delta fills the gap at 1 and Beta stays at 2, so
  // positions held across a REMOVE may name another item.
  EXPECT_EQ(f->ITEM(Variant(int32_t{1}))->NAME(), "Delta");
  EXPECT_EQ(f->ITEM(Variant(int32_t{2}))->NAME(), "Beta");
}

TEST(Flags, AddStoresCopiesAndKeysAreNotUnique) {
  auto f = make<cls_Flags>();
  auto mine = make<cls_Flag>();
  mine->letNAME("k");
  auto stored = f->add(mine);  // without pID the copy keeps the key it has
  EXPECT_FALSE(same(stored, mine));
  EXPECT_EQ(stored->NAME(), "k");
  // Changing the caller's object after add must not reach the collection, which holds its own
  // copy.
  mine->VALUE = true;
  EXPECT_FALSE(f->ITEM(Variant(int32_t{1}))->VALUE);
  f->ITEM(Variant(int32_t{1}))->VALUE = true;  // the stored item itself
  EXPECT_TRUE(f->ISSET("k"));

  // The new flag has no name of its own; pID gives its copy the key "k", which is already taken,
  // and the count still grows to 2.
  f->add(make<cls_Flag>(), Variant("k"));
  EXPECT_EQ(f->count(), 2);
  // With duplicate keys, a lookup returns the first match.
  EXPECT_TRUE(same(f->ITEM(Variant("k"), false), f->ITEM(Variant(int32_t{1}))));
  // REMOVE takes a key by default, the opposite of ITEM, and removes one match per call. The first
  // item was set to true above, so a false value afterwards proves that the second remains.
  EXPECT_TRUE(f->REMOVE(Variant("k")));
  EXPECT_FALSE(f->ITEM(Variant("k"), false)->VALUE);  // the second one is left
  EXPECT_TRUE(f->REMOVE(Variant("k")));
  EXPECT_EQ(f->count(), 0);
}

TEST(Flags, StoredLayoutCopyAndUnknownVersion) {
  auto f = sampleFlags();
  auto s = std::make_shared<MemoryStream>();
  f->DATA()->STORE(s);
  // Version, collection key and count come first, then version, name and value for each flag: 3 +
  // 3 * 3 = 12 items.
  expectItems(*s, {Variant("1.0"), Variant(int32_t{9}), Variant(int32_t{3}), Variant("1.0"), Variant("Alpha"),
                   Variant(true), Variant("1.0"), Variant("Beta"), Variant(false), Variant("1.0"), Variant("Gamma"),
                   Variant(true)});
  s->rewind();
  auto back = make<cls_Flags>();
  back->DATA()->READ(s);
  expectSameFlags(f, back);
  EXPECT_TRUE(back->DATA()->ID().sameAs(Variant(int32_t{9})));  // the key keeps its stored type

  auto copy = make<cls_Flags>();
  copy->DATA()->COPY(f);
  expectSameFlags(f, copy);
  EXPECT_FALSE(same(copy->ITEM(Variant(int32_t{1})), f->ITEM(Variant(int32_t{1}))));

  auto u = std::make_shared<MemoryStream>();
  // The leading blank makes this version text differ from "1.0". READ must stop after that one
  // item, leaving the position at 1 and the three flags already in the copy untouched.
  Variant unknown[] = {Variant(" 1.0"), Variant("id")};
  u->STORE(unknown);
  u->rewind();
  copy->DATA()->READ(u);
  EXPECT_EQ(u->pos, 1u);
  EXPECT_EQ(copy->count(), 3);
}

TEST(Flags, LoadOfAMissingFileChangesNothing) {
  auto f = sampleFlags();
  const temp::Name gone = temp::createName("flags", ".dat");
  // Makes sure that no file exists under the name, whether or not createName made one.
  std::remove(gone.host.c_str());
  EXPECT_FALSE(f->LOAD(gone.windows));
  EXPECT_EQ(f->count(), 3);
  EXPECT_TRUE(f->DATA()->ID().sameAs(Variant(int32_t{9})));
}

TEST(Flags, RoundTripsThroughRecordFilesWithAndWithoutPassword) {
  auto f = sampleFlags();
  for (const char* password : {"", "pw"}) {
    const temp::Name file = temp::createName("flags", ".dat");
    try {
      const bool saved = f->DATA()->SAVE(file.windows, password, true);
      auto back = make<cls_Flags>();
      // LOAD is tried only if SAVE succeeded, so one check covers both steps.
      const bool loaded = saved && back->LOAD(file.windows, password);
      // The file is deleted before the assertion, because a failed ASSERT returns from the test at
      // once. The catch block deletes it for the same reason before skipping or rethrowing.
      std::remove(file.host.c_str());
      ASSERT_TRUE(loaded) << password;
      expectSameFlags(f, back);
      EXPECT_TRUE(back->DATA()->ID().sameAs(Variant(int32_t{9})));  // the key keeps its stored type
    } catch (const Error& e) {
      std::remove(file.host.c_str());
      if (notAvailable(e)) GTEST_SKIP() << "record file not built yet: " << e.description();
      throw;
    }
  }
}

TEST(Flags, PackageRoundTripGivesKeysBackAsText) {
  auto f = sampleFlags();
  std::string package;
  try {
    package = f->DATA()->PACKAGE();
  } catch (const Error& e) {
    if (notAvailable(e)) GTEST_SKIP() << "package packer not built yet";
    throw;
  }
  auto back = make<cls_Flags>();
  back->DATA()->letPACKAGE(package);
  expectSameFlags(f, back);
  // Unlike the stored form, a package returns the Long key 9 as the text "9".
  EXPECT_TRUE(back->DATA()->ID().sameAs(Variant("9")));
  EXPECT_TRUE(back->ITEM(Variant(int32_t{1}))->DATA()->ID().sameAs(Variant("Alpha")));

  auto c = make<cls_FlagContainer>();
  c->letNAME("Set");
  c->FLAGS()->CREATE("a", true);
  // This call needs no skip handling, as the collection's PACKAGE call above has already
  // succeeded.
  std::string cp = c->DATA()->PACKAGE();
  auto cb = make<cls_FlagContainer>();
  cb->DATA()->letPACKAGE(cp);
  EXPECT_EQ(cb->NAME(), "Set");
  EXPECT_TRUE(cb->FLAGS()->ISSET("a"));
}

TEST(FlagContainer, FlagsGoThroughTheirOwnCompanion) {
  auto c = make<cls_FlagContainer>();
  c->letNAME("Set");
  c->FLAGS()->CREATE("a", true);
  auto s = std::make_shared<MemoryStream>();
  c->DATA()->STORE(s);
  // After the container's version and name comes the whole stored form of its flag collection:
  // version, key, count 1, then the flag's three items. The collection key is Empty because it was
  // never set.
  expectItems(*s, {Variant("1.0"), Variant("Set"), Variant("1.0"), Variant(), Variant(int32_t{1}), Variant("1.0"),
                   Variant("a"), Variant(true)});
  s->rewind();
  auto back = make<cls_FlagContainer>();
  back->DATA()->READ(s);
  EXPECT_EQ(back->NAME(), "Set");
  EXPECT_TRUE(back->FLAGS()->ISSET("a"));

  auto copy = make<cls_FlagContainer>();
  copy->DATA()->COPY(c);
  // COPY must duplicate the nested collection as well; sharing it would let changes to one
  // container show up in the other.
  EXPECT_FALSE(same(copy->FLAGS(), c->FLAGS()));
  EXPECT_TRUE(copy->FLAGS()->ISSET("a"));

  dispatch::set(copy, "FLAGS", nullptr);
  EXPECT_EQ(copy->FLAGS()->count(), 0);  // a fresh collection on next use
}

TEST(DatabaseClass, HoldsDataObjectsOfAnyClass) {
  auto d = make<cls_Database>();
  d->DATA()->letID(Variant("db"));
  auto f = make<cls_Flag>();
  f->letNAME("f");
  f->VALUE = true;
  auto stored = d->add(f, Variant("first"));
  EXPECT_FALSE(same(stored, f));
  d->add(make<cls_Property>("Name", Variant(3)), Variant("second"));
  // The key given to add replaces the copy's own, and a flag's key is its name, so "f" has become
  // "first".
  EXPECT_EQ(std::dynamic_pointer_cast<cls_Flag>(d->ITEM(Variant("first"), false))->NAME(), "first");
  EXPECT_EQ(d->ITEM(Variant(int32_t{2}))->typeName(), "cls_Property");

  try {
    d->add(make<cls_Database>()->DATABASE());  // an object without a data companion
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
  EXPECT_THROW(d->add(nullptr), Error);

  auto s = std::make_shared<MemoryStream>();
  d->DATA()->STORE(s);
  ASSERT_EQ(s->items.size(), 5u);  // "1.0", ID, count, then one object item per entry
  EXPECT_TRUE(s->items[2].sameAs(Variant(int32_t{2})));
  // The stream item refers to the very object held in the collection, not to a copy of it.
  EXPECT_TRUE(same(s->items[3].objectRef(), d->ITEM(Variant(int32_t{1}))));
  s->rewind();
  auto back = make<cls_Database>();
  back->DATA()->READ(s);
  EXPECT_EQ(back->count(), 2);

  auto copy = make<cls_Database>();
  copy->DATA()->COPY(d);
  ASSERT_EQ(copy->count(), 2);
  // COPY, by contrast, makes new entries, and the cast below shows that they keep their class and
  // value.
  EXPECT_FALSE(same(copy->ITEM(Variant(int32_t{1})), d->ITEM(Variant(int32_t{1}))));
  EXPECT_TRUE(std::dynamic_pointer_cast<cls_Flag>(copy->ITEM(Variant(int32_t{1})))->VALUE);
}

TEST(DatabaseClass, RoundTripsThroughARecordFileByClassName) {
  auto d = make<cls_Database>();
  auto f = make<cls_Flag>();
  f->VALUE = true;
  d->add(f, Variant("flag"));
  d->add(make<cls_Property>("Name", Variant("v")), Variant("prop"));
  const temp::Name file = temp::createName("db", ".dat");
  try {
    const bool saved = d->DATA()->SAVE(file.windows, "", true);
    auto back = make<cls_Database>();
    const bool loaded = saved && back->DATA()->LOAD(file.windows, "", true);
    std::remove(file.host.c_str());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(back->count(), 2);
    // The cast succeeds only if loading recreated the entry as its original class, not just as
    // some data object.
    auto bf = std::dynamic_pointer_cast<cls_Flag>(back->ITEM(Variant("flag"), false));
    ASSERT_NE(bf, nullptr);
    EXPECT_TRUE(bf->VALUE);
    auto bp = std::dynamic_pointer_cast<cls_Property>(back->ITEM(Variant(int32_t{2})));
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bp->VALUE().toString(), "v");
  } catch (const Error& e) {
    std::remove(file.host.c_str());
    if (notAvailable(e)) GTEST_SKIP() << "record file not built yet: " << e.description();
    throw;
  }
}

}  // namespace
}  // namespace zrv::stavik
