#include "dialogs/rights/frm_RightSystem.h"

#include <algorithm>
#include <exception>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Data.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/Dispatch.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Menu.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

namespace {

constexpr int16_t kPointerDefault = 0;
constexpr int16_t kPointerSizeWE = 9;
constexpr int16_t kFileList = 15;
constexpr int32_t kAnswerYes = 6;
constexpr int32_t kAnswerNo = 7;
constexpr int32_t kAnswerCancel = 2;
constexpr int32_t kButtonsYesNoCancel = 3;
constexpr int16_t kShiftCtrlAlt = 7;
constexpr float kInnerWidth = 9960;
constexpr float kInnerHeight = 6795;

constexpr const char* kSelectContainerFirst = "W\xE4hlen Sie bitte erst einen Container aus";
constexpr const char* kSelectContainer = "W\xE4hlen Sie zuerst einen Container aus";
constexpr const char* kMarkOneElement = "Sie m\xFCssen mindestens ein Element markieren";

struct RsMenuItem {
  const char* name;  // "" for a separator
  const char* caption;
  std::vector<RsMenuItem> items;
};

void rsWriteMenu(std::string& d, const RsMenuItem& m, int depth, int& separators) {
  const std::string pad(static_cast<size_t>(depth) * 2, ' ');
  const std::string name = *m.name != 0 ? std::string(m.name) : "mnu_Sep" + std::to_string(++separators);
  d += pad + "Begin Menu " + name + "\n" + pad + "  Caption = \"" + m.caption + "\"\n";
  for (const RsMenuItem& i : m.items) rsWriteMenu(d, i, depth + 1, separators);
  d += pad + "End\n";
}

std::string rightSystemDesign() {
  std::string d =
      "ZRVFORM 1\n"
      "Begin Form frm_RightSystem\n"
      "  Caption = \"Rechtesystem\"\n"
      "  KeyPreview = True\n"
      "  StartUpPosition = 2\n"
      "  Width = 10080\n"
      "  Height = 7500\n"
      "  Begin MSComctlLib.TreeView trv_Container\n"
      "    Left = 60\n"
      "    Top = 60\n"
      "    Width = 2580\n"
      "    Height = 6615\n"
      "    HideSelection = False\n"
      "    LabelEdit = 1\n"
      "    LineStyle = 1\n"
      "    OLEDragMode = 1\n"
      "    OLEDropMode = 1\n"
      "  End\n"
      "  Begin MSComctlLib.ListView lst_Element\n"
      "    Left = 2760\n"
      "    Top = 60\n"
      "    Width = 7140\n"
      "    Height = 6675\n"
      "    View = 3\n"
      "    MultiSelect = True\n"
      "    FullRowSelect = True\n"
      "    HideSelection = False\n"
      "    LabelEdit = 1\n"
      "    Sorted = True\n"
      "    OLEDragMode = 1\n"
      "    OLEDropMode = 1\n"
      "    Begin ColumnHeader col_Name\n"
      "      Text = \"Name\"\n"
      "    End\n"
      "    Begin ColumnHeader col_Details\n"
      "      Text = \"Details\"\n"
      "    End\n"
      "  End\n"
      "  Begin Timer tmr_ContainerSel\n"
      "    Interval = 10\n"
      "    Enabled = False\n"
      "  End\n"
      "  Begin Timer tmr_ContainerUpdate\n"
      "    Interval = 10\n"
      "    Enabled = False\n"
      "  End\n";
  const RsMenuItem menus[] = {
      {"mnu_Container",
       "&Container",
       {{"mnu_ContainerNew", "&Neu", {}},
        {"", "-", {}},
        {"mnu_ContainerRename", "&Umbenennen", {}},
        {"mnu_ContainerMove", "&Verschieben", {}},
        {"mnu_ContainerDelete", "&L\xF6schen", {}},
        {"", "-", {}},
        {"mnu_ContainerProperties", "&Eigenschaften", {}}}},
      {"mnu_Element",
       "&Element",
       {{"mnu_ElementNew",
         "&Neu",
         {{"mnu_ElementNewUser", "&Benutzer", {}},
          {"mnu_ElementNewSystem", "&Systemkonto", {}},
          {"mnu_ElementNewService", "&Dienstkonto", {}},
          {"mnu_ElementNewModule", "&Modulkonto", {}},
          {"", "-", {}},
          {"mnu_ElementNewGroup", "&Gruppe", {}}}},
        {"", "-", {}},
        {"mnu_ElementRename", "&Umbenennen", {}},
        {"mnu_ElementMove", "&Verschieben", {}},
        {"mnu_ElementCopy", "&Kopieren", {}},
        {"mnu_ElementDelete", "&L\xF6schen", {}},
        {"", "-", {}},
        {"mnu_ElementProperties", "&Eigenschaften", {}}}},
      {"mnu_Options",
       "&Optionen",
       {{"mnu_OptionsRights", "&Grundrechte", {}}, {"mnu_OptionsSettings", "&Voreinstellungen", {}}}},
  };
  int separators = 0;
  for (const RsMenuItem& m : menus) rsWriteMenu(d, m, 1, separators);
  d += "End\n";
  return d;
}

[[maybe_unused]] const bool kRightSystemRegistered =
    registerForm("frm_RightSystem", [] { return ObjectRef(make<frm_RightSystem>()); });

// 32 letters and digits from the system's random source.
std::string rsRandomPassword() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string word;
  for (int i = 0; i < 32; ++i) word += kAlphabet[random::secureWord() % (sizeof(kAlphabet) - 1)];
  return word;
}

