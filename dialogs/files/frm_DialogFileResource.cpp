/*
 * Runs a modal picker for one file of the resource library: a folder tree, a file list filtered by
 * name patterns, and drop menus for favourites, filter and view. Tree clicks, favourites and
 * pattern changes all end in hListFiles, which records the folder in vPath and rebuilds rows and
 * images from the resource object. The user's own folders are read at load, changed by the
 * favourites commands and written back at unload if they changed. The answer goes into the CONNECT
 * block, the choice and on OK the file's path, before the form unloads. Most steps run through
 * pickQuietly, so a failing one leaves the rest of the window working.
 */
#include "dialogs/files/frm_DialogFileResource.h"

#include <cctype>
#include <climits>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/int_Data.h"
#include "classlib/menus/cls_Menu.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

using stavik::cls_Collection;

namespace {

// The window: the side bar at the right, the status strip, the folder pane and the file pane, each
// a title bar over a frame holding its drop buttons and its view, the image lists and the
// executor that takes the menus' commands.
constexpr const char* kPickDesign = R"(ZRVFORM 1
Begin Form frm_DialogFileResource
  Caption = "Ressource ausw)"
                                "\xE4"
                                R"(hlen"
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  BackColor = &H80000005&
  Width = 9270
  Height = 4995
  Begin ZRV_Kavrin.ctl_CmdBar bar_Side
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_TitleBar ttl_Folders
    Left = 120
    Top = 120
    Width = 2700
    Height = 315
  End
  Begin ZRV_Kavrin.ctl_Frame frm_Folders
    Left = 120
    Top = 480
    Width = 2700
    Height = 3840
    Begin ZRV_Kavrin.ctl_Button but_Favorites
      Left = 120
      Top = 120
      Width = 1440
      Height = 345
    End
    Begin MSComctlLib.TreeView tre_Folders
      Left = 120
      Top = 540
      Width = 2460
      Height = 3180
    End
  End
  Begin ZRV_Kavrin.ctl_TitleBar ttl_Files
    Left = 2940
    Top = 120
    Width = 4650
    Height = 315
  End
  Begin ZRV_Kavrin.ctl_Frame frm_Files
    Left = 2940
    Top = 480
    Width = 4650
    Height = 3840
    Begin ZRV_Kavrin.ctl_Button but_Filter
      Left = 120
      Top = 120
      Width = 1335
      Height = 345
    End
    Begin ZRV_Kavrin.ctl_Button but_View
      Left = 1515
      Top = 120
      Width = 1335
      Height = 345
    End
    Begin MSComctlLib.ListView lst_Files
      Left = 120
      Top = 540
      Width = 4410
      Height = 3180
      HideSelection = False
    End
  End
  Begin MSComctlLib.ImageList img_Tree
  End
  Begin MSComctlLib.ImageList img_Small
  End
  Begin MSComctlLib.ImageList img_Large
  End
  Begin ZRV_Kavrin.ctl_Executor exe_Commands
    Left = 0
    Top = 0
  End
End
)";

// The folder paths end in "\" because hGoPath takes a path apart at its separators and finds the
// last folder only when one follows it.
constexpr const char* kPickSignsFolder = "Ico\\20\\Computer\\Signs\\";
constexpr const char* kPickTypesFolder = "Ico\\32\\Computer\\Files\\";
constexpr const char* kPickFolderIcon = "Ico\\16\\Computer\\Folders\\Generic.ico";
constexpr const char* kPickUnknownIcon = "Ico\\32\\Computer\\Signs\\Critical.ico";
// The predefined handle of the current user's hive. Its value does not fit a signed 32-bit number,
// hence the cast from unsigned.
constexpr int32_t kPickCurrentUser = static_cast<int32_t>(0x80000001u);

// Runs during static initialisation, so the form can be created by name without anyone including
// this code. The comma expression only supplies a value for the constant, which nothing reads.
[[maybe_unused]] const bool kResourcePickerRegistered =
    (registerForm("frm_DialogFileResource", [] { return ObjectRef(make<frm_DialogFileResource>()); }), true);

