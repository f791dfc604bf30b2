// The front door of the engine classes: the engine object of a thread (cls_GE) with its service
// objects, the global object that hands it out (sys_GEPort), the display server (cls_GEServer),
// mouse and keyboard (cls_GEMouse, cls_GEKeyboard) and the tools (cls_GETools).
//
// Every member is a thin call of one function of the engine bridge, bound by name at its first
// call (mdl_Vessik.h); a bridge that cannot be bound is the member's error. The engine has one
// display server, mouse and keyboard per process, so engine objects of several threads drive the
// same display; each thread has its own shared cls_GE (mdl_Global::hEngine), made on first use and
// released with the thread's other services.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::lomast {

class cls_GERes;
class cls_GEColors;
class cls_GESounds;
class cls_GETextureMan;

// The keys of the keyboard members: the Windows virtual-key codes under the library's names.
enum enm_GEKey : int32_t {
  ID_GEKey_None = 0,
  ID_GEKey_Cancel = 3,
  ID_GEKey_Back = 8,
  ID_GEKey_Tab = 9,
  ID_GEKey_Clear = 12,
  ID_GEKey_Return = 13,
  ID_GEKey_Shift = 16,
  ID_GEKey_Control = 17,
  ID_GEKey_Alt = 18,
  ID_GEKey_Pause = 19,
  ID_GEKey_Capital = 20,
  ID_GEKey_Escape = 27,
  ID_GEKey_Space = 32,
  ID_GEKey_PageUp = 33,
  ID_GEKey_Prior = 33,
  ID_GEKey_PageDown = 34,
  ID_GEKey_Next = 34,
  ID_GEKey_End = 35,
  ID_GEKey_Home = 36,
  ID_GEKey_Left = 37,
  ID_GEKey_Up = 38,
  ID_GEKey_Right = 39,
  ID_GEKey_Down = 40,
  ID_GEKey_Select = 41,
  ID_GEKey_Print = 42,
  ID_GEKey_Execute = 43,
  ID_GEKey_Snapshot = 44,
  ID_GEKey_Insert = 45,
  ID_GEKey_Delete = 46,
  ID_GEKey_Help = 47,
  ID_GEKey_0 = 48, ID_GEKey_1, ID_GEKey_2, ID_GEKey_3, ID_GEKey_4, ID_GEKey_5, ID_GEKey_6, ID_GEKey_7,
  ID_GEKey_8, ID_GEKey_9,
  ID_GEKey_A = 65, ID_GEKey_B, ID_GEKey_C, ID_GEKey_D, ID_GEKey_E, ID_GEKey_F, ID_GEKey_G, ID_GEKey_H,
  ID_GEKey_I, ID_GEKey_J, ID_GEKey_K, ID_GEKey_L, ID_GEKey_M, ID_GEKey_N, ID_GEKey_O, ID_GEKey_P, ID_GEKey_Q,
  ID_GEKey_R, ID_GEKey_S, ID_GEKey_T, ID_GEKey_U, ID_GEKey_V, ID_GEKey_W, ID_GEKey_X, ID_GEKey_Y, ID_GEKey_Z,
  ID_GEKey_LeftWin = 91,
  ID_GEKey_RightWin = 92,
  ID_GEKey_Apps = 93,
  ID_GEKey_Numpad0 = 96, ID_GEKey_Numpad1, ID_GEKey_Numpad2, ID_GEKey_Numpad3, ID_GEKey_Numpad4,
  ID_GEKey_Numpad5, ID_GEKey_Numpad6, ID_GEKey_Numpad7, ID_GEKey_Numpad8, ID_GEKey_Numpad9,
  ID_GEKey_Multiply = 106,
  ID_GEKey_Add = 107,
  ID_GEKey_Seperator = 108,
  ID_GEKey_Subtract = 109,
  ID_GEKey_Decimal = 110,
  ID_GEKey_Divide = 111,
  ID_GEKey_F1 = 112, ID_GEKey_F2, ID_GEKey_F3, ID_GEKey_F4, ID_GEKey_F5, ID_GEKey_F6, ID_GEKey_F7, ID_GEKey_F8,
  ID_GEKey_F9, ID_GEKey_F10, ID_GEKey_F11, ID_GEKey_F12, ID_GEKey_F13, ID_GEKey_F14, ID_GEKey_F15, ID_GEKey_F16,
  ID_GEKey_F17, ID_GEKey_F18, ID_GEKey_F19, ID_GEKey_F20, ID_GEKey_F21, ID_GEKey_F22, ID_GEKey_F23, ID_GEKey_F24,
  ID_GEKey_NumLock = 144,
  ID_GEKey_ScrollLock = 145,
  ID_GEKey_LeftShift = 160,
  ID_GEKey_RightShift = 161,
  ID_GEKey_LeftControl = 162,
  ID_GEKey_RightControl = 163,
  ID_GEKey_LeftMenu = 164,
  ID_GEKey_RightMenu = 165,
  // Keys of a German keyboard layout.
  ID_GEKey_UE = 186,
  ID_GEKey_Comma = 188,
  ID_GEKey_Dash = 189,
  ID_GEKey_FullStop = 190,
  ID_GEKey_Dot = 190,
  ID_GEKey_OE = 192,
  ID_GEKey_SZ = 219,
  ID_GEKey_AE = 222,
};

