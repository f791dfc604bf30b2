#include "classlib/components/cls_COMInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "classlib/Library.h"
#include "classlib/components/frm_COMSplash.h"
#include "classlib/components/frm_ResourceCOM.h"
#include "classlib/data/cls_File.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/mdl_Dialog.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/App.h"

namespace zrv::stavik {

ZRV_CLASS(cls_COMInfoCopyright, kLibrary, ClassKind::Creatable, "") {
  c.field("COMPANY", &cls_COMInfoCopyright::COMPANY);
  c.field("AUTHOR", &cls_COMInfoCopyright::AUTHOR);
  c.field("LEGAL", &cls_COMInfoCopyright::LEGAL);
}

ZRV_CLASS(cls_COMInfoURL, kLibrary, ClassKind::Creatable, "") {
  c.field("HELP", &cls_COMInfoURL::HELP);
  c.field("UPDATE", &cls_COMInfoURL::UPDATE);
  c.field("HOMEPAGE", &cls_COMInfoURL::HOMEPAGE);
}

ZRV_CLASS(cls_COMInfoVersion, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMInfoVersion;
  c.field("SORT", &C::SORT);
  c.field("COMPAT", &C::COMPAT);
  c.field("LASTEDIT", &C::LASTEDIT);
  c.field("MAJOR", &C::MAJOR);
  c.field("MINOR", &C::MINOR);
  c.field("REVISION", &C::REVISION);
  c.field("BUILD", &C::BUILD);
  c.prop("COMPLETE", &C::COMPLETE, &C::letCOMPLETE);
}

ZRV_CLASS(cls_COMInfoImages, kLibrary, ClassKind::Creatable, "") {
  c.field("SPLASH", &cls_COMInfoImages::SPLASH);
  c.field("ICON", &cls_COMInfoImages::ICON);
  c.field("OWNSPLASH", &cls_COMInfoImages::OWNSPLASH);
}

// COPY asks its source for ID, SUPPORT and DATA by name, so these registered names and the strings
// in COPY belong together.
ZRV_CLASS(cls_COMInfoInterface, kLibrary, ClassKind::Creatable, "") {
  c.field("ID", &cls_COMInfoInterface::ID);
  c.field("SUPPORT", &cls_COMInfoInterface::SUPPORT);
  c.field("DATA", &cls_COMInfoInterface::DATA);
  c.method("COPY", &cls_COMInfoInterface::COPY, {"pOther"});
}

ZRV_CLASS(cls_COMInfoDependency, kLibrary, ClassKind::Creatable, "") {
  c.field("ID", &cls_COMInfoDependency::ID);
  c.method("COPY", &cls_COMInfoDependency::COPY, {"pOther"});
}

ZRV_CLASS(cls_COMInfoInterfaces, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMInfoInterfaces;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.get("count", &C::count);
  c.method("ITEM", &C::ITEM, {"pIndex"});
  c.method("EXIST", &C::EXIST, {"pID"});
  c.method("add", &C::add, {"pItem"});
  c.method("CREATE", &C::CREATE, {"pID", opt("pSupport", 50), opt("pData", "")});
  c.method("CLEAR", &C::CLEAR);
}

ZRV_CLASS(cls_COMInfoDependencies, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMInfoDependencies;
  c.get("count", &C::count);
  c.method("ITEM", &C::ITEM, {"pIndex"});
  c.method("EXIST", &C::EXIST, {"pID"});
  c.method("add", &C::add, {"pItem"});
  c.method("CREATE", &C::CREATE, {"pID"});
  c.method("CLEAR", &C::CLEAR);
}

ZRV_CLASS(cls_COMInfoDialog, kLibrary, ClassKind::Creatable, "") {
  c.propSet("hParent", &cls_COMInfoDialog::hParent, &cls_COMInfoDialog::sethParent);
  c.method("PROPERTIES", &cls_COMInfoDialog::PROPERTIES, {opt("pFlags")});
  c.method("SPLASH", &cls_COMInfoDialog::SPLASH, {opt("pModal", false), opt("pUnloadTime", 5), opt("pFlags")});
}

ZRV_CLASS(cls_COMInfo, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMInfo;
  c.field("ID", &C::ID);
  c.field("NAME", &C::NAME);
  c.field("PROJECT", &C::PROJECT);
  c.field("Node", &C::Node);
  c.field("ACTIVEX", &C::ACTIVEX);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.propSet("COPYRIGHT", &C::COPYRIGHT, &C::setCOPYRIGHT);
  c.propSet("URL", &C::URL, &C::setURL);
  c.propSet("VERSION", &C::VERSION, &C::setVERSION);
  c.propSet("IMAGES", &C::IMAGES, &C::setIMAGES);
  c.propSet("DIALOG", &C::DIALOG, &C::setDIALOG);
  c.propSet("INTERFACES", &C::INTERFACES, &C::setINTERFACES);
  c.propSet("DEPENDS", &C::DEPENDS, &C::setDEPENDS);
  c.method("FILL", &C::FILL, {"pActiveX", "pID", "pVersion", "pProject", "pName", "pCompany", "pEditDate"});
  c.method("SAVE", &C::SAVE, {"pFile"});
  c.method("LOAD", &C::LOAD, {"pFile"});
}

namespace {

// 5 July 2001.
constexpr double kInfoLastEdit = 37077.0;
// 37 bytes make 74 hex digits on a line, before the two blanks of indent. readText joins the lines
// again, so it does not depend on this width.
constexpr size_t kIconBytesPerLine = 37;

std::string infoNumber(int32_t v) { return std::to_string(v); }

// The platform's reading of a number at the start of a text: blanks, a sign, digits, a point and
// digits, an exponent. 0 when there is none.
double infoLeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  // No digit was found: either nothing at all after the sign, or a lone point as in "-.".
  if (i == digits || (i == digits + 1 && s[digits] == '.')) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    // The exponent counts only if a digit follows it, so j looks ahead and i moves only on
    // success: "3E" reads as 3, "3E2" as 300.
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      i = j;
    }
  }
  // strtod sees only the scanned characters, which keeps out forms it would accept by itself:
  // "0x10" ends after the "0" and gives 0.
  return std::strtod(std::string(s.substr(start, i - start)).c_str(), nullptr);
}

