/*
 * Turns a command line or a series of dialogs into one RunSettings value and packs the listed
 * files in a single pass, all inside Form_Load. readCommand only parses; run asks for what is
 * missing, lists the files, opens the archive, adds file by file and closes it; finish turns
 * vFailures into a report and the exit code. The packing loop and Form_QueryUnload meet through
 * building_ and closedByUser_: the handler does not stop the build itself, it sets a flag that the
 * loop tests before its next file.
 */
#include "tools/assembler/AssemblerForm.h"

#include <cstdio>
#include <filesystem>

#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_ArchiveHeader.h"
#include "classlib/strings/cls_StringParse.h"
#include "classlib/system/cls_APILink.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/forms/App.h"

namespace zrv::rastel {

namespace {

constexpr const char* kLibrary = "ZRV_Rastel";

// The raw literal is closed and reopened around the umlauts because escapes are not read inside a
// raw string. The escapes also need a literal of their own: in "Gr\xF6\xDFe" the final e is a hex
// digit and would be taken into the escape before it.
constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_Main
  Caption = "QV Archive Assembler"
  BorderStyle = 1
  MaxButton = False
  StartUpPosition = 2
  Font = font("Tahoma", 8.25, 400, False, False, False, 0)
  Width = 6000
  Height = 3780
  Begin Frame fra_Source
    Caption = "Quelle"
    Left = 120
    Top = 60
    Width = 5655
    Height = 1335
    Begin Label lab_PathText
      Caption = "Verzeichnis:"
      Left = 120
      Top = 300
      Width = 1095
      Height = 255
    End
    Begin Label lab_Path
      Caption = "-"
      Left = 1320
      Top = 270
      Width = 4215
      Height = 255
      BorderStyle = 1
      BackColor = &H80000016&
    End
    Begin Label lab_FileText
      Caption = "Aktuelle Datei:"
      Left = 120
      Top = 630
      Width = 1095
      Height = 255
    End
    Begin Label lab_File
      Caption = "-"
      Left = 1320
      Top = 600
      Width = 4215
      Height = 255
      BorderStyle = 1
      BackColor = &H80000016&
    End
    Begin Label lab_ProcessText
      Caption = "Fortschritt:"
      Left = 120
      Top = 960
      Width = 1095
      Height = 255
    End
    Begin MSComctlLib.ProgressBar bar_Process
      Left = 1320
      Top = 930
      Width = 4215
      Height = 255
    End
  End
  Begin Frame fra_Archive
    Caption = "Archiv"
    Left = 120
    Top = 1500
    Width = 5655
    Height = 1335
    Begin Label lab_ArcText
      Caption = "Zieldatei:"
      Left = 120
      Top = 300
      Width = 1095
      Height = 255
    End
    Begin Label lab_Arc
      Caption = "-"
      Left = 1320
      Top = 270
      Width = 4215
      Height = 255
      BorderStyle = 1
      BackColor = &H80000016&
    End
    Begin Label lab_SizeText
      Caption = "Gr)" "\xF6\xDF" R"(e:"
      Left = 120
      Top = 630
      Width = 1095
      Height = 255
    End
    Begin Label lab_Size
      Caption = "-"
      Left = 1320
      Top = 600
      Width = 4215
      Height = 255
      BorderStyle = 1
      BackColor = &H80000016&
    End
    Begin Label lab_EntriesText
      Caption = "Eintr)" "\xE4" R"(ge:"
      Left = 120
      Top = 960
      Width = 1095
      Height = 255
    End
    Begin Label lab_Entries
      Caption = "-"
      Left = 1320
      Top = 930
      Width = 4215
      Height = 255
      BorderStyle = 1
      BackColor = &H80000016&
    End
  End
  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1
    Align = 2
    Height = 300
  End
End
)";

bool isDeleteSwitch(const std::string& word) {
  const std::string w = upper(word);
  return w == "-DELETE" || w == "/DELETE";
}

std::string trimmed(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

// A path named on a Linux command line is a host path; the framework works on Windows paths.
std::string windowsPath(const std::string& name) {
  // Only a leading slash marks a host path; a drive path or a relative name passes through
  // unchanged.
  if (!name.empty() && name[0] == '/') return path::toWindows(toUtf8(name));
  return name;
}

// The same file, whatever the spelling: compared as host paths.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const std::string ha = path::toHost(a);
  const std::string hb = path::toHost(b);
  // The cheap comparison comes first and also covers an archive that does not exist yet.
  // equivalent() then catches two spellings of one existing file; with the error code it answers
  // false for a missing file instead of throwing.
  if (upper(a) == upper(b)) return true;
  return !ha.empty() && !hb.empty() && std::filesystem::equivalent(ha, hb, ec);
}

}  // namespace

