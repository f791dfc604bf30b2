// The root of an installer project (cls_AIP): one product a setup program installs, with its
// product information, its options (each with package files, file types, registry keys,
// shortcuts, dependencies and flags), its texts and its look. The project owns one object of each
// part, stores them in its project file, has the installer variables in them resolved (PARSE),
// computes the options' disk-space figures (CALCULATE) and turns the selected options into the
// flat job list that a setup program executes and undoes (CREATEJOB).
//
// The project file is a record file coded with the project password, a setting of the library
// shared by every program that exchanges project files (default in docs/CODING.md; it only
// obscures). Project files are outside input: their readers bound every count by what the
// stream holds.
//
// A part property never yields Nothing: a part a client cleared is made anew with its own
// defaults (and no PARENT) when it is next read.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_AIPVisual;
class cls_AIPInfo;
class cls_AIPTexts;
class cls_AIPOptions;
class cls_AIPTools;
class cls_AIPInstallerJobs;

class cls_AIP : public Object, public DataOwner {
  ZRV_OBJECT(cls_AIP)
 public:
  cls_AIP();
  ~cls_AIP() override;

  bool INSTALLED = false;  // kept for the client; the project never sets it

  Ref<cls_AIPVisual> VISUAL();
  void setVISUAL(const Ref<cls_AIPVisual>& pValue) { makeParts(); visual_ = pValue; }
  Ref<cls_AIPInfo> INFO();
  void setINFO(const Ref<cls_AIPInfo>& pValue) { makeParts(); info_ = pValue; }
  Ref<cls_AIPTexts> TEXTS();
  void setTEXTS(const Ref<cls_AIPTexts>& pValue) { makeParts(); texts_ = pValue; }
  Ref<cls_AIPOptions> OPTIONS();
  void setOPTIONS(const Ref<cls_AIPOptions>& pValue) { makeParts(); options_ = pValue; }
  Ref<cls_AIPTools> TOOLS();
  void setTOOLS(const Ref<cls_AIPTools>& pValue) { makeParts(); tools_ = pValue; }
  Ref<cls_AIPInstallerJobs> INSTALLERJOBS();
  void setINSTALLERJOBS(const Ref<cls_AIPInstallerJobs>& pValue) { makeParts(); jobs_ = pValue; }

  std::string FILE;      // the project file
  bool CHANGED = false;  // kept for the editing client; SAVE and LOAD clear it

  void SAVE(const std::string& pFile = "");
  void LOAD(const std::string& pFile = "");
  // Resolves the variables in the information and the look and, unless pPreInstallParsing is
  // True, in the options. For good: loading the file again brings the references back.
  void PARSE(bool pPreInstallParsing = false);
  // Recomputes the size figures of every option whose SIZEMODE asks for it.
  void CALCULATE();
  // Empties pJob and fills it with the jobs of the selected options.
  void CREATEJOB(const Ref<cls_AIPInstallerJobs>& pJob);

  // The password of every project file; three upper-case letters unless a program sets another.
  static void setProjectPassword(const std::string& pPassword);
  static std::string projectPassword();

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  // Records "1.0" to "1.1"; the parts read theirs in place, so they keep their PARENT.
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  // The parts of a new project, with the project as their PARENT and its defaults; done at the
  // first use of any part, when the project can hand itself out.
  void makeParts();

  bool partsMade_ = false;
  Ref<cls_AIPVisual> visual_;
  Ref<cls_AIPInfo> info_;
  Ref<cls_AIPTexts> texts_;
  Ref<cls_AIPOptions> options_;
  Ref<cls_AIPTools> tools_;
  Ref<cls_AIPInstallerJobs> jobs_;
};

}  // namespace zrv::stavik
