// The rights system window "frm_RightSystem" ("Rechtesystem"): the container tree of a rights
// system at the left, the accounts and groups of the chosen container at the right, the menus
// Container, Element and Optionen (the first two also the tree's and the list's context menus,
// their Eigenschaften item the bold default), and drag and drop between tree and list.
//
// The caller (cls_RightSystem.EDIT) sets vRS and shows the window modally; nothing is read back.
// The window works on the live objects of vRS and marks every change through vRS.CHANGED; it
// never saves and checks no administrator's right: the caller checks that before EDIT and before
// saving. The editors of accounts, groups and containers are reached through the rights classes
// (their EDIT and RENAME); the rights editor is opened directly by its form name. When the window
// closes after any change it has the rights system recompute its effective sets once (INHERIT),
// so a right revoked or a group deleted here stops counting at once.
//
// Drag and drop (the platform's drag service, file-list format 15 carrying IDs): the list drags
// its selected entries (copy or move), the tree its selected container (move only, the caption
// then shows the container's name). Over the tree the node under the pointer is shown bold and is
// the target (empty tree space: the top level, for a container only); over the list the target is
// the container the list shows. Shift, Ctrl or Alt make the drop a copy. Only a drop completed on
// this window's tree or list acts, when the drag that started here ends: a container moves
// (the tree is rebuilt 10 ms later), elements move or are copied as the copy command copies them.
// A drag ended by Escape or released elsewhere changes nothing.
//
// A copied person's account never keeps its source's password: it gets 32 random letters and
// digits from the system's random source, shown to no one, so it cannot log on until a password
// is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/rights/RightsTreeForm.h"

namespace zrv::forms {
class DataObject;
class Menu;
}  // namespace zrv::forms
namespace zrv::stavik {
class cls_Collection;
}

namespace zrv::gorvan {

class frm_RightSystem : public RightsTreeForm {
  ZRV_OBJECT(frm_RightSystem)
 public:
  frm_RightSystem();
  static const char* design();

  // The rights system shown; a new, empty one when the caller set none.
  Ref<stavik::cls_RightSystem> vRS();
  ObjectRef vRSObject();
  void setvRS(const ObjectRef& pValue);

  forms::ListView& lst_Element();
  forms::Timer& tmr_ContainerUpdate();
  forms::Menu& menu(const char* pName);

  // ---- commands (the menu items' Click) ---------------------------------------------------------
  void containerNew();
  void containerRename();
  void containerMove();
  void containerDelete();
  void containerProperties();
  // pSort: -1 a group, else the account's sort (enm_UserSort).
  void elementNew(int32_t pSort);
  void elementRename();
  void elementProperties();
  void elementMove();
  void elementCopy();
  void elementDelete();
  void optionsRights(bool pSettings);
  // Copies one element into pDestination as one of pCount copied together.
  void elementCopyOne(const std::string& pID, const std::string& pDestination, int32_t pCount);

  // ---- state, for tests ---------------------------------------------------------------------------
  float splitPos() const { return vSplitPos; }
  bool splitting() const { return vSplitting; }
  int32_t dragKind() const { return vDragKind; }
  int32_t dropAction() const { return vDropAction; }
  const std::string& dropTarget() const { return vDropTarget; }
  // How many menu commands have run to their end (a chosen item's command runs after the menu
  // closes).
  int32_t commandsDone() const { return vCommandsDone; }
  // The keys of the selected list entries, in list order.
  std::vector<std::string> selectedElements();

  void Form_Resize() override;
  void Form_Unload(int16_t& Cancel) override;
  void connectControl(forms::Control& pControl) override;

 protected:
  void rightsLoad() override;
  Ref<stavik::cls_RSContainers> treeContainers() override;
  Ref<stavik::cls_RightSystem> listSystem() override { return vRS(); }

 private:
  void connectMenu(forms::Control& pControl);
  void connectTree(forms::TreeView& pTree);
  void connectList(forms::ListView& pList);
  void layout();
  void splitterMove(float pX);
  void splitterDown(float pX);
  void splitterUp();
  void treeMouseDown(float pX, float pY);
  void listContextMenu(float pX, float pY);
  void popup(const char* pMenu, const char* pDefault);
  // Marks the rights system changed (and the window as having changed something).
  void changed();
  bool needContainer(const char* pMessage);
  void errorMessage(const std::string& pText);
  // The element whose editor or rename ran, refilled and marked.
  void afterElementEdit();

  // Drag and drop.
  void startDrag(int32_t pKind, forms::DataObject& pData, int32_t& pAllowed);
  void dragOverTree(forms::DataObject& pData, int32_t& pEffect, int16_t pShift, float pX, float pY);
  void dragOverList(forms::DataObject& pData, int32_t& pEffect, int16_t pShift);
  void dropped();
  void treeDragEnded();
  void listDragEnded();
  void clearDropNode();

  Ref<stavik::cls_RightSystem> vRS_;
  float vSplitPos = 0;
  bool vSplitting = false;
  float vSplitStartX = 0;
  float vSplitStartPos = 0;
  bool vEdited = false;
  int32_t vCommandsDone = 0;
  bool vChangedAtLoad = false;

  bool vDragging = false;
  int32_t vDragKind = 0;
  std::vector<std::string> vDragKeys;
  std::string vDropTarget;
  int32_t vDropAction = 0;
  bool vDropped = false;
  Ref<forms::Node> vDropNode;
};

}  // namespace zrv::gorvan
