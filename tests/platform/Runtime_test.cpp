// Locale, clock, random numbers, identifiers and application identity.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <thread>
#include <cmath>

#include "platform/AppInfo.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"
#include "platform/Locale.h"
#include "platform/Random.h"
#include "platform/Variant.h"
#include "tests/support/Helpers.h"

namespace zrv {
namespace {

TEST(Locale, EnvironmentVariableSwitchesTheSettings) {
  test::EnvScope env("ZRV_LOCALE", "de-DE");
  locale::reload();
  // The primary language is the low ten bits of the language identifier: 0x0407 for de-DE gives 7.
  EXPECT_EQ(locale::current().primaryLanguage(), 7);
  EXPECT_EQ(locale::current().decimalSeparator, ',');
  EXPECT_EQ(Variant(0.25).toString(), "0,25");
  env.set("en-GB");
  locale::reload();
  EXPECT_EQ(locale::current().languageId, 0x0809);
  EXPECT_TRUE(locale::current().dayFirst());
  EXPECT_EQ(Variant(0.25).toString(), "0.25");
  // The current locale is shared by the tests of this program, so en-US is put back directly,
  // whatever the variable says.
  locale::set(locale::forTag("en-US"));
}

TEST(Random, SequenceIsDeterministicUntilSeededAndRepeatsForTheSameSeed) {
  // A fresh thread starts from the generator's initial state, like a fresh program.
  auto firstThree = [] {
    // The thread fills this vector and is joined before it is returned, so no lock is needed.
    std::vector<float> v;
    std::thread([&] {
      for (int i = 0; i < 3; ++i) v.push_back(random::next());
    }).join();
    return v;
  };
  auto a = firstThree(), b = firstThree();
  EXPECT_EQ(a, b);
  for (float x : a) {
    EXPECT_GE(x, 0.0f);
    EXPECT_LT(x, 1.0f);
  }
  // Randomize keeps part of the old state, so repeating a seeded sequence first resets it with a
  // negative argument, as programs of the platform do.
  random::rnd(-1);
  random::randomize(42);
  float s1 = random::next(), s2 = random::next();
  random::rnd(-1);
  random::randomize(42);
  EXPECT_EQ(random::next(), s1);
  EXPECT_EQ(random::next(), s2);
  EXPECT_EQ(random::rnd(0), s2);  // Rnd(0) repeats the last number
  // A negative argument seeds from its own value, so both calls give the same number whatever came
  // before, in either order of evaluation.
  EXPECT_EQ(random::rnd(-3), random::rnd(-3));
}

TEST(Guid, CreatedIdentifiersAreRandomUpperCaseAndBraced) {
  // The fixed 4 is the version of a random identifier, and 8, 9, A or B carries the variant bits.
  std::regex form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string s = Guid::create().toString();
    EXPECT_TRUE(std::regex_match(s, form)) << s;
    seen.insert(s);
  }
  EXPECT_EQ(seen.size(), 50u);
  auto g = Guid::parse("{6b1c2a10-0000-4000-8000-00000000000a}");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->toString(), "{6B1C2A10-0000-4000-8000-00000000000A}");
  // The last group has eleven digits instead of twelve.
  EXPECT_FALSE(Guid::parse("{6B1C2A10-0000-4000-8000-00000000000}"));
  // This text has 36 characters, the length of an identifier without braces, so a check of the
  // length alone would let it pass.
  EXPECT_FALSE(Guid::parse("not a guid at all, not at all!!!!!!!"));
  EXPECT_EQ(Guid::fromName("a.b"), Guid::fromName("a.b"));
  EXPECT_NE(Guid::fromName("a.b"), Guid::fromName("a.c"));
}

TEST(Clock, TestsCanReplaceTheSource) {
  auto midnight = datetime::fromParts({2026, 12, 16, 23, 59, 59, 500});
  ASSERT_TRUE(midnight);
  // The first function gives the date, the second a 64-bit tick count. 0x1'0000'0005 is 2^32 + 5,
  // of which 32 bits keep 5. The first one refers to the local midnight, so the source must be
  // reset before this test ends.
  clock::setSource({[&] { return *midnight; }, [] { return uint64_t{0x1'0000'0005}; }});
  EXPECT_EQ(clock::now().serial, midnight->serial);
  EXPECT_EQ(clock::tickCount(), 5u);  // the 32-bit count wraps
  // 23 * 3600 + 59 * 60 + 59.5 = 86399.5 seconds since midnight; the tolerance covers the rounding
  // of a time kept as a fraction of a day.
  EXPECT_NEAR(clock::timer(), 86399.5, 0.001);
  EXPECT_EQ(clock::today().serial, std::floor(midnight->serial));
  clock::resetSource();
  EXPECT_NE(clock::now().serial, midnight->serial);
}

TEST(AppInfo, ProgramAndModuleIdentity) {
  EXPECT_EQ(app::name(), "platform_tests");
  EXPECT_FALSE(app::hostFolder().empty());
  // Any address inside the platform library would do. The expected name holds only while the
  // platform is linked as a module of its own and not into the test program.
  auto m = app::moduleOf(reinterpret_cast<const void*>(&app::threadId));
  EXPECT_EQ(m.name, "zrv_platform");
  EXPECT_NE(app::threadId(), 0u);
  uint32_t other = 0;
  std::thread([&] { other = app::threadId(); }).join();
  EXPECT_NE(other, app::threadId());
}

}  // namespace
}  // namespace zrv
