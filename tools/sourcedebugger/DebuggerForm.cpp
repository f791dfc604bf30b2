/*
 * Runs the conversion of a project folder from the form's load event and passes the exit code to
 * onEnd. The chosen folder is searched pattern by pattern, and the files found are then copied or
 * converted one at a time. While a file is converted the form serves as the converter's view, so
 * the labels follow the work and the event loop gets its turn. Failures of single files travel
 * back as False and are gathered into the exit code, whereas a procedure that cannot be converted
 * leaves the loop by exception.
 */
#include "tools/sourcedebugger/DebuggerForm.h"

#include <cstdlib>

#include "classlib/app/cls_Develop.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/window/MessageBox.h"

namespace zrv::urvane {

namespace {

constexpr const char* kLibrary = "ZRV_Urvane";

// The control names have to match those the accessors in the header ask for; the lab_Title array
// holds only the fixed captions.
constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_Main
  Caption = "Sourcecode Wizzard"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  StartUpPosition = 2
  Width = 7100
  Height = 2100
  Begin Label lab_Title(0)
    Left = 120
    Top = 120
    Width = 1095
    Height = 255
    Caption = "Datei:"
  End
  Begin Label lab_File
    Left = 1320
    Top = 120
    Width = 5535
    Height = 255
    Caption = "-"
  End
  Begin Label lab_Title(1)
    Left = 120
    Top = 480
    Width = 1095
    Height = 255
    Caption = "Zeile:"
  End
  Begin Label lab_Row
    Left = 1320
    Top = 480
    Width = 5535
    Height = 255
    Caption = "-"
  End
  Begin Label lab_Title(2)
    Left = 120
    Top = 840
    Width = 1095
    Height = 255
    Caption = "Prozedur:"
  End
  Begin Label lab_Proc
    Left = 1320
    Top = 840
    Width = 5535
    Height = 255
    Caption = "-"
  End
  Begin Label lab_Title(3)
    Left = 120
    Top = 1200
    Width = 1095
    Height = 255
    Caption = "Position:"
  End
  Begin Label lab_Pos
    Left = 1320
    Top = 1200
    Width = 5535
    Height = 255
    Caption = "-"
  End
End
)";

// The kinds of files in the order they are collected; the companion files and the project file
// are copied as they are.
constexpr const char* kPatterns[] = {"*.frm", "*.frx", "*.ctx", "*.pax", "*.pgx",
                                     "*.vbp", "*.cls", "*.ctl", "*.pag", "*.bas"};

// The extension is compared in upper case, so "Main.frx" and "MAIN.FRX" are treated alike, while
// "_err" has to appear in lower case.
bool copiedUnchanged(const std::string& file) {
  using stavik::cls_StringURL;
  const std::string name = cls_StringURL::file(file);
  if (name.find("_err") != std::string::npos) return true;
  const std::string kind = upper(cls_StringURL::postfix(file));
  return kind == "VBP" || kind == "FRX" || kind == "CTX" || kind == "PAX" || kind == "PGX";
}

// Carries a failure that hGoFile() has already reported past hGo() to run(), which therefore shows
// no further message.
struct RunStopped {};

}  // namespace

