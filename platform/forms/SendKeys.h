// SendKeys: keystrokes written in the platform's key notation, delivered in-process to the control
// that has the focus as if typed, so its key events and editing run.
//
// Notation: a character stands for its key ("a", "A" with Shift, "1"); "+" Shift, "^" Ctrl and
// "%" Alt hold for the next key, or for a group in parentheses ("+(ab)"); "~" is Enter; braces name
// a key ("{ENTER}", "{F4}", "{TAB}", "{LEFT}" ...), repeat it ("{TAB 3}", "{x 5}") or quote one of
// the special characters ("{+}", "{^}", "{%}", "{~}", "{(}", "{)}", "{{}", "{}}", "{[}", "{]}").
// A text the notation does not allow (an unknown key name, unbalanced braces or parentheses, a
// modifier with nothing after it) raises 5 before any key is sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::forms {

struct KeyStroke {
  uint8_t vk = 0;         // virtual key; 0 for a character without a key of its own
  char character = 0;     // the character it types (1252), 0 for keys that type none
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool operator==(const KeyStroke&) const = default;
};

// The keystrokes of a text in key notation; raises 5 for a text the notation does not allow.
// Repeat counts are limited to 10,000 per key (more raises 5): a typo must not send millions.
std::vector<KeyStroke> parseSendKeys(std::string_view keys);

// Sends the keystrokes to the focused window, one key down, character and key up after another.
// With Wait the thread's event loop runs afterwards until nothing is pending, so posted work the
// keys caused has run when the call returns.
void SendKeys(const std::string& keys, bool wait = false);

}  // namespace zrv::forms
