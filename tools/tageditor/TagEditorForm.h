// The update-tag editor's one window, frm_AppMain: the fields of one update tag, the field
// buttons, the file commands with the recent-files list, import and export, the folder export and
// the command line that runs these steps as a batch while the window loads.
//
// The window's state is vTag (the tag being edited), vFile (its file, "" for a new tag), vChanged
// (unsaved changes, set by the change events of the tag's own fields and by three field buttons)
// and vCaption (the designed caption). hTagToForm shows a tag (pMerge: only what an executable's
// version block supplies; pAll: also the build formula and the related files), hFormToTag copies
// the fields back; number fields are read as the calculator's VALUE reads a text, halves to even,
// and a number beyond 32 bits is refused with the overflow error before anything is copied.
//
// A command line asking for a batch end (help, an error of /EXE, /EXPORTXML or /XMLFOLDER, /QUIT)
// ends the program through onEnd with the exit code: 1 when an error message was shown, else 0.
// In a batch every message is also written to standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classlib/components/cls_AppUpdateTag.h"
#include "platform/Declare.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/Form.h"
#include "platform/forms/Menu.h"
#include "platform/forms/StdControls.h"

namespace zrv::prelton {

inline constexpr const char* kDesignedCaption = "Talvor / Core  / ..:: Update Tag Tool ::..";
inline constexpr const char* kToolKey = "Software\\Talvor\\Core\\Tools\\ZRV_Prelton";
inline constexpr const char* kLoadMRUKey = "Software\\Talvor\\Core\\Tools\\ZRV_Prelton\\LoadMRU";
// Day number of 4 May 2006 in the time stamps' day count: DATE of the build formula starts there.
inline constexpr int32_t kBuildDateBase = 732800;

// Whether a field button may hand a text to the shell: only web, file-transfer and mail addresses
// (a tag from elsewhere could otherwise name a program for the shell to start).
bool isOpenableAddress(const std::string& text);
// A field's text as a 32-bit number: the leading number, halves to even; raises 6 beyond 32 bits.
int32_t fieldNumber(const std::string& text);

class frm_AppMain : public forms::Form {
  ZRV_OBJECT(frm_AppMain)
 public:
  frm_AppMain();

  Ref<stavik::cls_AppUpdateTag> vTag;
  std::string vFile;
  bool vChanged = false;
  std::string vCaption;

  // The command line (the program's own by default, App.Command).
  std::string vCommand;
  bool vCommandGiven = false;
  // The about box's notice (a setting of the program).
  std::string vAboutText = "(c) 2006 Talvor. Alle Rechte vorbehalten.";
  // What ends the program after a batch step; the exit code. Tests record it instead.
  std::function<void(int)> onEnd;
  // Whether the start ended the program (the window is not to be shown).
  bool ended() const { return ended_; }
  // Whether an error message was shown.
  bool errorShown() const { return errorShown_; }

  forms::TextBox& txt(std::string_view name) { return control<forms::TextBox>(name); }
  forms::DTPicker& dat_DateTime() { return control<forms::DTPicker>("dat_DateTime"); }
  forms::Menu& mnu(std::string_view name, int16_t index = -1) { return control<forms::Menu>(name, index); }

  // ---- transfers ----
  void hTagToForm(const Ref<stavik::cls_AppUpdateTag>& pTag, bool pMerge, bool pAll);
  bool hFormToTag(const Ref<stavik::cls_AppUpdateTag>& pTag);

  // ---- field buttons ----
  void but_Ident_Click();
  void but_DateTime_Click();
  void but_NeedCore_Click();
  void but_BuildGenerate_Click();
  void but_InterfaceAuto_Click();
  void openAddress(const std::string& pFieldName);

  // ---- files and extras ----
  void mnu_FileNew_Click();
  void mnu_FileOpen_Click();
  void mnu_FileSave_Click();
  void mnu_FileSaveAs_Click();
  void mnu_FileMRU_Click(int16_t pIndex);
  void mnu_ExtraUpdate_Click();
  void mnu_ExtraFolder_Click();
  void mnu_HelpAbout_Click();
  void mnu_HelpCmdLine_Click();
  void hMRUUpdate();

  // ---- import and export ----
  void mnu_ImportCore_Click();
  void mnu_ImportEXE_Click();
  void mnu_ImportXML_Click();
  void mnu_ImportINI_Click();
  void mnu_ImportInterface_Click();
  void mnu_ImportPackage_Click();
  void mnu_ExportXML_Click();
  void mnu_ExportINI_Click();

  // ---- folder export ----
  void hXMLFolder(const std::string& pFolder, bool pShowDone);

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;

 private:
  // Runs a command; an error it raises is reported as an error message and the window goes on.
  void guarded(const std::function<void()>& command);
  void errorMessage(const std::string& text);
  void doneMessage(const std::string& text);
  // The question about unsaved changes; True when the command may go on.
  bool askSave(const std::string& text);
  // Runs the command line's steps; False when the program ends.
  bool runStart();
  void endProgram();
  void importTagFile(const std::string& pFile);
  bool loadTag(const Ref<stavik::cls_AppUpdateTag>& pTag, const std::string& pFile);
  bool saveTag(const Ref<stavik::cls_AppUpdateTag>& pTag, const std::string& pFile);

  bool batch_ = false;
  bool ended_ = false;
  bool errorShown_ = false;
};

}  // namespace zrv::prelton
