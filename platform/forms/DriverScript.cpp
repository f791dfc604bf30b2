/*
 * Turns a text of one-line steps into actions on the program's forms, each carried out once its
 * target is ready. Parsing yields the whole list of steps or a single error, and queueing stores
 * that list in the first-form hook. When the hook fires, each step becomes a readiness test and an
 * action, handed in script order to the thread's TestDriver. A step that waits past its limit
 * passes its test too, but its action then reports the failure instead of acting. Installing joins
 * these parts, taking the script's path from the environment.
 */
#include "platform/forms/DriverScript.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"

namespace zrv::forms {

namespace {

thread_local bool tHeadlessAnswers = false;
// Created when the hook first runs and kept for the thread's life, because queued menu steps hold
// a reference to it.
thread_local std::unique_ptr<TestDriver> tScriptDriver;

std::string stripAmpersand(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A single mark before another character is dropped and a doubled one becomes one: "&Save"
    // gives "Save", "A && B" gives "A & B".
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    if (caption[i] == '&') ++i;
    out.push_back(caption[i]);
  }
  return out;
}

// A button's caption: a push button's Caption, else the drawn controls' TEXT.
std::string captionOf(Control& c) {
  if (auto* b = dynamic_cast<CommandButton*>(&c)) return b->Caption();
  for (const char* member : {"TEXT", "Caption"}) {
    try {
      // A control without the member throws, which here only means that the next name is tried.
      // With neither name, the empty caption makes buttonOn pass the control over.
      return dispatch::get(c.self(), member).toString();
    } catch (const std::exception&) {
    }
  }
  return {};
}

// Returns the first match in the form's control order. Hidden and disabled controls are passed
// over, so a step naming one keeps waiting until the button can be clicked.
Control* buttonOn(Form& form, std::string_view caption) {
  for (const Ref<Control>& c : form.controls()) {
    if (!c->Visible() || !c->Enabled()) continue;
    const std::string text = captionOf(*c);
    if (!text.empty() && equalsNoCase(stripAmpersand(text), caption)) return c.get();
  }
  return nullptr;
}

// Builds the path a click needs from a control already found, such as "frmMain.cmdOk(2)". A
// negative index adds no parentheses.
std::string pathOf(Form& form, Control& c) {
  std::string path = form.Name() + "." + c.Name();
  if (c.Index() >= 0) path += "(" + std::to_string(c.Index()) + ")";
  return path;
}

void giveUp(const std::function<void(const std::string&)>& onGiveUp, const std::string& what) {
  std::fprintf(stderr, "driver script: gave up waiting for %s\n", toUtf8(what).c_str());
  // std::_Exit flushes no streams, so without this, buffered output of the program could be lost.
  std::fflush(nullptr);
  // A callback that returns keeps the program running, and nothing here takes the later steps off
  // the queue.
  if (onGiveUp) return onGiveUp(what);
  std::_Exit(2);
}

}  // namespace

// Stops at the first bad line and returns no steps at all, so a faulty script never runs halfway.
// An empty text or one of comments alone gives an empty list, which is a success.
std::optional<std::vector<DriverStep>> parseDriverScript(std::string_view text, std::string* error) {
  std::vector<DriverStep> steps;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) -> std::optional<std::vector<DriverStep>> {
    if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    // A script with CRLF line ends would otherwise carry the carriage return into the last word of
    // each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t end = line.find_first_of(" \t", start);
    const std::string word = lower(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Only the blanks before the rest are cut. Those at the end of the line stay, so typed text
    // can end in a space.
    std::string rest = end == std::string::npos ? std::string() : line.substr(end);
    const size_t r = rest.find_first_not_of(" \t");
    rest = r == std::string::npos ? std::string() : rest.substr(r);
    DriverStep s;
    // For "type frmMain.txtName Anna Lee" the rest is "frmMain.txtName Anna Lee", so first becomes
    // "frmMain.txtName" and second "Anna Lee". Without a gap, second stays empty.
    auto split = [&](std::string& first, std::string& second) {
      const size_t gap = rest.find_first_of(" \t");
      first = rest.substr(0, gap);
      if (gap != std::string::npos) {
        const size_t t = rest.find_first_not_of(" \t", gap);
        second = t == std::string::npos ? std::string() : rest.substr(t);
      }
    };
    if (word == "click") s.kind = DriverStep::Click, s.target = rest;
    else if (word == "keys") s.kind = DriverStep::Keys, s.target = rest;
    else if (word == "menu") s.kind = DriverStep::Menu, s.target = rest;
    else if (word == "close") s.kind = DriverStep::Close, s.target = rest;
    else if (word == "button") s.kind = DriverStep::Button, s.target = rest;
    else if (word == "type") s.kind = DriverStep::Type, split(s.target, s.text);
    else if (word == "snapshot") s.kind = DriverStep::Snapshot, split(s.target, s.text);
    else return fail("unknown step \"" + word + "\"");
    if (s.target.empty()) return fail("\"" + word + "\" names nothing");
    // A type step may have no text, but a snapshot needs somewhere to write.
    if (s.kind == DriverStep::Snapshot && s.text.empty()) return fail("snapshot names no file");
    // Scripts are UTF-8 files; the framework's text is 1252.
    s.target = fromUtf8(s.target);
    // A snapshot's file name is left out on purpose: it stays in the bytes the script gave.
    if (s.kind == DriverStep::Type) s.text = fromUtf8(s.text);
    steps.push_back(std::move(s));
  }
  return steps;
}

