/*
 * Builds the update assistant from a text description and leads the user through a search and up
 * to three updates in fixed order: the core components, an interface application and the program
 * itself. The search fetches the newest tags, compares build numbers and decides which steps are
 * needed; the layout then shows their frames, and each finished step reveals the button of the
 * next. A step downloads its file with a signature, checks both against the tag, starts the
 * program and waits for it to end. The installed program's tag must be set before the search.
 * While work runs, an abort only raises a flag, and the running method closes the form when it
 * regains control.
 */
#include "dialogs/transfers/frm_DialogUpdate.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "classlib/app/cls_Core.h"
#include "classlib/app/cls_CoreVersion.h"
#include "classlib/app/cls_Process.h"
#include "classlib/components/cls_AppUpdateTag.h"
#include "classlib/core/Signature.h"
#include "classlib/internet/cls_InternetHTTP.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Fadebar.h"
#include "controls/buttons/ctl_Percent.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/transfers/mdl_TransferText.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Process.h"
#include "platform/TempFile.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace updateform {

// Ends with a blank because search() appends kConnectionHint directly.
constexpr const char* kNoInfo =
    "Es konnten keine Update-Informationen aus dem Internet empfangen werden! ";
// Stops inside an open quotation; search() adds the application's name, the closing quote and the
// rest of the sentence. The literal is split after \xFC because a hex escape takes in all hex
// digits that follow it: written in one piece, the b of "ber" would become part of the escape. The
// other texts split before a to f for the same reason.
constexpr const char* kNoInfoInterface = "Es konnten keine Update-Informationen aus dem Internet \xFC" "ber die Anwendung '";
constexpr const char* kNoInfoCore =
    "Es konnten keine Update-Informationen aus dem Internet \xFC" "ber die Talvor Rivi Dadudavado empfangen werden! ";
constexpr const char* kConnectionHint =
    "Stellen Sie sicher, da\xDF eine Internetverbindung besteht und Sie - falls Sie eine Firewall verwenden - diese "
    "angewiesen haben, einen Zugriff auf das Internet zu erlauben. Es werden keine pers\xF6nlichen Daten in "
    "irgendeiner Form \xFC" "bertragen!";
constexpr const char* kCurrent = "Ihre Version ist aktuell. Es ist keine neuere Version verf\xFC" "gbar.";
constexpr const char* kCoreNotOffered =
    "Die Version der Talvor Rivi Dadudavado die f\xFCr das Update ben\xF6tigt werden ist noch nicht offiziell im "
    "Internet freigegeben. Versuchen Sie es in ein paar Tagen erneut!";
constexpr const char* kVisitMaker =
    "Wollen Sie jetzt die Website des Herstellers besuchen um das Update eventuell manuell herunterzuladen?";
constexpr const char* kDownloadQuestion =
    "Das Update konnte nicht automatisch heruntergeladen werden. Soll jetzt die Website des Herstellers ge\xF6" "ffnet "
    "werden, so da\xDF Sie das Update manuell herunterladen k\xF6nnen?";
constexpr const char* kInstallQuestion =
    "Das Update konnte nicht installiert werden. Soll jetzt die Website des Herstellers ge\xF6" "ffnet werden, so "
    "da\xDF Sie das Update manuell herunterladen k\xF6nnen?";
constexpr const char* kQuestionTitle = "Download unterbrochen";
constexpr const char* kQuestionIcon = "Ico\\32\\Computer\\Signs\\Abort.ico";
constexpr const char* kInstalled =
    "Das Update wurde erfolgreich installiert! Sie m\xFCssen Ihren Rechner neu starten, damit die \xC4nderungen "
    "wirksam werden!";
constexpr const char* kStarting = "Installationsprogramm wird gestartet...";
constexpr const char* kHelp =
    "Mit Hilfe dieses Assistenten k\xF6nnen Sie schnell und leicht im Internet nach Programmupdates suchen und diese "
    "installieren. Je nach Alter der installierten Version k\xF6nnen dabei mehrere einfache Update-Schritte "
    "notwendig sein - dieser Assistent hilft Ihnen durch die Installation";
// The CONFIRM answer that counts as yes; anything else is treated as a refusal.
constexpr int32_t kYes = 6;
constexpr int16_t kHourglass = 11;

// Writes one Label block of the form description, with each line indented below its parent. The
// caption goes between quotation marks as it is, so it must hold neither a quotation mark nor a
// line break. Alignment and the bold font are written only when they differ from the defaults.
std::string label(const std::string& name, int left, int top, int width, int height, const std::string& caption,
                  const char* indent, bool bold = false, int alignment = 0) {
  std::string s = std::string(indent) + "Begin Label " + name + "\n";
  const std::string in = std::string(indent) + "  ";
  s += in + "Left = " + std::to_string(left) + "\n" + in + "Top = " + std::to_string(top) + "\n" + in + "Width = " +
       std::to_string(width) + "\n" + in + "Height = " + std::to_string(height) + "\n";
  if (alignment != 0) s += in + "Alignment = " + std::to_string(alignment) + "\n";
  s += in + "BackStyle = 0\n" + in + "WordWrap = True\n" + in + "UseMnemonic = False\n";
  if (bold) s += in + "Font = font(\"Tahoma\", 8.25, 700, False, False, False, 0)\n";
  return s + in + "Caption = \"" + caption + "\"\n" + indent + "End\n";
}

