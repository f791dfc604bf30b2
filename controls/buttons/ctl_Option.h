// The library's choice control ("ZRV_Kavrin.ctl_Option"): a radio button, a check box or a
// three-state box, chosen by OPTIONTYPE, drawn by the control itself into its persistent image and
// shaped by a mask so that it sits on any background.
//
// Values: every accepted change of OPTIONVALUE raises CHANGED, whose handler may cancel it (the
// old value comes back, nothing is reported or redrawn). Selecting a radio button first clears its
// partners through their own OPTIONVALUE, so each of them raises its own CHANGED; a cancel of this
// control does not bring the partners back (the form may). Half states are set by code only; a
// click always leaves them. Any whole number is stored: unknown values stay until a click.
//
// Partners (GROUPCONTROLS): the options of the same form with the same GROUP (case counts) and the
// same OPTIONTYPE, and, with container binding, the same container name. Parent binding leaves
// out the control's own name, so the elements of one control array never clear each other;
// container binding leaves out the control itself only. A control that is on no form has no
// partners: a selection clears no one and CHOICES holds at most itself.
//
// Mouse and keys: a click or Space toggles by type and raises Click (also when nothing changed);
// a press on a link of the caption opens it (web and mail targets with the desktop, others as
// EXECUTE and through the form's executor) and the click that follows that press is spent on the
// link and then forgotten. ENABLED False ignores mouse and keys and draws grey; the window still
// takes the focus. Hover and press show on the box only; leaving the window is found by polling
// through the library's event queue.
//
// Drawing: the background is the container's colour shifted by one unit (the mask colour), so
// with BACKSTYLE 1 only the box, the marks, the caption and the link areas are solid and take the
// mouse; link areas are filled one per cent off the container's colour. With BACKSTYLE 0 the mask
// colour is light magenta and the whole control is solid. The window's shape is rebuilt only when
// the image or the mask colour changed. Auto-size makes the control its content plus one pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/collections/cls_CollectionObjects.h"
#include "classlib/data/cls_Collection.h"
#include "controls/foundation/ControlContract.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/draw/StdFont.h"

namespace zrv::kavrin {

enum enm_OptionType : int32_t {
  ID_OptionType_Radio = 0,
  ID_OptionType_Checkbox = 1,
  ID_OptionType_Checkbox3State = 2,
};
enum enm_OptionValue : int32_t {
  ID_OptionValue_UnSelected = 0,
  ID_OptionValue_Selected = 1,
  ID_OptionValue_HalfUnSelected = 2,
  ID_OptionValue_HalfSelected = 3,
};
enum enm_OptionGroupBinding : int32_t {
  ID_OptionGroup_Container = 0,
  ID_OptionGroup_Parent = 1,
};

class ctl_Option : public ControlContract {
  ZRV_OBJECT(ctl_Option)
 public:
  ctl_Option();

