/*
 * Builds the editor window from a textual form description and moves one update tag back and forth
 * between vTag and the text boxes. Commands usually read the form into vTag, change the tag and
 * show it again, so edits typed but not yet saved survive. vFile names the tag's file, and
 * vChanged decides whether the user is asked to save. At load the command line runs the same
 * commands as a batch; batch_ then sends messages to standard error as well, and errorShown_
 * decides the exit code.
 */
#include "tools/tageditor/TagEditorForm.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/app/cls_TimeTDC.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/script/cls_Math.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_StringCut.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogProcess.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ControlContract.h"
#include "controls/foundation/ctl_Pannel.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/App.h"
#include "platform/forms/Clipboard.h"
#include "tools/tageditor/TagCommandLine.h"

namespace zrv::prelton {

namespace {

using stavik::cls_AppUpdateTag;
using stavik::cls_StringURL;
namespace mdl_Global = stavik::mdl_Global;

constexpr const char* kLibrary = "ZRV_Prelton";
constexpr const char* kFlashIcon = "Ico\\16\\Nature\\Wheather\\Flash.ico";
constexpr const char* kInternetIcon = "Ico\\16\\Computer\\Internet\\Internet.ico";

// ---- the form description ----

std::string quotedValue(const std::string& text) { return "\"" + text + "\""; }

struct Placement {
  int left;
  int top;
  int width;
  int height;
};

// Each property gets its own line and line end, so the result can be put straight before the
// closing "End" of a control block.
std::string placed(const Placement& p, const std::string& indent = "    ") {
  return indent + "Left = " + std::to_string(p.left) + "\n" + indent + "Top = " + std::to_string(p.top) + "\n" +
         indent + "Width = " + std::to_string(p.width) + "\n" + indent + "Height = " + std::to_string(p.height) +
         "\n";
}

// The caption goes between double quotes with no escaping, so it must not hold a double quote or a
// line break itself.
std::string label(const std::string& name, const std::string& caption, const Placement& p, bool bold = false) {
  std::string d = "  Begin Label " + name + "\n    Caption = " + quotedValue(caption) + "\n" + placed(p);
  if (bold) d += "    FontBold = True\n";
  return d + "  End\n";
}

// One input row of a column. The first three characters of the control name are its prefix, which
// column() replaces by "lab" to name the label. The icon is read only when there is a button, so
// both are nullptr together.
struct Field {
  const char* control;
  const char* caption;
  const char* button;  // nullptr: none
  const char* icon;
};

// Distance from one row to the next; a box is 315 high, which leaves a gap of 45.
constexpr int kRow = 360;
constexpr int kLabelWidth = 1800;
constexpr int kFieldWidth = 3300;

// One column of sections: a bold caption, then per field a label, its box and its button.
std::string column(int left, int top, const std::vector<std::pair<const char*, std::vector<Field>>>& sections,
                   int& sectionNumber) {
  // Worked through for the first column, left 120 and top 120: the bold caption stands at y = 120
  // and the five fields at 480, 840, 1200, 1560 and 1920. After them y is 2280, and the extra 120
  // puts the next caption at 2400.
  std::string d;
  int y = top;
  for (const auto& [title, fields] : sections) {
    // The counter belongs to the caller and runs on from column to column, so the caption labels
    // get the names lab_Section1, lab_Section2 and so on without a repeat.
    d += label("lab_Section" + std::to_string(++sectionNumber), title, {left, y, kLabelWidth + kFieldWidth, 255}, true);
    y += kRow;
    for (const Field& f : fields) {
      const std::string name = f.control;
      // "txt_Name" gives the label "lab_Name". The offset of 45 brings the label's text down
      // towards the middle of its box.
      d += label("lab" + name.substr(3), f.caption, {left, y + 45, kLabelWidth - 60, 255});
      // The date field is a picker, not a text box. Format 3 is the picker's custom format,
      // without which CustomFormat would have no effect. The control is therefore reached through
      // dat_DateTime() and not through txt().
      if (name == "dat_DateTime") {
        d += "  Begin MSComCtl2.DTPicker " + name + "\n    Format = 3\n"
             "    CustomFormat = \"yyyy-MM-dd HH:mm:ss\"\n" + placed({left + kLabelWidth, y, kFieldWidth, 315}) + "  End\n";
      } else {
        d += "  Begin TextBox " + name + "\n" + placed({left + kLabelWidth, y, kFieldWidth, 315}) + "  End\n";
      }
      // For left = 120 the button starts at 120 + 1800 + 3300 + 45 = 5265 and ends at 5580, which
      // leaves 180 before the second column at 5760.
      if (f.button != nullptr) {
        d += "  Begin ZRV_Kavrin.ctl_Button " + std::string(f.button) + "\n    PICTUREICON = " + quotedValue(f.icon) +
             "\n" + placed({left + kLabelWidth + kFieldWidth + 45, y, 315, 315}) + "  End\n";
      }
      y += kRow;
    }
    y += 120;
  }
  return d;
}

// The extra property lines come before the inner menus, so a menu's own properties precede its
// nested blocks.
std::string menu(const std::string& name, const std::string& caption, const std::string& inner = "",
                 const std::string& extra = "") {
  return "  Begin Menu " + name + "\n    Caption = " + quotedValue(caption) + "\n" + extra + inner + "  End\n";
}

// Only the opening line gets the deeper indent here. Text passed as extra has to bring its own
// indent and its own line end, as "      Visible = False\n" does.
std::string item(const std::string& name, const std::string& caption, const std::string& extra = "") {
  return "  " + menu(name, caption, "", extra);
}

// Some literals are split, as in "\xD6" "ffnen", because a hex escape takes in every hex digit
// that follows: without the split, the two letters f would become part of the number. Keep the
// split wherever a letter from a to f or a digit follows such an escape.
std::string design() {
  std::string d = "ZRVFORM 1\nBegin Form frm_AppMain\n  Caption = " + quotedValue(kDesignedCaption) +
                  "\n  BorderStyle = 1\n  MaxButton = False\n  StartUpPosition = 2\n  Width = 11400\n"
                  "  Height = 7620\n";
  // Shared by the four column() calls below, so that the section labels are numbered through the
  // whole form.
  int sections = 0;
  d += column(120, 120,
              {{"Allgemein",
                {{"txt_Name", "Name der Anwendung", nullptr, nullptr},
                 {"txt_Ident", "Ident-Code", "but_Ident", kFlashIcon},
                 {"txt_Icon", "Icon-Quelle", nullptr, nullptr},
                 {"txt_Text", "Langer Text", nullptr, nullptr},
                 {"txt_Description", "Beschreibung", nullptr, nullptr}}},
               {"Versionsinformation",
                {{"txt_Major", "Hauptversion", nullptr, nullptr},
                 {"txt_Minor", "Nebenversion", nullptr, nullptr},
                 {"txt_Revision", "Revision", nullptr, nullptr},
                 {"txt_Build", "Build", nullptr, nullptr},
                 {"txt_BuildTerm", "Build automatisch:", "but_BuildGenerate", kFlashIcon}}}},
              sections);
  d += column(5760, 120,
              {{"URLs / Datenquellen",
                {{"txt_DownloadURL", "Download-URL", "but_DownloadURL", kInternetIcon},
                 {"txt_UpdateTagURL", "UpdateTag-URL", "but_UpdateTagURL", kInternetIcon},
                 {"txt_UpdateURL", "Update-Website", "but_UpdateURL", kInternetIcon}}},
               {"Datei",
                {{"dat_DateTime", "Datum und Zeit", "but_DateTime", kFlashIcon},
                 {"txt_Size", "Gr\xF6\xDF" "e des Downloads", nullptr, nullptr}}},
               {"Voraussetzungen",
                {{"txt_NeedCore", "Rivi Dadudavado", "but_NeedCore", kFlashIcon},
                 {"txt_NeedInterface", "Interface", "but_InterfaceAuto", kFlashIcon}}}},
              sections);
  // The longer column above ends at y = 4680, so 4800 clears both. The second box here stands at
  // 5520 and ends at 5835, above the panel at 5940.
  d += column(120, 4800,
              {{"Verbundene Dateien:",
                {{"txt_RelatedEXE", "EXE/DLL-Datei:", nullptr, nullptr},
                 {"txt_RelatedXML", "XML-Datei:", nullptr, nullptr}}}},
              sections);
  // The empty title still takes up a caption row, which keeps these two boxes level with the two
  // on the left.
  d += column(5760, 4800,
              {{"", {{"txt_RelatedPackage", "Installationspaket:", nullptr, nullptr},
                     {"txt_RelatedInterface", "Interface-UpdateTag:", nullptr, nullptr}}}},
              sections);
  d += "  Begin ZRV_Kavrin.ctl_Pannel pan_Bottom\n" + placed({0, 5940, 11310, 420}) + "  End\n";
  d += "  Begin ZRV_Kavrin.ctl_StatusBar bar_Status\n" + placed({0, 6420, 11310, 375}) + "  End\n";
  // The separator and element 0 of mnu_FileMRU start hidden. Element 0 is there so that the menu
  // array exists; hMRUUpdate loads and shows elements from 1 upwards and leaves element 0 hidden.
  d += menu("mnu_File", "&Datei",
            item("mnu_FileNew", "&Neu") + item("mnu_FileSep1", "-") + item("mnu_FileOpen", "&\xD6" "ffnen") +
                item("mnu_FileSave", "&Speichern") + item("mnu_FileSaveAs", "Speichern &unter") +
                item("mnu_FileSep2", "-") + item("mnu_FileQuit", "&Beenden") +
                item("mnu_FileMRUSep", "-", "      Visible = False\n") +
                item("mnu_FileMRU(0)", "MRU", "      Visible = False\n"));
  d += menu("mnu_Import", "&Import",
            item("mnu_ImportEXE", "EXE/DLL-Datei") + item("mnu_ImportXML", "XML-Daten") +
                item("mnu_ImportINI", "INI-Datei") + item("mnu_ImportPackage", "&Installationspaket") +
                item("mnu_ImportInterface", "&Interface") + item("mnu_ImportSep1", "-") +
                item("mnu_ImportCore", "&Core-Tag"));
  d += menu("mnu_Export", "&Export", item("mnu_ExportXML", "&XML-Datei") + item("mnu_ExportINI", "&INI-Datei"));
  d += menu("mnu_Extra", "&Extras",
            item("mnu_ExtraUpdate", "Update &test") +
                item("mnu_ExtraCompare", "&Vergleichen mit...", "      Enabled = False\n") +
                item("mnu_ExtraFolder", "&Kompletten Ordner einlesen"));
  d += menu("mnu_Help", "&?", item("mnu_HelpAbout", "&Info \xFC" "ber") +
                                  item("mnu_HelpCmdLine", "&Befehlszeilen-Optionen"));
  return d + "End\n";
}

// The fields whose change events mark the tag as changed (the formula and the related files do
// not).
bool marksChange(const std::string& name) {
  // connectControl hooks the Change event of these names, so a new field that belongs to the saved
  // tag must be added here or edits to it will not lead to the question about saving.
  static const std::set<std::string> kNames = {
      "txt_Name",     "txt_Ident",       "txt_Icon",         "txt_Text",      "txt_Description", "txt_Size",
      "txt_Major",    "txt_Minor",       "txt_Revision",     "txt_Build",     "txt_DownloadURL", "txt_UpdateTagURL",
      "txt_UpdateURL", "txt_NeedCore",   "txt_NeedInterface", "dat_DateTime"};
  return kNames.count(name) != 0;
}

// Takes off blanks only; TABs and line ends stay. Text made of blanks alone gives "", and this
// case must be caught first because there is no first position to cut from.
std::string trimmedBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The search goes on behind the inserted text, so a replacement that itself holds the word cannot
// make the loop run forever. The word must not be empty, since an empty one is found at every
// position.
void replaceAll(std::string& text, const std::string& word, const std::string& by) {
  size_t at = 0;
  while ((at = text.find(word, at)) != std::string::npos) {
    text.replace(at, word.size(), by);
    at += by.size();
  }
}

// Halves to even, as the platform's conversion to a whole number rounds; 6 beyond 32 bits.
int32_t roundedToLong(double value) {
  // NaN has to be caught by itself: both range comparisons below are false for it, and casting it
  // to an integer is undefined.
  if (std::isnan(value)) raise(err::Overflow);
  // 2.5 becomes 2 and 3.5 becomes 4 in the default rounding mode. The range is tested after
  // rounding, so 2147483647.4 still passes while 2147483647.5 rounds up to 2147483648 and raises
  // Overflow.
  const double r = std::nearbyint(value);
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max()))
    raise(err::Overflow);
  return static_cast<int32_t>(r);
}

