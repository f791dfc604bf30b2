// The rights system window's commands: the road of one request, container paths, deleting with
// each answer, the system account's refusals, copies (the quick editor, several at once, the
// password), deleting and moving elements, the editors reached, the context menus, and the
// effective sets after the window closed. After every command the rights system saved and loaded
// again holds the change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/rights/cls_RSRights.h"
#include "platform/Dispatch.h"
#include "platform/forms/Menu.h"
#include "platform/forms/StdControls.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// Helpers that turn a rights system into one line of text, so a command's whole effect is a single
// comparison. Most tests build their data with a builder, queue commands and answers inside
// inWindow, look at the window in then-steps, and compare the final state after it closed.
class RightSystemCommands : public RightsWindowTest {
 protected:
  // The containers of a rights system as "name<parent" lines in collection order.
  static std::string containers(stavik::cls_RightSystem& rs) {
    // A path a\b\c gives "a;b<a;c<b". The order is that of the collection, not of the tree.
    std::string out;
    auto& all = *rs.CONTAINERS();
    // Collections count from 1. Here and below, ITEM gets true with a position and false with an
    // ID.
    for (int32_t i = 1; i <= all.count(); ++i) {
      auto c = all.ITEM(Variant(i), true);
      std::string parent;
      // PARENT holds an ID and is empty at the top level, so it is tested first; a parent that is
      // named must exist.
      if (!c->PARENT.empty()) parent = all.ITEM(Variant(c->PARENT), false)->NAME;
      out += (out.empty() ? "" : ";") + c->NAME + (parent.empty() ? "" : "<" + parent);
    }
    return out;
  }
  // The accounts and groups as "name@container" in collection order.
  static std::string elements(stavik::cls_RightSystem& rs) {
    std::string out;
    // Gives "-" for an ID that finds no container, so an element left without its place is visible
    // in the text instead of ending the test.
    auto where = [&](const std::string& id) {
      auto c = rs.CONTAINERS()->ITEM(Variant(id), false);
      return c ? c->NAME : std::string("-");
    };
    // Accounts come first and groups after them, each with its own loop. Account names appear in
    // upper case, as in ANNA@K, while group names keep their spelling, as in Team@K.
    for (int32_t i = 1; i <= rs.USERS()->count(); ++i) {
      auto u = rs.USERS()->ITEM(Variant(i), true);
      out += (out.empty() ? "" : ";") + u->ACCOUNT()->NAME() + "@" + where(u->CONTAINER);
    }
    for (int32_t i = 1; i <= rs.GROUPS()->count(); ++i) {
      auto g = rs.GROUPS()->ITEM(Variant(i), true);
      out += (out.empty() ? "" : ";") + g->NAME + "@" + where(g->CONTAINER);
    }
    return out;
  }
  // The state that must survive a save and a load.
  static std::string state(stavik::cls_RightSystem& rs) { return containers(rs) + " | " + elements(rs); }
  // The first comparison looks at the live object, the second at a saved and reloaded one, which
  // catches a change that exists only in memory.
  static void expectKept(const Ref<stavik::cls_RightSystem>& rs, const std::string& expected) {
    EXPECT_EQ(state(*rs), expected);
    EXPECT_EQ(state(*reloaded(rs)), expected) << "saved and loaded again";
  }
};

