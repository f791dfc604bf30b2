// The steps of a step-tab control: cls_StepTab is one step (caption, description, icons, the page
// control it shows), cls_StepTabs the ordered list a host fills with CREATE, one call per step in
// display order. Both are the library's record template (classlib/data/DataRecord.h); the stored
// form is in docs/FORMATS.md ("UI model records").
#pragma once

#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StepTab : public DataRecord<cls_StepTab> {
  ZRV_OBJECT(cls_StepTab)
 public:
  std::string TEXT;
  std::string TOOLTIP;
  std::string DESCRIPTION;
  std::string FULLTEXT;  // the page title when not empty (else TEXT)
  std::string ICONSELECTED;
  std::string ICON;
  bool VISIBLE = false;
  bool ENABLED = false;
  std::string CATPAGE;  // the host form's control that holds the step's page
  std::string PARENT;

  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  static constexpr auto kFields =
      std::make_tuple(&cls_StepTab::TEXT, &cls_StepTab::TOOLTIP, &cls_StepTab::DESCRIPTION, &cls_StepTab::FULLTEXT,
                      &cls_StepTab::ICONSELECTED, &cls_StepTab::ICON, &cls_StepTab::VISIBLE, &cls_StepTab::ENABLED,
                      &cls_StepTab::CATPAGE, &cls_StepTab::PARENT);
};

class cls_StepTabs : public RecordCollection<cls_StepTabs, cls_StepTab> {
  ZRV_OBJECT(cls_StepTabs)
 public:
  // A step shown and enabled unless the caller says otherwise; returns the stored copy.
  Ref<cls_StepTab> CREATE(const std::string& pID, const std::string& pCatPage, const std::string& pText,
                          const std::string& pDescription, const std::string& pIcon,
                          const std::string& pIconSelected = "", const std::string& pFullText = "",
                          const std::string& pToolTip = "", const std::string& pParent = "", bool pVisible = true,
                          bool pEnabled = true);
};

}  // namespace zrv::stavik
