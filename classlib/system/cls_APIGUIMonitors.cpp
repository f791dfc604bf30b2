// The display monitors; see cls_APIGUIMonitors.h.
#include "classlib/system/cls_APIGUIMonitors.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/core/frm_ResourceGlobal.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/window/User.h"

namespace zrv::stavik {

// Keeps a list of the display monitors and finds one by index, handle, point, area or form. The
// list probes the virtual desktop and fills one object per monitor with pixel rectangles and
// device data, or a single object from the primary screen when the system reports no monitors. The
// lookups by place first compare the desktop's current bounds with those of the last UPDATE and
// rebuild the list when they differ. A rebuild makes new objects, so one handed out earlier keeps
// its old numbers. Coordinates pass through the scale mode on the way in and out, but form
// positions are handled directly in twips.
ZRV_CLASS(cls_APIGUIMonitor, kLibrary, ClassKind::NotCreatable, "") {
  c.prop("SCALEMODE", &cls_APIGUIMonitor::SCALEMODE, &cls_APIGUIMonitor::letSCALEMODE);
  c.get("handle", &cls_APIGUIMonitor::handle);
  c.get("LEFT", &cls_APIGUIMonitor::LEFT);
  c.get("RIGHT", &cls_APIGUIMonitor::RIGHT);
  c.get("TOP", &cls_APIGUIMonitor::TOP);
  c.get("BOTTOM", &cls_APIGUIMonitor::BOTTOM);
  c.get("WORKLEFT", &cls_APIGUIMonitor::WORKLEFT);
  c.get("WORKRIGHT", &cls_APIGUIMonitor::WORKRIGHT);
  c.get("WORKTOP", &cls_APIGUIMonitor::WORKTOP);
  c.get("WORKBOTTOM", &cls_APIGUIMonitor::WORKBOTTOM);
  c.get("Width", &cls_APIGUIMonitor::Width);
  c.get("Height", &cls_APIGUIMonitor::Height);
  c.method("FILLSCREEN", &cls_APIGUIMonitor::FILLSCREEN);
  c.method("FILLINFORMATION", &cls_APIGUIMonitor::FILLINFORMATION, {"hMonitor"});
  c.method("CENTERFORM", &cls_APIGUIMonitor::CENTERFORM, {"pFormToCenter"});
  c.method("FILLDEVICEINFO", &cls_APIGUIMonitor::FILLDEVICEINFO, {"pDeviceNumber"});
  c.get("BPP", &cls_APIGUIMonitor::BPP);
  c.get("HZ", &cls_APIGUIMonitor::HZ);
  c.get("DEVICENAME", &cls_APIGUIMonitor::DEVICENAME);
}

ZRV_CLASS(cls_APIGUIMonitors, kLibrary, ClassKind::NotCreatable, "") {
  c.prop("SCALEMODE", &cls_APIGUIMonitors::SCALEMODE, &cls_APIGUIMonitors::letSCALEMODE);
  c.get("DESKTOPLEFT", &cls_APIGUIMonitors::DESKTOPLEFT);
  c.get("DESKTOPTOP", &cls_APIGUIMonitors::DESKTOPTOP);
  c.get("DESKTOPWIDTH", &cls_APIGUIMonitors::DESKTOPWIDTH);
  c.get("DESKTOPHEIGHT", &cls_APIGUIMonitors::DESKTOPHEIGHT);
  c.method("FROMWINDOW", &cls_APIGUIMonitors::FROMWINDOW, {"pForm", opt("pFindMode", 2)});
  c.method("FROMAREA", &cls_APIGUIMonitors::FROMAREA, {"pLeft", "pTop", "pWidth", "pHeight", opt("pFindMode", 2)});
  c.method("FROMPOINT", &cls_APIGUIMonitors::FROMPOINT, {"pLeft", "pTop", opt("pFindMode", 2)});
  c.method("ShowMonitorDialog", &cls_APIGUIMonitors::ShowMonitorDialog, {"Prompt", "CAPTION", opt("OwnerForm")});
  c.method("UPDATE", &cls_APIGUIMonitors::UPDATE);
  c.get("count", &cls_APIGUIMonitors::count);
  c.method("MONITOR", &cls_APIGUIMonitors::MONITOR, {"pIndexOrHandle"});
  c.method("CENTERFORM", &cls_APIGUIMonitors::CENTERFORM, {"pForm"});
  c.method("PRIMARY", &cls_APIGUIMonitors::PRIMARY);
  c.method("UPDATEIFCHANGED", &cls_APIGUIMonitors::UPDATEIFCHANGED);
  c.method("HIDE", &cls_APIGUIMonitors::HIDE, {"pForm"});
  c.method("DIALOG", &cls_APIGUIMonitors::DIALOG, {opt("pPreSelect")});
  c.method("ITEM", &cls_APIGUIMonitors::ITEM, {"pIndexOrHandle"});
  c.method("VALIDPOINT", &cls_APIGUIMonitors::VALIDPOINT, {"pLeft", "pTop"});
  c.defaultMember("ITEM");
}
ZRV_SERVICE("API.GUI.MONITORS", cls_APIGUIMonitors);

namespace mdl_Global {
// The key must stay the same as the one registered by ZRV_SERVICE above, or the lookup no longer
// leads to this class.
Ref<cls_APIGUIMonitors> hMonitors() { return Services::get<cls_APIGUIMonitors>("API.GUI.MONITORS"); }
}  // namespace mdl_Global

namespace {

// Conversions go through the hidden resource form's ScaleX/ScaleY in single precision, between
// pixels (3) and the fixed modes 1-8; the user scale (0) and anything else raise 5 (invalid
// procedure call), since the list has no user scale of its own.
double monConvert(double value, int32_t from, int32_t to, bool vertical) {
  // Picks the side that is not pixels for the range check. Pixels to pixels leaves 3, which
  // passes. The check covers one side only, so callers must have pixels on the other, as the two
  // wrappers below do.
  const int32_t mode = from == 3 ? to : from;
  if (mode < 1 || mode > 8) raise(err::InvalidCall);
  const Ref<frm_ResourceGlobal> form = frm_ResourceGlobal::instance();
  const float v = static_cast<float>(value);
  const Variant f(from), t(to);
  return static_cast<double>(vertical ? form->ScaleY(v, f, t) : form->ScaleX(v, f, t));
}

double monPixelsToScale(double pixels, int32_t mode, bool vertical) { return monConvert(pixels, 3, mode, vertical); }

double monScaleToPixels(double value, int32_t mode, bool vertical) { return monConvert(value, mode, 3, vertical); }

// Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
int32_t monRoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

int32_t monMetric(int index, int32_t fallback) {
  // A monitor count of 0 is taken to mean that the virtual-screen metrics are not to be had, so
  // the caller's fallback stands in.
  return user::GetSystemMetrics(user::SM_CMONITORS) != 0 ? user::GetSystemMetrics(index) : fallback;
}

// The primary screen in pixels as the form run time's screen object gives it: its size in twips
// rounded, divided by the twips per pixel rounded, in whole numbers.
int32_t monScreenPixelsX() {
  const double tpp = user::twipsPerPixel();
  const int32_t twips = monRoundEven(user::GetSystemMetrics(user::SM_CXSCREEN) * tpp);
  // Rounding the unit matters when twips per pixel are fractional: 1920 pixels at 12.5 give 24000
  // twips, the unit becomes 12, and the result is 2000. A unit of 0 gives 0 instead of a division
  // by zero.
  const int32_t unit = monRoundEven(tpp);
  return unit != 0 ? twips / unit : 0;
}
int32_t monScreenPixelsY() {
  const double tpp = user::twipsPerPixel();
  const int32_t twips = monRoundEven(user::GetSystemMetrics(user::SM_CYSCREEN) * tpp);
  const int32_t unit = monRoundEven(tpp);
  return unit != 0 ? twips / unit : 0;
}

int32_t monMonitorFromRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t flags) {
  // Right and bottom lie outside the rectangle, which is why callers asking about a single pixel
  // pass x + 1 and y + 1.
  const user::RECT r{left, top, right, bottom};
  return user::MonitorFromRect(&r, static_cast<user::DWORD>(flags));
}

double monFormNumber(const ObjectRef& form, const char* member) { return dispatch::get(form, member).toDouble(); }

}  // namespace

