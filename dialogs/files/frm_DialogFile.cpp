/*
 * Shows the window for opening or saving a file: it writes the form's description as text, ties
 * the controls' events to methods, and turns clicks and typed names into a change of folder or an
 * answer. view_ holds the listing and does the navigation; after a request to it, showListing()
 * copies its folder box and rows into the controls and restarts the icon loader on a copy of the
 * rows. Form_Load() has to give view_ its pattern and folders before the first listing. hOK() and
 * hAbort() write the dialog's CHOICE and switch on a timer that unloads the window.
 */
#include "dialogs/files/frm_DialogFile.h"

#include <cctype>
#include <optional>
#include <vector>

#include "classlib/app/cls_AppFolders.h"
#include "classlib/app/cls_Application.h"
#include "classlib/core/Interfaces.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/PropertyBag.h"
#include "classlib/menus/cls_Menu.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/strings/cls_String.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Connect.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_ReEvent.h"
#include "controls/text/ctl_Label.h"
#include "controls/text/ctl_Steps.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/files/frm_ResourceFile.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/ImageCombo.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

using stavik::cls_Collection;
using FdURL = stavik::cls_StringURL;

namespace {

// The value has its top bit set and does not fit a signed 32-bit literal, so it is written
// unsigned and cast; it arrives as -2147483647.
constexpr int32_t kFdCurrentUser = static_cast<int32_t>(0x80000001u);
constexpr int32_t kFdAnswerNo = 7;
// Smallest window sizes in twips, used by Form_Load(). At 15 twips per pixel 9285 is 619 pixels
// and 6810 is 454.
constexpr float kFdMinWidth = 9285;
constexpr float kFdMinWidthPreview = 12500;
constexpr float kFdMinHeight = 6810;

// Runs a step and drops a std::exception from it. What the step did before the throw stays and the
// rest of the step is skipped, so work that must not hold up other work gets a call of its own.
// Anything that is not a std::exception still passes through. A "return" inside the step leaves
// the step alone, not the method around it.
template <class Step>
void fdQuietly(Step&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// Used to compare paths: blanks and tabs at both ends and the case of letters do not count.
std::string fdTrimUpper(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return upper(text.substr(b, e - b));
}

// A quote inside the text is doubled, so say "hi" is written as "say ""hi""".
std::string fdQuoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// A user control's settings as the description carries them.
std::string fdBag(const std::string& indent, std::initializer_list<std::pair<const char*, Variant>> settings) {
  stavik::PropertyBag b;
  for (const auto& [name, value] : settings) b.WriteProperty(name, value);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = indent + "PropertyBag = bytes(";
  // Every byte becomes two hex digits, 0x1F giving "1F". The unsigned type matters: a signed char
  // above 0x7F would index kHex with a negative number.
  for (unsigned char ch : b.contents()) {
    out += kHex[ch >> 4];
    out += kHex[ch & 15];
  }
  return out + ")\n";
}

// "Begin kind name", the place and the extra lines, then the contained controls.
std::string fdBox(int depth, const std::string& kind, const std::string& name, int left, int top, int width, int height,
                  const std::string& extra = {}, const std::string& inner = {}) {
  // Two blanks per depth. extra and inner go in as they are, so the caller must have indented them
  // already and ended them with a line break.
  const std::string in(static_cast<size_t>(depth) * 2, ' ');
  return in + "Begin " + kind + " " + name + "\n" + in + "  Left = " + std::to_string(left) + "\n" + in +
         "  Top = " + std::to_string(top) + "\n" + in + "  Width = " + std::to_string(width) + "\n" + in +
         "  Height = " + std::to_string(height) + "\n" + extra + inner + in + "End\n";
}

// One step deeper than the box of the same depth: fdLine(2, ...) starts with six blanks, as the
// lines fdBox(2, ...) writes for its place.
std::string fdLine(int depth, const std::string& line) { return std::string(static_cast<size_t>(depth) * 2 + 2, ' ') + line + "\n"; }

std::string fdLabel(int depth, const std::string& name, int left, int top, int width, const std::string& caption,
                    bool bold = false) {
  return fdBox(depth, "Label", name, left, top, width, 195,
               fdLine(depth, "Caption = " + fdQuoted(caption)) + fdLine(depth, "BackStyle = 0") +
                   (bold ? fdLine(depth, "Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)") : std::string()));
}

std::string fdFrame(const std::string& name, int left, int top, int width, int height, const std::string& text,
                    const std::string& icon, const std::string& inner) {
  // Frames stand directly on the form, at depth 1, so their bag is indented by four blanks and
  // their inner controls are built with depth 2.
  return fdBox(1, "ZRV_Kavrin.ctl_Frame", name, left, top, width, height,
               fdBag("    ", {{"Text", Variant(text)},
                              {"PictureIcon", Variant(icon)},
                              {"FrameMode", Variant(int32_t{kavrin::ID_FrameMode_Titlebar})}}),
               inner);
}

// A tool button's entry, used twice: hFileDialogDesign() takes the name and the tip for the
// description, Form_Load() the name and the icon.
struct FdTool {
  const char* name;
  const char* icon;
  const char* tip;
};
// The order here is the order from left to right. The names are also the ones connectControl()
// tests for, so a renamed button loses its click. Some literals are split, as "Zur\xFC" "ck",
// because a hex escape takes in each hex digit that follows and would swallow the "c".
constexpr FdTool kFdTools[] = {
    {"but_Previous", "Ico\\16\\Computer\\Signs\\Previous.ico", ("Zur\xFC" "ck|Back")},
    {"but_NavNext", "Ico\\16\\Computer\\Signs\\Next.ico", "Vor|Next"},
    {"but_FolderUp", "Ico\\16\\Computer\\Folders\\Generic.ico#ico\\20\\abstract\\arrows\\black compact up.ico",
     "Eine Ebene h\xF6her|One level up"},
    {"but_View", "Ico\\16\\Computer\\Windows\\Program Group.ico", "Ansicht \xE4ndern|Change view"},
    {"but_FavoriteAdd", "Ico\\16\\Computer\\Signs\\Favorite.ico#ico\\16\\overlay\\new.ico",
     "Diesen Ordner als Favoriten hinzuf\xFCgen|Add this foldre to my favorites"},
    {"but_Tool", "Ico\\20\\Tools\\Generic.ico", "Werkzeuge (Neuer Ordner...)|Tools (New folder...)"},
};

// The first header belongs to a row's text and the other four to its sub-items 1 to 4, which
// showRows() fills from sub[0] to sub[3]. The last holds the sort key and gets no width in
// hSizeColumns().
constexpr const char* kFdColumns[] = {"Dateiname", ("Gr\xF6\xDF" "e"), "Typ", "Ge\xE4ndert am", "Sortierung"};

std::string fdLocal(const char* german, const char* english) { return DialogForm::localText(german, english); }

// The comma expression runs registerForm() while static objects are being set up and then gives
// the constant its value; the constant itself is not read.
[[maybe_unused]] const bool kFileDialogRegistered =
    (registerForm("frm_DialogFile", [] { return ObjectRef(make<frm_DialogFile>()); }), true);

}  // namespace

// Builds the description the constructor hands to DialogForm. Places and sizes are starting values
// in twips, with contained controls measured from their container. hLayout() later moves the
// frames and stretches the list.
std::string hFileDialogDesign() {
  std::string tools;
  int left = 0;
  for (const FdTool& t : kFdTools) {
    // The buttons start from the control's own defaults; their pictures are set as the window
    // loads.
    tools += fdBox(3, "ZRV_Kavrin.ctl_Button", t.name, left, 0, 375, 375, fdLine(3, "ToolTipText = " + fdQuoted(t.tip)));
    // After the loop left is the total width, 6 times 375 or 2250, and serves below as the width
    // of the frm_Buttons box.
    left += 375;
  }
  std::string columns;
  for (size_t i = 0; i < std::size(kFdColumns); ++i)
    columns += "      Begin ColumnHeader col_Files" + std::to_string(i + 1) + "\n        Text = " + fdQuoted(kFdColumns[i]) +
               "\n      End\n";
  const std::string folderInner =
      fdLabel(2, "Label1", 120, 420, 900, "Suche in:|Search in:") +
      fdBox(2, "MSComctlLib.ImageCombo", "lst_Folder", 1080, 360, 2340, 315) +
      fdBox(2, "PictureBox", "frm_Buttons", 3480, 330, left, 375,
            fdLine(2, "BorderStyle = 1") + fdLine(2, "BackColor = &H8000000F&"), tools) +
      fdLabel(2, "lab_SearchFor", 120, 840, 900, "&Suche nach:|Search for:") +
      fdBox(2, "ComboBox", "txt_SearchFor", 1080, 780, 4635, 315, fdLine(2, "Style = 1")) +
      fdBox(2, "ListView", "lst_Files", 120, 1200, 5595, 3960,
            fdLine(2, "View = 2") + fdLine(2, "HideSelection = False") + fdLine(2, "LabelEdit = 1") +
                fdLine(2, "MousePointer = 99"),
            columns) +
      fdBox(2, "ZRV_Kavrin.ctl_Label", "lab_FileCount", 120, 5220, 5595, 315,
            fdBag("      ", {{"TEXT", Variant(std::string("Verzeichnis wird aufgelistet|Listing folder conentens"))}}));
  const std::string fileInner =
      fdLabel(2, "Label2", 120, 420, 3615, "Dateiname:|Filename:", true) +
      fdBox(2, "ComboBox", "txt_Filename", 120, 660, 3615, 315, fdLine(2, "Style = 0")) +
      fdLabel(2, "Label3", 120, 1080, 3615, "Dateityp:|Filetype:") +
      fdBox(2, "ComboBox", "lst_Filter", 120, 1320, 3615, 315, fdLine(2, "Style = 2")) +
      fdLabel(2, "Label4", 120, 1740, 3615, "Kurzinfos:|Quick info:") +
      fdBox(2, "Label", "lab_FileInfo", 120, 1980, 3615, 435,
            fdLine(2, "Caption = \"\"") + fdLine(2, "BackStyle = 0") + fdLine(2, "WordWrap = True"));
  const std::string previewInner = fdBox(2, "PictureBox", "pic_Preview", 120, 420, 3615, 2640,
                                         fdLine(2, "ScaleMode = 3") + fdLine(2, "AutoRedraw = True") +
                                             fdLine(2, "BorderStyle = 0"));
  std::string d = "ZRVFORM 1\nBegin Form frm_DialogFile\n  Caption = " + fdQuoted("Datei \xF6" "ffnen|Open file") +
                  "\n  MinButton = False\n  ShowInTaskbar = False\n  StartUpPosition = 3\n  BackColor = &H80000005&\n"
                  "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 12540\n  Height = 6285\n";
  d += "  Begin ZRV_Kavrin.ctl_StatusBar bar_Status\n    Align = 2\n    Height = 120\n" +
       fdBag("    ", {{"Text", Variant(std::string())}}) + "  End\n";
  d += "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Align = 4\n    Width = 1455\n" +
       fdBag("    ", {{"ButOK", Variant(true)},
                      {"ButAbort", Variant(true)},
                      {"ButHelp", Variant(true)},
                      {"ButPrev", Variant(false)},
                      {"ButNext", Variant(false)},
                      {"Orientation", Variant(int32_t{kavrin::ID_CmdBar_Sidebar})},
                      {"FixedSize", Variant(true)}}) +
       "  End\n";
  d += fdBox(1, "ZRV_Kavrin.ctl_Steps", "cat_Folder", 0, 0, 1215, 5880, fdBag("    ", {{"CatTabHeight", Variant(int32_t{50})}}));
  d += fdFrame("frm_Folder", 1275, 60, 5835, 5640, "Ordnerinhalt|Folder contents", "Ico\\20\\Computer\\Folders\\Open.ico",
               folderInner);
  // This frame and the preview frame start at the same place. hLayout() parts them, or hides the
  // preview when the caller gave no PREVIEW handler.
  d += fdFrame("frm_File", 7170, 60, 3855, 2520, "Gew\xE4hlte Datei|Selected file", "Ico\\20\\Computer\\Signs\\New.ico",
               fileInner);
  d += fdFrame("frm_Preview", 7170, 60, 3855, 3060, "Vorschau|Preview", "Ico\\20\\Computer\\Signs\\Search.ico",
               previewInner);
  d += fdBox(1, "ZRV_Kavrin.ctl_Executor", "ctl_Executor", 0, 0, 420, 420);
  d += fdBox(1, "ZRV_Kavrin.ctl_ReEvent", "ctl_ReEvent", 480, 0, 420, 420);
  // Both timers start switched off. The 20 is the number in IconLoader::kInterval, and the two
  // should be changed together.
  d += "  Begin Timer tmr_Unload\n    Interval = 100\n    Enabled = False\n  End\n"
       "  Begin Timer tmr_IconLoad\n    Interval = 20\n    Enabled = False\n  End\nEnd\n";
  // Lines end as the description writer ends them, so that the text saves back unchanged.
  std::string out;
  out.reserve(d.size() + d.size() / 16);
  for (char ch : d) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Works out where a typed name leads without touching the window: first a folder to enter, then
// what to do there with the last part. What exists is asked through pIsFolder alone. With base
// "C:\Work\" the name "Sub\a.txt" gives firstFolder "C:\Work\Sub\" and the file "a.txt" if Sub is
// a folder.
TypedRoute hRouteTyped(const std::string& pBase, const std::string& pName,
                       const std::function<bool(const std::string&)>& pIsFolder) {
  TypedRoute route;
  // Only a letter and a colon name a drive; what else resolves to "x:\\" is no place.
  auto placed = [&](const std::string& path) {
    const bool drivePath = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                           path[2] == '\\';
    // Below a network folder, its relative names stay on the network.
    const bool networkPath = pBase.rfind("\\\\", 0) == 0 && path.rfind("\\\\", 0) == 0;
    return (drivePath || networkPath) && pIsFolder(path);
  };
  // Slashes are turned before the name is split, so "Sub/a.txt" is cut in the same place as
  // "Sub\a.txt".
  std::string name = pName;
  for (char& ch : name)
    if (ch == '/') ch = '\\';
  // 4. Drive, folder and file parts. A drive without a folder ("C:report.txt") names the drive's
  // root, and its file part is what follows the colon.
  std::string drive = FdURL::drive(name);
  // What remains is a letter with one more character, or nothing, so a longer prefix is not
  // treated as a drive further down.
  if (drive.size() != 2 || !std::isalpha(static_cast<unsigned char>(drive[0]))) drive.clear();
  std::string folderPart = FdURL::path(name);
  std::string filePart = FdURL::file(name);
  if (folderPart.empty() && !drive.empty()) {
    folderPart = drive + "\\";
    if (filePart.rfind(drive, 0) == 0) filePart = filePart.substr(drive.size());
  }
  // "." names the folder it stands in; left in, it would become a folder name of its own.
  {
    std::string kept;
    size_t from = 0;
    // Copies the folder part piece by piece and leaves out the "." pieces: "a\.\b\" becomes
    // "a\b\". A part that ends in a backslash stops the loop, as from then equals the size.
    while (from < folderPart.size()) {
      const size_t cut = folderPart.find('\\', from);
      const std::string piece = folderPart.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
      if (piece != ".") kept += piece + (cut == std::string::npos ? "" : "\\");
      if (cut == std::string::npos) break;
      from = cut + 1;
    }
    if (kept.empty() && !folderPart.empty()) kept = ".\\";
    // A part made of dots alone, such as ".\", ends up empty, so step 5 is passed over and the
    // name is read against pBase.
    folderPart = kept == ".\\" ? std::string() : kept;
  }
  std::string base = pBase;
  // 5. A folder part that names a folder is gone to first; one that names none is left out.
  if (!folderPart.empty()) {
    const std::string target = FdURL::trace(base, folderPart);
    if (placed(target)) {
      route.firstFolder = target;
      // The later steps are read against the folder just reached. If the folder part named no
      // folder, base stays at pBase and "nowhere\a.txt" goes on as "a.txt" there.
      base = target;
    }
  }
  // 6.
  if (filePart.empty() || filePart == "." || filePart == "..") {
    // ".." above the folder reached is a folder of its own, unless the folder is a root.
    if (filePart == "..") {
      const std::string up = FdURL::trace(base, "..\\");
      // At a root ".." leads back to the root itself; the comparison notices that, and the route
      // then carries no target.
      if (placed(up) && upper(up) != upper(base)) {
        route.kind = TypedRoute::Folder;
        route.target = up;
      }
    }
    return route;
  }
  // 7. The name of a folder in the folder reached.
  const std::string asFolder = FdURL::trace(base, filePart + "\\");
  // The folder name is tried before the wildcard test. A name that resolves back to the base is
  // not a move, so it falls through to the last step.
  if (placed(asFolder) && upper(asFolder) != upper(base)) {
    route.kind = TypedRoute::Folder;
    route.target = asFolder;
    return route;
  }
  // 8. A pattern.
  route.kind = FolderView::hHasWildcard(filePart) ? TypedRoute::Pattern : TypedRoute::File;
  route.target = filePart;
  return route;
}

// ---- the form -----------------------------------------------------------------------------------

ZRV_CLASS(frm_DialogFile, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.propSet("vConnect", &frm_DialogFile::vConnect, &frm_DialogFile::setvConnect);
}

// Gives view_ its ways to reach the window, so it can clear the preview, set the name box or ask
// for a text without knowing the controls. They are in place before Form_Load() makes the first
// listing.
frm_DialogFile::frm_DialogFile() : DialogForm(hFileDialogDesign()) {
  view_.clearPreview = [this] { hClearPreview(); };
  view_.setFilename = [this](const std::string& name) { fdQuietly([&] { txt_Filename().setText(name); }); };
  view_.clearSearch = [this] {
    // Setting the text raises Change, and searchChange() returns at once while vUpdating is true.
    // The quiet call between the two assignments lets the flag drop again even if setText()
    // throws.
    vUpdating = true;
    fdQuietly([&] { txt_SearchFor().setText(""); });
    vUpdating = false;
  };
  view_.showMessage = [](const std::string& message) {
    fdQuietly([&] { mdl_CoreDevWrapper::hDialog()->ERRMSG(message, "", nullptr, nullptr); });
  };
  view_.askText = [](const std::string& prompt, const std::string& title, const std::string& preset) {
    // Stays empty when the prompt fails, so the caller gets "" in that case.
    std::string answer;
    fdQuietly([&] {
      answer = mdl_CoreDevWrapper::hDialog()->INPBOX(prompt, title, preset,
                                                      Variant(std::string("Ico\\32\\Computer\\Folders\\open.ico")));
    });
    return answer;
  };
}

ObjectRef frm_DialogFile::vConnect() const { return vConnect_; }

void frm_DialogFile::setvConnect(const ObjectRef& pValue) {
  // The object is kept whatever its type, but only a cls_Connect is passed on to setCONNECT().
  vConnect_ = pValue;
  if (auto given = std::dynamic_pointer_cast<stavik::cls_Connect>(pValue)) setCONNECT(given);
}

// The dialog's connection block: the one given through vConnect if it is a cls_Connect, otherwise
// the form's own. The methods below go through here, so both ways of opening the dialog behave
// alike.
Ref<stavik::cls_Connect> frm_DialogFile::block() {
  if (auto given = std::dynamic_pointer_cast<stavik::cls_Connect>(vConnect_)) return given;
  return CONNECT();
}

// Each accessor finds its control by the name in hFileDialogDesign() and by its type. A name or
// kind changed there must be changed here as well.
kavrin::ctl_Steps& frm_DialogFile::cat_Folder() { return control<kavrin::ctl_Steps>("cat_Folder"); }
forms::ImageCombo& frm_DialogFile::lst_Folder() { return control<forms::ImageCombo>("lst_Folder"); }
forms::ListView& frm_DialogFile::lst_Files() { return control<forms::ListView>("lst_Files"); }
forms::ComboBox& frm_DialogFile::txt_SearchFor() { return control<forms::ComboBox>("txt_SearchFor"); }
forms::ComboBox& frm_DialogFile::txt_Filename() { return control<forms::ComboBox>("txt_Filename"); }
forms::ComboBox& frm_DialogFile::lst_Filter() { return control<forms::ComboBox>("lst_Filter"); }
forms::Label& frm_DialogFile::lab_FileInfo() { return control<forms::Label>("lab_FileInfo"); }
kavrin::ctl_Label& frm_DialogFile::lab_FileCount() { return control<kavrin::ctl_Label>("lab_FileCount"); }
forms::PictureBox& frm_DialogFile::pic_Preview() { return control<forms::PictureBox>("pic_Preview"); }
kavrin::ctl_Frame& frm_DialogFile::frm_Preview() { return control<kavrin::ctl_Frame>("frm_Preview"); }
kavrin::ctl_CmdBar& frm_DialogFile::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }
kavrin::ctl_Button& frm_DialogFile::but_View() { return control<kavrin::ctl_Button>("but_View"); }
kavrin::ctl_Executor& frm_DialogFile::ctl_Executor() { return control<kavrin::ctl_Executor>("ctl_Executor"); }
kavrin::ctl_ReEvent& frm_DialogFile::ctl_ReEvent() { return control<kavrin::ctl_ReEvent>("ctl_ReEvent"); }
forms::Timer& frm_DialogFile::tmr_Unload() { return control<forms::Timer>("tmr_Unload"); }
forms::Timer& frm_DialogFile::tmr_IconLoad() { return control<forms::Timer>("tmr_IconLoad"); }

// Ties the events of one control to the form, chosen by the control's name; a name not listed gets
// no handler. Events of special controls are reached through a dynamic_cast, and a control of
// another type is passed over.
void frm_DialogFile::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "ctl_Executor") {
    if (auto* e = dynamic_cast<kavrin::ctl_Executor*>(&pControl))
      handle(e->EXECUTE, [this](std::string& pCommand) { command(pCommand); });
  } else if (name == "ctl_ReEvent") {
    if (auto* q = dynamic_cast<kavrin::ctl_ReEvent*>(&pControl))
      handle(q->EXECUTE, [this](bool& rDone, std::string& pCommand) { deferred(rDone, pCommand); });
  } else if (name == "tmr_Unload") {
    if (auto* t = dynamic_cast<forms::Timer*>(&pControl))
      handle(t->Tick, [this] {
        // A refused unload leaves the timer on, so the next tick tries again.
        fdQuietly([&] { unloadForm(forms::vbFormCode); });
      });
  } else if (name == "tmr_IconLoad") {
    if (auto* t = dynamic_cast<forms::Timer*>(&pControl)) handle(t->Tick, [this] { fdQuietly([&] { hIconLoad(); }); });
  } else if (name == "cat_Folder") {
    if (auto* s = dynamic_cast<kavrin::ctl_Steps*>(&pControl))
      handle(s->CatChanged, [this](int32_t pNewCategory) {
        // The number counts from 1 and is used directly as an index into vSidebar. This holds
        // because hBuildSidebar() adds the categories in the order of vSidebar.
        if (pNewCategory <= 0 || !vSidebar) return;
        fdQuietly([&] {
          const auto entry = vSidebar->ITEM(Variant(pNewCategory));
          if (entry) hGoFolder(entry->ID(), true);
        });
      });
  } else if (name == "but_Previous" || name == "but_NavNext" || name == "but_FolderUp" || name == "but_FavoriteAdd" ||
             name == "but_Tool") {
    // One handler serves five buttons. name is captured as a copy, since the variable outside is a
    // reference to the control's own string.
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->Clicked, [this, name] {
        fdQuietly([&] {
          // This and the next location are orders rather than folders; hGoFolder() hands them to
          // view_ unchanged.
          if (name == "but_Previous") hGoFolder("PREVIOUS:\\");
          else if (name == "but_NavNext") hGoFolder("NEXT:\\");
          else if (name == "but_FolderUp") {
            if (!vParent().empty()) hGoFolder(vParent());
          } else if (name == "but_FavoriteAdd") hAddFavorite();
          else hToolMenu(false);
        });
      });
  } else if (name == "but_View") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->EXECUTE, [this](std::string& pScript) { viewChoice(pScript); });
  } else if (name == "lst_Files") {
    if (auto* l = dynamic_cast<forms::ListView*>(&pControl)) {
      handle(l->ItemClick, [this](Ref<forms::ListItem> pRow) { rowClick(pRow); });
      handle(l->ColumnClick, [this](Ref<forms::ColumnHeader> pHeader) {
        fdQuietly([&] { mdl_CoreDevWrapper::hListView()->AUTOSORT(lst_Files().self(), pHeader->Index()); });
      });
      handle(l->DblClick, [this] { openSelected(); });
      handle(l->KeyPress, [this](int16_t& pKey) {
        // Key 8 is Backspace and goes one folder up; where there is no parent the key does nothing
        // here.
        if (pKey == 8 && !vParent().empty()) hGoFolder(vParent());
      });
      // hOK() reads this flag: while the list has the focus, OK opens the selected row instead of
      // taking the name box.
      handle(l->GotFocus, [this] { vListFocus = true; });
      handle(l->LostFocus, [this] { vListFocus = false; });
      handle(l->MouseDown, [this](int16_t pButton, int16_t, float pX, float pY) {
        if (pButton != 2) return;
        fdQuietly([&] {
          forms::ListView& list = lst_Files();
          const auto hit = std::dynamic_pointer_cast<forms::ListItem>(list.HitTest(pX, pY));
          // The row under the pointer is selected before the menu opens, because the tools ask for
          // the selected row. A click beside the rows takes the selection away, and the menu is
          // told that no item was hit.
          if (hit) hit->setSelected(true);
          else if (auto current = std::dynamic_pointer_cast<forms::ListItem>(list.SelectedItem()))
            current->setSelected(false);
          hToolMenu(hit != nullptr);
        });
      });
      handle(l->MouseMove, [this](int16_t, int16_t, float pX, float pY) {
        fdQuietly([&] {
          forms::ListView& list = lst_Files();
          // 99 selects the custom pointer, the hand that Form_Load() sets as MouseIcon, and 0 the
          // default one. The pointer is written only when it changes, not on every mouse move.
          const int16_t wanted = list.HitTest(pX, pY) ? 99 : 0;
          if (list.MousePointer() != wanted) list.setMousePointer(wanted);
        });
      });
    }
  } else if (name == "lst_Filter") {
    handle(pControl.Click, [this] { filterClick(); });
  } else if (name == "lst_Folder") {
    handle(pControl.Click, [this] { folderBoxClick(); });
    handle(pControl.KeyPress, [this](int16_t& pKey) {
      if (pKey == 8 && !vParent().empty()) hGoFolder(vParent());
    });
  } else if (name == "txt_Filename") {
    handle(pControl.Click, [this] { filenameClick(); });
  } else if (name == "txt_SearchFor") {
    handle(pControl.Change, [this] { searchChange(); });
    handle(pControl.KeyDown, [this](int16_t& pKeyCode, int16_t) {
      // Key code 40 is the down arrow: it leads from the search box into the list and treats the
      // first row as clicked, so the name box and the preview follow.
      if (pKeyCode != 40) return;
      fdQuietly([&] {
        forms::ListView& list = lst_Files();
        if (list.count() == 0) return;
        const Ref<forms::ListItem> first = list.ListItemsObject()->Item(Variant(int32_t{1}));
        first->setSelected(true);
        list.SetFocus();
        rowClick(first);
      });
    });
  }
}

