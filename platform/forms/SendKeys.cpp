#include "platform/forms/SendKeys.h"

#include <cctype>

#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/window/User.h"

namespace zrv::forms {

namespace {

using namespace user;

constexpr int kMaxRepeat = 10000;

struct NamedKey {
  const char* name;
  uint8_t vk;
  char character;
};

constexpr NamedKey kNamedKeys[] = {
    {"BACKSPACE", VK_BACK, '\b'}, {"BS", VK_BACK, '\b'},     {"BKSP", VK_BACK, '\b'},
    {"BREAK", VK_CANCEL, 0},      {"CAPSLOCK", VK_CAPITAL, 0}, {"DELETE", VK_DELETE, 0},
    {"DEL", VK_DELETE, 0},        {"DOWN", VK_DOWN, 0},        {"END", VK_END, 0},
    {"ENTER", VK_RETURN, '\r'},   {"ESC", VK_ESCAPE, 0x1B},    {"ESCAPE", VK_ESCAPE, 0x1B},
    {"HELP", VK_HELP, 0},         {"HOME", VK_HOME, 0},        {"INSERT", VK_INSERT, 0},
    {"INS", VK_INSERT, 0},        {"LEFT", VK_LEFT, 0},        {"NUMLOCK", VK_NUMLOCK, 0},
    {"PGDN", VK_NEXT, 0},         {"PGUP", VK_PRIOR, 0},       {"PRTSC", VK_SNAPSHOT, 0},
    {"RIGHT", VK_RIGHT, 0},       {"SCROLLLOCK", VK_SCROLL, 0}, {"TAB", VK_TAB, '\t'},
    {"UP", VK_UP, 0},             {"ADD", VK_ADD, '+'},        {"SUBTRACT", VK_SUBTRACT, '-'},
    {"MULTIPLY", VK_MULTIPLY, '*'}, {"DIVIDE", VK_DIVIDE, '/'},
};

[[noreturn]] void badKeys() { raise(err::InvalidCall); }

// The key of a plain character: letters and digits have their own, a few others too; the rest
// are typed as characters alone.
KeyStroke strokeOf(char c) {
  KeyStroke k;
  k.character = c;
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') {
    k.vk = static_cast<uint8_t>(u - 32);
  } else if (u >= 'A' && u <= 'Z') {
    k.vk = static_cast<uint8_t>(u);
    k.shift = true;
  } else if (u >= '0' && u <= '9') {
    k.vk = static_cast<uint8_t>(u);
  } else if (c == ' ') {
    k.vk = VK_SPACE;
  } else if (c == '\t') {
    k.vk = VK_TAB;
  } else if (c == '\r' || c == '\n') {
    k.vk = VK_RETURN;
    k.character = '\r';
  }
  return k;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<KeyStroke> run() {
    parseSequence(false);
    if (pos_ != text_.size()) badKeys();  // a ")" without its "("
    return std::move(out_);
  }

 private:
  void add(KeyStroke k, int repeat) {
    k.shift = k.shift || shift_;
    // Shift types a letter's capital, as the keyboard does.
    if (shift_ && k.character >= 'a' && k.character <= 'z') k.character = static_cast<char>(k.character - 32);
    k.ctrl = ctrl_;
    k.alt = alt_;
    for (int i = 0; i < repeat; ++i) out_.push_back(k);
  }

