/*
 * Lets the user pick accounts or groups from a rights system and hands back their keys. At load
 * the tree is filled from the containers of vRS; a click on a node refills the list for that
 * container, and OK or a double click turns the selected rows into vIDs. The tree and list filling
 * sit in RightsTreeForm, which asks this class for the containers, the system and the type filter
 * through virtual methods. Callers must set vRS, vMulti and vSelectType before the window loads
 * and read vOK before they trust vIDs.
 */
#include "dialogs/rights/frm_RSSelection.h"

#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

namespace {

constexpr const char* kSelectionDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSSelection\n"
    "  Caption = \"Ausw\xE4hlen\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 7905\n"
    "  Height = 4830\n"
    "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n"
    "    Align = 2\n"
    "    Height = 120\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n"
    "    Align = 4\n"
    "    Width = 1455\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_TitleBar ctl_TitleBar1\n"
    "    Left = 120\n"
    "    Top = 60\n"
    "    Width = 6195\n"
    "    Height = 255\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n"
    "    Left = 120\n"
    "    Top = 360\n"
    "    Width = 6195\n"
    "    Height = 3975\n"
    "    Begin MSComctlLib.TreeView trv_Container\n"
    "      Left = 120\n"
    "      Top = 120\n"
    "      Width = 1995\n"
    "      Height = 3735\n"
    "      HideSelection = False\n"
    "      LineStyle = 1\n"
    "      ImageList = \"img_Groups\"\n"
    "    End\n"
    "    Begin MSComctlLib.ListView lst_Element\n"
    "      Left = 2220\n"
    "      Top = 120\n"
    "      Width = 3855\n"
    "      Height = 3735\n"
    "      View = 3\n"
    "      FullRowSelect = True\n"
    "      HideSelection = False\n"
    "      Sorted = True\n"
    "      Begin ColumnHeader col_Name\n"
    "        Text = \"Name\"\n"
    "      End\n"
    "      Begin ColumnHeader col_Details\n"
    "        Text = \"Details\"\n"
    "      End\n"
    "    End\n"
    "  End\n"
    "  Begin MSComctlLib.ImageList img_Groups\n"
    "    ImageWidth = 20\n"
    "    ImageHeight = 20\n"
    "    MaskColor = &H00FF00FF&\n"
    "    UseMaskColor = True\n"
    "    Begin ListImage img_Groups_1\n"
    "      Key = \"folder\"\n"
    "      Picture = picture(\"Pic\\Rights\\20\\folder.bmp\")\n"
    "    End\n"
    "  End\n"
    "  Begin Timer tmr_ContainerSel\n"
    "    Interval = 10\n"
    "    Enabled = False\n"
    "  End\n"
    "End\n";

// Runs during static initialisation, so the form can be made by name without other code referring
// to this class; nothing reads the constant, hence the attribute.
[[maybe_unused]] const bool kSelectionRegistered =
    registerForm("frm_RSSelection", [] { return ObjectRef(make<frm_RSSelection>()); });

}  // namespace

ZRV_CLASS(frm_RSSelection, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSSelection;
  declareDialogFormMembers(c);
  c.field("vOK", &C::vOK);
  c.field("vMulti", &C::vMulti);
  c.field("vSelectType", &C::vSelectType);
  c.propSet("vRS", &C::vRSObject, &C::setvRS);
  c.propSet("vIDs", &C::vIDsObject, &C::setvIDs);
}

const char* frm_RSSelection::design() { return kSelectionDesign; }

frm_RSSelection::frm_RSSelection() : RightsTreeForm(kSelectionDesign) {}

// Goes through madeOnUse, so code in this class calls vRS() and does not touch vRS_ directly,
// which may still be unset.
Ref<stavik::cls_RightSystem> frm_RSSelection::vRS() {
  return madeOnUse(vRS_);
}
ObjectRef frm_RSSelection::vRSObject() { return vRS(); }
void frm_RSSelection::setvRS(const ObjectRef& pValue) {
  setMemberObject(vRS_, pValue, "vRS");
}

const Ref<stavik::cls_Collection>& frm_RSSelection::vIDs() {
  return madeOnUse(vIDs_);
}
ObjectRef frm_RSSelection::vIDsObject() { return vIDs(); }
void frm_RSSelection::setvIDs(const ObjectRef& pValue) {
  setMemberObject(vIDs_, pValue, "vIDs");
}

forms::ListView& frm_RSSelection::lst_Element() { return control<forms::ListView>("lst_Element"); }

Ref<stavik::cls_RSContainers> frm_RSSelection::treeContainers() { return vRS()->CONTAINERS(); }

// Order matters: the selection mode is set from vMulti and the answer of an earlier showing is
// wiped before the tree is filled. Resetting vOK here means that any way out other than a
// successful OK reads as no choice.
void frm_RSSelection::rightsLoad() {
  giveImageLists();
  steps({[&] { control<kavrin::ctl_TitleBar>("ctl_TitleBar1").letTEXT("Container und Elemente"); },
         [&] { windowChrome(); },
         [&] { lst_Element().setMultiSelect(vMulti); }});
  vIDs()->CLEAR();
  vOK = false;
  hUpdateTree(std::string());
}

void frm_RSSelection::Form_Resize() {
  steps({[&] {
    // Shares of the list's width for its two columns, in design order: Name gets 40, Details 60.
    Variant percent[] = {Variant(std::string("40,60"))};
    mdl_CoreDevWrapper::hListView()->HEADERARRANGE(lst_Element().self(), percent);
  }});
}

void frm_RSSelection::connectControl(forms::Control& pControl) {
  // The shared wiring runs for each control first; the name checks below add only what this window
  // needs on top.
  connectShared(pControl);
  const std::string& name = pControl.Name();
  if (name == "trv_Container") {
    auto& tree = dynamic_cast<forms::TreeView&>(pControl);
    handle(tree.NodeClick, [this](Ref<forms::Node> node) {
      // A click may carry no node; without this test node->Key() would fail.
      if (!node) return;
      hUpdateList(node->Key(), std::string());
      steps({[&] { node->setExpanded(true); }});
    });
    handle(tree.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(0); });
  } else if (name == "lst_Element") {
    // A double click takes the same road as OK, so with vMulti set it returns the whole selection,
    // not just the row under the mouse.
    handle(pControl.DblClick, [this] { okCommand(); });
    handle(pControl.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(0); });
  } else if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
  }
}

// Rebuilds vIDs from scratch on each attempt, so a repeated OK cannot add the same keys twice.
void frm_RSSelection::okCommand() {
  vIDs()->CLEAR();
  forms::ListView& list = lst_Element();
  // The loop walks the rows by index, so the sort has to be settled first; otherwise the keys
  // could come out in another order than the user sees.
  list.ensureSorted();
  for (int32_t i = 0; i < list.count(); ++i)
    if (list.itemAt(i).Selected()) vIDs()->add(list.itemAt(i).Key());
  // Nothing selected: the message is shown and the method returns with vOK still False and the
  // window open.
  if (vIDs()->count() == 0) {
    steps({[&] {
      mdl_CoreDevWrapper::hDialog()->ERRMSG(
          "W\xE4hlen Sie erst mindestens ein Element aus, indem Sie einen Haken davor setzen.", "");
    }});
    return;
  }
  vOK = true;
  finish();
}

}  // namespace zrv::gorvan
