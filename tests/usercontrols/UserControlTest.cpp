// User controls in their host: a control written here is placed by a form description with its
// property bag, written back through the description writer, raises events the form answers by
// reference, defers painting until its window exists, follows its container's ambient
// properties and docking, takes its access keys, is edited through its property page, is drawn
// where it placed itself while painting, and a see-through one shows its container and lets
// clicks through.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/Form.h"
#include "platform/forms/PropertyPage.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/StylePainter.h"
#include "platform/forms/UserControl.h"
#include "platform/window/User.h"
#include "tests/support/Helpers.h"

namespace zrv::forms {

// ---- the control, its page and a see-through control --------------------------------------------

class ctlSample : public UserControl {
  ZRV_OBJECT(ctlSample)
 public:
  // Raised before the caption changes: the form may rewrite the text or cancel.
  Event<std::string&, int16_t&> Changing;
  Event<int32_t> Pressed;

  std::string Caption() const { return caption_; }
  void setCaption(const std::string& value) {
    std::string text = value;
    int16_t cancel = 0;
    Changing.raise(text, cancel);
    if (cancel != 0) return;
    caption_ = text;
    PropertyChanged("Caption");
    redraw();
  }
  int32_t Value() const { return value_; }
  void setValue(int32_t value) {
    value_ = value;
    PropertyChanged("Value");
  }

  void UserControl_Initialize() override { log.push_back("Initialize"); }
  void UserControl_InitProperties() override { log.push_back("InitProperties"); }
  void UserControl_ReadProperties(PropertyBagRef& bag) override {
    log.push_back("ReadProperties");
    caption_ = bag.ReadProperty("Caption", "none").toString();
    value_ = bag.ReadProperty("Value", 0).toLong();
    redraw();  // the window does not exist yet
  }
  void UserControl_WriteProperties(PropertyBagRef& bag) override {
    bag.WriteProperty("Caption", caption_, "none");
    bag.WriteProperty("Value", value_, 0);
  }
  void UserControl_Resize() override { ++resizes; }
  void UserControl_Show() override { log.push_back("Show"); }
  void UserControl_Hide() override { log.push_back("Hide"); }
  void UserControl_Terminate() override { log.push_back("Terminate"); }
  void UserControl_AmbientChanged(const std::string& name) override { ambient.push_back(name); }
  void UserControl_AccessKeyPress(int16_t key) override { keys.push_back(key); }
  void UserControl_Click() override { Pressed.raise(value_); }
  void UserControl_MouseDown(int16_t, int16_t, float x, float y) override { lastDown = {x, y}; }
  std::vector<std::string> propertyPages() const override { return {"TestLib.pagSample"}; }

  // Paints now when it can, else on a later pass of the loop.
  void redraw() {
    try {
      auto dc = static_cast<user::HDC>(hDC());
      RECT r{0, 0, 10, 10};
      style::fill(dc, r, 0x0000FF);  // red
      ++paints;
    } catch (const Error& e) {
      failedDCs.push_back(e.number());
      if (!queued_) {
        queued_ = true;
        std::weak_ptr<Object> me = weak_from_this();
        EventLoop::current().post([me] {
          if (auto o = me.lock()) {
            auto* c = static_cast<ctlSample*>(o.get());
            c->queued_ = false;
            c->redraw();
          }
        });
      }
    }
  }

  std::vector<std::string> log;
  std::vector<std::string> ambient;
  std::vector<int16_t> keys;
  std::vector<int32_t> failedDCs;
  int resizes = 0;
  int paints = 0;
  std::pair<float, float> lastDown{-1, -1};

 private:
  std::string caption_ = "none";
  int32_t value_ = 0;
  bool queued_ = false;
};

ZRV_CLASS(ctlSample, "TestLib", ClassKind::Creatable, "") {
  declareUserControlMembers(c);
  c.prop("Caption", &ctlSample::Caption, &ctlSample::setCaption);
  c.prop("Value", &ctlSample::Value, &ctlSample::setValue);
  c.event("Changing", &ctlSample::Changing, {"Text", "Cancel"});
  c.event("Pressed", &ctlSample::Pressed, {"Value"});
}

class pagSample : public PropertyPage {
  ZRV_OBJECT(pagSample)
 public:
  void PropertyPage_Initialize() override {
    setCaption("General");
    auto& t = dynamic_cast<TextBox&>(addPageControl("TextBox", "txtCaption"));
    t.setTwipRect(120, 120, 2400, 315);
    text_ = t.selfAs<TextBox>();
    changes_ = ScopedConnection(t.Change.connect([this] { setChanged(true); }));
  }
  void PropertyPage_SelectionChanged() override {
    text_->setText(dispatch::get(SelectedControls(0), "Caption").toString());
  }
  void PropertyPage_ApplyChanges() override {
    for (const ObjectRef& c : selectedControls()) dispatch::let(c, "Caption", Variant(text_->Text()));
  }
  void PropertyPage_EditProperty(const std::string& name) override { edited = name; }
  TextBox& text() { return *text_; }
  std::string edited;

