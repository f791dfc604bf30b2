// The library's three small modal editors, each used through its default instance (one per
// thread, kept across loads so that its results can be read after it unloaded itself): the caller
// sets the members, shows the form modally and reads vOK and the result.
//
// frm_ControlsButton ("Button bearbeiten") edits a command-bar entry in place on OK: text, ID,
// script, icon and four switches. Typing an ID proposes "DIALOG.<ID>();" as the script; at load
// the stored script is filled after the ID, so it is what shows. The text "-" (a separator) greys
// and disables every other field.
// frm_ControlsCat ("Kategorie bearbeiten") edits a category entry in place on OK: text, selected
// and normal icon, tooltip, visibility; "-" greys only the selected-icon field and its buttons.
// frm_ControlsColor, the pop-up colour picker: twelve fixed colours and a thirteenth box that
// opens the colour dialog; a 50 ms timer closes it (vOK False) once the pointer is neither over it
// nor in the small zone just above its top-left corner (where the tool button that opened it is).
#pragma once

#include <cstdint>

#include "classlib/ui/cls_CmdBarButton.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

class frm_ControlsButton : public forms::Form {
  ZRV_OBJECT(frm_ControlsButton)
 public:
  frm_ControlsButton();
  // The calling thread's default instance (not loaded by this call).
  static Ref<frm_ControlsButton> current();

  Ref<stavik::cls_CmdBarButton> vButton;
  bool vOK = false;

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void textChanged();
};

class frm_ControlsCat : public forms::Form {
  ZRV_OBJECT(frm_ControlsCat)
 public:
  frm_ControlsCat();
  static Ref<frm_ControlsCat> current();

  Ref<stavik::cls_CmdBarButton> vButton;
  bool vOK = false;

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 private:
  void textChanged();
};

class frm_ControlsColor : public forms::Form {
  ZRV_OBJECT(frm_ControlsColor)
 public:
  frm_ControlsColor();
  static Ref<frm_ControlsColor> current();

  bool vOK = false;
  int32_t vColor = 0;

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

  // The timer's test (public for a driven timer in tests).
  void autoUnloadTick();

 private:
  void boxHovered(int16_t pIndex);
  void boxClicked(int16_t pIndex);
};

}  // namespace zrv::kavrin
