/*
 * Shows the packages of an index beside what is installed, then installs, updates or removes them
 * according to the user's ticks. Form_Load has load() read the index into index_, and fillList()
 * turns its entries into rows whose tag leads back to the entry. The OK command reaches run(),
 * which counts the ticks, asks, and works through the rows, with fetch() bringing in one package
 * at a time. Meanwhile running_ locks the list and the commands, and the events of process_ drive
 * the progress display. vOK tells the caller that a run took place.
 */
#include "dialogs/transfers/frm_COMDownload.h"

#include <sys/stat.h>

#include <ctime>
#include <exception>
#include <filesystem>
#include <vector>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/app/cls_Process.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/core/Signature.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/mdl_Tools.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Percent.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "classlib/resources/cls_Graphics.h"
#include "dialogs/transfers/frm_ResourceCache.h"
#include "dialogs/transfers/mdl_TransferText.h"
#include "platform/Dispatch.h"
#include "platform/DateTime.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Text.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/ListView.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace downloadform {

// The message texts hold single-byte characters written as hex escapes. Where the next letter is
// itself a hex digit the literal is closed and reopened, as after \xDC before "ber"; joined
// together, the b would be read as part of the escape.
constexpr const char* kConnection =
    "Die Verbindung zum Update-Server ist fehlgeschlagen. \xDC" "berpr\xFC" "fen Sie Ihre Internetverbindung und "
    "besuchen Sie ggf. die Homepage des Herstellers um weitere Informationen zu erhalten!";
constexpr const char* kNoIndex =
    "In dem gew\xE4hlten Ordner wurde keine Inhaltsbeschreibung gefunden. M\xF6glicherweise haben Sie den falschen "
    "Ordner ausgew\xE4hlt.";
constexpr const char* kBadListInternet =
    "Die empfangene Liste mit Updates ist fehlerhaft. Stellen Sie sicher, da\xDF Ihre Internetverbindung "
    "einwandfrei funktioniert und versuchen Sie es erneut. Sollte das Problem weiterhin auftreten wenden Sie sich "
    "an den Hersteller, um Unterst\xFCtzung zu erhalten.";
constexpr const char* kBadListFolder =
    "Die Liste mit Updates ist fehlerhaft. Stellen Sie sicher, da\xDF Sie den richtigen Ordner ausgew\xE4hlt haben!";
constexpr const char* kAsk =
    "Es wird nun im Internet nach Updates und Erweiterungen gesucht. Bitte aktivieren Sie Ihre Internetverbindung. "
    "Jetzt im Internet nachsehen?";
constexpr const char* kNeedsInterface1 = "Ein oder mehrere Pakete ben\xF6tigen eine neuere Version von '";
constexpr const char* kNeedsInterface2 =
    "' als derzeit installiert ist! Sie m\xFCssen das Programm zuerst aktualisieren, bevor Sie diese Pakete "
    "herunterladen k\xF6nnen. Alle Pakete die mit 'Nicht m\xF6glich' gekennzeichnet sind k\xF6nnen deswegen nicht "
    "verwendet werden.";
constexpr const char* kNeedsCore =
    "Ein oder mehrere Pakete ben\xF6tigen eine neuere Version der Talvor Rivi Dadudavado als derzeit installiert "
    "ist! Sie m\xFCssen das Programm zuerst aktualisieren, bevor Sie diese Pakete herunterladen k\xF6nnen. Alle "
    "Pakete die mit 'Nicht m\xF6glich' gekennzeichnet sind k\xF6nnen deswegen nicht verwendet werden.";
constexpr const char* kHelpStart = "In der \xDC" "bersicht links finden Sie Pakete, die Sie ";
constexpr const char* kHelpInternet = "aus dem Internet herunterladen k\xF6nnen";
constexpr const char* kHelpFolder = "aus dem gew\xE4hlten Ordner installieren k\xF6nnen";
constexpr const char* kHelpEnd =
    " um Ihre Programm zu erweitern oder zu aktualisieren. Sie sehen an Hand des Status, ob ein Paket bereits bei "
    "Ihnen vorhanden ist ('Installiert'), ob es ein neues Paket ist, da\xDF Sie nicht haben ('Neu') oder ob eine "
    "neuere Version verf\xFC" "gbar ist ('Veraltet'). Setzen Sie einen Haken bei den Paketen, die Sie herunterladen "
    "m\xF6" "chten. Sie k\xF6nnen auch bei bereits installierten Paketen den Haken entfernen um das zugeh\xF6rige "
    "Paket zu entfernen. Wenn Sie die gew\xFCnschte Auswahl getroffen haben klicken Sie auf 'OK'";
constexpr const char* kRefusedInternet =
    "Dieses Paket kann nicht heruntergeladen werden, da es eine neuere Version des Programms erfordert, als bei "
    "Ihnen installiert ist!";
constexpr const char* kRefusedFolder =
    "Dieses Paket kann nicht installiert werden, da es eine neuere Version des Programms erfordert, als bei Ihnen "
    "installiert ist!";
// The CONFIRM result that counts as consent; load() and run() take any other answer as a no.
constexpr int32_t kYes = 6;
constexpr int16_t kHourglass = 11;
constexpr int32_t kLightRed = 0x000000FF;  // BGR

struct StateRow {
  const char* key;
  const char* text;
  const char* overlay;
};
// The order matters: fillList() picks a row by number, 0 new, 1 outdated, 2 impossible, 3
// installed. The key names the picture in img_Packages, the text fills the status column that
// run() reads back, and the overlay is the mark laid over the package icon.
constexpr StateRow kStates[] = {
    {"NEW", frm_COMDownload::kNew, "Ico\\32\\Overlay\\new.ico"},
    {"OLD", frm_COMDownload::kOld, "Ico\\32\\Overlay\\clock.ico"},
    {"IMPOSSIBLE", frm_COMDownload::kImpossible, "Ico\\32\\Overlay\\denied.ico"},
    {"INSTALLED", frm_COMDownload::kInstalled, "Ico\\32\\Overlay\\ok.ico"},
};

// Writes the design text of one label. The indent gives the nesting depth: two spaces for a label
// on the form, four for one inside frm_Download. The caption is put between quotes as it stands.
// Alignment 0 and a plain font are left out, so the control's own defaults apply.
std::string label(const std::string& name, int left, int top, int width, const std::string& caption,
                  bool bold = false, int alignment = 0, const char* indent = "  ") {
  const std::string in = std::string(indent) + "  ";
  std::string s = std::string(indent) + "Begin Label " + name + "\n" + in + "Left = " + std::to_string(left) + "\n" +
                  in + "Top = " + std::to_string(top) + "\n" + in + "Width = " + std::to_string(width) + "\n" + in +
                  "Height = 255\n";
  if (alignment != 0) s += in + "Alignment = " + std::to_string(alignment) + "\n";
  s += in + "BackStyle = 0\n" + in + "UseMnemonic = False\n";
  if (bold) s += in + "Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n";
  return s + in + "Caption = \"" + caption + "\"\n" + indent + "End\n";
}

