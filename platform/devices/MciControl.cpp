#include "platform/devices/MciControl.h"

#include <fluidsynth.h>

#include <algorithm>
#include <vector>

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/devices/Audio.h"

namespace zrv::devices {

ZRV_CLASS(MMControl, "MCI", ClassKind::Creatable, "") {
  c.get("Name", forms::asMember<MMControl>(&forms::Control::Name));
  c.get("Index", forms::asMember<MMControl>(&forms::Control::Index));
  c.get("Parent", forms::asMember<MMControl>(&forms::Control::Parent));
  c.prop("Tag", forms::asMember<MMControl>(&forms::Control::Tag), forms::asMember<MMControl>(&forms::Control::setTag));
  c.prop("Visible", forms::asMember<MMControl>(&forms::Control::Visible),
         forms::asMember<MMControl>(&forms::Control::setVisible));
  c.prop("FileName", &MMControl::FileName, &MMControl::setFileName);
  c.prop("DeviceType", &MMControl::DeviceType, &MMControl::setDeviceType);
  c.prop("Command", &MMControl::Command, &MMControl::setCommand);
  c.get("Position", &MMControl::Position);
  c.get("Length", &MMControl::Length);
  c.get("Mode", &MMControl::Mode);
  c.event("Done", &MMControl::Done, {"NotifyCode"});
}

namespace {

enum : int32_t {
  kMciNoDevice = 30001,     // no sound device or soundfont
  kMciCannotOpen = 30275,   // the file could not be read as MIDI
  kMciNotOpen = 30263,      // the command needs an opened file
  kMciBadCommand = 30258,   // an unknown command
};

[[noreturn]] void mciError(int32_t number, const char* text) { raise(number, "MMControl", text); }

std::string soundFont() {
  reg::HKey key = 0;
  std::string path = "/usr/share/sounds/sf2/default-GM.sf2";
  if (reg::openKey(reg::LocalMachine, kMediaKey, key) == reg::Success) {
    reg::Value v;
    if (reg::queryValue(key, "SoundFont", v) == reg::Success && !reg::textOf(v.data).empty()) path = reg::textOf(v.data);
    reg::closeKey(key);
  }
  return path;
}

void quietLogs() {
  static const bool once = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

}  // namespace

// One file's player on its own synthesizer, mixed as a voice. Everything but mix() runs with the
// mixer locked.
class Sequencer : public audio::Voice {
  static constexpr int kPrimeFrames = 64;

 public:
  Sequencer(LoopHandle loop, std::weak_ptr<bool> alive, MMControl* owner) : loop_(std::move(loop)), alive_(std::move(alive)), owner_(owner) {}
  ~Sequencer() override { closeLocked(); }

