/*
 * Runs a modal editor on a live group object. rightsLoad checks the two inputs, takes a backup and
 * fills the controls; from then on the member buttons and links work on the group itself, while
 * the two text boxes are read back only by okCommand. hUpdateMembers rebuilds both lists from the
 * right system after a member change, so the lists mirror the group. The flag recompute_ notes
 * that a new INHERIT is due, which okCommand runs once the texts are written and abortResult once
 * the backup is back.
 */
#include "dialogs/rights/frm_RSGroupProperties.h"

#include <exception>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSRights.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/ui/cls_ControlTools.h"
#include "classlib/ui/cls_ControlToolsListview.h"
#include "classlib/ui/cls_Dialog.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_TitleBar.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/rights/frm_ResourceRightsystem.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/ListView.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TabbedDialog.h"

namespace zrv::gorvan {

namespace {

// The pages' controls are placed in twips of their page.
constexpr const char* kGroupPropertiesDesign =
    "ZRVFORM 1\n"
    "Begin Form frm_RSGroupProperties\n"
    "  Caption = \"Gruppe bearbeiten\"\n"
    "  BorderStyle = 3\n"
    "  MinButton = False\n"
    "  MaxButton = False\n"
    "  ShowInTaskbar = False\n"
    "  StartUpPosition = 2\n"
    "  Width = 6585\n"
    "  Height = 3945\n"
    "  Font = font(\"Tahoma\", 8.25, 400, False, False, False, 0)\n"
    "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n"
    "    Align = 2\n"
    "    Height = 120\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_CmdBar bar_Buttons\n"
    "    Align = 4\n"
    "    Width = 1455\n"
    "  End\n"
    "  Begin ZRV_Kavrin.ctl_TitleBar lab_Title\n"
    "    Left = 120\n"
    "    Top = 60\n"
    "    Width = 4875\n"
    "    Height = 330\n"
    "  End\n"
    "  Begin TabDlg.SSTab tab_Register\n"
    "    Left = 120\n"
    "    Top = 435\n"
    "    Width = 4875\n"
    "    Height = 2835\n"
    "    Tab = 0\n"
    "    Begin TabDlg.TabPage pag_Properties\n"
    "      Caption = \"&Eigenschaften\"\n"
    "      Begin Label Label1\n"
    "        Left = 120\n"
    "        Top = 180\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Name der Gruppe:\"\n"
    "      End\n"
    "      Begin TextBox txt_Name\n"
    "        Left = 1560\n"
    "        Top = 120\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label2\n"
    "        Left = 120\n"
    "        Top = 540\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Beschreibung:\"\n"
    "      End\n"
    "      Begin TextBox txt_Description\n"
    "        Left = 1560\n"
    "        Top = 450\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label3\n"
    "        Left = 120\n"
    "        Top = 870\n"
    "        Width = 1335\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Mitgliederzahl:\"\n"
    "      End\n"
    "      Begin TextBox txt_Members\n"
    "        Left = 1560\n"
    "        Top = 810\n"
    "        Width = 2895\n"
    "        Height = 285\n"
    "        Locked = True\n"
    "        BackColor = &H80000016&\n"
    "        Text = \"\"\n"
    "      End\n"
    "      Begin Label Label29\n"
    "        Left = 120\n"
    "        Top = 1200\n"
    "        Width = 1425\n"
    "        Height = 255\n"
    "        BackStyle = 0\n"
    "        Caption = \"Weitere Optionen:\"\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Rights\n"
    "        Left = 1560\n"
    "        Top = 1140\n"
    "        Width = 600\n"
    "        Height = 285\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_TRights\n"
    "        Left = 2160\n"
    "        Top = 1140\n"
    "        Width = 735\n"
    "        Height = 285\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Settings\n"
    "        Left = 1560\n"
    "        Top = 1440\n"
    "        Width = 975\n"
    "        Height = 285\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_TSettings\n"
    "        Left = 2580\n"
    "        Top = 1440\n"
    "        Width = 735\n"
    "        Height = 285\n"
    "      End\n"
    "    End\n"
    "    Begin TabDlg.TabPage pag_Participant\n"
    "      Caption = \"&Mitglied von\"\n"
    "      Begin MSComctlLib.ListView lst_Participant\n"
    "        Left = 120\n"
    "        Top = 120\n"
    "        Width = 4335\n"
    "        Height = 2295\n"
    "        View = 3\n"
    "        FullRowSelect = True\n"
    "        HideSelection = False\n"
    "        Begin ColumnHeader col_ParticipantName\n"
    "          Text = \"Name\"\n"
    "        End\n"
    "      End\n"
    "    End\n"
    "    Begin TabDlg.TabPage pag_Members\n"
    "      Caption = \"&Mitglieder\"\n"
    "      Begin MSComctlLib.ListView lst_Members\n"
    "        Left = 120\n"
    "        Top = 120\n"
    "        Width = 4335\n"
    "        Height = 1875\n"
    "        View = 3\n"
    "        FullRowSelect = True\n"
    "        HideSelection = False\n"
    "        MultiSelect = True\n"
    "        Begin ColumnHeader col_MemberName\n"
    "          Text = \"Name\"\n"
    "        End\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Add\n"
    "        Left = 120\n"
    "        Top = 2040\n"
    "        Width = 1395\n"
    "        Height = 375\n"
    "      End\n"
    "      Begin ZRV_Kavrin.ctl_Button but_Remove\n"
    "        Left = 1560\n"
    "        Top = 2040\n"
    "        Width = 1395\n"
    "        Height = 375\n"
    "      End\n"
    "    End\n"
    "  End\n"
    "End\n";

// The constant exists for its initialiser: static initialisation hands registerForm the form's
// name and a lambda that makes a fresh window per call. Nothing reads the value, hence
// maybe_unused.
[[maybe_unused]] const bool kGroupPropertiesRegistered =
    registerForm("frm_RSGroupProperties", [] { return ObjectRef(make<frm_RSGroupProperties>()); });

// What tabChange shows for one page: text and icon of the title bar, and the name of the control
// that takes the focus.
struct GroupTab {
  const char* title;
  const char* icon;
  const char* focus;
};
// Indexed by tab number, so the order must follow the pages of tab_Register. The second title is
// split after \xDC because a hex escape swallows all hex digits that follow it, and the letters b
// and e would count as such.
constexpr GroupTab kGroupTabs[] = {
    {"Allgemeine Eigenschaften", "Ico\\20\\Computer\\Signs\\Options.ico", "txt_Name"},
    {"\xDC" "bergeordnete Gruppen", "Ico\\20\\Computer\\Admin\\Users.ico#Ico\\20\\Computer\\Signs\\undo.ico",
     "lst_Participant"},
    {"Mitglieder der Gruppe", "Ico\\20\\Computer\\Admin\\Users.ico", "lst_Members"},
};

// One block of the add report: the singular or plural text with the number in it.
std::string groupReportBlock(int32_t pCount, const char* pOne, const char* pMany, const char* pEnd) {
  // A count of zero gives an empty text, without pEnd as well, so addMembers can append each block
  // without a test of its own.
  if (pCount <= 0) return std::string();
  const std::string n = std::to_string(pCount);
  // A count of 1 gives "Es konnte 1" and pOne, a count of 3 gives "Es konnten 3" and pMany. No
  // blank is put after the number, so both texts must begin with one.
  return (pCount == 1 ? std::string("Es konnte ") : std::string("Es konnten ")) + n + (pCount == 1 ? pOne : pMany) +
         pEnd;
}

// Looks pKey up in the list's own image list. An empty answer becomes a missing argument, so that
// addItem is called without an image and not with an empty key.
Variant groupListImage(forms::ListView& pList, const char* pKey) {
  const std::string key = hImageKey(pKey, pList.Icons(), pKey);
  return key.empty() ? Variant::missing() : Variant(key);
}

}  // namespace

// Publishes by name what a caller sets and reads. vGroup and vRS go through accessor pairs because
// callers pass a plain ObjectRef while the members are typed references.
ZRV_CLASS(frm_RSGroupProperties, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  using C = frm_RSGroupProperties;
  declareDialogFormMembers(c);
  c.field("vOK", &C::vOK);
  c.field("vRegister", &C::vRegister);
  c.propSet("vGroup", &C::vGroupObject, &C::setvGroup);
  c.propSet("vRS", &C::vRSObject, &C::setvRS);
}

const char* frm_RSGroupProperties::design() { return kGroupPropertiesDesign; }

frm_RSGroupProperties::frm_RSGroupProperties() : RightsForm(kGroupPropertiesDesign) {}

ObjectRef frm_RSGroupProperties::vGroupObject() { return vGroup_; }
void frm_RSGroupProperties::setvGroup(const ObjectRef& pValue) {
  setMemberObject(vGroup_, pValue, "vGroup");
}
ObjectRef frm_RSGroupProperties::vRSObject() { return vRS_; }
void frm_RSGroupProperties::setvRS(const ObjectRef& pValue) {
  setMemberObject(vRS_, pValue, "vRS");
}

forms::ListView& frm_RSGroupProperties::lst_Members() { return control<forms::ListView>("lst_Members"); }
forms::ListView& frm_RSGroupProperties::lst_Participant() { return control<forms::ListView>("lst_Participant"); }

// Both objects are used without further null tests in the rest of the class, so a window without
// them has to fail here.
void frm_RSGroupProperties::rightsLoad() {
  if (!vGroup_) raise(err::ObjectNotSet, "vGroup");
  if (!vRS_) raise(err::ObjectNotSet, "vRS");
  // Both lists get the same image list, and they need it before hUpdateMembers runs: that method
  // looks its image keys up in lst_Members and uses them for both lists.
  const ObjectRef elements = rightsResources()->img_Elements().self();
  for (forms::ListView* list : {&lst_Members(), &lst_Participant()}) {
    list->setIcons(elements);
    list->setSmallIcons(elements);
  }
  // The backup has to be taken before any button can reach the group, since abortResult restores
  // exactly this state.
  keepBackup(vGroup_);
  vOK = false;
  recompute_ = false;
  steps({[&] { windowChrome(); },
         [&] {
           struct Link {
             const char* name;
             const char* text;
           };
           // The own set and its effective counterpart stand side by side as a pair, which is why
           // "(effektiv)" serves twice as a caption: but_TRights starts at 2160, where but_Rights
           // ends (1560 + 600).
           for (const Link& l : {Link{"but_Rights", "&Rechte"}, Link{"but_TRights", "(effektiv)"},
                                 Link{"but_Settings", "Einstellungen"}, Link{"but_TSettings", "(effektiv)"}}) {
             auto& b = control<kavrin::ctl_Button>(l.name);
             b.letTEXT(l.text);
             b.letBORDERSTYLE(0);
             b.letBACKSTYLE(1);
             b.letTEXTCOLOR(0x00FF0000);
             dispatch::let(b.TEXTFONT(), "Underline", Variant(true));
           }
         },
         [&] {
           auto& add = control<kavrin::ctl_Button>("but_Add");
           add.letTEXT("&Hinzuf\xFCgen");
           add.letPICTUREICON("Ico\\20\\Computer\\Admin\\User Male.ico#ico\\20\\overlay\\new.ico");
           auto& remove = control<kavrin::ctl_Button>("but_Remove");
           remove.letTEXT("&Entfernen");
           remove.letPICTUREICON("Ico\\20\\Computer\\Admin\\User Male.ico#ico\\20\\overlay\\delete.ico");
         },
         [&] {
           Variant whole[] = {Variant(std::string("100"))};
           mdl_CoreDevWrapper::hListView()->HEADERARRANGE(lst_Members().self(), whole);
         },
         [&] {
           Variant whole[] = {Variant(std::string("100"))};
           mdl_CoreDevWrapper::hListView()->HEADERARRANGE(lst_Participant().self(), whole);
         }});
  // The name and description boxes are filled only here. hUpdateMembers leaves them alone, so text
  // already typed survives adding and removing members.
  control<forms::TextBox>("txt_Name").setText(vGroup_->NAME);
  control<forms::TextBox>("txt_Description").setText(vGroup_->DESCRIPTION);
  // Keeps the index inside the three pages and kGroupTabs: 2 stays 2, while 3 or -1 becomes 0.
  const int32_t tab = vRegister >= 0 && vRegister <= 2 ? vRegister : 0;
  steps({[&] { control<forms::SSTab>("tab_Register").setTab(static_cast<int16_t>(tab)); }});
  // Called directly, so the title is set even if selecting the tab raises no TabClick, for example
  // because page 0 is already the current one.
  tabChange(tab);
  hUpdateMembers();
}

// Public and also run by the tab event, so it checks the range itself before it indexes
// kGroupTabs; a number outside 0 to 2 changes nothing.
void frm_RSGroupProperties::tabChange(int32_t pTab) {
  if (pTab < 0 || pTab > 2) return;
  const GroupTab& t = kGroupTabs[pTab];
  steps({[&] {
           auto& title = control<kavrin::ctl_TitleBar>("lab_Title");
           title.letTEXT(t.title);
           title.letPICTUREICON(t.icon);
         },
         [&] {
           // The focus waits until the window is shown.
           if (Visible()) control<forms::Control>(t.focus).SetFocus();
         }});
}

// Wires one control, picked by its name and then cast to the type the branch needs. A control with
// another name, or of another type than expected, is left without a handler here.
void frm_RSGroupProperties::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "bar_Buttons") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl)) connectCommands(*bar);
  } else if (name == "tab_Register") {
    // The event's argument is ignored; the page to describe is read from the control when the
    // event fires.
    if (auto* tabs = dynamic_cast<forms::SSTab*>(&pControl))
      handle(tabs->TabClick, [this, tabs](int16_t) { tabChange(tabs->Tab()); });
  } else if (name == "txt_Name" || name == "txt_Description") {
    // The handler hangs on the control's own event, so it holds a bare pointer to that control and
    // no reference that would keep it alive.
    forms::Control* field = &pControl;
    handle(pControl.GotFocus, [field] {
      steps({[&] { mdl_CoreDevWrapper::hTextBox()->SELECTALL(field->self()); }});
    });
  } else if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) {
    // The link handler captures a copy of the name, because the reference above belongs to the
    // control; linkButton then tells the four links apart by it.
    if (name == "but_Add") handle(b->Clicked, [this] { addMembers(); });
    else if (name == "but_Remove") handle(b->Clicked, [this] { removeMembers(); });
    else if (name == "but_Rights" || name == "but_TRights" || name == "but_Settings" || name == "but_TSettings")
      handle(b->Clicked, [this, name] { linkButton(name); });
  }
}