std::string image(const char* name, int left, int top) {
  return "  Begin Image " + std::string(name) + "\n    Left = " + std::to_string(left) + "\n    Top = " +
         std::to_string(top) + "\n    Width = 300\n    Height = 300\n  End\n";
}

// Builds the whole window as text for the DialogForm constructor. Begin and End lines give the
// nesting: the labels and bars written between frm_Download's Begin and its End belong to that
// frame, so they appear and vanish with it. Line ends are turned into CR LF at the very end.
std::string design() {
  std::string d =
      "ZRVFORM 1\nBegin Form frm_COMDownload\n  Caption = \"Updates aus dem Internet\"\n  BorderStyle = 3\n"
      "  MinButton = False\n  MaxButton = False\n  StartUpPosition = 2\n  BackColor = &H8000000F&\n"
      "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 13155\n  Height = 7410\n"
      "  Begin ZRV_Kavrin.ctl_Title ctl_Header\n    Left = 0\n    Top = 0\n    Width = 13170\n    Height = 750\n  End\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n    Align = 2\n    Height = 120\n  End\n"
      "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Align = 4\n    Width = 1455\n  End\n";
  d += image("ctl_Image3", 60, 900) + label("lab_Title", 420, 900, 4000, "Liste der verf\xFC" "gbaren Pakete", true);
  d += image("ctl_Image2", 5760, 840) + label("Label4", 6000, 900, 1500, "Folgendes anzeigen:", false, 1);
  d += "  Begin ComboBox lst_Filter\n    Left = 7620\n    Top = 840\n    Width = 3915\n    Style = 2\n  End\n";
  d += "  Begin ListView lst_Packages\n    Left = 360\n    Top = 1200\n    Width = 11175\n    Height = 3375\n"
       "    View = 3\n    Checkboxes = True\n    FullRowSelect = True\n";
  int n = 0;
  // This order is relied on elsewhere: load() sets the widths by column number 1 to 6, and
  // fillList() fills sub-items 1 to 5 for the columns after the name. A column added or moved here
  // has to be followed there.
  for (const char* c : {"Name", "Status", "Beschreibung", "Installierte Version", "Verf\xFC\x67" "bare Version", "Gr\xF6\xDF\x65"})
    d += "    Begin ColumnHeader col_" + std::to_string(++n) + "\n      Text = \"" + c + "\"\n    End\n";
  d += "  End\n"
       "  Begin ZRV_Kavrin.ctl_Pannel frm_NoPackage\n    Left = 360\n    Top = 1200\n    Width = 11175\n"
       "    Height = 3375\n    Visible = False\n  End\n"
       "  Begin MSComctlLib.ImageList img_Packages\n  End\n";
  d += image("ctl_Image4", 60, 4680) + label("Label2", 420, 4740, 3000, "Details zum markierten Paket", true);
  d += label("lab_Count", 6660, 4740, 3000, "Gefundene Pakete: 0", false, 1);
  d += "  Begin ZRV_Kavrin.ctl_Button but_CheckAll\n    Left = 9780\n    Top = 4620\n    Width = 1755\n"
       "    Height = 375\n  End\n";
  const char* captions[] = {"Name:", "Autor:", "Datei:", "Version:", "Gr\xF6\xDF\x65:", "Datum:"};
  const char* values[] = {"lab_Name", "lab_Author", "lab_File", "lab_Version", "lab_Size", "lab_Date"};
  for (int i = 0; i < 6; ++i) {
    // Gives the odd names Label1, Label3 and so on up to Label11, because Label2 and Label4 are
    // taken above. The rows lie 360 apart, from Top 5040 to 6840.
    d += label("Label" + std::to_string(2 * i + 1 == 1 ? 1 : 2 * i + 1), 420, 5040 + 360 * i, 1000, captions[i], true);
    d += label(values[i], 1440, 5040 + 360 * i, 2700, "");
  }
  d += "  Begin TextBox txt_Info\n    Left = 4260\n    Top = 5040\n    Width = 7215\n    Height = 2115\n"
       "    MultiLine = True\n    Locked = True\n    BorderStyle = 0\n    ScrollBars = 2\n    Text = \"\"\n  End\n";
  // The progress frame starts hidden below the list area; run() moves it to Top 1020 and brings it
  // to the front.
  d += "  Begin ZRV_Kavrin.ctl_Frame frm_Download\n    Left = 60\n    Top = 7140\n    Width = 11595\n"
       "    Height = 6555\n    Visible = False\n";
  d += label("lab_ProcTitle", 1320, 1740, 9045, "Die angeforderten Aufgaben werden durchgef\xFChrt...", true, 2, "    ");
  d += "    Begin ZRV_Kavrin.ctl_Percent bar_Total\n      Left = 1320\n      Top = 2040\n      Width = 9045\n"
       "      Height = 405\n    End\n";
  d += label("lab_ProcFile", 1260, 3120, 9045, "--", false, 2, "    ");
  d += "    Begin ZRV_Kavrin.ctl_Percent bar_Download\n      Left = 1260\n      Top = 3540\n      Width = 9045\n"
       "      Height = 405\n    End\n";
  d += label("lab_ProcDetail", 1260, 4140, 9045, "--", false, 2, "    ");
  d += "  End\nEnd\n";
  return mdl_TransferText::hCrLf(d);
}

[[maybe_unused]] const bool kDownloadRegistered =
    registerForm("frm_COMDownload", [] { return ObjectRef(make<frm_COMDownload>()); });

// Replaces from left to right and resumes behind the inserted text, so a replacement that contains
// the searched text is not replaced again. The searched text must not be empty: it would match at
// each position and, with a non-empty replacement, the loop would not end.
std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

}  // namespace downloadform

// Makes the caller's settings and the result vOK reachable by name. vBaseInterfaceTag goes through
// a setter, as it holds an object rather than a plain value.
ZRV_CLASS(frm_COMDownload, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_COMDownload;
  declareDialogFormMembers(c);
  c.field("vXMLFile", &C::vXMLFile);
  c.field("vBaseDownload", &C::vBaseDownload);
  c.field("vBaseLocal", &C::vBaseLocal);
  c.field("vBaseExt", &C::vBaseExt);
  c.field("vBaseVersion", &C::vBaseVersion);
  c.propSet("vBaseInterfaceTag", &C::vBaseInterfaceTag, &C::setvBaseInterfaceTag);
  c.field("vBaseIcon", &C::vBaseIcon);
  c.field("vBaseIcon32", &C::vBaseIcon32);
  c.field("vTitle", &C::vTitle);
  c.field("vSubTitle", &C::vSubTitle);
  c.field("vOK", &C::vOK);
}

