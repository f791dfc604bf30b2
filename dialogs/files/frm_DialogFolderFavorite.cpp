/*
 * Lets the user finish a folder favourite in a modal window and writes the result into the object
 * the opener handed over. hEdit sets FAVORITE, waits in SHOW and then reads OK and USER; meanwhile
 * Form_Load copies the favourite into the controls, and the executor's commands and clicks on the
 * picture drive the rest. The controls hold the edits until an accepted OK copies them back, so an
 * abort leaves the favourite as it was. FAVORITE has to be set before SHOW, because loading reads
 * it.
 */
#include "dialogs/files/frm_DialogFolderFavorite.h"

#include <exception>

#include "classlib/app/cls_AppReg.h"
#include "classlib/app/cls_Application.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogFolderFavorite.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Option.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/pictures/ctl_Image.h"
#include "controls/text/ctl_Label.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Text.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The control names are the strings that the accessors, connectControl and Form_Load look up, so a
// rename has to be made in both places. txt_Target is locked: the user sees the folder but cannot
// type another one. The options and the link have no text here; Form_Load sets it.
constexpr const char* kFavoriteDesign = R"(ZRVFORM 1
Begin Form frm_DialogFolderFavorite
  Caption = "Ordner-Favorit erstellen"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 1
  BackColor = &H80000005&
  Width = 6810
  Height = 4155
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Side
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_Title ttl_Title
    Left = 0
    Top = 0
    Width = 5340
    Height = 750
  End
  Begin Label lab_Name
    Left = 240
    Top = 960
    Width = 1335
    Height = 255
    BackStyle = 0
    Font = font("Tahoma", 8.25, 700, False, False, False, 0)
    Caption = "Name:"
  End
  Begin TextBox txt_Name
    Left = 1620
    Top = 900
    Width = 3495
    Height = 315
    Text = "Neuer Favorit"
  End
  Begin Label lab_Target
    Left = 240
    Top = 1380
    Width = 1335
    Height = 255
    BackStyle = 0
    Caption = "Ziel-Ordner:"
  End
  Begin TextBox txt_Target
    Left = 1620
    Top = 1320
    Width = 3495
    Height = 315
    Locked = True
    Text = ""
  End
  Begin Label lab_Description
    Left = 240
    Top = 1800
    Width = 1335
    Height = 255
    BackStyle = 0
    Caption = "Beschreibung:"
  End
  Begin TextBox txt_Description
    Left = 1620
    Top = 1740
    Width = 3495
    Height = 315
    Text = ""
  End
  Begin Label lab_Icon
    Left = 240
    Top = 2220
    Width = 1335
    Height = 255
    BackStyle = 0
    Caption = "Symbol:"
  End
  Begin ZRV_Kavrin.ctl_Image img_Icon
    Left = 1620
    Top = 2190
    Width = 240
    Height = 240
  End
  Begin ZRV_Kavrin.ctl_Label lab_ChangeIcon
    Left = 1980
    Top = 2220
    Width = 3135
    Height = 255
  End
  Begin ZRV_Kavrin.ctl_Seperator sep_Line
    Left = 120
    Top = 2640
    Width = 5100
    Height = 30
  End
  Begin Label lab_Store
    Left = 240
    Top = 2820
    Width = 1335
    Height = 255
    BackStyle = 0
    Caption = "Speichern in:"
  End
  Begin ZRV_Kavrin.ctl_Option opt_User
    Left = 1620
    Top = 2790
    Width = 3495
    Height = 255
  End
  Begin ZRV_Kavrin.ctl_Option opt_Application
    Left = 1620
    Top = 3090
    Width = 3495
    Height = 255
  End
  Begin ZRV_Kavrin.ctl_Executor exe_Commands
    Left = 0
    Top = 0
  End
End
)";

// Each call is one unit: a throw ends the rest of that step, while the steps after it still run.
// Calls that need each other belong in one step, independent ones in separate steps. Only
// exceptions derived from std::exception are caught.
template <class F>
void favQuietly(F&& step) {
  try {
    step();
  } catch (const std::exception&) {  // a step that fails is skipped
  }
}

