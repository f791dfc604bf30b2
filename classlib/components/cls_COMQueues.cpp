/*
 * Works off folders in which the mere presence of a file is the order to do something, so what is
 * pending survives on disk between runs. Each operation starts by building a QueueRun, which
 * gathers the folders, the tool and the progress object from the centre. INSTALL and REMOVE first
 * take in loose or older files, then look for components in use and let askAccess decide how to
 * continue, and only after that change the store. UPDATE and FLAT put files into the queue folders
 * and hand over to these runs. COMPAT brings a second folder in line with the installed
 * components, and CLEAR deletes what is waiting.
 */
#include "classlib/components/cls_COMQueues.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_ProcessBatch.h"
#include "classlib/app/cls_ProcessErrors.h"
#include "classlib/components/ComStoreFiles.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMObjectTool.h"
#include "classlib/core/Enums.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_COMQueues, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMQueues;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.method("INSTALL", &C::INSTALL, {"pProcess", opt("pBatchCreate", true)});
  c.method("REMOVE", &C::REMOVE, {"pProcess", opt("pBatchCreate", true)});
  c.method("COMPAT", &C::COMPAT, {"pProcess", opt("pBatchCreate", true)});
  c.method("CLEAR", &C::CLEAR, {"pProcess", opt("pCreateBatch", true), opt("pClearAll", true)});
  c.method("UPDATE", &C::UPDATE, {"pProcess"});
  c.method("FLAT", &C::FLAT, {"pProcess", opt("pBatchCreate", true)});
}

namespace {

// What a queue run works with, taken from the centre at the start of the run.
struct QueueRun {
  // Strong references: the centre is linked weakly by the queue object, but stays alive until the
  // run ends.
  Ref<cls_COMCenter> centre;
  Ref<cls_COMFolders> folders;
  Ref<cls_COMObjectTool> tool;
  Ref<cls_FileTool> files;
  Ref<cls_Process> process;
  Ref<cls_ProcessBatch> batch;
  Ref<cls_ProcessErrors> errors;
  std::string ext;

  // A null progress object is replaced by a new one, so batch and errors can be used without a
  // test. A missing centre, folders object or tool raises before anything is touched.
  QueueRun(const WeakLink<cls_COMCenter>& parent, const Ref<cls_Process>& pProcess)
      : centre(parent.get()), files(mdl_Global::hFile()), process(pProcess ? pProcess : make<cls_Process>()) {
    if (!centre) raise(err::ObjectNotSet);
    folders = centre->FOLDERS();
    tool = centre->OBJECTTOOL();
    if (!folders || !tool) raise(err::ObjectNotSet);
    batch = process->BATCH();
    errors = process->ERRORS();
    ext = centre->EXTENSION;
  }

  // The full paths of the files of a folder matching the mask, in the file system's order.
  std::vector<std::string> list(const std::string& folder, const std::string& mask) const {
    // An empty path stands for a folder that is not set. Without this test the bare mask would
    // search the process's current directory, and CLEAR would delete what it found there.
    if (folder.empty()) return {};
    // The result is a finished list, so the loops may rename and delete files of the folder while
    // going through it.
    const Ref<cls_Collection> found = files->CONTENT(folder + mask, false, false, true);
    if (!found) return {};
    return found->items();
  }
  std::string nameOf(const std::string& file) const { return tool->NAME(file); }
  // Deletes a file with raising on; a failure becomes a warning and the run goes on.
  void deleteReported(const std::string& file, const char* description, const char* action) const {
    // Catches platform errors only; the text of the caught error is not passed on, the caller's
    // description takes its place.
    try {
      files->DELETE(file, true);
    } catch (const Error&) {
      errors->add(file, description, action, ID_ErrorCat_Warning);
    }
  }
  // A copy whose own failure is not reported.
  static void copyQuietly(const std::string& from, const std::string& to) {
    try {
      comstore::copyFile(from, to);
    } catch (...) {
    }
  }
};

}  // namespace

