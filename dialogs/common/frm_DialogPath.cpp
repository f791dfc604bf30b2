/*
 * Lets a user pick a folder, or create one, and answers it in the shared CONNECT block. list_Dir
 * holds the selection throughout: a new drive passes through driveChanged into it, its Change
 * event makes showFolder redraw the folder line, and OK reads the result from it rather than from
 * the line, which may be shortened. Form_Load sets the drive, then the folder, then the line.
 * sidebarClick either creates a folder and stays open, or writes CHOICE and unloads. Drive-letter
 * paths are mapped to host paths just before a system call.
 */
#include "dialogs/common/frm_DialogPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include "classlib/resources/cls_Resource.h"
#include "classlib/strings/cls_String.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/ctl_Seperator.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// Places inside ctl_Pannel1 are in the panel's own scale, pixels (8, 24 is 120, 360 twips). The
// form measures in Tahoma 8.25 as lab_Current shows, so that what fits by measure fits the label.
constexpr const char* kPathDesign = R"(ZRVFORM 1
Begin Form frm_DialogPath
  Caption = ""
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  BackColor = &H80000005&
  Font = font("Tahoma", 8.25, 400, False, False, False, 0)
  Width = 5490
  Height = 5730
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Sidebar
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_Pannel ctl_Pannel1
    Left = 120
    Top = 120
    Width = 3795
    Height = 5355
    Begin Label lab_Desc(2)
      Left = 8
      Top = 8
      AutoSize = True
      BackStyle = 0
      Font = font("Tahoma", 8.25, 700, False, False, False, 0)
      Caption = "Gew)" "\xE4" R"(hlter Ordner:"
    End
    Begin Label lab_Current
      Left = 8
      Top = 24
      Width = 233
      Height = 17
      BorderStyle = 1
      BackColor = &H80000005&
      UseMnemonic = False
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      Caption = ""
    End
    Begin ZRV_Kavrin.ctl_Seperator ctl_Seperator1
      Left = 4
      Top = 56
      Width = 245
      Height = 2
    End
    Begin Label lab_Desc(0)
      Left = 8
      Top = 68
      AutoSize = True
      BackStyle = 0
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      Caption = "Ordner:"
    End
    Begin DirListBox list_Dir
      Left = 8
      Top = 84
      Width = 233
      Height = 216
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    End
    Begin Label lab_Desc(1)
      Left = 8
      Top = 308
      AutoSize = True
      BackStyle = 0
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      Caption = "Laufwerk:"
    End
    Begin DriveListBox list_Drive
      Left = 8
      Top = 324
      Width = 233
      Height = 21
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    End
  End
End
)";

constexpr int32_t kPathWhite = 0x00FFFFFF;
constexpr int32_t kPathChoiceOK = 1;
constexpr int32_t kPathChoiceAbort = 2;
constexpr int32_t kPathChoiceHelp = 5;

constexpr const char* kPathNotReady = "Das angegebene Laufwerk ist nicht bereit!";
// Each hex escape here is followed by a character that is no hex digit (g, t or a blank), so it
// ends where it should without splitting the literal.
constexpr const char* kPathCreateFailed =
    "Das Verzeichnis konnte nicht angelegt werden. Evtl. ist der Datentr\xE4ger nicht bereit oder "
    "schreibgesch\xFCtzt. Es ist auch m\xF6glich, da\xDF der Name nicht korrekt war.";

[[maybe_unused]] const bool kPathFormRegistered =
    registerForm("frm_DialogPath", [] { return ObjectRef(make<frm_DialogPath>()); });

// Strips blanks only, not tabs: "  Neu " gives from 2, last 4 and so three characters, "Neu". Text
// of nothing but blanks gives an empty string, which but_Create_Click takes as no name.
std::string pathTrimBlanks(const std::string& pText) {
  const size_t from = pText.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  return pText.substr(from, pText.find_last_not_of(' ') - from + 1);
}

// A drive of the path map is ready when its folder exists and can be listed.
bool pathDriveReady(const std::string& pDriveText) {
  if (pDriveText.empty()) return false;
  const auto drive = path::drive(pDriveText[0]);
  if (!drive) return false;
  struct stat st {};
  // Listing a folder needs read permission and entering it search permission, hence both R_OK and
  // X_OK. stat follows links, so a root that links to a folder counts as one.
  return ::stat(drive->hostRoot.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(drive->hostRoot.c_str(), R_OK | X_OK) == 0;
}

std::string pathNorm(const std::string& pPath) { return mdl_CoreDevWrapper::hString()->URL()->PATHNORM(pPath); }

}  // namespace