frm_COMDownload::frm_COMDownload() : DialogForm(downloadform::design()) {}

std::string frm_COMDownload::description() { return downloadform::design(); }

forms::ListView& frm_COMDownload::lst_Packages() { return control<forms::ListView>("lst_Packages"); }
forms::ComboBox& frm_COMDownload::lst_Filter() { return control<forms::ComboBox>("lst_Filter"); }
forms::Label& frm_COMDownload::label(const std::string& pName) { return control<forms::Label>(pName); }
forms::TextBox& frm_COMDownload::txt_Info() { return control<forms::TextBox>("txt_Info"); }
kavrin::ctl_Pannel& frm_COMDownload::frm_NoPackage() { return control<kavrin::ctl_Pannel>("frm_NoPackage"); }
kavrin::ctl_Frame& frm_COMDownload::frm_Download() { return control<kavrin::ctl_Frame>("frm_Download"); }
kavrin::ctl_Percent& frm_COMDownload::bar(const std::string& pName) { return control<kavrin::ctl_Percent>(pName); }

// Wires one control by its name; a control not named here passes through untouched. The side bar's
// buttons are translated into command texts, so they take the same path through command(), with
// the same lock during a run, as a command given directly.
void frm_COMDownload::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* b = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) {
      handle(b->ClickButton, [this](std::string& pButton) {
        if (isCommand(pButton, "OK")) command("DIALOG.OK();");
        if (isCommand(pButton, "ABORT")) command("DIALOG.ABORT();");
        if (isCommand(pButton, "HELP")) command("DIALOG.HELP();");
      });
    }
  } else if (name == "but_CheckAll") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) handle(b->Clicked, [this] { checkAll(); });
  } else if (name == "lst_Filter") {
    handle(pControl.Click, [this] { fillList(); });
  } else if (name == "lst_Packages") {
    if (auto* l = dynamic_cast<forms::ListView*>(&pControl)) {
      handle(l->ItemClick, [this](const Ref<forms::ListItem>& i) { details(i); });
      handle(l->ItemCheck, [this](const Ref<forms::ListItem>& i) { checked(i); });
      handle(l->ColumnClick, [this](const Ref<forms::ColumnHeader>& c) {
        if (c) sort(c->Index());
      });
    }
  }
}

void frm_COMDownload::Form_Load() {
  using namespace downloadform;
  // Reset on loading, so the window reports success only for a run made after this point.
  vOK = false;
  closing_ = false;
  running_ = false;
  process_ = make<stavik::cls_Process>();
  process_->setCURLEVEL(0);
  // The process handlers hold only a weak link to the window: an event that arrives after the
  // window is gone finds no form and does nothing, and the process does not keep the form alive.
  WeakLink<frm_COMDownload> me(selfAs<frm_COMDownload>());
  handle(process_->LEVELSTART, [me](const Ref<stavik::cls_ProcessLevel>& l) {
    if (const auto f = me.get()) f->levelStart(l);
  });
  handle(process_->LEVELUPDATE, [me](const Ref<stavik::cls_ProcessLevel>& l) {
    if (const auto f = me.get()) f->levelUpdate(l);
  });
  handle(process_->LEVELDONE, [me](const Ref<stavik::cls_ProcessLevel>&) {
    if (const auto f = me.get()) f->levelDone();
  });
  steps({
      [&] {
        kavrin::ctl_CmdBar& b = control<kavrin::ctl_CmdBar>("bar_Buttons");
        b.letbutOk(true);
        b.letbutAbort(true);
        b.letbutHelp(true);
        b.letbutPrev(false);
        b.letbutNext(false);
        b.letStyle(kavrin::ID_CmdBar_Sidebar);
      },
      [&] { control<kavrin::ctl_StatusBar>("ctl_StatusBar1").letTEXT(""); },
      [&] {
        auto& h = control<kavrin::ctl_Title>("ctl_Header");
        h.letTitle("Paketen herunterladen");
        h.letTEXT("In diesem Dialog sehen Sie die im Internet verf\xFC" "gbaren Pakete");
        h.letBackColor(0x00FFFFFF);
        h.letBorderColor(14476520);
        h.letFixedHeight(true);
        h.letPICTUREICON("Ico\\32\\Computer\\Internet\\download.ico");
      },
      [&] {
        const auto r = mdl_CoreDevWrapper::hResource();
        control<forms::Image>("ctl_Image3").setPicture(r->ITEM("Ico\\20\\Computer\\Software\\module.ico", 0, false, true).toObject());
        control<forms::Image>("ctl_Image2").setPicture(r->ITEM("Ico\\20\\Computer\\Signs\\Filter.ico", 0, false, true).toObject());
        control<forms::Image>("ctl_Image4").setPicture(r->ITEM("Ico\\20\\Computer\\Signs\\Information.ico", 0, false, true).toObject());
      },
      [&] {
        auto& b = control<kavrin::ctl_Button>("but_CheckAll");
        b.letTEXT("Alle ausw\xE4hlen");
        b.letPICTUREICON("Ico\\20\\Computer\\Signs\\Checked.ico");
      },
      [&] {
        frm_NoPackage().letTEXT("Keine Aktualisierungen verf\xFC" "gbar!");
        dispatch::let(frm_NoPackage().self(), "FONT", Variant(std::string("Tahoma,21.75,B,I")));
      },
      [&] {
        frm_Download().letTEXT("Noname");
        bar("bar_Total").letValueColor(7233103);
      },
      [&] {
        for (const char* e : {"Nur neue Pakete und Aktualisierungen", "Nur neue Pakete", "Nur Aktualisierungen",
                              "Alle Pakete anzeigen", "Bereits installierte Pakete"})
          lst_Filter().AddItem(e, Variant::missing());
      },
  });
  if (!load()) {
    // The window closes itself once it is up.
    closing_ = true;
    // Unloading is posted instead of done here, because the form is still inside its own load. By
    // the time the post runs the window may already be gone or unloaded, hence the weak link and
    // the test of loaded().
    EventLoop::current().post([me] {
      if (const auto f = me.get(); f && f->loaded()) f->unloadForm(forms::vbFormCode);
    });
  }
}

