// KEYBOARD, MOUSE and TIME on their own: rectangles, the pointer warp, the injected clock and the
// sleep DELAY asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/display/Input.h"
#include "platform/Clock.h"
#include "platform/window/User.h"

namespace zrv::nerrix {
namespace {

TEST(Mouse, OverDownAndRange) {
  MOUSE m;
  m.x = 10;
  m.y = 10;
  struct Case {
    int32_t x1, y1, x2, y2;
    bool over;
  };
  // Both corners belong to the rectangle, so a single point matches itself, and corners given in
  // reverse order match nothing.
  for (const Case& c : std::vector<Case>{{10, 10, 10, 10, true}, {0, 0, 9, 20, false}, {11, 0, 20, 20, false},
                                         {0, 0, 20, 20, true}, {20, 20, 0, 0, false}, {10, 11, 10, 20, false}}) {
    EXPECT_EQ(m.OVER(c.x1, c.y1, c.x2, c.y2), c.over) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    // No button is held yet, so DOWN is false even where OVER is true.
    EXPECT_FALSE(m.DOWN(c.x1, c.y1, c.x2, c.y2));
  }
  for (int32_t b : {1, 2, 4}) {
    m.buttons = b;
    EXPECT_TRUE(m.DOWN(10, 10, 10, 10)) << b;
    EXPECT_FALSE(m.DOWN(11, 10, 12, 10)) << b;
  }
  MOUSE before = m;
  EXPECT_EQ(m.RANGE(1, 2, 3, 4), ID_Return_Done);
  EXPECT_EQ(m.x, before.x);
  EXPECT_EQ(m.buttons, before.buttons);
}

TEST(Mouse, SetMovesThePointerOnTheDesktopOnly) {
  MOUSE m;
  EXPECT_EQ(m.SET(123, 45), ID_Return_Done);
  user::POINT p{};
  user::GetCursorPos(&p);
  EXPECT_EQ(p.x, 123);
  EXPECT_EQ(p.y, 45);
  // SET moves the desktop pointer only; the object's own position stays at 0.
  EXPECT_EQ(m.x, 0);
  user::resetForTests();
}

TEST(Keyboard, TableOfTwoThousandKeysCopiedNotShared) {
  KEYBOARD k;
  for (int i = 0; i < KEYBOARD::kKeyCount; ++i) ASSERT_EQ(k.keys[i], 0) << i;
  k.keys[1999] = 1;
  k.lastKey = 7;
  KEYBOARD c(k);
  EXPECT_NE(c.keys, k.keys);
  EXPECT_EQ(c.keys[1999], 1);
  EXPECT_EQ(c.lastKey, 7);
  KEYBOARD d;
  d = k;
  // Changing the source after the assignment shows that d has a table of its own.
  k.keys[1999] = 0;
  EXPECT_EQ(d.keys[1999], 1);
}

// Replaces the clock with a counter that the tests advance by hand, one tick per millisecond. The
// source reads ticks_ through this, so TearDown must remove it before the fixture is destroyed.
class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::setSource({nullptr, [this] { return ticks_; }});
  }
  void TearDown() override {
    clock::resetSource();
    setDelaySleeper(nullptr);
  }
  uint64_t ticks_ = 1'000'000;
};

TEST_F(TimeTest, NowCountsMillisecondsAndPassedFromClear) {
  TIME t;
  // With start still 0, PASSED has nothing to subtract.
  const double n0 = TIME::NOW();
  EXPECT_DOUBLE_EQ(t.PASSED(), n0) << "never cleared: PASSED is NOW";
  ticks_ += 1234;
  EXPECT_NEAR(TIME::NOW() - n0, 1.234, 1e-9);
  t.CLEAR();
  EXPECT_DOUBLE_EQ(t.start, TIME::NOW());
  ticks_ += 500;
  EXPECT_DOUBLE_EQ(t.PASSED(), 0.5);
  TIME copy;
  copy = t;
  EXPECT_DOUBLE_EQ(copy.start, t.start);
}

TEST_F(TimeTest, DelayAsksForTruncatedMilliseconds) {
  std::vector<uint32_t> asked;
  // The sleeper holds a reference to the local vector; TearDown removes it once the test body has
  // ended.
  setDelaySleeper([&](uint32_t ms) { asked.push_back(ms); });
  // 0.0015 s is 1.5 ms and asks for 1, 0.0009 s asks for 0. Negative times ask for nothing at all,
  // even -0.0001, which would truncate to 0.
  for (double s : {0.0015, 0.0, 2.5, 0.0009, -1.0, -0.0001}) TIME::DELAY(s);
  EXPECT_EQ(asked, (std::vector<uint32_t>{1, 0, 2500, 0}));
}

}  // namespace
}  // namespace zrv::nerrix
