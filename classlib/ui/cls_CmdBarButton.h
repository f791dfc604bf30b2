// The buttons a command bar shows beside its built-in ones, and the categories of a steps
// control: cls_CmdBarButton is one button (caption, icons, tool tip, command string, four flags,
// an identifier that is its key), cls_CmdBarButtons the ordered list the controls keep in their
// form data as its package text.
//
// The list is the library's record template (classlib/data/DataRecord.h). The button has its own
// versions: it writes "1.1" (the identifier twice, for readers of "1.0"), reads "1.0" to "1.1", and
// unpacks the older nine-value package as well as its twelve-value one (docs/FORMATS.md,
// "Command-bar buttons").
#pragma once

#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CmdBarButton : public DataRecord<cls_CmdBarButton> {
  ZRV_OBJECT(cls_CmdBarButton)
 public:
  // The identifier as text ("" while unset).
  std::string ID() { return data_ ? data_->ID().toString() : std::string(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }
  std::string TEXT;  // "&" marks the access key; "-" is a separator for the hosts
  std::string ICON;
  std::string ICONALT;
  std::string TOOLTIP;
  std::string SCRIPT;  // the command string the host runs
  bool VISIBLE = true;
  bool ENABLED = true;
  bool DEFAULT = false;
  bool Cancel = false;

  static constexpr auto kFields = std::make_tuple(
      &cls_CmdBarButton::TEXT, &cls_CmdBarButton::ICON, &cls_CmdBarButton::ICONALT, &cls_CmdBarButton::TOOLTIP,
      &cls_CmdBarButton::SCRIPT, &cls_CmdBarButton::VISIBLE, &cls_CmdBarButton::ENABLED, &cls_CmdBarButton::DEFAULT,
      &cls_CmdBarButton::Cancel);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
};

class cls_CmdBarButtons : public RecordCollection<cls_CmdBarButtons, cls_CmdBarButton> {
  ZRV_OBJECT(cls_CmdBarButtons)
 public:
  // A visible, enabled button; an empty pScript becomes pID + "();", ICONALT is ICON. Returns the
  // stored copy.
  Ref<cls_CmdBarButton> CREATE(const std::string& pID, const std::string& pText = "", const std::string& pIcon = "",
                               const std::string& pToolTip = "", const std::string& pScript = "");
};

}  // namespace zrv::stavik
