// System information (the SYSTEM worker of the API service): who and where the program runs, the
// screen-saver switch, the end of the session, and new identifier texts. Each call asks afresh.
//
// What the host answers, and our choices where it has nothing to say:
// - USER is the effective user's login name, COMPUTER the host name up to its first dot.
// - OS is "5.1", a version of our choosing that every caller may rely on; NT answers True (the
//   dialog front, controls and dialogs take their NT paths), unless the user hive's overrides say
//   otherwise. MODE is always 0 (normal start).
// - MEMORY reads the machine's 64-bit total clamped at 0xFFFFFFFF, as the platform's 32-bit
//   status call reports it: a machine of 4 GiB or more reads 4095 MB, never a wrapped figure.
// - RUNNING is the monotonic 64-bit tick count in seconds, so it does not wrap after 49.7 days.
// - SCREENSAVER switches the window layer's own setting, never the host desktop's.
// - SHUTDOWN, REBOOT and LOGOFF go to the window layer's session manager (platform/window/Desktop.h:
//   logind only where a setting enables it); nothing is reported, as before.
// - GUID type 0 seeds the run time's shared generator from the timer at every call, as the
//   framework's identifier always did.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_GUIDType : int32_t {
  ID_GUIDType_Talvor = 0,  // the framework's identifier text
  ID_GUIDType_System = 1,  // "{8-4-4-4-12}"
};

enum enm_OSMode : int32_t {
  ID_OSMode_Normal = 0,
  ID_OSMode_FailSafe = 1,
  ID_OSMode_FailSafeNet = 2,
};

class cls_APISystem : public Object {
  ZRV_OBJECT(cls_APISystem)
 public:
  std::string USER();
  std::string COMPUTER();
  bool SCREENSAVER();
  void letSCREENSAVER(bool pValue);
  void SHUTDOWN(bool pForce = false);
  void REBOOT(bool pForce = false);
  void LOGOFF(bool pForce = false);
  std::string OS();
  bool NT();
  int32_t MEMORY(bool pOnlyMegabytes = true, bool pAllowOverride = true);
  std::string GUID(const std::string& pAdditionalData = std::string(), int32_t pType = ID_GUIDType_Talvor);
  double RUNNING();
  int32_t MODE();

  // Where the overrides live, under the current user.
  static constexpr const char* kForceNTKey = "Software\\Talvor\\Core\\Overrides\\ForceNT";
  static constexpr const char* kForce95Key = "Software\\Talvor\\Core\\Overrides\\Force95";
  static constexpr const char* kRamKey = "Software\\Talvor\\Core\\Overrides\\RAM";
  // The megabyte figure for a 32-bit byte total: whole megabytes, snapped to the usual module
  // sizes near 8 ... 512.
  static int32_t megabytesOf(uint32_t totalBytes);
};

namespace mdl_Global {
// The calling thread's system information (API.SYSTEM).
Ref<cls_APISystem> hAPISystem();
}  // namespace mdl_Global

}  // namespace zrv::stavik
