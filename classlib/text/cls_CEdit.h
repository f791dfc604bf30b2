// The code editor model that a client ties to a picture box: the root cls_CEdit with its parts,
// the place value cls_CEditPosition, the row store cls_CEditText, the caret, selection, keys and
// pointer of cls_CEditCursor, and cls_CEditRender, which colours the rows by the language's style
// set, keeps the caret in view and prints.
//
// The root owns its parts; a part's PARENT is a back link that does not keep the root alive, and
// the parts reach each other only through it. The drawing surface (DEVICE: a picture box, or the
// printer while printing) is reached by member name, so any object with the surface's members
// serves. Without a DEVICE the screen steps draw nothing and the model still edits, scans and
// keeps its row layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classlib/text/cls_CEditFormat.h"
#include "classlib/text/cls_CEditStyle.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CEdit;
class cls_CEditText;

// A place in the text and the surface coordinates that belong to it.
class cls_CEditPosition : public Object {
  ZRV_OBJECT(cls_CEditPosition)
 public:
  int32_t x = 0;
  int32_t y = 0;  // the top of the row, for the caret and the mark
  int32_t Col = 0;  // characters of the row before the place
  int32_t ROW = 0;  // from 1
  bool VISIBLE = false;
  bool POSSET = false;  // x and y belong to the present ROW and Col

  void COPY(const Ref<cls_CEditPosition>& pOther);
  // Clamps the place into the rows of pText: row first, then the column into that row.
  void CHECK(const Ref<cls_CEditText>& pText);
};

enum enm_CEditRenderMde : int32_t {
  ID_CEditRender_Screen = 0,
  ID_CEditRender_Printer = 1,
  ID_CEditRender_HTML = 2,
  ID_CEditRender_PlainText = 3,
  ID_CEditRender_RTF = 4,
};

// One row of the store.
struct typ_CEditRow {
  std::string TEXT;
  Ref<cls_CEditStyle> STYLE;  // the style in force at the row's end, as the renderer left it
  int32_t LENGTH = 0;
  int32_t LINEWIDTH = 0;
  int32_t LINEY = 0;
};

class cls_CEditText : public Object {
  ZRV_OBJECT(cls_CEditText)
 public:
  Ref<cls_CEdit> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_CEdit>& pValue) { parent_ = pValue; }

  // The whole text, rows joined by CR LF. Writing splits at CR LF, a lone CR and a lone LF and
  // keeps every other character, so what is written reads back with CR LF line ends.
  std::string CONTENT() const;
  void letCONTENT(const std::string& pData);

  // Row accessors: reads outside the rows give "", 0 or Nothing; writes below row 1 are ignored
  // and writes beyond the last row grow the store first.
  std::string TEXT(int32_t pRow) const;
  void letTEXT(int32_t pRow, const std::string& pValue);
  int32_t LINEY(int32_t pRow) const;
  void letLINEY(int32_t pRow, int32_t pValue);
  int32_t LINEWIDTH(int32_t pRow) const;
  void letLINEWIDTH(int32_t pRow, int32_t pValue);
  Ref<cls_CEditStyle> STYLE(int32_t pRow) const;
  void setSTYLE(int32_t pRow, const Ref<cls_CEditStyle>& pValue);
  int32_t LENGTH(int32_t pRow) const;
  int32_t count() const { return static_cast<int32_t>(rows_.size()); }
  // Below 1 raises 5 and leaves the store as it was.
  void RESIZE(int32_t pMax);

  // pText at pPos (line feeds dropped, a selection replaced first); a CR starts a new row, and
  // pPos then stands at column 0 of the last row made.
  void INSERT(const Ref<cls_CEditPosition>& pPos, const std::string& pText);
  // The characters after pFrom up to pTo; pFrom keeps the start, pTo ends one column right of it.
  void DELETE(const Ref<cls_CEditPosition>& pFrom, const Ref<cls_CEditPosition>& pTo);
  // Splits the row at pPos, which moves to the start of the new row.
  void BREAK(const Ref<cls_CEditPosition>& pPos);
  std::string PART(const Ref<cls_CEditPosition>& pFrom, const Ref<cls_CEditPosition>& pTo);
  // Puts the two places in text order by exchanging their contents.
  void order(const Ref<cls_CEditPosition>& pStart, const Ref<cls_CEditPosition>& pEnd);
  // Shifts the rows of the range right (pDirection > 0) or left; a range ending at column 0
  // leaves that row alone. The places are not adjusted.
  void INDENT(const Ref<cls_CEditPosition>& pFrom, const Ref<cls_CEditPosition>& pTo, int32_t pDirection);

  bool CHANGED = false;  // set by every change of the rows, reset only by the client

  // For the renderer and the cursor, which read rows far more often than anything else.
  const typ_CEditRow* rowAt(int32_t pRow) const {
    return pRow >= 1 && pRow <= count() ? &rows_[static_cast<size_t>(pRow - 1)] : nullptr;
  }

 private:
  typ_CEditRow* writable(int32_t pRow);
  static void setRowText(typ_CEditRow& r, std::string text);

  WeakLink<cls_CEdit> parent_;
  std::vector<typ_CEditRow> rows_ = std::vector<typ_CEditRow>(1);
};

