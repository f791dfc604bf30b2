#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/ClassRegistry.h"
#include "platform/Declare.h"
#include "platform/Error.h"
#include "tests/support/Helpers.h"

// Sample classes in the shape every framework class takes.
class cls_TestList : public zrv::Object {
  ZRV_OBJECT(cls_TestList)
 public:
  std::vector<std::string> items;

  int32_t count() const { return static_cast<int32_t>(items.size()); }
  std::string ITEM(int32_t pIndex) const {
    return pIndex >= 1 && pIndex <= count() ? items[static_cast<size_t>(pIndex - 1)] : std::string();
  }
  void letITEM(int32_t pIndex, const std::string& pValue) {
    if (pIndex >= 1 && pIndex <= count()) items[static_cast<size_t>(pIndex - 1)] = pValue;
  }
  // Optional parameters with and without defaults, and a named argument target.
  int32_t add(const std::string& pText, bool pTrim, const zrv::Variant& pBefore) {
    std::string t = pText;
    if (pTrim) {
      t.erase(0, t.find_first_not_of(' '));
      t.erase(t.find_last_not_of(' ') + 1);
    }
    if (!pBefore.isMissing() && pBefore.toLong() >= 1 && pBefore.toLong() <= count())
      items.insert(items.begin() + (pBefore.toLong() - 1), t);
    else
      items.push_back(t);
    return count();
  }
  // By-reference results: a typed one and a variant one.
  bool SPLIT(const std::string& pText, std::string& rFirst, zrv::Variant& rRest) {
    auto comma = pText.find(',');
    rFirst = pText.substr(0, comma);
    rRest = comma == std::string::npos ? zrv::Variant() : zrv::Variant(pText.substr(comma + 1));
    return comma != std::string::npos;
  }
  // A parameter array whose elements write into the caller's variables.
  int32_t FILL(const std::string& pText, zrv::ParamArray rData) {
    int32_t n = 0;
    for (zrv::Variant& v : rData) v.let(zrv::Variant(pText + std::to_string(++n)));
    return n;
  }
  // A property with an optional index before its value.
  std::string MARK(const zrv::Variant& pWhere) const { return pWhere.isMissing() ? mark : mark + "@" + pWhere.toString(); }
  void letMARK(const zrv::Variant& pWhere, const std::string& pValue) {
    mark = pWhere.isMissing() ? pValue : pValue + "@" + pWhere.toString();
  }
  std::string mark;
  zrv::Ref<cls_TestList> CLONE() const {
    auto c = zrv::make<cls_TestList>();
    c->items = items;
    return c;
  }
  void CLEAR() { items.clear(); }
  // Members whose work runs out of memory.
  void GROW() { throw std::bad_alloc(); }
  std::string BIGTEXT() const { throw std::bad_alloc(); }
  // Members whose library code fails with exceptions of the standard library.
  void READFOLDER() { throw std::ios_base::failure("basic_filebuf::underflow error reading the file: Is a directory"); }
  void LISTMISSING() {
    throw std::filesystem::filesystem_error("directory_iterator::directory_iterator", "/nowhere",
                                            std::make_error_code(std::errc::no_such_file_or_directory));
  }
  void PICK() { (void)items.at(1000); }
};

ZRV_CLASS(cls_TestList, "ZRV_Test", zrv::ClassKind::Creatable, "{6B1C2A10-0000-4000-8000-000000000001}") {
  c.get("count", &cls_TestList::count);
  c.prop("ITEM", &cls_TestList::ITEM, &cls_TestList::letITEM, {"pIndex"});
  c.method("add", &cls_TestList::add, {"pText", zrv::opt("pTrim", true), zrv::opt("pBefore")});
  c.method("SPLIT", &cls_TestList::SPLIT, {"pText", "rFirst", "rRest"});
  c.method("FILL", &cls_TestList::FILL, {"pText", "rData"});
  c.method("CLONE", &cls_TestList::CLONE);
  c.prop("MARK", &cls_TestList::MARK, &cls_TestList::letMARK, {zrv::opt("pWhere")});
  c.defaultMember("ITEM");
  c.method("CLEAR", &cls_TestList::CLEAR);
  c.get("COPY", &cls_TestList::CLONE);
  c.method("GROW", &cls_TestList::GROW);
  c.get("BIGTEXT", &cls_TestList::BIGTEXT);
  c.method("READFOLDER", &cls_TestList::READFOLDER);
  c.method("LISTMISSING", &cls_TestList::LISTMISSING);
  c.method("PICK", &cls_TestList::PICK);
}

