/*
 * Connects a free drive letter to a network path, and lets the user find such a path in a tree of
 * domains, hosts and shares. hConnectDrive shows the connect form modally and returns the drive;
 * its SEARCH command opens a new browse form, whose UNC goes into the path box if its OK is set.
 * The tree loads level by level: a node gets a "DUMMY" child, which hExpandNode swaps for the real
 * entries on the first expansion. The shape of a node's key tells its level, and both hExpandNode
 * and hCheckSelection depend on it.
 */
#include "dialogs/files/frm_DialogNetwork.h"

#include <exception>
#include <vector>

#include "classlib/collections/cls_CollectionValue.h"
#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/collections/cls_CollectionVariant.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/system/cls_FileToolNetwork.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/buttons/ctl_Option.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/chrome/ctl_Title.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/text/ctl_Label.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Text.h"
#include "platform/ThreadExit.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TreeView.h"

namespace zrv::gorvan {

namespace {

// cmb_Drive has style 2, a list without free typing, so a letter can only come from the entries
// Form_Load adds. The control names must match the strings used for the lookups below.
constexpr const char* kNetworkAddDesign = R"(ZRVFORM 1
Begin Form frm_DialogNetworkAdd
  Caption = "Netzwerklaufwerk verbinden"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 1
  BackColor = &H80000005&
  Width = 6375
  Height = 3030
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Side
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_Title ttl_Title
    Left = 0
    Top = 0
    Width = 4905
    Height = 750
  End
  Begin Label lab_Drive
    Left = 240
    Top = 960
    Width = 1635
    Height = 255
    BackStyle = 0
    Caption = "Laufwerksbuchstabe:"
  End
  Begin ComboBox cmb_Drive
    Left = 1920
    Top = 900
    Width = 1095
    Height = 315
    Style = 2
  End
  Begin Label lab_Path
    Left = 240
    Top = 1380
    Width = 1500
    Height = 255
    BackStyle = 0
    Caption = "Netzwerkpfad:"
  End
  Begin TextBox txt_Path
    Left = 1920
    Top = 1320
    Width = 2775
    Height = 315
    Text = "\\"
  End
  Begin ZRV_Kavrin.ctl_Label lab_Search
    Left = 1920
    Top = 1740
    Width = 2775
    Height = 255
  End
  Begin ZRV_Kavrin.ctl_Seperator sep_Line
    Left = 120
    Top = 2100
    Width = 4665
    Height = 30
  End
  Begin ZRV_Kavrin.ctl_Option opt_Restore
    Left = 240
    Top = 2220
    Width = 4455
    Height = 255
  End
  Begin ZRV_Kavrin.ctl_Executor exe_Commands
    Left = 0
    Top = 0
  End
End
)";

// There is no executor on this form, unlike the connect form: connectControl takes the commands
// from bar_Side itself. HideSelection is off so that the chosen node stays marked while another
// control has the focus.
constexpr const char* kNetworkBrowseDesign = R"(ZRVFORM 1
Begin Form frm_DialogNetworkBrowse
  Caption = "Netzwerk durchsuchen"
  BorderStyle = 3
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  StartUpPosition = 1
  BackColor = &H80000005&
  Width = 7455
  Height = 6225
  Begin ZRV_Kavrin.ctl_StatusBar bar_Status
    Align = 2
    Height = 120
  End
  Begin ZRV_Kavrin.ctl_CmdBar bar_Side
    Align = 4
    Width = 1455
  End
  Begin ZRV_Kavrin.ctl_Title ttl_Title
    Left = 0
    Top = 0
    Width = 5985
    Height = 750
  End
  Begin MSComctlLib.TreeView tre_Network
    Left = 120
    Top = 840
    Width = 5715
    Height = 4995
    HideSelection = False
  End
  Begin MSComctlLib.ImageList img_Network
    ImageWidth = 16
    ImageHeight = 16
  End
End
)";

constexpr int16_t kHourglass = 11;
// The three colour bytes are equal, so the order of red and blue does not matter. Used for shares
// whose name ends in "$".
constexpr int32_t kLightGrey = 0xC0C0C0;  // the QB palette's entry 7

