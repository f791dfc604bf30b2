// The dialog library's factory, its registration and the protocol its forms follow: the table of
// names, the critical box for any other name, forms before stand-ins, the bridge's box for a
// known name that answers Empty, and a probe form walked through CONNECT, loading, a modal SHOW
// answered by the test driver (and one left unanswered), and reading the answer back after the
// form has unloaded itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/tools/mdl_Dialog.h"
#include "classlib/ui/cls_Connect.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/DialogForm.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/support/Helpers.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchRegistry.h"

namespace zrv::gorvan {

// A dialog form as the library's forms are built: its parameters in CONNECT, read by the load
// handler; OK writes choice 1, leaving without a decision choice 2.
class frmProbe : public DialogForm {
  ZRV_OBJECT(frmProbe)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmProbe
  Caption = "Probe"
  Width = 4000
  Height = 2000
  Begin TextBox txtAnswer
    Left = 120
    Top = 120
    Width = 2000
    Height = 315
  End
  Begin CommandButton cmdOK
    Caption = "OK"
    Left = 120
    Top = 600
    Width = 1200
    Height = 375
  End
End
)";
  frmProbe() : DialogForm(kDesign) {}
  forms::TextBox& txtAnswer() { return control<forms::TextBox>("txtAnswer"); }
  ObjectRef txtAnswerObject() { return txtAnswer().self(); }
  void Form_Load() override {
    ++loads;
    steps({[this] { setCaption(CONNECT()->DIALOG()->TITLE); },
           [this] { txtAnswer().setText(CONNECT()->TEXT()->DEFAULT); }});
  }
  void connectControl(Control& c) override {
    if (c.Name() == "cmdOK")
      handle(c.Click, [this] {
        CONNECT()->TEXT()->ENTERED = txtAnswer().Text();
        CONNECT()->DIALOG()->CHOICE = 1;
        unloadForm();
      });
  }
  void cancelUnanswered() override {
    CONNECT()->DIALOG()->CHOICE = 2;
    unloadForm();
  }
  int loads = 0;
};
ZRV_CLASS(frmProbe, "dialogs_common_tests", ClassKind::NotCreatable, "") {
  declareDialogFormMembers(c);
  c.get("txtAnswer", &frmProbe::txtAnswerObject);
}