std::string rsTrimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

Ref<stavik::cls_RSUser> rsUserOf(stavik::cls_RightSystem& rs, const std::string& id) {
  const int32_t at = rs.USERS()->FIND(Variant(id), stavik::ID_UserFind_ID);
  return at > 0 ? rs.USERS()->ITEM(Variant(at), true) : nullptr;
}

Ref<stavik::cls_RSGroup> rsGroupOf(stavik::cls_RightSystem& rs, const std::string& id) {
  return rs.GROUPS()->findGroup(id);
}

std::string rsNewID() { return stavik::mdl_Global::hAPISystem()->GUID(std::string(), stavik::ID_GUIDType_Talvor); }

}  // namespace

ZRV_CLASS(frm_RightSystem, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.propSet("vRS", &frm_RightSystem::vRSObject, &frm_RightSystem::setvRS);
}

const char* frm_RightSystem::design() {
  static const std::string d = rightSystemDesign();
  return d.c_str();
}

frm_RightSystem::frm_RightSystem() : RightsTreeForm(design()) {}

Ref<stavik::cls_RightSystem> frm_RightSystem::vRS() {
  return madeOnUse(vRS_);
}

ObjectRef frm_RightSystem::vRSObject() { return vRS(); }

void frm_RightSystem::setvRS(const ObjectRef& pValue) {
  setMemberObject(vRS_, pValue, "vRS");
}

forms::ListView& frm_RightSystem::lst_Element() { return control<forms::ListView>("lst_Element"); }
forms::Timer& frm_RightSystem::tmr_ContainerUpdate() { return control<forms::Timer>("tmr_ContainerUpdate"); }
forms::Menu& frm_RightSystem::menu(const char* pName) { return control<forms::Menu>(pName); }

Ref<stavik::cls_RSContainers> frm_RightSystem::treeContainers() { return vRS()->CONTAINERS(); }

// ---- load, layout, splitter ---------------------------------------------------------------------

void frm_RightSystem::rightsLoad() {
  vEdited = false;
  vChangedAtLoad = vRS()->CHANGED();
  vDragging = false;
  vDropNode.reset();
  steps({[&] {
    setWidth(Width() - ScaleWidth() + kInnerWidth);
    setHeight(Height() - ScaleHeight() + kInnerHeight);
  }});
  giveImageLists();
  vSplitPos = pixelsX(180);
  handle(MouseMove, [this](int16_t, int16_t, float x, float) { splitterMove(x); });
  handle(MouseDown, [this](int16_t, int16_t, float x, float) { splitterDown(x); });
  handle(MouseUp, [this](int16_t, int16_t, float, float) { splitterUp(); });
  handle(KeyPress, [this](int16_t& key) {
    if (key == 13) {
      key = 0;
      elementProperties();
    } else if (key == 27) {
      key = 0;
      unloadForm(forms::vbFormCode);
    }
  });
  hUpdateTree(std::string());
}

void frm_RightSystem::Form_Resize() { layout(); }

