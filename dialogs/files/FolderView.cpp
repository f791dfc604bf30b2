/*
 * Turns a location text such as "C:\Docs\" or "DESKTOP:\" into the rows, the location box and the
 * count line of a dialog. hGoFolder keeps the history, resolves virtual names and stores the
 * location; hUpdateFolder then clears the rows, works out the folder-up target and picks the
 * listing by the location's root. The listings add rows through addRow, which keeps rows_ and
 * rowKeys_ in step. search narrows the rows the last listing left, and hCreateFolder ends in
 * hGoFolder again. The disk is read through host paths, while the rows carry Windows paths.
 */
#include "dialogs/files/FolderView.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/PathMap.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"

namespace zrv::gorvan {

namespace {

using URL = stavik::cls_StringURL;

// Cuts blanks and tabs only. The second loop stops at b, so a text of nothing but blanks gives an
// empty string.
std::string fvTrim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The collection's own rule for appended texts: trimmed, empty ones and ones the list holds
// (without regard to case) are not added.
void fvAppendUnique(std::vector<std::string>& list, const std::string& text) {
  const std::string t = fvTrim(text);
  if (t.empty()) return;
  for (const std::string& have : list)
    if (equalsNoCase(have, t)) return;
  list.push_back(t);
}

// Empty pieces are kept, and hFillBox counts on it: "C:\A\" split at the backslash gives "C:", "A"
// and "", three pieces. An empty text gives one empty piece.
std::vector<std::string> fvSplit(const std::string& text, char at) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    const size_t next = text.find(at, from);
    pieces.push_back(text.substr(from, next == std::string::npos ? std::string::npos : next - from));
    if (next == std::string::npos) break;
    from = next + 1;
  }
  return pieces;
}

// Empty masks are passed over, so an empty file pattern matches no file at all instead of showing
// everything.
bool fvMatchesAny(const std::string& name, const std::vector<std::string>& masks) {
  for (const std::string& mask : masks)
    if (!mask.empty() && path::matchMask(name, mask)) return true;
  return false;
}

// Answers 0 for a folder that can be read and otherwise the system's error number. A folder that
// does not exist also gives 0: it lists as empty, while other errors send the user back to the
// workstation.
int fvDefaultProbe(const std::string& hostFolder) {
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) return (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
  // readdir returns null both at the end of a folder and on an error, and only errno tells them
  // apart, so it must be cleared first. It is read before closedir, which may change it.
  errno = 0;
  const int error = ::readdir(dir) == nullptr ? errno : 0;
  ::closedir(dir);
  return error;
}

// What the listing needs to know of a directory entry. Pipes, devices and sockets have neither
// flag set; they are listed as files, but are not opened for an icon.
struct FvEntry {
  std::string name;  // 1252
  bool folder = false;
  bool regular = false;
};

// One scan of the folder: the sub-folders and the files, each sorted by name as the platform's
// directory search hands them out.
std::vector<FvEntry> fvScan(const std::string& hostFolder) {
  std::vector<FvEntry> entries;
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) return entries;
  std::string base = hostFolder;
  if (base.empty() || base.back() != '/') base += '/';
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    FvEntry entry;
    if (e->d_type == DT_DIR || e->d_type == DT_REG) {
      entry.folder = e->d_type == DT_DIR;
      entry.regular = e->d_type == DT_REG;
    } else {
      // Links and file systems that do not tell the kind: ask for what the entry leads to.
      struct stat st {};
      // stat follows a link, so a link to a folder is listed as a folder. If its target is gone,
      // lstat describes the link itself, which then appears among the files. An entry that
      // vanished meanwhile fails both calls and is skipped.
      if (::stat((base + e->d_name).c_str(), &st) != 0 && ::lstat((base + e->d_name).c_str(), &st) != 0) continue;
      entry.folder = S_ISDIR(st.st_mode);
      entry.regular = S_ISREG(st.st_mode);
    }
    // Names leave the host's UTF-8 here; from this point on, comparing, matching and display work
    // on the 1252 text.
    entry.name = fromUtf8(e->d_name);
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  // readdir promises no order, so the sort is what makes the list steady from one relisting to the
  // next.
  std::sort(entries.begin(), entries.end(),
            [](const FvEntry& a, const FvEntry& b) { return compareNoCase(a.name, b.name) < 0; });
  return entries;
}

}  // namespace

