/*
 * Implements the tree control, its nodes and the collection object the program adds them through.
 * The tree owns nodes in `all_`, in the order they were added; parent, child, root and key links
 * are plain pointers into that list, so a removal has to clear each of them. Changes only mark
 * caches as due: `rows()` rebuilds the flat list of shown nodes, `layout()` derives view and
 * scroll bars from it, and painting, hit testing and scrolling work from those two. Mouse and keys
 * go through `userSelect` and `userExpand`, which raise events, while property lets change the
 * same state silently.
 */
#include "platform/forms/TreeView.h"

#include <algorithm>
#include <cmath>

#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

using namespace user;

namespace {

constexpr uint32_t kTreeBackColour = 0x80000005u;  // window
constexpr uint32_t kTreeTextColour = 0x80000008u;  // window text
constexpr int kTreeButtonSize = 9;

// Pixel conversions divide by this as a double, so fractions survive until the caller rounds or
// truncates.
double treeTwipsPerPixel() { return static_cast<double>(twipsPerPixel()); }
// Missing, Empty and Null all become "", which the tree treats as having no key. `addNode` also
// uses this for the text, so an omitted text gives an empty label.
std::string treeKeyOf(const Variant& v) { return v.isMissing() || v.isEmpty() || v.isNull() ? std::string() : v.toString(); }

// A program can keep the `Nodes` object longer than its tree. The tree's destructor clears the
// owner pointer, and calls made after that end here with an error instead of reaching a dead
// control.
TreeView& treeOwner(TreeView* owner) {
  if (owner == nullptr) raise(err::ObjectUnloaded);
  return *owner;
}

// Turns a plain link into a counted reference that the program may keep, or Nothing for null. The
// const is cast away because the const getters still hand out a node that can be changed.
ObjectRef refOf(const Node* n) { return n != nullptr ? const_cast<Node*>(n)->shared_from_this() : nullptr; }

}  // namespace

ZRV_CLASS(Node, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.prop("Text", &Node::Text, &Node::setText);
  c.prop("Key", &Node::Key, &Node::setKey);
  c.prop("Tag", &Node::Tag, &Node::setTag);
  c.prop("Image", &Node::Image, &Node::setImage);
  c.prop("SelectedImage", &Node::SelectedImage, &Node::setSelectedImage);
  c.prop("Expanded", &Node::Expanded, &Node::setExpanded);
  c.prop("Selected", &Node::Selected, &Node::setSelected);
  c.prop("Bold", &Node::Bold, &Node::setBold);
  c.prop("Sorted", &Node::Sorted, &Node::setSorted);
  c.prop("ForeColor", &Node::ForeColor, &Node::setForeColor);
  c.prop("BackColor", &Node::BackColor, &Node::setBackColor);
  c.method("EnsureVisible", &Node::EnsureVisible);
  c.get("Visible", &Node::Visible);
  c.get("Index", &Node::Index);
  c.propSet("Parent", &Node::Parent, &Node::setParent);
  c.get("Children", &Node::Children);
  c.get("Child", &Node::Child);
  c.get("FirstSibling", &Node::FirstSibling);
  c.get("LastSibling", &Node::LastSibling);
  c.get("Next", &Node::Next);
  c.get("Previous", &Node::Previous);
  c.get("Root", &Node::Root);
  c.get("FullPath", &Node::FullPath);
  c.defaultMember("Text");
}

ZRV_CLASS(Nodes, "MSComctlLib", ClassKind::NotCreatable, "") {
  c.method("Add", &Nodes::Add, {opt("Relative"), opt("Relationship"), opt("Key"), opt("Text"), opt("Image"), opt("SelectedImage")});
  c.get("Count", &Nodes::Count);
  c.get("Item", &Nodes::Item, {"Index"});
  c.method("Remove", &Nodes::Remove, {"Index"});
  c.method("Clear", &Nodes::Clear);
  c.defaultMember("Item");
}

ZRV_CLASS(TreeView, "MSComctlLib", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.get("Nodes", &TreeView::NodesObject);
  c.propSet("SelectedItem", &TreeView::SelectedItem, &TreeView::setSelectedItem);
  c.propSet("ImageList", &TreeView::ImageList, &TreeView::setImageList);
  c.prop("Indentation", &TreeView::Indentation, &TreeView::setIndentation);
  c.prop("LineStyle", &TreeView::LineStyle, &TreeView::setLineStyle);
  c.prop("Style", &TreeView::Style, &TreeView::setStyle);
  c.prop("LabelEdit", &TreeView::LabelEdit, &TreeView::setLabelEdit);
  c.prop("HideSelection", &TreeView::HideSelection, &TreeView::setHideSelection);
  c.prop("FullRowSelect", &TreeView::FullRowSelect, &TreeView::setFullRowSelect);
  c.prop("Sorted", &TreeView::Sorted, &TreeView::setSorted);
  c.prop("PathSeparator", &TreeView::PathSeparator, &TreeView::setPathSeparator);
  c.prop("BorderStyle", &TreeView::BorderStyle, &TreeView::setBorderStyle);
  c.method("HitTest", &TreeView::HitTest, {"x", "y"});
  c.method("GetVisibleCount", &TreeView::GetVisibleCount);
  c.method("StartLabelEdit", &TreeView::StartLabelEdit);
  c.method("ADDNODE", &TreeView::ADDNODE, {"pParentNode", "pKey", "pText", "pImage", "pSelectedImage"});
  declareDragDropMembers(c);
  declareInputEvents(c);
  c.event("NodeClick", &TreeView::NodeClick, {"Node"});
  c.event("NodeCheck", &TreeView::NodeCheck, {"Node"});
  c.event("Expand", &TreeView::Expand, {"Node"});
  c.event("Collapse", &TreeView::Collapse, {"Node"});
  c.event("BeforeLabelEdit", &TreeView::BeforeLabelEdit, {"Cancel"});
  c.event("AfterLabelEdit", &TreeView::AfterLabelEdit, {"Cancel", "NewString"});
  c.implements("tmp_TreeNodes");
}

namespace {
// Initialising this constant is what registers the control, at program start and before any form
// is loaded by name. Both names lead to the same maker, so descriptions may use the short or the
// qualified class name.
[[maybe_unused]] const bool kTreeViewRegistered = [] {
  auto maker = [] { return std::static_pointer_cast<Control>(make<TreeView>()); };
  registerControlClass("TreeView", maker);
  registerControlClass("MSComctlLib.TreeView", maker);
  return true;
}();
}  // namespace

// ---- nodes ---------------------------------------------------------------------------------------

void Node::changed(bool rows) const {
  // A removed node that the program still holds has no owner. Its properties can still be set, but
  // there is no tree to refresh.
  if (owner_ != nullptr) owner_->nodeChanged(rows);
}

void Node::setText(const std::string& value) {
  text_ = value;
  changed();
}

void Node::setKey(const std::string& value) {
  // Setting the same key again must stop here, because `rekey` would find the node's own entry and
  // report the key as in use.
  if (value == key_) return;
  if (owner_ != nullptr) {
    owner_->rekey(*this, value);
  } else {
    key_ = value;
  }
}