// Shows the errors collected so far and asks how to proceed. Retry makes the caller start its pass
// again, GoOn lets it continue with all jobs, including those in use, and Ended makes it return at
// once.
cls_COMQueues::AfterAccess cls_COMQueues::askAccess(const Ref<cls_Process>& pProcess) {
  const Ref<cls_COMCenter> centre = parent_.get();
  pProcess->ERRORS()->SHOW();
  const int32_t choice = mdl_Global::hdialog()->ACCESS("", "", "");
  switch (choice) {
    case ID_Access_Retry:
      return AfterAccess::Retry;
    case ID_Access_Restart:
      // Only sets a flag at the centre; the restart does not happen here. DOQUIT below works the
      // same way.
      if (centre) centre->DOREBOOT = true;
      // The caller returns right after Ended and does not reach its own DONE, so the batch is
      // closed here.
      pProcess->BATCH()->DONE();
      return AfterAccess::Ended;
    case ID_Access_Abort:
      pProcess->BATCH()->DONE();
      return AfterAccess::Ended;
    case ID_Access_Quit:
      if (centre) centre->DOQUIT = true;
      pProcess->BATCH()->DONE();
      return AfterAccess::Ended;
    default:
      return AfterAccess::GoOn;
  }
}

// ---- install queue ----

void cls_COMQueues::INSTALL(const Ref<cls_Process>& pProcess, bool pBatchCreate) {
  const QueueRun run(parent_, pProcess);
  const Ref<cls_COMObjectTool>& tool = run.tool;
  // Only a Retry comes back to the top. The folder is then read again, so jobs that were added or
  // taken away while the question was open are respected.
  for (;;) {
    run.batch->CLEAR();

    // Libraries dropped into the queue under their own name become jobs.
    for (const std::string& dropped : run.list(run.folders->INSTALL, "*.dll")) {
      // A file that cannot be accessed keeps its name and is tried again in the next run.
      if (!run.files->ACCESS(dropped)) {
        run.errors->add(dropped, "Zugriff auf Datei verweigert", "Die Datei wird \xFC" "bersprungen", ID_ErrorCat_Error);
        continue;
      }
      // True takes the registration away. This comes before the renaming, while the file still
      // exists under the path a registration would refer to.
      tool->registerOrReport(run.process, dropped, true);
      const std::string stem = cls_StringURL::noPostfix(dropped);
      try {
        // "tool.dll" becomes "tool." plus the store's extension, which is what the job list below
        // searches for.
        comstore::renameFile(dropped, stem + "." + run.ext);
      } catch (const Error&) {
        run.errors->add(dropped, "Datei konnte nicht umbenannt werden (Auftrag gleichen Namens vorhanden?)",
                        "Die Datei wird \xFC" "bersprungen", ID_ErrorCat_Error);
        continue;
      }
      // Export and import library are by-products of the linker that may lie beside a dropped
      // file. With false their absence is no error.
      run.files->DELETE(stem + ".exp", false);
      run.files->DELETE(stem + ".lib", false);
    }

    // Read after the renaming, so the dropped libraries are among the jobs of this same pass.
    const std::vector<std::string> jobs = run.list(run.folders->INSTALL, "*." + run.ext);
    // Without pBatchCreate only the announcements are left out; the work and the later CHECK calls
    // stay the same.
    if (pBatchCreate) {
      run.batch->INIT("\xDC" "berpr\xFC" "fe zu installierende COMs");
      for (const std::string& job : jobs) {
        const std::string name = run.nameOf(job);
        // The tool's EXISTS takes the path of the job but asks for the installed component of that
        // name, as do its ACCESS, REMOVE and FILENAME. The file tool's EXISTS tests exactly the
        // path it is given.
        if (tool->EXISTS(job)) run.batch->add("Entferne alte Version von " + name, Variant("remove:" + name));
        run.batch->add("Installiere " + name, Variant("income:" + name));
        run.batch->add("Entferne Installationsauftrag f\xFCr " + name, Variant("killcopy:" + name));
      }
    }

    // All jobs are tested before the first one is carried out, so the user can close the programs
    // concerned while the store is still unchanged.
    int inUse = 0;
    for (const std::string& job : jobs) {
      if (tool->EXISTS(job) && !tool->ACCESS(job)) {
        // The component in use stays installed for now, so its registration is renewed.
        tool->registerOrReport(run.process, tool->FILENAME(job), false);
        run.errors->add(job, "Komponente ist bereits vorhanden und zur Zeit in Verwendung",
                        "Aktualisierung kann nicht vorgenommen werden!", ID_ErrorCat_Error);
        ++inUse;
      }
    }
    if (inUse > 0) {
      const AfterAccess next = askAccess(run.process);
      if (next == AfterAccess::Retry) continue;
      if (next == AfterAccess::Ended) return;
    }

    // For each job the old component goes first, then the new file is copied, registered and
    // verified, and the job is deleted last. A failure to remove or copy ends the whole run, while
    // a failed verification costs only that one job.
    for (const std::string& job : jobs) {
      const std::string name = run.nameOf(job);
      const std::string installed = tool->FILENAME(job);
      // Stays null as long as the job may go on; a text set by the removal also skips the copy.
      const char* stopReason = nullptr;
      if (tool->EXISTS(job) && !tool->REMOVE(run.process, job, true)) stopReason = "Alte Komponente lie\xDF sich nicht entfernen!";
      if (!stopReason) {
        // A COPY that raises leaves this false and is treated like one that reports failure.
        bool copied = false;
        try {
          copied = tool->COPY(job, run.folders->CURRENT);
        } catch (const Error&) {
        }
        if (!copied) stopReason = "Komponente konnte nicht in den Datenbestand kopiert werden!";
      }
      if (stopReason) {
        // Whatever installed file of that name is left is registered again; this job and the
        // later ones wait for the next run.
        if (run.files->EXISTS(installed)) tool->registerOrReport(run.process, installed, false);
        run.errors->add(job, stopReason, "Vorgang wird abgebrochen", ID_ErrorCat_Error);
        run.batch->DONE();
        run.errors->SHOW();
        return;
      }
      tool->registerOrReport(run.process, installed, false);
      // Follows the registration because it tests its outcome. Only a verified component has its
      // "income" step checked.
      if (tool->VERIFY(job)) {
        run.batch->CHECK(Variant("income:" + name));
        // A read-only job could not be deleted on Windows and would be installed again by each
        // later run.
        run.files->ATTRIB(job, 0);
        run.deleteReported(job, "Installationsauftrag konnte nicht entfernt werden", "Datei bleibt in der Warteschlange");
        run.batch->CHECK(Variant("killcopy:" + name));
      } else {
        run.errors->add(job, "Die Komponente konnte nicht registriert werden, da die Verifizierung fehlschlug.",
                        "Die Komponente wurde entfernt", ID_ErrorCat_Error);
        // A refused component is no longer registered once its file is gone.
        tool->registerOrReport(run.process, installed, true);
        run.files->ATTRIB(installed, 0);
        run.deleteReported(installed, "Komponente konnte nicht entfernt werden", "Datei bleibt bestehen");
        // The refused job is deleted as well, or the next run would install and refuse it again.
        // As the old version was removed before the copy, a successful cleanup leaves no component
        // of that name installed.
        run.files->ATTRIB(job, 0);
        run.deleteReported(job, "Installationsauftrag konnte nicht entfernt werden", "Datei bleibt in der Warteschlange");
      }
    }
    run.batch->DONE();
    run.errors->SHOW();
    return;
  }
}