 private:
  Ref<TextBox> text_;
  ScopedConnection changes_;
};

ZRV_CLASS(pagSample, "TestLib", ClassKind::Creatable, "") { declarePropertyPageMembers(c); }

class ctlSeeThrough : public UserControl {
  ZRV_OBJECT(ctlSeeThrough)
 public:
  void UserControl_Click() override { ++clicks; }
  int clicks = 0;
};

ZRV_CLASS(ctlSeeThrough, "TestLib", ClassKind::Creatable, "") { declareUserControlMembers(c); }

// Takes its DC (to measure, say), places itself while it paints (once), then draws with the DC.
class ctlMover : public UserControl {
  ZRV_OBJECT(ctlMover)
 public:
  void UserControl_Paint() override {
    const auto dc = static_cast<user::HDC>(hDC());
    if (Left() != 3000) Move(3000, Variant(1500.0f), Variant(600.0f), Variant(300.0f));
    RECT r{0, 0, 10, 10};
    style::fill(dc, r, 0x0000FF);  // red
  }
};

ZRV_CLASS(ctlMover, "TestLib", ClassKind::Creatable, "") { declareUserControlMembers(c); }

// Draws its face once, when it is first shown, into its persistent image, and keeps that image as
// its background (AutoRedraw off again); its Paint draws nothing more.
class ctlShowDrawer : public UserControl {
  ZRV_OBJECT(ctlShowDrawer)
 public:
  void UserControl_Show() override {
    letAutoRedraw(true);
    drawSurface().line(0, 0, ScaleWidth(), ScaleHeight(), 0x0000FF, "BF");  // red
    letAutoRedraw(false);
  }
};

ZRV_CLASS(ctlShowDrawer, "TestLib", ClassKind::Creatable, "") { declareUserControlMembers(c); }

// Paints its whole face with its window's DC in every Paint, over the background, as a control
// that draws itself from its properties does.
class ctlFacePainter : public UserControl {
  ZRV_OBJECT(ctlFacePainter)
 public:
  void UserControl_Paint() override {
    const auto dc = static_cast<user::HDC>(hDC());
    RECT r{0, 0, 200, 200};
    style::fill(dc, r, 0x0000FF);  // red
  }
};

ZRV_CLASS(ctlFacePainter, "TestLib", ClassKind::Creatable, "") { declareUserControlMembers(c); }

namespace {

class UserControlTest : public ::testing::Test {
 protected:
  void SetUp() override { resetFormsForTests(); }
  void TearDown() override { resetFormsForTests(); }
  static void pump() {
    for (int i = 0; i < 10 && EventLoop::current().yield(); ++i) {
    }
  }

  // The bytes of a bag holding the settings, made by the class library's bag itself.
  static std::vector<uint8_t> bagBytes(const std::string& caption, int32_t value) {
    stavik::PropertyBag bag;
    bag.WriteProperty("Caption", Variant(caption));
    bag.WriteProperty("Value", Variant(value));
    const std::string s = bag.contents();
    return std::vector<uint8_t>(s.begin(), s.end());
  }

  // A form with one ctlSample, described with its bag and a contained button.
  static std::string design(const std::vector<uint8_t>& bag) {
    FormDescription d;
    d.root.className = "Form";
    d.root.name = "frmHost";
    d.root.properties = {{"Width", 7200.0}, {"Height", 5400.0}, {"BackColor", ColourValue{0x00FF00}}};
    FormNode uc;
    uc.className = "TestLib.ctlSample";
    uc.name = "ctlOne";
    uc.properties = {{"Left", 125.0}, {"Top", 240.0}, {"Width", 2400.0}, {"Height", 1200.0}, {"PropertyBag", Bytes{bag}}};
    FormNode inner;
    inner.className = "CommandButton";
    inner.name = "cmdInside";
    inner.properties = {{"Caption", std::string("In")}, {"Left", 60.0}, {"Top", 60.0}, {"Width", 600.0}, {"Height", 300.0}};
    uc.children.push_back(inner);
    d.root.children.push_back(uc);
    return writeFormDescription(d);
  }

