// The contract every control of the library shares, shown on a probe control placed by form
// descriptions and driven through the test driver: finding itself and the executor, identities,
// click, command and link routing, hover tracking, deferred and coalesced redraws, the contained
// controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/system/cls_APIFile.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/foundation/ControlContract.h"
#include "controls/foundation/ctl_Executor.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/StylePainter.h"
#include "platform/forms/TestDriver.h"
#include "platform/window/User.h"
#include "tests/controls/ControlFixture.h"
#include "tests/support/TempFolder.h"

namespace zrv::kavrin::test {

// A control on the contract that records what reaches it and paints itself red.
class ctlProbe : public ControlContract {
  ZRV_OBJECT(ctlProbe)
 public:
  // The probe listens to its own events, so the log holds them in the order they were raised, for
  // example EXECUTE before Click.
  ctlProbe() : ControlContract("ctl_Probe") {
    own.emplace_back(EXECUTE.connect([this](std::string& s) { log.push_back("EXECUTE " + s); }));
    own.emplace_back(Clicked.connect([this] { log.push_back("Click"); }));
    own.emplace_back(MouseOver.connect([this] { log.push_back("MouseOver"); }));
    own.emplace_back(MouseOut.connect([this] { log.push_back("MouseOut"); }));
  }
  // How often ReadProperties asks for a redraw (before the window exists).
  static inline int redrawsOnRead = 1;

  // Runs for controls added at run time. Those read from a design go through
  // UserControl_ReadProperties and do not get the hand pointer here.
  void UserControl_InitProperties() override { applyHandPointer(); }
  void UserControl_ReadProperties(forms::PropertyBagRef& bag) override {
    // The stored values are read before the first redraw request, so that a paint would already
    // use them.
    readContractProperties(bag);
    for (int i = 0; i < redrawsOnRead; ++i) redraw();
  }
  void UserControl_WriteProperties(forms::PropertyBagRef& bag) override { writeContractProperties(bag); }
  void UserControl_Click() override { routeClick(); }
  void drawFace() override {
    user::RECT r{0, 0, 10, 10};
    // Fills only a 10 by 10 pixel corner, with red in the lowest byte of the colour. A test that
    // looks for the face has to sample inside that corner.
    forms::style::fill(static_cast<user::HDC>(hDC()), r, 0x0000FF);
    ++paints;
  }

  std::vector<std::string> log;
  // Declared after log and therefore destroyed before it, so no handler is still connected when
  // the log goes away.
  std::vector<ScopedConnection> own;
  int paints = 0;
};

// Library and class name together form the name that the placed controls use in kProbe, so the two
// have to change together.
ZRV_CLASS(ctlProbe, "ZRV_KavrinTest", ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  declareContractIdentity(c);
  declareContractScript(c);
  declareContractEnabled(c);
  declareContractRamSensitive(c);
  declareContractAllRefresh(c);
  declareContractControls(c);
  c.event("EXECUTE", forms::asEvent<ctlProbe>(&ControlContract::EXECUTE), {"pScript"});
  c.event("Click", forms::asEvent<ctlProbe>(&ControlContract::Clicked));
  c.event("MouseOver", forms::asEvent<ctlProbe>(&ControlContract::MouseOver));
  c.event("MouseOut", forms::asEvent<ctlProbe>(&ControlContract::MouseOut));
}

namespace {

constexpr const char* kProbe = "ZRV_KavrinTest.ctlProbe";
constexpr const char* kExecutor = "ZRV_Kavrin.ctl_Executor";

class Contract : public ControlTest {
 protected:
  // The counter is static and outlives a test. It is set back before and after each one, so the 50
  // requests of one test do not reach the next.
  void SetUp() override {
    ControlTest::SetUp();
    ctlProbe::redrawsOnRead = 1;
  }
  void TearDown() override {
    ctlProbe::redrawsOnRead = 1;
    ControlTest::TearDown();
  }

