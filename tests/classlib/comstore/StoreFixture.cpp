#include "tests/classlib/comstore/StoreFixture.h"

#include <sys/stat.h>

#include <fcntl.h>

#include <algorithm>
#include <cmath>

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Declare.h"
#include "platform/Dispatch.h"
#include "tests/support/DialogUser.h"

namespace zrv::stavik::storetest {

// ---- the stand-in report window ----

class ReportRowProbe : public Object {
  ZRV_OBJECT(ReportRowProbe)
 public:
  std::string Text;
  std::string Icon;
  std::string SmallIcon;
  std::string Tag;
  std::string SubItems(int32_t Index) const { return Index == 1 ? description_ : std::string(); }
  void setSubItems(int32_t Index, const std::string& pValue) {
    if (Index == 1) description_ = pValue;
  }

 private:
  std::string description_;
};

class ReportRowsProbe : public Object {
  ZRV_OBJECT(ReportRowsProbe)
 public:
  Ref<ReportRowProbe> Add(const Variant& Index, const Variant& Key, const Variant& Text, const Variant& Icon,
                          const Variant& SmallIcon) {
    (void)Index;
    (void)Key;
    auto row = make<ReportRowProbe>();
    if (!Text.isMissing()) row->Text = Text.toString();
    if (!Icon.isMissing()) row->Icon = Icon.toString();
    if (!SmallIcon.isMissing()) row->SmallIcon = SmallIcon.toString();
    rows.push_back(row);
    return row;
  }
  int32_t Count() const { return static_cast<int32_t>(rows.size()); }
  std::vector<Ref<ReportRowProbe>> rows;
};

class ReportListProbe : public Object {
  ZRV_OBJECT(ReportListProbe)
 public:
  Ref<ReportRowsProbe> ListItems() const { return rows_; }

 private:
  Ref<ReportRowsProbe> rows_ = make<ReportRowsProbe>();
};

class ReportLabelProbe : public Object {
  ZRV_OBJECT(ReportLabelProbe)
 public:
  std::string Caption;
};

class frm_ProcessErrorsProbe : public Object {
  ZRV_OBJECT(frm_ProcessErrorsProbe)
 public:
  ObjectRef PARENT() const { return parent_; }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }
  Ref<ReportListProbe> lst_Error() const { return list_; }
  Ref<ReportLabelProbe> lab_Count() const { return label_; }
  void SHOW(const Variant& pModal) {
    ShownReport report;
    report.modal = pModal.isMissing() ? 0 : pModal.toLong();
    report.caption = label_->Caption;
    for (const Ref<ReportRowProbe>& r : list_->ListItems()->rows) {
      const std::string info =
          dispatch::invoke(parent_, "INFO", static_cast<int32_t>(std::stol(r->Tag))).toString();
      report.rows.push_back({r->Text, r->Icon, r->SmallIcon, r->SubItems(1), r->Tag, info});
    }
    shownReports().push_back(report);
  }
  void UNLOAD() {}

 private:
  ObjectRef parent_;
  Ref<ReportListProbe> list_ = make<ReportListProbe>();
  Ref<ReportLabelProbe> label_ = make<ReportLabelProbe>();
};

ZRV_CLASS(ReportRowProbe, "ZRV_StoreTests", ClassKind::NotCreatable, "") {
  c.field("Text", &ReportRowProbe::Text);
  c.field("Icon", &ReportRowProbe::Icon);
  c.field("SmallIcon", &ReportRowProbe::SmallIcon);
  c.field("Tag", &ReportRowProbe::Tag);
  c.prop("SubItems", &ReportRowProbe::SubItems, &ReportRowProbe::setSubItems, {"Index"});
}
ZRV_CLASS(ReportRowsProbe, "ZRV_StoreTests", ClassKind::NotCreatable, "") {
  c.method("Add", &ReportRowsProbe::Add, {opt("Index"), opt("Key"), opt("Text"), opt("Icon"), opt("SmallIcon")});
  c.get("Count", &ReportRowsProbe::Count);
}
ZRV_CLASS(ReportListProbe, "ZRV_StoreTests", ClassKind::NotCreatable, "") {
  c.get("ListItems", &ReportListProbe::ListItems);
}
ZRV_CLASS(ReportLabelProbe, "ZRV_StoreTests", ClassKind::NotCreatable, "") {
  c.field("Caption", &ReportLabelProbe::Caption);
}
ZRV_CLASS(frm_ProcessErrorsProbe, "ZRV_StoreTests", ClassKind::NotCreatable, "") {
  c.propSet("PARENT", &frm_ProcessErrorsProbe::PARENT, &frm_ProcessErrorsProbe::setPARENT);
  c.get("lst_Error", &frm_ProcessErrorsProbe::lst_Error);
  c.get("lab_Count", &frm_ProcessErrorsProbe::lab_Count);
  c.method("SHOW", &frm_ProcessErrorsProbe::SHOW, {opt("pModal")});
  c.method("UNLOAD", &frm_ProcessErrorsProbe::UNLOAD);
}

std::vector<ShownReport>& shownReports() {
  static thread_local std::vector<ShownReport> reports;
  return reports;
}

void useReportWindow(bool on) {
  mdl_Dialog::hRegisterStandIn("frm_ProcessErrors",
                               on ? +[]() -> ObjectRef { return make<frm_ProcessErrorsProbe>(); } : nullptr);
}

// ---- the store ----

namespace {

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
  std::ofstream(file) << text;
  fs::permissions(file, fs::perms::owner_all);
}

double g_clockFactor = 1;
std::chrono::steady_clock::time_point g_clockStart;
constexpr double kClockBase = 46000.0 + 10.0 / 24.0;  // a morning, 10:00:00

}  // namespace

void StoreFixture::SetUp() {
  forms::resetFormsForTests();
  DialogFrontStandIns::reset();
  zrv::test::DialogUser::reset();
  shownReports().clear();
  useReportWindow(true);
  fs::create_directories(tools());
  writeScript(tools() / "ZRV_Galdren", kVerifierScript);
  writeScript(tools() / "ZRV_Fennick", kInspectorScript);
  auto info = make<cls_COMInfo>();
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
  DialogFrontStandIns::reset();
  zrv::test::DialogUser::reset();
  forms::resetFormsForTests();
}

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
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void StoreFixture::setModified(const fs::path& file, int secondsFromNow) {
  fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

int StoreFixture::linesOf(const fs::path& file) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

void StoreFixture::runClockFaster(double factor) {
  g_clockFactor = factor;
  g_clockStart = std::chrono::steady_clock::now();
  clock::Source source;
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
  if (fd_ >= 0) ::flock(fd_, LOCK_SH);
}

StoreFixture::Held::~Held() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zrv::stavik::storetest
