// The tree view: nodes with a text and two image keys, below each other, shown with their
// children indented while they are expanded.
//
// Nodes are objects late-bound code holds; the Nodes collection lists them in the order they were
// added (Index from 1) and finds them by key, compared exactly, case included (35602 for a
// duplicate key on Add or a Key let, 35601 for a key, position or relative that is not there).
// Nodes.Add(relative, relationship, key, text, image, selected image) places a node as the first
// (0) or last (1) sibling of the relative, after it (2, the default with a relative), before it
// (3) or as its last child (4); without a relative it is a new root node. Removing a node removes
// its children with it.
//
// The control also implements tmp_TreeNodes, the headless surface XML tag trees draw into, so
// TREE fills it through ADDNODE without going late-bound.
//
// A user's click selects a node and raises NodeClick; a click on the plus or minus box, a double
// click on a node with children, or the arrow keys expand and collapse it (Expand, Collapse).
// Members set by code raise nothing.
//
// Scroll bars show when the rows pass the client area (a horizontal one for rows wider than it);
// the wheel, the bars and the keys scroll, and a node selected by keys is scrolled into sight. Only
// the rows shown are painted. Label editing works as the list view's: with LabelEdit automatic (0)
// a click on the selected node's label starts it once the double-click time has passed,
// StartLabelEdit in either mode; BeforeLabelEdit(Cancel), then AfterLabelEdit(Cancel, NewString).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/LabelEditor.h"
#include "platform/forms/ScrollPart.h"
#include "platform/forms/StylePainter.h"
#include "platform/forms/TreeNodes.h"

namespace zrv::forms {

class TreeView;

enum TreeRelationshipConstants : int16_t { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

class Node : public Object {
  ZRV_OBJECT(Node)
 public:
  std::string Text() const { return text_; }
  void setText(const std::string& value);
  std::string Key() const { return key_; }
  void setKey(const std::string& value);
  Variant Tag() const { return tag_; }
  void setTag(const Variant& value) { tag_ = value; }
  Variant Image() const { return image_; }
  void setImage(const Variant& value);
  Variant SelectedImage() const { return selectedImage_; }
  void setSelectedImage(const Variant& value);
  bool Expanded() const { return expanded_; }
  void setExpanded(bool value);
  bool Selected() const;
  void setSelected(bool value);
  bool Bold() const { return bold_; }
  void setBold(bool value);
  // Keeps the children in the order of their texts, without regard to case.
  bool Sorted() const { return sorted_; }
  void setSorted(bool value);
  int32_t ForeColor() const;
  void setForeColor(int32_t value);
  int32_t BackColor() const;
  void setBackColor(int32_t value);
  // Expands the nodes above it and scrolls it into sight; answers True.
  bool EnsureVisible();
  // Whether it is shown (every node above it expanded).
  bool Visible() const;
  // The position from 1 in the Nodes collection.
  int32_t Index() const;
  ObjectRef Parent() const;
  void setParent(const ObjectRef& value);
  int32_t Children() const { return static_cast<int32_t>(children_.size()); }
  ObjectRef Child() const;
  ObjectRef FirstSibling() const;
  ObjectRef LastSibling() const;
  ObjectRef Next() const;
  ObjectRef Previous() const;
  ObjectRef Root() const;
  // The texts from the root down, joined by the tree's PathSeparator.
  std::string FullPath() const;

  // ---- for the control ----------------------------------------------------------------------
  TreeView* owner() const { return owner_; }
  Node* parentNode() const { return parent_; }
  const std::vector<Node*>& childNodes() const { return children_; }
  const std::vector<Node*>& siblings() const;
  int level() const;

 private:
  friend class TreeView;
  void changed(bool rows = false) const;
  TreeView* owner_ = nullptr;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  int32_t position_ = 0;  // in the collection, from 0
  std::string text_;
  std::string key_;
  Variant tag_;
  Variant image_;
  Variant selectedImage_;
  int32_t foreColor_ = -1;
  int32_t backColor_ = -1;
  bool expanded_ = false;
  bool bold_ = false;
  bool sorted_ = false;
  mutable int32_t row_ = -1;     // its row while rowGen_ is the tree's row generation
  mutable uint32_t rowGen_ = 0;
};

class Nodes : public Object {
  ZRV_OBJECT(Nodes)
 public:
  explicit Nodes(TreeView* owner = nullptr) : owner_(owner) {}
  Ref<Node> Add(const Variant& Relative, const Variant& Relationship, const Variant& Key, const Variant& Text,
                const Variant& Image, const Variant& SelectedImage);
  int32_t Count() const;
  Ref<Node> Item(const Variant& Index) const;
  void Remove(const Variant& Index);
  void Clear();

 private:
  friend class TreeView;
  TreeView* owner_;
};

class TreeView : public Control, public DragDropParticipant, public tmp_TreeNodes {
  ZRV_OBJECT(TreeView)
 public:
  TreeView();
  ~TreeView() override;

