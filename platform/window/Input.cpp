// Input: mouse and key messages from injected or real events, the native-key table, key state,
// hot keys and the global atom table.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/AppInfo.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/window/WindowCore.h"

namespace zrv::user {
namespace core {
namespace {

// Turns mouse, key and text input into window messages and decides which window gets each one.
// Moves, button changes and key changes are first recorded in InputState; then, while menuSink()
// returns a sink, the menu takes the input instead of a window. Otherwise routeMouse applies
// grabs, hit testing, activation and double clicks, while keyDown tries the hot keys before
// sending to the window keyTarget picks. A sent message can run code that destroys its target, so
// handles are looked up again between messages. Hot keys and the last click are kept per thread;
// atoms live in one process-wide table behind a mutex.
struct HotKey {
  HWND hwnd;
  int id;
  UINT modifiers;
  UINT vk;
};
// The duplicate check in RegisterHotKey and the matching in keyDown see only hot keys registered
// on the same thread.
thread_local ThreadTable<std::vector<HotKey>> tHotKeys;

// The last client-area press that can still become the first half of a double click. A zero hwnd
// equals no real target, so an empty record never pairs with a press.
struct ClickMemory {
  HWND hwnd = 0;
  UINT message = 0;
  POINT pt;
  std::chrono::steady_clock::time_point at;
};
thread_local ClickMemory tLastClick;

// Climbs the parent chain to the window whose parent is the desktop. Gives 0 when a handle on the
// way no longer names a window.
HWND topLevelWindow(HWND h) {
  HWND d = GetDesktopWindow();
  for (auto w = window(h); w; w = window(w->parent)) {
    if (w->parent == d) return w->handle;
  }
  return 0;
}

// Builds the mask that keyDown compares for equality with a hot key's modifiers. Alt, Ctrl and
// Shift come from the generic entries, which keyDown and keyUp maintain for both sides; the
// Windows keys have no generic entry, so both are tested.
UINT currentModifiers() {
  InputState& in = inputState();
  UINT m = 0;
  if (in.keys[VK_MENU] & 0x80) m |= MOD_ALT;
  if (in.keys[VK_CONTROL] & 0x80) m |= MOD_CONTROL;
  if (in.keys[VK_SHIFT] & 0x80) m |= MOD_SHIFT;
  if ((in.keys[VK_LWIN] & 0x80) || (in.keys[VK_RWIN] & 0x80)) m |= MOD_WIN;
  return m;
}

// in.buttons already holds MK_ bits, set and cleared by routeMouse, so only Shift and Ctrl have to
// be added.
UINT mouseKeyFlags() {
  InputState& in = inputState();
  UINT f = in.buttons;
  if (in.keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (in.keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

UINT buttonFlag(int button) { return button == 1 ? MK_RBUTTON : button == 2 ? MK_MBUTTON : MK_LBUTTON; }

UINT clientMessage(int button, bool down) {
  static const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  // Keeps the index inside the two tables for an out-of-range button number.
  int b = std::clamp(button, 0, 2);
  return down ? downs[b] : ups[b];
}

// kind: 0 move, 1 down, 2 up.
void routeMouse(int kind, int button) {
  InputState& in = inputState();
  // Presses and releases carry no position of their own; they happen where the last mouseMove left
  // the cursor.
  POINT pt = in.cursor;
  if (kind != 0) in.lastButton = button;
  if (MenuInputSink* sink = menuSink()) {
    // The menu loop has all input; the window a button went down in loses its grab.
    if (kind == 1) in.buttons |= buttonFlag(button);
    if (kind == 2) in.buttons &= ~buttonFlag(button);
    in.pressed = 0;
    if (kind == 0) sink->mouseMove(pt);
    else sink->mouseButton(pt, kind == 1);
    return;
  }
  // Explicit capture wins over the window that a button went down in. Either grab skips the hit
  // test, cursor and activation messages, so a drag that leaves the window still reaches it as
  // client input.
  HWND target = in.capture ? in.capture : in.pressed;
  // A grab held by a window that is gone is ignored, and the window under the pointer is used.
  bool grabbed = target != 0 && window(target);
  if (!grabbed) {
    target = WindowFromPoint(pt);
    if (target == GetDesktopWindow()) target = 0;
  }
  auto w = window(target);
  if (!w) return;
  UINT msg = kind == 0 ? WM_MOUSEMOVE : clientMessage(button, kind == 1);
  LRESULT hit = HTCLIENT;
  if (!grabbed) {
    hit = send(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    // The window's own code has just run and may have destroyed it, so the handle is checked again
    // before the next message.
    if (!window(target)) return;
    send(target, WM_SETCURSOR, static_cast<WPARAM>(target), static_cast<LPARAM>(MAKELONG(static_cast<uint32_t>(hit), msg)));
    if (!window(target)) return;
  }
  if (kind == 1 && !grabbed) {
    HWND top = topLevelWindow(target);
    if (top && in.active != top) {
      LRESULT ma = send(target, WM_MOUSEACTIVATE, static_cast<WPARAM>(top),
                        static_cast<LPARAM>(MAKELONG(static_cast<uint32_t>(hit), msg)));
      // The answer settles two things: whether the top-level window is activated, and whether the
      // press is dropped. The two "EAT" answers return before in.buttons and in.pressed change, so
      // a swallowed press starts no grab.
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) {
        auto tw = window(top);
        if (tw && !(tw->exStyle & WS_EX_NOACTIVATE)) {
          HWND old = in.active;
          (void)old;
          SetActiveWindow(top);
        }
      }
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
      if (!window(target)) return;
    }
  }
  if (kind == 1) in.buttons |= buttonFlag(button);
  if (kind == 2) in.buttons &= ~buttonFlag(button);
  if (hit == HTCLIENT) {
    if (kind == 1 && !in.capture) in.pressed = target;
    // Releasing the last button ends the grab. The target was chosen before this, so the release
    // still goes to the window that got the press.
    if (in.buttons == 0) in.pressed = 0;
    if (kind == 1) {
      // A second press soon after on the same spot is a double click for classes that want them.
      ClickMemory& last = tLastClick;
      auto now = std::chrono::steady_clock::now();
      // The distance is tested each way from the first press: a metric of 4 allows 2 pixels left
      // or right. Both points are screen positions, so a window that moved in between does not
      // matter.
      if (last.hwnd == target && last.message == msg && now - last.at < std::chrono::milliseconds(500) &&
          std::abs(last.pt.x - pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
          std::abs(last.pt.y - pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 && (w->cls->style & CS_DBLCLKS)) {
        // Each double-click message lies two above its button-down message, for instance
        // WM_LBUTTONDOWN 0x201 and WM_LBUTTONDBLCLK 0x203.
        msg += 2;
        // Forgetting the press makes a third quick click an ordinary press instead of a second
        // double click.
        last = ClickMemory{};
      } else {
        last = ClickMemory{target, msg, pt, now};
      }
    }
    POINT c = pt;
    // Client messages carry client coordinates, while the non-client ones below carry screen
    // coordinates and the hit code.
    ScreenToClient(target, &c);
    send(target, msg, mouseKeyFlags(), MAKELPARAM(c.x, c.y));
  } else {
    if (in.buttons == 0) in.pressed = 0;
    // The non-client messages follow the same order as the client ones: 0x201 - 0x200 + 0xA0 gives
    // 0xA1, WM_NCLBUTTONDOWN.
    UINT ncmsg = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    send(target, ncmsg, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y));
  }
}

// Sets sys only when the focus window is missing and otherwise leaves it alone, so callers must
// start it at false. Returns 0 when there is no live active window either.
HWND keyTarget(bool& sys) {
  InputState& in = inputState();
  if (in.focus && window(in.focus)) return in.focus;
  sys = true;  // without a focus window the active window gets system keys
  return in.active && window(in.active) ? in.active : 0;
}

UINT genericKey(UINT vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

// Packs a repeat count of 1, the key code in bits 16 to 23, Alt in bit 29, the previous state in
// bit 30 and the release in bit 31. A first press of 0x41 gives 0x00410001, its release
// 0xC0410001.
LPARAM keyLParam(UINT vk, bool down, bool wasDown, bool alt) {
  uint32_t l = 1u;
  l |= (vk & 0xFFu) << 16;
  if (alt) l |= 1u << 29;
  if (wasDown || !down) l |= 1u << 30;
  if (!down) l |= 1u << 31;
  return static_cast<LPARAM>(l);
}

void sendChar(unsigned char c) {
  if (MenuInputSink* sink = menuSink()) {
    sink->character(c);
    return;
  }
  InputState& in = inputState();
  bool sys = false;
  HWND t = keyTarget(sys);
  if (!t) return;
  // Alt counts only without Ctrl, so a character typed with both held goes to the focus window as
  // WM_CHAR.
  bool alt = (in.keys[VK_MENU] & 0x80) && !(in.keys[VK_CONTROL] & 0x80);
  send(t, (alt || sys) ? WM_SYSCHAR : WM_CHAR, c, keyLParam(0, true, false, alt));
}

struct AtomEntry {
  std::string name;
  int refs = 0;
};
// The two maps mirror each other and must change together under the mutex. Names that NoCaseLess
// treats as equal share one atom, and the entry keeps the spelling first added.
struct AtomTable {
  std::mutex mutex;
  std::map<ATOM, AtomEntry> byAtom;
  std::map<std::string, ATOM, NoCaseLess> byName;
  ATOM next = 0xC000;
};
AtomTable& atoms() {
  // Allocated once and never destroyed, so the table stays usable while other static objects are
  // torn down at exit.
  static AtomTable* t = new AtomTable;
  return *t;
}

// "#123" or a number below 0xC000 given as text: an integer atom.
int integerAtom(const char* name) {
  // Returns -1 when the text is an ordinary name, so callers go on to the table, and 0 when it has
  // the integer form but is out of range. "#123" gives 123, "#50000" gives 0 and "#12x" gives -1.
  if (!name || name[0] != '#') return -1;
  char* end = nullptr;
  long v = std::strtol(name + 1, &end, 10);
  if (end == name + 1 || *end) return -1;
  return (v > 0 && v < 0xC000) ? static_cast<int>(v) : 0;
}

}  // namespace

// Covers only keys whose character does not depend on the keyboard layout. A shifted digit or a
// symbol key gives 0, and pressKey then sends no character.
char charOfKey(UINT vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk + 32);
  if (vk >= '0' && vk <= '9' && !shift) return static_cast<char>(vk);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
  }
}

// Clears only the calling thread's hot keys and click memory; the key states in InputState are not
// touched here.
void resetKeys() {
  tHotKeys.clear();
  tLastClick = ClickMemory{};
}

}  // namespace core

using namespace core;

namespace input {

void mouseMove(int x, int y) {
  InputState& in = core::inputState();
  if (in.clip) {
    // The right and bottom edges are exclusive, so a clip from 10 to 20 lets x reach 19. The inner
    // max keeps the upper bound from falling below the lower one for an empty rectangle, which
    // std::clamp requires.
    x = std::clamp(x, in.clip->left, std::max(in.clip->left, in.clip->right - 1));
    y = std::clamp(y, in.clip->top, std::max(in.clip->top, in.clip->bottom - 1));
  }
  in.cursor = POINT{x, y};
  routeMouse(0, 0);
}

void mouseDown(int button) { routeMouse(1, button); }
void mouseUp(int button) { routeMouse(2, button); }

void click(int x, int y, int button) {
  mouseMove(x, y);
  mouseDown(button);
  mouseUp(button);
}

void mouseWheel(int delta) {
  if (menuSink() != nullptr) return;
  InputState& in = inputState();
  // The wheel turns what has the focus; without a focus, the window under the pointer.
  HWND target = in.focus && window(in.focus) ? in.focus : WindowFromPoint(in.cursor);
  if (target == 0 || target == GetDesktopWindow() || !window(target)) return;
  // The low word holds the key flags and the high word the signed delta: -120 becomes 0xFF88. The
  // casts stop the sign bits from spilling past 16 bits.
  const WPARAM w = MAKELONG(mouseKeyFlags(), static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))));
  send(target, WM_MOUSEWHEEL, w, MAKELPARAM(in.cursor.x, in.cursor.y));
}

void keyDown(UINT vk) {
  InputState& in = core::inputState();
  vk &= 0xFFu;
  bool wasDown = in.keys[vk] & 0x80;
  UINT generic = genericKey(vk);
  // Bit 7 means held and bit 0 is the toggle, which flips only on a fresh press and not on
  // auto-repeat. From 0x00, a press gives 0x81, the release 0x01, the next press 0x80 and its
  // release 0x00.
  in.keys[vk] = static_cast<uint8_t>((in.keys[vk] | 0x80) ^ (wasDown ? 0 : 1));
  // A left or right key also marks its generic key as held; currentModifiers and the Alt and Ctrl
  // tests read that entry.
  if (generic != vk) in.keys[generic] = static_cast<uint8_t>(in.keys[generic] | 0x80);
  if (MenuInputSink* sink = menuSink()) {
    sink->key(generic);
    return;
  }
  // Hot keys fire only while this program has a focus or active window. A match is posted, not
  // sent, and the key message is then left out, though the key state is already recorded.
  if (in.focus || in.active) {
    UINT mods = currentModifiers();
    for (const HotKey& hk : tHotKeys) {
      if (hk.vk == generic && hk.modifiers == mods && window(hk.hwnd)) {
        PostMessageA(hk.hwnd, WM_HOTKEY, static_cast<WPARAM>(hk.id), static_cast<LPARAM>(MAKELONG(mods, generic)));
        return;
      }
    }
  }
  bool sys = false;
  HWND t = keyTarget(sys);
  if (!t) return;
  bool alt = (in.keys[VK_MENU] & 0x80) != 0;
  bool ctrl = (in.keys[VK_CONTROL] & 0x80) != 0;
  // Alt without Ctrl, the Alt key itself, F10 (VK_F1 + 9) and a missing focus window each make it
  // a system key.
  UINT msg = ((alt && !ctrl) || generic == VK_MENU || generic == VK_F1 + 9 || sys) ? WM_SYSKEYDOWN : WM_KEYDOWN;
  send(t, msg, generic, keyLParam(generic, true, wasDown, alt));
}

void keyUp(UINT vk) {
  InputState& in = core::inputState();
  vk &= 0xFFu;
  UINT generic = genericKey(vk);
  // Read before the key is cleared, so releasing Alt still reports it as held in the message.
  bool alt = (in.keys[VK_MENU] & 0x80) != 0;
  bool ctrl = (in.keys[VK_CONTROL] & 0x80) != 0;
  in.keys[vk] = static_cast<uint8_t>(in.keys[vk] & 0x01);
  if (generic != vk) {
    bool otherDown = false;
    // The generic key stays held until both sides are up: releasing left Shift with right Shift
    // down leaves VK_SHIFT set.
    for (UINT side : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU}) {
      if (side != vk && genericKey(side) == generic && (in.keys[side] & 0x80)) otherDown = true;
    }
    if (!otherDown) in.keys[generic] = static_cast<uint8_t>(in.keys[generic] & 0x01);
  } else {
    in.keys[generic] = static_cast<uint8_t>(in.keys[generic] & 0x01);
  }
  // A menu acts on presses alone; a release during one still updates the key state above, so no
  // key remains stuck when the menu closes.
  if (menuSink()) return;
  bool sys = false;
  HWND t = keyTarget(sys);
  if (!t) return;
  UINT msg = ((alt && !ctrl) || generic == VK_MENU || generic == VK_F1 + 9 || sys) ? WM_SYSKEYUP : WM_KEYUP;
  send(t, msg, generic, keyLParam(generic, false, true, alt));
}

void typeText(std::string_view utf8) {
  // Characters go out one message per byte of the converted text, with no key-down or key-up
  // messages and no change to the key states.
  std::string ansi = fromUtf8(utf8);
  for (char c : ansi) sendChar(static_cast<unsigned char>(c));
}

void pressKey(UINT vk) {
  keyDown(vk);
  InputState& in = core::inputState();
  // Shift is read after keyDown has recorded the key. The character is sent between press and
  // release, and not at all while Ctrl is held.
  char c = charOfKey(vk, (in.keys[VK_SHIFT] & 0x80) != 0);
  bool ctrl = (in.keys[VK_CONTROL] & 0x80) != 0;
  if (c && !ctrl) sendChar(static_cast<unsigned char>(c));
  keyUp(vk);
}

}  // namespace input

