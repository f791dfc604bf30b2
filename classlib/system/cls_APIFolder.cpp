// The special folders; see cls_APIFolder.h.
#include "classlib/system/cls_APIFolder.h"

#include "classlib/Library.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Error.h"
#include "platform/SystemFolders.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

// Each getter takes its folder from one of three sources: the private temporary folder, the
// platform's table of special folders, or a registry value. The result goes through
// cls_StringURL::pathNorm last, so callers can append a file name directly. Folders that the
// platform knows go through shellFolder, the registry ones through mdl_Shell::hRegistryFolder. The
// object keeps no folder between calls, and the members are registered as getters only, so scripts
// cannot assign them.
ZRV_CLASS(cls_APIFolder, kLibrary, ClassKind::NotCreatable, "") {
  c.get("TEMP", &cls_APIFolder::TEMP);
  c.get("WINROOT", &cls_APIFolder::WINROOT);
  c.get("PROGRAMS", &cls_APIFolder::PROGRAMS);
  c.get("DESKTOP", &cls_APIFolder::DESKTOP);
  c.get("SYSTEM", &cls_APIFolder::SYSTEM);
  c.get("MYFILES", &cls_APIFolder::MYFILES);
  c.get("FAVORITES", &cls_APIFolder::FAVORITES);
  c.get("RECENT", &cls_APIFolder::RECENT);
  c.get("SENDTO", &cls_APIFolder::SENDTO);
  c.get("FONTS", &cls_APIFolder::FONTS);
  c.get("TEMPLATES", &cls_APIFolder::TEMPLATES);
  c.get("APPDATA", &cls_APIFolder::APPDATA);
  c.get("COMMONAPPDATA", &cls_APIFolder::COMMONAPPDATA);
}

namespace {

// Both key texts end in "\" because the getters append the value name directly: this one plus
// "Desktop" gives "...\Shell Folders\Desktop".
constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
constexpr const char* kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion\\";

// A shell folder: the folder without its closing "\" and then with exactly one, so a drive root
// ("C:\") comes back as it is and an unknown folder as an empty text.
std::string shellFolder(SpecialFolder folder) {
  std::string path = folders::windowsPath(folder);
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return cls_StringURL::pathNorm(path);
}

}  // namespace

// A missing value and an unreadable registry both come back as an empty text, which is what
// PROGRAMS tests before it tries its second value.
std::string mdl_Shell::hRegistryFolder(int32_t pHKey, const std::string& pKey) {
  try {
    return cls_StringURL::pathNorm(mdl_Global::hReg()->READ()->STRINGVAL(pHKey, pKey, std::string(), 1000));
  } catch (const Error&) {
    // A registry that cannot be opened has no folder to give.
    return std::string();
  }
}

std::string cls_APIFolder::TEMP() {
  try {
    return cls_StringURL::pathNorm(temp::folder().windows);
  } catch (const Error&) {
    // A temporary folder that cannot be provided is reported as an empty text, so callers must
    // test for it before they build a file name.
    return std::string();
  }
}

std::string cls_APIFolder::WINROOT() { return shellFolder(SpecialFolder::Windows); }

std::string cls_APIFolder::PROGRAMS() {
  std::string folder = mdl_Shell::hRegistryFolder(ID_RegKey_Machine, std::string(kCurrentVersionKey) + "ProgramFilesDir");
  // The second value is read only when the first gives nothing, so "ProgramFilesDir" wins when
  // both are set.
  if (folder.empty())
    folder = mdl_Shell::hRegistryFolder(ID_RegKey_Machine, std::string(kCurrentVersionKey) + "ProgramFilesPath");
  return folder;
}

std::string cls_APIFolder::DESKTOP() {
  return mdl_Shell::hRegistryFolder(ID_RegKey_User, std::string(kShellFoldersKey) + "Desktop");
}

std::string cls_APIFolder::SYSTEM() { return shellFolder(SpecialFolder::System); }
std::string cls_APIFolder::MYFILES() { return shellFolder(SpecialFolder::Documents); }
std::string cls_APIFolder::FAVORITES() { return shellFolder(SpecialFolder::Favorites); }
std::string cls_APIFolder::RECENT() { return shellFolder(SpecialFolder::Recent); }
std::string cls_APIFolder::SENDTO() { return shellFolder(SpecialFolder::SendTo); }
std::string cls_APIFolder::FONTS() { return shellFolder(SpecialFolder::Fonts); }
std::string cls_APIFolder::TEMPLATES() { return shellFolder(SpecialFolder::Templates); }

std::string cls_APIFolder::APPDATA() {
  return mdl_Shell::hRegistryFolder(ID_RegKey_User, std::string(kShellFoldersKey) + "AppData");
}

// Same key text as DESKTOP and APPDATA, but read from the machine hive, so the value is shared by
// all users.
std::string cls_APIFolder::COMMONAPPDATA() {
  return mdl_Shell::hRegistryFolder(ID_RegKey_Machine, std::string(kShellFoldersKey) + "Common AppData");
}

}  // namespace zrv::stavik
