/*
 * Both modes share the target folders and the step for staged files, then part: each runs a loop
 * with its own end condition, and only a failed SELFSTART gives exit code 1.
 */
#include "update/mdl_Startup.h"

#include <cstdio>
#include <string>

#include "platform/EventLoop.h"
#include "platform/ServiceControl.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "update/UpdateEngine.h"
#include "update/UpdateRun.h"
#include "update/cls_CoreUpdate.h"
#include "update/frm_AppMain.h"

namespace zrv::pellor::mdl_Startup {

int32_t Main() {
  Ref<cls_CoreUpdate> core = hCoreUpdate();
  const EngineFolders folders = core->targetFolders();
  UpdateEngine engine(folders);
  applyPending({folders.system, folders.core, folders.resource}, engine.regsvr32(),
               [](const std::string& line) { std::printf("%s\n", toUtf8(line).c_str()); });

  if (core->SERVICE->ISSERVICE()) {
    if (!core->SERVICE->SELFSTART()) {
      std::fprintf(stderr, "ZRV_Pellor: the service could not take its control socket\n");
      return 1;
    }
    // A null host counts as stopped, but a form still loaded keeps the loop running after the
    // service has stopped.
    ModalLoop::runUntil([&] {
      const svc::ServiceHost* host = core->SERVICE->host();
      return (host == nullptr || host->state() == svc::Stopped) && forms::loadedForms().empty();
    });
    return 0;
  }
  // This reference keeps the form object alive after it unloads, so the loop condition can still
  // query it.
  auto main = make<frm_AppMain>();
  main->show(false);
  ModalLoop::runUntil([&] { return !main->loaded(); });
  return 0;
}

}  // namespace zrv::pellor::mdl_Startup
