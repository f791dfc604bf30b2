/*
 * Builds a container tree and fills the element list that belongs to the chosen container. A
 * rebuild reads the container collection once into an index by parent, adds the nodes from it with
 * an explicit stack and then only notes in vSelectKey what to select. The selection itself follows
 * in selectionTick, when the timer fires, and that tick refills the list where the form asks for
 * it. vLastElementKey carries the chosen entry from one refill to the next, so the old selection
 * has to be read before nodes or entries are cleared.
 */
#include "dialogs/rights/RightsTreeForm.h"

#include <exception>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

namespace {

// The containers of a collection grouped by parent, in collection order, each ID once.
struct ContainerIndex {
  std::vector<Ref<stavik::cls_RSContainer>> roots;
  // Keyed by the PARENT text exactly as stored. With A naming B as its parent and B naming A, both
  // land here and neither in roots, so a walk from the roots does not reach them.
  std::unordered_map<std::string, std::vector<Ref<stavik::cls_RSContainer>>> children;

  explicit ContainerIndex(stavik::cls_RSContainers& pContainers) {
    std::unordered_set<std::string> seen;
    for (const ObjectRef& entry : pContainers.entries()) {
      auto c = std::dynamic_pointer_cast<stavik::cls_RSContainer>(entry);
      if (!c) continue;
      std::string id;
      try {
        id = c->ID();
      } catch (const std::exception&) {
        continue;
      }
      if (!seen.insert(id).second) continue;
      if (c->PARENT.empty()) roots.push_back(c);
      else children[c->PARENT].push_back(std::move(c));
    }
  }
  const std::vector<Ref<stavik::cls_RSContainer>>* childrenOf(const std::string& pID) const {
    auto it = children.find(pID);
    return it == children.end() ? nullptr : &it->second;
  }
};

// An empty key goes on as a missing argument, so the node or entry is added without naming a
// picture.
Variant imageVariant(const std::string& pKey) { return pKey.empty() ? Variant::missing() : Variant(pKey); }

// Adds one node; null when the tree refuses it (a key it holds already).
Ref<forms::Node> addNode(forms::TreeView& pTree, stavik::cls_RSContainer& pContainer,
                         const Ref<forms::Node>& pParent) {
  const Variant image = imageVariant(hImageKey(pContainer.SYMBOL, pTree.ImageList(), "folder"));
  try {
    if (pParent)
      return pTree.addNode(Variant(ObjectRef(pParent)), Variant(static_cast<int16_t>(forms::tvwChild)),
                           Variant(pContainer.ID()), Variant(pContainer.NAME), image, image);
    return pTree.addNode(Variant::missing(), Variant::missing(), Variant(pContainer.ID()), Variant(pContainer.NAME),
                         image, image);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Depth first from pStart below pParent, with a stack of its own instead of recursion.
void addSubtree(forms::TreeView& pTree, const ContainerIndex& pIndex, const Ref<stavik::cls_RSContainer>& pStart,
                const Ref<forms::Node>& pParent) {
  struct Pending {
    Ref<stavik::cls_RSContainer> container;
    Ref<forms::Node> parent;
  };
  std::vector<Pending> stack{{pStart, pParent}};
  while (!stack.empty()) {
    Pending p = std::move(stack.back());
    stack.pop_back();
    Ref<forms::Node> node = addNode(pTree, *p.container, p.parent);
    // A refused node takes its whole branch with it. This also ends a circle entered through
    // hAddContainerNode: the container comes up a second time, its key is already in the tree, and
    // nothing more is pushed.
    if (!node) continue;
    const auto* kids = pIndex.childrenOf(p.container->ID());
    if (kids == nullptr) continue;
    // Pushed last to first because the stack hands out its top: children A, B, C go on as C, B, A,
    // so A comes off first and its own branch is done before B.
    for (auto it = kids->rbegin(); it != kids->rend(); ++it) stack.push_back({*it, node});
  }
}

}  // namespace

ZRV_CLASS(RightsTreeForm, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

RightsTreeForm::RightsTreeForm(std::string_view designText) : RightsForm(designText) {}

forms::TreeView& RightsTreeForm::trv_Container() { return control<forms::TreeView>("trv_Container"); }
forms::Timer& RightsTreeForm::tmr_ContainerSel() { return control<forms::Timer>("tmr_ContainerSel"); }
forms::ListView* RightsTreeForm::elementList() { return dynamic_cast<forms::ListView*>(findControl("lst_Element")); }

void RightsTreeForm::giveImageLists() {
  Ref<frm_ResourceRightsystem> res;
  steps({[&] { res = rightsResources(); }});
  // If the resource form cannot be had, both controls keep the image lists they have and loading
  // goes on.
  if (!res) return;
  steps({[&] { trv_Container().setImageList(res->img_Containers().self()); },
         [&] {
           if (forms::ListView* list = elementList()) {
             list->setIcons(res->img_Elements().self());
             list->setSmallIcons(res->img_Elements().self());
           }
         }});
}

std::string RightsTreeForm::selectedNodeKey() {
  auto node = std::dynamic_pointer_cast<forms::Node>(trv_Container().SelectedItem());
  return node ? node->Key() : std::string();
}

void RightsTreeForm::hUpdateTree(const std::string& pSelectKey) {
  forms::TreeView& tree = trv_Container();
  // Keys are saved, not nodes, since clearNodes drops the nodes; the fill makes new ones under the
  // same container IDs.
  const std::string selected = selectedNodeKey();
  std::vector<std::string> expanded;
  for (int32_t i = 1; i <= tree.count(); ++i) {
    const Ref<forms::Node> n = tree.NodesObject()->Item(Variant(i));
    if (n->Expanded()) expanded.push_back(n->Key());
  }
  tree.clearNodes();
  if (Ref<stavik::cls_RSContainers> containers = treeContainers()) {
    const ContainerIndex index(*containers);
    for (const auto& root : index.roots) addSubtree(tree, index, root, nullptr);
  }
  for (const std::string& key : expanded) {
    if (forms::Node* n = tree.findKey(key)) steps({[&] { n->setExpanded(true); }});
  }
  // With pSelectKey empty and "ID=7" selected before, vSelectKey becomes "ID=7"; a given key wins
  // over it. A caller that wants another node can still change vSelectKey before the tick.
  vSelectKey = pSelectKey.empty() ? selected : pSelectKey;
  steps({[&] { tmr_ContainerSel().setEnabled(true); }});
}

void RightsTreeForm::hAddContainerNode(const Ref<stavik::cls_RSContainer>& pContainer,
                                       const Ref<forms::Node>& pParentNode) {
  Ref<stavik::cls_RSContainers> containers = treeContainers();
  if (!pContainer || !containers) return;
  const ContainerIndex index(*containers);
  addSubtree(trv_Container(), index, pContainer, pParentNode);
}

void RightsTreeForm::selectionTick() {
  // Switched off first, which makes the timer fire once for each time it is enabled.
  steps({[&] { tmr_ContainerSel().setEnabled(false); }});
  forms::TreeView& tree = trv_Container();
  steps({[&] {
    if (forms::Node* n = tree.findKey(vSelectKey)) tree.select(n);
  }});
  steps({[&] {
    // Nothing is selected here when vSelectKey names no node, for example a container that is
    // gone; the first node then stands in, and an empty tree stays without a selection.
    if (tree.selectedNode() == nullptr && tree.count() > 0) tree.select(tree.NodesObject()->Item(Variant(int32_t{1})).get());
  }});
  steps({[&] {
    if (forms::Node* n = tree.selectedNode()) n->EnsureVisible();
  }});
  if (refillAfterSelecting()) steps({[&] { hUpdateList(std::string(), std::string()); }});
}

void RightsTreeForm::hUpdateList(const std::string& pContainerKey, const std::string& pSelectKey) {
  forms::ListView* list = elementList();
  if (list == nullptr) return;
  const std::string key = pContainerKey.empty() ? selectedNodeKey() : pContainerKey;
  if (auto current = std::dynamic_pointer_cast<forms::ListItem>(list->SelectedItem())) {
    // Only an entry still marked as selected is remembered; otherwise the key kept from before
    // stays.
    if (current->Selected()) vLastElementKey = current->Key();
  }
  if (!pSelectKey.empty()) vLastElementKey = pSelectKey;
  list->clearItems();
  // An empty or shorter key fails this test too. The entries are already cleared by now, but
  // vLastElementKey stays, so a later refill for a real container can select the entry again.
  if (key.compare(0, 3, "ID=") != 0) {
    list->setVisible(false);
    return;
  }
  list->setVisible(true);
  const std::string kind = selectType();
  const ObjectRef icons = list->Icons();
  Ref<stavik::cls_RightSystem> rs = listSystem();
  auto addEntry = [&](const std::string& id, const std::string& text, const std::string& details,
                      const std::string& symbol, const char* fallback, const char* tag) {
    // Accounts are added first, so a group with the ID of an account already listed is the one
    // left out.
    if (list->findKey(id) != nullptr) return;
    try {
      const Variant image = imageVariant(hImageKey(symbol, icons, fallback));
      Ref<forms::ListItem> item = list->addItem(Variant::missing(), Variant(id), Variant(text), image, image);
      item->setSubItems(1, details);
      item->setTag(Variant(std::string(tag)));
    } catch (const std::exception&) {
      // An entry the list cannot take is left out; the others still come.
    }
  };
  if (rs && kind != "GROUP") {
    for (const ObjectRef& entry : rs->USERS()->entries()) {
      auto user = std::dynamic_pointer_cast<stavik::cls_RSUser>(entry);
      if (!user || user->CONTAINER != key) continue;
      std::string details;
      // A failing INFO leaves the details empty, and the account is still listed.
      steps({[&] { details = user->INFO()->NAME(); }});
      addEntry(user->ID(), user->ACCOUNT()->NAME(), details, user->ACCOUNT()->SYMBOL, "male", "user");
    }
  }
  if (rs && kind != "USER") {
    for (const ObjectRef& entry : rs->GROUPS()->entries()) {
      auto group = std::dynamic_pointer_cast<stavik::cls_RSGroup>(entry);
      if (!group || group->CONTAINER != key) continue;
      addEntry(group->ID(), group->NAME, std::to_string(group->MEMBERS()->count()) + " Mitglieder", group->SYMBOL,
               "group", "group");
    }
  }
  if (vLastElementKey.empty()) return;
  steps({[&] {
    // The marks are cleared first so that just the remembered entry ends up selected; if this
    // container does not hold it, none is. Entries count from 0 here, the tree's nodes from 1.
    for (int32_t i = 0; i < list->count(); ++i) list->itemAt(i).setSelected(false);
    if (forms::ListItem* item = list->findKey(vLastElementKey)) {
      item->setSelected(true);
      list->setSelectedItem(item->self());
      item->EnsureVisible();
    }
  }});
}

void RightsTreeForm::sortByColumn(const Ref<forms::ColumnHeader>& pHeader) {
  forms::ListView* list = elementList();
  if (list == nullptr || !pHeader) return;
  // Headers count from 1 and sort keys from 0: "Details", the second column, has Index 2 and
  // becomes sort key 1.
  const auto column = static_cast<int16_t>(pHeader->Index() - 1);
  if (list->SortKey() == column) {
    list->setSorted(true);
    list->setSortOrder(list->SortOrder() == forms::lvwAscending ? forms::lvwDescending : forms::lvwAscending);
  } else {
    list->setSortKey(column);
    list->setSorted(true);
    list->setSortOrder(forms::lvwAscending);
  }
}

void RightsTreeForm::connectShared(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "tmr_ContainerSel") {
    if (auto* t = dynamic_cast<forms::Timer*>(&pControl)) handle(t->Tick, [this] { selectionTick(); });
  } else if (name == "lst_Element") {
    if (auto* l = dynamic_cast<forms::ListView*>(&pControl))
      handle(l->ColumnClick, [this](Ref<forms::ColumnHeader> h) { sortByColumn(h); });
  }
}

}  // namespace zrv::gorvan
