// Chains of collections and tables built by code, 100,000 owners deep, release without recursing
// once per link; and a table cell takes an object as its content by set.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "classlib/collections/cls_CollectionObjects.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/collections/cls_Table.h"
#include "classlib/collections/cls_TableCell.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

constexpr int kDeep = 100000;

// Builds a chain: link(owner) makes the next owner, stores it in owner and returns it.
template <class T>
void expectReleased(const std::function<Ref<T>(T&)>& link) {
  auto head = make<T>();
  std::weak_ptr<T> last;
  {
    Ref<T> tail = head;
    for (int i = 1; i < kDeep; ++i) tail = link(*tail);
    last = tail;
  }
  head.reset();
  EXPECT_TRUE(last.expired());
}

TEST(DeepRelease, ValueLists) {
  expectReleased<cls_CollectionVariant>([](cls_CollectionVariant& list) {
    auto next = make<cls_CollectionVariant>();
    list.add(Variant("x"));
    list.letITEM(1, Variant(next));  // ITEM let stores the value as given
    return next;
  });
}

TEST(DeepRelease, NamedValueLists) {
  expectReleased<cls_CollectionValues>([](cls_CollectionValues& list) {
    auto next = make<cls_CollectionValues>();
    list.add("entry");
    Ref<cls_CollectionVariant> values = list.ITEM(1)->VALUES();
    values->add(Variant("x"));
    values->letITEM(1, Variant(next));
    return next;
  });
}

TEST(DeepRelease, ObjectLists) {
  expectReleased<cls_CollectionObjects>([](cls_CollectionObjects& list) {
    auto next = make<cls_CollectionObjects>();
    list.add(next);
    return next;
  });
}

TEST(DeepRelease, TablesInCells) {
  expectReleased<cls_Table>([](cls_Table& table) {
    auto next = make<cls_Table>();
    table.RESIZE(1, 1);
    table.CELL(1, 1)->setCONTENT(next);
    return next;
  });
}

TEST(TableCellContent, SetTakesAnObjectOrNothingAndRefusesOtherValues) {
  auto cell = make<cls_TableCell>();
  auto inner = make<cls_Table>();
  dispatch::set(cell, "CONTENT", inner);
  EXPECT_TRUE(same(cell->CONTENT.objectRef(), inner));
  dispatch::set(cell, "CONTENT", nullptr);
  EXPECT_TRUE(cell->CONTENT.isObject());
  EXPECT_TRUE(cell->CONTENT.isNothing());
  try {
    std::vector<Variant> args{Variant(int32_t{5})};
    dispatch::call(cell, "CONTENT", CallKind::Set, args);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::ObjectRequired);
  }
  dispatch::let(cell, "CONTENT", Variant(int32_t{5}));  // let takes any value
  EXPECT_EQ(dispatch::get(cell, "CONTENT").toLong(), 5);
}

}  // namespace
}  // namespace zrv::stavik
