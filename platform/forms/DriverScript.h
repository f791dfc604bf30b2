// Driver scripts: a program run without a user (a demonstration, a check in CI) is steered by a
// text file of steps, named by ZRV_DRIVER_SCRIPT. The steps go to the thread's TestDriver when
// the program's first form loads, and run in order, each once its control, form or button is
// there. A step that waits longer than its limit gives up and ends the program with exit code 2.
//
// One step a line; blank lines and lines starting with "#" are skipped; words are separated by
// blanks, the last word of a line takes the rest of it:
//   click <path>            a click on the control ("form.control", "form.control(2)")
//   type <path> <text>      the text typed into the control
//   keys <notation>         keys in the send-keys notation to the focused control
//   menu <path>             a menu item by its menu path ("frmMain.mnuFile.mnuFileOpen")
//   close <form>            the form's close box
//   snapshot <form> <png>   the form's window written as a PNG file
//   button <caption>        a click on the button with that caption ("&" ignored, no case) on
//                           the innermost modal form
//
// Headless answers: once a program asked for them (installed by install() too), a modal form
// that comes up headless while no step is queued answers at once: it clicks its Default button,
// else it is closed unconfirmed; what it showed goes to standard error. Message boxes answer
// their default button the same way.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::forms {

struct DriverStep {
  enum Kind { Click, Type, Keys, Menu, Close, Snapshot, Button } kind = Click;
  std::string target;  // the path, form, notation or caption
  std::string text;    // the text typed, or the PNG file
};

// The steps of a script text; nothing (with the line and what is wrong in *error) for a line
// that is not a step.
std::optional<std::vector<DriverStep>> parseDriverScript(std::string_view text, std::string* error = nullptr);

// Queues the steps on the thread's driver when the first form loads. onGiveUp: what ends the
// program when a step gives up (unset: exit code 2 at once). limit: how long a step may wait.
void queueDriverScript(std::vector<DriverStep> steps, std::function<void(const std::string&)> onGiveUp = {},
                       std::chrono::milliseconds limit = std::chrono::seconds(60));

// Reads ZRV_DRIVER_SCRIPT (when set) and queues its steps, and turns headless answers on. False
// when the file cannot be read or is no script (the reason on standard error).
bool installDriverScript();

// Headless answers (see above), for the calling thread.
void setHeadlessAnswers(bool on);
bool headlessAnswers();

}  // namespace zrv::forms