// ---- one monitor -----------------------------------------------------------------------------

double cls_APIGUIMonitor::toScaleX(int32_t pixels) const { return monPixelsToScale(pixels, scaleMode_, false); }
double cls_APIGUIMonitor::toScaleY(int32_t pixels) const { return monPixelsToScale(pixels, scaleMode_, true); }

void cls_APIGUIMonitor::FILLSCREEN() {
  // Handle 0 marks the stand-alone screen entry. Its work area equals the whole screen, and the
  // device fields are left as they were.
  handle_ = 0;
  left_ = top_ = 0;
  right_ = width_ = monScreenPixelsX();
  bottom_ = height_ = monScreenPixelsY();
  workLeft_ = left_;
  workTop_ = top_;
  workRight_ = right_;
  workBottom_ = bottom_;
}

void cls_APIGUIMonitor::FILLINFORMATION(int32_t hMonitor) {
  user::MONITORINFOEXA info{};
  // The size must be set before the call: it tells the platform that this is the extended
  // structure, the one with room for the device name.
  info.cbSize = sizeof(info);
  user::GetMonitorInfoA(hMonitor, reinterpret_cast<user::MONITORINFO*>(&info));
  handle_ = hMonitor;
  left_ = info.rcMonitor.left;
  top_ = info.rcMonitor.top;
  right_ = info.rcMonitor.right;
  bottom_ = info.rcMonitor.bottom;
  workLeft_ = info.rcWork.left;
  workTop_ = info.rcWork.top;
  workRight_ = info.rcWork.right;
  workBottom_ = info.rcWork.bottom;
  width_ = right_ - left_;
  height_ = bottom_ - top_;
  // The length is bounded by the array, so a name that fills it without a terminator is not read
  // past its end.
  const std::string device(info.szDevice, strnlen(info.szDevice, sizeof(info.szDevice)));
  // 0 means that no number could be read, and UPDATE then uses the list position instead.
  // "\\.\DISPLAY2" gives 2, while a name with anything but digits after the prefix gives 0.
  deviceNumber_ = 0;
  const std::string prefix = "\\\\.\\DISPLAY";
  if (device.size() > prefix.size() && equalsNoCase(device.substr(0, prefix.size()), prefix)) {
    int32_t n = 0;
    // The limit on n stops the loop before the multiplication can overflow: the largest value it
    // can reach is 99999 * 10 + 9 = 999999.
    for (size_t i = prefix.size(); i < device.size() && n < 100000; ++i) {
      if (device[i] < '0' || device[i] > '9') {
        n = 0;
        break;
      }
      n = n * 10 + (device[i] - '0');
    }
    deviceNumber_ = n;
  }
}

