/*
 * Installs, starts, stops and queries background services through systemd or as plain detached
 * daemons, and also hosts a service from inside its own process. The managing side goes through
 * serviceManager(), which picks a back end once; the back end learns the coarse state from
 * systemctl or a pid file and asks the hosted process for the finer one over a Unix socket with
 * one-line messages. On the hosted side ServiceHost::start opens that socket, after which socket
 * requests, SIGTERM and the start event all run as event loop callbacks on one shared state.
 * Service names end up in file paths, registry keys and unit names, so the managers pass them
 * through validName before use.
 */
#include "platform/ServiceControl.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/EventLoop.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"

extern char** environ;

namespace zrv::svc {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string envOr(const char* name, const std::string& fallback = {}) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : fallback;
}

std::string homeFolder() { return envOr("HOME", "/tmp"); }

// With no slash allowed and no leading dot, a name stays one plain component inside the folder or
// key it is appended to. The cast matters because isalnum is undefined for negative char values.
bool validName(const std::string& name) {
  if (name.empty() || name.size() > 80) return false;
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-' && ch != '.' && ch != '@')
      return false;
  return name.front() != '.';
}

bool hasBreak(std::string_view text) {
  // The explicit length 3 puts the NUL into the search set; built from the literal alone, the view
  // would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Loops because write may take only part of the data. An error or a send time-out ends it without
// a report, and the peer then sees a cut or missing line.
void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads up to one line (at most kMaxMessage bytes) from a socket with a receive time-out set.
std::string readLine(int fd) {
  std::string line;
  char ch = 0;
  // Reading byte by byte takes nothing beyond the line feed. End of stream, an error or the
  // time-out also ends the line, and whatever arrived is returned for parseControlMessage to
  // judge.
  while (line.size() < kMaxMessage) {
    const ssize_t n = ::recv(fd, &ch, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.push_back(ch);
    if (ch == '\n') break;
  }
  return line;
}

// Applies to each call on the socket. A call that times out fails with EAGAIN, which readLine and
// writeAll take as the end of the exchange.
void setTimeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must be shorter than the field so that the zeroed buffer leaves a closing NUL. An
  // empty path is what socketPath gives when there is no private runtime folder.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

std::string pidPath(const std::string& name) {
  const std::string folder = runtimeFolder();
  return folder.empty() ? std::string() : folder + "/" + name + ".pid";
}

// Gives 0 for a missing or unreadable pid file and for any number up to 1, because kill treats 0
// and negative values as process groups and 1 is the machine's first process.
pid_t readPid(const std::string& name) {
  std::ifstream in(pidPath(name));
  long pid = 0;
  if (!(in >> pid) || pid <= 1) return 0;
  return static_cast<pid_t>(pid);
}

// A process that ended but was not reaped yet (its parent is gone and the machine's first process
// does not reap) counts as ended.
bool alive(pid_t pid) {
  // EPERM means that the process exists but belongs to another user, so it still counts as alive.
  if (pid <= 1 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name stands in parentheses and may itself hold spaces and parentheses, so the last
  // one is searched. In "42 (a (b)) Z 1" the state letter is two characters after it. When the
  // line cannot be read, the successful kill test stands and the process counts as alive.
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// Tells systemd (when it started us with a notification socket) how the service stands.
void notifySystemd(const char* state) {
  const std::string socketName = envOr("NOTIFY_SOCKET");
  if (socketName.empty()) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketName.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, socketName.data(), socketName.size());
  // A leading "@" denotes an abstract socket, whose real address begins with a NUL byte.
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // The length covers just the name, since every byte counted is part of an abstract address and
  // trailing zeros would name a different socket.
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketName.size());
  ::sendto(fd, state, std::strlen(state), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length);
  ::close(fd);
}

// Waits on the thread's loop (so timers and sockets stay alive) until done holds or time is up.
template <class Pred>
bool waitFor(Pred done, std::chrono::milliseconds limit) {
  // The steady clock keeps the limit right when the machine's time is changed. The condition is
  // tested before the deadline, so it gets at least one look even with a limit of zero.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    EventLoop::current().waitFor(std::chrono::milliseconds(20));
  }
  return true;
}

// Splits at semicolons, commas, blanks, tabs and NULs, and drops empty items: "A;;B, C" gives A, B
// and C. Both back ends use it, so a dependency text means the same to each.
std::vector<std::string> dependencyList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  auto flush = [&] {
    if (!item.empty()) out.push_back(item);
    item.clear();
  };
  for (char ch : text) {
    if (ch == ';' || ch == '\0' || ch == ' ' || ch == '\t' || ch == ',')
      flush();
    else
      item.push_back(ch);
  }
  flush();
  return out;
}