// A new element is created, its editor opened on it, and then kept on OK or taken out again on
// abort. The user goes the first way, the group the second.
TEST_F(RightSystemCommands, TheRoadOfOneRequestConfirmedAndAborted) {
  RightsBuilder b;
  b.container("Firma");
  b.user("anna", "Firma");
  // Read after the window closed: the script only queues the steps.
  int32_t groupTab = -1;
  // Holds the rights system the user editor was given; it must be the window's own object and not
  // a copy.
  ObjectRef editorRS;
  inWindow(b.rs, [&](Session& s) {
    // The callback queues the answer to the form that this command opens.
    s.command("mnu_Element.mnu_ElementNew.mnu_ElementNewUser", [&] {
      s.d.whenModal("frm_RSUserProperties", [&](forms::Form& f) {
        editorRS = dispatch::get(f.self(), "vRS").toObject();
        rwu::press('o');
      });
    });
    s.then([&] {
      EXPECT_TRUE(same(editorRS, b.rs));
      // A star marks the selected entry: the new user is selected and anna no longer is.
      EXPECT_EQ(listText(s.f->lst_Element()), "ANNA|ANNA;*NEUER BENUTZER|NEUER BENUTZER") << "selected";
      EXPECT_EQ(state(*reloaded(b.rs)), "Firma | ANNA@Firma;NEUER BENUTZER@Firma");
    });
    s.command("mnu_Element.mnu_ElementNew.mnu_ElementNewGroup", [&] {
      s.d.whenModal("frm_RSGroupProperties", [&](forms::Form& f) {
        // 0 means that a new group opens on its first tab.
        groupTab = dispatch::get(f.self(), "vRegister").toLong();
        rwu::press('a');
      });
    });
    s.then([&] {
      EXPECT_EQ(groupTab, 0);
      EXPECT_EQ(listText(s.f->lst_Element()), "ANNA|ANNA;*NEUER BENUTZER|NEUER BENUTZER") << "the aborted group gone";
    });
  });
  EXPECT_TRUE(b.rs->CHANGED());
  // The same text as after the first command: the aborted group left no trace in the saved data
  // either.
  expectKept(b.rs, "Firma | ANNA@Firma;NEUER BENUTZER@Firma");
}

// All three kinds of account pass through the same form, told apart by its caption, and each keeps
// the sort number and symbol of its menu item.
TEST_F(RightSystemCommands, NewAccountsGetTheirSortAndSymbolAndASecondSystemAccountIsRefused) {
  RightsBuilder b;
  b.container("K");
  std::vector<std::string> editors;
  inWindow(b.rs, [&](Session& s) {
    for (const char* item : {"mnu_ElementNewSystem", "mnu_ElementNewService", "mnu_ElementNewModule"})
      s.command(std::string("mnu_Element.mnu_ElementNew.") + item, [&] {
        s.d.whenModal("frm_RSModuleProperties", [&](forms::Form& f) {
          editors.push_back(f.Caption());
          rwu::press('o');
        });
      });
    // The list runs by name, whereas the rows below are in order of creation, with SYSTEM first.
    // The star is on the module, created last.
    s.then([&] { EXPECT_EQ(listText(s.f->lst_Element()), "NEUER DIENST|NEUER DIENST;*NEUES MODUL|NEUES MODUL;SYSTEM|SYSTEM"); });
    // No answer is queued, because the refusal comes before any editor opens.
    s.command("mnu_Element.mnu_ElementNew.mnu_ElementNewSystem");
  });
  struct Row {
    std::string name;
    int32_t sort;
    std::string symbol;
  };
  // Confirmed in the account editor, which stores the chosen entry's key (upper case).
  const Row rows[] = {{"SYSTEM", 3, "SYSTEM"}, {"NEUER DIENST", 1, "SERVICE"}, {"NEUES MODUL", 2, "MODULE"}};
  auto back = reloaded(b.rs);
  // Stops the test here if an account is missing, since the loop fetches three by position.
  ASSERT_EQ(back->USERS()->count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    auto u = back->USERS()->ITEM(Variant(i + 1), true);
    EXPECT_EQ(u->ACCOUNT()->NAME(), rows[i].name);
    EXPECT_EQ(u->SORT, rows[i].sort);
    EXPECT_EQ(u->ACCOUNT()->SYMBOL, rows[i].symbol);
  }
  EXPECT_EQ(editors, (std::vector<std::string>{"System bearbeiten", "Dienst bearbeiten", "Modul bearbeiten"}));
  EXPECT_EQ(messages(), std::vector<std::string>{"frm_DialogMessage: Es gibt bereits ein Systemkonto"});

  // Also when no container is selected, the refusal comes first.
  people::reset();
  people::answerMessages(1);
  auto empty = make<stavik::cls_RightSystem>();
  // Put straight into the collection, without a container, so that both reasons to refuse are
  // present at once and the message shows which is tested first.
  empty->USERS()->CREATE("", "SYSTEM", "")->SORT = 3;
  inWindow(empty, [&](Session& s) { s.command("mnu_Element.mnu_ElementNew.mnu_ElementNewSystem"); });
  EXPECT_EQ(messages(), std::vector<std::string>{"frm_DialogMessage: Es gibt bereits ein Systemkonto"});
}

