/*
 * Runs a file synchronisation and shows its progress; one class serves the local and the FTP
 * window, told apart by the profile it is made with. The first paint starts the work: runWork
 * calls SYNC on the file tool or on the FTP object, and during that call SHOWTASK, PROGRESS, LOG
 * and LOGERROR bring the reports into the controls. The paths, options and, for FTP, the FTP
 * object have to be set before the window is shown. An abort just sets a flag for the worker, and
 * the window refuses to unload until finished_ is set; a timer then closes it and OK holds the
 * result.
 */
#include "dialogs/transfers/frm_DialogFileSync.h"

#include <exception>
#include <vector>

#include "classlib/app/cls_Time.h"
#include "classlib/data/PropertyBag.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Percent.h"
#include "controls/chrome/ctl_Header.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/window/Backend.h"

namespace zrv::gorvan {

namespace {

// Both profiles list this many tasks, and the design, the total bar and SHOWTASK all count by it.
// Raising it needs a further entry in each profile and room in the task frame, where the sixth
// task already ends at 5415 of 5655.
constexpr int32_t kSyncTaskCount = 6;
constexpr int32_t kSyncAnswerNo = 7;
constexpr int32_t kSyncBlack = 0;
constexpr int32_t kSyncGrey = 0x808080;
constexpr int32_t kSyncBarValueColor = 7233103;
constexpr int32_t kSyncFrameBack = 0xFFFFFF;
constexpr const char* kSyncAbortQuestion = "Sind Sie sicher, da\xDF Sie die Synchronisation abbrechen wollen?";

constexpr const char* kSyncIconSearchFolder = "Ico\\32\\Computer\\Folders\\Open.ico#ico\\32\\overlay\\search.ico";
constexpr const char* kSyncIconSearch = "Ico\\32\\Computer\\Signs\\Search.ico";
constexpr const char* kSyncIconAbout = "Ico\\32\\Computer\\Signs\\About.ico";
constexpr const char* kSyncIconUpdate = "Ico\\32\\Computer\\Signs\\Update.ico";
constexpr const char* kSyncIconLog = "Ico\\32\\Abstract\\Time\\Log.ico";
constexpr const char* kSyncFindChanges = "\xC4nderungen suchen";
constexpr const char* kSyncFindChangesText = "Unterschiede zwischen den Dateilisten werden analysiert.";
constexpr const char* kSyncConfirmText = "Sie werden aufgefordert, die geplanten \xC4nderungen zu best\xE4tigen";
constexpr const char* kSyncRunText = "Die notwendigen Ma\xDFnahmen zur Synchronisation werden durchgef\xFChrt.";
constexpr const char* kSyncLogTitle = "Protokoll erstellen";
// The literal is split after \xE4 because a hex escape takes in every hex digit that follows: the
// "c" of the next letters would become part of the number.
constexpr const char* kSyncLogText = "Ein Protokoll wird erstellt um die n\xE4" "chste Sync. zu unterst\xFCtzen.";

// The title and icon of one frame. Position in kSyncFrames matters: the design pairs entry i with
// the contents and the place of the same index.
struct SyncFrameLook {
  const char* name;
  const char* title;
  const char* icon;
};
constexpr SyncFrameLook kSyncFrames[] = {
    {"ctl_Frame1", "Aufgabenliste", "Ico\\20\\Writing\\Papers\\Tasklist.ico"},
    {"ctl_Frame2", "Fortschrittsanzeige", "Ico\\20\\Computer\\Signs\\Ignore.ico"},
    {"ctl_Frame3", "Aktuelle Arbeitsschritte", "Ico\\20\\Computer\\Signs\\Database.ico"},
    {"ctl_Frame4", "Aufgetretene Fehler", "Ico\\20\\Computer\\Signs\\Critical.ico"},
};
// Top to bottom as drawn, matching the three captions in the design by index.
constexpr const char* kSyncBars[] = {"bar_ProgressTotal", "bar_ProgressStep", "bar_ProgressSub"};

// Writes one control block. The extra and inner texts are inserted unchanged between the measures
// and the closing line, so they have to bring their own indentation and line ends.
std::string syncBox(const std::string& indent, const std::string& kind, const std::string& name, int left, int top,
                int width, int height, const std::string& extra = {}, const std::string& inner = {}) {
  return indent + "Begin " + kind + " " + name + "\n" + indent + "  Left = " + std::to_string(left) + "\n" + indent +
         "  Top = " + std::to_string(top) + "\n" + indent + "  Width = " + std::to_string(width) + "\n" + indent +
         "  Height = " + std::to_string(height) + "\n" + extra + inner + indent + "End\n";
}

// A user control's settings as its design carries them, read once as the window loads.
std::string syncBag(const std::string& pIndent, std::initializer_list<std::pair<const char*, Variant>> pSettings) {
  stavik::PropertyBag b;
  for (const auto& [name, value] : pSettings) b.WriteProperty(name, value);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = pIndent + "  PropertyBag = bytes(";
  // Each byte becomes two hex digits, high half first: 0xE4 gives kHex[14] and kHex[4], "E4". The
  // loop variable has to be unsigned, since a negative char would index outside the table.
  for (unsigned char ch : b.contents()) {
    out += kHex[ch >> 4];
    out += kHex[ch & 15];
  }
  return out + ")\n";
}

// A quote inside the text is doubled, so that it does not end the value: a"b becomes "a""b".
std::string syncQuoted(const std::string& pText) {
  std::string out = "\"";
  for (char ch : pText) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// The shares travel as one comma-separated string in a one-element array, with one number for each
// column: "20,40,40" for the three columns of the error list.
void syncArrangeColumns(forms::ListView& pList, const char* pPercent) {
  Variant widths[] = {Variant(std::string(pPercent))};
  mdl_CoreDevWrapper::hListView()->HEADERARRANGE(pList.self(), widths);
}

// The window's measures are those of its inside: the frame and caption come on top.
void syncClientSize(forms::Form& pForm, float pWidth, float pHeight) {
  // Adds the difference between the wanted and the present inside to the outside. With 11040
  // wanted, an outer width of 11040 and an inside of 10950, the width becomes 11130. Once the
  // inside fits, the difference is 0 and a further call changes nothing.
  pForm.setWidth(pForm.Width() + pWidth - pForm.ScaleWidth());
  pForm.setHeight(pForm.Height() + pHeight - pForm.ScaleHeight());
}

// Runs a handler whose failure must not disturb the caller. It drops exceptions derived from
// std::exception without a report; others still pass through.
template <class Handler>
void syncStep(Handler&& pHandler) {
  try {
    pHandler();
  } catch (const std::exception&) {
  }
}

// The comma operator strings both registrations into one initializer that ends in true. Two form
// names lead to the same class and differ in the profile. The lambdas read the profiles when a
// window is made, so the definitions can follow further down.
[[maybe_unused]] const bool kSyncWindowsRegistered =
    (registerForm("frm_DialogFileSync", [] { return ObjectRef(make<frm_DialogFileSync>(kLocalSyncWindow)); }),
     registerForm("frm_InternetFTPSync", [] { return ObjectRef(make<frm_DialogFileSync>(kFtpSyncWindow)); }), true);

}  // namespace

// The order of the tasks is the numbering SHOWTASK uses: the first entry is task 1. The closing
// false is the ftp flag, which selects the file tool as worker and ABORT as the abort flag.
const SyncWindowProfile kLocalSyncWindow = {
    "frm_DialogFileSync",
    "Lokale Synchronisation",
    {{
        {"Dateiliste 1 erstellen", "Dateien und Ordner im 1. Pfad werden gesucht und inventarisiert.", kSyncIconSearchFolder},
        {"Dateiliste 2 erstellen", "Dateien und Ordner im 2. Pfad werden gesucht und inventarisiert.", kSyncIconSearchFolder},
        {kSyncFindChanges, kSyncFindChangesText, kSyncIconSearch},
        {"Aktionen bes\xE4tigen", kSyncConfirmText, kSyncIconAbout},
        {"Synchronisieren", kSyncRunText, kSyncIconUpdate},
        {kSyncLogTitle, kSyncLogText, kSyncIconLog},
    }},
    false,
};

// Has the same six stages in the same order as the local profile, with texts for the remote side.
// The closing true makes the window use the object in FTP both as worker and as holder of the
// abort flag.
const SyncWindowProfile kFtpSyncWindow = {
    "frm_InternetFTPSync",
    "FTP Synchronisation",
    {{
        {"Dateiliste erstellen", "Lokale Dateien und Ordner werden gesucht und inventarisiert.", kSyncIconSearchFolder},
        {"Remotedateiliste erstellen", "Die Dateien und Ordner auf dem FTP-Server werden inventarisiert.",
         "Ico\\32\\Computer\\Internet\\Internet.ico#ico\\32\\overlay\\search.ico"},
        {kSyncFindChanges, kSyncFindChangesText, kSyncIconSearch},
        {"Aktionen best\xE4tigen", kSyncConfirmText, kSyncIconAbout},
        {"Synchronisieren", kSyncRunText, kSyncIconUpdate},
        {kSyncLogTitle, kSyncLogText, kSyncIconLog},
    }},
    true,
};

// Builds the form text from the inside out: first the contents of the four frames, then the form
// with its header and bars, last the frames around their contents. The result depends on the
// profile alone.
std::string hSyncWindowDesign(const SyncWindowProfile& pProfile) {
  const std::string in = "    ";
  const std::string plain = "      BackStyle = 0\n";
  std::string tasks;
  for (int i = 0; i < kSyncTaskCount; ++i) {
    // Tasks stand 840 apart: the first at 480, the last at 480 + 840 * 5 = 4680.
    const int top = 480 + 840 * i;
    // The index becomes part of the name, as in "pan_Task(0)", which makes the six controls an
    // array. pan_Task() and the two label accessors look them up by the same zero-based index.
    const std::string idx = "(" + std::to_string(i) + ")";
    tasks += syncBox(in, "ZRV_Kavrin.ctl_Pannel", "pan_Task" + idx, 180, top, 795, 735,
                 syncBag(in, {{"Text", Variant(std::string())},
                          {"PictureIcon", Variant(std::string(pProfile.tasks[static_cast<size_t>(i)].icon))}}));
    tasks += syncBox(in, "Label", "lab_Task" + idx, 1080, top, 2700, 195,
                 "      Caption = " + syncQuoted(pProfile.tasks[static_cast<size_t>(i)].title) + "\n" + plain +
                     "      Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n      AutoSize = True\n");
    tasks += syncBox(in, "Label", "lab_TaskDescription" + idx, 1080, top + 240, 2700, 495,
                 "      Caption = " + syncQuoted(pProfile.tasks[static_cast<size_t>(i)].description) +
                     "\n      WordWrap = True\n" + plain);
  }
  std::string bars;
  const char* labels[] = {"Gesamt:", "Aufgabe:", "Arbeitsschritt:"};
  for (int i = 0; i < 3; ++i) {
    const int top = 480 + 240 * i;
    bars += syncBox(in, "Label", std::string("lab_Progress") + std::to_string(i + 1), 120, top, 1095, 195,
                "      Caption = " + syncQuoted(labels[i]) + "\n" + plain);
    // The range starts as 0 to 100. SHOWTASK and PROGRESS replace the upper end with their own on
    // the first report that differs from it.
    bars += syncBox(in, "ZRV_Kavrin.ctl_Percent", kSyncBars[i], 1260, top, 5295, 195,
                syncBag(in, {{"ValueMin", Variant(0.0)},
                         {"ValueMax", Variant(100.0)},
                         {"ValueCur", Variant(0.0)},
                         {"ValueColor", Variant(kSyncBarValueColor)},
                         {"BorderWidth", Variant(int32_t{5})}}));
  }
  // LOG fills these columns by position: the time is the item's text, the action its sub-item 1.
  std::string log = in + "Begin ListView lst_Log\n" + in + "  Left = 120\n" + in + "  Top = 420\n" + in +
                    "  Width = 6435\n" + in + "  Height = 2295\n" + in + "  View = 3\n" + in + "  FullRowSelect = True\n" +
                    in + "  HideSelection = False\n" + in + "  LabelEdit = 1\n" + in +
                    "  Begin ColumnHeader col_LogTime\n" + in + "    Text = \"Zeit\"\n" + in + "  End\n" + in +
                    "  Begin ColumnHeader col_LogAction\n" + in + "    Text = \"Aktion\"\n" + in + "  End\n" + in + "End\n";
  // LOGERROR relies on this order: what is concerned is the item's text, the message sub-item 1,
  // the action sub-item 2.
  std::string errors = in + "Begin ListView lst_Errors\n" + in + "  Left = 120\n" + in + "  Top = 420\n" + in +
                       "  Width = 6435\n" + in + "  Height = 675\n" + in + "  View = 3\n" + in +
                       "  FullRowSelect = True\n" + in + "  HideSelection = False\n" + in + "  LabelEdit = 1\n" + in +
                       "  Begin ColumnHeader col_ErrorConcerns\n" + in + "    Text = \"Betroffen\"\n" + in + "  End\n" + in +
                       "  Begin ColumnHeader col_ErrorMessage\n" + in + "    Text = \"Meldung\"\n" + in + "  End\n" + in +
                       "  Begin ColumnHeader col_ErrorAction\n" + in + "    Text = \"Aktion\"\n" + in + "  End\n" + in + "End\n";
  // Form_Load repeats the width and height given here as the size of the inside, so both places
  // have to change together. Of the command bar's buttons just the abort button is switched on,
  // which is why connectControl need not ask which command arrived.
  std::string d = "ZRVFORM 1\nBegin Form " + std::string(pProfile.name) + "\n  Caption = " + syncQuoted(pProfile.caption) +
                  "\n  BorderStyle = 3\n  MinButton = False\n  MaxButton = False\n  ShowInTaskbar = False\n"
                  "  StartUpPosition = 2\n  BackColor = &H80000005&\n"
                  "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 11040\n  Height = 7770\n"
                  "  Begin ZRV_Kavrin.ctl_Header ctl_Header1\n    Align = 1\n    Height = 1155\n  End\n"
                  "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Align = 2\n    Height = 615\n" +
                  syncBag("  ", {{"ButOK", Variant(false)},
                             {"ButAbort", Variant(true)},
                             {"ButHelp", Variant(false)},
                             {"ButPrev", Variant(false)},
                             {"ButNext", Variant(false)},
                             {"Orientation", Variant(int32_t{kavrin::ID_CmdBar_Bottom})},
                             {"FixedSize", Variant(true)}}) +
                  "  End\n  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n    Align = 2\n    Height = 120\n" +
                  syncBag("  ", {{"Text", Variant(std::string())}}) + "  End\n";
  const std::string* inner[] = {&tasks, &bars, &log, &errors};
  // Left, top, width and height of each frame. The task frame fills the left side and the other
  // three stack on the right; both sides end at the same height, 1260 + 5655 = 5640 + 1275 = 6915.
  const int places[4][4] = {{120, 1260, 3975, 5655}, {4260, 1260, 6675, 1335}, {4260, 2700, 6675, 2835},
                            {4260, 5640, 6675, 1275}};
  // The index ties three tables together: look, place and contents. A new or moved frame has to
  // change in all of them.
  for (size_t i = 0; i < 4; ++i)
    d += syncBox("  ", "ZRV_Kavrin.ctl_Frame", kSyncFrames[i].name, places[i][0], places[i][1], places[i][2], places[i][3],
             syncBag("  ", {{"Text", Variant(std::string(kSyncFrames[i].title))},
                        {"PictureIcon", Variant(std::string(kSyncFrames[i].icon))},
                        {"FrameMode", Variant(int32_t{kavrin::ID_FrameMode_Titlebar})},
                        {"FrameStyle", Variant(int32_t{kavrin::ID_FrameStyle_Core})},
                        {"BackColor", Variant(kSyncFrameBack)}}),
             *inner[i]);
  // The timer starts switched off; runWork switches it on once the work is over. Enabled from the
  // start, it would ask for the unload every 100 ms during the work.
  d += "  Begin Timer tmr_Unload\n    Interval = 100\n    Enabled = False\n  End\nEnd\n";
  return d;
}

// Makes the members reachable by name for late-bound callers. These names are therefore an
// interface: renaming a C++ member is harmless as long as the string stays.
ZRV_CLASS(frm_DialogFileSync, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_DialogFileSync;
  forms::declareFormMembers(c);
  c.propSet("CONNECT", asMember<C>(&DialogForm::CONNECT), asMember<C>(&DialogForm::setCONNECT));
  // "Show" is bound to showWindow, so a call by name takes that way too.
  c.method("Show", &C::showWindow, {opt("Modal"), opt("OwnerForm")});
  c.field("OK", &C::OK);
  c.field("SYNCLOCALPATH", &C::SYNCLOCALPATH);
  c.field("SYNCREMOTEPATH", &C::SYNCREMOTEPATH);
  c.field("SYNCOPTIONS", &C::SYNCOPTIONS);
  c.field("SYNCBASE", &C::SYNCBASE);
  c.field("ABORT", &C::ABORT);
  c.field("FTP", &C::FTP);
  c.method("SHOWTASK", &C::SHOWTASK, {"pTask"});
  c.method("LOG", &C::LOG, {"pText"});
  c.method("PROGRESS", &C::PROGRESS, {"pValue", "pMax"});
  c.method("LOGERROR", &C::LOGERROR, {"pConcerns", "pMessage", "pAction"});
  c.get("ctl_Header1", &C::ctl_Header1Object);
  c.get("bar_ProgressTotal", &C::bar_ProgressTotalObject);
  c.get("bar_ProgressStep", &C::bar_ProgressStepObject);
  c.get("bar_ProgressSub", &C::bar_ProgressSubObject);
  c.get("lst_Log", &C::lst_LogObject);
  c.get("lst_Errors", &C::lst_ErrorsObject);
}

// The base class is constructed before profile_, so the design has to be built from the parameter;
// profile_ is not yet usable there.
frm_DialogFileSync::frm_DialogFileSync(const SyncWindowProfile& pProfile)
    : DialogForm(hSyncWindowDesign(pProfile)), profile_(pProfile) {}

kavrin::ctl_Header& frm_DialogFileSync::ctl_Header1() { return control<kavrin::ctl_Header>("ctl_Header1"); }
kavrin::ctl_CmdBar& frm_DialogFileSync::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }
kavrin::ctl_Pannel& frm_DialogFileSync::pan_Task(int16_t pIndex) { return control<kavrin::ctl_Pannel>("pan_Task", pIndex); }
forms::Label& frm_DialogFileSync::lab_Task(int16_t pIndex) { return control<forms::Label>("lab_Task", pIndex); }
forms::Label& frm_DialogFileSync::lab_TaskDescription(int16_t pIndex) {
  return control<forms::Label>("lab_TaskDescription", pIndex);
}
kavrin::ctl_Percent& frm_DialogFileSync::bar_ProgressTotal() { return control<kavrin::ctl_Percent>("bar_ProgressTotal"); }
kavrin::ctl_Percent& frm_DialogFileSync::bar_ProgressStep() { return control<kavrin::ctl_Percent>("bar_ProgressStep"); }
kavrin::ctl_Percent& frm_DialogFileSync::bar_ProgressSub() { return control<kavrin::ctl_Percent>("bar_ProgressSub"); }
forms::ListView& frm_DialogFileSync::lst_Log() { return control<forms::ListView>("lst_Log"); }
forms::ListView& frm_DialogFileSync::lst_Errors() { return control<forms::ListView>("lst_Errors"); }
forms::Timer& frm_DialogFileSync::tmr_Unload() { return control<forms::Timer>("tmr_Unload"); }
// The getters declared in the class table have to return object references, so each of these wraps
// the typed accessor and hands out the control's self().
ObjectRef frm_DialogFileSync::ctl_Header1Object() { return ctl_Header1().self(); }
ObjectRef frm_DialogFileSync::bar_ProgressTotalObject() { return bar_ProgressTotal().self(); }
ObjectRef frm_DialogFileSync::bar_ProgressStepObject() { return bar_ProgressStep().self(); }
ObjectRef frm_DialogFileSync::bar_ProgressSubObject() { return bar_ProgressSub().self(); }
ObjectRef frm_DialogFileSync::lst_LogObject() { return lst_Log().self(); }
ObjectRef frm_DialogFileSync::lst_ErrorsObject() { return lst_Errors().self(); }

// Connects the two controls that raise events of interest here. The casts guard against a control
// of the same name but another type, which is then left unconnected.
void frm_DialogFileSync::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->EXECUTE, [this](std::string&) { abortCommand(); });
  } else if (name == "tmr_Unload") {
    if (auto* timer = dynamic_cast<forms::Timer*>(&pControl)) handle(timer->Tick, [this] { timerTick(); });
  }
}

