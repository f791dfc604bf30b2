// Matrices and vectors: arithmetic and fills (with the five-decimal angle constant), the
// message-box display in two locales, late binding by member name, and the stored forms through
// record files, the universal text file, packages, copies and the object factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <string>

#include "classlib/Library.h"
#include "classlib/data/FileBase.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_FileTUF.h"
#include "classlib/data/mdl_ObjectServer.h"
#include "classlib/data/mdl_package.h"
#include "classlib/script/cls_MathMatrix.h"
#include "classlib/script/cls_MathVector.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Locale.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/TestDriver.h"

namespace zrv::stavik {
namespace {

// Goes through FILL, so the vector tests below also rely on FILL storing its three arguments in x,
// y, Z order.
Ref<cls_MathVector> vec(double x, double y, double z) {
  auto v = make<cls_MathVector>();
  v->FILL(x, y, z);
  return v;
}

// Takes the elements row by row: the first four are A1 to A4, the next four start at B1, and the
// last is D4.
Ref<cls_MathMatrix> mat(const std::array<double, 16>& e) {
  auto m = make<cls_MathMatrix>();
  m->setElements(e);
  return m;
}

// With the default tolerance of 0 the components must match exactly. ASSERT_TRUE leaves only this
// helper on a null vector, which keeps the lines after it from dereferencing it while the calling
// test runs on.
void expectVector(const Ref<cls_MathVector>& v, double x, double y, double z, double tolerance = 0) {
  ASSERT_TRUE(v);
  EXPECT_NEAR(v->x, x, tolerance);
  EXPECT_NEAR(v->y, y, tolerance);
  EXPECT_NEAR(v->Z, z, tolerance);
}

const std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The sixteen values all differ, so a swapped or transposed element shows up in a comparison.
const std::array<double, 16> kSample = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16.5};

// Answers 0 when nothing is raised, so a missing error fails the caller's comparison with an
// expected number. An exception of another type passes through and fails the test.
int32_t raisedBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST(MathVector, ArithmeticAnswersNewVectorsAndLeavesOperands) {
  auto a = vec(1, 2, 3);
  auto b = vec(4, 5, 6);
  expectVector(a->add(b), 5, 7, 9);
  expectVector(a->SUBTRACT(b), -3, -3, -3);
  EXPECT_EQ(a->SMUL(b), 32);
  // Pairs like components, unlike the cross product (-3, 6, -3).
  expectVector(a->VMUL(b), -8, 14, -14);
  auto zero = a->MUL(0);
  expectVector(zero, 0, 0, 0);
  // Even a product with 0 must be a separate object: handing back the operand would let a later
  // change to the result alter it.
  EXPECT_NE(zero.get(), a.get());
  expectVector(a, 1, 2, 3);
  expectVector(b, 4, 5, 6);
  expectVector(a->add(a), 2, 4, 6);

  auto p = vec(1, 2, 4);
  // Works in place. Without an argument the factor is 256, divided by Z: 1 * 256 / 4 = 64 and 2 *
  // 256 / 4 = 128, while Z keeps its 4.
  p->PROJECT();
  expectVector(p, 64, 128, 4);
  auto flat = vec(1, -1, 0);
  // A Z of 0 raises no error. The division leaves x and y non-finite, and Z stays 0.
  flat->PROJECT(10);
  EXPECT_FALSE(std::isfinite(flat->x));
  EXPECT_FALSE(std::isfinite(flat->y));
  EXPECT_EQ(flat->Z, 0);
  a->ZERO();
  expectVector(a, 0, 0, 0);
  expectVector(make<cls_MathVector>(), 0, 0, 0);
}

TEST(MathVector, AMissingOperandIsTheObjectNotSetErrorAndChangesNothing) {
  auto v = vec(1, 2, 3);
  const std::function<void()> calls[] = {
      [&] { v->add(nullptr); }, [&] { v->SUBTRACT(nullptr); }, [&] { v->VMUL(nullptr); },
      [&] { v->SMUL(nullptr); }, [&] { v->COPY(nullptr); },
  };
  for (const auto& call : calls) EXPECT_EQ(raisedBy(call), err::ObjectNotSet);
  // One check after the loop is enough, because the calls share v. It matters most for COPY, which
  // writes to v itself when it succeeds.
  expectVector(v, 1, 2, 3);
}

TEST(MathMatrix, FillsTransformPointsWithTheFiveDecimalAngle) {
  // 90 * 3.14159 / 180 is 1.570795, about 1.3268e-06 short of a right angle, so the cosine is that
  // small number and not 0. An implementation using a more exact pi would miss these expectations,
  // as the comparison below allows only 1e-15.
  const double nearZero = std::cos(90 * 3.14159 / 180);
  const double nearOne = std::sin(90 * 3.14159 / 180);
  EXPECT_NEAR(nearZero, 1.3268e-06, 1e-9);
  // The scale row carries an angle of 45 that must have no effect: (1, 1, 1) still becomes (2, 3,
  // 4).
  const struct {
    const char* what;
    int32_t fill;
    double angle;
    std::array<double, 3> arg;    // the fill's vector
    std::array<double, 3> point;  // transformed by VMUL
    std::array<double, 3> want;
  } cases[] = {
      {"rotate z 90", ID_MatrixFill_RotateZ, 90, {0, 0, 0}, {1, 0, 0}, {nearZero, nearOne, 0}},
      {"rotate x 90", ID_MatrixFill_RotateX, 90, {0, 0, 0}, {0, 1, 0}, {0, nearZero, nearOne}},
      {"rotate y 90", ID_MatrixFill_RotateY, 90, {0, 0, 0}, {0, 0, 1}, {nearOne, 0, nearZero}},
      {"translate", ID_MatrixFill_Translate, 0, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
      {"scale", ID_MatrixFill_Scale, 45, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = mat(kSample);  // replaced, not multiplied
    m->FILL(c.fill, c.angle, vec(c.arg[0], c.arg[1], c.arg[2]));
    // VMUL does not read row four, so the transformed point cannot show whether that row was
    // filled. D4 going from 16.5 to 1 does.
    EXPECT_EQ(m->D4, 1);
    expectVector(m->VMUL(vec(c.point[0], c.point[1], c.point[2])), c.want[0], c.want[1], c.want[2], 1e-15);
  }
  auto r = make<cls_MathMatrix>();
  // A rotation can be filled without passing a vector. At angle 0 the cosine is exactly 1 and the
  // sine 0, and a negative zero would still compare equal to the identity's 0.
  r->FILL(ID_MatrixFill_RotateX, 0);
  EXPECT_EQ(r->elements(), kIdentity);
}

TEST(MathMatrix, RowFourAndUnknownFillsLeaveTransformsAlone) {
  auto t = mat(kSample);
  auto before = t->VMUL(vec(1, -2, 0.5));
  t->D1 = 100;
  t->D2 = -7;
  t->D4 = 0;
  auto after = t->VMUL(vec(1, -2, 0.5));
  expectVector(after, before->x, before->y, before->Z);
  // Each component is a row times the point plus that row's fourth element: 1*1 + 2*(-2) + 3*0.5 +
  // 4 = 2.5 for x. There is no division by a value from row four, which is why D4 = 0 does no
  // harm.
  expectVector(after, 1 - 4 + 1.5 + 4, 5 - 12 + 3.5 + 8, 9 - 20 + 5.5 + 12);

  // Codes that name no fill are ignored without an error, and the matrix keeps its elements.
  for (int32_t fill : {5, -1}) {
    auto m = mat(kSample);
    m->FILL(fill, 30, vec(1, 1, 1));
    EXPECT_EQ(m->elements(), kSample) << fill;
  }
  auto m = mat(kSample);
  // The missing vector must be noticed before the first element is written, since the comparison
  // after these two calls expects the whole sample intact.
  EXPECT_EQ(raisedBy([&] { m->FILL(ID_MatrixFill_Scale, 0, nullptr); }), err::ObjectNotSet);
  EXPECT_EQ(raisedBy([&] { m->MMUL(nullptr); }), err::ObjectNotSet);
  EXPECT_EQ(m->elements(), kSample);
  m->CLEAR();
  const std::array<double, 16> zero{};
  EXPECT_EQ(m->elements(), zero);
  // A new matrix starts with zeros, not as the identity, so it maps points to the origin until it
  // is filled.
  EXPECT_EQ(make<cls_MathMatrix>()->elements(), zero);
}

TEST(MathMatrix, ProductsSumsAndDifferences) {
  auto t = make<cls_MathMatrix>();
  t->FILL(ID_MatrixFill_Translate, 0, vec(10, 0, 0));
  auto s = make<cls_MathMatrix>();
  s->FILL(ID_MatrixFill_Scale, 0, vec(2, 2, 2));
  // T times S scales first: (1, 1, 1) -> (2, 2, 2) -> (12, 2, 2); S times T translates first.
  expectVector(t->MMUL(s)->VMUL(vec(1, 1, 1)), 12, 2, 2);
  // Translating first gives (11, 1, 1), and doubling that gives (22, 2, 2).
  expectVector(s->MMUL(t)->VMUL(vec(1, 1, 1)), 22, 2, 2);

  auto a = mat(kSample);
  // The same object stands on both sides, so the product has to be built apart from its operands.
  // A1 is row A times the first column: 1 + 10 + 27 + 52 = 90.
  auto square = a->MMUL(a);
  EXPECT_EQ(square->A1, 1 * 1 + 2 * 5 + 3 * 9 + 4 * 13);
  EXPECT_EQ(square->B4, 5 * 4 + 6 * 8 + 7 * 12 + 8 * 16.5);
  EXPECT_EQ(square->D1, 13 * 1 + 14 * 5 + 15 * 9 + 16.5 * 13);
  EXPECT_EQ(a->elements(), kSample);
  auto id = mat(kIdentity);
  auto sum = a->add(id);
  auto diff = a->SUBTRACT(id);
  EXPECT_EQ(sum->A1, 2);
  EXPECT_EQ(sum->A2, 2);
  EXPECT_EQ(diff->A1, 0);
  EXPECT_EQ(diff->D4, 15.5);
  EXPECT_EQ(a->elements(), kSample);
}

TEST(MathMatrix, LateBoundMembersIgnoreCaseAndCopyIsTheDefault) {
  auto m = make<cls_MathMatrix>();
  dispatch::let(m, "B1", Variant(2.5));
  dispatch::let(m, "b4", Variant(-1.0));
  EXPECT_EQ(m->b1, 2.5);
  EXPECT_EQ(m->B4, -1.0);
  Variant angle[] = {Variant(int32_t{ID_MatrixFill_RotateZ})};
  dispatch::call(m, "FILL", CallKind::Method, angle);  // angle left out: 0
  EXPECT_EQ(m->elements(), kIdentity);

  auto other = make<cls_MathMatrix>();
  Variant source[] = {Variant(ObjectRef(mat(kSample)))};
  dispatch::call(other, "", CallKind::Let, source);
  EXPECT_EQ(other->elements(), kSample);

  auto v = make<cls_MathVector>();
  dispatch::let(v, "X", Variant(3.0));
  dispatch::let(v, "z", Variant(4.0));
  // C++ has no arrays of length zero, so a one-element array backs an empty span. PROJECT then
  // falls back to its default factor: 3 * 256 / 4 = 192.
  Variant noArgs[1];
  dispatch::call(v, "PROJECT", CallKind::Method, std::span<Variant>(noArgs, 0));
  expectVector(v, 192, 0, 4);
  Variant from[] = {Variant(ObjectRef(vec(7, 8, 9)))};
  dispatch::call(v, "", CallKind::Let, from);
  expectVector(v, 7, 8, 9);
}

// Locale and form state outlive a single test, so both are reset before and after each one, even
// when a check fails.
class MathShow : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::resetFormsForTests();
    locale::set(locale::forTag("en-US"));
  }
  void TearDown() override {
    locale::set(locale::forTag("en-US"));
    forms::resetFormsForTests();
  }
};

TEST_F(MathShow, TheBoxShowsFixedThreeDecimalLinesEndedByCarriageReturns) {
  auto id = mat(kIdentity);
  id->A2 = -0.0005;  // rounds away from zero
  // Also shows that the thousands are not grouped in either locale.
  id->C4 = 12345.6785;
  auto v = vec(1, -2.5, 0);
  const struct {
    const char* tag;
    std::string matrix;
    std::string vector;
  } cases[] = {
      {"en-US", "1.000\t-0.001\t0.000\t0.000\r0.000\t1.000\t0.000\t0.000\r0.000\t0.000\t1.000\t12345.679\r"
                "0.000\t0.000\t0.000\t1.000\r",
       "1.000\r-2.500\r0.000\r"},
      {"de-DE", "1,000\t-0,001\t0,000\t0,000\r0,000\t1,000\t0,000\t0,000\r0,000\t0,000\t1,000\t12345,679\r"
                "0,000\t0,000\t0,000\t1,000\r",
       "1,000\r-2,500\r0,000\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    // Set after the objects were built: the decimal sign is chosen when the text is made, not when
    // the values are stored.
    locale::set(locale::forTag(c.tag));
    EXPECT_EQ(id->showText(), c.matrix);
    EXPECT_EQ(v->showText(), c.vector);
    // The box breaks its lines at each carriage return.
    auto shown = [](std::string text) {
      std::replace(text.begin(), text.end(), '\r', '\n');
      return text;
    };
    forms::TestDriver d;
    // The answer is queued before SHOW opens the box, so the test does not wait for a user.
    d.answerMsgBox(forms::vbOK);
    id->SHOW();
    EXPECT_EQ(d.lastPrompt(), shown(c.matrix));
    d.answerMsgBox(forms::vbOK);
    // The extra argument must not appear in the prompt, which stays the vector's text alone.
    dispatch::invoke(v, "SHOW", std::string("Punkt"));
    EXPECT_EQ(d.lastPrompt(), shown(c.vector));
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  locale::set(locale::forTag("en-US"));
  // The first row is four fields of five characters, each with its tab or carriage return: 4 * 6 =
  // 24.
  EXPECT_EQ(mat(kIdentity)->showText().substr(0, 24), "1.000\t0.000\t0.000\t0.000\r");
}

// Stored forms.

std::string storedIn(const Ref<tmp_Data>& o, const Ref<FileBase>& f) {
  // The caller picks the format by the kind of file it passes in; the object's STORE call is the
  // same for both.
  FileAccess::openMemory(*f, std::string());
  o->DATA()->STORE(f);
  return FileAccess::memoryContent(*f);
}

// Counts by reading to the end as a record file, so it does not suit the bytes of a universal text
// file.
int itemsIn(const std::string& bytes) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, bytes);
  int n = 0;
  for (; !f->ENDOFFILE(); ++n) f->READFNC();
  return n;
}

TEST(MathStoredForms, RecordFilesTextFilesPackagesAndCopiesGiveTheValuesBack) {
  auto m = mat(kSample);
  // A third has no finite decimal or binary form, so the round trip fails if a stored form drops
  // digits.
  m->b2 = -1.0 / 3;
  auto v = vec(1.5, -2.25, 1e-300);
  // The record file holds one item per value, the universal text file one per record.
  EXPECT_EQ(itemsIn(storedIn(m, make<cls_File>())), 17);
  // Each count is one above the number of values because a version item comes first: 1 + 16 for
  // the matrix, 1 + 3 for the vector.
  EXPECT_EQ(itemsIn(storedIn(v, make<cls_File>())), 4);
  for (const Ref<tmp_Data>& o : {Ref<tmp_Data>(m), Ref<tmp_Data>(v)}) {
    // The matrix's sixteen values share a line in the text file, while the vector's are spread
    // over several.
    const int lines = o == Ref<tmp_Data>(m) ? 2 : 4;
    const std::string tuf = storedIn(o, make<cls_FileTUF>());
    EXPECT_EQ(std::count(tuf.begin(), tuf.end(), '\n'), lines);
    for (const std::string& bytes : {storedIn(o, make<cls_File>()), tuf}) {
      // The reader is chosen by comparing contents, which works as long as the two formats never
      // give the same bytes for an object.
      Ref<FileBase> f = bytes == tuf ? Ref<FileBase>(make<cls_FileTUF>()) : Ref<FileBase>(make<cls_File>());
      FileAccess::openMemory(*f, bytes);
      Ref<tmp_Data> back = o->DATA()->SPAWN();
      back->DATA()->READ(f);
      EXPECT_TRUE(f->ENDOFFILE());
      // Packages serve as the equality test here, since the loop sees both classes only through
      // their common base.
      EXPECT_EQ(back->DATA()->PACKAGE(), o->DATA()->PACKAGE());
    }
    Ref<tmp_Data> unpacked = o->DATA()->SPAWN();
    std::string package = o->DATA()->PACKAGE();
    unpacked->DATA()->letPACKAGE(package);
    EXPECT_EQ(unpacked->DATA()->PACKAGE(), o->DATA()->PACKAGE());
    Ref<tmp_Data> copy = o->DATA()->SPAWN();
    copy->DATA()->COPY(o);
    EXPECT_EQ(copy->DATA()->PACKAGE(), o->DATA()->PACKAGE());
  }
  auto back = make<cls_MathMatrix>();
  std::string package = m->DATA()->PACKAGE();
  back->DATA()->letPACKAGE(package);
  // Compares the elements themselves, because two equal packages could both lack the same value.
  EXPECT_EQ(back->elements(), m->elements());
  auto copy = make<cls_MathMatrix>();
  copy->COPY(m);
  // Changing the source afterwards proves that the copy holds its own values.
  m->A1 = 99;
  EXPECT_EQ(copy->A1, 1);
  // Copying between the two classes is a type mismatch, before anything changes.
  EXPECT_EQ(raisedBy([&] { copy->DATA()->COPY(v); }), err::TypeMismatch);
  EXPECT_EQ(copy->A1, 1);
}

TEST(MathStoredForms, APackageShortOfValuesKeepsTheRestAndAnUnknownVersionReadsOnlyItself) {
  auto v = vec(1, 2, 3);
  // A package of two values only.
  Variant values[] = {Variant(-1.0), Variant(-2.0)};
  // A package carries no version item: the two values go straight to x and y, and Z keeps its 3.
  std::string twoValues = mdl_package::pack(values);
  v->DATA()->letPACKAGE(twoValues);
  expectVector(v, -1, -2, 3);

  for (const Ref<tmp_Data>& o : {Ref<tmp_Data>(mat(kSample)), Ref<tmp_Data>(vec(1, 2, 3))}) {
    const std::string before = o->DATA()->PACKAGE();
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, std::string());
    Variant items[] = {Variant("1.1"), Variant(42.0)};
    // One STORE call per item writes the version and the value separately, so the value can still
    // be read after the version has been consumed.
    for (Variant& item : items) f->STORE(ParamArray(&item, 1));
    // Opening the file again on its own content puts reading back at the first item.
    FileAccess::openMemory(*f, FileAccess::memoryContent(*f));
    // Has to exist before READ runs: READ returns normally on the unknown version, and the stop is
    // seen only through this scope.
    readstop::Scope scope;
    o->DATA()->READ(f);
    EXPECT_TRUE(scope.stopped());
    EXPECT_EQ(o->DATA()->PACKAGE(), before);
    EXPECT_EQ(f->READFNC().toDouble(), 42.0) << "only the version was consumed";
  }
}

TEST(MathStoredForms, EveryFactoryNameAndAliasMakesItsClass) {
  const struct {
    const char* name;
    bool matrix;
  } cases[] = {{"CLS_MATHMATRIX", true}, {"cls_Matrix", true}, {"CLS_MATHVECTOR", false}, {"CLS_VECTOR", false}};
  for (const auto& c : cases) {
    ObjectRef o = mdl_ObjectServer::hCreateObject(std::string(kLibrary) + "." + c.name);
    // Both casts are checked, so a null object fails too: one of the two is always expected to
    // succeed.
    EXPECT_EQ(dynamic_cast<cls_MathMatrix*>(o.get()) != nullptr, c.matrix) << c.name;
    EXPECT_EQ(dynamic_cast<cls_MathVector*>(o.get()) != nullptr, !c.matrix) << c.name;
  }
  auto v = make<cls_MathVector>();
  // The object reports its class name in its own spelling, whatever case or alias the factory
  // accepts.
  EXPECT_EQ(v->DATA()->ACTIVEX(), std::string(kLibrary) + ".cls_MathVector");
}

}  // namespace
}  // namespace zrv::stavik
