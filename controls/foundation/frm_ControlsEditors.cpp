/*
 * Builds three modal dialogs from form descriptions assembled as text and wires their controls by
 * name. A caller takes the thread's instance from current(), sets vButton where there is one,
 * shows the form and afterwards reads vOK. In the two entry editors Form_Load copies the entry
 * into the controls, and the OK click copies them back before the form unloads, so a cancelled
 * edit leaves the entry as it was. The colour picker has no entry: a box click stores vColor, and
 * a timer closes the form once the pointer has left it.
 */
#include "controls/foundation/frm_ControlsEditors.h"

#include <cmath>
#include <string>
#include <utility>

#include "classlib/menus/cls_Mouse.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/Library.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/ThreadExit.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::kavrin {

ZRV_CLASS(frm_ControlsButton, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.field("vButton", &frm_ControlsButton::vButton);
  c.field("vOK", &frm_ControlsButton::vOK);
}
ZRV_CLASS(frm_ControlsCat, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.field("vButton", &frm_ControlsCat::vButton);
  c.field("vOK", &frm_ControlsCat::vOK);
}
ZRV_CLASS(frm_ControlsColor, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.field("vOK", &frm_ControlsColor::vOK);
  c.field("vColor", &frm_ControlsColor::vColor);
}

namespace {

// The umlaut is written as a one-byte escape, which ends at the following "n" because that is no
// hex digit; a letter from a to f there would be read as part of the escape. Both entry editors
// show this text.
constexpr const char* kEdHelpText =
    "In diesem Dialog k\xF6nnen Sie die Eigenschaften eines Buttons auf einem CommandBar Control festlegen.";
constexpr const char* kEdFont = "font(\"Tahoma\", 8.25, 400, False, False, False, 0)";
constexpr const char* kEdBold = "font(\"Tahoma\", 8.25, 700, False, False, False, 0)";
// A symbol font: the captions given to edGlyph are drawn as signs, not as the characters
// themselves.
constexpr const char* kEdMarlett = "font(\"Marlett\", 9.75, 400, False, False, False, 0)";

// The default instance of an editor: made on first use, kept with the thread's objects and not
// loaded here (the caller sets its members first; the modal show loads it).
template <class F>
Ref<F> edDefaultInstance() {
  // The slot belongs to the calling thread and keeps its own reference, so a later call on that
  // thread gets the same object with the members it was left with.
  thread_local ThreadObject<Ref<F>> held;
  Ref<F>& form = *held;
  if (!form) form = make<F>();
  return form;
}

// Runs the step at once, so it may capture locals by reference. What it did before throwing stays
// done, and a variable whose assignment was not reached keeps its former value. An exception not
// derived from std::exception still passes through.
template <class F>
void edIgnoringErrors(F&& step) {
  try {
    std::forward<F>(step)();
  } catch (const std::exception&) {
  }
}

// Cuts the fraction off, so 1234.9 becomes "1234". Without the cast std::to_string would write six
// decimals into the description.
std::string edN(double v) { return std::to_string(static_cast<int64_t>(v)); }

// The indent fits a control lying directly in the form; the buttons inside the frame are one level
// deeper and write their own lines.
std::string edPlace(double left, double top, double width, double height) {
  return "    Left = " + edN(left) + "\n    Top = " + edN(top) + "\n    Width = " + edN(width) + "\n    Height = " + edN(height) +
         "\n";
}

// Takes the right edge, not the left, so that captions of different widths end at the same column:
// right 600 and width 540 give Left = 60. The 45 added to the top lets a label share the top value
// of its field, 120 becoming 165. The caption is put between quotes unchanged, so it must not
// contain one.
std::string edLabel(const std::string& name, const std::string& caption, double right, double top, double width) {
  return "  Begin Label " + name + "\n" + edPlace(right - width, top + 45, width, 255) +
         "    Alignment = 1\n    BackStyle = 0\n    Font = " + kEdFont + "\n    Caption = \"" + caption + "\"\n  End\n";
}

// Makes a ComboBox although the names passed begin with txt_. The handlers fetch these controls as
// forms::ComboBox, so a change of type here has to be made there too.
std::string edField(const std::string& name, double left, double top, double width) {
  return "  Begin ComboBox " + name + "\n" + edPlace(left, top, width, 315) + "    Font = " + kEdFont + "\n  End\n";
}

std::string edGlyph(const std::string& name, const char* caption, double left, double top) {
  return "  Begin CommandButton " + name + "\n" + edPlace(left, top, 255, 250) + "    Font = " + kEdMarlett +
         "\n    Caption = \"" + caption + "\"\n  End\n";
}

// The box has no caption of its own; its text is a separate edLabel to the left.
std::string edCheck(const std::string& name, double left, double top) {
  return "  Begin CheckBox " + name + "\n" + edPlace(left, top, 255, 255) + "  End\n";
}

// The button frame at the right edge and the strip along the bottom.
std::string edButtonsAndStrip(double frameLeft) {
  // The frame reaches past the form so that its top, right and bottom edges are cut off: it starts
  // at -120, ends at 2595 where the forms are 1800 and 2070 high, and with frameLeft 4020 ends at
  // 5895 in a form 5565 wide. The buttons count from the frame, so top 240 is 120 in the form,
  // level with the first field.
  std::string d = "  Begin Frame fra_Buttons\n" + edPlace(frameLeft, -120, 1875, 2715) +
                  "    BackColor = &H80000016&\n    Caption = \"\"\n";
  // The extra lines tie the Enter key to OK and the Escape key to Cancel; the Help button has
  // none.
  const struct {
    const char* name;
    const char* caption;
    double top;
    const char* extra;
  } buttons[] = {{"but_OK", "&OK", 240, "      Default = True\n"},
                 {"but_Cancel", "&Abbruch", 720, "      Cancel = True\n"},
                 {"but_Help", "&Hilfe", 1200, ""}};
  // These blocks are nested in the frame, which is still open here. The name is wrapped in
  // std::string before it is compared, since == on two char pointers would compare addresses.
  for (const auto& b : buttons) {
    d += std::string("    Begin CommandButton ") + b.name + "\n      Left = 180\n      Top = " + edN(b.top) +
         "\n      Width = 1275\n      Height = 375\n      Style = 1\n      BackColor = &H80000016&\n" + b.extra +
         "      Font = " + (std::string(b.name) == "but_OK" ? kEdBold : kEdFont) + "\n      Caption = \"" + b.caption +
         "\"\n    End\n";
  }
  // The first End closes the frame, which makes the strip a child of the form. Align = 2 docks it
  // to the bottom edge, so it needs a height but no position or width.
  d += "  End\n  Begin PictureBox pic_Strip\n    Align = 2\n    BorderStyle = 0\n    Height = 135\n"
       "    BackColor = &H006E5E4F&\n    TabStop = False\n  End\n";
  return d;
}

// Leaves the form block open: the caller adds the controls and the closing "End". Width and height
// must agree with the values the form's Form_Load passes to edFitClient.
std::string edDialogHead(const char* name, const char* caption, double width, double height) {
  return std::string("ZRVFORM 1\nBegin Form ") + name + "\n  Caption = \"" + caption +
         "\"\n  BorderStyle = 3\n  MinButton = False\n  MaxButton = False\n  ShowInTaskbar = False\n"
         "  StartUpPosition = 1\n  Width = " + edN(width) + "\n  Height = " + edN(height) + "\n  Font = " + kEdFont + "\n";
}

// Labels end at 600 and fields begin at 660, in rows 360 apart. The icon field is shorter to make
// room for its two buttons: 660 + 1350 = 2010, where the first one starts.
std::string edButtonDesign() {
  std::string d = edDialogHead("frm_ControlsButton", "Button bearbeiten", 5565, 1800);
  d += edLabel("lbl_Text", "Text", 600, 120, 540) + edField("txt_Text", 660, 120, 1890);
  d += edLabel("lbl_ID", "ID", 600, 480, 540) + edField("txt_ID", 660, 480, 1890);
  d += edLabel("lbl_Script", "Script", 600, 840, 540) + edField("txt_Script", 660, 840, 1890);
  d += edLabel("lbl_Icon", "Icon", 600, 1200, 540) + edField("txt_Icon", 660, 1200, 1350);
  d += edGlyph("but_IconClear", "r", 2010, 1230) + edGlyph("but_IconSel", "3", 2270, 1230);
  const std::pair<const char*, double> checks[] = {
      {"Enabled", 180}, {"Visible", 540}, {"Default", 900}, {"Cancel", 1260}};
  // One word serves as caption and as name suffix: "Enabled" gives lbl_Enabled and opt_Enabled,
  // the name that loading and OK look up. Taking 45 off cancels what edLabel adds, so label and
  // box both stand at 180.
  for (const auto& [name, top] : checks)
    d += edLabel(std::string("lbl_") + name, name, 3480, top - 45, 780) + edCheck(std::string("opt_") + name, 3540, top);
  d += edButtonsAndStrip(4020) + "End\n";
  return d;
}

// Same scheme as edButtonDesign with the columns moved right for the longer captions: labels end
// at 1560, fields begin at 1620. The last label's top of 1575 becomes 1620 in edLabel, level with
// its check box.
std::string edCatDesign() {
  std::string d = edDialogHead("frm_ControlsCat", "Kategorie bearbeiten", 5295, 2070);
  d += edLabel("lbl_Text", "Text", 1560, 120, 1440) + edField("txt_Text", 1620, 120, 1890);
  d += edLabel("lbl_Icon", "Icon, ausgew\xE4hlt:", 1560, 480, 1440) + edField("txt_Icon", 1620, 480, 1350);
  d += edGlyph("but_IconClear", "r", 2970, 510) + edGlyph("but_IconSel", "3", 3225, 510);
  d += edLabel("lbl_IconUS", "Icon, normal:", 1560, 840, 1440) + edField("txt_IconUS", 1620, 840, 1350);
  d += edGlyph("but_IconUSClear", "r", 2970, 870) + edGlyph("but_IconUSSel", "3", 3225, 870);
  d += edLabel("lbl_ToolTip", "Tooltip:", 1560, 1200, 1440) + edField("txt_ToolTip", 1620, 1200, 1890);
  d += edLabel("lbl_Visible", "Visible", 1560, 1575, 1440) + edCheck("opt_Visible", 1620, 1620);
  d += edButtonsAndStrip(3720) + "End\n";
  return d;
}

// The picker's boxes: edPlace and colour (box 12 opens the colour dialog).
struct edColorBox {
  int32_t left;
  int32_t top;
  int32_t color;
};
// The position in this table is the control index of the box and runs down the columns at 60, 420
// and 780. Colours are 0x00BBGGRR, so 0x000000FF is red. Painting and clicking both treat indexes
// below 12 as fixed colours, so a new colour means changing those tests and the loops to 13 as
// well.
constexpr edColorBox kEdBoxes[13] = {
    {60, 60, 0x0000FFFF},   {60, 420, 0x0080C0FF},  {60, 780, 0x000080FF},  {60, 1140, 0x000000FF},
    {420, 60, 0x00C000C0},  {420, 420, 0x00963200}, {420, 780, 0x00FF0000}, {420, 1140, 0x00808000},
    {780, 60, 0x00FFFF00},  {780, 420, 0x0000FF00}, {780, 780, 0x00004080}, {780, 1140, 0x00000000},
    {780, 1500, 0x00000000},
};

// Without caption and control box the window has no title bar, and StartUpPosition 0 leaves its
// placing to the caller. The width follows from the last column: 780 + 300 + 60 = 1140.
std::string edColorDesign() {
  std::string d =
      "ZRVFORM 1\nBegin Form frm_ControlsColor\n  Caption = \"\"\n  BorderStyle = 3\n  ControlBox = False\n"
      "  MinButton = False\n  MaxButton = False\n  ShowInTaskbar = False\n  StartUpPosition = 0\n"
      "  Width = 1140\n  Height = 1845\n";
  for (int i = 0; i < 13; ++i) {
    // ForeColor carries the box's colour from the table to boxClicked. AutoRedraw keeps what
    // Form_Load paints once, ScaleMode 3 makes edPaintBox's coordinates pixels, and MousePointer
    // 99 makes the box use the icon set as its mouse icon.
    d += "  Begin PictureBox pic_Color(" + std::to_string(i) + ")\n" + edPlace(kEdBoxes[i].left, kEdBoxes[i].top, 300, 300) +
         "    BorderStyle = 0\n    AutoRedraw = True\n    ScaleMode = 3\n    MousePointer = 99\n    TabStop = False\n"
         "    ForeColor = " + std::to_string(kEdBoxes[i].color) + "\n  End\n";
  }
  // The label stays invisible; boxHovered takes its BackColor as the highlight colour.
  d += "  Begin Label lab_Select\n    Visible = False\n    BackColor = &H80000010&\n  End\n"
       "  Begin Timer tmr_AutoUnload\n    Interval = 50\n  End\nEnd\n";
  return d;
}

// The entry editors' sizes are their inner sizes: the window grows by its border and title bar.
void edFitClient(forms::Form& f, float width, float height) {
  // If 5565 is wanted and the inner width is 5475, the window grows by 90. When the inner size
  // already fits, the differences are zero and nothing changes, so a repeated call does no harm.
  f.Move(f.Left(), f.Top(), f.Width() + (width - f.ScaleWidth()), f.Height() + (height - f.ScaleHeight()));
}

// Each box shows a square of its colour; the last one four small squares of other colours, for
// "more colours".
void edPaintBox(forms::PictureBox& box, int16_t index) {
  forms::DrawSurface& s = box.drawSurface();
  s.cls();
  if (index < 12) {
    // The filled square comes first and the grey outline over its edge, which keeps light colours
    // visible against the background.
    s.line(3, 3, 16, 16, kEdBoxes[index].color, "BF");
    s.line(3, 3, 16, 16, 0x808080, "B");
    return;
  }
  const int32_t quarters[] = {0x0000FF, 0x00C000, 0xFF0000, 0x00FFFF};
  for (int q = 0; q < 4; ++q) {
    // The remainder picks the column and the quotient the row: q = 3 gives x = y = 10 and ends at
    // 16. The four squares cover 3 to 9 and 10 to 16, so together they fill the same area as a
    // single colour, and the outline drawn last fits both kinds of box.
    const int x = 3 + (q % 2) * 7, y = 3 + (q / 2) * 7;
    s.line(x, y, x + 6, y + 6, quarters[q], "BF");
  }
  s.line(3, 3, 16, 16, 0x808080, "B");
}

}  // namespace