// Gets the index text, parses it, then sets up columns, pictures and rows. It returns false when
// the user declines the question, nothing can be fetched or read, or the document is invalid;
// apart from the declined question a message has been shown by then. Form_Load closes the window
// on false.
bool frm_COMDownload::load() {
  using namespace downloadform;
  // 1.
  if (!vSubTitle.empty()) steps({[&] { control<kavrin::ctl_Title>("ctl_Header").letTEXT(vSubTitle); }});
  const auto dialog = mdl_CoreDevWrapper::hDialog();
  const auto file = mdl_CoreDevWrapper::hFile();
  // Decided before vXMLFile is overwritten with the temporary file's name below. The flag chooses
  // the wording of messages; fetch() makes its own test on vBaseDownload to choose between HTTP
  // and copying.
  internet_ = packageindex::isAddress(vXMLFile);
  setMousePointer(kHourglass);
  std::string content;
  // 2. From an address, after the question, through a temporary file.
  if (internet_) {
    // The hourglass is taken off while the question waits for an answer and comes back once the
    // download is done.
    setMousePointer(0);
    if (dialog->CONFIRM(kAsk, "Internetverbindung") != kYes) return false;
    std::string temporary;
    bool fetched = false;
    try {
      temporary = file->TEMPORARY("zrv-temp");
      fetched = stavik::mdl_Global::hInternetHTTP()->DOWNLOAD(vXMLFile, temporary, "", "", false, nullptr);
    } catch (const std::exception&) {
      fetched = false;
    }
    if (!fetched) {
      // TEMPORARY may have failed before giving a name, in which case there is no file to delete.
      if (!temporary.empty()) steps({[&] { file->DELETE(temporary, false); }});
      dialog->ERRMSG(kConnection);
      return false;
    }
    setMousePointer(kHourglass);
    // From here vXMLFile names the temporary copy, which is deleted right after reading; the text
    // lives on in content alone.
    vXMLFile = temporary;
    steps({[&] { content = file->READ(vXMLFile, "", false); }, [&] { file->DELETE(vXMLFile, false); }});
  } else {
    // 3.
    steps({[&] { content = file->READ(vXMLFile, "", false); }});
  }
  // 4.
  if (content.empty()) {
    // Empty content ends the load whatever the cause, with the connection message for an address
    // and the wrong-folder message for a local index.
    setMousePointer(0);
    dialog->ERRMSG(internet_ ? kConnection : kNoIndex);
    return false;
  }
  // 5.
  if (vTitle.empty())
    vTitle = internet_ ? "Pakete aus dem Internet aktualisieren" : "Pakete von Datentr\xE4ger installieren";
  setCaption(vTitle);
  steps({[&] { control<kavrin::ctl_Title>("ctl_Header").letTitle(vTitle); }});
  // 6.
  packageindex::Settings s;
  s.baseDownload = vBaseDownload;
  s.baseLocal = vBaseLocal;
  s.baseExt = vBaseExt;
  steps({[&] { s.coreBuild = mdl_CoreDevWrapper::hCore()->VERSION()->BUILD(); }});
  // entryOf() hands out pointers into index_.entries, so index_ must not be replaced while a run
  // or a details display is using one.
  index_ = packageindex::read(content, s);
  if (!index_.valid) {
    setMousePointer(0);
    dialog->ERRMSG(internet_ ? kBadListInternet : kBadListFolder);
    return false;
  }
  // 7. Columns: five by percentage of the list less 26 pixels, the last one what is left.
  steps({[&] {
    forms::ListView& l = lst_Packages();
    // The five shares add up to 1. With 10000 usable the columns get 2500, 1500, 3000, 1500 and
    // 1500, nothing is left over, and the sixth takes the floor of 5 pixels.
    const float usable = l.Width() - pixelsX(26);
    const double shares[] = {0.25, 0.15, 0.30, 0.15, 0.15};
    float used = 0;
    for (int32_t i = 0; i < 5; ++i) {
      const float w = static_cast<float>(usable * shares[i]);
      l.ColumnHeadersObject()->Item(Variant(i + 1))->setWidth(w);
      used += w;
    }
    l.ColumnHeadersObject()->Item(Variant(int32_t{6}))->setWidth(std::max(usable - used, pixelsX(5)));
  }});
  // 8. and 9. The state pictures.
  pictures();
  // 10.
  steps({[&] { lst_Filter().setListIndex(0); }});
  // Comes after pictures(), because the rows refer to the state pictures by their keys.
  fillList();
  return true;
}

// Prepares the four state pictures, each the base icon with one overlay, under the keys of
// kStates. Packages without an icon of their own use them directly, and packagePicture() falls
// back to them when a package's own icon cannot be had.
void frm_COMDownload::pictures() {
  using namespace downloadform;
  const auto resource = mdl_CoreDevWrapper::hResource();
  if (vBaseIcon32.empty()) {
    // The large icon is looked for under the same path in the 32 folder: "Ico\20\A.ico" becomes
    // "Ico\32\A.ico". If the resources do not hold it, a general package icon takes its place.
    vBaseIcon32 = replaceAll(vBaseIcon, "\\20\\", "\\32\\");
    bool found = false;
    steps({[&] { found = resource->ITEM(vBaseIcon32, 0, true, false).isObject(); }});
    if (!found) vBaseIcon32 = "Ico\\32\\Computer\\Install\\Package Closed.ico";
  }
  auto& images = control<forms::ImageList>("img_Packages");
  const ObjectRef list = images.ListImagesObject();
  for (const StateRow& s : kStates) {
    steps({[&] {
      // The resource name joins base icon and overlay with "#", asking for the two as one picture.
      const Variant picture = resource->ITEM(vBaseIcon32 + "#" + s.overlay, 0, false, true);
      dispatch::invoke(list, "Add", Variant::missing(), std::string(s.key), picture);
    }});
  }
  steps({[&] {
    lst_Packages().setIcons(images.self());
    lst_Packages().setSmallIcons(images.self());
  }});
}

// The version that packages are measured against: the caller's text first, else that of the
// interface tag. With neither it is empty, which packageindex::split() reads as 0.0.0, so a
// package of version 1.0.0 would not fit.
std::string frm_COMDownload::baseVersion() {
  if (!vBaseVersion.empty()) return vBaseVersion;
  const auto tag = std::dynamic_pointer_cast<stavik::cls_AppUpdateTag>(interfaceTag_);
  return tag ? tag->VERSION() : std::string();
}

// Creates an empty tag when the caller set none, so the comparison with NEEDINTERFACE has a build
// to work with. The tag is kept and also serves baseVersion() and the name in the warning.
int32_t frm_COMDownload::interfaceBuild() {
  if (!interfaceTag_) interfaceTag_ = make<stavik::cls_AppUpdateTag>();
  const auto tag = std::dynamic_pointer_cast<stavik::cls_AppUpdateTag>(interfaceTag_);
  return tag ? tag->BUILD : 0;
}

