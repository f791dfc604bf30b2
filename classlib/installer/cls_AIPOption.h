// One installable feature of an installer project (cls_AIPOption) and the project's ordered list
// of them (cls_AIPOptions). An option brings the package files under its Source folder, file
// types, shortcuts, registry keys, dependencies and flags; the list turns its selected options
// into the project's job list: option by option, first the files, then the file types'
// registry jobs, the shortcuts' link jobs and the keys' registry jobs. The jobs of an option whose
// identifier begins with "_" are shared: an undo leaves them in place.
//
// A file's destination is DESTINATION followed by the file's path below Source, so AIP:\bin\ to
// C:\App\ installs AIP:\bin\sub\a.dll as C:\App\sub\a.dll. A package path whose rest would leave
// DESTINATION (a ".." segment, a drive, a root) makes no job.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "classlib/installer/AIPPartRecord.h"
#include "classlib/installer/cls_AIPDependencies.h"
#include "classlib/installer/cls_AIPFileType.h"
#include "classlib/installer/cls_AIPKey.h"
#include "classlib/installer/cls_AIPLink.h"
#include "classlib/installer/cls_AIPOptionFlags.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPOptions;
class cls_AIPInstallerJobs;

enum enm_AIPSizeMode : int32_t {
  ID_AIPSize_CheckInstall = 0,  // the project's CALCULATE recomputes the sizes
  ID_AIPSize_CheckCreator = 1,
  ID_AIPSize_Manual = 2,
};

class cls_AIPOption : public DataRecord<cls_AIPOption> {
  ZRV_OBJECT(cls_AIPOption)
 public:
  static constexpr const char* kVersion = "1.4";

  Ref<cls_AIPOptions> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_AIPOptions>& pValue) { parent_ = pValue; }

  std::string TITLE;
  std::string DESCRIPTION;
  std::string Source;  // package folder of the option's files, "AIP:\..." ending with "\"
  std::string DESTINATION;
  bool SELECTED = true;  // only selected options make jobs
  bool ENABLED = true;   // for the setup front end; the library does not read it
  bool VISIBLE = true;   // for the setup front end; the library does not read it

  Ref<cls_AIPFiletypes> FILETYPES() { return filetypes_.get(*this); }
  void setFILETYPES(const Ref<cls_AIPFiletypes>& pValue) { filetypes_.set(pValue); }
  Ref<cls_AIPLinks> LINKS() { return links_.get(*this); }
  void setLINKS(const Ref<cls_AIPLinks>& pValue) { links_.set(pValue); }
  Ref<cls_AIPKeys> KEYS() { return keys_.get(*this); }
  void setKEYS(const Ref<cls_AIPKeys>& pValue) { keys_.set(pValue); }
  Ref<cls_AIPDependencies> DEPENDENCIES() { return data_record::present(dependencies_); }
  void setDEPENDENCIES(const Ref<cls_AIPDependencies>& pValue) { dependencies_ = pValue; }

  double SIZEAPP = 0;  // bytes of ordinary application files
  double SIZEQV = 0;   // bytes of framework components, descriptions and packages
  double SIZESYS = 0;  // bytes of system libraries

  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  // Resolves the variables in TITLE, DESCRIPTION, Source and DESTINATION, then in the file types,
  // shortcuts and keys.
  void PARSE();

  Ref<cls_AIPOptionFlags> FLAGS() { return data_record::present(flags_); }
  void setFLAGS(const Ref<cls_AIPOptionFlags>& pValue) { flags_ = pValue; }
  int32_t SIZEMODE = ID_AIPSize_CheckInstall;  // an enm_AIPSizeMode

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  // Records "1.0" to "1.4"; the parts read their records in place, and what an older record
  // lacks keeps its value.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  WeakLink<cls_AIPOptions> parent_;
  aip_parts::OwnPart<cls_AIPFiletypes> filetypes_;
  aip_parts::OwnPart<cls_AIPLinks> links_;
  aip_parts::OwnPart<cls_AIPKeys> keys_;
  Ref<cls_AIPDependencies> dependencies_;
  Ref<cls_AIPOptionFlags> flags_;
};

class cls_AIPOptions : public ItemCollection<cls_AIPOptions, cls_AIPOption> {
  ZRV_OBJECT(cls_AIPOptions)
 public:
  // The project (any object with its TOOLS member); not owned.
  ObjectRef PARENT() const { return parent_.get(); }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }

  Ref<cls_AIPOption> CREATE(const Variant& pID = Variant::missing()) { return createItem(pID); }
  // Empties pJob, then lets every selected option append its jobs in list order.
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);
  void PARSE();

 protected:
  void handOut(const Ref<cls_AIPOption>& item) override { item->setPARENT(selfAs<cls_AIPOptions>()); }

 private:
  WeakLink<Object> parent_;
};

}  // namespace zrv::stavik
