// The list view tools (cls_ControlTools.LISTVIEW): column widths by percentages and back, check,
// uncheck and select all, an item's contents moved one place up or down, sorting by a clicked
// column, the selection and scroll position saved and restored as one text, and finding an item
// by key or tag. Stateless; every access to the list view goes by member name, so any object with
// the list view's members serves.
//
// Widths are shared out of the usable width W: the view's Width less 26 pixels, in whole twips.
// A view no wider than that has no usable width: HEADERINFO then reports ".00" for every column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ControlToolsListview : public Object {
  ZRV_OBJECT(cls_ControlToolsListview)
 public:
  // Each column's share of the usable width in percent, "40.00, 60.00".
  std::string HEADERINFO(const ObjectRef& pListView);
  // One text of percentages ("40,60") or several numbers; columns without a percentage (or with one
  // below 1) share what remains, at least 5 pixels each. No percentages: equal widths.
  void HEADERARRANGE(const ObjectRef& pListView, ParamArray vPercent);
  void CHECKALL(const ObjectRef& pListView);
  void CHECKNONE(const ObjectRef& pListView);
  void CHECKTOGGLE(const ObjectRef& pListView);
  // Exchange the contents of the item (the selected one when none is given) with those of the one
  // above / below; the items stay, their contents move. Never raises.
  void MOVEUP(const ObjectRef& pListView, const ObjectRef& pItem = nullptr, bool pMoveMarker = true,
              bool pShowInfo = true);
  void MOVEDOWN(const ObjectRef& pListView, const ObjectRef& pItem = nullptr, bool pMoveMarker = true,
                bool pShowInfo = true);
  // From a column click: ascending by that column, or the order flipped when it is sorted already.
  void AUTOSORT(const ObjectRef& pList, int32_t pColumnIndex);
  // The package of the selected item's key and tag, the first visible item's key and tag, and the
  // selected position; "" when nothing is selected.
  std::string SELECTION(const ObjectRef& pList);
  // Restores such a text; never raises.
  void letSELECTION(const ObjectRef& pList, const std::string& pValue);
  // The item with the key, else the first whose tag equals pTag; Nothing when neither.
  ObjectRef FIND(const ObjectRef& pList, const std::string& pKey, const std::string& pTag,
                 bool pCaseSensitive = false);
  bool EXISTS(const ObjectRef& pList, const std::string& pKey, const std::string& pTag, bool pCaseSensitive = false);
  void SELECTALL(const ObjectRef& pList);
  void SELECTNONE(const ObjectRef& pList);

  // The percentages one text gives, each piece's leading number rounded (the fuzz target reads it).
  static std::vector<int32_t> percentagesOf(const std::string& text);
  // A share in percent as HEADERINFO writes it: "#.00" with ".".
  static std::string percentText(double value);
};

}  // namespace zrv::stavik