FolderView::FolderView() : german(stavik::mdl_Tools::hLocalText("1", "0") == "1") {}

// ---------------------------------------------------------------------------------------------
// Helpers

int FolderView::hDriveType(char pLetter) {
  // Callers take kinds 2 to 6 as drives to show. The 1 for an unmapped letter lies outside that
  // range and so keeps the letter out of the box and the computer list.
  const auto d = path::drive(pLetter);
  if (!d) return 1;  // the platform's "no root directory"
  return d->kind;
}

// Looks at the first character only, so "D:" and "D:\" give the same label. A missing drive and a
// drive without a label both give "", and hDriveName then uses a general word.
std::string FolderView::hVolumeName(const std::string& pDrive) {
  if (pDrive.empty()) return {};
  const auto d = path::drive(pDrive[0]);
  return d ? d->label : std::string();
}

// Builds the text from the network path behind the drive: for "\\srv\data" the server is "srv" and
// the result "data auf srv". If the drive is not remote or its path cannot be found, the general
// word is returned.
std::string FolderView::hNetworkDriveText(const std::string& pDrive) const {
  std::string unc;
  if (!pDrive.empty())
    if (const auto d = path::drive(pDrive[0]); d && d->kind == path::kRemote)
      unc = stavik::cls_FileToolNetwork::uncOfHostFolder(d->hostRoot);
  if (unc.empty()) return local("Netzwerklaufwerk", "Network drive");
  std::string server = unc.substr(0, 2) == "\\\\" ? unc.substr(2) : std::string();
  if (const size_t cut = server.find('\\'); cut != std::string::npos) server.resize(cut);
  return URL::pathLast(unc + "\\") + " auf " + server;
}

// Joins a name and the letter: drive D of kind 3 with the label DATA gives "DATA (D:)", without a
// label "Festplatte (D:)" or "Harddisk (D:)". Removable drives are named without reading their
// label.
std::string FolderView::hDriveName(char pLetter, int pType, bool pComputerList) const {
  const std::string drive = std::string(1, pLetter) + ":";
  std::string name;
  switch (pType) {
    case 2:
      name = german ? "Wechseldatentr\xE4ger" : (pComputerList ? "Removable drive" : "Removeable drive");
      break;
    case 3:
      name = hVolumeName(drive);
      if (name.empty()) name = local("Festplatte", "Harddisk");
      break;
    case 4:
      name = hNetworkDriveText(drive);
      if (name.empty()) name = local("Netzwerklaufwerk", "Network drive");
      break;
    case 5:
      name = hVolumeName(drive);
      if (name.empty()) name = "CD";
      break;
    case 6:
      name = hVolumeName(drive);
      if (name.empty()) name = local("Speicherlaufwerk", "RAM drive");
      break;
    default:
      break;
  }
  return name + " (" + drive + ")";
}

// Gives the picture key for the kinds that hDriveType's callers let through; other kinds get an
// empty key.
const char* FolderView::hDriveImage(int pType) {
  switch (pType) {
    case 2: return "DRIVE.REMOVABLE";
    case 3: return "DRIVE.HDD";
    case 4: return "DRIVE.NET";
    case 5: return "DRIVE.CD";
    case 6: return "DRIVE.RAM";
    default: return "";
  }
}

bool FolderView::hHasWildcard(const std::string& pText) {
  return pText.find_first_of("?*") != std::string::npos;
}

