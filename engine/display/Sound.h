// The engine's sound: 80 wave slots mixed into the shared sound device, the simple asynchronous
// wave call, and one MIDI file at a time with a play segment and a loop count that the display
// server's message pump keeps going.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zrv::nerrix {

// The MIDI player the engine drives: a file opened by host path, its length and playback of a
// segment in milliseconds (to = -1: on to the end of the file).
class MidiSequencer {
 public:
  virtual ~MidiSequencer() = default;
  virtual bool open(const std::string& hostPath) = 0;
  virtual int32_t lengthMs() = 0;
  virtual bool play(int32_t fromMs, int32_t toMs) = 0;
  virtual void close() = 0;
};

// Sets the MIDI player (for the whole process); null sets the default again: FluidSynth, mixed into
// the shared sound device with the platform's soundfont.
void setMidiSequencer(std::shared_ptr<MidiSequencer> sequencer);

class SOUND {
 public:
  static constexpr int32_t kSlots = 80;

  char* path = nullptr;
  int32_t loopsLeft = 0;
  double length = 0;
  double startTime = 0;
  double playFrom = -1.0;
  double playTo = -1.0;

  SOUND() = default;
  ~SOUND();
  SOUND(const SOUND& other);
  SOUND& operator=(const SOUND& other);

  // Opens the shared sound device; sound stays off when there is none.
  void INIT();
  // A RIFF WAVE file into the lowest free slot: its number, -1 when all are taken, -3 while sound
  // is off, -2 for a file that is missing, no RIFF WAVE, not PCM or has chunks beyond its end.
  int32_t LOAD(const char* file);
  void PLAY(int32_t slot, bool loop);
  void STOP(int32_t slot);
  void WAVE(const char* file);
  void MIDI(const char* file, int32_t loops, double from, double to);
  void MIDISTOP();

 private:
  void start();
};

// Whether bytes pass LOAD's header checks: a RIFF "WAVE" form whose chunks lie within the file, a
// "fmt " chunk of at least 16 bytes of PCM (plain or extensible), a "data" chunk.
bool isPcmWave(std::string_view bytes);

// For tests: sound back to off with every slot unused, and the MIDI segment forgotten.
void resetSoundForTests();
// Whether a slot's voice is playing and where (in frames of the device rate); false for a slot not
// in use.
bool slotState(int32_t slot, bool& playing, bool& looping, size_t& position);

}  // namespace zrv::nerrix
