/*
 * Shows the desktop as a scaled map with a button per monitor and reports the one clicked.
 * Form_Load styles the controls and then calls buildMap, which clones hidden button 0 for the
 * monitors in the list, places each copy in proportion and stores the monitor's handle in its Tag.
 * A click turns that Tag back into monitor_, sets OK and unloads the form, while the bar's abort
 * command unloads it with OK False. An abort leaves monitor_ as it was, so OK tells whether a
 * choice was made.
 */
#include "dialogs/monitor/frm_DialogMonitor.h"

#include <cmath>
#include <cstdlib>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_APIGUIMonitors.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/NumberText.h"
#include "platform/draw/StdFont.h"
#include "platform/window/User.h"

namespace zrv::gorvan {

namespace {

constexpr int32_t kWhite = 0x00FFFFFF;
constexpr int32_t kDesktopColor = 1;       // system colour: the desktop
constexpr int32_t kWorkspaceColor = 12;    // system colour: the application workspace
// The high bit marks a system colour and the low byte is its index: 0x80000010 is index 16, the
// button shadow. The two constants above are bare indexes for systemColor().
constexpr int32_t kButtonShadow = static_cast<int32_t>(0x80000010u);
constexpr int32_t kDarkShadow = static_cast<int32_t>(0x80000015u);
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
constexpr int32_t kWindowBack = static_cast<int32_t>(0x80000005u);
// The margin counts for both sides together: centring leaves 5 pixels at each edge on the axis
// that limits the scale.
constexpr double kMapMargin = 10;  // pixels the map keeps free inside the panel

// The places inside the panels are written in the panels' own scale, pixels (8, 8 is 120, 120
// twips; the template at 32, 44 is 480, 660 twips, 105 x 93 pixels 1575 x 1395 twips).
constexpr const char* kMonitorDesign = R"(ZRVFORM 1
Begin Form frm_DialogMonitor
  Caption = "Monitor ausw)" "\xE4" R"(hlen"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 3
  BackColor = &H80000005&
  Width = 8820
  Height = 6630
  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_Title ctl_Title1
    Left = 0
    Top = 0
    Width = 8835
    Height = 750
  End
  Begin ZRV_Kavrin.ctl_Pannel frm_Outer
    Left = 120
    Top = 840
    Width = 7095
    Height = 5535
    Begin ZRV_Kavrin.ctl_Pannel frm_Inner
      Left = 8
      Top = 8
      Width = 457
      Height = 353
      Begin ZRV_Kavrin.ctl_Button but_Monitor(0)
        Left = 32
        Top = 44
        Width = 105
        Height = 93
        Visible = False
      End
    End
  End
End
)";

int32_t systemColor(int32_t pIndex) { return mdl_CoreDevWrapper::hGraphics()->COLOR()->SYSTEM(pIndex); }

// Halves go to the even neighbour: 223.5 gives 224 and 228.5 gives 228.
int32_t roundEven(double v) { return static_cast<int32_t>(numtext::roundHalfEven(v)); }

[[maybe_unused]] const bool kMonitorFormRegistered =
    registerForm("frm_DialogMonitor", [] { return ObjectRef(make<frm_DialogMonitor>()); });

}  // namespace

ZRV_CLASS(frm_DialogMonitor, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.propSet("MONITOR", &frm_DialogMonitor::MONITOR, &frm_DialogMonitor::setMONITOR);
  c.field("OK", &frm_DialogMonitor::OK);
}

frm_DialogMonitor::frm_DialogMonitor() : DialogForm(kMonitorDesign) {}

kavrin::ctl_Pannel& frm_DialogMonitor::frm_Inner() { return control<kavrin::ctl_Pannel>("frm_Inner"); }
kavrin::ctl_Button& frm_DialogMonitor::but_Monitor(int16_t pIndex) {
  return control<kavrin::ctl_Button>("but_Monitor", pIndex);
}
kavrin::ctl_CmdBar& frm_DialogMonitor::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }

void frm_DialogMonitor::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "but_Monitor") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl))
      handle(b->Clicked, [this, b] { monitorClick(b->Index()); });
  } else if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->EXECUTE, [this](std::string& pScript) { barExecute(pScript); });
  }
}

