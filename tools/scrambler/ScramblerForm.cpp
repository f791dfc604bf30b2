/*
 * Does one complete scrambler run while the form loads: run reads the command line, registers the
 * shell verbs, loads the source, passes it through scramble and stores the result. The form is
 * also the progress receiver that scramble is given, so start and step drive the label and the
 * bar. Closing the window only sets closedByUser_; step reports it by returning false, and run
 * takes a StageStopped from scramble as a normal end. The exit code of run goes to onEnd.
 */
#include "tools/scrambler/ScramblerForm.h"

#include <algorithm>

#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/forms/App.h"

namespace zrv::tambrel {

namespace {

constexpr const char* kLibrary = "ZRV_Tambrel";

constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_Main
  Caption = "Talvor JS Scrambler"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  StartUpPosition = 2
  Width = 5400
  Height = 1500
  Begin Label lab_Process
    Left = 120
    Top = 120
    Width = 5055
    Height = 255
    Caption = "Wait..."
  End
  Begin MSComctlLib.ProgressBar bar_Process
    Left = 120
    Top = 480
    Width = 5055
    Height = 375
    Scrolling = 1
  End
End
)";

std::string trimmed(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

// A file named on a Linux command line is a host path; the framework works on Windows paths.
std::string windowsPath(const std::string& file) {
  if (!file.empty() && file[0] == '/') return path::toWindows(toUtf8(file));
  return file;
}

}  // namespace

// Cuts at blanks outside double quotes and braces, and leaves both in the token. Braces nest and
// count only outside quotes, and a closing brace without an opening one is an ordinary character.
// An unclosed quote or brace holds the rest of the line together.
std::vector<std::string> commandTokens(const std::string& command) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false;
  int braces = 0;
  auto finish = [&] {
    std::string t = trimmed(token);
    token.clear();
    // Several blanks in a row yield empty tokens, which are dropped here.
    if (t.empty()) return;
    // Lets switches be written with a dash: "-COPY", as registerVerbs stores it, becomes "/COPY".
    // A quoted token begins with its quote, so a dash inside is kept.
    if (t[0] == '-') t[0] = '/';
    tokens.push_back(std::move(t));
  };
  for (char c : command) {
    if (c == ' ' && !quoted && braces == 0) {
      finish();
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '{') {
      ++braces;
    } else if (!quoted && c == '}' && braces > 0) {
      --braces;
    }
    token += c;
  }
  finish();
  return tokens;
}

// The last switch and the last file name win. A token that is no known switch counts as a file
// only if it contains a point; others are ignored. So -copy "C:\a b\x.jsx" gives mode 2 and the
// file C:\a b\x.jsx without its quotes.
CommandChoice readCommand(const std::string& command) {
  CommandChoice choice;
  for (const std::string& token : commandTokens(command)) {
    const std::string word = upper(token);
    if (word == "/SCRAMBLE") {
      choice.mode = 1;
    } else if (word == "/COPY" || word == "/DEBUGCOPY") {
      choice.mode = 2;
    } else if (token.find('.') != std::string::npos) {
      choice.file = token;
      std::erase(choice.file, '"');
    }
  }
  return choice;
}

// A .js source gets its result in a subfolder, because the same name beside it would overwrite the
// source: C:\w\a.js becomes C:\w\Scrambled\a.js, while C:\w\a.jsx becomes C:\w\a.js.
std::string scrambledName(const std::string& file) {
  using stavik::cls_StringURL;
  if (upper(cls_StringURL::postfix(file)) == "JS") {
    return cls_StringURL::path(file) + "Scrambled\\" + cls_StringURL::file(file);
  }
  return cls_StringURL::path(file) + cls_StringURL::noPostfix(cls_StringURL::file(file)) + ".js";
}

std::string programPath(const std::string& folder, const std::string& exeName) {
  std::string program = stavik::cls_StringURL::pathNorm(folder) + exeName;
  // The extension is added only when the name has none, so "tool" becomes "tool.exe" and
  // "tool.exe" stays.
  if (stavik::cls_StringURL::postfix(exeName).empty()) program += ".exe";
  return program;
}

