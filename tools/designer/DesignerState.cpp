/*
 * Keeps the program's single designer state, answers its file questions and reads default texts
 * from the registry. The state is made on first use, and so is the design in it, whose constructor
 * takes its default texts from the functions at the end. A file question goes to askFile when one
 * is set, otherwise to the dialog front.
 */
#include "tools/designer/DesignerState.h"

#include "classlib/core/Services.h"
#include "classlib/ui/cls_Dialog.h"
#include "platform/Registry.h"
#include "tools/designer/cls_Class.h"

namespace zrv::oskaby {

Ref<cls_Class> DesignerState::design() {
  if (!vDesign) vDesign = make<cls_Class>();
  return vDesign;
}

std::string DesignerState::ask(const FileQuestion& pQuestion) {
  if (askFile) return askFile(pQuestion);
  const auto front = stavik::Services::get<stavik::cls_Dialog>("DIALOG");
  if (pQuestion.save)
    return front->FILESAVE(pQuestion.file, pQuestion.title, pQuestion.filter, pQuestion.filterIndex,
                           pQuestion.defaultExt, pQuestion.overwriteWarning, "");
  return front->FILELOAD(pQuestion.file, pQuestion.title, pQuestion.filter, pQuestion.filterIndex, "");
}

namespace {

DesignerState*& current() {
  static DesignerState* state = new DesignerState();
  return state;
}

// A text value of the designer's settings, or the fallback when it is unset or not a text.
std::string setting(const char* pName, const char* pFallback) {
  reg::HKey key = 0;
  if (reg::openKey(reg::CurrentUser, kSettingsKey, key) != reg::Success) return pFallback;
  reg::Value value;
  const reg::Status status = reg::queryValue(key, pName, value);
  // Closed before the status is tested, so both ways out below release the key.
  reg::closeKey(key);
  if (status != reg::Success || (value.type != reg::TypeSz && value.type != reg::TypeExpandSz)) return pFallback;
  return reg::textOf(value.data);
}

}  // namespace

DesignerState& designer() { return *current(); }

// References taken from designer() before this call dangle afterwards, so callers must fetch the
// state again.
void resetDesigner() {
  delete current();
  current() = new DesignerState();
}

std::string defaultProject() { return setting("Project", "Project"); }
std::string defaultAuthor() { return setting("Author", "Author"); }
std::string defaultCopyrightHolder() { return setting("Copyright", "Author"); }

}  // namespace zrv::oskaby