// systemd's quoting of one word: specifiers (%) doubled, backslash and quote escaped; in command
// lines also "$" doubled, so nothing is expanded.
std::string unitWord(const std::string& text, bool command) {
  // The result is one quoted word, so blanks do not split it. For example, a"b%c becomes "a\"b%%c"
  // with its outer quotes.
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '%')
      out += "%%";
    else if (ch == '\\' || ch == '"')
      out += std::string("\\") + ch;
    else if (ch == '$' && command)
      out += "$$";
    else
      out.push_back(ch);
  }
  return out + "\"";
}

// For settings that take the rest of the line as text, where quotes would show up literally. Only
// the specifier sign is doubled: "100%" becomes "100%%".
std::string unitPlain(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '%') out += '%';
    out.push_back(ch);
  }
  return out;
}

}  // namespace

std::vector<std::string> sharedEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The first test is a prefix that takes a whole family of variables; the other two include "="
    // and so match one exact name. Entries stay in name=value form, which unitText insists on.
    if (entry.starts_with("ZRV_REGISTRY_") || entry.starts_with("ZRV_CORE_ROOT=") ||
        entry.starts_with("ZRV_SERVICE_RUNTIME="))
      out.emplace_back(entry);
  }
  return out;
}

// Takes the first folder that applies, then checks it on every call, so a folder replaced in the
// meantime is noticed. An empty result spreads: pidPath and socketPath become empty too, and
// starting or asking a service fails.
std::string runtimeFolder() {
  std::string folder = envOr("ZRV_SERVICE_RUNTIME");
  if (folder.empty() && ::geteuid() == 0) folder = "/run/zrv-services";
  if (folder.empty() && !envOr("XDG_RUNTIME_DIR").empty()) folder = envOr("XDG_RUNTIME_DIR") + "/zrv-services";
  if (folder.empty()) folder = "/tmp/zrv-services-" + std::to_string(::geteuid());
  ::mkdir(folder.c_str(), 0700);
  struct stat st {};
  // The result of mkdir is not looked at, since the folder usually exists already; this test
  // decides instead. lstat does not follow a symbolic link, so a link put at this name in a shared
  // place such as /tmp is refused, as is a folder of another user.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
  // An own folder that is open to group or others is narrowed to 0700 and accepted only if that
  // works.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string socketPath(const std::string& name) {
  const std::string folder = runtimeFolder();
  return folder.empty() ? std::string() : folder + "/" + name + ".sock";
}

// ---- messages ---------------------------------------------------------------------------------

std::optional<ControlMessage> parseControlMessage(std::string_view text) {
  if (text.size() > kMaxMessage) return std::nullopt;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  // Accepts one to three characters that are a number from end to end: "12x" stops early and is
  // refused, "-1" parses but falls below the range, and "007" gives 7.
  auto number = [](std::string_view digits, int32_t low, int32_t high) -> std::optional<int32_t> {
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < low || value > high) return std::nullopt;
    return value;
  };
  if (text == "STATUS") return ControlMessage{ControlMessage::Status, 0};
  if (text == "FAIL") return ControlMessage{ControlMessage::Fail, 0};
  if (text.starts_with("CONTROL ")) {
    // 0 is not a control code, so the range begins at 1. "CONTROL 200" gives 200, while "CONTROL
    // 256" gives nothing.
    const auto v = number(text.substr(8), 1, 255);
    if (v) return ControlMessage{ControlMessage::Control, *v};
  } else if (text.starts_with("STATE ")) {
    const auto v = number(text.substr(6), 0, 7);
    if (v) return ControlMessage{ControlMessage::StateAnswer, *v};
  }
  return std::nullopt;
}

