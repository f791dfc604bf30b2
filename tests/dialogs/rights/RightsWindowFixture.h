// What the tests of the rights windows share: rights systems built by name, the rights system
// window shown modally with the user's steps queued on a test driver (menu commands that wait
// until their command has run, the window closed by Escape at the end), the messages the dialog
// front showed, and the window's tree and list read back as text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/rights/cls_RSContainers.h"
#include "classlib/rights/cls_RSGroups.h"
#include "classlib/rights/cls_RSUsers.h"
#include "classlib/rights/cls_RightSystem.h"
#include "classlib/ui/cls_Connect.h"
#include "dialogs/rights/frm_RightSystem.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/TreeView.h"
#include "platform/window/Backend.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/RightsWindowUser.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {

namespace rwu = zrv::test::RightsWindowUser;
namespace people = zrv::test::DialogUser;

// A rights system built by names: containers, accounts and groups get the rights system's own
// IDs, kept by name.
struct RightsBuilder {
  Ref<stavik::cls_RightSystem> rs = make<stavik::cls_RightSystem>();
  std::map<std::string, std::string> ids;

  std::string container(const std::string& name, const std::string& parent = "", const std::string& symbol = "") {
    auto c = rs->CONTAINERS()->CREATE(name, parent.empty() ? "" : ids.at(parent), symbol);
    return ids[name] = c->ID();
  }
  std::string user(const std::string& name, const std::string& in, int32_t sort = 0, const std::string& password = "pw",
                   const std::string& symbol = "") {
    auto u = rs->USERS()->CREATE(ids.at(in), name, password, "", "");
    u->SORT = sort;
    u->ACCOUNT()->SYMBOL = symbol;
    return ids[name] = u->ID();
  }
  std::string group(const std::string& name, const std::string& in, const std::vector<std::string>& members = {}) {
    auto g = rs->GROUPS()->CREATE(ids.at(in), name, "", "");
    for (const std::string& m : members) g->MEMBERS()->add(ids.at(m));
    return ids[name] = g->ID();
  }
  const std::string& id(const std::string& name) const { return ids.at(name); }
  // The name an ID was built under ("?" for one made later).
  std::string nameOf(const std::string& id) const {
    for (const auto& [n, i] : ids)
      if (i == id) return n;
    return "?";
  }
};

class RightsWindowTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    people::reset();
    // A message box nobody answers in a step is confirmed (a driver waiting keeps it open else).
    people::answerMessages(1);
  }
  void TearDown() override {
    people::reset();
    DialogTest::TearDown();
  }

  // The window's session: steps queued in order on the driver.
  struct Session {
    forms::TestDriver d;
    Ref<frm_RightSystem> f;
    int32_t done = 0;
    // A step that runs once the steps before it have.
    void then(std::function<void()> pStep) {
      d.when([] { return true; }, std::move(pStep));
    }
    // Chooses the menu item ("mnu_Container.mnu_ContainerNew") and waits until its command ran.
    // pDuring queues the steps that answer the windows the command opens (a chooser).
    void command(const std::string& pPath, const std::function<void()>& pDuring = nullptr) {
      then([this, pPath] {
        done = f->commandsDone();
        d.chooseMenu("frm_RightSystem." + pPath);
      });
      if (pDuring) pDuring();
      d.when([this] { return rwu::waited(f->commandsDone() > done); }, [] {}, 600);
      // A command that rebuilt the tree selects its node 10 ms later.
      waitSettled();
    }
    // Right-clicks the node or entry and chooses the context menu's item; pDuring as for command.
    void contextCommand(bool pOnTree, const std::string& pKey, const std::string& pPath,
                        const std::function<void()>& pDuring = nullptr) {
      then([this, pOnTree, pKey] {
        done = f->commandsDone();
        if (pOnTree) rwu::clickNode("frm_RightSystem", pKey, 1);
        else rwu::clickEntry("frm_RightSystem", pKey, 1);
      });
      // The right button's release opens the menu; its loop runs this step.
      d.choosePopupEntry("frm_RightSystem." + pPath);
      if (pDuring) pDuring();
      d.when([this] { return rwu::waited(f->commandsDone() > done); }, [] {}, 600);
      // A command that rebuilt the tree selects its node 10 ms later.
      waitSettled();
    }
    void clickNode(const std::string& pKey) {
      then([pKey] { rwu::clickNode("frm_RightSystem", pKey); });
      waitSettled();
    }
    void clickEntry(const std::string& pKey) {
      then([pKey] { rwu::clickEntry("frm_RightSystem", pKey); });
    }
    // Waits until the window's selection timer has run again.
    void waitSettled() {
      d.when([] { return rwu::settled("frm_RightSystem"); }, [] {});
    }
  };

  // Shows the window on the rights system; the steps run once it is up, then Escape closes it.
  static void inWindow(const Ref<stavik::cls_RightSystem>& pRS, const std::function<void(Session&)>& pScript) {
    Session s;
    s.f = make<frm_RightSystem>();
    s.f->setvRS(pRS);
    // Loaded first, so that the steps can name its menus as they are queued.
    s.f->loadForm();
    s.waitSettled();
    pScript(s);
    s.then([f = s.f] {
      if (f->loaded()) forms::TestDriver::keys("{ESC}");
    });
    s.d.when([f = s.f] { return rwu::waited(!f->loaded()); }, [] {});
    s.f->SHOW(Variant(int16_t{1}), Variant::missing());
    s.d.run(100);
    EXPECT_TRUE(s.d.finished()) << s.d.failures();
    EXPECT_EQ(s.d.failures(), "");
    EXPECT_FALSE(s.f->loaded());
  }

  // The tree as "name(child,child)" in node order, with "+" before an expanded node's name.
  static std::string treeText(forms::TreeView& pTree) {
    std::string out;
    std::function<void(const std::vector<forms::Node*>&)> walk = [&](const std::vector<forms::Node*>& level) {
      bool first = true;
      for (forms::Node* n : level) {
        if (!first) out += ",";
        first = false;
        out += (n->Expanded() ? "+" : "") + n->Text();
        if (!n->childNodes().empty()) {
          out += "(";
          walk(n->childNodes());
          out += ")";
        }
      }
    };
    walk(pTree.childNodesOfRoot());
    return out;
  }
  // The list as "text|details" per entry in display order, selected ones marked with "*".
  static std::string listText(forms::ListView& pList) {
    pList.ensureSorted();
    std::string out;
    for (int32_t i = 0; i < pList.count(); ++i) {
      forms::ListItem& item = pList.itemAt(i);
      if (!out.empty()) out += ";";
      out += (item.Selected() ? "*" : "") + item.Text() + "|" + item.SubItems(1);
    }
    return out;
  }

  // The messages and questions shown since the last reset: "form: text".
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& s : people::shown())
      if (s.name.rfind("frm_Dialog", 0) == 0) out.push_back(s.name + ": " + (s.block ? s.block->TEXT()->TEXT : ""));
    return out;
  }

  // A picture of the form, named after the display it was taken on ("-sdl" beside the headless one).
  static void shot(forms::Form& pForm, const std::string& pName) {
    // Painted now; a pump here would let the driver run the next steps inside this one.
    pForm.Refresh();
    const std::string display = user::backend().name();
    picture(pForm, display == "headless" ? pName + ".png" : pName + "-" + display + ".png");
  }

  // The rights system saved and loaded again.
  static Ref<stavik::cls_RightSystem> reloaded(const Ref<stavik::cls_RightSystem>& pRS) {
    zrv::test::TempFolder dir;
    const std::string file = dir.file("rights.dat");
    EXPECT_TRUE(pRS->SAVE(file, "pw"));
    auto back = make<stavik::cls_RightSystem>();
    EXPECT_TRUE(back->LOAD(file, "pw"));
    return back;
  }
};

}  // namespace zrv::gorvan::test
