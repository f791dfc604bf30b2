// The jobs of an installation: one job copies one package file, writes one registry value or
// creates one shortcut, and can take that back (cls_AIPInstallerJob). The project's parts append
// their jobs to a flat list (cls_AIPInstallerJobs, on the item-collection template); a setup
// program outside the library executes the list and may undo it later, so every decision a job
// takes rests on what it finds on disk and in the registry at that moment, never on run state.
//
// What undo takes back is only what the job itself made: a file while it still has the time the
// install gave it, the one registry value the job wrote (its key only when that is left empty),
// the shortcut file. Jobs marked shared are never undone.
//
// Times are compared at whole seconds: archive entries, package files and destinations come from
// file systems and formats of different resolution, and a copy keeps the source's last-write time.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "platform/DateTime.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Collection;
class cls_AIPTools;
class cls_AIPInstallerJobs;

enum enm_AIPInstallerJobType : int32_t {
  ID_JobType_File = 0,
  ID_JobType_RegKey = 1,
  ID_JobType_Link = 2,
};

class cls_AIPInstallerJob : public DataRecord<cls_AIPInstallerJob> {
  ZRV_OBJECT(cls_AIPInstallerJob)
 public:
  static constexpr const char* kVersion = "1.1";

  // The list that holds the job; a file job reaches the project's tools through it.
  Ref<cls_AIPInstallerJobs> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPInstallerJobs>& pValue) { parent_ = pValue; }

  int32_t SORT = ID_JobType_File;  // an enm_AIPInstallerJobType
  std::string SOURCEFILE;          // file job: package path or disk path
  std::string DESTFILE;            // file job: full destination path
  std::string ARGUMENTS;           // link job
  std::string KEY;                 // registry job: key path, the value's name as its last part
  std::string VALUE;               // registry job: text, or "#" and a number; link job: the name
  int32_t HKey = 0;                // registry job: the hive (enm_RegKey)
  std::string Target;              // link job: what the shortcut starts
  std::string DIRECTORY;           // link job: the shortcut's folder, ending with "\"
  bool SHAREDFILE = false;         // never undone

  // True when the job was carried out (or had nothing to do); False when it could not be.
  bool EXECUTE();
  std::string DESCRIPTION();
  bool UNEXECUTE();

  // -1 when pSourceTime is later than the destination's last write, 1 when earlier, 0 when both
  // fall in the same second. Raises the file tool's error when the destination cannot be read.
  static int32_t hCompareTime(const Date& pSourceTime, const std::string& pDestination);

  static constexpr auto kFields =
      std::make_tuple(&cls_AIPInstallerJob::SORT, &cls_AIPInstallerJob::SOURCEFILE, &cls_AIPInstallerJob::DESTFILE,
                      &cls_AIPInstallerJob::ARGUMENTS, &cls_AIPInstallerJob::KEY, &cls_AIPInstallerJob::VALUE,
                      &cls_AIPInstallerJob::HKey, &cls_AIPInstallerJob::Target, &cls_AIPInstallerJob::DIRECTORY,
                      &cls_AIPInstallerJob::SHAREDFILE);

 protected:
  // Records "1.0" and "1.1"; a "1.0" record has no SHAREDFILE and loads as shared, so jobs kept
  // from before the flag existed are never undone.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;

 private:
  Ref<cls_AIPTools> tools() const;
  // The tools when the job has them (nothing instead of error 91), for their kept listings.
  Ref<cls_AIPTools> keptTools() const noexcept;
  // Drops the tools' kept listings before a job changes folders in its own ways.
  void forgetKeptFolders() const noexcept;
  bool executeFile();
  bool executeRegistry();
  bool executeLink();
  bool unexecuteFile();
  bool unexecuteRegistry();
  bool unexecuteLink();

  WeakLink<cls_AIPInstallerJobs> parent_;
};

class cls_AIPInstallerJobs : public ItemCollection<cls_AIPInstallerJobs, cls_AIPInstallerJob> {
  ZRV_OBJECT(cls_AIPInstallerJobs)
 public:
  // The project whose tools the file jobs use (any object with a TOOLS member).
  ObjectRef PARENT() const { return parent_.get(); }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }

  bool SHAREDFILE = false;  // copied into every job CREATE makes
  bool NEEDREBOOT = false;  // a destination was in use and its new version waits beside it
  // Destinations whose new version waits in a ".NEW" file; made empty on first use.
  Ref<cls_Collection> REPLACES();
  void setREPLACES(const Ref<cls_Collection>& pValue) { replaces_ = pValue; }

  Ref<cls_AIPInstallerJob> CREATE(const Variant& pID = Variant::missing());
  void CreateFile(const std::string& pSourceFile, const std::string& pDestinationFile);
  void CREATELINK(const std::string& pDirectory, const std::string& pName, const std::string& pTarget,
                  const std::string& pArguments);
  void CREATEREG(int32_t pPosition, const std::string& pKey, const std::string& pValue);
  void CLEAR();
  // Writes a listing of the jobs to the file testListing() names.
  void(TEST)();  // in parentheses: test frameworks define a TEST macro

  // Where TEST writes: a setting of the process; by default a new file in the user's temporary
  // folder, made the first time TEST runs.
  static void setTestListing(const std::string& pWindowsPath);
  static std::string testListing();

  // The project's tools, or the platform's error 91 when the list has no project.
  Ref<cls_AIPTools> tools() const;

 protected:
  void handOut(const Ref<cls_AIPInstallerJob>& item) override;

 private:
  WeakLink<Object> parent_;
  Ref<cls_Collection> replaces_;
};

}  // namespace zrv::stavik
