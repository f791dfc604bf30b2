// The recent documents of a Linux desktop: the freedesktop.org bookmark file
// "recently-used.xbel" in $XDG_DATA_HOME (else ~/.local/share), which the desktop's file dialogs
// and file manager read.
//
// Adding an entry rewrites the file with one <bookmark> for the address: every entry already there
// for the same address is dropped (the new one keeps the first one's time of adding) and the new
// one goes last. An entry runs to its closing tag, or to the next entry's start when it has none,
// so a damaged entry never hides the ones after it. The rest of the file is kept byte for byte, so
// entries and metadata of other programs survive; the file is not otherwise read or checked. A
// file that does not look like a bookmark file (no <xbel ...> before the last </xbel>, or larger
// than 16 MiB) is left alone and nothing is added. The new file is written beside the old one
// (exclusive, 0600) and renamed over it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zrv::stavik::mdl_Shell {

struct RecentEntry {
  std::string href;      // the address, UTF-8 ("file:///home/ann/a%20b.txt", "https://...")
  std::string mimeType;  // "application/octet-stream", "inode/directory" ...
  std::string appName;   // the program that adds it
  std::string stamp;     // UTC, "2026-12-17T09:30:00.000000Z"
};

// The bookmark file's text with the entry added; nothing when `xbel` is not a bookmark file.
// An empty (or blank) text gives a new file holding the entry alone.
std::optional<std::string> hAddBookmark(std::string_view xbel, const RecentEntry& entry);
// Adds the entry to the user's bookmark file; true when the file holds it afterwards.
bool hAddRecent(const std::string& href, const std::string& mimeType);
// The user's bookmark file (host form); empty when there is no home.
std::string hRecentFile();
// A host path as a "file://" address, escaped as addresses are.
std::string hFileUri(std::string_view absoluteHostPath);

}  // namespace zrv::stavik::mdl_Shell