  struct Screen {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFF; }
  };
  static Screen screen() {
    Screen s;
    EXPECT_TRUE(user::captureScreen(s.px, s.w, s.h));
    return s;
  }
  static user::POINT onScreen(user::HWND h, int x, int y) {
    user::POINT p{x, y};
    user::ClientToScreen(h, &p);
    return p;
  }
};

class frmHost : public Form {
  ZRV_OBJECT(frmHost)
 public:
  explicit frmHost(const std::string& text) : Form(text) {}
  void connectControl(Control& c) override {
    if (auto* s = dynamic_cast<ctlSample*>(&c)) {
      handle(s->Changing, [this](std::string& text, int16_t& cancel) {
        seen.push_back(text);
        if (text == "veto") cancel = 1;
        text = "<" + text + ">";
      });
    }
  }
  std::vector<std::string> seen;
};
ZRV_CLASS(frmHost, "TestLib", ClassKind::NotCreatable, "") { declareFormMembers(c); }

TEST_F(UserControlTest, DescriptionPlacesControlReadsItsBagAndWritesItBack) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  pump();
  auto& c = f->control<ctlSample>("ctlOne");
  EXPECT_EQ(c.log, (std::vector<std::string>{"Initialize", "ReadProperties", "Show"}));
  EXPECT_EQ(c.Caption(), "hello");
  EXPECT_EQ(c.Value(), 7);
  EXPECT_NE(c.hWnd(), 0);

  // The extender: the container's members, snapped to whole pixels; others raise 438.
  ObjectRef ext = c.ExtenderObject();
  EXPECT_FLOAT_EQ(dispatch::get(ext, "Left").toDouble(), 120.0);
  EXPECT_FLOAT_EQ(dispatch::get(ext, "Top").toDouble(), 240.0);
  EXPECT_EQ(dispatch::get(ext, "Name").toString(), "ctlOne");
  EXPECT_EQ(dispatch::get(ext, "Parent").toObject().get(), f.get());
  try {
    dispatch::get(ext, "Caption");
    ADD_FAILURE() << "the extender has no Caption";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::NoMember);
  }

  // The button described inside is a contained control.
  auto inside = c.containedControls();
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0]->Name(), "cmdInside");
  EXPECT_EQ(inside[0]->Container().get(), static_cast<Object*>(&c));

  // Changed by code, written back through the description writer, read by a new form.
  c.setValue(42);
  EXPECT_EQ(c.changedProperties(), (std::vector<std::string>{"Value"}));
  FormDescription d = readFormDescription(design(bagBytes("hello", 7)));
  d.root.children[0] = c.describe();
  EXPECT_TRUE(c.changedProperties().empty());
  auto again = make<frmHost>(writeFormDescription(d));
  again->loadForm();
  auto& copy = again->control<ctlSample>("ctlOne");
  EXPECT_EQ(copy.Caption(), "hello");
  EXPECT_EQ(copy.Value(), 42);
  EXPECT_FLOAT_EQ(copy.Left(), 120.0f);

  // Defaults are left out of the bag: a control at its defaults stores an empty one.
  auto blank = make<ctlSample>();
  stavik::PropertyBag empty;
  const std::string emptyBytes = empty.contents();
  EXPECT_EQ(blank->writeBag(), std::vector<uint8_t>(emptyBytes.begin(), emptyBytes.end()));
}

TEST_F(UserControlTest, DamagedOrMissingBagGivesTheDefaults) {
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0xFF, 0x01, 0x02}, std::vector<uint8_t>{}}) {
    auto f = make<frmHost>(design(bytes));
    f->loadForm();
    auto& c = f->control<ctlSample>("ctlOne");
    EXPECT_EQ(c.Caption(), "none");
    EXPECT_EQ(c.Value(), 0);
    resetFormsForTests();
  }
}

