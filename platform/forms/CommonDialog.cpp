/*
 * Asks for a file name in a modal form built from a text design, and hands the answer back to the
 * invisible control that opened it. ShowOpen and ShowSave both lead to show(), which makes a
 * CommonDialogForm around the control, runs it and then reads its results. While loading, the form
 * takes its caption, filters and first folder from the control; it keeps the answer in its own
 * fields. accept() is the one place that confirms an answer; however else the form closes,
 * confirmed_ stays false and FileName is left as it was.
 */
#include "platform/forms/CommonDialog.h"

#include <filesystem>
#include <vector>

#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/FileLists.h"
#include "platform/forms/Form.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/StdControls.h"

namespace zrv::forms {

ZRV_CLASS(CommonDialog, "MSComDlg", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  c.prop("CancelError", &CommonDialog::CancelError, &CommonDialog::setCancelError);
  c.prop("DefaultExt", &CommonDialog::DefaultExt, &CommonDialog::setDefaultExt);
  c.prop("DialogTitle", &CommonDialog::DialogTitle, &CommonDialog::setDialogTitle);
  c.prop("Filter", &CommonDialog::Filter, &CommonDialog::setFilter);
  c.prop("FilterIndex", &CommonDialog::FilterIndex, &CommonDialog::setFilterIndex);
  c.prop("FileName", &CommonDialog::FileName, &CommonDialog::setFileName);
  // Declared with a getter alone: the title is worked out from FileName and has no stored value to
  // set.
  c.get("FileTitle", &CommonDialog::FileTitle);
  c.prop("InitDir", &CommonDialog::InitDir, &CommonDialog::setInitDir);
  c.prop("Flags", &CommonDialog::Flags, &CommonDialog::setFlags);
  c.prop("MaxFileSize", &CommonDialog::MaxFileSize, &CommonDialog::setMaxFileSize);
  c.method("ShowOpen", &CommonDialog::ShowOpen);
  c.method("ShowSave", &CommonDialog::ShowSave);
}

namespace {

// The lambda runs during static initialisation, so both names are known to the control factory
// without an explicit call. Either name builds the same class.
[[maybe_unused]] const bool kCommonDialogRegistered = [] {
  auto maker = [] { return std::static_pointer_cast<Control>(make<CommonDialog>()); };
  registerControlClass("CommonDialog", maker);
  registerControlClass("MSComDlg.CommonDialog", maker);
  return true;
}();

struct FilterEntry {
  std::string description;
  std::string pattern;
};

// "Text files|*.txt|All|*.*" -> pairs; a description without a pattern shows every file.
std::vector<FilterEntry> parseFilter(const std::string& filter) {
  std::vector<FilterEntry> out;
  std::vector<std::string> parts;
  size_t start = 0;
  // An empty filter gives no parts and so no entries. The test is <= because a closing bar puts
  // start at filter.size(): "Text|" gives the parts "Text" and "", and substr at the very end is
  // still valid.
  while (start <= filter.size() && !filter.empty()) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // Steps over pairs. With an odd number of parts, as in "Text|*.txt|Rest", the last description
  // stands alone and is paired with "*.*".
  for (size_t i = 0; i < parts.size(); i += 2)
    out.push_back({parts[i], i + 1 < parts.size() && !parts[i + 1].empty() ? parts[i + 1] : "*.*"});
  return out;
}

// Strips spaces and tabs at both ends. Text made of nothing else comes back empty, which accept()
// takes as nothing typed.
std::string dialogTrimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The colon separates too, so "C:a.txt" gives "a.txt". A path that ends in a separator gives an
// empty name.
std::string namePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Keeps the backslash only for a drive root: "C:\a.txt" gives "C:\" while "C:\docs\a.txt" gives
// "C:\docs". Without a slash, "C:a.txt" gives "C:" and a bare "a.txt" gives an empty string, which
// callers read as no folder named.
std::string folderPart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
  return cut == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, cut);
}

