/*
 * Turns the user's style folder into a list and hands the chosen file to the control by late-bound
 * calls; the control itself reads and writes its style. PropertyPage_Initialize must run first,
 * because the other methods reach the list and buttons through accessors that raise until it has
 * filled them. A selection change then runs rebuildList, which sets folder_ and extension_; saving
 * later joins these two with the typed name. Each row keeps its full path in Tag, and loading and
 * deleting work from that, not from the shown name.
 */
#include "controls/foundation/pag_Styles.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/ControlStyles.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/forms/MessageBox.h"

namespace zrv::kavrin {

ZRV_CLASS(pag_Styles, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

namespace {

constexpr const char* kChooseFirst = "W\xE4hlen Sie erst einen Style aus der Liste aus!";

// The file name without folder and without its last two extensions: "Blau.v2.ctl_Button.zrv-csy"
// gives "Blau.v2".
std::string styleName(const std::string& path) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // kept.
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  // The class name and the style extension each count as one extension. A name with fewer dots
  // just loses what it has.
  for (int i = 0; i < 2; ++i) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
  }
  return name;
}

// The local date as "2024-05-17", or an empty text when the file's time can't be read, so one
// unreadable file doesn't stop the list.
std::string modifiedDate(const std::string& path) {
  std::error_code ec;
  std::string host = path::toHost(path);
  // A path without a host mapping is tried as it stands.
  if (host.empty()) host = path;
  const auto when = std::filesystem::last_write_time(host, ec);
  if (ec) return std::string();
  // The file clock may count from another epoch than the system clock, and to_time_t takes only
  // the system clock's own duration, hence both conversions.
  const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(when));
  const std::time_t t = std::chrono::system_clock::to_time_t(system);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Uses the error_code overload, so a file that vanished since the folder was read gives 0 instead
// of an exception.
double fileSize(const std::string& path) {
  std::error_code ec;
  std::string host = path::toHost(path);
  if (host.empty()) host = path;
  const auto size = std::filesystem::file_size(host, ec);
  return ec ? 0.0 : static_cast<double>(size);
}

}  // namespace

pag_Styles::pag_Styles() {
  setCaption("Styles");
  setPageSize(6630, 4770);
}

// Raises ObjectNotSet until PropertyPage_Initialize has created the list.
forms::ListView& pag_Styles::lst_Styles() {
  if (list_ == nullptr) raise(err::ObjectNotSet);
  return *list_;
}

forms::Control& pag_Styles::button(const char* name) {
  for (const auto& [n, c] : buttons_)
    if (n == name) return *c;
  raise(err::ObjectNotSet);
}

