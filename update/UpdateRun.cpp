/*
 * Drives one update from search to restart, and completes staged files at the next start. check
 * wraps run so that the window is hidden and downloads are removed after an error too. run gathers
 * candidates by mode: 0 fetches newer files into the engine's run folder, 2 fetches them into the
 * publish folder and takes what lies there, 1 takes a given folder. From there the modes share one
 * path: sort by target, test whether a file is newer, ask, install, report. Engine messages are
 * caught in lastError and reach errorPolicy through failed.
 */
#include "update/UpdateRun.h"

#include <filesystem>
#include <set>

#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/core/Signature.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/system/FileToolHost.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Object.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace zrv::pellor {

namespace fs = std::filesystem;
using stavik::cls_FileTool;

namespace {

const int32_t kMachine = static_cast<int32_t>(reg::LocalMachine);
// What a missing "DATE" counts as: earlier than any file.
constexpr Date kEarliest{-657434};

std::string fileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A missing date does not make a file newer: kEarliest plus one day is still before the local
// date, so isNewerBy returns false unless the versions decide. A missing local file counts as
// older regardless.
Date listedDate(const std::string& text) {
  return text.empty() ? kEarliest : stavik::cls_AppUpdateTag::tagDate(Variant(text));
}

// A decimal size; raises the conversion error for text that is no number.
double listedSize(const std::string& text) {
  // An empty size counts as 0, but other text raises, which ends the whole run through check.
  // Fifteen digits still fit a double exactly.
  if (text.empty()) return 0;
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15) raise(13);
  return std::stod(text);
}

std::string sizeText(double bytes) { return make<cls_FileTool>()->SIZEFORMAT(bytes); }

}  // namespace

// Decides what follows an error. Attended: the message is shown, and only a service run not
// started by hand may choose Retry, with yes assumed when there is no confirm dialog. Unattended:
// a service that is silent or not interactive gets Retry without a dialog. Everything else calls
// dialogs.end with 1 and, should that return, gives Ended.
ErrorOutcome errorPolicy(const std::string& message, const RunContext& context, const RunDialogs& dialogs) {
  auto end = [&] {
    if (dialogs.end) dialogs.end(1);
    return ErrorOutcome::Ended;
  };
  if (context.attended()) {
    if (dialogs.error) dialogs.error(message, "Fehler beim Update");
    if (context.isService && !context.manual) {
      const bool later =
          !dialogs.confirm || dialogs.confirm("Wollen Sie es sp\xE4ter erneut versuchen?", "Sp\xE4ter erneut versuchen?");
      if (later) {
        if (dialogs.done) dialogs.done("Der Vorgang wird zur n\xE4" "chsten geplanten Ausf\xFChrung erneut versucht.", "Fertig");
        return ErrorOutcome::Retry;
      }
      if (dialogs.error)
        dialogs.error(
            "Das Update wurde abgebrochen. W\xE4hrend dieser Arbeitssitzung wird nicht weiter versucht, Updates zu "
            "empfangen.",
            "Fehler!");
      return end();
    }
    if (dialogs.error) dialogs.error("Das Update wurde abgebrochen.", "Fehler!");
    return end();
  }
  if (context.isService && (context.silent || !context.interactive)) return ErrorOutcome::Retry;
  return end();
}

UpdateRun::UpdateRun(UpdateEngine& engine, RunContext context, RunDialogs dialogs, UpdateWindow* window)
    : window(window != nullptr ? *window : ownWindow_), engine_(engine), context_(context), dialogs_(std::move(dialogs)) {}

bool UpdateRun::say(const std::string& line) {
  if (engine_.trace) engine_.trace(line);
  return true;
}

// traced is true for messages the engine's fail has already written, which keeps them from
// appearing twice. Returns Failed whatever errorPolicy decided, after removing the downloads.
RunResult UpdateRun::failed(const std::string& message, bool traced) {
  if (!traced) say(message);
  window.stepAbort(-1);
  const ErrorOutcome outcome = errorPolicy(message, context_, dialogs_);
  // A checksum failure also shows what arrived, when the run goes on to show anything.
  if (outcome == ErrorOutcome::Retry && context_.attended() && !engine_.details.empty() && dialogs_.message)
    dialogs_.message(engine_.details, "Info");
  cleanUp();
  return RunResult::Failed;
}