// Calls are nested below: an outer one guards a whole loading step, an inner one a single entry,
// so that one bad domain, host or share does not cost the rest of the list. A return inside a step
// leaves only that step, not the method around it.
template <class F>
void netQuietly(F&& step) {
  try {
    step();
  } catch (const std::exception&) {  // a step that fails is skipped
  }
}

void netSideBar(kavrin::ctl_CmdBar& bar) {
  bar.letbutOk(true);
  bar.letbutAbort(true);
  bar.letbutHelp(true);
  bar.letbutPrev(false);
  bar.letbutNext(false);
}

}  // namespace

// ---- connect --------------------------------------------------------------------------------------

ZRV_CLASS(frm_DialogNetworkAdd, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.field("DRIVE", &frm_DialogNetworkAdd::DRIVE);
  c.field("UNC", &frm_DialogNetworkAdd::UNC);
  c.field("OK", &frm_DialogNetworkAdd::OK);
}

frm_DialogNetworkAdd::frm_DialogNetworkAdd() : DialogForm(kNetworkAddDesign) {}

const char* frm_DialogNetworkAdd::description() { return kNetworkAddDesign; }

// One form per thread, made on first use and shown again afterwards. DRIVE and UNC therefore keep
// the values of an earlier showing, and only OK tells whether they belong to the latest one.
Ref<frm_DialogNetworkAdd> frm_DialogNetworkAdd::shared() {
  thread_local ThreadObject<Ref<frm_DialogNetworkAdd>> held;
  Ref<frm_DialogNetworkAdd>& form = *held;
  if (!form) form = make<frm_DialogNetworkAdd>();
  return form;
}

// Gives the root of the new drive, such as "E:\" for the letter E, or an empty string after an
// abort. OK is tested first because DRIVE may still hold the drive of an earlier showing.
std::string frm_DialogNetworkAdd::hConnectDrive() {
  const Ref<frm_DialogNetworkAdd> form = shared();
  form->SHOW(Variant(int16_t{1}), Variant::missing());
  return form->OK ? form->DRIVE : std::string();
}

forms::ComboBox& frm_DialogNetworkAdd::cmb_Drive() { return control<forms::ComboBox>("cmb_Drive"); }
forms::TextBox& frm_DialogNetworkAdd::txt_Path() { return control<forms::TextBox>("txt_Path"); }
kavrin::ctl_Option& frm_DialogNetworkAdd::opt_Restore() { return control<kavrin::ctl_Option>("opt_Restore"); }

void frm_DialogNetworkAdd::connectControl(forms::Control& pControl) {
  // The executor is the only control hooked here, so the dialog's own commands and SEARCH all
  // arrive in command() by this way.
  if (pControl.Name() == "exe_Commands")
    if (auto* e = dynamic_cast<kavrin::ctl_Executor*>(&pControl))
      handle(e->EXECUTE, [this](std::string& pCommand) { command(pCommand); });
}

void frm_DialogNetworkAdd::Form_Load() {
  netQuietly([&] { netSideBar(control<kavrin::ctl_CmdBar>("bar_Side")); });
  netQuietly([&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); });
  netQuietly([&] {
    auto& t = control<kavrin::ctl_Title>("ttl_Title");
    t.letPICTUREICON("Ico\\32\\Computer\\Folders\\Nethood.ico");
    t.letTitle("Netzwerklaufwerk");
    t.letTEXT("Geben Sie an, welchen Laufwerksbuchstaben Sie mit einem Netzwerkserver verbinden wollen");
  });
  netQuietly([&] {
    control<kavrin::ctl_Label>("lab_Search").letTEXT("Netzwerk <A HREF='SEARCH'>durchsuchen</A> und ausw\xE4hlen");
  });
  netQuietly([&] {
    kavrin::ctl_Option& o = opt_Restore();
    o.letOPTIONTYPE(kavrin::ID_OptionType_Checkbox);
    o.letTEXT("Verbindung beim Start automatisch wiederherstellen");
    o.letOPTIONVALUE(kavrin::ID_OptionValue_UnSelected);
  });
  netQuietly([&] {
    forms::ComboBox& drives = cmb_Drive();
    drives.Clear();
    const Ref<stavik::cls_FileTool> files = mdl_CoreDevWrapper::hFile();
    // Offers the letters that are not in use, leaving out A and B. With C: and D: taken, the list
    // starts at E:, which is then preselected. If the lookup fails, the list ends at the letters
    // added so far; with none added, hConnect finds no letter and shows its message.
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
      const std::string drive = std::string(1, letter) + ":";
      if (!files->DRIVEEXISTS(drive)) drives.AddItem(drive, Variant::missing());
    }
    if (drives.ListCount() > 0) drives.setListIndex(0);
  });
  // Resets the path to the two backslashes a network path starts with; the form is used again, so
  // an earlier path could otherwise still stand here.
  netQuietly([&] { txt_Path().setText("\\\\"); });
  // Outside the guarded steps, so it is reached even when one of them fails, and an OK from an
  // earlier showing cannot count for this one.
  OK = false;
}