  // ---- properties -----------------------------------------------------------------------------
  std::string ID() const { return id_; }
  void letID(const std::string& pValue);
  std::string OPTIONFRAME() const { return optionFrame_; }
  void letOPTIONFRAME(const std::string& pValue);
  std::string GROUP() const { return group_; }
  void letGROUP(const std::string& pValue);
  int32_t GROUPBINDING() const { return groupBinding_; }
  void letGROUPBINDING(int32_t pValue);
  int32_t OPTIONTYPE() const { return optionType_; }
  void letOPTIONTYPE(int32_t pValue);
  int32_t OPTIONVALUE() const { return optionValue_; }
  void letOPTIONVALUE(int32_t pValue);
  int32_t BACKSTYLE() const { return backStyle_; }
  void letBACKSTYLE(int32_t pValue);
  bool TEXTBORDER() const { return textBorder_; }
  void letTEXTBORDER(bool pValue);
  int32_t TEXTBORDERCOLOR() const { return textBorderColor_; }
  void letTEXTBORDERCOLOR(int32_t pValue);
  bool AUTOSIZE() const { return autoSize_; }
  void letAUTOSIZE(bool pValue);
  bool WORDWRAP() const { return wordWrap_; }
  void letWORDWRAP(bool pValue);
  int32_t TEXTALIGN() const { return textAlign_; }
  void letTEXTALIGN(int32_t pValue);
  int32_t TEXTCOLOR() const { return textColor_; }
  void letTEXTCOLOR(int32_t pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  ObjectRef TEXTFONT();
  void setTEXTFONT(const ObjectRef& pValue);
  // Copies the font's name (its default member) into the text font.
  void letFONT(const Variant& pValue);
  [[noreturn]] Variant FONT() const;
  bool Value() const;
  void letValue(bool pValue);
  Ref<stavik::cls_Collection> CHOICES();
  void setCHOICES(const Ref<stavik::cls_Collection>& pValue);
  std::string CHOICE();
  void letCHOICE(const std::string& pValue);
  // False / True for the two plain states, the value as a Long for every other.
  Variant VALUEDEFAULT() const;
  void letVALUEDEFAULT(const Variant& pValue);

  // The partners (see above), 1-based; with pIncludingThis the control itself too.
  Ref<stavik::cls_CollectionObjects> GROUPCONTROLS(bool pIncludingThis);
  std::vector<Ref<ctl_Option>> groupControls(bool pIncludingThis);
  // The name of the control's container, "" when it cannot be read.
  std::string GROUPCONTAINER();

  // ---- events (ControlContract: Click, EXECUTE) ------------------------------------------------
  Event<bool&> CHANGED;
  Event<> DBLCLICK;

  // ---- drawing and state, for the tests and the benchmark -------------------------------------
  void hRedraw() { redraw(); }
  void hAutoSize();
  bool hover() const { return vHover_; }
  bool pressed() const { return vPressed_; }
  const std::string& linkHit() const { return vLinkHit_; }
  int32_t boxLeft() const { return vBoxLeft_; }
  int32_t boxTop() const { return vBoxTop_; }
  int32_t contentWidth() const { return vContentWidth_; }
  int32_t contentHeight() const { return vContentHeight_; }
  int32_t linkFill() const { return vLinkFill_; }
  int32_t maskBase() const { return vMaskBase_; }
  const std::vector<LinkArea>& links() const { return vLinks_; }
  // How often the window's shape was given a new mask picture.
  int32_t maskUpdates() const { return maskUpdates_; }

  // The bag keys in the control's order.
  void readBag(forms::PropertyBagRef& bag);
  void writeBag(forms::PropertyBagRef& bag);

  // ---- surface ----------------------------------------------------------------------------------
  void UserControl_Initialize() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Paint() override;
  void UserControl_Show() override;
  void UserControl_Resize() override;
  void UserControl_GotFocus() override;
  void UserControl_LostFocus() override;
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_KeyPress(int16_t& KeyAscii) override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;

 protected:
  // The queue's call: "MOUSEOVER" runs the leave test, the rest as every control.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void drawFace() override;

 private:
  void changed(const char* name);
  Ref<draw::StdFont> font();
  void clickRoutine();
  void handCursor();
  void postHover();
  void leaveTest();
  void followFrame();
  void updateMask();

  std::string id_;
  std::string optionFrame_;
  std::string group_;
  int32_t groupBinding_ = ID_OptionGroup_Container;
  int32_t optionType_ = ID_OptionType_Radio;
  int32_t optionValue_ = ID_OptionValue_UnSelected;
  int32_t backStyle_ = 1;
  bool textBorder_ = false;
  int32_t textBorderColor_ = 0;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  int32_t textAlign_ = 4;
  int32_t textColor_ = 0;
  std::string text_ = "Core Label Control";
  Ref<draw::StdFont> font_;
  ObjectRef marlett_;  // the box's font

  std::vector<LinkArea> vLinks_;
  std::string vLinkHit_;
  bool vHover_ = false;
  bool vPressed_ = false;
  bool vFocus_ = false;
  bool vPainted_ = false;
  bool vMarkLinks_ = true;
  int32_t vLinkFill_ = 0;
  int32_t vMaskBase_ = 0;
  int32_t vBoxLeft_ = 1;
  int32_t vBoxTop_ = 2;
  int32_t vBoxSize_ = 13;
  int32_t vContentWidth_ = 0;
  int32_t vContentHeight_ = 0;
  // The mask of the last shape: its colour and pixels.
  int32_t shapeColor_ = -1;
  std::vector<uint32_t> shapePixels_;
  int32_t shapeWidth_ = 0;
  int32_t maskUpdates_ = 0;
  bool ownPaint_ = false;  // the window's next paint is the one the drawing asked for
};

}  // namespace zrv::kavrin