void cls_APIGUIMonitor::FILLDEVICEINFO(int32_t pDeviceNumber) {
  user::DEVMODEA mode{};
  // As with the monitor structure, the size has to be filled in before the call.
  mode.dmSize = sizeof(mode);
  const std::string name = "\\\\.\\Display" + std::to_string(pDeviceNumber);
  if (user::EnumDisplaySettingsA(name.c_str(), user::ENUM_CURRENT_SETTINGS, &mode)) {
    bpp_ = static_cast<int16_t>(mode.dmBitsPerPel & 0xFFFFu);
    hz_ = static_cast<int32_t>(mode.dmDisplayFrequency);
    deviceName_.assign(mode.dmDeviceName, strnlen(mode.dmDeviceName, sizeof(mode.dmDeviceName)));
  } else {
    // A failed query clears all three values, so nothing from an earlier device remains.
    deviceName_.clear();
    bpp_ = 0;
    hz_ = 0;
  }
}

// Centres on the full monitor rectangle, not the work area, and works in twips whatever the scale
// mode. For a monitor 1920 pixels wide starting at pixel 1920, with 15 twips per pixel and a form
// 6000 wide, x is (28800 - 6000) / 2 + 28800 = 40200.
void cls_APIGUIMonitor::CENTERFORM(const ObjectRef& pFormToCenter) {
  const double px = user::twipsPerPixel();
  const double py = user::twipsPerPixel();
  int32_t x = 0;
  int32_t y = 0;
  // Each step has its own handler: if a size cannot be read, that coordinate stays 0 and the form
  // is still moved; a failing MOVE is ignored.
  try {
    x = monRoundEven((px * width_ - monFormNumber(pFormToCenter, "Width")) / 2 + px * left_);
  } catch (const Error&) {
  }
  try {
    y = monRoundEven((py * height_ - monFormNumber(pFormToCenter, "Height")) / 2 + py * top_);
  } catch (const Error&) {
  }
  try {
    dispatch::invoke(pFormToCenter, "MOVE", x, y);
  } catch (const Error&) {
  }
}

