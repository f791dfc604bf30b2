// The one locale setting of the runtime.
//
// The platform's own text forms of numbers and dates (CStr, CDbl of a text, CDate) follow the
// user's decimal separator and short date and time formats, and the language identifier decides
// German or English texts. On Linux the defaults come from the host locale (LC_ALL, LC_MESSAGES,
// LANG); the environment variable ZRV_LOCALE ("de-DE", "en-US", "en-GB", "fr-FR") overrides it so
// tests and users can switch without touching the host. Framework formats that must read the same
// everywhere write invariant text themselves; this setting is only for the user-facing forms.
#pragma once

#include <cstdint>
#include <string>

namespace zrv {

struct LocaleSettings {
  std::string name = "en-US";       // tag it was made from
  uint16_t languageId = 0x0409;     // the platform's LCID; primary language = languageId & 0x3FF
  char decimalSeparator = '.';
  char thousandSeparator = ',';
  std::string shortDate = "M/d/yyyy";  // tokens: d dd M MM yyyy yy, literal others
  std::string longTime = "h:mm:ss tt"; // tokens: h hh H HH mm ss tt
  std::string am = "AM";
  std::string pm = "PM";
  bool dayFirst() const;               // day before month in the short date
  int primaryLanguage() const { return languageId & 0x3FF; }
};

namespace locale {
// The settings in force for this process (read once from the environment, cheap afterwards).
const LocaleSettings& current();
// Settings for a tag ("de-DE"); unknown tags give en-US formats with the tag's name.
LocaleSettings forTag(const std::string& tag);
// Replaces the settings (tests, programs with their own choice); reload() reads the environment again.
void set(const LocaleSettings& settings);
void reload();
}  // namespace locale

}  // namespace zrv
