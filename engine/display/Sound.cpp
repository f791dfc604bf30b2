/*
 * Plays loaded waves and one MIDI file through the shared sound device. LOAD turns a wave into
 * stereo floats at the device rate and hands a voice to the mixer; PLAY and STOP then only change
 * that voice's flags under the audio lock. The slots, the on/off state and the MIDI player are
 * process-wide, so every SOUND object shares them, while path, loop count and segment belong to
 * the object. INIT must find a device before LOAD, PLAY or STOP have any effect. MIDI starts a
 * file, and calling it with loops -666 restarts the segment once its time is up.
 */
#include "engine/display/Sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/display/Server.h"
#include "platform/PathMap.h"
#include "platform/devices/Audio.h"
#include "platform/devices/MidiSequencer.h"
#include "platform/devices/WaveFile.h"

namespace zrv::nerrix {

namespace {

namespace audio = devices::audio;

// A loaded wave, converted once to stereo at the device's rate, played from a position that a
// stop keeps.
class SlotVoice : public audio::Voice {
 public:
  explicit SlotVoice(std::vector<float> frames) : samples_(std::move(frames)) {}
  // Adds to out instead of overwriting it, so voices sum. Running out without looping rewinds to
  // 0, and the next PLAY begins at the start.
  bool mix(float* out, int frames, int) override {
    const size_t count = samples_.size() / 2;
    if (!playing_ || count == 0) return true;
    for (int i = 0; i < frames; ++i) {
      // Tested before a frame is read, so a wave of 100 frames mixed in a block of 100 still
      // counts as playing until the next call.
      if (position_ >= count) {
        if (!looping_) {
          playing_ = false;
          position_ = 0;
          break;
        }
        position_ = 0;
      }
      out[2 * i] += samples_[2 * position_];
      out[2 * i + 1] += samples_[2 * position_ + 1];
      ++position_;
    }
    return true;
  }
  // Interleaved: frame f is at 2 * f (left) and 2 * f + 1 (right).
  std::vector<float> samples_;
  bool playing_ = false;
  bool looping_ = false;
  size_t position_ = 0;
};

// The MIDI player used unless a program sets another: FluidSynth, mixed into the shared device.
class FluidMidi : public MidiSequencer {
 public:
  // Nothing closes at exit: the mixer, which holds the player too, may be gone by then.
  bool open(const std::string& hostPath) override {
    close();
    if (!audio::available()) return false;
    auto seq = std::make_shared<devices::MidiSequencer>();
    bool opened = false;
    {
      audio::Lock lock;
      opened = seq->openLocked(hostPath, devices::midiSoundFont());
    }
    // seq_ is set only after both steps succeed, so a non-null seq_ means an open file that the
    // mixer has accepted.
    if (!opened || !audio::add(seq)) return false;
    seq_ = std::move(seq);
    return true;
  }
  int32_t lengthMs() override {
    if (!seq_) return 0;
    audio::Lock lock;
    return seq_->lengthMs();
  }
  bool play(int32_t fromMs, int32_t toMs) override {
    if (!seq_) return false;
    audio::Lock lock;
    return seq_->playSegmentLocked(fromMs, toMs);
  }
  void close() override {
    if (!seq_) return;
    // Removal goes by raw pointer, so it must come before the reset that may destroy the object.
    audio::remove(seq_.get());
    seq_.reset();
  }

