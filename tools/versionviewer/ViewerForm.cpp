/*
 * Builds the version window from a text layout, fills it once while it loads and answers its
 * button bar and two links. The design step joins the layout with per-control settings, and the
 * form is constructed from the result. Loading shows the window first and then reads the registry,
 * the core update tag and the module files into text fields and a list. The web address settled
 * during loading is the one the link later opens. The OK command, a successful update and
 * unloading meet in one end routine, which passes the exit code to onEnd at most once.
 */
#include "tools/versionviewer/ViewerForm.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "classlib/app/cls_CoreVersion.h"
#include "classlib/data/PropertyBag.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_APIFolder.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryRead.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/forms/FormDescription.h"

namespace zrv::sorvek {

namespace {

constexpr const char* kLibrary = "ZRV_Sorvek";

// Control names in this text are keys for the code: design() matches them to its settings and
// connectControl() attaches the link handlers by name. Renaming but_WWW here alone, for instance,
// would leave that link without its click handler.
constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frm_Main
  Caption = "Talvor // Core Version"
  BackColor = &H80000005&
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 2
  Font = font("Tahoma", 8.25, 400, False, False, False, 0)
  Width = 8100
  Height = 7950
  Begin ZRV_Kavrin.ctl_Header ctl_Header1
    Align = 1
    Height = 900
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons
    Align = 4
    Width = 1500
  End
  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1
    Align = 2
    Height = 300
  End
  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1
    Left = 120
    Top = 1620
    Width = 6300
    Height = 1560
    Begin PictureBox pic_Version
      Left = 90
      Top = 390
      Width = 6120
      Height = 1080
      BorderStyle = 0
      BackColor = &H8000000F&
      Begin Label lab_Version
        Caption = "Version:"
        Left = 150
        Top = 60
        Width = 1100
        Height = 255
      End
      Begin TextBox txt_Version
        Left = 1350
        Top = 30
        Width = 4680
        Height = 285
        Locked = True
      End
      Begin Label lab_Root
        Caption = "Verzeichnis:"
        Left = 150
        Top = 390
        Width = 1100
        Height = 255
      End
      Begin TextBox txt_Root
        Left = 1350
        Top = 360
        Width = 4680
        Height = 285
        Locked = True
      End
      Begin Label lab_BuildID
        Caption = "Build-ID:"
        Left = 150
        Top = 720
        Width = 1100
        Height = 255
      End
      Begin TextBox txt_BuildID
        Left = 1350
        Top = 690
        Width = 4680
        Height = 285
        Locked = True
      End
    End
  End
  Begin ZRV_Kavrin.ctl_Frame ctl_Frame3
    Left = 120
    Top = 3300
    Width = 6300
    Height = 1440
    Begin PictureBox pic_Updates
      Left = 90
      Top = 390
      Width = 6120
      Height = 960
      BorderStyle = 0
      BackColor = &H8000000F&
      Begin Label lab_Updates
        Caption = "Sie finden die jeweils aktuellste Version der Talvor Rivi Dadudavado auf unserer Website:"
        Left = 150
        Top = 30
        Width = 5880
        Height = 420
        WordWrap = True
      End
      Begin Label but_WWW
        Caption = "-"
        Left = 150
        Top = 480
        Width = 5880
        Height = 225
        ForeColor = &H00FF0000&
        Font = font("Tahoma", 8.25, 400, False, True, False, 0)
      End
      Begin Label but_Update
        Caption = "Jetzt automatisch aktualisieren!"
        Left = 150
        Top = 720
        Width = 5880
        Height = 225
        ForeColor = &H00FF0000&
        Font = font("Tahoma", 8.25, 400, False, True, False, 0)
      End
    End
  End
  Begin ZRV_Kavrin.ctl_Frame ctl_Frame2
    Left = 120
    Top = 4860
    Width = 6300
    Height = 2250
    Begin MSComctlLib.ListView lst_Modules
      Left = 120
      Top = 400
      Width = 6060
      Height = 1730
      View = 3
    End
  End
End
)";

// The control library's controls read their settings from a property bag.
forms::FormDescription design() {
  forms::FormDescription d = forms::readFormDescription(kDesign);
  // Each entry pairs a control name with the settings for its bag. A name that matches no control
  // in the layout is skipped without an error.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, Variant>>>> bags = {
      {"ctl_Header1", {{"ShowTalvor", true}, {"Title", std::string("Core Version")}}},
      {"bar_Buttons",
       {{"Orientation", int32_t{3}}, {"ButOK", true}, {"ButHelp", true}, {"ButAbort", false}, {"ButPrev", false},
        {"ButNext", false}}},
      {"ctl_StatusBar1", {{"Text", std::string()}}},
      {"ctl_Frame1", {{"Text", std::string("Version")}, {"PictureIcon", std::string("Ico\\20\\Computer\\Signs\\Versions.ico")}}},
      {"ctl_Frame3", {{"Text", std::string("Updates")}, {"PictureIcon", std::string("Ico\\20\\Computer\\Signs\\Update.ico")}}},
      {"ctl_Frame2",
       {{"Text", std::string("Zugeh\xF6rige Dateien / Details:")},
        {"PictureIcon", std::string("Ico\\20\\Computer\\Signs\\Search.ico")}}},
  };
  // Only direct children of the form are visited, which suffices because the six named controls
  // all sit at the top level; a control nested in a frame would not get its bag. The loop takes
  // nodes by reference so that the added property stays in d.
  for (forms::FormNode& n : d.root.children) {
    for (const auto& [name, settings] : bags) {
      if (n.name != name) continue;
      stavik::PropertyBag bag;
      for (const auto& [key, value] : settings) bag.WriteProperty(key, value);
      const std::string bytes = bag.contents();
      n.properties.push_back({"PropertyBag", forms::Bytes{std::vector<uint8_t>(bytes.begin(), bytes.end())}});
    }
  }
  return d;
}

