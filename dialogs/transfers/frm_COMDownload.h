// The component download window "frm_COMDownload": lists the packages of a component package
// index (PackageIndex.h) with their state against the local component folder, shows a package's
// details and lets the user tick the packages to have; OK then removes the unticked installed
// ones and fetches, checks and places the ticked new and newer ones, behind a progress panel,
// and closes with a summary.
//
// The caller (cls_COMObjectTool.DOWNLOADER and its interface variant,
// cls_InternetHTTP.PACKAGEDOWNLOADER and its interface variant) sets the public members, shows
// the window modally and reads vOK: True only once a run has finished.
//
// The index comes from an address (vXMLFile holds "HTTP" in any case; the user is asked first and
// the index is fetched into a temporary file) or from a file of a folder. Each package is fetched
// from the base source (by HTTP, one retry, or copied from the folder) into a temporary file and
// placed only when its length and version text (and, for an update-tag entry, its checksum) are
// what the index states and it carries a valid signature by the machine's trusted key
// ("<source>.minisig" from the same base, signature::checkFile); the signature is placed beside it.
// The window starts no program and registers nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dialogs/common/DialogForm.h"
#include "dialogs/transfers/PackageIndex.h"
#include "platform/Variant.h"

namespace zrv::forms {
class ComboBox;
class Label;
class ListItem;
class ListView;
class TextBox;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Frame;
class ctl_Pannel;
class ctl_Percent;
}  // namespace zrv::kavrin
namespace zrv::stavik {
class cls_Process;
class cls_ProcessLevel;
}  // namespace zrv::stavik

namespace zrv::gorvan {

class frm_COMDownload : public DialogForm {
  ZRV_OBJECT(frm_COMDownload)
 public:
  frm_COMDownload();
  static std::string description();

  std::string vXMLFile, vBaseDownload, vBaseLocal, vBaseExt, vBaseVersion, vBaseIcon, vBaseIcon32, vTitle, vSubTitle;
  ObjectRef vBaseInterfaceTag() const { return interfaceTag_; }
  void setvBaseInterfaceTag(const ObjectRef& pValue) { interfaceTag_ = pValue; }
  bool vOK = false;

  forms::ListView& lst_Packages();
  forms::ComboBox& lst_Filter();
  forms::Label& label(const std::string& pName);
  forms::TextBox& txt_Info();
  kavrin::ctl_Pannel& frm_NoPackage();
  kavrin::ctl_Frame& frm_Download();
  kavrin::ctl_Percent& bar(const std::string& pName);
  const Ref<stavik::cls_Process>& process() const { return process_; }
  bool internetMode() const { return internet_; }
  bool running() const { return running_; }

  // The state texts of the list's "Status" column.
  static constexpr const char* kNew = "Neu";
  static constexpr const char* kOld = "Neue Version!";
  static constexpr const char* kImpossible = "Nicht m\xF6glich";
  static constexpr const char* kInstalled = "Installiert";

  void Form_Load() override;
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;
  void connectControl(forms::Control& pControl) override;
  void cancelUnanswered() override;

  // The command bar's commands, as its buttons send them.
  void command(const std::string& pCommand);
  // Refills the list by the filter's current entry.
  void fillList();

 private:
  bool load();
  void details(const Ref<forms::ListItem>& pItem);
  void checked(const Ref<forms::ListItem>& pItem);
  void checkAll();
  void sort(int32_t pColumn);
  void run();
  bool fetch(const packageindex::Entry& pEntry, const std::string& pText);
  void levelStart(const Ref<stavik::cls_ProcessLevel>& pLevel);
  void levelUpdate(const Ref<stavik::cls_ProcessLevel>& pLevel);
  void levelDone();
  void close();
  const packageindex::Entry* entryOf(const Ref<forms::ListItem>& pItem) const;
  std::string baseVersion();
  int32_t interfaceBuild();
  void pictures();
  std::string packagePicture(const packageindex::Entry& pEntry, const char* pState, const char* pOverlay);

  struct FolderSnapshot {
    struct File {
      std::string host;
      Date modified{};
    };
    std::map<std::string, File> files;  // by upper-case name
  };
  static FolderSnapshot snapshot(const std::string& pWindowsFolder);

  ObjectRef interfaceTag_;
  Ref<stavik::cls_Process> process_;
  packageindex::Index index_;
  bool internet_ = false;
  bool running_ = false;
  bool closing_ = false;
  bool interfaceWarned_ = false;
  bool coreWarned_ = false;
  std::string currentName_;
  int32_t currentSize_ = 0;
  double done_ = 0;
};

}  // namespace zrv::gorvan