// ---- the list ----------------------------------------------------------------------------------

cls_APIGUIMonitors::cls_APIGUIMonitors() { UPDATE(); }

cls_APIGUIMonitors::Bounds cls_APIGUIMonitors::readBounds() {
  Bounds b;
  b.left = monMetric(user::SM_XVIRTUALSCREEN, 0);
  b.top = monMetric(user::SM_YVIRTUALSCREEN, 0);
  b.width = monMetric(user::SM_CXVIRTUALSCREEN, monScreenPixelsX());
  b.height = monMetric(user::SM_CYVIRTUALSCREEN, monScreenPixelsY());
  return b;
}

double cls_APIGUIMonitors::scaleToPixelsX(double v) const { return monScaleToPixels(v, scaleMode_, false); }
double cls_APIGUIMonitors::scaleToPixelsY(double v) const { return monScaleToPixels(v, scaleMode_, true); }
double cls_APIGUIMonitors::pixelsToScaleX(double v) const { return monPixelsToScale(v, scaleMode_, false); }
double cls_APIGUIMonitors::pixelsToScaleY(double v) const { return monPixelsToScale(v, scaleMode_, true); }

void cls_APIGUIMonitors::UPDATE() {
  // The bounds are stored first because the probe loops below run over them, and UPDATEIFCHANGED
  // later compares against them.
  desktop_ = readBounds();
  monitors_.clear();
  const int32_t monitorCount = user::GetSystemMetrics(user::SM_CMONITORS);
  if (monitorCount != 0) {
    std::vector<int32_t> listed;
    int32_t h = 0;
    // The primary monitor starts at 0, 0, so left and top are not above 0 and running up to the
    // width and height reaches at least the far edges. With left -1920 and width 3840, x runs from
    // -1920 to 3840 although the desktop ends at 1920. The 64-bit counters keep the additions from
    // overflowing.
    for (int64_t y = desktop_.top; y <= desktop_.height; y += 480) {
      for (int64_t x = desktop_.left; x <= desktop_.width; x += 640) {
        // Probes the middle of each 640 by 480 cell. A monitor at least that large contains at
        // least one probe point; a smaller one can fall between them.
        const auto px = static_cast<int32_t>(x + 320);
        const auto py = static_cast<int32_t>(y + 240);
        h = monMonitorFromRect(px, py, px + 1, py + 1, ID_APIMonitorFind_NotFoundNull);
        // Larger monitors are hit by several probes and must be listed once. Indexes therefore
        // follow the first hit, row by row from the top and left to right within a row.
        if (h == 0 || std::find(listed.begin(), listed.end(), h) != listed.end()) continue;
        listed.push_back(h);
        auto monitor = make<cls_APIGUIMonitor>();
        monitors_.push_back(monitor);
        // Must come before FILLDEVICEINFO, which needs the device number read here.
        monitor->FILLINFORMATION(h);
        // Counted after the push, so the first monitor has position 1.
        const int32_t position = count();
        monitor->FILLDEVICEINFO(monitor->deviceNumber() > 0 ? monitor->deviceNumber() : position);
      }
    }
  } else {
    auto monitor = make<cls_APIGUIMonitor>();
    monitor->FILLSCREEN();
    monitors_.push_back(monitor);
  }
}

