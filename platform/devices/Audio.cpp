/*
 * Mixes the process's sounds into one SDL output device, opened on first need and never closed
 * here. add lists a voice, SDL's callback sums the listed voices into each block, and a voice that
 * has ended moves to a second list, which the next add or remove empties on the caller's thread.
 * The device lock guards both lists. sndPlaySound plays a single wave voice this way, replaced
 * under its own mutex.
 */
#include "platform/devices/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <vector>

#include "platform/devices/WaveFile.h"

namespace zrv::devices::audio {

namespace {

struct Device {
  SDL_AudioDeviceID id = 0;
  int rate = 0;
  std::vector<std::shared_ptr<Voice>> voices;  // guarded by the device lock
  std::vector<std::shared_ptr<Voice>> finished;  // released outside the audio thread
};

// A frame is two floats, so 8192 bytes make 1024 frames. The buffer is cleared first because each
// mix() adds to what is there.
void mixCallback(void* user, Uint8* stream, int len) {
  auto* d = static_cast<Device*>(user);
  auto* out = reinterpret_cast<float*>(stream);
  const int frames = len / static_cast<int>(2 * sizeof(float));
  std::fill(out, out + 2 * frames, 0.0f);
  for (size_t i = 0; i < d->voices.size();) {
    if (d->voices[i]->mix(out, frames, d->rate)) {
      ++i;
    } else {
      // Moving the pointer keeps the voice's destructor off the audio thread. The erase shifts the
      // next voice to i, so i is not advanced.
      d->finished.push_back(std::move(d->voices[i]));
      d->voices.erase(d->voices.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Clamping waits for the full sum: two voices at 0.7 give 1.4, cut to 1.0.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// If opening fails, the struct stays with id 0 and rate 0, and later calls do not try again.
Device* device() {
  static Device* d = [] {
    auto* dev = new Device();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return dev;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = mixCallback;
    want.userdata = dev;
    SDL_AudioSpec have{};
    dev->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev->id == 0) return dev;
    // SDL may grant a rate other than 44100. It is stored before the unpausing starts the
    // callback, because mix() divides by it.
    dev->rate = have.freq;
    SDL_PauseAudioDevice(dev->id, 0);
    return dev;
  }();
  return d;
}

// Finished voices are released here, on a caller's thread, never on the audio thread.
void releaseFinished(Device* d) {
  // Declared before the lock is taken, so the voices are destroyed after the unlock.
  std::vector<std::shared_ptr<Voice>> done;
  SDL_LockAudioDevice(d->id);
  done.swap(d->finished);
  SDL_UnlockAudioDevice(d->id);
}

// A wave sound resampled linearly to the device's rate, its channels folded to stereo.
class WaveVoice : public Voice {
 public:
  explicit WaveVoice(WaveSound sound) : sound_(std::move(sound)) {}
  bool mix(float* out, int frames, int rate) override {
    if (stopped_.load()) return false;
    // Source frames per output frame: a 22050 Hz sound on a 44100 Hz device steps 0.5, so the
    // second output frame lies midway between source frames 0 and 1.
    const double step = static_cast<double>(sound_.rate) / rate;
    const size_t total = sound_.frames();
    const int ch = sound_.channels;
    for (int f = 0; f < frames; ++f) {
      const auto i = static_cast<size_t>(pos_);
      if (i >= total) {
        finish();
        return false;
      }
      const double frac = pos_ - static_cast<double>(i);
      // The last frame has no successor and is blended with itself.
      const size_t j = std::min(i + 1, total - 1);
      auto at = [&](size_t frame, int c) { return sound_.samples[frame * static_cast<size_t>(ch) + static_cast<size_t>(c)]; };
      auto lerp = [&](int c) { return static_cast<float>(at(i, c) + (at(j, c) - at(i, c)) * frac); };
      const float left = lerp(0);
      // A mono sound goes to both sides; channels past the second are not read.
      const float right = ch > 1 ? lerp(1) : left;
      out[2 * f] += left;
      out[2 * f + 1] += right;
      pos_ += step;
    }
    return true;
  }
  void stop() { stopped_ = true; }
  bool ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ || stopped_.load();
  }
  void waitEnd() {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_cv_.wait(lock, [&] { return ended_ || stopped_.load(); });
  }

 private:
  void finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    ended_cv_.notify_all();
  }
  WaveSound sound_;
  double pos_ = 0;
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable ended_cv_;
  bool ended_ = false;
};

std::mutex gSimpleMutex;
std::shared_ptr<WaveVoice> gSimple;  // the sound of the simple sound call

}  // namespace

bool available() { return device()->id != 0; }

int rate() { return device()->rate; }

void mixOnce(float* out, int frames) {
  if (frames > 0) mixCallback(device(), reinterpret_cast<Uint8*>(out), frames * static_cast<int>(2 * sizeof(float)));
}

bool add(std::shared_ptr<Voice> voice) {
  Device* d = device();
  if (d->id == 0 || !voice) return false;
  releaseFinished(d);
  SDL_LockAudioDevice(d->id);
  d->voices.push_back(std::move(voice));
  SDL_UnlockAudioDevice(d->id);
  return true;
}

void remove(const Voice* voice) {
  Device* d = device();
  if (d->id == 0) return;
  std::shared_ptr<Voice> gone;
  SDL_LockAudioDevice(d->id);
  auto it = std::find_if(d->voices.begin(), d->voices.end(), [&](const auto& v) { return v.get() == voice; });
  if (it != d->voices.end()) {
    gone = std::move(*it);
    d->voices.erase(it);
  }
  SDL_UnlockAudioDevice(d->id);
  releaseFinished(d);
}

// The id is fixed once device() has run, so constructor and destructor agree on whether there is a
// lock.
Lock::Lock() {
  if (Device* d = device(); d->id) SDL_LockAudioDevice(d->id);
}

Lock::~Lock() {
  if (Device* d = device(); d->id) SDL_UnlockAudioDevice(d->id);
}

bool simpleSoundPlaying() {
  std::lock_guard<std::mutex> lock(gSimpleMutex);
  return gSimple && !gSimple->ended();
}

bool sndPlaySound(const std::string& name, unsigned flags) {
  std::shared_ptr<WaveVoice> voice;
  {
    std::lock_guard<std::mutex> lock(gSimpleMutex);
    if (gSimple) {
      // The old sound ends here even if the new file then proves unreadable.
      gSimple->stop();
      remove(gSimple.get());
      gSimple.reset();
    }
    if (name.empty()) return true;
    auto sound = readWaveFile(name);
    if (!sound || sound->frames() == 0 || !available()) return false;
    voice = std::make_shared<WaveVoice>(std::move(*sound));
    gSimple = voice;
    if (!add(voice)) {
      gSimple.reset();
      return false;
    }
  }
  // Waits after gSimpleMutex is released, so simpleSoundPlaying is not blocked for the length of
  // the sound.
  if (!(flags & kSndAsync)) voice->waitEnd();
  return true;
}

}  // namespace zrv::devices::audio