// The error_code overloads turn a failed lookup into false instead of an exception, so an
// unreadable path counts as not there. So does a path with no host counterpart.
bool hostExists(const std::string& windowsPath, bool folder) {
  std::error_code ec;
  const std::string host = path::toHost(windowsPath);
  if (host.empty()) return false;
  return folder ? std::filesystem::is_directory(host, ec) : std::filesystem::is_regular_file(host, ec);
}

// The control names here are the ones connectControl() compares and control<T>() looks up, so a
// rename has to be made in both places. Default and Cancel on the two buttons give Enter and Esc
// their meaning. UseMnemonic is off for lblPath so that an ampersand in a folder name is shown as
// it is.
constexpr const char* kDialogDesign = R"(ZRVFORM 1
Begin Form CommonDialogForm
  BorderStyle = 3
  StartUpPosition = 2
  ShowInTaskbar = False
  MinButton = False
  MaxButton = False
  Width = 7305
  Height = 4620
  Begin Label lblFileName
    Caption = "File &name:"
    Left = 120
    Top = 120
    Width = 3000
    Height = 240
  End
  Begin TextBox txtFileName
    Left = 120
    Top = 360
    Width = 3000
    Height = 315
    TabIndex = 0
  End
  Begin FileListBox filFiles
    Left = 120
    Top = 720
    Width = 3000
    Height = 2340
    TabIndex = 1
  End
  Begin Label lblFolders
    Caption = "&Folders:"
    Left = 3300
    Top = 120
    Width = 2400
    Height = 240
  End
  Begin Label lblPath
    Caption = ""
    UseMnemonic = False
    Left = 3300
    Top = 360
    Width = 2400
    Height = 315
  End
  Begin DirListBox dirFolders
    Left = 3300
    Top = 720
    Width = 2400
    Height = 2340
    TabIndex = 2
  End
  Begin Label lblType
    Caption = "List files of &type:"
    Left = 120
    Top = 3180
    Width = 3000
    Height = 240
  End
  Begin ComboBox cboType
    Style = 2
    Left = 120
    Top = 3420
    Width = 3000
    Height = 315
    TabIndex = 3
  End
  Begin Label lblDrives
    Caption = "Dri&ves:"
    Left = 3300
    Top = 3180
    Width = 2400
    Height = 240
  End
  Begin DriveListBox drvDrives
    Left = 3300
    Top = 3420
    Width = 2400
    Height = 315
    TabIndex = 4
  End
  Begin CommandButton cmdOK
    Caption = "OK"
    Default = True
    Left = 5880
    Top = 360
    Width = 1215
    Height = 375
    TabIndex = 5
  End
  Begin CommandButton cmdCancel
    Caption = "Cancel"
    Cancel = True
    Left = 5880
    Top = 840
    Width = 1215
    Height = 375
    TabIndex = 6
  End
End
)";

}  // namespace

// Holds its owner by reference, so the CommonDialog must outlive the form; show() sees to that.
// The public getters carry the result and are read after the modal run has ended.
class CommonDialogForm : public Form {
  ZRV_OBJECT(CommonDialogForm)
 protected:
  bool changesActiveForm() const override { return false; }

 public:
  CommonDialogForm(CommonDialog& owner, bool save) : Form(std::string_view(kDialogDesign)), owner_(owner), save_(save) {}

  bool confirmed() const { return confirmed_; }
  const std::string& chosen() const { return chosen_; }
  int16_t filterIndex() const { return filterIndex_; }
  bool hasFilters() const { return !filters_.empty(); }

