#include "dialogs/common/frm_DialogInput.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "classlib/strings/cls_String.h"
#include "classlib/strings/cls_StringPack.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/common/mdl_DialogIcon.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The parts of the three descriptions: the form's head, the holder's top with icon and prompt,
// and the sidebar with the status strip. Sizes and places differ per form. The places inside the
// panels are written in the panels' own scale, pixels (8, 88 is 120, 1320 twips); the forms read
// every place back in twips.
std::string head(const char* name, int width, int height) {
  return "ZRVFORM 1\nBegin Form " + std::string(name) +
         "\n  Caption = \"\"\n  BorderStyle = 3\n  ControlBox = False\n  MinButton = False\n  MaxButton = False\n"
         "  StartUpPosition = 2\n  BackColor = &H80000005&\n  Width = " +
         std::to_string(width) + "\n  Height = " + std::to_string(height) + "\n";
}

std::string label(const char* name, int left, int top, int width, int height) {
  return "    Begin Label " + std::string(name) + "\n      Left = " + std::to_string(left) +
         "\n      Top = " + std::to_string(top) + "\n      Width = " + std::to_string(width) +
         "\n      Height = " + std::to_string(height) +
         "\n      WordWrap = True\n      BackStyle = 0\n      UseMnemonic = False\n"
         "      Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n      Caption = \"\"\n    End\n";
}

std::string rule(const char* name, int left, int top) {
  return "    Begin ZRV_Kavrin.ctl_Seperator " + std::string(name) + "\n      Left = " + std::to_string(left) +
         "\n      Top = " + std::to_string(top) + "\n      Width = 305\n      Height = 2\n    End\n";
}

std::string field(const char* name, int left, int top, int height, bool multi) {
  return "    Begin TextBox " + std::string(name) + "\n      Left = " + std::to_string(left) +
         "\n      Top = " + std::to_string(top) + "\n      Width = 293\n      Height = " + std::to_string(height) +
         (multi ? "\n      MultiLine = True\n      ScrollBars = 3" : "") + "\n      Text = \"\"\n    End\n";
}

std::string holderHead(int height, const char* prompt) {
  return "  Begin ZRV_Kavrin.ctl_Pannel pan_Holder\n    Left = 120\n    Top = 120\n    Width = 4695\n    Height = " +
         std::to_string(height) +
         "\n    Begin Image img_Icon\n      Left = 8\n      Top = 8\n      Width = 32\n      Height = 32\n"
         "    End\n" +
         label(prompt, 48, 8, 246, 65);
}

constexpr const char* kSidebar = R"(  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar ctl_Sidebar
    Align = 4
    Width = 1455
    Begin ZRV_Kavrin.ctl_Button but_DefText
      Left = 180
      Top = 1440
      Width = 1155
      Height = 375
    End
  End
)";

std::string singleDesign(bool multi) {
  const char* name = multi ? "frm_DialogInputMulti" : "frm_DialogInput";
  return head(name, 6375, multi ? 3615 : 2115) + kSidebar + holderHead(multi ? 3195 : 1755, "lab_Description") +
         rule("ctl_Seperator1", 4, multi ? 52 : 76) + field("txt_Input", 8, 88, multi ? 115 : 19, multi) +
         "  End\nEnd\n";
}

std::string doubleDesign() {
  return head("frm_DialogInputDbl", 6375, 3420) + kSidebar + holderHead(1755, "lab_DescriptionA") +
         rule("ctl_Seperator1", 4, 80) + field("txt_InputA", 8, 88, 19, false) + "  End\n" +
         "  Begin ZRV_Kavrin.ctl_Pannel ctl_Pannel1\n    Left = 120\n    Top = 1980\n    Width = 4695\n"
         "    Height = 1215\n" +
         label("lab_DescriptionB", 8, 8, 298, 33) + rule("ctl_Seperator2", 4, 44) +
         field("txt_InputB", 8, 52, 19, false) +
         "  End\n  Begin CommandButton but_Return\n    Left = 0\n    Top = 0\n    Width = 375\n    Height = 255\n"
         "    Caption = \"\"\n    Default = True\n  End\nEnd\n";
}