// ---- remove queue ----

void cls_COMQueues::REMOVE(const Ref<cls_Process>& pProcess, bool pBatchCreate) {
  const QueueRun run(parent_, pProcess);
  const Ref<cls_COMObjectTool>& tool = run.tool;
  for (;;) {
    run.batch->CLEAR();

    // With no older store set, the search would otherwise go to a "remove" folder relative to the
    // current directory.
    if (!run.folders->LEGACY.empty()) {
      for (const std::string& old : run.list(run.folders->LEGACY + "remove\\", "*.*")) {
        if (!run.files->ACCESS(old)) {
          run.errors->add(old, "Zugriff auf Datei verweigert", "Die Datei wird \xFC" "bersprungen", ID_ErrorCat_Error);
          continue;
        }
        // The registration is taken away while the file is still in its old place, before it is
        // copied and deleted.
        tool->registerOrReport(run.process, old, true);
        try {
          tool->COPY(old, run.folders->REMOVE);
        } catch (const Error&) {
        }
        run.deleteReported(old, "Datei konnte nicht entfernt werden", "Datei \xFC" "bersprungen");
      }
    }

    // Read after the transfer above, so removal jobs from the older store are handled in the same
    // pass.
    const std::vector<std::string> jobs = run.list(run.folders->REMOVE, "*." + run.ext);
    if (pBatchCreate) {
      run.batch->INIT("\xDC" "berpr\xFC" "fe zu entfernende COMs");
      for (const std::string& job : jobs) {
        const std::string name = run.nameOf(job);
        // The digit keeps the three steps of one component apart, since their ids otherwise share
        // the same name.
        run.batch->add("Entferne " + name, Variant("remove1:" + name));
        run.batch->add("Entferne Kompatiblit\xE4t von " + name, Variant("remove2:" + name));
        run.batch->add("Entferne Entfernungsauftrag " + name, Variant("remove3:" + name));
      }
    }

    int inUse = 0;
    for (const std::string& job : jobs) {
      // A job whose component is no longer installed cannot be in use and does not lead to the
      // question.
      if (tool->EXISTS(job) && !tool->ACCESS(job)) {
        run.errors->add(job, "Komponente ist zur Zeit in Verwendung", "Entfernen kann nicht vorgenommen werden!",
                        ID_ErrorCat_Error);
        ++inUse;
      }
    }
    if (inUse > 0) {
      const AfterAccess next = askAccess(run.process);
      if (next == AfterAccess::Retry) continue;
      if (next == AfterAccess::Ended) return;
    }

    for (const std::string& job : jobs) {
      // A failed removal does not stop the run as it does in INSTALL; the remaining jobs are still
      // tried. On success this loop does nothing more with the job.
      if (tool->REMOVE(run.process, job, true)) continue;
      run.errors->add(tool->FILENAME(job), "Zugriff verweigert.",
                      "Komponente konnte nicht entfernt werden - versuchen Sie es sp\xE4ter erneut.", ID_ErrorCat_Error);
      // The job goes, so later runs do not try again.
      run.deleteReported(job, "Entfernungsauftrag konnte nicht gel\xF6scht werden", "Datei \xFC" "bersprungen");
    }
    run.batch->DONE();
    run.errors->SHOW();
    return;
  }
}

