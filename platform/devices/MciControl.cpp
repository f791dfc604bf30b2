/*
 * Plays a MIDI file through the shared mixer, driven by command words assigned to a property. OPEN
 * builds a sequencer from the stored file name and adds it to the mixer as a voice; PLAY, STOP and
 * PREV then act on it under the mixer lock, and CLOSE drops it. A null sequencer_ is the closed
 * state, which the position, length and mode readings test first.
 */
#include "platform/devices/MciControl.h"

#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/devices/Audio.h"
#include "platform/devices/MidiSequencer.h"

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

}  // namespace

// The posted end notice holds a raw pointer to the control and uses it only while a weak reference
// to this token can still be locked.
MMControl::MMControl() : alive_(std::make_shared<bool>(true)) {}

MMControl::~MMControl() { leavingForm(); }

void MMControl::leavingForm() {
  if (sequencer_) {
    // The voice leaves the mixer before the control gives up its reference. Without a sequencer
    // nothing happens, so repeated calls do no harm.
    audio::remove(sequencer_.get());
    sequencer_.reset();
  }
}

void MMControl::setCommand(const std::string& value) {
  // Stored before any check, so Command also reads back a word that raised an error.
  command_ = value;
  const std::string cmd = upper(value);
  if (cmd == "CLOSE") {
    leavingForm();
    return;
  }
  if (cmd == "OPEN") {
    // The old file is closed first, so a failed OPEN leaves the control closed.
    leavingForm();
    if (!audio::available()) mciError(kMciNoDevice, "There is no sound device.");
    // The notice runs on the owner's thread, and only while the owner lives.
    auto seq = std::make_shared<MidiSequencer>([loop = EventLoop::current().handle(), alive = std::weak_ptr<bool>(alive_), owner = this] {
      loop.post([alive, owner] {
        if (alive.lock()) owner->Done.raise(1);
      });
    });
    bool opened = false;
    {
      // The hold ends with this block, before add, which locks the mixer itself.
      audio::Lock lock;
      // The file name is the framework's (a Windows path); the host opens the path it stands for.
      opened = seq->openLocked(path::toHost(fileName_), midiSoundFont());
    }
    if (!opened) mciError(kMciCannotOpen, "The file could not be opened as MIDI with the sound font.");
    audio::add(seq);
    sequencer_ = std::move(seq);
    return;
  }
  // Checked before the open test: an unknown word raises 30258 even when no file is open.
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
  // The audio thread mixes the sequencer, so its state is read with the mixer held.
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
  // An open file that is not playing reads 530, whether paused or at its end.
  return sequencer_->playing() ? 526 : 530;
}

}  // namespace zrv::devices