  Ref<Nodes> NodesObject() const { return nodesObject_; }
  ObjectRef SelectedItem() const;
  // Selects the node (expanding the nodes above it) without raising NodeClick; Nothing clears.
  void setSelectedItem(const ObjectRef& value);
  ObjectRef ImageList() const { return imageList_; }
  void setImageList(const ObjectRef& value);
  // In twips; kept in whole pixels.
  float Indentation() const;
  void setIndentation(float value);
  // 0 lines between siblings and children only, 1 also to the root nodes.
  int16_t LineStyle() const { return lineStyle_; }
  void setLineStyle(int16_t value);
  // 0 text only ... 7 lines, plus/minus, pictures and text (the default).
  int16_t Style() const { return style_; }
  void setStyle(int16_t value);
  int16_t LabelEdit() const { return labelEdit_; }
  void setLabelEdit(int16_t value);
  bool HideSelection() const { return hideSelection_; }
  void setHideSelection(bool value);
  bool FullRowSelect() const { return fullRowSelect_; }
  void setFullRowSelect(bool value);
  // Keeps the root nodes in the order of their texts, without regard to case.
  bool Sorted() const { return sorted_; }
  void setSorted(bool value);
  std::string PathSeparator() const { return pathSeparator_; }
  void setPathSeparator(const std::string& value) { pathSeparator_ = value; }
  int16_t BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int16_t value);
  // The node at x, y (the units of the mouse events, from the control's top left); Nothing
  // when none is there.
  ObjectRef HitTest(float x, float y);
  // How many rows the control shows whole.
  int32_t GetVisibleCount() const;
  // Starts editing the selected node's label (nothing without one).
  void StartLabelEdit();

  // tmp_TreeNodes
  ObjectRef ADDNODE(const ObjectRef& pParentNode, const std::string& pKey, const std::string& pText,
                    const std::string& pImage, const std::string& pSelectedImage) override;

  Event<Ref<Node>> NodeClick;
  Event<Ref<Node>> NodeCheck;
  Event<Ref<Node>> Expand;
  Event<Ref<Node>> Collapse;
  Event<int16_t&> BeforeLabelEdit;               // Cancel
  Event<int16_t&, std::string&> AfterLabelEdit;  // Cancel, NewString

  // ---- for the forms layer, the tests and the driver ------------------------------------------
  const char* windowClassName() const override { return "ZrvTreeView"; }
  void loadedFrom(Control& model) override;
  void leavingForm() override;
  void paint(HDC dc, const RECT& client) override;
  void setFont(const FontDesc& font) override;
  Control& dragControl() override { return *this; }
  void dragEnded() override;

  int32_t count() const { return static_cast<int32_t>(all_.size()); }
  // The node's row in client pixels (from its plus/minus box to the end of its label); empty when
  // it is not shown.
  RECT nodeRect(const Node& node);
  const std::vector<Node*>& childNodesOfRoot() const;
  // The nodes shown, top to bottom.
  const std::vector<Node*>& rows() const;
  int32_t topIndex() const { return top_; }
  int scrollX() const { return xOffset_; }
  // The scroll bars while they show (nullptr when not).
  const ScrollPart* verticalBar();
  const ScrollPart* horizontalBar();
  LabelEditor* labelEditor() { return editor_.active() ? &editor_ : nullptr; }
  // The platform's scroll requests (SB_LINEUP ...), as WM_VSCROLL and WM_HSCROLL carry them.
  void scrollRequest(bool vertical, uint32_t code, int32_t pos);
  // Shows the node bold as a drop place while a drag is over it (nullptr: none).
  void setDropHighlight(Node* node);

  // For the nodes and the collection.
  Ref<Node> addNode(const Variant& Relative, const Variant& Relationship, const Variant& Key, const Variant& Text,
                    const Variant& Image, const Variant& SelectedImage);
  Node* findKey(const std::string& key) const;
  Node& nodeByIndex(const Variant& index) const;
  void removeNode(Node& node);
  void clearNodes();
  void rekey(Node& node, const std::string& key);
  void select(Node* node);
  Node* selectedNode() const { return selected_; }
  void nodeChanged(bool rows);
  void ensureVisible(Node& node);
  void moveNode(Node& node, Node* newParent);
  // Puts a sorted level in the order of its texts (stable).
  void sortLevel(std::vector<Node*>& level);

 protected:
  LRESULT classMessage(UINT msg, WPARAM w, LPARAM l) override;
  uint32_t windowStyle() const override { return user::WS_TABSTOP; }
  void windowCreated() override;

 private:
  struct Layout;
  Layout layout() const;
  void syncBars(const Layout& l);
  int extent() const;
  RECT labelRect(const Node& node, const Layout& l) const;
  void beginLabelEdit(Node& node);
  int rowHeight() const;
  RECT inner() const;
  int indentPx() const { return indentPx_; }
  int levelOffset(const Node& node) const;
  Node* nodeAtPixel(int x, int y, bool* onButton = nullptr);
  int32_t rowOf(const Node* node) const;
  void scrollTo(int32_t top);
  void userSelect(Node& node);
  void userExpand(Node& node, bool expand);
  void renumber(size_t from);
  gdi::HFONT fontFor(bool bold) const;

  Ref<Nodes> nodesObject_;
  std::vector<Ref<Node>> all_;
  std::unordered_map<std::string, Node*> keys_;
  std::vector<Node*> roots_;
  mutable std::vector<Node*> rows_;
  mutable bool rowsDue_ = true;
  Node* selected_ = nullptr;
  Node* dropHighlight_ = nullptr;
  ObjectRef imageList_;
  int indentPx_ = 19;
  int16_t lineStyle_ = 0;
  int16_t style_ = 7;
  int16_t labelEdit_ = 0;
  int16_t borderStyle_ = 1;
  bool hideSelection_ = true;
  bool fullRowSelect_ = false;
  bool sorted_ = false;
  std::string pathSeparator_ = "\\";
  int32_t top_ = 0;
  int xOffset_ = 0;            // rows scrolled to the left, in pixels
  int wheelRest_ = 0;          // wheel turns not yet a whole row
  bool editOnRelease_ = false; // a press on the selected node's label: an edit may follow
  mutable uint32_t rowsGen_ = 0;
  mutable int rowH_ = 0;       // the measured row height (0: measure again)
  mutable int extent_ = -1;    // the widest row (-1: measure again)
  ScrollPart vbar_;
  ScrollPart hbar_;
  LabelEditor editor_;
  mutable style::FontPair fonts_;
};

}  // namespace zrv::forms
