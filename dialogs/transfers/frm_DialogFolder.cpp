/*
 * Lets the user choose one folder. The state lives in view_, which holds the current folder, its
 * rows and the entries of the path box, while tools_ looks after favourites, tool menu and sidebar
 * and reaches the window through callbacks set in the constructor. Clicks and keys end mostly in
 * hOpenFolder, which moves view_ and has showView copy the result into the controls. The answer
 * goes into the block from block(): confirm() puts the folder first in the item list and sets
 * CHOICE to 1, other ways out leave 2. Form_Load has to set the default folders and connect the
 * image lists before it opens the first folder.
 */
#include "dialogs/transfers/frm_DialogFolder.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "classlib/app/cls_AppFolders.h"
#include "classlib/app/cls_Application.h"
#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_ReEvent.h"
#include "controls/text/ctl_Steps.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_ResourceFile.h"
#include "dialogs/transfers/mdl_TransferText.h"
#include "platform/Dispatch.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ListView.h"
#include "platform/forms/PictureBox.h"

namespace zrv::gorvan {

namespace folderform {

// Form_Load reads this setting and chooseView writes it, both under the user's key; the value is
// the list's view number from 0 to 3.
constexpr const char* kViewSetting = "Software\\Talvor\\Core\\Settings\\FolderView";
// Shown by confirm() when the current place is a view without a path of its own.
constexpr const char* kChooseFolder = "W\xE4hlen Sie bitte einen Ordner aus!";

// The six tool buttons: name, tooltip, icon; 375 twips square, 360 apart.
struct ToolButton {
  const char* name;
  const char* tooltip;
  const char* icon;
};
// The order is the order from left to right. "Zur\xFC" "ck" is split because a hexadecimal escape
// takes in each hex digit that follows, and the c would become part of it.
constexpr ToolButton kToolButtons[] = {
    {"but_Previous", "Zur\xFC" "ck", "Ico\\16\\Computer\\Signs\\Previous.ico"},
    {"but_NavNext", "Vor", "Ico\\16\\Computer\\Signs\\Next.ico"},
    {"but_FolderUp", "Eine Ebene h\xF6her",
     "Ico\\16\\Computer\\Folders\\Generic.ico#ico\\20\\abstract\\arrows\\black compact up.ico"},
    {"but_View", "Ansicht \xE4ndern", "Ico\\16\\Computer\\Windows\\Program Group.ico"},
    {"but_FavoriteAdd", "Diesen Ordner als Favoriten hinzuf\xFCgen",
     "Ico\\16\\Computer\\Signs\\Favorite.ico#ico\\16\\overlay\\new.ico"},
    {"but_Tool", "Werkzeuge (Neuer Ordner...)", "Ico\\20\\Tools\\Generic.ico"},
};

// Most positions are only starting values, as Form_Resize lays out the frame, button box, path box
// and list anew. The tops are kept, and so is the left edge of the path box.
std::string design() {
  std::string d =
      "ZRVFORM 1\nBegin Form frm_DialogFolder\n  Caption = \"Ordner w\xE4hlen\"\n  MinButton = False\n"
      "  ShowInTaskbar = False\n  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 10425\n"
      "  Height = 5880\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar bar_Status\n    Align = 2\n    Height = 120\n  End\n"
      "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Align = 4\n    Width = 1455\n  End\n"
      "  Begin ZRV_Kavrin.ctl_Steps cat_Folder\n    Align = 3\n    Width = 1395\n  End\n"
      "  Begin ZRV_Kavrin.ctl_Frame frm_Folder\n    Left = 1470\n    Top = 75\n    Width = 7425\n    Height = 5445\n"
      "    Begin Label Label1\n      Left = 240\n      Top = 540\n      Width = 1395\n      Height = 255\n"
      "      BackStyle = 0\n      Caption = \"Gew\xE4hlter Ordner:\"\n    End\n"
      "    Begin MSComctlLib.ImageCombo lst_Folder\n      Left = 1680\n      Top = 480\n      Width = 2835\n"
      "      Height = 330\n    End\n"
      "    Begin PictureBox frm_Buttons\n      Left = 4020\n      Top = 480\n      Width = 2235\n      Height = 435\n";
  // The buttons stand at 0, 360, 720, 1080, 1440 and 1800. Being 375 wide, neighbours overlap by
  // 15 twips.
  int x = 0;
  for (const ToolButton& b : kToolButtons) {
    d += "      Begin ZRV_Kavrin.ctl_Button " + std::string(b.name) + "\n        Left = " + std::to_string(x) +
         "\n        Top = 0\n        Width = 375\n        Height = 375\n      End\n";
    x += 360;
  }
  d += "    End\n"
       "    Begin MSComctlLib.ListView lst_Files\n      Left = 180\n      Top = 900\n      Width = 6075\n"
       "      Height = 2295\n      HideSelection = False\n";
  // Names the columns col_1 to col_5. The fifth, "Sortierung", gets the width 0 in hArrangeColumns
  // and so stays out of sight.
  int n = 0;
  for (const char* c : {"Dateiname", "Gr\xF6\xDF" "e", "Typ", "Ge\xE4ndert am", "Sortierung"})
    d += "      Begin ColumnHeader col_" + std::to_string(++n) + "\n        Text = \"" + c + "\"\n      End\n";
  d += "    End\n  End\n"
       "  Begin ZRV_Kavrin.ctl_Executor ctl_Executor\n    Left = 0\n    Top = 0\n  End\n"
       "  Begin ZRV_Kavrin.ctl_ReEvent ctl_ReEvent\n    Left = 0\n    Top = 0\n  End\n"
       "End\n";
  return mdl_TransferText::hCrLf(d);
}

// Registers the window while static objects are set up; the constant exists only to make that call
// happen.
[[maybe_unused]] const bool kDialogFolderRegistered =
    registerForm("frm_DialogFolder", [] { return ObjectRef(make<frm_DialogFolder>()); });

// Cuts spaces and tabs only, not line ends. For a text of nothing but blanks b runs up to e, the
// second loop stops at once and the result is empty.
std::string fTrim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The real path behind the view name DESKTOP:\. Form_Load goes from path to name with it,
// confirm() from name to path.
std::string desktopFolder() { return stavik::cls_StringURL::pathNorm(folders::windowsPath(SpecialFolder::Desktop)); }
std::string documentsFolder() {
  return stavik::cls_StringURL::pathNorm(folders::windowsPath(SpecialFolder::Documents));
}

// Runs a step; a failure skips it without a message.
template <class F>
void quietly(F&& step) {
  // What the step did before it failed stays done, and only exceptions derived from std::exception
  // are held back. Callers therefore give their result variable a harmless value, such as an empty
  // key, before the step.
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace folderform

ZRV_CLASS(frm_DialogFolder, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  // Assignments go through setvConnect, so a block set by name also reaches the base class.
  c.propSet("vConnect", &frm_DialogFolder::vConnect, &frm_DialogFolder::setvConnect);
}

// Only wires the parts together; no control is touched yet. The callbacks hold this and ask the
// window at the moment of the call, so tools_ sees the folder of that moment and not a copy.
frm_DialogFolder::frm_DialogFolder() : DialogForm(folderform::design()) {
  view_.german = true;
  view_.foldersOnly = true;
  view_.showMessage = [](const std::string& m) { mdl_CoreDevWrapper::hDialog()->ERRMSG(m, ""); };
  view_.askText = [](const std::string& prompt, const std::string& title, const std::string& preset) {
    return mdl_CoreDevWrapper::hDialog()->INPBOX(prompt, title, preset,
                                                  Variant("Ico\\32\\Computer\\Folders\\open.ico"));
  };
  tools_.german = true;
  tools_.folder = [this] { return view_.folder(); };
  tools_.parent = [this] { return view_.parent(); };
  tools_.selectedRow = [this] { return selectedRow(); };
  tools_.goFolder = [this](const std::string& pTo) { hOpenFolder(pTo); };
  tools_.updateFolder = [this] { hUpdateFolder(); };
  tools_.openSelected = [this] { openSelected(); };
  tools_.createFolder = [this] { hCreateFolder(); };
  tools_.rebuildSidebar = [this] { hBuildCategories(); };
  tools_.setBusy = [](bool pBusy) {
    // 11 is the hourglass and 0 the default pointer. A pointer that cannot be set must not stop
    // the work it accompanies.
    folderform::quietly([&] { forms::screenObject()->setMousePointer(pBusy ? 11 : 0); });
  };
}

std::string frm_DialogFolder::description() { return folderform::design(); }

// These names must match the ones in design().
kavrin::ctl_Steps& frm_DialogFolder::cat_Folder() { return control<kavrin::ctl_Steps>("cat_Folder"); }
kavrin::ctl_Frame& frm_DialogFolder::frm_Folder() { return control<kavrin::ctl_Frame>("frm_Folder"); }
forms::ImageCombo& frm_DialogFolder::lst_Folder() { return control<forms::ImageCombo>("lst_Folder"); }
forms::ListView& frm_DialogFolder::lst_Files() { return control<forms::ListView>("lst_Files"); }
kavrin::ctl_Button& frm_DialogFolder::button(const std::string& pName) { return control<kavrin::ctl_Button>(pName); }
kavrin::ctl_CmdBar& frm_DialogFolder::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }
kavrin::ctl_ReEvent& frm_DialogFolder::ctl_ReEvent() { return control<kavrin::ctl_ReEvent>("ctl_ReEvent"); }

// Keeps whatever object is given, but hands it to setCONNECT only if it is a cls_Connect.
void frm_DialogFolder::setvConnect(const ObjectRef& pValue) {
  vConnect_ = pValue;
  if (auto given = std::dynamic_pointer_cast<stavik::cls_Connect>(pValue)) setCONNECT(given);
}

// The block given through vConnect comes first, and CONNECT() serves when there is none of the
// right type. The cast is needed because CONNECT() is not const.
Ref<stavik::cls_Connect> frm_DialogFolder::block() const {
  if (auto given = std::dynamic_pointer_cast<stavik::cls_Connect>(vConnect_)) return given;
  return const_cast<frm_DialogFolder*>(this)->CONNECT();
}

// Picks the handlers by the control's name in design(); a control renamed there would lose its
// handlers without any message.
void frm_DialogFolder::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "ctl_Executor") {
    if (auto* e = dynamic_cast<kavrin::ctl_Executor*>(&pControl))
      handle(e->EXECUTE, [this](std::string& pScript) { runCommand(pScript); });
  } else if (name == "ctl_ReEvent") {
    if (auto* r = dynamic_cast<kavrin::ctl_ReEvent*>(&pControl))
      handle(r->EXECUTE, [this](bool& rDone, std::string& pCommand) {
        // Each command is reported as done, even one that is not HELP and has no effect here.
        rDone = true;
        if (isCommand(pCommand, "HELP")) help();
      });
  } else if (name == "cat_Folder") {
    if (auto* s = dynamic_cast<kavrin::ctl_Steps*>(&pControl))
      handle(s->CatChanged, [this](int32_t pNew) {
        // Only positive numbers name a category; others open nothing.
        if (pNew <= 0) return;
        std::string key;
        // The category's ID is itself the folder to open. If it cannot be read, key stays empty
        // and nothing happens.
        folderform::quietly([&] { key = cat_Folder().Categories()->ITEM(Variant(pNew), true)->ID(); });
        if (!key.empty()) hOpenFolder(key, true);
      });
  } else if (name == "but_Previous" || name == "but_NavNext" || name == "but_FolderUp") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->Clicked, [this, name] {
        if (name == "but_Previous") hOpenFolder("PREVIOUS:\\");
        else if (name == "but_NavNext") hOpenFolder("NEXT:\\");
        else if (!view_.parent().empty()) hOpenFolder(view_.parent());
      });
  } else if (name == "but_Tool" || name == "but_FavoriteAdd") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->Clicked, [this, name] {
        if (name == "but_Tool") tools_.hToolMenu(false);
        else tools_.hAddFavorite();
      });
  } else if (name == "but_View") {
    // The entries of the drop-down menu arrive here as scripts such as VIEW.LIST.
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->EXECUTE, [this](std::string& pScript) { chooseView(pScript); });
  } else if (name == "lst_Folder") {
    handle(pControl.Click, [this] {
      std::string key;
      folderform::quietly([&] {
        if (const auto item = std::dynamic_pointer_cast<forms::ComboItem>(lst_Folder().SelectedItem()))
          key = item->Key();
      });
      if (!key.empty()) hOpenFolder(key);
    });
    handle(pControl.KeyPress, [this](int16_t& pKey) {
      // 8 is the backspace key, which goes one level up as in the file list.
      if (pKey == 8 && !view_.parent().empty()) hOpenFolder(view_.parent());
    });
  } else if (name == "lst_Files") {
    auto* list = dynamic_cast<forms::ListView*>(&pControl);
    if (list == nullptr) return;
    handle(pControl.DblClick, [this] { openSelected(); });
    // runCommand reads this flag to decide whether OK opens a row or ends the dialog.
    handle(pControl.GotFocus, [this] { vListFocus = true; });
    handle(pControl.LostFocus, [this] { vListFocus = false; });
    handle(pControl.KeyPress, [this](int16_t& pKey) {
      if (pKey == 8 && !view_.parent().empty()) hOpenFolder(view_.parent());
    });
    handle(list->ColumnClick, [this](const Ref<forms::ColumnHeader>& pColumn) {
      folderform::quietly([&] { mdl_CoreDevWrapper::hListView()->AUTOSORT(lst_Files().self(), pColumn->Index()); });
    });
    handle(pControl.MouseDown, [this](int16_t pButton, int16_t, float pX, float pY) {
      // Only the right button, number 2, opens the menu.
      if (pButton != 2) return;
      bool hit = false;
      folderform::quietly([&] {
        forms::ListView& l = lst_Files();
        const ObjectRef under = l.HitTest(pX, pY);
        // The row under the pointer is selected first, so the menu acts on the row that was
        // clicked. On empty ground the selection is cleared and hit stays false, which tells the
        // menu that no row is meant.
        l.setSelectedItem(under);
        hit = under != nullptr;
      });
      tools_.hToolMenu(hit);
    });
    handle(pControl.MouseMove, [this](int16_t, int16_t, float pX, float pY) {
      folderform::quietly([&] {
        forms::ListView& l = lst_Files();
        // 99 shows the list's own MouseIcon, the hand set in Form_Load; 0 is the default pointer.
        const int16_t pointer = l.HitTest(pX, pY) ? 99 : 0;
        // Mouse moves come in quick succession, so the pointer is set only when it really changes.
        if (l.MousePointer() != pointer) l.setMousePointer(pointer);
      });
    });
  }
}

