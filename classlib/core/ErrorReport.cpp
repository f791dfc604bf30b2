/*
 * Collects an error and its place in the program into labelled German lines and saves them as a
 * text file in the documents folder. The data goes from of through lines and text to save, which
 * writes a temporary file first and renames it over the last report. A failure while saving is
 * itself raised as an Error with the path in Windows form.
 */
#include "classlib/core/ErrorReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/AppInfo.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

// Keeps each field on its own line of the report; a CR LF inside a description becomes two blanks.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// Errors without a case of their own, such as EIO, are raised as PathFileAccess.
[[noreturn]] void raiseFileError(int error, const std::string& hostPath) {
  int32_t number = err::PathFileAccess;
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: number = err::PermissionDenied; break;
    case ENOSPC:
    case EDQUOT: number = err::DiskFull; break;
    case ENOENT:
    case ENOTDIR: number = err::PathNotFound; break;
    default: break;
  }
  raise(number, path::toWindows(hostPath));
}

// A single write may take only part of the data, so the loop goes on from what was done and
// repeats an interrupted call. On false, errno still tells the reason.
bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ErrorReport ErrorReport::of(const Error& e, std::string_view module, std::string_view procedure,
                            std::string_view instruction) {
  ErrorReport r;
  r.application = fromUtf8(app::name());
  r.appPath = path::toWindows(app::hostFolder());
  if (!r.appPath.empty() && r.appPath.back() != '\\') r.appPath.push_back('\\');
  r.code = std::to_string(e.number());
  r.error = e.description();
  r.instruction = std::string(instruction);
  r.module = std::string(module);
  r.procedure = std::string(procedure);
  r.source = e.source();
  return r;
}

std::vector<std::string> ErrorReport::lines() const {
  return {
      "Anwendung: " + oneLine(application), "Pfad: " + oneLine(appPath),
      "Fehlernummer: " + oneLine(code),     "Fehler: " + oneLine(error),
      "Anweisung: " + oneLine(instruction), "Modul: " + oneLine(module),
      "Prozedur: " + oneLine(procedure),    "Quelle: " + oneLine(source),
  };
}

std::string ErrorReport::text() const {
  std::string out;
  for (const std::string& line : lines()) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string ErrorReport::save() const {
  std::string folder = folders::hostPath(SpecialFolder::Documents);
  if (folder.empty()) raise(err::PathNotFound, "Documents");
  if (folder.back() != '/') folder.push_back('/');
  // The documents folder of a fresh account may not exist yet: make it (not its parents).
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) raiseFileError(errno, folder);

  // The temporary file lies in the target's folder because rename does not work across file
  // systems.
  temp::TempFile file = temp::createIn(folder, ".fehler-", ".tmp");
  const std::string tempName = file.host();
  const bool written = writeAll(file.fd(), text()) && ::fsync(file.fd()) == 0;
  // Saved at once, as close and unlink may change errno. After a failed write the && skips fsync,
  // so the value belongs to the step that failed.
  const int writeError = errno;
  file.close();
  const std::string target = folder + kFileName;
  if (!written) {
    ::unlink(tempName.c_str());
    raiseFileError(writeError, target);
  }
  // Replaces an existing report in one step, so a reader finds either the old text or the new one,
  // never half of it.
  if (::rename(tempName.c_str(), target.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(tempName.c_str());
    raiseFileError(renameError, target);
  }
  return path::toWindows(target);
}

}  // namespace zrv::stavik