// ---- start --------------------------------------------------------------------------------------

void frm_DialogFile::Form_Load() {
  // Prepares the window in the order written, and later steps use what earlier ones set. The
  // filter, the folders and the shared pictures must be ready before the first hGoFolder(). The
  // entries of ITEMS() are tidied after that listing, and the name box is filled last from what
  // remains.
  const Ref<stavik::cls_Connect> b = block();
  const Ref<stavik::cls_ConnectDialog> dialog = b->DIALOG();
  const bool preview = b->CALLBACK()->PREVIEW != nullptr;
  const bool help = b->CALLBACK()->HELP != nullptr;
  // localText() returns one of its two arguments, so the "1" shows that the German one was picked.
  // The flag is set before the steps because wireTools(), first reached through hLoadFavorites(),
  // copies it to the tools and the loader just once.
  view_.german = localText("1", "0") == "1";
  steps({
      [&] { tmr_Unload().setEnabled(false); },  // 1.
      [&] {
        for (const FdTool& t : kFdTools)
          fdQuietly([&] {
            auto& button = control<kavrin::ctl_Button>(t.name);
            button.letTEXT("");
            button.letPICTUREICON(t.icon);
          });
      },
      [&] { localizeForm(); },
      [&] { hLoadFavorites(); },
      [&] {
        auto& holder = control<forms::PictureBox>("frm_Buttons");
        holder.setBorderStyle(0);
        holder.setWidth(holder.Width() - 5 * forms::screenObject()->TwipsPerPixelX());
      },
      [&] { lst_Files().setMouseIcon(mdl_CoreDevWrapper::hResource()->ITEM("Cur\\Hand Up.ico", 0, true, true).toObject()); },
      [&] {
        // Reads the view that viewChoice() stored under the same setting.
        const int32_t stored = mdl_CoreDevWrapper::hReg()->READ()->LONGVAL(kFdCurrentUser, kViewSetting, 2);
        lst_Files().setView(static_cast<int16_t>(stored));
      },
      [&] {  // 7.
        // Form_Resize() and hLayout() do nothing while this is set, so the changes of size below
        // do not each lay out a window that is still being prepared.
        vLoading = true;
        fdQuietly([&] {
          // The window is only ever widened or heightened here; a larger one keeps its size until
          // the stored position is applied.
          const float minWidth = preview ? kFdMinWidthPreview : kFdMinWidth;
          if (Width() < minWidth) setWidth(minWidth);
          if (Height() < kFdMinHeight) setHeight(kFdMinHeight);
          b->POSITION()->APPLY(self(), false);
        });
        vLoading = false;
      },
      [&] {
        if (!help) bar_Buttons().letbutHelp(false);
      },
      [&] {
        const bool german = view_.german;
        // Each entry is a caption and a command parted by "|". The command is what viewChoice()
        // compares when the drop menu reports a choice.
        std::vector<std::string> entries =
            german ? std::vector<std::string>{"Gro\xDF" "e Symbole|VIEW.LARGE", "Kleine Symbole|VIEW.SMALL", "Liste|VIEW.LIST",
                                              "Details|VIEW.DETAILS"}
                   : std::vector<std::string>{"Large symbols|VIEW.LARGE", "Small symbols|VIEW.SMALL", "List view|VIEW.LIST",
                                              "Details|VIEW.DETAILS"};
        Array a(VarType::Variant, 0, static_cast<int32_t>(entries.size()) - 1);
        for (size_t i = 0; i < entries.size(); ++i) a.set(static_cast<int32_t>(i), Variant(entries[i]));
        Variant array(std::move(a));
        but_View().letDropButton(true);
        but_View().letDropMenu(mdl_CoreDevWrapper::hMenu()->BUILD(array));
      },
      [&] {  // 10.
        const bool open = dialog->MODE == stavik::ID_DialogMode_Load;
        setCaption(open ? fdLocal("Datei \xF6" "ffnen", "Open file") : fdLocal("Datei speichern", "Save file"));
        fdQuietly([&] {
          const Variant icon = dialog->ICONGET(open ? "Ico\\16\\Computer\\Signs\\Load.ico" : "Ico\\16\\Computer\\Signs\\Save.ico");
          setIcon(icon.toObject());
        });
        // Comes last so that a title given by the caller replaces the standard caption.
        if (!dialog->TITLE.empty()) setCaption(dialog->TITLE);
      },
      [&] { dialog->CHOICE = stavik::ID_DialogChoice_Abort; },
      [&] {  // 12. Filters.
        const Ref<cls_Collection> filter = dialog->FILTER();
        forms::ComboBox& box = lst_Filter();
        // The filter collection holds pairs, a caption at each odd place and its pattern right
        // after it. Only the captions go into the box.
        for (int32_t i = 1; i <= filter->count(); i += 2) fdQuietly([&] { box.AddItem(filter->ITEM(i), Variant::missing()); });
        view_.filePattern = "*.*";
        // FILTERINDEX counts from 1: with 2, the second line (ListIndex 1) is chosen and the
        // pattern is item 4. An index out of range takes the first pair, and without filters "*.*"
        // stays.
        const int32_t index = dialog->FILTERINDEX;
        if (index >= 1 && index <= box.ListCount()) {
          box.setListIndex(static_cast<int16_t>(index - 1));
          view_.filePattern = filter->ITEM(2 * index);
        } else if (box.ListCount() > 0) {
          box.setListIndex(0);
          view_.filePattern = filter->ITEM(2);
        }
      },
      [&] {  // 13. Recent files.
        const Ref<cls_Collection> items = b->FILE()->ITEMS();
        for (int32_t i = 1; i <= items->count(); ++i) {
          const std::string item = items->ITEM(i);
          // An entry with a wildcard is a pattern and not a recent file, so it stays out of the
          // name box.
          if (!hHasWildcard(item)) fdQuietly([&] { txt_Filename().AddItem(item, Variant::missing()); });
        }
      },
      [&] {  // 14. The start folder.
        forms::ComboBox& names = txt_Filename();
        // The newest name in the box decides the start folder. With an empty box the first entry
        // of ITEMS() is used, which may be a pattern with a folder in front.
        const std::string first = names.ListCount() > 0 ? names.List(0) : b->FILE()->ITEMS()->ITEM(1);
        std::string folder = FdURL::path(first);
        const Ref<stavik::cls_FileTool> files = mdl_CoreDevWrapper::hFile();
        // A folder that no longer exists, or a name without one, leads to the user's own files.
        if (folder.empty() || !files->ISPATH(folder)) folder = mdl_CoreDevWrapper::hAPI()->FOLDER()->MYFILES();
        view_.defaultFolder = folder;
        startFolder_ = folder;
      },
      [&] {  // 15.
        const Ref<stavik::cls_AppFolders> folders = mdl_CoreDevWrapper::hApplication()->FOLDERS();
        if (folders) {
          view_.sharedFolder = folders->SHAREDDATA();
          view_.userFolder = folders->USERDATA();
          view_.samplesFolder = folders->SAMPLES();
        }
        if (view_.userFolder.empty()) view_.userFolder = mdl_CoreDevWrapper::hAPI()->FOLDER()->MYFILES();
      },
      [&] { hBuildSidebar(); },
      [&] { startShared(); },  // 17.
      [&] {
        const std::string desktop = mdl_CoreDevWrapper::hAPI()->FOLDER()->DESKTOP();
        // When the start folder is the desktop, the named place is listed instead of the plain
        // path. folderBehind() turns that place back into a path when a file is chosen.
        if (!desktop.empty() && fdTrimUpper(startFolder_) == fdTrimUpper(FdURL::pathNorm(desktop))) startFolder_ = "DESKTOP:\\";
      },
      [&] { hGoFolder(startFolder_); },  // 19. The first listing.
      [&] {
        const Ref<cls_Collection> items = b->FILE()->ITEMS();
        // The pattern has served for the start folder by now. It is taken out after the listing,
        // and only if another entry remains, so that step 21 finds a file name at place 1.
        if (items->count() > 1 && hHasWildcard(items->ITEM(1))) items->REMOVE(1);
      },
      [&] {  // 21. The name box.
        const std::string item = b->FILE()->ITEMS()->ITEM(1);
        if (dialog->MODE == stavik::ID_DialogMode_Load) {
          // For opening, a name appears only if its file exists; for saving, the proposed name is
          // shown even though there may be no such file yet.
          if (!item.empty() && mdl_CoreDevWrapper::hFile()->EXISTS(item)) txt_Filename().setText(FdURL::file(item));
        } else {
          txt_Filename().setText(FdURL::file(item));
        }
      },
  });
}