void Node::setImage(const Variant& value) {
  image_ = value;
  changed();
}

void Node::setSelectedImage(const Variant& value) {
  selectedImage_ = value;
  changed();
}

// Setting this by code raises neither Expand nor Collapse; those come from `userExpand`. The row
// list is marked as due because nodes below may appear or go.
void Node::setExpanded(bool value) {
  expanded_ = value;
  changed(true);
}

bool Node::Selected() const { return owner_ != nullptr && owner_->selectedNode() == this; }

void Node::setSelected(bool value) {
  if (owner_ == nullptr) return;
  if (value) {
    owner_->select(this);
  } else if (owner_->selectedNode() == this) {
    owner_->select(nullptr);
  }
}

// Sorts the direct children, not deeper levels. While the flag is set, `addNode` puts new children
// at their place by text; clearing it leaves the present order as it is.
void Node::setSorted(bool value) {
  sorted_ = value;
  if (value && owner_ != nullptr) owner_->sortLevel(children_);
}

void Node::setBold(bool value) {
  bold_ = value;
  changed();
}

int32_t Node::ForeColor() const {
  // -1 stands for no colour of its own: the node then follows the tree's colour, or the window
  // text colour once it has been removed.
  if (foreColor_ != -1) return foreColor_;
  return owner_ != nullptr ? owner_->ForeColor() : static_cast<int32_t>(kTreeTextColour);
}

void Node::setForeColor(int32_t value) {
  foreColor_ = value;
  changed();
}

int32_t Node::BackColor() const {
  // As with ForeColor, -1 follows the tree. `paint` tests the field itself, so that it fills a
  // background only for nodes with a colour of their own.
  if (backColor_ != -1) return backColor_;
  return owner_ != nullptr ? owner_->BackColor() : static_cast<int32_t>(kTreeBackColour);
}

void Node::setBackColor(int32_t value) {
  backColor_ = value;
  changed();
}

bool Node::EnsureVisible() {
  if (owner_ != nullptr) owner_->ensureVisible(*this);
  return true;
}

// Tells whether all ancestors are expanded, not whether the row is scrolled into view. A removed
// node has lost its parent link, so the final test on the owner answers False for it.
bool Node::Visible() const {
  for (const Node* p = parent_; p != nullptr; p = p->parent_)
    if (!p->expanded_) return false;
  return owner_ != nullptr;
}

// The place in the collection, from 1, which follows the order of adding and not the order on
// screen. Sorting or moving a node does not change it; removing an earlier node lowers it.
int32_t Node::Index() const {
  if (owner_ == nullptr) raise(err::ElementNotFound);
  return position_ + 1;
}

ObjectRef Node::Parent() const { return refOf(parent_); }

// Nothing makes the node a root. A node of another tree, a removed one or another kind of object
// is refused before anything moves.
void Node::setParent(const ObjectRef& value) {
  if (owner_ == nullptr) raise(err::ElementNotFound);
  Node* target = nullptr;
  if (value) {
    auto n = std::dynamic_pointer_cast<Node>(value);
    if (!n || n->owner_ != owner_) raise(err::InvalidPropertyValue);
    target = n.get();
  }
  owner_->moveNode(*this, target);
}

ObjectRef Node::Child() const { return children_.empty() ? nullptr : refOf(children_.front()); }

// The list that holds this node: its parent's children, or the tree's roots. The result is a
// reference, so a removed node needs a static empty list to refer to.
const std::vector<Node*>& Node::siblings() const {
  static const std::vector<Node*> kNone;
  if (parent_ != nullptr) return parent_->children_;
  return owner_ != nullptr ? owner_->childNodesOfRoot() : kNone;
}

ObjectRef Node::FirstSibling() const {
  const auto& s = siblings();
  return s.empty() ? nullptr : refOf(s.front());
}

ObjectRef Node::LastSibling() const {
  const auto& s = siblings();
  return s.empty() ? nullptr : refOf(s.back());
}

ObjectRef Node::Next() const {
  // The place among the siblings is not stored, so it is searched for each time. A node without a
  // tree finds an empty list, and the end test then gives Nothing.
  const auto& s = siblings();
  auto it = std::find(s.begin(), s.end(), this);
  return it == s.end() || it + 1 == s.end() ? nullptr : refOf(*(it + 1));
}

ObjectRef Node::Previous() const {
  const auto& s = siblings();
  auto it = std::find(s.begin(), s.end(), this);
  return it == s.end() || it == s.begin() ? nullptr : refOf(*(it - 1));
}

ObjectRef Node::Root() const {
  const Node* n = this;
  while (n->parent_ != nullptr) n = n->parent_;
  return refOf(n);
}

// Builds the path from the node upwards, putting each ancestor in front: "C", then "B\C", then
// "A\B\C" with a backslash as separator. A removed node has no parent link left and gives just its
// own text.
std::string Node::FullPath() const {
  std::string path = text_;
  const std::string sep = owner_ != nullptr ? owner_->PathSeparator() : "\\";
  for (const Node* p = parent_; p != nullptr; p = p->parent_) path = p->text_ + sep + path;
  return path;
}

// The number of ancestors, 0 for a root. It is counted on each call, so moving a node needs no
// update of the nodes below it.
int Node::level() const {
  int l = 0;
  for (const Node* p = parent_; p != nullptr; p = p->parent_) ++l;
  return l;
}

// ---- the collection ------------------------------------------------------------------------------

Ref<Node> Nodes::Add(const Variant& Relative, const Variant& Relationship, const Variant& Key, const Variant& Text,
                     const Variant& Image, const Variant& SelectedImage) {
  return treeOwner(owner_).addNode(Relative, Relationship, Key, Text, Image, SelectedImage);
}

int32_t Nodes::Count() const { return treeOwner(owner_).count(); }

Ref<Node> Nodes::Item(const Variant& Index) const {
  return std::static_pointer_cast<Node>(treeOwner(owner_).nodeByIndex(Index).shared_from_this());
}

void Nodes::Remove(const Variant& Index) {
  TreeView& t = treeOwner(owner_);
  // The index is resolved first and raises for an unknown key or position, so a failing call
  // removes nothing.
  t.removeNode(t.nodeByIndex(Index));
}

void Nodes::Clear() { treeOwner(owner_).clearNodes(); }

// ---- the control ---------------------------------------------------------------------------------

TreeView::TreeView() : nodesObject_(make<Nodes>(this)) {
  setTwipRect(0, 0, 3000, 3000);
  setBackColor(static_cast<int32_t>(kTreeBackColour));
  setForeColor(static_cast<int32_t>(kTreeTextColour));
}

// The program may hold nodes or the collection object longer than the tree. They are cut loose
// here, since their owner, parent and child links are plain pointers that would otherwise point at
// freed objects.
TreeView::~TreeView() {
  nodesObject_->owner_ = nullptr;
  for (const auto& n : all_) {
    n->owner_ = nullptr;
    n->parent_ = nullptr;
    n->children_.clear();
  }
}