// Returns a view into the caller's characters, so the text behind it must outlive the result.
std::string_view infoTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "yyyy-m-d" with one- or two-digit month and day.
bool isWriterDate(std::string_view s) {
  // The shortest form is "2001-7-5" with 8 characters, the longest "2001-07-05" with 10.
  if (s.size() < 8 || s.size() > 10) return false;
  for (int i = 0; i < 4; ++i)
    if (s[static_cast<size_t>(i)] < '0' || s[static_cast<size_t>(i)] > '9') return false;
  if (s[4] != '-') return false;
  size_t i = 5;
  for (int part = 0; part < 2; ++part) {
    const size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // Only the shape is checked, not the calendar: "2001-13-40" passes here and goes on to
    // hParseDate.
    if (i == from || i - from > 2) return false;
    if (part == 0) {
      if (i >= s.size() || s[i] != '-') return false;
      ++i;
    }
  }
  return i == s.size();
}

// The file keeps one value per line, so a line break inside a value would cut it in two when read.
// A CR LF pair becomes two blanks.
std::string infoOneLine(std::string v) {
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  return v;
}

// hParseValue returns an empty Variant for text it cannot interpret; this turns it into 0, and
// infoText turns it into an empty string.
int32_t infoLong(const Variant& v) { return v.isEmpty() ? 0 : v.toLong(); }
std::string infoText(const Variant& v) { return v.isEmpty() ? std::string() : v.toString(); }

}  // namespace

// ---- version ----

cls_COMInfoVersion::cls_COMInfoVersion() : LASTEDIT{kInfoLastEdit} {}

// The revision is left out when it is 0, so 2, 5, 0 gives "2.5" and 2, 5, 1 gives "2.5.1". BUILD
// does not appear.
std::string cls_COMInfoVersion::COMPLETE() const {
  std::string out = infoNumber(MAJOR) + "." + infoNumber(MINOR);
  if (REVISION != 0) out += "." + infoNumber(REVISION);
  return out;
}