// Rebuilds the rows from index_ for the chosen filter. Each entry is looked up in the folder,
// judged as current, update or new, filtered, and only then given its state and picture, so a
// hidden entry raises no warning. It does nothing during a run, because run() walks these rows by
// number while it lets events through.
void frm_COMDownload::fillList() {
  using namespace downloadform;
  if (running_) return;
  setMousePointer(kHourglass);
  forms::ListView& list = lst_Packages();
  // The rows are made anew with their default ticks, so ticks set by the user do not survive a
  // change of filter.
  list.ListItemsObject()->Clear();
  const auto file = mdl_CoreDevWrapper::hFile();
  const auto dialog = mdl_CoreDevWrapper::hDialog();
  int32_t filter = 0;
  steps({[&] { filter = lst_Filter().ListIndex(); }});
  if (filter < 0) filter = 0;
  int32_t coreBuild = 0;
  steps({[&] { coreBuild = mdl_CoreDevWrapper::hCore()->VERSION()->BUILD(); }});
  const std::string base = baseVersion();
  // The component folder looked at once: a lookup per entry by name, without regard to case, as
  // the file tools find a Windows name.
  const FolderSnapshot folder = snapshot(vBaseLocal);
  for (const packageindex::Entry& e : index_.entries) {
    std::string versionText;
    // Cuts vBaseLocal off the front and looks up the rest in capitals: with "C:\Comp\" the file
    // "C:\Comp\Tool.ocx" is sought as "TOOL.OCX". This works because read() built the local names
    // from the same vBaseLocal.
    const auto at = [&](const std::string& windowsFile) -> const FolderSnapshot::File* {
      if (windowsFile.size() < vBaseLocal.size()) return nullptr;
      const auto it = folder.files.find(upper(windowsFile.substr(vBaseLocal.size())));
      return it == folder.files.end() ? nullptr : &it->second;
    };
    const FolderSnapshot::File* found = at(e.localFile);
    const bool installed = found != nullptr;
    const bool hasCompanion = installed && at(e.companionFile) != nullptr;
    bool current = false;
    if (installed) {
      steps({[&] { versionText = stavik::versioninfo::info(stavik::versioninfo::blockOfFile(found->host), 20).toString(); }});
      current = versionText == e.version;
      // A differing version alone does not make a file outdated: a file modified on or after the
      // index date counts as current too. One modified a day before that date does not.
      if (!current) {
        steps({[&] { current = found->modified.serial >= stavik::mdl_Tools::hParseDate(Variant(e.date)).serial; }});
      }
    }
    const bool fits = packageindex::fits(e.version, base);
    // An update needs an installed file that is not current, a new package an absent one, and both
    // a version that fits the program. The two therefore exclude each other, and filter 0 shows
    // either.
    const bool update = installed && !current && fits;
    const bool fresh = !installed && fits;
    bool shown = false;
    switch (filter) {
      case 0: shown = fresh || update; break;
      case 1: shown = fresh; break;
      case 2: shown = update; break;
      case 3: shown = true; break;
      default: shown = !fresh && !update; break;
    }
    if (!shown) continue;
    // The state: requirements first.
    int state = 0;
    // Unmet requirements come before everything else: a package needing core build 120 on a core
    // of build 100 becomes impossible even when some version of it is installed.
    const int32_t iface = interfaceBuild();
    const bool coreShort = coreBuild < e.needCore;
    const bool interfaceShort = iface < e.needInterface;
    if (coreShort || interfaceShort) {
      state = 2;
      // The flag belongs to the window, not to this call, so the message comes once however often
      // the filter is changed.
      if (interfaceShort && !interfaceWarned_) {
        interfaceWarned_ = true;
        const auto tag = std::dynamic_pointer_cast<stavik::cls_AppUpdateTag>(interfaceTag_);
        int32_t buttons = stavik::ID_Message_OK;
        std::string title = "Info";
        Variant icon{std::string()};
        dialog->MESSAGE(std::string(kNeedsInterface1) + (tag ? tag->NAME : std::string()) + kNeedsInterface2, buttons,
                        title, icon);
      }
      if (coreShort && !coreWarned_) {
        // Set before the message opens, like the interface flag above, so that no second message
        // can follow for the next entry.
        coreWarned_ = true;
        int32_t buttons = stavik::ID_Message_OK;
        std::string title = "Info";
        Variant icon{std::string()};
        dialog->MESSAGE(kNeedsCore, buttons, title, icon);
      }
    } else if (installed && current) {
      // A current package stays "installed" even if its version is above the program's; the fit
      // only decides for outdated and absent ones.
      state = 3;
    } else if (installed) {
      state = fits ? 1 : 2;
    } else {
      state = fits ? 0 : 2;
    }
    const StateRow& s = kStates[state];
    // An entry without an icon shares the picture of its state; one with an icon gets its own,
    // composed once and then reused.
    const std::string picture = e.icon.empty() ? std::string(s.key) : packagePicture(e, s.key, s.overlay);
    steps({[&] {
      const Ref<forms::ListItem> item = list.addItem(Variant::missing(), Variant::missing(), Variant(e.shownName()),
                                                     Variant(picture), Variant(picture));
      item->setSubItems(1, s.text);
      item->setSubItems(2, e.description);
      item->setSubItems(3, !installed ? std::string("-/-") : hasCompanion ? std::string() : versionText);
      item->setSubItems(4, e.version);
      item->setSubItems(5, file->SIZEFORMAT(e.size));
      // The tag is the row's link back to its entry. It holds the position in the document, not
      // the row number, so it stays right when the list is sorted or filtered.
      item->setTag(Variant(std::to_string(e.position)));
      if (state == 2) {
        // Ghosting is more than looks: checked() recognises a refused package by it, so the two
        // must stay together.
        item->setForeColor(kLightRed);
        item->setGhosted(true);
      }
      // Only installed packages start ticked. Since run() reads a tick as "should be there" and a
      // missing one as "should not", an untouched list asks for no work.
      item->setChecked(state == 3);
    }});
  }
  const int32_t count = list.ListItemsObject()->Count();
  // Exactly one of the two shows: the list when it has rows, the panel with its notice when it has
  // none.
  steps({[&] { label("lab_Count").setCaption("Gefundene Pakete: " + std::to_string(count)); },
         [&] { list.setVisible(count > 0); }, [&] { frm_NoPackage().setVisible(count == 0); }});
  setMousePointer(0);
}

// Reads one folder, without its subfolders, into a map from file name in capitals to host path and
// modification time. A folder that is missing or cannot be read gives an empty or shorter map
// rather than an exception, and the packages not found in it count as not installed.
frm_COMDownload::FolderSnapshot frm_COMDownload::snapshot(const std::string& pWindowsFolder) {
  FolderSnapshot out;
  std::error_code e;
  const std::string host = path::toHost(pWindowsFolder);
  for (std::filesystem::directory_iterator it(host, e), end; !e && it != end; it.increment(e)) {
    struct stat st {};
    const std::string file = it->path().string();
    // Skips folders and other special files. stat() follows links, so a link to a regular file
    // counts as that file.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Local time is broken into parts here. tm_year counts from 1900 and tm_mon from 0, hence the
    // two additions below.
    struct tm parts {};
    ::localtime_r(&st.st_mtim.tv_sec, &parts);
    datetime::Parts p;
    p.year = parts.tm_year + 1900;
    p.month = parts.tm_mon + 1;
    p.day = parts.tm_mday;
    p.hour = parts.tm_hour;
    p.minute = parts.tm_min;
    p.second = parts.tm_sec;
    // Host names are UTF-8 and may differ in letter case from the index, so they are converted and
    // capitalised as at() in fillList() does. Two files that differ only in case share one key,
    // and the one read later stays. A time that cannot be expressed becomes date 0.
    out.files[upper(fromUtf8(it->path().filename().string()))] = {file, datetime::fromParts(p).value_or(Date{0})};
  }
  return out;
}

