// The file toolbox's folder and drive members: listings, tree deletion, search, folder tests,
// creation and removal, and the drive table. See cls_FileTool.h.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/strings/cls_StringParse.h"
#include "classlib/system/FileToolHost.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace zrv::stavik {
namespace {

bool folderSeparator(char c) { return c == '\\' || c == '/'; }

// A search pattern's folder part (up to and including its last separator) and its mask.
struct FolderPattern {
  std::string folder;
  std::string mask;
};
FolderPattern splitFolderPattern(const std::string& pattern) {
  const size_t cut = pattern.find_last_of("\\/");
  if (cut == std::string::npos) return {std::string(), pattern};
  return {pattern.substr(0, cut + 1), pattern.substr(cut + 1)};
}

// The host folder of a folder part; the current folder for an empty one. Empty when the folder
// has no host form.
bool hostFolderOfPart(const std::string& folder, std::string& host) {
  if (folder.empty()) {
    host.clear();
    return true;
  }
  host = path::toHost(folder);
  return !host.empty();
}

void listingStart(const Ref<cls_Process>& process) {
  if (process->TITLE.empty()) process->TITLE = "Dateien und Ordner werden gesucht...";
  process->setCURLEVEL(0);
  const Ref<cls_ProcessLevel> main = process->MAINLEVEL();
  main->MIN = 0;
  main->MAX = 100;
  main->VALUE = 0;
  process->CSTART();
}

// The progress step of one listed entry; answers whether the caller asked to abort.
bool listingStep(const Ref<cls_Process>& process, const std::string& folder, const filetool::Entry& e) {
  const Ref<cls_ProcessLevel> level = process->LEVEL();
  level->DETAILS = folder + e.name + (e.folder ? "\\" : "");
  level->VALUE += 1;
  process->CUPDATE();
  return process->ABORT();
}

// The drive letter a text begins with, upper case; 0 for none.
char driveLetterOf(const std::string& text) {
  if (text.empty()) return 0;
  const char c = static_cast<char>(upperChar(static_cast<unsigned char>(text[0])));
  return c >= 'A' && c <= 'Z' ? c : 0;
}

// A drive whose host folder exists; the drive-type query tells no other drive apart from a
// missing one.
std::optional<path::Drive> presentDriveOf(char letter) {
  auto d = path::drive(letter);
  struct stat st {};
  if (!d || ::stat(d->hostRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return d;
}

}  // namespace

// ---- listings ----

Ref<cls_Collection> cls_FileTool::CONTENT(const std::string& pSearchPattern, bool pDirectories, bool pCascade,
                                          bool pIncludeFullPathes, const Ref<cls_Process>& pProcess) {
  FolderPattern p = splitFolderPattern(pSearchPattern);
  if (p.mask.empty()) p.mask = "*.*";

  if (p.mask.find(';') != std::string::npos) {
    auto merged = make<cls_Collection>();
    const Ref<cls_Collection> pieces = cls_StringParse::field(p.mask, ";");
    for (const std::string& piece : pieces->items()) {
      Ref<cls_Collection> part = CONTENT(p.folder + piece, pDirectories, pCascade, pIncludeFullPathes, pProcess);
      if (!part) return nullptr;
      merged->MERGE(part);
    }
    return merged;
  }

  if (pProcess) listingStart(pProcess);

  auto list = make<cls_Collection>();
  if (!pCascade) {
    list->letMAX(50);
    std::string host;
    bool aborted = false;
    if (hostFolderOfPart(p.folder, host)) {
      const std::string prefix = pIncludeFullPathes ? p.folder : std::string();
      filetool::forEachEntry(host, [&](const filetool::Entry& e) {
        if (e.folder != pDirectories || !path::matchMask(e.name, p.mask)) return true;
        if (pProcess && listingStep(pProcess, p.folder, e)) {
          aborted = true;
          return false;
        }
        list->add(e.folder ? prefix + e.name + "\\" : prefix + e.name);
        return true;
      });
    }
    if (aborted) return nullptr;
  } else {
    listTree(*list, p.folder, p.mask, pDirectories, pProcess);
    if (pProcess && pProcess->ABORT()) return nullptr;
    if (!pIncludeFullPathes) {
      if (pProcess) {
        const Ref<cls_ProcessLevel> level = pProcess->LEVEL();
        level->TEXT = "K\xFCrze Pfadnamen";  // texts are 1252
        level->DETAILS.clear();
        level->VALUE = 0;
        level->MIN = 0;
        level->MAX = list->count();
        pProcess->CUPDATE();
        if (pProcess->ABORT()) return list;
      }
      const size_t cut = p.folder.size();
      for (int32_t i = 1; i <= list->count(); ++i) {
        if (pProcess) {
          pProcess->LEVEL()->VALUE = i;
          pProcess->CUPDATE();
          if (pProcess->ABORT()) return list;
        }
        const std::string text = list->ITEM(i);
        list->letITEM(i, text.size() > cut ? text.substr(cut) : std::string());
      }
    }
  }
  if (pProcess) {
    pProcess->LD(0);
    pProcess->CDONE();
  }
  return list;
}

// Depth first, each folder's own entries before those of its sub-folders; links to folders are
// listed where they match but never entered.
void cls_FileTool::listTree(cls_Collection& list, const std::string& folder, const std::string& mask,
                            bool directories, const Ref<cls_Process>& process) {
  std::vector<std::string> subFolders;
  if (!listFolder(list, folder, mask, directories, process, &subFolders)) return;
  if (process && process->ABORT()) return;
  for (const std::string& sub : subFolders) {
    listTree(list, sub, mask, directories, process);
    if (process && process->ABORT()) return;
  }
}

// One folder of a recursive listing: its matches with full names into the list, and (one pass
// over the same enumeration) the sub-folders to walk next. Answers false when aborted.
bool cls_FileTool::listFolder(cls_Collection& list, const std::string& folder, const std::string& mask,
                              bool directories, const Ref<cls_Process>& process,
                              std::vector<std::string>* subFolders) {
  EventLoop::current().yield();
  std::string host;
  if (!hostFolderOfPart(folder, host)) return true;
  // Names of one enumeration are distinct: the uniqueness test would only cost time.
  list.RULE = 0;
  bool aborted = false;
  filetool::forEachEntry(host, [&](const filetool::Entry& e) {
    if (e.folder == directories && path::matchMask(e.name, mask)) {
      if (process && listingStep(process, folder, e)) {
        aborted = true;
        return false;
      }
      list.add(e.folder ? folder + e.name + "\\" : folder + e.name);
    }
    if (e.folder && !e.link && subFolders) subFolders->push_back(folder + e.name + "\\");
    return true;
  });
  list.RULE = ID_CollRule_Unique;
  return !aborted;
}

bool cls_FileTool::DELTREE(const std::string& pDirectory, bool pRaiseErrors, const Ref<cls_Process>& /*pProcess*/) {
  const std::string folder = cls_StringURL::pathNorm(pDirectory);
  std::string failure;
  try {
    std::string host;
    std::vector<filetool::Entry> subFolders;
    std::vector<filetool::Entry> files;
    const bool mapped = hostFolderOfPart(folder, host) && !host.empty();
    struct stat st {};
    if (mapped && ::lstat(host.substr(0, host.find_last_not_of('/') + 1).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // A link to a folder goes itself; the folder it points to is not emptied.
      if (::unlink(host.substr(0, host.find_last_not_of('/') + 1).c_str()) == 0) return true;
      host.clear();
    }
    if (!host.empty()) {
      filetool::forEachEntry(host, [&](const filetool::Entry& e) {
        (e.folder && !e.link ? subFolders : files).push_back(e);
        return true;
      });
    }
    for (const filetool::Entry& e : subFolders) {
      const std::string sub = folder + e.name + "\\";
      bool gone = false;
      try {
        gone = DELTREE(sub, pRaiseErrors, nullptr);
      } catch (const Error&) {
      }
      if (!gone) {
        failure = "Subdirectory " + sub + " could not be deleted!";
        break;
      }
    }
    if (failure.empty()) {
      for (const filetool::Entry& e : files) {
        const std::string name = folder + e.name;
        bool gone = false;
        try {
          if (e.link) {
            // A link goes itself; what it points to stays.
            gone = ::unlink(filetool::join(host, e.host).c_str()) == 0;
          } else {
            gone = DELETE(name, pRaiseErrors);
          }
        } catch (const Error&) {
        }
        if (!gone) {
          failure = "File " + name + " could not be deleted!";
          break;
        }
      }
    }
    if (failure.empty()) {
      filetool::setAttributes(host, 0);
      if (host.empty() || ::rmdir(host.c_str()) != 0) failure = "Directory " + folder + " could not be destroyed!";
    }
  } catch (const Error&) {
    failure = "Directory " + folder + " could not be destroyed!";
  }
  if (failure.empty()) return true;
  if (pRaiseErrors) raise(err::Framework, "DELTREE", failure);
  return false;
}

std::string cls_FileTool::SEARCH(const std::string& pStartDir, const std::string& pFile, int32_t pMaxLevel,
                                 const Ref<cls_Process>& /*pProcess*/) {
  if (pMaxLevel == 0) return {};
  const std::string start = cls_StringURL::pathNorm(pStartDir);
  const Ref<cls_Collection> here = CONTENT(start + pFile, false, false, true, nullptr);
  if (here && here->count() > 0) return here->ITEM(1);
  std::string host;
  std::vector<std::string> subFolders;
  if (hostFolderOfPart(start, host)) {
    filetool::forEachEntry(host, [&](const filetool::Entry& e) {
      if (e.folder && !e.link) subFolders.push_back(start + e.name + "\\");
      return true;
    });
  }
  for (const std::string& sub : subFolders) {
    std::string found = SEARCH(sub, pFile, pMaxLevel - 1, nullptr);
    if (!found.empty()) return found;
  }
  return {};
}

// ---- folders ----

bool cls_FileTool::ISPATH(const std::string& pExpression) {
  try {
    if (pExpression.empty()) return false;
    // Asked of the folder itself, so the process's current folder never changes.
    const std::string host = path::toHost(cls_StringURL::pathNorm(pExpression));
    struct stat st {};
    return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(host.c_str(), X_OK) == 0;
  } catch (...) {
    return false;
  }
}

bool cls_FileTool::MAKEDIR(const std::string& pPath, bool pRaiseErrors) {
  bool lastFailed = false;
  for (size_t i = 0; i < pPath.size(); ++i) {
    if (!folderSeparator(pPath[i])) continue;
    const std::string prefix = pPath.substr(0, i + 1);
    if (prefix.size() >= 2 && prefix[prefix.size() - 2] == ':') continue;  // a drive root
    bool made = false;
    try {
      const std::string host = path::toHost(prefix);
      made = !host.empty() && ::mkdir(host.c_str(), 0777) == 0;
    } catch (...) {
    }
    if (!made && i + 1 == pPath.size()) lastFailed = true;
  }
  const bool there = ISPATH(pPath);
  // Only a folder that is missing at the end is an error; one that existed already is not.
  if (lastFailed && !there && pRaiseErrors) {
    raise(err::Framework, "FILE.MAKEDIR", "Directory '" + pPath + "' could not be created!");
  }
  return there;
}

bool cls_FileTool::REMOVEDIR(const std::string& pPath, bool pRaiseError) {
  try {
    const std::string host = path::toHost(pPath);
    if (!host.empty()) ::rmdir(host.c_str());
  } catch (...) {
  }
  if (!ISPATH(pPath)) return true;
  if (pRaiseError) raise(err::Framework, "FILE.REMOVEDIR", "Could not remove directory '" + pPath + "'");
  return false;
}

std::string cls_FileTool::TEMPDIR() { return temp::folder().windows; }

std::string cls_FileTool::SHORTNAME(const std::string& pFile) {
  const std::string host = path::toHost(pFile);
  struct stat st {};
  if (host.empty() || ::lstat(host.c_str(), &st) != 0) raise(err::InvalidCall);
  return pFile;
}

// ---- drives ----

double cls_FileTool::FREESPACE(const std::string& pDrive) {
  const auto d = presentDriveOf(driveLetterOf(pDrive));
  struct statvfs vfs {};
  if (!d || ::statvfs(d->hostRoot.c_str(), &vfs) != 0) return 0;
  return static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
}

bool cls_FileTool::DRIVEEXISTS(const std::string& pDriveLetter) {
  // The logical drive list: each root as letter, ":\" and a zero character.
  std::string list;
  for (const path::Drive& d : path::drives()) {
    list += d.letter;
    list += ":\\";
    list += '\0';
  }
  if (list.empty()) return false;
  return upper(list).find(upper(pDriveLetter)) != std::string::npos;
}

int32_t cls_FileTool::DRIVETYPE(const std::string& pDrive) {
  std::string text = pDrive;
  if (text.find(':') == std::string::npos) text += ':';
  text = text.substr(0, text.find(':')) + ":";
  if (text.size() != 2) return ID_DriveType_Unknown;
  const auto d = presentDriveOf(driveLetterOf(text));
  return d ? d->kind : ID_DriveType_Unknown;
}

std::string cls_FileTool::DRIVENAME(const std::string& pDrive) {
  const std::string root = pDrive.substr(0, pDrive.find('\0'));
  // The volume query answers only for a drive's root folder.
  if (root.size() != 3 || root[1] != ':' || !folderSeparator(root[2])) return {};
  const auto d = presentDriveOf(driveLetterOf(root));
  return d ? d->label : std::string();
}

Ref<cls_Collection> cls_FileTool::DRIVELIST(int32_t pDriveType) {
  auto list = make<cls_Collection>();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive = std::string(1, letter) + ":";
    const int32_t kind = DRIVETYPE(drive);
    if ((pDriveType == ID_DriveType_All || pDriveType == kind) && kind >= 2 && kind <= 9) list->add(drive);
  }
  return list;
}

std::string cls_FileTool::DRIVELETTERFREE(const std::string& pStartDrive) {
  const int start = pStartDrive.empty() ? 'A' : upperChar(static_cast<unsigned char>(pStartDrive[0]));
  for (int c = start + 1; c <= 'Z'; ++c) {
    const std::string drive = std::string(1, static_cast<char>(c)) + ":";
    if (!DRIVEEXISTS(drive)) return drive;
  }
  return {};
}

}  // namespace zrv::stavik
