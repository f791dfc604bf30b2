// Windows paths of the framework and the host paths they stand for.
//
// Inside the framework every path is a Windows path exactly as components write it: 1252 bytes,
// "\" separators, drive letters, folders ending in "\". They are compared, cut and joined as
// texts, so they must stay in that form; only at the edge, where a file is opened or listed, does
// a path become a host path. This module is that edge, in both directions:
//
// - toHost: "C:\Data\Report.txt" -> "/Data/Report.txt". A drive table says which host folder
//   each drive letter stands for (by default only "C:" = "/"). "/" is taken as a separator too,
//   as the original platform does; repeated separators count once. "." is dropped and ".." removes
//   the element before it, lexically, like the platform's full-path rule; on an absolute path
//   ".." stops at the drive root ("D:\..\x" is "D:\x"), so a path on a drive never names a host
//   folder above that drive's root by its text alone (symbolic links on the host may still lead
//   out: a drive is a mapping, not a sandbox). Relative paths stay relative to the host's current
//   folder; a leading ".." of a relative path is kept. A trailing "\" stays a trailing "/".
//   Host file systems tell case apart and the framework does not: an element that does not exist
//   as written is looked up in its folder without regard to case (by the 1252 case table, on the
//   host names converted to 1252) and replaced by the host's spelling when exactly one entry
//   matches; with no match or several the element stays as written. Every element walks this rule.
//   A path that exists as written costs one lstat. The lookup only reads folders.
// - toWindows: "/home/ann/a.txt" -> "C:\home\ann\a.txt". The drive with the longest host root
//   that contains the path gives the letter; UTF-8 names become 1252 ("?" for characters 1252
//   cannot hold).
//
// Special forms:
// - "\\?\C:\x" (the long-path prefix) is "C:\x".
// - "X:name" (drive-relative; the platform keeps a current folder per drive, we do not) is
//   "X:\name"; "\name" (rooted, no drive) is on the drive of the host's current folder.
// - A drive letter that is not in the table and a network path "\\server\share\..." have no host
//   path: toHost returns an empty text, which no host call can open, so such a path fails as
//   "not found" rather than landing somewhere else. setNetworkRoot maps network paths below one
//   host folder instead ("\\srv\pub\a" -> "<root>/srv/pub/a"); toWindows maps such host paths back.
// - A path is cut at its first zero byte, as a C-string interface would read it.
//
// The drive table is process-wide and safe to use from several threads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::path {

// The kinds of drive the platform's drive-type query tells apart.
enum DriveKind : int {
  kRemovable = 2,
  kFixed = 3,
  kRemote = 4,
  kCdRom = 5,
  kRamDisk = 6,
};

// One entry of the drive table.
struct Drive {
  char letter = 'C';      // 'A' ... 'Z'
  std::string hostRoot;   // absolute host folder (UTF-8) without trailing "/", except "/" itself
  int kind = kFixed;      // a DriveKind
  std::string label;      // the volume label (1252), empty when none
};

// Maps a drive letter (either case) to an absolute host folder, with its kind and label. Raises
// InvalidCall (5) for a letter outside A-Z, a host folder that is not absolute or a kind outside
// 2-6. The folder need not exist yet. The mapping lasts for this process.
void setDrive(char letter, std::string_view hostRoot, int kind = kFixed, std::string_view label = {});
// Removes a drive (nothing happens when it is not mapped); "C:" may be removed too.
void clearDrive(char letter);

// Drives added at run time that later runs see too (a connected network drive, a mounted
// medium): setDrive, and the drive is remembered in the user's registry under
// Software\Talvor\Core\Drives\<letter> (values "Root", the host folder as UTF-8 bytes of type
// binary, "Kind" as a number and "Label" as text). Raises as setDrive; a registry that cannot
// take the entry leaves the drive mapped for this process only.
void addDrive(char letter, std::string_view hostRoot, int kind = kFixed, std::string_view label = {});
// Clears the drive and forgets a remembered one.
void removeDrive(char letter);
// Maps the remembered drives (entries that do not read as a drive are skipped; a user hive that
// does not exist yet is not created for it). The class library's file tool calls it once per
// process, when it is first made.
void restoreDrives();
// The mapped drives in letter order.
std::vector<Drive> drives();
std::optional<Drive> drive(char letter);
// Back to the default table: "C:" = "/" and nothing else; no network root.
void resetDrives();

// Host folder under which network paths "\\server\share\..." are found; empty (the default) means
// network paths have no host path.
void setNetworkRoot(std::string_view hostRoot);
std::string networkRoot();

// Windows path (1252) -> host path (UTF-8). Empty when the path has no host form (see above).
std::string toHost(std::string_view windowsPath);
// Host path (UTF-8) -> Windows path (1252). Relative host paths stay relative ("a/b" -> "a\b");
// an absolute path outside every drive (and the network root) gives an empty text.
std::string toWindows(std::string_view hostPath);

// Folder listings kept across lookups, for a caller that looks up many names in the same few
// folders while it writes into them (an installation putting thousands of files into a handful of
// folders). toHost is the one above, except where the last element is missing in a folder that
// exists: the folder's entries then come from the listing kept for it, as long as the folder looks
// unchanged since (the same device, inode and modification and change times to the nanosecond; on
// file systems with fine-grained times every change after a look at the folder gets a time of its
// own, on others changes within one clock tick can go unseen). added tells of an entry the caller
// has just made: the name joins the kept listing and the folder's times are taken again, so the
// caller's own writes need no new listing; a change by others while the caller writes into the
// folder goes unseen until the folder changes again. forget drops everything kept, for callers
// that change folders by other ways. At most 64 folders are kept. Not shared between threads.
class KeptListings {
 public:
  KeptListings();
  ~KeptListings();
  KeptListings(const KeptListings&) = delete;
  KeptListings& operator=(const KeptListings&) = delete;

  // What the lookup learnt of the host path it gave, when its last look was at that very path
  // (lstat): whether it is there, and as what. A caller that needs the path's state can take it
  // from here instead of asking again.
  struct Seen {
    bool looked = false;
    bool there = false;
    bool folder = false;
    bool link = false;
  };
  std::string toHost(std::string_view windowsPath, Seen* seen = nullptr);
  // hostPath as toHost gave it, once the entry exists there.
  void added(std::string_view hostPath);
  void forget() noexcept;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Whether a name (1252) matches a mask the way the platform's directory search matches: "*" any
// run, "?" one character, without regard to case (the 1252 table); "*" and "*.*" match every
// name, a mask ending in ".*" also matches the name without that extension ("readme.*" finds
// "readme"), and one ending in "." matches names without a dot ("*." finds "Makefile").
bool matchMask(std::string_view name, std::string_view mask) noexcept;

// A Windows folder text in the form folders are handed around in: a "\" appended when the last
// character is not one; an empty text stays empty.
std::string folderForm(std::string_view windowsPath);

}  // namespace zrv::path