class cls_TestHandedOut : public zrv::Object {
  ZRV_OBJECT(cls_TestHandedOut)
};
ZRV_CLASS(cls_TestHandedOut, "ZRV_Test", zrv::ClassKind::NotCreatable, "") {}

class cls_TestGreedy : public zrv::Object {
  ZRV_OBJECT(cls_TestGreedy)
 public:
  cls_TestGreedy() { throw std::bad_alloc(); }
};
ZRV_CLASS(cls_TestGreedy, "ZRV_Test", zrv::ClassKind::Creatable, "") {}

class cls_TestGlobal : public zrv::Object {
  ZRV_OBJECT(cls_TestGlobal)
 public:
  std::string GREETING() const { return "Hallo"; }
};
ZRV_CLASS(cls_TestGlobal, "ZRV_Test", zrv::ClassKind::Global, "") { c.get("GREETING", &cls_TestGlobal::GREETING); }

// A companion that raises events to its owner, and the owner that answers them.
class cls_TestCompanion : public zrv::Object {
  ZRV_OBJECT(cls_TestCompanion)
 public:
  zrv::Event<const std::string&, int32_t&> Compare;
  int32_t COMPARE(const std::string& pOther) {
    int32_t result = -66;  // stays when nobody answers
    Compare.raise(pOther, result);
    return result;
  }
};
ZRV_CLASS(cls_TestCompanion, "ZRV_Test", zrv::ClassKind::Creatable, "") {
  c.method("COMPARE", &cls_TestCompanion::COMPARE, {"pOther"});
  c.event("Compare", &cls_TestCompanion::Compare, {"pOther", "pcCompare"});
}

class cls_TestOwner : public zrv::Object {
  ZRV_OBJECT(cls_TestOwner)
 public:
  cls_TestOwner() : data(zrv::make<cls_TestCompanion>()) {
    answer_ = data->Compare.connect([this](const std::string& other, int32_t& result) {
      result = other == name ? 0 : 1;
    });
  }
  zrv::Ref<cls_TestCompanion> data;
  std::string name = "me";

 private:
  zrv::ScopedConnection answer_;
};
ZRV_CLASS(cls_TestOwner, "ZRV_Test", zrv::ClassKind::Creatable, "") {}

class cls_TestNode : public zrv::Object {
  ZRV_OBJECT(cls_TestNode)
 public:
  zrv::WeakLink<cls_TestNode> parent;  // does not keep the parent alive
  std::vector<zrv::Ref<cls_TestNode>> children;
  zrv::Ref<cls_TestNode> PARENT() const { return parent.get(); }
};
ZRV_CLASS(cls_TestNode, "ZRV_Test", zrv::ClassKind::Creatable, "") { c.get("PARENT", &cls_TestNode::PARENT); }

// Members whose interface fixes their identifiers, beside one that has only its slot.
class cls_TestFixedIds : public zrv::Object {
  ZRV_OBJECT(cls_TestFixedIds)
 public:
  std::string TEXT = "t";
  int32_t SLOTONLY() const { return 7; }
  std::string ECHO(const std::string& p) { return p + "!"; }
};
ZRV_CLASS(cls_TestFixedIds, "ZRV_Test", zrv::ClassKind::Creatable, "") {
  c.field("TEXT", &cls_TestFixedIds::TEXT).id("TEXT", 0x68030009);
  c.get("SLOTONLY", &cls_TestFixedIds::SLOTONLY);
  c.method("ECHO", &cls_TestFixedIds::ECHO, {"p"}).id("ECHO", 0x6003003B);
}

