#include "classlib/tools/mdl_Dialog.h"

#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include "classlib/tools/mdl_Tools.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/ThreadExit.h"
#include "platform/forms/Form.h"
#include "platform/window/MessageBox.h"

namespace zrv::stavik::mdl_Dialog {

namespace {

constexpr gdi::UINT kCriticalOk = user::MB_OK | 0x10;  // the stop icon

// The thread's factory. The cls_Core that ends with the thread's services releases it, and that
// may happen after this holder is gone, or on a thread that never had one: the release reaches the
// holder only through `liveHolder`, and `factoryGone` keeps a request at thread exit from making
// a new one (both trivial, so valid for the whole thread).
struct FactoryHolder;
thread_local FactoryHolder* liveHolder = nullptr;
thread_local bool factoryGone = false;
struct FactoryHolder {
  ObjectRef factory;
  FactoryHolder() { liveHolder = this; }
  ~FactoryHolder() {
    liveHolder = nullptr;
    factoryGone = true;
  }
  FactoryHolder(const FactoryHolder&) = delete;
  FactoryHolder& operator=(const FactoryHolder&) = delete;
};
FactoryHolder& holder() {
  thread_local ThreadObject<FactoryHolder> h;
  return *h;
}

struct StandIns {
  std::mutex lock;
  std::map<std::string, StandInMaker> makers;
};
StandIns& standIns() {
  static StandIns s;
  return s;
}

void criticalBox(const std::string& prompt) {
  const std::string title = mdl_Tools::hLocalText("KRITISCHER FEHLER", "CRITICAL ERROR");
  try {
    user::MessageBoxA(0, prompt.c_str(), title.c_str(), kCriticalOk);
  } catch (...) {  // the message is all there is to do; nothing reaches the caller
  }
}

// Runs one step of a request, keeping the text of an error it raises as the request's latest.
template <class Step>
void guarded(std::string& lastError, Step&& step) {
  try {
    step();
  } catch (const Error& e) {
    lastError = e.description();
  } catch (const std::exception& e) {
    lastError = e.what();
  }
}

}  // namespace

ObjectRef hCreateDialog(std::string pName) {
  if (factoryGone) return nullptr;
  std::string lastError;
  ObjectRef& factory = holder().factory;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (!factory) guarded(lastError, [&] { factory = ClassRegistry::instance().create(kFactoryProgId); });
    if (!factory) {
      criticalBox(mdl_Tools::hLocalText(
                      "ZRV_GORVAN KONNTE NICHT INITIALISIERT WERDEN! DIALOG-ANBINDUNG FEHLGESCHLAGEN!",
                      "ZRV_GORVAN COULD NOT BE INITIALIZED! DIALOG-CONNECTION FAILED! ") +
                  lastError);
      return nullptr;
    }
    ObjectRef form;
    // Held here too: a form being made may end a core, which releases the thread's factory.
    const ObjectRef asked = factory;
    guarded(lastError, [&] {
      std::string name = pName;
      std::vector<Variant> args{Variant::ref(name)};
      const Variant result = dispatch::call(asked, "CREATE", CallKind::Method, args);
      if (result.isObject()) form = result.toObject();
    });
    if (form) return form;
    if (attempt == 1) {
      factory = nullptr;
    } else {
      // The name goes in as given, so nothing in it is read as a mark of the text.
      criticalBox(mdl_Tools::hLocalText("DIALOG VOM TYP '", "DIALOG TYPE '") + pName +
                  mdl_Tools::hLocalText("' KONNTE NICHT ERZEUGT WERDEN! ", "' COULD NOT BE CREATED! ") + lastError);
    }
  }
  return nullptr;
}

ObjectRef hDialog(const std::string& pName) { return hCreateDialog(pName); }

void hReleaseConnection() {
  if (liveHolder) liveHolder->factory = nullptr;
}

void unloadForm(const ObjectRef& pForm) {
  if (auto form = std::dynamic_pointer_cast<forms::Form>(pForm))
    form->unloadForm();
  else
    dispatch::invoke(pForm, "UNLOAD");
}

ObjectRef currentFactory() { return liveHolder ? liveHolder->factory : nullptr; }

void hRegisterStandIn(const std::string& pName, StandInMaker pMake) {
  StandIns& s = standIns();
  std::lock_guard<std::mutex> guard(s.lock);
  if (pMake)
    s.makers[pName] = pMake;
  else
    s.makers.erase(pName);
}

StandInMaker standInMaker(const std::string& pName) {
  StandIns& s = standIns();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.makers.find(pName);
  return it == s.makers.end() ? nullptr : it->second;
}

namespace {
HeadlessUser& threadHeadlessUser() {
  thread_local HeadlessUser user;
  return user;
}
}  // namespace

void hSetHeadlessUser(HeadlessUser pUser) { threadHeadlessUser() = std::move(pUser); }
const HeadlessUser& headlessUser() { return threadHeadlessUser(); }

}  // namespace zrv::stavik::mdl_Dialog
