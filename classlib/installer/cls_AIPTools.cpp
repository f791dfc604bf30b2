/*
 * Finds the files of an installer project's package, hands them out or installs them, and replaces
 * "[name]" references in texts. A single package file is looked up through locate, which strips
 * the prefix, refuses paths that leave the package and opens the archive when that form applies.
 * Later calls share the open archive, the extraction folder and the kept listings, so an extracted
 * file may be overwritten by the next extraction and goes with ARCHIVECLOSE. PARSE stands apart:
 * it puts each value from lookup back in front of the unread text.
 */
#include "classlib/installer/cls_AIPTools.h"

#include <sys/stat.h>

#include <vector>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_ArchiveFile.h"
#include "classlib/system/FileToolHost.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_APILink.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"
#include "platform/window/MessageBox.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AIPTools, kLibrary, ClassKind::Creatable, "") {
  using C = cls_AIPTools;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.prop("ARCHIVEOPENED", &C::ARCHIVEOPENED, &C::letARCHIVEOPENED);
  c.propSet("ARCHIVE", &C::ARCHIVE, &C::setARCHIVE);
  c.method("ARCHIVEOPEN", &C::ARCHIVEOPEN);
  c.method("ARCHIVECLOSE", &C::ARCHIVECLOSE);
  c.method("RESOURCEFILE", &C::RESOURCEFILE);
  c.method("VALID", &C::VALID);
  c.method("ARCHIVED", &C::ARCHIVED);
  c.method("EXISTS", &C::EXISTS, {"pFile"});
  c.method("FILE", &C::FILE, {"pFile"});
  c.method("CONTENT", &C::CONTENT, {"pPath", "pCascade"});
  c.method("FILESIZE", &C::FILESIZE, {"pFile"});
  c.method("FILETIME", &C::FILETIME, {"pFile"});
  c.method("PARSEFNC", &C::PARSEFNC, {"pText"});
  c.method("PARSE", &C::PARSE, {"pText"});
}

