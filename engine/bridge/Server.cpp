// The display server, its input and sound, engine strings and the library's two markers: all on the
// engine's one server object, which the engine binds before the first call.
#include <cstring>

#include "engine/bridge/Convert.h"
#include "engine/bridge/Vessik.h"
#include "engine/display/Server.h"

using namespace zrv::nerrix;
using namespace zrv::vessik;

extern "C" {

int32_t nVBDLL = 0;
int32_t fnVBDLL(void) { return 42; }

void GE_Init(int32_t hwnd) { SERVER.CONNECT(hwnd); }

void GE_Server_Start(int32_t width, int32_t height, const char* title, int32_t hInstance) {
  // SETUP is passed only the instance handle, so the size, title and window mode must already be
  // in the server's fields when it runs.
  SERVER.windowWidth = width;
  SERVER.windowHeight = height;
  SERVER.title = textArg(title);
  SERVER.fullScreen = true;
  SERVER.topMost = false;
  // The screen image gets the same size as the window, also before the display opens; only its two
  // size fields are written here.
  SCREEN.width = SERVER.windowWidth;
  SCREEN.height = SERVER.windowHeight;
  SERVER.SETUP(hInstance);
}

void GE_Server_End(void) { SERVER.QUIT(); }
void GE_Server_DoEvents(void) { SERVER.DOEVENTS(); }
void GE_Server_Render(void) { SERVER.RENDER(); }
int32_t GE_Server_Screen(void) { return handleOf(SCREEN); }

int32_t GE_Keyboard_Last(void) { return SERVER.keyboard.lastKey; }
int32_t GE_Keyboard_Current(void) { return SERVER.keyboard.currentKey; }
uint8_t GE_Keyboard_Pressed(int32_t keyCode) {
  // Both range tests and the null test come before the table is indexed, so a code of -1 or
  // kKeyCount, or a key table that is not there yet, answers 0 (not pressed).
  if (keyCode < 0 || keyCode >= KEYBOARD::kKeyCount || !SERVER.keyboard.keys) return 0;
  return SERVER.keyboard.keys[keyCode];
}

int32_t GE_Mouse_X(void) { return SERVER.mouse.x; }
int32_t GE_Mouse_Y(void) { return SERVER.mouse.y; }
int32_t GE_Mouse_DX(void) { return SERVER.mouse.dx; }
int32_t GE_Mouse_DY(void) { return SERVER.mouse.dy; }
int32_t GE_Mouse_Button(void) { return SERVER.mouse.buttons; }
uint8_t GE_Mouse_Over(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return truthResult(SERVER.mouse.OVER(x1, y1, x2, y2));
}
uint8_t GE_Mouse_Down(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return truthResult(SERVER.mouse.DOWN(x1, y1, x2, y2));
}
void GE_Mouse_Range(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SERVER.mouse.RANGE(x1, y1, x2, y2); }
void GE_Mouse_Set(int32_t x, int32_t y) { SERVER.mouse.SET(x, y); }

void GE_Sound_Init(void) { SERVER.sound.INIT(); }
void GE_Sound_Midi(const char* path, int32_t loops, double playFrom, double playTo) {
  SERVER.sound.MIDI(textArg(path), loops, playFrom, playTo);
}
// Stopping goes through the same MIDI member as playing, with 0 loops and -1.0 for both positions,
// so a change to how MIDI treats these arguments reaches this call too.
void GE_Sound_MidiStop(void) { SERVER.sound.MIDI("", 0, -1.0, -1.0); }
void GE_Sound_Wave(const char* path) { SERVER.sound.WAVE(textArg(path)); }
int32_t GE_Sound_Load(const char* path) { return SERVER.sound.LOAD(textArg(path)); }
// Only the lowest byte of loop counts: 1 loops, while 256 (0x100) reads as false.
void GE_Sound_Play(int32_t slot, int32_t loop) { SERVER.sound.PLAY(slot, truthArg(loop)); }
void GE_Sound_Stop(int32_t slot) { SERVER.sound.STOP(slot); }

int32_t GE_String_Create(void) { return adoptString(std::make_shared<STRING>()); }

void GE_String_Store(int32_t stringHandle, const char* bytes, int32_t length) {
  auto s = stringOf(stringHandle);
  if (!s) return;
  // The length is tested before the pointer, so a null pointer with length 0 clears the string,
  // while a null pointer with length 5 leaves it unchanged.
  if (length <= 0) {
    s->CLEAR();
    return;
  }
  if (!bytes) return;  // nothing to store: the string keeps what it has
  s->SET(bytes, length);
}

int32_t GE_String_Len(int32_t stringHandle) {
  auto s = stringOf(stringHandle);
  // A handle that reaches no string gives 0, which the caller cannot tell from an empty string.
  return s ? s->LEN() : 0;
}

void GE_String_Read(int32_t stringHandle, char* buffer) {
  auto s = stringOf(stringHandle);
  if (!s || !buffer) return;
  int32_t n = s->LEN();
  // The buffer's size is not known here: the caller must provide at least GE_String_Len bytes.
  // Copying by count carries zero bytes inside the string across.
  if (n > 0) std::memcpy(buffer, static_cast<char*>(*s), static_cast<size_t>(n));
}

void GE_String_Clear(int32_t stringHandle) {
  if (auto s = stringOf(stringHandle)) s->CLEAR();
}

void GE_String_Concat(int32_t stringHandle, int32_t otherHandle) {
  auto s = stringOf(stringHandle);
  auto o = stringOf(otherHandle);
  if (!s || !o) return;
  // The strings are compared after lookup, not the handle numbers. With "ab" on both sides, the
  // copy keeps its two bytes while the original grows to "abab".
  if (s == o) {
    STRING copy(o->buffer, o->LEN());  // appending a string to itself reads what it writes
    s->CONCAT(copy);
    return;
  }
  s->CONCAT(*o);
}

void GE_String_Delete(int32_t stringHandle) { deleteString(stringHandle); }

int32_t GE_Tool_LongAdd(int32_t a, int32_t b) {
  // Signed overflow is undefined in C++, so the sum is formed in unsigned arithmetic, which wraps:
  // 2147483647 + 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // extern "C"
