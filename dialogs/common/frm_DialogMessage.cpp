#include "dialogs/common/frm_DialogMessage.h"

#include <algorithm>
#include <cctype>

#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/foundation/mdl_Colors.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_DialogIcon.h"
#include "platform/Dispatch.h"
#include "platform/forms/SimpleControls.h"

namespace zrv::gorvan {

namespace {

// The places inside the panel are written in its own scale, pixels (8, 8 is 120, 120 twips); the
// form reads every place back in twips.
constexpr const char* kMessageDesign = R"(ZRVFORM 1
Begin Form frm_DialogMessage
  Caption = ""
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  StartUpPosition = 2
  KeyPreview = True
  BackColor = &H80000005&
  Width = 5670
  Height = 2145
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar ctl_Sidebar
    Align = 4
    Width = 1455
    Begin ZRV_Kavrin.ctl_Button but_Sel(0)
      Left = 120
      Top = 120
      Width = 1275
      Height = 375
      TabIndex = 0
    End
    Begin ZRV_Kavrin.ctl_Button but_Sel(1)
      Left = 120
      Top = 540
      Width = 1275
      Height = 375
      TabIndex = 1
    End
    Begin ZRV_Kavrin.ctl_Button but_Sel(2)
      Left = 120
      Top = 960
      Width = 1275
      Height = 375
      TabIndex = 2
    End
  End
  Begin ZRV_Kavrin.ctl_Pannel pan_Holder
    Left = 120
    Top = 120
    Width = 3975
    Height = 1755
    Begin Image img_Icon
      Left = 8
      Top = 8
      Width = 45
      Height = 33
      Stretch = False
    End
    Begin ZRV_Kavrin.ctl_Label lab_Description
      Left = 60
      Top = 8
      Width = 193
      Height = 15
    End
  End
End
)";

constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignCenter = 1;
constexpr int32_t kAlignBlock = 3;
constexpr int32_t kWindowColor = static_cast<int32_t>(0x80000005u);
constexpr const char* kIcons = "Ico\\20\\Computer\\Signs\\";

std::string icon(const char* file) { return std::string(kIcons) + file; }

MessageSlot slot(const char* german, const char* english, int32_t code, const char* file) {
  return {DialogForm::localText(german, english), code, icon(file)};
}

void messageFont(const ObjectRef& font, const char* name, double size, bool bold) {
  dispatch::let(font, "Name", Variant(std::string(name)));
  dispatch::let(font, "Size", Variant(size));
  dispatch::let(font, "Bold", Variant(bold));
}

[[maybe_unused]] const bool kMessageFormRegistered = registerForm("frm_DialogMessage", [] { return ObjectRef(make<frm_DialogMessage>()); });

}  // namespace

MessageSlots hMessageSlots(int32_t pButtons) {
  MessageSlots s;
  s[0] = {"OK", 1, icon("ok.ico")};
  const bool one = (pButtons & 1) != 0, two = (pButtons & 2) != 0, four = (pButtons & 4) != 0;
  if (one) {
    s[0] = {"&OK", 1, icon("Ok.ico")};
    s[1] = slot("&Abbruch", "&Cancel", 2, "Abort.ico");
  }
  if (two) {
    s[0] = slot("&Abbruch", "&Cancel", 3, "abort.ico");
    s[1] = slot("&Erneut", "Retry", 4, "retry.ico");
    s[2] = slot("&Weiter", "Ignore", 5, "ignore.ico");
  }
  if (one && two) {
    s[0] = slot("&Ja", "&Yes", 6, "ok.ico");
    s[1] = slot("&Nein", "&No", 7, "no.ico");
    s[2] = slot("&Abbruch", "&Cancel", 2, "abort.ico");
  }
  if (four) {
    s[0] = slot("&Ja", "&Yes", 6, "ok.ico");
    s[1] = slot("&Nein", "&No", 7, "no.ico");
  }
  if (four && one) {
    s[0] = slot("&Erneut", "&Retry", 4, "retry.ico");
    s[1] = slot("&Abbruch", "&Cancel", 2, "abort.ico");
  }
  return s;
}

