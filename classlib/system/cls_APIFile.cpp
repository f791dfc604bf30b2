// Opening, running, trash and recent documents; see cls_APIFile.h.
#include "classlib/system/cls_APIFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <vector>

#include "classlib/Library.h"
#include "classlib/system/ShellLinkFile.h"
#include "classlib/system/ShellRecent.h"
#include "classlib/system/ShellTrash.h"
#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_APIFile, kLibrary, ClassKind::NotCreatable, "") {
  c.method("EXECUTE", &cls_APIFile::EXECUTE,
           {"pHandle", "pFilemame", opt("pPath", std::string()), opt("pArgs", std::string())});
  c.method("RECYCLE", &cls_APIFile::RECYCLE, {"pFilename"});
  c.method("RECENT", &cls_APIFile::RECENT, {"pFileOrURL"});
  c.method("EXECUTEWAIT", &cls_APIFile::EXECUTEWAIT, {"Exec", opt("WindowStyle", int32_t{2})});
}

namespace {

struct OpenerSetting {
  std::mutex mutex;
  std::string program;
};
OpenerSetting& openerSetting() {
  static auto* s = new OpenerSetting();
  return *s;
}

// "http:", "mailto:", "file:" ...: a scheme of two or more characters, so "C:\x" stays a path.
bool isAddress(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) break;
    ++i;
  }
  return i >= 2 && i < text.size() && text[i] == ':';
}

// A file the kernel runs itself: a native program or a script naming its interpreter. Anything
// else with execute rights (a document on a file system that marks every file executable) is a
// document to open.
bool isProgramFile(const std::string& host) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[4] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return (n >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
         (n >= 2 && head[0] == '#' && head[1] == '!');
}

std::string absoluteHost(const std::string& host) {
  if (host.empty() || host.front() == '/') return host;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return std::string();
  return std::string(cwd) + (std::string_view(cwd) == "/" ? "" : "/") + host;
}

// The parameters as arguments, split as they would be after a program name.
std::vector<std::string> parameterList(const std::string& parameters) {
  std::vector<std::string> args = cmdline::split("x " + parameters);
  args.erase(args.begin());
  return args;
}

void openWithOpener(const std::string& hostArgument) {
  std::string program = cls_APIFile::opener();
  if (program.find('/') == std::string::npos) program = Process::findProgram(program);
  if (program.empty()) return;
  Process::startHost(program, {program, hostArgument});  // argv[0] first
}

// The host path of an existing file or folder, absolute; empty otherwise.
std::string existingHost(const std::string& windowsPath) {
  const std::string host = absoluteHost(path::toHost(windowsPath));
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return std::string();
  return host;
}

// The link a ".LNK" file of ours holds; nothing for any other target.
std::optional<mdl_Shell::LinkFile> linkAt(const std::string& windowsPath) {
  if (windowsPath.size() < 4 || upper(windowsPath.substr(windowsPath.size() - 4)) != ".LNK") return std::nullopt;
  const std::string host = path::toHost(windowsPath);
  if (host.empty()) return std::nullopt;
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while (text.size() <= 65536 && (n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return mdl_Shell::hParseLink(text);
}

}  // namespace

void cls_APIFile::setOpener(std::string hostProgram) {
  OpenerSetting& s = openerSetting();
  std::lock_guard lock(s.mutex);
  s.program = std::move(hostProgram);
}

std::string cls_APIFile::opener() {
  OpenerSetting& s = openerSetting();
  std::lock_guard lock(s.mutex);
  return s.program.empty() ? std::string("xdg-open") : s.program;
}

void cls_APIFile::EXECUTE(int32_t pHandle, const std::string& pFilemame, const std::string& pPath,
                          const std::string& pArgs) {
  (void)pHandle;
  try {
    if (pFilemame.empty()) return;
    if (const auto link = linkAt(pFilemame)) {
      // A link opens its target with the link's own arguments, as the shell resolves it; one
      // level only, so links that name each other cannot loop.
      if (!linkAt(link->target)) EXECUTE(pHandle, link->target, link->arguments, pArgs);
      return;
    }
    if (isAddress(pFilemame)) {
      openWithOpener(toUtf8(pFilemame));
      return;
    }
    const std::string program = Process::findProgram(pFilemame);
    if (!program.empty() && isProgramFile(program)) {
      std::vector<std::string> args = parameterList(pPath);
      args.insert(args.begin(), pFilemame);
      ProcessOptions options;
      if (!pArgs.empty()) {
        options.hostWorkingFolder = path::toHost(pArgs);
        if (options.hostWorkingFolder.empty()) return;  // a folder no drive holds: nowhere to start
      }
      Process::start(args, options);
      return;
    }
    if (const std::string host = existingHost(pFilemame); !host.empty()) openWithOpener(host);
  } catch (const Error&) {
    // The shell's answer is not read: a target that cannot be opened is simply not opened.
  }
}

bool cls_APIFile::RECYCLE(const std::string& pFilename) {
  if (pFilename.empty()) return false;
  const std::string host = path::toHost(pFilename);
  return !host.empty() && mdl_Shell::hMoveToTrash(host);
}

void cls_APIFile::RECENT(const std::string& pFileOrURL) {
  if (pFileOrURL.empty()) return;
  if (isAddress(pFileOrURL)) {
    const std::string scheme = upper(pFileOrURL.substr(0, pFileOrURL.find(':')));
    mdl_Shell::hAddRecent(toUtf8(pFileOrURL),
                          scheme == "HTTP" || scheme == "HTTPS" ? "text/html" : "application/octet-stream");
    return;
  }
  const std::string host = existingHost(pFileOrURL);
  if (host.empty()) return;
  struct stat st {};
  const bool folder = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  mdl_Shell::hAddRecent(mdl_Shell::hFileUri(host), folder ? "inode/directory" : "application/octet-stream");
}

int32_t cls_APIFile::EXECUTEWAIT(const std::string& Exec, int32_t WindowStyle) {
  (void)WindowStyle;
  Process child = Process::startCommandLine(Exec);
  return child.wait();
}

}  // namespace zrv::stavik
