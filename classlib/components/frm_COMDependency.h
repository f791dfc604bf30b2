// The dependency window, "Abhängigkeiten": the installed components of a centre that match the
// search text, ranked so that each stands after the components it depends on, with the counts of
// its dependencies ("Parents") and dependents ("Children"); selecting one lists its dependents
// with their levels in the component list and builds a report that can be copied or printed. The
// component list, details panel, splitters, keys and selection hand-over are the shared frame of
// ComListWindow, with the main list as the left control.
//
// The ranking itself is ComDependencies; the window reads each description file once per build,
// leaves out files without a readable description, IDs directly in the folder "OLD\" and IDs that
// do not match the search, and shows the model. A build lets pending window messages run at every
// step so the progress window moves; while it runs, another build request (the search button,
// the commands) and clicks into the main list are ignored, and a window closed meanwhile ends the
// build at its next step.
//
// Report: "Abhängigkeiten für " and the selected item's text, an empty line, then one line per
// dependent in the order listed: name, TAB, ActiveX name, TAB, level; every line ends with CR LF.
// On paper (Arial 10) a TAB advances to the next multiple of eight average character widths, and
// a report longer than a page goes on to the next page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/components/ComDependencies.h"
#include "classlib/components/ComListWindow.h"
#include "platform/forms/SimpleControls.h"

namespace zrv::stavik {

class cls_COMInfo;
class cls_DialogProcess;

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
  forms::Frame& bar_SepLine() { return control<forms::Frame>("bar_SepLine"); }
  forms::TextBox& txt_Search() { return control<forms::TextBox>("txt_Search"); }
  forms::CheckBox& opt_Recursive() { return control<forms::CheckBox>("opt_Recursive"); }
  forms::CommandButton& but_Search() { return control<forms::CommandButton>("but_Search"); }
  forms::CommandButton& but_Copy() { return control<forms::CommandButton>("but_Copy"); }
  forms::CommandButton& but_Print() { return control<forms::CommandButton>("but_Print"); }
  forms::ListView& lst_Main() { return control<forms::ListView>("lst_Main"); }
  forms::ImageList& img_MainCOMs() { return control<forms::ImageList>("img_MainCOMs"); }
  forms::ImageList& img_MainCOMs32() { return control<forms::ImageList>("img_MainCOMs32"); }

  // The descriptions of the main list in rank order (rank i at position i - 1).
  const std::vector<Ref<cls_COMInfo>>& vComs() const { return vComs_; }
  // The report text of the last component whose dependents were shown.
  const std::string& vReport() const { return vReport_; }
  // The ranking behind the main list.
  const ComDependencies& ranking() const { return ranking_; }
  // Whether a build is running.
  bool building() const { return building_; }

  // The second half of a build, for descriptions already read (in file order, none Nothing):
  // ranks them with the check box's setting and fills the main list, then shows the dependents
  // and the details as a build does. The benchmark measures this.
  void fillFrom(std::vector<Ref<cls_COMInfo>> pDescriptions);

 protected:
  forms::Control& leftControl() override { return lst_Main(); }
  float topAreaHeight() override;
  void layoutBeforeLeft() override;
  void leftControlPlaced() override;
  void fillWindow() override;
  void connectControl(forms::Control& pControl) override;

 private:
  class Progress;

  static std::string designText();

  void hBuildMainList();
  void hShowDependents();
  void hAddDependents(const std::string& pID, int32_t pLevel);
  // Reads the descriptions of the installed folder that pass the filters; false when the window
  // closed meanwhile.
  bool readDescriptions(Progress& pProgress, std::vector<Ref<cls_COMInfo>>& rFound);
  // Ranks and fills lst_Main; false when the window closed meanwhile.
  bool rankAndFill(std::vector<Ref<cls_COMInfo>> pFound, Progress& pProgress);
  void clearMainList();
  bool recursive();
  void copyReport();
  void printReport();

  std::vector<Ref<cls_COMInfo>> vComs_;
  std::string vReport_;
  ComDependencies ranking_;
  bool building_ = false;
};

}  // namespace zrv::stavik