void frm_DialogFileSync::Form_Load() {
  steps({[&] { syncClientSize(*this, 11040, 7770); }});
}

void frm_DialogFileSync::showWindow(const Variant& Modal, const Variant& OwnerForm) {
  // The window answers itself, so it is never offered to a headless user nor closed unanswered.
  Show(Modal, OwnerForm);
}

void frm_DialogFileSync::Form_Paint() {
  // Repaints arrive during the work as well, because SHOWTASK and PROGRESS let the event loop run.
  // The flag has to be set before runWork, or such a paint would start a second synchronisation
  // inside the first.
  if (vStarted) return;
  vStarted = true;
  // Headless, the test user sees the window once as it opens; it answers nothing there.
  if (user::backend().name() == "headless")
    if (const auto& user = stavik::mdl_Dialog::headlessUser()) syncStep([&] { user(self()); });
  // Does not return until the synchronisation has ended, so this first paint spans the whole work.
  runWork();
}

void frm_DialogFileSync::runWork() {
  steps({[&] { syncArrangeColumns(lst_Errors(), "20,40,40"); }, [&] { syncArrangeColumns(lst_Log(), "20,80"); }});
  // The inner call finds this window open and does the work, reporting into it.
  std::vector<Variant> args{Variant(SYNCLOCALPATH), Variant(SYNCREMOTEPATH), Variant(SYNCBASE), Variant(SYNCOPTIONS)};
  // A missing FTP object is raised inside the try on purpose of the flow below: it takes the same
  // path as a failing SYNC, with a message and OK False.
  try {
    const ObjectRef worker = profile_.ftp ? FTP : ObjectRef(mdl_CoreDevWrapper::hFile());
    if (!worker) raise(err::ObjectNotSet);
    OK = dispatch::call(worker, "SYNC", CallKind::Method, args).toBool();
  } catch (const std::exception& e) {
    // Nothing above the paint could report the failure: it is shown here and counts as False.
    OK = false;
    const std::string text = e.what();
    // The message box has its own guard, because a failure there would leave the function before
    // finished_ is set, and the window would then refuse to unload.
    syncStep([&] { mdl_CoreDevWrapper::hDialog()->ERRMSG(text); });
  }
  // Has to be set before the timer starts, since Form_QueryUnload refuses the timer's unload until
  // then. The window may already be unloaded at this point, so its timer is touched just when it
  // is still loaded.
  finished_ = true;
  if (loaded()) syncStep([&] { tmr_Unload().setEnabled(true); });
}