std::string formatControlMessage(const ControlMessage& message) {
  switch (message.kind) {
    case ControlMessage::Status: return "STATUS\n";
    case ControlMessage::Control: return "CONTROL " + std::to_string(message.value) + "\n";
    case ControlMessage::StateAnswer: return "STATE " + std::to_string(message.value) + "\n";
    // Leaves the switch for the shared return, so a kind outside the enumeration is also sent as a
    // refusal.
    case ControlMessage::Fail: break;
  }
  return "FAIL\n";
}

// Two kinds of failure stay apart: nothing means no usable answer came, while a Fail message means
// that the service answered and refused. The call blocks its thread, so a host that asked its own
// socket from its loop thread would only run into the time-out.
std::optional<ControlMessage> askService(const std::string& name, const ControlMessage& request) {
  sockaddr_un address{};
  if (!validName(name) || !fillAddress(socketPath(name), address)) return std::nullopt;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  setTimeout(fd, 5);
  std::optional<ControlMessage> answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string line = formatControlMessage(request);
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      answer = parseControlMessage(readLine(fd));
      // A request kind coming back as an answer makes no sense and is dropped.
      if (answer && answer->kind != ControlMessage::StateAnswer && answer->kind != ControlMessage::Fail)
        answer.reset();
    }
  }
  ::close(fd);
  return answer;
}

// A marker that is not a valid name is treated as if the process had not been started as a
// service.
std::string serviceMarker() {
  const std::string name = envOr(kMarkerVariable);
  return validName(name) ? name : std::string();
}

// ---- the unit file ----------------------------------------------------------------------------

std::optional<std::string> unitText(const ServiceConfig& config, bool system) {
  if (!validName(config.name) || config.program.empty()) return std::nullopt;
  // The unit file is read line by line, so a line break inside a value would begin a new setting.
  // The name needs no such test because validName admits no break characters.
  for (const std::string* field : {&config.displayName, &config.program, &config.dependencies, &config.account})
    if (hasBreak(*field)) return std::nullopt;
  for (const std::string& e : config.environment)
    if (hasBreak(e) || e.find('=') == std::string::npos) return std::nullopt;
  std::vector<std::string> units;
  for (const std::string& d : dependencyList(config.dependencies)) {
    if (!validName(d)) return std::nullopt;
    // Requires and After need full unit names: "db" becomes "db.service", while "network.target"
    // stays as it is.
    units.push_back(d.find('.') == std::string::npos ? d + ".service" : d);
  }
  std::ostringstream out;
  out << "[Unit]\n";
  out << "Description=" << unitPlain(toUtf8(config.displayName.empty() ? config.name : config.displayName)) << "\n";
  if (!units.empty()) {
    std::string list;
    for (const std::string& u : units) list += (list.empty() ? "" : " ") + u;
    // Both lines are needed: Requires pulls the other units in but sets no order, and After makes
    // this one wait for them.
    out << "After=" << list << "\n";
    out << "Requires=" << list << "\n";
  }
  out << "\n[Service]\n";
  // With this type systemd holds the unit in "activating" until READY=1 arrives, which ServiceHost
  // sends once its start event has succeeded. A program that never hosts would not become active.
  out << "Type=notify\n";
  out << "NotifyAccess=main\n";
  out << "ExecStart=" << unitWord(config.program, true) << "\n";
  out << "Environment=" << unitWord(std::string(kMarkerVariable) + "=" + config.name, false) << "\n";
  for (const std::string& e : config.environment) out << "Environment=" << unitWord(e, false) << "\n";
  // A user unit runs as its own user, so the account matters only for a system unit. The
  // local-machine prefix is cut, making ".\svc" into "svc"; an account with another backslash in
  // it fails validName and no unit text is made.
  if (system && !config.account.empty()) {
    std::string account = config.account;
    if (account.starts_with(".\\")) account = account.substr(2);
    if (!validName(account)) return std::nullopt;
    out << "User=" << account << "\n";
  }
  out << "\n[Install]\n";
  out << "WantedBy=" << (system ? "multi-user.target" : "default.target") << "\n";
  return out.str();
}