// Empties and refills both lists. Row keys are the IDs of groups and users, which removeMembers
// later reads back to find the members to take out.
void frm_RSGroupProperties::hUpdateMembers() {
  forms::ListView& participants = lst_Participant();
  forms::ListView& members = lst_Members();
  participants.clearItems();
  members.clearItems();
  const Variant groupImage = groupListImage(members, "group");
  const Variant userImage = groupListImage(members, "male");
  auto own = vGroup_->MEMBERS();
  const std::string ownID = vGroup_->ID();
  // Uses the ID as the row key, so an ID that is already listed is skipped instead of being added
  // twice.
  auto addTo = [](forms::ListView& list, const std::string& id, const std::string& text, const Variant& image) {
    if (list.findKey(id) != nullptr) return;
    try {
      list.addItem(Variant::missing(), Variant(id), Variant(text), image, image);
    } catch (const std::exception&) {
      // An entry the list cannot take is left out (and not counted); the others still come.
    }
  };
  // One pass over all groups serves both lists, with the test turned round: a group that holds
  // this one goes to lst_Participant, a group held by this one goes to lst_Members.
  for (const ObjectRef& entry : vRS_->GROUPS()->entries()) {
    auto group = std::dynamic_pointer_cast<stavik::cls_RSGroup>(entry);
    if (!group) continue;
    const std::string id = group->ID();
    if (group->MEMBERS()->EXISTS(ownID)) addTo(participants, id, group->NAME, groupImage);
    if (own->EXISTS(id)) addTo(members, id, group->NAME, groupImage);
  }
  // Users have no members, so they can appear only in lst_Members; their text is the account's
  // name.
  for (const ObjectRef& entry : vRS_->USERS()->entries()) {
    auto user = std::dynamic_pointer_cast<stavik::cls_RSUser>(entry);
    if (!user) continue;
    const std::string id = user->ID();
    if (own->EXISTS(id)) addTo(members, id, user->ACCOUNT()->NAME(), userImage);
  }
  // Counts the rows shown, not the collection: a member ID that matches neither a group nor a user
  // gets no row and is not counted.
  control<forms::TextBox>("txt_Members").setText(std::to_string(members.count()));
}

