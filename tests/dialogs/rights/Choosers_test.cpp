// The two choosers: preselection, an empty collection, OK without a choice, help, abort and the
// close box, the filter by kind, one or several entries, the list kept per container, double
// clicks, and what the three BROWSE operations answer through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/rights/frm_RSContainerSelect.h"
#include "dialogs/rights/frm_RSSelection.h"
#include "tests/dialogs/rights/RightsWindowFixture.h"

namespace zrv::gorvan::test {
namespace {

// Drives both choosers from queued steps while they are on screen, then checks what their result
// fields hold once they have closed. A test fills a rights system, sets the form's inputs and
// passes its steps to inChooser, which puts them between a wait for the form to settle and an
// abort for a form still open. Lambdas capture the test's locals by reference, so form and builder
// have to outlive the whole run. The test of the empty system works differently: BROWSE brings up
// the windows itself, so its steps are queued directly, in the order of the three calls.
class Choosers : public RightsWindowTest {
 protected:
  // Shows a chooser; the steps run once it has selected its node; then a last step waits for it
  // to close (abort when the steps left it open).
  template <class F>
  static void inChooser(F& f, const std::function<void(forms::TestDriver&)>& pSteps) {
    // The whole queue is built before SHOW is called, because the steps have to be waiting when
    // the form comes up.
    forms::TestDriver d;
    const std::string name = f.Name();
    d.when([name] { return rwu::settled(name); }, [] {});
    pSteps(d);
    // A form that the test's own steps have already closed gets no key here; one left open is
    // aborted, which is how the tests without a successful OK end.
    d.when([] { return true; }, [&f] {
      if (f.loaded()) rwu::press('a');
    });
    d.when([&f] { return rwu::waited(!f.loaded()); }, [] {});
    f.SHOW(Variant(int16_t{1}), Variant::missing());
    d.run(100);
    // A step whose condition never came true leaves the driver unfinished, so a stalled script
    // fails here instead of passing without its checks.
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(d.failures(), "");
  }
};

TEST_F(Choosers, TheContainerChooserPreselectsAndAnswersOneId) {
  RightsBuilder b;
  b.container("A");
  b.container("A1", "A");
  b.container("A11", "A1");
  b.container("B");
  // Its parent ID belongs to no container. Five containers exist, but the tree must count four.
  b.rs->CONTAINERS()->CREATE("Orphan", "ID={GONE};");
  struct Case {
    const char* what;
    std::string preselect;  // a name, or an ID as it is
    std::string expectSelected;
  };
  const Case cases[] = {
      {"empty: the first top-level container", "", "A"},
      {"an ID no node has: the first", "ID={GONE};", "A"},
      {"a nested container: selected and shown", "A11", "A11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = make<frm_RSContainerSelect>();
    f->setvContainers(b.rs->CONTAINERS());
    // A known name is turned into its ID, so "A11" becomes the ID of A11; "" and "ID={GONE};" are
    // no names in the builder and go through unchanged.
    f->vDefault = b.ids.count(c.preselect) != 0 ? b.id(c.preselect) : c.preselect;
    f->vTitle = "Wohin?";
    inChooser(*f, [&](forms::TestDriver& d) {
      d.when([] { return true; }, [&] {
        forms::TreeView& tree = f->trv_Container();
        EXPECT_EQ(tree.selectedNode()->Text(), c.expectSelected);
        EXPECT_TRUE(tree.selectedNode()->Visible());
        EXPECT_EQ(tree.count(), 4) << "the orphan is not shown";
        EXPECT_EQ(f->Caption(), "Wohin?");
        rwu::press('h');
      });
      // The effect of the help key is checked one step after the key press, and OK follows only
      // then.
      d.when([] { return true; }, [&] {
        EXPECT_TRUE(f->loaded()) << "help leaves it open";
        rwu::press('o');
      });
    });
    EXPECT_TRUE(f->vOK);
    // The joined list must equal one bare ID, so a second entry would break the match.
    EXPECT_EQ(f->vIDs()->LIST("", ",", ""), b.id(c.expectSelected));
  }
}

TEST_F(Choosers, WithoutContainersOkSaysSoAndOnlyAbortOrTheCloseBoxEndIt) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "abort");
    // Done in each pass, since the check at the end expects exactly one message and one carried
    // over from the first pass would make it two.
    people::reset();
    people::answerMessages(1);
    auto f = make<frm_RSContainerSelect>();
    f->vTitle = "";
    inChooser(*f, [&](forms::TestDriver& d) {
      d.when([] { return true; }, [&] {
        EXPECT_EQ(f->trv_Container().count(), 0);
        EXPECT_EQ(f->Caption(), "") << "an empty title leaves no caption";
        rwu::press('o');
      });
      // In the abort pass this step only confirms that the refused OK left the form open; the
      // closing step of inChooser then presses the abort key.
      d.when([] { return true; }, [&] {
        EXPECT_TRUE(f->loaded());
        if (closeBox) forms::TestDriver::close("frm_RSContainerSelect");
      });
    });
    EXPECT_FALSE(f->vOK);
    EXPECT_EQ(f->vIDs()->count(), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"frm_DialogMessage: W\xE4hlen Sie bitte zuerst einen Container aus"});
  }
}