void frm_DialogNetworkAdd::command(const std::string& pCommand) {
  const std::string c = upper(pCommand);
  if (c == "DIALOG.OK();") {
    hConnect();
  } else if (c == "DIALOG.ABORT();") {
    OK = false;
    unloadForm(forms::vbFormCode);
  } else if (c == "DIALOG.HELP();") {
    mdl_CoreDevWrapper::hDialog()->QUICKHELP(
        "In diesem Dialog k\xF6nnen Sie einen freien Laufwerksbuchstaben mit einem Netzwerkpfad verbinden um "
        "sp\xE4ter bequem darauf zugreifen zu k\xF6nnen.",
        "", nullptr);
  } else if (c == "SEARCH") {
    hBrowse();
  }
}

// Tries the connection while the window is still open and closes it only on success. An unpicked
// letter, an exception and a false from CONNECT all end in the same message, after which the user
// can correct the entries and try again.
void frm_DialogNetworkAdd::hConnect() {
  std::string path = txt_Path().Text();
  // A ListIndex below 0 means that nothing is picked, and then List must not be asked for an
  // entry. The entry already has its colon, so "E:" becomes "E:\" in the next line.
  const std::string letter = cmb_Drive().ListIndex() >= 0 ? cmb_Drive().List(cmb_Drive().ListIndex()) : std::string();
  std::string drive = letter + "\\";
  bool restore = opt_Restore().OPTIONVALUE() == kavrin::ID_OptionValue_Selected;
  bool done = false;
  if (!letter.empty()) {
    try {
      std::string login, password;
      done = mdl_CoreDevWrapper::hFile()->NETWORK()->CONNECT(path, drive, login, password, restore);
    } catch (const std::exception&) {
      done = false;
    }
  }
  if (!done) {
    // The string is split after some escapes because a hex escape takes in every hex digit that
    // follows: written in one piece, \xDC would swallow the "be" of the word. Keep the breaks when
    // editing the text.
    mdl_CoreDevWrapper::hDialog()->ERRMSG(
        "Die Verbindung konnte nicht hergestellt werden. \xDC""berpr\xFC""fen Sie den Netzwerkpfad und ob Sie "
        "\xFC""ber die Berechtigungen verf\xFCgen, darauf zuzugreifen.",
        "", nullptr, nullptr);
    return;
  }
  OK = true;
  // UNC and DRIVE are built again from the text box and the letter, not from the locals handed to
  // CONNECT, so a change made to those during the call would not reach the result.
  UNC = txt_Path().Text();
  DRIVE = letter + "\\";
  unloadForm(forms::vbFormCode);
}

// Makes a new form for each search, unlike the shared connect form. Mode 0 asks for a share; an
// abort leaves the typed path alone.
void frm_DialogNetworkAdd::hBrowse() {
  auto browse = make<frm_DialogNetworkBrowse>();
  browse->SELECTMODE = 0;
  browse->OK = false;
  browse->SHOW(Variant(int16_t{1}), Variant::missing());
  if (browse->OK) txt_Path().setText(browse->UNC);
}

