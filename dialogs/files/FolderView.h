// The folder-view engine of the file dialog (and, with its own texts, of the folder dialog): one
// location at a time, real folders ("C:\Data\", "\\srv\pub\") and virtual places ("DESKTOP:\",
// "WORKSTATION:\", "FAVORITES:\", "NETHOOD:\" and the roots "USER:\", "SHARED:\", "SAMPLES:\",
// "DEFAULT:\" that resolve to folders), the back and forward history, the parent of each place,
// the entries of the location box, the rows of the file list with their keys, tags and sub-items,
// the count line and the search that filters the rows.
//
// The engine holds plain data; a form copies rows and entries into its list view and image combo
// and answers the few questions the engine asks through hooks (which pictures its image lists
// hold, whether a program file holds icons, how to show the not-ready message, what to do as the
// preview is cleared). Keeping it free of controls lets the folder dialog reuse it and lets tests
// drive it on temporary trees.
//
// On this platform drives are the path map's drive table (letter, kind 2-6, label); the desktop is
// the XDG desktop folder; a network folder "\\host\share\" is listed where the network root puts
// it, else it is not ready. A folder that answers ENOMEDIUM, EIO, ENOTCONN, EACCES or ETIMEDOUT
// is "not ready" with the host's text for the error: the engine shows the message and goes to the
// computer. Names beginning with "." are listed and counted like all others.
//
// A failing step (an entry whose key exists already, a picture that is missing) is skipped; no
// error of a single step leaves the engine.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace zrv::gorvan {

// One row of the file list. Sub-items: 1 size, 2 type, 3 date, 4 sort key ("A:" for folders and
// drives, "B:" for files).
struct FolderRow {
  std::string key;
  std::string text;
  std::string icon;       // large-icon key
  std::string smallIcon;  // small-icon key
  std::string tag;        // a location for rows that a double-click opens; empty for files
  std::string sub[4];
  bool ghosted = false;   // shown dimmed: a share whose name holds "$"
};

// One entry of the location box.
struct FolderBoxEntry {
  std::string key;
  std::string text;
  std::string image;
  int level = 0;
};

// A share of a computer as the network gives it: its name and its remark (the name when the
// share has none).
struct NetworkShare {
  std::string name;
  std::string remark;
};

// A folder favourite as the location box and the favourites view show it.
struct FolderFavorite {
  std::string url;
  std::string text;
  std::string icon;
};

class FolderView {
 public:
  FolderView();

  // --- Set by the dialog before the first navigation -----------------------------------------
  bool german = false;  // the texts' language; the constructor takes the user's
  std::string userFolder, sharedFolder, samplesFolder, defaultFolder;
  std::string filePattern = "*.*";  // masks separated by ";"
  std::vector<FolderFavorite> appFavorites, userFavorites;
  // The folder dialog's listing: sub-folders only, no files and no count line.
  bool foldersOnly = false;

  // The network's enumerations: the domains and workgroups, the computers of one, the shares of
  // a computer (empty when it cannot be asked). Unset: the file service's network object.
  std::function<std::vector<std::string>()> networkDomains;
  std::function<std::vector<std::string>(const std::string& domain)> networkHosts;
  std::function<std::vector<NetworkShare>(const std::string& computer)> networkShares;

  // Pictures of the 32-pixel image list: whether a key exists and the picture's tag (the type
  // description of an "EXT." picture). Unset: no picture at all.
  std::function<bool(const std::string& key)> hasPicture;
  std::function<std::string(const std::string& key)> pictureTag;
  // A program file's icon count and the storing of its first icon under "OWN." and the name in
  // upper case (the form draws it into both image lists). Unset: programs have no icons.
  std::function<int(const std::string& file)> iconCount;
  std::function<void(const std::string& key, const std::string& file)> addOwnIcon;
  // A favourite's icon made known to the image lists before its entry or row is added.
  std::function<void(const std::string& icon)> addIcon;
  // Reads the first entry of a host folder; returns 0 or the error number. Unset: opendir/readdir.
  // A folder that does not exist (ENOENT, ENOTDIR) is no error: it lists nothing.
  std::function<int(const std::string& hostFolder)> probe;
  // Shows the not-ready message (the form uses ERRMSG with the empty title).
  std::function<void(const std::string& message)> showMessage;
  // Called as each navigation starts, to empty the preview area.
  std::function<void()> clearPreview;
  // Called with the name that a navigation puts into the name box.
  std::function<void(const std::string& name)> setFilename;
  // Called as the listing empties the search box (pKeepSearch False).
  std::function<void()> clearSearch;
  // Asks for one line of text (the form uses INPBOX): the prompt, the title and the preset; the
  // empty text for no answer. Unset: no answer.
  std::function<std::string(const std::string& prompt, const std::string& title, const std::string& preset)> askText;