// ---- the button editor ------------------------------------------------------------------------

frm_ControlsButton::frm_ControlsButton() : Form(edButtonDesign()) {}
Ref<frm_ControlsButton> frm_ControlsButton::current() { return edDefaultInstance<frm_ControlsButton>(); }

// Chooses the handlers by control name; a control without a branch gets none. The handlers capture
// the form and look their controls up at the time of the event instead of holding references to
// them.
void frm_ControlsButton::connectControl(forms::Control& pControl) {
  const std::string name = pControl.Name();
  if (name == "txt_ID") {
    // Typing the ID "Save" puts "DIALOG.Save();" in the script field. Any change of the ID
    // replaces the script, including one typed by hand, so a script of one's own has to be entered
    // after the ID.
    handle(pControl.Change, [this] {
      control<forms::ComboBox>("txt_Script").setText("DIALOG." + control<forms::ComboBox>("txt_ID").Text() + "();");
    });
  } else if (name == "txt_Text") {
    handle(pControl.Change, [this] { textChanged(); });
  } else if (name == "but_IconSel") {
    handle(pControl.Click, [this] {
      // An empty answer or an error from the icon dialog leaves the field as it was, and the
      // editor stays open.
      edIgnoringErrors([&] {
        auto& icon = control<forms::ComboBox>("txt_Icon");
        const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(icon.Text(), "", 0);
        if (!chosen.empty()) icon.setText(chosen);
      });
    });
  } else if (name == "but_IconClear") {
    handle(pControl.Click, [this] { control<forms::ComboBox>("txt_Icon").setText(""); });
  } else if (name == "but_OK") {
    // The controls are read before unloadForm, while they still exist. With no entry set, the form
    // closes with vOK true and writes nothing. The ID goes through letID, the other values
    // straight into the fields.
    handle(pControl.Click, [this] {
      vOK = true;
      if (vButton) {
        vButton->TEXT = control<forms::ComboBox>("txt_Text").Text();
        vButton->letID(control<forms::ComboBox>("txt_ID").Text());
        vButton->SCRIPT = control<forms::ComboBox>("txt_Script").Text();
        vButton->ICON = control<forms::ComboBox>("txt_Icon").Text();
        // A check box value is a number, not a bool; anything but 0 counts as on.
        vButton->VISIBLE = control<forms::CheckBox>("opt_Visible").Value() != 0;
        vButton->ENABLED = control<forms::CheckBox>("opt_Enabled").Value() != 0;
        vButton->Cancel = control<forms::CheckBox>("opt_Cancel").Value() != 0;
        vButton->DEFAULT = control<forms::CheckBox>("opt_Default").Value() != 0;
      }
      unloadForm(forms::vbFormCode);
    });
  } else if (name == "but_Cancel") {
    handle(pControl.Click, [this] {
      vOK = false;
      unloadForm(forms::vbFormCode);
    });
  } else if (name == "but_Help") {
    handle(pControl.Click, [] { forms::MsgBox(kEdHelpText, forms::vbInformation, Variant("Hilfe")); });
  }
}