namespace {

ObjectRef makeProbe() { return make<frmProbe>(); }

// Registers the probe form under a name for the life of the scope; the form of the library
// registered there before comes back afterwards.
struct ProbeRegistered {
  explicit ProbeRegistered(std::string name) : name_(std::move(name)), before_(formMaker(name_)) {
    EXPECT_TRUE(registerForm(name_, &makeProbe));
  }
  ~ProbeRegistered() { registerForm(name_, before_); }
  std::string name_;
  FormMaker before_;
};

Variant create(const std::string& name) {
  const ObjectRef factory = ClassRegistry::instance().create("ZRV_Gorvan.cls_CoreDialog");
  return dispatch::invoke(factory, "CREATE", name);
}

TEST(CoreDialog, EveryNameOfTheTableMakesItsFormAFormOfTheLibraryBeforeAStandIn) {
  ASSERT_EQ(kDialogNames.size(), 42u);
  EXPECT_FALSE(registerForm("frm_NotOfTheLibrary", &makeProbe)) << "Create never asks for it";
  forms::TestDriver d;  // nothing queued: a box would close unanswered and fail the checks below
  for (std::string_view name : kDialogNames) {
    SCOPED_TRACE(std::string(name));
    const bool own = formMaker(name) != nullptr;
    const bool standIn = stavik::mdl_Dialog::standInMaker(std::string(name)) != nullptr;
    EXPECT_FALSE(own && standIn) << "a name the library makes has left the stand-ins";
    const Variant before = create(std::string(name));
    EXPECT_EQ(before.isObject(), own || standIn) << "without a form of its own: the stand-in or Empty";
    if (!own && !standIn) EXPECT_TRUE(before.isEmpty());
    {
      ProbeRegistered probe{std::string(name)};
      const Variant made = create(std::string(name));
      ASSERT_TRUE(made.isObject());
      const auto form = std::dynamic_pointer_cast<frmProbe>(made.toObject());
      ASSERT_NE(form, nullptr) << "the library's form wins";
      EXPECT_FALSE(form->loaded());
    }
  }
  EXPECT_TRUE(d.finished()) << d.failures();
}

TEST(CoreDialog, OtherNamesShowTheCriticalBoxAndAnswerEmpty) {
  forms::installMessageBoxPresenter();
  for (const std::string name : {"frm_dialogmessage", "FRM_DIALOGMESSAGE", "frm_DialogMessage ", " frm_DialogMessage",
                                 "", "frm_DialogError", "frm_RSValidEdit"}) {
    SCOPED_TRACE("'" + name + "'");
    forms::TestDriver d;
    std::string caption;
    d.when([] { return forms::modalForm() != nullptr && forms::modalForm()->Name() == forms::kMessageBoxFormName; },
           [&] { caption = forms::modalForm()->Caption(); });
    d.answerMsgBox(forms::vbOK);
    EXPECT_TRUE(create(name).isEmpty());
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_EQ(d.lastPrompt(), "DIALOG '" + name + "' WURDE NICHT GEFUNDEN!");
    EXPECT_EQ(caption, "KRITISCHER FEHLER");
  }
}

ObjectRef failingForm() { throw Error(7, "test", "out of memory while making the form"); }

TEST(CoreDialog, AFormThatCannotBeMadeAnswersEmptySilently) {
  const FormMaker before = formMaker("frm_RSUserTimes");
  ASSERT_TRUE(registerForm("frm_RSUserTimes", &failingForm));
  forms::TestDriver d;
  EXPECT_TRUE(create("frm_RSUserTimes").isEmpty());
  registerForm("frm_RSUserTimes", before);
  EXPECT_TRUE(d.finished()) << d.failures();
}

// A known name whose form is away falls back to a maker the class library registered under it:
// the stand-in's form is answered, and a stand-in that fails to make answers Empty without a word.
TEST(CoreDialog, AKnownNameWithoutItsFormIsAnsweredByAStandInRegisteredUnderIt) {
  const char* const name = "frm_RSUserTimes";
  const FormMaker before = formMaker(name);
  ASSERT_TRUE(registerForm(name, nullptr));
  stavik::mdl_Dialog::hRegisterStandIn(name, &makeProbe);
  const Variant made = create(name);
  EXPECT_TRUE(made.isObject() && std::dynamic_pointer_cast<frmProbe>(made.toObject()) != nullptr);
  stavik::mdl_Dialog::hRegisterStandIn(name, &failingForm);
  {
    forms::TestDriver d;  // nothing queued: a box would close unanswered and fail the check
    EXPECT_TRUE(create(name).isEmpty());
    EXPECT_TRUE(d.finished()) << d.failures();
  }
  stavik::mdl_Dialog::hRegisterStandIn(name, nullptr);
  registerForm(name, before);
  EXPECT_EQ(stavik::mdl_Dialog::standInMaker(name), nullptr);
}

ObjectRef noForm() { return nullptr; }

// Through the dialog bridge: a known name that answers Empty (nothing made, or the making failed)
// gets no word from the factory; the bridge tries once more with a new factory, then shows box B
// alone in the user's language, with no error text, since nothing reached it.
TEST(CoreDialog, TheBridgeShowsBoxBAloneForAKnownNameThatAnswersEmpty) {
  const char* const name = "frm_RSUserTimes";
  const FormMaker before = formMaker(name);
  ASSERT_NE(before, nullptr);
  struct Case {
    const char* locale;
    FormMaker maker;
    const char* prompt;
    const char* caption;
  };
  const Case cases[] = {
      {"en-US", &noForm, "DIALOG TYPE 'frm_RSUserTimes' COULD NOT BE CREATED! ", "CRITICAL ERROR"},
      {"de-DE", &noForm, "DIALOG VOM TYP 'frm_RSUserTimes' KONNTE NICHT ERZEUGT WERDEN! ", "KRITISCHER FEHLER"},
      {"en-US", &failingForm, "DIALOG TYPE 'frm_RSUserTimes' COULD NOT BE CREATED! ", "CRITICAL ERROR"},
  };
  zrv::test::MessageBoxRecorder boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    zrv::test::LocaleScope lang(c.locale);
    ASSERT_NE(stavik::mdl_Dialog::hCreateDialog("frm_DialogXMLInspector"), nullptr);
    const ObjectRef factory = stavik::mdl_Dialog::currentFactory();
    ASSERT_TRUE(registerForm(name, c.maker));
    const ObjectRef form = stavik::mdl_Dialog::hCreateDialog(name);
    registerForm(name, before);
    EXPECT_EQ(form, nullptr);
    EXPECT_FALSE(same(stavik::mdl_Dialog::currentFactory(), factory)) << "replaced for the second attempt";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.prompt);
    EXPECT_EQ(boxes.boxes[0].caption, c.caption);
    EXPECT_EQ(boxes.boxes[0].type, 0x10u) << "OK button, stop icon";
    boxes.boxes.clear();
  }
  stavik::mdl_Dialog::hReleaseConnection();
}

