/*
 * Keeps the settings tree of the UDP engine: it registers its classes for access by name, builds
 * the tree's branches on demand, and saves, loads and packs their values. The tree and its
 * settings branch refer to each other, because reading or changing the local port goes from the
 * branch up to the tree and from there to its socket. Switching role, loading a file and accepting
 * the dialog all end in applyPort, which binds the socket again on the port of the current role.
 * File records and packages share one fixed order of thirteen values, set by storedValues and
 * undone by assign. The process-wide default key and port base sit apart from any tree, behind a
 * mutex.
 */
#include "classlib/internet/cls_UDPConfig.h"

#include <mutex>

#include "classlib/Library.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/mdl_package.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_UDPConfigTransmission, kLibrary, ClassKind::NotCreatable, "") {
  c.field("BLOCKSIZE", &cls_UDPConfigTransmission::BLOCKSIZE);
  c.field("MAXCOUNTER", &cls_UDPConfigTransmission::MAXCOUNTER);
  c.field("MAXID", &cls_UDPConfigTransmission::MAXID);
  c.field("MAXREQUESTS", &cls_UDPConfigTransmission::MAXREQUESTS);
}

ZRV_CLASS(cls_UDPConfigTimeout, kLibrary, ClassKind::NotCreatable, "") {
  c.field("RESEND", &cls_UDPConfigTimeout::RESEND);
  c.field("REFRESH", &cls_UDPConfigTimeout::REFRESH);
  c.field("ABORT", &cls_UDPConfigTimeout::ABORT);
}

ZRV_CLASS(cls_UDPConfigSecurity, kLibrary, ClassKind::NotCreatable, "") {
  c.field("CRYPT", &cls_UDPConfigSecurity::CRYPT);
  c.field("DEBUGGER", &cls_UDPConfigSecurity::DEBUGGER);
  c.field("LOG", &cls_UDPConfigSecurity::LOG);
  c.field("KEY", &cls_UDPConfigSecurity::KEY);
  c.field("ANYSOURCE", &cls_UDPConfigSecurity::ANYSOURCE);
}

ZRV_CLASS(cls_UDPConfigSettings, kLibrary, ClassKind::NotCreatable, "") {
  c.propSet("hParent", &cls_UDPConfigSettings::hParent, &cls_UDPConfigSettings::sethParent);
  c.field("USER", &cls_UDPConfigSettings::USER);
  c.field("SHOWCURSOR", &cls_UDPConfigSettings::SHOWCURSOR);
  c.field("SERVER", &cls_UDPConfigSettings::SERVER);
  c.field("SERVERIP", &cls_UDPConfigSettings::SERVERIP);
  c.field("SERVERPORT", &cls_UDPConfigSettings::SERVERPORT);
  c.field("CLIENTPORT", &cls_UDPConfigSettings::CLIENTPORT);
  c.field("NOWARN", &cls_UDPConfigSettings::NOWARN);
  // Writing LOCALPORT is more than storing a number: letLOCALPORT closes the socket and binds it
  // again.
  c.prop("LOCALPORT", &cls_UDPConfigSettings::LOCALPORT, &cls_UDPConfigSettings::letLOCALPORT);
  c.get("LOCALHOST", &cls_UDPConfigSettings::LOCALHOST);
}

// Creatable: stored objects of this class are re-created by name through the object factory.
ZRV_CLASS(cls_UDPConfig, kLibrary, ClassKind::Creatable, "") {
  c.propSet("TRANSMISSION", &cls_UDPConfig::TRANSMISSION, &cls_UDPConfig::setTRANSMISSION);
  c.propSet("TIMEOUT", &cls_UDPConfig::TIMEOUT, &cls_UDPConfig::setTIMEOUT);
  c.propSet("SECURITY", &cls_UDPConfig::SECURITY, &cls_UDPConfig::setSECURITY);
  c.propSet("SETTINGS", &cls_UDPConfig::SETTINGS, &cls_UDPConfig::setSETTINGS);
  c.propSet("Socket", &cls_UDPConfig::Socket, &cls_UDPConfig::setSocket);
  c.propSet("SUBSYSTEM", &cls_UDPConfig::SUBSYSTEM, &cls_UDPConfig::setSUBSYSTEM);
  c.get("DATA", &cls_UDPConfig::DATA);
  c.method("SETSERVER", &cls_UDPConfig::SETSERVER);
  c.method("SETCLIENT", &cls_UDPConfig::SETCLIENT);
  c.method("LOAD", &cls_UDPConfig::LOAD, {"pFilename"});
  c.method("SAVE", &cls_UDPConfig::SAVE, {"pFilename"});
  c.method("DIALOG", &cls_UDPConfig::DIALOG);
  c.implements("tmp_Data");
}

