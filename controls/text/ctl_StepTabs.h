// The step tabs ("ZRV_Kavrin.ctl_StepTabs"): a vertical strip of a wizard form with one row per
// step of a cls_StepTabs list, a 20-pixel icon and a caption, the selected row under a rounded
// light highlight with a dark shadow. Selecting a step (a click on its row, or SELECTION by key,
// entry or index) raises Change, shows the step's page and hides the others, and writes the
// step's title, description and 32-pixel icon into the form's header controls.
//
// Everything it drives on its form is found by name, late bound, and may be missing:
// ctl_CatSep or a title strip (where the rows start), ctl_CatHeader, shp_CatCurrent,
// lab_CatTitle, lab_CatDescription, the page array frm_Cat, the controls a step names as its
// CATPAGE, bar_Buttons (a bar at the right) and bar_Status (a bar at the bottom). UPDATE rebuilds
// the rows and lays the pages out over the area right of the strip between those bars; a changed
// size is laid out again only by the next UPDATE.
//
// The row icons are picture controls made by class name ("ZRV_Kavrin.ctl_Image"), the captions,
// the highlight and the shadow are drawn by the strip itself on its persistent image; nothing of
// the strip is stored with the form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/ui/cls_StepTab.h"
#include "controls/chrome/ChromeFrame.h"

namespace zrv::kavrin {

class ctl_StepTabs : public ChromeControl {
  ZRV_OBJECT(ctl_StepTabs)
 public:
  ctl_StepTabs();

  Ref<stavik::cls_StepTabs> TABS();
  void setTABS(const Ref<stavik::cls_StepTabs>& pValue) { tabs_ = pValue; }
  void SELECTION(const Variant& pSel);
  int32_t CURRENT() const { return current_; }
  void UPDATE();

  // The new entry, its index and the index selected before.
  Event<ObjectRef, int32_t, int32_t> Change;

  void UserControl_Initialize() override;
  void UserControl_Paint() override;
  void UserControl_Resize() override;
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;

  // ---- the drawn parts, in twips of the control, for tests --------------------------------------
  struct Box {
    bool Visible = false;
    double Left = 0, Top = 0, Width = 0, Height = 0;
  };
  struct Row {
    ObjectRef Icon;  // the row's picture control
    Box IconBox;
    Box CaptionBox;
    std::string Caption;
    int32_t ForeColor = 0;
  };
  const std::vector<Row>& rows() const { return rows_; }
  const Box& highlight() const { return highlight_; }
  const Box& shadow() const { return shadow_; }
  double rowOrigin() const { return origin_; }
  // The row whose icon or caption is under the point, from 1; 0 for none.
  int32_t rowAt(float X, float Y) const;

 protected:
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;
  void controlMouseMove(int16_t Button, int16_t Shift, float X, float Y) override;
  void drawFace() override;

 private:
  void showSelection(int32_t pIndex);
  forms::Control* partner(const std::string& pName, int16_t pIndex = -1);
  ObjectRef partnerObject(const std::string& pName);
  std::vector<forms::Control*> pages();
  static bool hIsTrue(const std::string& pText);

  Ref<stavik::cls_StepTabs> tabs_;
  int32_t current_ = 0;
  double origin_ = 0;
  double width_ = 0, height_ = 0;
  std::vector<Row> rows_;  // row i at i - 1
  Box highlight_;
  Box shadow_;
  int32_t pressedRow_ = 0;
};

}  // namespace zrv::kavrin