// ---- compatibility folder ----

void cls_COMQueues::COMPAT(const Ref<cls_Process>& pProcess, bool pBatchCreate) {
  const QueueRun run(parent_, pProcess);
  // Refers to the string inside the folders object, which run keeps alive to the end of the
  // method.
  const std::string& compat = run.folders->COMPAT;
  // An empty path means there is no compatibility folder; the return comes before INIT, so the
  // batch stays untouched.
  if (compat.empty()) return;
  const std::string& current = run.folders->CURRENT;
  if (pBatchCreate) run.batch->INIT("\xDC" "berpr\xFC" "fe Kompatiblit\xE4tskomponenten");

  const std::vector<std::string> installed = run.list(current, "*." + run.ext);
  // Announces only what will be needed. With A unchanged, B different and C without a copy there
  // are three "check1" steps, one "checkc" for B and one "checka" for C.
  if (pBatchCreate) {
    for (const std::string& i : installed) {
      const std::string name = run.nameOf(i);
      run.batch->add("\xDC" "berp\xFC" "fe Kompat. von " + name, Variant("check1:" + i));
      const std::string copy = compat + cls_StringURL::file(i);
      if (run.files->EXISTS(copy)) {
        if (run.files->DIFFERENT(i, copy)) run.batch->add("Aktualisieren von Kompat. von " + name, Variant("checkc:" + i));
      } else {
        run.batch->add("Erstellen von Kompat. von " + name, Variant("checka:" + i));
      }
    }
  }
  // Taken before anything is copied, so copies created below are not in it. They need no test, as
  // their installed component has just been listed.
  const std::vector<std::string> copies = run.list(compat, "*." + run.ext);
  if (pBatchCreate) {
    for (const std::string& c : copies) {
      const std::string name = run.nameOf(c);
      run.batch->add("\xDC" "berp\xFC" "fe Ausgangs-Komponente zu " + name, Variant("check2:" + c));
      if (!run.files->EXISTS(current + cls_StringURL::file(c)))
        run.batch->add("Entfernen von alter Kompat. zu " + name, Variant("checkb:" + c));
    }
  }

  // Compares again instead of remembering the findings from above, so the work is the same when
  // pBatchCreate is false.
  for (const std::string& i : installed) {
    run.batch->CHECK(Variant("check1:" + i));
    const std::string copy = compat + cls_StringURL::file(i);
    if (run.files->EXISTS(copy)) {
      // Equal files are left alone, which also avoids a warning about a copy that is in use but
      // needs no change.
      if (!run.files->DIFFERENT(i, copy)) continue;
      if (run.files->ACCESS(copy)) {
        QueueRun::copyQuietly(i, copy);
        run.batch->CHECK(Variant("checkc:" + i));
      } else {
        run.batch->ERROR(Variant("checkc:" + i));
        run.errors->add(copy, "Zugriff verweigert.", "Kompatiblit\xE4t wurde nicht aktualisiert.", ID_ErrorCat_Warning);
      }
    } else {
      run.batch->CHECK(Variant("checka:" + i));
      QueueRun::copyQuietly(i, copy);
    }
  }
  // The opposite direction: a copy whose component is no longer installed is deleted, or reported
  // when it cannot be accessed.
  for (const std::string& c : copies) {
    run.batch->CHECK(Variant("check2:" + c));
    if (run.files->EXISTS(current + cls_StringURL::file(c))) continue;
    if (run.files->ACCESS(c)) {
      run.batch->CHECK(Variant("checkb:" + c));
      run.files->DELETE(c, false);
    } else {
      run.errors->add(c, "Zugriff verweigert", "Nicht mehr ben\xF6tigte Kompatiblit\xE4tskomponente konnte nicht entfernt werden",
                      ID_ErrorCat_Warning);
      run.batch->ERROR(Variant("checkb:" + c));
    }
  }
  run.batch->DONE();
  run.errors->SHOW();
}

