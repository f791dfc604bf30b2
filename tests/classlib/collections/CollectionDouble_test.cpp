// The list of doubles: exact equality, tolerant conversion of imported parts (either decimal
// sign), the user's decimal sign in LIST, DIFFERENCE, and its round trips.
#include "classlib/collections/cls_CollectionDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CollectionTestSupport.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "platform/Locale.h"

namespace zrv::stavik {
namespace {

using Doubles = std::vector<double>;

class CollectionDouble : public ::testing::Test {
 protected:
  void TearDown() override { locale::set(locale::forTag("en-US")); }
};

TEST_F(CollectionDouble, EqualityIsExact) {
  auto c = make<cls_CollectionDouble>();
  c->letRULE(1);
  for (double d : {0.1 + 0.2, 0.3, 0.3, -0.0}) c->add(d);
  EXPECT_EQ(c->count(), 3);
  EXPECT_TRUE(c->EXISTS(0.0));  // -0 equals 0
  EXPECT_EQ(c->FIND(0.1 + 0.2), 1);
  EXPECT_EQ(c->FIND(0.3), 2);
  EXPECT_EQ(c->ITEM(4), 0.0);
  c->DIFFERENCE(make<cls_CollectionDouble>());
  EXPECT_EQ(c->count(), 3);
  auto other = make<cls_CollectionDouble>();
  other->add(0.3);
  c->DIFFERENCE(other);
  EXPECT_EQ(c->slots(), (Doubles{0.1 + 0.2, -0.0}));
}

TEST_F(CollectionDouble, ImportAndLocaleText) {
  locale::set(locale::forTag("de-DE"));
  auto c = make<cls_CollectionDouble>();
  c->IMPORT("1,5;2.25;1E+3");
  EXPECT_EQ(c->slots(), (Doubles{1.5, 2.25, 1000}));
  EXPECT_EQ(c->LIST("", " "), "1,5 2,25 1000");
  c->letRULE(16);
  c->add(2.0);
  // The list was not in order: the new value goes before the first smaller one, scanning from 1.
  EXPECT_EQ(c->slots(), (Doubles{2, 1.5, 2.25, 1000}));
  c->SORT(false);
  EXPECT_EQ(c->slots(), (Doubles{1000, 2.25, 2, 1.5}));
}

TEST_F(CollectionDouble, RoundTrips) {
  auto c = make<cls_CollectionDouble>();
  for (double d : {1e-300, -2.5, 1.0 / 3.0, 1e20}) c->add(d);
  c->DATA()->letID(Variant("d"));
  for (auto back : {testing::throughFile(c), testing::throughPackage(c), testing::throughCopy(c),
                    testing::throughObjectItem(c)})
    EXPECT_EQ(back->slots(), c->slots());
  EXPECT_TRUE(std::dynamic_pointer_cast<cls_CollectionDouble>(mdl_ObjectServer::hCreateObject("ZRV_Stavik.cls_CollectionDouble")));
}

}  // namespace
}  // namespace zrv::stavik