void frm_DialogFileSync::timerTick() {
  // Unloaded, the timer goes with the window; a refused or failed unload leaves it on, so the next
  // tick tries again.
  syncStep([&] { unloadForm(forms::vbFormCode); });
}

// Three cases: after the work any unload passes; the close box is refused and treated as a wish to
// abort; other unloads are refused once the work has started, but pass before the first paint.
void frm_DialogFileSync::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
  if (finished_) return;
  // While the work may still report into the window, it stays; the close box asks to abort.
  if (UnloadMode == forms::vbFormControlMenu) {
    // The refusal does not depend on the answer to the question. Even after a yes the window stays
    // until the worker has returned and the timer closes it.
    Cancel = 1;
    abortCommand();
    return;
  }
  if (vStarted) Cancel = 1;
}

// The flag lives in different places: in this window for the local run, in the FTP object for the
// other. Without an FTP object the answer is False.
bool frm_DialogFileSync::abortRequested() {
  if (!profile_.ftp) return ABORT;
  return FTP && dispatch::get(FTP, "GLOBALABORT").toBool();
}

void frm_DialogFileSync::abortCommand() {
  try {
    // Once an abort is under way, further clicks do not bring up the question again.
    if (abortRequested()) return;
    const int32_t answer = mdl_CoreDevWrapper::hDialog()->CONFIRM(kSyncAbortQuestion, "", Variant(std::string()), false);
    // Just this one answer keeps the work going; any other value counts as consent.
    if (answer == kSyncAnswerNo) return;
    // Nothing is stopped here. The flag is set and SYNC goes on until it returns by itself.
    if (!profile_.ftp)
      ABORT = true;
    else if (FTP)
      dispatch::let(FTP, "GLOBALABORT", Variant(true));
  } catch (const std::exception&) {
  }
}

