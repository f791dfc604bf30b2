// The category side bar ("ZRV_Kavrin.ctl_Steps"): one large button per entry of a category list
// (cls_CmdBarButtons), stacked from the top, the current category's in the selected look and all
// others in the unselected look. A form that holds a control array frm_Cat gets its pages
// switched: frm_Cat(current) is placed and shown, the others hidden, and the form's bar_CatTitle
// receives the current entry's tool tip and icon. Every change of the current category raises
// CatChanged with the value asked for, before it is clamped to the list.
//
// The buttons are drawn, not hosted: each shown entry i loads a pair of button records, copies of
// the two templates (selected, unselected), whose Tag holds i; after every arrangement at most one
// button of a pair shows. Hidden entries load nothing and take no slot; a separator ("-") loads a
// pair that stays hidden and keeps its slot empty. Buttons are CatTabHeight pixels high and 4
// pixels apart, 4 pixels in from the bar's edges. A press on a button makes its category current;
// the pointer over a button shows the entry's tool tip on the whole control.
//
// Every step of the arrangement, of CatShow and of the bag reader runs on its own: a missing page
// array, title control or element only skips what needs it. CatUpdate passes its errors on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/ui/cls_CmdBarButton.h"
#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"

namespace zrv::kavrin {

// One button of a pair: what the side bar's panels hold (twips for the place).
struct StepsButton {
  bool Loaded = false;
  bool Visible = false;
  std::string Tag;
  bool Enabled = true;
  std::string ToolTipText;
  double Left = 0, Top = 0, Width = 0, Height = 0;
  FaceRecord Face;  // Style.Text, Style.PictureIconPic and the look of its template
  bool Pressed = false;  // BorderPressed of the template
};

struct StepsPair {
  StepsButton Sel;
  StepsButton UnSel;
};

class ctl_Steps : public ChromeControl {
  ZRV_OBJECT(ctl_Steps)
 public:
  ctl_Steps();

  Ref<stavik::cls_CmdBarButtons> Categories();
  void setCategories(const Ref<stavik::cls_CmdBarButtons>& pValue) { categories_ = pValue; }
  int32_t CatLeft() const { return catLeft_; }
  void letCatLeft(int32_t pValue) { catLeft_ = pValue; }
  int32_t CatTop() const { return catTop_; }
  void letCatTop(int32_t pValue) { catTop_ = pValue; }
  int32_t CatWidth() const { return catWidth_; }
  void letCatWidth(int32_t pValue) { catWidth_ = pValue; }
  int32_t CatHeight() const { return catHeight_; }
  void letCatHeight(int32_t pValue) { catHeight_ = pValue; }
  int32_t CatTabHeight() const { return catTabHeight_; }
  void letCatTabHeight(int32_t pValue);
  int32_t CatCurrent() const { return catCurrent_; }
  void letCatCurrent(int32_t pValue) { CatChange(pValue); }

  void CatUpdate();
  void CatChange(int32_t pNewCategory);
  void CatShow();
  bool CatNext();
  bool CatPrevious();
  bool CatLast();
  void CatHide() { CatChange(-1); }

  Event<int32_t> CatChanged;

  // ---- surface --------------------------------------------------------------------------------
  void UserControl_Initialize() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Paint() override;
  void UserControl_Show() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  std::vector<std::string> propertyPages() const override;

  // ---- state, for tests and the dialogs that place the bar -----------------------------------
  // Index 0 holds the two templates; pairs of entries that load nothing stay unloaded.
  const std::vector<StepsPair>& pairs() const { return pairs_; }
  // The bar's background (bar_Back), in twips.
  const StepsButton& back() const { return back_; }
  // The button shown under a point of the control (twips): its pair index, 0 for none.
  int32_t pairAt(float X, float Y) const;

 protected:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void drawFace() override;

 private:
  void hArrange(bool pVisibilityOnly);
  void unloadPairs();
  StepsPair& loadPair(int32_t i);
  void buildTemplates();
  forms::Form* parentForm();

  Ref<stavik::cls_CmdBarButtons> categories_;
  int32_t catTabHeight_ = 55;
  int32_t catCurrent_ = 0;
  int32_t catLeft_ = 0, catTop_ = 0, catWidth_ = 0, catHeight_ = 0;
  bool busy_ = false;
  std::vector<StepsPair> pairs_;
  StepsButton back_;
  std::vector<LinkArea> links_;
};

}  // namespace zrv::kavrin