// Splits at the first two points and sets missing parts to 0: "3.1" gives 3, 1, 0. Whatever
// follows the second point goes to the revision as one piece, and BUILD keeps its value.
void cls_COMInfoVersion::letCOMPLETE(const std::string& pValue) {
  const size_t first = pValue.find('.');
  const std::string major = pValue.substr(0, first);
  std::string minor, revision;
  if (first != std::string::npos) {
    const std::string rest = pValue.substr(first + 1);
    const size_t second = rest.find('.');
    minor = rest.substr(0, second);
    if (second != std::string::npos) revision = rest.substr(second + 1);
  }
  const auto whole = [](const std::string& part) -> int32_t {
    // Covers both a missing part and an empty one, as in "2.", without passing an empty text to
    // the conversion.
    if (part.empty()) return 0;
    return Variant(part).toLong();
  };
  MAJOR = whole(major);
  MINOR = whole(minor);
  REVISION = whole(revision);
}

// ---- pictures ----

cls_COMInfoImages::cls_COMInfoImages() {
  // A new description starts with the pictures of the resource form; readText later replaces the
  // icon, while the splash picture is not part of the file.
  auto resources = frm_ResourceCOM::current();
  SPLASH = resources->splashPicture();
  ICON = resources->defaultIcon();
}

// ---- interfaces and dependencies ----

void cls_COMInfoInterface::COPY(const ObjectRef& pOther) {
  // The source is read by member name, so it need not be of this class, only offer these three
  // members.
  ID = dispatch::get(pOther, "ID").toString();
  SUPPORT = dispatch::get(pOther, "SUPPORT").toLong();
  DATA = dispatch::get(pOther, "DATA").toString();
}

void cls_COMInfoDependency::COPY(const ObjectRef& pOther) { ID = dispatch::get(pOther, "ID").toString(); }

// A new list already holds one entry, so its count starts at 1. readText clears the list when it
// meets the count line, before it fills the entries by index.
cls_COMInfoInterfaces::cls_COMInfoInterfaces() {
  auto first = make<cls_COMInfoInterface>();
  first->ID = "QV3\\INFO";
  first->SUPPORT = ID_InfoIntSupport_Full;
  items_.push_back(first);
}

Ref<cls_COMInfoInterface> cls_COMInfoInterfaces::ITEM(int32_t pIndex) const {
  // Indexes are 1-based; anything outside gives null instead of an error, and readText relies on
  // that to detect an index below 1.
  if (pIndex < 1 || pIndex > count()) return nullptr;
  return items_[static_cast<size_t>(pIndex - 1)];
}

bool cls_COMInfoInterfaces::EXIST(const std::string& pID) const {
  // The comparison is exact, so IDs that differ only in case count as different entries.
  for (const auto& i : items_)
    if (i->ID == pID) return true;
  return false;
}

bool cls_COMInfoInterfaces::add(const ObjectRef& pItem) {
  if (!pItem) raise(err::ObjectNotSet);
  // A duplicate ID leaves the list unchanged and is reported by false, not by an error.
  if (EXIST(dispatch::get(pItem, "ID").toString())) return false;
  // The list stores its own copy, so later changes to pItem do not reach it.
  auto copy = make<cls_COMInfoInterface>();
  copy->COPY(pItem);
  items_.push_back(copy);
  return true;
}

Ref<cls_COMInfoInterface> cls_COMInfoInterfaces::CREATE(const std::string& pID, int32_t pSupport,
                                                        const std::string& pData) {
  auto item = make<cls_COMInfoInterface>();
  item->ID = pID;
  item->SUPPORT = pSupport;
  item->DATA = pData;
  add(item);
  // add stores a copy of item, so the new entry is the last one in the list and not the local
  // object; changes the caller makes to the result therefore reach the list.
  return items_.empty() ? nullptr : items_.back();
}

// Appends blank entries directly, because add would refuse the second one for repeating the empty
// ID. It does not shrink the list. The support level set here stays in force when the file gives
// none for the entry.
void cls_COMInfoInterfaces::growTo(int32_t pCount) {
  while (count() < pCount) {
    auto item = make<cls_COMInfoInterface>();
    item->SUPPORT = ID_InfoIntSupport_Normal;
    items_.push_back(item);
  }
}