std::string frm_COMDownload::packagePicture(const packageindex::Entry& e, const char* pState, const char* pOverlay) {
  // The package's own picture under "K" + position + state, and once composed with the state's
  // overlay under that key followed by the state again; a refill reuses both.
  const std::string key = "K" + std::to_string(e.position) + pState;
  // For position 7 in state NEW the package's own picture is "K7NEW" and the composed one
  // "K7NEWNEW".
  const std::string shown = key + pState;
  const ObjectRef list = control<forms::ImageList>("img_Packages").ListImagesObject();
  const auto has = [&](const std::string& k) {
    // A lookup that raises is taken as a key that is not there.
    try {
      return dispatch::invoke(list, "Item", k).isObject();
    } catch (const std::exception&) {
      return false;
    }
  };
  // When the plain picture is there but the composed one is not, composing has failed before; the
  // state picture is used at once instead of trying again on each refill.
  if (has(key)) return has(shown) ? shown : std::string(pState);
  try {
    std::string source = e.icon;
    const ObjectRef bitmap = mdl_CoreDevWrapper::hGraphics()->BITMAP();
    const ObjectRef pictureOfPackage =
        dispatch::invoke(bitmap, "RETRIEVE", source, vBaseDownload, true).toObject();
    // Added before composing, so that a failure from here on is remembered by this key. If
    // retrieving the icon fails instead, no key is left and the next refill tries again.
    dispatch::invoke(list, "Add", Variant::missing(), key, pictureOfPackage);
    const ObjectRef overlay =
        mdl_CoreDevWrapper::hResource()->ITEM(pOverlay, 0, false, true).toObject();
    const ObjectRef composed = frm_ResourceCache::current()->combine(pictureOfPackage, overlay);
    if (!composed) return pState;
    dispatch::invoke(list, "Add", Variant::missing(), shown, composed);
    return shown;
  } catch (const std::exception&) {
    return pState;
  }
}

// Finds the entry behind a row by the position in its tag. It gives null for no row, for a tag
// that is not a number and for a position that was not accepted; callers must test for that. The
// pointer leads into index_.entries.
const packageindex::Entry* frm_COMDownload::entryOf(const Ref<forms::ListItem>& pItem) const {
  if (!pItem) return nullptr;
  int32_t p = 0;
  try {
    p = static_cast<int32_t>(pItem->Tag().toLong());
  } catch (const std::exception&) {
    return nullptr;
  }
  for (const packageindex::Entry& e : index_.entries)
    if (e.position == p) return &e;
  return nullptr;
}

void frm_COMDownload::details(const Ref<forms::ListItem>& pItem) {
  // A row without an entry leaves the details of the previous one on display.
  const packageindex::Entry* e = entryOf(pItem);
  if (e == nullptr) return;
  const auto file = mdl_CoreDevWrapper::hFile();
  steps({[&] { label("lab_Name").setCaption(e->shownName()); }, [&] { label("lab_Author").setCaption(e->author); },
         [&] { label("lab_File").setCaption(e->shownFile()); }, [&] { label("lab_Version").setCaption(e->version); },
         [&] { label("lab_Size").setCaption(file->SIZEFORMAT(e->size)); }, [&] { label("lab_Date").setCaption(e->date); },
         [&] { txt_Info().setText(downloadform::replaceAll(e->text, "\\n", "\r\n")); }});
}

// Takes back a tick on a ghosted row and says why. The tick is removed before the message opens,
// and should that removal raise this event again, the call ends at the first test because the row
// is no longer ticked.
void frm_COMDownload::checked(const Ref<forms::ListItem>& pItem) {
  if (!pItem || !pItem->Checked() || !pItem->Ghosted()) return;
  pItem->setChecked(false);
  mdl_CoreDevWrapper::hDialog()->ERRMSG(internet_ ? downloadform::kRefusedInternet : downloadform::kRefusedFolder);
}

void frm_COMDownload::checkAll() {
  if (running_) return;
  const auto items = lst_Packages().ListItemsObject();
  for (int32_t i = 1; i <= items->Count(); ++i) items->Item(Variant(i))->setChecked(true);
}

// Columns count from 1 and sort keys from 0, so a click on column 2 sorts by key 1. A click on the
// column already in use turns the order round; another column starts ascending.
void frm_COMDownload::sort(int32_t pColumn) {
  forms::ListView& l = lst_Packages();
  if (!l.Sorted()) l.setSorted(true);
  if (pColumn - 1 == l.SortKey()) {
    l.setSortOrder(l.SortOrder() == 0 ? 1 : 0);
  } else {
    l.setSortKey(static_cast<int16_t>(pColumn - 1));
    l.setSortOrder(0);
  }
}

void frm_COMDownload::command(const std::string& pCommand) {
  if (running_) {
    // During a run only the abort command counts, written exactly.
    if (pCommand == "DIALOG.ABORT();" && process_) process_->setABORT(true);
    return;
  }
  // Outside a run the command is compared in capitals, so any letter case is understood.
  const std::string c = upper(pCommand);
  if (c == "DIALOG.ABORT();") return close();
  if (c == "DIALOG.HELP();") {
    mdl_CoreDevWrapper::hDialog()->QUICKHELP(std::string(downloadform::kHelpStart) +
                                             (internet_ ? downloadform::kHelpInternet : downloadform::kHelpFolder) +
                                             downloadform::kHelpEnd);
    return;
  }
  if (c == "DIALOG.OK();") run();
}

// May be called when the window is already down: unloading is tried only while it is loaded.
// Form_QueryUnload() can still refuse.
void frm_COMDownload::close() {
  closing_ = true;
  if (loaded()) unloadForm(forms::vbFormCode);
}

void frm_COMDownload::Form_QueryUnload(int16_t& Cancel, int16_t /*UnloadMode*/) {
  if (!running_) return;
  // Closed during a run: the run is aborted and closes the window when it is done.
  if (process_) process_->setABORT(true);
  Cancel = 1;
}

// Goes through close() and so meets the same test: during a run the window stays open and the run
// is told to abort.
void frm_COMDownload::cancelUnanswered() { close(); }

