/*
 * Checks forms and their controls from the outside: small design texts are turned into forms, then
 * read and changed through typed references and through late-bound dispatch calls by name. Several
 * tests set a value by one route and read it by another, such as a property, the window's own text
 * or a font object, to prove that both reach the same state. Simulated keys, clicks and window
 * messages cover the input side, and those tests show the form first so that its windows can
 * receive them. Expected failures are run through one helper that turns a thrown error into its
 * number, which lets them be listed in tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Form.h"
#include "platform/forms/StdControls.h"
#include "platform/draw/StdFont.h"
#include "platform/window/WindowCore.h"
#include "tests/forms/FormFixture.h"
#include "tests/forms/SampleForm.h"

namespace zrv::forms {
namespace {

using testing::FormTest;
using namespace user;

// The array has elements 1 and 3 with a gap at 2, so the tests can ask for a missing index between
// existing ones. The two differ in text, top and width, which shows which of them a new element
// was copied from. lblNote has no index and so belongs to no array.
constexpr const char* kArrayDesign = R"(ZRVFORM 1
Begin Form frmArray
  Begin TextBox txtLine(1)
    Text = "one"
    Left = 240
    Top = 120
    Width = 1500
    Height = 315
  End
  Begin TextBox txtLine(3)
    Text = "three"
    Left = 240
    Top = 520
    Width = 1700
    Height = 315
  End
  Begin Label lblNote
    Caption = "note"
  End
End
)";

// Returns the number of the Error that fn throws, or 0 if it returns normally, so a call that
// wrongly succeeds fails the comparison with its expected number. An exception of another type is
// not caught here and fails the test.
int controlErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST_F(FormTest, ALoadedElementKeepsItsModelsScale) {
  auto f = make<Form>(std::string_view(R"(ZRVFORM 1
Begin Form frmScales
  Begin PictureBox picPixels(0)
    ScaleMode = 3
    Width = 600
    Height = 450
  End
  Begin PictureBox picUser(0)
    Width = 600
    Height = 450
    ScaleWidth = 100
    ScaleHeight = 50
  End
End
)"));
  // A width of 0 means that the description gives no scale width, and the loaded element is then
  // compared with its model. picUser names no ScaleMode; giving it a ScaleWidth is what puts it in
  // mode 0.
  const struct {
    const char* name;
    int mode;
    float width;
  } cases[] = {{"picPixels", 3, 0}, {"picUser", 0, 100}};
  for (const auto& c : cases) {
    Control& model = f->control<Control>(c.name, 0);
    Control& e = f->loadElement(c.name, 1);
    EXPECT_EQ(dispatch::get(e.self(), "ScaleMode").toLong(), c.mode) << c.name;
    const float width = c.width != 0 ? c.width : dispatch::get(model.self(), "ScaleWidth").toSingle();
    EXPECT_FLOAT_EQ(dispatch::get(e.self(), "ScaleWidth").toSingle(), width) << c.name;
  }
}

TEST_F(FormTest, ControlArrayElementsLoadAndUnloadAtRunTime) {
  auto f = make<Form>(std::string_view(kArrayDesign));
  std::vector<int16_t> changed;
  // Elements loaded later come through connectControl too: here a holder connects by hand.
  Control& e = f->loadElement("txtLine", 5);
  // The index is copied into the handler, so the log tells which element raised the event.
  e.Change.connect([&changed, i = e.Index()] { changed.push_back(i); });
  EXPECT_EQ(e.Index(), 5);
  EXPECT_EQ(e.typeName(), "TextBox");
  EXPECT_FALSE(e.Visible()) << "a new element starts hidden";
  EXPECT_FLOAT_EQ(e.Left(), 240.0f) << "and copies the lowest element";
  EXPECT_FLOAT_EQ(e.Width(), 1500.0f);
  EXPECT_EQ(dispatch::get(e.self(), "Text").toString(), "one");
  // The three described controls, the label included, hold tab positions 0 to 2.
  EXPECT_EQ(e.TabIndex(), 3) << "last in tab order";
  dispatch::let(e.self(), "Text", Variant("five"));
  EXPECT_EQ(changed, std::vector<int16_t>{5});

  struct Case {
    const char* what;
    std::function<void()> fn;
    int error;
  };
  const Case cases[] = {
      {"load an element that exists", [&] { f->loadElement("txtLine", 3); }, err::ObjectAlreadyLoaded},
      {"load into no array", [&] { f->loadElement("lblNote", 1); }, err::ElementNotExist},
      {"load into an unknown name", [&] { f->loadElement("txtNone", 1); }, err::ElementNotExist},
      {"unload a missing element", [&] { f->unloadElement("txtLine", 2); }, err::ElementNotExist},
      {"unload a design-time element", [&] { f->unloadElement("txtLine", 1); }, err::CannotUnloadDesignControl},
      {"reach a missing element", [&] { f->control<TextBox>("txtLine", 4); }, err::ElementNotExist},
      {"reach a label as a text box", [&] { f->control<TextBox>("lblNote"); }, err::TypeMismatch},
  };
  // These calls must fail without leaving anything behind: the count of 3 further down would be
  // off if a refused load had still added a control.
  for (const Case& c : cases) EXPECT_EQ(controlErrorOf(c.fn), c.error) << c.what;

  // The handle is read before the unload so that the element itself need not be touched
  // afterwards.
  HWND h = e.window();
  f->unloadElement("txtLine", 5);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(f->findControl("txtLine", 5), nullptr);
  EXPECT_EQ(f->Controls()->Count(), 3);
  f->loadElement("txtLine", 5);  // the index is free again
}

// Works through dispatch alone, as a caller would that knows the controls only as objects. The
// class name is accepted with its library prefix, as for the button, and without it, as for the
// text box.
TEST_F(FormTest, ControlsAddMakesControlsByClassNameLateBound) {
  auto f = make<Form>(std::string_view(kArrayDesign));
  ObjectRef controls = dispatch::get(f, "Controls").toObject();
  ObjectRef b = dispatch::invoke(controls, "Add", "VB.CommandButton", "cmdAdded").toObject();
  EXPECT_EQ(b->typeName(), "CommandButton");
  EXPECT_EQ(dispatch::get(b, "Caption").toString(), "cmdAdded") << "a new button is captioned with its name";
  EXPECT_FALSE(dispatch::get(b, "Visible").toBool());
  ObjectRef t = dispatch::invoke(controls, "Add", "TextBox", "txtAdded").toObject();
  EXPECT_EQ(dispatch::get(controls, "Count").toLong(), 5);
  Variant byName[] = {Variant("txtAdded")};
  EXPECT_TRUE(same(dispatch::get(controls, "Item", byName).toObject(), t));
  // Positions count from 0: the described controls take 0 to 2, the button 3 and the text box 4.
  Variant byPosition[] = {Variant(int32_t{4})};
  EXPECT_TRUE(same(dispatch::call(controls, "", CallKind::Get, byPosition).toObject(), t))
      << "Item is the default, by position too";

  // A late-bound holder gets the event with its by-reference argument.
  int clicks = 0;
  Connection c = dispatch::connect(b, "Click", [&](std::span<Variant>) { ++clicks; });
  // Added controls start hidden, so the button is made visible before the form is shown and the
  // click sent.
  dispatch::let(b, "Visible", Variant(true));
  f->show();
  SendMessageA(static_cast<HWND>(dispatch::get(b, "hWnd").toLong()), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  // The handler writes through the by-reference argument, and the text box inserts what it finds
  // there afterwards, so the typed 'a' arrives as 'Z'. The rest of the text is the control's name,
  // which a new text box starts with.
  Connection k = dispatch::connect(t, "KeyPress", [](std::span<Variant> args) { args[0].let(Variant(int16_t{'Z'})); });
  SendMessageA(static_cast<HWND>(dispatch::get(t, "hWnd").toLong()), WM_CHAR, 'a', 0);
  EXPECT_EQ(dispatch::get(t, "Text").toString(), "ZtxtAdded") << "setting Text puts the caret at the start";

  // The name differs from txtAdded only in case, so control names are compared without regard to
  // case.
  EXPECT_EQ(controlErrorOf([&] { dispatch::invoke(controls, "Add", "VB.TextBox", "txtadded"); }), err::ControlNameInUse);
  EXPECT_EQ(controlErrorOf([&] { dispatch::invoke(controls, "Add", "VB.NoSuchControl", "x1"); }), err::CannotCreate);
  EXPECT_EQ(controlErrorOf([&] { dispatch::invoke(controls, "Remove", "lblNote"); }), err::CannotUnloadDesignControl);
  dispatch::invoke(controls, "Remove", "cmdAdded");
  // Five controls less the removed button leave four, which also shows that the refused Add and
  // Remove calls above changed nothing.
  EXPECT_EQ(dispatch::get(controls, "Count").toLong(), 4);
  // The reference b keeps the button object alive after its removal, so it can still be asked for
  // its parent.
  EXPECT_EQ(dispatch::get(b, "Parent").toObject(), nullptr) << "a removed control belongs to no form";
}

TEST_F(FormTest, FormsAndScreenAnswerTheLoadedAndActiveForms) {
  auto a = make<Form>(std::string_view(kArrayDesign));
  auto b = make<Form>();
  // Making a form does not load it; it joins the Forms collection when it is shown, and Item
  // counts from 0 in the order of loading.
  EXPECT_EQ(formsObject()->Count(), 0);
  a->show();
  b->show();
  EXPECT_EQ(formsObject()->Count(), 2);
  EXPECT_TRUE(same(formsObject()->Item(0), a));
  EXPECT_TRUE(same(screenObject()->ActiveForm(), b));
  a->SetFocus();
  EXPECT_TRUE(same(screenObject()->ActiveForm(), a));
  // Nothing has set the focus to a control, so activating the form gives it to txtLine(1), the
  // first in tab order.
  EXPECT_TRUE(same(screenObject()->ActiveControl(), a->findControl("txtLine", 1)->self()));
  EXPECT_FLOAT_EQ(screenObject()->TwipsPerPixelX(), 15.0f);
  EXPECT_EQ(b->Name(), "Form") << "a form without a description is named by its class";
  b->unloadForm();
  EXPECT_EQ(formsObject()->Count(), 1);
}

TEST_F(FormTest, ScaleXAndScaleYConvertBetweenModes) {
  auto f = make<Form>();
  struct Case {
    double value;
    Variant from, to;
    double x, y;
  };
  // Each row is checked on both axes. The last two rows turn 72 points into one inch and one
  // centimetre into ten millimetres; only the character row gives different results for x and y.
  const Case cases[] = {
      {2540, Variant(int16_t{8}), Variant(int16_t{3}), 96, 96},  // HiMetric to pixels: 96 per inch
      {1, Variant(int16_t{5}), Variant(int16_t{1}), 1440, 1440},  // inches to twips
      {10, Variant(int16_t{3}), Variant(), 150, 150},  // to the form's mode (twips)
      {1, Variant(int16_t{4}), Variant(int16_t{1}), 120, 240},  // characters differ by axis
      {72, Variant(int16_t{2}), Variant(int16_t{5}), 1, 1},
      {1, Variant(int16_t{7}), Variant(int16_t{6}), 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(f->ScaleX(static_cast<float>(c.value), c.from, c.to), c.x, 1e-3) << c.value;
    EXPECT_NEAR(f->ScaleY(static_cast<float>(c.value), c.from, c.to), c.y, 1e-3) << c.value;
  }
  // With both modes left out, the source is HiMetric and the target is the form's own mode: 2540
  // is one inch, or 1440 twips.
  EXPECT_NEAR(f->ScaleX(2540, Variant::missing(), Variant::missing()), 1440, 1e-2) << "HiMetric to the form's twips";
  EXPECT_EQ(controlErrorOf([&] { f->ScaleX(1, Variant(int16_t{11}), Variant(int16_t{1})); }), err::InvalidCall);
}

// ---- text box -----------------------------------------------------------------------------------

TEST_F(FormTest, TextBoxSelectionEditingAndLimits) {
  auto f = make<Form>();
  TextBox& t = dynamic_cast<TextBox&>(f->addControl("TextBox", "txtEdit"));
  t.setVisible(true);
  f->show();
  int changes = 0;
  t.Change.connect([&] { ++changes; });
  t.setText("Hello World");
  EXPECT_EQ(changes, 1);
  // Position 6 is the 'W' of "Hello World". Replacing the five selected characters leaves the
  // caret behind the new text, at 6 + 5 = 11, with nothing selected.
  t.setSelStart(6);
  t.setSelLength(5);
  EXPECT_EQ(t.SelText(), "World");
  t.setSelText("There");
  EXPECT_EQ(t.Text(), "Hello There");
  EXPECT_EQ(t.SelStart(), 11);
  EXPECT_EQ(t.SelLength(), 0);
  t.setSelStart(100);
  EXPECT_EQ(t.SelStart(), 11) << "past the end: at the end";
  // A start past the end is moved to the end, but a negative one is refused.
  EXPECT_EQ(controlErrorOf([&] { t.setSelStart(-1); }), err::InvalidPropertyValue);

  struct Case {
    const char* start;
    int selStart, selLength;
    std::vector<UINT> keys;  // virtual keys (pressed) or characters (typed) when >= 0x100
    int32_t maxLength;
    bool locked;
    const char* result;
  };
  // Marks a typed character by setting bit 0x100, which no virtual key code reaches, so ch('X') is
  // 0x158. The cast to an unsigned byte keeps a negative char from setting higher bits.
  const auto ch = [](char c) { return static_cast<UINT>(0x100 | static_cast<uint8_t>(c)); };
  // In the last row Home and '0' give "0abc", End and '9' give "0abc9", two steps left put the
  // caret between 'b' and 'c', and Backspace removes the 'b', leaving "0ac9".
  const Case cases[] = {
      {"abc", 3, 0, {VK_BACK}, 0, false, "ab"},
      {"abc", 0, 0, {VK_DELETE}, 0, false, "bc"},
      {"abc", 1, 1, {ch('X')}, 0, false, "aXc"},
      {"abc", 3, 0, {ch('d'), ch('e')}, 4, false, "abcd"},  // MaxLength refuses the fifth
      {"abc", 0, 3, {ch('d'), ch('e')}, 4, false, "de"},   // a replaced selection makes room
      {"abc", 3, 0, {ch('d'), VK_BACK, VK_DELETE}, 0, true, "abc"},
      {"abc", 3, 0, {VK_HOME, ch('0'), VK_END, ch('9'), VK_LEFT, VK_LEFT, VK_BACK}, 0, false, "0ac9"},
  };
  // The simulated keys go to the window with the focus, so the text box must have it before the
  // rows run.
  SetFocus(t.window());
  for (const Case& c : cases) {
    // The limit is lifted first so that one left by the row before cannot affect the new text. The
    // selection follows the text because setting the text moves the caret to the start.
    t.setMaxLength(0);
    t.setText(c.start);
    t.setSelStart(c.selStart);
    t.setSelLength(c.selLength);
    t.setMaxLength(c.maxLength);
    t.setLocked(c.locked);
    for (UINT k : c.keys) {
      if (k >= 0x100)
        input::typeText(std::string(1, static_cast<char>(k & 0xFF)));
      else
        input::pressKey(k);
    }
    EXPECT_EQ(t.Text(), c.result) << c.start << " -> " << c.result;
  }
  // The text box must accept keys again for the typing below, whatever the last row left set.
  t.setLocked(false);

  // The window's text is the control's: a WM_SETTEXT from outside changes it and raises Change.
  changes = 0;
  SetWindowTextA(t.window(), "from outside");
  EXPECT_EQ(t.Text(), "from outside");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(windowText(t.window()), "from outside");
  input::typeText("!");
  char buffer[64] = {};
  // The new text put the caret at the start, so the '!' lands in front of the 12 characters. The
  // returned length of 13 leaves out the closing null.
  EXPECT_EQ(GetWindowTextA(t.window(), buffer, sizeof buffer), 13);
  EXPECT_STREQ(buffer, "!from outside");
  EXPECT_EQ(windowText(t.window()), "!from outside");

  // Text added at the end through the selection (as a log box grows) and text put in the middle
  // both reach the window's copy and raise Change once each; an unchanged replacement raises none.
  changes = 0;
  for (const char* piece : {" one", "", " two"}) {
    // 1000 is far past the end and is moved back to it, so each piece is appended without asking
    // for the length first.
    t.setSelStart(1000);
    t.setSelText(piece);
  }
  EXPECT_EQ(t.Text(), "!from outside one two");
  EXPECT_EQ(t.SelStart(), 21);
  EXPECT_EQ(windowText(t.window()), "!from outside one two");
  t.setSelStart(1);
  t.setSelLength(4);
  t.setSelText("FROM");
  t.setSelStart(1);
  t.setSelLength(4);
  t.setSelText("FROM");
  EXPECT_EQ(windowText(t.window()), "!FROM outside one two");
  // Two of the three pieces and the first "FROM" change the text. The empty piece and the second
  // "FROM" leave it as it was and are not counted.
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace zrv::forms

namespace zrv::forms {
namespace {

using testing::FormTest;

// Shows the two levels of failure in a design text. A value that a property refuses is noted and
// loading goes on, so Text is still applied after three bad lines; a control class that is unknown
// stops the whole load.
TEST_F(FormTest, BadDescribedValuesAreSkippedAndListedUnknownClassesRefuseTheLoad) {
  auto f = make<Form>(std::string_view(R"(ZRVFORM 1
Begin Form frmBad
  Begin TextBox txtA
    Width = -10
    Left = 1e30
    ScrollBars = 7
    Text = "kept"
    NoSuchProperty = 1
  End
End
)"));
  EXPECT_EQ(f->control<TextBox>("txtA").Text(), "kept");
  // The problems are listed in the order of the description, each as control, property and
  // message.
  EXPECT_EQ(f->loadProblems(), (std::vector<std::string>{"txtA.Width: Invalid property value",
                                                         "txtA.Left: Invalid property value",
                                                         "txtA.ScrollBars: Invalid property value"}))
      << "a property the class lacks is no problem: the format is read leniently";

  auto g = make<Form>(std::string_view("ZRVFORM 1\nBegin Form frmX\n  Begin Gadget gdg\n  End\nEnd\n"));
  EXPECT_EQ(controlErrorOf([&] { g->loadForm(); }), err::CannotCreate);
  EXPECT_FALSE(g->loaded());
  // The form f is never shown, yet it is loaded by the calls made on it above, while the refused g
  // must not remain in the list.
  EXPECT_EQ(loadedForms(), std::vector<Form*>{f.get()});
}

TEST_F(FormTest, TheFramesCloseBoxClosesThroughQueryUnload) {
  auto f = make<frmSample>();
  f->show();
  f->keepOpen = true;
  // Showing the form may have logged events of its own, so the log is emptied to leave just what
  // the click causes.
  f->log.clear();
  RECT r{};
  user::GetWindowRect(f->window(), &r);
  const auto style = static_cast<user::DWORD>(user::GetWindowLongA(f->window(), user::GWL_STYLE));
  const auto ex = static_cast<user::DWORD>(user::GetWindowLongA(f->window(), user::GWL_EXSTYLE));
  // The layout is computed from the window's real styles and size, so the test finds the close box
  // without fixed coordinates. Its rectangles are relative to the window's corner, which is why
  // r.left and r.top are added for the click.
  const user::core::FrameLayout frame = user::core::frameLayout(style, ex, false, r.right - r.left, r.bottom - r.top);
  // Stops here if there is no close box, since the centre of an empty rectangle would be a
  // meaningless place to click.
  ASSERT_GT(frame.close.right, frame.close.left);
  user::input::click(r.left + (frame.close.left + frame.close.right) / 2, r.top + (frame.close.top + frame.close.bottom) / 2);
  // QueryUnload is the one entry expected: the form stays open, so no later step of unloading may
  // be logged.
  EXPECT_EQ(f->log, std::vector<std::string>{"QueryUnload:0"});
  EXPECT_TRUE(f->loaded());
}

}  // namespace
}  // namespace zrv::forms

namespace zrv::forms {
namespace {

using testing::FormTest;

TEST_F(FormTest, TheFontObjectAndTheFontPropertiesAreOneSetting) {
  auto f = make<frmSample>();
  ObjectRef txt = f->Controls()->Item(Variant("txtName"));
  ObjectRef font = dispatch::get(txt, "Font").toObject();
  EXPECT_EQ(font->typeName(), "StdFont");
  EXPECT_TRUE(same(dispatch::get(txt, "Font").toObject(), font)) << "one object per control";
  // The settings are written through the font object and read through the control, then FontSize
  // goes the other way, so neither side can be keeping a separate copy.
  dispatch::let(font, "Bold", Variant(true));
  dispatch::let(font, "Name", Variant("Arial"));
  EXPECT_TRUE(dispatch::get(txt, "FontBold").toBool());
  EXPECT_EQ(dispatch::get(txt, "FontName").toString(), "Arial");
  dispatch::let(txt, "FontSize", Variant(12.0));
  EXPECT_DOUBLE_EQ(dispatch::get(font, "Size").toDouble(), 12.0);

  auto other = make<draw::StdFont>();
  other->setItalic(true);
  // The control takes over the values of the given font and keeps its own font object, so the
  // reference taken earlier remains valid and shows the new settings. Bold was set before and is
  // off in the new font, so it must go off here too.
  dispatch::set(txt, "Font", other);
  EXPECT_TRUE(dispatch::get(txt, "FontItalic").toBool());
  EXPECT_FALSE(dispatch::get(txt, "FontBold").toBool()) << "setting a font takes all of its settings";
  EXPECT_TRUE(dispatch::get(font, "Italic").toBool()) << "the control's own font object follows";
  other->setUnderline(true);
  EXPECT_FALSE(dispatch::get(txt, "FontUnderline").toBool()) << "a font set is copied, not shared";
}

}  // namespace
}  // namespace zrv::forms
