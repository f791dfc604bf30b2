// The window functions (cls_APIGUI) and the window helpers of mdl_Tools on the headless layer.
#include <gtest/gtest.h>

#include <chrono>

#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/Dispatch.h"
#include "platform/window/MessageBox.h"
#include "tests/classlib/system/DesktopFixture.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::stavik::desktoptest {
namespace {

using namespace zrv::user;

// The base class sets up the headless desktop; this fixture adds the window classes and a fresh
// cls_APIGUI for each test. The helpers create visible windows without caption or menu.
class WindowFunctions : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // Window classes outlive a single test, so the static registers them once per process and
    // later tests reuse the result. MDIClient is registered here so that the child search has a
    // window of that class to find.
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpszClassName = "ZrvGuiTest";
      wc.lpfnWndProc = defWindowProc();
      WNDCLASSA mdi{};
      mdi.lpszClassName = "MDIClient";
      mdi.lpfnWndProc = defWindowProc();
      return RegisterClassA(&wc) != 0 && RegisterClassA(&mdi) != 0;
    }();
    ASSERT_TRUE(registered);
    gui = make<cls_APIGUI>();
  }
  static HWND top(const char* title, int x = 10, int y = 10) {
    return CreateWindowExA(0, "ZrvGuiTest", title, WS_POPUP | WS_VISIBLE, x, y, 100, 80, 0, 0, 0, 0);
  }
  static HWND child(HWND parent, const char* title, const char* cls = "ZrvGuiTest") {
    return CreateWindowExA(0, cls, title, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, 0, 0, 0);
  }
  Ref<cls_APIGUI> gui;
};

TEST_F(WindowFunctions, WindowHelpersTellWindowsAndTopLevelObjects) {
  auto form = make<cls_DeskTestForm>();
  form->create(10, 10, 50, 50);
  auto label = make<cls_DeskTestControl>();
  label->place(form, 0, 0, 150, 150);
  auto plain = make<cls_DeskTestPlain>();
  EXPECT_TRUE(mdl_Tools::hHasWindow(Variant(int32_t{12345})));  // a number is taken as a handle
  EXPECT_TRUE(mdl_Tools::hHasWindow(Variant(ObjectRef(form))));
  EXPECT_FALSE(mdl_Tools::hHasWindow(Variant(ObjectRef(label))));  // hwnd 0
  EXPECT_FALSE(mdl_Tools::hHasWindow(Variant(ObjectRef(plain))));  // no hwnd at all
  EXPECT_TRUE(mdl_Tools::hIsTopLevel(Variant(ObjectRef(form))));
  // An object without a CONTAINER counts as top level; only a CONTAINER that can be read makes it
  // a contained one.
  EXPECT_TRUE(mdl_Tools::hIsTopLevel(Variant(ObjectRef(plain))));
  EXPECT_FALSE(mdl_Tools::hIsTopLevel(Variant(ObjectRef(label))));
  auto orphan = make<cls_DeskTestControl>();  // a CONTAINER that reads Nothing still counts as readable
  EXPECT_FALSE(mdl_Tools::hIsTopLevel(Variant(ObjectRef(orphan))));
}

TEST_F(WindowFunctions, InvertedFrameIsThreePixelsWideAndUndoesItself) {
  top("Under the frame", 0, 0);
  const auto before = screen();
  mdl_Tools::hDrawInvertedFrame(0, 20, 30, 60, 70);
  const auto once = screen();
  // Right and bottom are exclusive: the frame covers columns 20 to 22 and 57 to 59, and rows 30 to
  // 32 and 67 to 69. These points lie on its four sides.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 30}, {22, 40}, {59, 69}, {40, 67}}) {
    // The complement is masked to 24 bits because a pixel carries only its three colour bytes.
    EXPECT_EQ(screenPixel(once, x, y), ~screenPixel(before, x, y) & 0xFFFFFFu) << x << "," << y;
  }
  // The first two points are just inside the frame, the last two just outside it.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{23, 40}, {40, 33}, {60, 70}, {19, 30}}) {
    EXPECT_EQ(screenPixel(once, x, y), screenPixel(before, x, y)) << x << "," << y;
  }
  // Inverting twice gives back the original pixels, so the caller erases a frame by drawing it
  // again with the same coordinates.
  mdl_Tools::hDrawInvertedFrame(0, 20, 30, 60, 70);
  EXPECT_EQ(screen(), before);
}

