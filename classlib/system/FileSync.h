// The working half of the folder synchronisation (cls_FileTool.SYNC inside its progress window):
// check and list both folders, plan the eight action lists against the snapshot, confirm, carry
// them out, record the new snapshot and report. cls_FileTool.SYNC opens the window; the window's
// first paint calls SYNC again, which lands here.
//
// Rulings beyond the plain algorithm, each there because the plain one loses or deletes files:
// - A copy that fails gets an error row and its name is left out of the new snapshot, so the next
//   run does not take the missing copy for a deletion; an action the user unchecked, and a
//   deletion or folder creation that failed, keep their name's old snapshot state.
// - Modes 3 and 5 replace the snapshot in a working copy; the caller's snapshot is written only at
//   the end of a run that went through, so a refused or aborted run leaves it as it was.
// - Names equal but for case are one entry; a copy or deletion uses the spelling that exists on
//   the target side. Two names in one folder that are equal but for case get an error row and
//   neither is touched on either side (nor, for folders, anything below them).
// - Listings never enter a symbolic link to a folder, and nothing below such a link takes part on
//   either side (a copy into it would write through the link).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace zrv::stavik {

class cls_FileTool;
class cls_FileSyncBase;
class cls_FileSyncOpt;
class cls_Process;

namespace filesync {

// The working call: tasks 1 to 6 with the open progress window. Paths end with "\".
bool work(cls_FileTool& tool, const ObjectRef& window, const std::string& localPath, const std::string& remotePath,
          const Ref<cls_FileSyncBase>& base, const Ref<cls_FileSyncOpt>& options, const Ref<cls_Process>& process);

// One folder tree as the synchronisation lists it: relative names ("\Sub\A.txt", "\Sub\") in the
// order of a recursive listing (each folder's entries, then its sub-folders depth first), the
// last-write second of every file, and what cannot take part.
struct Tree {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<int64_t> fileTimes;          // beside files
  std::vector<std::string> caseClashes;    // names equal but for case within one folder
  std::vector<std::string> linkedFolders;  // symbolic links to folders, never entered
};
// Lists the host folder; false when it cannot be read or `stop` answered true (asked once per
// folder).
bool listTree(const std::string& hostRoot, Tree& out, const std::function<bool()>& stop);

// The rows of a synchronisation window's error list (`lst_Errors`): concerned item, message and
// action, as the window shows them. The folder and the FTP synchronisation both read them back.
std::vector<std::array<std::string, 3>> errorRows(const ObjectRef& window);

// Shows a message through the dialog front ("DONE", "ERRMSG", "TEXT", ...), reached by name since
// its class lives in a layer above.
void message(const char* member, const std::string& text, const std::string& title);

// The closing messages of a run: done without errors, or the error count and the list of rows.
void closingReport(const std::vector<std::array<std::string, 3>>& rows);

}  // namespace filesync
}  // namespace zrv::stavik