// ---- browse ---------------------------------------------------------------------------------------

ZRV_CLASS(frm_DialogNetworkBrowse, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.field("SELECTMODE", &frm_DialogNetworkBrowse::SELECTMODE);
  c.field("UNC", &frm_DialogNetworkBrowse::UNC);
  c.field("OK", &frm_DialogNetworkBrowse::OK);
}

frm_DialogNetworkBrowse::frm_DialogNetworkBrowse() : DialogForm(kNetworkBrowseDesign) {}

const char* frm_DialogNetworkBrowse::description() { return kNetworkBrowseDesign; }

forms::TreeView& frm_DialogNetworkBrowse::tre_Network() { return control<forms::TreeView>("tre_Network"); }

// The words carry their German article in the case the messages need, so that they fit into
// "Wählen Sie ... aus". The numbers are those hCheckSelection tests: 0 a share, 1 a host, 2 a
// domain. Another mode gives an empty text, and hCheckSelection then accepts no node.
std::string frm_DialogNetworkBrowse::hModeName(int32_t pMode) {
  switch (pMode) {
    case 0:
      return "eine Netzwerkfreigabe";
    case 1:
      return "einen Rechner";
    case 2:
      return "eine Dom\xE4ne";
    default:
      return "";
  }
}

// Puts the remark first and the name in brackets: name "DATA" with remark "Archiv" gives "Archiv
// (DATA)". An empty remark, or one equal to the name, gives the name alone. The comparison
// respects case, so "data" and "DATA" count as different.
std::string frm_DialogNetworkBrowse::hShareText(const std::string& pName, const std::string& pRemark) {
  return pRemark != pName && !pRemark.empty() ? pRemark + " (" + pName + ")" : pName;
}

void frm_DialogNetworkBrowse::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Side") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->EXECUTE, [this](std::string& pScript) { command(pScript); });
  } else if (name == "tre_Network") {
    if (auto* t = dynamic_cast<forms::TreeView*>(&pControl)) {
      // Filling happens on expansion, so a host's shares are asked for only when its node is
      // opened.
      handle(t->Expand, [this](Ref<forms::Node> pNode) { netQuietly([&] { hExpandNode(pNode); }); });
      handle(t->NodeClick, [](Ref<forms::Node> pNode) {
        netQuietly([&] {
          // A single click opens a closed node but does not close an open one.
          if (!pNode->Expanded() && pNode->Children() > 0) pNode->setExpanded(true);
        });
      });
      // A double click goes through the same check as OK, so in mode 0 one on a domain or host
      // brings up the message about the wrong entry.
      handle(pControl.DblClick, [this] { command("DIALOG.OK();"); });
    }
  }
}

