/*
 * Builds a page of labels that names the library and shows a link. The target sits in one
 * process-wide string behind a mutex, which linkTarget and setLinkTarget take for each access. The
 * page reads the target once for the label and again on each click, so a page that is already
 * built keeps its caption but opens the target set last.
 */
#include "controls/foundation/pag_Info.h"

#include <mutex>
#include <utility>

#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFile.h"
#include "controls/Library.h"
#include "controls/foundation/PageTools.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

#ifndef ZRV_KAVRIN_INFO_URL
#define ZRV_KAVRIN_INFO_URL ""
#endif
#ifndef ZRV_KAVRIN_VERSION
#define ZRV_KAVRIN_VERSION ""
#endif

namespace zrv::kavrin {

ZRV_CLASS(pag_Info, kLibrary, ClassKind::Creatable, "") { forms::declarePropertyPageMembers(c); }

pag_Info::pag_Info() {
  setCaption("Info");
  setPageSize(6630, 4770);
}

namespace {
std::mutex targetLock;
// Callers must hold targetLock, as the returned reference is the shared string itself.
std::string& target() {
  static std::string t = ZRV_KAVRIN_INFO_URL;
  return t;
}
}  // namespace

std::string pag_Info::linkTarget() {
  std::lock_guard<std::mutex> lock(targetLock);
  return target();
}

void pag_Info::setLinkTarget(std::string pTarget) {
  std::lock_guard<std::mutex> lock(targetLock);
  target() = std::move(pTarget);
}

void pag_Info::PropertyPage_Initialize() {
  // The page's address makes the control names unique, so the controls of two live pages do not
  // clash on a shared form.
  const std::string suffix = "_" + std::to_string(reinterpret_cast<uintptr_t>(this));
  forms::Control& back = hPageBack(*this, suffix);
  auto text = [&](const char* name, const std::string& caption, float top, bool bold) -> forms::Control& {
    forms::Control& l = addPageControl("VB.Label", std::string(name) + suffix, &back);
    l.Move(240, top, 6000, 255);
    l.setFontName("Tahoma");
    l.setFontSize(8.25f);
    dispatch::let(l.self(), "Caption", Variant(caption));
    if (bold) dispatch::let(l.self(), "FontBold", Variant(true));
    return l;
  };
  const std::string version = ZRV_KAVRIN_VERSION;
  text("lbl_Name", std::string(kLibrary) + (version.empty() ? "" : " " + version), 1440, true);
  // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
  // and the c of "chen" is one.
  text("lbl_Line1", "Steuerelemente mit gezeichneten Fl\xE4" "chen, Rahmen, Verl\xE4" "ufen und Symbolen.", 1800, false);
  text("lbl_Line2", "Styles, Skripte und Eigenschaftenseiten f\xFCr alle Steuerelemente der Bibliothek.", 2100, false);
  const std::string where = linkTarget();
  forms::Control& l = text("lbl_Link", where, 2640, false);
  l.setForeColor(0xC00000);  // RGB(0, 0, 192)
  l.setFontName("Tahoma");
  l.setFontSize(8.25f);
  l.setFontUnderline(true);
  l.setVisible(!where.empty());
  own_.emplace_back(l.Click.connect([this] { openLink(); }));
  link_ = &l;
}

void pag_Info::openLink() {
  const std::string where = linkTarget();
  // Needed although the label is hidden without a target, because openLink is public and the
  // target can be emptied later.
  if (where.empty()) return;
  try {
    mdl_GlobalExtern::hAPI()->FILE()->EXECUTE(hWnd(), where, std::string(), std::string());
  } catch (const Error&) {
  }
}

}  // namespace zrv::kavrin