void frm_ControlsButton::Form_Load() {
  // The instance is used again, so vOK may still be true from the last use. Clearing it here also
  // covers closing by the title bar, where neither button handler runs.
  vOK = false;
  edFitClient(*this, 5565, 1800);
  // Without an entry the controls keep the state the description gave them.
  if (!vButton) return;
  auto checkOf = [](bool v) { return static_cast<int16_t>(v ? 1 : 0); };
  // Setting the text raises Change, so textChanged greys the other fields at once when the stored
  // entry is a separator.
  control<forms::ComboBox>("txt_Text").setText(vButton->TEXT);
  control<forms::ComboBox>("txt_ID").setText(vButton->ID());
  // Must follow the ID: filling in "A" has just written "DIALOG.A();" here, and this line puts the
  // stored script back.
  control<forms::ComboBox>("txt_Script").setText(vButton->SCRIPT);
  control<forms::ComboBox>("txt_Icon").setText(vButton->ICON);
  control<forms::CheckBox>("opt_Visible").setValue(checkOf(vButton->VISIBLE));
  control<forms::CheckBox>("opt_Enabled").setValue(checkOf(vButton->ENABLED));
  control<forms::CheckBox>("opt_Cancel").setValue(checkOf(vButton->Cancel));
  control<forms::CheckBox>("opt_Default").setValue(checkOf(vButton->DEFAULT));
}

