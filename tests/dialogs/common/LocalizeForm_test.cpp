// Two-language texts of a dialog form ("German|English") split into the user's language at load:
// how one text splits, and a whole form with captions, texts, tool tips and tags of plain
// controls, a control array, list view column headers, tool bar buttons and a control of the
// framework's kind (TITLE, TEXT, BUTTONS with descriptions, Panels, ButtonsChanged), in German and
// in the other languages, reloaded, with a list filled beforehand and without any such text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/collections/cls_CollectionValues.h"
#include "dialogs/common/DialogForm.h"
#include "dialogs/common/mdl_Tools.h"
#include "platform/Dispatch.h"
#include "platform/Locale.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/Control.h"

namespace zrv::gorvan {

// An item of a probe control's lists; like a command bar's button it answers TEXT, not Caption or
// ToolTipText.
class LocItem : public Object {
  ZRV_OBJECT(LocItem)
 public:
  // The tests fill and read the public fields directly, while the localising code reaches an item
  // by property name through the registration below. A changed field therefore shows that the new
  // text came in through the registered property.
  std::string TEXT() const { return text; }
  void setTEXT(const std::string& v) { text = v; }
  std::string Description() const { return description; }
  void setDescription(const std::string& v) { description = v; }
  std::string text, description;
};
ZRV_CLASS(LocItem, "dialogs_common_tests", ClassKind::NotCreatable, "") {
  c.prop("TEXT", &LocItem::TEXT, &LocItem::setTEXT);
  c.prop("Description", &LocItem::Description, &LocItem::setDescription);
}

// A list of items counted from 1, reached through its default member.
class LocItems : public Object {
  ZRV_OBJECT(LocItems)
 public:
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  // Item(1) is items[0]. Index 0 turns into a huge size_t and at() throws, as it does for an index
  // past Count.
  ObjectRef Item(int32_t i) const { return items.at(static_cast<size_t>(i - 1)); }
  Ref<LocItem> add(std::string text, std::string description = "") {
    auto item = make<LocItem>();
    item->text = std::move(text);
    item->description = std::move(description);
    items.push_back(item);
    return item;
  }
  std::vector<Ref<LocItem>> items;
};
ZRV_CLASS(LocItems, "dialogs_common_tests", ClassKind::NotCreatable, "") {
  c.get("Count", &LocItems::Count);
  c.get("Item", &LocItems::Item, {"Index"});
  // Lets an index given with the list's name, as in BUTTONS(1), reach Item without naming it.
  c.defaultMember("Item");
}

// A control shaped like the framework's header and command bar controls; ButtonsChanged notes
// the button texts it would draw.
class ctlLocProbe : public forms::Control {
  ZRV_OBJECT(ctlLocProbe)
 public:
  std::string TITLE() const { return title; }
  void setTITLE(const std::string& v) { title = v; }
  std::string TEXT() const { return text; }
  void setTEXT(const std::string& v) { text = v; }
  ObjectRef BUTTONS() const { return buttons; }
  ObjectRef Panels() const { return panels; }
  // Notes the first button's text at the moment of the call, so the test can tell the order: a
  // call made before the language was chosen would leave "Neu|New" in drawn, and a second call a
  // second entry. An empty list notes an empty string.
  void ButtonsChanged() { drawn.push_back(buttons->Count() > 0 ? buttons->items[0]->text : std::string()); }
  std::string title = "Titel", text;
  Ref<LocItems> buttons = make<LocItems>(), panels = make<LocItems>();
  std::vector<std::string> drawn;
};
ZRV_CLASS(ctlLocProbe, "dialogs_common_tests", ClassKind::NotCreatable, "") {
  forms::declareControlMembers(c);
  c.prop("TITLE", &ctlLocProbe::TITLE, &ctlLocProbe::setTITLE);
  c.prop("TEXT", &ctlLocProbe::TEXT, &ctlLocProbe::setTEXT);
  c.get("BUTTONS", &ctlLocProbe::BUTTONS);
  c.get("Panels", &ctlLocProbe::Panels);
  c.method("ButtonsChanged", &ctlLocProbe::ButtonsChanged);
}

namespace {

// Runs while the program's static objects are set up, before the tests, so that the design text
// can name the class as "LocProbe". Nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool kProbeRegistered =
    forms::registerControlClass("LocProbe", [] { return std::static_pointer_cast<forms::Control>(make<ctlLocProbe>()); });

// Covers the odd positions of the bar: at the end, at the start, two bars, blanks around it. cmdOK
// has no bar at all, and ctlPlain stays without buttons to show that it is not rebuilt. The list
// view, the tool bar and ctlBar get their texts in Form_Load.
constexpr const char* kTwoLanguages = R"(ZRVFORM 1
Begin Form frmLoc
  Caption = "Datei öffnen|Open file"
  Width = 6000
  Height = 4000
  Begin Label lab_Task(3)
    Caption = "Aufgabe|Task"
  End
  Begin Label lab_Task(4)
    Caption = "Name|"
  End
  Begin TextBox txtPath
    Text = "A|B|C"
    ToolTipText = "Pfad | Path"
    Tag = "|Leer"
  End
  Begin CommandButton cmdOK
    Caption = "OK"
    Tag = "7"
  End
  Begin ListView lvwFiles
  End
  Begin Toolbar tbrTools
  End
  Begin LocProbe ctlBar
  End
  Begin LocProbe ctlPlain
  End
End
)";

// No text here holds a bar, and without lvwFiles the load handler skips its filling.
constexpr const char* kOneLanguage = R"(ZRVFORM 1
Begin Form frmPlain
  Caption = "Öffnen"
  Begin CommandButton cmdOK
    Caption = "OK"
    ToolTipText = "Übernehmen"
  End
End
)";

}  // namespace

