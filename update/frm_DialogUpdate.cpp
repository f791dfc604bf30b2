/*
 * Draws the state of an update run into a fixed set of controls. Loading the form gives the images
 * their pictures once; from then on `showState` only switches them on and off and changes texts
 * and bars. Data flows one way, from the UpdateWindow to the controls, and the form keeps no copy
 * of it. The current value of each control serves as the memory of what was drawn last, so a
 * repeated call with the same state finds nothing to write.
 */
#include "update/frm_DialogUpdate.h"

#include "update/mdl_API.h"

namespace zrv::pellor {

namespace {

// The window in twips: a white header band with the title and a picture, a rule, the step frame
// with four rows (marker, arrow, done and failed marks at the left end of each), the progress
// frame, the cancel button and a coloured strip at the bottom.
constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_DialogUpdate
  Caption = "Talvor Rivi Dadudavado Update"
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  Width = 6690
  Height = 5925
  Begin PictureBox pic_Header
    Left = 0
    Top = 0
    Width = 6690
    Height = 765
    BackColor = &H00FFFFFF&
    BorderStyle = 0
    Begin Label lab_Title
      Left = 240
      Top = 240
      Width = 5280
      Height = 330
      BackStyle = 0
      Caption = "Talvor Rivi Dadudavado Update"
      Font = font("Tahoma", 12, 700, False, False, False, 0)
    End
    Begin Image img_Header
      Left = 5880
      Top = 150
      Width = 480
      Height = 480
    End
  End
  Begin Shape shp_Rule
    Left = 0
    Top = 765
    Width = 6690
    Height = 45
    BorderStyle = 0
    FillStyle = 0
    FillColor = &H00A05000&
  End
  Begin Frame fra_Steps
    Caption = "Arbeitsschritte"
    Left = 120
    Top = 930
    Width = 6360
    Height = 1560
    Begin Shape shp_Step(0)
      Shape = 5
      Left = 210
      Top = 345
      Width = 150
      Height = 150
      FillStyle = 0
      FillColor = &H8000000F&
      BorderColor = &H80000010&
      Visible = False
    End
    Begin Image pic_StepCur(0)
      Left = 165
      Top = 300
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image pic_StepOK(0)
      Left = 165
      Top = 300
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image Image1(0)
      Left = 165
      Top = 300
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Label lab_Step(0)
      Left = 540
      Top = 315
      Width = 5400
      Height = 225
      BackStyle = 0
      Visible = False
    End
    Begin Shape shp_Step(1)
      Shape = 5
      Left = 210
      Top = 645
      Width = 150
      Height = 150
      FillStyle = 0
      FillColor = &H8000000F&
      BorderColor = &H80000010&
      Visible = False
    End
    Begin Image pic_StepCur(1)
      Left = 165
      Top = 600
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image pic_StepOK(1)
      Left = 165
      Top = 600
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image Image1(1)
      Left = 165
      Top = 600
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Label lab_Step(1)
      Left = 540
      Top = 615
      Width = 5400
      Height = 225
      BackStyle = 0
      Visible = False
    End
    Begin Shape shp_Step(2)
      Shape = 5
      Left = 210
      Top = 945
      Width = 150
      Height = 150
      FillStyle = 0
      FillColor = &H8000000F&
      BorderColor = &H80000010&
      Visible = False
    End
    Begin Image pic_StepCur(2)
      Left = 165
      Top = 900
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image pic_StepOK(2)
      Left = 165
      Top = 900
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image Image1(2)
      Left = 165
      Top = 900
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Label lab_Step(2)
      Left = 540
      Top = 915
      Width = 5400
      Height = 225
      BackStyle = 0
      Visible = False
    End
    Begin Shape shp_Step(3)
      Shape = 5
      Left = 210
      Top = 1245
      Width = 150
      Height = 150
      FillStyle = 0
      FillColor = &H8000000F&
      BorderColor = &H80000010&
      Visible = False
    End
    Begin Image pic_StepCur(3)
      Left = 165
      Top = 1200
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image pic_StepOK(3)
      Left = 165
      Top = 1200
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Image Image1(3)
      Left = 165
      Top = 1200
      Width = 240
      Height = 240
      Visible = False
    End
    Begin Label lab_Step(3)
      Left = 540
      Top = 1215
      Width = 5400
      Height = 225
      BackStyle = 0
      Visible = False
    End
  End
  Begin Frame fra_Progress
    Caption = "Fortschritt"
    Left = 120
    Top = 2610
    Width = 6360
    Height = 2010
    Begin Label lab_ActionCaption
      Left = 165
      Top = 330
      Width = 1500
      Height = 225
      Caption = "Aktuelle Aktion:"
    End
    Begin Label lab_Action
      Left = 1740
      Top = 330
      Width = 4455
      Height = 225
      Caption = "- - -"
    End
    Begin Label lab_ProgressCaption
      Left = 165
      Top = 690
      Width = 1500
      Height = 225
      Caption = "Verarbeitet:"
    End
    Begin Label lab_Progress
      Left = 1740
      Top = 690
      Width = 4455
      Height = 225
      Caption = "- - -"
    End
    Begin Label lab_BarCaption
      Left = 165
      Top = 1080
      Width = 1500
      Height = 225
      Caption = "Aktuelle Aktion:"
    End
    Begin MSComctlLib.ProgressBar bar_Progress
      Left = 1740
      Top = 1035
      Width = 4455
      Height = 285
      Scrolling = 1
    End
    Begin Label lab_ChecksumCaption
      Left = 165
      Top = 1500
      Width = 1500
      Height = 225
      Caption = "Pr)" "\xFC" R"(fsumme:"
    End
    Begin MSComctlLib.ProgressBar bar_Checksum
      Left = 1740
      Top = 1455
      Width = 4455
      Height = 285
      Scrolling = 1
      Visible = False
    End
  End
  Begin CommandButton cmd_Abort
    Caption = "&Abbruch"
    Cancel = True
    Left = 5040
    Top = 4740
    Width = 1440
    Height = 375
  End
  Begin Shape shp_Status
    Left = 0
    Top = 5250
    Width = 6690
    Height = 240
    BorderStyle = 0
    FillStyle = 0
    FillColor = &H00A05000&
  End
End
)";

}  // namespace