// Works out the whole state anew from the text, so deleting the "-" enables the fields again. The
// match is exact: "--" is an ordinary text. Disabled fields keep their contents, and OK still
// writes them to the entry.
void frm_ControlsButton::textChanged() {
  auto& text = control<forms::ComboBox>("txt_Text");
  const bool separator = text.Text() == "-";
  // The frame's colour makes the fields blend into the dialog. The text field itself is not
  // recoloured here, so its colour serves as the normal one to go back to.
  const int32_t back = separator ? control<forms::Control>("fra_Buttons").BackColor() : text.BackColor();
  for (const char* f : {"txt_ID", "txt_Script", "txt_Icon"}) {
    control<forms::Control>(f).setBackColor(back);
    control<forms::Control>(f).setEnabled(!separator);
  }
  for (const char* c : {"but_IconClear", "but_IconSel", "opt_Enabled", "opt_Visible", "opt_Default", "opt_Cancel"})
    control<forms::Control>(c).setEnabled(!separator);
}

// ---- the category editor ----------------------------------------------------------------------

frm_ControlsCat::frm_ControlsCat() : Form(edCatDesign()) {}
Ref<frm_ControlsCat> frm_ControlsCat::current() { return edDefaultInstance<frm_ControlsCat>(); }

void frm_ControlsCat::connectControl(forms::Control& pControl) {
  const std::string name = pControl.Name();
  // The handlers below copy this lambda, so it outlives the call; it holds just the form pointer.
  // The list of targets is used up during the click itself. An empty choice changes none of them.
  auto pick = [this](const char* from, std::initializer_list<const char*> into) {
    edIgnoringErrors([&] {
      const std::string chosen = mdl_GlobalExtern::hDialog()->ICON(control<forms::ComboBox>(from).Text(), "", 0);
      if (chosen.empty()) return;
      for (const char* box : into) control<forms::ComboBox>(box).setText(chosen);
    });
  };
  if (name == "txt_Text") {
    handle(pControl.Change, [this] { textChanged(); });
  } else if (name == "but_IconSel") {
    // Choosing the selected icon also fills in the normal one, so a category with one icon needs
    // one choice. For two different icons this one has to be chosen first: the other button sets
    // its own field alone, while this one overwrites both.
    handle(pControl.Click, [pick] { pick("txt_Icon", {"txt_Icon", "txt_IconUS"}); });
  } else if (name == "but_IconUSSel") {
    handle(pControl.Click, [pick] { pick("txt_IconUS", {"txt_IconUS"}); });
  } else if (name == "but_IconClear") {
    handle(pControl.Click, [this] { control<forms::ComboBox>("txt_Icon").setText(""); });
  } else if (name == "but_IconUSClear") {
    handle(pControl.Click, [this] { control<forms::ComboBox>("txt_IconUS").setText(""); });
  } else if (name == "but_OK") {
    // Follows the button editor's order, reading the controls before unloading. The entry is of
    // the same type, but its ID, script and remaining switches are not written and keep their
    // values.
    handle(pControl.Click, [this] {
      vOK = true;
      if (vButton) {
        vButton->TEXT = control<forms::ComboBox>("txt_Text").Text();
        vButton->ICON = control<forms::ComboBox>("txt_Icon").Text();
        vButton->ICONALT = control<forms::ComboBox>("txt_IconUS").Text();
        vButton->TOOLTIP = control<forms::ComboBox>("txt_ToolTip").Text();
        vButton->VISIBLE = control<forms::CheckBox>("opt_Visible").Value() != 0;
      }
      unloadForm(forms::vbFormCode);
    });
  } else if (name == "but_Cancel") {
    handle(pControl.Click, [this] {
      vOK = false;
      unloadForm(forms::vbFormCode);
    });
  } else if (name == "but_Help") {
    handle(pControl.Click, [] { forms::MsgBox(kEdHelpText, forms::vbInformation, Variant("Hilfe")); });
  }
}

