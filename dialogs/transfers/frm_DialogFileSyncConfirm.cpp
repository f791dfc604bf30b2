/*
 * Turns a synchronisation plan into rows the user can uncheck, then strikes the unchecked entries
 * from the plan. Form_Load sends the eight collections through vList, which gives each entry a key
 * made of list code and position. The command bar's script arrives in command(), and its OK leads
 * to accept(), which counts the checks, asks, and lets vListS find each row again by that key. The
 * two directions share nothing but the key, so a collection must not change between loading and
 * accepting.
 */
#include "dialogs/transfers/frm_DialogFileSyncConfirm.h"

#include <exception>

#include "classlib/data/PropertyBag.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Frame.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The one answer of CONFIRM that stops accept(); a different answer lets it go on.
constexpr int32_t kConfirmNo = 7;
constexpr int32_t kConfirmFrameBack = 0xFFFFFF;
constexpr const char* kConfirmNothingChecked = "Sie m\xFCssen zumindest eine Aktion ausf\xFChren lassen!";
constexpr const char* kConfirmPicture = "Ico\\32\\Computer\\Internet\\Internet.ico#ico\\32\\overlay\\info.ico";

// The lists as the window shows them: member, code, caption.
struct ConfirmActionList {
  // A pointer to member rather than to an object: the tables stay constant for both windows, and
  // this->*list picks the collection of the window at hand.
  Ref<stavik::cls_Collection> frm_DialogFileSyncConfirm::*list;
  const char* code;
  const char* caption;
};
using ConfirmForm = frm_DialogFileSyncConfirm;
// The order here is the order of the rows. Each code has to appear unchanged in
// kConfirmWrittenBack, because the row keys made from this table are looked up with the codes of
// that one.
constexpr ConfirmActionList kConfirmShownLists[] = {
    {&ConfirmForm::vLocalDelete, "DL", "Lokale Datei l\xF6schen"},
    {&ConfirmForm::vRemoteDelete, "DR", "Remote Datei l\xF6schen"},
    {&ConfirmForm::vLocalDeltree, "DTL", "Lokalen Ordner l\xF6schen"},
    {&ConfirmForm::vRemoteDeltree, "DTR", "Remote Ordner l\xF6schen"},
    {&ConfirmForm::vLocalMake, "MKL", "Lokalen Ordner erstellen"},
    {&ConfirmForm::vRemoteMake, "MMR", "Remote Ordner erstellen"},
    {&ConfirmForm::vUploads, "UP", "Datei hochladen"},
    {&ConfirmForm::vDownloads, "DOWN", "Datei herunterladen"},
};
// The order of the write-back: the folder deletions first.
constexpr ConfirmActionList kConfirmWrittenBack[] = {
    {&ConfirmForm::vLocalDeltree, "DTL", ""}, {&ConfirmForm::vRemoteDeltree, "DTR", ""}, {&ConfirmForm::vLocalDelete, "DL", ""},
    {&ConfirmForm::vRemoteDelete, "DR", ""},  {&ConfirmForm::vLocalMake, "MKL", ""},     {&ConfirmForm::vRemoteMake, "MMR", ""},
    {&ConfirmForm::vUploads, "UP", ""},       {&ConfirmForm::vDownloads, "DOWN", ""},
};

// A user control's settings as its design carries them, read once as the window loads.
std::string confirmBag(const std::string& pIndent, std::initializer_list<std::pair<const char*, Variant>> pSettings) {
  // The settings go through a real PropertyBag, so the bytes in the design have the very form that
  // class writes, and are then spelled out in hexadecimal.
  stavik::PropertyBag b;
  for (const auto& [name, value] : pSettings) b.WriteProperty(name, value);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = pIndent + "  PropertyBag = bytes(";
  // The unsigned type matters: with a signed char a byte from 0x80 up would give a negative index
  // into kHex.
  for (unsigned char ch : b.contents()) {
    // High half first: the byte 0xFC gives 15 and 12, thus "FC".
    out += kHex[ch >> 4];
    out += kHex[ch & 15];
  }
  return out + ")\n";
}

// Both frames differ only in title and icon. The indent is fixed, so this suits a frame standing
// directly in the form, not one nested deeper.
std::string confirmFrameBag(const char* pTitle, const char* pIcon) {
  return confirmBag("  ", {{"Text", Variant(std::string(pTitle))},
                           {"PictureIcon", Variant(std::string(pIcon))},
                           {"FrameMode", Variant(int32_t{kavrin::ID_FrameMode_Titlebar})},
                           {"FrameStyle", Variant(int32_t{kavrin::ID_FrameStyle_Core})},
                           {"BackColor", Variant(kConfirmFrameBack)}});
}