void frm_DialogFile::startShared() {
  // The image lists belong to this shared form and not to the dialog. The callback below captures
  // the reference by value, which keeps the form alive as long as view_ holds the callback.
  const Ref<frm_ResourceFile> shared = frm_ResourceFile::current();
  shared->hFillFixedKeys();
  shared->connect(view_);
  // A program's own icon: counted, and its first icon drawn into both lists under its key.
  view_.iconCount = [](const std::string& file) {
    // Stays 0 when the count fails, so such a program counts as one without icons.
    int count = 0;
    fdQuietly([&] {
      count = static_cast<int>(dispatch::invoke(mdl_CoreDevWrapper::hGraphics()->FILES(), "ICONCOUNT", file).toLong());
    });
    return count;
  };
  view_.addOwnIcon = [shared](const std::string& key, const std::string& file) {
    fdQuietly([&] {
      const Variant picture = dispatch::invoke(mdl_CoreDevWrapper::hGraphics()->FILES(), "ICONEXTRACT", file, int32_t{0}, true);
      // The two lists are filled in separate quiet calls, so a refusal by one does not keep the
      // picture out of the other.
      fdQuietly([&] { shared->img_Icon32().add(Variant::missing(), Variant(key), picture.toObject()); });
      fdQuietly([&] { shared->img_Icon16().add(Variant::missing(), Variant(key), picture.toObject()); });
    });
  };
}