TEST_F(WindowFunctions, TitleSearchByPrefixAndWholeTitle) {
  auto form = make<cls_DeskTestForm>();
  form->create(0, 0, 10, 10);
  // The search starts at the form's window and runs through the windows after it in z-order:
  // those created before it (below it).
  const HWND editor = top("Editor - report.txt");
  const HWND editorChild = child(editor, "");
  const HWND glued = top("EditorX");
  const HWND blanks = top("  calc  ");
  (void)glued;
  (void)blanks;
  // Raising the form puts all three windows below it, where the search can reach them.
  SetWindowPos(form->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  // A hit returns the window's child. "EditorX" is met first but does not match, so the search
  // goes on to "Editor - report.txt".
  EXPECT_EQ(gui->SEARCHAPP("editor", form), editorChild);
  EXPECT_EQ(gui->SEARCHNAME("editor", form), "EDITOR - REPORT.TXT");
  // Three answers are possible: a child handle, 0 for a match without children, and -1 for no
  // match.
  EXPECT_EQ(gui->SEARCHAPP("CALC", form), 0);  // matched without children
  EXPECT_EQ(gui->SEARCHNAME("calc", form), "  CALC  ");
  EXPECT_EQ(gui->SEARCHAPP("Edit", form), -1);  // "EditorX" continues the name without a blank
  // With no match the searched name comes back unchanged, not in upper case as a found title
  // would.
  EXPECT_EQ(gui->SEARCHNAME("Edit", form), "Edit");
  // Titles are read up to 49 characters.
  const HWND longTitle = top(("Long " + std::string(60, 'q')).c_str());
  // The new window was created above the form, so the form has to be raised again to bring it into
  // the search.
  SetWindowPos(form->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // "LONG " takes 5 of the 49 characters, leaving 44 for the rest.
  EXPECT_EQ(gui->SEARCHNAME("long", form), "LONG " + std::string(44, 'Q'));
  DestroyWindow(longTitle);
  // A title that begins with a blank matches the empty name by the prefix rule.
  EXPECT_EQ(gui->SEARCHNAME("", form), "  CALC  ");
  // A window whose title is empty matches it by the whole-title rule, but the recorded title is
  // empty, so nothing counts as found.
  auto untitled = make<cls_DeskTestControl>();
  // The search begins at the untitled window itself and ends there, which is why "  CALC  "
  // further down is not returned this time.
  untitled->place(nullptr, 0, 0, 0, 0, top(""));
  EXPECT_EQ(gui->SEARCHAPP("", untitled), -1);
  EXPECT_EQ(gui->SEARCHNAME("", untitled), "");
}

TEST_F(WindowFunctions, ChildSearchByPatternAndWaitingForAChildToAppear) {
  const HWND parent = top("Parent");
  EXPECT_EQ(gui->SUBWIN(parent, "*", "MDIClient"), 0);  // no children
  const HWND plain = child(parent, "One");
  const HWND mdi = child(parent, "Client", "MDIClient");
  EXPECT_EQ(gui->SUBWIN(parent, "*", "MDIClient"), mdi);
  EXPECT_EQ(gui->SUBWIN(parent, "*", "mdiclient"), 0);            // the class keeps its case
  // With true as the fourth argument the title matches despite its case and outer blanks; with
  // false as the fifth the class matches despite its case. The next check turns the title's
  // tolerance off, and "one" no longer finds "One".
  EXPECT_EQ(gui->SUBWIN(parent, " one ", "zrvguitest", true, false), plain);
  EXPECT_EQ(gui->SUBWIN(parent, "one", "ZrvGuiTest", false, false), 0);
  EXPECT_EQ(gui->SUBWIN(parent, "c?ient", "MDI*", true, true), mdi);

  // The loop runs between scans: a window that posted work creates meanwhile is found.
  HWND late = 0;
  // The child does not exist yet when SUBWIN starts; the posted work creates it once the loop runs
  // inside the call.
  EventLoop::current().post([&] { late = child(parent, "Late"); });
  const auto start = std::chrono::steady_clock::now();
  // EXPECT_EQ takes late by reference, so it compares the value set during the call and not the 0
  // from before it.
  EXPECT_EQ(gui->SUBWIN(parent, "late", "*", true, true, 1), late);
  // Rules out that both sides were equal only because both were 0.
  EXPECT_NE(late, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // With a waiting time of 0 a search without a match gives up and answers 0.
  EXPECT_EQ(gui->SUBWIN(parent, "never", "*", true, true, 0), 0);
}

TEST_F(WindowFunctions, TextsStylesAndParents) {
  const HWND w = top(std::string(120, 'x').c_str());
  // Of the 120 characters only the first 98 are returned.
  EXPECT_EQ(gui->WINDOWTEXT(w), std::string(98, 'x'));
  EXPECT_EQ(gui->CLASSNAME(w), "ZrvGuiTest");
  EXPECT_EQ(gui->CLASSNAME(0x7FFF0), "");
  // In a late-bound Let the property's own argument comes first and the new value last.
  std::vector<Variant> letArgs{Variant(w), Variant("Neu")};
  dispatch::call(gui, "WINDOWTEXT", CallKind::Let, letArgs);
  std::vector<Variant> getArgs{Variant(w)};
  EXPECT_EQ(dispatch::get(gui, "WINDOWTEXT", getArgs).toString(), "Neu");

  // Two unrelated style bits are set beforehand, so the last check can show that switching
  // transparency off leaves the tool-window bit alone.
  SetWindowLongA(w, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  gui->setTRANSPARENT(w, true);
  EXPECT_TRUE(gui->TRANSPARENT(w));
  gui->setTRANSPARENT(w, false);
  EXPECT_FALSE(gui->TRANSPARENT(w));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);

  const HWND c = child(w, "c");
  const HWND other = top("Other");
  EXPECT_EQ(gui->PARENT(c), w);
  gui->setPARENT(c, other);
  EXPECT_EQ(gui->PARENT(c), other);
  EXPECT_EQ(gui->DESKTOP(), GetDesktopWindow());
  EXPECT_TRUE(gui->SMALLFONTS());  // the stock system font is 16 pixels high

  std::string caption, text;
  // The presenter stands in for the message box: it records the texts and answers IDOK at once, so
  // DEBUGHWND returns without a user.
  setMessageBoxPresenter([&](const std::string& t, const std::string& cap, UINT type) {
    text = t;
    caption = cap;
    EXPECT_EQ(type, MB_OK);
    return IDOK;
  });
  gui->DEBUGHWND(w);
  char hex[16];
  // The handle is expected in upper-case hex without leading zeros.
  std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(w));
  EXPECT_EQ(text, std::string(hex) + ": 'ZrvGuiTest'");
  // The caption is the window's current text, set through the late-bound Let above.
  EXPECT_EQ(caption, "Neu");
}

TEST_F(WindowFunctions, PositionOfWindowsControlsAndPlainObjects) {
  auto form = make<cls_DeskTestForm>();
  form->create(100, 50, 200, 120);
  int32_t x1, y1, x2, y2;
  gui->POSITION(Variant(ObjectRef(form)), x1, y1, x2, y2);
  // For a window the right and bottom edges are exclusive: 100 + 200 = 300 and 50 + 120 = 170.
  EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{100, 50, 300, 170}));
  // The width is x2 - x1 + 1, so a 200-pixel window gives 201, while the label below, with
  // inclusive edges, gives exactly 30.
  EXPECT_EQ(gui->POSWIDTH(Variant(ObjectRef(form))), 201);
  EXPECT_EQ(gui->POSLEFT(Variant(form->hwnd())), 100);

  // A label 10, 20 pixels into a borderless picture box 5, 5 pixels into the form's client area.
  form->setSCALEMODE(3);
  auto picture = make<cls_DeskTestControl>();
  // Positions are passed in twips, 15 to the pixel, although the containers' scale mode is set to
  // pixels.
  picture->place(form, 5 * 15, 5 * 15, 100 * 15, 60 * 15);
  picture->setSCALEMODE(3);
  auto label = make<cls_DeskTestControl>();
  label->place(picture, 10 * 15, 20 * 15, 30 * 15, 12 * 15);
  POINT origin{0, 0};
  ClientToScreen(form->hwnd(), &origin);
  gui->POSITION(Variant(ObjectRef(label)), x1, y1, x2, y2);
  // The offsets add up through the containers: 5 + 10 = 15 across and 5 + 20 = 25 down. The far
  // edges are inclusive, hence 29 and 11 for a size of 30 by 12.
  EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}),
            (std::vector<int32_t>{origin.x + 15, origin.y + 25, origin.x + 15 + 29, origin.y + 25 + 11}));
  EXPECT_EQ(gui->POSWIDTH(Variant(ObjectRef(label))), 30);
  // POSITION must leave the scale modes of the containers as it found them.
  EXPECT_EQ(picture->SCALEMODE(), 3);
  EXPECT_EQ(form->SCALEMODE(), 3);

  gui->POSITION(Variant(ObjectRef(make<cls_DeskTestPlain>())), x1, y1, x2, y2);
  // An object without a position gives an empty rectangle: -1 - 0 + 1 is a width of 0.
  EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{0, 0, -1, -1}));
}