// cleanUp_ holds only files fetched in mode 0, so the published files of mode 2 and the source
// folder of mode 1 are not deleted. Errors are ignored, and a second call finds an empty list.
void UpdateRun::cleanUp() {
  act("Bereinige tempor\xE4re Dateien...");
  std::error_code ec;
  for (const std::string& f : cleanUp_) {
    fs::remove(f, ec);
    fs::remove(f + ".minisig", ec);
  }
  cleanUp_.clear();
}

bool UpdateRun::newerOnServer(const ListingEntry& e, const std::string& target) {
  return isNewer(e.productVersion, listedDate(e.date), listedSize(e.size), target);
}

// Every file below folder but signatures; each must carry a valid signature beside it.
bool UpdateRun::signedCandidates(const std::string& folder, std::vector<std::string>& out) {
  std::error_code ec;
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string path = it->path().string();
    if (path.size() >= 8 && path.compare(path.size() - 8, 8, ".minisig") == 0) continue;
    found.push_back(path);
  }
  // All or nothing: out gets the files only after each signature held, so one bad file stops the
  // run. failed has then reported and cleaned up, and run just returns Failed.
  for (const std::string& f : found) {
    const stavik::signature::Result r = stavik::signature::checkFile(f);
    if (!r.valid()) {
      failed("Die Signatur der Datei '" + fileName(f) + "' ist ung\xFCltig und sie wird nicht installiert. (" + r.reason +
             ")");
      return false;
    }
  }
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

// Tells whether at least one file is newer than its namesake in folder. It stops at the first, and
// install later decides file by file.
bool UpdateRun::checkFiles(const std::vector<std::string>& files, const std::string& folder) {
  auto tool = make<cls_FileTool>();
  for (const std::string& f : files) {
    say("Pr\xFC" "fe Datei " + fileName(f) + "...");
    const std::string windows = path::toWindows(f);
    std::string version;
    try {
      version = tool->INFO(windows, 10).toString();
    } catch (const Error&) {
    }
    std::error_code ec;
    if (isNewer(version, tool->DATETIME(windows), static_cast<double>(fs::file_size(f, ec)), folder + fileName(f)))
      return true;
  }
  return false;
}

RunResult UpdateRun::check(const RunOptions& options) {
  RunResult result = RunResult::Failed;
  try {
    result = run(options);
  } catch (...) {
    // An error of the listing passes on; the window and the downloads do not stay behind.
    cleanUp();
    window.hide();
    throw;
  }
  window.hide();
  return result;
}

void UpdateRun::act(const std::string& line, bool clearProgress) {
  say(line);
  window.action(line, clearProgress);
}