// A "-" marks a value that does not apply, and its part is left out. A folder row has it for size
// and date, so its text is just "Typ: Ordner" in German.
std::string FolderView::hQuickInfo(const FolderRow& pRow) {
  std::string info = "Typ: " + pRow.sub[1];
  if (pRow.sub[0] != "-") info += ", Gr\xF6\xDF" "e: " + pRow.sub[0];
  if (pRow.sub[2] != "-") info += ", Letzte \xC4nderung: " + pRow.sub[2];
  return info;
}

// Goes by the tag: folder, drive and virtual rows carry one with a trailing backslash, while file
// rows leave it empty.
bool FolderView::hNamesFile(const FolderRow& pRow) { return pRow.tag.empty() || pRow.tag.back() != '\\'; }

std::string FolderView::hErrorText(int pError) { return fromUtf8(std::strerror(pError)); }

// ---------------------------------------------------------------------------------------------
// Navigation

void FolderView::hGoFolder(const std::string& pFolder, bool /*pFromSidebar*/, const std::string& pFilename) {
  // The preview belongs to the old selection, so it is cleared before the target is known, even if
  // a step back or forward then finds nowhere to go.
  if (clearPreview) clearPreview();
  if (!pFilename.empty() && setFilename) setFilename(pFilename);

  std::string target;
  if (pFolder == "PREVIOUS:\\") {
    // The last history entry is the current place, so a step back needs two. With the history A, B
    // the step puts B on the forward list, leaves A in the history and goes to A.
    if (history_.size() < 2) return;
    fvAppendUnique(forward_, history_.back());
    target = history_[history_.size() - 2];
    history_.pop_back();
  } else if (pFolder == "NEXT:\\") {
    if (forward_.empty()) return;
    // Undoes a step back: the place leaves the forward list and joins the history again.
    target = forward_.back();
    forward_.pop_back();
    fvAppendUnique(history_, target);
  } else {
    // A fresh choice starts a new branch, so the places ahead no longer apply.
    forward_.clear();
    // The history gets the name as it was passed, before it is resolved below. Going back to
    // "USER:\" therefore uses the user folder that is set at that time.
    fvAppendUnique(history_, pFolder);
    target = pFolder;
  }

  // Exchanges the names that stand for a real folder for its path; the other virtual names stay
  // and are matched by root in hUpdateFolder.
  if (target == "USER:\\") target = userFolder;
  else if (target == "SHARED:\\") target = sharedFolder;
  else if (target == "SAMPLES:\\") target = samplesFolder;
  else if (target == "DEFAULT:\\") target = defaultFolder;
  if (target.find("FAVORITES:\\") != std::string::npos) {
    // A favourite chosen in the box comes as "FAVORITES:\C:\Docs\". The first ":\" stands at 9, so
    // the text from 11 on, "C:\Docs\", is the target. The plain "FAVORITES:\" ends at 11 and stays
    // as it is.
    const size_t at = target.find(":\\");
    if (at + 2 < target.size()) target = target.substr(at + 2);
  }

  folder_ = target;
  // Both members have to be set before the update, which reads the location and, while filling the
  // box, the drive.
  drive_ = URL::drive(target);
  hUpdateFolder(false);
}