namespace {
struct UdpProgramSettings {
  std::mutex lock;
  std::string key = "qmtrlfavodh";
  int32_t portBase = 120;
};
// The function-local static is built on first use, so static objects in other source files can ask
// for these settings during their own initialisation. Callers must hold the lock while they touch
// key or portBase.
UdpProgramSettings& udpProgramSettings() {
  static UdpProgramSettings s;
  return s;
}
}  // namespace

namespace udp_settings {
// Returns a copy, made while the lock is still held, so a later setDefaultKey cannot change the
// string under the caller.
std::string defaultKey() {
  std::lock_guard<std::mutex> g(udpProgramSettings().lock);
  return udpProgramSettings().key;
}
void setDefaultKey(const std::string& key) {
  std::lock_guard<std::mutex> g(udpProgramSettings().lock);
  udpProgramSettings().key = key;
}
int32_t portBase() {
  std::lock_guard<std::mutex> g(udpProgramSettings().lock);
  return udpProgramSettings().portBase;
}
void setPortBase(int32_t base) {
  std::lock_guard<std::mutex> g(udpProgramSettings().lock);
  udpProgramSettings().portBase = base;
}
}  // namespace udp_settings

// The default key is read once, here; setDefaultKey therefore reaches only security branches
// created afterwards, including one that replaces a cleared branch.
cls_UDPConfigSecurity::cls_UDPConfigSecurity() : KEY(udp_settings::defaultKey()) {}

// USER is filled in at construction, so a settings branch that replaces a cleared one starts again
// from the name the system reports.
cls_UDPConfigSettings::cls_UDPConfigSettings() : USER(mdl_Global::hAPISystem()->USER()) {}

namespace {
// Climbs from the settings branch to its tree and takes the tree's socket. Either link missing
// raises ObjectNotSet, so LOCALPORT and LOCALHOST can be read only while the branch is linked and
// the tree has a socket.
ObjectRef udpSocketOf(const cls_UDPConfigSettings& s) {
  Ref<cls_UDPConfig> tree = s.hParent();
  if (!tree) raise(err::ObjectNotSet);
  ObjectRef socket = tree->Socket();
  if (!socket) raise(err::ObjectNotSet);
  return socket;
}
}  // namespace

int32_t cls_UDPConfigSettings::LOCALPORT() { return dispatch::get(udpSocketOf(*this), "LocalPort").toLong(); }

std::string cls_UDPConfigSettings::LOCALHOST() { return dispatch::get(udpSocketOf(*this), "LocalIP").toString(); }

void cls_UDPConfigSettings::letLOCALPORT(int32_t pValue) {
  // Every step is tried on its own; only the bind's outcome is kept (the engine refuses requests
  // while its socket could not be bound).
  Ref<cls_UDPConfig> tree = hParent();
  ObjectRef socket = tree ? tree->Socket() : nullptr;
  try {
    // A bound socket cannot be bound a second time, so Close comes before the new port and Bind. A
    // failed Close does not stop the two steps after it.
    dispatch::invoke(socket, "Close");
  } catch (const Error&) {
  }
  try {
    dispatch::let(socket, "LocalPort", Variant(pValue));
  } catch (const Error&) {
  }
  bool bound = false;
  try {
    dispatch::invoke(socket, "Bind");
    // Reached only when Bind raised no error; the null test keeps a missing socket from counting
    // as bound.
    bound = socket != nullptr;
  } catch (const Error&) {
  }
  // The tree is told the requested port and the outcome on failure too, since the errors above are
  // swallowed and this is the one trace they leave.
  if (tree) tree->noteBind(pValue, bound);
}

cls_UDPConfig::cls_UDPConfig()
    : transmission_(make<cls_UDPConfigTransmission>()),
      timeout_(make<cls_UDPConfigTimeout>()),
      security_(make<cls_UDPConfigSecurity>()),
      settings_(make<cls_UDPConfigSettings>()) {}