TEST_F(Choosers, TheSelectionFiltersByKindAndAnswersInListOrder) {
  // carl is created before anna so that a sorted list differs from the order of creation, and lena
  // sits in L, so she must not appear while K is the chosen container.
  RightsBuilder b;
  b.container("K");
  b.container("L");
  b.user("carl", "K");
  b.user("anna", "K");
  b.group("Team", "K");
  b.user("lena", "L");
  struct Case {
    std::string type;
    bool multi;
    std::vector<std::string> pick;
    std::string listed, answer;
  };
  // "USER" and "group" both match, so the filter ignores case, and an empty type lists both kinds.
  // In the last case the picks come as carl, Team, anna but the answer is anna, carl, Team: the
  // order of the list counts, not that of the picks.
  const Case cases[] = {
      {"USER", false, {"carl", "anna"}, "ANNA;CARL", "anna"},
      {"group", false, {"Team"}, "Team", "Team"},
      {"", true, {"carl", "Team", "anna"}, "ANNA;CARL;Team", "anna,carl,Team"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto f = make<frm_RSSelection>();
    f->setvRS(b.rs);
    f->vSelectType = c.type;
    f->vMulti = c.multi;
    std::string listed;
    inChooser(*f, [&](forms::TestDriver& d) {
      d.when([] { return true; }, [&] {
        forms::ListView& list = f->lst_Element();
        // Entries are read by position below, so the sort has to be done first.
        list.ensureSorted();
        for (int32_t i = 0; i < list.count(); ++i) listed += (i ? ";" : "") + list.itemAt(i).Text();
        for (const std::string& p : c.pick) {
          // The comparison is by address and works only because p is a reference into c.pick. The
          // first pick is a real mouse click, the later ones set the selection directly.
          if (&p == &c.pick.front()) rwu::clickEntry("frm_RSSelection", b.id(p));
          else list.findKey(b.id(p))->setSelected(true);
        }
        rwu::press('o');
      });
    });
    EXPECT_EQ(listed, c.listed);
    EXPECT_TRUE(f->vOK);
    std::string names;
    for (const std::string& id : f->vIDs()->items()) names += (names.empty() ? "" : ",") + b.nameOf(id);
    // Without multiple selection the later pick replaced the first.
    EXPECT_EQ(names, c.answer);
  }
}

TEST_F(Choosers, AnotherContainerClearsTheChoiceAndADoubleClickOnNothingSaysSo) {
  RightsBuilder b;
  b.container("K");
  b.container("L");
  b.user("anna", "K");
  b.user("lena", "L");
  auto f = make<frm_RSSelection>();
  f->setvRS(b.rs);
  f->vMulti = true;
  inChooser(*f, [&](forms::TestDriver& d) {
    d.when([] { return true; }, [&] { rwu::clickEntry("frm_RSSelection", b.id("anna")); });
    d.when([] { return true; }, [&] { rwu::clickNode("frm_RSSelection", b.id("L")); });
    d.when([] { return true; }, [&] {
      // A leading "*" in listText marks a selected entry; LENA has none here, whereas ANNA gets
      // hers back when K is shown again.
      EXPECT_EQ(listText(f->lst_Element()), "LENA|LENA") << "the earlier choice is gone";
      rwu::clickNode("frm_RSSelection", b.id("K"));
    });
    d.when([] { return true; }, [&] {
      EXPECT_EQ(listText(f->lst_Element()), "*ANNA|ANNA") << "the remembered entry";
      // With the remembered choice cleared as well, the double click finds nothing selected and
      // must bring the message instead of closing the form.
      for (int32_t i = 0; i < f->lst_Element().count(); ++i) f->lst_Element().itemAt(i).setSelected(false);
      forms::TestDriver::doubleClick("frm_RSSelection.lst_Element");
    });
    d.when([] { return true; }, [&] { EXPECT_TRUE(f->loaded()); });
  });
  EXPECT_FALSE(f->vOK);
  EXPECT_EQ(messages(),
            std::vector<std::string>{
                "frm_DialogMessage: W\xE4hlen Sie erst mindestens ein Element aus, indem Sie einen Haken davor setzen."});
}

TEST_F(Choosers, AnEmptyRightsSystemHidesTheListAndTheBrowseOperationsAnswerNothing) {
  auto rs = make<stavik::cls_RightSystem>();
  forms::TestDriver d;
  d.when([] { return rwu::settled("frm_RSSelection"); }, [] {
    EXPECT_FALSE(rwu::list("frm_RSSelection")->Visible());
    rwu::press('o');
  });
  // Waits until the message window is gone, so that the abort key goes to the chooser.
  d.when([] { return rwu::waited(forms::TestDriver::form("frm_DialogMessage") == nullptr); }, [] { rwu::press('a'); });
  // One cancel each for the USERS and GROUPS calls below. Neither presses OK, which is why a
  // single message is expected in total.
  rwu::cancel(d, "frm_RSSelection");
  rwu::cancel(d, "frm_RSSelection");
  EXPECT_EQ(rs->BROWSE(true)->count(), 0);
  EXPECT_EQ(rs->USERS()->BROWSE(), "");
  EXPECT_EQ(rs->GROUPS()->BROWSE(), "");
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(Choosers, PicturesOfBothChoosers) {
  RightsBuilder b;
  b.container("Firma", "", "company");
  b.container("Vertrieb", "Firma", "users");
  b.container("Technik", "Firma", "options");
  b.user("anna", "Vertrieb", 0, "pw", "female");
  b.user("dienst", "Vertrieb", 1, "pw", "service");
  b.group("Team", "Vertrieb", {"anna"});
  auto select = make<frm_RSContainerSelect>();
  select->setvContainers(b.rs->CONTAINERS());
  select->vTitle = "Container verschieben nach...";
  select->vDefault = b.id("Technik");
  inChooser(*select, [&](forms::TestDriver& d) {
    d.when([] { return true; }, [&] { shot(*select, "rights-container-chooser"); });
  });
  auto choose = make<frm_RSSelection>();
  choose->setvRS(b.rs);
  inChooser(*choose, [&](forms::TestDriver& d) {
    // anna lives in Vertrieb, not in the top container Firma, so the node is clicked one step
    // before her entry can be.
    d.when([] { return true; }, [&] { rwu::clickNode("frm_RSSelection", b.id("Vertrieb")); });
    d.when([] { return true; }, [&] {
      rwu::clickEntry("frm_RSSelection", b.id("anna"));
      shot(*choose, "rights-element-chooser");
    });
  });
}

}  // namespace
}  // namespace zrv::gorvan::test