// Adds what the user picks in BROWSE straight to the group's members. Each chosen ID raises
// exactly one of three counters, so after a non-empty choice the report has at least one block.
void frm_RSGroupProperties::addMembers() {
  Ref<stavik::cls_Collection> chosen = vRS_->BROWSE(true);
  // No choice, whether null or empty, leaves the group, the flag and the lists as they were and
  // shows no report.
  if (!chosen || chosen->count() == 0) return;
  auto own = vGroup_->MEMBERS();
  const std::string ownID = vGroup_->ID();
  int32_t added = 0, already = 0, cyclic = 0;
  // Suppose the group holds U1 and is itself a child of P. Choosing U1, U2 and P gives already =
  // 1, added = 1 and cyclic = 1, and only U2 joins. An ID chosen twice is added the first time and
  // counted as already present the second time.
  for (int32_t i = 1; i <= chosen->count(); ++i) {
    const std::string id = chosen->ITEM(i);
    if (own->EXISTS(id)) {
      ++already;
      continue;
    }
    // Only groups can close a circle. If findGroup gives null, as for a user's ID, the test is
    // skipped; otherwise the chosen group is refused when this group is its child.
    auto group = vRS_->GROUPS()->findGroup(id);
    if (group && group->ISCHILD(ownID)) {
      ++cyclic;
      continue;
    }
    own->add(id);
    ++added;
    // Set only when a member really joins, so a choice made up of refused IDs asks for no
    // recompute at closing.
    recompute_ = true;
  }
  std::string report;
  if (added > 0)
    report += (added == 1 ? std::string("Es wurde ") : std::string("Es wurden ")) + std::to_string(added) +
              (added == 1 ? " Element erfolgreich hinzugef\xFCgt." : " Elemente erfolgreich hinzugef\xFCgt.") + "\r\n\r\n";
  report += groupReportBlock(already, " Element nicht hinzugef\xFCgt werden, weil es bereits Mitglied ist.",
                             " Elemente nicht hinzugef\xFCgt werden, weil Sie bereits Mitglieder sind.", "\r\n\r\n");
  report += groupReportBlock(cyclic,
                             " Element nicht hinzugef\xFCgt werden, weil sonst eine zyklische Verkn\xFCpfung erstellt "
                             "w\xFCrde.",
                             " Elemente nicht hinzugef\xFCgt werden, weil sonst eine zyklische Verkn\xFCpfung erstellt "
                             "w\xFCrde.",
                             "");
  // The first two blocks end with a double line break to part them from the next one. If one of
  // them comes last, one break is cut; the cyclic block has an empty pEnd and loses nothing.
  if (report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0) report.resize(report.size() - 2);
  mdl_CoreDevWrapper::hDialog()->DONE(report, "Hinzuf\xFCgen beendet");
  hUpdateMembers();
}