TEST(CoreDialog, ProtocolFromParametersToTheAnswerReadAfterUnloading) {
  ProbeRegistered probe{"frm_RSUserTimes"};
  const ObjectRef first = create("frm_RSUserTimes").toObject();
  const ObjectRef second = create("frm_RSUserTimes").toObject();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second) << "a new form per call";
  auto& form = dynamic_cast<frmProbe&>(*first);

  // CONNECT is made on read and reading or writing it loads nothing.
  const ObjectRef connect = dispatch::get(first, "CONNECT").toObject();
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(dispatch::get(first, "CONNECT").toObject(), connect) << "one block per form";
  dispatch::let(dispatch::get(connect, "DIALOG").toObject(), "TITLE", Variant(std::string("Frage")));
  dispatch::let(dispatch::get(connect, "TEXT").toObject(), "DEFAULT", Variant(std::string("vorher")));
  EXPECT_FALSE(form.loaded());

  // Touching a control loads the form; its load handler reads the parameters.
  EXPECT_EQ(dispatch::get(dispatch::get(first, "txtAnswer").toObject(), "Text").toString(), "vorher");
  EXPECT_TRUE(form.loaded());
  EXPECT_EQ(form.loads, 1);
  EXPECT_EQ(form.Caption(), "Frage");

  // SHOW 1 returns once the user has answered and the form has unloaded itself.
  forms::TestDriver d;
  d.whenModal("frmProbe", [&](forms::Form&) {
    forms::TestDriver::type("frmProbe.txtAnswer", "!");
    forms::TestDriver::click("frmProbe.cmdOK");
  });
  dispatch::invoke(first, "SHOW", int16_t{1});
  EXPECT_TRUE(d.finished()) << d.failures();
  EXPECT_FALSE(form.loaded());
  const ObjectRef dialog = dispatch::get(dispatch::get(first, "CONNECT").toObject(), "DIALOG").toObject();
  EXPECT_EQ(dispatch::get(dialog, "CHOICE").toLong(), 1);
  EXPECT_NE(dispatch::get(dispatch::get(connect, "TEXT").toObject(), "ENTERED").toString().find('!'), std::string::npos);

  // The other form was never touched.
  EXPECT_FALSE(dynamic_cast<frmProbe&>(*second).loaded());
  EXPECT_EQ(dynamic_cast<frmProbe&>(*second).CONNECT()->DIALOG()->CHOICE, 0);
}