// Shortens a text from the left until pWidth says it fits pRoom; a text that fits comes back
// unchanged. The first pass swaps three characters for three dots, each later one drops the
// character behind the dots. At one unit per character and room for 6, " C:\Daten" becomes
// "...\Daten" (9), "...Daten" (8), "...aten" (7) and "...ten" (6). The size checks end the loop
// when nothing is left to drop: a text under three characters, or the bare dots, is returned even
// if too wide.
std::string hCutFromLeft(std::string pText, double pRoom, const std::function<double(const std::string&)>& pWidth) {
  bool first = true;
  while (pWidth(pText) > pRoom) {
    if (first) {
      if (pText.size() < 3) break;
      pText = "..." + pText.substr(3);
      first = false;
    } else {
      if (pText.size() < 4) break;
      pText = "..." + pText.substr(4);
    }
  }
  return pText;
}

ZRV_CLASS(frm_DialogPath, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_DialogPath;
  declareDialogFormMembers(c);
  c.method("but_Create_Click", &C::but_Create_Click);
}

frm_DialogPath::frm_DialogPath() : DialogForm(kPathDesign) {}

kavrin::ctl_StatusBar& frm_DialogPath::bar_Status() { return control<kavrin::ctl_StatusBar>("bar_Status"); }
kavrin::ctl_Pannel& frm_DialogPath::ctl_Pannel1() { return control<kavrin::ctl_Pannel>("ctl_Pannel1"); }
forms::Label& frm_DialogPath::lab_Desc(int16_t pIndex) { return control<forms::Label>("lab_Desc", pIndex); }
forms::Label& frm_DialogPath::lab_Current() { return control<forms::Label>("lab_Current"); }
kavrin::ctl_Seperator& frm_DialogPath::ctl_Seperator1() { return control<kavrin::ctl_Seperator>("ctl_Seperator1"); }
forms::DirListBox& frm_DialogPath::list_Dir() { return control<forms::DirListBox>("list_Dir"); }
forms::DriveListBox& frm_DialogPath::list_Drive() { return control<forms::DriveListBox>("list_Drive"); }
kavrin::ctl_CmdBar& frm_DialogPath::bar_Sidebar() { return control<kavrin::ctl_CmdBar>("bar_Sidebar"); }

void frm_DialogPath::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Sidebar") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) { sidebarClick(pButton); });
  } else if (name == "list_Dir") {
    if (auto* dir = dynamic_cast<forms::DirListBox*>(&pControl)) {
      handle(dir->Change, [this, dir] { showFolder(dir->Path()); });
      handle(dir->KeyPress, [dir](int16_t& pKeyAscii) {
        // 32 is the space bar: it opens the highlighted folder by making it the list's path. Other
        // keys return untouched.
        if (pKeyAscii != 32) return;
        steps({[&] { dir->setPath(dir->List(dir->ListIndex())); }});
      });
    }
  } else if (name == "list_Drive") {
    if (auto* drive = dynamic_cast<forms::DriveListBox*>(&pControl))
      handle(drive->Change, [this] { driveChanged(); });
  }
}

void frm_DialogPath::Form_Load() {
  const Ref<stavik::cls_Connect> block = CONNECT();
  steps({
      // The design the description cannot carry: the panel's face, the sidebar's standard buttons.
      [&] {
        ctl_Pannel1().letTEXT("");
        ctl_Pannel1().letBackColor(kPathWhite);
      },
      [&] { bar_Status().letTEXT(""); },
      [&] { sidebarButtons(bar_Sidebar()); },
      // 1. The sidebar's own entry, first in its list.
      [&] {
        kavrin::ctl_CmdBar& bar = bar_Sidebar();
        const Ref<stavik::cls_CmdBarButtons> list = bar.BUTTONS();
        const char* icon = "Ico\\20\\Computer\\Folders\\Open.ico";
        const char* tip = "Neues Verzeichnis hier anlegen";
        // An entry already in place 1 is rewritten into this command; only an empty list gets a
        // new one. Both branches set the same ID, caption, icon, tip and script, so a change to
        // one belongs in the other.
        Ref<stavik::cls_CmdBarButton> entry = list->count() >= 1 ? list->ITEM(Variant(int32_t{1}), true) : nullptr;
        if (!entry) {
          list->CREATE("CREATE", "&Anlegen", icon, tip, "DIALOG.CREATE();");
        } else {
          entry->letID("CREATE");
          entry->ICON = icon;
          entry->ICONALT = icon;
          entry->SCRIPT = "DIALOG.CREATE();";
          entry->TEXT = "&Anlegen";
          entry->TOOLTIP = tip;
        }
        bar.ButtonsChanged();
      },
      // 2. The caption.
      [&] { setCaption(" " + block->DIALOG()->TITLE); },
      // 3. The note, and room for it.
      [&] {
        const std::string& note = block->TEXT()->TEXT;
        if (note.empty()) return;
        bar_Status().letTEXT(note);
        // Half the bar's height is added: with the designed 120 and 5730 the form becomes 5790
        // high.
        setHeight(Height() + bar_Status().Height() / 2);
      },
      // 4. The start folder: its drive first, whose current folder the lists then show.
      [&] {
        // Paths of up to two characters, such as "C:" or an empty one, are ignored and the lists
        // stay where they start. "C:\Daten" gives the drive "C:".
        if (block->FILE()->PATH.size() > 2) list_Drive().setDrive(block->FILE()->PATH.substr(0, 2));
      },
      [&] {
        // Must run after the drive step: driveChanged sets list_Dir to the drive's own folder and
        // would overwrite a folder set earlier.
        if (block->FILE()->PATH.size() > 2) list_Dir().setPath(block->FILE()->PATH);
      },
      // The folder line shows the folder the lists start in, also when no change named it.
      [&] { showFolder(list_Dir().Path()); },
  });
}

