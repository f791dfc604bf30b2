// The object factory: own names from the table, legacy property names, the class registry for
// other names, the host callback for what nobody else serves, and that outside data can only
// create registered data classes.
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "classlib/Library.h"
#include "classlib/data/cls_CoreObjects.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/app/cls_Core.h"
#include "classlib/data/DataOwner.h"
#include "classlib/data/cls_Property.h"
#include "classlib/data/cls_Propertylist.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Registry.h"

#include "tests/support/ScratchRegistry.h"

namespace zrv::stavik {

// A data class of this library that is not in the factory's table.
class cls_FactoryProbe : public Object, public DataOwner {
  ZRV_OBJECT(cls_FactoryProbe)
 public:
  cls_FactoryProbe() : DataOwner(std::string(kLibrary) + ".cls_FactoryProbe") {}
};
ZRV_CLASS(cls_FactoryProbe, kLibrary, ClassKind::Creatable, "") {}

// A data class of another library.
class cls_ForeignRecord : public Object, public DataOwner {
  ZRV_OBJECT(cls_ForeignRecord)
 public:
  cls_ForeignRecord() : DataOwner("ZRV_FactoryForeign.cls_ForeignRecord") {}
};
ZRV_CLASS(cls_ForeignRecord, "ZRV_FactoryForeign", ClassKind::Creatable, "") {}

// A creatable class that is no data class: stored data must not be able to make it.
class cls_FactoryPlain : public Object {
  ZRV_OBJECT(cls_FactoryPlain)
 public:
  cls_FactoryPlain() { ++constructed; }
  static inline int constructed = 0;
};
ZRV_CLASS(cls_FactoryPlain, "ZRV_FactoryForeign", ClassKind::Creatable, "") {}

// A host that answers the factory's callback in C++.
class FactoryHost : public Object, public tmp_Callback {
  ZRV_OBJECT(FactoryHost)
 public:
  struct Call {
    ObjectRef caller;
    std::string topic;
    Variant data1, data2;
    ObjectRef dataObject;
    bool newInstanceWasNothing = false;
  };
  std::vector<Call> calls;
  ObjectRef answer;
  bool fail = false;
  std::string askAgain;  // a name the host asks the factory for from inside its callback

  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override {
    auto objects = mdl_Global::hCore()->OBJECTS();
    calls.push_back({pCaller, pTopic, pData1, pData2, pDataObjet, objects->NEWINSTANCE == nullptr});
    if (!askAgain.empty()) mdl_ObjectServer::hCreateObject(askAgain);
    if (fail) raise(err::Framework, "HOST", "host failed");
    objects->NEWINSTANCE = answer;
    return Variant(true);
  }
};
ZRV_CLASS(FactoryHost, "ZRV_FactoryForeign", ClassKind::NotCreatable, "") {}

// A host that only offers CALLBACK by name, as script and automation hosts do.
class FactoryLateHost : public Object {
  ZRV_OBJECT(FactoryLateHost)
 public:
  std::vector<std::string> names;
  Variant CALLBACK(const ObjectRef& /*pCaller*/, const std::string& /*pTopic*/, const Variant& pData1,
                   const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
    names.push_back(pData1.toString());
    mdl_Global::hCore()->OBJECTS()->NEWINSTANCE = make<cls_FactoryProbe>();
    return Variant();
  }
};
ZRV_CLASS(FactoryLateHost, "ZRV_FactoryForeign", ClassKind::NotCreatable, "") {
  c.method("CALLBACK", &FactoryLateHost::CALLBACK,
           {"pCaller", "pTopic", "pData1", opt("pData2"), opt("pDataObjet")});
}

namespace {

// Unknown names reach the component loader, which looks them up in the registry: keep that in a
// fresh, empty registry of the test's own.
class IsolatedRegistry : public ::testing::Environment {
 public:
  void SetUp() override { registry_.emplace(); }
  void TearDown() override { registry_.reset(); }

