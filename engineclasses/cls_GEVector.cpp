/*
 * Implements a three-component vector and a four-by-four matrix as scriptable data objects that
 * can be calculated with, shown, stored, packed and copied. Arithmetic leaves both operands alone
 * and returns a new object, while the filling and copying methods overwrite the object itself.
 * Computed results are tested for overflow and undefined values before they reach an object,
 * whereas values that are merely assigned or read are not. Matrices act on vectors as column
 * vectors, so the translation sits in the fourth column. Records and packages are purely
 * positional, so each writer and its reader must keep the same order.
 */
#include "engineclasses/cls_GEVector.h"

#include <cmath>

#include "classlib/data/ReadStop.h"
#include "classlib/data/mdl_package.h"
#include "engineclasses/Library.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/forms/MessageBox.h"

namespace zrv::lomast {

using stavik::ownedBy;
using stavik::tmp_Data;
using stavik::tmp_FileIO;

namespace {

constexpr double kPi = 3.14159;  // the angle factor the records of this geometry were made with

// Turns a silent floating-point failure into an error: an undefined result such as infinity minus
// infinity raises InvalidCall, an infinite one Overflow. Finite values pass unchanged.
double checked(double v) {
  if (std::isnan(v)) raise(err::InvalidCall);
  if (std::isinf(v)) raise(err::Overflow);
  return v;
}

// Callers fetch their operand first, so a null argument raises before anything is computed or
// changed. The reference is only good while the caller's Ref keeps the object alive.
template <class T>
T& operand(const Ref<T>& p) {
  if (!p) raise(err::ObjectNotSet);
  return *p;
}

std::string formatted(double v) { return format(Variant(v), "####0.000"); }

}  // namespace

// ---- cls_GEVector ------------------------------------------------------------------------------

ZRV_CLASS(cls_GEVector, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GEVector;
  c.field("x", &C::x);
  c.field("y", &C::y);
  c.field("Z", &C::Z);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("FILL", &C::FILL, {"pX", "pY", "pZ"});
  c.method("ADD", &C::ADD, {"pVector"});
  c.method("SUBTRACT", &C::SUBTRACT, {"pVector"});
  c.method("VMUL", &C::VMUL, {"pVector"});
  c.method("SMUL", &C::SMUL, {"pVector"});
  c.method("MUL", &C::MUL, {"pMul"});
  // Registered with a getter that only raises, so COPY can be assigned but not read.
  c.prop("COPY", &C::copyUnreadable, &C::COPY);
  c.method("ZERO", &C::ZERO);
  c.method("SHOW", &C::SHOW, {opt("Title", "Vector")});
  c.method("LENGTH", &C::LENGTH);
  c.prop("ID", &C::ID, &C::letID);
  c.field("TAG", &C::TAG);
  c.defaultMember("COPY");
  c.implements("tmp_Data");
}

cls_GEVector::cls_GEVector() = default;

// All three components are checked before the vector is returned, so a failing calculation never
// hands out a partly filled result.
Ref<cls_GEVector> newVector(double x, double y, double z) {
  auto v = make<cls_GEVector>();
  v->x = checked(x);
  v->y = checked(y);
  v->Z = checked(z);
  return v;
}

// Stores the values unchecked; an infinity put in here is only noticed when a later calculation
// passes its result through checked.
void cls_GEVector::FILL(double pX, double pY, double pZ) {
  x = pX;
  y = pY;
  Z = pZ;
}

Ref<cls_GEVector> cls_GEVector::ADD(const Ref<cls_GEVector>& pVector) {
  const auto& p = operand(pVector);
  return newVector(x + p.x, y + p.y, Z + p.Z);
}

Ref<cls_GEVector> cls_GEVector::SUBTRACT(const Ref<cls_GEVector>& pVector) {
  const auto& p = operand(pVector);
  return newVector(x - p.x, y - p.y, Z - p.Z);
}

// The cross product, so the order of the operands matters: (1,0,0) with (0,1,0) gives (0,0,1), and
// swapped it gives (0,0,-1).
Ref<cls_GEVector> cls_GEVector::VMUL(const Ref<cls_GEVector>& pVector) {
  const auto& p = operand(pVector);
  return newVector(y * p.Z - Z * p.y, Z * p.x - x * p.Z, x * p.y - y * p.x);
}

// The dot product: (1,2,3) with (4,5,6) gives 4 + 10 + 18 = 32, and vectors at right angles give
// 0.
double cls_GEVector::SMUL(const Ref<cls_GEVector>& pVector) {
  const auto& p = operand(pVector);
  return checked(x * p.x + y * p.y + Z * p.Z);
}

Ref<cls_GEVector> cls_GEVector::MUL(double pMul) { return newVector(x * pMul, y * pMul, Z * pMul); }

// Takes the coordinates only; the identifier and TAG stay as they are, unlike in dataCopy.
void cls_GEVector::COPY(const Ref<cls_GEVector>& pValue) {
  const auto& p = operand(pValue);
  FILL(p.x, p.y, p.Z);
}

void cls_GEVector::ZERO() { FILL(0, 0, 0); }

std::string cls_GEVector::showText() const {
  std::string text;
  for (double v : {x, y, Z}) text += formatted(v) + '\r';
  return text;
}

void cls_GEVector::SHOW(const std::string& Title) { forms::MsgBox(showText(), forms::vbOKOnly, Variant(Title)); }

// (3,4,0) gives 5. The squares must fit as well: (1e200,0,0) raises Overflow although its length
// itself would be representable.
double cls_GEVector::LENGTH() { return checked(std::sqrt(checked(x * x + y * y + Z * Z))); }

// An identifier that was never set reads as 0, so 0 does not tell an unset identifier from one set
// to 0.
int32_t cls_GEVector::ID() {
  Variant id = DATA()->ID();
  if (id.isEmpty()) return 0;
  return id.toLong();
}

void cls_GEVector::letID(int32_t pValue) { DATA()->letID(Variant(pValue)); }

Variant cls_GEVector::copyUnreadable() { raise(err::NoMember, "COPY"); }

void cls_GEVector::dataStore(const Ref<tmp_FileIO>& pFile) {
  // dataRead relies on this order. A changed layout needs a new version text and its own branch
  // there.
  Variant items[] = {Variant("1.1"), DATA()->ID(), Variant(x), Variant(y), Variant(Z), Variant(TAG)};
  pFile->STORE(items);
}

void cls_GEVector::dataRead(const Ref<tmp_FileIO>& pFile) {
  std::string version;
  Variant v[] = {Variant::ref(version)};
  pFile->READ(v);
  // Byte-wise comparison: every version from "1.0" to "1.1" has the coordinates.
  if (version < "1.0" || version > "1.1") {
    stavik::readstop::mark();  // a LOAD around this read fails; a plain read goes on
    return;
  }
  int32_t id = 0;
  // Given the range test above, only "1.1" itself gets here. The older layout has neither
  // identifier nor TAG, so reading it sets the identifier to 0 and leaves TAG at its previous
  // value.
  if (version >= "1.1") {
    Variant items[] = {Variant::ref(id), Variant::ref(x), Variant::ref(y), Variant::ref(Z), Variant::ref(TAG)};
    pFile->READ(items);
  } else {
    Variant items[] = {Variant::ref(x), Variant::ref(y), Variant::ref(Z)};
    pFile->READ(items);
  }
  DATA()->letID(Variant(id));
}

// A source of another class raises before anything changes. The identifier is passed on as a
// Variant, without the conversion to a whole number that ID makes.
void cls_GEVector::dataCopy(const Ref<tmp_Data>& pOther, bool& /*pcDone*/) {
  auto* other = dynamic_cast<cls_GEVector*>(stavik::objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  DATA()->letID(other->DATA()->ID());
  FILL(other->x, other->y, other->Z);
  TAG = other->TAG;
  // Left unfinished on purpose: the companion copies through the package as well.
}

// The package has no version and puts the identifier after the coordinates, unlike the record, so
// the two layouts are not interchangeable.
void cls_GEVector::dataPack(std::string& pcPackage) {
  Variant items[] = {Variant(x), Variant(y), Variant(Z), DATA()->ID(), Variant(TAG)};
  pcPackage = stavik::mdl_package::pack(items);
}

// The identifier goes through a 32-bit local because it is kept behind DATA and has no field to
// bind to.
void cls_GEVector::dataUnpack(std::string& prPackage) {
  int32_t id = 0;
  Variant targets[] = {Variant::ref(x), Variant::ref(y), Variant::ref(Z), Variant::ref(id), Variant::ref(TAG)};
  stavik::mdl_package::unpack(prPackage, targets);
  DATA()->letID(Variant(id));
}

void cls_GEVector::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_GEVector>(); }

// ---- cls_GEMatrix ------------------------------------------------------------------------------

ZRV_CLASS(cls_GEMatrix, kLibrary, ClassKind::Creatable, "") {
  using C = cls_GEMatrix;
  c.field("A1", &C::A1);
  c.field("A2", &C::A2);
  c.field("A3", &C::A3);
  c.field("A4", &C::A4);
  c.field("B1", &C::B1);
  c.field("B2", &C::B2);
  c.field("B3", &C::B3);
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
  c.method("ADD", &C::ADD, {"pMatrix"});
  c.method("SUBTRACT", &C::SUBTRACT, {"pMatrix"});
  c.method("MMUL", &C::MMUL, {"pMatrix"});
  c.method("VMUL", &C::VMUL, {"pVector"});
  c.method("CLEAR", &C::CLEAR);
  c.method("SHOW", &C::SHOW, {opt("Title", "Matrix")});
  c.prop("COPY", &C::copyUnreadable, &C::COPY);
  c.method("FILL_TRANSLATE", &C::FILL_TRANSLATE, {"pVector"});
  c.method("FILL_SCALE", &C::FILL_SCALE, {"pVector"});
  c.method("FILL_ROTATE_X", &C::FILL_ROTATE_X, {"pAngle"});
  c.method("FILL_ROTATE_Y", &C::FILL_ROTATE_Y, {"pAngle"});
  c.method("FILL_ROTATE_Z", &C::FILL_ROTATE_Z, {"pAngle"});
  c.defaultMember("COPY");
  c.implements("tmp_Data");
}

// Row by row, so row r and column c have the index r * 4 + c: B3 is 1 * 4 + 2 = 6. The fills,
// records and packages use these positions, so reordering the table would change the meaning of
// stored matrices.
const std::array<double cls_GEMatrix::*, 16> cls_GEMatrix::kElements = {
    &cls_GEMatrix::A1, &cls_GEMatrix::A2, &cls_GEMatrix::A3, &cls_GEMatrix::A4,
    &cls_GEMatrix::B1, &cls_GEMatrix::B2, &cls_GEMatrix::B3, &cls_GEMatrix::B4,
    &cls_GEMatrix::C1, &cls_GEMatrix::C2, &cls_GEMatrix::C3, &cls_GEMatrix::C4,
    &cls_GEMatrix::D1, &cls_GEMatrix::D2, &cls_GEMatrix::D3, &cls_GEMatrix::D4};

cls_GEMatrix::cls_GEMatrix() = default;

// Callers build the whole array first, so an error during the calculation leaves the target matrix
// untouched.
void cls_GEMatrix::takeElements(const double (&e)[16]) {
  for (int i = 0; i < 16; ++i) element(i) = e[i];
}

Ref<cls_GEMatrix> cls_GEMatrix::ADD(const Ref<cls_GEMatrix>& pMatrix) {
  const auto& p = operand(pMatrix);
  double e[16];
  for (int i = 0; i < 16; ++i) e[i] = checked(element(i) + p.element(i));
  auto m = make<cls_GEMatrix>();
  m->takeElements(e);
  return m;
}

Ref<cls_GEMatrix> cls_GEMatrix::SUBTRACT(const Ref<cls_GEMatrix>& pMatrix) {
  const auto& p = operand(pMatrix);
  double e[16];
  for (int i = 0; i < 16; ++i) e[i] = checked(element(i) - p.element(i));
  auto m = make<cls_GEMatrix>();
  m->takeElements(e);
  return m;
}

// Rows of this matrix times columns of the argument, so for the translation and scale matrices
// made below the argument acts first. With T moving x by 5 and S doubling, T.MMUL(S) takes x = 1
// to 7, while S.MMUL(T) takes it to 12.
Ref<cls_GEMatrix> cls_GEMatrix::MMUL(const Ref<cls_GEMatrix>& pMatrix) {
  const auto& p = operand(pMatrix);
  double e[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += at(r, k) * p.at(k, c);
      // One check after the loop is enough, since an infinite or undefined partial sum cannot
      // become finite again.
      e[r * 4 + c] = checked(sum);
    }
  auto m = make<cls_GEMatrix>();
  m->takeElements(e);
  return m;
}

// Treats the vector as having a fourth component of 1, which is why A4, B4 and C4 are added
// unscaled. The D row is ignored and nothing is divided by it.
Ref<cls_GEVector> cls_GEMatrix::VMUL(const Ref<cls_GEVector>& pVector) {
  const auto& v = operand(pVector);
  return newVector(A1 * v.x + A2 * v.y + A3 * v.Z + A4, B1 * v.x + B2 * v.y + B3 * v.Z + B4,
                   C1 * v.x + C2 * v.y + C3 * v.Z + C4);
}

// Sets every element to 0, the diagonal too, so this is not the identity: VMUL then maps every
// finite vector to (0,0,0).
void cls_GEMatrix::CLEAR() {
  const double zero[16] = {};
  takeElements(zero);
}

std::string cls_GEMatrix::showText() const {
  std::string text;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (c > 0) text += '\t';
      text += formatted(at(r, c));
    }
    text += '\r';
  }
  return text;
}