void frm_RightSystem::layout() {
  if (WindowState() == forms::vbMinimized) return;
  steps({[&] {
    vSplitPos = std::max(vSplitPos, pixelsX(20));
    vSplitPos = std::min(vSplitPos, ScaleWidth() - pixelsX(20));
  }});
  const float mx = pixelsX(4);
  const float my = pixelsY(4);
  steps({[&] {
    trv_Container().Move(mx, Variant(my), Variant(std::max(0.0F, vSplitPos - mx - mx / 2)),
                         Variant(std::max(0.0F, ScaleHeight() - 3 * my)));
  },
         [&] {
           lst_Element().Move(vSplitPos + mx, Variant(my),
                              Variant(std::max(0.0F, ScaleWidth() - (vSplitPos + mx) - mx)),
                              Variant(std::max(0.0F, ScaleHeight() - 2 * my)));
         },
         [&] {
           Variant percent[] = {Variant(std::string("40,60"))};
           mdl_CoreDevWrapper::hListView()->HEADERARRANGE(lst_Element().self(), percent);
         }});
}

void frm_RightSystem::splitterMove(float pX) {
  if ((pX >= vSplitPos - pixelsX(5) && pX <= vSplitPos + pixelsX(5)) || vSplitting) {
    setMousePointer(kPointerSizeWE);
    if (vSplitting) {
      vSplitPos = pX + vSplitStartPos - vSplitStartX;
      layout();
    }
  } else {
    setMousePointer(kPointerDefault);
  }
}

void frm_RightSystem::splitterDown(float pX) {
  if (MousePointer() != kPointerSizeWE) return;
  vSplitStartPos = vSplitPos;
  vSplitStartX = pX;
  vSplitting = true;
  layout();
}

void frm_RightSystem::splitterUp() {
  vSplitting = false;
  layout();
}

void frm_RightSystem::Form_Unload(int16_t& Cancel) {
  RightsTreeForm::Form_Unload(Cancel);
  if (Cancel != 0) return;
  clearDropNode();
  if (vEdited || (!vChangedAtLoad && vRS()->CHANGED())) steps({[&] { vRS()->INHERIT(); }});
  vEdited = false;
}

// ---- events -------------------------------------------------------------------------------------

void frm_RightSystem::connectControl(forms::Control& pControl) {
  connectShared(pControl);
  const std::string& name = pControl.Name();
  if (name == "trv_Container") {
    if (auto* t = dynamic_cast<forms::TreeView*>(&pControl)) connectTree(*t);
  } else if (name == "lst_Element") {
    if (auto* l = dynamic_cast<forms::ListView*>(&pControl)) connectList(*l);
  } else if (name == "tmr_ContainerUpdate") {
    if (auto* t = dynamic_cast<forms::Timer*>(&pControl))
      handle(t->Tick, [this] {
        steps({[&] { tmr_ContainerUpdate().setEnabled(false); }});
        hUpdateTree(std::string());
      });
  } else if (name.rfind("mnu_", 0) == 0) {
    connectMenu(pControl);
  }
}

void frm_RightSystem::connectMenu(forms::Control& pControl) {
  struct Command {
    const char* name;
    void (frm_RightSystem::*run)();
  };
  static const Command commands[] = {
      {"mnu_ContainerNew", &frm_RightSystem::containerNew},
      {"mnu_ContainerRename", &frm_RightSystem::containerRename},
      {"mnu_ContainerMove", &frm_RightSystem::containerMove},
      {"mnu_ContainerDelete", &frm_RightSystem::containerDelete},
      {"mnu_ContainerProperties", &frm_RightSystem::containerProperties},
      {"mnu_ElementRename", &frm_RightSystem::elementRename},
      {"mnu_ElementMove", &frm_RightSystem::elementMove},
      {"mnu_ElementCopy", &frm_RightSystem::elementCopy},
      {"mnu_ElementDelete", &frm_RightSystem::elementDelete},
      {"mnu_ElementProperties", &frm_RightSystem::elementProperties},
  };
  const std::string& name = pControl.Name();
  for (const Command& c : commands) {
    if (name == c.name) {
      handle(pControl.Click, [this, run = c.run] {
        (this->*run)();
        ++vCommandsDone;
      });
      return;
    }
  }
  struct NewCommand {
    const char* name;
    int32_t sort;
  };
  static const NewCommand news[] = {
      {"mnu_ElementNewUser", stavik::ID_UserSort_User},     {"mnu_ElementNewSystem", stavik::ID_UserSort_System},
      {"mnu_ElementNewService", stavik::ID_UserSort_Service}, {"mnu_ElementNewModule", stavik::ID_UserSort_Module},
      {"mnu_ElementNewGroup", -1},
  };
  for (const NewCommand& n : news) {
    if (name == n.name) {
      handle(pControl.Click, [this, sort = n.sort] {
        elementNew(sort);
        ++vCommandsDone;
      });
      return;
    }
  }
  if (name == "mnu_OptionsRights" || name == "mnu_OptionsSettings")
    handle(pControl.Click, [this, settings = name == "mnu_OptionsSettings"] {
      optionsRights(settings);
      ++vCommandsDone;
    });
}