void pag_Styles::PropertyPage_Initialize() {
  // The host holds every page's inputs on one form: the page's own names stay page-local.
  const std::string suffix = "_" + std::to_string(reinterpret_cast<uintptr_t>(this));
  forms::Control& back = hPageBack(*this, suffix);
  // Creates one input inside the back frame, with the suffix on its name and the page's font. A
  // null caption leaves Caption untouched, as for the list.
  auto place = [&](const char* progId, const char* name, float left, float top, float width, float height,
                   const char* caption) -> forms::Control& {
    forms::Control& c = addPageControl(progId, std::string(name) + suffix, &back);
    c.Move(left, top, width, height);
    c.setFontName("Tahoma");
    c.setFontSize(8.25f);
    if (caption != nullptr) dispatch::let(c.self(), "Caption", Variant(caption));
    return c;
  };
  forms::Control& label = place("VB.Label", "Label7", 120, 1260, 3000, 255, "Verf\xFCgbare Styles");
  dispatch::let(label.self(), "FontBold", Variant(true));
  // The cast is to a reference, so a control of another type throws here instead of leaving a null
  // list_.
  auto& list = dynamic_cast<forms::ListView&>(place("MSComctlLib.ListView", "lst_Styles", 120, 1560, 4800, 3000, nullptr));
  list_ = &list;
  list.setView(3);  // report
  list.setFullRowSelect(true);
  list.setHideSelection(false);
  // The column order is fixed by rebuildList: the item's text is the name, sub-item 1 the size and
  // sub-item 2 the date.
  list.ColumnHeadersObject()->Add(Variant::missing(), Variant::missing(), Variant("Name"), Variant::missing(),
                                  Variant::missing(), Variant::missing());
  // The literal is split because a hex escape takes every hex digit that follows, and "e" is one.
  list.ColumnHeadersObject()->Add(Variant::missing(), Variant::missing(), Variant("Gr\xF6\xDF" "e"),
                                  Variant::missing(), Variant::missing(), Variant::missing());
  list.ColumnHeadersObject()->Add(Variant::missing(), Variant::missing(), Variant("Datum"), Variant::missing(),
                                  Variant::missing(), Variant::missing());
  const struct {
    const char* name;
    const char* caption;
    const char* tip;
    void (pag_Styles::*action)();
  } buttons[] = {
      {"but_Save", "&Speichern", "Die Einstellungen des Steuerelements als neuen Style speichern",
       &pag_Styles::saveClicked},
      {"but_Load", "&Laden", "Den ausgew\xE4hlten Style in das Steuerelement laden", &pag_Styles::loadClicked},
      {"but_Delete", "L\xF6schen", "Den ausgew\xE4hlten Style l\xF6schen", &pag_Styles::deleteClicked},
      {"but_URL", "&Ordner", "Den Ordner f\xFCr Styles w\xE4hlen", &pag_Styles::folderClicked},
  };
  // Starts level with the list; steps of 480 under buttons 375 high leave gaps of 105, giving tops
  // of 1560, 2040, 2520 and 3000.
  float top = 1560;
  for (const auto& b : buttons) {
    forms::Control& c = place("VB.CommandButton", b.name, 5040, top, 1455, 375, b.caption);
    c.setToolTipText(b.tip);
    // Stored without the suffix, so button() finds it by its page-local name.
    buttons_.emplace_back(b.name, &c);
    // The member pointer is copied into the lambda because the table is local and gone by the time
    // a click arrives.
    own_.emplace_back(c.Click.connect([this, action = b.action] { (this->*action)(); }));
    top += 480;
  }
  own_.emplace_back(list.DblClick.connect([this] { loadClicked(); }));
}

void pag_Styles::PropertyPage_SelectionChanged() { rebuildList(); }

// Both methods must exist on the first selected control's class; an empty selection or an empty
// reference counts as no.
bool pag_Styles::hasStyleMethods() const {
  if (SelectedCount() == 0) return false;
  const ObjectRef first = SelectedControls(0);
  return first && first->classInfo().member("ctrlSaveStyle") != nullptr &&
         first->classInfo().member("ctrlLoadStyle") != nullptr;
}

void pag_Styles::rebuildList() {
  forms::ListView& list = lst_Styles();
  // Shares the width 60:20:20 among the columns. A failure here costs only the layout, so filling
  // the list goes on.
  try {
    Variant percents[] = {Variant(int32_t{60}), Variant(int32_t{20}), Variant(int32_t{20})};
    mdl_GlobalExtern::hCTools()->LISTVIEW()->HEADERARRANGE(list.self(), percents);
  } catch (const Error&) {
  }
  folder_ = styleFolder();
  const bool styles = hasStyleMethods();
  const bool any = !folder_.empty();
  list.setVisible(any);
  // Saving and loading need the control's methods as well as a folder; deleting needs only the
  // folder.
  button("but_Save").setEnabled(any && styles);
  button("but_Load").setEnabled(any && styles);
  button("but_Delete").setEnabled(any);
  if (!any) return;
  extension_.clear();
  // For a ctl_Button this is ".ctl_Button" followed by kStyleExtension, so each class sees only
  // its own styles.
  if (SelectedCount() > 0) extension_ = "." + SelectedControls(0)->typeName() + kStyleExtension;
  list.ListItemsObject()->Clear();
  // Without a selection the list stays empty; an empty extension would turn the pattern below into
  // "*" and match every file.
  if (extension_.empty()) return;
  Ref<stavik::cls_Collection> files;
  try {
    files = mdl_GlobalExtern::hFile()->CONTENT(folder_ + "*" + extension_, false, false, true);
  } catch (const Error&) {
    return;
  }
  if (!files) return;
  // The collection counts from 1.
  for (int32_t i = 1; i <= files->count(); ++i) {
    const std::string path = files->ITEM(i);
    // Checks the ending again, ignoring case. The length test must come first: the unsigned
    // subtraction would wrap for a path shorter than the extension.
    if (path.size() < extension_.size() || !equalsNoCase(path.substr(path.size() - extension_.size()), extension_))
      continue;
    auto item = list.ListItemsObject()->Add(Variant::missing(), Variant::missing(), Variant(styleName(path)),
                                             Variant::missing(), Variant::missing());
    // The shown name has lost its folder and extensions, so the full path travels with the row for
    // loading and deleting.
    item->setTag(Variant(path));
    item->setSubItems(1, mdl_GlobalExtern::hFile()->SIZEFORMAT(fileSize(path)));
    item->setSubItems(2, modifiedDate(path));
  }
}