 private:
  std::shared_ptr<devices::MidiSequencer> seq_;
};

// While inUse is set, voice is non-null; PLAY, STOP and slotState dereference it without a check.
struct Slot {
  std::string path;
  bool looping = false;
  int16_t volume = 0;
  bool inUse = false;
  std::shared_ptr<SlotVoice> voice;
};

struct SoundState {
  // -1 while sound is off, 1 once INIT found a device.
  int ready = -1;
  std::array<Slot, SOUND::kSlots> slots;
  std::shared_ptr<MidiSequencer> sequencer = std::make_shared<FluidMidi>();
  // Set only after a successful open; callers close the player only while it is set.
  bool midiOpen = false;
  double playFrom = -1.0;
  double playTo = -1.0;
};

SoundState& state() {
  static SoundState s;
  return s;
}

// Reads a little-endian number; the caller guarantees four bytes at `at`. Going through uint8_t
// keeps bytes from 0x80 up from being sign-extended.
uint32_t le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

}  // namespace

bool isPcmWave(std::string_view b) {
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return false;
  // The RIFF size leaves out its own 8-byte header. The sum is made in 64 bits so that a size near
  // 2^32 cannot wrap and pass. Bytes after the form's end are ignored.
  if (uint64_t{le32(b, 4)} + 8 > b.size()) return false;
  const size_t end = size_t{le32(b, 4)} + 8;
  bool pcm = false, data = false;
  for (size_t at = 12; at + 8 <= end;) {
    const std::string_view id = b.substr(at, 4);
    const uint64_t size = le32(b, at + 4);
    if (at + 8 + size > end) return false;
    if (id == "fmt ") {
      if (size < 16) return false;
      const unsigned tag = uint8_t(b[at + 8]) | unsigned(uint8_t(b[at + 9])) << 8;
      // In an extensible header the real format is in the first two bytes of the sub-format, 24
      // bytes into the chunk body: at + 8 + 24 = at + 32. That needs a body of at least 26 bytes.
      if (tag == 0xFFFE && size >= 26) {
        pcm = uint8_t(b[at + 32]) == 1 && uint8_t(b[at + 33]) == 0;
      } else {
        pcm = tag == 1;
      }
      if (!pcm) return false;
    } else if (id == "data") {
      data = true;
    }
    // Chunks are padded to even length and the size omits the pad byte: a 5-byte chunk at 12 is
    // followed by one at 26.
    at += 8 + size + (size & 1);
  }
  return pcm && data;
}

namespace {

// Stereo frames at the device's rate from a wave of any rate and channel count (linear steps).
std::vector<float> toDevice(const devices::WaveSound& w, int rate) {
  const size_t frames = w.frames();
  if (frames == 0 || rate <= 0 || w.rate <= 0) return {};
  const auto channels = static_cast<size_t>(w.channels);
  // Clamping the channel lets a mono wave feed both sides; channels after the second are not used.
  auto sample = [&](size_t f, size_t c) { return w.samples[f * channels + std::min(c, channels - 1)]; };
  // Source frames per output frame: 22050 Hz into 44100 gives 0.5, so 1000 frames become 2000, and
  // output frame 3 reads at 1.5, the mean of source frames 1 and 2.
  const double step = static_cast<double>(w.rate) / rate;
  const auto outFrames = static_cast<size_t>(static_cast<double>(frames) / step);
  std::vector<float> out(outFrames * 2);
  for (size_t i = 0; i < outFrames; ++i) {
    const double at = static_cast<double>(i) * step;
    const auto f = static_cast<size_t>(at);
    const auto frac = static_cast<float>(at - static_cast<double>(f));
    // The last source frame has no successor and is blended with itself.
    const size_t g = std::min(f + 1, frames - 1);
    for (size_t c = 0; c < 2; ++c) out[2 * i + c] = sample(f, c) + (sample(g, c) - sample(f, c)) * frac;
  }
  return out;
}

double serverTime() { return TIME::NOW(); }

}  // namespace

void setMidiSequencer(std::shared_ptr<MidiSequencer> sequencer) {
  if (!sequencer) sequencer = std::make_shared<FluidMidi>();
  auto& s = state();
  // The old player is closed before it is let go. The file isn't reopened in the new one, so MIDI
  // stays silent until the next MIDI call with a file.
  if (s.sequencer && s.midiOpen) s.sequencer->close();
  s.midiOpen = false;
  s.sequencer = std::move(sequencer);
}

SOUND::~SOUND() { delete[] path; }

// path starts as null from its member initialiser, so the delete[] in the assignment is harmless
// here.
SOUND::SOUND(const SOUND& other) { *this = other; }

SOUND& SOUND::operator=(const SOUND& other) {
  if (this == &other) return *this;
  char* copy = nullptr;
  if (other.path) {
    // Copied before the old path is freed: if new throws, this object is unchanged.
    copy = new char[std::strlen(other.path) + 1];
    std::strcpy(copy, other.path);
  }
  delete[] path;
  path = copy;
  loopsLeft = other.loopsLeft;
  length = other.length;
  startTime = other.startTime;
  playFrom = other.playFrom;
  playTo = other.playTo;
  return *this;
}

void SOUND::INIT() {
  auto& s = state();
  s.ready = audio::available() ? 1 : -1;
}

int32_t SOUND::LOAD(const char* file) {
  auto& s = state();
  int32_t slot = -1;
  for (int32_t i = 0; i < kSlots; ++i) {
    if (!s.slots[static_cast<size_t>(i)].inUse) {
      slot = i;
      break;
    }
  }
  // Tested ahead of the slot and the file, so -3 wins over -1, and -1 over -2.
  if (s.ready == -1) return -3;
  if (slot < 0) return -1;
  if (!file) return -2;
  std::ifstream in(path::toHost(file), std::ios::binary);
  if (!in) return -2;
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (!isPcmWave(bytes)) return -2;
  auto wave = devices::readWave(bytes);
  if (!wave) return -2;
  Slot& sl = s.slots[static_cast<size_t>(slot)];
  sl.voice = std::make_shared<SlotVoice>(toDevice(*wave, audio::rate()));
  // The slot is claimed only after the mixer took the voice; on failure it stays free and holds
  // none.
  if (!audio::add(sl.voice)) {
    sl.voice.reset();
    return -2;
  }
  sl.volume = 100;
  sl.inUse = true;
  sl.path = file;
  return slot;
}

void SOUND::PLAY(int32_t slot, bool loop) {
  auto& s = state();
  if (s.ready != 1 || slot < 0 || slot >= kSlots || !s.slots[static_cast<size_t>(slot)].inUse) return;
  Slot& sl = s.slots[static_cast<size_t>(slot)];
  sl.looping = loop;
  audio::Lock lock;
  // A playing voice goes on from where it is; only its looping changes.
  sl.voice->looping_ = loop;
  sl.voice->playing_ = true;
}

void SOUND::STOP(int32_t slot) {
  auto& s = state();
  if (s.ready != 1 || slot < 0 || slot >= kSlots || !s.slots[static_cast<size_t>(slot)].inUse) return;
  audio::Lock lock;
  s.slots[static_cast<size_t>(slot)].voice->playing_ = false;
}

void SOUND::WAVE(const char* file) {
  const std::string name = file ? std::string(file) : std::string();
  audio::sndPlaySound(name.empty() ? std::string() : path::toHost(name), audio::kSndAsync);
}

void SOUND::MIDI(const char* file, int32_t loops, double from, double to) {
  auto& s = state();
  if (loops == -666) {
    // A restart lets the server run its events, which check the loop again: a segment of no
    // length would restart itself from inside its own restart until the stack ran out.
    static thread_local bool restarting = false;
    // loopsLeft 0 means no further round. A negative count is never lowered and so repeats without
    // end.
    if (restarting || loopsLeft == 0) return;
    if (serverTime() - startTime < length) return;
    if (loopsLeft > 0) --loopsLeft;
    restarting = true;
    start();
    restarting = false;
    return;
  }
  // Compares pointers, not text: a caller may pass this object's own path, which must then not be
  // freed.
  if (file != path) {
    char* copy = nullptr;
    if (file) {
      copy = new char[std::strlen(file) + 1];
      std::strcpy(copy, file);
    }
    delete[] path;
    path = copy;
  }
  // Counts the rounds after the first: loops 3 gives 2, so the segment plays three times; 0 and 1
  // both play it once.
  loopsLeft = (loops == 0 || loops == 1) ? 0 : loops - 1;
  if (s.sequencer && s.midiOpen) s.sequencer->close();
  s.midiOpen = false;
  if (!s.sequencer || !path || !s.sequencer->open(path::toHost(path))) return;
  s.midiOpen = true;
  // Whole seconds, the fraction dropped: 12700 ms gives 12. This is the segment's end when `to` is
  // -1.
  const int32_t fileLength = s.sequencer->lengthMs() / 1000;
  playFrom = from == -1 ? 0 : from;
  playTo = to == -1 ? fileLength : to;
  s.playFrom = playFrom;
  s.playTo = playTo;
  start();
}

void SOUND::start() {
  auto& s = state();
  length = playTo - playFrom;
  if (s.sequencer && s.midiOpen) {
    const auto fromMs = static_cast<int32_t>(playFrom * 1000);
    // The end is left open only while two or more rounds remain. With loops 4, loopsLeft runs 3,
    // 2, 1, 0: the first two rounds get -1 and the last two get playTo.
    const int32_t toMs = loopsLeft <= 1 ? static_cast<int32_t>(playTo * 1000) : -1;
    if (!s.sequencer->play(fromMs, toMs)) {
      s.sequencer->close();
      s.midiOpen = false;
    }
  }
  // Must be set before DOEVENTS: the loop check run from there would otherwise measure against the
  // previous start and could find the new round already over.
  startTime = serverTime();
  vServer.DOEVENTS();
}

void SOUND::MIDISTOP() {
  auto& s = state();
  // Makes later loop checks return at once.
  loopsLeft = 0;
  if (s.sequencer && s.midiOpen) s.sequencer->close();
  s.midiOpen = false;
}

void resetSoundForTests() {
  auto& s = state();
  for (Slot& sl : s.slots) {
    if (sl.voice) audio::remove(sl.voice.get());
    sl = Slot{};
  }
  s.ready = -1;
  s.playFrom = s.playTo = -1.0;
  if (s.sequencer && s.midiOpen) s.sequencer->close();
  s.midiOpen = false;
}

bool slotState(int32_t slot, bool& playing, bool& looping, size_t& position) {
  auto& s = state();
  if (slot < 0 || slot >= SOUND::kSlots || !s.slots[static_cast<size_t>(slot)].inUse) return false;
  // Held over all three reads, so they describe the same moment. The outputs are untouched when
  // false is returned.
  audio::Lock lock;
  const auto& v = *s.slots[static_cast<size_t>(slot)].voice;
  playing = v.playing_;
  looping = v.looping_;
  position = v.position_;
  return true;
}

}  // namespace zrv::nerrix