// The progress panel over a step: placed in the frame's twips, its own content in pixels.
std::string downloadPanel(int index, int height) {
  // The number ends all three names, so index 1 gives frm_Download1, bar_Download1 and
  // lab_DownloadSize1. The accessors downloadPanel(), downloadBar() and downloadSize() build the
  // same names, so a change here must be made there too.
  const std::string i = std::to_string(index);
  return "    Begin ZRV_Kavrin.ctl_Pannel frm_Download" + i +
         "\n      Left = 120\n      Top = 360\n      Width = 7575\n      Height = " + std::to_string(height) +
         "\n      Visible = False\n"
         "      Begin ZRV_Kavrin.ctl_Percent bar_Download" + i +
         "\n        Left = 8\n        Top = 40\n        Width = 489\n        Height = 20\n      End\n" +
         label("lab_DownloadSize" + i, 8, 68, 489, 16, "0 kb", "      ", false, 2) +
         "    End\n";
}

// A step frame: its text, the value rows (caption and value label), its button, done image and
// download panel.
std::string step(const char* frame, int height, const std::vector<std::pair<const char*, const char*>>& rows,
                 const char* but, const char* done, int index) {
  // All step frames start hidden at the same place, over the search frame's position.
  // layoutSteps() moves the needed ones below each other before showing them.
  std::string s = "  Begin ZRV_Kavrin.ctl_Frame " + std::string(frame) +
                  "\n    Left = 120\n    Top = 900\n    Width = 7815\n    Height = " + std::to_string(height) +
                  "\n    Visible = False\n";
  // Created empty; Form_Load() finds the label by this suffix and gives it its text.
  s += label(std::string(frame) + "_Text", 120, 360, 5940, 600, "", "    ");
  int top = 1000;
  int n = 0;
  for (const auto& [caption, value] : rows) {
    // Captions get running names because nothing looks them up later, while the value label keeps
    // the caller's name so that fillValues() can reach it.
    s += label(std::string(frame) + "_Caption" + std::to_string(++n), 120, top, 2520, 210, caption, "    ", true);
    s += label(value, 2760, top, 3240, 210, "----", "    ");
    // Rows start at 1000 and follow every 210 twips. Five rows, as in frm_Interface, end at 1000 +
    // 5 * 210 = 2050, just inside its height of 2115; a sixth would need a higher frame.
    top += 210;
  }
  s += "    Begin ZRV_Kavrin.ctl_Button " + std::string(but) +
       "\n      Left = 6225\n      Top = 1080\n      Width = 1350\n      Height = 375\n      Visible = False\n    End\n";
  s += "    Begin Image " + std::string(done) +
       "\n      Left = 6660\n      Top = 420\n      Width = 480\n      Height = 480\n      Visible = False\n    End\n";
  // The panel starts 360 below the frame's top, so subtracting 480 leaves a margin of 120 at the
  // bottom: a frame of 2115 gets a panel of 1635 that ends at 1995.
  s += downloadPanel(index, height - 480);
  return s + "  End\n";
}

// The search frame is written out here because it has a fade bar in place of a percent bar and no
// value rows; the three update frames come from step().
std::string design() {
  std::string d =
      "ZRVFORM 1\nBegin Form frm_DialogUpdate\n  Caption = \"Auf Updates pr\xFC" "fen\"\n  BorderStyle = 3\n"
      "  MinButton = False\n  MaxButton = False\n  ShowInTaskbar = False\n  BackColor = &H80000005&\n"
      "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n  Width = 9525\n  Height = 9120\n"
      "  Begin ZRV_Kavrin.ctl_Title ctl_Title1\n    Left = 0\n    Top = 0\n    Width = 9540\n    Height = 750\n  End\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar bar_Status\n    Align = 2\n    Height = 120\n  End\n"
      "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n    Align = 4\n    Width = 1455\n  End\n"
      "  Begin ZRV_Kavrin.ctl_Frame frm_Search\n    Left = 120\n    Top = 900\n    Width = 7815\n    Height = 1515\n";
  d += label("Label1", 120, 360, 5940, 1020,
             "Klicken Sie auf 'Start' um nach im Internet nach einer neuen Version des Programms suchen zu lassen. "
             "Dabei wird auch \xFC" "berpr\xFC" "ft, ob eventuell Systemdateien oder andere Komponenten aktualisiert "
             "werden m\xFCssen. Danach wird angezeigt, welche Schritte f\xFCr das Update notwendig sind.",
             "    ");
  d += "    Begin ZRV_Kavrin.ctl_Button but_Search\n      Left = 6225\n      Top = 960\n      Width = 1350\n"
       "      Height = 375\n    End\n"
       "    Begin Image img_SearchDone\n      Left = 6660\n      Top = 420\n      Width = 480\n      Height = 480\n"
       "      Visible = False\n    End\n"
       "    Begin ZRV_Kavrin.ctl_Pannel frm_UpdateCheck\n      Left = 120\n      Top = 360\n      Width = 7575\n"
       "      Height = 1035\n      Visible = False\n"
       "      Begin ZRV_Kavrin.ctl_Fadebar ctl_Fadebar1\n        Left = 8\n        Top = 40\n        Width = 489\n"
       "        Height = 16\n      End\n    End\n  End\n";
  // The last argument numbers the step: 0 core, 1 interface, 2 program. runStep() uses the same
  // numbers for its buttons and tags, and progress() uses them to find the bar, so the order must
  // agree in all of these places.
  d += step("frm_Core", 2115,
            {{"Aktuelle Version:", "lab_CoreVersion"},
             {"Ben\xF6tigt f\xFCr das Update:", "lab_CoreNeeded"},
             {"Im Internet verf\xFC" "gbar:", "lab_CoreAvailable"},
             {"Gr\xF6\xDF" "e des Downloads:", "lab_CoreSize"}},
            "but_Core", "img_CoreDone", 0);
  d += step("frm_Interface", 2115,
            {{"Zus\xE4tzlich ben\xF6tigt:", "lab_InterfaceName"},
             {"Aktuelle Version:", "lab_InterfaceVersion"},
             {"Ben\xF6tigt f\xFCr das Update:", "lab_InterfaceNeeded"},
             {"Im Internet verf\xFC" "gbar:", "lab_InterfaceAvailable"},
             {"Gr\xF6\xDF" "e des Downloads:", "lab_InterfaceSize"}},
            "but_Interface", "img_InterfaceDone", 1);
  d += step("frm_Update", 1935,
            {{"Aktuelle Version:", "lab_UpdateVersion"},
             {"Im Internet verf\xFC" "gbar:", "lab_UpdateAvailable"},
             {"Gr\xF6\xDF" "e des Downloads:", "lab_UpdateSize"}},
            "but_Update", "img_UpdateDone", 2);
  d += "End\n";
  return mdl_TransferText::hCrLf(d);
}

