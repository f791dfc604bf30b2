/*
 * Ties the update engine, its window, the settings and the service together in one class that
 * scripts and forms can create. A check gathers folders, options, context and dialogs, hands them
 * to an UpdateRun and copies the results back into the public fields. The run reports into
 * window_, whose callbacks load, refresh and unload the dialog form. Service control events
 * separately load and steer a host form. The callbacks capture this object, so the destructor
 * detaches them before the members go away.
 */
#include "update/cls_CoreUpdate.h"

#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/ThreadExit.h"
#include "platform/forms/App.h"
#include "platform/forms/Form.h"
#include "platform/window/Backend.h"
#include "update/UpdateSettings.h"
#include "update/frm_AppService.h"
#include "update/frm_DialogUpdate.h"

namespace zrv::pellor {

namespace {

const int32_t kMachine = static_cast<int32_t>(reg::LocalMachine);
constexpr int16_t kDefaultPointer = 0;
constexpr int16_t kHourglass = 11;

void pointer(int16_t shape) { forms::screenObject()->setMousePointer(shape); }

// A Windows folder as a host folder ending with "/"; empty when it has no host form.
std::string hostFolder(const std::string& windowsFolder) {
  std::string host = path::toHost(windowsFolder);
  // An empty result stays empty, since adding the slash would turn "no folder" into "/", the root
  // of the host.
  if (!host.empty() && host.back() != '/') host += '/';
  return host;
}

}  // namespace

// Maps the public names to the C++ members. The parameter names follow the order of the C++
// parameters, and opt marks those a caller may leave out.
ZRV_CLASS(cls_CoreUpdate, "ZRV_Pellor", ClassKind::Creatable, "") {
  using C = cls_CoreUpdate;
  c.field("MANUAL", &C::MANUAL);
  c.field("DOWNLOADTOTAL", &C::DOWNLOADTOTAL);
  c.field("DOWNLOADCURRENT", &C::DOWNLOADCURRENT);
  c.field("SERVICE", &C::SERVICE);
  c.method("CHECK", &C::CHECK, {"pManual"});
  c.prop("MODE", &C::MODE, &C::letMODE);
  c.prop("RUNSERVICE", &C::RUNSERVICE, &C::letRUNSERVICE);
  c.prop("INTERVAL", &C::INTERVAL, &C::letINTERVAL);
  c.prop("STARTCHECK", &C::STARTCHECK, &C::letSTARTCHECK);
  c.prop("SILENT", &C::SILENT, &C::letSILENT);
  c.prop("FORCEREBOOT", &C::FORCEREBOOT, &C::letFORCEREBOOT);
  c.prop("FOLDERUPDATE", &C::FOLDERUPDATE, &C::letFOLDERUPDATE);
  c.prop("FOLDERPUBLISH", &C::FOLDERPUBLISH, &C::letFOLDERPUBLISH);
  c.method("hIsNewer", &C::hIsNewer, {"pVersion", "pTime", "pSize", "pLocalFile"});
  c.method("DOWNLOAD", &C::DOWNLOAD,
           {"pRemoteFile", "pLocalFile", opt("pUserName"), opt("pPassword"), opt("pRaiseErrors")});
  c.method("hPackFile", &C::hPackFile, {"pFile"});
  c.method("GUISHOW", &C::GUISHOW, {});
  c.method("GUIHIDE", &C::GUIHIDE, {});
  c.method("GUISTEPS", &C::GUISTEPS, {"pStep1", opt("pStep2"), opt("pStep3"), opt("pStep4")});
  c.method("GUIACTION", &C::GUIACTION, {"pAction", opt("pClearProgress")});
  c.method("GUIPROGRESS", &C::GUIPROGRESS, {"pData", "pCur", "pMax"});
  c.method("GUIPROGRESSX", &C::GUIPROGRESSX, {"pData", "pCur"});
  c.method("GUISTEPCUR", &C::GUISTEPCUR, {"pStep"});
  // The default of -1 reaches UpdateWindow::row, which reads it as the current step.
  c.method("GUISTEPOK", &C::GUISTEPOK, {opt("pStep", int16_t{-1})});
  c.method("GUISTEPABORT", &C::GUISTEPABORT, {opt("pStep", int16_t{-1})});
  c.method("ERRORMSG", &C::ERRORMSG, {"pMSG"});
  c.method("hCRC", &C::hCRC, {"pFile"});
  c.method("CRC32", &C::CRC32, {"pData"});
}

cls_CoreUpdate::cls_CoreUpdate() : SERVICE(make<cls_Service>()) {
  SERVICE->letDISPLAYNAME("Talvor Rivi Dadudavado Update");
  SERVICE->letNAME("ZRV_PELLOR");
  SERVICE->letINTERACTIVE(true);
  // The handlers are attached to the service object held at this moment. If SERVICE is replaced,
  // connectService has to run again for the new one.
  connectService();
  window_.onVisible = [this](bool visible) { showForm(visible); };
  window_.onChange = [this] {
    // A change can arrive before the form exists or after it was unloaded, so both are tested.
    if (form_ && form_->loaded()) form_->showState(window_);
  };
  window_.pump = [] { EventLoop::current().yield(); };
}

cls_CoreUpdate::~cls_CoreUpdate() {
  // The service handlers go first, so that unloading the forms below cannot lead back into this
  // object through them. The window callbacks are cleared before the dialog form is unloaded for
  // the same reason.
  serviceEvents_.clear();
  if (host_ && host_->loaded()) host_->unloadForm();
  window_.onVisible = nullptr;
  window_.onChange = nullptr;
  window_.pump = nullptr;
  if (form_ && form_->loaded()) form_->unloadForm();
}

void cls_CoreUpdate::connectService() {
  // Dropping the old connections first keeps a second call from handling each event twice.
  serviceEvents_.clear();
  if (!SERVICE) return;
  serviceEvents_.emplace_back(SERVICE->CONTROLSTART.connect([this](bool& s) { SERVICE_CONTROLSTART(s); }));
  serviceEvents_.emplace_back(SERVICE->CONTROLPAUSE.connect([this](bool& s) { SERVICE_CONTROLPAUSE(s); }));
  serviceEvents_.emplace_back(SERVICE->CONTROLCONTINUE.connect([this](bool& s) { SERVICE_CONTROLCONTINUE(s); }));
  serviceEvents_.emplace_back(SERVICE->CONTROLEVENT.connect([this](int32_t e) { SERVICE_CONTROLEVENT(e); }));
  serviceEvents_.emplace_back(SERVICE->CONTROLSTOP.connect([this] { SERVICE_CONTROLSTOP(); }));
}

// The host form is loaded out of sight (shown and hidden again), so that its clock runs.
void cls_CoreUpdate::SERVICE_CONTROLSTART(bool& /*rSuccess*/) {
  host_ = make<frm_AppService>();
  // Twice the screen width puts the form beyond the right edge, so the short show before hide() is
  // not seen there.
  host_->setLeft(forms::screenObject()->Width() * 2);
  host_->show(false);
  host_->hide();
}

// Pausing stops only the clock and leaves the host form loaded, so continuing just has to enable
// it again. Without a loaded form both do nothing.
void cls_CoreUpdate::SERVICE_CONTROLPAUSE(bool& /*rSuccess*/) {
  if (host_ && host_->loaded()) host_->tmr_Clock().setEnabled(false);
}

void cls_CoreUpdate::SERVICE_CONTROLCONTINUE(bool& /*rSuccess*/) {
  if (host_ && host_->loaded()) host_->tmr_Clock().setEnabled(true);
}

void cls_CoreUpdate::SERVICE_CONTROLEVENT(int32_t pEvent) {
  if (host_ && host_->loaded()) host_->setCaption("Event: " + std::to_string(pEvent));
}

// Releases the form as well as unloading it; the next start makes a new one.
void cls_CoreUpdate::SERVICE_CONTROLSTOP() {
  if (host_ && host_->loaded()) host_->unloadForm();
  host_.reset();
}

void cls_CoreUpdate::showForm(bool visible) {
  if (visible) {
    if (!form_) form_ = make<frm_DialogUpdate>();
    form_->show(false);
    // The first state has to be passed by hand: UpdateWindow::show calls onVisible but not
    // onChange, so the form would otherwise wait for the next change to be filled.
    form_->showState(window_);
    return;
  }
  if (form_ && form_->loaded()) form_->unloadForm();
  form_.reset();
}

// Preset folders win and are returned untouched, without the conversion below, so they must
// already be host folders in the form the engine takes. Otherwise the registry decides: an empty
// core path falls back to the system folder, which makes both targets the same, and an empty
// resource path to the library's own default.
EngineFolders cls_CoreUpdate::targetFolders() const {
  if (folders) return *folders;
  auto read = make<stavik::cls_RegistryRead>();
  const std::string system = path::folderForm(make<stavik::cls_APIFolder>()->SYSTEM());
  std::string core = read->STRINGVAL(kMachine, "Software\\Talvor\\Core\\Path", "", 1000);
  if (core.empty()) core = system;
  std::string resource = read->STRINGVAL(kMachine, "Software\\Talvor\\Core\\PathResources", "", 1000);
  if (resource.empty()) resource = stavik::mdl_Tools::hCoreResourcePath();
  return EngineFolders{hostFolder(system), hostFolder(path::folderForm(core)), hostFolder(path::folderForm(resource))};
}

// Takes a snapshot of the state at the time of the call, with a missing SERVICE counting as no
// service. For example, an interactive service on the "sdl" backend with Silent off is attended;
// with Silent on it is not, unless the run is manual.
RunContext cls_CoreUpdate::context() const {
  RunContext c;
  c.manual = MANUAL;
  c.isService = SERVICE && SERVICE->ISSERVICE();
  // A service may use the desktop only where real windows show.
  c.interactive = SERVICE && SERVICE->INTERACTIVE() && user::backend().name() == "sdl";
  c.silent = UpdateSettings::silent();
  c.forceReboot = UpdateSettings::forceReboot();
  return c;
}

// The confirm, end and reboot callbacks capture this object, so the returned set must not be used
// after it is gone.
RunDialogs cls_CoreUpdate::dialogs() {
  RunDialogs d;
  // A manual run shows the hourglass while it works and the default pointer while it asks.
  d.confirm = [this](const std::string& question, const std::string& title) {
    pointer(kDefaultPointer);
    // Only the return value 6 counts as yes. After a no the default pointer stays, as the
    // hourglass is set again only when a manual run goes on.
    const bool yes = stavik::mdl_Global::hdialog()->CONFIRM(question, title) == 6;
    if (yes && MANUAL) pointer(kHourglass);
    return yes;
  };
  d.error = [](const std::string& message, const std::string& title) {
    pointer(kDefaultPointer);
    stavik::mdl_Global::hdialog()->ERRMSG(message, title);
  };
  d.done = [](const std::string& message, const std::string& title) {
    pointer(kDefaultPointer);
    stavik::mdl_Global::hdialog()->DONE(message, title);
  };
  d.message = [](const std::string& message, const std::string& title) {
    pointer(kDefaultPointer);
    int32_t button = 0;
    std::string t = title;
    Variant icon("");
    stavik::mdl_Global::hdialog()->MESSAGE(message, button, t, icon);
  };
  d.end = [this](int32_t code) {
    // With onEnd set, control returns to the caller instead of the program ending, so code after
    // an end call must be ready to run.
    if (onEnd) {
      onEnd(code);
      return;
    }
    ZRV_APP()->End(code);
  };
  d.reboot = [this] {
    if (onReboot) {
      onReboot();
      return;
    }
    make<stavik::cls_APISystem>()->REBOOT(false);
  };
  return d;
}

void cls_CoreUpdate::CHECK(bool pManual) {
  // Must come before context() below, which copies MANUAL into the run; the confirm dialog reads
  // it later too.
  MANUAL = pManual;
  DOWNLOADTOTAL = DOWNLOADCURRENT = 0;
  UpdateEngine engine(targetFolders());
  if (trace) engine.trace = trace;
  // The run works on this object's window, so the form follows it and the state stays readable
  // after the run.
  UpdateRun run(engine, context(), dialogs(), &window_);
  RunOptions options;
  // The settings are copied once here. A change made while the run is under way takes effect at
  // the next check. Both folders are filled whatever the mode is.
  options.mode = UpdateSettings::mode();
  options.base = UpdateSettings::server();
  options.folderUpdate = hostFolder(UpdateSettings::folderUpdate());
  options.folderPublish = hostFolder(UpdateSettings::folderPublish());
  if (pManual) pointer(kHourglass);
  try {
    lastResult_ = run.check(options);
  } catch (...) {
    // The byte counts and the pointer are brought up to date on this path too, so a caller that
    // catches the exception sees how far the download came. lastResult_ keeps the value of the
    // previous run.
    DOWNLOADTOTAL = run.downloadTotal();
    DOWNLOADCURRENT = run.downloadCurrent();
    if (pManual) pointer(kDefaultPointer);
    throw;
  }
  DOWNLOADTOTAL = run.downloadTotal();
  DOWNLOADCURRENT = run.downloadCurrent();
  if (pManual) pointer(kDefaultPointer);
}

// The properties below go straight to the registry and keep no copy here, so two objects of this
// class see the same settings.
int32_t cls_CoreUpdate::MODE() { return UpdateSettings::mode(); }
void cls_CoreUpdate::letMODE(int32_t pNewMode) { UpdateSettings::letMode(pNewMode); }
bool cls_CoreUpdate::RUNSERVICE() { return UpdateSettings::runService(); }
void cls_CoreUpdate::letRUNSERVICE(bool pNew) { UpdateSettings::letRunService(pNew); }
int32_t cls_CoreUpdate::INTERVAL() { return UpdateSettings::interval(); }
void cls_CoreUpdate::letINTERVAL(int32_t pNew) { UpdateSettings::letInterval(pNew); }
bool cls_CoreUpdate::STARTCHECK() { return UpdateSettings::startCheck(); }
void cls_CoreUpdate::letSTARTCHECK(bool pNew) { UpdateSettings::letStartCheck(pNew); }
bool cls_CoreUpdate::SILENT() { return UpdateSettings::silent(); }
void cls_CoreUpdate::letSILENT(bool pNew) { UpdateSettings::letSilent(pNew); }
bool cls_CoreUpdate::FORCEREBOOT() { return UpdateSettings::forceReboot(); }
void cls_CoreUpdate::letFORCEREBOOT(bool pNew) { UpdateSettings::letForceReboot(pNew); }
std::string cls_CoreUpdate::FOLDERUPDATE() { return UpdateSettings::folderUpdate(); }
void cls_CoreUpdate::letFOLDERUPDATE(const std::string& pNew) { UpdateSettings::letFolderUpdate(pNew); }
std::string cls_CoreUpdate::FOLDERPUBLISH() { return UpdateSettings::folderPublish(); }
void cls_CoreUpdate::letFOLDERPUBLISH(const std::string& pNew) { UpdateSettings::letFolderPublish(pNew); }

bool cls_CoreUpdate::hIsNewer(const std::string& pVersion, Date pTime, double pSize, const std::string& pLocalFile) {
  return isNewer(pVersion, pTime, pSize, path::toHost(pLocalFile));
}

// Fetches one file with an engine of its own, apart from any check. A local path that has no host
// form gives false before anything is requested.
bool cls_CoreUpdate::DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile,
                              const std::string& pUserName, const std::string& pPassword, bool /*pRaiseErrors*/) {
  const std::string local = path::toHost(pLocalFile);
  if (local.empty()) return false;
  UpdateEngine engine(targetFolders());
  // Switches tracing off for this engine, even when the object has a trace function for its
  // checks.
  engine.trace = nullptr;
  // Received bytes are shown against the bar's present maximum, so the caller sets that first, for
  // instance with GUIPROGRESS. With a maximum of 2048, 512 bytes show as "512 von 2048"; with the
  // initial 100, the bar would stand at its end after 100 bytes.
  engine.onReceived = [this](double received) { window_.progressX("", received); };
  return engine.download(pRemoteFile, local, pUserName, pPassword);
}

