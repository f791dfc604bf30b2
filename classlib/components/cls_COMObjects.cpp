/*
 * Turns the user's selection, or a file or folder he names, into files in the queue folders and
 * then lets the centre's queue object work them off. Adding and updating get their offers from
 * chooseSource, while removing, resetting and reanimating have to pass guardAndAsk first. Folders,
 * tools and queues are reached through the weakly linked centre, so PARENT must be set before an
 * operation is called. Copies have to lie in the queue folder before the run starts, because the
 * run reads its jobs from there. The other methods show windows, two of which are created on first
 * use and then kept.
 */
#include "classlib/components/cls_COMObjects.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_ProcessBatch.h"
#include "classlib/app/cls_ProcessErrors.h"
#include "classlib/components/cls_COMCache.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/cls_COMObjectTool.h"
#include "classlib/components/cls_COMQueues.h"
#include "classlib/components/frm_COMDependency.h"
#include "classlib/components/frm_COMObjects.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

// The default values repeat those of the declarations in the header, so both places have to change
// together.
ZRV_CLASS(cls_COMObjects, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMObjects;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("VISIBLE", &C::VISIBLE);
  c.propSet("SELECTED", &C::SELECTED, &C::setSELECTED);
  c.field("CURRENT", &C::CURRENT);
  c.method("OVERVIEW", &C::OVERVIEW);
  c.method("REMOVE", &C::REMOVE, {"pProcess"});
  c.method("INSTALL", &C::INSTALL, {"pProcess", opt("pUpdateFileOrPath", ""), opt("pCacheCheck", true)});
  c.method("REDO", &C::REDO, {"pProcess"});
  c.method("REANIMATE", &C::REANIMATE, {"pProcess"});
  c.method("INFO", &C::INFO);
  c.method("UPDATE", &C::UPDATE, {"pProcess", opt("pUpdateFileOrPath", ""), opt("pCacheCheck", true)});
  c.method("DEPENDENCIES", &C::DEPENDENCIES);
  c.method("DIALOG", &C::DIALOG,
           {opt("pTitle", ""), opt("pDialogToShow", static_cast<int32_t>(ID_COMDialog_Manager)), opt("pFlags")});
}