// The filter menu: caption, command, patterns, icon; an empty caption is a separator.
struct PickFilter {
  const char* caption;
  // Written in upper case, because command() compares it with the upper-cased incoming text.
  const char* command;
  // Several patterns are joined by ";" and go to hSetPattern unchanged. The entry that asks the
  // user for a pattern leaves this empty.
  const char* patterns;
  const char* icon;
};
// One table serves both sides: buildFilterAndViewMenus makes the menu from it and command() finds
// the patterns in it, so a new file type needs only a new row here.
constexpr PickFilter kPickFilters[] = {
    {"Alle", "FILTER.ALL", "*.*", "Ico\\32\\Computer\\Files\\New.ico"},
    {"", "", "", ""},
    {"Audio", "FILTER.WAV", "*.wav", "Ico\\32\\Computer\\Files\\wav.ico"},
    {"Bilder", "FILTER.PIC", "*.bmp;*.ico;*.gif;*.jpg", "Ico\\32\\Computer\\Files\\bmp.ico"},
    {"Bin\xE4rdaten", "FILTER.BIN", "*.bin;*.exe;*.com", "Ico\\32\\Computer\\Files\\bin.ico"},
    {"Einstellungen", "FILTER.INI", "*.ini", "Ico\\32\\Computer\\Files\\ini.ico"},
    {"Filme", "FILTER.AVI", "*.avi", "Ico\\32\\Computer\\Files\\avi.ico"},
    {"Hypertext", "FILTER.THT", "*.tht", "Ico\\32\\Computer\\Files\\tht.ico"},
    {"Icons", "FILTER.ICO", "*.ico", "Ico\\32\\Computer\\Files\\bmp.ico"},
    {"Informationen", "FILTER.INF", "*.inf", "Ico\\32\\Computer\\Files\\inf.ico"},
    {"Pakete", "FILTER.PAK", "*.pak;*.zrv-arc", "Ico\\32\\Computer\\Files\\pak.ico"},
    {"Quellcode", "FILTER.C", "*.c;*.cpp;*.h;*.hpp", "Ico\\32\\Computer\\Files\\c.ico"},
    {"Texte", "FILTER.TXT", "*.txt;*.rtf;*.doc", "Ico\\32\\Computer\\Files\\txt.ico"},
    {"", "", "", ""},
    {"Andere", "FILTER.OWN", "", "Ico\\32\\Computer\\Signs\\About.ico"},
};

// Joins the fields by position. pickEntry("Icons", "GOTO.ICONS", kPickFolderIcon) gives
// "Icons|GOTO.ICONS|-1|-1|0|Ico\16\Computer\Folders\Generic.ico".
std::string pickEntry(const std::string& caption, const std::string& command, const std::string& icon) {
  return caption + "|" + command + "|-1|-1|0|" + icon;
}

// A menu from its entries (texts, and submenus after the entry they belong to).
Ref<stavik::cls_Menu> pickBuildMenu(const std::vector<Variant>& entries) {
  // The bounds are inclusive, so three entries give 0 to 2. An empty vector would ask for 0 to -1;
  // callers avoid that by building the own-folder submenus only when there are folders.
  Array a(VarType::Variant, 0, static_cast<int32_t>(entries.size()) - 1);
  for (size_t i = 0; i < entries.size(); ++i) a.set(static_cast<int32_t>(i), entries[i]);
  Variant array(std::move(a));
  return mdl_CoreDevWrapper::hMenu()->BUILD(array);
}

// Runs a step; a failure skips it without a message.
template <class F>
void pickQuietly(F&& step) {
  // What a step did before it threw stays done. A return inside the step leaves the step, not the
  // calling method, and only exceptions derived from std::exception are held back.
  try {
    step();
  } catch (const std::exception&) {
  }
}


}  // namespace

// Used for display texts only: "SIGNS" becomes "Signs" and "NEW.ICO" becomes "New.ico". Keys and
// tags keep the path itself, so this never affects a lookup.
std::string hCapitalize(const std::string& pText) {
  if (pText.size() <= 1) return upper(pText);
  return upper(pText.substr(0, 1)) + lower(pText.substr(1));
}

// ---- the form -----------------------------------------------------------------------------------

ZRV_CLASS(frm_DialogFileResource, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  // These four are the window's starting state: Form_Load fills the tree from vBase, walks to
  // vPath, filters by vPattern and selects vFile. Set them before the form loads.
  c.field("vBase", &frm_DialogFileResource::vBase);
  c.field("vPath", &frm_DialogFileResource::vPath);
  c.field("vFile", &frm_DialogFileResource::vFile);
  c.field("vPattern", &frm_DialogFileResource::vPattern);
}

// The collection exists from construction on, since the menu builder and the commands use it
// without a null test.
frm_DialogFileResource::frm_DialogFileResource()
    : DialogForm(kPickDesign), ownFolders_(make<cls_Collection>()) {}