// Only the side effect of the initialiser matters: it enters the form's name together with a
// function that makes a new instance on each call.
[[maybe_unused]] const bool kUpdateRegistered =
    registerForm("frm_DialogUpdate", [] { return ObjectRef(make<frm_DialogUpdate>()); });

// Gives null both for a null object and for one of another class, so callers test the result
// before they read a tag.
Ref<stavik::cls_AppUpdateTag> tagOf(const ObjectRef& o) { return std::dynamic_pointer_cast<stavik::cls_AppUpdateTag>(o); }

bool webAddress(const std::string& a) {
  const std::string l = lower(a);
  return l.rfind("http://", 0) == 0 || l.rfind("https://", 0) == 0;
}

}  // namespace updateform

// Publishes by name what a caller needs: the two tags go in before the search, and OK comes out
// once the form has closed.
ZRV_CLASS(frm_DialogUpdate, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.field("OK", &frm_DialogUpdate::OK);
  c.propSet("UPDATETAG", &frm_DialogUpdate::UPDATETAG, &frm_DialogUpdate::setUPDATETAG);
  c.propSet("INTERFACETAG", &frm_DialogUpdate::INTERFACETAG, &frm_DialogUpdate::setINTERFACETAG);
}

frm_DialogUpdate::frm_DialogUpdate() : DialogForm(updateform::design()) {}

// Uses the same function as the constructor, so the description handed out is the one the form is
// built from.
std::string frm_DialogUpdate::description() { return updateform::design(); }

kavrin::ctl_Frame& frm_DialogUpdate::frame(const std::string& pName) { return control<kavrin::ctl_Frame>(pName); }
kavrin::ctl_Button& frm_DialogUpdate::button(const std::string& pName) { return control<kavrin::ctl_Button>(pName); }
forms::Image& frm_DialogUpdate::image(const std::string& pName) { return control<forms::Image>(pName); }
forms::Label& frm_DialogUpdate::value(const std::string& pName) { return control<forms::Label>(pName); }
// The index must be 0 to 2, the numbers design() gave the panels; this holds for the two accessors
// below as well.
kavrin::ctl_Pannel& frm_DialogUpdate::downloadPanel(int16_t i) { return control<kavrin::ctl_Pannel>("frm_Download" + std::to_string(i)); }
kavrin::ctl_Percent& frm_DialogUpdate::downloadBar(int16_t i) { return control<kavrin::ctl_Percent>("bar_Download" + std::to_string(i)); }
forms::Label& frm_DialogUpdate::downloadSize(int16_t i) { return control<forms::Label>("lab_DownloadSize" + std::to_string(i)); }
kavrin::ctl_Pannel& frm_DialogUpdate::frm_UpdateCheck() { return control<kavrin::ctl_Pannel>("frm_UpdateCheck"); }
kavrin::ctl_CmdBar& frm_DialogUpdate::bar_Buttons() { return control<kavrin::ctl_CmdBar>("bar_Buttons"); }

// Attaches handlers by the control's name, so a button renamed in design() loses its action unless
// it is renamed here as well. Controls other than the command bar and the buttons are passed over.
void frm_DialogUpdate::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* b = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) {
      handle(b->ClickButton, [this](std::string& pButton) {
        // Translates the button into a command string, so the bar takes the same path through
        // command() as cancelUnanswered().
        if (isCommand(pButton, "ABORT")) command("DIALOG.ABORT();");
        if (isCommand(pButton, "HELP")) command("DIALOG.HELP();");
      });
    }
    return;
  }
  auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl);
  if (b == nullptr) return;
  if (name == "but_Search") handle(b->Clicked, [this] { search(); });
  if (name == "but_Core") handle(b->Clicked, [this] { runStep(0); });
  if (name == "but_Interface") handle(b->Clicked, [this] { runStep(1); });
  if (name == "but_Update") handle(b->Clicked, [this] { runStep(2); });
}