void frm_DialogFolder::Form_Load() {
  // Cleared at each load, or a flag left from an earlier closing would keep Form_QueryUnload from
  // setting CHOICE.
  closing_ = false;
  const Ref<stavik::cls_Connect> b = block();
  const auto dialog = b->DIALOG();
  steps({
      [&] { tools_.hLoadFavorites(); },
      [&] {
        auto& box = control<forms::PictureBox>("frm_Buttons");
        box.setBorderStyle(0);
        box.setWidth(box.Width() - pixelsX(5));
      },
      [&] {
        lst_Files().setMouseIcon(
            mdl_CoreDevWrapper::hResource()->ITEM("Cur\\Hand Up.ico", 0, true, true).toObject());
      },
      [&] {
        int32_t stored = mdl_CoreDevWrapper::hReg()->READ()->LONGVAL(stavik::ID_RegKey_User, folderform::kViewSetting, 2);
        // A stored number outside 0 to 3 counts as 2, the list view: 7 becomes 2, and so does -1.
        if (stored < 0 || stored > 3) stored = 2;
        lst_Files().setView(static_cast<int16_t>(stored));
      },
      [&] {
        // While this is set Form_Resize returns at once, so the size changes below do not each lay
        // out a window that is not ready.
        vLoading_ = true;
        const float minWidth = b->CALLBACK()->PREVIEW ? 12500.0F : 9285.0F;
        if (Width() < minWidth) setWidth(minWidth);
        // The window opens at least 6810 high, though Form_Resize later lets it shrink to 5340.
        if (Height() < 6810.0F) setHeight(6810.0F);
        // Held back on failure so that the next line is reached; with vLoading_ left set the
        // window would not be laid out again.
        folderform::quietly([&] { b->POSITION()->APPLY(self(), false); });
        vLoading_ = false;
      },
      [&] {
        kavrin::ctl_CmdBar& bar = bar_Buttons();
        bar.letbutOk(true);
        bar.letbutAbort(true);
        // The help button appears only if the caller supplied a handler for it.
        bar.letbutHelp(b->CALLBACK()->HELP != nullptr);
        bar.letbutPrev(false);
        bar.letbutNext(false);
        bar.letStyle(kavrin::ID_CmdBar_Sidebar);
      },
      [&] {
        for (const folderform::ToolButton& t : folderform::kToolButtons) {
          kavrin::ctl_Button& tool = button(t.name);
          tool.setToolTipText(t.tooltip);
          tool.letPICTUREICON(t.icon);
        }
      },
      [&] {
        // The string is split after \xDF because the e that follows is a hex digit. In each entry
        // the part before the bar is the text, and the part after it is the script chooseView
        // compares.
        const std::string large = std::string("Gro\xDF") + "e Symbole|VIEW.LARGE";
        const std::string texts[] = {large, "Kleine Symbole|VIEW.SMALL", "Liste|VIEW.LIST", "Details|VIEW.DETAILS"};
        Array a(VarType::Variant, 0, 3);
        for (int32_t i = 0; i < 4; ++i) a.set(i, Variant(texts[i]));
        Variant entries(std::move(a));
        button("but_View").letDropMenu(mdl_CoreDevWrapper::hMenu()->BUILD(entries));
      },
      [&] {
        kavrin::ctl_Frame& frame = frm_Folder();
        frame.letTEXT("Verf\xFCgbare Ordner");
        frame.letPICTUREICON("Ico\\20\\Computer\\Folders\\Open.ico");
        frame.letFrameMode(1);
      },
      [&] { setIcon(dialog->ICONGET("Ico\\16\\Computer\\Folders\\Open.ico").toObject()); },
      [&] { setCaption(dialog->TITLE.empty() ? std::string("Ordner w\xE4hlen") : dialog->TITLE); },
      [&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); },
  });
  // Abort is the answer from the start; only confirm() changes it to 1.
  dialog->CHOICE = 2;

  // The start folder: item 1, with its final "\", or the documents folder when it is no folder.
  const Ref<stavik::cls_Collection> items = b->FILE()->ITEMS();
  std::string start = items->ITEM(1);
  // A pattern with wildcards is left as it is, since it is not a folder path to be normalised.
  if (!start.empty() && !FolderView::hHasWildcard(start)) start = stavik::cls_StringURL::pathNorm(folderform::fTrim(start));
  bool isFolder = false;
  // A failing test counts as no folder, so an unreachable start leads to the documents folder.
  folderform::quietly([&] { isFolder = !start.empty() && mdl_CoreDevWrapper::hFile()->ISPATH(start); });
  if (!isFolder) start = folderform::documentsFolder();
  view_.defaultFolder = start;
  steps({[&] {
    const auto app = mdl_CoreDevWrapper::hApplication();
    // Without an application object or its folders the three paths are empty; only the user folder
    // gets a replacement below.
    const auto appFolders = app ? app->FOLDERS() : nullptr;
    view_.sharedFolder = appFolders ? appFolders->SHAREDDATA() : std::string();
    view_.userFolder = appFolders ? appFolders->USERDATA() : std::string();
    view_.samplesFolder = appFolders ? appFolders->SAMPLES() : std::string();
  }});
  if (view_.userFolder.empty()) view_.userFolder = folderform::documentsFolder();
  // Comes after the folder paths are set, because the sidebar is filled from sharedFolder and
  // samplesFolder.
  steps({[&] { hBuildCategories(); }});
  steps({[&] {
    const Ref<frm_ResourceFile> resources = frm_ResourceFile::current();
    // The fixed image keys are filled in before view_ is connected, and both happen before the
    // first folder opens, since showView binds its rows to these image lists.
    resources->hFillFixedKeys();
    resources->connect(view_);
  }});
  // Compared without regard to case. The desktop is then opened as the view of that name and not
  // as an ordinary folder.
  if (upper(folderform::fTrim(start)) == upper(folderform::fTrim(folderform::desktopFolder()))) start = "DESKTOP:\\";
  hOpenFolder(start);
  // A leading pattern goes once it has served as the start, but only if another item follows:
  // "C:\*.txt" and "D:\A" leave "D:\A".
  if (items->count() >= 2 && FolderView::hHasWildcard(items->ITEM(1))) items->REMOVE(1);
}