namespace zrv {
namespace {

using test::errorOf;

ObjectRef newList() { return ClassRegistry::instance().create("zrv_test.CLS_TESTLIST"); }

TEST(Dispatch, MembersAreFoundByNameWithoutRegardToCaseInSlotOrder) {
  ObjectRef o = newList();
  EXPECT_EQ(o->typeName(), "cls_TestList");
  const ClassInfo& ci = o->classInfo();
  EXPECT_EQ(ci.progId(), "ZRV_Test.cls_TestList");
  EXPECT_EQ(ci.member("Count")->dispId, 1);
  EXPECT_EQ(ci.member("ITEM")->dispId, 2);
  EXPECT_EQ(ci.member("clone")->dispId, 6);
  EXPECT_EQ(errorOf([&] { dispatch::invoke(o, "NOSUCH"); }), err::NoMember);
}

TEST(Dispatch, FixedIdentifiersFindTheirMembersAndOthersKeepTheirSlots) {
  ObjectRef o = ClassRegistry::instance().create("ZRV_Test.cls_TestFixedIds");
  const ClassInfo& ci = o->classInfo();
  EXPECT_EQ(ci.member(0x68030009), ci.member("TEXT"));
  EXPECT_EQ(ci.member("SLOTONLY")->fixedId, 0);
  EXPECT_EQ(ci.member(ci.member("SLOTONLY")->dispId), ci.member("SLOTONLY"));

  Variant v[] = {Variant("new")};
  dispatch::call(o, 0x68030009, CallKind::Let, v);
  EXPECT_EQ(dispatch::call(o, 0x68030009, CallKind::Get).toString(), "new");
  Variant a[] = {Variant("x")};
  EXPECT_EQ(dispatch::call(o, 0x6003003B, CallKind::Method, a).toString(), "x!");
  EXPECT_EQ(dispatch::call(o, ci.member("SLOTONLY")->dispId, CallKind::Get).toLong(), 7);
  EXPECT_EQ(errorOf([&] { dispatch::call(o, 0x68030001, CallKind::Get); }), err::NoMember);

  // An identifier is given once, to a member that is declared.
  ClassInfo table("cls_Probe", "ZRV_Test", ClassKind::Creatable, Guid{}, Guid{});
  table.addMember("A");
  table.addMember("B");
  table.setFixedId("A", 5);
  EXPECT_THROW(table.setFixedId("B", 5), std::logic_error);
  EXPECT_THROW(table.setFixedId("C", 6), std::logic_error);
}

// A class whose member table grows while an object of it is called by member names.
class GrowingClass : public Object {
 public:
  static ClassInfo& table() {
    static ClassInfo ci("GrowingClass", "ZRV_Test", ClassKind::NotCreatable, Guid{}, Guid{});
    return ci;
  }
  const ClassInfo& classInfo() const override { return table(); }
};

TEST(Dispatch, CallsByNameFollowAClassTableThatChanges) {
  auto add = [](const std::string& name, int32_t value) {
    GrowingClass::table().addMember(name).method.call = [value](Object&, CallFrame&) { return Variant(value); };
  };
  ObjectRef o = std::make_shared<GrowingClass>();
  EXPECT_EQ(errorOf([&] { dispatch::invoke(o, "First"); }), err::NoMember);
  add("First", 1);
  EXPECT_EQ(dispatch::invoke(o, "First").toLong(), 1);
  // The table's storage moves as it grows: a call by the same name must find the member anew.
  for (int32_t i = 0; i < 64; ++i) add("M" + std::to_string(i), i);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(dispatch::invoke(o, "First").toLong(), 1);
    EXPECT_EQ(dispatch::invoke(o, "FIRST").toLong(), 1);
    EXPECT_EQ(dispatch::invoke(o, std::string("m") + "63").toLong(), 63);
  }
  // Another class answers its own member of the same name.
  ObjectRef list = newList();
  EXPECT_EQ(errorOf([&] { dispatch::invoke(list, "First"); }), err::NoMember);
  EXPECT_EQ(dispatch::invoke(o, "First").toLong(), 1);
}

TEST(Dispatch, OptionalAndNamedArguments) {
  ObjectRef o = newList();
  EXPECT_EQ(dispatch::invoke(o, "ADD", " a ").toLong(), 1);  // pTrim defaults to True
  EXPECT_EQ(dispatch::invoke(o, "ITEM", 1).toString(), "a");

  std::vector<Variant> args{Variant(" b ")};
  std::vector<NamedArg> named{{"ptrim", Variant(false)}};
  dispatch::call(o, "add", CallKind::Method, args, named);
  EXPECT_EQ(dispatch::invoke(o, "item", 2).toString(), " b ");

  // A missing argument in the middle takes the default; the named one after it still applies.
  std::vector<Variant> args2{Variant("c"), Variant::missing()};
  std::vector<NamedArg> before{{"pBefore", Variant(1)}};
  dispatch::call(o, "add", CallKind::Method, args2, before);
  EXPECT_EQ(dispatch::invoke(o, "ITEM", 1).toString(), "c");

  EXPECT_EQ(errorOf([&] { dispatch::invoke(o, "add"); }), err::ArgumentNotOptional);
  EXPECT_EQ(errorOf([&] { dispatch::invoke(o, "add", "x", true, 1, 2); }), err::WrongArguments);
  std::vector<NamedArg> wrong{{"pNope", Variant(1)}};
  std::vector<Variant> one{Variant("x")};
  EXPECT_EQ(errorOf([&] { dispatch::call(o, "add", CallKind::Method, one, wrong); }), err::NamedArgumentNotFound);
  // Arguments convert to the declared type or fail with the platform's error.
  EXPECT_EQ(errorOf([&] { dispatch::invoke(o, "add", "x", "perhaps"); }), err::TypeMismatch);
}

TEST(Dispatch, ByReferenceArgumentsWriteIntoTheCallersVariables) {
  ObjectRef o = newList();
  std::string first;
  Variant rest;
  int32_t typedRest = 0;
  std::vector<Variant> args{Variant("1,2"), Variant::ref(first), Variant::ref(rest)};
  EXPECT_TRUE(dispatch::call(o, "SPLIT", CallKind::Method, args).toBool());
  EXPECT_EQ(first, "1");
  EXPECT_EQ(rest.toString(), "2");
  // A Variant parameter bound to a typed variable converts on the way back.
  std::vector<Variant> args2{Variant("3,4"), Variant::ref(first), Variant::ref(typedRest)};
  dispatch::call(o, "SPLIT", CallKind::Method, args2);
  EXPECT_EQ(typedRest, 4);
  // Values passed without a reference receive the result in the argument list itself.
  std::vector<Variant> args3{Variant("5,6"), Variant(), Variant()};
  dispatch::call(o, "SPLIT", CallKind::Method, args3);
  EXPECT_EQ(args3[1].toString(), "5");
}

TEST(Dispatch, ParameterArraysReachEveryTrailingArgument) {
  ObjectRef o = newList();
  std::string a;
  int32_t b = 0;
  Variant c;
  std::vector<Variant> args{Variant("7"), Variant::ref(a), Variant::ref(b), Variant::ref(c)};
  EXPECT_EQ(dispatch::call(o, "FILL", CallKind::Method, args).toLong(), 3);
  EXPECT_EQ(a, "71");
  EXPECT_EQ(b, 72);
  EXPECT_EQ(c.toString(), "73");
  EXPECT_EQ(dispatch::invoke(o, "FILL", "x").toLong(), 0);
}

TEST(Dispatch, DefaultMemberAndPropertyAssignment) {
  auto list = std::static_pointer_cast<cls_TestList>(newList());
  list->items = {"x", "y"};
  ObjectRef o = list;
  std::vector<Variant> two{Variant(2)};
  EXPECT_EQ(dispatch::call(o, "", CallKind::Get, two).toString(), "y");
  std::vector<Variant> letArgs{Variant(1), Variant("z")};
  dispatch::call(o, "ITEM", CallKind::Let, letArgs);
  EXPECT_EQ(list->items[0], "z");
  EXPECT_EQ(errorOf([&] { dispatch::let(o, "count", Variant(3)); }), err::WrongArguments);
  // Arguments after a property without parameters go to the default member of its result.
  EXPECT_EQ(dispatch::get(o, "COPY", two).toString(), "y");
  EXPECT_EQ(dispatch::call(o, "copy", CallKind::Method, two).toString(), "y");
  // A variant holding an object converts through the default member only when it has one.
  EXPECT_EQ(errorOf([] { Variant(make<cls_TestHandedOut>()).toString(); }), err::NoMember);
}

// A method is no property: arguments it has no parameters for are refused (450) before it runs,
// however it is called, and never handed to what it returns.
TEST(Dispatch, MethodsGivenTooManyArgumentsDoNotRun) {
  auto list = std::static_pointer_cast<cls_TestList>(newList());
  list->items = {"x", "y"};
  ObjectRef o = list;
  for (CallKind kind : {CallKind::Method, CallKind::Get}) {
    std::vector<Variant> one{Variant(1)};
    EXPECT_EQ(errorOf([&] { dispatch::call(o, "CLEAR", kind, one); }), err::WrongArguments);
    EXPECT_EQ(errorOf([&] { dispatch::call(o, "CLONE", kind, one); }), err::WrongArguments);
    std::vector<NamedArg> named{{"pIndex", Variant(1)}};
    EXPECT_EQ(errorOf([&] { dispatch::call(o, "CLEAR", kind, {}, named); }), err::NamedArgumentNotFound);
  }
  EXPECT_EQ(list->count(), 2);
  dispatch::invoke(o, "CLEAR");
  EXPECT_EQ(list->count(), 0);
}

// Running out of memory inside a member (or a constructor, for creation by name) reaches a
// late-bound caller as the platform's error 7.
TEST(Dispatch, OutOfMemoryInAMemberIsError7) {
  ObjectRef o = newList();
  std::vector<Variant> one{Variant(1)};
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { dispatch::invoke(o, "GROW"); },
           [&] { dispatch::get(o, "BIGTEXT"); },
           [&] { dispatch::get(o, "BIGTEXT", one); },  // the property's result would take the index
           [&] { dispatch::call(o, o->classInfo().member("GROW")->dispId, CallKind::Method); },
           [] { ClassRegistry::instance().create("ZRV_Test.cls_TestGreedy"); },
       }) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::OutOfMemory);
      EXPECT_EQ(e.description(), "Out of memory");
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "std::bad_alloc escaped";
    }
  }
}

