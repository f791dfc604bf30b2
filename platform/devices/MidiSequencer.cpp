#include "platform/devices/MidiSequencer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "platform/Registry.h"
#include "platform/devices/MciControl.h"

namespace zrv::devices {

namespace {

constexpr int kPrimeFrames = 64;

void quietLogs() {
  static const bool once = [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

// The division word of a standard MIDI file's header (0 when the file has none).
int readDivision(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  char head[14] = {};
  if (!in.read(head, sizeof head) || std::string(head, 4) != "MThd") return 0;
  return int(uint8_t(head[12])) << 8 | int(uint8_t(head[13]));
}

}  // namespace

std::string midiSoundFont() {
  reg::HKey key = 0;
  std::string path = "/usr/share/sounds/sf2/default-GM.sf2";
  if (reg::openKey(reg::LocalMachine, kMediaKey, key) == reg::Success) {
    reg::Value v;
    if (reg::queryValue(key, "SoundFont", v) == reg::Success && !reg::textOf(v.data).empty()) path = reg::textOf(v.data);
    reg::closeKey(key);
  }
  return path;
}

MidiSequencer::MidiSequencer(std::function<void()> ended) : endedNotice_(std::move(ended)) {}

MidiSequencer::~MidiSequencer() { closeLocked(); }

bool MidiSequencer::openLocked(const std::string& hostPath, const std::string& soundFont) {
  quietLogs();
  closeLocked();
  settings_ = new_fluid_settings();
  fluid_settings_setnum(settings_, "synth.sample-rate", audio::rate());
  fluid_settings_setstr(settings_, "player.timing-source", "sample");
  fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
  synth_ = new_fluid_synth(settings_);
  if (!synth_ || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
    closeLocked();
    return false;
  }
  player_ = new_fluid_player(synth_);
  if (!player_ || fluid_is_midifile(hostPath.c_str()) == 0 || fluid_player_add(player_, hostPath.c_str()) != FLUID_OK) {
    closeLocked();
    return false;
  }
  division_ = readDivision(hostPath);
  // The player reads the file only on its first rendered block: one silent block now makes the
  // length and the starting tempo known at once, so that a file counts as playing as soon as it
  // was started.
  fluid_player_play(player_);
  std::vector<float> block(2 * kPrimeFrames);
  fluid_synth_write_float(synth_, kPrimeFrames, block.data(), 0, 2, block.data(), 1, 2);
  startTempo_ = fluid_player_get_midi_tempo(player_);
  fluid_player_stop(player_);
  fluid_synth_write_float(synth_, kPrimeFrames, block.data(), 0, 2, block.data(), 1, 2);  // takes the stop
  fluid_player_seek(player_, 0);
  fluid_synth_all_sounds_off(synth_, -1);
  ended_ = false;
  endTick_ = -1;
  rewound_ = true;  // the seek applies when playback goes on
  return true;
}

void MidiSequencer::closeLocked() {
  if (player_) delete_fluid_player(player_);
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
  player_ = nullptr;
  synth_ = nullptr;
  settings_ = nullptr;
  playing_ = false;
  ended_ = false;
  endTick_ = -1;
}

void MidiSequencer::playLocked() {
  if (!player_) return;
  if (ended_) {
    fluid_player_seek(player_, 0);
    ended_ = false;
    endTick_ = -1;
  }
  fluid_player_play(player_);
  playing_ = true;
}

void MidiSequencer::stopLocked() {
  if (!player_) return;
  fluid_player_stop(player_);
  fluid_synth_all_notes_off(synth_, -1);
  playing_ = false;
}

void MidiSequencer::prevLocked() {
  if (!player_) return;
  fluid_player_seek(player_, 0);
  fluid_synth_all_sounds_off(synth_, -1);
  ended_ = false;
  endTick_ = -1;
  rewound_ = true;  // a paused player applies the seek only when it goes on
}

double MidiSequencer::msPerTick() const {
  if (division_ & 0x8000) {  // SMPTE: frames per second (negated) and ticks per frame
    const int fps = -static_cast<int8_t>(division_ >> 8);
    const int perFrame = division_ & 0xff;
    return fps > 0 && perFrame > 0 ? 1000.0 / (fps * perFrame) : 0;
  }
  return division_ > 0 ? startTempo_ / 1000.0 / division_ : 0;
}

int32_t MidiSequencer::lengthMs() const {
  const double perTick = msPerTick();
  return perTick > 0 ? static_cast<int32_t>(std::min(length() * perTick, 2147483647.0)) : 0;
}

bool MidiSequencer::playSegmentLocked(int32_t fromMs, int32_t toMs) {
  const double perTick = msPerTick();
  if (!player_ || perTick <= 0) return false;
  const int32_t total = length();
  const auto toTick = [&](int32_t ms) { return static_cast<int32_t>(std::min(std::lround(std::max(ms, 0) / perTick), long(total))); };
  const int32_t from = toTick(fromMs);
  if (fromMs > 0 && from >= total) return false;
  fluid_synth_all_sounds_off(synth_, -1);
  fluid_player_seek(player_, from);
  endTick_ = toMs < 0 ? -1 : std::max(toTick(toMs), from);
  ended_ = false;
  rewound_ = from == 0;
  fluid_player_play(player_);
  playing_ = true;
  return true;
}

int32_t MidiSequencer::position() const {
  if (!player_ || rewound_) return 0;
  return ended_ ? (endTick_ >= 0 ? endTick_ : length()) : std::min(fluid_player_get_current_tick(player_), length());
}

int32_t MidiSequencer::length() const { return player_ ? fluid_player_get_total_ticks(player_) : 0; }

bool MidiSequencer::mix(float* out, int frames, int /*rate*/) {
  if (!synth_) return true;
  if (buffer_.size() < static_cast<size_t>(2 * frames)) buffer_.resize(static_cast<size_t>(2 * frames));
  fluid_synth_write_float(synth_, frames, buffer_.data(), 0, 2, buffer_.data(), 1, 2);
  for (int i = 0; i < 2 * frames; ++i) out[i] += buffer_[static_cast<size_t>(i)];
  if (!playing_) return true;
  rewound_ = false;
  // The player itself reports its end only seconds later, after a grace time for sounding notes:
  // the end of the file is when its last tick has been played.
  const int total = fluid_player_get_total_ticks(player_);
  const int end = endTick_ >= 0 ? endTick_ : total;
  if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE || (end > 0 && fluid_player_get_current_tick(player_) >= end)) {
    fluid_player_stop(player_);
    if (endTick_ >= 0) fluid_synth_all_notes_off(synth_, -1);  // a segment ends its notes with it
    playing_ = false;
    ended_ = true;
    if (endedNotice_) endedNotice_();
  }
  return true;
}

}  // namespace zrv::devices
