/*
 * Copies and renames single files named by Windows paths. Both functions turn the paths into host
 * paths, test them with the system's stat calls and report a failure by raising a numbered
 * platform error, so there is no status for a caller to check.
 */
#include "classlib/components/ComStoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "classlib/system/cls_FileTool.h"
#include "platform/Error.h"
#include "platform/PathMap.h"

namespace zrv::stavik::comstore {
namespace {

[[noreturn]] void raiseFileError(int number, const std::string& name) {
  const char* text = number == 53   ? "File not found"
                     : number == 76 ? "Path not found"
                     : number == 58 ? "File already exists"
                                    : "Path/File access error";
  raise(number, "", std::string(text) + ": " + name);
}

}  // namespace

void copyFile(const std::string& source, const std::string& target) {
  const std::string from = path::toHost(source);
  const std::string to = path::toHost(target);
  struct stat st {};
  // A folder given as the source also raises 53, because only a regular file passes.
  if (from.empty() || ::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) raiseFileError(53, source);
  const std::string folder = std::filesystem::path(to).parent_path().string();
  struct stat fst {};
  // A bare file name has an empty parent path, so the current folder is tested instead.
  if (to.empty() || ::stat(folder.empty() ? "." : folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode))
    raiseFileError(76, target);
  if (!cls_FileTool::copyFile(source, target)) raiseFileError(75, target);
}

void renameFile(const std::string& from, const std::string& to) {
  const std::string a = path::toHost(from);
  const std::string b = path::toHost(to);
  struct stat st {};
  if (a.empty() || ::lstat(a.c_str(), &st) != 0) raiseFileError(53, from);
  if (b.empty()) raiseFileError(75, to);
  // RENAME_NOREPLACE makes the test for an existing target and the rename one step; a plain rename
  // would silently replace the target.
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) != 0)
    raiseFileError(errno == EEXIST ? 58 : 75, to);
}

}  // namespace zrv::stavik::comstore
