// One EAN-13 or EAN-8 symbol: FILL turns a number into its list of bars (positions and widths in
// modules), RENDER draws the bars with the digits below them, scaled into a rectangle of any
// surface that offers, by member name, FontSize, FontName, TextWidth, TextHeight, CurrentX,
// CurrentY, Line (box filled) and Print.
#pragma once

#include <array>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Barcode : public Object {
  ZRV_OBJECT(cls_Barcode)
 public:
  cls_Barcode();

  // Draws the current symbol into the rectangle; never raises, draws nothing before a FILL.
  void RENDER(const ObjectRef& pOut, double pX, double pY, double pWidth, double pHeight);
  // Completes the number and builds its symbol. An unknown mode leaves the symbol as it was; a
  // number that cannot be completed (a non-digit) raises 5 and leaves it too.
  void FILL(const std::string& pNumber, int32_t pMode = 0);

  static constexpr int kCapacity = 200;
  static constexpr double kGuardHeight = 24.5;
  static constexpr double kDataHeight = 22.85;

  // Read access for callers that inspect a filled symbol.
  int32_t elemCount() const { return vElemCount; }
  double elemX(int i) const { return vElemX[static_cast<size_t>(i)]; }
  double elemW(int i) const { return vElemW[static_cast<size_t>(i)]; }
  double elemH(int i) const { return vElemH[static_cast<size_t>(i)]; }
  int32_t mode() const { return vMode; }
  // The filled number's characters, as printed below the bars.
  std::string digits() const;
  // Element width of a character: number set 0-2 (A, B, C), digit 0-9, element 0-3.
  double width(int set, int digit, int element) const {
    return vWidths[static_cast<size_t>(set)][static_cast<size_t>(digit)][static_cast<size_t>(element)];
  }
  // Number set (0 = A, 1 = B) of the left-hand position 0-5 of an EAN-13 symbol by its first digit.
  int32_t parity(int position, int firstDigit) const {
    return vParity[static_cast<size_t>(position)][static_cast<size_t>(firstDigit)];
  }

 private:
  void addTableDigit(int a, int b, int c, int d);
  void addParityRow(const char* sets);
  void addBar(double width, double height);
  void addCharacter(int set, int digit);
  void build(const std::string& completed, int32_t mode);

  std::array<std::array<std::array<double, 4>, 10>, 3> vWidths{};
  int32_t vTableDigit = 0;
  int32_t vTableSet = 0;
  std::array<std::array<int32_t, 10>, 6> vParity{};
  int32_t vParityRow = 0;
  std::array<double, kCapacity> vElemX{};
  std::array<double, kCapacity> vElemY{};
  std::array<double, kCapacity> vElemW{};
  std::array<double, kCapacity> vElemH{};
  int32_t vElemCount = 0;
  double vPos = 0;
  std::array<int32_t, 13> vDigits{};
  int32_t vMode = 0;
};

}  // namespace zrv::stavik