// No other exception of the library crosses a late-bound call either: file and stream failures
// reach the caller as error 75, anything else as 51, with the library's text.
TEST(Dispatch, StandardLibraryExceptionsInAMemberArriveAsPlatformErrors) {
  ObjectRef o = newList();
  const struct {
    const char* member;
    int32_t number;
    const char* text;
  } cases[] = {
      {"READFOLDER", err::PathFileAccess, "Is a directory"},
      {"LISTMISSING", err::PathFileAccess, "/nowhere"},
      {"PICK", 51, "vector"},
  };
  for (const auto& c : cases) {
    try {
      dispatch::invoke(o, c.member);
      ADD_FAILURE() << c.member << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number) << c.member;
      EXPECT_NE(e.description().find(c.text), std::string::npos) << c.member << ": " << e.description();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.member << ": " << e.what() << " escaped";
    }
  }
}

TEST(Dispatch, AssignmentsGiveTheirValueToTheLastParameterWhenOptionalIndexesAreLeftOut) {
  auto list = std::static_pointer_cast<cls_TestList>(newList());
  ObjectRef o = list;
  dispatch::let(o, "MARK", Variant("x"));
  EXPECT_EQ(list->mark, "x");
  std::vector<Variant> both{Variant(2), Variant("y")};
  dispatch::call(o, "MARK", CallKind::Let, both);
  EXPECT_EQ(list->mark, "y@2");
}