void frm_DialogMonitor::Form_Load() {
  OK = false;
  steps({
      [&] {
        auto& t = control<kavrin::ctl_Title>("ctl_Title1");
        t.letTitle("Monitor ausw\xE4hlen");
        t.letTEXT("W\xE4hlen Sie per Klick den gew\xFCnschten Monitor aus");
        t.letPICTUREICON("Ico\\32\\Computer\\Hardware\\Workstation.ico");
        t.letBackColor(kWhite);
        t.letBorderColor(14476520);
        t.letFixedHeight(true);
      },
      [&] {
        auto& p = control<kavrin::ctl_Pannel>("frm_Outer");
        p.letBORDERSTYLE(70);
        p.letBorderFill(4);
        p.letBorderShadow(true);
        p.letBackColor(kWindowBack);
      },
      [&] {
        auto& p = frm_Inner();
        p.letBorderPressed(true);
        p.letBORDERSTYLE(70);
        p.letBorderFill(3);
        p.letBorderColor(kButtonShadow);
        p.letBorderColor2(kDarkShadow);
        p.letBackColor(kButtonFace);
      },
      [&] {
        auto& b = but_Monitor(0);
        b.letTEXT("1");
        b.letTEXTCOLOR(kWhite);
        b.letTEXTBORDER(true);
        auto font = make<draw::StdFont>();
        font->setName("Tahoma");
        // Currency counts ten-thousandths, so 142500 is 14.25 points.
        font->setSize(Currency::fromScaled(142500));
        font->setBold(true);
        b.setTEXTFONT(font);
        b.letBorderColor(systemColor(kDesktopColor));
        b.letBorderColor2(systemColor(kWorkspaceColor));
        b.letBackColor(kWhite);
        b.letBORDERSTYLE(70);
        b.letBorderFill(3);
        b.letBorderShadow(false);
      },
      [&] { control<kavrin::ctl_StatusBar>("ctl_StatusBar1").letTEXT(""); },
      [&] {
        kavrin::ctl_CmdBar& bar = bar_Buttons();
        bar.letbutOk(false);
        bar.letbutPrev(false);
        bar.letbutNext(false);
        bar.letbutAbort(true);
        bar.letbutHelp(true);
        bar.letStyle(kavrin::ID_CmdBar_Sidebar);
        bar.letFixedSize(true);
      },
  });
  // Comes after the steps because buildMap derives its colours from the template's border colour
  // and clones the finished template.
  buildMap();
}