// An empty or blank line selects the interactive run. Otherwise batch is set before the word count
// is checked, so a usage error is a batch result too and leaves source and archive empty.
RunSettings readCommand(const std::string& command) {
  RunSettings s;
  const std::string line = trimmed(command);
  if (line.empty()) {
    s.askOverwrite = true;
    s.askPassword = true;
    return s;
  }
  s.batch = true;
  std::vector<std::string> words;
  auto parts = stavik::cls_StringParse::complex(line, " ", "[", "]", "\"");
  // The parser's list counts from 1, the words vector from 0: words[0] is the source and words[1]
  // the archive.
  for (int32_t i = 1; i <= parts->count(); ++i) {
    std::string w = parts->ITEM(i);
    std::erase(w, '"');
    words.push_back(std::move(w));
  }
  if (words.size() < 2 || words.size() > 4) {
    s.usageError = true;
    return s;
  }
  s.source = windowsPath(words[0]);
  s.archive = windowsPath(words[1]);
  if (words.size() == 3 && !isDeleteSwitch(words[2])) s.password = words[2];
  // For four words such as src arc secret -delete, words[3] is the switch, so the password is
  // secret. For src arc -delete secret it is words[3]. Two switches leave it empty.
  if (words.size() == 4) s.password = isDeleteSwitch(words[3]) ? (isDeleteSwitch(words[2]) ? "" : words[2]) : words[3];
  const std::string all = upper(line);
  s.deleteFirst = all.find("/DELETE") != std::string::npos || all.find("-DELETE") != std::string::npos;
  // This must follow the password choice above, since the marker arrives in the password's place.
  // It is cleared so that it is not used as a password itself.
  if (upper(s.password) == "-PASSWORD") {
    s.password.clear();
    s.askPassword = true;
  }
  return s;
}

std::string usageMessage() {
  return "Die Befehlszeilenparameter sind ung\xFCltig. Verwenden Sie die Syntax \"Quellverzeichnis\" "
         "\"Zielarchiv.zrv-arc\" [-delete]";
}

// With a password and deleteFirst the result ends in -PASSWORD -DELETE. readCommand then sees four
// words, finds the switch in the last, takes -PASSWORD as the password word and turns it into
// askPassword, so the shortcut repeats the run and asks again.
std::string shortcutArguments(const RunSettings& s) {
  return "\"" + s.source + "\" \"" + s.archive + "\" " + (s.password.empty() ? "" : "-PASSWORD") +
         (s.deleteFirst ? " -DELETE" : "");
}

ZRV_CLASS(frm_Main, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_Main::frm_Main() : Form(kDesign) {}

// The whole run happens inside the load event, so onEnd is called only after the archive is closed
// and every dialog is answered.
void frm_Main::Form_Load() {
  const int code = run();
  if (onEnd) onEnd(code);
}

void frm_Main::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) {
  // Only the user's close during the packing loop is held back. Other unload reasons, and a close
  // before or after the loop, go through unasked.
  if (!building_ || UnloadMode != forms::vbFormControlMenu) return;
  const int32_t answer = stavik::mdl_Global::hdialog()->CONFIRM(
      "Wenn Sie jetzt abbrechen wir das Archiv besch\xE4" "digt! Wollen Sie trotzdem abbrechen?", "ACHTUNG", "");
  // 7 is the answer No, here and in the other CONFIRM calls. No keeps the window and the build
  // going.
  if (answer == 7) {
    Cancel = 1;
    return;
  }
  // The build stops after the current file and closes the archive; the window goes then.
  Cancel = 1;
  closedByUser_ = true;
}