void frm_ControlsCat::Form_Load() {
  // Clears the answer left by an earlier use of this instance, before the test for a missing entry
  // can return.
  vOK = false;
  edFitClient(*this, 5295, 2070);
  if (!vButton) return;
  control<forms::ComboBox>("txt_Text").setText(vButton->TEXT);
  control<forms::ComboBox>("txt_Icon").setText(vButton->ICON);
  control<forms::ComboBox>("txt_IconUS").setText(vButton->ICONALT);
  control<forms::ComboBox>("txt_ToolTip").setText(vButton->TOOLTIP);
  control<forms::CheckBox>("opt_Visible").setValue(static_cast<int16_t>(vButton->VISIBLE ? 1 : 0));
}

// Runs on typing and also when Form_Load fills in the text, so the icon controls match a stored
// "-" from the start.
void frm_ControlsCat::textChanged() {
  auto& text = control<forms::ComboBox>("txt_Text");
  const bool separator = text.Text() == "-";
  control<forms::Control>("txt_Icon").setBackColor(separator ? control<forms::Control>("fra_Buttons").BackColor() : text.BackColor());
  for (const char* c : {"txt_Icon", "but_IconClear", "but_IconSel"}) control<forms::Control>(c).setEnabled(!separator);
}

// ---- the colour picker ------------------------------------------------------------------------