// Each accessor finds its control by the name given in kPickDesign, so a control renamed there
// must be renamed here and in connectControl.
kavrin::ctl_CmdBar& frm_DialogFileResource::bar_Side() { return control<kavrin::ctl_CmdBar>("bar_Side"); }
forms::TreeView& frm_DialogFileResource::tre_Folders() { return control<forms::TreeView>("tre_Folders"); }
forms::ListView& frm_DialogFileResource::lst_Files() { return control<forms::ListView>("lst_Files"); }
kavrin::ctl_Button& frm_DialogFileResource::but_Favorites() { return control<kavrin::ctl_Button>("but_Favorites"); }
kavrin::ctl_Button& frm_DialogFileResource::but_Filter() { return control<kavrin::ctl_Button>("but_Filter"); }
kavrin::ctl_Button& frm_DialogFileResource::but_View() { return control<kavrin::ctl_Button>("but_View"); }

// Attaches handlers by control name. The cast guards the typed events: a control of another class
// under the same name simply gets no handler.
void frm_DialogFileResource::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Side") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) { sideClick(pButton); });
  } else if (name == "exe_Commands") {
    if (auto* e = dynamic_cast<kavrin::ctl_Executor*>(&pControl))
      handle(e->EXECUTE, [this](std::string& pCommand) { command(pCommand); });
  } else if (name == "tre_Folders") {
    if (auto* t = dynamic_cast<forms::TreeView*>(&pControl)) {
      handle(t->Expand, [this](Ref<forms::Node> pNode) { expandNode(pNode); });
      // Lists the clicked folder, then toggles the node. The two steps are separate, so a folder
      // that cannot be listed still opens or closes.
      handle(t->NodeClick, [this](Ref<forms::Node> pNode) {
        pickQuietly([&] { hListFiles(pNode->Tag().toString()); });
        pickQuietly([&] {
          const bool open = !pNode->Expanded();
          // Filling comes before opening, because opening a node in code does not raise Expand.
          // Closing needs no refill.
          if (open) expandNode(pNode);
          pNode->setExpanded(open);
        });
      });
    }
  } else if (name == "lst_Files") {
    // A double click takes the same path as the OK button, including the message when no row is
    // selected.
    handle(pControl.DblClick, [this] { sideClick("OK"); });
  }
}

// The order of the steps matters: defaults before anything reads them, own folders before the
// favourites menu, the tree's image before its nodes, and the patterns before the first listing.
void frm_DialogFileResource::Form_Load() {
  // Keeps a single column nearly as wide as the list, less 26 pixels. The first call adds the
  // column; the later one finds it there and only sets its width.
  auto columnWidth = [&] {
    forms::ListView& list = lst_Files();
    const auto headers = list.ColumnHeadersObject();
    const float width = list.Width() - pixelsX(26);
    if (headers->Count() == 0)
      headers->Add(Variant::missing(), Variant::missing(), Variant(std::string("Datei")), Variant(width),
                   Variant::missing(), Variant::missing());
    else
      headers->Item(Variant(int32_t{1}))->setWidth(width);
  };
  // The chrome the description cannot carry.
  pickQuietly([&] {
    kavrin::ctl_CmdBar& bar = bar_Side();
    bar.letbutOk(true);
    bar.letbutAbort(true);
    bar.letbutHelp(true);
    bar.letbutPrev(false);
    bar.letbutNext(false);
  });
  pickQuietly([&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); });
  pickQuietly([&] {
    auto& t = control<kavrin::ctl_TitleBar>("ttl_Folders");
    t.letTEXT("Ordner");
  });
  pickQuietly([&] { control<kavrin::ctl_TitleBar>("ttl_Files").letTEXT("Dateien"); });
  pickQuietly([&] {
    but_Favorites().letTEXT("&Favoriten");
    but_Favorites().letPICTUREICON("Ico\\16\\Computer\\Signs\\Name.ico");
    but_Favorites().letDropButton(true);
  });
  pickQuietly([&] {
    but_Filter().letTEXT("Filter");
    but_Filter().letPICTUREICON("Ico\\16\\Computer\\Signs\\Filter.ico");
    but_Filter().letDropButton(true);
  });
  pickQuietly([&] {
    but_View().letTEXT("Ansicht");
    but_View().letPICTUREICON("Ico\\16\\Computer\\Signs\\Search.ico");
    but_View().letDropButton(true);
  });

  // 1.-3. Defaults, the own folders, no choice yet.
  pickQuietly([&] {
    // Without this default an empty pattern would split into one empty piece, which matches
    // nothing, and the list would stay empty.
    if (vPattern.empty()) vPattern = "*.*";
    if (vPath.empty()) vPath = kPickSignsFolder;
  });
  pickQuietly([&] { loadOwnFolders(); });
  // Clears the answer, so one left in the block by an earlier call cannot be taken for this one.
  // Only OK and Abort set it again.
  pickQuietly([&] { CONNECT()->DIALOG()->CHOICE = stavik::ID_DialogChoice_None; });
  // 4. The tree's one image.
  pickQuietly([&] {
    // The size is set while the list is empty, since an ImageList takes no new size once it holds
    // images. hFillTree refers to the image by its index 1.
    auto& images = control<forms::ImageList>("img_Tree");
    images.setImageWidth(16);
    images.setImageHeight(16);
    const auto list = std::dynamic_pointer_cast<forms::ListImages>(images.ListImagesObject());
    list->Add(Variant::missing(), Variant::missing(), mdl_CoreDevWrapper::hResource()->ITEM(kPickFolderIcon, 0, true, true));
    tre_Folders().setImageList(images.self());
  });
  pickQuietly(columnWidth);  // 5.
  pickQuietly([&] { setCaption(CONNECT()->DIALOG()->TITLE); });
  pickQuietly([&] { hFillTree(vBase, nullptr, 0); });
  pickQuietly(columnWidth);  // 8.
  // hGoPath ends by listing the folder, which needs the split patterns, and hSelectFile needs the
  // rows of that listing. A vFile outside the folder or filtered out by the pattern is left
  // unselected.
  pickQuietly([&] { hSplitPattern(); });
  pickQuietly([&] { hGoPath(vPath); });
  pickQuietly([&] { hSelectFile(vFile); });
  pickQuietly([&] { hBuildFavoritesMenu(); });
  pickQuietly([&] { buildFilterAndViewMenus(); });
}

