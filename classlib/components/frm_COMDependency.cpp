#include "classlib/components/frm_COMDependency.h"

#include "classlib/Library.h"
#include "classlib/components/cls_COMInfo.h"
#include "platform/Error.h"

namespace zrv::stavik {

namespace {

std::string dependencyDesign() {
  std::string d =
      "ZRVFORM 1\n"
      "Begin Form frm_COMDependency\n"
      "  Caption = \"Abh\xE4ngigkeiten\"\n"
      "  KeyPreview = True\n"
      "  StartUpPosition = 0\n"
      "  Left = 60\n"
      "  Top = 345\n"
      "  Width = 10755\n"
      "  Height = 8190\n"
      "  Begin PictureBox bar_Top\n"
      "    Align = 1\n"
      "    BorderStyle = 0\n"
      "    Height = 675\n"
      "    BackColor = &H80000016&\n"
      "    Begin Label Label8\n"
      "      Caption = \"Suche nach folgender ID\"\n"
      "      Left = 180\n"
      "      Top = 60\n"
      "      AutoSize = True\n"
      "      BackStyle = 0\n"
      "      Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n"
      "    End\n"
      "    Begin TextBox txt_Search\n"
      "      Left = 180\n"
      "      Top = 300\n"
      "      Width = 3135\n"
      "      Height = 285\n"
      "    End\n"
      "    Begin CheckBox opt_Recursive\n"
      "      Caption = \"Auch Unterabh\xE4ngigkeiten zeigen\"\n"
      "      Left = 3420\n"
      "      Top = 360\n"
      "      Width = 2775\n"
      "      Height = 195\n"
      "      Value = 1\n"
      "    End\n"
      "    Begin CommandButton but_Search\n"
      "      Caption = \"&Suchen\"\n"
      "      Default = True\n"
      "      Left = 6300\n"
      "      Top = 300\n"
      "      Width = 1275\n"
      "      Height = 315\n"
      "      Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n"
      "    End\n"
      "    Begin CommandButton but_Copy\n"
      "      Caption = \"&Kopieren\"\n"
      "      Left = 7620\n"
      "      Top = 300\n"
      "      Width = 1275\n"
      "      Height = 315\n"
      "      Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n"
      "    End\n"
      "    Begin CommandButton but_Print\n"
      "      Caption = \"&Drucken\"\n"
      "      Left = 8940\n"
      "      Top = 300\n"
      "      Width = 1275\n"
      "      Height = 315\n"
      "      Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n"
      "    End\n"
      "  End\n"
      "  Begin PictureBox bar_Sep\n"
      "    Align = 1\n"
      "    BorderStyle = 0\n"
      "    Height = 85\n"
      "    BackColor = &H00C0C000&\n"
      "    Begin Frame bar_SepLine\n"
      "      Left = -60\n"
      "      Top = -30\n"
      "      Width = 12000\n"
      "      Height = 375\n"
      "      BackColor = &H80000016&\n"
      "    End\n"
      "  End\n"
      "  Begin MSComctlLib.ListView lst_Main\n"
      "    View = 3\n"
      "    FullRowSelect = True\n"
      "    HideSelection = False\n"
      "    Width = 3000\n"
      "    Height = 4000\n"
      "    Begin ColumnHeader col_Main1\n"
      "      Text = \"Name\"\n"
      "    End\n"
      "    Begin ColumnHeader col_Main2\n"
      "      Text = \"Rang\"\n"
      "    End\n"
      "    Begin ColumnHeader col_Main3\n"
      "      Text = \"Parents\"\n"
      "    End\n"
      "    Begin ColumnHeader col_Main4\n"
      "      Text = \"Children\"\n"
      "    End\n"
      "  End\n";
  d += ComListWindow::sharedDesign("Name", "Ebene", "Beschreibung");
  d += "  Begin ListBox lst_Recompile\n"
       "    Visible = False\n"
       "    Sorted = True\n"
       "  End\n"
       "  Begin MSComctlLib.ImageList img_MainCOMs\n    ImageWidth = 16\n    ImageHeight = 16\n  End\n"
       "  Begin MSComctlLib.ImageList img_MainCOMs32\n    ImageWidth = 32\n    ImageHeight = 32\n  End\n"
       "End\n";
  return d;
}

}  // namespace

ZRV_CLASS(frm_COMDependency, kLibrary, ClassKind::NotCreatable, "") { declareComWindowMembers(c); }

frm_COMDependency::frm_COMDependency() : ComListWindow(dependencyDesign(), 250) {}

void frm_COMDependency::UPDATE() { hShowDependents(); }

void frm_COMDependency::COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& pValue2,
                                const Variant& pValue3, const Variant& pValue4) {
  (void)pCommand;
  (void)pValue1;
  (void)pValue2;
  (void)pValue3;
  (void)pValue4;
}

float frm_COMDependency::topAreaHeight() { return bar_Top().Height() + bar_Sep().Height(); }

void frm_COMDependency::layoutBeforeLeft() {
  try {
    control<forms::Frame>("bar_SepLine").setWidth(Width() * 1.2F);
  } catch (const Error&) {
    // The strip only decorates; a refused width leaves the last one.
  }
}

void frm_COMDependency::leftControlPlaced() { fitColumns(lst_Main(), {40, 20, 15, 15}); }

void frm_COMDependency::fillWindow() {
  hBuildMainList();
  hShowDependents();
}

void frm_COMDependency::connectControl(forms::Control& pControl) {
  ComListWindow::connectControl(pControl);
  const std::string name = pControl.Name();
  if (name == "lst_Main") {
    auto& list = dynamic_cast<forms::ListView&>(pControl);
    connectLeftControl(list);
    handle(list.ItemClick, [this](Ref<forms::ListItem>) { hShowDependents(); });
    handle(list.ColumnClick, [this](Ref<forms::ColumnHeader> header) {
      if (header) sortByColumn(lst_Main(), header->Index());
    });
  } else if (name == "but_Search") {
    handle(pControl.Click, [this] { hBuildMainList(); });
  } else if (name == "but_Copy") {
    handle(pControl.Click, [this] { copyReport(); });
  } else if (name == "but_Print") {
    handle(pControl.Click, [this] { printReport(); });
  }
}

void frm_COMDependency::hBuildMainList() {}
bool frm_COMDependency::hIsQV3(const std::string& pCom) {
  (void)pCom;
  return false;
}
bool frm_COMDependency::hMatchesSearch(const std::string& pCom) {
  (void)pCom;
  return false;
}
void frm_COMDependency::hCollectDependents(const std::string& pID) { (void)pID; }
void frm_COMDependency::hShowDependents() {}
void frm_COMDependency::hAddDependents(const std::string& pID, int32_t pLevel) {
  (void)pID;
  (void)pLevel;
}
void frm_COMDependency::copyReport() {}
void frm_COMDependency::printReport() {}

}  // namespace zrv::stavik