  void Form_Load() override {
    setCaption(!owner_.DialogTitle().empty() ? owner_.DialogTitle() : (save_ ? "Save As" : "Open"));
    filters_ = parseFilter(owner_.Filter());
    ComboBox& types = control<ComboBox>("cboType");
    for (const FilterEntry& f : filters_) types.AddItem(f.description, Variant::missing());
    filterIndex_ = owner_.FilterIndex();
    // FilterIndex counts from 1. The control's default of 0, or a number past the last entry,
    // falls back to the first filter: with two filters, 3 becomes 1.
    if (filterIndex_ < 1 || filterIndex_ > static_cast<int16_t>(filters_.size())) filterIndex_ = 1;
    FileListBox& files = control<FileListBox>("filFiles");
    if (!filters_.empty()) {
      files.setPattern(filters_[static_cast<size_t>(filterIndex_ - 1)].pattern);
      // cboType's Click handler returns at once while loading_ is set, so choosing the first entry
      // from code is not taken for a choice by the user.
      loading_ = true;
      types.setListIndex(static_cast<int16_t>(filterIndex_ - 1));
      loading_ = false;
    }
    // The first folder: InitDir, else the folder of the file name given, else the current one.
    DirListBox& dirs = control<DirListBox>("dirFolders");
    const std::string given = owner_.FileName();
    // The first folder that setPath() accepts ends the loop. Empty candidates are passed over, and
    // a refused one lets the next be tried.
    for (const std::string& start : {owner_.InitDir(), folderPart(given)}) {
      if (start.empty()) continue;
      try {
        dirs.setPath(start);
        break;
      } catch (const Error&) {
        // a folder that is not there leaves the current one
      }
    }
    showFolder();
    control<TextBox>("txtFileName").setText(namePart(given));
  }

  void Form_Activate() override { control<TextBox>("txtFileName").SetFocus(); }

  // Hooks handlers up by control name. Controls not named here, such as the labels and the text
  // box, get none and are read when needed.
  void connectControl(Control& c) override {
    const std::string n = c.Name();
    if (n == "cmdOK") {
      handle(c.Click, [this] { accept(); });
    } else if (n == "cmdCancel") {
      handle(c.Click, [this] { unloadForm(vbFormCode); });
    } else if (n == "dirFolders") {
      handle(c.Change, [this] { showFolder(); });
    } else if (n == "drvDrives") {
      // A drive that cannot be opened is reported and the folder list stays where it was.
      // showFolder() then runs in either case, which sets the drive box back to the drive of the
      // folder really shown.
      handle(c.Change, [this] {
        DriveListBox& d = control<DriveListBox>("drvDrives");
        try {
          control<DirListBox>("dirFolders").setPath(d.Drive());
        } catch (const Error& e) {
          MsgBox(e.description(), vbExclamation | vbOKOnly, Variant(Caption()));
        }
        showFolder();
      });
    } else if (n == "cboType") {
      handle(c.Click, [this] {
        if (loading_) return;
        const int16_t i = control<ComboBox>("cboType").ListIndex();
        if (i < 0 || i >= static_cast<int16_t>(filters_.size())) return;
        filterIndex_ = static_cast<int16_t>(i + 1);
        control<FileListBox>("filFiles").setPattern(filters_[static_cast<size_t>(i)].pattern);
      });
    } else if (n == "filFiles") {
      handle(c.Click, [this] { control<TextBox>("txtFileName").setText(control<FileListBox>("filFiles").FileName()); });
      handle(c.DblClick, [this] {
        control<TextBox>("txtFileName").setText(control<FileListBox>("filFiles").FileName());
        accept();
      });
    }
  }

 private:
  // Makes the file list, the path label and the drive box follow dirFolders, which holds the
  // current folder for the whole form. The first two characters of its path, "C:" in "C:\docs",
  // name the drive.
  void showFolder() {
    const std::string folder = control<DirListBox>("dirFolders").Path();
    control<FileListBox>("filFiles").setPath(folder);
    control<Label>("lblPath").setCaption(folder);
    try {
      control<DriveListBox>("drvDrives").setDrive(folder.substr(0, 2));
    } catch (const Error&) {
      // a folder on no listed drive keeps the drive shown
    }
  }

