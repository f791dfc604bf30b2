// Vectors and matrices: their arithmetic, message text, records and packages.
#include <gtest/gtest.h>

#include <cmath>

#include "classlib/data/cls_File.h"
#include "engineclasses/cls_GEVector.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "tests/engineclasses/EngineTesting.h"
#include "tests/support/MemoryStream.h"

namespace zrv::lomast {
namespace {

using etest::errorOf;

// Gives each call a new object holding only coordinates; a test that needs a TAG or an identifier
// sets it afterwards, so leftovers from another test cannot reach it.
Ref<cls_GEVector> vec(double x, double y, double z) {
  auto v = make<cls_GEVector>();
  v->FILL(x, y, z);
  return v;
}

// The null check ends this helper only, not the test that called it, so a test that uses the same
// handle afterwards still needs its own check. The tolerance is absolute: near 1e10 neighbouring
// doubles lie about 2e-6 apart, so the default 1e-9 demands exact equality there.
void expectVector(const Ref<cls_GEVector>& v, double x, double y, double z, double tolerance = 1e-9) {
  ASSERT_TRUE(v);
  EXPECT_NEAR(v->x, x, tolerance);
  EXPECT_NEAR(v->y, y, tolerance);
  EXPECT_NEAR(v->Z, z, tolerance);
}

TEST(Vector, NewValuesAndArithmetic) {
  auto v = make<cls_GEVector>();
  EXPECT_EQ(v->ID(), 0);
  EXPECT_EQ(v->TAG, 0);
  EXPECT_EQ(v->LENGTH(), 0);
  // VMUL is the cross product, right-handed: x cross y gives +z. Swapping the operands would turn
  // the sign.
  expectVector(vec(1, 0, 0)->VMUL(vec(0, 1, 0)), 0, 0, 1);
  // Parallel operands cancel in each component, the first being 2*6 - 3*4 = 0.
  expectVector(vec(1, 2, 3)->VMUL(vec(2, 4, 6)), 0, 0, 0);
  // SMUL is the dot product, zero here because the vectors are perpendicular.
  EXPECT_EQ(vec(1, 0, 0)->SMUL(vec(0, 5, 0)), 0);
  expectVector(vec(1, 2, 3)->ADD(vec(1, 1, 1)), 2, 3, 4);
  expectVector(vec(1, 2, 3)->SUBTRACT(vec(1, 1, 1)), 0, 1, 2);
  expectVector(vec(1, 2, 3)->MUL(2), 2, 4, 6);
  EXPECT_DOUBLE_EQ(vec(3, 4, 0)->LENGTH(), 5);
  auto self = vec(1, 2, 3);
  expectVector(self->ADD(self), 2, 4, 6);  // an argument may be the object itself
  // Results are new and plain: no identifier, no tag.
  auto tagged = vec(1, 1, 1);
  // Both values differ from zero, so a result that inherited either from its operands would show
  // below.
  tagged->TAG = 7;
  tagged->letID(9);
  auto sum = tagged->ADD(tagged);
  EXPECT_EQ(sum->TAG, 0);
  EXPECT_EQ(sum->ID(), 0);
  EXPECT_EQ(errorOf([&] { tagged->ADD(nullptr); }), err::ObjectNotSet);
}

TEST(Vector, FloatingFaultsRaiseInsteadOfGivingInfinities) {
  auto big = vec(1e308, 1e308, 0);
  // 1e308 + 1e308 passes the largest double, about 1.8e308. IEEE arithmetic would quietly give
  // infinity, so the error has to be raised by the vector class.
  EXPECT_EQ(errorOf([&] { big->ADD(big); }), err::Overflow);
  EXPECT_EQ(errorOf([&] { big->MUL(10); }), err::Overflow);
  // Infinity minus infinity has no value (NaN), which is reported under a different error than a
  // result that is merely too large.
  auto inf = vec(INFINITY, 0, 0);
  EXPECT_EQ(errorOf([&] { inf->SUBTRACT(inf); }), err::InvalidCall);
}

TEST(Vector, DefaultMemberCopiesCoordinatesOnly) {
  auto a = vec(1, 2, 3);
  auto b = vec(0, 0, 0);
  b->TAG = 5;
  b->letID(4);
  // The empty member name addresses the default member, so this is the late-bound form of
  // assigning one vector to another. TAG 5 and identifier 4 differ from those of the source, which
  // makes an unwanted copy of them visible.
  dispatch::let(b, "", Variant(ObjectRef(a)));
  expectVector(b, 1, 2, 3);
  EXPECT_EQ(b->TAG, 5);
  EXPECT_EQ(b->ID(), 4);
  // COPY belongs to the object behind DATA(), so late binding does not find it on the vector
  // itself.
  EXPECT_EQ(errorOf([&] { dispatch::get(b, "COPY"); }), err::NoMember);
}

TEST(Vector, DataCopyTakesEveryFieldThroughHandlerAndPackage) {
  auto a = vec(1.5, -2, 3);
  a->TAG = 11;
  a->letID(42);
  auto b = make<cls_GEVector>();
  // Unlike the default member, this copy carries TAG and the identifier too.
  b->DATA()->COPY(a);
  expectVector(b, 1.5, -2, 3);
  EXPECT_EQ(b->TAG, 11);
  EXPECT_EQ(b->ID(), 42);
  // A spawned instance is of the same class.
  auto spawned = std::dynamic_pointer_cast<cls_GEVector>(stavik::objectOf(a->DATA()->SPAWN()));
  EXPECT_TRUE(spawned);
  EXPECT_EQ(a->DATA()->ACTIVEX(), "ZRV_Lomast.cls_GEVector");
}

TEST(Vector, RecordsOfVersions10And11) {
  test::MemoryStream s;
  auto v = vec(1, 2, 3);
  v->TAG = 8;
  v->letID(6);
  // The deleter does nothing because the stream lives on the stack; a normal shared pointer would
  // delete it. The stream must therefore outlive the handle.
  v->DATA()->STORE(std::shared_ptr<stavik::tmp_FileIO>(&s, [](auto*) {}));
  // Item 0 is the version, 1 the identifier, 2 to 4 the coordinates and 5 the TAG.
  ASSERT_EQ(s.items.size(), 6u);
  EXPECT_EQ(s.items[0].toString(), "1.1");
  EXPECT_EQ(s.items[1].toLong(), 6);
  EXPECT_EQ(s.items[5].toLong(), 8);
  auto fileOf = [](test::MemoryStream& m) { return std::shared_ptr<stavik::tmp_FileIO>(&m, [](auto*) {}); };
  s.rewind();
  auto back = make<cls_GEVector>();
  back->DATA()->READ(fileOf(s));
  expectVector(back, 1, 2, 3);
  EXPECT_EQ(back->TAG, 8);
  EXPECT_EQ(back->ID(), 6);

  test::MemoryStream old;
  // The older layout has coordinates only. Reading it sets the identifier to 0 but leaves TAG
  // alone, which is why both get values beforehand.
  old.items = {Variant("1.0"), Variant(4.0), Variant(5.0), Variant(6.0)};
  auto fromOld = make<cls_GEVector>();
  fromOld->TAG = 3;
  fromOld->letID(9);
  fromOld->DATA()->READ(fileOf(old));
  expectVector(fromOld, 4, 5, 6);
  EXPECT_EQ(fromOld->TAG, 3);
  EXPECT_EQ(fromOld->ID(), 0);

  test::MemoryStream unknown;
  // A version the reader does not know ends the read at once: the coordinates stay, and 4.0
  // remains in the stream.
  unknown.items = {Variant("2.0"), Variant(4.0)};
  auto kept = vec(7, 7, 7);
  kept->DATA()->READ(fileOf(unknown));
  expectVector(kept, 7, 7, 7);
  EXPECT_EQ(unknown.pos, 1u);  // only the version item was read
}

TEST(Vector, ShowFormatsEachCoordinate) {
  // Each coordinate gets three decimals and its own closing carriage return, the last one
  // included.
  auto v = vec(1.5, -2, 1234567.891);
  EXPECT_EQ(v->showText(), "1.500\r-2.000\r1234567.891\r");
  auto boxes = etest::shownBoxes([&] { v->SHOW(); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Vector");
  EXPECT_NE(boxes[0].prompt.find("1234567.891"), std::string::npos);
}

TEST(Matrix, FillsAndTransforms) {
  auto m = make<cls_GEMatrix>();
  expectVector(m->VMUL(vec(5, 6, 7)), 0, 0, 0);  // a new matrix is all zero
  m->FILL_TRANSLATE(vec(1, 2, 3));
  expectVector(m->VMUL(vec(10, 20, 30)), 11, 22, 33);
  m->FILL_SCALE(vec(2, 3, 4));
  expectVector(m->VMUL(vec(10, 20, 30)), 20, 60, 120);
  m->FILL_ROTATE_Z(90);
  // The small x is the exact result of a pi shortened to 3.14159: the cosine of that quarter turn
  // is about 1.3e-6, and the sine of the half turn below about 2.7e-6. With a tolerance of 1e-7, a
  // more precise pi in the matrix would fail here.
  expectVector(m->VMUL(vec(1, 0, 0)), 0.0000013, 1, 0, 1e-7);
  m->FILL_ROTATE_Z(180);
  expectVector(m->VMUL(vec(1, 0, 0)), -1, 0.0000027, 0, 1e-7);
  m->FILL_ROTATE_X(90);
  // This wider tolerance takes in the error of the shortened pi.
  expectVector(m->VMUL(vec(0, 1, 0)), 0, 0, 1, 1e-5);
  m->FILL_ROTATE_Y(90);
  expectVector(m->VMUL(vec(0, 0, 1)), 1, 0, 0, 1e-5);
  // Row D plays no part.
  m->FILL_TRANSLATE(vec(1, 2, 3));
  // If row D took part, the divisor would be 9*10 + 5 = 95 and the result would shrink
  // accordingly.
  m->D1 = 9;
  m->D4 = 5;
  expectVector(m->VMUL(vec(10, 20, 30)), 11, 22, 33);
}

TEST(Matrix, ProductRotatesFirstThenTranslates) {
  auto a = make<cls_GEMatrix>();
  a->FILL_TRANSLATE(vec(10, 0, 0));
  auto b = make<cls_GEMatrix>();
  b->FILL_ROTATE_Z(90);
  // The right-hand matrix acts first: (1,0,0) turns to (0,1,0), then moves to (10,1,0).
  expectVector(a->MMUL(b)->VMUL(vec(1, 0, 0)), 10, 1, 0, 1e-5);
  // The other order moves first, to (11,0,0), and then turns. The angle error grows with the
  // length, 11 * 1.3e-6 = 1.5e-5, hence the looser tolerance.
  expectVector(b->MMUL(a)->VMUL(vec(1, 0, 0)), 0, 11, 0, 1e-4);
  auto sum = a->ADD(a);
  EXPECT_EQ(sum->A4, 20);
  EXPECT_EQ(a->SUBTRACT(a)->A1, 0);
  a->CLEAR();
  EXPECT_EQ(a->A1, 0);
}

TEST(Matrix, ShowRecordAndCopies) {
  auto m = make<cls_GEMatrix>();
  m->FILL_TRANSLATE(vec(1, -2, 3.25));
  auto boxes = etest::shownBoxes([&] { m->SHOW("Transform"); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Transform");
  EXPECT_EQ(m->showText(),
            "1.000\t0.000\t0.000\t1.000\r0.000\t1.000\t0.000\t-2.000\r0.000\t0.000\t1.000\t3.250\r"
            "0.000\t0.000\t0.000\t1.000\r");

  test::MemoryStream s;
  auto file = std::shared_ptr<stavik::tmp_FileIO>(&s, [](auto*) {});
  m->DATA()->STORE(file);
  // The version and then sixteen elements row by row, so the fourth column lies at items 4, 8, 12
  // and 16.
  ASSERT_EQ(s.items.size(), 17u);
  EXPECT_EQ(s.items[0].toString(), "1.0");
  EXPECT_EQ(s.items[4].toDouble(), 1);   // A4
  EXPECT_EQ(s.items[8].toDouble(), -2);  // B4
  s.rewind();
  auto back = make<cls_GEMatrix>();
  back->DATA()->READ(file);
  EXPECT_EQ(back->C4, 3.25);
  test::MemoryStream newer;
  // For a matrix "1.1" is unknown, although vectors use it: each class numbers its own records.
  newer.items = {Variant("1.1"), Variant(5.0)};
  auto kept = make<cls_GEMatrix>();
  kept->DATA()->READ(std::shared_ptr<stavik::tmp_FileIO>(&newer, [](auto*) {}));
  EXPECT_EQ(kept->A1, 0);
  EXPECT_EQ(newer.pos, 1u);

  auto copy = make<cls_GEMatrix>();
  dispatch::let(copy, "", Variant(ObjectRef(m)));
  EXPECT_EQ(copy->B4, -2);
  auto viaData = make<cls_GEMatrix>();
  viaData->DATA()->COPY(m);
  EXPECT_EQ(viaData->C4, 3.25);
}

TEST(Vector, RecordFileRoundTrip) {
  etest::Scratch scratch;
  const std::string path = scratch.path("vectors.dat");
  auto out = make<stavik::cls_File>();
  ASSERT_TRUE(out->OPENURL(path, 2));
  auto v = vec(0.25, -8, 1e10);
  v->TAG = -4;
  v->letID(77);
  auto m = make<cls_GEMatrix>();
  m->FILL_ROTATE_Z(30);
  // The two records follow each other without a separator, so they must be read back in the order
  // they were stored.
  v->DATA()->STORE(out);
  m->DATA()->STORE(out);
  out->CLOSEURL();
  auto in = make<stavik::cls_File>();
  ASSERT_TRUE(in->OPENURL(path, 1));
  auto v2 = make<cls_GEVector>();
  auto m2 = make<cls_GEMatrix>();
  v2->DATA()->READ(in);
  m2->DATA()->READ(in);
  in->CLOSEURL();
  expectVector(v2, 0.25, -8, 1e10);
  EXPECT_EQ(v2->TAG, -4);
  EXPECT_EQ(v2->ID(), 77);
  // Exact comparison: the file has to keep the elements of a 30 degree rotation to the last bit.
  EXPECT_EQ(m2->A2, m->A2);
  EXPECT_EQ(m2->B1, m->B1);
}

}  // namespace
}  // namespace zrv::lomast
