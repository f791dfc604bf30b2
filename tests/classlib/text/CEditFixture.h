// What the code editor's tests share: a surface that writes down what is drawn on it (each
// printed piece with its colour and font, each box and line), a form with a picture box for the
// pixel tests, and helpers that state texts as lists of rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Library.h"
#include "classlib/text/cls_CEdit.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/support/CEditLanguage.h"

namespace zrv::stavik {

// A surface reached by member name whose characters are 8 units wide and 10 high; every Print
// is kept as a piece. failAfterPrints > 0 makes that print raise 482, as a printer that fails.
class CEditFakeSurface : public Object {
  ZRV_OBJECT(CEditFakeSurface)
 public:
  struct Piece {
    std::string text;
    int32_t color;
    bool bold;
    std::string font;
    double size;
    double x, y;
    int16_t page;
  };
  struct Stroke {
    double x1, y1, x2, y2;
    int64_t color;
    std::string box;
    int16_t drawMode;
  };
  std::vector<Piece> pieces;
  std::vector<Stroke> strokes;
  int cleared = 0;
  int failAfterPrints = 0;

  double CurrentX = 0, CurrentY = 0, ScaleWidth = 400, ScaleHeight = 120;
  int32_t ForeColor = 0, FillColor = 0, BackColor = 0;
  std::string FontName = "MS Sans Serif";
  double FontSize = 8;
  bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikethru = false, FontTransparent = true;
  int16_t DrawMode = 13, ScaleMode = 1, ColorMode = 2, Page = 1;

  static constexpr double kCharWidth = 8;
  static constexpr double kLineHeight = 10;

  double TextWidth(const std::string& pText) { return kCharWidth * static_cast<double>(pText.size()); }
  double TextHeight(const std::string&) { return kLineHeight; }
  void Line(double x1, double y1, double x2, double y2, const Variant& pColor, const std::string& pBox) {
    strokes.push_back({x1, y1, x2, y2, pColor.isMissing() ? -1 : pColor.toLong(), pBox, DrawMode});
    CurrentX = x2;
    CurrentY = y2;
  }
  void PrintOn(ParamArray pItems) {
    std::string text;
    for (const Variant& v : pItems) text += v.toString();
    if (failAfterPrints > 0 && --failAfterPrints == 0) raise(482, "Printer", "the printer failed");
    pieces.push_back({text, ForeColor, FontBold, FontName, FontSize, CurrentX, CurrentY, Page});
    CurrentX += TextWidth(text);
  }
  void Print(ParamArray pItems) {
    if (!pItems.empty()) PrintOn(pItems);
    CurrentX = 0;
    CurrentY += kLineHeight;
  }
  void Cls() {
    ++cleared;
    CurrentX = CurrentY = 0;
  }
  void Refresh() {}
  void NewPage() {
    ++Page;
    CurrentX = CurrentY = 0;
  }

  // The pieces printed at one y, joined as "text|colour" items.
  std::vector<std::string> rowAt(double y) const {
    std::vector<std::string> out;
    for (const auto& p : pieces)
      if (p.y == y) out.push_back(p.text + "|" + std::to_string(p.color));
    return out;
  }
};

// A form whose borderless picture box, in pixels, is the editor's screen.
class frmCEditHost : public forms::Form {
  ZRV_OBJECT(frmCEditHost)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmCEditHost
  Caption = "Code"
  Width = 9000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picCode
    BorderStyle = 0
    ScaleMode = 3
    Left = 0
    Top = 0
    Width = 420
    Height = 160
  End
End
)";
  frmCEditHost() : Form(kDesign) {}
  forms::PictureBox& picCode() { return control<forms::PictureBox>("picCode"); }
};

namespace cedit_test {

inline std::string joinRows(const std::vector<std::string>& rows) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) out += (i ? "\r\n" : "") + rows[i];
  return out;
}

inline std::vector<std::string> rowsOf(cls_CEditText& t) {
  std::vector<std::string> out;
  for (int32_t r = 1; r <= t.count(); ++r) out.push_back(t.TEXT(r));
  return out;
}

inline Ref<cls_CEditPosition> place(int32_t row, int32_t col) {
  auto p = make<cls_CEditPosition>();
  p->ROW = row;
  p->Col = col;
  return p;
}

inline int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace cedit_test
}  // namespace zrv::stavik
