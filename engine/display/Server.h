// The display server: the engine's one output window, its picture SCREEN (a buffer of the
// engine's own, presented into the window on RENDER), the message pump and the input state.
//
// Display modes are not switched: full screen is a borderless window covering the monitor, the
// picture scaled with its aspect kept between black bars, and the mouse mapped back into picture
// pixels. Ending the display ends the process at once (exit code 0; 1 after a failed set-up).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/Resource.h"
#include "engine/display/Input.h"
#include "engine/display/Sound.h"
#include "platform/window/User.h"

namespace zrv::nerrix {

class QZSERVER {
 public:
  // screen's param2 while its pixels are the server's buffer (they are not the node's to free).
  static constexpr uint32_t kBoundToServer = RESOURCE::kBorrowedPixels;

  bool locked = false;
  SOUND sound;
  RESOURCE screen;
  MOUSE mouse;
  KEYBOARD keyboard;
  TIME time;
  user::WNDCLASSA windowClass{};
  int32_t windowWidth = 800;
  int32_t windowHeight = 600;
  bool topMost = false;
  bool fullScreen = false;
  bool sizeable = true;
  bool minimizeBox = true;
  bool maximizeBox = true;
  bool systemMenu = true;
  RESOURCE title;
  user::RECT clientRect{};
  user::HWND window = 0;
  user::DEVMODEA requestedMode{};
  user::DEVMODEA savedMode{};
  uint32_t windowStyle = user::WS_VISIBLE;
  user::HINSTANCE instance = 0;
  RESOURCE className;

  QZSERVER();
  ~QZSERVER();
  QZSERVER(const QZSERVER&) = delete;
  QZSERVER& operator=(const QZSERVER&) = delete;

  // Takes a window of the program (a form's hwnd) as owner of message boxes and sound.
  void CONNECT(int32_t hwnd);
  void SETUP(user::HINSTANCE hInstance);
  [[noreturn]] void QUIT();
  void RENDER();
  void DOEVENTS();
  int32_t MESSAGE(const char* text, int32_t type, const char* caption);
  void DEBUG(const char* text);
  void DEBUG(const char* caption, const char* text);
  void DEBUG(int32_t value);
  void DEBUG(const char* text, int32_t value);

  // Where the picture lands in the client area: all of it in a window, the largest rectangle of
  // the picture's aspect, centred, in full screen.
  user::RECT viewRect() const;

 private:
  user::LRESULT windowProc(user::HWND hwnd, user::UINT msg, user::WPARAM w, user::LPARAM l);
  [[noreturn]] void failSetup(const char* text);
  void lock();
  void unlock();
  void present();
  void toggleFullScreen();
  void centre();
  std::string titleText() const;

  user::WNDPROC proc_ = 0;
  // Two buffers in full screen, swapped on RENDER; one in a window.
  std::vector<uint32_t> buffers_[2];
  int current_ = 0;
};

extern QZSERVER vServer;
extern QZSERVER& SERVER;
extern RESOURCE& SCREEN;

}  // namespace zrv::nerrix
