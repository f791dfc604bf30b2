// The scrambler's one window: it does the whole run while it loads, showing the running stage and
// its progress, and ends the program with the run's exit code.
//
// One start handles one file: the shell verbs are written again, the command line read ("-" may
// stand for "/"; /SCRAMBLE, /COPY, /DEBUGCOPY; the last token with a dot is the file), the file
// asked for when none was given, then either a ".jsx" file is copied to ".JS" beside it (debug
// copy) or the file is scrambled into one line: beside a ".jsx" file as ".js", into "Scrambled\"
// for a ".js" file. Exit code 0 for every run that ended as planned (also a cancelled dialog or a
// window closed during a stage, which write nothing); 1 when the file argument of a debug copy is
// missing, the file cannot be read or copied, or the output cannot be written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Declare.h"
#include "platform/forms/CommonControls2.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "tools/scrambler/ScramblerStages.h"

namespace zrv::tambrel {

inline constexpr const char* kProgramTitle = "Talvor JS Scrambler";
inline constexpr const char* kRecentFilesKey = "Software\\Talvor\\Core\\Tools\\ZRV_Tambrel\\File";

// The arguments split at blanks outside double quotes and braces, trimmed, "-" at the start
// turned into "/".
std::vector<std::string> commandTokens(const std::string& command);

struct CommandChoice {
  int32_t mode = 1;  // 1 scramble, 2 debug copy
  std::string file;
};
CommandChoice readCommand(const std::string& command);

// The output of a scramble: "Scrambled\" beside a ".js" file, the name with ".js" otherwise.
std::string scrambledName(const std::string& file);
// The program as the shell verbs start it: folder, name, ".exe" when the name has no extension.
std::string programPath(const std::string& folder, const std::string& exeName);

class frm_Main : public forms::Form, private StageProgress {
  ZRV_OBJECT(frm_Main)
 public:
  frm_Main();

  forms::Label& lab_Process() { return control<forms::Label>("lab_Process"); }
  forms::ProgressBar& bar_Process() { return control<forms::ProgressBar>("bar_Process"); }

  // The arguments (the program's own by default, App.Command).
  std::string vCommand;
  bool vCommandGiven = false;
  // The folder and name the shell verbs start (the program's own by default).
  std::string vProgramFolder;
  std::string vProgramName;
  int32_t vMode = 1;
  RenameTable vNames;
  // Seeds the name generator from the time of day; tests seed it themselves.
  bool vSeedFromClock = true;

  // What ends the program; the exit code of the run. Tests record it instead.
  std::function<void(int)> onEnd;
  // Called at every progress step after the window was updated (tests picture the window there).
  std::function<void(size_t)> onStep;

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;

 private:
  int run();
  void registerVerbs();
  void start(const std::string& label, size_t last) override;
  bool step(size_t position) override;

  bool closedByUser_ = false;
};

}  // namespace zrv::tambrel