constexpr int32_t kWhite = 0x00FFFFFF;
constexpr int32_t kChoiceOK = 1;
constexpr int32_t kChoiceAbort = 2;
constexpr int32_t kChoiceHelp = 5;

void inputFont(const ObjectRef& font, const char* name, double size) {
  dispatch::let(font, "Name", Variant(std::string(name)));
  dispatch::let(font, "Size", Variant(size));
}

// The two strings of a package text; an element the text lacks stays empty.
std::array<std::string, 2> unpackTwo(std::string package) {
  Variant a{std::string()}, b{std::string()};
  std::array<Variant, 2> refs{Variant::ref(a), Variant::ref(b)};
  mdl_CoreDevWrapper::hString()->PACK()->UNPACK(package, refs);
  return {a.toString(), b.toString()};
}

template <class F>
FormMaker maker() {
  return [] { return ObjectRef(make<F>()); };
}

[[maybe_unused]] const bool kInputFormsRegistered = (registerForm("frm_DialogInput", maker<frm_DialogInput>()),
                                           registerForm("frm_DialogInputMulti", maker<frm_DialogInputMulti>()),
                                           registerForm("frm_DialogInputDbl", maker<frm_DialogInputDbl>()), true);

}  // namespace

ObjectRef hCheckMarkPicture() {
  constexpr int kSize = 32;
  draw::Image image;
  image.width = kSize;
  image.height = kSize;
  image.pixels.assign(kSize * kSize, 0xFFFF00FFu);
  // Two strokes, the short one down to the bottom point and the long one up to the right.
  struct Stroke {
    double x1, y1, x2, y2;
  };
  const Stroke strokes[] = {{6, 16, 13, 24}, {13, 24, 26, 7}};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double nearest = 1e9;
      for (const Stroke& s : strokes) {
        const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
        const double t = std::clamp(((x - s.x1) * dx + (y - s.y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy)));
      }
      if (nearest <= 1.5) image.pixel(x, y) = 0xFF1E8C1Eu;       // the stroke
      else if (nearest <= 2.5) image.pixel(x, y) = 0xFF0F5A0Fu;  // its dark edge
    }
  }
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

// ---- the family -----------------------------------------------------------------------------------

ZRV_CLASS(InputDialogForm, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.field("vPW", &InputDialogForm::vPW);
}

InputDialogForm::InputDialogForm(std::string_view designText, bool pTwoFields)
    : DialogForm(designText), twoFields_(pTwoFields) {}

kavrin::ctl_StatusBar& InputDialogForm::ctl_StatusBar1() { return control<kavrin::ctl_StatusBar>("ctl_StatusBar1"); }
kavrin::ctl_Pannel& InputDialogForm::pan_Holder() { return control<kavrin::ctl_Pannel>("pan_Holder"); }
forms::Image& InputDialogForm::img_Icon() { return control<forms::Image>("img_Icon"); }
kavrin::ctl_CmdBar& InputDialogForm::ctl_Sidebar() { return control<kavrin::ctl_CmdBar>("ctl_Sidebar"); }
kavrin::ctl_Button& InputDialogForm::but_DefText() { return control<kavrin::ctl_Button>("but_DefText"); }

void InputDialogForm::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "ctl_Sidebar") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) { sidebarClick(pButton); });
  } else if (name == "but_DefText") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) handle(b->Clicked, [this] { restorePreset(); });
  }
}