// A dialog form whose load handler fills its lists and then localises, as the library's forms do.
class frmLoc : public DialogForm {
  ZRV_OBJECT(frmLoc)
 public:
  // With localizeAtLoad false the form keeps both languages in its texts after the load, so a test
  // can apply a list of its own.
  explicit frmLoc(const char* design = kTwoLanguages, bool localizeAtLoad = true)
      : DialogForm(design), localizeAtLoad_(localizeAtLoad) {}
  void Form_Load() override {
    if (findControl("lvwFiles") != nullptr) {
      const ObjectRef headers = dispatch::get(control<forms::Control>("lvwFiles").self(), "ColumnHeaders").toObject();
      dispatch::invoke(headers, "Add", Variant::missing(), Variant::missing(), "Größe|Size");
      const ObjectRef type = dispatch::invoke(headers, "Add", Variant::missing(), Variant::missing(), "Typ").toObject();
      // This header's text has no bar but its tool tip has one, so each property has to be looked
      // at for itself.
      dispatch::let(type, "ToolTipText", "Dateityp|File type");
      const ObjectRef buttons = dispatch::get(control<forms::Control>("tbrTools").self(), "Buttons").toObject();
      const ObjectRef open = dispatch::invoke(buttons, "Add", Variant::missing(), "open", "Öffnen|Open").toObject();
      dispatch::let(open, "ToolTipText", "Datei öffnen|Open a file");
      const ObjectRef save = dispatch::invoke(buttons, "Add", Variant::missing(), "save", "Sichern").toObject();
      dispatch::let(save, "Tag", "a|b");
      auto& bar = control<ctlLocProbe>("ctlBar");
      // The fields are set directly and ButtonsChanged is not called here, so an entry in drawn
      // comes from the localising.
      bar.text = "Leiste|Bar";
      bar.buttons->add("Neu|New", "Neues Blatt|New sheet");
      bar.panels->add("Bereit|Ready");
    }
    // Comes last because it works on what the lists hold at this moment; entries added after it
    // would keep both languages. At a second load the handler fills in the two-language texts
    // again, and the halves gathered at the first load replace them by key.
    if (localizeAtLoad_) localizeForm();
  }

