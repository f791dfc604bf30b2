#include "dialogs/common/frm_DialogHelp.h"

#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/text/ctl_Hypertext.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"

namespace zrv::gorvan {

namespace {

constexpr const char* kHelpWindowDesign = R"(ZRVFORM 1
Begin Form frm_DialogHelp
  Caption = "Online Hilfe"
  BorderStyle = 2
  Width = 6195
  Height = 5415
  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons(0)
    Align = 2
    Height = 435
    Orientation = 2
    Text = " "
    Begin ZRV_Kavrin.ctl_Button but_Nav(0)
      Tag = "NAV.BACK"
      Left = 4260
      Top = 60
      Width = 375
      Height = 315
    End
    Begin ZRV_Kavrin.ctl_Button but_Nav(1)
      Tag = "NAV.HISTORY"
      Left = 4620
      Top = 60
      Width = 375
      Height = 315
    End
    Begin ZRV_Kavrin.ctl_Button but_Nav(2)
      Tag = "NAV.NEXT"
      Left = 4980
      Top = 60
      Width = 375
      Height = 315
    End
    Begin ZRV_Kavrin.ctl_Button but_Nav(3)
      Tag = "NAV.INDEX"
      Left = 5340
      Top = 60
      Width = 795
      Height = 315
    End
  End
  Begin ZRV_Kavrin.ctl_Hypertext cHyper
    Left = 60
    Top = 60
    Width = 5955
    Height = 4380
  End
End
)";

constexpr int32_t kHelpNavBack = 9843200;
constexpr int32_t kHelpNavText = static_cast<int32_t>(0x80000012);  // the system's button text

struct HelpNavFace {
  const char* caption;
  const char* font;
  double size;
};
constexpr HelpNavFace kHelpNavFaces[4] = {
    {"3", "Marlett", 9.75}, {"v", "Marlett", 9}, {"4", "Marlett", 9.75}, {"&Index", "MS Sans Serif", 8.25}};

[[maybe_unused]] const bool kHelpWindowRegistered =
    registerForm("frm_DialogHelp", [] { return ObjectRef(make<frm_DialogHelp>()); });

}  // namespace

ZRV_CLASS(frm_DialogHelp, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_DialogHelp;
  declareDialogFormMembers(c);
  c.field("vVisible", &C::vVisible);
  c.get("cHyper", &C::cHyperObject);
  c.method("Form_Load", &C::reload);
}

frm_DialogHelp::frm_DialogHelp() : DialogForm(kHelpWindowDesign) {}

kavrin::ctl_Hypertext& frm_DialogHelp::cHyper() { return control<kavrin::ctl_Hypertext>("cHyper"); }
ObjectRef frm_DialogHelp::cHyperObject() { return cHyper().self(); }
kavrin::ctl_CmdBar& frm_DialogHelp::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons", 0); }
kavrin::ctl_Button& frm_DialogHelp::but_Nav(int16_t pIndex) { return control<kavrin::ctl_Button>("but_Nav", pIndex); }

void frm_DialogHelp::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "but_Nav") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->Clicked, [this, b] { cHyper().EXECUTE(b->Tag()); });
  } else if (name == "cHyper") {
    if (auto* h = dynamic_cast<kavrin::ctl_Hypertext*>(&pControl)) {
      // A command the control leaves to its window goes back to the control, which runs it.
      handle(h->ExecuteEvent, [h](std::string pCommand) { h->EXECUTE(pCommand); });
      handle(h->DESCRIPTION, [this](std::string pDescription) {
        steps({[&] { bar_Buttons().letTEXT(" " + pDescription); }});
      });
      handle(h->DONE, [this] { hyperDone(); });
    }
  } else if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) {
        if (isCommand(pButton, "OK") || isCommand(pButton, "ABORT")) unloadForm(forms::vbFormCode);
      });
  }
}

void frm_DialogHelp::Form_Load() {
  const Ref<stavik::cls_Connect> block = CONNECT();
  steps({
      // The design the description cannot carry: the bar's buttons and text, the buttons' faces.
      [&] {
        kavrin::ctl_CmdBar& bar = bar_Buttons();
        bar.letbutOk(true);
        bar.letbutAbort(true);
        bar.letbutHelp(true);
        bar.letbutPrev(false);
        bar.letbutNext(false);
        bar.letStyle(kavrin::ID_CmdBar_Bottom);
      },
      [&] {
        for (int16_t i = 0; i < 4; ++i) {
          kavrin::ctl_Button& b = but_Nav(i);
          b.letTEXT(kHelpNavFaces[i].caption);
          b.letBackColor(kHelpNavBack);
          b.letTEXTCOLOR(kHelpNavText);
          const ObjectRef font = b.TEXTFONT();
          dispatch::let(font, "Name", Variant(std::string(kHelpNavFaces[i].font)));
          dispatch::let(font, "Size", Variant(kHelpNavFaces[i].size));
        }
      },
      [&] { cHyper().letNOUPDATE(true); },
      [&] {
        const Variant icon = mdl_CoreDevWrapper::hResource()->ITEM("Ico\\32\\Computer\\Signs\\help.ico", 0, true, true);
        setIcon(icon.toObject());
      },
      [&] { cHyper().FULLSELECT(block->DIALOG()->MODE, block->FILE()->NAME, block->DIALOG()->MESSAGE); },
      [&] { mdl_CoreDevWrapper::hAPI()->GUI()->TOPMOST(self(), true); },
      [&] { vVisible = true; },
      [&] { cHyper().letNOUPDATE(false); },
  });
}

void frm_DialogHelp::Form_Resize() {
  steps({
      [&] {
        float left = ScaleWidth();
        for (int16_t i = 3; i >= 0; --i) {
          kavrin::ctl_Button& b = but_Nav(i);
          left -= b.Width() + pixelsX(5);
          b.setLeft(left);
        }
      },
      [&] {
        kavrin::ctl_Hypertext& h = cHyper();
        const float width = ScaleWidth() - 2 * h.Left();
        const float height = ScaleHeight() - bar_Buttons().Height() - 2 * h.Top();
        if (width > 0) h.setWidth(width);
        if (height > 0) h.setHeight(height);
      },
  });
}

void frm_DialogHelp::Form_Unload(int16_t& /*Cancel*/) { vVisible = false; }

void frm_DialogHelp::hyperDone() {
  steps({
      [&] { but_Nav(0).setVisible(!cHyper().IS_FIRST()); },
      [&] { but_Nav(2).setVisible(!cHyper().IS_LAST()); },
  });
}

}  // namespace zrv::gorvan