RunResult UpdateRun::run(const RunOptions& options) {
  // The engine's messages go through this run's error policy.
  std::string lastError;
  // Puts the engine's callbacks back on every way out, exceptions included. The new ones hold this
  // and a reference to lastError, which is declared first and so outlives the restore; without it
  // the engine would keep a dangling reference after run returns.
  struct Restore {
    UpdateEngine& engine;
    std::function<void(const std::string&)> previous;
    std::function<void(const std::string&)> previousTrace;
    std::function<void(double)> previousReceived;
    UpdateWindow* previousBar;
    ~Restore() {
      engine.onError = std::move(previous);
      engine.trace = std::move(previousTrace);
      engine.onReceived = std::move(previousReceived);
      engine.checksumBar = previousBar;
    }
  } restore{engine_, engine_.onError, engine_.trace, engine_.onReceived, engine_.checksumBar};
  engine_.checksumBar = &window;
  engine_.onReceived = [this](double received) { window.progressX("", received); };
  // Holds a copy of the previous trace, as calling engine_.trace from inside would call this
  // function again without end. say goes through engine_.trace too, so its lines also reach the
  // window.
  engine_.trace = [this, trace = engine_.trace](const std::string& line) {
    if (trace) trace(line);
    window.action(line, false);
  };
  engine_.onError = [&lastError](const std::string& m) { lastError = m; };
  total_ = current_ = 0;
  cleanUp_.clear();
  std::vector<std::string> candidates;
  bool downloaded = false;
  const bool attended = context_.attended();
  auto ask = [&](const std::string& question) {
    say(question);
    return !dialogs_.confirm || dialogs_.confirm(question, "");
  };

  if (options.mode == 0 || options.mode == 2) {
    say("Suche nach aktuelleren Dateien im Web");
    if (context_.manual) {
      window.show();
      window.steps("Suche nach aktuelleren Dateien im Web", "Laden aktuellere Dateien herunter", "Installiere Dateien",
                   "");
      window.stepCurrent(0);
    }
    act("Lade XML-Listing herunter...", true);
    std::string text;
    if (!engine_.fetchText(options.base + "/corert/corert.xml", text))
      return failed("Download der Datei '" + options.base +
                    "/corert/corert.xml' fehlgeschlagen. \xDC" "berpr\xFC" "fen Sie Ihre Internetverbindung!");
    act("Lese XML-Datei...");
    const std::vector<ListingEntry> entries = readListing(text);
    act("\xDC" "berpr\xFC" "fe auf neuere Dateien...");
    // Mode 2 keeps the folders of SRC, mode 0 uses the last part only: "sub\a.dll" is compared
    // with "sub/a.dll" under folderPublish, or with "a.dll" in the system folder.
    auto targetOf = [&](const ListingEntry& e) {
      return options.mode == 2 ? options.folderPublish + e.src : engine_.folderOf(e.src) + fileName(e.src);
    };
    std::vector<const ListingEntry*> newer;
    int position = 0;
    for (const ListingEntry& e : entries) {
      window.progress("", ++position, static_cast<double>(entries.size()));
      std::string target = targetOf(e);
      std::replace(target.begin(), target.end(), '\\', '/');
      if (!newerOnServer(e, target)) continue;
      newer.push_back(&e);
      // Without a packed size half the full size is assumed: SIZE 3000 adds 1500 bytes. The same
      // rule advances current_ below, so the bar ends at total_.
      total_ += e.sizePacked.empty() ? listedSize(e.size) / 2 : listedSize(e.sizePacked);
    }
    // A total of 0, from no newer files or from missing sizes, skips the question. Returning here
    // needs no cleanUp, since nothing has been fetched yet.
    if (attended && total_ > 0 &&
        !ask("Es wurde ein Update der Talvor Rivi Dadudavado gefunden. Um die Aktualisierung durchzuf\xFChren m\xFCssen " +
             sizeText(total_) + " Daten heruntergeladen werden. Wollen Sie den Download jetzt starten?"))
      return RunResult::Declined;
    window.stepOk(0);
    if (attended && !window.visible()) {
      window.show();
      window.steps("Suche nach aktuelleren Dateien im Web", "Lade aktuellere Dateien herunter", "Installiere Dateien",
                   "");
      window.stepOk(0);
    }
    window.stepCurrent(1);
    act("Lade Dateien herunter...", true);
    for (const ListingEntry* e : newer) {
      say(sizeText(current_) + " von " + sizeText(total_));
      window.progress(sizeText(current_) + " von " + sizeText(total_), current_, total_);
      const std::string file = engine_.fetch(options.base, *e);
      if (file.empty()) return failed(lastError, true);
      current_ += e->sizePacked.empty() ? listedSize(e->size) / 2 : listedSize(e->sizePacked);
      if (options.mode == 0) {
        candidates.push_back(file);
        cleanUp_.push_back(file);
        continue;
      }
      downloaded = true;
      std::string target = options.folderPublish + e->src;
      std::replace(target.begin(), target.end(), '\\', '/');
      std::error_code ec;
      fs::create_directories(fs::path(target).parent_path(), ec);
      // The signature goes first and && stops there on failure, so a file is copied only once its
      // signature is in place. Both run folder copies are removed before the result is tested, so
      // they go in either case.
      const bool copied = cls_FileTool::copyFile(path::toWindows(file + ".minisig"), path::toWindows(target + ".minisig")) &&
                          cls_FileTool::copyFile(path::toWindows(file), path::toWindows(target));
      fs::remove(file, ec);
      fs::remove(file + ".minisig", ec);
      if (!copied)
        return failed("Auf die Datei '" + target +
                      "' kann nicht zugegriffen werden. Ihnen fehlen m\xF6glicherweise die n\xF6tigen Rechte.");
    }
    // Takes what lies below folderPublish, not just this run's downloads, so a file that was
    // already up to date there can still be installed.
    if (options.mode == 2 && !signedCandidates(options.folderPublish, candidates)) return RunResult::Failed;
    window.stepOk(1);
    window.stepCurrent(2);
  } else if (options.mode == 1) {
    say("Suche nach neuen Dateien auf dem Server");
    if (attended) {
      window.show();
      window.steps("Suche nach neuen Dateien auf dem Server", "Installiere Dateien", "", "");
      window.stepCurrent(0);
    }
    std::error_code ec;
    // Bypasses errorPolicy: a missing folder neither ends the program nor asks about a retry, and
    // it shows a dialog only for a run started by hand.
    if (options.folderUpdate.empty() || !fs::is_directory(options.folderUpdate, ec)) {
      const std::string message =
          "Das Update konnte nicht durchgef\xFChrt werden, da der Ordner, aus dem das Update bezogen werden soll, nicht "
          "oder nicht mehr existiert!";
      say(message);
      if (context_.manual && dialogs_.error) dialogs_.error(message, "Fehler!");
      return RunResult::Failed;
    }
    if (!signedCandidates(options.folderUpdate, candidates)) return RunResult::Failed;
    window.stepOk(-1);
    window.stepCurrent(1);
  }

  act("Verteile Dateien in Update-Arrays...", true);
  std::vector<std::string> lists[3];
  for (const std::string& c : candidates) lists[static_cast<int>(route(fileName(c)))].push_back(c);
  const EngineFolders& folders = engine_.folders();
  // Target's values index lists, so targets must keep the enum's order: System 0, Core 1, Resource
  // 2.
  const std::string* targets[3] = {&folders.system, &folders.core, &folders.resource};
  act("Pr\xFC" "fe Datei-Versionen", true);
  window.progress("", 0, 3);
  bool needed = false;
  for (int k = 0; k < 3 && !needed; ++k) {
    needed = checkFiles(lists[k], *targets[k]);
    window.progress("", k + 1, 3);
  }

  if (!needed) {
    cleanUp();
    window.stepOk(-1);
    // downloaded is set only in mode 2: an interactive service then reports, because files were
    // published although nothing needed installing here.
    if (context_.manual || (downloaded && context_.isService && context_.interactive)) {
      say("Rivi Dadudavado sind aktuell");
      if (dialogs_.done) dialogs_.done("Rivi Dadudavado sind aktuell", "Aktuell");
    }
    return RunResult::Current;
  }
  if (attended && !ask(total_ > 0 ? "Es wurde eine neuere Version der Core Component wurde heruntergeladen. M\xF6" "chten Sie "
                                    "das Update jetzt ausf\xFChren?"
                                  : "Es wurde eine neuere Version der Core Component gefunden. M\xF6" "chten Sie jetzt ein "
                                    "Update ausf\xFChren?")) {
    cleanUp();
    return RunResult::Declined;
  }
  act("Aktualisiere Dateien...", true);
  window.progress("", 0, 3);
  // One flag for all three folders: a single staged file in any of them makes the whole run wait
  // for a restart.
  bool restart = false;
  for (int k = 0; k < 3; ++k) {
    if (!engine_.install(lists[k], *targets[k], restart)) return failed(lastError, true);
    window.progress("", k + 1, 3);
  }
  cleanUp();
  window.stepOk(-1);
  if (restart) {
    if (attended) {
      // The question is left out only when forceReboot is set on an interactive service; the
      // reboot then follows directly. A refusal calls dialogs.end with 0, and the staged files
      // wait for the next start. An unattended run does not reboot from here.
      const bool ask_ = !(context_.forceReboot && context_.interactive && context_.isService);
      if (ask_ && !ask("Es ist ein Neustart notwendig, um das Update abzuschlie\xDF" "en! M\xF6" "chten Sie den Rechner jetzt "
                       "neustarten?")) {
        if (dialogs_.end) dialogs_.end(0);
        return RunResult::RestartPending;
      }
      if (dialogs_.reboot) dialogs_.reboot();
    }
    return RunResult::RestartPending;
  }
  if (context_.manual || (context_.isService && context_.interactive)) {
    say("Rivi Dadudavado wurden aktualisiert");
    if (dialogs_.done) dialogs_.done("Rivi Dadudavado wurden aktualisiert", "Aktuell");
  }
  return RunResult::Updated;
}

