// One update run (all three modes) over the engine, the error policy of the update program, and
// the applier that finishes staged replacements at the program's next start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/UpdateEngine.h"
#include "update/UpdateWindow.h"

namespace zrv::pellor {

// What a run may show and how it ends the program; the program's window and dialogs fill these in,
// tests give recorders. Unset members show nothing (questions answer "Yes").
struct RunDialogs {
  std::function<bool(const std::string& question, const std::string& title)> confirm;
  std::function<void(const std::string& message, const std::string& title)> error;
  std::function<void(const std::string& message, const std::string& title)> done;
  // A plain message with an OK button and no icon.
  std::function<void(const std::string& message, const std::string& title)> message;
  // Ends the program at once (App.End with the code); tests record instead.
  std::function<void(int32_t code)> end;
  // Restarts the machine (not forced); unset leaves the restart to the user.
  std::function<void()> reboot;
};

// How the process runs: the update program's service state.
struct RunContext {
  bool manual = false;
  bool isService = false;
  bool interactive = false;
  bool silent = false;
  bool forceReboot = false;
  // A run that may show dialogs.
  bool attended() const { return manual || (isService && interactive && !silent); }
};

enum class ErrorOutcome { Retry, Ended };

// The error policy: shows what the context allows and either lets the service retry at its next
// interval or ends the program with exit code 1.
ErrorOutcome errorPolicy(const std::string& message, const RunContext& context, const RunDialogs& dialogs);

enum class RunResult { Current, Updated, RestartPending, Declined, Failed };

struct RunOptions {
  int32_t mode = 0;
  std::string base;           // the update server's base address
  std::string folderUpdate;   // mode 1: host folder ending with "/"
  std::string folderPublish;  // mode 2: host folder ending with "/"
};

class UpdateRun {
 public:
  // window: the program's window state, kept across runs; none gives the run one of its own.
  UpdateRun(UpdateEngine& engine, RunContext context, RunDialogs dialogs, UpdateWindow* window = nullptr);
  RunResult check(const RunOptions& options);

 private:
  UpdateWindow ownWindow_;

 public:
  // The update window's state; the program's form shows it, a run without a form drives it hidden.
  UpdateWindow& window;

  double downloadTotal() const { return total_; }
  double downloadCurrent() const { return current_; }

 private:
  RunResult run(const RunOptions& options);
  bool say(const std::string& line);
  void act(const std::string& line, bool clearProgress = false);
  RunResult failed(const std::string& message, bool traced = false);
  bool newerOnServer(const ListingEntry& e, const std::string& target);
  bool signedCandidates(const std::string& folder, std::vector<std::string>& out);
  bool checkFiles(const std::vector<std::string>& files, const std::string& folder);
  void cleanUp();

  UpdateEngine& engine_;
  RunContext context_;
  RunDialogs dialogs_;
  double total_ = 0, current_ = 0;
  std::vector<std::string> cleanUp_;
};

// The RunOnce values this engine wrote: "Talvor Register After Update " + n whose command is the
// registration tool, "/s" and one quoted path inside one of the target folders. True with the
// path for such a command.
bool isOwnRunOnceCommand(const std::string& command, const std::string& regsvr32,
                         const std::vector<std::string>& targetFolders, std::string* target = nullptr);

// Called first at every start of the update program: renames each "<file>.rpl" in the target
// folders over its file once nothing holds that file, then runs and deletes this engine's RunOnce
// values whose target is no longer staged. Nothing else under the key is touched. The number of
// files replaced.
int applyPending(const std::vector<std::string>& targetFolders, const std::string& regsvr32,
                 const std::function<void(const std::string&)>& trace = {});

}  // namespace zrv::pellor