int16_t GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  InputState& in = core::inputState();
  uint8_t k = in.keys[vk];
  // The mouse buttons have no entry in keys that routeMouse maintains; their state comes from
  // in.buttons and has no toggle bit.
  if (vk == VK_LBUTTON) k = (in.buttons & MK_LBUTTON) ? 0x80 : 0;
  if (vk == VK_RBUTTON) k = (in.buttons & MK_RBUTTON) ? 0x80 : 0;
  if (vk == VK_MBUTTON) k = (in.buttons & MK_MBUTTON) ? 0x80 : 0;
  // A held key gives 0xFF80, negative as a 16-bit value, so callers may test either the sign or
  // the high bit.
  return static_cast<int16_t>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int vk) {
  return static_cast<int16_t>(GetKeyState(vk) & static_cast<int16_t>(0x8000));
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
  if (hwnd && !window(hwnd)) return 0;
  // Other modifier bits are dropped, because the exact comparison with currentModifiers in keyDown
  // could never match them.
  modifiers &= MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
  for (const HotKey& hk : tHotKeys) {
    // Refuses both a combination already taken on this thread and an id already used by the same
    // window.
    if ((hk.modifiers == modifiers && hk.vk == vk) || (hk.hwnd == hwnd && hk.id == id)) return 0;
  }
  tHotKeys.push_back(HotKey{hwnd, id, modifiers, vk});
  return 1;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  auto it = std::find_if(tHotKeys.begin(), tHotKeys.end(),
                         [&](const HotKey& hk) { return hk.hwnd == hwnd && hk.id == id; });
  if (it == tHotKeys.end()) return 0;
  tHotKeys.erase(it);
  return 1;
}

