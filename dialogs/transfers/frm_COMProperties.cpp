/*
 * Shows one component description in a tabbed window without changing it. Small helpers in
 * propform build the whole layout as form text, which the constructor hands to the base class;
 * Form_Load then looks the controls up by the names in that text and fills them from info_. Names
 * in the text and in the code below therefore have to stay in step. info_ has to be set before the
 * form loads, because the values are read once at that point and later changes to the description
 * do not reach the labels.
 */
#include "dialogs/transfers/frm_COMProperties.h"

#include <array>

#include "classlib/components/cls_COMInfo.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/transfers/mdl_TransferText.h"
#include "platform/Dispatch.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"

namespace zrv::gorvan {

namespace propform {

constexpr const char* kHelpText =
    "In diesem Dialog sehen Sie alle wichtigen Eigenschaften der angegebenen Klasse.";
constexpr const char* kInformationIcon = "Ico\\32\\Computer\\Signs\\Information.ico";
constexpr const char* kBold = "font(\"Tahoma\", 8.25, 700, False, False, False, 0)";

// Writes one label block of the form text. Alignment, word wrap and font lines appear just when
// they differ from the plain case. Name and caption go in as they are, so neither may hold a quote
// or a line break.
std::string label(const std::string& name, int left, int top, int width, int height, const std::string& caption,
                  bool bold, int alignment, bool wrap, const std::string& indent) {
  std::string s = indent + "Begin Label " + name + "\n" + indent + "  Left = " + std::to_string(left) + "\n" + indent +
                  "  Top = " + std::to_string(top) + "\n" + indent + "  Width = " + std::to_string(width) + "\n" +
                  indent + "  Height = " + std::to_string(height) + "\n";
  if (alignment != 0) s += indent + "  Alignment = " + std::to_string(alignment) + "\n";
  s += indent + "  BackStyle = 0\n";
  if (wrap) s += indent + "  WordWrap = True\n";
  s += indent + "  UseMnemonic = False\n";
  if (bold) s += indent + "  Font = " + kBold + "\n";
  s += indent + "  Caption = \"" + caption + "\"\n" + indent + "End\n";
  return s;
}

// A caption and its value on one row: the caption bold and right-aligned at 120, the value at 1380.
std::string row(const std::string& caption, const std::string& value, int top, int height = 255) {
  // The counter gives each caption label a name of its own and runs on across calls of design():
  // the first text uses the numbers 1 to 14, the next one starts at 15. Within one joined
  // expression the order of the calls is not fixed either, so no code should look a caption up by
  // its number. The value labels have fixed names for that purpose.
  static int n = 0;
  // The value label starts with the text "1" and keeps it until Form_Load sets another. A height
  // above 255, one line, also turns word wrap on: the description with 1335 wraps, a row with the
  // default height does not.
  return label("lab_Caption" + std::to_string(++n), 120, top, 1185, 255, caption, true, 1, false, "      ") +
         label(value, 1380, top, 2415, height, "1", false, 0, height > 255, "      ");
}

// A caption with its value below it.
std::string stacked(const std::string& caption, const std::string& value, int top, int height) {
  // Counts apart from row(), which is possible because the name prefix differs. The value begins
  // 255 below its caption: with a top of 120 it lies at 375 and, being 495 high, ends at 870,
  // clear of the next caption at 960.
  static int n = 0;
  return label("lab_Heading" + std::to_string(++n), 120, top, 3135, 255, caption, true, 0, false, "      ") +
         label(value, 120, top + 255, 3135, height, "1", false, 0, true, "      ");
}

// The name needs a four-character prefix, because name + 4 skips it: "lst_Interfaces" gives the
// column name "col_InterfacesID". Form_Load addresses the columns by position, so the ID column
// has to stay first and the support column second.
std::string list(const char* name, int top, bool two) {
  std::string s = "      Begin ListView " + std::string(name) + "\n        Left = 120\n        Top = " +
                  std::to_string(top) + "\n        Width = 3555\n        Height = 1515\n        View = 3\n"
                  "        Begin ColumnHeader col_" + std::string(name + 4) + "ID\n          Text = \"ID\"\n        End\n";
  if (two) s += "        Begin ColumnHeader col_Support\n          Text = \"Unterst\xFCtzung\"\n        End\n";
  return s + "      End\n";
}

// The picture's name is derived from the button's: "but_Abort" gets "img_Abort", the name under
// which Form_Load sets its picture. The image starts 45 below the button's top, so a button at 600
// has its image at 645. The extra text has to consist of whole lines with their own indentation
// and line ends.
std::string button(const char* name, const char* caption, int top, const char* extra) {
  return "    Begin CommandButton " + std::string(name) + "\n      Left = 480\n      Top = " + std::to_string(top) +
         "\n      Width = 1035\n      Height = 375\n      Caption = \"" + caption + "\"\n" + extra + "    End\n" +
         "    Begin Image img_" + std::string(name + 4) + "\n      Left = 120\n      Top = " +
         std::to_string(top + 45) + "\n      Width = 300\n      Height = 300\n    End\n";
}

std::string design() {
  std::string d =
      "ZRVFORM 1\nBegin Form frm_COMProperties\n  Caption = \"Klasseneigenschaften\"\n  BorderStyle = 3\n"
      "  ControlBox = False\n  MinButton = False\n  MaxButton = False\n  ShowInTaskbar = False\n"
      "  StartUpPosition = 2\n  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 6195\n"
      "  Height = 6090\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar bar_Status\n    Align = 2\n    Height = 120\n  End\n"
      "  Begin PictureBox pan_Buttons\n    Align = 4\n    Width = 1635\n    BorderStyle = 0\n";
  d += button("but_OK", "&OK", 120, "      Default = True\n      Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n");
  d += button("but_Abort", "&Abbruch", 600, "      Cancel = True\n");
  d += button("but_Splash", "&Logo", 1080, "");
  d += button("but_Help", "&Hilfe", 1560, "");
  d += "  End\n"
       "  Begin Image img_Icon1\n    Left = 180\n    Top = 180\n    Width = 480\n    Height = 480\n  End\n"
       "  Begin Image img_Icon2\n    Left = 420\n    Top = 420\n    Width = 480\n    Height = 480\n  End\n";
  d += label("lab_Heading", 960, 300, 3375, 555, " Information Class", false, 0, false, "  ");
  // label() knows one bold font of 8.25 points, so the heading's larger font is inserted
  // afterwards, directly before its caption line. The search text has to match label()'s output
  // exactly, including the four leading spaces; without a match rfind returns npos and insert
  // throws std::out_of_range.
  d.insert(d.rfind("    Caption = \" Information Class\""),
           "    Font = font(\"Tahoma\", 20.25, 700, False, False, False, 0)\n");
  d += "  Begin TabDlg.SSTab tab_Register\n    Left = 180\n    Top = 1380\n    Width = 4215\n    Height = 4125\n"
       "    Tab = 0\n"
       "    Begin TabDlg.TabPage pag_General\n      Caption = \"&Allgemein\"\n"
       "      Begin Image pic_Icon\n        Left = 120\n        Top = 120\n        Width = 480\n        Height = 480\n"
       "        Stretch = True\n      End\n";
  // Rows stand 300 apart and are 255 high, which leaves 45 between them. The description comes
  // last because it takes the remaining height, from 2220 to 3555.
  d += row("Name:", "txt_Name", 720) + row("Projekt:", "txt_Project", 1020) + row("Node:", "txt_Node", 1320) +
       row("ActiveX:", "txt_ActiveX", 1620) + row("ID:", "txt_ID", 1920) +
       row("Beschreibung:", "txt_Description", 2220, 1335);
  d += "    End\n    Begin TabDlg.TabPage pag_Copyright\n      Caption = \"&Copyright\"\n";
  // Form_Load addresses the label as txt_COpyright too, so the odd spelling has to agree in both
  // places.
  d += row("Firma:", "txt_Company", 120) + row("Autor:", "txt_Author", 420) + row("Copyright:", "txt_COpyright", 720, 915);
  d += "    End\n    Begin TabDlg.TabPage pag_URLs\n      Caption = \"&URLs\"\n";
  d += stacked("Updatequelle:", "txt_Update", 120, 495) + stacked("Hilfedatei:", "txt_Help", 960, 495) +
       stacked("Homepage:", "txt_Homepage", 1800, 495);
  d += "    End\n    Begin TabDlg.TabPage pag_Version\n      Caption = \"&Version\"\n";
  d += row("Datum:", "txt_LastEdit", 120) + row("Version:", "txt_Version", 420) + row("Build:", "txt_Build", 720) +
       row("Status:", "txt_VersionSort", 1020) + row("Kompatiblit\xE4t:", "txt_VersionCompat", 1320);
  d += "    End\n    Begin TabDlg.TabPage pag_Bindings\n      Caption = \"&Bindungen\"\n";
  // Caption and list adjoin: the first caption ends at 60 + 255 = 315, where its list starts. That
  // list ends at 1830, and the second pair follows from 1890 over 2145 down to 3660.
  d += label("lab_Compatible", 120, 60, 3555, 255, "Kompatibel mit:", true, 0, false, "      ") +
       list("lst_Interfaces", 315, true) +
       label("lab_Depends", 120, 1890, 3555, 255, "Abh\xE4ngig von:", true, 0, false, "      ") +
       list("lst_Dependencies", 2145, false);
  d += "    End\n  End\nEnd\n";
  return mdl_TransferText::hCrLf(d);
}

// The initializer runs during static initialization and enters a factory under the form's name.
// The variable exists to carry that call; its value is not read.
[[maybe_unused]] const bool kComPropertiesRegistered =
    registerForm("frm_COMProperties", [] { return ObjectRef(make<frm_COMProperties>()); });

constexpr int32_t kBlue = 0x00C00000;  // BGR: a link's blue

}  // namespace propform

ZRV_CLASS(frm_COMProperties, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.propSet("vInfo", &frm_COMProperties::vInfo, &frm_COMProperties::setvInfo);
}

frm_COMProperties::frm_COMProperties() : DialogForm(propform::design()) {}

// Builds the text anew on each call, so its caption numbers differ from those in the text of a
// window made earlier.
std::string frm_COMProperties::description() { return propform::design(); }

forms::SSTab& frm_COMProperties::tab_Register() { return control<forms::SSTab>("tab_Register"); }
forms::Label& frm_COMProperties::value(const std::string& pName) { return control<forms::Label>(pName); }
forms::ListView& frm_COMProperties::lst_Interfaces() { return control<forms::ListView>("lst_Interfaces"); }
forms::ListView& frm_COMProperties::lst_Dependencies() { return control<forms::ListView>("lst_Dependencies"); }

// An empty result tells Form_Load to leave the label as designed; compatText follows the same
// rule. supportText has a text for unknown values instead, so the second column of the interface
// list is filled for any value.
std::string frm_COMProperties::sortText(int32_t pSort) {
  switch (pSort) {
    case stavik::ID_InfoVerSort_Develop: return "Develop";
    case stavik::ID_InfoVerSort_Beta: return "Betaversion";
    case stavik::ID_InfoVerSort_Release: return "Releaseversion";
    default: return "";
  }
}

std::string frm_COMProperties::compatText(int32_t pCompat) {
  switch (pCompat) {
    case stavik::ID_InfoVerCompat_None: return "Keine";
    case stavik::ID_InfoVerCompat_Unkown: return "Vielleicht";
    case stavik::ID_InfoVerCompat_Full: return "Volle Kompatiblit\xE4t";
    default: return "";
  }
}

std::string frm_COMProperties::supportText(int32_t pSupport) {
  switch (pSupport) {
    case stavik::ID_InfoIntSupport_NONE: return "Keine";
    case stavik::ID_InfoIntSupport_Simple: return "Einfach";
    case stavik::ID_InfoIntSupport_Normal: return "Normal";
    case stavik::ID_InfoIntSupport_Full: return "Vollst\xE4ndig";
    case stavik::ID_InfoIntSupport_Extra: return "Erweitert";
    default: return "Unbekannt";
  }
}

// OK and Abbruch share one handler: the window has no result to keep or discard, so both just
// unload it.
void frm_COMProperties::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "but_OK" || name == "but_Abort") handle(pControl.Click, [this] { unloadForm(forms::vbFormCode); });
  if (name == "but_Splash") handle(pControl.Click, [this] { splash(); });
  if (name == "but_Help") handle(pControl.Click, [this] { help(); });
}

