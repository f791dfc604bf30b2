// The synchronisation engine shared by the folder synchronisation (two local folders) and the FTP
// synchronisation (a local folder and a folder on an FTP server): the plan that compares both
// sides with the snapshot of the last run, and the change steps that carry the plan's deletions
// and folder creations out on each side. Each synchronisation lists its sides, decides a pair of
// files present on both, copies and records its snapshot in its own way; what they share is here
// once, so a mend of the plan or of the change steps reaches both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Declare.h"
#include "platform/Text.h"

namespace zrv::stavik {

class cls_Collection;
class cls_FileTool;

namespace syncengine {

// Relative names, letter case ignored; callers put them in trimmed.
using NameSet = std::unordered_set<std::string, NoCaseHash, NoCaseEqual>;
std::string trimmed(std::string_view name);

// The two force modes (the same values in both synchronisations' options): the plan neither
// creates nor copies toward the side that is forced over.
inline constexpr int32_t kForceLocal = 3;
inline constexpr int32_t kForceRemote = 5;

// One side's listing as the plan compares it: relative names in the caller's form.
struct Listing {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

// The eight lists a plan fills (made by the caller, with the rules it wants for them).
struct PlanLists {
  Ref<cls_Collection> localDelete, remoteDelete, localDeltree, remoteDeltree, localMake, remoteMake, uploads,
      downloads;
  int32_t total() const;
};

struct PlanRules {
  int32_t mode = 0;
  // The path an action on a side uses for a relative name: a deletion (`make` false) or a folder
  // creation (`make` true; the name is one of the other side's).
  std::function<std::string(const std::string& rel, bool remote, bool make)> path;
  // A file on both sides: 1 to upload, -1 to download, 0 to leave (before the force modes turn
  // the copies their way). Asked once per pair, with each side's name.
  std::function<int32_t(const std::string& localRel, const std::string& remoteRel)> pair;
  std::function<void(int32_t pass)> passDone;  // after each of the four passes (1 to 4)
  std::function<void()> entryDone;             // after each name (progress, abort test)
};

// Compares the sides: a folder or file on one side only was deleted on the other when the
// snapshot holds it, else it is new and goes across (unless the mode forces the other way); a
// file on both is the pair rule's. The force modes then turn every copy their way.
void plan(const Listing& local, const Listing& remote, const NameSet& snapFiles, const NameSet& snapFolders,
          const PlanRules& rules, PlanLists& lists);

// Removals deepest first (descending), creations parents first (ascending).
void sortFolderLists(const PlanLists& lists);

// One side of a synchronisation: the folder operations the change steps carry out on it, each
// true when it succeeded.
class Side {
 public:
  virtual ~Side() = default;
  // Before each operation on this side (a server connection that went down is restored).
  virtual void prepare() {}
  virtual bool deleteFile(const std::string& path) = 0;
  virtual bool removeFolder(const std::string& path) = 0;
  virtual bool makeFolder(const std::string& path) = 0;
};

// A folder of this machine, through the file tool.
class LocalFolderSide : public Side {
 public:
  explicit LocalFolderSide(cls_FileTool& tool) : tool_(tool) {}
  bool deleteFile(const std::string& path) override;
  bool removeFolder(const std::string& path) override;
  bool makeFolder(const std::string& path) override;

 private:
  cls_FileTool& tool_;
};

struct StepHooks {
  std::function<void(const std::string& text)> log;
  std::function<void()> counted;  // one action done (before it is carried out)
  std::function<void(const std::string& path, const std::string& message, bool remote)> failed;
  std::function<void()> checkAbort;
  // Whether creating a local folder writes a log line, and whether it first prepares the remote
  // side (a synchronisation with a server tests its connection there too).
  bool logLocalMake = true;
  bool localMakePreparesRemote = false;
};

// The six change steps in their order: local and remote file deletions, local and remote folder
// removals (deepest first), local and remote folder creations (parents first). Each entry: the
// side is prepared, the log line written, the action counted and carried out, a failure reported;
// then the abort test.
void carryOutChanges(const PlanLists& lists, Side& local, Side& remote, const StepHooks& hooks);

}  // namespace syncengine
}  // namespace zrv::stavik