// Starts from an empty list and a cleared change flag, so a missing key or value means no own
// folders and nothing to write at unload.
void frm_DialogFileResource::loadOwnFolders() {
  ownFoldersChanged_ = false;
  ownFolders_ = make<cls_Collection>();
  // Read whole, whatever its length: the list must survive the next unload uncut.
  const stavik::mdl_Registry::OpenKey key(stavik::mdl_Registry::hOpenKeyRead(kPickCurrentUser, kOwnFoldersKey));
  if (!key) return;
  ownFolders_ = hOwnFoldersOf(stavik::mdl_Registry::hQueryText(key.get(), kOwnFoldersValue, INT32_MAX).value_or(""));
}

// Always returns a collection, never null. A value that fails halfway through unpacking is dropped
// as a whole, so no partial list gets out.
Ref<cls_Collection> hOwnFoldersOf(const std::string& pStored) {
  auto folders = make<cls_Collection>();
  if (pStored.empty()) return folders;
  try {
    // letPACKAGE works on a copy, so the stored text passed in stays as it was.
    std::string package = pStored;
    folders->DATA()->letPACKAGE(package);
  } catch (const std::exception&) {
    // A value that does not unpack gives no own folders.
    folders = make<cls_Collection>();
  }
  return folders;
}

void frm_DialogFileResource::Form_Unload(int16_t& /*Cancel*/) {
  // A list the user did not change stands in the registry as it was read, so only a change is
  // written: the stored value is never cut, and one that did not unpack survives until then.
  if (!ownFoldersChanged_) return;
  // The answer is not looked at, so folders added or deleted are kept after Abort as well as after
  // OK.
  pickQuietly([&] {
    mdl_CoreDevWrapper::hReg()->STORE()->STRINGVAL(kPickCurrentUser,
                                                  std::string(kOwnFoldersKey) + "\\" + kOwnFoldersValue,
                                                  ownFolders_->DATA()->PACKAGE());
  });
}

// ---- tree, navigation, listing ------------------------------------------------------------------

