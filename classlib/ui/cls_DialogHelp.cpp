/*
 * Drives the help window through late-bound member names, with form_ as the one piece of state its
 * members share. OPENURL fills the window's CONNECT block, shows the window and then loads it; the
 * other members work on the form it kept until DONE clears the reference, after which the handle
 * can open another page.
 */
#include "classlib/ui/cls_DialogHelp.h"

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_DialogHelp, kLibrary, ClassKind::Creatable, "") {
  c.method("OPENURL", &cls_DialogHelp::OPENURL, {"pHelpFile", opt("pStartPage", "Start")});
  c.method("ABORTED", &cls_DialogHelp::ABORTED);
  c.get("HYPERTEXT", &cls_DialogHelp::HYPERTEXT);
  c.method("DONE", &cls_DialogHelp::DONE);
}

namespace {
// The help is read from a file.
constexpr int32_t kHelpFromFile = 1;
}  // namespace

void cls_DialogHelp::OPENURL(const std::string& pHelpFile, const std::string& pStartPage) {
  if (form_) DONE();
  form_ = mdl_Dialog::hDialog("frm_DialogHelp");
  const ObjectRef connect = dispatch::get(form_, "CONNECT").toObject();
  dispatch::let(dispatch::get(connect, "FILE").toObject(), "NAME", Variant(pHelpFile));
  const ObjectRef dialog = dispatch::get(connect, "DIALOG").toObject();
  dispatch::let(dialog, "MODE", Variant(kHelpFromFile));
  dispatch::let(dialog, "MESSAGE", Variant(pStartPage));
  // The load handler invoked last opens the page, so file, mode and start page have to be set by
  // now.
  dispatch::invoke(form_, "SHOW");
  dispatch::invoke(form_, "Form_Load");
}

bool cls_DialogHelp::ABORTED() {
  if (!form_) return false;
  try {
    return !dispatch::get(form_, "vVisible").toBool();
  } catch (const Error&) {
    return false;
  }
}

ObjectRef cls_DialogHelp::HYPERTEXT() {
  return dispatch::get(dispatch::get(form_, "cHyper").toObject(), "HYPERTEXT").toObject();
}

void cls_DialogHelp::DONE() {
  try {
    if (form_) mdl_Dialog::unloadForm(form_);
  } catch (const Error&) {
  }
  // Reached even when the unload raised, so ABORTED reports False afterwards.
  form_ = nullptr;
}

}  // namespace zrv::stavik
