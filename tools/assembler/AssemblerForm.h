// The archive assembler's one window: it packs every file below a folder into a package archive
// while it loads, showing the current file, the archive's size and entry count and the progress,
// and ends the program.
//
// The command line: source folder, archive file, optionally a password and the delete switch
// ("-DELETE" or "/DELETE" anywhere, in any case); with four words the password is whichever of
// words 3 and 4 is not the switch. A password word "-PASSWORD" asks for the password in the
// password dialog (the desktop shortcut writes it in place of the password). Without a command
// line every setting is asked in a dialog, the overwrite question decides whether an existing
// archive is replaced or appended to, and at the end the run offers a desktop shortcut that
// repeats the build.
//
// Failures are collected, not skipped silently: a file that could not be added, a delete that
// failed, an archive that could not be opened (then nothing is written). An interactive run lists
// them in a text window at its end; a batch run writes them to standard error and ends with exit
// code 1 (0 otherwise). The archive itself is never added to itself. Closing the window during the
// build asks first; a confirmed close stops after the current file and closes the archive properly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Declare.h"
#include "platform/forms/CommonControls2.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"

namespace zrv::rastel {

inline constexpr const char* kCaption = "QV Archive Assembler";

struct RunSettings {
  std::string source;
  std::string archive;
  std::string password;
  bool deleteFirst = false;
  bool askOverwrite = false;  // only without a command line
  bool askPassword = false;   // without a command line, or with "-PASSWORD"
  bool batch = false;
  bool usageError = false;
};

// The settings a command line gives (quotes removed from the words).
RunSettings readCommand(const std::string& command);
// The usage message of a wrong word count.
std::string usageMessage();
// The shortcut's arguments: the quoted folder and archive, "-PASSWORD" for a protected archive
// (the password itself is never written), and " -DELETE" when the archive was replaced.
std::string shortcutArguments(const RunSettings& settings);

class frm_Main : public forms::Form {
  ZRV_OBJECT(frm_Main)
 public:
  frm_Main();

  forms::Label& lab_Path() { return control<forms::Label>("lab_Path"); }
  forms::Label& lab_File() { return control<forms::Label>("lab_File"); }
  forms::Label& lab_Arc() { return control<forms::Label>("lab_Arc"); }
  forms::Label& lab_Size() { return control<forms::Label>("lab_Size"); }
  forms::Label& lab_Entries() { return control<forms::Label>("lab_Entries"); }
  forms::ProgressBar& bar_Process() { return control<forms::ProgressBar>("bar_Process"); }

  // The arguments (the program's own by default, App.Command).
  std::string vCommand;
  bool vCommandGiven = false;
  // The folder and name the shortcut starts (the program's own by default).
  std::string vProgramFolder;
  std::string vProgramName;
  // The folder dialog's start folder (a setting).
  std::string vStartFolder = "C:\\";

  RunSettings vSettings;
  std::vector<std::string> vFailures;

  // What ends the program; the exit code of the run. Tests record it instead.
  std::function<void(int)> onEnd;
  // Called after every file, once the window shows it (tests picture or close the window there).
  std::function<void(int32_t)> onFile;

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;

 private:
  int run();
  int finish();

  bool building_ = false;
  bool closedByUser_ = false;
};

}  // namespace zrv::rastel
