// The dependency window, "Abhängigkeiten": the installed components of a centre that match the
// search text, ranked so that each stands after the components it depends on, with the counts of
// its dependencies ("Parents") and dependents ("Children"); selecting one lists its dependents
// with their levels in the component list and builds a report that can be copied or printed. The
// component list, details panel, splitters, keys and selection hand-over are the shared frame of
// ComListWindow, with the main list as the left control.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/components/ComListWindow.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/SimpleControls.h"

namespace zrv::stavik {

class cls_COMInfo;

class frm_COMDependency : public ComListWindow {
  ZRV_OBJECT(frm_COMDependency)
 public:
  frm_COMDependency();

  // Shows the dependents of the main list's selected item afresh.
  void UPDATE() override;
  // "VIEW.MODE" (pValue1: lst_Coms's view style), "SELECT" (pValue1: a main item's key or index)
  // and "UPDATE" (rebuild); the texts are compared exactly, others do nothing.
  void COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& pValue2,
               const Variant& pValue3, const Variant& pValue4) override;

  forms::PictureBox& bar_Top() { return control<forms::PictureBox>("bar_Top"); }
  forms::PictureBox& bar_Sep() { return control<forms::PictureBox>("bar_Sep"); }
  forms::TextBox& txt_Search() { return control<forms::TextBox>("txt_Search"); }
  forms::CheckBox& opt_Recursive() { return control<forms::CheckBox>("opt_Recursive"); }
  forms::CommandButton& but_Search() { return control<forms::CommandButton>("but_Search"); }
  forms::CommandButton& but_Copy() { return control<forms::CommandButton>("but_Copy"); }
  forms::CommandButton& but_Print() { return control<forms::CommandButton>("but_Print"); }
  forms::ListView& lst_Main() { return control<forms::ListView>("lst_Main"); }
  forms::ListBox& lst_Recompile() { return control<forms::ListBox>("lst_Recompile"); }
  forms::ImageList& img_MainCOMs() { return control<forms::ImageList>("img_MainCOMs"); }
  forms::ImageList& img_MainCOMs32() { return control<forms::ImageList>("img_MainCOMs32"); }

  // The descriptions of the main list in rank order (rank i at position i - 1).
  const std::vector<Ref<cls_COMInfo>>& vComs() const { return vComs_; }
  // The report text of the last component whose dependents were shown.
  const std::string& vReport() const { return vReport_; }

 protected:
  forms::Control& leftControl() override { return lst_Main(); }
  float topAreaHeight() override;
  void layoutBeforeLeft() override;
  void leftControlPlaced() override;
  void fillWindow() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void hBuildMainList();
  bool hIsQV3(const std::string& pCom);
  bool hMatchesSearch(const std::string& pCom);
  void hCollectDependents(const std::string& pID);
  void hShowDependents();
  void hAddDependents(const std::string& pID, int32_t pLevel);
  void copyReport();
  void printReport();

  std::vector<Ref<cls_COMInfo>> vComs_;
  std::string vReport_;
};

}  // namespace zrv::stavik
