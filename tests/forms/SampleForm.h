// A form class as program code writes one, shared by the form tests: a description, typed access
// to controls, the form's own hooks and its controls' events wired in connectControl, all logged.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"

namespace zrv::forms {

class frmSample : public Form {
  ZRV_OBJECT(frmSample)
 public:
  // The controls are not listed in tab order: cmdCancel comes before cmdOK but has the higher
  // TabIndex. The txtItem array has elements 0 and 2 and none at 1, so code that walks it has to
  // cope with a gap.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmSample
  Caption = "Sample"
  Width = 6000
  Height = 4500
  Begin Label lblName
    Caption = "&Name"
    Left = 120
    Top = 150
    Width = 900
    Height = 255
    TabIndex = 0
  End
  Begin TextBox txtName
    Text = "start"
    Left = 1200
    Top = 120
    Width = 2400
    Height = 315
    MaxLength = 8
    TabIndex = 1
  End
  Begin CommandButton cmdCancel
    Caption = "Cancel"
    Cancel = True
    Left = 2400
    Top = 3000
    Width = 1200
    Height = 375
    TabIndex = 3
  End
  Begin CommandButton cmdOK
    Caption = "OK"
    Default = True
    Left = 1080
    Top = 3000
    Width = 1200
    Height = 375
    TabIndex = 2
  End
  Begin TextBox txtItem(0)
    Left = 120
    Top = 600
    Width = 1200
    Height = 315
    TabIndex = 4
  End
  Begin TextBox txtItem(2)
    Left = 120
    Top = 1000
    Width = 1200
    Height = 315
    TabIndex = 5
  End
End
)";
  frmSample() : Form(std::string_view(kDesign)) {}

  // The control is looked up by name and type, so both must match the description above.
  TextBox& txtName() { return control<TextBox>("txtName"); }
  CommandButton& cmdOK() { return control<CommandButton>("cmdOK"); }

  void Form_Initialize() override { log.push_back("Initialize"); }
  // Logs the text as well, which shows that the control already holds its designed value when Load
  // runs.
  void Form_Load() override { log.push_back("Load:" + txtName().Text()); }
  void Form_Activate() override { log.push_back("Activate"); }
  void Form_Resize() override { log.push_back("Resize"); }
  void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override {
    log.push_back("QueryUnload:" + std::to_string(UnloadMode));
    // Written on each call, so a test can refuse one close and allow the next by changing
    // keepOpen.
    Cancel = keepOpen ? 1 : 0;
  }
  void Form_Unload(int16_t&) override { log.push_back("Unload"); }
  void connectControl(Control& c) override {
    // Matching is by name, so a control named in none of these lines stays unconnected.
    if (c.Name() == "cmdOK") handle(c.Click, [this] { log.push_back("cmdOK_Click"); });
    if (c.Name() == "cmdCancel") handle(c.Click, [this] { log.push_back("cmdCancel_Click"); });
    if (c.Name() == "txtName") handle(c.Change, [this] { log.push_back("txtName_Change"); });
    if (c.Name() == "txtItem")
      handle(c.Change, [this, i = c.Index()] { log.push_back("txtItem_Change(" + std::to_string(i) + ")"); });
  }

  // Entries stand in the order the events ran, which lets a test check the sequence too.
  std::vector<std::string> log;
  bool keepOpen = false;
};

}  // namespace zrv::forms
