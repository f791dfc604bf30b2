/*
 * Runs a serial port as a control: property calls and the descriptor watch both work on one
 * non-blocking descriptor and two byte queues, rx_ for what has arrived and tx_ for what the
 * device has not yet taken. fd_ is -1 while the port is closed, and every operation that needs the
 * device tests it first. Whatever changes a queue's fill is normally followed by updateWatch(),
 * which asks the loop for just the events that can still make progress. Failures are raised as the
 * control's numbered errors.
 */
#include "platform/devices/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/Error.h"

namespace zrv::devices {

ZRV_CLASS(MSComm, "MSCommLib", ClassKind::Creatable, "") {
  c.get("Name", forms::asMember<MSComm>(&forms::Control::Name));
  c.get("Index", forms::asMember<MSComm>(&forms::Control::Index));
  c.get("Parent", forms::asMember<MSComm>(&forms::Control::Parent));
  c.prop("Tag", forms::asMember<MSComm>(&forms::Control::Tag), forms::asMember<MSComm>(&forms::Control::setTag));
  c.prop("CommPort", &MSComm::CommPort, &MSComm::setCommPort);
  c.prop("PortOpen", &MSComm::PortOpen, &MSComm::setPortOpen);
  c.prop("Settings", &MSComm::Settings, &MSComm::setSettings);
  c.prop("RTSEnable", &MSComm::RTSEnable, &MSComm::setRTSEnable);
  c.prop("DTREnable", &MSComm::DTREnable, &MSComm::setDTREnable);
  c.prop("InputMode", &MSComm::InputMode, &MSComm::setInputMode);
  c.prop("InputLen", &MSComm::InputLen, &MSComm::setInputLen);
  c.prop("InBufferCount", &MSComm::InBufferCount, &MSComm::setInBufferCount);
  c.prop("OutBufferCount", &MSComm::OutBufferCount, &MSComm::setOutBufferCount);
  c.get("Input", &MSComm::Input);
  c.prop("Output", &MSComm::Output, &MSComm::setOutput);
  c.event("OnComm", &MSComm::OnComm);
}

namespace {

enum : int32_t {
  kInvalidValue = 380,
  kPortInvalid = 8002,
  kPortAlreadyOpen = 8005,
  kPortOpenFailed = 8012,
  kSetStateFailed = 8015,
  kPortNotOpen = 8018,
};

[[noreturn]] void commError(int32_t number) {
  const char* text = "Invalid property value";
  switch (number) {
    case kPortInvalid: text = "Invalid port number"; break;
    case kPortAlreadyOpen: text = "Port already open"; break;
    case kPortOpenFailed: text = "Unable to open the device"; break;
    case kSetStateFailed: text = "Could not set comm state"; break;
    case kPortNotOpen: text = "Operation valid only when the port is open"; break;
    default: break;
  }
  raise(number, "MSComm", text);
}

// B0 stands for a rate that is not in the table. It can't serve as a real speed, since termios
// takes it as a request to hang up, so callers must test for it before using the result.
speed_t speedOf(int32_t baud) {
  switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
  }
}

bool applySettings(int fd, const LineSettings& s) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // Each field the settings decide is cleared first, because the flags read from the device still
  // carry its previous setup and the cases below only add bits. CRTSCTS goes too, which leaves RTS
  // to applyLines().
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  switch (s.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
  }
  switch (s.parity) {
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // termios knows one or two stop bits; one and a half (used with five data bits) takes two.
  if (s.stopTenths > 10) t.c_cflag |= CSTOPB;
  // With both at zero a read returns at once with whatever is there, even nothing.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const speed_t speed = speedOf(s.baud);
  // Tested before tcsetattr, so an unknown rate leaves the device as it was.
  if (speed == B0) return false;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

// The counts are 32-bit properties; a larger queue reads as 2147483647 rather than wrapping to a
// negative number.
int32_t clampCount(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

}  // namespace

MSComm::MSComm() { settings_ = LineSettings{}; }

MSComm::~MSComm() { close(); }

void MSComm::requireOpen() const {
  if (fd_ < 0) commError(kPortNotOpen);
}

void MSComm::setCommPort(int16_t value) {
  if (fd_ >= 0) commError(kPortAlreadyOpen);
  if (value < 1 || value > 16383) commError(kPortInvalid);
  port_ = value;
}

void MSComm::setPortOpen(bool value) {
  // Opening an open port is an error, but closing a closed one does nothing.
  if (value == (fd_ >= 0)) {
    if (value) commError(kPortAlreadyOpen);
    return;
  }
  if (value) {
    open();
  } else {
    close();
  }
}

void MSComm::setSettings(const std::string& value) {
  const auto parsed = parseLineSettings(value);
  if (!parsed || speedOf(parsed->baud) == B0) commError(kInvalidValue);
  // An open device has to accept the settings before they are stored, so after an error the
  // property still shows the ones in force. On a closed port they are kept for open().
  if (fd_ >= 0 && !applySettings(fd_, *parsed)) commError(kSetStateFailed);
  settings_ = *parsed;
}

void MSComm::setRTSEnable(bool value) {
  // Kept even while the port is closed; open() applies it.
  rts_ = value;
  if (fd_ >= 0) applyLines();
}

void MSComm::setDTREnable(bool value) {
  dtr_ = value;
  if (fd_ >= 0) applyLines();
}

void MSComm::setInputMode(int32_t value) {
  if (value != comInputModeText && value != comInputModeBinary) commError(kInvalidValue);
  inputMode_ = value;
}

void MSComm::setInputLen(int16_t value) {
  if (value < 0) commError(kInvalidValue);
  inputLen_ = value;
}

void MSComm::open() {
  const std::string device = serialDevice(port_);
  if (device.empty()) commError(kPortInvalid);
  // O_NONBLOCK keeps the open from waiting for a carrier and lets the read and write loops end
  // when the device has nothing more to give or take. O_NOCTTY keeps the port from becoming the
  // process's controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) commError(errno == ENOENT || errno == ENODEV || errno == ENXIO ? kPortInvalid
                        : errno == EBUSY ? kPortAlreadyOpen
                                         : kPortOpenFailed);
  // The lock tells holders apart within one process and under root, which TIOCEXCL does not.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    commError(kPortAlreadyOpen);
  }
  ioctl(fd, TIOCEXCL);
  if (!applySettings(fd, settings_)) {
    ::close(fd);
    commError(kSetStateFailed);
  }
  // Set only once the device is locked and configured, so each failure above leaves the control
  // closed. The two calls after it work through fd_ and need it set, and the watch needs the
  // receive limit.
  fd_ = fd;
  rxLimit_ = serialReceiveLimit();
  applyLines();
  updateWatch();
}