void frm_DialogUpdate::Form_Load() {
  using namespace updateform;
  // Clears what an earlier showing may have left behind; a leftover closing_ or busy_ would make
  // search() and runStep() return at once.
  closing_ = false;
  busy_ = false;
  abortRequested_ = false;
  coreBuildNeeded_ = 0;
  coreUpdate_ = false;
  interfaceUpdate_ = false;
  // All three tags exist from here on, even for steps that turn out not to be needed. fillValues()
  // and the comparisons in search() read them without a null test.
  appTag_ = make<stavik::cls_AppUpdateTag>();
  interfaceNew_ = make<stavik::cls_AppUpdateTag>();
  coreTag_ = make<stavik::cls_AppUpdateTag>();
  // 1. The progress object of every download.
  process_ = make<stavik::cls_Process>();
  // The handler holds the form only weakly. The form owns the process object, so a strong
  // reference would tie the two in a cycle and keep both alive; progress that arrives after the
  // form is gone is dropped.
  WeakLink<frm_DialogUpdate> me(selfAs<frm_DialogUpdate>());
  handle(process_->LEVELUPDATE, [me](const Ref<stavik::cls_ProcessLevel>& pLevel) {
    if (const auto f = me.get()) f->progress(pLevel);
  });
  steps({
      [&] {
        kavrin::ctl_CmdBar& b = bar_Buttons();
        // Only abort and help are offered, since each step is started by the button in its own
        // frame.
        b.letbutOk(false);
        b.letbutPrev(false);
        b.letbutNext(false);
        b.letbutAbort(true);
        b.letbutHelp(true);
        b.letStyle(kavrin::ID_CmdBar_Sidebar);
      },
      [&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); },
      [&] {
        auto& t = control<kavrin::ctl_Title>("ctl_Title1");
        t.letTitle("Auf Updates pr\xFC" "fen");
        t.letTEXT("Die folgenden Schritte sind notwendig um das Programm auf den aktuellen Stand zu bringen:");
        t.letPICTUREICON("Ico\\32\\Computer\\Install\\App update.ico");
      },
      [&] {
        frame("frm_Search").letTEXT("1. Nach neuster Version suchen");
        frame("frm_Search").letPICTUREICON("Ico\\20\\Computer\\Internet\\Internet.ico#ico\\20\\overlay\\search.ico");
      },
      [&] {
        button("but_Search").letTEXT("Start!");
        button("but_Search").letPICTUREICON("Ico\\20\\Computer\\Signs\\Next.ico");
      },
      [&] { frm_UpdateCheck().letTEXT("Pr\xFC" "fe auf Updates! Bitte warten"); },
      [&] { control<forms::Control>("ctl_Fadebar1").setVisible(false); },
      [&] {
        for (const char* f : {"frm_Search", "frm_Core", "frm_Interface", "frm_Update"})
          frame(f).letFrameMode(kavrin::ID_FrameMode_Titlebar);
      },
      [&] {
        // The numbers 2 to 4 in these titles are provisional: layoutSteps() writes them anew once
        // it is known which steps are shown.
        frame("frm_Core").letTEXT("2. Talvor Rivi Dadudavado aktualisieren");
        frame("frm_Core").letPICTUREICON("Ico\\20\\Computer\\Software\\Quorvel.ico");
        value("frm_Core_Text").setCaption(
            "Die im Internet verf\xFC" "gbare neue Programmversion erfordert auch eine neuere Version der Talvor Rivi "
            "Dadudavado - einer Sammlung wichtiger Systemdateien. Damit Sie die Software aktualisieren k\xF6nnen "
            "m\xFCssen daher zuerst die Rivi Dadudavado aktualisiert werden. Klicken Sie auf 'Update' um dies jetzt zu "
            "tun.");
      },
      [&] {
        frame("frm_Interface").letTEXT("3. Zus\xE4tzliches Update");
        frame("frm_Interface").letPICTUREICON("Ico\\20\\Computer\\Signs\\Data.ico");
        value("frm_Interface_Text").setCaption(
            "Das verf\xFC" "gbare Update ben\xF6tigt au\xDF" "erdem eine neuere Version der unten genannten Anwendung, "
            "um arbeiten zu k\xF6nnen. Klicken Sie auf 'Update!' um diese Anwendung jetzt zu aktualisieren.");
      },
      [&] {
        frame("frm_Update").letTEXT("4. Programm aktualisieren");
        frame("frm_Update").letPICTUREICON("Ico\\20\\Computer\\Signs\\Update.ico");
        value("frm_Update_Text").setCaption(
            "Jetzt kann die eigentliche Software auf den aktuellen Stand gebracht werden. Unten finden Sie nochmals "
            "die Zusammenfassung \xFC" "ber die aktuelle und verf\xFC" "gbare Version. Klicken Sie auf 'Update!' um die "
            "neue Version jetzt herunterzuladen.");
      },
      [&] {
        for (const char* b : {"but_Core", "but_Interface", "but_Update"}) {
          button(b).letTEXT("Update!");
          button(b).letPICTUREICON("Ico\\20\\Computer\\Signs\\Update.ico");
        }
      },
      [&] {
        for (int16_t i = 0; i < 3; ++i) {
          downloadPanel(i).letTEXT("Download l\xE4uft! Bitte warten!");
          // A starting range only; progress() replaces it with the limits the running download
          // reports.
          downloadBar(i).letValueMin(0);
          downloadBar(i).letValueMax(100);
        }
      },
      [&] {
        // The picture is fetched once and shared by the four done images, which stay hidden until
        // their step has finished.
        const auto ok = mdl_CoreDevWrapper::hResource()->ITEM("Ico\\32\\Computer\\Signs\\Ok.ico", 0, false, true);
        for (const char* i : {"img_SearchDone", "img_CoreDone", "img_InterfaceDone", "img_UpdateDone"})
          image(i).setPicture(ok.toObject());
      },
      // 2. Only the search step shows.
      [&] {
        const auto& f = frame("frm_Search");
        // The outer height less the inner height is what title bar and borders take up. It has to
        // be added because the sum of the controls covers only the inside: 900 + 1515 for the
        // frame, then the status bar and five pixels of space.
        const float border = Height() - ScaleHeight();
        setHeight(f.Top() + f.Height() + control<forms::Control>("bar_Status").Height() + pixelsY(5) + border);
      },
      // 3. Centred on the screen.
      [&] {
        const auto screen = forms::screenObject();
        setLeft((screen->Width() - Width()) / 2);
        setTop((screen->Height() - Height()) / 2);
      },
      // 4. The caption names the application.
      [&] {
        // Without a tag the caption from the description stays.
        if (const auto t = tagOf(updateTag_)) setCaption(t->NAME + " aktualisieren");
      },
      // 5. The panels' width.
      [&] {
        frm_UpdateCheck().setWidth(7575);
        for (int16_t i = 0; i < 3; ++i) downloadPanel(i).setWidth(7575);
      },
  });
}

// Answers 0 when the core has no usable tag, and any positive core requirement then counts as an
// update.
int32_t frm_DialogUpdate::installedCoreBuild() {
  const auto tag = updateform::tagOf(mdl_CoreDevWrapper::hCore()->VERSION()->UPDATETAG());
  return tag ? tag->BUILD : 0;
}