const std::vector<Node*>& TreeView::childNodesOfRoot() const { return roots_; }

void TreeView::windowCreated() { drag::registerDropTarget(window(), this); }

void TreeView::leavingForm() {
  editor_.abandon();
  drag::unregisterDropTarget(window());
}

ObjectRef TreeView::SelectedItem() const { return refOf(selected_); }

void TreeView::setSelectedItem(const ObjectRef& value) {
  if (!value) {
    select(nullptr);
    return;
  }
  auto n = std::dynamic_pointer_cast<Node>(value);
  // Only nodes of this very tree are accepted, because `selected_` is a plain pointer that stays
  // valid just as long as the tree holds the node.
  if (!n || n->owner_ != this) raise(err::InvalidPropertyValue);
  select(n.get());
}

// The picture size enters both the row height and the widest row, so both are marked for measuring
// again (0 and -1 mean not measured).
void TreeView::setImageList(const ObjectRef& value) {
  imageList_ = value;
  rowH_ = 0;
  extent_ = -1;
  invalidate();
}

float TreeView::Indentation() const { return static_cast<float>(indentPx_ * treeTwipsPerPixel()); }

// Kept in whole pixels, at least 1, so reading it back may give a rounded value. At 15 twips per
// pixel 300 becomes 20 pixels, and 310 also becomes 20 and reads back as 300.
void TreeView::setIndentation(float value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  indentPx_ = std::max(1, static_cast<int>(std::lround(value / treeTwipsPerPixel())));
  extent_ = -1;
  invalidate();
}

void TreeView::setLineStyle(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  lineStyle_ = value;
  // `levelOffset` adds one indentation to each row for LineStyle 1, so the widest row changes with
  // it.
  extent_ = -1;
  invalidate();
}

void TreeView::setStyle(int16_t value) {
  if (value < 0 || value > 7) raise(err::InvalidPropertyValue);
  style_ = value;
  // Pictures take part in a row's width from style 4 on, so the widest row must be measured again.
  extent_ = -1;
  invalidate();
}

void TreeView::setLabelEdit(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  labelEdit_ = value;
}

void TreeView::setHideSelection(bool value) {
  hideSelection_ = value;
  invalidate();
}

void TreeView::setFullRowSelect(bool value) {
  fullRowSelect_ = value;
  invalidate();
}

// Concerns the root level only; each node has its own Sorted for its children. Setting it to False
// keeps the order reached so far.
void TreeView::setSorted(bool value) {
  sorted_ = value;
  if (value) sortLevel(roots_);
}

// Orders one level by text without regard to case. The sort is stable, so equal texts keep their
// order, and it moves links only: the nodes' Index stays the same.
void TreeView::sortLevel(std::vector<Node*>& level) {
  std::stable_sort(level.begin(), level.end(),
                   [](const Node* a, const Node* b) { return compareNoCase(a->text_, b->text_) < 0; });
  rowsDue_ = true;
  invalidate();
}

void TreeView::setBorderStyle(int16_t value) {
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  borderStyle_ = value;
  invalidate();
}

// The common way for nodes to report a change. Any change may alter the widest row, for example a
// text or a bold font, but the row list is rebuilt only when the caller says that rows come or go.
void TreeView::nodeChanged(bool rowsChanged) {
  if (rowsChanged) rowsDue_ = true;
  extent_ = -1;
  invalidate();
}

// Restores the rule that `position_` equals the place in `all_`, which Index relies on. It must
// run after anything is taken out of the list.
void TreeView::renumber(size_t from) {
  for (size_t i = from; i < all_.size(); ++i) all_[i]->position_ = static_cast<int32_t>(i);
}

Ref<Node> TreeView::addNode(const Variant& Relative, const Variant& Relationship, const Variant& Key,
                            const Variant& Text, const Variant& Image, const Variant& SelectedImage) {
  Node* relative = nullptr;
  // Without a usable Relative the new node becomes a root. An unknown key or position raises
  // inside `nodeByIndex`, before anything has changed.
  if (!Relative.isMissing() && !Relative.isEmpty() && !Relative.isNothing()) relative = &nodeByIndex(Relative);
  // A Relative alone means the place right after it, and neither argument means the end of the
  // roots. All checks on relationship and key come before the node is made, so a refused call
  // leaves the tree as it was.
  int16_t relationship = relative != nullptr ? tvwNext : tvwLast;
  if (!Relationship.isMissing() && !Relationship.isEmpty()) relationship = Relationship.toInteger();
  if (relationship < tvwFirst || relationship > tvwChild) raise(err::InvalidPropertyValue);
  std::string key = treeKeyOf(Key);
  if (!key.empty() && keys_.count(key) != 0) raise(err::KeyNotUnique);

  auto node = make<Node>();
  node->owner_ = this;
  node->key_ = std::move(key);
  node->text_ = treeKeyOf(Text);
  if (!Image.isMissing()) node->image_ = Image;
  if (!SelectedImage.isMissing()) node->selectedImage_ = SelectedImage;

  Node* parent = nullptr;
  // `list` is the level that takes the node and `at` the place in it. Without a Relative only
  // tvwFirst makes a difference; the other relationships keep the end of the roots.
  std::vector<Node*>* list = &roots_;
  size_t at = roots_.size();
  if (relative != nullptr) {
    if (relationship == tvwChild) {
      parent = relative;
      list = &relative->children_;
      at = list->size();
    } else {
      parent = relative->parent_;
      list = parent != nullptr ? &parent->children_ : &roots_;
      const size_t self = static_cast<size_t>(std::find(list->begin(), list->end(), relative) - list->begin());
      // For the siblings A, B, C and the relative B, `self` is 1: first gives 0, last 3, next 2,
      // and the remaining case, previous, gives 1, which pushes B back by one.
      at = relationship == tvwFirst ? 0 : relationship == tvwLast ? list->size() : relationship == tvwNext ? self + 1 : self;
    }
  } else if (relationship == tvwFirst) {
    at = 0;
  }
  node->parent_ = parent;
  // A sorted level takes the node at its text's place, whatever the relationship said.
  if (parent != nullptr ? parent->sorted_ : sorted_)
    at = static_cast<size_t>(std::upper_bound(list->begin(), list->end(), node.get(),
                                              [](const Node* a, const Node* b) {
                                                return compareNoCase(a->text_, b->text_) < 0;
                                              }) -
                             list->begin());
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), node.get());
  // The position is read before the append, so it is the index the node is about to get in `all_`.
  // That list holds the reference that keeps the node alive; the level and `keys_` only point to
  // it.
  node->position_ = static_cast<int32_t>(all_.size());
  all_.push_back(node);
  if (!node->key_.empty()) keys_.emplace(node->key_, node.get());
  // Below a collapsed parent no row is added, so the row list and the measured width stay valid.
  // This keeps filling a closed branch cheap.
  if (parent == nullptr || parent->expanded_) rowsDue_ = true;
  if (parent != nullptr && parent->children_.size() == 1) invalidate();  // the parent gets its plus box
  invalidate();
  return node;
}

