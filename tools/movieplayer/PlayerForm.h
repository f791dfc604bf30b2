// The movie player's one window: borderless, black, maximised over its whole monitor (window pixels
// are screen pixels), with one stretched picture control. It reads its command line (one script
// name, upper-cased and unquoted; the help words; the open dialog when empty), plays the script
// while it loads and ends the program: at the end of the script, at an END line, or when the user
// clicks or presses a key during a step and confirms the question.
//
// A step changes the picture only when its name differs from the last one, starts its sound
// without waiting, and glides the pointer from its start to its end point (scaled from the script's
// coordinate base to the window) for its seconds, one loop slice per pointer move. Its time runs on
// the steady tick count, so a step also ends across midnight; a base of 0 leaves that coordinate
// unscaled, and a picture that does not load leaves the old one on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "classlib/pim/cls_Media.h"
#include "platform/Declare.h"
#include "platform/forms/Form.h"
#include "platform/forms/SimpleControls.h"
#include "tools/movieplayer/MovieScript.h"

namespace zrv::wendry {

inline constexpr const char* kPlayerTitle = "Talvor Movie Player";

// The script a command line names: trimmed, upper-cased, surrounding double quotes removed.
std::string scriptName(const std::string& command);

class form_Main : public forms::Form, private MovieStage {
  ZRV_OBJECT(form_Main)
 public:
  form_Main();

  forms::Image& pic_Back() { return control<forms::Image>("pic_Back"); }

  // The arguments (the program's own by default, App.Command).
  std::string vCommand;
  bool vCommandGiven = false;

  // The script state.
  std::string vPicture;
  MovieState vState;
  std::string vFolder;
  // How many pictures were loaded (a picture repeated in the next step is not loaded again).
  int32_t vPictureLoads = 0;

  // What ends the program, with its exit code. Tests record it instead.
  std::function<void(int)> onEnd;
  // Called after every pointer move of a glide, with the pixel position set.
  std::function<void(int32_t, int32_t)> onPointer;

  void hPlayStep(double pSeconds, const std::string& pPicture, const std::string& pSound, MoviePoint pFrom,
                 MoviePoint pTo);
  void hStopShow();

  void Form_Load() override;
  void connectControl(forms::Control& control) override;

 private:
  int32_t screenWidth() const override;
  int32_t screenHeight() const override;
  bool playStep(const MovieStep& step) override;
  void askToStop();
  void end(int code);

  Ref<stavik::cls_MediaWave> wave_;
  bool stopRequested_ = false;
  bool asking_ = false;
  bool ended_ = false;
};

}  // namespace zrv::wendry