std::string cls_CoreUpdate::hPackFile(const std::string& pFile) { return packedName(pFile); }

// The GUI methods pass straight to window_ and have no effect while it is hidden, apart from
// GUISHOW, which has to come first.
void cls_CoreUpdate::GUISHOW() { window_.show(); }
void cls_CoreUpdate::GUIHIDE() { window_.hide(); }
void cls_CoreUpdate::GUISTEPS(const std::string& pStep1, const std::string& pStep2, const std::string& pStep3,
                              const std::string& pStep4) {
  window_.steps(pStep1, pStep2, pStep3, pStep4);
}
void cls_CoreUpdate::GUIACTION(const std::string& pAction, bool pClearProgress) {
  window_.action(pAction, pClearProgress);
}
void cls_CoreUpdate::GUIPROGRESS(const std::string& pData, double pCur, double pMax) {
  window_.progress(pData, pCur, pMax);
}
void cls_CoreUpdate::GUIPROGRESSX(const std::string& pData, double pCur) { window_.progressX(pData, pCur); }
// Steps count from 0 here, although the GUISTEPS parameters count from 1: the text in pStep1
// belongs to step 0.
void cls_CoreUpdate::GUISTEPCUR(int16_t pStep) { window_.stepCurrent(pStep); }
void cls_CoreUpdate::GUISTEPOK(int16_t pStep) { window_.stepOk(pStep); }
void cls_CoreUpdate::GUISTEPABORT(int16_t pStep) { window_.stepAbort(pStep); }