// Puts the fixed arguments into the form `addNode` takes: empty strings become missing ones, and a
// given parent goes with tvwChild so that the node becomes its last child.
ObjectRef TreeView::ADDNODE(const ObjectRef& pParentNode, const std::string& pKey, const std::string& pText,
                            const std::string& pImage, const std::string& pSelectedImage) {
  Variant relative = pParentNode ? Variant(pParentNode) : Variant::missing();
  Variant relationship = pParentNode ? Variant(static_cast<int16_t>(tvwChild)) : Variant::missing();
  Variant key = pKey.empty() ? Variant::missing() : Variant(pKey);
  Variant image = pImage.empty() ? Variant::missing() : Variant(pImage);
  Variant selectedImage = pSelectedImage.empty() ? Variant::missing() : Variant(pSelectedImage);
  return addNode(relative, relationship, key, Variant(pText), image, selectedImage);
}

Node* TreeView::findKey(const std::string& key) const {
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : it->second;
}

Node& TreeView::nodeByIndex(const Variant& index) const {
  // Strings are taken as keys, even when they hold digits: "3" looks for the key "3", while the
  // number 3 means the third node of the collection.
  if (index.isString()) {
    Node* n = findKey(index.toString());
    if (n == nullptr) raise(err::ElementNotFound);
    return *n;
  }
  if (index.isObject()) {
    auto n = std::dynamic_pointer_cast<Node>(index.toObject());
    // A node is accepted as its own index only while it belongs to this tree; a removed one has no
    // owner and raises like an unknown key.
    if (n && n->owner_ == this) return *n;
    raise(err::ElementNotFound);
  }
  const int32_t i = index.toLong();
  if (i < 1 || i > count()) raise(err::ElementNotFound);
  return *all_[static_cast<size_t>(i - 1)];
}

void TreeView::removeNode(Node& node) {
  // Holds the node while the function works, as the reference in `all_` may be the last one and
  // the caller passed only a plain reference.
  Ref<Node> keep = std::static_pointer_cast<Node>(node.shared_from_this());
  std::vector<Node*>& list = node.parent_ != nullptr ? node.parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), &node), list.end());
  // The node and everything below it leave the collection.
  std::vector<Node*> gone{&node};
  for (size_t i = 0; i < gone.size(); ++i)
    for (Node* c : gone[i]->children_) gone.push_back(c);
  if (editor_.active()) editor_.end(false);
  for (Node* n : gone) {
    if (!n->key_.empty()) keys_.erase(n->key_);
    if (selected_ == n) selected_ = nullptr;
    if (dropHighlight_ == n) dropHighlight_ = nullptr;
    // The cleared owner also serves as the mark by which the pass over `all_` below recognises the
    // nodes to take out.
    n->owner_ = nullptr;
  }
  // Keeps the removed nodes alive until the last loop has cleared their links. `gone` holds plain
  // pointers, and dropping the references in `all_` could free the nodes while it still needs
  // them.
  std::vector<Ref<Node>> keepAll;
  keepAll.reserve(gone.size());
  all_.erase(std::remove_if(all_.begin(), all_.end(),
                            [&](const Ref<Node>& n) {
                              if (n->owner_ != nullptr) return false;
                              keepAll.push_back(n);
                              return true;
                            }),
             all_.end());
  renumber(0);
  for (Node* n : gone) {
    n->parent_ = nullptr;
    n->children_.clear();
  }
  rowsDue_ = true;
  invalidate();
}

void TreeView::clearNodes() {
  // The edit is closed first, while its node still belongs to the tree.
  editor_.end(false);
  for (const auto& n : all_) {
    n->owner_ = nullptr;
    n->parent_ = nullptr;
    n->children_.clear();
  }
  all_.clear();
  keys_.clear();
  roots_.clear();
  selected_ = dropHighlight_ = nullptr;
  // Both scroll places go back to the start, since they refer to rows that no longer exist.
  top_ = 0;
  xOffset_ = 0;
  rowsDue_ = true;
  invalidate();
}

void TreeView::rekey(Node& node, const std::string& key) {
  // Checked before the old key is given up, so a key in use leaves the node with the one it had.
  // An empty key just takes the node out of the key lookup.
  if (!key.empty() && keys_.count(key) != 0) raise(err::KeyNotUnique);
  if (!node.key_.empty()) keys_.erase(node.key_);
  node.key_ = key;
  if (!key.empty()) keys_.emplace(key, &node);
}

void TreeView::moveNode(Node& node, Node* newParent) {
  // Walks from the new parent up to its root. Meeting the node on the way, or as the new parent
  // itself, would close a loop that `rows()` and the parent walks could not get out of.
  for (Node* p = newParent; p != nullptr; p = p->parent_)
    if (p == &node) raise(err::InvalidPropertyValue);  // below itself
  std::vector<Node*>& from = node.parent_ != nullptr ? node.parent_->children_ : roots_;
  from.erase(std::remove(from.begin(), from.end(), &node), from.end());
  node.parent_ = newParent;
  (newParent != nullptr ? newParent->children_ : roots_).push_back(&node);
  rowsDue_ = true;
  invalidate();
}

// Selects without raising NodeClick; null clears the selection. Collapsed ancestors are opened
// directly, so no Expand is raised for them either.
void TreeView::select(Node* node) {
  if (node != nullptr) {
    for (Node* p = node->parent_; p != nullptr; p = p->parent_)
      if (!p->expanded_) {
        p->expanded_ = true;
        rowsDue_ = true;
      }
  }
  selected_ = node;
  if (node != nullptr) ensureVisible(*node);
  invalidate();
}

void TreeView::setDropHighlight(Node* node) {
  if (dropHighlight_ == node) return;
  dropHighlight_ = node;
  invalidate();
}

void TreeView::dragEnded() { setDropHighlight(nullptr); }

// The nodes under expanded parents, from top to bottom, rebuilt only when marked as due. The
// result is a reference to the cache, so it must not be used across a change that leads to a
// rebuild.
const std::vector<Node*>& TreeView::rows() const {
  if (!rowsDue_) return rows_;
  rowsDue_ = false;
  extent_ = -1;
  // Each rebuild gets a new number, which the nodes it reaches take over. Nodes in collapsed
  // branches keep an old number, so `rowOf` can tell that their stored row is out of date without
  // visiting them here.
  ++rowsGen_;
  rows_.clear();
  // A stack filled in reverse, so the first sibling is taken first. With the roots A (open,
  // children a1 and a2) and B it holds B, A; taking A leaves B, a2, a1, and the rows come out as
  // A, a1, a2, B.
  std::vector<Node*> work(roots_.rbegin(), roots_.rend());
  while (!work.empty()) {
    Node* n = work.back();
    work.pop_back();
    n->row_ = static_cast<int32_t>(rows_.size());
    n->rowGen_ = rowsGen_;
    rows_.push_back(n);
    if (n->expanded_) work.insert(work.end(), n->children_.rbegin(), n->children_.rend());
  }
  return rows_;
}