// Works in two passes over the rows. The first only counts, so that impossible choices, an empty
// choice and the user's refusal can end the call before anything is changed. The second removes
// and fetches row by row, counts failures without stopping at them, and ends in a summary and the
// closing of the window.
void frm_COMDownload::run() {
  using namespace downloadform;
  const auto dialog = mdl_CoreDevWrapper::hDialog();
  const auto file = mdl_CoreDevWrapper::hFile();
  const auto items = lst_Packages().ListItemsObject();
  // The state is read back from the status column in capitals and searched for "NICHT" and
  // "INSTAL". The status texts in kStates must keep these parts, or rows would be counted wrongly.
  const auto status = [](const Ref<forms::ListItem>& i) { return upper(i->SubItems(1)); };
  // 1. The counts.
  int32_t nImpossible = 0, nTransfer = 0, nRemove = 0, nRemoveFailed = 0, nTransferFailed = 0;
  double totalSize = 0;
  for (int32_t i = 1; i <= items->Count(); ++i) {
    const Ref<forms::ListItem> item = items->Item(Variant(i));
    const std::string s = status(item);
    const bool impossible = s.find("NICHT") != std::string::npos;
    const bool installed = s.find("INSTAL") != std::string::npos;
    if (item->Checked() && impossible) ++nImpossible;
    if (item->Checked() && !impossible && !installed) {
      // Ticked rows that are neither impossible nor installed: the new and the outdated packages.
      ++nTransfer;
      if (const auto* e = entryOf(item)) totalSize += e->size;
    }
    // Only a current package whose tick was taken away is removed; an outdated one left unticked
    // stays as it is.
    if (!item->Checked() && installed) ++nRemove;
  }
  // 2.
  if (nImpossible >= 1) {
    // One impossible package stops the whole run; the window stays open so that the choice can be
    // changed.
    dialog->ERRMSG("Sie haben " + std::to_string(nImpossible) + " Pakete ausgew\xE4hlt, die nicht installiert werden k\xF6nnen");
    return;
  }
  // 3.
  if (nRemove == 0 && nTransfer == 0) return close();
  // 4.
  const std::string size = file->SIZEFORMAT(totalSize);
  std::string question;
  if (nRemove > 0 && nTransfer > 0)
    question = "Sie wollen " + std::to_string(nRemove) + " bereits installierte Pakete entfernen und " +
               std::to_string(nTransfer) + " Pakete mit einer Gesamtgr\xF6\xDF" "e von " + size +
               (internet_ ? " aus dem Internet herunterladen." : " neu installieren.") + " Fortfahren?";
  else if (nTransfer > 0)
    question = "Sie wollen " + std::to_string(nTransfer) + " Pakete mit einer Gesamtgr\xF6\xDF" "e von " + size +
               (internet_ ? " aus dem Internet herunterladen." : " vom Datentr\xE4ger neu installieren.") + " Fortfahren?";
  else
    question = "Sie wollen " + std::to_string(nRemove) + " bereits installierte Pakete entfernen. Fortfahren?";
  // A refusal returns to the window with the ticks as they were.
  if (dialog->CONFIRM(question, "Jetzt beginnen?") != kYes) return;
  // 5.
  running_ = true;
  // running_ is set before the first yield below, so events handled there can no longer refill the
  // list or start a second run. done_ is the progress of finished rows, to which levelUpdate()
  // adds the current one.
  done_ = 0;
  currentSize_ = 0;
  currentName_.clear();
  steps({[&] {
           frm_Download().setLeft(60);
           frm_Download().setTop(1020);
           frm_Download().setVisible(true);
           frm_Download().ZOrder(Variant(int16_t{0}));
         },
         [&] { setMousePointer(kHourglass); },
         [&] {
           bar("bar_Total").letValueMin(0);
           // Bytes and removals share one scale, a removal counting as 10. Two removals and 3000
           // bytes to fetch give a maximum of 3020.
           bar("bar_Total").letValueMax(nRemove * 10.0 + totalSize);
           bar("bar_Total").letValueCur(0);
         }});
  // Lets the frame be painted before the first file operation blocks the window.
  EventLoop::current().yield();
  // 6.
  for (int32_t i = 1; i <= items->Count() && loaded(); ++i) {
    const Ref<forms::ListItem> item = items->Item(Variant(i));
    const packageindex::Entry* e = entryOf(item);
    // Lets clicks and repaints through between packages; this is where a press on the abort button
    // can be noticed. The loop condition then checks that the window is still loaded.
    EventLoop::current().yield();
    if (e == nullptr) continue;
    const std::string s = status(item);
    const bool installed = s.find("INSTAL") != std::string::npos;
    const bool fresh = s == upper(kNew) || s == upper(kOld);
    try {
      // The file is looked for again, because it may have gone since the list was filled.
      if (!item->Checked() && installed && file->EXISTS(e->localFile)) {
        steps({[&] { label("lab_ProcFile").setCaption("Paket " + item->Text() + " wird entfernt..."); },
               [&] { bar("bar_Download").setVisible(false); }, [&] { label("lab_ProcFile").setVisible(true); },
               [&] { label("lab_ProcDetail").setVisible(false); }});
        done_ += 10;
        file->DELETE(e->localFile, false);
        // Success is judged by the file being gone, not by what DELETE reports. The signature is
        // deleted only then, so a package that could not be removed keeps the one belonging to it.
        if (file->EXISTS(e->localFile)) ++nRemoveFailed;
        else file->DELETE(e->localFile + ".minisig", false);
      } else if (item->Checked() && fresh) {
        if (!fetch(*e, item->Text())) ++nTransferFailed;
        // Advances by the full size after a failed transfer too, so the total bar stays in step
        // with the rows worked through.
        done_ += e->size;
      }
    } catch (const std::exception&) {
      // The tick tells which kind of work raised the exception, so the failure goes to the right
      // count and the next row follows.
      if (item->Checked()) ++nTransferFailed;
      else ++nRemoveFailed;
    }
    steps({[&] { bar("bar_Total").letValueCur(done_); }});
    EventLoop::current().yield();
  }
  // 7. The summary.
  setMousePointer(0);
  std::string summary;
  // Failures are taken off the number planned: of five packages to remove with one failure, the
  // summary reports four removed and, in a separate sentence, one not removed.
  if (nRemove - nRemoveFailed >= 1) summary += std::to_string(nRemove - nRemoveFailed) + " Pakete wurden entfernt.\r\n";
  if (nTransfer - nTransferFailed >= 1)
    summary += std::to_string(nTransfer - nTransferFailed) + " Pakete wurden heruntergeladen.\r\n";
  if (nRemoveFailed > 0) summary += std::to_string(nRemoveFailed) + " Pakete konnten NICHT entfernt werden!\r\n";
  if (nTransferFailed > 0) summary += std::to_string(nTransferFailed) + " Pakete konnten NICHT heruntergeladen werden!\r\n";
  summary += "\r\n";
  // After an abort this sentence replaces the counts. The choice between error and completion
  // message still follows the failure counts, and a transfer by HTTP that was aborted is among
  // them.
  if (process_->ABORT()) summary = "Der Vorgang wurde durch Sie abgebrochen.\r\n";
  if (nRemoveFailed > 0 || nTransferFailed > 0) {
    dialog->ERRMSG(summary + "Es sind Fehler aufgetreten!", "Fehler");
  } else {
    dialog->DONE(summary + "Alle Aufgaben ausgef\xFChrt.", "Fertig");
  }
  // Says that a run took place, not that each package succeeded: it is set after failures as well,
  // since the folder may have changed. It stays false when the window closes without a run.
  vOK = true;
  // Must be cleared before close(), because Form_QueryUnload() refuses to unload while it is set.
  running_ = false;
  close();
}

