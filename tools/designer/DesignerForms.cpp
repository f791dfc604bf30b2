/*
 * Builds the designer's two windows from form descriptions put together as text, then connects
 * their controls to commands by control name. The open design in the shared designer state is the
 * one source of data: filling copies it into the window, and reading copies the window back before
 * a save or a class generation. Members go another way, since the member dialog writes straight
 * into the member object and the list is rebuilt from the design afterwards. Window commands and
 * the command line run through one error guard. At start, an empty design is shown before the
 * command line may load another one.
 */
#include "tools/designer/DesignerForms.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "classlib/data/cls_File.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/forms/App.h"
#include "platform/forms/Clipboard.h"
#include "tools/designer/ClassSource.h"
#include "tools/designer/DesignerState.h"

namespace zrv::oskaby {

namespace {

// The property bag of a control of the control library, as a form description's bytes value.
std::string bagBytes(const std::vector<std::pair<std::string, Variant>>& settings) {
  stavik::PropertyBag bag;
  for (const auto& [name, value] : settings) bag.WriteProperty(name, value);
  // Each byte becomes two hex digits, high half first: 79 gives index 4 and index 15, so "4F". The
  // loop variable has to be unsigned, because a negative char would index before the start of the
  // digit table.
  static const char* hex = "0123456789ABCDEF";
  std::string out = "bytes(";
  for (unsigned char c : bag.contents()) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out + ")";
}

// The numbers are written as they come, so the caller picks the unit: twips for a control standing
// on the form, pixels through inner for one inside a panel.
std::string place(int left, int top, int width, int height) {
  return "    Left = " + std::to_string(left) + "\n    Top = " + std::to_string(top) + "\n    Width = " +
         std::to_string(width) + "\n    Height = " + std::to_string(height) + "\n";
}

// A control inside a panel: the panel's children are placed in pixels, the layout here is in twips.
std::string inner(int left, int top, int width, int height) {
  // The division drops the remainder, so a measure that is no multiple of 15 shrinks slightly: 315
  // becomes 21 exactly, but 4000 becomes 266.
  return place(left / 15, top / 15, width / 15, height / 15);
}

// A section: the title panel with the caption, then the content panel holding the fields.
std::string section(const std::string& name, const std::string& caption, int left, int top, int width, int height,
                    const std::string& content) {
  // The two panels are siblings on the form, and the height covers the content panel alone; the
  // title adds 300 above it. The properties section at top 120 with height 2900 therefore ends at
  // 120 + 300 + 2900 = 3320, just above the database section at 3420.
  return "  Begin ZRV_Kavrin.ctl_Pannel pan_" + name + "Title\n" + place(left, top, width, 300) +
         "    PropertyBag = " + bagBytes({{"Text", caption}, {"BorderStyle", int32_t{10}}}) + "\n  End\n" +
         "  Begin ZRV_Kavrin.ctl_Pannel pan_" + name + "\n" + place(left, top + 300, width, height) +
         "    PropertyBag = " + bagBytes({{"Text", std::string()}, {"BorderStyle", int32_t{0}}}) + "\n" + content +
         "  End\n";
}

// The name needs a four-character prefix, which is cut off to name the label: "txt_File" gives
// "lab_File". A shorter name would make substr throw.
std::string field(const std::string& name, const std::string& label, int top) {
  // The label: a borderless panel holding the field's name.
  return "    Begin ZRV_Kavrin.ctl_Pannel lab_" + name.substr(4) + "\n" + inner(120, top, 1200, 315) +
         "      PropertyBag = " +
         bagBytes({{"Text", label}, {"BorderStyle", int32_t{0}}, {"TextAlign", int32_t{0}}, {"BorderShadow", false}}) +
         "\n    End\n" + "    Begin ComboBox " + name + "\n" + inner(1380, top, 2760, 315) + "      Style = 0\n    End\n";
}

// The caption goes between quotes without any escaping, so it must not contain a quote itself.
std::string check(const std::string& name, const std::string& caption, int top) {
  return "    Begin CheckBox " + name + "\n" + inner(120, top, 4000, 255) + "      Caption = \"" + caption +
         "\"\n    End\n";
}

// Builds one menu entry with its nested entries already rendered in the parameter inner, which
// hides the function of that name here. The depth only sets this entry's own indentation; nested
// calls have to pass their deeper value themselves, as the 4 and 6 in mainDesign do.
std::string menu(const std::string& name, const std::string& caption, const std::string& shortcut = "",
                 const std::string& inner = "", int depth = 2) {
  const std::string pad(static_cast<size_t>(depth), ' ');
  std::string m = pad + "Begin Menu " + name + "\n" + pad + "  Caption = \"" + caption + "\"\n";
  if (!shortcut.empty()) m += pad + "  Shortcut = \"" + shortcut + "\"\n";
  return m + inner + pad + "End\n";
}

// The control names in this text are a contract. The accessors in the header look controls up by
// them and connectControl picks the command by them, so a name changed here has to change there
// too, and the prefixes "txt_" and "opt_" decide which controls mark the design as changed.
std::string mainDesign() {
  std::string d =
      "ZRVFORM 1\n"
      "Begin Form frm_Main\n"
      "  Caption = \"Talvor Toolbox - Data Class Designer\"\n"
      "  BorderStyle = 1\n"
      "  MaxButton = False\n"
      "  StartUpPosition = 2\n"
      "  Width = 9150\n"
      "  Height = 8280\n";
  std::string props;
  const std::pair<const char*, const char*> fields[] = {
      {"txt_Name", "Klassenname"}, {"txt_Project", "Projekt"},     {"txt_File", "Datei"},
      {"txt_Author", "Autor"},     {"txt_Copyright", "Copyright"}, {"txt_Build", "Datum"},
      {"txt_Description", "Beschreibung"}};
  // Seven fields at a step of 390 run from 120 to 120 + 6 * 390 = 2460. The last one ends at 2775,
  // inside the content height of 2900; an eighth would need a taller section and everything below
  // it moved.
  int top = 120;
  for (const auto& [name, label] : fields) {
    props += field(name, label, top);
    top += 390;
  }
  d += section("Properties", "Eigenschaften", 120, 120, 4320, 2900, props);
  d += section("Database", "Datenbank", 120, 3420, 4320, 1260,
               field("txt_DatabaseType", "Eintragstyp", 120) +
                   check("opt_DatabaseAdvanced", "Direktes Interface hinzuf\xFC" "gen", 540) +
                   check("opt_DatabaseLock", "Satzsperrung unterst\xFC" "tzen", 840));
  // The three columns get no width here. Form_Load sets it by position, so their order has to
  // match the shares there and the order in which hFillMembers fills each row.
  const std::string members =
      "    Begin MSComctlLib.ListView lst_Members\n" + inner(120, 120, 4080, 2180) +
      "      View = 3\n      FullRowSelect = True\n      HideSelection = False\n      LabelEdit = 1\n"
      "      Begin ColumnHeader col_Name\n        Text = \"Name\"\n      End\n"
      "      Begin ColumnHeader col_Type\n        Text = \"Type\"\n      End\n"
      "      Begin ColumnHeader col_Public\n        Text = \"Public\"\n      End\n"
      "    End\n"
      "";
  // This section ends at 120 + 300 + 2320 = 2740, which leaves room for the buttons from 2800 to
  // 3175 before the next section at 3420.
  d += section("Members", "Mitglieder", 4560, 120, 4320, 2320, members);
  // The member buttons stand on the form directly below the list's panel.
  d += "  Begin ZRV_Kavrin.ctl_Button but_Add\n" + place(4560, 2800, 1400, 375) + "    PropertyBag = " +
       bagBytes({{"Text", std::string("&Hinzuf\xFC" "gen")},
                 {"PictureIcon", std::string("Ico\\20\\Computer\\Signs\\New.ico")}}) +
       "\n  End\n"
       "  Begin ZRV_Kavrin.ctl_Button but_Edit\n" + place(6020, 2800, 1400, 375) + "    PropertyBag = " +
       bagBytes({{"Text", std::string("&Bearbeiten")}}) +
       "\n  End\n"
       "  Begin ZRV_Kavrin.ctl_Button but_Remove\n" + place(7480, 2800, 1400, 375) + "    PropertyBag = " +
       bagBytes({{"Text", std::string("&Entfernen")},
                 {"PictureIcon", std::string("Ico\\20\\Computer\\Signs\\Delete.ico")},
                 {"PictureFactor", 0.5}}) +
       "\n  End\n";
  d += section("Data", "Datenklasse", 4560, 3420, 4320, 1260,
               check("opt_DataParent", "Unsichtbares hParent-Interface", 120) +
                   check("opt_DataEditor", "Prozeduren f\xFCr Editor hinzuf\xFC" "gen", 390) +
                   check("opt_DataLock", "Satzsperrung unterst\xFC" "tzen", 660) +
                   check("opt_DataLoadSave", "Eigene LOAD / SAVE Prozeduren", 930));
  // The full-width section starts exactly where both sections above it end: 3420 + 300 + 1260 =
  // 4980. Its width of 8760 spans both columns, from 120 to 8880.
  d += section("Custom", "Eigene Erweiterungen", 120, 4980, 8760, 2300,
               "    Begin TextBox txt_Custom\n" + inner(120, 120, 8520, 2060) +
                   "      MultiLine = True\n      ScrollBars = 3\n    End\n");
  d += menu("mnu_File", "&Datei", "",
            menu("mnu_FileNew", "&Neu", "^N", "", 4) + menu("mnu_FileSep1", "-", "", "", 4) +
                menu("mnu_FileOpen", "&\xD6" "ffnen", "^O", "", 4) + menu("mnu_FileSave", "&Speichern", "^S", "", 4) +
                menu("mnu_FileSaveAs", "Speichern &unter", "^U", "", 4) + menu("mnu_FileSep2", "-", "", "", 4) +
                menu("mnu_FileCreate", "&Erstellen", "",
                     menu("mnu_FileCreateFile", "&In Datei", "{F5}", "", 6) +
                         menu("mnu_FileCreateClipboard", "&Zwischenablage", "{F6}", "", 6) +
                         menu("mnu_FileCompileNotepad", "&Ansehen", "{F7}", "", 6),
                     4) +
                menu("mnu_FileSep3", "-", "", "", 4) + menu("mnu_FileQuit", "&Beenden", "^Q", "", 4));
  d += menu("mnu_Member", "&Mitglied", "",
            menu("mnu_MemberAdd", "&Hinzuf\xFC" "gen", "^H", "", 4) +
                menu("mnu_MemberEdit", "&Bearbeiten", "^B", "", 4) +
                menu("mnu_MemberRemove", "&Entfernen", "^E", "", 4));
  // The literal is split after \xFC because a hex escape takes in every hex digit that follows;
  // joined to "ber", it would also swallow the "b" and the "e".
  d += menu("mnu_Help", "&?", "",
            menu("mnu_HelpAbout", "&Info \xFC" "ber", "{F1}", "", 4) + menu("mnu_HelpVersion", "&Version", "{F2}", "", 4) +
                menu("mnu_HelpSep1", "-", "", "", 4) +
                menu("mnu_HelpINet", "&Internet", "",
                     menu("mnu_HelpINetZRV", "&Talvor", "", "", 6) + menu("mnu_HelpINetToolbox", "&Toolbox", "", "", 6),
                     4));
  return d + "End\n";
}

// All controls stand directly on the form here, so their positions are twips and inner is not
// used.
std::string memberDesign() {
  std::string d =
      "ZRVFORM 2\n"
      "Begin Form frm_Member\n"
      "  Caption = \"Mitglied\"\n"
      "  BorderStyle = 3\n"
      "  MinButton = False\n"
      "  MaxButton = False\n"
      "  StartUpPosition = 1\n"
      "  Width = 5640\n"
      "  Height = 3330\n"
      "  Begin Label lab_Name\n    Left = 120\n    Top = 160\n    Width = 900\n    Height = 255\n"
      "    Caption = \"Name\"\n  End\n"
      "  Begin ComboBox txt_Name\n    Left = 1080\n    Top = 120\n    Width = 2760\n    Height = 315\n"
      "    Style = 0\n  End\n"
      "  Begin Label lab_Type\n    Left = 120\n    Top = 560\n    Width = 900\n    Height = 255\n"
      "    Caption = \"Type\"\n  End\n"
      "  Begin ComboBox txt_Type\n    Left = 1080\n    Top = 520\n    Width = 2760\n    Height = 315\n"
      "    Style = 0\n"
      "    List = list(\"Long\", \"Double\", \"String\", \"Variant\", \"Boolean\", \"Date\")\n  End\n";
  // These names are the ones hRule tests for. The split after \xD6 keeps the "ffe" of the caption
  // from being read as part of the hex escape.
  const std::pair<const char*, const char*> boxes[] = {{"opt_Public", "\xD6" "ffentlich"},
                                                       {"opt_Array", "Datenfeld"},
                                                       {"opt_DataID", "An ID anbinden"},
                                                       {"opt_NotBound", "Nicht Datengebunden"},
                                                       {"opt_Child", "Child"}};
  // Five boxes at a step of 300 start at 960, 1260, 1560, 1860 and 2160, so the last one ends at
  // 2415.
  int top = 960;
  for (const auto& [name, caption] : boxes) {
    d += std::string("  Begin CheckBox ") + name + "\n    Left = 1080\n    Top = " + std::to_string(top) +
         "\n    Width = 2760\n    Height = 255\n    Caption = \"" + caption + "\"\n  End\n";
    top += 300;
  }
  d += "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Left = 4080\n    Top = 0\n    Width = 1440\n    Height = 2900\n"
       "    PropertyBag = " +
       bagBytes({{"ButOK", true},
                 {"ButAbort", true},
                 {"ButHelp", true},
                 {"ButPrev", false},
                 {"ButNext", false},
                 {"Orientation", int32_t{kavrin::ID_CmdBar_Sidebar}}}) +
       "\n  End\n";
  return d + "End\n";
}

// Only spaces are cut; tabs and line ends stay. For "  ab " the first hit is 2 and the last 3,
// giving substr(2, 2) = "ab". Text made of spaces alone returns early, since there is no first
// position to cut from.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A file named on a Linux command line is a host path; the framework works on Windows paths.
std::string windowsPath(const std::string& file) {
  if (!file.empty() && file[0] == '/') return path::toWindows(toUtf8(file));
  return file;
}

// Check boxes hold a number, not a bool. The reverse direction tests for != 0 throughout, so any
// value other than 0 counts as ticked.
int16_t boxValue(bool on) { return on ? 1 : 0; }

Ref<stavik::cls_Dialog> front() { return stavik::mdl_Global::hdialog(); }

}  // namespace

std::string makerWebSite() {
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, kSettingsKey, key) != reg::Success) return "";
  reg::Value value;
  const reg::Status status = reg::queryValue(key, "WebSite", value);
  // The key is closed before the result is looked at, so every return below leaves no open handle.
  // A missing key, a missing value and a value that is not text all give the same empty string.
  reg::closeKey(key);
  if (status != reg::Success || (value.type != reg::TypeSz && value.type != reg::TypeExpandSz)) return "";
  return reg::textOf(value.data);
}

