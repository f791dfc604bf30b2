// One cell of a table (cls_Table): its content, the text form of that content and the layout
// attributes an application draws it with.
//
// The library keeps, copies and stores the layout attributes but reads none of them; only TEXT
// interprets the content (by FORMATTING through the platform's Format, or by the content's type).
// Borders are kept per side (1 left, 2 top, 3 right, 4 bottom; position 0 belongs to no side) and
// read and written through a side selector: a get over several sides that differ answers the
// attribute's "mixed" value. The cell's link to its table does not keep the table alive, so the
// table and its cells form no cycle. Stored, packed and copied through its int_Data companion;
// the layouts are in docs/FORMATS.md, section "Tables".
#pragma once

#include <array>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Table;

enum enm_TableCellSort : int32_t {
  ID_TableCell_Data = 0,
  ID_TableCell_Term = 1,
  ID_TableCell_Image = 2,
};

enum enm_TableCellAlign : int32_t {
  ID_TableCellAlign_Left = 0,
  ID_TableCellAlign_Center = 1,
  ID_TableCellAlign_Right = 2,
  ID_TableCellAlign_Justify = 3,
};

enum enm_TableCellVAlign : int32_t {
  ID_TableCellVAlign_Middle = 0,
  ID_TableCellVAlign_Top = 1,
  ID_TableCellVAlign_Bottom = 2,
};

enum enm_TableCellBorderStyle : int32_t {
  ID_TableCellBorder_None = 0,
  ID_TableCellBorder_Solid = 1,
  ID_TableCellBorder_Hidden = 2,
  ID_TableCellBorder_Dotted = 3,
  ID_TableCellBorder_Dashed = 4,
  ID_TableCellBorder_Double = 5,
  ID_TableCellBorder_Groove = 6,
  ID_TableCellBorder_Ridge = 7,
  ID_TableCellBorder_Inset = 8,
  ID_TableCellBorder_Outset = 9,
};

// The side selector (pWhere).
enum enm_TableCellBorder : int32_t {
  ID_TableCellBorder_All = 0,
  ID_TableCellBorder_Left = 1,
  ID_TableCellBorder_Top = 2,
  ID_TableCellBorder_Right = 3,
  ID_TableCellBorder_Bottom = 4,
  ID_TableCellBorder_LR = 5,
  ID_TableCellBorder_TB = 6,
  ID_TableCellBorder_LT = 7,
  ID_TableCellBorder_BR = 8,
};

class cls_TableCell : public Object, public DataOwner {
  ZRV_OBJECT(cls_TableCell)
 public:
  cls_TableCell();
  ~cls_TableCell() override;

  // The table that last handed the cell out through its CELL get; Nothing once that table is gone.
  Ref<cls_Table> TABLE() const { return table_.get(); }
  void setTABLE(const Ref<cls_Table>& pValue) { table_ = pValue; }

  // Fields; enumerations are stored as given, unchecked.
  int32_t SORT = ID_TableCell_Data;
  Variant CONTENT;
  std::string FORMATTING;
  bool HIDDEN = false;
  int32_t ROWSPAN = 0;
  int32_t COLSPAN = 0;
  bool LOCKED = false;
  int32_t ALGIN = ID_TableCellAlign_Left;  // the member's name is ALGIN
  int32_t VALIGN = ID_TableCellVAlign_Middle;
  int32_t ROTATION = 0;
  bool MULTILINE = false;
  bool FITTOCELL = false;
  std::string FONTNAME;
  bool FONTBOLD = false;
  bool FONTITALIC = false;
  bool FONTUNDERLINE = false;
  bool FONTSTRIKE = false;
  double FONTSIZE = 0;
  int32_t FONTCOLOR = -1;
  bool GHOSTED = false;
  int32_t BACKCOLOR = -1;
  // CONTENT set: an object reference (Nothing included); other values raise 424.
  const Variant& content() const noexcept { return CONTENT; }
  void setCONTENT(const ObjectRef& pValue) { CONTENT = Variant(pValue); }

  // Border settings over the sides pWhere selects (enm_TableCellBorder). Get: the common value,
  // or the mixed value (False, 1, 0, 0) when the sides differ, 0 when it selects none.
  bool BORDER(int32_t pWhere = ID_TableCellBorder_All) const;
  void letBORDER(int32_t pWhere, bool pValue);
  int32_t BORDERSIZE(int32_t pWhere = ID_TableCellBorder_All) const;
  void letBORDERSIZE(int32_t pWhere, int32_t pValue);
  int32_t BORDERCOLOR(int32_t pWhere = ID_TableCellBorder_All) const;
  void letBORDERCOLOR(int32_t pWhere, int32_t pValue);
  int32_t BORDERSTYLE(int32_t pWhere = ID_TableCellBorder_All) const;
  void letBORDERSTYLE(int32_t pWhere, int32_t pValue);

  // The name: DATA.ID as text.
  std::string NAME();
  void letNAME(const std::string& pValue);
  // The content as text: empty for term and image cells; FORMATTING as Format pattern (weeks from
  // Sunday, week 1 holds 1 January); else "#0.00" for currency, "dd.mm.yyyy HH:MM:SS" for dates,
  // texts as they are and other values as the platform writes them. Null and objects without a
  // text form raise the conversion error.
  std::string TEXT() const;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  template <class T>
  static T sidesGet(const std::array<T, 5>& sides, int32_t pWhere, T mixed);
  template <class T>
  static void sidesLet(std::array<T, 5>& sides, int32_t pWhere, T value);

  WeakLink<cls_Table> table_;
  std::array<bool, 5> vBorder{};
  std::array<int32_t, 5> vBorderSize{};
  std::array<int32_t, 5> vBorderColor{};
  std::array<int32_t, 5> vBorderStyle{};
};

}  // namespace zrv::stavik