void frm_DialogFileResource::hFillTree(const std::string& pFolder, const Ref<forms::Node>& pParent, int pDepth) {
  // Reads two levels per call: depth 0 adds the folders of pFolder, depth 1 their subfolders, and
  // depth 2 returns. The second level lets a node show that it can be opened; deeper ones are read
  // by expandNode.
  if (pDepth >= 2) return;
  // The first flag asks for folders here; hListFiles passes false there to get files.
  const Ref<cls_Collection> folders = mdl_CoreDevWrapper::hResource()->CONTENT(pFolder, true, false, true);
  const Ref<forms::Nodes> nodes = tre_Folders().NodesObject();
  for (int32_t i = 1; i <= folders->count(); ++i) {
    const std::string path = folders->ITEM(i);
    // The test looks at the first character of the whole path, so "_x\" is skipped but "Ico\_x\"
    // is not.
    if (!path.empty() && path.front() == '_') continue;
    // One step per folder: a node that cannot be added costs only itself and its subtree.
    pickQuietly([&] {
      const std::string text = hCapitalize(stavik::cls_StringURL::pathLast(path));
      // The key is the upper-cased path, which makes hGoPath's lookup independent of case.
      Ref<forms::Node> node =
          pParent ? nodes->Add(Variant(ObjectRef(pParent)), Variant(int16_t{forms::tvwChild}), Variant(upper(path)), Variant(text),
                               Variant(int32_t{1}), Variant::missing())
                  : nodes->Add(Variant::missing(), Variant::missing(), Variant(upper(path)), Variant(text),
                               Variant(int32_t{1}), Variant::missing());
      // The tag keeps the path as the library spells it; clicks and expandNode read the folder
      // from here.
      node->setTag(Variant(path));
      hFillTree(path, node, pDepth + 1);
    });
  }
}

void frm_DialogFileResource::expandNode(const Ref<forms::Node>& pNode) {
  if (!pNode) return;
  pickQuietly([&] {
    // The node's children are read again, two levels deep.
    const Ref<forms::Nodes> nodes = tre_Folders().NodesObject();
    // The old children must go first, because the refill adds nodes under the same keys. Removing
    // a node takes its subtree along. The break keeps a child of an unexpected type from looping
    // forever.
    while (pNode->Children() > 0) {
      const auto child = std::dynamic_pointer_cast<forms::Node>(pNode->Child());
      if (!child) break;
      nodes->Remove(Variant(child->Key()));
    }
    // Depth starts at 0 again, so this node gets its children and grandchildren however deep it
    // lies itself.
    hFillTree(pNode->Tag().toString(), pNode, 0);
  });
}

// Opens the tree level by level. "Ico\20\Computer\" is tried as "ICO\", then "ICO\20\", then
// "ICO\20\COMPUTER\", and the last key is selected and listed.
void frm_DialogFileResource::hGoPath(const std::string& pPath) {
  std::string rest = upper(pPath);
  std::string key;
  forms::TreeView& tree = tre_Folders();
  const Ref<forms::Nodes> nodes = tree.NodesObject();
  // Looking up an unknown key raises, which is turned into null here so the walk can test for it.
  auto nodeOf = [&](const std::string& k) -> Ref<forms::Node> {
    try {
      return nodes->Item(Variant(k));
    } catch (const std::exception&) {
      return nullptr;
    }
  };
  while (!rest.empty()) {
    const std::string first = stavik::cls_StringURL::pathFirst(rest);
    key += first + "\\";
    // Drops the part and its separator: with "ICO\20\" the first part has 3 characters, so the
    // rest starts at 4 and is "20\". When nothing follows the part, the rest becomes empty and the
    // loop ends.
    rest = rest.size() > first.size() ? rest.substr(first.size() + 1) : std::string();
    if (first.empty()) break;  // a path that does not end in "\" stops here
    // A level the tree does not hold is passed over and the walk goes on with the longer key. Each
    // level has to be filled before the next can be found, as the tree is only read two levels
    // ahead.
    if (Ref<forms::Node> node = nodeOf(key)) {
      pickQuietly([&] {
        // Opening a node in code raises no Expand, so the walk fills it itself.
        expandNode(node);
        node->setExpanded(true);
      });
    }
  }
  if (Ref<forms::Node> node = nodeOf(key)) {
    pickQuietly([&] { node->setSelected(true); });
    pickQuietly([&] { node->EnsureVisible(); });
  }
  // Lists the folder even when the tree has no node for it. vPath is upper-cased after this walk,
  // but keeps the tag's spelling after a click on a node.
  hListFiles(key);
}