// Cancel is left untouched, so the dialog does not hold the window open. The loader's timer goes
// off first, so that it does not go on filling rows of a window that is closing.
void frm_DialogFile::Form_QueryUnload(int16_t& /*Cancel*/, int16_t /*UnloadMode*/) {
  // The close box, like every other way out, leaves the answer as it stands (2 unless OK chose).
  fdQuietly([&] { tmr_IconLoad().setEnabled(false); });
}

void frm_DialogFile::Form_Resize() {
  if (vLoading) return;
  fdQuietly([&] { hLayout(); });
}

// ---- navigation and listing ---------------------------------------------------------------------

void frm_DialogFile::hGoFolder(const std::string& pFolder, bool pFromSidebar, const std::string& pFilename) {
  // The sidebar is folded unless the request came from it; then its open category should stay as
  // the user chose it.
  if (!pFromSidebar) fdQuietly([&] { cat_Folder().CatHide(); });
  // If the navigation throws, the next line still runs and shows whatever view_ holds, which keeps
  // the window and the listing in step.
  fdQuietly([&] { view_.hGoFolder(pFolder, pFromSidebar, pFilename); });
  showListing();
}

void frm_DialogFile::hUpdateFolder(bool pKeepSearch) {
  fdQuietly([&] { view_.hUpdateFolder(pKeepSearch); });
  showListing();
}

