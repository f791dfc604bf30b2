/*
 * Collects the problems of a long operation and presents them together. add appends time-stamped
 * entries, and SHOW puts them into a report window or, without one, writes them to standard error
 * through INFO. Entries are numbered from 1 for callers, while the vector counts from 0. SHOW
 * empties the list on each path, also when filling the window throws.
 */
#include "classlib/app/cls_ProcessErrors.h"

#include <cmath>
#include <cstdio>

#include "classlib/Library.h"
#include "classlib/app/cls_Time.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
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
  // Keeps the time of day in whole seconds. The 1e-6 makes up for binary rounding: 43200.9999999
  // would otherwise be cut to 43200 instead of 43201.
  const double seconds = std::floor((serial - std::floor(serial)) * 86400.0 + 1e-6);
  // The format has no t token, so the empty am and pm marks are not used.
  entries_.push_back({pErrorCat, cls_Time::formatTime(seconds / 86400.0, "HH:mm:ss", "", ""), pFile, pDescription,
                      pAction});
}

std::string cls_ProcessErrors::INFO(int32_t pI) const {
  // Entry 1 is entries_[0]; 0 or count() + 1 gives an empty text instead of reading outside the
  // vector.
  if (pI < 1 || pI > count()) return std::string();
  const Entry& e = entries_[static_cast<size_t>(pI - 1)];
  return "Datei: " + e.file + "\rMeldung: " + e.description + "\rAktion: " + e.action + "\rZeit: " + e.time;
}

std::string cls_ProcessErrors::iconKey(int32_t pCategory) {
  switch (pCategory) {
    case ID_ErrorCat_Error:
      return "error";
    case ID_ErrorCat_Warning:
      return "warning";
    case ID_ErrorCat_OK:
      return "ok";
    default:
      return std::string();
  }
}

void cls_ProcessErrors::SHOW() {
  if (entries_.empty()) return;
  const ObjectRef form = mdl_Dialog::hCreateDialog("frm_ProcessErrors");
  if (form) {
    // The window is released even when filling it fails; the entries go in any case.
    try {
      showInWindow(form);
    } catch (...) {
      // A failure to unload is swallowed here so that the rethrow below passes on the error from
      // showInWindow.
      try {
        mdl_Dialog::unloadForm(form);
      } catch (...) {
      }
      CLEAR();
      throw;
    }
    try {
      // The report has been shown by now, so a failed unload must not keep CLEAR from running.
      mdl_Dialog::unloadForm(form);
    } catch (...) {
    }
  } else {
    writeToStandardError();
  }
  CLEAR();
}

void cls_ProcessErrors::showInWindow(const ObjectRef& form) {
  // Set before the window appears, because its details command calls INFO on this list through
  // PARENT.
  dispatch::set(form, "PARENT", self());
  const ObjectRef rows = dispatch::get(dispatch::get(form, "lst_Error").toObject(), "ListItems").toObject();
  int32_t errors = 0;
  int32_t warnings = 0;
  for (int32_t i = 1; i <= count(); ++i) {
    const Entry& e = entries_[static_cast<size_t>(i - 1)];
    // The first two arguments of Add are left out; the third, built from the file name, is the
    // row's text.
    const ObjectRef row =
        dispatch::invoke(rows, "Add", Variant::missing(), Variant::missing(), cls_StringURL::file(e.file)).toObject();
    const std::string icon = iconKey(e.category);
    if (!icon.empty()) {
      dispatch::let(row, "Icon", Variant(icon));
      dispatch::let(row, "SmallIcon", Variant(icon));
    }
    // SubItems is an indexed property: the index 1 comes first and the assigned value last.
    std::vector<Variant> subItem{Variant(int32_t{1}), Variant(e.description)};
    dispatch::call(row, "SubItems", CallKind::Let, subItem);
    // The tag holds the entry's number counted from 1, the form INFO takes.
    dispatch::let(row, "Tag", Variant(std::to_string(i)));
    // Entries of the OK category or an unknown one get a row but count in neither total.
    if (e.category == ID_ErrorCat_Error) ++errors;
    if (e.category == ID_ErrorCat_Warning) ++warnings;
  }
  dispatch::let(dispatch::get(form, "lab_Count").toObject(), "Caption",
                Variant(std::to_string(errors) + " Fehler, " + std::to_string(warnings) + " Warnung/en"));
  // Comes last, when rows and caption are complete; SHOW() unloads the form once this call
  // returns.
  dispatch::invoke(form, "SHOW", int32_t{1});
}

void cls_ProcessErrors::writeToStandardError() const {
  for (int32_t i = 1; i <= count(); ++i) {
    std::string text = INFO(i);
    // INFO separates its lines with CR, which on a terminal would return to the line start and
    // overwrite the text.
    for (char& ch : text)
      if (ch == '\r') ch = '\n';
    std::fprintf(stderr, "%s\n\n", toUtf8(text).c_str());
  }
}

}  // namespace zrv::stavik
