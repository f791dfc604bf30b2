// The owner side of the companions: replacing DATA and DATABASE by late binding, the shared
// package and copy of collection data classes, and releasing deep chains of data objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "classlib/data/cls_Database.h"
#include "classlib/data/cls_Flag.h"
#include "classlib/data/cls_Flags.h"
#include "classlib/data/cls_Property.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"
#include "classlib/data/mdl_package.h"
#include "classlib/installer/cls_AIPKey.h"
#include "classlib/internet/cls_TCPMessage.h"
#include "classlib/resources/cls_GraphicCommand.h"
#include "classlib/script/cls_ReportFilter.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {
namespace {

Ref<int_Data> companionOf(const ObjectRef& o) {
  return std::dynamic_pointer_cast<int_Data>(dispatch::get(o, "DATA").toObject());
}

// Every class whose DATA has get and set.
const char* const kSettableData[] = {
    "cls_CollectionInt", "cls_CollectionBool",  "cls_CollectionDouble", "cls_CollectionVariant",
    "cls_CollectionValue", "cls_CollectionValues", "cls_TableCell", "cls_Table",
    "cls_XMLTag", "cls_XMLTags",
};

TEST(DataOwner, ASetCompanionAnswersForTheOwnerAndTheOldOneFallsSilent) {
  for (const char* name : kSettableData) {
    SCOPED_TRACE(name);
    const std::string progId = std::string("ZRV_Stavik.") + name;
    ObjectRef owner = ClassRegistry::instance().create(progId);
    ASSERT_NE(owner, nullptr);
    Ref<int_Data> old = companionOf(owner);
    EXPECT_EQ(old->ACTIVEX(), progId);
    const std::string package = old->PACKAGE();
    ASSERT_FALSE(package.empty());

    auto fresh = make<int_Data>();
    dispatch::set(owner, "DATA", fresh);
    EXPECT_TRUE(same(companionOf(owner), fresh));
    EXPECT_EQ(fresh->PACKAGE(), package);  // the owner packs through the new companion
    EXPECT_EQ(old->PACKAGE(), "");         // and no longer answers the old one
    EXPECT_THROW(fresh->ACTIVEX(), Error);  // a set companion keeps its own ACTIVEX (none)
    Ref<tmp_Data> spawned;
    if (std::string(name) != "cls_Table") {  // the table has no spawn handler of its own
      spawned = fresh->SPAWN();
      EXPECT_EQ(objectOf(spawned)->typeName(), name);
    }

    // Nothing drops the companion; the next use makes a fresh one with the class's name.
    dispatch::set(owner, "DATA", nullptr);
    Ref<int_Data> remade = companionOf(owner);
    ASSERT_NE(remade, nullptr);
    EXPECT_FALSE(same(remade, fresh));
    EXPECT_EQ(remade->ACTIVEX(), progId);
    EXPECT_EQ(fresh->PACKAGE(), "");
  }
}

TEST(DataOwner, ASetCollectionCompanionAnswersForTheOwner) {
  auto tags = make<cls_XMLTags>();
  tags->CREATE(nullptr, "a");
  tags->CREATE(nullptr, "b");
  Ref<int_Database> old = tags->DATABASE();
  auto fresh = make<int_Database>();
  dispatch::set(tags, "DATABASE", fresh);
  EXPECT_TRUE(same(dispatch::get(tags, "DATABASE").toObject(), fresh));
  EXPECT_EQ(fresh->count(), 2);
  EXPECT_EQ(old->count(), 0);
  EXPECT_TRUE(fresh->REMOVE(Variant(int32_t{1}), true));
  EXPECT_EQ(tags->count(), 1);

  // The table answers none of the events, whichever companion it has.
  ObjectRef table = ClassRegistry::instance().create("ZRV_Stavik.cls_Table");
  dispatch::invoke(table, "RESIZE", int32_t{2}, int32_t{2});
  auto other = make<int_Database>();
  dispatch::set(table, "DATABASE", other);
  EXPECT_TRUE(same(dispatch::get(table, "DATABASE").toObject(), other));
  EXPECT_EQ(other->count(), 0);

  // Classes whose companions are get-only refuse the assignment.
  auto list = make<cls_Propertylist>();
  EXPECT_THROW(dispatch::set(list, "DATA", make<int_Data>()), Error);
}

// A package of the shared collection form: identifier, then the entries 1..n (0 is the spare).
std::string packageOf(std::vector<Variant> entries) {
  Array list(VarType::Object, 0, static_cast<int32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) list.set(static_cast<int32_t>(i + 1), entries[i]);
  const Variant values[] = {Variant("id"), Variant(std::move(list))};
  return mdl_package::pack(values);
}

TEST(DataOwner, UnpackingKeepsTheEntriesOfTheCollectionsKind) {
  auto flag = make<cls_Flag>();
  flag->letNAME("on");
  flag->VALUE = true;
  const std::vector<Variant> entries{Variant(flag), Variant::nothing(), Variant(make<cls_Property>("p", Variant(1)))};

  // Flags: a position without a flag receives a new one.
  auto flags = make<cls_Flags>();
  std::string package = packageOf(entries);
  flags->DATA()->letPACKAGE(package);
  ASSERT_EQ(flags->count(), 3);
  EXPECT_TRUE(flags->ISSET("on"));
  EXPECT_EQ(flags->ITEM(Variant(int32_t{2}))->NAME(), "");
  EXPECT_EQ(flags->ITEM(Variant(int32_t{3}))->typeName(), "cls_Flag");
  EXPECT_TRUE(flags->DATA()->ID().sameAs(Variant("id")));

  // A collection of any data objects keeps every data object and leaves the rest out.
  auto db = make<cls_Database>();
  package = packageOf(entries);
  db->DATA()->letPACKAGE(package);
  ASSERT_EQ(db->count(), 2);
  EXPECT_EQ(db->ITEM(Variant(int32_t{2}))->typeName(), "cls_Property");

  // Copies are deep and of the same class only.
  auto copy = make<cls_Database>();
  copy->DATA()->COPY(db);
  ASSERT_EQ(copy->count(), 2);
  EXPECT_FALSE(same(copy->ITEM(Variant(int32_t{1})), db->ITEM(Variant(int32_t{1}))));
  EXPECT_TRUE(copy->DATA()->ID().sameAs(Variant("id")));
  try {
    copy->DATA()->COPY(flags);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::TypeMismatch);
  }
}

