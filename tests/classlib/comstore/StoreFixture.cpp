/*
 * Sets up the surroundings of a component store test on disk and reads back what a run left there.
 * SetUp writes two shell scripts, a description template and the registry value naming their
 * folder; the scripts log each start and take their behaviour from a mode file, so tests steer and
 * count them through files alone. Report windows are copied into a per-thread list while they are
 * up, and shownInfos and shownHas search that list afterwards. The replaceable clock keeps its
 * state in file-level variables, and TearDown puts the ordinary source back.
 */
#include "tests/classlib/comstore/StoreFixture.h"

#include <sys/stat.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Declare.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik::storetest {

// ---- the stand-in report window ----

std::vector<ShownReport>& shownReports() {
  // One list per thread: a report shown on another thread does not appear in the list the test
  // reads.
  static thread_local std::vector<ShownReport> reports;
  return reports;
}

namespace {
// The report the dialog library's window shows as SHOW filled it, read while it is up.
void recordReport(forms::Form& pForm) {
  if (pForm.Name() != "frm_ProcessErrors") return;
  const ObjectRef form = pForm.self();
  ShownReport report;
  report.modal = pForm.shownModally() ? 1 : 0;
  report.caption = dispatch::get(dispatch::get(form, "lab_Count").toObject(), "Caption").toString();
  const ObjectRef parent = dispatch::get(form, "PARENT").toObject();
  const ObjectRef rows = dispatch::get(dispatch::get(form, "lst_Error").toObject(), "ListItems").toObject();
  const int32_t count = static_cast<int32_t>(dispatch::get(rows, "Count").toLong());
  // ListItems counts from 1, so the last index is count itself. A window without rows is still
  // recorded, with an empty row list.
  for (int32_t i = 1; i <= count; ++i) {
    std::vector<Variant> index{Variant(i)};
    const ObjectRef row = dispatch::get(rows, "Item", index).toObject();
    const std::string tag = dispatch::get(row, "Tag").toString();
    std::vector<Variant> first{Variant(int32_t{1})};
    report.rows.push_back({dispatch::get(row, "Text").toString(), dispatch::get(row, "Icon").toString(),
                           dispatch::get(row, "SmallIcon").toString(), dispatch::get(row, "SubItems", first).toString(),
                           tag, dispatch::invoke(parent, "INFO", static_cast<int32_t>(std::stol(tag))).toString()});
  }
  // Everything is copied into strings before the click, because OK ends the window the values are
  // read from.
  shownReports().push_back(report);
  forms::TestDriver::click("frm_ProcessErrors.but_OK");
}
}  // namespace

void useReportWindow(bool on) { zrv::test::DialogUser::watch(on ? &recordReport : nullptr); }

// ---- the store ----

namespace {

// The path arrives in Windows form: C:\a\b.dll becomes /a/b.dll, its stem /a/b, and the answer is
// the empty file /a/b.VERIFIED or /a/b.REFUSED. A missing or unknown mode falls to the last case
// and verifies at once.
constexpr const char* kVerifierScript = R"(#!/bin/sh
tools=$(dirname "$0")
printf "%s\n" "$*" >> "$tools/galdren.log"
f=$(printf '%s' "$1" | sed -e 's/^[A-Za-z]://' -e 's/\\/\//g')
stem="${f%.*}"
mode=$(cat "$tools/galdren.mode" 2>/dev/null)
case "$mode" in
  refused) : > "$stem.REFUSED" ;;
  late) sleep 1; : > "$stem.VERIFIED" ;;
  never) ;;
  *) : > "$stem.VERIFIED" ;;
esac
)";

// Every @NAME@ in the template becomes the file's name without its extension. The text is written
// to a .part file and then renamed, so a reader polling for the description finds it whole or not
// at all.
constexpr const char* kInspectorScript = R"(#!/bin/sh
tools=$(dirname "$0")
printf "%s\n" "$*" >> "$tools/fennick.log"
f=$(printf '%s' "$1" | sed -e 's/^[A-Za-z]://' -e 's/\\/\//g')
d=$(printf '%s' "$2" | sed -e 's/^[A-Za-z]://' -e 's/\\/\//g')
name=$(basename "${f%.*}")
mode=$(cat "$tools/fennick.mode" 2>/dev/null)
case "$mode" in
  never) ;;
  *) sed "s/@NAME@/$name/g" "$tools/description.template" > "$d.part" && mv "$d.part" "$d" ;;
esac
)";