TEST(Dispatch, ClassKindsDecideCreationByName) {
  auto& reg = ClassRegistry::instance();
  EXPECT_NE(reg.create("{6B1C2A10-0000-4000-8000-000000000001}"), nullptr);
  EXPECT_EQ(errorOf([&] { reg.create("ZRV_Test.cls_TestHandedOut"); }), err::CannotCreate);
  EXPECT_EQ(errorOf([&] { reg.create("ZRV_Test.cls_Unknown"); }), err::CannotCreate);
  // A global class: one instance per thread, members found without naming the object.
  ObjectRef g1 = reg.create("ZRV_Test.cls_TestGlobal");
  EXPECT_TRUE(same(g1, reg.create("ZRV_Test.cls_TestGlobal")));
  ObjectRef other;
  std::thread([&] { other = reg.create("ZRV_Test.cls_TestGlobal"); }).join();
  EXPECT_FALSE(same(g1, other));
  const ClassInfo* owner = reg.findGlobalMember("greeting");
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(dispatch::get(reg.globalInstance(*owner), "GREETING").toString(), "Hallo");
  // Classes without a given identifier get a stable one made from their name.
  EXPECT_EQ(reg.find("ZRV_Test.cls_TestGlobal")->clsid(), Guid::fromName("ZRV_Test.cls_TestGlobal"));
}