// ---- emptying the queues ----

void cls_COMQueues::CLEAR(const Ref<cls_Process>& pProcess, bool pCreateBatch, bool pClearAll) {
  const QueueRun run(parent_, pProcess);
  std::vector<std::string> folders;
  // With pClearAll false the current queues keep their jobs and only the folders of the older
  // store are emptied.
  if (pClearAll) {
    folders.push_back(run.folders->INSTALL);
    folders.push_back(run.folders->REMOVE);
  }
  if (!run.folders->LEGACY.empty()) {
    const std::string& legacy = run.folders->LEGACY;
    // Each name ends with a separator because list joins the mask directly to it.
    for (const char* sub : {"INCOME\\", "REMOVE\\", "TOOLS\\", "RESOURCE\\", "TRASH\\"}) folders.push_back(legacy + sub);
  }
  if (pCreateBatch) {
    run.batch->INIT("Leere Warteschlangen");
    // The ids count from 1 in the order of the folder list, so the first folder is "C1". The loop
    // below builds them the same way and must keep that order.
    for (size_t k = 0; k < folders.size(); ++k)
      run.batch->add("\xDC" "berpr\xFC" "fe '" + cls_StringURL::pathLast(folders[k]) + "'", Variant("C" + std::to_string(k + 1)));
  }
  // All files are collected before the first is deleted, so every deletion can be announced
  // beforehand.
  std::vector<std::string> doomed;
  for (size_t k = 0; k < folders.size(); ++k) {
    std::vector<std::string> found = run.list(folders[k], "*.*");
    if (pCreateBatch) run.batch->CHECK(Variant("C" + std::to_string(k + 1)));
    doomed.reserve(doomed.size() + found.size());
    doomed.insert(doomed.end(), found.begin(), found.end());
  }
  // These steps are added whatever pCreateBatch says. Numbering runs on across folders: with two
  // files in the first and one in the second, the latter is "R:3".
  for (size_t n = 0; n < doomed.size(); ++n)
    run.batch->add("Entferne " + cls_StringURL::pathLast(doomed[n]) + "\\" + cls_StringURL::file(doomed[n]),
                   Variant("R:" + std::to_string(n + 1)));
  for (size_t n = 0; n < doomed.size(); ++n) {
    const std::string id = "R:" + std::to_string(n + 1);
    // With false a failure comes back as a result and does not raise, so one locked file does not
    // keep the others from being deleted.
    if (run.files->DELETE(doomed[n], false)) {
      run.batch->CHECK(Variant(id));
    } else {
      run.batch->ERROR(Variant(id));
      run.errors->add(doomed[n], "Zugriff verweigert", "Datei \xFC" "bersprungen", ID_ErrorCat_Warning);
    }
  }
  run.batch->DONE();
  run.errors->SHOW();
}

// ---- update queue ----