void writeScript(const fs::path& file, const char* text) {
  // The unnamed stream closes at the end of this statement; a script still open for writing could
  // not be executed.
  std::ofstream(file) << text;
  fs::permissions(file, fs::perms::owner_all);
}

double g_clockFactor = 1;
std::chrono::steady_clock::time_point g_clockStart;
constexpr double kClockBase = 46000.0 + 10.0 / 24.0;  // a morning, 10:00:00

}  // namespace

void StoreFixture::SetUp() {
  forms::resetFormsForTests();
  zrv::test::DialogUser::reset();
  shownReports().clear();
  useReportWindow(true);
  fs::create_directories(tools());
  writeScript(tools() / "ZRV_Galdren", kVerifierScript);
  writeScript(tools() / "ZRV_Fennick", kInspectorScript);
  auto info = make<cls_COMInfo>();
  // The placeholder is saved as an ordinary value, so SAVE settles the file format and the
  // inspector script only substitutes the name.
  info->ACTIVEX = "@NAME@";
  info->NAME = "@NAME@";
  ASSERT_TRUE(info->SAVE(win(tools() / "description.template")));
  reg::HKey key = 0;
  ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core", key), reg::Success);
  const std::string core = win(tools()) + "\\";
  reg::setString(key, "Path", core);
  reg::closeKey(key);
}

void StoreFixture::TearDown() {
  clock::resetSource();
  useReportWindow(false);
  zrv::test::DialogUser::reset();
  forms::resetFormsForTests();
}

// SetUp makes only the tools folder, so root() is missing on disk until the test puts something
// into it.
Ref<cls_COMCenter> StoreFixture::fullStore() {
  auto centre = make<cls_COMCenter>();
  centre->FILL(win(root()));
  return centre;
}

Ref<cls_COMCenter> StoreFixture::flatStore() {
  auto centre = make<cls_COMCenter>();
  centre->FILLFLAT(win(root()));
  return centre;
}

fs::path StoreFixture::putComponent(const fs::path& folder, const std::string& file) {
  fs::create_directories(folder);
  const fs::path target = folder / file;
  fs::copy_file(app::hostFolder() + "/libZRV_TestComponent.so", target, fs::copy_options::overwrite_existing);
  return target;
}

fs::path StoreFixture::putBroken(const fs::path& folder, const std::string& file) {
  fs::create_directories(folder);
  writeText(folder / file, "no library at all");
  return folder / file;
}

void StoreFixture::writeText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

std::vector<std::string> StoreFixture::filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // With the error code a missing folder gives an empty list instead of an exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void StoreFixture::setModified(const fs::path& file, int secondsFromNow) {
  // Counted from the file system's own clock, not the one runClockFaster installs; -60 makes a
  // file one minute old.
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

int StoreFixture::linesOf(const fs::path& file) {
  std::ifstream in(file);
  // A log that does not exist yet reads as 0 lines, meaning the script was not started.
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

void StoreFixture::runClockFaster(double factor) {
  g_clockFactor = factor;
  g_clockStart = std::chrono::steady_clock::now();
  clock::Source source;
  // A Date counts days, hence the division: with factor 60, 2 real seconds become 120 clock
  // seconds and the time reads 10:02:00.
  source.now = [] {
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_clockStart).count();
    return Date{kClockBase + real * g_clockFactor / 86400.0};
  };
  clock::setSource(source);
}

double StoreFixture::clockSecondsPassed() { return (clock::now().serial - kClockBase) * 86400.0; }

std::vector<std::string> StoreFixture::shownInfos() {
  std::vector<std::string> infos;
  for (const ShownReport& r : shownReports())
    for (const ShownRow& row : r.rows) {
      std::string info = row.info;
      // The time of day differs from run to run.
      const size_t at = info.find("\rZeit: ");
      // Cuts from the time to the end of the text; a text without that line stays whole.
      if (at != std::string::npos) info.erase(at);
      infos.push_back(info);
    }
  return infos;
}

bool StoreFixture::shownHas(const std::string& fileName, const std::string& description) {
  for (const ShownReport& r : shownReports())
    for (const ShownRow& row : r.rows)
      if (row.text == fileName && row.description == description) return true;
  return false;
}

StoreFixture::Held::Held(const fs::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A shared lock lets other readers lock the file too but refuses an exclusive lock. O_CLOEXEC
  // keeps child programs from inheriting the descriptor, which would hold the lock beyond this
  // object's life.
  if (fd_ >= 0) ::flock(fd_, LOCK_SH);
}

StoreFixture::Held::~Held() {
  // Closing the descriptor also gives up the lock, so no separate unlock is needed.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zrv::stavik::storetest
