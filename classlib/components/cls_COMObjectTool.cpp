/*
 * Works on single components of a store: finding, copying, registering, removing, verifying,
 * describing and downloading them. A name or path becomes a full path through FIND or FILENAME,
 * which read the folders and extension from the linked centre at each call, so PARENT must be set
 * first. Registration goes through runRegistration, which raises; registerOrReport wraps it for
 * work that must go on. Both download methods share one window routine, and a signature check
 * stands between the fetched files and the queue pass. Between calls the tool keeps just the link
 * to the centre and the flag for VERIFY's long message.
 */
#include "classlib/components/cls_COMObjectTool.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <set>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_ProcessBatch.h"
#include "classlib/app/cls_ProcessErrors.h"
#include "classlib/app/cls_Time.h"
#include "classlib/components/ComStoreFiles.h"
#include "classlib/core/Signature.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/cls_COMQueues.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Process.h"
#include "platform/window/MessageBox.h"

namespace zrv::stavik {

// Publishes the members under the names and argument names that late-bound callers use. The
// defaults in opt repeat those of the class declaration by hand, so a changed default has to be
// changed in both places.
ZRV_CLASS(cls_COMObjectTool, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMObjectTool;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.method("UNREGISTER", &C::UNREGISTER, {"pFileOrClass"});
  c.method("REGISTER", &C::REGISTER, {"pFileOrClass"});
  c.method("REMOVE", &C::REMOVE, {"pProcess", "pFile", opt("DIRECT", true)});
  c.method("EXISTS", &C::EXISTS, {"pClass"});
  c.method("NAME", &C::NAME, {"pClass"});
  c.method("FILENAME", &C::FILENAME, {"pClass"});
  c.method("ACCESS", &C::ACCESS, {"pClass"});
  c.method("TRASH", &C::TRASH, {"pClass"});
  c.method("FIND", &C::FIND, {"pFileOrClass"});
  c.method("COPY", &C::COPY, {"pFileOrClass", "pDestinationPath"});
  c.method("TOOL", &C::TOOL, {"pTool", "pClass", opt("pPreArg", ""), opt("pPostArg", "")});
  c.method("VERIFY", &C::VERIFY, {"pClass"});
  c.method("INSTALL", &C::INSTALL, {"pFile"});
  c.method("INFO", &C::INFO, {"pFileOrClass"});
  c.method("CONTENT", &C::CONTENT, {opt("pPattern", "")});
  c.method("DOWNLOADER", &C::DOWNLOADER,
           {"pDownloadURL", "pDownloadXMLFile", "pTitle", opt("pSubTitle", ""), opt("pIcon", ""),
            opt("pInterfaceVersion", "1.0"), opt("pAutoInstall", true), opt("pFlags")});
  c.method("DOWNLOADERINTERFACE", &C::DOWNLOADERINTERFACE,
           {"pDownloadURL", "pDownloadXMLFile", "pTitle", opt("pSubTitle", ""), opt("pIcon", ""),
            opt("pInterfaceTag"), opt("pAutoInstall", true), opt("pFlags")});
}

namespace {

// Turns the weak link into a strong reference, which keeps the centre alive while the caller works
// with it. A link that is unset or whose centre has gone raises ObjectNotSet here instead of
// failing later on a null reference.
Ref<cls_COMCenter> centreOf(const WeakLink<cls_COMCenter>& link) {
  Ref<cls_COMCenter> centre = link.get();
  if (!centre) raise(err::ObjectNotSet);
  return centre;
}

Ref<cls_COMFolders> foldersOf(const Ref<cls_COMCenter>& centre) {
  Ref<cls_COMFolders> folders = centre->FOLDERS();
  if (!folders) raise(err::ObjectNotSet);
  return folders;
}

// Reports a step of a removal to the batch part, when there is a progress object.
void batchCheck(const Ref<cls_Process>& process, const std::string& id) {
  // BATCH is asked separately because a progress object may come without a batch part; in both
  // cases the step goes unreported.
  if (process && process->BATCH()) process->BATCH()->CHECK(Variant(id));
}

// Deletes an answer file of the verifier; a file that will not go is given up after a few tries.
void deleteAnswer(cls_FileTool& files, const std::string& file) {
  // The tries follow one another without a pause, and EXISTS is asked before each, so the loop
  // ends as soon as the file is gone. A leftover answer file would be taken by the next VERIFY of
  // the same component as its own answer.
  for (int i = 0; i < cls_COMObjectTool::kAnswerDeleteTries && files.EXISTS(file); ++i) files.DELETE(file, false);
}

// The \xF6 escapes are single bytes of the Windows code page. A hex escape swallows every hex
// digit after it, so the next letter must not be one of a to f; here it is n and g.
constexpr const char* kWaitErrorText =
    "Es trat ein Fehler beim Warten auf das Programm ZRV_Galdren.EXE auf. Dies deutet auf ein Problem bei der "
    "Installation hin. Bitte installieren Sie das Programm neu! Sie k\xF6nnen die Arbeit fortsetzen, sollten aber "
    "m\xF6glichst bald die Neuinstallation vornehmen.";

}  // namespace

std::string cls_COMObjectTool::currentFolder() const { return foldersOf(centreOf(parent_))->CURRENT; }

std::string cls_COMObjectTool::NAME(const std::string& pClass) { return cls_StringURL::prefix(pClass); }

// The parts are joined without a separator, so CURRENT must end in a backslash and EXTENSION must
// come without its dot: "D:\Store\" with the name Foo and the extension "ocx" gives
// "D:\Store\Foo.ocx". A full path may be passed too; its folder and extension are dropped, and the
// result is the installed file of that name.
std::string cls_COMObjectTool::FILENAME(const std::string& pClass) {
  const Ref<cls_COMCenter> centre = centreOf(parent_);
  return foldersOf(centre)->CURRENT + NAME(pClass) + "." + centre->EXTENSION;
}

std::string cls_COMObjectTool::FIND(const std::string& pFileOrClass) {
  // The backslash alone decides. "D:\New\Foo.ocx" comes back unchanged, while "Foo.ocx" counts as
  // a name and leads to the installed file, even if a file of that name lies in the working
  // directory.
  if (pFileOrClass.find('\\') != std::string::npos) return pFileOrClass;
  return FILENAME(pFileOrClass);
}

bool cls_COMObjectTool::EXISTS(const std::string& pClass) { return mdl_Global::hFile()->EXISTS(FILENAME(pClass)); }

bool cls_COMObjectTool::ACCESS(const std::string& pClass) { return mdl_Global::hFile()->ACCESS(FILENAME(pClass)); }

// Makes a copy and leaves the installed file in place; REMOVE deletes it afterwards. COPY's answer
// is dropped, so a caller does not learn whether the copy was refused.
void cls_COMObjectTool::TRASH(const std::string& pClass) {
  if (EXISTS(pClass)) COPY(FILENAME(pClass), foldersOf(centreOf(parent_))->TRASH);
}

bool cls_COMObjectTool::COPY(const std::string& pFileOrClass, const std::string& pDestinationPath) {
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  const std::string source = FIND(pFileOrClass);
  // The destination is put directly before the file name, so it must end in a backslash.
  const std::string target = pDestinationPath + cls_StringURL::file(source);
  // The installed component of the target's name decides: while it is in use nothing of that name
  // is replaced anywhere in the store.
  if (files->EXISTS(target) && !ACCESS(target)) return false;
  // Attributes are cleared before copying, because a read-only target could not be overwritten.
  files->ATTRIB(target, 0);
  comstore::copyFile(source, target);
  return files->EXISTS(target);
}

// Only places the file in the install folder; nothing is registered here.
void cls_COMObjectTool::INSTALL(const std::string& pFile) { COPY(pFile, foldersOf(centreOf(parent_))->INSTALL); }

// ---- registration ----

std::string cls_COMObjectTool::hEnsureRegsvr32() {
  const std::string own = Process::findProgram(mdl_Tools::hCoreRootPath() + "regsvr32.exe");
  if (!own.empty()) return own;
  // The system's program: the one beside the running program or on the search path. It is not
  // copied into the core folder, since a program of ours finds its libraries only beside itself.
  const std::string system = Process::findProgram("regsvr32");
  if (!system.empty()) return system;
  // A box that cannot be shown must not replace the empty answer, which runRegistration turns into
  // its own error 4000.
  try {
    user::MessageBoxA(0, "Die Datei 'regsvr32.exe' konnte nicht gefunden werden!", "Schwerer Fehler",
                      0x10 /* critical icon, OK */);
  } catch (...) {
  }
  return std::string();
}

// Shared by REGISTER and UNREGISTER, which differ in the switch "/u" and the error source.
// Returning normally means exit code 0; a missing program, a failed start, a timeout and any other
// exit code each raise 4000, so callers need to handle just one number.
void cls_COMObjectTool::runRegistration(const std::string& pFileOrClass, bool pUnregister) {
  const char* source = pUnregister ? "COM.UNREGISTER" : "COM.REGISTER";
  const std::string file = FIND(pFileOrClass);
  const std::string program = hEnsureRegsvr32();
  if (program.empty()) raise(4000, source, "The registration program regsvr32 was not found");
  // For an unregistration the list becomes the program, "/u", "/s" and the file. Each argument is
  // its own entry, so no quotes are added here, unlike the single command line in TOOL.
  std::vector<std::string> args{program};
  if (pUnregister) args.emplace_back("/u");
  args.emplace_back("/s");
  args.push_back(file);
  Process child;
  try {
    child = Process::start(args);
  } catch (const Error& e) {
    raise(4000, source, "regsvr32 could not be started for " + file + ": " + e.description());
  }
  // An empty result means the time ran out, which is different from an exit code of 0.
  const std::optional<int> code = child.waitFor(std::chrono::seconds(kRegisterTimeoutSeconds));
  if (!code) {
    // The wait after the kill collects the ended child before the error leaves this method.
    child.kill();
    child.wait();
    raise(4000, source,
          "regsvr32 did not end within " + std::to_string(kRegisterTimeoutSeconds) + " seconds for " + file);
  }
  if (*code != 0) raise(4000, source, "regsvr32 ended with exit code " + std::to_string(*code) + " for " + file);
}

void cls_COMObjectTool::REGISTER(const std::string& pFileOrClass) { runRegistration(pFileOrClass, false); }

void cls_COMObjectTool::UNREGISTER(const std::string& pFileOrClass) { runRegistration(pFileOrClass, true); }

bool cls_COMObjectTool::registerOrReport(const Ref<cls_Process>& pProcess, const std::string& pFileOrClass,
                                         bool pUnregister) {
  try {
    runRegistration(pFileOrClass, pUnregister);
    return true;
  } catch (const Error& e) {
    // Without a progress object the failure shows only in the false answer.
    if (pProcess)
      pProcess->ERRORS()->add(FIND(pFileOrClass),
                              std::string(pUnregister ? "Abmeldung fehlgeschlagen: " : "Registrierung fehlgeschlagen: ") +
                                  e.description(),
                              "Vorgang wird fortgesetzt", ID_ErrorCat_Error);
    return false;
  }
}

// ---- removal ----

bool cls_COMObjectTool::REMOVE(const Ref<cls_Process>& pProcess, const std::string& pFile, bool DIRECT) {
  const Ref<cls_COMCenter> centre = centreOf(parent_);
  const Ref<cls_COMFolders> folders = foldersOf(centre);
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  // Whatever form pFile has, the work is on the installed file of that name: a job file's path
  // from another folder leads to the same component.
  const std::string component = FILENAME(pFile);
  const std::string name = NAME(component);

  // The indirect form only puts a copy into the remove folder as a job and leaves the installed
  // file untouched. Its batch id ends in the file name, whereas the direct path below uses the
  // name from NAME.
  if (!DIRECT) {
    try {
      COPY(component, folders->REMOVE);
    } catch (...) {
    }
    batchCheck(pProcess, "remove:" + cls_StringURL::file(component));
    return true;
  }

  // Tested before any step, so a component that cannot be accessed keeps its registration and all
  // its files.
  if (!ACCESS(component)) return false;
  // Unregistration ends before anything is deleted; a file that is not there has nothing to
  // unregister.
  const std::string queued = folders->REMOVE + cls_StringURL::file(component);
  try {
    // A failed unregistration is noted in the error list and the removal still goes on.
    if (files->EXISTS(component)) registerOrReport(pProcess, component, true);
  } catch (...) {
  }
  // The job in the remove queue is a copy that only names the component; whether it unregisters
  // is of no interest.
  try {
    if (files->EXISTS(queued)) runRegistration(queued, true);
  } catch (...) {
  }
  // This has to come before the deletions, since TRASH copies the installed file and does nothing
  // once that file is gone.
  try {
    TRASH(component);
  } catch (...) {
  }
  const std::string stem = cls_StringURL::noPostfix(component);
  std::vector<std::string> doomed{component, stem + "." + centre->INFOEXT, stem + ".oca"};
  // With an empty COMPAT folder the entry would be a bare file name, and the deletion would then
  // apply to the working directory.
  if (!folders->COMPAT.empty()) doomed.push_back(folders->COMPAT + cls_StringURL::file(component));
  doomed.push_back(queued);
  // Each file has its own try, so one that cannot be deleted does not keep the others from being
  // tried.
  for (const std::string& f : doomed) {
    try {
      files->DELETE(f, false);
    } catch (...) {
    }
  }
  // One component stands for four batch steps: for Foo these are "remove:Foo", "remove1:Foo",
  // "remove2:Foo" and "remove3:Foo". The ids must match those under which the batch was set up.
  for (const char* step : {"remove:", "remove1:", "remove2:", "remove3:"}) {
    try {
      batchCheck(pProcess, step + name);
    } catch (...) {
    }
  }
  // Only the component file decides the answer; a description or job file left behind does not
  // make it false.
  return !files->EXISTS(component);
}

// ---- tools and verification ----

void cls_COMObjectTool::TOOL(const std::string& pTool, const std::string& pClass, const std::string& pPreArg,
                             const std::string& pPostArg) {
  // pTool comes without its extension. The program and the component file are quoted in the
  // command line, but pPreArg and pPostArg go in as they are, so a caller must quote blanks in
  // them. A missing program gives a message and a plain return, so VERIFY still waits out its time
  // in that case.
  const std::string program = mdl_Tools::hCoreRootPath() + pTool + ".EXE";
  if (Process::findProgram(program).empty()) {
    mdl_Global::hdialog()->ERRMSG("Die Datei '" + program + "' konnte nicht gefunden werden!", "Schwerer Fehler");
    return;
  }
  // Started and not waited for; the child is reaped once it ends.
  Process::startCommandLine("\"" + program + "\" " + pPreArg + " \"" + FILENAME(pClass) + "\" " + pPostArg);
}

bool cls_COMObjectTool::VERIFY(const std::string& pClass) {
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  std::string verified;
  std::string refused;
  // The answer names are set before the start, so they are known even if TOOL raises. If the
  // folder cannot be read they stay empty, and the tests in the loop skip them.
  try {
    const std::string stem = currentFolder() + NAME(pClass);
    verified = stem + ".VERIFIED";
    refused = stem + ".REFUSED";
    TOOL("ZRV_Galdren", pClass);
  } catch (...) {
  }
  const Ref<cls_Time> time = mdl_Global::hTime();
  // Time is counted in changes of the whole second, and the fourth change ends the loop. A start
  // at 10.7 notes 10 and counts 11, 12, 13 and 14, so it gives up after about 3.3 seconds. Testing
  // for a difference, not for a greater value, keeps this working when the timer falls back to 0.
  double noted = std::floor(clock::timer());
  int changes = 0;
  while (changes <= 3) {
    try {
      // Lets waiting messages be handled, so the program's windows keep responding during the
      // wait.
      EventLoop::current().yield();
      if (!verified.empty() && files->EXISTS(verified)) {
        deleteAnswer(*files, verified);
        return true;
      }
      if (!refused.empty() && files->EXISTS(refused)) {
        deleteAnswer(*files, refused);
        return false;
      }
    } catch (...) {
    }
    const double second = std::floor(clock::timer());
    if (second != noted) {
      ++changes;
      noted = second;
    }
    if (changes <= 3) time->WAIT(0.02, true);
  }
  if (waitError_) return false;
  // Set before the box opens, so a box that fails still counts as shown.
  waitError_ = true;
  try {
    mdl_Global::hdialog()->ERRMSG(kWaitErrorText);
  } catch (...) {
  }
  return false;
}

// ---- descriptions and lists ----

Ref<cls_COMInfo> cls_COMObjectTool::INFO(const std::string& pFileOrClass) {
  const Ref<cls_COMCenter> centre = centreOf(parent_);
  auto info = make<cls_COMInfo>();
  // The description is read from the installed folder even when a path to another folder is
  // passed. A LOAD that answers false gives a null reference, while an error raised by bad content
  // passes on to the caller.
  if (!info->LOAD(cls_StringURL::noPostfix(FILENAME(pFileOrClass)) + "." + centre->INFOEXT)) return nullptr;
  return info;
}

Ref<cls_Collection> cls_COMObjectTool::CONTENT(const std::string& pPattern) {
  const Ref<cls_COMCenter> centre = centreOf(parent_);
  std::string pattern = pPattern.empty() ? std::string("*") : pPattern;
  // A pattern without a dot gets the centre's extension: "Foo*" becomes "Foo*." plus EXTENSION.
  // One with a dot is used unchanged and can list other kinds of files.
  if (pattern.find('.') == std::string::npos) pattern += "." + centre->EXTENSION;
  Ref<cls_Collection> list = mdl_Global::hFile()->CONTENT(foldersOf(centre)->CURRENT + pattern, false, false, false);
  // Callers get an empty list instead of a null reference, so they can loop over the result
  // without a test.
  if (!list) return make<cls_Collection>();
  // Replaces each entry in place with its component name; the list counts from 1.
  for (int32_t i = 1; i <= list->count(); ++i) list->letITEM(i, NAME(list->ITEM(i)));
  return list;
}

// ---- download window ----
// The check of fetched files happens here and not in the window: whatever the window (or a
// replacement of it) drops into the root, only signed files reach the install queue.

bool cls_COMObjectTool::openDownloader(const std::string& pDownloadURL, const std::string& pDownloadXMLFile,
                                       const std::string& pTitle, const std::string& pSubTitle,
                                       const std::string& pIcon, const char* versionMember, const Variant& version,
                                       bool pAutoInstall) {
  // Every step goes on after a failure, but no failure passes silently: what failed reaches the
  // caller in the error report with its cause (the address, the error's number and text, which
  // for a fetch carry the server's status), so a failed download never looks like nothing to do.
  auto process = make<cls_Process>();
  const Ref<cls_ProcessErrors> errors = process->ERRORS();
  auto report = [&](const std::string& where, const Error& e) {
    errors->add(where,
                "Herunterladen fehlgeschlagen (Fehler " + std::to_string(e.number()) + "): " + e.description(),
                "Keine Installation", ID_ErrorCat_Error);
  };
  // Declared outside the try, so that the window can still be unloaded and the result returned
  // after a failure halfway through.
  ObjectRef form;
  bool ok = false;
  try {
    form = mdl_Dialog::hDialog("frm_COMDownload");
    if (form) {
      const Ref<cls_COMCenter> centre = centreOf(parent_);
      dispatch::let(form, "vBaseDownload", Variant(pDownloadURL));
      dispatch::let(form, "vXMLFile", Variant(pDownloadXMLFile));
      dispatch::let(form, "vBaseExt", Variant(centre->EXTENSION));
      dispatch::let(form, "vBaseIcon",
                    Variant(pIcon.empty() ? std::string("Ico\\20\\Computer\\Install\\Package Open.ico") : pIcon));
      dispatch::let(form, "vBaseLocal", Variant(centre->PATH));
      if (version.isObject())
        dispatch::set(form, versionMember, version.toObject());
      else if (std::string(versionMember) == "vBaseVersion")
        dispatch::let(form, versionMember, version);
      dispatch::let(form, "vSubTitle", Variant(pSubTitle.empty() ? std::string("Liste der Pakete") : pSubTitle));
      dispatch::let(form, "vTitle", Variant(pTitle));
      // vOK is read as soon as SHOW returns, so this relies on the argument 1 opening the window
      // modally.
      dispatch::invoke(form, "SHOW", int32_t{1});
      ok = dispatch::get(form, "vOK").toBool();
    }
  } catch (const Error& e) {
    ok = false;
    report(pDownloadURL, e);
  }
  // A failed installation is reported but leaves ok true, because the answer speaks for the window
  // and not for the installation.
  if (ok && pAutoInstall) {
    try {
      installDownloaded();
    } catch (const Error& e) {
      report(pDownloadURL, e);
    }
  }
  if (form) {
    try {
      mdl_Dialog::unloadForm(form);
    } catch (const Error&) {
      // the window is gone either way
    }
  }
  // The report opens after the download window has been unloaded.
  try {
    errors->SHOW();
  } catch (const Error&) {
    // the report window cannot open: the result still tells
  }
  return ok;
}

bool cls_COMObjectTool::DOWNLOADER(const std::string& pDownloadURL, const std::string& pDownloadXMLFile,
                                   const std::string& pTitle, const std::string& pSubTitle, const std::string& pIcon,
                                   const std::string& pInterfaceVersion, bool pAutoInstall, const ObjectRef&) {
  return openDownloader(pDownloadURL, pDownloadXMLFile, pTitle, pSubTitle, pIcon, "vBaseVersion",
                        Variant(pInterfaceVersion), pAutoInstall);
}

// Differs from DOWNLOADER in the window member it fills: vBaseInterfaceTag takes an object, where
// vBaseVersion takes a text. A missing tag is handed on as an empty object reference.
bool cls_COMObjectTool::DOWNLOADERINTERFACE(const std::string& pDownloadURL, const std::string& pDownloadXMLFile,
                                            const std::string& pTitle, const std::string& pSubTitle,
                                            const std::string& pIcon, const Ref<cls_AppUpdateTag>& pInterfaceTag,
                                            bool pAutoInstall, const ObjectRef&) {
  return openDownloader(pDownloadURL, pDownloadXMLFile, pTitle, pSubTitle, pIcon, "vBaseInterfaceTag",
                        pInterfaceTag ? Variant(ObjectRef(pInterfaceTag)) : Variant(ObjectRef()), pAutoInstall);
}

void cls_COMObjectTool::installDownloaded() {
  const Ref<cls_COMCenter> centre = centreOf(parent_);
  const Ref<cls_COMFolders> folders = foldersOf(centre);
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  auto process = make<cls_Process>();
  const Ref<cls_ProcessErrors> errors = process->ERRORS();
  // Without a usable trusted key nothing fetched is trusted (the check answers NoKey before it
  // looks at any file), so nothing is installed at all.
  if (signature::checkFile(std::string()).verdict == signature::Verdict::NoKey) {
    errors->add(centre->PATH,
                "Kein vertrauensw\xFCrdiger Schl\xFCssel eingerichtet: heruntergeladene Komponenten werden nicht "
                "installiert.",
                "Keine Installation", ID_ErrorCat_Warning);
    // Shown right here because the method returns without a pass.
    errors->SHOW();
    return;
  }
  // Every root file the pass would install must carry a valid signature; one that does not stays
  // where it is (so no remove job is made for it) and is reported.
  std::set<std::string> leftOut;
  const Ref<cls_Collection> fetched = files->CONTENT(centre->PATH + "*." + centre->EXTENSION, false, false, true);
  // A null list counts as no files; the pass below then still runs, with nothing left out.
  for (const std::string& file : fetched ? fetched->items() : std::vector<std::string>{}) {
    // This test has to choose the same files as the pass does, since a file skipped here is
    // neither checked nor entered in leftOut.
    if (!files->UPDATE(file, folders->CURRENT + cls_StringURL::file(file))) continue;
    const signature::Result checked = signature::checkFile(file);
    if (checked.valid()) continue;
    leftOut.insert(file);
    // The literal is split after \xFC because the following f is itself a hex digit and would be
    // read as part of the escape.
    errors->add(file, "Signaturpr\xFC" "fung fehlgeschlagen: " + checked.reason, "Die Datei wird nicht installiert",
                ID_ErrorCat_Error);
  }
  // The pass gets the same process object, so the signature errors noted above stand in one list
  // with its own, and leftOut names the files it must not take.
  centre->QUEUES()->flatWith(process, leftOut);
}

}  // namespace zrv::stavik
