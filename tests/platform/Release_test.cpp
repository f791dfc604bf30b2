#include "platform/Release.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Declare.h"

namespace {

int gAlive = 0;

// An owner in the usual shape: one object and one value it may hold, both handed over on release.
class cls_TestLink : public zrv::Object {
  ZRV_OBJECT(cls_TestLink)
 public:
  cls_TestLink() { ++gAlive; }
  ~cls_TestLink() override {
    --gAlive;
    zrv::releaseLater(std::move(next));
    zrv::releaseLater(std::move(value));
  }
  zrv::Ref<cls_TestLink> next;
  zrv::Variant value;
};
ZRV_CLASS(cls_TestLink, "ZRV_Test", zrv::ClassKind::NotCreatable, "") {}

// Links the chain through the object field or through values (an object, or an array holding one).
enum class Via { Field, Value, Array };

zrv::Ref<cls_TestLink> chain(int n, Via via) {
  auto head = zrv::make<cls_TestLink>();
  cls_TestLink* tail = head.get();
  for (int i = 1; i < n; ++i) {
    auto link = zrv::make<cls_TestLink>();
    cls_TestLink* raw = link.get();
    if (via == Via::Field) {
      tail->next = std::move(link);
    } else if (via == Via::Value) {
      tail->value = zrv::Variant(std::move(link));
    } else {
      zrv::Array a(zrv::VarType::Variant, 0, 0);
      a.set(0, zrv::Variant(std::move(link)));
      tail->value = zrv::Variant(std::move(a));
    }
    tail = raw;
  }
  return head;
}

TEST(Release, DeepChainsGoWithoutRecursionAndBeforeTheCallReturns) {
  for (Via via : {Via::Field, Via::Value, Via::Array}) {
    auto head = chain(100000, via);
    ASSERT_EQ(gAlive, 100000);
    head.reset();
    EXPECT_EQ(gAlive, 0) << static_cast<int>(via);
  }
}

// An owner that does nothing about its children: only its value field links the chain.
class cls_TestPlainHolder : public zrv::Object {
  ZRV_OBJECT(cls_TestPlainHolder)
 public:
  cls_TestPlainHolder() { ++gAlive; }
  ~cls_TestPlainHolder() override { --gAlive; }
  zrv::Variant value;
};
ZRV_CLASS(cls_TestPlainHolder, "ZRV_Test", zrv::ClassKind::NotCreatable, "") {}

// Values hand the last reference to an object to the release queue themselves, so chains through
// fields of any class go without recursion, directly or inside arrays.
TEST(Release, ChainsThroughPlainValueFieldsGoWithoutRecursion) {
  for (bool inArray : {false, true}) {
    auto head = zrv::make<cls_TestPlainHolder>();
    cls_TestPlainHolder* tail = head.get();
    for (int i = 1; i < 100000; ++i) {
      auto link = zrv::make<cls_TestPlainHolder>();
      cls_TestPlainHolder* raw = link.get();
      if (inArray) {
        zrv::Array a(zrv::VarType::Variant, 0, 0);
        a.set(0, zrv::Variant(std::move(link)));
        tail->value = zrv::Variant(std::move(a));
      } else {
        tail->value = zrv::Variant(std::move(link));
      }
      tail = raw;
    }
    ASSERT_EQ(gAlive, 100000);
    head.reset();
    EXPECT_EQ(gAlive, 0) << inArray;
  }
  // A value that is not the last reference leaves the object to its other holder.
  auto kept = zrv::make<cls_TestPlainHolder>();
  { zrv::Variant copy{zrv::ObjectRef(kept)}; }
  EXPECT_EQ(gAlive, 1);
  kept.reset();
  EXPECT_EQ(gAlive, 0);
}

TEST(Release, ALinkHeldElsewhereSurvivesAndKeepsItsTail) {
  auto head = chain(10, Via::Field);
  zrv::Ref<cls_TestLink> middle = head->next->next->next;  // the fourth link
  head.reset();
  EXPECT_EQ(gAlive, 7);
  EXPECT_NE(middle->next, nullptr);
  middle.reset();
  EXPECT_EQ(gAlive, 0);
}

TEST(Release, AScopeHoldsBackReleasesUntilItEnds) {
  std::vector<zrv::Ref<cls_TestLink>> links{zrv::make<cls_TestLink>(), zrv::make<cls_TestLink>()};
  {
    zrv::ReleaseScope scope;
    zrv::releaseAllLater(links);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(gAlive, 2);  // queued in the open drain
  }
  EXPECT_EQ(gAlive, 0);
  zrv::Variant text("kept nowhere");
  zrv::releaseLater(std::move(text));  // values that own nothing simply go
}

}  // namespace
