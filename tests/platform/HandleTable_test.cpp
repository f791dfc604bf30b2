// Handles for addresses: what a handle reaches, what unknown, released and orphaned handles do,
// that handles are not handed out again soon, and that releasing is safe against readers on other
// threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/HandleTable.h"

namespace zrv {
namespace {

int32_t readLong(const HandleTable& t, Handle h) {
  int32_t v = -1;
  t.read(h, &v, sizeof v);
  return v;
}

TEST(HandleTable, MemoryBlockIsReachableByteByByteAndNothingAroundIt) {
  HandleTable t;
  int32_t words[3] = {11, 22, 33};
  const Handle h = t.addMemory(words, sizeof words);
  ASSERT_GT(h, 0);
  EXPECT_EQ(h % 16, 0);
  EXPECT_EQ(readLong(t, h), 11);
  EXPECT_EQ(readLong(t, h + 8), 33);  // address arithmetic inside the block
  const int32_t v = 99;
  EXPECT_TRUE(t.write(h + 4, &v, sizeof v));
  EXPECT_EQ(words[1], 99);

  // a read that runs past the end gets zeros and nothing is written past it
  EXPECT_EQ(readLong(t, h + 10), 0);
  EXPECT_FALSE(t.write(h + 10, &v, sizeof v));
  EXPECT_EQ(words[2], 33);
  EXPECT_FALSE(t.contains(h + 12));  // the guard gap after the block
  EXPECT_FALSE(t.contains(h - 1));
}

TEST(HandleTable, UnknownHandlesReadZeroAndWriteNothing) {
  HandleTable t;
  char block[8] = "abcdefg";
  const Handle real = t.addMemory(block, sizeof block);
  for (Handle h : {Handle{0}, Handle{-16}, Handle{1}, Handle{0x7FFFFFFF}, real + 0x1000}) {
    SCOPED_TRACE(h);
    EXPECT_FALSE(t.contains(h));
    EXPECT_EQ(readLong(t, h), 0);
    const int32_t v = 5;
    EXPECT_FALSE(t.write(h, &v, sizeof v));
    EXPECT_TRUE(t.readWide(h).empty());
    EXPECT_TRUE(t.readNarrow(h).empty());
    EXPECT_FALSE(t.readVariable(h).has_value());
    EXPECT_EQ(t.get<int>(h), nullptr);
    EXPECT_FALSE(t.release(h));
  }
  EXPECT_STREQ(block, "abcdefg");
}

TEST(HandleTable, ConstMemoryRefusesWrites) {
  HandleTable t;
  const int32_t fixed = 7;
  const Handle h = t.addConstMemory(&fixed, sizeof fixed);
  EXPECT_EQ(readLong(t, h), 7);
  const int32_t v = 8;
  EXPECT_FALSE(t.write(h, &v, sizeof v));
  EXPECT_EQ(fixed, 7);
}

TEST(HandleTable, ReleasedHandlesReachNothingAndAreNotHandedOutAgainSoon) {
  HandleTable t;
  int32_t x = 1;
  std::set<Handle> seen;
  for (int i = 0; i < 2000; ++i) {
    const Handle h = t.addMemory(&x, sizeof x);
    EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " came back after " << i << " registrations";
    EXPECT_TRUE(t.release(h));
    EXPECT_FALSE(t.contains(h));
    EXPECT_FALSE(t.release(h));
  }
  EXPECT_EQ(t.liveCount(), 0u);
}

TEST(HandleTable, SmallSpaceWrapsAroundPastLiveEntriesAndReportsWhenFull) {
  // Room for eight one-byte entries (16 bytes plus the guard gap each, rounded to 32).
  HandleTable t(0x1000, 0x1000 + 8 * 32);
  char c = 'x';
  std::vector<Handle> hs;
  for (int i = 0; i < 8; ++i) hs.push_back(t.addMemory(&c, 1));
  EXPECT_EQ(hs.front(), 0x1000);
  EXPECT_THROW(t.addMemory(&c, 1), Error);
  try {
    t.addMemory(&c, 1);
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::OutOfMemory);
  }
  // A freed slot is found again only by wrapping around; live neighbours stay untouched.
  t.release(hs[5]);
  t.release(hs[2]);
  const Handle again = t.addMemory(&c, 1);
  EXPECT_EQ(again, hs[2]);
  EXPECT_EQ(t.addMemory(&c, 1), hs[5]);
  EXPECT_EQ(t.liveCount(), 8u);
}

TEST(HandleTable, BlocksWithAnOwnerDieWithIt) {
  HandleTable t;
  auto buffer = std::make_shared<std::vector<char16_t>>(std::vector<char16_t>{u'H', u'i', 0});
  const Handle h = t.addMemory(buffer->data(), buffer->size() * 2, buffer);
  EXPECT_EQ(t.readWide(h), u"Hi");
  buffer.reset();
  EXPECT_FALSE(t.contains(h));
  EXPECT_TRUE(t.readWide(h).empty());
  EXPECT_EQ(t.liveCount(), 0u);

  std::weak_ptr<const void> dead;
  {
    auto gone = std::make_shared<int>(1);
    dead = gone;
  }
  int32_t x = 0;
  EXPECT_EQ(t.addMemory(&x, sizeof x, dead), 0);  // an owner already gone registers nothing
}

TEST(HandleTable, TextsStopAtTheTerminatorOrTheEndOfTheBlock) {
  HandleTable t;
  const char16_t wide[] = {u'a', u'b', 0, u'c'};
  const char narrow[] = {'x', 'y', 'z'};  // no terminator
  const Handle w = t.addConstMemory(wide, sizeof wide);
  const Handle n = t.addConstMemory(narrow, sizeof narrow);
  EXPECT_EQ(t.readWide(w), u"ab");
  EXPECT_EQ(t.readWide(w + 6), u"c");  // the last unit, then the block ends
  EXPECT_EQ(t.readNarrow(n), "xyz");
  EXPECT_EQ(t.readNarrow(n + 1), "yz");
}

TEST(HandleTable, TypedReferencesCheckTheirTypeAndOwnership) {
  HandleTable t;
  auto shared = std::make_shared<std::string>("kept");
  const Handle hs = t.addShared(shared);
  std::weak_ptr<std::string> watch = shared;
  shared.reset();
  ASSERT_NE(t.get<std::string>(hs), nullptr);  // the table keeps it alive
  EXPECT_EQ(*t.get<std::string>(hs), "kept");
  EXPECT_EQ(t.get<int>(hs), nullptr);           // another type reaches nothing
  int32_t probe = 0;
  EXPECT_FALSE(t.read(hs, &probe, sizeof probe));  // nor as raw memory
  EXPECT_TRUE(t.release(hs));
  EXPECT_TRUE(watch.expired());

  auto proc = std::make_shared<std::function<int(int)>>([](int x) { return x * 2; });
  const Handle hw = t.addWeak(proc);
  EXPECT_EQ((*t.get<std::function<int(int)>>(hw))(21), 42);
  proc.reset();
  EXPECT_EQ(t.get<std::function<int(int)>>(hw), nullptr);
  EXPECT_FALSE(t.contains(hw));
  EXPECT_EQ(t.addShared(std::shared_ptr<int>()), 0);
}

struct Record {
  int32_t kind;
  int32_t size;
};

TEST(HandleTable, StructuresAreTypedBlocks) {
  HandleTable t;
  Record r{3, 40};
  HandleTable::Scoped h(t, t.addStructure(&r));
  EXPECT_EQ(t.structure<Record>(h.get()), &r);
  EXPECT_EQ(t.structure<int32_t>(h.get()), nullptr);
  EXPECT_EQ(t.structure<Record>(h.get() + 4), nullptr);
  EXPECT_EQ(readLong(t, h.get() + 4), 40);
  const Handle raw = h.get();
  h.reset();
  EXPECT_FALSE(t.contains(raw));
}

TEST(HandleTable, VariablesAreFoundByAddressAndGoneWithTheirOwner) {
  HandleTable t;
  Handle h = 0;
  {
    TrackedVariant v(Variant(int32_t{7}), t);
    h = v.handle();
    EXPECT_EQ(t.findVariable(&*v), h);
    EXPECT_EQ(t.addVariable(&*v), h);  // registering again gives the same handle
    EXPECT_EQ(t.readVariable(h)->toLong(), 7);
    EXPECT_TRUE(t.writeVariable(h, Variant("nine")));
    EXPECT_EQ(v->toString(), "nine");
    int32_t probe = 1;
    EXPECT_FALSE(t.read(h, &probe, sizeof probe));  // a variable is no raw memory
  }
  EXPECT_FALSE(t.readVariable(h).has_value());
  EXPECT_FALSE(t.writeVariable(h, Variant(int32_t{1})));

  // A variable owned through a token; a dead one leaves no entry that a new variable could meet.
  auto cell = std::make_shared<Variant>(2.5);
  const Handle hc = t.addVariable(cell.get(), cell);
  EXPECT_DOUBLE_EQ(t.readVariable(hc)->toDouble(), 2.5);
  const Variant* where = cell.get();
  cell.reset();
  EXPECT_EQ(t.findVariable(where), 0);
  EXPECT_FALSE(t.readVariable(hc).has_value());

  // Writing through a registered reference converts to the referenced variable's type.
  int32_t typed = 0;
  Variant ref = Variant::ref(typed);
  HandleTable::Scoped hr(t, t.addVariable(&ref));
  EXPECT_TRUE(t.writeVariable(hr.get(), Variant("12")));
  EXPECT_EQ(typed, 12);
}

// Readers on other threads never touch memory after release() has returned (AddressSanitizer
// reports the use after free that a missing lock would allow).
TEST(HandleTable, ReleaseIsSafeAgainstConcurrentReaders) {
  HandleTable t;
  std::atomic<Handle> current{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  std::atomic<long> hits{0};
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (!stop.load()) {
        int64_t v = 0;
        if (t.read(current.load(), &v, sizeof v)) {
          EXPECT_EQ(v, 0x1122334455667788);
          ++hits;
        }
      }
    });
  for (int i = 0; i < 3000; ++i) {
    auto* block = new int64_t(0x1122334455667788);
    const Handle h = t.addMemory(block, sizeof *block);
    current.store(h);
    std::this_thread::yield();
    t.release(h);
    delete block;
  }
  stop = true;
  for (auto& th : readers) th.join();
  EXPECT_EQ(t.liveCount(), 0u);
}

TEST(HandleTable, TheProcessTableIsOneInstance) {
  EXPECT_EQ(&HandleTable::instance(), &HandleTable::instance());
  int32_t v = 5;
  HandleTable::Scoped h(HandleTable::instance(), HandleTable::instance().addMemory(&v, sizeof v));
  EXPECT_EQ(readLong(HandleTable::instance(), h.get()), 5);
}

}  // namespace
}  // namespace zrv