 private:
  std::optional<test::ScratchRegistry> registry_;
};
[[maybe_unused]] ::testing::Environment* const kRegistry = ::testing::AddGlobalTestEnvironment(new IsolatedRegistry);

ObjectRef create(const std::string& name) { return mdl_ObjectServer::hCreateObject(name); }

// Installs a host callback for one test and removes it afterwards.
class Factory : public ::testing::Test {
 protected:
  void SetUp() override {
    objects = mdl_Global::hCore()->OBJECTS();
    host = make<FactoryHost>();
    objects->CALLBACK = host;
  }
  void TearDown() override {
    objects->CALLBACK = nullptr;
    objects->NEWINSTANCE = nullptr;
  }
  Ref<cls_CoreObjects> objects;
  Ref<FactoryHost> host;
};

TEST_F(Factory, OwnNamesComeFromTheTableUnderEveryOwnLibraryName) {
  struct Case {
    const char* name;
    const char* cls;
  };
  const Case cases[] = {
      {"zrv_stavik.CLS_PROPERTYLIST", "cls_Propertylist"},
      {"ZRV_Stavik.cls_Propertylist", "cls_Propertylist"},
      {"WPU_CORE.CLS_FLAG", "cls_Flag"},
      {"ZRV_CORE.cls_FlagContainer", "cls_FlagContainer"},
      {"ZRV_Controls.CLS_FLAGS", "cls_Flags"},
      {"ZRV_CoreComponents.cls_Database", "cls_Database"},
      {"wpu_whatever.cls_Collection", "cls_Collection"},
      {"WPU_PROPERTY.CLS_PROPERTY", "cls_Property"},
  };
  for (const Case& c : cases) {
    ObjectRef a = create(c.name), b = create(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->typeName(), c.cls) << c.name;
    EXPECT_FALSE(same(a, b)) << c.name << ": every request gives a new instance";
  }
  EXPECT_TRUE(host->calls.empty());
  // The legacy library text with any class text but "CLASS" is an own name: default mode.
  EXPECT_FALSE(std::dynamic_pointer_cast<cls_Property>(create("WPU_PROPERTY.CLS_PROPERTY"))->DIRECTMODE);
}

TEST_F(Factory, LegacyPropertyNamesGiveDirectMode) {
  auto p = std::dynamic_pointer_cast<cls_Property>(create("WPU_Property.Class"));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->DIRECTMODE);
  for (const char* name : {"WPU_PROPERTIES.class", "wpu_propertylist.CLASS"}) {
    auto l = std::dynamic_pointer_cast<cls_Propertylist>(create(name));
    ASSERT_NE(l, nullptr) << name;
    EXPECT_TRUE(l->DIRECTMODE) << name;
  }
  EXPECT_FALSE(make<cls_Property>()->DIRECTMODE);
  EXPECT_FALSE(make<cls_Propertylist>()->DIRECTMODE);
}

TEST_F(Factory, OtherNamesGoToTheClassRegistryAsReceived) {
  EXPECT_EQ(create("ZRV_Stavik.cls_FactoryProbe")->typeName(), "cls_FactoryProbe");  // own library, not in the table
  EXPECT_EQ(create("ZRV_FactoryForeign.cls_ForeignRecord")->typeName(), "cls_ForeignRecord");
  EXPECT_EQ(create("zrv_factoryforeign.CLS_FOREIGNRECORD")->typeName(), "cls_ForeignRecord");
  EXPECT_TRUE(host->calls.empty());
}

// Dotted names that nobody serves: Nothing without an error, the host asked with the exact name.
// Creatable classes that are no data classes, global and non-creatable classes count as unknown.
TEST_F(Factory, UnservedDottedNamesGiveNothingAndAskTheHost) {
  const int plainBefore = cls_FactoryPlain::constructed;
  const char* names[] = {
      " ZRV_Stavik.cls_Property",     // leading blank: no own library name, no registered class
      "ZRV_Stavik.cls_Property.1",    // class text CLS_PROPERTY.1 is no table key
      "Nowhere.cls_Nothing",          // unknown library
      "ZRV_Stavik.cls_String",        // creatable, but no data class
      "ZRV_FactoryForeign.cls_FactoryPlain",
      "ZRV_Stavik.sys_Global",        // the thread's global object is never handed out
      "ZRV_Stavik.cls_CoreObjects",   // not creatable
      ".",
  };
  for (const char* name : names) {
    host->calls.clear();
    EXPECT_EQ(create(name), nullptr) << name;
    ASSERT_EQ(host->calls.size(), 1u) << name;
    const auto& call = host->calls[0];
    EXPECT_EQ(call.topic, "CREATEOBJECT");
    EXPECT_EQ(call.data1.toString(), name);  // as received: case and blanks kept
    EXPECT_TRUE(call.data2.isMissing());
    EXPECT_EQ(call.dataObject, nullptr);
    EXPECT_TRUE(same(call.caller, mdl_Global::hCore()));
  }
  // The plain class was found in the registry and refused once made; nothing of it was kept.
  EXPECT_LE(cls_FactoryPlain::constructed - plainBefore, 1);

  objects->CALLBACK = nullptr;
  EXPECT_EQ(create("Nowhere.cls_Nothing"), nullptr);  // no host: Nothing, no error
}

// The table's examples: made from the table once their classes are built into the library; until
// then the name falls through to the later steps like any unknown name.
TEST_F(Factory, TableExamplesAreMadeOnceTheirClassesExistAndFallThroughBefore) {
  struct Case {
    const char* name;
    const char* cls;
  };
  const Case cases[] = {
      {"zrv_stavik.CLS_COLLECTIONINT", "cls_CollectionInt"}, {"ZRV_Stavik.cls_CollectionInt", "cls_CollectionInt"},
      {"ZRV_Stavik.cls_Matrix", "cls_MathMatrix"},           {"WPU_CORE.CLS_USER", "cls_RSUser"},
      {"ZRV_CORE.cls_RSUser", "cls_RSUser"},                 {"ZRV_Stavik.cls_Table", "cls_Table"},
      {"ZRV_Controls.CLS_XMLTAG", "cls_XMLTag"},            {"WPU_X.cls_DialogUniversalItem", "cls_DialogUniversalItem"},
  };
  for (const Case& c : cases) {
    host->calls.clear();
    const bool built = ClassRegistry::instance().find(std::string(kLibrary) + "." + c.cls) != nullptr;
    ObjectRef o = create(c.name);
    if (built) {
      ASSERT_NE(o, nullptr) << c.name;
      EXPECT_EQ(o->typeName(), c.cls) << c.name;
      EXPECT_TRUE(host->calls.empty()) << c.name;
    } else {
      EXPECT_EQ(o, nullptr) << c.name;
      ASSERT_EQ(host->calls.size(), 1u) << c.name;
      EXPECT_EQ(host->calls[0].data1.toString(), c.name);
    }
  }
}

TEST_F(Factory, TheHostAnswersThroughNewInstance) {
  auto answer = make<cls_FactoryProbe>();
  host->answer = answer;
  objects->NEWINSTANCE = make<cls_FactoryProbe>();  // left over from an earlier request
  EXPECT_TRUE(same(create("Host.cls_Thing"), answer));
  ASSERT_EQ(host->calls.size(), 1u);
  EXPECT_TRUE(host->calls[0].newInstanceWasNothing);
  EXPECT_TRUE(same(objects->NEWINSTANCE, answer));  // kept until the next request

  host->answer = nullptr;
  EXPECT_EQ(create("Host.cls_Thing"), nullptr);
  EXPECT_EQ(objects->NEWINSTANCE, nullptr);

  host->fail = true;
  EXPECT_NO_THROW(EXPECT_EQ(create("Host.cls_Thing"), nullptr));
}

TEST_F(Factory, ALateBoundHostIsCalledByName) {
  auto late = make<FactoryLateHost>();
  objects->CALLBACK = late;
  ObjectRef o = create("Script.cls_Whatever");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->typeName(), "cls_FactoryProbe");
  EXPECT_EQ(late->names, std::vector<std::string>{"Script.cls_Whatever"});
}

