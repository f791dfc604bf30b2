/*
 * Implements the window-backed form, the control and the fixture that the desktop tests share. The
 * form turns its window's rectangle into twips on each read, and its position setters go through
 * MOVE, which records the request and moves the window only if the test asked for it. The control
 * converts its stored twips according to its container's scale mode. Members registered here by
 * name can be reached by late-bound callers. A form needs create before its window or device
 * context is used.
 */
#include "tests/classlib/system/DesktopFixture.h"

#include <filesystem>

#include "classlib/Library.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/RunningObjects.h"

namespace zrv::stavik::desktoptest {

// Code under test reaches these members by name, so a member it needs must be listed here.
// CurrentX and CurrentY are read-only by name; tests set them with setCurrent.
ZRV_CLASS(cls_DeskTestForm, "ZRV_Test", ClassKind::NotCreatable, "") {
  c.get("hwnd", &cls_DeskTestForm::hwnd);
  c.get("hdc", &cls_DeskTestForm::hdc);
  c.prop("LEFT", &cls_DeskTestForm::LEFT, &cls_DeskTestForm::setLEFT);
  c.prop("TOP", &cls_DeskTestForm::TOP, &cls_DeskTestForm::setTOP);
  c.prop("Width", &cls_DeskTestForm::Width, &cls_DeskTestForm::setWidth);
  c.prop("Height", &cls_DeskTestForm::Height, &cls_DeskTestForm::setHeight);
  c.prop("SCALEMODE", &cls_DeskTestForm::SCALEMODE, &cls_DeskTestForm::setSCALEMODE);
  c.prop("FONTSIZE", &cls_DeskTestForm::FONTSIZE, &cls_DeskTestForm::setFONTSIZE);
  c.prop("FONTNAME", &cls_DeskTestForm::FONTNAME, &cls_DeskTestForm::setFONTNAME);
  c.get("CurrentX", &cls_DeskTestForm::CurrentX);
  c.get("CurrentY", &cls_DeskTestForm::CurrentY);
  c.method("REFRESH", &cls_DeskTestForm::REFRESH);
  c.method("SetFocus", &cls_DeskTestForm::SetFocus);
  c.method("MOVE", &cls_DeskTestForm::MOVE, {"pLeft", "pTop"});
  c.event("MouseUp", &cls_DeskTestForm::MouseUp, {"Button", "Shift", "X", "Y"});
}

ZRV_CLASS(cls_DeskTestControl, "ZRV_Test", ClassKind::NotCreatable, "") {
  c.get("hwnd", &cls_DeskTestControl::hwnd);
  c.get("CONTAINER", &cls_DeskTestControl::CONTAINER);
  c.get("LEFT", &cls_DeskTestControl::LEFT);
  c.get("TOP", &cls_DeskTestControl::TOP);
  c.get("Width", &cls_DeskTestControl::Width);
  c.get("Height", &cls_DeskTestControl::Height);
  c.prop("SCALEMODE", &cls_DeskTestControl::SCALEMODE, &cls_DeskTestControl::setSCALEMODE);
}

// Registers no members, so looking up hwnd or LEFT by name on such an object finds nothing.
ZRV_CLASS(cls_DeskTestPlain, "ZRV_Test", ClassKind::NotCreatable, "") {}

namespace {
gdi::RECT windowRectOf(int32_t h) {
  gdi::RECT r{};
  user::GetWindowRect(h, &r);
  return r;
}
}  // namespace

cls_DeskTestForm::~cls_DeskTestForm() {
  // The device context is released while its window still exists. The window may already be gone,
  // for instance after a test destroyed it, hence the IsWindow check.
  if (dc_ != 0) user::ReleaseDC(hwnd_, dc_);
  if (hwnd_ != 0 && user::IsWindow(hwnd_)) user::DestroyWindow(hwnd_);
}

int32_t cls_DeskTestForm::hdc() {
  // Fetched once and kept, so repeated calls give the same context and a font selected into it can
  // be compared later.
  if (dc_ == 0) dc_ = user::GetDC(hwnd_);
  return dc_;
}

// 15 twips make one pixel (1440 twips per inch at 96 pixels), so a window at x = 100 reports 1500.
double cls_DeskTestForm::LEFT() const { return windowRectOf(hwnd_).left * 15.0; }
double cls_DeskTestForm::TOP() const { return windowRectOf(hwnd_).top * 15.0; }
double cls_DeskTestForm::Width() const {
  const gdi::RECT r = windowRectOf(hwnd_);
  return (r.right - r.left) * 15.0;
}
double cls_DeskTestForm::Height() const {
  const gdi::RECT r = windowRectOf(hwnd_);
  return (r.bottom - r.top) * 15.0;
}
// Goes through MOVE, so it is recorded in moves and leaves the window where it is while moveWindow
// is false.
void cls_DeskTestForm::setLEFT(double v) { MOVE(v, TOP()); }
void cls_DeskTestForm::setTOP(double v) { MOVE(LEFT(), v); }
// Unlike a move, resizing always reaches the window and is not recorded: 3000 twips give 200
// pixels, and fractions are cut off.
void cls_DeskTestForm::setWidth(double v) {
  const gdi::RECT r = windowRectOf(hwnd_);
  user::MoveWindow(hwnd_, r.left, r.top, static_cast<int>(v / 15), r.bottom - r.top, 1);
}
void cls_DeskTestForm::setHeight(double v) {
  const gdi::RECT r = windowRectOf(hwnd_);
  user::MoveWindow(hwnd_, r.left, r.top, r.right - r.left, static_cast<int>(v / 15), 1);
}

void cls_DeskTestForm::MOVE(double pLeft, double pTop) {
  // Recorded before the check, so tests see the exact twips asked for even when the window stays
  // put.
  moves.emplace_back(pLeft, pTop);
  if (!moveWindow) return;
  const gdi::RECT r = windowRectOf(hwnd_);
  user::MoveWindow(hwnd_, static_cast<int>(pLeft / 15), static_cast<int>(pTop / 15), r.right - r.left,
                   r.bottom - r.top, 1);
}

void cls_DeskTestForm::create(int x, int y, int w, int h) {
  static const bool registered = [] {
    user::WNDCLASSA wc{};
    wc.lpszClassName = "ZrvDeskTestForm";
    wc.hbrBackground = gdi::COLOR_WINDOW + 1;
    wc.lpfnWndProc = user::defWindowProc();
    return user::RegisterClassA(&wc) != 0;
  }();
  // A failed assertion only leaves create; the calling test goes on with a window handle of 0.
  ASSERT_TRUE(registered);
  // A popup has no caption or border, so client coordinates start at the window's corner and match
  // the screen for a form placed at 0, 0.
  hwnd_ = user::CreateWindowExA(0, "ZrvDeskTestForm", "Form", user::WS_POPUP | user::WS_VISIBLE, x, y, w, h, 0, 0, 0,
                                0);
  ASSERT_NE(hwnd_, 0);
}

// Scale mode 3 means pixels: 1500 twips are then reported as 100. Without a container, or with one
// that raises an error for SCALEMODE, the twips are returned unchanged.
double cls_DeskTestControl::inContainerScale(double twips) const {
  if (!container_) return twips;
  try {
    return dispatch::get(container_, "SCALEMODE").toLong() == 3 ? twips / 15 : twips;
  } catch (const Error&) {
    return twips;
  }
}

void DesktopTest::SetUp() {
  user::resetForTests();
  rot::resetForTests();
}

void DesktopTest::TearDown() {
  user::resetForTests();
  rot::resetForTests();
}

std::vector<uint32_t> DesktopTest::screen() {
  // Pending work such as painting is done first, so that the picture shows the current state.
  pump();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_TRUE(user::captureScreen(px, w, h));
  return px;
}

uint32_t DesktopTest::screenPixel(const std::vector<uint32_t>& s, int x, int y) {
  // The pixels lie row by row: on a screen 1024 wide, (10, 2) is element 2 * 1024 + 10 = 2058. The
  // point must lie on the screen.
  return s[static_cast<size_t>(y) * static_cast<size_t>(user::GetSystemMetrics(user::SM_CXSCREEN)) +
           static_cast<size_t>(x)];
}

std::string DesktopTest::shotFolder() {
  // The folder sits beside the host's own folder and is created when it is missing.
  const std::filesystem::path dir = std::filesystem::path(app::hostFolder()).parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace zrv::stavik::desktoptest