void frm_DialogPath::showFolder(const std::string& pFolder) {
  steps({[&] {
    forms::Label& label = lab_Current();
    const forms::RECT r = label.pixelRect();
    // Six pixels are held back, so a rectangle 233 wide leaves 227. Both numbers pass through
    // pixelsX to be comparable with what TextWidth returns.
    const double room = pixelsX(r.right - r.left) - pixelsX(6);
    label.setCaption(hCutFromLeft(" " + pFolder, room, [this](const std::string& pText) { return TextWidth(pText); }));
  }});
}

void frm_DialogPath::driveChanged() {
  const std::string chosen = list_Drive().Drive();
  try {
    if (!pathDriveReady(chosen)) raise(err::PathNotFound);
    list_Dir().setPath(chosen);
  } catch (const std::exception&) {
    // C: is the fallback, so a failure there ends without a message; selecting it again could
    // bring this handler round once more.
    if (isCommand(chosen, "C:")) return;
    steps({
        [&] { mdl_CoreDevWrapper::hDialog()->ERRMSG(kPathNotReady, "Fehler:"); },
        [&] { list_Drive().setDrive("C:"); },
    });
  }
}

void frm_DialogPath::sidebarClick(const std::string& pButton) {
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  if (isCommand(pButton, "CREATE")) {
    but_Create_Click();
    return;
  }
  if (isCommand(pButton, "OK")) {
    // Only OK writes FILE.PATH here, so an abort or help leaves the caller's start folder in it.
    CONNECT()->FILE()->PATH = pathNorm(list_Dir().Path());
    d->CHOICE = kPathChoiceOK;
  } else if (isCommand(pButton, "ABORT")) {
    d->CHOICE = kPathChoiceAbort;
  } else if (isCommand(pButton, "HELP")) {
    d->CHOICE = kPathChoiceHelp;
  } else {
    return;
  }
  unloadForm(forms::vbFormCode);
}

void frm_DialogPath::but_Create_Click() {
  std::string folder;
  try {
    // The name is later appended directly to base, so base has to end in a separator: "C:\Daten\"
    // and "Neu" give "C:\Daten\Neu".
    const std::string base = pathNorm(list_Dir().Path());
    const Variant icon = mdl_CoreDevWrapper::hResource()->ITEM("Ico\\32\\Computer\\Signs\\New.ico", 0, true, true);
    const std::string name = pathTrimBlanks(mdl_CoreDevWrapper::hDialog()->INPBOX(
        "Geben Sie den Namen des Unterverzeichnisses ein, welches Sie im Verzeichnis '" + base +
            "' erstellen wollen.",
        "Neues Verzeichnis", "Neuer Ordner", icon, nullptr, nullptr));
    if (name.empty()) return;
    // One level below the base, by the system call alone: the name is a path text, never a
    // command, and its parent must exist.
    folder = base + name;
    const std::string host = path::toHost(folder);
    // An empty host path leaves nothing to create. mkdir also fails when the name already exists,
    // and that ends in the same message. The process's umask takes its bits off 0777.
    if (host.empty() || ::mkdir(host.c_str(), 0777) != 0) raise(err::PathFileAccess);
    list_Dir().Refresh();
  } catch (const std::exception&) {
    steps({[&] { mdl_CoreDevWrapper::hDialog()->ERRMSG(kPathCreateFailed, "Fehler"); }});
    return;
  }
  // Outside the try, so trouble in moving to the folder is not told as a failed creation. Setting
  // the path makes the new folder the one OK would answer.
  steps({
      [&] { list_Dir().setPath(folder); },
      [&] { mdl_CoreDevWrapper::hDialog()->DONE("Verzeichnis wurde erstellt", "", false, "", nullptr); },
  });
}

}  // namespace zrv::gorvan