TEST_F(UserControlTest, EventsReachTheFormAndByReferenceAnswersComeBack) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  auto& c = f->control<ctlSample>("ctlOne");
  c.setCaption("abc");
  EXPECT_EQ(c.Caption(), "<abc>");  // the form rewrote the text
  c.setCaption("veto");
  EXPECT_EQ(c.Caption(), "<abc>");  // and cancelled this one
  EXPECT_EQ(f->seen, (std::vector<std::string>{"abc", "veto"}));

  // A late-bound holder binding by dispatch identifier (Changing is 1) writes through references.
  int32_t pressed = -1;
  ScopedConnection byId = connectEvent(c.self(), 1, [](std::span<Variant> args) {
    args[0].let(Variant(args[0].toString() + "!"));
  });
  ScopedConnection pressedId = connectEvent(c.self(), 2, [&](std::span<Variant> args) { pressed = args[0].toLong(); });
  c.setCaption("x");
  EXPECT_EQ(c.Caption(), "<x>!");  // the form's handler connected first
  try {
    connectEvent(c.self(), 3, [](std::span<Variant>) {});
    ADD_FAILURE() << "no event 3";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::NoMember);
  }

  // The control's own click reaches its hook, which raises Pressed to the form.
  user::SendMessageA(c.window(), user::WM_LBUTTONDOWN, user::MK_LBUTTON, user::MAKELPARAM(100, 50));
  user::SendMessageA(c.window(), user::WM_LBUTTONUP, 0, user::MAKELPARAM(100, 50));
  EXPECT_EQ(pressed, 7);
}

TEST_F(UserControlTest, PaintingWaitsForTheWindowAndTheLifeEventsFollowIt) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  auto& c = f->control<ctlSample>("ctlOne");
  // ReadProperties ran before the window existed: hDC failed and the paint was queued.
  EXPECT_EQ(c.failedDCs, std::vector<int32_t>{err::InvalidCall});
  pump();
  EXPECT_GE(c.paints, 1);
  user::POINT p = onScreen(c.window(), 3, 3);
  EXPECT_EQ(screen().at(p.x, p.y), 0xFF0000u);  // red, as 0x00RRGGBB

  Ref<ctlSample> keep = c.selfAs<ctlSample>();
  c.setVisible(false);
  f->unloadForm();
  EXPECT_EQ(keep->log, (std::vector<std::string>{"Initialize", "ReadProperties", "Show", "Hide", "Terminate"}));
}

TEST_F(UserControlTest, AmbientResizeAndDocking) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  auto& c = f->control<ctlSample>("ctlOne");
  ObjectRef amb = c.Ambient();
  EXPECT_EQ(dispatch::get(amb, "BackColor").toLong(), 0x00FF00);
  EXPECT_TRUE(dispatch::get(amb, "UserMode").toBool());
  EXPECT_EQ(dispatch::get(amb, "DisplayName").toString(), "ctlOne");
  EXPECT_EQ(dispatch::get(amb, "ScaleUnits").toString(), "Twip");
  EXPECT_EQ(dispatch::get(dispatch::get(amb, "Font").toObject(), "Name").toString(), f->FontName());
  f->setBackColor(0x123456);
  f->setFontBold(true);
  EXPECT_EQ(c.ambient, (std::vector<std::string>{"BackColor", "Font"}));

  // Resize only when the pixel size changes.
  const int before = c.resizes;
  c.setWidth(c.Width() + 5);  // under a pixel
  EXPECT_EQ(c.resizes, before);
  c.setWidth(c.Width() + 40);
  EXPECT_EQ(c.resizes, before + 1);

  // Align top: docked across the form's client width, and kept there when the form resizes.
  c.setAlign(vbAlignTop);
  EXPECT_FLOAT_EQ(c.Left(), 0.0f);
  EXPECT_FLOAT_EQ(c.Top(), 0.0f);
  EXPECT_FLOAT_EQ(c.Width(), f->ScaleWidth());
  f->setWidth(f->Width() + 1500);
  EXPECT_FLOAT_EQ(c.Width(), f->ScaleWidth());
  EXPECT_THROW(c.setAlign(5), Error);

  f->setScaleMode(3);
  EXPECT_EQ(dispatch::get(amb, "ScaleUnits").toString(), "Pixel");
}