void MSComm::close() noexcept {
  if (fd_ < 0) return;
  // The watch goes before the descriptor is closed, so the loop never polls a number that may
  // already belong to another file.
  watch_ = FdWatch();
  watchEvents_ = 0;
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the lock
  fd_ = -1;
  rx_.clear();
  tx_.clear();
}

void MSComm::applyLines() {
  // Devices without modem lines (pseudo-terminals, many adapters) refuse these: nothing to switch.
  const int bits = TIOCM_RTS;
  ioctl(fd_, rts_ ? TIOCMBIS : TIOCMBIC, &bits);
  const int dtr = TIOCM_DTR;
  ioctl(fd_, dtr_ ? TIOCMBIS : TIOCMBIC, &dtr);
}

void MSComm::updateWatch() {
  short want = 0;
  if (fd_ >= 0) {
    // At the limit POLLIN is dropped, since a level-triggered watch would otherwise wake the loop
    // again and again for bytes that can't be stored. POLLOUT is asked for only while something is
    // queued, as an idle device is nearly always writable.
    if (rx_.size() < rxLimit_) want |= POLLIN;
    if (!tx_.empty()) want |= POLLOUT;
  }
  if (want == watchEvents_) return;
  watchEvents_ = want;
  watch_ = want ? FdWatch(fd_, want, [this](short revents) { onReady(revents); }) : FdWatch();
}