void cls_APIGUIMonitors::UPDATEIFCHANGED() {
  // Only the desktop bounds are compared. A change that leaves them equal, such as a moved taskbar
  // altering the work area, needs an explicit UPDATE.
  if (!(readBounds() == desktop_)) UPDATE();
}

int32_t cls_APIGUIMonitors::DESKTOPLEFT() {
  // Refreshes before reading, so the answer follows a changed display layout; the stored pixels
  // are then converted to the list's scale mode.
  UPDATEIFCHANGED();
  return monRoundEven(pixelsToScaleX(desktop_.left));
}
int32_t cls_APIGUIMonitors::DESKTOPTOP() {
  UPDATEIFCHANGED();
  return monRoundEven(pixelsToScaleY(desktop_.top));
}
int32_t cls_APIGUIMonitors::DESKTOPWIDTH() {
  UPDATEIFCHANGED();
  return monRoundEven(pixelsToScaleX(desktop_.width));
}
int32_t cls_APIGUIMonitors::DESKTOPHEIGHT() {
  UPDATEIFCHANGED();
  return monRoundEven(pixelsToScaleY(desktop_.height));
}

Ref<cls_APIGUIMonitor> cls_APIGUIMonitors::MONITOR(int32_t pIndexOrHandle) const {
  // An index wins over a handle: with two monitors, 2 is the second one, and a larger number is
  // looked up as a handle.
  if (pIndexOrHandle >= 1 && pIndexOrHandle <= count()) return monitors_[static_cast<size_t>(pIndexOrHandle - 1)];
  for (const auto& m : monitors_)
    if (m->handle() == pIndexOrHandle) return m;
  // A number that is neither index nor handle, 0 included, yields the first monitor. The error is
  // raised only for an empty list.
  if (monitors_.empty()) raise(err::Subscript);
  return monitors_.front();
}

// Takes pixels, unlike the public lookups that convert first. Since MONITOR falls back to the
// first entry, a null result means an empty list and not a point outside the monitors.
Ref<cls_APIGUIMonitor> cls_APIGUIMonitors::atPixel(int32_t x, int32_t y, int32_t findMode) {
  UPDATEIFCHANGED();
  const int32_t h = monMonitorFromRect(x, y, x + 1, y + 1, findMode);
  try {
    return MONITOR(h);
  } catch (const Error&) {
    return nullptr;
  }
}

Ref<cls_APIGUIMonitor> cls_APIGUIMonitors::FROMPOINT(int32_t pLeft, int32_t pTop, int32_t pFindMode) {
  UPDATEIFCHANGED();
  return atPixel(monRoundEven(scaleToPixelsX(pLeft)), monRoundEven(scaleToPixelsY(pTop)), pFindMode);
}

Ref<cls_APIGUIMonitor> cls_APIGUIMonitors::FROMAREA(int32_t pLeft, int32_t pTop, int32_t pWidth, int32_t pHeight,
                                                    int32_t pFindMode) {
  UPDATEIFCHANGED();
  const int32_t left = monRoundEven(scaleToPixelsX(pLeft));
  const int32_t top = monRoundEven(scaleToPixelsY(pTop));
  // The sum is formed in double so that large values cannot overflow, and one pixel is taken off
  // after the conversion. In pixel mode, left 100 and width 200 give 299.
  const int32_t right = monRoundEven(scaleToPixelsX(static_cast<double>(pLeft) + pWidth) - 1);
  const int32_t bottom = monRoundEven(scaleToPixelsY(static_cast<double>(pTop) + pHeight) - 1);
  const int32_t h = monMonitorFromRect(left, top, right, bottom, pFindMode);
  try {
    return MONITOR(h);
  } catch (const Error&) {
    return nullptr;
  }
}