// The window's measures are those of its inside: the frame and caption come on top.
void confirmClientSize(forms::Form& pForm, float pWidth, float pHeight) {
  // Adds what the inside lacks. With an outer width of 10050 and an inside of 9960, asking for
  // 10050 gives 10050 + 10050 - 9960 = 10140. Once the inside has the wanted size, a further call
  // changes nothing.
  pForm.setWidth(pForm.Width() + pWidth - pForm.ScaleWidth());
  pForm.setHeight(pForm.Height() + pHeight - pForm.ScaleHeight());
}

// Puts the text in quotation marks for the design and doubles those inside it, so a"b becomes
// "a""b" and the quoted value does not end early.
std::string confirmQuoted(const std::string& pText) {
  std::string out = "\"";
  for (char ch : pText) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// The comma expression runs both registrations while the program's static objects are set up; its
// last operand, true, is only there to give the constant a value. One class thus answers to two
// names, each with its own profile.
[[maybe_unused]] const bool kConfirmWindowsRegistered =
    (registerForm("frm_DialogFileSyncConfirm",
                  [] { return ObjectRef(make<frm_DialogFileSyncConfirm>(kLocalSyncConfirm)); }),
     registerForm("frm_InternetFTPConfirm", [] { return ObjectRef(make<frm_DialogFileSyncConfirm>(kFtpSyncConfirm)); }),
     true);

}  // namespace

// The header's extern declaration gives this constant linkage beyond the file. The window keeps a
// reference to its profile, so a profile must live as long as the window; static storage ensures
// that here. The closing false leaves the rows without a tag.
const SyncConfirmProfile kLocalSyncConfirm = {
    "frm_DialogFileSyncConfirm",
    "Nachfolgende Aktionen sind zur Durchf\xFChrung geplant um den Inhalt der Ordner abzugleichen. Best\xE4tigen Sie "
    "die \xC4nderungen. Entfernen Sie ggf. unerw\xFCnschte \xC4nderungen, indem Sie den 'Haken' davor entfernen.",
    "Das Programm hat festgestellt, welche Aktionen notwendig sind um die beiden Ordner abzugleichen. Die Aktionen "
    "sehen Sie links in der Liste. Wollen Sie bestimmte Aktionen trotzdem nicht ausf\xFChren lassen entfernen Sie "
    "einfach den Haken vor der Aktion. Klicken Sie auf 'OK' um mit dem Abgleich zu beginnen oder auf 'Abbruch' um die "
    "Synchronisation zu stoppen.",
    false,
};

// The closing true makes vList put the action code into each row's tag, so a row of this window
// can be told by its tag as well as by its key.
const SyncConfirmProfile kFtpSyncConfirm = {
    "frm_InternetFTPConfirm",
    "Nachfolgende Aktionen sind zur Durchf\xFChrung geplant um den Inhalt des FTP-Servers mit dem lokalen Ordner "
    "abzugleichen. Best\xE4tigen Sie die \xC4nderungen. Entfernen Sie ggf. unerw\xFCnschte \xC4nderungen, indem Sie "
    "den 'Haken' davor entfernen.",
    "Das Programm hat festgestellt, welche Aktionen notwendig sind um den FTP-Server mit dem lokalen Ordner "
    "abzugleichen. Die Aktionen sehen Sie links in der Liste. Wollen Sie bestimmte Aktionen trotzdem nicht ausf\xFChren "
    "lassen entfernen Sie einfach den Haken vor der Aktion. Klicken Sie auf 'OK' um mit dem Abgleich zu beginnen oder "
    "auf 'Abbruch' um die Synchronisation zu stoppen.",
    true,
};