std::string registryText(const std::string& key, const std::string& fallback) {
  using namespace stavik;
  return mdl_Global::hReg()->READ()->STRINGVAL(ID_RegKey_Machine, key, fallback, 1000);
}

}  // namespace

bool openableAddress(const std::string& address) {
  const std::string u = upper(address);
  return (u.rfind("HTTP://", 0) == 0 && u.size() > 7) || (u.rfind("HTTPS://", 0) == 0 && u.size() > 8);
}

// An empty version becomes " 0.0.0", and "1.2.3" becomes " 1.2.3"; the leading blank is part of
// the column text in both cases.
std::string versionColumn(const std::string& versionText) {
  return " " + (versionText.empty() ? std::string("0.0.0") : versionText);
}

ZRV_CLASS(frm_Main, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_Main::frm_Main() : Form(design()) {}

// The flag is set before onEnd runs, so a second call, such as an unload following the OK command,
// or one made from within onEnd, returns at once.
void frm_Main::end(int code) {
  if (ended_) return;
  ended_ = true;
  if (onEnd) onEnd(code);
}

// The button bar is recognised by its type, the two links by their names; other controls get no
// handler here.
void frm_Main::connectControl(forms::Control& control) {
  if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&control)) {
    handle(bar->EXECUTE, [this](std::string& script) { command(script); });
  } else if (control.Name() == "but_Update") {
    handle(control.Click, [this] { update(); });
  } else if (control.Name() == "but_WWW") {
    handle(control.Click, [this] { openWebSite(); });
  }
}