Ref<cls_COMInfoDependency> cls_COMInfoDependencies::ITEM(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > count()) return nullptr;
  return items_[static_cast<size_t>(pIndex - 1)];
}

bool cls_COMInfoDependencies::EXIST(const std::string& pID) const {
  for (const auto& i : items_)
    if (i->ID == pID) return true;
  return false;
}

// Follows the same rules as the interface list: null raises an error, a known ID returns false,
// and a copy is stored.
bool cls_COMInfoDependencies::add(const ObjectRef& pItem) {
  if (!pItem) raise(err::ObjectNotSet);
  if (EXIST(dispatch::get(pItem, "ID").toString())) return false;
  auto copy = make<cls_COMInfoDependency>();
  copy->COPY(pItem);
  items_.push_back(copy);
  return true;
}

Ref<cls_COMInfoDependency> cls_COMInfoDependencies::CREATE(const std::string& pID) {
  auto item = make<cls_COMInfoDependency>();
  item->ID = pID;
  add(item);
  return items_.empty() ? nullptr : items_.back();
}

// The new entries have no ID yet; readText sets it right after growing the list.
void cls_COMInfoDependencies::growTo(int32_t pCount) {
  while (count() < pCount) items_.push_back(make<cls_COMInfoDependency>());
}

// ---- dialogs ----

void cls_COMInfoDialog::PROPERTIES(const ObjectRef& /*pFlags*/) {
  ObjectRef form = mdl_Dialog::hDialog("frm_COMProperties");
  // The description is handed over before SHOW, so the form already has it when it opens.
  dispatch::set(form, "vInfo", hParent());
  dispatch::invoke(form, "SHOW", 1);
}

void cls_COMInfoDialog::SPLASH(bool pModal, int32_t pUnloadTime, const ObjectRef& /*pFlags*/) {
  auto info = hParent();
  // A dialog object created on its own has no description behind it; this stops before the splash
  // window is touched.
  if (!info) raise(err::ObjectNotSet);
  auto splash = frm_COMSplash::current();
  // Seconds become milliseconds in 64 bits, since a large pUnloadTime would overflow 32 bits, and
  // are capped at 65535: 5 gives 5000, 66 gives 65535.
  const int64_t interval = std::min<int64_t>(int64_t{pUnloadTime} * 1000, 65535);
  forms::Timer& unload = splash->tmr_AutoUnload();
  // The timer is stopped while its interval changes and starts again only for a positive one; with
  // 0 or a negative time it stays off.
  unload.setEnabled(false);
  unload.setInterval(static_cast<int32_t>(std::max<int64_t>(interval, 0)));
  unload.setEnabled(interval > 0);
  splash->lab_Component().setCaption(info->NAME);
  splash->lab_Copyright().setCaption(info->COPYRIGHT()->LEGAL);
  splash->lab_Project().setCaption(info->PROJECT);
  splash->lab_Version().setCaption("Version " + info->VERSION()->COMPLETE());
  // A description with its own splash picture shows no text labels. Visibility is set in both
  // cases, so labels hidden by an earlier call come back if the form is reused.
  const bool texts = !info->IMAGES()->OWNSPLASH;
  for (forms::Label* label : {&splash->lab_Component(), &splash->lab_Copyright(), &splash->lab_Project(),
                              &splash->lab_Version()})
    label->setVisible(texts);
  splash->setPicture(info->IMAGES()->SPLASH);
  splash->show(pModal);
}

// ---- the description ----