// Lines with other keys, such as SubState, are passed over, and their order does not matter. The
// load state is judged first, because systemctl also reports an "inactive" active state for a unit
// that does not exist.
int32_t stateFromShow(std::string_view showOutput) {
  std::string load, active;
  std::istringstream in{std::string(showOutput)};
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("LoadState=")) load = line.substr(10);
    if (line.starts_with("ActiveState=")) active = line.substr(12);
  }
  if (load.empty() || load == "not-found" || load == "masked" || load == "error" || load == "bad-setting")
    return Unknown;
  if (active == "active" || active == "reloading") return Running;
  if (active == "activating") return StartPending;
  if (active == "deactivating") return StopPending;
  // A failed unit counts as stopped, so start() accepts it again.
  if (active == "inactive" || active == "failed") return Stopped;
  return Unknown;
}

// ---- the plain daemon ------------------------------------------------------------------------

namespace {

constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";

class PlainManager : public ServiceManager {
 public:
  std::string kind() const override { return "plain"; }

  // The registry record says whether the service is installed, the pid file whether a process
  // runs, and the socket what state it is in. Asking for the status also clears away the pid file
  // of a process that has ended.
  int32_t status(const std::string& name) override {
    if (!validName(name) || !exists(name)) return Unknown;
    const pid_t pid = readPid(name);
    if (!alive(pid)) {
      if (pid != 0) ::unlink(pidPath(name).c_str());
      return Stopped;
    }
    const auto answer = askService(name, {ControlMessage::Status, 0});
    if (answer && answer->kind == ControlMessage::StateAnswer) return answer->value;
    return StartPending;  // running but not hosting yet
  }

  bool install(const ServiceConfig& c) override {
    if (!validName(c.name) || c.program.empty() || exists(c.name)) return false;
    reg::HKey key = 0;
    if (reg::createKey(reg::LocalMachine, kServicesKey + c.name, key) != reg::Success) return false;
    reg::setString(key, "DisplayName", c.displayName);
    reg::setString(key, "ImagePath", c.program);
    reg::setDword(key, "Start", static_cast<uint32_t>(c.startMode));
    reg::setDword(key, "Type", c.interactive ? 0x110u : 0x10u);
    // The dependency text is split first, so the record holds separate strings whichever
    // separators the caller used.
    reg::setValue(key, "DependOnService", reg::TypeMultiSz, reg::multiSzData(dependencyList(c.dependencies)));
    reg::setString(key, "Group", c.loadOrderGroup);
    reg::setString(key, "ObjectName", c.account.empty() ? std::string("LocalSystem") : c.account);
    reg::setValue(key, "Environment", reg::TypeMultiSz, reg::multiSzData(c.environment));
    reg::closeKey(key);
    return true;
  }

  bool uninstall(const std::string& name) override {
    if (!validName(name) || !exists(name)) return false;
    const int32_t s = status(name);
    // For a service that takes the stop, control() returns only when the process has ended or was
    // sent SIGTERM, so the record is deleted after that.
    if (s != Stopped && s != Unknown) control(name, ControlStop);
    if (reg::deleteKey(reg::LocalMachine, kServicesKey + name) != reg::Success) return false;
    ::unlink(pidPath(name).c_str());
    return true;
  }

