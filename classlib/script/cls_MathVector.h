// A 3D vector or point of doubles (x, y, Z) for the matrices of cls_MathMatrix: arithmetic that
// always answers new vectors, a perspective projection in place, a message-box display and the
// persistence companion's stored form (a version record and one record per component; see
// docs/FORMATS.md).
#pragma once

#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_MathVector : public Object, public DataOwner {
  ZRV_OBJECT(cls_MathVector)
 public:
  double x = 0;
  double y = 0;
  double Z = 0;

  void FILL(double pX, double pY, double pZ);
  Ref<cls_MathVector> add(const Ref<cls_MathVector>& pVector);
  // This vector minus pVector.
  Ref<cls_MathVector> SUBTRACT(const Ref<cls_MathVector>& pVector);
  // Not the cross product: (py*y - pz*z, pz*z - px*x, px*x - pz*z), kept so that stored
  // computations of existing applications give the same numbers.
  Ref<cls_MathVector> VMUL(const Ref<cls_MathVector>& pVector);
  double SMUL(const Ref<cls_MathVector>& pVector);
  Ref<cls_MathVector> MUL(double pMul);
  void COPY(const Ref<cls_MathVector>& pValue);
  // COPY is write-only: reading it fails as an unknown member does.
  [[noreturn]] Variant copyUnreadable();
  void ZERO();
  // Three lines "####0.000", each ended by CR alone, in a modal OK-only message box.
  void SHOW(const std::string& TITLE = "Vector");
  // x and y divided by the depth z and scaled; no guard against z = 0 (non-finite results).
  void PROJECT(double pZFactor = 256);

  // The text SHOW displays.
  std::string showText() const;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;
};

// A missing operand fails as reading a member of Nothing does.
const cls_MathVector& vectorOperand(const Ref<cls_MathVector>& pVector);

}  // namespace zrv::stavik