void frm_DialogFile::hCreateFolder() {
  // The number of listings tells whether a folder was really made and listed; if it has not
  // changed, the window is left as it is.
  const int before = view_.listings();
  fdQuietly([&] { view_.hCreateFolder(); });
  if (view_.listings() != before) showListing();
}

void frm_DialogFile::showListing() {
  const Ref<frm_ResourceFile> shared = frm_ResourceFile::current();
  // The folder box is filled again only when view_ has built it anew. shownBoxBuilds_ remembers
  // the build on display, so a mere change of filter need not touch the box.
  if (view_.boxBuilds() != shownBoxBuilds_) {
    shownBoxBuilds_ = view_.boxBuilds();
    fdQuietly([&] {
      forms::ImageCombo& box = lst_Folder();
      box.clear();
      box.setImageListObject(nullptr);
      box.setImageListObject(shared->img_Icon16().self());
      for (const FolderBoxEntry& e : view_.box())
        fdQuietly([&] {
          box.add(Variant::missing(), Variant(e.key), e.text, Variant(e.image), Variant::missing(),
                  Variant(static_cast<int16_t>(e.level)));
        });
      // boxSelected() counts from 0 and the box from 1, hence the added 1.
      box.choose(view_.boxSelected() + 1);
    });
  }
  showRows();
  fdQuietly([&] { lab_FileCount().letTEXT(view_.countLine()); });
  // Must come after showRows(): the loader reports a finished row by its key, and the row has to
  // be in the list by then.
  fdQuietly([&] { restartLoader(); });
}

void frm_DialogFile::showRows() {
  const Ref<frm_ResourceFile> shared = frm_ResourceFile::current();
  forms::ListView& list = lst_Files();
  // The quick info belongs to a row that is about to disappear, so it is emptied together with the
  // list.
  fdQuietly([&] { lab_FileInfo().setCaption(""); });
  list.ListItemsObject()->Clear();
  fdQuietly([&] {
    list.setIcons(shared->img_Icon32().self());
    list.setSmallIcons(shared->img_Icon16().self());
  });
  const Ref<forms::ListViewItems> items = list.ListItemsObject();
  // Rows are added under their key, not by position. rowChanged and the search for the selected
  // row both depend on that key.
  for (const FolderRow& r : view_.rows()) {
    Ref<forms::ListItem> row;
    try {
      row = items->Add(Variant::missing(), Variant(r.key), Variant(r.text), Variant(r.icon), Variant(r.smallIcon));
    } catch (const std::exception&) {
      // A picture the lists do not hold: the row without it.
      fdQuietly([&] { row = items->Add(Variant::missing(), Variant(r.key), Variant(r.text), Variant::missing(), Variant::missing()); });
    }
    // A row refused with and without its picture is left out, and the others still appear.
    if (!row) continue;
    fdQuietly([&] {
      row->setTag(Variant(r.tag));
      // sub counts from 0 and the sub-items from 1, so sub[3], the sort key, becomes sub-item 4.
      for (int16_t i = 0; i < 4; ++i) row->setSubItems(static_cast<int16_t>(i + 1), r.sub[i]);
    });
  }
}

void frm_DialogFile::filterClick() {
  fdQuietly([&] {
    const int16_t line = lst_Filter().ListIndex();
    if (line < 0) return;
    view_.filePattern = block()->DIALOG()->FILTER()->ITEM((line + 1) * 2);
  });
  hUpdateFolder(false);
}

void frm_DialogFile::folderBoxClick() {
  std::string key;
  fdQuietly([&] {
    // The key of a box entry is its location, as showListing() stored it, so it can go straight to
    // hGoFolder().
    if (auto chosen = std::dynamic_pointer_cast<forms::ComboItem>(lst_Folder().SelectedItem())) key = chosen->Key();
  });
  if (!key.empty()) hGoFolder(key);
}

