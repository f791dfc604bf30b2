/*
 * Shows a catalogue of rights as a folder tree, with the rights of the chosen folder and their
 * states in a list and the description of the selected right below. rightsLoad prepares the window
 * and fills tree, list and description in that order, since each depends on the one before.
 * hFillTree builds two indexes of catalogue positions, by folder key and by right ID, which the
 * list and the description read afterwards. Toggling writes straight into the live right sets, so
 * abandoning the dialog relies on the backup taken at load.
 */
#include "dialogs/rights/RightSetsForm.h"

#include "classlib/rights/cls_RSRights.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/Text.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

namespace {

// The window both forms show, with the form's name and caption in place of %NAME% and %CAPTION%.
// The controls inside a frame are placed in twips of their frame.
constexpr const char* kRightSetsDesign =
    "ZRVFORM 1\n"
    "Begin Form %NAME%\n"
    "  Caption = \"%CAPTION%\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 7995\n"
    "  Height = 6915\n"
    "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n"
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
    "    Top = 120\n"
    "    Width = 2235\n"
    "    Height = 330\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n"
    "    Left = 120\n"
    "    Top = 420\n"
    "    Width = 2235\n"
    "    Height = 4215\n"
    "    Begin MSComctlLib.TreeView trv_Groups\n"
    "      Left = 120\n"
    "      Top = 120\n"
    "      Width = 1995\n"
    "      Height = 3915\n"
    "      HideSelection = False\n"
    "      LineStyle = 1\n"
    "    End\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_TitleBar ctl_TitleBar2\n"
    "    Left = 2460\n"
    "    Top = 120\n"
    "    Width = 3975\n"
    "    Height = 330\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame2\n"
    "    Left = 2460\n"
    "    Top = 420\n"
    "    Width = 3975\n"
    "    Height = 4215\n"
    "    Begin MSComctlLib.ListView lst_Right\n"
    "      Left = 120\n"
    "      Top = 120\n"
    "      Width = 3735\n"
    "      Height = 3915\n"
    "      View = 3\n"
    "      HideSelection = False\n"
    "      Begin ColumnHeader col_Name\n"
    "        Text = \"Name\"\n"
    "      End\n"
    "      Begin ColumnHeader col_Status\n"
    "        Text = \"Status\"\n"
    "      End\n"
    "    End\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_TitleBar ctl_TitleBar3\n"
    "    Left = 120\n"
    "    Top = 4740\n"
    "    Width = 6315\n"
    "    Height = 330\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame3\n"
    "    Left = 120\n"
    "    Top = 5040\n"
    "    Width = 6315\n"
    "    Height = 1275\n"
    "    Begin Label lab_Info\n"
    "      Left = 120\n"
    "      Top = 120\n"
    "      Width = 6075\n"
    "      Height = 1035\n"
    "      BackStyle = 0\n"
    "      Caption = \"\"\n"
    "    End\n"
    "  End\n"
    "End\n";

// Ends each part of a folder key as well as separating the parts of a path.
constexpr char kSep = '\\';
constexpr const char* kNoRight = "Keine Recht ausgew\xE4hlt";
constexpr const char* kNoDescription = "Keine Beschreibung verf\xFCgbar";

// Returns a view into the caller's text, so the result is valid just as long as that text is.
std::string_view trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// An ID as the sets compare IDs: trimmed, case ignored.
std::string idKey(std::string_view pID) { return upper(trimmed(pID)); }

// The walk of a normalised path: each part with the key of its node, until an empty part, the
// end of the path or the deepest level. pPart answers false to stop early.
template <class F>
void walkPath(std::string_view pPath, F&& pPart) {
  // Keys grow part by part and end in the separator: "Base\Users" yields "BASE\" and then
  // "BASE\USERS\". Equal names under different parents therefore get different keys, while
  // spellings that differ in case or outer blanks share one. The text handed on keeps its original
  // spelling.
  std::string key;
  for (int depth = 0; depth < RightSetsForm::kMaxFolderDepth; ++depth) {
    const size_t sep = pPath.find(kSep);
    const std::string_view first = sep == std::string_view::npos ? pPath : pPath.substr(0, sep);
    // A leading separator ends the walk at once, and a doubled one ends it after the parts before
    // it.
    if (first.empty()) return;
    const std::string parentKey = key;
    key += upper(trimmed(first));
    key += kSep;
    if (!pPart(parentKey, key, first)) return;
    if (sep == std::string_view::npos) return;
    pPath.remove_prefix(sep + 1);
  }
}

// An empty picture key becomes a missing argument, so the node is added without naming a picture.
Variant pictureVariant(const std::string& pKey) { return pKey.empty() ? Variant::missing() : Variant(pKey); }

}  // namespace

