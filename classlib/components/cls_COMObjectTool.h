// The component object tool: the work on one component of a store at a time.
//
// A component is known by its name (the file name without folder and extension); its file is the
// installed folder, the name, "." and the centre's EXTENSION, and its description file lies beside
// it with the extension INFOEXT. A text holding "\" is taken as a file path; any other text is a
// component name and stands for its installed file (FIND).
//
// Registration runs the platform's registration program (regsvr32, silent) as a child program and
// waits for it, at most 30 seconds, with the message loop running; when it fails or does not end
// in time, REGISTER and UNREGISTER raise 4000 "COM.REGISTER" / "COM.UNREGISTER" naming the exit
// code. The queues turn that into an error entry and go on (registerOrReport). A direct REMOVE so
// deletes a component's files only after its unregistration has ended.
//
// VERIFY starts the verifier ZRV_Galdren of the core folder with the installed file and waits for
// its answer file beside the component (".VERIFIED" or ".REFUSED"), for about three to four
// seconds of the clock, sleeping briefly between looks; the first time it gives up, it says so in
// a long message, never again in the tool's life.
//
// DOWNLOADER opens the package download window, which fetches packages into the store's root; the
// files fetched are installed by the flat-store pass only after their signature was checked
// against the machine's trusted key (core/Signature.h), since installing registers them and so runs
// their code. A file that fails stays out of the pass and is reported; with no key set no pass
// runs at all.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_COMCenter;
class cls_COMInfo;
class cls_Collection;
class cls_Process;
class cls_AppUpdateTag;

class cls_COMObjectTool : public Object {
  ZRV_OBJECT(cls_COMObjectTool)
 public:
  // How long a registration may take before it counts as failed.
  static constexpr int kRegisterTimeoutSeconds = 30;
  // Tries to delete an answer file of the verifier before giving up on it.
  static constexpr int kAnswerDeleteTries = 50;

  Ref<cls_COMCenter> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_COMCenter>& pValue) { parent_ = pValue; }

  void UNREGISTER(const std::string& pFileOrClass);
  void REGISTER(const std::string& pFileOrClass);
  bool REMOVE(const Ref<cls_Process>& pProcess, const std::string& pFile, bool DIRECT = true);
  bool EXISTS(const std::string& pClass);
  std::string NAME(const std::string& pClass);
  std::string FILENAME(const std::string& pClass);
  bool ACCESS(const std::string& pClass);
  void TRASH(const std::string& pClass);
  std::string FIND(const std::string& pFileOrClass);
  bool COPY(const std::string& pFileOrClass, const std::string& pDestinationPath);
  void TOOL(const std::string& pTool, const std::string& pClass, const std::string& pPreArg = "",
            const std::string& pPostArg = "");
  bool VERIFY(const std::string& pClass);
  void INSTALL(const std::string& pFile);
  Ref<cls_COMInfo> INFO(const std::string& pFileOrClass);
  Ref<cls_Collection> CONTENT(const std::string& pPattern = "");
  bool DOWNLOADER(const std::string& pDownloadURL, const std::string& pDownloadXMLFile, const std::string& pTitle,
                  const std::string& pSubTitle = "", const std::string& pIcon = "",
                  const std::string& pInterfaceVersion = "1.0", bool pAutoInstall = true,
                  const ObjectRef& pFlags = nullptr);
  bool DOWNLOADERINTERFACE(const std::string& pDownloadURL, const std::string& pDownloadXMLFile,
                           const std::string& pTitle, const std::string& pSubTitle = "",
                           const std::string& pIcon = "", const Ref<cls_AppUpdateTag>& pInterfaceTag = nullptr,
                           bool pAutoInstall = true, const ObjectRef& pFlags = nullptr);

  // Makes sure the registration program is at hand: the core folder's, else the system's (the
  // program's own folder and the search path); shows the critical box and answers "" when there is
  // none.
  static std::string hEnsureRegsvr32();

  // REGISTER or UNREGISTER, a failure turned into an error entry of pProcess's list (category 1)
  // instead of an error; answers whether the registration program succeeded.
  bool registerOrReport(const Ref<cls_Process>& pProcess, const std::string& pFileOrClass, bool pUnregister);

  // The centre's folder texts the tool works with; raise 91 when the centre or its folders are
  // missing.
  std::string currentFolder() const;

 private:
  void runRegistration(const std::string& pFileOrClass, bool pUnregister);
  bool openDownloader(const std::string& pDownloadURL, const std::string& pDownloadXMLFile,
                      const std::string& pTitle, const std::string& pSubTitle, const std::string& pIcon,
                      const char* versionMember, const Variant& version, bool pAutoInstall);
  void installDownloaded();

  WeakLink<cls_COMCenter> parent_;
  bool waitError_ = false;
};

}  // namespace zrv::stavik