// Wrap-around addition and the traditional password hash.
class cls_GETools : public Object {
  ZRV_OBJECT(cls_GETools)
 public:
  // The sum modulo 2^32: an overflow wraps instead of raising.
  int32_t LONGADD(int32_t pLong, int32_t pAdd);
  // The DES-based crypt(3) hash of the password under the salt (13 characters for a sound salt).
  std::string DESCRYPT(const std::string& pSalt, const std::string& pPassword);
};

// The engine's display: started full screen, pumped and presented by the application's loop.
class cls_GEServer : public Object {
  ZRV_OBJECT(cls_GEServer)
 public:
  // A running display is ended when its object goes (which, in the engine, ends the process).
  ~cls_GEServer() override;

  void START(int32_t pWidth, int32_t pHeight, const std::string& pTitle, int32_t pInstance);
  void QUIT();
  void EVENTS();
  void RENDER();
  // A wrapper of the server's screen image (it deletes nothing when it goes).
  Ref<cls_GERes> SCREENRES();
  void RESOLUTIONCHANGE(int32_t pX, int32_t pY);
  void RESOLUTIONRESTORE();

  bool running() const { return vRunning; }

 private:
  bool vRunning = false;
};

// The mouse state the display server collects (the server's coordinates).
class cls_GEMouse : public Object {
  ZRV_OBJECT(cls_GEMouse)
 public:
  int32_t x();
  int32_t y();
  int32_t dx();
  int32_t dy();
  int32_t BUTTON();
  void RANGE(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2);
  bool OVER(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2);
  bool DOWN(int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2);
  void MOVETO(int32_t pX, int32_t pY);
};

// The keyboard state the display server collects.
class cls_GEKeyboard : public Object {
  ZRV_OBJECT(cls_GEKeyboard)
 public:
  int32_t LAST();
  int32_t CURRENT();
  // True exactly when the bridge's one-byte answer is not 0; the key goes unchecked.
  bool PRESSED(int32_t pKey);
};

// The engine object: the service objects of the library and the binding to a host window. A read
// of a property that holds nothing fills it with a new object of its class first.
class cls_GE : public Object {
  ZRV_OBJECT(cls_GE)
 public:
  Ref<cls_GETools> TOOLS();
  void setTOOLS(const Ref<cls_GETools>& pValue) { tools_ = pValue; }
  // The sound service: its DISABLED switches every sound of the library off.
  Ref<cls_GESounds> SOUNDS();
  void setSOUNDS(const Ref<cls_GESounds>& pValue);
  Ref<cls_GEColors> COLORS();
  void setCOLORS(const Ref<cls_GEColors>& pValue);
  Ref<cls_GEServer> SERVER();
  void setSERVER(const Ref<cls_GEServer>& pValue) { server_ = pValue; }
  Ref<cls_GEMouse> MOUSE();
  void setMOUSE(const Ref<cls_GEMouse>& pValue) { mouse_ = pValue; }
  Ref<cls_GEKeyboard> KEYBOARD();
  void setKEYBOARD(const Ref<cls_GEKeyboard>& pValue) { keyboard_ = pValue; }
  // Binds the engine to the window of pWindow, whose "hwnd" is read by name (a form, a picture
  // box, a user control): the engine takes it as its host window without a display of its own.
  void INIT(const ObjectRef& pWindow);
  // The texture manager of the application.
  Ref<cls_GETextureMan> TEXTUREMAN();
  void setTEXTUREMAN(const Ref<cls_GETextureMan>& pValue);

  // The colour service without the reference count a property read costs: every drawing member
  // converts its colours through it.
  cls_GEColors& colors();

 private:
  Ref<cls_GETools> tools_;
  Ref<cls_GESounds> sounds_;
  Ref<cls_GEColors> colors_;
  Ref<cls_GEServer> server_;
  Ref<cls_GEMouse> mouse_;
  Ref<cls_GEKeyboard> keyboard_;
  Ref<cls_GETextureMan> textureMan_;
};

// The library's global object: one per thread, its members usable without naming it. GE holds the
// thread's shared engine object from its creation on; a program may set another into it.
class sys_GEPort : public Object {
  ZRV_OBJECT(sys_GEPort)
 public:
  sys_GEPort();
  Ref<cls_GE> GE() const { return ge_; }
  void setGE(const Ref<cls_GE>& pValue) { ge_ = pValue; }

 private:
  Ref<cls_GE> ge_;
};

// Procedures of the library's global module.
namespace mdl_Global {
// The calling thread's shared engine object (vEngine), made on first use, released with the thread.
Ref<cls_GE> hEngine();
// Its colour service, as every class of the library converts colours through it.
cls_GEColors& hColors();
}  // namespace mdl_Global

}  // namespace zrv::lomast
