// One class design: the settings of one data or collection class that the designer generates,
// with its member list, and its design file (".zrv-ctf", docs/FORMATS.md "Class design file").
//
// The design is itself a data class of the persistence contract: the design file is its stored
// record, the generator's working copy comes from its DATA.COPY, and its package carries the same
// fields without a version text. LOAD and SAVE ask for a file through the designer's file question
// (DesignerState.h) when none is given, and keep the designer's open-file state.
#pragma once

#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"
#include "tools/designer/cls_Members.h"

namespace zrv::oskaby {

class cls_Class : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_Class)
 public:
  // The creation values: the default project, author and copyright holder are settings of the
  // designer (DesignerState.h); the year and the build date come from the runtime's clock.
  cls_Class();

  // Made on first use.
  Ref<cls_Members> MEMBERS();
  void setMEMBERS(const Ref<cls_Members>& pValue) { members_ = pValue; }
  std::string CLASSNAME = "cls_NoName";
  std::string PROJECT;
  std::string FILENAME;
  std::string AUTHOR;
  std::string COPYRIGHT;
  std::string BUILD;
  std::string DESCRIPTION = "Data storage class";
  std::string COMPILED;
  std::string CUSTOM;
  std::string DATABASE_TYPE;
  bool DATABASE_ADVANCED = true;
  bool DATABASE_LOCK = false;
  bool DATA_PARENT = false;
  bool DATA_LOADSAVE = false;
  bool DATA_LOCK = false;
  bool DATA_EDITOR = false;

  // Reads a design file into this design (pFile empty: asks with the file-open question). True
  // when the file was wholly read; False when the question was cancelled, the file does not exist
  // or cannot be read, or it holds a record version or member version this reader does not know.
  // On False nothing changes: the design, its members and the designer's file state stay.
  bool LOAD(const std::string& pFile = "");
  // Writes this design to a design file (pFile empty: asks with the file-save question); an
  // existing file is replaced only once the new one is wholly written. False when the question
  // was cancelled; a failure to write raises.
  bool SAVE(const std::string& pFile = "");

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;

 private:
  Ref<cls_Members> members_;
};

}  // namespace zrv::oskaby
