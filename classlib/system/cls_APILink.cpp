// Link folders and link files; see cls_APILink.h.
#include "classlib/system/cls_APILink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "classlib/Library.h"
#include "classlib/system/ShellLinkFile.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

// Looks up the user's link folders and writes link files into them. CREATEDESKTOP and CREATEMENU
// only work out a folder and hand it to CREATE, which maps the path to the host, fills a temporary
// file in the target folder and renames it into place. The object keeps no state, so the calls
// need no particular order.
ZRV_CLASS(cls_APILink, kLibrary, ClassKind::NotCreatable, "") {
  c.get("DESKTOP", &cls_APILink::DESKTOP);
  c.get("STARTMENU", &cls_APILink::STARTMENU);
  c.get("PROGRAMS", &cls_APILink::PROGRAMS);
  c.get("STARTUP", &cls_APILink::STARTUP);
  c.method("CREATE", &cls_APILink::CREATE, {"pPath", "pName", "pTarget", opt("pArguments", std::string())});
  c.method("CREATEDESKTOP", &cls_APILink::CREATEDESKTOP, {"pName", "pTarget", opt("pArguments", std::string())});
  c.method("CREATEMENU", &cls_APILink::CREATEMENU,
           {"pName", "pTarget", opt("pArguments", std::string()), opt("pGroup", std::string())});
}

namespace {

// The closing separator is needed because linkFolder appends the value name directly.
constexpr const char* kLinkFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";

std::string linkFolder(const char* valueName) {
  return mdl_Shell::hRegistryFolder(ID_RegKey_User, std::string(kLinkFoldersKey) + valueName);
}


// A single write may take only part of the text, so the loop continues from what was accepted: if
// 60 of 100 bytes went out, the next call offers the remaining 40. An interrupted call is
// repeated; any other error, or no progress, gives false.
bool writeLinkFile(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string cls_APILink::DESKTOP() { return linkFolder("Desktop"); }
std::string cls_APILink::STARTMENU() { return linkFolder("Start Menu"); }
std::string cls_APILink::PROGRAMS() { return linkFolder("Programs"); }
std::string cls_APILink::STARTUP() { return linkFolder("Startup"); }

void cls_APILink::CREATE(const std::string& pPath, const std::string& pName, const std::string& pTarget,
                         const std::string& pArguments) {
  try {
    const std::string folder = cls_StringURL::pathNorm(pPath);
    // The result is ignored because an existing folder also makes mkdir fail, and that is the
    // usual case.
    if (const std::string hostFolder = path::toHost(folder); !hostFolder.empty())
      ::mkdir(hostFolder.c_str(), 0777);  // one level: a missing parent leaves it missing
    // Nothing is put between folder and name, so this relies on pathNorm ending the folder with a
    // separator.
    const std::string host = path::toHost(folder + pName + ".LNK");
    const size_t slash = host.rfind('/');
    // A path without a file name is given up before anything is written. The directory is what
    // precedes the last slash: "/home/x/A.LNK" gives "/home/x", while "/A.LNK" has its slash at 0
    // and needs "/" spelled out.
    if (host.empty() || slash == std::string::npos || slash + 1 == host.size()) return;
    // The new file is written beside its place and renamed over it, so a reader never sees half a
    // link and a link planted at the name is replaced rather than written through.
    temp::TempFile out = temp::createIn(slash == 0 ? "/" : host.substr(0, slash), "zrv-temp-", ".zrv-tmp");
    // The permissions are set only after the whole text is written, and before the rename, so the
    // link appears complete. They are those of an ordinary new file: a mask of 022 gives 0644.
    const bool ok = writeLinkFile(out.fd(), mdl_Shell::hFormatLink({pTarget, pArguments})) &&
                    ::fchmod(out.fd(), 0666 & ~static_cast<mode_t>(app::fileCreationMask())) == 0;
    const std::string written = out.host();
    out.close();
    // On any failure the temporary file is removed, and a link already at that name stays as it
    // was.
    if (!ok || ::rename(written.c_str(), host.c_str()) != 0) ::unlink(written.c_str());
  } catch (const Error&) {
    // Failures are not reported: the link is missing.
  }
}

void cls_APILink::CREATEDESKTOP(const std::string& pName, const std::string& pTarget, const std::string& pArguments) {
  CREATE(DESKTOP(), pName, pTarget, pArguments);
}

void cls_APILink::CREATEMENU(const std::string& pName, const std::string& pTarget, const std::string& pArguments,
                             const std::string& pGroup) {
  // CREATE makes only the last folder level, so the programs folder must already exist for a new
  // group to be created in it.
  CREATE(PROGRAMS() + cls_StringURL::pathNorm(pGroup), pName, pTarget, pArguments);
}

}  // namespace zrv::stavik
