// Window functions of the API service (sys_Global.API.GUI): finding top-level and child windows
// by title and class, window texts, parents, z-order, focus and the transparent style, the screen
// rectangle of a window or of a windowless control, dragging a form by an inverted outline, the
// wallpaper, small fonts, and the device-context and block-transfer calls. MENU and MONITORS hand
// out the window-menu helpers and the monitor list.
//
// Windows and device contexts are the window layer's 32-bit handles. Forms and controls are
// reached by member name (hwnd, LEFT, TOP, Width, Height, CONTAINER, SCALEMODE ...), so anything
// that answers those names can be placed, measured or dragged. Positions of forms are twips; the
// screen's twips per pixel come from the window layer, and conversions round halves to even.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_BlitMode : int32_t {
  ID_BitMode_And = 8913094,      // SRCAND
  ID_BitMode_Copy = 13369376,    // SRCCOPY
  ID_BitMode_Erase = 4457256,    // SRCERASE
  ID_BitMode_Invert = 6684742,   // SRCINVERT
  ID_BitMode_Paint = 15597702,   // SRCPAINT
};

class cls_APIGUI : public Object {
  ZRV_OBJECT(cls_APIGUI)
 public:
  ~cls_APIGUI() override;

  ObjectRef MENU();
  void setMENU(const ObjectRef& pValue) { menu_ = pValue; }

  // The title search from pWindow's window through the windows after it and all their
  // descendants: a title that is the name followed by a blank (prefix rule), else one that is the
  // name without surrounding blanks (whole-title rule). SEARCHAPP gives the matched window's first
  // child (0 when it has none), -1 when nothing matched; SEARCHNAME the upper-cased title found,
  // else pName. A search stops after 5 seconds with what it has.
  int32_t SEARCHAPP(const std::string& pName, const ObjectRef& pWindow);
  std::string SEARCHNAME(const std::string& pName, const ObjectRef& pWindow);
  // A message box titled with the window's text: the handle in hexadecimal, ": '", its class, "'".
  void DEBUGHWND(int32_t pHandle);
  // The class name and text, at most 98 characters; empty for an invalid handle.
  std::string CLASSNAME(int32_t pHandle);
  std::string WINDOWTEXT(int32_t pHandle);
  void setWINDOWTEXT(int32_t pHandle, const std::string& pValue);
  // The first direct child of pHandleParent whose text and class match (patterns with "*" and
  // "?", the class always with case), scanning again until pWaitTime seconds have passed; 0 when
  // none. Between scans the thread's loop runs (timers, posted work), so a window that those create
  // meanwhile is found.
  int32_t SUBWIN(int32_t pHandleParent, const std::string& pTitle, const std::string& pClass, bool pIgnoreCases = true,
                 bool pUsePatterns = true, int32_t pWaitTime = 0);
  void ACTIVATE(int32_t pHandle);
  // Brings the form to the front and gives it the focus; every step runs, failures are ignored.
  void FOCUS(const ObjectRef& pWindow);
  void TOPMOST(const ObjectRef& pWindow, bool pAlwaysOnTop = true);
  void FLASH(int32_t pHandle, bool pInvert);
  int32_t PARENT(int32_t pHandle);
  void setPARENT(int32_t pHandle, int32_t pValue);
  int32_t DESKTOP();
  bool TRANSPARENT(int32_t pHandle);
  void setTRANSPARENT(int32_t pHandle, bool pValue);
  // The screen rectangle in pixels: a window's rectangle as the platform gives it (right and bottom
  // outside), a windowless control's first and last pixel, 0, 0, -1, -1 for an object that is
  // neither. Failures of single steps are ignored.
  void POSITION(const Variant& pObjectOrHWND, int32_t& pcX1, int32_t& pcY1, int32_t& pcX2, int32_t& pcY2);
  int32_t POSTOP(const Variant& pObjectOrHWND);
  int32_t POSLEFT(const Variant& pObjectOrHWND);
  int32_t POSBOTTOM(const Variant& pObjectOrHWND);
  int32_t POSRIGHT(const Variant& pObjectOrHWND);
  int32_t POSWIDTH(const Variant& pObjectOrHWND);
  int32_t POSHEIGHT(const Variant& pObjectOrHWND);
  // Drags an inverted outline of the form with the mouse until the form raises MouseUp, then moves
  // the form there (the cursor position less the grab offset less one pixel).
  void MOVE(const ObjectRef& pWindow);
  // Sets the wallpaper in the window layer's settings and stores the file in the user's
  // "Control Panel\Desktop" key.
  void WALLPAPER(const std::string& pFile);
  // True unless the desktop's character height is above 16 pixels.
  bool SMALLFONTS();
  int32_t DC(int32_t pHWND);
  int32_t DCRELEASE(int32_t pHWND, int32_t pDC);
  void BLIT(int32_t pDestDC, int32_t& pX, int32_t& pY, int32_t pWidth, int32_t pHeight, int32_t pSrcDC, int32_t pSrcX,
            int32_t pSrcY, int32_t pBlitMode);
  ObjectRef MONITORS();
  void setMONITORS(const ObjectRef& pValue) { monitors_ = pValue; }

  // Whether MOVE's drag loop runs (the form's mouse-up ends it).
  bool moving() const { return moving_; }

 private:
  void search(const std::string& pName, const ObjectRef& pWindow);
  void searchWindow(int32_t pHandle, const std::string& pKey);

  ObjectRef menu_;
  ObjectRef monitors_;
  std::string prefixTitle_;
  std::string exactTitle_;
  int32_t prefixHandle_ = 0;
  int32_t exactHandle_ = 0;
  uint64_t searchStart_ = 0;
  bool moving_ = false;
};

}  // namespace zrv::stavik