// ---- replacement at the next start ----

bool isOwnRunOnceCommand(const std::string& command, const std::string& regsvr32,
                         const std::vector<std::string>& targetFolders, std::string* target) {
  // Undoes registerCommand: with the tool /r, the command "/r" /s "/sys/a.dll" yields the path
  // /sys/a.dll, the name a.dll and the folder /sys/, which must equal a target folder character
  // for character, final "/" included. A subfolder does not match.
  const std::string head = "\"" + regsvr32 + "\" /s \"";
  if (regsvr32.empty() || command.size() <= head.size() + 1 || command.compare(0, head.size(), head) != 0 ||
      command.back() != '"')
    return false;
  const std::string path = command.substr(head.size(), command.size() - head.size() - 1);
  if (path.find('"') != std::string::npos || path.find('\0') != std::string::npos) return false;
  const std::string name = fileName(path);
  if (name.empty() || name == "." || name == "..") return false;
  const std::string folder = path.substr(0, path.size() - name.size());
  bool inside = false;
  for (const std::string& f : targetFolders) inside = inside || (!f.empty() && folder == f);
  if (!inside) return false;
  if (target) *target = path;
  return true;
}

// Works in two passes, files first and registration second, so a component is registered only
// after its new file is in place. Returns the number of files replaced, not of registrations. The
// folders must end in "/", because the paths found here are compared as text with those in the
// commands.
int applyPending(const std::vector<std::string>& targetFolders, const std::string& regsvr32,
                 const std::function<void(const std::string&)>& trace) {
  auto say = [&](const std::string& line) {
    if (trace) trace(line);
  };
  int replaced = 0;
  // Targets whose new file is still waiting; their RunOnce values are kept for a later start.
  std::set<std::string> stillStaged;
  for (const std::string& folder : targetFolders) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string staged = it->path().string();
      if (staged.size() <= 4 || staged.compare(staged.size() - 4, 4, ".rpl") != 0 || !it->is_regular_file(ec)) continue;
      const std::string target = staged.substr(0, staged.size() - 4);
      if (stavik::filetool::isHeld(target)) {
        stillStaged.insert(target);
        continue;
      }
      std::error_code renamed;
      fs::rename(staged, target, renamed);
      if (renamed) {
        stillStaged.insert(target);
        continue;
      }
      say("Ersetzt " + target);
      ++replaced;
    }
  }
  auto read = make<stavik::cls_RegistryRead>();
  reg::HKey key = 0;
  if (reg::openKey(reg::LocalMachine, kRunOnceKey, key) != reg::Success) return replaced;
  // Names are collected before any value is deleted, because deleting during an enumeration by
  // index shifts the rest and would skip values.
  std::vector<std::string> names;
  const std::string_view prefix = kRunOncePrefix;
  std::string valueName;
  for (uint32_t i = 0; reg::enumValue(key, i, valueName) == reg::Success; ++i)
    if (valueName.size() > prefix.size() && equalsNoCase(std::string_view(valueName).substr(0, prefix.size()), prefix))
      names.push_back(valueName);
  reg::closeKey(key);
  for (const std::string& name : names) {
    const std::string command = read->STRINGVAL(kMachine, std::string(kRunOnceKey) + "\\" + name, "", 4096);
    std::string target;
    if (!isOwnRunOnceCommand(command, regsvr32, targetFolders, &target) || stillStaged.count(target)) continue;
    say("Registriere " + target);
    try {
      Process p = Process::start({regsvr32, "/s", target});
      p.waitFor(std::chrono::seconds(30));
    } catch (const Error&) {
    }
    // The value goes whether registering worked, failed or ran out of time, so each command is
    // tried once.
    reg::HKey k = 0;
    if (reg::openKey(reg::LocalMachine, kRunOnceKey, k) == reg::Success) {
      reg::deleteValue(k, name);
      reg::closeKey(k);
    }
  }
  return replaced;
}

}  // namespace zrv::pellor