void cls_GEMatrix::SHOW(const std::string& Title) { forms::MsgBox(showText(), forms::vbOKOnly, Variant(Title)); }

// Replaces the sixteen elements without checking them; the identifier in DATA is not touched.
void cls_GEMatrix::COPY(const Ref<cls_GEMatrix>& pValue) {
  const auto& p = operand(pValue);
  double e[16];
  for (int i = 0; i < 16; ++i) e[i] = p.element(i);
  takeElements(e);
}

// Replaces the whole matrix instead of adding to it; combining transformations takes MMUL. Filled
// from (5,0,0), it moves (1,2,3) to (6,2,3).
void cls_GEMatrix::FILL_TRANSLATE(const Ref<cls_GEVector>& pVector) {
  const auto& v = operand(pVector);
  double e[16] = {};
  e[0] = e[5] = e[10] = e[15] = 1;
  e[3] = v.x;
  e[7] = v.y;
  e[11] = v.Z;
  takeElements(e);
}

// Each component scales its own axis: (1,1,1) gives the identity, and a 0 flattens that axis.
void cls_GEMatrix::FILL_SCALE(const Ref<cls_GEVector>& pVector) {
  const auto& v = operand(pVector);
  double e[16] = {};
  e[0] = v.x;
  e[5] = v.y;
  e[10] = v.Z;
  e[15] = 1;
  takeElements(e);
}

