// The list of Booleans: what differs from the other typed lists (True before False in ascending
// order, tolerant conversion of imported parts, the platform's words in LIST) and its round trips.
#include "classlib/collections/cls_CollectionBool.h"

#include <gtest/gtest.h>

#include <vector>

#include "CollectionTestSupport.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/Locale.h"

namespace zrv::stavik {
namespace {

// Reads through ITEM, whose positions start at 1, so the expectations below check the public
// reader.
std::vector<bool> flags(const Ref<cls_CollectionBool>& c) {
  std::vector<bool> out;
  for (int32_t i = 1; i <= c->count(); ++i) out.push_back(c->ITEM(i));
  return out;
}

TEST(CollectionBool, OrderAndRules) {
  auto c = make<cls_CollectionBool>();
  EXPECT_EQ(c->RULE(), 2);
  c->letRULE(4);
  for (bool b : {false, true, false, true}) c->add(b);
  EXPECT_EQ(flags(c), (std::vector<bool>{true, true, false, false}));  // True is -1
  c->SORT(false);
  EXPECT_EQ(flags(c), (std::vector<bool>{false, false, true, true}));
  // Position 0 lies before the first value, and ITEM answers False there instead of raising an
  // error.
  EXPECT_FALSE(c->ITEM(0));
  EXPECT_EQ(c->FIND(false), 1);
  // Both True values go in one call, which takes the count from 4 to 2.
  EXPECT_TRUE(c->REMOVECNT(true));
  EXPECT_EQ(c->count(), 2);
  auto u = make<cls_CollectionBool>();
  u->letRULE(1);
  for (bool b : {true, true, false}) u->add(b);
  // Under rule 1 the second True is dropped, so a unique list of Booleans cannot hold more than
  // two values.
  EXPECT_EQ(flags(u), (std::vector<bool>{true, false}));
  EXPECT_FALSE(make<cls_CollectionBool>()->ITEMRANDOM());
}

TEST(CollectionBool, ImportAndText) {
  locale::set(locale::forTag("en-US"));
  auto c = make<cls_CollectionBool>();
  c->IMPORT("yes;0;Wahr;OK;nonsense;-1");
  // The German "Wahr" counts as True even under en-US. "nonsense" becomes False and keeps its
  // place, so six parts give six values.
  EXPECT_EQ(flags(c), (std::vector<bool>{true, false, true, true, false, true}));
  EXPECT_EQ(c->LIST("", " "), "True False True True False True");
}

TEST(CollectionBool, RoundTrips) {
  auto c = make<cls_CollectionBool>();
  c->letRULE(1 + 8);
  c->add(true);
  c->add(false);
  c->DATA()->letID(Variant(3.5));
  for (auto back : {testing::throughFile(c), testing::throughPackage(c), testing::throughCopy(c),
                    testing::throughObjectItem(c)}) {
    EXPECT_EQ(flags(back), flags(c));
    EXPECT_EQ(back->RULE(), 9);
    EXPECT_EQ(back->DATA()->ID().toString(), Variant(3.5).toString());
  }
  // The server also finds the class under the WPU_Core prefix; the cast fails if it yields another
  // type.
  EXPECT_TRUE(std::dynamic_pointer_cast<cls_CollectionBool>(mdl_ObjectServer::hCreateObject("WPU_Core.cls_CollectionBool")));
  EXPECT_EQ(c->classInfo().member("DIFFERENCE"), nullptr);
}

}  // namespace
}  // namespace zrv::stavik
