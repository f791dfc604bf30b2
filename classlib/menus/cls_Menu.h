// A popup menu entry that is at the same time the menu of its children.
//
// The object handed to the menu tool is the root; its children are the lines of the popup and a
// child with children of its own opens a submenu. Every entry carries its caption, icon, states and
// identifier and a whole drawing style (font, colours, frame, icon size) that the menu window reads
// from the entry whose children it shows. Entries belong to the children list that holds them; the
// list holds references, so the result of CREATE and the menu share one object.
//
// Style defaults are taken once, when the object is made: system colours become the RGB values they
// have at that moment; the font name and the second frame colour come from the thread's hidden menu
// resource form (frm_ResourceMenu). BANNER and BANNERCOLOR are neither stored, packed nor copied.
//
// Stored record (version "1.2", reads "1.0" and "1.1") and the 30-value package: docs/FORMATS.md
// "Popup menu". LOAD reads into a fresh tree and takes it over only when the whole file was read:
// a version text it does not read (a wrong password shows as one) or a failure part-way returns
// False and leaves this entry and its children as they were. DATA.READ keeps the plain record
// behaviour: an unknown version leaves the fields, empties the identifier and marks the read stop.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_BorderStyle : int32_t {
  ID_BS_None = 0,
  ID_BS_Line = 10,
  ID_BS_Single = 20,
  ID_BS_Double = 30,
  ID_BS_Framed = 40,
  ID_BS_Sunken = 50,
  ID_BS_Button = 60,
  ID_BS_Round = 70,
  ID_BS_Frame = 80,
};

enum enm_BorderFill : int32_t {
  ID_BorderFill_Opaque = 0,
  ID_BorderFill_Transparent = 1,
  ID_BorderFill_FadeX = 2,
  ID_BorderFill_FadeY = 3,
  ID_BorderFill_Gradient = 4,
  ID_BorderFill_FadeMetallic = 5,
};

enum enm_TextAlign : int32_t {
  ID_TA_Left = 0,
  ID_TA_Center = 1,
  ID_TA_Right = 2,
  ID_TA_Block = 3,
  ID_TA_XLeftYMid = 0,
  ID_TA_XCenterYMid = 1,
  ID_TA_XRightYMid = 2,
  ID_TA_XBlockYMid = 3,
  ID_TA_XLeftYTop = 4,
  ID_TA_XCenterYTop = 5,
  ID_TA_XRightYTop = 6,
  ID_TA_XBlockYTop = 7,
  ID_TA_XLeftYBottom = 8,
  ID_TA_XCenterYBottom = 9,
  ID_TA_XRightYBottom = 10,
  ID_TA_XBlockYBottom = 11,
};

class cls_Menu : public Object, public DataCollection {
  ZRV_OBJECT(cls_Menu)
 public:
  cls_Menu();
  ~cls_Menu() override;

  std::string TEXT;
  std::string ICON;
  bool ENABLED = false;
  bool BOLD = false;
  bool VISIBLE = false;
  bool CHECKED = false;
  int32_t ALIGN = ID_TA_Left;
  std::string SHORTCUT;
  std::string TAG;
  int32_t Width = -1;
  ObjectRef TEXTFONT;
  ObjectRef ICONPIC;
  int32_t TEXTCOLOR = 0;
  int32_t BORDERSTYLE = ID_BS_Round;
  int32_t BorderFill = ID_BorderFill_FadeX;
  int32_t BORDERCOLOR = 0;
  int32_t BorderColor2 = 0;
  int32_t SELECTFORECOLOR = 0;
  int32_t SELECTBACKCOLOR = 0;
  int32_t IconSize = 0;
  bool RADIO = false;
  bool CHECKBOX = false;
  int32_t ICONBARCOLOR = 0;
  int32_t INACTIVETEXTCOLOR = 0;
  bool TITLE = false;
  bool TITLEEXPANDED = true;
  bool CHECKAUTO = false;
  bool CHECKHOLD = false;
  ObjectRef BANNER;
  int32_t BANNERCOLOR = 0;

  // The identifier as text (DATA.ID).
  std::string ID();
  void letID(const std::string& pValue);
  bool SAVE(const std::string& pFile, const std::string& pPW = std::string());
  bool LOAD(const std::string& pFile, const std::string& pPW = std::string());
  // A child by position (forced unless pForceIndex is False and the key is no whole number), or
  // by identifier; nothing when there is none.
  Ref<cls_Menu> ITEM(const Variant& pID, bool pForceIndex = true);
  Ref<cls_Menu> CREATE(const std::string& pText, const std::string& pID = std::string(), bool pEnabled = true,
                       bool pVisible = true, bool pChecked = false, const Variant& pIcon = Variant(std::string()));
  std::string EXECUTE(int32_t pX = -1, int32_t pY = -1, const ObjectRef& pBanner = nullptr);
  std::string EXECUTEPOINT(int32_t pX = -1, int32_t pY = -1, const ObjectRef& pBanner = nullptr);
  std::string EXECUTEAREA(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2, const ObjectRef& pBanner = nullptr);
  int32_t CHILDREN();
  // A child by identifier, else by position.
  Ref<cls_Menu> CHILD(const Variant& pIndexOrID);
  bool SEPERATOR() const { return TEXT == "-"; }
  void letSEPERATOR(bool pValue) { TEXT = pValue ? "-" : "Menuitem"; }
  void CREATESEP();
  Ref<cls_Menu> CREATETITLE(const std::string& pText, const std::string& pID = std::string(), bool pExpanded = true);
  void CREATETITLEEND();
  bool SELECTABLE() const;
  void COPYSTYLE(const Ref<cls_Menu>& pFrom);
  // The entry with that identifier anywhere below: own children first, then each child's subtree.
  Ref<cls_Menu> CHILDRECURSION(const std::string& pID);

  // LOAD's reading of a whole tree from an open record stream: into a fresh tree, taken over only
  // when it read without error and without a stop.
  bool loadFrom(const Ref<tmp_FileIO>& file);

  // The child at a 1-based position, or null (no companion is made).
  Ref<cls_Menu> child(int32_t position) const;

 protected:
  ObjectRef newEntry() override;
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  void takeOver(cls_Menu& fresh);
  void setChildren(const Variant& list);
};

}  // namespace zrv::stavik