void frm_DialogFolder::Form_Resize() {
  // 1 is the minimised state, which has no inside worth laying out.
  if (vLoading_ || WindowState() == 1) return;
  const float p5x = std::round(pixelsX(5));
  const float p5y = std::round(pixelsY(5));
  const float minWidth = block()->CALLBACK()->PREVIEW ? 12500.0F : 9285.0F;
  if (Width() < minWidth) {
    // Returns without laying out, as the corrected width brings a resize of its own; the height
    // below works the same way.
    setWidth(minWidth);
    return;
  }
  if (Height() < 5340.0F) {
    setHeight(5340.0F);
    return;
  }
  float catW = 0, innerW = 0, innerH = 0;
  // The order matters: the frame takes the space left by sidebar and buttons, the button box hangs
  // on the frame's right edge, the path box ends at the button box, and the columns need the
  // list's final width.
  steps({
      [&] { catW = cat_Folder().Width(); },
      [&] { innerW = ScaleWidth() - catW - bar_Buttons().Width(); },
      [&] { innerH = ScaleHeight() - control<forms::Control>("bar_Status").Height(); },
      [&] {
        kavrin::ctl_Frame& f = frm_Folder();
        // With 6000 twips between the bars and a margin of 75 the frame becomes 5850 wide. The
        // lower bound 0 keeps a very small window from giving a negative size.
        f.Move(catW + p5x, f.Top(), std::max(innerW - 2 * p5x, 0.0F), std::max(innerH - f.Top() - p5y, 0.0F));
      },
      [&] {
        auto& box = control<forms::Control>("frm_Buttons");
        // A frame of 7425 and a box of 2160 with margins of 75 give 7425 - 2160 - 150 = 5115. The
        // path box, starting at 1680, then gets 5115 - 1680 - 75 = 3360.
        box.setLeft(frm_Folder().Width() - box.Width() - 2 * p5x);
      },
      [&] {
        forms::ImageCombo& path = lst_Folder();
        path.setWidth(std::max(control<forms::Control>("frm_Buttons").Left() - path.Left() - p5x, 0.0F));
      },
      [&] {
        forms::ListView& l = lst_Files();
        l.Move(2 * p5x, l.Top(), std::max(frm_Folder().Width() - 4 * p5x, 0.0F),
               std::max(frm_Folder().Height() - l.Top() - 3 * p5y, 0.0F));
      },
      [&] { hArrangeColumns(); },
  });
}

