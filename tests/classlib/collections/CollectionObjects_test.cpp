// The plain list of object references: identity, not contents, decides what add refuses; ITEM
// set and MERGE place objects without that test; positions out of range.
#include "classlib/collections/cls_CollectionObjects.h"

#include <gtest/gtest.h>

#include "classlib/collections/cls_CollectionInt.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

TEST(CollectionObjects, IdentityNotContents) {
  auto list = make<cls_CollectionObjects>();
  auto a = make<cls_CollectionInt>(), b = make<cls_CollectionInt>();
  EXPECT_EQ(list->add(a).get(), a.get());
  EXPECT_EQ(list->add(a).get(), a.get());
  EXPECT_EQ(list->count(), 1);
  list->add(b);  // equal contents, another object
  EXPECT_EQ(list->count(), 2);
  EXPECT_TRUE(list->EXISTS(b));
  EXPECT_FALSE(list->EXISTS(make<cls_CollectionInt>()));
  list->MERGE(list);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->ITEM(3).get(), a.get());
  EXPECT_EQ(list->ITEM(4).get(), b.get());
  list->setITEM(1, b);
  EXPECT_EQ(list->ITEM(1).get(), b.get());
}

// EXISTS, and so add, follows every way an object enters or leaves a position: an object that
// stands twice (MERGE, ITEM set) is there until its last position goes.
TEST(CollectionObjects, IdentityFollowsEveryChange) {
  auto list = make<cls_CollectionObjects>();
  ObjectRef a = make<cls_CollectionInt>(), b = make<cls_CollectionInt>();
  list->add(a);
  list->MERGE(list);  // a, a
  list->REMOVE(1);
  EXPECT_TRUE(list->EXISTS(a));
  list->add(a);
  EXPECT_EQ(list->count(), 1);
  list->REMOVE(1);
  EXPECT_FALSE(list->EXISTS(a));
  list->add(a);
  list->add(b);  // a, b
  list->setITEM(1, b);  // b, b
  EXPECT_FALSE(list->EXISTS(a));
  list->setITEM(2, b);  // the same object over itself
  list->REMOVE(1);
  EXPECT_TRUE(list->EXISTS(b));
  list->add(nullptr);  // Nothing counts as one more object
  list->add(nullptr);
  EXPECT_EQ(list->count(), 2);
  EXPECT_TRUE(list->EXISTS(nullptr));
}

TEST(CollectionObjects, RemoveAndPositions) {
  struct Case {
    int32_t position;
    std::vector<int> expected;  // which of the three objects stay, in order
  } cases[] = {{2, {0, 2}}, {1, {1, 2}}, {3, {0, 1}}, {0, {0, 1, 2}}, {4, {0, 1, 2}}};
  for (const auto& c : cases) {
    auto list = make<cls_CollectionObjects>();
    ObjectRef objects[] = {make<cls_CollectionInt>(), make<cls_CollectionInt>(), make<cls_CollectionInt>()};
    for (const auto& o : objects) list->add(o);
    list->REMOVE(c.position);
    ASSERT_EQ(list->count(), static_cast<int32_t>(c.expected.size())) << c.position;
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(list->ITEM(static_cast<int32_t>(i + 1)).get(), objects[c.expected[i]].get()) << c.position;
  }
  auto list = make<cls_CollectionObjects>();
  list->add(make<cls_CollectionInt>());
  for (int32_t bad : {0, 2}) {
    try {
      list->ITEM(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 9);
    }
    EXPECT_THROW(list->setITEM(bad, nullptr), Error);
  }
}

TEST(CollectionObjects, LateBoundAndNoPersistence) {
  ObjectRef list = ClassRegistry::instance().create("ZRV_Stavik.cls_CollectionObjects");
  ASSERT_TRUE(list);
  ObjectRef item = make<cls_CollectionInt>();
  dispatch::invoke(list, "add", item);
  std::vector<Variant> one{Variant(1)};
  EXPECT_EQ(dispatch::call(list, "", CallKind::Get, one).toObject().get(), item.get());
  EXPECT_EQ(list->classInfo().member("DATA"), nullptr);
}

}  // namespace
}  // namespace zrv::stavik