ZRV_CLASS(frm_Main, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_Main::frm_Main() : Form(kDesign) {}

void frm_Main::Form_Load() {
  const int code = run();
  // The handler may end the process and not return, so nothing that has to happen belongs after
  // this call.
  if (onEnd) onEnd(code);
}

int frm_Main::run() {
  using namespace stavik;
  show(false);
  const std::string folder = mdl_Global::hdialog()->FOLDER(
      "Ordner f\xFCr Konvertierung w\xE4hlen", mdl_Global::hDevelop()->CODEBASE(), "", Variant(""), "", true);
  // An empty answer means no folder was chosen; leaving here comes before anything is written.
  if (folder.empty()) return 0;
  // The dialog answers folders with their trailing backslash; one typed without it still works.
  vFolder = cls_StringURL::pathNorm(folder);
  vTemplate = errorTemplate();
  bool complete = true;
  try {
    complete = hGo();
  } catch (const RunStopped&) {
    return 1;
  }
  user::MessageBoxA(window(), "Fertig!", kProgramTitle, user::MB_OK);
  return complete ? 0 : 1;
}

// The list is complete before the first file is handled, so output written during the run cannot
// add to it.
bool frm_Main::hGo() {
  using namespace stavik;
  auto files = mdl_Global::hFile();
  std::vector<std::string> list;
  for (const char* pattern : kPatterns) {
    Ref<cls_Collection> found = files->CONTENT(vFolder + pattern, false, false, true, nullptr);
    if (!found) continue;
    // The collection counts from 1, unlike the vector it is copied into.
    for (int32_t i = 1; i <= found->count(); ++i) list.push_back(found->ITEM(i));
  }
  bool complete = true;
  // The call stands left of "&&" so that it runs for the remaining files after a failure too; the
  // other way round the first False would skip them.
  for (const std::string& file : list) complete = hGoFile(file) && complete;
  return complete;
}

bool frm_Main::hGoFile(const std::string& pFile) {
  using namespace stavik;
  auto files = mdl_Global::hFile();
  // Relies on path() keeping the trailing backslash: "C:\P\Main.frm" goes to
  // "C:\P\Converted\Main.frm".
  const std::string folder = cls_StringURL::path(pFile) + "Converted\\";
  const std::string name = cls_StringURL::file(pFile);
  if (copiedUnchanged(pFile)) {
    files->MAKEDIR(folder, false);
    if (!cls_FileTool::copyFile(pFile, folder + name)) {
      report("Die Datei '" + pFile + "' konnte nicht kopiert werden!");
      return false;
    }
    return true;
  }
  lab_File().setCaption(name);
  std::string text;
  try {
    text = files->READ(pFile, "", true);
  } catch (const Error&) {
    report("Die Datei '" + pFile + "' konnte nicht gelesen werden!");
    return false;
  }
  std::string converted;
  try {
    // The whole file is converted in memory before the folder is made or anything stored, so a
    // failing procedure leaves no partial output of its file.
    converted = convertSource(text, name, this);
  } catch (const ConversionFailed& failed) {
    report("Die Prozedur '" + failed.what + "' in der Datei '" + pFile + "' kann nicht konvertiert werden!");
    throw RunStopped{};
  }
  files->MAKEDIR(folder, false);
  try {
    files->STORE(folder + name, converted, "", true);
  } catch (const Error&) {
    report("Die Datei '" + folder + name + "' konnte nicht geschrieben werden!");
    return false;
  }
  return true;
}

// The message box is modal, so the run waits here until it is closed.
void frm_Main::report(const std::string& text) {
  user::MessageBoxA(window(), text.c_str(), kProgramTitle, user::MB_OK | user::MB_ICONHAND);
}

void frm_Main::showRow(size_t row, size_t count) {
  lab_Row().setCaption(std::to_string(row) + " / " + std::to_string(count));
}

void frm_Main::showProc(const std::string& text) { lab_Proc().setCaption(text); }

void frm_Main::showPos(size_t position, size_t count) {
  lab_Pos().setCaption(std::to_string(position) + " / " + std::to_string(count));
}

// During a procedure the row label counts on from the number it shows.
void frm_Main::nextRow() {
  // atol() stops at the first character that is no digit, so "12 / 340" becomes "13" and then
  // "14", until the next showRow() writes both numbers again.
  const std::string caption = lab_Row().Caption();
  lab_Row().setCaption(std::to_string(std::atol(caption.c_str()) + 1));
}

void frm_Main::pump() {
  // The loop gets its turn before onRow, so that the labels set for this line can be drawn before
  // the callback looks at the window.
  EventLoop::current().yield();
  if (onRow) onRow();
}

}  // namespace zrv::urvane
