/*
 * Shows a report of errors in a two-column list and opens the details of the chosen one. The form
 * does not fill the list itself: it publishes lst_Error and lab_Count by name for outside code,
 * and asks the object set as PARENT for the full text of a row. Form_Load draws the pictures for
 * the buttons and the list in code and sizes the columns. The drawing functions work in
 * coordinates from 0 to 1, so a shape keeps its proportions at 16 and at 20 pixels.
 */
#include "dialogs/common/frm_ProcessErrors.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "classlib/ui/cls_Dialog.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

// The sidebar frame starts at -30, -120 and is 1815 wide in a holder of 1755, so its border falls
// outside and is cut off. Default on but_OK lets Enter close the report, while Cancel on
// but_Details makes Esc open the details and not close the window.
constexpr const char* kReportDesign = R"(ZRVFORM 1
Begin Form frm_ProcessErrors
  Caption = "Fehlerbericht"
  BorderStyle = 3
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  Width = 9195
  Height = 4740
  Begin PictureBox Picture1
    Align = 2
    Height = 135
    BorderStyle = 0
    BackColor = &H006E5E4F&
  End
  Begin PictureBox bar_SidebarHolder
    Align = 4
    Width = 1755
    BorderStyle = 0
    BackColor = &H00808000&
    Begin Frame bar_Sidebar
      Left = -30
      Top = -120
      Width = 1815
      Height = 5000
      Caption = ""
      BackColor = &H80000016&
      Begin Line line_Sidebar
        X1 = 30
        Y1 = 0
        X2 = 30
        Y2 = 5000
      End
      Begin CommandButton but_OK
        Left = 480
        Top = 360
        Width = 1155
        Height = 375
        Caption = "&OK"
        Default = True
        Font = font("Tahoma", 8.25, 700, False, False, False, 0)
      End
      Begin CommandButton but_Details
        Left = 480
        Top = 780
        Width = 1155
        Height = 375
        Caption = "&Details"
        Cancel = True
        Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      End
      Begin CommandButton but_Help
        Left = 480
        Top = 1200
        Width = 1155
        Height = 375
        Caption = "&Hilfe"
        Font = font("Tahoma", 8.25, 400, False, False, False, 0)
      End
      Begin Image ico_Button(0)
        Left = 120
        Top = 420
        Width = 300
        Height = 300
      End
      Begin Image ico_Button(1)
        Left = 120
        Top = 840
        Width = 300
        Height = 300
      End
      Begin Image ico_Button(2)
        Left = 120
        Top = 1260
        Width = 300
        Height = 300
      End
    End
  End
  Begin Frame Frame3
    Left = 120
    Top = 120
    Width = 7155
    Height = 675
    Caption = "Es sind Fehler aufgetreten:"
    Font = font("Tahoma", 8.25, 700, False, False, False, 0)
    Begin Label lab_Count
      Left = 180
      Top = 300
      Width = 5175
      Height = 255
      BackStyle = 0
      Caption = ""
      Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    End
  End
  Begin Frame Frame1
    Left = 120
    Top = 900
    Width = 7155
    Height = 3615
    Caption = "Fehlerliste:"
    Font = font("Tahoma", 8.25, 700, False, False, False, 0)
    Begin ListView lst_Error
      Left = 120
      Top = 240
      Width = 6915
      Height = 3195
      View = 3
      Begin ColumnHeader col_File
        Text = "Datei"
      End
      Begin ColumnHeader col_Error
        Text = "Fehler"
      End
    End
  End
  Begin MSComctlLib.ImageList list_Ani
  End
End
)";

// A hex escape takes in every hex digit that follows. Here it ends because 'h' is none; a letter
// from a to f right after it would have to go into a separate literal.
constexpr const char* kNoSelection = "W\xE4hlen Sie erst eine Meldung aus der Liste aus";
constexpr const char* kHelpText =
    "Es sind Fehler aufgetreten. In diesem Fenster sehen Sie eine Liste aller Fehler und Warnungen. Per "
    "Doppelklick auf einen Eintrag k\xF6nnen Sie Details dazu anzeigen lassen. Klicken Sie auf 'OK' um "
    "fortzufahren.";

