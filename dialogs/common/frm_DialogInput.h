// The input dialogs: "frm_DialogInput" (one line; with vPW every character shows as "*", the
// password prompt), "frm_DialogInputMulti" (a multi-line text) and "frm_DialogInputDbl" (two
// one-line fields, each with its own prompt). One family: the same block, the same icon rule, the
// same command sidebar (OK, Abort, Help) with a "&Vorgabe" button that brings the preset back, and
// the same answers in CONNECT.DIALOG.CHOICE: 1 OK, 2 Abort, 5 Help, 0 when the window closes any
// other way. Only OK writes CONNECT.TEXT.ENTERED; Abort and Help leave the preset there.
//
// Parameters: CONNECT.DIALOG.TITLE (the caption, also when empty), CONNECT.DIALOG.PARAMETER and
// CONNECT.DIALOG.ICON (the icon rule), CONNECT.TEXT.TEXT (the prompt) and CONNECT.TEXT.ENTERED
// (the preset). The two-field form carries both prompts, both presets and both answers as package
// texts of two strings.
//
// Layout (twips): fixed dialog border without box buttons, window-colour background, centred;
// ctl_StatusBar1 at the bottom (120); pan_Holder at 120, 120, a white panel holding img_Icon (120,
// 120, 480 x 480, a green check mark until the icon rule replaces or hides it), the prompt label
// (720, 120, 3690 x 975, word wrap, Tahoma 8.25), ctl_Seperator1 (4575 x 30) and the field at 120,
// 1320; the sidebar ctl_Sidebar at the right (1455) holding but_DefText (180, 1440, 1155 x 375).
//                 form          holder       rule top   field
//   one line      6375 x 2115   4695 x 1755  1140       txt_Input 4395 x 285
//   multi-line    6375 x 3615   4695 x 3195  780        txt_Input 4395 x 1725, both scroll bars
//   two fields    6375 x 3420   4695 x 1755  1200       txt_InputA 4395 x 285; ctl_Pannel1 (120,
//                 1980, 4695 x 1215) with lab_DescriptionB (120, 120, 4470 x 495), ctl_Seperator2
//                 (60, 660, 4575 x 30) and txt_InputB (120, 780, 4395 x 285)
// The two-field form's default button but_Return sits just right of the client area: Enter in
// field A steps to field B, Enter in field B confirms. A field that gets the focus selects its
// whole text. Every load step skips its own failure.
#pragma once

#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class CommandButton;
class Image;
class Label;
class TextBox;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_Button;
class ctl_CmdBar;
class ctl_Pannel;
class ctl_StatusBar;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

// The green check mark on magenta (32 x 32) the input forms show until the icon rule decides.
ObjectRef hCheckMarkPicture();

// What the three forms share.
class InputDialogForm : public DialogForm {
  ZRV_OBJECT(InputDialogForm)
 public:
  // Masks the one-line and multi-line fields with "*" (the two-field form has no mask).
  bool vPW = false;

  kavrin::ctl_StatusBar& ctl_StatusBar1();
  kavrin::ctl_Pannel& pan_Holder();
  forms::Image& img_Icon();
  kavrin::ctl_CmdBar& ctl_Sidebar();
  kavrin::ctl_Button& but_DefText();

  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;

 protected:
  InputDialogForm(std::string_view designText, bool pTwoFields);
  // The prompt label beside the icon.
  virtual forms::Label& promptLabel() = 0;
  // The fields: the prompt and preset shown; the preset restored; the answer for ENTERED.
  virtual void showTexts() = 0;
  virtual void restorePreset() = 0;
  virtual std::string answer() = 0;
  void sidebarClick(const std::string& pButton);
  static void selectAll(forms::TextBox& pField);

 private:
  bool twoFields_;
};

// One line, or many (the multi-line form has the same members).
class frm_DialogInput : public InputDialogForm {
  ZRV_OBJECT(frm_DialogInput)
 public:
  frm_DialogInput();
  forms::Label& lab_Description();
  forms::TextBox& txt_Input();

 protected:
  explicit frm_DialogInput(std::string_view designText);
  forms::Label& promptLabel() override { return lab_Description(); }
  void showTexts() override;
  void restorePreset() override;
  std::string answer() override;
  void connectControl(forms::Control& pControl) override;
};

class frm_DialogInputMulti : public frm_DialogInput {
  ZRV_OBJECT(frm_DialogInputMulti)
 public:
  frm_DialogInputMulti();
};

class frm_DialogInputDbl : public InputDialogForm {
  ZRV_OBJECT(frm_DialogInputDbl)
 public:
  frm_DialogInputDbl();
  forms::Label& lab_DescriptionA();
  forms::Label& lab_DescriptionB();
  forms::TextBox& txt_InputA();
  forms::TextBox& txt_InputB();
  kavrin::ctl_Pannel& ctl_Pannel1();
  forms::CommandButton& but_Return();

  // Whether field B had the focus last.
  bool fieldB() const { return fieldB_; }

 protected:
  forms::Label& promptLabel() override { return lab_DescriptionA(); }
  void showTexts() override;
  void restorePreset() override;
  std::string answer() override;
  void connectControl(forms::Control& pControl) override;
  void Form_Load() override;

 private:
  bool fieldB_ = false;
};

}  // namespace zrv::gorvan