// ---- commands -----------------------------------------------------------------------------------

void frm_DialogFolder::runCommand(const std::string& pScript) {
  if (isCommand(pScript, "DIALOG.OK();")) {
    // With the focus in the file list OK goes into the selected row; with the focus elsewhere it
    // takes the current folder and closes.
    if (vListFocus) return openSelected();
    return confirm();
  }
  if (isCommand(pScript, "DIALOG.ABORT();")) return abort();
  if (isCommand(pScript, "DIALOG.HELP();")) {
    // Help takes a detour: the command goes to ctl_ReEvent, whose event then calls help().
    if (block()->CALLBACK()->HELP) ctl_ReEvent().letCOMMAND("HELP");
    return;
  }
  // Anything else (the view menu's entries come here too): nothing.
}

void frm_DialogFolder::confirm() {
  std::string chosen = view_.folder();
  if (chosen == "DESKTOP:\\") chosen = folderform::desktopFolder();
  const bool place = chosen.size() >= 3 && chosen.compare(1, 2, ":\\") == 0;
  // Network paths begin with two backslashes. An empty or one-character text is merely unequal
  // here.
  const bool share = chosen.compare(0, 2, "\\\\") == 0;
  if (chosen.empty() || (!place && !share)) {
    // The computer, the network's levels and the favourites are views, not folders.
    mdl_CoreDevWrapper::hDialog()->ERRMSG(folderform::kChooseFolder, "");
    return;
  }
  const auto b = block();
  // Inserted in front, so the caller finds the choice as item 1 and items already there move down
  // by one.
  b->FILE()->ITEMS()->INSERT(chosen, 1);
  b->DIALOG()->CHOICE = 1;
  finish();
}

