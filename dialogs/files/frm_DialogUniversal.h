// The universal dialog "frm_DialogUniversal": an input window whose fields nobody designed. The
// caller hands it a description (vDialog, a cls_DialogUniversal of groups of typed items), shows it
// modally and reads vOK; the user's answers are written back into the items' CONTENT.
//
// The load builds the window in two passes over the description: the first measures (the label
// column, the field column and one width shared by every group frame), the second creates the
// controls. Each group becomes an element of the frame array frm_Group; each item a caption
// label "Caption_<base>" tagged "caption_<n>" and its value control, tagged with the item's number
// n (counted through the whole dialog, labels and separators included). Text, number, Boolean and
// check-box items get controls created inside the frame under the base name "g<g>c<i>_<NAME>";
// the kinds that need a design-time style (multi-line fields, lists, the date picker, separators)
// load element n of an invisible template array and sit over the frame. Every option item gets a
// borderless holder of its own inside the frame, so that two option items of one group keep two
// answers; its buttons are "<base>_<k>", tagged "<n>/<k>".
//
// Every build step is guarded on its own: a failing step shows one message naming the item last
// fetched and the build goes on. OK reads the answers item by item (a required field left empty, a
// read that fails or a value control that is missing stops the pass with the dialog open); Abort
// closes without writing; Help shows the description's help text. The window is sized after the
// build and placed on its first paint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class Control;
class ImageList;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Frame;
class ctl_StatusBar;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_DialogUniversal;
class cls_DialogUniversalItem;
}  // namespace zrv::stavik

namespace zrv::gorvan {

// The parts of a caption list as the dialog counts them: split at "|", each part trimmed, empty
// parts and parts repeating an earlier one (ignoring case) left out. Part 1 is the caption, the
// entries follow.
std::vector<std::string> hUniversalParts(const std::string& pText);
// A check-list entry: the text shown and its value (the part after the first "#", or the whole).
struct UniversalCheckEntry {
  std::string text, tag;
};
UniversalCheckEntry hUniversalCheckEntry(const std::string& pPart);
// The width of an input control from the field width, the item's wanted width and its size mode.
int32_t hItemWidth(int32_t pFieldWidth, int32_t pWantedWidth, int32_t pSizeMode);
// The first control whose Tag is pTag among the container's controls, searching into the
// controls that hold controls; null when none has it.
forms::Control* hFindByTag(forms::Control& pContainer, const std::string& pTag);

class frm_DialogUniversal : public DialogForm {
  ZRV_OBJECT(frm_DialogUniversal)
 public:
  frm_DialogUniversal();
  // The form as designed, before the load builds the groups.
  static std::string_view designText();

  // The description; an empty one is made when the caller set none.
  Ref<stavik::cls_DialogUniversal> vDialog();
  void setvDialog(const Ref<stavik::cls_DialogUniversal>& pValue) { dialog_ = pValue; }
  bool vOK = false;

  kavrin::ctl_CmdBar& bar_Buttons();
  kavrin::ctl_StatusBar& bar_Status();
  forms::ImageList& img_Convert();
  kavrin::ctl_Frame& frm_Group(int16_t pIndex);

  void Form_Load() override;
  void Form_Paint() override;
  void connectControl(forms::Control& pControl) override;

  // The command bar's scripts: "DIALOG.OK();", "DIALOG.ABORT();", "DIALOG.HELP();" in any case.
  void command(const std::string& pScript);

  // Tests: a step of the build or of the answers that fails on purpose, asked with the item's
  // name and the step ("control", "Text", "read" ...); true makes that step raise.
  static void injectFailure(std::function<bool(const std::string& pItem, const std::string& pStep)> pFails);

 private:
  struct Layout;
  void build();
  void buildItem(Layout& l, int pass, kavrin::ctl_Frame* frame, int16_t g, int32_t i, int32_t n,
                 stavik::cls_DialogUniversalItem& item);
  void answerPass();
  // Runs one guarded step of the build; a failure is shown naming the item fetched last.
  void buildStep(const char* pStep, const std::function<void()>& pStepBody);
  std::string title();

  Ref<stavik::cls_DialogUniversal> dialog_;
  std::string lastItem_;  // the NAME of the item fetched last during the build
  bool itemFetched_ = false;
  bool placed_ = false;
};

}  // namespace zrv::gorvan
