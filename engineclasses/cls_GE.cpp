/*
 * Gives programs an object view of the engine bridge: small service objects forward their calls to
 * bridge functions, and one engine object creates and keeps them. A thread reaches its shared
 * engine object through hEngine, which takes it from the service set, and the global port object
 * starts out with the same one. The service objects hold no engine data of their own except the
 * server, whose running flag decides whether its start, end, event and render calls reach the
 * bridge.
 */
#include "engineclasses/cls_GE.h"

#include "classlib/core/Services.h"
#include "classlib/strings/cls_String.h"
#include "classlib/tools/cls_StringCut.h"
#include "engineclasses/Library.h"
#include "engineclasses/cls_GEColors.h"
#include "engineclasses/cls_GERes.h"
#include "engineclasses/cls_GESound.h"
#include "engineclasses/cls_GETexture.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"

namespace zrv::lomast {

namespace {
// The per-thread engine object lives in the class library's service set, so it goes with the
// thread's other services.
constexpr const char* kEngineService = "ZRV_Lomast.ENGINE";
}  // namespace

// ---- cls_GETools -------------------------------------------------------------------------------

ZRV_CLASS(cls_GETools, kLibrary, ClassKind::Creatable, "") {
  // The strings are the names under which a caller by name finds the method and its parameters;
  // the parameter names stand in the order of the C++ parameters.
  c.method("LONGADD", &cls_GETools::LONGADD, {"pLong", "pAdd"});
  c.method("DESCRYPT", &cls_GETools::DESCRYPT, {"pSalt", "pPassword"});
}

int32_t cls_GETools::LONGADD(int32_t pLong, int32_t pAdd) { return mdl_Vessik::GE_Tool_LongAdd(pLong, pAdd); }

std::string cls_GETools::DESCRYPT(const std::string& pSalt, const std::string& pPassword) {
  // The bridge writes its 13 characters into a buffer of ours and never a terminator.
  std::string buffer(200, '\0');
  std::string salt = pSalt + '\0';
  std::string password = pPassword + '\0';
  mdl_Vessik::GE_DESCrypt(buffer.data(), salt.c_str(), password.c_str());
  // The zero fill gives the cut its mark: after 13 written characters the byte at index 13 is
  // still 0.
  return stavik::mdl_Global::hString()->CUT()->FROMFIRST(buffer, std::string(1, '\0'), false);
}

// ---- cls_GEServer ------------------------------------------------------------------------------

ZRV_CLASS(cls_GEServer, kLibrary, ClassKind::Creatable, "") {
  c.method("START", &cls_GEServer::START, {"pWidth", "pHeight", "pTitle", "pInstance"});
  c.method("QUIT", &cls_GEServer::QUIT);
  c.method("EVENTS", &cls_GEServer::EVENTS);
  c.method("RENDER", &cls_GEServer::RENDER);
  c.method("SCREENRES", &cls_GEServer::SCREENRES);
  c.method("RESOLUTIONCHANGE", &cls_GEServer::RESOLUTIONCHANGE, {"pX", "pY"});
  c.method("RESOLUTIONRESTORE", &cls_GEServer::RESOLUTIONRESTORE);
}

cls_GEServer::~cls_GEServer() {
  // Whatever the bridge raises here has nobody to reach: a display that cannot be ended stays.
  try {
    // Returns at once when this object never started a display or has already ended it, so the
    // bridge is called only for a display still running.
    QUIT();
  } catch (const Error&) {
  }
}

void cls_GEServer::START(int32_t pWidth, int32_t pHeight, const std::string& pTitle, int32_t pInstance) {
  // A second START while the display runs is ignored, together with its new size and title; a
  // change of these needs QUIT first.
  if (vRunning) return;
  mdl_Vessik::GE_Server_Start(pWidth, pHeight, pTitle.c_str(), pInstance);
  // Set only after the bridge call has come back: if that call raises, the object still counts as
  // stopped and START can be tried again.
  vRunning = true;
}

void cls_GEServer::QUIT() {
  if (!vRunning) return;
  mdl_Vessik::GE_Server_End();
  // Cleared after the bridge call for the same reason: a QUIT that raises leaves the flag set, and
  // a later QUIT or the destructor tries again.
  vRunning = false;
}

void cls_GEServer::EVENTS() {
  // The flag belongs to this object, not to the process: a display started through another
  // cls_GEServer does not make this call reach the bridge.
  if (vRunning) mdl_Vessik::GE_Server_DoEvents();
}

void cls_GEServer::RENDER() {
  if (vRunning) mdl_Vessik::GE_Server_Render();
}

// Makes a new wrapper on each call and does not look at vRunning.
Ref<cls_GERes> cls_GEServer::SCREENRES() { return cls_GERes::wrapper(mdl_Vessik::GE_Server_Screen()); }

// The two resolution calls do not depend on vRunning, so they reach the bridge before START and
// after QUIT as well.
void cls_GEServer::RESOLUTIONCHANGE(int32_t pX, int32_t pY) { mdl_Vessik::GE_Resolution_Change(pX, pY); }

void cls_GEServer::RESOLUTIONRESTORE() { mdl_Vessik::GE_Resolution_Restore(); }

// ---- cls_GEMouse -------------------------------------------------------------------------------

ZRV_CLASS(cls_GEMouse, kLibrary, ClassKind::Creatable, "") {
  c.method("x", &cls_GEMouse::x);
  c.method("y", &cls_GEMouse::y);
  c.method("dx", &cls_GEMouse::dx);
  c.method("dy", &cls_GEMouse::dy);
  c.method("BUTTON", &cls_GEMouse::BUTTON);
  c.method("RANGE", &cls_GEMouse::RANGE, {"pX1", "pY1", "pX2", "pY2"});
  c.method("OVER", &cls_GEMouse::OVER, {"pX1", "pY1", "pX2", "pY2"});
  c.method("DOWN", &cls_GEMouse::DOWN, {"pX1", "pY1", "pX2", "pY2"});
  c.method("MOVETO", &cls_GEMouse::MOVETO, {"pX", "pY"});
}

int32_t cls_GEMouse::x() { return mdl_Vessik::GE_Mouse_X(); }
int32_t cls_GEMouse::y() { return mdl_Vessik::GE_Mouse_Y(); }
int32_t cls_GEMouse::dx() { return mdl_Vessik::GE_Mouse_DX(); }
int32_t cls_GEMouse::dy() { return mdl_Vessik::GE_Mouse_DY(); }
int32_t cls_GEMouse::BUTTON() { return mdl_Vessik::GE_Mouse_Button(); }
void cls_GEMouse::RANGE(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2) { mdl_Vessik::GE_Mouse_Range(pX1, pY1, pX2, pY2); }
bool cls_GEMouse::OVER(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2) {
  return mdl_Vessik::GE_Mouse_Over(pX1, pY1, pX2, pY2) != 0;
}
bool cls_GEMouse::DOWN(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2) {
  return mdl_Vessik::GE_Mouse_Down(pX1, pY1, pX2, pY2) != 0;
}
void cls_GEMouse::MOVETO(int32_t pX, int32_t pY) { mdl_Vessik::GE_Mouse_Set(pX, pY); }

// ---- cls_GEKeyboard ----------------------------------------------------------------------------

ZRV_CLASS(cls_GEKeyboard, kLibrary, ClassKind::Creatable, "") {
  c.method("LAST", &cls_GEKeyboard::LAST);
  c.method("CURRENT", &cls_GEKeyboard::CURRENT);
  c.method("PRESSED", &cls_GEKeyboard::PRESSED, {"pKey"});
}

int32_t cls_GEKeyboard::LAST() { return mdl_Vessik::GE_Keyboard_Last(); }
int32_t cls_GEKeyboard::CURRENT() { return mdl_Vessik::GE_Keyboard_Current(); }
bool cls_GEKeyboard::PRESSED(int32_t pKey) { return mdl_Vessik::GE_Keyboard_Pressed(pKey) != 0; }

// ---- cls_GE ------------------------------------------------------------------------------------

ZRV_CLASS(cls_GE, kLibrary, ClassKind::Creatable, "") {
  c.propSet("TOOLS", &cls_GE::TOOLS, &cls_GE::setTOOLS);
  c.propSet("SOUNDS", &cls_GE::SOUNDS, &cls_GE::setSOUNDS);
  c.propSet("COLORS", &cls_GE::COLORS, &cls_GE::setCOLORS);
  c.propSet("SERVER", &cls_GE::SERVER, &cls_GE::setSERVER);
  c.propSet("MOUSE", &cls_GE::MOUSE, &cls_GE::setMOUSE);
  c.propSet("KEYBOARD", &cls_GE::KEYBOARD, &cls_GE::setKEYBOARD);
  c.method("INIT", &cls_GE::INIT, {"pWindow"});
  c.propSet("TEXTUREMAN", &cls_GE::TEXTUREMAN, &cls_GE::setTEXTUREMAN);
}
// Registers the class under the same key that hEngine asks for; the two have to stay equal.
ZRV_SERVICE(kEngineService, cls_GE);

Ref<cls_GETools> cls_GE::TOOLS() {
  // The object made at the first read is kept, so later reads give the same one until a program
  // sets another. The other service properties below work in the same way.
  if (!tools_) tools_ = make<cls_GETools>();
  return tools_;
}

Ref<cls_GESounds> cls_GE::SOUNDS() {
  if (!sounds_) sounds_ = make<cls_GESounds>();
  return sounds_;
}

void cls_GE::setSOUNDS(const Ref<cls_GESounds>& pValue) { sounds_ = pValue; }

Ref<cls_GEColors> cls_GE::COLORS() {
  if (!colors_) colors_ = make<cls_GEColors>();
  return colors_;
}

void cls_GE::setCOLORS(const Ref<cls_GEColors>& pValue) { colors_ = pValue; }

// The reference points into the object that colors_ holds. Do not keep it across a setCOLORS,
// which may release that object.
cls_GEColors& cls_GE::colors() {
  if (!colors_) colors_ = make<cls_GEColors>();
  return *colors_;
}

Ref<cls_GEServer> cls_GE::SERVER() {
  if (!server_) server_ = make<cls_GEServer>();
  return server_;
}

Ref<cls_GEMouse> cls_GE::MOUSE() {
  if (!mouse_) mouse_ = make<cls_GEMouse>();
  return mouse_;
}

Ref<cls_GEKeyboard> cls_GE::KEYBOARD() {
  if (!keyboard_) keyboard_ = make<cls_GEKeyboard>();
  return keyboard_;
}

void cls_GE::INIT(const ObjectRef& pWindow) {
  // Checked before the read by name, so that an empty reference ends in this error and the bridge
  // is not called.
  if (!pWindow) raise(err::ObjectRequired);
  int32_t hwnd = dispatch::get(pWindow, "hwnd").toLong();
  mdl_Vessik::GE_Init(hwnd);
}

Ref<cls_GETextureMan> cls_GE::TEXTUREMAN() {
  if (!textureMan_) textureMan_ = make<cls_GETextureMan>();
  return textureMan_;
}

void cls_GE::setTEXTUREMAN(const Ref<cls_GETextureMan>& pValue) { textureMan_ = pValue; }

// ---- sys_GEPort --------------------------------------------------------------------------------

ZRV_CLASS(sys_GEPort, kLibrary, ClassKind::Global, "") { c.propSet("GE", &sys_GEPort::GE, &sys_GEPort::setGE); }

// Setting another engine into GE later changes only this port's reference; hEngine and hColors go
// on using the thread's shared object.
sys_GEPort::sys_GEPort() : ge_(mdl_Global::hEngine()) {}

// ---- mdl_Global --------------------------------------------------------------------------------

Ref<cls_GE> mdl_Global::hEngine() { return stavik::Services::get<cls_GE>(kEngineService); }

// The Ref returned by hEngine ends with this statement, but the service set still holds the
// engine, so the reference stays usable.
cls_GEColors& mdl_Global::hColors() { return hEngine()->colors(); }

}  // namespace zrv::lomast