  // Until the end, or the ")" closing a group when inGroup.
  void parseSequence(bool inGroup) {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == ')') {
        if (!inGroup) badKeys();
        return;
      }
      parseOne();
    }
    if (inGroup) badKeys();  // "(" never closed
  }

  void parseOne() {
    const char c = text_[pos_++];
    switch (c) {
      case '+':
      case '^':
      case '%': {
        bool& flag = c == '+' ? shift_ : (c == '^' ? ctrl_ : alt_);
        const bool before = flag;
        flag = true;
        if (pos_ >= text_.size() || text_[pos_] == ')') badKeys();
        parseOne();
        flag = before;
        return;
      }
      case '~': add(KeyStroke{VK_RETURN, '\r'}, 1); return;
      case '(':
        parseSequence(true);
        ++pos_;  // the ")"
        return;
      case '{': parseBraces(); return;
      case '}':
      case '[':
      case ']': badKeys();
      default: add(strokeOf(c), 1); return;
    }
  }

  // After "{": "{name}", "{name count}", "{c}" for a special character, "{}}".
  void parseBraces() {
    size_t close = text_.find('}', pos_ + (pos_ < text_.size() && text_[pos_] == '}' ? 1 : 0));
    if (close == std::string_view::npos) badKeys();
    std::string_view body = text_.substr(pos_, close - pos_);
    pos_ = close + 1;
    if (body.empty()) badKeys();
    int repeat = 1;
    const size_t space = body.find(' ', 1);
    if (space != std::string_view::npos) {
      std::string_view count = body.substr(space + 1);
      body = body.substr(0, space);
      if (count.empty() || count.size() > 5) badKeys();
      repeat = 0;
      for (char d : count) {
        if (d < '0' || d > '9') badKeys();
        repeat = repeat * 10 + (d - '0');
      }
      if (repeat > kMaxRepeat) badKeys();
    }
    if (body.size() == 1) {
      add(strokeOf(body[0]), repeat);
      return;
    }
    if ((body[0] == 'F' || body[0] == 'f') && body.size() <= 3) {
      int n = 0;
      for (size_t i = 1; i < body.size(); ++i) {
        if (body[i] < '0' || body[i] > '9') {
          n = 0;
          break;
        }
        n = n * 10 + (body[i] - '0');
      }
      if (n >= 1 && n <= 16) {
        add(KeyStroke{static_cast<uint8_t>(VK_F1 + n - 1), 0}, repeat);
        return;
      }
    }
    for (const NamedKey& k : kNamedKeys) {
      if (equalsNoCase(body, k.name)) {
        add(KeyStroke{k.vk, k.character}, repeat);
        return;
      }
    }
    badKeys();
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool shift_ = false, ctrl_ = false, alt_ = false;
  std::vector<KeyStroke> out_;
};

// The modifiers the stroke being sent holds down. A stroke whose key opens a nested loop (Alt+M
// clicking a button that shows a modal form) is still holding them when code inside that loop
// sends keys; those keys start with the modifiers lifted, as a user's next keys would, and the
// outer stroke does not lift them again.
struct HeldModifiers {
  bool shift = false, ctrl = false, alt = false;
};
thread_local HeldModifiers* tHeld = nullptr;

void liftHeldModifiers() {
  if (tHeld == nullptr) return;
  if (tHeld->alt) input::keyUp(VK_MENU);
  if (tHeld->ctrl) input::keyUp(VK_CONTROL);
  if (tHeld->shift) input::keyUp(VK_SHIFT);
  *tHeld = HeldModifiers{};
}

void sendStroke(const KeyStroke& k) {
  liftHeldModifiers();
  HeldModifiers held{k.shift, k.ctrl, k.alt};
  struct Scope {
    HeldModifiers* outer;
    explicit Scope(HeldModifiers* h) : outer(tHeld) { tHeld = h; }
    ~Scope() { tHeld = outer; }
  } scope(&held);
  if (k.shift) input::keyDown(VK_SHIFT);
  if (k.ctrl) input::keyDown(VK_CONTROL);
  if (k.alt) input::keyDown(VK_MENU);
  if (k.vk != 0) {
    input::keyDown(k.vk);
    // A character goes with its key unless Ctrl or Alt turn the key into a command.
    if (k.character != 0 && !k.ctrl && !k.alt) input::typeText(toUtf8(std::string(1, k.character)));
    input::keyUp(k.vk);
  } else if (k.character != 0) {
    input::typeText(toUtf8(std::string(1, k.character)));
  }
  if (held.alt) input::keyUp(VK_MENU);
  if (held.ctrl) input::keyUp(VK_CONTROL);
  if (held.shift) input::keyUp(VK_SHIFT);
}

}  // namespace

std::vector<KeyStroke> parseSendKeys(std::string_view keys) { return Parser(keys).run(); }

void SendKeys(const std::string& keys, bool wait) {
  const std::vector<KeyStroke> strokes = parseSendKeys(keys);
  for (const KeyStroke& k : strokes) sendStroke(k);
  if (wait) {
    for (int i = 0; i < 100 && EventLoop::current().yield(); ++i) {
    }
  }
}

}  // namespace zrv::forms
