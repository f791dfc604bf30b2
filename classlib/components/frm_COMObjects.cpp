/*
 * Turns the node paths of the cached descriptions into a group tree and lists the component files
 * of the group selected there. Tree and list are joined by the node keys alone: hDirAdd builds a
 * key from the names on the way down, and hFillList takes it apart again to find the folder and
 * the filter. The tree is therefore filled before the list, both at opening and on "UPDATE".
 * Descriptions of installed components come from the centre's cache; for the other groups the
 * description file is read anew at each refill.
 */
#include "classlib/components/frm_COMObjects.h"

#include "classlib/Library.h"
#include "classlib/components/cls_COMCache.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik {

namespace {

// The list's text for a component file without a description.
constexpr const char* kUnknownVersion = "?.?";
// The text is single-byte, with ö as \xF6; the escape ends before the "r" because that is no
// hexadecimal digit.
constexpr const char* kUnknownDescription = "Unbekannt - Keine zugeh\xF6rige Info-Datei vorhanden";
// The filter of the groups that list every file.
constexpr const char* kNoFilter = "X";

// The first name of a node path: up to the first "\" (a leading "\" belongs to the name). Node
// paths are not file paths, so a ":" in a name is part of it, not a drive.
std::string nodeFirst(const std::string& path) {
  const size_t end = path.find('\\', !path.empty() && path.front() == '\\' ? 1 : 0);
  return end == std::string::npos ? path : path.substr(0, end);
}

// Strips blanks only, so tabs stay; a text of nothing but blanks becomes empty.
std::string managerTrim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string managerDesign() {
  std::string d =
      "ZRVFORM 1\n"
      "Begin Form frm_COMObjects\n"
      "  Caption = \"Komponenten\"\n"
      "  KeyPreview = True\n"
      "  StartUpPosition = 0\n"
      "  Left = 60\n"
      "  Top = 630\n"
      "  Width = 10755\n"
      "  Height = 7650\n"
      "  Begin MSComctlLib.TreeView trv_Groups\n"
      "    Width = 2500\n"
      "    Height = 4000\n"
      "    LineStyle = 1\n"
      "  End\n";
  // The shared controls must come before the last "End", which closes the form block.
  d += ComListWindow::sharedDesign("Name", "Version", "Beschreibung");
  d += "  Begin Menu mnu_File\n"
       "    Caption = \"&Datei\"\n"
       "    Begin Menu mnu_FileQuit\n"
       "      Caption = \"&Beenden\"\n"
       "    End\n"
       "  End\n"
       "End\n";
  return d;
}

}  // namespace

ZRV_CLASS(frm_COMObjects, kLibrary, ClassKind::NotCreatable, "") { declareComWindowMembers(c); }

frm_COMObjects::frm_COMObjects() : ComListWindow(managerDesign(), 180) {}

void frm_COMObjects::UPDATE() { hFillList(); }

void frm_COMObjects::COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& /*pValue2*/,
                             const Variant& /*pValue3*/, const Variant& /*pValue4*/) {
  if (pCommand == "VIEW.MODE") {
    lst_Coms().setView(static_cast<int16_t>(pValue1.toInteger()));
  } else if (pCommand == "UPDATE") {
    hFillGroups();
    hFillList();
    hUpdateDetails();
  }
}

void frm_COMObjects::fillWindow() {
  // Set before the groups are added, since hDirAdd names the node pictures by key, such as
  // "group.local".
  trv_Groups().setImageList(img_Groups().self());
  hFillGroups();
  hFillList();
}

void frm_COMObjects::connectControl(forms::Control& pControl) {
  ComListWindow::connectControl(pControl);
  const std::string name = pControl.Name();
  if (name == "trv_Groups") {
    auto& tree = dynamic_cast<forms::TreeView&>(pControl);
    connectLeftControl(tree);
    // The clicked node is not passed on: hFillList asks the tree for its selected item, so the
    // selection has to be in place when the event arrives.
    handle(tree.NodeClick, [this](Ref<forms::Node>) { hFillList(); });
  } else if (name == "mnu_FileQuit") {
    handle(pControl.Click, [this] { unloadForm(forms::vbFormCode); });
  }
}

void frm_COMObjects::hFillGroups() {
  // The three roots go in first so that they get their own pictures; a path such as "Lokal\Tools\"
  // would otherwise create "Lokal" with "group.generic". The trailing "\" does no harm, because
  // the empty rest ends the walk.
  hDirAdd("Lokal\\", "group.local", nullptr);
  hDirAdd("Server\\", "group.server", nullptr);
  hDirAdd("Trash\\", "group.trash", nullptr);
  Ref<cls_COMCenter> centre = PARENT();
  if (!centre) return;
  Ref<cls_COMCache> cache = centre->CACHE();
  if (!cache) return;
  for (int32_t i = 1; i <= cache->count(); ++i) {
    if (Ref<cls_COMInfo> info = cache->ITEM(Variant(i))) hDirAdd("Lokal\\" + info->Node, "group.generic", nullptr);
  }
}