  bool openLocked(const std::string& file, const std::string& font) {
    closeLocked();
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", audio::rate());
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    synth_ = new_fluid_synth(settings_);
    if (!synth_ || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) {
      closeLocked();
      return false;
    }
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_is_midifile(file.c_str()) == 0 || fluid_player_add(player_, file.c_str()) != FLUID_OK) {
      closeLocked();
      return false;
    }
    // The player reads the file only on its first rendered block: one silent block now makes the
    // length known at once, so that a file counts as playing as soon as it was started.
    fluid_player_play(player_);
    std::vector<float> block(2 * kPrimeFrames);
    fluid_synth_write_float(synth_, kPrimeFrames, block.data(), 0, 2, block.data(), 1, 2);
    fluid_player_stop(player_);
    fluid_synth_write_float(synth_, kPrimeFrames, block.data(), 0, 2, block.data(), 1, 2);  // takes the stop
    fluid_player_seek(player_, 0);
    fluid_synth_all_sounds_off(synth_, -1);
    ended_ = false;
    rewound_ = true;  // the seek applies when playback goes on
    return true;
  }
  void closeLocked() {
    if (player_) delete_fluid_player(player_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    player_ = nullptr;
    synth_ = nullptr;
    settings_ = nullptr;
    playing_ = false;
    ended_ = false;
  }
  bool open() const { return player_ != nullptr; }
  void playLocked() {
    if (ended_) {
      fluid_player_seek(player_, 0);
      ended_ = false;
    }
    fluid_player_play(player_);
    playing_ = true;
  }
  void stopLocked() {
    fluid_player_stop(player_);
    fluid_synth_all_notes_off(synth_, -1);
    playing_ = false;
  }
  void prevLocked() {
    fluid_player_seek(player_, 0);
    fluid_synth_all_sounds_off(synth_, -1);
    ended_ = false;
    rewound_ = true;  // a paused player applies the seek only when it goes on
  }
  int32_t position() const {
    if (!player_ || rewound_) return 0;
    return ended_ ? length() : std::min(fluid_player_get_current_tick(player_), length());
  }
  int32_t length() const { return player_ ? fluid_player_get_total_ticks(player_) : 0; }
  bool playing() const { return playing_; }
  bool ended() const { return ended_; }

  bool mix(float* out, int frames, int /*rate*/) override {
    if (!synth_) return true;
    if (buffer_.size() < static_cast<size_t>(2 * frames)) buffer_.resize(static_cast<size_t>(2 * frames));
    fluid_synth_write_float(synth_, frames, buffer_.data(), 0, 2, buffer_.data(), 1, 2);
    for (int i = 0; i < 2 * frames; ++i) out[i] += buffer_[static_cast<size_t>(i)];
    if (!playing_) return true;
    rewound_ = false;
    // The player itself reports its end only seconds later, after a grace time for sounding notes:
    // the end of the file is when its last tick has been played.
    const int total = fluid_player_get_total_ticks(player_);
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE || (total > 0 && fluid_player_get_current_tick(player_) >= total)) {
      fluid_player_stop(player_);
      playing_ = false;
      ended_ = true;
      // The notice runs on the owner's thread, and only while the owner lives.
      std::weak_ptr<bool> alive = alive_;
      MMControl* owner = owner_;
      loop_.post([alive, owner] {
        if (alive.lock()) owner->Done.raise(1);
      });
    }
    return true;
  }

 private:
  LoopHandle loop_;
  std::weak_ptr<bool> alive_;
  MMControl* owner_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  bool playing_ = false;
  bool ended_ = false;
  bool rewound_ = false;
  std::vector<float> buffer_;
};

MMControl::MMControl() : alive_(std::make_shared<bool>(true)) {}

MMControl::~MMControl() { leavingForm(); }

void MMControl::leavingForm() {
  if (sequencer_) {
    audio::remove(sequencer_.get());
    sequencer_.reset();
  }
}

void MMControl::setCommand(const std::string& value) {
  command_ = value;
  const std::string cmd = upper(value);
  if (cmd == "CLOSE") {
    leavingForm();
    return;
  }
  if (cmd == "OPEN") {
    quietLogs();
    leavingForm();
    if (!audio::available()) mciError(kMciNoDevice, "There is no sound device.");
    auto seq = std::make_shared<Sequencer>(EventLoop::current().handle(), alive_, this);
    bool opened = false;
    {
      audio::Lock lock;
      // The file name is the framework's (a Windows path); the host opens the path it stands for.
      opened = seq->openLocked(path::toHost(fileName_), soundFont());
    }
    if (!opened) mciError(kMciCannotOpen, "The file could not be opened as MIDI with the sound font.");
    audio::add(seq);
    sequencer_ = std::move(seq);
    return;
  }
  if (cmd != "PLAY" && cmd != "STOP" && cmd != "PREV") mciError(kMciBadCommand, "Unknown command.");
  if (!sequencer_) mciError(kMciNotOpen, "No file is open.");
  audio::Lock lock;
  if (cmd == "PLAY") {
    sequencer_->playLocked();
  } else if (cmd == "STOP") {
    sequencer_->stopLocked();
  } else {
    sequencer_->prevLocked();
  }
}

int32_t MMControl::Position() const {
  if (!sequencer_) return 0;
  audio::Lock lock;
  return sequencer_->position();
}

int32_t MMControl::Length() const {
  if (!sequencer_) return 0;
  audio::Lock lock;
  return sequencer_->length();
}

int32_t MMControl::Mode() const {
  if (!sequencer_) return 524;
  audio::Lock lock;
  return sequencer_->playing() ? 526 : 530;
}

}  // namespace zrv::devices