void frm_RightSystem::connectTree(forms::TreeView& pTree) {
  handle(pTree.NodeClick, [this](Ref<forms::Node> node) {
    if (!node) return;
    hUpdateList(node->Key(), std::string());
    steps({[&] { node->setExpanded(true); }});
  });
  auto expandOrCollapse = [this](Ref<forms::Node> node) {
    if (!node) return;
    hUpdateList(node->Key(), std::string());
    steps({[&] { trv_Container().select(node.get()); }});
  };
  handle(pTree.Expand, expandOrCollapse);
  handle(pTree.Collapse, expandOrCollapse);
  handle(pTree.MouseDown, [this](int16_t, int16_t, float x, float y) { treeMouseDown(x, y); });
  handle(pTree.MouseUp, [this](int16_t button, int16_t, float, float) {
    if (button == 2) popup("mnu_Container", "mnu_ContainerProperties");
  });
  handle(pTree.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(kPointerDefault); });
  handle(pTree.DblClick, [this] { containerProperties(); });
  handle(pTree.OLEStartDrag, [this](Ref<forms::DataObject> data, int32_t& allowed) {
    if (data) startDrag(1, *data, allowed);
  });
  handle(pTree.OLEDragOver, [this](Ref<forms::DataObject> data, int32_t& effect, int16_t, int16_t shift, float x,
                                   float y, int16_t) {
    if (data) dragOverTree(*data, effect, shift, x, y);
  });
  handle(pTree.OLEDragDrop, [this](Ref<forms::DataObject>, int32_t&, int16_t, int16_t, float, float) {
    clearDropNode();
    dropped();
  });
  handle(pTree.OLECompleteDrag, [this](int32_t&) { treeDragEnded(); });
}

void frm_RightSystem::connectList(forms::ListView& pList) {
  handle(pList.MouseUp, [this](int16_t button, int16_t, float x, float y) {
    if (button == 2) listContextMenu(x, y);
  });
  handle(pList.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(kPointerDefault); });
  handle(pList.DblClick, [this] { elementProperties(); });
  handle(pList.OLEStartDrag, [this](Ref<forms::DataObject> data, int32_t& allowed) {
    if (data) startDrag(2, *data, allowed);
  });
  handle(pList.OLEDragOver, [this](Ref<forms::DataObject> data, int32_t& effect, int16_t, int16_t shift, float,
                                   float, int16_t) {
    if (data) dragOverList(*data, effect, shift);
  });
  handle(pList.OLEDragDrop, [this](Ref<forms::DataObject>, int32_t&, int16_t, int16_t, float, float) { dropped(); });
  handle(pList.OLECompleteDrag, [this](int32_t&) { listDragEnded(); });
}

void frm_RightSystem::treeMouseDown(float pX, float pY) {
  forms::TreeView& tree = trv_Container();
  auto node = std::dynamic_pointer_cast<forms::Node>(tree.HitTest(pX, pY));
  if (!node) return;
  const bool changedSelection = tree.selectedNode() != node.get();
  tree.select(node.get());
  if (changedSelection) hUpdateList(std::string(), std::string());
}

void frm_RightSystem::listContextMenu(float pX, float pY) {
  forms::ListView& list = lst_Element();
  auto item = std::dynamic_pointer_cast<forms::ListItem>(list.HitTest(pX, pY));
  steps({[&] {
    for (int32_t i = 0; i < list.count(); ++i) list.itemAt(i).setSelected(false);
    if (item) {
      item->setSelected(true);
      list.setSelectedItem(item);
    }
  }});
  popup("mnu_Element", "mnu_ElementProperties");
}

