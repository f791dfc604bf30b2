// The dialog front (sys_Global.DIALOG, mdl_Global::hdialog): one call shows one complete dialog
// and returns the user's answer. Messages, questions, error reports, long texts, file, folder,
// resource and icon choice, text, password and colour input, progress, help and universal dialogs.
//
// Most members ask the dialog bridge for a form of the dialog library by name, fill the parameter
// block (cls_Connect) the form owns or is handed, show it modally and read the answer back. Some
// fall back to the platform's own dialogs when the platform cannot carry the library's forms: the
// system service must report an NT system (always here, unless the overrides say otherwise) and
// at least 64 MB (messages, one-line input) or more than 127 MB (file and folder dialogs). The
// error report and the file-in-use notice are the class library's own windows, never the bridge's.
//
// Default texts are German or English by the language service's CHOICE: English for the
// specifiers "US", "UK" and "X", German for every other one. The front keeps nothing between calls
// but the error report window, kept per front as long as the thread's globals.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_Connect;
class cls_DialogHelp;
class cls_DialogProcess;
class cls_DialogUniversal;
class frm_DialogError;

// Button sets of MESSAGE (the platform message box's own codes).
enum enm_Message : int32_t {
  ID_Message_OK = 0,
  ID_Message_Cancel = 1,
  ID_Message_AbortRetryIgnore = 2,
  ID_Message_YesNoCancel = 3,
  ID_Message_YesNo = 4,
  ID_Message_RetryCancel = 5,
};

// The pressed button (the platform message box's answers).
enum enm_MessageSelect : int32_t {
  ID_MessageSel_OK = 1,
  ID_MessageSel_Cancel = 2,
  ID_MessageSel_Abort = 3,
  ID_MessageSel_Retry = 4,
  ID_MessageSel_Ignore = 5,
  ID_MessageSel_Yes = 6,
  ID_MessageSel_No = 7,
};

enum enm_DialogIconSize : int32_t {
  ID_DialogIcon_All = 0,
  ID_DialogIcon_16x16 = 16,
  ID_DialogIcon_20x20 = 20,
  ID_DialogIcon_32x32 = 32,
};

class cls_Dialog : public Object {
  ZRV_OBJECT(cls_Dialog)
 public:
  cls_Dialog();
  ~cls_Dialog() override;