  // The form frmTest with the controls, loaded; the commands its executors received, by name.
  Ref<forms::Form> load(const std::vector<Placed>& controls, bool showIt = true) {
    // The form is built from its textual description, so each placed control goes through the
    // reading of its properties.
    auto f = make<forms::Form>(design(controls));
    if (showIt)
      f->show();
    else
      f->loadForm();
    // Connected after loading, because the executors must exist by then. What they raised during
    // the load is not recorded.
    for (const Placed& p : controls)
      if (p.progId == kExecutor)
        conns_.emplace_back(f->control<ctl_Executor>(p.name).EXECUTE.connect(
            [this, name = p.name](std::string& s) { executed.push_back(name + ": " + s); }));
    if (showIt) pump();  // a hidden form's controls wait for the test's own ticks
    return f;
  }
  static Placed probe(const std::string& name, const std::string& script = std::string(), bool enabled = true,
                      double left = 120, bool allRefresh = false) {
    // The script, enabled state and refresh mode travel in the property bag, as they would in a
    // stored form.
    return Placed{kProbe, name,
                  bag({{"Script", Variant(script)}, {"Enabled", Variant(enabled)}, {"AllRefresh", Variant(allRefresh)}}),
                  left, 120};
  }
  static Placed executor(const std::string& name) { return Placed{kExecutor, name, bag({}), 4000, 120}; }

