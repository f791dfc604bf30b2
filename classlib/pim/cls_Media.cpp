/*
 * Gives client programs one holder with three players, each made when first asked for. Waves go
 * straight to the platform's sound call, MIDI runs on an MCI control that belongs to a form of its
 * own, and movies are handed to a separate process. For MIDI, PLAY only starts the first pass; the
 * repeats come from the control's Done event.
 */
#include "classlib/pim/cls_Media.h"

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/pim/frm_MediaMCI.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "platform/devices/Audio.h"
#include "platform/devices/MciControl.h"

namespace zrv::stavik {

ZRV_CLASS(cls_MediaWave, kLibrary, ClassKind::Creatable, "") {
  c.method("PLAY", &cls_MediaWave::PLAY, {"pFile", opt("pWait", false)});
}

ZRV_CLASS(cls_MediaMIDI, kLibrary, ClassKind::Creatable, "") {
  c.method("PLAY", &cls_MediaMIDI::PLAY, {"pFilename", opt("pLoops", 1)});
  c.method("PAUSE", &cls_MediaMIDI::PAUSE);
  c.method("CONTINUE", &cls_MediaMIDI::CONTINUE);
  c.method("ENDPLAYBACK", &cls_MediaMIDI::ENDPLAYBACK);
  c.method("PLAYING", &cls_MediaMIDI::PLAYING);
}

ZRV_CLASS(cls_MediaMovie, kLibrary, ClassKind::Creatable, "") {
  c.method("PLAY", &cls_MediaMovie::PLAY, {"pFile", opt("pArgs", std::string()), opt("pFlags", 0)});
}

ZRV_CLASS(cls_Media, kLibrary, ClassKind::Creatable, "") {
  c.prop("WAVE", &cls_Media::WAVE, &cls_Media::setWAVE);
  c.prop("MIDI", &cls_Media::MIDI, &cls_Media::setMIDI);
  c.prop("MOVIE", &cls_Media::MOVIE, &cls_Media::setMOVIE);
}
ZRV_SERVICE("MEDIA", cls_Media);

void cls_MediaWave::PLAY(const std::string& pFile, bool pWait) {
  const std::string host = pFile.empty() ? std::string() : path::toHost(pFile);
  devices::audio::sndPlaySound(host, pWait ? 0u : devices::audio::kSndAsync);
}

cls_MediaMIDI::cls_MediaMIDI() : vPlayer(make<frm_MediaMCI>()) {
  vPlayer->loadForm();
  vMIDI = vPlayer->MIDI();
  vMIDIDone = vMIDI->Done.connect([this](int32_t) { onDone(); });
}

cls_MediaMIDI::~cls_MediaMIDI() {
  // The handler captures this, so it is disconnected before CLOSE, which must not call back into
  // an object being destroyed.
  vMIDIDone = ScopedConnection();
  // The player goes with its object: its file is closed and its sound stops.
  try {
    vMIDI->setCommand("CLOSE");
    vPlayer->unloadForm();
  } catch (const Error&) {
  }
}

void cls_MediaMIDI::PLAY(const std::string& pFilename, int32_t pLoops) {
  try {
    if (!mdl_Global::hFile()->EXISTS(pFilename)) return;
  } catch (const Error&) {
    return;
  }
  // Each step swallows its own error, so a CLOSE that fails, say because no file is open, does not
  // keep the new file from being opened.
  auto step = [](auto&& f) {
    try {
      f();
    } catch (const Error&) {
    }
  };
  step([&] { vMIDI->setCommand("CLOSE"); });
  step([&] { vMIDI->setFileName(pFilename); });
  step([&] { vMIDI->setCommand("OPEN"); });
  step([&] { vMIDI->setCommand("PREV"); });
  step([&] { vMIDI->setCommand("PLAY"); });
  vLoops = pLoops;
}

void cls_MediaMIDI::PAUSE() { vMIDI->setCommand("STOP"); }

void cls_MediaMIDI::CONTINUE() { vMIDI->setCommand("PLAY"); }

// Rewinding also keeps a late Done notice from starting a repeat, since onDone then sees the
// position away from the end.
void cls_MediaMIDI::ENDPLAYBACK() {
  vMIDI->setCommand("STOP");
  vMIDI->setCommand("PREV");
}

bool cls_MediaMIDI::PLAYING() { return vMIDI->Position() != vMIDI->Length(); }

void cls_MediaMIDI::onDone() {
  // With pLoops 2 the file is heard three times: the count goes from 2 to 1 to 0, and the next end
  // stops here. A negative count is never lowered.
  if (PLAYING() || vLoops == 0) return;
  vMIDI->setCommand("PREV");
  vMIDI->setCommand("PLAY");
  if (vLoops > 0) --vLoops;
}

bool cls_MediaMovie::PLAY(const std::string& pFile, const std::string& pArgs, int32_t /*pFlags*/) {
  std::vector<std::string> args = cmdline::split("\"" + pFile + "\" " + pArgs);
  // The program path goes in after the split, so spaces in it cannot break it up; the quotes do
  // the same for pFile.
  args.insert(args.begin(), mdl_Tools::hCoreRootPath() + "ZRV_Wendry");
  try {
    Process child = Process::start(args);  // the player outlives this call
  } catch (const Error&) {
    return false;
  }
  return true;
}

Ref<cls_MediaWave> cls_Media::WAVE() {
  if (!wave_) wave_ = make<cls_MediaWave>();
  return wave_;
}

Ref<cls_MediaMIDI> cls_Media::MIDI() {
  if (!midi_) midi_ = make<cls_MediaMIDI>();
  return midi_;
}

Ref<cls_MediaMovie> cls_Media::MOVIE() {
  if (!movie_) movie_ = make<cls_MediaMovie>();
  return movie_;
}

}  // namespace zrv::stavik