void frm_DialogNetworkBrowse::Form_Load() {
  OK = false;
  netQuietly([&] { netSideBar(control<kavrin::ctl_CmdBar>("bar_Side")); });
  netQuietly([&] { control<kavrin::ctl_StatusBar>("bar_Status").letTEXT(""); });
  netQuietly([&] {
    auto& images = control<forms::ImageList>("img_Network");
    const Ref<stavik::cls_Resource> resource = mdl_CoreDevWrapper::hResource();
    const std::pair<const char*, const char*> pictures[] = {
        {"DOMAIN", "Ico\\16\\Computer\\Hardware\\Nethood.ico"},
        {"HOST", "Ico\\16\\Computer\\Hardware\\Workstation.ico"},
        {"SHARE", "Ico\\16\\Computer\\Folders\\Nethood.ico"},
    };
    // The keys are the image names the nodes are added with, here and in hExpandNode, so the list
    // is filled and attached before the first node is made. Each picture is a step of its own: one
    // that does not load leaves the others in place.
    for (const auto& picture : pictures)
      netQuietly([&] {
        images.add(Variant::missing(), Variant(std::string(picture.first)),
                   resource->ITEM(picture.second, 0, true, true).toObject());
      });
    tre_Network().setImageList(images.self());
  });
  netQuietly([&] {
    auto& t = control<kavrin::ctl_Title>("ttl_Title");
    t.letPICTUREICON("Ico\\32\\Computer\\Hardware\\Nethood.ico#ico\\32\\overlay\\search.ico");
    t.letTitle("Netzwerk");
    t.letTEXT("W\xE4hlen Sie " + hModeName(SELECTMODE) + " aus der Netzwerk\xFC" "bersicht aus");
  });
  netQuietly([&] {
    const Ref<stavik::cls_Collection> domains = mdl_CoreDevWrapper::hFile()->NETWORK()->DOMAINS();
    if (!domains) return;
    const Ref<forms::Nodes> nodes = tre_Network().NodesObject();
    Ref<forms::Node> only;
    for (int32_t i = 1; i <= domains->count(); ++i) {
      netQuietly([&] {
        const std::string name = domains->ITEM(i);
        // The key ends in a colon, the mark of a domain: "Workgroup" gets the key "WORKGROUP:".
        // The tag keeps the name as delivered, and that spelling is what HOSTS is asked with.
        const Ref<forms::Node> node = nodes->Add(Variant::missing(), Variant::missing(), Variant(upper(name) + ":"),
                                                 Variant(name), Variant(std::string("DOMAIN")),
                                                 Variant(std::string("DOMAIN")));
        node->setTag(Variant(name));
        // Relationship 4 adds a child. The placeholder makes the node expandable and tells
        // hExpandNode that it has not been filled yet.
        nodes->Add(Variant(node), Variant(int16_t{4}), Variant::missing(), Variant(std::string("DUMMY")),
                   Variant::missing(), Variant::missing());
        // Holds the last domain added, which is the only one just when the count below is 1; it
        // stays null if adding that one failed.
        only = node;
      });
    }
    // A single domain leaves nothing to choose at this level, so it is selected, filled and opened
    // at once.
    if (domains->count() == 1 && only) {
      only->setSelected(true);
      hExpandNode(only);
      only->setExpanded(true);
    }
  });
}

// Fills a node once. The "DUMMY" child is the sign that this is still to be done; a filled node,
// an empty one and a share, which gets no placeholder, return before any network call.
void frm_DialogNetworkBrowse::hExpandNode(const Ref<forms::Node>& pNode) {
  if (!pNode || pNode->Children() != 1) return;
  const Ref<forms::Node> placeholder = std::dynamic_pointer_cast<forms::Node>(pNode->Child());
  if (!placeholder || placeholder->Text() != "DUMMY") return;
  setMousePointer(kHourglass);
  const Ref<forms::Nodes> nodes = tre_Network().NodesObject();
  const std::string key = pNode->Key();
  const std::string tag = pNode->Tag().toString();
  // The same picture serves the normal and the selected state, so a node does not change its look
  // when chosen.
  auto addChild = [&](const std::string& childKey, const std::string& text, const char* image) {
    return nodes->Add(Variant(pNode), Variant(int16_t{4}), Variant(childKey), Variant(text),
                      Variant(std::string(image)), Variant(std::string(image)));
  };
  netQuietly([&] {
    const Ref<stavik::cls_FileToolNetwork> network = mdl_CoreDevWrapper::hFile()->NETWORK();
    // A colon at the end means a domain, whose hosts are wanted; two leading backslashes mean a
    // host, whose shares are wanted.
    if (!key.empty() && key.back() == ':') {
      const Ref<stavik::cls_Collection> hosts = network->HOSTS(tag);
      if (!hosts) return;
      hosts->SORT(true);
      for (int32_t i = 1; i <= hosts->count(); ++i)
        netQuietly([&] {
          const std::string name = hosts->ITEM(i);
          // Host "Server" gets the key "\\SERVER" and the tag "\\Server". The key is the result in
          // mode 1, while the tag keeps the delivered spelling for the share query and the share
          // keys.
          const Ref<forms::Node> host = addChild("\\\\" + upper(name), name, "HOST");
          host->setTag(Variant("\\\\" + name));
          nodes->Add(Variant(host), Variant(int16_t{4}), Variant::missing(), Variant(std::string("DUMMY")),
                     Variant::missing(), Variant::missing());
        });
    } else if (key.rfind("\\\\", 0) == 0) {
      // The tag starts with two backslashes, which the query does without: "\\Server" is asked for
      // as "Server".
      const Ref<stavik::cls_CollectionValues> shares = network->SHARES(tag.substr(2));
      if (!shares) return;
      shares->SORT(true);
      // Two passes over the sorted list put the shares ending in "$" last: C$, Data, Docs appear
      // as Data, Docs, C$. Each pass skips the entries that belong to the other one.
      for (const bool hidden : {false, true})
        for (int32_t i = 1; i <= shares->count(); ++i)
          netQuietly([&] {
            const Ref<stavik::cls_CollectionValue> share = shares->ITEM(i);
            const std::string name = share->NAME();
            if ((!name.empty() && name.back() == '$') != hidden) return;
            std::string remark;
            // The first value of an entry is its remark; without values the text is the bare name.
            if (share->VALUES()->count() > 0) remark = share->VALUES()->ITEM(1).toString();
            // The closing backslash marks a share: "\\Server" and "Docs" give "\\Server\Docs\".
            // Without it hCheckSelection would take the node for a host.
            const Ref<forms::Node> node = addChild(tag + "\\" + name + "\\", hShareText(name, remark), "SHARE");
            if (hidden) node->setForeColor(kLightGrey);
          });
    }
  });
  // Runs after a failed or empty query too, since the returns above leave only the guarded step.
  // Such a node ends up without children and is not asked again while this form is open.
  netQuietly([&] { nodes->Remove(Variant(placeholder->Index())); });
  // Outside the guarded steps, so that the hourglass goes away even when the query or the removal
  // failed.
  setMousePointer(0);
}