// A data object whose companion was taken away: a position with nothing to copy.
class cls_HollowData : public Object, public tmp_Data {
  ZRV_OBJECT(cls_HollowData)
 public:
  Ref<int_Data> DATA() override { return nullptr; }
};
ZRV_CLASS(cls_HollowData, "ZRV_Test", ClassKind::NotCreatable, "") {}

// A copy keeps the order of the other entries; a position without a companion becomes a new
// entry where the collection has an entry class and is left out where it takes any class, as
// unpacking treats a position without a data object.
TEST(DataOwner, CopiesOfCollectionsWithAnEmptyPositionSkipIt) {
  auto flags = make<cls_Flags>();
  auto db = make<cls_Database>();
  for (const Ref<tmp_Database>& list : {Ref<tmp_Database>(flags), Ref<tmp_Database>(db)}) {
    auto first = make<cls_Flag>();
    first->letNAME("first");
    list->DATABASE()->IMPORT(first);
    list->DATABASE()->IMPORT(make<cls_HollowData>());
    auto last = make<cls_Flag>();
    last->letNAME("last");
    list->DATABASE()->IMPORT(last);
  }
  auto flagsCopy = make<cls_Flags>();
  flagsCopy->DATA()->COPY(flags);
  ASSERT_EQ(flagsCopy->count(), 3);
  EXPECT_EQ(flagsCopy->ITEM(Variant(int32_t{1}))->NAME(), "first");
  EXPECT_EQ(flagsCopy->ITEM(Variant(int32_t{2}))->NAME(), "");
  EXPECT_EQ(flagsCopy->ITEM(Variant(int32_t{3}))->NAME(), "last");

  auto dbCopy = make<cls_Database>();
  dbCopy->DATA()->COPY(db);
  ASSERT_EQ(dbCopy->count(), 2);
  EXPECT_EQ(std::dynamic_pointer_cast<cls_Flag>(dbCopy->ITEM(Variant(int32_t{1})))->NAME(), "first");
  EXPECT_EQ(std::dynamic_pointer_cast<cls_Flag>(dbCopy->ITEM(Variant(int32_t{2})))->NAME(), "last");
}

// Releasing the head of a chain 100,000 owners deep must not recurse once per link.
constexpr int kDeep = 100000;

TEST(DeepRelease, PropertyLists) {
  auto head = make<cls_Propertylist>();
  std::weak_ptr<cls_Propertylist> last;
  {
    Ref<cls_Propertylist> tail = head;
    for (int i = 1; i < kDeep; ++i) {
      auto next = make<cls_Propertylist>();
      tail->set("child", Variant(next));
      tail = std::move(next);
    }
    last = tail;
  }
  head.reset();
  EXPECT_TRUE(last.expired());
}

TEST(DeepRelease, CollectionsOfDataObjects) {
  auto head = make<cls_Database>();
  std::weak_ptr<cls_Database> last;
  {
    Ref<cls_Database> tail = head;
    for (int i = 1; i < kDeep; ++i) {
      auto next = make<cls_Database>();
      tail->DATABASE()->IMPORT(next);
      tail = std::move(next);
    }
    last = tail;
  }
  head.reset();
  EXPECT_TRUE(last.expired());
}

// Chains through the value fields of classes that keep any value, also objects set by code.
template <class C>
void expectChainThroughValueReleases(Variant C::*field) {
  auto head = make<C>();
  std::weak_ptr<C> last;
  {
    C* tail = head.get();
    for (int i = 1; i < kDeep; ++i) {
      auto next = make<C>();
      C* raw = next.get();
      tail->*field = Variant(ObjectRef(std::move(next)));
      tail = raw;
    }
    last = std::static_pointer_cast<C>(tail->shared_from_this());
  }
  head.reset();
  EXPECT_TRUE(last.expired()) << typeid(C).name();
}

TEST(DeepRelease, ValueFieldsOfRecordsBuiltByCode) {
  expectChainThroughValueReleases(&cls_ReportFilter::VALUE1);
  expectChainThroughValueReleases(&cls_AIPKey::VALUE);
  expectChainThroughValueReleases(&cls_TCPMessage::CONTENT);
  expectChainThroughValueReleases(&cls_GraphicCommand::EXTRA_V1);
}

// Child tags, next tags and attribute values, each linking 100,000 tags.
TEST(DeepRelease, XmlTreesBuiltByCode) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    auto head = make<cls_XMLTag>();
    std::weak_ptr<cls_XMLTag> last;
    {
      Ref<cls_XMLTag> tail = head;
      for (int i = 1; i < kDeep; ++i) {
        Ref<cls_XMLTag> next;
        if (way == 0) {
          next = tail->TAGS()->CREATE(nullptr, "child");
        } else {
          next = make<cls_XMLTag>();
          if (way == 1)
            tail->setNEXTTAG(next);
          else
            tail->PROPERTIES()->set("child", Variant(next));
        }
        tail = std::move(next);
      }
      last = tail;
    }
    head.reset();
    EXPECT_TRUE(last.expired());
  }
}

}  // namespace
}  // namespace zrv::stavik