// Brings one package into a temporary file, checks it and only then copies it to its place, so a
// failed transfer or check leaves the installed file as it was. It returns true only when the
// package was placed.
bool frm_COMDownload::fetch(const packageindex::Entry& e, const std::string& pText) {
  const auto file = mdl_CoreDevWrapper::hFile();
  std::string temporary;
  try {
    temporary = file->TEMPORARY("zrv-temp");
  } catch (const std::exception&) {
    return false;
  }
  // The signature lies beside the temporary file under the same name plus ".minisig"; checkFile()
  // below is given only the package's name.
  const std::string signature = temporary + ".minisig";
  // Deletes both temporary files; used after a failed transfer and at the end alike, whether or
  // not the package was accepted.
  const auto discard = [&] {
    steps({[&] { file->DELETE(temporary, false); }, [&] { file->DELETE(signature, false); }});
  };
  bool received = false;
  // Tested on the download base, not on internet_, so a local index may list packages that lie at
  // an address. In the folder case no process is involved, and the level events stay silent.
  if (packageindex::isAddress(vBaseDownload)) {
    // 1. By HTTP, once more after a failure.
    currentName_ = pText;
    // levelStart() takes the bar's maximum from here, so the size must be set before the download
    // begins.
    currentSize_ = e.size;
    steps({[&] {
      bar("bar_Download").letValueMin(0);
      bar("bar_Download").letValueMax(currentSize_);
      bar("bar_Download").letValueCur(0);
    }});
    const auto http = stavik::mdl_Global::hInternetHTTP();
    received = http->DOWNLOAD(e.source, temporary, "", "", false, process_);
    // One second attempt, but not when the first ended because the user aborted.
    if (!received && !process_->ABORT()) {
      EventLoop::current().yield();
      received = http->DOWNLOAD(e.source, temporary, "", "", false, process_);
    }
    // The signature is fetched without process_, so this small download does not restart the
    // package's progress bar. A missing signature makes the whole transfer fail.
    if (received && !process_->ABORT())
      received = http->DOWNLOAD(e.source + ".minisig", signature, "", "", false, nullptr);
    // An abort pressed during the signature download is honoured here, even though both files have
    // arrived.
    if (process_->ABORT()) received = false;
  } else {
    // 2. Copied from the folder.
    received = stavik::cls_FileTool::copyFile(e.source, temporary) &&
               stavik::cls_FileTool::copyFile(e.source + ".minisig", signature);
  }
  if (!received) {
    discard();
    return false;
  }
  // 3. Checked against the entry and the signature.
  bool verified = true;
  // Each check runs only while the earlier ones hold. A size of 0 means that the index gave none,
  // and then it is not compared.
  if (e.size > 0 && file->SIZE(temporary) != e.size) verified = false;
  if (verified && !e.version.empty()) {
    std::string version;
    steps({[&] { version = file->INFO(temporary, 20).toString(); }});
    // Only a version that can be read and differs refuses the package; a file without version
    // information goes on to the next checks.
    if (!version.empty() && version != e.version) verified = false;
  }
  // Only UPDATETAG entries carry a checksum, and 0 stands for none given.
  if (verified && e.updateTag && e.crc != 0 && file->CRC(temporary) != e.crc) verified = false;
  // Applies to each package, whatever the index says about size, version or checksum: without a
  // valid signature nothing is copied to the component folder.
  if (verified && !stavik::signature::checkFile(temporary).valid()) verified = false;
  // 4. Placed, with its signature beside it and the times the index gives.
  bool placed = false;
  if (verified) {
    // Copied rather than moved, so discard() can clear up in the same way on each path.
    placed = stavik::cls_FileTool::copyFile(temporary, e.localFile);
    if (placed) {
      stavik::cls_FileTool::copyFile(signature, e.localFile + ".minisig");
      if (!e.timeInfo.empty()) steps({[&] { file->letTIMEINFO(e.localFile, e.timeInfo); }});
    }
  }
  discard();
  return placed;
}

// Prepares the lower bar and its two lines for a new level. levelDone() hid them after the
// previous one, so they are made visible again here.
void frm_COMDownload::levelStart(const Ref<stavik::cls_ProcessLevel>& l) {
  if (!l || !running_) return;
  steps({[&] { label("lab_ProcFile").setCaption(l->TEXT); },
         [&] {
           bar("bar_Download").letValueMin(0);
           bar("bar_Download").letValueMax(currentSize_);
           bar("bar_Download").letValueCur(0);
         },
         [&] { label("lab_ProcDetail").setCaption(""); }, [&] { label("lab_ProcDetail").setVisible(true); },
         [&] { label("lab_ProcFile").setVisible(true); }, [&] { bar("bar_Download").setVisible(true); }});
}

void frm_COMDownload::levelUpdate(const Ref<stavik::cls_ProcessLevel>& l) {
  if (!l || !running_) return;
  const auto file = mdl_CoreDevWrapper::hFile();
  // done_ covers the finished rows and VALUE the current file: with 2000 done and 500 received the
  // total bar stands at 2500. run() adds the file's size to done_ only after the transfer.
  steps({[&] { bar("bar_Download").letValueCur(l->VALUE); }, [&] { bar("bar_Total").letValueCur(done_ + l->VALUE); },
         [&] {
           const std::string t = (internet_ ? "Download von " : "Installation von ") + currentName_;
           // Updates can come often; the caption is set only when it changes, which spares
           // needless repainting.
           if (label("lab_ProcFile").Caption() != t) label("lab_ProcFile").setCaption(t);
         },
         [&] {
           std::string t;
           // Until the first bytes arrive the level's own text and details are shown, afterwards
           // the amount received.
           if (l->VALUE > 0) t = file->SIZEFORMAT(l->VALUE) + (internet_ ? " empfangen" : " kopiert");
           else t = l->TEXT + " " + l->DETAILS;
           if (label("lab_ProcDetail").Caption() != t) label("lab_ProcDetail").setCaption(t);
         }});
}

// Hides the lines of the finished level; the total bar stays in view, and the next levelStart()
// brings the others back.
void frm_COMDownload::levelDone() {
  if (!running_) return;
  steps({[&] { label("lab_ProcFile").setVisible(false); }, [&] { bar("bar_Download").setVisible(false); },
         [&] { label("lab_ProcDetail").setVisible(false); }});
}

}  // namespace zrv::gorvan
