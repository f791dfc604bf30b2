// The dialogs' command bar ("ZRV_Kavrin.ctl_CmdBar"): a status line, a bottom bar or a sidebar
// that draws its own buttons instead of hosting button controls. Up to five standard buttons (OK,
// Abort, Help, Back, Next; switched on by Boolean properties, captions German or English by the
// user's language) and a free list (BUTTONS) become records of one item list, so the bar has one
// focus, one keyboard and one mouse handler for all of them.
//
// Activating a button (mouse release, Space or Enter, its access key, Enter or Esc through the
// container's Default and Cancel) raises Click with its ID, EXECUTE with its script, and hands the
// script to the form's executor; an empty ID or script skips its part. The bar gives every script
// to the executor, links included.
//
// Layout (twips): every let, ButtonsChanged and every Resize lay the bar out anew from its
// properties (Style twice). The first button placed is the rightmost (bottom bar) or lowest
// (sidebar); list entries are placed last to first, so the first entry claiming DEFAULT or Cancel
// wins. A busy switch drops layouts and paints asked for while one runs (the layout's own size
// change, say). No let reports a change to the container and none checks its value: a Style
// outside 1 ... 3 places every button at the same point, sized as in a bottom bar.
//
// Drawing: the bar's face and each button's face through the drawing core; mouse and keys repaint
// single buttons. A hot button starts the mouse-leave polling and, with 128 MB or more, the hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/foundation/ControlContract.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"

namespace zrv::kavrin {

enum enm_CmdBar : int32_t { ID_CmdBar_Status = 1, ID_CmdBar_Bottom = 2, ID_CmdBar_Sidebar = 3 };

// One placed button of the bar (twips, in the bar's own coordinates).
struct CmdBarItem {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  std::string Caption;
  bool Pressed = false;
  bool Hot = false;
  std::string Icon;
  std::string Script;
  std::string ID;
  FaceRecord Face;
};

class ctl_CmdBar : public ControlContract {
  ZRV_OBJECT(ctl_CmdBar)
 public:
  ctl_CmdBar();

  // ---- properties (no change reports, no checks) -------------------------------------------------
  Ref<stavik::cls_CmdBarButtons> BUTTONS();
  // Takes the list as it is; nothing changes on screen until ButtonsChanged.
  void setBUTTONS(const Ref<stavik::cls_CmdBarButtons>& pValue);
  std::string TEXT() const { return text_; }
  void letTEXT(const std::string& pValue);
  bool FixedSize() const { return fixedSize_; }
  void letFixedSize(bool pValue);
  bool butOk() const { return butOk_; }
  void letbutOk(bool pValue);
  bool butAbort() const { return butAbort_; }
  void letbutAbort(bool pValue);
  bool butHelp() const { return butHelp_; }
  void letbutHelp(bool pValue);
  bool butPrev() const { return butPrev_; }
  void letbutPrev(bool pValue);
  bool butNext() const { return butNext_; }
  void letbutNext(bool pValue);
  bool StyleCenter() const { return styleCenter_; }
  void letStyleCenter(bool pValue);
  int32_t Style() const { return style_; }
  void letStyle(int32_t pValue);
  int32_t ButtonWidth() const { return buttonWidth_; }
  void letButtonWidth(int32_t pValue);
  // The list changed: the focus goes to the last button and the bar is laid out.
  void ButtonsChanged();

  // ---- events -----------------------------------------------------------------------------------
  // "Click" with the button's ID (ControlContract::EXECUTE carries the script).
  Event<std::string&> ClickButton;

  // ---- state, for tests and benchmarks ---------------------------------------------------------
  const std::vector<CmdBarItem>& items() const { return items_; }
  int32_t focusIndex() const { return focus_; }
  int32_t defaultIndex() const { return default_; }
  int32_t cancelIndex() const { return cancel_; }
  const FaceRecord& face() const { return face_; }
  // The layout (the Resize handler) and the paint (index 0 or less: everything).
  void layout();
  void hDraw(int32_t pIndex);

  // ---- surface ----------------------------------------------------------------------------------
  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Paint() override;
  void UserControl_GotFocus() override;
  void UserControl_LostFocus() override;
  void UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_KeyUp(int16_t& KeyCode, int16_t Shift) override;
  void UserControl_AccessKeyPress(int16_t KeyAscii) override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
  std::vector<std::string> propertyPages() const override;

 protected:
  // The queue's call (through the callback interface): "MOUSEOVER" polls for the pointer leaving
  // the bar, the redraw topics paint everything.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void drawFace() override;

 private:
  void hRunButton(const std::string& pID, const std::string& pScript);
  void hSetFocusButton(int32_t pIndex);
  void hAddButton(int32_t x, int32_t y, const std::string& caption, const std::string& icon, const std::string& id,
                  const std::string& script);
  void paintBar(int32_t index);
  void postTopic(const char* topic);
  static bool inside(const CmdBarItem& item, float X, float Y);

  Ref<stavik::cls_CmdBarButtons> buttons_;
  std::string text_;
  bool fixedSize_ = true;
  bool butOk_ = true;
  bool butAbort_ = true;
  bool butHelp_ = true;
  bool butPrev_ = false;
  bool butNext_ = false;
  bool styleCenter_ = false;
  int32_t style_ = ID_CmdBar_Sidebar;
  int32_t buttonWidth_ = 0;

  std::vector<CmdBarItem> items_;
  // The items of the layout before, while a layout places the new ones: a new item whose icon
  // path an earlier one had takes over that item's loaded icon, so a layout reads no icon again.
  std::vector<CmdBarItem> placedBefore_;
  int32_t focus_ = 0;
  int32_t cancel_ = 0;
  int32_t default_ = 0;
  bool hasFocus_ = false;
  bool busy_ = false;
  int32_t bw_ = 1155;
  int32_t bh_ = 375;
  int32_t drawIndex_ = 0;  // what the next paint draws (0: everything)
  FaceRecord face_;
  std::vector<LinkArea> links_;
};

}  // namespace zrv::kavrin