// A missing application, a missing registry object and a failing call all give an empty string,
// which Form_Load reads as "no store of its own".
std::string favRegistryBase() {
  try {
    const Ref<stavik::cls_Application> application = mdl_CoreDevWrapper::hApplication();
    return application && application->REG() ? application->REG()->BASE() : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

ZRV_CLASS(frm_DialogFolderFavorite, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.field("USER", &frm_DialogFolderFavorite::USER);
  c.field("OK", &frm_DialogFolderFavorite::OK);
}

frm_DialogFolderFavorite::frm_DialogFolderFavorite() : DialogForm(kFavoriteDesign) {}

const char* frm_DialogFolderFavorite::description() { return kFavoriteDesign; }

// SHOW with 1 is modal, so the lines after it run once the window has closed; the local reference
// keeps the form, and with it OK and USER, readable at that point. pUser is written only on OK and
// its incoming value is not used: USER starts as false, which preselects the application's store
// where there is one.
bool frm_DialogFolderFavorite::hEdit(const Ref<stavik::cls_DialogFolderFavorite>& pFavorite, bool& pUser) {
  auto form = make<frm_DialogFolderFavorite>();
  form->FAVORITE = pFavorite;
  form->SHOW(Variant(int16_t{1}), Variant::missing());
  if (!form->OK) return false;
  pUser = form->USER;
  return true;
}

forms::TextBox& frm_DialogFolderFavorite::txt_Name() { return control<forms::TextBox>("txt_Name"); }
forms::TextBox& frm_DialogFolderFavorite::txt_Target() { return control<forms::TextBox>("txt_Target"); }
forms::TextBox& frm_DialogFolderFavorite::txt_Description() { return control<forms::TextBox>("txt_Description"); }
kavrin::ctl_Image& frm_DialogFolderFavorite::img_Icon() { return control<kavrin::ctl_Image>("img_Icon"); }
kavrin::ctl_Option& frm_DialogFolderFavorite::opt_User() { return control<kavrin::ctl_Option>("opt_User"); }
kavrin::ctl_Option& frm_DialogFolderFavorite::opt_Application() {
  return control<kavrin::ctl_Option>("opt_Application");
}

void frm_DialogFolderFavorite::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "exe_Commands") {
    if (auto* e = dynamic_cast<kavrin::ctl_Executor*>(&pControl))
      handle(e->EXECUTE, [this](std::string& pCommand) { command(pCommand); });
  } else if (name == "img_Icon") {
    // The picture opens the icon choice directly, the same method the command CHANGEICON leads to.
    handle(pControl.Click, [this] { hChooseIcon(); });
  }
}

