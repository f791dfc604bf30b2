/*
 * Does three-component arithmetic on doubles and registers the members for late-bound callers. The
 * operations that take a second vector check it through vectorOperand first; add, SUBTRACT, VMUL
 * and MUL then build their answer with newVector, so the operands stay as they were. COPY, ZERO
 * and dataCopy instead overwrite this vector through FILL. The stored and the packed form both
 * keep the order x, y, Z, which their reading counterparts rely on.
 */
#include "classlib/script/cls_MathVector.h"

#include "classlib/Library.h"
#include "classlib/data/DataRecord.h"
#include "classlib/data/mdl_package.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/forms/MessageBox.h"

namespace zrv::stavik {

ZRV_CLASS(cls_MathVector, kLibrary, ClassKind::Creatable, "") {
  using C = cls_MathVector;
  c.field("x", &C::x);
  c.field("y", &C::y);
  c.field("Z", &C::Z);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("FILL", &C::FILL, {"pX", "pY", "pZ"});
  c.method("add", &C::add, {"pVector"});
  c.method("SUBTRACT", &C::SUBTRACT, {"pVector"});
  c.method("VMUL", &C::VMUL, {"pVector"});
  c.method("SMUL", &C::SMUL, {"pVector"});
  c.method("MUL", &C::MUL, {"pMul"});
  c.prop("COPY", &C::copyUnreadable, &C::COPY);
  c.method("ZERO", &C::ZERO);
  c.method("SHOW", &C::SHOW, {opt("TITLE", "Vector")});
  c.method("PROJECT", &C::PROJECT, {opt("pZFactor", 256)});
  c.defaultMember("COPY");
  c.implements("tmp_Data");
}

// The reference points into the caller's object and is good only while a Ref keeps that object
// alive.
const cls_MathVector& vectorOperand(const Ref<cls_MathVector>& pVector) {
  if (!pVector) raise(err::ObjectNotSet);
  return *pVector;
}

namespace {
Ref<cls_MathVector> newVector(double x, double y, double z) {
  auto v = make<cls_MathVector>();
  v->x = x;
  v->y = y;
  v->Z = z;
  return v;
}
}  // namespace

void cls_MathVector::FILL(double pX, double pY, double pZ) {
  x = pX;
  y = pY;
  Z = pZ;
}

Ref<cls_MathVector> cls_MathVector::add(const Ref<cls_MathVector>& pVector) {
  const cls_MathVector& p = vectorOperand(pVector);
  return newVector(x + p.x, y + p.y, Z + p.Z);
}

Ref<cls_MathVector> cls_MathVector::SUBTRACT(const Ref<cls_MathVector>& pVector) {
  const cls_MathVector& p = vectorOperand(pVector);
  return newVector(x - p.x, y - p.y, Z - p.Z);
}

// With this = (1, 2, 3) and pVector = (4, 5, 6) the products are 4, 10 and 18, giving (-8, 14,
// -14).
Ref<cls_MathVector> cls_MathVector::VMUL(const Ref<cls_MathVector>& pVector) {
  const cls_MathVector& p = vectorOperand(pVector);
  return newVector(p.y * y - p.Z * Z, p.Z * Z - p.x * x, p.x * x - p.Z * Z);
}

double cls_MathVector::SMUL(const Ref<cls_MathVector>& pVector) {
  const cls_MathVector& p = vectorOperand(pVector);
  return x * p.x + y * p.y + Z * p.Z;
}

Ref<cls_MathVector> cls_MathVector::MUL(double pMul) { return newVector(pMul * x, pMul * y, pMul * Z); }

void cls_MathVector::COPY(const Ref<cls_MathVector>& pValue) {
  const cls_MathVector& p = vectorOperand(pValue);
  FILL(p.x, p.y, p.Z);
}

void cls_MathVector::ZERO() { FILL(0, 0, 0); }

// A component of 1.5 gives "1.500" and a CR; the last line ends in one too.
std::string cls_MathVector::showText() const {
  std::string text;
  for (double v : {x, y, Z}) text += format(Variant(v), "####0.000") + '\r';
  return text;
}

void cls_MathVector::SHOW(const std::string& TITLE) { forms::MsgBox(showText(), forms::vbOKOnly, Variant(TITLE)); }

// Z keeps its value, so a second call divides again: (2, 4, 8) with 256 becomes (64, 128, 8), then
// (2048, 4096, 8).
void cls_MathVector::PROJECT(double pZFactor) {
  x = pZFactor * x / Z;
  y = pZFactor * y / Z;
}

// One STORE call per value; the version has to go first because dataRead tests it before it
// touches a component.
void cls_MathVector::dataStore(const Ref<tmp_FileIO>& pFile) {
  for (Variant v : {Variant("1.0"), Variant(x), Variant(y), Variant(Z)}) pFile->STORE(ParamArray(&v, 1));
}

// An unaccepted version leaves the components as they were. Otherwise each READ writes straight
// into its member through the reference Variant.
void cls_MathVector::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!data_record::readVersion(*pFile, "1.0")) return;
  for (double* c : {&x, &y, &Z}) {
    Variant target = Variant::ref(*c);
    pFile->READ(ParamArray(&target, 1));
  }
}

// Another kind of object is refused before any component changes.
void cls_MathVector::dataCopy(const Ref<tmp_Data>& pOther, bool& /*pcDone*/) {
  auto* other = dynamic_cast<cls_MathVector*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  FILL(other->x, other->y, other->Z);
}

// No version goes into the package, so the order here and in dataUnpack must change together.
void cls_MathVector::dataPack(std::string& pcPackage) {
  const Variant values[] = {Variant(x), Variant(y), Variant(Z)};
  pcPackage = mdl_package::pack(values);
}

void cls_MathVector::dataUnpack(std::string& prPackage) {
  Variant targets[] = {Variant::ref(x), Variant::ref(y), Variant::ref(Z)};
  mdl_package::unpack(prPackage, targets);
}

// The new instance starts at (0, 0, 0); this vector's values are not carried over.
void cls_MathVector::dataSpawn(Ref<tmp_Data>& pcNewInstance) { pcNewInstance = make<cls_MathVector>(); }

Variant cls_MathVector::copyUnreadable() { raise(err::NoMember, "COPY"); }

}  // namespace zrv::stavik