void frm_RightSystem::popup(const char* pMenu, const char* pDefault) {
  steps({[&] {
    PopupMenu(menu(pMenu).self(), Variant::missing(), Variant::missing(), Variant::missing(),
              Variant(menu(pDefault).self()));
  }});
}

// ---- helpers ------------------------------------------------------------------------------------

void frm_RightSystem::changed() {
  vEdited = true;
  steps({[&] { vRS()->letCHANGED(true); }});
}

void frm_RightSystem::errorMessage(const std::string& pText) {
  steps({[&] { mdl_CoreDevWrapper::hDialog()->ERRMSG(pText, std::string()); }});
}

bool frm_RightSystem::needContainer(const char* pMessage) {
  if (!selectedNodeKey().empty()) return true;
  errorMessage(pMessage);
  return false;
}

std::vector<std::string> frm_RightSystem::selectedElements() {
  std::vector<std::string> keys;
  forms::ListView& list = lst_Element();
  list.ensureSorted();
  for (int32_t i = 0; i < list.count(); ++i) {
    forms::ListItem& item = list.itemAt(i);
    if (item.Selected()) keys.push_back(item.Key());
  }
  return keys;
}

void frm_RightSystem::afterElementEdit() {
  changed();
  steps({[&] { hUpdateList(std::string(), std::string()); }});
}

// ---- container commands -------------------------------------------------------------------------

void frm_RightSystem::containerNew() {
  const std::string parent = selectedNodeKey();
  const std::string answer = rsTrimmed(mdl_CoreDevWrapper::hDialog()->INPBOX(
      "Geben Sie den Namen f\xFCr den neuen Container ein. Alternativ k\xF6nnen Sie auch einen Container-Pfad "
      "eingeben, der dann automatisch erzeugt wird.",
      "Neuer Container", "Neu", Variant(std::string("Ico\\32\\Computer\\Folders\\Generic.ico"))));
  if (answer.empty()) return;
  changed();
  Ref<stavik::cls_RSContainer> last = vRS()->CONTAINERS()->CREATEPATH(answer, parent);
  hUpdateTree(last ? last->ID() : std::string());
}

void frm_RightSystem::containerRename() {
  if (!needContainer(kSelectContainerFirst)) return;
  const std::string key = selectedNodeKey();
  std::string text;
  if (forms::Node* n = trv_Container().selectedNode()) text = n->Text();
  const std::string answer = rsTrimmed(mdl_CoreDevWrapper::hDialog()->INPBOX(
      "Geben Sie den gew\xFCnschten Namen f\xFCr den Container ein:", "Container umbenennen", text,
      Variant(std::string("Ico\\32\\Computer\\Signs\\Name.ico"))));
  if (answer.empty()) return;
  changed();
  if (Ref<stavik::cls_RSContainer> c = vRS()->CONTAINERS()->ITEM(Variant(key), false)) c->NAME = answer;
  hUpdateTree(std::string());
}

void frm_RightSystem::containerMove() {
  if (!needContainer(kSelectContainerFirst)) return;
  const std::string key = selectedNodeKey();
  const std::string destination = vRS()->CONTAINERS()->BROWSE("Container verschieben nach...", key);
  if (destination.empty()) return;
  vEdited = true;
  vRS()->CONTAINERS()->MOVE(key, destination, true);
  hUpdateTree(std::string());
}

void frm_RightSystem::containerDelete() {
  if (!needContainer(kSelectContainerFirst)) return;
  const std::string key = selectedNodeKey();
  int32_t buttons = kButtonsYesNoCancel;
  std::string title = "Container l\xF6schen";
  Variant icon(std::string("Ico\\32\\Computer\\Signs\\Delete.ico"));
  const int32_t answer = mdl_CoreDevWrapper::hDialog()->MESSAGE(
      "Wollen Sie die im Container enthaltenen Elemente in dem \xFC" "bergeordneten Container sichern? Dadurch bleiben "
      "die Gruppen und Benutzer erhalten. W\xE4hlen Sie 'Nein' um auch den Inhalt des Containers zu l\xF6schen.",
      buttons, title, icon);
  if (answer == kAnswerCancel) return;
  changed();
  if (answer == kAnswerYes) vRS()->CONTAINERS()->REMOVE(Variant(key), false);
  else if (answer == kAnswerNo) vRS()->CONTAINERS()->WIPEOUT(Variant(key), false);
  hUpdateTree(std::string());
}