  // Forks twice: the first child opens a new session, forks the daemon, reports its pid through a
  // pipe and exits. The parent reaps that child, reads the pid and writes the pid file. True means
  // that the process was launched; status() then gives StartPending until its control socket
  // answers.
  bool start(const std::string& name) override {
    if (status(name) != Stopped) return false;
    reg::HKey key = 0;
    if (reg::openKey(reg::LocalMachine, kServicesKey + name, key) != reg::Success) return false;
    reg::Value image, environment;
    reg::queryValue(key, "ImagePath", image);
    reg::queryValue(key, "Environment", environment);
    reg::closeKey(key);
    const std::string program = reg::textOf(image.data);
    const std::string pidFile = pidPath(name);
    // Checked up front because the pid is reported whether or not the later execve works, so a
    // program that cannot run would otherwise look started.
    if (program.empty() || pidFile.empty() || ::access(program.c_str(), X_OK) != 0) return false;

    // Everything the detached child needs is prepared before fork: after it only plain system
    // calls run.
    std::vector<std::string> env;
    // The marker of this process is left out, so that a service starting another one does not pass
    // on its own name.
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
      if (!std::string_view(*e).starts_with(std::string(kMarkerVariable) + "=")) env.emplace_back(*e);
    for (const std::string& e : reg::multiSzOf(environment.data)) env.push_back(e);
    env.push_back(std::string(kMarkerVariable) + "=" + name);
    // These pointers reach into the strings of env, which must not change or grow from here until
    // the fork.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string programCopy = program;
    char* argv[] = {programCopy.data(), nullptr};
    const std::string logFolder = envOr("XDG_DATA_HOME", homeFolder() + "/.local/share") + "/zrv/services";
    std::error_code ec;
    fs::create_directories(logFolder, ec);
    const std::string logFile = logFolder + "/" + name + ".log";
    // Appending keeps the output of earlier runs, and 0600 keeps the log readable by this user
    // alone.
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2];
    if (log < 0 || null < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
      if (log >= 0) ::close(log);
      if (null >= 0) ::close(null);
      return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      // As the second child is not a session leader, it cannot pick up a controlling terminal, and
      // once its parent exits this process never has to reap it.
      const pid_t daemon = ::fork();
      if (daemon == 0) {
        ::dup2(null, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::close_range(3, ~0u, 0);
        // A blocked mask and ignored signals survive execve, so both are reset here; otherwise the
        // service might never receive SIGTERM. The calls for SIGKILL and SIGSTOP merely fail.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
        // Moves off the starter's working folder, so that a long-running daemon does not keep its
        // file system busy.
        if (::chdir("/") != 0) ::_exit(126);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
      }
      ::write(report[1], &daemon, sizeof daemon);
      ::_exit(daemon > 0 ? 0 : 1);
    }
    ::close(report[1]);
    ::close(log);
    ::close(null);
    pid_t daemon = -1;
    if (child > 0) {
      int ignored = 0;
      while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
      }
      // The parent has closed its own write end, so if the child died without reporting, the read
      // meets end of file instead of waiting forever. A pid fits in the pipe's buffer, which is
      // why waiting for the child first cannot block it.
      if (::read(report[0], &daemon, sizeof daemon) != sizeof daemon) daemon = -1;
    }
    ::close(report[0]);
    if (daemon <= 0) return false;
    std::ofstream(pidFile, std::ios::trunc) << daemon << "\n";
    return true;
  }

  bool control(const std::string& name, int32_t code) override {
    const int32_t s = status(name);
    // Before the host reports more than StartPending there is either no socket to ask or a start
    // event still to run.
    if (s == Unknown || s == Stopped || s == StartPending) return false;
    const auto answer = askService(name, {ControlMessage::Control, code});
    if (!answer || answer->kind != ControlMessage::StateAnswer) return false;
    if (code == ControlStop) {
      // The host ends itself after its stop event; one that hangs is told by a signal.
      const pid_t pid = readPid(name);
      // When the pid file is already gone, readPid gives 0, which alive() takes as ended, so kill
      // is never called with 0, the caller's own process group. The wait turns the caller's event
      // loop, so its callbacks may run meanwhile.
      if (!waitFor([&] { return !alive(pid); }, std::chrono::seconds(10)) && alive(pid)) ::kill(pid, SIGTERM);
    }
    return true;
  }

 private:
  static bool exists(const std::string& name) {
    reg::HKey key = 0;
    if (reg::openKey(reg::LocalMachine, kServicesKey + name, key) != reg::Success) return false;
    reg::closeKey(key);
    return true;
  }
};

// ---- systemd ------------------------------------------------------------------------------

class SystemdManager : public ServiceManager {
 public:
  explicit SystemdManager(bool system) : system_(system) {}
  std::string kind() const override { return system_ ? "systemd-system" : "systemd-user"; }

  int32_t status(const std::string& name) override {
    if (!validName(name)) return Unknown;
    std::string out;
    if (run({"show", "-p", "LoadState", "-p", "ActiveState", "-p", "SubState", unit(name)}, &out) != 0) return Unknown;
    const int32_t state = stateFromShow(out);
    if (state != Running) return state;
    // systemd knows no pause: the host tells its own finer state.
    const auto answer = askService(name, {ControlMessage::Status, 0});
    // The host's answer refines "active", for example to Paused. If it is silent or says Stopped,
    // systemd's word stands.
    return answer && answer->kind == ControlMessage::StateAnswer && answer->value != Stopped ? answer->value : state;
  }

