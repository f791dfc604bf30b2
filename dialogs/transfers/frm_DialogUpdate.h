// The update wizard "frm_DialogUpdate": finds the newest versions of an installed application, of
// the interface application it works with and of the core components, shows the steps an update
// needs (core, interface application, application) numbered and stacked below the search, and on
// the user's request downloads each step's installer, checks it and starts it.
//
// The caller (cls_AppUpdateTag.GETUPDATE, GETUPDATEINTERFACE) sets OK False, UPDATETAG and,
// where it has one, INTERFACETAG, shows the window modally and reads OK: True only once the
// application step has installed.
//
// Nothing is started unless it was verified: the installer must carry a valid signature by the
// machine's trusted key ("<download>.minisig" from the same source, signature::checkFile), and
// its length and checksum must equal what the tag states when it states them. The local name is
// the last part of the download address and may hold only letters, digits, ".", "-" and "_"; the
// file lands in the user's private temporary folder (a name taken by a file that cannot be removed
// becomes "name-1.ext", "name-2.ext" ...). An ".exe" is made executable for the user and started
// by its host path with no arguments, waiting through the message loop; it counts as installed
// when it ends with exit code 0. Any other type, or another exit code, is not installed: the user
// is offered the maker's page. Only http and https pages are ever opened.
//
// The abort command sets the abort flag of the download's progress object; while work runs the
// window stays until that work returns and then closes without a result. The close box takes the
// same road.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class Image;
class Label;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
class ctl_Frame;
class ctl_Pannel;
class ctl_Percent;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_AppUpdateTag;
class cls_Process;
class cls_ProcessLevel;
}  // namespace zrv::stavik

namespace zrv::gorvan {

class frm_DialogUpdate : public DialogForm {
  ZRV_OBJECT(frm_DialogUpdate)
 public:
  frm_DialogUpdate();
  static std::string description();

  bool OK = false;
  ObjectRef UPDATETAG() const { return updateTag_; }
  void setUPDATETAG(const ObjectRef& pValue) { updateTag_ = pValue; }
  ObjectRef INTERFACETAG() const { return interfaceTag_; }
  void setINTERFACETAG(const ObjectRef& pValue) { interfaceTag_ = pValue; }

  kavrin::ctl_Frame& frame(const std::string& pName);
  kavrin::ctl_Button& button(const std::string& pName);
  forms::Image& image(const std::string& pName);
  forms::Label& value(const std::string& pName);
  kavrin::ctl_Pannel& downloadPanel(int16_t pIndex);
  kavrin::ctl_Percent& downloadBar(int16_t pIndex);
  forms::Label& downloadSize(int16_t pIndex);
  kavrin::ctl_Pannel& frm_UpdateCheck();
  kavrin::ctl_CmdBar& bar_Buttons();
  bool busy() const { return busy_; }
  const Ref<stavik::cls_Process>& process() const { return process_; }

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;
  void cancelUnanswered() override;

  // The command bar's commands, as its buttons send them ("DIALOG.ABORT();", "DIALOG.HELP();").
  void command(const std::string& pCommand);

 private:
  void search();
  void layoutSteps();
  void runStep(int pIndex);
  bool updateTag(const Ref<stavik::cls_AppUpdateTag>& pTag, int16_t pIndex);
  bool handleDownload(const std::string& pHostFile, const Ref<stavik::cls_AppUpdateTag>& pTag);
  bool failedDownload(const Ref<stavik::cls_AppUpdateTag>& pTag, const std::string& pHostFile, bool pInstall);
  bool offerPage(const std::string& pAddress);  // road W; true when the window closed
  void openPage(const std::string& pAddress);
  void closeWithoutResult();                     // road C
  void showSearchAgain();
  void progress(const Ref<stavik::cls_ProcessLevel>& pLevel);
  void fillValues();
  int32_t installedCoreBuild();

  ObjectRef updateTag_;
  ObjectRef interfaceTag_;
  Ref<stavik::cls_Process> process_;
  Ref<stavik::cls_AppUpdateTag> appTag_, interfaceNew_, coreTag_;
  bool busy_ = false;
  bool abortRequested_ = false;
  bool closing_ = false;
  int16_t downloadIndex_ = 0;
  int32_t coreBuild_ = 0;
  int32_t coreBuildNeeded_ = 0;
  bool coreUpdate_ = false;
  bool interfaceUpdate_ = false;
};

}  // namespace zrv::gorvan