void cls_COMQueues::UPDATE(const Ref<cls_Process>& pProcess) {
  const QueueRun run(parent_, pProcess);
  std::string source = run.folders->UPDATE;
  // Remembers where the source came from, because source itself is filled by the dialog and would
  // no longer tell.
  const bool picked = source.empty();
  if (picked) {
    source = mdl_Global::hdialog()->FOLDER("Komponenten aktualisieren von...", "c:\\", "", Variant(""), "", true);
    // A cancelled dialog ends the call before the batch is started and without running the install
    // queue.
    if (source.empty()) return;
  }
  std::vector<std::string> offers;
  run.batch->INIT("Installiere Komponenten");
  if (!run.files->ISPATH(source)) {
    offers.push_back(source);
  } else {
    run.batch->add("Suche Dateien...", Variant("SEARCH"));
    // The extension is checked only for a folder; a single file given as source is offered as it
    // is.
    offers = run.list(cls_COMFolders::rootOf(source), "*." + run.ext);
    run.batch->CHECK(Variant("SEARCH"));
  }
  for (const std::string& o : offers) run.batch->add("\xDC" "berpr\xFC" "fe " + run.nameOf(o), Variant("CHECK:" + o));
  for (const std::string& o : offers) {
    const std::string installed = run.folders->CURRENT + cls_StringURL::file(o);
    // The order matters: NEWER is asked only when an installed file exists to compare with.
    const bool newer = !run.files->EXISTS(installed) || run.files->NEWER(o, installed) == ID_FileCompare_FirstIsNewer;
    if (newer) {
      run.batch->CHECK(Variant("CHECK:" + o));
      run.batch->add("Kopiere " + run.nameOf(o), Variant("COPY:" + o));
      bool copied = false;
      try {
        // Goes into the install queue and not into the store, so the replacement itself is left to
        // the INSTALL run at the end.
        copied = run.tool->COPY(o, run.folders->INSTALL);
      } catch (const Error&) {
      }
      if (copied) {
        run.batch->CHECK(Variant("COPY:" + o));
      } else {
        run.batch->ERROR(Variant("COPY:" + o));
        run.errors->add(o, "Datei konnte nicht kopiert werden", "Datei wurde \xFC" "bersprungen", ID_ErrorCat_Warning);
      }
    }
    // The update queue is consumed; a folder the user picked keeps its files.
    if (!picked && !run.files->DELETE(o, false))
      run.errors->add(o, "Alte Datei konnte nicht entfernt werden", "Datei wurde \xFC" "bersprungen", ID_ErrorCat_Warning);
  }
  run.batch->DONE();
  run.errors->SHOW();
  // Passes run.process and not pProcess, so a progress object created for this run is used on. The
  // run takes place even when nothing was newer, and then handles jobs already waiting.
  run.centre->QUEUES()->INSTALL(run.process, true);
}

// ---- flat store ----

void cls_COMQueues::FLAT(const Ref<cls_Process>&, bool) { flatWith(make<cls_Process>(), {}); }

// Treats the files in the centre's PATH as the wanted state and queues the differences. With A and
// B there and B and C installed, A goes into the install queue and C into the removal queue, while
// B is queued only if UPDATE answers true for it. FLAT comes here with a new progress object and
// nothing left out.
void cls_COMQueues::flatWith(const Ref<cls_Process>& pProcess, const std::set<std::string>& pLeftOut) {
  const QueueRun run(parent_, pProcess);
  const std::string& root = run.centre->PATH;
  const std::string& current = run.folders->CURRENT;
  // Compares without regard to case, as Windows paths do; a lookup in the set itself would be
  // case-sensitive. The entries have to be full paths, since they are compared with the paths from
  // list.
  auto leftOut = [&pLeftOut](const std::string& file) {
    for (const std::string& f : pLeftOut)
      if (equalsNoCase(f, file)) return true;
    return false;
  };
  for (const std::string& wanted : run.list(root, "*." + run.ext)) {
    // A file left out still lies in the root folder, so the second loop does not take its
    // component for a removed one.
    if (leftOut(wanted)) continue;
    // Caught for each file separately, so one that cannot be handled does not keep the others from
    // being queued.
    try {
      if (run.files->UPDATE(wanted, current + cls_StringURL::file(wanted)))
        QueueRun::copyQuietly(wanted, run.folders->INSTALL + cls_StringURL::file(wanted));
    } catch (...) {
    }
  }
  for (const std::string& installed : run.list(current, "*." + run.ext)) {
    try {
      // Only the presence of the name counts here, not date or content.
      if (!run.files->EXISTS(root + cls_StringURL::file(installed)))
        QueueRun::copyQuietly(installed, run.folders->REMOVE + cls_StringURL::file(installed));
    } catch (...) {
    }
  }
  const Ref<cls_COMQueues> queues = run.centre->QUEUES();
  // Both runs share one progress object, so problems of the removal and of the installation go to
  // the same error list. Each run clears the batch at its start, so the steps of the second follow
  // on an emptied one.
  queues->REMOVE(run.process, true);
  queues->INSTALL(run.process, true);
}

}  // namespace zrv::stavik
