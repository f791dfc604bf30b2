// The notification-area icon: the records handed to the shell and the mouse actions as events.
#include <gtest/gtest.h>

#include "classlib/system/cls_Trayicon.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "tests/classlib/system/DesktopFixture.h"
#include "tests/support/Helpers.h"

namespace zrv::stavik::desktoptest {
namespace {

using namespace zrv::user;

// All 256 pixels (16 by 16) are opaque because the alpha byte is set to FF, and the zero mask lets
// the whole square show.
ObjectRef iconPicture(uint32_t colour) {
  draw::Image img;
  img.width = img.height = 16;
  img.pixels.assign(256, 0xFF000000u | colour);
  img.mask.assign(256, 0);
  return make<draw::StdPicture>(draw::Picture::fromIcon({img}));
}

// Deliberately a plain bitmap rather than an icon, so that CREATE has a valid picture object of
// the wrong kind to refuse.
ObjectRef bitmapPicture() {
  draw::Image img;
  img.width = img.height = 8;
  img.pixels.assign(64, 0xFF00FF00u);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(img));
}

class TrayIcon : public DesktopTest {};

TEST_F(TrayIcon, CreateChangeRemoveAndTheRecord) {
  auto tray = make<cls_Trayicon>();
  EXPECT_EQ(tray->TEXT(), "");
  EXPECT_EQ(tray->PICTURE(), nullptr);
  // CHANGE before CREATE must not add an icon by itself.
  tray->CHANGE(iconPicture(0xFF0000), "ignored while hidden");
  EXPECT_TRUE(tray::icons().empty());

  const ObjectRef red = iconPicture(0xFF0000);
  tray->CREATE(red, std::string(70, 'T'));
  const NOTIFYICONDATAA& d = tray->notifyData();
  // 88 is six 4-byte fields plus the 64-byte tip: 24 + 64.
  EXPECT_EQ(d.cbSize, 88u);
  EXPECT_EQ(d.hWnd, tray->holderWindow());
  EXPECT_EQ(d.uID, 1u);
  // NIF_MESSAGE 1, NIF_ICON 2 and NIF_TIP 4 together make 7, so one call passes all three members.
  EXPECT_EQ(d.uFlags, 7u);
  EXPECT_EQ(d.uCallbackMessage, 512u);
  auto shown = tray::icons();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].tip, std::string(63, 'T'));  // 70 characters show their first 63
  EXPECT_TRUE(shown[0].hasIcon);
  // The cut to 63 characters affects the shell's tip alone; the property still returns all 70.
  EXPECT_EQ(tray->TEXT(), std::string(70, 'T'));
  EXPECT_TRUE(same(tray->PICTURE(), red));

  dispatch::let(tray, "TEXT", Variant("Neu"));
  EXPECT_EQ(tray::icons()[0].tip, "Neu");
  const ObjectRef blue = iconPicture(0x0000FF);
  // Setting the picture alone must leave the tip from the previous step in place.
  tray->setPICTURE(blue);
  EXPECT_TRUE(same(tray->PICTURE(), blue));
  EXPECT_EQ(tray::icons()[0].tip, "Neu");
  tray->CHANGE(red, "Beides");
  EXPECT_EQ(tray::icons()[0].tip, "Beides");

  // A second CREATE while shown: identifier 1 is taken, so the shell refuses it and 2 is added;
  // the record keeps the last identifier.
  tray->CREATE(red, "Zweites");
  EXPECT_EQ(tray->notifyData().uID, 2u);
  EXPECT_EQ(tray::icons().size(), 2u);
  // REMOVE works with the identifier in the record, now 2, so icon 1 stays while text and picture
  // are cleared.
  tray->REMOVE();
  ASSERT_EQ(tray::icons().size(), 1u);
  EXPECT_EQ(tray::icons()[0].id, 1u);
  EXPECT_EQ(tray->TEXT(), "");
  EXPECT_EQ(tray->PICTURE(), nullptr);
}

TEST_F(TrayIcon, APictureThatIsNoIconIsRefused200Times) {
  auto tray = make<cls_Trayicon>();
  try {
    tray->CREATE(bitmapPicture(), "x");
    // Reached when CREATE does not throw; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 4000);
    EXPECT_EQ(e.source(), "CREATE");
    EXPECT_EQ(e.description(), "Given picture seems to be invalid!");
  }
  // The identifier goes up with each refused attempt, so the record ends at 200, the last one
  // tried.
  EXPECT_EQ(tray->notifyData().uID, 200u);
  EXPECT_TRUE(tray::icons().empty());
  EXPECT_EQ(tray->TEXT(), "");
}

TEST_F(TrayIcon, MouseActionsBecomeEvents) {
  auto tray = make<cls_Trayicon>();
  tray->CREATE(iconPicture(0x00FF00), "Klick");
  std::vector<std::string> seen;
  // The handlers write to seen by reference; the connections are declared after it and so are
  // released before it.
  ScopedConnection a = tray->MouseDown.connect([&](int16_t b) { seen.push_back("down" + std::to_string(b)); });
  ScopedConnection b = tray->MouseUp.connect([&](int16_t b) { seen.push_back("up" + std::to_string(b)); });
  ScopedConnection c = tray->Click.connect([&] { seen.push_back("click"); });
  ScopedConnection d = tray->DblClick.connect([&] { seen.push_back("dbl"); });
  const HWND h = tray->holderWindow();
  // For the left button, Click comes between MouseDown and MouseUp. The right button raises no
  // Click, and either button's double click raises the same DblClick. Moves and the middle button
  // raise nothing.
  const struct {
    std::vector<UINT> messages;
    std::vector<std::string> events;
  } cases[] = {
      {{WM_LBUTTONDOWN, WM_LBUTTONUP}, {"down1", "click", "up1"}},
      {{WM_RBUTTONDOWN, WM_RBUTTONUP}, {"down2", "up2"}},
      {{WM_LBUTTONDBLCLK}, {"dbl"}},
      {{WM_RBUTTONDBLCLK}, {"dbl"}},
      {{WM_MOUSEMOVE, WM_MBUTTONDOWN}, {}},
  };
  for (const auto& k : cases) {
    seen.clear();
    // notify answers whether the icon exists, so it is true even for messages that lead to no
    // event.
    for (UINT m : k.messages) EXPECT_TRUE(tray::notify(h, 1, m));
    pump();
    EXPECT_EQ(seen, k.events) << k.messages.front();
  }
  // Late-bound handlers see the button too.
  int16_t button = 0;
  auto conn = dispatch::connect(tray, "MouseDown", [&](std::span<Variant> args) { button = static_cast<int16_t>(args[0].toLong()); });
  tray::notify(h, 1, WM_RBUTTONDOWN);
  pump();
  EXPECT_EQ(button, 2);
  conn.disconnect();
  tray->REMOVE();
  // Once the icon is removed, its identifier no longer reaches anything.
  EXPECT_FALSE(tray::notify(h, 1, WM_LBUTTONDOWN));
}

TEST_F(TrayIcon, TheIconGoesWithItsObject) {
  {
    // The inner scope holds the last reference, so leaving it destroys the object without a REMOVE
    // call.
    auto tray = make<cls_Trayicon>();
    tray->CREATE(iconPicture(0x00FF00), "weg");
    EXPECT_EQ(tray::icons().size(), 1u);
  }
  EXPECT_TRUE(tray::icons().empty());
}

}  // namespace
}  // namespace zrv::stavik::desktoptest
