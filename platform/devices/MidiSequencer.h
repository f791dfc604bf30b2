// A MIDI file played by FluidSynth on its own synthesizer, mixed into the shared sound device as a
// voice. Positions are the file's ticks; play from/to and the length are also given in
// milliseconds, from the file's division and its tempo at the start (a file that changes its tempo
// later is measured at its first one). Every member but mix() runs with the mixer locked
// (`audio::Lock`), so that the audio thread is not rendering meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/devices/Audio.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace zrv::devices {

// The soundfont every MIDI player uses: the registry value "SoundFont" under
// HKEY_LOCAL_MACHINE\Software\Talvor\Core\Media, else /usr/share/sounds/sf2/default-GM.sf2.
std::string midiSoundFont();

class MidiSequencer : public audio::Voice {
 public:
  // `ended` runs on the audio thread (mixer locked) whenever playback reaches the end of the file
  // or of the segment it was given.
  explicit MidiSequencer(std::function<void()> ended = {});
  ~MidiSequencer() override;
  MidiSequencer(const MidiSequencer&) = delete;
  MidiSequencer& operator=(const MidiSequencer&) = delete;

  // Opens a MIDI file (host path) with a soundfont, stopped at its start; false when either cannot
  // be read (the sequencer is closed then).
  bool openLocked(const std::string& hostPath, const std::string& soundFont);
  void closeLocked();
  bool open() const { return player_ != nullptr; }

  // Plays on from where it stands (from the start after the end).
  void playLocked();
  // Pauses where it stands.
  void stopLocked();
  // Back to the start, still paused or playing.
  void prevLocked();
  // Plays from `fromMs` to `toMs` (-1: to the end of the file); false when the file is not open or
  // the segment starts beyond it.
  bool playSegmentLocked(int32_t fromMs, int32_t toMs);

  int32_t position() const;  // in ticks
  int32_t length() const;    // in ticks
  int32_t lengthMs() const;
  int32_t lengthSeconds() const { return lengthMs() / 1000; }
  bool playing() const { return playing_; }
  bool ended() const { return ended_; }

  bool mix(float* out, int frames, int rate) override;

 private:
  double msPerTick() const;

  std::function<void()> endedNotice_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  _fluid_player_t* player_ = nullptr;
  int division_ = 0;  // ticks per quarter note, or SMPTE frames (negative) and ticks per frame
  int startTempo_ = 500000;  // microseconds per quarter note
  int32_t endTick_ = -1;     // where a segment ends; -1 at the end of the file
  bool playing_ = false;
  bool ended_ = false;
  bool rewound_ = false;
  std::vector<float> buffer_;
};

}  // namespace zrv::devices