void frm_DialogMonitor::buildMap() {
  auto colors = mdl_CoreDevWrapper::hGraphics()->COLOR();
  kavrin::ctl_Button& model = but_Monitor(0);
  // 1. The template's colours; every button is cloned from it.
  steps({[&] {
    // Resolved once up front, since both shades derive from the original border colour and the
    // second assignment overwrites it.
    const int32_t border = colors->REAL(model.BorderColor());
    model.letBorderColor2(colors->DARKER(border, 20));
    model.letBorderColor(colors->BRIGHTER(border, 20));
  }});
  auto list = std::dynamic_pointer_cast<stavik::cls_APIGUIMonitors>(mdl_CoreDevWrapper::hAPI()->GUI()->MONITORS());
  if (!list) return;
  // 2. The desktop in the list's scale mode.
  const double W = list->DESKTOPWIDTH(), H = list->DESKTOPHEIGHT();
  // Left or top can be negative when a monitor lies left of or above the primary one; subtracting
  // them below moves the desktop's corner to 0.
  const double L = list->DESKTOPLEFT(), T = list->DESKTOPTOP();
  // W and H are divisors below; an empty desktop leaves the map without buttons.
  if (W <= 0 || H <= 0) return;
  // 3. The panel in twips; the scale that fits the whole desktop and keeps its proportions.
  const double tx = user::twipsPerPixel(), ty = user::twipsPerPixel();
  const auto inner = frm_Inner().pixelRect();
  const double innerW = (inner.right - inner.left) * tx, innerH = (inner.bottom - inner.top) * ty;
  // f is twips per desktop unit, and the smaller factor wins so that both axes fit. With 15 twips
  // per pixel, a panel of 457 x 353 pixels and a desktop of 3840 x 1080, fx is 6705 / 3840 = 1.746
  // and fy is 5145 / 1080 = 4.764, so f is 1.746 and offX is (6855 - 6705) / 2 = 75 twips.
  const double fx = (innerW - kMapMargin * tx) / W, fy = (innerH - kMapMargin * ty) / H;
  const double f = fx < fy ? fx : fy;
  // 4. Centred.
  const double offX = roundEven((innerW - W * f) / 2), offY = roundEven((innerH - H * f) / 2);
  // The buttons are placed in the panel's units: as many per pixel as the template shows.
  const auto modelRect = model.pixelRect();
  // Units per pixel: a template 105 units wide that covers 105 pixels gives 1. A template without
  // extent falls back to twips.
  const double unitX = modelRect.right > modelRect.left ? model.Width() / (modelRect.right - modelRect.left) : tx;
  const double unitY = modelRect.bottom > modelRect.top ? model.Height() / (modelRect.bottom - modelRect.top) : ty;
  // 5. The preselection by handle.
  const int32_t preselected = monitor_ ? monitor_->handle() : 0;
  Ref<stavik::cls_APIGUIMonitor> primary;
  steps({[&] { primary = list->PRIMARY(); }});
  // Number 1 belongs to the primary monitor wherever it stands in the list: three monitors with
  // the primary second are numbered 2, 1, 3.
  int32_t next = 2;
  for (int32_t i = 1; i <= list->count(); ++i) {
    steps({[&] {
      // 6.1 The monitor in the list's scale mode for the time being.
      Ref<stavik::cls_APIGUIMonitor> m = list->MONITOR(i);
      if (!m) return;
      const int32_t saved = m->SCALEMODE();
      m->letSCALEMODE(list->SCALEMODE());
      // Puts the monitor's own scale mode back on each way out of this step, a thrown error
      // included; it is declared after m, so m is still alive when the destructor runs.
      struct Restore {
        stavik::cls_APIGUIMonitor& m;
        int32_t mode;
        ~Restore() { m.letSCALEMODE(mode); }
      } restore{*m, saved};
      // 6.2 The button, a copy of the template.
      auto& b = dynamic_cast<kavrin::ctl_Button&>(loadElement("but_Monitor", static_cast<int16_t>(i)));
      ++buttons_;
      // 6.3 Caption.
      std::string caption = same(m, primary) ? std::string("Prim\xE4r 1") : std::to_string(next++);
      // 6.4 The preselected monitor.
      if (preselected != 0 && m->handle() == preselected) {
        const int32_t desk = systemColor(kDesktopColor);
        b.letBorderColor2(colors->DARKER(desk, 50));
        b.letBorderColor(colors->BRIGHTER(desk, 50));
        caption += "<br>(Ausgew\xE4hlt)";
      }
      b.letTEXT(caption);
      // 6.5 Tool tip.
      b.setToolTipText("Aufl\xF6sung: " + numtext::formatDouble(m->Width()) + " x " + numtext::formatDouble(m->Height()) +
                       " Pixel");
      // 6.6 Place and size, in twips inside the panel, on whole pixels.
      const double left = (m->LEFT() - L) * f + offX, top = (m->TOP() - T) * f + offY;
      const double width = m->Width() * f, height = m->Height() * f;
      // Twips go to whole pixels first and then to panel units: with f at 1.74609375 and 15 twips
      // per pixel, a monitor 1920 wide takes 3352.5 twips or 223.5 pixels, rounded to 224.
      const auto units = [](double twips, double perPixel, double unit) {
        return static_cast<float>(roundEven(twips / perPixel) * unit);
      };
      b.Move(units(left, tx, unitX), Variant(units(top, ty, unitY)), Variant(units(width, tx, unitX)),
             Variant(units(height, ty, unitY)));
      // 6.7
      b.setTag(std::to_string(m->handle()));
      // Shown last, so the button appears with its place, caption and Tag already set.
      b.setVisible(true);
    }});
  }
}

void frm_DialogMonitor::monitorClick(int16_t pIndex) {
  // Index 0 is the hidden template, whose Tag is not filled here.
  if (pIndex <= 0) return;
  steps({[&] {
    auto list = std::dynamic_pointer_cast<stavik::cls_APIGUIMonitors>(mdl_CoreDevWrapper::hAPI()->GUI()->MONITORS());
    if (!list) return;
    const int32_t handle = static_cast<int32_t>(std::strtol(but_Monitor(pIndex).Tag().c_str(), nullptr, 10));
    monitor_ = list->MONITOR(handle);
    OK = true;
  }});
  // Outside the step, so the form also closes when no monitor list is available; OK then keeps the
  // False from Form_Load.
  unloadForm();
}

void frm_DialogMonitor::barExecute(const std::string& pScript) {
  // Help leaves the dialog open; scripts other than these two are ignored.
  if (isCommand(pScript, "DIALOG.ABORT();")) {
    OK = false;
    unloadForm();
  } else if (isCommand(pScript, "DIALOG.HELP();")) {
    steps({[&] { mdl_CoreDevWrapper::hDialog()->QUICKHELP(kHelpText); }});
  }
}

}  // namespace zrv::gorvan