  bool install(const ServiceConfig& c) override {
    const auto text = unitText(c, system_);
    if (!text) return false;
    std::error_code ec;
    const fs::path file = unitFile(c.name);
    // An existing unit file is never overwritten, whoever wrote it.
    if (fs::exists(file, ec)) return false;
    fs::create_directories(file.parent_path(), ec);
    {
      // The inner block closes the file, and so flushes it, before daemon-reload makes systemd
      // read it.
      std::ofstream out(file, std::ios::trunc);
      out << *text;
      if (!out) return false;
    }
    if (run({"daemon-reload"}) != 0) return false;
    if (c.startMode == StartAutomatic && run({"enable", unit(c.name)}) != 0) return false;
    return true;
  }

  bool uninstall(const std::string& name) override {
    std::error_code ec;
    if (!validName(name) || !fs::exists(unitFile(name), ec)) return false;
    // Stop and disable may fail for a service that is not running or was never enabled, so their
    // results are ignored. Without --no-block the stop is waited for before the unit file goes.
    run({"stop", unit(name)});
    run({"disable", unit(name)});
    if (!fs::remove(unitFile(name), ec)) return false;
    return run({"daemon-reload"}) == 0;
  }

  bool start(const std::string& name) override {
    if (status(name) != Stopped) return false;
    // True means that systemd queued the start, not that the service runs; status() shows the
    // progress.
    return run({"start", "--no-block", unit(name)}) == 0;
  }

  bool control(const std::string& name, int32_t code) override {
    const int32_t s = status(name);
    if (s == Unknown || s == Stopped) return false;
    // A stop goes through systemd rather than the socket, and reaches the host as SIGTERM. The
    // other codes are unknown to systemd and go to the host directly.
    if (code == ControlStop) return run({"stop", "--no-block", unit(name)}) == 0;
    const auto answer = askService(name, {ControlMessage::Control, code});
    return answer && answer->kind == ControlMessage::StateAnswer;
  }

 private:
  static std::string unit(const std::string& name) { return name + ".service"; }
  fs::path unitFile(const std::string& name) const {
    if (system_) return fs::path("/etc/systemd/system") / unit(name);
    return fs::path(envOr("XDG_CONFIG_HOME", homeFolder() + "/.config")) / "systemd/user" / unit(name);
  }

  // Runs systemctl (--user for user units) and waits for it; its output goes to *out.
  int run(std::vector<std::string> args, std::string* out = nullptr) {
    const std::string program = Process::findProgram("systemctl");
    if (program.empty()) return -1;
    std::vector<std::string> argv{program};
    if (!system_) argv.push_back("--user");
    for (std::string& a : args) argv.push_back(std::move(a));
    // Output goes to a temporary file, unlinked at once so that nothing stays behind, because a
    // pipe would have to be drained during the wait or could fill up and block the child.
    char pattern[] = "/tmp/zrv-systemctl-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) return -1;
    ::unlink(pattern);
    int code = -1;
    try {
      ProcessOptions options;
      options.stdoutFd = fd;
      Process p = Process::startHost(program, argv, options);
      const auto rc = p.waitFor(std::chrono::seconds(90));
      if (!rc) p.kill();
      code = rc.value_or(-1);
    } catch (const std::exception&) {
      code = -1;
    }
    if (out != nullptr) {
      // Reading has to begin at the start of the file again, as the output moved the position. No
      // further block is read once 65536 bytes are collected, so the text can exceed that by less
      // than one buffer.
      out->clear();
      ::lseek(fd, 0, SEEK_SET);
      char buffer[4096];
      ssize_t n = 0;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && out->size() < 65536) out->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return code;
  }

  // Chooses the unit folder, whether --user is passed to systemctl, and whether unitText writes a
  // User= line.
  bool system_;
};

std::unique_ptr<ServiceManager>& current() {
  static std::unique_ptr<ServiceManager> manager;
  return manager;
}

}  // namespace

std::unique_ptr<ServiceManager> makePlainManager() { return std::make_unique<PlainManager>(); }
std::unique_ptr<ServiceManager> makeSystemdManager(bool system) { return std::make_unique<SystemdManager>(system); }