void frm_RightSystem::containerProperties() {
  if (!needContainer(kSelectContainerFirst)) return;
  Ref<stavik::cls_RSContainer> c = vRS()->CONTAINERS()->ITEM(Variant(selectedNodeKey()), false);
  if (!c) return;
  if (!c->EDIT()) return;
  hUpdateTree(std::string());
  changed();
}

// ---- element commands ---------------------------------------------------------------------------

void frm_RightSystem::elementNew(int32_t pSort) {
  stavik::cls_RightSystem& rs = *vRS();
  if (pSort == stavik::ID_UserSort_System && rs.USERS()->SYSTEM()) {
    errorMessage("Es gibt bereits ein Systemkonto");
    return;
  }
  if (!needContainer(kSelectContainer)) return;
  const std::string container = selectedNodeKey();
  vEdited = true;
  std::string id;
  bool confirmed = false;
  if (pSort < 0) {
    Ref<stavik::cls_RSGroup> g = rs.GROUPS()->CREATE(container, "Neue Gruppe", std::string(), std::string());
    id = g->ID();
    try {
      confirmed = g->EDIT(stavik::ID_GroupRC_Main);
    } catch (const std::exception&) {
      confirmed = false;
    }
    if (!confirmed) rs.GROUPS()->REMOVE(Variant(id), false);
  } else {
    static const char* const names[] = {"Neuer Benutzer", "Neuer Dienst", "Neues Modul", "SYSTEM"};
    static const char* const symbols[] = {"", "service", "module", "system"};
    Ref<stavik::cls_RSUser> u = rs.USERS()->CREATE(container, names[pSort], std::string(), std::string(), std::string());
    if (pSort != stavik::ID_UserSort_User) {
      u->SORT = pSort;
      u->ACCOUNT()->SYMBOL = symbols[pSort];
    }
    id = u->ID();
    try {
      confirmed = u->EDIT(false);
    } catch (const std::exception&) {
      confirmed = false;
    }
    if (!confirmed) rs.USERS()->REMOVE(Variant(id), false);
  }
  changed();
  if (confirmed) hUpdateList(std::string(), id);
  else hUpdateList(std::string(), std::string());
}

void frm_RightSystem::elementRename() {
  auto item = std::dynamic_pointer_cast<forms::ListItem>(lst_Element().SelectedItem());
  if (!item || !item->Selected()) return;
  const std::string tag = upper(item->Tag().toString());
  steps({[&] {
    if (tag == "USER") {
      if (auto u = rsUserOf(*vRS(), item->Key())) u->RENAME();
    } else if (tag == "GROUP") {
      if (auto g = rsGroupOf(*vRS(), item->Key())) g->RENAME();
    }
  }});
  afterElementEdit();
}

void frm_RightSystem::elementProperties() {
  auto item = std::dynamic_pointer_cast<forms::ListItem>(lst_Element().SelectedItem());
  if (!item || !item->Selected()) return;
  const std::string tag = upper(item->Tag().toString());
  steps({[&] {
    if (tag == "USER") {
      if (auto u = rsUserOf(*vRS(), item->Key())) u->EDIT(false);
    } else if (tag == "GROUP") {
      if (auto g = rsGroupOf(*vRS(), item->Key())) g->EDIT(stavik::ID_GroupRC_Member);
    }
  }});
  afterElementEdit();
}

void frm_RightSystem::elementMove() {
  if (!needContainer(kSelectContainer)) return;
  const std::vector<std::string> keys = selectedElements();
  if (keys.empty()) {
    errorMessage(kMarkOneElement);
    return;
  }
  const std::string destination = vRS()->CONTAINERS()->BROWSE("Elemente verschieben nach", selectedNodeKey());
  if (destination.empty()) return;
  changed();
  for (const std::string& key : keys) {
    steps({[&] {
      if (auto g = rsGroupOf(*vRS(), key)) g->CONTAINER = destination;
    },
           [&] {
             if (auto u = rsUserOf(*vRS(), key)) u->CONTAINER = destination;
           }});
  }
  hUpdateList(std::string(), std::string());
}