frm_ControlsColor::frm_ControlsColor() : Form(edColorDesign()) {}
Ref<frm_ControlsColor> frm_ControlsColor::current() { return edDefaultInstance<frm_ControlsColor>(); }

void frm_ControlsColor::connectControl(forms::Control& pControl) {
  if (pControl.Name() == "pic_Color") {
    // All boxes share one name and differ by index, which the handlers capture by value. The mouse
    // position is ignored, since it matters just which box reports it.
    const int16_t index = pControl.Index();
    handle(pControl.MouseMove, [this, index](int16_t, int16_t, float, float) { boxHovered(index); });
    handle(pControl.Click, [this, index] { boxClicked(index); });
  } else if (auto* timer = dynamic_cast<forms::Timer*>(&pControl)) {
    handle(timer->Tick, [this] { autoUnloadTick(); });
  }
}

// vColor is not reset, so it may hold an earlier choice and has a meaning only when vOK is true.
// The cursor is fetched once for all boxes; if that fails it stays null and they go without it.
// Each box is painted under its own guard, so one failure does not stop the rest.
void frm_ControlsColor::Form_Load() {
  vOK = false;
  ObjectRef cursor;
  edIgnoringErrors([&] { cursor = mdl_GlobalExtern::hResource()->ITEM("cur\\Hand up.ico", 0, true, true).toObject(); });
  for (int16_t i = 0; i < 13; ++i) {
    auto& box = control<forms::PictureBox>("pic_Color", i);
    if (cursor) box.setMouseIcon(cursor);
    edIgnoringErrors([&] { edPaintBox(box, i); });
  }
}