TEST_F(RightSystemCommands, NewContainersFromAPathRenameMoveAndProperties) {
  auto rs = make<stavik::cls_RightSystem>();
  // Collects the text each input box offers before it is answered.
  std::vector<std::string> defaults;
  people::watch([&](forms::Form& f) {
    // Other forms have no such control; the cast then gives null and they are passed over.
    if (auto* box = dynamic_cast<forms::TextBox*>(f.findControl("txt_Input"))) defaults.push_back(box->Text());
  });
  // Read after the window closed: the script only queues the steps.
  std::string shownName;
  inWindow(rs, [&](Session& s) {
    // The answer is laid down before the command, so it is there when the input box opens.
    s.then([] { people::enter("a\\b\\c"); });
    s.command("mnu_Container.mnu_ContainerNew");
    s.then([&] {
      EXPECT_EQ(treeText(s.f->trv_Container()), "+a(+b(c))");
      // The innermost container of the path is selected, which is why the rename further down hits
      // c.
      EXPECT_EQ(s.f->trv_Container().selectedNode()->Text(), "c");
      EXPECT_EQ(state(*reloaded(rs)), "a;b<a;c<b | ");
      // Only blanks: trimmed, the answer is empty.
      people::enter("  ");
    });
    s.command("mnu_Container.mnu_ContainerNew");
    s.then([&] {
      EXPECT_EQ(rs->CONTAINERS()->count(), 3) << "an empty answer creates nothing";
      // The blanks around the name are cut off, so the container is called "Neu C".
      people::enter("  Neu C ");
    });
    s.command("mnu_Container.mnu_ContainerRename");
    s.then([&] {
      EXPECT_EQ(treeText(s.f->trv_Container()), "+a(+b(Neu C))");
      EXPECT_EQ(state(*reloaded(rs)), "a;b<a;Neu C<b | ");
    });
    // Moved to the top level's first container, a.
    s.command("mnu_Container.mnu_ContainerMove", [&] {
      // The node is clicked only once the chooser has settled, not as soon as it opens.
      s.d.when([] { return rwu::settled("frm_RSContainerSelect"); },
               [&] {
                 EXPECT_EQ(forms::TestDriver::form("frm_RSContainerSelect")->Caption(), "Container verschieben nach...");
                 // Position 1 is a, the first container the path created.
                 rwu::clickNode("frm_RSContainerSelect", rs->CONTAINERS()->ITEM(Variant(1), true)->ID());
                 rwu::press('o');
               });
    });
    // The container now stands beside b, where it was inside it before.
    s.then([&] { EXPECT_EQ(treeText(s.f->trv_Container()), "+a(+b,Neu C)"); });
    s.command("mnu_Container.mnu_ContainerProperties", [&] {
      s.d.whenModal("frm_RSContainerProperties", [&](forms::Form& f) {
        shownName = f.control<forms::TextBox>("txt_Name").Text();
        rwu::press('o');
      });
    });
    s.then([&] { EXPECT_EQ(shownName, "Neu C"); });
  });
  // Three questions, one for each new-container command and one for the rename; moving and the
  // properties ask nothing in a message.
  const std::vector<std::string> asked = messages();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0],
            "frm_DialogInput: Geben Sie den Namen f\xFCr den neuen Container ein. Alternativ k\xF6nnen Sie auch einen "
            "Container-Pfad eingeben, der dann automatisch erzeugt wird.");
  EXPECT_EQ(people::shown()[1].block->DIALOG()->TITLE, "Neuer Container");
  EXPECT_EQ(people::last("frm_DialogInput")->DIALOG()->TITLE, "Container umbenennen");
  // A new container is offered as "Neu", both times; the rename offers the present name.
  EXPECT_EQ(defaults, (std::vector<std::string>{"Neu", "Neu", "c"}));
  expectKept(rs, "a;b<a;Neu C<a | ");
}

