#include "platform/forms/TestDriver.h"

#include <charconv>

#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/StdControls.h"
#include "platform/window/User.h"

namespace zrv::forms {

namespace {

using namespace user;

// "name" or "name(3)".
bool splitIndex(std::string_view part, std::string_view& name, int16_t& index) {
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
  const RECT r = c.pixelRect();
  return screenPoint(c, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

Form* activeOrModalForm() {
  const HWND active = GetActiveWindow();
  for (Form* f : loadedForms())
    if (f->window() != 0 && f->window() == active) return f;
  return modalForm();
}

}  // namespace

TestDriver::TestDriver() : alive_(std::make_shared<bool>(true)) {}

TestDriver::~TestDriver() { *alive_ = false; }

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
  const POINT p = centreOf(get(path));
  input::click(p.x, p.y, 0);
  input::click(p.x, p.y, 0);
}

void TestDriver::mouseDown(std::string_view path, int button) {
  const POINT p = centreOf(get(path));
  input::mouseMove(p.x, p.y);
  input::mouseDown(button);
}

void TestDriver::mouseMoveTo(std::string_view path, int x, int y) {
  const POINT p = screenPoint(get(path), x, y);
  input::mouseMove(p.x, p.y);
}

void TestDriver::mouseUp(int button) { input::mouseUp(button); }

void TestDriver::type(std::string_view path, std::string_view text) {
  get(path).SetFocus();
  input::typeText(toUtf8(text));
}

void TestDriver::keys(std::string_view notation) { SendKeys(std::string(notation)); }

void TestDriver::close(std::string_view formName) {
  Form* f = form(formName);
  if (f == nullptr) raise(err::NoMember, formName);
  SendMessageA(f->window(), WM_CLOSE, 0, 0);
}

bool TestDriver::snapshot(std::string_view formName, const std::string& pngPath) {
  Form* f = form(formName);
  if (f == nullptr || f->window() == 0) return false;
  return saveWindowPng(f->window(), pngPath);
}

// ---- acting later -------------------------------------------------------------------------------

void TestDriver::when(std::function<bool()> condition, std::function<void()> action, int maxTurns) {
  steps_.push_back(Step{std::move(condition), std::move(action), maxTurns, "step " + std::to_string(steps_.size() + 1)});
  schedule();
}

void TestDriver::whenModal(std::string_view formName, std::function<void(Form&)> action, int maxTurns) {
  std::string name(formName);
  when([name] {
    Form* f = modalForm();
    return f != nullptr && equalsNoCase(f->Name(), name) && f->Visible();
  },
       [action = std::move(action)] { action(*modalForm()); }, maxTurns);
  steps_.back().what = "modal form " + name;
}

void TestDriver::answerMsgBox(int16_t answer) {
  whenModal(kMessageBoxFormName, [this, answer](Form& box) {
    lastPrompt_ = box.control<Label>("lblPrompt").Caption();
    for (const Ref<Control>& c : box.controls()) {
      if (c->Tag() == std::to_string(answer)) {
        click(box.Name() + "." + c->Name());
        return;
      }
    }
    failures_ += "the message box has no button answering " + std::to_string(answer) + "\n";
    box.unloadForm(vbFormCode);
  });
}

void TestDriver::answerInputBox(std::string_view text) {
  whenModal(kInputBoxFormName, [this, t = std::string(text)](Form& box) {
    lastPrompt_ = box.control<Label>("lblPrompt").Caption();
    TextBox& answer = box.control<TextBox>("txtAnswer");
    answer.SetFocus();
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
  if (scheduled_ || steps_.empty()) return;
  scheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  EventLoop::current().post([this, alive] {
    auto a = alive.lock();
    if (!a || !*a) return;
    turn();
  });
}

void TestDriver::turn() {
  scheduled_ = false;
  if (steps_.empty()) return;
  Step& s = steps_.front();
  bool ready = false;
  try {
    ready = s.condition();
  } catch (const Error& e) {
    failures_ += s.what + ": " + e.description() + "\n";
    steps_.pop_front();
    schedule();
    return;
  }
  if (ready) {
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
    failures_ += s.what + " gave up waiting\n";
    steps_.pop_front();
  }
  schedule();
}

}  // namespace zrv::forms