void frm_DialogFile::filenameClick() {
  std::string text;
  fdQuietly([&] { text = txt_Filename().Text(); });
  const std::string folder = FdURL::path(text);
  const std::string file = FdURL::file(text);
  // A recent file chosen from the box leads to its folder, and the bare name goes along for view_
  // to handle: "C:\Work\a.txt" opens "C:\Work\" with "a.txt". Without a folder part only the name
  // is set.
  if (!folder.empty()) hGoFolder(folder, false, file);
  else fdQuietly([&] { txt_Filename().setText(file); });
}

void frm_DialogFile::searchChange() {
  // Leaves out the change made by the dialog itself when view_ empties the search box.
  if (vUpdating) return;
  std::string text;
  fdQuietly([&] { text = txt_SearchFor().Text(); });
  const int before = view_.listings();
  fdQuietly([&] { view_.search(text); });
  // A search that listed again starts from the fresh rows; one that filtered shows fewer rows.
  if (view_.listings() != before) showListing();
  else {
    showRows();
    fdQuietly([&] { lab_FileCount().letTEXT(view_.countLine()); });
    fdQuietly([&] { restartLoader(); });
  }
  if (text.empty() || text == "**" || view_.rows().empty()) return;
  std::string pattern = text;
  if (pattern.front() != '*') pattern.insert(0, "*");
  if (pattern.back() != '*') pattern += "*";
  if (pattern == "**") return;
  fdQuietly([&] {
    // The first match is selected, scrolled into view and treated as clicked, so the name box and
    // the preview follow the typing.
    const Ref<forms::ListItem> first = lst_Files().ListItemsObject()->Item(Variant(int32_t{1}));
    first->setSelected(true);
    first->EnsureVisible();
    rowClick(first);
  });
}

void frm_DialogFile::rowClick(const Ref<forms::ListItem>& pRow) {
  if (!pRow) return;
  // The row is put together from the list and not from view_.rows(), because the loader writes
  // size, type and date into its own copy and into the list. The rows in view_ do not receive
  // them.
  FolderRow row;
  fdQuietly([&] {
    row.text = pRow->Text();
    row.tag = pRow->Tag().toString();
    for (int16_t i = 0; i < 4; ++i) row.sub[i] = pRow->SubItems(static_cast<int16_t>(i + 1));
  });
  fdQuietly([&] { lab_FileInfo().setCaption(FolderView::hQuickInfo(row)); });
  Ref<forms::ListItem> selected;
  fdQuietly([&] { selected = std::dynamic_pointer_cast<forms::ListItem>(lst_Files().SelectedItem()); });
  if (!selected) return;
  hClearPreview();
  fdQuietly([&] {
    const std::string sortKey = selected->SubItems(4);
    // The preview is queued, so the caller's handler runs from deferred() and not in the middle of
    // this click. Only a sort key beginning with "B", a file, asks for one.
    if (!sortKey.empty() && sortKey[0] == 'B' && block()->CALLBACK()->PREVIEW) ctl_ReEvent().ADD("PREVIEW");
  });
  // One selected row (the list keeps MultiSelect off): its text names the file.
  const std::string tag = selected->Tag().toString();
  // A tag ending in a backslash marks a folder, and clicking one leaves a typed file name in
  // place.
  if (tag.empty() || tag.back() != '\\') fdQuietly([&] { txt_Filename().setText(selected->Text()); });
}

void frm_DialogFile::openSelected() {
  Ref<forms::ListItem> selected;
  fdQuietly([&] { selected = std::dynamic_pointer_cast<forms::ListItem>(lst_Files().SelectedItem()); });
  if (!selected) return;
  const std::string tag = selected->Tag().toString();
  // A row with a tag stands for a place to go to. One without a tag is taken as a file and
  // answered through the OK command.
  if (!tag.empty()) {
    hGoFolder(tag);
    return;
  }
  // Both flags keep the two methods from calling each other in a circle: hOK() opens the selected
  // row when the list has the focus or the name box is empty, and that would lead back here. With
  // the focus flag off it reads the name box, and with secondOk_ on it gives up on an empty name.
  vListFocus = false;
  secondOk_ = true;
  fdQuietly([&] { ctl_Executor().DoExecute("DIALOG.OK();"); });
  secondOk_ = false;
}

void frm_DialogFile::hClearPreview() {
  fdQuietly([&] {
    // Paints over the old preview and puts the pen, font and colour back to the form's own, so
    // settings left by the last PREVIEW handler do not carry over into the next drawing.
    forms::PictureBox& p = pic_Preview();
    p.Cls();
    p.Line(0, 0, p.ScaleWidth(), p.ScaleHeight(), Variant(BackColor()), "BF", 0);
    p.letCurrentX(0);
    p.letCurrentY(0);
    p.setFontName(FontName());
    p.setFontSize(FontSize());
    p.setFontBold(false);
    p.setFontItalic(false);
    p.setFontUnderline(false);
    p.setForeColor(ForeColor());
  });
}

void frm_DialogFile::hSizeColumns() {
  fdQuietly([&] {
    forms::ListView& list = lst_Files();
    if (list.View() != forms::lvwReport) return;
    // Shares of the list's width, together 100; the 0 hides the sort key, which must stay in the
    // list for rowClick().
    Variant widths[] = {Variant(std::string("40,20,20,20,0"))};
    mdl_CoreDevWrapper::hListView()->HEADERARRANGE(list.self(), widths);
  });
}

// ---- commands -----------------------------------------------------------------------------------

void frm_DialogFile::command(const std::string& pCommand) {
  // Commands are compared in upper case, and the tools receive that upper-case text too.
  const std::string c = upper(pCommand);
  if (c == "DIALOG.OK();") return hOK();
  if (c == "DIALOG.ABORT();") return hAbort();
  if (c == "DIALOG.HELP();") {
    fdQuietly([&] {
      if (block()->CALLBACK()->HELP) ctl_ReEvent().ADD("HELP");
    });
    return;
  }
  if (c == "SHOWALL") {
    fdQuietly([&] { view_.hShowAll(); });
    showListing();
    return;
  }
  fdQuietly([&] { hToolCommand(c); });
}

void frm_DialogFile::deferred(bool& rDone, const std::string& pCommand) {
  // Set before anything can return or throw, so a request without a handler or a selected row also
  // counts as done and is not kept for another try.
  rDone = true;
  try {
    const Ref<stavik::cls_ConnectCallback> callbacks = block()->CALLBACK();
    ObjectRef handler;
    std::string topic;
    Variant data1 = Variant::missing();
    ObjectRef object;
    // Compared exactly, as this class queues both words in just this spelling.
    if (pCommand == "HELP") {
      handler = callbacks->HELP;
      topic = "FILE.HELP";
    } else if (pCommand == "PREVIEW") {
      // Looked up now and not when the request was queued: the selection may have moved on, and
      // the preview then shows the present row.
      const auto selected = std::dynamic_pointer_cast<forms::ListItem>(lst_Files().SelectedItem());
      if (!selected) return;
      handler = callbacks->PREVIEW;
      topic = "FILE.PREVIEW";
      data1 = Variant(selected->Key());
      object = pic_Preview().self();
    }
    if (!handler) return;
    // A tmp_Callback is called directly; any other object is reached by the method's name through
    // dispatch, with the same five arguments.
    if (auto callback = std::dynamic_pointer_cast<stavik::tmp_Callback>(handler))
      callback->CALLBACK(self(), topic, data1, Variant::missing(), object);
    else
      dispatch::invoke(handler, "CALLBACK", self(), topic, data1, Variant::missing(), object);
  } catch (...) {
    // The caller's handler may fail as it likes; the dialog goes on.
  }
}

void frm_DialogFile::viewChoice(const std::string& pIdentifier) {
  const std::string id = upper(pIdentifier);
  fdQuietly([&] {
    forms::ListView& list = lst_Files();
    if (id == "VIEW.LARGE") list.setView(forms::lvwIcon);
    else if (id == "VIEW.SMALL") list.setView(forms::lvwSmallIcon);
    else if (id == "VIEW.LIST") list.setView(forms::lvwList);
    else if (id == "VIEW.DETAILS") list.setView(forms::lvwReport);
  });
  // The view is read back from the list, so an unknown identifier stores the view already in use.
  // Form_Load() takes it up when the next dialog opens.
  fdQuietly([&] { mdl_CoreDevWrapper::hReg()->STORE()->LONGVAL(kFdCurrentUser, kViewSetting, lst_Files().View()); });
  hSizeColumns();
}