TEST_F(UserControlTest, UserModeFollowsTheFormsDesignModeAndADockedControlThatGrowsMovesAtOnce) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  auto& c = f->control<ctlSample>("ctlOne");
  ObjectRef amb = c.Ambient();
  f->setDesignMode(true);
  EXPECT_FALSE(dispatch::get(amb, "UserMode").toBool()) << "False while the form is designed";
  f->setDesignMode(true);  // no change, no notice
  f->setDesignMode(false);
  EXPECT_TRUE(dispatch::get(amb, "UserMode").toBool());
  EXPECT_EQ(c.ambient, (std::vector<std::string>{"UserMode", "UserMode"}));
  EXPECT_EQ(dispatch::get(amb, "TextAlign").toLong(), 0) << "a form has no alignment of its own: general";
  // The container's font object changing is an ambient change too.
  dispatch::let(f->Font(), "Italic", Variant(true));
  EXPECT_EQ(c.ambient.back(), "Font");
  EXPECT_TRUE(dispatch::get(dispatch::get(amb, "Font").toObject(), "Italic").toBool());

  // Docked at the bottom, a control that grows by itself keeps to the bottom edge at once.
  c.setAlign(vbAlignBottom);
  user::RECT client{};
  user::GetClientRect(f->window(), &client);
  EXPECT_EQ(c.pixelRect().bottom, client.bottom);
  c.setHeight(c.Height() + 600);
  EXPECT_EQ(c.pixelRect().bottom, client.bottom);
}

TEST_F(UserControlTest, ADescriptionHoldsTheControlsInsideAndReadsThemBack) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->loadForm();
  auto& c = f->control<ctlSample>("ctlOne");
  Control& label = f->addControl("VB.Label", "lblInside", &c);
  dispatch::let(label.self(), "Caption", Variant("Inside"));
  label.setVisible(true);
  f->control<CommandButton>("cmdInside").setCaption("Pressed");
  const FormNode node = c.describe();
  ASSERT_EQ(node.children.size(), 2u);
  EXPECT_EQ(node.children[0].className, "CommandButton");
  EXPECT_EQ(node.children[1].className, "Label");

  FormDescription d = readFormDescription(design(bagBytes("hello", 7)));
  d.root.children[0] = node;
  auto again = make<frmHost>(writeFormDescription(d));
  again->loadForm();
  EXPECT_TRUE(again->loadProblems().empty()) << again->loadProblems().front();
  auto& copy = again->control<ctlSample>("ctlOne");
  ASSERT_EQ(copy.containedControls().size(), 2u);
  EXPECT_EQ(again->control<CommandButton>("cmdInside").Caption(), "Pressed");
  EXPECT_EQ(again->control<Label>("lblInside").Caption(), "Inside");
  EXPECT_TRUE(again->control<Label>("lblInside").Visible());
  EXPECT_EQ(again->control<Label>("lblInside").containerControl(), &copy);
  EXPECT_FLOAT_EQ(again->control<CommandButton>("cmdInside").Left(), f->control<CommandButton>("cmdInside").Left());
}

TEST_F(UserControlTest, PartsOfTheControlsMakeUpStayOutOfItsDesign) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->loadForm();
  auto& c = f->control<ctlSample>("ctlOne");
  // A control by code has no window until the form makes it: the parts wait for it.
  auto detached = make<ctlSample>();
  EXPECT_EQ(test::errorOf([&] { detached->addConstituent("PictureBox", "picPart"); }), 5);

  Control& part = c.addConstituent("PictureBox", "picPart");
  EXPECT_EQ(part.Name(), "ctlOne_picPart");
  EXPECT_TRUE(part.Visible());
  EXPECT_EQ(part.containerControl(), &c);
  EXPECT_TRUE(c.isConstituent(&part));
  // A name already taken on the form gets a number.
  f->addControl("VB.Label", "ctlOne_lblPart");
  EXPECT_EQ(c.addConstituent("VB.Label", "lblPart").Name(), "ctlOne_lblPart2");

  const FormNode node = c.describe();
  ASSERT_EQ(node.children.size(), 1u);
  EXPECT_EQ(node.children[0].name, "cmdInside");
  FormDescription d = readFormDescription(design(bagBytes("hello", 7)));
  d.root.children[0] = node;
  auto again = make<frmHost>(writeFormDescription(d));
  again->loadForm();
  EXPECT_EQ(again->findControl("ctlOne_picPart"), nullptr);
  EXPECT_EQ(again->control<ctlSample>("ctlOne").containedControls().size(), 1u);
}