// Tasks count from 1, the control arrays from 0: task 3 sets the total bar to 3 of 6 and
// highlights index 2. A number outside 1 to 6 leaves every task grey.
void frm_DialogFileSync::SHOWTASK(int32_t pTask) {
  kavrin::ctl_Percent& total = bar_ProgressTotal();
  // The upper end is set before the value, so that the value is measured against six tasks and not
  // against the designed 100.
  if (total.ValueMax() != kSyncTaskCount) total.letValueMax(kSyncTaskCount);
  total.letValueCur(pTask);
  for (int16_t i = 0; i < kSyncTaskCount; ++i) {
    const bool current = pTask == i + 1;
    pan_Task(i).letBorderPressed(current);
    lab_Task(i).setForeColor(current ? kSyncBlack : kSyncGrey);
    lab_TaskDescription(i).setForeColor(current ? kSyncBlack : kSyncGrey);
  }
  Refresh();
  // SYNC runs inside the paint handler, so pending events, a click on abort among them, get their
  // turn here and in PROGRESS. Code called from a report must therefore expect other handlers of
  // this window to have run meanwhile.
  EventLoop::current().yield();
}

// Drives the middle bar alone; the total bar belongs to SHOWTASK. As there, a changed upper end is
// set before the value.
void frm_DialogFileSync::PROGRESS(int32_t pValue, int32_t pMax) {
  kavrin::ctl_Percent& step = bar_ProgressStep();
  if (step.ValueMax() != pMax) step.letValueMax(pMax);
  step.letValueCur(pValue);
  EventLoop::current().yield();
}