TEST_F(WindowFunctions, DragByOutlineEndsOnMouseUpAndRestoresTheScreen) {
  auto form = make<cls_DeskTestForm>();
  form->create(200, 150, 120, 90);
  input::mouseMove(230, 160);
  const auto before = screen();
  EventLoop& loop = EventLoop::current();
  bool outlineSeen = false;
  // A click without moving: the form goes one pixel up and left.
  loop.post([&] {
    loop.post([&] {
      std::vector<uint32_t> px;
      int w = 0, h = 0;
      captureScreen(px, w, h);
      outlineSeen = px != before && gui->moving();
      form->MouseUp.raise(1, 0, 0.0f, 0.0f);
    });
  });
  gui->MOVE(form);
  EXPECT_TRUE(outlineSeen);
  EXPECT_FALSE(gui->moving());
  ASSERT_EQ(form->moves.size(), 1u);
  // The target is one pixel less each way, 199 and 149, converted to twips.
  EXPECT_EQ(form->moves[0], std::make_pair(199.0 * 15, 149.0 * 15));
  EXPECT_EQ(form->refreshes, 1);
  EXPECT_EQ(screen(), before);  // the form only recorded the move: every outline is gone

  // Dragging by 40, 30 pixels moves it there (less the pixel).
  form->moveWindow = true;
  form->moves.clear();
  loop.post([&] {
    input::mouseMove(270, 190);
    // The two nested posts give the drag time to handle the mouse move before the button goes up.
    loop.post([&] { loop.post([&] { form->MouseUp.raise(1, 0, 0.0f, 0.0f); }); });
  });
  gui->MOVE(form);
  ASSERT_EQ(form->moves.size(), 1u);
  // 200 + 40 - 1 = 239 across and 150 + 30 - 1 = 179 down.
  EXPECT_EQ(gui->POSLEFT(Variant(ObjectRef(form))), 239);
  EXPECT_EQ(gui->POSTOP(Variant(ObjectRef(form))), 179);
}