// ---- frm_Member ----------------------------------------------------------------------------------

ZRV_CLASS(frm_Member, kProgram, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_Member::frm_Member() : Form(memberDesign()) {}

void frm_Member::Form_Load() {
  // A dialog opened without a member gets a fresh one, so the OK branch of hButton always has an
  // object to write to.
  if (!vMember) vMember = make<cls_Member>();
  txt_Name().setText(vMember->MNAME);
  txt_Type().setText(vMember->MTYPE);
  opt_Public().setValue(boxValue(vMember->MPUBLIC));
  opt_Array().setValue(boxValue(vMember->MARRAY));
  opt_DataID().setValue(boxValue(vMember->MDATAID));
  opt_NotBound().setValue(boxValue(vMember->MNOTBOUND));
  opt_Child().setValue(boxValue(vMember->MCHILD));
}

void frm_Member::connectControl(forms::Control& pControl) {
  const std::string name = pControl.Name();
  if (name.rfind("opt_", 0) == 0) {
    // The name is captured by value because the handler runs long after this function has
    // returned.
    handle(pControl.Click, [this, name] { hRule(name); });
  } else if (name == "bar_Buttons") {
    // A cast to a reference throws when the control has another type, so the description in
    // memberDesign must keep "bar_Buttons" a command bar.
    auto& bar = dynamic_cast<kavrin::ctl_CmdBar&>(pControl);
    handle(bar.ClickButton, [this](std::string& pButton) { hButton(pButton); });
  }
}

// The flag rules: a member is never public and an array at once, and one bound to the data
// identifier is never an array and always left out of the stored data. The changes a rule makes
// raise the rules of the boxes they change.
void frm_Member::hRule(const std::string& pBox) {
  // The chain of rules ends by itself, because a rule acts in one direction only. Ticking
  // "opt_DataID" ticks "opt_NotBound" and clears "opt_Array", and neither of those new values
  // triggers a further change. Clearing "opt_NotBound" clears "opt_DataID", whose rule ignores 0.
  // Clearing "opt_DataID" by hand leaves "opt_NotBound" ticked.
  if (pBox == "opt_Public") {
    if (opt_Public().Value() != 0) opt_Array().setValue(0);
  } else if (pBox == "opt_Array") {
    if (opt_Array().Value() != 0) opt_Public().setValue(0);
  } else if (pBox == "opt_DataID") {
    if (opt_DataID().Value() != 0) {
      opt_NotBound().setValue(1);
      opt_Array().setValue(0);
    }
  } else if (pBox == "opt_NotBound") {
    if (opt_NotBound().Value() == 0) opt_DataID().setValue(0);
  }
}

void frm_Member::hButton(const std::string& pButton) {
  const std::string button = upper(pButton);
  if (button == "OK") {
    // Trimming serves the test only: a name of nothing but spaces is refused, while " Total" is
    // stored with its space. The return keeps the dialog open and the member untouched.
    if (trimmed(txt_Name().Text()).empty() || trimmed(txt_Type().Text()).empty()) {
      front()->ERRMSG(kNeedNameAndType, "");
      return;
    }
    vMember->MNAME = txt_Name().Text();
    vMember->MTYPE = txt_Type().Text();
    vMember->MPUBLIC = opt_Public().Value() != 0;
    vMember->MARRAY = opt_Array().Value() != 0;
    vMember->MDATAID = opt_DataID().Value() != 0;
    vMember->MNOTBOUND = opt_NotBound().Value() != 0;
    vMember->MCHILD = opt_Child().Value() != 0;
    // Set on every confirmed dialog, even when no value differs. hMemberEdit relies on this and
    // does not set the flag itself.
    designer().vChanged = true;
    unloadForm();
  } else if (button == "ABORT") {
    unloadForm();
  } else if (button == "HELP") {
    front()->QUICKHELP("In diesem Dialog k\xF6nnen Sie die Eigenschaften des Mitglieds ver\xE4ndern.", "");
  }
}

// ---- frm_Main ------------------------------------------------------------------------------------

ZRV_CLASS(frm_Main, kProgram, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_Main::frm_Main() : Form(mainDesign()) {}

void frm_Main::start() {
  loadForm();
  // Loading runs Form_Load and with it the whole command line, so only now is it known whether the
  // program has already ended.
  if (!vEnded && loaded()) show();
}

void frm_Main::end(int pCode) {
  // The flag is set before the callback, so a window closing as a result of it passes
  // Form_QueryUnload without a question. This function does return, so callers have to leave their
  // own work right after it.
  vEnded = true;
  vExitCode = pCode;
  if (onEnd) onEnd(pCode);
}

void frm_Main::guarded(const std::function<void()>& pCommand) {
  // Only the platform's Error is caught here; any other exception passes on to the caller. During
  // a batch run the text also goes to standard error as UTF-8, and the program ends with 1.
  try {
    pCommand();
  } catch (const Error& e) {
    front()->ERRMSG(e.description(), "");
    if (batch_) {
      std::fprintf(stderr, "%s: %s\n", kProgram, toUtf8(e.description()).c_str());
      end(1);
    }
  }
}

void frm_Main::Form_Load() {
  // 1. The program path the file type names.
  if (vProgramFolder.empty() && vProgramName.empty()) {
    auto app = ZRV_APP();
    vProgramFolder = app->Path();
    vProgramName = app->EXEName();
  }
  vProgramPath = programPath(vProgramFolder, vProgramName);
  // 2. The file type: the registry's values and the desktop's entries.
  registerFileTypeValues(vProgramPath);
  if (!vDesktopGiven) vDesktop = desktopFolders();
  if (vHostProgram.empty()) {
    std::error_code ec;
    // With the error code argument, a link that cannot be read gives an empty path instead of an
    // exception, so the start goes on.
    vHostProgram = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  }
  registerDesktopEntries(vHostProgram, vDesktop);
  // 3. The member list's columns: 40, 40 and 20 per cent of the list less 26 pixels.
  {
    forms::ListView& list = lst_Members();
    const float perPixel = make<forms::Screen>()->TwipsPerPixelX();
    // The list sits in a panel that places its children in pixels: its width in twips.
    const forms::RECT box = list.pixelRect();
    // For a list 272 pixels wide at 15 twips per pixel this gives (272 - 26) * 15 = 3690, and so
    // columns of 1476, 1476 and 738.
    const double w = std::round((box.right - box.left) * perPixel - 26 * perPixel);
    auto columns = list.ColumnHeadersObject();
    const double share[] = {0.4, 0.4, 0.2};
    // Column positions count from 1 and the shares from 0, hence the i - 1. The second condition
    // keeps the loop within the columns that exist.
    for (int32_t i = 1; i <= 3 && i <= columns->Count(); ++i)
      columns->Item(Variant(i))->setWidth(static_cast<float>(share[i - 1] * w));
  }
  // 4. A new design.
  hReset();
  // 5. The command line.
  guarded([this] { evaluateCommandLine(); });
  // Cleared only after the guard has returned, since its error branch still has to see a batch
  // run. Left set, the next error in an ordinary window command would end the program.
  batch_ = false;
}

void frm_Main::evaluateCommandLine() {
  if (!vCommandGiven) vCommand = ZRV_APP()->Command();
  auto files = stavik::mdl_Global::hFile();
  const CommandLine line =
      readCommandLine(vCommand, [&](const std::string& piece) { return files->EXISTS(windowsPath(piece)); });
  const std::string designFile = line.designFile.empty() ? std::string() : windowsPath(line.designFile);
  // The design is loaded before any switch is looked at, because a compile run works on the open
  // design. When loading fails, the window is not filled again.
  if (!designFile.empty() && designer().design()->LOAD(designFile)) hFillWindow();
  for (const std::string& piece : line.pieces) {
    switch (switchOf(piece)) {
      case CommandSwitch::Help:
        front()->QUICKHELP(upper(vProgramName) + ".EXE [<Datei>] [/COMPILE]", "Syntax");
        end(0);
        return;
      case CommandSwitch::Compile:
        // False means the program has ended, so the remaining pieces are skipped. After true the
        // loop goes on and the window is shown later.
        if (!batchCompile(designFile)) return;
        break;
      case CommandSwitch::None:
        break;
    }
  }
}

bool frm_Main::batchCompile(const std::string& pDesignFile) {
  batch_ = true;
  DesignerState& state = designer();
  if (pDesignFile.empty()) {
    front()->ERRMSG(kNeedFile, "");
    end(1);
    return false;
  }
  // Three ways lead out of here. No design file ends with 1; an output that still exists is
  // overwritten and the program carries on with its window; otherwise the user is asked for a
  // place and the run ends with 0.
  const Ref<cls_Class> design = state.design();
  if (!design->COMPILED.empty() && stavik::mdl_Global::hFile()->EXISTS(design->COMPILED)) {
    // The output is written again without a question; the design file stays as it is.
    std::string text = hCompile(true);
    auto out = make<stavik::cls_File>();
    out->OPENURL(design->COMPILED, 2, "", true, true);
    out->STOREDIRECT(text);
    out->CLOSEURL();
    batch_ = false;
    return true;
  }
  if (!design->COMPILED.empty()) front()->ERRMSG(kOutputGone, "");
  // Comes before the save because it puts the chosen path into COMPILED, so the design being saved
  // already holds it.
  hCreateFile();
  design->SAVE(state.vDesignFile);
  end(0);
  return false;
}

void frm_Main::Form_QueryUnload(int16_t& Cancel, int16_t /*UnloadMode*/) {
  // After end the question must not come up again. Otherwise a refusal sets Cancel, which keeps
  // the window open.
  if (vEnded) return;
  if (!mayDiscard()) Cancel = 1;
}

bool frm_Main::mayDiscard() {
  if (!designer().vChanged) return true;
  // Only the answer 6 counts as consent; every other result keeps the changes.
  return front()->CONFIRM(kLoseChanges, "") == 6;
}

void frm_Main::connectControl(forms::Control& pControl) {
  const std::string name = pControl.Name();
  auto on = [&](std::function<void()> command) {
    handle(pControl.Click, [this, command = std::move(command)] { guarded(command); });
  };
  // This test has to stand before the general "txt_" branch, which would otherwise catch the name
  // too. Typing "Order" as the class name sets the file name to "Order.cls" and replaces whatever
  // was entered there, so a different file name has to be typed after the class name.
  if (name == "txt_Name") {
    handle(pControl.Change, [this] {
      designer().vChanged = true;
      txt_File().setText(txt_Name().Text() + ".cls");
    });
  } else if (name.rfind("txt_", 0) == 0) {
    handle(pControl.Change, [] { designer().vChanged = true; });
  } else if (name.rfind("opt_", 0) == 0) {
    handle(pControl.Click, [] { designer().vChanged = true; });
  } else if (name == "lst_Members") {
    handle(pControl.DblClick, [this] { guarded([this] { hMemberEdit(); }); });
  } else if (name == "but_Add" || name == "mnu_MemberAdd") {
    on([this] { hMemberAdd(); });
  } else if (name == "but_Edit" || name == "mnu_MemberEdit") {
    on([this] { hMemberEdit(); });
  } else if (name == "but_Remove" || name == "mnu_MemberRemove") {
    on([this] { hMemberRemove(); });
  } else if (name == "mnu_FileNew") {
    on([this] { hFileNew(); });
  } else if (name == "mnu_FileOpen") {
    on([this] { hFileOpen(); });
  } else if (name == "mnu_FileSave") {
    on([this] { hFileSave(); });
  } else if (name == "mnu_FileSaveAs") {
    on([this] { hFileSaveAs(); });
  } else if (name == "mnu_FileCreateFile") {
    on([this] { hCreateFile(); });
  } else if (name == "mnu_FileCreateClipboard") {
    on([this] { hCreateClipboard(); });
  } else if (name == "mnu_FileCompileNotepad") {
    on([this] { hCreateView(); });
  } else if (name == "mnu_FileQuit") {
    on([this] { unloadForm(forms::vbFormCode); });
  } else if (name == "mnu_HelpAbout") {
    on([this] { hHelpAbout(); });
  } else if (name == "mnu_HelpVersion") {
    on([this] { hHelpVersion(); });
  } else if (name == "mnu_HelpINetZRV") {
    on([this] { hHelpInternet(""); });
  } else if (name == "mnu_HelpINetToolbox") {
    on([this] { hHelpInternet("/jump/toolbox.htm"); });
  }
}

void frm_Main::hReset() {
  DesignerState& state = designer();
  const Ref<cls_Class> old = state.design();
  auto fresh = make<cls_Class>();
  fresh->PROJECT = old->PROJECT;
  fresh->AUTHOR = old->AUTHOR;
  fresh->COPYRIGHT = old->COPYRIGHT;
  state.setDesign(fresh);
  hFillWindow();
  state.vDesignFile.clear();
  // Has to follow hFillWindow, which puts the flag back to the value it had before filling;
  // cleared earlier, a set flag could not be told from an edit made by the filling itself.
  state.vChanged = false;
}

void frm_Main::hFillWindow() {
  DesignerState& state = designer();
  // Filling sets the same controls whose handlers mark the design as changed. The flag is kept
  // here and restored at the end, so showing a design does not count as editing it.
  const bool changed = state.vChanged;
  const Ref<cls_Class> d = state.design();
  txt_Name().setText(d->CLASSNAME);
  txt_Project().setText(d->PROJECT);
  // Follows the class name on purpose: that field's Change handler writes "<name>.cls" into this
  // one, and in the reverse order a stored file name that differs would be lost.
  txt_File().setText(d->FILENAME);
  txt_Author().setText(d->AUTHOR);
  txt_Copyright().setText(d->COPYRIGHT);
  txt_Build().setText(d->BUILD);
  txt_Description().setText(d->DESCRIPTION);
  txt_Custom().setText(d->CUSTOM);
  txt_DatabaseType().setText(d->DATABASE_TYPE);
  opt_DatabaseLock().setValue(boxValue(d->DATABASE_LOCK));
  opt_DatabaseAdvanced().setValue(boxValue(d->DATABASE_ADVANCED));
  opt_DataParent().setValue(boxValue(d->DATA_PARENT));
  opt_DataLock().setValue(boxValue(d->DATA_LOCK));
  opt_DataLoadSave().setValue(boxValue(d->DATA_LOADSAVE));
  opt_DataEditor().setValue(boxValue(d->DATA_EDITOR));
  setCaption(state.vDesignFile.empty() ? std::string(kWindowTitle)
                                       : std::string(kWindowTitle) + " [" + state.vDesignFile + "]");
  hFillMembers();
  state.vChanged = changed;
}

void frm_Main::hReadWindow() {
  // Writes into the open design itself, not into a copy. The members are not read here because the
  // member dialog has already written them to their objects.
  const Ref<cls_Class> d = designer().design();
  d->CLASSNAME = txt_Name().Text();
  d->PROJECT = txt_Project().Text();
  d->FILENAME = txt_File().Text();
  d->AUTHOR = txt_Author().Text();
  d->COPYRIGHT = txt_Copyright().Text();
  d->BUILD = txt_Build().Text();
  d->DESCRIPTION = txt_Description().Text();
  d->CUSTOM = txt_Custom().Text();
  d->DATABASE_TYPE = txt_DatabaseType().Text();
  d->DATABASE_LOCK = opt_DatabaseLock().Value() != 0;
  d->DATABASE_ADVANCED = opt_DatabaseAdvanced().Value() != 0;
  d->DATA_PARENT = opt_DataParent().Value() != 0;
  d->DATA_LOCK = opt_DataLock().Value() != 0;
  d->DATA_LOADSAVE = opt_DataLoadSave().Value() != 0;
  d->DATA_EDITOR = opt_DataEditor().Value() != 0;
}

void frm_Main::hFillMembers() {
  forms::ListViewItems& items = *lst_Members().ListItemsObject();
  items.Clear();
  const Ref<cls_Members> list = designer().design()->MEMBERS();
  const int32_t n = list->DATABASE()->count();
  for (int32_t i = 1; i <= n; ++i) {
    const Ref<cls_Member> m = list->ITEM(Variant(i), true);
    if (!m) continue;
    Ref<forms::ListItem> row =
        items.Add(Variant::missing(), Variant::missing(), Variant(m->MNAME), Variant::missing(), Variant::missing());
    row->setSubItems(1, m->MTYPE);
    row->setSubItems(2, m->MPUBLIC ? "True" : "False");
    // The tag keeps the position in the design, which can differ from the row: if position 2
    // yields no member, the third member stands in row 2 with tag 3. Adding, editing and removing
    // all rebuild the rows, so the tags stay in step with the design.
    row->setTag(Variant(std::to_string(i)));
  }
}

std::string frm_Main::hCompile(bool pAttributes) {
  hReadWindow();
  // The qualifier is needed, since the method of the same name hides the free function and the
  // call would otherwise look for it in this class.
  return oskaby::hCompile(designer().design(), pAttributes);
}

int32_t frm_Main::selectedPosition() {
  auto row = std::dynamic_pointer_cast<forms::ListItem>(lst_Members().SelectedItem());
  if (!row) {
    front()->ERRMSG(kSelectMember, "");
    return 0;
  }
  return static_cast<int32_t>(row->Tag().toLong());
}

void frm_Main::hMemberAdd() {
  auto member = make<cls_Member>();
  auto dialog = make<frm_Member>();
  dialog->vMember = member;
  dialog->show(true);
  // The dialog shares this object and refuses a blank name, so a name still empty here means it
  // was closed without OK. Only a confirmed member joins the design.
  if (member->MNAME.empty()) return;
  designer().design()->MEMBERS()->DATABASE()->add(member);
  designer().vChanged = true;
  hFillMembers();
}

void frm_Main::hMemberEdit() {
  const int32_t position = selectedPosition();
  if (position == 0) return;
  auto dialog = make<frm_Member>();
  dialog->vMember = designer().design()->MEMBERS()->ITEM(Variant(position), true);
  if (!dialog->vMember) return;
  dialog->show(true);
  hFillMembers();
}

void frm_Main::hMemberRemove() {
  // The position comes from the row's tag and must be used before the list is rebuilt;
  // hFillMembers replaces the rows together with their tags.
  const int32_t position = selectedPosition();
  if (position == 0) return;
  if (front()->CONFIRM("Wollen Sie das ausgew\xE4hlte Mitglied wirklich entfernen?", "") != 6) return;
  designer().design()->MEMBERS()->DATABASE()->REMOVE(Variant(position), true);
  designer().vChanged = true;
  hFillMembers();
}

void frm_Main::hFileNew() {
  if (!mayDiscard()) return;
  hReset();
}

void frm_Main::hFileOpen() {
  if (!mayDiscard()) return;
  if (designer().design()->LOAD("")) hFillWindow();
}

void frm_Main::hFileSave() {
  DesignerState& state = designer();
  // A design whose file is not found, for instance because it was deleted meanwhile, goes through
  // the save question instead of being written to the old path.
  if (!stavik::mdl_Global::hFile()->EXISTS(state.vDesignFile)) {
    hFileSaveAs();
    return;
  }
  hReadWindow();
  state.design()->SAVE(state.vDesignFile);
}

void frm_Main::hFileSaveAs() {
  hReadWindow();
  // Refilling after a successful save also builds the window title again from the design file's
  // path.
  if (designer().design()->SAVE("")) hFillWindow();
}

bool frm_Main::hCreateFile() {
  hReadWindow();
  DesignerState& state = designer();
  const Ref<cls_Class> d = state.design();
  // Only the folder part of this path is used; the class's own file name is appended below. The
  // folder is joined without a separator, so vDesignFolder has to end with one.
  const std::string base = state.vDesignFile.empty() ? state.vDesignFolder + d->CLASSNAME + ".cls" : state.vDesignFile;
  FileQuestion question;
  question.save = true;
  question.file = stavik::cls_StringURL::path(base) + d->FILENAME;
  question.title = "Klasse erstellen";
  question.filter = "Klasse|*.cls";
  question.filterIndex = 1;
  question.defaultExt = ".cls";
  question.overwriteWarning = false;
  const std::string chosen = state.ask(question);
  if (chosen.empty()) return false;
  // The output's path is no change of the design: it does not ask to be saved.
  d->COMPILED = chosen;
  // The free function is enough here, as the window was read at the top and COMPILED has been set
  // since.
  std::string text = oskaby::hCompile(d, true);
  auto out = make<stavik::cls_File>();
  out->OPENURL(chosen, 2, "", true, true);
  out->STOREDIRECT(text);
  out->CLOSEURL();
  return true;
}

namespace {

std::string toClipboard(const std::string& text) {
  auto clipboard = forms::Clipboard::instance();
  clipboard->Clear();
  clipboard->SetText(text);
  return text;
}

}  // namespace

void frm_Main::hCreateClipboard() { toClipboard(hCompile(false)); }

void frm_Main::hCreateView() {
  // The generator runs first because it reads the window into the design; the title on the next
  // line then shows the class name as it stands in the window now.
  const std::string text = toClipboard(hCompile(false));
  front()->TEXT(text, designer().design()->CLASSNAME);
}

void frm_Main::hHelpAbout() {
  front()->QUICKHELP(std::string(kWindowTitle) + ". Copyright (C) Talvor. Alle Rechte vorbehalten.", "");
}

void frm_Main::hHelpVersion() { front()->QUICKHELP("Version 1.4", ""); }

void frm_Main::hHelpInternet(const std::string& pPage) {
  std::string site = trimmed(makerWebSite());
  const std::string scheme = lower(site.substr(0, 8));
  if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0) return;
  // The pages passed in begin with a slash, so the site's trailing ones are removed to keep a
  // single slash at the join. Without a page, the address is opened as it was stored.
  if (!pPage.empty())
    while (!site.empty() && site.back() == '/') site.pop_back();
  const std::string address = site + pPage;
  if (onOpenAddress) {
    onOpenAddress(address);
    return;
  }
  stavik::mdl_Global::hAPI()->FILE()->EXECUTE(hWnd(), address, "", "");
}

}  // namespace zrv::oskaby
