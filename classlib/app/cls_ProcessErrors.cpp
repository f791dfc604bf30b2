// STAND-IN for the error list of a progress object; see cls_ProcessErrors.h.
#include "classlib/app/cls_ProcessErrors.h"

#include <cmath>
#include <cstdio>

#include "classlib/Library.h"
#include "classlib/app/cls_Time.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ProcessErrors, kLibrary, ClassKind::NotCreatable, "") {
  c.field("PARENT", &cls_ProcessErrors::PARENT);
  c.method("CLEAR", &cls_ProcessErrors::CLEAR);
  c.get("count", &cls_ProcessErrors::count);
  c.method("add", &cls_ProcessErrors::add,
           {"pFile", "pDescription", "pAction", opt("pErrorCat", int32_t{ID_ErrorCat_Error})});
  c.method("SHOW", &cls_ProcessErrors::SHOW);
  c.method("INFO", &cls_ProcessErrors::INFO, {"pI"});
  c.field("PROCESS", &cls_ProcessErrors::PROCESS);
}

void cls_ProcessErrors::add(const std::string& pFile, const std::string& pDescription, const std::string& pAction,
                            int32_t pErrorCat) {
  const double serial = clock::now().serial;
  const double seconds = std::floor((serial - std::floor(serial)) * 86400.0 + 1e-6);
  entries_.push_back({pErrorCat, cls_Time::formatTime(seconds / 86400.0, "HH:mm:ss", "", ""), pFile, pDescription,
                      pAction});
}

std::string cls_ProcessErrors::INFO(int32_t pI) const {
  if (pI < 1 || pI > count()) return std::string();
  const Entry& e = entries_[static_cast<size_t>(pI - 1)];
  return "Datei: " + e.file + "\rMeldung: " + e.description + "\rAktion: " + e.action + "\rZeit: " + e.time;
}

void cls_ProcessErrors::SHOW() {
  for (int32_t i = 1; i <= count(); ++i) {
    std::string text = INFO(i);
    for (char& ch : text)
      if (ch == '\r') ch = '\n';
    std::fprintf(stderr, "%s\n\n", toUtf8(text).c_str());
  }
  CLEAR();
}

}  // namespace zrv::stavik