UINT virtualKeyFromNative(uint32_t keysym) {
  // Letters and digits: their upper-case character.
  if (keysym >= 'a' && keysym <= 'z') return keysym - 32;
  if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return keysym;
  // The 24 keysyms are consecutive, as are the VK codes: 0xFFD5 is 23 after 0xFFBE and gives VK_F1
  // + 23.
  if (keysym >= 0xFFBE && keysym <= 0xFFD5) return VK_F1 + (keysym - 0xFFBE);  // F1 .. F24
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return VK_NUMPAD0 + (keysym - 0xFFB0);
  struct Entry {
    uint32_t keysym;
    UINT vk;
  };
  static const Entry table[] = {
      {0xFF08, VK_BACK}, {0xFF09, VK_TAB}, {0xFF0B, VK_CLEAR}, {0xFF0D, VK_RETURN}, {0xFF13, VK_PAUSE},
      {0xFF14, VK_SCROLL}, {0xFF1B, VK_ESCAPE}, {0xFF50, VK_HOME}, {0xFF51, VK_LEFT}, {0xFF52, VK_UP},
      {0xFF53, VK_RIGHT}, {0xFF54, VK_DOWN}, {0xFF55, VK_PRIOR}, {0xFF56, VK_NEXT}, {0xFF57, VK_END},
      {0xFF61, VK_SNAPSHOT}, {0xFF63, VK_INSERT}, {0xFF67, VK_APPS}, {0xFF6A, VK_HELP}, {0xFF7F, VK_NUMLOCK},
      {0xFF8D, VK_RETURN}, {0xFFAA, VK_MULTIPLY}, {0xFFAB, VK_ADD}, {0xFFAC, VK_SEPARATOR},
      {0xFFAD, VK_SUBTRACT}, {0xFFAE, VK_DECIMAL}, {0xFFAF, VK_DIVIDE}, {0xFFE1, VK_LSHIFT},
      {0xFFE2, VK_RSHIFT}, {0xFFE3, VK_LCONTROL}, {0xFFE4, VK_RCONTROL}, {0xFFE5, VK_CAPITAL},
      {0xFFE9, VK_LMENU}, {0xFFEA, VK_RMENU}, {0xFE03, VK_RMENU} /* AltGr */, {0xFFEB, VK_LWIN},
      {0xFFEC, VK_RWIN}, {0xFFFF, VK_DELETE}, {0x0020, VK_SPACE},
      // The German layout's keys (their unshifted symbols) and their OEM codes.
      {0x00FC, VK_OEM_1} /* ü */, {0x00DC, VK_OEM_1}, {0x002B, VK_OEM_PLUS} /* + */, {0x002C, VK_OEM_COMMA},
      {0x002D, VK_OEM_MINUS}, {0x002E, VK_OEM_PERIOD}, {0x0023, VK_OEM_2} /* # */, {0x00F6, VK_OEM_3} /* ö */,
      {0x00D6, VK_OEM_3}, {0x00DF, VK_OEM_4} /* ß */, {0xFE52, VK_OEM_5} /* dead circumflex */,
      {0x005E, VK_OEM_5}, {0xFE51, VK_OEM_6} /* dead acute */, {0x00B4, VK_OEM_6}, {0x00E4, VK_OEM_7} /* ä */,
      {0x00C4, VK_OEM_7}, {0x003C, VK_OEM_102} /* < */,
      // The US layout's symbol keys.
      {0x003B, VK_OEM_1}, {0x003D, VK_OEM_PLUS}, {0x002F, VK_OEM_2}, {0x0060, VK_OEM_3}, {0x005B, VK_OEM_4},
      {0x005C, VK_OEM_5}, {0x005D, VK_OEM_6}, {0x0027, VK_OEM_7},
  };
  for (const Entry& e : table) {
    if (e.keysym == keysym) return e.vk;
  }
  // No virtual key is 0, so it tells the caller that the keysym is unknown.
  return 0;
}

