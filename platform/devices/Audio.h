// The sound device and its mixer: one SDL2 output device per process, opened on first use (the
// driver is SDL's choice, or SDL_AUDIODRIVER's), shared by every sound of the framework. Voices
// are mixed on SDL's audio thread into 32-bit float stereo at the device's rate.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace zrv::devices::audio {

// A source of sound. mix() runs on the audio thread with the mixer locked: it adds up to `frames`
// stereo frames into `out` (interleaved left, right) and returns false once it has nothing more.
class Voice {
 public:
  virtual ~Voice() = default;
  virtual bool mix(float* out, int frames, int rate) = 0;
};

// Whether a device is open (opening it at the first call); false where SDL finds none.
bool available();
// The device's rate in frames per second (0 without a device).
int rate();
// Starts mixing a voice; false without a device.
bool add(std::shared_ptr<Voice> voice);
// Stops mixing it (returns once the audio thread no longer touches it).
void remove(const Voice* voice);

// One mixing pass of every voice into `out` (`frames` stereo frames: cleared, mixed, clamped), as
// the audio thread makes one; for measuring the mixer. Call it with the mixer held (Lock).
void mixOnce(float* out, int frames);

// Holds the mixer: the audio thread does not run a voice's mix() meanwhile. For members that
// change what a voice plays.
class Lock {
 public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// The platform's simple sound call: plays a wave file, replacing the sound it played before; an
// empty name stops that sound. Flags: 0 returns when the sound has ended, 1 (SND_ASYNC) at once.
// True when the sound started. The name is a host path.
bool sndPlaySound(const std::string& name, unsigned flags);
inline constexpr unsigned kSndAsync = 1;
// Whether the simple sound call's sound is still playing.
bool simpleSoundPlaying();

}  // namespace zrv::devices::audio