// The node's row from 0, or -1 when it is below a collapsed node or no longer in this tree. The
// call to `rows()` comes first because it refreshes the numbers compared here.
int32_t TreeView::rowOf(const Node* node) const {
  rows();
  return node->owner_ == this && node->rowGen_ == rowsGen_ ? node->row_ : -1;
}

namespace {
constexpr int kTreeBar = 16;  // a scroll bar's thickness
constexpr int kTreeHScrollStep = 16;
constexpr UINT kTreeEditTimer = 0x5C12;
}  // namespace

// A snapshot worked out anew by `layout()` on each call and kept nowhere. After rows, size or look
// change, a caller must ask for another one.
struct TreeView::Layout {
  RECT inner{};       // inside the border
  RECT view{};        // where rows show: inner less the scroll bars
  int rowH = 17;
  int visible = 1;    // whole rows shown
  int32_t rows = 0;   // rows in all
  int extent = 0;     // the widest row
  bool vbar = false;
  bool hbar = false;
};

int TreeView::rowHeight() const {
  // 0 means not measured yet. The row fits the text plus 3 pixels and the picture plus 1, but is
  // at least 17 high: a 13-pixel text with 16-pixel pictures gives 17, with 32-pixel pictures 33.
  if (rowH_ == 0) {
    const RECT r = style::textBounds("Ag", font(), RECT{0, 0, 100, 100}, gdi::DT_SINGLELINE);
    rowH_ = std::max({17, static_cast<int>(r.bottom - r.top) + 3, imageListSize(imageList_) + 1});
  }
  return rowH_;
}

RECT TreeView::inner() const {
  RECT client{};
  // Without a window the size comes from the control's twips, so layout, selection and scrolling
  // by code work before the window is created.
  if (window() != 0) {
    GetClientRect(window(), &client);
  } else {
    client = RECT{0, 0, static_cast<int>(widthTwips() / treeTwipsPerPixel()),
                  static_cast<int>(heightTwips() / treeTwipsPerPixel())};
  }
  if (borderStyle_ != 0) gdi::InflateRect(&client, -2, -2);
  return client;
}

// The widest row, from the level's indentation to the end of the label; measured again only
// after rows, texts or the look changed.
int TreeView::extent() const {
  if (extent_ >= 0) return extent_;
  const auto& r = rows();
  int widest = 0;
  HDC dc = GetDC(0);
  const int iconW = style_ >= 4 ? imageListSize(imageList_) : 0;
  for (const Node* n : r) {
    gdi::SelectObject(dc, fontFor(n->bold_));
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32A(dc, n->text_.data(), static_cast<int>(n->text_.size()), &size);
    // The same steps as in `paint` and `labelRect`, which have to stay in line. At level 1 with an
    // indentation of 20, LineStyle 0, a 16-pixel picture and a text of 50 the width is 20 + 20 + 2
    // + 19 + 50 + 6 = 117.
    widest = std::max(widest, levelOffset(*n) + indentPx_ + 2 + (iconW > 0 ? iconW + 3 : 0) + size.cx + 6);
  }
  ReleaseDC(0, dc);
  extent_ = widest;
  return extent_;
}

TreeView::Layout TreeView::layout() const {
  Layout l;
  l.inner = inner();
  l.rowH = rowHeight();
  // Must come before `extent()`: a rebuild of the rows discards the measured width, whereas
  // `extent()` returns a stored width without looking whether rows are due.
  l.rows = static_cast<int32_t>(rows().size());
  const int width = std::max(0, static_cast<int>(l.inner.right - l.inner.left));
  int w = width;
  int h = std::max(0, static_cast<int>(l.inner.bottom - l.inner.top));
  // Computed in 64 bits, as the row count times the row height could exceed an int in a very large
  // tree.
  l.vbar = static_cast<int64_t>(l.rows) * l.rowH > h;
  if (l.vbar) w -= kTreeBar;
  l.extent = extent();
  l.hbar = l.extent > w;
  if (l.hbar) {
    h -= kTreeBar;
    // The horizontal bar takes height and may make the vertical one necessary. With 200 x 170
    // pixels, 10 rows of 17 just fit, but a widest row of 250 brings the horizontal bar; 154
    // pixels are left, so the vertical bar comes too and 9 whole rows show in a width of 184.
    if (!l.vbar && static_cast<int64_t>(l.rows) * l.rowH > h) {
      l.vbar = true;
      w -= kTreeBar;
    }
  }
  l.visible = std::max(0, h / l.rowH);
  l.view = RECT{l.inner.left, l.inner.top, l.inner.left + std::max(0, w), l.inner.top + std::max(0, h)};
  return l;
}

// Hands the bars their places, ranges and positions from the layout. It runs before the bars are
// painted, pressed or given out, so they need no update at each change; a hidden bar gets no
// thickness.
void TreeView::syncBars(const Layout& l) {
  vbar_.setRect(RECT{l.view.right, l.inner.top, l.view.right + (l.vbar ? kTreeBar : 0), l.view.bottom}, true);
  hbar_.setRect(RECT{l.inner.left, l.view.bottom, l.view.right, l.view.bottom + (l.hbar ? kTreeBar : 0)}, false);
  // The furthest top row is the one that still fills the view: 100 rows with 9 shown give 91.
  vbar_.setRange(std::max(0, l.rows - l.visible), std::max(1, l.visible));
  vbar_.setPos(top_);
  const int page = l.view.right - l.view.left;
  hbar_.setRange(std::max(0, l.extent - page), std::max(1, page));
  hbar_.setPos(xOffset_);
}

const ScrollPart* TreeView::verticalBar() {
  const Layout l = layout();
  syncBars(l);
  return l.vbar ? &vbar_ : nullptr;
}

const ScrollPart* TreeView::horizontalBar() {
  const Layout l = layout();
  syncBars(l);
  return l.hbar ? &hbar_ : nullptr;
}

int32_t TreeView::GetVisibleCount() const { return layout().visible; }

// The left edge of the node's plus/minus box: one indentation per level, and one more for the
// root nodes' lines when LineStyle is 1.
int TreeView::levelOffset(const Node& node) const {
  return (node.level() + (lineStyle_ == 1 ? 1 : 0)) * indentPx_;
}

RECT TreeView::nodeRect(const Node& node) {
  const int32_t row = rowOf(&node);
  const Layout l = layout();
  // A node in a collapsed branch has the row -1 and so falls under this test too, as `top_` is not
  // negative. Rows above or below the view give an empty rectangle.
  if (row < top_ || node.owner_ != this) return RECT{0, 0, 0, 0};
  const int y = l.view.top + (row - top_) * l.rowH;
  if (y >= l.view.bottom) return RECT{0, 0, 0, 0};
  return RECT{l.view.left - xOffset_ + levelOffset(node), y, l.view.right, y + l.rowH};
}