void cls_CoreUpdate::ERRORMSG(const std::string& pMSG) {
  // Marks the step before the policy runs, because the policy may open a dialog or end the
  // program, and the window should show the failed step by then.
  window_.stepAbort(-1);
  errorPolicy(pMSG, context(), dialogs());
}

int32_t cls_CoreUpdate::hCRC(const std::string& pFile) {
  // Kept in a named variable because CRC32 takes a non-const reference, which cannot bind to a
  // temporary.
  std::string data = make<stavik::cls_FileTool>()->READBINARY(pFile, true);
  return CRC32(data);
}

// Despite the name this is the 16-bit checksum of the listings, so the result lies between 0 and
// 65535 and is never negative. Passing window_ lets the checksum bar follow long data.
int32_t cls_CoreUpdate::CRC32(std::string& pData) { return checksum(pData, &window_); }

// Gives each thread one shared object, made at its first call. Window state, MANUAL and the
// download counts are therefore not shared between threads, nor with objects created directly.
Ref<cls_CoreUpdate> hCoreUpdate() {
  thread_local ThreadObject<Ref<cls_CoreUpdate>> held;
  Ref<cls_CoreUpdate>& engine = *held;
  if (!engine) engine = make<cls_CoreUpdate>();
  return engine;
}

}  // namespace zrv::pellor