ZRV_CLASS(frm_Main, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_Main::frm_Main() : Form(kDesign) {}

void frm_Main::Form_Load() {
  const int code = run();
  if (onEnd) onEnd(code);
}

void frm_Main::Form_QueryUnload(int16_t& /*Cancel*/, int16_t UnloadMode) {
  // Cancel is left alone, so the window may close; the flag tells step that the user wanted the
  // run to end.
  if (UnloadMode == forms::vbFormControlMenu) closedByUser_ = true;
}

void frm_Main::registerVerbs() {
  using namespace stavik;
  auto registry = mdl_Global::hReg();
  // Quoted because the folder may contain blanks; the "%1" below is quoted so that commandTokens
  // keeps a path with blanks in one token.
  const std::string program = "\"" + programPath(vProgramFolder, vProgramName) + "\"";
  const std::string jsx = registry->READ()->STRINGVAL(ID_RegKey_Root, ".JSX\\", "", 1000);
  // The string read under the extension names the key that receives the verbs; when it is empty,
  // nothing is stored for that extension.
  if (!jsx.empty()) {
    registry->STORE()->STRINGVAL(ID_RegKey_Root, jsx + "\\Shell\\Scramble\\", "&Scramblen");
    registry->STORE()->STRINGVAL(ID_RegKey_Root, jsx + "\\Shell\\Scramble\\Command\\", program + " \"%1\"");
    registry->STORE()->STRINGVAL(ID_RegKey_Root, jsx + "\\Shell\\DebugCopy\\", "&Debug-Kopie");
    registry->STORE()->STRINGVAL(ID_RegKey_Root, jsx + "\\Shell\\DebugCopy\\Command\\", program + " -COPY \"%1\"");
  }
  const std::string js = registry->READ()->STRINGVAL(ID_RegKey_Root, ".JS\\", "", 1000);
  if (!js.empty()) {
    registry->STORE()->STRINGVAL(ID_RegKey_Root, js + "\\Shell\\Scramble\\", "&Scramblen");
    registry->STORE()->STRINGVAL(ID_RegKey_Root, js + "\\Shell\\Scramble\\Command\\", program + " \"%1\"");
  }
}

// Returns 0 when the work is done, and also when the user cancels the file dialog or closes the
// window during scrambling; 1 stands for a missing argument or a file that cannot be read, copied
// or written.
int frm_Main::run() {
  using namespace stavik;
  // Starts with an empty table so that names from an earlier run on this form do not carry over.
  vNames = RenameTable();
  if (vSeedFromClock) random::randomize();
  if (vProgramFolder.empty() && vProgramName.empty()) {
    auto app = ZRV_APP();
    vProgramFolder = app->Path();
    vProgramName = app->EXEName();
  }
  if (!vCommandGiven) vCommand = ZRV_APP()->Command();
  // Needs the program folder and name settled above, since they go into the stored commands.
  registerVerbs();

  const CommandChoice choice = readCommand(vCommand);
  vMode = choice.mode;
  std::string file = windowsPath(choice.file);
  auto dialog = mdl_Global::hdialog();
  auto files = mdl_Global::hFile();
  std::string text;
  try {
    if (file.empty()) {
      if (vMode == 2) {
        dialog->ERRMSG("Sie m\xFCssen eine Datei als weiteren Parameter angeben!", "");
        return 1;
      }
      file = dialog->FILELOAD("*.js;*.jsx", "JS/X Datei scramblen", "JavaScript|*.js;*.jsx", 1, kRecentFilesKey);
      if (file.empty()) return 0;
    }
    // Only a JSX file is copied unchanged, to the same name with .JS; another file in this mode
    // goes on to be scrambled.
    if (vMode == 2 && upper(cls_StringURL::postfix(file)) == "JSX") {
      const bool copied = cls_FileTool::copyFile(
          file, cls_StringURL::path(file) + cls_StringURL::noPostfix(cls_StringURL::file(file)) + ".JS");
      return copied ? 0 : 1;
    }
    text = files->READ(file, "", true);
  } catch (const Error&) {
    dialog->ERRMSG("Die Datei '" + file + "' konnte nicht gefunden oder nicht geladen werden!",
                   std::string(kProgramTitle) + ".");
    return 1;
  }

  std::string result;
  show(false);
  try {
    result = scramble(text, vNames, this);
  } catch (const StageStopped&) {
    // Nothing has been stored yet, so a stopped run leaves no output behind.
    return 0;
  }

  const std::string output = scrambledName(file);
  // Only for a .js source does scrambledName add a subfolder, which must exist before the store.
  if (upper(cls_StringURL::postfix(file)) == "JS") files->MAKEDIR(cls_StringURL::path(output), false);
  try {
    files->STORE(output, result, "", true);
  } catch (const Error&) {
    dialog->ERRMSG("Die Datei '" + output + "' konnte nicht geschrieben werden!", std::string(kProgramTitle) + ".");
    return 1;
  }
  return 0;
}

void frm_Main::start(const std::string& label, size_t last) {
  lab_Process().setCaption(label);
  forms::ProgressBar& bar = bar_Process();
  // An empty text gives the range 1 to 0, shown as an empty bar.
  bar.setMin(1);
  // A last position of 0 is raised to 1, which keeps the maximum from falling below the minimum.
  bar.setMax(static_cast<float>(std::max<size_t>(last, 1)));
  bar.setValue(1);
}

bool frm_Main::step(size_t position) {
  if (!loaded() || closedByUser_) return false;
  forms::ProgressBar& bar = bar_Process();
  // Held at the maximum, so a position past the announced last one stays inside the bar's range.
  bar.setValue(std::min(static_cast<float>(position), bar.Max()));
  EventLoop::current().yield();
  if (onStep) onStep(position);
  // Asked again because the yield can deliver the user's close, and onStep may change the form
  // too.
  return loaded() && !closedByUser_;
}

}  // namespace zrv::tambrel
