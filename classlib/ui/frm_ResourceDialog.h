// The hidden dialog resource form of a thread: the platform's common dialog control, which the
// dialog front's file members use when the platform cannot carry the dialog library's file form,
// and an image list. It is never shown; one per thread, made on first use and kept.
#pragma once

#include "platform/Declare.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

class frm_ResourceDialog : public forms::Form {
  ZRV_OBJECT(frm_ResourceDialog)
 public:
  frm_ResourceDialog();

  // The calling thread's form (made and loaded on first use).
  static Ref<frm_ResourceDialog> current();

  forms::CommonDialog& ctl_Dialog() { return control<forms::CommonDialog>("ctl_Dialog"); }
};

}  // namespace zrv::stavik