// Takes the selected rows out of the group's members at once, without asking first; only abort
// brings them back.
void frm_RSGroupProperties::removeMembers() {
  forms::ListView& list = lst_Members();
  if (!list.SelectedItem()) {
    // The literal is split after \xF6 because the c of "chten" is a hex digit and would be read as
    // part of the escape.
    mdl_CoreDevWrapper::hDialog()->ERRMSG("W\xE4hlen Sie erst ein Mitglied aus, da\xDF Sie entfernen m\xF6" "chten.", "");
    return;
  }
  // The keys are collected before anything is removed, so the loop below depends on neither the
  // rows nor their selection. Rows count from 0, collection positions from 1.
  std::vector<std::string> keys;
  const int32_t n = list.count();
  for (int32_t i = 0; i < n; ++i)
    if (list.itemAt(i).Selected()) keys.push_back(list.itemAt(i).Key());
  auto own = vGroup_->MEMBERS();
  for (const std::string& key : keys) {
    // Found as the lists find members: case ignored, blanks kept.
    for (int32_t p = 1; p <= own->count(); ++p) {
      // REMOVE takes a position, not an ID. With members A, B, C and key "b", p = 2 matches,
      // REMOVE(2) leaves A and C, and the break ends the search before the shifted positions
      // matter. A key that is not found removes nothing.
      if (equalsNoCase(own->ITEM(p), key)) {
        own->REMOVE(p);
        recompute_ = true;
        break;
      }
    }
  }
  hUpdateMembers();
}