// Replaces the first occurrence of each mark, which is enough because the design holds each of
// them once. The values go in as they are, without any quoting.
std::string rightSetsDesign(std::string_view pName, std::string_view pCaption) {
  std::string text = kRightSetsDesign;
  for (const auto& [mark, value] : {std::pair<std::string_view, std::string_view>{"%NAME%", pName},
                                    std::pair<std::string_view, std::string_view>{"%CAPTION%", pCaption}}) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  }
  return text;
}

ZRV_CLASS(RightSetsForm, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

RightSetsForm::RightSetsForm(std::string_view designText, bool pEditing)
    : RightsForm(designText), editing_(pEditing) {}

const Ref<stavik::cls_RSRightSets>& RightSetsForm::rightSets() {
  return madeOnUse(vRightSets_);
}
ObjectRef RightSetsForm::vRightSetsObject() { return rightSets(); }
void RightSetsForm::setvRightSets(const ObjectRef& pValue) {
  setMemberObject(vRightSets_, pValue, "vRightSets");
}

const Ref<stavik::cls_RSRights>& RightSetsForm::rights() {
  return madeOnUse(vRights_);
}
ObjectRef RightSetsForm::vRightsObject() { return rights(); }
void RightSetsForm::setvRights(const ObjectRef& pValue) {
  setMemberObject(vRights_, pValue, "vRights");
}

forms::TreeView& RightSetsForm::trv_Groups() { return control<forms::TreeView>("trv_Groups"); }
forms::ListView& RightSetsForm::lst_Right() { return control<forms::ListView>("lst_Right"); }
forms::Label& RightSetsForm::lab_Info() { return control<forms::Label>("lab_Info"); }

void RightSetsForm::rightsLoad() {
  steps({[&] {
    forms::ImageList& pictures = rightsResources()->img_Rights();
    trv_Groups().setImageList(pictures.self());
    lst_Right().setIcons(pictures.self());
    lst_Right().setSmallIcons(pictures.self());
  }});
  // The backup comes before ABSOLUTE, so that aborting brings back the sets as they were handed in
  // and not their converted form.
  keepBackup(rightSets());
  if (editing_ && vAbsolute) rightSets()->ABSOLUTE();
  vOK = false;
  steps({[&] {
           auto& title = control<kavrin::ctl_TitleBar>("ctl_TitleBar1");
           title.letTEXT("Rechtestruktur");
           title.letPICTUREICON("Ico\\20\\Computer\\Folders\\Generic.ico");
         },
         [&] {
           auto& title = control<kavrin::ctl_TitleBar>("ctl_TitleBar2");
           title.letTEXT("Rechte");
           title.letPICTUREICON("Ico\\20\\Abstract\\Security\\Lock - Closed.ico");
         },
         [&] {
           auto& title = control<kavrin::ctl_TitleBar>("ctl_TitleBar3");
           title.letTEXT("Details");
           title.letPICTUREICON("Ico\\20\\Computer\\Signs\\Tip.ico");
         },
         [&] { windowChrome(); }, [&] { dressWindow(); }});
  // Only keys that reach the window itself count: it does not preview its controls' keys.
  handle(KeyPress, [this](int16_t& key) {
    // Enter toggles the selected right and Escape closes the window. Both set the key to 0, which
    // marks it as used up.
    if (key == 13) {
      key = 0;
      steps({[&] { hToggleState(); }});
    } else if (key == 27) {
      key = 0;
      unloadForm(forms::vbFormCode);
    }
  });
  // The tree has to be filled before its first node can be selected. Nodes count from 1, and an
  // empty catalogue leaves the tree without any, so the list then stays as it is.
  hFillTree();
  steps({[&] {
    forms::TreeView& tree = trv_Groups();
    if (tree.count() == 0) return;
    Ref<forms::Node> first = tree.NodesObject()->Item(Variant(int32_t{1}));
    tree.select(first.get());
    hFillList(first->Key());
    first->setExpanded(true);
  }});
  // Runs last because the text depends on what is selected in the list by now.
  steps({[&] { hShowInfo(); }});
}

// Works out the key from the path alone, without looking at the tree, so a key can come back for
// which no node exists. A path deeper than kMaxFolderDepth gives the key of the deepest permitted
// level, and an empty path gives "".
std::string RightSetsForm::folderKeyOf(std::string_view pNormalisedPath) {
  std::string deepest;
  walkPath(pNormalisedPath, [&](const std::string&, const std::string& key, std::string_view) {
    deepest = key;
    return true;
  });
  return deepest;
}

// Finds or creates the node of each part and returns the key of the deepest one reached. With
// "A\B" already present, adding "A\C" reuses the node "A\" and creates just "A\C\" below it. If a
// part fails, the key of its parent is returned, so a right filed under the result lands in the
// nearest folder that exists.
std::string RightSetsForm::addPath(std::string_view pPath, const std::string& pPicture) {
  forms::TreeView& tree = trv_Groups();
  const Variant picture = pictureVariant(pPicture);
  std::string deepest;
  forms::Node* parent = nullptr;
  walkPath(pPath, [&](const std::string&, const std::string& key, std::string_view text) {
    // Existing nodes are reused with the caption they have, so the first spelling met decides what
    // the tree shows.
    forms::Node* node = tree.findKey(key);
    if (node == nullptr) {
      try {
        if (parent != nullptr)
          tree.addNode(Variant(parent->self()), Variant(static_cast<int16_t>(forms::tvwChild)), Variant(key),
                       Variant(std::string(text)), picture, picture);
        else
          tree.addNode(Variant::missing(), Variant::missing(), Variant(key), Variant(std::string(text)), picture,
                       picture);
      } catch (const std::exception&) {
        // A part that cannot become a node ends the walk of its path.
      }
      // Looked up again by key, so success and failure are told apart in one place: still no node
      // means the walk stops here.
      node = tree.findKey(key);
    }
    if (node == nullptr) return false;
    deepest = key;
    parent = node;
    return true;
  });
  return deepest;
}

// The indexes hold positions in the catalogue, not the rights themselves. They are valid just as
// long as the catalogue keeps its order, and a changed catalogue needs this method to run again.
void RightSetsForm::hFillTree() {
  forms::TreeView& tree = trv_Groups();
  tree.clearNodes();
  folders_.clear();
  listedIDs_.clear();
  std::string picture;
  steps({[&] { picture = hImageKey("folder", rightsResources()->img_Rights(), "folder"); }});
  const Ref<stavik::cls_RSRights>& catalogue = rights();
  const int32_t n = catalogue->count();
  for (int32_t i = 1; i <= n; ++i) {
    steps({[&] {
      Ref<stavik::cls_RSRight> right = catalogue->ITEM(Variant(i), true);
      if (!right) return;
      // The folder is created before the ID is checked, so a right that is then skipped can still
      // leave its folder in the tree.
      const std::string folder = addPath(stavik::cls_StringURL::pathNorm(right->PATH), picture);
      const std::string id = idKey(right->ID());
      // A right with an empty ID or without a folder is not listed. Of several rights with the
      // same ID the first wins: emplace refuses the second, so "Edit" at position 2 keeps out "
      // EDIT" at position 5. emplace stands last in the condition so that a right rejected for its
      // folder does not occupy the ID.
      if (id.empty() || folder.empty() || !listedIDs_.emplace(id, i).second) return;
      folders_[folder].push_back(i);
    }});
  }
}

std::optional<int32_t> RightSetsForm::stateOf(const std::string& pID) { return rightSets()->stateOf(pID); }

bool RightSetsForm::listedRight(const std::string& pID) const { return listedIDs_.count(idKey(pID)) != 0; }

// Rebuilds the list from the folder index and then restores the selection by key. An unknown or
// empty folder key leaves the list empty.
void RightSetsForm::hFillList(const std::string& pFolderKey) {
  forms::ListView& list = lst_Right();
  std::string remembered;
  // The selection has to be read before the items are cleared. Selected() is asked as well,
  // because the list's current item need not be a selected one.
  if (auto current = std::dynamic_pointer_cast<forms::ListItem>(list.SelectedItem())) {
    if (current->Selected()) remembered = current->Key();
  }
  list.clearItems();
  const auto found = folders_.find(upper(pFolderKey));
  if (found != folders_.end()) {
    const Ref<stavik::cls_RSRights>& catalogue = rights();
    for (int32_t position : found->second) {
      steps({[&] {
        Ref<stavik::cls_RSRight> right = catalogue->ITEM(Variant(position), true);
        if (!right) return;
        const std::string id = right->ID();
        // "inherit" covers two cases: the sets hold no entry for this right, or they hold one
        // whose state is neither set nor unset.
        std::string picture = "inherit";
        if (const std::optional<int32_t> state = stateOf(id)) {
          if (*state == stavik::ID_RightState_Set) picture = "set";
          else if (*state == stavik::ID_RightState_Unset) picture = "unset";
        }
        list.addItem(Variant::missing(), Variant(id), Variant(right->NAME), Variant(picture), Variant(picture));
      }});
    }
  }
  if (remembered.empty()) return;
  steps({[&] {
    // The remembered right may belong to another folder, in which case it is not found and nothing
    // is reselected here.
    if (forms::ListItem* item = list.findKey(remembered)) {
      list.setSelectedItem(item->self());
      list.ensureVisible(*item);
    }
  }});
}

// Goes from the selected item's key through listedIDs_ to the catalogue position and reads the
// description there. An ID missing from the index and an empty description both end in the same
// fallback text.
void RightSetsForm::hShowInfo() {
  forms::ListView& list = lst_Right();
  auto current = std::dynamic_pointer_cast<forms::ListItem>(list.SelectedItem());
  if (!current || !current->Selected()) {
    lab_Info().setCaption(kNoRight);
    return;
  }
  std::string text;
  const auto found = listedIDs_.find(idKey(current->Key()));
  if (found != listedIDs_.end()) {
    steps({[&] { text = rights()->ITEM(Variant(found->second), true)->DESCRIPTION; }});
  }
  lab_Info().setCaption(text.empty() ? std::string(kNoDescription) : text);
}

// Moves the selected right one state on. In absolute mode set and unset swap, and any other state
// is left alone. Otherwise the round is inherit, set, unset and back to inherit, so three toggles
// of an entry return it to where it started. Nothing happens in a form that only views, without a
// selection, or for an ID the catalogue index does not know.
void RightSetsForm::hToggleState() {
  if (!editing_) return;
  forms::ListView& list = lst_Right();
  auto current = std::dynamic_pointer_cast<forms::ListItem>(list.SelectedItem());
  if (!current || !current->Selected()) return;
  const std::string id = current->Key();
  if (!listedRight(id)) return;
  const Ref<stavik::cls_RSRightSets>& sets = rightSets();
  if (sets->stateOf(id)) {
    Ref<stavik::cls_RSRightSet> set = sets->ITEM(Variant(id));
    // A reference into the set object, so the assignments below change the live set directly; the
    // local set keeps that object alive meanwhile.
    int32_t& state = set->STATE;
    if (vAbsolute) {
      if (state == stavik::ID_RightState_Unset) state = stavik::ID_RightState_Set;
      else if (state == stavik::ID_RightState_Set) state = stavik::ID_RightState_Unset;
    } else if (state == stavik::ID_RightState_Inherit) {
      state = stavik::ID_RightState_Set;
    } else if (state == stavik::ID_RightState_Set) {
      state = stavik::ID_RightState_Unset;
    } else if (state == stavik::ID_RightState_Unset) {
      state = stavik::ID_RightState_Inherit;
    }
  } else {
    // A right without an entry is shown as inherited, so its first toggle continues the round from
    // there and creates it as set.
    sets->CREATE(id, stavik::ID_RightState_Set);
  }
  // Refilling redraws the state pictures and, through the remembered key, keeps the toggled right
  // selected, so that Enter can be pressed repeatedly.
  hFillList(selectedFolderKey());
}

std::string RightSetsForm::selectedFolderKey() {
  forms::Node* node = trv_Groups().selectedNode();
  return node != nullptr ? node->Key() : std::string();
}

// Header indexes count from 1 and sort keys from 0, so a click on the second column, "Status",
// compares and sets 1. A click on the current sort column reverses the order; another column
// starts ascending.
void RightSetsForm::sortByColumn(const Ref<forms::ColumnHeader>& pHeader) {
  if (!pHeader) return;
  forms::ListView& list = lst_Right();
  const auto column = static_cast<int16_t>(pHeader->Index() - 1);
  if (list.SortKey() == column) {
    list.setSorted(true);
    list.setSortOrder(list.SortOrder() == forms::lvwAscending ? forms::lvwDescending : forms::lvwAscending);
  } else {
    list.setSortKey(column);
    list.setSorted(true);
    list.setSortOrder(forms::lvwAscending);
  }
}

void RightSetsForm::Form_Resize() {
  steps({[&] {
    // One share for each of the two columns, 80 for the name and 20 for the status, applied again
    // at each resize.
    Variant percent[] = {Variant(std::string("80,20"))};
    mdl_CoreDevWrapper::hListView()->HEADERARRANGE(lst_Right().self(), percent);
  }});
}

void RightSetsForm::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "trv_Groups") {
    // Casting to a reference throws if the control under this name is of another type, unlike the
    // command bar below, which is then just left unhooked.
    auto& tree = dynamic_cast<forms::TreeView&>(pControl);
    handle(tree.NodeClick, [this](Ref<forms::Node> node) {
      if (!node) return;
      // The list is filled before the node is expanded, as at load.
      steps({[&] { hFillList(node->Key()); }, [&] { node->setExpanded(true); }});
    });
    handle(tree.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(0); });
  } else if (name == "lst_Right") {
    auto& list = dynamic_cast<forms::ListView&>(pControl);
    handle(list.ItemClick, [this](Ref<forms::ListItem>) { steps({[&] { hShowInfo(); }}); });
    // The description is read again when the button is released, so it reflects the selection as
    // it stands after the click.
    handle(list.MouseUp, [this](int16_t, int16_t, float, float) { steps({[&] { hShowInfo(); }}); });
    handle(list.ColumnClick, [this](Ref<forms::ColumnHeader> h) { steps({[&] { sortByColumn(h); }}); });
    handle(list.MouseMove, [this](int16_t, int16_t, float, float) { setMousePointer(0); });
    // editing_ is tested while the control is being hooked, so it must have its final value by
    // then; a viewing form gets no toggle by mouse at all.
    if (editing_) {
      handle(list.MouseDown, [this](int16_t, int16_t, float x, float y) {
        // Just the leftmost 20 pixels of the list toggle a state; a press further right is left to
        // ordinary selection.
        if (x > pixelsX(20)) return;
        steps({[&] {
          forms::ListView& l = lst_Right();
          auto hit = std::dynamic_pointer_cast<forms::ListItem>(l.HitTest(x, y));
          if (!hit) return;
          // The item hit is selected first, because hToggleState works on the selected item and
          // takes no argument.
          l.setSelectedItem(hit);
          hToggleState();
        }});
      });
    }
  } else if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
  }
}

// The edits are already in the live sets, so accepting copies nothing. ABSOLUTE runs once more for
// the entries as they stand after editing, and vOK is set before finish() so that the answer is in
// place when the dialog ends.
void RightSetsForm::okCommand() {
  if (editing_ && vAbsolute) rightSets()->ABSOLUTE();
  vOK = true;
  finish();
}

// Undoes the toggles and the ABSOLUTE made at load together, since both came after the backup.
void RightSetsForm::abortResult() {
  putBackBackup();
  vOK = false;
}

}  // namespace zrv::gorvan
