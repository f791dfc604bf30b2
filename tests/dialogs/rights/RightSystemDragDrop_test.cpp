// Drag and drop in the rights system window through the drag loop: elements onto a node and onto
// the list, moved or, with Shift, Ctrl or Alt, copied; a container onto empty tree space and onto
// its own sub-container; Escape and a release outside the window, which change nothing; the drop
// node shown bold meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/DragDrop.h"
#include "platform/window/User.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// Tests queue their steps on a Session inside inWindow, and the steps run later in the window's
// own loop. drag() turns a Drag description into such steps, working out its points when a step
// runs rather than when it is queued. What the window shows is checked in steps while it is open.
// What the drag did to the collections is read after inWindow has returned.
class RightSystemDragDrop : public RightsWindowTest {
 protected:
  struct Point {
    int x = 0, y = 0;
  };
  // The result of findKey is dereferenced, so the entry must be in the list when the step runs.
  // The point lies 8 pixels in from the row's left edge, at half its height.
  static Point entryPoint(frm_RightSystem& f, const std::string& key) {
    forms::ListView& list = f.lst_Element();
    const forms::RECT r = list.itemRect(*list.findKey(key));
    return {static_cast<int>(r.left) + 8, static_cast<int>(r.top + r.bottom) / 2};
  }
  // The point lies 4 pixels inside the right edge of the node's rectangle. The node has to be
  // visible, so callers open its parents first.
  static Point nodePoint(frm_RightSystem& f, const std::string& key) {
    forms::TreeView& tree = f.trv_Container();
    const forms::RECT r = tree.nodeRect(*tree.findKey(key));
    return {static_cast<int>(r.right) - 4, static_cast<int>(r.top + r.bottom) / 2};
  }

  enum class Source { Entry, Node };
  enum class Target { Node, TreeSpace, List, Escape, Outside };
  // toKey matters for Node, Escape and Outside, which are first taken over that node. TreeSpace
  // and List ignore it.
  struct Drag {
    Source from;
    std::string fromKey;
    Target to;
    std::string toKey;
    user::UINT modifier = 0;  // a key held during the drag
  };

  // Queues one drag: press on the source, move a little (the drag starts and its loop runs the
  // next steps), over the target, then release (or Escape and a move, or a release outside).
  static void drag(Session& s, const Drag& d, const std::function<void()>& pOverTarget = nullptr) {
    const std::string source = d.from == Source::Entry ? "frm_RightSystem.lst_Element" : "frm_RightSystem.trv_Container";
    // The description is captured by value because callers pass a temporary that is gone by the
    // time the steps run. The session is captured by reference and must outlive them.
    s.then([&s, d, source] {
      const Point p = d.from == Source::Entry ? entryPoint(*s.f, d.fromKey) : nodePoint(*s.f, d.fromKey);
      forms::TestDriver::mouseMoveTo(source, p.x, p.y);
      user::input::mouseDown(0);
    });
    // The modifier goes down after the mouse button, so the press itself is a plain one and the
    // key counts for the drag alone.
    s.then([&s, d, source] {
      if (d.modifier != 0) user::input::keyDown(d.modifier);
      const Point p = d.from == Source::Entry ? entryPoint(*s.f, d.fromKey) : nodePoint(*s.f, d.fromKey);
      forms::TestDriver::mouseMoveTo(source, p.x + 12, p.y + 6);
    });
    s.then([&s, d] {
      switch (d.to) {
        // Escape and Outside go over a node too, so there is a bold drop node to put back when the
        // drag is broken off.
        case Target::Node:
        case Target::Escape:
        case Target::Outside: {
          const Point p = nodePoint(*s.f, d.toKey);
          forms::TestDriver::mouseMoveTo("frm_RightSystem.trv_Container", p.x, p.y);
          break;
        }
        // Height() divided by the size of one pixel gives pixels, and 20 less is a point just
        // above the lower edge. It is free space as long as the tree holds few nodes.
        case Target::TreeSpace: {
          forms::TreeView& tree = s.f->trv_Container();
          forms::TestDriver::mouseMoveTo("frm_RightSystem.trv_Container", 20,
                                         static_cast<int>(tree.Height() / DialogForm::pixelsY(1)) - 20);
          break;
        }
        case Target::List:
          forms::TestDriver::mouseMoveTo("frm_RightSystem.lst_Element", 60,
                                         static_cast<int>(s.f->lst_Element().Height() / DialogForm::pixelsY(1)) - 20);
          break;
      }
    });
    // A turn of the loop between the move and the look, so that the tree has painted the drop node.
    if (pOverTarget) {
      s.then([] {});
      s.then(pOverTarget);
    }
    s.then([d] {
      // The button is still down after Escape, so it is released here as well. Otherwise the next
      // case would start with a held button.
      if (d.to == Target::Escape) {
        user::input::keyDown(user::VK_ESCAPE);
        forms::TestDriver::mouseMoveTo("frm_RightSystem.trv_Container", 5, 5);
        user::input::keyUp(user::VK_ESCAPE);
        user::input::mouseUp(0);
      } else if (d.to == Target::Outside) {
        forms::TestDriver::mouseMoveTo("frm_RightSystem", -80, -80);
        user::input::mouseUp(0);
      } else {
        user::input::mouseUp(0);
      }
      // The modifier is let go after the button, so that it is still held at the moment of the
      // drop.
      if (d.modifier != 0) user::input::keyUp(d.modifier);
    });
    // A container's move rebuilds the tree 10 ms after the drag.
    s.d.when([&s] { return rwu::waited(!forms::drag::active() && !s.f->tmr_ContainerUpdate().Enabled()) && rwu::settled("frm_RightSystem"); },
             [] {});
  }
};

