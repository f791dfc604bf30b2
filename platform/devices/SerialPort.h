// The serial-communications control ("MSCommLib.MSComm"): one serial port on termios, driven by the
// thread's loop.
//
// CommPort picks the port by number (SerialLine.h maps numbers to device nodes); PortOpen = True
// opens it exclusively (an flock held for the open and TIOCEXCL, so a port held by another object,
// process or program fails with 8005) and applies Settings, RTSEnable and DTREnable (the modem
// lines are left alone where a device has none). Received bytes are gathered into the control's own
// buffer through a descriptor watch whenever the loop runs, so arriving data ends a wait at once; a
// full buffer stops reading the device until the program takes bytes, and nothing is dropped.
// Output hands bytes to the device as far as it takes them and keeps the rest, written as the device
// drains. Text crosses as one byte per character.
//
// Errors are the control's: 8002 no such port, 8005 port already open (busy), 8012 the device could
// not be opened, 8015 settings the device refused, 8018 the operation needs an open port, 380 an
// invalid property value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/EventLoop.h"
#include "platform/devices/SerialLine.h"
#include "platform/forms/Control.h"

namespace zrv::devices {

enum InputModeConstants : int32_t { comInputModeText = 0, comInputModeBinary = 1 };

class MSComm : public forms::Control {
  ZRV_OBJECT(MSComm)
 public:
  MSComm();
  ~MSComm() override;

  int16_t CommPort() const { return port_; }
  void setCommPort(int16_t value);
  bool PortOpen() const { return fd_ >= 0; }
  void setPortOpen(bool value);
  std::string Settings() const { return formatLineSettings(settings_); }
  void setSettings(const std::string& value);
  bool RTSEnable() const { return rts_; }
  void setRTSEnable(bool value);
  bool DTREnable() const { return dtr_; }
  void setDTREnable(bool value);
  int32_t InputMode() const { return inputMode_; }
  void setInputMode(int32_t value);
  // Bytes the next Input takes; 0 takes everything waiting.
  int16_t InputLen() const { return inputLen_; }
  void setInputLen(int16_t value);
  // Bytes waiting to be read; assigning 0 drops them.
  int32_t InBufferCount();
  void setInBufferCount(int32_t value);
  // Bytes not yet sent (the control's and the device's); assigning 0 drops them.
  int32_t OutBufferCount();
  void setOutBufferCount(int32_t value);
  // Takes InputLen bytes (all when 0, at most what is waiting) as text or, in binary input mode, as
  // a byte array.
  Variant Input();
  // Write-only: sends a text or a byte array (reading raises 394).
  Variant Output() const;
  void setOutput(const Variant& value);

  // C++ callers: counts beyond 16 bits, bytes without a Variant.
  size_t waiting();
  size_t unsent();
  std::string take(size_t count);
  // Puts bytes back in front of what is waiting (a reader that gathered bytes and gave up).
  void putBack(const std::string& bytes);
  void send(const std::string& bytes);

  Event<> OnComm;

  void paint(forms::HDC, const forms::RECT&) override {}
  bool canFocus() const override { return false; }
  void leavingForm() override { close(); }

 private:
  void requireOpen() const;
  void open();
  void close() noexcept;
  void applyLines();
  void updateWatch();
  void onReady(short revents);
  void readDevice();
  void writeDevice();

  int16_t port_ = 1;
  LineSettings settings_;
  bool rts_ = false;
  bool dtr_ = false;
  int32_t inputMode_ = comInputModeText;
  int16_t inputLen_ = 0;
  int fd_ = -1;
  FdWatch watch_;
  short watchEvents_ = 0;
  std::string rx_;
  size_t rxLimit_ = 0;
  std::string tx_;
};

}  // namespace zrv::devices
