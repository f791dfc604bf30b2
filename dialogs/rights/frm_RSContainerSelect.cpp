/*
 * Lets the user pick one container from a tree and hands its key back in the collection vIDs.
 * Loading fills the tree through the shared base and leaves the preselection to the timer, so
 * vDefault has to be in vSelectKey before the first tick. A click on a node only opens it; the
 * choice is read from the tree when OK arrives. The result counts only when vOK is true.
 */
#include "dialogs/rights/frm_RSContainerSelect.h"

#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

namespace {

// The form brings its own "folder" picture, the fallback key the tree fill asks for;
// giveImageLists replaces this list when the resource form is there. In the caption the escape
// \xE4 ends at the "h" because that is no hexadecimal digit; a letter from a to f in that place
// would be read into it.
constexpr const char* kContainerSelectDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSContainerSelect\n"
    "  Caption = \"Ausw\xE4hlen\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 4935\n"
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
    "    Width = 3195\n"
    "    Height = 255\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n"
    "    Left = 120\n"
    "    Top = 360\n"
    "    Width = 3195\n"
    "    Height = 3975\n"
    "    Begin MSComctlLib.TreeView trv_Container\n"
    "      Left = 120\n"
    "      Top = 120\n"
    "      Width = 2955\n"
    "      Height = 3735\n"
    "      HideSelection = False\n"
    "      LineStyle = 1\n"
    "      ImageList = \"img_Groups\"\n"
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

[[maybe_unused]] const bool kContainerSelectRegistered =
    registerForm("frm_RSContainerSelect", [] { return ObjectRef(make<frm_RSContainerSelect>()); });

}  // namespace

ZRV_CLASS(frm_RSContainerSelect, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSContainerSelect;
  declareDialogFormMembers(c);
  c.field("vTitle", &C::vTitle);
  c.field("vDefault", &C::vDefault);
  c.field("vOK", &C::vOK);
  c.propSet("vContainers", &C::vContainersObject, &C::setvContainers);
  c.propSet("vIDs", &C::vIDsObject, &C::setvIDs);
}

const char* frm_RSContainerSelect::design() { return kContainerSelectDesign; }

frm_RSContainerSelect::frm_RSContainerSelect() : RightsTreeForm(kContainerSelectDesign) {}

ObjectRef frm_RSContainerSelect::vContainersObject() { return treeContainers(); }

void frm_RSContainerSelect::setvContainers(const ObjectRef& pValue) {
  setMemberObject(vContainers_, pValue, "vContainers");
}

const Ref<stavik::cls_Collection>& frm_RSContainerSelect::vIDs() {
  return madeOnUse(vIDs_);
}
ObjectRef frm_RSContainerSelect::vIDsObject() { return vIDs(); }
void frm_RSContainerSelect::setvIDs(const ObjectRef& pValue) {
  setMemberObject(vIDs_, pValue, "vIDs");
}

Ref<stavik::cls_RSContainers> frm_RSContainerSelect::treeContainers() {
  return madeOnUse(vContainers_);
}

void frm_RSContainerSelect::rightsLoad() {
  giveImageLists();
  steps({[&] { setCaption(vTitle); },
         [&] { control<kavrin::ctl_TitleBar>("ctl_TitleBar1").letTEXT("Verf\xFCgbare Container"); },
         [&] { windowChrome(); }});
  // The caller's collection is emptied in place, so keys it held are gone once the window loads.
  vIDs()->CLEAR();
  vOK = false;
  hUpdateTree(std::string());
  // This must follow hUpdateTree, which sets vSelectKey itself, to an empty key when the tree had
  // no selection. A vDefault that names no node leaves the choice to selectionTick, which takes
  // the first node.
  vSelectKey = vDefault;
  steps({[&] { tmr_ContainerSel().setEnabled(true); }});
}

void frm_RSContainerSelect::connectControl(forms::Control& pControl) {
  // The base connects the selection timer here; without this call the preselection would not
  // happen.
  connectShared(pControl);
  const std::string& name = pControl.Name();
  if (name == "trv_Container") {
    auto& tree = dynamic_cast<forms::TreeView&>(pControl);
    handle(tree.NodeClick, [](Ref<forms::Node> node) {
      if (node) steps({[&] { node->setExpanded(true); }});
    });
    handle(tree.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(0); });
  } else if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
  }
}

void frm_RSContainerSelect::okCommand() {
  const std::string key = selectedNodeKey();
  // The node is tested, not the key. Without one the window stays open and vOK keeps the False set
  // at load, so the user can choose and press OK again.
  if (trv_Container().selectedNode() == nullptr) {
    steps({[&] { mdl_CoreDevWrapper::hDialog()->ERRMSG("W\xE4hlen Sie bitte zuerst einen Container aus", ""); }});
    return;
  }
  // Cleared again so that exactly one key is handed back.
  vIDs()->CLEAR();
  vIDs()->add(key);
  vOK = true;
  finish();
}

}  // namespace zrv::gorvan