void FolderView::hUpdateFolder(bool pKeepSearch) {
  if (folder_.empty()) return;
  // Relisting the same location leaves the box and its selection alone; a new location rebuilds
  // them.
  const bool rebuild = folder_ != lastFolder_;
  lastFolder_ = folder_;
  ++listings_;
  if (rebuild) {
    box_.clear();
    boxSelected_ = -1;
  }
  // Rows and keys are cleared together: a key left behind would make addRow refuse the row of that
  // name in the new listing.
  rows_.clear();
  rowKeys_.clear();
  // search() relists while the user is typing and passes true, so the text being typed is not
  // wiped out.
  if (!pKeepSearch && clearSearch) clearSearch();

  const std::vector<std::string> pieces = fvSplit(folder_, '\\');
  if (rebuild) {
    ++boxBuilds_;
    hFillBox(pieces);
  }

  const size_t firstSlash = folder_.find('\\');
  // For "C:\Docs\" the root is "C:\", for "DESKTOP:\" the whole text. A network path starts with a
  // backslash, so its root is just "\" and it ends up in the last branch as a real folder.
  const std::string root = folder_.substr(0, firstSlash) + "\\";

  // The following lines correct this first answer, and the later ones win: a drive root leads up
  // to the workstation, the user's folder to the desktop. The branches below set it once more for
  // most of the virtual places.
  parent_ = URL::pathExceptLast(folder_);
  if (folder_.size() == 3 && folder_.compare(1, 2, ":\\") == 0) parent_ = "WORKSTATION:\\";
  if (!userFolder.empty() && upper(folder_) == upper(userFolder)) parent_ = "DESKTOP:\\";
  // A network folder is placed under its domain and computer before it is listed as a folder.
  if (folder_.compare(0, 2, "\\\\") == 0) placeNetworkFolder(rebuild);
  if (rebuild && root != "NETHOOD:\\") selectBoxEntry();

  if (root == "WORKSTATION:\\") {
    parent_ = "DESKTOP:\\";
    listComputer();
  } else if (root == "NETHOOD:\\") {
    listNeighbourhood(rebuild);
  } else if (root == "DESKTOP:\\") {
    // The desktop is the top of the tree; an empty parent makes hFolderUp do nothing.
    parent_.clear();
    listDesktop();
  } else if (root == "FAVORITES:\\") {
    // The list is its own parent. FolderTools::hDeleteSelected recognises the favourites by this
    // value, so it must not change alone.
    parent_ = "FAVORITES:\\";
    listFavorites();
  } else {
    listRealFolder(folder_);
  }
}

// ---------------------------------------------------------------------------------------------
// Location box

void FolderView::addBox(const std::string& pKey, const std::string& pText, const std::string& pImage, int pLevel) {
  for (const FolderBoxEntry& e : box_)
    if (e.key == pKey) return;  // a key that exists already: the step is skipped
  box_.push_back({pKey, pText, pImage, pLevel});
}

// Fills the box from top to bottom in the order shown; the number is the entry's depth in the
// tree. The open folder's path is set in right behind its drive, so it appears below it.
void FolderView::hFillBox(const std::vector<std::string>& pPieces) {
  if (!appFavorites.empty() || !userFavorites.empty()) {
    addBox("FAVORITES:\\", local("Favoriten", "Favorites"), "FAVORITES", 0);
    for (const auto* list : {&appFavorites, &userFavorites})
      for (const FolderFavorite& f : *list) {
        // The icon is offered to the dialog before the entry that refers to it is added.
        if (addIcon) addIcon(f.icon);
        // The prefix keeps a favourite's key apart from the same folder's key further down;
        // hGoFolder cuts it off again.
        addBox("FAVORITES:\\" + f.url, f.text, f.icon.empty() ? "FAVORITE" : f.icon, 1);
      }
  }
  addBox("DESKTOP:\\", "Desktop", "DESKTOP", 0);
  addBox("USER:\\", local("Eigene Dateien", "My files"), "USER", 1);
  if (!sharedFolder.empty()) addBox("SHARED:\\", local("Gemeinsame Dateien", "Shared files"), "USERS", 1);
  if (!samplesFolder.empty()) addBox("SAMPLES:\\", local("Beispiele", "Examples"), "SAMPLES", 1);
  addBox("WORKSTATION:\\", local("Arbeitsplatz", "Workstation"), "WORKSTATION", 1);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int type = hDriveType(letter);
    if (type >= 2 && type <= 6)
      addBox(std::string(1, letter) + ":\\", hDriveName(letter, type, false), hDriveImage(type), 2);
    // A folder below the root has at least three pieces, counting the empty one behind the last
    // backslash. "C:\" has two and needs no further steps.
    if (pPieces.size() >= 3 && upper(std::string(1, letter) + ":") == upper(drive_)) {
      std::string running = drive_ + "\\";
      // For "C:\A\B\" the pieces are "C:", "A", "B" and "". Step 1 adds "C:\A\" as CLOSED at level
      // 3; at step 2, 2 + 2 equals the four pieces, so "C:\A\B\" is the OPEN one at level 4. The
      // empty last piece is not reached.
      for (size_t k = 1; k + 1 < pPieces.size(); ++k) {
        running += pPieces[k] + "\\";
        addBox(upper(running), pPieces[k], k + 2 == pPieces.size() ? "OPEN" : "CLOSED", static_cast<int>(k) + 2);
      }
    }
  }
  addBox("NETHOOD:\\", local("Netzwerk", "Network"), "NETHOOD", 1);
}