void InputDialogForm::Form_Load() {
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  steps({
      // The design the description cannot carry: the panels' faces, the sidebar's buttons, the
      // preset button's caption, icon and font, the built-in icon.
      [&] {
        pan_Holder().letTEXT("");
        pan_Holder().letBackColor(kWhite);
      },
      [&] {
        if (!twoFields_) return;
        control<kavrin::ctl_Pannel>("ctl_Pannel1").letTEXT("");
        control<kavrin::ctl_Pannel>("ctl_Pannel1").letBackColor(kWhite);
      },
      [&] { ctl_StatusBar1().letTEXT(""); },
      [&] {
        kavrin::ctl_CmdBar& bar = ctl_Sidebar();
        bar.letbutOk(true);
        bar.letbutAbort(true);
        bar.letbutHelp(true);
        bar.letbutPrev(false);
        bar.letbutNext(false);
        bar.letStyle(kavrin::ID_CmdBar_Sidebar);
        bar.letFixedSize(true);
        // Enter goes to the two-field form's own default button, not to the bar.
        if (twoFields_) bar.setDefault(false);
      },
      [&] {
        kavrin::ctl_Button& b = but_DefText();
        b.letTEXT("&Vorgabe");
        b.letPICTUREICON("Ico\\20\\Computer\\Signs\\undo.ico");
        inputFont(b.TEXTFONT(), "Tahoma", 8.25);
      },
      [&] { img_Icon().setPicture(hCheckMarkPicture()); },
      // 2. The caption, as given.
      [&] { setCaption(d->TITLE); },
      // 4. The icon rule; without an icon the prompt takes the icon's place.
      [&] {
        forms::Image& img = img_Icon();
        if (mdl_DialogIcon::hIconSource(*d) != mdl_DialogIcon::IconSource::None) {
          mdl_DialogIcon::hShowIcon(img, *d);
          return;
        }
        img.setVisible(false);
        forms::Label& prompt = promptLabel();
        prompt.setLeft(img.Left());
        prompt.setWidth(pan_Holder().Width() - 2 * img.Left());
      },
      // 5. No preset, nothing to restore.
      [&] {
        if (CONNECT()->TEXT()->ENTERED.empty()) but_DefText().setVisible(false);
      },
      // 6 / 7. Prompt and preset.
      [&] { showTexts(); },
  });
}

void InputDialogForm::sidebarClick(const std::string& pButton) {
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  if (isCommand(pButton, "OK")) {
    CONNECT()->TEXT()->ENTERED = answer();
    d->CHOICE = kChoiceOK;
  } else if (isCommand(pButton, "ABORT")) {
    d->CHOICE = kChoiceAbort;
  } else if (isCommand(pButton, "HELP")) {
    d->CHOICE = kChoiceHelp;
  } else {
    return;
  }
  unloadForm(forms::vbFormCode);
}

void InputDialogForm::selectAll(forms::TextBox& pField) {
  pField.setSelStart(0);
  pField.setSelLength(static_cast<int32_t>(pField.Text().size()));
}

// ---- one line, many lines ---------------------------------------------------------------------------

ZRV_CLASS(frm_DialogInput, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.field("vPW", static_cast<bool frm_DialogInput::*>(&InputDialogForm::vPW));
}

frm_DialogInput::frm_DialogInput() : InputDialogForm(singleDesign(false), false) {}
frm_DialogInput::frm_DialogInput(std::string_view designText) : InputDialogForm(designText, false) {}

forms::Label& frm_DialogInput::lab_Description() { return control<forms::Label>("lab_Description"); }
forms::TextBox& frm_DialogInput::txt_Input() { return control<forms::TextBox>("txt_Input"); }

void frm_DialogInput::connectControl(forms::Control& pControl) {
  InputDialogForm::connectControl(pControl);
  if (pControl.Name() == "txt_Input") {
    if (auto* t = dynamic_cast<forms::TextBox*>(&pControl)) handle(t->GotFocus, [t] { selectAll(*t); });
  }
}

void frm_DialogInput::showTexts() {
  steps({
      // 3. The mask.
      [&] { txt_Input().setPasswordChar(vPW ? "*" : ""); },
      [&] { lab_Description().setCaption(CONNECT()->TEXT()->TEXT); },
      [&] { txt_Input().setText(CONNECT()->TEXT()->ENTERED); },
      [&] { selectAll(txt_Input()); },
  });
}