// File paths are compared this way because Windows does not tell upper from lower case in them.
bool sameText(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

}  // namespace

// Lets through web, FTP and mail addresses, in any case and with blanks around them. openAddress
// relies on it so that a local path or a program name in a URL box is not handed to EXECUTE.
bool isOpenableAddress(const std::string& text) {
  const std::string u = upper(trimmedBlanks(text));
  for (const char* scheme : {"HTTP://", "HTTPS://", "FTP://", "MAILTO:"}) {
    const std::string s = scheme;
    if (u.size() > s.size() && u.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

// Raises Overflow when the number does not fit into 32 bits, so the caller must be ready for an
// Error.
int32_t fieldNumber(const std::string& text) {
  return roundedToLong(stavik::cls_Math::value(text));
}

ZRV_CLASS(frm_AppMain, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_AppMain::frm_AppMain() : Form(design()) {}

// ---- messages ----

namespace {

// A message that no dialog could show still reaches standard error, and the command goes on.
void showOrPrint(const std::string& text, bool printed, const std::function<void()>& show) {
  try {
    show();
  } catch (const Error&) {
    // In batch mode the caller has already printed the text, and the flag keeps it from appearing
    // twice.
    if (!printed) std::fprintf(stderr, "ZRV_Prelton: %s\n", toUtf8(text).c_str());
  }
}

}  // namespace

// errorShown_ is set whether or not a dialog appears, and nothing here takes it back: one error
// during the batch is enough for endProgram to report exit code 1. The text is printed before the
// dialog opens, so a reader of standard error has it even while the dialog waits.
void frm_AppMain::errorMessage(const std::string& text) {
  errorShown_ = true;
  if (batch_) std::fprintf(stderr, "ZRV_Prelton: %s\n", toUtf8(text).c_str());
  showOrPrint(text, batch_, [&] { mdl_Global::hdialog()->ERRMSG(text, ""); });
}

void frm_AppMain::doneMessage(const std::string& text) {
  if (batch_) std::fprintf(stderr, "ZRV_Prelton: %s\n", toUtf8(text).c_str());
  showOrPrint(text, batch_, [&] { mdl_Global::hdialog()->DONE(text, ""); });
}

// Turns an Error into a message and ends the command at that point; what the command did before
// the throw stays done. Calls may be nested, as when Save calls Save As: the innermost one catches
// the Error, so the user sees one message. Exceptions of other types pass through.
void frm_AppMain::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const Error& e) {
    errorMessage(e.description());
  }
}

// ---- transfers ----

void frm_AppMain::hTagToForm(const Ref<cls_AppUpdateTag>& pTag, bool pMerge, bool pAll) {
  // The designed caption is kept from the first call on, so that the file name replaces the
  // earlier one and does not pile up behind it. vFile must therefore be set before this method is
  // called.
  if (vCaption.empty()) vCaption = Caption();
  setCaption(vCaption + (vFile.empty() ? std::string(" [Neu]") : " [" + vFile + "]"));
  // There are three ways to fill the form. Without pMerge the tag's values replace the fields, and
  // pAll adds the build formula and the related files. With pMerge, name, description and long
  // text are taken only if they are not empty, date, size and version numbers are taken in any
  // case, and the rest of the form stays; pAll then has no effect.
  const bool whole = !pMerge;
  const bool extras = pAll && !pMerge;
  const auto text = [&](const char* field, const std::string& value, bool when) {
    if (when) txt(field).setText(value);
  };
  const auto number = [&](const char* field, int32_t value, bool when) { text(field, std::to_string(value), when); };
  text("txt_Name", pTag->NAME, whole || !pTag->NAME.empty());
  text("txt_Description", pTag->DESCRIPTION, whole || !pTag->DESCRIPTION.empty());
  text("txt_Icon", pTag->ICON, whole);
  text("txt_Ident", pTag->ID(), whole);
  text("txt_Text", pTag->TEXT, whole || !pTag->TEXT.empty());
  dat_DateTime().setValue(Variant(pTag->DATETIME));
  number("txt_Size", pTag->SIZE, true);
  number("txt_Revision", pTag->REVISION, true);
  number("txt_Major", pTag->MAJOR, true);
  number("txt_Minor", pTag->MINOR, true);
  // A merge leaves the build number alone, so reading an EXE brings in major, minor and revision
  // while the build in the box stays until it is typed or generated.
  number("txt_Build", pTag->BUILD, whole);
  text("txt_DownloadURL", pTag->DOWNLOADURL, whole);
  text("txt_UpdateTagURL", pTag->TAGURL, whole);
  text("txt_UpdateURL", pTag->UPDATEURL, whole);
  number("txt_NeedCore", pTag->NEEDCORE, whole);
  number("txt_NeedInterface", pTag->NEEDINTERFACE, whole);
  text("txt_BuildTerm", pTag->BUILDTERM, extras);
  text("txt_RelatedEXE", pTag->RELATEDEXE, extras);
  text("txt_RelatedXML", pTag->RELATEDXML, extras);
  text("txt_RelatedPackage", pTag->RELATEDPACKAGE, extras);
  text("txt_RelatedInterface", pTag->RELATEDINTERFACE, extras);
}

// Overwrites the tag's fields with what the form shows, related files and formula included. A
// caller that wants to set a single member must do so after this call, or the old text of the box
// wins. Number errors leave as an Error, not through the result, which is true whenever the method
// returns.
bool frm_AppMain::hFormToTag(const Ref<cls_AppUpdateTag>& pTag) {
  // Every number first: a refused one leaves the whole tag as it was.
  const auto number = [&](const char* field) { return fieldNumber(txt(field).Text()); };
  const int32_t size = number("txt_Size");
  const int32_t revision = number("txt_Revision");
  const int32_t major = number("txt_Major");
  const int32_t minor = number("txt_Minor");
  const int32_t build = number("txt_Build");
  const int32_t needCore = number("txt_NeedCore");
  const int32_t needInterface = number("txt_NeedInterface");
  // Reached only when all seven numbers have been converted: if the build box holds a number
  // beyond 32 bits, for example, not even the name has been changed.
  pTag->NAME = txt("txt_Name").Text();
  pTag->DESCRIPTION = txt("txt_Description").Text();
  pTag->ICON = txt("txt_Icon").Text();
  pTag->letID(txt("txt_Ident").Text());
  pTag->TEXT = txt("txt_Text").Text();
  pTag->DATETIME = dat_DateTime().Value().toDate();
  pTag->SIZE = size;
  pTag->REVISION = revision;
  pTag->MAJOR = major;
  pTag->MINOR = minor;
  pTag->BUILD = build;
  pTag->DOWNLOADURL = txt("txt_DownloadURL").Text();
  pTag->TAGURL = txt("txt_UpdateTagURL").Text();
  pTag->UPDATEURL = txt("txt_UpdateURL").Text();
  pTag->NEEDCORE = needCore;
  pTag->NEEDINTERFACE = needInterface;
  pTag->BUILDTERM = txt("txt_BuildTerm").Text();
  pTag->RELATEDEXE = txt("txt_RelatedEXE").Text();
  pTag->RELATEDXML = txt("txt_RelatedXML").Text();
  pTag->RELATEDPACKAGE = txt("txt_RelatedPackage").Text();
  pTag->RELATEDINTERFACE = txt("txt_RelatedInterface").Text();
  return true;
}

// ---- field buttons ----

void frm_AppMain::but_Ident_Click() {
  txt("txt_Ident").setText(mdl_Global::hAPISystem()->GUID("", stavik::ID_GUIDType_System));
  vChanged = true;
}

void frm_AppMain::but_DateTime_Click() {
  dat_DateTime().setValue(Variant(clock::now()));
  vChanged = true;
}

void frm_AppMain::but_NeedCore_Click() {
  txt("txt_NeedCore").setText(std::to_string(mdl_Global::hCore()->VERSION()->BUILD()));
  vChanged = true;
}

void frm_AppMain::but_BuildGenerate_Click() {
  // The variable names are searched and replaced in upper case, so the formula may be typed in any
  // case.
  std::string formula = upper(trimmedBlanks(txt("txt_BuildTerm").Text()));
  if (formula.empty()) {
    errorMessage("Sie m\xFCssen erst eine Formel eingeben!");
    return;
  }
  bool named = false;
  for (const char* word : {"MAJOR", "MINOR", "REVISION", "DATE"}) named = named || formula.find(word) != std::string::npos;
  if (!named) {
    errorMessage("Die Formel mu\xDF eine oder mehrere der folgenden Variablen enthalten: MAJOR, MINOR, REVISION, DATE");
    return;
  }
  // The values come from the boxes and not from vTag, so numbers just typed or imported count at
  // once. With major 2, minor 5 and revision 7, "major*1000+minor*100+revision" becomes
  // "2*1000+5*100+7".
  replaceAll(formula, "MAJOR", txt("txt_Major").Text());
  replaceAll(formula, "MINOR", txt("txt_Minor").Text());
  replaceAll(formula, "REVISION", txt("txt_Revision").Text());
  auto tdc = mdl_Global::hTDC();
  // DATE stands for the days passed since the fixed base day, which keeps the number small and
  // makes it grow by one per day.
  const int32_t date = tdc->PARSE()->DAYS(tdc->CURRENT()) - kBuildDateBase;
  replaceAll(formula, "DATE", std::to_string(date));
  int32_t build = 0;
  try {
    // A result with decimals is rounded, halves to even. One beyond 32 bits raises Overflow, which
    // is caught here and reported as an invalid formula, and the build box keeps its old value.
    build = roundedToLong(mdl_Global::hMath()->CALC(formula));
  } catch (const Error& e) {
    errorMessage("Die Formel ist ung\xFCltig: " + e.description());
    return;
  }
  txt("txt_Build").setText(std::to_string(build));
}

void frm_AppMain::but_InterfaceAuto_Click() {
  const std::string source = vTag->RELATEDINTERFACE;
  if (source.empty()) {
    errorMessage("Sie m\xFCssen \xFC" "ber Import/Interface erst eine Quelle ausw\xE4hlen!");
    return;
  }
  if (!mdl_Global::hFile()->EXISTS(source)) {
    errorMessage("Die Interface-Quelle ist nicht mehr vorhanden! Verwenden Sie Import/Interface um eine andere zu "
                 "selektieren!");
    return;
  }
  // The interface's tag is loaded into an object of its own, so a file that cannot be read leaves
  // vTag untouched.
  auto loaded = make<cls_AppUpdateTag>();
  if (!loadTag(loaded, source)) {
    errorMessage("Die ausgew\xE4hlte Datei enth\xE4lt keinen g\xFCltigen Update Tag!");
    return;
  }
  // The order matters: the form is read first to keep typed edits, then the one number is set,
  // then the tag is shown. Reading the form after setting the number would put the old box value
  // back.
  hFormToTag(vTag);
  vTag->NEEDINTERFACE = loaded->BUILD;
  hTagToForm(vTag, false, true);
}

void frm_AppMain::openAddress(const std::string& pFieldName) {
  const std::string address = txt(pFieldName).Text();
  // The check comes before EXECUTE, which is given the text just as it stands in the box.
  if (!isOpenableAddress(address)) {
    errorMessage("Die Adresse '" + address + "' kann nicht ge\xF6" "ffnet werden: nur http-, https-, ftp- und "
                 "mailto-Adressen werden ge\xF6" "ffnet!");
    return;
  }
  mdl_Global::hAPI()->FILE()->EXECUTE(hWnd(), address, "", "");
}

// ---- tag files ----

bool frm_AppMain::loadTag(const Ref<cls_AppUpdateTag>& pTag, const std::string& pFile) {
  // A false from LOAD and an Error mean the same to the callers, which show a message of their
  // own.
  try {
    return pTag->LOAD(pFile);
  } catch (const Error&) {
    return false;
  }
}

bool frm_AppMain::saveTag(const Ref<cls_AppUpdateTag>& pTag, const std::string& pFile) {
  try {
    return pTag->SAVE(pFile);
  } catch (const Error&) {
    return false;
  }
}

// True tells the caller to go on, false to leave everything as it is. With nothing changed there
// is no question.
bool frm_AppMain::askSave(const std::string& text) {
  if (!vChanged) return true;
  int32_t buttons = 3;
  std::string title = "Speichern?";
  Variant icon("Ico\\32\\Computer\\Signs\\Save.ico");
  const int32_t answer = mdl_Global::hdialog()->MESSAGE(text, buttons, title, icon);
  // Answers 2 and 3 stop the caller's command and 6 saves first. With any other answer the command
  // goes on and the unsaved changes are given up.
  if (answer == 2 || answer == 3) return false;
  if (answer == 6) {
    mnu_FileSave_Click();
    // Saving can fail, or the user can cancel the dialog for the file name. vChanged is then still
    // true, and the caller stops so that the edits are not lost.
    return !vChanged;
  }
  return true;
}

void frm_AppMain::mnu_FileNew_Click() {
  if (!askSave("Der aktuelle Update-Tag wurde ge\xE4ndert. Wollen Sie die \xC4nderungen speichern, bevor Sie einen "
               "neuen Tag anlegen?"))
    return;
  // The file name is cleared before hTagToForm, which puts it into the caption. vChanged is reset
  // last, because filling the fields may raise the Change events that set it.
  vTag = make<cls_AppUpdateTag>();
  vFile.clear();
  hTagToForm(vTag, false, true);
  vChanged = false;
}

void frm_AppMain::mnu_FileOpen_Click() {
  if (!askSave("Der aktuelle Update-Tag wurde ge\xE4ndert. Wollen Sie die \xC4nderungen speichern, bevor Sie einen "
               "anderen Tag \xF6" "ffnen?"))
    return;
  const std::string file =
      mdl_Global::hdialog()->FILELOAD("*.zrv-udt", "Update-Tag laden", "Update Tag|*.zrv-udt", 1, kLoadMRUKey);
  if (file.empty()) return;
  const bool loaded = loadTag(vTag, file);
  if (!loaded) errorMessage("Die Datei '" + file + "' konnte nicht geladen werden!");
  // The dialog was given the key of the recent-files list, so the menu is read again from there
  // even when loading the chosen file failed.
  hMRUUpdate();
  // A file that could not be read is not the tag's file: Save asks for a name rather than write a
  // cleared tag over it.
  vFile = loaded ? file : "";
  hTagToForm(vTag, false, true);
  vChanged = false;
}

void frm_AppMain::mnu_FileSave_Click() {
  guarded([&] {
    // The form is read before the file name is looked at, so a refused number ends the command
    // without writing anything.
    hFormToTag(vTag);
    if (vFile.empty()) {
      mnu_FileSaveAs_Click();
    } else if (saveTag(vTag, vFile)) {
      // Cleared only after a successful write; askSave reads this flag to learn whether the save
      // worked.
      vChanged = false;
    } else {
      errorMessage("Konnte \xC4nderungen nicht speichern in '" + vFile + "'");
    }
  });
}

void frm_AppMain::mnu_FileSaveAs_Click() {
  guarded([&] {
    hFormToTag(vTag);
    const std::string file = mdl_Global::hdialog()->FILESAVE("*.zrv-udt", "Update-Tag speichern",
                                                             "Update Tag|*.zrv-udt", 1, "zrv-udt", true, kLoadMRUKey);
    // A cancelled dialog leaves vFile and vChanged as they are, which askSave takes as "not
    // saved".
    if (file.empty()) return;
    if (saveTag(vTag, file)) {
      hMRUUpdate();
      vFile = file;
      vChanged = false;
    } else {
      errorMessage("Die Datei '" + file + "' konnte nicht gespeichert werden!");
    }
  });
}

namespace {

Ref<stavik::cls_Collection> recentFiles() {
  auto list = mdl_Global::hReg()->READ()->COLLECTION(stavik::ID_RegKey_User, kLoadMRUKey, nullptr);
  // The callers may use the list without a null test: when nothing is stored yet, they get an
  // empty one.
  return list ? list : make<stavik::cls_Collection>();
}

}  // namespace

void frm_AppMain::hMRUUpdate() {
  // Everything is hidden first and then shown again as far as the list reaches, so a list that has
  // become shorter leaves no old entries behind.
  mnu("mnu_FileMRUSep").setVisible(false);
  // The elements are kept and reused rather than unloaded: this runs from the Click of one of
  // them.
  for (int16_t i = 0; findControl("mnu_FileMRU", i) != nullptr; ++i) mnu("mnu_FileMRU", i).setVisible(false);
  const auto list = recentFiles();
  if (list->count() == 0) return;
  mnu("mnu_FileMRUSep").setVisible(true);
  // The list counts from 1 and the menu index is the same number, so element 1 shows the newest
  // entry. The upper limit keeps the cast to the 16-bit index from overflowing.
  for (int32_t i = 1; i <= list->count() && i <= std::numeric_limits<int16_t>::max(); ++i) {
    const auto index = static_cast<int16_t>(i);
    if (findControl("mnu_FileMRU", index) == nullptr) loadElement("mnu_FileMRU", index);
    forms::Menu& element = mnu("mnu_FileMRU", index);
    element.setCaption(list->ITEM(i));
    // The click handler takes the path from the Tag, so the caption serves for display alone.
    element.setTag(list->ITEM(i));
    element.setVisible(true);
  }
}

void frm_AppMain::mnu_FileMRU_Click(int16_t pIndex) {
  if (!askSave("Der aktuelle Update-Tag wurde ge\xE4ndert. Wollen Sie die \xC4nderungen speichern, bevor Sie einen "
               "anderen Tag \xF6" "ffnen?"))
    return;
  const std::string file = mnu("mnu_FileMRU", pIndex).Tag();
  const bool loaded = loadTag(vTag, file);
  auto list = recentFiles();
  // Runs from the end because removing an entry moves the later ones down. If entries 2 and 3 both
  // name the file, counting upwards would remove 2 and then step over the other one.
  for (int32_t i = list->count(); i >= 1; --i)
    if (sameText(list->ITEM(i), file)) list->REMOVEKEEPORDER(i);
  auto store = mdl_Global::hReg()->STORE();
  // A file that loads goes to the front of the list. INSERT at position 1 is used only when there
  // is an entry to insert before; an empty list takes the file through add.
  if (loaded) {
    if (list->count() == 0) list->add(file);
    else list->INSERT(file, 1);
    // Stored before hMRUUpdate, which reads the list from the registry again and not from this
    // object.
    store->COLLECTION(stavik::ID_RegKey_User, kLoadMRUKey, list, true);
    hMRUUpdate();
    vFile = file;
    hTagToForm(vTag, false, true);
    vChanged = false;
  } else {
    // The file has already been taken out of the list above, so storing it drops an entry that can
    // no longer be opened.
    store->COLLECTION(stavik::ID_RegKey_User, kLoadMRUKey, list, true);
    errorMessage("Die Datei '" + file + "' wurde nicht gefunden");
  }
}

void frm_AppMain::mnu_ExtraUpdate_Click() {
  guarded([&] {
    // The update check then works with what the window shows, not with the state last saved.
    hFormToTag(vTag);
    const bool started = vTag->GETUPDATE(true, 0, "");
    doneMessage(started ? "Update wird ausgef\xFChrt" : "Update abgebrochen / nicht n\xF6tig");
  });
}

void frm_AppMain::mnu_ExtraFolder_Click() {
  guarded([&] {
    const std::string folder =
        mdl_Global::hdialog()->FOLDER("Ordner w\xE4hlen", cls_StringURL::path(vFile), "", Variant(""), "", true);
    // pathNorm gives the folder its closing "\", which hXMLFolder needs because it appends "*.exe"
    // directly.
    if (!folder.empty()) hXMLFolder(cls_StringURL::pathNorm(folder), true);
  });
}

void frm_AppMain::mnu_HelpAbout_Click() {
  mdl_Global::hdialog()->DONE(vAboutText, "Info \xFC" "ber Talvor Core Update Tag");
}

void frm_AppMain::mnu_HelpCmdLine_Click() {
  if (batch_) {
    // The help lines end with a carriage return alone, which in a terminal would write them over
    // one another. For standard error they become line feeds; the dialog gets the text unchanged.
    std::string lines = helpText();
    for (char& c : lines)
      if (c == '\r') c = '\n';
    std::fprintf(stderr, "%s", toUtf8(lines).c_str());
  }
  mdl_Global::hdialog()->TEXT(helpText(), "Hilfe:");
}

// ---- import and export ----

void frm_AppMain::mnu_ImportCore_Click() {
  auto core = std::dynamic_pointer_cast<cls_AppUpdateTag>(mdl_Global::hCore()->VERSION()->UPDATETAG());
  // The core hands out a more general type. If it is not an update tag, the command ends here with
  // an Error and the form stays as it was.
  if (!core) raise(err::TypeMismatch, "CORE.UPDATETAG");
  // Without pAll the build formula and the related files in the form stay, since they belong to
  // the edited tag and not to the core's.
  hTagToForm(core, false, false);
}

void frm_AppMain::mnu_ImportEXE_Click() {
  guarded([&] {
    hFormToTag(vTag);
    const std::string preset = vTag->RELATEDEXE.empty() ? "*.exe;*.dll" : vTag->RELATEDEXE;
    const std::string file = mdl_Global::hdialog()->FILELOAD(preset, "EXE/DLL-Informationen importieren",
                                                             "EXE/DLL|*.EXE;*.DLL", 1,
                                                             std::string(kToolKey) + "\\ImportEXEMRU");
    if (file.empty()) return;
    // The chosen file is put into vTag and shown first; the merge below then lays the program's
    // own data over the form. vTag itself gets those merged values with the next hFormToTag.
    vTag->RELATEDEXE = file;
    hTagToForm(vTag, false, true);
    auto loaded = make<cls_AppUpdateTag>();
    if (!loadTag(loaded, file)) errorMessage("Die Datei konnte nicht eingelesen werden.");
    hTagToForm(loaded, true, true);
  });
}

void frm_AppMain::importTagFile(const std::string& pFile) {
  auto loaded = make<cls_AppUpdateTag>();
  if (!loadTag(loaded, pFile)) errorMessage("Die Datei konnte nicht eingelesen werden.");
  // Fills the form from a tag of its own. vTag follows when the form is next read, and vFile
  // stays, so a later Save writes the imported data to the file that was open before.
  hTagToForm(loaded, false, true);
}

void frm_AppMain::mnu_ImportXML_Click() {
  const std::string file = mdl_Global::hdialog()->FILELOAD("*.xml", "XML-Informationen importieren",
                                                           "XML|*.xml;*.DLL", 1, std::string(kToolKey) + "\\ImportXMLMRU");
  if (!file.empty()) importTagFile(file);
}

void frm_AppMain::mnu_ImportINI_Click() {
  const std::string file = mdl_Global::hdialog()->FILELOAD("*.ini", "INI-Informationen importieren",
                                                           "INI|*.ini;*.DLL", 1, std::string(kToolKey) + "\\ImportINIMRU");
  if (!file.empty()) importTagFile(file);
}

void frm_AppMain::mnu_ImportInterface_Click() {
  guarded([&] {
    hFormToTag(vTag);
    const std::string preset = vTag->RELATEDINTERFACE.empty() ? "*.zrv-udt;*.xml" : vTag->RELATEDINTERFACE;
    const std::string file =
        mdl_Global::hdialog()->FILELOAD(preset, "Interface Update Tag importieren", "Update Tag|*.zrv-udt;*.xml", 1,
                                        std::string(kToolKey) + "\\ImportInterfaceUDT");
    if (file.empty()) return;
    // Loaded separately, so a refused file changes neither the related interface nor the needed
    // version.
    auto loaded = make<cls_AppUpdateTag>();
    if (!loadTag(loaded, file)) {
      errorMessage("Die ausgew\xE4hlte Datei enth\xE4lt keinen g\xFCltigen Update Tag!");
      return;
    }
    vTag->RELATEDINTERFACE = file;
    vTag->NEEDINTERFACE = loaded->BUILD;
    hTagToForm(vTag, false, true);
  });
}

void frm_AppMain::mnu_ImportPackage_Click() {
  guarded([&] {
    hFormToTag(vTag);
    const std::string preset = vTag->RELATEDPACKAGE.empty() ? "*.exe;*.msi;*.zip" : vTag->RELATEDPACKAGE;
    const std::string file =
        mdl_Global::hdialog()->FILELOAD(preset, "Installationspaket importieren", "Installationspaket|*.EXE;*.MSI;*.ZIP",
                                        1, std::string(kToolKey) + "\\ImportPackage");
    if (file.empty()) return;
    // Set after the form was read, or the old number in the size box would overwrite it.
    vTag->SIZE = mdl_Global::hFile()->SIZE(file);
    vTag->RELATEDPACKAGE = file;
    hTagToForm(vTag, false, true);
  });
}

void frm_AppMain::mnu_ExportXML_Click() {
  guarded([&] {
    hFormToTag(vTag);
    const std::string preset = vTag->RELATEDXML.empty() ? "*.xml" : vTag->RELATEDXML;
    const std::string file = mdl_Global::hdialog()->FILESAVE(preset, "XML-Datei erstellen", "XML|*.xml", 1, "xml",
                                                             true, std::string(kToolKey) + "\\ExportXMLMRU");
    if (file.empty()) return;
    // Entered before XMLDATA is called, so the text is built from a tag that already knows its XML
    // file. The name also becomes the preset of the next export.
    vTag->RELATEDXML = file;
    hTagToForm(vTag, false, true);
    if (mdl_Global::hFile()->STORE(file, vTag->XMLDATA(), "", false)) {
      doneMessage("XML-Datei '" + file + "' wurde erfolgreich gespeichert!");
    } else {
      errorMessage("Die Datei konnte nicht gespeichert werden!");
    }
  });
}

void frm_AppMain::mnu_ExportINI_Click() {
  guarded([&] {
    hFormToTag(vTag);
    const std::string file = mdl_Global::hdialog()->FILESAVE("*.ini", "INI-Datei erstellen", "INI|*.ini", 1, "ini",
                                                             true, std::string(kToolKey) + "\\ExportINIMRU");
    if (file.empty()) return;
    // An export does not count as saving: vFile and vChanged stay, and closing the window still
    // asks about open changes.
    if (saveTag(vTag, file)) {
      doneMessage("INI-Datei '" + file + "' wurde erfolgreich gespeichert!");
    } else {
      errorMessage("Die Datei konnte nicht gespeichert werden!");
    }
  });
}

// ---- folder export ----

namespace {

// Our programs have no extension: such a file counts as a program when it carries our version
// record.
bool carriesVersionRecord(const std::string& file) {
  return !mdl_Global::hFile()->INFO(file, stavik::ID_FileInfo_FileVersion).isEmpty();
}

}  // namespace

// Writes one XML file per program in the folder, with the edited tag as the pattern. The form's
// boxes serve as the place where pattern and program data are put together, so they change during
// the loop and are restored from vTag at the end. pFolder must end with "\". Problems with single
// programs are collected and shown together, so one bad file does not stop the rest.
void frm_AppMain::hXMLFolder(const std::string& pFolder, bool pShowDone) {
  auto dialog = mdl_Global::hdialog();
  auto files = mdl_Global::hFile();
  auto progress = dialog->PROCESS("Zus\xE4tzliche Dateien werden eingelesen und XML-Infos erzeugt",
                                  "XML f\xFCr Verzeichnis", Variant(""), true);
  EventLoop::current().yield();
  std::vector<std::string> programs;
  // The second listing takes only names without an extension, so a program found as "*.exe" cannot
  // come in twice. A listing that returns nothing is passed over.
  if (auto listed = files->CONTENT(pFolder + "*.exe", false, true, true)) programs = listed->items();
  if (auto all = files->CONTENT(pFolder + "*", false, true, true)) {
    for (const std::string& file : all->items())
      if (cls_StringURL::postfix(file).empty() && carriesVersionRecord(file)) programs.push_back(file);
  }
  // Saves the form in vTag before the loop begins to use the boxes. The loop writes to work and
  // not to vTag, so the pattern stays the same from one program to the next.
  hFormToTag(vTag);
  progress->setMAX(static_cast<double>(programs.size()));
  std::vector<std::string> errors;
  int32_t created = 0;
  // Output names already written in this run, with the program that gave each.
  std::map<std::string, std::string> written;
  auto work = make<cls_AppUpdateTag>();
  for (size_t i = 1; i <= programs.size(); ++i) {
    progress->setVALUE(static_cast<double>(i));
    EventLoop::current().yield();
    // Stopping ends the loop, not the method: the form is still restored and the summary still
    // counts the files written so far.
    if (progress->ABORTED()) break;
    const std::string& program = programs[i - 1];
    const std::string stem = cls_StringURL::prefix(program);
    // Built from vTag's ID and not from the box, or the endings would pile up. With the ID "ABC"
    // and the stem "Tool" the box holds "ABC_TOOL".
    txt("txt_Ident").setText(vTag->ID() + "_" + upper(stem));
    const std::string side = cls_StringURL::noPostfix(program) + ".inf";
    std::string name = stem;
    // A file of the same name ending in ".inf" supplies the display name in place of the stem. If
    // it exists but cannot be read, the program is left out and reported.
    if (files->EXISTS(side)) {
      try {
        name = files->READ(side, "", true);
      } catch (const Error&) {
        errors.push_back("Die Datei '" + side + "' konnte nicht gelesen werden.");
        continue;
      }
    }
    txt("txt_Name").setText(name);
    if (!loadTag(work, program)) {
      errors.push_back("Die Datei '" + program + "' konnte nicht eingelesen werden.");
      continue;
    }
    // The merge puts the program's version, size and date over the pattern, and its name if it has
    // one. Reading the form back then gives work the Ident set above together with the pattern's
    // URLs and needed versions.
    hTagToForm(work, true, true);
    hFormToTag(work);
    const std::string output = cls_StringURL::noPostfix(vTag->RELATEDXML) + "_" +
                               lower(stavik::cls_StringCut::toFirst(stem, "_", false)) + ".xml";
    // Different programs can lead to the same output name. The key is in upper case because names
    // that differ only in case are one file on Windows. try_emplace keeps the first program, which
    // the message can then name.
    const auto [first, fresh] = written.try_emplace(upper(output), program);
    if (!fresh) {
      errors.push_back("Die Dateien '" + first->second + "' und '" + program + "' ergeben dieselbe XML-Datei '" +
                       output + "'; nur die erste wurde geschrieben.");
      continue;
    }
    if (files->STORE(output, work->XMLDATA(), "", false)) {
      ++created;
    } else {
      // Nothing was written under this name, so it is freed again and a later program that leads
      // to it may still try.
      written.erase(first);
      errors.push_back("Die XML-Datei '" + output + "' konnte nicht erstellt werden!");
    }
  }
  // Puts the pattern back into the boxes that the loop overwrote.
  hTagToForm(vTag, false, true);
  progress->DONE();
  if (!errors.empty()) {
    std::string text;
    for (size_t i = 0; i < errors.size(); ++i) text += (i == 0 ? "" : "\r") + errors[i];
    if (batch_) std::fprintf(stderr, "ZRV_Prelton: %s\n", toUtf8(text).c_str());
    // The list is shown through TEXT and not through errorMessage, so printing it in batch mode
    // and marking the failure for the exit code have to be done here.
    errorShown_ = errorShown_ || batch_;
    dialog->TEXT(text, "Erstellt " + std::to_string(created) + " / Fehler: " + std::to_string(errors.size()));
  } else if (pShowDone) {
    doneMessage("Es wurden " + std::to_string(created) + " XML-Dateien erzeugt!");
  }
}

// ---- start and command line ----

void frm_AppMain::Form_Load() {
  // The panel and the status bar carry no text of their own (a new one says "Noname").
  control<kavrin::ctl_Pannel>("pan_Bottom").letTEXT("");
  control<kavrin::ctl_StatusBar>("bar_Status").letTEXT("");
  // The commands use vTag without a null test, so it must exist before the command line runs.
  vTag = make<cls_AppUpdateTag>();
  vFile.clear();
  hTagToForm(vTag, false, true);
  vChanged = false;
  bool goesOn = true;
  // Covers just the command line. An Error is caught inside, so the flag is cleared on that path
  // too and later messages appear in dialogs alone.
  batch_ = true;
  try {
    goesOn = runStart();
  } catch (const Error& e) {
    errorMessage(e.description());
    goesOn = false;
  }
  batch_ = false;
  // The program ends here when the batch asks for it or has failed; the recent-files menu is
  // filled only for a window that stays open.
  if (!goesOn) {
    endProgram();
    return;
  }
  hMRUUpdate();
}

void frm_AppMain::endProgram() {
  // Set before onEnd runs, so that Form_QueryUnload lets the form go without asking about changes.
  ended_ = true;
  if (onEnd) onEnd(errorShown_ ? 1 : 0);
}

// Runs the switches in the fixed order of the code, whatever their order on the command line:
// "/QUIT /BUILD" still builds first. The result is true when the window is to stay open and false
// when the program is to end.
bool frm_AppMain::runStart() {
  if (!vCommandGiven) vCommand = ZRV_APP()->Command();
  auto files = mdl_Global::hFile();
  const CommandLine line = readCommandLine(vCommand, [&](const std::string& name) { return files->ISPATH(name); });

  // A file alone is opened as if /LOAD had been given; together with other switches it needs
  // /LOAD.
  if (line.has("LOAD") || line.switches.empty()) {
    if (!line.file.empty() && files->EXISTS(line.file)) {
      const bool loaded = loadTag(vTag, line.file);
      if (!loaded) errorMessage("Die Datei '" + line.file + "' konnte nicht geladen werden!");
      vFile = loaded ? line.file : "";
      hTagToForm(vTag, false, true);
      vChanged = false;
    }
  }
  if (line.has("HELP") || line.has("?")) {
    mnu_HelpCmdLine_Click();
    return false;
  }
  if (line.has("CORE")) {
    mnu_ImportCore_Click();
    // The import fills only the form. vTag must follow, because the next steps read the related
    // files from the tag.
    hFormToTag(vTag);
  }
  if (line.has("EXE") || line.has("DLL")) {
    if (vTag->RELATEDEXE.empty()) {
      errorMessage("Keine EXE/DLL-Datei angegeben!");
      return false;
    }
    // The complete tag is shown first, so the merge of the program's data lands on current fields
    // and hFormToTag can then take over the whole form.
    hTagToForm(vTag, false, true);
    auto loaded = make<cls_AppUpdateTag>();
    if (!loadTag(loaded, vTag->RELATEDEXE)) {
      errorMessage("Die EXE/DLL-Datei konnte nicht eingelesen werden.");
      return false;
    }
    hTagToForm(loaded, true, true);
    hFormToTag(vTag);
  }
  if (line.has("NEEDCORE")) but_NeedCore_Click();
  if (line.has("NEEDINTERFACE")) but_InterfaceAuto_Click();
  // Comes after /EXE and /CORE, so the formula works with the version numbers they brought in.
  if (line.has("BUILD")) but_BuildGenerate_Click();
  if (line.has("COPYVERSION")) {
    auto clipboard = forms::Clipboard::instance();
    clipboard->Clear();
    // Major 2, minor 5 and revision 7 give "2.5.7"; the build number is not included.
    clipboard->SetText(txt("txt_Major").Text() + "." + txt("txt_Minor").Text() + "." + txt("txt_Revision").Text());
  }
  if (line.has("EXPORTXML")) {
    // /NEEDCORE and /BUILD write to the boxes only, so the form must be read before the XML text
    // is made from vTag.
    hFormToTag(vTag);
    if (vTag->RELATEDXML.empty()) {
      errorMessage("Kann nicht als XML exportieren: Keine Datei angegeben!");
      return false;
    }
    if (!files->STORE(vTag->RELATEDXML, vTag->XMLDATA(), "", false)) {
      errorMessage("Die Datei konnte nicht als XML gespeichert werden!");
      return false;
    }
  }
  if (line.has("XMLFOLDER")) {
    if (line.folder.empty()) {
      errorMessage("F\xFCr /XMLFOLDER m\xFCssen Sie einen entsprechenden Ordner angeben!");
      return false;
    }
    // With pShowDone false a run without errors shows no closing message, so the batch does not
    // wait for the user.
    hXMLFolder(line.folder, false);
  }
  if (line.has("QUIT")) {
    // Without a known file this leads to the Save As dialog. A failed save sets errorShown_ and so
    // the exit code.
    mnu_FileSave_Click();
    return false;
  }
  return true;
}

// Setting Cancel to 1 keeps the window open. This happens when the user breaks off the question or
// when the save they asked for did not go through.
void frm_AppMain::Form_QueryUnload(int16_t& Cancel, int16_t /*UnloadMode*/) {
  if (ended_) return;
  if (!askSave("Der aktuelle Update-Tag wurde ge\xE4ndert. Wollen Sie die \xC4nderungen speichern, bevor Sie das "
               "Programm beenden?"))
    Cancel = 1;
}

// Ties a control to its command by name, so a control renamed in design() must be renamed here as
// well. Fields of the tag are handled first, then buttons, then menus; a name without an entry
// gets no handler.
void frm_AppMain::connectControl(forms::Control& pControl) {
  const std::string name = pControl.Name();
  if (marksChange(name)) {
    handle(pControl.Change, [this] { vChanged = true; });
    return;
  }
  if (auto* button = dynamic_cast<kavrin::ControlContract*>(&pControl)) {
    std::function<void()> action;
    if (name == "but_Ident") action = [this] { but_Ident_Click(); };
    else if (name == "but_DateTime") action = [this] { but_DateTime_Click(); };
    else if (name == "but_NeedCore") action = [this] { but_NeedCore_Click(); };
    else if (name == "but_BuildGenerate") action = [this] { but_BuildGenerate_Click(); };
    else if (name == "but_InterfaceAuto") action = [this] { guarded([this] { but_InterfaceAuto_Click(); }); };
    else if (name == "but_DownloadURL") action = [this] { openAddress("txt_DownloadURL"); };
    else if (name == "but_UpdateTagURL") action = [this] { openAddress("txt_UpdateTagURL"); };
    else if (name == "but_UpdateURL") action = [this] { openAddress("txt_UpdateURL"); };
    // A control of this kind that is not in the chain above leaves the action empty and is not
    // hooked.
    if (action) handle(button->Clicked, action);
    return;
  }
  if (name == "mnu_FileMRU") {
    // The entries of the recent-files menu share one name, so each handler keeps the index of its
    // own element.
    const int16_t index = pControl.Index();
    handle(pControl.Click, [this, index] { mnu_FileMRU_Click(index); });
    return;
  }
  static const std::map<std::string, void (frm_AppMain::*)()> kMenus = {
      {"mnu_FileNew", &frm_AppMain::mnu_FileNew_Click},
      {"mnu_FileOpen", &frm_AppMain::mnu_FileOpen_Click},
      {"mnu_FileSave", &frm_AppMain::mnu_FileSave_Click},
      {"mnu_FileSaveAs", &frm_AppMain::mnu_FileSaveAs_Click},
      {"mnu_ExtraUpdate", &frm_AppMain::mnu_ExtraUpdate_Click},
      {"mnu_ExtraFolder", &frm_AppMain::mnu_ExtraFolder_Click},
      {"mnu_HelpAbout", &frm_AppMain::mnu_HelpAbout_Click},
      {"mnu_HelpCmdLine", &frm_AppMain::mnu_HelpCmdLine_Click},
      {"mnu_ImportCore", &frm_AppMain::mnu_ImportCore_Click},
      {"mnu_ImportEXE", &frm_AppMain::mnu_ImportEXE_Click},
      {"mnu_ImportXML", &frm_AppMain::mnu_ImportXML_Click},
      {"mnu_ImportINI", &frm_AppMain::mnu_ImportINI_Click},
      {"mnu_ImportInterface", &frm_AppMain::mnu_ImportInterface_Click},
      {"mnu_ImportPackage", &frm_AppMain::mnu_ImportPackage_Click},
      {"mnu_ExportXML", &frm_AppMain::mnu_ExportXML_Click},
      {"mnu_ExportINI", &frm_AppMain::mnu_ExportINI_Click},
  };
  if (name == "mnu_FileQuit") {
    handle(pControl.Click, [this] { unloadForm(forms::vbFormCode); });
  } else if (const auto it = kMenus.find(name); it != kMenus.end()) {
    // The guard is put around the call here, so commands without one of their own, such as New or
    // Open, also turn an Error into a message.
    handle(pControl.Click, [this, fn = it->second] { guarded([this, fn] { (this->*fn)(); }); });
  }
}

}  // namespace zrv::prelton
