/*
 * Holds a 4x4 matrix as sixteen separately named fields and does arithmetic, transforms, display
 * and storage on it. The whole-matrix operations go through one table of member pointers, which
 * lets loops treat the fields as a row-major array. Arithmetic takes snapshots of the operands and
 * returns a new object, while CLEAR, COPY, FILL and the reading methods change the matrix in
 * place. The storage methods use the same table, so its order is also the order of the stored
 * values.
 */
#include "classlib/script/cls_MathMatrix.h"

#include <cmath>

#include "classlib/Library.h"
#include "classlib/data/DataRecord.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/forms/MessageBox.h"

namespace zrv::stavik {

ZRV_CLASS(cls_MathMatrix, kLibrary, ClassKind::Creatable, "") {
  using C = cls_MathMatrix;
  c.field("A1", &C::A1);
  c.field("A2", &C::A2);
  c.field("A3", &C::A3);
  c.field("A4", &C::A4);
  c.field("b1", &C::b1);
  c.field("b2", &C::b2);
  c.field("b3", &C::b3);
  c.field("B4", &C::B4);
  c.field("C1", &C::C1);
  c.field("C2", &C::C2);
  c.field("C3", &C::C3);
  c.field("C4", &C::C4);
  c.field("D1", &C::D1);
  c.field("D2", &C::D2);
  c.field("D3", &C::D3);
  c.field("D4", &C::D4);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("add", &C::add, {"pMatrix"});
  c.method("SUBTRACT", &C::SUBTRACT, {"pMatrix"});
  c.method("MMUL", &C::MMUL, {"pMatrix"});
  c.method("VMUL", &C::VMUL, {"pVector"});
  c.method("CLEAR", &C::CLEAR);
  c.method("SHOW", &C::SHOW, {opt("TITLE", "Matrix")});
  // Assignable only: the getter registered here raises an error, and the setter copies elements
  // rather than keeping a reference.
  c.prop("COPY", &C::copyUnreadable, &C::COPY);
  c.method("FILL", &C::FILL, {"pFillType", opt("pAngle", 0), opt("pVector")});
  c.defaultMember("COPY");
  c.implements("tmp_Data");
}

// Row-major order: element (row, col), counted from 0, sits at row * 4 + col, so b3 is index 6.
// MMUL and showText compute with this layout, and stored or packed data follows it, so reordering
// would misread existing data.
const std::array<cls_MathMatrix::Element, 16> cls_MathMatrix::kElements = {
    &cls_MathMatrix::A1, &cls_MathMatrix::A2, &cls_MathMatrix::A3, &cls_MathMatrix::A4,
    &cls_MathMatrix::b1, &cls_MathMatrix::b2, &cls_MathMatrix::b3, &cls_MathMatrix::B4,
    &cls_MathMatrix::C1, &cls_MathMatrix::C2, &cls_MathMatrix::C3, &cls_MathMatrix::C4,
    &cls_MathMatrix::D1, &cls_MathMatrix::D2, &cls_MathMatrix::D3, &cls_MathMatrix::D4};

namespace {
// Turns a missing operand into error ObjectNotSet instead of a null dereference. The reference is
// valid only while the caller's Ref keeps the matrix alive.
const cls_MathMatrix& matrixOperand(const Ref<cls_MathMatrix>& pMatrix) {
  if (!pMatrix) raise(err::ObjectNotSet);
  return *pMatrix;
}

Ref<cls_MathMatrix> matrixOf(const std::array<double, 16>& values) {
  auto m = make<cls_MathMatrix>();
  m->setElements(values);
  return m;
}
}  // namespace

std::array<double, 16> cls_MathMatrix::elements() const {
  std::array<double, 16> values{};
  for (size_t i = 0; i < 16; ++i) values[i] = this->*kElements[i];
  return values;
}

void cls_MathMatrix::setElements(const std::array<double, 16>& values) {
  for (size_t i = 0; i < 16; ++i) this->*kElements[i] = values[i];
}

Ref<cls_MathMatrix> cls_MathMatrix::add(const Ref<cls_MathMatrix>& pMatrix) {
  std::array<double, 16> r = elements();
  const std::array<double, 16> p = matrixOperand(pMatrix).elements();
  for (size_t i = 0; i < 16; ++i) r[i] += p[i];
  return matrixOf(r);
}

Ref<cls_MathMatrix> cls_MathMatrix::SUBTRACT(const Ref<cls_MathMatrix>& pMatrix) {
  std::array<double, 16> r = elements();
  const std::array<double, 16> p = matrixOperand(pMatrix).elements();
  for (size_t i = 0; i < 16; ++i) r[i] -= p[i];
  return matrixOf(r);
}

// Computes this * pMatrix, so order matters. Both operands are copied first, which makes
// multiplying a matrix by itself work.
Ref<cls_MathMatrix> cls_MathMatrix::MMUL(const Ref<cls_MathMatrix>& pMatrix) {
  const std::array<double, 16> p = matrixOperand(pMatrix).elements();
  const std::array<double, 16> t = elements();
  std::array<double, 16> r{};
  // r starts at zero and each cell sums four products; r[6], for instance, is row 1 of t times
  // column 2 of p.
  for (size_t row = 0; row < 4; ++row)
    for (size_t col = 0; col < 4; ++col)
      for (size_t k = 0; k < 4; ++k) r[row * 4 + col] += t[row * 4 + k] * p[k * 4 + col];
  return matrixOf(r);
}

// Treats the vector as having a fourth component of 1, so column 4 acts as the translation: a
// matrix translating by (1, 2, 3) takes (5, 5, 5) to (6, 7, 8). Row D is not used and no division
// follows.
Ref<cls_MathVector> cls_MathMatrix::VMUL(const Ref<cls_MathVector>& pVector) {
  const cls_MathVector& p = vectorOperand(pVector);
  auto v = make<cls_MathVector>();
  v->x = A1 * p.x + A2 * p.y + A3 * p.Z + A4;
  v->y = b1 * p.x + b2 * p.y + b3 * p.Z + B4;
  v->Z = C1 * p.x + C2 * p.y + C3 * p.Z + C4;
  return v;
}

// An empty initialiser gives sixteen zeros, D4 included, so the result is the zero matrix, not the
// identity.
void cls_MathMatrix::CLEAR() { setElements({}); }

// Tabs separate columns and every row, the last included, ends in a carriage return.
std::string cls_MathMatrix::showText() const {
  const std::array<double, 16> e = elements();
  std::string text;
  for (size_t row = 0; row < 4; ++row) {
    for (size_t col = 0; col < 4; ++col) {
      if (col > 0) text += '\t';
      text += format(Variant(e[row * 4 + col]), "####0.000");
    }
    text += '\r';
  }
  return text;
}

void cls_MathMatrix::SHOW(const std::string& TITLE) { forms::MsgBox(showText(), forms::vbOKOnly, Variant(TITLE)); }

void cls_MathMatrix::COPY(const Ref<cls_MathMatrix>& pValue) { setElements(matrixOperand(pValue).elements()); }

// Replaces the whole matrix with a rotation, scaling or translation; it does not combine with the
// previous contents. The cases set only the nonzero pattern and rely on a new matrix starting at
// zero. Building in t means an error raised on the way leaves this matrix unchanged.
void cls_MathMatrix::FILL(int32_t pFillType, double pAngle, const Ref<cls_MathVector>& pVector) {
  // pAngle is in degrees: 90 gives 1.570795 radians.
  const double a = pAngle * 3.14159 / 180;
  auto t = make<cls_MathMatrix>();
  switch (pFillType) {
    case ID_MatrixFill_RotateX:
      t->A1 = 1;
      t->b2 = std::cos(a);
      t->b3 = -std::sin(a);
      t->C2 = std::sin(a);
      t->C3 = std::cos(a);
      break;
    case ID_MatrixFill_RotateY:
      t->A1 = std::cos(a);
      t->A3 = std::sin(a);
      t->b2 = 1;
      t->C1 = -std::sin(a);
      t->C3 = std::cos(a);
      break;
    case ID_MatrixFill_RotateZ:
      t->A1 = std::cos(a);
      t->A2 = -std::sin(a);
      t->b1 = std::sin(a);
      t->b2 = std::cos(a);
      t->C3 = 1;
      break;
    case ID_MatrixFill_Scale: {
      const cls_MathVector& v = vectorOperand(pVector);
      t->A1 = v.x;
      t->b2 = v.y;
      t->C3 = v.Z;
      break;
    }
    case ID_MatrixFill_Translate: {
      const cls_MathVector& v = vectorOperand(pVector);
      t->A1 = t->b2 = t->C3 = 1;
      t->A4 = v.x;
      t->B4 = v.y;
      t->C4 = v.Z;
      break;
    }
    // An unknown fill type leaves the matrix as it was.
    default:
      return;
  }
  t->D4 = 1;
  COPY(t);
}

// Writes the version first, then the sixteen values in table order; dataRead must consume them in
// the same sequence.
void cls_MathMatrix::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant version("1.0");
  pFile->STORE(ParamArray(&version, 1));
  const std::array<double, 16> e = elements();
  std::array<Variant, 16> values;
  for (size_t i = 0; i < 16; ++i) values[i] = Variant(e[i]);
  pFile->STORE(ParamArray(values.data(), values.size()));
}