void frm_DialogFolder::abort() {
  block()->DIALOG()->CHOICE = 2;
  finish();
}

void frm_DialogFolder::finish() {
  // Set before the unload, because Form_QueryUnload would otherwise take this for a closing from
  // outside and overwrite CHOICE with 2.
  closing_ = true;
  unloadForm(forms::vbFormCode);
}

void frm_DialogFolder::help() {
  const ObjectRef handler = block()->CALLBACK()->HELP;
  if (!handler) return;
  folderform::quietly([&] {
    // A handler of the known callback type is called directly, another object by the method's name
    // with the same arguments. A failure in the handler is swallowed and leaves the dialog open.
    if (auto* callback = dynamic_cast<stavik::tmp_Callback*>(handler.get()))
      callback->CALLBACK(self(), "FILE.HELP", Variant(), Variant(), nullptr);
    else
      dispatch::invoke(handler, "CALLBACK", self(), std::string("FILE.HELP"), Variant(), Variant(), ObjectRef());
  });
}

void frm_DialogFolder::Form_QueryUnload(int16_t& /*Cancel*/, int16_t /*UnloadMode*/) {
  // Closed by anything but the form's own commands: the abort road.
  if (!closing_) block()->DIALOG()->CHOICE = 2;
  // A second query before the next load then leaves CHOICE alone. Cancel is not touched, so the
  // closing is not refused here.
  closing_ = true;
}