// Trims spaces and tabs before checking, so " Blau " and "Blau" give the same file, while the
// error box quotes the name as typed. The parts are joined without a separator, so folder_ has to
// end in one, as the search pattern in rebuildList also expects.
std::string pag_Styles::styleFile(const std::string& pName) {
  const size_t first = pName.find_first_not_of(" \t");
  const std::string name = first == std::string::npos ? std::string()
                                                      : pName.substr(first, pName.find_last_not_of(" \t") - first + 1);
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos) {
    mdl_Tools::hShowError("Der Name \"" + pName +
                          "\" ist kein g\xFCltiger Style-Name: er darf weder \\, / noch : oder .. enthalten.");
    return std::string();
  }
  return folder_ + name + extension_;
}

void pag_Styles::saveClicked() {
  if (!hasStyleMethods() || folder_.empty()) return;
  const std::string answer = forms::InputBox("Geben Sie den Namen f\xFCr den neuen Style ein:",
                                             Variant("Style speichern"), "Neuer Style");
  // An empty answer ends quietly, before styleFile would report it as a refused name.
  if (answer.empty()) return;
  const std::string file = styleFile(answer);
  if (file.empty()) return;
  // The question comes only when the file exists; a no leaves the old style untouched.
  if (mdl_GlobalExtern::hFile()->EXISTS(file) &&
      !mdl_Tools::hAsk("Eine solcher Style existiert schon. Style \xFC" "berschreiben?", "\xDC" "berschreiben?"))
    return;
  try {
    dispatch::invoke(SelectedControls(0), "ctrlSaveStyle", file);
  } catch (const Error& e) {
    mdl_Tools::hShowError(e.description());
  }
  // Runs after a failed save too, so the list shows what the folder really holds.
  rebuildList();
}

// Also reached by a double-click on the list, which the disabled Load button doesn't stop, so the
// style methods are checked again here.
void pag_Styles::loadClicked() {
  if (!hasStyleMethods()) return;
  const ObjectRef item = lst_Styles().SelectedItem();
  if (!item) {
    mdl_Tools::hShowError(kChooseFirst);
    return;
  }
  try {
    dispatch::invoke(SelectedControls(0), "ctrlLoadStyle", dispatch::get(item, "Tag").toString());
  } catch (const Error& e) {
    mdl_Tools::hShowError(e.description());
  }
}

// Doesn't ask for style methods, in line with the button, which needs only a folder.
void pag_Styles::deleteClicked() {
  forms::ListView& list = lst_Styles();
  const ObjectRef item = list.SelectedItem();
  if (!item) {
    mdl_Tools::hShowError(kChooseFirst);
    return;
  }
  if (!mdl_Tools::hAsk("Sind Sie sicher, da\xDF Sie den ausgew\xE4hlten Style l\xF6schen wollen?", "L\xF6schen?")) return;
  try {
    mdl_GlobalExtern::hFile()->DELETE(dispatch::get(item, "Tag").toString(), false);
  } catch (const Error&) {
  }
  try {
    list.ListItemsObject()->Remove(dispatch::get(item, "Index"));
  } catch (const Error&) {
  }
}

// Opens at the current style folder, or at the user's files when none is set. An empty choice
// changes nothing. The new folder must be stored before rebuildList, which reads it back through
// styleFolder.
void pag_Styles::folderClicked() {
  try {
    std::string start = styleFolder();
    if (start.empty()) start = mdl_GlobalExtern::hAPI()->FOLDER()->MYFILES();
    const std::string chosen =
        mdl_GlobalExtern::hDialog()->FOLDER("Ordner f\xFCr Styles", start, "", Variant(""), "", true);
    if (chosen.empty()) return;
    setStyleFolder(chosen);
    rebuildList();
  } catch (const Error&) {
  }
}

}  // namespace zrv::kavrin