// Gives the folder on disk behind the present location, or "" where there is none. hOK() uses it
// to resolve relative names and to build the full path of the chosen file.
std::string frm_DialogFile::folderBehind() const {
  const std::string& folder = view_.folder();
  const std::string u = upper(folder);
  if (u == "DESKTOP:\\") {
    std::string desktop;
    fdQuietly([&] { desktop = FdURL::pathNorm(mdl_CoreDevWrapper::hAPI()->FOLDER()->DESKTOP()); });
    return desktop;
  }
  if (u == "USER:\\") return view_.userFolder;
  if (u == "SAMPLES:\\") return view_.samplesFolder;
  if (u == "SHARED:\\") return view_.sharedFolder;
  // The computer, the network neighbourhood and the favourites root hold no files.
  if (u.find(":\\") != std::string::npos && !(u.size() >= 3 && u[1] == ':' && u[2] == '\\')) return {};
  // A drive path passes the test above because its ":\" follows a single letter. A network path
  // contains no ":\" at all, and both come back unchanged.
  return folder;
}

void frm_DialogFile::hOK() {
  // Reads the name box from the most special meaning to the plainest: a folder row's caption, a
  // network path, then a route with folder, pattern or file. All but the file end in a new listing
  // with the dialog still open. Only the file reaches the end, where CHOICE is set.
  std::string name;
  fdQuietly([&] { name = txt_Filename().Text(); });
  // 1. Nothing typed, or the list has the focus: the list's open action, once.
  if (name.empty() || vListFocus) {
    // secondOk_ means that openSelected() sent this command itself, so calling it again would not
    // end.
    if (!secondOk_) openSelected();
    return;
  }
  // 2. A folder's caption opens it.
  forms::ListView& list = lst_Files();
  const int32_t rows = list.count();
  for (int32_t i = 1; i <= rows; ++i) {
    Ref<forms::ListItem> row;
    fdQuietly([&] { row = list.ListItemsObject()->Item(Variant(i)); });
    if (!row) continue;
    const std::string key = row->Key();
    // A key ending in a backslash marks a folder. The test runs before any path is read, so
    // captions that are not valid paths can be typed as well.
    if (equalsNoCase(name, row->Text()) && !key.empty() && key.back() == '\\') {
      fdQuietly([&] { txt_Filename().setText(""); });
      // The key is the path upper-cased; the tag, where the row has one, is the same place as the
      // folder spells it, which a case-sensitive file system needs.
      const std::string tag = row->Tag().toString();
      hGoFolder(!tag.empty() && upper(tag) == key ? tag : key);
      return;
    }
  }
  // 3. A network path.
  if (name.rfind("\\\\", 0) == 0) {
    hGoFolder(FdURL::pathNorm(name));
    fdQuietly([&] { txt_Filename().setText(""); });
    return;
  }
  // 4. - 8.
  const Ref<stavik::cls_FileTool> files = mdl_CoreDevWrapper::hFile();
  auto isFolder = [&](const std::string& path) {
    // A question that throws counts as "no folder", and the name is then read as something else
    // instead of stopping the command.
    bool yes = false;
    fdQuietly([&] { yes = !path.empty() && files->ISPATH(path); });
    return yes;
  };
  // Relative parts are read against the folder the location stands for.
  const std::string behind = folderBehind();
  // Named places such as "DESKTOP:\" are replaced by their real folder first. Where there is none,
  // the location itself is the base.
  const TypedRoute route = hRouteTyped(behind.empty() ? vFolder() : behind, name, isFolder);
  // The folder part is entered first, so "Sub\*.txt" sets the pattern within Sub and "Sub\" alone
  // ends with the folder open.
  if (!route.firstFolder.empty()) hGoFolder(route.firstFolder);
  switch (route.kind) {
    case TypedRoute::Nothing:
      return;
    case TypedRoute::Folder:
      hGoFolder(route.target);
      return;
    case TypedRoute::Pattern:
      view_.filePattern = route.target;
      hUpdateFolder(false);
      return;
    case TypedRoute::File:
      break;
  }
  const std::string filePart = route.target;
  // The places without a folder of their own take no file.
  const std::string folder = folderBehind();
  if (folder.empty()) {
    fdQuietly([&] {
      mdl_CoreDevWrapper::hDialog()->ERRMSG(fdLocal("Hier k\xF6nnen Sie keine Datei ausw\xE4hlen!", "You can not choose a file here!"),
                                            "", nullptr, nullptr);
    });
    return;
  }
  // 9., 10.
  fdQuietly([&] { txt_Filename().setText(""); });
  // The parts are joined as they stand, so the folder has to bring its own closing backslash:
  // "C:\Work\" and "a.txt" give "C:\Work\a.txt".
  std::string full = folder + filePart;
  const Ref<stavik::cls_Connect> b = block();
  // 11. Saving.
  if (b->DIALOG()->MODE == stavik::ID_DialogMode_Save) {
    const std::string& defExt = b->FILE()->DEFEXT;
    // The default extension may come with or without its dot: "txt" and ".txt" both turn "report"
    // into "report.txt". A name that already has an extension keeps it.
    if (!defExt.empty() && FdURL::postfix(full).empty()) full += defExt.front() == '.' ? defExt : "." + defExt;
    bool exists = false;
    fdQuietly([&] { exists = files->EXISTS(full); });
    if (b->DIALOG()->WARNING && exists) {
      // Starts as "no", so a question that could not be shown never leads to overwriting.
      int32_t answer = kFdAnswerNo;
      fdQuietly([&] {
        answer = mdl_CoreDevWrapper::hDialog()->CONFIRM(
            fdLocal("Wollen Sie die Datei '", "Do you really want to overwrite file '") + full +
                fdLocal("' wirklich \xFC" "berschreiben?", "'?"),
            fdLocal("Achtung!", "Attention!"), Variant(std::string()), false);
      });
      if (answer == kFdAnswerNo) return;
    }
  }
  // 12. - 14.
  const Ref<cls_Collection> items = b->FILE()->ITEMS();
  // The answer is read from place 1. The file is put in front of the older entries unless it
  // stands there already, compared without regard to case or outer blanks.
  if (fdTrimUpper(full) != fdTrimUpper(items->ITEM(1))) items->INSERT(full, 1);
  b->DIALOG()->CHOICE = stavik::ID_DialogChoice_OK;
  fdQuietly([&] { tmr_IconLoad().setEnabled(false); });
  // The window is unloaded by the timer and not here, so this command can return before its form
  // goes away.
  fdQuietly([&] { tmr_Unload().setEnabled(true); });
}

void frm_DialogFile::hAbort() {
  // The three calls are separate, so the window still closes when the answer cannot be written.
  fdQuietly([&] { block()->DIALOG()->CHOICE = stavik::ID_DialogChoice_Abort; });
  fdQuietly([&] { tmr_IconLoad().setEnabled(false); });
  fdQuietly([&] { tmr_Unload().setEnabled(true); });
}

// ---- the file-dialog tools' procedures ----------------------------------------------------------

void frm_DialogFile::wireTools() {
  // Connects the tools and the loader once. The methods that use them call this first, so it does
  // not matter which of them Form_Load() reaches first. view_.german must already be set, since it
  // is copied only here.
  if (toolsWired_) return;
  toolsWired_ = true;
  tools_.german = view_.german;
  tools_.folder = [this] { return view_.folder(); };
  tools_.parent = [this] { return view_.parent(); };
  tools_.selectedRow = [this]() -> std::optional<FolderRow> {
    std::optional<FolderRow> row;
    fdQuietly([&] {
      const Ref<forms::ListItem> item = std::dynamic_pointer_cast<forms::ListItem>(lst_Files().SelectedItem());
      if (!item) return;
      // The row in view_ is preferred, as it is complete. If the key is not found there, a row is
      // built from what the list shows, without its icon names.
      for (const FolderRow& r : view_.rows())
        if (r.key == item->Key()) {
          row = r;
          return;
        }
      FolderRow r;
      r.key = item->Key();
      r.text = item->Text();
      r.tag = item->Tag().toString();
      for (int16_t i = 0; i < 4; ++i) r.sub[i] = item->SubItems(static_cast<int16_t>(i + 1));
      row = r;
    });
    return row;
  };
  // Every navigation lists the favourites as the stores now hold them.
  tools_.goFolder = [this](const std::string& location) {
    tools_.copyFavoritesTo(view_);
    hGoFolder(location);
  };
  tools_.updateFolder = [this] {
    tools_.copyFavoritesTo(view_);
    hUpdateFolder(false);
  };
  tools_.openSelected = [this] { openSelected(); };
  tools_.createFolder = [this] { hCreateFolder(); };
  tools_.rebuildSidebar = [this] { hBuildSidebar(); };
  tools_.setBusy = [](bool busy) { fdQuietly([&] { forms::screenObject()->setMousePointer(busy ? 11 : 0); }); };

  loader_.german = view_.german;
  // The loader keeps a pointer to this member. restartLoader() replaces the contents and not the
  // vector itself, so the pointer stays valid from one listing to the next.
  loader_.rows = &loaderRows_;
  loader_.setTimer = [this](bool on) { fdQuietly([&] { tmr_IconLoad().setEnabled(on); }); };
  loader_.rowChanged = [this](size_t index) {
    try {
      const FolderRow& r = loaderRows_.at(index);
      // The item is found by key, because a click on a column header may have sorted the list
      // differently from loaderRows_.
      const Ref<forms::ListItem> item =
          std::dynamic_pointer_cast<forms::ListItem>(lst_Files().ListItemsObject()->Item(Variant(r.key)));
      if (!item) return;
      // Pictures and cells are written only where they differ. The loop stops before the sort key,
      // which the loader does not change.
      if (item->Icon().toString() != r.icon) {
        item->setIcon(Variant(r.icon));
        item->setSmallIcon(Variant(r.smallIcon));
      }
      for (int16_t i = 0; i < 3; ++i)
        if (item->SubItems(static_cast<int16_t>(i + 1)) != r.sub[i]) item->setSubItems(static_cast<int16_t>(i + 1), r.sub[i]);
    } catch (const std::exception&) {  // a row the list no longer holds
    }
  };
  frm_ResourceFile::current()->connect(loader_);
}