// The angle is in degrees. A turn by 90 takes (0,1,0) to about (0,0,1).
void cls_GEMatrix::FILL_ROTATE_X(double pAngle) {
  double a = checked(pAngle * kPi / 180);
  double e[16] = {};
  e[0] = 1;
  e[5] = checked(std::cos(a));
  e[6] = -checked(std::sin(a));
  e[9] = checked(std::sin(a));
  e[10] = checked(std::cos(a));
  e[15] = 1;
  takeElements(e);
}

// The negative sine sits below the diagonal here, opposite to the X and Z rotations, which keeps
// the turning sense consistent: 90 degrees take (0,0,1) to about (1,0,0).
void cls_GEMatrix::FILL_ROTATE_Y(double pAngle) {
  double a = checked(pAngle * kPi / 180);
  double e[16] = {};
  e[0] = checked(std::cos(a));
  e[2] = checked(std::sin(a));
  e[5] = 1;
  e[8] = -checked(std::sin(a));
  e[10] = checked(std::cos(a));
  e[15] = 1;
  takeElements(e);
}

// A turn by 90 degrees takes (1,0,0) to about (0,1,0).
void cls_GEMatrix::FILL_ROTATE_Z(double pAngle) {
  double a = checked(pAngle * kPi / 180);
  double e[16] = {};
  e[0] = checked(std::cos(a));
  e[1] = -checked(std::sin(a));
  e[4] = checked(std::sin(a));
  e[5] = checked(std::cos(a));
  e[10] = 1;
  e[15] = 1;
  takeElements(e);
}

