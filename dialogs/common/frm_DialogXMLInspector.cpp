/*
 * Shows an XML tag and what belongs to it as a tree with small pictures. The caller sets XML and
 * TITLE before the form loads, because Form_Load is where both are read. Form_Load draws the
 * pictures, joins them to the tree through the image list and then lets the tag fill the tree
 * itself. Form_Resize fits the tree to the room that the command bar and the status strip leave,
 * and barExecute answers the bar's commands.
 */
#include "dialogs/common/frm_DialogXMLInspector.h"

#include <cstdlib>

#include "classlib/data/cls_XMLTag.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

namespace {

constexpr const char* kInspectorDesign = R"(ZRVFORM 1
Begin Form frm_DialogXMLInspector
  Caption = "XML-Struktur"
  BorderStyle = 2
  BackColor = &H80000005&
  Width = 8970
  Height = 7905
  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin MSComctlLib.ImageList img_XML
    ImageWidth = 16
    ImageHeight = 16
  End
  Begin MSComctlLib.TreeView tvw_XML
    Left = 120
    Top = 120
    Width = 6495
    Height = 6555
  End
End
)";

constexpr const char* kInspectorHelpNote = "In diesem Dialog sehen Sie die Baumstruktur der erzeugten XML-Datei";

// The four 16 x 16 pictures of the tree, drawn on magenta (the list's mask) from a character map:
// '#' outline, 'o' fill, '.' mask.
ObjectRef inspectorPicture(const char* const (&rows)[16], uint32_t fill) {
  draw::Image image;
  image.width = 16;
  image.height = 16;
  // Every pixel starts as opaque magenta, so a '.' in the map needs no branch below. Form_Load
  // gives the image list the same colour as its mask, which makes these pixels see-through.
  image.pixels.assign(16 * 16, 0xFFFF00FFu);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Row first, then column. A row is read without a length check, so it must hold 16
      // characters.
      const char c = rows[y][x];
      if (c == '#') image.pixel(x, y) = 0xFF404040u;
      else if (c == 'o') image.pixel(x, y) = fill;
    }
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

// Five rows stand on one source line, so the picture reads from left to right and then down. One
// row too many does not compile, but a missing one would be left a null pointer that
// inspectorPicture reads as a row.
constexpr const char* kInspectorTagClosed[16] = {
    "................", "................", "................", ".##########.....", ".#oooooooo#.....",
    ".#oooooooo#.....", ".#oooooooo#.....", ".#oooooooo#.....", ".#oooooooo#.....", ".#oooooooo#.....",
    ".#oooooooo#.....", ".##########.....", "................", "................", "................",
    "................"};
constexpr const char* kInspectorTagOpen[16] = {
    "................", "................", ".#######........", ".#ooooo#........", ".#ooooo########.",
    ".#oooooooooooo#.", ".#oooooooooooo#.", ".#oooooooooooo#.", ".#oooooooooooo#.", ".#oooooooooooo#.",
    ".#oooooooooooo#.", ".#oooooooooooo#.", ".##############.", "................", "................",
    "................"};
constexpr const char* kInspectorProperty[16] = {
    "................", "................", "................", "................", "......####......",
    ".....#oooo#.....", "....#oooooo#....", "....#oooooo#....", "....#oooooo#....", "....#oooooo#....",
    ".....#oooo#.....", "......####......", "................", "................", "................",
    "................"};
// This map holds no 'o', so the fill colour passed for "lt" never shows; the arrow takes the
// outline colour.
constexpr const char* kInspectorLessThan[16] = {
    "................", "................", "..........##....", "........##......", "......##........",
    "....##..........", "..##............", "..##............", "....##..........", "......##........",
    "........##......", "..........##....", "................", "................", "................",
    "................"};

[[maybe_unused]] const bool kInspectorRegistered =
    registerForm("frm_DialogXMLInspector", [] { return ObjectRef(make<frm_DialogXMLInspector>()); });

}  // namespace

ZRV_CLASS(frm_DialogXMLInspector, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_DialogXMLInspector;
  declareDialogFormMembers(c);
  c.propSet("XML", &C::XML, &C::setXML);
  // A plain field without a setter: changing it after the load does not touch the caption.
  c.field("TITLE", &C::TITLE);
}

