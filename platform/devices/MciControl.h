// The multimedia control ("MCI.MMControl") with its MIDI sequencer: FileName, the commands by name
// ("OPEN", "CLOSE", "PLAY", "STOP", "PREV") assigned to Command, Position and Length in ticks of the
// opened file, and the Done notice, posted from the audio thread to the control's loop whenever
// playback reaches the end of the file.
//
// The sequencer is FluidSynth, mixed into the shared sound device, with the soundfont named by the
// registry value "SoundFont" under HKEY_LOCAL_MACHINE\Software\Talvor\Core\Media (default
// /usr/share/sounds/sf2/default-GM.sf2). Without a device, a soundfont or a readable file the
// commands raise 30 000-range errors as the platform's control does; a closed device reads Position
// and Length 0. STOP pauses where playback stands; PREV goes back to the start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/forms/Control.h"

namespace zrv::devices {

class MidiSequencer;

inline constexpr const char* kMediaKey = "Software\\Talvor\\Core\\Media";

class MMControl : public forms::Control {
  ZRV_OBJECT(MMControl)
 public:
  MMControl();
  ~MMControl() override;

  std::string FileName() const { return fileName_; }
  void setFileName(const std::string& value) { fileName_ = value; }
  std::string DeviceType() const { return deviceType_; }
  void setDeviceType(const std::string& value) { deviceType_ = value; }
  std::string Command() const { return command_; }
  void setCommand(const std::string& value);
  int32_t Position() const;
  int32_t Length() const;
  // 524 closed, 525 stopped, 526 playing, 530 open (paused or ended), as the platform numbers them.
  int32_t Mode() const;

  Event<int32_t> Done;  // NotifyCode: 1 successful

  void paint(forms::HDC, const forms::RECT&) override {}
  bool canFocus() const override { return false; }
  void leavingForm() override;

 private:
  std::string fileName_;
  std::string deviceType_;
  std::string command_;
  std::shared_ptr<MidiSequencer> sequencer_;
  std::shared_ptr<bool> alive_;
};

}  // namespace zrv::devices