TEST_F(Factory, AHostThatAsksTheFactoryAgainEnds) {
  host->askAgain = "Host.cls_Loop";
  EXPECT_EQ(create("Host.cls_Loop"), nullptr);
  EXPECT_GT(host->calls.size(), 1u);
  EXPECT_LT(host->calls.size(), 10u);
}

TEST_F(Factory, NamesWithoutAPointUseTheRegistryAndRaiseItsError) {
  const ClassInfo* info = ClassRegistry::instance().find("ZRV_Stavik.cls_Property");
  ASSERT_NE(info, nullptr);
  ObjectRef byClsid = create(info->clsid().toString());
  ASSERT_NE(byClsid, nullptr);
  EXPECT_EQ(byClsid->typeName(), "cls_Property");

  const ClassInfo* plain = ClassRegistry::instance().find("ZRV_FactoryForeign.cls_FactoryPlain");
  ASSERT_NE(plain, nullptr);
  for (const std::string& name : {std::string("NoSuchThing"), std::string(), plain->clsid().toString()}) {
    try {
      objects->CREATE(name);
      ADD_FAILURE() << "no error for '" << name << "'";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::CannotCreate) << name;
    }
  }
  EXPECT_TRUE(host->calls.empty());  // the host is not asked for names without a point
}

TEST_F(Factory, TheCoreObjectsAreReachedLateBound) {
  ObjectRef global = ClassRegistry::instance().create("ZRV_Stavik.sys_Global");
  ObjectRef core = dispatch::get(global, "CORE").toObject();
  EXPECT_TRUE(same(core, mdl_Global::hCore()));
  ObjectRef objs = dispatch::get(core, "OBJECTS").toObject();
  EXPECT_TRUE(same(objs, objects));
  EXPECT_TRUE(same(dispatch::get(objs, "CALLBACK").toObject(), host));
  ObjectRef made = dispatch::invoke(objs, "CREATE", "ZRV_Stavik.cls_Flag").toObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->typeName(), "cls_Flag");
  dispatch::set(objs, "CALLBACK", nullptr);
  EXPECT_EQ(objects->CALLBACK, nullptr);
}