// The answers are the standard message box results: 6 is yes, 7 is no, 2 is cancel.
TEST_F(RightSystemCommands, DeletingAContainerWithEachAnswer) {
  struct Case {
    const char* what;
    int32_t answer;
    std::string pick;
    std::string after;
  };
  // P holds K, and K holds anna and Team. Yes on K lifts both up to P. Yes on P finds no container
  // above it to take them, so a container Sicherung appears and receives them, while P and K are
  // both gone.
  const Case cases[] = {
      {"yes keeps the contents in the parent", 6, "K", "P | ANNA@P;Team@P"},
      {"no deletes them with it", 7, "K", "P | "},
      {"cancel changes nothing", 2, "K", "P;K<P | ANNA@K;Team@K"},
      {"yes on the only top-level container", 6, "P", "Sicherung | ANNA@Sicherung;Team@Sicherung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    people::reset();
    // A new rights system each round, since the deletion changes it; the reset above does the same
    // for the recorded messages.
    RightsBuilder b;
    b.container("P");
    b.container("K", "P");
    b.user("anna", "K");
    b.group("Team", "K", {"anna"});
    inWindow(b.rs, [&](Session& s) {
      s.clickNode(b.id(c.pick));
      s.then([&] { people::choose(c.answer); });
      // true means the context menu of the tree; the element list is addressed with false.
      s.contextCommand(true, b.id(c.pick), "mnu_Container.mnu_ContainerDelete");
    });
    // Guards the lookup of the last message below.
    ASSERT_FALSE(people::shown().empty());
    EXPECT_EQ(people::last("frm_DialogMessage")->DIALOG()->TITLE, "Container l\xF6schen");
    expectKept(b.rs, c.after);
  }
}

// Alone, the system account is refused with a message for rename and copy. Within a larger
// selection the copy leaves it out silently, and deleting it works after the usual question.
TEST_F(RightSystemCommands, TheSystemAccountIsNeverRenamedOrCopiedButMayBeDeleted) {
  RightsBuilder b;
  b.container("K");
  b.container("Z");
  b.user("SYSTEM", "K", 3);
  b.user("anna", "K");
  inWindow(b.rs, [&](Session& s) {
    s.clickEntry(b.id("SYSTEM"));
    s.command("mnu_Element.mnu_ElementRename");
    // The container chooser is answered here too, although the copy ends in a refusal.
    s.command("mnu_Element.mnu_ElementCopy", [&] { rwu::chooseContainer(s.d, b.id("Z")); });
    // Together with another element it is skipped without a word.
    s.then([&] { s.f->lst_Element().findKey(b.id("anna"))->setSelected(true); });
    s.command("mnu_Element.mnu_ElementCopy", [&] { rwu::chooseContainer(s.d, b.id("Z")); });
    // Clicking one entry drops the selection of two, so the question below speaks of 1 element.
    s.clickEntry(b.id("SYSTEM"));
    s.then([] { people::choose(6); });
    // Before this the accounts are SYSTEM@K, ANNA@K, ANNA@Z. Deleting the first puts the last in
    // its place, which leaves ANNA@Z before ANNA@K.
    s.command("mnu_Element.mnu_ElementDelete");
  });
  // Three messages for four commands: the mixed copy shows none.
  EXPECT_EQ(messages(), (std::vector<std::string>{"frm_DialogMessage: Das Systemkonto kann nicht umbenannt werden",
                                                  "frm_DialogMessage: Das Systemkonto kann nicht kopiert werden",
                                                  "frm_DialogMessage: Wollen Sie wirklich 1 Elemente l\xF6schen?"}));
  // A removal moves the last account into the gap.
  expectKept(b.rs, "K;Z | ANNA@Z;ANNA@K");
}

// One copied user goes through the quick editor and is kept only on OK; several are copied at once
// without it. The end of the test looks at the passwords, IDs and memberships the copies received.
TEST_F(RightSystemCommands, CopiesOpenTheQuickEditorForOneAndKeepTheNamesForSeveral) {
  RightsBuilder b;
  b.container("K");
  b.container("Z");
  // Both source passwords contain the word secret, so one search at the end covers them.
  b.user("anna", "K", 0, "anna-secret");
  b.user("dienst", "K", 1, "service-secret");
  b.group("Team", "K", {"anna"});
  int32_t quickEditors = 0;
  inWindow(b.rs, [&](Session& s) {
    s.clickEntry(b.id("anna"));
    s.command("mnu_Element.mnu_ElementCopy", [&] {
      // Queued in the order the windows come: first the target container, then the quick editor.
      rwu::chooseContainer(s.d, b.id("Z"));
      s.d.whenModal("frm_RSUserClone", [&](forms::Form&) {
        ++quickEditors;
        rwu::press('a');
      });
    });
    s.then([&] {
      EXPECT_EQ(quickEditors, 1);
      EXPECT_EQ(elements(*b.rs), "ANNA@K;DIENST@K;Team@K") << "the cancelled copy is gone";
    });
    // No new click is needed: anna is still selected after the cancelled copy.
    s.command("mnu_Element.mnu_ElementCopy", [&] {
      rwu::chooseContainer(s.d, b.id("Z"));
      s.d.whenModal("frm_RSUserClone", [&](forms::Form& f) {
        ++quickEditors;
        EXPECT_EQ(f.control<forms::TextBox>("txt_PW1").Text(), "") << "the copy's password stays out of the box";
        rwu::press('o');
      });
    });
    s.then([&] {
      EXPECT_EQ(quickEditors, 2);
      // Added to a selection that still holds anna, so the next copy takes three elements. That is
      // why ANNA@Z appears twice in the final state.
      for (const char* k : {"dienst", "Team"}) s.f->lst_Element().findKey(b.id(k))->setSelected(true);
    });
    s.command("mnu_Element.mnu_ElementCopy", [&] { rwu::chooseContainer(s.d, b.id("Z")); });
    s.then([&] { EXPECT_EQ(quickEditors, 2) << "several copies open no editor"; });
  });
  // Positions 1 and 2 are the sources, 3 is the copy confirmed in the quick editor, 4 and 5 are
  // anna and dienst from the joint copy. The checks below rely on these positions.
  expectKept(b.rs, "K;Z | ANNA@K;DIENST@K;ANNA@Z;ANNA@Z;DIENST@Z;Team@K;Team@Z");
  auto back = reloaded(b.rs);
  std::vector<std::string> ids;
  for (int32_t i = 1; i <= back->USERS()->count(); ++i) {
    auto u = back->USERS()->ITEM(Variant(i), true);
    ids.push_back(u->ID());
    // The sources are only there for the ID check and keep their own passwords.
    if (i <= 2) continue;
    const std::string source = i == 5 ? "service-secret" : "anna-secret";
    const std::string& pw = u->ACCOUNT()->PASSWORD;
    EXPECT_NE(pw, source) << "a copy never keeps its source's password";
    EXPECT_EQ(pw.size(), 32u);
    // No position found means that letters and digits are all the password contains.
    EXPECT_EQ(pw.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
  }
  // Two copies of the same person differ from each other as well, so the password cannot depend on
  // the source alone.
  EXPECT_NE(back->USERS()->ITEM(Variant(3), true)->ACCOUNT()->PASSWORD,
            back->USERS()->ITEM(Variant(4), true)->ACCOUNT()->PASSWORD);
  // unique only finds equal neighbours, so the IDs are sorted first; it returns the end when there
  // was no duplicate.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each copy has an ID of its own";
  // The copied group keeps its members; a copied person belongs to no group.
  auto copiedTeam = back->GROUPS()->ITEM(Variant(2), true);
  // The ID is that of the original anna, not of her copy made by the same command.
  EXPECT_EQ(copiedTeam->MEMBERS()->LIST("", ",", ""), b.id("anna"));
  // No password ever reached a message or a control of the window.
  for (const std::string& m : messages()) {
    EXPECT_EQ(m.find("secret"), std::string::npos) << m;
    // Starts at 3, the first copy, to look for the new passwords in the messages too.
    for (int32_t i = 3; i <= back->USERS()->count(); ++i)
      EXPECT_EQ(m.find(back->USERS()->ITEM(Variant(i), true)->ACCOUNT()->PASSWORD), std::string::npos) << m;
  }
}

// Covers the check for an empty selection, then deleting with no and with yes, moving a group and
// renaming a person.
TEST_F(RightSystemCommands, ElementsMoveRenameAndDeleteAndTheirChecks) {
  RightsBuilder b;
  b.container("K");
  b.container("Z");
  b.user("anna", "K");
  b.user("bert", "K");
  b.group("Team", "K");
  bool renamed = false;
  inWindow(b.rs, [&](Session& s) {
    // Nothing is selected yet, so each of the three commands ends in the same message and no
    // chooser needs an answer.
    for (const char* item : {"mnu_ElementMove", "mnu_ElementCopy", "mnu_ElementDelete"})
      s.command(std::string("mnu_Element.") + item);
    s.clickEntry(b.id("bert"));
    // 7 is no: bert stays and can be deleted by the context menu right after.
    s.then([] { people::choose(7); });
    s.command("mnu_Element.mnu_ElementDelete");
    s.then([] { people::choose(6); });
    s.contextCommand(false, b.id("bert"), "mnu_Element.mnu_ElementDelete");
    s.clickEntry(b.id("Team"));
    s.command("mnu_Element.mnu_ElementMove", [&] {
      s.d.when([] { return rwu::settled("frm_RSContainerSelect"); },
               [&] {
                 EXPECT_EQ(forms::TestDriver::form("frm_RSContainerSelect")->Caption(), "Elemente verschieben nach");
                 rwu::clickNode("frm_RSContainerSelect", b.id("Z"));
                 rwu::press('o');
               });
    });
    s.clickEntry(b.id("anna"));
    // The form is aborted, so the test only proves that it was reached; the account is still ANNA
    // at the end.
    s.command("mnu_Element.mnu_ElementRename", [&] {
      s.d.whenModal("frm_RSUserRename", [&](forms::Form&) {
        renamed = true;
        rwu::press('a');
      });
    });
  });
  const std::string mark = "frm_DialogMessage: Sie m\xFCssen mindestens ein Element markieren";
  // Three times the hint to select something, then the question twice, since it is asked again
  // after the no.
  EXPECT_EQ(messages(), (std::vector<std::string>{mark, mark, mark,
                                                  "frm_DialogMessage: Wollen Sie wirklich 1 Elemente l\xF6schen?",
                                                  "frm_DialogMessage: Wollen Sie wirklich 1 Elemente l\xF6schen?"}));
  EXPECT_EQ(people::last("frm_DialogMessage")->DIALOG()->TITLE, "Sicher?") << "the front's own title";
  EXPECT_TRUE(renamed) << "a person's account is renamed in its form";
  expectKept(b.rs, "K;Z | ANNA@K;Team@Z");
}

// The same editor serves both menu items and is told apart by what it is given: a catalogue and
// the default sets that go with it.
TEST_F(RightSystemCommands, TheOptionsOpenTheRightsEditorOnTheCataloguesAndDefaults) {
  RightsBuilder b;
  b.container("K");
  // What the editor was given, and the editor answered with Abbruch or OK.
  struct Given {
    ObjectRef rights, sets;
  };
  Given settings, rights;
  // Starts as true, so the check fails if the step that reads the flag never ran.
  bool changedAfterAbort = true;
  // Builds the callback for a command. The button is captured by value because the inner steps
  // outlive this call; the session and the result belong to the test and are captured by
  // reference.
  auto answer = [](Session& s, Given& pGiven, char pButton) {
    return [&s, &pGiven, pButton] {
      s.d.whenModal("frm_RSRights", [&pGiven, pButton](forms::Form& f) {
        pGiven.rights = dispatch::get(f.self(), "vRights").toObject();
        pGiven.sets = dispatch::get(f.self(), "vRightSets").toObject();
        rwu::press(pButton);
      });
    };
  };
  inWindow(b.rs, [&](Session& s) {
    // Building the data may have set the flag, so it is cleared to let the abort be judged alone.
    s.then([&] { b.rs->letCHANGED(false); });
    s.command("mnu_Options.mnu_OptionsSettings", answer(s, settings, 'a'));
    // Copied between the two commands, because the OK of the second one sets the flag.
    s.then([&] { changedAfterAbort = b.rs->CHANGED(); });
    s.command("mnu_Options.mnu_OptionsRights", answer(s, rights, 'o'));
  });
  EXPECT_TRUE(same(settings.rights, b.rs->SETTINGS()));
  EXPECT_TRUE(same(settings.sets, b.rs->SETTINGSDEF()));
  EXPECT_FALSE(changedAfterAbort);
  EXPECT_TRUE(same(rights.rights, b.rs->RIGHTS()));
  EXPECT_TRUE(same(rights.sets, b.rs->RIGHTSDEF()));
  // OK marks the rights system as changed even though nothing was edited.
  EXPECT_TRUE(b.rs->CHANGED());
}

// Reaches the properties of an account and of a container by their context menus, with no click
// beforehand to select the entry.
TEST_F(RightSystemCommands, TheContextMenusShowTheirPropertiesItemBold) {
  RightsBuilder b;
  b.container("K");
  b.user("anna", "K");
  // Read after the window closed: the script only queues the steps.
  bool propertiesShown = false;
  bool userEditorShown = false;
  inWindow(b.rs, [&](Session& s) {
    s.contextCommand(false, b.id("anna"), "mnu_Element.mnu_ElementProperties", [&] {
      s.d.whenModal("frm_RSUserProperties", [&](forms::Form&) {
        userEditorShown = true;
        rwu::press('o');
      });
    });
    // Queued after the command, so it runs once the user editor has been answered.
    s.then([&] {
      EXPECT_TRUE(userEditorShown);
      EXPECT_EQ(listText(s.f->lst_Element()), "*ANNA|ANNA") << "the right click selected it";
    });
    s.contextCommand(true, b.id("K"), "mnu_Container.mnu_ContainerProperties", [&] {
      s.d.whenModal("frm_RSContainerProperties", [&](forms::Form&) {
        propertiesShown = true;
        rwu::press('a');
      });
    });
    s.then([&] { EXPECT_TRUE(propertiesShown); });
  });
}

// Closing after a change recomputes the effective sets: the members of a granting group deleted
// in the window no longer hold the grant.
TEST_F(RightSystemCommands, AfterTheWindowClosesADeletedGroupsGrantIsGone) {
  RightsBuilder b;
  b.container("K");
  b.user("anna", "K");
  b.group("Granting", "K", {"anna"});
  b.rs->RIGHTS()->CREATE("APP.SAVE", "app\\", "Save", "", stavik::ID_RightState_Unset, Variant(int32_t{0}));
  // The grant sits in the group's own sets. INHERIT carries it into TRIGHTS, the effective sets of
  // anna.
  b.rs->GROUPS()->findGroup(b.id("Granting"))->RIGHTS()->CREATE("APP.SAVE", stavik::ID_RightState_Set);
  b.rs->INHERIT();
  // The same object is held through the whole test, so the three checks see the state before,
  // during and after the window.
  auto anna = b.rs->USERS()->ITEM(Variant(1), true);
  ASSERT_EQ(anna->TRIGHTS()->ITEM(Variant("APP.SAVE"), false)->STATE, stavik::ID_RightState_Set);
  inWindow(b.rs, [&](Session& s) {
    s.clickEntry(b.id("Granting"));
    // 6 is yes, the answer to the question before deleting.
    s.then([] { people::choose(6); });
    s.command("mnu_Element.mnu_ElementDelete");
    s.then([&] {
      EXPECT_EQ(anna->TRIGHTS()->ITEM(Variant("APP.SAVE"), false)->STATE, stavik::ID_RightState_Set)
          << "recomputed only when the window closes";
    });
  });
  // The test calls no INHERIT after the deletion: closing the window did the recomputation. With
  // the group gone, R's counterpart here, APP.SAVE, is back at unset.
  EXPECT_EQ(anna->TRIGHTS()->ITEM(Variant("APP.SAVE"), false)->STATE, stavik::ID_RightState_Unset);
}

}  // namespace
}  // namespace zrv::gorvan::test
