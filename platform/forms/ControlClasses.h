// The control factory: creating a control by class name, for the description loader,
// Controls.Add and the test driver.
//
// Intrinsic controls register under their plain class name ("TextBox"); "VB.TextBox" finds them
// as well. Any other name goes to the class registry (platform/ClassRegistry), where control
// libraries register their classes; what it creates must be a Control.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Control.h"

namespace zrv::forms {

using ControlFactory = std::function<Ref<Control>()>;

// Registers (or replaces) an intrinsic control class. Answers true, for static registration:
//   [[maybe_unused]] const bool kTextBoxRegistered = registerControlClass("TextBox", ...);
bool registerControlClass(std::string_view className, ControlFactory factory);
// A new control of the class; raises 429 (with the name) when no one knows it, 13 when the class
// registry's object is no control.
Ref<Control> createControl(std::string_view progIdOrClass);
// Whether an intrinsic class of that name is registered.
bool isControlClass(std::string_view className);
std::vector<std::string> controlClassNames();

}  // namespace zrv::forms