TEST_F(UserControlTest, SurfaceDrawsInTheControlsScaleAndBackColorClearsIt) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  pump();
  auto& c = f->control<ctlSample>("ctlOne");
  c.setScaleMode(3);  // pixels
  user::SendMessageA(c.window(), user::WM_LBUTTONDOWN, user::MK_LBUTTON, user::MAKELPARAM(10, 5));
  user::SendMessageA(c.window(), user::WM_LBUTTONUP, 0, user::MAKELPARAM(10, 5));
  EXPECT_EQ(c.lastDown, (std::pair<float, float>{10.0f, 5.0f}));

  c.letAutoRedraw(true);
  c.Line(20, 20, 40, 40, Variant(int32_t{0xFF0000}), "BF", 0);  // blue box in pixels
  pump();
  const user::POINT p = onScreen(c.window(), 30, 30);
  EXPECT_EQ(screen().at(p.x, p.y), 0x0000FFu);
  c.setBackColor(0x00FFFF);  // yellow, and the box is gone
  pump();
  EXPECT_EQ(screen().at(p.x, p.y), 0xFFFF00u);
}

TEST_F(UserControlTest, AccessKeysAndDefaultAndCancelRoles) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  auto& c = f->control<ctlSample>("ctlOne");
  c.setAccessKeys("q");
  c.setDefault(true);
  c.setCancel(true);
  EXPECT_EQ(c.ambient, std::vector<std::string>{"DisplayAsDefault"});
  EXPECT_TRUE(dispatch::get(c.Ambient(), "DisplayAsDefault").toBool());
  auto& inner = f->control<CommandButton>("cmdInside");
  inner.SetFocus();
  using namespace user;
  input::keyDown(VK_MENU);
  input::pressKey('Q');
  input::keyUp(VK_MENU);
  inner.SetFocus();
  input::pressKey(VK_ESCAPE);
  EXPECT_EQ(c.keys, (std::vector<int16_t>{'Q', 27}));
  // Enter on a focused button clicks the button; with the focus elsewhere it reaches the default.
  c.SetFocus();
  input::pressKey(VK_RETURN);
  EXPECT_EQ(c.keys.back(), 13);
}

TEST_F(UserControlTest, PropertyPageAppliesAChange) {
  auto f = make<frmHost>(design(bagBytes("hello", 7)));
  f->show();
  auto& c = f->control<ctlSample>("ctlOne");
  Ref<PropertyPageHost> host = showPropertyPages({c.self()});
  ASSERT_EQ(host->pageCount(), 1);
  auto& page = dynamic_cast<pagSample&>(host->page(0));
  EXPECT_EQ(page.text().Text(), "hello");
  EXPECT_FALSE(page.Changed());
  auto& apply = host->control<CommandButton>("cmdApply");
  EXPECT_FALSE(apply.Enabled());

  page.text().setText("world");
  EXPECT_TRUE(page.Changed());
  EXPECT_TRUE(apply.Enabled());
  user::SendMessageA(apply.window(), BM_CLICK, 0, 0);
  EXPECT_EQ(c.Caption(), "<world>");  // through the control's let, the form's handler included
  EXPECT_FALSE(page.Changed());
  EXPECT_FALSE(apply.Enabled());

  host->editProperty("Caption");
  EXPECT_EQ(page.edited, "Caption");

  // Cancel drops an edit; OK applies and closes.
  page.text().setText("dropped");
  user::SendMessageA(host->control<CommandButton>("cmdCancel").window(), BM_CLICK, 0, 0);
  EXPECT_FALSE(host->loaded());
  EXPECT_EQ(c.Caption(), "<world>");
  host = showPropertyPages({c.self()});
  dynamic_cast<pagSample&>(host->page(0)).text().setText("ok");
  user::SendMessageA(host->control<CommandButton>("cmdOK").window(), BM_CLICK, 0, 0);
  EXPECT_FALSE(host->loaded());
  EXPECT_EQ(c.Caption(), "<ok>");
}