ZRV_CLASS(frm_DialogUpdate, "ZRV_Pellor", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

// The accessors in the header find the controls by the names and indexes written in this design
// text, so a renamed or renumbered control has to change in both places.
frm_DialogUpdate::frm_DialogUpdate() : Form(kDesign) {}

// The row images are invisible in the design, so setting their pictures here shows nothing yet; a
// row's mark appears when `showState` turns its flag on.
void frm_DialogUpdate::Form_Load() {
  control<forms::Image>("img_Header").setPicture(mdl_API::hGetIcon("update", 2));
  // The bound of 4 matches the control arrays 0 to 3 in the design text. A fifth step would need
  // new controls there, a higher bound here and in `showState`, and a fifth entry in the state's
  // rows.
  for (int16_t k = 0; k < 4; ++k) {
    pic_StepCur(k).setPicture(mdl_API::hGetIcon("lt", 0));
    pic_StepOK(k).setPicture(mdl_API::hGetIcon("yes", 0));
    Image1(k).setPicture(mdl_API::hGetIcon("no", 0));
  }
}

// Each property is read before it is set, because this runs over and over during a run and most
// calls change little. Setting a control elsewhere does no lasting harm: the next call sees the
// difference and puts the state's value back.
void frm_DialogUpdate::showState(const UpdateWindow& state) {
  for (int16_t k = 0; k < 4; ++k) {
    const StepRow& row = state.rows()[static_cast<size_t>(k)];
    forms::Label& label = lab_Step(k);
    // The caption goes in before the visibility, so a row that is just being shown appears with
    // its new text and not with the previous one.
    if (label.Caption() != row.caption) label.setCaption(row.caption);
    if (label.Visible() != row.label) label.setVisible(row.label);
    // Marker, arrow, done and failed marks lie on the same spot at the left of the row. The four
    // flags are copied independently, and nothing here makes them exclude one another, so the
    // state has to turn the old mark off when it turns a new one on.
    if (shp_Step(k).Visible() != row.marker) shp_Step(k).setVisible(row.marker);
    if (pic_StepCur(k).Visible() != row.arrow) pic_StepCur(k).setVisible(row.arrow);
    if (pic_StepOK(k).Visible() != row.done) pic_StepOK(k).setVisible(row.done);
    if (Image1(k).Visible() != row.failed) Image1(k).setVisible(row.failed);
  }
  if (lab_Action().Caption() != state.actionText()) lab_Action().setCaption(state.actionText());
  if (lab_Progress().Caption() != state.progressText()) lab_Progress().setCaption(state.progressText());
  // Brings one progress bar to a new range and position. With a range of 0 or more the position is
  // held within it: 250 of 200 is drawn as 200, and -3 as 0.
  auto bar = [](forms::ProgressBar& b, double max, double value) {
    // The bar's own values are compared with these as float. Comparing against the double would
    // find a difference on every call for a number that float can't hold exactly, and would set
    // the bar each time.
    const auto m = static_cast<float>(max < 0 ? 0 : max);
    const auto v = static_cast<float>(value < 0 ? 0 : value > max ? max : value);
    // The order keeps the position inside the range at each step. Going from 80 of 100 to 30 of
    // 50, the position first drops to 0, then the range shrinks to 50, then the position becomes
    // 30. Going from 80 of 100 to 150 of 200, the range has to grow before 150 fits.
    if (b.Value() > m) b.setValue(0);
    if (b.Max() != m) b.setMax(m);
    if (b.Value() != v) b.setValue(v);
  };
  bar(bar_Progress(), state.barMax(), state.barValue());
  bar(bar_Checksum(), state.checksumMax(), state.checksumValue());
  // The checksum bar starts out hidden and is shown only after its range and position are set, so
  // it doesn't appear with the values of an earlier file.
  if (bar_Checksum().Visible() != state.checksumVisible()) bar_Checksum().setVisible(state.checksumVisible());
}

}  // namespace zrv::pellor
