// The temporary folder and temporary files.
//
// Components put downloads, unpacked archives, caches and half-written files in "the temporary
// folder" and often give them names others can guess. In a folder that other users can write to,
// a guessed name lets them plant a link or read our data; so the temporary folder is always one
// only this user can write to, and every temporary file is created exclusively with owner-only
// rights through the one helper here.
//
// The folder: $TMPDIR when it is set to an absolute folder that belongs to us and is not group or
// world writable; otherwise (unset, or a shared folder such as /tmp) the folder "zrv-<uid>" inside
// $TMPDIR or /tmp, created with mode 0700, opened without following links and checked to be a
// folder owned by us (its mode is tightened to 0700 when wider). When that check fails (someone
// else planted the name) a fresh folder from mkdtemp is used for the rest of the process. The
// runtime folder ($XDG_RUNTIME_DIR) is not used: it is a small memory file system and downloads
// land in the temporary folder. The folder is worked out at each call, so a changed $TMPDIR or a
// folder removed by a clean-up is picked up.
//
// The files: named prefix + 12 random characters (a-z, 0-9) + suffix, created with O_CREAT|O_EXCL
// (never opening what is already there, nor following a link), mode 0600; a name that exists is
// retried with new random characters. The framework's own names use the prefix "zrv-temp-" and
// the suffix ".zrv-tmp". Files are not removed automatically: callers hand the names on.
#pragma once

#include <string>
#include <string_view>

namespace zrv::temp {

struct Folder {
  std::string host;     // UTF-8, ending in "/"
  std::string windows;  // 1252, ending in "\"; empty when no drive holds the folder
};

// The user's temporary folder. Raises PathNotFound (76) when no usable folder can be made.
Folder folder();

// A temporary file created exclusively and left open for reading and writing. Closing the handle
// (destructor, close) keeps the file.
class TempFile {
 public:
  TempFile() = default;
  TempFile(std::string host, std::string windows, int fd) noexcept;
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& host() const noexcept { return host_; }
  const std::string& windows() const noexcept { return windows_; }
  int fd() const noexcept { return fd_; }
  // Hands the descriptor to the caller, who then closes it.
  int release() noexcept;
  void close() noexcept;

 private:
  std::string host_;
  std::string windows_;
  int fd_ = -1;
};

// Creates prefix + random + suffix in the temporary folder. Prefix and suffix are framework text
// (1252) and must not hold "\", "/" or a zero byte (InvalidCall, 5). Failures raise the platform's
// file errors (70 permission denied, 76 path not found, 61 disk full, 75 otherwise).
TempFile create(std::string_view prefix = "zrv-temp-", std::string_view suffix = ".zrv-tmp");
// The same in another host folder, e.g. beside a file that is to be replaced by renaming.
TempFile createIn(std::string_view hostFolder, std::string_view prefix, std::string_view suffix);

// Creates the empty file exclusively, closes it and returns its names.
struct Name {
  std::string host;
  std::string windows;
};
Name createName(std::string_view prefix = "zrv-temp-", std::string_view suffix = ".zrv-tmp");

// A private folder: prefix + 12 random characters, made in the temporary folder with mkdir (which
// never follows or reuses what is there) and mode 0700, then checked to be ours. For a component
// that puts several files of its own under fixed names. Raises as create does.
Folder createFolder(std::string_view prefix = "zrv-temp-");
// Removes such a folder and the plain files directly in it (links are removed, not followed);
// what cannot be removed stays. Never raises.
void removeFolder(const std::string& hostFolder) noexcept;

}  // namespace zrv::temp
