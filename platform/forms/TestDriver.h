// A scriptable driver for forms: finds forms and controls by name, clicks, types and presses keys
// as a user would (through the window layer's input, so focus, capture, enabled rules and events
// follow), answers message boxes, input boxes and modal forms, and writes snapshots.
//
// Code under test often sits in a nested loop (a modal Show, MsgBox, a menu loop, a drag loop
// waiting for the mouse to come up). The driver acts from inside such loops: steps are queued with
// a condition, and the thread's event loop runs them in order, each as soon as its condition holds
// (checked once per loop turn). Nothing sleeps; a step whose condition never holds gives up after
// a number of turns and is recorded as a failure, so a test fails instead of hanging.
//
//   TestDriver d;
//   d.answerMsgBox(vbYes);                         // queued: runs once the box is up
//   EXPECT_EQ(MsgBox("Save?", vbYesNo), vbYes);
//   d.whenModal("frmOptions", [&](Form& f) { d.click("frmOptions.cmdOK"); });
//   main->control<CommandButton>("cmdOptions").setValue(true);   // opens frmOptions modally
//   EXPECT_TRUE(d.finished()) << d.failures();
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Form.h"

namespace zrv::forms {

class Menu;

class TestDriver {
 public:
  TestDriver();
  ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  // ---- finding ------------------------------------------------------------------------------
  // A loaded form by name (without regard to case); nullptr when none is loaded.
  static Form* form(std::string_view name);
  // "form.control", "form.control(2)", or "control" on the active (else innermost modal) form;
  // nullptr when there is none.
  static Control* find(std::string_view path);
  // The same, raising 438 with the path when there is none.
  static Control& get(std::string_view path);

  // ---- acting now ----------------------------------------------------------------------------
  // A press and release of a mouse button (0 left, 1 right) at the control's centre or at a point
  // of it in pixels from its top left corner, moving the pointer there first.
  static void click(std::string_view path, int button = 0);
  static void clickAt(std::string_view path, int x, int y, int button = 0);
  static void doubleClick(std::string_view path);
  // Pointer steps, for drags: the press, moves and release land wherever the pointer is.
  static void mouseDown(std::string_view path, int button = 0);
  static void mouseMoveTo(std::string_view path, int x, int y);
  static void mouseUp(int button = 0);
  // Gives the control the focus (SetFocus) and types the text (1252) as characters.
  static void type(std::string_view path, std::string_view text);
  // Keys in the send-keys notation to the focused control.
  static void keys(std::string_view notation);
  // Sends a form's close box (WM_CLOSE: QueryUnload with mode 0).
  static void close(std::string_view formName);
  // Writes the form's window (frame included) as PNG; false when it has no window.
  static bool snapshot(std::string_view formName, const std::string& pngPath);

  // ---- acting later, from inside nested loops -------------------------------------------------
  // Queues a step: `action` runs on the first loop turn at which `condition` holds, after every
  // step queued before it has run. maxTurns: how many turns to wait before giving up.
  void when(std::function<bool()> condition, std::function<void()> action, int maxTurns = 2000);
  // A step for a form shown modally (the innermost modal form has that name and is visible).
  void whenModal(std::string_view formName, std::function<void(Form&)> action, int maxTurns = 2000);
  // Clicks the message box's button of that answer (vbOK ... vbNo), once the box is up; the
  // prompt it showed is kept (lastPrompt).
  void answerMsgBox(int16_t answer);
  // Types the text into the input box and confirms it, or cancels it.
  void answerInputBox(std::string_view text);
  void cancelInputBox();
  // Chooses a menu item by its path of menu names, as a user does with the mouse:
  // "frmMain.mnuFile.mnuFileOpen" clicks File on the menu bar that shows frmMain's menus (an MDI
  // child's are on its MDI form's bar), then Open in the menu that opens; a longer path goes
  // through submenus. The menu loop is a nested loop: the clicks inside it are queued ahead of the
  // other steps. Returns after the loop has ended and the item's Click has run; a menu that does
  // not open or an item that is not available is a failure (the menu is closed).
  void chooseMenu(std::string_view path);
  // Queued: once a popup menu (PopupMenu) shows the items of the path's next-to-last menu, clicks
  // the last one ("frmMain.mnuContext.mnuContextCopy"; through submenus for a longer path).
  void choosePopupEntry(std::string_view path);
  // Runs the thread's loop until every queued step has run or given up (for steps that wait for
  // something other than a nested loop, such as a timer). Answers finished().
  bool run(int maxTurns = 5000);

  // Whether a driver on this thread has steps queued (a message box shown headless waits only then).
  static bool waiting();

  // Whether every queued step has run; the failures so far ("" when none).
  bool finished() const;
  std::string failures() const;
  const std::string& lastPrompt() const { return lastPrompt_; }

 private:
  struct Step {
    std::function<bool()> condition;
    std::function<void()> action;
    int turnsLeft;
    std::string what;
    int group = 0;
  };
  // The menus of a menu path, outermost first; raises 438 for a path that names none.
  static std::vector<Menu*> menuPath(std::string_view path);
  // Steps that click each menu of the chain (from `first` on) in the popup of the one above it.
  std::vector<Step> menuSteps(const std::vector<Menu*>& chain, size_t first, int group);
  void schedule();
  void turn();

  std::deque<Step> steps_;
  std::string failures_;
  std::string lastPrompt_;
  bool scheduled_ = false;
  int groups_ = 0;
  std::shared_ptr<bool> alive_;
  TestDriver* nextDriver_ = nullptr;
};

}  // namespace zrv::forms