void cls_MathMatrix::dataRead(const Ref<tmp_FileIO>& pFile) {
  // When the version check answers false, the elements keep their present values.
  if (!data_record::readVersion(*pFile, "1.0")) return;
  std::array<Variant, 16> targets;
  // Each target refers to the field itself, so READ fills the matrix without a copying step
  // afterwards.
  for (size_t i = 0; i < 16; ++i) targets[i] = Variant::ref(this->*kElements[i]);
  pFile->READ(ParamArray(targets.data(), targets.size()));
}

void cls_MathMatrix::dataCopy(const Ref<tmp_Data>& pOther, bool& /*pcDone*/) {
  auto* other = dynamic_cast<cls_MathMatrix*>(objectOf(pOther).get());
  // An object of another class fails the cast and raises before any element changes.
  if (!other) raise(err::TypeMismatch);
  setElements(other->elements());
}

// Unlike dataStore, the package carries no version entry, just the sixteen values that dataUnpack
// expects.
void cls_MathMatrix::dataPack(std::string& pcPackage) {
  const std::array<double, 16> e = elements();
  std::array<Variant, 16> values;
  for (size_t i = 0; i < 16; ++i) values[i] = Variant(e[i]);
  pcPackage = mdl_package::pack(values);
}

void cls_MathMatrix::dataUnpack(std::string& prPackage) {
  std::array<Variant, 16> targets;
  for (size_t i = 0; i < 16; ++i) targets[i] = Variant::ref(this->*kElements[i]);
  mdl_package::unpack(prPackage, ParamArray(targets.data(), targets.size()));
}

void cls_MathMatrix::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_MathMatrix>(); }

// Backs the read side of the COPY property, so reading it raises NoMember.
Variant cls_MathMatrix::copyUnreadable() { raise(err::NoMember, "COPY"); }

}  // namespace zrv::stavik