// A small picture of its own: each pixel from the shape's colour function, see-through elsewhere.
ObjectRef drawnPicture(int size, const std::function<uint32_t(double x, double y)>& colour) {
  draw::Image image;
  image.width = size;
  image.height = size;
  image.transparency = draw::Transparency::Mask;
  // The top byte is alpha, and 00 means see-through. A colour function that returns 0 leaves this
  // value in place, so visible colours need FF in the top byte.
  image.pixels.assign(static_cast<size_t>(size * size), 0x00FFFFFFu);
  // Each pixel is sampled at its centre: at size 20, pixel 0 gives 0.025 and pixel 19 gives 0.975.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (const uint32_t c = colour((x + 0.5) / size, (y + 0.5) / size); c != 0) image.pixel(x, y) = c;
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

// Distance from a point to a segment, not to the endless line through it. The two ends must
// differ, since the squared length is a divisor.
double distanceToSegment(double x, double y, double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  // t is how far along the segment the nearest point lies, held between 0 and 1 so that points
  // beyond an end are measured to that end. For the segment (0, 0) to (1, 0) and the point (2, 0),
  // t is cut from 2 to 1 and the distance is 1.
  const double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy));
}

uint32_t checkMark(double x, double y) {
  // The two strokes share the point (0.42, 0.78), and taking the smaller distance joins them there
  // without a gap. A distance below 0.09 on either side makes a stroke about 3.6 pixels wide at
  // size 20.
  const double d = std::min(distanceToSegment(x, y, 0.18, 0.52, 0.42, 0.78), distanceToSegment(x, y, 0.42, 0.78, 0.84, 0.22));
  return d < 0.09 ? 0xFF1E8C1Eu : 0;
}

uint32_t disc(double x, double y, uint32_t fill) {
  const double r = std::hypot(x - 0.5, y - 0.5);
  // The tests run from the inside out: fill up to 0.40, a dark ring up to 0.47, nothing beyond.
  if (r < 0.40) return fill;
  if (r < 0.47) return 0xFF303030u;
  return 0;
}

[[maybe_unused]] const bool kReportFormRegistered =
    registerForm("frm_ProcessErrors", [] { return ObjectRef(make<frm_ProcessErrors>()); });

}  // namespace

// The index is that of ico_Button, whose images stand beside OK (0), Details (1) and Help (2). Any
// other index gives the Help picture.
ObjectRef hReportButtonPicture(int pIndex) {
  switch (pIndex) {
    case 0:
      return drawnPicture(20, checkMark);
    case 1:  // a magnifier
      return drawnPicture(20, [](double x, double y) -> uint32_t {
        const double r = std::hypot(x - 0.42, y - 0.42);
        if (r < 0.22) return 0xFFE8F0FFu;
        if (r < 0.30) return 0xFF2050A0u;
        // The handle starts about 0.28 from the lens centre, under the rim that reaches to 0.30;
        // the rim is tested first and so covers the join.
        return distanceToSegment(x, y, 0.62, 0.62, 0.88, 0.88) < 0.08 ? 0xFF604020u : 0;
      });
    default:  // a blue disc with a white bar and dot
      return drawnPicture(20, [](double x, double y) -> uint32_t {
        // Bar and dot are tested before the disc, because the first hit decides the colour and the
        // disc would otherwise cover them.
        if (std::abs(x - 0.5) < 0.07 && y > 0.42 && y < 0.74) return 0xFFFFFFFFu;
        if (std::hypot(x - 0.5, y - 0.30) < 0.07) return 0xFFFFFFFFu;
        return disc(x, y, 0xFF1C5FC8u);
      });
  }
}

ObjectRef hReportListPicture(const std::string& pKey) {
  if (pKey == "error")
    return drawnPicture(16, [](double x, double y) -> uint32_t {
      const bool cross = distanceToSegment(x, y, 0.32, 0.32, 0.68, 0.68) < 0.08 ||
                         distanceToSegment(x, y, 0.68, 0.32, 0.32, 0.68) < 0.08;
      // White is limited to the filled part of the disc, so longer strokes could not break the
      // dark ring. As drawn they reach about 0.33 from the centre.
      return cross && std::hypot(x - 0.5, y - 0.5) < 0.40 ? 0xFFFFFFFFu : disc(x, y, 0xFFC01818u);
    });
  if (pKey == "warning")
    return drawnPicture(16, [](double x, double y) -> uint32_t {
      // A triangle with its tip at y = 0.10 that widens downwards: half its width is 0.22 at y =
      // 0.5 and 0.44 near the base at 0.90. The strict lower bound of 0.12 cuts the thin tip off.
      const bool inside = y > 0.12 && y < 0.90 && std::abs(x - 0.5) < (y - 0.10) * 0.55;
      if (!inside) return 0;
      if (std::abs(x - 0.5) < 0.06 && ((y > 0.38 && y < 0.66) || (y > 0.72 && y < 0.82))) return 0xFF202020u;
      return 0xFFF0C020u;
    });
  if (pKey == "ok") return drawnPicture(16, checkMark);
  // "lt": a grey arrow to the right
  return drawnPicture(16, [](double x, double y) -> uint32_t {
    const bool shaft = x > 0.15 && x < 0.6 && std::abs(y - 0.5) < 0.1;
    // The head starts at 0.55, a little before the shaft ends at 0.6, so no gap shows. Its half
    // height falls from about 0.30 there to 0 at 0.88.
    const bool head = x >= 0.55 && x < 0.88 && std::abs(y - 0.5) < (0.88 - x) * 0.9;
    return shaft || head ? 0xFF707070u : 0;
  });
}