class cls_CEditCursor : public Object {
  ZRV_OBJECT(cls_CEditCursor)
 public:
  cls_CEditCursor();

  Ref<cls_CEditPosition> POSITION();
  void setPOSITION(const Ref<cls_CEditPosition>& pValue) { position_ = pValue; }
  Ref<cls_CEditPosition> MARK();
  void setMARK(const Ref<cls_CEditPosition>& pValue) { mark_ = pValue; }
  Ref<cls_CEditPosition> POINTER();
  void setPOINTER(const Ref<cls_CEditPosition>& pValue) { pointer_ = pValue; }
  bool POINTERWORDMODE = false;
  Ref<cls_CEdit> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_CEdit>& pValue) { parent_ = pValue; }
  int32_t Col() { return POSITION()->Col; }
  void letCol(int32_t pValue) { POSITION()->Col = pValue; }
  int32_t ROW() { return POSITION()->ROW; }
  void letROW(int32_t pValue) { POSITION()->ROW = pValue; }

  // Blink step: shows a hidden caret, hides a shown one unless a selection is active.
  void FLIP();
  void HIDE();
  void SHOW();
  void MARKON();
  void MARKOFF();
  void MOVEHOME();
  void MOVEEND();
  void MOVEFIRST();
  void MOVELAST();
  void MOVE(int32_t pRowRel, int32_t pColRel, bool pWordWise = false);
  // Unclamped: the caller's values are taken as they are.
  void SETPOS(int32_t pRow, int32_t pCol);
  void DELETE(int32_t pRow, int32_t pCol, bool pWordWise = false);
  void DELETEMARK();
  std::string SELECTION();
  void POINTERDOWN(int32_t pButton, int32_t pShift, int32_t pX, int32_t pY);
  void POINTERMOVE(int32_t pButton, int32_t pShift, int32_t pX, int32_t pY);
  void POINTERUP(int32_t pButton, int32_t pShift, int32_t pX, int32_t pY);
  void POINTERDBLCLICK();
  // Virtual-key codes and shift bits (1 Shift, 2 Ctrl), characters as 1252 codes.
  void KeyDown(int32_t KeyCode, int32_t Shift);
  void KeyPress(int32_t KeyAscii);
  void KeyUp(int32_t KeyCode, int32_t Shift);
  void RESET();
  // The caret or the selection once, in the surface's present draw mode.
  void DRAW();

  bool selectionExists() { return MARK()->VISIBLE && MARK()->POSSET; }

 private:
  void drawRow(int32_t row);
  void copyToClipboard();
  void paste();
  void xorDraw();

  Ref<cls_CEditPosition> position_;
  Ref<cls_CEditPosition> mark_;
  Ref<cls_CEditPosition> pointer_;
  WeakLink<cls_CEdit> parent_;
};

class cls_CEditRender : public Object {
  ZRV_OBJECT(cls_CEditRender)
 public:
  static constexpr int32_t kPassLimit = 10000;