ServiceManager& serviceManager() {
  std::unique_ptr<ServiceManager>& m = current();
  if (!m) {
    const std::string chosen = envOr("ZRV_SERVICE_MANAGER");
    std::error_code ec;
    // "systemd" is taken without looking whether it runs, and "plain" skips the look. Any other
    // value acts as if the variable were unset.
    const bool systemd = chosen == "systemd" ||
                         (chosen != "plain" && fs::is_directory("/run/systemd/system", ec) &&
                          !Process::findProgram("systemctl").empty());
    m = systemd ? makeSystemdManager(::geteuid() == 0) : makePlainManager();
  }
  return *m;
}

// Destroys the previous manager, so references from serviceManager() end here. A null pointer
// makes the next serviceManager() call choose afresh.
void setServiceManager(std::unique_ptr<ServiceManager> manager) { current() = std::move(manager); }

// ---- the hosted side -----------------------------------------------------------------------

namespace {

// The write end of the hosting object's pipe, or -1. It is global because a signal handler
// receives no object, so SIGTERM reaches just the host that set it last.
int gTermPipe = -1;

// Does no more than write a byte, which is permitted in a signal handler; the stop itself runs
// later from the loop's watch on the read end.
void onTerm(int) {
  if (gTermPipe >= 0) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(gTermPipe, &b, 1);
  }
}

}  // namespace

struct ServiceHost::Impl {
  std::string name;
  int32_t accepted = AcceptStop;
  Events events;
  int32_t state = Stopped;
  int listener = -1;
  int termPipe[2] = {-1, -1};
  WatchId listenWatch = 0, termWatch = 0;
  std::string path;
  // Set by the first stop, whether from the socket, SIGTERM or control(), so that the stop event
  // is not raised a second time while one is under way.
  bool stopping = false;

  ~Impl() { close(); }

  // Can be called repeatedly, since each resource is marked as gone after release. Watches end
  // before their descriptors close, or the loop could poll a number that has been reused; SIGTERM
  // is reset before the pipe closes, so the handler cannot write to a closed end. It must run on
  // the thread whose loop holds the watches.
  void close() {
    if (listenWatch != 0) EventLoop::current().unwatch(listenWatch);
    if (termWatch != 0) EventLoop::current().unwatch(termWatch);
    listenWatch = termWatch = 0;
    if (listener >= 0) {
      ::close(listener);
      ::unlink(path.c_str());
      listener = -1;
    }
    if (termPipe[0] >= 0) {
      ::signal(SIGTERM, SIG_DFL);
      gTermPipe = -1;
      ::close(termPipe[0]);
      ::close(termPipe[1]);
      termPipe[0] = termPipe[1] = -1;
    }
  }

  void accept() {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies these credentials, so they do not depend on anything the peer sends.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || (peer.uid != ::geteuid() && peer.uid != 0)) {
      ::close(fd);
      return;
    }
    // The exchange runs on the loop's thread and holds up its timers and sockets, hence a shorter
    // time-out than the asking side uses.
    setTimeout(fd, 1);
    const auto request = parseControlMessage(readLine(fd));
    // Refusal is the default: malformed requests, controls that are not accepted and controls that
    // do not fit the state all fall through to it.
    ControlMessage answer{ControlMessage::Fail, 0};
    bool stopAfter = false;
    int32_t userCode = 0;
    if (request && request->kind == ControlMessage::Status) {
      answer = {ControlMessage::StateAnswer, state};
    } else if (request && request->kind == ControlMessage::Control) {
      const int32_t code = request->value;
      if (code == ControlStop && (accepted & AcceptStop) != 0 && (state == Running || state == Paused) && !stopping) {
        stopping = true;
        // The state changes before the answer is built, so "CONTROL 1" to a running service gives
        // "STATE 3", and a second stop gets "FAIL".
        state = StopPending;
        stopAfter = true;
        answer = {ControlMessage::StateAnswer, state};
      } else if (code >= 128 && (state == Running || state == Paused)) {
        userCode = code;
        answer = {ControlMessage::StateAnswer, state};
      } else if (code == ControlInterrogate) {
        answer = {ControlMessage::StateAnswer, state};
      } else if (code == ControlPause || code == ControlContinue) {
        // Unlike stop and user codes, pause and continue run their event before answering, because
        // the answer tells whether it worked. An event that outlasts the asker's time-out leaves
        // the asker without an answer.
        if (runControl(code)) answer = {ControlMessage::StateAnswer, state};
      }
    }
    writeAll(fd, formatControlMessage(answer));
    ::close(fd);
    // The requester has its answer before the events run.
    if (stopAfter) EventLoop::current().post([this] { finishStop(); });
    if (userCode != 0)
      EventLoop::current().post([this, userCode] {
        if (events.userCode) events.userCode(userCode);
      });
  }

  bool runControl(int32_t code) {
    if ((accepted & AcceptPauseContinue) == 0) return false;
    if (code == ControlPause && state == Running) {
      state = PausePending;
      // A missing handler counts as consent. If the handler returns false the service goes back to
      // Running and the request is refused; continue mirrors this with Paused.
      state = !events.pause || events.pause() ? Paused : Running;
      return state == Paused;
    }
    if (code == ControlContinue && state == Paused) {
      state = ContinuePending;
      state = !events.resume || events.resume() ? Running : Paused;
      return state == Running;
    }
    return false;
  }

  // systemd is told first, as the stop event may take long. The socket stays until the event has
  // returned and then disappears; ending the process is not done here.
  void finishStop() {
    notifySystemd("STOPPING=1");
    if (events.stop) events.stop();
    state = Stopped;
    close();
  }
};

