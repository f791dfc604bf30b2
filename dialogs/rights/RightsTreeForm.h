// The container tree and element list the rights system window and both choosers share: the
// tree rebuild that keeps expanded and selected nodes, the one-shot selection timer, the element
// list's refill that keeps the remembered entry, and the list's sorting by column.
//
// A form on this base has a tree view "trv_Container", a timer "tmr_ContainerSel" (10 ms,
// disabled) and, unless it only chooses containers, a list view "lst_Element" in report view with
// the columns "Name" and "Details". The tree shows treeContainers(), the list the accounts and
// groups of listSystem() that lie in the chosen container.
//
// Tree: one node per container, key its ID, text its NAME, picture hImageKey(SYMBOL, the tree's
// list, "folder"); the containers whose PARENT is empty are the top level, every other one a child
// of the container its PARENT names, depth first, siblings in collection order. The fill groups
// the containers by parent once, so it takes time in proportion to their number, and keeps every
// container ID once (the first in the collection wins) without recursion: repeated IDs, PARENT
// links that name no container or run in a circle never fail, loop or overflow the stack; such
// containers are not shown.
//
// List: the accounts (key ID, text ACCOUNT.NAME, details INFO.NAME, tag "user") and then the
// groups (key ID, text NAME, details the member count and " Mitglieder", tag "group") of the
// container, each in collection order, filtered by selectType ("USER", "GROUP", else both). A
// container key that does not begin with "ID=" hides the list. An entry whose key the list holds
// already is left out. The list starts sorted by "Name" ascending.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/rights/RightsForm.h"

namespace zrv::forms {
class ColumnHeader;
class ListView;
class Node;
class Timer;
class TreeView;
}  // namespace zrv::forms
namespace zrv::stavik {
class cls_RightSystem;
class cls_RSContainer;
class cls_RSContainers;
}  // namespace zrv::stavik

namespace zrv::gorvan {

class RightsTreeForm : public RightsForm {
  ZRV_OBJECT(RightsTreeForm)
 public:
  explicit RightsTreeForm(std::string_view designText);

  forms::TreeView& trv_Container();
  forms::Timer& tmr_ContainerSel();
  // The element list; nullptr on a form without one.
  forms::ListView* elementList();

  // Rebuilds the tree, keeping expanded nodes, and has the selection timer select pSelectKey (the
  // node selected before when empty).
  void hUpdateTree(const std::string& pSelectKey);
  // Adds the node of pContainer below pParentNode (the top level when null) and the nodes of every
  // container below it.
  void hAddContainerNode(const Ref<stavik::cls_RSContainer>& pContainer, const Ref<forms::Node>& pParentNode);
  // Refills the list for pContainerKey (the selected node when empty) and selects pSelectKey (the
  // remembered entry when empty).
  void hUpdateList(const std::string& pContainerKey, const std::string& pSelectKey);
  // A click on a column header: the sort column again reverses the order, another one becomes the
  // sort column, ascending.
  void sortByColumn(const Ref<forms::ColumnHeader>& pHeader);

  // The key of the selected node, "" when none.
  std::string selectedNodeKey();
  const std::string& selectKey() const { return vSelectKey; }
  const std::string& lastElementKey() const { return vLastElementKey; }

 protected:
  virtual Ref<stavik::cls_RSContainers> treeContainers() = 0;
  virtual Ref<stavik::cls_RightSystem> listSystem() { return nullptr; }
  virtual std::string selectType() { return std::string(); }
  // Whether the selection timer refills the list after selecting.
  virtual bool refillAfterSelecting() { return elementList() != nullptr; }
  // The image lists of the resource form for the tree and the list.
  void giveImageLists();
  // The selection timer's tick.
  void selectionTick();
  // Handlers every form on this base needs: the timer, the column click.
  void connectShared(forms::Control& pControl);

  std::string vSelectKey;
  std::string vLastElementKey;
};

}  // namespace zrv::gorvan
