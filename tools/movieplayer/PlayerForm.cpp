/*
 * Runs a whole movie show from inside Form_Load: it settles which script to play, reads it, shows
 * the window and hands the text to runScript with the form itself as the stage. Each step comes
 * back through playStep to hPlayStep, whose loop lets window events in while the pointer glides. A
 * click or key sets stopRequested_ through askToStop, and that flag ends first the glide and then
 * the script. The ways out of the run go through end, which reports an exit code once.
 */
#include "tools/movieplayer/PlayerForm.h"

#include <chrono>
#include <cmath>

#include "classlib/menus/cls_Mouse.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/App.h"
#include "platform/window/User.h"

namespace zrv::wendry {

namespace {

constexpr const char* kLibrary = "ZRV_Wendry";

// The control name in this text must match the one used by pic_Back() and connectControl, which
// find the control by it.
constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form form_Main
  Caption = " "
  BackColor = &H00000000&
  BorderStyle = 0
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  ScaleMode = 3
  AutoRedraw = True
  Width = 4800
  Height = 3600
  Begin Image pic_Back
    Left = 0
    Top = 0
    Width = 100
    Height = 100
    Stretch = True
  End
End
)";

std::string trimmed(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

// A coordinate scaled from the base to the window; a base of 0 leaves it as it is.
double scaled(double value, double pixels, int32_t base) { return base == 0 ? value : value * pixels / base; }

int32_t pixel(double value) { return wholeNumber(value); }

}  // namespace

std::string scriptName(const std::string& command) {
  return stavik::cls_StringCode::unquote(upper(trimmed(command)));
}

ZRV_CLASS(form_Main, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

form_Main::form_Main() : Form(kDesign), wave_(make<stavik::cls_MediaWave>()) {}

// The picture is stretched over the whole window, so clicks land on it rather than on the form;
// both ask the same question.
void form_Main::connectControl(forms::Control& control) {
  if (control.Name() == "pic_Back") handle(control.Click, [this] { askToStop(); });
}

int32_t form_Main::screenWidth() const { return user::GetSystemMetrics(user::SM_CXSCREEN); }
int32_t form_Main::screenHeight() const { return user::GetSystemMetrics(user::SM_CYSCREEN); }

void form_Main::end(int code) {
  if (ended_) return;
  // Set before the call, so an end reached again from inside onEnd does nothing. onEnd may return,
  // as a recording one does, so callers leave Form_Load themselves after this.
  ended_ = true;
  if (onEnd) onEnd(code);
}

void form_Main::Form_Load() {
  using namespace stavik;
  handle(Click, [this] { askToStop(); });
  handle(KeyPress, [this](int16_t& key) {
    if (key != 0) askToStop();
  });
  if (!vCommandGiven) vCommand = ZRV_APP()->Command();
  auto dialog = mdl_Global::hdialog();
  std::string file = scriptName(vCommand);
  // scriptName has already put the text in upper case, so the help words match in any case.
  if (file == "HELP" || file == "/HELP" || file == "/?" || file == "?") {
    dialog->QUICKHELP(
        "Der Talvor Movie Player spielt kleine Animationsdateien im Talvor Movie Format ab. Der Aufruf lautet: "
        "ZRV_Wendry <Datei>",
        kPlayerTitle);
    end(0);
    return;
  }
  if (file.empty()) {
    file = dialog->FILELOAD("*.zrv-mov;*.tmv", kPlayerTitle, "Talvor Movie|*.zrv-mov;*.tmv|Alle|*.*", 1, "");
    if (file.empty()) {
      end(0);
      return;
    }
  }
  // A name given on a Linux command line is a host path; the framework works on Windows paths.
  if (file.front() == '/') file = path::toWindows(toUtf8(file));
  auto files = mdl_Global::hFile();
  std::string text;
  bool found = files->EXISTS(file);
  if (found) {
    try {
      text = files->READ(file, "", true);
    } catch (const Error&) {
      // A file that exists but cannot be read is reported like a missing one, with exit code 1.
      found = false;
    }
  }
  if (!found) {
    dialog->ERRMSG("Es konnte keine Filmedatei gefunden werden! Talvor Simple Player wird beendet.", "");
    end(1);
    return;
  }

  setWindowState(forms::vbMinimized);
  show(false);
  setWindowState(forms::vbMaximized);
  // The size is read once, here, so the window has to be maximised before the picture is fitted to
  // it.
  pic_Back().Move(0, Variant(0.0f), Variant(ScaleWidth()), Variant(ScaleHeight()));
  // Shown minimised first, the window took no keyboard focus; the keys that ask to stop need it.
  user::SetFocus(window());

  vFolder = cls_StringURL::path(file);
  vState = MovieState();
  // With no remembered name, the first step's picture counts as new and is loaded.
  vPicture.clear();
  const ShowEnd how = runScript(text, vFolder, vState, *this);
  if (how == ShowEnd::EndCommand) {
    end(0);
    return;
  }
  hStopShow();
}

// The step's own base is not passed on: hPlayStep reads vState, from which runLine has just copied
// it. False comes back both for a confirmed stop and for a window that was unloaded during the
// step.
bool form_Main::playStep(const MovieStep& step) {
  hPlayStep(step.seconds, step.picture, step.sound, step.from, step.to);
  return !stopRequested_ && loaded();
}

void form_Main::hPlayStep(double pSeconds, const std::string& pPicture, const std::string& pSound, MoviePoint pFrom,
                          MoviePoint pTo) {
  if (pPicture != vPicture) {
    // Remembered before loading, so a picture that fails is not tried again by a following step
    // with the same name.
    vPicture = pPicture;
    try {
      auto picture = draw::LoadPicture(pPicture);
      ++vPictureLoads;
      pic_Back().setPicture(picture);
    } catch (const Error&) {
      // The old picture stays on screen.
    }
  }
  if (!pSound.empty()) wave_->PLAY(pSound, false);

  const double width = ScaleWidth();
  const double height = ScaleHeight();
  // On a window 1600 pixels wide with a base of 800, x = 100 becomes 200.
  const MoviePoint from{scaled(pFrom.x, width, vState.baseX), scaled(pFrom.y, height, vState.baseY)};
  const MoviePoint to{scaled(pTo.x, width, vState.baseX), scaled(pTo.y, height, vState.baseY)};

  auto mouse = stavik::mdl_Global::hMouse();
  const uint64_t t0 = clock::tickCount64();
  while (loaded() && !stopRequested_) {
    const double elapsed = static_cast<double>(clock::tickCount64() - t0) / 1000.0;
    // Leaves before the divisions below when the seconds are 0 or negative, so such a step moves
    // no pointer. For a glide from 0 to 300 in 3 seconds, 1.5 elapsed seconds give 150.
    if (!(static_cast<float>(elapsed) < static_cast<float>(pSeconds))) break;
    const int32_t x = pixel(from.x + (to.x - from.x) * elapsed / pSeconds);
    const int32_t y = pixel(from.y + elapsed * (to.y - from.y) / pSeconds);
    mouse->SETPOS(x, y);
    if (onPointer) onPointer(x, y);
    // One slice of the loop: clicks and keys take effect here, and no core spins.
    EventLoop::current().waitUntil(EventLoop::Clock::now() + std::chrono::milliseconds(10));
  }
}

void form_Main::askToStop() {
  // Further clicks or keys while the question is open must not open a second one. The glide stands
  // still meanwhile, but its clock runs on, so a step may be over once the question is answered
  // with no.
  if (asking_ || stopRequested_) return;
  asking_ = true;
  const int32_t answer = stavik::mdl_Global::hdialog()->CONFIRM("Wollen Sie die Vorf\xFChrung abbrechen?", "Ende?", "");
  asking_ = false;
  if (answer == 6) stopRequested_ = true;
}

void form_Main::hStopShow() {
  wave_->PLAY("", false);
  end(0);
}

}  // namespace zrv::wendry