void frm_DialogFolderFavorite::Form_Load() {
  favQuietly([&] {
    kavrin::ctl_CmdBar& bar = control<kavrin::ctl_CmdBar>("bar_Side");
    bar.letbutOk(true);
    bar.letbutAbort(true);
    bar.letbutHelp(true);
    bar.letbutPrev(false);
    bar.letbutNext(false);
  });
  favQuietly([&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); });
  favQuietly([&] {
    auto& t = control<kavrin::ctl_Title>("ttl_Title");
    t.letPICTUREICON("Ico\\32\\Computer\\Folders\\Favorite.ico");
    t.letTitle("Ordner-Favorit");
    t.letTEXT("Legen Sie weitere Einstellungen f\xFCr den Favoriten fest");
  });
  // The HREF value is the command word that command() compares exactly, so both must stay spelled
  // alike.
  favQuietly([&] { control<kavrin::ctl_Label>("lab_ChangeIcon").letTEXT("<A HREF='CHANGEICON'>Symbol \xE4ndern...</A>"); });
  favQuietly([&] {
    kavrin::ctl_Option& own = opt_User();
    own.letOPTIONTYPE(kavrin::ID_OptionType_Radio);
    // Both options carry the same group name, which makes them alternatives; command() relies on
    // that when it reads opt_User alone to tell the store.
    own.letGROUP("STORE");
    own.letTEXT("Meine eigenen Favoriten");
    own.setToolTipText("W\xE4hlen Sie diese Option, wenn Sie den Favoriten auch in anderen Anwendungen nutzen wollen");
    kavrin::ctl_Option& app = opt_Application();
    app.letOPTIONTYPE(kavrin::ID_OptionType_Radio);
    app.letGROUP("STORE");
    app.letTEXT("Favorit f\xFCr die Anwendung 'APP'");
    app.setToolTipText("W\xE4hlen Sie diese Option, falls der Favorit nur in dieser Anwendung Sinn macht.");
  });
  // 1. The favourite's fields.
  favQuietly([&] {
    // Without a favourite the texts of the form description stay, so the name reads "Neuer
    // Favorit". An empty TEXT replaces it with nothing, and OK then refuses until a name is typed.
    if (!FAVORITE) return;
    txt_Name().setText(FAVORITE->TEXT);
    txt_Description().setText(FAVORITE->DESCRIPTION);
    txt_Target().setText(FAVORITE->URL());
  });
  // 2. Its icon.
  favQuietly([&] {
    // The default covers both a missing favourite and one with an empty ICON. On OK the favourite
    // takes whatever path the picture reports, so the default can become its icon.
    const std::string icon = FAVORITE && !FAVORITE->ICON.empty() ? FAVORITE->ICON : std::string(kDefaultIcon);
    img_Icon().letPICTUREICON(icon);
  });
  // 3. The stores the application has.
  favQuietly([&] {
    // USER is an input here: false selects the application's option, true the user's own. Without
    // a registry base the user's option is selected whatever USER said, so the value OK later
    // reads from it agrees with the one set here.
    if (!favRegistryBase().empty()) {
      (USER ? opt_User() : opt_Application()).letOPTIONVALUE(kavrin::ID_OptionValue_Selected);
    } else {
      opt_User().letOPTIONVALUE(kavrin::ID_OptionValue_Selected);
      opt_Application().setVisible(false);
      USER = true;
    }
  });
}

void frm_DialogFolderFavorite::command(const std::string& pCommand) {
  // Compared before the upper-casing below, so "changeicon" does nothing while "dialog.ok();"
  // works.
  if (pCommand == "CHANGEICON") {
    hChooseIcon();
    return;
  }
  const std::string c = upper(pCommand);
  if (c == "DIALOG.OK();") {
    // Checked before anything is written: after the message the window stays open, with the
    // favourite unchanged and the other entries kept.
    if (txt_Name().Text().empty()) {
      mdl_CoreDevWrapper::hDialog()->ERRMSG("Sie m\xFCssen einen Namen f\xFCr den Favoriten eingeben!", "", nullptr,
                                            nullptr);
      return;
    }
    if (FAVORITE) {
      FAVORITE->TEXT = txt_Name().Text();
      FAVORITE->DESCRIPTION = txt_Description().Text();
      FAVORITE->letURL(txt_Target().Text());
      FAVORITE->ICON = img_Icon().PICTUREICON();
    }
    // USER and OK are set before the unload, because hEdit reads them as soon as SHOW returns.
    USER = opt_User().OPTIONVALUE() == kavrin::ID_OptionValue_Selected;
    OK = true;
    unloadForm(forms::vbFormCode);
  } else if (c == "DIALOG.ABORT();") {
    OK = false;
    unloadForm(forms::vbFormCode);
  } else if (c == "DIALOG.HELP();") {
    mdl_CoreDevWrapper::hDialog()->QUICKHELP(
        "In diesem Dialog k\xF6nnen Sie die Eigenschaften des neuen Ordner-Favoriten festlegen.", "", nullptr);
  }
}

// Changes the picture only; FAVORITE->ICON follows on OK. An empty answer counts as no choice and
// keeps the present icon.
void frm_DialogFolderFavorite::hChooseIcon() {
  const std::string chosen = mdl_CoreDevWrapper::hDialog()->ICON(img_Icon().PICTUREICON(), "Symbol w\xE4hlen", 16);
  if (!chosen.empty()) img_Icon().letPICTUREICON(chosen);
}

}  // namespace zrv::gorvan