  // --- Navigation -----------------------------------------------------------------------------
  // "PREVIOUS:\" and "NEXT:\" walk the history; every other location is appended to it.
  void hGoFolder(const std::string& pFolder, bool pFromSidebar = false, const std::string& pFilename = {});
  // Lists the current location again; the location box is rebuilt only when it changed.
  void hUpdateFolder(bool pKeepSearch);
  // The search box's text changed: filters the rows (listing again first when the text does not
  // extend the last one).
  void search(const std::string& pText);
  // The count line's link: every file again.
  void hShowAll();
  // One level up; nothing at the top.
  void hFolderUp();
  // Asks for a name and makes that folder in the current location (the desktop's folder for
  // "DESKTOP:\", the user folder for "USER:\"), then goes there; an existing folder of that name
  // is gone to without a message. A location that is no folder is refused, and so is a name that
  // is not one folder name ("\", "/", "." or ".."), with the message that the folder could not be
  // made.
  void hCreateFolder();

  // --- State ----------------------------------------------------------------------------------
  const std::string& folder() const { return folder_; }
  const std::string& drive() const { return drive_; }
  const std::string& parent() const { return parent_; }
  const std::vector<std::string>& history() const { return history_; }
  const std::vector<std::string>& forward() const { return forward_; }
  const std::vector<FolderRow>& rows() const { return rows_; }
  const std::vector<FolderBoxEntry>& box() const { return box_; }
  // Index into box() of the selected entry, -1 for none.
  int boxSelected() const { return boxSelected_; }
  // The count line as the label's TEXT; a "SHOWALL" link marked with <A HREF='SHOWALL'>.
  const std::string& countLine() const { return countLine_; }
  // Count of listings so far and of location-box rebuilds (the form refreshes only what changed).
  int listings() const { return listings_; }
  int boxBuilds() const { return boxBuilds_; }
  const std::string& lastSearch() const { return lastSearch_; }
  // The domain or workgroup shown last; a network folder takes the network's first when empty.
  const std::string& domain() const { return domain_; }

  // --- Helpers the dialogs share --------------------------------------------------------------
  std::string local(const char* pGerman, const char* pEnglish) const { return german ? pGerman : pEnglish; }
  // The drive's type as the platform's drive query gives it (0 none, 2-6 from the drive table).
  static int hDriveType(char pLetter);
  // The volume label of the drive's root; empty when it has none.
  static std::string hVolumeName(const std::string& pDrive);
  // "share auf server" for a network drive whose host folder reaches a share, else the generic
  // network-drive text.
  std::string hNetworkDriveText(const std::string& pDrive) const;
  // The drive's display name by the drive table; pComputerList picks the computer view's
  // spelling of the removable drive.
  std::string hDriveName(char pLetter, int pType, bool pComputerList) const;
  static const char* hDriveImage(int pType);
  // Whether the text holds "?" or "*".
  static bool hHasWildcard(const std::string& pText);
  // The quick-info line of a clicked row: "Typ: " and its type, then the size and the date, each
  // behind its German label, where the row's text for it is not "-" (the same words in every
  // language).
  static std::string hQuickInfo(const FolderRow& pRow);
  // Whether a click on the row puts its text into the name box: file and favourite rows do,
  // rows of locations (a tag ending in "\") leave the box as it is.
  static bool hNamesFile(const FolderRow& pRow);
  // The host's text for an errno, as the not-ready message shows it.
  static std::string hErrorText(int pError);

 private:
  void hFillBox(const std::vector<std::string>& pPieces);
  void addBox(const std::string& pKey, const std::string& pText, const std::string& pImage, int pLevel);
  bool addRow(FolderRow pRow);
  void listDesktop();
  void listFavorites();
  void listComputer();
  // The neighbourhood's three levels below "NETHOOD:\" (domains, computers, shares).
  void listNeighbourhood(bool pRebuild);
  // A network folder's place under its domain and computer: box entries and parent.
  void placeNetworkFolder(bool pRebuild);
  void selectBoxEntry();
  std::vector<std::string> domains() const;
  // False when the folder was not ready (the engine has gone to the computer then).
  bool listRealFolder(const std::string& pFolder);
  void fileIcon(const std::string& pFull, bool pRegular, std::string& rKey, std::string& rType);

  std::string folder_, drive_, parent_, lastFolder_, lastSearch_, countLine_, domain_;
  std::vector<std::string> history_, forward_;
  std::vector<FolderRow> rows_;
  std::unordered_set<std::string> rowKeys_;
  std::vector<FolderBoxEntry> box_;
  int boxSelected_ = -1;
  int listings_ = 0;
  int boxBuilds_ = 0;
};

}  // namespace zrv::gorvan