// Restores the look of the first step for another try. It leaves busy_ alone, so the caller must
// clear it or the button would do nothing.
void frm_DialogUpdate::showSearchAgain() {
  steps({[&] { frm_UpdateCheck().setVisible(false); },
         [&] { control<forms::Control>("ctl_Fadebar1").setVisible(false); },
         [&] { button("but_Search").setVisible(true); }});
}

// Works out which steps are needed by fetching up to three tags: first the program's, since it
// names the builds it requires, then the interface's, which may raise the core requirement, and
// last the core's. After each stage an abort raised in the meantime ends the search.
void frm_DialogUpdate::search() {
  using namespace updateform;
  const auto installed = tagOf(updateTag_);
  // A click is ignored while work is running or the form is closing, and also when there is no
  // installed tag to compare with.
  if (closing_ || busy_ || !installed) return;
  // 1.
  busy_ = true;
  // Read once per search, so the comparisons and the value shown later rest on the same number.
  coreBuild_ = installedCoreBuild();
  steps({[&] { button("but_Search").setVisible(false); }, [&] { frm_UpdateCheck().setVisible(true); },
         [&] { control<forms::Control>("ctl_Fadebar1").setVisible(true); },
         [&] { control<kavrin::ctl_Fadebar>("ctl_Fadebar1").letAnimated(true); }});
  const auto dialog = mdl_CoreDevWrapper::hDialog();
  // The common end of a failed fetch. An aborted search closes without a message; otherwise the
  // user sees the error, may go to the maker's page, and failing that gets the search button back.
  const auto failedFetch = [&](const std::string& message, const std::string& page) {
    if (abortRequested_) return closeWithoutResult();
    dialog->ERRMSG(message);
    // True means the form has already been closed, so its controls must not be touched any more.
    if (offerPage(page)) return;
    showSearchAgain();
    busy_ = false;
    // An abort given while the messages were open could only set the flag because busy_ was still
    // true; it is carried out here.
    if (abortRequested_) closeWithoutResult();
  };
  // 2. The newest application tag.
  if (!appTag_->GETNEWTAG(installed->TAGURL) || closing_)
    return failedFetch(std::string(kNoInfo) + kConnectionHint, installed->UPDATEURL);
  // 3.
  if (abortRequested_) return closeWithoutResult();
  // 4.
  if (appTag_->BUILD <= installed->BUILD) {
    dialog->DONE(kCurrent);
    return closeWithoutResult();
  }
  // 5. The core the application needs.
  if (appTag_->NEEDCORE > coreBuild_) {
    coreUpdate_ = true;
    coreBuildNeeded_ = appTag_->NEEDCORE;
  }
  // 6. The interface application.
  const auto interfaceTag = tagOf(interfaceTag_);
  // An interface step needs three things: a tag from the caller, a requirement that is not
  // negative, and a required build above the installed one.
  if (interfaceTag && appTag_->NEEDINTERFACE >= 0 && appTag_->NEEDINTERFACE > interfaceTag->BUILD) {
    interfaceUpdate_ = true;
    if (!interfaceNew_->GETNEWTAG(interfaceTag->TAGURL) || closing_) {
      return failedFetch(std::string(kNoInfoInterface) + interfaceTag->NAME + "' empfangen werden! " + kConnectionHint,
                         interfaceTag->UPDATEURL);
    }
    // The newer interface may itself need a newer core than the program does, and the higher
    // demand wins. With core 40 installed, a program needing 45 and an interface needing 50,
    // coreBuildNeeded_ goes from 45 to 50; an interface needing 42 would leave it at 45.
    if (interfaceNew_->NEEDCORE > coreBuild_) {
      coreUpdate_ = true;
      if (interfaceNew_->NEEDCORE > coreBuildNeeded_) coreBuildNeeded_ = interfaceNew_->NEEDCORE;
    }
  }
  // 7.
  if (abortRequested_) return closeWithoutResult();
  // 8. The core components' newest tag.
  if (coreUpdate_) {
    const auto core = tagOf(mdl_CoreDevWrapper::hCore()->VERSION()->UPDATETAG());
    const std::string tagUrl = core ? core->TAGURL : std::string();
    const std::string page = core ? core->UPDATEURL : std::string();
    if (!coreTag_->GETNEWTAG(tagUrl) || closing_) {
      if (abortRequested_) return closeWithoutResult();
      dialog->ERRMSG(std::string(kNoInfoCore) + kConnectionHint);
      // The maker's page is offered here even without an address: nothing opens then.
      if (dialog->CONFIRM(kVisitMaker, "") == kYes) {
        openPage(page);
        // The form closes after a yes whether or not a page could be opened, since openPage()
        // reports no failure.
        return closeWithoutResult();
      }
      showSearchAgain();
      busy_ = false;
      return;
    }
  }
  // 9. The needed core build is not offered yet.
  if (coreTag_->BUILD < coreBuildNeeded_) {
    dialog->ERRMSG(kCoreNotOffered);
    return closeWithoutResult();
  }
  // 10.
  layoutSteps();
  if (abortRequested_) return closeWithoutResult();
  // Only the first needed step gets its button. The others appear one by one in runStep(), which
  // keeps the user from updating the program before the parts it depends on.
  const char* first = coreUpdate_ ? "but_Core" : interfaceUpdate_ ? "but_Interface" : "but_Update";
  steps({[&] { button(first).setVisible(true); }, [&] { button(first).SetFocus(); },
         [&] { image("img_SearchDone").setVisible(true); }});
  // Cleared last, because runStep() refuses to start as long as it is set.
  busy_ = false;
}