void FolderView::selectBoxEntry() {
  // Folder keys are upper case already; a computer's or domain's key keeps the network's
  // spelling, so the comparison does not care for case.
  const std::string selected = upper(folder_);
  // Stays -1 when the box has no entry for the location. The first match wins.
  boxSelected_ = -1;
  for (size_t i = 0; i < box_.size(); ++i)
    if (upper(box_[i].key) == selected) {
      boxSelected_ = static_cast<int>(i);
      break;
    }
}

// ---------------------------------------------------------------------------------------------
// Listings

bool FolderView::addRow(FolderRow pRow) {
  // The set decides before the row is stored. Callers raise their counts only on true, so a
  // refused row is not counted.
  if (!rowKeys_.insert(pRow.key).second) return false;  // a key that exists already
  rows_.push_back(std::move(pRow));
  return true;
}

void FolderView::listDesktop() {
  // Key and tag are the same virtual name here, ready to be passed to hGoFolder.
  auto virtualRow = [this](const char* key, std::string text, const char* icon) {
    FolderRow row;
    row.key = row.tag = key;
    row.text = std::move(text);
    row.icon = row.smallIcon = icon;
    addRow(std::move(row));
  };
  virtualRow("USER:\\", local("Eigene Dateien", "My files"), "USER");
  if (!sharedFolder.empty()) virtualRow("SHARED:\\", local("Gemeinsame Dateien", "Shared files"), "USERS");
  if (!samplesFolder.empty()) virtualRow("SAMPLES:\\", local("Beispiele", "Examples"), "SAMPLES");
  virtualRow("WORKSTATION:\\", local("Arbeitsplatz", "Workstation"), "WORKSTATION");
  virtualRow("NETHOOD:\\", local("Netzwerkumgebung", "Network"), "NETHOOD");
  const std::string desktop = URL::pathNorm(folders::windowsPath(SpecialFolder::Desktop));
  // The real desktop's content is added behind the virtual rows, since listRealFolder does not
  // clear the list. If that folder cannot be read, listRealFolder has already moved to the
  // workstation, so nothing may follow this call.
  if (!desktop.empty()) listRealFolder(desktop);
}

void FolderView::listFavorites() {
  for (const auto* list : {&appFavorites, &userFavorites})
    for (const FolderFavorite& f : *list) {
      if (addIcon) addIcon(f.icon);
      FolderRow row;
      row.key = f.url;
      row.text = f.text;
      row.smallIcon = f.icon.empty() ? "FAVORITE" : f.icon;
      row.icon = row.smallIcon;
      // The large icon comes from the small one's path: "Ico\16\A.ico" becomes "Ico\32\A.ico".
      // Searching on from at + 3 steps over the part just replaced.
      for (size_t at = row.icon.find("16\\"); at != std::string::npos; at = row.icon.find("16\\", at + 3))
        row.icon.replace(at, 3, "32\\");
      addRow(std::move(row));
    }
  // Counts the rows rather than the two lists, so a folder kept in both stores counts once.
  countLine_ = std::to_string(rows_.size()) + local(" favorisierte Ordner", " favorites");
}

