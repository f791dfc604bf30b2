// The designer's program-wide state: the open design, its file, whether it has unsaved changes,
// and the folder the design-file questions start in. Kept in one place so the design's LOAD and
// SAVE, the generator, the windows and the output commands all see the same values.
//
// The file questions go through a replaceable asker: the program's is the dialog front's
// FILELOAD and FILESAVE; tests answer them directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Object.h"

namespace zrv::oskaby {

class cls_Class;

// One file question, as the dialog front asks it.
struct FileQuestion {
  bool save = false;  // FILESAVE, else FILELOAD
  std::string file;
  std::string title;
  std::string filter;
  int16_t filterIndex = 1;
  std::string defaultExt;  // saving only
  bool overwriteWarning = false;
};

struct DesignerState {
  // The open design, made with the creation values on first use.
  Ref<cls_Class> design();
  void setDesign(Ref<cls_Class> pDesign) { vDesign = std::move(pDesign); }

  Ref<cls_Class> vDesign;
  std::string vDesignFile;    // "" while the open design was never loaded or saved
  bool vChanged = false;
  std::string vDesignFolder;  // with a trailing backslash, or ""

  // Answers a file question with the chosen file, "" when cancelled. Empty: the dialog front.
  std::function<std::string(const FileQuestion&)> askFile;
  std::string ask(const FileQuestion& pQuestion);
};

// The one state of the program.
DesignerState& designer();
// A fresh state (tests).
void resetDesigner();

// The designer's settings in the user hive, under "Software\Talvor\ZRV_Oskaby\Settings": the
// default project name ("Project"), author ("Author") and copyright holder ("Copyright"), each
// with a neutral default when unset.
std::string defaultProject();
std::string defaultAuthor();
std::string defaultCopyrightHolder();
inline constexpr const char* kSettingsKey = "Software\\Talvor\\ZRV_Oskaby\\Settings";

}  // namespace zrv::oskaby