void queueDriverScript(std::vector<DriverStep> steps, std::function<void(const std::string&)> onGiveUp,
                       std::chrono::milliseconds limit) {
  setFirstFormHook([steps = std::move(steps), onGiveUp = std::move(onGiveUp), limit] {
    // A later hook run on the same thread adds its steps to the same driver.
    if (!tScriptDriver) tScriptDriver = std::make_unique<TestDriver>();
    TestDriver& d = *tScriptDriver;
    for (const DriverStep& s : steps) {
      // Each step's clock starts once the steps before it have run.
      auto since = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
      // The first call only starts the clock, so the wait is measured from the first poll that
      // found the step not ready. The time is shared through a pointer because std::function may
      // copy the lambda, and the copies must see one clock.
      auto late = [since, limit] {
        const auto now = std::chrono::steady_clock::now();
        if (!*since) *since = now;
        return now - **since > limit;
      };
      // Carries the outcome from the test to the action, which are separate closures.
      auto gaveUp = std::make_shared<bool>(false);
      std::function<bool()> ready;
      std::function<void()> act;
      switch (s.kind) {
        case DriverStep::Click:
          ready = [t = s.target] {
            Control* c = TestDriver::find(t);
            return c != nullptr && c->Visible() && c->Enabled();
          };
          act = [t = s.target] { TestDriver::click(t); };
          break;
        case DriverStep::Type:
          // Typing waits only for the control to exist, while a click also needs it visible and
          // enabled.
          ready = [t = s.target] { return TestDriver::find(t) != nullptr; };
          act = [t = s.target, x = s.text] { TestDriver::type(t, x); };
          break;
        case DriverStep::Keys:
          ready = [] { return !loadedForms().empty(); };
          act = [t = s.target] { TestDriver::keys(t); };
          break;
        case DriverStep::Menu:
          // The form's name is the part before the first dot: "frmMain" of
          // "frmMain.mnuFile.mnuFileOpen". Only the form is awaited, not the menu item.
          ready = [t = s.target] { return TestDriver::form(t.substr(0, t.find('.'))) != nullptr; };
          act = [&d, t = s.target] { d.chooseMenu(t); };
          break;
        case DriverStep::Close:
          ready = [t = s.target] { return TestDriver::form(t) != nullptr; };
          act = [t = s.target] { TestDriver::close(t); };
          break;
        case DriverStep::Snapshot:
          ready = [t = s.target] { return TestDriver::form(t) != nullptr; };
          act = [t = s.target, f = s.text] {
            // A failed picture is reported but does not end the script.
            if (!TestDriver::snapshot(t, f)) std::fprintf(stderr, "driver script: no picture of %s\n", t.c_str());
          };
          break;
        case DriverStep::Button:
          ready = [t = s.target] {
            Form* f = modalForm();
            return f != nullptr && f->Visible() && buttonOn(*f, t) != nullptr;
          };
          act = [t = s.target] {
            // Form and button are looked up again rather than kept from the test, since either may
            // have gone by the time the action runs. In that case the step does nothing.
            Form* f = modalForm();
            if (Control* b = f != nullptr ? buttonOn(*f, t) : nullptr) TestDriver::click(pathOf(*f, *b));
          };
          break;
      }
      const std::string what = s.target;
      d.when(
          [ready, late, gaveUp] {
            // Readiness is tested before the clock, so a step that becomes ready after its limit,
            // but before the next poll, still runs.
            if (ready()) return true;
            if (!late()) return false;
            *gaveUp = true;
            // Reporting true after a timeout lets the action run, and that is where giving up
            // takes place.
            return true;
          },
          [act, gaveUp, onGiveUp, what] {
            if (*gaveUp) return giveUp(onGiveUp, what);
            act();
          },
          1 << 30);
    }
  });
}

bool installDriverScript() {
  // Comes first so that headless answers are on even without a script or when reading one fails.
  setHeadlessAnswers(true);
  const char* file = std::getenv("ZRV_DRIVER_SCRIPT");
  // An unset or empty variable means that no script is wanted, which counts as success.
  if (file == nullptr || *file == '\0') return true;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "driver script %s: cannot be read\n", file);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  auto steps = parseDriverScript(text.str(), &error);
  if (!steps) {
    std::fprintf(stderr, "driver script %s: %s\n", file, error.c_str());
    return false;
  }
  // No callback is passed, so a step that gives up ends the process with code 2.
  queueDriverScript(std::move(*steps));
  return true;
}

void setHeadlessAnswers(bool on) { tHeadlessAnswers = on; }
bool headlessAnswers() { return tHeadlessAnswers; }

}  // namespace zrv::forms
