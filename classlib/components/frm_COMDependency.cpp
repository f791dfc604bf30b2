/*
 * Shows the components of a store in one list, ordered by rank, and the dependents of the selected
 * one in a second list, together with a text report that can be copied or printed. A build reads
 * and filters the descriptions, ranks them, and fills vComs_ and the main list; a selection then
 * fills the second list and the report from that ranking. Work on the lists lets window messages
 * run, so the form can be closed or called again in the middle of a build. For that reason
 * building_ turns away nested calls, and loaded() is asked again after each point where messages
 * may have run.
 */
#include "classlib/components/frm_COMDependency.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#include "classlib/Library.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/cls_COMObjectTool.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_Dialog.h"
#include "classlib/ui/cls_DialogProcess.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/Clipboard.h"
#include "platform/forms/Printer.h"

namespace zrv::stavik {

namespace {
namespace depwin {

constexpr const char* kCaption = "Abh\xE4ngigkeiten";
constexpr const char* kReportHead = "Abh\xE4ngigkeiten f\xFCr ";
constexpr const char* kCrLf = "\r\n";
// The literal is split after \xFC because the letters b and f that follow are hexadecimal digits
// and would be read as part of the escape.
constexpr const char* kProgressText = "Abh\xE4ngigkeiten werden \xFC" "berpr\xFC" "ft. Bitte haben Sie etwas Geduld!";
constexpr const char* kNothingToReport = "Es sind keine Abh\xE4ngigkeiten zur ausgew\xE4hlten Komponente vorhanden.";
// A TAB on paper advances to the next multiple of this many average character widths; the
// printer's print zones are 14 of them.
constexpr double kTabWidths = 8;
constexpr double kZoneWidths = 14;
constexpr int16_t kChecked = 1;

// Only spaces are cut, tabs and line ends stay; a text of nothing but spaces becomes empty.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Ranks are shown with at least four digits ("0001"); larger ranks keep all of theirs.
std::string rankText(int32_t rank) {
  std::string digits = std::to_string(rank);
  // Rank 12 gets two zeros and becomes "0012". Padded like this, ranks compared as text keep their
  // number order, where "10" would come before "2".
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

}  // namespace depwin
}  // namespace

// The raw string is interrupted for the one \xE4 in a caption, since escapes are not read inside
// it. Control names given here are looked up again in connectControl, so a rename has to be made
// in both places.
std::string frm_COMDependency::designText() {
  std::string d = std::string("ZRVFORM 1\nBegin Form frm_COMDependency\n  Caption = \"") + depwin::kCaption + "\"\n" +
                  R"(  KeyPreview = True
  StartUpPosition = 0
  Left = 60
  Top = 345
  Width = 10755
  Height = 8190
  Begin PictureBox bar_Top
    Align = 1
    BorderStyle = 0
    Height = 675
    BackColor = &H80000016&
    Begin Label Label8
      Left = 180
      Top = 60
      AutoSize = True
      BackStyle = 0
      Font = font("Tahoma", 8.25, 700, False, False, False, 0)
      Caption = "Suche nach folgender ID"
    End
    Begin TextBox txt_Search
      Left = 180
      Top = 300
      Width = 3135
      Height = 285
    End
    Begin CheckBox opt_Recursive
      Left = 3420
      Top = 360
      Width = 2775
      Height = 195
      Value = 1
      BackColor = &H80000016&
      Caption = "Auch Unterabh)" "\xE4" R"(ngigkeiten zeigen"
    End
    Begin CommandButton but_Search
      Left = 6300
      Top = 300
      Width = 1275
      Height = 315
      Default = True
      Font = font("Tahoma", 8.25, 700, False, False, False, 0)
      Caption = "&Suchen"
    End
    Begin CommandButton but_Copy
      Left = 7620
      Top = 300
      Width = 1275
      Height = 315
      Font = font("Tahoma", 8.25, 700, False, False, False, 0)
      Caption = "&Kopieren"
    End
    Begin CommandButton but_Print
      Left = 8940
      Top = 300
      Width = 1275
      Height = 315
      Font = font("Tahoma", 8.25, 700, False, False, False, 0)
      Caption = "&Drucken"
    End
  End
  Begin PictureBox bar_Sep
    Align = 1
    BorderStyle = 0
    Height = 85
    BackColor = &H00C0C000&
    Begin Frame bar_SepLine
      Left = -60
      Top = -30
      Width = 12000
      Height = 375
      BackColor = &H80000016&
    End
  End
  Begin MSComctlLib.ListView lst_Main
    View = 3
    FullRowSelect = True
    HideSelection = False
    Width = 3000
    Height = 3000
    Begin ColumnHeader col_Main1
      Text = "Name"
    End
    Begin ColumnHeader col_Main2
      Text = "Rang"
    End
    Begin ColumnHeader col_Main3
      Text = "Parents"
    End
    Begin ColumnHeader col_Main4
      Text = "Children"
    End
  End
  Begin MSComctlLib.ImageList img_MainCOMs
    ImageWidth = 16
    ImageHeight = 16
  End
  Begin MSComctlLib.ImageList img_MainCOMs32
    ImageWidth = 32
    ImageHeight = 32
  End
)";
  // The shared controls belong inside the form block, so they are added before its closing End.
  d += sharedDesign("Name", "Ebene", "Beschreibung");
  d += "End\n";
  return d;
}

// The progress window of a build. Its failures never stop the build: a window that cannot be
// shown or moved is left alone from then on. Steps let pending window messages run, so the window
// stays painted and answers input; a step within a few milliseconds of the last run skips it, since
// painting the whole window thousands of times would cost far more than the build itself.
class frm_COMDependency::Progress {
 public:
  // Without a window the object still counts steps and lets messages run; only the display is left
  // out.
  explicit Progress(bool show) {
    if (!show) return;
    try {
      window_ = mdl_Global::hdialog()->PROCESS(depwin::kProgressText, depwin::kCaption, Variant(""), false);
    } catch (const Error&) {
      window_.reset();
    }
  }
  // Closes the window on every way out of a build, early returns and exceptions included. After an
  // explicit done() it finds no window and does nothing.
  ~Progress() { done(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void setMax(double max) {
    guarded([&] {
      window_->setMAX(max);
      window_->setVALUE(value_);
    });
  }
  // One step of the work: the bar moves on, and the window's messages run unless they ran less
  // than kMessagePause ago.
  void step(double count = 1) {
    // Counted even when no window exists, because rankAndFill works out its maximum from this
    // value.
    value_ += count;
    guarded([&] { window_->setVALUE(value_); });
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRun_ < kMessagePause) return;
    // The form may be closed by a message handled here, so callers ask loaded() after a step
    // before they touch its controls.
    EventLoop::current().yield();
    // The clock is read again so that the pause counts from the end of the message run; a long run
    // would otherwise be followed by another one at the next step.
    lastRun_ = std::chrono::steady_clock::now();
  }
  void done() {
    guarded([&] { window_->DONE(); });
    window_.reset();
  }
  double value() const { return value_; }

 private:
  template <class F>
  void guarded(F&& f) {
    if (!window_) return;
    try {
      f();
    } catch (const Error&) {
      window_.reset();
    }
  }

  static constexpr std::chrono::milliseconds kMessagePause{20};

  Ref<cls_DialogProcess> window_;
  double value_ = 0;
  std::chrono::steady_clock::time_point lastRun_{};
};

ZRV_CLASS(frm_COMDependency, kLibrary, ClassKind::NotCreatable, "") { declareComWindowMembers(c); }

frm_COMDependency::frm_COMDependency() : ComListWindow(designText(), 250) {}

// ---- public members -------------------------------------------------------------------------------

void frm_COMDependency::UPDATE() {
  // Such a call can arrive from the messages that a running build lets through; the build shows
  // the dependents itself when it completes.
  if (building_) return;
  hShowDependents();
}

void frm_COMDependency::COMMAND(const std::string& pCommand, const Variant& pValue1, const Variant& pValue2,
                                const Variant& pValue3, const Variant& pValue4) {
  (void)pValue2;
  (void)pValue3;
  (void)pValue4;
  if (building_) return;
  if (pCommand == "VIEW.MODE") {
    // The list view refuses what is no view style; a number beyond 16 bits must not wrap into one.
    const int32_t view = std::clamp<int32_t>(pValue1.toLong(), INT16_MIN, INT16_MAX);
    lst_Coms().setView(static_cast<int16_t>(view));
  } else if (pCommand == "SELECT") {
    try {
      lst_Main().setSelectedItem(lst_Main().ListItemsObject()->Item(pValue1));
    } catch (const Error&) {
      // A key or index that names no item leaves the selection as it was.
    }
    // Runs after a failed selection too, and then shows the dependents of the item that was
    // selected before.
    hShowDependents();
  } else if (pCommand == "UPDATE") {
    hBuildMainList();
    // The window may have been closed during the build, and then the lists must not be touched.
    if (!loaded()) return;
    hShowDependents();
    hUpdateDetails();
  }
}

// Fills the window from the descriptions given instead of the component folder. The search text
// and the test for old folders are not applied, and no progress window appears, but messages still
// run between the steps.
void frm_COMDependency::fillFrom(std::vector<Ref<cls_COMInfo>> pDescriptions) {
  if (building_) return;
  building_ = true;
  // Clears the flag on every return and on an exception; left set, it would make the window ignore
  // all later builds and updates.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{building_};
  Progress progress(false);
  clearMainList();
  if (!rankAndFill(std::move(pDescriptions), progress)) return;
  hShowDependents();
  hUpdateDetails();
}

// ---- layout ---------------------------------------------------------------------------------------

float frm_COMDependency::topAreaHeight() { return bar_Top().Height() + bar_Sep().Height(); }

void frm_COMDependency::layoutBeforeLeft() {
  try {
    // A fifth wider than the form, so that the frame, which starts left of the bar at -60, reaches
    // past the right edge: a width of 10755 gives about 12906.
    bar_SepLine().setWidth(Width() * 1.2F);
  } catch (const Error&) {
    // A width the platform refuses leaves the strip as it was.
  }
}

void frm_COMDependency::leftControlPlaced() { fitColumns(lst_Main(), {40, 20, 15, 15}); }

// ---- loading and events ---------------------------------------------------------------------------

void frm_COMDependency::fillWindow() {
  // With an empty report, copying and printing answer that there is nothing to report until a
  // component has been shown.
  vReport_.clear();
  hBuildMainList();
}

void frm_COMDependency::connectControl(forms::Control& pControl) {
  ComListWindow::connectControl(pControl);
  const std::string name = pControl.Name();
  if (name == "lst_Main") {
    auto& list = dynamic_cast<forms::ListView&>(pControl);
    connectLeftControl(list);
    handle(list.ItemClick, [this](Ref<forms::ListItem>) {
      // During a build ranking_ and vComs_ can be out of step, and the dependents are looked up in
      // one by ranks from the other.
      if (!building_) hShowDependents();
    });
    handle(list.ColumnClick, [this](Ref<forms::ColumnHeader> header) {
      if (header && !building_) sortByColumn(lst_Main(), header->Index());
    });
  } else if (name == "but_Search") {
    handle(pControl.Click, [this] { hBuildMainList(); });
  } else if (name == "but_Copy") {
    handle(pControl.Click, [this] { copyReport(); });
  } else if (name == "but_Print") {
    handle(pControl.Click, [this] { printReport(); });
  }
}

// ---- the build ------------------------------------------------------------------------------------

bool frm_COMDependency::recursive() { return opt_Recursive().Value() == depwin::kChecked; }

// Empties the list and vComs_ together, because the rows stand for its entries. ranking_ keeps its
// old content until the next build replaces it, so its ranks must not be used on vComs_ in
// between.
void frm_COMDependency::clearMainList() {
  resetList(lst_Main(), img_MainCOMs(), img_MainCOMs32());
  clearSelected();
  vComs_.clear();
}

// Reads the component folder afresh with the current search text and fills both lists. If the form
// is closed on the way, the build stops where it is and leaves the rest undone.
void frm_COMDependency::hBuildMainList() {
  if (building_) return;
  building_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{building_};
  Progress progress(true);
  EventLoop::current().yield();
  EventLoop::current().yield();
  if (!loaded()) return;
  clearMainList();
  std::vector<Ref<cls_COMInfo>> found;
  if (!readDescriptions(progress, found)) return;
  if (!rankAndFill(std::move(found), progress)) return;
  // Closes the progress window before the dependents are shown, not only at the end of the scope.
  progress.done();
  hShowDependents();
  hUpdateDetails();
}

// Answers false only when the form was closed while reading. A missing centre or folder object
// counts as an empty store: the answer is true and the main list stays empty.
bool frm_COMDependency::readDescriptions(Progress& pProgress, std::vector<Ref<cls_COMInfo>>& rFound) {
  const Ref<cls_COMCenter> centre = PARENT();
  if (!centre || !centre->FOLDERS()) return true;
  const Ref<cls_COMObjectTool> tool = centre->OBJECTTOOL();
  std::vector<std::string> files;
  if (const Ref<cls_Collection> listed =
          mdl_Global::hFile()->CONTENT(centre->FOLDERS()->CURRENT + "*." + centre->EXTENSION, false, false, true))
    files = listed->items();
  const double n = static_cast<double>(files.size());
  // One share for reading and two for ordering, as an estimate; rankAndFill sets the true maximum
  // once it is known how many descriptions were kept.
  pProgress.setMax(3 * n);
  // Read once before the loop, so typing while messages run does not change the filter halfway.
  const std::string search = txt_Search().Text();
  for (const std::string& file : files) {
    pProgress.step();
    if (!loaded()) return false;
    Ref<cls_COMInfo> info;
    try {
      info = tool ? tool->INFO(file) : nullptr;
    } catch (const Error&) {
      info.reset();  // an unreadable description leaves the component out
    }
    // The null test must come first, since both other tests read the ID.
    if (!info || ComDependencies::inOldFolder(info->ID) || !ComDependencies::matchesSearch(info->ID, search))
      continue;
    rFound.push_back(std::move(info));
  }
  return true;
}

// Expects vComs_ and the main list to be empty, as the ranked descriptions are appended. Answers
// false when the form was closed in between, and the caller must then leave the controls alone.
bool frm_COMDependency::rankAndFill(std::vector<Ref<cls_COMInfo>> pFound, Progress& pProgress) {
  const auto m = static_cast<int32_t>(pFound.size());
  // With 100 files read and 40 kept, the maximum goes from 300 to 100 + 120 = 220; two steps of 40
  // and 40 single ones then end exactly there.
  pProgress.setMax(pProgress.value() + 3.0 * m);
  ranking_.build(std::move(pFound), recursive());
  // Both orderings are done in one go; the bar still moves by their share.
  pProgress.step(m);
  pProgress.step(m);
  if (!loaded()) return false;

  const Ref<cls_COMCenter> centre = PARENT();
  const std::string folder = centre && centre->FOLDERS() ? centre->FOLDERS()->CURRENT : std::string();
  const std::string extension = centre ? centre->EXTENSION : std::string();
  forms::ListView& list = lst_Main();
  forms::ImageList& small = img_MainCOMs();
  forms::ImageList& large = img_MainCOMs32();
  vComs_.reserve(static_cast<size_t>(m));
  // Ranks start at 1 and the vector at 0, so rank r is found at r - 1. It is filled completely
  // before the first row appears, because messages can run between the rows.
  for (int32_t r = 1; r <= m; ++r) vComs_.push_back(ranking_.info(r));
  for (int32_t r = 1; r <= m; ++r) {
    pProgress.step();
    if (!loaded()) return false;
    const Ref<cls_COMInfo>& info = vComs_[static_cast<size_t>(r - 1)];
    const int32_t picture = addPicture(small, large, info);
    // Two descriptions with one ActiveX name would share a key; the later one gets its rank added.
    std::string key = upper(depwin::trimmed(folder + info->ACTIVEX + "." + extension));
    if (list.findKey(key) != nullptr) {
      // A second component whose key is taken at rank 7 gets a 7 appended, and then "#" signs for
      // as long as that key is taken too.
      key += std::to_string(r);
      while (list.findKey(key) != nullptr) key += '#';
    }
    const Ref<forms::ListItem> item =
        list.addItem(Variant::missing(), Variant(key), Variant(info->NAME), Variant(picture), Variant(picture));
    item->setSubItems(1, depwin::rankText(r));
    item->setSubItems(2, std::to_string(ranking_.parents(r)));
    item->setSubItems(3, std::to_string(ranking_.children(r)));
    // The tag carries the ID by which hShowDependents looks up the dependents.
    item->setTag(Variant(info->ID));
  }
  return true;
}

// ---- dependents and the report --------------------------------------------------------------------

void frm_COMDependency::hShowDependents() {
  resetList(lst_Coms(), img_COMs(), img_COMs32());
  const auto selected = std::dynamic_pointer_cast<forms::ListItem>(lst_Main().SelectedItem());
  if (!selected) return;
  // Sorting is switched off so that the rows stay in the order in which they are added, which is
  // also the order of the report lines.
  lst_Coms().setSorted(false);
  // The report starts anew with each selection: a heading, an empty line, then one line for each
  // dependent.
  vReport_ = std::string(depwin::kReportHead) + selected->Text() + depwin::kCrLf + depwin::kCrLf;
  hAddDependents(selected->Tag().toString(), 1);
  hUpdateDetails();
}

// Adds one row and one report line for each dependent of pID. The ranking must be the one vComs_
// was filled from, because the ranks are used as positions in it.
void frm_COMDependency::hAddDependents(const std::string& pID, int32_t pLevel) {
  const Ref<cls_COMCenter> centre = PARENT();
  const std::string folder = centre && centre->FOLDERS() ? centre->FOLDERS()->CURRENT : std::string();
  const std::string extension = centre ? centre->EXTENSION : std::string();
  forms::ListView& list = lst_Coms();
  for (const ComDependencies::Dependent& dependent : ranking_.dependents(pID, recursive())) {
    const Ref<cls_COMInfo>& info = vComs_[static_cast<size_t>(dependent.rank - 1)];
    // pLevel is the level at which the direct dependents stand: with 1 the levels stay as they
    // are, with 3 a dependent of level 2 is shown as 4.
    const int32_t level = pLevel - 1 + dependent.level;
    const int32_t picture = addPicture(img_COMs(), img_COMs32(), info);
    // "ID", the ID and the rank can spell one key for two components ("A1" ranked 1, "A" ranked
    // 11); each component is listed once anyway, so the later one gets a key of its own.
    std::string key = upper(depwin::trimmed("ID" + info->ID + std::to_string(dependent.rank)));
    if (list.findKey(key) != nullptr) {
      // In the example above both spell "IDA11"; the second one is listed as "IDA11#11".
      key += "#" + std::to_string(dependent.rank);
      while (list.findKey(key) != nullptr) key += '#';
    }
    const Ref<forms::ListItem> item =
        list.addItem(Variant::missing(), Variant(key), Variant(info->NAME), Variant(picture), Variant(picture));
    item->setSubItems(1, std::to_string(level));
    item->setSubItems(2, info->DESCRIPTION);
    // Here the tag is the path of the component file, unlike in the main list, where it is the ID.
    item->setTag(Variant(folder + info->ACTIVEX + "." + extension));
    // printReport splits the text at these tabs and line ends, so a change of the separators has
    // to be made there too.
    vReport_ += info->NAME + "\t" + info->ACTIVEX + "\t" + std::to_string(level) + depwin::kCrLf;
  }
}

void frm_COMDependency::copyReport() {
  if (vReport_.empty()) {
    mdl_Global::hdialog()->ERRMSG(depwin::kNothingToReport);
    return;
  }
  const Ref<forms::Clipboard> clipboard = forms::Clipboard::instance();
  clipboard->Clear();
  clipboard->SetText(vReport_);
}

void frm_COMDependency::printReport() {
  if (vReport_.empty()) {
    mdl_Global::hdialog()->ERRMSG(depwin::kNothingToReport);
    return;
  }
  const Ref<forms::Printer> printer = forms::Printer::current();
  forms::DrawSurface& paper = *printer;
  auto attempt = [](auto&& step) {
    try {
      step();
    } catch (const Error&) {
      // Printer failures are not reported; the next step runs.
    }
  };
  // Each property is changed in an attempt of its own on the font as it is at that time, so a
  // refused name or size does not lose the other settings.
  auto changeFont = [&](auto&& change) {
    attempt([&] {
      forms::FontDesc font = paper.font();
      change(font);
      paper.setFont(font);
    });
  };
  changeFont([](forms::FontDesc& f) { f.name = "Arial"; });
  changeFont([](forms::FontDesc& f) { f.size = 10; });
  changeFont([](forms::FontDesc& f) { f.italic = false; });
  changeFont([](forms::FontDesc& f) { f.weight = 400; });
  // The whole text is one attempt: an Error in the middle drops the rest of the lines, and EndDoc
  // below still ends the job.
  attempt([&] {
    forms::ScaleSpace& space = printer->scaleSpace();
    const double left = space.left();
    // The width of a print zone, measured from the left edge, gives the average character width.
    const double savedX = paper.currentX();
    paper.setCurrentX(left);
    paper.nextZone();
    // If the zone turns out 1400 units wide, a character counts as 100 and a tab stop as 800.
    const double tab = (paper.currentX() - left) * depwin::kTabWidths / depwin::kZoneWidths;
    paper.setCurrentX(savedX);
    const double lineHeight = paper.textHeight("X");
    const double bottom = space.top() + space.height();
    // The report's lines; its final line end leaves an empty last line, as printing the text does.
    const std::string_view report(vReport_);
    size_t start = 0;
    bool first = true;
    for (;;) {
      const size_t end = report.find(depwin::kCrLf, start);
      const std::string_view line = report.substr(start, end == std::string_view::npos ? end : end - start);
      // The line feed comes before each line except the first, so printing starts at the current
      // position.
      if (!first) paper.newLine();
      first = false;
      // A report longer than the page goes on on the next one.
      if (paper.currentY() + lineHeight > bottom && paper.currentY() > space.top()) printer->NewPage();
      size_t from = 0;
      for (;;) {
        const size_t t = line.find('\t', from);
        paper.print(line.substr(from, t == std::string_view::npos ? t : t - from), forms::DrawSurface::PrintEnd::Stay);
        if (t == std::string_view::npos) break;
        // Without a usable stop width the division below would fail; the columns then follow each
        // other without a gap.
        if (tab > 0) {
          const double at = paper.currentX() - left;
          // With stops every 800 units, a position of 1700 moves to 2400 and one of exactly 800 to
          // 1600. The small addition covers rounding: a quotient just under a whole number would
          // otherwise lead back to the stop already reached.
          paper.setCurrentX(left + (std::floor(at / tab + 1e-9) + 1) * tab);
        }
        from = t + 1;
      }
      if (end == std::string_view::npos) break;
      // Skips the two characters of the line end.
      start = end + 2;
    }
    paper.newLine();
  });
  attempt([&] { printer->EndDoc(); });
}

}  // namespace zrv::stavik
