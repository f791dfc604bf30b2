// Gives the engine object a service wrapper that found (or did not find) the service's marker in
// the environment as it first asked, as a process the service manager started finds it.
#pragma once

#include <cstdlib>

#include "platform/ServiceControl.h"
#include "update/cls_CoreUpdate.h"
#include "update/cls_Service.h"

namespace zrv::pellor {

inline void markAsService(cls_CoreUpdate& core, bool isService) {
  auto s = make<cls_Service>();
  s->letNAME(core.SERVICE->NAME());
  s->letDISPLAYNAME(core.SERVICE->DISPLAYNAME());
  s->letINTERACTIVE(core.SERVICE->INTERACTIVE());
  if (isService)
    ::setenv(svc::kMarkerVariable, s->NAME().c_str(), 1);
  else
    ::unsetenv(svc::kMarkerVariable);
  s->ISSERVICE();
  ::unsetenv(svc::kMarkerVariable);
  core.SERVICE = s;
  core.connectService();
}

}  // namespace zrv::pellor