void frm_DialogFile::restartLoader() {
  wireTools();
  // Copied before start(), which looks for its work in these rows. The loader can then change them
  // without touching the rows in view_.
  loaderRows_ = view_.rows();
  loader_.start();
}

void frm_DialogFile::hLoadFavorites() {
  wireTools();
  tools_.hLoadFavorites();
  // view_ lists the favourites from its own copy, which has to be renewed after each change; the
  // methods below end in the same way.
  tools_.copyFavoritesTo(view_);
}

void frm_DialogFile::hBuildSidebar() {
  wireTools();
  const Ref<stavik::cls_Connect> b = block();
  // A fresh collection for every build. It is filled before the bar is touched, and the numbers
  // CatChanged reports refer to it from then on.
  vSidebar = make<stavik::cls_CmdBarButtons>();
  tools_.fillSidebar(vSidebar, b ? b->FILE()->FOLDERS() : nullptr, view_.sharedFolder, view_.samplesFolder);
  fdQuietly([&] {
    kavrin::ctl_Steps& bar = cat_Folder();
    const Ref<stavik::cls_CmdBarButtons> categories = bar.Categories();
    while (categories->count() != 0) categories->REMOVE(Variant(int32_t{1}), true);
    for (int32_t i = 1; i <= vSidebar->count(); ++i) {
      const Ref<stavik::cls_CmdBarButton> entry = vSidebar->ITEM(Variant(i));
      // Added in the order of vSidebar, so that position n means the same entry in both. The key
      // is the entry's ID, which is also the location hGoFolder() receives.
      categories->add(entry, Variant(entry->ID()));
    }
    bar.CatUpdate();
  });
}

void frm_DialogFile::hAddFavorite() {
  wireTools();
  tools_.hAddFavorite();
  tools_.copyFavoritesTo(view_);
}

void frm_DialogFile::hToolMenu(bool pOnItem) {
  wireTools();
  tools_.hToolMenu(pOnItem);
  // A choice in the menu may have changed the favourites, so view_ gets the present ones.
  tools_.copyFavoritesTo(view_);
}

void frm_DialogFile::hToolCommand(const std::string& pCommand) {
  wireTools();
  tools_.hRunCommand(pCommand);
  tools_.copyFavoritesTo(view_);
}

void frm_DialogFile::hIconLoad() {
  // A tick can still arrive when the loader has nothing to do; the timer is then switched off
  // here.
  if (!loader_.running()) {
    fdQuietly([&] { tmr_IconLoad().setEnabled(false); });
    return;
  }
  loader_.tick();
}

void frm_DialogFile::hLayout() {
  if (vLoading) return;
  const Ref<stavik::cls_Connect> b = block();
  const bool preview = b && b->CALLBACK()->PREVIEW != nullptr;
  // 2. The smallest size; growing brings another pass.
  float width = Width(), height = Height();
  // Used if the screen cannot be asked; 15 twips per pixel is 96 dots per inch.
  float unit = 15;
  fdQuietly([&] { unit = forms::screenObject()->TwipsPerPixelX(); });
  // width and height go in as the present size and come back as the wanted one, which is why they
  // are compared with Width() further down.
  if (FileDialogLayout::tooSmall(width, height, preview, width, height, unit)) {
    // Growing raises Resize again, and that pass lays the window out; a window that cannot grow
    // (held by the screen) is laid out as it is.
    static thread_local bool growing = false;
    if (!growing) {
      growing = true;
      // growing is still true during the pass this brings about, so that pass goes straight on to
      // the layout instead of growing once more.
      fdQuietly([&] {
        if (width != Width()) setWidth(width);
        else setHeight(height);
      });
      growing = false;
      return;
    }
  }
  FileDialogLayout l;
  // All measures are taken before a control moves; compute() then works on numbers alone. Reading
  // and moving by turns would mix old places with new ones.
  fdQuietly([&] {
    l.scaleWidth = ScaleWidth();
    l.scaleHeight = ScaleHeight();
    l.twipsPerPixelX = forms::screenObject()->TwipsPerPixelX();
    l.twipsPerPixelY = forms::screenObject()->TwipsPerPixelY();
    l.barLeftWidth = cat_Folder().Width();
    l.barRightWidth = bar_Buttons().Width();
    l.statusHeight = control<forms::Control>("bar_Status").Height();
    l.preview = preview;
    l.folderTop = control<forms::Control>("frm_Folder").Top();
    l.fileHeight = control<forms::Control>("frm_File").Height();
    l.previewTop = frm_Preview().Top();
    l.pictureLeft = pic_Preview().Left();
    l.pictureTop = pic_Preview().Top();
    l.buttonsWidth = control<forms::Control>("frm_Buttons").Width();
    l.filesTop = lst_Files().Top();
    l.fileFieldsLeft = txt_Filename().Left();
    l.searchLabelWidth = control<forms::Control>("lab_SearchFor").Width();
    l.countHeight = lab_FileCount().Height();
  });
  l.compute();
  layout_ = l;
  // Each control is moved in its own quiet call, so one that refuses keeps its old place and the
  // others still get theirs.
  auto place = [](forms::Control& c, const FileDialogLayout::Rect& r) {
    fdQuietly([&] { c.Move(r.left, Variant(r.top), Variant(r.width), Variant(r.height)); });
  };
  if (preview) {
    place(frm_Preview(), l.previewFrame);
    place(pic_Preview(), l.picture);
  } else {
    fdQuietly([&] { frm_Preview().setVisible(false); });
  }
  place(control<forms::Control>("frm_File"), l.fileFrame);
  fdQuietly([&] { txt_Filename().setWidth(l.fileFieldWidth); });
  fdQuietly([&] { lst_Filter().setWidth(l.fileFieldWidth); });
  place(control<forms::Control>("frm_Folder"), l.folderFrame);
  fdQuietly([&] { control<forms::Control>("frm_Buttons").setLeft(l.buttonsLeft); });
  fdQuietly([&] { lst_Folder().setWidth(l.folderBoxWidth); });
  fdQuietly([&] {
    txt_SearchFor().setWidth(l.searchWidth);
    txt_SearchFor().setLeft(l.searchLeft);
  });
  fdQuietly([&] { control<forms::Control>("lab_SearchFor").setLeft(l.searchLabelLeft); });
  place(lst_Files(), l.files);
  fdQuietly([&] {
    // The count line sits under the list wherever it is placed: on the form, or in the frame.
    forms::Control& count = lab_FileCount();
    FileDialogLayout::Rect r = l.countLine;
    if (count.containerControl() && count.containerControl()->Name() == "frm_Folder") {
      // The computed place counts from the form, but a control inside a frame counts from that
      // frame. With the frame at left 1275, a place of 1395 becomes 120.
      r.left -= l.folderFrame.left;
      r.top -= l.folderFrame.top;
    }
    count.Move(r.left, Variant(r.top), Variant(r.width), Variant(r.height));
  });
  // Comes last, because the column widths are shares of the list's new width.
  fdQuietly([&] { hSizeColumns(); });
}

}  // namespace zrv::gorvan