void frm_RightSystem::elementCopy() {
  if (!needContainer(kSelectContainer)) return;
  const std::vector<std::string> keys = selectedElements();
  if (keys.empty()) {
    errorMessage(kMarkOneElement);
    return;
  }
  const std::string destination = vRS()->CONTAINERS()->BROWSE("Elemente kopieren nach", selectedNodeKey());
  if (destination.empty()) return;
  for (const std::string& key : keys) elementCopyOne(key, destination, static_cast<int32_t>(keys.size()));
  hUpdateList(std::string(), std::string());
}

void frm_RightSystem::elementDelete() {
  if (!needContainer(kSelectContainer)) return;
  const std::vector<std::string> keys = selectedElements();
  if (keys.empty()) {
    errorMessage(kMarkOneElement);
    return;
  }
  const int32_t answer = mdl_CoreDevWrapper::hDialog()->CONFIRM(
      "Wollen Sie wirklich " + std::to_string(keys.size()) + " Elemente l\xF6schen?", std::string());
  if (answer != kAnswerYes) return;
  changed();
  for (const std::string& key : keys) {
    steps({[&] { vRS()->GROUPS()->REMOVE(Variant(key), false); },
           [&] { vRS()->USERS()->REMOVE(Variant(key), false); }});
  }
  hUpdateList(std::string(), std::string());
}

void frm_RightSystem::elementCopyOne(const std::string& pID, const std::string& pDestination, int32_t pCount) {
  stavik::cls_RightSystem& rs = *vRS();
  vEdited = true;
  if (Ref<stavik::cls_RSUser> source = rsUserOf(rs, pID)) {
    if (source->SORT == stavik::ID_UserSort_System) {
      if (pCount == 1) errorMessage("Das Systemkonto kann nicht kopiert werden");
      return;
    }
    Ref<stavik::cls_RSUser> copy = rs.USERS()->CREATE(pDestination, "__TEMP__", rsRandomPassword(), std::string(),
                                                      std::string());
    copy->DATA()->COPY(source);
    copy->letID(rsNewID());
    copy->CONTAINER = pDestination;
    // A copy never logs on with its source's password.
    copy->ACCOUNT()->PASSWORD = rsRandomPassword();
    rs.letCHANGED(true);
    if (pCount != 1) return;
    const std::string id = copy->ID();
    bool confirmed = false;
    try {
      confirmed = copy->EDIT(true);
    } catch (const std::exception&) {
      confirmed = false;
    }
    if (!confirmed) rs.USERS()->REMOVE(Variant(id), false);
    return;
  }
  if (Ref<stavik::cls_RSGroup> source = rsGroupOf(rs, pID)) {
    Ref<stavik::cls_RSGroup> copy = rs.GROUPS()->CREATE(pDestination, "__TEMP__", std::string(), std::string());
    copy->DATA()->COPY(source);
    copy->letID(rsNewID());
    copy->CONTAINER = pDestination;
    rs.letCHANGED(true);
    if (pCount != 1) return;
    const std::string id = copy->ID();
    bool confirmed = false;
    try {
      confirmed = copy->RENAME();
    } catch (const std::exception&) {
      confirmed = false;
    }
    if (!confirmed) rs.GROUPS()->REMOVE(Variant(id), false);
  }
}

// ---- options ------------------------------------------------------------------------------------

void frm_RightSystem::optionsRights(bool pSettings) {
  stavik::cls_RightSystem& rs = *vRS();
  Variant made = make<cls_CoreDialog>()->Create("frm_RSRights");
  if (!made.isObject() || !made.objectRef()) return;
  const ObjectRef form = made.objectRef();
  bool ok = false;
  steps({[&] {
    dispatch::let(form, "vOK", Variant(false));
    dispatch::set(form, "vRights", ObjectRef(pSettings ? rs.SETTINGS() : rs.RIGHTS()));
    dispatch::set(form, "vRightSets", ObjectRef(pSettings ? rs.SETTINGSDEF() : rs.RIGHTSDEF()));
    dispatch::invoke(form, "SHOW", int32_t{1});
    ok = dispatch::get(form, "vOK").toBool();
  }});
  if (ok) changed();
}

