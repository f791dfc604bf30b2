#include "platform/forms/ScrollRange.h"

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "tests/support/Helpers.h"

namespace zrv::forms {
namespace {

TEST(ScrollRange, ValueStaysInsideMinAndMaxInEitherOrder) {
  ScrollRange r;
  r.setMax(100);
  EXPECT_TRUE(r.setValue(40));
  EXPECT_FALSE(r.setValue(40));
  EXPECT_EQ(test::errorOf([&] { r.setValue(101); }), err::InvalidPropertyValue);
  EXPECT_EQ(test::errorOf([&] { r.setMax(40000); }), err::InvalidPropertyValue);
  EXPECT_EQ(test::errorOf([&] { r.setSmallChange(0); }), err::InvalidPropertyValue);
  EXPECT_EQ(r.value(), 40);

  EXPECT_TRUE(r.setMax(30));  // the range shrinks under the value: it follows
  EXPECT_EQ(r.value(), 30);

  // Max below Min: the far end is Max, so steps towards it lower the value.
  r.setMin(50);
  r.setMax(-50);
  EXPECT_EQ(r.value(), 30);
  r.setSmallChange(7);
  r.setLargeChange(40);
  EXPECT_TRUE(r.step(1, false));
  EXPECT_EQ(r.value(), 23);
  EXPECT_TRUE(r.step(-1, true));
  EXPECT_EQ(r.value(), 50);  // clamped at the near end
  EXPECT_FALSE(r.step(-1, false));
  EXPECT_TRUE(r.setValue(-50));
  EXPECT_DOUBLE_EQ(r.share(), 1.0);
  EXPECT_TRUE(r.moveToShare(0.5));
  EXPECT_EQ(r.value(), 0);
}

}  // namespace
}  // namespace zrv::forms