ZRV_CLASS(frm_DialogMessage, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

frm_DialogMessage::frm_DialogMessage() : DialogForm(kMessageDesign) {
  keys_ = KeyPress.connect([this](int16_t& k) { keyPressed(k); });
}

kavrin::ctl_StatusBar& frm_DialogMessage::bar_Status() { return control<kavrin::ctl_StatusBar>("bar_Status"); }
kavrin::ctl_CmdBar& frm_DialogMessage::ctl_Sidebar() { return control<kavrin::ctl_CmdBar>("ctl_Sidebar"); }
kavrin::ctl_Button& frm_DialogMessage::but_Sel(int16_t pIndex) {
  return control<kavrin::ctl_Button>("but_Sel", pIndex);
}
kavrin::ctl_Pannel& frm_DialogMessage::pan_Holder() { return control<kavrin::ctl_Pannel>("pan_Holder"); }
forms::Image& frm_DialogMessage::img_Icon() { return control<forms::Image>("img_Icon"); }
forms::Control& frm_DialogMessage::lab_Description() { return control<forms::Control>("lab_Description"); }

void frm_DialogMessage::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "but_Sel") return;
  if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) handle(b->Clicked, [this, i = b->Index()] { choose(i); });
}

void frm_DialogMessage::Form_Load() {
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  const std::string text = CONNECT()->TEXT()->TEXT;
  const ObjectRef label = lab_Description().self();
  float labelLeft = 0, labelWidth = 0;
  bool iconGiven = false;
  float h = 0;
  int16_t defaultButton = -1, cancelButton = -1;
  painted_ = false;
  steps({
      // The design the description cannot carry: the bar without its own buttons, the fonts, the
      // label's sizing, the holder's face.
      [&] {
        kavrin::ctl_CmdBar& bar = ctl_Sidebar();
        bar.letbutOk(false);
        bar.letbutAbort(false);
        bar.letbutHelp(false);
        bar.letbutPrev(false);
        bar.letbutNext(false);
        bar.letStyle(kavrin::ID_CmdBar_Sidebar);
        bar.letFixedSize(true);
      },
      [&] {
        for (int16_t i = 0; i < 3; ++i) {
          kavrin::ctl_Button& b = but_Sel(i);
          messageFont(b.TEXTFONT(), "Tahoma", 8.25, i == 0);
          b.letTEXT("&OK");
          b.letPICTUREICON(icon("OK.ico"));
        }
      },
      [&] {
        pan_Holder().letTEXT("");
        pan_Holder().letBorderStatic(true);
        pan_Holder().letBackColor(kavrin::mdl_Colors::hTranslateSystemColor(kWindowColor));
      },
      [&] { bar_Status().letTEXT(""); },
      [&] {
        messageFont(dispatch::get(label, "TEXTFONT").toObject(), "Tahoma", 8.25, false);
        dispatch::let(label, "WORDWRAP", Variant(true));
        dispatch::let(label, "AUTOSIZE", Variant(true));
      },
      // 1. Caption; the label's designed place.
      [&] { setCaption(d->TITLE); },
      [&] {
        labelLeft = lab_Description().Left();
        labelWidth = lab_Description().Width();
      },
      // 2. Alignment and font by the text.
      [&] {
        int32_t align = text.size() > 250 ? kAlignBlock : kAlignCenter;
        if (text.find("--------") != std::string::npos) {
          align = kAlignLeft;
          dispatch::let(dispatch::get(label, "TEXTFONT").toObject(), "Name", Variant(std::string("Lucida Console")));
        }
        dispatch::let(label, "TEXTALIGN", Variant(align));
      },
      [&] {
        if (text.size() > 1000) dispatch::let(dispatch::get(label, "TEXTFONT").toObject(), "Size", Variant(7.0));
      },
      // 3. The slots.
      [&] { slots_ = hMessageSlots(d->BUTTONS); },
      // 4. The icon, or the text in its room.
      [&] {
        using mdl_DialogIcon::IconSource;
        forms::Control& lab = lab_Description();
        forms::Image& img = img_Icon();
        const IconSource source = mdl_DialogIcon::hIconSource(*d);
        iconGiven = source == IconSource::Path || (source == IconSource::Given && !d->ICON.isNothing());
        if (source == IconSource::None) {
          img.setVisible(false);
          const float grow = lab.Left() - img.Left();
          lab.setWidth(lab.Width() + grow);
          labelWidth += grow;
          labelLeft = img.Left();
          return;
        }
        img.setVisible(true);
        lab.setWidth(pan_Holder().Width() - lab.Left() - pixelsX(5));
        // A value that is no picture cannot be assigned: the place stays empty.
        img.setPicture(nullptr);
        mdl_DialogIcon::hShowIcon(img, *d);
      },
      // 5. The label's left edge; a label wider than designed widens the window.
      [&] {
        forms::Control& lab = lab_Description();
        lab.setLeft(labelLeft);
        if (lab.Width() > labelWidth) setWidth(lab.Width() + (Width() - labelWidth) + pixelsX(8));
      },
      // 6. The text; the label takes its wrapped height.
      [&] { dispatch::let(label, "TEXT", Variant(text)); },
      // 7. An icon taller than the text sets the label's height.
      [&] {
        if (!iconGiven) return;
        forms::Image& img = img_Icon();
        if (img.Height() - img.Top() <= lab_Description().Height()) return;
        // The label sizes itself to its text whenever it draws: it keeps the icon's height only
        // once it stops sizing itself.
        dispatch::let(label, "AUTOSIZE", Variant(false));
        lab_Description().setHeight(img.Height() - img.Top());
      },
      // 8. The client height the text needs.
      [&] { h = 2 * pan_Holder().Top() + lab_Description().Top() + lab_Description().Height() + pixelsY(16); },
      // 9. The buttons, their roles, and the height they need.
      [&] {
        for (int16_t i = 0; i < 3; ++i) {
          kavrin::ctl_Button& b = but_Sel(i);
          const MessageSlot& s = slots_[static_cast<size_t>(i)];
          if (s.caption.empty()) {
            b.setVisible(false);
            continue;
          }
          b.setVisible(true);
          b.setTag(std::to_string(s.code));
          b.letTEXT(s.caption);
          b.letPICTUREICON(s.icon);
          h = std::max(h, b.Top() + b.Height() + pixelsY(5));
          if (s.caption == "&Ja" || s.caption == "&OK" || s.caption == "&Yes") defaultButton = i;
          if (s.caption == "&Nein" || s.caption == "&Abbruch" || s.caption == "&No" || s.caption == "&Cancel")
            cancelButton = i;
        }
        // One default and one cancel button at most: of several candidates the last.
        for (int16_t i = 0; i < 3; ++i) {
          but_Sel(i).setDefault(i == defaultButton);
          but_Sel(i).setCancel(i == cancelButton);
        }
      },
      // 10. The window's height for that client height.
      [&] {
        h += bar_Status().Height();
        setHeight(h + (Height() - ScaleHeight()));
      },
      // 11. The holder fills what the bar leaves.
      [&] { pan_Holder().setHeight(ScaleHeight() - 2 * pan_Holder().Top() - bar_Status().Height()); },
      [&] { pan_Holder().setWidth(ctl_Sidebar().Left() - 2 * pan_Holder().Left()); },
  });
}