void frm_DialogInput::restorePreset() {
  forms::TextBox& field = txt_Input();
  field.setText(CONNECT()->TEXT()->ENTERED);
  selectAll(field);
  field.SetFocus();
}

std::string frm_DialogInput::answer() { return txt_Input().Text(); }

ZRV_CLASS(frm_DialogInputMulti, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.field("vPW", static_cast<bool frm_DialogInputMulti::*>(&InputDialogForm::vPW));
}

frm_DialogInputMulti::frm_DialogInputMulti() : frm_DialogInput(singleDesign(true)) {}

// ---- two fields ---------------------------------------------------------------------------------------

ZRV_CLASS(frm_DialogInputDbl, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

frm_DialogInputDbl::frm_DialogInputDbl() : InputDialogForm(doubleDesign(), true) {}

forms::Label& frm_DialogInputDbl::lab_DescriptionA() { return control<forms::Label>("lab_DescriptionA"); }
forms::Label& frm_DialogInputDbl::lab_DescriptionB() { return control<forms::Label>("lab_DescriptionB"); }
forms::TextBox& frm_DialogInputDbl::txt_InputA() { return control<forms::TextBox>("txt_InputA"); }
forms::TextBox& frm_DialogInputDbl::txt_InputB() { return control<forms::TextBox>("txt_InputB"); }
kavrin::ctl_Pannel& frm_DialogInputDbl::ctl_Pannel1() { return control<kavrin::ctl_Pannel>("ctl_Pannel1"); }
forms::CommandButton& frm_DialogInputDbl::but_Return() { return control<forms::CommandButton>("but_Return"); }

void frm_DialogInputDbl::connectControl(forms::Control& pControl) {
  InputDialogForm::connectControl(pControl);
  const std::string& name = pControl.Name();
  auto* field = dynamic_cast<forms::TextBox*>(&pControl);
  if (name == "txt_InputA" && field != nullptr) {
    handle(field->GotFocus, [this, field] {
      fieldB_ = false;
      mdl_CoreDevWrapper::hTextBox()->SELECTALL(field->self());
    });
  } else if (name == "txt_InputB" && field != nullptr) {
    handle(field->GotFocus, [this, field] {
      fieldB_ = true;
      mdl_CoreDevWrapper::hTextBox()->SELECTALL(field->self());
    });
  } else if (name == "but_Return") {
    handle(pControl.Click, [this] {
      if (fieldB_) sidebarClick("OK");
      else txt_InputB().SetFocus();
    });
  }
}

void frm_DialogInputDbl::Form_Load() {
  fieldB_ = false;
  // 1. The default button just outside the client area.
  steps({[&] { but_Return().setLeft(Width() + 100); }});
  InputDialogForm::Form_Load();
}

void frm_DialogInputDbl::showTexts() {
  std::array<std::string, 2> prompts, presets;
  steps({
      [&] { prompts = unpackTwo(CONNECT()->TEXT()->TEXT); },
      [&] { lab_DescriptionA().setCaption(prompts[0]); },
      [&] { lab_DescriptionB().setCaption(prompts[1]); },
      [&] { presets = unpackTwo(CONNECT()->TEXT()->ENTERED); },
      [&] { txt_InputA().setText(presets[0]); },
      [&] { txt_InputB().setText(presets[1]); },
      [&] { mdl_CoreDevWrapper::hTextBox()->SELECTALL(txt_InputA().self()); },
  });
}

void frm_DialogInputDbl::restorePreset() {
  const std::array<std::string, 2> presets = unpackTwo(CONNECT()->TEXT()->ENTERED);
  txt_InputA().setText(presets[0]);
  txt_InputB().setText(presets[1]);
  txt_InputA().SetFocus();
}

std::string frm_DialogInputDbl::answer() {
  std::array<Variant, 2> values{Variant(txt_InputA().Text()), Variant(txt_InputB().Text())};
  return mdl_CoreDevWrapper::hString()->PACK()->PACK(values);
}

}  // namespace zrv::gorvan