void frm_Main::Form_Load() {
  using namespace stavik;
  auto screen = forms::screenObject();
  // Showing the window and yielding before the registry and file work lets pending window events
  // run, so the window need not wait for the whole list.
  show(false);
  EventLoop::current().yield();
  screen->setMousePointer(11);
  EventLoop::current().yield();

  // An address set before loading takes precedence over the registry, and the default applies
  // last. The result is stored back so that the caption and openWebSite() use the same text.
  if (vWebAddress.empty()) vWebAddress = registryText(std::string(kSettingsKey) + "WebAddress", kDefaultWebAddress);
  but_WWW().setCaption(vWebAddress);

  // The fallback is empty here so that a missing entry can be told apart below, where it leaves
  // out the second folder. The text field reads the same key with the system folder as its
  // fallback.
  const std::string corePath = registryText("Software\\Talvor\\Core\\Path", "");
  const std::string system = cls_StringURL::pathNorm(make<cls_APIFolder>()->SYSTEM());
  try {
    const ObjectRef tag = make<cls_CoreVersion>()->UPDATETAG();
    txt_Version().setText(dispatch::get(tag, "VERSION").toString());
    txt_BuildID().setText(std::to_string(dispatch::get(tag, "BUILD").toLong()));
  } catch (const Error&) {
    // A build without the component manager has no core update tag; the fields stay empty.
  }
  txt_Root().setText(registryText("Software\\Talvor\\Core\\Path", system));

  // Shares in column order: 40 for the name and 20 for each of the other three, 100 together. The
  // columns must be added before they are arranged.
  std::array<Variant, 4> percent{Variant(int32_t{40}), Variant(int32_t{20}), Variant(int32_t{20}), Variant(int32_t{20})};
  forms::ListView& list = lst_Modules();
  auto columns = list.ColumnHeadersObject();
  // The literal is split before the "e" because a hex escape takes in every hex digit that
  // follows, and "e" is one.
  for (const char* title : {"Name", "Version", "Gr\xF6\xDF" "e", "Datum"})
    columns->Add(Variant::missing(), Variant::missing(), Variant(std::string(title)), Variant::missing(),
                 Variant::missing(), Variant::missing());
  make<cls_ControlToolsListview>()->HEADERARRANGE(list.self(), percent);

  auto files = mdl_Global::hFile();
  // The system folder contributes only names starting with ZRV, the core folder every file. The
  // patterns are appended without a separator, so both paths must already end in one.
  auto modules = files->CONTENT(system + "ZRV*.*", false, false, true);
  if (!corePath.empty()) modules->MERGE(files->CONTENT(cls_StringURL::pathNorm(corePath) + "*.*", false, false, true));
  auto items = list.ListItemsObject();
  // The collection counts from 1, hence the inclusive upper bound; with no files the list stays
  // empty.
  for (int32_t i = 1; i <= modules->count(); ++i) {
    const std::string file = modules->ITEM(i);
    std::string version;
    // A file whose version cannot be read keeps the empty text and is still listed, as 0.0.0.
    try {
      version = files->INFO(file, 20).toString();
    } catch (const Error&) {
    }
    auto item = items->Add(Variant::missing(), Variant::missing(), Variant(cls_StringURL::file(file)), Variant::missing(),
                           Variant::missing());
    item->setSubItems(1, versionColumn(version));
    item->setSubItems(2, files->SIZEFORMAT(files->SIZE(file)));
    item->setSubItems(3, format(Variant(files->DATETIME(file, false)), "yyyy-mm-dd"));
  }

  const Variant hand = mdl_Global::hResource()->ITEM("Cur\\Hand Up.ico", 0, true, true);
  for (forms::Label* link : {&but_WWW(), &but_Update()}) {
    if (hand.isObject()) link->setMouseIcon(hand.toObject());
    link->setMousePointer(99);
  }
  screen->setMousePointer(0);
}

void frm_Main::Form_Unload(int16_t& /*Cancel*/) { end(0); }

// The whole script must match, including brackets and semicolon, though not its letter case; any
// other script is ignored.
void frm_Main::command(const std::string& script) {
  const std::string s = upper(script);
  if (s == "DIALOG.OK();") {
    end(0);
  } else if (s == "DIALOG.HELP();") {
    stavik::mdl_Global::hdialog()->QUICKHELP(
        "In diesem Dialog sehen Sie die Versionsnummer der installieren Talvor Rivi Dadudavado sowie "
        "Versionsnummer, Gr\xF6\xDF" "e und Datum der einzelnen Module.",
        "");
  }
}

// Fetches a new tag at each click instead of keeping the one from loading. Only a true result ends
// the program; otherwise the window stays open.
void frm_Main::update() {
  const ObjectRef tag = make<stavik::cls_CoreVersion>()->UPDATETAG();
  const bool updated =
      dispatch::invoke(tag, "GETUPDATE", true, int32_t{0}, std::string()).toBool();
  if (updated) end(0);
}

// The address is checked at the click because it may come from the registry or from the caller.
// When onOpen is set it replaces the EXECUTE call, but it too receives only addresses that passed
// the check.
void frm_Main::openWebSite() {
  if (!openableAddress(vWebAddress)) return;
  if (onOpen) {
    onOpen(vWebAddress);
    return;
  }
  make<stavik::cls_APIFile>()->EXECUTE(hWnd(), vWebAddress);
}

}  // namespace zrv::sorvek
