// What the text control fuzz targets share: one shown form, made once, holding the markup label,
// the term editor and the console, with picture sources that open and fetch nothing and the
// editor's timers driven by hand (so nothing runs between two inputs).
#pragma once

#include <string>

#include "classlib/resources/mdl_DrawMultiText.h"
#include "controls/text/ctl_Console.h"
#include "controls/text/ctl_Label.h"
#include "controls/text/ctl_TermEdit.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormDescription.h"

namespace zrv::fuzzing {

// The form outlives the process's static objects (the window layer's tables among them): it is
// made once and never released.
inline forms::Form& textControlsForm() {
  static Ref<forms::Form>* form = [] {
    stavik::mdl_DrawMultiText::PictureSources none;
    none.resource = [](const std::string&) { return ObjectRef(); };
    none.file = [](const std::string&) { return ObjectRef(); };
    none.download = [](const std::string&) { return ObjectRef(); };
    stavik::mdl_DrawMultiText::setPictureSources(none);
    kavrin::ctl_TermEdit::setManualTimers(true);
    auto f = make<forms::Form>(forms::readFormDescription(R"(ZRVFORM 1
Begin Form frmFuzzText
  Caption = "Text"
  Width = 4800
  Height = 3600
  ScaleMode = 3
  Begin ZRV_Kavrin.ctl_Label lblFuzz
    Left = 4
    Top = 4
    Width = 160
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_TermEdit trmFuzz
    Left = 4
    Top = 130
    Width = 200
    Height = 30
  End
  Begin ZRV_Kavrin.ctl_Console conFuzz
    Left = 210
    Top = 4
    Width = 100
    Height = 60
  End
End
)"));
    f->show();
    return new Ref<forms::Form>(f);
  }();
  return **form;
}

}  // namespace zrv::fuzzing
