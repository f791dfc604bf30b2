// Services: programs that the machine keeps running in the background, installed, started,
// paused, continued, told user codes and stopped from another process, as the Windows service
// control manager does it.
//
// Two back ends answer the same manager interface:
//   - systemd: the service is a unit "<NAME>.service" (Type=notify). Root installs a system unit
//     (/etc/systemd/system), everybody else a user unit (~/.config/systemd/user); systemctl
//     (with --user for user units) does install, enable, start and stop. systemd has no pause,
//     so pause, continue, user codes and the paused and pending states are the hosted process's own.
//   - plain daemon, where no systemd runs (containers, CI): the service record lives in the
//     machine hive under SYSTEM\CurrentControlSet\Services\<NAME>; start runs the program detached
//     (own session, output to a log in the user's data folder) and keeps a pid file.
// Which one: ZRV_SERVICE_MANAGER ("systemd" or "plain"), else systemd when it runs the machine
// (/run/systemd/system exists) and systemctl is found, else plain.
//
// Both talk to the running service through its control socket: a Unix socket in a private
// runtime folder (0700; ZRV_SERVICE_RUNTIME when set, else /run/zrv-services for root and
// $XDG_RUNTIME_DIR/zrv-services, else /tmp/zrv-services-<uid>, for everybody else), accepting
// peers of the same user or root only. The hosted process (ServiceHost) owns it; it answers the
// state and takes the controls stop, pause, continue, interrogate and the user codes 128-255.
//
// A process knows it was started as a service by the marker ZRV_SERVICE=<NAME> in its
// environment, which only the back ends set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::svc {

// The service states, as the service control manager reports them.
enum State : int32_t {
  Unknown = 0,  // not installed, or not readable
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

// Control codes; 128-255 are the service's own user codes.
enum ControlCode : int32_t { ControlStop = 1, ControlPause = 2, ControlContinue = 3, ControlInterrogate = 4 };
// Bits of the accepted-controls mask.
enum AcceptBits : int32_t { AcceptStop = 1, AcceptPauseContinue = 2, AcceptShutdown = 4 };
// Start modes (only Automatic enables the service at boot or log-in).
enum StartMode : int32_t { StartBoot = 0, StartSystem = 1, StartAutomatic = 2, StartManual = 3, StartDisabled = 4 };

inline constexpr const char* kMarkerVariable = "ZRV_SERVICE";

struct ServiceConfig {
  std::string name;
  std::string displayName;
  // Host path of the program that is the service.
  std::string program;
  // Services it depends on, separated by ";" (or by NULs, as a multi-string).
  std::string dependencies;
  // Stored only; nothing orders services by group here.
  std::string loadOrderGroup;
  int32_t startMode = StartManual;
  // The account a system unit runs as (User=); the password is never written anywhere.
  std::string account;
  bool interactive = false;
  int32_t acceptedControls = AcceptStop;
  // Environment the service gets besides the marker: name=value (the registry and core folder
  // variables of the installing process, so the service sees the same registry).
  std::vector<std::string> environment;
};

// The variables of this process that a service it installs must share: every ZRV_REGISTRY_*,
// ZRV_CORE_ROOT and ZRV_SERVICE_RUNTIME that is set.
std::vector<std::string> sharedEnvironment();

class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  virtual std::string kind() const = 0;
  // The service's state; Unknown when it is not installed or cannot be read.
  virtual int32_t status(const std::string& name) = 0;
  // Installs a service that does not exist yet; false on any failure (also when it exists).
  virtual bool install(const ServiceConfig& config) = 0;
  // Stops a running service and removes it; false when it is not installed or removal fails.
  virtual bool uninstall(const std::string& name) = 0;
  // Starts an installed, stopped service; false otherwise.
  virtual bool start(const std::string& name) = 0;
  // Sends a control code to a running service; false when it is not running or refuses it.
  virtual bool control(const std::string& name, int32_t code) = 0;
};

// The manager in use (chosen as above on first use); tests replace it.
ServiceManager& serviceManager();
void setServiceManager(std::unique_ptr<ServiceManager> manager);
std::unique_ptr<ServiceManager> makePlainManager();
// systemctl is looked up by findProgram on PATH (tests put a fake one there); system: a system
// unit (root), else a user unit.
std::unique_ptr<ServiceManager> makeSystemdManager(bool system);

// The unit file text of a service; nothing when a field would break the unit (a line break, a
// NUL). system: a system unit, with User= from the account.
std::optional<std::string> unitText(const ServiceConfig& config, bool system);
// Maps the ActiveState/SubState/LoadState lines of "systemctl show" to a state.
int32_t stateFromShow(std::string_view showOutput);

// The private folder of the control sockets and pid files (created 0700 when missing); empty
// when it cannot be made private to this user.
std::string runtimeFolder();
// The control socket of a service.
std::string socketPath(const std::string& name);

// ---- the control socket's messages -----------------------------------------------------------
// Requests are one line: "STATUS" or "CONTROL <code>"; answers are one line: "STATE <state>" or
// "FAIL". A message is at most kMaxMessage bytes with its line feed.
inline constexpr size_t kMaxMessage = 64;

struct ControlMessage {
  enum Kind { Status, Control, StateAnswer, Fail } kind = Status;
  int32_t value = 0;
};

// Reads one message (without or with its line feed); nothing for anything malformed.
std::optional<ControlMessage> parseControlMessage(std::string_view text);
std::string formatControlMessage(const ControlMessage& message);

// Sends one request to the service's socket and reads its answer; nothing when it cannot be
// reached or answers nonsense.
std::optional<ControlMessage> askService(const std::string& name, const ControlMessage& request);

// ---- inside the service --------------------------------------------------------------------
// The marker's service name when this process was started as a service, else empty.
std::string serviceMarker();

// The hosted side: owns the control socket, keeps the state and raises the service's events on
// the thread's event loop. start() returns at once; the start event follows on the loop.
class ServiceHost {
 public:
  struct Events {
    std::function<bool()> start;      // true: running
    std::function<bool()> pause;      // true: paused
    std::function<bool()> resume;     // true: running again
    std::function<void(int32_t)> userCode;
    std::function<void()> stop;       // after it returns, the service is stopped
  };

  ServiceHost();
  ~ServiceHost();
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  // Opens the control socket (false when it cannot), then raises the start event from the loop.
  // SIGTERM becomes a stop through the loop.
  bool start(const std::string& name, int32_t acceptedControls, Events events);
  int32_t state() const;
  // Runs a control as a request from the socket would (stop, pause, continue, user codes).
  bool control(int32_t code);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zrv::svc