void FolderView::listComputer() {
  int count = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int type = hDriveType(letter);
    if (type < 2 || type > 6) continue;
    FolderRow row;
    row.key = row.tag = std::string(1, letter) + ":\\";
    row.text = hDriveName(letter, type, true);
    row.icon = row.smallIcon = hDriveImage(type);
    // "A:" for folders and drives sorts before the "B:" of files. rowPath in FolderTools also
    // reads "B:" as the mark of a file, so the prefixes have to stay as they are.
    row.sub[3] = "A:" + std::string(1, letter) + ":";
    if (addRow(std::move(row))) ++count;
  }
  countLine_ = std::to_string(count) + local(" Objekte im Arbeitsplatz", " Objects in my computer");
}

// Answers through rKey and rType. Programs may have an icon of their own; other files share one
// picture per extension, whose tag, if it can be asked, supplies the type text.
void FolderView::fileIcon(const std::string& pFull, bool pRegular, std::string& rKey, std::string& rType) {
  const std::string ext = upper(URL::postfix(pFull));
  rKey.clear();
  if (ext != "EXE" && ext != "COM") {
    rType = local("Unbekannt", "Unknown");
    const std::string extKey = "EXT." + ext;
    if (hasPicture && hasPicture(extKey)) {
      rKey = extKey;
      if (pictureTag) rType = pictureTag(extKey);
    } else {
      // The extension's picture is not there yet, so the row gets this key in its place, provided
      // the dialog has such a picture; otherwise the last line of the method turns it into "FILE".
      rKey = "WAITLOAD";
    }
  } else {
    rType = local("Anwendung", "Application");
    // iconCount is given the file itself, so it is called for regular files only. A program
    // without icons, or a dialog that cannot count them, gets the common program picture.
    const int icons = pRegular && iconCount ? iconCount(pFull) : 0;
    if (icons < 1) {
      rKey = "FILE.BIN";
    } else {
      // The key contains the full path, because two programs of the same name in different folders
      // may have different icons. A picture that is present already is not added again.
      rKey = "OWN." + upper(pFull);
      if (addOwnIcon && !(hasPicture && hasPicture(rKey))) addOwnIcon(rKey, pFull);
    }
  }
  if (rKey.empty()) rKey = "FILE." + ext;
  // Has to be last, after a program's own icon may have been added: a key without a picture
  // becomes "FILE", so the row does not refer to a picture that is missing.
  if (!(hasPicture && hasPicture(rKey))) rKey = "FILE";
}

