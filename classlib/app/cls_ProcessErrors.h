// STAND-IN for the error list of a progress object (cls_Process.ERRORS).
//
// The real list belongs to the component manager's work and shows its entries in the dialog
// library's error report window; it replaces these files. Until then this class keeps the list
// itself (entries numbered from 1: category, time of day, file, description, action) with the
// real members, and SHOW, having no window to show, writes each entry's detail text to standard
// error before emptying the list, so nothing a long operation collected is lost silently.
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
  // Appends an entry with the present time of day ("hh:mm:ss", 24 hours).
  void add(const std::string& pFile, const std::string& pDescription, const std::string& pAction,
           int32_t pErrorCat = ID_ErrorCat_Error);
  // Reports every entry (standard error until the window exists) and empties the list.
  void SHOW();
  // "Datei: ", "Meldung: ", "Aktion: ", "Zeit: " lines joined by CR; "" outside 1 to count.
  std::string INFO(int32_t pI) const;

 private:
  struct Entry {
    int32_t category;
    std::string time;
    std::string file;
    std::string description;
    std::string action;
  };
  std::vector<Entry> entries_;
};

}  // namespace zrv::stavik
