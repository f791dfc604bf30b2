// The product information of an installer project: names, company, copyright, version, web
// addresses, install folder, main program and the package's folder, and a product identifier,
// version number and upgrade switch kept for the client. Its texts may hold installer variables,
// and its values are in turn those of the "INFO." variables and of "INSTALLDIR".
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPInfo : public DataRecord<cls_AIPInfo> {
  ZRV_OBJECT(cls_AIPInfo)
 public:
  static constexpr const char* kVersion = "1.4";

  // The project (any object with its TOOLS member); not owned.
  ObjectRef PARENT() const { return parent_.get(); }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }

  bool CANUPGRADE = false;
  std::string PRODUCTID;
  int32_t VERSIONID = 0;
  std::string FULLNAME;
  std::string COMPANY;
  std::string PLAINNAME;  // used in folder names
  std::string COPYRIGHT;
  int32_t LICENSE = 0;  // kept for the client; nothing rests on it
  std::string INSTALLDIR;
  std::string DEFAULTEXE;
  std::string VERSION;
  std::string WEBSITE;
  std::string WEBSITECOMPANY;
  std::string DATAPATH;  // the package's folder as a prefix: ends with "\" or is empty

  // Resolves the variables in the texts. COMPANY goes first, so the texts that refer to the
  // company take the resolved one; DEFAULTEXE and PRODUCTID keep their references.
  void PARSE();

  static constexpr auto kFields = std::make_tuple(
      &cls_AIPInfo::FULLNAME, &cls_AIPInfo::COMPANY, &cls_AIPInfo::LICENSE, &cls_AIPInfo::COPYRIGHT,
      &cls_AIPInfo::PLAINNAME, &cls_AIPInfo::INSTALLDIR, &cls_AIPInfo::DEFAULTEXE, &cls_AIPInfo::VERSION,
      &cls_AIPInfo::WEBSITE, &cls_AIPInfo::WEBSITECOMPANY, &cls_AIPInfo::DATAPATH, &cls_AIPInfo::PRODUCTID,
      &cls_AIPInfo::VERSIONID, &cls_AIPInfo::CANUPGRADE);

 protected:
  // Records "1.0" to "1.4"; what an older record lacks keeps its value.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;

 private:
  WeakLink<Object> parent_;
};

}  // namespace zrv::stavik