// Ends the dialog as the abort button does, with CHOICE 2.
void frm_DialogFolder::cancelUnanswered() { abort(); }

// ---- navigation ---------------------------------------------------------------------------------

void frm_DialogFolder::hOpenFolder(const std::string& pFolder, bool pFromCategory) {
  // The sidebar's category is hidden unless the click came from the sidebar itself.
  if (!pFromCategory) folderform::quietly([&] { cat_Folder().CatHide(); });
  // The view works on its own copy of the favourites, so the copy is renewed before the view
  // builds its rows.
  tools_.copyFavoritesTo(view_);
  view_.hGoFolder(pFolder, pFromCategory);
  showView();
}

// Reads the current folder again without moving, for instance after the tools changed something in
// it.
void frm_DialogFolder::hUpdateFolder() {
  tools_.copyFavoritesTo(view_);
  view_.hUpdateFolder(false);
  showView();
}

std::optional<FolderRow> frm_DialogFolder::selectedRow() {
  std::string key;
  folderform::quietly([&] {
    if (const auto item = std::dynamic_pointer_cast<forms::ListItem>(lst_Files().SelectedItem())) key = item->Key();
  });
  if (key.empty()) return std::nullopt;
  // The list knows only keys, so the full row is looked up in view_ and returned as a copy. No
  // selection, or a key view_ no longer has, gives an empty result.
  for (const FolderRow& r : view_.rows())
    if (r.key == key) return r;
  return std::nullopt;
}