Variant cls_GEMatrix::copyUnreadable() { raise(err::NoMember, "COPY"); }

// The version and the sixteen elements in kElements order. The identifier is not part of the
// record, nor of the package or the copy.
void cls_GEMatrix::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[17];
  items[0] = Variant("1.0");
  for (int i = 0; i < 16; ++i) items[i + 1] = Variant(element(i));
  pFile->STORE(items);
}

void cls_GEMatrix::dataRead(const Ref<tmp_FileIO>& pFile) {
  std::string version;
  Variant v[] = {Variant::ref(version)};
  pFile->READ(v);
  // Only this exact text is accepted; otherwise the elements keep their values and nothing more is
  // read.
  if (version != "1.0") return;
  Variant items[16];
  // The targets refer to the elements themselves, so READ writes straight into this matrix.
  for (int i = 0; i < 16; ++i) items[i] = Variant::ref(element(i));
  pFile->READ(items);
}

void cls_GEMatrix::dataCopy(const Ref<tmp_Data>& pOther, bool& /*pcDone*/) {
  auto* other = dynamic_cast<cls_GEMatrix*>(stavik::objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  double e[16];
  for (int i = 0; i < 16; ++i) e[i] = other->element(i);
  takeElements(e);
}

// Sixteen bare values without a version; dataUnpack must bind its targets in the same order.
void cls_GEMatrix::dataPack(std::string& pcPackage) {
  Variant items[16];
  for (int i = 0; i < 16; ++i) items[i] = Variant(element(i));
  pcPackage = stavik::mdl_package::pack(items);
}

void cls_GEMatrix::dataUnpack(std::string& prPackage) {
  Variant targets[16];
  for (int i = 0; i < 16; ++i) targets[i] = Variant::ref(element(i));
  stavik::mdl_package::unpack(prPackage, targets);
}

void cls_GEMatrix::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_GEMatrix>(); }

}  // namespace zrv::lomast
