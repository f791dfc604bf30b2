// The base of the two windows that show one holder's right sets against a catalogue of
// definitions: the rights editor "frm_RSRights" and its read-only twin "frm_RSRightsView".
//
// The caller (cls_RSRights.EDIT or VIEW, or the rights system window's Options menu) sets
// vRightSets (the holder's sets, changed in place), vRights (the definitions, only read) and vOK,
// shows the window modally and reads vOK. An unset member is an empty collection of its class.
//
// Tree: every definition's PATH, normalised (a closing "\" appended), walked part by part; a part
// is a node keyed by the keys of the parts above it followed by its own text trimmed and in upper
// case and a "\", so paths that share a beginning share their nodes whatever the case of their
// letters (the text of a shared node comes from the path added first). An empty part ends the
// walk, and so does the folder depth of kMaxFolderDepth: a right tree is a few levels deep, and
// each level's key holds the keys above it, so a path of many thousands of parts would cost the
// square of its length. Every node is found by its key, never by a search through the tree.
//
// List: the definitions whose walk ended in the chosen folder, in catalogue order (until a column
// is clicked), keyed by ID, with the state as the picture ("set", "unset", else "inherit", also
// for a right the sets hold nothing for). A definition whose ID is empty or repeats an earlier
// one's (compared as the sets compare IDs: trimmed, case ignored) is left out; the first wins.
//
// Editing (the editor only): a press on an entry's picture (the first 20 pixels of the row) or an
// Enter that reaches the window steps the entry's state Inherit, Set, Unset, Inherit (Set and
// Unset only in the two-state mode of vAbsolute); a right without a set gets a new one, Set. Sets
// are made only for IDs of the catalogue. The sets are copied at load; the abort road (abort,
// Escape, the close box) copies them back, so states and new sets of the dialog are undone.
// The viewer writes nothing but that copy back of what the sets held at load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dialogs/rights/RightsForm.h"

namespace zrv::forms {
class ColumnHeader;
class Label;
class ListView;
class TreeView;
}  // namespace zrv::forms
namespace zrv::stavik {
class cls_RSRights;
class cls_RSRightSets;
}  // namespace zrv::stavik

namespace zrv::gorvan {

// The form description both windows share, with the form's name and caption.
std::string rightSetsDesign(std::string_view pName, std::string_view pCaption);

class RightSetsForm : public RightsForm {
  ZRV_OBJECT(RightSetsForm)
 public:
  // The deepest folder level the tree shows; the parts of a path below it belong to the folder of
  // the last level shown.
  static constexpr int kMaxFolderDepth = 64;

  RightSetsForm(std::string_view designText, bool pEditing);

  bool vOK = false;
  // Two states only (the editor; the viewer never reads it).
  bool vAbsolute = false;

  ObjectRef vRightSetsObject();
  void setvRightSets(const ObjectRef& pValue);
  ObjectRef vRightsObject();
  void setvRights(const ObjectRef& pValue);
  const Ref<stavik::cls_RSRightSets>& rightSets();
  const Ref<stavik::cls_RSRights>& rights();

  forms::TreeView& trv_Groups();
  forms::ListView& lst_Right();
  forms::Label& lab_Info();

  // Builds the tree from the catalogue (and the folder every definition is listed under).
  void hFillTree();
  // Refills the list with the rights of the folder of that key, keeping the selected entry.
  void hFillList(const std::string& pFolderKey);
  // The selected right's description below the list.
  void hShowInfo();
  // Steps the selected right's state (nothing in the viewer or without a selected entry).
  void hToggleState();
  // A click on a column header: the sort column again flips the order, another one becomes the
  // sort column, ascending.
  void sortByColumn(const Ref<forms::ColumnHeader>& pHeader);
  // The key of the selected tree node, "" when none.
  std::string selectedFolderKey();
  // The node key a PATH's walk ends at, as the tree builds it; "" for a path that makes no node.
  static std::string folderKeyOf(std::string_view pNormalisedPath);

  void okCommand() override;
  void abortResult() override;
  void connectControl(forms::Control& pControl) override;
  void Form_Resize() override;

 protected:
  void rightsLoad() override;
  // The window's own texts and buttons, after the shared chrome.
  virtual void dressWindow() {}

 private:
  // The node of every part of the path, made where missing; the key of the deepest one.
  std::string addPath(std::string_view pPath, const std::string& pPicture);
  // The state the sets hold for the ID, read without handing the set out; none without a set.
  std::optional<int32_t> stateOf(const std::string& pID);
  // Whether the list's key names a definition the list shows.
  bool listedRight(const std::string& pID) const;

  bool editing_;
  Ref<stavik::cls_RSRightSets> vRightSets_;
  Ref<stavik::cls_RSRights> vRights_;
  // The positions of the listed definitions by the folder key they are listed under, and the
  // position of each listed ID.
  std::unordered_map<std::string, std::vector<int32_t>> folders_;
  std::unordered_map<std::string, int32_t> listedIDs_;
};

}  // namespace zrv::gorvan
