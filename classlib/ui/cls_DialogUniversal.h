// Input dialogs that no form designer made: cls_DialogUniversal describes the window (title, icon,
// help and status text, position, groups per column) and holds its groups
// (cls_DialogUniversalGroups); each group (cls_DialogUniversalGroup, a record and a list in one)
// holds typed input items (cls_DialogUniversalItem). EXECUTE hands the description to the dialog
// library's form "frm_DialogUniversal", which builds one frame per group and one control per item
// and writes the user's answers back into the items' CONTENT.
//
// All are records of the library's template (classlib/data/DataRecord.h); stored and packed forms
// are in docs/FORMATS.md ("Universal dialog description").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "classlib/data/cls_Propertylist.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;

enum enm_DialogUniItem : int32_t {
  ID_DialogItem_Label = 10,
  ID_DialogItem_Seperator = 11,
  ID_DialogItem_Text = 20,
  ID_DialogItem_TextMultiline = 21,
  ID_DialogItem_Long = 30,
  ID_DialogItem_Double = 31,
  ID_DialogItem_Boolean = 32,
  ID_DialogItem_Date = 33,
  ID_DialogItem_Checkbox = 40,
  ID_DialogItem_Optionbutton = 41,
  ID_DialogItem_Dropdown = 50,
  ID_DialogItem_Combolist = 51,
  ID_DialogItem_Listbox = 52,
  ID_DialogItem_Checklist = 53,
};

enum enm_DialogUniItemSize : int32_t {
  ID_DialogItemSize_FullWidth = 0,
  ID_DialogItemSize_AutoSnap = 1,
  ID_DialogItemSize_MinimumWidth = 2,
  ID_DialogItemSize_Exact = 3,
};

enum enm_DialogUniPosition : int32_t {
  ID_DialogUniPos_CenterScreen = 0,
  ID_DialogUniPos_CenterParent = 1,
  ID_DialogUniPos_Manual = 2,
  ID_DialogUniPos_WindowsDefault = 3,
};

// The named options of a properties text ("MUSTFILL=TRUE,TOOLTIP=Your name"), in order: entries
// split at the first of CR, tab, "/", ";", "," that the text holds, trimmed, empty and repeated
// entries dropped, entries without "=" skipped; the name upper-cased; a value that is empty or
// begins with a digit, ",", ".", "-" or "+" becomes the number it begins with (a Double), the
// upper-case words JA/TRUE/WAHR/YES and NEIN/NO/FALSE/FALSCH Booleans, anything else stays text.
std::vector<std::pair<std::string, Variant>> parseDialogProperties(const std::string& pText);

class cls_DialogUniversalItem : public DataRecord<cls_DialogUniversalItem> {
  ZRV_OBJECT(cls_DialogUniversalItem)
 private:
  Ref<cls_Propertylist> properties_;

 public:
  int32_t SORT = 0;  // an enm_DialogUniItem; 0 is no kind
  int32_t LENGTH = 0;
  int32_t Height = 0;
  int32_t SIZEMODE = ID_DialogItemSize_FullWidth;
  std::string CAPTION;  // the label, then "|" and each entry for the choice kinds
  Variant CONTENT;      // the value shown, and the answer after a confirmed dialog
  bool ENABLED = false;
  bool VISIBLE = false;
  Variant VALUE1, VALUE2, VALUE3, VALUE4;  // the caller's own
  bool MUSTFILL = false;
  // The item's named options, made on first use.
  Ref<cls_Propertylist> PROPERTIES() { return data_record::present(properties_); }
  void setPROPERTIES(const Ref<cls_Propertylist>& pValue) { properties_ = pValue; }
  std::string TOOPLTIP;

  std::string NAME() { return keyText(); }
  void letNAME(const std::string& pValue) { letKey(Variant(pValue)); }

  static constexpr auto kFields = std::make_tuple(
      &cls_DialogUniversalItem::SORT, &cls_DialogUniversalItem::LENGTH, &cls_DialogUniversalItem::Height,
      &cls_DialogUniversalItem::SIZEMODE, &cls_DialogUniversalItem::CAPTION, &cls_DialogUniversalItem::CONTENT,
      &cls_DialogUniversalItem::ENABLED, &cls_DialogUniversalItem::VISIBLE, &cls_DialogUniversalItem::VALUE1,
      &cls_DialogUniversalItem::VALUE2, &cls_DialogUniversalItem::VALUE3, &cls_DialogUniversalItem::VALUE4,
      &cls_DialogUniversalItem::MUSTFILL, &cls_DialogUniversalItem::properties_, &cls_DialogUniversalItem::TOOPLTIP);
};

class cls_DialogUniversalGroup : public RecordCollection<cls_DialogUniversalGroup, cls_DialogUniversalItem> {
  ZRV_OBJECT(cls_DialogUniversalGroup)
 public:
  std::string CAPTION;
  std::string NAME;  // a plain field; the group's key is DATA.ID
  bool EXPANDABLE = false;
  int32_t Width = 0;  // the frame's minimum width in twips
  std::string ICON;

