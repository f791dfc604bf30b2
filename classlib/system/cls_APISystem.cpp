// System information; see cls_APISystem.h.
#include "classlib/system/cls_APISystem.h"

#include <cmath>

#include "classlib/Library.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Clock.h"
#include "platform/Guid.h"
#include "platform/Random.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"
#include "platform/window/Desktop.h"

namespace zrv::stavik {

// Answers questions about the user, the machine and the session, and builds identifier texts. The
// simple calls pass straight to the platform layers, while NT and MEMORY first consult registry
// overrides through sysOverrideValue. The framework's kind of GUID draws on the others: it joins a
// system GUID with memory, names, time and random numbers and mixes them in several rounds of
// crypt. The object holds no state of its own.
ZRV_CLASS(cls_APISystem, kLibrary, ClassKind::NotCreatable, "") {
  c.get("USER", &cls_APISystem::USER);
  c.get("COMPUTER", &cls_APISystem::COMPUTER);
  c.prop("SCREENSAVER", &cls_APISystem::SCREENSAVER, &cls_APISystem::letSCREENSAVER);
  c.method("SHUTDOWN", &cls_APISystem::SHUTDOWN, {opt("pForce", false)});
  c.method("REBOOT", &cls_APISystem::REBOOT, {opt("pForce", false)});
  c.method("LOGOFF", &cls_APISystem::LOGOFF, {opt("pForce", false)});
  c.get("OS", &cls_APISystem::OS);
  c.get("NT", &cls_APISystem::NT);
  c.method("MEMORY", &cls_APISystem::MEMORY, {opt("pOnlyMegabytes", true), opt("pAllowOverride", true)});
  c.method("GUID", &cls_APISystem::GUID, {opt("pAdditionalData", ""), opt("pType", 0)});
  c.get("RUNNING", &cls_APISystem::RUNNING);
  c.get("MODE", &cls_APISystem::MODE);
}

namespace mdl_Global {
Ref<cls_APISystem> hAPISystem() { return hAPI()->SYSTEM(); }
}  // namespace mdl_Global

namespace {

// GetUserNameA and GetComputerNameA fill a 255-character buffer.
std::string sysPlatformName(const std::string& hostName) {
  std::string name = fromUtf8(hostName);
  // The last of the 255 places belongs to the closing zero, which leaves 254. Cutting after the
  // conversion counts converted text, not UTF-8 bytes.
  if (name.size() > 254) name.resize(254);
  return name;
}

// The fallback must be a value the caller takes as "no override": 0 for the two NT switches, -1
// for the memory size.
int32_t sysOverrideValue(const char* key, int32_t fallback) {
  return mdl_Global::hReg()->READ()->LONGVAL(ID_RegKey_User, key, fallback);
}

// A Single as the run time writes it in the user's locale (at most seven significant digits).
std::string sysSingleText(double value) { return Variant(static_cast<float>(value)).toString(); }

}  // namespace

std::string cls_APISystem::USER() { return sysPlatformName(sysinfo::userName()); }

std::string cls_APISystem::COMPUTER() { return sysPlatformName(sysinfo::computerName()); }

bool cls_APISystem::SCREENSAVER() {
  // Starting from 0 makes a call that fills nothing in read as switched off.
  user::BOOL active = 0;
  user::SystemParametersInfoA(user::SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  return active != 0;
}

void cls_APISystem::letSCREENSAVER(bool pValue) {
  // True is passed with all bits set, the 32-bit form of -1; the getter accepts any value other
  // than 0.
  user::SystemParametersInfoA(user::SPI_SETSCREENSAVEACTIVE, pValue ? 0xFFFFFFFFu : 0u, nullptr, 0);
}

void cls_APISystem::SHUTDOWN(bool pForce) { user::ExitWindowsEx(user::EWX_SHUTDOWN | (pForce ? user::EWX_FORCE : 0u), 0); }

void cls_APISystem::REBOOT(bool pForce) { user::ExitWindowsEx(user::EWX_REBOOT | (pForce ? user::EWX_FORCE : 0u), 0); }

void cls_APISystem::LOGOFF(bool pForce) { user::ExitWindowsEx(user::EWX_LOGOFF | (pForce ? user::EWX_FORCE : 0u), 0); }

std::string cls_APISystem::OS() { return "5.1"; }

bool cls_APISystem::NT() {
  // ForceNT is asked first, so it wins when both overrides are set.
  if (sysOverrideValue(kForceNTKey, 0) != 0) return true;
  if (sysOverrideValue(kForce95Key, 0) != 0) return false;
  return true;
}

// A total slightly off a module size is taken as that size: 267386880 bytes are 255 MB, within 2
// of 256, so the answer is 256, while 250 MB stays 250. The bands cannot overlap, as the closest
// sizes, 8 and 16, reach only to 10 and from 14.
int32_t cls_APISystem::megabytesOf(uint32_t totalBytes) {
  const int32_t mb = static_cast<int32_t>(totalBytes / 1024u / 1024u);
  static constexpr int32_t kModules[] = {8, 16, 32, 64, 128, 256, 512};
  for (const int32_t size : kModules)
    if (mb >= size - 2 && mb <= size + 2) return size;
  return mb;
}

int32_t cls_APISystem::MEMORY(bool pOnlyMegabytes, bool pAllowOverride) {
  if (pAllowOverride) {
    const int32_t ram = sysOverrideValue(kRamKey, -1);
    // Zero and negative overrides are ignored, which also lets the fallback of -1 go on to the
    // real figure.
    if (ram > 0) return ram;
  }
  const uint32_t total = sysinfo::memoryTotal32();
  // The byte total keeps its 32 bits in a signed result, so totals from 2 GiB up come out
  // negative; 0xFFFFFFFF gives -1.
  if (!pOnlyMegabytes) return static_cast<int32_t>(total);
  return megabytesOf(total);
}

std::string cls_APISystem::GUID(const std::string& pAdditionalData, int32_t pType) {
  // This early return also ends the recursion, since the framework's kind asks for a system GUID
  // further down.
  if (pType == ID_GUIDType_System) return Guid::create().toString();

  const double seconds = clock::timer();
  random::randomize(seconds);
  // Every call of r takes the next number of the generator just seeded, so the order of the calls
  // is part of the result.
  auto r = [](double k) { return sysSingleText(static_cast<double>(random::next()) * k); };
  const std::string now = Variant(clock::now()).toString();
  const std::string sec = sysSingleText(seconds);
  const std::string m = std::to_string(MEMORY(false, true));
  const std::string c = COMPUTER();
  const std::string u = USER();

  const std::string g = GUID(std::string(), ID_GUIDType_System);
  // Each of these statements draws just one random number. Two in one expression would have no
  // fixed order, because C++ leaves open which operand of + is evaluated first.
  std::string a = g + now + m + c + u + r(10000) + pAdditionalData;
  std::string b = m + c + u + now + sec + r(10000);
  std::string d = sec + r(10000) + m + c + u + pAdditionalData;
  a = cls_StringCode::crypt(a, r(100), true);
  b = cls_StringCode::crypt(b, r(90), true);
  d = cls_StringCode::crypt(d, r(80), true);
  // a is combined with b and the outcome with d, so all three texts feed the final value.
  const std::string e = cls_StringCode::crypt(cls_StringCode::crypt(a, b, true), d, true);
  // At most 29 characters go on, which bounds the length of the hexadecimal part; a shorter text
  // is taken whole.
  const std::string h = cls_StringCode::crypt(e.substr(0, 29), r(100), true);
  const double day = clock::now().serial;
  // The closing number counts tenths of a day: a serial of 45000.57 gives 450005, and it moves on
  // every 2.4 hours.
  return "ID={" + cls_StringCode::hexcode(h) + std::to_string(static_cast<int64_t>(std::floor(day * 10.0))) + "};";
}

// Dividing by a floating-point 1000 keeps the fraction, so 1500 ticks give 1.5 seconds.
double cls_APISystem::RUNNING() { return static_cast<double>(clock::tickCount64()) / 1000.0; }

int32_t cls_APISystem::MODE() { return user::GetSystemMetrics(user::SM_CLEANBOOT); }

}  // namespace zrv::stavik
