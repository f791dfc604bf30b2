// The designer's windows: the main window frm_Main, which edits the open design, keeps it in its
// design file, writes its class source to a file, the clipboard or the text window, and evaluates
// the command line; and the member dialog frm_Member, which edits one member.
//
// Start (frm_Main::start): the program path is formed, the file type registered (the registry's
// values and the user's desktop entries, DesignerCommand.h), the member list's columns sized, a
// new design shown, the command line evaluated; the window is shown unless the command line ended
// the program ("/?", or a "/COMPILE" run that wrote a new output file). Ending goes through
// onEnd with the exit code: 0 for a run that ended as planned, 1 for "/COMPILE" without a design
// file and for an error inside a "/COMPILE" run (its description also goes to standard error).
//
// Every field of the window marks the design as changed, the custom text and all six check boxes
// included, so no edit is lost without the question before New, Open and closing. An error raised
// inside a window command is shown with the dialog front's error message and the window stays.
//
// "Ansehen" starts no program and sends no keystroke: the text goes onto the clipboard and into
// the dialog front's text window, titled with the class name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "tools/designer/DesignerCommand.h"
#include "tools/designer/cls_Class.h"

namespace zrv::oskaby {

inline constexpr const char* kWindowTitle = "Talvor Toolbox - Data Class Designer";
inline constexpr const char* kLoseChanges =
    "Alle aktuellen \xC4nderungen gehen verloren wenn Sie fortfahren! Trotzdem fortfahren?";
inline constexpr const char* kSelectMember = "Sie m\xFCssen erst ein Mitglied in der Liste ausw\xE4hlen!";
inline constexpr const char* kNeedFile = "Sie m\xFCssen eine Datei zusammen mit /COMPILE angeben!";
inline constexpr const char* kOutputGone =
    "Die Datei kann automatisch nicht erneut kompiliert werden, da das Kompilat gel\xF6scht wurde";
inline constexpr const char* kNeedNameAndType = "Sie m\xFCssen einen Namen und einen Typ eingeben!";
// The maker's web site: a text value "WebSite" beside the designer's other settings
// (DesignerState.h); opened only when it is an http or https address.
std::string makerWebSite();

class frm_Member : public forms::Form {
  ZRV_OBJECT(frm_Member)
 public:
  frm_Member();

  // The member to edit; written only when the user confirms.
  Ref<cls_Member> vMember;

  forms::ComboBox& txt_Name() { return control<forms::ComboBox>("txt_Name"); }
  forms::ComboBox& txt_Type() { return control<forms::ComboBox>("txt_Type"); }
  forms::CheckBox& opt_Public() { return control<forms::CheckBox>("opt_Public"); }
  forms::CheckBox& opt_Array() { return control<forms::CheckBox>("opt_Array"); }
  forms::CheckBox& opt_DataID() { return control<forms::CheckBox>("opt_DataID"); }
  forms::CheckBox& opt_NotBound() { return control<forms::CheckBox>("opt_NotBound"); }
  forms::CheckBox& opt_Child() { return control<forms::CheckBox>("opt_Child"); }

  // What a press on the command bar does, by the button's name ("OK", "ABORT", "HELP").
  void hButton(const std::string& pButton);

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void hRule(const std::string& pBox);
};

class frm_Main : public forms::Form {
  ZRV_OBJECT(frm_Main)
 public:
  frm_Main();

  // ---- what the program's start gives (tests set them) -----------------------------------------
  std::string vCommand;  // the arguments (the program's own when not given)
  bool vCommandGiven = false;
  std::string vProgramFolder;  // Windows folder and name of the program (the program's own)
  std::string vProgramName;
  std::string vHostProgram;  // host path the desktop entry starts (the running program)
  DesktopFolders vDesktop;   // where the desktop entries go (the user's folders)
  bool vDesktopGiven = false;
  // What ends the program; tests record the code instead.
  std::function<void(int)> onEnd;
  // Opens an internet address (the shell's EXECUTE; tests record it).
  std::function<void(const std::string&)> onOpenAddress;

  bool vEnded = false;
  int vExitCode = 0;
  std::string vProgramPath;  // formed at the start

  // Loads the window (start steps 1 to 5) and shows it unless the command line ended the program.
  void start();

  forms::ComboBox& txt_Name() { return control<forms::ComboBox>("txt_Name"); }
  forms::ComboBox& txt_Project() { return control<forms::ComboBox>("txt_Project"); }
  forms::ComboBox& txt_File() { return control<forms::ComboBox>("txt_File"); }
  forms::ComboBox& txt_Author() { return control<forms::ComboBox>("txt_Author"); }
  forms::ComboBox& txt_Copyright() { return control<forms::ComboBox>("txt_Copyright"); }
  forms::ComboBox& txt_Build() { return control<forms::ComboBox>("txt_Build"); }
  forms::ComboBox& txt_Description() { return control<forms::ComboBox>("txt_Description"); }
  forms::ComboBox& txt_DatabaseType() { return control<forms::ComboBox>("txt_DatabaseType"); }
  forms::TextBox& txt_Custom() { return control<forms::TextBox>("txt_Custom"); }
  forms::CheckBox& opt_DatabaseAdvanced() { return control<forms::CheckBox>("opt_DatabaseAdvanced"); }
  forms::CheckBox& opt_DatabaseLock() { return control<forms::CheckBox>("opt_DatabaseLock"); }
  forms::CheckBox& opt_DataParent() { return control<forms::CheckBox>("opt_DataParent"); }
  forms::CheckBox& opt_DataEditor() { return control<forms::CheckBox>("opt_DataEditor"); }
  forms::CheckBox& opt_DataLock() { return control<forms::CheckBox>("opt_DataLock"); }
  forms::CheckBox& opt_DataLoadSave() { return control<forms::CheckBox>("opt_DataLoadSave"); }
  forms::ListView& lst_Members() { return control<forms::ListView>("lst_Members"); }

  void hReset();
  void hFillWindow();
  void hReadWindow();
  void hFillMembers();
  // The window copied into the design, then the generator's text.
  std::string hCompile(bool pAttributes);

  // ---- commands ----------------------------------------------------------------------------------
  void hMemberAdd();
  void hMemberEdit();
  void hMemberRemove();
  void hFileNew();
  void hFileOpen();
  void hFileSave();
  void hFileSaveAs();
  // "In Datei": false when the save question was cancelled.
  bool hCreateFile();
  void hCreateClipboard();
  void hCreateView();
  void hHelpAbout();
  void hHelpVersion();
  void hHelpInternet(const std::string& pPage);

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;

 private:
  void end(int pCode);
  void evaluateCommandLine();
  // False when the run ended the program.
  bool batchCompile(const std::string& pDesignFile);
  bool mayDiscard();
  // The selected row's position, 0 (after the message) when none is selected.
  int32_t selectedPosition();
  // Runs a command; an error it raises is shown, and ends a batch run with 1.
  void guarded(const std::function<void()>& pCommand);

  bool batch_ = false;
};

}  // namespace zrv::oskaby