namespace {

// The three limits stop different kinds of growth in PARSE. Nesting catches a variable that leads
// back to itself. The count catches values that fan out at low depth: one reference whose value
// brings ten, each bringing ten more, makes 1,111 substitutions in four levels and passes 10,000
// in the fifth. The size catches few but long values.
constexpr int kMaxNesting = 20;
constexpr int kMaxSubstitutions = 10000;
constexpr size_t kMaxResult = size_t{1} << 20;

constexpr const char* kExtractionName = "zrv-setup-extraction.tmp";

std::string trimmedBlanks(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// Answers for the prefix at any position, just as hPackagePath cuts away everything up to it. The
// name must already be in upper case.
bool startsWithPackagePrefix(const std::string& upperName) {
  return upperName.find("AIP:\\") != std::string::npos;
}

std::string machineText(const std::string& key) {
  return mdl_Global::hReg()->READ()->STRINGVAL(ID_RegKey_Machine, key, "", 1000);
}

}  // namespace

cls_AIPTools::cls_AIPTools() = default;

cls_AIPTools::~cls_AIPTools() {
  // Goes through archive_, since ARCHIVE() could make a new object here. The error is caught
  // because an exception leaving a destructor ends the program.
  if (archiveOpened_ && archive_) {
    try {
      archive_->CLOSEURL();
    } catch (const Error&) {
      // An archive that cannot be closed as the object ends has nobody left to tell.
    }
  }
  removeExtractionFolder();
}

// ---- the project ----

ObjectRef cls_AIPTools::project() const {
  ObjectRef p = parent_.get();
  if (!p) raise(err::ObjectNotSet);
  return p;
}

ObjectRef cls_AIPTools::info() const {
  ObjectRef i = dispatch::get(project(), "INFO").objectRef();
  if (!i) raise(err::ObjectNotSet);
  return i;
}

// File names are joined straight to this text, so DATAPATH has to end with a separator: "C:\p\"
// and "package.zrv-arc" give "C:\p\package.zrv-arc".
std::string cls_AIPTools::dataFolder() const { return dispatch::get(info(), "DATAPATH").toString(); }

Ref<cls_AIPTools> cls_AIPTools::hOf(const ObjectRef& pProject) {
  if (!pProject) raise(err::ObjectNotSet);
  auto tools = std::dynamic_pointer_cast<cls_AIPTools>(dispatch::get(pProject, "TOOLS").objectRef());
  if (!tools) raise(err::ObjectNotSet);
  return tools;
}

// ---- package paths ----

bool cls_AIPTools::hPackagePath(std::string_view pFile, std::string& rRest) {
  // The prefixes are found in any case; the path keeps the case it was written in, so a name as
  // the package spells it is found on disk at once (the lookup ignores case either way).
  std::string name(pFile);
  std::string key = upper(pFile);
  // Offsets found in key are applied to name, so both are cut together here; after the next cut
  // key is no longer needed. "aip:\\docs\a.txt" becomes "docs\a.txt". A bare "AIP:\" leaves an
  // empty rest and still succeeds: CONTENT takes it as the whole package, while locate refuses it.
  if (const size_t at = key.find("AIP:\\\\"); at != std::string::npos) {
    name.erase(0, at + 6);
    key.erase(0, at + 6);
  }
  if (const size_t at = key.find("AIP:\\"); at != std::string::npos) name.erase(0, at + 5);
  if (!name.empty() && !hIsInside(name)) return false;
  rRest = std::move(name);
  return true;
}

bool cls_AIPTools::hIsInside(std::string_view pRelative) {
  if (pRelative.empty()) return false;
  if (pRelative.front() == '\\' || pRelative.front() == '/') return false;
  if (pRelative.find(':') != std::string_view::npos) return false;
  if (pRelative.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  // Each pass tests one segment. "a\..\b" fails at its second; "a\" and "a\.\b" pass, because an
  // empty segment and a single dot are shorter than two characters.
  while (start <= pRelative.size()) {
    size_t end = pRelative.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = pRelative.size();
    const std::string_view part = pRelative.substr(start, end - start);
    // ".." climbs; so would ".. " or "..." where names lose their trailing dots and blanks.
    if (part.size() >= 2 && part.find_first_not_of(". ") == std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

// ---- the archive ----

Ref<cls_Archive> cls_AIPTools::ARCHIVE() {
  if (!archive_) archive_ = make<cls_Archive>();
  return archive_;
}

void cls_AIPTools::ARCHIVEOPEN() {
  if (archiveOpened_) return;
  ARCHIVE()->OPENURL(dataFolder() + RESOURCEFILE(), "");
  // Set after OPENURL has returned: an open that raises leaves the mark False, and the next call
  // tries again.
  archiveOpened_ = true;
}

void cls_AIPTools::ARCHIVECLOSE() {
  if (!archiveOpened_) return;
  // The mark falls before the work, so a close that raises is not tried again by the destructor.
  archiveOpened_ = false;
  removeExtractionFolder();
  ARCHIVE()->CLOSEURL();
}

std::string cls_AIPTools::RESOURCEFILE() {
  // The first non-empty FILE is taken and kept, so a project renamed later still looks for its
  // archive under the first name. Until then each call asks again and answers "package.zrv-arc".
  if (!nameBaseTaken_) {
    const std::string file = dispatch::get(project(), "FILE").toString();
    if (!file.empty()) {
      nameBase_ = file;
      nameBaseTaken_ = true;
    }
  }
  if (nameBase_.empty()) return "package.zrv-arc";
  if (resourceName_.empty()) resourceName_ = cls_StringURL::noPostfix(cls_StringURL::file(nameBase_)) + ".zrv-arc";
  return resourceName_;
}

bool cls_AIPTools::ARCHIVED() { return mdl_Global::hFile()->EXISTS(dataFolder() + RESOURCEFILE()); }

bool cls_AIPTools::VALID() { return formOf(dataFolder()) != Form::None; }

cls_AIPTools::Form cls_AIPTools::formOf(const std::string& pDataFolder) {
  // As the file toolbox's EXISTS answers, the package folder's listing kept between jobs.
  std::string host;
  if (keptFileAt(pDataFolder + RESOURCEFILE(), host)) return Form::Archive;
  if (keptFileAt(pDataFolder + "package\\root.zrv-ini", host)) return Form::Folder;
  return Form::None;
}

// ---- package files ----

bool cls_AIPTools::hFileAt(const std::string& pName, std::string& rHost) {
  rHost.clear();
  const std::string name = pName.substr(0, pName.find('\0'));
  const size_t cut = name.find_last_of("\\/");
  if (filetool::hasWildcards(cut == std::string::npos ? std::string_view(name) : std::string_view(name).substr(cut + 1)))
    return mdl_Global::hFile()->EXISTS(pName);
  try {
    rHost = path::toHost(name);
  } catch (...) {
    rHost.clear();
    return false;
  }
  struct stat st {};
  return !rHost.empty() && ::stat(rHost.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool cls_AIPTools::keptFileAt(const std::string& pName, std::string& rHost) {
  rHost.clear();
  const std::string name = pName.substr(0, pName.find('\0'));
  const size_t cut = name.find_last_of("\\/");
  if (filetool::hasWildcards(cut == std::string::npos ? std::string_view(name) : std::string_view(name).substr(cut + 1)))
    return mdl_Global::hFile()->EXISTS(pName);
  path::KeptListings::Seen seen;
  try {
    rHost = kept_.toHost(name, &seen);
  } catch (...) {
    rHost.clear();
    return false;
  }
  if (rHost.empty()) return false;
  // The lookup's own look at the path answers, unless it met a link, which stat follows.
  if (seen.looked && !seen.link) return seen.there && !seen.folder;
  struct stat st {};
  return ::stat(rHost.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

cls_AIPTools::Form cls_AIPTools::locate(const std::string& pFile, std::string& rRest, std::string& rDataFolder,
                                        std::string* rHost) {
  // Blank names stop before the project is asked for its data folder, so they give None even
  // without a PARENT. An empty rest means the package root, which is not a file.
  if (trimmedBlanks(pFile).empty()) return Form::None;
  if (!hPackagePath(pFile, rRest) || rRest.empty()) return Form::None;
  rDataFolder = dataFolder();
  const Form form = formOf(rDataFolder);
  if (form == Form::Archive) {
    // Looking a file up opens the archive and leaves it open for the calls that follow. An entry
    // the archive lacks is not sought in the folder form.
    ARCHIVEOPEN();
    return ARCHIVE()->EXISTS(rRest) ? Form::Archive : Form::None;
  }
  std::string host;
  if (form == Form::Folder && keptFileAt(rDataFolder + "package\\" + rRest, host)) {
    if (rHost) *rHost = std::move(host);
    return Form::Folder;
  }
  return Form::None;
}

bool cls_AIPTools::EXISTS(const std::string& pFile) {
  std::string rest, folder;
  return locate(pFile, rest, folder) != Form::None;
}

std::string cls_AIPTools::extractionFolder() {
  // The host path marks whether the folder has been made. It is made once, and again only after
  // removeExtractionFolder has cleared both names.
  if (extractHost_.empty()) {
    const temp::Folder f = temp::createFolder("zrv-setup-");
    extractHost_ = f.host;
    extractWindows_ = f.windows;
  }
  return extractWindows_;
}

void cls_AIPTools::removeExtractionFolder() noexcept {
  if (extractHost_.empty()) return;
  temp::removeFolder(extractHost_);
  extractHost_.clear();
  extractWindows_.clear();
}

std::string cls_AIPTools::FILE(const std::string& pFile) {
  auto files = mdl_Global::hFile();
  if (trimmedBlanks(pFile).empty()) return std::string();
  // A name without the prefix may be a disk file, and an existing one wins over a package file of
  // that name. With the prefix the disk is not asked: "AIP:\a.txt" can only come from the package.
  if (!startsWithPackagePrefix(upper(pFile)) && files->EXISTS(pFile)) return pFile;
  std::string rest, folder;
  const Form form = locate(pFile, rest, folder);
  if (form == Form::None) return std::string();
  if (form == Form::Folder) return folder + "package\\" + rest;
  return extracted(rest);
}

std::string cls_AIPTools::extracted(const std::string& pRest) {
  auto files = mdl_Global::hFile();
  std::string target = extractionFolder() + kExtractionName;
  // The fixed name may still be taken by an earlier extraction. When ACCESS answers False for that
  // file, a new name in the same folder is used, which is removed together with the folder.
  if (files->EXISTS(target) && !files->ACCESS(target))
    target = temp::createIn(extractHost_, "zrv-setup-extraction", ".tmp").windows();
  ARCHIVE()->EXTRACT(pRest, target);
  return target;
}

// The two archive ways that write the destination themselves return early; the others leave a disk
// file in source. sourceHost is filled only in the folder form, and the copy by host paths needs
// both it and pNewHost.
void cls_AIPTools::hInstall(const std::string& pFile, const std::string& pDestination, const std::string& pNewHost) {
  auto files = mdl_Global::hFile();
  std::string source;      // the disk file to copy
  std::string sourceHost;  // its host path, when the lookup gave it
  if (!trimmedBlanks(pFile).empty()) {
    const bool packagePath = startsWithPackagePrefix(upper(pFile));
    if (!packagePath && files->EXISTS(pFile)) {
      source = pFile;
    } else {
      std::string rest, folder;
      switch (locate(pFile, rest, folder, &sourceHost)) {
        case Form::Archive:
          // A package path goes straight to its place; a bare name (which might have named a disk
          // file) takes the way through the extraction file as FILE gives it.
          if (!packagePath) {
            source = extracted(rest);
          } else if (!pNewHost.empty()) {
            // An entry gone since the lookup writes nothing: the job must not count as done.
            if (!ARCHIVE()->hExtractNew(rest, pDestination, pNewHost)) raise(err::FileNotFound);
            // Recorded only once the file is written, so a failed job adds no name to the listing
            // that is not on disk.
            kept_.added(pNewHost);
            return;
          } else {
            ARCHIVE()->EXTRACT(rest, pDestination);
            return;
          }
          break;
        case Form::Folder:
          source = folder + "package\\" + rest;
          break;
        case Form::None:
          break;
      }
    }
  }
  if (source.empty()) raise(err::FileNotFound);
  // The package lookup has just found the folder form's file; other sources are looked at here.
  if (sourceHost.empty() && !files->EXISTS(source)) raise(err::FileNotFound);
  if (!sourceHost.empty() && !pNewHost.empty()) {
    if (!filetool::copyOver(sourceHost, pNewHost)) raise(err::PathFileAccess);
    kept_.added(pNewHost);
    return;
  }
  // The toolbox's copy finds its own way to the destination: what is kept of its folder may be out
  // of date afterwards.
  if (!pNewHost.empty()) kept_.forget();
  if (!cls_FileTool::copyFile(source, pDestination)) raise(err::PathFileAccess);
}

Ref<cls_Collection> cls_AIPTools::CONTENT(const std::string& pPath, bool pCascade) {
  // Nothing stands for a blank path, one outside the package, or no package at all. A package
  // folder without files gives an empty collection instead.
  if (trimmedBlanks(pPath).empty()) return nullptr;
  std::string rest;
  if (!hPackagePath(pPath, rest)) return nullptr;
  const std::string data = dataFolder();
  const Form form = formOf(data);
  if (form == Form::None) return nullptr;
  auto result = make<cls_Collection>();
  result->RULE = ID_CollRule_AllowEmpty;
  if (form == Form::Archive) {
    ARCHIVEOPEN();
    Ref<cls_Collection> entries = ARCHIVE()->CONTENT(rest, false, true, true);
    if (!entries) return result;
    for (const std::string& name : entries->items())
      if (hIsInside(name)) result->appendAsIs("AIP:\\" + name);
    return result;
  }
  const std::string root = data + "package";
  // rest is joined to the pattern with nothing between, so a trailing "\" matters: "AIP:\docs\"
  // searches "docs\*.*" below the root, "AIP:\docs" searches "docs*.*".
  Ref<cls_Collection> found = mdl_Global::hFile()->CONTENT(root + "\\" + rest + "*.*", false, pCascade, true);
  if (!found) return result;
  for (const std::string& full : found->items()) {
    // The cut works by length and expects each found name to begin with root. With root
    // "C:\p\package", "C:\p\package\docs\a.txt" becomes "AIP:\docs\a.txt"; a name no longer than
    // root has nothing below it and is passed over.
    if (full.size() <= root.size()) continue;
    const std::string below = full.substr(root.size());  // begins with "\"
    if (hIsInside(std::string_view(below).substr(1))) result->appendAsIs("AIP:" + below);
  }
  return result;
}

// The size of an archived file comes from the entry's information, so nothing is extracted. 0
// stands for a missing file as well as an empty one; EXISTS tells them apart.
double cls_AIPTools::FILESIZE(const std::string& pFile) {
  auto files = mdl_Global::hFile();
  if (trimmedBlanks(pFile).empty()) return 0;
  if (!startsWithPackagePrefix(upper(pFile)) && files->EXISTS(pFile)) return files->SIZE(pFile);
  std::string rest, folder;
  switch (locate(pFile, rest, folder)) {
    case Form::Archive: {
      Ref<cls_ArchiveFile> entry = ARCHIVE()->FILEINFO(rest);
      return entry ? entry->SIZE : 0;
    }
    case Form::Folder:
      return files->SIZE(folder + "package\\" + rest);
    case Form::None:
      break;
  }
  return 0;
}

Date cls_AIPTools::FILETIME(const std::string& pFile) {
  auto files = mdl_Global::hFile();
  if (trimmedBlanks(pFile).empty()) return Date{};
  if (!startsWithPackagePrefix(upper(pFile)) && files->EXISTS(pFile)) return files->DATETIME(pFile, true);
  std::string rest, folder;
  switch (locate(pFile, rest, folder)) {
    case Form::Archive: {
      Ref<cls_ArchiveFile> entry = ARCHIVE()->FILEINFO(rest);
      return entry ? entry->DATETIME : Date{};
    }
    case Form::Folder:
      return files->DATETIME(folder + "package\\" + rest, true);
    case Form::None:
      break;
  }
  return Date{};
}

// ---- variables ----

std::string cls_AIPTools::lookup(const std::string& pName, bool& pcKnown) {
  // Holds unless the last lines are reached. An unknown name returns its own text, so only pcKnown
  // tells it from a value.
  pcKnown = true;
  const std::string n = upper(pName);
  auto infoText = [this](const char* member) { return dispatch::get(info(), member).toString(); };
  auto api = [] { return mdl_Global::hAPI(); };
  if (n == "AIP" || n == "AIPFILE") return dispatch::get(project(), "FILE").toString();
  if (n == "QV.SETUP" || n == "QV.SETUP.DIR") {
    const bool dir = n == "QV.SETUP.DIR";
    // The first non-empty registry path is completed, so it must end with "\". If both are empty,
    // the name still counts as known and PARSE puts it in without brackets and without a message.
    if (std::string p = machineText("Software\\Talvor\\Quorvel\\Pivotane\\Path"); !p.empty())
      return p + (dir ? "binary\\tools\\" : "binary\\tools\\ZRV_Installer.exe");
    if (std::string p = machineText("Software\\Talvor\\Quorvel\\Path"); !p.empty())
      return p + (dir ? "tools\\" : "tools\\zrv_installer.exe");
    return pName;
  }
  if (n == "QV.CENTER") {
    if (std::string p = machineText("Software\\Talvor\\Quorvel\\Pivotane\\Path"); !p.empty()) return p;
    // This nested call counts its own depth and substitutions from zero. Its text names only
    // [programs], not this variable.
    return PARSEFNC("[programs]Talvor\\Quorvel\\Pivotane\\");
  }
  if (n == "QV.SETUP.EXE") return "ZRV_Installer.exe";
  if (n == "INFO.COMPANY") return infoText("COMPANY");
  if (n == "INFO.COPYRIGHT") return infoText("COPYRIGHT");
  if (n == "INFO.DEFAULTEXE") return infoText("DEFAULTEXE");
  if (n == "INSTALLDIR" || n == "INFO.INSTALLDIR") return infoText("INSTALLDIR");
  if (n == "AUTOSTART") return api()->LINK()->STARTUP();
  if (n == "DESKTOP") return api()->FOLDER()->DESKTOP();
  if (n == "PROGRAMS") return api()->FOLDER()->PROGRAMS();
  if (n == "PROGMENU") return api()->LINK()->PROGRAMS();
  if (n == "START") return api()->LINK()->STARTMENU();
  if (n == "SYSTEM") return api()->FOLDER()->SYSTEM();
  if (n == "WINROOT") return api()->FOLDER()->WINROOT();
  if (n == "INFO.FULLNAME") return infoText("FULLNAME");
  if (n == "INFO.LICENSE") return std::to_string(dispatch::get(info(), "LICENSE").toLong());
  if (n == "INFO.PLAINNAME") return infoText("PLAINNAME");
  if (n == "INFO.WEBSITE") return infoText("WEBSITE");
  if (n == "INFO.WEBSITE.COMPANY" || n == "INFO.WEBSITE_COMPANY") return infoText("WEBSITECOMPANY");
  if (n == "COMPUTERNAME") return api()->SYSTEM()->COMPUTER();
  if (n == "USERNAME") return api()->SYSTEM()->USER();
  if (n == "MYFILES")
    return mdl_Global::hReg()->READ()->STRINGVAL(
        ID_RegKey_User, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\Personal", "", 1000);
  pcKnown = false;
  return pName;
}

// Works on a copy, so the caller's text stays as it was even when PARSE raises; PARSE itself
// leaves its argument partly resolved in that case.
std::string cls_AIPTools::PARSEFNC(const std::string& pText) {
  std::string text = pText;
  PARSE(text);
  return text;
}

void cls_AIPTools::PARSE(std::string& pText) {
  if (pText.find('[') == std::string::npos) return;
  // Kept for the message, because fail overwrites pText with the state reached before it reports.
  const std::string received = pText;

  // The text is resolved from the left: everything before the first "[" is final. What is still
  // to be read is a stack of pieces, each with the nesting depth of the substitution that brought
  // it in (the caller's text is depth 0); the top piece is the front of the text.
  struct Piece {
    std::string text;
    size_t pos;
    int depth;
  };
  std::string done;
  std::vector<Piece> rest;
  rest.push_back(Piece{pText, 0, 0});
  size_t length = pText.size();
  int substitutions = 0;

  auto remaining = [&rest] {
    std::string s;
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) s.append(it->text, it->pos, std::string::npos);
    return s;
  };
  auto fail = [&](const std::string& state) {
    pText = state;
    try {
      mdl_Global::hdialog()->ERRMSG(
          mdl_Tools::hLocalText("In der Anweisung '" + received + "' wurde ein rekursiver Variablenbezug festgestellt!",
                                "The command '" + received + "' includes a recursive variable relation."),
          mdl_Tools::hLocalText("Fehler im AIP", "Error in AIP"));
    } catch (const Error&) {
      // The error below is what the caller must see, whether or not the window could be shown.
    }
    raise(err::Framework, "AIP.TOOLS.PARSE", "Recursive variable usage");
  };

  // Each round either finishes a piece of plain text or resolves one reference. For "a[USERNAME]b"
  // with the value "Ann", "a" goes to done, "Ann" is stacked above the unread "b", and both are
  // then read as plain text, giving "aAnnb".
  for (;;) {
    while (!rest.empty() && rest.back().pos >= rest.back().text.size()) rest.pop_back();
    if (rest.empty()) break;
    Piece& top = rest.back();
    const size_t open = top.text.find('[', top.pos);
    if (open == std::string::npos) {
      done.append(top.text, top.pos, std::string::npos);
      rest.pop_back();
      continue;
    }
    done.append(top.text, top.pos, open - top.pos);
    // Copied now because the loop below may pop this piece, after which top is no longer valid. A
    // reference takes the depth of the piece holding its "[", even when its "]" lies in another.
    const int depth = top.depth;
    top.pos = open + 1;
    // The name runs to the next "]", across pieces, or to the end of the text.
    std::string name;
    bool closed = false;
    while (!rest.empty()) {
      Piece& p = rest.back();
      const size_t close = p.text.find(']', p.pos);
      if (close == std::string::npos) {
        name.append(p.text, p.pos, std::string::npos);
        rest.pop_back();
        continue;
      }
      name.append(p.text, p.pos, close - p.pos);
      p.pos = close + 1;
      closed = true;
      break;
    }
    const std::string reference = "[" + name + (closed ? "]" : "");
    if (name.empty()) {
      // "[]" (or a "[" that ends the text) ends the resolution: it and what follows stay as they are.
      pText = done + reference + remaining();
      return;
    }
    // The caller's text has depth 0, so a variable whose value is a reference to itself is
    // replaced twenty times, and the reference found at depth 20 fails. Exactly 10,000
    // substitutions pass; the next one fails.
    if (depth >= kMaxNesting || ++substitutions > kMaxSubstitutions) fail(done + reference + remaining());
    bool known = false;
    std::string value = lookup(name, known);
    // An unknown name is reported and goes on as plain text: "[foo]" becomes "foo". The message
    // waits for the user but raises no error.
    if (!known) {
      user::MessageBoxA(0, ("Variable " + name + " konnte nicht aufgel\xF6st werden").c_str(), app::name().c_str(),
                        user::MB_OK);
    }
    // Follows the length of the whole text without joining the pieces. The reference is still
    // counted in it, so the subtraction cannot go below zero: 12 characters in "a[USERNAME]b",
    // less 10, plus 3 for "Ann", make 5.
    length = length - reference.size() + value.size();
    if (length > kMaxResult) fail(done + reference + remaining());
    // On top of the stack, the value is read before the text that followed the reference, so
    // references inside it are resolved too. It is moved away here, so its size had to be taken
    // before.
    rest.push_back(Piece{std::move(value), 0, depth + 1});
  }
  pText = std::move(done);
}

}  // namespace zrv::stavik