// Builds the design as text, with only the name and the explanation taken from the profile. A
// control written between a frame's Begin and End belongs to that frame and is placed relative to
// it, so each End must stay where it is. The width and height given here are corrected in
// Form_Load, when the real border and caption sizes are known.
std::string hSyncConfirmDesign(const SyncConfirmProfile& pProfile) {
  return "ZRVFORM 1\nBegin Form " + std::string(pProfile.name) +
         "\n  Caption = \"Geplante Aktionen best\xE4tigen\"\n  BorderStyle = 3\n  MinButton = False\n"
         "  MaxButton = False\n  ShowInTaskbar = False\n  StartUpPosition = 1\n  BackColor = &H80000005&\n"
         "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 10050\n  Height = 5460\n"
         "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n    Align = 2\n    Height = 120\n" +
         confirmBag("  ", {{"Text", Variant(std::string())}}) +
         "  End\n  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Align = 4\n    Width = 1455\n" +
         confirmBag("  ", {{"ButOK", Variant(true)},
                           {"ButAbort", Variant(true)},
                           {"ButHelp", Variant(true)},
                           {"ButPrev", Variant(false)},
                           {"ButNext", Variant(false)},
                           {"Orientation", Variant(int32_t{kavrin::ID_CmdBar_Sidebar})},
                           {"FixedSize", Variant(true)}}) +
         "  End\n  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n    Left = 120\n    Top = 120\n    Width = 8355\n"
         "    Height = 1275\n" +
         confirmFrameBag("Information", "Ico\\20\\Computer\\Signs\\Information.ico") +
         "    Begin ZRV_Kavrin.ctl_Image ctl_Image1\n      Left = 180\n      Top = 480\n      Width = 480\n"
         "      Height = 480\n" +
         confirmBag("    ", {{"PictureIcon", Variant(std::string(kConfirmPicture))}}) +
         "    End\n"
         "    Begin Label Label1\n      Left = 1020\n      Top = 480\n      Width = 7095\n      Height = 675\n"
         "      Caption = " +
         confirmQuoted(pProfile.explanation) +
         "\n      WordWrap = True\n      BackStyle = 0\n    End\n  End\n"
         "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame3\n    Left = 120\n    Top = 1500\n    Width = 8355\n"
         "    Height = 3675\n" +
         confirmFrameBag("Geplante Aktionen", "Ico\\20\\Computer\\Signs\\Database.ico") +
         "    Begin ListView lst_Actions\n      Left = 120\n      Top = 420\n      Width = 8055\n      Height = 3075\n"
         "      View = 3\n      Checkboxes = True\n      FullRowSelect = True\n      HideSelection = False\n"
         "      LabelEdit = 1\n"
         "      Begin ColumnHeader col_Type\n        Text = \"Typ\"\n      End\n"
         "      Begin ColumnHeader col_Concerns\n        Text = \"Betroffen\"\n      End\n    End\n  End\nEnd\n";
}

// A further action list needs a field here and an entry in both tables. If it stood only in
// kConfirmShownLists, its rows would appear but unchecking them would have no effect.
ZRV_CLASS(frm_DialogFileSyncConfirm, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_DialogFileSyncConfirm;
  declareDialogFormMembers(c);
  c.field("OK", &C::OK);
  c.field("vLocalDeltree", &C::vLocalDeltree);
  c.field("vRemoteDeltree", &C::vRemoteDeltree);
  c.field("vLocalDelete", &C::vLocalDelete);
  c.field("vRemoteDelete", &C::vRemoteDelete);
  c.field("vLocalMake", &C::vLocalMake);
  c.field("vRemoteMake", &C::vRemoteMake);
  c.field("vDownloads", &C::vDownloads);
  c.field("vUploads", &C::vUploads);
  c.method("vList", &C::vList, {"pList", "pCode", "pCaption"});
  c.method("vListS", &C::vListS, {"pList", "pCode"});
  c.get("lst_Actions", &C::lst_ActionsObject);
}

// The base is initialised before profile_, so the design has to be built from the parameter and
// not from the member.
frm_DialogFileSyncConfirm::frm_DialogFileSyncConfirm(const SyncConfirmProfile& pProfile)
    : DialogForm(hSyncConfirmDesign(pProfile)), profile_(pProfile) {}

// The names in these accessors must match the ones hSyncConfirmDesign writes.
kavrin::ctl_CmdBar& frm_DialogFileSyncConfirm::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }
forms::ListView& frm_DialogFileSyncConfirm::lst_Actions() { return control<forms::ListView>("lst_Actions"); }
ObjectRef frm_DialogFileSyncConfirm::lst_ActionsObject() { return lst_Actions().self(); }

// Only the command bar has a handler; the list needs none, since its check marks are read when OK
// is pressed.
void frm_DialogFileSyncConfirm::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "bar_Buttons") return;
  if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
    handle(bar->EXECUTE, [this](std::string& pScript) { command(pScript); });
}

