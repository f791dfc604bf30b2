/*
 * Settles three folder texts in one FILL call, each from the caller's argument or a default, and
 * publishes them as read-only properties.
 */
#include "classlib/app/cls_AppFolders.h"

#include <optional>

#include "classlib/Library.h"
#include "platform/AppInfo.h"
#include "platform/SystemFolders.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AppFolders, kLibrary, ClassKind::NotCreatable, "") {
  c.get("SHAREDDATA", &cls_AppFolders::SHAREDDATA);
  c.get("USERDATA", &cls_AppFolders::USERDATA);
  c.get("SAMPLES", &cls_AppFolders::SAMPLES);
  c.method("FILL", &cls_AppFolders::FILL, {opt("pSharedData"), opt("pUserData"), opt("pSamples")});
}

namespace {
// An empty text stays empty, so an unset folder never turns into "\"; "C:\Data" becomes
// "C:\Data\".
std::string folderText(std::string s) {
  if (!s.empty() && s.back() != '\\') s.push_back('\\');
  return s;
}
// A given value wins even when empty. The program name is appended directly, so the base must
// already end in "\"; an empty base gives "", not a bare program name.
std::string chosen(const Variant& given, std::optional<SpecialFolder> usual) {
  if (!given.isMissing()) return folderText(given.toString());
  if (!usual) return std::string();
  const std::string base = folders::windowsPath(*usual);
  return base.empty() ? std::string() : folderText(base + fromUtf8(app::name()));
}
}  // namespace

void cls_AppFolders::FILL(const Variant& pSharedData, const Variant& pUserData, const Variant& pSamples) {
  sharedData_ = chosen(pSharedData, SpecialFolder::CommonAppData);
  userData_ = chosen(pUserData, SpecialFolder::LocalAppData);
  samples_ = chosen(pSamples, std::nullopt);
}

}  // namespace zrv::stavik