ZRV_CLASS(frm_ProcessErrors, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  // This table takes the general form members and not the dialog set, so Show is added by itself,
  // bound to the base's SHOW with both arguments optional.
  c.method("Show", asMember<frm_ProcessErrors>(&DialogForm::SHOW), {opt("Modal"), opt("OwnerForm")});
  c.propSet("PARENT", &frm_ProcessErrors::PARENT, &frm_ProcessErrors::setPARENT);
  c.get("lst_Error", &frm_ProcessErrors::lst_ErrorObject);
  c.get("lab_Count", &frm_ProcessErrors::lab_CountObject);
}

frm_ProcessErrors::frm_ProcessErrors() : DialogForm(kReportDesign) {}

forms::ListView& frm_ProcessErrors::lst_Error() { return control<forms::ListView>("lst_Error"); }
forms::Label& frm_ProcessErrors::lab_Count() { return control<forms::Label>("lab_Count"); }
forms::ImageList& frm_ProcessErrors::list_Ani() { return control<forms::ImageList>("list_Ani"); }
ObjectRef frm_ProcessErrors::lst_ErrorObject() { return lst_Error().self(); }
ObjectRef frm_ProcessErrors::lab_CountObject() { return lab_Count().self(); }

void frm_ProcessErrors::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "but_OK") handle(pControl.Click, [this] { unloadForm(forms::vbFormCode); });
  if (name == "but_Details") handle(pControl.Click, [this] { details(); });
  if (name == "but_Help") handle(pControl.Click, [this] { help(); });
  // A double-click runs the same code as the Details button; details looks at the list's
  // selection, not at the spot clicked.
  if (name == "lst_Error") handle(pControl.DblClick, [this] { details(); });
}

// These are plain statements, not steps, so one that throws keeps the later ones from running.
void frm_ProcessErrors::Form_Load() {
  // The stored pictures: the buttons' and the list's.
  for (int16_t i = 0; i < 3; ++i) control<forms::Image>("ico_Button", i).setPicture(hReportButtonPicture(i));
  const ObjectRef images = list_Ani().ListImagesObject();
  // Rows added from outside can name their icon by these keys. Each must have its own branch in
  // hReportListPicture, as a key unknown there gets the grey arrow.
  for (const char* key : {"error", "warning", "ok", "lt"})
    dispatch::invoke(images, "Add", Variant::missing(), std::string(key), hReportListPicture(key));
  forms::ListView& list = lst_Error();
  list.setIcons(list_Ani().self());
  // In report view, which the design sets with View = 3, a list view draws the small icons; the
  // same image list serves both kinds.
  list.setSmallIcons(list_Ani().self());
  // The columns share the list's width less 26 pixels.
  const auto usable = static_cast<int32_t>(list.Width() - pixelsX(26));
  // Columns count from 1. The shares add up to 1, so the two fill the usable width: at 15 twips to
  // a pixel, 6915 - 390 = 6525 is split into 1827 and 4698.
  list.ColumnHeadersObject()->Item(Variant(int32_t{1}))->setWidth(static_cast<float>(0.28 * usable));
  list.ColumnHeadersObject()->Item(Variant(int32_t{2}))->setWidth(static_cast<float>(0.72 * usable));
}

void frm_ProcessErrors::details() {
  const ObjectRef selected = lst_Error().SelectedItem();
  // Without a selection there is no Index to ask for, so the user gets a message and PARENT is not
  // called.
  if (!selected) {
    mdl_CoreDevWrapper::hDialog()->ERRMSG(kNoSelection);
    return;
  }
  // Index is the row's position counted from 1, so PARENT has to number its messages in the order
  // in which the rows stand in the list.
  const int32_t n = static_cast<int32_t>(dispatch::get(selected, "Index").toLong());
  // PARENT must have been set by now. The text is fetched again at each request and not kept in
  // the form.
  const std::string text = dispatch::invoke(parent_, "INFO", n).toString();
  int32_t buttons = 0;
  std::string title = "Details";
  Variant icon(std::string("Ico\\32\\Computer\\Signs\\Search.ico"));
  mdl_CoreDevWrapper::hDialog()->MESSAGE(text, buttons, title, icon);
}

void frm_ProcessErrors::help() { mdl_CoreDevWrapper::hDialog()->QUICKHELP(kHelpText); }

}  // namespace zrv::gorvan