void frm_DialogNetworkBrowse::command(const std::string& pCommand) {
  const std::string c = upper(pCommand);
  if (c == "DIALOG.OK();") {
    hCheckSelection();
  } else if (c == "DIALOG.ABORT();") {
    OK = false;
    unloadForm(forms::vbFormCode);
  } else if (c == "DIALOG.HELP();") {
    mdl_CoreDevWrapper::hDialog()->QUICKHELP(
        "In diesem Dialog k\xF6nnen Sie die verf\xFC" "gbaren Netzwerke nach Freigaben durchsuchen", "", nullptr);
  }
}

// Accepts the selected node only if its level fits SELECTMODE; otherwise a message appears and the
// window stays open with OK unchanged.
void frm_DialogNetworkBrowse::hCheckSelection() {
  const Ref<forms::Node> node = std::dynamic_pointer_cast<forms::Node>(tre_Network().SelectedItem());
  if (!node) {
    mdl_CoreDevWrapper::hDialog()->ERRMSG("W\xE4hlen Sie erst " + hModeName(SELECTMODE) + " aus!", "", nullptr,
                                          nullptr);
    return;
  }
  const std::string key = node->Key();
  // Two tests on the key tell the levels apart: "\\SERVER\" style keys with a backslash at both
  // ends are shares, "\\SERVER" is a host, and "WORKGROUP:" has neither mark. In mode 0 only the
  // first passes, in mode 1 only the second.
  const bool unc = key.rfind("\\\\", 0) == 0;
  const bool folder = !key.empty() && key.back() == '\\';
  const bool accepted = (SELECTMODE == 0 && unc && folder) || (SELECTMODE == 1 && unc && !folder) ||
                        (SELECTMODE == 2 && !unc);
  if (!accepted) {
    mdl_CoreDevWrapper::hDialog()->ERRMSG("Sie haben nicht den richtigen Eintrag ausgew\xE4hlt. Bitte w\xE4hlen Sie " +
                                              hModeName(SELECTMODE) + " aus der Liste aus!",
                                          "", nullptr, nullptr);
    return;
  }
  // The key itself is the result, not the text shown: a share listed as "Archiv (DATA)" on host
  // "Server" returns "\\Server\DATA\", closing backslash included.
  UNC = key;
  OK = true;
  unloadForm(forms::vbFormCode);
}

}  // namespace zrv::gorvan
