// A 4x4 matrix of doubles that transforms the points of cls_MathVector as columns (x, y, z, 1):
// sums, differences and products as new matrices, the rotation, scaling and translation fills, a
// message-box display and the persistence companion's stored form (a version record and one
// record of the sixteen elements row by row; see docs/FORMATS.md). A new matrix is the zero
// matrix, not the identity.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "classlib/script/cls_MathVector.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_MatrixFill : int32_t {
  ID_MatrixFill_RotateX = 0,
  ID_MatrixFill_RotateY = 1,
  ID_MatrixFill_RotateZ = 2,
  ID_MatrixFill_Scale = 3,
  ID_MatrixFill_Translate = 4,
};

class cls_MathMatrix : public Object, public DataOwner {
  ZRV_OBJECT(cls_MathMatrix)
 public:
  // Row letter, column digit; the second row's spelling is the one late-bound callers know (names
  // match without regard to case anyway).
  double A1 = 0, A2 = 0, A3 = 0, A4 = 0;
  double b1 = 0, b2 = 0, b3 = 0, B4 = 0;
  double C1 = 0, C2 = 0, C3 = 0, C4 = 0;
  double D1 = 0, D2 = 0, D3 = 0, D4 = 0;

  Ref<cls_MathMatrix> add(const Ref<cls_MathMatrix>& pMatrix);
  // This matrix minus pMatrix.
  Ref<cls_MathMatrix> SUBTRACT(const Ref<cls_MathMatrix>& pMatrix);
  // This matrix times pMatrix: applied to a point, pMatrix acts first.
  Ref<cls_MathMatrix> MMUL(const Ref<cls_MathMatrix>& pMatrix);
  // The point with an implied fourth coordinate of 1; row 4 takes no part.
  Ref<cls_MathVector> VMUL(const Ref<cls_MathVector>& pVector);
  void CLEAR();
  // Four lines of "####0.000" values joined by TAB, each ended by CR alone, in a modal OK-only box.
  void SHOW(const std::string& TITLE = "Matrix");
  void COPY(const Ref<cls_MathMatrix>& pValue);
  // COPY is write-only: reading it fails as an unknown member does.
  [[noreturn]] Variant copyUnreadable();
  // Replaces the whole matrix by a rotation (pAngle in degrees, converted with 3.14159 rather than
  // full pi, so stored drawings keep their numbers), a scaling or a translation (pVector). Another
  // pFillType leaves the matrix as it is.
  void FILL(int32_t pFillType, double pAngle = 0, const Ref<cls_MathVector>& pVector = nullptr);

  // The elements row by row, the order of every stored form.
  std::array<double, 16> elements() const;
  void setElements(const std::array<double, 16>& values);
  // The text SHOW displays.
  std::string showText() const;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  using Element = double cls_MathMatrix::*;
  static const std::array<Element, 16> kElements;
};

}  // namespace zrv::stavik