frm_DialogXMLInspector::frm_DialogXMLInspector() : DialogForm(kInspectorDesign) {}

kavrin::ctl_CmdBar& frm_DialogXMLInspector::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }
kavrin::ctl_StatusBar& frm_DialogXMLInspector::bar_Status() { return control<kavrin::ctl_StatusBar>("bar_Status"); }
forms::ImageList& frm_DialogXMLInspector::img_XML() { return control<forms::ImageList>("img_XML"); }
forms::TreeView& frm_DialogXMLInspector::tvw_XML() { return control<forms::TreeView>("tvw_XML"); }

void frm_DialogXMLInspector::connectControl(forms::Control& pControl) {
  if (pControl.Name() != "bar_Buttons") return;
  // This form listens to EXECUTE, which hands over a script text, and not to ClickButton with its
  // button ID; barExecute therefore compares with whole texts such as "DIALOG.OK();".
  if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
    handle(bar->EXECUTE, [this](std::string& pScript) { barExecute(pScript); });
}

void frm_DialogXMLInspector::Form_Load() {
  steps({
      // The design the description cannot carry: the bar's buttons, the tree's pictures.
      [&] {
        kavrin::ctl_CmdBar& bar = bar_Buttons();
        bar.letbutOk(true);
        bar.letbutAbort(false);
        bar.letbutHelp(true);
        bar.letbutPrev(false);
        bar.letbutNext(false);
        bar.letStyle(kavrin::ID_CmdBar_Sidebar);
        bar.letFixedSize(true);
      },
      [&] { bar_Status().letTEXT(""); },
      [&] {
        forms::ImageList& list = img_XML();
        // Emptied first because keys in an image list must be unique, and a second run would
        // otherwise add the same ones again.
        list.clear();
        list.setMaskColor(0x00FF00FF);
        list.setUseMaskColor(true);
        list.add(Variant::missing(), Variant("tag.closed"), inspectorPicture(kInspectorTagClosed, 0xFFF0D060u));
        list.add(Variant::missing(), Variant("tag.open"), inspectorPicture(kInspectorTagOpen, 0xFFF8E8A0u));
        list.add(Variant::missing(), Variant("property"), inspectorPicture(kInspectorProperty, 0xFF3C78D8u));
        list.add(Variant::missing(), Variant("lt"), inspectorPicture(kInspectorLessThan, 0xFF404040u));
        // Has to come before the step that calls TREE, since the nodes made there name their
        // pictures by the keys added above.
        tvw_XML().setImageList(list.self());
      },
      [&] {
        if (!TITLE.empty()) setCaption(TITLE);
      },
      [&] {
        // When XML is Nothing or an object of another class the cast gives null, and the tree
        // stays empty without an error.
        if (auto tag = std::dynamic_pointer_cast<stavik::cls_XMLTag>(xml_)) tag->TREE(tvw_XML().self());
      },
  });
}

void frm_DialogXMLInspector::Form_Resize() {
  steps({[&] {
    forms::TreeView& tree = tvw_XML();
    // The tree's left edge serves as the margin on both sides. With the tree at 120 and the bar
    // starting at 7000, the width is 7000 - 240 = 6760; the height follows the same rule from the
    // status strip's top.
    const float width = bar_Buttons().Left() - 2 * tree.Left();
    const float height = bar_Status().Top() - 2 * tree.Top();
    // A window smaller than the margins: the tree stays as it was.
    if (width <= 0 || height <= 0) return;
    tree.setWidth(width);
    tree.setHeight(height);
  }});
}

void frm_DialogXMLInspector::barExecute(const std::string& pScript) {
  if (isCommand(pScript, "DIALOG.OK();")) {
    unloadForm(forms::vbFormCode);
  } else if (isCommand(pScript, "DIALOG.HELP();")) {
    // Wrapped in steps so that a help note that cannot be shown does not disturb the open window.
    // A script other than these two does nothing.
    steps({[&] { mdl_CoreDevWrapper::hDialog()->QUICKHELP(kInspectorHelpNote, ""); }});
  }
}

}  // namespace zrv::gorvan
