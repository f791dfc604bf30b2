// The value classes of the engine classes' geometry: a point or direction in space (cls_GEVector)
// and a 4 x 4 transformation (cls_GEMatrix). Their arithmetic runs here on doubles; they call
// nothing of the bridge. Both are data objects of the class library (DATA, records, packages).
//
// Vector record "1.1": the version, DATA.ID as it is, x, y, Z, TAG. A record whose version sorts
// (by bytes) from "1.0" to "1.1" is read; below "1.1" it has only x, y, Z, the identifier reads as
// 0 and TAG stays. Package: x, y, Z, the identifier (as a whole number), TAG.
// Matrix record "1.0": the version and the sixteen elements row by row (A1 ... D4); package: the
// sixteen elements.
//
// Every computed value is checked: a result that is not a number raises 5, an infinite one 6
// (overflow), and no result object is made then.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::lomast {

class cls_GEVector : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_GEVector)
 public:
  cls_GEVector();

  double x = 0;
  double y = 0;
  double Z = 0;
  int32_t TAG = 0;

  void FILL(double pX, double pY, double pZ);
  Ref<cls_GEVector> ADD(const Ref<cls_GEVector>& pVector);
  Ref<cls_GEVector> SUBTRACT(const Ref<cls_GEVector>& pVector);
  // The vector product this x pVector.
  Ref<cls_GEVector> VMUL(const Ref<cls_GEVector>& pVector);
  double SMUL(const Ref<cls_GEVector>& pVector);
  Ref<cls_GEVector> MUL(double pMul);
  // The default member, write-only: takes the coordinates of another vector (ID and TAG stay).
  void COPY(const Ref<cls_GEVector>& pValue);
  void ZERO();
  void SHOW(const std::string& Title = "Vector");
  double LENGTH();
  // DATA.ID as a 32-bit number (Empty reads 0).
  int32_t ID();
  void letID(int32_t pValue);

  // The text SHOW shows.
  std::string showText() const;
  Variant copyUnreadable();

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;
};

// A new vector of three coordinates, each checked.
Ref<cls_GEVector> newVector(double x, double y, double z);

class cls_GEMatrix : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_GEMatrix)
 public:
  cls_GEMatrix();

  double A1 = 0, A2 = 0, A3 = 0, A4 = 0;
  double B1 = 0, B2 = 0, B3 = 0, B4 = 0;
  double C1 = 0, C2 = 0, C3 = 0, C4 = 0;
  double D1 = 0, D2 = 0, D3 = 0, D4 = 0;

  Ref<cls_GEMatrix> ADD(const Ref<cls_GEMatrix>& pMatrix);
  Ref<cls_GEMatrix> SUBTRACT(const Ref<cls_GEMatrix>& pMatrix);
  // this . pMatrix: applied to a vector, pMatrix first, then this.
  Ref<cls_GEMatrix> MMUL(const Ref<cls_GEMatrix>& pMatrix);
  // Rows A to C on (x, y, z, 1); row D is not used.
  Ref<cls_GEVector> VMUL(const Ref<cls_GEVector>& pVector);
  void CLEAR();
  void SHOW(const std::string& Title = "Matrix");
  void COPY(const Ref<cls_GEMatrix>& pValue);
  void FILL_TRANSLATE(const Ref<cls_GEVector>& pVector);
  void FILL_SCALE(const Ref<cls_GEVector>& pVector);
  // Angles in degrees, turned into radians with the factor 3.14159 / 180.
  void FILL_ROTATE_X(double pAngle);
  void FILL_ROTATE_Y(double pAngle);
  void FILL_ROTATE_Z(double pAngle);

  std::string showText() const;
  Variant copyUnreadable();
  // The elements row by row (A1, A2 ... D4).
  static const std::array<double cls_GEMatrix::*, 16> kElements;
  double& element(int i) { return this->*kElements[static_cast<size_t>(i)]; }
  double element(int i) const { return this->*kElements[static_cast<size_t>(i)]; }
  double at(int row, int column) const { return element(row * 4 + column); }

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;

 private:
  void takeElements(const double (&e)[16]);
};

}  // namespace zrv::lomast