void frm_DialogFolder::showView() {
  const Ref<frm_ResourceFile> resources = frm_ResourceFile::current();
  // The path box is refilled only when view_ has built its entries anew, which the counter shows.
  // The number is noted before the filling, so a failed filling is not tried again until the next
  // build.
  if (view_.boxBuilds() != boxBuildsShown_) {
    boxBuildsShown_ = view_.boxBuilds();
    folderform::quietly([&] {
      forms::ImageCombo& box = lst_Folder();
      box.clear();
      box.setImageListObject(resources->img_Icon16().self());
      for (const FolderBoxEntry& e : view_.box()) {
        // Guarded one by one, so an entry the box refuses costs only itself.
        folderform::quietly([&] {
          box.add(Variant::missing(), Variant(e.key), e.text, Variant(e.image), Variant(e.image),
                  Variant(static_cast<int16_t>(e.level)));
        });
      }
      // By key: an entry the box refused leaves a gap in the positions.
      if (view_.boxSelected() >= 0) {
        // boxSelected() counts from 0 and is negative for no selection, whereas the box counts
        // from 1; the key bridges the two.
        const std::string& key = view_.box()[static_cast<size_t>(view_.boxSelected())].key;
        for (int32_t i = 1; i <= box.count(); ++i)
          if (box.item(Variant(i))->Key() == key) box.choose(i);
      }
    });
  }
  folderform::quietly([&] {
    forms::ListView& list = lst_Files();
    const auto items = list.ListItemsObject();
    items->Clear();
    // The image lists are bound before the rows are added, because each row names its icons from
    // them.
    list.setIcons(resources->img_Icon32().self());
    list.setSmallIcons(resources->img_Icon16().self());
    for (const FolderRow& r : view_.rows()) {
      folderform::quietly([&] {
        const Ref<forms::ListItem> item = items->Add(Variant::missing(), Variant(r.key), Variant(r.text),
                                                     Variant(r.icon), Variant(r.smallIcon));
        item->setTag(Variant(r.tag));
        // sub[0] to sub[3] fill the sub-items 1 to 4, which are columns two to five; the first
        // column holds the row's text. Empty texts are skipped.
        for (int16_t i = 0; i < 4; ++i)
          if (!r.sub[i].empty()) item->setSubItems(static_cast<int16_t>(i + 1), r.sub[i]);
        if (r.ghosted) item->setGhosted(true);
      });
    }
  });
}