void frm_DialogFileResource::hListFiles(const std::string& pFolder) {
  // Set before anything can fail, because hSetPattern lists this folder again and "EDIT.ADD"
  // stores it as an own folder.
  vPath = pFolder;
  forms::ListView& list = lst_Files();
  auto& small = control<forms::ImageList>("img_Small");
  auto& large = control<forms::ImageList>("img_Large");
  list.ListItemsObject()->Clear();
  // The list lets go of both image lists before they are cleared, since an ImageList bound to a
  // control refuses to have its images removed.
  list.setIcons(nullptr);
  list.setSmallIcons(nullptr);
  const auto smallImages = std::dynamic_pointer_cast<forms::ListImages>(small.ListImagesObject());
  const auto largeImages = std::dynamic_pointer_cast<forms::ListImages>(large.ListImagesObject());
  smallImages->Clear();
  largeImages->Clear();

  const Ref<stavik::cls_Resource> resource = mdl_CoreDevWrapper::hResource();
  auto picture = [&](const std::string& path) { return resource->ITEM(path, 0, true, true); };
  auto addBoth = [&](const std::string& key, const std::string& smallPath, const std::string& largePath) {
    // Two steps, so a picture missing for one size does not keep the other out. A row later uses a
    // key only if both lists hold it.
    pickQuietly([&] { smallImages->Add(Variant::missing(), Variant(key), picture(smallPath)); });
    pickQuietly([&] { largeImages->Add(Variant::missing(), Variant(key), picture(largePath)); });
  };
  addBoth("@DUMMY@", "Ico\\16\\Computer\\Folders\\generic.ico", "Ico\\32\\Computer\\Folders\\generic.ico");
  pickQuietly([&] {
    const Ref<cls_Collection> types = resource->CONTENT(kPickTypesFolder, false, false, true);
    for (int32_t i = 1; i <= types->count(); ++i) {
      const std::string path = types->ITEM(i);
      // The file name of a type picture is the extension it stands for:
      // "Ico\32\Computer\Files\wav.ico" gives the key ".WAV". The same picture goes into both
      // lists.
      addBoth("." + upper(stavik::cls_StringURL::noPostfix(stavik::cls_StringURL::file(path))), path, path);
    }
  });
  // The fallback for a row whose extension has no picture or whose own icon cannot be loaded.
  addBoth("@UKN@", kPickUnknownIcon, kPickUnknownIcon);

  Ref<cls_Collection> files;
  pickQuietly([&] { files = resource->CONTENT(pFolder, false, false, true); });
  // Bound again before the first row is added, because the icon keys set on rows are looked up in
  // the bound lists. Adding further images to a bound list is allowed.
  pickQuietly([&] { list.setIcons(large.self()); });
  pickQuietly([&] { list.setSmallIcons(small.self()); });
  // A folder that cannot be read leaves an empty list, with the images already in place.
  if (!files) return;
  const Ref<forms::ListViewItems> items = list.ListItemsObject();
  for (int32_t i = 1; i <= files->count(); ++i) {
    const std::string path = files->ITEM(i);
    // A comparison that fails counts as no match, so the file is left out and the loop goes on.
    bool match = false;
    pickQuietly([&] { match = hMatchPattern(path); });
    if (!match) continue;
    Ref<forms::ListItem> row;
    pickQuietly([&] {
      // hSelectFile finds rows by this upper-cased path, while choose() returns the tag with the
      // original spelling.
      row = items->Add(Variant::missing(), Variant(upper(path)), Variant(hCapitalize(stavik::cls_StringURL::file(path))),
                       Variant::missing(), Variant::missing());
      row->setTag(Variant(path));
    });
    if (!row) continue;
    try {
      const std::string extension = upper(stavik::cls_StringURL::postfix(path));
      std::string key = "." + extension;
      // An icon file shows its own picture. The third file gets the key "k3", unique within the
      // listing and never equal to a type key, since those begin with ".".
      if (extension == "ICO") {
        key = "k" + std::to_string(i);
        const Variant own = resource->ITEM(path, 0, true, true);
        smallImages->Add(Variant::missing(), Variant(key), own);
        largeImages->Add(Variant::missing(), Variant(key), own);
      }
      // A type without an image of its own: the lists have no such key, and looking it up raises.
      largeImages->Item(Variant(key));
      smallImages->Item(Variant(key));
      // Reached only when both lookups succeeded; otherwise the handler below gives the row the
      // unknown picture.
      row->setIcon(Variant(key));
      row->setSmallIcon(Variant(key));
    } catch (const std::exception&) {
      pickQuietly([&] {
        row->setIcon(Variant(std::string("@UKN@")));
        row->setSmallIcon(Variant(std::string("@UKN@")));
      });
    }
  }
}