// Sub-objects cleared by the program come back fresh (with their defaults) at the next use.
Ref<cls_UDPConfigTransmission> cls_UDPConfig::TRANSMISSION() {
  if (!transmission_) transmission_ = make<cls_UDPConfigTransmission>();
  return transmission_;
}
Ref<cls_UDPConfigTimeout> cls_UDPConfig::TIMEOUT() {
  if (!timeout_) timeout_ = make<cls_UDPConfigTimeout>();
  return timeout_;
}
Ref<cls_UDPConfigSecurity> cls_UDPConfig::SECURITY() {
  if (!security_) security_ = make<cls_UDPConfigSecurity>();
  return security_;
}
Ref<cls_UDPConfigSettings> cls_UDPConfig::SETTINGS() {
  if (!settings_) settings_ = make<cls_UDPConfigSettings>();
  // The back link needs the tree's own reference, which its constructor cannot have.
  if (!settings_->hParent()) settings_->sethParent(selfAs<cls_UDPConfig>());
  return settings_;
}
void cls_UDPConfig::setSETTINGS(const Ref<cls_UDPConfigSettings>& pValue) {
  settings_ = pValue;
  // The link is set even if the branch already had a parent, so a branch taken from another tree
  // now uses this tree's socket. Passing null just clears the branch, and the next SETTINGS call
  // makes a new one.
  if (settings_) settings_->sethParent(selfAs<cls_UDPConfig>());
}

// Picks the port by role and binds through letLOCALPORT: with SERVERPORT 5000 and CLIENTPORT 5001,
// SERVER true binds 5000 and false binds 5001. A bind failure raises nothing here; it is only
// noted in the tree.
void cls_UDPConfig::applyPort() {
  auto s = SETTINGS();
  s->letLOCALPORT(s->SERVER ? s->SERVERPORT : s->CLIENTPORT);
}

void cls_UDPConfig::SETSERVER() {
  auto s = SETTINGS();
  s->SERVER = true;
  ObjectRef engine = SUBSYSTEM();
  if (!engine) raise(err::ObjectNotSet);
  ObjectRef config = dispatch::get(engine, "CONFIG").toObject();
  ObjectRef settings = dispatch::get(config, "SETTINGS").toObject();
  // SERVERIP becomes the local address reported by the engine's own socket, reached by name
  // through its CONFIG and SETTINGS. It is read before applyPort closes and rebinds.
  s->SERVERIP = dispatch::get(settings, "LOCALHOST").toString();
  applyPort();
}

void cls_UDPConfig::SETCLIENT() {
  SETTINGS()->SERVER = false;
  applyPort();
}

void cls_UDPConfig::LOAD(const std::string& pFilename) {
  // A missing file is not an error: the values and the socket stay as they are.
  if (!mdl_Global::hFile()->EXISTS(pFilename)) return;
  auto file = make<cls_File>();
  file->OPENURL(pFilename, 1, "");
  DATA()->READ(file);
  file->CLOSEURL();
  // SERVER is not among the stored values, so the role in force before the load decides which of
  // the loaded ports is bound.
  applyPort();
}

void cls_UDPConfig::SAVE(const std::string& pFilename) {
  auto file = make<cls_File>();
  file->OPENURL(pFilename, 2, "");
  try {
    DATA()->STORE(file);
  } catch (...) {
    // After a failed store the file is discarded rather than closed as a finished one, and the
    // caller still gets the original error.
    file->discard();
    throw;
  }
  file->CLOSEURL();
}

bool cls_UDPConfig::DIALOG() {
  std::string name = "frm_UDPSettings";
  ObjectRef form = mdl_Dialog::hCreateDialog(name);
  if (!form) raise(err::ObjectNotSet);
  dispatch::set(form, "vNetSettings", self());
  dispatch::invoke(form, "SHOW", int32_t{1});
  // vAbort is read as soon as SHOW returns, so this relies on SHOW coming back only when the user
  // is done. An aborted dialog leaves the socket's binding alone.
  if (dispatch::get(form, "vAbort").toBool()) return false;
  applyPort();
  return true;
}