void frm_DialogFolder::openSelected() {
  std::string target;
  folderform::quietly([&] {
    if (const auto item = std::dynamic_pointer_cast<forms::ListItem>(lst_Files().SelectedItem())) {
      // The tag comes first, so a row can lead somewhere other than its key says; the key serves
      // when the tag is empty.
      target = item->Tag().toString();
      if (target.empty()) target = item->Key();
    }
  });
  if (!target.empty()) hOpenFolder(target);
}

// Shows the view again in either case, whether or not a folder was created.
void frm_DialogFolder::hCreateFolder() {
  view_.hCreateFolder();
  showView();
}

void frm_DialogFolder::chooseView(const std::string& pScript) {
  const std::string script = upper(pScript);
  forms::ListView& list = lst_Files();
  // The numbers 0 to 3 are the ones stored and read back at the next load. An unknown script
  // leaves the view as it is.
  if (script == "VIEW.LARGE") list.setView(0);
  else if (script == "VIEW.SMALL") list.setView(1);
  else if (script == "VIEW.LIST") list.setView(2);
  else if (script == "VIEW.DETAILS") list.setView(3);
  // If storing fails the new view still holds for this window; only the memory of it is lost.
  folderform::quietly([&] {
    mdl_CoreDevWrapper::hReg()->STORE()->LONGVAL(stavik::ID_RegKey_User, folderform::kViewSetting, list.View());
  });
  hArrangeColumns();
}

void frm_DialogFolder::hArrangeColumns() {
  folderform::quietly([&] {
    // Only the details view, 3, shows columns, so the other views are left alone.
    if (lst_Files().View() != 3) return;
    // Five shares that add up to 100; the last, 0, hides the sorting column.
    Variant widths("40,20,20,20,0");
    mdl_CoreDevWrapper::hListView()->HEADERARRANGE(lst_Files().self(), ParamArray(&widths, 1));
  });
}

// Runs at load and again whenever tools_ asks for a rebuilt sidebar. The bar is told to update
// only after its categories are filled in.
void frm_DialogFolder::hBuildCategories() {
  kavrin::ctl_Steps& bar = cat_Folder();
  tools_.fillSidebar(bar.Categories(), block()->FILE()->FOLDERS(), view_.sharedFolder, view_.samplesFolder);
  folderform::quietly([&] { bar.CatUpdate(); });
}

}  // namespace zrv::gorvan
