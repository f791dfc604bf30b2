/*
 * Runs the modal dialogs in a frame loop of their own. MESSAGE, CONFIRM and INPUT hand their
 * strings to run, which saves the picture, redraws the box each frame, pumps the server's events
 * and takes at most one key per frame. The callers turn the key that ended the loop into their
 * result. INIT has to come first, since run draws with the fonts and box values it sets.
 */
#include "engine/display/Dialog.h"

#include <string>

#include "engine/display/Server.h"

namespace zrv::nerrix {

cls_Dialog DIALOG;

namespace {

// The key table of the input line (a German keyboard): what a key appends, without and with
// Shift; nullptr for keys that append nothing.
const char* typed(int32_t key, bool shift, bool alt) {
  static const char* const kShiftedDigits[] = {"=", "!", "\\", "\xA7", "$", "%", "&", "/", "(", ")"};
  // The returned pointer can refer to these shared buffers, whose content holds only until a later
  // call, so run appends the text at once.
  static char letter[2] = {0, 0};
  static char digit[2] = {0, 0};
  if (key == 32) return " ";
  if (key >= 0x30 && key <= 0x39) {
    if (shift) return kShiftedDigits[key - 0x30];
    digit[0] = static_cast<char>(key);
    return digit;
  }
  if (key >= 0x41 && key <= 0x5A) {
    letter[0] = static_cast<char>(shift ? key : key + 32);
    return letter;
  }
  switch (key) {
    case 0xBA: return shift ? "\xDC" : "\xFC";
    case 0xBD: return shift ? "_" : "-";
    case 0xBE: return shift ? ":" : ".";
    case 0xC0: return shift ? "\xD6" : "\xF6";
    case 0xDB: return alt ? "\\" : (shift ? "?" : "\xDF");
    case 0xDE: return shift ? "\xC4" : "\xE4";
    default: return nullptr;
  }
}

}  // namespace

void cls_Dialog::INIT(RESOURCE& font) {
  boxTransparency = 128;
  textFont = font;
  textFont.RECOLOR(0xB4B4B4u);
  titleFont = font;
  titleFont.RECOLOR(0xFFFFFFu);
  inputFont = font;
  inputFont.RECOLOR(0xFFFFu);
  boxColour = 128;
}

int32_t cls_Dialog::run(Kind kind, const char* title, const char* text, std::string& edit) {
  RESOURCE& screen = vServer.screen;
  const int32_t W = screen.width, H = screen.height;
  RESOURCE background(W, H, "Dialog Background");
  RESOURCE canvas(W, H, "Dialog Canvas");
  background.CLIP(screen);
  // On a screen of 800 x 600 the box is 720 wide with left = 40, and a message, 50 high, has top =
  // 275. The 70 of the other kinds makes room for the third line at top + 45.
  const auto w = static_cast<int32_t>(W * 0.9);
  const int32_t b = kind == Kind::Message ? 50 : 70;
  const int32_t left = (W - w) / 2, top = (H - b) / 2;
  auto line = [&](RESOURCE& font, const char* s, int32_t y) {
    const int32_t x = left + w / 2 - canvas.FONTWIDTH(font, s, 100) / 2;
    canvas.PRINT(font, x, y, s, 100, 255);
  };
  KEYBOARD& keyboard = vServer.keyboard;
  int32_t ended = 0;
  while (ended == 0) {
    // Cleared before the events are pumped, so a key from before the dialog or from the last frame
    // is not taken again.
    keyboard.lastKey = 0;
    // Starts from the saved picture each time; otherwise the last frame's text would still show
    // behind a shortened input line.
    canvas.CLIP(background);
    canvas.BOX(left, top, left + w - 1, top + b - 1, boxColour, true, 2, 0, boxTransparency);
    line(titleFont, title ? title : "", top + 5);
    line(textFont, text ? text : "", top + 25);
    if (kind == Kind::Confirm) line(inputFont, "[Ja] [Nein]", top + 45);
    if (kind == Kind::Input) line(inputFont, edit.c_str(), top + 45);
    screen.CLIP(canvas);
    vServer.RENDER();
    vServer.DOEVENTS();
    const int32_t key = keyboard.lastKey;
    const bool shift = keyboard.keys[0x10] != 0;
    const bool alt = keyboard.keys[0x12] != 0;
    if (key == 13 || key == 27) {
      ended = key;
    } else if (kind == Kind::Input) {
      if (key == 8) {
        // pop_back on an empty string is undefined. typed yields one byte per key, so this removes
        // one typed character.
        if (!edit.empty()) edit.pop_back();
      } else if (const char* add = typed(key, shift, alt)) {
        edit += add;
      }
    }
  }
  screen.CLIP(background);
  vServer.RENDER();
  vServer.DOEVENTS();
  return ended;
}

void cls_Dialog::MESSAGE(STRING title, STRING text) {
  std::string none;
  run(Kind::Message, title.operator char*(), text.operator char*(), none);
}

// Enter means yes and Escape means no; the two labels in the box are only text.
bool cls_Dialog::CONFIRM(STRING title, STRING text) {
  std::string none;
  return run(Kind::Confirm, title.operator char*(), text.operator char*(), none) == 13;
}

STRING cls_Dialog::INPUT(STRING title, STRING text, STRING preset) {
  // A null preset must not reach std::string, whose construction from null is undefined.
  std::string edit = preset.operator char*() ? preset.operator char*() : "";
  if (run(Kind::Input, title.operator char*(), text.operator char*(), edit) == 27) return STRING("");
  return STRING(edit.c_str());
}

}  // namespace zrv::nerrix