  // An item of any kind; Variants left out hold the missing-argument marker. Returns the stored copy.
  Ref<cls_DialogUniversalItem> CREATE(const std::string& pName, int32_t pSort, const std::string& pCaption = "",
                                      const Variant& pContent = Variant::missing(), int32_t pLength = -1,
                                      int32_t pHeight = -1, int32_t pSizeMode = ID_DialogItemSize_FullWidth,
                                      const std::string& pProperties = "",
                                      const Variant& pValue1 = Variant::missing(),
                                      const Variant& pValue2 = Variant::missing(),
                                      const Variant& pValue3 = Variant::missing(),
                                      const Variant& pValue4 = Variant::missing());
  Ref<cls_DialogUniversalItem> CREATELABEL(const std::string& pName, const std::string& pCaption,
                                           const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATESEPERATOR(const std::string& pName, const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATETEXT(const std::string& pName, const std::string& pCaption,
                                          const std::string& pContent = "", int32_t pLength = 150,
                                          const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATELONG(const std::string& pName, const std::string& pCaption, int32_t pContent = 0,
                                          int32_t pLength = 150, const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATEDOUBLE(const std::string& pName, const std::string& pCaption,
                                            double pContent = 0.0, int32_t pLength = 150,
                                            const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATEBOOLEAN(const std::string& pName, const std::string& pCaption,
                                             bool pContent = false, int32_t pLength = 150,
                                             const std::string& pProperties = "");
  // SCROLLBARS is set beside the caller's options; a SCROLLBARS of the caller wins.
  Ref<cls_DialogUniversalItem> CREATETEXTMULTILINE(const std::string& pName, const std::string& pCaption,
                                                   const std::string& pContent = "", int32_t pLength = 150,
                                                   int32_t pHeight = 150, int32_t pScrollbars = 3,
                                                   const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATECHECKBOX(const std::string& pName, const std::string& pCaption,
                                              bool pContent = false, int32_t pLength = 150,
                                              const std::string& pProperties = "");
  // Option positions count from 1 (0: none), drop-down and list box positions from 0 (-1: none).
  Ref<cls_DialogUniversalItem> CREATEOPTIONBUTTON(const std::string& pName, const std::string& pCaption,
                                                  const Ref<cls_Collection>& pEntries, int32_t pPreSelection,
                                                  const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATEDROPDOWN(const std::string& pName, const std::string& pCaption,
                                              const Ref<cls_Collection>& pEntries, int32_t pPreSelection,
                                              int32_t pLength = 150, const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATECOMBOLIST(const std::string& pName, const std::string& pCaption,
                                               const Ref<cls_Collection>& pEntries, const std::string& pText,
                                               int32_t pLength = 150, const std::string& pProperties = "");
  Ref<cls_DialogUniversalItem> CREATELISTBOX(const std::string& pName, const std::string& pCaption,
                                             const Ref<cls_Collection>& pEntries, int32_t pPreSelection,
                                             int32_t pLength = 150, int32_t pHeight = 150,
                                             const std::string& pProperties = "");
  // The tags of pSelection are checked.
  Ref<cls_DialogUniversalItem> CREATECHECKLIST(const std::string& pName, const std::string& pCaption,
                                               const Ref<cls_Collection>& pEntries,
                                               const Ref<cls_Collection>& pSelection, int32_t pLength = 150,
                                               int32_t pHeight = 150, const std::string& pProperties = "");

  static constexpr auto kFields =
      std::make_tuple(&cls_DialogUniversalGroup::CAPTION, &cls_DialogUniversalGroup::NAME,
                      &cls_DialogUniversalGroup::EXPANDABLE, &cls_DialogUniversalGroup::Width,
                      &cls_DialogUniversalGroup::ICON);

 private:
  Ref<cls_DialogUniversalItem> build(const std::string& pName, int32_t pSort, const std::string& pCaption,
                                     const Variant& pContent, int32_t pLength, int32_t pHeight,
                                     const std::string& pProperties, const Variant& pScrollbars);
};

class cls_DialogUniversalGroups : public RecordCollection<cls_DialogUniversalGroups, cls_DialogUniversalGroup> {
  ZRV_OBJECT(cls_DialogUniversalGroups)
 public:
  Ref<cls_DialogUniversalGroup> CREATE(const std::string& pName, const std::string& pCaption,
                                       const std::string& pIcon = "", bool pExpandable = false, int32_t pWidth = -1);
};

class cls_DialogUniversal : public DataRecord<cls_DialogUniversal> {
  ZRV_OBJECT(cls_DialogUniversal)
 private:
  Ref<cls_DialogUniversalGroups> groups_;

 public:
  Ref<cls_DialogUniversalGroups> GROUPS() { return data_record::present(groups_); }
  void setGROUPS(const Ref<cls_DialogUniversalGroups>& pValue) { groups_ = pValue; }
  int32_t GROUPSPERCOL = 0;  // groups in the first column; 0 or less: one column
  int32_t POSITIONMODE = ID_DialogUniPos_CenterScreen;
  int32_t POSITIONX = 0;  // twips, for ID_DialogUniPos_Manual
  int32_t POSITIONY = 0;
  std::string TITLE;
  std::string HELPTEXT;
  std::string ICON;
  std::string STATUSTEXT;

  // Shows the dialog modally; True when the user confirmed it. Raises 91 when no form can be made.
  bool EXECUTE();
  // The stored item of the named group; group and item are looked up by key first, by position
  // second. Raises 91 when no group is found; Nothing when the group has no such item.
  Ref<cls_DialogUniversalItem> ITEM(const std::string& pGroup, const std::string& pName);
  Variant CONTENT(const std::string& pGroup, const std::string& pName);
  void letCONTENT(const std::string& pGroup, const std::string& pName, const Variant& pValue);

  static constexpr auto kFields = std::make_tuple(
      &cls_DialogUniversal::GROUPSPERCOL, &cls_DialogUniversal::POSITIONMODE, &cls_DialogUniversal::POSITIONX,
      &cls_DialogUniversal::POSITIONY, &cls_DialogUniversal::TITLE, &cls_DialogUniversal::HELPTEXT,
      &cls_DialogUniversal::ICON, &cls_DialogUniversal::STATUSTEXT, &cls_DialogUniversal::groups_);

 protected:
  // The package holds the groups second, after the key and before the fields.
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
};

}  // namespace zrv::stavik