Ref<cls_COMInfoCopyright> cls_COMInfo::COPYRIGHT() {
  // The parts are made when first asked for, so callers in this class use the result without a
  // null check. The other accessors work the same way.
  if (!copyright_) copyright_ = make<cls_COMInfoCopyright>();
  return copyright_;
}
Ref<cls_COMInfoURL> cls_COMInfo::URL() {
  if (!url_) url_ = make<cls_COMInfoURL>();
  return url_;
}
Ref<cls_COMInfoVersion> cls_COMInfo::VERSION() {
  if (!version_) version_ = make<cls_COMInfoVersion>();
  return version_;
}
Ref<cls_COMInfoImages> cls_COMInfo::IMAGES() {
  // The images object reads the resource form in its constructor; making it late keeps
  // descriptions that need no pictures from touching that form.
  if (!images_) images_ = make<cls_COMInfoImages>();
  return images_;
}
Ref<cls_COMInfoDialog> cls_COMInfo::DIALOG() {
  if (!dialog_) {
    dialog_ = make<cls_COMInfoDialog>();
    // The dialog shows its parent, so it needs this link before PROPERTIES or SPLASH is called.
    dialog_->sethParent(selfAs<cls_COMInfo>());
  }
  return dialog_;
}
Ref<cls_COMInfoInterfaces> cls_COMInfo::INTERFACES() {
  if (!interfaces_) {
    interfaces_ = make<cls_COMInfoInterfaces>();
    interfaces_->sethParent(selfAs<cls_COMInfo>());
  }
  return interfaces_;
}
Ref<cls_COMInfoDependencies> cls_COMInfo::DEPENDS() {
  if (!depends_) depends_ = make<cls_COMInfoDependencies>();
  return depends_;
}

namespace {
std::mutex gDefaultsLock;
// A local static is constructed on first use, so the settings can be read or set regardless of the
// order in which globals are initialised.
cls_COMInfo::Defaults& defaultsStore() {
  static cls_COMInfo::Defaults store;
  return store;
}
}  // namespace

// Returns a copy made under the lock, so the caller can use it without holding the lock while
// another thread calls setDefaults.
cls_COMInfo::Defaults cls_COMInfo::defaults() {
  std::lock_guard lock(gDefaultsLock);
  return defaultsStore();
}

void cls_COMInfo::setDefaults(const Defaults& pDefaults) {
  std::lock_guard lock(gDefaultsLock);
  defaultsStore() = pDefaults;
}

// Sets the texts, the version numbers and the edit date. Sort, compat and build numbers, pictures,
// interfaces and dependencies are left alone, so a reused object keeps their old values.
void cls_COMInfo::FILL(const std::string& pActiveX, const std::string& pID, const std::string& pVersion,
                       const std::string& pProject, const std::string& pName, const std::string& pCompany,
                       Date pEditDate) {
  ID = pID;
  NAME = pName;
  Node = pCompany + "\\" + pProject + "\\";
  PROJECT = pProject;
  ACTIVEX = pActiveX;
  DESCRIPTION = "No description available.";
  auto version = VERSION();
  version->LASTEDIT = pEditDate;
  version->letCOMPLETE(pVersion);
  auto copyright = COPYRIGHT();
  copyright->COMPANY = pCompany;
  // The year comes from the edit date, not from today: an edit date of 5 July 2001 gives "(C) 2001
  // by ...".
  copyright->LEGAL =
      "(C) " + std::to_string(datetime::toParts(pEditDate).year) + " by " + pCompany + ". All rights reserved!";
  // Read once, so the author and the homepage pattern come from the same state of the settings.
  const Defaults fixed = defaults();
  copyright->AUTHOR = upper(pCompany) == upper(fixed.ownCompany) ? fixed.author : "Unkown";
  // The pattern is a setting, so its "%s" is replaced as text, never used as a format.
  std::string homepage;
  const std::string& pattern = fixed.homepagePattern;
  // Scans the pattern and not the result, so a "%s" inside the company name is not replaced again.
  // The extra step over the "s" completes the two-character match: "a%sb" with "X" gives "aXb".
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "%s") == 0) {
      homepage += pCompany;
      ++i;
    } else {
      homepage += pattern[i];
    }
  }
  const std::string site = lower(homepage);
  // The update and help names follow the running program's file name, not the pActiveX argument.
  const std::string module = lower(ZRV_APP()->EXEName());
  auto url = URL();
  url->HOMEPAGE = site;
  url->UPDATE = site + "/files/" + module + ".zrv-upd";
  url->HELP = module + ".zrv-hlp";
}