namespace {

// The literal is split because a hex escape takes in every hex digit that follows: written in one
// piece, the b and e of "bersprungen" would become part of the character code. The same split
// appears wherever such a letter follows an escape.
constexpr const char* kOpsSkipped = "Datei wurde \xFC" "bersprungen";
constexpr const char* kOpsNotCopied = "Datei konnte nicht kopiert werden";

// Turns the weak link into a strong reference, which keeps the centre alive until the calling
// operation ends. A centre without its folders object counts as not set, so callers may use
// FOLDERS() without a test.
Ref<cls_COMCenter> opsCentre(const WeakLink<cls_COMCenter>& link) {
  Ref<cls_COMCenter> centre = link.get();
  if (!centre || !centre->FOLDERS()) raise(err::ObjectNotSet);
  return centre;
}

// The operations that take a progress object cannot run without one.
void opsRequireProcess(const Ref<cls_Process>& pProcess) {
  if (!pProcess) raise(err::ObjectNotSet);
}

// Cuts spaces only, tabs stay. For " ab " first is 1 and the last non-space is 2, so two
// characters are kept. Text of nothing but spaces has to return early, since npos is no valid
// start for substr.
std::string opsTrimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The object tool's copy into a folder, a raised file error counting as a failed copy.
bool opsCopyInto(const Ref<cls_COMObjectTool>& tool, const std::string& file, const std::string& folder) {
  // Only a platform error is turned into false; any other exception still ends the operation.
  try {
    return tool->COPY(file, folder);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

cls_COMObjects::cls_COMObjects() = default;
cls_COMObjects::~cls_COMObjects() = default;

// Also replaces a null handed to setSELECTED, so the other methods can use the result without
// testing it.
Ref<cls_Collection> cls_COMObjects::SELECTED() {
  if (!selected_) selected_ = make<cls_Collection>();
  return selected_;
}

// A copy of the entries, so a loop over it is not disturbed when a window changes the selection
// meanwhile.
std::vector<std::string> cls_COMObjects::selection() { return SELECTED()->items(); }

// Puts the number between the two text parts: three selected components make REMOVE ask "... 3
// COM/s entfernen wollen?". The parts therefore bring their own spaces.
bool cls_COMObjects::guardAndAsk(const std::string& pQuestionStart, const std::string& pQuestionEnd) {
  const int32_t n = SELECTED()->count();
  const Ref<cls_Dialog> dialog = mdl_Global::hdialog();
  if (n == 0) {
    dialog->ERRMSG("Sie m\xFCssen erst mindestens eine Komponente ausw\xE4hlen!", "Fehler");
    OVERVIEW();
    return false;
  }
  // Every answer other than No lets the operation go on.
  return dialog->CONFIRM(pQuestionStart + std::to_string(n) + pQuestionEnd, "", Variant(""), false) !=
         ID_MessageSel_No;
}

// Leaves chosen false on a cancelled dialog or an unusable path, and the callers then stop before
// touching the queue. A folder without matching files is still a valid choice: chosen is true and
// offers is empty, so INSTALL goes on to run the queue.
cls_COMObjects::Source cls_COMObjects::chooseSource(const Ref<cls_Process>& pProcess,
                                                    const std::string& pUpdateFileOrPath, const char* pTitle) {
  Source source;
  const Ref<cls_Dialog> dialog = mdl_Global::hdialog();
  std::string path = pUpdateFileOrPath;
  // The dialog appears only when the caller gave no path; an empty answer from it is a cancel.
  if (path.empty()) path = dialog->FOLDER(pTitle, "c:\\", "", Variant(""), "", true);
  if (path.empty()) return source;
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  const bool folder = files->ISPATH(path);
  // Neither a folder nor a file: nothing could be offered from it.
  if (!folder && !files->EXISTS(path)) {
    dialog->ERRMSG("Die Angabe '" + path + "' ist zum Hinzuf\xFCgen von Komponenten ungeeignet.", "");
    return source;
  }
  source.chosen = true;
  if (!folder) {
    // A single file is offered as it was given; the mask with the store's extension is applied to
    // folders only.
    source.offers.push_back(path);
    return source;
  }
  source.folder = true;
  const Ref<cls_ProcessBatch> batch = pProcess->BATCH();
  batch->INIT("Installiere Komponenten");
  batch->add("Suche Dateien...", Variant("SEARCH"));
  // A folder without its final separator would otherwise join the mask to its own name.
  const std::string mask = cls_COMFolders::rootOf(path) + "*." + opsCentre(parent_)->EXTENSION;
  // A search that returns no collection leaves the offers empty.
  if (const Ref<cls_Collection> found = files->CONTENT(mask, false, false, true)) source.offers = found->items();
  batch->CHECK(Variant("SEARCH"));
  return source;
}

// ---- windows ----

Ref<forms::Form> cls_COMObjects::newManagerWindow() { return make<frm_COMObjects>(); }

Ref<forms::Form> cls_COMObjects::newDependencyWindow() { return make<frm_COMDependency>(); }

// A window that is not a ComListWindow is shown without a centre, and in that case a missing
// centre does not raise.
void cls_COMObjects::showWindow(const Ref<forms::Form>& pWindow, bool pModal) {
  // The window reads the store from its centre as it loads.
  if (const auto window = std::dynamic_pointer_cast<ComListWindow>(pWindow)) window->setPARENT(opsCentre(parent_));
  pWindow->show(pModal);
  // A modal call comes back only after the window was closed, so there is nothing left to focus
  // then.
  if (!pModal) pWindow->SetFocus();
}

// The raise of opsCentre for a missing centre is swallowed here too. The window is stored before
// it is shown, so a failed attempt keeps it and the next call tries the same one again.
// guardAndAsk relies on this not raising when it returns false after its message.
void cls_COMObjects::OVERVIEW() {
  // A window that cannot be shown is not reported.
  try {
    if (!manager_) manager_ = newManagerWindow();
    showWindow(manager_, false);
  } catch (...) {
  }
}

// Opens the kept dependency window and asks it to select the first chosen component. The three
// steps are caught separately, so an unreadable selection still opens the window.
void cls_COMObjects::DEPENDENCIES() {
  std::string first;
  try {
    // The collection counts from 1.
    if (SELECTED()->count() > 0) first = SELECTED()->ITEM(1);
  } catch (...) {
  }
  try {
    if (!dependency_) dependency_ = newDependencyWindow();
    showWindow(dependency_, false);
  } catch (...) {
  }
  // An entry " c:\com\a " is sent as "C:\COM\A"; a blank one sends nothing and just leaves the
  // window open.
  const std::string wanted = upper(opsTrimmed(first));
  if (wanted.empty() || !dependency_) return;
  try {
    // Sent after showing, because the window reads the store while it loads.
    if (const auto list = std::dynamic_pointer_cast<ComListWindow>(dependency_))
      list->COMMAND("SELECT", Variant(wanted), Variant::missing(), Variant::missing(), Variant::missing());
  } catch (...) {
  }
}

// Works on a new window and not on the kept one, so an overview that is already open stays as it
// is. Unlike OVERVIEW, a failure to show reaches the caller.
void cls_COMObjects::DIALOG(const std::string&, int32_t, const ObjectRef&) {
  const Ref<forms::Form> window = newManagerWindow();
  if (!window) return;
  showWindow(window, true);
  try {
    // A window that was merely hidden is still loaded at this point. No member refers to it, so it
    // is unloaded before the last reference goes.
    if (window->loaded()) window->unloadForm();
  } catch (...) {
  }
}

// ---- removal ----

void cls_COMObjects::REMOVE(const Ref<cls_Process>& pProcess) {
  // Checked before the question, so the user is not asked about an operation that cannot run.
  opsRequireProcess(pProcess);
  const Ref<cls_COMCenter> centre = opsCentre(parent_);
  if (!guardAndAsk("Sind Sie sicher, da\xDF Sie ", " COM/s entfernen wollen?")) return;
  const Ref<cls_COMObjectTool> tool = centre->OBJECTTOOL();
  const Ref<cls_ProcessBatch> batch = pProcess->BATCH();
  batch->INIT("Entferne Komponenten");
  for (const std::string& s : selection()) {
    batch->add("Erstelle Entfernungsauftrag f\xFCr " + tool->NAME(s), Variant("remove:" + cls_StringURL::file(s)));
    // With false the tool only leaves a job in the removal queue; the queue run calls the same
    // method with true to take the component out.
    tool->REMOVE(pProcess, s, false);
  }
  centre->QUEUES()->REMOVE(pProcess, true);
  pProcess->ERRORS()->SHOW();
}

// ---- adding and updating ----

void cls_COMObjects::INSTALL(const Ref<cls_Process>& pProcess, const std::string& pUpdateFileOrPath,
                             bool pCacheCheck) {
  opsRequireProcess(pProcess);
  const Ref<cls_COMCenter> centre = opsCentre(parent_);
  const Source source = chooseSource(pProcess, pUpdateFileOrPath, "Komponenten hinzuf\xFCgen aus...");
  if (!source.chosen) return;
  const Ref<cls_COMObjectTool> tool = centre->OBJECTTOOL();
  // This INSTALL is the path of the queue folder; the INSTALL of QUEUES() further down is the run
  // that empties it.
  const std::string queue = centre->FOLDERS()->INSTALL;
  const Ref<cls_ProcessBatch> batch = pProcess->BATCH();
  const Ref<cls_ProcessErrors> errors = pProcess->ERRORS();
  if (!source.folder) {
    // Reported by the queue run that follows, as the copies of a folder are.
    if (!opsCopyInto(tool, source.offers.front(), queue))
      errors->add(source.offers.front(), kOpsNotCopied, kOpsSkipped, ID_ErrorCat_Warning);
  } else {
    // All copies are announced before the first one starts, so the list of steps is complete from
    // the beginning. The id with the full path ties each announcement to its later CHECK or ERROR.
    for (const std::string& offer : source.offers)
      batch->add("Kopiere " + tool->NAME(offer), Variant("COPY:" + offer));
    for (const std::string& offer : source.offers) {
      if (opsCopyInto(tool, offer, queue)) {
        batch->CHECK(Variant("COPY:" + offer));
      } else {
        batch->ERROR(Variant("COPY:" + offer));
        errors->add(offer, kOpsNotCopied, kOpsSkipped, ID_ErrorCat_Warning);
      }
    }
    batch->DONE();
  }
  // The run takes whatever lies in the install queue, including jobs left by earlier calls, and it
  // also takes place when no copy succeeded.
  centre->QUEUES()->INSTALL(pProcess, true);
  // Comes after the run, since only then does the store hold the new files.
  if (pCacheCheck) centre->CACHE()->CHECK(pProcess);
}

void cls_COMObjects::UPDATE(const Ref<cls_Process>& pProcess, const std::string& pUpdateFileOrPath,
                            bool pCacheCheck) {
  opsRequireProcess(pProcess);
  const Ref<cls_COMCenter> centre = opsCentre(parent_);
  const Source source = chooseSource(pProcess, pUpdateFileOrPath, "Komponenten aktualisieren von...");
  if (!source.chosen) return;
  const Ref<cls_COMObjectTool> tool = centre->OBJECTTOOL();
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  const std::string installed = centre->FOLDERS()->CURRENT;
  const std::string queue = centre->FOLDERS()->INSTALL;
  const Ref<cls_ProcessBatch> batch = pProcess->BATCH();
  const Ref<cls_ProcessErrors> errors = pProcess->ERRORS();
  // For a folder chooseSource has already started the batch and entered its search step.
  if (!source.folder) batch->INIT("Installiere Komponenten");
  for (const std::string& offer : source.offers)
    batch->add("\xDC" "berpr\xFC" "fe " + tool->NAME(offer), Variant("CHECK:" + offer));

  // The jobs this call put into the install queue, so that a "no" takes back exactly these.
  std::vector<std::string> made;
  for (const std::string& offer : source.offers) {
    // Folder and file name are joined directly, so the paths in FOLDERS() must end with a
    // separator.
    const std::string target = installed + cls_StringURL::file(offer);
    // A component that is not installed counts as newer without a comparison, which would need
    // both files.
    bool newer = !files->EXISTS(target);
    if (!newer) {
      try {
        newer = files->NEWER(offer, target) == ID_FileCompare_FirstIsNewer;
      } catch (const Error&) {
        // When the dates cannot be compared the offer is treated as not newer and the installed
        // file stays.
        newer = false;
      }
    }
    if (!newer) continue;
    batch->CHECK(Variant("CHECK:" + offer));
    batch->add("Kopiere " + tool->NAME(offer), Variant("COPY:" + offer));
    if (opsCopyInto(tool, offer, queue)) {
      batch->CHECK(Variant("COPY:" + offer));
      // Entered only after a successful copy, so a "no" does not try to delete a job that was
      // never written.
      made.push_back(queue + cls_StringURL::file(offer));
    } else {
      batch->ERROR(Variant("COPY:" + offer));
      errors->add(offer, kOpsNotCopied, kOpsSkipped, ID_ErrorCat_Warning);
    }
  }
  batch->DONE();
  // Failed copies are shown before the question, whose number covers the successful ones: of five
  // offers with three newer and one failed copy, the user is asked about two.
  errors->SHOW();

  const Ref<cls_Dialog> dialog = mdl_Global::hdialog();
  if (made.empty()) {
    dialog->DONE("Es wurden keine neueren Dateien gefunden.", "", false);
    // Ends without a queue run, so jobs waiting from earlier calls stay where they are.
    return;
  }
  const int32_t answer = dialog->CONFIRM("Es wurde/n " + std::to_string(made.size()) +
                                             " Komponente/n gefunden. Klicken Sie auf 'OK' um die Dateien jetzt zu "
                                             "installieren",
                                         "Suche beendet", Variant(""), false);
  if (answer == ID_MessageSel_No) {
    for (const std::string& job : made) {
      // Windows refuses to delete a read-only file, and a copy can take that attribute over from
      // its source.
      files->ATTRIB(job, 0);
      if (!files->DELETE(job, false))
        errors->add(job, "Installationsauftrag konnte nicht entfernt werden", "Datei bleibt in der Warteschlange",
                    ID_ErrorCat_Warning);
    }
    errors->SHOW();
    return;
  }
  centre->QUEUES()->INSTALL(pProcess, true);
  if (pCacheCheck) centre->CACHE()->CHECK(pProcess);
}

// ---- earlier versions and fresh installs ----

void cls_COMObjects::REDO(const Ref<cls_Process>& pProcess) {
  opsRequireProcess(pProcess);
  const Ref<cls_COMCenter> centre = opsCentre(parent_);
  if (!guardAndAsk("Sind Sie sicher, da\xDF Sie ", " COM/s auf die letzte gespeicherte Version zur\xFC" "cksetzen wollen?"))
    return;
  const Ref<cls_COMObjectTool> tool = centre->OBJECTTOOL();
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  const std::string trash = centre->FOLDERS()->TRASH;
  const std::string queue = centre->FOLDERS()->INSTALL;
  const Ref<cls_ProcessBatch> batch = pProcess->BATCH();
  batch->INIT("Suche Vorg\xE4ngerversionen");
  // A component without a trash copy has no earlier version and is passed over silently.
  std::vector<std::string> earlier;
  // Without the test for an empty trash path the bare file name would be looked up in the
  // process's current directory.
  for (const std::string& s : selection())
    if (!trash.empty() && files->EXISTS(trash + cls_StringURL::file(s))) earlier.push_back(s);
  for (const std::string& s : earlier)
    batch->add("Setze " + tool->NAME(s) + " zur\xFC" "ck", Variant("REDO:" + tool->NAME(s)));
  for (const std::string& s : earlier) {
    const std::string id = "REDO:" + tool->NAME(s);
    if (opsCopyInto(tool, trash + cls_StringURL::file(s), queue)) {
      batch->CHECK(Variant(id));
    } else {
      // The message names the selected component, not the trash copy that could not be read.
      pProcess->ERRORS()->add(s, "Zur\xFC" "cksetzen nicht m\xF6glich, da Zugriff verweigert.", kOpsSkipped,
                              ID_ErrorCat_Warning);
      batch->ERROR(Variant(id));
    }
  }
  batch->DONE();
  // Also runs when no earlier version was found, and then works off whatever else is waiting in
  // the queue.
  centre->QUEUES()->INSTALL(pProcess, true);
  centre->CACHE()->CHECK(pProcess);
}

void cls_COMObjects::REANIMATE(const Ref<cls_Process>& pProcess) {
  opsRequireProcess(pProcess);
  const Ref<cls_COMCenter> centre = opsCentre(parent_);
  if (!guardAndAsk("Sind Sie sicher, da\xDF Sie ",
                   " COM/s wiederbeleben m\xF6" "chten? Dadurch werden die Komponenten kurrzeitig entfernt und wieder "
                   "hinzugef\xFCgt."))
    return;
  const Ref<cls_COMObjectTool> tool = centre->OBJECTTOOL();
  const std::string installed = centre->FOLDERS()->CURRENT;
  const std::string queue = centre->FOLDERS()->INSTALL;
  const Ref<cls_ProcessBatch> batch = pProcess->BATCH();
  // Taken once, so that the announced steps and the copies concern the same components.
  const std::vector<std::string> chosen = selection();
  batch->INIT("Erstelle Wiederbelebungsauftrag");
  for (const std::string& s : chosen)
    batch->add("Erstelle Auftrag f\xFCr " + tool->NAME(s), Variant("COPY:" + tool->NAME(s)));
  for (const std::string& s : chosen) {
    const std::string id = "COPY:" + tool->NAME(s);
    // The installed file has to be in the queue before the run, because the run removes the
    // installed one and copies the job back. If this copy fails no new job is made for the
    // component.
    if (opsCopyInto(tool, installed + cls_StringURL::file(s), queue)) {
      batch->CHECK(Variant(id));
    } else {
      pProcess->ERRORS()->add(s, "Wiederbeleben nicht m\xF6glich, da Zugriff verweigert.", kOpsSkipped,
                              ID_ErrorCat_Warning);
      batch->ERROR(Variant(id));
    }
  }
  batch->DONE();
  centre->QUEUES()->INSTALL(pProcess, true);
  centre->CACHE()->CHECK(pProcess);
}

// ---- descriptions ----

void cls_COMObjects::INFO() {
  // Needs no progress object. An empty selection shows nothing at all, as guardAndAsk is not used
  // here.
  const Ref<cls_COMCenter> centre = opsCentre(parent_);
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  int32_t missing = 0;
  for (const std::string& s : selection()) {
    // The description lies beside the component: the extension is replaced, so "c:\com\tool.x"
    // leads to "c:\com\tool." plus INFOEXT.
    const std::string description = cls_StringURL::noPostfix(s) + "." + centre->INFOEXT;
    auto info = make<cls_COMInfo>();
    bool loaded = false;
    try {
      // LOAD is reached only for an existing file. A missing file, a refused load and a raised
      // error all count as missing.
      loaded = files->EXISTS(description) && info->LOAD(description);
    } catch (const Error&) {
      loaded = false;
    }
    if (loaded)
      info->DIALOG()->PROPERTIES();
    else
      ++missing;
  }
  // One message at the end gives the total: three selected components of which one has a
  // description report "Zu 2 ...".
  if (missing > 0)
    mdl_Global::hdialog()->ERRMSG("Zu " + std::to_string(missing) +
                                      " der ausgew\xE4hlten Komponente existiert keine Info-Datei. Daher k\xF6nnen "
                                      "diese Informationen nicht angezeigt werden.",
                                  "");
}

}  // namespace zrv::stavik