int frm_Main::run() {
  using namespace stavik;
  // The program's own values are taken only when both fields are empty, so a caller that presets
  // one of them keeps the other as it is.
  if (vProgramFolder.empty() && vProgramName.empty()) {
    auto app = ZRV_APP();
    vProgramFolder = app->Path();
    vProgramName = app->EXEName();
  }
  if (!vCommandGiven) vCommand = ZRV_APP()->Command();
  vFailures.clear();
  vSettings = readCommand(vCommand);
  RunSettings& s = vSettings;
  auto dialog = mdl_Global::hdialog();
  auto files = mdl_Global::hFile();
  if (s.usageError) {
    dialog->ERRMSG(usageMessage(), "");
    return 1;
  }
  if (s.source.empty()) {
    // An empty answer means no folder was chosen; the run ends with code 0 because nothing has
    // failed.
    s.source = dialog->FOLDER("Pfad w\xE4hlen", vStartFolder, "", "", "", true);
    if (s.source.empty()) return 0;
  }
  // The code below appends *.* directly to this path and cuts its length off each full name, so it
  // relies on the normalised form ending in a separator.
  s.source = cls_StringURL::pathNorm(s.source);
  if (s.archive.empty()) {
    s.archive = dialog->FILESAVE("c:\\" + cls_StringURL::pathPure(cls_StringURL::pathLast(s.source)) + ".zrv-arc",
                                 "Archiv speichern", "Talvor Archiv|*.zrv-arc", 1, ".zrv-arc", false, "");
    if (s.archive.empty()) return 0;
  }
  if (s.askPassword) {
    s.password = dialog->PASSWORD("Geben Sie, wenn gew\xFCnscht, das Passwort f\xFCr das Archiv ein:", "Passwort?", "", "");
  }

  // The file list, without the archive itself (it may lie inside the folder).
  std::vector<std::string> list;
  // A listing error is recorded but does not end the run: the archive is still opened and receives
  // what was listed so far.
  try {
    auto content = files->CONTENT(s.source + "*.*", false, true, true);
    for (int32_t i = 1; i <= content->count(); ++i) {
      const std::string f = content->ITEM(i);
      if (!sameFile(f, s.archive)) list.push_back(f);
    }
  } catch (const Error& e) {
    vFailures.push_back(s.source + ": " + e.description());
  }

  if (s.askOverwrite) {
    s.deleteFirst = dialog->CONFIRM(
                        "Soll das Archiv ggf. \xFC" "berschrieben werden? Wenn Sie 'nein' w\xE4hlen werden die Dateien nur "
                        "angeh\xE4ngt.",
                        "\xDC" "berschreiben?") != 7;
  }
  // A failed delete is recorded and the run goes on, so the exit code becomes 1 even if all later
  // steps succeed.
  if (s.deleteFirst && files->EXISTS(s.archive) && !files->DELETE(s.archive, false)) {
    vFailures.push_back(s.archive + ": nicht gel\xF6scht");
  }

  auto archive = make<cls_Archive>();
  try {
    // The archive is opened before the window is shown, so a failure here ends the run with only
    // the report from finish. The header must be loaded before the loop, which starts from its
    // size.
    archive->OPENURL(s.archive, s.password);
    archive->HEADERLOAD();  // the size and entries an existing archive holds
  } catch (const Error& e) {
    // Never written into: a wrong password on an existing archive, say.
    vFailures.push_back(s.archive + ": " + e.description());
    return finish();
  }

  show(false);
  // The status bar holds no text of its own.
  if (auto* status = dynamic_cast<kavrin::ctl_StatusBar*>(findControl("ctl_StatusBar1"))) status->letTEXT("");
  lab_Path().setCaption(s.source);
  lab_Arc().setCaption(s.archive);
  forms::ProgressBar& bar = bar_Process();
  bar.setMin(0);
  bar.setMax(static_cast<float>(list.size()));
  bar.setValue(0);
  // Kept as a double because the sum of the file sizes can pass the 32-bit range of the header
  // field; it is capped at 2147483647 when written back.
  double total = archive->HEADER()->SIZE;
  const size_t n = s.source.size();
  building_ = true;
  uint64_t shownAt = 0;
  // i counts from 1 so that it is also the number of files handled, as the percentage, the bar and
  // onFile need it. loaded() ends the loop when the window goes without Form_QueryUnload setting
  // the flag.
  for (size_t i = 1; i <= list.size() && !closedByUser_ && loaded(); ++i) {
    const std::string& full = list[i - 1];
    const std::string internal = full.substr(n);
    try {
      archive->ADDDIRECT(full, internal);
      // Reached only when ADDDIRECT did not throw, so a file that failed to go in adds nothing to
      // the total.
      total += files->SIZE(full);
    } catch (const Error& e) {
      vFailures.push_back(full + ": " + e.description());
    }
    // The window shows the first and the last file and, between them, at most 25 files a second:
    // repainting for every one of a thousand small files would cost more than packing them.
    const uint64_t now = clock::tickCount64();
    if (i == 1 || i == list.size() || now - shownAt >= 40) {
      shownAt = now;
      lab_File().setCaption(cls_StringURL::relation(cls_StringURL::path(full), s.source) + cls_StringURL::file(full));
      lab_Size().setCaption(files->SIZEFORMAT(total));
      lab_Entries().setCaption(std::to_string(archive->HEADER()->count()));
      // Whole-number division: with three files the caption runs through 33%, 66% and 100%.
      setCaption(std::string(kCaption) + " [" + std::to_string(i * 100 / list.size()) + "%]");
      bar.setValue(static_cast<float>(i));
    }
    // The window gets its turn between two files, never within one. A close confirmed here sets
    // closedByUser_, and the loop stops before the next file.
    EventLoop::current().yield();
    if (onFile) onFile(static_cast<int32_t>(i));
  }
  // The header keeps the running total, so an append counts on from it.
  archive->HEADER()->SIZE = total < 2147483647.0 ? static_cast<int32_t>(total) : 2147483647;
  try {
    // Runs after a user's close as well, so the files packed up to then end up in a properly
    // closed archive.
    archive->CLOSEURL();
  } catch (const Error& e) {
    vFailures.push_back(s.archive + ": " + e.description());
  }
  archive = nullptr;
  // From here a close needs no confirmation, as there is no build left to interrupt.
  building_ = false;
  if (closedByUser_) return finish();
  // Failures are reported before the shortcut question, and the question is asked even when there
  // were some. Its outcome does not change the exit code.
  const int code = finish();
  if (s.batch) return code;

  if (dialog->CONFIRM("Resourcedatei wurde erzeugt. Wollen Sie einen Shortcut f\xFCr diese Datei auf dem Desktop erstellen?",
                      "Fertig. Shortcut?") == 7) {
    return code;
  }
  const std::string name = dialog->INPBOX("Geben Sie den Namen f\xFCr den Shortcut ein:", "Shortcut", "Archiv erstellen - ");
  if (name.empty()) return code;
  make<cls_APILink>()->CREATEDESKTOP(name, cls_StringURL::pathNorm(vProgramFolder) + cls_StringURL::noPostfix(vProgramName),
                                     shortcutArguments(s));
  return code;
}

// Any recorded failure gives 1, whichever step it came from; an empty list gives 0 and shows
// nothing.
int frm_Main::finish() {
  if (vFailures.empty()) return 0;
  if (vSettings.batch) {
    for (const std::string& f : vFailures) std::fprintf(stderr, "ZRV_Rastel: %s\n", toUtf8(f).c_str());
  } else {
    std::string text;
    for (const std::string& f : vFailures) text += f + "\r\n";
    stavik::mdl_Global::hdialog()->TEXT(text, std::string(kCaption) + ": Fehler");
  }
  return 1;
}

}  // namespace zrv::rastel