TEST_F(WindowFunctions, FocusAndTopmostGoThroughEveryStep) {
  auto a = make<cls_DeskTestForm>();
  a->create(0, 0, 50, 50);
  auto b = make<cls_DeskTestForm>();
  b->create(60, 0, 50, 50);
  gui->TOPMOST(a);
  EXPECT_NE(static_cast<DWORD>(GetWindowLongA(a->hwnd(), GWL_EXSTYLE)) & WS_EX_TOPMOST, 0u);
  gui->TOPMOST(a, false);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(a->hwnd(), GWL_EXSTYLE)) & WS_EX_TOPMOST, 0u);
  // Form b was created later and lies above a, so FOCUS has to activate a, give it the keyboard
  // focus and bring it to the front.
  gui->FOCUS(a);
  EXPECT_EQ(GetActiveWindow(), a->hwnd());
  EXPECT_EQ(GetFocus(), a->hwnd());
  EXPECT_EQ(a->focusCalls, 1);
  // The desktop's first child is the topmost window in z-order.
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), a->hwnd());
  // A plain object makes every step fail quietly.
  gui->FOCUS(make<cls_DeskTestPlain>());
  gui->TOPMOST(make<cls_DeskTestPlain>());
}

TEST_F(WindowFunctions, WallpaperGoesToTheLayerSettingsAndTheUserKey) {
  test::ScratchRegistry registry;
  // The path has to arrive in two places: the system setting read back first, and the user's
  // Wallpaper value in the registry.
  gui->WALLPAPER("C:\\Bilder\\Berg.bmp");
  char buffer[260] = {};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, sizeof buffer, buffer, 0));
  EXPECT_STREQ(buffer, "C:\\Bilder\\Berg.bmp");
  EXPECT_EQ(mdl_Global::hReg()->READ()->STRINGVAL(ID_RegKey_User, "Control Panel\\Desktop\\Wallpaper", ""),
            "C:\\Bilder\\Berg.bmp");
}

TEST_F(WindowFunctions, DeviceContextsAndBlits) {
  const HWND w = top("Blit", 0, 0);
  const HDC dc = gui->DC(w);
  ASSERT_NE(dc, 0);
  const HDC mem = gdi::CreateCompatibleDC(dc);
  const gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(dc, 4, 4);
  gdi::SelectObject(mem, bmp);
  // Colours are stored as 0x00BBGGRR, so this pixel is red.
  gdi::SetPixel(dc, 3, 3, 0x0000FF);
  int32_t x = 1, y = 1;
  // The source starts at 2, 2 and the target at 1, 1, so source pixel 3, 3 lands at 1 + (3 - 2) =
  // 2 in both directions.
  gui->BLIT(mem, x, y, 3, 3, dc, 2, 2, ID_BitMode_Copy);
  EXPECT_EQ(gdi::GetPixel(mem, 2, 2), 0x0000FFu);
  gui->BLIT(mem, x, y, 3, 3, dc, 2, 2, ID_BitMode_Invert);  // the same again, XOR: black
  EXPECT_EQ(gdi::GetPixel(mem, 2, 2), 0u);
  // BLIT takes the position from variables and must not change them, or the second call would have
  // hit another place.
  EXPECT_EQ(x, 1);
  EXPECT_EQ(gui->DCRELEASE(w, dc), 1);
  // The context goes first, because a bitmap cannot be deleted while it is still selected into
  // one.
  gdi::DeleteDC(mem);
  gdi::DeleteObject(bmp);
}

}  // namespace
}  // namespace zrv::stavik::desktoptest