TEST(Events, ByReferenceParametersAnsweredAndUnanswered) {
  auto owner = make<cls_TestOwner>();
  EXPECT_EQ(owner->data->COMPARE("me"), 0);
  EXPECT_EQ(owner->data->COMPARE("you"), 1);
  // Once the owner is gone its handler is disconnected and the sentinel shows through.
  auto companion = owner->data;
  owner.reset();
  EXPECT_EQ(companion->COMPARE("me"), -66);
}

TEST(Events, LateBoundHandlersConnectByNameAndWriteThrough) {
  auto companion = make<cls_TestCompanion>();
  std::string seen;
  Connection c = dispatch::connect(companion, "COMPARE", [&](std::span<Variant> args) {
    seen = args[0].toString();
    args[1].let(Variant("5"));
  });
  EXPECT_EQ(companion->COMPARE("abc"), 5);
  EXPECT_EQ(seen, "abc");
  c.disconnect();
  EXPECT_EQ(companion->COMPARE("abc"), -66);
  EXPECT_EQ(errorOf([&] { dispatch::connect(companion, "Nope", [](std::span<Variant>) {}); }), err::NoMember);
}

TEST(Events, HandlersMayDisconnectWhileTheEventIsRaised) {
  Event<int32_t&> e;
  Connection first, second;
  first = e.connect([&](int32_t& n) {
    n += 1;
    first.disconnect();
    second.disconnect();
  });
  second = e.connect([](int32_t& n) { n += 100; });
  int32_t n = 0;
  EXPECT_EQ(e.raise(n), 1u);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(e.raise(n), 0u);
  EXPECT_FALSE(e.hasSubscribers());
}

TEST(Objects, WeakLinksReadNothingOnceTheTargetIsGone) {
  auto parent = make<cls_TestNode>();
  auto child = make<cls_TestNode>();
  child->parent = parent;
  parent->children.push_back(child);
  EXPECT_TRUE(same(child->PARENT(), parent));
  EXPECT_TRUE(same(dispatch::get(child, "PARENT").toObject(), parent));
  parent.reset();  // the child's link held nothing alive
  EXPECT_EQ(child->PARENT(), nullptr);
  EXPECT_TRUE(dispatch::get(child, "PARENT").isNothing());
}

TEST(Objects, AnOwnerBreaksAStrongCycleWhenReleased) {
  // Strong links both ways keep each other alive until the owner clears its side.
  struct Probe {
    std::weak_ptr<cls_TestNode> a;
  } probe;
  {
    auto a = make<cls_TestNode>();
    auto b = make<cls_TestNode>();
    a->children.push_back(b);
    b->children.push_back(a);
    probe.a = a;
    a->children.clear();  // the owner's release breaks the cycle
  }
  EXPECT_TRUE(probe.a.expired());
}

}  // namespace
}  // namespace zrv