// Stacks the needed frames under the search frame, numbers them and fits the window to them. It
// needs the results of search(), as it reads both update flags and the fetched tags.
void frm_DialogUpdate::layoutSteps() {
  steps({[&] { button("but_Search").setVisible(false); }, [&] { frm_UpdateCheck().setVisible(false); },
         [&] { control<forms::Control>("ctl_Fadebar1").setVisible(false); },
         [&] { control<kavrin::ctl_Fadebar>("ctl_Fadebar1").letAnimated(false); }});
  const auto& search = frame("frm_Search");
  float y = search.Top() + search.Height() + pixelsY(5);
  // The search frame is number 1. If only the interface is needed, it becomes 2 and the program 3;
  // with neither extra step the program is 2.
  int n = 2;
  fillValues();
  // Holds y and n by reference, so each call leaves the position and number for the next frame.
  // The title is built before the call and therefore still carries the number from before the
  // increment.
  const auto place = [&](const char* name, const std::string& text) {
    kavrin::ctl_Frame& f = frame(name);
    steps({[&] { f.letTEXT(text); }});
    f.setTop(y);
    f.setVisible(true);
    y += f.Height() + pixelsY(5);
    ++n;
  };
  if (coreUpdate_) place("frm_Core", std::to_string(n) + ". Talvor Rivi Dadudavado aktualisieren");
  if (interfaceUpdate_) place("frm_Interface", std::to_string(n) + ". " + interfaceNew_->NAME + " aktualisieren");
  place("frm_Update", std::to_string(n) + ". " + appTag_->NAME + " aktualisieren");
  // The program's frame is placed last in every case, so its lower edge decides the window's
  // height.
  const auto& last = frame("frm_Update");
  const float border = Height() - ScaleHeight();
  setHeight(last.Top() + last.Height() + control<forms::Control>("bar_Status").Height() + pixelsY(5) + border);
  // Centred again because the window has grown since Form_Load() placed it.
  const auto screen = forms::screenObject();
  setLeft((screen->Width() - Width()) / 2);
  setTop((screen->Height() - Height()) / 2);
}

// Fills the labels of all three frames, including those that stay hidden, so it needs no knowledge
// of which steps were chosen. A missing installed tag shows as build 0.
void frm_DialogUpdate::fillValues() {
  const auto file = mdl_CoreDevWrapper::hFile();
  const auto installed = updateform::tagOf(updateTag_);
  const auto interfaceTag = updateform::tagOf(interfaceTag_);
  const auto set = [&](const char* name, const std::string& text) { steps({[&] { value(name).setCaption(text); }}); };
  set("lab_CoreVersion", std::to_string(coreBuild_));
  set("lab_CoreNeeded", std::to_string(coreBuildNeeded_));
  set("lab_CoreAvailable", std::to_string(coreTag_->BUILD));
  set("lab_CoreSize", file->SIZEFORMAT(coreTag_->SIZE));
  set("lab_InterfaceName", interfaceNew_->NAME);
  set("lab_InterfaceVersion", std::to_string(interfaceTag ? interfaceTag->BUILD : 0));
  set("lab_InterfaceNeeded", std::to_string(appTag_->NEEDINTERFACE));
  set("lab_InterfaceAvailable", std::to_string(interfaceNew_->BUILD));
  set("lab_InterfaceSize", file->SIZEFORMAT(interfaceNew_->SIZE));
  set("lab_UpdateVersion", std::to_string(installed ? installed->BUILD : 0));
  set("lab_UpdateAvailable", std::to_string(appTag_->BUILD));
  set("lab_UpdateSize", file->SIZEFORMAT(appTag_->SIZE));
}

// Runs one step, pIndex being 0 to 2, and decides what follows: the next button after success, or
// the end of the dialog. It must run after search() has filled the tags.
void frm_DialogUpdate::runStep(int pIndex) {
  using namespace updateform;
  if (closing_ || busy_) return;
  const char* buttons[] = {"but_Core", "but_Interface", "but_Update"};
  // Hidden at once, so the step cannot be started twice; a failed step closes the dialog and never
  // brings the button back.
  steps({[&] { button(buttons[pIndex]).setVisible(false); }});
  const Ref<stavik::cls_AppUpdateTag> tags[] = {coreTag_, interfaceNew_, appTag_};
  const bool installed = updateTag(tags[pIndex], static_cast<int16_t>(pIndex));
  // The form may have been closed while the step ran, and its controls are then no longer there to
  // be changed.
  if (closing_ || !loaded()) return;
  // One failed step ends the whole assistant with OK false, even if an earlier step has already
  // installed its part.
  if (!installed) return closeWithoutResult();
  if (pIndex == 0) {
    const char* next = interfaceUpdate_ ? "but_Interface" : "but_Update";
    steps({[&] { image("img_CoreDone").setVisible(true); }, [&] { button(next).setVisible(true); },
           [&] { button(next).SetFocus(); }});
  } else if (pIndex == 1) {
    steps({[&] { image("img_InterfaceDone").setVisible(true); }, [&] { button("but_Update").setVisible(true); },
           [&] { button("but_Update").SetFocus(); }});
  } else {
    steps({[&] { image("img_UpdateDone").setVisible(true); }});
    mdl_CoreDevWrapper::hDialog()->DONE(kInstalled);
    // Only the program's own step reports success. closing_ has to be set before the unload,
    // because Form_QueryUnload() would otherwise take this for a close from outside and reset OK
    // to false.
    OK = true;
    closing_ = true;
    unloadForm(forms::vbFormCode);
  }
}