void frm_DialogMessage::Form_Paint() {
  if (painted_) return;
  painted_ = true;
  steps({[&] { but_Sel(0).SetFocus(); }});
}

void frm_DialogMessage::choose(int16_t pIndex) {
  CONNECT()->DIALOG()->CHOICE = static_cast<int32_t>(std::stol(but_Sel(pIndex).Tag()));
  unloadForm(forms::vbFormCode);
}

void frm_DialogMessage::keyPressed(int16_t& pKeyAscii) {
  if (pKeyAscii <= 32 || pKeyAscii > 255) return;
  const auto key = static_cast<char>(std::toupper(static_cast<unsigned char>(pKeyAscii)));
  for (int16_t i = 0; i < 3; ++i) {
    kavrin::ctl_Button& b = but_Sel(i);
    const std::string caption = b.TEXT();
    if (!b.Visible() || caption.size() < 2) continue;
    if (static_cast<char>(std::toupper(static_cast<unsigned char>(caption[1]))) != key) continue;
    pKeyAscii = 0;
    choose(i);
    return;
  }
}

void frm_DialogMessage::cancelUnanswered() {
  if (loaded() && but_Sel(0).Visible()) return choose(0);
  DialogForm::cancelUnanswered();
}

}  // namespace zrv::gorvan