// Where the label stands on screen, also used for placing the editor. The node must have a row:
// with -1 the rectangle would lie above the view, which is why `beginLabelEdit` checks the row
// first.
RECT TreeView::labelRect(const Node& node, const Layout& l) const {
  const int32_t row = rowOf(&node);
  const int y = l.view.top + (row - top_) * l.rowH;
  int x = l.view.left - xOffset_ + levelOffset(node) + indentPx_ + 2;
  if (const int iconW = imageListSize(imageList_); iconW > 0 && style_ >= 4) x += iconW + 3;
  const RECT need = style::textBounds(node.text_, font(), RECT{0, 0, 4000, l.rowH}, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
  return RECT{x, y, x + static_cast<int>(need.right - need.left) + 4, y + l.rowH};
}

Node* TreeView::nodeAtPixel(int x, int y, bool* onButton) {
  if (onButton != nullptr) *onButton = false;
  const Layout l = layout();
  const POINT p{x, y};
  if (!gdi::PtInRect(&l.view, p)) return nullptr;
  const auto& r = rows();
  // With rows of 17 pixels and `top_` at 5, a point 40 pixels below the view's top is in the third
  // row shown, 40 / 17 = 2, and so in row 7.
  const int32_t row = top_ + (y - l.view.top) / l.rowH;
  if (row < 0 || row >= static_cast<int32_t>(r.size())) return nullptr;
  Node* n = r[static_cast<size_t>(row)];
  const int left = l.view.left - xOffset_ + levelOffset(*n);
  // The whole indentation column in front of the label counts as the button, not just the small
  // box drawn in its middle, and only for nodes with children.
  if (onButton != nullptr && !n->children_.empty() && x >= left && x < left + indentPx_) *onButton = true;
  return n;
}

ObjectRef TreeView::HitTest(float x, float y) {
  Control* container = containerControl();
  // The point comes in the container's own scale units; without a container it is taken as twips.
  const double px = container != nullptr ? container->sizeToPixelsX(x) : x / treeTwipsPerPixel();
  const double py = container != nullptr ? container->sizeToPixelsY(y) : y / treeTwipsPerPixel();
  return refOf(nodeAtPixel(static_cast<int>(px), static_cast<int>(py)));
}

void TreeView::scrollTo(int32_t top) {
  const Layout l = layout();
  // Counts at least one row as shown, so that a control lower than one row still stops at the last
  // row instead of going past it.
  top = std::clamp(top, 0, std::max(0, l.rows - std::max(1, l.visible)));
  if (top == top_) return;
  // The editor stands at a fixed place over its label, so it is closed, keeping the text, before
  // the rows move. When the top row stays the same the function has already returned and the edit
  // goes on.
  editor_.end(true);
  top_ = top;
  invalidate();
}

// Common entry for the control's own bars and for scroll messages. Horizontally it counts pixels,
// in steps of 16 and pages of the view's width; vertically rows, in steps of 1 and pages of the
// whole rows shown.
void TreeView::scrollRequest(bool vertical, uint32_t code, int32_t pos) {
  const Layout l = layout();
  if (!vertical) {
    const int page = l.view.right - l.view.left;
    const auto to = scrollTarget(code, xOffset_, kTreeHScrollStep, page, pos, l.extent);
    if (!to) return;
    const int x = std::clamp(*to, 0, std::max(0, l.extent - page));
    if (x == xOffset_) return;
    editor_.end(true);
    xOffset_ = x;
    invalidate();
    return;
  }
  if (const auto top = scrollTarget(code, top_, 1, std::max(1, l.visible), pos, l.rows)) scrollTo(*top);
}

// Opens collapsed ancestors first, as the node has no row before that, then scrolls as little as
// needed.
void TreeView::ensureVisible(Node& node) {
  for (Node* p = node.parent_; p != nullptr; p = p->parent_)
    if (!p->expanded_) {
      p->expanded_ = true;
      rowsDue_ = true;
    }
  const int32_t row = rowOf(&node);
  const int32_t shown = std::max(1, GetVisibleCount());
  if (row < top_) {
    scrollTo(row);
  } else if (row >= top_ + shown) {
    // Makes the node the last whole row: row 20 with 9 rows shown gives the top row 12, so rows 12
    // to 20 are in view.
    scrollTo(row - shown + 1);
  }
  invalidate();
}

// Needs a selected node and a window, but does not look at LabelEdit, which governs just the edits
// started by a click.
void TreeView::StartLabelEdit() {
  if (selected_ == nullptr || window() == 0) return;
  beginLabelEdit(*selected_);
}

void TreeView::beginLabelEdit(Node& node) {
  editor_.end(true);
  // The handlers of the edit events may remove the node. This reference, which the callback below
  // also holds, keeps it valid until the edit is over.
  Ref<Node> keep = std::static_pointer_cast<Node>(node.shared_from_this());
  int16_t cancel = 0;
  BeforeLabelEdit.raise(cancel);
  // The event handler may have cancelled the edit, removed the node or closed the window, so all
  // three are tested after it returns.
  if (cancel != 0 || node.owner_ != this || window() == 0) return;
  ensureVisible(node);
  const Layout l = layout();
  if (rowOf(&node) < top_) return;
  const RECT label = labelRect(node, l);
  editor_.open(window(), label, l.view.right, node.text_, fontFor(node.bold_),
               [this, keep](bool accepted, const std::string& text) {
                 invalidate();
                 // The node may have been removed during the edit; then no event is raised and no
                 // text is set.
                 if (keep->owner_ != this) return;
                 int16_t cancelAfter = 0;
                 // AfterLabelEdit is raised for an abandoned edit too, with an empty string. For
                 // an accepted one the variable's content after the event becomes the text, unless
                 // the handler cancelled or removed the node.
                 std::string newString = accepted ? text : std::string();
                 AfterLabelEdit.raise(cancelAfter, newString);
                 if (accepted && cancelAfter == 0 && keep->owner_ == this) keep->setText(newString);
               });
  invalidate();
}

// Selection by the user. The node is selected before NodeClick is raised, so a handler reading
// SelectedItem already sees it; a click on the selected node raises the event again.
void TreeView::userSelect(Node& node) {
  select(&node);
  NodeClick.raise(std::static_pointer_cast<Node>(node.shared_from_this()));
}

void TreeView::userExpand(Node& node, bool expand) {
  // A node without children, or one already in the wanted state, changes nothing and raises no
  // event.
  if (node.children_.empty() || node.expanded_ == expand) return;
  node.expanded_ = expand;
  rowsDue_ = true;
  // A collapse that hides the selected node moves the selection up to it.
  if (!expand && selected_ != nullptr)
    for (Node* p = selected_->parent_; p != nullptr; p = p->parent_)
      if (p == &node) selected_ = &node;
  // Scrolling to the present place looks idle but applies the limits again. With 9 rows shown and
  // the top row at 21 of 30, a collapse that leaves 12 rows brings the top to 3.
  scrollTo(top_);
  invalidate();
  auto ref = std::static_pointer_cast<Node>(node.shared_from_this());
  if (expand) {
    Expand.raise(ref);
  } else {
    Collapse.raise(ref);
  }
}

void TreeView::loadedFrom(Control& model) {
  if (auto* m = dynamic_cast<TreeView*>(&model)) {
    setOLEDragMode(m->OLEDragMode());
    setOLEDropMode(m->OLEDropMode());
  }
}

LRESULT TreeView::classMessage(UINT msg, WPARAM w, LPARAM l) {
  auto barRequest = [this](bool vertical) {
    return [this, vertical](uint32_t code, int32_t pos) { scrollRequest(vertical, code, pos); };
  };
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // Read before the focus moves and the edit is ended. Otherwise the click that closes an edit
      // would look like a plain click on the selected label and start the next one.
      const bool wasEditing = editor_.active();
      if (GetFocus() != window()) user::SetFocus(window());
      // A new press calls off an automatic edit that is still waiting for its delay.
      KillTimer(window(), kTreeEditTimer);
      editor_.end(true);
      editOnRelease_ = false;
      const int x = GET_X_LPARAM(l);
      const int y = GET_Y_LPARAM(l);
      if (msg == WM_LBUTTONDOWN) {
        // The scroll bars are parts drawn by the control itself, so a press has to be offered to
        // them before it is looked up among the nodes.
        const Layout lay = layout();
        syncBars(lay);
        const POINT pt{x, y};
        if ((lay.vbar && vbar_.mouseDown(window(), pt, barRequest(true))) ||
            (lay.hbar && hbar_.mouseDown(window(), pt, barRequest(false))))
          return 0;
      }
      bool onButton = false;
      Node* n = nodeAtPixel(x, y, &onButton);
      if (n == nullptr) return 0;
      // Handlers of the events raised below may remove the node, and this keeps it valid until the
      // press has been dealt with.
      Ref<Node> keep = std::static_pointer_cast<Node>(n->shared_from_this());
      if (onButton && msg == WM_LBUTTONDOWN) {
        userExpand(*n, !n->expanded_);
        return 0;
      }
      if (msg == WM_LBUTTONDOWN) {
        // A plain click on the selected node's label may start an automatic edit.
        if (labelEdit_ == 0 && !wasEditing && n == selected_ && (w & (MK_SHIFT | MK_CONTROL)) == 0) {
          const RECT label = labelRect(*n, layout());
          editOnRelease_ = x >= label.left && x < label.right;
        }
        SetCapture(window());
        notePress(x, y);
        userSelect(*n);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (vbar_.tracking()) return vbar_.mouseMove(window(), pt, barRequest(true)), 0;
      if (hbar_.tracking()) return hbar_.mouseMove(window(), pt, barRequest(false)), 0;
      // Once the movement may be a drag, letting go of the button must not start an edit.
      if (moveMayDrag(pt.x, pt.y, w)) editOnRelease_ = false;
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (vbar_.tracking()) return vbar_.mouseUp(window(), pt, barRequest(true)), 0;
      if (hbar_.tracking()) return hbar_.mouseUp(window(), pt, barRequest(false)), 0;
      forgetPress();
      if (GetCapture() == window()) ReleaseCapture();
      // The edit waits for a delay, so that a double-click can still take it back: its second
      // press arrives as WM_LBUTTONDBLCLK, which stops this timer and expands or collapses
      // instead.
      if (editOnRelease_) SetTimer(window(), kTreeEditTimer, kLabelEditDelayMs, 0);
      editOnRelease_ = false;
      return 0;
    }
    case WM_CAPTURECHANGED:
      // When the capture is lost, for instance to another window, no button release will arrive,
      // so a drag of either bar is ended here.
      vbar_.cancel(window());
      hbar_.cancel(window());
      break;
    case WM_TIMER:
      if (w == ScrollPart::kRepeatTimer) {
        if (vbar_.tracking()) vbar_.repeat(window(), barRequest(true));
        if (hbar_.tracking()) hbar_.repeat(window(), barRequest(false));
        return 0;
      }
      if (w == kTreeEditTimer) {
        // Windows timers repeat until they are stopped, and this one should act once. Selection,
        // LabelEdit and focus may have changed during the delay, so they are tested again.
        KillTimer(window(), kTreeEditTimer);
        if (labelEdit_ == 0 && selected_ != nullptr && GetFocus() == window()) beginLabelEdit(*selected_);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK: {
      KillTimer(window(), kTreeEditTimer);
      Node* n = nodeAtPixel(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      if (n != nullptr) {
        Ref<Node> keep = std::static_pointer_cast<Node>(n->shared_from_this());
        userExpand(*n, !n->expanded_);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // A notch (120) is three rows.
      wheelRest_ += static_cast<int16_t>(HIWORD(w));
      // The remainder is kept for wheels that report parts of a notch: two turns of 30 give first
      // 0 steps, then 60 / 40 = 1 step with 20 left over. Positive values scroll up, hence the
      // minus below.
      const int steps = wheelRest_ / 40;
      wheelRest_ -= steps * 40;
      if (steps != 0) scrollTo(top_ - steps);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      scrollRequest(msg == WM_VSCROLL, LOWORD(w), static_cast<int16_t>(HIWORD(w)));
      return 0;
    case WM_KEYDOWN: {
      const auto& r = rows();
      if (r.empty()) return 0;
      // -1 when nothing is selected. The movements below allow for it: Down then goes to row 0,
      // and so does Up.
      const int32_t at = selected_ != nullptr ? rowOf(selected_) : -1;
      const int32_t page = std::max(1, GetVisibleCount());
      auto go = [&](int32_t row) {
        // Held within the rows, so Up on the first row or a page past the end stays at the edge.
        // If that is the selected node already, it is scrolled into view without another
        // NodeClick.
        row = std::clamp(row, 0, static_cast<int32_t>(r.size()) - 1);
        if (r[static_cast<size_t>(row)] == selected_) {
          ensureVisible(*selected_);
          return;
        }
        userSelect(*r[static_cast<size_t>(row)]);
      };
      switch (w) {
        case VK_DOWN: go(at + 1); return 0;
        case VK_UP: go(at < 0 ? 0 : at - 1); return 0;
        case VK_HOME: go(0); return 0;
        case VK_END: go(static_cast<int32_t>(r.size()) - 1); return 0;
        // To the last (first) whole row shown, or a page on from there.
        case VK_NEXT: go(at < top_ + page - 1 ? top_ + page - 1 : at + page - 1); return 0;
        case VK_PRIOR: go(at > top_ ? top_ : at - (page - 1)); return 0;
        case VK_RIGHT:
          if (selected_ != nullptr) {
            // Opens a collapsed node first; a second press then goes to its first child. On a node
            // without children `userExpand` does nothing.
            if (!selected_->expanded_) {
              userExpand(*selected_, true);
            } else if (!selected_->children_.empty()) {
              userSelect(*selected_->children_.front());
            }
          }
          return 0;
        case VK_LEFT:
          if (selected_ != nullptr) {
            // Closes an open node first; otherwise it goes up to the parent, and on a closed root
            // it does nothing.
            if (selected_->expanded_ && !selected_->children_.empty()) {
              userExpand(*selected_, false);
            } else if (selected_->parent_ != nullptr) {
              userSelect(*selected_->parent_);
            }
          }
          return 0;
        default: break;
      }
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The selection's colours, and with HideSelection whether it shows at all, depend on the
      // focus.
      invalidate();
      break;
    default: break;
  }
  return Control::classMessage(msg, w, l);
}

// ---- painting ------------------------------------------------------------------------------------

gdi::HFONT TreeView::fontFor(bool bold) const { return fonts_.get(font(), bold); }

void TreeView::setFont(const FontDesc& f) {
  Control::setFont(f);
  // The fonts made from the old description, the row height and the widest row all depend on the
  // font and are discarded together.
  fonts_.reset();
  rowH_ = 0;
  extent_ = -1;
  invalidate();
}

void TreeView::paint(HDC dc, const RECT& client) {
  using namespace gdi;
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  if (borderStyle_ != 0) style::sunkenFrame(dc, client);
  const Layout lay = layout();
  // Rows that went, or a control that grew, may leave the scroll places beyond their ends.
  top_ = std::clamp(top_, 0, std::max(0, lay.rows - std::max(1, lay.visible)));
  xOffset_ = std::clamp(xOffset_, 0, std::max(0, lay.extent - static_cast<int>(lay.view.right - lay.view.left)));
  syncBars(lay);
  const RECT in = lay.view;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, in.left, in.top, in.right, in.bottom);
  SetBkMode(dc, TRANSPARENT);
  // While a label is edited the editor window has the focus, but the tree still counts as focused,
  // so the selection keeps its colours.
  const bool focused = window() != 0 && (GetFocus() == window() || (editor_.active() && GetFocus() == editor_.window()));
  const bool lines = style_ == 1 || style_ == 3 || style_ == 5 || style_ == 7 || style_ == 2 || style_ == 6;
  const bool buttons = style_ == 2 || style_ == 3 || style_ == 6 || style_ == 7;
  const int h = lay.rowH;
  const int originX = in.left - xOffset_;
  const auto& r = rows();
  HPEN linePen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN boxPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN signPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  for (size_t row = static_cast<size_t>(top_); row < r.size(); ++row) {
    const int y = in.top + static_cast<int>(row - static_cast<size_t>(top_)) * h;
    if (y >= in.bottom) break;
    Node& n = *r[row];
    const int left = originX + levelOffset(n);
    const int midY = y + h / 2;
    const int midX = left + indentPx_ / 2;
    // Root nodes have lines only with LineStyle 1, which also gives them the extra indentation in
    // which the lines are drawn.
    if (lines && (n.parent_ != nullptr || lineStyle_ == 1)) {
      SelectObject(dc, linePen);
      MoveToEx(dc, midX, midY, nullptr);
      LineTo(dc, left + indentPx_, midY);
      // Up to the node above it, and down to its next sibling.
      const auto& sib = n.siblings();
      // The last sibling's vertical line ends at the middle of its row, forming a corner; the
      // others run on to the row's bottom edge and meet the next row.
      const bool hasNext = !sib.empty() && sib.back() != &n;
      MoveToEx(dc, midX, y, nullptr);
      LineTo(dc, midX, hasNext ? y + h : midY);
      // The lines of the levels above that continue past this row.
      int ax = left - indentPx_ / 2 - 1;
      for (const Node* a = n.parent_; a != nullptr && ax > originX; a = a->parent_, ax -= indentPx_) {
        // With LineStyle 0 the roots have no lines, so nothing is drawn for their level.
        if (a->parent_ == nullptr && lineStyle_ == 0) break;
        const auto& as = a->siblings();
        if (!as.empty() && as.back() != a) {
          MoveToEx(dc, ax + 1, y, nullptr);
          LineTo(dc, ax + 1, y + h);
        }
      }
    }
    if (buttons && !n.children_.empty()) {
      // Right and bottom edges are exclusive, hence the + 1: with a size of 9 the box runs from 4
      // pixels before the middle to 4 after it.
      RECT box{midX - kTreeButtonSize / 2, midY - kTreeButtonSize / 2, midX + kTreeButtonSize / 2 + 1, midY + kTreeButtonSize / 2 + 1};
      FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
      SelectObject(dc, boxPen);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
      SelectObject(dc, signPen);
      MoveToEx(dc, midX - 2, midY, nullptr);
      // `LineTo` leaves out its end point, so the stroke covers the 5 pixels from -2 to +2 around
      // the middle. The vertical stroke below makes it a plus for a collapsed node.
      LineTo(dc, midX + 3, midY);
      if (!n.expanded_) {
        MoveToEx(dc, midX, midY - 2, nullptr);
        LineTo(dc, midX, midY + 3);
      }
    }
    int x = left + indentPx_ + 2;
    if (const int iconW = imageListSize(imageList_); iconW > 0 && style_ >= 4) {
      // The selected node uses its SelectedImage if one was set; otherwise it keeps the ordinary
      // picture.
      const bool chosen = &n == selected_ && !n.selectedImage_.isEmpty() && !n.selectedImage_.isMissing();
      drawListImage(imageList_, chosen ? n.selectedImage_ : n.image_, dc, x, y + (h - iconW) / 2, false);
      x += iconW + 3;
    }
    // The node under a drag is marked by bold text, which leaves the selection's own colours free.
    const bool bold = n.bold_ || &n == dropHighlight_;
    SelectObject(dc, fontFor(bold));
    RECT label{x, y, in.right, y + h};
    RECT need = label;
    DrawTextA(dc, n.text_.c_str(), static_cast<int>(n.text_.size()), &need, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // The 4 extra pixels are the gap of 2 before the text and the same after it. With
    // FullRowSelect the bar runs to the view's edge instead.
    label.right = fullRowSelect_ ? in.right : static_cast<int>(need.right) + 4;
    // Without the focus the selection is shown only if HideSelection is off, and then in the grey
    // of button faces. A lit row covers the node's own background colour.
    const bool lit = &n == selected_ && (focused || !hideSelection_);
    if (lit) FillRect(dc, &label, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    else if (n.backColor_ != -1) style::fill(dc, label, static_cast<uint32_t>(n.backColor_));
    if (lit && focused) style::focusMark(dc, label);
    SetTextColor(dc, lit && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : style::rgbOf(static_cast<uint32_t>(n.ForeColor())));
    RECT t = label;
    t.left += 2;
    DrawTextA(dc, n.text_.c_str(), static_cast<int>(n.text_.size()), &t, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Comes before the pens are deleted, since it takes them out of the device context, and before
  // the bars are painted, since they lie outside the clip area set for the rows.
  RestoreDC(dc, saved);
  DeleteObject(linePen);
  DeleteObject(boxPen);
  DeleteObject(signPen);
  const bool enabled = enabledOnForm();
  if (lay.vbar) vbar_.paint(dc, enabled);
  if (lay.hbar) hbar_.paint(dc, enabled);
  if (lay.vbar && lay.hbar) {
    const RECT corner{lay.view.right, lay.view.bottom, lay.view.right + kTreeBar, lay.view.bottom + kTreeBar};
    style::fill(dc, corner, 0x8000000Fu);
  }
}

}  // namespace zrv::forms