// Builds the whole file in memory in the form readText expects, with CR LF line ends. An object
// part that does not exist yet is created here with its default values.
std::string cls_COMInfo::fileText() {
  std::string out;
  const auto line = [&](std::string_view l) { out.append(l).append("\r\n"); };
  // Quotes inside a value are not escaped; reading still works because hParseValue removes just
  // the first and last character.
  const auto quoted = [&](const std::string& key, const std::string& value) {
    line("  " + key + " = \"" + infoOneLine(value) + "\";");
  };
  const auto number = [&](const std::string& key, int32_t value) { line("  " + key + " = " + infoNumber(value) + ";"); };
  const std::string hashes(80, '#');
  line(hashes);
  line("#");
  const Defaults fixed = defaults();
  line("# " + infoOneLine(fixed.formatName));
  line("# " + infoOneLine(fixed.bannerNotice));
  line("#");
  line(hashes);
  line("");
  line("");
  line("properties HEADER {");
  line("  Version = 1.0;");
  line("  Content = \"zrv-cdf\";");
  line("};");
  line("");
  line("");
  line("properties DATA {");
  quoted("ID", ID);
  quoted("Name", NAME);
  quoted("Project", PROJECT);
  quoted("Node", Node);
  quoted("ActiveX", ACTIVEX);
  quoted("Description", DESCRIPTION);
  auto copyright = COPYRIGHT();
  quoted("Copyright.Company", copyright->COMPANY);
  quoted("Copyright.Author", copyright->AUTHOR);
  quoted("Copyright.Legal", copyright->LEGAL);
  auto url = URL();
  quoted("URL.Help", url->HELP);
  quoted("URL.Update", url->UPDATE);
  quoted("URL.Homepage", url->HOMEPAGE);
  auto version = VERSION();
  number("Version.Sort", version->SORT);
  number("Version.Compat", version->COMPAT);
  // Written without quotes or leading zeros, as in 2001-7-5, so that hParseValue recognises it as
  // a date; in quotes it would come back as text.
  const datetime::Parts edit = datetime::toParts(version->LASTEDIT);
  line("  Version.LastEdit = " + std::to_string(edit.year) + "-" + std::to_string(edit.month) + "-" +
       std::to_string(edit.day) + ";");
  number("Version.Major", version->MAJOR);
  number("Version.Minor", version->MINOR);
  number("Version.Revision", version->REVISION);
  number("Version.Build", version->BUILD);
  auto images = IMAGES();
  line(images->OWNSPLASH ? "  Images.OwnSplash = true;" : "  Images.OwnSplash = false;");
  // Names the section that holds the picture. readText ignores this key and takes the digits from
  // the section itself.
  line("  Images.Icon = ICON;");
  auto depends = DEPENDS();
  // The count must precede its items, because readText empties the list when it meets the count;
  // the interfaces below need the same order.
  number("Dependencies.Count", depends->count());
  for (int32_t i = 1; i <= depends->count(); ++i)
    quoted("Dependencies.Item[" + infoNumber(i) + "]", depends->ITEM(i)->ID);
  auto interfaces = INTERFACES();
  number("Interfaces.Count", interfaces->count());
  for (int32_t i = 1; i <= interfaces->count(); ++i) {
    auto item = interfaces->ITEM(i);
    const std::string key = "Interfaces.Item[" + infoNumber(i) + "]";
    quoted(key + ".ID", item->ID);
    quoted(key + ".Data", item->DATA);
    number(key + ".Support", item->SUPPORT);
  }
  line("};");
  line("");
  line("");
  line("hex ICON {");
  if (!images->ICON) raise(err::ObjectNotSet);
  const std::vector<uint8_t> bytes = images->ICON->picture().saveBytes();
  const std::string hex =
      cls_StringCode::hexcode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Each step takes 74 digits and the last line the rest: 100 bytes give 200 digits, in lines of
  // 74, 74 and 52.
  for (size_t at = 0; at < hex.size(); at += 2 * kIconBytesPerLine) line("  " + hex.substr(at, 2 * kIconBytesPerLine));
  // When the bytes fill the lines exactly, or there are none, a line of two blanks follows;
  // readText trims and skips it.
  if (bytes.size() % kIconBytesPerLine == 0) line("  ");
  line("};");
  return out;
}