// Downloads, checks and starts the file of one tag. True means that the started program ended with
// exit code 0 and no abort came in between; each other outcome gives false, on which runStep()
// closes the form if that has not happened yet.
bool frm_DialogUpdate::updateTag(const Ref<stavik::cls_AppUpdateTag>& pTag, int16_t pIndex) {
  using namespace updateform;
  // 1.
  busy_ = true;
  const auto dialog = mdl_CoreDevWrapper::hDialog();
  // 2. Nothing to download: the maker's page is all there is.
  if (pTag->DOWNLOADURL.empty()) {
    if (dialog->CONFIRM(kDownloadQuestion, kQuestionTitle, Variant(std::string(kQuestionIcon))) == kYes)
      openPage(pTag->UPDATEURL);
    busy_ = false;
    return false;
  }
  // 3. The local file in the user's private temporary folder.
  const std::string url = pTag->DOWNLOADURL;
  // Takes what follows the last slash, so an address ending in "/files/setup.exe" gives
  // "setup.exe"; an address without a slash is used whole.
  const size_t slash = url.rfind('/');
  const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  // The name comes from the tag and is about to become part of a local path, so it is tested
  // before any file is touched. The empty path tells failedDownload() that there is nothing to
  // delete.
  if (!mdl_TransferText::hIsSafeLocalName(name)) return failedDownload(pTag, "", false);
  std::string folder;
  try {
    folder = temp::folder().host;
  } catch (const std::exception&) {
    return failedDownload(pTag, "", false);
  }
  std::string local = name;
  {
    std::error_code e;
    // Clears a leftover of the same name. A failure is ignored here because the loop below then
    // finds the name taken and moves on to another.
    std::filesystem::remove(folder + local, e);
    const std::string ext = mdl_TransferText::hPostfix(name);
    const std::string stem = mdl_TransferText::hNoPostfix(name);
    // Looks for a free name: if setup.exe is taken, setup-1.exe is tried, then setup-2.exe.
    // symlink_status does not follow links, so even a link pointing nowhere counts as taken. A
    // status that cannot be read also counts as taken, and the limit of 1000 ends the search in
    // that case too.
    for (int k = 1; std::filesystem::symlink_status(folder + local, e).type() != std::filesystem::file_type::not_found;
         ++k) {
      local = stem + "-" + std::to_string(k) + (ext.empty() ? "" : "." + ext);
      if (k > 1000) return failedDownload(pTag, "", false);
    }
  }
  const std::string host = folder + local;
  // The same file in two notations: the host path is for the file system calls and for starting
  // the program, the Windows path for the class library's download and checks.
  const std::string windows = path::toWindows(host);
  // 4.
  downloadIndex_ = pIndex;
  // progress() writes to the bar chosen by downloadIndex_, so the index has to be set before the
  // download begins.
  steps({[&] { downloadBar(pIndex).letValueCur(0); }, [&] { downloadPanel(pIndex).setVisible(true); },
         [&] { setMousePointer(kHourglass); }});
  // 5. The download, and its signature from the same source.
  const auto http = stavik::mdl_Global::hInternetHTTP();
  // Passing process_ links the download to the form: its level events move the bar, and setting
  // ABORT on it is how a user's abort reaches the transfer.
  bool fetched = http->DOWNLOAD(url, windows, pTag->USERNAME, pTag->PASSWORD, false, process_);
  // The signature is fetched only after a complete download. It has no process object, so it does
  // not move the bar a second time.
  if (fetched && !process_->ABORT())
    fetched = http->DOWNLOAD(url + ".minisig", windows + ".minisig", pTag->USERNAME, pTag->PASSWORD, false, nullptr);
  steps({[&] { setMousePointer(0); }});
  if (closing_ && !abortRequested_) abortRequested_ = true;
  // 6. Failed.
  if (!fetched || process_->ABORT()) return failedDownload(pTag, host, false);
  // 7. Checked against the tag and the signature.
  steps({[&] { downloadPanel(pIndex).setVisible(false); }});
  const auto file = mdl_CoreDevWrapper::hFile();
  // The checks run in turn and stop at the first failure. A size or CRC of 0 in the tag means
  // there is nothing to compare and that check is skipped, but the signature is required in every
  // case: with both at 0 it alone decides.
  bool verified = true;
  if (pTag->SIZE > 0 && file->SIZE(windows) != pTag->SIZE) verified = false;
  if (verified && pTag->CRC != 0 && file->CRC(windows) != pTag->CRC) verified = false;
  if (verified && !stavik::signature::checkFile(windows).valid()) verified = false;
  if (!verified) return failedDownload(pTag, host, false);
  // 8. Started.
  const bool installed = handleDownload(host, pTag);
  busy_ = false;
  // An abort during the installation closes the form and gives false even if the program ended
  // well. runStep() then finds closing_ set and leaves the controls alone.
  if (abortRequested_) {
    closeWithoutResult();
    return false;
  }
  return installed;
}

// The shared end of all failures after the address test; it returns false so that callers can pass
// the result straight on. pInstall chooses whether the question speaks of installing or
// downloading, and an empty pHostFile means no files are left to remove.
bool frm_DialogUpdate::failedDownload(const Ref<stavik::cls_AppUpdateTag>& pTag, const std::string& pHostFile,
                                      bool pInstall) {
  using namespace updateform;
  // Cleared before the question appears, so that an abort from then on closes the form directly
  // instead of waiting for work that has ended.
  busy_ = false;
  if (!pHostFile.empty()) {
    std::error_code e;
    // The overload with an error code does not throw, so a file that was never written does no
    // harm here.
    std::filesystem::remove(pHostFile, e);
    std::filesystem::remove(pHostFile + ".minisig", e);
  }
  // A user who aborted is not asked about a manual download.
  if (abortRequested_) {
    closeWithoutResult();
    return false;
  }
  steps({[&] { downloadPanel(downloadIndex_).setVisible(false); }});
  const auto dialog = mdl_CoreDevWrapper::hDialog();
  if (dialog->CONFIRM(pInstall ? kInstallQuestion : kDownloadQuestion, kQuestionTitle,
                      Variant(std::string(kQuestionIcon))) == kYes)
    openPage(pTag->UPDATEURL);
  return false;
}