// Every step stands by itself: a key that is there already leaves its node as it is, and the walk
// goes on below it.
void frm_COMObjects::hDirAdd(const std::string& pPath, const std::string& pIcon, const Ref<forms::Node>& pParent) {
  // Takes one name off the path per call. "Lokal\Tools\" adds the key "LOKAL\", then
  // "LOKAL\TOOLS\" below it, and stops at the empty rest.
  const bool nested = pPath.find('\\') != std::string::npos;
  std::string name;
  try {
    name = nested ? nodeFirst(pPath) : pPath;
  } catch (const Error&) {
    return;
  }
  if (name.empty()) return;
  std::string key = upper(managerTrim(name)) + "\\";
  if (pParent) key = pParent->Key() + key;
  forms::Nodes& nodes = *trv_Groups().NodesObject();
  try {
    if (pParent) {
      nodes.Add(Variant(ObjectRef(pParent)), Variant(static_cast<int16_t>(forms::tvwChild)), Variant(key),
                Variant(name), Variant(pIcon), Variant(pIcon));
    } else {
      nodes.Add(Variant::missing(), Variant::missing(), Variant(key), Variant(name), Variant(pIcon), Variant(pIcon));
    }
  } catch (const Error&) {
    // The key is in the tree already: its first text and picture stay.
  }
  if (!nested) return;
  // Keys are unique in the tree, so the node with the key is found by it.
  Ref<forms::Node> node;
  try {
    node = nodes.Item(Variant(key));
  } catch (const Error&) {
    // Going on with an empty parent would hang the deeper names at the root of the tree.
    return;
  }
  // The untrimmed name is measured, so this skips it and its separator. For "\B" the name is the
  // whole path: rest is 3 and the size 2, where substr would throw, hence the test.
  const size_t rest = name.size() + 1;
  hDirAdd(rest < pPath.size() ? pPath.substr(rest) : std::string(), pIcon, node);
}

void frm_COMObjects::hFillList() {
  forms::ListView& list = lst_Coms();
  resetList(list, img_COMs(), img_COMs32());
  auto selected = std::dynamic_pointer_cast<forms::Node>(trv_Groups().SelectedItem());
  // With nothing selected the list shows all installed components, as if "Lokal" had been clicked.
  const std::string key = selected ? selected->Key() : std::string("LOKAL\\");
  clearSelected();
  Ref<cls_COMCenter> centre = PARENT();
  if (!centre || !centre->FOLDERS()) {
    hUpdateDetails();
    return;
  }

  std::string folder;
  std::string filter = kNoFilter;
  const std::string group = nodeFirst(key);
  if (group == "LOKAL") {
    folder = centre->FOLDERS()->CURRENT;
    // "LOKAL\" has six characters, so "LOKAL\TOOLS\" leaves "TOOLS\" and the root itself leaves an
    // empty filter, which lets everything through. A filter cut from a key is empty or ends with
    // "\", so it cannot be mistaken for kNoFilter.
    filter = key.size() > 6 ? key.substr(6) : std::string();
  } else if (group == "SERVER") {
    folder = "c:\\";
  } else if (group == "TRASH") {
    folder = centre->FOLDERS()->TRASH;
  }
  const bool local = filter != kNoFilter;
  const std::string wanted = upper(managerTrim(filter));

  Ref<cls_Collection> files;
  if (!folder.empty()) {
    try {
      // The folder is joined as it stands, so it has to end with "\". If reading it fails, the
      // group is shown empty.
      files = mdl_Global::hFile()->CONTENT(folder + "*." + centre->EXTENSION, false, false, true);
    } catch (const Error&) {
      files.reset();
    }
  }
  Ref<cls_COMCache> cache = local ? centre->CACHE() : nullptr;
  forms::ListViewItems& items = *list.ListItemsObject();
  for (const std::string& file : files ? files->items() : std::vector<std::string>()) {
    Ref<cls_COMInfo> info;
    if (local) {
      if (cache) info = cache->ITEM(Variant(file));
    } else {
      // Outside "Lokal" the description is looked for under the component's own path with the
      // extension exchanged. If it is absent or does not load, info stays empty and the file is
      // listed as unknown.
      const std::string described = cls_StringURL::noPostfix(file) + "." + centre->INFOEXT;
      try {
        if (mdl_Global::hFile()->EXISTS(described)) {
          auto loaded = make<cls_COMInfo>();
          if (loaded->LOAD(described)) info = loaded;
        }
      } catch (const Error&) {
        info.reset();
      }
    }
    Ref<forms::ListItem> item;
    // Without a description there is no node path to compare, so such a file is listed whatever
    // the filter says.
    if (!info) {
      item = items.Add(Variant::missing(), Variant::missing(), Variant(cls_StringURL::prefix(file)), Variant(1),
                       Variant(1));
      item->setSubItems(1, kUnknownVersion);
      item->setSubItems(2, kUnknownDescription);
    } else {
      if (local && !filter.empty()) {
        // Compares the start of the node path, ignoring case, so a group also lists the components
        // of its subgroups: "TOOLS\" takes "Tools\Net\". The "\" at the filter's end keeps
        // "Toolset\" out.
        if (info->Node.size() < filter.size()) continue;
        if (upper(managerTrim(info->Node.substr(0, managerTrim(filter).size()))) != wanted) continue;
      }
      const int32_t picture = addPicture(img_COMs(), img_COMs32(), info);
      item = items.Add(Variant::missing(), Variant::missing(), Variant(info->NAME), Variant(picture), Variant(picture));
      item->setSubItems(1, info->VERSION()->COMPLETE());
      item->setSubItems(2, info->DESCRIPTION);
    }
    // The row shows the name from the description, which need not match the file name, so the tag
    // keeps the file itself.
    item->setTag(Variant(file));
  }
  // The selection was cleared above, so the details are brought up to date with the new list.
  hUpdateDetails();
}

}  // namespace zrv::stavik
