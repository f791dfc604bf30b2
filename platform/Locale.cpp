#include "platform/Locale.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <memory>
#include <vector>

#include "platform/Text.h"

namespace zrv {

bool LocaleSettings::dayFirst() const {
  auto d = shortDate.find('d');
  auto m = shortDate.find('M');
  return d != std::string::npos && (m == std::string::npos || d < m);
}

namespace locale {
namespace {

std::mutex gMutex;
// Settings once published stay alive for the process, so references handed out stay valid and
// readers need no lock (conversions read them on every number they format).
std::atomic<const LocaleSettings*> gCurrent{nullptr};
std::vector<std::unique_ptr<const LocaleSettings>> gAll;  // guarded by gMutex

std::string tagFromEnvironment() {
  for (const char* var : {"ZRV_LOCALE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      std::string s(v);
      auto cut = s.find_first_of(".@");
      if (cut != std::string::npos) s.resize(cut);
      for (char& c : s)
        if (c == '_') c = '-';
      if (s == "C" || s == "POSIX") return "en-US";
      return s;
    }
  }
  return "en-US";
}

}  // namespace

LocaleSettings forTag(const std::string& tag) {
  LocaleSettings s;
  s.name = tag;
  std::string t = upper(tag);
  if (t.rfind("DE", 0) == 0) {
    s.languageId = t == "DE-AT" ? 0x0C07 : (t == "DE-CH" ? 0x0807 : 0x0407);
    s.decimalSeparator = ',';
    s.thousandSeparator = '.';
    s.shortDate = "dd.MM.yyyy";
    s.longTime = "HH:mm:ss";
    s.am = "";
    s.pm = "";
  } else if (t == "EN-GB") {
    s.languageId = 0x0809;
    s.shortDate = "dd/MM/yyyy";
    s.longTime = "HH:mm:ss";
    s.am = "AM";
    s.pm = "PM";
  } else if (t.rfind("FR", 0) == 0) {
    s.languageId = 0x040C;
    s.decimalSeparator = ',';
    s.thousandSeparator = ' ';
    s.shortDate = "dd/MM/yyyy";
    s.longTime = "HH:mm:ss";
    s.am = "";
    s.pm = "";
  } else if (t.rfind("IT", 0) == 0) {
    s.languageId = 0x0410;  // formats stay en-US; only the language is told apart
  } else if (t.rfind("PL", 0) == 0) {
    s.languageId = 0x0415;
  } else if (t.rfind("EN", 0) != 0) {
    // Formats of unknown languages stay en-US; the language identifier is all we can tell.
    s.languageId = 0x0409;
  }
  return s;
}

const LocaleSettings& current() {
  const LocaleSettings* p = gCurrent.load(std::memory_order_acquire);
  if (p != nullptr) return *p;
  std::lock_guard lock(gMutex);
  p = gCurrent.load(std::memory_order_acquire);
  if (p == nullptr) {
    gAll.push_back(std::make_unique<const LocaleSettings>(forTag(tagFromEnvironment())));
    p = gAll.back().get();
    gCurrent.store(p, std::memory_order_release);
  }
  return *p;
}

void set(const LocaleSettings& settings) {
  std::lock_guard lock(gMutex);
  gAll.push_back(std::make_unique<const LocaleSettings>(settings));
  gCurrent.store(gAll.back().get(), std::memory_order_release);
}

void reload() { set(forTag(tagFromEnvironment())); }

}  // namespace locale
}  // namespace zrv