  Ref<cls_CEdit> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_CEdit>& pValue) { parent_ = pValue; }
  Ref<cls_CEditPosition> CHAR();
  void setCHAR(const Ref<cls_CEditPosition>& pValue) { char_ = pValue; }
  int32_t LINEHEIGHT = 0;  // 0: measured at the next row drawn
  int32_t CHARWIDTH = 0;   // room kept right of the caret when scrolling; 0: measured likewise
  int32_t SCROLLX() const { return scrollX_; }
  void letSCROLLX(int32_t pValue);
  int32_t TOPROW() const { return topRow_; }
  void letTOPROW(int32_t pValue);
  int32_t ROWSVISIBLE();
  int32_t LASTROW() { return TOPROW() + ROWSVISIBLE() - 1; }
  void letLASTROW(int32_t pValue) { letTOPROW(pValue - ROWSVISIBLE() + 1); }
  void ALL(bool pForceScroll = false);
  void ROW(int32_t pLine, bool pAll = false, bool pForceScroll = false);
  void ROWS(int32_t pFrom, int32_t pTo);
  void CACHECLEAR();
  void CACHE();
  void RESET();
  int32_t RENDERMODE = ID_CEditRender_Screen;
  // Prints the whole text from the printer's present page on; the document is the caller's to
  // end. The screen surface, mode, scroll offset and metrics come back on every exit.
  void PRINTOUT(const ObjectRef& pPrinter, const std::string& pCaption = "", const std::string& pFoot = "",
                bool pPrintPages = true, bool pPrintColor = true, bool pPrintStyles = true,
                bool pPrintRowNumbers = false, bool pPrintRowWrap = true, bool pSkipEmptyRows = false,
                bool pCutIndentation = false, double pSizeCaption = 10, double pSizeFoot = 10, double pSizeBase = 8,
                double pSizeFactor = 1, double pMarginLeft = 10, double pMarginRight = 10, double pMarginTop = 10,
                double pMarginBottom = 10, const ObjectRef& pProcess = nullptr,
                const Variant& pFlags = Variant::missing());

 private:
  struct CodeEntry {
    std::string CodeText;
    int32_t CodeLength = 0;
    int32_t StyleIndex = 0;
    int32_t CodeIndex = 0;
  };
  // What one row drawing needs at hand.
  struct RowRun;

  bool drawRowText(RowRun& run, std::string_view text);
  void drawPart(RowRun& run, const Ref<cls_CEditStyle>& pStyle, std::string_view pPiece);
  void applyStyleFormat(const Ref<cls_CEditStyle>& pStyle);
  void applyFormat(const std::string& formatID);
  void applyPrinterFont(const Ref<cls_CEditStyle>& pStyle);
  void plainFont();
  void printPageFrame();
  void newPrinterPage();
  std::string caseFold(std::string_view pToken) const;
  Ref<cls_CEditStyle> defaultStyle();
  Ref<cls_CEditStyle> styleAt(int32_t index);
  ObjectRef device();

  WeakLink<cls_CEdit> parent_;
  Ref<cls_CEditPosition> char_;
  int32_t topRow_ = 0;
  int32_t scrollX_ = 0;
  Ref<cls_CEditStyle> lastStyle_;
  // The code cache: every code of every style, and those of the styles found inside runs.
  std::string codeList_;
  std::vector<CodeEntry> codes_;
  std::vector<CodeEntry> openCodes_;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // Code text -> its first entry in codes_: the whole-token lookup without a scan.
  std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> firstCode_;
  std::array<bool, 256> openFirst_{};                  // the first characters of the open codes
  bool foldCase_ = false;

  // The settings of the print run in progress (kept afterwards).
  std::string caption_;
  std::string foot_;
  bool printPages_ = true;
  bool printStyles_ = true;
  bool printRowNumbers_ = false;
  bool printRowWrap_ = true;
  bool skipEmptyRows_ = false;
  bool cutIndentation_ = false;
  int32_t marginLeft_ = 10;
  int32_t marginTop_ = 10;
  int32_t marginRight_ = 10;
  int32_t marginBottom_ = 10;
  int32_t bottomLimit_ = 10;
  double sizeCaption_ = 10;
  double sizeFoot_ = 10;
  double sizeBase_ = 8;
  double sizeFactor_ = 1;
};

class cls_CEdit : public Object {
  ZRV_OBJECT(cls_CEdit)
 public:
  cls_CEdit();

  // Each part read while empty is made fresh (without a PARENT); the three made with the root
  // are linked to it at the first reach of the root.
  Ref<cls_CEditText> TEXT();
  void setTEXT(const Ref<cls_CEditText>& pValue);
  Ref<cls_CEditCursor> CURSOR();
  void setCURSOR(const Ref<cls_CEditCursor>& pValue);
  Ref<cls_CEditStyles> STYLES();
  void setSTYLES(const Ref<cls_CEditStyles>& pValue);
  Ref<cls_CEditFormats> FORMATS();
  void setFORMATS(const Ref<cls_CEditFormats>& pValue);
  Ref<cls_CEditRender> RENDER();
  void setRENDER(const Ref<cls_CEditRender>& pValue);
  // The drawing surface, reached by member name; Nothing until the client assigns one.
  ObjectRef DEVICE();
  void setDEVICE(const ObjectRef& pValue);

 private:
  void link();

  Ref<cls_CEditText> text_;
  Ref<cls_CEditCursor> cursor_;
  Ref<cls_CEditStyles> styles_;
  Ref<cls_CEditFormats> formats_;
  Ref<cls_CEditRender> render_;
  ObjectRef device_;
  bool linked_ = false;
};

// Upper-case word characters, digits and the underscore: what word moves and the token scan
// count as one word.
bool cedit_isWordChar(unsigned char c) noexcept;

}  // namespace zrv::stavik
