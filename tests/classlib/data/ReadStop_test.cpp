#include "classlib/data/ReadStop.h"

#include <gtest/gtest.h>

namespace zrv::stavik {
namespace {

TEST(ReadStop, ScopeSeesOnlyItsOwnStopsAndRestoresTheOuterMark) {
  readstop::Scope outer;
  EXPECT_FALSE(outer.stopped());
  readstop::mark();
  EXPECT_TRUE(outer.stopped());
  {
    readstop::Scope inner;
    EXPECT_FALSE(inner.stopped());  // the outer stop is not the inner LOAD's failure
  }
  EXPECT_TRUE(outer.stopped());
  {
    readstop::Scope inner;
    readstop::mark();
    EXPECT_TRUE(inner.stopped());
  }
}

}  // namespace
}  // namespace zrv::stavik
