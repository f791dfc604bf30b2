/*
 * Builds one registry path from two names, cleaning each name before joining so that it forms
 * exactly one key level.
 */
#include "classlib/app/cls_AppReg.h"

#include "classlib/Library.h"
#include "platform/AppInfo.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_AppReg, kLibrary, ClassKind::NotCreatable, "") {
  c.get("BASE", &cls_AppReg::BASE);
  c.method("FILL", &cls_AppReg::FILL, {opt("pCompany"), opt("pApplication")});
}

namespace {
// Strips spaces only, not tabs; a text of nothing but spaces becomes "", which lets keyName move
// on to its next source.
std::string trimmedSpaces(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string keyName(const Variant& given, const std::string& fallback) {
  std::string s = trimmedSpaces(given.isMissing() ? std::string() : given.toString());
  if (s.empty()) s = trimmedSpaces(fallback);
  if (s.empty()) s = fromUtf8(app::name());
  // Runs after the source is chosen, so fallback names are cleaned too: "A\B" becomes "A_B".
  for (char& c : s)
    if (c == '\\') c = '_';
  return s;
}
}  // namespace

void cls_AppReg::FILL(const Variant& pCompany, const Variant& pApplication) {
  const app::Identity program = app::identity(app::name());
  base_ = "Software\\" + keyName(pCompany, program.legalCopyright) + "\\" +
          keyName(pApplication, program.title) + "\\";
}

}  // namespace zrv::stavik
