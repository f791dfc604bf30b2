/*
 * Turns a number into an EAN-13 or EAN-8 symbol and draws it on a surface reached by member name.
 * The constructor fills the width and parity tables, FILL completes the number and lays out the
 * bars in modules, and RENDER scales that stored layout to the wanted size, so FILL has to succeed
 * before RENDER draws anything. vPos is the running position that the layout steps share.
 */
#include "classlib/resources/cls_Barcode.h"

#include <cmath>
#include <string>

#include "classlib/Library.h"
#include "classlib/resources/cls_BarcodeTool.h"
#include "platform/ClassInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_Barcode, kLibrary, ClassKind::Creatable, "") {
  c.method("RENDER", &cls_Barcode::RENDER, {"pOut", "pX", "pY", "pWidth", "pHeight"});
  c.method("FILL", &cls_Barcode::FILL, {"pNumber", opt("pMode", int32_t{0})});
}

namespace {

constexpr double kModule = 0.33;  // nominal module width in millimetres

// Runs one drawing step; a surface that lacks a member or refuses a value skips only that step.
template <class F>
void barcodeStep(F&& f) {
  // Only Error is swallowed; another kind of exception still ends the drawing.
  try {
    f();
  } catch (const Error&) {
  }
}

}  // namespace

// The helpers count set, digit and row themselves, so the calls must come in exactly this order.
cls_Barcode::cls_Barcode() {
  // Element widths of sets A and B are space, bar, space, bar; set C starts with a bar. A and C
  // give the same base pattern, B its mirror.
  static constexpr int kBase[10][4] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
                                       {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2}};
  for (int set = 0; set < 3; ++set)
    for (int d = 0; d < 10; ++d) {
      const int* w = kBase[d];
      if (set == 1)
        addTableDigit(w[3], w[2], w[1], w[0]);
      else
        addTableDigit(w[0], w[1], w[2], w[3]);
    }
  // The row number is the leading digit of an EAN-13 number: a leading 5 gives the left half the
  // sets ABBAAB.
  for (const char* row : {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"})
    addParityRow(row);
}

// Stores bars as positive and spaces as negative widths. Digit 1 in set A, from 2, 2, 2, 1,
// becomes about -2.08, 1.92, -2.08, 0.92; the shifts cancel out, so the digit stays 7 modules
// wide.
void cls_Barcode::addTableDigit(int a, int b, int c, int d) {
  const auto set = static_cast<size_t>(vTableSet);
  const int digit = vTableDigit;
  const bool barFirst = vTableSet == 2;
  // The digits 1, 2, 7 and 8 are told apart from their neighbours in print by a thirteenth of a
  // module: set A bars narrower, sets B and C bars wider, the spaces taking up the difference.
  const bool adjusted = digit == 1 || digit == 2 || digit == 7 || digit == 8;
  const double barShift = !adjusted ? 0.0 : (vTableSet == 0 ? -1.0 / 13 : 1.0 / 13);
  const int widths[4] = {a, b, c, d};
  for (size_t e = 0; e < 4; ++e) {
    const bool bar = (e % 2 == 0) == barFirst;
    const double w = widths[e] + (bar ? barShift : -barShift);
    vWidths[set][static_cast<size_t>(digit)][e] = bar ? w : -w;
  }
  if (++vTableDigit == 10) {
    vTableDigit = 0;
    ++vTableSet;
  }
}

void cls_Barcode::addParityRow(const char* sets) {
  // The stored 0 or 1 is also the set's index in vWidths.
  for (size_t pos = 0; pos < 6; ++pos) vParity[pos][static_cast<size_t>(vParityRow)] = sets[pos] == 'B' ? 1 : 0;
  ++vParityRow;
}

void cls_Barcode::addBar(double width, double height) {
  if (vElemCount < kCapacity) {
    const auto i = static_cast<size_t>(vElemCount);
    vElemX[i] = vPos;
    vElemY[i] = 0;
    vElemW[i] = width;
    vElemH[i] = height;
    ++vElemCount;
  }
  // Moves on even when the arrays are full, so later positions stay right.
  vPos += width;
}

void cls_Barcode::addCharacter(int set, int digit) {
  for (size_t e = 0; e < 4; ++e) {
    const double w = vWidths[static_cast<size_t>(set)][static_cast<size_t>(digit)][e];
    if (w > 0)
      addBar(w, kDataHeight);
    else
      vPos -= w;
  }
}

// Relies on vMode being the number of digits, which FILL checks, and on build having turned them
// into characters.
std::string cls_Barcode::digits() const {
  std::string out;
  for (size_t i = 0; i < static_cast<size_t>(vMode); ++i) out += static_cast<char>(vDigits[i]);
  return out;
}

void cls_Barcode::FILL(const std::string& pNumber, int32_t pMode) {
  if (pMode == ID_BarCode_Auto) pMode = mdl_Global::hBarcode()->SORT(pNumber);
  // Another mode returns quietly and leaves the previous symbol in place.
  if (pMode != ID_BarCode_EAN13 && pMode != ID_BarCode_EAN8) return;
  const std::string completed = mdl_Global::hBarcode()->COMPLETE(pNumber, pMode);
  // Without a check digit (a non-digit in the number) the symbol would be wrong, not unreadable.
  bool usable = completed.size() == static_cast<size_t>(pMode);
  for (char ch : completed) usable = usable && ch >= '0' && ch <= '9';
  if (!usable) raise(err::InvalidCall);
  build(completed, pMode);
}

// Guard bars stand at 0 and 2, then for EAN-13 at 46, 48, 92 and 94, with six digits of 7 modules
// in each half. vDigits holds numbers during the layout and characters afterwards.
void cls_Barcode::build(const std::string& completed, int32_t mode) {
  vMode = 0;
  vElemCount = 0;
  const size_t n = static_cast<size_t>(mode);
  for (size_t i = 0; i < n; ++i) vDigits[i] = completed[i] - '0';
  vPos = 0;
  auto guardBar = [this] { addBar(1, kGuardHeight); };
  guardBar();
  vPos += 1;
  guardBar();
  const bool ean13 = mode == ID_BarCode_EAN13;
  const size_t leftFirst = ean13 ? 1 : 0;
  const size_t half = ean13 ? 6 : 4;
  for (size_t k = 0; k < half; ++k) {
    // The first EAN-13 digit gets no bars; it only chooses the sets. EAN-8 uses set A throughout
    // its left half.
    const int set = ean13 ? vParity[k][static_cast<size_t>(vDigits[0])] : 0;
    addCharacter(set, vDigits[leftFirst + k]);
  }
  vPos += 1;
  guardBar();
  vPos += 1;
  guardBar();
  vPos += 1;
  for (size_t k = 0; k < half; ++k) addCharacter(2, vDigits[leftFirst + half + k]);
  guardBar();
  vPos += 1;
  guardBar();
  for (size_t i = 0; i < n; ++i) vDigits[i] += '0';
  vMode = mode;
}

void cls_Barcode::RENDER(const ObjectRef& pOut, double pX, double pY, double pWidth, double pHeight) {
  if (vElemCount < 1) return;
  const bool ean13 = vMode != ID_BarCode_EAN8;
  const double offset = ean13 ? 7 : 2;
  const double margin = ean13 ? 3 : 1.5;
  const double last = vElemX[static_cast<size_t>(vElemCount - 1)];
  // For EAN-13 the last bar is at 94, so a pWidth of 0.33 * 94 + 3 = 34.02 gives a scale of 1. The
  // margin has room for the 7 modules of offset and the last bar.
  const double s = pWidth / (kModule * last + margin);
  barcodeStep([&] {
    const double w1 = dispatch::invoke(pOut, "TextWidth", "1").toDouble();
    const double size = dispatch::get(pOut, "FontSize").toDouble() * 1.5 * s / w1;
    // A text width of 0 gives no finite size, and the font then stays as it is.
    if (std::isfinite(size)) dispatch::let(pOut, "FontSize", Variant(size));
  });
  double b = 0;
  barcodeStep([&] { b = pHeight - dispatch::invoke(pOut, "TextHeight", "1").toDouble(); });
  for (size_t i = 0; i < static_cast<size_t>(vElemCount); ++i) {
    // Guard bars reach halfway into the digit row: with a height of 20 and text 4 high, data bars
    // get 16 and guards 18.
    const double h = vElemH[i] >= kGuardHeight ? (pHeight + b) / 2 : b;
    const double x1 = pX + kModule * s * (vElemX[i] + offset);
    barcodeStep([&] {
      dispatch::invoke(pOut, "Line", x1, pY, x1 + kModule * s * vElemW[i], pY + h, int32_t{0}, std::string("BF"));
    });
  }
  barcodeStep([&] { dispatch::let(pOut, "CurrentY", Variant(pY + b)); });
  barcodeStep([&] { dispatch::let(pOut, "FontName", Variant(std::string("Arial"))); });
  auto printAt = [&](size_t digit, double p) {
    vPos = p;
    barcodeStep([&] {
      dispatch::let(pOut, "CurrentX", Variant(pX + kModule * s * vPos));
      const std::string text(1, static_cast<char>(vDigits[digit]));
      // Our surfaces print without a line end through PrintOn; a caller's own surface object
      // offers the plain Print member.
      try {
        dispatch::invoke(pOut, "PrintOn", text);
      } catch (const Error& e) {
        // Only a missing PrintOn leads to Print; other errors go to barcodeStep, which skips this
        // digit.
        if (e.number() != err::NoMember) throw;
        dispatch::invoke(pOut, "Print", text);
      }
    });
  };
  if (ean13) {
    // Positions include the offset: the leading digit stands left of the first bar at 7, and the
    // others follow in steps of one digit width, 7 modules.
    printAt(0, 0.5);
    for (size_t k = 0; k < 6; ++k) printAt(1 + k, 12.5 + 7.0 * static_cast<double>(k));
    for (size_t k = 0; k < 6; ++k) printAt(7 + k, 58.5 + 7.0 * static_cast<double>(k));
  } else {
    for (size_t k = 0; k < 4; ++k) printAt(k, 6.5 + 7.0 * static_cast<double>(k));
    for (size_t k = 0; k < 4; ++k) printAt(4 + k, 38.5 + 7.0 * static_cast<double>(k));
  }
}

}  // namespace zrv::stavik
