// The display monitors of the desktop (cls_APIGUIMonitors, the window functions' MONITORS) and one
// monitor (cls_APIGUIMonitor).
//
// Positions are kept in pixels of the virtual desktop (the primary monitor's top-left corner is
// 0, 0) and given and taken in the object's SCALEMODE: 1 twip, 2 point, 3 pixel, 4 character
// (120 x 240 twips), 5 inch, 6 mm, 7 cm, 8 HIMETRIC; other modes raise 5. A pixel is the window
// layer's twips per pixel (15 unless set). Conversions are the hidden resource form's
// (frm_ResourceGlobal) ScaleX/ScaleY, in single precision; results that must be whole are rounded
// half to even.
//
// The list numbers its monitors by scanning the desktop on a 640 x 480 grid from the top left
// (a monitor no probe point falls on is not listed), rebuilds itself when the desktop's bounds
// change (UPDATEIFCHANGED, called first by the lookups), and hands out monitor objects that never
// refresh themselves. Each monitor carries the display settings of its own display device: the
// device number comes from the monitor's own device name, not from its place in the list (on a
// desktop scanned in another order than the devices are numbered, the position would pair a
// monitor with another monitor's mode).
//
// Forms are reached by member name (LEFT, TOP, Width, Height in twips, MOVE), so any object that
// answers them will do. DIALOG opens the dialog library's "frm_DialogMonitor" through the dialog
// bridge (a stand-in until the dialog library exists, docs/STANDINS.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_APIMonitorFind : int32_t {
  ID_APIMonitorFind_NotFoundNull = 0,
  ID_APIMonitorFind_ExactOrPrimary = 1,
  ID_APIMonitorFind_Nearest = 2,
};

class cls_APIGUIMonitor : public Object {
  ZRV_OBJECT(cls_APIGUIMonitor)
 public:
  int32_t SCALEMODE() const { return scaleMode_; }
  void letSCALEMODE(int32_t pValue) { scaleMode_ = pValue; }
  int32_t handle() const { return handle_; }
  double LEFT() const { return toScaleX(left_); }
  double RIGHT() const { return toScaleX(right_); }
  double TOP() const { return toScaleY(top_); }
  double BOTTOM() const { return toScaleY(bottom_); }
  double WORKLEFT() const { return toScaleX(workLeft_); }
  double WORKRIGHT() const { return toScaleX(workRight_); }
  double WORKTOP() const { return toScaleY(workTop_); }
  double WORKBOTTOM() const { return toScaleY(workBottom_); }
  double Width() const { return toScaleX(width_); }
  double Height() const { return toScaleY(height_); }
  void FILLSCREEN();
  void FILLINFORMATION(int32_t hMonitor);
  void CENTERFORM(const ObjectRef& pFormToCenter);
  void FILLDEVICEINFO(int32_t pDeviceNumber);
  int32_t BPP() const { return bpp_; }
  int32_t HZ() const { return hz_; }
  std::string DEVICENAME() const { return deviceName_; }

  // The number n of the monitor's own display device "\\.\DISPLAYn" (filled by FILLINFORMATION);
  // 0 when it has none.
  int32_t deviceNumber() const { return deviceNumber_; }

 private:
  double toScaleX(int32_t pixels) const;
  double toScaleY(int32_t pixels) const;

  int32_t handle_ = 0;
  int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int32_t workLeft_ = 0, workTop_ = 0, workRight_ = 0, workBottom_ = 0;
  int32_t width_ = 0, height_ = 0;
  int32_t bpp_ = 0, hz_ = 0;
  std::string deviceName_;
  int32_t scaleMode_ = 3;
  int32_t deviceNumber_ = 0;
};

class cls_APIGUIMonitors : public Object {
  ZRV_OBJECT(cls_APIGUIMonitors)
 public:
  cls_APIGUIMonitors();

  int32_t SCALEMODE() const { return scaleMode_; }
  void letSCALEMODE(int32_t pValue) { scaleMode_ = pValue; }
  int32_t DESKTOPLEFT();
  int32_t DESKTOPTOP();
  int32_t DESKTOPWIDTH();
  int32_t DESKTOPHEIGHT();
  Ref<cls_APIGUIMonitor> FROMWINDOW(const ObjectRef& pForm, int32_t pFindMode = ID_APIMonitorFind_Nearest);
  Ref<cls_APIGUIMonitor> FROMAREA(int32_t pLeft, int32_t pTop, int32_t pWidth, int32_t pHeight,
                                  int32_t pFindMode = ID_APIMonitorFind_Nearest);
  Ref<cls_APIGUIMonitor> FROMPOINT(int32_t pLeft, int32_t pTop, int32_t pFindMode = ID_APIMonitorFind_Nearest);
  // Shows nothing and changes no argument.
  int32_t ShowMonitorDialog(std::string& Prompt, std::string& CAPTION, Variant& OwnerForm);
  void UPDATE();
  int32_t count() const { return static_cast<int32_t>(monitors_.size()); }
  // By position 1 to count, else by handle, else the first; raises 9 on an empty list.
  Ref<cls_APIGUIMonitor> MONITOR(int32_t pIndexOrHandle) const;
  void CENTERFORM(const ObjectRef& pForm);
  Ref<cls_APIGUIMonitor> PRIMARY();
  void UPDATEIFCHANGED();
  void HIDE(const ObjectRef& pForm);
  Ref<cls_APIGUIMonitor> DIALOG(const Ref<cls_APIGUIMonitor>& pPreSelect = nullptr);
  Ref<cls_APIGUIMonitor> ITEM(int32_t pIndexOrHandle) const { return MONITOR(pIndexOrHandle); }
  bool VALIDPOINT(int32_t pLeft, int32_t pTop);

 private:
  struct Bounds {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
  };
  static Bounds readBounds();
  double scaleToPixelsX(double v) const;
  double scaleToPixelsY(double v) const;
  double pixelsToScaleX(double v) const;
  double pixelsToScaleY(double v) const;
  Ref<cls_APIGUIMonitor> atPixel(int32_t x, int32_t y, int32_t findMode);

  std::vector<Ref<cls_APIGUIMonitor>> monitors_;  // position p at index p - 1
  int32_t scaleMode_ = 3;
  Bounds desktop_;
};

namespace mdl_Global {
// The calling thread's shared monitor list (API.GUI.MONITORS, the one the monitor dialog lists).
Ref<cls_APIGUIMonitors> hMonitors();
}  // namespace mdl_Global

}  // namespace zrv::stavik