// Serves all four links: the name first chooses settings or rights, then own or effective set. The
// own set is opened for editing and recomputed afterwards; the effective set is recomputed first,
// so that the view shows current values.
void frm_RSGroupProperties::linkButton(const std::string& pName) {
  const bool settings = pName == "but_Settings" || pName == "but_TSettings";
  Ref<stavik::cls_RSRights> catalogue = settings ? vRS_->SETTINGS() : vRS_->RIGHTS();
  // Set before any work, so the closing recompute still happens if EDIT or INHERIT throws. Viewing
  // counts too: its INHERIT uses the members as edited so far, which an abort may take back.
  recompute_ = true;
  if (pName == "but_Rights" || pName == "but_Settings") {
    catalogue->EDIT(settings ? vGroup_->SETTINGS() : vGroup_->RIGHTS());
    vRS_->INHERIT();
    return;
  }
  // The changed pointer covers INHERIT alone. It is put back on both ways out, before the error
  // travels on and before the view opens.
  setMousePointer(11);
  try {
    vRS_->INHERIT();
  } catch (...) {
    setMousePointer(0);
    throw;
  }
  setMousePointer(0);
  catalogue->VIEW(settings ? vGroup_->TSETTINGS() : vGroup_->TRIGHTS());
}

void frm_RSGroupProperties::recomputeAsItCloses() {
  if (!recompute_) return;
  // Cleared before the call, so a second closing path finds nothing left to do.
  recompute_ = false;
  steps({[&] { vRS_->INHERIT(); }});
}

// The texts are not checked: an empty name is written as it is. The recompute has to run before
// finish, while the window still works on its group.
void frm_RSGroupProperties::okCommand() {
  vGroup_->NAME = control<forms::TextBox>("txt_Name").Text();
  vGroup_->DESCRIPTION = control<forms::TextBox>("txt_Description").Text();
  vOK = true;
  recomputeAsItCloses();
  finish();
}

// The order matters: INHERIT must see the restored members and rights, otherwise the effective
// sets would keep what was just undone.
void frm_RSGroupProperties::abortResult() {
  putBackBackup();
  vOK = false;
  recomputeAsItCloses();
}

}  // namespace zrv::gorvan
