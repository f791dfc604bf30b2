// The value tools: SWAP and the deep COPY of values, data objects and arrays.
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "classlib/Library.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Flag.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/data/cls_VAR.h"
#include "platform/Dispatch.h"
#include "platform/Registry.h"

#include "tests/support/ScratchRegistry.h"

namespace zrv::stavik {

// A data class whose stored name no factory can serve.
class cls_VarOrphan : public Object, public DataOwner {
  ZRV_OBJECT(cls_VarOrphan)
 public:
  cls_VarOrphan() : DataOwner("Nowhere.cls_Orphan") {}
};
ZRV_CLASS(cls_VarOrphan, "ZRV_VarTest", ClassKind::NotCreatable, "") {}

// An object that is no data class.
class cls_VarPlain : public Object {
  // Without the DataOwner base there is no data member to copy through, which COPY answers with
  // NoMember.
  ZRV_OBJECT(cls_VarPlain)
};
ZRV_CLASS(cls_VarPlain, "ZRV_VarTest", ClassKind::NotCreatable, "") {}

namespace {

// The orphan's class name reaches the component loader, which looks it up in the registry: keep
// that in a fresh, empty registry of the test's own.
class VarCopy : public ::testing::Test {
 protected:
  void SetUp() override { registry_.emplace(); }
  void TearDown() override { registry_.reset(); }

 private:
  std::optional<test::ScratchRegistry> registry_;
};

Ref<cls_Flag> flag(const std::string& name, bool value) {
  auto f = make<cls_Flag>();
  f->letNAME(name);
  f->VALUE = value;
  return f;
}

TEST(Var, SwapExchangesValuesAlsoThroughTypedReferences) {
  auto var = mdl_Global::hVar();
  Variant a("text"), b(int32_t{7});
  var->SWAP(a, b);
  EXPECT_TRUE(a.sameAs(Variant(int32_t{7})));
  EXPECT_TRUE(b.sameAs(Variant("text")));

  std::string s = "12";
  int32_t n = 34;
  // The references keep the types of their variables, so the exchange converts: the string
  // receives "34" and the int32_t receives 12. With plain Variants, as above, the types move along
  // with the values.
  Variant args[] = {Variant::ref(s), Variant::ref(n)};
  dispatch::call(var, "SWAP", CallKind::Method, args);
  EXPECT_EQ(s, "34");
  EXPECT_EQ(n, 12);
}

TEST_F(VarCopy, PlainValuesStayAndDataObjectsAreCopiedDeeply) {
  auto var = mdl_Global::hVar();
  for (const Variant& v : {Variant(), Variant::null(), Variant(int32_t{5}), Variant("x"), Variant(2.5), Variant::nothing()}) {
    // Starting from "old" shows that the target is replaced even when the source is Empty, Null or
    // Nothing.
    Variant to("old");
    var->COPY(v, to);
    EXPECT_TRUE(to.sameAs(v)) << typeName(v);
  }

  auto source = make<cls_Propertylist>();
  // The flag inside the list shows how deep the copy goes: a copied list that shared its elements
  // would pass the first check and fail the one on the inner object.
  source->add("inner", Variant(flag("f", true)));
  Variant to;
  var->COPY(Variant(source), to);
  auto copy = std::dynamic_pointer_cast<cls_Propertylist>(to.objectRef());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(same(copy, source));
  auto inner = std::dynamic_pointer_cast<cls_Flag>(copy->PROPERTY("inner").objectRef());
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(same(inner, source->PROPERTY("inner").objectRef()));
  EXPECT_TRUE(inner->VALUE);

  try {
    var->COPY(Variant(make<cls_VarPlain>()), to);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::NoMember);
  }
  try {
    // The object does have its data member, but no new object can be created under its stored
    // name, so the error is ObjectNotSet and not NoMember.
    var->COPY(Variant(make<cls_VarOrphan>()), to);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::ObjectNotSet);
  }
}

TEST_F(VarCopy, ArraysKeepTheirBoundsAndSkipElementsThatFail) {
  Array a(VarType::Variant, 3, 6);
  auto f = flag("k", true);
  a.set(3, Variant(int32_t{1}));
  a.set(4, Variant(f));
  a.set(5, Variant(make<cls_VarOrphan>()));  // its copy fails: left Empty
  // The nested array starts at 1 while the outer one runs from 3 to 6, so each level must keep its
  // own bounds. The same flag also stands in element 4, and both places must get a copy.
  a.set(6, Variant(Array::ofValues({Variant(f), Variant("n")}, 1)));
  Variant to;
  mdl_Global::hVar()->COPY(Variant(a), to);
  ASSERT_TRUE(to.isArray());
  const Array& c = to.array();
  EXPECT_EQ(c.lbound(), 3);
  EXPECT_EQ(c.ubound(), 6);
  EXPECT_TRUE(c.get(3).sameAs(Variant(int32_t{1})));
  auto copied = std::dynamic_pointer_cast<cls_Flag>(c.get(4).objectRef());
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(same(copied, f));
  EXPECT_EQ(copied->NAME(), "k");
  EXPECT_TRUE(c.get(5).isEmpty());
  const Variant nested = c.get(6);
  ASSERT_TRUE(nested.isArray());
  EXPECT_EQ(nested.array().lbound(), 1);
  EXPECT_FALSE(same(nested.array().get(1).objectRef(), f));
  EXPECT_TRUE(nested.array().get(2).sameAs(Variant("n")));

  // Element 0 is left unset. In an Object array that reads as Nothing, not as Empty, and the copy
  // must stay an Object array to answer the same.
  Array objects(VarType::Object, 0, 1);
  objects.set(1, Variant(f));
  mdl_Global::hVar()->COPY(Variant(objects), to);
  EXPECT_EQ(to.array().elementType(), VarType::Object);
  EXPECT_TRUE(to.array().get(0).isNothing());
}

TEST(Var, OneSharedToolPerThread) {
  auto mine = mdl_Global::hVar();
  EXPECT_TRUE(same(mine, mdl_Global::hVar()));
  Ref<cls_VAR> other;
  std::thread t([&] { other = mdl_Global::hVar(); });
  // The join ends the thread before its result is read. Both references are still held at the
  // comparison, so the two tools are alive together and cannot share an address.
  t.join();
  EXPECT_FALSE(same(mine, other));
}

}  // namespace
}  // namespace zrv::stavik