  std::vector<std::string> executed;
  // Dropped before executed, which is declared earlier and which the handlers write to.
  std::vector<ScopedConnection> conns_;
};

TEST_F(Contract, FindingItselfAndTheExecutor) {
  auto f = load({probe("ctlA"), executor("exeFirst"), executor("exeSecond"), probe("ctlB")});
  auto& a = f->control<ctlProbe>("ctlA");
  auto& b = f->control<ctlProbe>("ctlB");
  // Compared by address: the search must return this very object, not an equal one.
  EXPECT_EQ(mdl_Tools::hGetMe(a.self(), a.CTRLID()).get(), static_cast<Object*>(&a));
  EXPECT_EQ(mdl_Tools::hGetMe(a.self(), b.CTRLID()).get(), static_cast<Object*>(&b)) << "any control of the container";
  EXPECT_EQ(mdl_Tools::hGetMe(a.self(), lower(a.CTRLID())), nullptr) << "identities compare exactly";
  EXPECT_EQ(mdl_Tools::hGetMe(a.self(), "{no-such-id}"), nullptr);

  // Two executors: the lowest index, whatever the name; the type in any case.
  const Object* first = &f->control<ctl_Executor>("exeFirst");
  // Asked from ctlB, which was placed after both executors, so the answer does not depend on which
  // control is asking.
  for (const char* type : {"ctl_Executor", "CTL_EXECUTOR", "Ctl_executor"})
    EXPECT_EQ(mdl_Tools::hGetByType(b.self(), type).get(), first) << type;
  EXPECT_EQ(a.executor().get(), first);
  EXPECT_EQ(mdl_Tools::hGetByType(a.self(), "ctl_Button"), nullptr);

  // An empty identifier shows one box, answered by the driver, and gives Nothing.
  forms::TestDriver d;
  // The answer is queued before the call, because the box opens inside hGetMe and waits for it
  // there.
  d.answerMsgBox(forms::vbOK);
  EXPECT_EQ(mdl_Tools::hGetMe(a.self(), ""), nullptr);
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_EQ(d.lastPrompt(), "Control type 'ctlProbe' called hGetMe() with empty ID!");

  // A control on no form has no container to search, and nothing is raised.
  auto loose = make<ctlProbe>();
  EXPECT_EQ(mdl_Tools::hGetMe(loose->self(), loose->CTRLID()), nullptr);
  EXPECT_EQ(mdl_Tools::hGetByType(loose->self(), "ctl_Probe"), nullptr);
}

TEST_F(Contract, IdentityIsMadeOnFirstReadAndNewForEveryLoad) {
  // One description is loaded twice. Name, type and properties are the same in both forms, so only
  // the identity can tell the two controls apart.
  const std::string text = design({probe("ctlA")});
  auto first = make<forms::Form>(text);
  first->loadForm();
  auto second = make<forms::Form>(text);
  second->loadForm();
  auto& a = first->control<ctlProbe>("ctlA");
  const std::string id = a.CTRLID();
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(a.CTRLID(), id);
  // Reading by name must give the same identity and not create another one.
  EXPECT_EQ(dispatch::get(a.self(), "CTRLID").toString(), id);
  EXPECT_NE(second->control<ctlProbe>("ctlA").CTRLID(), id);
  EXPECT_EQ(a.ctrlType(), "ctl_Probe");
}

TEST_F(Contract, ClicksRaiseTheirEventsAndHandTheScriptToTheExecutor) {
  // The third row is the special one: a disabled control raises nothing itself, yet its script
  // still goes to the executor.
  const struct {
    const char* what;
    bool withExecutor;
    bool enabled;
    std::vector<std::string> log;
    std::vector<std::string> executed;
  } cases[] = {
      {"enabled, with executor", true, true, {"EXECUTE DIALOG.OK();", "Click"}, {"exeMain: DIALOG.OK();"}},
      {"enabled, no executor", false, true, {"EXECUTE DIALOG.OK();", "Click"}, {}},
      {"disabled: only the executor hears it", true, false, {}, {"exeMain: DIALOG.OK();"}},
      {"disabled, no executor", false, false, {}, {}},
  };
  setLong(kCoolEffectsKey, 0);  // the click's pointer move would raise MouseOver
  // Settings are cached after reading, so a changed value takes effect only once the cache is
  // dropped.
  mdl_Tools::forgetCachedSettings();
  for (const auto& c : cases) {
    executed.clear();
    std::vector<Placed> controls{probe("ctlA", "DIALOG.OK();", c.enabled)};
    if (c.withExecutor) controls.push_back(executor("exeMain"));
    auto f = load(controls);
    forms::TestDriver::click("frmTest.ctlA");
    auto& a = f->control<ctlProbe>("ctlA");
    EXPECT_EQ(a.log, c.log) << c.what;
    EXPECT_EQ(executed, c.executed) << c.what;
    // Releases the handlers on this round's executor before the forms are reset, so each round
    // records only its own executor.
    conns_.clear();
    forms::resetFormsForTests();
  }
}

TEST_F(Contract, EmptyScriptsReachNobodyAndTheExecutorRaisesWhatItIsGiven) {
  // The probe is placed with its default, an empty script, so the click has nothing to hand over.
  auto f = load({probe("ctlA"), executor("exeMain")});
  forms::TestDriver::click("frmTest.ctlA");
  EXPECT_TRUE(executed.empty());
  auto& e = f->control<ctl_Executor>("exeMain");
  e.DoExecute("");
  dispatch::invoke(e.self(), "DoExecute", "DIALOG.OK();");
  // One entry shows that the empty call left no trace and the one made by name was raised once.
  EXPECT_EQ(executed, std::vector<std::string>{"exeMain: DIALOG.OK();"});
  EXPECT_EQ(e.ctrlType(), "ctl_Executor");
  // Invisible while the form runs, at its icon's size.
  EXPECT_FALSE(e.Visible());
  // 420 twips are 28 pixels at 15 twips per pixel.
  EXPECT_DOUBLE_EQ(e.widthTwips(), 420);
  EXPECT_DOUBLE_EQ(e.heightTwips(), 420);
}

TEST_F(Contract, LinksOpenWithTheDesktopOrGoToTheExecutor) {
  zrv::test::TempFolder tmp;
  const std::filesystem::path record = tmp.path() / "opened.txt";
  const std::filesystem::path opener = tmp.path() / "opener.sh";
  {
    std::ofstream o(opener);
    // The script writes the number of its arguments and the first one. An address cut at its blank
    // would be recorded with a 2 in front.
    o << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record.string() << "'\n";
  }
  // The stream was closed by the block above, so the script is completely written before it
  // becomes executable and can be started.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  stavik::cls_APIFile::setOpener(opener.string());

  auto f = load({probe("ctlA"), executor("exeMain")});
  auto& a = f->control<ctlProbe>("ctlA");
  // The capital H and the blank are deliberate: the scheme is recognised in any case and the
  // address is passed on unchanged.
  a.routeLink("Http://example.org/a b");
  a.routeLink("mailto:someone@example.org");
  a.routeLink("DIALOG.OK();");
  stavik::cls_APIFile::setOpener(std::string());
  // The two links leave no entry in the log, so EXECUTE is raised only for text that is not a
  // link.
  EXPECT_EQ(a.log, std::vector<std::string>{"EXECUTE DIALOG.OK();"});
  EXPECT_EQ(executed, std::vector<std::string>{"exeMain: DIALOG.OK();"});

  // The opener runs on its own; each target arrives as its one argument.
  std::string lines;
  // The opener runs as a process of its own, so the file fills some time after routeLink returns.
  // The wait ends at two complete lines or after 20 seconds.
  EventLoop::current().waitUntilTrue(
      [&] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        lines = s.str();
        return lines.size() >= 2 && std::count(lines.begin(), lines.end(), '\n') == 2;
      },
      EventLoop::Clock::now() + std::chrono::seconds(20));
  // Each line is searched for on its own, because the two processes may finish in either order.
  EXPECT_NE(lines.find("1|Http://example.org/a b\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("1|mailto:someone@example.org\n"), std::string::npos) << lines;
}

TEST_F(Contract, HoverIsTrackedUntilThePointerReachesAnotherWindow) {
  for (const bool effects : {true, false}) {
    setLong(kCoolEffectsKey, effects ? 1 : 0);
    mdl_Tools::forgetCachedSettings();
    // The second probe lies 2400 twips to the right, which gives the pointer another window to
    // move to.
    auto f = load({probe("ctlA"), probe("ctlB", "", true, 2400)});
    auto& a = f->control<ctlProbe>("ctlA");
    forms::TestDriver::mouseMoveTo("frmTest.ctlA", 5, 5);
    // A second move within the same control must not raise MouseOver again, which the log shows at
    // the end of the round.
    forms::TestDriver::mouseMoveTo("frmTest.ctlA", 8, 6);
    pump();
    // The ticks pass while the pointer rests on the control, and it must still count as being over
    // it afterwards.
    tick();
    tick();
    EXPECT_EQ(a.mouseIsOver(), effects);
    forms::TestDriver::mouseMoveTo("frmTest.ctlB", 5, 5);
    pump();
    tick();
    tick();
    const std::vector<std::string> expected =
        effects ? std::vector<std::string>{"MouseOver", "MouseOut"} : std::vector<std::string>{};
    EXPECT_EQ(a.log, expected) << (effects ? "effects on" : "effects off");
    EXPECT_FALSE(a.mouseIsOver());
    forms::resetFormsForTests();
  }
}

TEST_F(Contract, AControlOnAHiddenFormPaintsOnceItsWindowExists) {
  // AllRefresh keeps the face in the control's persistent image, which shows when the form does.
  auto f = load({probe("ctlA", "", true, 120, true)}, false);
  auto& a = f->control<ctlProbe>("ctlA");
  EXPECT_EQ(a.paints, 0) << "no window when its properties were read";
  tick();
  EXPECT_EQ(a.paints, 1) << "the deferred redraw, with no refresh by the form";
  f->show();
  pump();
  // Point 3, 3 lies inside the 10 by 10 square that drawFace fills.
  user::POINT p{3, 3};
  user::ClientToScreen(a.window(), &p);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // Stops the test on failure, as the lookup below would otherwise index an empty image.
  ASSERT_TRUE(user::captureScreen(px, w, h));
  // The captured pixel has red in the high byte, while the fill colour had it in the low one. Rows
  // follow one another, so the position is y * w + x.
  EXPECT_EQ(px[static_cast<size_t>(p.y) * static_cast<size_t>(w) + static_cast<size_t>(p.x)] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Contract, ManyRedrawRequestsBeforeAPassGiveOnePaint) {
  ctlProbe::redrawsOnRead = 50;
  auto f = load({probe("ctlA")}, false);
  auto& a = f->control<ctlProbe>("ctlA");
  // The 50 requests share a single entry in the queue, so one tick gives one paint and the next
  // tick finds nothing left to do.
  EXPECT_EQ(mdl_GlobalExtern::hSharedEvents()->count(), 1);
  tick();
  EXPECT_EQ(a.paints, 1);
  tick();
  EXPECT_EQ(a.paints, 1);
  // With a window the redraw paints at once.
  a.redraw();
  EXPECT_EQ(a.paints, 2);
}

TEST_F(Contract, AControlThatLeftItsFormIsLetGoByTheQueue) {
  auto f = load({probe("ctlA")}, false);
  // A weak reference, so that the test does not itself keep alive the control whose release it
  // checks.
  std::weak_ptr<Object> a = f->control<ctlProbe>("ctlA").self();
  EXPECT_EQ(mdl_GlobalExtern::hSharedEvents()->count(), 1);
  f->unloadForm();
  tick();
  EXPECT_EQ(mdl_GlobalExtern::hSharedEvents()->count(), 0) << "no redraw posted again";
  // The form variable is still in scope here, so the control must have been let go by the unloaded
  // form as well as by the queue.
  EXPECT_TRUE(a.expired());
}

TEST_F(Contract, NewControlsShowTheHandPointerAndFullFacesOnlyWithEnoughMemory) {
  // The limit lies at 128 MB. The two sizes fall on either side of it: 256 gives pointer 99, the
  // custom pointer with an icon of its own, and 64 leaves the default 0.
  for (const auto& [ram, pointer] : {std::pair{256, 99}, std::pair{64, 0}}) {
    setLong(stavik::cls_APISystem::kRamKey, ram);
    mdl_Tools::forgetCachedSettings();
    auto f = load({});
    // Added at run time so that UserControl_InitProperties runs, where the probe asks for the hand
    // pointer.
    auto& made = dynamic_cast<ctlProbe&>(f->addControl(kProbe, "ctlNew"));
    EXPECT_TRUE(made.RamSensitive()) << "new controls start memory-sensitive";
    EXPECT_EQ(made.MousePointer(), pointer) << ram << " MB";
    EXPECT_EQ(made.MouseIcon() != nullptr, pointer == 99) << ram << " MB";
    EXPECT_EQ(made.drawsSimplified(), ram < 128);
    // The argument replaces the usual limit, and neither 256 nor 64 is below 32.
    EXPECT_EQ(made.drawsSimplified(32), false);
    // Once the control is no longer memory-sensitive it draws its full face even with 64 MB.
    made.letRamSensitive(false);
    EXPECT_FALSE(made.drawsSimplified());
    forms::resetFormsForTests();
  }
}

TEST_F(Contract, ContainedControlsAndAddingThem) {
  auto f = load({probe("ctlA")});
  auto& a = f->control<ctlProbe>("ctlA");
  ObjectRef label = a.ControlsAdd("VB.Label", "lblInside");
  ObjectRef list = a.Controls().toObject();
  EXPECT_EQ(dispatch::get(list, "Count").toLong(), 1);
  // Positions start at 0, and the upper-case name below shows that names are matched in any case.
  Variant byPosition[] = {Variant(0)};
  Variant byName[] = {Variant("LBLINSIDE")};
  EXPECT_EQ(dispatch::get(list, "Item", byPosition).toObject().get(), label.get());
  EXPECT_EQ(dispatch::get(list, "Item", byName).toObject().get(), label.get());
  // The new label belongs to the probe and not to the form on which the probe sits.
  EXPECT_EQ(dispatch::get(label, "Container").toObject().get(), static_cast<Object*>(&a));
  try {
    a.ControlsAdd("NoSuchLib.ctlNothing", "ctlX");
    ADD_FAILURE() << "an unknown class cannot be added";
  } catch (const Error& e) {
    // Number 429 is the error for a class that cannot be created. The source names the class and
    // the call in capitals and is compared exactly.
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.source(), "CTLPROBE.CONTROLSSADD");
  }
}

}  // namespace
}  // namespace zrv::kavrin::test
