/*
 * Drives forms as a user would, by sending mouse and keyboard input to controls found by name.
 * Some calls act at once; others queue a step, a condition with an action, for later. schedule()
 * posts a turn to the event loop, and turn() tests the front step, runs it when ready and posts
 * the next turn, so steps run in queue order even inside the nested loop of a modal form or menu.
 * Problems met by the steps are collected as text, and run() pumps the loop until the queue is
 * empty or its turns are used up.
 */
#include "platform/forms/TestDriver.h"

#include <algorithm>
#include <charconv>

#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/Menu.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/StdControls.h"
#include "platform/window/User.h"

namespace zrv::forms {

namespace {

using namespace user;

// "name" or "name(3)".
bool splitIndex(std::string_view part, std::string_view& name, int16_t& index) {
  // -1 stands for "no index". In "name(3)" the bracket is at 4 and the size is 7, so one digit is
  // taken from position 5. Empty brackets, trailing characters and values above 32767, the largest
  // int16_t, are refused.
  index = -1;
  name = part;
  const size_t open = part.find('(');
  if (open == std::string_view::npos) return true;
  if (part.back() != ')') return false;
  name = part.substr(0, open);
  std::string_view digits = part.substr(open + 1, part.size() - open - 2);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 32767) return false;
  index = static_cast<int16_t>(value);
  return true;
}

// The screen point at (x, y) pixels from the control's top left corner.
POINT screenPoint(Control& c, int x, int y) {
  POINT p{x, y};
  if (c.window() != 0) {
    ClientToScreen(c.window(), &p);
    return p;
  }
  // A control without a window of its own is placed relative to its container, so its offset is
  // added and the point converted through the container's window, or the form's when there is no
  // container.
  const RECT r = c.pixelRect();
  p.x += r.left;
  p.y += r.top;
  Control* container = c.containerControl();
  HWND host = container != nullptr ? container->containerWindow() : c.form()->window();
  ClientToScreen(host, &p);
  return p;
}

POINT centreOf(Control& c) {
  if (c.window() != 0) {
    RECT r{};
    GetClientRect(c.window(), &r);
    return screenPoint(c, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
  }
  // Half the size is an offset inside the control, and screenPoint adds the position. A control
  // spanning 10 to 50 gives 20 here and 30 in its host window.
  const RECT r = c.pixelRect();
  return screenPoint(c, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

Form* activeOrModalForm() {
  const HWND active = GetActiveWindow();
  for (Form* f : loadedForms())
    if (f->window() != 0 && f->window() == active) return f;
  return modalForm();
}

// The position of a menu's item in the window layer's menu handle that shows it; -1 when absent.
int menuPosition(HMENU handle, const Menu& m) {
  const int n = GetMenuItemCount(handle);
  for (int i = 0; i < n; ++i) {
    // An entry that opens a submenu is recognised by its popup handle, a plain entry by its
    // command id.
    const HMENU sub = GetSubMenu(handle, i);
    if (sub != 0 ? sub == m.popupHandle() : GetMenuItemID(handle, i) == m.commandId()) return i;
  }
  return -1;
}

// The screen centre of the item of menu m in the open popup of its parent menu.
bool popupItemCentre(const Menu& m, POINT& at) {
  const Menu* parent = m.parentMenu();
  if (parent == nullptr || parent->popupHandle() == 0) return false;
  const int position = menuPosition(parent->popupHandle(), m);
  RECT r{};
  if (position < 0 || !GetMenuItemRect(0, parent->popupHandle(), static_cast<UINT>(position), &r)) return false;
  at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
}

}  // namespace

namespace {
// The thread's drivers, linked through their nextDriver_ (nothing to destroy at thread exit, so a
// driver that outlives the thread's other state can still leave the list).
thread_local TestDriver* tFirstDriver = nullptr;
}  // namespace

// Puts the driver at the head of the thread's list. It must be destroyed on the same thread,
// because the destructor searches that thread's list.
TestDriver::TestDriver() : alive_(std::make_shared<bool>(true)), nextDriver_(tFirstDriver) { tFirstDriver = this; }

TestDriver::~TestDriver() {
  *alive_ = false;
  // Walks the links themselves rather than the drivers, so removing the first driver needs no
  // special case.
  for (TestDriver** p = &tFirstDriver; *p != nullptr; p = &(*p)->nextDriver_) {
    if (*p == this) {
      *p = nextDriver_;
      break;
    }
  }
}

// Looks at all drivers of the calling thread, not just one.
bool TestDriver::waiting() {
  for (const TestDriver* d = tFirstDriver; d != nullptr; d = d->nextDriver_)
    if (!d->steps_.empty()) return true;
  return false;
}

// ---- finding ------------------------------------------------------------------------------------

Form* TestDriver::form(std::string_view name) {
  for (Form* f : loadedForms())
    if (equalsNoCase(f->Name(), name)) return f;
  return nullptr;
}

Control* TestDriver::find(std::string_view path) {
  Form* owner = nullptr;
  std::string_view rest = path;
  const size_t dot = path.find('.');
  if (dot != std::string_view::npos) {
    owner = form(path.substr(0, dot));
    if (owner == nullptr) return nullptr;
    rest = path.substr(dot + 1);
  } else {
    owner = activeOrModalForm();
    // Without a dot, a control of the active form wins over a form of the same name; a form is
    // returned when that form has no such control. With a dot, "frmMain.cmdOK(2)" looks in frmMain
    // for cmdOK with index 2.
    if (owner == nullptr || owner->findControl(path) == nullptr) {
      if (Form* f = form(path)) return f;
    }
    if (owner == nullptr) return nullptr;
  }
  std::string_view name;
  int16_t index = -1;
  if (!splitIndex(rest, name, index)) return nullptr;
  return owner->findControl(name, index);
}

// For callers that cannot go on without the control: a missing one raises an error, where find()
// returns null.
Control& TestDriver::get(std::string_view path) {
  Control* c = find(path);
  if (c == nullptr) raise(err::NoMember, path);
  return *c;
}

// ---- acting now ---------------------------------------------------------------------------------

void TestDriver::click(std::string_view path, int button) {
  const POINT p = centreOf(get(path));
  input::click(p.x, p.y, button);
}

void TestDriver::clickAt(std::string_view path, int x, int y, int button) {
  const POINT p = screenPoint(get(path), x, y);
  input::click(p.x, p.y, button);
}

void TestDriver::doubleClick(std::string_view path) {
  // The point is worked out once, so both clicks land on the same spot even if the first one moves
  // the control.
  const POINT p = centreOf(get(path));
  input::click(p.x, p.y, 0);
  input::click(p.x, p.y, 0);
}

void TestDriver::mouseDown(std::string_view path, int button) {
  const POINT p = centreOf(get(path));
  // The press carries no position, so the pointer has to be moved there first.
  input::mouseMove(p.x, p.y);
  input::mouseDown(button);
}

void TestDriver::mouseMoveTo(std::string_view path, int x, int y) {
  const POINT p = screenPoint(get(path), x, y);
  input::mouseMove(p.x, p.y);
}

// Releases wherever the pointer is; call mouseMoveTo first to end a drag somewhere else.
void TestDriver::mouseUp(int button) { input::mouseUp(button); }

void TestDriver::type(std::string_view path, std::string_view text) {
  get(path).SetFocus();
  input::typeText(toUtf8(text));
}

void TestDriver::keys(std::string_view notation) { SendKeys(std::string(notation)); }

void TestDriver::close(std::string_view formName) {
  Form* f = form(formName);
  if (f == nullptr) raise(err::NoMember, formName);
  // Sent, not posted, so the form has dealt with the close request when this returns.
  SendMessageA(f->window(), WM_CLOSE, 0, 0);
}

bool TestDriver::snapshot(std::string_view formName, const std::string& pngPath) {
  Form* f = form(formName);
  if (f == nullptr || f->window() == 0) return false;
  return saveWindowPng(f->window(), pngPath);
}

// ---- acting later -------------------------------------------------------------------------------

void TestDriver::when(std::function<bool()> condition, std::function<void()> action, int maxTurns) {
  // The label uses the place in the queue, not a running count: with two steps waiting, the new
  // one is "step 3".
  steps_.push_back(Step{std::move(condition), std::move(action), maxTurns, "step " + std::to_string(steps_.size() + 1)});
  schedule();
}

void TestDriver::whenModal(std::string_view formName, std::function<void(Form&)> action, int maxTurns) {
  // The view may be gone when the condition runs, so the lambda keeps its own copy of the name.
  std::string name(formName);
  when([name] {
    Form* f = modalForm();
    return f != nullptr && equalsNoCase(f->Name(), name) && f->Visible();
  },
       [action = std::move(action)] { action(*modalForm()); }, maxTurns);
  // Relies on when() having put the new step at the back, and replaces its numbered label with one
  // that names the form.
  steps_.back().what = "modal form " + name;
}

void TestDriver::answerMsgBox(int16_t answer) {
  whenModal(kMessageBoxFormName, [this, answer](Form& box) {
    // The prompt is saved before the click, which can close the box.
    lastPrompt_ = box.control<Label>("lblPrompt").Caption();
    for (const Ref<Control>& c : box.controls()) {
      // Buttons are matched by their Tag, which holds the answer as a decimal number, so the
      // caption's wording does not matter.
      if (c->Tag() == std::to_string(answer)) {
        click(box.Name() + "." + c->Name());
        return;
      }
    }
    failures_ += "the message box has no button answering " + std::to_string(answer) + "\n";
    // The box is closed even though no button fits; otherwise the code that opened it would stay
    // in its modal loop.
    box.unloadForm(vbFormCode);
  });
}

void TestDriver::answerInputBox(std::string_view text) {
  whenModal(kInputBoxFormName, [this, t = std::string(text)](Form& box) {
    lastPrompt_ = box.control<Label>("lblPrompt").Caption();
    TextBox& answer = box.control<TextBox>("txtAnswer");
    answer.SetFocus();
    // Selects the whole default text so that the typed answer replaces it.
    answer.setSelStart(0);
    answer.setSelLength(static_cast<int32_t>(answer.Text().size()));
    input::typeText(toUtf8(t));
    click(box.Name() + ".cmdOK");
  });
}

void TestDriver::cancelInputBox() {
  whenModal(kInputBoxFormName, [this](Form& box) {
    lastPrompt_ = box.control<Label>("lblPrompt").Caption();
    click(box.Name() + ".cmdCancel");
  });
}

std::vector<Menu*> TestDriver::menuPath(std::string_view path) {
  const size_t dot = path.find('.');
  Form* owner = dot == std::string_view::npos ? nullptr : form(path.substr(0, dot));
  // A path without a dot has no form and ends here, before the position of the dot is used below.
  if (owner == nullptr) raise(err::NoMember, path);
  std::vector<Menu*> chain;
  std::string_view rest = path.substr(dot + 1);
  while (!rest.empty()) {
    const size_t next = rest.find('.');
    std::string_view name;
    int16_t index = -1;
    Menu* m = splitIndex(rest.substr(0, next), name, index) ? dynamic_cast<Menu*>(owner->findControl(name, index)) : nullptr;
    // Each menu is an item of the one before it.
    if (m == nullptr || m->parentMenu() != (chain.empty() ? nullptr : chain.back())) raise(err::NoMember, path);
    chain.push_back(m);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
  }
  // A path needs a top menu and at least one item in it, as in "frmMain.mnuFile.mnuOpen". The
  // callers skip the first menu and rely on a second being there.
  if (chain.size() < 2) raise(err::NoMember, path);
  return chain;
}

std::vector<TestDriver::Step> TestDriver::menuSteps(const std::vector<Menu*>& chain, size_t first, int group) {
  std::vector<Step> out;
  for (size_t i = first; i < chain.size(); ++i) {
    Menu* m = chain[i];
    // The step may run long after it is queued. A weak reference lets it notice that the menu has
    // gone: the condition then stays false until the step gives up.
    std::weak_ptr<Object> ref = m->self();
    auto open = [ref] {
      auto o = ref.lock();
      POINT at{};
      return o != nullptr && popupItemCentre(static_cast<Menu&>(*o), at);
    };
    auto choose = [this, ref] {
      auto o = ref.lock();
      POINT at{};
      if (o == nullptr || !popupItemCentre(static_cast<Menu&>(*o), at)) return;
      Menu& item = static_cast<Menu&>(*o);
      // The menus above were opened (a popup's holder is often a hidden menu): the item's own state decides.
      if (!item.Enabled() || !item.Visible() || item.separator()) {
        failures_ += "menu " + item.Name() + " is not available\n";
        // Ends the menu loop, which would otherwise stay open waiting for a choice.
        EndMenu();
        return;
      }
      input::click(at.x, at.y, 0);
    };
    out.push_back(Step{std::move(open), std::move(choose), 2000, "menu " + m->Name(), group});
  }
  return out;
}

void TestDriver::chooseMenu(std::string_view path) {
  const std::vector<Menu*> chain = menuPath(path);
  Form* owner = chain.front()->form();
  // The bar that shows the form's menus: its own, or the first window above it that has one.
  HWND barWindow = owner->window();
  while (barWindow != 0 && GetMenu(barWindow) == 0) barWindow = GetParent(barWindow);
  // The click below needs the first menu's rectangle on the bar; when the menu is not found there,
  // a failure is noted and no step is queued.
  const int position = barWindow != 0 ? menuPosition(GetMenu(barWindow), *chain.front()) : -1;
  RECT r{};
  if (position < 0 || !GetMenuItemRect(barWindow, GetMenu(barWindow), static_cast<UINT>(position), &r)) {
    failures_ += "menu " + chain.front()->Name() + " is not on a menu bar\n";
    return;
  }
  const int group = ++groups_;
  std::vector<Step> inner = menuSteps(chain, 1, group);
  // The steps go to the front, ahead of those already waiting, and are queued before the click,
  // because the click does not return until the menu loop has ended and they have to run inside
  // that loop.
  steps_.insert(steps_.begin(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
  schedule();
  // The press opens the menu loop and returns when it has ended.
  input::click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
  bool left = false;
  // A step of this group still in the queue was not reached while the menu was open. It is removed
  // so that it cannot hold up the steps behind it.
  for (auto it = steps_.begin(); it != steps_.end();) {
    if (it->group == group) {
      left = true;
      it = steps_.erase(it);
    } else {
      ++it;
    }
  }
  if (left) {
    failures_ += "menu " + std::string(path) + " did not open\n";
    EndMenu();
  }
  // The chosen command is posted to the form: its Click runs now.
  for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
  }
}

// Opens nothing itself: the first menu in the path is the popup's holder, and the steps wait for
// other code to show it. They go to the back, so steps queued earlier can be the ones that bring
// the popup up.
void TestDriver::choosePopupEntry(std::string_view path) {
  std::vector<Step> chain = menuSteps(menuPath(path), 1, ++groups_);
  for (Step& s : chain) steps_.push_back(std::move(s));
  schedule();
}

// maxTurns limits the waits on the loop here and is separate from the limit of a single step. The
// result is false when steps are left over or a failure was noted.
bool TestDriver::run(int maxTurns) {
  EventLoop& loop = EventLoop::current();
  for (int i = 0; i < maxTurns && !steps_.empty(); ++i) loop.waitFor(EventLoop::kSlice);
  return finished();
}

bool TestDriver::finished() const { return steps_.empty() && failures_.empty(); }

std::string TestDriver::failures() const {
  std::string out = failures_;
  for (const Step& s : steps_) out += s.what + " has not run\n";
  return out;
}

void TestDriver::schedule() {
  // At most one turn is posted at a time, however many steps are added.
  if (scheduled_ || steps_.empty()) return;
  scheduled_ = true;
  // The posted call can outlive the driver. It checks this flag before touching any member and
  // does nothing once the driver is gone.
  std::weak_ptr<bool> alive = alive_;
  EventLoop::current().post([this, alive] {
    auto a = alive.lock();
    if (!a || !*a) return;
    turn();
  });
}

void TestDriver::turn() {
  // Cleared first, so that the schedule() calls below can post the next turn.
  scheduled_ = false;
  if (steps_.empty()) return;
  Step& s = steps_.front();
  bool ready = false;
  try {
    ready = s.condition();
  } catch (const Error& e) {
    failures_ += s.what + ": " + e.description() + "\n";
    // A condition that raises an error is not tried again; its step is dropped and the next one
    // gets its turn.
    steps_.pop_front();
    schedule();
    return;
  }
  if (ready) {
    // The step is taken out of the queue before it runs, because its action may add steps or let
    // nested turns remove them, and s would no longer be valid.
    Step step = std::move(s);
    steps_.pop_front();
    // The next step is queued first: when this action opens a nested loop (a modal form, a menu),
    // the next step runs inside it.
    schedule();
    // An error of a step must not unwind the loop of the code under test; it is a failure.
    try {
      step.action();
    } catch (const Error& e) {
      failures_ += step.what + ": " + e.description() + "\n";
    }
    return;
  } else if (--s.turnsLeft <= 0) {
    // Only the front step counts down, so waiting behind others costs a step nothing. With a limit
    // of 2, the second failed test brings the count to 0 and drops the step.
    failures_ += s.what + " gave up waiting\n";
    steps_.pop_front();
  }
  schedule();
}

}  // namespace zrv::forms
