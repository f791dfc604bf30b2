// The shell part of the window layer: settings, message boxes and the notification area.
#include "platform/window/Shell.h"

#include <cstring>

#include "platform/draw/Gdi.h"
#include "tests/window/WindowFixture.h"

namespace zrv::user::testing {
namespace {

// Checks the layer's own store of system settings and its notification icons, without a real
// desktop behind either. Both cases start from the reset done by the inherited set-up, so no
// picture or icon is left over from another test. The icon case goes from refused requests to an
// accepted one, then sends a mouse event through the tray and reads it from the fixture's message
// log. Posted messages show up there only after the loop is pumped.
class ShellTest : public WindowTest {};

HICON makeIcon() {
  gdi::ICONINFO info;
  info.hbmMask = gdi::CreateBitmap(16, 16, 1, 1, nullptr);
  info.hbmColor = gdi::CreateBitmap(16, 16, 1, 32, nullptr);
  const HICON icon = gdi::CreateIconIndirect(&info);
  gdi::DeleteObject(info.hbmMask);
  gdi::DeleteObject(info.hbmColor);
  return icon;
}

TEST_F(ShellTest, SettingsStayInTheLayer) {
  char buffer[8] = {};
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof buffer, buffer, 0));
  EXPECT_STREQ(buffer, "");
  char picture[] = "C:\\Bilder\\Sonnenuntergang.bmp";
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, picture, SPIF_UPDATEINIFILE));
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof buffer, buffer, 0));
  EXPECT_STREQ(buffer, "C:\\Bild");  // cut to the buffer, terminated
  // Starts at -1 so that the 0 expected below must have been written by the query.
  int32_t active = -1;
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0));
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_EQ(active, 0);
  EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, nullptr, 0));
  resetForTests();
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof buffer, buffer, 0));
  EXPECT_STREQ(buffer, "");
}

TEST_F(ShellTest, NotificationAreaRefusesWhatThePlatformRefuses) {
  const HWND w = topLevel();
  const HICON icon = makeIcon();
  ASSERT_NE(icon, 0);
  NOTIFYICONDATAA d;
  d.cbSize = sizeof d;
  d.hWnd = w;
  d.uID = 1;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = WM_USER + 1;
  d.hIcon = icon;
  std::strcpy(d.szTip, "Tipp");

  NOTIFYICONDATAA wrongSize = d;
  wrongSize.cbSize = 504;
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &wrongSize));
  NOTIFYICONDATAA foreign = d;
  foreign.hWnd = GetDesktopWindow();
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &foreign));
  NOTIFYICONDATAA noIcon = d;
  // A brush is a live GDI handle of the wrong kind, so the handle's type must be checked, not just
  // its existence.
  noIcon.hIcon = gdi::CreateSolidBrush(0);
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &noIcon));
  // Modifying needs an entry that was added before; this also shows that the refused adds left
  // none behind.
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d));

  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));  // the same window and identifier again
  gdi::DestroyIcon(icon);                         // the shell keeps its own copy
  auto shown = tray::icons();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].hasIcon);
  EXPECT_EQ(shown[0].iconWidth, 16);
  EXPECT_EQ(shown[0].tip, "Tipp");

  log().clear();
  EXPECT_TRUE(tray::notify(w, 1, WM_LBUTTONDOWN));
  EXPECT_FALSE(tray::notify(w, 2, WM_LBUTTONDOWN));
  pump();
  bool delivered = false;
  // The callback message carries the icon's identifier in w and the mouse message in l.
  for (const Logged& e : log()) delivered |= e.hwnd == w && e.msg == WM_USER + 1 && e.w == 1 && e.l == WM_LBUTTONDOWN;
  EXPECT_TRUE(delivered);

  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_TRUE(tray::icons().empty());
}

}  // namespace
}  // namespace zrv::user::testing