// Adds the folder's content to the rows already there. False means the folder could not be read
// and the view has gone to the workstation; the rows are then those of the workstation.
bool FolderView::listRealFolder(const std::string& pFolder) {
  const std::string folder = URL::pathNorm(pFolder);
  // Only a drive path or a network path names a folder; any other text (a relative or rooted
  // name) would be read against the host's current folder, so it lists nothing, like a folder
  // that does not exist.
  const bool drivePath = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                         folder.compare(1, 2, ":\\") == 0;
  const bool networkPath = folder.compare(0, 2, "\\\\") == 0;
  const std::string host = drivePath || networkPath ? path::toHost(folder) : std::string();
  int error = 0;
  if (!drivePath && !networkPath) {
    // nothing to read
  } else if (host.empty()) {
    // A drive that is not mapped, or a network path that no network root reaches.
    error = folder.compare(0, 2, "\\\\") == 0 ? ENOTCONN : ENOMEDIUM;
  } else {
    // The probe runs before the scan because fvScan gives an empty list for an unreadable folder
    // and could not tell that from an empty one.
    error = probe ? probe(host) : fvDefaultProbe(host);
  }
  if (error != 0) {
    const std::string message =
        local("Das ausgew\xE4hlte Laufwerk ist nicht bereit: ", "The selected drive is not ready: ") + hErrorText(error);
    if (showMessage) showMessage(message);
    // Listing the workstation does not come back to this method, so the fallback cannot run in a
    // circle.
    hGoFolder("WORKSTATION:\\");
    return false;
  }

  std::vector<std::string> masks;
  for (const std::string& mask : fvSplit(filePattern, ';')) masks.push_back(fvTrim(mask));
  int files = 0, matching = 0, subFolders = 0;
  const std::vector<FvEntry> entries = host.empty() ? std::vector<FvEntry>() : fvScan(host);
  // Goes through the same scan twice, so that folders stand before files, both in the sorted
  // order.
  for (const FvEntry& e : entries) {
    if (!e.folder) continue;
    const std::string full = folder + e.name + "\\";
    FolderRow row;
    // The key ignores letter case. Where the host allows both "Docs" and "docs" in one folder, the
    // first one gets the row and addRow refuses the second.
    row.key = upper(full);
    row.text = URL::pathLast(full);
    row.icon = row.smallIcon = "CLOSED";
    row.tag = full;
    row.sub[0] = "-";
    row.sub[1] = local("Ordner", "Folder");
    row.sub[2] = "-";
    row.sub[3] = "A:" + full;
    if (addRow(std::move(row))) ++subFolders;
  }
  for (const FvEntry& e : entries) {
    if (e.folder || foldersOnly) continue;
    // Counted before the masks are tried, so that files minus matching gives the number of hidden
    // files further down.
    ++files;
    if (!fvMatchesAny(e.name, masks)) continue;
    const std::string full = folder + e.name;
    FolderRow row;
    row.key = upper(full);
    row.text = URL::file(full);
    std::string type;
    // Only regular files are opened for their icons: a pipe or a device would block the listing.
    fileIcon(full, e.regular, row.icon, type);
    row.smallIcon = row.icon;
    row.sub[1] = type;
    row.sub[3] = "B:" + full;
    if (addRow(std::move(row))) ++matching;
  }

  if (foldersOnly) return true;  // the folder dialog has no count line
  // One match gives "1 Datei", three give "3 Dateien"; zero takes the plural as well.
  const std::string fileWord = std::to_string(matching) + local(" Datei", " file") +
                               (matching == 1 ? std::string() : local("en", "s"));
  if (matching > 0 && subFolders > 0)
    countLine_ = fileWord + local(" und ", " and ") + std::to_string(subFolders) + local(" Ordner", " folders");
  else if (subFolders > 0)
    countLine_ = std::to_string(subFolders) + local(" Ordner", " folders");
  else
    countLine_ = fileWord;  // also "0 Dateien": the previous folder's count is never kept
  // With 10 files of which 4 match, the line ends in "6 ausgeblendete Dateien" as a link.
  if (matching < files)
    countLine_ += ", <A HREF='SHOWALL'>" + std::to_string(files - matching) +
                  local(" ausgeblendete Dateien", " hidden files") + "</A>";
  return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

void FolderView::hShowAll() {
  // Changes the pattern itself, so the folders visited afterwards are shown unfiltered too, until
  // the pattern is set again.
  filePattern = "*.*";
  hUpdateFolder(false);
}

void FolderView::hFolderUp() {
  // Goes through hGoFolder, so the step up joins the history and can be undone with a step back.
  if (!parent_.empty()) hGoFolder(parent_);
}

void FolderView::hCreateFolder() {
  auto isFolder = [](const std::string& windowsPath) {
    const std::string host = path::toHost(windowsPath);
    std::error_code ec;
    // The error code overload answers false on a failure instead of throwing. An unmapped path has
    // an empty host path and is not a folder either.
    return !host.empty() && std::filesystem::is_directory(host, ec);
  };
  const bool drivePath = folder_.size() >= 3 && folder_.compare(1, 2, ":\\") == 0;
  const bool networkPath = folder_.compare(0, 2, "\\\\") == 0;
  // Besides the two virtual places, only an existing drive or network folder may take a new one.
  // The favourites, the workstation and the network list are refused before a name is asked for.
  if (folder_ != "USER:\\" && folder_ != "DESKTOP:\\" && !((drivePath || networkPath) && isFolder(folder_))) {
    if (showMessage) showMessage(local("Hier k\xF6nnen Sie keine Ordner anlegen!", "You can not create a new folder here!"));
    return;
  }
  const std::string name =
      askText ? askText(local("Geben Sie den Namen f\xFCr den neuen Ordner ein:", "Enter the name for the new folder"),
                        local("Ordner anlegen:", "Create folder"), local("Neuer Ordner", "New folder"))
              : std::string();
  // An aborted question and an unset hook both give an empty name and end here without a message.
  if (name.empty()) return;
  std::string base;
  if (folder_ == "DESKTOP:\\") base = URL::pathNorm(folders::windowsPath(SpecialFolder::Desktop));
  else if (folder_ == "USER:\\") base = userFolder;
  else base = folder_;
  // The answer names one folder here; a path in it would make a folder elsewhere.
  const bool oneName = name.find_first_of("\\/") == std::string::npos && name != "." && name != "..";
  const std::string target = URL::pathNorm(base) + name + "\\";
  if (oneName && !base.empty()) {
    const std::string host = path::toHost(target);
    std::error_code ec;
    // Creates one level only. The error code is not looked at: the test that follows decides, so a
    // folder that exists already is entered just like a new one, while a file of that name leads
    // to the message.
    if (!host.empty()) std::filesystem::create_directory(host, ec);
    if (isFolder(target)) {
      hGoFolder(target);
      return;
    }
  }
  if (showMessage)
    showMessage(local("Der Ordner konnte nicht angelegt werden. Entweder besteht schon ein Ordner mit dem gleichen "
                      "Namen oder Sie haben keine Schreibberechtigung in diesem Ordner.",
                      "The folder could not be created. Either there is already a folder with this name or you do "
                      "not have the privileges to create folders here."));
}

// ---------------------------------------------------------------------------------------------
// Search

void FolderView::search(const std::string& pText) {
  // A text that continues the last one can only narrow the result, so filtering the remaining rows
  // is enough: "ab" to "abc" needs no reading. After "abc" to "ab", or a different start, the rows
  // taken out before are needed again.
  if (pText.size() < lastSearch_.size() || pText.compare(0, lastSearch_.size(), lastSearch_) != 0)
    hUpdateFolder(true);
  lastSearch_ = pText;
  std::string pattern = pText;
  // Makes the text match in the middle of a name: "rep" and "rep*" both become "*rep*". An empty
  // text becomes "*", so the back() that follows has a character to look at.
  if (pattern.empty() || pattern.front() != '*') pattern.insert(0, "*");
  if (pattern.back() != '*') pattern += "*";
  // Rows that do not match leave the list; the others keep their order.
  const auto gone = std::stable_partition(rows_.begin(), rows_.end(), [&pattern](const FolderRow& row) {
    return stavik::cls_String::match(row.text, pattern, true);
  });
  // The partition keeps the rejected rows whole behind the others, so their keys can still be
  // read; with remove_if they might have been moved from. The keys have to go too, or a later
  // addRow of such a row would be refused.
  for (auto it = gone; it != rows_.end(); ++it) rowKeys_.erase(it->key);
  rows_.erase(gone, rows_.end());
  // Without a real search text the count line of the listing remains; otherwise it names the
  // number of hits and the pattern used.
  if (pText.empty() || pattern == "**") return;
  countLine_ = std::to_string(rows_.size()) + " Treffer f\xFCr " + pattern;
}

}  // namespace zrv::gorvan