// Starts the checked file and waits for it, with the download panel serving as the notice. It
// takes the host path and removes the files itself, so nothing may use them after it returns.
bool frm_DialogUpdate::handleDownload(const std::string& pHostFile, const Ref<stavik::cls_AppUpdateTag>& pTag) {
  using namespace updateform;
  // 1.
  steps({[&] { setMousePointer(kHourglass); }, [&] { downloadPanel(downloadIndex_).setVisible(true); },
         [&] { downloadBar(downloadIndex_).setVisible(false); }, [&] { downloadSize(downloadIndex_).setCaption(kStarting); }});
  // 2. Only a program of ours is started, by its path, with no arguments and no shell.
  const std::string ext = upper(mdl_TransferText::hPostfix(pHostFile));
  // Stays false for each extension but EXE, in any letter case. Such a file is not started; it is
  // deleted and the user is offered the maker's page.
  bool installed = false;
  if (ext == "EXE") {
    // The owner's execute right is set first, as a freshly downloaded file does not normally have
    // it and could not be started. An exception while starting or waiting counts as a failed
    // installation.
    try {
      ::chmod(pHostFile.c_str(), S_IRUSR | S_IWUSR | S_IXUSR);
      Process child = Process::startHost(pHostFile, {});
      // The files are deleted further down, so the program must have ended by then. An exit code
      // other than 0 counts as not installed.
      installed = child.started() && child.wait() == 0;
    } catch (const std::exception&) {
      installed = false;
    }
  }
  // 3.
  steps({[&] { setMousePointer(0); }, [&] { downloadPanel(downloadIndex_).setVisible(false); },
         [&] { downloadBar(downloadIndex_).setVisible(true); }});
  std::error_code e;
  std::filesystem::remove(pHostFile, e);
  std::filesystem::remove(pHostFile + ".minisig", e);
  // After an abort no question is asked; updateTag() sees the flag and closes the form.
  if (installed || abortRequested_) return installed;
  // The path is empty because the files are already gone.
  return failedDownload(pTag, "", true);
}

// Runs while updateTag() is still inside the download. Events without a level, or for a form no
// longer loaded, are dropped.
void frm_DialogUpdate::progress(const Ref<stavik::cls_ProcessLevel>& pLevel) {
  if (!pLevel || !loaded()) return;
  const int16_t i = downloadIndex_;
  steps({
      [&] {
        // Here and below a value is written only when it has changed, which spares the controls
        // needless updates during frequent events.
        if (downloadSize(i).Caption() != pLevel->DETAILS) downloadSize(i).setCaption(pLevel->DETAILS);
      },
      [&] {
        kavrin::ctl_Percent& b = downloadBar(i);
        // The limits go first so that the value fits them: with a range of 0 to 100 still set, a
        // value of 1500 out of 2048 would lie outside until the new maximum is in place.
        if (b.ValueMin() != pLevel->MIN) b.letValueMin(pLevel->MIN);
        if (b.ValueMax() != pLevel->MAX) b.letValueMax(pLevel->MAX);
        if (b.ValueCur() != pLevel->VALUE) b.letValueCur(pLevel->VALUE);
      },
  });
}

// True means that the user agreed and the form has been closed, so the caller must return at once.
// With an empty address no question is asked.
bool frm_DialogUpdate::offerPage(const std::string& pAddress) {
  if (pAddress.empty()) return false;
  if (mdl_CoreDevWrapper::hDialog()->CONFIRM(updateform::kVisitMaker, "") != updateform::kYes) return false;
  openPage(pAddress);
  closeWithoutResult();
  return true;
}

// Addresses that are not web addresses are ignored without a message, and a failed start is
// swallowed, so callers can go on closing whatever happens here.
void frm_DialogUpdate::openPage(const std::string& pAddress) {
  if (!updateform::webAddress(pAddress)) return;
  try {
    mdl_CoreDevWrapper::hAPI()->FILE()->EXECUTE(static_cast<int32_t>(hWnd()), pAddress);
  } catch (const std::exception&) {
  }
}

// Ends the dialog with OK false. It can be reached more than once on the way out, for example from
// a failed step and again from its caller, so a form already closed and unloaded is left alone.
void frm_DialogUpdate::closeWithoutResult() {
  OK = false;
  if (closing_ && !loaded()) return;
  // Set before the unload so that Form_QueryUnload() lets it pass.
  closing_ = true;
  if (loaded()) unloadForm(forms::vbFormCode);
}

void frm_DialogUpdate::command(const std::string& pCommand) {
  // The whole string is compared in upper case, brackets and semicolon included; unknown commands
  // do nothing.
  const std::string c = upper(pCommand);
  if (c == "DIALOG.ABORT();") {
    if (process_) process_->setABORT(true);
    // Closing now would take the controls away from search() or updateTag(), which are still
    // running further up the call stack. They test the flag and close the form themselves.
    if (busy_) {
      abortRequested_ = true;
      return;
    }
    return closeWithoutResult();
  }
  if (c == "DIALOG.HELP();") mdl_CoreDevWrapper::hDialog()->QUICKHELP(updateform::kHelp);
}

void frm_DialogUpdate::Form_QueryUnload(int16_t& Cancel, int16_t /*UnloadMode*/) {
  // The form's own code set this before unloading, so OK already holds the answer and must not be
  // changed.
  if (closing_) return;
  // Closed from outside (the close box, the system): the abort command's road. Running work keeps
  // the window until it returns.
  OK = false;
  if (process_) process_->setABORT(true);
  if (busy_) {
    abortRequested_ = true;
    // Refuses the unload for now; the running method closes the form later because abortRequested_
    // is set.
    Cancel = 1;
    return;
  }
  closing_ = true;
}

// Behaves like the abort button: during running work it only requests the end and does not close
// the form at once.
void frm_DialogUpdate::cancelUnanswered() { command("DIALOG.ABORT();"); }

}  // namespace zrv::gorvan