void frm_DialogFileSyncConfirm::Form_Load() {
  steps({
      [&] { confirmClientSize(*this, 10050, 5460); },
      [&] {
        // One share per column of the design, first "Typ" and then "Betroffen", together 100.
        Variant widths[] = {Variant(std::string("40,60"))};
        mdl_CoreDevWrapper::hListView()->HEADERARRANGE(lst_Actions().self(), widths);
      },
  });
  // Lists the caller left unset are passed on as well; vList skips them.
  for (const ConfirmActionList& l : kConfirmShownLists) vList(this->*l.list, l.code, l.caption);
}

void frm_DialogFileSyncConfirm::vList(const Ref<stavik::cls_Collection>& pList, const std::string& pCode,
                                      const std::string& pCaption) {
  // An unset list simply means that there are no actions of this kind.
  if (!pList) return;
  const Ref<forms::ListViewItems> items = lst_Actions().ListItemsObject();
  for (int32_t i = 1; i <= pList->count(); ++i) {
    // The third upload gets the key "UP|3". The codes differ from list to list, so equal positions
    // in two lists do not collide.
    const Ref<forms::ListItem> item = items->Add(Variant::missing(), Variant(pCode + "|" + std::to_string(i)),
                                                 Variant(pCaption), Variant::missing(), Variant::missing());
    if (profile_.taggedRows) item->setTag(Variant(pCode));
    // Rows start checked, so pressing OK without touching the list carries out the whole plan.
    item->setChecked(true);
    item->setSubItems(1, pList->ITEM(i));
  }
}

void frm_DialogFileSyncConfirm::vListS(const Ref<stavik::cls_Collection>& pList, const std::string& pCode) {
  if (!pList) return;
  const Ref<forms::ListViewItems> items = lst_Actions().ListItemsObject();
  // With entries A, B, C and rows 2 and 3 unchecked, C goes at n = 3 and B at n = 2, leaving A.
  // Counting upwards, the removal of B would move C to position 2, where it would no longer match
  // its row.
  for (int32_t n = pList->count(); n >= 1; --n) {
    // The rows stay when entries go, so key and position agree only until the first run is over. A
    // second run on a shortened list would judge entries by the wrong rows.
    const Ref<forms::ListItem> item = items->Item(Variant(pCode + "|" + std::to_string(n)));
    if (!item->Checked()) pList->REMOVE(n);
  }
}

// An unknown script does nothing. Help leaves the window open and does not touch OK.
void frm_DialogFileSyncConfirm::command(const std::string& pScript) {
  if (isCommand(pScript, "DIALOG.OK();")) {
    accept();
  } else if (isCommand(pScript, "DIALOG.ABORT();")) {
    OK = false;
    unloadForm(forms::vbFormCode);
  } else if (isCommand(pScript, "DIALOG.HELP();")) {
    mdl_CoreDevWrapper::hDialog()->QUICKHELP(profile_.help, "");
  }
}

void frm_DialogFileSyncConfirm::accept() {
  const Ref<forms::ListViewItems> items = lst_Actions().ListItemsObject();
  int32_t checked = 0, unchecked = 0;
  for (int32_t i = 1; i <= items->Count(); ++i) {
    if (items->Item(Variant(i))->Checked())
      ++checked;
    else
      ++unchecked;
  }
  // With nothing checked, which includes an empty plan, the window stays open after the message
  // and the lists are unchanged.
  if (checked == 0) {
    mdl_CoreDevWrapper::hDialog()->ERRMSG(kConfirmNothingChecked, "");
    return;
  }
  std::string question = "Wenn Sie fortfahren werden " + std::to_string(checked) + " Aktionen ausgef\xFChrt";
  // The second half of the sentence appears only if something was unchecked: 5 and 2 give both
  // numbers, 7 and 0 only the first.
  if (unchecked > 0)
    question += " und " + std::to_string(unchecked) +
                " Aktionen werden NICHT ausgef\xFChrt, da sie von Ihnen deselektiert wurden";
  question += ". Wollen Sie jetzt mit der Synchronisation beginnen?";
  // After a No the window is still open with its check marks, so the user can go on choosing.
  if (mdl_CoreDevWrapper::hDialog()->CONFIRM(question, "Beginnen?", Variant(std::string()), false) == kConfirmNo) return;
  // A window closed while the question was open has no rows left to decide by (touching the list
  // would load it afresh, all checked): the plan stays as it was.
  if (!loaded()) return;
  for (const ConfirmActionList& l : kConfirmWrittenBack) vListS(this->*l.list, l.code);
  // Set only after the lists are cut down, so a caller that reads True finds the reduced plan.
  OK = true;
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::gorvan
