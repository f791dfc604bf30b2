/*
 * Puts up the library's modal dialogs for messages, questions, file and folder choice, text and
 * password input and colours. The common path is to create a form by name, fill the cls_Connect
 * block that carries its parameters, show it modally and read CHOICE and the entered values back
 * out of the same block. Messages, the plain input box and the file and folder choice also ask
 * platformCarries and turn to a simpler dialog when it says no. File and folder choices can be
 * remembered in the registry under a key the caller gives.
 */
#include "classlib/ui/cls_Dialog.h"

#include <array>
#include <exception>

#include "classlib/Library.h"
#include "classlib/core/Enums.h"
#include "classlib/core/ErrorReport.h"
#include "classlib/core/Services.h"
#include "classlib/core/frm_DialogAccess.h"
#include "classlib/core/frm_DialogError.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Data.h"
#include "classlib/data/mdl_package.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_Language.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_DialogHelp.h"
#include "classlib/ui/cls_DialogProcess.h"
#include "classlib/ui/cls_DialogUniversal.h"
#include "classlib/ui/frm_ResourceDialog.h"
#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"

namespace zrv::stavik {

// Argument names and defaults are matched to the C++ parameters by position, so a parameter added
// to a method needs its entry here at the same place. Callers that go by member name get these
// defaults, such as the page "Start" for HELP.
ZRV_CLASS(cls_Dialog, kLibrary, ClassKind::Creatable, "") {
  using C = cls_Dialog;
  c.method("MESSAGE", &C::MESSAGE,
           {"pText", opt("pButton", 0), opt("pTitle", "Info"), opt("pIcon", ""), opt("pHelpHandler"),
            opt("pAskAgainShow", false), opt("pAskAgainID", ""), opt("pAskAgainSelect", 0), opt("pFlags")});
  c.method("ERRMSG", &C::ERRMSG, {opt("pText", ""), opt("pTitle", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("ERRHANDLER", &C::ERRHANDLER, {opt("pText", ""), opt("pTitle", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("ERRDEBUG", &C::ERRDEBUG,
           {"pErrorMessage", "pErrorCode", "pSource", "pModule", "pProc", "pInstruction", opt("pFlags")});
  c.method("FILELOAD", &C::FILELOAD,
           {opt("pFile", ""), opt("pTitle", ""), opt("pFilter", "All|*.*"), opt("pFilterIndex", int16_t{1}),
            opt("pRegKey", ""), opt("pHelpHandler"), opt("pPreview"), opt("pFlags")});
  c.method("FILERESOURCE", &C::FILERESOURCE,
           {opt("pFile", ""), opt("pTitle", ""), opt("pFilter", "All|*.*"), opt("pFilterIndex", int16_t{1}),
            opt("pRegKey", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("FILESAVE", &C::FILESAVE,
           {opt("pFile", ""), opt("pTitle", ""), opt("pFilter", "All|*.*"), opt("pFilterIndex", int16_t{1}),
            opt("pFileExt", ""), opt("pOverwriteWarning", false), opt("pRegKey", ""), opt("pHelpHandler"),
            opt("pPreview"), opt("pFlags")});
  c.method("INPBOX", &C::INPBOX,
           {opt("pText", ""), opt("pTitle", ""), opt("pDefText", ""), opt("pIcon", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("INPUTDOUBLE", &C::INPUTDOUBLE,
           {opt("pText1", ""), opt("pText2", ""), opt("pTitle", ""), opt("pDefText1", ""), opt("pDefText2"),
            opt("pIcon", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("PASSWORD", &C::PASSWORD,
           {opt("pText", ""), opt("pTitle", ""), opt("pDefText", ""), opt("pIcon", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("FOLDER", &C::FOLDER,
           {opt("pTitle", ""), opt("pPath", ""), opt("pText", ""), opt("pIcon", ""), opt("pRegKey"),
            opt("pAllowCreate", true), opt("pHelpHandler"), opt("pFlags")});
  c.method("TEXT", &C::TEXT,
           {"pText", opt("pTitle", "Info:"), opt("pHelpHandler"), opt("pAskAgainShow", false), opt("pAskAgainID", ""),
            opt("pFlags")});
  c.method("PROCESS", &C::PROCESS, {"pText", "pTitle", opt("pIcon", ""), opt("pCanAbort", true), opt("pFlags")});
  c.method("COLOR", &C::COLOR, {opt("pTitle", ""), opt("pOldColor", 0), opt("pText"), opt("pFlags")});
  c.method("QUICKCOLOR", &C::QUICKCOLOR, {opt("pTitle", ""), opt("pOldColor", 0), opt("pText"), opt("pFlags")});
  c.method("DONE", &C::DONE,
           {opt("pText", ""), opt("pTitle", ""), opt("pAskAgainShow", false), opt("pAskAgainID", ""), opt("pFlags")});
  c.method("QUICKHELP", &C::QUICKHELP, {"pText", opt("pTitle", ""), opt("pFlags")});
  c.method("CONFIRM", &C::CONFIRM,
           {opt("pText", ""), opt("pTitle", ""), opt("pIcon", ""), opt("pAskAgainShow", false), opt("pAskAgainID", ""),
            opt("pFlags")});
  c.method("QUIT", &C::QUIT,
           {opt("pText", ""), opt("pTitle", ""), opt("pIcon", ""), opt("pAskAgainShow", false), opt("pAskAgainID", ""),
            opt("pFlags")});
  c.method("HELP", &C::HELP, {opt("pPage", "Start"), opt("pFile", ""), opt("pFlags")});
  c.method("INPUTMULTI", &C::INPUTMULTI,
           {opt("pText", ""), opt("pTitle", ""), opt("pDefText", ""), opt("pIcon", ""), opt("pHelpHandler"), opt("pFlags")});
  c.method("ICON", &C::ICON, {opt("pFile", ""), opt("pTitle", ""), opt("pSize", 0), opt("pFlags")});
  c.method("PASSWORDCHANGE", &C::PASSWORDCHANGE,
           {opt("pText", ""), opt("pTitle", ""), opt("pOldPassword", ""), opt("pIcon", ""), opt("pHelpHandler"),
            opt("pFlags")});
  c.method("ACCESS", &C::ACCESS, {opt("pText", ""), opt("pTitle", ""), opt("pIcon", ""), opt("pFlags")});
  c.method("UNIVERSAL", &C::UNIVERSAL, {"pDialog"});
  c.method("CRITICAL", &C::CRITICAL, {"pText", opt("pTitle", ""), opt("pChoices"), opt("pIcons"), opt("pWait", 3)});
}
ZRV_SERVICE("DIALOG", cls_Dialog);

namespace mdl_Global {
// Gives library code the registered dialog service instead of an instance of its own; fileDialog
// asks its overwrite question through it.
Ref<cls_Dialog> hdialog() { return Services::get<cls_Dialog>("DIALOG"); }
}  // namespace mdl_Global

namespace {

// An address inside the class library, for finding the library's own file.
void frontDialogFrontAnchor() {}

// Limits for platformCarries, which tests for at least this much: a reading of 64 is enough for
// messages and the input box, while 127 is too little for the file and folder forms and 128 is
// enough.
constexpr int32_t kFrontMessageMegabytes = 64;
constexpr int32_t kFrontFileDialogMegabytes = 128;  // "more than 127"
constexpr int32_t kFrontRecentEntries = 20;

// The Critical and Help paths go to the message form as text, through PARAMETER. The Question and
// Quit paths are looked up first by frontPictureOf, and the result of the lookup is passed on.
constexpr const char* kFrontCriticalIcon = "Ico\\32\\Computer\\Signs\\Critical.ico";
constexpr const char* kFrontHelpIcon = "Ico\\32\\Computer\\Signs\\Help.ico";
constexpr const char* kFrontQuestionIcon = "Ico\\32\\Computer\\Signs\\Question.ico";
constexpr const char* kFrontQuitIcon = "Ico\\32\\Computer\\Signs\\Quit.ico";

// The parameter block a form owns (its CONNECT); a missing form raises the platform's 91 here.
Ref<cls_Connect> frontOwnBlock(const ObjectRef& form) {
  // The cast gives null when the object behind CONNECT is missing or of another class. Both cases
  // end in the same error, so callers can use the returned block without testing it.
  auto block = std::dynamic_pointer_cast<cls_Connect>(dispatch::get(form, "CONNECT").toObject());
  if (!block) raise(err::ObjectNotSet);
  return block;
}

// Callers read the outcome right after this call, so it has to block until the form is done; the
// argument 1 asks for a modal form.
void frontShowModal(const ObjectRef& form) { dispatch::invoke(form, "SHOW", int32_t{1}); }

// A picture or a whole number goes to ICON by reference; anything else to PARAMETER as a path.
void frontPutIcon(cls_ConnectDialog& dialog, const Variant& icon) {
  const Variant value = icon.value();
  // Only Long and Integer count as whole numbers: a Double or the text "3" goes to PARAMETER as
  // text. This branch leaves PARAMETER as it was, and the path branch leaves ICON as it was.
  if (value.isObject() || value.type() == VarType::Long || value.type() == VarType::Integer) {
    dialog.ICON = value;
    return;
  }
  // Missing, empty and null are sorted out before toString is reached, so an omitted icon sets an
  // empty path.
  dialog.PARAMETER = value.isMissing() || value.isEmpty() || value.isNull() ? std::string() : value.toString();
}

// The picture the resource lookup gives for the path, with its default options.
Variant frontPictureOf(const char* path) { return mdl_Global::hResource()->ITEM(path); }

// Cuts off blanks only, not tabs or line breaks. In "  a b " the first other character is at 2 and
// the last at 4, so 4 - 2 + 1 = 3 characters are kept, "a b". A text of nothing but blanks has no
// first position and gives "".
std::string frontTrimmed(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Saves the screen's pointer, shows the default arrow while the form is up, restores it after.
class FrontPointerHeld {
 public:
  // Members are initialised in the order of their declaration, and saved_ is read through screen_,
  // so screen_ has to stay declared first.
  FrontPointerHeld() : screen_(forms::screenObject()), saved_(screen_->MousePointer()) { screen_->setMousePointer(0); }
  ~FrontPointerHeld() {
    // An exception that leaves a destructor ends the program, so a failed restore is dropped here.
    try {
      screen_->setMousePointer(saved_);
    } catch (...) {
    }
  }
  // A copy would restore the pointer a second time, at a moment of its own.
  FrontPointerHeld(const FrontPointerHeld&) = delete;
  FrontPointerHeld& operator=(const FrontPointerHeld&) = delete;

 private:
  Ref<forms::Screen> screen_;
  int16_t saved_;
};

// Runs the step and drops a platform Error; an exception of another kind still passes through.
// Members built on it return whatever their result held when the step stopped, so they set that
// result to the cancel value before they start.
template <class F>
void frontIgnoringErrors(F&& step) {
  try {
    step();
  } catch (const Error&) {
  }
}

// Null means that the list could not be read. frontTakeRecent then leaves the block's own entries
// as they are.
Ref<cls_Collection> frontStoredRecent(const std::string& key) {
  try {
    return mdl_Global::hReg()->READ()->COLLECTION(ID_RegKey_User, key);
  } catch (const Error&) {
    return nullptr;
  }
}

void frontStoreRecent(const std::string& key, const Ref<cls_Collection>& items) {
  // The cut is made on the collection itself, which here is the one held by the dialog's block, so
  // the block is left with the shortened list too. It has to come before the store, or the
  // registry would receive the full list.
  items->CUT(kFrontRecentEntries);
  mdl_Global::hReg()->STORE()->COLLECTION(ID_RegKey_User, key, items, true);
}

// The caller's block, or a new one.
Ref<cls_Connect> frontBlockFrom(const ObjectRef& flags) {
  // An object of another class raises a type mismatch instead of being quietly replaced by a new
  // block. When the caller passes its own block, what the dialog members write into it is still
  // there after the dialog has closed.
  if (!flags) return make<cls_Connect>();
  auto block = std::dynamic_pointer_cast<cls_Connect>(flags);
  if (!block) raise(err::TypeMismatch);
  return block;
}

// The shared first steps of the file and folder members: the proposed entry and the title.
void frontPrepareBlock(cls_Connect& block, const std::string& entry, const std::string& title) {
  // Empty arguments change nothing, so a title or entries that the caller has already put into its
  // own block stay.
  if (!entry.empty()) block.FILE()->ITEMS()->add(entry);
  if (!title.empty()) block.DIALOG()->TITLE = title;
}

// The stored list takes the place of the block's entries, including the one frontPrepareBlock
// added, so the proposed entry has to be put back at the front. Only the first stored entry is
// compared, without regard to case and outer blanks: " A.txt" against a stored "a.txt" inserts
// nothing.
void frontTakeRecent(cls_Connect& block, const std::string& entry, const std::string& regKey) {
  if (regKey.empty()) return;
  const Ref<cls_Collection> stored = frontStoredRecent(regKey);
  if (!stored) return;
  block.FILE()->setITEMS(stored);
  if (!entry.empty() && !equalsNoCase(frontTrimmed(entry), frontTrimmed(stored->ITEM(1)))) stored->INSERT(entry, 1);
}

// The library's file or folder form with the caller's block: entry 1 after a confirmed choice.
std::string frontLibraryChoice(const char* formName, const Ref<cls_Connect>& block, int32_t mode, const std::string& regKey) {
  // The other dialogs fill the block the form brings along; here the form is handed the caller's
  // block instead. Filter, callbacks and recent entries set earlier reach it that way, and the
  // choice comes back in the same object.
  const ObjectRef form = mdl_Dialog::hCreateDialog(formName);
  block->DIALOG()->MODE = mode;
  dispatch::set(form, "vConnect", block);
  frontShowModal(form);
  // An abort leaves before the registry is touched, so a cancelled dialog does not alter the
  // stored list.
  if (block->DIALOG()->CHOICE == ID_DialogChoice_Abort) return std::string();
  const Ref<cls_Collection> items = block->FILE()->ITEMS();
  if (!regKey.empty()) frontStoreRecent(regKey, items);
  return items->ITEM(1);
}

}  // namespace

cls_Dialog::cls_Dialog() = default;
cls_Dialog::~cls_Dialog() = default;

// Both conditions have to hold, an NT system and enough memory as MEMORY reports it. The memory is
// not asked for when the system is not NT. Callers take false as the sign to use the simpler
// dialog.
bool cls_Dialog::platformCarries(int32_t minMegabytes) {
  const Ref<cls_APISystem> system = mdl_Global::hAPISystem();
  return system->NT() && system->MEMORY(true, true) >= minMegabytes;
}

std::string cls_Dialog::localDefault(const std::string& german, const std::string& english) {
  // Codes and texts alternate, and one entry may name several codes, so the English text serves
  // US, UK and X. Texts passed in here carry umlauts as single bytes such as \xE4, not as UTF-8.
  std::array<Variant, 4> pairs{Variant("DE"), Variant(german), Variant("US,UK,X"), Variant(english)};
  return mdl_Global::hLanguage()->CHOICE(pairs).toString();
}

// ---- messages and questions ----

int32_t cls_Dialog::MESSAGE(const std::string& pText, int32_t& pButton, std::string& pTitle, Variant& pIcon,
                            const ObjectRef& /*pHelpHandler*/, bool /*pAskAgainShow*/,
                            const std::string& /*pAskAgainID*/, int32_t /*pAskAgainSelect*/,
                            const ObjectRef& /*pFlags*/) {
  // Asked before the platform test, so a dialog library that cannot be made is reported even when
  // the plain box follows.
  const ObjectRef form = mdl_Dialog::hCreateDialog("frm_DialogMessage");
  if (platformCarries(kFrontMessageMegabytes)) {
    const Ref<cls_Connect> block = frontOwnBlock(form);
    const Ref<cls_ConnectDialog> dialog = block->DIALOG();
    frontPutIcon(*dialog, pIcon);
    block->TEXT()->TEXT = pText;
    dialog->BUTTONS = pButton;
    dialog->TITLE = pTitle;
    {
      // The inner scope ends the guard as soon as the form is done, so the former pointer is back
      // before the choice is returned. If the form raises an error, the guard restores the pointer
      // on the way out as well.
      FrontPointerHeld pointer;
      frontShowModal(form);
    }
    // The form's own code is passed on unfiltered, whereas the plain box below turns an answer
    // outside its range into 0.
    return dialog->CHOICE;
  }
  // The plain box is given only the sets from OK to RetryCancel; another number in pButton falls
  // back to a single OK button. pButton is a reference, so the corrected value goes into a local
  // and the caller's variable stays as it was. The icon plays no part on this path.
  const int32_t set = pButton >= ID_Message_OK && pButton <= ID_Message_RetryCancel ? pButton : ID_Message_OK;
  const int16_t answer = forms::MsgBox(pText, set, Variant(pTitle));
  return answer >= ID_MessageSel_OK && answer <= ID_MessageSel_No ? answer : 0;
}

int32_t cls_Dialog::message(const std::string& text, int32_t buttons, const std::string& title, const Variant& icon) {
  // MESSAGE takes title and icon by reference, which a constant or a temporary cannot bind to.
  // These copies make such arguments possible, and a change made through them does not reach the
  // caller.
  Variant i = icon;
  std::string t = title;
  return MESSAGE(text, buttons, t, i);
}

void cls_Dialog::ERRMSG(const std::string& pText, const std::string& pTitle, const ObjectRef& pHelpHandler,
                        const ObjectRef& pFlags) {
  // MESSAGE wants variables for buttons, title and icon, hence the named locals. The answer is
  // dropped, as an OK box leaves nothing to decide.
  int32_t buttons = ID_Message_OK;
  std::string title = pTitle.empty() ? localDefault("Fehler!", "Error!") : pTitle;
  Variant icon(kFrontCriticalIcon);
  MESSAGE(pText.empty() ? localDefault("Es ist ein Fehler aufgetreten", "An error has occured") : pText, buttons, title,
          icon, pHelpHandler, false, "", 0, pFlags);
}

int32_t cls_Dialog::ERRHANDLER(const std::string& pText, const std::string& pTitle, const ObjectRef& pHelpHandler,
                               const ObjectRef& pFlags) {
  int32_t buttons = ID_Message_AbortRetryIgnore;
  std::string title = pTitle.empty() ? localDefault("Fehler!", "Error!") : pTitle;
  Variant icon(kFrontCriticalIcon);
  const int32_t answer =
      MESSAGE(pText.empty() ? localDefault("Es ist ein Fehler aufgetreten", "An error has occured") : pText, buttons,
              title, icon, pHelpHandler, false, "", 0, pFlags);
  // An answer outside the range from Abort to Ignore becomes 0, so a caller has to handle 0
  // besides the three buttons.
  return answer >= ID_MessageSel_Abort && answer <= ID_MessageSel_Ignore ? answer : 0;
}

void cls_Dialog::DONE(const std::string& pText, const std::string& pTitle, bool /*pAskAgainShow*/,
                      const std::string& /*pAskAgainID*/, const ObjectRef& /*pFlags*/) {
  const std::string text = pText.empty() ? localDefault("Vorgang erfolgreich abgeschlossen!", "Process complete.") : pText;
  const std::string title = pTitle.empty() ? localDefault("Fertig", "Done") : pTitle;
  // The picture is looked up before the message is shown and outside any guard, so an error in the
  // lookup reaches the caller and no message appears.
  message(text, ID_Message_OK, title, frontPictureOf(kDialogDefaultIcon));
}

void cls_Dialog::QUICKHELP(const std::string& pText, const std::string& pTitle, const ObjectRef& /*pFlags*/) {
  // Only the title has a default here; an empty help text is shown empty.
  message(pText, ID_Message_OK, pTitle.empty() ? localDefault("Hilfe", "Help") : pTitle, Variant(kFrontHelpIcon));
}

int32_t cls_Dialog::CONFIRM(const std::string& pText, const std::string& pTitle, const Variant& /*pIcon*/,
                            bool /*pAskAgainShow*/, const std::string& /*pAskAgainID*/, const ObjectRef& /*pFlags*/) {
  const std::string text = pText.empty() ? localDefault("Wollen Sie fortfahren?", "Do you want to proceed?") : pText;
  const std::string title = pTitle.empty() ? localDefault("Sicher?", "Sure?") : pTitle;
  // Hands back MESSAGE's code and not a yes-or-no flag, so a caller has to compare it with
  // ID_MessageSel_Yes or ID_MessageSel_No.
  return message(text, ID_Message_YesNo, title, frontPictureOf(kFrontQuestionIcon));
}

bool cls_Dialog::QUIT(const std::string& pText, const std::string& pTitle, const Variant& /*pIcon*/,
                      bool /*pAskAgainShow*/, const std::string& /*pAskAgainID*/, const ObjectRef& /*pFlags*/) {
  const std::string text =
      pText.empty() ? localDefault("Wollen Sie das Programm wirklich beenden?", "Do you really want to quit?") : pText;
  const std::string title = pTitle.empty() ? localDefault("Beenden?", "Quit?") : pTitle;
  // Only an explicit Yes gives true; 0 and other codes count as a wish to stay.
  return message(text, ID_Message_YesNo, title, frontPictureOf(kFrontQuitIcon)) == ID_MessageSel_Yes;
}

int32_t cls_Dialog::ERRDEBUG(const std::string& pErrorMessage, int32_t pErrorCode, const std::string& pSource,
                             const std::string& pModule, const std::string& pProc, int32_t pInstruction,
                             const ObjectRef& /*pFlags*/) {
  try {
    // The window is made at the first error and kept, so later errors fill the same form again. If
    // it cannot be made the result is 0: this member reports an error, and raising a further one
    // would get in the way of the first.
    if (!errorForm_) errorForm_ = make<frm_DialogError>();
  } catch (const Error&) {
    return 0;
  }
  // The window names the class library itself (this file's module), not the program using it.
  ErrorReport r;
  const app::Module library = app::moduleOf(reinterpret_cast<const void*>(&frontDialogFrontAnchor));
  // The module's name arrives as UTF-8 and its folder as a path of the host system, so both are
  // converted before they go into the report.
  r.application = fromUtf8(library.name);
  r.appPath = path::toWindows(library.hostFolder);
  r.code = std::to_string(pErrorCode);
  r.error = pErrorMessage;
  r.instruction = std::to_string(pInstruction);
  r.module = pModule;
  r.procedure = pProc;
  r.source = pSource;
  try {
    errorForm_->fill(r);
  } catch (const Error&) {
    // A label that cannot be set leaves the others; the window is shown all the same.
  }
  try {
    // 0 stands for a window that could not be shown, the same value as for one that could not be
    // made.
    return errorForm_->showModal();
  } catch (const Error&) {
    return 0;
  }
}

void cls_Dialog::TEXT(const std::string& pText, const std::string& pTitle, const ObjectRef& /*pHelpHandler*/,
                      bool /*pAskAgainShow*/, const std::string& /*pAskAgainID*/, const ObjectRef& /*pFlags*/) {
  // There is no plain box to fall back on as in MESSAGE: when the form cannot be made or shown the
  // call just returns, and the caller is not told.
  frontIgnoringErrors([&] {
    const ObjectRef form = mdl_Dialog::hCreateDialog("frm_DialogText");
    const Ref<cls_Connect> block = frontOwnBlock(form);
    block->DIALOG()->TITLE = pTitle;
    block->TEXT()->TEXT = pText;
    frontShowModal(form);
  });
}

int32_t cls_Dialog::CRITICAL(const std::string& pText, const std::string& pTitle, const Ref<cls_Collection>& pChoices,
                             const Ref<cls_Collection>& pIcons, int32_t pWait) {
  // This form is driven by properties set by name and not through a parameter block. Nothing is
  // caught here, so a missing form or property raises an error in the caller.
  const ObjectRef form = mdl_Dialog::hCreateDialog("frm_DialogCritical");
  dispatch::let(form, "WAIT", Variant(pWait));
  dispatch::let(form, "TEXT", Variant(pText));
  dispatch::let(form, "TITLE", Variant(pTitle));
  // Fills a collection the form already owns instead of handing it the caller's. A null source is
  // skipped, so the form keeps whatever list it came with.
  auto copyInto = [&](const char* member, const Ref<cls_Collection>& source) {
    if (!source) return;
    const ObjectRef target = dispatch::get(form, member).toObject();
    // The copy goes through the int_Data interface, so the DATA object of the form's collection
    // has to support it; if it does not, an error is raised before the form is shown.
    auto data = std::dynamic_pointer_cast<int_Data>(dispatch::get(target, "DATA").toObject());
    if (!data) raise(err::ObjectNotSet);
    data->COPY(std::dynamic_pointer_cast<tmp_Data>(source));
  };
  copyInto("CHOICES", pChoices);
  copyInto("Icons", pIcons);
  frontShowModal(form);
  // RESULT is read only when the form reports OK; a form left in another way gives -1.
  if (!dispatch::get(form, "OK").toBool()) return -1;
  return dispatch::get(form, "RESULT").toLong();
}

int32_t cls_Dialog::ACCESS(const std::string& /*pText*/, const std::string& /*pTitle*/, const std::string& /*pIcon*/,
                           const ObjectRef& /*pFlags*/) {
  return make<frm_DialogAccess>()->showModal();
}

// ---- file, folder, resource and icon choice ----

std::string cls_Dialog::fileDialog(bool save, const std::string& pFile, const std::string& pTitle,
                                   const std::string& pFilter, int16_t pFilterIndex, const std::string& pFileExt,
                                   bool pOverwriteWarning, const std::string& pRegKey, const ObjectRef& pHelpHandler,
                                   const ObjectRef& pPreview, const ObjectRef& pFlags) {
  // The block is filled before the platform is tested because both branches draw on it: the
  // library form takes it whole, while the common dialog gets title, filter, extension and entries
  // copied out of it one by one.
  const Ref<cls_Connect> block = frontBlockFrom(pFlags);
  frontPrepareBlock(*block, pFile, pTitle);
  const Ref<cls_ConnectDialog> dialog = block->DIALOG();
  // An empty filter text and an index of 0 mean "not given" and keep what a caller's own block
  // already holds.
  if (!pFilter.empty()) dialog->FILTER()->IMPORT(pFilter, "|");
  if (pFilterIndex != 0) dialog->FILTERINDEX = pFilterIndex;
  if (save && !pFileExt.empty()) block->FILE()->DEFEXT = pFileExt;
  if (pPreview) block->CALLBACK()->PREVIEW = pPreview;
  if (pHelpHandler) block->CALLBACK()->HELP = pHelpHandler;
  frontTakeRecent(*block, pFile, pRegKey);

  if (platformCarries(kFrontFileDialogMegabytes)) {
    // The library form is told about the overwrite warning through the block. On the common
    // dialog's path the question is asked further down, after the dialog has closed.
    if (save) dialog->WARNING = pOverwriteWarning;
    return frontLibraryChoice("frm_DialogFile", block, save ? ID_DialogMode_Save : ID_DialogMode_Load, pRegKey);
  }

  // The platform's common dialog on the thread's hidden resource form.
  const Ref<frm_ResourceDialog> host = frm_ResourceDialog::current();
  forms::CommonDialog& common = host->ctl_Dialog();
  // With this set, a cancel raises an error instead of returning normally. The catch around the
  // Show calls depends on it and gives "" for a cancel as for other errors; without it a cancel
  // would run on as if a file had been chosen.
  common.setCancelError(true);
  std::string& defExt = block->FILE()->DEFEXT;
  // rfind with start 0 tests only the beginning of the text: "txt" becomes ".txt", and ".txt"
  // stays as it is. defExt is a reference into the block, so the dot is kept there too.
  if (defExt.rfind('.', 0) != 0) defExt.insert(0, ".");
  common.setDefaultExt(defExt);
  common.setDialogTitle(dialog->TITLE);
  const Ref<cls_Collection> filter = dialog->FILTER();
  std::string filterText;
  // Puts the filter list back into one text with a bar between entries and none in front: "All"
  // and "*.*" become "All|*.*".
  for (int32_t i = 1; i <= filter->count(); ++i) filterText += (i > 1 ? "|" : "") + filter->ITEM(i);
  common.setFilter(filterText);
  common.setFilterIndex(static_cast<int16_t>(dialog->FILTERINDEX));
  const Ref<cls_Collection> items = block->FILE()->ITEMS();
  const std::string preset = items->ITEM(items->count() >= 2 ? 2 : 1);
  common.setFileName(preset);
  // The start folder is taken from the preset name, so the dialog opens where that file lies.
  common.setInitDir(mdl_Global::hString()->URL()->PATH(preset));
  try {
    if (save)
      common.ShowSave();
    else
      common.ShowOpen();
  } catch (const Error&) {
    return std::string();
  }
  const std::string chosen = common.FileName();
  // The question comes after the dialog has closed, so No ends the call with "" and does not bring
  // the dialog back. An error during the check gives "" as well, which keeps a file from being
  // named for saving when the test for an existing one failed.
  if (save && pOverwriteWarning) {
    try {
      if (mdl_Global::hFile()->EXISTS(chosen)) {
        // The literal is split after \xFC because a hex escape takes in all hex digits that
        // follow; the b and e of the next letters would otherwise become part of the character's
        // number.
        const std::string question = mdl_Tools::hLocalText("Wollen Sie die Datei '{0}' wirklich \xFC" "berschreiben?",
                                                           "Do you really want to overwrite file '{0}'?", {chosen});
        const std::string title = mdl_Tools::hLocalText("Achtung!", "Attention");
        if (mdl_Global::hdialog()->CONFIRM(question, title) == ID_MessageSel_No) return std::string();
      }
    } catch (const Error&) {
      return std::string();
    }
  }
  // A failure to remember the choice must not cost the caller the file name, so errors are dropped
  // here. The choice is inserted at place 1 before the list is stored and stands first when the
  // list is read again.
  frontIgnoringErrors([&] {
    items->INSERT(chosen, 1);
    if (!pRegKey.empty()) frontStoreRecent(pRegKey, items);
  });
  return common.FileName();
}

std::string cls_Dialog::FILELOAD(const std::string& pFile, const std::string& pTitle, const std::string& pFilter,
                                 int16_t pFilterIndex, const std::string& pRegKey, const ObjectRef& pHelpHandler,
                                 const ObjectRef& pPreview, const ObjectRef& pFlags) {
  // Loading passes no extension and no overwrite warning; fileDialog looks at either only when
  // saving.
  return fileDialog(false, pFile, pTitle, pFilter, pFilterIndex, "", false, pRegKey, pHelpHandler, pPreview, pFlags);
}

std::string cls_Dialog::FILESAVE(const std::string& pFile, const std::string& pTitle, const std::string& pFilter,
                                 int16_t pFilterIndex, const std::string& pFileExt, bool pOverwriteWarning,
                                 const std::string& pRegKey, const ObjectRef& pHelpHandler, const ObjectRef& pPreview,
                                 const ObjectRef& pFlags) {
  return fileDialog(true, pFile, pTitle, pFilter, pFilterIndex, pFileExt, pOverwriteWarning, pRegKey, pHelpHandler,
                    pPreview, pFlags);
}

std::string cls_Dialog::FOLDER(const std::string& pTitle, const std::string& pPath, const std::string& /*pText*/,
                               const Variant& /*pIcon*/, const std::string& pRegKey, bool /*pAllowCreate*/,
                               const ObjectRef& pHelpHandler, const ObjectRef& pFlags) {
  const Ref<cls_Connect> block = frontBlockFrom(pFlags);
  frontPrepareBlock(*block, pPath, pTitle);
  // This callback, the proposed folder and the recent list reach only the library form, because
  // the older form below is filled through a block of its own.
  if (pHelpHandler) block->CALLBACK()->HELP = pHelpHandler;
  frontTakeRecent(*block, pPath, pRegKey);
  if (platformCarries(kFrontFileDialogMegabytes))
    return frontLibraryChoice("frm_DialogFolder", block, ID_DialogMode_Load, pRegKey);

  // The older path form gets only the title and the start folder; the plain value under pRegKey
  // is not the recent list of the library path.
  std::string result;
  frontIgnoringErrors([&] {
    const std::string title = pTitle.empty() ? localDefault("Pfad ausw\xE4hlen", "Path selection") : pTitle;
    // Without a key the start folder is pPath. With a key the registry is asked, and pPath goes
    // along as the fallback.
    const std::string start =
        pRegKey.empty() ? pPath : mdl_Global::hReg()->READ()->STRINGVAL(ID_RegKey_User, pRegKey, pPath, 1000);
    const ObjectRef form = mdl_Dialog::hCreateDialog("frm_DialogPath");
    const Ref<cls_Connect> own = frontOwnBlock(form);
    own->DIALOG()->TITLE = title;
    own->FILE()->PATH = start;
    frontShowModal(form);
    // This return leaves only the lambda. Unless the form ended with OK, result stays "" and the
    // stored folder is not touched.
    if (own->DIALOG()->CHOICE != ID_DialogChoice_OK) return;
    if (!pRegKey.empty()) mdl_Global::hReg()->STORE()->STRINGVAL(ID_RegKey_User, pRegKey, own->FILE()->PATH);
    result = own->FILE()->PATH;
  });
  return result;
}

// Serves both FILERESOURCE and ICON, with the flag deciding title, base folder and pattern. An
// error on the way or a form left without OK gives "".
std::string cls_Dialog::resourceChoice(bool icon, const std::string& pFile, const std::string& pTitle, int32_t pSize) {
  std::string result;
  frontIgnoringErrors([&] {
    const ObjectRef form = mdl_Dialog::hCreateDialog("frm_DialogFileResource");
    std::string title = pTitle;
    if (title.empty())
      title = icon ? localDefault("Symbol ausw\xE4hlen", "Select icon") : localDefault("Ressource w\xE4hlen", "Select resource");
    std::string base;
    // A size names a folder below the icons: 32 gives "Ico\32\" and 0 gives "Ico\". When no icon
    // is asked for, the base stays empty.
    if (icon) base = pSize != 0 ? "Ico\\" + std::to_string(pSize) + "\\" : std::string("Ico\\");
    dispatch::let(form, "vBase", Variant(base));
    dispatch::let(form, "vPath", Variant(mdl_Global::hString()->URL()->PATH(pFile)));
    dispatch::let(form, "vPattern", Variant(icon ? "*.ico" : "*.*"));
    dispatch::let(form, "vFile", Variant(pFile));
    const Ref<cls_Connect> block = frontOwnBlock(form);
    block->FILE()->NAME = pFile;
    block->FILE()->DEFEXT.clear();
    block->DIALOG()->MODE = ID_DialogMode_Load;
    block->DIALOG()->TITLE = title;
    // CHOICE is cleared before the form is shown, so an OK found afterwards was set while the form
    // was up.
    block->DIALOG()->CHOICE = ID_DialogChoice_None;
    frontShowModal(form);
    if (block->DIALOG()->CHOICE == ID_DialogChoice_OK) result = block->FILE()->NAME;
  });
  return result;
}

std::string cls_Dialog::FILERESOURCE(const std::string& pFile, const std::string& pTitle, const std::string& /*pFilter*/,
                                     int16_t /*pFilterIndex*/, const std::string& /*pRegKey*/,
                                     const ObjectRef& /*pHelpHandler*/, const ObjectRef& /*pFlags*/) {
  return resourceChoice(false, pFile, pTitle, 0);
}

std::string cls_Dialog::ICON(const std::string& pFile, const std::string& pTitle, int32_t pSize,
                             const ObjectRef& /*pFlags*/) {
  return resourceChoice(true, pFile, pTitle, pSize);
}

// ---- text input, passwords, colours ----

namespace {
// Selects the default texts, the form's settings and the result after a cancel in textInput. The
// enum is known only in this file, and textInput takes it as a plain int.
enum FrontTextInputKind { kFrontInpBox, kFrontPassword, kFrontInputMulti, kFrontPasswordChange };
}  // namespace

std::string cls_Dialog::textInput(const char* formName, int kind, const std::string& text, const std::string& title,
                                  const std::string& defText, const Variant& icon) {
  // This is what a cancel or an error returns: the old password for a password change, "" for the
  // other kinds. For those, an empty result can therefore mean a cancel as well as an empty entry.
  std::string result = kind == kFrontPasswordChange ? defText : std::string();
  frontIgnoringErrors([&] {
    std::string prompt = text, caption = title;
    if (kind == kFrontPassword) {
      if (prompt.empty()) prompt = localDefault("Bitte geben Sie das Passwort ein:", "Please enter the password:");
      if (caption.empty()) caption = localDefault("Passwort", "Password");
    } else if (kind == kFrontPasswordChange) {
      if (prompt.empty())
        prompt = localDefault(
            "Bitte geben Sie das alte Passwort, das neue Passwort und eine Kennwortwiederholung ein:",
            "Please enter the old password, the new password and retype it:");
      if (caption.empty()) caption = localDefault("Passwort \xE4ndern", "Change password");
    } else {
      if (prompt.empty()) prompt = localDefault("Geben Sie einen Text ein:", "Please enter a text:");
      if (caption.empty()) caption = localDefault("Eingabe", "Input");
    }
    // Only the plain input box has a fallback. The password and multi-line kinds go to their
    // library form whatever platformCarries would say. The return leaves the lambda with result
    // already set, and the icon is not used on this path.
    if (kind == kFrontInpBox && !platformCarries(kFrontMessageMegabytes)) {
      result = forms::InputBox(prompt, Variant(caption), defText);
      return;
    }
    const ObjectRef form = mdl_Dialog::hCreateDialog(formName);
    // INPBOX and PASSWORD share one form and differ in vPW, so it is set explicitly for both. The
    // password change form is not given this property.
    if (kind == kFrontInpBox || kind == kFrontInputMulti) dispatch::let(form, "vPW", Variant(false));
    if (kind == kFrontPassword) dispatch::let(form, "vPW", Variant(true));
    const Ref<cls_Connect> block = frontOwnBlock(form);
    block->TEXT()->TEXT = prompt;
    block->DIALOG()->TITLE = caption;
    // ENTERED carries the preset in and the answer out. For a password change the old password
    // goes into DEFAULT instead, which keeps it apart from the new one read back later.
    if (kind == kFrontPasswordChange)
      block->TEXT()->DEFAULT = defText;
    else
      block->TEXT()->ENTERED = defText;
    frontPutIcon(*block->DIALOG(), icon);
    frontShowModal(form);
    if (block->DIALOG()->CHOICE == ID_DialogChoice_OK) result = block->TEXT()->ENTERED;
  });
  return result;
}

std::string cls_Dialog::INPBOX(const std::string& pText, const std::string& pTitle, const std::string& pDefText,
                               const Variant& pIcon, const ObjectRef& /*pHelpHandler*/, const ObjectRef& /*pFlags*/) {
  return textInput("frm_DialogInput", kFrontInpBox, pText, pTitle, pDefText, pIcon);
}

std::string cls_Dialog::PASSWORD(const std::string& pText, const std::string& pTitle, const std::string& pDefText,
                                 const Variant& pIcon, const ObjectRef& /*pHelpHandler*/, const ObjectRef& /*pFlags*/) {
  return textInput("frm_DialogInput", kFrontPassword, pText, pTitle, pDefText, pIcon);
}

std::string cls_Dialog::INPUTMULTI(const std::string& pText, const std::string& pTitle, const std::string& pDefText,
                                   const Variant& pIcon, const ObjectRef& /*pHelpHandler*/,
                                   const ObjectRef& /*pFlags*/) {
  return textInput("frm_DialogInputMulti", kFrontInputMulti, pText, pTitle, pDefText, pIcon);
}

std::string cls_Dialog::PASSWORDCHANGE(const std::string& pText, const std::string& pTitle,
                                       const std::string& pOldPassword, const Variant& pIcon,
                                       const ObjectRef& /*pHelpHandler*/, const ObjectRef& /*pFlags*/) {
  return textInput("frm_DialogPassword", kFrontPasswordChange, pText, pTitle, pOldPassword, pIcon);
}

Ref<cls_Collection> cls_Dialog::INPUTDOUBLE(const std::string& pText1, const std::string& pText2,
                                            const std::string& pTitle, const std::string& pDefText1,
                                            const std::string& pDefText2, const Variant& pIcon,
                                            const ObjectRef& /*pHelpHandler*/, const ObjectRef& /*pFlags*/) {
  // Made before the guarded step, so a cancel or an error returns an empty collection and not
  // null. After OK it holds the two answers in the order of the prompts.
  auto answers = make<cls_Collection>();
  frontIgnoringErrors([&] {
    // Only the first prompt has a default; an empty second prompt reaches the form as it is.
    const std::string prompt1 = pText1.empty() ? localDefault("Geben Sie einen Text ein:", "Please enter a text:") : pText1;
    const std::string title = pTitle.empty() ? localDefault("Eingabe", "Input") : pTitle;
    const ObjectRef form = mdl_Dialog::hCreateDialog("frm_DialogInputDbl");
    const Ref<cls_Connect> block = frontOwnBlock(form);
    std::array<Variant, 2> prompts{Variant(prompt1), Variant(pText2)};
    std::array<Variant, 2> presets{Variant(pDefText1), Variant(pDefText2)};
    // The block has one field for the prompts and one for the entries, so each pair travels as one
    // packed text. The order in the arrays decides which input a text belongs to and has to match
    // the targets used for unpacking.
    block->TEXT()->TEXT = mdl_package::pack(prompts);
    block->DIALOG()->TITLE = title;
    block->TEXT()->ENTERED = mdl_package::pack(presets);
    frontPutIcon(*block->DIALOG(), pIcon);
    frontShowModal(form);
    if (block->DIALOG()->CHOICE != ID_DialogChoice_OK) return;
    std::string first, second;
    // The targets refer to the two strings, so unpack writes straight into them; both have to be
    // declared before the array and stay alive during the call.
    std::array<Variant, 2> targets{Variant::ref(first), Variant::ref(second)};
    mdl_package::unpack(block->TEXT()->ENTERED, targets);
    // The rule has to be set before the entries are added. It lets an input left blank go in as an
    // empty entry, so that the second answer stays at place 2.
    answers->RULE = ID_CollRule_AllowEmpty;
    answers->add(first);
    answers->add(second);
  });
  return answers;
}

int32_t cls_Dialog::colorChoice(const std::string& pTitle, int32_t pOldColor) {
  // No error is caught here, so unlike the text inputs a form that cannot be made raises an error
  // in the caller.
  const ObjectRef form = mdl_Dialog::hCreateDialog("frm_DialogColor");
  const Ref<cls_Connect> block = frontOwnBlock(form);
  block->TEXT()->TEXT = pTitle;
  block->DIALOG()->COLOR = pOldColor;
  frontShowModal(form);
  // An abort gives back the old colour, so a caller can assign the result without testing for a
  // cancel.
  return block->DIALOG()->CHOICE == ID_DialogChoice_Abort ? pOldColor : block->DIALOG()->COLOR;
}

int32_t cls_Dialog::COLOR(const std::string& pTitle, int32_t pOldColor, const std::string& /*pText*/,
                          const ObjectRef& /*pFlags*/) {
  return colorChoice(pTitle, pOldColor);
}

int32_t cls_Dialog::QUICKCOLOR(const std::string& pTitle, int32_t pOldColor, const std::string& /*pText*/,
                               const ObjectRef& /*pFlags*/) {
  return colorChoice(pTitle, pOldColor);
}

// ---- the handles ----

Ref<cls_DialogProcess> cls_Dialog::PROCESS(const std::string& pText, const std::string& pTitle, const Variant& pIcon,
                                           bool pCanAbort, const ObjectRef& /*pFlags*/) {
  auto process = make<cls_DialogProcess>();
  // A missing or empty icon is replaced by an empty text, so CREATE is handed a value in either
  // case; other values pass unchanged.
  process->CREATE(pText, pTitle, pIcon.isMissing() || pIcon.isEmpty() ? Variant("") : pIcon, pCanAbort);
  return process;
}

Ref<cls_DialogHelp> cls_Dialog::HELP(const Variant& pPage, const std::string& pFile, const ObjectRef& /*pFlags*/) {
  auto help = make<cls_DialogHelp>();
  // The arguments change places here: HELP takes the page first, OPENURL the file. A missing page
  // becomes "Start", as in the registered default.
  help->OPENURL(pFile, pPage.isMissing() ? std::string("Start") : pPage.toString());
  return help;
}

bool cls_Dialog::UNIVERSAL(const Ref<cls_DialogUniversal>& pDialog) {
  // Tested before use so that a missing dialog raises the platform's error instead of a call
  // through a null reference.
  if (!pDialog) raise(err::ObjectNotSet);
  return pDialog->EXECUTE();
}

}  // namespace zrv::stavik
