// The control tools (sys_Global.CONTROLTOOLS, mdl_Global::hCTools): one shared instance per thread
// that hands out a stateless tool object per kind of control (each made on first read, replaceable
// by set) and gives a control the focus.
//
// The tools act on whatever object the caller passes and reach it by member name, so any object
// with the members a tool reads serves: text boxes (SelStart, SelLength, TEXT), combo and list
// boxes (ListCount, LIST, AddItem, TEXT, hwnd), forms (hwnd, ZOrder). Window operations go through
// the window layer with the control's hwnd.
//
// Tagged entries of combo and list boxes: the display text cut or padded with blanks to exactly the
// spacer count (default 255), followed directly by the package text of the tag value. The box shows
// the text; the packed tag sits beyond the blanks and is read back by ITEM and TEXT.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ControltoolsImageList;
class cls_ControlToolsListview;

// Loads a toolbar's icons from the resource library.
class cls_ControlToolsToolbar : public Object {
  ZRV_OBJECT(cls_ControlToolsToolbar)
 public:
  // Fills pImageList (an image list: ListImages with Clear and Add) with the picture that
  // cls_Resource.ITEM gives for each button's image key, in button order (the toolbar's Buttons,
  // 1 to Count; a button's Image when it is a text, else its Key), then hands the list to the
  // toolbar's ImageList and gives each button the position of its picture. Buttons without a key
  // keep no picture. Errors of the lookup and of the controls reach the caller.
  void LOADICONS(const ObjectRef& pToolbar, const ObjectRef& pImageList, int32_t pSize = 16);
};

class cls_ControlToolsTextbox : public Object {
  ZRV_OBJECT(cls_ControlToolsTextbox)
 public:
  void SELECTALL(const ObjectRef& pText);
};

// Tagged entries of combo and list boxes, built and read back (the fuzz target reads these).
namespace ControlToolsEntry {
std::string tagged(const std::string& text, const Variant& tag, int32_t spacerCount);
void split(const std::string& entry, int32_t spacerCount, std::string& text, Variant& tag);
}  // namespace ControlToolsEntry

// Combo boxes. FIND: the first entry (from 0) that matches, pReturnOnNotFound when none: exact
// (upper-cased with pIgnoreCases), or by the string service's MATCH when pUsePattern. add appends
// the tagged entry; ITEM splits the entry at pIndex into its trimmed text and its tag, TEXT the
// box's current TEXT. REDRAW switches drawing off (False) for bulk changes and on again (True).
class cls_ControlToolsDrop : public Object {
  ZRV_OBJECT(cls_ControlToolsDrop)
 public:
  int32_t FIND(const ObjectRef& pDropDown, const std::string& pItemText, bool pUsePattern = false,
               bool pIgnoreCases = false, int32_t pReturnOnNotFound = -1);
  // Opens a closed drop-down list and closes an open one (F4).
  void TOGGLE(const ObjectRef& pDropDown);
  void add(const ObjectRef& pDropDown, const std::string& pText, const Variant& pTagData, int32_t pSpacerCount = 255);
  void ITEM(const ObjectRef& pDropDown, int32_t pIndex, std::string& pcText, Variant& pcTagData,
            int32_t pSpacerCount = 255);
  void TEXT(const ObjectRef& pDropDown, std::string& pcText, Variant& pcTagData, int32_t pSpacerCount = 255);
  void REDRAW(const ObjectRef& pListBox, bool pAutoRedraw);
};

// List boxes: the members of the combo-box tool, and the entry under the mouse pointer.
class cls_ControlToolsListbox : public Object {
  ZRV_OBJECT(cls_ControlToolsListbox)
 public:
  int32_t FIND(const ObjectRef& pListBox, const std::string& pItemText, bool pUsePattern = false,
               bool pIgnoreCases = false, int32_t pReturnOnNotFound = -1);
  void add(const ObjectRef& pListBox, const std::string& pText, const Variant& pTagData, int32_t pSpacerCount = 255);
  void ITEM(const ObjectRef& pListBox, int32_t pIndex, std::string& pcText, Variant& pcTagData,
            int32_t pSpacerCount = 255);
  void TEXT(const ObjectRef& pListBox, std::string& pcText, Variant& pcTagData, int32_t pSpacerCount = 255);
  void REDRAW(const ObjectRef& pListBox, bool pAutoRedraw);
  // pReturnOnNotFound when no entry is under the pointer.
  int32_t ITEMMOUSE(const ObjectRef& pListBox, int32_t pReturnOnNotFound = -1);
};

class cls_ControlToolsForm : public Object {
  ZRV_OBJECT(cls_ControlToolsForm)
 public:
  void TOPMOST(const ObjectRef& pForm, bool pTopMost = true);
  // Errors ignored.
  void FOREGROUND(const ObjectRef& pForm);
  // Lets the mouse through the form (or no longer) and puts it into the non-topmost band; position
  // and size stay, the form stays fully drawn.
  void TRANSPARENT(const ObjectRef& pForm, bool pTransparency = true);
};

class cls_ControlTools : public Object {
  ZRV_OBJECT(cls_ControlTools)
 public:
  Ref<cls_ControlToolsToolbar> TOOLBAR();
  void setTOOLBAR(const Ref<cls_ControlToolsToolbar>& pValue) { toolbar_ = pValue; }
  Ref<cls_ControlToolsListview> LISTVIEW();
  void setLISTVIEW(const Ref<cls_ControlToolsListview>& pValue) { listview_ = pValue; }
  Ref<cls_ControlToolsTextbox> TEXTBOX();
  void setTEXTBOX(const Ref<cls_ControlToolsTextbox>& pValue) { textbox_ = pValue; }
  Ref<cls_ControlToolsDrop> DROPDOWN();
  void setDROPDOWN(const Ref<cls_ControlToolsDrop>& pValue) { drop_ = pValue; }
  Ref<cls_ControlToolsListbox> LISTBOX();
  void setLISTBOX(const Ref<cls_ControlToolsListbox>& pValue) { listbox_ = pValue; }
  Ref<cls_ControlToolsForm> WINDOW();
  void setWINDOW(const Ref<cls_ControlToolsForm>& pValue) { window_ = pValue; }
  // The control's own SetFocus, then the window layer's focus on its hwnd; errors ignored.
  void FOCUS(const ObjectRef& pControl);
  Ref<cls_ControltoolsImageList> IMAGELIST();
  void setIMAGELIST(const Ref<cls_ControltoolsImageList>& pValue) { imageList_ = pValue; }

 private:
  Ref<cls_ControlToolsToolbar> toolbar_;
  Ref<cls_ControlToolsListview> listview_;
  Ref<cls_ControlToolsTextbox> textbox_;
  Ref<cls_ControlToolsDrop> drop_;
  Ref<cls_ControlToolsListbox> listbox_;
  Ref<cls_ControlToolsForm> window_;
  Ref<cls_ControltoolsImageList> imageList_;
};

namespace mdl_Global {
// The calling thread's control tools (sys_Global.CONTROLTOOLS).
Ref<cls_ControlTools> hCTools();
}  // namespace mdl_Global

}  // namespace zrv::stavik