// Has to run after every change of vPattern, as matching reads only patterns_. "*.bmp;*.ico" gives
// "*.bmp" and, from position 6, "*.ico". Blanks are kept, so "*.bmp; *.ico" yields " *.ico".
void frm_DialogFileResource::hSplitPattern() {
  // Every piece between ";", empty ones too (they match nothing).
  patterns_.clear();
  size_t start = 0;
  for (;;) {
    const size_t semi = vPattern.find(';', start);
    patterns_.push_back(vPattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
}

// Compares the file name without its folder; one matching piece is enough, and no pieces means no
// match.
bool frm_DialogFileResource::hMatchPattern(const std::string& pPath) {
  std::string name = stavik::cls_StringURL::file(pPath);
  const Ref<stavik::cls_String> strings = mdl_CoreDevWrapper::hString();
  for (const std::string& p : patterns_) {
    if (p.empty()) continue;
    // MATCH gets fresh copies each time, so nothing it does to its arguments can reach patterns_
    // or the next comparison.
    std::string pattern = p;
    std::string text = name;
    if (strings->MATCH(text, pattern, true, 1)) return true;
  }
  return false;
}

// Splits before listing, or the old pieces would still filter. The rows are rebuilt, so the
// selection is lost.
void frm_DialogFileResource::hSetPattern(const std::string& pPattern) {
  vPattern = pPattern;
  hSplitPattern();
  hListFiles(vPath);
}

// Needs the whole resource path, not just a file name, in any case. A path that is not in the
// current listing leaves the selection alone.
void frm_DialogFileResource::hSelectFile(const std::string& pPath) {
  if (pPath.empty()) return;
  Ref<forms::ListItem> row;
  try {
    row = lst_Files().ListItemsObject()->Item(Variant(upper(pPath)));
  } catch (const std::exception&) {
    return;
  }
  if (!row) return;
  row->setSelected(true);
  pickQuietly([&] { row->EnsureVisible(); });
}

// ---- menus and commands -------------------------------------------------------------------------

void frm_DialogFileResource::hBuildFavoritesMenu() {
  // Builds the whole menu anew, so it must be called after each change of the own folders. Each
  // folder appears twice, once to go to and once to delete, with its path carried in the command:
  // "ICO\20\" gives "GOTO.ICO\20\" and "EDIT.DELETE.ICO\20\".
  std::vector<Variant> own, drop;
  for (int32_t i = 1; i <= ownFolders_->count(); ++i) {
    const std::string f = ownFolders_->ITEM(i);
    own.push_back(Variant(pickEntry(f, "GOTO." + f, kPickFolderIcon)));
    drop.push_back(Variant(pickEntry(f, "EDIT.DELETE." + f, kPickFolderIcon)));
  }
  std::vector<Variant> entries = {Variant(pickEntry("Ressourcen", "GOTO.ROOT", kPickFolderIcon)),
                                  Variant(pickEntry("Icons", "GOTO.ICONS", kPickFolderIcon)),
                                  Variant(pickEntry("Symbole", "GOTO.SIGNS", kPickFolderIcon)), Variant(std::string("-")),
                                  Variant(pickEntry("Eigene", "GOTO.OWN", kPickFolderIcon))};
  // Must directly follow "Eigene", since a submenu belongs to the entry before it. The same holds
  // for the delete submenu after its entry.
  if (!own.empty()) entries.push_back(Variant(ObjectRef(pickBuildMenu(own))));
  entries.push_back(Variant(std::string("-")));
  entries.push_back(Variant(pickEntry("Hinzuf\xFCgen", "EDIT.ADD", "Ico\\16\\Computer\\Signs\\New.ico")));
  entries.push_back(Variant(pickEntry("L\xF6schen", "EDIT.DELETE", "Ico\\16\\Computer\\Signs\\Delete.ico")));
  if (!drop.empty()) entries.push_back(Variant(ObjectRef(pickBuildMenu(drop))));
  but_Favorites().letDropMenu(pickBuildMenu(entries));
}

void frm_DialogFileResource::buildFilterAndViewMenus() {
  std::vector<Variant> filters;
  for (const PickFilter& f : kPickFilters)
    filters.push_back(Variant(*f.caption == 0 ? std::string("-") : pickEntry(f.caption, f.command, f.icon)));
  pickQuietly([&] { but_Filter().letDropMenu(pickBuildMenu(filters)); });
  pickQuietly([&] {
    // The literal is split after \xDF because the "e" that follows is a hex digit and would be
    // read as part of the escape.
    but_View().letDropMenu(pickBuildMenu({Variant(std::string("Gro\xDF" "e Symbole|VIEW.LARGE")),
                                      Variant(std::string("Kleine Symbole|VIEW.SMALL")),
                                      Variant(std::string("Details|VIEW.DETAILS")),
                                      Variant(std::string("Liste|VIEW.LIST"))}));
  });
}

// Takes the commands of all three drop menus. Fixed commands are compared upper-cased, but the two
// that carry a path are read from the original text to keep its spelling. Unknown commands do
// nothing.
void frm_DialogFileResource::command(const std::string& pCommand) {
  const std::string c = upper(pCommand);
  pickQuietly([&] {
    if (c == "GOTO.ROOT" || c == "GOTO.ICONS") return hGoPath("Ico\\");
    if (c == "GOTO.SIGNS") return hGoPath(kPickSignsFolder);
    // These two only open submenus. They must be caught before the prefix tests, or "GOTO.OWN"
    // would be taken for a folder called "OWN".
    if (c == "GOTO.OWN" || c == "EDIT.DELETE") return;
    if (c == "EDIT.ADD") {
      // A folder already in the list is not added twice and does not set the change flag.
      if (!ownFolders_->EXISTS(vPath)) {
        ownFolders_->add(vPath);
        ownFoldersChanged_ = true;
      }
      return hBuildFavoritesMenu();
    }
    // Separators have an empty command and are skipped. "FILTER.OWN" is left out because its table
    // row has no patterns; it asks for them below.
    for (const PickFilter& f : kPickFilters)
      if (*f.command != 0 && c == f.command && c != "FILTER.OWN") return hSetPattern(f.patterns);
    if (c == "FILTER.OWN") {
      const std::string answer = mdl_CoreDevWrapper::hDialog()->INPBOX("Geben Sie den gew\xFCnschten Suchfilter ein:",
                                                                         "Suchfilter", vPattern);
      // An empty answer keeps the current filter. Several patterns may be typed with ";" between
      // them, as in the table.
      if (!answer.empty()) hSetPattern(answer);
      return;
    }
    if (c == "VIEW.LARGE") return lst_Files().setView(forms::lvwIcon);
    if (c == "VIEW.SMALL") return lst_Files().setView(forms::lvwSmallIcon);
    if (c == "VIEW.LIST") return lst_Files().setView(forms::lvwList);
    if (c == "VIEW.DETAILS") return lst_Files().setView(forms::lvwReport);
    // The prefixes as written, the rest a resource path.
    constexpr std::string_view kDelete = "EDIT.DELETE.", kGoto = "GOTO.";
    // A search limited to position 0 tests for the prefix alone. It is case-sensitive, unlike the
    // fixed commands above.
    if (pCommand.rfind(kDelete, 0) == 0) {
      // Cuts off the 12 characters of the prefix: "EDIT.DELETE.ICO\20\" leaves "ICO\20\". Removal
      // repeats until nothing more is found, so duplicates in a stored list go too.
      const std::string folder = pCommand.substr(kDelete.size());
      while (ownFolders_->REMOVECNT(folder)) ownFoldersChanged_ = true;
      return hBuildFavoritesMenu();
    }
    if (pCommand.rfind(kGoto, 0) == 0) return hGoPath(pCommand.substr(kGoto.size()));
  });
}

void frm_DialogFileResource::sideClick(const std::string& pButton) {
  if (isCommand(pButton, "OK")) return choose();
  if (isCommand(pButton, "ABORT")) {
    // A step of its own, so the window still closes when the block cannot be written.
    pickQuietly([&] { CONNECT()->DIALOG()->CHOICE = stavik::ID_DialogChoice_Abort; });
    unloadForm(forms::vbFormCode);
  }
}

// Takes the selected row as the answer. Without one it shows a message and leaves the window open
// and the block untouched.
void frm_DialogFileResource::choose() {
  Ref<forms::ListItem> row;
  pickQuietly([&] { row = std::dynamic_pointer_cast<forms::ListItem>(lst_Files().SelectedItem()); });
  if (!row) {
    pickQuietly([&] {
      mdl_CoreDevWrapper::hDialog()->ERRMSG(
          "Sie m\xFCssen erst eine Ressource ausw\xE4hlen, bevor Sie auf OK klicken k\xF6nnen!", "", nullptr, nullptr);
    });
    return;
  }
  pickQuietly([&] {
    CONNECT()->DIALOG()->CHOICE = stavik::ID_DialogChoice_OK;
    // The tag holds the full path in the library's spelling; the row's text is only the
    // capitalised file name.
    CONNECT()->FILE()->NAME = row->Tag().toString();
  });
  // Comes last, so the block is filled in before the form goes away.
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::gorvan