// Adds a line with the current time. Unlike the two progress methods it does not let the event
// loop run, so logging alone does not give an abort click its turn.
void frm_DialogFileSync::LOG(const std::string& pText) {
  forms::ListView& list = lst_Log();
  const Ref<forms::ListItem> item = list.ListItemsObject()->Add(Variant::missing(), Variant::missing(),
                                                                Variant(mdl_CoreDevWrapper::hTime()->CURTIME()),
                                                                Variant::missing(), Variant::missing());
  item->setSubItems(1, pText);
  // Selecting the new line and scrolling to it keeps the latest entry in view as the list grows.
  item->setSelected(true);
  item->EnsureVisible();
}

// Records an error for display and leaves OK alone: the result comes from SYNC's return value, so
// a run with entries in this list can still end with True.
void frm_DialogFileSync::LOGERROR(const std::string& pConcerns, const std::string& pMessage, const std::string& pAction) {
  forms::ListView& list = lst_Errors();
  const Ref<forms::ListItem> item = list.ListItemsObject()->Add(Variant::missing(), Variant::missing(), Variant(pConcerns),
                                                                Variant::missing(), Variant::missing());
  item->setSubItems(1, pMessage);
  item->setSubItems(2, pAction);
  item->setSelected(true);
  item->EnsureVisible();
}

}  // namespace zrv::gorvan