TEST(CoreDialog, HeadlessAModalFormNothingAnswersClosesAsCancelled) {
  ProbeRegistered probe{"frm_RSUserTimes"};
  const ObjectRef f = create("frm_RSUserTimes").toObject();
  ::testing::internal::CaptureStderr();
  dispatch::invoke(f, "SHOW", int16_t{1});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(dynamic_cast<frmProbe&>(*f).loaded());
  EXPECT_EQ(dynamic_cast<frmProbe&>(*f).CONNECT()->DIALOG()->CHOICE, 2);
  EXPECT_NE(said.find("frmProbe"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(CoreDialog, HelpersOfTheFormsHandlers) {
  int ran = 0;
  DialogForm::steps({[&] { ++ran; }, [] { raise(5); }, [&] { ++ran; }});
  EXPECT_EQ(ran, 2) << "a failing step is skipped, the next one runs";
  const struct {
    const char* given;
    const char* command;
    bool same;
  } commands[] = {{"DIALOG.OK();", "DIALOG.OK();", true}, {"dialog.ok();", "DIALOG.OK();", true},
                  {"Ok", "OK", true},   {"Abort", "ABORT", true},  {"OK ", "OK", false}, {"HELP", "OK", false}};
  for (const auto& c : commands) EXPECT_EQ(DialogForm::isCommand(c.given, c.command), c.same) << c.given;
}

// Registration writes the two classes with their identifiers and the type library.
TEST(CoreDialog, RegistrationWritesTheIdentifiers) {
  test::ScratchRegistry registry;
  const std::string library = app::hostFolder() + "/libZRV_Gorvan.so";
  ASSERT_EQ(Process::start({app::hostFolder() + "/regsvr32", "/s", library}).wait(), 0);
  auto read = [](const std::string& path) {
    reg::HKey k = 0;
    if (reg::openKey(reg::ClassesRoot, path, k) != reg::Success) return std::string("<missing>");
    reg::Value v;
    std::string out;
    if (reg::queryValue(k, "", v) == reg::Success) out = reg::textOf(v.data);
    reg::closeKey(k);
    return out;
  };
  const std::string factory = "{ED6C9AC7-537D-430C-A9D1-163D29305D31}";
  const std::string global = "{3D26C084-A725-4571-9CAB-2820ACC61A30}";
  const std::string typeLib = "{E19ABEF6-B132-498A-B66B-86C3931D6228}";
  EXPECT_EQ(read("ZRV_Gorvan.cls_CoreDialog\\CLSID"), factory);
  EXPECT_EQ(read("ZRV_Gorvan.sys_Global\\CLSID"), global);
  EXPECT_EQ(read("CLSID\\" + factory + "\\InprocServer32"), library);
  EXPECT_EQ(read("CLSID\\" + factory + "\\TypeLib"), typeLib);
  EXPECT_EQ(read("TypeLib\\" + typeLib + "\\1.0"), "ZRV_Gorvan");
  EXPECT_EQ(read("TypeLib\\" + typeLib + "\\1.0\\0\\win32"), library);
  const ClassInfo* info = ClassRegistry::instance().find("ZRV_Gorvan.cls_CoreDialog");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->iid().toString(), "{489C374E-6D25-477A-A224-9A090252A12F}");
  EXPECT_EQ(ClassRegistry::instance().find("ZRV_Gorvan.sys_Global")->iid().toString(),
            "{CA857585-BDC1-4D10-845A-69EBF0E5DD32}");

  ASSERT_EQ(Process::start({app::hostFolder() + "/regsvr32", "/s", "/u", library}).wait(), 0);
  EXPECT_EQ(read("TypeLib\\" + typeLib + "\\1.0"), "<missing>");
  EXPECT_EQ(read("ZRV_Gorvan.cls_CoreDialog\\CLSID"), "<missing>");
}

TEST(CoreDialog, TheGlobalObjectKeepsAFactoryStoredInIt) {
  const ObjectRef global = ClassRegistry::instance().create("ZRV_Gorvan.sys_Global");
  EXPECT_EQ(dispatch::get(global, "CDIALOG").toObject(), nullptr);
  const ObjectRef factory = ClassRegistry::instance().create("ZRV_Gorvan.cls_CoreDialog");
  dispatch::set(global, "CDIALOG", factory);
  EXPECT_EQ(dispatch::get(ClassRegistry::instance().create("ZRV_Gorvan.sys_Global"), "CDIALOG").toObject(), factory)
      << "one global object per thread";
  dispatch::set(global, "CDIALOG", nullptr);
}

}  // namespace
}  // namespace zrv::gorvan