 private:
  bool localizeAtLoad_;
};
ZRV_CLASS(frmLoc, "dialogs_common_tests", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

namespace {

// Sets the primary language for the scope.
class LanguageScope {
 public:
  // Only languageId changes; the other settings stay those of en-US, so the language alone decides
  // the result. The tests pass a whole language id such as 0x0407, not just its primary part.
  explicit LanguageScope(uint16_t primary) {
    LocaleSettings s = locale::forTag("en-US");
    s.languageId = primary;
    locale::set(s);
  }
  // Runs also when a test leaves early. It reloads the locale instead of putting back the earlier
  // one, so scopes must follow one another and not be nested.
  ~LanguageScope() { locale::reload(); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

std::string text(const ObjectRef& object, std::string_view property) {
  return dispatch::get(object, property).toString();
}
ObjectRef item(const ObjectRef& control, std::string_view list, int32_t i) {
  Variant index(i);
  return dispatch::get(control, list, std::span<Variant>(&index, 1)).toObject();
}

// One spot of the form with the text expected in each language. read looks the control up at each
// call, so the same entry serves after the form was unloaded and loaded again.
struct Place {
  const char* what;
  std::function<std::string(frmLoc&)> read;
  const char* german;
  const char* english;
};

std::vector<Place> places() {
  // The index -1 stands for a control outside an array; lab_Task(3) and lab_Task(4) pass theirs.
  const auto ctl = [](frmLoc& f, const char* name, int16_t index = -1) {
    return f.control<forms::Control>(name, index).self();
  };
  // The lambdas take ctl by copy: it is a local of this function, and they are called after it has
  // returned, when a reference would dangle.
  return {
      {"form caption", [](frmLoc& f) { return f.Caption(); }, "Datei öffnen", "Open file"},
      {"array member caption", [=](frmLoc& f) { return text(ctl(f, "lab_Task", 3), "Caption"); }, "Aufgabe", "Task"},
      {"text ending with a bar", [=](frmLoc& f) { return text(ctl(f, "lab_Task", 4), "Caption"); }, "Name|", "Name|"},
      {"two bars", [=](frmLoc& f) { return text(ctl(f, "txtPath"), "Text"); }, "A", "B|C"},
      {"spaces around the bar", [=](frmLoc& f) { return text(ctl(f, "txtPath"), "ToolTipText"); }, "Pfad", "Path"},
      {"tag starting with a bar", [=](frmLoc& f) { return text(ctl(f, "txtPath"), "Tag"); }, "", "Leer"},
      {"caption without a bar", [=](frmLoc& f) { return text(ctl(f, "cmdOK"), "Caption"); }, "OK", "OK"},
      {"tag without a bar", [=](frmLoc& f) { return text(ctl(f, "cmdOK"), "Tag"); }, "7", "7"},
      {"column header text",
       [=](frmLoc& f) { return text(item(ctl(f, "lvwFiles"), "ColumnHeaders", 1), "Text"); }, "Größe", "Size"},
      {"column header without a bar",
       [=](frmLoc& f) { return text(item(ctl(f, "lvwFiles"), "ColumnHeaders", 2), "Text"); }, "Typ", "Typ"},
      {"column header tool tip",
       [=](frmLoc& f) { return text(item(ctl(f, "lvwFiles"), "ColumnHeaders", 2), "ToolTipText"); }, "Dateityp",
       "File type"},
      {"tool bar button caption",
       [=](frmLoc& f) { return text(item(ctl(f, "tbrTools"), "Buttons", 1), "Caption"); }, "Öffnen", "Open"},
      {"tool bar button tool tip",
       [=](frmLoc& f) { return text(item(ctl(f, "tbrTools"), "Buttons", 1), "ToolTipText"); }, "Datei öffnen",
       "Open a file"},
      {"tool bar button tag", [=](frmLoc& f) { return text(item(ctl(f, "tbrTools"), "Buttons", 2), "Tag"); }, "a", "b"},
      {"TITLE without a bar beside a two-language TEXT", [](frmLoc& f) { return f.control<ctlLocProbe>("ctlBar").title; },
       "Titel", "Titel"},
      {"TEXT", [](frmLoc& f) { return f.control<ctlLocProbe>("ctlBar").text; }, "Leiste", "Bar"},
      {"BUTTONS item TEXT", [](frmLoc& f) { return f.control<ctlLocProbe>("ctlBar").buttons->items[0]->text; }, "Neu",
       "New"},
      {"BUTTONS item Description",
       [](frmLoc& f) { return f.control<ctlLocProbe>("ctlBar").buttons->items[0]->description; }, "Neues Blatt",
       "New sheet"},
      {"Panels item TEXT", [](frmLoc& f) { return f.control<ctlLocProbe>("ctlBar").panels->items[0]->text; }, "Bereit",
       "Ready"},
  };
}

// The keys the form's two-language texts are gathered under.
const std::vector<std::string> kKeys{
    "frmLoc.Caption",          "lab_Task(3).CAPTION",          "lab_Task(4).CAPTION",
    "txtPath.TEXT",            "txtPath.TOOLTIPTEXT",          "txtPath.TAG",
    "lvwFiles.COLUMNHEADERS(1).TEXT", "lvwFiles.COLUMNHEADERS(2).TOOLTIPTEXT", "tbrTools.BUTTONS(1).CAPTION",
    "tbrTools.BUTTONS(1).TOOLTIPTEXT", "tbrTools.BUTTONS(2).TAG", "ctlBar.TEXT",
    "ctlBar.BUTTONS(1).TEXT",  "ctlBar.BUTTONS(1).DESCRIPTION", "ctlBar.PANELS(1).TEXT"};

void expectPlaces(frmLoc& form, bool german) {
  for (const Place& p : places()) EXPECT_EQ(p.read(form), german ? p.german : p.english) << p.what;
}

TEST(LocalizeForm, OneTextSplitsIntoItsTwoHalvesAndTheLanguageChoosesOne) {
  struct Case {
    const char* text;
    bool entry;
    const char* german;
    const char* english;
  };
  // The first bar divides: "A|B|C" gives "A" and "B|C". A text ending in a bar is not divided and
  // stays whole in both languages, yet it still makes an entry; a bar at the start of a longer
  // text gives an empty German half. Blanks around the bar are dropped. Without a bar nothing is
  // gathered.
  const Case cases[] = {
      {"Datei öffnen|Open file", true, "Datei öffnen", "Open file"},
      {"A|B|C", true, "A", "B|C"},
      {"Name|", true, "Name|", "Name|"},
      {"A|B|", true, "A|B|", "A|B|"},
      {"|Name", true, "", "Name"},
      {"Datei öffnen | Open file", true, "Datei öffnen", "Open file"},
      {"|", true, "|", "|"},
      {"Ohne", false, "Ohne", "Ohne"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto texts = make<stavik::cls_CollectionValues>();
    mdl_Tools::hCollectText(texts, "k", c.text);
    EXPECT_EQ(texts->count(), c.entry ? 1 : 0);
    // The low ten bits of a language id are its primary language: 0x0407 and 0x0c07 both give
    // 0x07, German. The other three give 0x09, 0x0c and 0, which are not German and get the second
    // half.
    for (const auto& [primary, expected] : {std::pair<uint16_t, const char*>{0x0407, c.german}, {0x0c07, c.german},
                                             {0x0409, c.english}, {0x040c, c.english}, {0x0000, c.english}}) {
      LanguageScope language(primary);
      // Gathered under "k" and asked for as "K": case does not count in keys. For a text without a
      // bar there is no entry, and the third argument comes back.
      EXPECT_EQ(mdl_Tools::hLocalValue(texts, "K", c.text).toString(), expected) << "language " << primary;
    }
  }
}

TEST(LocalizeForm, AKeyAlreadyGatheredKeepsItsFirstHalvesAndAnUnknownKeyKeepsTheCurrentValue) {
  LanguageScope english(0x0409);
  auto texts = make<stavik::cls_CollectionValues>();
  mdl_Tools::hCollectText(texts, "form.Caption", "Eins|One");
  // The same key in other letters: the second text is dropped, neither merged with the first nor
  // put in its place.
  mdl_Tools::hCollectText(texts, "FORM.CAPTION", "Zwei|Two");
  EXPECT_EQ(texts->count(), 1);
  EXPECT_EQ(mdl_Tools::hLocalValue(texts, "form.caption", "x").toString(), "One");
  const Variant kept = mdl_Tools::hLocalValue(texts, "other.TAG", Variant(int32_t{5}));
  EXPECT_EQ(kept.type(), VarType::Long) << "written back as it was";
  EXPECT_EQ(kept.toLong(), 5);
}

TEST(LocalizeForm, AFormAtLoadShowsOneLanguageInEveryPlaceAndKeepsItsHalvesForTheNextLoad) {
  for (const uint16_t primary : {uint16_t{0x0407}, uint16_t{0x0409}, uint16_t{0x040c}, uint16_t{0x0000}}) {
    SCOPED_TRACE(primary);
    const bool german = primary == 0x0407;
    // Set before the form is loaded, since the texts are chosen in Form_Load.
    LanguageScope language(primary);
    const auto form = make<frmLoc>();
    form->loadForm();
    expectPlaces(*form, german);

    const Ref<stavik::cls_CollectionValues>& texts = form->localTexts();
    // Of the 19 places four have no bar (cmdOK's Caption and Tag, the second header's Text,
    // ctlBar's TITLE), which leaves 15 keys.
    EXPECT_EQ(texts->count(), static_cast<int32_t>(kKeys.size())) << texts->INFO();
    for (const std::string& key : kKeys) EXPECT_TRUE(texts->EXISTS(key)) << key;
    EXPECT_EQ(form->control<ctlLocProbe>("ctlBar").drawn, std::vector<std::string>{german ? "Neu" : "New"})
        << "the bar is rebuilt once, with the chosen texts";
    EXPECT_TRUE(form->control<ctlLocProbe>("ctlPlain").drawn.empty()) << "no buttons, no rebuild";

    // Applied again without gathering: a reloaded form, and a second call on it, show the same.
    form->unloadForm();
    form->loadForm();
    expectPlaces(*form, german);
    // In English txtPath now shows "B|C". Dividing the shown text once more would leave "C";
    // taking the stored half again gives "B|C", and the count of entries stays the same.
    mdl_Tools::hLocalizeForm(form->self(), texts);
    expectPlaces(*form, german);
    EXPECT_EQ(texts->count(), static_cast<int32_t>(kKeys.size()));
    form->unloadForm();
  }
}

TEST(LocalizeForm, AListHoldingEntriesIsAppliedWithoutGatheringFromTheForm) {
  LanguageScope english(0x0409);
  const auto form = make<frmLoc>(kTwoLanguages, false);
  form->loadForm();
  auto texts = make<stavik::cls_CollectionValues>();
  mdl_Tools::hCollectText(texts, "frmLoc.Caption", "Eigene|Own");
  // The lower-case caption still finds the place that gathering writes as lab_Task(3).CAPTION.
  mdl_Tools::hCollectText(texts, "lab_Task(3).caption", "Dritte|Third");
  mdl_Tools::hLocalizeForm(form->self(), texts);
  EXPECT_EQ(form->Caption(), "Own");
  EXPECT_EQ(text(form->control<forms::Control>("lab_Task", 3).self(), "Caption"), "Third");
  EXPECT_EQ(text(form->control<forms::Control>("txtPath").self(), "Text"), "A|B|C") << "nothing gathered";
  EXPECT_EQ(texts->count(), 2);
  form->unloadForm();
}

TEST(LocalizeForm, AFormWithoutTwoLanguageTextsKeepsItsTextsAndAnEmptyList) {
  LanguageScope german(0x0407);
  const auto form = make<frmLoc>(kOneLanguage);
  // The localising runs at this load too; it finds no bar to divide at, so the list stays empty
  // and nothing on the form changes.
  form->loadForm();
  EXPECT_EQ(form->localTexts()->count(), 0);
  EXPECT_EQ(form->Caption(), "Öffnen");
  const ObjectRef ok = form->control<forms::Control>("cmdOK").self();
  EXPECT_EQ(text(ok, "Caption"), "OK");
  EXPECT_EQ(text(ok, "ToolTipText"), "Übernehmen");
  form->unloadForm();
}

}  // namespace
}  // namespace zrv::gorvan
