// The error list of a progress object (cls_Process.ERRORS): the problems a long operation meets on
// its way (a file that cannot be copied, a description that cannot be read, a component in use),
// each with the file concerned, what went wrong, what was done about it and a category, shown
// together at the points the operation chooses.
//
// SHOW hands the entries to the dialog library's report window "frm_ProcessErrors" (through the
// dialog bridge), whose details command reads an entry's text back through INFO, so the window is
// given this list as its PARENT. When the bridge gives no window (it has told the user already),
// the entries are written to standard error instead, so nothing collected is lost silently, and
// the caller goes on. Either way SHOW empties the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_ErrorCat : int32_t {
  ID_ErrorCat_Error = 1,
  ID_ErrorCat_Warning = 2,
  ID_ErrorCat_OK = 3,
};

class cls_ProcessErrors : public Object {
  ZRV_OBJECT(cls_ProcessErrors)
 public:
  // Two references a caller may set; the list never reads them.
  ObjectRef PARENT;
  ObjectRef PROCESS;

  void CLEAR() { entries_.clear(); }
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  // Appends an entry with the present time of day ("hh:mm:ss", 24 hours). A category outside 1 to
  // 3 is kept as it is and shown without an icon.
  void add(const std::string& pFile, const std::string& pDescription, const std::string& pAction,
           int32_t pErrorCat = ID_ErrorCat_Error);
  // Shows every entry modally in the report window (standard error when there is none) and
  // empties the list; nothing happens when it is empty.
  void SHOW();
  // "Datei: ", "Meldung: ", "Aktion: ", "Zeit: " lines joined by CR; "" outside 1 to count.
  std::string INFO(int32_t pI) const;

  // For C++ callers: the category and description of entry pI (1 to count).
  int32_t categoryOf(int32_t pI) const { return entries_.at(static_cast<size_t>(pI - 1)).category; }
  const std::string& descriptionOf(int32_t pI) const { return entries_.at(static_cast<size_t>(pI - 1)).description; }
  const std::string& fileOf(int32_t pI) const { return entries_.at(static_cast<size_t>(pI - 1)).file; }
  const std::string& actionOf(int32_t pI) const { return entries_.at(static_cast<size_t>(pI - 1)).action; }

  // The icon key of a category in the report window, "" for one without an icon.
  static std::string iconKey(int32_t pCategory);

 private:
  struct Entry {
    int32_t category;
    std::string time;
    std::string file;
    std::string description;
    std::string action;
  };
  void showInWindow(const ObjectRef& form);
  void writeToStandardError() const;

  std::vector<Entry> entries_;
};

}  // namespace zrv::stavik