ServiceHost::ServiceHost() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
ServiceHost::~ServiceHost() = default;

bool ServiceHost::start(const std::string& name, int32_t acceptedControls, Events events) {
  Impl& m = *impl_;
  // An open listener means that this host is already started.
  if (m.listener >= 0 || !validName(name)) return false;
  m.name = name;
  m.accepted = acceptedControls;
  m.events = std::move(events);
  m.path = socketPath(name);
  sockaddr_un address{};
  if (!fillAddress(m.path, address)) return false;
  m.listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m.listener < 0) return false;
  ::unlink(m.path.c_str());
  const mode_t old = ::umask(0077);
  // bind refuses a path that exists, hence the unlink before it, which clears a socket file left
  // by a host that died. The umask makes the new file private from its first moment; it applies to
  // the whole process and is put back at once.
  const bool bound = ::bind(m.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::umask(old);
  if (!bound || ::listen(m.listener, 8) != 0) {
    ::close(m.listener);
    m.listener = -1;
    return false;
  }
  m.state = StartPending;
  m.listenWatch = EventLoop::current().watchFd(m.listener, POLLIN, [&m](short) { m.accept(); });
  // Both ends are non-blocking: the signal handler must not hang on a full pipe, and the loop that
  // drains it must end when it is empty. Several signals may thus merge into one wake-up.
  if (::pipe2(m.termPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    gTermPipe = m.termPipe[1];
    struct sigaction action {};
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    m.termWatch = EventLoop::current().watchFd(m.termPipe[0], POLLIN, [&m](short) {
      char buffer[16];
      while (::read(m.termPipe[0], buffer, sizeof buffer) > 0) {
      }
      if (!m.stopping && m.state != Stopped) {
        m.stopping = true;
        m.state = StopPending;
        m.finishStop();
      }
    });
  }
  // Posted so that start() returns before the event runs. The callback refers to the Impl, so the
  // host must live until the loop has run it.
  EventLoop::current().post([&m] {
    const bool ok = !m.events.start || m.events.start();
    // A refused start removes the socket and gives SIGTERM its default action back.
    if (!ok) {
      m.state = Stopped;
      m.close();
      return;
    }
    // Set before systemd hears of it, so whoever asks after READY=1 finds Running.
    m.state = Running;
    notifySystemd("READY=1");
  });
  return true;
}

int32_t ServiceHost::state() const { return impl_->state; }

bool ServiceHost::control(int32_t code) {
  Impl& m = *impl_;
  if (code == ControlStop) {
    if (m.stopping || (m.state != Running && m.state != Paused)) return false;
    m.stopping = true;
    m.state = StopPending;
    // No requester is waiting for an answer here, so the stop event runs directly and has returned
    // when this call does.
    m.finishStop();
    return true;
  }
  // Codes from the socket were limited to 255 by the parser; a direct call needs the upper bound
  // here. True means the code fitted the state, even when no handler is set.
  if (code >= 128 && code <= 255 && (m.state == Running || m.state == Paused)) {
    if (m.events.userCode) m.events.userCode(code);
    return true;
  }
  return m.runControl(code);
}

}  // namespace zrv::svc
