// The tools object of an installer project (cls_AIP.TOOLS): access to the project's package and
// the resolution of installer variables.
//
// The package is the set of files the options install. It lies beside the project file, either
// as one package archive (the project file's name with the extension ".zrv-arc", or
// "package.zrv-arc" for a project without a file name) or as the folder "package\" marked by its
// file "root.zrv-ini"; the archive wins when both exist. Package files are named "AIP:\" and their
// path below the package root, in any case. A path with a ".." segment, a drive or a root below
// "AIP:\" is not in the package: EXISTS answers False, FILE an empty text and CONTENT leaves such
// entries out, so neither a project file nor an archive can make the tools read or hand out a
// file outside the package. Existing disk paths given to FILE, FILESIZE and FILETIME are used as
// they are: projects may name files on disk.
//
// Archived files are extracted one at a time under one fixed name into a private folder of this
// object inside the user's temporary folder (owner-only, created exclusively); the folder goes at
// ARCHIVECLOSE and when the object ends.
//
// Variables are references "[name]" in any text of the project. They resolve from the project's
// information, the system's folders and names and the registry (PARSE). A value may bring
// references of its own; the resolution counts nesting, not references: any number of
// independent references resolves, while a chain of 20 nested substitutions (a variable that
// refers to itself) ends in error 4000 "AIP.TOOLS.PARSE". So do more than 10,000 substitutions
// or a result above 1 MB.
//
// The tools reach the project (PARENT) and its information by member name, so they serve any
// object with the project's members FILE and INFO.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/Declare.h"
#include "platform/PathMap.h"

namespace zrv::stavik {

class cls_Archive;
class cls_Collection;

class cls_AIPTools : public Object {
  ZRV_OBJECT(cls_AIPTools)
 public:
  cls_AIPTools();
  ~cls_AIPTools() override;

  // The project (back-reference, not owning).
  ObjectRef PARENT() const { return parent_.get(); }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }

  bool ARCHIVEOPENED() const { return archiveOpened_; }
  void letARCHIVEOPENED(bool pValue) { archiveOpened_ = pValue; }
  Ref<cls_Archive> ARCHIVE();
  void setARCHIVE(const Ref<cls_Archive>& pValue) { archive_ = pValue; }

  void ARCHIVEOPEN();
  void ARCHIVECLOSE();
  // The package archive's file name, without its folder.
  std::string RESOURCEFILE();
  bool VALID();
  bool ARCHIVED();
  bool EXISTS(const std::string& pFile);
  // A disk path at which the file can be read, or an empty text.
  std::string FILE(const std::string& pFile);
  // The package paths of the files under a package folder ("AIP:\" alone for all), or Nothing.
  Ref<cls_Collection> CONTENT(const std::string& pPath, bool pCascade);
  double FILESIZE(const std::string& pFile);
  Date FILETIME(const std::string& pFile);
  std::string PARSEFNC(const std::string& pText);
  void PARSE(std::string& pText);

  // The path below the package root that a package path names ("AIP:\" cut away in any case,
  // the rest as written);
  // False when the path is not in the package: a ".." segment, a drive or a root below "AIP:\".
  static bool hPackagePath(std::string_view pFile, std::string& rRest);
  // Whether a path, taken relative to a folder, stays inside it: no ".." segment, no drive, no
  // root, no empty text. Destinations formed from package paths are checked with it.
  static bool hIsInside(std::string_view pRelative);

  // Puts a file job's source pFile (a package path or a disk path) at pDestination as FILE
  // followed by the file toolbox's copy would, the package looked up once: an archived file goes
  // straight to its place (written aside and renamed, with the entry's times), any other is
  // copied. pNewHost is the host path of a destination known not to exist, or empty. Raises 53
  // when neither the package nor the disk holds pFile and 75 when the copy fails; errors of the
  // archive reach the caller.
  void hInstall(const std::string& pFile, const std::string& pDestination, const std::string& pNewHost);

  // Whether a disk file of that name exists, as the file toolbox's EXISTS answers. rHost is the
  // name's host path (also for a missing file), or empty for a name with wildcards, whose answer
  // comes from the folder search.
  static bool hFileAt(const std::string& pName, std::string& rHost);
  // hFileAt for the destination of a file job, through the folder listings this object keeps
  // across jobs (path::KeptListings): the case-free lookup of a name that is not there yet reads
  // the kept listing of its folder, and hInstall adds each file it puts at such a host path to
  // it. The package lookups go through the same listings. hForgetFolders drops what is kept, for
  // jobs that change folders in other ways (folders made, files waiting, links, undos).
  bool hDestinationAt(const std::string& pName, std::string& rHost) { return keptFileAt(pName, rHost); }
  // path::toHost through the kept listings, with what the lookup saw of the path.
  std::string hKeptHost(const std::string& pName, path::KeptListings::Seen& rSeen) {
    return kept_.toHost(pName, &rSeen);
  }
  void hForgetFolders() noexcept { kept_.forget(); }

  // The tools of a project (any object with a TOOLS member); error 91 when pProject is Nothing.
  static Ref<cls_AIPTools> hOf(const ObjectRef& pProject);

 private:
  enum class Form { None, Archive, Folder };
  // Which form the package in a data folder has: the archive wins over the folder.
  Form formOf(const std::string& pDataFolder);
  // Where a package file lies: its form (None when the package does not hold it), its path below
  // the package root and the data folder, each found once.
  // In the folder form rHost is the package file's host path (see hFileAt).
  Form locate(const std::string& pFile, std::string& rRest, std::string& rDataFolder, std::string* rHost = nullptr);
  // hFileAt through the kept listings.
  bool keptFileAt(const std::string& pName, std::string& rHost);
  // The archived file extracted to the private extraction file, whose name is returned.
  std::string extracted(const std::string& pRest);
  ObjectRef project() const;
  ObjectRef info() const;
  std::string dataFolder() const;
  std::string lookup(const std::string& pName, bool& pcKnown);
  std::string extractionFolder();
  void removeExtractionFolder() noexcept;

  WeakLink<Object> parent_;
  bool archiveOpened_ = false;
  Ref<cls_Archive> archive_;
  std::string nameBase_;        // the project's file name as RESOURCEFILE first found it
  bool nameBaseTaken_ = false;
  std::string resourceName_;    // RESOURCEFILE of the taken name base, once formed
  std::string extractHost_;     // the private extraction folder, once made (host form)
  std::string extractWindows_;
  path::KeptListings kept_;  // folders of the package and of the jobs' destinations
};

}  // namespace zrv::stavik