// ---- atoms ---------------------------------------------------------------------------------------

ATOM GlobalAddAtomA(const char* name) {
  int integer = integerAtom(name);
  if (integer >= 0) return static_cast<ATOM>(integer);
  if (!name || !*name || std::strlen(name) > 255) return 0;
  AtomTable& t = atoms();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(name);
  if (it != t.byName.end()) {
    // Adding a known name only raises its count, so each successful add needs its own
    // GlobalDeleteAtom.
    ++t.byAtom[it->second].refs;
    return it->second;
  }
  // 0x4000 tries cover every value from 0xC000 to 0xFFFF once, so reaching the end means that all
  // are in use. Starting at next instead of the lowest free value delays the reuse of a deleted
  // atom.
  for (int tries = 0; tries < 0x4000; ++tries) {
    ATOM a = t.next;
    t.next = t.next == 0xFFFF ? 0xC000 : static_cast<ATOM>(t.next + 1);
    if (!t.byAtom.count(a)) {
      t.byAtom[a] = AtomEntry{name, 1};
      t.byName[name] = a;
      return a;
    }
  }
  return 0;
}

ATOM GlobalFindAtomA(const char* name) {
  int integer = integerAtom(name);
  if (integer >= 0) return static_cast<ATOM>(integer);
  if (!name) return 0;
  AtomTable& t = atoms();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(name);
  return it == t.byName.end() ? 0 : it->second;
}

ATOM GlobalDeleteAtom(ATOM atom) {
  // Integer atoms are not stored, so there is nothing to release and the call succeeds. Success is
  // 0; an unknown atom is returned unchanged as the sign of failure.
  if (atom < 0xC000) return 0;
  AtomTable& t = atoms();
  std::lock_guard lock(t.mutex);
  auto it = t.byAtom.find(atom);
  if (it == t.byAtom.end()) return atom;
  if (--it->second.refs <= 0) {
    // byName goes first, because its key is read from the entry that the next line destroys.
    t.byName.erase(it->second.name);
    t.byAtom.erase(it);
  }
  return 0;
}

UINT GlobalGetAtomNameA(ATOM atom, char* buffer, int size) {
  if (!buffer || size <= 0 || atom == 0) return 0;
  std::string name;
  if (atom < 0xC000) {
    name = "#" + std::to_string(atom);
  } else {
    AtomTable& t = atoms();
    std::lock_guard lock(t.mutex);
    auto it = t.byAtom.find(atom);
    if (it == t.byAtom.end()) return 0;
    name = it->second.name;
  }
  // A name longer than the buffer is cut to size - 1 characters, leaving room for the terminating
  // zero; the result counts the characters without it.
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

}  // namespace zrv::user