bool cls_COMInfo::SAVE(const std::string& pFile) {
  // The text is built before the file is opened, so a missing icon raises its error without
  // touching the target file.
  const std::string text = fileText();
  auto f = make<cls_File>();
  f->OPENURL(pFile, ID_FileOpen_Output, "", true, false);
  try {
    std::string copy = text;
    f->STOREDIRECT(copy);
  } catch (...) {
    // A failed write ends in discard rather than CLOSEURL, and the error still reaches the caller;
    // a return value of true therefore means that no step raised.
    f->discard();
    throw;
  }
  f->CLOSEURL();
  return true;
}

bool cls_COMInfo::LOAD(const std::string& pFile) {
  auto f = make<cls_File>();
  f->OPENURL(pFile, ID_FileOpen_Input, "", true, true);
  std::string content;
  try {
    content = f->READALL();
  } catch (...) {
    f->CLOSEURL();
    throw;
  }
  // Closed before parsing, so an error in the content cannot leave the file open. Such an error
  // does leave the values of the lines already read in place.
  f->CLOSEURL();
  readText(content);
  return true;
}

// The order of the tests decides the type. A quoted value stays text even if it looks like a
// number or "TRUE", since the quotes are still there when the words are compared.
Variant cls_COMInfo::hParseValue(const std::string& pValue) {
  const std::string_view v = infoTrimmed(pValue);
  const std::string u = upper(v);
  if (u == "TRUE") return Variant(true);
  if (u == "FALSE") return Variant(false);
  if (!v.empty() && v.front() == '"') return Variant(std::string(v.size() >= 2 ? v.substr(1, v.size() - 2) : ""));
  // Tested before the number, because "2001-7-5" would otherwise be read as 2001.
  if (isWriterDate(v)) return Variant(mdl_Tools::hParseDate(Variant(std::string(v))));
  const double n = infoLeadingNumber(v);
  // A result of 0 can also mean that no number was found, so only the exact text "0" yields a
  // zero; other such text gives an empty Variant.
  if (n != 0 || v == "0") return Variant(n);
  return Variant();
}

int32_t cls_COMInfo::hHexValue(char pDigit) {
  if (pDigit >= '0' && pDigit <= '9') return pDigit - '0';
  if (pDigit >= 'A' && pDigit <= 'F') return pDigit - 'A' + 10;
  if (pDigit >= 'a' && pDigit <= 'f') return pDigit - 'a' + 10;
  return 0;
}