// The border style doubles as the record of which box is highlighted. Mouse moves arrive in quick
// succession, so a box is touched only when its state has to change: the entered one gains border
// and colour, the one left behind loses them.
void frm_ControlsColor::boxHovered(int16_t pIndex) {
  for (int16_t i = 0; i < 13; ++i) {
    auto& box = control<forms::PictureBox>("pic_Color", i);
    if (i == pIndex) {
      if (box.BorderStyle() == 0) {
        box.setBorderStyle(1);
        box.setBackColor(control<forms::Control>("lab_Select").BackColor());
      }
    } else if (box.BorderStyle() != 0) {
      box.setBorderStyle(0);
      box.setBackColor(BackColor());
    }
  }
}

void frm_ControlsColor::boxClicked(int16_t pIndex) {
  if (pIndex < 12) {
    // The colour comes from the control, where edColorDesign stored the table's value.
    vColor = control<forms::PictureBox>("pic_Color", pIndex).ForeColor();
  } else {
    edIgnoringErrors([&] { vColor = mdl_GlobalExtern::hDialog()->COLOR("", 0, "", nullptr); });
  }
  vOK = true;
  unloadForm(forms::vbFormCode);
}

void frm_ControlsColor::autoUnloadTick() {
  // A tick can still arrive after a click has unloaded the form; there is no position to test
  // then.
  if (!loaded()) return;
  int32_t px = 0, py = 0;
  mdl_GlobalExtern::hMouse()->GETPOS(px, py);
  const auto screen = forms::screenObject();
  const double tx = screen->TwipsPerPixelX(), ty = screen->TwipsPerPixelY();
  // The pointer is given in pixels but the form's position in twips, so it is converted per axis:
  // at 15 twips per pixel, 200 pixels become 3000.
  const double x = std::nearbyint(px * tx), y = std::nearbyint(py * ty);
  const double left = Left(), top = Top();
  // The zone above the top-left corner, where the button that opened the picker stands.
  if (x >= left && x <= left + std::nearbyint(40 * tx) && y >= top - std::nearbyint(25 * ty) && y <= top) return;
  if (mdl_GlobalExtern::hMouse()->OVER(self())) return;
  vOK = false;
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::kavrin