void frm_COMProperties::Form_Load() {
  // The cast gives null both when vInfo was not set and when it holds an object of another class.
  // The window still gets its pictures, columns and link colours then, and the value labels keep
  // their "1".
  const auto info = std::dynamic_pointer_cast<stavik::cls_COMInfo>(info_);
  const auto set = [this](const char* name, const std::string& text) { value(name).setCaption(text); };
  // The lambdas capture locals by reference, so they have to run before Form_Load returns.
  steps({
      [&] { tab_Register().setTab(0); },
      [&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); },
      // The buttons' and the heading's pictures from the resource library.
      [&] {
        const auto resource = mdl_CoreDevWrapper::hResource();
        const std::array<std::pair<const char*, const char*>, 4> pictures = {{
            {"img_OK", "Ico\\20\\Computer\\Signs\\OK.ico"},
            {"img_Abort", "Ico\\20\\Computer\\Signs\\Abort.ico"},
            {"img_Splash", "Ico\\20\\Computer\\Signs\\Next.ico"},
            {"img_Help", "Ico\\20\\Computer\\Signs\\Help.ico"},
        }};
        // Each picture gets a step of its own, nested in the step that obtains the resource
        // library once for all five pictures.
        for (const auto& picture : pictures) {
          steps({[&] {
            control<forms::Image>(picture.first).setPicture(resource->ITEM(picture.second, 0, false, true).toObject());
          }});
        }
        steps({[&] {
          control<forms::Image>("img_Icon1").setPicture(resource->ITEM(propform::kInformationIcon, 0, false, true).toObject());
        }});
      },
      // 2. The columns: two halves of the list less 6 pixels, one column less 36.
      [&] {
        forms::ListView& l = lst_Interfaces();
        // With the designed width of 3555 and 15 twips to a pixel this is (3555 - 90) / 2 = 1732.5
        // for each column.
        const float half = (l.Width() - pixelsX(6)) / 2;
        l.ColumnHeadersObject()->Item(Variant(int32_t{1}))->setWidth(half);
        l.ColumnHeadersObject()->Item(Variant(int32_t{2}))->setWidth(half);
      },
      [&] {
        forms::ListView& l = lst_Dependencies();
        // Under the same assumption the single column becomes 3555 - 540 = 3015 wide.
        l.ColumnHeadersObject()->Item(Variant(int32_t{1}))->setWidth(l.Width() - pixelsX(36));
      },
      // The addresses are drawn as links; they do nothing.
      [&] {
        for (const char* link : {"txt_Update", "txt_Help", "txt_Homepage"}) {
          forms::Label& l = value(link);
          l.setForeColor(propform::kBlue);
          dispatch::let(dispatch::get(l.self(), "Font").toObject(), "Underline", Variant(true));
        }
      },
  });
  // The steps below use info without a check of their own, so this return has to stay ahead of
  // them.
  if (!info) return;
  // 3. The values, in the order of the description's parts.
  steps({
      [&] { set("txt_Author", info->COPYRIGHT()->AUTHOR); },
      [&] { set("txt_Company", info->COPYRIGHT()->COMPANY); },
      [&] { set("txt_COpyright", info->COPYRIGHT()->LEGAL); },
      [&] { set("txt_Description", info->DESCRIPTION); },
      [&] { set("txt_Node", info->Node); },
      [&] { set("txt_ActiveX", info->ACTIVEX); },
      [&] { set("txt_ID", info->ID); },
      [&] { control<forms::Image>("pic_Icon").setPicture(info->IMAGES()->ICON); },
      [&] { set("txt_Name", info->NAME); },
      [&] { set("txt_Project", info->PROJECT); },
      [&] { set("txt_Help", info->URL()->HELP); },
      [&] { set("txt_Update", info->URL()->UPDATE); },
      [&] { set("txt_Homepage", info->URL()->HOMEPAGE); },
      [&] { set("txt_Version", info->VERSION()->COMPLETE()); },
      [&] { set("txt_LastEdit", Variant(info->VERSION()->LASTEDIT).toString()); },
      [&] { set("txt_Build", std::to_string(info->VERSION()->BUILD)); },
      [&] {
        if (const std::string t = sortText(info->VERSION()->SORT); !t.empty()) set("txt_VersionSort", t);
      },
      [&] {
        if (const std::string t = compatText(info->VERSION()->COMPAT); !t.empty()) set("txt_VersionCompat", t);
      },
      // 4. and 5. The two lists.
      [&] {
        const auto interfaces = info->INTERFACES();
        // ITEM counts from 1, so the loop includes count(); an empty collection leaves the list
        // empty.
        for (int32_t i = 1; i <= interfaces->count(); ++i) {
          const auto item = interfaces->ITEM(i);
          const Ref<forms::ListItem> row = lst_Interfaces().addItem(Variant::missing(), Variant::missing(), Variant(item->ID),
                                                                    Variant::missing(), Variant::missing());
          // Sub-item 1 is the second column; the first one shows the item's own text, here the ID.
          row->setSubItems(1, supportText(item->SUPPORT));
        }
      },
      [&] {
        const auto depends = info->DEPENDS();
        // The list was designed with one column, so the ID is enough and the new row needs no
        // sub-item.
        for (int32_t i = 1; i <= depends->count(); ++i)
          lst_Dependencies().addItem(Variant::missing(), Variant::missing(), Variant(depends->ITEM(i)->ID),
                                     Variant::missing(), Variant::missing());
      },
  });
}

void frm_COMProperties::splash() {
  // info_ is held as a general object reference, hence the cast here as well. Without a fitting
  // description the button does nothing.
  const auto info = std::dynamic_pointer_cast<stavik::cls_COMInfo>(info_);
  if (info) info->DIALOG()->SPLASH(true, 5);
}

void frm_COMProperties::help() {
  int32_t buttons = stavik::ID_Message_OK;
  std::string title = "Hilfe";
  Variant icon{std::string(propform::kInformationIcon)};
  // The box offers OK alone, so its answer is not looked at.
  mdl_CoreDevWrapper::hDialog()->MESSAGE(propform::kHelpText, buttons, title, icon);
}

}  // namespace zrv::gorvan
