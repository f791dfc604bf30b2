// The synchronisation engine; see SyncEngine.h.
#include "classlib/system/SyncEngine.h"

#include <unordered_map>

#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"

namespace zrv::stavik::syncengine {

namespace {

// A side's names by key, the first spelling kept.
using NameIndex = std::unordered_map<std::string, const std::string*, NoCaseHash, NoCaseEqual>;

// The index stores pointers into the given vector, so that must outlive it unchanged. The key is
// trimmed while the pointer leads to the name as listed, which the pair rule is given.
NameIndex indexOf(const std::vector<std::string>& names) {
  NameIndex index;
  index.reserve(names.size());
  for (const std::string& n : names) index.emplace(trimmed(n), &n);
  return index;
}

}  // namespace

// Takes off spaces but no tabs; a name of spaces alone becomes empty.
std::string trimmed(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// Counted after the plan, a copy turned round by a force mode appears once, because the plan
// clears the list it was taken from.
int32_t PlanLists::total() const {
  int32_t n = 0;
  for (const auto& l : {localDelete, remoteDelete, localDeltree, remoteDeltree, localMake, remoteMake, uploads, downloads})
    n += l->count();
  return n;
}

// The hooks entryDone and passDone may be empty, but path and pair are called without a test and
// must be set. Names are matched by trimmed key, ignoring case, and passed on in their listed
// spelling.
void plan(const Listing& local, const Listing& remote, const NameSet& snapFiles, const NameSet& snapFolders,
          const PlanRules& rules, PlanLists& lists) {
  const NameIndex localFolders = indexOf(local.folders), remoteFolders = indexOf(remote.folders);
  const NameIndex localFiles = indexOf(local.files), remoteFiles = indexOf(remote.files);
  const auto done = [&rules] {
    if (rules.entryDone) rules.entryDone();
  };
  const auto passDone = [&rules](int32_t pass) {
    if (rules.passDone) rules.passDone(pass);
  };
  for (const std::string& f : local.folders) {
    const std::string key = trimmed(f);
    if (!remoteFolders.count(key)) {
      // A folder "docs" found only locally goes to localDeltree if the snapshot has it, in
      // whatever mode. If not, it goes to remoteMake, or is left alone when the remote side is
      // forced.
      if (snapFolders.count(key))
        lists.localDeltree->add(rules.path(f, false, false));
      else if (rules.mode != kForceRemote)
        lists.remoteMake->add(rules.path(f, true, true));
    }
    done();
  }
  passDone(1);
  for (const std::string& f : remote.folders) {
    const std::string key = trimmed(f);
    if (!localFolders.count(key)) {
      if (snapFolders.count(key))
        lists.remoteDeltree->add(rules.path(f, true, false));
      else if (rules.mode != kForceLocal)
        lists.localMake->add(rules.path(f, false, true));
    }
    done();
  }
  passDone(2);
  for (const std::string& f : local.files) {
    const std::string key = trimmed(f);
    // The snapshot is not asked about a file that is on both sides. Both copy lists get the local
    // spelling, while the pair rule sees both names.
    if (auto other = remoteFiles.find(key); other != remoteFiles.end()) {
      const int32_t direction = rules.pair(f, *other->second);
      if (direction != 0) (direction > 0 ? lists.uploads : lists.downloads)->add(f);
    } else if (snapFiles.count(key)) {
      lists.localDelete->add(rules.path(f, false, false));
    } else if (rules.mode != kForceRemote) {
      lists.uploads->add(f);
    }
    done();
  }
  passDone(3);
  for (const std::string& f : remote.files) {
    const std::string key = trimmed(f);
    // A pair was decided in the local pass, under the local spelling.
    if (!localFiles.count(key)) {
      if (snapFiles.count(key))
        lists.remoteDelete->add(rules.path(f, true, false));
      else if (rules.mode != kForceLocal)
        lists.downloads->add(f);
    }
    done();
  }
  passDone(4);
  // In this mode the fourth pass added no downloads, so the list holds just the pairs that the
  // rule wanted to download. They become uploads, and the clearing keeps a file from being copied
  // both ways. The other mode mirrors this.
  if (rules.mode == kForceLocal) {
    lists.uploads->MERGE(lists.downloads);
    lists.downloads->CLEAR();
  } else if (rules.mode == kForceRemote) {
    lists.downloads->MERGE(lists.uploads);
    lists.uploads->CLEAR();
  }
}

// A parent's path is the beginning of its children's paths and sorts before them. carryOutChanges
// follows the lists as they stand, so this has to run before it.
void sortFolderLists(const PlanLists& lists) {
  lists.localDeltree->SORT(false);
  lists.remoteDeltree->SORT(false);
  lists.localMake->SORT(true);
  lists.remoteMake->SORT(true);
}

// What counts is the outcome: a failed call is still a success if the file is not there
// afterwards. makeFolder treats a folder that already exists in the same way.
bool LocalFolderSide::deleteFile(const std::string& path) { return tool_.DELETE(path, false) || !tool_.EXISTS(path); }
bool LocalFolderSide::removeFolder(const std::string& path) { return tool_.REMOVEDIR(path, false); }
bool LocalFolderSide::makeFolder(const std::string& path) { return tool_.MAKEDIR(path, false) || tool_.ISPATH(path); }

void carryOutChanges(const PlanLists& lists, Side& local, Side& remote, const StepHooks& hooks) {
  enum class Op { Delete, Remove, Make };
  struct Step {
    const Ref<cls_Collection>& list;
    bool remote;
    Op op;
    const char* log;
    const char* message;
  };
  // Files are deleted before folders are removed, so that the folders have been emptied of them,
  // and creations come last, when old names are free again. The texts are 1252, with \xF6 for the
  // o umlaut; the letter after such an escape must not be a hex digit, or it would be read as part
  // of it.
  const Step steps[] = {
      {lists.localDelete, false, Op::Delete, "L\xF6sche lokale Datei ", "Lokale Datei konnte nicht gel\xF6scht werden"},
      {lists.remoteDelete, true, Op::Delete, "L\xF6sche remote Datei ", "Remote Datei konnte nicht gel\xF6scht werden"},
      {lists.localDeltree, false, Op::Remove, "L\xF6sche lokalen Ordner ",
       "Lokaler Ordner konnte nicht gel\xF6scht werden"},
      {lists.remoteDeltree, true, Op::Remove, "L\xF6sche remote Ordner ",
       "Remote Ordner konnte nicht gel\xF6scht werden"},
      {lists.localMake, false, Op::Make, hooks.logLocalMake ? "Erstelle lokalen Ordner " : nullptr,
       "Lokaler Ordner konnte nicht angelegt werden"},
      {lists.remoteMake, true, Op::Make, "Erstelle remote Ordner ", "Remote Ordner konnte nicht angelegt werden"},
  };
  for (const Step& step : steps) {
    Side& side = step.remote ? remote : local;
    // A copy is walked, so a hook that changes the list does not disturb the loop.
    const std::vector<std::string> entries = step.list->items();
    for (const std::string& path : entries) {
      if (step.remote)
        side.prepare();
      else if (step.op == Op::Make && hooks.localMakePreparesRemote)
        remote.prepare();
      // The log text is null for local folder creations when logLocalMake is off; the action is
      // still counted and carried out.
      if (step.log && hooks.log) hooks.log(step.log + path);
      if (hooks.counted) hooks.counted();
      bool ok = true;
      switch (step.op) {
        case Op::Delete: ok = side.deleteFile(path); break;
        case Op::Remove: ok = side.removeFolder(path); break;
        case Op::Make: ok = side.makeFolder(path); break;
      }
      // A failure is reported and the loop goes on with the next entry.
      if (!ok && hooks.failed) hooks.failed(path, step.message, step.remote);
      // The hook returns nothing and the loop has no other early exit, so stopping here takes an
      // exception, which leaves the remaining entries and steps undone.
      if (hooks.checkAbort) hooks.checkAbort();
    }
  }
}

}  // namespace zrv::stavik::syncengine
