// The recycle bin of a Linux desktop: the freedesktop.org trash.
//
// A trashed file or folder is renamed into "files/" of a trash folder, and beside it "info/"
// gets "<name>.trashinfo" with its original place and the time of deletion, so the desktop's
// file manager lists it and can put it back:
//
//   [Trash Info]
//   Path=/home/ann/Daten/Bericht%20alt.txt
//   DeletionDate=2026-12-17T09:30:00
//
// The trash folder: the user's own ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) for files on
// the same file system as it; for a file on another file system, that file system's
// "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real folder (not a link) with the sticky bit,
// else "$topdir/.Trash-$uid" (made 0700, refused unless it is our own real folder). The info file
// is made first and exclusively, which reserves the name; a name already taken gets ".2", ".3" ...
// Nothing is ever copied: a file that cannot be renamed into a trash stays where it is.
#pragma once

#include <string>

namespace zrv::stavik::mdl_Shell {

// Moves the host file or folder (a link is moved as the link) into the trash; true when it is there.
bool hMoveToTrash(const std::string& hostPath);
// The user's own trash folder (host form, no trailing "/"); empty when there is no home.
std::string hHomeTrash();

}  // namespace zrv::stavik::mdl_Shell