// Walks the text line by line and remembers the current section. Values go straight into this
// object, and keys absent from the file keep their former values, apart from the icon, which is
// set at the end.
void cls_COMInfo::readText(std::string_view pContent) {
  enum class Section { None, Header, Data, Icon } section = Section::None;
  std::string hex;
  size_t at = 0;
  while (at < pContent.size()) {
    const size_t nl = pContent.find('\n', at);
    std::string_view line = pContent.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? pContent.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = infoTrimmed(line);
    // Applies in every section, so comment and blank lines may also stand between the icon's
    // digits.
    if (line.empty() || line.front() == '#') continue;
    const std::string u = upper(line);
    if (u == "PROPERTIES HEADER {") {
      section = Section::Header;
      continue;
    }
    if (u == "PROPERTIES DATA {") {
      section = Section::Data;
      continue;
    }
    if (u == "HEX ICON {") {
      section = Section::Icon;
      continue;
    }
    if (line == "};") {
      section = Section::None;
      continue;
    }
    if (section == Section::Icon) {
      hex.append(line);
      continue;
    }
    // Lines of the header section are passed over, so its version and content entries have no
    // effect on reading.
    if (section != Section::Data) continue;
    // The first "=" separates key and value, so further ones stay part of the value.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (line.back() == ';') line.remove_suffix(1);
    std::string key = upper(infoTrimmed(line.substr(0, eq)));
    const Variant value = hParseValue(std::string(line.substr(eq + 1)));

    // For "INTERFACES.ITEM[2].ID" the index is 2 and sub becomes "ID", skipping the bracket and
    // the point; for "DEPENDENCIES.ITEM[1]" sub is empty. The key is then cut back to the part
    // before the bracket.
    if (const size_t open = key.find('['); open != std::string::npos) {
      const size_t close = key.find(']', open);
      if (close == std::string::npos) raise(err::TypeMismatch);
      const int32_t index = Variant(key.substr(open + 1, close - open - 1)).toLong();
      // Checked before growTo, which would otherwise create as many entries as the file's index
      // demands.
      if (index > kMaxItemIndex) raise(err::Subscript);
      const std::string sub = close + 2 <= key.size() ? key.substr(close + 2) : std::string();
      key.resize(open);
      if (key == "INTERFACES.ITEM") {
        auto list = INTERFACES();
        list->growTo(index);
        auto item = list->ITEM(index);
        // An index of 0 or less passes the upper limit and adds nothing in growTo; ITEM then
        // returns null, and the error is raised here.
        if (!item) raise(err::Subscript);
        if (sub == "ID") item->ID = infoText(value);
        else if (sub == "DATA") item->DATA = infoText(value);
        else if (sub == "SUPPORT") item->SUPPORT = infoLong(value);
      } else if (key == "DEPENDENCIES.ITEM" && sub.empty()) {
        auto list = DEPENDS();
        list->growTo(index);
        auto item = list->ITEM(index);
        if (!item) raise(err::Subscript);
        item->ID = infoText(value);
      }
      continue;
    }
    // Keys are compared in upper case and unknown ones are ignored. The two count keys only clear
    // their list; the number itself is not used, as the item indexes decide how far each list
    // grows.
    if (key == "ID") ID = infoText(value);
    else if (key == "NAME") NAME = infoText(value);
    else if (key == "PROJECT") PROJECT = infoText(value);
    else if (key == "NODE") Node = infoText(value);
    else if (key == "ACTIVEX") ACTIVEX = infoText(value);
    else if (key == "DESCRIPTION") DESCRIPTION = infoText(value);
    else if (key == "COPYRIGHT.COMPANY") COPYRIGHT()->COMPANY = infoText(value);
    else if (key == "COPYRIGHT.AUTHOR") COPYRIGHT()->AUTHOR = infoText(value);
    else if (key == "COPYRIGHT.LEGAL") COPYRIGHT()->LEGAL = infoText(value);
    else if (key == "URL.HELP") URL()->HELP = infoText(value);
    else if (key == "URL.UPDATE") URL()->UPDATE = infoText(value);
    else if (key == "URL.HOMEPAGE") URL()->HOMEPAGE = infoText(value);
    else if (key == "VERSION.SORT") VERSION()->SORT = infoLong(value);
    else if (key == "VERSION.COMPAT") VERSION()->COMPAT = infoLong(value);
    else if (key == "VERSION.MAJOR") VERSION()->MAJOR = infoLong(value);
    else if (key == "VERSION.MINOR") VERSION()->MINOR = infoLong(value);
    else if (key == "VERSION.REVISION") VERSION()->REVISION = infoLong(value);
    else if (key == "VERSION.BUILD") VERSION()->BUILD = infoLong(value);
    else if (key == "VERSION.LASTEDIT") VERSION()->LASTEDIT = value.isEmpty() ? Date{} : value.toDate();
    else if (key == "IMAGES.OWNSPLASH") IMAGES()->OWNSPLASH = !value.isEmpty() && value.toBool();
    else if (key == "INTERFACES.COUNT") INTERFACES()->CLEAR();
    else if (key == "DEPENDENCIES.COUNT") DEPENDS()->CLEAR();
  }
  // Pairs run on across lines; a character that is no digit counts as 0.
  const std::string bytes = cls_StringCode::unhex(hex);
  // Done after the loop, when the digits of all icon lines have been joined. It also runs when the
  // text has no icon section, and load then receives zero bytes.
  IMAGES()->ICON = make<draw::StdPicture>(
      draw::Picture::load(draw::Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
}

}  // namespace zrv::stavik