// The index order is the storage format: 0 is the text, 1 to 9 the numbers, 10 to 12 the flags.
// Moving an entry means changing assign as well, and breaks records already saved. KEY, ANYSOURCE,
// USER and SERVER are not included.
void cls_UDPConfig::storedValues(Variant (&out)[13]) {
  auto s = SETTINGS();
  auto t = TRANSMISSION();
  auto o = TIMEOUT();
  auto y = SECURITY();
  out[0] = Variant(s->SERVERIP);
  out[1] = Variant(s->SERVERPORT);
  out[2] = Variant(s->CLIENTPORT);
  out[3] = Variant(t->MAXCOUNTER);
  out[4] = Variant(t->MAXID);
  out[5] = Variant(t->BLOCKSIZE);
  out[6] = Variant(t->MAXREQUESTS);
  out[7] = Variant(o->RESEND);
  out[8] = Variant(o->REFRESH);
  out[9] = Variant(o->ABORT);
  out[10] = Variant(y->CRYPT);
  out[11] = Variant(y->DEBUGGER);
  out[12] = Variant(y->LOG);
}

// Takes the same values split by type, so each number sits one place lower than in storedValues:
// BLOCKSIZE is out[5] there and longs[4] here.
void cls_UDPConfig::assign(const std::string& serverIp, const Variant (&longs)[9], const bool (&flags)[3]) {
  auto s = SETTINGS();
  auto t = TRANSMISSION();
  auto o = TIMEOUT();
  auto y = SECURITY();
  s->SERVERIP = serverIp;
  s->SERVERPORT = longs[0].toLong();
  s->CLIENTPORT = longs[1].toLong();
  t->MAXCOUNTER = longs[2].toLong();
  t->MAXID = longs[3].toLong();
  t->BLOCKSIZE = longs[4].toLong();
  t->MAXREQUESTS = longs[5].toLong();
  o->RESEND = longs[6].toLong();
  o->REFRESH = longs[7].toLong();
  o->ABORT = longs[8].toLong();
  y->CRYPT = flags[0];
  y->DEBUGGER = flags[1];
  y->LOG = flags[2];
}

void cls_UDPConfig::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant values[13];
  storedValues(values);
  Variant version[] = {Variant("1.0")};
  // The version goes first because dataRead checks it before reading anything else; the values
  // then follow one item at a time, matching its single reads.
  pFile->STORE(version);
  for (Variant& v : values) pFile->STORE(std::span<Variant>(&v, 1));
}

void cls_UDPConfig::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (pFile->READFNC().toString() != "1.0") return;  // another version: the tree keeps its values
  // Read everything first, so a damaged record changes nothing.
  const std::string serverIp = pFile->READFNC().toString();
  Variant longs[9];
  // Converting to a number here makes an unsuitable value fail before assign has begun to change
  // the tree.
  for (Variant& v : longs) v = Variant(pFile->READFNC().toLong());
  bool flags[3];
  for (bool& f : flags) f = pFile->READFNC().toBool();
  assign(serverIp, longs, flags);
}

// Packs the same thirteen values as dataStore but without a version mark, so both ends of a
// package must agree on the order.
void cls_UDPConfig::dataPack(std::string& pcPackage) {
  Variant values[13];
  storedValues(values);
  pcPackage = mdl_package::pack(values);
}

void cls_UDPConfig::dataUnpack(std::string& prPackage) {
  Variant values[13];
  // The locals start from the current settings, so an entry that unpack leaves unwritten keeps its
  // present value.
  storedValues(values);
  std::string serverIp = values[0].toString();
  int32_t longs[9];
  for (int i = 0; i < 9; ++i) longs[i] = values[1 + i].toLong();
  bool flags[3];
  for (int i = 0; i < 3; ++i) flags[i] = values[10 + i].toBool();
  Variant refs[13];
  // The references let unpack write straight into the typed locals, not into the tree. If it
  // raises an error, assign is never reached and the settings stay unchanged.
  refs[0] = Variant::ref(serverIp);
  for (int i = 0; i < 9; ++i) refs[1 + i] = Variant::ref(longs[i]);
  for (int i = 0; i < 3; ++i) refs[10 + i] = Variant::ref(flags[i]);
  mdl_package::unpack(prPackage, refs);
  Variant longValues[9];
  for (int i = 0; i < 9; ++i) longValues[i] = Variant(longs[i]);
  assign(serverIp, longValues, flags);
}

}  // namespace zrv::stavik