TEST_F(UserControlTest, SeeThroughControlShowsItsContainerAndLetsClicksThrough) {
  constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmSee
  BackColor = &H0000FF00&
  Width = 6000
  Height = 4500
  Begin TestLib.ctlSeeThrough ctlSee
    Left = 300
    Top = 300
    Width = 600
    Height = 300
  End
End
)";
  auto f = make<frmHost>(kDesign);
  int formClicks = 0;
  ScopedConnection fc = f->Click.connect([&] { ++formClicks; });
  f->show();
  auto& c = f->control<ctlSeeThrough>("ctlSee");
  c.setBackColor(0x0000FF);  // red where it draws

  // A mask picture: the left 10 columns drawn, the rest magenta (the mask colour).
  draw::Image img;
  img.width = 40;
  img.height = 20;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) img.pixels.push_back(x < 10 ? 0xFF0000FFu : 0xFFFF00FFu);
  c.setMaskColor(0xFF00FF);
  c.setMaskPicture(make<draw::StdPicture>(draw::Picture::fromBitmap(img)));
  c.setBackStyle(vbTransparent);
  pump();

  const user::POINT drawn = onScreen(c.window(), 5, 5);
  const user::POINT clear = onScreen(c.window(), 30, 10);
  Screen s = screen();
  EXPECT_EQ(s.at(drawn.x, drawn.y), 0x0000FFu);  // the mask picture's blue
  EXPECT_EQ(s.at(clear.x, clear.y), 0x00FF00u);  // the form's green through the control

  user::input::click(clear.x, clear.y);
  EXPECT_EQ(formClicks, 1);
  EXPECT_EQ(c.clicks, 0);
  user::input::click(drawn.x, drawn.y);
  EXPECT_EQ(c.clicks, 1);
  EXPECT_EQ(formClicks, 1);

  // Opaque again: the whole rectangle is the control's.
  c.setBackStyle(vbOpaque);
  pump();
  EXPECT_EQ(screen().at(clear.x, clear.y), 0xFF0000u);
  user::input::click(clear.x, clear.y);
  EXPECT_EQ(c.clicks, 2);
}

TEST_F(UserControlTest, AControlThatMovesItselfWhilePaintingIsDrawnAtItsNewPlace) {
  constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmMove
  BackColor = &H0000FF00&
  Width = 6000
  Height = 4500
  Begin TestLib.ctlMover ctlMove
    Left = 300
    Top = 300
    Width = 600
    Height = 300
  End
End
)";
  auto f = make<frmHost>(kDesign);
  f->show();
  pump();
  auto& c = f->control<ctlMover>("ctlMove");
  EXPECT_FLOAT_EQ(c.Left(), 3000);
  const user::POINT now = onScreen(f->window(), 3000 / 15 + 3, 1500 / 15 + 3);
  const user::POINT before = onScreen(f->window(), 300 / 15 + 3, 300 / 15 + 3);
  Screen s = screen();
  EXPECT_EQ(s.at(now.x, now.y), 0xFF0000u) << "drawn where it is";
  EXPECT_EQ(s.at(before.x, before.y), 0x00FF00u) << "the form where it was";
}

TEST_F(UserControlTest, WhatAControlDrawsInItsShowIsOnScreen) {
  // Show comes with the first paint on screen, after it: what it draws must still be painted.
  constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmShow
  BackColor = &H0000FF00&
  Width = 6000
  Height = 4500
  Begin TestLib.ctlShowDrawer ctlDrawn
    Left = 300
    Top = 300
    Width = 600
    Height = 300
  End
End
)";
  auto f = make<frmHost>(kDesign);
  f->show();
  pump();
  auto& c = f->control<ctlShowDrawer>("ctlDrawn");
  const user::POINT p = onScreen(c.window(), 5, 5);
  EXPECT_EQ(screen().at(p.x, p.y), 0xFF0000u);
}

TEST_F(UserControlTest, TheLabelsInsideStandOverWhatThePaintDrew) {
  constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmFace
  BackColor = &H0000FF00&
  Width = 6000
  Height = 4500
  Begin TestLib.ctlFacePainter ctlFace
    Left = 300
    Top = 300
    Width = 1500
    Height = 900
    Begin Label lblOnFace
      Left = 150
      Top = 150
      Width = 600
      Height = 300
      BackStyle = 1
      BackColor = &H00FF0000&
      Caption = ""
    End
  End
End
)";
  auto f = make<frmHost>(kDesign);
  f->show();
  pump();
  auto& c = f->control<ctlFacePainter>("ctlFace");
  Screen s = screen();
  const user::POINT face = onScreen(c.window(), 80, 50);
  const user::POINT label = onScreen(c.window(), 150 / 15 + 5, 150 / 15 + 5);
  EXPECT_EQ(s.at(face.x, face.y), 0xFF0000u) << "the face the control drew";
  EXPECT_EQ(s.at(label.x, label.y), 0x0000FFu) << "the label over it";
}

}  // namespace
}  // namespace zrv::forms