Ref<cls_APIGUIMonitor> cls_APIGUIMonitors::FROMWINDOW(const ObjectRef& pForm, int32_t pFindMode) {
  const double tpp = user::twipsPerPixel();
  // Form members are twips, so they are divided by twips per pixel and bypass the scale mode. The
  // form's centre decides, not the largest overlap: left 28000 and width 6000 at 15 twips give
  // 31000 / 15, rounded to pixel 2067.
  const double cx = (monFormNumber(pForm, "LEFT") + monFormNumber(pForm, "Width") / 2) / tpp;
  const double cy = (monFormNumber(pForm, "TOP") + monFormNumber(pForm, "Height") / 2) / tpp;
  return atPixel(monRoundEven(cx), monRoundEven(cy), pFindMode);
}

int32_t cls_APIGUIMonitors::ShowMonitorDialog(std::string& /*Prompt*/, std::string& /*CAPTION*/,
                                              Variant& /*OwnerForm*/) {
  UPDATEIFCHANGED();
  return 0;
}

void cls_APIGUIMonitors::CENTERFORM(const ObjectRef& pForm) {
  UPDATEIFCHANGED();
  // The nearest mode finds a monitor even for a form lying outside all of them; the test covers
  // the null that atPixel returns for an empty list.
  if (const Ref<cls_APIGUIMonitor> monitor = FROMWINDOW(pForm, ID_APIMonitorFind_Nearest)) monitor->CENTERFORM(pForm);
}

Ref<cls_APIGUIMonitor> cls_APIGUIMonitors::PRIMARY() {
  // The primary monitor's upper left corner is the origin of the virtual desktop, and 0 stays 0 in
  // the fixed scale modes, so no conversion is needed by the caller.
  return FROMPOINT(0, 0, ID_APIMonitorFind_ExactOrPrimary);
}

void cls_APIGUIMonitors::HIDE(const ObjectRef& pForm) {
  const double tpp = user::twipsPerPixel();
  // Puts the form's right edge one pixel left of the desktop and leaves its top alone. With the
  // desktop at -1920, 15 twips per pixel and a width of 6000, LEFT becomes 15 * -1921 - 6000 =
  // -34815. The bounds are those of the last UPDATE.
  dispatch::let(pForm, "LEFT", Variant(tpp * (desktop_.left - 1) - monFormNumber(pForm, "Width")));
}

Ref<cls_APIGUIMonitor> cls_APIGUIMonitors::DIALOG(const Ref<cls_APIGUIMonitor>& pPreSelect) {
  std::string name = "frm_DialogMonitor";
  ObjectRef form = mdl_Dialog::hCreateDialog(name);
  // The preselected monitor must be set before SHOW, and OK and MONITOR are read after it returns.
  // The same member carries the preselection in and the choice out.
  dispatch::set(form, "MONITOR", pPreSelect);
  dispatch::invoke(form, "SHOW", 1);
  // Without OK the result is null, so callers have to test it before use.
  if (!dispatch::get(form, "OK").toBool()) return nullptr;
  return std::dynamic_pointer_cast<cls_APIGUIMonitor>(dispatch::get(form, "MONITOR").toObject());
}

bool cls_APIGUIMonitors::VALIDPOINT(int32_t pLeft, int32_t pTop) {
  UPDATEIFCHANGED();
  const int32_t x = monRoundEven(scaleToPixelsX(pLeft));
  const int32_t y = monRoundEven(scaleToPixelsY(pTop));
  // Asks the window layer directly, because going through MONITOR would turn "no monitor here"
  // into the first monitor and the answer could not be false for a filled list.
  return monMonitorFromRect(x, y, x + 1, y + 1, ID_APIMonitorFind_NotFoundNull) != 0;
}

}  // namespace zrv::stavik