// ---- drag and drop ------------------------------------------------------------------------------

void frm_RightSystem::startDrag(int32_t pKind, forms::DataObject& pData, int32_t& pAllowed) {
  vDragging = true;
  vDragKind = pKind;
  vDragKeys.clear();
  vDropAction = 0;
  vDropTarget.clear();
  vDropped = false;
  if (pKind == 2) {
    vDragKeys = selectedElements();
    pAllowed = forms::vbDropEffectCopy | forms::vbDropEffectMove;
  } else {
    forms::Node* node = trv_Container().selectedNode();
    if (node == nullptr) {
      pAllowed = forms::vbDropEffectNone;
      vDragging = false;
      return;
    }
    steps({[&] { setCaption(node->Text()); }});
    vDragKeys.push_back(node->Key());
    pAllowed = forms::vbDropEffectMove;
  }
  for (const std::string& key : vDragKeys) pData.Files()->Add(key, Variant::missing());
  pData.SetData(Variant::missing(), Variant(kFileList));
}

void frm_RightSystem::clearDropNode() {
  if (vDropNode) steps({[&] { vDropNode->setBold(false); }});
  vDropNode.reset();
}

void frm_RightSystem::dragOverTree(forms::DataObject& pData, int32_t& pEffect, int16_t pShift, float pX, float pY) {
  vDropAction = 0;
  auto node = std::dynamic_pointer_cast<forms::Node>(trv_Container().HitTest(pX, pY));
  if (vDropNode != node) {
    clearDropNode();
    if (node) steps({[&] { node->setBold(true); }});
    vDropNode = node;
  }
  if (pEffect == forms::vbDropEffectNone) return;
  if (pData.GetFormat(kFileList) && vDragging && (node || vDragKind == 1)) {
    pEffect = (pShift & kShiftCtrlAlt) != 0 ? forms::vbDropEffectCopy : forms::vbDropEffectMove;
    vDropAction = pEffect;
    vDropTarget = node ? node->Key() : std::string();
  } else {
    vDropTarget.clear();
    pEffect = forms::vbDropEffectNone;
  }
}

void frm_RightSystem::dragOverList(forms::DataObject& pData, int32_t& pEffect, int16_t pShift) {
  vDropAction = 0;
  clearDropNode();
  if (pEffect == forms::vbDropEffectNone) return;
  if (pData.GetFormat(kFileList) && vDragging) {
    pEffect = (pShift & kShiftCtrlAlt) != 0 ? forms::vbDropEffectCopy : forms::vbDropEffectMove;
    vDropAction = pEffect;
    vDropTarget = selectedNodeKey();
  } else {
    vDropTarget.clear();
    pEffect = forms::vbDropEffectNone;
  }
}

void frm_RightSystem::dropped() { vDropped = vDragging; }

void frm_RightSystem::treeDragEnded() {
  const bool act = vDragging && vDropped;
  vDragging = false;
  vDropped = false;
  clearDropNode();
  if (!act || vDropAction != forms::vbDropEffectMove || vDragKeys.empty()) return;
  vEdited = true;
  steps({[&] { vRS()->CONTAINERS()->MOVE(vDragKeys.front(), vDropTarget, true); }});
  steps({[&] { tmr_ContainerUpdate().setEnabled(true); }});
}

void frm_RightSystem::listDragEnded() {
  const bool act = vDragging && vDropped;
  vDragging = false;
  vDropped = false;
  clearDropNode();
  if (act && vDropAction == forms::vbDropEffectMove) {
    stavik::cls_RightSystem& rs = *vRS();
    for (const std::string& key : vDragKeys) {
      steps({[&] {
        if (rs.USERS()->EXISTS(Variant(key))) {
          if (auto u = rsUserOf(rs, key)) u->CONTAINER = vDropTarget;
        } else if (auto g = rsGroupOf(rs, key)) {
          g->CONTAINER = vDropTarget;
        }
      }});
    }
    changed();
  } else if (act && vDropAction == forms::vbDropEffectCopy) {
    const auto n = static_cast<int32_t>(vDragKeys.size());
    for (const std::string& key : vDragKeys) elementCopyOne(key, vDropTarget, n);
  }
  steps({[&] { hUpdateList(std::string(), std::string()); }});
}

}  // namespace zrv::gorvan