  // The message form with the button set pButton (the plain message box when the platform test
  // fails); the pressed button, 0 when the form closed without one. The caller's pButton and
  // pTitle stay as they are. pIcon: a picture or a whole number goes to ICON, anything else as a
  // resource path to PARAMETER.
  int32_t MESSAGE(const std::string& pText, int32_t& pButton, std::string& pTitle, Variant& pIcon,
                  const ObjectRef& pHelpHandler = nullptr, bool pAskAgainShow = false,
                  const std::string& pAskAgainID = "", int32_t pAskAgainSelect = 0, const ObjectRef& pFlags = nullptr);
  void ERRMSG(const std::string& pText = "", const std::string& pTitle = "", const ObjectRef& pHelpHandler = nullptr,
              const ObjectRef& pFlags = nullptr);
  // Abort, Retry, Ignore: 3, 4 or 5 as answered, any other answer 0.
  int32_t ERRHANDLER(const std::string& pText = "", const std::string& pTitle = "",
                     const ObjectRef& pHelpHandler = nullptr, const ObjectRef& pFlags = nullptr);
  // The error window (kept per front) filled with the class library's own file and folder and
  // these values, shown modally: the user's choice (enm_ErrorHandling), 0 when it could not be
  // shown. Every step's errors are ignored.
  int32_t ERRDEBUG(const std::string& pErrorMessage, int32_t pErrorCode, const std::string& pSource,
                   const std::string& pModule, const std::string& pProc, int32_t pInstruction,
                   const ObjectRef& pFlags = nullptr);
  // The chosen file, "" when cancelled (or, saving, when overwriting was declined).
  std::string FILELOAD(const std::string& pFile = "", const std::string& pTitle = "",
                       const std::string& pFilter = "All|*.*", int16_t pFilterIndex = 1,
                       const std::string& pRegKey = "", const ObjectRef& pHelpHandler = nullptr,
                       const ObjectRef& pPreview = nullptr, const ObjectRef& pFlags = nullptr);
  std::string FILERESOURCE(const std::string& pFile = "", const std::string& pTitle = "",
                           const std::string& pFilter = "All|*.*", int16_t pFilterIndex = 1,
                           const std::string& pRegKey = "", const ObjectRef& pHelpHandler = nullptr,
                           const ObjectRef& pFlags = nullptr);
  std::string FILESAVE(const std::string& pFile = "", const std::string& pTitle = "",
                       const std::string& pFilter = "All|*.*", int16_t pFilterIndex = 1,
                       const std::string& pFileExt = "", bool pOverwriteWarning = false,
                       const std::string& pRegKey = "", const ObjectRef& pHelpHandler = nullptr,
                       const ObjectRef& pPreview = nullptr, const ObjectRef& pFlags = nullptr);
  // The text entered, "" when not confirmed.
  std::string INPBOX(const std::string& pText = "", const std::string& pTitle = "", const std::string& pDefText = "",
                     const Variant& pIcon = Variant(""), const ObjectRef& pHelpHandler = nullptr,
                     const ObjectRef& pFlags = nullptr);
  // After a confirmation exactly the two answers (trimmed, empty ones kept); otherwise empty.
  Ref<cls_Collection> INPUTDOUBLE(const std::string& pText1 = "", const std::string& pText2 = "",
                                  const std::string& pTitle = "", const std::string& pDefText1 = "",
                                  const std::string& pDefText2 = "", const Variant& pIcon = Variant(""),
                                  const ObjectRef& pHelpHandler = nullptr, const ObjectRef& pFlags = nullptr);
  std::string PASSWORD(const std::string& pText = "", const std::string& pTitle = "", const std::string& pDefText = "",
                       const Variant& pIcon = Variant(""), const ObjectRef& pHelpHandler = nullptr,
                       const ObjectRef& pFlags = nullptr);
  // The chosen folder, "" when cancelled.
  std::string FOLDER(const std::string& pTitle = "", const std::string& pPath = "", const std::string& pText = "",
                     const Variant& pIcon = Variant(""), const std::string& pRegKey = "", bool pAllowCreate = true,
                     const ObjectRef& pHelpHandler = nullptr, const ObjectRef& pFlags = nullptr);
  // A long text in its own window; every error is ignored.
  void TEXT(const std::string& pText, const std::string& pTitle = "Info:", const ObjectRef& pHelpHandler = nullptr,
            bool pAskAgainShow = false, const std::string& pAskAgainID = "", const ObjectRef& pFlags = nullptr);
  // A new progress handle, its window already shown.
  Ref<cls_DialogProcess> PROCESS(const std::string& pText, const std::string& pTitle, const Variant& pIcon = Variant(""),
                                 bool pCanAbort = true, const ObjectRef& pFlags = nullptr);
  // The chosen colour, pOldColor when cancelled.
  int32_t COLOR(const std::string& pTitle = "", int32_t pOldColor = 0, const std::string& pText = "",
                const ObjectRef& pFlags = nullptr);
  int32_t QUICKCOLOR(const std::string& pTitle = "", int32_t pOldColor = 0, const std::string& pText = "",
                     const ObjectRef& pFlags = nullptr);
  void DONE(const std::string& pText = "", const std::string& pTitle = "", bool pAskAgainShow = false,
            const std::string& pAskAgainID = "", const ObjectRef& pFlags = nullptr);
  void QUICKHELP(const std::string& pText, const std::string& pTitle = "", const ObjectRef& pFlags = nullptr);
  // Yes/No with the question sign: 6, 7, or 0 when closed without an answer.
  int32_t CONFIRM(const std::string& pText = "", const std::string& pTitle = "", const Variant& pIcon = Variant(""),
                  bool pAskAgainShow = false, const std::string& pAskAgainID = "", const ObjectRef& pFlags = nullptr);
  // True exactly for Yes.
  bool QUIT(const std::string& pText = "", const std::string& pTitle = "", const Variant& pIcon = Variant(""),
            bool pAskAgainShow = false, const std::string& pAskAgainID = "", const ObjectRef& pFlags = nullptr);
  // A new help handle, its window open at the page (a number names the page by its decimal text).
  Ref<cls_DialogHelp> HELP(const Variant& pPage = Variant("Start"), const std::string& pFile = "",
                           const ObjectRef& pFlags = nullptr);
  std::string INPUTMULTI(const std::string& pText = "", const std::string& pTitle = "",
                         const std::string& pDefText = "", const Variant& pIcon = Variant(""),
                         const ObjectRef& pHelpHandler = nullptr, const ObjectRef& pFlags = nullptr);
  // The chosen icon's resource path, "" when cancelled; pSize (enm_DialogIconSize) picks the folder.
  std::string ICON(const std::string& pFile = "", const std::string& pTitle = "", int32_t pSize = 0,
                   const ObjectRef& pFlags = nullptr);
  // The new password, pOldPassword when not confirmed.
  std::string PASSWORDCHANGE(const std::string& pText = "", const std::string& pTitle = "",
                             const std::string& pOldPassword = "", const Variant& pIcon = Variant(""),
                             const ObjectRef& pHelpHandler = nullptr, const ObjectRef& pFlags = nullptr);
  // The file-in-use window with its own fixed texts, shown modally: the user's choice
  // (enm_AccessSelect). Its parameters are accepted and not used.
  int32_t ACCESS(const std::string& pText = "", const std::string& pTitle = "", const std::string& pIcon = "",
                 const ObjectRef& pFlags = nullptr);
  bool UNIVERSAL(const Ref<cls_DialogUniversal>& pDialog);
  // The safety question: the chosen entry counted from 1, -1 when not confirmed.
  int32_t CRITICAL(const std::string& pText, const std::string& pTitle = "", const Ref<cls_Collection>& pChoices = nullptr,
                   const Ref<cls_Collection>& pIcons = nullptr, int32_t pWait = 3);

  // For C++ callers: MESSAGE with its values taken by value.
  int32_t message(const std::string& text, int32_t buttons, const std::string& title, const Variant& icon);
  // Whether the platform carries the library's forms: NT and at least minMegabytes.
  static bool platformCarries(int32_t minMegabytes);
  // The German or the English text by the language service's CHOICE.
  static std::string localDefault(const std::string& german, const std::string& english);

 private:
  std::string fileDialog(bool save, const std::string& pFile, const std::string& pTitle, const std::string& pFilter,
                         int16_t pFilterIndex, const std::string& pFileExt, bool pOverwriteWarning,
                         const std::string& pRegKey, const ObjectRef& pHelpHandler, const ObjectRef& pPreview,
                         const ObjectRef& pFlags);
  std::string textInput(const char* form, int kind, const std::string& text, const std::string& title,
                        const std::string& defText, const Variant& icon);
  std::string resourceChoice(bool icon, const std::string& pFile, const std::string& pTitle, int32_t pSize);
  int32_t colorChoice(const std::string& pTitle, int32_t pOldColor);

  Ref<frm_DialogError> errorForm_;
};

namespace mdl_Global {
// The calling thread's dialog front (sys_Global.DIALOG).
Ref<cls_Dialog> hdialog();
}  // namespace mdl_Global

}  // namespace zrv::stavik