TEST_F(RightSystemDragDrop, ElementsMoveOrCopyOntoANodeOrTheList) {
  struct Case {
    const char* what;
    Target to;
    user::UINT modifier;
    // Accounts in collection order, as NAME@container. A moved account keeps its place, as in
    // "ANNA@Z;BERT@K", while a copy is appended and the original stays, as in
    // "ANNA@K;BERT@K;ANNA@Z".
    std::string after;
  };
  const Case cases[] = {
      {"onto a node: moved", Target::Node, 0, "ANNA@Z;BERT@K"},
      {"onto a node with Ctrl: copied", Target::Node, user::VK_CONTROL, "ANNA@K;BERT@K;ANNA@Z"},
      {"onto a node with Shift: copied", Target::Node, user::VK_SHIFT, "ANNA@K;BERT@K;ANNA@Z"},
      {"onto a node with Alt: copied", Target::Node, user::VK_MENU, "ANNA@K;BERT@K;ANNA@Z"},
      {"onto the list: moved where it is", Target::List, 0, "ANNA@K;BERT@K"},
      {"onto the list with Ctrl: copied beside it", Target::List, user::VK_CONTROL, "ANNA@K;BERT@K;ANNA@K"},
      {"Escape", Target::Escape, user::VK_CONTROL, "ANNA@K;BERT@K"},
      {"released outside", Target::Outside, 0, "ANNA@K;BERT@K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RightsBuilder b;
    b.container("K");
    b.container("Z");
    b.user("anna", "K");
    b.user("bert", "K");
    // The mark is cleared before the window opens, so the check of CHANGED below sees what the
    // drag did and not the building of the test data.
    b.rs->letCHANGED(false);
    bool bold = false;
    int32_t quickEditors = 0;
    inWindow(b.rs, [&](Session& s) {
      // Z is passed as the key in the list cases too, where drag() does not use it. There the look
      // at Z shows that a node away from the pointer is not bold.
      drag(s, {Source::Entry, b.id("anna"), c.to, b.id("Z"), c.modifier}, [&] {
        bold = s.f->trv_Container().findKey(b.id("Z"))->Bold();
      });
      // A single copy opens the quick editor on it.
      if (c.modifier != 0 && (c.to == Target::Node || c.to == Target::List))
        s.d.whenModal("frm_RSUserClone", [&](forms::Form&) {
          // The form is modal, so it has to be answered here for the remaining steps to go on. The
          // count shows that it came up once.
          ++quickEditors;
          rwu::press('o');
        });
      s.then([&] { EXPECT_FALSE(s.f->trv_Container().findKey(b.id("Z"))->Bold()) << "normal again"; });
    });
    std::string after;
    // Positions start at 1. ITEM takes a position together with true and an ID together with
    // false, and CONTAINER holds the ID of the account's container.
    for (int32_t i = 1; i <= b.rs->USERS()->count(); ++i) {
      auto u = b.rs->USERS()->ITEM(Variant(i), true);
      after += (i > 1 ? ";" : "") + u->ACCOUNT()->NAME() + "@" + b.rs->CONTAINERS()->ITEM(Variant(u->CONTAINER), false)->NAME;
    }
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(bold, c.to != Target::List) << "the node under the pointer is bold";
    // A plain drop on the list counts as acting although the order stays "ANNA@K;BERT@K": the
    // system is marked as changed all the same.
    const bool acted = c.to == Target::Node || c.to == Target::List;
    EXPECT_EQ(b.rs->CHANGED(), acted) << "a drop marks the change, a drag that came to nothing none";
    // A single copy opens the quick editor on it.
    EXPECT_EQ(quickEditors, acted && c.modifier != 0 ? 1 : 0);
  }
}

TEST_F(RightSystemDragDrop, ContainersMoveToTheTopLevelButNeverBelowThemselves) {
  struct Case {
    const char* what;
    Target to;
    std::string toName;
    // The tree as treeText writes it: "+" before an open node, children in parentheses.
    // "+P,+K(Kid)" means that K has left P for the top level with Kid still below it, and that
    // both stay open.
    std::string tree;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"onto empty tree space: the top level", Target::TreeSpace, "", "+P,+K(Kid)", {}},
      {"onto another node (opened to show the moved one)", Target::Node, "Other", "+P,+Other(+K(Kid))", {}},
      {"onto its own sub-container: refused",
       Target::Node,
       "Kid",
       "+P(+K(Kid))",
       {"frm_DialogMessage: Der Container kann nicht hierhin verschoben werden, da das Ziel dem Container untergeordnet "
        "ist."}},
      {"onto the list, which shows itself", Target::List, "", "+P(+K(Kid))", {}},
      {"Escape", Target::Escape, "Other", "+P(+K(Kid)),Other", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    people::reset();
    // The refused drop raises a message box while the steps run, so its answer is arranged before
    // the window opens.
    people::answerMessages(1);
    RightsBuilder b;
    b.container("P");
    b.container("K", "P");
    b.container("Kid", "K");
    // Other exists just in the cases that aim at it, which is why the other expected trees do not
    // mention it.
    if (c.toName == "Other") b.container("Other");
    std::string caption;
    inWindow(b.rs, [&](Session& s) {
      // K and Kid must be visible to have a place for the pointer. The click on P opens P, and the
      // next step opens K.
      s.clickNode(b.id("P"));
      s.then([&] { s.f->trv_Container().findKey(b.id("K"))->setExpanded(true); });
      // An empty toName has no ID to look up, so P's ID fills the place. Those cases aim at
      // TreeSpace or List, which do not read it.
      drag(s, {Source::Node, b.id("K"), c.to, c.toName.empty() ? b.id("P") : b.id(c.toName)},
           [&] { caption = s.f->Caption(); });
      // This step is queued behind the wait at the end of drag(), so it sees the tree after the
      // delayed rebuild.
      s.then([&] {
        EXPECT_EQ(treeText(s.f->trv_Container()), c.tree);
      });
    });
    EXPECT_EQ(caption, "K") << "a container's drag shows its name as the caption";
    EXPECT_EQ(messages(), c.said);
  }
}

TEST_F(RightSystemDragDrop, APictureOfADragOverABoldNode) {
  RightsBuilder b;
  b.container("Firma", "", "company");
  b.container("Vertrieb", "Firma", "users");
  b.container("Archiv", "", "save");
  b.user("anna", "Vertrieb");
  b.user("bert", "Vertrieb");
  b.group("Team", "Vertrieb", {"anna", "bert"});
  inWindow(b.rs, [&](Session& s) {
    s.clickNode(b.id("Firma"));
    s.clickNode(b.id("Vertrieb"));
    // Ending with Escape leaves the data as it was. The picture is taken in the look, while the
    // drag is still running.
    drag(s, {Source::Entry, b.id("anna"), Target::Escape, b.id("Archiv")}, [&] {
      EXPECT_TRUE(s.f->trv_Container().findKey(b.id("Archiv"))->Bold());
      // The tree is repainted at once, so that the bold node is in the picture.
      s.f->trv_Container().Refresh();
      shot(*s.f, "rights-window-drag");
    });
  });
}

}  // namespace
}  // namespace zrv::gorvan::test