TEST_F(Factory, EachThreadHasItsOwnCallback) {
  ObjectRef otherObjects, made;
  std::thread t([&] {
    otherObjects = mdl_Global::hCore()->OBJECTS();
    made = create("Host.cls_Thing");
  });
  t.join();
  EXPECT_FALSE(same(otherObjects, objects));
  EXPECT_EQ(made, nullptr);
  EXPECT_TRUE(host->calls.empty());
}

// Every creatable data class of the library is made again from the name in its ACTIVEX.
TEST(FactoryCoverage, EveryCreatableDataClassOfTheLibraryIsRecreatedByItsName) {
  int checked = 0;
  for (const ClassInfo* info : ClassRegistry::instance().classesOf(kLibrary)) {
    if (info->kind() != ClassKind::Creatable || !info->factory()) continue;
    auto data = as<tmp_Data>(info->factory()());
    if (!data) continue;
    const std::string name = data->DATA()->ACTIVEX();
    EXPECT_EQ(name, std::string(kLibrary) + "." + info->name());
    ObjectRef again = mdl_ObjectServer::hCreateObject(name);
    ASSERT_NE(again, nullptr) << name;
    EXPECT_EQ(again->typeName(), info->name());
    ++checked;
  }
  EXPECT_GE(checked, 6);  // property, property list, flag, flags, flag container, database at least
}

}  // namespace
}  // namespace zrv::stavik