  // Reads the typed text in a fixed order: a mask changes the file list, a folder is opened, and
  // only what is left is taken as a file name. Each refusal returns with the form still open, so
  // the user can correct the text.
  void accept() {
    std::string typed = dialogTrimmed(control<TextBox>("txtFileName").Text());
    if (typed.empty()) return;
    DirListBox& dirs = control<DirListBox>("dirFolders");
    if (typed.find_first_of("*?") != std::string::npos) {
      control<FileListBox>("filFiles").setPattern(typed);
      return;
    }
    // A folder typed (or a path to one) is opened instead of chosen.
    try {
      const std::string folder = files::resolveFolder(typed, dirs.Path());
      dirs.setPath(folder);
      showFolder();
      control<TextBox>("txtFileName").setText("");
      return;
    } catch (const Error&) {
      // not a folder: a file name
    }
    std::string folder = dirs.Path();
    // A folder part in the typed text is resolved against the folder shown; a bare name stays in
    // that folder. For "sub\a.txt" typed in "C:\docs", "sub" is resolved from "C:\docs".
    const std::string typedFolder = folderPart(typed);
    if (!typedFolder.empty()) {
      try {
        folder = files::resolveFolder(typedFolder, dirs.Path());
      } catch (const Error&) {
        MsgBox(typed + "\r\nPath does not exist.\r\nPlease verify the correct path was given.", vbExclamation | vbOKOnly,
               Variant(Caption()));
        return;
      }
    }
    std::string name = namePart(typed);
    // A dot anywhere in the name counts as an extension. DefaultExt works with or without its own
    // dot: "notes" with ".txt" or "txt" becomes "notes.txt", while "notes.v2" is left alone.
    if (name.find('.') == std::string::npos && !owner_.DefaultExt().empty()) {
      std::string ext = owner_.DefaultExt();
      if (ext.front() == '.') ext.erase(0, 1);
      name += "." + ext;
    }
    const std::string full = files::joinFolder(folder, name);
    const bool exists = hostExists(full, false);
    const int32_t flags = owner_.Flags();
    if (!save_ && (flags & cdlOFNFileMustExist) != 0 && !exists) {
      MsgBox(name + "\r\nFile not found.\r\nPlease verify the correct file name was given.", vbExclamation | vbOKOnly,
             Variant(Caption()));
      return;
    }
    if (save_ && exists && (flags & cdlOFNOverwritePrompt) != 0 &&
        MsgBox(full + " already exists.\r\nDo you want to replace it?", vbExclamation | vbYesNo, Variant(Caption())) !=
            vbYes)
      return;
    // The answer has to be stored before the form unloads, since show() reads it as soon as the
    // modal call returns.
    chosen_ = full;
    confirmed_ = true;
    unloadForm(vbFormCode);
  }

  CommonDialog& owner_;
  bool save_;
  std::vector<FilterEntry> filters_;
  int16_t filterIndex_ = 1;
  bool loading_ = false;
  bool confirmed_ = false;
  std::string chosen_;
};

ZRV_CLASS(CommonDialogForm, "VB", ClassKind::NotCreatable, "") { declareFormMembers(c); }

CommonDialog::CommonDialog() {
  setTwipRect(0, 0, 480, 480);
  Control::setVisible(false);
}

void CommonDialog::setFilter(const std::string& value) { filter_ = value; }

// Accepts 1 to 32767; a value outside raises and the old one stays.
void CommonDialog::setMaxFileSize(int32_t value) {
  if (value < 1 || value > 32767) raise(err::InvalidPropertyValue);
  maxFileSize_ = value;
}

std::string CommonDialog::FileTitle() const { return namePart(fileName_); }

void CommonDialog::ShowOpen() { show(false); }
void CommonDialog::ShowSave() { show(true); }

void CommonDialog::show(bool save) {
  // Code run during the modal loop may drop the last outside reference to this control, while the
  // form still refers to it through owner_.
  std::shared_ptr<Object> keep = shared_from_this();
  auto dialog = make<CommonDialogForm>(*this, save);
  dialog->show(true);
  if (dialog->loaded()) dialog->unloadForm(vbFormCode);
  // Copied before the cancel test, so a filter picked in a cancelled dialog is still reported.
  // Without filters the form's index is a mere placeholder and FilterIndex keeps its value.
  if (dialog->hasFilters()) filterIndex_ = dialog->filterIndex();
  if (!dialog->confirmed()) {
    // Raised before fileName_ is assigned, so a caller that traps the error still finds the
    // earlier name.
    if (cancelError_) raise(err::DialogCancelled);
    return;
  }
  fileName_ = dialog->chosen();
}

}  // namespace zrv::forms
