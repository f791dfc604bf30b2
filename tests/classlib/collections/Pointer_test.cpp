// Pointers and the pointer tool over handles: the values behind a variable's address, what 0,
// unknown numbers and a variable that is gone give, and texts and records behind memory handles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "classlib/collections/cls_PointerDouble.h"
#include "classlib/collections/cls_PointerLong.h"
#include "classlib/collections/cls_PointerTool.h"
#include "classlib/core/Services.h"
#include "platform/Dispatch.h"
#include "platform/HandleTable.h"

namespace zrv::stavik {
namespace {

HandleTable& table() { return HandleTable::instance(); }

TEST(Pointer, ReferToAVariableReadsAndWritesIt) {
  TrackedVariant l(Variant(int32_t{7}));
  auto pl = make<cls_PointerLong>();
  pl->REFER(*l);
  EXPECT_NE(pl->ADDRESS(), 0);
  EXPECT_EQ(pl->CONTENT(), 7);
  pl->letCONTENT(9);
  EXPECT_EQ(l->toLong(), 9);
  *l = Variant(int32_t{-4});  // the owner's changes are seen too
  EXPECT_EQ(pl->CONTENT(), -4);

  TrackedVariant d(Variant(2.5));
  auto pd = make<cls_PointerDouble>();
  pd->REFER(*d);
  EXPECT_DOUBLE_EQ(pd->CONTENT(), 2.5);
  pd->letCONTENT(7.25);
  EXPECT_DOUBLE_EQ(d->toDouble(), 7.25);
}

TEST(Pointer, NewPointersAndUnknownAddressesReadZeroAndTakeNoWrites) {
  auto pl = make<cls_PointerLong>();
  EXPECT_EQ(pl->ADDRESS(), 0);
  EXPECT_EQ(pl->CONTENT(), 0);
  pl->letCONTENT(5);
  EXPECT_EQ(pl->CONTENT(), 0);

  // A number that no one registered is no address, whatever it is.
  int32_t local = 3;
  const auto asNumber = static_cast<int32_t>(reinterpret_cast<intptr_t>(&local));
  for (int32_t address : {1, -1, 0x10000, 0x7FFFFFF0, asNumber}) {
    SCOPED_TRACE(address);
    auto pd = make<cls_PointerDouble>();
    pd->letADDRESS(address);
    EXPECT_EQ(pd->ADDRESS(), address);
    pd->letCONTENT(1.5);
    EXPECT_EQ(pd->CONTENT(), 0.0);
    EXPECT_EQ(mdl_Global::hPointer()->DEREFLONG(address), 0);
    EXPECT_EQ(mdl_Global::hPointer()->DEREFSTRING(address), "");
  }
  EXPECT_EQ(local, 3);
}

TEST(Pointer, CopiesShareTheAddress) {
  TrackedVariant v(Variant(int32_t{1}));
  auto a = make<cls_PointerLong>();
  auto b = make<cls_PointerLong>();
  a->REFER(*v);
  b->COPY(a);
  EXPECT_EQ(b->ADDRESS(), a->ADDRESS());
  a->letCONTENT(42);
  EXPECT_EQ(b->CONTENT(), 42);
  b->letCONTENT(43);
  EXPECT_EQ(a->CONTENT(), 43);
  EXPECT_EQ(v->toLong(), 43);
}

TEST(Pointer, AfterTheVariableIsGoneTheHandleReadsZero) {
  auto p = make<cls_PointerDouble>();
  auto other = make<cls_PointerLong>();
  {
    TrackedVariant v(Variant(3.5));
    p->REFER(*v);
    other->letADDRESS(p->ADDRESS());
    EXPECT_DOUBLE_EQ(p->CONTENT(), 3.5);
  }
  EXPECT_NE(p->ADDRESS(), 0);  // the number stays, it just reaches nothing
  EXPECT_EQ(p->CONTENT(), 0.0);
  p->letCONTENT(8.0);  // and writes go nowhere (AddressSanitizer would see a write to freed memory)
  EXPECT_EQ(p->CONTENT(), 0.0);
  EXPECT_EQ(other->CONTENT(), 0);

  // A variable whose owner ends without releasing it is gone as well.
  auto owner = std::make_shared<Variant>(int32_t{12});
  HandleTable::instance().addVariable(owner.get(), owner);
  auto q = make<cls_PointerLong>();
  q->REFER(*owner);
  EXPECT_EQ(q->CONTENT(), 12);
  owner.reset();
  EXPECT_EQ(q->CONTENT(), 0);
}

// What a script hands over is a reference to its variable: the pointer reaches the variable behind
// it, never a copy of the reference's value.
TEST(Pointer, ReferFollowsAReferenceToItsVariable) {
  TrackedVariant l(Variant(int32_t{7}));
  TrackedVariant d(Variant(2.5));
  Variant refL = Variant::ref(*l);
  Variant refD = Variant::ref(*d);
  auto pl = make<cls_PointerLong>();
  auto pd = make<cls_PointerDouble>();
  pl->REFER(refL);
  pd->REFER(refD);
  pl->letCONTENT(9);
  pd->letCONTENT(0.5);
  EXPECT_EQ(l->toLong(), 9);
  EXPECT_EQ(d->toDouble(), 0.5);
  *l = Variant(int32_t{3});
  EXPECT_EQ(pl->CONTENT(), 3);
}

TEST(Pointer, AnUnregisteredVariableIsReferredToThroughAPrivateCopy) {
  Variant plain(int32_t{7});
  auto a = make<cls_PointerLong>();
  a->REFER(plain);
  EXPECT_EQ(a->CONTENT(), 7);
  a->letCONTENT(9);
  EXPECT_EQ(plain.toLong(), 7);  // never written: its address could outlive it
  EXPECT_EQ(a->CONTENT(), 9);

  auto b = make<cls_PointerLong>();
  b->COPY(a);
  const int32_t address = a->ADDRESS();
  a.reset();
  EXPECT_EQ(b->CONTENT(), 9);  // the copy shares the cell
  auto c = make<cls_PointerLong>();
  c->letADDRESS(address);
  b.reset();
  EXPECT_EQ(c->CONTENT(), 0);  // an address alone does not keep the cell

  Variant text("abc");
  EXPECT_THROW(make<cls_PointerDouble>()->REFER(text), Error);  // no Double
}

TEST(Pointer, LateBoundCallsReachTheCallersVariable) {
  TrackedVariant v(Variant(int32_t{7}));
  ObjectRef p = ClassRegistry::instance().create("ZRV_Stavik.cls_PointerLong");
  std::vector<Variant> args{Variant::ref(*v)};
  dispatch::call(p, "REFER", CallKind::Method, args);
  EXPECT_EQ(dispatch::defaultValue(p).toLong(), 7);  // CONTENT is the default member
  dispatch::let(p, "", Variant(int32_t{11}));
  EXPECT_EQ(v->toLong(), 11);
  dispatch::let(p, "ADDRESS", Variant(int32_t{0}));
  EXPECT_EQ(dispatch::get(p, "CONTENT").toLong(), 0);
}

TEST(PointerTool, ReadsLongsAndUtf16TextsBehindMemoryHandles) {
  auto tool = mdl_Global::hPointer();
  EXPECT_EQ(tool.get(), Services::get("POINTER").get());  // the shared service

  // Two share records as the platform's enumeration lays them out: name, type, remark.
  std::vector<char16_t> name{u'd', u'o', u'c', u's', 0};
  std::vector<char16_t> remark{0x20AC, u'x', 0x4E2D, 0};  // euro sign, x, a character 1252 lacks
  HandleTable::Scoped hn(table(), table().addMemory(name.data(), name.size() * 2));
  HandleTable::Scoped hr(table(), table().addMemory(remark.data(), remark.size() * 2));
  int32_t records[6] = {hn.get(), 0, hr.get(), 0, static_cast<int32_t>(0x80000000u), 0};
  HandleTable::Scoped hb(table(), table().addMemory(records, sizeof records));

  EXPECT_EQ(tool->DEREFSTRING(tool->DEREFLONG(hb.get())), "docs");
  EXPECT_EQ(tool->DEREFSTRING(tool->DEREFLONG(hb.get() + 8)), "\x80x?");
  EXPECT_EQ(tool->DEREFLONG(hb.get() + 16), static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(tool->DEREFSTRING(tool->DEREFLONG(hb.get() + 12)), "");  // a null pointer field
  EXPECT_EQ(tool->DEREFLONG(hb.get() + 24), 0);                       // past the array
  EXPECT_EQ(tool->DEREFSTRING(0), "");

  // Texts of variables, and what a released block gives.
  TrackedVariant t(Variant("ab"));
  EXPECT_EQ(tool->DEREFSTRING(t.handle()), "ab");
  const Handle released = hn.get();
  hn.reset();
  EXPECT_EQ(tool->DEREFSTRING(released), "");
  EXPECT_EQ(dispatch::invoke(tool, "DEREFLONG", hb.get() + 16).toLong(), static_cast<int32_t>(0x80000000u));
}

}  // namespace
}  // namespace zrv::stavik