void MSComm::onReady(short revents) {
  // A hang-up also reads, because bytes sent before it may still be waiting in the device.
  if (revents & (POLLIN | POLLHUP | POLLERR)) readDevice();
  if (revents & POLLOUT) writeDevice();
  if ((revents & (POLLHUP | POLLERR)) && fd_ >= 0) {
    // The other side is gone (a pseudo-terminal's peer closed); keep what came and stop watching
    // until the program writes again, or the level-triggered hang-up would be reported forever.
    watch_ = FdWatch();
    watchEvents_ = 0;
    return;
  }
  updateWatch();
}

void MSComm::readDevice() {
  char buffer[16384];
  // The size test also guards the subtraction below: putBack() can lift rx_ above the limit, and
  // the unsigned difference would then wrap to a huge room.
  while (fd_ >= 0 && rx_.size() < rxLimit_) {
    const size_t room = std::min(sizeof buffer, rxLimit_ - rx_.size());
    const ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      rx_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

void MSComm::writeDevice() {
  while (fd_ >= 0 && !tx_.empty()) {
    const ssize_t n = ::write(fd_, tx_.data(), tx_.size());
    if (n > 0) {
      // Only the accepted part is removed. If the device takes 100 of 300 bytes, the other 200 are
      // tried again at once and stay queued when it refuses more.
      tx_.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

size_t MSComm::waiting() {
  requireOpen();
  // Reads the device directly, so the count is current even when the loop has not run since the
  // bytes arrived.
  readDevice();
  updateWatch();
  return rx_.size();
}

size_t MSComm::unsent() {
  requireOpen();
  writeDevice();
  updateWatch();
  // Adds what the driver still holds; a device that can't tell counts as zero there.
  int queued = 0;
  if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
  return tx_.size() + static_cast<size_t>(queued);
}

int32_t MSComm::InBufferCount() { return clampCount(waiting()); }

void MSComm::setInBufferCount(int32_t value) {
  requireOpen();
  if (value != 0) commError(kInvalidValue);
  rx_.clear();
  // Both places are emptied, the control's queue and the driver's, or the old bytes would turn up
  // at the next read.
  tcflush(fd_, TCIFLUSH);
  updateWatch();
}

int32_t MSComm::OutBufferCount() { return clampCount(unsent()); }

void MSComm::setOutBufferCount(int32_t value) {
  requireOpen();
  if (value != 0) commError(kInvalidValue);
  tx_.clear();
  tcflush(fd_, TCOFLUSH);
  updateWatch();
}

std::string MSComm::take(size_t count) {
  const size_t have = waiting();
  // Zero means everything. With 10 bytes waiting, a count of 4 takes 4 and leaves 6, and a count
  // of 25 takes all 10 without waiting for more.
  const size_t n = count == 0 ? have : std::min(count, have);
  std::string out = rx_.substr(0, n);
  rx_.erase(0, n);
  // Taking bytes may bring a full buffer below its limit, and this starts the watch for input
  // again.
  updateWatch();
  return out;
}

void MSComm::putBack(const std::string& bytes) {
  requireOpen();
  rx_.insert(0, bytes);
}

Variant MSComm::Input() {
  std::string bytes = take(static_cast<size_t>(inputLen_));
  if (inputMode_ == comInputModeBinary) return Variant(Array::ofBytes(bytes));
  return Variant(std::move(bytes));
}

void MSComm::send(const std::string& bytes) {
  requireOpen();
  // New bytes join the end of the queue, behind any the device has not taken, which keeps the
  // order. The first write is tried at once and the loop sends the rest.
  tx_ += bytes;
  writeDevice();
  updateWatch();
}

Variant MSComm::Output() const { raise(err::PropertyWriteOnly); }

void MSComm::setOutput(const Variant& value) {
  if (value.isArray()) {
    send(value.array().bytes());
  } else {
    send(value.toString());
  }
}

}  // namespace zrv::devices
